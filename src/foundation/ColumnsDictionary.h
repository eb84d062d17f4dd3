#pragma once

#include "ovFunctions.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The description of a table column; for a CRM user field also its values by record id.
class TUserFieldColumn {
public:
  explicit TUserFieldColumn(QString AApiName = {}, QString AName = {})
      : ApiName(std::move(AApiName)), Name(std::move(AName)) {}

  // The field's name in the CRM interface.
  QString ApiName;
  // The column's name (for table columns the field name).
  QString Name;
  // The table the column comes from; may be empty.
  QString Table;
  // The shown title.
  QString Title;
  // The CRM type name of a user field.
  QString Typ;
  // Value to display text, for list-type fields.
  QHash<QString, QString> DisplayValues;
  // The column's values by record id.
  QHash<int64_t, QString> Values;

  // Name, or "Table:Name" when the column has a table.
  QString Path() const { return Table.isEmpty() ? Name : Table + u':' + Name; }

  // The value of a record (empty when none); when DisplayValues is not empty, the display text of
  // that value, empty when it has none.
  QString GetDisplayValue(int64_t ARowId) const;

  // Adds the members of a JSON object to DisplayValues (member name to the member's text);
  // anything but an object adds nothing. A name already present raises, and nothing is added.
  void JsonToDisplayValues(const TJson& ADisplayValues);
};

// The user-field columns of a CRM source by key. Enumeration keeps the order in which the keys
// were added, so the columns made from it come out the same in every run.
class TColumnsDictionary {
public:
  // Adds a column under a new key; raises when the key is present.
  TUserFieldColumn& Add(const QString& AKey, std::unique_ptr<TUserFieldColumn> AColumn);
  // Adds a column, or replaces the one of that key in its place.
  TUserFieldColumn& AddOrSetValue(const QString& AKey, std::unique_ptr<TUserFieldColumn> AColumn);
  // The column of the key, or nullptr.
  TUserFieldColumn* Find(const QString& AKey) const;
  bool ContainsKey(const QString& AKey) const { return FIndex.contains(AKey); }
  int Count() const { return int(FItems.size()); }
  void Clear();

  struct TItem {
    QString Key;
    std::unique_ptr<TUserFieldColumn> Column;
  };
  std::vector<TItem>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TItem>::const_iterator end() const { return FItems.end(); }

private:
  std::vector<TItem> FItems;
  QHash<QString, std::size_t> FIndex;
};

// The column descriptions of a table, one per column.
class TColumnList {
public:
  int Count() const { return int(FItems.size()); }
  // Raises for an index outside the list.
  TUserFieldColumn& operator[](int AIndex) const;
  TUserFieldColumn& Add(std::unique_ptr<TUserFieldColumn> AColumn);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TUserFieldColumn>> FItems;
};
