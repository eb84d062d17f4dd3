/*
 * Connects server documents through a Qt SQL session and fills their tables by query. Each
 * server's constructor passes a driver and dialect to the shared base and then registers its
 * define name and driver id, which Connect later copies into parameters that lack a define name.
 * Connect adopts the parameters first and opens the session from them, with each server supplying
 * its own translation into connection settings. Running the SQL is a separate step after that:
 * connection failures are shown to the user, while query errors reach the caller.
 */
#include "ovDBServers.h"

#include "ovFunctions.h"

namespace {

// The port of a server: none when the text is empty.
int PortOf(const QString& APort) {
  // Blank text gives -1, which ConnectionString tests for to leave the port out.
  if (APort.trimmed().isEmpty())
    return -1;
  bool ok = false;
  const int port = APort.trimmed().toInt(&ok);
  // toInt also reports failure for numbers too large for an int. " 5432 " gives 5432, while "0",
  // "70000" and "abc" raise.
  if (!ok || port <= 0 || port > 65535)
    throw ESqlError(QStringLiteral("Invalid port: ") + APort);
  return port;
}

// Server, port, database, user and password as most servers take them.
TSqlConnectionSettings ServerLogin(const TKDXParams& AParams) {
  TSqlConnectionSettings settings;
  settings.Host = AParams.ServerAddress;
  settings.Port = PortOf(AParams.Port);
  settings.Database = AParams.DBName;
  settings.UserName = AParams.UserName;
  settings.Password = AParams.Password();
  return settings;
}

template <typename TServer> const TDocumentClass& ServerClass(const char* AName) {
  // Each TServer has its own instantiation and so its own static object. AName is read only on the
  // first call for that type.
  static const TDocumentClass docClass{QString::fromLatin1(AName),
                                       [] { return std::make_shared<TServer>(); }};
  return docClass;
}

} // namespace

// ---- TCustomDataServer -----------------------------------------------------------------------

TCustomDataServer::TCustomDataServer(QString AQtDriver, TSqlDialect ADialect)
    : FSession(std::move(AQtDriver), ADialect) {}

// Virtual calls made while the base constructor runs do not reach the server's class, so each
// server's own constructor calls this.
void TCustomDataServer::Identify(const QString& ADefineName, const QString& ADriverID) {
  // Named by the class first: with the define name as its path it would be named after that.
  UpdateName({});
  // Connect reads the define name back through GetFullPath().
  SetFullPath(ADefineName);
  Params()->DriverID = ADriverID;
}

bool TCustomDataServer::Connect(std::shared_ptr<TKDXParams> AParams) {
  if (!AParams->DBName.isEmpty())
    UpdateName({});
  // Parameters made afresh keep the kind's define name, which a project needs to find the kind.
  if (AParams->DefinedName.isEmpty()) {
    // This must come before SetParams, because Params() still returns the old parameters here and
    // the driver id is taken from them. The caller's object is changed, as it is shared.
    AParams->DefinedName = GetFullPath();
    AParams->DriverID = Params()->DriverID;
  }
  // AParams is empty after the move, so the code below goes through Params(). The document keeps
  // the new parameters even when connecting fails.
  SetParams(std::move(AParams));
  try {
    // Closing first drops the old connection, so it does not survive when the new settings raise
    // or the server refuses them.
    FSession.Close();
    FSession.Open(ConnectionSettings(*Params()));
    return FSession.IsOpen();
  } catch (const Exception& e) {
    ShowError(FailurePrefix() + e.Message());
    return false;
  }
}

bool TCustomDataServer::ConnectAndExecuteSql() {
  // A failed connection or a database without tables stops the chain with False. The query runs
  // outside Connect's try block, so its errors pass through. Titles are translated here, as
  // QueryData is used rather than FillFromSQL.
  return Connect(Params()) && ChooseStoredSQL() && QueryData(GetSQL());
}

void TCustomDataServer::OpenDatabase(const QString& AName) {
  // The name must be stored first, because ConnectionSettings reads it from the parameters.
  Params()->DBName = AName;
  FSession.Open(ConnectionSettings(*Params()));
}

std::unique_ptr<IQueryCursor> TCustomDataServer::OpenSQL(const QString& ASQL) {
  return FSession.OpenQuery(ASQL);
}

QString TCustomDataServer::QuoteTableName(const QString& AName) const {
  return FSession.QuoteTableName(AName);
}

// ---- The servers -----------------------------------------------------------------------------

const TDocumentClass& TPostgresClient::Class() {
  return ServerClass<TPostgresClient>("TPostgresClient");
}

// The base needs the driver and dialect to build its session; Identify can run only after that.
TPostgresClient::TPostgresClient()
    : TCustomDataServer(QStringLiteral("QPSQL"), TSqlDialect::Postgres) {
  Identify(QStringLiteral("postgres"), QStringLiteral("PG"));
}

TSqlConnectionSettings TPostgresClient::ConnectionSettings(const TKDXParams& AParams) const {
  return ServerLogin(AParams);
}

const TDocumentClass& TMySQLClient::Class() {
  return ServerClass<TMySQLClient>("TMySQLClient");
}

TMySQLClient::TMySQLClient() : TCustomDataServer(QStringLiteral("QMARIADB"), TSqlDialect::MySQL) {
  Identify(QStringLiteral("mysql"), QStringLiteral("MySQL"));
}

TSqlConnectionSettings TMySQLClient::ConnectionSettings(const TKDXParams& AParams) const {
  return ServerLogin(AParams);
}

const TDocumentClass& TDataServerFirebird::Class() {
  return ServerClass<TDataServerFirebird>("TDataServerFirebird");
}

TDataServerFirebird::TDataServerFirebird()
    : TCustomDataServer(QStringLiteral("QIBASE"), TSqlDialect::Firebird) {
  Identify(QStringLiteral("firebird"), QStringLiteral("FB"));
}

TSqlConnectionSettings TDataServerFirebird::ConnectionSettings(const TKDXParams& AParams) const {
  // The port, when any, is part of the address ("host/port").
  TSqlConnectionSettings settings;
  // An address such as "db1/3051" is passed on whole, and the separate port parameter is not read.
  settings.Host = AParams.ServerAddress;
  settings.Database = AParams.DBName;
  settings.UserName = AParams.UserName;
  settings.Password = AParams.Password();
  settings.Options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
  return settings;
}

const TDocumentClass& TDataServerMSSQL::Class() {
  return ServerClass<TDataServerMSSQL>("TDataServerMSSQL");
}

TDataServerMSSQL::TDataServerMSSQL()
    : TCustomDataServer(QStringLiteral("QODBC"), TSqlDialect::MSSQL) {
  Identify(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"));
}

QString TDataServerMSSQL::ConnectionString(const TKDXParams& AParams) {
  std::vector<std::pair<QString, QString>> settings{
      {QStringLiteral("DRIVER"), QStringLiteral("FreeTDS")},
      {QStringLiteral("SERVER"), AParams.ServerAddress}};
  // PortOf has already raised for a bad port, so the value is either -1 or within 1 to 65535.
  // Without a port the entry is left out.
  if (const int port = PortOf(AParams.Port); port > 0)
    settings.emplace_back(QStringLiteral("PORT"), QString::number(port));
  settings.emplace_back(QStringLiteral("DATABASE"), AParams.DBName);
  // With operating system authentication neither user name nor password goes into the string.
  if (AParams.OSAuthent) {
    settings.emplace_back(QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
  } else {
    settings.emplace_back(QStringLiteral("UID"), AParams.UserName);
    settings.emplace_back(QStringLiteral("PWD"), AParams.Password());
  }
  return OdbcConnectionString(settings);
}

TSqlConnectionSettings TDataServerMSSQL::ConnectionSettings(const TKDXParams& AParams) const {
  // The driver manager takes the whole string; user and password are inside it, in braces.
  TSqlConnectionSettings settings;
  settings.Database = ConnectionString(AParams);
  settings.Password = AParams.Password();
  return settings;
}

const TDocumentClass& TOracleClient::Class() {
  return ServerClass<TOracleClient>("TOracleClient");
}

TOracleClient::TOracleClient() : TCustomDataServer(QStringLiteral("QOCI"), TSqlDialect::Oracle) {
  Identify(QStringLiteral("oracle"), QStringLiteral("Ora"));
}

// Connect calls this after SetParams, so the document has already taken the parameters when it
// raises.
TSqlConnectionSettings TOracleClient::ConnectionSettings(const TKDXParams&) const {
  throw ESqlError(QStringLiteral("Oracle is not supported on this platform"));
}
