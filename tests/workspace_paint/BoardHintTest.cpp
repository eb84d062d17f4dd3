/*
 * Checks the contents and the position of the hint shown for a board cell. The first test builds a
 * hint from a small loaded fixture and compares it with the engine's own ratios and segment
 * values. The second feeds one situation to PlaceBoardHint several times, changing a limit between
 * calls, so each later check depends on the values set before it.
 */
#include "BoardHint.h"
#include "Cluster.h"
#include "EngineFixture.h"
#include "Parameter.h"
#include "Ratio.h"

#include <gtest/gtest.h>

namespace {

TEST(BoardHintTest, OneLinePerHintRatioWithTheBoardRatiosBold) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, {{"2024-01-02", QString(100, u'A'), "New", "100", ""},
                            {"2024-01-03", "Bob", "Won", "200", ""}});
  TCluster& segment = *engine.Fin->Parameters()[1]->Clusters()[0];
  const THintContent hint = BoardCellHint(*engine.Fin, segment);
  EXPECT_EQ(hint.Header, segment.Name().left(90));
  std::vector<const TRatio*> expected;
  for (const auto& ratio : engine.Fin->Ratios())
    if (ratio->IsShowInControl(TRatioControl::rcFullPivotHint))
      expected.push_back(ratio.get());
  ASSERT_EQ(hint.Rows.size(), expected.size());
  // Without this check a fixture with no hint ratios would pass, because the loop below would
  // compare nothing.
  ASSERT_FALSE(expected.empty());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(hint.Rows[i].Name, expected[i]->Name());
    EXPECT_EQ(hint.Rows[i].Value, segment.CalculateRatio(*expected[i], false));
    EXPECT_EQ(hint.Rows[i].Bold, expected[i]->IsShowInControl(TRatioControl::rcFullPivot));
    EXPECT_EQ(hint.Rows[i].PeriodType, expected[i]->RatioPeriod());
  }
}

TEST(BoardHintTest, PlacedRightOfTheCellOrLeftOfItAndInsideTheFrame) {
  TBoardHintSituation situation{.Cell = QRectF(700, 40, 350, 20),
                                .Scroll = QPointF(100, 20),
                                .TabStripHeight = 30,
                                .HintSize = QSizeF(200, 150),
                                .FrameBottom = 600,
                                .VisibleRight = 1400,
                                .FirstColumn = false};
  TBoardHintPlacement placed = PlaceBoardHint(situation);
  // The x is the cell's right edge less the scroll, 700 + 350 - 100 = 950. The hint fits there
  // because 1050 + 200 = 1250 stays below 1400.
  EXPECT_EQ(placed.TopLeft, QPointF(950, 76));
  EXPECT_EQ(placed.CalloutOffset, 1);
  EXPECT_FALSE(placed.PointsRight);

  situation.VisibleRight = 1200; // 1050 + 200 passes it
  placed = PlaceBoardHint(situation);
  EXPECT_TRUE(placed.PointsRight);
  EXPECT_EQ(placed.TopLeft.x(), 700 - 100 - 200);
  situation.FirstColumn = true; // the first column's hint always stands right
  EXPECT_FALSE(PlaceBoardHint(situation).PointsRight);

  situation.FrameBottom = 176; // 76 + 150 passes it by 50
  placed = PlaceBoardHint(situation);
  // The hint moves up by the 50 it would overhang, 76 - 50 = 26, and the callout offset takes up
  // the same 50.
  EXPECT_EQ(placed.TopLeft.y(), 26);
  EXPECT_EQ(placed.CalloutOffset, 50);
}

} // namespace
