#pragma once

#include "StringTable.h"
#include "ovCustomTable.h"

#include <QString>
#include <memory>

// The working table: described, typed columns over a table of strings (TStringTable), either the
// caller's or its own. Writers grow it in this order: ColumnCountGrow (or SetColumnParams) for
// the last column, GrowRows for the last row, then SetCells. Row 0 holds the column titles and
// exists once any column does.
class TGridArrayWrapper : public TOvCustomTable {
public:
  // Works on a table of its own.
  TGridArrayWrapper();
  // Works on AData, which must outlive the wrapper.
  explicit TGridArrayWrapper(TStringTable& AData);

  TStringTable& Data() { return FData; }
  const TStringTable& Data() const { return FData; }

  // When set, untranslated titles are split into words before their capitals.
  bool AliasIsFieldPath() const { return FAliasIsFieldPath; }
  void SetAliasIsFieldPath(bool AValue) { FAliasIsFieldPath = AValue; }
  // A table name that titles leave out.
  const QString& HiddenTablePrefix() const { return FHiddenTablePrefix; }
  void SetHiddenTablePrefix(const QString& AValue) { FHiddenTablePrefix = AValue; }

  // Rows, row 0 included.
  int GetRowCount() const override { return int(FData.RowCount()); }
  // The length of row 0; 0 without rows.
  int GetColumnCount() const override { return FData.ColumnCount(); }
  // Empty for column -1.
  QString GetCells(int ARow, int AColumn) const override;
  // Does nothing for column -1.
  void SetCells(int ARow, int AColumn, const QString& AValue) override;
  // Removes every row; the column descriptions and types stay for the next fill.
  void Clear() override;
  // The last column whose title in row 0 matches, ignoring case.
  bool ColumnIndexByTitle(const QString& AColumnTitle, int& AIdx) const override;
  // The base growth; then row 0 is made or lengthened to the column, and the column types
  // follow row 0's length.
  void ColumnCountGrow(int ALastColumn) override;
  // Needs row 0 (an assertion fails without it).
  void GrowRows(int ALastRow) override;

  // SetColumnParams with no table, then the next column.
  void SetColumnParamsInc(int& AColumn, const QString& ATitle, TFieldType AType,
                          const QString& AName = {});
  // Writes the cell of the column of that name or title; for a missing column an assertion fails
  // when AAssert is set, else nothing happens.
  void SetCell(int ARow, const QString& AColumnName, const QString& AValue, bool AAssert);
  // The cell of the column of that name or title; empty when there is none.
  QString CellValue(int ARow, const QString& AColumnName, bool ARaiseExceptions = false) const;
  // The kind of the column of that name or title; ftUnknown when there is none.
  TFieldType FieldType(const QString& ANameOrTitle) const;

  // Writes the Name of each column of AUserFields, in their order, into row 0 from AStartColumn
  // on, growing the table as it goes.
  void GridArrayHeaderAppend(const TColumnsDictionary& AUserFields, int AStartColumn);
  // The shown title of a column label "table:field #kind": the translated field title, after
  // the translated table title and ": " unless the table is empty or HiddenTablePrefix.
  QString FieldAliasToLocalizedFieldTitle(const QString& AAlias) const;
  // Describes column AIndex from its label: localized title, kind, field and table.
  void MapField(int AIndex, const QString& ASourceAlias);

private:
  std::unique_ptr<TStringTable> FOwnedData;
  TStringTable& FData;
  bool FAliasIsFieldPath = false;
  QString FHiddenTablePrefix;
};
