/*
 * Drives the board controller against an engine loaded with thirteen deals, and checks the results
 * in the engine and in the selection that the controller shares with the test. A click takes two
 * steps: ChooseCell only says what should happen, then SelectSegment or ActivateColumn changes the
 * selection. That selection in turn decides what DrillDown filters by, which parameter
 * ChangeVisibleSegments changes and whether the Others panel is offered. The panel's geometry and
 * drag steps are tested as plain functions, and the last test reads the same engine through the
 * table model.
 */
#include "BoardController.h"
#include "BoardModel.h"
#include "Cluster.h"
#include "EngineFixture.h"
#include "FixedTextMeasure.h"
#include "Parameter.h"
#include "ovConstants.h"

#include <gtest/gtest.h>

namespace {

// Columns: Date (time), Manager, Stage, Amount (money), Tags.
class BoardControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<TFixtureRow> rows;
    const QStringList managers{"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus", "Hal",
                               "Ivy", "Jon", "Kim", "Lou", GlobalStrings.CurrentPeriod};
    // Each manager gets one deal on a day of its own, 2024-01-01 to 2024-01-13, with amounts from
    // 100 to 112. Even indexes are "New" and odd ones "Won", so there are seven new deals and six
    // won.
    for (int i = 0; i < managers.size(); ++i)
      rows.push_back({QStringLiteral("2024-01-%1").arg(i + 1, 2, 10, QChar(u'0')), managers[i],
                      i % 2 ? "Won" : "New", QString::number(100 + i), ""});
    LoadFixture(*Engine.Fin, rows);
  }

  // Looked up by position at each call, so it stands for the managers only while column 1 is
  // theirs.
  TParameter& Manager() const { return *Engine.Fin->Parameters()[1]; }
  int RowOf(const QString& AName) const {
    for (std::size_t i = 0; i < Manager().Clusters().size(); ++i)
      if (Manager().Clusters()[i]->Name() == AName)
        return int(i);
    return -1;
  }

  TFixtureEngine Engine;
  TFrameSelection Selection;
  // Declared last because members are built in order and the controller needs the engine and the
  // selection to exist. It is built before SetUp loads the rows, so it has to work with data that
  // arrives later.
  TBoardController Board{*Engine.Fin, Selection};
};

TEST_F(BoardControllerTest, ChoosingACellSelectsItsSegmentOnce) {
  const int segments = int(Manager().Clusters().size());
  EXPECT_EQ(Board.ChooseCell(-1, 0, {}, {}), TBoardCellChoice::Ignored);
  EXPECT_EQ(Board.ChooseCell(9, 0, {}, {}), TBoardCellChoice::Ignored);
  // The row just below the last segment is still part of the column, so a click there activates
  // the column instead of being ignored.
  EXPECT_EQ(Board.ChooseCell(1, segments, {}, {}), TBoardCellChoice::ActivateColumn);
  EXPECT_EQ(Board.ChooseCell(1, 0, {}, {}), TBoardCellChoice::SelectSegment);
  // ChooseCell has not selected anything itself. Only after this call does the same cell answer
  // Unchanged.
  Board.SelectSegment(*Manager().Clusters()[0]);
  EXPECT_EQ(Selection.SelectedType(), TSelectedType::Cluster);
  EXPECT_EQ(Selection.SelectedParam(), &Manager());
  EXPECT_EQ(Board.ChooseCell(1, 0, {}, {}), TBoardCellChoice::Unchanged);
  // After a column activation the same segment is chosen again.
  ASSERT_TRUE(Board.ActivateColumn(1));
  EXPECT_EQ(Board.ChooseCell(1, 0, {}, {}), TBoardCellChoice::SelectSegment);
}

TEST_F(BoardControllerTest, ThePeriodColumnsUserPeriodCellOpensThePeriodChoice) {
  TParameter& date = *Engine.Fin->ParameterTime();
  ASSERT_EQ(Engine.Fin->Parameters()[0], &date);
  // The user period gives the time column a segment.
  ASSERT_EQ(Board.CustomizePeriod(false, FixtureDate("2024-01-05"), FixtureDate("2024-01-02")),
            TCustomizePeriodResult::Added);
  ASSERT_FALSE(date.Clusters().empty());
  // The blanks that pad a cell's text do not spoil the match with the period's name. An empty name
  // matches nothing, and the same texts in column 1 mean an ordinary segment.
  EXPECT_EQ(Board.ChooseCell(0, 0, "Custom period   ", "Custom period"),
            TBoardCellChoice::ChoosePeriod);
  EXPECT_EQ(Board.ChooseCell(0, 0, "Custom period", ""), TBoardCellChoice::SelectSegment);
  EXPECT_EQ(Board.ChooseCell(1, 0, "Custom period", "Custom period"),
            TBoardCellChoice::SelectSegment);
}

TEST_F(BoardControllerTest, ActivatingAColumnSelectsItsParameterAndADateColumnTheWhole) {
  TCluster* stage = Engine.Fin->Parameters()[2]->Clusters().back();
  Selection.Select(stage);
  ASSERT_TRUE(Board.ActivateColumn(1));
  EXPECT_TRUE(Selection.IsColActive());
  EXPECT_EQ(Selection.SelectedType(), TSelectedType::Parameter);
  EXPECT_EQ(Selection.SelectedParam(), &Manager());
  EXPECT_EQ(Selection.SelectedCell(), stage); // the same column: the last segment stays
  // The second argument moves the selected cell to the column's first segment. Without it the
  // stage segment chosen earlier stays the selected cell.
  ASSERT_TRUE(Board.ActivateColumn(1, true));
  EXPECT_EQ(Selection.SelectedCell(), Manager().Clusters().front());
  EXPECT_FALSE(Board.ActivateColumn(-1));
  // The five columns are numbered 0 to 4, so 5 is the first one outside.
  EXPECT_FALSE(Board.ActivateColumn(5));
  // The time column may have no segments here, so its activation is checked only when it has some.
  if (!Engine.Fin->ParameterTime()->Clusters().empty()) {
    ASSERT_TRUE(Board.ActivateColumn(0));
    EXPECT_EQ(Selection.SelectedCluster(), &Engine.Fin->All());
  }
}

TEST_F(BoardControllerTest, DoubleClickFiltersByTheSegmentButNotByTheWhole) {
  TCluster& ann = *Manager().Clusters()[std::size_t(RowOf("Ann"))];
  Board.SelectSegment(ann);
  EXPECT_EQ(Board.DrillDown(1, RowOf("Ann")), &ann);
  ASSERT_TRUE(Engine.Fin->FilterTemp());
  // The filter is taken off between the steps, so that each FilterTemp check speaks for the drill
  // just before it.
  Engine.Fin->RemoveFilterTemp();

  // A data segment named like the whole is filtered like any other.
  TCluster& named = *Manager().Clusters()[std::size_t(RowOf(GlobalStrings.CurrentPeriod))];
  Board.SelectSegment(named);
  // The selected segment wins over the clicked row: row 0 is passed, yet the selected one is
  // returned and filtered by.
  EXPECT_EQ(Board.DrillDown(1, 0), &named);
  EXPECT_TRUE(Engine.Fin->FilterTemp());
  Engine.Fin->RemoveFilterTemp();

  Selection.Select(&Engine.Fin->All());
  // The whole is returned but adds no filter, so the return value alone does not tell whether the
  // engine was filtered.
  EXPECT_EQ(Board.DrillDown(1, 3), &Engine.Fin->All());
  EXPECT_FALSE(Engine.Fin->FilterTemp());

  // Nothing selected: only row 0 drills, into its own segment.
  Selection = {};
  EXPECT_EQ(Board.DrillDown(1, 2), nullptr);
  EXPECT_EQ(Board.DrillDown(1, 0), Manager().Clusters()[0]);
  EXPECT_TRUE(Engine.Fin->FilterTemp());
}

TEST_F(BoardControllerTest, TheOthersButtonsChangeTheVisibleSegmentsNeverBelowZero) {
  // The steps below build on each other, and each expected count is relative to the one before, so
  // their order matters.
  const int all = Manager().ClustersInitialCount();
  const int shown = int(Manager().Clusters().size());
  ASSERT_GT(all, 2);
  // Nothing is selected yet, so the column argument 1 picks the parameter to change. Once a
  // parameter is selected, as at the end of this test, it takes precedence.
  Board.ChangeVisibleSegments(BoardOthers::All, 1);
  const int everything = int(Manager().Clusters().size());
  EXPECT_GE(everything, all);
  Board.ChangeVisibleSegments(-1, 1);
  EXPECT_EQ(int(Manager().Clusters().size()), everything - 1);
  Board.ChangeVisibleSegments(BoardOthers::Min, 1);
  const int least = int(Manager().Clusters().size());
  EXPECT_LT(least, everything - 1);
  // "Min" leaves no segment besides Others.
  for (const TCluster* segment : Manager().Clusters())
    EXPECT_EQ(segment, &Manager().Others());
  // One more than the least: one segment more besides Others.
  Board.ChangeVisibleSegments(1, 1);
  EXPECT_EQ(int(Manager().Clusters().size()), least + 1);
  Board.ChangeVisibleSegments(BoardOthers::Default, 1);
  EXPECT_EQ(int(Manager().Clusters().size()), shown);
  // The selected parameter changes, not the panel's column.
  Board.ActivateColumn(2);
  const std::size_t managerShown = Manager().Clusters().size();
  Board.ChangeVisibleSegments(BoardOthers::Min, 1);
  EXPECT_EQ(Manager().Clusters().size(), managerShown);
}

TEST_F(BoardControllerTest, TimeAndMoneyColumnsCannotBeHidden) {
  EXPECT_FALSE(Board.IsCanHideColumn(0));
  EXPECT_FALSE(Board.IsCanHideColumn(3));
  EXPECT_FALSE(Board.IsCanHideColumn(7));
  Board.ActivateColumn(1);
  // The pointer is kept because Manager() would return another parameter once column 1 is gone.
  // Afterwards it is only compared, not followed.
  TParameter* manager = &Manager();
  ASSERT_TRUE(Board.HideColumn(1));
  EXPECT_EQ(std::count(Engine.Fin->Parameters().begin(), Engine.Fin->Parameters().end(), manager),
            0);
  EXPECT_EQ(Selection.SelectedType(), TSelectedType::None); // nothing refers to the hidden column
  EXPECT_FALSE(Board.HideColumn(0));
}

TEST_F(BoardControllerTest, AUserPeriodNeedsItsEndNotBeforeItsStart) {
  const TDateTime from = FixtureDate("2024-01-03");
  const TDateTime to = FixtureDate("2024-01-05");
  // The end, 3 January, lies before the start, 5 January, so the period is refused. The call after
  // it passes the same dates with the flag set and gets Nothing instead, and neither call leaves a
  // start day behind.
  EXPECT_EQ(Board.CustomizePeriod(false, from, to), TCustomizePeriodResult::Impossible);
  EXPECT_EQ(Board.CustomizePeriod(true, from, to), TCustomizePeriodResult::Nothing);
  EXPECT_EQ(Board.DayPeriodFrom(), 0);
  EXPECT_EQ(Board.CustomizePeriod(false, to, from), TCustomizePeriodResult::Added);
  EXPECT_EQ(Board.DayPeriodFrom(), from);
  EXPECT_EQ(Board.DayPeriodTo(), to);
  EXPECT_FALSE(Engine.Fin->Parameters()[0]->Clusters().empty());

  // An engine without loaded rows answers Nothing even for the dates that were accepted above.
  TFixtureEngine untimed;
  TFrameSelection selection;
  TBoardController board(*untimed.Fin, selection);
  EXPECT_EQ(board.CustomizePeriod(false, to, from), TCustomizePeriodResult::Nothing);
}

TEST_F(BoardControllerTest, TheOthersPanelStaysOffThePeriodColumnAndPeriodOrStageSelections) {
  EXPECT_FALSE(Board.HasOthersPanel(0)); // the time parameter
  EXPECT_TRUE(Board.HasOthersPanel(1));
  EXPECT_FALSE(Board.HasOthersPanel(9));
  // Column 1 had its panel a moment ago. Only the selection has changed, so the panel depends on
  // the selected parameter as well as on its own column.
  Board.ActivateColumn(2); // the stage column
  EXPECT_FALSE(Board.HasOthersPanel(1));
}

TEST(BoardOthersTest, PanelGeometryFollowsTheScrolledLastCell) {
  const QRectF viewport(50, 100, 800, 400);
  const auto shown = BoardOthers::PanelGeometry(QRectF(400, 300, 350, 20), viewport, 20);
  ASSERT_TRUE(shown);
  // The result is relative to the viewport's corner: x is 400 - 50 = 350, y is 300 - 100 + 20 + 2
  // = 222, and the width is 350 + 2 = 352.
  EXPECT_EQ(*shown, QRectF(350, 222, 352, 20));
  // Scrolled above the visible area, or into its last row.
  EXPECT_FALSE(BoardOthers::PanelGeometry(QRectF(400, 90, 350, 20), viewport, 20));
  EXPECT_FALSE(BoardOthers::PanelGeometry(QRectF(400, 465, 350, 20), viewport, 20));
  // The viewport ends at 100 + 400 = 500. A cell at 460 with its 20 and the panel's 20 just fits,
  // while one at 465 would reach 505.
  EXPECT_TRUE(BoardOthers::PanelGeometry(QRectF(400, 460, 350, 20), viewport, 20));
}

TEST(BoardOthersTest, DraggingBelowOrAboveThePanelCountsWholePanelHeights) {
  // From 0 to 20 the pointer is on the panel, both edges included, and there is no step. Below it
  // 25 / 20 gives 1 and 45 / 20 gives 2. Above it a started height counts in full, so -1 is
  // already -1 and -25 is -2.
  const std::vector<std::pair<double, std::optional<int>>> cases{
      {10, std::nullopt}, {0, std::nullopt}, {20, std::nullopt}, {25, 1}, {45, 2},
      {-1, -1},           {-25, -2},         {-45, -3}};
  for (const auto& [y, delta] : cases)
    EXPECT_EQ(BoardOthers::DragDelta(y, 20), delta) << y;
  // A panel without height has no steps to count, so the answer is empty rather than a division by
  // zero.
  EXPECT_EQ(BoardOthers::DragDelta(50, 0), std::nullopt);
}

TEST_F(BoardControllerTest, TheModelShowsEveryParameterAsAColumnOfCutPaddedNames) {
  TFixedTextMeasure measure;
  TBoardModel model(measure);
  model.SetEngine(Engine.Fin.get());
  ASSERT_EQ(model.columnCount(), int(Engine.Fin->Parameters().size()));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), GlobalStrings.Period + " - Date");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Manager");
  std::size_t longest = 0;
  for (const TParameter* parameter : Engine.Fin->Parameters())
    longest = std::max(longest, parameter->Clusters().size());
  // The longest column sets the number of rows and one blank row follows it, so the last row is
  // empty in every column.
  EXPECT_EQ(model.rowCount(), int(longest) + 1);
  // Cells hold names padded with blanks, so the text is trimmed before it is compared with the
  // segment's name.
  const QString first = model.data(model.index(0, 1)).toString();
  EXPECT_EQ(first.trimmed(), Manager().Clusters()[0]->Name());
  EXPECT_EQ(model.data(model.index(model.rowCount() - 1, 1)).toString(), QString());
  EXPECT_GT(model.TagFloat(1), 0);

  // One column refilled after its visible segments changed.
  Board.ChangeVisibleSegments(BoardOthers::All, 1);
  // The controller is built without the model, so the test itself asks for the refill. Only column
  // 1 is filled again, but the row count has to follow if that column is now the longest.
  model.RefillColumn(1);
  EXPECT_EQ(model.rowCount(),
            int(std::max(longest, Manager().Clusters().size())) + 1);
  EXPECT_EQ(model.data(model.index(int(Manager().Clusters().size()) - 1, 1)).toString().trimmed(),
            Manager().Clusters().back()->Name());
}

} // namespace
