/*
 * Checks how periods find the period before them and gather its rows, and how plans, filters and
 * filter conditions answer at their edges. Dates come either from a period object itself or from
 * the current and base dates of the TFinance, and several tests tell which of the two is used.
 * Where rows are needed, SpringRows is loaded first, and row numbers are positions in that list.
 */
#include "EngineFixture.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "Plan.h"
#include "ovDateUtils.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(const char* AIso) {
  return FixtureDate(QString::fromLatin1(AIso));
}

// The amounts are powers of two, so a sum tells which rows went into it: 14 can only be 2 + 4 + 8,
// rows 1 to 3.
std::vector<TFixtureRow> SpringRows() {
  return {{"2023-02-20", "Anna", "New", "1", ""},  {"2023-03-05", "Anna", "New", "2", ""},
          {"2023-03-20", "Boris", "Won", "4", ""}, {"2023-03-31", "Boris", "Won", "8", ""},
          {"2023-04-10", "Anna", "Won", "16", ""}, {"2023-04-30", "Anna", "Lost", "32", ""}};
}

} // namespace

TEST(PeriodTimesBase, IsThePeriodBeforeByKind) {
  TFinance fin;
  // Both ends move back by one day, one week, one month or one year. A day the earlier month lacks
  // is cut to its last one, so 31 March becomes 28 February, or 29 in a leap year, and 29 February
  // 2024 becomes 28 February 2023.
  struct TCase {
    TTimeType Type;
    const char* Begin;
    const char* End;
    TDateTime BaseBegin;
    TDateTime BaseEnd;
  } cases[] = {
      {TTimeType::ttDay, "2023-03-10", "2023-03-10", D("2023-03-09"), D("2023-03-09")},
      {TTimeType::ttWeek, "2023-01-09", "2023-01-15", D("2023-01-02"), D("2023-01-08")},
      {TTimeType::ttMonth, "2023-03-31", "2023-04-30", D("2023-02-28"), D("2023-03-30")},
      {TTimeType::ttMonth, "2024-03-31", "2024-04-30", D("2024-02-29"), D("2024-03-30")},
      {TTimeType::ttMonth, "2023-01-15", "2023-01-31", D("2022-12-15"), D("2022-12-31")},
      {TTimeType::ttYear, "2024-02-29", "2024-12-31", D("2023-02-28"), D("2023-12-31")},
      {TTimeType::ttCurPeriod, "2023-03-01", "2023-03-31", 0, 0},
      {TTimeType::ttBasePeriod, "2023-03-01", "2023-03-31", 0, 0},
      {TTimeType::ttBadDate, "2023-03-01", "2023-03-31", 0, 0},
      {TTimeType::ttUser, "2023-03-01", "2023-03-31", 5, 6},
      {TTimeType::ttDefault, "2023-03-01", "2023-03-31", 5, 6},
  };
  for (const TCase& c : cases) {
    TPeriodTimes period(fin);
    period.SetTimeType(c.Type);
    period.SetPeriod(D(c.Begin), D(c.End));
    // The odd values 5 and 6 tell a base period that was left alone, as for ttUser and ttDefault,
    // from one that was reset to 0.
    period.SetBasePeriod(5, 6);
    period.CalcBasePeriod();
    EXPECT_EQ(period.BeginDateBase(), c.BaseBegin) << EnumName(c.Type).toStdString() << c.Begin;
    EXPECT_EQ(period.EndDateBase(), c.BaseEnd) << EnumName(c.Type).toStdString() << c.End;
    EXPECT_TRUE(period.TimonsBase().empty());
  }
}

// April's base runs from 1 to 30 March, as its last day also moves back one month. Row 3, dated 31
// March, is therefore not among the base rows.
TEST(PeriodTimesBase, GathersTheBaseRowsOnceInTimeOrder) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, SpringRows());
  TPeriodTimes april(fin);
  april.SetTimeType(TTimeType::ttMonth);
  april.SetPeriod(D("2023-04-01"), D("2023-04-30"));
  april.CalcBasePeriod();
  EXPECT_EQ(april.BeginDateBase(), D("2023-03-01"));
  EXPECT_EQ(april.EndDateBase(), D("2023-03-30"));
  const TRowList march{1, 2};
  EXPECT_EQ(april.TimonsBase(), march);
  april.CalcBasePeriod();
  EXPECT_EQ(april.TimonsBase(), march); // a second call does not double the base rows

  // Rows the engine filter drops are skipped without ending the walk.
  auto filter = std::make_shared<TFilter>(QStringLiteral("f"));
  // One flag per row, by row number: the zero at 2 drops 20 March and leaves row 1 as the only
  // base row.
  filter->Filter() = {1, 1, 0, 1, 1, 1};
  fin.SetFilterTemp(filter);
  april.CalcBasePeriod();
  EXPECT_EQ(april.TimonsBase(), TRowList{1});
  april.Clear();
  EXPECT_TRUE(april.TimonsBase().empty());
}

// A period segment as owner supplies its own dates, and its base week is found without
// CalcBasePeriod being called here. With no owner, or with the segment of all rows, the engine's
// dates are used. ptDefault gives zeros.
TEST(Period, StandsForTheCurrentOrBasePeriodOfItsOwner) {
  TFinance fin;
  fin.SetCurPeriodFrom(D("2023-05-01"));
  fin.SetCurPeriodTo(D("2023-05-31"));
  fin.SetBasePeriodFrom(D("2023-04-01"));
  fin.SetBasePeriodTo(D("2023-04-30"));
  TPeriodTimes week(fin);
  week.SetTimeType(TTimeType::ttWeek);
  week.SetPeriod(D("2023-01-08"), D("2023-01-14"));
  struct TCase {
    TCluster* Owner;
    TPeriodType Type;
    TDateTime Begin;
    TDateTime End;
  } cases[] = {
      {&week, TPeriodType::ptBase, D("2023-01-01"), D("2023-01-07")},
      {&week, TPeriodType::ptCurrent, D("2023-01-08"), D("2023-01-14")},
      {&week, TPeriodType::ptDefault, 0, 0},
      {nullptr, TPeriodType::ptBase, D("2023-04-01"), D("2023-04-30")},
      {nullptr, TPeriodType::ptCurrent, D("2023-05-01"), D("2023-05-31")},
      {&fin.All(), TPeriodType::ptCurrent, D("2023-05-01"), D("2023-05-31")},
  };
  for (const TCase& c : cases) {
    TPeriod period(fin);
    period.SetOwner(c.Owner);
    period.SetPeriodType(c.Type);
    EXPECT_EQ(period.BeginDate(), c.Begin) << EnumName(c.Type).toStdString();
    EXPECT_EQ(period.EndDate(), c.End) << EnumName(c.Type).toStdString();
  }
}

TEST(Period, EngineSegmentsOfTheCurrentAndBasePeriodFollowTheEngine) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, SpringRows());
  fin.SetCurPeriodFrom(D("2023-04-01"));
  fin.SetCurPeriodTo(D("2023-04-30"));
  fin.SetBasePeriodFrom(D("2023-03-01"));
  fin.SetBasePeriodTo(D("2023-03-31"));
  TPeriodTimes current(fin);
  current.SetTimeType(TTimeType::ttCurPeriod);
  // Neither segment is given dates of its own; this call takes them from the engine, together with
  // the rows between them.
  current.RecalculatePeriods();
  EXPECT_EQ(current.Name(), "Total");
  EXPECT_EQ(current.Timons(), (TRowList{4, 5}));
  EXPECT_EQ(current.Count(), 2);
  TPeriodTimes base(fin);
  base.SetTimeType(TTimeType::ttBasePeriod);
  base.RecalculatePeriods();
  EXPECT_EQ(base.Name(), DateToStr(D("2023-03-01"), fin.FormatSet()) + "-" +
                             DateToStr(D("2023-03-31"), fin.FormatSet()));
  // The engine's base period was set to end on 31 March, so row 3 is included here.
  EXPECT_EQ(base.Timons(), (TRowList{1, 2, 3}));
  EXPECT_EQ(base.Sum(), 14);
}

// The name Total is reserved: a value set under it does not replace the total. Names are matched
// with their case, so north falls back to the default of 5. Clear drops the segment values but
// keeps the default and the total.
TEST(Plan, TotalDefaultAndSegmentValues) {
  TPlan plan;
  EXPECT_EQ(plan.GetValue("North"), 0);
  plan.SetDefaultValue(5);
  plan.SetTotalValue(100);
  plan.SetValue("North", 7);
  plan.SetValue("Total", 1);
  EXPECT_EQ(plan.GetValue("Total"), 100);
  EXPECT_EQ(plan.GetValue("North"), 7);
  EXPECT_EQ(plan.GetValue("north"), 5);
  plan.Clear();
  EXPECT_EQ(plan.GetValue("North"), 5);
  EXPECT_EQ(plan.GetValue("Total"), 100);
}

TEST(FilterObjects, PeriodFiltersDependOnTimeAndCheckTheirRow) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  EXPECT_FALSE(TFilter(QStringLiteral("f")).IsRealculateNeeded());
  EXPECT_TRUE(fin.PeriodCurrent().IsRealculateNeeded());
  EXPECT_TRUE(fin.PeriodCurrent().IsApplicable());

  TTimon row;
  // The range is made very wide, so that the refusal comes from the lacking time column and not
  // from the dates.
  EXPECT_FALSE(fin.PeriodCurrent().IsInPeriod(row, 0, 1e6)); // no time column yet
  LoadFixture(fin, SpringRows());
  EXPECT_EQ(fin.PeriodBase().ParameterTime(), fin.ParameterTime());
  EXPECT_TRUE(fin.PeriodCurrent().IsInPeriod(fin.Timon(2), D("2023-03-20"), D("2023-03-20")));
  EXPECT_FALSE(fin.PeriodCurrent().IsInPeriod(fin.Timon(2), D("2023-03-21"), D("2023-03-31")));
  // Six rows are loaded, numbered 0 to 5, so 6 is the first number out of range.
  row.Index = 6;
  EXPECT_THROW(fin.PeriodCurrent().IsInPeriod(row, 0, 1e6), Exception);

  TFilter filter(QStringLiteral("f"));
  // There are flags for two rows only; row 2 lies beyond them and counts as not valid.
  filter.Filter() = {0, 1};
  EXPECT_FALSE(filter.IsValid(fin.Timon(0)));
  EXPECT_TRUE(filter.IsValid(fin.Timon(1)));
  EXPECT_FALSE(filter.IsValid(fin.Timon(2)));
}

TEST(FilterObjects, ConditionKeepsItsSegmentNamesSorted) {
  TParamCondition condition(QStringLiteral("Manager"));
  condition.SetClusterNames({"b", "a", "c"});
  EXPECT_EQ(condition.ClusterNames(), QStringList({"a", "b", "c"}));
  auto filter = std::make_shared<TFilter>(QStringLiteral("f"));
  condition.SetFilter(filter);
  EXPECT_EQ(condition.Filter(), filter);
  // The condition does not keep the filter alive. Once the last owner lets go, it reports none
  // instead of a stale pointer.
  filter.reset();
  EXPECT_EQ(condition.Filter(), nullptr);
}
