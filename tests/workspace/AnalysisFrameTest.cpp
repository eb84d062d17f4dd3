/*
 * Opens projects and CSV files in the main form, acts on widgets found by their object names, and
 * compares what they show with the engine (TFinance) behind the project. The frame's tabs share
 * one selection, one temporary filter and one unsaved flag, so many tests make a change in one
 * place and look for its effect in another. FDesktop records the messages, opened addresses and
 * clipboard texts that the tests count. Signals are often emitted directly, which runs the
 * connected handlers before the next check. Two derived fixtures add access to the widgets of the
 * data tab and of the chart.
 */
#include "AnalysisFrameTestSupport.h"

#include "Filter.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "ChartView.h"
#include "KanbanBoard.h"
#include "BoardHint.h"
#include "BoardPainters.h"
#include "Cluster.h"
#include "HintFrame.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "RatioMenus.h"
#include "RecordingDesktop.h"
#include "TabItemClose.h"
#include "TimeMoneyOptions.h"
#include "WorkspaceTestSupport.h"
#include "DataColumnLayout.h"
#include "OpenQueue.h"
#include "DataRowSort.h"
#include "fTimeMoney.h"
#include "fmFiltersRatiosPlan.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"
#include "ovDateUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLegend>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QPointer>
#include <QTableView>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

TEST_F(AnalysisFrameTest, TheExampleProjectOpensIntoATabWithoutUnsavedChanges) {
  TFrameAnalyze& frame = Open(Example());
  // The form holds one tab more than there are open files, so one project gives 2 and two give 3.
  // The project's own tab comes before that extra one, at index 0.
  ASSERT_EQ(Tabs().count(), 2);
  EXPECT_EQ(Tabs().tabText(0), QStringLiteral("Deals.kdx"));
  EXPECT_FALSE(frame.NeedSave());
  EXPECT_TRUE(frame.IsKdxFile());
  EXPECT_TRUE(frame.UsesDates());
  EXPECT_TRUE(frame.IsMoneyUsed());
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Kanban);
  // The working view names no segment: the first column's first segment is the last one
  // selected, its column the selection.
  const TParameter* first = frame.Project()->Fin().Parameters().front();
  EXPECT_EQ(frame.State().Selection.SelectedCell(), first->Clusters().front());
  EXPECT_EQ(frame.SelectedType(), TSelectedType::Parameter);
  EXPECT_EQ(frame.SelectedParam(), first);

  QTabWidget& inner = InnerTabs(frame);
  QStringList shown;
  // QTabWidget counts hidden tabs too, so the visible ones are collected by title instead of being
  // compared through count().
  for (int i = 0; i < inner.count(); ++i)
    if (inner.isTabVisible(i))
      shown.append(inner.tabText(i));
  EXPECT_EQ(shown, (QStringList{"Data", "Kanban", "Ratios", "Cross table"}));
  // The message after << is evaluated only when the check fails, which means the list has an
  // entry. That is why front() is not reached on an empty list.
  EXPECT_TRUE(FDesktop->Messages.empty()) << FDesktop->Messages.front().Text.toStdString();
}

// LoadView and SetActiveTab both change the tab, but only the second counts as the user's choice.
// The test runs them in that order because the flag, once raised, would hide a wrong result from
// LoadView.
TEST_F(AnalysisFrameTest, ATabTheUserChoosesMarksTheProjectUnsavedALoadedViewDoesNot) {
  TFrameAnalyze& frame = Open(Example());
  TKDXView view;
  // The stored name "tbFastPivot" stands for the Ratios tab, so a view is matched by this name and
  // not by the title on the tab.
  view.TabName = QStringLiteral("tbFastPivot");
  frame.LoadView(&view);
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Ratios);
  // The enum value doubles as the index in the inner tab widget, so the order of TAnalyzeTab and
  // the order of the tabs must change together.
  EXPECT_EQ(InnerTabs(frame).currentIndex(), int(TAnalyzeTab::Ratios));
  EXPECT_FALSE(frame.NeedSave());
  EXPECT_EQ(frame.Project()->KdxFile()->Views()->ActiveView, "Automatic");

  frame.SetActiveTab(TAnalyzeTab::Data);
  EXPECT_TRUE(frame.NeedSave());
  EXPECT_EQ(Tabs().tabText(0), QStringLiteral("Deals.kdx*"));
}

TEST_F(AnalysisFrameTest, ATabChangeWithoutProjectDoesNothing) {
  // The frame is built directly, without the form and without a project. SetActiveTab has to cope
  // with that: it ends on the Data tab and leaves the unsaved flag down.
  TFrameAnalyze frame(Settings());
  frame.SetActiveTab(TAnalyzeTab::Data);
  EXPECT_FALSE(frame.NeedSave());
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Data);
}

TEST_F(AnalysisFrameTest, TheExampleBoardShowsEveryColumnAndDrillsIntoTheDataTab) {
  TFrameAnalyze& frame = Open(Example());
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  TFinance& fin = frame.Project()->Fin();
  const TBoardModel& model = board->Model();
  ASSERT_GT(model.columnCount(), 1);
  // Board columns follow the order of the engine's parameters, starting with the first one at
  // column 0.
  EXPECT_EQ(model.Parameter(0), fin.Parameters().front());
  EXPECT_GT(model.rowCount(), 1);
  // The chart pane draws the selected column.
  auto* chart = frame.findChild<TChartView*>(QStringLiteral("ChartView"));
  ASSERT_NE(chart, nullptr);
  EXPECT_FALSE(chart->chart()->series().isEmpty());

  // A segment's double click filters the data to it; Back returns to the board without it.
  TParameter* column = model.Parameter(1);
  ASSERT_NE(column, nullptr);
  ASSERT_FALSE(column->Clusters().empty());
  // CellOf answers a point whose x is the column and whose y is the row. The model's index() takes
  // the row first, hence the swapped order in the next call.
  const QPoint cell = board->Controller().CellOf(column->Clusters().front());
  emit board->Grid().doubleClicked(model.index(cell.y(), cell.x()));
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Data);
  // The drill-down works through the engine's temporary filter. Its presence here and its absence
  // after Back show that the filter itself is removed, not just the tab changed.
  EXPECT_NE(fin.FilterTemp(), nullptr);
  auto* back = frame.findChild<QPushButton*>(QStringLiteral("bBack"));
  // isVisibleTo asks whether the button would show if the frame did, so the answer does not depend
  // on the frame being on screen or on the current tab of an outer widget.
  ASSERT_TRUE(back->isVisibleTo(&frame));
  back->click();
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Kanban);
  EXPECT_EQ(fin.FilterTemp(), nullptr);
}

TEST_F(AnalysisFrameTest, TheBoardPaintsAndChangesTheFramesOneSelection) {
  TFrameAnalyze& frame = Open(Example());
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  // The addresses are compared, not the contents: the board has to work on the frame's own
  // selection object. With a copy, a click on the board would not reach the frame, nor a change in
  // the frame the board.
  EXPECT_EQ(board->Context().Selection, &frame.State().Selection);
  // The working view selects the first column: the board paints it so.
  const auto first = ReadBoardCellState(board->Context(), 0, 0, QRectF(), {}, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->IsSelectedParameterColumn);

  const TBoardModel& model = board->Model();
  TParameter* column = model.Parameter(1);
  ASSERT_GT(column->Clusters().size(), 1u);
  // Rows count from 0 like Clusters(), so row 1 of column 1 is the second segment of the second
  // parameter. Setting the current index takes the same path as moving through the grid, without
  // needing mouse positions.
  board->Grid().setCurrentIndex(model.index(1, 1));
  EXPECT_EQ(frame.SelectedType(), TSelectedType::Cluster);
  EXPECT_EQ(frame.State().Selection.SelectedCluster(), column->Clusters()[1]);
  EXPECT_EQ(frame.SelectedParam(), column);

  // Another column: its first segment becomes the last selected one.
  emit board->Grid().horizontalHeader()->sectionClicked(2);
  // The header click names a column and no segment, so the checks cover both halves of the
  // selection: the parameter itself and its first segment as the cell last selected.
  EXPECT_EQ(frame.SelectedParam(), model.Parameter(2));
  EXPECT_EQ(frame.State().Selection.SelectedCell(), model.Parameter(2)->Clusters().front());
}

TEST_F(AnalysisFrameTest, ASegmentChosenOnTheBoardShowsItsRatiosInTheInfoTable) {
  TFrameAnalyze& frame = Open(Example());
  frame.SetActiveTab(TAnalyzeTab::Kanban);
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  const TBoardModel& model = board->Model();
  TParameter* column = model.Parameter(1);
  ASSERT_GT(column->Clusters().size(), 1u);
  board->Grid().setCurrentIndex(model.index(1, 1));
  TCluster* segment = frame.State().Selection.SelectedCluster();
  ASSERT_EQ(segment, column->Clusters()[1]);

  auto* info = frame.findChild<QTableWidget*>(QStringLiteral("sgInfo"));
  ASSERT_NE(info, nullptr);
  // The info table starts with a title row, "column > segment". Below it comes one row for each
  // ratio marked for rcInfo, in the engine's order, so two marked ratios make three rows.
  std::vector<QString> expected{column->Name() + QStringLiteral(" > ") + segment->Name()};
  for (const std::shared_ptr<TRatio>& ratio : frame.Project()->Fin().Ratios())
    if (ratio->IsShowInControl(TRatioControl::rcInfo))
      expected.push_back(ratio->Name());
  ASSERT_GT(expected.size(), 1u) << "the example marks ratios for the info table";
  std::vector<QString> shown;
  // A cell without an item is read as an empty text. It then shows up as a difference in the
  // comparison below instead of ending the run on a null pointer.
  for (int row = 0; row < info->rowCount(); ++row)
    shown.push_back(info->item(row, 0) ? info->item(row, 0)->text() : QString());
  EXPECT_EQ(shown, expected);
  // Counting starts at 1 because row 0 is the title; the rows below it belong to ratios and need a
  // value in column 1.
  for (int row = 1; row < info->rowCount(); ++row)
    EXPECT_FALSE(info->item(row, 1)->text().isEmpty()) << row;
}

TEST_F(AnalysisFrameTest, TheMouseOnABoardCellShowsItsHintBesideTheCell) {
  TFrameAnalyze& frame = Open(Example());
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  QTableView& grid = board->Grid();
  QWidget& viewport = *grid.viewport();
  const QRect cell = grid.visualRect(board->Model().index(1, 1));
  // A table view gets its mouse events through its viewport, so both the position and the receiver
  // are the viewport's. No button is held, as in plain hovering, and sendEvent returns after
  // delivery, so the hint can be checked at once.
  QMouseEvent move(QEvent::MouseMove, cell.center(), viewport.mapToGlobal(cell.center()),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&viewport, &move);

  auto* hint = frame.findChild<THintFrame*>(QStringLiteral("FHint"));
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(hint->isVisible());
  TCluster& segment = *board->Model().Parameter(1)->Clusters()[1];
  // The header holds at most 90 characters of the name: a name of 100 loses its last 10, a shorter
  // one is kept whole.
  EXPECT_EQ(hint->Content().Header, segment.Name().left(90));
  EXPECT_EQ(hint->Content().Rows.size(), BoardCellHint(frame.Project()->Fin(), segment).Rows.size());
  EXPECT_FALSE(hint->Content().Rows.empty());
  // Right of the cell, at the height of its top, moved onto the screen where it passes it.
  const QPoint beside = viewport.mapToGlobal(cell.topRight()) + QPoint(1, 0);
  const QRect screen = hint->screen()->availableGeometry();
  EXPECT_EQ(hint->pos(), KeepOnScreen(QRect(beside, hint->size()), screen));
  EXPECT_TRUE(screen.contains(hint->geometry()));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&viewport, &leave);
  EXPECT_FALSE(hint->isVisible());
}

TEST_F(AnalysisFrameTest, ARefreshDuringAReloadLeavesTheBoardAsItWas) {
  TFrameAnalyze& frame = Open(Example());
  auto* board = frame.findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  const int columns = board->Model().columnCount();
  // While the flag is set, RefreshAll must not touch the board, even though the engine already has
  // the added week parameter. The flag alone does not catch up later: RefreshAll has to be called
  // again after it is cleared, and then the count grows by one.
  frame.Project()->SetIsReLoading(true);
  frame.Project()->Fin().AddWeekParam();
  frame.RefreshAll();
  EXPECT_EQ(board->Model().columnCount(), columns);
  EXPECT_FALSE(IsBoardPaintable(board->Context()));
  frame.Project()->SetIsReLoading(false);
  frame.RefreshAll();
  EXPECT_EQ(board->Model().columnCount(), columns + 1);
}

TEST_F(AnalysisFrameTest, LeavingTheDataTabRemovesTheTemporaryFilterAndHidesBack) {
  TFrameAnalyze& frame = Open(Example());
  frame.SetActiveTab(TAnalyzeTab::Data);
  TFinance& fin = frame.Project()->Fin();
  TParameter* stage = fin.FindParameterFromParameters(QStringLiteral("Stage"));
  ASSERT_NE(stage, nullptr);
  // The filter goes straight into the engine, past the frame's own drill-down. The Back button is
  // therefore shown by hand below, so that leaving the tab has something to hide.
  fin.AddFilterTemp(stage->Clusters().front(), nullptr, nullptr, false);
  ASSERT_NE(fin.FilterTemp(), nullptr);
  auto* back = frame.findChild<QPushButton*>(QStringLiteral("bBack"));
  back->show();
  frame.SetActiveTab(TAnalyzeTab::Kanban);
  EXPECT_EQ(fin.FilterTemp(), nullptr);
  EXPECT_FALSE(back->isVisible());
  // The temporary filter must also be gone from the list of user filters, and it is looked for
  // there by its fixed name.
  for (const std::shared_ptr<TFilter>& filter : fin.UserFilters())
    EXPECT_NE(filter->Name(), GlobalStrings.TemporaryFilter);
}

TEST_F(AnalysisFrameTest, AFailingEngineOperationIsShownOnceAndLeavesNoFigures) {
  TFrameAnalyze& frame = Open(Example());
  auto* info = frame.findChild<QTableWidget*>(QStringLiteral("sgInfo"));
  // Three rows are put in as old figures, so that the row count of 0 below proves a clearing and
  // not a table that was empty before.
  info->setRowCount(3);
  // RunEngineOperation catches the exception, reports its text once as an error and answers False;
  // the exception does not reach the caller.
  EXPECT_FALSE(frame.RunEngineOperation([] { throw Exception(QStringLiteral("broken ratio")); }));
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages[0].Kind, TMessageKind::mkError);
  EXPECT_EQ(FDesktop->Messages[0].Text, QStringLiteral("broken ratio"));
  EXPECT_FALSE(frame.FiguresShown());
  EXPECT_EQ(info->rowCount(), 0);

  // A later calculation that succeeds brings the figures back. The message count stays at 1, so
  // success adds no message and the old one is not repeated.
  frame.ApplyPeriods();
  EXPECT_TRUE(frame.FiguresShown());
  EXPECT_EQ(FDesktop->Messages.size(), 1u);
}

TEST_F(AnalysisFrameTest, ACsvFileOpensThroughTheOptionsStepAndNeedsSaving) {
  QFile::copy(QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/Deals.csv"),
              Home() + QStringLiteral("/Sales.csv"));
  TFrameAnalyze& frame = Open(Home() + QStringLiteral("/Sales.csv"));
  // A CSV file brings no project file with it, so the tab carries the asterisk of unsaved changes
  // from the start, without any action by the user.
  EXPECT_EQ(Tabs().tabText(0), QStringLiteral("Sales.csv*"));
  EXPECT_TRUE(frame.NeedSave());
  EXPECT_FALSE(frame.IsKdxFile());
  const TFinance& fin = frame.Project()->Fin();
  ASSERT_NE(fin.ParameterTime(), nullptr);
  // The time parameter has to exist and to lead the list, which makes it the first column.
  EXPECT_EQ(fin.Parameters().front(), fin.ParameterTime());
  EXPECT_FALSE(fin.Parameters().empty());
  EXPECT_EQ(Settings().RecentDocs().front().FullName, Home() + QStringLiteral("/Sales.csv"));
}

TEST_F(AnalysisFrameTest, ADataFileOfExactlyTheRowLimitTellsThatOnlyTheLastRowsLoaded) {
  // The heading line is not counted as a row: the larger file has 150001 lines, 150000 of them
  // data. It checks the exact limit, and the file of 1000 rows checks that the message stays away
  // below it.
  for (const int rows : {150000, 1000}) {
    QByteArray text = "Date;Manager\n";
    for (int i = 0; i < rows; ++i)
      text += QByteArray("2023-02-") + QByteArray::number(i % 28 + 10) + (i % 2 ? ";Ann\n" : ";Bob\n");
    const QString path = Home() + QStringLiteral("/rows%1.csv").arg(rows);
    WriteBytes(path, text);
    // Without this, the message from the larger file would still be in the list when the smaller
    // one is checked.
    FDesktop->Messages.clear();
    Open(path);
    // Only the last message is compared, so earlier ones from the same opening do not matter. The
    // emptiness test has to come first, since back() needs an entry.
    const bool told = !FDesktop->Messages.empty() &&
                      FDesktop->Messages.back().Text == QStringLiteral("Last 150000 rows loaded.");
    EXPECT_EQ(told, rows == 150000) << rows << " rows";
  }
  EXPECT_TRUE(FDesktop->OpenedUrls.empty()); // the help page is for a Russian interface
}

TEST_F(AnalysisFrameTest, ARussianInterfaceOpensTheRowLimitHelpOncePerRun) {
  QByteArray text = "Date;Manager\n";
  for (int i = 0; i < 150000; ++i)
    text += QByteArray("2023-02-") + QByteArray::number(i % 28 + 10) + (i % 2 ? ";Ann\n" : ";Bob\n");
  // The language is set before the first opening because the help page depends on it; the test
  // above expects no address with the same number of rows.
  Settings().SetLanguage(QStringLiteral("Русский"));
  for (const char* name : {"first.csv", "second.csv"}) {
    const QString path = Home() + u'/' + QString::fromLatin1(name);
    WriteBytes(path, text);
    Open(path);
  }
  ASSERT_EQ(Tabs().count(), 3);
  // Both files reach the limit and both got a tab, yet only one address was opened, so the second
  // opening knew of the first.
  ASSERT_EQ(FDesktop->OpenedUrls.size(), 1u);
  EXPECT_EQ(FDesktop->OpenedUrls[0].toString(),
            QStringLiteral("https://") + MessageAddresses().HelpRowsLimit);
}

TEST_F(AnalysisFrameTest, TheLessonExampleIsOpenedFreshByItsFullPath) {
  // The lesson example in the examples folder, and a project of the same name elsewhere.
  const QString lesson = LessonExampleFileName(Settings());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
  const QString copy = CopyExampleProject(QFileInfo(lesson).path());
  ASSERT_TRUE(IsLessonExample(copy, Settings()));
  const QString other = Example();
  ASSERT_FALSE(IsLessonExample(other, Settings()));

  // A QPointer becomes null when its frame is destroyed, so the check below can ask about the old
  // frame without touching freed memory.
  QPointer<TFrameAnalyze> first = &Open(lesson);
  // The raised flag separates the two outcomes: a tab that was only activated would still have it,
  // a project read again does not.
  first->SetNeedSave(true);
  TFrameAnalyze& reopened = Open(lesson);
  EXPECT_FALSE(reopened.NeedSave()); // closed without asking and read again
  // Qt carries out deleteLater through a posted DeferredDelete event. No event loop runs at this
  // point of the test, so these events are delivered by hand before asking whether the old frame
  // is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(Tabs().count(), 2);

  TFrameAnalyze* elsewhere = &Open(other);
  EXPECT_EQ(Tabs().count(), 3);
  // The addresses are compared: a project outside the examples folder keeps its frame on a second
  // opening, even though its file name equals the lesson's.
  EXPECT_EQ(&Open(other), elsewhere); // only activated
  EXPECT_EQ(Tabs().count(), 3);
}

TEST_F(AnalysisFrameTest, OnlyAnOpeningWithTheUserAsksAboutAnAmountThatIsNoNumber) {
  QByteArray text = "Date;Manager;Amount\n";
  // Twenty rows carry the amounts 0 to 133 in steps of 7, on dates from 2023-03-10 to 2023-03-29.
  // The single "n/a" after them is the one value that cannot be read as a number.
  for (int i = 0; i < 20; ++i)
    text += "2023-03-" + QByteArray::number(i + 10) + ";Ann;" + QByteArray::number(i * 7) + "\n";
  text += "2023-03-30;Bob;n/a\n";
  for (const char* name : {"asked.csv", "silent.csv"})
    WriteBytes(Home() + u'/' + QString::fromUtf8(name), text);
  // Confirms the options and skips every bad row, noting which windows asked.
  QStringList asked;
  // OpenFile does not return while one of its modal windows is open. The timer still fires inside
  // that window's own event loop and presses the buttons, so it has to be running before the call.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Between windows there is no modal widget, and the tick does nothing.
    if (!modal)
      return;
    asked.append(modal->objectName());
    if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("btOK")))
      ok->click();
    else if (auto* ignoreAll = modal->findChild<QPushButton*>(QStringLiteral("Button3")))
      ignoreAll->click();
  });
  answer.start(10);
  Form().OpenFile(Home() + QStringLiteral("/asked.csv"), false);
  // The order matters too: the options are confirmed first, and the bad amount is asked about
  // afterwards. The second argument of OpenFile is False here, an opening with the user, and True
  // below.
  EXPECT_EQ(asked, (QStringList{"fmTimeMoney", "fmDataError"}));
  asked.clear();
  Form().OpenFile(Home() + QStringLiteral("/silent.csv"), true);
  EXPECT_TRUE(asked.isEmpty()) << asked.join(u',').toStdString();
  // Both files got their tab, so the silent opening went through and did not merely stop before a
  // question.
  EXPECT_EQ(Tabs().count(), 3);
}

TEST_F(AnalysisFrameTest, AProjectUsingASubProjectsRatioRefreshesTheSubProjectsFrame) {
  WriteProjectWithSubProject();

  TFrameAnalyze& a = Open(Home() + QStringLiteral("/A.kdx"));
  // The failed operation takes away the figures of A. If they are there again later, opening P
  // must have recalculated A's frame.
  a.RunEngineOperation([] { throw Exception(QStringLiteral("stale")); });
  ASSERT_FALSE(a.FiguresShown());
  TFrameAnalyze& p = Open(Home() + QStringLiteral("/P.kdx"));
  ASSERT_EQ(p.Project()->Fin().SubFins().size(), 1u);
  // The sub-project is the very engine of the open tab, not a second one read from the same file,
  // which is why work on P can reach A's frame.
  EXPECT_EQ(p.Project()->Fin().SubFins().front(), &a.Project()->Fin());
  EXPECT_TRUE(a.FiguresShown());
  // Two project tabs and the extra one: using A from P opened no second tab for it.
  EXPECT_EQ(Tabs().count(), 3);
}

TEST_F(AnalysisFrameTest, TheSameProjectTwiceGivesOneTab) {
  const QString example = Example();
  Open(example);
  // The "./" makes the text of the path differ while the file stays the same, so comparing the two
  // texts as they stand would give a second tab.
  Open(Home() + QStringLiteral("/./Deals.kdx"));
  EXPECT_EQ(Tabs().count(), 2);
}

TEST_F(AnalysisFrameTest, ASubProjectOutsideTheProjectsFolderIsRefused) {
  const QString example = Example();
  QString text = QString::fromUtf8(FileBytes(example));
  // FileBytes answers an empty array when the file cannot be read. Without this check, an empty
  // file would be written back and the test would fail in a less clear place.
  ASSERT_FALSE(text.isEmpty());
  // The sub-project is put in just before the Views element, with a name that leads one folder up
  // from the project.
  text.replace(QStringLiteral("<Views"),
               QStringLiteral("<Project><SubProjects><SubProject Name=\"../x.kdx\"/>"
                              "</SubProjects></Project><Views"));
  WriteBytes(example, text.toUtf8());
  Open(example);
  // Only the sub-project is refused. The project itself still gets its tab, and the one message
  // quotes the name as it stands in the file.
  EXPECT_EQ(Tabs().count(), 2);
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_TRUE(FDesktop->Messages[0].Text.contains(QStringLiteral("\"../x.kdx\"")));
}

TEST_F(AnalysisFrameTest, TheLayoutComesFromTheSettingsAndGoesBackAtTheEnd) {
  // A panel of 5000 is far more than the window offers, so the stored height has to give way to
  // the minimum size of the chart.
  Settings().Ini().setValue(QStringLiteral("Common/PanelHeight"), 5000);
  Settings().Ini().setValue(QStringLiteral("Common/RateIndex"), 1);
  TFrameAnalyze& frame = Open(Example());
  auto* splitter = frame.findChild<QSplitter*>(QStringLiteral("Splitter1"));
  // The splitter has no usable sizes until the layout has run, which takes event processing;
  // reading them straight after Open could give 0.
  ASSERT_TRUE(ProcessEventsUntil([&] { return splitter->sizes().value(1) > 0; }));
  EXPECT_GE(splitter->sizes().value(1), TFrameAnalyze::ChartMinSize);
  auto* info = frame.findChild<QTableWidget*>(QStringLiteral("sgInfo"));
  // logicalIndex(0) tells which column stands in the first place. With a RateIndex of 1, that is
  // the value column.
  EXPECT_EQ(info->horizontalHeader()->logicalIndex(0), 1) << "the value column comes first";

  splitter->setSizes({300, splitter->height() - 300});
  const int panel = splitter->sizes().value(0);
  // Destroying the form writes the layout back to the settings. It also ends the frame, the
  // splitter and the table, so the panel height is read before this line and only the settings are
  // used after it.
  FForm.reset();
  EXPECT_EQ(Settings().Ini().value(QStringLiteral("Common/PanelHeight")).toInt(), panel);
  EXPECT_EQ(Settings().Ini().value(QStringLiteral("Common/RateIndex")).toInt(), 1);
}

} // namespace

namespace {

// Reaches the data tab's widgets by object name, so a widget renamed in the frame has to be
// renamed here as well. The references belong to the frame and end with it.
class AnalysisFrameDataTest : public AnalysisFrameTest {
protected:
  static QTableView& DataGrid(TFrameAnalyze& AFrame) {
    return *AFrame.findChild<QTableView*>(QStringLiteral("grdData"));
  }
  static QLineEdit& Search(TFrameAnalyze& AFrame) {
    return *AFrame.findChild<QLineEdit*>(QStringLiteral("edSearch"));
  }
  static QComboBox& Filters(TFrameAnalyze& AFrame) {
    return *AFrame.findChild<QComboBox*>(QStringLiteral("cbFilters"));
  }
};

TEST_F(AnalysisFrameDataTest, TheDataTabShowsTheFilteredRowsWithNumberedRows) {
  TFrameAnalyze& frame = Open(Example());
  frame.SetActiveTab(TAnalyzeTab::Data);
  const TFinance& fin = frame.Project()->Fin();
  QTableView& grid = DataGrid(frame);
  ASSERT_NE(grid.model(), nullptr);
  EXPECT_EQ(grid.model()->rowCount(), int(fin.InitialDataFiltered().size()));
  // The grid has one column more than the data, because column 0 shows the row numbers. Grid
  // column 3 is therefore data column 2, and row 0 of the data holds the headings.
  EXPECT_EQ(grid.model()->columnCount(), fin.InitialData().ColumnCount() + 1);
  EXPECT_EQ(grid.columnWidth(0), RowNumberColumnWidth(grid.model()->rowCount()));
  // The example stores a sort by its first column.
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("▲ ") + fin.InitialData().CellText(0, 0));
  EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(),
            fin.InitialData().CellText(0, 1));
  // Its stored widths hold for the sorted column too.
  EXPECT_EQ(grid.columnWidth(1), 60);
  EXPECT_EQ(grid.columnWidth(2), 90);
  EXPECT_EQ(grid.columnWidth(3), DataColumnDefaultWidth);
}

TEST_F(AnalysisFrameDataTest, StoredColumnsOfAnotherDataSetOpenWithTheDefaultLayout) {
  const QString example = Example();
  QString text = QString::fromUtf8(FileBytes(example));
  const QString end = QStringLiteral("</DataColumns>");
  const qsizetype from = text.indexOf(QStringLiteral("<DataColumns"));
  const qsizetype to = text.indexOf(end);
  ASSERT_TRUE(from >= 0 && to > from);
  // Cuts from the start tag through the whole end tag, which is 14 characters long: with from at
  // 100 and to at 180, 94 characters go. The new block has a sort index and a column index of 40,
  // a negative width and hidden columns.
  text.replace(from, to + end.size() - from,
               QStringLiteral("<DataColumns SortInd=\"40\" IsReverse=\"True\">"
                              "<DataColumn Name=\"ID\" Width=\"-9876543\" Index=\"0\"/>"
                              "<DataColumn Name=\"Region\" Width=\"300\" Index=\"2\" Hide=\"True\"/>"
                              "<DataColumn Name=\"Amount\" Width=\"120\" Index=\"40\" Hide=\"True\"/>"
                              "</DataColumns>"));
  WriteBytes(example, text.toUtf8());

  TFrameAnalyze& frame = Open(example);
  frame.SetActiveTab(TAnalyzeTab::Data);
  QTableView& grid = DataGrid(frame);
  const QAbstractItemModel& model = *grid.model();
  const TFinance& fin = frame.Project()->Fin();
  ASSERT_EQ(model.columnCount(), fin.InitialData().ColumnCount() + 1);
  int amount = -1;
  // Starts at 1 to leave out the row numbers, and takes 1 off again to find the heading in the
  // data.
  for (int column = 1; column < model.columnCount(); ++column) {
    const QString header = model.headerData(column, Qt::Horizontal).toString();
    SCOPED_TRACE(header.toStdString());
    // The stored sort index of 40 names no column here, so no heading may carry an arrow and the
    // rows stay unsorted.
    EXPECT_EQ(header, fin.InitialData().CellText(0, column - 1)) << "no sort marker";
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(column), column);
    // This holds for Amount too, although it is stored as hidden: only its width survives.
    EXPECT_FALSE(grid.isColumnHidden(column));
    if (header == QStringLiteral("Amount"))
      amount = column;
    else
      EXPECT_EQ(grid.columnWidth(column), DataColumnDefaultWidth);
  }
  // A column found by name keeps its stored width, though not its place past the table.
  ASSERT_GT(amount, 0);
  EXPECT_EQ(grid.columnWidth(amount), 120);
  // Without a sort, the first grid row is the first of the filtered rows, and grid column 1 is
  // data column 0.
  EXPECT_EQ(model.data(model.index(0, 1)).toString(),
            fin.InitialData().CellText(fin.InitialDataFiltered().front(), 0));
}

TEST_F(AnalysisFrameDataTest, ASortStaysAcrossTabChanges) {
  TFrameAnalyze& frame = Open(Example());
  frame.SetActiveTab(TAnalyzeTab::Data);
  QHeaderView& header = *DataGrid(frame).horizontalHeader();
  // The same heading is clicked twice because one click sorts one way and the next turns it round.
  // The ▼ expected at the end also differs from the example's stored sort, which is marked ▲ on
  // column 1.
  emit header.sectionClicked(3);
  emit header.sectionClicked(3);
  frame.SetActiveTab(TAnalyzeTab::Kanban);
  frame.SetActiveTab(TAnalyzeTab::Data);
  EXPECT_TRUE(DataGrid(frame).model()->headerData(3, Qt::Horizontal).toString().startsWith(
      QStringLiteral("▼ ")));
}

TEST_F(AnalysisFrameDataTest, ASearchWithoutMatchStrikesTheTextOutAndTypingRestoresIt) {
  TFrameAnalyze& frame = Open(Example());
  QLineEdit& search = Search(frame);
  search.setText(QStringLiteral("no such text .*"));
  // setText alone starts no search; the signal stands for pressing Enter.
  emit search.returnPressed();
  EXPECT_TRUE(search.font().strikeOut());
  EXPECT_EQ(frame.Project()->Fin().FilterTemp(), nullptr);
  // Qt sends textEdited only for typing, not for setText, so the signal that takes the strike-out
  // away is emitted by hand.
  emit search.textEdited(QStringLiteral("x"));
  EXPECT_FALSE(search.font().strikeOut());
}

TEST_F(AnalysisFrameDataTest, ASearchThatMatchesShowsItsRowsUnderTheTemporaryFilter) {
  TFrameAnalyze& frame = Open(Example());
  const TFinance& fin = frame.Project()->Fin();
  TParameter* stage = fin.FindParameterFromParameters(QStringLiteral("Stage"));
  ASSERT_NE(stage, nullptr);
  // The upper-case text has to find the segment as well, so the search must ignore case.
  const QString text = stage->Clusters().front()->Name().toUpper();
  QLineEdit& search = Search(frame);
  search.setText(text);
  emit search.returnPressed();
  EXPECT_FALSE(search.font().strikeOut());
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Data);
  ASSERT_NE(fin.FilterTemp(), nullptr);
  QComboBox& filters = Filters(frame);
  EXPECT_EQ(filters.currentText(), GlobalStrings.TemporaryFilter);
  EXPECT_EQ(filters.currentIndex(), filters.count() - 1);
  EXPECT_TRUE(frame.findChild<QPushButton*>(QStringLiteral("bBack"))->isVisible());
  // One is taken off because row 0 of the data is the heading: a table of 1001 rows holds 1000
  // records. Fewer than that must be shown.
  EXPECT_LT(DataGrid(frame).model()->rowCount(), int(fin.InitialData().RowCount()) - 1);

  emit search.returnPressed();
  // findText answers the first match. With 5 items and the temporary one kept twice, it would
  // answer 3 instead of 4, so being the last item proves that there is only one.
  EXPECT_EQ(filters.findText(GlobalStrings.TemporaryFilter), filters.count() - 1);
  EXPECT_EQ(filters.count(), filters.findText(GlobalStrings.TemporaryFilter) + 1)
      << "a second drill-down keeps one temporary item";

  filters.showPopup();
  EXPECT_EQ(filters.itemText(0), GlobalStrings.ClearFilters);
  filters.hidePopup();
  // Item 0 is the clearing entry once the list has been opened. Choosing it must remove the
  // temporary filter and the chosen filter alike.
  filters.setCurrentIndex(0);
  EXPECT_EQ(fin.FilterTemp(), nullptr);
  EXPECT_EQ(fin.Filter(), nullptr);
}

TEST_F(AnalysisFrameDataTest, BackReturnsToTheTabTheDrillDownStartedFrom) {
  const std::vector<TAnalyzeTab> starts{TAnalyzeTab::Kanban, TAnalyzeTab::Data};
  for (const TAnalyzeTab start : starts) {
    SCOPED_TRACE(int(start));
    // The second round needs a project without traces of the first, so the form is dropped and the
    // example opened anew. The references of the last round are gone with it.
    FForm.reset();
    TFrameAnalyze& frame = Open(Example());
    frame.SetActiveTab(start);
    const TFinance& fin = frame.Project()->Fin();
    // Counted before the search, since the same list shrinks as soon as the temporary filter is
    // set.
    const int allRows = int(fin.InitialDataFiltered().size());
    TParameter* stage = fin.FindParameterFromParameters(QStringLiteral("Stage"));
    ASSERT_NE(stage, nullptr);
    Search(frame).setText(stage->Clusters().front()->Name());
    emit Search(frame).returnPressed();
    ASSERT_NE(fin.FilterTemp(), nullptr);
    ASSERT_LT(DataGrid(frame).model()->rowCount(), allRows);
    auto* back = frame.findChild<QPushButton*>(QStringLiteral("bBack"));
    back->click();
    EXPECT_EQ(frame.ActiveTab(), start);
    EXPECT_EQ(fin.FilterTemp(), nullptr);
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(Filters(frame).findText(GlobalStrings.TemporaryFilter), -1);
    // When the search began on the Data tab, Back stays there, so the grid itself has to show all
    // rows again. The vertical header counts the rows the view knows of, not just those in the
    // model.
    if (start == TAnalyzeTab::Data) {
      EXPECT_EQ(DataGrid(frame).verticalHeader()->count(), allRows);
    }
  }
}

TEST_F(AnalysisFrameDataTest, ChoosingAFilterOnTheDataTabRefillsTheGrid) {
  TFrameAnalyze& frame = Open(Example());
  frame.SetActiveTab(TAnalyzeTab::Data);
  const TFinance& fin = frame.Project()->Fin();
  QComboBox& filters = Filters(frame);
  const int won = filters.findText(QStringLiteral("Won deals"));
  // findText answers -1 for a missing name, so this also catches an example without that filter.
  ASSERT_GT(won, 0);
  filters.setCurrentIndex(won);
  ASSERT_NE(fin.Filter(), nullptr);
  EXPECT_EQ(fin.Filter()->Name(), QStringLiteral("Won deals"));
  // The view's own row count tells that the grid was told of the new rows.
  EXPECT_EQ(DataGrid(frame).verticalHeader()->count(), int(fin.InitialDataFiltered().size()));
  EXPECT_LT(DataGrid(frame).verticalHeader()->count(), int(fin.InitialData().RowCount()) - 1);
}

// Presses "Filters" and, in the editor, adds a ratio and presses AButton.
void EditThroughTheFrame(TFrameAnalyze& AFrame, const char* AButton) {
  // Starts as False, so an editor that never opens fails the check below instead of passing
  // unnoticed.
  bool updating = false;
  // The handler must be set before the click, which returns only when the editor is closed. It
  // captures locals by reference, and they are still alive for the same reason.
  WhenShown<TfmFiltersRatiosPlan>([&](TfmFiltersRatiosPlan& AEditor) {
    updating = AFrame.Project()->Fin().IsUpdating();
    AEditor.findChild<QPushButton*>(QStringLiteral("bRatioAdd"))->click();
    AEditor.findChild<QPushButton*>(QString::fromLatin1(AButton))->click();
  });
  AFrame.findChild<QPushButton*>(QStringLiteral("bFilters"))->click();
  EXPECT_TRUE(updating) << "the engine is marked as updating while the editor is open";
  // The mark has to be gone after OK and after Cancel; both tests that use this helper check it
  // here.
  EXPECT_FALSE(AFrame.Project()->Fin().IsUpdating());
}

TEST_F(AnalysisFrameTest, TheEditorsOkRebuildsTheEngineFromTheEditedProject) {
  TFrameAnalyze& frame = Open(Example());
  // The name must not be in use yet, or finding the ratio afterwards would say nothing about the
  // edit.
  ASSERT_EQ(frame.Project()->Fin().FindRatio(GlobalStrings.NewRatio), nullptr);
  EditThroughTheFrame(frame, "bOK");
  EXPECT_NE(frame.Project()->Fin().FindRatio(GlobalStrings.NewRatio), nullptr);
  EXPECT_TRUE(frame.NeedSave());
  EXPECT_TRUE(frame.FiguresShown());
  EXPECT_TRUE(FDesktop->Messages.empty()) << FDesktop->Messages.front().Text.toStdString();
}

TEST_F(AnalysisFrameTest, TheEditorsCancelLeavesTheEngineAndTheUnsavedFlag) {
  TFrameAnalyze& frame = Open(Example());
  EditThroughTheFrame(frame, "bCancel");
  // The ratio was added in the editor before Cancel, so its absence shows that the editor's
  // changes do not reach the engine until OK.
  EXPECT_EQ(frame.Project()->Fin().FindRatio(GlobalStrings.NewRatio), nullptr);
  EXPECT_FALSE(frame.NeedSave());
}

} // namespace

namespace {

// Opens the way to the chart and its buttons. An ASSERT in these helpers leaves only the helper:
// the test is marked as failed but goes on with its next line.
class AnalysisFrameChartTest : public AnalysisFrameTest {
protected:
  static TChartView& ChartOf(TFrameAnalyze& AFrame) {
    return *AFrame.findChild<TChartView*>(QStringLiteral("ChartView"));
  }
  static void Click(TFrameAnalyze& AFrame, const char* AButton) {
    auto* button = AFrame.findChild<QToolButton*>(QString::fromLatin1(AButton));
    ASSERT_NE(button, nullptr) << AButton;
    button->click();
  }
  // Draws a segment's line and moves the mouse onto its second point.
  static void HoverSecondLinePoint(TFrameAnalyze& AFrame) {
    Click(AFrame, "sbLine");
    TChartView& view = ChartOf(AFrame);
    // Taken after the click, because the click redraws the chart and fills the model anew.
    const TChartSeries& line = AFrame.ChartModel().Series[FirstLineSeries];
    ASSERT_GE(line.Points.size(), 2u);
    // Until the chart is laid out its plot area is empty, and a value could not be turned into a
    // position on screen.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !view.PlotRect().isEmpty(); }));
    // The model keeps X as a TDateTime, while the chart's time axis counts milliseconds since the
    // epoch, so the point is converted before it is mapped.
    const QPointF value(qreal(DateTimeToQDateTime(line.Points[1].X).toMSecsSinceEpoch()),
                        line.Points[1].Y);
    const QPointF at = view.chart()->mapToPosition(value, view.chart()->series().front());
    view.MouseMoveTo(view.mapFromScene(at));
  }
};

TEST_F(AnalysisFrameChartTest, EveryChartButtonDrawsItsKindAndPressesItself) {
  TFrameAnalyze& frame = Open(Example());
  const TRatio* ratio = frame.Ratio();
  ASSERT_NE(ratio, nullptr);
  // Remembered because choosing a kind of chart must not alter the period set on the ratio; it is
  // compared again after each button.
  const TRatioPeriod period = ratio->RatioPeriod();
  for (const auto& [name, kind] :
       {std::pair{"sbLine", TChartStyle::Line}, std::pair{"sbPie", TChartStyle::Pie},
        std::pair{"sbCompareLines", TChartStyle::CompareLines},
        std::pair{"sbHistogram", TChartStyle::CompareHistogram},
        std::pair{"sbMulti", TChartStyle::MultiLine}}) {
    Click(frame, name);
    EXPECT_EQ(frame.ChartModel().Kind, kind) << name;
    EXPECT_EQ(frame.ChartStyle(), kind) << name;
    EXPECT_FALSE(ChartOf(frame).chart()->series().isEmpty()) << name;
    EXPECT_TRUE(frame.findChild<QToolButton*>(QString::fromLatin1(name))->isChecked());
    EXPECT_EQ(ratio->RatioPeriod(), period);
  }
  // A bar period from the Periods menu redraws the line by it.
  Click(frame, "sbLine");
  auto* periods = frame.findChild<QToolButton*>(QStringLiteral("pbChartPeriods"));
  ASSERT_NE(periods->menu(), nullptr);
  // The entries carry their TBarType as a number in data(), so the week is found whatever its
  // title or place. A week then shows as axis steps of 7 days.
  for (QAction* action : periods->menu()->actions())
    if (action->data().toInt() == int(TBarType::Week))
      action->trigger();
  EXPECT_EQ(frame.BarType(), TBarType::Week);
  EXPECT_EQ(frame.ChartModel().Axes.IncrementDays, 7);

  auto* multi = frame.findChild<QToolButton*>(QStringLiteral("sbMulti"));
  ASSERT_NE(multi->menu(), nullptr);
  ASSERT_EQ(multi->menu()->actions().size(), 2);
  // The button itself draws MultiLine, as checked above; the second entry of its menu draws
  // MultiRatio. Both kinds share the one button, which stays pressed.
  multi->menu()->actions().at(1)->trigger();
  EXPECT_EQ(frame.ChartModel().Kind, TChartStyle::MultiRatio);
  EXPECT_EQ(frame.SelectedType(), TSelectedType::Cluster);
  EXPECT_TRUE(multi->isChecked());
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(AnalysisFrameChartTest, TheLegendButtonHidesTheLegendAndTheRatiosMenuChangesTheRatio) {
  TFrameAnalyze& frame = Open(Example());
  const auto isLegendShown = [&] { return ChartOf(frame).chart()->legend()->isVisible(); };
  Click(frame, "sbPie");
  EXPECT_TRUE(isLegendShown());
  Click(frame, "sbLegend");
  EXPECT_TRUE(frame.HideLegend());
  EXPECT_FALSE(isLegendShown());
  Click(frame, "sbLegend");
  EXPECT_TRUE(isLegendShown());

  auto* ratios = frame.findChild<QToolButton*>(QStringLiteral("pbRates"));
  ASSERT_NE(ratios->menu(), nullptr);
  // The signal stands for opening the menu. The entries are read only after it, so that whatever
  // its handlers change is already in place.
  emit ratios->menu()->aboutToShow();
  const QList<QAction*> items = ratios->menu()->actions();
  ASSERT_GT(items.size(), 1);
  items.at(1)->trigger();
  // The entries and ChartRatioChoices have the same order, so entry 1 is choice 1. Choosing it
  // changes the frame's ratio and the engine's default ratio together.
  const TRatio* chosen = ChartRatioChoices(frame.Project()->Fin()).at(1);
  EXPECT_EQ(frame.Ratio(), chosen);
  EXPECT_EQ(frame.Project()->Fin().RatioDefault(), chosen);
  // The title is taken as HTML, so the name is compared in its escaped form; the button below
  // shows it plain.
  EXPECT_TRUE(ChartOf(frame).chart()->title().endsWith(chosen->Name().toHtmlEscaped()));
  EXPECT_EQ(ratios->text(), chosen->Name()) << "the button names the ratio drawn";
}

TEST_F(AnalysisFrameChartTest, TheHoverHintGoesToTheCallbackWithTheKernelsRows) {
  TFrameAnalyze& frame = Open(Example());
  std::vector<TChartHint> shown;
  // The callback only collects the hints, so the exact number can be checked: one mouse move gives
  // one hint. The second callback has nothing to do here.
  frame.SetChartHintCallbacks([&](const TChartHint& AHint, const QPoint&, int) {
    shown.push_back(AHint);
  }, [] {});
  HoverSecondLinePoint(frame);
  ASSERT_EQ(shown.size(), 1u);
  // Points count from 0, so the second point has index 1.
  EXPECT_EQ(shown[0].Point.Index, 1);
  EXPECT_FALSE(shown[0].Header.isEmpty());
  EXPECT_FALSE(shown[0].Rows.empty());
}

TEST_F(AnalysisFrameChartTest, TheHoverHintShowsInTheFramesHintWindow) {
  TFrameAnalyze& frame = Open(Example());
  HoverSecondLinePoint(frame);
  auto* hint = frame.findChild<THintFrame*>(QStringLiteral("FHint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_FALSE(hint->Content().Header.isEmpty());
  ASSERT_FALSE(hint->Content().Rows.empty());

  frame.CopyChartHint();
  ASSERT_EQ(FDesktop->Clipboard.size(), 1u);
  const QStringList lines = FDesktop->Clipboard.back().toString().split(QStringLiteral("\r\n"));
  // The text has a header line and one line per row, each ended by a line break. Splitting leaves
  // an empty piece after the last break: 3 rows give 5 pieces.
  ASSERT_EQ(lines.size(), qsizetype(hint->Content().Rows.size()) + 2);
  EXPECT_EQ(lines.front(), hint->Content().Header);
  const THintData& first = hint->Content().Rows.front();
  EXPECT_EQ(lines[1], first.Name + u'\t' + first.Value);
  EXPECT_TRUE(lines.back().isEmpty());

  hint->hide();
  // With the hint hidden there is nothing to copy, and the clipboard must keep its one entry
  // instead of getting an empty one.
  frame.CopyChartHint();
  EXPECT_EQ(FDesktop->Clipboard.size(), 1u);
}

TEST_F(AnalysisFrameChartTest, TheChartIsNotRedrawnWhileTheProjectReloads) {
  TFrameAnalyze& frame = Open(Example());
  Click(frame, "sbLine");
  frame.Project()->SetIsReLoading(true);
  // During a reload the click is remembered but not drawn. The model keeps the line until the flag
  // is cleared and RedrawChart is called, which then draws the pie without a second click.
  Click(frame, "sbPie");
  EXPECT_EQ(frame.ChartModel().Kind, TChartStyle::Line);
  frame.Project()->SetIsReLoading(false);
  frame.RedrawChart();
  EXPECT_EQ(frame.ChartModel().Kind, TChartStyle::Pie);
}

TEST_F(AnalysisFrameChartTest, TheReportsChartSizeIsClampedAndTheSizesComeBack) {
  TFrameAnalyze& frame = Open(Example());
  auto* tabsSplitter = frame.findChild<QSplitter*>(QStringLiteral("Splitter1"));
  auto* chartSplitter = frame.findChild<QSplitter*>(QStringLiteral("Splitter2"));
  // The sizes are stored for comparison below, so they must come from a finished layout and not be
  // zeros.
  ASSERT_TRUE(ProcessEventsUntil([&] { return tabsSplitter->sizes().value(1) > 0; }));
  const QList<int> tabs = tabsSplitter->sizes();
  const QList<int> chart = chartSplitter->sizes();
  {
    // The guard puts the old sizes back when it is destroyed, at the closing brace. It needs a
    // name: an unnamed result would be destroyed at the end of this statement, before the checks.
    const TSplitterSizesGuard guard = frame.SetChartSizeForHTML();
    // The frame is narrower than the report's chart: the info grid keeps its minimum width.
    EXPECT_GE(chartSplitter->sizes().value(1), chartSplitter->widget(1)->minimumSizeHint().width());
    EXPECT_GE(tabsSplitter->sizes().value(1), TFrameAnalyze::ChartMinSize);
    // Shows that the sizes really changed, so that finding the old ones after the block means they
    // were restored.
    EXPECT_NE(tabsSplitter->sizes(), tabs);
  }
  EXPECT_EQ(tabsSplitter->sizes(), tabs);
  EXPECT_EQ(chartSplitter->sizes(), chart);
}

} // namespace
