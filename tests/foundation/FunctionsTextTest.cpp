/*
 * Checks text helpers against tables of inputs and expected results. Routines that turn one string
 * into another share a single loop; those with other arguments, result types or extra checks bring
 * a case table and loop of their own. Value mismatches don't stop a test, so one run reports each
 * wrong row together with its input.
 */
#include "ovFunctions.h"

#include <gtest/gtest.h>

namespace {

struct TTextCase {
  QString Input;
  QString Expected;
};

// A plain function pointer carries no default arguments, so a routine fits here only if its whole
// signature is QString(const QString&).
void ExpectEach(const std::vector<TTextCase>& ACases, QString (*ARoutine)(const QString&)) {
  for (const TTextCase& c : ACases)
    EXPECT_EQ(ARoutine(c.Input), c.Expected) << "input: " << c.Input.toStdString();
}

// A '<' opens a tag that runs to the next '>': "x<<y>z" loses "<<y>". An unclosed tag swallows the
// rest of the text, while a '>' with no open tag is ordinary text.
TEST(Functions, StripTags) {
  ExpectEach({{"a<b>c", "ac"},
              {"<p>Hi</p> <br/>there", "Hi there"},
              {"a<bc", "a"},
              {"a>b", "a>b"},
              {"x<<y>z", "xz"},
              {"", ""}},
             StripTags);
}

// Each control character or quote becomes one blank and blanks are not merged, so the tab and
// quote before c leave two. Tags vanish without a blank.
TEST(Functions, ToPlainLineBlanksControlsAndQuotesButKeepsLineFeeds) {
  ExpectEach({{"a\r\nb\t\"c\"<i>d</i>", "a \nb  c d"}, {"plain", "plain"}}, ToPlainLine);
}

// The '&' becomes " and " with blanks of its own, which doubles those already around it.
TEST(Functions, StripSpecialChars) {
  ExpectEach({{"\"Tom & Jerry\"/№1!", "Tom  and  Jerry 1"}, {"ok", "ok"}}, StripSpecialChars);
}

// Text of blanks and tabs counts as empty; other text comes back untrimmed.
TEST(Functions, BlankToQuotes) {
  ExpectEach({{"", "\"\""}, {"  \t", "\"\""}, {" a ", " a "}}, BlankToQuotes);
}

// Leading dots must go after the separators: "..\..\etc" first becomes "....etc", then "etc". In
// the other order "..etc" would remain. Trailing dots stay, and an empty name comes back empty
// instead of raising.
TEST(Functions, ValidFileNameRemovesWhatCannotStandInAName) {
  ExpectEach({{"Report 2024.kdx", "Report 2024.kdx"},
              {"Deals: *?<>|", "Deals: *?<>|"},
              {"a/b\\c", "abc"},
              {"..\\..\\etc", "etc"},
              {"../secret", "secret"},
              {".hidden", "hidden"},
              {"a.b.", "a.b."},
              {"x\ty\nz\x7f", "xyz"},
              {"", ""}},
             ValidFileName);
}

// U+E0041 takes two UTF-16 units, so characters must be judged by code point; the emoji is also
// such a pair and has to survive. In the fourth row the dot leads the name only once the mark
// before it is gone.
TEST(Functions, ValidFileNameRemovesFormatCharactersThatDisguiseAName) {
  ExpectEach({{u"Report\u202Eslx.exe"_qs, "Reportslx.exe"},
              {u"a\u200Bb\uFEFFc\u2066d\u200Ee"_qs, "abcde"},
              {u"x"_qs + QString::fromUcs4(U"\U000E0041") + u"y"_qs, "xy"},
              {u"\u202E.hidden"_qs, "hidden"},
              {u"Отчёт 😀.xlsx"_qs, u"Отчёт 😀.xlsx"_qs}},
             ValidFileName);
}

// The limit is 255 bytes of UTF-8, not characters: "я" takes 2 bytes, so 127 fit (254), and the
// emoji takes 4, so 63 fit (252). A short extension is kept and the stem is cut, 250 + 5 for
// ".xlsx"; an overlong extension is cut like the rest.
TEST(Functions, ValidFileNameCutsLongNamesBetweenCharacters) {
  const QString a(300, u'a');
  const struct {
    QString Input;
    QString Expected;
  } cases[] = {
      {QString(255, u'a'), QString(255, u'a')},
      {a, QString(255, u'a')},
      {QString(200, u'я'), QString(127, u'я')},
      {u"😀"_qs.repeated(100), u"😀"_qs.repeated(63)},
      {a + ".xlsx", QString(250, u'a') + ".xlsx"},
      {u"я"_qs.repeated(200) + ".kdx", u"я"_qs.repeated(125) + ".kdx"},
      {a + ".an-extension-too-long", QString(255, u'a')},
      {QString(254, u'a') + u"я"_qs, QString(254, u'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input.toStdString());
    const QString name = ValidFileName(c.Input);
    EXPECT_EQ(name, c.Expected);
    EXPECT_LE(name.toUtf8().size(), 255);
    // A high surrogate at the end would be half of a split emoji.
    EXPECT_FALSE(name.back().isHighSurrogate());
  }
}

// Unlike an empty name, one that loses all its characters raises an exception.
TEST(Functions, ValidFileNameRejectsNamesWithNothingLeft) {
  for (const QString name : {".", "..", "...", "///", "\\", "\x01", "\u202E\u200B"})
    EXPECT_THROW(ValidFileName(name), Exception) << name.toStdString();
}

// The search resumes behind each match, so "aa" is found once in "aaa". An empty part counts as 0.
TEST(Functions, CountOccurrencesDoesNotOverlap) {
  const struct {
    QString Part;
    QString Text;
    int Expected;
  } cases[] = {{"aa", "aaa", 1}, {"ab", "abab", 2}, {"x", "abc", 0}, {"", "abc", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CountOccurrences(c.Part, c.Text), c.Expected) << c.Part.toStdString();
}

// Items are separated by '|' and are not trimmed. Empty items must be skipped, because an empty
// string is contained in any text.
TEST(Functions, ContainsAnyOfIgnoresCaseButNotBlanks) {
  const struct {
    QString Text;
    QString List;
    bool Expected;
  } cases[] = {{"Moscow office", "paris|MOSCOW", true},
               {"Привет мир", "МИР", true},
               {"abc", "x|y", false},
               {"abc", "", false},
               {"abc", "x||y|", false},
               {"abc", " b", false},
               {"abc", "c|c", true}};
  for (const auto& c : cases)
    EXPECT_EQ(ContainsAnyOf(c.Text, c.List), c.Expected)
        << c.Text.toStdString() << " / " << c.List.toStdString();
}

// A blank goes between a small letter or digit and the capital after it. A run of capitals is not
// divided, so "UTMSource" stays whole.
TEST(Functions, SplitCamelCase) {
  ExpectEach({{"DealStage", "Deal Stage"},
              {"ID", "ID"},
              {"dealID", "deal ID"},
              {"UTMSource", "UTMSource"},
              {"Field1Name", "Field1 Name"},
              {"СтадияСделки", "Стадия Сделки"},
              {"Deal Stage", "Deal Stage"},
              {"", ""}},
             SplitCamelCase);
}

// Positive values get two decimals below 10, one below 100, none below 1000, then an exponent. The
// value before rounding picks the decimals, hence 9.999 gives "10.00" and 99.96 gives "100.0".
// Negative values are rounded to three digits but shown with two decimals: -45.678 becomes -45.7,
// then "-45.70". A result of zero loses its minus sign.
TEST(Functions, FormatSignificant) {
  const struct {
    double Value;
    QString Expected;
  } cases[] = {
      {0, "0.00"},        {3.14159, "3.14"},  {9.999, "10.00"},    {0.125, "0.13"},
      {0.012345, "0.01"}, {0.004, "0.00"},    {0.005, "0.01"},     {45.678, "45.7"},
      {99.96, "100.0"},   {123.456, "123"},   {999.4, "999"},      {999.6, "1E3"},
      {1234, "1.23E3"},   {1500, "1.5E3"},    {12345.6, "1.23E4"}, {-45.678, "-45.70"},
      {-500, "-500.00"},  {-1234, "-1.23E3"}, {-0.001, "0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatSignificant(c.Value), c.Expected) << c.Value;
  EXPECT_EQ(FormatSignificant(2.5, u','), QStringLiteral("2,50"));
  EXPECT_EQ(FormatSignificant(1234, u','), QStringLiteral("1,23E3"));
}

// A colour is light when red + 2 × green + blue exceeds 400; 0x656464 just passes with 101 + 200 +
// 100 = 401.
TEST(Functions, IsLightColor) {
  EXPECT_TRUE(IsLightColor(0xFFFFFFFF));
  EXPECT_FALSE(IsLightColor(0xFF000000));
  EXPECT_FALSE(IsLightColor(0xFF646464)); // 100 + 200 + 100 is not above 400
  EXPECT_TRUE(IsLightColor(0xFF656464));
  EXPECT_TRUE(IsLightColor(0x00FFFFFF)); // alpha plays no part
  EXPECT_TRUE(IsLightColor(0xFF00C900)); // green counts twice: 2 × 201
  EXPECT_FALSE(IsLightColor(0xFF00C800));
}

// The limits found here begin with 15 or 50; a limit of 100 gives an empty string, the same as no
// limit at all.
TEST(Functions, GetSQLLimit) {
  ExpectEach({{"select * from t limit 50", "50"},
              {"select * from t LIMIT 15", "15"},
              {"select * from t LIMIT 150 offset 3", "150"},
              {"SELECT a FROM t LIMIT 50\nOFFSET 5", "50"},
              {"select * from t limit 500", "500"},
              {"select * from t limit 100", ""},
              {"select * from t", ""}},
             GetSQLLimit);
}

// Only a number behind the keyword is replaced, so "select 15" stays, and the keyword keeps its
// case. The inner "limit 15" is followed by ')' and is passed over; where two limits both qualify,
// the first is replaced.
TEST(Functions, ReplaceSQLLimit) {
  const struct {
    QString SQL;
    QString NewLimit;
    QString Expected;
  } cases[] = {
      {"select 15 as x from t LIMIT 15", "100", "select 15 as x from t LIMIT 100"},
      {"select * from (select * from x limit 15) y limit 15", "7",
       "select * from (select * from x limit 15) y limit 7"},
      {"a limit 50 b limit 50", "9", "a limit 9 b limit 50"},
      {"a limit 150 offset 2", "20", "a limit 20 offset 2"},
      {"select * from t", "10", "select * from t"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceSQLLimit(c.SQL, c.NewLimit), c.Expected) << c.SQL.toStdString();
}

} // namespace
