/*
 * Checks the values a frame works from, without building a frame: the selection, the rules for
 * hiding columns and for the period column, the saving and loading of a view, and the stored
 * layout sizes. The state tests run on the example project's engine. A view record holds names
 * instead of pointers, so LoadView must find the column, segment and ratio again, and several
 * tests remove one of them to see what is chosen instead. The layout tests need only numbers and a
 * settings file.
 */
#include "FrameState.h"
#include "FrameLayout.h"

#include "Cluster.h"
#include "ExampleProjectTest.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "RatiosTableModel.h"
#include "ViewRecord.h"

#include <QSettings>

namespace {

class FrameStateTest : public TExampleProjectTest {
protected:
  // Position of the column in the engine's list. A column that is not in the list gives the list's
  // size, one past the last index, not -1.
  int ColumnIndex(const TParameter& AColumn) {
    const std::vector<TParameter*>& columns = Fin().Parameters();
    return int(std::find(columns.begin(), columns.end(), &AColumn) - columns.begin());
  }
};

TEST_F(FrameStateTest, TheSelectionIsNothingAColumnOrASegmentAndRemembersTheLastSegment) {
  TParameter& manager = Column("Manager");
  TCluster* segment = manager.Clusters().front();
  TFrameSelection selection;
  EXPECT_EQ(selection.SelectedType(), TSelectedType::None);
  EXPECT_EQ(selection.SelectedParam(), nullptr);

  // Choosing a segment also gives its column through SelectedParam, though the selected type
  // remains Cluster.
  selection.Select(segment);
  EXPECT_EQ(selection.SelectedType(), TSelectedType::Cluster);
  EXPECT_EQ(selection.SelectedParam(), &manager);
  EXPECT_EQ(selection.SelectedCluster(), segment);

  TParameter& stage = Column("Stage");
  // Choosing a column empties SelectedCluster, while SelectedCell still returns the last segment,
  // even one from another column.
  selection.Select(&stage);
  EXPECT_EQ(selection.SelectedType(), TSelectedType::Parameter);
  EXPECT_EQ(selection.SelectedParam(), &stage);
  EXPECT_EQ(selection.SelectedCluster(), nullptr);
  EXPECT_EQ(selection.SelectedCell(), segment);

  // Clear drops the current choice but keeps the last segment; only Reset further down drops that
  // as well.
  selection.Clear();
  EXPECT_EQ(selection.SelectedType(), TSelectedType::None);
  EXPECT_EQ(selection.SelectedCell(), segment);
  // The cast picks the overload for segments, since a bare nullptr would fit the one for columns
  // too. Selecting a null segment leaves nothing selected.
  selection.Select(static_cast<TCluster*>(nullptr));
  EXPECT_EQ(selection.SelectedType(), TSelectedType::None);
  selection.Reset();
  EXPECT_EQ(selection.SelectedCell(), nullptr);
}

TEST_F(FrameStateTest, AParameterThatGoesAwayLeavesNoReferenceInTheSelection) {
  TParameter& manager = Column("Manager");
  TParameter& stage = Column("Stage");
  TFrameSelection selection;
  selection.Select(manager.Clusters().front());
  // The share belongs to the last segment, not to the column selected next, so it has to disappear
  // together with Manager.
  selection.SetAllConv(40);
  selection.Select(&stage);
  // Forgetting another parameter keeps everything.
  selection.Forget(*Fin().ParameterTime());
  EXPECT_EQ(selection.SelectedParam(), &stage);
  EXPECT_EQ(selection.SelectedCell(), manager.Clusters().front());
  // The last selected segment's parameter goes: the segment and its bar share go with it.
  selection.Forget(manager);
  // Stage is still selected: forgetting a column clears only what refers to that column.
  EXPECT_EQ(selection.SelectedParam(), &stage);
  EXPECT_EQ(selection.SelectedCell(), nullptr);
  EXPECT_EQ(selection.AllConv(), 0);
  // This time the selected column itself goes, and the selection becomes None instead of keeping a
  // dangling pointer.
  selection.Forget(stage);
  EXPECT_EQ(selection.SelectedType(), TSelectedType::None);
}

TEST_F(FrameStateTest, OnlyColumnsThatAreNeitherTheDateNorTheSumCanBeHidden) {
  TFrameState state;
  const int manager = ColumnIndex(Column("Manager"));
  const int date = ColumnIndex(*Fin().ParameterTime());
  const int amount = ColumnIndex(*Fin().ParameterMoney());
  // The first index past the list, to try the upper bound.
  const int outside = int(Fin().Parameters().size());
  struct TCase {
    int Index;
    int Current;
    bool CanHide;
  };
  // An index of -1 means the current column: with Manager current it can be hidden, with the date
  // or the sum it cannot. An index past the end is refused even though Manager is current, and -1
  // for both leaves no column to hide.
  for (const TCase& c :
       {TCase{manager, date, true}, TCase{date, manager, false}, TCase{amount, manager, false},
        TCase{-1, date, false}, TCase{-1, amount, false}, TCase{-1, manager, true},
        TCase{outside, manager, false}, TCase{-1, -1, false}})
    EXPECT_EQ(state.IsCanHideColumn(Fin(), c.Index, c.Current), c.CanHide)
        << "index " << c.Index << ", current " << c.Current;
}

TEST_F(FrameStateTest, ThePeriodColumnIsTheDateColumnOfTheSelectionOrOfTheRatiosTab) {
  TFrameState state;
  TParameter& date = *Fin().ParameterTime();
  TParameter& manager = Column("Manager");
  // A segment of the date column is needed; the column as a whole does not count, as the next
  // selection shows.
  state.Selection.Select(date.Clusters().front());
  EXPECT_TRUE(state.IsPeriodColumn(Fin()));
  EXPECT_TRUE(state.IsTrendValid(Fin()));
  state.Selection.Select(&date);
  EXPECT_FALSE(state.IsPeriodColumn(Fin())) << "a whole column is no segment";
  EXPECT_FALSE(state.IsTrendValid(Fin()));

  // On the Ratios tab RatiosParam decides and the selection does not. A Manager segment is
  // selected here, yet the date in RatiosParam gives true, and Manager in it gives false.
  state.ActiveTab = TAnalyzeTab::Ratios;
  state.RatiosParam = &date;
  state.Selection.Select(manager.Clusters().front());
  EXPECT_TRUE(state.IsPeriodColumn(Fin()));
  state.RatiosParam = &manager;
  EXPECT_FALSE(state.IsPeriodColumn(Fin()));

  // RatiosParam is still Manager at this point, so a true answer can only come from the selected
  // Amount column.
  state.Selection.Select(&Column("Amount"));
  EXPECT_TRUE(state.IsNumericParam());
  state.Selection.Select(&manager);
  EXPECT_FALSE(state.IsNumericParam());
}

TEST_F(FrameStateTest, AViewKeepsTheTabTheSegmentTheChartAndTheRatioFlags) {
  TFrameState saved;
  // The second segment is taken because a segment that is not found is replaced by a first one,
  // which would hide a failed lookup.
  TCluster* segment = Column("Stage").Clusters().at(1);
  saved.Selection.Select(segment);
  saved.ActiveTab = TAnalyzeTab::CrossTable;
  saved.DiagramClusterType = TChartStyle::Bar;
  saved.BarType = TBarType::Week;
  saved.LeadersInRed = true;
  TRatio& ratio = *Fin().Ratios().front();
  saved.Ratio = &ratio;
  TViewRecord view;
  saved.SaveView(*FProject, view);
  EXPECT_EQ(view.TabName, "tbCrossTable");
  EXPECT_EQ(view.ClusterName, segment->Name());
  EXPECT_EQ(view.ClusterParameter, "Stage");
  EXPECT_EQ(view.ChartSelectedType, TSelectedType::Cluster);
  // The record keeps one entry for each ratio of the engine, not just for the one shown in the
  // chart.
  EXPECT_EQ(view.RatioViews.size(), Fin().Ratios().size());

  // Loading into a fresh state proves that the values come from the record.
  TFrameState loaded;
  loaded.LoadView(*FProject, view);
  EXPECT_EQ(loaded.ActiveTab, TAnalyzeTab::CrossTable);
  EXPECT_EQ(loaded.Selection.SelectedCluster(), segment);
  EXPECT_EQ(loaded.DiagramClusterType, TChartStyle::Bar);
  EXPECT_EQ(loaded.DiagramParameterType, TChartStyle::CompareHistogram) << "None keeps the style";
  EXPECT_EQ(loaded.BarType, TBarType::Week);
  EXPECT_TRUE(loaded.LeadersInRed);
  // Both states use the same engine, so finding the ratio again must give the very same object.
  EXPECT_EQ(loaded.Ratio, &ratio);
}

TEST_F(FrameStateTest, AViewWhoseSegmentIsGoneSelectsTheFirstSegmentOfTheFirstColumn) {
  TViewRecord view;
  // SaveView writes a name such as tbCrossTable; LoadView must accept the plain caption as well.
  view.TabName = QStringLiteral("Ratios");
  view.ClusterName = QStringLiteral("No such manager");
  view.ClusterParameter = QStringLiteral("Manager");
  TFrameState state;
  state.LoadView(*FProject, view);
  EXPECT_EQ(state.ActiveTab, TAnalyzeTab::Ratios) << "a tab's caption names it too";
  ASSERT_NE(state.Selection.SelectedCell(), nullptr);
  // The replacement is the first segment of the engine's first column, not the first one of the
  // Manager column that the record names.
  EXPECT_EQ(state.Selection.SelectedCell(), Fin().Parameters().front()->Clusters().front());
}

TEST_F(FrameStateTest, AViewsGoneChartRatioGivesTheSumWithAMoneyColumnElseTheCount) {
  TParameter* money = Fin().ParameterMoney();
  ASSERT_NE(money, nullptr);
  struct TCase {
    bool Money;
    TRatioType Fallback;
  };
  for (const TCase& c : {TCase{true, TRatioType::Sum}, TCase{false, TRatioType::Count}}) {
    SCOPED_TRACE(c.Money ? "money" : "no money");
    // Null leaves the engine without a money column, so a sum has nothing to add up and the count
    // is expected.
    Fin().SetParameterMoney(c.Money ? money : nullptr);
    TViewRecord view;
    view.ChartRatio = QStringLiteral("No such ratio");
    TFrameState state;
    // The state starts with a ratio that differs from the expected one, which the next line
    // asserts; otherwise a LoadView that left the ratio alone would pass.
    state.Ratio = Fin().Ratios().back().get();
    ASSERT_NE(state.Ratio, Fin().RatioByType(c.Fallback));
    state.LoadView(*FProject, view);
    ASSERT_NE(state.Ratio, nullptr);
    EXPECT_EQ(state.Ratio, Fin().RatioByType(c.Fallback));
  }
  // Gives the engine its money column back after the last round, which removed it.
  Fin().SetParameterMoney(money);
}

TEST_F(FrameStateTest, TheWholeOfThePeriodsSavedOnTheRatiosTabComesBackAsThatSegment) {
  // The time column's first segment stands for the whole; its caption is "Total" like a data
  // segment's could be, so it is found again through its column.
  TCluster* whole = WholeOfPeriods(Fin());
  ASSERT_NE(whole, nullptr);
  TFrameState saved;
  saved.Selection.Select(whole);
  saved.ActiveTab = TAnalyzeTab::Ratios;
  TViewRecord view;
  saved.SaveView(*FProject, view);
  TFrameState loaded;
  loaded.LoadView(*FProject, view);
  // The same pointer must come back: a lookup by the caption alone could end at another segment
  // called Total.
  EXPECT_EQ(loaded.Selection.SelectedCluster(), whole);
}

TEST_F(FrameStateTest, AViewLoadedWithoutAnyBoardColumnSelectsTheWhole) {
  TViewRecord view;
  view.ChartSelectedType = TSelectedType::Cluster;
  view.ClusterName = QStringLiteral("Won");
  view.ClusterParameter = QStringLiteral("Stage");
  // The board shows no column at all.
  const std::vector<TParameter*> columns = std::exchange(Fin().Parameters(), {});
  TFrameState state;
  state.LoadView(*FProject, view);
  // The columns return before the checks. The list holds plain pointers, so emptying it for the
  // load destroyed no column.
  Fin().Parameters() = columns;
  // The record names a segment, but with no columns there is not even a first one to fall back to,
  // so the total is selected.
  EXPECT_EQ(state.Selection.SelectedCluster(), &Fin().All());
  EXPECT_EQ(state.Selection.SelectedType(), TSelectedType::Cluster);
}

TEST_F(FrameStateTest, AViewSelectingAColumnKeepsItsSegmentAsTheLastOne) {
  TFrameState saved;
  TParameter& manager = Column("Manager");
  // The segment is chosen first and its column second, so the saved state has a selected column
  // and a last segment inside it.
  saved.Selection.Select(manager.Clusters().front());
  saved.Selection.Select(&manager);
  TViewRecord view;
  saved.SaveView(*FProject, view);
  EXPECT_EQ(view.SelectedColumn, "Manager");
  EXPECT_TRUE(view.ClusterName.isEmpty());

  TFrameState loaded;
  loaded.LoadView(*FProject, view);
  EXPECT_EQ(loaded.Selection.SelectedType(), TSelectedType::Parameter);
  EXPECT_EQ(loaded.Selection.SelectedParam(), &manager);
  EXPECT_TRUE(loaded.Selection.IsColActive());
}

// --- Layout values ------------------------------------------------------------------------------

TEST(FrameLayoutTest, TheTabControlLeavesTheChartAreaItsMinimum) {
  struct TCase {
    double Stored;
    double Frame;
    double Fitted;
  };
  // The fitted height is the stored one, limited to the frame's height less the 120 kept for the
  // chart, and not below zero. In a frame of 800 the limit is 680, so 700 becomes 680; in a frame
  // of 100 the limit would be -20 and the result is 0.
  for (const TCase& c : {TCase{400, 800, 400}, TCase{680, 800, 680}, TCase{700, 800, 680},
                         TCase{5000, 800, 680}, TCase{300, 100, 0}}) {
    TFrameLayout layout;
    layout.PanelHeight = c.Stored;
    EXPECT_EQ(layout.FittedPanelHeight(c.Frame, 120), c.Fitted) << c.Stored << " in " << c.Frame;
  }
}

TEST(FrameLayoutTest, ValuesComeBackFromTheSettingsAndUnreadableOnesKeepTheCurrent) {
  QTemporaryDir dir;
  // Declared after the directory, so the settings object is destroyed first and can still write
  // its file.
  QSettings settings(dir.filePath(QStringLiteral("Corvex.ini")), QSettings::IniFormat);
  TFrameLayout stored;
  // The fraction shows that widths are not rounded to whole numbers on the way through the file.
  stored.PropertiesWidth = 280.5;
  stored.PanelHeight = 333;
  stored.RateWidth = 99;
  stored.RateIndex = 1;
  stored.Save(settings);
  TFrameLayout read;
  read.Load(settings);
  EXPECT_EQ(read.PropertiesWidth, 280.5);
  EXPECT_EQ(read.PanelHeight, 333);
  EXPECT_EQ(read.RateWidth, 99);
  // A stored RateIndex of 1 is what puts the value column first.
  EXPECT_TRUE(read.ValueColumnFirst());

  // Three kinds of unusable value: text that is no number, a negative width and an index out of
  // range.
  settings.setValue(QStringLiteral("Common/PanelHeight"), QStringLiteral("tall"));
  settings.setValue(QStringLiteral("Common/RateWidth"), -5);
  settings.setValue(QStringLiteral("Common/RateIndex"), 7);
  TFrameLayout fallback;
  // An untouched layout supplies the expected values, so the test need not repeat the default
  // numbers.
  const TFrameLayout defaults;
  fallback.Load(settings);
  EXPECT_EQ(fallback.PanelHeight, defaults.PanelHeight);
  EXPECT_EQ(fallback.RateWidth, defaults.RateWidth);
  EXPECT_EQ(fallback.RateIndex, defaults.RateIndex);
}

} // namespace
