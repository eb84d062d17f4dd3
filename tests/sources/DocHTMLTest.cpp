/*
 * Feeds small HTML pages to TDocHTML and checks which table is read, how its rows are filtered and
 * how the character set is chosen. The page cases each write one page and compare either the rows
 * or the error text. A separate test shows that the document remembers its character set between
 * loads. The last one calls ScanHtmlTable directly with very long input.
 */
#include "DocHTML.h"
#include "HtmlTableScan.h"

#include "QtPrinters.h"
#include "TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Without a character set the content type still gets a parameter, "; x", so the page counts as
// HTML but declares no encoding. The body is left open for the caller to add to.
QString Head(const char* ACharset) {
  return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html%1\">"
                        "</head><body>")
      .arg(ACharset ? QStringLiteral("; charset=") + QString::fromLatin1(ACharset)
                    : QStringLiteral("; x"));
}

QByteArray Utf8Page(const QString& ABody) {
  return (Head("utf-8") + ABody + QStringLiteral("</body></html>")).toUtf8();
}

// The table's rows, cells joined by "|".
QStringList Rows(const TStringTable& ATable) {
  QStringList rows;
  for (qsizetype r = 0; r < ATable.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < ATable.ColumnCount(); ++c)
      cells << ATable.CellText(r, c);
    rows << cells.join(u'|');
  }
  return rows;
}

// One page and its outcome. A case with no rows must name its LoadError; one with rows leaves it
// empty, which is also what a successful load has to report.
struct TPageCase {
  const char* Name;
  QByteArray Bytes;
  QStringList Rows; // empty: the load fails
  QString LoadError = {};
};

void PrintTo(const TPageCase& c, std::ostream* os) {
  *os << c.Name;
}

// AMark puts a byte order mark in front, so the same text can be tested with and without it.
QByteArray Encoded(const QString& AText, const char* AEncoding, bool AMark) {
  QStringEncoder encoder(AEncoding, AMark ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
  return encoder.encode(AText);
}

// Cyrillic text, because a wrongly chosen encoding would change it, while plain Latin letters
// would read the same in most.
const QString CityTable = QStringLiteral("<table><tr><th>Город</th><th>Сумма</th></tr>"
                                         "<tr><td>Москва</td><td>5</td></tr></table>");
const QStringList CityRows{QStringLiteral("Город|Сумма"), QStringLiteral("Москва|5")};

// The last table that has an end tag wins, and it runs from the nearest start before that tag, so
// of nested tables the inner one, "x", is read. In the merged case the first row sets three
// columns; the rows with colspan, with rowspan and four cells, and with only empty cells go, while
// "x||z" stays. Tags and entities inside cells are not translated. A declared UTF-16 is checked
// against the bytes, so UTF-8 text under that name still loads.
const TPageCase PageCases[] = {
    {"HeaderAndDataRows",
     Utf8Page("<table border=1>\n<TR class=\"h\"><TH>Name</TH><th>Sum</th></TR>\n"
              "<tr><td align=right>Anna</td><td>5</td></tr></table>"),
     {"Name|Sum", "Anna|5"}},
    {"TheLastOfSeveralTables",
     Utf8Page("<table><tr><td>first</td></tr></table><p><table id=2><tr><td>last</td></tr>"
              "<tr><td>row</td></tr></table>"),
     {"last", "row"}},
    {"ATableWithoutItsEndIsPassedOver",
     Utf8Page("<table><tr><td>closed</td></tr></table><table><tr><td>open</td></tr>"),
     {"closed"}},
    {"NestedTablesEndAtTheFirstEndTag",
     Utf8Page("<table><tr><td>a</td><td><table><tr><td>x</td></tr></table></td></tr></table>"),
     {"x"}},
    {"MergedExtraAndEmptyRowsAreLeftOut",
     Utf8Page("<table><tr><td>A</td><td>B</td><td>C</td></tr>"
              "<tr><td colspan=2>wide</td><td>1</td></tr>"
              "<tr><td rowspan=2>1</td><td>2</td><td>3</td><td>4</td></tr>"
              "<tr><td></td><td></td><td></td></tr>"
              "<tr><td>x</td><td></td><td>z</td></tr></table>"),
     {"A|B|C", "x||z"}},
    {"CellsAreKeptAsWritten",
     Utf8Page("<table><tr><td>R&amp;D</td><td><b>bold</b></td></tr><tr><td> a "
              "</td><td>&lt;</td></tr></table>"),
     {"R&amp;D|<b>bold</b>", " a |&lt;"}},
    {"Windows1251", Encoded(Head("windows-1251") + CityTable, "windows-1251", false), CityRows},
    {"NoCharsetIsUtf8", (Head(nullptr) + CityTable).toUtf8(), CityRows},
    {"Utf16WithItsMark", Encoded(Head("utf-16") + CityTable, "UTF-16LE", true), CityRows},
    {"Utf16WithoutAMark", Encoded(Head("utf-16") + CityTable, "UTF-16LE", false), CityRows},
    {"DeclaredUtf16ThatIsUtf8", (Head("utf-16") + CityTable).toUtf8(), CityRows},
    {"UnknownCharset",
     (Head("klingon-8") + CityTable).toUtf8(),
     {},
     "Unknown character set klingon-8"},
    {"NoContentType", "<html><table><tr><td>a</td></tr></table></html>", {}, "Not an HTML page"},
    {"NoTable", Utf8Page("<p>nothing</p>"), {}, "No data"},
    {"ATableWithoutRows", Utf8Page("<table><td>a</td></table>"), {}, "No data"},
};

class DocHTMLPage : public testing::TestWithParam<TPageCase> {};

TEST_P(DocHTMLPage, Loads) {
  QTemporaryDir dir;
  const QString path = dir.filePath("page.html");
  WriteBytes(path, GetParam().Bytes);
  TDocHTML document;
  const bool loaded = document.LoadFromFile(path);
  // An empty Rows list stands for a load that must fail, so no separate flag is needed.
  EXPECT_EQ(loaded, !GetParam().Rows.isEmpty());
  EXPECT_EQ(document.LoadError(), GetParam().LoadError);
  if (loaded) {
    EXPECT_EQ(Rows(document.GetData()), GetParam().Rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, DocHTMLPage, testing::ValuesIn(PageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DocHTML, ReloadKeepsTheCharsetOfTheLoad) {
  QTemporaryDir dir;
  QFile file(dir.filePath("page.htm"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Encoded(Head("windows-1251") + CityTable, "windows-1251", false));
  file.close();
  TDocHTML document;
  // A reload needs an earlier load to give it the file.
  EXPECT_FALSE(document.Reload());
  ASSERT_TRUE(document.LoadFromFile(file.fileName()));
  EXPECT_EQ(document.Encoding(), "windows-1251");
  // The page loses its declaration: a reload still reads it as the load did.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Encoded(CityTable, "windows-1251", false));
  file.close();
  // As a first load, a page with no content type would be refused, as the NoContentType case
  // shows.
  ASSERT_TRUE(document.Reload());
  EXPECT_EQ(Rows(document.GetData()), CityRows);
}

// Pages that would make a backtracking pattern search slow stay a single pass.
TEST(HtmlTableScan, HostilePagesEndWithTheRightAnswer) {
  // None of the starts is closed by its own ">", so there is no table. A search that ran to the
  // end from each start would take about 20000 times 20000 steps, which would show in the run
  // time.
  const QString starts = QStringLiteral("<table").repeated(20000);
  EXPECT_FALSE(ScanHtmlTable(starts + QStringLiteral("</table>")).Found);
  // The rows have no end tags: the table itself is found, but none of its rows counts.
  const QString rows = QStringLiteral("<table>") + QStringLiteral("<tr><td>").repeated(20000) +
                       QStringLiteral("</table>");
  const THtmlTable table = ScanHtmlTable(rows);
  EXPECT_TRUE(table.Found);
  EXPECT_EQ(table.RowsFound, 0);
  const THtmlTable cells =
      ScanHtmlTable(QStringLiteral("<table><tr>") + QStringLiteral("<td>1</td>").repeated(20000) +
                    QStringLiteral("</tr></table>"));
  EXPECT_EQ(cells.Columns, 20000);
  // Cells counts single cells, not rows, so one row of 20000 gives 20000 entries.
  EXPECT_EQ(cells.Cells.size(), 20000U);
}

} // namespace
