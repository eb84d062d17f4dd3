/*
 * Checks the parts of the database connectors that work without a live server: hiding passwords in
 * error texts, quoting identifiers, accepting just one query, building the connection string, and
 * the messages of failed connections. The first tests call free functions with tables of cases.
 * The later ones call Connect on real connector classes and read the error from the recording
 * desktop. The last one fills the shared registry and empties it again.
 */
#include "DatabaseServers.h"
#include "RecordingDesktop.h"
#include "SqlSession.h"
#include "TestSupport.h"
#include "ovDBServers.h"
#include "ovDataSourceReg.h"

#include <gtest/gtest.h>

TEST(SqlSession, FailureTextsLoseTheirPasswords) {
  struct TCase {
    const char* Text;
    const char* Password;
    const char* Expected;
  };
  // In the first case the value is in braces, where "}}" means one brace and ";" is ordinary text,
  // so it ends at the single "}" before ";DATABASE". Stopping at the first semicolon would leave
  // half of the password visible. A value without braces ends at the semicolon. A password passed
  // in is also replaced wherever it occurs.
  const TCase cases[] = {
      {"[FreeTDS] login failed: DRIVER={FreeTDS};UID={sa};PWD={s;e}}cret};DATABASE={d}", "",
       "[FreeTDS] login failed: DRIVER={FreeTDS};UID={sa};PWD=***;DATABASE={d}"},
      {"connect: pwd = hunter2; host=x", "", "connect: PWD=***; host=x"},
      {"password hunter2 was refused for hunter2", "hunter2", "password *** was refused for ***"},
      {"nothing secret", "", "nothing secret"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(WithoutPassword(c.Text, c.Password), c.Expected) << c.Text;
}

TEST(SqlSession, IdentifiersAreQuotedPerDialect) {
  struct TCase {
    TSqlDialect Dialect;
    const char* Name;
    const char* Quoted;
  };
  // The closing quote character is doubled inside a name, so it cannot end the name early. With
  // brackets that is only "]": a]b becomes [a]]b].
  const TCase cases[] = {
      {TSqlDialect::Postgres, "a\"b", "\"a\"\"b\""},
      {TSqlDialect::Firebird, "deals", "\"deals\""},
      {TSqlDialect::MySQL, "a`b", "`a``b`"},
      {TSqlDialect::MSSQL, "a]b", "[a]]b]"},
      {TSqlDialect::Access, "Order Details", "[Order Details]"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(QuoteSqlIdentifier(c.Name, c.Dialect), c.Quoted) << c.Name;
}

TEST(SqlSession, ProjectSQLIsOneQuery) {
  using enum TSqlDialect;
  struct TCase {
    const char* SQL;
    TSqlDialect Dialect;
    bool Taken;
  };
  // A semicolon ends a query only outside strings, quoted names and comments, and nothing but
  // blanks and comments may follow it. MSSQL and Firebird accept only queries here, and Firebird
  // also refuses GEN_ID and NEXT VALUE FOR, which change a counter from within a SELECT. In the
  // MySQL case the backslash escapes the second quote, so the third ends the string and DELETE is
  // a second statement; without that rule the string would run to the last quote and hide it.
  const TCase cases[] = {
      {"SELECT * FROM deals;", MSSQL, true},
      {"  -- the list\n/* all */ (SELECT 1) ; -- done", MSSQL, true},
      {"with t as (select 1 a) select a from t", Firebird, true},
      {"SELECT ';' AS x, [a;b], \"c;d\" FROM t", MSSQL, true},
      {"SELECT 'it''s; fine' FROM t", MSSQL, true},
      {"SELECT 1; DROP TABLE t", MSSQL, false},
      {"SELECT 1 /* ; */; EXEC xp_cmdshell 'x'", MSSQL, false},
      {"SELECT 'a'; DELETE FROM t", MSSQL, false},
      {"EXEC sp_who", MSSQL, false},
      {"EXECUTE BLOCK AS BEGIN DELETE FROM t; END", Firebird, false},
      {"DELETE FROM t", Firebird, false},
      {"", Firebird, false},
      {"SELECT GEN_ID(counter, 1) FROM RDB$DATABASE", Firebird, false},
      {"select next /* step */ value for counter from rdb$database", Firebird, false},
      {"SELECT 'GEN_ID(counter, 1)', \"next\", \"value\" FROM t", Firebird, true},
      // Engines with a read-only mode take other statements; one only.
      {"SHOW TABLES", MySQL, true},
      {"SELECT '\\''; DELETE FROM t; -- '", MySQL, false},
      {"SELECT 1; DELETE FROM t", Postgres, false},
      {"TABLE deals", Postgres, true},
  };
  for (const TCase& c : cases) {
    const QString message = MessageOf([&] { RequireOneQuery(c.SQL, c.Dialect); });
    // MessageOf returns this marker when the call raised nothing, which means the query was
    // accepted.
    EXPECT_EQ(message == "<nothing raised>", c.Taken) << c.SQL << ": " << message.toStdString();
  }
}

TEST(DataServerMSSQL, ParametersCannotAddADriverSetting) {
  TKDXParams params;
  params.ServerAddress = "db.local";
  params.Port = "1433";
  // The semicolon and UID=sa stay inside the braces of DATABASE and do not become a setting. In
  // the password the brace is doubled, so p}w;x is written as {p}}w;x}.
  params.DBName = "sales;UID=sa";
  params.UserName = "ann";
  params.SetPassword("p}w;x");
  EXPECT_EQ(TDataServerMSSQL::ConnectionString(params),
            "DRIVER={FreeTDS};SERVER={db.local};PORT={1433};DATABASE={sales;UID=sa};UID={ann};"
            "PWD={p}}w;x}");
  // System authentication replaces both UID and PWD, although the parameters still hold them, and
  // an empty port leaves out PORT altogether.
  params.OSAuthent = true;
  params.Port.clear();
  EXPECT_EQ(TDataServerMSSQL::ConnectionString(params),
            "DRIVER={FreeTDS};SERVER={db.local};DATABASE={sales;UID=sa};Trusted_Connection={Yes}");
}

TEST(DataServerMSSQL, AClosedPortShowsThePrefixAndNoPassword) {
  TScopedRecordingDesktop desktop;
  auto params = std::make_shared<TKDXParams>();
  params->ServerAddress = "127.0.0.1";
  // A local port with no listener makes the connection fail without needing a server.
  params->Port = QString::number(FreePort());
  params->DBName = "sales";
  params->UserName = "ann";
  params->SetPassword("Secret-Word");
  TDataServerMSSQL document;
  EXPECT_FALSE(document.Connect(params));
  ASSERT_EQ(desktop->Messages.size(), 1u);
  const QString& text = desktop->Messages[0].Text;
  EXPECT_TRUE(text.startsWith("Error: MSSQL.ConnectTest: ")) << text.toStdString();
  // The text after the prefix depends on the driver, so the test asks only that there is some and
  // that the password is not in it.
  EXPECT_GT(text.size(), QString("Error: MSSQL.ConnectTest: ").size());
  EXPECT_FALSE(text.contains("Secret-Word")) << text.toStdString();
  EXPECT_FALSE(document.QueryData("SELECT 1"));
}

TEST(DataServers, InvalidPortsAreRefusedWithThePrefix) {
  TScopedRecordingDesktop desktop;
  auto params = std::make_shared<TKDXParams>();
  params->ServerAddress = "127.0.0.1";
  // The value begins with a valid number, but the whole text has to be a port. The message
  // compared below comes from this check and not from a failed connection.
  params->Port = "5432; host=elsewhere";
  TPostgresClient document;
  EXPECT_FALSE(document.Connect(params));
  ASSERT_EQ(desktop->Messages.size(), 1u);
  EXPECT_EQ(desktop->Messages[0].Text,
            "Error: [ovDataSource]-Postgres.Connect: Invalid port: 5432; host=elsewhere");
}

TEST(OracleClient, ConnectingSaysItIsNotSupported) {
  TScopedRecordingDesktop desktop;
  auto params = std::make_shared<TKDXParams>();
  // The parameters are filled in, so the refusal is not about a missing value.
  params->DBName = "orcl";
  params->UserName = "scott";
  params->SetPassword("tiger");
  TOracleClient document;
  EXPECT_FALSE(document.Connect(params));
  ASSERT_EQ(desktop->Messages.size(), 1u);
  EXPECT_EQ(desktop->Messages[0].Text,
            "Error: [ovDataSource]-Oracle.Connect: Oracle is not supported on this platform");
  // Reload after the refused connection gives false.
  EXPECT_FALSE(document.Reload());
}

TEST(DataServers, EachKindHasItsNamesAndDriver) {
  struct TCase {
    std::shared_ptr<TCustomDataServer> Document;
    const char* ClassName;
    const char* DefineName;
    const char* DriverID;
  };
  const TCase cases[] = {
      {std::make_shared<TPostgresClient>(), "TPostgresClient", "postgres", "PG"},
      {std::make_shared<TMySQLClient>(), "TMySQLClient", "mysql", "MySQL"},
      {std::make_shared<TDataServerFirebird>(), "TDataServerFirebird", "firebird", "FB"},
      {std::make_shared<TDataServerMSSQL>(), "TDataServerMSSQL", "MSSQL", "MSSQL"},
      {std::make_shared<TOracleClient>(), "TOracleClient", "oracle", "Ora"},
  };
  // The documents in the table were built directly; the registry is needed only for
  // CreateDataBaseClient in the loop.
  TDataManager::UnInitialize();
  RegisterDataSources();
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Document->ClassName(), c.ClassName);
    // A server document has no file, so its full path is the define name.
    EXPECT_EQ(c.Document->GetFullPath(), c.DefineName);
    EXPECT_EQ(c.Document->Params()->DriverID, c.DriverID);
    // The name is the class name without its leading T: TMySQLClient gives MySQLClient.
    EXPECT_EQ(c.Document->GetName(), QString(c.ClassName).mid(1));
    EXPECT_FALSE(c.Document->GetIsFile());
    const std::shared_ptr<IDocument> made = TDataManager::CreateDataBaseClient(c.DefineName);
    ASSERT_TRUE(made) << c.DefineName;
    EXPECT_EQ(made->ClassName(), c.ClassName);
  }
  // Leaves no registrations behind for tests that run later in the same process.
  TDataManager::UnInitialize();
}
