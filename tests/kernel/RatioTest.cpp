/*
 * Checks how a TFinance builds its thirty standard ratios and how a single TRatio answers for
 * validity, symbol, names, sums, filter and evaluation. Most ratios here are built by hand against
 * a TFinance, and tests that need data fill it with the same three rows through LoadFixture. A
 * ratio may also be tied to a TKDXRatio element, a filter or a parameter. The element and the
 * filter are not kept alive by the ratio, so the tests hold them in local pointers and drop them
 * to see what remains.
 */
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KDXRatio.h"
#include "KernelFin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fourth value is the amount that GetSum reads, 250 for the row at index 1. Adding or removing
// a row breaks the out-of-range message below, which quotes the count 3, and the filter flags,
// which have one entry per row.
std::vector<TFixtureRow> Rows() {
  return {{"2023-03-01", "Anna", "New", "100", ""},
          {"2023-03-02", "Boris", "Won", "250", ""},
          {"2023-03-03", "Anna", "Won", "50", ""}};
}

} // namespace

// The order is part of what is tested, so a new standard ratio has to be entered here at its exact
// place.
TEST(StandardRatios, AreThirtyInTheirOrderWithRolesAndChangeLinks) {
  TFinance fin;
  fin.CreateStandardRatios();
  // Five groups of six names make up the thirty. Count and Sum come with a share, while Average,
  // Max and Min come with a comparison with all, and both kinds carry a change and a base period.
  const QStringList expected{
      "Count",
      "Count, change",
      "Count, Base period",
      "Share by Count",
      "Share by Count, change",
      "Share by Count, Base period",
      "Sum",
      "Sum, change",
      "Sum, Base period",
      "Share by Sum",
      "Share by Sum, change",
      "Share by Sum, Base period",
      "Average",
      "Average, change",
      "Average, Base period",
      "Average, Compared with all",
      "Average, Compared with all, change",
      "Average, Compared with all, Base period",
      "Max",
      "Max, change",
      "Max, Base period",
      "Max, Compared with all",
      "Max, Compared with all, change",
      "Max, Compared with all, Base period",
      "Min",
      "Min, change",
      "Min, Base period",
      "Min, Compared with all",
      "Min, Compared with all, change",
      "Min, Compared with all, Base period",
  };
  // A fatal check, because the loop below indexes Ratios() by the expected names and would read
  // past the end of a shorter list.
  ASSERT_EQ(fin.Ratios().size(), 30u);
  for (int i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fin.Ratios()[std::size_t(i)]->Name(), expected[i]) << i;
    EXPECT_TRUE(fin.Ratios()[std::size_t(i)]->IsStandard());
    // Compares pointers, not names: the hidden list must start with the very same objects in the
    // same order.
    EXPECT_EQ(fin.Ratios()[std::size_t(i)], fin.RatiosHidden()[std::size_t(i)]);
  }
  // Checked by name, since an accessor tied to a neighbouring entry would still return a usable
  // ratio.
  EXPECT_EQ(fin.RatioCount()->Name(), "Count");
  EXPECT_EQ(fin.RatioCountTrend()->Name(), "Count, change");
  EXPECT_EQ(fin.RatioCountBase()->Name(), "Count, Base period");
  EXPECT_EQ(fin.RatioCountShareCur()->Name(), "Share by Count");
  EXPECT_EQ(fin.RatioCountShareBase()->Name(), "Share by Count, Base period");
  EXPECT_EQ(fin.RatioSum()->Name(), "Sum");
  EXPECT_EQ(fin.RatioSumTrend()->Name(), "Sum, change");
  EXPECT_EQ(fin.RatioSumShareCur()->Name(), "Share by Sum");
  EXPECT_EQ(fin.RatioSumShareBase()->Name(), "Share by Sum, Base period");
  EXPECT_EQ(fin.RatioByType(TRatioType::Sum), fin.RatioSum());
  EXPECT_EQ(fin.RatioByType(TRatioType::Max)->Name(), "Max");
  // The link runs one way: a value knows its change ratio, while a change ratio has none of its
  // own.
  EXPECT_EQ(fin.RatioCount()->ChangeRatio().get(), fin.RatioCountTrend());
  EXPECT_EQ(fin.FindRatio("Max, change")->ChangeRatio(), nullptr);
  EXPECT_EQ(fin.FindRatio("Max")->ChangeRatio(), fin.FindRatio("Max, change"));

  // Without a money column the count trend is on the board; shares never are.
  EXPECT_TRUE(fin.RatioCountTrend()->Controls.Contains(TRatioControl::rcFullPivot));
  EXPECT_FALSE(fin.RatioCountShareCur()->Controls.Contains(TRatioControl::rcFullPivot));
  EXPECT_TRUE(fin.RatioCountShareCur()->Controls.Contains(TRatioControl::rcFastPivot));
  EXPECT_FALSE(
      fin.FindRatio("Max, Compared with all")->Controls.Contains(TRatioControl::rcFullPivotHint));
  EXPECT_FALSE(fin.RatioSum()->Controls.Contains(TRatioControl::rcCrossTable));
}

// One custom ratio in the project is enough to take rcInfo and rcFastPivot from the standard
// ratios, while Sum stays on rcFullPivot. It is added before CreateStandardRatios, because that
// call hands out the controls.
TEST(StandardRatios, ProjectWithCustomRatiosShowsNoStandardRatioInHints) {
  TFixtureEngine engine;
  engine.KdxFile->Kernel()->Code()->CustomRatios()->Add(std::make_shared<TKDXRatio>());
  engine.Fin->CreateStandardRatios();
  for (const auto& ratio : engine.Fin->Ratios()) {
    EXPECT_FALSE(ratio->Controls.Contains(TRatioControl::rcInfo));
    EXPECT_FALSE(ratio->Controls.Contains(TRatioControl::rcFastPivot));
  }
  EXPECT_TRUE(engine.Fin->RatioSum()->Controls.Contains(TRatioControl::rcFullPivot));
}

// A Sum needs a money column or a sum column of its own, and a Trend needs the comparison of
// periods as well. So Sum with Trend and money is invalid until Compare is set, while Count, Text
// and Days need no money for the current period.
TEST(Ratio, ValidityDependsOnComparisonMoneyAndType) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, Rows());
  // Taken before the loop, because cases without money clear the column in the TFinance, and later
  // ones need the parameter to set it again.
  TParameter* amount = fin.ParameterMoney();
  struct TCase {
    TRatioType Type;
    TRatioPeriod Period;
    bool Money;
    bool Compare;
    bool OwnSum;
    bool Valid;
  } cases[] = {
      {TRatioType::Count, TRatioPeriod::Current, false, false, false, true},
      {TRatioType::Sum, TRatioPeriod::Current, false, false, false, false},
      {TRatioType::Sum, TRatioPeriod::Current, false, false, true, true},
      {TRatioType::Sum, TRatioPeriod::Current, true, false, false, true},
      {TRatioType::Sum, TRatioPeriod::Trend, true, false, false, false},
      {TRatioType::Sum, TRatioPeriod::Trend, true, true, false, true},
      {TRatioType::Count, TRatioPeriod::Base, false, true, false, true},
      {TRatioType::Text, TRatioPeriod::Current, false, false, false, true},
      {TRatioType::Days, TRatioPeriod::Current, false, false, false, true},
      {TRatioType::Days, TRatioPeriod::Trend, false, false, false, false},
  };
  for (const TCase& c : cases) {
    fin.SetParameterMoney(c.Money ? amount : nullptr);
    fin.SetIsComparePeriods(c.Compare);
    // A fresh ratio per case keeps OwnSum from leaking into the next one; the two settings of the
    // shared TFinance are overwritten at the top of the loop.
    TRatio ratio(&fin);
    ratio.SetRatioType(c.Type);
    ratio.SetRatioPeriod(c.Period);
    if (c.OwnSum)
      ratio.SetUserSumParameter(amount);
    EXPECT_EQ(ratio.IsValid(), c.Valid)
        << EnumName(c.Type).toStdString() << " " << EnumName(c.Period).toStdString();
    // Listing a control is not enough, as the ratio must also be valid to show there. rcCrossTable
    // is never included, so it stays false even for the valid cases.
    ratio.Controls.Include(TRatioControl::rcInfo);
    EXPECT_EQ(ratio.IsShowInControl(TRatioControl::rcInfo), c.Valid);
    EXPECT_FALSE(ratio.IsShowInControl(TRatioControl::rcCrossTable));
  }
  EXPECT_FALSE(TRatio().IsValid());
}

// A symbol set by hand comes first. Without one the type decides: Sum takes the currency string,
// and the ratio whose type is left alone gives "pc".
TEST(Ratio, SymbolIsOwnOrPiecesOrCurrency) {
  TFinance fin;
  fin.SetCurrencyString("₽");
  TRatio count(&fin);
  TRatio sum(&fin);
  sum.SetRatioType(TRatioType::Sum);
  EXPECT_EQ(count.GetUserSymbol(), "pc");
  EXPECT_EQ(sum.GetUserSymbol(), "₽");
  sum.SetUserSymbol("kg");
  EXPECT_EQ(sum.GetUserSymbol(), "kg");
}

TEST(Ratio, DescriptionsInEnglishAndNamesOfUserRatios) {
  TFinance fin;
  fin.CreateStandardRatios();
  EXPECT_EQ(fin.RatioSumTrend()->GetNameEnglish(), "Sum, change");
  TRatio user(&fin);
  user.SetIsUserRatio(true);
  user.SetName("Deals");
  EXPECT_EQ(user.GetNameEnglish(), "Deals");
  TRatio days(&fin);
  days.SetRatioType(TRatioType::Days);
  days.SetName("Days");
  // A Days ratio has no automatic description, and its English name is the one that was set.
  EXPECT_EQ(days.GetDescriptionAuto(true), "");
  EXPECT_EQ(days.GetNameEnglish(), "Days");
}

// While the element exists, the getters read from it and the setters write to it.
TEST(Ratio, ElementWinsForPeriodDivisionFunctionAndSecondValue) {
  auto element = std::make_shared<TKDXRatio>();
  element->PeriodType = TRatioPeriod::Base;
  element->DividedBy = TDivideByType::Share;
  element->Func = TRatioFunc::Divide;
  element->Value2 = 7;
  TRatio ratio;
  EXPECT_EQ(ratio.Func(), TRatioFunc::None);
  ratio.SetKDX(element);
  EXPECT_EQ(ratio.RatioPeriod(), TRatioPeriod::Base);
  EXPECT_EQ(ratio.DividedBy(), TDivideByType::Share);
  EXPECT_EQ(ratio.Func(), TRatioFunc::Divide);
  EXPECT_EQ(ratio.UserSumValue2(), 7);

  ratio.SetRatioPeriod(TRatioPeriod::Trend);
  ratio.SetDividedBy(TDivideByType::Allocation);
  ratio.SetFunc(TRatioFunc::Plus);
  ratio.SetUserSumValue2(3);
  ratio.SetRatioType(TRatioType::Max);
  EXPECT_EQ(element->PeriodType, TRatioPeriod::Trend);
  EXPECT_EQ(element->DividedBy, TDivideByType::Allocation);
  EXPECT_EQ(element->Func, TRatioFunc::Plus);
  EXPECT_EQ(element->Value2, 3);
  EXPECT_EQ(element->RatioType, TRatioType::Max);

  // Once the element is gone the ratio's own values hold.
  element.reset();
  // The ratio does not own the element, so dropping the only shared pointer leaves KDX() null.
  EXPECT_EQ(ratio.KDX(), nullptr);
  // SetRatioPeriod had stored Trend in the ratio as well as in the element. SetFunc had written
  // Plus to the element alone, so the function is None again.
  EXPECT_EQ(ratio.RatioPeriod(), TRatioPeriod::Trend);
  EXPECT_EQ(ratio.Func(), TRatioFunc::None);
}

TEST(Ratio, GetSumReadsTheRowOfTheSumColumn) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, Rows());
  TRatio sum(&fin);
  sum.SetRatioType(TRatioType::Sum);
  // No sum column was set on the ratio, so the money column is read at row 1.
  EXPECT_EQ(sum.GetSum(fin.Timon(1)), 250);

  TTimon beyond;
  beyond.Index = 7;
  try {
    sum.GetSum(beyond);
    // Without FAIL() a call that raises nothing would let the test pass.
    FAIL();
  } catch (const Exception& e) {
    // The text ends right after "Ratio: " because this ratio was given no name.
    EXPECT_EQ(e.Message(), "Error: [GetSum]) for Parameter Amount values count is 3, Index out of "
                           "range: 7. All rows: 3. Ratio: ");
  }

  // A sum column of its own goes before the money column. Row 0 exists, so the index check cannot
  // be what raises here.
  sum.SetUserSumParameter(fin.FindParameterFromInitial("Manager"));
  try {
    sum.GetSum(fin.Timon(0));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error: [GetSum] parameter Manager is not Numeric type");
  }

  fin.SetParameterMoney(nullptr);
  TRatio count(&fin);
  // With neither a money column nor a column of its own, the ratio reports the no-value constant
  // instead of raising.
  EXPECT_EQ(count.GetSum(fin.Timon(0)), NoValueFloat);
}

TEST(Ratio, OwnFilterUsesBaseFlagsForBaseRatiosWhenItDependsOnDates) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, Rows());
  auto filter = std::make_shared<TFilter>(QStringLiteral("f"));
  // The two flag lists are exact opposites, so the answer for a row tells which list was read.
  filter->Filter() = {1, 0, 1};
  filter->FilterBase() = {0, 1, 0};
  TRatio ratio(&fin);
  ratio.SetUserFilter(filter);
  EXPECT_TRUE(ratio.IsFilterAllowed(fin.Timon(0)));
  ratio.SetRatioPeriod(TRatioPeriod::Base);
  EXPECT_TRUE(ratio.IsFilterAllowed(fin.Timon(0))); // not dated: current flags
  filter->SetIsTimeUsed(true);
  EXPECT_FALSE(ratio.IsFilterAllowed(fin.Timon(0)));
  EXPECT_TRUE(ratio.IsFilterAllowed(fin.Timon(1)));
  EXPECT_TRUE(ratio.IsTimeChanged());
  // The filter is held weakly. Row 0 is allowed again although its base flag is 0, which shows
  // that no filter applies any more.
  filter.reset();
  EXPECT_EQ(ratio.UserFilter(), nullptr);
  EXPECT_TRUE(ratio.IsFilterAllowed(fin.Timon(0)));
}

// The cases are tried from the first on, and a value meets one when it is not below its bound: 10
// is still Good and 5 falls to Bad. The last case also takes what lies below its own bound, so -1
// is Bad. NaN gets no grade, and neither does a ratio without an element.
TEST(Ratio, EvaluationFollowsTheIfCasesOfTheCalculation) {
  auto element = std::make_shared<TKDXRatio>();
  for (auto [bound, grade] : {std::pair{10.0, TEvaluation::Good}, {0.0, TEvaluation::Bad}}) {
    auto ifCase = std::make_shared<TKDXif_>();
    ifCase->ifValue = bound;
    ifCase->Evaluation = grade;
    element->CaseIF()->Add(ifCase);
  }
  TRatio ratio;
  EXPECT_EQ(ratio.GetEvaluation(5), TEvaluation::None);
  ratio.SetKDX(element);
  struct TCase {
    double Value;
    TEvaluation Grade;
  } cases[] = {
      {15, TEvaluation::Good}, {10, TEvaluation::Good}, {5, TEvaluation::Bad},
      {0, TEvaluation::Bad},   {-1, TEvaluation::Bad},  {std::nan(""), TEvaluation::None},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ratio.GetEvaluation(c.Value), c.Grade) << c.Value;
}

TEST(Ratio, BoardNamesAndCloneCarryWhatTheyShould) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, Rows());
  // Sum and the count trend may stand without their name, the count of the base period may not.
  // The user ratio below may do so once it is the Kanban default.
  EXPECT_TRUE(fin.RatioSum()->IsCanWithoutName());
  EXPECT_TRUE(fin.RatioCountTrend()->IsCanWithoutName());
  EXPECT_FALSE(fin.RatioCountBase()->IsCanWithoutName());

  auto element = std::make_shared<TKDXRatio>();
  auto user = std::make_shared<TRatio>(&fin);
  user->SetKDX(element);
  user->SetIsUserRatio(true);
  user->SetName("Deals");
  user->SetRatioType(TRatioType::Sum);
  user->SetUserSumParameter(fin.ParameterMoney());
  user->SetTextColumn(fin.FindParameterFromInitial("Manager"));
  user->SetRatio1(fin.FindRatio("Count"));
  user->Controls.Include(TRatioControl::rcInfo);
  EXPECT_FALSE(user->IsCanWithoutName());
  user->SetKanbanDefault(true);
  EXPECT_TRUE(user->IsCanWithoutName());

  // The copy takes name, type, sum column, first ratio and controls. The tie to the element, the
  // user mark, the text column and the Kanban default stay behind, so a caller who needs them must
  // set them on the copy.
  const std::shared_ptr<TRatio> copy = user->Clone();
  EXPECT_EQ(copy->Name(), "Deals");
  EXPECT_EQ(copy->RatioType(), TRatioType::Sum);
  EXPECT_EQ(copy->UserSumParameter(), fin.ParameterMoney());
  EXPECT_EQ(copy->Ratio1(), fin.FindRatio("Count"));
  EXPECT_TRUE(copy->Controls.Contains(TRatioControl::rcInfo));
  EXPECT_EQ(copy->KDX(), nullptr);
  EXPECT_FALSE(copy->IsUserRatio());
  EXPECT_EQ(copy->TextColumn(), nullptr);
  EXPECT_FALSE(copy->KanbanDefault());
}
