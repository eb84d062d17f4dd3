/*
 * Writes JSON records into SQLite tables, converting each member to the type its column definition
 * asks for. A record becomes a row of values in definition order, where an absent or empty member
 * gives NULL. The batch functions share one prepared statement and one transaction per call; a
 * record that fails to convert is logged and listed in the result while the others go on. A
 * database error is not caught here and ends the batch before its commit. InsertJsonObject instead
 * writes one record without opening a transaction and lets conversion errors reach the caller.
 */
#include "ovDBJsonWriters.h"

#include "FloatText.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"

#include <span>
#include <variant>

namespace {

// Counted in UTF-16 units. It cuts plain and joined texts, but not whole JSON values, department
// lists or user names.
constexpr qsizetype MaxTextLength = 4000;

// The value bound to a column: none (the column stays NULL), an integer, a real or a text.
using TColumnValue = TSQLiteValue;

// Empty objects and arrays count as absent, which also lets later code call front() on an array.
// An empty string is not absent here; ColumnValue tests for it separately.
bool IsAbsent(const TJson* AValue) {
  return !AValue || AValue->is_null() || (AValue->is_object() && AValue->empty()) ||
         (AValue->is_array() && AValue->empty());
}

// A string comes out without quotes, anything else as its JSON text: the number 12 gives "12". Ids
// therefore compare equal whether the JSON holds them as numbers or strings.
QString ValueText(const TJson& AValue) {
  if (AValue.is_string())
    return QString::fromStdString(AValue.get_ref<const std::string&>());
  return QString::fromStdString(AValue.dump());
}

const TJson* Member(const TJson& AValue, const QString& APath) {
  const TJson* found = nullptr;
  return JsonTryGetValue(AValue, APath, found) ? found : nullptr;
}

[[noreturn]] void NotConverted(const TJson& AValue, const char* AKind) {
  throw EConvertError(
      QStringLiteral("'%1' is not a valid %2 value").arg(ValueText(AValue), QLatin1String(AKind)));
}

// Accepts only values that lose nothing: 3.0 and " 42 " give 3 and 42, while 3.5, the string "3.0"
// and a JSON true raise.
int64_t IntegerValue(const TJson& AValue) {
  if (AValue.is_number_integer())
    return AValue.get<int64_t>();
  if (AValue.is_number_float()) {
    const double number = AValue.get<double>();
    if (number == double(int64_t(number)))
      return int64_t(number);
  } else if (AValue.is_string()) {
    bool ok = false;
    const int64_t number = ValueText(AValue).trimmed().toLongLong(&ok);
    if (ok)
      return number;
  }
  NotConverted(AValue, "integer");
}

int64_t BooleanValue(const TJson& AValue) {
  if (AValue.is_boolean())
    return AValue.get<bool>() ? 1 : 0;
  const QString text = ValueText(AValue).trimmed();
  // The letters are matched in upper case only; other texts are left to TryStrToBool.
  if (text == u"Y")
    return 1;
  if (text == u"N")
    return 0;
  if (const std::optional<bool> value = TryStrToBool(text))
    return *value ? 1 : 0;
  NotConverted(AValue, "Boolean");
}

double RealValue(const TJson& AValue) {
  if (AValue.is_number())
    return AValue.get<double>();
  const QString text = ValueText(AValue);
  // Only a text with a comma is read by the user's settings, so "1.5" means the same under each
  // locale.
  const QChar separator = text.contains(u',') ? UserFormatSettings().DecimalSeparator : QChar(u'.');
  if (const std::optional<double> number = TryTextToFloat(text, separator))
    return *number;
  NotConverted(AValue, "floating point");
}

// A moment read from JSON, shifted, in the stored form of the column type; none when unreadable.
TColumnValue MomentValue(const TJson& AValue, TSQLiteTypeField AType,
                         const TJsonLoadContext& AContext) {
  TDateTime moment = 0;
  if (!TryJsonToDateTime(AValue, moment))
    return {};
  // A TDateTime counts days, so minutes become a fraction: 180 / 1440 = 0.125. The range test and
  // the formatting follow the shift, so 23:00 shifted by 180 minutes is stored under the next
  // day's date.
  moment += double(AContext.TimeShiftMinutes) / (24 * 60);
  static const TDateTime firstInvalid = EncodeDate(9999, 1, 1);
  if (moment <= 0 || moment >= firstInvalid)
    return {};
  switch (AType) {
  case TSQLiteTypeField::ltDate:
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), moment);
  case TSQLiteTypeField::ltTime:
    return FormatDateTime(QStringLiteral("hh:nn:ss"), moment);
  default:
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), moment);
  }
}

// The display names of the users named by an id or an array of ids, joined by "|"; unknown ids
// are left out.
QString UserNamesText(const TJson& AValue, const TJsonLoadContext& AContext) {
  QStringList names;
  auto add = [&](const TJson& AId) {
    const auto found = AContext.UserNames.find(ValueText(AId));
    if (found != AContext.UserNames.end())
      names << found->second;
  };
  if (AValue.is_array())
    for (const TJson& id : AValue)
      add(id);
  else
    add(AValue);
  return names.join(u'|');
}

// The value of one column of a record, by the column's type and JSON handling.
TColumnValue ColumnValue(const TSQLiteFDef& ADef, const TJson& ARecord,
                         const TJsonLoadContext& AContext) {
  // A parsed column starts from its own alias, which holds the object, array or user ids to take
  // the value from.
  const TJson* value =
      Member(ARecord, ADef.IsParseJsonValue ? ADef.ParseJsonAlias : ADef.ValuePath());
  if (IsAbsent(value))
    return {};
  QString joined;
  if (ADef.IsParseJsonValue) {
    switch (ADef.ParseJsonType) {
    case TParseType::FromObject:
      // When the path is not found, the whole object stays the value.
      if (value->is_object())
        if (const TJson* inner = Member(*value, ADef.ParseJsonPath))
          value = inner;
      break;
    case TParseType::FromArray:
      // A text column takes all the parts, other types only the first item's. [{"ID":5},{"ID":7}]
      // with the path ID gives "5;7" for ltText and 5 for ltInteger.
      if (value->is_array()) {
        QStringList parts;
        for (const TJson& item : *value)
          if (const TJson* part = Member(item, ADef.ParseJsonPath))
            parts << ValueText(*part);
        joined = parts.join(u';');
        value = Member(value->front(), ADef.ParseJsonPath);
      }
      break;
    case TParseType::FromUsers:
      // Returns at once, so the column's data type and the length limit play no part.
      return UserNamesText(*value, AContext);
    }
  }
  // Tested again because the steps above may have replaced the value or set it to null. An empty
  // string becomes NULL here instead of failing the number conversions below.
  if (IsAbsent(value) || (value->is_string() && value->get_ref<const std::string&>().empty()))
    return {};

  switch (ADef.DataType) {
  case TSQLiteTypeField::ltInteger:
  case TSQLiteTypeField::ltSmallInt:
  case TSQLiteTypeField::ltBigInt:
    return IntegerValue(*value);
  case TSQLiteTypeField::ltBoolean:
    return BooleanValue(*value);
  case TSQLiteTypeField::ltReal:
  case TSQLiteTypeField::ltMoney:
    return RealValue(*value);
  case TSQLiteTypeField::ltString:
  case TSQLiteTypeField::ltEmployee:
    return ValueText(*value).left(MaxTextLength);
  case TSQLiteTypeField::ltText:
    // The order decides: joined parts win over AsJSON, and AsJSON over AsDepartment. A department
    // list [3,8] is stored as "[3]".
    if (!joined.isEmpty())
      return joined.left(MaxTextLength);
    if (ADef.AsJSON)
      return QString::fromStdString(value->dump());
    if (ADef.AsDepartment && value->is_array())
      return u'[' + ValueText(value->front()) + u']';
    return ValueText(*value).left(MaxTextLength);
  case TSQLiteTypeField::ltDate:
  case TSQLiteTypeField::ltTime:
  case TSQLiteTypeField::ltDateTime:
    return MomentValue(*value, ADef.DataType, AContext);
  case TSQLiteTypeField::ltUnknown:
    break;
  }
  return {};
}

// The values of the bound columns of a record; raises when one does not convert.
std::vector<TColumnValue> RowValues(const TSQLiteFDefs& ADefs, const TJson& ARecord,
                                    const TJsonLoadContext& AContext) {
  if (!ARecord.is_object())
    throw EConvertError(QStringLiteral("the record is not a JSON object"));
  std::vector<TColumnValue> values;
  values.reserve(std::size_t(ADefs.Count()));
  // Each definition yields one entry, so positions match ADefs. An auto-increment column is left
  // NULL for SQLite to number.
  for (const TSQLiteFDef& def : ADefs)
    values.push_back(def.Constraints.Contains(TConstraintsType::ctAutoInc)
                         ? TColumnValue()
                         : ColumnValue(def, ARecord, AContext));
  return values;
}

// All batch writes end here. Only conversion is inside the try block, so a rejected record leaves
// the statement untouched and the loop moves on. Written counts executed statements, including an
// update that matched no row.
TJsonWriteResult WriteJsonObjects(TSQLiteConnection& AConnection, const QString& ATableName,
                                  const TSQLiteFDefs& ADefs, std::span<const TJson* const> ARecords,
                                  TDMLForm AForm, const TJsonLoadContext& AContext) {
  TJsonWriteResult result;
  if (ARecords.empty())
    return result;
  TSQLiteStatement statement(AConnection, BuildDMLSQL(ATableName, ADefs, AForm));
  // SQLite counts a repeated parameter name once, so two definitions with the same column name
  // would show up as a mismatch here.
  if (statement.ParameterCount() != ADefs.Count())
    throw Exception(QStringLiteral("AQuery.Params.Count <> ADefs.Count"));
  std::vector<int> parameters;
  // Indexes are looked up by name because the update form moves the key to the end: for ID and
  // NAME, NAME is parameter 1 and ID is 2.
  for (const TSQLiteFDef& def : ADefs)
    parameters.push_back(statement.ParameterIndex(u':' + def.ColumnName()));

  TSQLiteTransaction transaction(AConnection);
  for (std::size_t row = 0; row < ARecords.size(); ++row) {
    std::vector<TColumnValue> values;
    try {
      values = RowValues(ADefs, *ARecords[row], AContext);
    } catch (const Exception& e) {
      const QString reason = QStringLiteral("Table %1, record %2 not written: %3")
                                 .arg(ATableName)
                                 .arg(row)
                                 .arg(e.Message());
      result.Failures << reason;
      if (TOvLog* log = TOvLog::Instance())
        log->Warn(reason);
      continue;
    }
    // A stepped statement must be reset before SQLite accepts new bindings. In the update and
    // upsert forms a member absent from the record then overwrites the stored value with NULL.
    statement.Reset();
    statement.ClearBindings();
    for (std::size_t i = 0; i < values.size(); ++i)
      statement.Bind(parameters[i], values[i]);
    statement.Execute();
    ++result.Written;
  }
  transaction.Commit();
  return result;
}

// The pointers refer into AObjects, which must outlive them and stay unchanged; no record is
// copied.
std::vector<const TJson*> RecordsOf(const TJson& AObjects) {
  if (!AObjects.is_array())
    throw EJSONException(QStringLiteral("The records are not a JSON array"));
  std::vector<const TJson*> records;
  records.reserve(AObjects.size());
  for (const TJson& record : AObjects)
    records.push_back(&record);
  return records;
}

} // namespace

bool InsertJsonObject(TSQLiteConnection& AConnection, const QString& ATableName,
                      const TSQLiteFDefs& ADefs, const TJson& AValue,
                      const TJsonLoadContext& AContext) {
  if (!AValue.is_object())
    return false;
  const std::vector<TColumnValue> values = RowValues(ADefs, AValue, AContext);
  QStringList columns, parameters;
  // Columns without a value are left out of the statement, so the table's own defaults apply.
  // Values 5, none and "x" give the parameters :V0 and :V1.
  for (int i = 0; i < ADefs.Count(); ++i) {
    if (std::holds_alternative<std::monostate>(values[std::size_t(i)]))
      continue;
    columns << CheckedSQLiteName(ADefs[i].Alias);
    parameters << QStringLiteral(":V%1").arg(parameters.size());
  }
  // Nothing to store still counts as success; false is kept for a value that is not an object.
  if (columns.isEmpty())
    return true;
  TSQLiteStatement statement(AConnection, QStringLiteral("INSERT OR REPLACE INTO %1(%2) Values(%3)")
                                              .arg(CheckedSQLiteName(ATableName),
                                                   columns.join(u','), parameters.join(u',')));
  // Must skip the same values as the loop above, since binding goes by position and SQLite counts
  // parameters from 1.
  int parameter = 0;
  for (const TColumnValue& value : values)
    if (!std::holds_alternative<std::monostate>(value))
      statement.Bind(++parameter, value);
  statement.Execute();
  return true;
}

TJsonWriteResult InsertJsonObjects(TSQLiteConnection& AConnection, const QString& ATableName,
                                   const TSQLiteFDefs& ADefs, const TJson& AObjects,
                                   const TJsonLoadContext& AContext) {
  return WriteJsonObjects(AConnection, ATableName, ADefs, RecordsOf(AObjects), TDMLForm::dmlInsert,
                          AContext);
}

TJsonWriteResult UpdateJsonObjects(TSQLiteConnection& AConnection, const QString& ATableName,
                                   const TSQLiteFDefs& ADefs, const TJson& AObjects,
                                   const TJsonLoadContext& AContext) {
  return WriteJsonObjects(AConnection, ATableName, ADefs, RecordsOf(AObjects), TDMLForm::dmlUpdate,
                          AContext);
}

TJsonWriteResult UpsertJsonObjects(TSQLiteConnection& AConnection, const QString& ATableName,
                                   const TSQLiteFDefs& ADefs, const TJson& AObjects,
                                   const TJsonLoadContext& AContext) {
  return WriteJsonObjects(AConnection, ATableName, ADefs, RecordsOf(AObjects), TDMLForm::dmlUpsert,
                          AContext);
}

// Sorts the records by whether their key is already stored, then inserts the new ones and updates
// the rest. The two writes are separate transactions, so the inserts stay committed if the updates
// raise. Record numbers in the failures count within each group, not within AObjects.
TJsonWriteResult InsertOrUpdateJsonObjects(TSQLiteConnection& AConnection,
                                           const QString& ATableName, const TSQLiteFDefs& ADefs,
                                           const TJson& AObjects,
                                           const TJsonLoadContext& AContext) {
  const QString key = ADefs.PrimaryKey();
  if (key.isEmpty())
    throw Exception(QStringLiteral("PrimaryKey not found, TableName[%1]").arg(ATableName));
  // The dereference relies on the key name coming from these same definitions.
  const TSQLiteFDef& keyDef = *ADefs.Find(key);
  std::vector<const TJson*> existing, fresh;
  for (const TJson* record : RecordsOf(AObjects)) {
    // A record that is not an object or has no key goes to the inserts, where a non-object is
    // reported as a failure.
    const TJson* keyValue = record->is_object() ? Member(*record, keyDef.ValuePath()) : nullptr;
    const bool exists =
        !IsAbsent(keyValue) && KeyExists(AConnection, ATableName, key, ValueText(*keyValue));
    (exists ? existing : fresh).push_back(record);
  }
  // Keys were looked up before any write, so two records with the same new key are both here, and
  // the later one replaces the earlier.
  TJsonWriteResult result =
      WriteJsonObjects(AConnection, ATableName, ADefs, fresh, TDMLForm::dmlInsert, AContext);
  // With the key as the only column, an update would have nothing to set; existing records are
  // then skipped and not counted.
  if (ADefs.Count() > 1) {
    const TJsonWriteResult updated =
        WriteJsonObjects(AConnection, ATableName, ADefs, existing, TDMLForm::dmlUpdate, AContext);
    result.Written += updated.Written;
    result.Failures += updated.Failures;
  }
  return result;
}
