/*
 * Runs one set of tests against real PostgreSQL, MariaDB and Firebird servers, with everything
 * that differs between engines kept in the EngineCases table. SetUp starts an engine's server on
 * first need and fills it once; the server then stays in a static map until the suite ends. All
 * tests of an engine therefore share one database and must leave its data as they found it.
 * Documents under test connect with the server's login, while checks on the stored data go through
 * the server object itself.
 */
#include "DatabaseServers.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "ovDBServers.h"
#include "ovDataSourceReg.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

// Each engine's server runs for the tests of one program run; a server that does not start
// fails every test of its engine.

namespace {

// One engine's differences. Start and Make are functions, not objects, so that building the table
// starts no server and each Make call gives a new, unconnected document.
struct TEngineCase {
  TEngine Engine;
  const char* Name;
  std::function<std::unique_ptr<TTestDatabaseServer>()> Start;
  std::function<std::shared_ptr<TCustomDataServer>()> Make;
  QStringList TableNames;
  QString FirstTableSQL;
  QString FailurePrefix;
  // A statement that would make the session writable again, run before a write.
  QString Unlock;
  // A query that steps the sequence "counter" (sequences are outside transactions, so no
  // rollback undoes it), and the query of the sequence's next value.
  QString StepCounter;
  QString NextCounterValue;

  // gtest finds this by the argument's type and shows the engine's name in failure output instead
  // of raw bytes.
  friend void PrintTo(const TEngineCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }
};

// The entries are filled by position, so a new field in TEngineCase needs a value at the same
// place in each entry. Firebird's Unlock is a COMMIT: it ends the current transaction, where the
// others ask for a writable session.
const TEngineCase EngineCases[] = {
    {TEngine::Postgres,
     "PostgreSQL",
     StartPostgres,
     [] { return std::make_shared<TPostgresClient>(); },
     {"public.deals", "public.zeta"},
     "select * from \"public\".\"deals\"",
     "Error: [ovDataSource]-Postgres.Connect: ",
     "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE",
     "SELECT nextval('counter')",
     "SELECT last_value + CASE WHEN is_called THEN 1 ELSE 0 END FROM counter"},
    {TEngine::MariaDB,
     "MariaDB",
     StartMariaDB,
     [] { return std::make_shared<TMySQLClient>(); },
     {"corvex.deals", "corvex.zeta"},
     "select * from `corvex`.`deals`",
     "Error: [ovDataSource]-MySQLClient.Connect: ",
     "SET SESSION TRANSACTION READ WRITE",
     "SELECT NEXTVAL(counter)",
     "SELECT next_not_cached_value FROM counter"},
    {TEngine::Firebird,
     "Firebird",
     StartFirebird,
     [] { return std::make_shared<TDataServerFirebird>(); },
     {"deals", "zeta"},
     "select * from \"deals\"",
     "Error: Firebird.ConnectTest: ",
     "COMMIT",
     "SELECT GEN_ID(counter, 1) FROM RDB$DATABASE",
     "SELECT GEN_ID(counter, 0) + 1 FROM RDB$DATABASE"},
};

class DatabaseServer : public testing::TestWithParam<TEngineCase> {
protected:
  // The three engines belong to one suite, so their servers stop together after its last test, not
  // when the static map is destroyed at program exit.
  static void TearDownTestSuite() { Servers().clear(); }

  void SetUp() override {
    std::unique_ptr<TTestDatabaseServer>& server = Servers()[GetParam().Engine];
    // A server that failed to start is kept in the map too, so later tests fail at once on its
    // StartError instead of trying the start again. The fixture tables and the sequence are
    // created only on this first pass.
    if (!server) {
      server = GetParam().Start();
      if (server->StartError().isEmpty())
        server->Exec(FixtureStatements(GetParam().Engine) +
                     QStringList{QStringLiteral("CREATE SEQUENCE counter")});
    }
    ASSERT_TRUE(server->StartError().isEmpty())
        << GetParam().Name << " did not start: " << server->StartError().toStdString();
    // The map keeps ownership; this pointer is good until TearDownTestSuite clears it.
    FServer = server.get();
  }

  std::shared_ptr<TKDXParams> Params(const TServerLogin& ALogin) const {
    auto params = std::make_shared<TKDXParams>();
    params->ServerAddress = ALogin.Host;
    if (GetParam().Engine != TEngine::Firebird)
      params->Port = QString::number(ALogin.Port);
    params->DBName = ALogin.Database;
    params->UserName = ALogin.UserName;
    params->SetPassword(ALogin.Password);
    return params;
  }

  // A document of the engine with the test server's parameters and ASQL.
  std::shared_ptr<TCustomDataServer> Document(const QString& ASQL = {}) const {
    auto document = GetParam().Make();
    document->SetParams(Params(FServer->Login()));
    document->SetSQL(ASQL);
    return document;
  }

  // Quoting depends on the engine: MariaDB uses backticks, the other two use double quotes.
  QString Quoted(const char* AName) const {
    return QuoteFixtureName(GetParam().Engine, QString::fromLatin1(AName));
  }

  // Counts through the server object, not through a document, so the result does not depend on the
  // code under test.
  QString DealCount() const {
    return FServer->Value(QStringLiteral("SELECT COUNT(*) FROM ") + Quoted("deals"));
  }

  static std::map<TEngine, std::unique_ptr<TTestDatabaseServer>>& Servers() {
    // Created on the first call, and the same map is returned to SetUp and TearDownTestSuite.
    static std::map<TEngine, std::unique_ptr<TTestDatabaseServer>> servers;
    return servers;
  }

  TTestDatabaseServer* FServer = nullptr;
  TScopedRecordingDesktop FDesktop;
};

} // namespace

TEST_P(DatabaseServer, TheFirstTableLoadsWithItsKinds) {
  const auto document = Document();
  // The document has no SQL here, so Reload picks the first table and GetSQL then returns the
  // query built for it.
  ASSERT_TRUE(document->Reload()) << (FDesktop->Messages.empty()
                                          ? std::string()
                                          : FDesktop->Messages[0].Text.toStdString());
  EXPECT_EQ(document->GetSQL(), GetParam().FirstTableSQL);
  EXPECT_EQ(document->GetTableNames(), GetParam().TableNames);
  ExpectFixtureTable(*document, GetParam().Engine);
  EXPECT_FALSE(document->GetIsFile());
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_P(DatabaseServer, QueryTitlesAreTranslatedAndTypedByTheirFields) {
  // The filter "id < 0" matches nothing, so kinds can come only from the result's fields. Both
  // suffixes are cut from the titles, yet "Amount #ftMoney" stays ftDouble and the unknown
  // "#ftNothing" stays ftString.
  const auto document =
      Document(QStringLiteral("SELECT %1 AS %2, %3 AS %4 FROM %5 WHERE %6 < 0")
                   .arg(Quoted("amount"), Quoted("Amount #ftMoney"), Quoted("title"),
                        Quoted("Name #ftNothing"), Quoted("deals"), Quoted("id")));
  ASSERT_TRUE(document->Reload());
  const TStringTable& data = document->GetData();
  EXPECT_EQ(data.RowCount(), 1) << "no record: the title row alone";
  EXPECT_EQ(TableRow(data, 0), QStringList({"Amount", "Name"}));
  EXPECT_EQ(document->GetColumnTypes()[0], TFieldType::ftDouble);
  EXPECT_EQ(document->GetColumnTypes()[1], TFieldType::ftString);
}

TEST_P(DatabaseServer, ProjectSQLCannotWrite) {
  const QString deals = Quoted("deals");
  const QString zeta = Quoted("zeta");
  QStringList statements{
      QStringLiteral("DELETE FROM ") + deals,
      QStringLiteral("UPDATE %1 SET %2 = 'x'").arg(deals, Quoted("title")),
      QStringLiteral("INSERT INTO %1 VALUES (1)").arg(zeta),
      QStringLiteral("CREATE TABLE evil (a INTEGER)"),
      QStringLiteral("DROP TABLE ") + zeta,
      QStringLiteral("SELECT 1 FROM %1; DELETE FROM %2").arg(zeta, deals),
  };
  // Loading first opens the connection, and the one document is reused so that each statement
  // meets the session left by those before it.
  const auto document = Document();
  ASSERT_TRUE(document->Reload());
  statements << GetParam().StepCounter;
  // Read before the attempts and compared after them. A sequence step survives a rollback, so an
  // equal value shows that no attempt ran, not merely that it was undone.
  const QString counter = FServer->Value(GetParam().NextCounterValue);
  for (const QString& sql : statements) {
    // QueryData may raise before it returns; loaded then keeps this false.
    bool loaded = false;
    const QString message = MessageOf([&] { loaded = document->QueryData(sql); });
    EXPECT_FALSE(loaded) << sql.toStdString();
    EXPECT_NE(message, "<nothing raised>") << sql.toStdString();
    // The same after a statement that asks for a writable session on the same connection.
    MessageOf([&] { document->QueryData(GetParam().Unlock); });
    EXPECT_NE(MessageOf([&] { document->QueryData(sql); }), "<nothing raised>")
        << sql.toStdString();
  }
  // The fixture has two records in "deals" and none in "zeta"; other tests rely on the same
  // counts.
  EXPECT_EQ(DealCount(), "2");
  EXPECT_EQ(FServer->Value(QStringLiteral("SELECT COUNT(*) FROM ") + zeta), "0");
  EXPECT_EQ(FServer->Value(GetParam().NextCounterValue), counter);
  // An error for the unknown table proves that CREATE TABLE did not take effect.
  EXPECT_THROW(FServer->Value(QStringLiteral("SELECT COUNT(*) FROM evil")), std::runtime_error);
}

TEST_P(DatabaseServer, ARefusedConnectionShowsThePrefixAndNoPassword) {
  TServerLogin closedPort = FServer->Login();
  closedPort.Port = FreePort();
  // Params leaves Port out for Firebird, so the closed port has to travel in the host text.
  if (GetParam().Engine == TEngine::Firebird)
    closedPort.Host = QStringLiteral("127.0.0.1/%1").arg(closedPort.Port);
  TServerLogin wrongPassword = FServer->Login();
  // The ";PWD=" inside would start a second setting if it went into a connection string as it is,
  // and part of the password could then slip past a simple mask.
  wrongPassword.Password = QStringLiteral("Wrong;PWD=secret-%1").arg(GetParam().Name);
  for (const TServerLogin& login : {closedPort, wrongPassword}) {
    FDesktop->Messages.clear();
    const auto document = GetParam().Make();
    // Connect reports a refusal by returning false and showing a message; it does not raise.
    EXPECT_FALSE(document->Connect(Params(login)));
    ASSERT_EQ(FDesktop->Messages.size(), 1u);
    const QString& text = FDesktop->Messages[0].Text;
    EXPECT_TRUE(text.startsWith(GetParam().FailurePrefix)) << text.toStdString();
    EXPECT_GT(text.size(), GetParam().FailurePrefix.size()) << "the driver's reason follows";
    EXPECT_FALSE(text.contains(login.Password)) << text.toStdString();
    // A driver text may mention PWD= in any letter case, but then the masked form "PWD=***" has to
    // be there.
    EXPECT_FALSE(text.contains(QStringLiteral("PWD="), Qt::CaseInsensitive) &&
                 !text.contains(QStringLiteral("PWD=***")))
        << text.toStdString();
    // After a refused connection a query returns false, without raising.
    EXPECT_FALSE(document->QueryData(QStringLiteral("SELECT 1"))) << "nothing is connected";
  }
}

TEST_P(DatabaseServer, TheRegistryMakesTheServerDocument) {
  TDataManager::UnInitialize();
  RegisterDataSources();
  auto params = Params(FServer->Login());
  // The registry finds the document kind by this name. Upper case checks that the lookup ignores
  // case, and GetFullPath must give the usual spelling again after Connect.
  params->DefineDB = GetParam().Make()->GetFullPath().toUpper();
  const std::shared_ptr<IDocument> document = TDataManager::ConnectToServer(*params);
  ASSERT_TRUE(document);
  // IDocument is the general interface; Connect and the server's own loading are reached through
  // TCustomDataServer.
  auto* server = dynamic_cast<TCustomDataServer*>(document.get());
  ASSERT_TRUE(server);
  EXPECT_EQ(server->ClassName(), GetParam().Make()->ClassName());
  ASSERT_TRUE(server->Connect(params));
  EXPECT_EQ(server->GetFullPath(), GetParam().Make()->GetFullPath())
      << "the parameters carry the define name that finds the kind again";
  ASSERT_TRUE(server->SilentLoad());
  EXPECT_EQ(server->GetData().RowCount(), 3);
  TDataManager::UnInitialize();
}

TEST_P(DatabaseServer, AProjectOpensItsServerSource) {
  TDataManager::UnInitialize();
  RegisterDataSources();
  QTemporaryDir dir;
  const QString kdx = dir.filePath(QStringLiteral("server.kdx"));
  const TServerLogin& login = FServer->Login();
  QFile file(kdx);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The login values go into the XML attributes as they are, so they must not contain a double
  // quote, "&" or "<". Passing them in one arg call also keeps a "%1" inside a value from being
  // replaced. Port is left empty for Firebird, as in Params.
  file.write(
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KdxFile KdxVersion=\"43\">"
                     "<DataSources><Source><Params DefinedName=\"%1\" ServerAddress=\"%2\" "
                     "Port=\"%3\" DBName=\"%4\" UserName=\"%5\" Password=\"%6\"/>"
                     "</Source></DataSources></KdxFile>\n")
          .arg(GetParam().Make()->GetFullPath(), login.Host,
               GetParam().Engine == TEngine::Firebird ? QString() : QString::number(login.Port),
               login.Database, login.UserName, login.Password)
          .toUtf8());
  file.close();
  std::unique_ptr<TProject> project;
  // Opening the project also connects and loads its source: the fixture table is checked below
  // with no further load call.
  ASSERT_TRUE(TProject::CreateFromFileName(kdx, project))
      << (FDesktop->Messages.empty() ? std::string() : FDesktop->Messages[0].Text.toStdString());
  ASSERT_EQ(project->Documents().size(), 1u);
  const std::shared_ptr<IDocument>& document = project->Documents().front();
  EXPECT_EQ(document->ClassName(), GetParam().Make()->ClassName());
  auto* server = dynamic_cast<TCustomDataServer*>(document.get());
  ASSERT_TRUE(server);
  ExpectFixtureTable(*server, GetParam().Engine);
  TDataManager::UnInitialize();
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseServer, testing::ValuesIn(EngineCases),
                         [](const testing::TestParamInfo<TEngineCase>& AInfo) {
                           // gtest accepts only letters, digits and underscores in this name, and
                           // each must be unique.
                           return std::string(AInfo.param.Name);
                         });
