#pragma once

// The filter list of the editor and the scoring settings of a filter: one operation per button
// and box. Indexes are positions in the session's filter list; operations given an index
// outside it do nothing.

#include "EditorSession.h"

#include <QStringList>
#include <optional>

// The text of a filter's list item: for QUALITY ratings a filter with points other than 0 and
// the marker shows them first ("+5 Name", "-2 Name").
QString FilterItemText(const TKDXFilter& AFilter, TRatingType ARating);

// The colours of a list item, ARGB; none for the standard look.
struct TFilterItemLook {
  uint32_t Background = 0;
  uint32_t Text = 0;
};
std::optional<TFilterItemLook> FilterItemLook(const TKDXFilter& AFilter, TRatingType ARating,
                                              double ABaseProbability, bool ASelected);

// The filter shown when the editor opens: the one the working view names, else the first;
// -1 without filters.
int FilterShownAtOpen(TEditorSession& ASession);

// Prepares the scoring bases when the editor opens: for SCORING ratings a base probability
// without a value becomes 10, a base sum without a value 0.
void PrepareScoringBases(TEditorSession& ASession);

// The names offered for a new filter, for a copy of the filter at AIndex; made free.
QString NewFilterName(TEditorSession& ASession);
QString CopyFilterName(TEditorSession& ASession, int AIndex);

// "Add" and "Copy" with the answer of the name box (none when it was cancelled): the filter is
// appended under the answer made free. The new index, or -1 when nothing was added.
int AddFilter(TEditorSession& ASession, const std::optional<QString>& AAnswer);
int CopyFilter(TEditorSession& ASession, int AIndex, const std::optional<QString>& AAnswer);

enum class TFilterDelete { Deleted, Referenced, NotAllowed };
// Deletes a filter other than the first that no custom ratio counts in.
TFilterDelete DeleteFilter(TEditorSession& ASession, int AIndex);

// Moves a filter from one place to another; the first filter stays first. Whether it moved.
bool MoveFilter(TEditorSession& ASession, int AFrom, int ATo);
bool MoveFilterUp(TEditorSession& ASession, int AIndex);
bool MoveFilterDown(TEditorSession& ASession, int AIndex);

// "Clear": removes every condition of the filter.
void ClearFilter(TEditorSession& ASession, int AIndex);

// "Inherit from filter": an empty entry, then the filters before this one.
QStringList InheritEntries(TEditorSession& ASession, int AIndex);

// Choosing entry AEntry of "Inherit from filter" (the empty entry stores an empty name).
bool ChooseInheritsFilter(TEditorSession& ASession, int AIndex, int AEntry);

// What the scoring boxes show for a filter.
struct TScoringBoxes {
  QString Probability;
  QString Priority;
  QString Sum;
  QString SumPriority;
  TAim Aim = TAim::None;
  QString Points;
};
TScoringBoxes ScoringBoxes(const TKDXFilter& AFilter, const FormatSettings& AFormat);

enum class TScoringBox { Probability, Priority, Sum, SumPriority };
// A typed scoring box: a number is stored, an emptied box stores the no-value marker, any other
// text stores nothing. Whether it was stored.
bool SetScoringBox(TKDXFilter& AFilter, TScoringBox ABox, QStringView AText,
                   const FormatSettings& AFormat);
// "Aim": "Aim" and "Anti-aim" also set the probability to 100.
void SetAim(TKDXFilter& AFilter, TAim AAim);
// "Points": a whole number in range is stored, an emptied box stores 0. Whether it was stored.
bool SetPoints(TKDXFilter& AFilter, QStringView AText);

enum class TBaseScoringBox { Probability, Sum };
bool SetBaseScoringBox(TEditorSession& ASession, TBaseScoringBox ABox, QStringView AText);

// The editor's "OK" for the shown filter: its empty conditions go; a shown filter named
// "Filter" sets or clears the working view's filter; a working view naming no filter is cleared.
void FinishFilters(TEditorSession& ASession, int AShownIndex);

// Whether a character may be typed into a number box, and into the "Points" box.
bool IsNumberBoxChar(QChar AChar);
bool IsPointsBoxChar(QChar AChar);
