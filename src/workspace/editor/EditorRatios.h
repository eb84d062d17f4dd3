#pragma once

// The custom ratios grid: one row per ratio, one cell per column, as plain texts; the entries
// of its drop-downs and one operation per choice, typed cell and button.

#include "EditorSession.h"

#include <QStringList>
#include <optional>
#include <vector>

enum class TRatioColumn {
  Name,
  Filter,
  Type,
  Period,
  SumParam,
  DateParam,
  UniqueBy,
  Symbol,
  Value1,
  Ratio1,
  Function,
  Ratio2,
  Value2,
  SumParam2,
  Conversion,
  PlanParam,
  PlanRatio,
  Text,
  Scoring,
  FromAnotherFile,
  IF,
  ElementID,
  HideBars,
  Color
};
constexpr int RatioColumnCount = int(TRatioColumn::Color) + 1;

// A ratio of another open engine that a custom ratio may show.
struct TLinkedRatio {
  QString Project; // the engine's project file name
  QString Ratio;
};

// What the drop-downs offer besides the model: the engine's columns, the other engines'
// ratios and the figures of the plan shown on the Plans tab.
struct TRatioChoices {
  QStringList Columns;     // every column, in data order
  QStringList SumColumns;  // columns usable as sums
  QStringList TimeColumns; // columns usable as dates
  std::vector<TLinkedRatio> Linked;
  QStringList PlanFigures;
};

// The row whose IF table "Colors and IF settings" opens for an engine ratio: the place of the
// custom ratio it was built from (AElement, an element of the project model) in the model's
// list; -1 for an engine ratio not built from a custom ratio. The session's rows follow the
// model's order until the first edit.
int IFTableRowOf(const TKDXKdxFile& AFile, const TKDXRatio* AElement);

// The cells of a ratio's row, one per column.
QStringList RatioRow(const TKDXRatio& ARatio, const FormatSettings& AFormat);
std::vector<QStringList> FillRatiosGrid(TEditorSession& ASession);

// The entries of a column's drop-down; empty for columns without one.
QStringList FillCombo(TEditorSession& ASession, TRatioColumn AColumn,
                      const TRatioChoices& AChoices);
// An empty entry, the columns, then "All dates".
QStringList FillComboParameters(const QStringList& AColumns);

enum class TRatioChoice { Stored, Ignored, StoredUnsavedLink };
// Stores the drop-down entry at AEntry of the column for the ratio at ARow: the position for
// enumerations, the text for names. A link to a project not saved as a project file is stored
// and answered StoredUnsavedLink.
TRatioChoice ChooseRatioEntry(TEditorSession& ASession, int ARow, TRatioColumn AColumn, int AEntry,
                              const TRatioChoices& AChoices);

// A typed cell ("Name", "Symbol", "Value 1", "Value 2", "List Element ID") or the "Hide bars"
// box. Whether something was stored.
bool EditRatioCell(TEditorSession& ASession, int ARow, TRatioColumn AColumn, const QString& AText);
bool SetHideBars(TEditorSession& ASession, int ARow, bool AHide);

// A colour chosen in the picker (none for no colour) stored in the ratio's Color.
bool SetRatioColor(TEditorSession& ASession, int ARow, std::optional<uint32_t> AArgb);
// The colour's stored text: its name when it has one, else "#" and eight hex digits, alpha
// first; empty for no colour.
QString ColorText(std::optional<uint32_t> AArgb);
// The colour of a stored text, in either form; none for an empty or unknown text.
std::optional<uint32_t> ReadColorText(const QString& AText);

// "Add" and "Copy" put the ratio at the top, "Add down" at the end; the new ratio is named
// "New ratio" made free. The new row, or -1.
int AddRatio(TEditorSession& ASession);
int CopyRatio(TEditorSession& ASession, int ARow);
int AddRatioDown(TEditorSession& ASession);
enum class TRatioDelete { Deleted, Referenced, NotAllowed };
TRatioDelete DeleteRatio(TEditorSession& ASession, int ARow);
void DeleteAllRatios(TEditorSession& ASession);
// Swaps the ratio with its neighbour; the ratio's new row, or -1 when it did not move.
int MoveRatioUp(TEditorSession& ASession, int ARow);
int MoveRatioDown(TEditorSession& ASession, int ARow);
