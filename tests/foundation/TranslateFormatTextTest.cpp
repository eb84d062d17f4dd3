/*
 * Checks FormatText, which fills Delphi-style placeholders from a list of arguments, and
 * FormatPlaceholders, which reduces a format to a list of what it asks of each argument. A table
 * of formats goes through one parameterised test, and separate tests cover size limits, arguments
 * that run out and the comparison of two formats. Both functions use the same cap of 255 on a
 * width.
 */
#include "FormatText.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TFormatCase {
  const char* Format;
  std::vector<TFormatArg> Args;
  const char* Expected;
};

// Names the case by its format, line breaks escaped.
void PrintTo(const TFormatCase& c, std::ostream* os) {
  // Keeps a format with \r\n on one line of the test output.
  for (const char* p = c.Format; *p; ++p)
    *os << (*p == '\r' ? std::string("\\r") : *p == '\n' ? std::string("\\n") : std::string(1, *p));
}

class FormatTextCases : public testing::TestWithParam<TFormatCase> {};

TEST_P(FormatTextCases, FillsPlaceholders) {
  const TFormatCase& c = GetParam();
  EXPECT_EQ(FormatText(QString::fromUtf8(c.Format), c.Args), QString::fromUtf8(c.Expected))
      << c.Format;
}

// An explicit index also moves the position for what follows: in "%1:s then %s" the second
// placeholder takes argument 2, "c". Precision pads a whole number with zeros and leaves the sign
// uncounted, so -7 under %.3d is -007. %d prints a text argument as it is, and a % that starts no
// known placeholder stays in the text.
const TFormatCase Cases[] = {
    {"Getting deal list(%d/%d)", {3, 10}, "Getting deal list(3/10)"},
    {"File %s not found!", {"a.xls"}, "File a.xls not found!"},
    {"Code: %d\r\nMessage: %s", {404, "Not found"}, "Code: 404\r\nMessage: Not found"},
    {"Файл %s", {"отчёт"}, "Файл отчёт"},
    {"%1:s before %0:s", {"a", "b"}, "b before a"},
    {"%1:s then %s", {"a", "b", "c"}, "b then c"},
    {"%.2u:%.2u:%.2u", {1, 5, 42}, "01:05:42"},
    {"%5d|%-5d|", {42, 42}, "   42|42   |"},
    {"%.3d", {-7}, "-007"},
    {"%x %.4x", {255, 10}, "FF 000A"},
    {"%.2f", {2.345}, "2.35"},
    {"%f", {1.5}, "1.50"},
    {"%g", {0.1}, "0.1"},
    {"%.3s", {"abcdef"}, "abc"},
    {"%s", {7}, "7"},
    {"%s", {1.25}, "1.25"},
    {"%d", {"text"}, "text"},
    {"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
    {"%u", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
    {"100%% done", {}, "100% done"},
    {"50% off", {}, "50% off"},
    {"trailing %", {}, "trailing %"},
    {"%q is kept", {1}, "%q is kept"},
};
INSTANTIATE_TEST_SUITE_P(Delphi, FormatTextCases, testing::ValuesIn(Cases));

TEST(FormatText, WidthAndPrecisionAreCappedSoNoTextAsksForAHugeResult) {
  // Six digits are still read as a number and cut to 255: 254 fill characters plus the
  // one-character value. For %f the precision counts decimals, so 1.0 becomes "1." and 255 zeros,
  // 257 characters.
  const struct {
    const char* Format;
    TFormatArg Arg;
    QString Expected;
  } cases[] = {
      {"%0:999999s", "a", QString(254, u' ') + u'a'},
      {"%-999999s|", "a", u'a' + QString(254, u' ') + u'|'},
      {"%.999999d", 7, QString(254, u'0') + u'7'},
      {"%.999999f", 1.0, "1." + QString(255, u'0')},
      {"%256d", 1, QString(254, u' ') + u'1'},
      {"%255d", 1, QString(254, u' ') + u'1'},
      {"%.300s", QString(300, u'x'), QString(255, u'x')},
      // Seven digits make no placeholder: the text stays as written.
      {"%9999999s", "a", "%9999999s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(FormatText(QString::fromUtf8(c.Format), {c.Arg}), c.Expected);
  }
  // The attack that made a 2 KB translation file expand to 200 million characters.
  const QString format = QStringLiteral("%0:999999s").repeated(200);
  EXPECT_EQ(FormatText(format, {"x"}).size(), 200 * 255);
}

TEST(FormatText, PlaceholdersCompareWithTheirWidthsAndPrecisions) {
  // An unnumbered first placeholder equals an explicit index 0, and the letter's case does not
  // count. Alignment, width and precision do, after the cap: %300s and %255s are both 255 wide.
  const struct {
    const char* Key;
    const char* Translation;
    bool Same;
  } cases[] = {
      {"%s", "%0:s", true},     {"%5d|%-5d", "%0:5d|%1:-5d", true},
      {"%.2f", "%.2F", true},   {"%s", "%0:999999s", false},
      {"%s", "%.3s", false},    {"%5d", "%-5d", false},
      {"%5d", "%d", false},     {"%.2f", "%.3f", false},
      {"%300s", "%255s", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + " / " + c.Translation);
    EXPECT_EQ(FormatPlaceholders(QString::fromUtf8(c.Key)) ==
                  FormatPlaceholders(QString::fromUtf8(c.Translation)),
              c.Same);
  }
  // The order follows the argument, not the place in the text. %.3s comes after %0:5d and so takes
  // argument 1, which is listed twice because its two forms differ.
  EXPECT_EQ(FormatPlaceholders(u"%1:-8.2f %0:5d %.3s"), QStringList({"0:5d", "1:-8.2f", "1:.3s"}));
}

TEST(FormatText, NeverReadsPastItsArguments) {
  EXPECT_EQ(FormatText(u"%s and %s and %d", {"one"}), "one and %s and %d");
  EXPECT_EQ(FormatText(u"%5:s", {"a"}), "%5:s");
  EXPECT_EQ(FormatText(u"%s %n %p", {}), "%s %n %p");
}

TEST(FormatText, PlaceholdersAreListedByArgument) {
  EXPECT_EQ(FormatPlaceholders(u"Getting deal list(%d/%d)"), QStringList({"0:d", "1:d"}));
  // A translation may reorder its words: both sides ask for text in arguments 0 and 1.
  EXPECT_EQ(FormatPlaceholders(u"%1:s %0:s"), FormatPlaceholders(u"%s %s"));
  EXPECT_EQ(FormatPlaceholders(u"%s, %s"), QStringList({"0:s", "1:s"}));
  EXPECT_EQ(FormatPlaceholders(u"%0:s %0:s"), QStringList({"0:s"}));
  EXPECT_NE(FormatPlaceholders(u"Next %d small"), FormatPlaceholders(u"Next %s small"));
  EXPECT_TRUE(FormatPlaceholders(u"100%% and 50% off").isEmpty());
}

} // namespace
