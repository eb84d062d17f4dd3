/*
 * Holds a workbook in memory and answers questions about its active sheet. A reader adds strings
 * and cell formats to the workbook, then adds each sheet, fills it in ascending cell order and
 * finishes it; lookups work only after that. Cells keep a string id and a format index instead of
 * texts, and the workbook resolves both when a cell is asked for. Rows and columns count from 1,
 * sheets, formats and string ids from 0.
 */
#include "Workbook.h"

#include "SheetNumberFormat.h"

#include <algorithm>

void TSheetCells::Add(int ARow, int ACol, TSheetValueKind AKind, bool AIsFormula, int AFormatIndex,
                      double ANumber, uint32_t AStringId) {
  if (ARow < 1 || ARow > SheetMaxRows || ACol < 1 || ACol > SheetMaxCols)
    throw EWorkbookError(QStringLiteral("Cell %1:%2 lies outside the sheet").arg(ARow).arg(ACol));
  if (ARow < FLastRow || (ARow == FLastRow && ACol <= FLastCol))
    throw EWorkbookError(QStringLiteral("Cell %1:%2 is out of order").arg(ARow).arg(ACol));
  // An empty cell is checked for place and order but does not move the last position or extend the
  // row and column counts.
  if (AKind == TSheetValueKind::Empty)
    return;
  // Each row up to this one that has no start yet gets the current cell count, so skipped rows
  // become empty spans. With two cells in row 1 and the next in row 4 the starts are 0, 2, 2, 2.
  while (FRowStarts.size() < size_t(ARow))
    FRowStarts.push_back(uint32_t(FCells.size()));
  FLastRow = ARow;
  FLastCol = ACol;
  FColCount = std::max(FColCount, ACol);
  FCells.push_back(
      {ANumber, AStringId, uint32_t(std::max(AFormatIndex, 0)), uint16_t(ACol), AKind, AIsFormula});
}

void TSheetCells::AddMerged(const TSheetRange& ARange) {
  if (ARange.Top < 1 || ARange.Left < 1 || ARange.Bottom > SheetMaxRows ||
      ARange.Right > SheetMaxCols || ARange.Bottom < ARange.Top || ARange.Right < ARange.Left)
    throw EWorkbookError(QStringLiteral("A merged range lies outside the sheet"));
  FMerged.push_back(ARange);
}

// Call it once, after the last Add: until then RowCount is 0 and Find returns null, and a second
// call would add another end entry and count it as a row.
void TSheetCells::Finish() {
  // The end of the last row closes the row starts.
  FRowCount = int(FRowStarts.size());
  FRowStarts.push_back(uint32_t(FCells.size()));
  std::sort(FMerged.begin(), FMerged.end(),
            [](const TSheetRange& a, const TSheetRange& b) { return a.Top < b.Top; });
  // A running maximum of the bottom rows: ranges ending at rows 10, 3 and 5, in order of their top
  // rows, give 10, 10, 10. It tells MergedRange when no earlier range can reach a row.
  FMergedReach.clear();
  int reach = 0;
  for (const TSheetRange& range : FMerged)
    FMergedReach.push_back(reach = std::max(reach, range.Bottom));
}

const TSheetCells::TStored* TSheetCells::Find(int ARow, int ACol) const {
  if (ARow < 1 || ARow > RowCount())
    return nullptr;
  // The entry after a row's start is its end, for the last row too because Finish added one. An
  // empty row has both equal and finds nothing.
  const auto first = FCells.begin() + FRowStarts[size_t(ARow - 1)];
  const auto last = FCells.begin() + FRowStarts[size_t(ARow)];
  const auto found = std::lower_bound(first, last, ACol,
                                      [](const TStored& cell, int col) { return cell.Col < col; });
  return found != last && found->Col == ACol ? &*found : nullptr;
}

TSheetRange TSheetCells::MergedRange(int ARow, int ACol) const {
  // Ranges that start at or above the row, walked upward while one of them may still reach it.
  auto i = std::upper_bound(FMerged.begin(), FMerged.end(), ARow,
                            [](int row, const TSheetRange& range) { return row < range.Top; }) -
           FMerged.begin();
  // The walk stops at the first entry whose reach is above the row, since all ranges before it end
  // above the row as well.
  while (i-- > 0 && FMergedReach[size_t(i)] >= ARow)
    if (FMerged[size_t(i)].Contains(ARow, ACol))
      return FMerged[size_t(i)];
  // A cell outside every merged range is its own range of one cell.
  return {ARow, ACol, ARow, ACol};
}

TWorkbook::TWorkbook(FormatSettings ASettings) : FSettings(std::move(ASettings)) {
  // Puts General in as format 0, so FormatCode has a first entry to fall back on even if no reader
  // sets formats.
  SetCellFormats({}, {});
}

uint32_t TWorkbook::AddString(const QString& AText) {
  FStrings << AText;
  return uint32_t(FStrings.size() - 1);
}

void TWorkbook::SetCellFormats(const std::vector<int>& AFormatIds,
                               const QHash<int, QString>& ACustomCodes) {
  const QString general = BuiltInNumberFormat(0, FSettings);
  FFormatCodes.clear();
  for (const int id : AFormatIds) {
    // The workbook's own code goes before the built-in one for the same id; an id that yields
    // neither gets General. One entry is added per id, so positions match the cells' format
    // indexes.
    QString code = ACustomCodes.value(id);
    if (code.isEmpty())
      code = BuiltInNumberFormat(id, FSettings);
    FFormatCodes << (code.isEmpty() ? general : code);
  }
  // Cells name format 0 when a workbook lists none.
  if (FFormatCodes.isEmpty())
    FFormatCodes << general;
  // Worked out once per format here, so that asking about a cell's format needs no parsing of its
  // code.
  FFormatIsDateTime.clear();
  for (const QString& code : FFormatCodes)
    FFormatIsDateTime.push_back(NumberFormatIsDateTime(code));
}

// The reference points into a vector and is good only until the next AddSheet, which may move the
// sheets; fill and finish one sheet before adding another.
TSheetCells& TWorkbook::AddSheet(const QString& AName) {
  FSheets.push_back({AName, {}});
  return FSheets.back().Cells;
}

QString TWorkbook::SheetName(int AIndex) const {
  return AIndex >= 0 && AIndex < SheetCount() ? FSheets[size_t(AIndex)].Name : QString();
}

// An index outside the sheets is ignored and the active sheet stays as it was.
void TWorkbook::SetActiveSheet(int AIndex) {
  if (AIndex >= 0 && AIndex < SheetCount())
    FActive = AIndex;
}

bool TWorkbook::SetActiveSheetByName(const QString& AName) {
  for (int i = 0; i < SheetCount(); ++i)
    if (FSheets[size_t(i)].Name == AName) {
      FActive = i;
      return true;
    }
  return false;
}

const TSheetCells* TWorkbook::Active() const {
  return FSheets.empty() ? nullptr : &FSheets[size_t(FActive)].Cells;
}

TSheetCell TWorkbook::Cell(int ARow, int ACol) const {
  const TSheetCells::TStored* stored = Active() ? Active()->Find(ARow, ACol) : nullptr;
  if (!stored)
    return {};
  TSheetCell cell{stored->Kind, stored->IsFormula, int(stored->FormatIndex), stored->Number, {}};
  // Only texts and errors have a string id. In other cells it is 0, which would name the first
  // string of the pool.
  if (stored->Kind == TSheetValueKind::Text || stored->Kind == TSheetValueKind::Error)
    cell.Text = FStrings.value(qsizetype(stored->StringId));
  return cell;
}

QString TWorkbook::DisplayedText(int ARow, int ACol) const {
  const TSheetCell cell = Cell(ARow, ACol);
  switch (cell.Kind) {
  case TSheetValueKind::Number:
    return FormatSheetNumber(cell.Number, FormatCode(cell.FormatIndex), FDate1904, FSettings);
  case TSheetValueKind::Text:
    return FormatSheetText(cell.Text, FormatCode(cell.FormatIndex));
  case TSheetValueKind::Boolean:
    // Booleans and errors are shown without regard to the cell's number format.
    return cell.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  case TSheetValueKind::Error:
    return cell.Text;
  case TSheetValueKind::Empty:
    break;
  }
  return {};
}

QString TWorkbook::FormatCode(int AFormatIndex) const {
  // An index outside the list is treated as format 0, while FormatIsDateTime answers false for it.
  return AFormatIndex >= 0 && AFormatIndex < FFormatCodes.size() ? FFormatCodes[AFormatIndex]
                                                                 : FFormatCodes.front();
}

bool TWorkbook::FormatIsDateTime(int AFormatIndex) const {
  return AFormatIndex >= 0 && size_t(AFormatIndex) < FFormatIsDateTime.size() &&
         FFormatIsDateTime[size_t(AFormatIndex)];
}

TSheetRange TWorkbook::MergedRange(int ARow, int ACol) const {
  return Active() ? Active()->MergedRange(ARow, ACol) : TSheetRange{ARow, ACol, ARow, ACol};
}

std::vector<TSheetRange> TWorkbook::Tables() const {
  return Active() ? Active()->Tables() : std::vector<TSheetRange>{};
}

std::optional<TSheetRange> TWorkbook::AutoFilter() const {
  return Active() ? Active()->AutoFilter() : std::nullopt;
}
