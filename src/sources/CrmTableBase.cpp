/*
 * Turns a list of column descriptions into a create statement and an insert statement, and writes
 * JSON pages through the latter. The table must have been created before a page is written. For
 * each page JSONArrToSQL prepares the SQL text, WriteRecords takes each record that is not null
 * through PrepareRow, RowValues and LinkedTablesToSQL, and the text is dropped again. The insert
 * statement and RowValues both follow the order of FColumns, so an override of RowValues must keep
 * that order.
 */
#include "CrmTableBase.h"

#include "CrmUserFields.h"
#include "ovDBHelpers.h"
#include "ovGlobals.h"


TTableBase::~TTableBase() = default;

QString TTableBase::Name() const {
  if (!FName.isEmpty())
    return FName;
  // The dynamic type decides the name, so within a constructor it is that of the class being
  // constructed, not of the final one. The offset 6 skips "::" and four characters:
  // "Foo::TTabLeads" gives "Leads".
  const QString className = DemangledClassName(typeid(*this));
  const qsizetype scope = className.lastIndexOf(QStringLiteral("::"));
  return className.mid(scope < 0 ? 4 : scope + 6);
}

const TJsonLoadContext& TTableBase::Context() const {
  static const TJsonLoadContext none;
  return FContext ? *FContext : none;
}

TcColumn& TTableBase::AddColumn(std::unique_ptr<TcColumn> AColumn) {
  FColumns.push_back(std::move(AColumn));
  // The column lives on the heap, so the reference survives growth of the vector, but not
  // ClearColumns.
  return *FColumns.back();
}

void TTableBase::SetUserFields(std::shared_ptr<TUserFields> AUserFields) {
  FUserFields = std::move(AUserFields);
}

void TTableBase::AddLinkedTable(std::shared_ptr<TTableBase> ATable) {
  FLinkedTables.push_back(std::move(ATable));
}

void TTableBase::PrepareRow(const TJson&) {}

void TTableBase::LinkedTablesToSQL(const TJson&) {}

void TTableBase::BeforeJSONArrToSQL() {}

void TTableBase::AfterJSONArrToSQL(const TJson&) {}

void TTableBase::AfterLoad() {}

TDateTime TTableBase::GetLastUpdated() {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("GetLastUpdated"));
  return 0;
}

void TTableBase::Init() {
  ClearColumns();
}

TSQLiteConnection& TTableBase::Database() const {
  if (!FConnection)
    throw Exception(QStringLiteral("Table %1 has no connection").arg(Name()));
  return *FConnection;
}

bool TTableBase::Exists() const {
  return TableExists(Database(), Name());
}

QString TTableBase::CreateTableSQL() const {
  QStringList lines{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (").arg(CheckedSQLiteName(Name()))};
  for (std::size_t i = 0; i < FColumns.size(); ++i)
    lines << CheckedSQLiteName(FColumns[i]->Name()) + u' ' + FColumns[i]->SQLType() +
                 (i + 1 < FColumns.size() ? QStringLiteral(",") : QString());
  if (!FPrimaryKeys.isEmpty())
    lines << FPrimaryKeys;
  lines << QStringLiteral(");");
  if (!FIndexes.isEmpty())
    lines << FIndexes;
  return lines.join(u'\n');
}

void TTableBase::CreateTable() {
  // An existing table is left as it is: neither its columns nor its indexes are brought up to
  // date, and FCreated stays unchanged.
  if (!Exists()) {
    Database().Exec(CreateTableSQL());
    FCreated = true;
  }
  for (const std::shared_ptr<TTableBase>& linked : FLinkedTables) {
    // A linked table with its own connection also keeps its own context, even an unset one.
    if (!linked->FConnection) {
      linked->FConnection = FConnection;
      linked->FContext = FContext;
    }
    // Init must come before CreateTable, which builds its statement from the columns present at
    // that moment.
    if (dynamic_cast<TUserFields*>(linked.get()))
      linked->Init();
    linked->CreateTable();
  }
}

void TTableBase::InitSQL() {
  QStringList names, parameters;
  for (const std::unique_ptr<TcColumn>& column : FColumns) {
    names << CheckedSQLiteName(column->Name());
    parameters << QStringLiteral("?");
  }
  FSQL = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
             .arg(CheckedSQLiteName(Name()), names.join(u','), parameters.join(u','));
}

TSQLiteValue TTableBase::ColumnValueOf(const TcColumn& AColumn, const TJson& ARecord) const {
  // A constant wins without a look at the record, so its path need not exist there.
  if (!AColumn.Constant().isEmpty())
    return AColumn.Constant();
  const TJson* value = nullptr;
  if (!JsonTryGetValue(ARecord, AColumn.JSonPath(), value))
    return {};
  return AColumn.JSONArrToSQL(*value, Context());
}

void TTableBase::WriteRecords(const TJson& ARecords) {
  TSQLiteConnection& database = Database();
  TSQLiteTransaction transaction(database);
  // Prepared at the first row to be written, so a page without rows prepares nothing. Being
  // declared after the transaction, it is destroyed before it when an exception leaves the method.
  std::optional<TSQLiteStatement> insert;
  for (const TJson& record : ARecords) {
    if (record.is_null())
      continue;
    PrepareRow(record);
    if (const std::optional<std::vector<TSQLiteValue>> row = RowValues(record)) {
      if (!insert)
        insert.emplace(database, FSQL);
      insert->Reset();
      insert->ClearBindings();
      for (std::size_t i = 0; i < row->size(); ++i)
        insert->Bind(int(i) + 1, (*row)[i]);
      insert->Execute();
    }
    // Runs even when RowValues gave no row, so linked tables can still store their part.
    LinkedTablesToSQL(record);
  }
  transaction.Commit();
}

std::optional<std::vector<TSQLiteValue>> TTableBase::RowValues(const TJson& ARecord) const {
  std::vector<TSQLiteValue> row;
  row.reserve(FColumns.size());
  for (const std::unique_ptr<TcColumn>& column : FColumns)
    row.push_back(ColumnValueOf(*column, ARecord));
  return row;
}

bool TTableBase::JSONArrToSQL(const TJson& AJson) {
  if (!AJson.is_array())
    throw EJSONException(QStringLiteral("The records of %1 are not a JSON array").arg(Name()));
  BeforeJSONArrToSQL();
  // The hook above runs first, so SQL it sets through SetSQL is used instead of the generated
  // text.
  if (FSQL.isEmpty())
    InitSQL();
  try {
    WriteRecords(AJson);
  } catch (...) {
    // Cleared on failure too, or the next page would reuse this text even if the columns had
    // changed.
    FSQL.clear();
    throw;
  }
  FSQL.clear();
  // The page is already committed here, so a failure in this hook does not undo it.
  AfterJSONArrToSQL(AJson);
  return !AJson.empty();
}

bool TTableBase::JSONValueToSQL(const TJson& AJson) {
  if (AJson.is_array())
    return JSONArrToSQL(AJson);
  TJson records = TJson::array();
  // {"7": {...}, "9": {...}} becomes an array of two records; the keys are lost. A scalar or null
  // gives an empty array and the answer false.
  if (AJson.is_object())
    for (const auto& member : AJson.items())
      records.push_back(member.value());
  return JSONArrToSQL(records);
}
