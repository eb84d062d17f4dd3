#pragma once

// Statement texts built from column definitions, and the table operations of the SQLite caches.
// Every table and column name is checked (CheckedSQLiteName) and written quoted; values are bound.

#include "ovSQLite.h"
#include "ovSQLiteFDefs.h"

#include <QString>
#include <QStringList>

OV_ENUM(TDMLForm, uint8_t, dmlInsert, dmlUpdate, dmlUpsert)

// CREATE TABLE IF NOT EXISTS "t"("ID" INTEGER PRIMARY KEY,"NAME" TEXT);
QString BuildCreateTableSQL(const QString& ATableName, const TSQLiteFDefs& ADefs);
// With ADropFirst, DROP TABLE IF EXISTS "t"; and CR LF before it.
QString BuildCreateTableSQLOfType(const TMetaClass& AModelClass, const QString& ATableName,
                                  bool ADropFirst, const TJsonLoadContext& AContext = {});
// The insert, update or upsert statement with one parameter per column, named ":" + the column.
// Raises "ATableName.IsEmpty", "ADefs.Count = 0", and "PrimaryKey not found, TableName[t]" for
// the update and upsert forms of a table without a key.
QString BuildDMLSQL(const QString& ATableName, const TSQLiteFDefs& ADefs, TDMLForm AForm);

void CreateTable(TSQLiteConnection& AConnection, const QString& ATableName,
                 const TSQLiteFDefs& ADefs);
void CreateTableOfType(TSQLiteConnection& AConnection, const TMetaClass& AModelClass,
                       const QString& ATableName, bool ADropFirst,
                       const TJsonLoadContext& AContext = {});
void DropTable(TSQLiteConnection& AConnection, const QString& ATableName);
void ClearTable(TSQLiteConnection& AConnection, const QString& ATableName);
// Whether a table of exactly that name exists (letter case matters).
bool TableExists(const TSQLiteConnection& AConnection, const QString& ATableName);
// The rows of a table; -1 when the count is null.
int64_t TableRowCount(const TSQLiteConnection& AConnection, const QString& ATableName);
bool KeyExists(const TSQLiteConnection& AConnection, const QString& ATableName,
               const QString& AKeyName, const QString& AKeyValue);
// The names of the tables, by name; SQLite's own tables are left out.
QStringList GetTableNames(const TSQLiteConnection& AConnection);
// The column names of a table in their order; none for a table that does not exist.
QStringList TableColumnNames(const TSQLiteConnection& AConnection, const QString& ATableName);
// True when the table has as many columns as there are definitions and each alias names one.
bool TableMatchesDefs(const TSQLiteConnection& AConnection, const QString& ATableName,
                      const TSQLiteFDefs& ADefs);
// Sets one column, bound as text, in the row whose "ID" is AID.
void UpdateFieldByID(TSQLiteConnection& AConnection, const QString& ATableName,
                     const QString& AFieldName, const QString& AValue, int64_t AID);
// The definitions of an existing table: each column's type from its declared type (ltEmployee
// for the employee fields of the context), with its key and unique constraints.
TSQLiteFDefs ReadFieldDefsFromTable(const TSQLiteConnection& AConnection, const QString& ATableName,
                                    const TJsonLoadContext& AContext = {});
