/*
 * Checks how one board cell's state is read from an engine, a funnel, a selection and a hover
 * point that the fixture gathers in one context. SetUp loads three deals and points the context at
 * the fixture's own objects, so a test changes Selection or Context and the next State call sees
 * it. Expected values come from the same engine or are worked out from the three rows. The last
 * test adds a figure cache to the context and checks when its entries are reused and when they are
 * dropped.
 */
#include "BoardCellState.h"
#include "Cluster.h"
#include "EngineFixture.h"
#include "Parameter.h"
#include "Ratio.h"
#include "ovConstants.h"

#include <gtest/gtest.h>

namespace {

// Manager column 1 with a data segment named like the whole, stage column 2.
class BoardCellStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadFixture(*Engine.Fin,
                {{"2024-01-02", "Ann", "New", "100", ""},
                 {"2024-01-03", GlobalStrings.CurrentPeriod, "Won", "200", ""},
                 {"2024-01-04", "Ann", "Won", "50", ""}});
    // The context holds plain pointers into this fixture, so Engine, Funnel and Selection have to
    // outlive every read made through it.
    Context.Fin = Engine.Fin.get();
    Context.StatusesFunnel = &Funnel;
    Context.Selection = &Selection;
  }

  // Rows are looked up by name because the order of segments is up to the engine. A missing name
  // gives -1, so a caller that indexes with the result needs the name to be in the fixture.
  int RowOf(int AColumn, const QString& AName) const {
    const auto& clusters = Engine.Fin->Parameters()[std::size_t(AColumn)]->Clusters();
    for (std::size_t i = 0; i < clusters.size(); ++i)
      if (clusters[i]->Name() == AName)
        return int(i);
    return -1;
  }

  TBoardCellState State(int AColumn, int ARow, TBoardCellFlags AFlags = {}) const {
    // A missing cell is reported by the expectation and then replaced by an empty state, so the
    // test can go on without reading an empty optional.
    const auto state = ReadBoardCellState(Context, AColumn, ARow, QRectF(3, 3, 344, 14), AFlags, 0);
    EXPECT_TRUE(state.has_value());
    return state.value_or(TBoardCellState{});
  }

  TFixtureEngine Engine;
  // Only "Won" is listed, which leaves "New" as a stage segment without a status.
  std::map<QString, TStatusInfo> Funnel{{"Won", {.Sort = 2, .Phase = TCrmStatusPhase::Won}}};
  TFrameSelection Selection;
  TBoardContext Context;
};

TEST_F(BoardCellStateTest, OutsideTheParametersAndSegmentsThereIsNoCell) {
  const int segments = int(Engine.Fin->Parameters()[1]->Clusters().size());
  // The four pairs sit just outside each edge: the column before the first and the one after the
  // last, then the same for the rows of column 1.
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{
           {-1, 0}, {int(Engine.Fin->Parameters().size()), 0}, {1, -1}, {1, segments}})
    EXPECT_FALSE(ReadBoardCellState(Context, column, row, QRectF(), {}, 0)) << column << row;
  TBoardContext noEngine;
  EXPECT_FALSE(ReadBoardCellState(noEngine, 1, 0, QRectF(), {}, 0));
}

TEST_F(BoardCellStateTest, ADataSegmentNamedLikeTheWholeIsAnOrdinarySegment) {
  const int row = RowOf(1, GlobalStrings.CurrentPeriod);
  ASSERT_GE(row, 0);
  // Being the whole depends on which segment it is, not on its text: this manager carries the same
  // name, yet only the engine's All() counts as the whole.
  const TBoardCellState state = State(1, row);
  EXPECT_EQ(state.Name, GlobalStrings.CurrentPeriod);
  EXPECT_FALSE(state.IsWhole);
  EXPECT_TRUE(IsWholeTableSegment(*Engine.Fin, Engine.Fin->All()));
}

TEST_F(BoardCellStateTest, StageSegmentsTakeTheirStatusAndOthersNone) {
  const TBoardCellState won = State(2, RowOf(2, "Won"));
  ASSERT_TRUE(won.Status.has_value());
  EXPECT_EQ(won.Status->Phase, TCrmStatusPhase::Won);
  EXPECT_FALSE(State(2, RowOf(2, "New")).Status.has_value());
  // The same name in a column that is not a stage column has no status.
  EXPECT_FALSE(State(1, 0).Status.has_value());
}

// The expected list keeps the engine's order of ratios and only those shown in the full pivot, so
// a change in order or in that filter fails too.
TEST_F(BoardCellStateTest, RatioValuesAreTheEnginesTextsOfTheBoardRatios) {
  const int row = RowOf(1, "Ann");
  TCluster& ann = *Engine.Fin->Parameters()[1]->Clusters()[std::size_t(row)];
  std::vector<QString> expected;
  for (const auto& ratio : Engine.Fin->Ratios())
    if (ratio->IsShowInControl(TRatioControl::rcFullPivot))
      expected.push_back(ann.CalculateRatio(*ratio, false));
  // Without this check two empty lists would compare equal and the test would prove nothing.
  ASSERT_FALSE(expected.empty());
  std::vector<QString> texts;
  for (const TBoardRatioValue& value : State(1, row).Ratios)
    texts.push_back(value.Text);
  EXPECT_EQ(texts, expected);
}

TEST_F(BoardCellStateTest, SelectionHoverAndFlagsComeFromTheFrame) {
  Selection.Select(Engine.Fin->Parameters()[1]);
  // The hover point is a cell, not a pixel: x is the column and y the row, so only column 1, row 0
  // is hovered.
  Context.Hover = QPoint(1, 0);
  const TBoardCellState state = State(1, 0, {.Selected = true});
  EXPECT_TRUE(state.IsSelectedParameterColumn);
  EXPECT_TRUE(state.Hover);
  EXPECT_TRUE(state.Selected);
  EXPECT_FALSE(State(2, 0).IsSelectedParameterColumn);
  EXPECT_FALSE(State(2, 0).Hover);
  // A selected segment makes the selection a segment's: no column is the selected parameter.
  Selection.Select(Engine.Fin->Parameters()[2]->Clusters()[0]);
  EXPECT_FALSE(State(1, 0).IsSelectedParameterColumn);
}

TEST_F(BoardCellStateTest, BarsAreReadOnlyInBarModeAndAgainstTheSelectedSegment) {
  EXPECT_FALSE(State(1, 0).Bar.has_value());
  Context.IsBars = true;
  Selection.SetAllConv(40);
  // With no segment selected there is nothing to compare with, so the bar exists but has 0 percent
  // and no text, while AllConv still passes through as 40.
  const TBoardCellState parameterOnly = State(1, 0);
  ASSERT_TRUE(parameterOnly.Bar.has_value());
  EXPECT_EQ(parameterOnly.Bar->Percentage, 0);
  EXPECT_TRUE(parameterOnly.Bar->ValueText.isEmpty());
  EXPECT_EQ(parameterOnly.Bar->AllConv, 40);

  TCluster* won = Engine.Fin->Parameters()[2]->Clusters()[std::size_t(RowOf(2, "Won"))];
  Selection.Select(won);
  const TBoardCellState ann = State(1, RowOf(1, "Ann"));
  ASSERT_TRUE(ann.Bar.has_value());
  // Ann has one of the two won deals.
  EXPECT_DOUBLE_EQ(ann.Bar->Percentage, 50);
  EXPECT_FALSE(ann.Bar->ValueText.isEmpty());
}

TEST_F(BoardCellStateTest, TheTimeParametersHeaderNamesThePeriod) {
  EXPECT_EQ(BoardHeaderText(*Engine.Fin, *Engine.Fin->ParameterTime()),
            GlobalStrings.Period + " - Date");
  EXPECT_EQ(BoardHeaderText(*Engine.Fin, *Engine.Fin->Parameters()[1]), "Manager");
  // Both conditions are needed: the column must be 0 and its header must be the period header.
  EXPECT_TRUE(IsBoardPeriodColumn(0, GlobalStrings.Period + " - Date"));
  EXPECT_FALSE(IsBoardPeriodColumn(1, GlobalStrings.Period + " - Date"));
  EXPECT_FALSE(IsBoardPeriodColumn(0, "Manager"));
}

} // namespace

namespace {

class BoardFigureCacheTest : public BoardCellStateTest {};

TEST_F(BoardFigureCacheTest, KeepsFiguresUntilTheEngineTheScoringOrTheBarsChange) {
  TBoardFigureCache cache;
  Context.Figures = &cache;
  const int ann = RowOf(1, "Ann");
  // The text is copied out before the filter is added, as later reads give new figures.
  const QString before = State(1, ann).Ratios.front().Text;
  EXPECT_EQ(cache.Size(), 1u);
  State(1, ann);
  State(2, 0);
  // Reading Ann's cell twice leaves one entry, and the cell in column 2 adds the second.
  EXPECT_EQ(cache.Size(), 2u);

  // A change of the engine's state makes the figures read afresh: with Ann's rows filtered
  // out by a temporary filter of another segment, her count changes.
  TCluster& won = *Engine.Fin->Parameters()[2]->Clusters()[std::size_t(RowOf(2, "Won"))];
  Engine.Fin->AddFilterTemp(&won, nullptr, nullptr, false);
  const QString after = State(1, ann).Ratios.front().Text;
  // The count falls from 2 to 1: the old entries go at the first read after the change, and only
  // Ann's cell has been read since.
  EXPECT_EQ(cache.Size(), 1u);
  // The context is copied so that only the copy loses its cache. Its figures come straight from
  // the engine and show what the cached read has to return.
  const TBoardCellState fresh = [&] {
    TBoardContext uncached = Context;
    uncached.Figures = nullptr;
    return *ReadBoardCellState(uncached, 1, ann, QRectF(), {}, 0);
  }();
  EXPECT_EQ(after, fresh.Ratios.front().Text);
  EXPECT_NE(after, before);

  // Bars against another segment are read again.
  Context.IsBars = true;
  Selection.Select(&won);
  // Ann's cell was last read with bars off and the engine has not changed since, so the cached
  // figures alone must not decide whether there is a bar.
  const double percentage = State(1, ann).Bar->Percentage;
  Selection.Select(Engine.Fin->Parameters()[2]->Clusters()[std::size_t(RowOf(2, "New"))]);
  EXPECT_NE(State(1, ann).Bar->Percentage, percentage);
}

} // namespace
