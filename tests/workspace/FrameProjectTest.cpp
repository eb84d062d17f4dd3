/*
 * Drives a frame that holds a loaded project and checks what saving, source editing, filters,
 * period comparison, chart styles and the board leave behind. The fixture's tests open a document
 * with OpenExample or OpenCsv, which both go through Load, then act on the frame and read the
 * outcome from the project's engine, its filters and the messages recorded by the test desktop.
 * The save dialog is replaced by a callback with a preset answer and the source dialog by a
 * scripted one, so no user is needed. The status loop of UpdateFinanceWithSourceRepeat is tested
 * without a frame, fed from queues.
 */
#include "AnalysisFrameTestSupport.h"

#include "ChartStyle.h"
#include "Cluster.h"
#include "Filter.h"
#include "FinanceUpdate.h"
#include "KDXFilter.h"
#include "KDXKdxFile.h"
#include "KanbanBoard.h"
#include "BoardController.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "ScriptedDocumentDialog.h"
#include "ovConstants.h"
#include "ovDateUtils.h"

#include <QDir>
#include <QFile>
#include <deque>

namespace {

// A frame over a project loaded silently, as the opener hands it over; no main window.
class FrameProjectTest : public AnalysisFrameTest {
protected:
  void SetUp() override {
    AnalysisFrameTest::SetUp();
    // Both members are static and would otherwise carry the answer and the record of an earlier
    // test into this one.
    TScriptedDocumentDialog::Confirm = false;
    TScriptedDocumentDialog::Executed.clear();
  }
  void TearDown() override {
    // The frame was built over the base fixture's settings, so it is destroyed first, while the
    // base fixture is still set up.
    FFrame.reset();
    AnalysisFrameTest::TearDown();
  }

  // Creates the project, updates its engine and hands it to a new frame. A failure throws, so a
  // test stops with the reason instead of going on with half a project. FFrame owns the frame: the
  // returned reference is valid until the next Load or TearDown.
  TFrameAnalyze& Load(const QString& AFileName) {
    std::unique_ptr<TProject> project;
    if (!TProject::CreateFromFileName(AFileName, project))
      throw Exception(QStringLiteral("The project did not open"));
    // Set before UpdateFinance so that the first load already runs in silent mode.
    project->SetIsSilentMode(true);
    const TFinStatus status = project->UpdateFinance(true);
    // Stricter than UpdateFinanceWithSourceRepeat, which also counts FinPartDataErr as loaded:
    // here a partly read file stops the test.
    if (status != TFinStatus::FinOk)
      throw Exception(QStringLiteral("The project did not load: %1").arg(int(status)));
    // A second Load in the same test replaces the frame: the new one is built first, then the old
    // one is destroyed, and references into its project die with it.
    FFrame = std::make_unique<TFrameAnalyze>(Settings());
    // The callback reads SaveAnswer when it is called, so a test may set the answer after opening
    // the document. Left unset, the answer plays a cancelled dialog.
    FFrame->SetAskSaveFileName([this](const QString& ASuggested) {
      Suggested.append(ASuggested);
      return SaveAnswer;
    });
    FFrame->SilentMode = true;
    FFrame->AddNewProject(std::move(project));
    return *FFrame;
  }
  TFrameAnalyze& OpenExample() { return Load(Example()); }
  TFrameAnalyze& OpenCsv() { return Load(ExampleData(QStringLiteral("Sales.csv"))); }
  // Gives the texts in the order they were told, counted from the start of the test or from the
  // last clearing of FDesktop->Messages.
  QStringList Messages() const {
    QStringList result;
    for (const TRecordingDesktop::TMessage& message : FDesktop->Messages)
      result.append(message.Text);
    return result;
  }
  // These are the filters kept in the project file object. The engine has its own list,
  // UserFilters, so a test that adds a filter has two places to look.
  static TKDXFilters& Filters(TFrameAnalyze& AFrame) {
    return *AFrame.Project()->KdxFile()->Filters();
  }
  // Throws instead of returning null, so callers can use the reference without a check of their
  // own.
  static TParameter& Column(TFrameAnalyze& AFrame, const char* AName) {
    TParameter* column = AFrame.Project()->Fin().FindParameterFromParameters(QString::fromUtf8(AName));
    if (!column)
      throw Exception(QStringLiteral("No column ") + QString::fromUtf8(AName));
    return *column;
  }
  // Names the frame proposed, one entry for each time the dialog was asked; an empty list
  // therefore proves that no dialog was shown.
  QStringList Suggested;
  QString SaveAnswer;
  std::unique_ptr<TFrameAnalyze> FFrame;
};

TEST_F(FrameProjectTest, SavingADataFileAsksForAProjectFileBesideItAndAddsTheExtension) {
  TFrameAnalyze& frame = OpenCsv();
  // Data opened straight from a CSV has no project file yet, so it counts as unsaved from the
  // start and its caption carries the star.
  ASSERT_TRUE(frame.NeedSave());
  EXPECT_EQ(frame.TabCaption(), QStringLiteral("Sales.csv*"));

  // Cancelling the dialog writes nothing.
  EXPECT_FALSE(frame.Save());
  // The proposal is the data file's path without its extension: Sales.csv gives Sales in the same
  // folder.
  ASSERT_EQ(Suggested, QStringList{Home() + QStringLiteral("/Sales")});
  EXPECT_TRUE(frame.NeedSave());

  // The answer has no extension on purpose; Save has to turn Analysis into Analysis.kdx.
  SaveAnswer = Home() + QStringLiteral("/Analysis");
  EXPECT_TRUE(frame.Save());
  EXPECT_TRUE(QFile::exists(Home() + QStringLiteral("/Analysis.kdx")));
  // Shows that the extension went into the one name written, with no second file under the bare
  // name.
  EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("/Analysis")));
  EXPECT_TRUE(frame.IsKdxFile());
  EXPECT_FALSE(frame.NeedSave());
  EXPECT_EQ(frame.TabCaption(), QStringLiteral("Analysis.kdx"));
  // A successful save also puts the new file at the front of the recent documents, under its full
  // name with the extension.
  EXPECT_EQ(Settings().RecentDocs().front().FullName, Home() + QStringLiteral("/Analysis.kdx"));
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();

  // A project file saves in place; save-as asks again.
  Suggested.clear();
  // Nothing has changed since the last save, so the flag is raised by hand to give Save something
  // to write.
  frame.SetNeedSave(true);
  EXPECT_TRUE(frame.Save());
  EXPECT_TRUE(Suggested.isEmpty());
  SaveAnswer = Home() + QStringLiteral("/Copy.kdx");
  EXPECT_TRUE(frame.Save(true));
  // Save-as proposes the current project's name without its extension, no longer the name of the
  // data file. Afterwards the frame belongs to the copy.
  EXPECT_EQ(Suggested, QStringList{Home() + QStringLiteral("/Analysis")});
  EXPECT_EQ(frame.DocumentFullName(), Home() + QStringLiteral("/Copy.kdx"));
}

TEST_F(FrameProjectTest, ASaveThatCannotWriteKeepsTheProjectUnsavedAndTellsOnce) {
  TFrameAnalyze& frame = OpenCsv();
  // A regular file stands where the folder should be: nothing can be written below it.
  const QString blocked = MakeFile(QStringLiteral("blocked"));
  SaveAnswer = blocked + QStringLiteral("/Analysis.kdx");
  // Counts change signals to show that listeners hear of a failed save too.
  int changes = 0;
  QObject::connect(&frame, &TDocumentFrame::DocumentChanged, [&] { ++changes; });
  EXPECT_FALSE(frame.Save());
  EXPECT_TRUE(frame.NeedSave());
  EXPECT_EQ(frame.TabCaption(), QStringLiteral("Sales.csv*"));
  EXPECT_FALSE(frame.IsKdxFile());
  // Exactly one message: the write error must not be told a second time on its way up through
  // Save.
  EXPECT_EQ(Messages().size(), 1) << Messages().join(u'\n').toStdString();
  // Only a lower bound, so the test does not depend on how many signals one attempt sends.
  EXPECT_GE(changes, 1);
}

TEST_F(FrameProjectTest, ACancelledSourceDialogLeavesTheEngineAndTheUnsavedFlag) {
  // Registers the scripted dialog under the name of the CSV source, with a factory that makes a
  // new dialog on request, so EditDocument gets its answer from the static Confirm flag.
  TDataManager::RegisterDialog(QStringLiteral("TDocCSV"),
                               {QStringLiteral("TScriptedDialog"),
                                [] { return std::make_unique<TScriptedDocumentDialog>(); }});
  TFrameAnalyze& frame = OpenExample();
  ASSERT_FALSE(frame.NeedSave());
  const TFinance& fin = frame.Project()->Fin();
  // A copy of the column pointers, not a reference to the list. Comparing it later shows that the
  // same column objects stand in the same order, which a rebuilt engine would not give.
  const std::vector<TParameter*> before = fin.Parameters();
  EXPECT_FALSE(frame.EditDocument());
  // A file source is always edited.
  EXPECT_EQ(TScriptedDocumentDialog::Executed, std::vector<bool>{true});
  EXPECT_EQ(fin.Parameters(), before);
  EXPECT_FALSE(frame.NeedSave());
  EXPECT_TRUE(frame.Project()->NoIniForm());

  // Confirmed, the engine is built again and the project needs saving.
  TScriptedDocumentDialog::Confirm = true;
  EXPECT_TRUE(frame.EditDocument());
  EXPECT_TRUE(frame.NeedSave());
  // Segments of the old engine contents cannot stay selected after the rebuild, so the selection
  // falls back to the total.
  EXPECT_EQ(frame.State().Selection.SelectedCluster(), &fin.All());
  EXPECT_TRUE(frame.FiguresShown());
}

// The first callback plays the engine update and the second the source dialog. The update runs
// again only after FinSrcChanged and a confirmed dialog. Two changed sources, both confirmed,
// followed by FinDataErr make three updates and a project that is not loaded.
TEST(FinanceUpdateTest, AChangedSourceIsEditedAgainAndTheUpdateRepeatedWhenConfirmed) {
  struct TCase {
    std::vector<TFinStatus> Statuses; // what each update reports
    std::vector<bool> Confirms;       // the answers of the source dialog
    bool Loaded;
    int Updates;
  };
  using enum TFinStatus;
  // FinPartDataErr counts as loaded while FinDataErr does not. In the last case the dialog is
  // refused, so the FinOk behind it is not reached and the count stays at 1.
  const std::vector<TCase> cases{
      {{FinOk}, {}, true, 1},
      {{FinPartDataErr}, {}, true, 1},
      {{FinSettingsCancel}, {}, false, 1},
      {{FinFatal}, {}, false, 1},
      {{FinSrcChanged, FinOk}, {true}, true, 2},
      {{FinSrcChanged, FinSrcChanged, FinDataErr}, {true, true}, false, 3},
      {{FinSrcChanged, FinOk}, {false}, false, 1},
  };
  for (const TCase& c : cases) {
    // The queues must hold an entry for each call the function makes, since front() on an empty
    // deque is undefined.
    std::deque<TFinStatus> statuses(c.Statuses.begin(), c.Statuses.end());
    std::deque<bool> confirms(c.Confirms.begin(), c.Confirms.end());
    int updates = 0;
    const bool loaded = UpdateFinanceWithSourceRepeat(
        [&] {
          ++updates;
          const TFinStatus status = statuses.front();
          statuses.pop_front();
          return status;
        },
        [&] {
          const bool confirm = confirms.front();
          confirms.pop_front();
          return confirm;
        });
    EXPECT_EQ(loaded, c.Loaded) << c.Statuses.size();
    EXPECT_EQ(updates, c.Updates) << c.Statuses.size();
    // Shows that the dialog was asked as often as planned. The statuses are not checked this way
    // because a refused dialog rightly leaves one over.
    EXPECT_TRUE(confirms.empty());
  }
}

TEST_F(FrameProjectTest, ARatingFilterComesFromASegmentOrAColumnAndOnlyOnce) {
  TFrameAnalyze& frame = OpenExample();
  TParameter& stage = Column(frame, "Stage");
  TCluster* segment = stage.Clusters().front();
  // Later counts are compared with this one, so the test does not depend on how many filters the
  // example already has.
  const int before = Filters(frame).Count();
  frame.SetSelectedObject(segment);
  ASSERT_TRUE(frame.AddToRating());
  ASSERT_EQ(Filters(frame).Count(), before + 1);
  // The new filter is found by the segment's name, which it takes over.
  const std::shared_ptr<TKDXFilter> added = Filters(frame).ElementsByName(segment->Name());
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(added->Parameters()->Count(), 1);
  // One segment becomes one condition: the column's name with a list holding just that segment.
  const TKDXParameter& condition = *added->Parameters()->Elements(0);
  EXPECT_EQ(condition.Name, stage.Name());
  ASSERT_EQ(condition.Segments()->Count(), 1);
  EXPECT_EQ(condition.Segments()->Elements(0)->Name, segment->Name());
  // A filter made from a segment gets 7 points, the one made from a whole column further down gets
  // 5.
  EXPECT_EQ(added->Scoring()->Points, 7);
  EXPECT_TRUE(frame.NeedSave());
  // The engine took the new filter.
  bool known = false;
  // Looks in the engine's own list: a filter present only in the project file would not be applied
  // to the data.
  for (const std::shared_ptr<TFilter>& filter : frame.Project()->Fin().UserFilters())
    known = known || filter->Name() == segment->Name();
  EXPECT_TRUE(known);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();

  // The same segment again is told and adds nothing.
  TCluster* again = Column(frame, "Stage").FindCluster(added->Name);
  ASSERT_NE(again, nullptr);
  frame.SetSelectedObject(again);
  EXPECT_FALSE(frame.AddToRating());
  // The list was empty before this attempt, so equality proves a single message.
  EXPECT_EQ(Messages(), QStringList{GlobalStrings.AlreadyAdded});
  EXPECT_EQ(Filters(frame).Count(), before + 1);

  // A whole column gives its non-empty values.
  TParameter& manager = Column(frame, "Manager");
  frame.SetSelectedObject(&manager);
  ASSERT_TRUE(frame.AddToRating());
  const std::shared_ptr<TKDXFilter> column = Filters(frame).ElementsByName(manager.Name());
  ASSERT_NE(column, nullptr);
  ASSERT_EQ(column->Parameters()->Count(), 1);
  // A column's filter names no segments; the NotEmpty condition alone selects the rows.
  EXPECT_EQ(column->Parameters()->Elements(0)->Condition, TCondition::NotEmpty);
  EXPECT_EQ(column->Parameters()->Elements(0)->Segments()->Count(), 0);
  EXPECT_EQ(column->Scoring()->Points, 5);
}

TEST_F(FrameProjectTest, TotalAndOthersCannotBecomeRatingOrScoringFilters) {
  TFrameAnalyze& frame = OpenExample();
  TFinance& fin = frame.Project()->Fin();
  const int before = Filters(frame).Count();
  // Tries the engine's total and the remainder segment of a column. The messages are cleared in
  // each round so that the expected list is the same for both.
  for (TCluster* segment : {&fin.All(), &Column(frame, "Stage").Others()}) {
    FDesktop->Messages.clear();
    frame.SetSelectedObject(segment);
    // With a scoring ratio set, the refusal of AddToScoring can only come from the segment and not
    // from a missing ratio.
    frame.SetRatioScoring(fin.RatioByType(TRatioType::Count));
    EXPECT_FALSE(frame.AddToRating());
    EXPECT_FALSE(frame.AddToScoring());
    // Two equal texts, one from AddToRating and one from AddToScoring.
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Total and Others cannot be added: no filter can name them."),
                                       QStringLiteral("Total and Others cannot be added: no filter can name them.")}));
    EXPECT_EQ(Filters(frame).Count(), before);
  }
  EXPECT_FALSE(frame.NeedSave());
}

TEST_F(FrameProjectTest, AScoringFilterNeedsTheScoringRatioAndTakesTheSegmentsValue) {
  TFrameAnalyze& frame = OpenExample();
  TFinance& fin = frame.Project()->Fin();
  TCluster* segment = Column(frame, "Stage").Clusters().front();
  // Copied before the filter is added, so the later lookup does not need the segment.
  const QString name = segment->Name();
  const int before = Filters(frame).Count();
  frame.SetSelectedObject(segment);
  // Null means that no scoring ratio is chosen, the state this first attempt has to refuse.
  frame.SetRatioScoring(nullptr);
  EXPECT_FALSE(frame.AddToScoring());
  EXPECT_EQ(Messages(), QStringList{QStringLiteral("Choose the scoring ratio first.")});
  EXPECT_EQ(Filters(frame).Count(), before);
  EXPECT_FALSE(frame.NeedSave());

  TRatio* share = fin.RatioByType(TRatioType::Count);
  ASSERT_NE(share, nullptr);
  frame.SetRatioScoring(share);
  // Calculated before AddToScoring changes the engine, from the same segment and ratio that the
  // frame will use.
  const double expected = segment->CalculateRatioAsDouble(*share);
  ASSERT_TRUE(frame.AddToScoring());
  const std::shared_ptr<TKDXFilter> added = Filters(frame).ElementsByName(name);
  ASSERT_NE(added, nullptr);
  // A scoring filter carries the segment's ratio value as its probability, with a weight of 40 and
  // no points, whereas a rating filter carries points.
  EXPECT_DOUBLE_EQ(added->Scoring()->Probability, expected);
  EXPECT_EQ(added->Scoring()->ProbabilityWeight, 40);
  EXPECT_EQ(added->Scoring()->Points, 0);
  // The scoring ratio outlives the engine's rebuild of its ratios.
  ASSERT_NE(frame.State().RatioScoring, nullptr);
  EXPECT_EQ(frame.State().RatioScoring->Name(), share->Name());
}

TEST_F(FrameProjectTest, ImpossiblePeriodsAreToldAndChangeNothing) {
  TFrameAnalyze& frame = OpenExample();
  const TFinance& fin = frame.Project()->Fin();
  // A TDateTime counts days, with the time of day as the fraction, so day - 1 is the day before
  // and day + 0.5 is noon.
  const TDateTime day = EncodeDate(2023, 3, 10);
  // Both periods are copied before the attempts, so the checks below notice a refused call that
  // had already stored one of them.
  const TPeriodRange base = frame.CompareBase();
  const TPeriodRange current = frame.CompareCurrent();
  // The first call has a reversed base period (10 March to 9 March) and the second a reversed
  // current one, so each half of the check is tried alone.
  frame.ComparePeriods({day, day - 1}, {day, day + 5});
  frame.ComparePeriods({day - 10, day - 5}, {day + 1, day});
  EXPECT_EQ(Messages(), (QStringList{GlobalStrings.ImpossiblePeriods, GlobalStrings.ImpossiblePeriods}));
  EXPECT_EQ(frame.CompareBase(), base);
  EXPECT_EQ(frame.CompareCurrent(), current);

  // A period within one day is a period, whatever the times of day say.
  FDesktop->Messages.clear();
  // The base runs from 18:00 to 06:00 on 3 March and the current period from 12:00 to 02:24 on 10
  // March. As moments both are reversed, but the days are equal, so they are accepted.
  frame.ComparePeriods({day - 7 + 0.75, day - 7 + 0.25}, {day + 0.5, day + 0.1});
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
  // The periods reach the engine with their times of day, not cut to whole days.
  EXPECT_EQ(fin.CurPeriodFrom(), day + 0.5);
  EXPECT_EQ(fin.BasePeriodTo(), day - 7 + 0.25);
}

TEST_F(FrameProjectTest, SwitchingComparisonFitsTheChartStyles) {
  TFrameAnalyze& frame = OpenExample();
  TFrameState state;
  TCluster* segment = Column(frame, "Stage").Clusters().front();
  state.Selection.Select(segment);
  state.DiagramClusterType = TChartStyle::Line;
  state.DiagramParameterType = TChartStyle::Pie;
  // Only the style of what is selected changes when comparison is switched on. With a segment
  // selected, Line becomes CompareLines and the column's Pie stays.
  FitChartStylesToComparison(state, true);
  EXPECT_EQ(state.DiagramClusterType, TChartStyle::CompareLines);
  EXPECT_EQ(state.DiagramParameterType, TChartStyle::Pie);
  // Now the column itself is selected, so its own style is fitted: Pie becomes CompareHistogram.
  state.Selection.Select(segment->Parameter());
  FitChartStylesToComparison(state, true);
  EXPECT_EQ(state.DiagramParameterType, TChartStyle::CompareHistogram);

  // Switching off converts both styles back whatever is selected: the segment's style returns to
  // Line although the column is selected.
  FitChartStylesToComparison(state, false);
  EXPECT_EQ(state.DiagramParameterType, TChartStyle::Pie);
  EXPECT_EQ(state.DiagramClusterType, TChartStyle::Line);
  // Styles that compare nothing stay.
  state.DiagramClusterType = TChartStyle::Bar;
  state.DiagramParameterType = TChartStyle::MultiLine;
  FitChartStylesToComparison(state, false);
  EXPECT_EQ(state.DiagramClusterType, TChartStyle::Bar);
  EXPECT_EQ(state.DiagramParameterType, TChartStyle::MultiLine);

  // The frame fits its own state to its engine.
  frame.SetSelectedObject(segment);
  // The flag is set on the engine directly; CompareRibbonExecute then has to bring the frame's
  // state in line with it.
  frame.Project()->Fin().SetIsComparePeriods(true);
  frame.CompareRibbonExecute();
  EXPECT_EQ(frame.State().DiagramClusterType, TChartStyle::CompareLines);
}

TEST_F(FrameProjectTest, ALoadedProjectProposesTheSpanOfItsRowsAsTheUserPeriod) {
  TFrameAnalyze& frame = OpenCsv();
  const TFinance& fin = frame.Project()->Fin();
  const TRowList& rows = fin.All().Timons();
  // With a single row the first and last times would be equal and the final comparison could not
  // hold.
  ASSERT_GT(rows.size(), 1U);
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  // The proposal is compared with the first and last rows of the total, so the test counts on
  // those rows being in time order.
  EXPECT_EQ(board->Controller().DayPeriodFrom(), fin.Timon(rows.front()).Time);
  EXPECT_EQ(board->Controller().DayPeriodTo(), fin.Timon(rows.back()).Time);
  EXPECT_LT(board->Controller().DayPeriodFrom(), board->Controller().DayPeriodTo());
}

TEST_F(FrameProjectTest, TheChartShowsTheSegmentChosenOnTheBoard) {
  TFrameAnalyze& frame = OpenExample();
  frame.SetActiveTab(TAnalyzeTab::Kanban);
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  const std::vector<TCluster*>& stages = Column(frame, "Stage").Clusters();
  // The loop uses the segments at 1 and 2, so at least three are needed.
  ASSERT_GT(stages.size(), 2U);
  // Two choices in a row, so a chart that follows only the first one would be noticed.
  for (TCluster* segment : {stages[2], stages[1]}) {
    // CellOf gives x as the column and y as the row, while index() takes the row first; hence the
    // swapped order below.
    const QPoint cell = board->Controller().CellOf(segment);
    board->Grid().setCurrentIndex(board->Model().index(cell.y(), cell.x()));
    // Checked before the title: if the choice did not reach the frame's selection, the chart is
    // not to blame.
    ASSERT_EQ(frame.State().Selection.SelectedCluster(), segment);
    EXPECT_TRUE(frame.ChartModel().Title.contains(segment->Name()))
        << frame.ChartModel().Title.toStdString() << " for " << segment->Name().toStdString();
  }
}

TEST_F(FrameProjectTest, TheUserPeriodCellAddsTheBoardsPeriodOrTellsItIsImpossible) {
  TFrameAnalyze& frame = OpenCsv();
  TFinance& fin = frame.Project()->Fin();
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  const TParameter& first = *fin.Parameters().front();
  const std::size_t segments = first.Clusters().size();
  const TDateTime from = EncodeDate(2023, 2, 1);
  const TDateTime to = EncodeDate(2023, 2, 28);
  // Sets the period on the controller and sends the signal by hand, in place of a user's choice of
  // the period cell.
  board->Controller().SetDayPeriod(from, to);
  emit board->PeriodChoiceRequested();
  ASSERT_EQ(first.Clusters().size(), segments + 1);
  // The new period is appended to the first column's segments, so it is the last one there.
  const TCluster& period = *first.Clusters().back();
  // The expected name is built with the engine's own format settings, so the check does not depend
  // on one date format.
  EXPECT_EQ(period.Name(), DateToStr(from, fin.FormatSet()) + QStringLiteral(" - ") +
                               DateToStr(to, fin.FormatSet()));
  // The period really gathered rows; a segment with the right name alone would be empty.
  EXPECT_FALSE(period.Timons().empty());
  EXPECT_EQ(frame.State().Selection.SelectedCluster(), &period);
  EXPECT_TRUE(frame.ChartModel().Title.contains(period.Name())) << frame.ChartModel().Title.toStdString();
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();

  // An end before the start is told and adds nothing.
  board->Controller().SetDayPeriod(to, from);
  emit board->PeriodChoiceRequested();
  EXPECT_EQ(Messages(), QStringList{GlobalStrings.ImpossiblePeriods});
  EXPECT_EQ(first.Clusters().size(), segments + 1);
}

TEST_F(FrameProjectTest, ABoardColumnFollowsItsParametersFlagOnlyWithoutAProjectFile) {
  struct TCase {
    bool ProjectFile;
    bool ManagerHidden;
  };
  // The same flag is cleared in both rounds. Manager disappears from the board only for the data
  // file; with a project file it stays visible.
  for (const TCase& c : {TCase{false, true}, TCase{true, false}}) {
    SCOPED_TRACE(c.ProjectFile ? "project file" : "data file");
    TFrameAnalyze& frame = c.ProjectFile ? OpenExample() : OpenCsv();
    TFinance& fin = frame.Project()->Fin();
    // Changes the engine's column directly, behind the frame's back, which is why the board is
    // refreshed explicitly below.
    Column(frame, "Manager").SetColVisible(false);
    // The whole-period column is there (a data file starts with it).
    if (!fin.PeriodClusters().Contains(TPeriodClustersType::Total))
      frame.SetPeriodClusters(TPeriodClustersType::Total);
    frame.SetActiveTab(TAnalyzeTab::Kanban);
    frame.RefreshAll();
    const QTableView& grid = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"))->Grid();
    const std::vector<TParameter*>& columns = fin.Parameters();
    // Without a whole-period column the first half of the expected value below would not be tested
    // at all.
    ASSERT_TRUE(std::ranges::any_of(columns, [](const TParameter* AColumn) {
      return AColumn->PeriodClustersType() == TPeriodClustersType::Total;
    }));
    // The grid's columns and the engine's parameters share their indexes, so one counter serves
    // both.
    for (int column = 0; column < int(columns.size()); ++column) {
      const TParameter& parameter = *columns[std::size_t(column)];
      // The whole-period column is hidden in both rounds; Manager only where the case says so.
      const bool hidden = parameter.PeriodClustersType() == TPeriodClustersType::Total ||
                          (parameter.Name() == "Manager" && c.ManagerHidden);
      EXPECT_EQ(grid.isColumnHidden(column), hidden) << parameter.Name().toStdString();
    }
  }
}

TEST_F(FrameProjectTest, TheReservedDocumentLoadedStopsAtOnce) {
  TFrameAnalyze& frame = OpenExample();
  try {
    frame.DocumentLoaded();
    FAIL() << "no stop";
  } catch (const Exception& e) {
    // The text is compared because a different exception from the same call would also end up in
    // this handler.
    EXPECT_EQ(e.Message(), QStringLiteral("Loaded document not used"));
  }
}

} // namespace
