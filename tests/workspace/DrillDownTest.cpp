/*
 * Checks drilling from a ratio cell of one project into the rows of its sub-project, and the way
 * back. A double click in P's table activates A's tab on its Data page with a temporary filter,
 * and Back on A returns to P. The last two tests close one of the two projects first, to show that
 * the link between them does not outlive either.
 */
#include "AnalysisFrameTestSupport.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Project.h"
#include "Ratio.h"
#include "RatiosTableModel.h"
#include "TabItemClose.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// P open beside its sub-project A; P's Ratios table shows "Deals of A", A's "Deals" per segment.
class SubProjectDrillTest : public AnalysisFrameTest {
protected:
  void SetUp() override {
    AnalysisFrameTest::SetUp();
    WriteProjectWithSubProject();
    FA = &Open(Home() + QStringLiteral("/A.kdx"));
    FP = &Open(Home() + QStringLiteral("/P.kdx"));
    // Answers No for the tests that close a tab, so that no question about saving holds them up.
    Form().SetAskSaveChanges([](const QString&) { return QMessageBox::No; });
    FP->SetActiveTab(TAnalyzeTab::Ratios);
    // Starts at 1 to pass over the first column, which is not asked for a ratio. FSubColumn stays
    // -1 if the ratio is not found, and the check below then stops the test.
    for (int column = 1; column < Model().columnCount(); ++column)
      if (Model().RatioOfColumn(column)->Name() == QStringLiteral("Deals of A"))
        FSubColumn = column;
    ASSERT_GT(FSubColumn, 0);
  }

  QTableView& Values() const { return *FP->findChild<QTableView*>(QStringLiteral("sgFastPivot")); }
  TRatiosTableModel& Model() const { return dynamic_cast<TRatiosTableModel&>(*Values().model()); }
  static QPushButton& Back(TFrameAnalyze& AFrame) {
    return *AFrame.findChild<QPushButton*>(QStringLiteral("bBack"));
  }
  static TFinance& Fin(TFrameAnalyze& AFrame) { return AFrame.Project()->Fin(); }
  // Emits the view's signal directly, so no mouse position or scrolling is involved.
  void DoubleClick(int ARow) const { Values().doubleClicked(Model().index(ARow, FSubColumn)); }
  // Closes AFrame's tab and lets it go.
  void Close(TFrameAnalyze& AFrame) {
    // The QPointer turns null when the tab is destroyed, which is what the wait below looks for.
    // The frame sits inside the tab, so references to it must not be used after this call.
    const QPointer<QWidget> tab = AFrame.parentWidget();
    ASSERT_TRUE(qobject_cast<TTabItemClose*>(tab.data())->Close());
    ASSERT_TRUE(ProcessEventsUntil([&tab] {
      // Deferred deletions are sent explicitly, because processing events outside a running event
      // loop does not by itself carry them out.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return tab.isNull();
    }));
  }

  TFrameAnalyze* FA = nullptr;
  TFrameAnalyze* FP = nullptr;
  int FSubColumn = -1;
};

TEST_F(SubProjectDrillTest, TheSubProjectsTabShowsItsRowsOfTheCellAndBackReturnsToTheTable) {
  // The last row covers the whole table, the others one segment each.
  const int whole = Model().rowCount() - 1;
  for (const int row : {0, whole}) {
    SCOPED_TRACE(row == whole ? "whole" : "segment");
    ASSERT_EQ(&Form().CurFrame(), FP);
    ASSERT_EQ(FP->ActiveTab(), TAnalyzeTab::Ratios);
    const double deals = Model().CellAt(row, FSubColumn)->Info->AsDouble();
    ASSERT_GT(deals, 0);

    DoubleClick(row);
    EXPECT_EQ(&Form().CurFrame(), FA);
    EXPECT_EQ(FA->ActiveTab(), TAnalyzeTab::Data);
    EXPECT_TRUE(Back(*FA).isVisible());
    // The cell holds a count of deals, so A must show exactly that many rows.
    EXPECT_EQ(double(Fin(*FA).InitialDataFiltered().size()), deals);
    EXPECT_EQ(Fin(*FP).FilterTemp(), nullptr);
    EXPECT_EQ(FP->ActiveTab(), TAnalyzeTab::Ratios);

    Back(*FA).click();
    EXPECT_EQ(&Form().CurFrame(), FP);
    EXPECT_EQ(FP->ActiveTab(), TAnalyzeTab::Ratios);
    // Back there has done its part: the next Back is A's own.
    EXPECT_EQ(FA->ActiveTab(), TAnalyzeTab::Data);
    // A is in the background now. This second click ends its own drill and drops its temporary
    // filter, so the next pass starts clean, and P must stay the current frame.
    Back(*FA).click();
    EXPECT_NE(FA->ActiveTab(), TAnalyzeTab::Data);
    EXPECT_EQ(Fin(*FA).FilterTemp(), nullptr);
    EXPECT_EQ(&Form().CurFrame(), FP);
  }
}

TEST_F(SubProjectDrillTest, ACellWhoseSubProjectClosedDoesNothing) {
  // Taken before the closing, to show later that the double click filtered nothing in P.
  const std::size_t all = Fin(*FP).InitialDataFiltered().size();
  Close(*FA);
  Form().ActiveTabByFileName(FP->DocumentFullName());
  ASSERT_EQ(&Form().CurFrame(), FP);
  DoubleClick(0);
  EXPECT_EQ(FP->ActiveTab(), TAnalyzeTab::Ratios);
  EXPECT_EQ(Fin(*FP).FilterTemp(), nullptr);
  EXPECT_EQ(Fin(*FP).InitialDataFiltered().size(), all);
  EXPECT_FALSE(Back(*FP).isVisible());
}

TEST_F(SubProjectDrillTest, BackAfterTheDrillingProjectClosedStaysInTheSubProject) {
  // The page A showed before the drill; with P gone, Back has to return there. It must differ from
  // Data, or the last checks would prove nothing.
  const TAnalyzeTab before = FA->ActiveTab();
  ASSERT_NE(before, TAnalyzeTab::Data);
  DoubleClick(0);
  ASSERT_EQ(&Form().CurFrame(), FA);
  Close(*FP);
  Form().ActiveTabByFileName(FA->DocumentFullName());
  Back(*FA).click();
  EXPECT_EQ(&Form().CurFrame(), FA);
  EXPECT_EQ(FA->ActiveTab(), before);
  EXPECT_EQ(Fin(*FA).FilterTemp(), nullptr);
}

} // namespace
