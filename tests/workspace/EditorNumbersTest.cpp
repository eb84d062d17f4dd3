/*
 * Checks how typed text becomes a number and how a number becomes cell text. Reading accepts a
 * comma or a point under either format, while showing follows the user's separator. Two kinds of
 * "no number" must stay apart: an empty box stores the marker, an unreadable text gives an empty
 * optional and stores nothing.
 */
#include "EditorNumbers.h"
#include "EditorTestSupport.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

namespace {

struct TTypedCase {
  const char* Text;
  std::optional<double> Value; // as a box or cell stores it; none when nothing is stored
};

class TypedNumberTest : public testing::TestWithParam<TTypedCase> {};

TEST_P(TypedNumberTest, ReadsTheSameUnderEnglishAndRussianSettings) {
  const TTypedCase& c = GetParam();
  for (const FormatSettings& format : {EnglishFormat(), RussianFormat()})
    EXPECT_EQ(ReadNumberOrNoValue(QString::fromUtf8(c.Text), format), c.Value)
        << c.Text << " with decimal separator " << QString(format.DecimalSeparator).toStdString();
}

// Spaces around a number are ignored, but a space inside it is not taken as grouping, and two
// separators in one text are refused. An exponent is fine as long as the result is finite: 1e3
// gives 1000, 1e400 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Editor, TypedNumberTest,
    testing::Values(TTypedCase{"12,5", 12.5}, TTypedCase{"12.5", 12.5},
                    TTypedCase{" -3.25 ", -3.25}, TTypedCase{"", NoValueFloat},
                    TTypedCase{"  ", NoValueFloat}, TTypedCase{"abc", std::nullopt},
                    TTypedCase{"nan", std::nullopt}, TTypedCase{"inf", std::nullopt},
                    TTypedCase{"-inf", std::nullopt}, TTypedCase{"1e400", std::nullopt},
                    TTypedCase{"1,5.2", std::nullopt}, TTypedCase{"1 000", std::nullopt},
                    TTypedCase{"1e3", 1000.0}));

TEST(EditorNumbers, AnEmptyTextIsNoNumberWhereAValueIsRequired) {
  EXPECT_EQ(ReadTypedNumber(u"", EnglishFormat()), std::nullopt);
  EXPECT_EQ(ReadTypedNumber(u"7", RussianFormat()), 7.0);
}

TEST(EditorNumbers, ShownInTheUsersFormatAndEmptyForTheMarker) {
  EXPECT_EQ(NumberCellText(12.5, RussianFormat()), QStringLiteral("12,5"));
  EXPECT_EQ(NumberCellText(12.5, EnglishFormat()), QStringLiteral("12.5"));
  EXPECT_EQ(NumberCellText(1234567.25, EnglishFormat()), QStringLiteral("1234567.25"));
  EXPECT_EQ(NumberCellText(NoValueFloat, EnglishFormat()), QString());
  const FormatSettings russian = RussianFormat();
  // The fraction .0625 is a power of two, so the value is exact in binary and the round trip can
  // be compared with plain equality.
  EXPECT_EQ(ReadTypedNumber(NumberCellText(-1234.0625, russian), russian), -1234.0625);
}

// Empty text counts as 0 here, not as missing. 3000000000 is over the 32-bit limit of 2147483647,
// which is itself accepted; -9876543 is refused although it would fit.
TEST(EditorNumbers, WholeNumbersInRangeOnly) {
  const struct {
    const char* Text;
    std::optional<int32_t> Value;
  } cases[] = {{"5", 5},
               {"-12", -12},
               {"", 0},
               {"2.5", std::nullopt},
               {"abc", std::nullopt},
               {"3000000000", std::nullopt},
               {"-9876543", std::nullopt},
               {"2147483647", 2147483647}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadTypedInteger(QString::fromUtf8(c.Text)), c.Value) << c.Text;
}

} // namespace
