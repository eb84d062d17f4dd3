#pragma once

// The user (custom) fields a CRM report shows: the fields the user selected, kept per cache
// table, and the column list that replaces the "MacroUserFields" macro of a template's SQL.
// Table and column names reach SQL only when the cache has them, and always quoted.

#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TKDXUserField;
class TKDXUserFields;
class TSQLiteConnection;

class TUserFieldsManager {
public:
  using TTableFields = std::vector<std::shared_ptr<TKDXUserField>>;

  explicit TUserFieldsManager(TSQLiteConnection& AConnection) : FConnection(AConnection) {}

  // The fields by table name, tables in the order they came.
  const std::vector<std::pair<QString, TTableFields>>& Map() const { return FMap; }
  bool IsEmpty() const { return FMap.empty(); }

  // Raises "KeyItem = Empty" for an empty table name.
  void Add(const QString& AUserFieldsTable, std::shared_ptr<TKDXUserField> AUserField);
  // Replaces the fields with copies of the list's, each under its TableName.
  void Load(const TKDXUserFields& AUserFields);
  // Replaces the list with copies of the fields.
  void Save(TKDXUserFields& AUserFields) const;
  void Clear() { FMap.clear(); }

  void AddTypeName(const QString& AFieldName, const QString& ATypeName);
  void AddMultiple(const QString& AFieldName, const QString& AMultiple);
  void AddStatusType(const QString& AFieldName, const QString& ATypeName);
  // "unknown type" for a field without one.
  QString TypeName(const QString& AFieldName) const;
  // The name of the status AStatusID of the field's status entity; empty without one.
  QString StatusName(const QString& AFieldName, const QString& AStatusID) const;
  // Field name to "true" or "false".
  const std::map<QString, QString>& UFisMultiple() const { return FUFisMultiple; }

  // Drops the fields whose table or column the cache does not have.
  void CheckAndClearNotAvailableFields();
  // The selected fields as "<table>.<column> AS [<title>]", joined by "," and CR LF; only
  // fields the cache has.
  QString GenerateUserFieldsSQL() const;

private:
  TSQLiteConnection& FConnection;
  std::vector<std::pair<QString, TTableFields>> FMap;
  std::map<QString, QString> FUFTypeNames;
  std::map<QString, QString> FUFStatusTypes;
  std::map<QString, QString> FUFisMultiple;
};

// The macro of a template's SQL where the user-field columns go.
inline const QString UserFieldsMacroName = QStringLiteral("MacroUserFields");
// What the macro stands for without user fields: a constant column the query step removes.
inline const QString EmptyUserFieldsMacro = QStringLiteral("'MacroUserFields(Empty)'");

// A user-field column of a report: table and column quoted, the title in square brackets with
// the brackets of its own made round, " #ftisMultiple" added for a field of several values.
QString UserFieldColumnSQL(const QString& ATable, const QString& AColumn, QString ATitle,
                           bool AIsMultiple);
// ASQL with every "&MacroUserFields" and "!MacroUserFields" (any letter case) replaced by
// AValue.
QString ExpandUserFieldsMacro(const QString& ASQL, const QString& AValue);
