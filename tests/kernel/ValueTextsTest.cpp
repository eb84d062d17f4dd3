/*
 * Checks the texts made from numbers, durations, changes and ratio values against exact strings,
 * blanks included. The free functions get their separators from the format passed in, either Dot()
 * or Comma(). The ratio tests use a fixture instead, whose TFinance supplies the currency and the
 * decimal separator and whose parameters turn a sum into a duration.
 */
#include "ValueTexts.h"
#include "KernelFin.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// Given by its code point, as in the source a no-break space looks just like a plain blank.
const QString Nbsp = QString(QChar(0x00A0));

// The defaults are expected to be a decimal point and a comma between thousands, as in
// "1,234,567.89".
FormatSettings Dot() {
  return FormatSettings();
}

FormatSettings Comma() {
  FormatSettings format;
  format.DecimalSeparator = u',';
  format.ThousandSeparator = u' ';
  return format;
}

} // namespace

// Three significant digits are kept, so 56789 becomes 56.8 K, and a blank follows even without a
// unit. 999999 is taken as 0.999999 million and rounds to 1.00 M. A value that rounds to zero
// loses its sign, as -0.001 shows. The early change of unit starts above 990, which still prints
// in full.
TEST(FormatShortNumber, AbbreviatesThousandsToTrillions) {
  struct TCase {
    double Value;
    const char* Text;
  } cases[] = {
      {1234, "1.23 K "},   {56789, "56.8 K "}, {999999, "1.00 M "}, {12.5, "12.5 "},
      {-5000, "-5.00 K "}, {990, "990 "},      {0, "0 "},           {2.5e9, "2.50 B "},
      {3e12, "3.00 T "},   {1.234, "1.23 "},   {-0.001, "0 "},      {NaN, "- "},
      {Inf, "∞ "},         {-Inf, "-∞ "},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatShortNumber(c.Value, Dot()), QString::fromUtf8(c.Text)) << c.Value;
  // Within 1% below a threshold the larger unit is taken.
  EXPECT_TRUE(FormatShortNumber(995, Dot()).endsWith(" K "));
  EXPECT_EQ(FormatShortNumber(1234, Comma()), "1,23 K ");
  EXPECT_EQ(FormatShortNumber(12.5, Comma()), "12,5 ");
}

// A year counts 365 days and a month 30: 400 days leave 35 after the year, hence "1y 1m", and the
// rest is dropped. Exactly 30 days stay "30d". With Hms set, hours are the largest unit, and units
// that are zero are skipped, as in "100h 5s". The letter m stands for months or minutes, depending
// on its neighbour.
TEST(FormatDuration, ShowsTheTwoLargestUnits) {
  struct TCase {
    bool Hms;
    double Seconds;
    const char* Text;
  } cases[] = {
      {false, 400 * 86400.0 + 3 * 3600, "1y 1m"},
      {false, 31 * 86400.0, "1m 1d"},
      {false, 30 * 86400.0, "30d"},
      {false, 90061, "1d 1h"},
      {false, 61, "1m 1s"},
      {false, -3600, "-1h"},
      {false, 0, ""},
      {false, NaN, ""},
      {false, Inf, ""},
      {true, 3600, "1h"},
      {true, 7325, "2h 2m"},
      {true, -7325, "-2h 2m"},
      {true, 59, "59s"},
      {true, 100 * 3600.0 + 5, "100h 5s"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatDuration(c.Hms, c.Seconds, Dot()), QString::fromUtf8(c.Text))
        << c.Hms << " " << c.Seconds;
}

TEST(FormatChangeArrow, ShowsTheDirectionAndThePercent) {
  struct TCase {
    double Value;
    QString Text;
  } cases[] = {
      {0.1234, "▲" + Nbsp + "12.3%"},
      {1.5, "▲" + Nbsp + "150 %"},
      {-0.25, "▼" + Nbsp + "25.0%"},
      {0, "▲" + Nbsp + "0.00%"},
      {10, "▲" + Nbsp + "1000%"},
      // A change of a hundred times and more shows its whole integer part.
      {100, "▲10000%"},
      {-123.456, "▼12345%"},
      {2500.7, "▲250070%"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatChangeArrow(c.Value, Dot()), c.Text) << c.Value;
  EXPECT_EQ(FormatChangeArrow(0.1234, Comma()), "▲" + Nbsp + "12,3%");
  EXPECT_EQ(FormatChangeArrow(1.5, Comma()), "▲" + Nbsp + "150 %");
}

class RatioTextsTest : public ::testing::Test {
protected:
  void SetUp() override {
    FFin.SetCurrencyString("$");
    // Set here so that the expected decimal points do not depend on the default of the TFinance.
    FFin.FormatSet().DecimalSeparator = u'.';
    FDuration.SetParameterType(TParameterType::ptNumerical);
    FDuration.SetFieldType(TFieldType::ftDuration);
    FHms.SetParameterType(TParameterType::ptNumerical);
    FHms.SetFieldType(TFieldType::ftDurationHms);
    FCount.SetRatioType(TRatioType::Count);
    FSum.SetRatioType(TRatioType::Sum);
  }

  // Declared first because the members below are built from it and must be destroyed before it.
  TFinance FFin;
  TParameter FDuration{FFin};
  TParameter FHms{FFin};
  TRatio FCount{&FFin};
  TRatio FSum{&FFin};
};

TEST_F(RatioTextsTest, RatioValueWithSymbolPercentOrDuration) {
  EXPECT_EQ(FormatRatioValue(nullptr, true, 5), "");
  // Two blanks stand before the symbol: the short number ends with one, and the symbol brings
  // another.
  EXPECT_EQ(FormatRatioValue(&FCount, true, 1234), "1.23 K  pc");
  EXPECT_EQ(FormatRatioValue(&FCount, false, 12), "12 ");
  EXPECT_EQ(FormatRatioValue(&FSum, true, 12.5), "12.5  $");
  // An allocation is a percentage, so the percent sign replaces the currency.
  FSum.SetDividedBy(TDivideByType::Allocation);
  EXPECT_EQ(FormatRatioValue(&FSum, true, 12.5), "12.5 %");
  // Taken back, so that the duration cases that follow are not treated as percentages.
  FSum.SetDividedBy(TDivideByType::None);
  FSum.SetUserSumParameter(&FDuration);
  EXPECT_EQ(FormatRatioValue(&FSum, true, 90061), "1d 1h");
  FSum.SetUserSumParameter(&FHms);
  EXPECT_EQ(FormatRatioValue(&FSum, true, 7325), "2h 2m");
  // A count over a duration column is a number.
  FCount.SetUserSumParameter(&FDuration);
  EXPECT_EQ(FormatRatioValue(&FCount, false, 3), "3 ");
}

// The percentage is the change over the base: 120 against 100 gives +20%. A base of 0 gives
// infinity, and so does a huge rise such as 2 to 2001, which would be 99950%. Equal values give a
// bare "+0", and a missing value a dash.
TEST_F(RatioTextsTest, ChangeWithAmountAndPercent) {
  struct TCase {
    double Current;
    double Base;
    const char* Text;
  } cases[] = {
      {120, 100, "+20 pc (+20%)"},  {0, 5, "-5 pc (-100%)"},
      {5, 0, "+5 pc (+∞)"},         {100, 100, "+0"},
      {2001, 2, "+2.00 K pc (+∞)"}, {NaN, 5, "-"},
      {80, 100, "-20 pc (-20%)"},   {100.5, 100, "+0.5 pc (+0%)"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatChange(FCount, c.Current, c.Base), QString::fromUtf8(c.Text))
        << c.Current << " " << c.Base;
  FSum.SetUserSumParameter(&FDuration);
  EXPECT_EQ(FormatChange(FSum, 7200, 3600), "+1h (+100%)");
}

TEST(NumberTexts, PlainGroupedAndCurrency) {
  EXPECT_EQ(NumberText(1234.5, Dot()), "1234.5");
  EXPECT_EQ(NumberText(1234.5, Comma()), "1234,5");
  // In binary the sum is slightly above 0.3, so a text with all digits would show the error.
  EXPECT_EQ(NumberText(0.1 + 0.2, Dot()), "0.3");
  // The last number is the count of decimals.
  EXPECT_EQ(FormatFloatNumber(12.345, 3, 1, Dot()), "12.3");
  EXPECT_EQ(FormatFloatNumber(1234567.891, 12, 2, Dot()), "1,234,567.89");
  EXPECT_EQ(FormatFloatNumber(-1234567.891, 12, 2, Comma()), "-1 234 567,89");
  FormatSettings rouble = Comma();
  rouble.CurrencyString = "₽";
  EXPECT_EQ(FormatCurrency(1500, rouble), "1 500,00 ₽");
  FormatSettings german = Comma();
  german.ThousandSeparator = u'.';
  EXPECT_EQ(FormatFloatNumber(1234.5, 12, 2, german), "1.234,50");
}
