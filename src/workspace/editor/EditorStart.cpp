/*
 * Runs the opening steps in a fixed order: scoring bases, shown filter, then plans, since braced
 * initializers run left to right.
 */
#include "EditorStart.h"

#include "EditorFilters.h"
#include "EditorPlans.h"

TEditorStart StartEditing(TEditorSession& ASession, const std::vector<TEditorColumn>& AColumns) {
  PrepareScoringBases(ASession);
  return TEditorStart{.ShownFilter = FilterShownAtOpen(ASession),
                      .Plan = PreparePlans(ASession, AColumns)};
}
