// The bundled example on the board, as the frame shows it after opening it.

#include "BoardCellPlan.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"
#include "ovDateUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Opens the example project from the source tree, computes it and fills a visible board before
// each test.
class KanbanBoardExampleTest : public ::testing::Test {
protected:
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    // Fixed before the project is loaded and computed, so that a time read from this clock on the
    // way is the same on every run.
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2026, 5, 20, 9, 30, 0, 0)));
    ASSERT_TRUE(TProject::CreateFromFileName(
        QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/Deals.kdx"), Project));
    ASSERT_EQ(Project->UpdateFinance(true), TFinStatus::FinOk);
    Board = std::make_unique<TKanbanBoard>(Project->Fin(), Selection);
    Board->resize(1400, 800);
    Board->show();
    Board->FillFullPivot();
  }
  void TearDown() override {
    // The board was built on the project's Fin(), so it has to go before the project does.
    Board.reset();
    Project.reset();
    SetClock(nullptr);
    TDataManager::UnInitialize();
  }

  TScopedRecordingDesktop Desktop;
  std::unique_ptr<TProject> Project;
  TFrameSelection Selection;
  std::unique_ptr<TKanbanBoard> Board;
};

TEST_F(KanbanBoardExampleTest, ThePeriodColumnComesFirstWithTheWholeAtItsTop) {
  const QAbstractItemModel& model = *Board->Grid().model();
  // Columns match parameters index for index, hidden ones included; the loop below relies on it.
  ASSERT_EQ(model.columnCount(), int(Project->Fin().Parameters().size()));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(),
            GlobalStrings.Period + " - " + Project->Fin().ParameterTime()->Name());
  EXPECT_EQ(model.data(model.index(0, 0)).toString().trimmed(), GlobalStrings.CurrentPeriod);
  // Every column of a parameter shows its segments; only the whole-period column is hidden.
  for (int c = 0; c < model.columnCount(); ++c) {
    const TParameter& parameter = *Project->Fin().Parameters()[std::size_t(c)];
    EXPECT_EQ(Board->Grid().isColumnHidden(c),
              parameter.PeriodClustersType() == TPeriodClustersType::Total)
        << c;
  }

  // Pending events run first, so that layout is settled before the grab. The pixel is taken just
  // inside the lower right corner of row 1, away from the text.
  QApplication::processEvents();
  const QImage image = Board->Grid().viewport()->grab().toImage();
  const QRect period = Board->Grid().visualRect(model.index(1, 0));
  EXPECT_EQ(image.pixel(period.right() - 1, period.bottom() - 1), BoardColours::PeriodColumn);
}

} // namespace
