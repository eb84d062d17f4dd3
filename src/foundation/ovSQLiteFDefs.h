#pragma once

// Column definitions of SQLite cache tables, derived from the member tables of models and their
// attributes, or read back from an existing table.
//
//   struct TPhoneRecord {
//     int64_t ID = 0;
//     QString PHONE;
//     OV_RECORD(TPhoneRecord, OV_FIELD(ID, PRIMARY_KEY()),
//               OV_FIELD(PHONE, Alias("PHONE"), ParseJsonValue("PHONE", "VALUE",
//                                                             TParseType::FromArray)))
//   };
//   TSQLiteFDefs defs = BuildFieldDefs(TPhoneRecord::StaticMetaClass(), context);

#include "ovEnum.h"
#include "ovEnumSet.h"
#include "ovException.h"
#include "ovMeta.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

OV_ENUM(TSQLiteTypeField, uint8_t, ltInteger, ltSmallInt, ltBigInt, ltBoolean, ltReal, ltMoney,
        ltString, ltText, ltDate, ltTime, ltDateTime, ltEmployee, ltUnknown)
OV_ENUM(TConstraintsType, uint8_t, ctPrimaryKey, ctUnique, ctNotNull, ctAutoInc)
using TConstraints = TEnumSet<TConstraintsType>;
OV_ENUM(TParseType, uint8_t, FromObject, FromArray, FromUsers)

// The field types of result columns as a database access layer reports them, from the declared
// type of a column or the type of a value.
OV_ENUM(TDataFieldType, uint8_t, dfUnknown, dfString, dfWideString, dfSmallint, dfShortint, dfByte,
        dfInteger, dfLargeint, dfBoolean, dfFloat, dfExtended, dfSingle, dfCurrency, dfDate, dfTime,
        dfDateTime, dfMemo, dfWideMemo, dfBlob, dfVariant)

// The type word of a column in CREATE TABLE. A text column is declared VARCHAR, which gives it
// TEXT affinity, so that "00123" stays "00123" (a type word without CHAR, CLOB or TEXT would give
// NUMERIC affinity and turn it into 123).
QString SQLiteTypeWord(TSQLiteTypeField AType);
QString ConstraintWord(TConstraintsType AConstraint);

// True for a name that may stand as a table or column name: ^[A-Za-z_][A-Za-z0-9_]*$.
bool IsValidSQLiteName(const QString& AName);
// Raises "Invalid SQL name: <name>" unless IsValidSQLiteName; returns the name quoted.
QString CheckedSQLiteName(const QString& AName);

// Member attributes read by BuildFieldDefs.
struct PRIMARY_KEY {};
struct UNIQUE {};
struct AUTO_INC {};
// The column name (taken as it stands) and, when it differs, the path of the value in a JSON
// record.
struct Alias {
  explicit Alias(QString AValue, QString AJsonPath = {})
      : Value(std::move(AValue)), JsonPath(std::move(AJsonPath)) {}
  QString Value;
  QString JsonPath;
};
// The column stores the JSON text of the value.
struct AsJSON {};
// The value is an array of department ids.
struct AsDepartment {};
// The value is taken from inside the JSON value named AAlias.
struct ParseJsonValue {
  ParseJsonValue(QString AAlias, QString AJsonPath, TParseType AParseType)
      : AliasName(std::move(AAlias)), JsonPath(std::move(AJsonPath)), ParseType(AParseType) {}
  QString AliasName;
  QString JsonPath;
  TParseType ParseType;
};
// The display title of a member; the table builders do not read it.
struct TitleAttribute {
  explicit TitleAttribute(QString ATitle) : Title(std::move(ATitle)) {}
  QString Title;
};

// One column.
class TSQLiteFDef {
public:
  // Blanks in the alias become "_".
  TSQLiteFDef(const QString& AAlias, TSQLiteTypeField ADataType, TConstraints AConstraints = {});

  // The alias, a blank and the type word, then the constraint words in the order primary key,
  // unique, not null, autoincrement: "ID INTEGER PRIMARY KEY AUTOINCREMENT".
  QString ToString() const;
  // The same with the alias quoted, as CREATE TABLE takes it.
  QString ColumnSQL() const;
  // The column written by the statement builders: ParseJsonAlias for a parsed value.
  const QString& ColumnName() const { return IsParseJsonValue ? ParseJsonAlias : Alias; }
  // Where a JSON record holds the value: JsonPath, or Alias when that is empty.
  const QString& ValuePath() const { return JsonPath.isEmpty() ? Alias : JsonPath; }

  QString Alias;
  QString JsonPath;
  TSQLiteTypeField DataType;
  TConstraints Constraints;
  bool AsJSON = false;
  bool AsDepartment = false;
  bool IsParseJsonValue = false;
  QString ParseJsonAlias;
  QString ParseJsonPath;
  TParseType ParseJsonType = TParseType::FromObject;
};

// The column definitions of one table, in column order; aliases are unique ignoring case.
class TSQLiteFDefs {
public:
  // Raises "Existing field(<alias>) found" for an alias already there in any letter case.
  TSQLiteFDef& Add(const QString& AAlias, TSQLiteTypeField ADataType,
                   TConstraints AConstraints = {});
  TSQLiteFDef& Add(TSQLiteFDef ADef);

  // The alias of the first primary-key column; empty when none.
  QString PrimaryKey() const;
  // The aliases joined by ", ".
  QString FieldNames() const;
  int Count() const { return int(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  const TSQLiteFDef& operator[](int AIndex) const { return FItems.at(std::size_t(AIndex)); }
  TSQLiteFDef& operator[](int AIndex) { return FItems.at(std::size_t(AIndex)); }
  const TSQLiteFDef* Find(const QString& AAlias) const;

  std::vector<TSQLiteFDef>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TSQLiteFDef>::const_iterator end() const { return FItems.end(); }

private:
  std::vector<TSQLiteFDef> FItems;
};

// What one CRM load hands to the table builders and the JSON writers. Each document keeps its
// own, so two loads never mix their users or time zones.
struct TJsonLoadContext {
  // Added to every date and time read from JSON: the account's offset from UTC, in minutes
  // (+05:30 is 330).
  int32_t TimeShiftMinutes = 0;
  // Enumeration members become text columns instead of small integers.
  bool EnumAsString = false;
  // Display names by user id, for FromUsers values.
  std::map<QString, QString> UserNames;
  // User fields of employee type (name to the "multiple" flag): such a column read from an
  // existing table is ltEmployee.
  std::map<QString, bool> EmployeeFields;

  void SetHourShift(int32_t AHours, int32_t AMinutes = 0) {
    TimeShiftMinutes = AHours * 60 + (AHours < 0 ? -AMinutes : AMinutes);
  }
};

// The type tables.
TSQLiteTypeField MemberTypeToSQLiteType(const TMember& AMember, bool AEnumAsString);
// Types outside the table leave ACurrent.
TSQLiteTypeField FieldTypeToSQLiteType(TDataFieldType AFieldType, TSQLiteTypeField ACurrent);
// The field type that a declared SQLite column type reads as.
TDataFieldType DeclaredTypeToFieldType(const QString& ADeclaredType);

// Whether the member carries PRIMARY_KEY.
bool IsPrimaryKey(const TMember& AMember);
// The definitions of a model: its public members with a column type, in table order, each with
// the constraints and JSON handling of its attributes. Raises for a repeated alias.
TSQLiteFDefs BuildFieldDefs(const TMetaClass& AModelClass, const TJsonLoadContext& AContext = {});
