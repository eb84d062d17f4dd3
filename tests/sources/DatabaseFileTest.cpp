/*
 * Loads database files as documents: Firebird files that each test makes anew in its own temporary
 * directory, and files given to the Access driver. A load that fails returns false and shows one
 * message on the recording desktop, so the failing cases check both the result and the text.
 * Because SetUp builds a fresh Firebird file for each test, a write that did get through could not
 * spoil another test.
 */
#include "DatabaseServers.h"
#include "RecordingDesktop.h"
#include "ServerFixture.h"
#include "SqlSession.h"
#include "TestSupport.h"
#include "ovDBServers.h"
#include "ovDataSourceReg.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Firebird and Access loads report failure with this same prefix; the driver's own text after it
// is not compared.
const QString FileFailure = QStringLiteral("Error: TCustomFileBase.DoLoadFromFile: ");

// A Firebird file with the fixture, made by the embedded engine.
class FirebirdFile : public testing::Test {
protected:
  // Runs once before the first SetUp, because creating the file there already uses the embedded
  // engine.
  static void SetUpTestSuite() { UseOwnFirebirdLockFolder(); }

  void SetUp() override {
    // A failed assertion here makes gtest skip the test body, so no test runs without its file.
    ASSERT_TRUE(FDir.isValid());
    FPath = FDir.filePath(QStringLiteral("deals.fdb"));
    ASSERT_NO_THROW(CreateFirebirdFile(FPath, FixtureStatements(TEngine::Firebird)));
  }

  QTemporaryDir FDir;
  QString FPath;
  TScopedRecordingDesktop FDesktop;
};

} // namespace

TEST_F(FirebirdFile, TheFirstTableLoadsWithItsKinds) {
  TFirebirdBase document;
  ASSERT_TRUE(document.LoadFromFile(FPath))
      << (FDesktop->Messages.empty() ? std::string() : FDesktop->Messages[0].Text.toStdString());
  // No SQL was set, so the load chose the first table and stored the query it made for it.
  EXPECT_EQ(document.GetSQL(), "select * from \"deals\"");
  EXPECT_EQ(document.GetName(), "deals.fdb");
  ExpectFixtureTable(document, TEngine::Firebird);
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(FirebirdFile, AKindSuffixOfAnAliasSetsTheKind) {
  TFirebirdBase document;
  // The alias carries both title and kind: "Amount #ftMoney" gives the title "Amount" in row 0 and
  // the kind ftMoney.
  document.SetSQL("SELECT \"amount\" AS \"Amount #ftMoney\" FROM \"deals\"");
  ASSERT_TRUE(document.LoadFromFile(FPath));
  EXPECT_EQ(document.GetData().CellText(0, 0), "Amount");
  EXPECT_EQ(document.GetColumnTypes()[0], TFieldType::ftMoney);
}

TEST_F(FirebirdFile, StoredSQLCannotChangeTheFile) {
  // The second block returns a row through SUSPEND, so it looks like a query to a caller and still
  // deletes. The last entry hides the write behind a harmless SELECT.
  const char* statements[] = {
      "DELETE FROM \"deals\"",
      "UPDATE \"deals\" SET \"title\" = 'x'",
      "EXECUTE BLOCK AS BEGIN DELETE FROM \"deals\"; END",
      "EXECUTE BLOCK RETURNS (n INTEGER) AS BEGIN DELETE FROM \"deals\"; n = 1; SUSPEND; END",
      "DROP TABLE \"zeta\"",
      "SELECT 1 FROM \"zeta\"; DELETE FROM \"deals\"",
  };
  for (const char* sql : statements) {
    // Without this the count of one message below would include those of earlier statements.
    FDesktop->Messages.clear();
    TFirebirdBase document;
    document.SetSQL(sql);
    EXPECT_FALSE(document.LoadFromFile(FPath)) << sql;
    ASSERT_EQ(FDesktop->Messages.size(), 1u) << sql;
    EXPECT_TRUE(FDesktop->Messages[0].Text.startsWith(FileFailure))
        << FDesktop->Messages[0].Text.toStdString();
  }
  TFirebirdBase document;
  ASSERT_TRUE(document.LoadFromFile(FPath));
  // Three rows are the title row and two records.
  EXPECT_EQ(document.GetData().RowCount(), 3) << "both records are still there";
  EXPECT_EQ(document.GetTableNames(), QStringList({"deals", "zeta"}));
}

TEST_F(FirebirdFile, OnlyALocalFileIsOpened) {
  // The last two names use Firebird's host:path and host/port:path forms, which its client would
  // take as a remote database even though the file itself exists here.
  const QString names[] = {
      FDir.filePath(QStringLiteral("missing.fdb")),
      QStringLiteral("127.0.0.1:") + FPath,
      QStringLiteral("localhost/%1:%2").arg(FreePort()).arg(FPath),
  };
  for (const QString& name : names) {
    FDesktop->Messages.clear();
    TFirebirdBase document;
    EXPECT_FALSE(document.LoadFromFile(name)) << name.toStdString();
    ASSERT_EQ(FDesktop->Messages.size(), 1u);
    EXPECT_TRUE(FDesktop->Messages[0].Text.startsWith(FileFailure));
  }
  // A load of a missing file must not create it.
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("missing.fdb"))));
}

TEST_F(FirebirdFile, TheRegistryOpensFirebirdFiles) {
  // The registry is shared by the whole program, so it is emptied before and after to keep
  // registrations from leaking between tests.
  TDataManager::UnInitialize();
  RegisterDataSources();
  std::shared_ptr<IDocument> document;
  ASSERT_TRUE(TDataManager::LoadFromFile(FPath, document));
  EXPECT_EQ(document->ClassName(), "TFirebirdBase");
  EXPECT_EQ(document->GetData().RowCount(), 3);
  TDataManager::UnInitialize();
}

TEST(AccessFile, FilesTheDriverCannotReadFailTheLoad) {
  TScopedRecordingDesktop desktop;
  QTemporaryDir dir;
  const QString garbage = dir.filePath(QStringLiteral("garbage.mdb"));
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  for (const QString& name : {garbage, dir.filePath(QStringLiteral("missing.accdb"))}) {
    desktop->Messages.clear();
    TMSAccessBase document;
    EXPECT_FALSE(document.LoadFromFile(name));
    ASSERT_EQ(desktop->Messages.size(), 1u) << name.toStdString();
    EXPECT_TRUE(desktop->Messages[0].Text.startsWith(FileFailure))
        << desktop->Messages[0].Text.toStdString();
  }
  EXPECT_EQ(TMSAccessBase().GetName(), "MSAccessBase");
}

TEST(AccessFile, TheFileNameCannotAddADriverSetting) {
  // Spaces and braces pass unchanged, but ";" separates settings in an ODBC string:
  // "DBQ=/data/a;DRIVER=x.mdb" would be read as two of them. Such a name raises an error instead.
  EXPECT_EQ(TMSAccessBase::ConnectionString("/data/sales {2024}.mdb"),
            "DRIVER={MDBTools};DBQ=/data/sales {2024}.mdb");
  EXPECT_EQ(MessageOf([] { TMSAccessBase::ConnectionString("/data/a;DRIVER=x.mdb"); }),
            "The Access driver cannot open a file whose name has a \";\": /data/a;DRIVER=x.mdb");
}
