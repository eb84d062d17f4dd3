/*
 * Checks how a spreadsheet's number or text becomes what the user sees under a number format code.
 * Tables of cases run through one parameterised test, and separate tests cover the built-in format
 * ids, telling date codes from number codes, the text section and the conversion of serials. Date
 * cases are offsets from Jan31, whose whole part is the day and whose fraction is the time. The
 * same day has a serial 1462 lower in the 1904 system.
 */
#include "SheetNumberFormat.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct TFormatCase {
  double Value;
  const char* Code;
  const char* Expected;
  bool Date1904 = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TFormatCase. A failure then reads "0.256 as 0%" instead of a dump of bytes.
void PrintTo(const TFormatCase& c, std::ostream* os) {
  *os << c.Value << " as " << c.Code;
}

class SheetNumberFormat : public testing::TestWithParam<TFormatCase> {};

TEST_P(SheetNumberFormat, ShowsTheValueAsTheUserSeesIt) {
  const TFormatCase& c = GetParam();
  EXPECT_EQ(FormatSheetNumber(c.Value, QString::fromUtf8(c.Code), c.Date1904, FormatSettings()),
            QString::fromUtf8(c.Expected));
}

// 2024-01-31 (a Wednesday) in the 1900 date system.
constexpr double Jan31 = 45322;

// Some results need a second look. The trailing comma in "#,##0," divides by a thousand, so
// 1234567 becomes 1234.567 and shows as 1,235. "##0.0E+0" keeps the exponent a multiple of three,
// giving 12.3E+3. A second section gets the value without its sign, so -5 shows as (5). The
// fraction code "# ?/?" is expected to give the plain decimal.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SheetNumberFormat,
    testing::Values(
        TFormatCase{std::numeric_limits<double>::quiet_NaN(), "General", "#NUM!"},
        TFormatCase{-std::numeric_limits<double>::infinity(), "0.00", "#NUM!"},
        TFormatCase{1234.5, "General", "1234.5"}, TFormatCase{0.1 + 0.2, "General", "0.3"},
        TFormatCase{-7, "General", "-7"}, TFormatCase{1.5e20, "General", "1.5E+20"},
        TFormatCase{1234.567, "0", "1235"}, TFormatCase{1234.567, "0.00", "1234.57"},
        TFormatCase{1234567.891, "#,##0", "1,234,568"},
        TFormatCase{1234567.891, "#,##0.00", "1,234,567.89"}, TFormatCase{999.5, "#,##0", "1,000"},
        TFormatCase{0.256, "0%", "26%"}, TFormatCase{0.256, "0.00%", "25.60%"},
        TFormatCase{-5, "0.00", "-5.00"}, TFormatCase{-5, "#,##0 ;(#,##0)", "(5)"},
        TFormatCase{0, "0;-0;\"zero\"", "zero"}, TFormatCase{12345, "0.00E+00", "1.23E+04"},
        TFormatCase{0.00012345, "0.00E+00", "1.23E-04"}, TFormatCase{12345, "##0.0E+0", "12.3E+3"},
        TFormatCase{1234567, "#,##0,", "1,235"}, TFormatCase{5, "\"Qty: \"0", "Qty: 5"},
        TFormatCase{5, "0\\ \\p\\c\\s", "5 pcs"},
        TFormatCase{123456789, "000-00-0000", "123-45-6789"}, TFormatCase{1.5, "0.0#", "1.5"},
        TFormatCase{1.25, "0.0#", "1.25"}, TFormatCase{0.5, "#.##", ".5"},
        TFormatCase{3, "00000", "00003"}, TFormatCase{5, "[Red]0.00", "5.00"},
        TFormatCase{1234.5, "[$\xe2\x82\xac-407] #,##0.00", "\xe2\x82\xac 1,234.50"},
        TFormatCase{1234.5, "_(* #,##0_)", " 1,235 "}, TFormatCase{0.5, "# ?/?", "0.5"}));

// The fraction 0.99999999 is under a millisecond short of midnight, so rounding to seconds must
// carry into the next day. Bracketed units do not wrap: 1.5 days are 36 hours in [h]. Next to
// hours or seconds "m" means minutes, elsewhere months. Values outside the calendar, -1 and 3e6,
// fall back to plain numbers.
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, SheetNumberFormat,
    testing::Values(
        TFormatCase{Jan31, "dd.mm.yyyy", "31.01.2024"},
        TFormatCase{Jan31, "d mmm yyyy", "31 Jan 2024"},
        TFormatCase{Jan31, "mmmm d, yyyy", "January 31, 2024"},
        TFormatCase{Jan31, "dddd", "Wednesday"}, TFormatCase{Jan31, "ddd yy-m-d", "Wed 24-1-31"},
        TFormatCase{Jan31, "mmmmm", "J"}, TFormatCase{Jan31, "[$-409]mmmm", "January"},
        TFormatCase{Jan31 + 0.75, "h:mm AM/PM", "6:00 PM"},
        TFormatCase{Jan31 + 0.25, "h:mm am/pm", "6:00 am"},
        TFormatCase{Jan31 + 0.75, "hh:mm:ss", "18:00:00"},
        TFormatCase{Jan31 + 0.75, "m/d/yyyy h:mm", "1/31/2024 18:00"},
        TFormatCase{Jan31 + 0.5 + 1.5 / 86400, "hh:mm:ss.0", "12:00:01.5"},
        TFormatCase{Jan31 + 0.99999999, "yyyy-mm-dd hh:mm:ss", "2024-02-01 00:00:00"},
        TFormatCase{1.5, "[h]:mm:ss", "36:00:00"}, TFormatCase{1.0 / 1440, "mm:ss", "01:00"},
        TFormatCase{1.0 / 1440, "[ss]", "60"}, TFormatCase{1, "yyyy-mm-dd", "1900-01-01"},
        TFormatCase{59, "yyyy-mm-dd", "1900-02-28"}, TFormatCase{61, "yyyy-mm-dd", "1900-03-01"},
        TFormatCase{0, "yyyy-mm-dd", "1904-01-01", true},
        TFormatCase{Jan31 - 1462, "dd.mm.yyyy", "31.01.2024", true},
        TFormatCase{-1, "dd.mm.yyyy", "-1"}, TFormatCase{3e6, "dd.mm.yyyy", "3000000"}));

TEST(SheetNumberFormatCodes, BuiltInFormatsShowAsTheirCodesSay) {
  const FormatSettings english;
  FormatSettings russian;
  // Formats 14 and 22 take their date part from these settings, while 15 has a fixed pattern of
  // its own.
  russian.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  russian.DateSeparator = u'.';
  russian.DecimalSeparator = u',';
  russian.ThousandSeparator = u'\u00a0';
  struct TBuiltInCase {
    int Id;
    // A reference is enough, as both settings are locals that outlive the loop.
    const FormatSettings& Settings;
    double Value;
    QString Expected;
  };
  for (const TBuiltInCase& c : {
           TBuiltInCase{0, english, 2.5, QStringLiteral("2.5")},
           TBuiltInCase{4, english, 1234.5, QStringLiteral("1,234.50")},
           TBuiltInCase{4, russian, 1234.5, QStringLiteral("1\u00a0234,50")},
           TBuiltInCase{10, english, 0.5, QStringLiteral("50.00%")},
           TBuiltInCase{14, english, Jan31, QStringLiteral("01/31/2024")},
           TBuiltInCase{14, russian, Jan31, QStringLiteral("31.01.2024")},
           TBuiltInCase{22, russian, Jan31 + 0.5, QStringLiteral("31.01.2024 12:00")},
           TBuiltInCase{15, english, Jan31, QStringLiteral("31-Jan-24")},
           TBuiltInCase{46, english, 1.25, QStringLiteral("30:00:00")},
           TBuiltInCase{49, english, 7, QStringLiteral("7")},
       })
    EXPECT_EQ(FormatSheetNumber(c.Value, BuiltInNumberFormat(c.Id, c.Settings), false, c.Settings),
              c.Expected)
        << "format " << c.Id;
  // An id without a built-in code gives an empty string, and Qt compares null and empty strings as
  // equal.
  EXPECT_EQ(BuiltInNumberFormat(163, english), QString());
}

TEST(SheetNumberFormatCodes, DateCodesAreToldFromNumberCodes) {
  for (const char* code :
       {"dd.mm.yyyy", "[h]:mm", "h:mm AM/PM", "mmm-yy", "yyyy;@", "[$-419]d mmmm"})
    EXPECT_TRUE(NumberFormatIsDateTime(QString::fromUtf8(code))) << code;
  // Each of these could mislead a plain search for date letters: the d in [Red], the quoted "day"
  // and the escaped \d are not date fields.
  for (const char* code :
       {"General", "0.00", "#,##0", "0.00E+00", "\"day\" 0", "[Red]0", "@", "0;\"d\"", "\\d0"})
    EXPECT_FALSE(NumberFormatIsDateTime(QString::fromUtf8(code))) << code;
}

TEST(SheetNumberFormatCodes, TextsShowThroughTheTextSection) {
  EXPECT_EQ(FormatSheetText(QStringLiteral("abc"), QStringLiteral("\"Name: \"@")),
            QStringLiteral("Name: abc"));
  EXPECT_EQ(FormatSheetText(QStringLiteral("abc"), QStringLiteral("0;0;0;\"<\"@\">\"")),
            QStringLiteral("<abc>"));
  // A code without a text section leaves the text as it is.
  EXPECT_EQ(FormatSheetText(QStringLiteral("abc"), QStringLiteral("0.00")), QStringLiteral("abc"));
}

TEST(SheetNumberFormatCodes, SerialsOfBothDateSystems) {
  // The result counts days from 1899-12-30, which agrees with 1900 serials from March 1900 on.
  // Earlier serials are one behind because that system counts a 29 February 1900: serial 1 becomes
  // 2.0, and 60 becomes 61.0, which is 1 March.
  EXPECT_EQ(SheetSerialToDateTime(Jan31, false), Jan31);
  EXPECT_EQ(SheetSerialToDateTime(Jan31 - 1462, true), Jan31);
  EXPECT_EQ(SheetSerialToDateTime(1, false), 2.0);   // 1900-01-01
  EXPECT_EQ(SheetSerialToDateTime(60, false), 61.0); // the 29 February that never was
  EXPECT_EQ(SheetSerialToDateTime(-1, false), std::nullopt);
  // 2958465 is 9999-12-31, so this is the first serial past the last supported day.
  EXPECT_EQ(SheetSerialToDateTime(2958466, false), std::nullopt);
}

} // namespace
