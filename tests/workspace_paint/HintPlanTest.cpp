/*
 * Checks how a hint is sized, drawn, copied as text and kept on the screen. LayoutHint measures
 * the header and rows first, and PlanHint then turns the same content and that layout into drawing
 * operations, so the two calls must get the same content. The clipboard text and the screen
 * position are worked out without a layout.
 */
#include "HintPlan.h"

#include "FixedTextMeasure.h"

#include <gtest/gtest.h>

namespace {

// At the measuring size every character is 7.5 wide.
THintContent Content(const QString& AHeader, std::vector<THintData> ARows) {
  return THintContent{AHeader, std::move(ARows)};
}

// Both columns are at least 80 wide, and a text adds 5 to its own width: 20 x 7.5 + 5 = 155 and 12
// x 7.5 + 5 = 95. The whole hint is 15 wider than its two columns, so the smallest is 175.
TEST(HintPlanTest, ColumnsFitTheirTextsAndTheHeaderWithinTheLimits) {
  const TFixedTextMeasure measure;
  struct TCase {
    const char* What;
    THintContent Content;
    double NameWidth, ValueWidth, Height;
    int VisibleRows;
    bool ShowsLine;
  };
  std::vector<THintData> many(30, THintData("n", "1"));
  const TCase cases[] = {
      {"no rows: header height + 25, no line", Content("Ann", {}), 80, 80, 49, 0, false},
      {"a long name widens the first column",
       Content("Ann", {THintData(QString(20, u'x'), "5")}), 155, 80, 59, 1, true},
      {"a long value widens the second", Content("Ann", {THintData("n", QString(12, u'9'))}), 80,
       95, 59, 1, true},
      // 60 characters are 450 wide, counted as 400: the value column makes up 405 - 80.
      {"a long header widens the second column", Content(QString(60, u'H'), {}), 80, 325, 49, 0,
       false},
      {"many rows stop at 450", Content("Ann", many), 80, 80, 450, 20, true},
  };
  for (const TCase& c : cases) {
    const THintLayout layout = LayoutHint(c.Content, measure);
    EXPECT_EQ(layout.NameWidth, c.NameWidth) << c.What;
    EXPECT_EQ(layout.ValueWidth, c.ValueWidth) << c.What;
    EXPECT_EQ(layout.Size, QSizeF(c.NameWidth + c.ValueWidth + 15, c.Height)) << c.What;
    EXPECT_EQ(layout.VisibleRows, c.VisibleRows) << c.What;
    EXPECT_EQ(layout.ShowsLine, c.ShowsLine) << c.What;
  }
}

TEST(HintPlanTest, ValuesAreRedWithMinusTealWithPlusAndBoldRowsBold) {
  EXPECT_EQ(HintValueColour("-5%"), HintColours::Minus);
  EXPECT_EQ(HintValueColour("+7%"), HintColours::Plus);
  // A minus anywhere in the text wins over a leading plus.
  EXPECT_EQ(HintValueColour("+1 - 2"), HintColours::Minus);
  EXPECT_EQ(HintValueColour("12"), HintColours::Text);

  THintData bold("Sum", "+7%");
  bold.Bold = true;
  const THintContent content = Content("Ann", {THintData("Count", "-5%"), bold});
  const TPaintPlan plan = PlanHint(content, LayoutHint(content, TFixedTextMeasure()));
  const std::vector<TPlanText> texts = plan.All<TPlanText>();
  // The texts come in drawing order: 0 is the header, 1 and 2 are Count and its value, 3 and 4 are
  // Sum and its value.
  ASSERT_EQ(texts.size(), 5u); // the header, then name and value per row
  EXPECT_EQ(texts[0].Text, "Ann");
  EXPECT_EQ(texts[0].Color, HintColours::Header);
  EXPECT_EQ(texts[1].Color, HintColours::Text);
  EXPECT_EQ(texts[2].Color, HintColours::Minus);
  EXPECT_FALSE(texts[2].Bold);
  EXPECT_EQ(texts[4].Color, HintColours::Plus);
  EXPECT_TRUE(texts[3].Bold && texts[4].Bold);
  // Rows stand one under the other, below the header line, inside the hint.
  EXPECT_GT(texts[3].Rect.top(), texts[1].Rect.top());
  ASSERT_EQ(plan.All<TPlanLine>().size(), 1u);
  EXPECT_GE(texts[1].Rect.top(), plan.All<TPlanLine>().front().From.y());
  // The first fill is the hint's background, so the last row's value must lie within it.
  EXPECT_TRUE(plan.All<TPlanFill>().front().Rect.contains(texts[4].Rect));
  // Rows that do not fit are left out.
  const THintContent many = Content("Ann", std::vector<THintData>(30, THintData("n", "1")));
  // The layout shows 20 of the 30 rows, which gives the header plus 20 x 2 texts, 41 in all.
  EXPECT_EQ(PlanHint(many, LayoutHint(many, TFixedTextMeasure())).All<TPlanText>().size(), 41u);
}

// Every line ends with a carriage return and line feed, the last one included. The caller chooses
// the separator between name and value.
TEST(HintPlanTest, TheClipboardTextIsTheHeaderThenOneLinePerRow) {
  EXPECT_EQ(HintClipboardText(Content("Ann", {THintData("Count", "5"), THintData("Sum", "7")}),
                              u'\t'),
            "Ann\r\nCount\t5\r\nSum\t7\r\n");
  EXPECT_EQ(HintClipboardText(Content("Ann", {}), u';'), "Ann\r\n");
}

// The screen reaches from 100 to 1100 across and from 50 to 850 down, so a 300-wide hint may start
// at 800 at most. QRect::right() returns 1099 here, one less than x + width, and a position
// computed from it would miss the expected value by one. For a hint larger than the screen the top
// left limit takes precedence.
TEST(HintPlanTest, AHintIsMovedBackOntoTheScreen) {
  const QRect screen(100, 50, 1000, 800);
  struct TCase {
    QRect Hint;
    QPoint Expected;
  };
  const TCase cases[] = {
      {{200, 100, 300, 200}, {200, 100}}, // inside: stays
      {{1000, 100, 300, 200}, {800, 100}}, // past the right edge
      {{200, 700, 300, 200}, {200, 650}}, // past the bottom
      {{20, 10, 300, 200}, {100, 50}}, // past the left and top edges
      {{1000, 700, 1200, 900}, {100, 50}}, // larger than the screen: its top left shows
  };
  for (const TCase& c : cases)
    EXPECT_EQ(KeepOnScreen(c.Hint, screen), c.Expected) << c.Hint.x() << "," << c.Hint.y();
}

} // namespace
