/*
 * Checks the paint plans for board cells and headers, which are lists of fills, texts and outlines
 * that can be examined without a screen. Each test fills in a state, passes it to PlanBoardCell or
 * PlanBoardHeader and reads the resulting items back by type, in the order they are to be painted.
 * TFixedTextMeasure gives each character a fixed width, so expected positions can be worked out by
 * hand. Table-driven cases cover cell looks and scoring bars, while separate tests cover
 * conversion bars, the choice of ratios and headers.
 */
#include "BoardCellPlan.h"
#include "FixedTextMeasure.h"
#include "ovConstants.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace BoardColours;

// Cell box (100, 0, 350, 20): the bounds are the box shrunk by 3.
const QRectF Bounds(103, 3, 344, 14);

TBoardCellState BaseState() {
  TBoardCellState state;
  state.Bounds = Bounds;
  state.Name = "North";
  // The flag marks a value as a change, coloured by its sign: "+3" gets PlusValue and "-4"
  // MinusValue, while the unflagged "12" gets RatioValue.
  state.Ratios = {{"12", false}, {"+3", true}, {"-4", true}};
  return state;
}

// The fills that cover the whole cell box: the background layers.
std::vector<TAlphaColor> Layers(const TPaintPlan& APlan) {
  // Only fills that match the base cell box exactly are taken, in painting order. A scoring bar is
  // as high as the cell but narrower, so it is left out, and a case that changes Bounds gets no
  // layers from here.
  std::vector<TAlphaColor> result;
  for (const TPlanFill& fill : APlan.All<TPlanFill>())
    if (fill.Rect == QRectF(100, 0, 350, 20))
      result.push_back(fill.Color);
  return result;
}

// The defaults describe the plain cell, so a case names just what its state changes. Changing a
// default therefore changes the expectation of each case that leaves that member out.
struct TCellCase {
  const char* Name;
  std::function<void(TBoardCellState&)> Setup;
  std::vector<TAlphaColor> Layers;
  TAlphaColor NameColor = BoardColours::NameText;
  QString ShownName = "North";
  int NameSize = 13;
  bool NameBold = false;
  // "North" has 5 characters of 6.5 at size 13, plus 8 of padding, which gives 40.5.
  double NameBoxWidth = 5 * 6.5 + 8;
  std::vector<TAlphaColor> ValueColors{RatioValue, PlusValue, MinusValue};
  // An empty value means that the plan must hold no outline at all.
  std::optional<TAlphaColor> Outline{};
};

class BoardCellPlanTest : public ::testing::TestWithParam<TCellCase> {
protected:
  TFixedTextMeasure Measure;
  // Declared after Measure because its initialiser uses it; members are built in the order of
  // declaration.
  TCellDraw Draw{Measure};
  std::vector<int> Widths;
};

TEST_P(BoardCellPlanTest, LayersNameValuesAndOutline) {
  const TCellCase& c = GetParam();
  TBoardCellState state = BaseState();
  c.Setup(state);
  const TPaintPlan plan = PlanBoardCell(state, Draw, Widths);

  EXPECT_EQ(Layers(plan), c.Layers);
  const auto texts = plan.All<TPlanText>();
  ASSERT_FALSE(texts.empty());
  // The name is the first text of the plan and the values follow it. The loop below relies on this
  // order when it starts at 1.
  const TPlanText& name = texts.front();
  EXPECT_EQ(name.Text, c.ShownName);
  EXPECT_EQ(name.Color, c.NameColor);
  EXPECT_EQ(name.Size, c.NameSize);
  EXPECT_EQ(name.Bold, c.NameBold);
  // Whatever shortening took place, the text that is left must fit the rectangle it is drawn in.
  EXPECT_LE(Measure.TextWidth(name.Text, name.Size, name.Bold), name.Rect.width());
  // The name box is asked for separately from the plan, so the checks below also show that the two
  // agree on where the name ends and the values may begin.
  const QRectF nameBox = BoardNameBox(state, Draw);
  EXPECT_DOUBLE_EQ(nameBox.width(), c.NameBoxWidth);
  EXPECT_EQ(nameBox.top(), 0); // the top of the cell box: a row of 20 holds it whole
  EXPECT_EQ(nameBox.height(), 20);

  std::vector<TAlphaColor> values;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    values.push_back(texts[i].Color);
    EXPECT_GE(texts[i].Rect.left(), nameBox.right()) << i;
    EXPECT_LE(texts[i].Rect.right(), Bounds.right()) << i;
    // Hovering enlarges the values along with the name. The whole's row does not: its name is 14
    // and bold while its values stay at 13.
    EXPECT_EQ(texts[i].Size, state.Hover ? 14 : 13) << i;
  }
  EXPECT_EQ(values, c.ValueColors);

  const auto outlines = plan.All<TPlanOutline>();
  ASSERT_EQ(outlines.size(), c.Outline ? 1u : 0u);
  if (c.Outline) {
    EXPECT_EQ(outlines[0].Color, *c.Outline);
    EXPECT_EQ(outlines[0].Thickness, 3);
    EXPECT_EQ(outlines[0].Radius, 2);
    // The outline is 3 thick, so its rectangle has to stay inside the cell box to keep off the
    // neighbouring cells.
    EXPECT_TRUE(QRectF(100, 0, 350, 20).contains(outlines[0].Rect));
  }
}

// A colour of 0 counts as no colour of its own, so the phase decides and the cell gets StatusWon.
const TStatusInfo Won{.Sort = 1, .Color = 0, .Phase = TCrmStatusPhase::Won};

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardCellPlanTest,
    ::testing::Values(
        TCellCase{.Name = "plain", .Setup = [](TBoardCellState&) {}, .Layers = {}},
        TCellCase{.Name = "whole",
                  .Setup =
                      [](TBoardCellState& s) {
                        // The flag makes the cell show the total's caption, not the name. The next
                        // case has the same name without the flag and keeps it. The box is 5 * 8 +
                        // 16 = 56, since a bold character at size 14 measures 8.
                        s.IsWhole = true;
                        s.Name = GlobalStrings.CurrentPeriod;
                      },
                  .Layers = {WholeRow},
                  .ShownName = GlobalStrings.Total,
                  .NameSize = 14,
                  .NameBold = true,
                  .NameBoxWidth = 5 * 8 + 16},
        TCellCase{.Name = "segment_named_like_the_whole",
                  .Setup = [](TBoardCellState& s) { s.Name = GlobalStrings.CurrentPeriod; },
                  .Layers = {},
                  .ShownName = GlobalStrings.CurrentPeriod},
        TCellCase{.Name = "period_column",
                  .Setup = [](TBoardCellState& s) { s.IsPeriodColumn = true; },
                  .Layers = {PeriodColumn}},
        TCellCase{.Name = "period_column_of_a_scoring_project",
                  .Setup =
                      [](TBoardCellState& s) {
                        // In a scoring project the period column loses its background layer, and
                        // the scoring value comes before the three ratios, so four value colours
                        // are expected.
                        s.IsPeriodColumn = true;
                        s.IsScoringRating = true;
                        s.Scoring = TBoardScoring{.Text = "55%", .Number = 55, .WholeNumber = 50};
                      },
                  .Layers = {},
                  .ValueColors = {RatioValue, RatioValue, PlusValue, MinusValue}},
        TCellCase{.Name = "selected",
                  .Setup = [](TBoardCellState& s) { s.Selected = true; },
                  .Layers = {SelectedCell},
                  .NameColor = SelectedName,
                  .Outline = OutlineSelected},
        TCellCase{.Name = "row_selected",
                  .Setup = [](TBoardCellState& s) { s.RowSelected = true; },
                  .Layers = {SelectedCell},
                  .NameColor = SelectedName,
                  .Outline = OutlineSelected},
        TCellCase{.Name = "focused_without_status",
                  .Setup = [](TBoardCellState& s) { s.Focused = true; },
                  .Layers = {SelectedCell},
                  .NameColor = SelectedName},
        TCellCase{.Name = "selected_parameter_column",
                  .Setup = [](TBoardCellState& s) { s.IsSelectedParameterColumn = true; },
                  .Layers = {SelectedParameter}},
        TCellCase{.Name = "stage_won_colour_0",
                  .Setup = [](TBoardCellState& s) { s.Status = Won; },
                  .Layers = {StatusWon},
                  .NameColor = DarkText,
                  .ValueColors = {DarkText, PlusValue, MinusValue}},
        TCellCase{.Name = "stage_opened_colour_255",
                  .Setup =
                      [](TBoardCellState& s) {
                        // 255 is treated like 0: the stage has no colour of its own and takes the
                        // one for the opened phase.
                        s.Status = TStatusInfo{.Color = 255, .Phase = TCrmStatusPhase::Opened};
                      },
                  .Layers = {StatusOpened},
                  .NameColor = DarkText,
                  .ValueColors = {DarkText, PlusValue, MinusValue}},
        TCellCase{.Name = "stage_lost",
                  .Setup =
                      [](TBoardCellState& s) {
                        s.Status = TStatusInfo{.Color = 0, .Phase = TCrmStatusPhase::Lost};
                      },
                  .Layers = {StatusLost},
                  .NameColor = DarkText,
                  .ValueColors = {DarkText, PlusValue, MinusValue}},
        TCellCase{.Name = "stage_unknown_phase",
                  .Setup = [](TBoardCellState& s) { s.Status = TStatusInfo{}; },
                  .Layers = {StatusOther},
                  .NameColor = DarkText,
                  .ValueColors = {DarkText, PlusValue, MinusValue}},
        TCellCase{.Name = "stage_with_own_dark_colour",
                  .Setup =
                      [](TBoardCellState& s) {
                        // A colour of its own replaces the phase colour. As this one is dark, the
                        // name and values keep their usual light-on-dark colours and do not switch
                        // to DarkText.
                        s.Status = TStatusInfo{.Color = 0xff203040, .Phase = TCrmStatusPhase::Won};
                      },
                  .Layers = {0xff203040}},
        TCellCase{.Name = "selected_focused_stage",
                  .Setup =
                      [](TBoardCellState& s) {
                        // The selection layer comes first and the status layer is painted over it,
                        // so the status decides the text colour. The outline then takes the colour
                        // Outline, not OutlineSelected.
                        s.Status = Won;
                        s.Selected = true;
                        s.Focused = true;
                      },
                  .Layers = {SelectedCell, StatusWon},
                  .NameColor = DarkText,
                  .ValueColors = {DarkText, PlusValue, MinusValue},
                  .Outline = Outline},
        TCellCase{.Name = "focused_stage",
                  .Setup =
                      [](TBoardCellState& s) {
                        // Focus alone is enough for an outline when the cell has a status. The
                        // earlier focused case without a status gets the selection layer but no
                        // outline.
                        s.Status = Won;
                        s.Focused = true;
                      },
                  .Layers = {SelectedCell, StatusWon},
                  .NameColor = DarkText,
                  .ValueColors = {DarkText, PlusValue, MinusValue},
                  .Outline = Outline},
        TCellCase{.Name = "hover",
                  .Setup = [](TBoardCellState& s) { s.Hover = true; },
                  .Layers = {},
                  .NameSize = 14,
                  .NameBoxWidth = 5 * 7 + 8},
        TCellCase{.Name = "measured_column",
                  .Setup = [](TBoardCellState& s) { s.TagFloat = 200.4; },
                  .Layers = {},
                  .NameBoxWidth = 180},
        TCellCase{.Name = "narrow_column",
                  .Setup = [](TBoardCellState& s) { s.Bounds = QRectF(103, 3, 10, 14); },
                  .Layers = {},
                  .ShownName = QStringLiteral("No…"), // 21 wide after the inset
                  .NameBoxWidth = 25,
                  .ValueColors = {}},
        // Measured at 16 from a shorter name, the name at the hover font is wider than its
        // box of 144: it ends with "…" 4 inside the box, before the first value.
        TCellCase{.Name = "hover_name_wider_than_the_measured_column",
                  .Setup =
                      [](TBoardCellState& s) {
                        // At the hover size a character is 7 wide, so 29 of them need 203. The box
                        // offers 144 - 4 = 140, which holds 20 characters: 19 letters and the
                        // ellipsis.
                        s.Hover = true;
                        // The name box takes nine tenths of the measured width: 160 gives 144,
                        // just as 200 gives 180.
                        s.TagFloat = 160;
                        // This is the length that the long_name case is cut down to, so here it is
                        // the width and not the length that shortens the name.
                        s.Name = QString(29, u'x');
                      },
                  .Layers = {},
                  .ShownName = QString(19, u'x') + u'…',
                  .NameSize = 14,
                  .NameBoxWidth = 144},
        TCellCase{.Name = "long_name",
                  .Setup = [](TBoardCellState& s) {
                    // Without a measured column the name is cut to 29 characters with no ellipsis,
                    // and the box follows the cut text: 29 * 6.5 + 8 = 196.5.
                    s.Name = QString(40, u'x');
                    s.Ratios.clear();
                  },
                  .Layers = {},
                  .ShownName = QString(29, u'x'),
                  .NameBoxWidth = 29 * 6.5 + 8,
                  .ValueColors = {}}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST(BoardRatioIndexesTest, TakesShownRatiosAndOnlyUserRatiosAfterTheFirstUserRatio) {
  const TBoardRatioCandidate shown{.IsShown = true};
  const TBoardRatioCandidate hidden{};
  const TBoardRatioCandidate noTrend{.IsShown = true, .IsTrendInvalid = true};
  const TBoardRatioCandidate user{.IsShown = true, .IsUserRatio = true};
  // The result holds positions in the given list, not a count. Position 1 is hidden and position 2
  // has no valid trend, so 0 and 3 remain.
  EXPECT_EQ(BoardRatioIndexes({shown, hidden, noTrend, shown}), (std::vector<int>{0, 3}));
  // A user ratio before the standard ones: the board shows only the user ratios.
  EXPECT_EQ(BoardRatioIndexes({user, shown, user, shown}), (std::vector<int>{0, 2}));
  // A standard ratio ahead of the first user ratio stays; the one after it is dropped.
  EXPECT_EQ(BoardRatioIndexes({shown, user, shown}), (std::vector<int>{0, 1}));
  EXPECT_TRUE(BoardRatioIndexes({}).empty());
}

struct TScoringCase {
  const char* Name;
  TBoardScoring Scoring;
  // No span means that no bar may be drawn, and the colour is then not looked at.
  std::optional<std::pair<double, double>> Span; // left and right of the bar
  TAlphaColor Color = 0;
};

class ScoringBarTest : public ::testing::TestWithParam<TScoringCase> {};

// Stands for a missing number, both in the scoring cases and in the conversion bar test further
// down.
const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST_P(ScoringBarTest, BarFromTheWholeToTheSegmentOverTheNameBox) {
  const TScoringCase& c = GetParam();
  TFixedTextMeasure measure;
  TCellDraw draw(measure);
  std::vector<int> widths;
  TBoardCellState state = BaseState();
  state.TagFloat = 200; // name box from 100, 180 wide
  state.Scoring = c.Scoring;
  const TPaintPlan plan = PlanBoardCell(state, draw, widths);
  const auto fills = plan.All<TPlanFill>();
  // The base state has no background layer, so the scoring bar is the only fill the plan can hold.
  ASSERT_EQ(fills.size(), c.Span ? 1u : 0u);
  if (!c.Span)
    return;
  // The left edge is the smaller of the two positions, so for a segment below the whole the bar
  // starts at the segment.
  EXPECT_DOUBLE_EQ(fills[0].Rect.left(), c.Span->first);
  EXPECT_DOUBLE_EQ(fills[0].Rect.right(), c.Span->second);
  EXPECT_EQ(fills[0].Rect.top(), 0);
  EXPECT_EQ(fills[0].Rect.bottom(), 20);
  EXPECT_EQ(fills[0].Color, c.Color);
  EXPECT_EQ(fills[0].Opacity, 0.5);
  // The scoring value comes first, aqua.
  EXPECT_EQ(plan.All<TPlanText>()[1].Color, RatioValue);
}

// For shares the percentages are positions in the box itself: 20 gives 100 + 180 * 0.2 = 136 and
// 30 gives 154. In the "near" case 52 would fall at 146.8, but the bar is expected to be 2 wide
// and ends at 147. A far larger value stops at 280, the right edge of the name box.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoringBarTest,
    ::testing::Values(
        // The whole sits at a quarter: 145; the segment at half of it.
        TScoringCase{"below", {"25", 25, 50, false}, std::pair{122.5, 145.0}, ScoringBelow},
        TScoringCase{"above", {"100", 100, 50, false}, std::pair{145.0, 190.0}, ScoringAbove},
        TScoringCase{"near", {"52", 52, 50, false}, std::pair{145.0, 147.0}, ScoringNear},
        TScoringCase{"share", {"30", 30, 20, true}, std::pair{136.0, 154.0}, ScoringAbove},
        TScoringCase{"far_above_is_clipped", {"900", 900, 50, false}, std::pair{145.0, 280.0},
                     ScoringAbove},
        TScoringCase{"segment_NaN", {"", NaN, 50, false}, std::nullopt},
        TScoringCase{"whole_zero", {"5", 5, 0, false}, std::nullopt},
        TScoringCase{"whole_no_value", {"5", 5, NoValueFloat, false}, std::nullopt}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

class BoardBarTest : public ::testing::Test {
protected:
  // The row is higher than in the base state because the bar and its caption lie below the name
  // and the values.
  TPaintPlan Plan(const TBoardBar& ABar) {
    TBoardCellState state = BaseState();
    state.Bounds = QRectF(103, 3, 344, 30); // a row of 36
    state.Bar = ABar;
    return PlanBoardCell(state, Draw, Widths);
  }
  TFixedTextMeasure Measure;
  TCellDraw Draw{Measure};
  std::vector<int> Widths;
};

TEST_F(BoardBarTest, BarAgainstTheSelectedSegmentWithCaptionAndChange) {
  const TPaintPlan plan = Plan({.ValueText = "12", .Percentage = 30, .AllConv = 20});
  const auto fills = plan.All<TPlanFill>();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].Color, BarMore); // at or above the whole
  EXPECT_EQ(fills[0].Rect, QRectF(103, 21, 100, 14));
  // The widths 100 and 150 stand in the same proportion as 20 and 30, so the selected segment's
  // percentage is drawn 100 wide and this cell's is 100 * 30 / 20.
  EXPECT_EQ(fills[1].Rect.width(), 150);
  const auto texts = plan.All<TPlanText>();
  ASSERT_GE(texts.size(), 2u);
  // The change is the last text and the caption the one before it, so both are counted from the
  // end, whatever number of values comes first.
  const TPlanText& change = texts.back();
  const TPlanText& caption = texts[texts.size() - 2];
  EXPECT_TRUE(caption.Text.startsWith(QStringLiteral("12  30")));
  EXPECT_TRUE(caption.Text.endsWith(u'%'));
  EXPECT_EQ(caption.Color, BarCaption);
  EXPECT_EQ(caption.Size, 12);
  EXPECT_EQ(caption.Rect, QRectF(110, 20, 347 - 42, 16));
  EXPECT_TRUE(change.Text.startsWith(u'▲'));
  EXPECT_EQ(change.Color, ChangeUp);
  EXPECT_EQ(change.Size, 9);
  EXPECT_EQ(change.Rect.left(), 220);

  // A caption longer than 120 pushes the change to its right instead of under it.
  const TPaintPlan wide = Plan({.ValueText = QString(30, u'9'), .Percentage = 30, .AllConv = 20});
  // Thirty digits of 6 already take 180, well over the limit of 120, so the change starts 6 after
  // the caption's end and not at the fixed 220.
  const auto wideTexts = wide.All<TPlanText>();
  const TPlanText& wideCaption = wideTexts[wideTexts.size() - 2];
  EXPECT_EQ(wideTexts.back().Rect.left(),
            110 + Measure.TextWidth(wideCaption.Text, 12) + 6);

  const auto below = Plan({.ValueText = "1", .Percentage = 10, .AllConv = 20});
  EXPECT_EQ(below.All<TPlanFill>()[0].Color, BarLess);
  EXPECT_EQ(below.All<TPlanText>().back().Color, ChangeDown);
}

TEST_F(BoardBarTest, WithAParameterSelectedEveryBarShowsZeroAndNoNumberShowsNoBar) {
  // The percentage is a real zero here, so the caption is still written even though there are no
  // bars. That is what sets it apart from the NaN case below.
  const TPaintPlan zero = Plan({.ValueText = {}, .Percentage = 0, .AllConv = 0});
  EXPECT_TRUE(zero.All<TPlanFill>().empty()); // no base to compare with
  const auto texts = zero.All<TPlanText>();
  EXPECT_TRUE(texts[texts.size() - 2].Text.contains(u'0'));
  EXPECT_TRUE(texts[texts.size() - 2].Text.endsWith(u'%'));

  const TPaintPlan none = Plan({.ValueText = "x", .Percentage = NaN, .AllConv = 20});
  EXPECT_TRUE(none.All<TPlanFill>().empty());
  EXPECT_EQ(none.All<TPlanText>().size(), 4u); // the name and the three values
}

TEST(BoardHeaderPlanTest, PeriodAndSelectedParameterHeaders) {
  TFixedTextMeasure measure;
  const TCellDraw draw(measure);
  // This background is used for a header without either flag; the period column and the selected
  // parameter each replace it with a colour of their own.
  TBoardHeaderState header{.Bounds = QRectF(0, 0, 350, 26), .Text = "Period - Date",
                           .Settings = {.Family = "Mono", .Size = 13, .Bold = true},
                           .Background = 0xff202020};
  header.IsPeriodColumn = true;
  TPaintPlan plan = PlanBoardHeader(header, draw);
  ASSERT_EQ(plan.All<TPlanFill>().size(), 1u);
  EXPECT_EQ(plan.All<TPlanFill>()[0].Color, PeriodColumn);
  // The fill is one less than the header's height of 26, which leaves a line free at its edge.
  EXPECT_EQ(plan.All<TPlanFill>()[0].Rect.height(), 25);
  EXPECT_EQ(plan.All<TPlanText>()[0].Color, PeriodHeaderText);

  header.IsPeriodColumn = false;
  header.IsSelectedParameter = true;
  plan = PlanBoardHeader(header, draw);
  EXPECT_EQ(plan.All<TPlanFill>()[0].Color, SelectedParameter);
  EXPECT_EQ(plan.All<TPlanText>()[0].Color, HeaderText);
  EXPECT_TRUE(plan.All<TPlanText>()[0].Bold);

  header.IsSelectedParameter = false;
  plan = PlanBoardHeader(header, draw);
  EXPECT_EQ(plan.All<TPlanFill>()[0].Color, 0xff202020u);
  // The text is 13 * 7.5 = 97.5 wide and fits a column of 350, so it is centred.
  EXPECT_EQ(plan.All<TPlanText>()[0].Align, Qt::AlignCenter);

  // Too wide for its column (13 characters of 7.5 in 62): its beginning shows.
  header.Bounds = QRectF(0, 0, 70, 26);
  plan = PlanBoardHeader(header, draw);
  EXPECT_EQ(plan.All<TPlanText>()[0].Align, Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(plan.All<TPlanText>()[0].Rect, QRectF(4, 0, 62, 26));
}

} // namespace
