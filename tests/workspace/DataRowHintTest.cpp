/*
 * Checks the hint shown for a cell of the data rows in its two steps: DataRowHintText builds the
 * text and tells whether it holds scoring, and PlaceDataRowHint decides from that, the text width
 * and the cell's place whether and where it appears.
 */
#include "DataRowHint.h"

#include "ovConstants.h"

#include <gtest/gtest.h>

namespace {

TScoring Scored(const QString& AMark, double AProbability, int AQuality = 0) {
  TScoring scoring;
  scoring.Mark = AMark;
  scoring.Probability = AProbability;
  scoring.Quality = AQuality;
  scoring.Details = QStringLiteral("Stage: Won");
  scoring.Rows = 5;
  return scoring;
}

TEST(DataRowHintTest, TheTextPutsTheRawCellBeforeTheRowsClassOrQuality) {
  struct TCase {
    const char* Name;
    TScoring Scoring;
    TRatingType Rating;
    QString Raw;
    QString Text;
    bool HasScoring;
  };
  const QString cls = GlobalStrings.ClassString + ": A\n" + GlobalStrings.ProbabilityField +
                      ": 68%\nStage: Won";
  const QString quality = GlobalStrings.Quality + ": 3\nStage: Won";
  // One line break leads to the class and two lead to the quality, even after an empty raw cell,
  // so those texts start with breaks. The probability 67.6 is shown rounded as 68%.
  const TCase cases[] = {
      {"raw only", {}, TRatingType::None, "Anna", "Anna", false},
      {"class", Scored("A", 67.6), TRatingType::SCORING, "Anna", "Anna\n" + cls, true},
      {"quality", Scored("", 0, 3), TRatingType::QUALITY, "", "\n\n" + quality, true},
      {"both", Scored("A", 67.6, 3), TRatingType::QUALITY, "", "\n" + cls + "\n\n" + quality, true},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const TDataRowHint hint = DataRowHintText(test.Scoring, test.Rating, test.Raw);
    EXPECT_EQ(hint.Text, test.Text);
    EXPECT_EQ(hint.HasScoring, test.HasScoring);
  }
}

TEST(DataRowHintTest, TheHintStandsBesideTheCellInsideTheGrid) {
  const TDataRowHint plain{QStringLiteral("A long customer name"), false};
  const TDataRowHint scored{QStringLiteral("\nClass: A"), true};
  // Viewport 1000 wide, cells 30 high.
  const QRect left(100, 60, 175, 30);
  const QRect right(700, 60, 175, 30);

  // The arguments after the hint are the text width, the cell, the viewport width and the number
  // of scoring rows. A text of 175 just fits the cell of 175, so no hint is needed.
  EXPECT_FALSE(PlaceDataRowHint(plain, 175, left, 1000, 0).Shown); // the cell shows it whole
  EXPECT_FALSE(PlaceDataRowHint({}, 0, left, 1000, 0).Shown);

  TDataHintPlacement hint = PlaceDataRowHint(plain, 300, left, 1000, 0);
  ASSERT_TRUE(hint.Shown);
  EXPECT_FALSE(hint.PointsRight);
  // The hint starts at the cell's right edge, 100 + 175 = 275, and at half its height, 60 + 15 =
  // 75.
  EXPECT_EQ(hint.Rect, QRect(275, 75, 300, 56));
  EXPECT_EQ(hint.Callout, 11);

  hint = PlaceDataRowHint(plain, 300, right, 1000, 0);
  EXPECT_TRUE(hint.PointsRight);
  // Only 125 are free to the right of this cell, less than the 300 needed, so the hint ends at the
  // cell's left edge: 700 - 300 = 400.
  EXPECT_EQ(hint.Rect, QRect(400, 75, 300, 56));

  // Kept inside the grid on either side.
  EXPECT_EQ(PlaceDataRowHint(plain, 900, right, 1000, 0).Rect, QRect(0, 75, 700, 56));
  // The width is cut to 720, which ends the hint at 995, 5 short of the viewport's edge.
  EXPECT_EQ(PlaceDataRowHint(plain, 900, left, 1000, 0).Rect, QRect(275, 75, 720, 56));

  // Scoring: shown even where the cell is wide enough, 220 wide, 21 a line, no callout.
  hint = PlaceDataRowHint(scored, 50, left, 1000, 5);
  ASSERT_TRUE(hint.Shown);
  // Five scoring rows of 21 each give the height 105; the text width of 50 plays no part.
  EXPECT_EQ(hint.Rect, QRect(275, 75, 220, 105));
  EXPECT_EQ(hint.Callout, 0);

  // A text of more than 200 characters gets the tall hint.
  const TDataRowHint longText{QString(201, u'x'), false};
  EXPECT_EQ(PlaceDataRowHint(longText, 300, left, 1000, 0).Rect.height(), 400);
}

} // namespace
