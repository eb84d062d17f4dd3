#pragma once

// Database documents: a table or a query of a database read into the document's table of
// strings, with a column kind per column. TCustomBase holds what every database kind shares (the
// table filling and the column-kind rules); TSQLiteBase reads SQLite files, TFirebirdBase and
// TMSAccessBase read their files through Qt SQL drivers.

#include "QueryCursor.h"
#include "SqlSession.h"
#include "ovDataSourceTypes.h"
#include "ovSQLite.h"

#include <memory>

// The open result of one statement on an SQLite connection; field types come from the declared
// types of the table columns.
std::unique_ptr<IQueryCursor> OpenSQLiteCursor(const TSQLiteConnection& AConnection,
                                               const QString& ASQL);

class TCustomBase : public TDocument {
public:
  // Stores the full path, then loads the file's first table or the stored query.
  bool LoadFromFile(const QString& AFileName) override;
  bool Reload() override;
  bool SilentLoad() override { return Reload(); }

  // The names of the tables of the open database (no views, no system tables).
  virtual QStringList GetTableNames() = 0;
  // Runs ASQL (one statement) and fills the table from its result, the titles translated and
  // any kind suffix taken off them. False when no database is open. Database errors raise.
  bool QueryData(const QString& ASQL);
  // The titles of a result become the translations of the field names, cut before the blank in
  // front of a "#".
  static void TranslateDisplayLabels(IQueryCursor& ACursor);
  // Fills the table from an open result: row 0 the titles, one row per record; the column kinds
  // are decided anew on every fill.
  void DoFillArrayFromDataSet(IQueryCursor& ACursor);
  // A cell of a Boolean column that reads as a Boolean ("0", "1", "True", "False") becomes its
  // check mark. Connectors map their own values first.
  virtual void FormatBooleanCell(qsizetype ARow, int ACol);

protected:
  // Opens the database file.
  virtual void OpenDatabase(const QString& AFileName) = 0;
  // The open result of ASQL, or none when no database is open.
  virtual std::unique_ptr<IQueryCursor> OpenSQL(const QString& ASQL) = 0;
  // A table name as this database's SQL writes it.
  virtual QString QuoteTableName(const QString& AName) const = 0;

  // Opens the file and fills the table from its first table (when no SQL is stored) or the
  // stored SQL. A failure is shown to the user and gives False; so does a file without tables.
  bool DoLoadFromFile(const QString& AFileName);
  // Without stored SQL the first table's query becomes the stored SQL. False when the database
  // has no table.
  bool ChooseStoredSQL();
  // Runs ASQL and fills the table from its result as it stands (a kind suffix of a title sets
  // the kind). False when no database is open. Database errors raise.
  bool FillFromSQL(const QString& ASQL);
};

// An SQLite file. Files come from outside: they are opened read-only and defensively, and the
// stored SQL cannot change them.
class TSQLiteBase final : public TCustomBase {
public:
  static const TDocumentClass& Class();

  QString ClassName() const override { return Class().Name; }
  QString GetFileTypes() const override { return QStringLiteral("*.sdb;*.s3db"); }
  QString GetFilterString() const override {
    return QStringLiteral("SQLite(*.sdb;*.s3db)|*.sdb;*.s3db");
  }
  QStringList GetTableNames() override;

protected:
  void OpenDatabase(const QString& AFileName) override;
  std::unique_ptr<IQueryCursor> OpenSQL(const QString& ASQL) override;
  QString QuoteTableName(const QString& AName) const override;

private:
  TSQLiteConnection FConnection;
};

// A database file opened through a Qt SQL driver.
class TSqlFileBase : public TCustomBase {
public:
  QStringList GetTableNames() override { return FSession.TableNames(); }

protected:
  TSqlFileBase(QString AQtDriver, TSqlDialect ADialect);
  std::unique_ptr<IQueryCursor> OpenSQL(const QString& ASQL) override;
  QString QuoteTableName(const QString& AName) const override;

  TSqlSession FSession;
};

// A Firebird database file, opened by the embedded engine as user SYSDBA (which needs no
// password).
class TFirebirdBase final : public TSqlFileBase {
public:
  static const TDocumentClass& Class();
  TFirebirdBase();

  QString ClassName() const override { return Class().Name; }
  QString GetFileTypes() const override { return QStringLiteral("*.fdb;*.fb"); }
  QString GetFilterString() const override {
    return QStringLiteral("Firebird file(*.fdb;*.fb)|*.fdb;*.fb");
  }

protected:
  void OpenDatabase(const QString& AFileName) override;
};

// A Microsoft Access file, read through the mdbtools ODBC driver.
class TMSAccessBase final : public TSqlFileBase {
public:
  static const TDocumentClass& Class();
  TMSAccessBase();

  QString ClassName() const override { return Class().Name; }
  QString GetFileTypes() const override { return QStringLiteral("*.mdb;*.accdb"); }
  QString GetFilterString() const override {
    return QStringLiteral("Microsoft Access(*.mdb;*.accdb)|*.mdb;*.accdb");
  }
  // The ODBC connection string of a file; raises for a name the driver would misread.
  static QString ConnectionString(const QString& AFileName);

protected:
  void OpenDatabase(const QString& AFileName) override;
};
