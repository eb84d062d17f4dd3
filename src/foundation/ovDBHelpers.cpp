#include "ovDBHelpers.h"

#include <QSet>

namespace {

bool IsKey(const TSQLiteFDef& ADef, const QString& AKey) {
  return ADef.ColumnName().compare(AKey, Qt::CaseInsensitive) == 0;
}

} // namespace

QString BuildCreateTableSQL(const QString& ATableName, const TSQLiteFDefs& ADefs) {
  QStringList columns;
  for (const TSQLiteFDef& def : ADefs)
    columns << def.ColumnSQL();
  // A single arg() call fills both places at once, so a percent sign within the column list is not
  // taken for a place marker.
  return QStringLiteral("CREATE TABLE IF NOT EXISTS %1(%2);")
      .arg(CheckedSQLiteName(ATableName), columns.join(u','));
}

QString BuildCreateTableSQLOfType(const TMetaClass& AModelClass, const QString& ATableName,
                                  bool ADropFirst, const TJsonLoadContext& AContext) {
  // Both statements are returned in one text, so the connection has to execute them together and
  // in this order.
  QString sql;
  if (ADropFirst)
    sql = QStringLiteral("DROP TABLE IF EXISTS %1;\r\n").arg(CheckedSQLiteName(ATableName));
  return sql + BuildCreateTableSQL(ATableName, BuildFieldDefs(AModelClass, AContext));
}

// The checks come first, so no statement is built without a table or columns. For a table t with
// key ID and column NAME the update form is UPDATE "t" SET "NAME"=:NAME WHERE "ID"=:ID. The update
// and upsert forms need a column besides the key, or their SET list would be empty.
QString BuildDMLSQL(const QString& ATableName, const TSQLiteFDefs& ADefs, TDMLForm AForm) {
  if (ATableName.isEmpty())
    throw Exception(QStringLiteral("ATableName.IsEmpty"));
  if (ADefs.IsEmpty())
    throw Exception(QStringLiteral("ADefs.Count = 0"));
  const QString table = CheckedSQLiteName(ATableName);
  const QString key = ADefs.PrimaryKey();
  if (AForm != TDMLForm::dmlInsert && key.isEmpty())
    throw Exception(QStringLiteral("PrimaryKey not found, TableName[%1]").arg(ATableName));

  QStringList columns, parameters, assignments, excluded;
  for (const TSQLiteFDef& def : ADefs) {
    const QString column = CheckedSQLiteName(def.ColumnName());
    // The parameter carries the bare column name, without quotes; the writers find its index by
    // this same spelling.
    const QString parameter = u':' + def.ColumnName();
    columns << column;
    parameters << parameter;
    // The key identifies the row, so it is left out of both SET lists. In the update form its
    // parameter appears in the WHERE clause instead, which keeps one parameter per column.
    if (!IsKey(def, key)) {
      assignments << column + u'=' + parameter;
      excluded << column + QStringLiteral("=excluded.") + column;
    }
  }
  switch (AForm) {
  case TDMLForm::dmlInsert:
    // On a conflict SQLite deletes the old row and inserts a new one, so table columns that ADefs
    // does not list lose their values.
    return QStringLiteral("INSERT OR REPLACE INTO %1(%2) VALUES(%3);")
        .arg(table, columns.join(u','), parameters.join(u','));
  case TDMLForm::dmlUpdate:
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3=:%4;")
        .arg(table, assignments.join(u','), CheckedSQLiteName(key), key);
  case TDMLForm::dmlUpsert:
    // A conflict on the key updates the row in place and keeps its unlisted columns; "excluded" is
    // SQLite's name for the row that could not be inserted. OR REPLACE still governs conflicts on
    // other unique columns.
    return QStringLiteral("INSERT OR REPLACE INTO %1(%2) VALUES(%3) ON CONFLICT(%4) DO UPDATE "
                          "SET %5;")
        .arg(table, columns.join(u','), parameters.join(u','), CheckedSQLiteName(key),
             excluded.join(u','));
  }
  return {};
}

void CreateTable(TSQLiteConnection& AConnection, const QString& ATableName,
                 const TSQLiteFDefs& ADefs) {
  AConnection.Exec(BuildCreateTableSQL(ATableName, ADefs));
}

void CreateTableOfType(TSQLiteConnection& AConnection, const TMetaClass& AModelClass,
                       const QString& ATableName, bool ADropFirst,
                       const TJsonLoadContext& AContext) {
  AConnection.Exec(BuildCreateTableSQLOfType(AModelClass, ATableName, ADropFirst, AContext));
}

void DropTable(TSQLiteConnection& AConnection, const QString& ATableName) {
  AConnection.Exec(QStringLiteral("DROP TABLE IF EXISTS %1;").arg(CheckedSQLiteName(ATableName)));
}

void ClearTable(TSQLiteConnection& AConnection, const QString& ATableName) {
  AConnection.Exec(QStringLiteral("DELETE FROM %1;").arg(CheckedSQLiteName(ATableName)));
}

bool TableExists(const TSQLiteConnection& AConnection, const QString& ATableName) {
  // SQLite finds tables regardless of letter case, but this comparison does not: with a table
  // "USERS", asking for "Users" gives false although a query on Users would work.
  TSQLiteStatement query(AConnection,
                         QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                        "name=:NAME"));
  query.Bind(1, ATableName);
  return query.Step() && query.ColumnText(0) == ATableName;
}

int64_t TableRowCount(const TSQLiteConnection& AConnection, const QString& ATableName) {
  TSQLiteStatement query(AConnection,
                         QStringLiteral("select count(*) from ") + CheckedSQLiteName(ATableName));
  if (!query.Step() || query.IsNull(0))
    return -1;
  return query.ColumnInt64(0);
}

bool KeyExists(const TSQLiteConnection& AConnection, const QString& ATableName,
               const QString& AKeyName, const QString& AKeyValue) {
  const QString key = CheckedSQLiteName(AKeyName);
  TSQLiteStatement query(
      AConnection,
      QStringLiteral("SELECT %1 FROM %2 WHERE %1=:KEY").arg(key, CheckedSQLiteName(ATableName)));
  // The key is bound as text. For a column declared INTEGER, SQLite converts the text before
  // comparing, so "12" finds the row with 12.
  query.Bind(1, AKeyValue);
  return query.Step();
}

QStringList GetTableNames(const TSQLiteConnection& AConnection) {
  // In LIKE an underscore stands for any character; the escape makes it literal, so a table named
  // "sqlitex" is still listed.
  TSQLiteStatement query(AConnection,
                         QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                        "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
  QStringList names;
  while (query.Step())
    names << query.ColumnText(0);
  return names;
}

QStringList TableColumnNames(const TSQLiteConnection& AConnection, const QString& ATableName) {
  TSQLiteStatement query(AConnection,
                         QStringLiteral("SELECT name FROM pragma_table_info(:TABLE) ORDER BY cid"));
  query.Bind(1, ATableName);
  QStringList names;
  while (query.Step())
    names << query.ColumnText(0);
  return names;
}

namespace {

// The columns of the table's UNIQUE constraints of one column.
QSet<QString> UniqueColumns(const TSQLiteConnection& AConnection, const QString& ATableName) {
  // Origin 'u' marks an index made by a UNIQUE constraint, as opposed to CREATE INDEX or the
  // primary key. Constraints over several columns are dropped because none of their columns is
  // unique by itself. Names are folded to upper case, and callers must fold theirs the same way.
  TSQLiteStatement query(
      AConnection,
      QStringLiteral("SELECT ii.name FROM pragma_index_list(:TABLE) AS il, "
                     "pragma_index_info(il.name) AS ii WHERE il.\"unique\" AND il.origin='u' AND "
                     "(SELECT count(*) FROM pragma_index_info(il.name))=1"));
  query.Bind(1, ATableName);
  QSet<QString> columns;
  while (query.Step())
    columns.insert(query.ColumnText(0).toUpper());
  return columns;
}

} // namespace

bool TableMatchesDefs(const TSQLiteConnection& AConnection, const QString& ATableName,
                      const TSQLiteFDefs& ADefs) {
  // A missing table yields no columns and so fails the count test unless ADefs is empty too. Equal
  // counts with each alias found mean the same set of columns as long as the aliases differ;
  // order, types and constraints are not compared.
  const QStringList columns = TableColumnNames(AConnection, ATableName);
  if (columns.size() != ADefs.Count())
    return false;
  for (const TSQLiteFDef& def : ADefs)
    if (!columns.contains(def.Alias, Qt::CaseInsensitive))
      return false;
  return true;
}

void UpdateFieldByID(TSQLiteConnection& AConnection, const QString& ATableName,
                     const QString& AFieldName, const QString& AValue, int64_t AID) {
  TSQLiteStatement update(AConnection,
                          QStringLiteral("UPDATE %1 SET %2=:VALUE WHERE \"ID\"=:ID")
                              .arg(CheckedSQLiteName(ATableName), CheckedSQLiteName(AFieldName)));
  // SQLite numbers named parameters in order of first appearance, so :VALUE is 1 and :ID is 2. An
  // AID without a row changes nothing.
  update.Bind(1, AValue);
  update.Bind(2, AID);
  update.Execute();
}

TSQLiteFDefs ReadFieldDefsFromTable(const TSQLiteConnection& AConnection, const QString& ATableName,
                                    const TJsonLoadContext& AContext) {
  // Called only for its check: the name is bound below, so the quoted result is not needed.
  CheckedSQLiteName(ATableName);
  const QSet<QString> unique = UniqueColumns(AConnection, ATableName);
  TSQLiteStatement columns(
      AConnection,
      QStringLiteral("SELECT name, type, pk FROM pragma_table_info(:TABLE) ORDER BY cid"));
  columns.Bind(1, ATableName);
  TSQLiteFDefs defs;
  while (columns.Step()) {
    const QString name = columns.ColumnText(0);
    TSQLiteTypeField type = FieldTypeToSQLiteType(DeclaredTypeToFieldType(columns.ColumnText(1)),
                                                  TSQLiteTypeField::ltInteger);
    // The declared type cannot settle this, so the context's list of employee fields overrides it.
    if (AContext.EmployeeFields.contains(name))
      type = TSQLiteTypeField::ltEmployee;
    TConstraints constraints;
    // pk is 0 outside the key and otherwise the column's position in it, counted from 1, so each
    // column of a composite key is marked.
    if (columns.ColumnInt64(2) > 0)
      constraints.Include(TConstraintsType::ctPrimaryKey);
    if (unique.contains(name.toUpper()))
      constraints.Include(TConstraintsType::ctUnique);
    defs.Add(name, type, constraints);
  }
  return defs;
}
