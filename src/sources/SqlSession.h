#pragma once

// A connection to a database through a Qt SQL driver, and read-only queries on it. Every query
// runs as one prepared statement (so never a second one) inside a transaction that is rolled
// back when the result is dropped, in the engine's read-only mode where it has one.

#include "QueryCursor.h"
#include "ovException.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QSqlQuery;

// The SQL dialect of an engine: how names are quoted, how tables are listed and how a session
// is made read-only.
enum class TSqlDialect { Postgres, MySQL, Firebird, MSSQL, Access, Oracle };

// Where and as whom to connect. An empty host and a port below 0 leave them to the driver.
struct TSqlConnectionSettings {
  QString Host;
  int Port = -1;
  QString Database;
  // ODBC takes user and password inside its connection string (the database), not here.
  QString UserName;
  // Also blotted out of every failure text.
  QString Password;
  // Driver options in the driver's own "NAME=value;..." form.
  QString Options;
};

// A table of the connected database; Schema is empty where the engine has none.
struct TSqlTableName {
  QString Schema;
  QString Name;

  // Schema and name joined by ".", or the name alone.
  QString FullName() const;
};

// A failure of the database or its driver; the text never carries the password.
class ESqlError : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("ESqlError"); }
};

// ADriverText with every "PWD=..." setting and every occurrence of APassword blotted out.
QString WithoutPassword(QString ADriverText, const QString& APassword);

// An ODBC connection string of the settings in order, each value in braces (a "}" doubled), so
// that no value can add a setting of its own.
QString OdbcConnectionString(const std::vector<std::pair<QString, QString>>& ASettings);

// A name quoted for ADialect: in its quote characters, an inner closing quote doubled.
QString QuoteSqlIdentifier(const QString& AName, TSqlDialect ADialect);

class TSqlSession {
public:
  // AQtDriver: the Qt driver name ("QPSQL", "QMARIADB", "QIBASE", "QODBC").
  TSqlSession(QString AQtDriver, TSqlDialect ADialect);
  ~TSqlSession();
  TSqlSession(const TSqlSession&) = delete;
  TSqlSession& operator=(const TSqlSession&) = delete;

  // Closes any open connection, then connects. Raises ESqlError with the driver's text.
  void Open(const TSqlConnectionSettings& ASettings);
  void Close();
  bool IsOpen() const;

  // The tables of the database, system tables and views left out, as full names.
  QStringList TableNames();
  // A full name of TableNames quoted for the dialect (schema and name apart).
  QString QuoteTableName(const QString& AFullName) const;
  // The result of ASQL, read-only; none when no connection is open. Raises ESqlError.
  std::unique_ptr<IQueryCursor> OpenQuery(const QString& ASQL);

private:
  std::vector<TSqlTableName> ListTables();
  bool UsesOdbc() const {
    return FDialect == TSqlDialect::MSSQL || FDialect == TSqlDialect::Access;
  }

  QString FQtDriver;
  // Empty until the first Open adds the connection.
  QString FConnectionName;
  TSqlDialect FDialect;
  QString FPassword;
  std::vector<TSqlTableName> FTables;
};

// Raises ESqlError unless ASQL is one statement; on engines without a read-only mode (Firebird,
// MS SQL) it must also be a query, beginning with SELECT or WITH, and on Firebird it must not
// step a sequence, which no rollback undoes.
void RequireOneQuery(const QString& ASQL, TSqlDialect ADialect);

// Makes a query forward-only with numbers as doubles: the records are read once, in order.
void ConfigureQuery(QSqlQuery& AQuery);
