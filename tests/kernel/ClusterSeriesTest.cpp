/*
 * Checks the series of points a segment gives for a ratio: the step, the dates, the values and the
 * state the engine is left in. The fixture loads ten deals and sets a current and a base period; a
 * test then picks a segment and a ratio, and GetDatesSeries appends to the two vectors passed in
 * and fills the segment's CashSeries. Since it appends, a test that compares whole vectors has to
 * begin with empty ones. Periods, filters and the duration unit belong to the shared engine, so
 * several tests compare them before and after a series.
 */
#include "Cash.h"
#include "EngineFixture.h"
#include "KDXFilter.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "RatioRequest.h"
#include "ovDateUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using TValues = std::vector<double>;
using TDates = std::vector<TDateTime>;

// Current period 15 January to 10 March 2023, base period 20 November 2022 to 14 January 2023;
// one deal before the current period and one after it.
class ClusterSeriesTest : public ::testing::Test {
protected:
  // Deals lie on the first and last day of the current period and on both sides of each month's
  // end inside it, so an edge taken wrongly changes a sum. The deal of 10 March has a time of
  // 18:30: a period end read as midnight would lose its 60.
  void SetUp() override {
    LoadFixture(Fin(), {{"2022-11-25", "Boris", "New", "5", ""},
                        {"2023-01-10", "Anna", "New", "100", ""},
                        {"2023-01-15", "Anna", "New", "10", ""},
                        {"2023-01-31", "Boris", "Won", "20", ""},
                        {"2023-02-01", "Anna", "Won", "30", ""},
                        {"2023-02-28", "Anna", "Lost", "40", ""},
                        {"2023-03-01", "Boris", "New", "50", ""},
                        {"2023-03-10T18:30", "Anna", "New", "60", ""},
                        {"2023-03-11", "Anna", "New", "70", ""},
                        {"", "Nobody", "New", "80", ""}});
    SetPeriods("2023-01-15", "2023-03-10", "2022-11-20", "2023-01-14");
  }

  // The recalculation comes last because it has to see the four new edges together. Tests that
  // need other periods call this again on the same engine.
  void SetPeriods(const char* ACurFrom, const char* ACurTo, const char* ABaseFrom,
                  const char* ABaseTo) {
    Fin().SetCurPeriodFrom(FixtureDate(ACurFrom));
    Fin().SetCurPeriodTo(FixtureDate(ACurTo));
    Fin().SetBasePeriodFrom(FixtureDate(ABaseFrom));
    Fin().SetBasePeriodTo(FixtureDate(ABaseTo));
    Fin().RecalculatePeriods(true);
  }

  TFinance& Fin() { return *FEngine.Fin; }
  // AName must be a manager of the loaded rows, as the pointer found is dereferenced at once.
  TCluster& Manager(const QString& AName) {
    return *Fin().FindParameterFromInitial("Manager")->FindCluster(AName);
  }
  TRatio& Ratio(const QString& AName) { return *Fin().FindRatio(AName); }
  TDates Dates(std::initializer_list<const char*> ADates) {
    TDates dates;
    for (const char* date : ADates)
      dates.push_back(FixtureDate(date));
    return dates;
  }
  // A copy of the four edges, so that a test can hold the state before a series against the state
  // after it.
  std::vector<TDateTime> EnginePeriods() {
    return {Fin().CurPeriodFrom(), Fin().CurPeriodTo(), Fin().BasePeriodFrom(),
            Fin().BasePeriodTo()};
  }

  TFixtureEngine FEngine;
};

} // namespace

TEST_F(ClusterSeriesTest, PointsOfEveryStepWithTheEdgesClampedToThePeriod) {
  // Dates are the starts of calendar steps and may lie before the period, while Values take in
  // only deals inside it. For all rows January is 10 + 20 = 30: the 100 of 10 January belongs to
  // the same month but not to the period.
  struct TCase {
    const char* Segment;
    const char* Ratio;
    TBarType Bar;
    TDates Dates;
    TValues Values;
  } cases[] = {
      // The first month counts from 15 January, the last up to 10 March.
      {"",
       "Sum",
       TBarType::Month,
       Dates({"2023-01-01", "2023-02-01", "2023-03-01"}),
       {30, 70, 110}},
      {"Anna",
       "Sum",
       TBarType::Month,
       Dates({"2023-01-01", "2023-02-01", "2023-03-01"}),
       {10, 70, 60}},
      {"Anna", "Count", TBarType::Year, Dates({"2023-01-01"}), {4}},
      // 15 January is a Sunday: its week starts on Monday the 9th.
      {"",
       "Count",
       TBarType::Week,
       Dates({"2023-01-09", "2023-01-16", "2023-01-23", "2023-01-30", "2023-02-06", "2023-02-13",
              "2023-02-20", "2023-02-27", "2023-03-06"}),
       {1, 0, 0, 2, 0, 0, 0, 2, 1}},
      // The base period from 20 November: November, December and January up to the 14th.
      {"",
       "Sum, Base period",
       TBarType::Month,
       Dates({"2022-11-01", "2022-12-01", "2023-01-01"}),
       {5, 0, 100}},
  };
  for (const TCase& c : cases) {
    // A case without a segment name runs over all rows; the others look their manager up.
    TCluster& segment = *c.Segment ? Manager(c.Segment) : Fin().All();
    TValues values;
    TDates dates;
    EXPECT_EQ(segment.GetDatesSeries(Ratio(c.Ratio), c.Bar, values, dates, true, true), c.Bar);
    EXPECT_EQ(dates, c.Dates) << c.Segment << " " << c.Ratio;
    EXPECT_EQ(values, c.Values) << c.Segment << " " << c.Ratio;
    // One cached point for each value returned. Several cases use the same segment, so points left
    // from an earlier case would make this count too large.
    EXPECT_EQ(segment.CashSeries().size(), c.Values.size());
  }

  // Daily points: one per day of the period, the last one holding the evening deal.
  TValues values;
  TDates dates;
  Fin().All().GetDatesSeries(Ratio("Count"), TBarType::Day, values, dates, true, true);
  // 17 days of January, 28 of February and 10 of March make 55. Days without a deal keep their
  // point, otherwise only six would be left.
  ASSERT_EQ(dates.size(), 55u);
  EXPECT_EQ(dates.front(), FixtureDate("2023-01-15"));
  EXPECT_EQ(dates.back(), FixtureDate("2023-03-10"));
  EXPECT_EQ(values.back(), 1);
}

// The division is made inside each point: 30 / 2 = 15, 70 / 2 = 35 and 110 / 2 = 55. Over the
// whole period it is 210 / 6 = 35, so the points of such a ratio do not add up to its total.
TEST_F(ClusterSeriesTest, OperandRatiosAreTakenOverThePoint) {
  auto element = std::make_shared<TKDXRatio>();
  element->Name = "Sum per deal";
  element->Ratio1 = "Sum";
  element->Ratio2 = "Count";
  element->Func = TRatioFunc::Divide;
  // The element goes into the project first; ReadUserRatios then makes the engine's ratio from it,
  // which Ratio() finds by name.
  FEngine.KdxFile->Kernel()->Code()->CustomRatios()->Add(element);
  Fin().ReadUserRatios();
  TValues values;
  TDates dates;
  Fin().All().GetDatesSeries(Ratio("Sum per deal"), TBarType::Month, values, dates, true, true);
  EXPECT_EQ(values, (TValues{15, 35, 55}));
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(Ratio("Sum per deal")), 35);
}

TEST_F(ClusterSeriesTest, RowsOutOfTimeOrderGiveTheSamePoints) {
  TCluster reversed(Fin());
  // A copy is reversed, so the segment of all rows keeps its own order for the comparison.
  TRowList rows = Fin().All().Timons();
  std::reverse(rows.begin(), rows.end());
  reversed.SetTimons(rows);
  for (TBarType bar : {TBarType::Day, TBarType::Week, TBarType::Month}) {
    for (const char* ratio : {"Sum", "Count, Base period", "Max"}) {
      // The values are new for each pair because both are compared whole. The dates only pile up
      // over the calls and are not looked at.
      TValues inOrder, outOfOrder;
      TDates dates;
      Fin().All().GetDatesSeries(Ratio(ratio), bar, inOrder, dates, true, true);
      reversed.GetDatesSeries(Ratio(ratio), bar, outOfOrder, dates, true, true);
      EXPECT_EQ(inOrder, outOfOrder) << ratio;
    }
  }
}

// Auto goes by the days between the edges, while the points count both ends: 92 days between still
// give daily points, 93 of them, and one day more turns to months. Sixty months stay months;
// January 2019 to June 2024 turns to years and gives 6 points.
TEST_F(ClusterSeriesTest, AutomaticBarTypeByTheLengthOfThePeriod) {
  struct TCase {
    const char* From;
    const char* To;
    TBarType Bar;
    std::size_t Points;
  } cases[] = {
      {"2023-01-01", "2023-03-31", TBarType::Day, 90},  // 89 days between
      {"2023-01-01", "2023-04-03", TBarType::Day, 93},  // 92 days between
      {"2023-01-01", "2023-04-04", TBarType::Month, 4}, // 93 days between
      {"2023-01-01", "2023-04-30", TBarType::Month, 4},
      {"2019-01-01", "2023-12-31", TBarType::Month, 60}, // four years apart
      {"2019-01-01", "2024-06-30", TBarType::Year, 6},
  };
  for (const TCase& c : cases) {
    // The base period stays in 2018, before the start of each current period in the table.
    SetPeriods(c.From, c.To, "2018-01-01", "2018-12-31");
    TValues values;
    TDates dates;
    // The result is the step that was chosen, never Auto itself, so a caller can learn from it
    // what the points stand for.
    EXPECT_EQ(Fin().All().GetDatesSeries(Ratio("Count"), TBarType::Auto, values, dates, true, true),
              c.Bar)
        << c.From << " " << c.To;
    EXPECT_EQ(dates.size(), c.Points) << c.From << " " << c.To;
  }
}

TEST_F(ClusterSeriesTest, SeriesLeavesTheEngineAsItWasAndSkipsSegmentsWithoutDates) {
  // Taken before the series to be compared afterwards. The sum at the end belongs to the same
  // check: 10 + 30 + 40 + 60 = 140 is Anna's whole period, where an engine left on the last point
  // would give 60.
  const std::vector<TDateTime> periods = EnginePeriods();
  const uint64_t generation = Fin().Generation();
  TValues values{7};
  TDates dates{1};
  Manager("Anna").GetDatesSeries(Ratio("Sum"), TBarType::Month, values, dates, true, true);
  EXPECT_EQ(values, (TValues{7, 10, 70, 60})); // appended
  // The one date put in beforehand and three new ones, in step with the four values.
  EXPECT_EQ(dates.size(), 4u);
  EXPECT_EQ(EnginePeriods(), periods);
  EXPECT_EQ(Fin().Generation(), generation);
  EXPECT_EQ(Manager("Anna").CalculateRatioAsDouble(Ratio("Sum")), 140);

  // The rows without a date give no points, and no error.
  values.clear();
  dates.clear();
  EXPECT_EQ(
      Manager("Nobody").GetDatesSeries(Ratio("Sum"), TBarType::Month, values, dates, true, true),
      TBarType::Month);
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(dates.empty());
}

// The cached points hold the clamped days, unlike the dates returned, which name the calendar
// start. The first point runs from 15 to 31 January with 2 deals, though its date in the series is
// 1 January.
TEST_F(ClusterSeriesTest, PointCachesKeepTheDaysOfEachSeriesPeriod) {
  TCluster& all = Fin().All();
  TValues values;
  TDates dates;
  all.GetDatesSeries(Ratio("Count"), TBarType::Month, values, dates, true, true);
  ASSERT_EQ(all.CashSeries().size(), 3u);
  EXPECT_EQ(all.CashSeries()[0]->CurPeriod().Date(), FixtureDate("2023-01-15"));
  EXPECT_EQ(all.CashSeries()[0]->CurPeriod().DateTo(), FixtureDate("2023-01-31"));
  EXPECT_EQ(all.CashSeries()[0]->CurPeriod().Count(), 2);
  EXPECT_EQ(all.CashSeries()[2]->CurPeriod().Date(), FixtureDate("2023-03-01"));
  EXPECT_EQ(all.CashSeries()[2]->CurPeriod().DateTo(), FixtureDate("2023-03-10"));

  // A base series with the cache kept completes the same points.
  values.clear();
  dates.clear();
  // Points are matched by position, not by calendar month: the first one keeps its January days
  // and gains the November days of the base period from the 20th, with the single deal of the
  // 25th.
  all.GetDatesSeries(Ratio("Count, Base period"), TBarType::Month, values, dates, false, false);
  ASSERT_EQ(all.CashSeries().size(), 3u);
  EXPECT_EQ(all.CashSeries()[0]->CurPeriod().Date(), FixtureDate("2023-01-15"));
  EXPECT_EQ(all.CashSeries()[0]->BasePeriod().Date(), FixtureDate("2022-11-20"));
  EXPECT_EQ(all.CashSeries()[0]->BasePeriod().Count(), 1);
  EXPECT_EQ(all.CashSeries()[2]->BasePeriod().DateTo(), FixtureDate("2023-01-14"));

  // Clearing starts afresh.
  all.GetDatesSeries(Ratio("Count"), TBarType::Year, values, dates, true, true);
  // The current period lies within 2023, so years give one point; a larger count would mean the
  // three monthly points had stayed.
  EXPECT_EQ(all.CashSeries().size(), 1u);
}

TEST_F(ClusterSeriesTest, ARequestsPeriodAndDivisionReplaceTheRatiosOwn) {
  TRatio& count = Ratio("Count");
  // Each call has vectors of its own and returns dates and values as a pair, so two requests can
  // be compared as a whole.
  const auto series = [&](const TRatioRequest& ARequest) {
    TValues values;
    TDates dates;
    Fin().All().GetDatesSeries(ARequest, TBarType::Month, values, dates, true, true);
    return std::pair{dates, values};
  };
  // The base period is asked for in the request only. The checks below want the same series as
  // from the ratio made for the base period, and want count itself still on the current period.
  const auto base = series(TRatioRequest(count).WithPeriod(TRatioPeriod::Base));
  EXPECT_EQ(base.first, Dates({"2022-11-01", "2022-12-01", "2023-01-01"}));
  EXPECT_EQ(base.second, (TValues{1, 0, 1}));
  EXPECT_EQ(count.RatioPeriod(), TRatioPeriod::Current);
  EXPECT_EQ(series(TRatioRequest(Ratio("Count, Base period"))), base);

  // Each month's share of the period's deals.
  const auto shares = series(TRatioRequest(count).WithDivision(TDivideByType::Allocation));
  EXPECT_EQ(count.DividedBy(), TDivideByType::None);
  ASSERT_EQ(shares.second.size(), 3u);
  // The plain counts are 2, 2 and 2. A division that was ignored would return exactly these.
  EXPECT_NE(shares.second, series(TRatioRequest(count)).second);
}

TEST_F(ClusterSeriesTest, PeriodsOfTheDrillDownNarrowTheSeries) {
  TPeriodTimes february(Fin());
  february.SetPeriod(FixtureDate("2023-02-01"), FixtureDate("2023-02-28"));
  TPeriod undated(Fin()); // no period of its own: it narrows nothing
  Fin().Filters().push_back(&undated);
  Fin().Filters().push_back(&february);
  TValues values;
  TDates dates;
  Fin().All().GetDatesSeries(Ratio("Sum"), TBarType::Month, values, dates, true, true);
  // Cuts the list back to its first entry. The two dropped are addresses of locals of this test,
  // so they have to leave the engine before those locals end.
  Fin().Filters().resize(1);
  // January and March give no point at all, not a zero, and February is whole with 30 + 40 = 70.
  EXPECT_EQ(dates, Dates({"2023-02-01"}));
  EXPECT_EQ(values, (TValues{70}));

  // A period segment's own period makes the series.
  TPeriodTimes march(Fin());
  march.SetPeriod(FixtureDate("2023-03-01"), FixtureDate("2023-03-31"));
  // Rows outside March go in as well; the range of the series comes from the period set on the
  // segment, 31 days, which is short enough for Auto to choose days.
  for (int32_t index : Fin().All().Timons())
    march.AddTimon(index);
  // The assignments inside the arguments empty both vectors before the series appends to them.
  march.GetDatesSeries(Ratio("Count"), TBarType::Auto, values = {}, dates = {}, true, true);
  EXPECT_EQ(dates.size(), 31u);
}

// The unit grows with the value: 10800 seconds are still shown as 180 minutes, one second more
// turns to hours, and 345600 seconds become 4 days. A column of type ftDurationHms stops at hours,
// so the same 345600 shows as 96.
TEST_F(ClusterSeriesTest, DurationsInTheUnitOfTheLargestPoint) {
  struct TCase {
    double Seconds;
    TFieldType FieldType;
    TDurationType Unit;
    double Shown;
  } cases[] = {
      {150, TFieldType::ftDuration, TDurationType::dtSecunds, 150},
      {200, TFieldType::ftDuration, TDurationType::dtMinutes, 200.0 / 60},
      {10800, TFieldType::ftDuration, TDurationType::dtMinutes, 180},
      {10801, TFieldType::ftDuration, TDurationType::dtHours, 10801.0 / 3600},
      {345600, TFieldType::ftDuration, TDurationType::dtDates, 4},
      {345600, TFieldType::ftDurationHms, TDurationType::dtHours, 96},
  };
  for (const TCase& c : cases) {
    // The single row makes its amount the largest point, which is what decides the unit.
    LoadFixture(Fin(), {{"2023-03-05", "Anna", "New", QString::number(c.Seconds), ""}});
    Fin().ParameterMoney()->SetFieldType(c.FieldType);
    TValues values;
    TDates dates;
    Fin().All().GetDatesSeries(Ratio("Sum"), TBarType::Day, values, dates, true, true);
    EXPECT_EQ(Fin().DurationType(), c.Unit) << c.Seconds;
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], c.Shown, 1e-3) << c.Seconds;

    // A later series keeps the unit; a count is no duration.
    Fin().All().GetDatesSeries(Ratio("Sum"), TBarType::Day, values = {}, dates = {}, false, true);
    // The first of the two flags was false in this call, and the value still comes divided by the
    // unit found before.
    EXPECT_NEAR(values[0], c.Shown, 1e-3);
    Fin().All().GetDatesSeries(Ratio("Count"), TBarType::Day, values = {}, dates = {}, true, true);
    EXPECT_EQ(values, TValues{1});
    EXPECT_EQ(Fin().DurationType(), TDurationType::dtNotDuration);
  }
}

TEST_F(ClusterSeriesTest, FiltersThatFollowThePeriodsAreReadForEachPointAndRestored) {
  TFixtureCondition after{.Column = "Date", .Condition = TCondition::More};
  after.ValueDate = TValueDate::BeginTime;
  AddFixtureFilter(*FEngine.KdxFile, "After the first day", {after});
  Fin().ReadUserFilters();
  const std::shared_ptr<TFilter> filter = Fin().FindUserFilter("After the first day");
  // Guards the pointer, and makes sure the filter really depends on the periods; with a fixed
  // filter the checks below would prove nothing about reading it again.
  ASSERT_TRUE(filter && filter->IsTimeUsedAndReloadNeeded());
  Fin().SetFilter(filter);
  const TPassFlags flags = filter->Filter();
  const std::vector<TDateTime> periods = EnginePeriods();

  // Each point leaves out its own first day, as the filter is read for it.
  TValues values;
  TDates dates;
  Fin().All().GetDatesSeries(Ratio("Count"), TBarType::Month, values, dates, true, true);
  // January loses the 15th and keeps the 31st, February loses the 1st, March loses the 1st. Flags
  // read just once, from 15 January, would give 1, 2 and 2.
  EXPECT_EQ(values, (TValues{1, 1, 1}));
  EXPECT_EQ(EnginePeriods(), periods);
  EXPECT_EQ(filter->Filter(), flags);

  // A ratio that fails on its rows: the periods and the flags come back all the same.
  auto failing = std::make_shared<TRatio>(&Fin());
  failing->SetName("Sum of names");
  failing->SetRatioType(TRatioType::Sum);
  // Manager holds names, so summing it throws in the middle of the series, when the periods and
  // flags may stand at a point.
  failing->SetUserSumParameter(Fin().FindParameterFromInitial("Manager"));
  EXPECT_THROW(Fin().All().GetDatesSeries(*failing, TBarType::Month, values, dates, true, true),
               Exception);
  EXPECT_EQ(EnginePeriods(), periods);
  EXPECT_EQ(filter->Filter(), flags);
  // Six deals of the period less the one on its first day: the engine goes on working after the
  // failure.
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(Ratio("Count")), 5);
}

TEST_F(ClusterSeriesTest, FiltersThatCannotBeReadAgainLeaveTheFiguresStale) {
  TClockGuard clock(FixtureDate("2023-03-15"));
  TFixtureCondition after{.Column = "Date", .Condition = TCondition::More};
  after.ValueDate = TValueDate::BeginTime;
  AddFixtureFilter(*FEngine.KdxFile, "March after the first day",
                   {after, {.Column = "Date", .DateRange = TDateRange::ThisMonth}});
  Fin().ReadUserFilters();
  Fin().SetFilter(Fin().FindUserFilter("March after the first day"));
  // Of the deals after 15 January only those of 1 and 10 March are in the clock's month and in the
  // period; the one of 11 March lies past the period's end.
  ASSERT_EQ(Fin().All().CalculateRatioAsDouble(Ratio("Count")), 2);
  const std::vector<TDateTime> periods = EnginePeriods();

  // The filter reads the clock for each point and again when the periods come back.
  SetClock(std::make_shared<TCancellingClock>());
  TValues values;
  TDates dates;
  EXPECT_THROW(
      Fin().All().GetDatesSeries(Ratio("Count"), TBarType::Month, values, dates, true, true),
      EAbort);
  EXPECT_EQ(EnginePeriods(), periods);
  // The edges are back but the filter's flags could not be, so a figure has to throw here: a
  // number would silently rest on the flags of some point.
  EXPECT_THROW(Fin().All().CalculateRatioAsDouble(Ratio("Count")), Exception);

  // With a clock that can be read, the filters come first and the recalculation after them, and
  // the count is 2 again.
  SetClock(std::make_shared<TFixedClock>(FixtureDate("2023-03-15")));
  Fin().ReadUserFilters();
  Fin().RecalculatePeriods(true);
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(Ratio("Count")), 2);
}

TEST_F(ClusterSeriesTest, PointLabelsByStep) {
  TCluster& all = Fin().All();
  TValues values;
  TDates dates;
  // The week label starts at the date it is given and adds six days, 15 to 21 January; it does not
  // move back to Monday. The number is that of the date's own week, 9 to 15 January, the second of
  // 2023.
  const TDateTime sunday = FixtureDate("2023-01-15");
  struct TCase {
    TBarType Bar;
    const char* Label;
  } cases[] = {
      {TBarType::Day, "sun 15.01.2023"},
      {TBarType::Week, "15.01.2023 - 21.01.2023 | week 2"},
      {TBarType::Month, "15.01.2023"},
  };
  for (const TCase& c : cases) {
    // The label follows the step of the segment's latest series, so the series has to come before
    // DateLabel. Its values are not used.
    all.GetDatesSeries(Ratio("Count"), c.Bar, values, dates, true, true);
    EXPECT_EQ(all.DateLabel(sunday, "dd.mm.yyyy"), c.Label);
  }
}

// False sorts from the largest down, true from the smallest up. Equal tags keep their order, 0
// before 5, and segments without a number stay last in both directions, 1 before 4.
TEST(SortClustersByTagValueTest, NumbersInOrderAndTheRestLast) {
  TFinance fin;
  // NaN compares false with everything, so a plain less-than on the tags would give a sort no
  // consistent order.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> tags{3, NaN, 10, -1, NaN, 3};
  // The list has bare pointers only; the segments live here until the test ends.
  std::vector<std::unique_ptr<TCluster>> owned;
  std::vector<TCluster*> list;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    owned.push_back(std::make_unique<TCluster>(fin));
    owned.back()->SetName(QString::number(i));
    owned.back()->SetTagValue(tags[i]);
    list.push_back(owned.back().get());
  }
  // Reads the list by reference, so each call shows the order after the latest sort.
  const auto names = [&] {
    QStringList result;
    for (const TCluster* cluster : list)
      result << cluster->Name();
    return result.join(u' ');
  };
  SortClustersByTagValue(list, false);
  EXPECT_EQ(names(), "2 0 5 3 1 4");
  SortClustersByTagValue(list, true);
  EXPECT_EQ(names(), "3 0 5 2 1 4");
}
