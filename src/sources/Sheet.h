#pragma once

// A workbook as the spreadsheet document reads it: its sheets, one of them active, and the cells
// of the active sheet with their values, number formats and displayed texts. Rows and columns
// are counted from 1.

#include "ovException.h"

#include <QString>
#include <optional>
#include <vector>

// The largest sheet a workbook holds.
inline constexpr int SheetMaxRows = 1048576;
inline constexpr int SheetMaxCols = 16384;

enum class TSheetValueKind : uint8_t { Empty, Number, Text, Boolean, Error };

// A cell's value; a formula cell holds its cached result.
struct TSheetCell {
  TSheetValueKind Kind = TSheetValueKind::Empty;
  bool IsFormula = false;
  // The cell format (XF) index; 0 is the workbook's default format.
  int FormatIndex = 0;
  double Number = 0; // Number; Boolean as 0 or 1
  QString Text;      // Text; Error as its code, such as "#DIV/0!"
};

// A rectangle of cells, corners included.
struct TSheetRange {
  int Top = 0;
  int Left = 0;
  int Bottom = 0;
  int Right = 0;

  int RowCount() const { return Bottom - Top + 1; }
  int ColCount() const { return Right - Left + 1; }
  bool Contains(int ARow, int ACol) const {
    return ARow >= Top && ARow <= Bottom && ACol >= Left && ACol <= Right;
  }
  bool operator==(const TSheetRange&) const = default;
};

// A file that is no workbook, or one that breaks the format or the reader's size limits.
class EWorkbookError : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EWorkbookError"); }
};

class ISheet {
public:
  virtual ~ISheet() = default;

  virtual int SheetCount() const = 0;
  // Sheets in workbook order, counted from 0.
  virtual QString SheetName(int AIndex) const = 0;
  virtual int ActiveSheet() const = 0;
  virtual void SetActiveSheet(int AIndex) = 0;
  // False, and the active sheet stays, when no sheet has the name.
  virtual bool SetActiveSheetByName(const QString& AName) = 0;

  // The last row and column of the active sheet that hold a value; 0 for an empty sheet.
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  virtual TSheetCell Cell(int ARow, int ACol) const = 0;
  // The cell as the user sees it: its value shown with its number format.
  virtual QString DisplayedText(int ARow, int ACol) const = 0;
  // The number format code of a cell format index ("General", "0.00", "dd.mm.yyyy", ...).
  virtual QString FormatCode(int AFormatIndex) const = 0;
  virtual bool FormatIsDateTime(int AFormatIndex) const = 0;
  // The merged range that holds the cell; the cell itself when it is not merged.
  virtual TSheetRange MergedRange(int ARow, int ACol) const = 0;
  // The defined tables of the active sheet, in workbook order.
  virtual std::vector<TSheetRange> Tables() const = 0;
  virtual std::optional<TSheetRange> AutoFilter() const = 0;
  virtual bool Date1904() const = 0;
};
