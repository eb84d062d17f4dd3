#pragma once

#include "ColumnsDictionary.h"
#include "ovTypes.h"

#include <QString>
#include <vector>

// One column kind per column.
class TOvFieldTypes {
public:
  int Count() const { return int(FItems.size()); }
  // Cuts the list or lengthens it with ftUnknown.
  void SetCount(int ACount) {
    FItems.resize(std::size_t(std::max(ACount, 0)), TFieldType::ftUnknown);
  }
  // Raises for an index outside the list.
  TFieldType operator[](int AIndex) const;
  void Add(TFieldType AType) { FItems.push_back(AType); }
  // Lengthens the list with ftUnknown until AIndex exists, then sets it.
  void SetItem(int AIndex, TFieldType AType);
  void Assign(const TOvFieldTypes& AFieldTypes) { FItems = AFieldTypes.FItems; }
  void Clear() { FItems.clear(); }

  std::vector<TFieldType>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TFieldType>::const_iterator end() const { return FItems.end(); }

private:
  std::vector<TFieldType> FItems;
};

// A table of texts with described, typed columns. The operations a table must supply raise
// "<class>.<operation> is not implemented" here. Cells are addressed (row, column); row 0 holds
// the column titles.
class TOvCustomTable {
public:
  TOvCustomTable() = default;
  TOvCustomTable(const TOvCustomTable&) = delete;
  TOvCustomTable& operator=(const TOvCustomTable&) = delete;
  virtual ~TOvCustomTable() = default;

  TColumnList& ColumnParams() { return FColumnParams; }
  const TColumnList& ColumnParams() const { return FColumnParams; }
  TOvFieldTypes& ColumnTypes() { return FColumnTypes; }
  const TOvFieldTypes& ColumnTypes() const { return FColumnTypes; }

  int RowCount() const { return GetRowCount(); }
  int ColumnCount() const { return GetColumnCount(); }

  virtual int GetRowCount() const;
  virtual QString GetCells(int ARow, int AColumn) const;
  virtual int GetColumnCount() const;
  virtual void SetCells(int ARow, int AColumn, const QString& AValue);
  // Adds empty column descriptions until there are AValue, and lengthens the column types to
  // AValue; never shrinks.
  virtual void SetColumnCount(int AValue);
  virtual void Clear();
  // The first column description of that name, ignoring case.
  virtual bool ColumnIndexByName(const QString& AColumnName, int& AIdx) const;
  virtual bool ColumnIndexByTitle(const QString& AColumnName, int& AIdx) const;
  virtual QString ColumnNameOrTitleByIdx(int AIdx) const;
  // Makes column ALastColumn exist.
  virtual void ColumnCountGrow(int ALastColumn);
  // Makes row ALastRow exist, every row as long as row 0.
  virtual void GrowRows(int ALastRow);
  // Writes a cell of the column of that name or title, made (as the last column) when missing;
  // the column gets the name as its title and AType unless ftUnknown.
  virtual void SetFieldCellParams(int ARow, const QString& AFieldName, const QString& AValue,
                                  TFieldType AType);

  // -1 when there is no such column.
  int ColumnIndexByName(const QString& AColumnName) const;
  // By name first, then by title.
  bool ColumnIndexByNameOrTitle(const QString& AColumnName, int& AIdx) const;
  // -1 when there is no such column.
  int ColumnIndex(const QString& AColumnName) const;

  // Grows the table to the column, sets its kind (unless ftUnknown), title, name (the title when
  // AName is empty) and table, and writes the title into row 0.
  void SetColumnParams(int AColumn, const QString& ATitle, TFieldType AType,
                       const QString& AName = {}, const QString& ATable = {});

protected:
  // Supplied by no table here: a table's row count follows from its growth.
  virtual void SetRowCount(int AValue);

private:
  TColumnList FColumnParams;
  TOvFieldTypes FColumnTypes;
};
