/*
 * Keeps two chart kinds per frame, one for a selected parameter and one for any other selection.
 * SetChartStyle moves the selection first and then stores the kind by what is selected afterwards;
 * FitChartStylesToComparison leaves the selection alone and swaps only the kinds.
 */
#include "ChartStyle.h"

#include "ChartModel.h"
#include "Cluster.h"
#include "Parameter.h"

void SetChartStyle(TFrameState& AState, TChartStyle AKind, TCluster& AWhole) {
  TFrameSelection& selection = AState.Selection;
  switch (ChartKindSubject(AKind)) {
  case TChartSubject::Segment:
    if (selection.SelectedType() == TSelectedType::Parameter) {
      const std::vector<TCluster*>& segments = selection.SelectedParam()->Clusters();
      selection.Select(segments.empty() ? &AWhole : segments.front());
    }
    break;
  case TChartSubject::Parameter:
    if (TCluster* segment = selection.SelectedCluster(); segment && segment->Parameter())
      selection.Select(segment->Parameter());
    break;
  case TChartSubject::Nothing:
    break;
  }
  // The type is read again because the switch may have moved the selection: a segment kind chosen
  // on a parameter ends up in DiagramClusterType.
  if (selection.SelectedType() == TSelectedType::Parameter)
    AState.DiagramParameterType = AKind;
  else
    AState.DiagramClusterType = AKind;
}

void FitChartStylesToComparison(TFrameState& AState, bool AIsCompare) {
  if (AIsCompare) {
    if (AState.Selection.SelectedType() == TSelectedType::Cluster)
      AState.DiagramClusterType = TChartStyle::CompareLines;
    else
      AState.DiagramParameterType = TChartStyle::CompareHistogram;
    return;
  }
  if (AState.DiagramParameterType == TChartStyle::CompareHistogram)
    AState.DiagramParameterType = TChartStyle::Pie;
  if (AState.DiagramClusterType == TChartStyle::CompareLines)
    AState.DiagramClusterType = TChartStyle::Line;
}
