/*
 * Checks how delimited text becomes a table: bytes are decoded into a TFileText, TCsvReader finds
 * the delimiter and the column count and fills a TStringTable, and the tests compare its cells and
 * the returned statistics. Small cases list their expected rows. The larger tests read one text in
 * two ways and demand the same result: UTF-8 against UTF-16, many parts against one, a moved text
 * against a copied one. Generated texts come from fixed seeds, so a failure can be repeated.
 */
#include "CsvReader.h"

#include "CsvFixtures.h"
#include "QtPrinters.h"

#include <QStringEncoder>

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <random>

namespace {

using TRows = QList<QStringList>;

// Copies the cells into plain lists, which can be compared and printed as a whole. A table without
// rows gives an empty list, even if it has columns.
TRows RowsOf(const TStringTable& table) {
  TRows rows;
  for (qsizetype r = 0; r < table.RowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < table.ColumnCount(); ++c)
      row.append(table.CellText(r, c));
    rows.append(row);
  }
  return rows;
}

// Keeps the statistics beside the rows, since the table itself does not outlive ReadText.
struct TLoad {
  TCsvReadStats Stats;
  TRows Rows;
};

// Passes no part size, so the reader's default applies; the tests on part borders call TCsvReader
// themselves.
TLoad ReadText(const TFileText& text, QChar delimiter = TCsvReader::AutoDelimiter) {
  TStringTable table;
  const TCsvReadStats stats = TCsvReader(delimiter, u'"').Read(text, table);
  return {stats, RowsOf(table)};
}

// Goes through FromBytes, so the encoding has to be detected here as well before any line is
// split.
TLoad ReadBytes(const QByteArray& bytes, QChar delimiter = TCsvReader::AutoDelimiter) {
  return ReadText(TFileText::FromBytes(bytes, TFileText::DefaultLegacyCodePage), delimiter);
}

TLoad ReadFixture(const char* name) {
  return ReadText(TFileText::FromFile(CsvFixture(name), TFileText::DefaultLegacyCodePage));
}

struct TFixtureCase {
  const char* File;
  char16_t Delimiter;
  TRows Rows;
};

// gtest finds PrintTo through the namespace of its argument, so it has to stay in the same
// namespace as the type. A failure then names the file instead of dumping the bytes of the struct.
void PrintTo(const TFixtureCase& c, std::ostream* os) {
  *os << c.File;
}

class CsvFixture : public testing::TestWithParam<TFixtureCase> {};

TEST_P(CsvFixture, LoadsItsRows) {
  const TFixtureCase& c = GetParam();
  const TLoad load = ReadFixture(c.File);
  EXPECT_EQ(load.Stats.Delimiter, QChar(c.Delimiter));
  EXPECT_EQ(load.Rows, c.Rows);
  EXPECT_EQ(load.Stats.Rows, c.Rows.size());
}

// In one_column.csv nothing splits the lines; the semicolon is then reported as the delimiter and
// each line is one cell.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvFixture,
    testing::Values(
        TFixtureCase{"semicolon.csv",
                     u';',
                     {{"Date", "Manager", "Amount"},
                      {"01.02.2023", "Ann", "10.5"},
                      {"02.02.2023", "Bob", "7"},
                      {"03.02.2023", "Eve", "3"}}},
        // Commas inside quotes stay in the values; doubled quotes become one.
        TFixtureCase{"quoted_comma.csv",
                     u',',
                     {{"Name", "City", "Note"},
                      {"Ann", "Paris", "a;b"},
                      {"Bob", "Rome", "say \"hi\""},
                      {"Eve", "Oslo", ""}}},
        TFixtureCase{"partly_quoted_comma.csv",
                     u',',
                     {{"Name", "City", "Amount"},
                      {"Ann Lee", "Paris", "5"},
                      {"Bob Roe", "Rome", "7"},
                      {"Eve", "Oslo", "9"}}},
        // Blanks inside values do not outweigh the comma.
        TFixtureCase{"comma_blanks.csv",
                     u',',
                     {{"Name", "Visits", "Deals"},
                      {"Ann Lee", "5", "7"},
                      {"Bob Roe", "6", "8"},
                      {"Eve Fox", "1", "2"}}},
        // Trimming keeps the tabs of empty first and last cells.
        TFixtureCase{"tab_empty_edges.csv",
                     u'\t',
                     {{"Name", "City", "Amount"},
                      {"", "Paris", "5"},
                      {"Bob", "Rome", ""},
                      {"", "", ""},
                      {"Eve", "Oslo", "9"}}},
        TFixtureCase{"header_trailing_delimiter.csv",
                     u';',
                     {{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}},
        // A CR LF file: a bare LF inside a field reads as a blank.
        TFixtureCase{"crlf_bare_lf.csv",
                     u';',
                     {{"Name", "Comment"},
                      {"Ann", "first second"},
                      {"Bob", "plain"},
                      {"Eve", "quoted break"}}},
        // An LF file with one CR LF inside a quoted field keeps its lines.
        TFixtureCase{
            "lf_quoted_crlf.csv",
            u';',
            {{"Name", "Comment"}, {"Ann", "first second"}, {"Bob", "plain"}, {"Eve", "last"}}},
        TFixtureCase{"one_column.csv", u';', {{"Name"}, {"Ann"}, {"Bob"}, {"Eve"}}},
        TFixtureCase{"utf16le.csv",
                     u'\t',
                     {{"Город", "Сумма"}, {"Москва", "10"}, {"Казань", "20"}, {"Омск", "30"}}}));

struct TEncodingCase {
  const char* File;
  const char* Encoding;
};

void PrintTo(const TEncodingCase& c, std::ostream* os) {
  *os << c.File;
}

class CsvEncoding : public testing::TestWithParam<TEncodingCase> {};

// The first 127 bytes are ASCII; the Cyrillic values come later.
TEST_P(CsvEncoding, DecodesTheWholeFile) {
  // The checked cells lie in different rows and columns, so taking the file for plain ASCII after
  // its first bytes would fail here.
  const TLoad load = ReadFixture(GetParam().File);
  EXPECT_EQ(load.Stats.Encoding, GetParam().Encoding);
  ASSERT_EQ(load.Rows.size(), 4);
  EXPECT_EQ(load.Rows[0][0], "Date");
  EXPECT_EQ(load.Rows[0].size(), 16);
  EXPECT_EQ(load.Rows[1][1], "Анна");
  EXPECT_EQ(load.Rows[2][9], "АО Лес");
  EXPECT_EQ(load.Rows[3][12], "третий");
}

INSTANTIATE_TEST_SUITE_P(Files, CsvEncoding,
                         testing::Values(TEncodingCase{"utf8.csv", "UTF-8"},
                                         TEncodingCase{"utf8_bom.csv", "UTF-8"},
                                         TEncodingCase{"windows1251.csv", "windows-1251"}));

TEST(CsvReader, DetectsInTheWindowAThirdIntoTheFile) {
  // A header and 1000 rows: the window is lines 333 to 433. Only its lines have four fields.
  QByteArray bytes = "A;B;C\n";
  // The titles are index 0, so the row with number N has index N and line number N + 1. A third of
  // the 1001 lines is 333, where the window starts.
  for (int line = 1; line <= 1000; ++line)
    bytes += QByteArray::number(line) + (line >= 333 && line <= 433 ? ";x;y;z\n" : ";x;y\n");
  const TLoad load = ReadBytes(bytes);
  EXPECT_EQ(load.Stats.Lines, 1001);
  EXPECT_EQ(load.Stats.Columns, 4);
  ASSERT_EQ(load.Rows.size(), 101);
  EXPECT_EQ(load.Rows.front(), QStringList({"333", "x", "y", "z"}));
  EXPECT_EQ(load.Rows.back(), QStringList({"433", "x", "y", "z"}));
  EXPECT_EQ(load.Stats.DroppedLines, 900);
  EXPECT_EQ(load.Stats.FirstDroppedLine, 1);
}

TEST(CsvReader, KeepsEveryRowOfALongFile) {
  QByteArray bytes = "N;Name;Amount\n";
  // The first and last columns have a new value in each row, while the middle one repeats 97
  // names, so both kinds of column are filled over a long file.
  for (int row = 1; row <= 200000; ++row)
    bytes += QByteArray::number(row) + ";Имя " + QByteArray::number(row % 97) + ";" +
             QByteArray::number(row * 3) + "\n";
  TStringTable table;
  TCsvReader(TCsvReader::AutoDelimiter, u'"')
      .Read(TFileText::FromBytes(bytes, TFileText::DefaultLegacyCodePage), table);
  ASSERT_EQ(table.RowCount(), 200001);
  // Row 0 holds the titles, so index and number agree. Row 200000 must read 200000, Имя 83 and
  // 600000, since 200000 % 97 is 83.
  for (const int row : {1, 87381, 87382, 200000}) {
    EXPECT_EQ(table.CellText(row, 0), QString::number(row));
    EXPECT_EQ(table.CellText(row, 1), QStringLiteral("Имя %1").arg(row % 97));
    EXPECT_EQ(table.CellText(row, 2), QString::number(row * 3));
  }
}

TEST(CsvReader, CountsDroppedLines) {
  const TLoad load = ReadFixture("wrong_field_counts.csv");
  EXPECT_EQ(load.Rows, TRows({{"A", "B", "C"}, {"1", "2", "3"}, {"6", "7", "8"}}));
  EXPECT_EQ(load.Stats.DroppedLines, 2);
  EXPECT_EQ(load.Stats.FirstDroppedLine, 3);
}

TEST(CsvReader, FewerThanThreeLinesLoadNothing) {
  const TLoad load = ReadFixture("two_lines.csv");
  // The lines are counted even though none is loaded. The minimum of three goes with detection:
  // given an explicit delimiter, two lines do load, as
  // AnExplicitDelimiterTakesTheColumnsOfTheFirstRecord shows.
  EXPECT_EQ(load.Stats.Lines, 2);
  EXPECT_TRUE(load.Rows.isEmpty());
}

// Name is printed on a failure, and CsvLineEdges also makes a test name of it. There it has to
// stay unique after each character that is not a letter or digit has become an underscore.
struct TTextCase {
  const char* Name;
  QByteArray Bytes;
  TRows Rows;
};

void PrintTo(const TTextCase& c, std::ostream* os) {
  *os << c.Name;
}

class CsvText : public testing::TestWithParam<TTextCase> {};

TEST_P(CsvText, SplitsIntoRows) {
  EXPECT_EQ(ReadBytes(GetParam().Bytes).Rows, GetParam().Rows);
}

// Some rows show rules that the names only hint at. In the blank-separated case "4  5 6" has two
// blanks in a row, which makes four fields, so the line is dropped, while the trailing blanks of
// "1 2 3  " are trimmed and it stays. In "1;2;" the empty third field is ignored and the line
// keeps its two columns. An empty line inside quotes is not skipped: each of the two breaks in
// "x\n\ny" becomes one blank, which gives x and y with two blanks between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvText,
    testing::Values(TTextCase{"empty lines are skipped",
                              "A;B\n\n1;2\n   \r\n3;4\n",
                              {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
                    TTextCase{"records are trimmed, fields are not",
                              "  A; B \n1 ;2\t\n 3;4 \n",
                              {{"A", " B"}, {"1 ", "2"}, {"3", "4"}}},
                    TTextCase{"a quote inside a value is literal",
                              "Size;Name\n27\";Screen\n24\";Monitor \"X\"\n",
                              {{"Size", "Name"}, {"27\"", "Screen"}, {"24\"", "Monitor \"X\""}}},
                    TTextCase{"blanks around quoted fields",
                              "A,B\n \"a, b\" , \"c\"\n\"d\",e\n",
                              {{"A", "B"}, {"a, b", "c"}, {"d", "e"}}},
                    TTextCase{"text after a closing quote is kept",
                              "A;B\n\"a\"b;c\nd;e\n",
                              {{"A", "B"}, {"ab", "c"}, {"d", "e"}}},
                    TTextCase{"a quote that never closes is literal",
                              "A;B\n\"x;1\n2;3\n4;5\n",
                              {{"A", "B"}, {"\"x", "1"}, {"2", "3"}, {"4", "5"}}},
                    TTextCase{"quoted line breaks span lines",
                              "A;B\n1;\"x\n\ny\"\n2;z\n3;w\n",
                              {{"A", "B"}, {"1", "x  y"}, {"2", "z"}, {"3", "w"}}},
                    TTextCase{"blank-separated values with trailing blanks",
                              "a b c\n1 2 3  \n4  5 6\n7 8 9\n",
                              {{"a", "b", "c"}, {"1", "2", "3"}, {"7", "8", "9"}}},
                    TTextCase{"a trailing delimiter on data lines",
                              "A;B\n1;2;\n3;4\n5;6;\n",
                              {{"A", "B"}, {"1", "2"}, {"3", "4"}, {"5", "6"}}},
                    TTextCase{
                        "CR line ends", "A;B\r1;2\r3;4\r", {{"A", "B"}, {"1", "2"}, {"3", "4"}}}));

// Characters beyond ASCII at the start and the end of lines, fields and the file, read from UTF-8
// with and without a byte-order mark.
class CsvLineEdges : public testing::TestWithParam<std::tuple<TTextCase, bool>> {};

TEST_P(CsvLineEdges, KeepEveryCharacter) {
  const auto& [c, marked] = GetParam();
  // EF BB BF is the byte-order mark in UTF-8. In the U+FEFF case the marked text therefore starts
  // with the character twice, and both have to go for the first cell to read A.
  const QByteArray bytes = (marked ? QByteArray("\xef\xbb\xbf") : QByteArray()) + c.Bytes;
  const TLoad load = ReadBytes(bytes);
  EXPECT_EQ(load.Stats.Encoding, "UTF-8");
  EXPECT_EQ(load.Rows, c.Rows);
  // A line that holds nothing but U+FEFF counts as empty, not as a line with a wrong field count.
  // Within a line, as before the 6, the character is kept.
  EXPECT_EQ(load.Stats.DroppedLines, 0);
}

// Combine runs each of the six texts without and with the mark, twelve tests in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLineEdges,
    testing::Combine(
        testing::Values(
            TTextCase{"accented letters",
                      "Émile;Café\nÅsa;Zoë\nØle;Ñandú\n",
                      {{"Émile", "Café"}, {"Åsa", "Zoë"}, {"Øle", "Ñandú"}}},
            TTextCase{"a Cyrillic header",
                      "Дата;Менеджер;Сумма\n01.02.2023;Анна;10\n02.02.2023;Борис;7\n",
                      {{"Дата", "Менеджер", "Сумма"},
                       {"01.02.2023", "Анна", "10"},
                       {"02.02.2023", "Борис", "7"}}},
            TTextCase{"four-byte characters, CR LF",
                      "😀;x€\r\n€y;😀\r\n𝄞;𝄞\r\n",
                      {{"😀", "x€"}, {"€y", "😀"}, {"𝄞", "𝄞"}}},
            TTextCase{"blanks around the characters are trimmed, no-break spaces kept",
                      " \tЯ;ж \n\u00a0a;b\u00a0\nЮ;ю\t\n",
                      {{"Я", "ж"}, {"\u00a0a", "b\u00a0"}, {"Ю", "ю"}}},
            TTextCase{"quoted fields and the last line without its end",
                      "\"Ж\";\"ё\"\n\"ц\";щ\nы;\"э\"",
                      {{"Ж", "ё"}, {"ц", "щ"}, {"ы", "э"}}},
            // A U+FEFF that starts a line (a file joined on) is dropped as it is in detection.
            TTextCase{"U+FEFF at the start of lines",
                      "\ufeffA;B\n1;2\n\ufeff3;4\n\ufeff\n5;\ufeff6\n",
                      {{"A", "B"}, {"1", "2"}, {"3", "4"}, {"5", QStringLiteral("\ufeff6")}}}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<TTextCase, bool>>& info) {
      // gtest accepts only letters, digits and underscores in these names and wants them unique.
      // "accented letters" becomes accented_letters, and the suffix tells the run with the mark
      // from the one without.
      std::string name = std::get<0>(info.param).Name;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      return name + (std::get<1>(info.param) ? "_marked" : "");
    });

// The usual CRM export: quoted notes hold line breaks, blanks and the delimiter.
QByteArray NotesExport(int records, const char* delimiter) {
  // Each record takes three lines of the file. With a semicolon, record 1 starts with 1;"Call
  // back; then; 1, goes on with the line sent the offer, and ends with asked for ""terms""";10.
  // Split without regard to the quotes, its first line would have four fields instead of three.
  QByteArray bytes = QByteArray("Id") + delimiter + "Note" + delimiter + "Amount\r\n";
  for (int i = 1; i <= records; ++i)
    bytes += QByteArray::number(i) + delimiter + "\"Call back" + delimiter + " then" + delimiter +
             " " + QByteArray::number(i) + "\r\nsent the offer\r\nasked for \"\"terms\"\"\"" +
             delimiter + QByteArray::number(i * 10) + "\r\n";
  return bytes;
}

TEST(CsvReader, DetectsOverRecordsWithQuotedLineBreaks) {
  // Five records fit one window; four hundred put it a third into the file, in mid-record.
  for (const int records : {5, 400})
    for (const char* delimiter : {";", ",", "\t"}) {
      SCOPED_TRACE(testing::Message() << records << " records, delimiter " << delimiter);
      const TLoad load = ReadBytes(NotesExport(records, delimiter));
      EXPECT_EQ(load.Stats.Delimiter, QChar(delimiter[0]));
      EXPECT_EQ(load.Stats.Columns, 3);
      EXPECT_EQ(load.Stats.DroppedLines, 0);
      // The titles come on top of the records, so the last record has the index records.
      ASSERT_EQ(load.Rows.size(), records + 1);
      EXPECT_EQ(load.Rows[0], QStringList({"Id", "Note", "Amount"}));
      // The first arg fills both %1 with the delimiter. Each CR LF within the note has become a
      // single blank, and the doubled quotes are single again.
      EXPECT_EQ(load.Rows[records], QStringList({QString::number(records),
                                                 QStringLiteral("Call back%1 then%1 %2 sent the "
                                                                "offer asked for \"terms\"")
                                                     .arg(QChar(delimiter[0]))
                                                     .arg(records),
                                                 QString::number(records * 10)}));
    }
}

// A CSV text of random records: fields beyond ASCII, quoted fields with delimiters, quotes and
// line breaks, blanks at the edges, U+FEFF, empty lines and lines of another field count.
QString RandomCsv(std::mt19937& random) {
  // Since the lone quote and all four delimiters are among the pieces, a field that is not quoted
  // as a whole may still open a quote or split into more fields.
  static const QStringList pieces = {"a", "Я", "é", "𝄞",  "€",  " ",    "\u00a0", "\ufeff",
                                     "1", ",", "|", "\t", "\"", "\"\"", "x y",    "Ж"};
  static const QStringList lineEnds = {"\n", "\r\n", "\r"};
  const auto pick = [&](const QStringList& list) { return list[int(random() % list.size())]; };
  const QString delimiter = pick({";", ",", "\t", "|"});
  const QString lineEnd = pick(lineEnds);
  // Two to five columns; with a single one there would be no delimiter to find.
  const int columns = 2 + int(random() % 4);
  QString text;
  // Three to 42 lines, because detection loads nothing from fewer than three. Quoted breaks and
  // extra line ends may add to that.
  for (int line = 0, lines = 3 + int(random() % 40); line < lines; ++line) {
    // About one line in eight gets a field too many, which gives the reader lines to drop.
    const int fields = random() % 8 == 0 ? columns + 1 : columns;
    for (int f = 0; f < fields; ++f) {
      if (f > 0)
        text += delimiter;
      QString field;
      for (int n = int(random() % 5); n > 0; --n)
        field += pick(pieces);
      if (random() % 3 == 0) {
        // The quotes within must be doubled before the outer ones are added, or the outer ones
        // would be doubled as well.
        field.replace(u'"', QStringLiteral("\"\""));
        // Half of the quoted fields end with a line break and a delimiter inside the quotes, where
        // neither may split anything.
        field = "\"" + field + (random() % 2 ? lineEnd + delimiter : QString()) + "\"";
      }
      text += field;
    }
    // About one line in ten is followed by a second line end of any kind. That gives an empty line
    // in most cases, but a CR followed by an LF forms a single CR LF.
    text += random() % 10 == 0 ? lineEnd + pick(lineEnds) : lineEnd;
  }
  return text;
}

QByteArray Utf16Bytes(const QString& text, QStringConverter::Encoding encoding, bool marked) {
  // Without the mark, the reader has to recognise UTF-16 from the text alone.
  QStringEncoder encoder(encoding, marked ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
  return encoder.encode(text);
}

// The same text read from UTF-8 and from UTF-16 gives the same table.
TEST(CsvReader, Utf8AndUtf16ReadAlike) {
  QList<QString> texts;
  // The call below needs the leading :: because the test class CsvFixture, declared above in this
  // namespace, hides the function of the same name.
  for (const char* file : {"semicolon.csv", "quoted_comma.csv", "crlf_bare_lf.csv",
                           "lf_quoted_crlf.csv", "tab_empty_edges.csv", "wrong_field_counts.csv",
                           "utf8.csv", "comma_blanks.csv", "header_trailing_delimiter.csv"})
    texts.append(
        TFileText::FromFile(::CsvFixture(file), TFileText::DefaultLegacyCodePage).ToString());
  texts.append(QString::fromUtf8(NotesExport(400, ";")));
  // mt19937 gives the same sequence for the same seed on every platform, so the 300 texts are the
  // same in each run.
  std::mt19937 random(14);
  for (int i = 0; i < 300; ++i)
    texts.append(RandomCsv(random));

  // Unmarked UTF-16 is tried in little-endian order only.
  const struct {
    QStringConverter::Encoding Encoding;
    bool Marked;
  } utf16s[] = {{QStringConverter::Utf16LE, true},
                {QStringConverter::Utf16BE, true},
                {QStringConverter::Utf16LE, false}};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.left(200).toStdString());
    const TLoad utf8 = ReadBytes(text.toUtf8());
    // Ends the test at once: if the UTF-8 bytes were taken for something else, the comparisons
    // below would have no valid reference.
    ASSERT_EQ(utf8.Stats.Encoding, "UTF-8");
    for (const auto& utf16 : utf16s) {
      const TLoad other = ReadBytes(Utf16Bytes(text, utf16.Encoding, utf16.Marked));
      ASSERT_TRUE(other.Stats.Encoding.startsWith("UTF-16"));
      // Nothing here says what the right rows are, only that both encodings lead to the same ones;
      // the fixed expectations are in the cases above.
      EXPECT_EQ(other.Rows, utf8.Rows);
      EXPECT_EQ(other.Stats.Delimiter, utf8.Stats.Delimiter);
      EXPECT_EQ(other.Stats.Lines, utf8.Stats.Lines);
      EXPECT_EQ(other.Stats.DroppedLines, utf8.Stats.DroppedLines);
      EXPECT_EQ(other.Stats.FirstDroppedLine, utf8.Stats.FirstDroppedLine);
    }
  }
}

// Each column's distinct values in the order of their ids, with their occurrences.
QList<QStringList> Dictionaries(const TStringTable& table) {
  QList<QStringList> dictionaries;
  for (int c = 0; c < table.ColumnCount(); ++c) {
    const TStringColumn& column = table.Column(c);
    QStringList values;
    // Ids run from 0 to DistinctCount() - 1 without gaps. A value Ann that occurs twice gives
    // "Ann×2", and its place in the list is its id.
    for (TStringColumn::TId id = 0; id < column.DistinctCount(); ++id)
      values.append(column.Value(id).toString() + u'\u00d7' +
                    QString::number(column.Occurrences(id)));
    dictionaries.append(values);
  }
  return dictionaries;
}

// Texts whose records cross the borders of small parts in every way: quoted line breaks, a quoted
// field longer than many parts, a quote that never closes in the middle, empty lines, dropped
// lines, CR LF files with bare LFs, CR-only files and a text whose first parts hold no row.
QList<QByteArray> PartBorderTexts() {
  QList<QByteArray> texts = {NotesExport(40, ";"), NotesExport(40, ",")};
  // The quoted field is 5000 + 1 + 3000 = 8001 characters long and has a line break inside, so
  // even parts of 1000 begin and end within it several times over.
  QByteArray longField = "A;B;C\n1;\"" + QByteArray(5000, 'x') + "\n" + QByteArray(3000, 'y') +
                         "\";3\n2;b;3\n4;\"\n\n\";5\n";
  texts.append(longField);
  QByteArray unterminated = "A;B\n";
  // Each record has a quoted break, except number 90, which opens a quote and does not close it on
  // its line. A part that starts after it cannot tell from its own text whether it begins inside
  // quotes.
  for (int i = 0; i < 200; ++i)
    unterminated += QByteArray::number(i) + (i == 90 ? ";\"open\n" : ";\"x\ny\"\n");
  texts.append(unterminated);
  QByteArray mixed = "A;B;C\r\n";
  // The first column repeats seven values. Every fifth record has a bare LF in its second field,
  // every eleventh is followed by an empty line, and of the others every thirteenth has a field
  // too many: record 13 is 6;Я;;extra, four fields against three.
  for (int i = 0; i < 300; ++i)
    mixed += QByteArray::number(i % 7) + (i % 5 == 0 ? ";bare\nlf;" : ";Я;") +
             (i % 11 == 0   ? "\r\n\r\n"
              : i % 13 == 0 ? ";extra\r\n"
                            : "\r\n");
  texts.append(mixed);
  // Works on a copy. Only the CR LF pairs become CR; the bare LFs inside the fields stay.
  texts.append(QByteArray(mixed).replace("\r\n", "\r"));
  // The first parts hold no row: empty lines and records of other field counts come before the
  // titles.
  texts.append("\r\n\r\n  \r\nnote\r\nnote;a;b;c\r\n" + NotesExport(40, ";"));
  // Another seed than in Utf8AndUtf16ReadAlike, so these are other texts.
  std::mt19937 random(41);
  for (int i = 0; i < 100; ++i)
    texts.append(RandomCsv(random).toUtf8());
  return texts;
}

TEST(CsvReader, PartsReadAsTheWhole) {
  for (const QByteArray& bytes : PartBorderTexts()) {
    SCOPED_TRACE(bytes.left(200).toStdString());
    for (const bool utf16 : {false, true}) {
      const TFileText text = TFileText::FromBytes(
          utf16 ? Utf16Bytes(QString::fromUtf8(bytes), QStringConverter::Utf16LE, true) : bytes,
          TFileText::DefaultLegacyCodePage);
      // size_t(-1) is the largest value of the type, so the whole text fits into one part. This
      // reading is the reference for all part sizes.
      TStringTable whole;
      const TCsvReadStats wholeStats =
          TCsvReader(TCsvReader::AutoDelimiter, u'"', size_t(-1)).Read(text, whole);
      // The sizes go from borders packed as densely as possible to parts that hold many records of
      // the smaller texts.
      for (const size_t partSize : {1, 5, 64, 1000}) {
        SCOPED_TRACE(testing::Message() << "parts of " << partSize << (utf16 ? ", UTF-16" : ""));
        TStringTable parts;
        const TCsvReadStats stats =
            TCsvReader(TCsvReader::AutoDelimiter, u'"', partSize).Read(text, parts);
        EXPECT_EQ(RowsOf(parts), RowsOf(whole));
        // Equal rows are not enough: the ids must also be given in the order in which the values
        // first appear in the whole text, and the occurrences must add up over the parts.
        EXPECT_EQ(Dictionaries(parts), Dictionaries(whole));
        EXPECT_EQ(stats.Lines, wholeStats.Lines);
        EXPECT_EQ(stats.Rows, wholeStats.Rows);
        EXPECT_EQ(stats.DroppedLines, wholeStats.DroppedLines);
        // A part sees only its own lines, so this number is right only if the lines of the parts
        // before it are added.
        EXPECT_EQ(stats.FirstDroppedLine, wholeStats.FirstDroppedLine);
      }
    }
  }
}

// A text passed by move gives its memory back behind each wave of parts, a shared one keeps it;
// what they read must not change. The texts span many pages and waves: quoted line breaks across
// part ends, empty lines, a quoted field longer than a wave and a quote that never closes.
TEST(CsvReader, ATextPassedByMoveReadsAsACopy) {
  QByteArray notes = NotesExport(12000, ";");
  // Searching for the line end together with the number and the delimiter finds the start of
  // record 6000 and not an amount or a note with that number. An empty line and one of blanks go
  // in before it.
  notes.insert(notes.indexOf("\r\n6000;"), "\r\n\r\n  \r\n");
  // An extra record in front of the real 7000. Its note has 200000 characters, with a CR LF put in
  // place of two of them near the start, so it covers about four parts of 50000 and nearly fifty
  // of 4096.
  const QByteArray longNote =
      "\r\n7000;\"" + QByteArray(200000, 'x').replace(999, 2, "\r\n") + "\";1";
  notes.insert(notes.indexOf("\r\n7000;"), longNote);
  // Made from the finished notes, so it has the empty lines and the long note too. The quote
  // opened before record 9000 is what sets the two texts apart.
  QByteArray unterminated = notes;
  unterminated.insert(unterminated.indexOf("\r\n9000;"), "\r\n9000;\"open;1");
  for (const QByteArray& bytes : {notes, unterminated}) {
    for (const bool utf16 : {false, true}) {
      SCOPED_TRACE(testing::Message() << bytes.size() << " bytes" << (utf16 ? ", UTF-16" : ""));
      // Builds a new text on each call. The result is a temporary, so Read gets it by move, while
      // the named text below is passed as a copy.
      const auto text = [&] {
        // A deep copy, so that the text holds its storage alone.
        return TFileText::FromBytes(
            utf16 ? Utf16Bytes(QString::fromUtf8(bytes), QStringConverter::Utf16LE, true)
                  : QByteArray(bytes.constData(), bytes.size()),
            TFileText::DefaultLegacyCodePage);
      };
      // Kept for the whole round: it gives the reference, is read again for each part size, and is
      // compared with the input at the end.
      const TFileText copied = text();
      TStringTable whole;
      const TCsvReadStats wholeStats =
          TCsvReader(TCsvReader::AutoDelimiter, u'"', size_t(-1)).Read(copied, whole);
      for (const size_t partSize : {4096, 50000}) {
        SCOPED_TRACE(testing::Message() << "parts of " << partSize);
        TStringTable moved;
        const TCsvReadStats stats =
            TCsvReader(TCsvReader::AutoDelimiter, u'"', partSize).Read(text(), moved);
        // Were memory given back too early, before a record that runs on into the next part was
        // complete, the rows would differ here.
        EXPECT_EQ(RowsOf(moved), RowsOf(whole));
        EXPECT_EQ(stats.Rows, wholeStats.Rows);
        EXPECT_EQ(stats.Lines, wholeStats.Lines);
        EXPECT_EQ(stats.DroppedLines, wholeStats.DroppedLines);
        EXPECT_EQ(stats.FirstDroppedLine, wholeStats.FirstDroppedLine);
        // A text passed as a copy shares its storage with the caller's, which must stay whole.
        TStringTable fromCopy;
        TCsvReader(TCsvReader::AutoDelimiter, u'"', partSize).Read(copied, fromCopy);
        EXPECT_EQ(RowsOf(fromCopy), RowsOf(whole));
      }
      // Three readings have gone over this text by now, two of them in parts, and it must still
      // hold each character.
      EXPECT_EQ(copied.ToString(), QString::fromUtf8(bytes));
    }
  }
}

TEST(CsvReader, AnExplicitDelimiterTakesTheColumnsOfTheFirstRecord) {
  // Two lines would be too few for detection, but the delimiter is given, and the record a,b sets
  // the count to 2.
  const TLoad load = ReadBytes("a,b\n1,2\n", u',');
  EXPECT_EQ(load.Rows, TRows({{"a", "b"}, {"1", "2"}}));
}

TEST(CsvDetectDelimiter, NothingSplitsGivesSemicolonAndOneColumn) {
  // No candidate occurs in any line, so the answer is the fallback and not a result of the scores.
  const TCsvDelimiter d = DetectDelimiter({"abc", "def", "ghi"}, u'"');
  EXPECT_EQ(d.Delimiter, u';');
  EXPECT_EQ(d.Columns, 1);
}

TEST(CsvDetectDelimiter, WeightsDecideBetweenCandidates) {
  // ";" splits two lines into 3 (score 20), "," two lines into 2 (score 6).
  const TCsvDelimiter d = DetectDelimiter({"a;b;c", "a,b", "d;e;f,g"}, u'"');
  EXPECT_EQ(d.Delimiter, u';');
  EXPECT_EQ(d.Columns, 3);
}

// The comma also gives three fields, in two of the lines: "1,5 2,5 3" falls into 1, 5 2 and 5 3.
// The blank gives three in all of them, titles included, and therefore wins.
TEST(CsvDetectDelimiter, BlankWinsWhenItSplitsMoreLines) {
  // Decimal commas in a blank-separated file.
  const TCsvDelimiter d = DetectDelimiter({"X Y Z", "1,5 2,5 3", "4,1 5 6,25"}, u'"');
  EXPECT_EQ(d.Delimiter, u' ');
  EXPECT_EQ(d.Columns, 3);
}

} // namespace
