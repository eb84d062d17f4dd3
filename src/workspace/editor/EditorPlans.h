#pragma once

// The Plans tab: the plan of one column as a grid of its segments (rows) and plan figures
// (columns after "Name"), and its edits.

#include "EditorConditions.h"
#include "EditorSession.h"

#include <QStringList>
#include <vector>

// The first rows of a plan ("Total" and "Default"): their names stay and "Clear" keeps them.
constexpr int FixedPlanRows = 2;

struct TPlanGrid {
  QStringList Headers;           // "Name", then the plan's figures
  std::vector<QStringList> Rows; // one per plan segment: its name, then its values
};

// Appends the standard plan of a column: the segments "Total" and "Default" and the figures
// "Sum", "Count", "Others", "Plan 2" to "Plan 6".
TKDXPlanParam& AddDefaultPlanParam(TEditorSession& ASession, const QString& AColumn);

// The plan shown when the editor opens: the first plan; a model without plans first gets the
// standard plan of the column "Responsible", else of the first column. None for an engine
// without columns.
TKDXPlanParam* PreparePlans(TEditorSession& ASession, const std::vector<TEditorColumn>& AColumns);

// The plan of the column chosen in the column box, made when there is none.
TKDXPlanParam& ChoosePlanColumn(TEditorSession& ASession, const QString& AColumn);

// The grid of a plan. The segments of the plan's column (none when the engine lacks it) that
// the plan has not yet are appended first, while the plan holds 50 segments or fewer.
TPlanGrid FillPlan(TEditorSession& ASession, TKDXPlanParam& APlan, const TEditorColumn* AColumn);

// A typed cell: the name of a segment after the first two, or a value (an emptied cell or a
// text that is no number stores the no-value marker). Whether something was stored.
bool EditPlanCell(TEditorSession& ASession, TKDXPlanParam& APlan, int ARow, int AColumn,
                  const QString& AText);

// "Clear": the segments after the first two that the column no longer has go; a plan whose
// column is gone stays as it is.
void ClearPlan(TKDXPlanParam& APlan, const TEditorColumn* AColumn);
