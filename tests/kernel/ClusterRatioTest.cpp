/*
 * Checks the figures that a segment works out for a ratio: values and texts over the current and
 * the base period, under a filter, at a point of a date series and for a period with a base of its
 * own. The fixture loads the March deals before it sets the periods, and the tests find segments
 * and ratios by name. Several tests also look at the engine's ratios after a calculation, because
 * these are shared and have to come out unchanged.
 */
#include "EngineFixture.h"
#include "KernelFin.h"
#include "PeriodTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The March deals and periods.
class ClusterRatioTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadFixture(Fin(), MarchDeals);
    UseMarchPeriods(Fin());
  }

  TFinance& Fin() { return *FEngine.Fin; }
  TCluster& Manager(const QString& AName) {
    return *Fin().FindParameterFromInitial("Manager")->FindCluster(AName);
  }
  // The ratio has to exist under exactly this name, because the pointer found is dereferenced.
  double Value(TCluster& ACluster, const QString& ARatio) {
    return ACluster.CalculateRatioAsDouble(*Fin().FindRatio(ARatio));
  }

  TFixtureEngine FEngine;
};

} // namespace

// A change is relative to the base: Anna's sum gives 200 / 100 - 1 = 1. A share divides by the
// whole data of the same period: 20 / 220 = 0.0909 for Boris now and 100 / 400 = 0.25 for Anna
// before.
TEST_F(ClusterRatioTest, StandardRatiosOverTheCurrentAndTheBasePeriod) {
  struct TCase {
    const char* Segment;
    const char* Ratio;
    double Value;
  } cases[] = {
      {"Anna", "Count", 2},
      {"Anna", "Count, Base period", 1},
      {"Anna", "Sum", 200},
      {"Anna", "Sum, Base period", 100},
      {"Anna", "Count, change", 1},
      {"Anna", "Sum, change", 1},
      {"Anna", "Average", 100},
      {"Anna", "Max", 150},
      {"Anna", "Min", 50},
      {"Boris", "Count", 1},
      {"Boris", "Sum, change", 20.0 / 300 - 1},
      {"Anna", "Share by Count", 2.0 / 3},
      {"Boris", "Share by Sum", 0.0909},
      {"Anna", "Share by Sum, Base period", 0.25},
  };
  // The tolerance lets the table hold shares rounded to four places.
  for (const TCase& c : cases)
    EXPECT_NEAR(Value(Manager(c.Segment), c.Ratio), c.Value, 1e-4) << c.Segment << " " << c.Ratio;
  EXPECT_EQ(Fin().All().GetCount(), 3);
  EXPECT_EQ(Fin().All().GetSum(), 220);
}

TEST_F(ClusterRatioTest, TextsAndTheCacheOfTheSegment) {
  double value = 0;
  TCluster& anna = Manager("Anna");
  EXPECT_EQ(anna.CalculateRatio(*Fin().RatioSum(), value, false, true), "200  $");
  EXPECT_EQ(value, 200);
  // The cache found for a segment has to be that segment's own, or its figures would mix with
  // those of another.
  EXPECT_EQ(Fin().CashFor(anna).Cluster(), &anna);
  EXPECT_EQ(anna.CalculateRatio(*Fin().RatioCountTrend(), value, false, true), "+1 pc (+100%)");
  EXPECT_EQ(anna.CalculateRatio(*Fin().RatioCountShareCur(), false), "66.67 %");
  // With this flag set the text is the bare number without its unit.
  EXPECT_EQ(anna.CalculateRatio(*Fin().RatioCount(), true), "2");
  EXPECT_DOUBLE_EQ(anna.CalculateRatioAsDoubleBase(*Fin().RatioSum()), 100);
  // The base value was asked of a ratio of the current period. The ratio object belongs to the
  // engine, so a period left switched would change later figures.
  EXPECT_EQ(Fin().RatioSum()->RatioPeriod(), TRatioPeriod::Current);
}

TEST_F(ClusterRatioTest, EngineFilterLimitsTheRows) {
  auto filter = std::make_shared<TFilter>(QStringLiteral("New only"));
  // One entry per deal by its index, where 1 keeps the deal. Of Anna's two current deals this
  // leaves the one of 150 and drops the one of 50.
  filter->Filter() = {1, 0, 0, 1, 0, 1};
  Fin().SetFilterTemp(filter);
  // Comes after the filter is set, so that the rows of the periods are gathered under it.
  Fin().RecalculatePeriods(false);
  EXPECT_EQ(Value(Manager("Anna"), "Count"), 1);
  EXPECT_EQ(Value(Manager("Anna"), "Sum"), 150);
  EXPECT_EQ(Fin().InitialDataFiltered(), (std::vector<int32_t>{4}));
}

TEST_F(ClusterRatioTest, BestAndWorstChangeOfTheShownSegments) {
  TParameter& manager = *Fin().FindParameterFromInitial("Manager");
  ASSERT_EQ(manager.Clusters().size(), 2u);
  // The order of the segments is not assumed. With exactly two of them the other one is at 1 -
  // anna. The change meant is the difference in sum: 200 - 100 = 100 and 20 - 300 = -280.
  const int anna = manager.Clusters()[0]->Name() == "Anna" ? 0 : 1;
  EXPECT_EQ(manager.BestIncreaseIndex(), anna);      // +100
  EXPECT_EQ(manager.WorstDecreaseIndex(), 1 - anna); // -280
}

TEST_F(ClusterRatioTest, PointsIntersectionsAndDateColumns) {
  TCluster& anna = Manager("Anna");
  double sum = 0;
  int32_t count = 0;
  // Without a begin date and a step function there are no points, and the call reports that by
  // false.
  EXPECT_FALSE(anna.CalcPoint(*Fin().RatioSum(), 0, sum, count));
  anna.SetBeginDateSeries(FixtureDate("2023-03-01"));
  // Gives the date a number of steps after another. With seven days a step, point 1 starts on 8
  // March and ends before 15 March, so it holds just the deal of 50 on the 12th.
  anna.SetDateIncFunction([](TDateTime date, int steps) { return date + 7.0 * steps; });
  EXPECT_TRUE(anna.CalcPoint(*Fin().RatioSum(), 1, sum, count)); // 8 to 14 March
  EXPECT_EQ(sum, 50);
  EXPECT_EQ(count, 1);

  // Marks row 2 for the intersection, which then takes over those rows of Anna's that carry the
  // mark.
  Fin().Timon(2).Cross = 1;
  TCluster result(Fin());
  anna.Intersect(result, TIntersectType::itCross);
  EXPECT_EQ(result.Timons(), TRowList{2});

  EXPECT_TRUE(anna.IsInclude({Fin().ParameterTime()}));
  EXPECT_TRUE(anna.IsInclude({&Fin().ParameterAllDates()}));
  TCluster late(Fin());
  // Row 5 lies after both periods, so a segment with this row alone is in neither of the date
  // columns.
  late.AddTimon(5);
  EXPECT_FALSE(late.IsInclude({Fin().ParameterTime()}));
  EXPECT_FALSE(late.IsInclude({&Fin().ParameterAllDates()}));
}

TEST_F(ClusterRatioTest, PeriodSegmentComparesWithItsOwnBase) {
  TPeriodTimes week(Fin());
  week.SetTimeType(TTimeType::ttWeek);
  week.SetPeriod(FixtureDate("2023-03-12"), FixtureDate("2023-03-18"));
  // The rows of the week are added by hand. Those of its base are found by CalcBasePeriod, which
  // needs the type and the dates set before: a week back from 12 to 18 March.
  for (int32_t index : {2, 3, 4})
    week.AddTimon(index);
  week.CalcBasePeriod(); // 5 to 11 March
  EXPECT_EQ(week.TimonsBase(), TRowList{1});
  EXPECT_EQ(week.CalculateRatioAsDouble(*Fin().RatioCount()), 3);
  EXPECT_EQ(week.CalculateRatioAsDouble(*Fin().RatioCountBase()), 1);
  // Three deals against one: 3 / 1 - 1 = 2.
  EXPECT_EQ(week.CalculateRatioAsDouble(*Fin().RatioCountTrend()), 2);
}

// The share is worked out for each period first and the two are then compared: Anna has 200 / 220
// now and 100 / 400 before, and 0.9091 / 0.25 - 1 = 2.6364. The value itself is rounded to four
// places, so the table can compare it exactly. Growth from nothing is infinite, and nothing
// against nothing is not a number.
TEST_F(ClusterRatioTest, ChangeOfAShareIsTheRelativeChangeOfTheShareItself) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  // The whole sum falls from 400 to 220 while the whole count grows from 2 to 3.
  const TRatio& sumShare = *Fin().FindRatio("Share by Sum, change");
  const TRatio& countShare = *Fin().FindRatio("Share by Count, change");
  TCluster& lost = *Fin().FindParameterFromInitial("Stage")->FindCluster("Lost");
  TCluster late(Fin()); // the deal after both periods
  late.SetName("Late");
  late.AddTimon(5);
  // Anna's new deals within all her deals.
  auto newOnly = std::make_shared<TFilter>(QStringLiteral("New only"));
  newOnly->Filter() = {1, 0, 0, 1, 0, 1};
  // With a filter of its own the share is taken within the segment and not of the whole data:
  // Anna's new deals are 150 of 200 now and 100 of 100 before. The value is then the percentage
  // -25 and not the fraction -0.25.
  auto newOfAll = std::make_shared<TRatio>(&Fin());
  newOfAll->SetName("New of all");
  newOfAll->SetRatioType(TRatioType::Sum);
  newOfAll->SetRatioPeriod(TRatioPeriod::Trend);
  newOfAll->SetDividedBy(TDivideByType::Share);
  newOfAll->SetUserFilter(newOnly);

  struct TCase {
    // The table holds references, so the segments and ratios made above have to live as long as it
    // does.
    TCluster& Segment;
    const TRatio& Ratio;
    double Value;
    const char* Text;
  } cases[] = {
      {Manager("Anna"), sumShare, 2.6364, "263.64 %"},     // 25 % to 90.91 %
      {Manager("Boris"), sumShare, -0.8788, "-87.88 %"},   // 75 % to 9.09 %
      {lost, sumShare, Inf, "∞ %"},                        // 0 % to 9.09 %
      {late, sumShare, NaN, "- %"},                        // 0 % to 0 %
      {Fin().All(), sumShare, 0, "0 %"},                   // 100 % to 100 %
      {Manager("Anna"), countShare, 0.3333, "33.33 %"},    // 50 % to 66.67 %
      {Manager("Boris"), countShare, -0.3333, "-33.33 %"}, // 50 % to 33.33 %
      {lost, countShare, Inf, "∞ %"},                      // 0 % to 33.33 %
      {Manager("Anna"), *newOfAll, -25, "-25 %"},          // 100 % to 75 %, in percent
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Segment.Name() + " " + c.Ratio.Name()).toStdString());
    double value = 0;
    EXPECT_EQ(c.Segment.CalculateRatio(c.Ratio, value, false, false), QString(c.Text));
    // NaN is not equal to itself, so it needs a check of its own.
    if (std::isnan(c.Value))
      EXPECT_TRUE(std::isnan(value)) << value;
    else
      EXPECT_DOUBLE_EQ(value, c.Value);
  }
  // The calculation needs both periods and sums with and without the filter, yet the ratio has to
  // keep its own period and filter.
  EXPECT_EQ(newOfAll->RatioPeriod(), TRatioPeriod::Trend);
  EXPECT_EQ(newOfAll->UserFilter(), newOnly);
}
