#pragma once

// What the editor does to its session when it opens, before the user edits anything.

#include "EditorConditions.h"
#include "EditorSession.h"

struct TEditorStart {
  int ShownFilter = -1;          // the filter shown first; -1 without filters
  TKDXPlanParam* Plan = nullptr; // the plan shown first; none for an engine without columns
};

// Prepares the scoring bases and the plans, and finds the filter to show.
TEditorStart StartEditing(TEditorSession& ASession, const std::vector<TEditorColumn>& AColumns);
