/*
 * Maps the custom fields of CRM records onto table columns known only at run time. Init builds the
 * column list from the CustomFields rows of one type; CreateTable and RowValues both walk that
 * list, so Init has to run first, with CustomFields already filled. The field id inside each
 * column name links a record's values to their column.
 */
#include "CrmUserFields.h"

#include "ovDBHelpers.h"

#include <QSet>
#include <map>

namespace {

std::unique_ptr<TcColumn> FieldColumn(int64_t AFieldType) {
  switch (AFieldType) {
  case 2:
    return std::make_unique<TcDouble>();
  case 3:
    return std::make_unique<TcBoolean>();
  case 5: {
    auto column = std::make_unique<TcString>();
    column->SetIsMultiple(true);
    return column;
  }
  case 6:
  case 19:
    return std::make_unique<TcDateTime>();
  default:
    return std::make_unique<TcString>();
  }
}

// RowValues cuts this prefix off to get the field id back: field 7 becomes column "UF_7" and is
// looked up as "7".
const QString FieldPrefix = QStringLiteral("UF_");

} // namespace

void TUserFields::Init() {
  TTableBase::Init();
  if (FTypeName.isEmpty())
    AssertionFailed(QStringLiteral("FTypeName must be filled"));
  // Has to precede the field columns: RowValues reads the record id through the first column and
  // FieldColumns skips it.
  AddColumn<TcID>(QStringLiteral("id"));
  TSQLiteStatement fields(Database(),
                          QStringLiteral("SELECT id, name, field_type FROM CustomFields WHERE Type=?"));
  fields.Bind(1, FTypeName);
  while (fields.Step()) {
    TcColumn& column = AddColumn(FieldColumn(fields.ColumnInt64(2)));
    column.SetName(FieldPrefix + QString::number(fields.ColumnInt64(0)));
    column.SetTitle(fields.ColumnText(1));
  }
}

void TUserFields::CreateTable() {
  if (!Exists()) {
    TTableBase::CreateTable();
    return;
  }
  TSQLiteConnection& database = Database();
  // Lowercased on both sides because SQLite ignores case in column names and rejects a duplicate.
  QSet<QString> existing;
  TSQLiteStatement info(database, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
  info.Bind(1, Name());
  while (info.Step())
    existing.insert(info.ColumnText(0).toLower());
  for (const std::unique_ptr<TcColumn>& column : Columns())
    if (!existing.contains(column->Name().toLower()))
      database.Exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                        .arg(CheckedSQLiteName(Name()), CheckedSQLiteName(column->Name()),
                             column->SQLType()));
}

std::optional<std::vector<TSQLiteValue>> TUserFields::RowValues(const TJson& ARecord) const {
  // The pointers lead into ARecord, and emplace keeps the first entry when a field id occurs
  // twice.
  std::map<QString, const TJson*> valuesById;
  const TJson* fields = nullptr;
  if (JsonTryGetArray(ARecord, QStringLiteral("custom_fields"), fields))
    for (const TJson& field : *fields) {
      const TJson* id = nullptr;
      const TJson* values = nullptr;
      if (JsonTryGetValue(field, QStringLiteral("id"), id) &&
          JsonTryGetArray(field, QStringLiteral("values"), values))
        valuesById.emplace(JsonValueText(*id), values);
    }
  const TJson* recordId = nullptr;
  if (valuesById.empty() || Columns().empty() ||
      !JsonTryGetValue(ARecord, Columns().front()->JSonPath(), recordId))
    return std::nullopt;

  std::vector<TSQLiteValue> row{Columns().front()->JSONArrToSQL(*recordId, Context())};
  for (std::size_t i = 1; i < Columns().size(); ++i) {
    const TcColumn& column = *Columns()[i];
    const auto found = valuesById.find(column.Name().mid(FieldPrefix.size()));
    if (found == valuesById.end()) {
      row.emplace_back(QString());
      continue;
    }
    const TJson& values = *found->second;
    if (values.size() == 1) {
      const TJson* value = nullptr;
      row.push_back(JsonTryGetValue(values.front(), QStringLiteral("value"), value)
                        ? column.JSONArrToSQL(*value, Context())
                        : TSQLiteValue());
      continue;
    }
    // Several values bypass the column's own conversion, so even a TcDouble column receives text:
    // "A" and "B" become "A|B". An empty array also lands here and gives an empty text.
    QStringList texts;
    for (const TJson& value : values)
      texts << CleanCrmText(JsonGetStrDef(value, QStringLiteral("value"), QString()));
    row.emplace_back(texts.join(u'|'));
  }
  return row;
}
