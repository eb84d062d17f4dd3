#pragma once

// A thin RAII layer over the sqlite3 C interface: a connection, prepared statements with bound
// values, and transactions. Every SQLite file of the program goes through it. Outside input
// reaches SQL only as bound values or as identifiers quoted by QuoteSQLiteIdentifier.

#include "ovException.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// A failure reported by SQLite; the message carries SQLite's own text.
class ESQLiteError : public Exception {
public:
  ESQLiteError(QString AMessage, int ACode) : Exception(std::move(AMessage)), FCode(ACode) {}

  // The SQLite result code.
  int Code() const { return FCode; }
  QString ClassName() const override { return QStringLiteral("ESQLiteError"); }

private:
  int FCode;
};

// A value bound to a parameter: none (NULL), an integer, a real or a text.
using TSQLiteValue = std::variant<std::monostate, int64_t, double, QString>;

// An identifier written as an SQL identifier: in double quotes, inner quotes doubled.
QString QuoteSQLiteIdentifier(QStringView AName);

// One database connection; closed when destroyed.
class TSQLiteConnection {
public:
  TSQLiteConnection() = default;
  TSQLiteConnection(const TSQLiteConnection&) = delete;
  TSQLiteConnection& operator=(const TSQLiteConnection&) = delete;
  TSQLiteConnection(TSQLiteConnection&& other) noexcept;
  TSQLiteConnection& operator=(TSQLiteConnection&& other) noexcept;
  ~TSQLiteConnection();

  // Opens the database file (created when missing unless AReadOnly), closing a previous one
  // first, with the program's SQL functions (TSQLiteFuncManager). The path is handed to SQLite
  // as it is, never read as a URI.
  void Open(const QString& APath, bool AReadOnly = false);
  // Opens a database file that came from outside: read-only, defensive (SQL cannot corrupt the
  // file), with an untrusted schema (its views and triggers call no functions of the program),
  // no attached databases, and query_only, so that SQL can change nothing.
  void OpenOutsideFile(const QString& APath);
  void Close();
  bool IsOpen() const { return FDb != nullptr; }

  // Runs SQL text of the program's own (one or more statements, no values). Outside input
  // never goes here: use a statement with bound values.
  void Exec(const QString& ASql);

  // The row id of the last insert.
  int64_t LastInsertRowId() const;
  // Rows changed by the last statement.
  int Changes() const;

  sqlite3* Handle() const { return FDb; }

private:
  [[noreturn]] void Raise(int ACode, const QString& AContext) const;

  sqlite3* FDb = nullptr;
};

// One prepared statement of a connection; finalized when destroyed. Parameters are numbered
// from 1, result columns from 0.
class TSQLiteStatement {
public:
  // Prepares exactly one statement; text after it is an error.
  TSQLiteStatement(const TSQLiteConnection& AConnection, const QString& ASql);
  TSQLiteStatement(const TSQLiteStatement&) = delete;
  TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;
  ~TSQLiteStatement();

  void BindNull(int AIndex);
  void Bind(int AIndex, int64_t AValue);
  void Bind(int AIndex, double AValue);
  void Bind(int AIndex, const QString& AValue);
  void Bind(int AIndex, const TSQLiteValue& AValue);
  void ClearBindings();
  // The number of parameters, and the number of a named one (":ID") or 0.
  int ParameterCount() const;
  int ParameterIndex(const QString& AName) const;

  // Steps to the next row: true while there is one, false when the statement is done.
  bool Step();
  // Runs a statement that returns no rows to its end.
  void Execute();
  // Back to before the first row; the bound values stay.
  void Reset();

  int ColumnCount() const;
  QString ColumnName(int AColumn) const;
  bool IsNull(int AColumn) const;
  int64_t ColumnInt64(int AColumn) const;
  double ColumnDouble(int AColumn) const;
  QString ColumnText(int AColumn) const;
  // The declared type of a result column taken from a table column; empty for an expression.
  QString ColumnDeclaredType(int AColumn) const;
  // The table and the table column a result column comes from; empty for an expression.
  QString ColumnOriginTable(int AColumn) const;
  QString ColumnOriginName(int AColumn) const;

private:
  void Check(int ACode, const char* AContext) const;

  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

// A transaction on a connection: rolled back when destroyed without Commit. Inside another one
// it is a savepoint of that transaction, so writers that call each other each keep their own.
class TSQLiteTransaction {
public:
  explicit TSQLiteTransaction(TSQLiteConnection& AConnection);
  TSQLiteTransaction(const TSQLiteTransaction&) = delete;
  TSQLiteTransaction& operator=(const TSQLiteTransaction&) = delete;
  ~TSQLiteTransaction();

  void Commit();

private:
  TSQLiteConnection& FConnection;
  bool FActive = true;
};
