/*
 * Runs workbook readers over tables of cases. A good case is written as xlsx, patched if needed,
 * opened and checked, and the same check runs again on an .xls fixture where the case names one. A
 * second table spoils a good package and expects a workbook error with certain words in it. The
 * writer counts rows and columns from 0 and the reader from 1, so what is written at (0, 0) is
 * read at (1, 1), while sheet indexes start at 0 for both. Separate tests cover inline strings,
 * external entities and damaged .xls files.
 */
#include "WorkbookFile.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include "QtPrinters.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <vector>
#include <gtest/gtest.h>

namespace {

// One small workbook: how it is written, and what a reader must find in it.
// The check is told when the workbook is the Excel 97-2003 fixture, which holds no formulas,
// inline strings or tables.
struct TReaderCase {
  // Becomes part of the gtest name, so it has to be unique in its table and made of letters,
  // digits or underscores.
  const char* Name;
  std::function<void(lxw_workbook*)> Fill;
  // The sheet is not const because a check may switch the active sheet.
  std::function<void(ISheet&, bool AXls)> Check;
  // Handed to WriteXlsx as its constant memory flag.
  bool InlineStrings = false;
  // Patches the written package, for what libxlsxwriter does not write.
  std::function<void(const QString&)> Patch = nullptr;
  // The same workbook in tests/fixtures/xls, written by scripts/make-xls-fixtures.py.
  const char* XlsFixture = nullptr;
};

// gtest finds this by argument type. Without it, a failure would print the raw bytes of the
// struct.
void PrintTo(const TReaderCase& c, std::ostream* os) {
  *os << c.Name;
}

// The format belongs to the workbook, which frees it on close.
lxw_format* NumberFormat(lxw_workbook* ABook, const char* ACode) {
  lxw_format* format = workbook_add_format(ABook);
  format_set_num_format(format, ACode);
  return format;
}

// The package then refers to the format by its id alone and holds no code for it, so the reader
// has to supply the code itself.
lxw_format* BuiltInFormat(lxw_workbook* ABook, uint8_t AId) {
  lxw_format* format = workbook_add_format(ABook);
  format_set_num_format_index(format, AId);
  return format;
}

QString Text(const ISheet& ASheet, int ARow, int ACol) {
  return ASheet.DisplayedText(ARow, ACol);
}

// "Anna" is written twice so that two cells share one entry of the shared string table.
void WriteValues(lxw_worksheet* ASheet) {
  worksheet_write_string(ASheet, 0, 0, "Name", nullptr);
  worksheet_write_string(ASheet, 1, 0, "Anna", nullptr);
  worksheet_write_string(ASheet, 2, 0, "Anna", nullptr);
}

// Serves the shared and the inline form alike, since both must read the same. Cells past the used
// area, such as row 4 of 3, come back as Empty instead of raising an error.
void CheckValues(ISheet& ASheet, bool) {
  EXPECT_EQ(ASheet.RowCount(), 3);
  EXPECT_EQ(ASheet.ColCount(), 1);
  EXPECT_EQ(ASheet.Cell(1, 1).Kind, TSheetValueKind::Text);
  EXPECT_EQ(ASheet.Cell(1, 1).Text, QStringLiteral("Name"));
  EXPECT_EQ(Text(ASheet, 3, 1), QStringLiteral("Anna"));
  EXPECT_EQ(ASheet.Cell(4, 1).Kind, TSheetValueKind::Empty);
  EXPECT_EQ(ASheet.Cell(1, 2).Kind, TSheetValueKind::Empty);
}

// Where a case names a fixture, Fill and that .xls file must hold the same cells, because one
// Check judges both. A change to such a Fill needs the fixture made again.
const TReaderCase ReaderCases[] = {
    {"SharedStringsInOneColumn",
     [](lxw_workbook* b) { WriteValues(workbook_add_worksheet(b, "Deals")); }, CheckValues, false,
     nullptr, "shared-strings.xls"},
    {"InlineStrings", [](lxw_workbook* b) { WriteValues(workbook_add_worksheet(b, "Deals")); },
     CheckValues, true},
    {"NumbersWithTheirFormats",
     [](lxw_workbook* b) {
       // A null name lets the library number the sheet itself.
       lxw_worksheet* s = workbook_add_worksheet(b, nullptr);
       worksheet_write_number(s, 0, 0, 1234.5, NumberFormat(b, "#,##0.00\" rub\""));
       worksheet_write_number(s, 0, 1, 0.256, BuiltInFormat(b, 10));
       // The whole part counts days and the fraction is the time: 45322 is 31 January 2024, and
       // 0.75 of a day is 18:00.
       worksheet_write_number(s, 0, 2, 45322.75, NumberFormat(b, "dd.mm.yyyy hh:mm"));
       worksheet_write_number(s, 0, 3, 45322, BuiltInFormat(b, 15));
       // The sum is stored as 0.30000000000000004, and General has to round it to "0.3" for
       // display.
       worksheet_write_number(s, 0, 4, 0.1 + 0.2, nullptr);
       worksheet_write_boolean(s, 0, 5, 1, nullptr);
       // The library does not calculate, so the result is written beside the formula: 2 * 1234.5 =
       // 2469. The reader is expected to return that stored result.
       worksheet_write_formula_num(s, 0, 6, "=A1*2", nullptr, 2469);
       worksheet_write_formula_str(s, 0, 7, "=\"a\"&\"b\"", nullptr, "ab");
       // The "@" section of a format applies to text and puts the cell's own text in its place,
       // which gives "<x>".
       worksheet_write_string(s, 0, 8, "x", NumberFormat(b, "\"<\"@\">\""));
     },
     [](ISheet& s, bool xls) {
       EXPECT_EQ(Text(s, 1, 1), QStringLiteral("1,234.50 rub"));
       EXPECT_EQ(s.Cell(1, 1).Number, 1234.5);
       EXPECT_EQ(Text(s, 1, 2), QStringLiteral("25.60%"));
       EXPECT_EQ(Text(s, 1, 3), QStringLiteral("31.01.2024 18:00"));
       EXPECT_EQ(Text(s, 1, 4), QStringLiteral("31-Jan-24"));
       EXPECT_EQ(Text(s, 1, 5), QStringLiteral("0.3"));
       EXPECT_EQ(Text(s, 1, 6), QStringLiteral("TRUE"));
       EXPECT_EQ(s.Cell(1, 6).Kind, TSheetValueKind::Boolean);
       EXPECT_EQ(s.Cell(1, 7).Number, 2469);
       // Column 9 is no formula, but its text format is checked for xlsx alone as well. The number
       // in column 7 is checked for both, above.
       if (!xls) {
         EXPECT_TRUE(s.Cell(1, 7).IsFormula);
         EXPECT_EQ(s.Cell(1, 8).Kind, TSheetValueKind::Text);
         EXPECT_EQ(s.Cell(1, 8).Text, QStringLiteral("ab"));
         EXPECT_EQ(Text(s, 1, 9), QStringLiteral("<x>"));
       }
       EXPECT_FALSE(s.FormatIsDateTime(s.Cell(1, 1).FormatIndex));
       EXPECT_TRUE(s.FormatIsDateTime(s.Cell(1, 3).FormatIndex));
       EXPECT_TRUE(s.FormatIsDateTime(s.Cell(1, 4).FormatIndex));
       EXPECT_EQ(s.FormatCode(s.Cell(1, 3).FormatIndex), QStringLiteral("dd.mm.yyyy hh:mm"));
       // A cell written without a format still reports a format code.
       EXPECT_EQ(s.FormatCode(s.Cell(1, 5).FormatIndex), QStringLiteral("General"));
       EXPECT_FALSE(s.Date1904());
     },
     false, nullptr, "formats.xls"},
    {"Dates1904",
     [](lxw_workbook* b) {
       // Serial 0 tells the date systems apart: counted from 1904 it is the first day of that
       // year.
       worksheet_write_number(workbook_add_worksheet(b, nullptr), 0, 0, 0,
                              NumberFormat(b, "yyyy-mm-dd"));
     },
     [](ISheet& s, bool) {
       EXPECT_TRUE(s.Date1904());
       EXPECT_EQ(Text(s, 1, 1), QStringLiteral("1904-01-01"));
     },
     false,
     [](const QString& path) {
       QByteArray workbook = ZipEntry(path, "xl/workbook.xml");
       // The search text ends in a space so that the new attribute lands inside the existing tag.
       // If the writer's tag did not match, nothing would be replaced and the Date1904 check would
       // fail.
       workbook.replace("<workbookPr ", "<workbookPr date1904=\"1\" ");
       PutZipEntry(path, "xl/workbook.xml", workbook);
     },
     "dates-1904.xls"},
    {"MergedHeaderCells",
     [](lxw_workbook* b) {
       lxw_worksheet* s = workbook_add_worksheet(b, nullptr);
       // Arguments run first row, first column, last row, last column. TSheetRange keeps that
       // order counted from 1, so (0, 1, 0, 2) is read as {1, 2, 1, 3}.
       worksheet_merge_range(s, 0, 1, 0, 2, "Sales", nullptr);
       worksheet_merge_range(s, 0, 0, 1, 0, "Region", nullptr);
       worksheet_write_string(s, 1, 1, "Q1", nullptr);
       worksheet_write_string(s, 1, 2, "Q2", nullptr);
     },
     [](ISheet& s, bool) {
       EXPECT_EQ(s.MergedRange(1, 3), (TSheetRange{1, 2, 1, 3}));
       EXPECT_EQ(s.MergedRange(2, 1), (TSheetRange{1, 1, 2, 1}));
       // A cell outside any merge is reported as a range of just itself.
       EXPECT_EQ(s.MergedRange(2, 2), (TSheetRange{2, 2, 2, 2}));
       EXPECT_EQ(Text(s, 1, 2), QStringLiteral("Sales"));
       // The text of a merge belongs to its top left cell, and the others read as empty.
       EXPECT_EQ(Text(s, 1, 3), QString());
     },
     false, nullptr, "merged.xls"},
    {"AutofilterAndTable",
     [](lxw_workbook* b) {
       lxw_worksheet* s = workbook_add_worksheet(b, nullptr);
       worksheet_write_string(s, 0, 0, "Report", nullptr);
       worksheet_autofilter(s, 1, 0, 4, 1);
       worksheet_add_table(s, 6, 1, 9, 3, nullptr);
     },
     [](ISheet& s, bool) {
       // ASSERT leaves the check here, before the next line dereferences a filter that is not
       // there.
       ASSERT_TRUE(s.AutoFilter());
       EXPECT_EQ(*s.AutoFilter(), (TSheetRange{2, 1, 5, 2}));
       ASSERT_EQ(s.Tables().size(), 1U);
       EXPECT_EQ(s.Tables().front(), (TSheetRange{7, 2, 10, 4}));
     }},
    {"SeveralSheetsAndTheActiveOne",
     [](lxw_workbook* b) {
       worksheet_write_string(workbook_add_worksheet(b, "First"), 0, 0, "one", nullptr);
       lxw_worksheet* second = workbook_add_worksheet(b, "Second");
       worksheet_write_string(second, 4, 2, "two", nullptr);
       worksheet_add_table(second, 0, 0, 2, 1, nullptr);
       // The active sheet is not the first, so the check can tell whether the reader opens on the
       // sheet the workbook marks.
       worksheet_activate(second);
       workbook_add_worksheet(b, "Empty");
     },
     [](ISheet& s, bool xls) {
       ASSERT_EQ(s.SheetCount(), 3);
       EXPECT_EQ(s.SheetName(2), QStringLiteral("Empty"));
       EXPECT_EQ(s.ActiveSheet(), 1);
       EXPECT_EQ(Text(s, 5, 3), QStringLiteral("two"));
       EXPECT_EQ(s.Tables().size(), xls ? 0U : 1U);
       EXPECT_TRUE(s.SetActiveSheetByName(QStringLiteral("First")));
       EXPECT_EQ(Text(s, 1, 1), QStringLiteral("one"));
       // Tables follow the active sheet: the one on "Second" must be gone after the switch.
       EXPECT_TRUE(s.Tables().empty());
       // A name that is not found returns false and leaves the earlier choice, sheet 0, in place.
       EXPECT_FALSE(s.SetActiveSheetByName(QStringLiteral("Missing")));
       EXPECT_EQ(s.ActiveSheet(), 0);
       s.SetActiveSheet(2);
       EXPECT_EQ(s.RowCount(), 0);
       EXPECT_EQ(s.ColCount(), 0);
     },
     false, nullptr, "sheets.xls"},
    {"EmptyRowsAndColumnsAtTheEdges",
     [](lxw_workbook* b) {
       lxw_worksheet* s = workbook_add_worksheet(b, nullptr);
       worksheet_write_string(s, 2, 2, "Title", nullptr);
       worksheet_write_number(s, 5, 4, 7, nullptr);
       // A cell with a format but no value must not widen the used area, although it lies at row
       // 10, column 10.
       worksheet_write_blank(s, 9, 9, BuiltInFormat(b, 4));
     },
     [](ISheet& s, bool) {
       // Counts run from the first row and column of the sheet to the last value, not from the
       // first value. The number written at (5, 4) therefore gives 6 rows and 5 columns, with the
       // empty ones in front included.
       EXPECT_EQ(s.RowCount(), 6);
       EXPECT_EQ(s.ColCount(), 5);
       EXPECT_EQ(s.Cell(1, 1).Kind, TSheetValueKind::Empty);
       EXPECT_EQ(Text(s, 4, 3), QString());
       EXPECT_EQ(Text(s, 6, 5), QStringLiteral("7"));
     },
     false, nullptr, "edges.xls"},
    {"EscapedControlCharacters",
     [](lxw_workbook* b) {
       // XML cannot hold the character 1, so the writer stores it as an _x0001_ escape that the
       // reader has to undo. The letter after \x01 must not be a hex digit, or C++ would take it
       // into the escape.
       worksheet_write_string(workbook_add_worksheet(b, nullptr), 0, 0, "a\x01z & <b>", nullptr);
     },
     [](ISheet& s, bool) { EXPECT_EQ(Text(s, 1, 1), QStringLiteral("a\x01z & <b>")); }},
};

class WorkbookReader : public testing::TestWithParam<TReaderCase> {};

TEST_P(WorkbookReader, ReadsTheWorkbook) {
  QTemporaryDir dir;
  const QString path = dir.filePath("book.xlsx");
  // The package must be complete on disk before Patch opens it as a zip.
  WriteXlsx(path, GetParam().Fill, GetParam().InlineStrings);
  if (GetParam().Patch)
    GetParam().Patch(path);
  std::unique_ptr<ISheet> sheet = OpenWorkbook(path);
  GetParam().Check(*sheet, false);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookReader, testing::ValuesIn(ReaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The cases an Excel 97 workbook can hold, read from their fixtures.
class Excel97WorkbookReader : public testing::TestWithParam<TReaderCase> {};

// Cases without a fixture are left out here, so they run against xlsx alone.
std::vector<TReaderCase> Excel97Cases() {
  std::vector<TReaderCase> cases;
  std::copy_if(std::begin(ReaderCases), std::end(ReaderCases), std::back_inserter(cases),
               [](const TReaderCase& c) { return c.XlsFixture != nullptr; });
  return cases;
}

TEST_P(Excel97WorkbookReader, ReadsTheSameWorkbook) {
  std::unique_ptr<ISheet> sheet = OpenWorkbook(
      QStringLiteral(CORVEX_SOURCE_DIR "/tests/fixtures/xls/") + GetParam().XlsFixture);
  GetParam().Check(*sheet, true);
}

INSTANTIATE_TEST_SUITE_P(Cases, Excel97WorkbookReader, testing::ValuesIn(Excel97Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Proves that the flag used by the InlineStrings case really changes the package. Otherwise that
// case could silently repeat the shared string case.
TEST(WorkbookReaderInline, WritesNoSharedStrings) {
  QTemporaryDir dir;
  const QString path = dir.filePath("book.xlsx");
  WriteXlsx(
      path, [](lxw_workbook* b) { WriteValues(workbook_add_worksheet(b, nullptr)); }, true);
  EXPECT_TRUE(ZipEntry(path, "xl/sharedStrings.xml").isEmpty());
  EXPECT_TRUE(ZipEntry(path, "xl/worksheets/sheet1.xml").contains("inlineStr"));
}

// A good workbook made bad, and the words its error must hold.
struct THostileCase {
  const char* Name;
  // Receives the path of a good package with the cells of WriteValues and changes it in place.
  std::function<void(const QString&)> Spoil;
  const char* Message;
};

void PrintTo(const THostileCase& c, std::ostream* os) {
  *os << c.Name;
}

// Stops inside sheetData, so a case adds its rows and the closing tags, or leaves them out to
// break the XML.
const QByteArray SheetStart =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";

const THostileCase HostileCases[] = {
    {"Truncated",
     [](const QString& p) { WriteBytes(p, FileBytes(p).left(FileBytes(p).size() / 2)); }, "zip"},
    {"NoZipAtAll", [](const QString& p) { WriteBytes(p, "Name;Sum\nAnna;5\n"); }, "no workbook"},
    {"NoWorkbookPart",
     [](const QString& p) {
       // The other package is a sound zip without a workbook. It is built apart and copied over
       // the path, since PutZipEntry on the path itself would keep the workbook's parts.
       QTemporaryDir dir;
       const QString other = dir.filePath("other.zip");
       PutZipEntry(other, "readme.txt", "hello");
       WriteBytes(p, FileBytes(other));
     },
     "no workbook"},
    {"BrokenSheetXml",
     [](const QString& p) {
       PutZipEntry(p, "xl/worksheets/sheet1.xml", SheetStart + "<row r=\"1\"><c");
     },
     "sheet1.xml"},
    {"MissingSharedString",
     [](const QString& p) {
       // With t="s" the value is an index into the shared strings. The good package has two of
       // them, "Name" and "Anna", so 99 points at nothing.
       PutZipEntry(
           p, "xl/worksheets/sheet1.xml",
           SheetStart +
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>99</v></c></row></sheetData></worksheet>");
     },
     "missing shared string"},
    {"CellsOutOfOrder",
     [](const QString& p) {
       PutZipEntry(
           p, "xl/worksheets/sheet1.xml",
           SheetStart +
               "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"><c r=\"A1\"><v>2</v></c>"
               "</row></sheetData></worksheet>");
     },
     "out of order"},
    {"CellBeyondTheSheet",
     [](const QString& p) {
       // XFD is the last column of an xlsx sheet, number 16384, and XFE is the one after it.
       PutZipEntry(p, "xl/worksheets/sheet1.xml",
                   SheetStart + "<row><c r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>");
     },
     "no cell reference"},
    {"NoNumber",
     [](const QString& p) {
       // "1e" starts like a number but lacks the digits of its exponent. A parser that stops at
       // the first bad character would wrongly accept it as 1.
       PutZipEntry(p, "xl/worksheets/sheet1.xml",
                   SheetStart + "<row><c r=\"A1\"><v>1e</v></c></row></sheetData></worksheet>");
     },
     "holds no number"},
    {"EntityDeclaredInTheFile",
     [](const QString& p) {
       // Each level repeats the one before ten times: a is 10 characters, b 100 and c 1000. The
       // file is refused for it, with the part named in the message.
       PutZipEntry(
           p, "xl/sharedStrings.xml",
           "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
           "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
           "<sst><si><t>&c;</t></si></sst>");
     },
     "sharedStrings.xml"},
    {"EntryLargerThanTheLimit",
     [](const QString& p) {
       // 3 << 20 is 3145728 bytes, above the limit of 2097152 that the test passes. Spaces pack
       // very small, so the limit has to count unpacked bytes.
       PutZipEntry(p, "xl/worksheets/sheet1.xml",
                   SheetStart + QByteArray(3 << 20, ' ') + "</sheetData></worksheet>");
     },
     "more than 2097152 bytes"},
    {"PackageLargerThanTheLimit",
     [](const QString& p) {
       // Each entry stays below the limit of one entry; together they pass that of the package.
       PutZipEntry(p, "xl/sharedStrings.xml", "<sst>" + QByteArray(3 << 19, ' ') + "</sst>");
       // 3 << 19 is 1572864 bytes. Two such parts make 3145728, still below 4194304, and the third
       // brings the sum to 4718592.
       PutZipEntry(p, "xl/styles.xml", "<styleSheet>" + QByteArray(3 << 19, ' ') + "</styleSheet>");
       PutZipEntry(p, "xl/worksheets/sheet1.xml",
                   SheetStart + QByteArray(3 << 19, ' ') + "</sheetData></worksheet>");
     },
     "more than 4194304 bytes"},
};

class WorkbookReaderRefuses : public testing::TestWithParam<THostileCase> {};

TEST_P(WorkbookReaderRefuses, TheSpoiledWorkbook) {
  QTemporaryDir dir;
  const QString path = dir.filePath("book.xlsx");
  WriteXlsx(path, [](lxw_workbook* b) { WriteValues(workbook_add_worksheet(b, nullptr)); });
  GetParam().Spoil(path);
  const QString message = WorkbookErrorOf([&] {
    // Zip files go straight to ReadXlsx with limits of 2 MiB an entry and 4 MiB a package, which
    // keeps the oversized cases small. A file without the zip signature goes through OpenWorkbook,
    // which has to recognise that it is no workbook.
    if (FileBytes(path).startsWith("PK"))
      ReadXlsx(path, {}, TZipLimits{2 << 20, 4 << 20});
    else
      OpenWorkbook(path);
  });
  EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().Message))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Xlsx, WorkbookReaderRefuses, testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The entity points at a real file with known content. If the reader followed it, the cell would
// read "AnSECRETna".
TEST(WorkbookReaderEntities, AnExternalEntityIsReadAsNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("book.xlsx");
  QFile secret(dir.filePath("secret.txt"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("SECRET");
  // Closing writes the buffered text out, so the file really holds it when the workbook is read.
  secret.close();
  WriteXlsx(path, [](lxw_workbook* b) { WriteValues(workbook_add_worksheet(b, nullptr)); });
  QByteArray strings = ZipEntry(path, "xl/sharedStrings.xml");
  strings.replace("<sst ", "<!DOCTYPE sst [<!ENTITY x SYSTEM \"file://" +
                               secret.fileName().toUtf8() + "\">]><sst ");
  strings.replace("<t>Anna</t>", "<t>An&x;na</t>");
  // An unchanged workbook also reads "Anna", so without this line the test would pass even if
  // neither replacement had matched.
  ASSERT_TRUE(strings.contains("<!DOCTYPE") && strings.contains("&x;"));
  PutZipEntry(path, "xl/sharedStrings.xml", strings);
  const std::unique_ptr<ISheet> sheet = OpenWorkbook(path);
  EXPECT_EQ(sheet->DisplayedText(2, 1), QStringLiteral("Anna"));
}

// The damaged files are a signature followed by zeros, 512 bytes in all, the first half of a good
// file, and a good file whose bytes after the first 1536 are overwritten with 0xFF.
TEST(WorkbookFile, DamagedExcel97WorkbooksAreRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath("book.xls");
  const QByteArray good =
      FileBytes(QStringLiteral(CORVEX_SOURCE_DIR "/tests/fixtures/xls/formats.xls"));
  ASSERT_FALSE(good.isEmpty());
  const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  for (const QByteArray& bytes : {magic + QByteArray(504, '\0'), good.left(good.size() / 2),
                                  good.left(1536) + QByteArray(good.size() - 1536, '\xff')}) {
    WriteBytes(path, bytes);
    bool refused = false;
    // An exception of another type is not caught here and fails the test, so a refusal has to be
    // an EWorkbookError.
    try {
      OpenWorkbook(path);
    } catch (const EWorkbookError&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << bytes.size();
  }
}

} // namespace
