#pragma once

// The conditions grid of a filter: one row per column, as plain data, and the edits of its
// cells, drop-downs and segments panel.

#include "FormatSettings.h"
#include "KDXFilter.h"
#include "Parameter.h"

#include <QStringList>
#include <vector>

// A column of the engine as the editor sees it: its segments in the column's order (for a
// funnel-stage column the longer of its current and initial lists).
struct TEditorColumn {
  QString Name;
  TParameterType Type = TParameterType::ptString;
  QStringList Segments;
};

struct TConditionRow {
  QString Parameter;
  QString Segments;
  QString Condition;
  QString Value;
  QString DateRange;
  bool Exclude = false;
  bool EmptyInclude = false;
  bool ORCondition = false;

  friend bool operator==(const TConditionRow&, const TConditionRow&) = default;
};

enum class TConditionRows { AllParameters, UsedInFilter };

// The row of one condition.
TConditionRow ConditionRow(const TKDXParameter& ACondition, const FormatSettings& AFormat);
// The rows of the grid: every column, filled from its condition where the filter has one, or
// the filter's conditions only.
std::vector<TConditionRow> ConditionRows(const TKDXFilter& AFilter,
                                         const std::vector<TEditorColumn>& AColumns,
                                         TConditionRows AMode, const FormatSettings& AFormat);

// The row that a selected row index stands for: -1 (nothing selected) outside the grid.
int ConditionRowToSelect(int AIndex, const std::vector<TConditionRow>& ARows);

// The condition of a row's column, appended (empty) when the filter has none.
TKDXParameter& ConditionOfRow(TKDXFilter& AFilter, const QString& AParameter);
// The column of that name, ignoring case; none when the engine has no such column.
const TEditorColumn* FindEditorColumn(const std::vector<TEditorColumn>& AColumns,
                                      const QString& AName);

// The conditions a column type offers, in the order of the "Condition" drop-down.
std::vector<TCondition> ConditionChoices(TParameterType AType);

// The drop-downs of a row: "Condition", "Date range", and "Value" of a date column.
enum class TConditionDropDown { Condition, DateRange, ValueDate };
// The entries of a drop-down for a column type; "Date range" and "Value" in enumeration order.
QStringList ConditionDropDownTexts(TConditionDropDown ADropDown, TParameterType AType);
// Stores entry AEntry of the drop-down: the condition it stands for, or the position. Whether
// it was stored.
bool ChooseConditionEntry(TKDXParameter& ACondition, TConditionDropDown ADropDown,
                          TParameterType AType, int AEntry);

// A typed "Value" of a column that is not a date: numbers for numerical columns (other texts
// store nothing), the text for other columns. Whether something was stored.
bool SetConditionValue(TKDXParameter& ACondition, const TEditorColumn* AColumn, QStringView AText,
                       const FormatSettings& AFormat);
// "Include empty" is for date columns only; what the box shows afterwards.
bool SetIncludeEmpty(TKDXParameter& ACondition, const TEditorColumn* AColumn, bool AChecked);

// An entry of the segments panel.
struct TSegmentEntry {
  QString Name;
  bool Ticked = false;
  friend bool operator==(const TSegmentEntry&, const TSegmentEntry&) = default;
};
// The condition's segments, ticked, then the column's other segments up to the first one past
// position 1300 of the column; nothing (no panel) for a column without segments.
std::vector<TSegmentEntry> SegmentEntries(const TKDXParameter& ACondition,
                                          const TEditorColumn& AColumn);
// "Apply": the condition's segments become the ticked entries, in list order.
void ApplySegments(TKDXParameter& ACondition, const std::vector<TSegmentEntry>& AEntries);

// "Edit as text": the lines of the text (CR LF, LF or CR) without empty and blank ones, sorted
// ignoring case, the first of names equal ignoring case kept.
QStringList SegmentsFromText(const QString& AText);
// The text the editor starts with: one segment per line.
QString SegmentsAsText(const TKDXParameter& ACondition);
