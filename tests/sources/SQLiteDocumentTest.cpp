/*
 * Loads a small SQLite file as a document and checks the string table, the column kinds and the
 * messages that come out. The fixture writes the database into a temporary directory before each
 * test. Load then opens it by path, with or without an SQL text, and leaves the outcome in
 * FLoaded. DealCount goes round the document and reads the file through its own connection, so it
 * shows what is really stored.
 */
#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovDBDocuments.h"
#include "ovDataSourceReg.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Yes = BoolToCheckMark(true);
const QString No = BoolToCheckMark(false);

// An SQLite file with a table of every column class, an empty table and a view.
class SQLiteDocument : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FPath = FDir.filePath("deals.sdb");
    TSQLiteConnection db;
    db.Open(FPath);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a detour
    // through double would show as ...992. '00123' keeps its zeros only as text. Aview sorts
    // before Deals, so a default choice that took views would be noticed.
    db.Exec("CREATE TABLE Deals (ID INTEGER, TITLE VARCHAR(50), AMOUNT REAL, CLOSED BOOLEAN, "
            "CREATED DATETIME, NOTES TEXT, utm_source VARCHAR, utm_memo TEXT, Status VARCHAR, "
            "FLAG TEXT, MIXED TEXT, SMALL SMALLINT);"
            "INSERT INTO Deals VALUES (1, '00123', 10.5, 1, '2024-01-05 10:00:00', 'Y', 'ads', "
            "'mail', 'New', 'Y', 'N', 0);"
            "INSERT INTO Deals VALUES (9007199254740993, 'Второй', NULL, 0, NULL, 'x', '', '', "
            "'Won', '', 'maybe', 1);"
            "CREATE TABLE Zeta (A INTEGER);"
            "CREATE VIEW Aview AS SELECT * FROM Deals;");
  }

  // The document is returned even when loading failed, so a test has to look at FLoaded first.
  std::shared_ptr<TSQLiteBase> Load(const QString& ASQL = {}) {
    auto document = std::make_shared<TSQLiteBase>();
    document->SetSQL(ASQL);
    FLoaded = document->LoadFromFile(FPath);
    return document;
  }

  int64_t DealCount() {
    TSQLiteConnection db;
    db.Open(FPath, true);
    TSQLiteStatement count(db, "SELECT count(*) FROM Deals");
    // EXPECT, since the ASSERT macros return without a value and do not compile in a function that
    // returns one.
    EXPECT_TRUE(count.Step());
    return count.ColumnInt64(0);
  }

  QTemporaryDir FDir;
  QString FPath;
  bool FLoaded = false;
  TScopedRecordingDesktop FDesktop;
};

} // namespace

TEST_F(SQLiteDocument, TheFirstTableLoadsWithItsKinds) {
  const auto document = Load();
  ASSERT_TRUE(FLoaded);
  EXPECT_EQ(document->GetSQL(), "select * from \"Deals\"");
  EXPECT_EQ(document->GetName(), "deals.sdb");
  const TStringTable& data = document->GetData();
  ASSERT_EQ(data.RowCount(), 3);
  EXPECT_EQ(TableRow(data, 0),
            QStringList({"ID", "TITLE", "AMOUNT", "CLOSED", "CREATED", "NOTES", "utm_source",
                         "utm_memo", "Status", "FLAG", "MIXED", "SMALL"}));
  EXPECT_EQ(TableRow(data, 1), QStringList({"1", "00123", "10.5", Yes, "2024-01-05 10:00:00", "Y",
                                            "ads", "mail", "New", Yes, "N", "0"}));
  // NULL shows as an empty text, but the empty FLAG shows as No because its whole column counts as
  // Boolean.
  EXPECT_EQ(TableRow(data, 2), QStringList({"9007199254740993", "Второй", "", No, "", "x", "", "",
                                            "Won", No, "maybe", "1"}));
  using enum TFieldType;
  // The declared type is not the only source. FLAG is TEXT but holds just 'Y' and '', so it
  // becomes Boolean, while 'maybe' keeps MIXED unknown. Status is VARCHAR like TITLE, yet gets
  // ftStages.
  const TFieldType kinds[] = {ftInteger, ftString, ftDouble, ftBoolean, ftDatetime, ftUnknown,
                              ftString,  ftIndex,  ftStages, ftBoolean, ftUnknown,  ftInteger};
  ASSERT_EQ(document->GetColumnTypes().Count(), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(document->GetColumnTypes()[i], kinds[i]) << i;
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(SQLiteDocument, KindSuffixesOfAliasesAreTakenOffTheTitles) {
  // A known suffix sets the kind. An unknown one, #ftNothing, is still cut off, and the kind then
  // follows TITLE's VARCHAR. ID + 1 is an expression without a declared type, hence ftUnknown.
  const auto document = Load("SELECT AMOUNT AS \"Amount #ftMoney\", TITLE AS \"Name #ftNothing\", "
                             "ID + 1 AS Total FROM Deals WHERE ID < 0");
  ASSERT_TRUE(FLoaded);
  const TStringTable& data = document->GetData();
  EXPECT_EQ(data.RowCount(), 1) << "no record: the title row alone";
  EXPECT_EQ(TableRow(data, 0), QStringList({"Amount", "Name", "Total"}));
  EXPECT_EQ(document->GetColumnTypes()[0], TFieldType::ftMoney);
  EXPECT_EQ(document->GetColumnTypes()[1], TFieldType::ftString);
  EXPECT_EQ(document->GetColumnTypes()[2], TFieldType::ftUnknown);
}

TEST_F(SQLiteDocument, KindsAreDecidedAnewOnEveryLoad) {
  const auto document = Load("SELECT FLAG AS X FROM Deals");
  EXPECT_EQ(document->GetColumnTypes()[0], TFieldType::ftBoolean);
  // The title X stays the same while the values change, so a kind kept from the first load would
  // show here and turn "N" into a check mark.
  document->SetSQL("SELECT MIXED AS X FROM Deals");
  ASSERT_TRUE(document->Reload());
  EXPECT_EQ(document->GetColumnTypes()[0], TFieldType::ftUnknown);
  EXPECT_EQ(document->GetData().CellText(1, 0), "N");
}

TEST_F(SQLiteDocument, StoredSQLCannotChangeTheFile) {
  const char* statements[] = {
      "DELETE FROM Deals",
      "SELECT 1; DELETE FROM Deals",
      "UPDATE Deals SET TITLE = 'x'",
      "ATTACH DATABASE 'other.sdb' AS other",
      "PRAGMA query_only=OFF",
  };
  for (const char* sql : statements) {
    // Cleared for each statement, so that the single message expected below belongs to this one.
    FDesktop->Messages.clear();
    Load(sql);
    EXPECT_FALSE(FLoaded) << sql;
    ASSERT_EQ(FDesktop->Messages.size(), 1u) << sql;
    EXPECT_TRUE(FDesktop->Messages[0].Text.startsWith("Error: TCustomFileBase.DoLoadFromFile: "))
        << FDesktop->Messages[0].Text.toStdString();
  }
  EXPECT_EQ(DealCount(), 2);
  EXPECT_FALSE(QFile::exists(FDir.filePath("other.sdb")));
}

TEST_F(SQLiteDocument, FilesThatCannotBeLoaded) {
  const QString empty = FDir.filePath("empty.sdb");
  {
    TSQLiteConnection db;
    db.Open(empty);
    // Setting user_version makes SQLite write its header, which gives a real database without
    // tables rather than a file of zero bytes.
    db.Exec("PRAGMA user_version=1");
  }
  TSQLiteBase document;
  EXPECT_FALSE(document.LoadFromFile(empty));
  EXPECT_TRUE(FDesktop->Messages.empty()) << "no tables: False without a message";

  const QString garbage = FDir.filePath("garbage.sdb");
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  // Closing flushes the buffered bytes, so the load meets the full 4096 of them, which lack the
  // SQLite header.
  file.close();
  EXPECT_FALSE(document.LoadFromFile(garbage));
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_TRUE(FDesktop->Messages[0].Text.startsWith("Error: TCustomFileBase.DoLoadFromFile: "));
  EXPECT_FALSE(document.LoadFromFile(FDir.filePath("missing.sdb")));
  EXPECT_FALSE(QFile::exists(FDir.filePath("missing.sdb"))) << "opening never creates a file";
}

TEST_F(SQLiteDocument, TheRegistryOpensSQLiteFiles) {
  // The registry is shared by the whole process, so it is emptied before registration and again at
  // the end.
  TDataManager::UnInitialize();
  RegisterDataSources();
  std::shared_ptr<IDocument> document;
  ASSERT_TRUE(TDataManager::LoadFromFile(FPath, document));
  EXPECT_EQ(document->ClassName(), "TSQLiteBase");
  EXPECT_EQ(document->GetData().RowCount(), 3);
  TDataManager::UnInitialize();
}
