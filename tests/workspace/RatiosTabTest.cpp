/*
 * Drives the Ratios tab of the main window as a user would and checks what the table, the filters,
 * the chart and the ribbon show afterwards. The fixture opens a copy of the example project and
 * finds the widgets by object name; the tests then emit the widgets' own signals or click them,
 * and compare the result with the table model, the frame's state and the engine. Two grids share
 * one model, so a row index taken from one holds for the other. Several tests count the model's
 * resets to tell a table that was filled again from one that was left as it was.
 */
#include "frmAnalyze.h"
#include "Cluster.h"
#include "CrmScoringDocument.h"
#include "Filter.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "DocumentOpener.h"
#include "MainForm.h"
#include "Parameter.h"
#include "Ratio.h"
#include "RatiosTableModel.h"
#include "RecordingDesktop.h"
#include "TimeMoneyOptions.h"
#include "WorkspaceTestSupport.h"
#include "fTimeMoney.h"
#include "fmFiltersRatiosPlan.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"
#include "Project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <variant>

namespace {

// The example project open in the main window, its frame on the Ratios tab.
class RatiosTabTest : public WorkspaceTest {
protected:
  // The data sources are registered and the options are in place before the main window exists,
  // because the window opens the project with them. The frame can be looked up after the file is
  // open, as it is the window's current frame from then on.
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    // The call hands back the options in force before, which TearDown puts back so that later
    // tests do not run with this fixture's object.
    FPreviousOptions = SetTimeMoneyOptions(FOptions);
    FMain = std::make_unique<TMainForm>(Settings(), CreateDocumentOpener(Settings()));
    FMain->resize(1400, 900);
    FMain->show();
    FMain->OpenFile(CopyExampleProject(Home()), true);
    // The cast to a reference throws when the current frame is of another kind, so a failed
    // opening ends here and not later on a null pointer.
    FFrame = &dynamic_cast<TFrameAnalyze&>(FMain->CurFrame());
    FFrame->SetActiveTab(TAnalyzeTab::Ratios);
  }
  // Undoes SetUp in reverse: the window goes first, while the options and the data sources it was
  // made with are still there. FFrame points into the window and must not be used after the reset.
  void TearDown() override {
    FMain.reset();
    SetTimeMoneyOptions(FPreviousOptions);
    TDataManager::UnInitialize();
  }

  // Looks for a descendant of the frame that has both the object name and the type T. It throws
  // with the name when there is none, so a renamed widget fails the test with a readable message
  // instead of a null dereference.
  template <typename T> T& Child(const char* AName) const {
    T* child = FFrame->findChild<T*>(QString::fromLatin1(AName));
    if (!child)
      throw Exception(QStringLiteral("No component ") + QString::fromLatin1(AName));
    return *child;
  }
  // The grid of the ratio values. It hides model column 0, the names, which the grid beside it
  // shows.
  QTableView& Values() const { return Child<QTableView>("sgFastPivot"); }
  QTableView& Names() const { return Child<QTableView>("sgFastPivotFixed"); }
  // Reads the model from the grid at each call and dereferences it, so the grid must have a model
  // by then. A model of another type throws.
  TRatiosTableModel& Model() const { return dynamic_cast<TRatiosTableModel&>(*Values().model()); }
  // Asked of the project each time and not kept, so that a test which rebuilds the engine goes on
  // with the one in use.
  TFinance& Fin() const { return FFrame->Project()->Fin(); }
  // The model column of the table's first ratio.
  static constexpr int FirstRatio = 1;

  // Declared before the window, so the members' reverse destruction would also drop the window
  // first if TearDown were not reached.
  std::shared_ptr<TfmTimeMoney> FOptions = std::make_shared<TfmTimeMoney>();
  std::shared_ptr<ITimeMoneyOptions> FPreviousOptions;
  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<TMainForm> FMain;
  // Not owned: the frame belongs to the open window. A test that opens a second document may point
  // it at the new frame, and the helpers above then work on that one.
  TFrameAnalyze* FFrame = nullptr;
};

TEST_F(RatiosTabTest, TheTabShowsTheChosenColumnWithNamesBesideTheValues) {
  // One model behind both grids is what lets the tests use the same row number for a name and its
  // values.
  ASSERT_EQ(Values().model(), Names().model());
  TParameter* parameter = Model().Parameter();
  ASSERT_NE(parameter, nullptr);
  auto& parameters = Child<QComboBox>("cbParametersOfRatiosTab");
  EXPECT_EQ(parameters.count(), int(Fin().Parameters().size()));
  EXPECT_EQ(parameters.currentText(), parameter->Name());
  // The last row is the whole, so rowCount() - 1 is its index and the segments stand above it.
  EXPECT_EQ(Model().data(Model().index(Model().rowCount() - 1, 0)).toString(), GlobalStrings.Total);
  EXPECT_TRUE(Values().isColumnHidden(0));
  EXPECT_FALSE(Names().isColumnHidden(0));
  // The two grids split the columns between them: what one shows the other hides, so no column
  // appears twice or gets lost.
  for (int column = 1; column < Model().columnCount(); ++column) {
    EXPECT_FALSE(Values().isColumnHidden(column));
    EXPECT_TRUE(Names().isColumnHidden(column));
  }
  // The example compares periods: the headers make room for the change line.
  ASSERT_TRUE(Fin().IsComparePeriods());
  EXPECT_EQ(Values().horizontalHeader()->height(), 76);
  EXPECT_EQ(Names().horizontalHeader()->height(), 76);
  EXPECT_TRUE(Values().horizontalHeader()->isVisible());

  // Another column chosen in the list fills the table anew.
  const int other = parameters.currentIndex() == 1 ? 2 : 1;
  // The new index differs from the current one in either case (1 becomes 2, anything else becomes
  // 1), because a combo box reports no change when the same index is set again. The check below
  // also shows that the list and the engine's parameters have the same order.
  parameters.setCurrentIndex(other);
  EXPECT_EQ(Model().Parameter(), Fin().Parameters()[std::size_t(other)]);
}

TEST_F(RatiosTabTest, AHeaderClickSortsButNotWhenTransposed) {
  const int countColumn = FirstRatio;
  ASSERT_GT(countColumn, 0);
  // Emitting the header's signal stands in for the mouse click and reaches the same handlers
  // without a pixel position.
  Values().horizontalHeader()->sectionClicked(countColumn);
  EXPECT_EQ(FFrame->State().SortByRatiosTab, Model().RatioOfColumn(countColumn)->Name());
  EXPECT_EQ(Model().SortColumn(), countColumn);

  Child<QPushButton>("sbTranspose").click();
  ASSERT_TRUE(Model().Choice().Transposed);
  // Once transposed, the columns are no longer ratios, so a click must leave the stored key alone.
  // The key stays in the state while the model reports -1, which means that no column is sorted.
  const QString sortKey = FFrame->State().SortByRatiosTab;
  Values().horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(FFrame->State().SortByRatiosTab, sortKey);
  EXPECT_EQ(Model().SortColumn(), -1);
}

TEST_F(RatiosTabTest, BackFromAnUnchangedTableShowsItAsItWas) {
  const std::size_t all = Fin().InitialDataFiltered().size();
  const int total = Model().rowCount() - 1;
  auto& filters = Child<QComboBox>("cbFilters");
  const int filterBefore = filters.currentIndex();
  // The address of the row's data is kept, not its value: a refill could give equal numbers, but
  // the same address together with no reset shows that the table was left standing.
  const TClusterRatios* firstRow = Model().CellAt(0, FirstRatio)->Row;
  int refills = 0;
  // Connected before the drill, so a refill on the way to the Data tab would count as well as one
  // on the way back.
  QObject::connect(&Model(), &QAbstractItemModel::modelReset, [&refills] { ++refills; });

  // A double click on a value leaves the Ratios tab for the Data tab and puts a temporary filter
  // in force. The filter list then shows the temporary entry, and the Back button appears.
  Values().doubleClicked(Model().index(total, FirstRatio));
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Data);
  EXPECT_NE(Fin().FilterTemp(), nullptr);
  auto& back = Child<QPushButton>("bBack");
  EXPECT_TRUE(back.isVisible());
  EXPECT_EQ(filters.currentText(), GlobalStrings.TemporaryFilter);

  back.click();
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
  EXPECT_EQ(Fin().FilterTemp(), nullptr);
  // With the temporary filter gone, the engine must hold as many rows as before the drill;
  // otherwise the kept table would disagree with the data beneath it.
  EXPECT_EQ(Fin().InitialDataFiltered().size(), all);
  EXPECT_FALSE(back.isVisible());
  EXPECT_EQ(filters.currentIndex(), filterBefore);
  EXPECT_EQ(refills, 0);
  EXPECT_EQ(Model().CellAt(0, FirstRatio)->Row, firstRow);
}

TEST_F(RatiosTabTest, BackFromAnUnchangedTablePutsEveryFormerFilterBackInForce) {
  auto& filters = Child<QComboBox>("cbFilters");
  // At least two entries after the first are needed, so that the loop goes from one real filter to
  // another and not just from none to one.
  ASSERT_GT(filters.count(), 2);
  for (int item = 1; item < filters.count(); ++item) {
    filters.setCurrentIndex(item);
    const QString chosen = filters.currentText();
    SCOPED_TRACE(chosen.toStdString());
    // Kept as a shared pointer so that the comparison after Back is one of identity: the same
    // filter object must return, not another with the same name.
    const std::shared_ptr<TFilter> inForce = Fin().Filter();
    ASSERT_NE(inForce, nullptr);
    const std::size_t rows = Fin().InitialDataFiltered().size();
    int refills = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &Model(), &QAbstractItemModel::modelReset, [&refills] { ++refills; });
    // The counter lives for one pass of the loop, so the connection must end with it. Without the
    // guard, a reset in the next pass would also run the old lambda on a variable that is gone.
    const auto disconnect = qScopeGuard([&counting] { QObject::disconnect(counting); });

    Names().doubleClicked(Model().index(0, 0));
    ASSERT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Data);
    ASSERT_EQ(filters.currentText(), GlobalStrings.TemporaryFilter);
    Child<QPushButton>("bBack").click();
    EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
    // Both the index and the text are compared, because the list showed a temporary entry in
    // between and the same index could otherwise name another filter.
    EXPECT_EQ(filters.currentIndex(), item);
    EXPECT_EQ(filters.currentText(), chosen);
    EXPECT_EQ(Fin().Filter(), inForce);
    EXPECT_EQ(Fin().FilterTemp(), nullptr);
    EXPECT_EQ(Fin().InitialDataFiltered().size(), rows);
    EXPECT_EQ(refills, 0);
  }
}

TEST_F(RatiosTabTest, BackAfterAChangedFilterFillsTheTableAnew) {
  Values().doubleClicked(Model().index(0, FirstRatio));
  ASSERT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Data);
  // Counting starts after the drill, so what is counted comes from the changed filter or from
  // Back.
  int refills = 0;
  QObject::connect(&Model(), &QAbstractItemModel::modelReset, [&refills] { ++refills; });
  // Choosing an entry by hand replaces the temporary filter while the Data tab is shown. The table
  // kept from before the drill no longer fits the data, so Back may not simply show it again.
  Child<QComboBox>("cbFilters").setCurrentIndex(0);
  Child<QPushButton>("bBack").click();
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
  EXPECT_EQ(Fin().FilterTemp(), nullptr);
  EXPECT_GT(refills, 0);
}

TEST_F(RatiosTabTest, BackAfterTheEngineWasRebuiltFillsTheTableFromTheNewEngine) {
  struct TCase {
    const char* Name;
    std::function<void()> Rebuild;
  };
  // Two ways to replace what the table's rows were computed from. Pointers taken from the engine
  // before such a step must not be used after it, which is why the checks below ask Fin() again.
  const std::vector<TCase> cases{
      {"reload", [this] { FFrame->Reload(false); }},
      {"recalculate all", [this] { FFrame->RecalculateAll({FFrame}); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->SetActiveTab(TAnalyzeTab::Ratios);
    Values().doubleClicked(Model().index(0, FirstRatio));
    ASSERT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Data);
    // Taken before the rebuild to show at the end that the grid still has the same model object:
    // its contents change, not the model itself.
    TRatiosTableModel& model = Model();
    c.Rebuild();
    int refills = 0;
    // Connected after the rebuild, so a reset during the rebuild does not count and the refill has
    // to come from the Back button.
    const QMetaObject::Connection counting = QObject::connect(
        &model, &QAbstractItemModel::modelReset, [&refills] { ++refills; });
    const auto disconnect = qScopeGuard([&counting] { QObject::disconnect(counting); });
    Child<QPushButton>("bBack").click();
    EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
    // This must stop the test when it fails, because Model() dereferences the grid's model.
    ASSERT_NE(Values().model(), nullptr) << "the table shows rows again";
    EXPECT_GT(refills, 0) << "the rows of the engine before are never shown";
    ASSERT_GT(Model().rowCount(), 1);
    const std::vector<TParameter*>& parameters = Fin().Parameters();
    // The shown parameter is looked up by address among the present engine's parameters. One left
    // over from the former engine would not be found, even with an equal name.
    EXPECT_NE(std::find(parameters.begin(), parameters.end(), Model().Parameter()), parameters.end());
    EXPECT_EQ(&Model(), &model);
  }
}

TEST_F(RatiosTabTest, DrillingIntoTheWholeRowKeepsTheRatiosOwnFilterAndTheCurrentOne) {
  // "Won" counts the rows of its own filter "Won deals".
  int won = -1;
  // Starts at 1 because column 0 holds the names and stands for no ratio. If the ratio is missing,
  // won stays -1 and the assertion below stops the test.
  for (int column = 1; column < Model().columnCount(); ++column)
    if (Model().RatioOfColumn(column)->Name() == "Won")
      won = column;
  ASSERT_GT(won, 0);
  auto& filters = Child<QComboBox>("cbFilters");
  for (int item = 0; item < filters.count(); ++item) {
    filters.setCurrentIndex(item);
    SCOPED_TRACE(filters.currentText().toStdString());
    ASSERT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
    // Read again for each filter, since another filter can leave another number of segments and so
    // move the whole row.
    const int total = Model().rowCount() - 1;
    // This ratio is a count, so its value in the whole row can be compared with a number of rows.
    // If the cell says 12 under the chosen filter, the drill must leave 12 rows; dropping either
    // the ratio's own filter or the current one could give more.
    const double wholeWon = Model().CellAt(total, won)->Info->AsDouble();
    Values().doubleClicked(Model().index(total, won));
    EXPECT_EQ(double(Fin().InitialDataFiltered().size()), wholeWon);
    // Goes back by the tab and not by the Back button, so that the next filter is chosen with the
    // table in view.
    FFrame->SetActiveTab(TAnalyzeTab::Ratios);
  }
}

TEST_F(RatiosTabTest, DoubleClickingASegmentsRowDrillsIntoItsRowsOnly) {
  TCluster* segment = Model().SegmentOfFixedRow(0);
  ASSERT_NE(segment, nullptr);
  Names().doubleClicked(Model().index(0, 0));
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Data);
  // The segment's own list of rows gives the expected number, independent of what the table
  // displays.
  EXPECT_EQ(Fin().InitialDataFiltered().size(), std::size_t(segment->Timons().size()));
}

TEST_F(RatiosTabTest, ChoosingASegmentsNameShowsItsRatiosInTheInfoTable) {
  TCluster* segment = Model().SegmentOfFixedRow(0);
  ASSERT_NE(segment, nullptr);
  Names().clicked(Model().index(0, 0));
  auto& info = Child<QTableWidget>("sgInfo");
  ASSERT_GT(info.rowCount(), 1);
  // Row 0 of the info table is a title made of the column and the segment, in the form "Column >
  // Segment".
  EXPECT_EQ(info.item(0, 0)->text(), Model().Parameter()->Name() + " > " + segment->Name());
  int shown = 0;
  for (const std::shared_ptr<TRatio>& ratio : Fin().Ratios())
    if (ratio->IsShowInControl(TRatioControl::rcInfo)) {
      // The counter grows before it is used, so the first ratio is expected in row 1, under the
      // title. With 4 such ratios they fill rows 1 to 4 and the table has 5 rows, none left over
      // from an earlier choice.
      EXPECT_EQ(info.item(++shown, 0)->text(), ratio->Name());
    }
  EXPECT_EQ(info.rowCount(), shown + 1);
}

// The frame's other top-bar pieces, seen from the same open project.
TEST_F(RatiosTabTest, TheFiltersButtonOpensTheEditorAndTheFiltersTabTicksThreeRows) {
  bool opened = false;
  // Set up before the click, so that it is waiting when the editor appears. It presses Cancel to
  // close the editor again, and the flag proves that the editor was shown at all.
  WhenShown<TfmFiltersRatiosPlan>([&opened](TfmFiltersRatiosPlan& AEditor) {
    opened = true;
    AEditor.findChild<QPushButton*>(QStringLiteral("bCancel"))->click();
  });
  Child<QPushButton>("bFilters").click();
  EXPECT_TRUE(opened);
  EXPECT_EQ(FFrame->State().RatioScoring, nullptr);

  FFrame->SetActiveTab(TAnalyzeTab::Filters);
  EXPECT_EQ(Child<QTableView>("grFilterChecks").model()->rowCount(), 3);
}

TEST_F(RatiosTabTest, TheDataGridsHintShowsACutCellsWholeText) {
  FFrame->SetActiveTab(TAnalyzeTab::Data);
  auto& grid = Child<QTableView>("grdData");
  auto& hint = Child<QLabel>("FHintText");
  const QModelIndex cell = grid.model()->index(0, 2);
  const QString text = cell.data().toString();
  ASSERT_FALSE(text.isEmpty());

  // Wide enough for the whole text, so there is nothing for the hint to add.
  grid.setColumnWidth(2, 400);
  grid.entered(cell);
  EXPECT_FALSE(hint.isVisible());

  // At 8 pixels the text is cut. The mouse first visits the row below and then comes back, so that
  // the cell is entered anew with its new width.
  grid.setColumnWidth(2, 8);
  grid.entered(grid.model()->index(1, 2));
  grid.entered(cell);
  EXPECT_TRUE(hint.isVisible());
  EXPECT_EQ(hint.text(), text);

  // Qt sends this signal when the mouse is over the grid but over no cell, and the hint must not
  // stay behind.
  grid.viewportEntered();
  EXPECT_FALSE(hint.isVisible());
}

TEST_F(RatiosTabTest, TheRatioUnderTheMouseGivesItsOwnFilterToTheEngine) {
  int won = -1;
  for (int column = 1; column < Model().columnCount(); ++column)
    if (Model().RatioOfColumn(column)->Name() == "Won")
      won = column;
  ASSERT_GT(won, 0);
  // The frame remembers the ratio of the cell last entered, and the call below takes its filter
  // from there, so the signal has to come first.
  Values().entered(Model().index(0, won));
  ASSERT_EQ(FFrame->RatioUnderMouse(), "Won");
  FFrame->DoFilterFromRatio();
  ASSERT_NE(Fin().Filter(), nullptr);
  // The filter is the one the ratio counts by, with its own name "Won deals", and not one named
  // after the ratio.
  EXPECT_EQ(Fin().Filter()->Name(), "Won deals");
  EXPECT_EQ(Child<QComboBox>("cbFilters").currentText(), "Won deals");

  // Transposed, the row names the ratio; off the cells none is under the mouse.
  Child<QPushButton>("sbTranspose").click();
  Values().entered(Model().index(0, 1));
  EXPECT_EQ(FFrame->RatioUnderMouse(), Model().RatioOfRow(0)->Name());
  Values().viewportEntered();
  EXPECT_TRUE(FFrame->RatioUnderMouse().isEmpty());
}

TEST_F(RatiosTabTest, PlainNumbersFromAnotherTabFillTheTableOnceOnTheRatiosTab) {
  FFrame->SetActiveTab(TAnalyzeTab::Kanban);
  int refills = 0;
  // Connected after the change to the Kanban tab, so that only what the check box sets off is
  // counted.
  QObject::connect(&Model(), &QAbstractItemModel::modelReset, [&refills] { ++refills; });
  // One click both changes how the values are shown and moves to the Ratios tab. Each could fill
  // the table by itself; exactly one fill is allowed.
  Child<QCheckBox>("cbRatiosNumbers").setChecked(true);
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
  EXPECT_TRUE(Model().Choice().ClearValues);
  EXPECT_EQ(refills, 1);
}

TEST_F(RatiosTabTest, CopyTableGivesEachSegmentsNameOnceBeforeItsValues) {
  Child<QPushButton>("sbCopy").click();
  ASSERT_EQ(FDesktop->Clipboard.size(), 1u);
  // Each line ends with a line break, so the split leaves an empty last piece. A table of 5 rows
  // gives 1 header, 5 rows and that piece, 7 in all, and 7 - 1 equals 5 + 1.
  const QStringList lines = FDesktop->Clipboard.back().toString().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size() - 1, Model().rowCount() + 1);
  // Each cell is followed by a tab, so here too the split yields one piece more than there are
  // columns. A names column copied from both grids would make the count too high.
  const QStringList header = lines.front().split(u'\t');
  ASSERT_EQ(header.size() - 1, Model().columnCount());
  EXPECT_EQ(header[0], Model().Parameter()->Name());
  EXPECT_EQ(header[FirstRatio], Model().RatioOfColumn(FirstRatio)->Name());
  const QStringList total = lines[Model().rowCount()].split(u'\t');
  EXPECT_EQ(total[0], GlobalStrings.Total);
  // The grid's text is trimmed for the comparison: padding that it has for display must not reach
  // the clipboard.
  EXPECT_EQ(total[1],
            Model().index(Model().rowCount() - 1, FirstRatio).data().toString().trimmed());
}

TEST_F(RatiosTabTest, TheRatioSubmenuOffersTheRatioOfTheColumnUnderTheMouse) {
  ASSERT_GT(Model().columnCount(), FirstRatio + 1);
  const int column = FirstRatio + 1;
  const TRatio* ratio = Model().RatioOfColumn(column);
  // The ratio under the mouse must differ from the one the frame has chosen; if they were the
  // same, the title below could not show which of the two the menu used.
  ASSERT_NE(ratio, FFrame->State().Ratio);
  Values().entered(Model().index(0, column));
  QMenu menu;
  FFrame->FillAddRatioMenu(menu);
  const auto* submenu = menu.findChild<QMenu*>(QStringLiteral("AddUserRatio"));
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->title(),
            GlobalStrings.AddRatio + " \"" + ratio->Name() + "\" " + GlobalStrings.into);
  // With this policy Qt sends a signal for the right click and leaves the menu to the program.
  EXPECT_EQ(Values().contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(RatiosTabTest, ARatioColumnDraggedToTheFrontLeadsTheCustomRatiosAndTheTable) {
  TKDXCustomRatios& custom = *FFrame->Project()->KdxFile()->Code()->CustomRatios();
  // Collects the records of the custom ratios in the order of the model's columns and passes over
  // ratios that are not in the custom list. It reads the model at each call, so it can be used
  // before and after the move.
  const auto customColumns = [&] {
    std::vector<std::shared_ptr<TKDXRatio>> records;
    for (int column = FirstRatio; column < Model().columnCount(); ++column)
      if (std::shared_ptr<TKDXRatio> record = Model().RatioOfColumn(column)->KDX();
          record && custom.IndexOf(record.get()) >= 0)
        records.push_back(record);
    return records;
  };
  const std::vector<std::shared_ptr<TKDXRatio>> shown = customColumns();
  ASSERT_GE(shown.size(), 2u);
  const std::shared_ptr<TKDXRatio> last = shown.back();
  int column = -1;
  for (int candidate = FirstRatio; candidate < Model().columnCount(); ++candidate)
    if (Model().RatioOfColumn(candidate)->KDX() == last)
      column = candidate;
  // The dragged column must not stand first already, or the move would change nothing.
  ASSERT_GT(column, FirstRatio);

  QHeaderView& header = *Values().horizontalHeader();
  // moveSection takes places on the screen, not model columns, hence the visualIndex. The target
  // is FirstRatio because place 0 belongs to the hidden names column.
  header.moveSection(header.visualIndex(column), FirstRatio);
  // Lets work that the move has queued run before the checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(custom.Item(0), last);
  EXPECT_TRUE(FFrame->NeedSave());
  ASSERT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
  const std::vector<std::shared_ptr<TKDXRatio>> after = customColumns();
  ASSERT_EQ(after.size(), shown.size());
  EXPECT_EQ(after.front(), last) << "the table shows the custom ratios in their new order";
  // The model's columns now come in the new order by themselves. If the header kept its moved
  // section too, the move would show twice and the columns would be out of order again.
  for (int visual = 0; visual < header.count(); ++visual)
    EXPECT_EQ(header.logicalIndex(visual), visual) << "the refilled table starts unmoved";
}

TEST_F(RatiosTabTest, TheWholeRowStandsForTheWholeOfThePeriods) {
  TCluster* whole = WholeOfPeriods(Fin());
  ASSERT_NE(whole, nullptr);
  const int wholeRow = Model().WholeRow();
  ASSERT_EQ(wholeRow, Model().rowCount() - 1);
  // A click on a name moves the current cell of the value grid to the same row, so both grids
  // point at one segment.
  Names().clicked(Model().index(wholeRow, 0));
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster(), whole);
  EXPECT_EQ(Values().currentIndex().row(), wholeRow);

  // A view that shows the whole on the Ratios tab has the whole row selected after its fill; a
  // view with a segment of the table does not.
  const auto loadView = [this](const TCluster& ASegment) {
    // Builds a view as it would be stored, naming its segment and column by text, so that LoadView
    // has to find them in the engine again.
    TKDXView view;
    view.TabName = QStringLiteral("tbFastPivot");
    view.ChartSelectedType = TSelectedType::Cluster;
    view.Cluster()->Name = ASegment.Name();
    view.Cluster()->Parameter = ASegment.Parameter()->Name();
    view.SelectedColumn = QStringLiteral("Manager");
    FFrame->LoadView(&view);
  };
  TCluster* segment = Fin().FindParameterFromParameters(QStringLiteral("Manager"))->Clusters()[0];
  // Loaded twice on purpose: the first time brings up the column's table, then a segment's cell is
  // made current, and the second load must not move it to the whole row.
  loadView(*segment);
  ASSERT_EQ(Model().Parameter(), segment->Parameter());
  Values().setCurrentIndex(Model().index(0, FirstRatio));
  loadView(*segment);
  EXPECT_NE(Values().currentIndex().row(), Model().WholeRow());
  loadView(*whole);
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster(), whole);
  EXPECT_EQ(Values().currentIndex().row(), Model().WholeRow());
}

TEST_F(RatiosTabTest, TheRibbonsParameterMenuListsEveryParameterAndChecksTheTablesOne) {
  auto& menu = *FMain->findChild<QMenu*>(QStringLiteral("pmFastMenu"));
  auto& button = *FMain->findChild<QToolButton*>(QStringLiteral("pbFastPivot"));
  const std::vector<TParameter*>& parameters = Fin().Parameters();
  // Checks the menu, the button and the list against one parameter, item by item in the engine's
  // order. The assertion inside returns from this lambda alone, so the test goes on after it.
  const auto expectShown = [&](const TParameter* AShown) {
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), qsizetype(parameters.size()));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      EXPECT_EQ(items[qsizetype(i)]->text(), parameters[i]->Name().left(100));
      EXPECT_EQ(items[qsizetype(i)]->isChecked(), parameters[i] == AShown) << i;
    }
    EXPECT_EQ(button.text(), AShown->Name().left(100));
    EXPECT_EQ(Child<QComboBox>("cbParametersOfRatiosTab").currentText(), AShown->Name().left(100));
  };
  ASSERT_NE(Model().Parameter(), nullptr);
  expectShown(Model().Parameter());

  // A long name is cut in the menu, the button and the list alike.
  TParameter* renamed = parameters.back();
  // The name is set on the engine's object directly, and RefreshAll carries it to the menu. Of the
  // 130 characters the first 100 remain.
  renamed->SetName(QString(130, u'x'));
  FFrame->RefreshAll();
  EXPECT_EQ(menu.actions().back()->text().size(), 100);

  // An item chosen from another tab shows its parameter's table on the Ratios tab and makes its
  // board column the selection.
  FFrame->SetActiveTab(TAnalyzeTab::Kanban);
  // Needs a column other than the table's, or the change would not show. The time column and
  // columns without segments are passed over.
  const auto other = std::ranges::find_if(parameters, [this](const TParameter* AParameter) {
    return AParameter != Model().Parameter() && AParameter != Fin().ParameterTime() &&
           !AParameter->Clusters().empty();
  });
  ASSERT_NE(other, parameters.end());
  // Menu items and parameters have the same order, as checked above, so the parameter's position
  // is also its item's.
  menu.actions()[qsizetype(other - parameters.begin())]->trigger();
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Ratios);
  EXPECT_EQ(Model().Parameter(), *other);
  EXPECT_EQ(FFrame->SelectedParam(), *other);
  expectShown(*other);
}

TEST_F(RatiosTabTest, EachDocumentTabShowsItsOwnParametersInTheRibbonsMenu) {
  auto& menu = *FMain->findChild<QMenu*>(QStringLiteral("pmFastMenu"));
  const QString csv = Home() + QStringLiteral("/Two columns.csv");
  // A small file with other columns than the example, so that a menu left over from the first
  // document would be noticed.
  WriteBytes(csv, "Date;Region\n2024-01-02;North\n2024-01-03;South\n");
  FMain->OpenFile(csv, true);
  auto& second = dynamic_cast<TFrameAnalyze&>(FMain->CurFrame());
  ASSERT_NE(&second, FFrame);
  EXPECT_EQ(menu.actions().size(), qsizetype(second.Project()->Fin().Parameters().size()));
  auto& tabs = *FMain->findChild<QTabWidget*>(QStringLiteral("tbcAnalyze"));
  // The example was opened first and has tab 0. Changing tabs must fill the one ribbon menu, which
  // the documents share, from the frame now in front.
  tabs.setCurrentIndex(0);
  ASSERT_EQ(&FMain->CurFrame(), FFrame);
  EXPECT_EQ(menu.actions().size(), qsizetype(Fin().Parameters().size()));
  // The start page has no parameters.
  tabs.setCurrentIndex(tabs.count() - 1);
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_FALSE(FMain->findChild<QToolButton*>(QStringLiteral("pbFastPivot"))->isEnabled());
}

TEST_F(RatiosTabTest, ChoosingANameSelectsItsSegmentAndTotalTheWholeOfThePeriods) {
  // The example's data with a manager named like the whole row.
  const QString csv = Home() + QStringLiteral("/Named total.csv");
  QByteArray data = FileBytes(QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/Deals.csv"));
  // Replaces the name wherever it occurs, so that an ordinary segment has the same text as the
  // whole row and a lookup by name alone could mix them up.
  data.replace("Dmitry Orlov", GlobalStrings.Total.toUtf8());
  WriteBytes(csv, data);
  FMain->OpenFile(csv, true);
  // From here the helpers work on the new document, whose frame takes the place of the example's.
  FFrame = &dynamic_cast<TFrameAnalyze&>(FMain->CurFrame());
  FFrame->SetActiveTab(TAnalyzeTab::Ratios);
  auto& parameters = Child<QComboBox>("cbParametersOfRatiosTab");
  parameters.setCurrentIndex(parameters.findText(QStringLiteral("Manager")));
  ASSERT_EQ(Model().Parameter()->Name(), QStringLiteral("Manager"));
  TCluster* whole = WholeOfPeriods(Fin());
  ASSERT_NE(whole, nullptr);
  int namedTotal = -1;
  for (int row = 0; row < Model().rowCount(); ++row)
    if (const TCluster* segment = Model().SegmentOfFixedRow(row);
        segment && segment->Name() == GlobalStrings.Total)
      namedTotal = row;
  // Were it row 0, code that wrongly takes the column's first segment would pass the checks below.
  ASSERT_GT(namedTotal, 0) << "the segment named like the whole is not the table's first row";

  // The chart draws the segment chosen, not the column's first one.
  Names().clicked(Model().index(namedTotal, 0));
  TCluster* segment = Model().SegmentOfFixedRow(namedTotal);
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster(), segment);
  EXPECT_TRUE(FFrame->ChartModel().Title.contains(GlobalStrings.Total))
      << FFrame->ChartModel().Title.toStdString();
  EXPECT_EQ(Values().currentIndex().row(), namedTotal);

  Names().clicked(Model().index(Model().WholeRow(), 0));
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster(), whole);
  EXPECT_EQ(Values().currentIndex().row(), Model().WholeRow());

  FFrame->SelectClusterByName(QStringLiteral("Olga Smirnova"));
  ASSERT_NE(FFrame->State().Selection.SelectedCluster(), nullptr);
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster()->Name(), QStringLiteral("Olga Smirnova"));
  // Two things now have this name, a manager and the whole. A search by name settles on the whole,
  // while a click on the row above chose the manager.
  FFrame->SelectClusterByName(GlobalStrings.Total);
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster(), whole);
  EXPECT_EQ(FFrame->DrawChartStyle(), FFrame->State().DiagramClusterType);
}

TEST_F(RatiosTabTest, OnTheRatiosTabTheColumnKindsOfChartShowTheTablesParameter) {
  TParameter* table = Model().Parameter();
  const std::vector<TParameter*>& parameters = Fin().Parameters();
  // Any column with segments that is neither the table's nor the time column will do; its first
  // segment is the selection from which the cases start.
  const auto other = std::ranges::find_if(parameters, [&](const TParameter* AParameter) {
    return AParameter != table && AParameter != Fin().ParameterTime() &&
           !AParameter->Clusters().empty();
  });
  ASSERT_NE(other, parameters.end());
  TCluster* otherSegment = (*other)->Clusters().front();
  struct TCase {
    TAnalyzeTab Tab;
    TChartStyle Kind;
    // The selection before the kind is chosen: a segment of another column, else the table's
    // column.
    bool FromOtherSegment;
    // What is selected afterwards.
    std::variant<TParameter*, TCluster*> Expected;
  };
  // Pie, bar and comparison draw a whole column: on the Ratios tab that is the table's, even if a
  // segment of another was selected, while on the Kanban tab it is the selected segment's own. A
  // line draws one segment: it keeps the selected one, or takes the first of the column when a
  // column was selected.
  const TCase cases[] = {
      {TAnalyzeTab::Ratios, TChartStyle::Pie, true, table},
      {TAnalyzeTab::Ratios, TChartStyle::CompareHistogram, true, table},
      {TAnalyzeTab::Ratios, TChartStyle::Bar, true, table},
      {TAnalyzeTab::Kanban, TChartStyle::Pie, true, *other},
      {TAnalyzeTab::Ratios, TChartStyle::Line, false, table->Clusters().front()},
      {TAnalyzeTab::Ratios, TChartStyle::Line, true, otherSegment},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(testing::Message() << int(test.Tab) << " " << int(test.Kind));
    FFrame->SetActiveTab(test.Tab);
    if (test.FromOtherSegment)
      FFrame->SetSelectedObject(otherSegment);
    else
      FFrame->SetSelectedObject(table);
    FFrame->SetDrawChartStyle(test.Kind);
    const TFrameSelection& selection = FFrame->State().Selection;
    // The variant's type tells which kind of selection is expected: a whole column or one segment.
    if (const auto* parameter = std::get_if<TParameter*>(&test.Expected)) {
      EXPECT_EQ(selection.SelectedType(), TSelectedType::Parameter);
      EXPECT_EQ(selection.SelectedParam(), *parameter);
    } else {
      EXPECT_EQ(selection.SelectedCluster(), std::get<TCluster*>(test.Expected));
    }
    EXPECT_EQ(FFrame->ChartStyle(), test.Kind);
    EXPECT_EQ(FFrame->DrawChartStyle(), test.Kind);
  }

  // The pie button is the same choice.
  FFrame->SetActiveTab(TAnalyzeTab::Ratios);
  FFrame->SetSelectedObject(otherSegment);
  Child<QToolButton>("sbPie").click();
  EXPECT_EQ(FFrame->SelectedParam(), table);
}

TEST_F(RatiosTabTest, TheNamesAndTheValuesScrollTogether) {
  // The column of the most segments, many more than rows fit, and the ratio columns wider than
  // the value grid.
  const std::vector<TParameter*>& columns = Fin().Parameters();
  // The projection compares the columns by their number of segments; the position found is also
  // the list's index.
  const auto most = std::ranges::max_element(
      columns, {}, [](const TParameter* AParameter) { return AParameter->Clusters().size(); });
  Child<QComboBox>("cbParametersOfRatiosTab").setCurrentIndex(int(most - columns.begin()));
  ASSERT_EQ(Model().Parameter(), *most);
  FMain->resize(900, 700);
  QCoreApplication::processEvents();
  QScrollBar& values = *Values().verticalScrollBar();
  QScrollBar& names = *Names().verticalScrollBar();
  ASSERT_GT(values.maximum(), 10);
  // The value grid has a horizontal scroll bar that takes some of its height. This is the case in
  // which the two grids could drift apart at the end.
  ASSERT_TRUE(Values().horizontalScrollBar()->isVisible());

  // A notch of the wheel over the names moves both grids by three rows, each way.
  const auto wheel = [this](int ADelta) {
    const QPointF at(10, 10);
    // Qt counts 120 units of angle for one notch, negative for scrolling down. The event goes to
    // the names' viewport, which is the grid that has to pass the movement on.
    QWheelEvent event(at, Names().viewport()->mapToGlobal(at), QPoint(), QPoint(0, ADelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Names().viewport(), &event);
  };
  wheel(-120);
  EXPECT_EQ(Values().rowAt(0), 3);
  EXPECT_EQ(Names().rowAt(0), 3);
  // Two notches in one event: from row 3 down by 6 to row 9. The notch back up then ends at 9 - 3
  // = 6.
  wheel(-240);
  EXPECT_EQ(Values().rowAt(0), 9);
  wheel(120);
  EXPECT_EQ(Values().rowAt(0), 6);
  EXPECT_EQ(Names().rowAt(0), 6);

  // At the end of the value grid each name stands beside its values, whatever part of a row
  // the grids' height leaves over.
  for (int height = 700; height < 700 + 2 * Values().rowHeight(0); height += 3) {
    SCOPED_TRACE(height);
    FMain->resize(900, height);
    QCoreApplication::processEvents();
    values.setValue(values.maximum());
    EXPECT_EQ(names.value(), values.value());
    // The top and the bottom pixel line of the value grid are compared, so a shift by part of a
    // row shows at one of them.
    for (const int y : {0, Values().viewport()->height() - 1})
      EXPECT_EQ(Names().rowAt(y), Values().rowAt(y)) << y;
  }
}

TEST_F(RatiosTabTest, AStageColumnsNamesShowTheColoursOfTheirStatuses) {
  // The document's funnel colours "Won"; "Lost" has the colour that means none.
  struct TFunnelDocument final : ICrmScoringDocument {
    std::map<QString, TStatusInfo> Statuses{{"Won", {1, 0xff2e7d32}}, {"Lost", {2, 0}}};
    const std::map<QString, TStatusInfo>& StatusesFunnel() const override { return Statuses; }
  } document;
  TParameter* stage = Fin().FindParameterFromParameters(QStringLiteral("Stage"));
  ASSERT_NE(stage, nullptr);
  // The document and the stage flag are set before the column is chosen, so that the table is
  // filled with both in place.
  Fin().SetCrmDocument(&document);
  stage->SetIsStages(true);
  // The engine keeps a plain pointer to the local document. The guard is declared after the
  // document and so runs before it is destroyed, even when an assertion leaves the test early.
  const auto restore = qScopeGuard([this, stage] {
    stage->SetIsStages(false);
    Fin().SetCrmDocument(nullptr);
  });
  auto& parameters = Child<QComboBox>("cbParametersOfRatiosTab");
  parameters.setCurrentIndex(parameters.findText(stage->Name()));
  ASSERT_EQ(Model().Parameter(), stage);
  const auto rowOf = [this](const QString& AName) {
    for (int row = 0; row < Model().rowCount(); ++row)
      if (const TCluster* segment = Model().SegmentOfFixedRow(row);
          segment && segment->Name() == AName)
        return row;
    return -1;
  };
  // One picture serves both rows; visualRect gives viewport coordinates, which match the picture's
  // pixels.
  const QImage names = Names().viewport()->grab().toImage();
  const auto cornerOf = [&](int ARow) {
    const QRect cell = Names().visualRect(Model().index(ARow, 0));
    // Two pixels in from the corner, to read the cell's background and not its edge or its text.
    return names.pixelColor(cell.topLeft() + QPoint(2, 2)).rgba();
  };
  ASSERT_GE(rowOf("Won"), 0);
  ASSERT_GE(rowOf("Lost"), 0);
  EXPECT_EQ(cornerOf(rowOf("Won")), 0xff2e7d32u);
  EXPECT_NE(cornerOf(rowOf("Lost")), 0xff2e7d32u);
  // Colour 0 must be taken as no colour. Painted as it stands without its alpha, it would come out
  // as opaque black.
  EXPECT_NE(cornerOf(rowOf("Lost")), 0xff000000u);
}

} // namespace
