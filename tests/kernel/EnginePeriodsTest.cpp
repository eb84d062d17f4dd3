/*
 * Checks how the engine derives periods from dated rows, builds period columns from them, and
 * recalculates its figures and filters. Each test loads a handful of rows through LoadDates or
 * LoadFixture, usually fixes the clock, calls one engine operation and compares segment names and
 * row counts with values worked out by hand. The clock and the work time calculator are global, so
 * a test that replaces one has to put it back. Expected lists of InitialDataFiltered hold table
 * rows counted from 1, while those of PassingRows hold row indexes counted from 0.
 */
#include "DayRange.h"
#include "EngineFixture.h"
#include "GridArrayWrapper.h"
#include "KDXKdxFile.h"
#include "PeriodTimes.h"
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovWorkTime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The test framework creates a new object for each test, so every test starts with its own engine
// and project file model.
class EnginePeriodsTest : public ::testing::Test {
protected:
  TFinance& Fin() { return *FEngine.Fin; }

  // Loads rows dated so (in this order); Manager "m" + the position, amount 10 each.
  void LoadDates(const QStringList& ADates) {
    // The numbered managers are distinct, so each segment of Manager holds exactly one row, which
    // the drill-down cases rely on.
    std::vector<TFixtureRow> rows;
    for (int i = 0; i < ADates.size(); ++i)
      rows.push_back({ADates[i], "m" + QString::number(i), "New", "10", ""});
    LoadFixture(Fin(), rows);
  }

  TParameter& TimeColumn() { return *Fin().ParameterTime(); }

  // Names come in the order of the segments, so comparing the list checks the order as well as the
  // texts.
  static QStringList SegmentNames(const TParameter& AColumn) {
    QStringList names;
    for (const std::unique_ptr<TCluster>& segment : AColumn.ClustersInitial())
      names << segment->Name();
    return names;
  }

  // Runs parallel to SegmentNames: the count at position i belongs to the name at position i, and
  // empty segments appear as 0.
  static std::vector<std::size_t> RowCounts(const TParameter& AColumn) {
    std::vector<std::size_t> counts;
    for (const std::unique_ptr<TCluster>& segment : AColumn.ClustersInitial())
      counts.push_back(segment->Timons().size());
    return counts;
  }

  QString Date(const QString& AIsoDate) {
    // Formatting with the engine's own settings keeps the expected names right whatever date
    // format is in force.
    return DateToStr(FixtureDate(AIsoDate), Fin().FormatSet());
  }

  TFixtureEngine FEngine;
};

} // namespace

TEST_F(EnginePeriodsTest, BasePeriodIsTheSameNumberOfDaysJustBefore) {
  TClockGuard clock(FixtureDate("2023-06-01"));
  // The latest row comes first, so the period ends have to be found by time and not by position.
  LoadDates({"2023-03-31T17:00", "2023-03-01T09:30", "2023-03-15"});
  Fin().CreateTimePeriods();
  EXPECT_EQ(Fin().CurPeriodFrom(), FixtureDate("2023-03-01T09:30"));
  EXPECT_EQ(Fin().CurPeriodTo(), FixtureDate("2023-03-31T17:00"));
  EXPECT_EQ(Fin().CalcFirstDay(), FixtureDate("2023-03-01T09:30"));
  // 1 to 31 March covers 31 days, and the 31 days ending on 28 February start on 29 January. Only
  // the days are compared, because the ends may carry a time of day.
  EXPECT_EQ(WholeDay(Fin().BasePeriodFrom()), FixtureDate("2023-01-29"));
  EXPECT_EQ(WholeDay(Fin().BasePeriodTo()), FixtureDate("2023-02-28"));
}

TEST_F(EnginePeriodsTest, PeriodsNeedATimeColumnAndRows) {
  LoadDates({});
  EXPECT_EQ(MessageOf([&] { Fin().CreateTimePeriods(); }), "Error: [CreateTimePeriods] no rows");
  // The table is still empty, so getting the other message now shows that the time column is
  // checked before the rows.
  Fin().SetParameterTime(nullptr);
  EXPECT_EQ(MessageOf([&] { Fin().CreateTimePeriods(); }),
            "Error: [CreateTimePeriods] no time column");
  EXPECT_EQ(Fin().CalcFirstDay(), 0);
}

TEST_F(EnginePeriodsTest, OldDataGetsTheLastPeriodsWithTheirRowsAndBasePeriods) {
  TClockGuard clock(FixtureDate("2023-04-02T08:00")); // the last date is three days back
  LoadDates({"2023-03-31", "2023-03-30", "2023-03-21", "2023-02-10", "2022-12-31", ""});
  Fin().CreateTimePeriods();
  const FormatSettings& format = Fin().FormatSet();
  EXPECT_EQ(
      SegmentNames(TimeColumn()),
      (QStringList{"Total", "Last day, " + Date("2023-03-31"), "Day before, " + Date("2023-03-30"),
                   "Last week", "Previous week", "Last month, " + format.ShortMonthNames[2],
                   "Previous month, " + format.ShortMonthNames[1], "Last year, 2023",
                   "Without date"}));
  // Total counts the five dated rows only. 31 March is a Friday, so the last week starts on Monday
  // the 27th and holds the 30th and 31st, and the week before holds the 21st. March has three
  // rows, February one and 2023 four; the undated row appears only in the last segment.
  EXPECT_EQ(RowCounts(TimeColumn()), (std::vector<std::size_t>{5, 1, 1, 2, 1, 3, 1, 4, 1}));
  EXPECT_EQ(Fin().All().Parameter(), &TimeColumn());
  auto* week = dynamic_cast<TPeriodTimes*>(TimeColumn().ClusterInitial(3));
  ASSERT_NE(week, nullptr);
  // A week is compared with the one before it, so its base begins seven days earlier, on 20 March.
  EXPECT_EQ(week->Begin(), FixtureDate("2023-03-27"));
  EXPECT_EQ(week->BeginDateBase(), FixtureDate("2023-03-20"));
  auto* previousMonth = dynamic_cast<TPeriodTimes*>(TimeColumn().ClusterInitial(6));
  EXPECT_EQ(previousMonth->Begin(), FixtureDate("2023-02-01"));
  EXPECT_EQ(WholeDay(previousMonth->End()), FixtureDate("2023-02-28"));
}

TEST_F(EnginePeriodsTest, PeriodsTakeTheRowsOfTheirWholeDaysTimesOfDayIncluded) {
  TClockGuard clock(FixtureDate("2023-04-02T08:00"));
  // The times sit on both sides of each boundary: 23:59 on 26 March belongs to the previous week
  // and 00:00 on the 27th to the last one, and the ends of February and of 2022 are tested the
  // same way.
  LoadDates({"2023-03-31T23:59", "2023-03-31T00:00", "2023-03-30T23:59", "2023-03-27T00:00",
             "2023-03-26T23:59", "2023-03-01T00:00", "2023-02-28T23:59", "2023-01-01T00:00",
             "2022-12-31T23:59", "", ""});
  Fin().CreateTimePeriods();
  // Day, day before, week, previous week, month, previous month, year; "Without date".
  EXPECT_EQ(RowCounts(TimeColumn()), (std::vector<std::size_t>{9, 2, 1, 4, 1, 6, 1, 8, 2}));
  for (const std::unique_ptr<TCluster>& segment : TimeColumn().ClustersInitial()) {
    const TRowList& rows = segment->Timons();
    // The comparison is strict, so rows with equal times, such as the two undated ones, still
    // count as sorted.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
      return Fin().Timon(a).Time < Fin().Timon(b).Time;
    })) << segment->Name().toStdString();
  }
}

TEST_F(EnginePeriodsTest, LiveDataGetsTheCurrentPeriodsAndAllDatedDataNoWithoutDate) {
  TClockGuard clock(FixtureDate("2023-04-01T08:00")); // the last date is yesterday
  LoadDates({"2023-03-31", "2023-01-02", "2022-12-30"});
  Fin().CreateTimePeriods();
  const FormatSettings& format = Fin().FormatSet();
  EXPECT_EQ(
      SegmentNames(TimeColumn()),
      (QStringList{"Total", "Today, " + Date("2023-04-01"), "Yesterday, " + Date("2023-03-31"),
                   "Current week", "Previous week", "Current month, " + format.ShortMonthNames[3],
                   "Previous month, " + format.ShortMonthNames[2], "Current year, 2023"}));
  // Today is a Saturday without rows, and its week began on 27 March, so yesterday's row counts
  // for the current week but for the previous month. Periods without rows keep their segment with
  // a count of 0.
  EXPECT_EQ(RowCounts(TimeColumn()), (std::vector<std::size_t>{3, 0, 1, 1, 0, 0, 1, 2}));
}

TEST_F(EnginePeriodsTest, PreviousMonthOfJanuaryIsDecember) {
  TClockGuard clock(FixtureDate("2023-06-01"));
  LoadDates({"2023-01-15", "2022-12-20"});
  Fin().CreateTimePeriods();
  // The month names are indexed from 0, so the month before January has to wrap to index 11 and
  // also step back a year to find the row of 20 December 2022.
  EXPECT_EQ(TimeColumn().ClusterInitial(6)->Name(),
            "Previous month, " + Fin().FormatSet().ShortMonthNames[11]);
  EXPECT_EQ(TimeColumn().ClusterInitial(6)->Timons().size(), 1u);
}

TEST_F(EnginePeriodsTest, TimeAndMoneyColumnsFollowTheKernelElement) {
  LoadDates({"2023-03-01"});
  TKDXKernel& kernel = *FEngine.KdxFile->Kernel();
  TParameter* date = Fin().FindParameterFromInitial("Date");
  TParameter* amount = Fin().FindParameterFromInitial("Amount");
  // The names differ from the titles in case only, and must still find the columns.
  kernel.Time = "date";
  kernel.Money = "AMOUNT";
  Fin().UpdateTimeMoney();
  EXPECT_EQ(Fin().ParameterTime(), date);
  EXPECT_EQ(Fin().ParameterMoney(), amount);
  EXPECT_EQ(Fin().PeriodCurrent().ParameterTime(), date);

  kernel.Money = "DontUse";
  // Stage exists as a column but is not in ParametersTimePossible, so the time column becomes null
  // instead of keeping its former value.
  kernel.Time = "Stage"; // not eligible
  Fin().UpdateTimeMoney();
  EXPECT_EQ(Fin().ParameterTime(), nullptr);
  EXPECT_EQ(Fin().ParameterMoney(), nullptr);

  // Aliases that are field paths are looked up by their shown titles.
  TGridArrayWrapper wrapper;
  wrapper.SetAliasIsFieldPath(true);
  const QString title = wrapper.FieldAliasToLocalizedFieldTitle("deals:amount");
  // If the title equalled the alias, the lookups below would succeed without any translation and
  // prove nothing.
  ASSERT_NE(title, "deals:amount");
  amount->SetName(title);
  Fin().SetDataWrapper(&wrapper);
  kernel.Money = "deals:amount";
  // Neither outcome yields -2, so the checks for 0 and -1 show that the index is written on
  // success and on failure.
  int index = -2;
  EXPECT_TRUE(Fin().FindParameterByAlias(Fin().ParametersSumPossible(), kernel.Money, index));
  EXPECT_EQ(index, 0);
  Fin().UpdateTimeMoney();
  EXPECT_EQ(Fin().ParameterMoney(), amount);
  EXPECT_FALSE(Fin().FindParameterByAlias(Fin().ParametersSumPossible(), "deals:price", index));
  EXPECT_EQ(index, -1);
  // The wrapper is a local object that dies before the engine does, so the engine must let go of
  // its pointer first.
  Fin().SetDataWrapper(nullptr);
}

TEST_F(EnginePeriodsTest, FailingRecalculationReachesTheCallerAndOffersNoRows) {
  LoadDates({"2023-03-01", "2023-03-02"});
  ASSERT_EQ(Fin().InitialDataFiltered().size(), 2u);
  TParameter* amount = Fin().ParameterMoney();
  // Manager holds texts and has no amounts, which makes the recalculation fail while it works on
  // the money.
  Fin().SetParameterMoney(Fin().FindParameterFromInitial("Manager")); // not numbers
  const QString message = MessageOf([&] { Fin().RecalculatePeriods(true); });
  EXPECT_TRUE(message.startsWith("ERROR: [TFinance.RecalculatePeriods] ")) << message.toStdString();
  EXPECT_TRUE(message.contains("Manager"));
  // The two rows that passed before the failure are no longer offered, so a caller cannot mistake
  // the old selection for a current one.
  EXPECT_TRUE(Fin().InitialDataFiltered().empty());

  Fin().SetParameterMoney(amount);
  Fin().RecalculatePeriods(true);
  EXPECT_EQ(Fin().InitialDataFiltered(), (std::vector<int32_t>{1, 2}));
}

TEST_F(EnginePeriodsTest, AFailedRecalculationLeavesStaleFiguresUntilOneSucceeds) {
  // The rows of the first manager, and of the temporary filter of the drill-down into them.
  auto first = [this] { return Fin().FindParameterFromInitial("Manager")->ClusterInitial(0); };
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    // Only AddFilterTemp leaves a single row: its filter is in place before the recalculation
    // fails and is applied by the next one that succeeds.
    std::vector<int32_t> Rows; // filtered once a recalculation succeeds again
  } cases[] = {
      {"RecalculatePeriods", [&] { Fin().RecalculatePeriods(false); }, {1, 2}},
      {"SetFilter", [&] { Fin().SetFilter(nullptr); }, {1, 2}},
      {"AddFilterTemp", [&] { Fin().AddFilterTemp(first(), nullptr, nullptr, false); }, {1}},
      {"AddFilter", [&] { Fin().AddFilter(first()); }, {1, 2}},
      {"DeleteFiltersFrom", [&] { Fin().DeleteFiltersFrom(1); }, {1, 2}},
      {"UpdateCode", [&] { Fin().UpdateCode(); }, {1, 2}},
      {"AddWeekParam", [&] { Fin().AddWeekParam(); }, {1, 2}},
  };
  // The working days of the month ask the clock, which the user's cancel interrupts.
  const auto previous = SetWorkTimeCalculator(std::make_shared<TCalculateWorkTime>());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadDates({"2023-03-01", "2023-03-02"});
    // No guard is used here, since the clock has to be removed in the middle of the case for the
    // later recalculation to succeed.
    SetClock(std::make_shared<TCancellingClock>());
    // The cancel arrives as EAbort itself, without the prefix that other failures get. The check
    // does not end the test on failure, so the clock is still reset on the next line.
    EXPECT_THROW(c.Run(), EAbort);
    SetClock(nullptr);
    EXPECT_TRUE(Fin().InitialDataFiltered().empty());
    // Asking for a figure must raise an error that names the cause instead of returning a number
    // from before the failure.
    const QString message =
        MessageOf([&] { Fin().All().CalculateRatioAsDouble(*Fin().RatioCount()); });
    EXPECT_TRUE(message.contains("stale after a failed recalculation: Operation aborted"))
        << message.toStdString();

    Fin().RecalculatePeriods(true);
    EXPECT_EQ(Fin().InitialDataFiltered(), c.Rows);
    // The count of All follows the filtered rows: 1 after the drill-down and 2 in the other cases.
    EXPECT_EQ(Fin().All().CalculateRatioAsDouble(*Fin().RatioCount()), double(c.Rows.size()));
  }
  SetWorkTimeCalculator(previous);

  // Any other failure is told as the recalculation's, and leaves the figures stale the same.
  Fin().SetParameterMoney(Fin().FindParameterFromInitial("Manager")); // not numbers
  const QString failure = MessageOf([&] { Fin().RecalculatePeriods(true); });
  EXPECT_TRUE(failure.startsWith("ERROR: [TFinance.RecalculatePeriods] ")) << failure.toStdString();
  // A segment refuses its figures just as All does, and its message carries the whole text of the
  // original failure.
  const QString stale = MessageOf([&] { first()->CalculateRatioAsDouble(*Fin().RatioCount()); });
  EXPECT_TRUE(stale.contains(failure)) << stale.toStdString();
}

TEST_F(EnginePeriodsTest, RecalculationRefreshesTheWorkingDaysOfTheMonth) {
  LoadDates({"2023-02-01"});
  TWorkCalendar calendar;
  calendar.StartWorkTime = EncodeTime(9, 0, 0, 0);
  calendar.EndWorkTime = EncodeTime(18, 0, 0, 0);
  calendar.WeekHolidays = "1,7";
  calendar.EveryYearHolidays = "23.02";
  TClockGuard clock(FixtureDate("2023-02-15T08:00"));
  const auto previous = SetWorkTimeCalculator(std::make_shared<TCalculateWorkTime>(calendar));
  Fin().RecalculatePeriods(false);
  // February 2023 has 28 days, so each weekday occurs four times: two weekly days off take 8, the
  // yearly holiday on the 23rd takes one more, and 19 remain.
  EXPECT_EQ(MonthWorkingDays(), 19);
  // The 14 days before the 15th are two full weeks with 4 days off, which leaves 10. At 08:00 work
  // has not started, so the 15th adds nothing.
  EXPECT_DOUBLE_EQ(MonthWorkingDaysPassed(), 10);
  // The calculator is global, and the next test would otherwise count with this calendar.
  SetWorkTimeCalculator(previous);
}

TEST_F(EnginePeriodsTest, UniqueByColumnOfTheDrillDownRatioKeepsTheFirstRowOfEachText) {
  std::vector<TFixtureRow> rows = {{"2023-03-01", "Anna", "New", "1", ""},
                                   {"2023-03-02", "", "New", "1", ""},
                                   {"2023-03-03", "Anna", "Won", "1", ""},
                                   {"2023-03-04", "Boris", "Won", "1", ""}};
  LoadFixture(Fin(), rows);
  auto ratio = std::make_shared<TRatio>(&Fin());
  ratio->SetUniqueByColumn(Fin().FindParameterFromInitial("Manager"));
  Fin().SetRatioTemp(ratio);
  Fin().RecalculatePeriods(false);
  // Row 3 repeats Anna and is dropped. Row 2 is dropped too, although its empty text occurs once:
  // rows without a text in the unique column do not pass.
  EXPECT_EQ(Fin().InitialDataFiltered(), (std::vector<int32_t>{1, 4}));
}

TEST_F(EnginePeriodsTest, PeriodColumnToggledTwiceComesAndGoesAndIsRebuiltOnce) {
  LoadDates({"2023-03-01", "2023-03-02"});
  const std::size_t columns = Fin().Parameters().size();
  // The first call shows the column, the second hides it and returns null, and the third brings
  // the same object back.
  TParameter* total = Fin().AddPeriodClusters(TPeriodClustersType::Total);
  ASSERT_NE(total, nullptr);
  // A new period column goes to position 1, right after the first column.
  EXPECT_EQ(Fin().Parameters()[1], total);
  EXPECT_TRUE(total->IsVirtual());
  EXPECT_TRUE(total->IsDontSort());
  EXPECT_EQ(total->PeriodClustersType(), TPeriodClustersType::Total);
  EXPECT_NE(dynamic_cast<TParameterPeriodClusters*>(total), nullptr);
  EXPECT_TRUE(Fin().PeriodClusters().Contains(TPeriodClustersType::Total));
  ASSERT_EQ(total->Clusters().size(), 1u);
  EXPECT_EQ(total->Clusters()[0]->Timons(), Fin().All().Timons());

  EXPECT_EQ(Fin().AddPeriodClusters(TPeriodClustersType::Total), nullptr);
  EXPECT_FALSE(Fin().PeriodClusters().Contains(TPeriodClustersType::Total));
  EXPECT_EQ(Fin().Parameters().size(), columns);
  EXPECT_EQ(Fin().FindParameterFromInitial("Total"), total); // kept among all columns

  const std::size_t all = Fin().ParametersInitial().size();
  EXPECT_EQ(Fin().AddPeriodClusters(TPeriodClustersType::Total), total);
  EXPECT_EQ(Fin().ParametersInitial().size(), all);
  // Rebuilding replaces the old segment; were it appended instead, there would be two Totals by
  // now.
  EXPECT_EQ(total->ClustersInitialCount(), 1);
}

TEST_F(EnginePeriodsTest, MonthsWeekDaysAndHoursOfTheRows) {
  LoadDates({"2023-01-31T13:30", "2023-03-05T00:10", "2023-03-06T12:00", "2023-01-01T23:59"});
  const FormatSettings& format = Fin().FormatSet();

  TParameter& months = *Fin().AddPeriodClusters(TPeriodClustersType::Months);
  EXPECT_EQ(SegmentNames(months),
            (QStringList{format.LongMonthNames[0] + " 2023", format.LongMonthNames[1] + " 2023",
                         format.LongMonthNames[2] + " 2023"}));
  // February has no rows but keeps its segment, so the months run without a gap from the first
  // date to the last.
  EXPECT_EQ(RowCounts(months), (std::vector<std::size_t>{2, 0, 2}));
  auto& february = dynamic_cast<TPeriodTimesSpecial&>(*months.ClusterInitial(1));
  EXPECT_EQ(february.Date(), FixtureDate("2023-02-01"));
  EXPECT_EQ(WholeDay(february.Date2()), FixtureDate("2023-02-28"));
  EXPECT_EQ(february.BeginDateBase(), FixtureDate("2023-01-31"));

  TParameter& weekDays = *Fin().AddPeriodClusters(TPeriodClustersType::WeekDays);
  EXPECT_EQ(SegmentNames(weekDays).front(), format.LongDayNames[0]); // Sunday first
  // 1 January and 5 March are Sundays, 6 March is a Monday and 31 January a Tuesday, which gives
  // 2, 1, 1 and four empty days.
  EXPECT_EQ(RowCounts(weekDays), (std::vector<std::size_t>{2, 1, 1, 0, 0, 0, 0}));

  TParameter& hours = *Fin().AddPeriodClusters(TPeriodClustersType::Hours);
  EXPECT_EQ(hours.Name(), "Times of Day");
  QStringList expected;
  // The labels run from 0am to 12am and then from 1pm to 11pm, 13 + 11 = 24 in all. The row at
  // 12:00 is therefore expected under "12am".
  for (int hour = 0; hour <= 12; ++hour)
    expected << QString::number(hour) + "am";
  for (int hour = 1; hour <= 11; ++hour)
    expected << QString::number(hour) + "pm";
  EXPECT_EQ(SegmentNames(hours), expected);
  EXPECT_EQ(hours.FindCluster("1pm")->Timons().size(), 1u);
  EXPECT_EQ(hours.FindCluster("12am")->Timons().size(), 1u);
  EXPECT_EQ(hours.FindCluster("11pm")->Timons().size(), 1u);
  EXPECT_EQ(Fin().Parameters()[1], &hours);
}

TEST_F(EnginePeriodsTest, DaysShowTheLastHundredDaysOrSeventyAroundNow) {
  TClockGuard clock(FixtureDate("2023-07-01"));
  LoadDates({"2021-06-01", "2023-06-01T15:00", "2023-02-21", "2023-02-20"});
  TParameter& days = *Fin().AddPeriodClusters(TPeriodClustersType::Days);
  // The days run from the last date back to 100 days before it, both ends included: 21 February to
  // 1 June. The row of 20 February falls just outside.
  ASSERT_EQ(days.ClustersInitialCount(), 101);
  const auto& first = dynamic_cast<TPeriodTimesSpecial&>(*days.ClusterInitial(0));
  EXPECT_EQ(first.Date(), FixtureDate("2023-02-21"));
  // Day names start with Sunday at index 0, so index 2 is the Tuesday that 21 February 2023 was.
  EXPECT_EQ(first.Name(), Date("2023-02-21") + " " + Fin().FormatSet().ShortDayNames[2]);
  EXPECT_EQ(first.Timons().size(), 1u);
  EXPECT_EQ(days.ClusterInitial(100)->Date(), FixtureDate("2023-06-01"));
  EXPECT_EQ(days.ClusterInitial(100)->Timons().size(), 1u);

  // Data reaching far into the future: 70 days either side of now.
  LoadDates({"2023-01-10", "2023-06-01"});
  // Replaces the July clock for the rest of the test. The end of a guard installs no clock at all
  // rather than the earlier one, so the first could not be relied on after this one.
  TClockGuard early(FixtureDate("2023-03-01T10:00"));
  // AddPeriodClusters works as a toggle: with Days still in this set it would hide the column and
  // return null, which the next line dereferences.
  Fin().PeriodClusters() = {};
  TParameter& around = *Fin().AddPeriodClusters(TPeriodClustersType::Days);
  // 70 days before 1 March, the day itself and 70 days after make 141. The row of 10 January is 20
  // days after the first day, 21 December, and the row of 1 June lies beyond the last.
  ASSERT_EQ(around.ClustersInitialCount(), 141);
  EXPECT_EQ(around.ClusterInitial(0)->Date(), FixtureDate("2022-12-21"));
  EXPECT_EQ(around.ClusterInitial(140)->Date(), FixtureDate("2023-05-10"));
  EXPECT_EQ(around.ClusterInitial(20)->Timons().size(), 1u);
}

TEST_F(EnginePeriodsTest, WeeksRunFromMondayAndCoverEveryDayOverMoreThanTwoYears) {
  // Within two years the weeks start at the first date's week; beyond, two years back.
  for (const QString& firstDate : {QString("2022-01-05"), QString("2020-01-01")}) {
    SCOPED_TRACE(firstDate.toStdString());
    QStringList dates{firstDate};
    // One row a day leaves no week of the range empty, so a missed or doubled day would change the
    // counts below.
    for (TDateTime day = FixtureDate("2021-06-10"); day <= FixtureDate("2023-06-01"); day += 1)
      dates << DateTimeToQDate(day).toString(Qt::ISODate);
    LoadDates(dates);
    Fin().PeriodClusters() = {};
    TParameter& weeks = *Fin().AddPeriodClusters(TPeriodClustersType::Weeks);
    ASSERT_GT(weeks.ClustersInitialCount(), 0);
    std::size_t rows = 0;
    TDateTime expectedStart = 0;
    for (const std::unique_ptr<TCluster>& segment : weeks.ClustersInitial()) {
      const auto& week = dynamic_cast<const TPeriodTimesSpecial&>(*segment);
      EXPECT_EQ(week.TimeType(), TTimeType::ttWeek);
      // DayOfWeek gives 1 for a Monday here.
      EXPECT_EQ(DayOfWeek(week.Begin()), 1);
      // Zero marks the first week, which has no predecessor. From then on each week must begin on
      // the day after the last one ended, which rules out gaps and overlaps.
      if (expectedStart != 0) {
        EXPECT_EQ(week.Begin(), expectedStart);
      }
      expectedStart = WholeDay(week.End()) + 1;
      for (int32_t index : week.Timons())
        EXPECT_TRUE(IsInDayRange(Fin().Timon(index).Time, week.Begin(), week.End()));
      rows += week.Timons().size();
    }
    const TDateTime firstStart = weeks.ClusterInitial(0)->Date();
    // The date in 2020 lies 1247 days before the last one, so this bound shows that the weeks do
    // not reach back to it.
    EXPECT_LE(DaysBetween(FixtureDate("2023-06-01"), firstStart), 736);
    std::size_t inRange = 0;
    for (const TTimon& timon : Fin().Timons())
      inRange += WholeDay(timon.Time) >= firstStart ? 1 : 0;
    // The weeks adjoin, so equal totals mean that no row from the first Monday onwards is lost.
    // Rows before it, such as the one of 2020, are left out of both sums.
    EXPECT_EQ(rows, inRange);
  }
  const auto& last = *Fin().FindParameterFromInitial("Weeks")->Clusters().back();
  // The last date, 1 June, is a Thursday; its week is shown in full up to Sunday 4 June, past the
  // end of the data.
  EXPECT_EQ(last.Name(), Date("2023-05-29") + " - " + Date("2023-06-04") + " | week 22");
}

TEST_F(EnginePeriodsTest, WeekDayColumnIsOwnedFilledAndMondayFirst) {
  LoadDates({"2023-03-06", "2023-03-12", "2023-03-13", ""});
  const std::size_t all = Fin().ParametersInitial().size();
  // Unlike the weekday column of AddPeriodClusters, this one is not virtual, starts with Monday
  // and takes its day names from the Russian locale.
  Fin().AddWeekParam();
  ASSERT_EQ(Fin().ParametersInitial().size(), all + 1);
  TParameter& column = *Fin().ParametersInitial().back();
  EXPECT_EQ(Fin().Parameters()[1], &column);
  EXPECT_EQ(column.Name(), GlobalStrings.WeekDays);
  EXPECT_FALSE(column.IsVirtual());
  EXPECT_EQ(column.PeriodClustersType(), TPeriodClustersType::WeekDays);
  const FormatSettings russian = FormatSettings::ForLocale(QLocale("ru_RU"));
  ASSERT_EQ(column.ClustersInitialCount(), 7);
  // The locale's list starts with Sunday, so Monday is at index 1 and Sunday, shown last, at index
  // 0.
  EXPECT_EQ(column.ClusterInitial(0)->Name(), russian.LongDayNames[1]);
  EXPECT_EQ(column.ClusterInitial(6)->Name(), russian.LongDayNames[0]);
  // 6 and 13 March are Mondays and 12 March is a Sunday; the undated row belongs to no weekday.
  EXPECT_EQ(RowCounts(column), (std::vector<std::size_t>{2, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(column.ClusterInitial(0)->Count(), 2);
}

TEST_F(EnginePeriodsTest, FiltersOnDatesFollowTheNewPeriods) {
  LoadDates({"2023-03-01", "2023-03-10", "2023-03-20"});
  // The filter must be in the project before ReadUserFilters, which builds the engine's own
  // filters from it.
  AddFixtureFilter(*FEngine.KdxFile, "In period",
                   {{.Column = "Date", .Condition = TCondition::SelectedPeriod}});
  Fin().ReadUserFilters();
  ASSERT_TRUE(Fin().IsDateFilters());
  const std::shared_ptr<TFilter> filter = Fin().FindUserFilter("In period");
  // The current period set at loading runs from the first date to the last, so all three rows
  // pass.
  EXPECT_EQ(PassingRows(filter->Filter()), (std::vector<int32_t>{0, 1, 2}));

  Fin().SetCurPeriodFrom(FixtureDate("2023-03-05"));
  Fin().RecalculatePeriods(false);
  // The filter object fetched earlier is evaluated again by the recalculation, so its flags now
  // leave out 1 March without another ReadUserFilters.
  EXPECT_EQ(PassingRows(filter->Filter()), (std::vector<int32_t>{1, 2}));
  Fin().SetFilter(filter);
  // These are the same two rows as above, given as table rows and therefore one higher than their
  // indexes.
  EXPECT_EQ(Fin().InitialDataFiltered(), (std::vector<int32_t>{2, 3}));
}
