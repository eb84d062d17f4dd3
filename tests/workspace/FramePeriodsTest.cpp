/*
 * Checks that the ribbon's period controls, the analysis frame and its engine stay in step. The
 * tests trigger actions or type dates on the ribbon, then read the engine's periods, the period
 * type and the captions, marks and checked actions. The clock stands at noon on 15 June 2024, so
 * periods that follow the current day have known limits. One test does without the main window and
 * works on a bare frame with an empty project.
 */
#include "AnalysisFrameTestSupport.h"

#include "KDXKdxFile.h"
#include "KDXProject.h"
#include "KernelFin.h"
#include "NullableDateEdit.h"
#include "Parameter.h"
#include "Project.h"
#include "RibbonPeriods.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDateUtils.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The values are passed to Periods().Editor as positions, so their order must match the order of
// the ribbon's date editors.
enum TEditor { CurFrom, CurTo, BaseFrom, BaseTo };

// The main window with the program's opener, on a fixed day.
class FramePeriodsTest : public AnalysisFrameTest {
protected:
  void SetUp() override {
    AnalysisFrameTest::SetUp();
    // The fixed clock is set after the base fixture is ready and removed after the base has been
    // torn down, so the window is closed under the same time it worked with.
    SetClock(std::make_shared<TFixedClock>(Now));
  }
  void TearDown() override {
    AnalysisFrameTest::TearDown();
    SetClock(nullptr);
  }

  TRibbonPeriods& Periods() { return *Form().findChild<TRibbonPeriods*>(QStringLiteral("layPeriods")); }
  // Whether an error mark shows (its popup need not be open).
  bool Marked(const char* AName) {
    // Uses isHidden and not isVisible: a label inside a closed popup is not visible even when it
    // has been switched on, while isHidden reports the label's own state.
    return !Periods().findChild<QLabel*>(QString::fromLatin1(AName))->isHidden();
  }
  // Types into an editor and leaves it.
  void Type(TEditor AEditor, const QString& AText) {
    TNullableDateEdit& editor = Periods().Editor(AEditor);
    editor.Editor().setText(AText);
    // Setting the text does not commit it, so the signal that stands for leaving the editor is
    // emitted by hand.
    emit editor.DateCommitted();
  }
  QString Text(TDateTime ADate) { return DateToStr(ADate, UserFormatSettings()); }

  // A date counts in days, so adding 0.5 gives noon.
  static inline const TDateTime Now = EncodeDate(2024, 6, 15) + 0.5;
};

TEST_F(FramePeriodsTest, AFastPeriodFollowsTheClockAndShowsOnTheRibbon) {
  TFrameAnalyze& frame = Open(ExampleData(QStringLiteral("Sales.csv")));
  const TFinance& fin = frame.Project()->Fin();
  Periods().Action(QStringLiteral("acMonthRibbon"))->trigger();
  EXPECT_EQ(fin.CurPeriodFrom(), EncodeDate(2024, 6, 1));
  // The month runs from 1 June to the present moment, so its end keeps the time of day, 12:00.
  EXPECT_EQ(fin.CurPeriodTo(), Now);
  EXPECT_EQ(frame.Project()->GetPeriodFast(), TPeriodFast::Month);
  EXPECT_TRUE(Periods().Action(QStringLiteral("acMonthRibbon"))->isChecked());
  EXPECT_FALSE(Periods().Action(QStringLiteral("acAllRibbon"))->isChecked());
  EXPECT_EQ(Periods().findChild<QToolButton*>(QStringLiteral("pbPeriod"))->text(),
            QStringLiteral("Month"));
  EXPECT_TRUE(frame.NeedSave());
  EXPECT_TRUE(Periods().DatesText().startsWith(Text(EncodeDate(2024, 6, 1)) + QStringLiteral(" - ")))
      << Periods().DatesText().toStdString();

  // A quick period is only stored and named.
  const TDateTime from = fin.CurPeriodFrom();
  Periods().Action(QStringLiteral("acCurrentYear"))->trigger();
  EXPECT_EQ(frame.Project()->GetPeriodFast(), TPeriodFast::Year);
  EXPECT_EQ(fin.CurPeriodFrom(), from);
  EXPECT_EQ(Periods().findChild<QToolButton*>(QStringLiteral("pbPeriod"))->text(),
            QStringLiteral("Current year"));

  // Twenty-eight days name no period of their own.
  Periods().Action(QStringLiteral("ac28daysRibbon"))->trigger();
  EXPECT_EQ(Periods().findChild<QToolButton*>(QStringLiteral("pbPeriod"))->text(), GlobalStrings.Period);
}

TEST_F(FramePeriodsTest, SwitchingComparisonOnWithABaseBeforeTheDataComparesTheLast28Days) {
  TFrameAnalyze& frame = Open(ExampleData(QStringLiteral("Sales.csv")));
  TFinance& fin = frame.Project()->Fin();
  ASSERT_FALSE(fin.IsComparePeriods());
  // A base period that ends before the first row holds no rows.
  fin.SetBasePeriodFrom(EncodeDate(2020, 1, 1));
  fin.SetBasePeriodTo(EncodeDate(2020, 1, 31));
  Periods().CompareRibbon()->trigger();
  EXPECT_TRUE(fin.IsComparePeriods());
  // The base period holds no rows to compare with, so switching on falls back to the last 28 days
  // against the 28 before them, and the caption and the checked action follow.
  EXPECT_EQ(frame.ComparePeriodType(), TComparePeriod::days28);
  EXPECT_TRUE(Periods().CompareRibbon()->isChecked());
  EXPECT_TRUE(Periods().Action(QStringLiteral("acCompare28days"))->isChecked());
  EXPECT_EQ(Periods().findChild<QToolButton*>(QStringLiteral("pbComparePeriods"))->text(),
            QStringLiteral("Last 28 days to previous 28 days"));
  EXPECT_TRUE(Periods().Editor(BaseFrom).isEnabled());
  EXPECT_FALSE(Marked("recBaseError"));
  EXPECT_TRUE(Periods().DatesText().contains(QStringLiteral(" vs "))) << Periods().DatesText().toStdString();

  // Off again: the base editors rest.
  Periods().CompareRibbon()->trigger();
  EXPECT_FALSE(fin.IsComparePeriods());
  EXPECT_FALSE(Periods().Editor(BaseFrom).isEnabled());
  EXPECT_TRUE(FDesktop->Messages.empty()) << FDesktop->Messages.front().Text.toStdString();
}

TEST_F(FramePeriodsTest, WrongDatesShowTheirMarkAndLeaveTheEngine) {
  TFrameAnalyze& frame = Open(ExampleData(QStringLiteral("Sales.csv")));
  TFinance& fin = frame.Project()->Fin();
  // Starts from a known comparison by month, so that a refused date can be seen to change neither
  // the periods nor the type.
  Periods().Action(QStringLiteral("acCompareCurMonthSameLastMonth"))->trigger();
  ASSERT_TRUE(fin.IsComparePeriods());
  const TPeriodRange base = frame.CompareBase();
  const TPeriodRange current = frame.CompareCurrent();

  // A base end before its start.
  Type(BaseTo, Text(base.FromDate - 3));
  EXPECT_TRUE(Marked("recBaseError"));
  EXPECT_FALSE(Marked("recCurError"));
  EXPECT_EQ(frame.CompareBase(), base);
  EXPECT_EQ(frame.ComparePeriodType(), TComparePeriod::Month);

  // A cleared current editor is no date from 1899.
  Periods().FillPeriodControls();
  EXPECT_FALSE(Marked("recBaseError"));
  // Dates count from 30 December 1899, so an empty text read as zero would become that day. It has
  // to be treated as having no date.
  Type(CurFrom, QString());
  EXPECT_TRUE(Marked("recCurError"));
  EXPECT_EQ(frame.CompareCurrent(), current);
  EXPECT_EQ(frame.ComparePeriodType(), TComparePeriod::Month);

  // Good dates become custom periods.
  Type(CurFrom, Text(EncodeDate(2024, 6, 3)));
  // The good date takes the mark away and reaches the engine, and the comparison turns from Month
  // to Custom because its dates were chosen by hand.
  EXPECT_FALSE(Marked("recCurError"));
  EXPECT_EQ(fin.CurPeriodFrom(), EncodeDate(2024, 6, 3));
  EXPECT_EQ(frame.ComparePeriodType(), TComparePeriod::Custom);
  EXPECT_EQ(Periods().findChild<QToolButton*>(QStringLiteral("pbComparePeriods"))->text(),
            GlobalStrings.CustomPeriods);
  EXPECT_TRUE(FDesktop->Messages.empty()) << FDesktop->Messages.front().Text.toStdString();
}

TEST_F(FramePeriodsTest, TypedDatesReachTheTabOfASubProject) {
  WriteProjectWithSubProject();
  TFrameAnalyze& a = Open(Home() + QStringLiteral("/A.kdx"));
  TFrameAnalyze& p = Open(Home() + QStringLiteral("/P.kdx"));
  ASSERT_EQ(p.Project()->Fin().SubFins().size(), 1u);
  // P was opened last and is the current tab, so the dates typed below go to it first.
  ASSERT_EQ(&Form().CurFrame(), &p);

  const TDateTime from = EncodeDate(2024, 3, 4);
  const TDateTime to = EncodeDate(2024, 3, 24);
  // The two dates are committed one after the other, the end first, so the full range stands only
  // after the second call.
  Type(CurTo, Text(to));
  Type(CurFrom, Text(from));
  // Both tabs must show the same range and the custom type, although the dates were typed while P
  // was in front.
  for (TFrameAnalyze* frame : {&a, &p}) {
    EXPECT_EQ(frame->CompareCurrent(), TPeriodRange(from, to)) << frame->DocumentName().toStdString();
    EXPECT_EQ(frame->ComparePeriodType(), TComparePeriod::Custom);
  }
  EXPECT_TRUE(a.FiguresShown());
}

TEST_F(FramePeriodsTest, TheChartPeriodTypeShowsOnBothChartPeriodButtons) {
  TFrameAnalyze& frame = Open(ExampleData(QStringLiteral("Sales.csv")));
  Periods().Action(QStringLiteral("acWeek"))->trigger();
  EXPECT_EQ(frame.State().BarType, TBarType::Week);
  EXPECT_TRUE(Periods().Action(QStringLiteral("acWeek"))->isChecked());
  EXPECT_FALSE(Periods().Action(QStringLiteral("acAutomatic"))->isChecked());
  // Two buttons share this object name, one on the ribbon and one in the frame, so they are told
  // apart by the parent the search starts from.
  EXPECT_EQ(Periods().findChild<QToolButton*>(QStringLiteral("pbChartPeriods"))->text(),
            QStringLiteral("Week"));
  EXPECT_EQ(frame.findChild<QToolButton*>(QStringLiteral("pbChartPeriods"))->text(),
            QStringLiteral("Week"));
}

TEST_F(FramePeriodsTest, APeriodClusterColumnBecomesTheSelectionAndItsActionIsChecked) {
  TFrameAnalyze& frame = Open(ExampleData(QStringLiteral("Sales.csv")));
  TFinance& fin = frame.Project()->Fin();
  Periods().Action(QStringLiteral("acMonthsClusters"))->trigger();
  ASSERT_TRUE(fin.PeriodClusters().Contains(TPeriodClustersType::Months));
  EXPECT_TRUE(Periods().Action(QStringLiteral("acMonthsClusters"))->isChecked());
  EXPECT_FALSE(Periods().Action(QStringLiteral("acWeeksClusters"))->isChecked());
  ASSERT_NE(frame.SelectedParam(), nullptr);
  // The column just added is the selected one, recognised by its period type.
  EXPECT_EQ(frame.SelectedParam()->PeriodClustersType(), TPeriodClustersType::Months);

  // Off again: the first column is selected.
  Periods().Action(QStringLiteral("acMonthsClusters"))->trigger();
  EXPECT_FALSE(fin.PeriodClusters().Contains(TPeriodClustersType::Months));
  EXPECT_FALSE(Periods().Action(QStringLiteral("acMonthsClusters"))->isChecked());
  EXPECT_EQ(frame.SelectedParam(), fin.Parameters().front());
}

TEST_F(FramePeriodsTest, AProjectWithoutRowsSwitchesComparisonAndClustersWithoutFault) {
  // The frame is built without the main window, so the calls below go to it directly and not
  // through the ribbon.
  TFrameAnalyze frame(Settings());
  frame.AddNewProject(std::make_unique<TProject>());
  TFinance& fin = frame.Project()->Fin();
  ASSERT_TRUE(fin.All().Timons().empty());
  // Comparison is switched on even without data. The fallback to 28 days is not taken here, since
  // no other period would hold rows either.
  frame.SwitchComparison({});
  EXPECT_TRUE(fin.IsComparePeriods());
  EXPECT_NE(frame.ComparePeriodType(), TComparePeriod::days28) << "no rows, no fallback";
  // The period column on, then off: no column is left to select but the whole.
  frame.SetPeriodClusters(TPeriodClustersType::Months);
  frame.SetPeriodClusters(TPeriodClustersType::Months);
  ASSERT_TRUE(fin.Parameters().empty());
  // With no column left, the selection rests on the cluster of the whole project, so there is
  // still a selected cluster to work with.
  EXPECT_EQ(frame.State().Selection.SelectedCluster(), &fin.All());
  EXPECT_TRUE(FDesktop->Messages.empty()) << FDesktop->Messages.front().Text.toStdString();
}

} // namespace
