/*
 * Table-driven checks of how a name cell of the ratios table is coloured. The first test covers
 * the choice of a stage colour from the funnel map; the second feeds such a colour, or none, into
 * a cell and inspects the paint plan that comes back. No painting takes place: fills and texts are
 * read from the plan as data.
 */
#include "RatiosNamePlan.h"
#include "EngineFixture.h"
#include "Parameter.h"

#include <gtest/gtest.h>

namespace {

constexpr TAlphaColor DarkGreen = 0xff2e7d32;
constexpr TAlphaColor Khaki = 0xfff0e68c;

TEST(RatiosNamePlanTest, AStagesRowTakesItsStatusColourOnlyWhenItHasOne) {
  TFixtureEngine engine;
  TParameter stages(*engine.Fin);
  stages.SetIsStages(true);
  TParameter managers(*engine.Fin);
  // The last two colours count as none: 0, and 255, which is 0x000000ff and so has a zero alpha
  // byte.
  const std::map<QString, TStatusInfo> funnel{
      {"Won", {1, DarkGreen}}, {"New", {2, Khaki}}, {"Lost", {3, 0}}, {"Open", {4, 255}}};
  struct TCase {
    const char* Name;
    const TParameter& Parameter;
    bool Transposed;
    // Null stands for having no funnel at all, unlike a funnel that lacks the name.
    const std::map<QString, TStatusInfo>* Funnel;
    std::optional<TAlphaColor> Colour;
  };
  const TCase cases[] = {
      {"Won", stages, false, &funnel, DarkGreen},
      {"New", stages, false, &funnel, Khaki},
      {"Lost", stages, false, &funnel, std::nullopt},
      {"Open", stages, false, &funnel, std::nullopt},
      {"Unknown", stages, false, &funnel, std::nullopt},
      {"Won", managers, false, &funnel, std::nullopt},
      {"Won", stages, true, &funnel, std::nullopt},
      {"Won", stages, false, nullptr, std::nullopt},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.Name << " stages " << test.Parameter.IsStages()
                                    << " transposed " << test.Transposed);
    EXPECT_EQ(RatiosStageColour(test.Parameter, test.Transposed, test.Funnel, test.Name),
              test.Colour);
  }
}

TEST(RatiosNamePlanTest, TheWholeRowIsDarkAndBoldAndAStageRowReadableOnItsColour) {
  struct TCase {
    const char* Name;
    int Row;
    bool IsWholeRow;
    std::optional<TAlphaColor> StageColour;
    // The fill and the text's colour and weight; no fill for a plainly painted cell.
    std::optional<TAlphaColor> Fill;
    // Text and Bold are not compared when Fill is empty, so the plain row's 0 is only a filler.
    TAlphaColor Text;
    bool Bold;
  };
  // The whole row wins over a stage colour: row 8 with Khaki still expects the even-row grey
  // 0xff404040.
  const TCase cases[] = {
      {"whole, odd row", 7, true, std::nullopt, 0xff383838, 0xfffafafa, true},
      {"whole, even row", 8, true, std::nullopt, 0xff404040, 0xfffafafa, true},
      {"whole row of a stage", 8, true, Khaki, 0xff404040, 0xfffafafa, true},
      {"dark stage", 2, false, DarkGreen, DarkGreen, 0xffd3d3d3, false},
      {"light stage", 3, false, Khaki, Khaki, 0xff404040, false},
      {"plain row", 4, false, std::nullopt, std::nullopt, 0, false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const TRatiosNameCell cell{QRectF(0, 20, 150, 24), "Won", test.Row, test.IsWholeRow,
                               test.StageColour};
    const TPaintPlan plan = PlanRatiosNameCell(cell);
    if (!test.Fill) {
      EXPECT_TRUE(plan.Ops.empty());
      continue;
    }
    const std::vector<TPlanFill> fills = plan.All<TPlanFill>();
    const std::vector<TPlanText> texts = plan.All<TPlanText>();
    // Stops the test here on a mismatch, since indexing an empty vector below would be undefined.
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(fills[0].Color, *test.Fill);
    // The fill covers the cell spacing, the text keeps off the edges.
    EXPECT_EQ(fills[0].Rect, QRectF(-3, 17, 156, 30));
    // Six units come off each side: x 0 + 6, width 150 - 12 = 138.
    EXPECT_EQ(texts[0].Rect, QRectF(6, 20, 138, 24));
    EXPECT_EQ(texts[0].Text, "Won");
    EXPECT_EQ(texts[0].Color, test.Text);
    EXPECT_EQ(texts[0].Bold, test.Bold);
  }
}

} // namespace
