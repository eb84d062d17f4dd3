/*
 * Keeps the column descriptions and column types of a table in step, and builds the lookups and
 * column set-up on a few virtual operations. Cell and row storage is left to derived tables: the
 * operations they must supply raise here, and the returns after those calls only complete the
 * functions. Writing by field name finds or appends the column, describes it, grows the rows and
 * then sets the cell.
 */
#include "ovCustomTable.h"

#include "ovGlobals.h"

TFieldType TOvFieldTypes::operator[](int AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw Exception(
        QStringLiteral("Column type %1 is outside the list of %2").arg(AIndex).arg(Count()));
  return FItems[std::size_t(AIndex)];
}

void TOvFieldTypes::SetItem(int AIndex, TFieldType AType) {
  if (AIndex < 0)
    throw Exception(QStringLiteral("Column type %1 is outside the list").arg(AIndex));
  // Only writing lengthens the list; reading past the end raises in operator[].
  if (AIndex >= Count())
    SetCount(AIndex + 1);
  FItems[std::size_t(AIndex)] = AType;
}

int TOvCustomTable::GetRowCount() const {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("GetRowCount"));
  return 0;
}

void TOvCustomTable::SetRowCount(int) {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("SetRowCount"));
}

QString TOvCustomTable::GetCells(int, int) const {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("GetCells"));
  return {};
}

int TOvCustomTable::GetColumnCount() const {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("GetColumnCount"));
  return 0;
}

void TOvCustomTable::SetCells(int, int, const QString&) {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("SetCells"));
}

void TOvCustomTable::SetColumnCount(int AValue) {
  // Each list is tested by itself because ColumnTypes() lets callers change the types separately.
  // A smaller AValue leaves both as they are.
  while (FColumnParams.Count() < AValue)
    FColumnParams.Add(std::make_unique<TUserFieldColumn>());
  if (FColumnTypes.Count() < AValue)
    FColumnTypes.SetCount(AValue);
}

void TOvCustomTable::Clear() {
  SetRowCount(0);
  SetColumnCount(0);
}

bool TOvCustomTable::ColumnIndexByName(const QString& AColumnName, int& AIdx) const {
  for (int i = 0; i < FColumnParams.Count(); ++i) {
    if (FColumnParams[i].Name.compare(AColumnName, Qt::CaseInsensitive) == 0) {
      AIdx = i;
      return true;
    }
  }
  return false;
}

bool TOvCustomTable::ColumnIndexByTitle(const QString&, int&) const {
  TovSysUtils::MethodNotImplemented(
      *this, QStringLiteral("ColumnIndexByTitle(const AColumnName: string; var AIdx: Integer)"));
  return false;
}

QString TOvCustomTable::ColumnNameOrTitleByIdx(int) const {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("ColumnNameOrTitleByIdx"));
  return {};
}

void TOvCustomTable::ColumnCountGrow(int ALastColumn) {
  // With 3 columns, ALastColumn 5 asks for 6 columns, while ALastColumn 1 asks for the present 3.
  SetColumnCount(std::max(GetColumnCount(), ALastColumn + 1));
}

void TOvCustomTable::GrowRows(int) {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("GrowRows"));
}

void TOvCustomTable::SetFieldCellParams(int ARow, const QString& AFieldName, const QString& AValue,
                                        TFieldType AType) {
  int column = ColumnIndex(AFieldName);
  // The count is the index just past the end: with 4 columns a new field becomes column 4, and
  // SetColumnParams grows the table to 5.
  if (column < 0)
    column = GetColumnCount();
  // This also runs for a column that was found, so its name and title both become AFieldName and
  // its table is emptied.
  SetColumnParams(column, AFieldName, AType, AFieldName);
  GrowRows(ARow);
  SetCells(ARow, column, AValue);
}

int TOvCustomTable::ColumnIndexByName(const QString& AColumnName) const {
  int index = -1;
  return ColumnIndexByName(AColumnName, index) ? index : -1;
}

bool TOvCustomTable::ColumnIndexByNameOrTitle(const QString& AColumnName, int& AIdx) const {
  // The title is tried only when the name fails, so a table that does not override
  // ColumnIndexByTitle raises for an unknown name instead of returning false.
  return ColumnIndexByName(AColumnName, AIdx) || ColumnIndexByTitle(AColumnName, AIdx);
}

int TOvCustomTable::ColumnIndex(const QString& AColumnName) const {
  int index = -1;
  return ColumnIndexByNameOrTitle(AColumnName, index) ? index : -1;
}

void TOvCustomTable::SetColumnParams(int AColumn, const QString& ATitle, TFieldType AType,
                                     const QString& AName, const QString& ATable) {
  // The column must exist before its description is taken by index below.
  ColumnCountGrow(AColumn);
  if (AType != TFieldType::ftUnknown)
    FColumnTypes.SetItem(AColumn, AType);
  TUserFieldColumn& column = FColumnParams[AColumn];
  column.Title = ATitle;
  column.Name = AName.isEmpty() ? ATitle : AName;
  column.Table = ATable;
  SetCells(0, AColumn, ATitle);
}
