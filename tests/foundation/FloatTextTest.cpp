/*
 * Checks that text becomes a number only when the whole of it is one, written with the separator
 * given by the caller. Outer spaces, a sign and an exponent are accepted; grouping, hexadecimal
 * and incomplete forms give no value.
 */
#include "FloatText.h"

#include <QString>
#include <gtest/gtest.h>

#include <optional>

TEST(FloatText, ReadsNumbersWithTheGivenDecimalSeparator) {
  struct Case {
    const char16_t* Text;
    char16_t Separator;
    std::optional<double> Expected;
  };
  // 1e999 is well formed but exceeds the range of a double, so it gives no value instead of
  // infinity.
  const Case cases[] = {
      {u"12.50", u'.', 12.5},
      {u"12,50", u',', 12.5},
      {u"12,50", u'.', std::nullopt},
      {u" -3 ", u'.', -3},
      {u"+.5", u'.', 0.5},
      {u"5.", u'.', 5},
      {u"1.5E3", u'.', 1500},
      {u"2e-2", u'.', 0.02},
      {u"1,234.5", u'.', std::nullopt},
      {u"1 000", u'.', std::nullopt},
      {u".", u'.', std::nullopt},
      {u"-", u'.', std::nullopt},
      {u"1e", u'.', std::nullopt},
      {u"abc", u'.', std::nullopt},
      {u"1e999", u'.', std::nullopt},
      {u"", u'.', std::nullopt},
      {u"0x10", u'.', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString());
    EXPECT_EQ(TryTextToFloat(QString::fromUtf16(c.Text), QChar(c.Separator)), c.Expected);
  }
}
