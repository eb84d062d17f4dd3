/*
 * Checks how filters choose rows: how conditions combine, how they read dates, texts and empty
 * cells, and how filters inherit, narrow each other and follow the project. A filter starts as an
 * element of the project file; ReadUserFilters, or UpdateCode for the whole project, makes the
 * engine's filter from it, and the expected rows are then read from its flags. Filter() holds the
 * flags for the current period and FilterBase() those for the base period. A change to the project
 * or the periods therefore shows only after the filters are read again.
 */
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "ovClock.h"
#include "ovConstants.h"

#include <gtest/gtest.h>

namespace {

using TRows = std::vector<int32_t>;

// Base period 1 to 10 March, current period 11 to 20 March.
class EngineFiltersTest : public ::testing::Test {
protected:
  // Rows 0 and 1 lie in the base period, rows 2 to 5 in the current one; the expected lists below
  // use these indexes. The tags are split after loading, so "red|blue" puts its row into two
  // segments. The warning handler comes last and collects what the tests themselves cause.
  void SetUp() override {
    LoadFixture(Fin(), {{"2023-03-02", "Anna", "New", "100", "red"},
                        {"2023-03-05", "Boris", "Won", "300", "blue|green"},
                        {"2023-03-12", "Anna", "Won", "50", "Dark Blue"},
                        {"2023-03-15", "Anna", "New", "150", ""},
                        {"2023-03-18", "Boris", "Lost", "20", "red|blue"},
                        {"2023-03-19", "ВИКТОР", "New", "", "green"}});
    Fin().SplitMultipleValues();
    Fin().SetCurPeriodFrom(FixtureDate("2023-03-11"));
    Fin().SetCurPeriodTo(FixtureDate("2023-03-20"));
    Fin().SetBasePeriodFrom(FixtureDate("2023-03-01"));
    Fin().SetBasePeriodTo(FixtureDate("2023-03-10"));
    Fin().SetIsComparePeriods(true);
    Fin().RecalculatePeriods(true);
    Fin().SetOnWarning([this](const QString& AText) { FWarnings.push_back(AText); });
  }

  TFinance& Fin() { return *FEngine.Fin; }
  // A standard ratio over all rows under a filter of its own.
  double CountUnder(const std::shared_ptr<TFilter>& AFilter, const QString& ARatio) {
    // A clone takes the filter, so the engine's own ratio stays unfiltered for the checks that
    // follow.
    const std::shared_ptr<TRatio> ratio = Fin().FindRatio(ARatio)->Clone();
    ratio->SetUserFilter(AFilter);
    return Fin().All().CalculateRatioAsDouble(*ratio);
  }
  TKDXKdxFile& Kdx() { return *FEngine.KdxFile; }

  // The current-period rows of a filter made of the conditions.
  TRows Passing(const std::vector<TFixtureCondition>& AConditions, bool AExclude = false) {
    // Exclude is set on the project's element before the read, since the engine's filter is built
    // from it there.
    AddFixtureFilter(Kdx(), QStringLiteral("f"), AConditions)->Exclude = AExclude;
    Fin().ReadUserFilters();
    // The rows come from the flags alone, and the period does not narrow them: Anna's new deals
    // give 0 and 3, although row 0 is of 2 March. Only a condition on dates ties the result to a
    // period.
    return PassingRows(Fin().FindUserFilter(QStringLiteral("f"))->Filter());
  }

  TFixtureEngine FEngine;
  QStringList FWarnings;
};

TFixtureCondition Segments(const QString& AColumn, QStringList ASegments) {
  return {.Column = AColumn, .Segments = std::move(ASegments)};
}

TFixtureCondition Condition(const QString& AColumn, TCondition ACondition, double AValue = 0) {
  return {.Column = AColumn, .Condition = ACondition, .Value = AValue};
}

// Takes the condition by value and hands it back changed, so the wrappers can be nested, as in
// Or(Excluded(...)).
TFixtureCondition Or(TFixtureCondition ACondition) {
  ACondition.ORCondition = true;
  return ACondition;
}

TFixtureCondition Excluded(TFixtureCondition ACondition) {
  ACondition.Exclude = true;
  return ACondition;
}

} // namespace

// With one AND and two OR conditions, Anna's rows 0, 2 and 3 are the candidates: 2 passes as won,
// 3 by its 150, while 0 is new with 100 and meets neither. Two segments in one condition are
// alternatives, even when the condition itself is an AND.
TEST_F(EngineFiltersTest, EveryAndConditionMustHoldAndOneOrConditionAtLeast) {
  struct TCase {
    const char* What;
    std::vector<TFixtureCondition> Conditions;
    TRows Rows;
  } cases[] = {
      {"no condition", {}, {0, 1, 2, 3, 4, 5}},
      {"two AND", {Segments("Manager", {"Anna"}), Segments("Stage", {"New"})}, {0, 3}},
      {"three AND: threshold 200",
       {Segments("Manager", {"Anna"}), Segments("Stage", {"New"}),
        Condition("Amount", TCondition::More, 120)},
       {3}},
      {"1 AND + 2 OR",
       {Segments("Manager", {"Anna"}), Or(Segments("Stage", {"Won"})),
        Or(Condition("Amount", TCondition::More, 120))},
       {2, 3}},
      {"OR only", {Or(Segments("Stage", {"Won"})), Or(Segments("Stage", {"Lost"}))}, {1, 2, 4}},
      {"one AND listing two segments", {Segments("Stage", {"Won", "Lost"})}, {1, 2, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case calls its filter "f", so both the engine's list and the project's are emptied;
    // otherwise the filter of the case before would still stand under that name.
    Fin().UserFilters().clear();
    Kdx().Filters()->Clear();
    EXPECT_EQ(Passing(c.Conditions), c.Rows);
  }
}

// Excluding a condition and excluding the filter differ. A filter marked Exclude passes rows that
// met none of its conditions: Anna has 0, 2 and 3, Lost has 4, so 1 and 5 remain. The plain
// opposite of "Anna and Lost" would be all six rows, as no deal is both.
TEST_F(EngineFiltersTest, ExcludedConditionsPassTheRowsTheyDoNotMatch) {
  struct TCase {
    const char* What;
    std::vector<TFixtureCondition> Conditions;
    bool ExcludeFilter;
    TRows Rows;
  } cases[] = {
      {"excluded AND", {Excluded(Segments("Manager", {"Anna"}))}, false, {1, 4, 5}},
      {"excluded OR alone", {Or(Excluded(Segments("Stage", {"Won"})))}, false, {0, 3, 4, 5}},
      {"AND + excluded OR + OR",
       {Segments("Manager", {"Anna"}), Or(Excluded(Segments("Stage", {"New"}))),
        Or(Condition("Amount", TCondition::More, 120))},
       false,
       {2, 3}},
      {"excluded AND and a plain AND",
       {Excluded(Segments("Stage", {"New"})), Segments("Manager", {"Boris"})},
       false,
       {1, 4}},
      {"filter marked Exclude: rows without any vote",
       {Segments("Manager", {"Anna"}), Segments("Stage", {"Lost"})},
       true,
       {1, 5}},
      {"filter marked Exclude without conditions", {}, true, {0, 1, 2, 3, 4, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Fin().UserFilters().clear();
    Kdx().Filters()->Clear();
    EXPECT_EQ(Passing(c.Conditions, c.ExcludeFilter), c.Rows);
  }
}

// Rows are chosen by counting votes, so a condition that matches a row in two ways must still give
// one. Both cases make the first condition match Anna twice, by two spellings of her name or by a
// segment and a comparison.
TEST_F(EngineFiltersTest, AConditionVotesOnceForARow) {
  struct TCase {
    const char* What;
    TFixtureCondition Twice;
  } cases[] = {
      {"the same segment twice", Segments("Manager", {"Anna", "anna"})},
      {"segments and a comparison",
       {.Column = "Manager",
        .Segments = {"Anna"},
        .Condition = TCondition::Contains,
        .ValueStr = "ann"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Fin().UserFilters().clear();
    Kdx().Filters()->Clear();
    // Two votes from the first condition would pass Anna's new deal without the second.
    EXPECT_EQ(Passing({c.Twice, Segments("Stage", {"Won"})}), (TRows{2}));
  }
  // A row of two listed values of a multi-value column: "red|blue" is lost, not won.
  Fin().UserFilters().clear();
  Kdx().Filters()->Clear();
  // Row 4 has both tags and would pass on two votes although it is lost. Row 2 is won, but its tag
  // "Dark Blue" is a segment of its own and not "blue".
  EXPECT_EQ(Passing({Segments("Tags", {"red", "blue"}), Segments("Stage", {"Won"})}), (TRows{1}));
}

TEST_F(EngineFiltersTest, ContainsMatchesAnyItemIgnoringCase) {
  TFixtureCondition contains{.Column = "Tags", .Condition = TCondition::Contains};
  // The bar separates alternatives, and one of them found anywhere in the cell is enough.
  contains.ValueStr = "red|blue";
  EXPECT_EQ(Passing({contains}), (TRows{0, 1, 2, 4})); // "Dark Blue" included
}

TEST_F(EngineFiltersTest, CyrillicTextsAndSegmentNamesIgnoreCase) {
  TFixtureCondition contains{.Column = "Manager", .Condition = TCondition::Contains};
  contains.ValueStr = "викт";
  EXPECT_EQ(Passing({contains}), (TRows{5}));
  Fin().UserFilters().clear();
  Kdx().Filters()->Clear();
  EXPECT_EQ(Passing({Segments("Manager", {"Виктор"})}), (TRows{5}));

  // Folded, not only lower-cased: a final sigma matches a capital one.
  LoadFixture(Fin(), {{"2023-03-01", "ΣΟΦΟΣ", "", "", ""}, {"2023-03-02", "Anna", "", "", ""}});
  Kdx().Filters()->Clear();
  EXPECT_EQ(Passing({Segments("Manager", {"σοφος"})}), (TRows{0}));
}

TEST_F(EngineFiltersTest, EmptyIncludeAlsoPassesEmptyCells) {
  TFixtureCondition more = Condition("Amount", TCondition::More, 100);
  // The comparison is strict: row 0 with exactly 100 stays out.
  EXPECT_EQ(Passing({more}), (TRows{1, 3}));
  Fin().UserFilters().clear();
  Kdx().Filters()->Clear();
  more.EmptyInclude = true;
  // Row 5 has no amount and joins only through EmptyInclude; the rows chosen by the comparison are
  // unchanged.
  EXPECT_EQ(Passing({more}), (TRows{1, 3, 5}));
}

// The date in the condition is the beginning of the period the flags are made for: 11 March for
// Filter(), 1 March for FilterBase(). The condition has no upper end, so Anna's rows 2 and 3 pass
// the base flags beside row 0.
TEST_F(EngineFiltersTest, BaseFlagsHonourEveryCondition) {
  TFixtureCondition since = Condition("Date", TCondition::MoreOrEqual);
  since.ValueDate = TValueDate::BeginTime;
  AddFixtureFilter(Kdx(), "Anna since the start", {Segments("Manager", {"Anna"}), since});
  Fin().ReadUserFilters();
  const std::shared_ptr<TFilter> filter = Fin().FindUserFilter("Anna since the start");
  ASSERT_TRUE(filter);
  EXPECT_TRUE(filter->IsTimeUsed());
  EXPECT_EQ(PassingRows(filter->Filter()), (TRows{2, 3}));
  EXPECT_EQ(PassingRows(filter->FilterBase()), (TRows{0, 2, 3})); // Boris's deals stay out

  // Ratios under the filter: its flags make the periods, Anna's deals only.
  EXPECT_EQ(CountUnder(filter, "Count"), 2);
  // The base flags alone decide here, so the count is 3 and includes Anna's two deals after 10
  // March.
  EXPECT_EQ(CountUnder(filter, "Count, Base period"), 3);

  // Under a filter on the selected period the dates make the periods, and the base flags
  // follow the base period.
  AddFixtureFilter(Kdx(), "Anna in the period",
                   {Segments("Manager", {"Anna"}), Condition("Date", TCondition::SelectedPeriod)});
  Fin().ReadUserFilters();
  const std::shared_ptr<TFilter> period = Fin().FindUserFilter("Anna in the period");
  // The selected period has an end as well, so only row 0 is left and the base count below falls
  // from 3 to 1.
  EXPECT_EQ(PassingRows(period->FilterBase()), (TRows{0}));
  EXPECT_EQ(CountUnder(period, "Count"), 2);
  EXPECT_EQ(CountUnder(period, "Count, Base period"), 1);

  // The same filter chosen for the view: base rows are tested by its base flags.
  Fin().SetFilter(period);
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(*Fin().FindRatio("Count")), 2);
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(*Fin().FindRatio("Count, Base period")), 1);
  // Current less base: 2 - 1 = 1.
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(*Fin().FindRatio("Count, change")), 1);
}

// The date condition comes first and two without dates follow; reading those must not clear the
// mark that the filter depends on the periods. Row 5 is in the period but has no amount, so it
// stays out.
TEST_F(EngineFiltersTest, LaterConditionsKeepTheDependenceOnDates) {
  TFixtureCondition since = Condition("Date", TCondition::MoreOrEqual);
  since.ValueDate = TValueDate::BeginTime;
  EXPECT_EQ(Passing({since,
                     Condition("Amount", TCondition::NotEmpty),
                     {.Column = "Manager", .Condition = TCondition::Contains, .ValueStr = "a|o"}}),
            (TRows{2, 3, 4}));
  EXPECT_TRUE(Fin().FindUserFilter("f")->IsTimeUsed());
  EXPECT_TRUE(Fin().IsDateFilters());

  // So the flags follow the period.
  Fin().SetCurPeriodFrom(FixtureDate("2023-03-16"));
  // Reading the filters again is what brings in the new start. Rows 4 and 5 are on or after 16
  // March, and only 4 has an amount.
  Fin().ReadUserFilters();
  EXPECT_EQ(PassingRows(Fin().FindUserFilter("f")->Filter()), (TRows{4}));
}

TEST_F(EngineFiltersTest, SelectedPeriodAndDateRanges) {
  EXPECT_EQ(Passing({Condition("Date", TCondition::SelectedPeriod)}), (TRows{2, 3, 4, 5}));
  EXPECT_EQ(PassingRows(Fin().FindUserFilter("f")->FilterBase()), (TRows{0, 1}));

  // Half a day is added to make it noon, so the ranges have to go by days: the deal of 15 March is
  // dated at midnight, before the clock's time, and is still today's. The week runs from Monday
  // the 13th to Sunday the 19th, which leaves out row 2 of Sunday the 12th.
  SetClock(std::make_shared<TFixedClock>(FixtureDate("2023-03-15") + 0.5)); // a Wednesday
  struct TCase {
    TDateRange Range;
    TRows Rows;
  } cases[] = {{TDateRange::ThisWeek, {3, 4, 5}},
               {TDateRange::Today, {3}},
               {TDateRange::ThisMonth, {0, 1, 2, 3, 4, 5}},
               {TDateRange::LastMonth, {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Range));
    Fin().UserFilters().clear();
    Kdx().Filters()->Clear();
    EXPECT_EQ(Passing({{.Column = "Date", .DateRange = c.Range}}), c.Rows);
  }
  SetClock(nullptr);
}

TEST_F(EngineFiltersTest, AFilterExtendsTheFilterItInherits) {
  AddFixtureFilter(Kdx(), "Anna", {Segments("Manager", {"Anna"})});
  // The parent is named on the project's element and found when the filters are read. Its
  // condition is added to the filter's own: Anna's rows 0, 2 and 3 less the won deal 2. There is
  // no date condition, so both sets of flags agree.
  AddFixtureFilter(Kdx(), "Anna's new", {Segments("Stage", {"New"})})->InheritsFilter = "Anna";
  Fin().ReadUserFilters();
  EXPECT_EQ(PassingRows(Fin().FindUserFilter("Anna's new")->Filter()), (TRows{0, 3}));
  EXPECT_EQ(PassingRows(Fin().FindUserFilter("Anna's new")->FilterBase()), (TRows{0, 3}));
}

// The filter without conditions is added second and has to be first after the read. Reading twice
// checks that it is then recognised and not put in again.
TEST_F(EngineFiltersTest, TheFirstFilterIsTheFilterWithoutConditions) {
  AddFixtureFilter(Kdx(), "Anna", {Segments("Manager", {"Anna"})});
  AddFixtureFilter(Kdx(), GlobalStrings.Filter, {});
  Fin().ReadUserFilters();
  Fin().ReadUserFilters();
  QStringList names;
  Kdx().Filters()->FillStringList(names);
  EXPECT_EQ(names, (QStringList{GlobalStrings.Filter, "Anna"})); // moved, not doubled
  ASSERT_EQ(Fin().UserFilters().size(), 2u);
  EXPECT_EQ(PassingRows(Fin().UserFilters()[0]->Filter()), (TRows{0, 1, 2, 3, 4, 5}));
}

// Two filters name the missing column and one warning comes. The condition is dropped and the rest
// of the filter stays: "a" still picks Boris, while "b" has nothing left and passes all rows.
TEST_F(EngineFiltersTest, AMissingColumnIsWarnedOfOnceAndLeftOut) {
  AddFixtureFilter(Kdx(), "a", {Segments("Nope", {"x"}), Segments("Manager", {"Boris"})});
  AddFixtureFilter(Kdx(), "b", {Segments("Nope", {"y"})});
  Fin().ReadUserFilters();
  EXPECT_EQ(FWarnings, QStringList{"Warning: field Nope is not found."});
  EXPECT_EQ(PassingRows(Fin().FindUserFilter("a")->Filter()), (TRows{1, 4}));
  EXPECT_EQ(PassingRows(Fin().FindUserFilter("b")->Filter()), (TRows{0, 1, 2, 3, 4, 5}));
}

TEST_F(EngineFiltersTest, TheTemporaryFilterNarrowsTheViewFilterAndIsNeverSaved) {
  // Despite its name the filter lists Won and Lost, rows 1, 2 and 4. Together with Anna's rows 0,
  // 2 and 3 that leaves row 2.
  AddFixtureFilter(Kdx(), "Won", {Segments("Stage", {"Won", "Lost"})});
  Fin().ReadUserFilters();
  Fin().SetFilter(Fin().FindUserFilter("Won"));
  TCluster* anna = Fin().FindParameterFromInitial("Manager")->FindCluster("Anna");
  Fin().AddFilterTemp(anna, nullptr, nullptr, false);

  ASSERT_TRUE(Fin().FilterTemp());
  EXPECT_EQ(Fin().FilterTemp()->Name(), GlobalStrings.TemporaryFilter);
  EXPECT_EQ(PassingRows(Fin().FilterTemp()->Filter()), (TRows{2})); // Anna's won deal
  // The list gives row 2 as 3, one more than its index.
  EXPECT_EQ(Fin().InitialDataFiltered(), (std::vector<int32_t>{3}));
  // The temporary filter lives in the engine only. Neither the project's filters nor the text it
  // is saved as may contain its name.
  EXPECT_FALSE(Kdx().Filters()->GetByName(GlobalStrings.TemporaryFilter));
  EXPECT_FALSE(Kdx().AsText().contains(GlobalStrings.TemporaryFilter));

  Fin().RemoveFilterTemp();
  EXPECT_FALSE(Fin().FilterTemp());
  EXPECT_FALSE(Fin().FindUserFilter(GlobalStrings.TemporaryFilter));
  // Removing the temporary filter leaves the view on the filter chosen before the drill-down.
  EXPECT_EQ(Fin().Filter(), Fin().FindUserFilter("Won"));
}

// The three spellings are three segments: "ann" with rows 0 and 2, "Ann" with row 1 and "ANN" with
// row 3. Drilling into one must give its own rows, though conditions otherwise find names without
// regard to case.
TEST_F(EngineFiltersTest, DrillingIntoASegmentReachesItWhenAnotherDiffersOnlyInCase) {
  LoadFixture(Fin(), {{"2023-03-12", "ann", "New", "", ""},
                      {"2023-03-13", "Ann", "Won", "", ""},
                      {"2023-03-14", "ann", "Won", "", ""},
                      {"2023-03-15", "ANN", "Lost", "", ""}});
  const TParameter& manager = *Fin().FindParameterFromInitial("Manager");
  for (const char* name : {"ann", "Ann", "ANN"}) {
    SCOPED_TRACE(name);
    TCluster* segment = nullptr;
    // The name is compared exactly, because a search that ignores case could stop at one of the
    // other two.
    for (const std::unique_ptr<TCluster>& cluster : manager.ClustersInitial())
      if (cluster->Name() == QLatin1String(name))
        segment = cluster.get();
    ASSERT_TRUE(segment);
    Fin().AddFilterTemp(segment, nullptr, nullptr, false);
    ASSERT_TRUE(Fin().FilterTemp());
    TRows expected;
    for (const int32_t index : segment->Timons())
      expected.push_back(index);
    EXPECT_EQ(PassingRows(Fin().FilterTemp()->Filter()), expected);
  }
  // A condition typed in another case still finds its segment.
  Fin().RemoveFilterTemp();
  // No segment is spelt this way, and the condition settles on a single one: "ann" would give two
  // rows, and all the spellings together four.
  EXPECT_EQ(Passing({Segments("Manager", {"aNN"})}).size(), 1u);
}

// Three limits meet in the temporary filter: Anna has rows 0, 2 and 3, the ratio's filter keeps
// the new ones, 0 and 3, and its date column keeps the current period, which leaves 3.
TEST_F(EngineFiltersTest, TheTemporaryFilterOfARatioTakesItsFilterAndDateColumn) {
  AddFixtureFilter(Kdx(), "New", {Segments("Stage", {"New"})});
  Fin().ReadUserFilters();
  // A clone again, so the filter and the date column do not stay on the engine's own ratio.
  const std::shared_ptr<TRatio> ratio = Fin().FindRatio("Count")->Clone();
  ratio->SetUserFilter(Fin().FindUserFilter("New"));
  ratio->SetUserDateParameter(Fin().FindParameterFromInitial("Date"));
  TCluster* anna = Fin().FindParameterFromInitial("Manager")->FindCluster("Anna");
  Fin().AddFilterTemp(anna, ratio, nullptr, false);

  ASSERT_TRUE(Fin().FilterTemp());
  EXPECT_TRUE(Fin().FilterTemp()->IsTimeUsed());
  EXPECT_EQ(PassingRows(Fin().FilterTemp()->Filter()), (TRows{3}));
  EXPECT_FALSE(Fin().RatioTemp());
  EXPECT_FALSE(Fin().Filter()); // the view filter was only borrowed
}

// A request in the project to make one filter for each segment of a column and to choose one for
// the view. It is carried out once: the call clears both settings, so a second call would not make
// the filters again.
TEST_F(EngineFiltersTest, AutomaticFiltersOneForEverySegment) {
  LoadFixture(Fin(), {{"2023-03-01", "", "A", "", ""},
                      {"2023-03-02", "", "B", "", ""},
                      {"2023-03-03", "", "C", "", ""},
                      {"2023-03-04", "", "B", "", ""},
                      {"2023-03-05", "", "C", "", ""},
                      {"2023-03-06", "", "A", "", ""},
                      {"2023-03-07", "", "C", "", ""},
                      {"2023-03-08", "", "B", "", ""}});
  for (const char* name : {"Automatic", "Second"}) {
    auto view = std::make_shared<TKDXView>();
    view->Name = name;
    Kdx().Views()->Add(view);
  }
  Kdx().Kernel()->AutoFilter = "Stage";
  Kdx().Kernel()->AutoFilterFirst = true;
  Fin().AddAutoFilter();

  QStringList names;
  Kdx().Filters()->FillStringList(names);
  EXPECT_EQ(names, (QStringList{"A", "B", "C"}));
  // A has two rows, B and C have three each.
  EXPECT_EQ(Kdx().Views()->Item(1)->Filter, "C"); // B and C tie: the last one wins
  EXPECT_FALSE(Kdx().Kernel()->AutoFilterFirst);
  EXPECT_TRUE(Kdx().Kernel()->AutoFilter.isEmpty());

  // AddAutoFilter has written elements into the project; the engine's filters come from this read.
  Fin().ReadUserFilters();
  EXPECT_EQ(PassingRows(Fin().FindUserFilter("B")->Filter()), (TRows{1, 3, 7}));
}

// Each row counts the segments of the stack that hold it, and the segment of all rows is the first
// of them. Row 2 is in all rows, Anna and Won, so 3; row 0 is new, so 2.
TEST_F(EngineFiltersTest, TheDrillDownStackCountsTheSegmentsOfARow) {
  TCluster* anna = Fin().FindParameterFromInitial("Manager")->FindCluster("Anna");
  TCluster* won = Fin().FindParameterFromInitial("Stage")->FindCluster("Won");
  Fin().AddFilter(anna);
  Fin().AddFilter(won);
  EXPECT_EQ(Fin().Timon(2).Filter, 3);
  EXPECT_EQ(Fin().Timon(0).Filter, 2);
  // Even from position 0 the segment of all rows stays at the bottom, so the counts fall back to 1
  // and not to 0.
  Fin().DeleteFiltersFrom(0);
  ASSERT_EQ(Fin().Filters().size(), 1u);
  EXPECT_EQ(Fin().Filters()[0], &Fin().All());
  EXPECT_EQ(Fin().Timon(2).Filter, 1);
}

TEST_F(EngineFiltersTest, UpdateCodeRebuildsFiltersAndRatiosFromTheProject) {
  // The element is kept because the test edits it later, as an editor of the project would.
  const std::shared_ptr<TKDXFilter> element =
      AddFixtureFilter(Kdx(), "Mine", {Segments("Manager", {"Anna"})});
  auto ratio = std::make_shared<TKDXRatio>();
  ratio->Name = "Mine counted";
  ratio->RatioType = TRatioType::Count;
  ratio->Filter = "Mine";
  Kdx().Kernel()->Code()->CustomRatios()->Add(ratio);
  // Written in another case than the filter's name, and still found.
  Kdx().View()->Filter = "mine";
  Fin().UpdateCode();
  ASSERT_TRUE(Fin().Filter());
  EXPECT_EQ(Fin().Filter()->Name(), "Mine");
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(*Fin().FindRatio("Mine counted")), 2);

  // The editor changes the filter while a drill-down is open.
  Fin().AddFilterTemp(Fin().FindParameterFromInitial("Stage")->FindCluster("Won"), nullptr, nullptr,
                      false);
  // Only the project changes here. The engine keeps the filter for Anna until UpdateCode builds it
  // again.
  element->Parameters()->Item(0)->Segments()->Item(0)->Name = "Boris";
  Fin().UpdateCode();
  EXPECT_FALSE(Fin().FilterTemp());
  // Rebuilding replaces the filters instead of adding to them: no second "Mine" and no temporary
  // filter remain.
  EXPECT_EQ(Fin().UserFilters().size(), 2u);
  EXPECT_EQ(PassingRows(Fin().Filter()->Filter()), (TRows{1, 4}));
  // The ratio has to point to the newly built filter, the same object as the view's; with the old
  // one it would go on counting Anna's deals.
  EXPECT_EQ(Fin().FindRatio("Mine counted")->UserFilter(), Fin().Filter());
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(*Fin().FindRatio("Mine counted")), 1);
  // Rows 1 and 4 pass the filter, but row 1 is of the base period. Row 4 is listed as 5, one more
  // than its index.
  EXPECT_EQ(Fin().InitialDataFiltered(), (std::vector<int32_t>{5}));
}

TEST_F(EngineFiltersTest, CellTextsAreReadInTheUsersFormatOrAsIsoDates) {
  // Identifiers compare as numbers; dates of a column without parsed dates come from the texts.
  LoadFixture(Fin(), {{"2023-03-01", "7,5", "05.03.2023", "", ""},
                      {"2023-03-02", "12", "2023-03-15", "", ""},
                      {"2023-03-03", "", "", "", ""},
                      {"2023-03-04", "x", "soon", "", ""}});
  // With these settings "7,5" is 7.5, more than 7, and "05.03.2023" is 5 March. Read with the
  // month first it would be 3 May and would fail the comparison with 10 March below.
  Fin().FormatSet().DecimalSeparator = u',';
  Fin().FormatSet().DateSeparator = u'.';
  Fin().FormatSet().ShortDateFormat = "dd.mm.yyyy";
  Fin().FindParameterFromInitial("Manager")->SetFieldType(TFieldType::ftIndexDeals);
  Fin().FindParameterFromInitial("Stage")->SetParameterType(TParameterType::ptDate);
  EXPECT_EQ(Passing({Condition("Manager", TCondition::More, 7)}), (TRows{0, 1}));
  Fin().UserFilters().clear();
  Kdx().Filters()->Clear();
  // A text that is no number counts as empty, so "x" stands beside the cell that has nothing in
  // it.
  EXPECT_EQ(Passing({Condition("Manager", TCondition::Empty)}), (TRows{2, 3}));
  Fin().UserFilters().clear();
  Kdx().Filters()->Clear();
  EXPECT_EQ(Passing({Condition("Stage", TCondition::Less, FixtureDate("2023-03-10"))}), (TRows{0}));
  Fin().UserFilters().clear();
  Kdx().Filters()->Clear();
  // The same holds for dates: "soon" is not one and counts as empty, while the ISO date in row 1
  // is read although it is not in the user's format.
  EXPECT_EQ(Passing({Condition("Stage", TCondition::NotEmpty)}), (TRows{0, 1}));
}
