/*
 * Checks how grids turn into text for the clipboard, for CSV files and for reports. GridToText
 * reads Qt models and DataGridToText reads a raw table through a list of rows and a list of
 * columns; both end each field with the separator and each line with CR LF. Fill and Table build
 * the inputs, and the options choose the separator and whether formula-like fields are guarded. A
 * scoped switch decides whether identifiers become link formulas or plain numbers.
 */
#include "GridText.h"
#include "StringTable.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A string grid of rows of texts under the column titles.
void Fill(QStandardItemModel& AModel, const QStringList& ATitles,
          const std::vector<QStringList>& ARows) {
  AModel.setColumnCount(int(ATitles.size()));
  AModel.setHorizontalHeaderLabels(ATitles);
  for (const QStringList& texts : ARows) {
    QList<QStandardItem*> items;
    for (const QString& text : texts)
      items << new QStandardItem(text);
    // The model takes ownership of the items created above, so they need no deletion here.
    AModel.appendRow(items);
  }
}

// The second value turns on the guard for fields that a spreadsheet would run as formulas; only
// Report leaves it off.
const TGridTextOptions Clipboard{u'\t', true};
const TGridTextOptions Csv{u';', true};
const TGridTextOptions Report{u';', false};

TEST(GridText, RatiosLinesStartWithTheFixedColumnAndEndWithTheSeparator) {
  QStandardItemModel fixed;
  Fill(fixed, {" Segment "}, {{"Anna"}, {"Boris"}});
  QStandardItemModel ratios;
  Fill(ratios, {"Count", "Won"}, {{" 3 ", "✔"}, {"2", "☐"}});
  // The fixed model supplies the first cell of each line. Spaces around titles and texts are
  // trimmed, a check mark becomes 1 and an empty box 0.
  EXPECT_EQ(GridToText(ratios, Clipboard, &fixed),
            "Segment\tCount\tWon\t\r\nAnna\t3\t1\t\r\nBoris\t2\t0\t\r\n");
}

TEST(GridText, AnEmptyGridGivesNoText) {
  QStandardItemModel empty;
  EXPECT_EQ(GridToText(empty, Clipboard), QString());
  // Titles without rows also give an empty text: a header line is not written alone.
  QStandardItemModel titlesOnly;
  Fill(titlesOnly, {"Count"}, {});
  EXPECT_EQ(GridToText(titlesOnly, Clipboard), QString());
  EXPECT_EQ(DataGridToText(TStringTable(), {}, {{"Name", 0, {}}}, Clipboard), QString());
}

TEST(GridText, FieldsStayOnOneLineAndInOneCell) {
  struct TCase {
    QString Cell;
    TGridTextOptions Options;
    QString Written;
  };
  // A separator or line break inside a field would split the cell, so each such character becomes
  // one space; CR LF therefore leaves two. A semicolon stays when the separator is a tab.
  for (const TCase& c : std::vector<TCase>{{"a\tb", Clipboard, "a b"},
                                           {"a;b", Csv, "a b"},
                                           {"a;b", Clipboard, "a;b"},
                                           {"a\r\nb", Clipboard, "a  b"},
                                           {"line\nbreak", Csv, "line break"}}) {
    QStandardItemModel grid;
    Fill(grid, {"T"}, {{c.Cell}});
    const QString sep(c.Options.Separator);
    EXPECT_EQ(GridToText(grid, c.Options), "T" + sep + "\r\n" + c.Written + sep + "\r\n")
        << c.Cell.toStdString();
  }
}

TEST(GridText, FieldsThatWouldRunInASpreadsheetAreGuarded) {
  struct TCase {
    QString Field;
    QString Guarded;
  };
  // A leading =, @, + or - gets an apostrophe unless a signed number follows. So -5, +7% and -1,5
  // stay as they are, while -1.2.3 is no number and is guarded. 1.2.3 starts with a digit and
  // needs nothing.
  for (const TCase& c : std::vector<TCase>{{"=1+1", "'=1+1"},
                                           {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
                                           {"@SUM(A1)", "'@SUM(A1)"},
                                           {"+", "'+"},
                                           {"-5", "-5"},
                                           {"+7%", "+7%"},
                                           {"-1,5", "-1,5"},
                                           {"1.2.3", "1.2.3"},
                                           {"-1.2.3", "'-1.2.3"},
                                           {"plain", "plain"}})
    EXPECT_EQ(GuardedField(c.Field), c.Guarded) << c.Field.toStdString();

  QStandardItemModel grid;
  Fill(grid, {"=HEADER()"}, {{"=1+1"}});
  // Titles are guarded in the same way as cells.
  EXPECT_EQ(GridToText(grid, Csv), "'=HEADER();\r\n'=1+1;\r\n");
  EXPECT_EQ(GridToText(grid, Report), "=HEADER();\r\n=1+1;\r\n");
}

// A raw table as the engine holds it: the titles in row 0.
TStringTable Table(const std::vector<std::vector<QString>>& ARows) {
  TStringTable table;
  for (const std::vector<QString>& row : ARows) {
    // The views only point into the strings of ARows, which must stay alive during the call below.
    std::vector<QStringView> cells(row.begin(), row.end());
    table.AppendRow(std::span<const QStringView>(cells));
  }
  return table;
}

TEST(GridText, DataFieldsArePlainLinesThatKeepAnyTextButTags) {
  const TStringTable table = Table({{"Note", "Deal"},
                                    {"<b>bold</b> x < 5", "say \"hi\"\tnow"},
                                    {"a\r\nb", "a<b"},
                                    {"=1+1", "<"}});
  // A column is its title, its index in the raw table and an address template; an empty template
  // gives plain text.
  const std::vector<TDataTextColumn> columns{{"Note", 0, {}}, {"Deal", 1, {}}};
  // The tags around bold go, but a lone < stays, as in x < 5 and a<b. Quotes, tabs and line breaks
  // become one space per character, so the quote and the tab before now leave two.
  EXPECT_EQ(DataGridToText(table, {1, 2, 3}, columns, Csv),
            "Note;Deal;\r\nbold x < 5;say  hi  now;\r\na  b;a<b;\r\n'=1+1;<;\r\n");
  EXPECT_EQ(DataGridToText(table, {3}, columns, Report), "Note;Deal;\r\n=1+1;<;\r\n");
}

TEST(GridText, RowsAndColumnsOutsideTheRawTableReadNothing) {
  const TStringTable table = Table({{"Name"}, {"Anna"}});
  const std::vector<TDataTextColumn> columns{{"Name", 0, {}}, {"Gone", 7, {}}};
  // Rows 5 and -1 lie outside the table and row 0 holds the titles; all three still give a line,
  // with empty fields. Column 7 keeps its title but has no values.
  EXPECT_EQ(DataGridToText(table, {1, 5, -1, 0}, columns, Clipboard),
            "Name\tGone\t\r\nAnna\t\t\r\n\t\t\r\n\t\t\r\n\t\t\r\n");
}

// A CRM table: an identifier column with the record address of its connector.
class CrmGridText : public testing::Test {
protected:
  // The identifiers test number ranges: 3000000001 does not fit a signed 32-bit integer, and
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. The last one is no number at
  // all.
  TStringTable FTable = Table({{"ID", "Title"},
                               {"17", "First"},
                               {"3000000001", "Big"},
                               {"9007199254740993", "Bigger"},
                               {"n/a", "None"}});
  // Starts at 1 because row 0 holds the titles.
  std::vector<int32_t> FRows{1, 2, 3, 4};

  QString Text(const QString& ATemplate, const TGridTextOptions& AOptions) {
    return DataGridToText(FTable, FRows, {{"ID", 0, ATemplate}, {"Title", 1, {}}}, AOptions);
  }
};

TEST_F(CrmGridText, IdentifiersCopyAsRecordLinksAndSaveAsPlainNumbers) {
  const QString address = QStringLiteral("https://crm.example/deal/%d/");
  // %d in the template takes the identifier, which is repeated as the link's caption. A cell that
  // is no number, like n/a, stays plain text.
  EXPECT_EQ(Text(address, Clipboard),
            "ID\tTitle\t\r\n"
            "=HYPERLINK(\"https://crm.example/deal/17/\"; \"17\")\tFirst\t\r\n"
            "=HYPERLINK(\"https://crm.example/deal/3000000001/\"; \"3000000001\")\tBig\t\r\n"
            "=HYPERLINK(\"https://crm.example/deal/9007199254740993/\"; \"9007199254740993\")"
            "\tBigger\t\r\n"
            "n/a\tNone\t\r\n");
  {
    // Turns formulas off until the closing brace; the check after the block shows that the former
    // value is back.
    const THyperlinkFormulasScope csv(false);
    EXPECT_EQ(Text(address, Csv),
              "ID;Title;\r\n17;First;\r\n3000000001;Big;\r\n9007199254740993;Bigger;\r\n"
              "n/a;None;\r\n");
  }
  EXPECT_TRUE(UseHyperlinkFormulas());
}

TEST_F(CrmGridText, TheTemplateIsFilledLiterally) {
  struct TCase {
    QString Template;
    QString Field;
  };
  // Only %d is replaced, so %s and %20 survive, which a printf-style fill would spoil. Quotes are
  // doubled to stay inside the formula's string. Addresses that are neither http nor https give
  // the plain number.
  for (const TCase& c :
       std::vector<TCase>{{"https://crm.example/?q=%s&p=%20&id=%d",
                           "=HYPERLINK(\"https://crm.example/?q=%s&p=%20&id=17\"; \"17\")"},
                          {"http://crm.example/\"x\"/%d",
                           "=HYPERLINK(\"http://crm.example/\"\"x\"\"/17\"; \"17\")"},
                          {"javascript:alert(%d)", "17"},
                          {"file:///etc/%d", "17"}}) {
    FRows = {1};
    EXPECT_EQ(Text(c.Template, Clipboard), "ID\tTitle\t\r\n" + c.Field + "\tFirst\t\r\n")
        << c.Template.toStdString();
  }
}

TEST(GridText, ManyRowsKeepEachRowsOwnFields) {
  TStringTable table = Table({{"ID", "Name"}});
  std::vector<int32_t> rows;
  // Every third name looks like a formula and the others cycle through n0 to n6, so fields taken
  // from a neighbouring row would show. Row 1300, the first requested, has identifier 6300 and
  // name n5.
  for (int i = 1; i <= 1300; ++i) {
    const QString id = QString::number(5000 + i);
    const QString name = i % 3 == 0 ? QStringLiteral("=x") : QStringLiteral("n%1").arg(i % 7);
    table.AppendRow({id, name});
    rows.push_back(1301 - i); // backwards: the text follows the rows' order
  }
  const QString text = DataGridToText(
      table, rows, {{"ID", 0, QStringLiteral("https://crm.example/%d")}, {"Name", 1, {}}},
      Clipboard);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 1302); // the header, the rows and the empty piece after the last
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int32_t row = rows[i];
    const QString id = QString::number(5000 + row);
    const QString name = row % 3 == 0 ? QStringLiteral("'=x") : QStringLiteral("n%1").arg(row % 7);
    // The offset of one skips the header line. The expected values come from the row number, not
    // from the line's position, since the rows run backwards.
    ASSERT_EQ(lines[qsizetype(i) + 1],
              "=HYPERLINK(\"https://crm.example/" + id + "\"; \"" + id + "\")\t" + name + "\t")
        << i;
  }
}

TEST(GridText, TheFormulaSwitchRestoresItsPreviousValue) {
  ASSERT_TRUE(UseHyperlinkFormulas());
  {
    const THyperlinkFormulasScope off(false);
    {
      // The inner scope must restore the outer scope's false and not the default true, so the
      // value is checked after each block.
      const THyperlinkFormulasScope on(true);
      EXPECT_TRUE(UseHyperlinkFormulas());
    }
    EXPECT_FALSE(UseHyperlinkFormulas());
  }
  EXPECT_TRUE(UseHyperlinkFormulas());
}

} // namespace
