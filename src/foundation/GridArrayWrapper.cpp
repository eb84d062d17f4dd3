/*
 * Gives a string table the column descriptions and types of TOvCustomTable. Cell access by name
 * first resolves the column through ColumnIndex and then goes through the indexed accessors, which
 * forward to the table. Growing columns keeps the table's width and the list of types in step, and
 * rows can be added only after that. Column labels are parsed into kind, table and field to
 * describe columns and build their titles.
 */
#include "GridArrayWrapper.h"

#include "CrmTypes.h"
#include "ovFunctions.h"

// FData binds to the table that FOwnedData holds, so FOwnedData must stay declared before FData.
TGridArrayWrapper::TGridArrayWrapper()
    : FOwnedData(std::make_unique<TStringTable>()), FData(*FOwnedData) {}

// FOwnedData stays null here, so destroying the wrapper leaves the caller's table alone.
TGridArrayWrapper::TGridArrayWrapper(TStringTable& AData) : FData(AData) {}

QString TGridArrayWrapper::GetCells(int ARow, int AColumn) const {
  if (AColumn == -1)
    return {};
  return FData.CellText(ARow, AColumn);
}

void TGridArrayWrapper::SetCells(int ARow, int AColumn, const QString& AValue) {
  if (AColumn == -1)
    return;
  FData.SetCell(ARow, AColumn, AValue);
}

void TGridArrayWrapper::Clear() {
  FData.Clear();
}

bool TGridArrayWrapper::ColumnIndexByTitle(const QString& AColumnTitle, int& AIdx) const {
  if (FData.RowCount() == 0)
    return false;
  // Searches from the right, so of two columns with equal titles the later one wins. AIdx is left
  // unchanged when nothing matches.
  for (int column = FData.ColumnCount() - 1; column >= 0; --column) {
    if (FData.Cell(0, column).compare(AColumnTitle, Qt::CaseInsensitive) == 0) {
      AIdx = column;
      return true;
    }
  }
  return false;
}

void TGridArrayWrapper::ColumnCountGrow(int ALastColumn) {
  TOvCustomTable::ColumnCountGrow(ALastColumn);
  if (FData.ColumnCount() < ALastColumn + 1)
    FData.SetColumnCount(ALastColumn + 1);
  // Follows the table's real width, which can exceed ALastColumn + 1 when the table was already
  // wider.
  ColumnTypes().SetCount(FData.ColumnCount());
}

void TGridArrayWrapper::GrowRows(int ALastRow) {
  if (FData.RowCount() == 0)
    AssertionFailed(QStringLiteral(
        "call of TGridArrayWrapper.GrowRows: ColumnCountGrow must be called first!"));
  // Every row of the table has row 0's length already.
  if (FData.RowCount() < ALastRow + 1)
    FData.SetRowCount(ALastRow + 1);
}

void TGridArrayWrapper::SetColumnParamsInc(int& AColumn, const QString& ATitle, TFieldType AType,
                                           const QString& AName) {
  SetColumnParams(AColumn, ATitle, AType, AName);
  ++AColumn;
}

void TGridArrayWrapper::SetCell(int ARow, const QString& AColumnName, const QString& AValue,
                                bool AAssert) {
  const int column = ColumnIndex(AColumnName);
  // A negative index means that no column matched. It is caught here because SetCells itself
  // passes over only -1, and does so silently.
  if (column < 0) {
    if (AAssert)
      AssertionFailed(QStringLiteral("TGridArrayWrapper: No column with name %1").arg(AColumnName));
    return;
  }
  SetCells(ARow, column, AValue);
}

QString TGridArrayWrapper::CellValue(int ARow, const QString& AColumnName, bool) const {
  const int column = ColumnIndex(AColumnName);
  return column < 0 ? QString() : GetCells(ARow, column);
}

TFieldType TGridArrayWrapper::FieldType(const QString& ANameOrTitle) const {
  const int column = ColumnIndex(ANameOrTitle);
  // A column can be found and still have no type, for instance when the table is wider than the
  // type list, so the index is checked against both ends.
  return column < 0 || column >= ColumnTypes().Count() ? TFieldType::ftUnknown
                                                       : ColumnTypes()[column];
}

void TGridArrayWrapper::GridArrayHeaderAppend(const TColumnsDictionary& AUserFields,
                                              int AStartColumn) {
  int column = AStartColumn;
  for (const auto& item : AUserFields) {
    // Must come before the write: it makes row 0 and the cell that SetCells fills.
    ColumnCountGrow(column);
    SetCells(0, column, item.Column->Name);
    ++column;
  }
}

QString TGridArrayWrapper::FieldAliasToLocalizedFieldTitle(const QString& AAlias) const {
  TFieldType type = TFieldType::ftUnknown;
  QString table;
  QString field;
  // Splits the label into its three parts; the type is not needed for a title.
  ParseColumnLabel(AAlias, type, table, field);
  const QString fieldTitle = TranslateFieldTitle(field, FAliasIsFieldPath);
  if (table.isEmpty() || table == FHiddenTablePrefix)
    return fieldTitle;
  // Both titles go in with one arg call, so a "%1" or "%2" inside a translated title is not
  // replaced in turn.
  return QStringLiteral("%1: %2").arg(TranslateFieldTitle(table, FAliasIsFieldPath), fieldTitle);
}

void TGridArrayWrapper::MapField(int AIndex, const QString& ASourceAlias) {
  TFieldType type = TFieldType::ftUnknown;
  QString table;
  QString field;
  ParseColumnLabel(ASourceAlias, type, table, field);
  // The title is made from the whole label, so it can carry the table's title, while type, field
  // and table are stored separately.
  SetColumnParams(AIndex, FieldAliasToLocalizedFieldTitle(ASourceAlias), type, field, table);
}
