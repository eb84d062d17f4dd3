/*
 * Writes small workbooks with libxlsxwriter and checks which rows and columns TDocExcel takes as
 * header and data, and the table it reads from them. The sheet cases cover the automatic search;
 * the DocExcelTest cases cover bounds set by hand, reloads, the choice of sheet, and damaged,
 * Excel 97 and HTML input. LoadFromFile searches the bounds and reads; after SetHeaderData,
 * FillAndLoadExcelData reads again with the new ones. Bounds count from 1 and include both ends,
 * while the writing library counts rows and columns from 0.
 */
#include "DocExcel.h"
#include "WorkbookFixtures.h"

#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovDateUtils.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Stands outside the unnamed namespace because gtest finds it through the namespace of
// THeaderData; inside, the lookup would miss it.
void PrintTo(const THeaderData& h, std::ostream* os) {
  *os << "header " << h.HeaderTop << ".." << h.HeaderBottom << ", data " << h.DataTop << ".."
      << h.DataBottom << ", columns " << h.WidthLeft << ".." << h.WidthRight;
}

namespace {

const QString Mark = MergedCellMark;

// The table's rows, cells joined by "|", covered cells shown as "M".
QStringList Rows(const TStringTable& ATable) {
  QStringList rows;
  for (qsizetype r = 0; r < ATable.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < ATable.ColumnCount(); ++c) {
      const QString text = ATable.CellText(r, c);
      cells << (text == Mark ? QStringLiteral("M") : text);
    }
    rows << cells.join(u'|');
  }
  return rows;
}

// Writes rows of texts from a sheet row on (0 is row 1); a text that reads as a number is
// written as one, an empty text leaves the cell empty.
void WriteRows(lxw_worksheet* ASheet, int AFirstRow, std::initializer_list<QStringList> ARows,
               int AFirstCol = 0) {
  // An empty list writes nothing but still takes up a row, which is how the cases make blank rows.
  int row = AFirstRow;
  for (const QStringList& cells : ARows) {
    int col = AFirstCol;
    for (const QString& cell : cells) {
      bool number = false;
      // An empty text does not convert, so it falls through both branches and leaves the cell
      // alone. That also keeps a merged range written earlier intact.
      const double value = cell.toDouble(&number);
      if (number)
        worksheet_write_number(ASheet, lxw_row_t(row), lxw_col_t(col), value, nullptr);
      else if (!cell.isEmpty())
        worksheet_write_string(ASheet, lxw_row_t(row), lxw_col_t(col), cell.toUtf8().constData(),
                               nullptr);
      // Moves on for empty texts too, so later cells keep their columns.
      ++col;
    }
    ++row;
  }
}

struct TSheetCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* Name;
  std::function<void(lxw_workbook*, lxw_worksheet*)> Fill;
  // In order: header top and bottom, data top and bottom, left and right column. {1, 2, 3, 4, 1,
  // 5} is a header in rows 1 to 2, data in rows 3 to 4, columns A to E.
  THeaderData Bounds;
  QStringList Rows;
};

void PrintTo(const TSheetCase& c, std::ostream* os) {
  *os << c.Name;
}

const TSheetCase SheetCases[] = {
    {"TitlesInTheFirstRow",
     [](lxw_workbook*, lxw_worksheet* s) {
       WriteRows(s, 0, {{"Name", "City", "Sum"}, {"Anna", "Omsk", "5"}, {"Boris", "Tula", "7.5"}});
     },
     {1, 1, 2, 3, 1, 3},
     {"Name|City|Sum", "Anna|Omsk|5", "Boris|Tula|7.5"}},
    {"ATitleAndAnEmptyRowAboveTheHeader",
     [](lxw_workbook*, lxw_worksheet* s) {
       // The lone title in row 1 and the blank row 2 are passed over, so the header is row 3.
       WriteRows(s, 0,
                 {{"Sales report"},
                  {},
                  {"Name", "City", "Sum"},
                  {"Anna", "Omsk", "5"},
                  {"Boris", "Tula", "7"}});
     },
     {3, 3, 4, 5, 1, 3},
     {"Name|City|Sum", "Anna|Omsk|5", "Boris|Tula|7"}},
    {"GroupCaptionsAboveSubTitles",
     [](lxw_workbook*, lxw_worksheet* s) {
       // The arguments are first row, first column, last row, last column: this covers A1:A2, and
       // the next two cover B1:C1 and D1:E1. Each sub title is joined with the caption above it,
       // as in "Q1, Sales", while "Manager" spans both header rows and stands alone.
       worksheet_merge_range(s, 0, 0, 1, 0, "Manager", nullptr);
       worksheet_merge_range(s, 0, 1, 0, 2, "Sales", nullptr);
       worksheet_merge_range(s, 0, 3, 0, 4, "Costs", nullptr);
       WriteRows(s, 1,
                 {{"", "Q1", "Q2", "Q1", "Q2"},
                  {"Anna", "1", "2", "3", "4"},
                  {"Boris", "5", "6", "7", "8"}});
     },
     {1, 2, 3, 4, 1, 5},
     {"Manager|Q1, Sales|Q2, Sales|Q1, Costs|Q2, Costs", "Anna|1|2|3|4", "Boris|5|6|7|8"}},
    {"TotalRowsAtTheBottomAreLeftOut",
     [](lxw_workbook*, lxw_worksheet* s) {
       // Data ends at row 3, above the first total in row 4. Letter case, spaces and a colon do
       // not matter to the match, but "Total sales" has another word and stays a record. The
       // "signed" row below the totals is left out with them.
       WriteRows(s, 0,
                 {{"Name", "Sum", "Note"},
                  {"Anna", "5", ""},
                  {"Total sales", "7", ""},
                  {"TOTAL:", "12", ""},
                  {"total  :", "12", ""},
                  {"", "", "signed"}});
     },
     {1, 1, 2, 3, 1, 3},
     {"Name|Sum|Note", "Anna|5|", "Total sales|7|"}},
    {"EmptyRowsInsideTheDataAreDropped",
     [](lxw_workbook*, lxw_worksheet* s) {
       // The blank row 3 lies inside the bounds, data 2 to 4, and is dropped only when the table
       // is read.
       WriteRows(s, 0, {{"Name", "Sum"}, {"Anna", "5"}, {}, {"Boris", "7"}});
     },
     {1, 1, 2, 4, 1, 2},
     {"Name|Sum", "Anna|5", "Boris|7"}},
    {"ASingleValueMakesAColumnOfAShortSheetUsed",
     [](lxw_workbook*, lxw_worksheet* s) {
       WriteRows(s, 0, {{"Name", "Sum"}, {"Anna", "5"}, {"Boris", "7"}});
       // Puts "note" in D2. This one value stretches the width to column 4, and the empty column C
       // between stays in the table.
       WriteRows(s, 1, {{"note"}}, 3);
     },
     {1, 1, 2, 3, 1, 4},
     {"Name|Sum||", "Anna|5||note", "Boris|7||"}},
    {"OneColumnTable",
     [](lxw_workbook*, lxw_worksheet* s) {
       WriteRows(s, 0, {{"City"}, {"Omsk"}, {"Tula"}, {"Orel"}});
     },
     {1, 1, 2, 4, 1, 1},
     {"City", "Omsk", "Tula", "Orel"}},
    {"OneColumnTableUnderATitle",
     [](lxw_workbook*, lxw_worksheet* s) {
       // Starts at B3 with nothing above or to the left, hence header row 3 and columns 2 to 2.
       WriteRows(s, 2, {{"City"}, {"Omsk"}, {"Tula"}}, 1);
     },
     {3, 3, 4, 5, 2, 2},
     {"City", "Omsk", "Tula"}},
    {"VerticallyMergedFirstColumn",
     [](lxw_workbook*, lxw_worksheet* s) {
       WriteRows(s, 0, {{"Region", "Manager", "Sum", "Note"}});
       // Covers A2:A4, so the next call starts at column B. The first row of the range keeps
       // "North" and the covered ones read as M. The Note cells under "x" read as M as well,
       // though no merge covers them, while Vera's empty Sum stays empty.
       worksheet_merge_range(s, 1, 0, 3, 0, "North", nullptr);
       WriteRows(s, 1, {{"Anna", "5", "x"}, {"Boris", "7"}, {"Vera"}}, 1);
       WriteRows(s, 4, {{"South", "Gleb", "9"}});
     },
     {1, 1, 2, 5, 1, 4},
     {"Region|Manager|Sum|Note", "North|Anna|5|x", "M|Boris|7|M", "M|Vera||M", "South|Gleb|9|"}},
    {"AnExcelTableBelowATitle",
     [](lxw_workbook*, lxw_worksheet* s) {
       WriteRows(s, 0, {{"Report"}});
       static char nameHeader[] = "Name";
       static char sumHeader[] = "Sum";
       lxw_table_column name{}, sum{};
       name.header = nameHeader;
       sum.header = sumHeader;
       // The library finds the end of the column list by the closing null pointer.
       lxw_table_column* columns[] = {&name, &sum, nullptr};
       lxw_table_options options{};
       options.columns = columns;
       // The table covers A3:B5 and writes its own titles into row 3, so the records are written
       // from row 4 on.
       worksheet_add_table(s, 2, 0, 4, 1, &options);
       WriteRows(s, 3, {{"Anna", "5"}, {"Boris", "7"}});
     },
     {3, 3, 4, 5, 1, 2},
     {"Name|Sum", "Anna|5", "Boris|7"}},
    {"AnAutofilterBelowTheHeaderSkipsItsCaptionRow",
     [](lxw_workbook*, lxw_worksheet* s) {
       WriteRows(s, 0, {{"Name", "Sum"}, {"Filter", "here"}, {"Anna", "5"}, {"Boris", "7"}});
       // The filter covers rows 2 to 4. Its first row, "Filter|here", counts as neither header nor
       // data: the header stays row 1 and data starts at row 3.
       worksheet_autofilter(s, 1, 0, 3, 1);
     },
     {1, 1, 3, 4, 1, 2},
     {"Name|Sum", "Anna|5", "Boris|7"}},
};

class DocExcelSheet : public testing::TestWithParam<TSheetCase> {
protected:
  TScopedRecordingDesktop FDesktop;
};

TEST_P(DocExcelSheet, FindsTheBoundsAndReadsTheTable) {
  QTemporaryDir dir;
  const QString path = dir.filePath("book.xlsx");
  WriteXlsx(path, [](lxw_workbook* b) { GetParam().Fill(b, workbook_add_worksheet(b, nullptr)); });
  TDocExcel document;
  ASSERT_TRUE(document.LoadFromFile(path)) << document.LoadError().toStdString();
  // Nobody has changed the bounds yet, so the current ones, the initial ones and the bottom found
  // automatically must agree.
  EXPECT_EQ(document.HeaderData(), GetParam().Bounds);
  EXPECT_EQ(document.GetHeaderData(), GetParam().Bounds);
  EXPECT_EQ(document.HeaderDataInitial(), GetParam().Bounds);
  EXPECT_EQ(document.DataBottomAuto(), GetParam().Bounds.DataBottom);
  EXPECT_EQ(Rows(document.GetData()), GetParam().Rows);
  EXPECT_TRUE(FDesktop->Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Sheets, DocExcelSheet, testing::ValuesIn(SheetCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class DocExcelTest : public testing::Test {
protected:
  QString Write(const std::function<void(lxw_workbook*)>& AFill) {
    // The counter gives each call its own file, so a test can write several workbooks.
    const QString path = FDir.filePath(QStringLiteral("book%1.xlsx").arg(++FFiles));
    WriteXlsx(path, AFill);
    return path;
  }
  // Header in row 1, records in rows 2 to 4, columns A to C. The bounds set by hand in the tests
  // below count on this layout.
  static void Names(lxw_workbook* ABook) {
    WriteRows(workbook_add_worksheet(ABook, nullptr), 0,
              {{"Name", "City", "Sum"},
               {"Anna", "Omsk", "5"},
               {"Boris", "Tula", "7"},
               {"Vera", "Orel", "9"}});
  }

  QTemporaryDir FDir;
  int FFiles = 0;
  TScopedRecordingDesktop FDesktop;
};

TEST_F(DocExcelTest, ADateFormatMakesAColumnOfDatesFromItsRowOn) {
  const QString path = Write([](lxw_workbook* b) {
    lxw_worksheet* s = workbook_add_worksheet(b, nullptr);
    lxw_format* date = workbook_add_format(b);
    format_set_num_format(date, "dd.mm.yyyy");
    WriteRows(s, 0, {{"Name", "When"}, {"Anna", "45322.5"}, {"Boris"}, {"Vera"}});
    // Only B3 has the date format. The number above it in B2 stays a number, and from row 3 on the
    // column is read as dates.
    worksheet_write_number(s, 2, 1, 45323, date);
    // A text in the date part is kept as text, with its outer spaces removed.
    worksheet_write_string(s, 3, 1, " soon ", nullptr);
  });
  TDocExcel document;
  ASSERT_TRUE(document.LoadFromFile(path));
  EXPECT_EQ(Rows(document.GetData()),
            QStringList({"Name|When", "Anna|" + NumberText(45322.5, UserFormat()),
                         "Boris|" + DateTimeToStr(45323, UserFormat()), "Vera|soon"}));
}

TEST_F(DocExcelTest, WithoutHeaderRowsTheColumnsAreNamedAsInTheSheet) {
  TDocExcel document;
  ASSERT_TRUE(document.LoadFromFile(Write(Names)));
  // Minus one for both header rows means there is no header. The titles then come from the column
  // letters B and C, and row 1 of the sheet is not read.
  document.SetHeaderData({-1, -1, 2, 4, 2, 3});
  ASSERT_TRUE(document.FillAndLoadExcelData());
  EXPECT_EQ(Rows(document.GetData()), QStringList({"B|C", "Omsk|5", "Tula|7", "Orel|9"}));
}

TEST_F(DocExcelTest, BoundsThatMakeNoSenseFailTheLoad) {
  TDocExcel document;
  ASSERT_TRUE(document.LoadFromFile(Write(Names)));
  // In turn: data that ends two rows above its top, right column before left, rows from 0, header
  // bottom above its top, and a column past Excel's limit of 16384.
  for (const THeaderData& bounds :
       {THeaderData{1, 1, 4, 2, 1, 3}, THeaderData{1, 1, 2, 4, 3, 1}, THeaderData{0, 0, 1, 3, 1, 3},
        THeaderData{2, 1, 3, 4, 1, 3}, THeaderData{1, 1, 2, 4, 1, 20000}}) {
    document.SetHeaderData(bounds);
    EXPECT_FALSE(document.FillAndLoadExcelData()) << testing::PrintToString(bounds);
    EXPECT_TRUE(document.LoadError().startsWith("The table bounds make no sense"));
    // A refused load also drops the table of the load before it.
    EXPECT_EQ(document.GetData().RowCount(), 0);
  }
  // No data rows at all is a table of titles; the bottom is the user's, not searched again.
  document.SetDataBottomAuto(-1);
  // A data bottom one less than its top, here 1 under 2, is the accepted way to say zero rows; 4
  // to 2 above was refused.
  document.SetHeaderData({1, 1, 2, 1, 1, 3});
  EXPECT_TRUE(document.FillAndLoadExcelData());
  EXPECT_EQ(Rows(document.GetData()), QStringList({"Name|City|Sum"}));
}

TEST_F(DocExcelTest, AnEmptySheetHasNoData) {
  TDocExcel document;
  EXPECT_FALSE(
      document.LoadFromFile(Write([](lxw_workbook* b) { workbook_add_worksheet(b, nullptr); })));
  // An empty sheet is reported through LoadError alone, with no message shown.
  EXPECT_EQ(document.LoadError(), "No data");
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(DocExcelTest, ATranslatedTotalWordIsMatchedAsWritten) {
  const QString saved = GlobalStrings.Total;
  GlobalStrings.Total = QStringLiteral("Sum (all)");
  // The document takes the total word when it is constructed. The global is put back right away,
  // before an assertion could leave the test, and the load below still uses "Sum (all)".
  TDocExcel document;
  GlobalStrings.Total = saved;
  const QString path = Write([](lxw_workbook* b) {
    WriteRows(
        workbook_add_worksheet(b, nullptr), 0,
        {{"Name", "Sum"}, {"Anna", "5"}, {"sum all", "5"}, {"SUM (ALL):", "10"}, {"Total", "10"}});
  });
  ASSERT_TRUE(document.LoadFromFile(path));
  // Row 3, "sum all", is data because the brackets are plain characters here; read as a pattern
  // group they would match it. Row 4, "SUM (ALL):", is the total, so data ends at 3.
  EXPECT_EQ(document.HeaderData().DataBottom, 3);
}

TEST_F(DocExcelTest, AReloadKeepsTheBoundsTheUserSet) {
  const QString path = Write(Names);
  TDocExcel document;
  // With no file loaded before, there is nothing to read again.
  EXPECT_FALSE(document.Reload());
  ASSERT_TRUE(document.LoadFromFile(path));
  // Moves the bottom up from 4 to 3, which leaves the title row and two records. Reload must not
  // go back to 4.
  document.SetHeaderData({1, 1, 2, 3, 1, 3});
  ASSERT_TRUE(document.FillAndLoadExcelData());
  EXPECT_EQ(document.GetData().RowCount(), 3);
  ASSERT_TRUE(document.Reload());
  EXPECT_EQ(document.HeaderData(), (THeaderData{1, 1, 2, 3, 1, 3}));
  EXPECT_EQ(document.GetData().RowCount(), 3);
  // A bottom the user left alone follows the sheet.
  document.SetHeaderData(document.HeaderDataInitial());
  ASSERT_TRUE(document.SilentLoad());
  EXPECT_EQ(document.GetData().RowCount(), 4);
}

TEST_F(DocExcelTest, TheChosenSheetIsRead) {
  const QString path = Write([](lxw_workbook* b) {
    Names(b);
    WriteRows(workbook_add_worksheet(b, "Cities"), 0, {{"City"}, {"Omsk"}});
  });
  TDocExcel document;
  ASSERT_TRUE(document.LoadFromFile(path));
  // The first sheet is read by default; the library named it, since Names passes no name.
  EXPECT_EQ(document.SheetName(), "Sheet1");
  // The choice takes effect with the Reload, which finds new bounds: this sheet has one column
  // where the first had three.
  document.SetSheetName(QStringLiteral("Cities"));
  ASSERT_TRUE(document.Reload());
  EXPECT_EQ(Rows(document.GetData()), QStringList({"City", "Omsk"}));
  EXPECT_EQ(document.SheetName(), "Cities");
}

TEST_F(DocExcelTest, ADamagedWorkbookOfEitherKindIsShownAsCorrupted) {
  const QString xls = QStringLiteral(CORVEX_SOURCE_DIR "/tests/fixtures/xls/formats.xls");
  for (const QString& good : {Write(Names), xls}) {
    const QByteArray bytes = FileBytes(good);
    ASSERT_FALSE(bytes.isEmpty());
    // Keeps the suffix, so that the damaged copy of each kind is still presented as that kind.
    const QString path = FDir.filePath(QStringLiteral("damaged.") + QFileInfo(good).suffix());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Half a file still starts like a real workbook. For xlsx the cut also removes the zip
    // directory, which stands at the end.
    file.write(bytes.left(bytes.size() / 2));
    file.close();
    FDesktop->Messages.clear();
    TDocExcel document;
    EXPECT_FALSE(document.LoadFromFile(path)) << path.toStdString();
    ASSERT_EQ(FDesktop->Messages.size(), 1u);
    EXPECT_EQ(FDesktop->Messages[0].Text, "Corrupted Excel file");
    EXPECT_EQ(document.GetData().RowCount(), 0);
    EXPECT_EQ(document.XLApp(), nullptr);
  }
}

TEST_F(DocExcelTest, AnExcel97WorkbookIsReadLikeItsNewerForm) {
  TDocExcel document;
  ASSERT_TRUE(
      document.LoadFromFile(QStringLiteral(CORVEX_SOURCE_DIR "/tests/fixtures/xls/table.xls")));
  // The fixture is laid out like the case with a title and an empty row above the header, and
  // gives the same bounds.
  EXPECT_EQ(document.HeaderData(), (THeaderData{3, 3, 4, 5, 1, 3}));
  EXPECT_EQ(Rows(document.GetData()), QStringList({"Name|City|Sum", "Anna|Omsk|5",
                                                   "Boris|Tula|" + NumberText(7.5, UserFormat())}));
}

TEST_F(DocExcelTest, AnHtmlPageUnderAWorkbookNameIsReadAsATable) {
  const QString path = FDir.filePath("report.xls");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The content decides how the file is read: the .xls name does not stop it from loading as an
  // HTML table.
  file.write("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
             "</head><table><tr><td>Name</td></tr><tr><td>Anna</td></tr></table></html>");
  file.close();
  TDocExcel document;
  ASSERT_TRUE(document.LoadFromFile(path));
  EXPECT_EQ(Rows(document.GetData()), QStringList({"Name", "Anna"}));
}

} // namespace
