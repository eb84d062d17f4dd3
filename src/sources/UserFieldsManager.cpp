/*
 * Keeps user fields grouped by cache table and turns the selected ones into a column list for a
 * report's SQL. Fields come in one by one or as copies of a whole list, and go out as copies
 * again. Three side maps, keyed by field name alone, hold type names, status entities and the
 * multiple-value flags; loading fields leaves them untouched. The column list is checked against
 * the columns the cache has at the time of the call, so it can be built without dropping
 * unavailable fields first.
 */
#include "UserFieldsManager.h"

#include "KDXDataSource.h"
#include "KDXElement.h"
#include "ovDBHelpers.h"
#include "ovException.h"
#include "ovSQLite.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// A second value for the same key overwrites the first, so the last caller wins.
void AddOrReplace(std::map<QString, QString>& AMap, const QString& AKey, const QString& AValue) {
  AMap.insert_or_assign(AKey, AValue);
}

// The column names of a cache table in lower case (SQLite compares them so).
QSet<QString> LowerColumnNames(const TSQLiteConnection& AConnection, const QString& ATable) {
  QSet<QString> names;
  for (const QString& name : TableColumnNames(AConnection, ATable))
    names.insert(name.toLower());
  return names;
}

} // namespace

QString UserFieldColumnSQL(const QString& ATable, const QString& AColumn, QString ATitle,
                           bool AIsMultiple) {
  // Inside [...] a "]" would end the alias early, so a title "Sum [EUR]" becomes "Sum (EUR)"
  // before it is quoted.
  ATitle.replace(u'[', u'(').replace(u']', u')');
  if (AIsMultiple)
    ATitle += QStringLiteral(" #ftisMultiple");
  const QString column = QuoteSQLiteIdentifier(AColumn);
  // Both values go into one arg call, which fills the places in a single pass; in chained calls a
  // "%2" inside a column name would be replaced as well.
  return QStringLiteral("%1 AS [%2]")
      .arg(ATable.isEmpty() ? column : QuoteSQLiteIdentifier(ATable) + u'.' + column, ATitle);
}

QString ExpandUserFieldsMacro(const QString& ASQL, const QString& AValue) {
  // The word boundary keeps a longer name such as "&MacroUserFieldsList" from matching.
  static const QRegularExpression macro(QStringLiteral("[&!]%1\\b").arg(UserFieldsMacroName),
                                        QRegularExpression::CaseInsensitiveOption);
  QString result = ASQL;
  // The value is put in as it stands: a "\" or "&" in it means nothing to the replacement.
  qsizetype from = 0;
  for (QRegularExpressionMatch found = macro.match(result, from); found.hasMatch();
       found = macro.match(result, from)) {
    result.replace(found.capturedStart(), found.capturedLength(), AValue);
    // The search goes on behind the inserted value, so a macro name inside the value is not
    // expanded again and the loop ends.
    from = found.capturedStart() + AValue.size();
  }
  return result;
}

void TUserFieldsManager::Add(const QString& AUserFieldsTable,
                             std::shared_ptr<TKDXUserField> AUserField) {
  if (AUserFieldsTable.isEmpty())
    throw Exception(QStringLiteral("KeyItem = Empty"));
  // A linear search over a vector, not a map, because the tables must keep the order in which they
  // first came.
  const auto table = std::ranges::find(FMap, AUserFieldsTable, &decltype(FMap)::value_type::first);
  if (table != FMap.end())
    table->second.push_back(std::move(AUserField));
  else
    FMap.emplace_back(AUserFieldsTable, TTableFields{std::move(AUserField)});
}

void TUserFieldsManager::Load(const TKDXUserFields& AUserFields) {
  Clear();
  for (const TKDXUserField& field : AUserFields.All())
    Add(field.TableName, KdxClone(field));
}

// The list comes out grouped by table: fields loaded as A.x, B.y, A.z are saved as A.x, A.z, B.y.
void TUserFieldsManager::Save(TKDXUserFields& AUserFields) const {
  AUserFields.Clear();
  for (const auto& [table, fields] : FMap)
    for (const std::shared_ptr<TKDXUserField>& field : fields)
      AUserFields.Add(KdxClone(*field));
}

void TUserFieldsManager::AddTypeName(const QString& AFieldName, const QString& ATypeName) {
  AddOrReplace(FUFTypeNames, AFieldName, ATypeName);
}

void TUserFieldsManager::AddMultiple(const QString& AFieldName, const QString& AMultiple) {
  AddOrReplace(FUFisMultiple, AFieldName, AMultiple);
}

void TUserFieldsManager::AddStatusType(const QString& AFieldName, const QString& ATypeName) {
  AddOrReplace(FUFStatusTypes, AFieldName, ATypeName);
}

QString TUserFieldsManager::TypeName(const QString& AFieldName) const {
  const auto found = FUFTypeNames.find(AFieldName);
  return found == FUFTypeNames.end() ? QStringLiteral("unknown type") : found->second;
}

QString TUserFieldsManager::StatusName(const QString& AFieldName, const QString& AStatusID) const {
  const auto entity = FUFStatusTypes.find(AFieldName);
  // A field with no status entity, or an empty one, is answered without a query.
  if (entity == FUFStatusTypes.end() || entity->second.isEmpty())
    return {};
  TSQLiteStatement query(
      FConnection, QStringLiteral("select NAME from Statuses where ENTITY_ID=:0 and STATUS_ID=:1"));
  // SQLite numbers parameters from 1 in the order they appear, so :0 is parameter 1 and :1 is
  // parameter 2, while result columns count from 0.
  query.Bind(1, entity->second);
  query.Bind(2, AStatusID);
  return query.Step() ? query.ColumnText(0) : QString();
}

// A table whose fields are all dropped keeps its entry with an empty list, so IsEmpty still
// returns false for it.
void TUserFieldsManager::CheckAndClearNotAvailableFields() {
  for (auto& [table, fields] : FMap) {
    const QSet<QString> columns = LowerColumnNames(FConnection, table);
    std::erase_if(fields, [&](const std::shared_ptr<TKDXUserField>& AField) {
      return !columns.contains(AField->Name.toLower());
    });
  }
}

QString TUserFieldsManager::GenerateUserFieldsSQL() const {
  // The column names of each table are read once per call and kept here, however many fields ask
  // for them.
  std::map<QString, QSet<QString>> columnsOf;
  const auto hasColumn = [&](const QString& ATable, const QString& AColumn) {
    auto columns = columnsOf.find(ATable);
    if (columns == columnsOf.end())
      columns = columnsOf.emplace(ATable, LowerColumnNames(FConnection, ATable)).first;
    return columns->second.contains(AColumn.toLower());
  };
  QStringList items;
  for (const auto& [table, fields] : FMap) {
    for (const std::shared_ptr<TKDXUserField>& field : fields) {
      // The column is named in the field's own table when it has one.
      if (!field->IsSelected ||
          !hasColumn(field->TableName.isEmpty() ? table : field->TableName, field->Name))
        continue;
      const auto multiple = FUFisMultiple.find(field->Name);
      // A field without a title is shown under its column name. Only the exact text "true" marks
      // it as multiple; a missing entry or any other spelling does not.
      items << UserFieldColumnSQL(field->TableName, field->Name,
                                  field->Title.isEmpty() ? field->Name : field->Title,
                                  multiple != FUFisMultiple.end() && multiple->second == u"true");
    }
  }
  return items.join(QStringLiteral(",\r\n"));
}
