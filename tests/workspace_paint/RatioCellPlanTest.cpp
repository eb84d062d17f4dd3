/*
 * Checks how ratio cells and column headers are planned: their bars, texts, colours and units.
 * Tests describe a cell or header as a state, pass it to PlanRatioCell or PlanRatioHeader and read
 * the recorded operations back from the plan. Most are tables of cases built by changing a few
 * fields of a common state. RatioHeaderValueText is checked apart from drawing, on a TCellInfo.
 */
#include "CellInfo.h"
#include "FixedTextMeasure.h"
#include "KDXRatio.h"
#include "Ratio.h"
#include "RatioCellPlan.h"
#include "ovNoValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A cell of a 200-wide column; bars start at the cell's left edge, 10.
TRatioCellState Cell(const QString& AText, double AValue, double AMax) {
  TRatioCellState state;
  state.Bounds = QRectF(10, 0, 200, 30);
  state.ColumnWidth = 200;
  state.Text = AText;
  state.Value = AValue;
  state.Max = AMax;
  return state;
}

// The fills after the background, the bars.
std::vector<TPlanFill> Bars(const TPaintPlan& APlan) {
  std::vector<TPlanFill> fills = APlan.All<TPlanFill>();
  if (!fills.empty())
    fills.erase(fills.begin());
  return fills;
}

class RatioCellPlanTest : public ::testing::Test {
protected:
  TFixedTextMeasure Measure;
  TCellDraw Draw{Measure};
};

// A bar is the box times the size of the value over the maximum, 146 x 50 / 100 = 73, and never
// wider than the box. The value 1 of 100 would give 1.46 and gets no bar. An unusable maximum or
// value leaves the bar out.
TEST_F(RatioCellPlanTest, ValueBarsScaleByTheMaximumAndStayInsideTheirBox) {
  // Not comparing: the box is the column width - 54 = 146 wide.
  struct TCase {
    const char* Name;
    TRatioCellState State;
    std::vector<std::pair<double, TAlphaColor>> Bars; // width, colour
  };
  // A negative value is drawn by its size and from the same left edge, marked just by its colour.
  TRatioCellState negative = Cell("-50", -50, 100);
  TRatioCellState hidden = Cell("50", 50, 100);
  hidden.HideBars = true;
  TRatioCellState crossWhole = Cell("50", 50, 100);
  crossWhole.Grid = TValueGrid::Cross;
  crossWhole.Column = 1;
  TRatioCellState crossInner = Cell("50", 50, 100);
  crossInner.Grid = TValueGrid::Cross;
  crossInner.Column = 2;
  crossInner.Row = 1;
  // An inner cross cell scales by MaxInClusters instead of Max: 50 of 50 fills the whole 146,
  // where Max would give 73.
  crossInner.MaxInClusters = 50;
  // A long text narrows the box to keep clear of the bar, and the value still takes half of it,
  // 58.
  TRatioCellState longText = Cell("123456789012", 50, 100); // 12 characters: 200 - 84 = 116
  // In the whole's row a plain number gets no bar, while a share of 0.5 out of 1 does.
  TRatioCellState totalRow = Cell("50", 50, 100);
  totalRow.IsLastRow = true;
  totalRow.IsTotal = true;
  TRatioCellState totalShare = Cell("50%", 0.5, 1);
  totalShare.IsLastRow = true;
  totalShare.IsTotal = true;
  const TCase cases[] = {
      {"half", Cell("50", 50, 100), {{73, RatioColours::BarValue}}},
      {"negative", negative, {{73, RatioColours::BarNegative}}},
      {"above the maximum", Cell("300", 300, 100), {{146, RatioColours::BarValue}}},
      {"long text", longText, {{58, RatioColours::BarValue}}},
      {"too narrow", Cell("1", 1, 100), {}},
      {"maximum 0", Cell("50", 50, 0), {}},
      {"maximum NaN", Cell("50", 50, NaN), {}},
      {"maximum not set", Cell("50", 50, NoValueFloat), {}},
      {"value NaN", Cell("", NaN, 100), {}},
      {"value infinite", Cell("INF", Inf, 100), {}},
      {"no value", Cell("", NoValueFloat, 100), {}},
      {"bars hidden", hidden, {}},
      {"whole cross cell", crossWhole, {}},
      {"inner cross cell", crossInner, {{146, RatioColours::BarValue}}},
      {"whole row number", totalRow, {}},
      {"whole row share", totalShare, {{73, RatioColours::BarValue}}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const std::vector<TPlanFill> bars = Bars(PlanRatioCell(test.State, Draw));
    ASSERT_EQ(bars.size(), test.Bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_DOUBLE_EQ(bars[i].Rect.left(), 10);
      EXPECT_DOUBLE_EQ(bars[i].Rect.width(), test.Bars[i].first);
      EXPECT_EQ(bars[i].Color, test.Bars[i].second);
    }
  }
  const TPaintPlan inner = PlanRatioCell(crossInner, Draw);
  // Bars of inner cross cells are drawn at a quarter of full opacity.
  EXPECT_DOUBLE_EQ(Bars(inner).front().Opacity, 0.25);
}

// Bars are recorded in drawing order: the base first, then the value over it, then the notch. As
// the longer value bar covers the base bar, the notch is what still shows where the base ends.
TEST_F(RatioCellPlanTest, ComparingPeriodsDrawsTheBaseBarUnderTheValueAndNoNegativeBar) {
  // Comparing: the box is the column width - 100 = 100 wide.
  TRatioCellState grown = Cell("80▲60%", 80, 100);
  grown.ComparePeriods = true;
  grown.BaseValue = 50;
  const std::vector<TPlanFill> bars = Bars(PlanRatioCell(grown, Draw));
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].Color, RatioColours::BarNegative);
  EXPECT_DOUBLE_EQ(bars[0].Rect.width(), 50);
  EXPECT_EQ(bars[1].Color, RatioColours::BarValue);
  EXPECT_DOUBLE_EQ(bars[1].Rect.width(), 80);
  // The notch at the base value in the row's colour.
  EXPECT_DOUBLE_EQ(bars[2].Rect.left(), 10 + 50 - 1);
  EXPECT_DOUBLE_EQ(bars[2].Rect.width(), 2);
  EXPECT_EQ(bars[2].Color, RatioColours::EvenRow);

  TRatioCellState negative = Cell("-20▼140%", -20, 100);
  negative.ComparePeriods = true;
  negative.BaseValue = 50;
  // The negative value gets no bar of its own, which leaves the base bar alone.
  const std::vector<TPlanFill> baseOnly = Bars(PlanRatioCell(negative, Draw));
  ASSERT_EQ(baseOnly.size(), 1u);
  EXPECT_EQ(baseOnly[0].Color, RatioColours::BarNegative);

  // Outside the current period the base bar goes as well.
  negative.IsCurrentPeriod = false;
  EXPECT_TRUE(Bars(PlanRatioCell(negative, Draw)).empty());
}

// When comparing, the text is split at the arrow into the value and the change, and the arrow's
// direction picks the change's colour. An evaluation colours an ordinary cell but not a total,
// which is bold instead. Infinite values are shown by the sign, not by the stored text.
TEST_F(RatioCellPlanTest, CellTextsShowTheValueAndTheColouredChangeApart) {
  struct TCase {
    const char* Name;
    TRatioCellState State;
    std::vector<std::pair<QString, TAlphaColor>> Texts;
  };
  TRatioCellState up = Cell("1 200▲10%", 1200, 2000);
  up.ComparePeriods = true;
  TRatioCellState down = Cell("7▼5%", 7, 10);
  down.ComparePeriods = true;
  TRatioCellState graded = Cell("7", 7, 10);
  graded.HasCases = true;
  graded.Evaluation = TEvaluation::Bad;
  TRatioCellState total = graded;
  total.IsTotal = true;
  const TCase cases[] = {
      {"plain", Cell("7", 7, 10), {{"7", RatioColours::DefaultText}}},
      {"infinite", Cell("INF", Inf, 10), {{"∞", RatioColours::DefaultText}}},
      {"minus infinite", Cell("-INF", -Inf, 10), {{"-∞", RatioColours::DefaultText}}},
      {"rising", up, {{"1 200", RatioColours::Text}, {"▲10%", RatioColours::ChangeUp}}},
      {"falling", down, {{"7", RatioColours::Text}, {"▼5%", RatioColours::ChangeDown}}},
      {"graded", graded, {{"7", EvaluationColor(TEvaluation::Bad)}}},
      {"graded total", total, {{"7", RatioColours::Text}}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const std::vector<TPlanText> texts = PlanRatioCell(test.State, Draw).All<TPlanText>();
    // Ends the test on a wrong count, since the loop indexes both lists by the same position.
    ASSERT_EQ(texts.size(), test.Texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].Text, test.Texts[i].first);
      EXPECT_EQ(texts[i].Color, test.Texts[i].second);
      EXPECT_EQ(texts[i].Bold, test.State.IsTotal);
    }
    EXPECT_TRUE(texts.front().Align & Qt::AlignRight);
  }
  // The change is one size smaller, in a box at the right edge clear of the value.
  const std::vector<TPlanText> texts = PlanRatioCell(up, Draw).All<TPlanText>();
  EXPECT_EQ(texts[1].Size, up.FontSize - 2);
  // The value's box ends before the change's box begins, so the two cannot overlap.
  EXPECT_LE(texts[0].Rect.right(), texts[1].Rect.left());
  EXPECT_LE(texts[1].Rect.right(), up.Bounds.right());
  EXPECT_GE(texts[1].Rect.width(), 40);
}

TEST_F(RatioCellPlanTest, TheHeaderValueGetsTheUnitOnlyForPlainNumbersFrom100) {
  TRatio ratio;
  ratio.SetRatioType(TRatioType::Sum);
  ratio.SetUserSymbol(QStringLiteral("$"));
  // Appended: the blank and the symbol follow the cell's own text.
  struct TCase {
    double Value;
    QString Stored;
    bool Appended;
  };
  // The symbol is added from 100 up to 99999999 and no longer at 100000000. A stored text that
  // already ends in a percent sign or a letter, such as 150h, stays as it is even when the number
  // is in range.
  const TCase cases[] = {
      {150, "", true}, {1500, "", true}, {99999999, "", true}, {50, "", false},
      {100000000, "", false}, {0.25, "25%", false}, {150, "150h", false}, {150, "2H", false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Value);
    TCellInfo cell;
    cell.SetRatio(&ratio);
    cell.SetAsDouble(test.Value);
    cell.SetAsString(test.Stored);
    // Comparing with the cell's own text keeps these cases independent of how numbers are grouped;
    // the check after the loop fixes one complete text.
    const QString own = cell.AsSmartString(true);
    EXPECT_EQ(RatioHeaderValueText(ratio, cell), test.Appended ? own + " $" : own);
  }
  TCellInfo cell;
  cell.SetRatio(&ratio);
  cell.SetAsDouble(150);
  EXPECT_EQ(RatioHeaderValueText(ratio, cell), "150 $");
}

// Text 0 is the value and text 1 the name. The same header state is changed step by step, so the
// long name set in the middle still applies to the colour checks at the end.
TEST_F(RatioCellPlanTest, TheHeaderMarksTheSortAndShortensLongNames) {
  TRatioHeaderState header;
  header.Bounds = QRectF(0, 0, 100, 60);
  header.Name = QStringLiteral("Deals");
  header.ValueText = QStringLiteral("4 000 pcs");
  header.IsSortColumn = true;
  std::vector<TPlanText> texts = PlanRatioHeader(header, Draw).All<TPlanText>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Text, QStringLiteral("▼ Deals"));
  EXPECT_EQ(texts[1].Color, RatioColours::HeaderNameLight);
  header.SortReverse = true;
  EXPECT_EQ(PlanRatioHeader(header, Draw).All<TPlanText>()[1].Text, QStringLiteral("▲ Deals"));

  // 6 pixels a character at size 12: a name wider than 180 is cut to 100 x 2.3 / 6 = 38.
  header.IsSortColumn = false;
  header.Name = QString(40, u'a');
  // 40 characters at 6 pixels are 240 wide and exceed 180. 230 / 6 is 38.3, rounded down to 38
  // characters, and the two dots come on top of that.
  EXPECT_EQ(PlanRatioHeader(header, Draw).All<TPlanText>()[1].Text, QString(38, u'a') + "..");

  // A light colour of the ratio darkens the texts.
  header.Background = 0xffffff00;
  texts = PlanRatioHeader(header, Draw).All<TPlanText>();
  EXPECT_EQ(PlanRatioHeader(header, Draw).All<TPlanFill>().front().Color, 0xffffff00);
  EXPECT_EQ(texts[0].Color, RatioColours::HeaderDarkText);
  EXPECT_EQ(texts[1].Color, RatioColours::HeaderDarkText);
}

} // namespace
