// Custom ratios over segments: operands and functions, plans, IF cases, unique counts, text
// joins, divisions, trends and the cache that serves them.

#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ovDateUtils.h"
#include "ovException.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
// NaN is unequal to itself, so expectations of NaN go through std::isnan and not through a
// comparison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using TSetup = std::function<void(TRatio&, TKDXRatio&)>;

// Base period 1 to 14 January 2024 (14 days), current period 15 to 21 January (7 days).
// Base: rows only in the base period; Even: 10 in each period; New: 5 in the current period
// only; Late: after both periods; Uniq: stages A, A, B and none with tags x, none, y, none;
// Gap: a row without an amount, then 4 and 6.
class RatioCalculationTest : public ::testing::Test {
protected:
  // Runs before each test, and one test calls it again to start its cases from a fresh load. It
  // therefore has to work on an engine that already holds the rows.
  void SetUp() override {
    // The tests refer to rows by their position here, counted from 0: Even is 2 and 3, New 4, Late
    // 5, Uniq 6 to 9, Gap 10 to 12. A row inserted in between shifts the indexes given to Passing
    // and AddTimons. The amounts of the current period add up to 40, those of the base period to
    // 60.
    LoadFixture(Fin(), {{"2024-01-03", "Base", "A", "30", ""},
                        {"2024-01-05", "Base", "B", "20", ""},
                        {"2024-01-10", "Even", "A", "10", ""},
                        {"2024-01-16", "Even", "A", "10", ""},
                        {"2024-01-17", "New", "x", "5", ""},
                        {"2024-01-30", "Late", "", "7", ""},
                        {"2024-01-18", "Uniq", "A", "1", "x"},
                        {"2024-01-18", "Uniq", "A", "2", ""},
                        {"2024-01-19", "Uniq", "B", "4", "y"},
                        {"2024-01-20", "Uniq", "", "8", ""},
                        {"2024-01-21", "Gap", "B", "", ""},
                        {"2024-01-21", "Gap", "B", "4", ""},
                        {"2024-01-21", "Gap", "B", "6", ""}});
    // Row 10 is the first row of Gap. The explicit no-value mark lets the tests tell a missing
    // amount from zero: the minimum of Gap is 4, while its count is still 3.
    Fin().ParameterMoney()->Values()[10] = NoValueFloat;
    Fin().SetCurPeriodFrom(FixtureDate("2024-01-15"));
    Fin().SetCurPeriodTo(FixtureDate("2024-01-21"));
    Fin().SetBasePeriodFrom(FixtureDate("2024-01-01"));
    Fin().SetBasePeriodTo(FixtureDate("2024-01-14"));
    Fin().SetIsComparePeriods(true);
    Fin().SetCurrencyString("$");
    // Comes after both periods and the comparison flag are set, since it works out the figures of
    // the segments from them.
    Fin().RecalculatePeriods(true);

    // 18 January against 17 January.
    FDay = std::make_unique<TPeriodTimes>(Fin());
    // A segment with a period of its own: rows 6 and 7 fall on 18 January, and CalcBasePeriod
    // takes the day before, which has one row. The count trend is thus 2 / 1 - 1 = 1, whatever
    // periods the engine has.
    FDay->SetTimeType(TTimeType::ttDay);
    FDay->SetPeriod(FixtureDate("2024-01-18"), FixtureDate("2024-01-18"));
    FDay->AddTimons({6, 7});
    FDay->CalcBasePeriod();

    // The plan carries the name of the column whose segments it describes; a ratio refers to it
    // through SetUserPlan with that column.
    auto plan = std::make_shared<TKDXPlanParam>();
    plan->Name = "Manager";
    auto segment = [&](const QString& AName, std::vector<std::pair<QString, double>> AValues) {
      auto item = std::make_shared<TKDXPlanSegment>();
      item->Name = AName;
      for (const auto& [name, value] : AValues) {
        auto planValue = std::make_shared<TKDXPlanValue>();
        planValue->Name = name;
        planValue->Value = value;
        item->PlanValues()->Add(planValue);
      }
      plan->PlanSegments()->Add(item);
    };
    // Even has a plan for Sum. New has one for Count alone, so its Sum comes from Default. Total
    // is used for the whole data and is not the sum of the others.
    segment("Even", {{"Sum", 40}});
    segment("New", {{"Count", 3}});
    segment("Default", {{"Sum", 100}});
    segment("Total", {{"Sum", 500}});
    FEngine.KdxFile->Kernel()->Code()->Plans()->Add(plan);
  }

  TFinance& Fin() { return *FEngine.Fin; }
  TParameter& Column(const QString& AName) { return *Fin().FindParameterFromInitial(AName); }
  // "All", "Day", or a segment of the Manager column, or "Stage:" and a segment of Stage.
  TCluster& Segment(const QString& AName) {
    // "All" and "Day" are taken before any lookup by name. Other names must exist in their column,
    // because the pointer found is dereferenced at once.
    if (AName == "All")
      return Fin().All();
    if (AName == "Day")
      return *FDay;
    if (AName.startsWith("Stage:"))
      return *Column("Stage").FindCluster(AName.mid(6));
    return *Column("Manager").FindCluster(AName);
  }
  // A custom ratio with its own element, set up by ASetup.
  std::shared_ptr<TRatio> Custom(TRatioType AType, const TSetup& ASetup = {}) {
    // The element is attached before ASetup runs, so a setter called there also reaches the
    // element, and ASetup comes last so that it can override the defaults. Since all such ratios
    // are named "Case", tests use the returned pointer and do not look them up by name.
    auto element = std::make_shared<TKDXRatio>();
    element->Name = "Case";
    FEngine.KdxFile->Kernel()->Code()->CustomRatios()->Add(element);
    auto ratio = std::make_shared<TRatio>(&Fin());
    ratio->SetName("Case");
    ratio->SetKDX(element);
    ratio->SetIsUserRatio(true);
    ratio->SetRatioType(AType);
    if (ASetup)
      ASetup(*ratio, *element);
    // The fixture shares ownership, so the ratio stays alive until the test ends.
    FRatios.push_back(ratio);
    return ratio;
  }
  // Cases are kept in the order they are added, and the tests add them from the highest threshold
  // down.
  static void AddCase(TKDXRatio& AElement, double AIf, double AThen) {
    auto ifCase = std::make_shared<TKDXif_>();
    ifCase->ifValue = AIf;
    ifCase->thenValue = AThen;
    AElement.CaseIF()->Add(ifCase);
  }
  // A filter of the fixture's rows that passes the rows given by index.
  std::shared_ptr<TFilter> Passing(std::vector<int> AIndexes) {
    // The filter has one flag for each loaded row, so it can be made only after the fixture has
    // been loaded. An empty list gives a filter that passes nothing.
    auto filter = std::make_shared<TFilter>(QStringLiteral("Some"));
    filter->Filter().assign(Fin().Timons().size(), 0);
    for (int index : AIndexes)
      filter->Filter()[std::size_t(index)] = 1;
    FFilters.push_back(filter);
    return filter;
  }

  // Declared first and so destroyed last: the day segment, the ratios and the filters below are
  // built on its data.
  TFixtureEngine FEngine;
  std::unique_ptr<TPeriodTimes> FDay;
  std::vector<std::shared_ptr<TRatio>> FRatios;
  std::vector<std::shared_ptr<TFilter>> FFilters;
};

} // namespace

// Each case builds a new custom ratio, applies its setup and reads it for one segment. The small
// factories below return setups that capture their arguments by value, because a setup runs after
// its factory has returned.
TEST_F(RatioCalculationTest, EdgeCasesOfTheFinalValue) {
  // The working-day cases depend on today. With the clock held at 17 January 2024 the month has 31
  // days, 17 have passed, and their part is 17 / 31 = 0.5484 to four decimals.
  TClockGuard clock(EncodeDateTime(2024, 1, 17, 12, 0, 0, 0));
  auto period = [](TRatioPeriod APeriod) {
    return [APeriod](TRatio& r, TKDXRatio&) { r.SetRatioPeriod(APeriod); };
  };
  auto function = [](TRatioFunc AFunc, double AValue2) {
    return [AFunc, AValue2](TRatio& r, TKDXRatio&) {
      r.SetFunc(AFunc);
      r.SetUserSumValue2(AValue2);
    };
  };
  auto constant = [](double AValue1) {
    return [AValue1](TRatio&, TKDXRatio& e) { e.Value1 = AValue1; };
  };
  // The first threshold that the value reaches decides: 70 is below 100 but above 50 and gives 2.
  // A value below all of them, such as -5, takes the last case and gives 1.
  auto ifCases = [](double AValue1) {
    return [AValue1](TRatio&, TKDXRatio& e) {
      e.Value1 = AValue1;
      AddCase(e, 100, 3);
      AddCase(e, 50, 2);
      AddCase(e, 0, 1);
    };
  };
  // PlanRatio names which of a segment's plan values is used. With Percent, Even gives 10 / 40 =
  // 25 %, New 5 / 100 = 5 through Default, and the whole data 40 / 500 = 8 %. With None the plan
  // value itself is the result.
  auto plan = [this](TRatioFunc AFunc) {
    return [this, AFunc](TRatio& r, TKDXRatio& e) {
      r.SetFunc(AFunc);
      r.SetUserPlan(&Column("Manager"));
      e.PlanRatio = "Sum";
    };
  };
  auto divided = [](TDivideByType ADivision) {
    return [ADivision](TRatio& r, TKDXRatio&) { r.SetDividedBy(ADivision); };
  };

  // For trends, c is the current figure and b the base figure, scaled to the length of the current
  // period. Even has 10 in 14 days, so b' = 10 * 7 / 14 = 5 and the trend is 10 / 5 - 1 = 1.
  // Division by a base of zero is not hidden: 5 over 0 is infinite and 0 over 0 is NaN.
  struct TCase {
    const char* Name;
    const char* Segment;
    TRatioType Type;
    TSetup Setup;
    double Value;
    const char* Text; // not checked when null
  } cases[] = {
      {"rows only in the base period", "Base", TRatioType::Count, {}, 0, "0  pc"},
      {"... their count trend", "Base", TRatioType::Count, period(TRatioPeriod::Trend), -1,
       nullptr},
      {"... their base count", "Base", TRatioType::Count, period(TRatioPeriod::Base), 2, nullptr},
      {"c = 5 over b = 0", "New", TRatioType::Sum, period(TRatioPeriod::Trend), Inf, nullptr},
      {"c = 0 over b = 0", "Late", TRatioType::Sum, period(TRatioPeriod::Trend), NaN, nullptr},
      {"7 days against 14: b' = 5", "Even", TRatioType::Sum, period(TRatioPeriod::Trend), 1,
       nullptr},
      {"one day against the day before", "Day", TRatioType::Count, period(TRatioPeriod::Trend), 1,
       nullptr},
      {"average over no rows", "Late", TRatioType::Average, {}, 0, nullptr},
      {"minimum from the first value", "Gap", TRatioType::Min, {}, 4, nullptr},
      {"maximum from the first value", "Gap", TRatioType::Max, {}, 6, nullptr},
      {"a row without a value is counted", "Gap", TRatioType::Count, {}, 3, nullptr},
      {"unique count by stage", "Uniq", TRatioType::Count,
       [this](TRatio& r, TKDXRatio&) { r.SetUniqueByColumn(&Column("Stage")); }, 2, nullptr},
      {"unique sum: first A and B", "Uniq", TRatioType::Sum,
       [this](TRatio& r, TKDXRatio&) { r.SetUniqueByColumn(&Column("Stage")); }, 5, nullptr},
      {"text join of x, empty, y", "Uniq", TRatioType::Text,
       [this](TRatio& r, TKDXRatio&) { r.SetTextColumn(&Column("Tags")); }, NaN, "x  | y "},
      {"IF 70 takes the case from 50", "All", TRatioType::IF_, ifCases(70), 2, nullptr},
      {"IF -5 takes the last case", "All", TRatioType::IF_, ifCases(-5), 1, nullptr},
      {"IF cases over a sum of 10", "Even", TRatioType::Sum,
       [](TRatio&, TKDXRatio& e) {
         // Here the cases are applied to the calculated sum: 10 does not reach 50 but reaches 5,
         // so the result is 7.
         AddCase(e, 50, 2);
         AddCase(e, 5, 7);
       },
       7, nullptr},
      {"Divide by a constant", "Uniq", TRatioType::Sum, function(TRatioFunc::Divide, 4), 3.75,
       nullptr},
      {"Divide by zero", "Uniq", TRatioType::Sum, function(TRatioFunc::Divide, 0), 0, nullptr},
      {"Percent", "Uniq", TRatioType::Count, function(TRatioFunc::Percent, 16), 25, "25 %"},
      {"Percent of zero", "Uniq", TRatioType::Count, function(TRatioFunc::Percent, 0), 0, ""},
      {"Plus", "Even", TRatioType::Count, function(TRatioFunc::Plus, 1), 2, nullptr},
      {"PlusPositive of a negative", "Even", TRatioType::Count,
       function(TRatioFunc::PlusPositive, -1), 1, nullptr},
      {"Minus", "Uniq", TRatioType::Sum, function(TRatioFunc::Minus, 5), 10, nullptr},
      {"Multiply", "Uniq", TRatioType::Sum, function(TRatioFunc::Multiply, 2), 30, nullptr},
      {"a constant second operand replaces the sum", "Uniq", TRatioType::Sum,
       function(TRatioFunc::None, 42), 42, nullptr},
      {"a second sum column", "Gap", TRatioType::Sum,
       [this](TRatio& r, TKDXRatio&) {
         // The same column is subtracted from itself, so the result is 0 only if both operands
         // skip the missing amount in the same way.
         r.SetFunc(TRatioFunc::Minus);
         r.SetUserSumParameter2(&Column("Amount"));
       },
       0, nullptr},
      {"a second sum column over the base period", "Base", TRatioType::Sum,
       [this](TRatio& r, TKDXRatio&) {
         // The second operand must follow the ratio's period too: (30 + 20) + (30 + 20) = 100.
         // Taken over the current period it would be 0.
         r.SetFunc(TRatioFunc::Plus);
         r.SetRatioPeriod(TRatioPeriod::Base);
         r.SetUserSumParameter2(&Column("Amount"));
       },
       100, nullptr},
      {"ratio by ratio: sum over count", "Uniq", TRatioType::IF_,
       [this](TRatio& r, TKDXRatio&) {
         // Both operands are ratios of their own, evaluated for the same segment: 15 / 4 = 3.75.
         r.SetFunc(TRatioFunc::Divide);
         r.SetRatio1(Fin().FindRatio("Sum"));
         r.SetRatio2(Fin().FindRatio("Count"));
       },
       3.75, nullptr},
      {"a divided operand ratio is a hundredth", "Even", TRatioType::IF_,
       [this](TRatio& r, TKDXRatio&) { r.SetRatio1(Fin().FindRatio("Share by Sum")); }, 0.0025,
       nullptr},
      {"working days of the month", "All", TRatioType::IF_, constant(-101), 31, nullptr},
      {"working days passed", "All", TRatioType::IF_, constant(-102), 17, nullptr},
      {"part of the month's working days", "All", TRatioType::IF_, constant(-103), 0.5484, nullptr},
      {"days of the current period", "Even", TRatioType::Days, {}, 6, "6"},
      {"plan of the segment", "Even", TRatioType::Sum, plan(TRatioFunc::Percent), 25, "25 %"},
      {"plan from the Default segment", "New", TRatioType::Sum, plan(TRatioFunc::Percent), 5,
       nullptr},
      {"plan value replaces the sum", "Even", TRatioType::Sum, plan(TRatioFunc::None), 40, nullptr},
      {"plan total over the whole data", "All", TRatioType::Sum, plan(TRatioFunc::None), 500,
       "500 "},
      {"percent of the plan total", "All", TRatioType::Sum, plan(TRatioFunc::Percent), 8, "8%"},
      {"plan of another column", "Stage:A", TRatioType::Sum, plan(TRatioFunc::Percent), NaN, "-"},
      {"Allocation over the whole", "All", TRatioType::Sum, divided(TDivideByType::Allocation), 1,
       "100 %"},
      {"Allocation of a segment", "Even", TRatioType::Sum, divided(TDivideByType::Allocation), 0.25,
       "25 %"},
      {"Allocation of a zero whole", "Even", TRatioType::Sum,
       [this](TRatio& r, TKDXRatio&) {
         // No row passes the filter, so part and whole are both 0 and the result is NaN rather
         // than 0.
         r.SetDividedBy(TDivideByType::Allocation);
         r.SetUserFilter(Passing({}));
       },
       NaN, nullptr},
      {"Share within the unfiltered segment", "Even", TRatioType::Sum,
       [this](TRatio& r, TKDXRatio&) {
         // Row 3 is the one row of Even in the current period, so the filtered 10 is held against
         // an unfiltered 10. A share is returned in percent, 100, while the allocation cases above
         // return a fraction such as 0.25.
         r.SetDividedBy(TDivideByType::Share);
         r.SetUserFilter(Passing({3}));
       },
       100, "100 %"},
      {"Share of a zero whole", "Base", TRatioType::Sum, divided(TDivideByType::Share), NaN,
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::shared_ptr<TRatio> ratio = Custom(c.Type, c.Setup);
    double value = -1;
    const QString text = Segment(c.Segment).CalculateRatio(*ratio, value, false, true);
    // EXPECT_DOUBLE_EQ treats NaN as unequal to everything, so an expected NaN needs this branch.
    if (std::isnan(c.Value)) {
      EXPECT_TRUE(std::isnan(value)) << value;
    } else {
      EXPECT_DOUBLE_EQ(value, c.Value);
    }
    if (c.Text) {
      EXPECT_EQ(text, c.Text);
    }
  }
}

// Counts passes over rows instead of measuring time. The checks are differences from a starting
// count, and their order matters, because each continues from the cache state that the one before
// it left.
TEST_F(RatioCalculationTest, OnePassOverASegmentServesEveryPlainRatio) {
  // A new generation: what the recalculation accumulated serves no longer.
  Fin().SetCurPeriodFrom(Fin().CurPeriodFrom());
  TCluster& uniq = Segment("Uniq");
  TCluster& even = Segment("Even");
  // Passes over rows made by the caches that serve the two segments, each cache counted once.
  const auto accumulations = [&] {
    // The two segments may be served by one cache or by two. If it is the same object, adding both
    // counters would count each pass twice.
    TCash* caches[] = {&Fin().CashFor(uniq), &Fin().CashFor(even)};
    return caches[0]->Accumulations() + (caches[1] == caches[0] ? 0 : caches[1]->Accumulations());
  };
  const int64_t before = accumulations();
  // The first reading makes the pass; the others, including those of the base period and of the
  // changes, must be answered from what it gathered.
  EXPECT_EQ(uniq.CalculateRatioAsDouble(*Fin().RatioCount()), 4);
  EXPECT_EQ(uniq.CalculateRatioAsDouble(*Fin().RatioSum()), 15);
  EXPECT_TRUE(std::isinf(uniq.CalculateRatioAsDouble(*Fin().RatioSumTrend())));
  for (const char* name : {"Average", "Max", "Min", "Count, Base period", "Sum, change"})
    uniq.CalculateRatioAsDouble(*Fin().FindRatio(name));
  EXPECT_EQ(accumulations() - before, 1);

  // A share divides by the whole data, accumulated once in its own cache.
  const int64_t wholeBefore = Fin().CashAll().Accumulations();
  // The current sum of the whole data is 40, so the shares are 15 / 40 = 0.375 and 10 / 40 = 0.25.
  // The second share needs no new pass over the whole.
  EXPECT_EQ(uniq.CalculateRatioAsDouble(*Fin().RatioSumShareCur()), 0.375);
  EXPECT_EQ(even.CalculateRatioAsDouble(*Fin().RatioSumShareCur()), 0.25);
  EXPECT_EQ(Fin().CashAll().Accumulations() - wholeBefore, 1);
  // The second pass is the first reading of Even; Uniq is still served from its earlier pass.
  EXPECT_EQ(accumulations() - before, 2);

  // Another kind of ratio, a series or a recalculation of the periods fills it again.
  const std::shared_ptr<TRatio> unique = Custom(
      TRatioType::Count, [this](TRatio& r, TKDXRatio&) { r.SetUniqueByColumn(&Column("Stage")); });
  // Called twice on purpose: the first call makes a pass, and the second must find its result
  // kept.
  uniq.CalculateRatioAsDouble(*unique);
  uniq.CalculateRatioAsDouble(*unique);
  EXPECT_EQ(accumulations() - before, 3);
  double value = 0;
  // The first flag asks for a point of a series, which is not answered from the figures of the
  // whole period, although the ratio has not changed.
  uniq.CalculateRatio(*unique, value, true, true);
  EXPECT_EQ(accumulations() - before, 4);
  Fin().RecalculatePeriods(false);
  // The counter is read again after the recalculation, so that passes made by the recalculation
  // itself are left out.
  const int64_t afterPeriods = accumulations();
  uniq.CalculateRatioAsDouble(*Fin().RatioCount());
  EXPECT_EQ(accumulations() - afterPeriods, 1);
}

// The column passes of a recalculation leave each shown segment's accumulation of the standard
// ratios in a cache of its own: every standard ratio of every shown segment is then read with no
// pass over rows, and reads what a fresh pass gives.
TEST_F(RatioCalculationTest, ARecalculationLeavesEveryShownSegmentAccumulated) {
  // Takes in the segments of every column, so one row of data is covered by several of them.
  std::vector<TCluster*> shown;
  for (TParameter* column : Fin().Parameters())
    shown.insert(shown.end(), column->Clusters().begin(), column->Clusters().end());
  // With an empty list the loops below would check nothing and the test would pass, so it stops
  // here instead.
  ASSERT_GT(shown.size(), 5u);
  std::vector<double> kept;
  for (TCluster* segment : shown) {
    SCOPED_TRACE(segment->Name().toStdString());
    // Taken for each segment in turn, before its ratios are read, so the comparison below covers
    // the readings of this segment alone.
    const int64_t before = Fin().CashFor(*segment).Accumulations();
    for (const std::shared_ptr<TRatio>& ratio : Fin().RatiosHidden())
      kept.push_back(segment->CalculateRatioAsDouble(*ratio));
    EXPECT_EQ(Fin().CashFor(*segment).Accumulations(), before);
  }
  // A new generation: each segment passes over its rows once more, to the same figures.
  Fin().StateChanged();
  // Runs through the kept figures in step with the loops below, so both rounds must visit segments
  // and ratios in the same order.
  std::size_t k = 0;
  for (TCluster* segment : shown) {
    SCOPED_TRACE(segment->Name().toStdString());
    const int64_t before = Fin().CashFor(*segment).Accumulations();
    for (const std::shared_ptr<TRatio>& ratio : Fin().RatiosHidden()) {
      const double fresh = segment->CalculateRatioAsDouble(*ratio);
      // Some ratios are NaN for some segments. Two NaN never compare equal, so they are matched
      // separately; other figures must agree exactly, without tolerance.
      EXPECT_TRUE(fresh == kept[k] || (std::isnan(fresh) && std::isnan(kept[k])))
          << ratio->Name().toStdString() << ": " << fresh << " " << kept[k];
      ++k;
    }
    // One pass for all ratios of the segment, not one for each ratio.
    EXPECT_EQ(Fin().CashFor(*segment).Accumulations(), before + 1);
  }
  // A segment whose rows change serves nothing it held.
  TCluster& even = Segment("Even");
  // Confirms that there is something to lose; otherwise the check after Clear would prove nothing.
  ASSERT_TRUE(Fin().HoldsSegmentCash(&even));
  even.Clear();
  EXPECT_FALSE(Fin().HoldsSegmentCash(&even));
}

// The calculation may switch the period, the filter or the division of a ratio while it works.
// These steps make it fail midway and check that the caller gets the ratio back as it was.
TEST_F(RatioCalculationTest, FailuresKeepTheCauseAndRestoreTheRatio) {
  // Amounts of a text column: the segment has no rows, the whole data fails.
  const std::shared_ptr<TRatio> ratio = Custom(TRatioType::Sum, [this](TRatio& r, TKDXRatio&) {
    r.SetUserSumParameter(&Column("Manager"));
    r.SetDividedBy(TDivideByType::Allocation);
  });
  // A segment without rows has no text value to fail on. The error arises when the allocation
  // turns to the whole data, yet the message must name the segment that was asked for.
  TCluster empty(Fin());
  empty.SetName("Nobody");
  const QString message = MessageOf([&] { empty.CalculateRatioAsDouble(*ratio); });
  EXPECT_TRUE(message.startsWith("ERROR: [TFinance.CalculateRatio] Ratio.Name: Case, "
                                 "Cluster.Name: Nobody."))
      << message.toStdString();
  // The inner cause has to remain in the text after the outer message is put in front of it.
  EXPECT_TRUE(message.contains("Error: [GetSum] parameter Manager is not Numeric type"))
      << message.toStdString();
  // The ratio and its element both hold the division, so both are checked.
  EXPECT_EQ(ratio->DividedBy(), TDivideByType::Allocation);
  EXPECT_EQ(ratio->KDX()->DividedBy, TDivideByType::Allocation);

  // The base value of a current ratio switches the period for the call only.
  ratio->SetDividedBy(TDivideByType::None);
  // Sets up a failure while the base period is in force. MessageOf gives "<nothing raised>" if the
  // call succeeds, so a difference from it means that an error did occur.
  EXPECT_NE(MessageOf([&] { Segment("Even").CalculateRatioAsDoubleBase(*ratio); }),
            "<nothing raised>");
  EXPECT_EQ(ratio->RatioPeriod(), TRatioPeriod::Current);
  EXPECT_EQ(ratio->KDX()->PeriodType, TRatioPeriod::Current);

  // A share drops the own filter for its whole only.
  const std::shared_ptr<TFilter> filter = Passing({3});
  ratio->SetUserFilter(filter);
  ratio->SetDividedBy(TDivideByType::Share);
  EXPECT_NE(MessageOf([&] { Segment("Even").CalculateRatioAsDouble(*ratio); }), "<nothing raised>");
  EXPECT_EQ(ratio->UserFilter(), filter);
  EXPECT_EQ(ratio->DividedBy(), TDivideByType::Share);

  // Ratios that refer to each other end with an error, not with the stack.
  const std::shared_ptr<TRatio> loop = Custom(TRatioType::IF_);
  // The shortest possible cycle: the ratio is its own first operand. Unbounded recursion would end
  // the whole test program, so the error has to come before that.
  loop->SetRatio1(loop);
  EXPECT_TRUE(MessageOf([&] {
                Segment("Even").CalculateRatioAsDouble(*loop);
              }).contains("ratios refer to each other in a cycle"));
}

// A change ratio has no base value of its own. The request gives NaN and one message to the user,
// and raises no exception.
TEST_F(RatioCalculationTest, BaseValueOfARatioOfAnotherPeriodIsNotANumber) {
  // Takes the place of the desktop for this scope, so that the message is recorded and can be read
  // back.
  TScopedRecordingDesktop desktop;
  EXPECT_TRUE(std::isnan(Segment("Even").CalculateRatioAsDoubleBase(*Fin().RatioSumTrend())));
  // Stops the test if the count is wrong, as the next line reads the first message.
  ASSERT_EQ(desktop->Messages.size(), 1u);
  EXPECT_EQ(desktop->Messages[0].Text, "Error: convert  to Base period for ratio:Sum, change");
  // The base value is the plain sum of that period, 10, not the 5 that a trend would scale it to.
  EXPECT_EQ(Segment("Even").CalculateRatioAsDoubleBase(*Fin().RatioSum()), 10);
}

// The other engine also has a segment Even, but with other figures: 70 + 30 = 100 in the current
// period and 50 in the base period, against 10 and 10 here. The result shows which engine was
// read.
TEST_F(RatioCalculationTest, SubProjectRatioShowsTheOtherEnginesSegment) {
  TFixtureEngine other;
  LoadFixture(*other.Fin, {{"2024-01-16", "Even", "A", "70", ""},
                           {"2024-01-17", "Even", "B", "30", ""},
                           {"2024-01-02", "Even", "B", "50", ""}});
  // The engines keep separate periods, so they are copied by hand, and the other engine is
  // recalculated before it is linked.
  other.Fin->SetCurPeriodFrom(Fin().CurPeriodFrom());
  other.Fin->SetCurPeriodTo(Fin().CurPeriodTo());
  other.Fin->SetBasePeriodFrom(Fin().BasePeriodFrom());
  other.Fin->SetBasePeriodTo(Fin().BasePeriodTo());
  other.Fin->RecalculatePeriods(true);
  Fin().LinkSubFin(*other.Fin);

  const std::shared_ptr<TRatio> sub = Custom(TRatioType::Sum, [&](TRatio& r, TKDXRatio& e) {
    e.SubProject = "Other";
    r.SetSubFinRatio(other.Fin->FindRatio("Sum"));
    // The period is set on the outer ratio, while the ratio of the other engine stays at the
    // current one. The result must follow the outer ratio, 50 and not 100.
    r.SetRatioPeriod(TRatioPeriod::Base);
  });
  double value = 0;
  EXPECT_EQ(Segment("Even").CalculateRatio(*sub, value, false, true), "50  $");
  EXPECT_EQ(value, 50);
  // The other engine's ratio is shared with that engine, so reading it for another period must not
  // leave it changed.
  EXPECT_EQ(other.Fin->FindRatio("Sum")->RatioPeriod(), TRatioPeriod::Current);

  // An automatic change ratio shows the other ratio's change ratio.
  sub->SetAutoFromUserRatio(true);
  sub->SetRatioPeriod(TRatioPeriod::Trend);
  // The base sum of 50 covers 14 days and is halved for the 7 days of the current period: 100 / 25
  // - 1 = 3.
  EXPECT_DOUBLE_EQ(Segment("Even").CalculateRatioAsDouble(*sub), 100 / (50.0 / 2) - 1);

  // No such segment there, or no ratio of the other engine: nothing.
  EXPECT_EQ(Segment("New").CalculateRatio(*sub, value, false, true), "");
  EXPECT_TRUE(std::isnan(value));
  sub->SetSubFinRatio(nullptr);
  EXPECT_EQ(Segment("Even").CalculateRatio(*sub, value, false, true), "");
  EXPECT_TRUE(std::isnan(value));
}

TEST_F(RatioCalculationTest, SmartTextsAndImportance) {
  // The thousands are separated by no-break spaces, and one more follows the number, which is why
  // the expected text is written with escapes.
  const auto big = Custom(TRatioType::IF_, [](TRatio&, TKDXRatio& e) { e.Value1 = 1234567; });
  EXPECT_EQ(Segment("All").CalculateSmart(*big, true), u"1\u00a0234\u00a0567\u00a0");
  // The fraction is dropped from the text: -12.4 is shown as -12, with its sign.
  const auto negative = Custom(TRatioType::IF_, [](TRatio&, TKDXRatio& e) { e.Value1 = -12.4; });
  EXPECT_EQ(Segment("All").CalculateSmart(*negative, true), u"-12\u00a0");
  // From some size on the text is shortened to a unit with two decimals; 1234567 above is still
  // written in full.
  const auto huge = Custom(TRatioType::IF_, [](TRatio&, TKDXRatio& e) { e.Value1 = 2e9; });
  EXPECT_EQ(Segment("All").CalculateSmart(*huge, true), "2.00 B  $");
  EXPECT_EQ(Segment("Even").CalculateSmart(*Fin().RatioSumShareCur(), true), "25 %");
  const auto text =
      Custom(TRatioType::Text, [this](TRatio& r, TKDXRatio&) { r.SetTextColumn(&Column("Tags")); });
  EXPECT_EQ(Segment("Uniq").CalculateSmart(*text, true), "x  | y ");

  double value = -1;
  QString importance;
  Segment("Even").Importance(value, importance);
  EXPECT_EQ(importance, "Medium");
  EXPECT_DOUBLE_EQ(value, 0.1667); // 10 of 60, to four decimals
}

TEST_F(RatioCalculationTest, APointOfASeriesDoesNotServeTheWholePeriod) {
  // A ratio with an operand ratio (here overridden by a constant) over one day of the period.
  const std::shared_ptr<TRatio> points = Custom(TRatioType::Sum, [this](TRatio& r, TKDXRatio& e) {
    // The constant wins over the operand ratio, so the point is 5 and not a count.
    r.SetRatio1(Fin().FindRatio("Count"));
    e.Value1 = 5;
  });
  TCluster& uniq = Segment("Uniq");
  // The period is narrowed to one day, as is done for each point of a chart. Uniq has a single row
  // that day, with an amount of 4.
  Fin().SetCurPeriodFrom(FixtureDate("2024-01-19"));
  Fin().SetCurPeriodTo(FixtureDate("2024-01-19"));
  double value = 0;
  uniq.CalculateRatio(*points, value, true, true);
  EXPECT_EQ(value, 5);
  // With the period restored the sum must again be 1 + 2 + 4 + 8 = 15. A result of 4 would mean
  // that the figures of the single day were still in use.
  Fin().SetCurPeriodFrom(FixtureDate("2024-01-15"));
  Fin().SetCurPeriodTo(FixtureDate("2024-01-21"));
  EXPECT_EQ(uniq.CalculateRatioAsDouble(*Fin().RatioSum()), 15);
}

// Each case reads a ratio, changes something the figure depends on, and reads it again. The second
// reading must come from the new state: with the current period starting on 19 January the count
// falls from 4 to 2, and with it ending on the 18th the sum becomes 1 + 2 = 3.
TEST_F(RatioCalculationTest, NoFigureOutlivesTheStateItWasMadeFrom) {
  // Uniq has four rows, 18 to 20 January, two of them of stage A. Each case starts from a
  // fresh load.
  struct TCase {
    const char* Name;
    std::function<void()> Before; // the state the first reading is made in
    std::function<void()> Change;
    const char* Ratio;
    double Value;
  } cases[] = {
      {"the temporary filter removed",
       [&] { Fin().AddFilterTemp(&Segment("Stage:A"), Fin().FindRatio("Count"), nullptr, false); },
       [&] { Fin().RemoveFilterTemp(); }, "Count", 4},
      {"a temporary filter set", {}, [&] { Fin().SetFilterTemp(Passing({6})); }, "Count", 1},
      {"the view's filter set",
       {},
       [&] {
         // Rows 8 and 9 have amounts 4 and 8, so the sum is 12.
         Fin().SetFilter(Passing({8, 9}));
       },
       "Sum",
       12},
      {"the current period starts later",
       {},
       [&] { Fin().SetCurPeriodFrom(FixtureDate("2024-01-19")); },
       "Count",
       2},
      {"the current period ends earlier",
       {},
       [&] { Fin().SetCurPeriodTo(FixtureDate("2024-01-18")); },
       "Sum",
       3},
      {"the base period takes in the current one",
       {},
       [&] { Fin().SetBasePeriodTo(FixtureDate("2024-01-31")); },
       "Count, Base period",
       4},
      {"the base period starts later", [&] { Fin().SetBasePeriodTo(FixtureDate("2024-01-31")); },
       [&] { Fin().SetBasePeriodFrom(FixtureDate("2024-01-19")); }, "Count, Base period", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Loads the rows and sets the periods again, so that a filter or period left by one case does
    // not reach the next.
    SetUp();
    // Several cases have no preparation, and calling an empty std::function would throw.
    if (c.Before)
      c.Before();
    // Looked up after the reload, so that the reference belongs to the present state of the
    // engine.
    TRatio& ratio = *Fin().FindRatio(c.Ratio);
    // The result is not used: this reading is there to fill the cache that the change must make
    // stale.
    Segment("Uniq").CalculateRatioAsDouble(ratio);
    c.Change();
    EXPECT_EQ(Segment("Uniq").CalculateRatioAsDouble(ratio), c.Value);
  }
}

TEST_F(RatioCalculationTest, ACalculationChangesNeitherTheRatioNorTheProjectModel) {
  // The ratio's own period, division and filter differ from its element's, which win: a
  // calculation that wrote a state of its own through would leave either changed.
  const std::shared_ptr<TFilter> filter = Passing({3});
  // The ratio's own state is set before the element is attached, the reverse of Custom. Setters
  // called afterwards would reach the element as well, and the two would no longer differ.
  const auto prepared = [&](TDivideByType ADivision, TRatioType AType) {
    auto ratio = std::make_shared<TRatio>(&Fin());
    ratio->SetName("Case");
    ratio->SetRatioType(AType);
    ratio->SetRatioPeriod(TRatioPeriod::Trend);
    ratio->SetUserFilter(filter);
    auto element = std::make_shared<TKDXRatio>();
    element->Name = "Case";
    element->PeriodType = TRatioPeriod::Current;
    element->DividedBy = ADivision;
    FEngine.KdxFile->Kernel()->Code()->CustomRatios()->Add(element);
    ratio->SetKDX(element);
    FRatios.push_back(ratio);
    return ratio;
  };
  struct TCase {
    const char* Name;
    TDivideByType Division;
    TRatioType Type;
  } cases[] = {
      {"a share within the segment", TDivideByType::Share, TRatioType::Sum},
      {"an allocation of the whole", TDivideByType::Allocation, TRatioType::Count},
      {"an undivided ratio", TDivideByType::None, TRatioType::Sum},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::shared_ptr<TRatio> ratio = prepared(c.Division, c.Type);
    // Taken after the element has been added to the project, so a later difference can come only
    // from the calculations.
    const QString model = FEngine.KdxFile->AsText();
    TCluster& even = Segment("Even");
    double value = 0;
    // Goes through the different ways to ask for a figure: the whole period, a point of a series,
    // the base value, the short text and the whole data. Each may need a different temporary
    // period, division or filter.
    even.CalculateRatio(*ratio, value, false, true);
    even.CalculateRatio(*ratio, value, true, false);
    even.CalculateRatioAsDoubleBase(*ratio);
    even.CalculateSmart(*ratio, true);
    Fin().All().CalculateRatioAsDouble(*ratio);
    EXPECT_EQ(FEngine.KdxFile->AsText(), model);
    const std::shared_ptr<TRatio> own = ratio->Clone(); // reads the ratio's own state
    EXPECT_EQ(own->RatioPeriod(), TRatioPeriod::Trend);
    // None was never set on the ratio but is its initial state; the element may hold Share or
    // Allocation at the same time.
    EXPECT_EQ(own->DividedBy(), TDivideByType::None);
    EXPECT_EQ(own->UserFilter(), filter);
  }

  // A calculation that fails leaves them as they were too.
  const std::shared_ptr<TRatio> failing = prepared(TDivideByType::Share, TRatioType::Sum);
  failing->SetUserSumParameter(&Column("Manager"));
  // The snapshot comes after the text column has been set, because that change is part of the
  // setup and may show in the model.
  const QString model = FEngine.KdxFile->AsText();
  EXPECT_NE(MessageOf([&] { Segment("Even").CalculateRatioAsDoubleBase(*failing); }),
            "<nothing raised>");
  EXPECT_EQ(FEngine.KdxFile->AsText(), model);
  // Clone is used again here, since the ratio itself would answer with the period of its element.
  EXPECT_EQ(failing->Clone()->RatioPeriod(), TRatioPeriod::Trend);
  EXPECT_EQ(failing->Clone()->DividedBy(), TDivideByType::None);
}

TEST_F(RatioCalculationTest, ACancelReachesTheCallerAsACancel) {
  // The working days of the month ask the clock, which the user's cancel interrupts.
  const std::shared_ptr<TRatio> days =
      Custom(TRatioType::IF_, [](TRatio&, TKDXRatio& e) { e.Value1 = -101; });
  // From here on a question for the time raises EAbort. The ratio itself is built beforehand, with
  // the ordinary clock.
  SetClock(std::make_shared<TCancellingClock>());
  // Other errors are given a new message on the way out, as the test of failures shows. EAbort
  // must pass with its type unchanged, or the caller would report a cancel as an error.
  EXPECT_THROW(Segment("Even").CalculateRatioAsDouble(*days), EAbort);
  // Puts the ordinary clock back before the next ratios are set up. EXPECT_THROW does not leave
  // the test when it fails, so this line is reached in either case.
  SetClock(nullptr);
  struct TCase {
    const char* Name;
    TSetup Setup;
  } cases[] = {
      {"a first operand ratio", [&](TRatio& r, TKDXRatio&) { r.SetRatio1(days); }},
      {"a second operand ratio",
       [&](TRatio& r, TKDXRatio&) {
         // A second operand needs a function that combines it with the first; Plus makes the
         // calculation evaluate it.
         r.SetRatio2(days);
         r.SetFunc(TRatioFunc::Plus);
       }},
      {"the whole of an allocation",
       [&](TRatio& r, TKDXRatio& e) {
         // The ratio that asks for the time is the operand, so the cancel arises one level down
         // and has to pass through the outer calculation.
         r.SetRatio1(days);
         e.DividedBy = TDivideByType::Allocation;
       }},
      {"the whole of a share",
       [&](TRatio& r, TKDXRatio& e) {
         r.SetRatio1(days);
         e.DividedBy = TDivideByType::Share;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::shared_ptr<TRatio> ratio = Custom(TRatioType::Sum, c.Setup);
    // Installed after the setup and removed at the end of each round, so only the two calls below
    // are interrupted.
    SetClock(std::make_shared<TCancellingClock>());
    EXPECT_THROW(Segment("Even").CalculateRatioAsDouble(*ratio), EAbort);
    EXPECT_THROW(Segment("Even").CalculateSmart(*ratio, false), EAbort);
    SetClock(nullptr);
  }
}

// The scratch segment is one object used again and again, so a cache that knew it by identity
// alone would return the figures of its former rows.
TEST_F(RatioCalculationTest, ASegmentClearedAndRefilledReadsItsNewRows) {
  // As the bars refill the engine's scratch segment with the rows two segments share.
  TCluster& scratch = Fin().ClusterTemp();
  scratch.AddTimons({6, 7});
  EXPECT_EQ(scratch.CalculateRatioAsDouble(*Fin().RatioSum()), 3);
  // Clear must drop both the rows and the kept figures. If the rows stayed, the sum would be 15;
  // if the figures stayed, it would be 3. The new rows alone give 4 + 8 = 12.
  scratch.Clear();
  scratch.AddTimons({8, 9});
  EXPECT_EQ(scratch.CalculateRatioAsDouble(*Fin().RatioSum()), 12);
}
