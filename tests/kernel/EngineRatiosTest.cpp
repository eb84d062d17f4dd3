/*
 * Checks how the engine fills its list of ratios: thirty standard ones, preceded by those built
 * from the custom-ratio elements of the project file. Most tests append elements through the
 * shared fixture, call ReadUserRatios to turn them into engine ratios, and then look at names,
 * links, controls and warnings. The elements are plain data until that call, so an edit to one
 * shows in the engine only after another read. Later tests use the same read to cover what comes
 * with it: the date range, links to other engines, the plan and the name lists.
 */
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "RecordingDesktop.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

namespace {

// The values are relied on below: two rows are "Won", which gives the filtered count of 2, and the
// last date, 31 March, is the upper end expected in the date range test. Changing a row means
// changing those figures too.
std::vector<TFixtureRow> SalesRows() {
  return {
      {"2023-03-01", "Anna", "New", "100", "a"},
      {"2023-03-10", "Boris", "Won", "250", "b"},
      {"2023-03-31", "Anna", "Won", "200", "a"},
  };
}

class EngineRatiosTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadFixture(Fin(), SalesRows());
    // Installed after the load, so the list holds only what is reported from here on and tests can
    // compare it with an exact set of messages.
    Fin().SetOnWarning([this](const QString& AText) { FWarnings << AText; });
  }

  TFinance& Fin() { return *FEngine.Fin; }
  TKDXCustomRatios& Elements() { return *FEngine.KdxFile->Kernel()->Code()->CustomRatios(); }

  // A custom-ratio element appended to the project file.
  TKDXRatio& AddElement(const QString& AName, TRatioType AType = TRatioType::Count) {
    // The local pointer ends with this method. The returned reference stays usable because the
    // collection shares ownership, which lets a test go on setting fields after the element is in
    // the list.
    auto element = std::make_shared<TKDXRatio>();
    element->Name = AName;
    element->RatioType = AType;
    Elements().Add(element);
    return *element;
  }

  QStringList RatioNames() {
    QStringList names;
    // Follows the engine's own order, so comparing a slice of the result checks the positions as
    // well as the names.
    for (const std::shared_ptr<TRatio>& ratio : Fin().Ratios())
      names << ratio->Name();
    return names;
  }

  // Warnings of the engine's notifier, in order.
  QStringList MessageTexts() const { return FWarnings; }

  TFixtureEngine FEngine;
  // Records desktop messages, so that a test can show that a problem reached the notifier and
  // raised nothing on the desktop.
  TScopedRecordingDesktop FDesktop;
  QStringList FWarnings;
};

// The three properties that tell one standard ratio from another, used to spell out the expected
// order.
struct TStandardKey {
  TRatioType Type;
  TDivideByType Division;
  TRatioPeriod Period;
};

} // namespace

TEST(EngineStandardRatios, ThirtyInTheirOrderWithRolesAndChangeLinks) {
  TFinance fin;
  fin.CreateStandardRatios();
  fin.CreateStandardRatios(); // once per engine
  // Five types, two divisions and three periods make 30. Fatal on a mismatch, because the code
  // below indexes the list up to 29.
  ASSERT_EQ(fin.Ratios().size(), 30u);
  ASSERT_EQ(fin.RatiosHidden().size(), 30u);

  // The period changes fastest and the type slowest, so an index is type * 6 + division * 3 +
  // period. Min, compared with all, base period is 4 * 6 + 1 * 3 + 2 = 29.
  std::vector<TStandardKey> expected;
  for (TRatioType type : {TRatioType::Count, TRatioType::Sum, TRatioType::Average, TRatioType::Max,
                          TRatioType::Min}) {
    for (TDivideByType division : {TDivideByType::None, TDivideByType::Allocation}) {
      for (TRatioPeriod period : {TRatioPeriod::Current, TRatioPeriod::Trend, TRatioPeriod::Base})
        expected.push_back({type, division, period});
    }
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TRatio& ratio = *fin.Ratios()[i];
    SCOPED_TRACE(i);
    // Compares addresses: both lists must share the same objects, not hold equal copies.
    EXPECT_EQ(fin.RatiosHidden()[i].get(), &ratio);
    EXPECT_TRUE(ratio.IsStandard());
    EXPECT_EQ(ratio.RatioType(), expected[i].Type);
    EXPECT_EQ(ratio.DividedBy(), expected[i].Division);
    EXPECT_EQ(ratio.RatioPeriod(), expected[i].Period);
    EXPECT_EQ(ratio.Name(), ratio.GetDescriptionAuto(false));
    EXPECT_FALSE(ratio.Controls.Contains(TRatioControl::rcCrossTable));
    // The change ratio of a current-period ratio is its Trend neighbour. The last Current entry is
    // at 27, so i + 1 stays inside the list.
    if (expected[i].Period == TRatioPeriod::Current) {
      EXPECT_EQ(ratio.ChangeRatio(), fin.Ratios()[i + 1]);
    }
  }
  EXPECT_EQ(fin.Ratios()[0]->Name(), "Count");
  EXPECT_EQ(fin.Ratios()[1]->Name(), "Count, change");
  EXPECT_EQ(fin.Ratios()[29]->Name(), "Min, Compared with all, Base period");

  // The shortcuts must point at the list's own objects. Count takes positions 0 to 5, so Sum
  // starts at 6, and Max, the fourth type, starts at 18.
  EXPECT_EQ(fin.RatioCount(), fin.Ratios()[0].get());
  EXPECT_EQ(fin.RatioCountTrend(), fin.Ratios()[1].get());
  EXPECT_EQ(fin.RatioCountBase(), fin.Ratios()[2].get());
  EXPECT_EQ(fin.RatioCountShareCur(), fin.Ratios()[3].get());
  EXPECT_EQ(fin.RatioCountShareBase(), fin.Ratios()[5].get());
  EXPECT_EQ(fin.RatioSum(), fin.Ratios()[6].get());
  EXPECT_EQ(fin.RatioSumTrend(), fin.Ratios()[7].get());
  EXPECT_EQ(fin.RatioSumShareCur(), fin.Ratios()[9].get());
  EXPECT_EQ(fin.RatioSumShareBase(), fin.Ratios()[11].get());
  EXPECT_EQ(fin.RatioByType(TRatioType::Sum), fin.RatioSum());
  EXPECT_EQ(fin.RatioByType(TRatioType::Max), fin.Ratios()[18].get());
  // No standard ratio has the Text type, so the lookup gives null and callers have to allow for
  // it.
  EXPECT_EQ(fin.RatioByType(TRatioType::Text), nullptr);
}

TEST(EngineStandardRatios, ControlsFollowTheMoneyColumnAndTheCustomRatios) {
  TFinance withoutMoney;
  withoutMoney.CreateStandardRatios();
  const TRatio& countTrend = *withoutMoney.RatioCountTrend();
  EXPECT_TRUE(countTrend.Controls.Contains(TRatioControl::rcFullPivot));
  EXPECT_TRUE(countTrend.Controls.Contains(TRatioControl::rcInfo));
  EXPECT_TRUE(countTrend.Controls.Contains(TRatioControl::rcFullPivotHint));
  EXPECT_FALSE(countTrend.Controls.Contains(TRatioControl::rcFastPivot));
  EXPECT_TRUE(withoutMoney.RatioCount()->Controls.Contains(TRatioControl::rcFastPivot));
  // Average compared with all: no hint, no fast table.
  const TRatio& averageShare = *withoutMoney.Ratios()[15];
  // Position 15 is 2 * 6 + 3, the current-period Average compared with all. The check stops the
  // test if the order changes, before the controls of some other ratio are examined.
  ASSERT_EQ(averageShare.DividedBy(), TDivideByType::Allocation);
  EXPECT_FALSE(averageShare.Controls.Contains(TRatioControl::rcFullPivotHint));
  EXPECT_TRUE(averageShare.Controls.Contains(TRatioControl::rcInfo));

  TFixtureEngine withMoney;
  auto element = std::make_shared<TKDXRatio>();
  element->Name = "Mine";
  // The element is added and the money column set before the standard ratios are created, since
  // their controls depend on both. No ReadUserRatios is needed: an element in the project file is
  // enough.
  withMoney.KdxFile->Kernel()->Code()->CustomRatios()->Add(element);
  TParameter money(*withMoney.Fin);
  withMoney.Fin->SetParameterMoney(&money);
  withMoney.Fin->CreateStandardRatios();
  const TRatio& moneyCountTrend = *withMoney.Fin->RatioCountTrend();
  // With a money column the full-table mark moves from the change of the count to the change of
  // the sum.
  EXPECT_FALSE(moneyCountTrend.Controls.Contains(TRatioControl::rcFullPivot));
  EXPECT_TRUE(withMoney.Fin->RatioSumTrend()->Controls.Contains(TRatioControl::rcFullPivot));
  // With custom ratios the standard ones keep only the full-table mark.
  EXPECT_EQ(withMoney.Fin->RatioSum()->Controls, TRatioControls{TRatioControl::rcFullPivot});
  // The parameter is declared after the engine and is destroyed before it, so the pointer is taken
  // back first; otherwise the engine would hold a dangling one during its own destruction.
  withMoney.Fin->SetParameterMoney(nullptr);
}

TEST_F(EngineRatiosTest, UserRatiosComeFirstInElementOrderEachWithItsChangeRatio) {
  AddElement("A");
  AddElement("B", TRatioType::Sum).Symbol = "$";
  AddElement("Total of A").Ratio1 = "A";
  AddElement("Trend").PeriodType = TRatioPeriod::Trend;
  AddElement("C").KanbanDefault = true;
  Fin().ReadUserRatios();
  Fin().ReadUserRatios(); // a rebuild replaces, never adds

  const QStringList names = RatioNames();
  // 30 standard ratios plus 8: A, B and C bring a change ratio each, making six, while "Total of
  // A", which refers to another ratio, and "Trend", already a change, come alone.
  ASSERT_EQ(names.size(), 38);
  EXPECT_EQ(names.mid(0, 9), (QStringList{"A", "A, change", "B", "B, change", "Total of A", "Trend",
                                          "C", "C, change", "Count"}));
  EXPECT_TRUE(Fin().HasUserRatios());

  const TRatio& a = *Fin().Ratios()[0];
  const TRatio& aChange = *Fin().Ratios()[1];
  EXPECT_TRUE(a.IsUserRatio());
  EXPECT_FALSE(aChange.IsUserRatio());
  EXPECT_TRUE(aChange.AutoFromUserRatio());
  // A generated change ratio has no element of its own in the project file, so code that goes from
  // a ratio to its element must expect null here.
  EXPECT_EQ(aChange.KDX(), nullptr);
  EXPECT_EQ(aChange.RatioPeriod(), TRatioPeriod::Trend);
  EXPECT_EQ(a.ChangeRatio().get(), &aChange);
  EXPECT_EQ(a.Controls, (TRatioControls{TRatioControl::rcFullPivotHint, TRatioControl::rcInfo,
                                        TRatioControl::rcFastPivot}));
  EXPECT_EQ(aChange.Controls,
            (TRatioControls{TRatioControl::rcFullPivotHint, TRatioControl::rcInfo}));
  EXPECT_EQ(Fin().Ratios()[2]->GetUserSymbol(), "$");
  EXPECT_EQ(Fin().Ratios()[3]->RatioType(), TRatioType::Sum);
  EXPECT_EQ(Fin().Ratios()[4]->Ratio1().get(), &a);
  // Position 6 is C, whose KanbanDefault adds the full-table mark. A, without that flag, does not
  // have it above.
  EXPECT_TRUE(Fin().Ratios()[6]->Controls.Contains(TRatioControl::rcFullPivot));

  // Clearing drops the user ratios and their change ratios, and keeps the standard ones.
  Fin().Clear(false);
  EXPECT_EQ(Fin().Ratios().size(), 30u);
}

TEST_F(EngineRatiosTest, ReferenceToARatioDefinedLaterIsResolved) {
  // Both operands are added after the element that names them, so linking while going once through
  // the elements in order would leave them null.
  TKDXRatio& share = AddElement("Share");
  share.Ratio1 = "Won";
  share.Ratio2 = "All deals";
  share.Func = TRatioFunc::Percent;
  AddElement("Won");
  AddElement("All deals");
  Fin().ReadUserRatios();

  const std::shared_ptr<TRatio> ratio = Fin().FindRatio("Share");
  ASSERT_NE(ratio, nullptr);
  EXPECT_EQ(ratio->Ratio1(), Fin().FindRatio("Won"));
  EXPECT_EQ(ratio->Ratio2(), Fin().FindRatio("All deals"));
  // A ratio computed from other ratios gets no change ratio, while the plain "Won" does.
  EXPECT_EQ(Fin().FindRatio("Share, change"), nullptr);
  EXPECT_NE(Fin().FindRatio("Won, change"), nullptr);
}

TEST_F(EngineRatiosTest, ColumnsAreFoundIgnoringCaseAndMissingOnesAreWarnedOf) {
  TKDXRatio& sum = AddElement("Amounts", TRatioType::Sum);
  sum.SumParam = "amount";
  sum.DateParam = "date";
  sum.UniqueByColumn = "Manager";
  sum.TextColumn = "manager"; // exact names only
  TKDXRatio& broken = AddElement("Broken", TRatioType::Sum);
  broken.SumParam = "Price";
  broken.SumParam2 = "Cost";
  broken.Plan = "Target";
  broken.Filter = "Big deals";
  broken.DateParam = "Nowhere";
  // "All dates" is not a column of the table: the name leads to the engine's built-in all-dates
  // parameter.
  AddElement("Every date").DateParam = "All dates";
  Fin().ReadUserRatios();

  const std::shared_ptr<TRatio> amounts = Fin().FindRatio("Amounts");
  ASSERT_NE(amounts, nullptr);
  EXPECT_EQ(amounts->UserSumParameter(), Fin().FindParameterFromInitial("Amount"));
  EXPECT_EQ(amounts->UserDateParameter(), Fin().FindParameterFromInitial("Date"));
  EXPECT_EQ(amounts->UniqueByColumn(), Fin().FindParameterFromInitial("Manager"));
  EXPECT_EQ(amounts->TextColumn(), nullptr);
  EXPECT_EQ(Fin().FindRatio("Every date")->UserDateParameter(), &Fin().ParameterAllDates());

  const std::shared_ptr<TRatio> built = Fin().FindRatio("Broken");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->UserSumParameter(), nullptr);
  EXPECT_EQ(built->UserDateParameter(), nullptr);
  // The order is that of the engine's checks, not of the assignments above: the plan comes before
  // the second parameter. The unknown date column "Nowhere" and the unmatched text column give no
  // warning.
  EXPECT_EQ(MessageTexts(), (QStringList{"Warning: parameter 'Price' is not found.",
                                         "Warning: plan parameter 'Target' is not found.",
                                         "Warning: second parameter 'Cost' is not found.",
                                         "Warning: filter 'Big deals' is not found."}));
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(EngineRatiosTest, RatioThatCannotBeBuiltIsReportedAndTheOthersAreBuilt) {
  AddElement("First");
  AddElement("By manager date").DateParam = "Manager"; // a column without dates
  AddElement("Last");
  Fin().ReadUserRatios();

  // The failed element leaves neither a ratio nor a change ratio behind, and its neighbours close
  // up in their original order.
  EXPECT_EQ(RatioNames().mid(0, 5),
            (QStringList{"First", "First, change", "Last", "Last, change", "Count"}));
  EXPECT_EQ(Fin().FindRatio("By manager date"), nullptr);
  ASSERT_EQ(MessageTexts().size(), 1);
  EXPECT_TRUE(MessageTexts()[0].startsWith("ERROR: [TFinance.ReadUserRatios] By manager date: "));
  EXPECT_TRUE(MessageTexts()[0].contains("Manager"));
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(EngineRatiosTest, DatesOfTheRatioWidenTheEnginesRange) {
  TParameter& date = *Fin().FindParameterFromInitial("Date");
  date.DateTimes()[0] = FixtureDate("2022-12-01");
  // Zero stands for a missing date. If it counted, the minimum would be 0 instead of 1 December
  // 2022; the untouched third row still supplies the maximum.
  date.DateTimes()[1] = 0;
  AddElement("Dated").DateParam = "Date";
  Fin().ReadUserRatios();
  EXPECT_EQ(Fin().DateTimeMin(), FixtureDate("2022-12-01"));
  EXPECT_EQ(Fin().DateTimeMax(), FixtureDate("2023-03-31"));
}

TEST_F(EngineRatiosTest, SubProjectRatioIsLinkedThroughTheEngineListAndCleared) {
  // Held by pointer so that the test can destroy this engine midway and see what becomes of the
  // link. It is not handed to the main engine, which has to find it by project name.
  auto sub = std::make_unique<TFinance>();
  sub->SetProjectName("Sub");
  sub->CreateStandardRatios();
  TFinance other; // same project name, without the ratio
  other.SetProjectName("Sub");
  TKDXRatio& linked = AddElement("From sub");
  linked.SubProject = "Sub";
  linked.SubProjectRatio = "Count";
  Fin().ReadUserRatios();

  const std::shared_ptr<TRatio> ratio = Fin().FindRatio("From sub");
  ASSERT_NE(ratio, nullptr);
  EXPECT_EQ(ratio->SubFinRatio(), sub->FindRatio("Count"));
  EXPECT_EQ(Fin().SubFins(), std::vector<TFinance*>{sub.get()});
  EXPECT_EQ(sub->UsedInFins(), std::vector<TFinance*>{&Fin()});
  const TKDXSubProjects& subProjects = *FEngine.KdxFile->Project()->SubProjects();
  ASSERT_EQ(subProjects.Count(), 1);
  EXPECT_EQ(subProjects.Item(0)->Name, "Sub");
  // Reading again with the same link must not list the sub-project or its engine twice.
  Fin().ReadUserRatios();
  EXPECT_EQ(subProjects.Count(), 1);
  EXPECT_EQ(Fin().SubFins().size(), 1u);

  // A missing ratio leaves the link empty without a word.
  linked.SubProjectRatio = "No such ratio";
  Fin().ReadUserRatios();
  EXPECT_EQ(Fin().FindRatio("From sub")->SubFinRatio(), nullptr);
  EXPECT_TRUE(FDesktop->Messages.empty());

  // No sub-project any more: the project file lists none.
  linked.SubProject.clear();
  Fin().ReadUserRatios();
  EXPECT_EQ(subProjects.Count(), 0);

  // The source engine goes away: the link reads empty.
  linked.SubProject = "Sub";
  linked.SubProjectRatio = "Count";
  Fin().ReadUserRatios();
  // Makes sure the link is really there first, so that the null after the reset can only come from
  // the destroyed engine.
  ASSERT_NE(Fin().FindRatio("From sub")->SubFinRatio(), nullptr);
  sub.reset();
  EXPECT_EQ(Fin().FindRatio("From sub")->SubFinRatio(), nullptr);
  EXPECT_TRUE(Fin().SubFins().empty());
}

TEST_F(EngineRatiosTest, PlanKeepsTheFirstRowOfANameAndSkipsMissingValues) {
  TKDXPlan& plan = *FEngine.KdxFile->Kernel()->Code()->Plan();
  plan.Value = 10;
  plan.Total = 500;
  const auto addRow = [&](const QString& AName, double AValue) {
    auto row = std::make_shared<TKDXRow>();
    row->Name = AName;
    row->Value = AValue;
    plan.Add(row);
  };
  addRow("Anna", 100);
  addRow("Anna", 200);
  addRow("Boris", NoValueFloat);
  addRow("", 300);
  addRow("Vera", 0);
  // This read also builds the plan, with no separate ReadPlan call.
  Fin().ReadUserRatios();

  ASSERT_NE(Fin().Plan(), nullptr);
  const TPlan& values = *Fin().Plan();
  EXPECT_EQ(values.DefaultValue(), 10);
  EXPECT_EQ(values.TotalValue(), 500);
  EXPECT_EQ(values.GetValue("Anna"), 100);
  // A row without a value falls back to the default of 10, whereas Vera's 0 is a real value and is
  // kept.
  EXPECT_EQ(values.GetValue("Boris"), 10);
  EXPECT_EQ(values.GetValue("Vera"), 0);
  // Five rows leave two entries, Anna and Vera: the repeated Anna, the valueless Boris and the
  // unnamed row are dropped.
  EXPECT_EQ(values.Values().size(), 2);

  // A row removed from the project file leaves the plan on the next rebuild.
  plan.Clear();
  Fin().ReadPlan();
  EXPECT_TRUE(Fin().Plan()->Values().isEmpty());
}

TEST_F(EngineRatiosTest, ListsOfRatioNamesOfThisAndOfTheOtherProjects) {
  AddElement("Mine");
  Fin().SetProjectName("Sales");
  Fin().ReadUserRatios();
  TFixtureEngine other;
  LoadFixture(*other.Fin, SalesRows());
  other.Fin->SetProjectName("Leads");
  auto element = std::make_shared<TKDXRatio>();
  element->Name = "Theirs";
  other.KdxFile->Kernel()->Code()->CustomRatios()->Add(element);
  other.Fin->ReadUserRatios();

  std::vector<TNamedRatio> own;
  Fin().FillStringsWithRatios(own, false, false);
  // "Mine", its change ratio and the 30 standard ones.
  ASSERT_EQ(own.size(), 32u);
  EXPECT_EQ(own[0].Name, "Mine");
  EXPECT_EQ(own[1].Name, "Mine, change");
  EXPECT_EQ(own[2].Ratio.get(), Fin().RatioCount());

  std::vector<TNamedRatio> others;
  Fin().FillStringsWithRatios(others, true, false);
  // For other projects only the user's own ratio is listed: the 30 standard ones and the change of
  // "Theirs" are left out, and the project name goes in front.
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].Name, "Leads: Theirs");
  EXPECT_EQ(others[0].Ratio, other.Fin->FindRatio("Theirs"));
}

TEST_F(EngineRatiosTest, RatioFromTheFullTableFindsAFilterAddedSinceTheLastRead) {
  AddElement("Old");
  Fin().ReadUserRatios();
  AddFixtureFilter(*FEngine.KdxFile, "Won deals", {{.Column = "Stage", .Segments = {"Won"}}});
  TKDXRatio& won = AddElement("Won count");
  won.Filter = "Won deals";
  // The element was just appended, so it is the last one. The filter is newer than the last read,
  // so this call must pick it up itself.
  Fin().AddRatioFromFullPivot(Elements().Item(Elements().Count() - 1));

  // The new ratio goes to the front of the list, ahead of "Old", although its element comes last.
  const std::shared_ptr<TRatio> ratio = Fin().Ratios().front();
  EXPECT_EQ(ratio->Name(), "Won count");
  ASSERT_NE(ratio->UserFilter(), nullptr);
  EXPECT_EQ(ratio->UserFilter(), Fin().FindUserFilter("Won deals"));
  EXPECT_EQ(Fin().All().CalculateRatioAsDouble(*ratio), 2);
  EXPECT_TRUE(FDesktop->Messages.empty());
}
