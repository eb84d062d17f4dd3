#pragma once

// Database documents: a table or a query of a database read into the document's table of
// strings, with a column kind per column. TCustomBase holds what every database kind shares (the
// table filling and the column-kind rules); TSQLiteBase reads SQLite files.

#include "ovDataSourceTypes.h"
#include "ovSQLite.h"
#include "ovSQLiteFDefs.h"

#include <memory>

// One column of a query result.
struct TQueryField {
  QString Name;
  // The title to show; empty when the field has none of its own.
  QString DisplayLabel;
  TDataFieldType DataType = TDataFieldType::dfUnknown;
};

// An open query result, read forward once.
class IQueryCursor {
public:
  virtual ~IQueryCursor() = default;
  virtual int FieldCount() const = 0;
  virtual const TQueryField& Field(int AIndex) const = 0;
  // Moves to the next record (the first on the first call); False after the last.
  virtual bool Next() = 0;
  // The current record's value of a field as text; NULL gives an empty text.
  virtual QString Text(int AIndex) const = 0;
};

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
  virtual QStringList GetTableNames() const = 0;
  // Runs ASQL (one statement) and fills the table from its result. False when no database is
  // open. Database errors raise.
  bool QueryData(const QString& ASQL);
  // Fills the table from an open result: row 0 the titles, one row per record; the column kinds
  // are decided anew on every fill.
  void DoFillArrayFromDataSet(IQueryCursor& ACursor);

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
  QStringList GetTableNames() const override;

protected:
  void OpenDatabase(const QString& AFileName) override;
  std::unique_ptr<IQueryCursor> OpenSQL(const QString& ASQL) override;
  QString QuoteTableName(const QString& AName) const override;

private:
  TSQLiteConnection FConnection;
};
