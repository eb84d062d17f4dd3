/*
 * Checks that choosing a chart kind moves the selection to something that kind can draw. Each case
 * selects a parameter or a cluster in a fresh frame state, calls SetChartStyle and reads back both
 * selection and kind. The state keeps one diagram type for parameters and one for clusters, so the
 * selection decides which of them is set.
 */
#include "ChartStyle.h"

#include "Cluster.h"
#include "ExampleProjectTest.h"

namespace {

class ChartStyleTest : public TExampleProjectTest {};

TEST_F(ChartStyleTest, TheSelectionFollowsTheKindAndKeepsIt) {
  TParameter& manager = Column("Manager");
  TCluster* first = manager.Clusters().front();
  TCluster* second = manager.Clusters().at(1);
  // A parameter without a first segment to offer: for a Line the selection falls back to the
  // cluster of the whole project, which is passed to SetChartStyle.
  TParameter empty(Fin());
  struct Case {
    std::variant<TParameter*, TCluster*> Selected;
    TChartStyle Kind;
    std::variant<TParameter*, TCluster*> Expected;
  };
  // From a parameter, segment kinds go to its first cluster; from a cluster, parameter kinds go to
  // the parameter it belongs to. A selection that already suits the kind stays, so second is not
  // replaced by first.
  const Case cases[] = {
      {&manager, TChartStyle::Line, first},       {&manager, TChartStyle::CompareLines, first},
      {&manager, TChartStyle::MultiRatio, first}, {&empty, TChartStyle::Line, &Fin().All()},
      {&manager, TChartStyle::Pie, &manager},     {second, TChartStyle::Line, second},
      {second, TChartStyle::Pie, &manager},       {second, TChartStyle::CompareHistogram, &manager},
      {second, TChartStyle::MultiLine, &manager}, {second, TChartStyle::Bar, second},
      {&manager, TChartStyle::Bar, &manager},
  };
  for (const Case& c : cases) {
    TFrameState state;
    std::visit([&](auto* AObject) { state.Selection.Select(AObject); }, c.Selected);
    SetChartStyle(state, c.Kind, Fin().All());
    const bool isParameter = std::holds_alternative<TParameter*>(c.Expected);
    if (isParameter) {
      EXPECT_EQ(state.Selection.SelectedType(), TSelectedType::Parameter);
      EXPECT_EQ(state.Selection.SelectedParam(), std::get<TParameter*>(c.Expected));
    } else {
      EXPECT_EQ(state.Selection.SelectedCluster(), std::get<TCluster*>(c.Expected));
    }
    EXPECT_EQ(state.ChartStyle(), c.Kind) << static_cast<int>(c.Kind);
    // The diagram type of the side that is not selected must still have its default, so choosing a
    // kind for a parameter does not change the one for clusters, and the other way round.
    EXPECT_EQ(isParameter ? state.DiagramClusterType : state.DiagramParameterType,
              isParameter ? TFrameState().DiagramClusterType : TFrameState().DiagramParameterType);
  }
}

} // namespace
