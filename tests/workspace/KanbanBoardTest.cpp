/*
 * Runs the board on a small engine of 13 rows and checks what the grid shows, what a user action
 * does to the engine and the shared selection, and which signals the board sends. A grid column
 * has the index of its parameter, and a row the index of its segment among the parameter's
 * clusters, so a cell can be compared with the engine directly. Changes made straight on the
 * engine are brought to the grid by FillFullPivot. Colour checks read a grab of the viewport, so
 * the cells they look at must be in view.
 */
#include "BoardCellPlan.h"
#include "BoardPainters.h"
#include "Cluster.h"
#include "EngineFixture.h"
#include "KanbanBoard.h"
#include "Parameter.h"
#include "ovConstants.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Columns: Date (time), Manager (12 segments), Stage, Amount (money), Tags.
class KanbanBoardTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<TFixtureRow> rows;
    // Gives 1 to 12 January, managers 00 to 11 and amounts 100 to 111. The stage is "New" for i =
    // 0, 3, 6 and 9, where i % 3 is 0, and "Won" for the rest.
    for (int i = 0; i < 12; ++i)
      rows.push_back({QStringLiteral("2024-01-%1").arg(i + 1, 2, 10, QChar(u'0')),
                      QStringLiteral("Manager %1").arg(i, 2, 10, QChar(u'0')),
                      i % 3 ? "Won" : "New", QString::number(100 + i), ""});
    // The long name is there for the test of shortened cell text.
    rows.push_back({"2024-01-20", QString(40, u'N'), "Lost", "1", ""});
    LoadFixture(*Engine.Fin, rows);
    Board = std::make_unique<TKanbanBoard>(*Engine.Fin, Selection);
    // Messages are collected here, so that tests can count and read them.
    Board->SetMessageShower([this](const QString& AText) { Messages.push_back(AText); });
    Board->resize(1400, 700);
    Board->show();
    Board->FillFullPivot();
  }

  // Looked up by position at each call: once column 1 has moved, this returns another parameter. A
  // test that moves columns has to keep the pointer beforehand.
  TParameter& Manager() const { return *Engine.Fin->Parameters()[1]; }
  QTableView& Grid() const { return Board->Grid(); }

  // Sends the four events of a real double click in their order: press, release, double click,
  // release. A release reports no button as still held. The position comes from visualRect, so the
  // cell must be scrolled into view.
  void DoubleClick(int AColumn, int ARow) {
    const QPoint at = Grid().visualRect(Grid().model()->index(ARow, AColumn)).center();
    QWidget* viewport = Grid().viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  // Buttons are found by object name, so renaming one in the panel breaks the tests that click it.
  QToolButton& OthersButton(const char* AName) const {
    auto* button = Board->OthersPanel().findChild<QToolButton*>(QString::fromLatin1(AName));
    EXPECT_NE(button, nullptr) << AName;
    return *button;
  }

  // Members are destroyed in reverse order, so Board goes before the Selection and Engine it was
  // built on. Keep it declared after them.
  TFixtureEngine Engine;
  TFrameSelection Selection;
  std::unique_ptr<TKanbanBoard> Board;
  std::vector<QString> Messages;
};

TEST_F(KanbanBoardTest, ShowsEveryParameterWithThePeriodColumnFirst) {
  const QAbstractItemModel& model = *Grid().model();
  ASSERT_EQ(model.columnCount(), 5);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), GlobalStrings.Period + " - Date");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Manager");
  EXPECT_EQ(Grid().horizontalHeader()->height(), BoardLayout::HeaderHeight);
  EXPECT_EQ(Grid().rowHeight(0), BoardLayout::RowHeight);
  // A 40-character name is cut to 29.
  bool cut = false;
  // Searches all rows, so the check does not depend on where the long name is sorted.
  for (int r = 0; r < model.rowCount(); ++r)
    cut = cut || model.data(model.index(r, 1)).toString().trimmed() == QString(29, u'N');
  EXPECT_TRUE(cut);
}

TEST_F(KanbanBoardTest, ColumnWidthsStartAt350OrTheStoredWidthAndUserWidthsSurviveRefills) {
  QHeaderView& header = *Grid().horizontalHeader();
  EXPECT_EQ(header.sectionSize(1), BoardLayout::ColumnWidth);
  header.resizeSection(1, 512);
  // This changes the stored width alone. The board on screen keeps its column at 350, and the
  // value shows when a new board is built below.
  Engine.Fin->Parameters()[2]->SetColWidth(222);
  Board->FillFullPivot();
  EXPECT_EQ(header.sectionSize(1), 512);
  EXPECT_EQ(header.sectionSize(2), 350); // kept: the column was already on the board

  // A new board takes the stored width.
  TFrameSelection selection;
  TKanbanBoard fresh(*Engine.Fin, selection);
  fresh.FillFullPivot();
  EXPECT_EQ(fresh.Grid().horizontalHeader()->sectionSize(2), 222);
  // The 512 set on the first board's header did not become a stored width, so column 1 starts at
  // the default here.
  EXPECT_EQ(fresh.Grid().horizontalHeader()->sectionSize(1), 350);
}

TEST_F(KanbanBoardTest, SelectingACellSelectsItsSegmentAndDoubleClickDrillsDown) {
  std::vector<TCluster*> selected;
  std::vector<TCluster*> drilled;
  QObject::connect(Board.get(), &TKanbanBoard::SegmentSelected,
                   [&](TCluster* ASegment) { selected.push_back(ASegment); });
  QObject::connect(Board.get(), &TKanbanBoard::DrillDownRequested,
                   [&](TCluster* ASegment) { drilled.push_back(ASegment); });
  DoubleClick(1, 2);
  TCluster* segment = Manager().Clusters()[2];
  // The clicks may report a selection more than once, so the last one counts, while the drill-down
  // must come exactly once.
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(selected.back(), segment);
  EXPECT_EQ(Selection.SelectedCluster(), segment);
  ASSERT_EQ(drilled.size(), 1u);
  EXPECT_EQ(drilled[0], segment);
  // Drilling into a single segment leaves the temporary filter on; the next test covers the whole,
  // which must not set it.
  EXPECT_TRUE(Engine.Fin->FilterTemp());
}

TEST_F(KanbanBoardTest, DoubleClickingTheWholeDrillsWithoutATemporaryFilter) {
  std::vector<TCluster*> drilled;
  QObject::connect(Board.get(), &TKanbanBoard::DrillDownRequested,
                   [&](TCluster* ASegment) { drilled.push_back(ASegment); });
  // The whole is selected before the drill, so there is no single segment to filter by.
  Selection.Select(&Engine.Fin->All());
  Board->Controller().DrillDown(1, 4);
  EXPECT_FALSE(Engine.Fin->FilterTemp());
}

TEST_F(KanbanBoardTest, TheOthersPanelShowsAllOrTheLeastSegmentsOfItsColumn) {
  Board->ActivateColumn(1);
  ASSERT_EQ(Board->OthersColumn(), 1);
  EXPECT_TRUE(Board->OthersPanel().isVisible());
  // Read before the clicks, because the buttons change the number of clusters.
  const int initial = Manager().ClustersInitialCount();
  OthersButton("btnMax").click();
  EXPECT_GE(int(Manager().Clusters().size()), initial);
  EXPECT_GE(Grid().model()->rowCount(), initial + 1);
  OthersButton("btnMin").click();
  // The smallest count is measured, not assumed; one click on sbtnInc must then add exactly one
  // segment to it.
  const std::size_t least = Manager().Clusters().size();
  EXPECT_LT(least, std::size_t(initial));
  OthersButton("sbtnInc").click();
  EXPECT_EQ(Manager().Clusters().size(), least + 1);
  // The panel stands below the column's last segment.
  const QRect last = Grid().visualRect(
      Grid().model()->index(int(Manager().Clusters().size()) - 1, 1));
  // QRect::bottom() is the last pixel row inside the cell, so + 3 leaves two free rows between
  // cell and panel.
  EXPECT_EQ(Board->OthersPanel().geometry().top(), last.bottom() + 3);
  EXPECT_EQ(Board->OthersPanel().geometry().left(), last.left());

  // Never on the period column.
  Board->ActivateColumn(0);
  // Even an update asked for directly must not bring the panel up on column 0.
  Board->UpdateCellOthersPanel(0);
  EXPECT_FALSE(Board->OthersPanel().isVisible());
}

TEST_F(KanbanBoardTest, AnImpossibleUserPeriodIsReportedUnlessTheLastOneIsTried) {
  // With true as the first argument the impossible period passes silently; the same dates with
  // false give one message. The third call swaps the dates and is accepted: the count stays at 1
  // and the last time segment becomes the current cell.
  Board->CustomizePeriod(true, FixtureDate("2024-01-01"), FixtureDate("2024-01-05"));
  EXPECT_TRUE(Messages.empty());
  Board->CustomizePeriod(false, FixtureDate("2024-01-01"), FixtureDate("2024-01-05"));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], GlobalStrings.ImpossiblePeriods);
  Board->CustomizePeriod(false, FixtureDate("2024-01-05"), FixtureDate("2024-01-01"));
  EXPECT_EQ(Messages.size(), 1u);
  const int last = int(Engine.Fin->Parameters()[0]->Clusters().size()) - 1;
  ASSERT_GE(last, 0);
  EXPECT_EQ(Grid().currentIndex(), Grid().model()->index(last, 0));
}

TEST_F(KanbanBoardTest, PaintsThePeriodColumnAndTheSelectedCellFromTheirPlans) {
  Board->CustomizePeriod(false, FixtureDate("2024-01-05"), FixtureDate("2024-01-01"));
  // Makes Manager the selected parameter, so that its cells take the selected colour while Stage,
  // in column 2, must not.
  Board->ActivateColumn(1);
  QApplication::processEvents();
  const QImage image = Grid().viewport()->grab().toImage();
  // A pixel near the bottom right corner of a cell, which must lie in the image.
  const auto cellPixel = [&](int ARow, int AColumn) -> std::optional<QRgb> {
    const QRect cell = Grid().visualRect(Grid().model()->index(ARow, AColumn));
    const QPoint at(cell.right() - 4, cell.bottom() - 1);
    // An empty result is unequal to any colour, so a cell outside the image fails the equality
    // checks instead of being read out of bounds.
    if (!image.rect().contains(at))
      return std::nullopt;
    return image.pixel(at);
  };
  EXPECT_EQ(cellPixel(0, 0), BoardColours::PeriodColumn);
  EXPECT_EQ(cellPixel(3, 1), BoardColours::SelectedParameter);
  // A segment of the next column is not painted as the selected parameter's.
  const std::optional<QRgb> stage = cellPixel(1, 2);
  // An empty value would count as "not equal" in the check below, and it must not be dereferenced,
  // so a real pixel is required first.
  ASSERT_TRUE(stage.has_value());
  EXPECT_NE(*stage, BoardColours::SelectedParameter);
}

} // namespace

namespace {

// WeekDaysCol is a toggle: the first call adds the parameter and its column, the second removes
// both.
TEST_F(KanbanBoardTest, TheWeekdayColumnComesAndGoesWithNothingLeftReferringToIt) {
  const std::size_t before = Engine.Fin->Parameters().size();
  Board->WeekDaysCol();
  ASSERT_EQ(Engine.Fin->Parameters().size(), before + 1);
  EXPECT_EQ(Grid().model()->columnCount(), int(before) + 1);
  // The column is found by its name, so the test does not fix the place where it is inserted.
  int column = -1;
  for (int c = 0; c < int(Engine.Fin->Parameters().size()); ++c)
    if (Engine.Fin->Parameters()[std::size_t(c)]->Name() == GlobalStrings.WeekDays)
      column = c;
  ASSERT_GE(column, 0);
  EXPECT_EQ(Engine.Fin->Parameters()[std::size_t(column)]->Clusters().size(), 7u);
  // Makes the selection point at the very parameter the next call removes, which is the case where
  // a stale pointer could be left behind.
  Board->ActivateColumn(column);
  ASSERT_EQ(Selection.SelectedParam(), Engine.Fin->Parameters()[std::size_t(column)]);

  Board->WeekDaysCol();
  EXPECT_EQ(Engine.Fin->Parameters().size(), before);
  // The selection may be empty or have moved to another parameter. Comparing names accepts both
  // and does not touch the removed parameter.
  EXPECT_NE(Selection.SelectedParam() ? Selection.SelectedParam()->Name() : QString(), GlobalStrings.WeekDays);
  EXPECT_EQ(Grid().model()->columnCount(), int(before));
  Grid().viewport()->grab(); // paints without reaching the column that went away
}

TEST_F(KanbanBoardTest, HoverFollowsTheMouseAndEndsWhenItLeaves) {
  const QPoint at = Grid().visualRect(Grid().model()->index(2, 1)).center();
  QMouseEvent move(QEvent::MouseMove, at, Grid().viewport()->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  std::vector<TCluster*> hinted;
  int hidden = 0;
  QObject::connect(Board.get(), &TKanbanBoard::HintRequested,
                   [&](TCluster* ASegment, const QRect&) { hinted.push_back(ASegment); });
  QObject::connect(Board.get(), &TKanbanBoard::HintHidden, [&] { ++hidden; });
  QApplication::sendEvent(Grid().viewport(), &move);
  // Hover holds the column in x and the row in y, so index(2, 1), which is row 2 and column 1,
  // reads as (1, 2). The pair (-1, -1) means no cell.
  EXPECT_EQ(Board->Hover(), QPoint(1, 2));
  ASSERT_EQ(hinted.size(), 1u);
  EXPECT_EQ(hinted[0], Manager().Clusters()[2]);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Grid().viewport(), &leave);
  EXPECT_EQ(Board->Hover(), QPoint(-1, -1));
  EXPECT_EQ(hidden, 1);
}

TEST_F(KanbanBoardTest, TheHintGoesWhenACellIsSelectedTheBoardScrollsOrIsHidden) {
  int hidden = 0;
  QObject::connect(Board.get(), &TKanbanBoard::HintHidden, [&] { ++hidden; });
  Grid().setCurrentIndex(Grid().model()->index(3, 1));
  EXPECT_EQ(hidden, 1);
  // With no scroll range setValue would change nothing, and the next check would fail for the
  // wrong reason.
  ASSERT_GT(Grid().horizontalScrollBar()->maximum(), 0);
  Grid().horizontalScrollBar()->setValue(Grid().horizontalScrollBar()->maximum());
  EXPECT_EQ(hidden, 2);
  Board->hide();
  // Hiding may report more than once, so a rise above 2 is enough.
  EXPECT_GT(hidden, 2);
}

TEST_F(KanbanBoardTest, TheContentReaches700PastTheLastColumn) {
  // Several passes, because handling one layout event can post another.
  const auto settle = [] {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  };
  const auto contentWidth = [this] {
    // The scroll range plus the visible width is the full width that can be scrolled through.
    return Grid().horizontalScrollBar()->maximum() + Grid().viewport()->width();
  };
  settle();
  EXPECT_EQ(contentWidth(), Grid().horizontalHeader()->length() + 700);
  // Forty columns, and a column widened afterwards.
  for (int i = 0; i < 35; ++i)
    Engine.Fin->AddWeekParam();
  Board->FillFullPivot();
  // Widened after the fill, so the margin has to follow a change of width without another refill.
  Grid().horizontalHeader()->resizeSection(1, 900);
  settle();
  // 5 fixture columns and 35 week parameters make 40.
  ASSERT_GE(Grid().model()->columnCount(), 40);
  EXPECT_EQ(contentWidth(), Grid().horizontalHeader()->length() + 700);
  // Scrolled to the end, the last column's right edge stands 700 left of the viewport's.
  Grid().horizontalScrollBar()->setValue(Grid().horizontalScrollBar()->maximum());
  const int last = Grid().model()->columnCount() - 1;
  EXPECT_EQ(Grid().columnViewportPosition(last) + Grid().columnWidth(last),
            Grid().viewport()->width() - 700);
}

TEST_F(KanbanBoardTest, WhileTheProjectReloadsTheBoardNeitherRefillsNorPaints) {
  bool reloading = true;
  // The check is asked anew each time: changing the local variable is enough to change the answer
  // below, with no further call to the board.
  Board->SetReloadingCheck([&reloading] { return reloading; });
  const int columns = Grid().model()->columnCount();
  Engine.Fin->AddWeekParam();
  Board->FillFullPivot();
  EXPECT_EQ(Grid().model()->columnCount(), columns);
  EXPECT_FALSE(IsBoardPaintable(Board->Context()));
  reloading = false;
  EXPECT_TRUE(IsBoardPaintable(Board->Context()));
  // The parameter added during the reload gets its column at this refill.
  Board->FillFullPivot();
  EXPECT_EQ(Grid().model()->columnCount(), columns + 1);
}

TEST_F(KanbanBoardTest, ARightButtonReleaseSelectsTheCellUnderIt) {
  // A release is sent with no press before it, so the selection must come from the release itself.
  const QPoint at = Grid().visualRect(Grid().model()->index(4, 1)).center();
  QMouseEvent release(QEvent::MouseButtonRelease, at, Grid().viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Grid().viewport(), &release);
  EXPECT_EQ(Selection.SelectedCluster(), Manager().Clusters()[4]);
}

} // namespace

namespace {

TEST_F(KanbanBoardTest, MovingAColumnMovesItsParameterAndMarksTheProjectUnsaved) {
  int saves = 0;
  QObject::connect(Board.get(), &TKanbanBoard::NeedsSave, [&] { ++saves; });
  // Both pointers are taken before the move, since position 1 holds Stage afterwards and Manager()
  // would return that.
  TParameter* manager = &Manager();
  TParameter* stage = Engine.Fin->Parameters()[2];
  Grid().horizontalHeader()->moveSection(1, 2);
  EXPECT_EQ(Engine.Fin->Parameters()[1], stage);
  EXPECT_EQ(Engine.Fin->Parameters()[2], manager);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Grid().model()->headerData(2, Qt::Horizontal).toString(), "Manager");
  // The header shows the engine's order: no visual move is left over.
  EXPECT_EQ(Grid().horizontalHeader()->visualIndex(2), 2);
}

TEST_F(KanbanBoardTest, AHeaderClickSelectsTheColumnsParameter) {
  std::vector<TParameter*> activated;
  QObject::connect(Board.get(), &TKanbanBoard::ParameterActivated,
                   [&](TParameter* AParameter) { activated.push_back(AParameter); });
  // Signals are public methods in Qt, so the test emits the header's click itself and needs no
  // pixel position.
  emit Grid().horizontalHeader()->sectionClicked(2);
  ASSERT_EQ(activated.size(), 1u);
  EXPECT_EQ(activated[0], Engine.Fin->Parameters()[2]);
  EXPECT_EQ(Selection.SelectedType(), TSelectedType::Parameter);
  EXPECT_EQ(Grid().currentIndex().column(), 2);
}

} // namespace
