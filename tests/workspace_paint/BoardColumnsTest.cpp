#include "BoardColumns.h"
#include "BoardLayout.h"
#include "FixedTextMeasure.h"

#include <gtest/gtest.h>

namespace {

TEST(BoardColumnsTest, NamesAreCutTo29AndPaddedToTheLongestDisplayNamePlus3) {
  TFixedTextMeasure measure;
  const QString long40(40, u'a');
  const TBoardColumnTexts texts =
      BoardColumnTexts({"North", long40, "So"}, {"North", long40, "So"}, measure);
  ASSERT_EQ(texts.Cells.size(), 3u);
  // The longest cut name has 29 characters: every cell is 32 long.
  EXPECT_EQ(texts.Cells[1], QString(29, u'a') + "   ");
  EXPECT_EQ(texts.Cells[0], "North" + QString(27, u' '));
  EXPECT_EQ(texts.Cells[2].size(), 32);
  // Measured at size 16: 8 per character.
  EXPECT_EQ(texts.TagFloat, 29 * 8);
}

TEST(BoardColumnsTest, TheDisplayNameDecidesTheLongestAndTheCutNameIsMeasured) {
  TFixedTextMeasure measure;
  // A check-mark segment displays its parameter's name, longer than its own.
  const TBoardColumnTexts texts =
      BoardColumnTexts({u"\u2714"_qs, "Yes"}, {"Has delivery", "Yes"}, measure);
  EXPECT_EQ(texts.TagFloat, 8); // the one-character name behind the longest display name
  EXPECT_EQ(texts.Cells[0].size(), 15);
  EXPECT_EQ(texts.Cells[1], "Yes" + QString(12, u' '));
  // A name longer than the longest display name plus 2 gets no blanks.
  const TBoardColumnTexts unpadded =
      BoardColumnTexts({"abcdefgh"}, {u"\u2610"_qs}, measure);
  EXPECT_EQ(unpadded.Cells[0], "abcdefgh");
  EXPECT_TRUE(BoardColumnTexts({}, {}, measure).Cells.empty());
}

TEST(BoardColumnsTest, AKeptWidthWinsThenTheStoredWidthThenTheDefault) {
  EXPECT_EQ(BoardColumnWidth(420, 200), 420);
  EXPECT_EQ(BoardColumnWidth(std::nullopt, 199.6), 200);
  EXPECT_EQ(BoardColumnWidth(std::nullopt, 0), BoardLayout::ColumnWidth);
  EXPECT_EQ(BoardColumnWidth(std::nullopt, -5), 350);
}

} // namespace
