#pragma once

#include "FormatSettings.h"
#include "Sheet.h"

#include <QHash>
#include <QStringList>
#include <cstdint>
#include <vector>

// The cells of one sheet, stored compactly: one small record per cell that holds a value, rows
// found through an index of row starts.
class TSheetCells {
public:
  // Cells come in row order and, within a row, in column order; an empty value is not stored.
  // Raises EWorkbookError for a cell out of order or outside the sheet's limits.
  void Add(int ARow, int ACol, TSheetValueKind AKind, bool AIsFormula, int AFormatIndex,
           double ANumber, uint32_t AStringId);
  void AddMerged(const TSheetRange& ARange);
  void AddTable(const TSheetRange& ARange) { FTables.push_back(ARange); }
  void SetAutoFilter(const TSheetRange& ARange) { FAutoFilter = ARange; }
  // Ends the building: the row index and the merged-range lookup.
  void Finish();

  int RowCount() const { return FRowCount; }
  int ColCount() const { return FColCount; }
  struct TStored {
    double Number = 0;     // Number and Boolean
    uint32_t StringId = 0; // Text and Error: an id of the workbook's string pool
    uint32_t FormatIndex = 0;
    uint16_t Col = 0;
    TSheetValueKind Kind = TSheetValueKind::Empty;
    bool IsFormula = false;
  };
  // Null for a cell without a value.
  const TStored* Find(int ARow, int ACol) const;
  TSheetRange MergedRange(int ARow, int ACol) const;
  const std::vector<TSheetRange>& Tables() const { return FTables; }
  const std::optional<TSheetRange>& AutoFilter() const { return FAutoFilter; }

private:
  std::vector<TStored> FCells;
  // FRowStarts[r - 1] is the first cell of row r; Finish adds the end of the last row.
  std::vector<uint32_t> FRowStarts;
  int FRowCount = 0;
  int FColCount = 0;
  int FLastRow = 0;
  int FLastCol = 0;
  // Sorted by top row; FMergedReach[i] is the lowest bottom row among the first i + 1 ranges.
  std::vector<TSheetRange> FMerged;
  std::vector<int> FMergedReach;
  std::vector<TSheetRange> FTables;
  std::optional<TSheetRange> FAutoFilter;
};

// A workbook read whole into memory by one of the readers, with one active sheet.
class TWorkbook final : public ISheet {
public:
  explicit TWorkbook(FormatSettings ASettings = {});

  // Building, by the readers.
  uint32_t AddString(const QString& AText);
  uint32_t StringCount() const { return uint32_t(FStrings.size()); }
  // The number format id of each cell format index, and the workbook's own codes by id; other
  // ids are built in, and General when unknown.
  void SetCellFormats(const std::vector<int>& AFormatIds, const QHash<int, QString>& ACustomCodes);
  void SetDate1904(bool AValue) { FDate1904 = AValue; }
  TSheetCells& AddSheet(const QString& AName);
  const FormatSettings& Settings() const { return FSettings; }

  int SheetCount() const override { return int(FSheets.size()); }
  QString SheetName(int AIndex) const override;
  int ActiveSheet() const override { return FActive; }
  void SetActiveSheet(int AIndex) override;
  bool SetActiveSheetByName(const QString& AName) override;
  int RowCount() const override { return Active() ? Active()->RowCount() : 0; }
  int ColCount() const override { return Active() ? Active()->ColCount() : 0; }
  TSheetCell Cell(int ARow, int ACol) const override;
  QString DisplayedText(int ARow, int ACol) const override;
  QString FormatCode(int AFormatIndex) const override;
  bool FormatIsDateTime(int AFormatIndex) const override;
  TSheetRange MergedRange(int ARow, int ACol) const override;
  std::vector<TSheetRange> Tables() const override;
  std::optional<TSheetRange> AutoFilter() const override;
  bool Date1904() const override { return FDate1904; }

private:
  struct TSheetEntry {
    QString Name;
    TSheetCells Cells;
  };
  const TSheetCells* Active() const;

  FormatSettings FSettings;
  QStringList FStrings;
  QStringList FFormatCodes;
  std::vector<bool> FFormatIsDateTime;
  bool FDate1904 = false;
  std::vector<TSheetEntry> FSheets;
  int FActive = 0;
};
