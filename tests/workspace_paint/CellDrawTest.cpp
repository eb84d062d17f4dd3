/*
 * Checks how cell contents become drawing operations and how those operations become pixels. Most
 * tests hand a TCellDraw an empty plan and then read back the recorded texts, fills and lines,
 * with text sizes from a measure that can be worked out by hand. The painter test goes the other
 * way: it fills a plan itself, paints it on an image and reads pixels. Column widths are kept in
 * the TCellDraw between calls, so the order of calls matters in the automatic grid test.
 */
#include "FixedTextMeasure.h"
#include "PlanPainter.h"
#include "ovCellDraw.h"
#include "ovConstants.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr TAlphaColor Label = 0xff111111;
constexpr TAlphaColor Value = 0xff222222;

// Label and value get different colours, so a test can tell from a recorded text which of the two
// it is.
TCellValue Pair(const QString& AText, const QString& AValue) {
  return TCellValue{.Text = AText, .Value = AValue, .TextColor = Label, .ValueColor = Value};
}

// googletest builds a new fixture object for each test, so the plan and the remembered widths
// start afresh. Draw is built from Measure, which therefore has to be declared before it.
class CellDrawTest : public ::testing::Test {
protected:
  TFixedTextMeasure Measure;
  TCellDraw Draw{Measure};
  TPaintPlan Plan;
};

// Four pairs in two columns make two rows of 14, hence the result height of 28. Each pair records
// its label first and then its value, so pair n has the texts 2n and 2n + 1.
TEST_F(CellDrawTest, FixedGridPutsPairsInRowsOfTheColumnSizes) {
  // Size 10: characters 5 wide, lines 14 high.
  const QRectF result = Draw.DrawFixedGrid(Plan, QRectF(100, 50, 400, 100),
                                           {Pair("ab", "1"), Pair("c", "22"), Pair("d", "3"),
                                            Pair("ef", "4")},
                                           {60, 80}, 10);
  EXPECT_EQ(result, QRectF(100, 50, 60, 28));
  const auto texts = Plan.All<TPlanText>();
  // An assertion that ends the test is needed here, since the lines below index up to texts[7].
  ASSERT_EQ(texts.size(), 8u);
  // Row 1, column 0: the label 10 wide moved 3 right, the value up to the column's right.
  EXPECT_EQ(texts[0].Rect, QRectF(103, 50, 10, 14));
  EXPECT_EQ(texts[0].Color, Label);
  EXPECT_EQ(texts[0].Align, Qt::AlignLeft | Qt::AlignVCenter);
  // The value's box starts where the label ends, 103 + 10 = 113, and ends at the column's right
  // edge, 100 + 60 = 160. Right alignment then lines up the values of a column.
  EXPECT_EQ(texts[1].Rect, QRectF(QPointF(113, 50), QPointF(160, 64)));
  EXPECT_EQ(texts[1].Color, Value);
  EXPECT_EQ(texts[1].Align, Qt::AlignRight | Qt::AlignVCenter);
  // Row 1, column 1 starts where column 0 ends.
  EXPECT_EQ(texts[2].Rect, QRectF(163, 50, 5, 14));
  // Column 1 is 80 wide and starts at 160, so its values end at 240.
  EXPECT_EQ(texts[3].Rect.right(), 240);
  // Row 2 starts again at the left, one line down.
  EXPECT_EQ(texts[4].Rect, QRectF(103, 64, 5, 14));
  EXPECT_EQ(texts[7].Rect, QRectF(QPointF(173, 64), QPointF(240, 78)));
}

// A pair without a value draws not even its label, yet it still takes up its column: the 7 stays
// in column 1 and does not move to the left.
TEST_F(CellDrawTest, FixedGridDrawsAValueWithoutLabelFromTheLeftAndNothingWithoutValue) {
  Draw.DrawFixedGrid(Plan, QRectF(10, 0, 300, 20), {Pair("label", ""), Pair("", "7")}, {50, 50},
                     10);
  const auto texts = Plan.All<TPlanText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, "7");
  EXPECT_EQ(texts[0].Rect.left(), 63); // column 1 starts at 60, 3 pixels in
  EXPECT_EQ(texts[0].Align, Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(texts[0].Color, Value);
}

TEST_F(CellDrawTest, FixedGridClipsColumnsToTheRectangleAndDrawsNothingWithoutSizes) {
  Draw.DrawFixedGrid(Plan, QRectF(0, 0, 70, 20), {Pair("", "1"), Pair("", "2")}, {60, 60}, 10);
  const auto texts = Plan.All<TPlanText>();
  ASSERT_EQ(texts.size(), 2u);
  // Column 1 would run from 60 to 120 but is cut at the rectangle's edge, 70. The text \"2\" is 5
  // wide and still fits between 63 and 70.
  EXPECT_EQ(texts[1].Rect.right(), 70);

  // A value the edge would cut is left out: "12345" needs 25 of the 7 left.
  TPaintPlan cut;
  Draw.DrawFixedGrid(cut, QRectF(0, 0, 70, 20), {Pair("", "1"), Pair("", "12345")}, {60, 60}, 10);
  ASSERT_EQ(cut.All<TPlanText>().size(), 1u);
  EXPECT_EQ(cut.All<TPlanText>()[0].Text, "1");

  TPaintPlan none;
  const QRectF result = Draw.DrawFixedGrid(none, QRectF(5, 6, 70, 20), {Pair("a", "1")}, {}, 10);
  EXPECT_TRUE(none.Ops.empty());
  // The result keeps the rectangle's top left corner but has no extent.
  EXPECT_EQ(result, QRectF(5, 6, 0, 0));
}

// The steps share one TCellDraw and build on each other's widths, while each draws into its own
// plan. Reordering them changes the expected numbers.
TEST_F(CellDrawTest, AutoSizeGridKeepsEveryPairAtLeastAsWideAsInEarlierCells) {
  // Size 10: "12345" is 25 wide, a pair is its text widths plus the spacing 15.
  Draw.DrawAutoSizeGrid(Plan, QRectF(0, 0, 500, 20), {Pair("", "12345"), Pair("", "1")}, 2, 15,
                        10);
  // 25 + 15 = 40 for the first pair and 5 + 15 = 20 for the second.
  EXPECT_EQ(Draw.Widths(), (std::vector<int>{40, 20}));

  TPaintPlan next;
  Draw.DrawAutoSizeGrid(next, QRectF(0, 0, 500, 20), {Pair("", "1"), Pair("", "1")}, 2, 15, 10);
  // The first pair keeps its remembered 40; the last pair is never widened by the memory.
  const auto texts = next.All<TPlanText>();
  ASSERT_EQ(texts.size(), 2u);
  // On its own the first pair would need 5 + 15 = 20, which would put the second text at 23. The
  // remembered 40 puts it at 40 + 3 = 43, so that pairs line up from cell to cell.
  EXPECT_EQ(texts[1].Rect.left(), 43);
  EXPECT_EQ(Draw.Widths(), (std::vector<int>{40, 20}));

  // A text that eats the spacing keeps the remembered width; one wider than it is remembered.
  TPaintPlan tight;
  Draw.DrawAutoSizeGrid(tight, QRectF(0, 0, 500, 20), {Pair("", "1234567"), Pair("", "1")}, 2,
                        15, 10);
  // Seven characters are 35 wide, still below 40, so the width stays although 35 + 15 = 50 would
  // be larger.
  EXPECT_EQ(Draw.Widths(), (std::vector<int>{40, 20}));
  TPaintPlan wider;
  Draw.DrawAutoSizeGrid(wider, QRectF(0, 0, 500, 20), {Pair("", "123456789"), Pair("", "1")}, 2,
                        15, 10);
  // Nine characters are 45 wide and exceed 40, so the new width is 45 + 15 = 60.
  EXPECT_EQ(Draw.Widths(), (std::vector<int>{60, 20}));

  TPaintPlan noColumns;
  Draw.DrawAutoSizeGrid(noColumns, QRectF(0, 0, 500, 20), {Pair("", "1")}, 0, 15, 10);
  EXPECT_TRUE(noColumns.Ops.empty());
}

// The last argument, not the text, marks the whole: with it the caption is replaced by
// GlobalStrings.Total, set bold and raised from 13 to 14.
TEST_F(CellDrawTest, TheWholeTableCaptionIsBoldAndOnePointLarger) {
  Draw.DrawText(Plan, QRectF(0, 0, 100, 20), GlobalStrings.CurrentPeriod, 13, Value,
                Qt::AlignLeft, Qt::AlignVCenter, true);
  Draw.DrawText(Plan, QRectF(0, 0, 100, 20), GlobalStrings.CurrentPeriod, 13, Value,
                Qt::AlignLeft, Qt::AlignVCenter);
  const auto texts = Plan.All<TPlanText>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, GlobalStrings.Total);
  EXPECT_TRUE(texts[0].Bold);
  EXPECT_EQ(texts[0].Size, 14);
  // A segment that is only named like the whole is an ordinary text.
  EXPECT_FALSE(texts[1].Bold);
  EXPECT_EQ(texts[1].Size, 13);
}

// A null settings pointer is accepted and records no operation. With settings, the font comes from
// them and the last argument is the opacity.
TEST_F(CellDrawTest, TextWithSettingsNeedsSettings) {
  Draw.DrawText(Plan, QRectF(0, 0, 100, 20), Value, "x", nullptr, 1);
  EXPECT_TRUE(Plan.Ops.empty());
  const TTextSettings settings{.Family = "Mono", .Size = 11, .Bold = true};
  Draw.DrawText(Plan, QRectF(0, 0, 100, 20), Value, "x", &settings, 0.5);
  const auto texts = Plan.All<TPlanText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Family, "Mono");
  EXPECT_EQ(texts[0].Size, 11);
  EXPECT_TRUE(texts[0].Bold);
  EXPECT_EQ(texts[0].Opacity, 0.5);
  EXPECT_EQ(texts[0].Align, Qt::AlignCenter);
}

// One progress bar case. An empty FillWidths means that nothing is drawn, and an empty MarkerX
// that no marker line is expected.
struct TProgressCase {
  const char* Name;
  QRectF Rect;
  double Value;
  double Base;
  std::vector<double> FillWidths; // track first, then the bar
  std::optional<double> MarkerX;
};

// Takes Draw and Plan from CellDrawTest and adds the parameter, so each case draws into a fresh
// plan.
class ProgressBarTest : public CellDrawTest, public ::testing::WithParamInterface<TProgressCase> {};

TEST_P(ProgressBarTest, FillsTheTrackTheBarAndTheMarker) {
  const TProgressCase& c = GetParam();
  Draw.DrawProgressBar(Plan, c.Rect, c.Value, c.Base, 0xff404040, 0xffbf6056, 0xff7fff00);
  const auto fills = Plan.All<TPlanFill>();
  ASSERT_EQ(fills.size(), c.FillWidths.size());
  for (std::size_t i = 0; i < fills.size(); ++i) {
    EXPECT_DOUBLE_EQ(fills[i].Rect.width(), c.FillWidths[i]) << i;
    // The fills are inset by 3 on the left and by 1 at the top and bottom, whatever their width.
    EXPECT_EQ(fills[i].Rect.left(), c.Rect.left() + 3);
    EXPECT_EQ(fills[i].Rect.top(), c.Rect.top() + 1);
    EXPECT_EQ(fills[i].Rect.bottom(), c.Rect.bottom() - 1);
    EXPECT_EQ(fills[i].Radius, 3);
  }
  // The colour checks are guarded because some cases expect no fill or just the track.
  if (!fills.empty()) {
    EXPECT_EQ(fills[0].Color, 0xffbf6056u);
  }
  if (fills.size() > 1) {
    EXPECT_EQ(fills[1].Color, TCellDraw::ProgressColor);
  }
  const auto lines = Plan.All<TPlanLine>();
  ASSERT_EQ(lines.size(), c.MarkerX ? 1u : 0u);
  if (c.MarkerX) {
    EXPECT_EQ(lines[0].From.x(), *c.MarkerX);
    EXPECT_EQ(lines[0].To.x(), *c.MarkerX);
  }
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The track stands for the base and is 100 wide where there is room; the bar is 100 x value /
// base, so 75 against 50 gives 150. In the 60-wide cell both are held to 56. A bar of half a
// pixel, as for 0.5 against 100, is dropped, and so is one for zero or a negative value. A base or
// value that cannot be used leaves out the track too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBarTest,
    ::testing::Values(
        TProgressCase{"equal", QRectF(10.4, 0, 300, 16), 50, 50, {100, 100}, std::nullopt},
        // The working rectangle starts at 13.4: the marker at round(13.4 + 99) + 2.
        TProgressCase{"above", QRectF(10.4, 0, 300, 16), 75, 50, {100, 150}, 114.0},
        TProgressCase{"barely above", QRectF(10, 0, 300, 16), 51, 50, {100, 102}, std::nullopt},
        TProgressCase{"tiny", QRectF(10, 0, 300, 16), 0.5, 100, {100}, std::nullopt},
        TProgressCase{"zero", QRectF(10, 0, 300, 16), 0, 100, {100}, std::nullopt},
        TProgressCase{"negative", QRectF(10, 0, 300, 16), -5, 100, {100}, std::nullopt},
        TProgressCase{"narrow cell", QRectF(0, 0, 60, 16), 300, 100, {56, 56}, std::nullopt},
        TProgressCase{"base zero", QRectF(0, 0, 300, 16), 10, 0, {}, std::nullopt},
        TProgressCase{"base NaN", QRectF(0, 0, 300, 16), 10, NaN, {}, std::nullopt},
        TProgressCase{"value NaN", QRectF(0, 0, 300, 16), NaN, 10, {}, std::nullopt},
        TProgressCase{"base no value", QRectF(0, 0, 300, 16), 10, NoValueFloat, {},
                      std::nullopt},
        TProgressCase{"no room", QRectF(0, 0, 3, 16), 10, 10, {}, std::nullopt}),
    [](const auto& AInfo) {
      QString name = QString::fromLatin1(AInfo.param.Name);
      // googletest accepts only letters, digits and underscores in parameter names, so the blanks
      // must go.
      name.replace(u' ', u'_');
      return name.toStdString();
    });

// The painter follows the plan: pixels of an offscreen image.
TEST(PlanPainterTest, PaintsFillsOutlinesLinesAndTextsWhereThePlanSays) {
  TFontTextMeasure fonts(QGuiApplication::font());
  QImage image(200, 60, QImage::Format_ARGB32);
  image.fill(Qt::black);
  TPaintPlan plan;
  plan.Add(TPlanFill{.Rect = QRectF(0, 0, 100, 30), .Color = 0xff404040});
  plan.Add(TPlanFill{.Rect = QRectF(10, 5, 50, 20), .Color = 0xff2a726f, .Radius = 3});
  plan.Add(TPlanFill{.Rect = QRectF(100, 0, 100, 30), .Color = 0xffffffff, .Opacity = 0.5});
  plan.Add(TPlanLine{.From = QPointF(150.5, 40), .To = QPointF(150.5, 59), .Color = 0xffff0000});
  plan.Add(TPlanOutline{.Rect = QRectF(1.5, 31.5, 97, 27), .Color = 0xfffad201, .Thickness = 3,
                        .Radius = 2});
  // Ten bold W are far wider than the 20 pixels of the box, so unclipped text would run past x =
  // 140.
  plan.Add(TPlanText{.Rect = QRectF(120, 35, 20, 20), .Text = "WWWWWWWWWW", .Color = 0xff00ffff,
                     .Size = 14, .Bold = true, .Align = Qt::AlignLeft, .Opacity = 1,
                     .Family = {}});
  {
    // The painter lives in its own block so that it has finished with the image before pixels are
    // read.
    QPainter painter(&image);
    PaintPlanOn(painter, plan, fonts);
  }
  EXPECT_EQ(image.pixel(5, 28), 0xff404040u);
  EXPECT_EQ(image.pixel(30, 15), 0xff2a726fu);
  const QColor half = image.pixelColor(150, 15);
  // White at opacity 0.5 over black gives 127.5 per channel; the tolerance allows for rounding.
  EXPECT_NEAR(half.red(), 128, 2);
  EXPECT_EQ(image.pixel(150, 50), 0xffff0000u);
  // The outline's top edge is centred on y = 31.5 and 3 thick, so it covers y from 30 to 33.
  EXPECT_EQ(image.pixel(50, 31), 0xfffad201u);
  EXPECT_EQ(image.pixel(50, 45), 0xff000000u); // inside the outline nothing is filled
  // The text is clipped to its rectangle: nothing of it right of x = 140.
  bool inside = false;
  for (int x = 120; x < 140; ++x)
    for (int y = 35; y < 55; ++y)
      inside = inside || image.pixel(x, y) != 0xff000000u;
  // Proves that the text was painted at all; otherwise the clipping check below would pass on an
  // empty area.
  EXPECT_TRUE(inside);
  for (int x = 141; x < 200; ++x)
    for (int y = 35; y < 55; ++y)
      if (x != 150) {
        ASSERT_EQ(image.pixel(x, y), 0xff000000u) << x << "," << y;
      }
}

// Five characters fit exactly into 25. At 24.9 the ellipsis takes 5, which leaves 19.9 and thus
// room for three characters. The ellipsis is shown even where it is itself too wide, as in a width
// of 4.
TEST(ElidedTextTest, KeepsWhatFitsAndEndsACutTextWithAnEllipsis) {
  const TFixedTextMeasure measure; // size 10: characters 5 wide
  const struct {
    QString Text;
    double Width;
    QString Shown;
  } cases[] = {
      {QStringLiteral("North"), 25, QStringLiteral("North")},
      {QStringLiteral("North"), 24.9, QStringLiteral("Nor…")},
      {QStringLiteral("North"), 4, QStringLiteral("…")},
      {QString(), 0, QString()},
      // A character of two UTF-16 units is kept whole or left out whole.
      {QStringLiteral("a\U0001F600bc"), 15, QStringLiteral("a…")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ElidedText(measure, c.Text, 10, c.Width), c.Shown)
        << c.Text.toStdString() << " in " << c.Width;
}

} // namespace
