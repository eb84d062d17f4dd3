#pragma once

// Database servers as documents: a server document connects with its connection parameters and
// fills its table from the stored SQL (or, without one, from the first table).

#include "SqlSession.h"
#include "ovDBDocuments.h"

class TCustomDataServer : public TCustomBase {
public:
  bool GetIsFile() const override { return false; }
  QStringList GetTableNames() override { return FSession.TableNames(); }

  // Takes AParams as the document's parameters (without a define name of their own they get
  // this kind's) and connects with them. A failure is shown to the user with the server's prefix
  // and gives False.
  virtual bool Connect(std::shared_ptr<TKDXParams> AParams);
  // Connects with the document's own parameters, then runs the stored SQL. Errors of the query
  // raise.
  bool ConnectAndExecuteSql();
  bool Reload() override { return ConnectAndExecuteSql(); }
  bool SilentLoad() override { return ConnectAndExecuteSql(); }

protected:
  TCustomDataServer(QString AQtDriver, TSqlDialect ADialect);
  // Names the document after its class, then sets the define name and the driver id; called by
  // the constructor of each server, once the class is complete.
  void Identify(const QString& ADefineName, const QString& ADriverID);

  // Where and as whom AParams connect. Raises for parameters the server cannot take.
  virtual TSqlConnectionSettings ConnectionSettings(const TKDXParams& AParams) const = 0;
  // The text in front of a connection failure.
  virtual QString FailurePrefix() const = 0;

  // Connects to the database AName (which becomes the parameters' database name).
  void OpenDatabase(const QString& AName) override;
  std::unique_ptr<IQueryCursor> OpenSQL(const QString& ASQL) override;
  QString QuoteTableName(const QString& AName) const override;

private:
  TSqlSession FSession;
};

class TPostgresClient final : public TCustomDataServer {
public:
  static const TDocumentClass& Class();
  TPostgresClient();
  QString ClassName() const override { return Class().Name; }

protected:
  TSqlConnectionSettings ConnectionSettings(const TKDXParams& AParams) const override;
  QString FailurePrefix() const override {
    return QStringLiteral("Error: [ovDataSource]-Postgres.Connect: ");
  }
};

// MySQL and MariaDB, with the utf8mb4 character set.
class TMySQLClient final : public TCustomDataServer {
public:
  static const TDocumentClass& Class();
  TMySQLClient();
  QString ClassName() const override { return Class().Name; }

protected:
  TSqlConnectionSettings ConnectionSettings(const TKDXParams& AParams) const override;
  QString FailurePrefix() const override {
    return QStringLiteral("Error: [ovDataSource]-MySQLClient.Connect: ");
  }
};

// The server address may carry the port as "host/port".
class TDataServerFirebird final : public TCustomDataServer {
public:
  static const TDocumentClass& Class();
  TDataServerFirebird();
  QString ClassName() const override { return Class().Name; }

protected:
  TSqlConnectionSettings ConnectionSettings(const TKDXParams& AParams) const override;
  QString FailurePrefix() const override { return QStringLiteral("Error: Firebird.ConnectTest: "); }
};

// MS SQL Server through the FreeTDS ODBC driver.
class TDataServerMSSQL final : public TCustomDataServer {
public:
  static const TDocumentClass& Class();
  TDataServerMSSQL();
  QString ClassName() const override { return Class().Name; }
  // The ODBC connection string of AParams.
  static QString ConnectionString(const TKDXParams& AParams);

protected:
  TSqlConnectionSettings ConnectionSettings(const TKDXParams& AParams) const override;
  QString FailurePrefix() const override { return QStringLiteral("Error: MSSQL.ConnectTest: "); }
};

// No Oracle client exists on this platform: connecting always fails with that message.
class TOracleClient final : public TCustomDataServer {
public:
  static const TDocumentClass& Class();
  TOracleClient();
  QString ClassName() const override { return Class().Name; }

protected:
  TSqlConnectionSettings ConnectionSettings(const TKDXParams& AParams) const override;
  QString FailurePrefix() const override {
    return QStringLiteral("Error: [ovDataSource]-Oracle.Connect: ");
  }
};
