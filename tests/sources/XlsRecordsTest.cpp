// Excel 97-2003 workbook streams put together record by record, for what no writer makes: shared
// strings continued across records, and damaged records.

#include "WorkbookFile.h"
#include "WorkbookFixtures.h"

#include "QtPrinters.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
// glib names structure members "signals", a keyword of Qt's.
#undef signals
#include <gsf/gsf.h>

namespace {

// Keeps the low 16 bits of the value, least significant byte first, whatever the byte order of the
// machine.
QByteArray U16(int AValue) {
  QByteArray bytes(2, '\0');
  qToLittleEndian<quint16>(quint16(AValue), bytes.data());
  return bytes;
}

QByteArray U32(quint32 AValue) {
  QByteArray bytes(4, '\0');
  qToLittleEndian<quint32>(AValue, bytes.data());
  return bytes;
}

// The length field always matches AData here. A record with a false length has to be put together
// from U16 by hand, as ARecordRunsPastTheEnd does.
QByteArray Record(int AType, const QByteArray& AData) {
  return U16(AType) + U16(int(AData.size())) + AData;
}

// Stream uses the same record to open both the globals and the sheet. It takes 20 bytes: 4 of
// header, two words and 12 zeros.
QByteArray Bof(int AVersion = 0x0600) {
  return Record(0x0809, U16(AVersion) + U16(0x0005) + QByteArray(12, '\0'));
}

// DamageCases is filled at start-up through Stream, which reads this object. Objects of one file
// are made in the order they stand in, so this has to stay above the tables that use it.
const QByteArray Eof = Record(0x000A, {});

// A workbook of one sheet "S" whose cells are ASheetRecords; AStrings are the SST record and
// its continuations, as they stand.
QByteArray Stream(const QByteArray& AStrings, const QByteArray& ASheetRecords, qint64 AShift = 0) {
  // The length 2 is given because the second byte is zero and would end a plain C string.
  const QByteArray name = QByteArray("\x01\x00", 2) + "S"; // one compressed character
  // Header 4, offset 4, flags 2 and name 3 make 13 bytes. This must be kept in step with the
  // record built below, or the offset misses the sheet.
  const qsizetype boundSheetSize = 4 + 4 + 2 + name.size();
  // The offset counts from the start of the stream to the second Bof. With OneString, whose record
  // takes 16 bytes, it is 20 + 13 + 16 + 4 = 53. AShift falsifies the stored number without moving
  // any bytes.
  const qsizetype sheetAt = Bof().size() + boundSheetSize + AStrings.size() + Eof.size();
  return Bof() + Record(0x0085, U32(quint32(sheetAt + AShift)) + U16(0) + name) + AStrings + Eof +
         Bof() + ASheetRecords + Eof;
}

// Row and column count from 0 in the record, so LabelSst(2, 1, 0) is the cell the reader calls (3,
// 2).
QByteArray LabelSst(int ARow, int ACol, quint32 AIndex) {
  return Record(0x00FD, U16(ARow) + U16(ACol) + U16(0) + U32(AIndex));
}

// Wraps the stream in the compound file container that .xls uses, under the name "Workbook". The
// child is closed before the container, whose own close completes the file. ADir must outlive all
// use of the returned path.
QString WriteCompound(const QTemporaryDir& ADir, const QByteArray& AStream) {
  const QString path = ADir.filePath("book.xls");
  gsf_init();
  GError* error = nullptr;
  GsfOutput* file = gsf_output_stdio_new(path.toLocal8Bit().constData(), &error);
  GsfOutfile* container = gsf_outfile_msole_new(file);
  GsfOutput* stream = gsf_outfile_new_child(container, "Workbook", FALSE);
  gsf_output_write(stream, size_t(AStream.size()),
                   reinterpret_cast<const guint8*>(AStream.constData()));
  gsf_output_close(stream);
  g_object_unref(stream);
  gsf_output_close(GSF_OUTPUT(container));
  g_object_unref(container);
  g_object_unref(file);
  return path;
}

// The length 5 counts the characters of both records, 3 in the first and 2 in the second. The
// reader has to carry the remaining count over and switch width in the middle of the string.
TEST(XlsRecords, ASharedStringContinuesInTheNextRecordWithItsOwnWidth) {
  // "Abc" in one byte a character, then "Гд" in two after the CONTINUE's own flag byte.
  const QByteArray start = U32(1) + U32(1) + U16(5) + QByteArray(1, '\0') + "Abc";
  const QByteArray rest = QByteArray(1, '\x01') + U16(0x0413) + U16(0x0434);
  const QByteArray strings = Record(0x00FC, start) + Record(0x003C, rest);
  QTemporaryDir dir;
  const std::unique_ptr<ISheet> sheet =
      OpenWorkbook(WriteCompound(dir, Stream(strings, LabelSst(2, 1, 0))));
  EXPECT_EQ(sheet->SheetName(0), "S");
  EXPECT_EQ(sheet->DisplayedText(3, 2), QStringLiteral("AbcГд"));
}

// The built-in NAME ACode of the first sheet, whose formula is AFormula; its length field says
// AFormulaLength when given.
QByteArray BuiltInName(char ACode, const QByteArray& AFormula, int AFormulaLength = -1) {
  // The name is a single character, ACode, and the sheet it belongs to is numbered from 1 here. A
  // formula length of -1 stands for the real size, and another value lets a case claim more bytes
  // than follow.
  return Record(0x0018, U16(0x0020) + QByteArray(1, '\0') + QByteArray(1, '\x01') +
                            U16(AFormulaLength < 0 ? int(AFormula.size()) : AFormulaLength) +
                            U16(0) + U16(1) + QByteArray(4, '\0') + QByteArray(1, '\0') +
                            QByteArray(1, ACode) + AFormula);
}

// EXTERNSHEET entries of the workbook itself, each for one sheet.
QByteArray ExternSheet(std::initializer_list<int> ASheets) {
  QByteArray entries = U16(int(ASheets.size()));
  // First and last sheet are the same number, counted from 0. Formulas refer to the position of an
  // entry in this list and not to the sheet itself.
  for (int sheet : ASheets)
    entries += U16(0) + U16(sheet) + U16(sheet);
  return Record(0x0017, entries);
}

// PtgArea3d of the value class, the columns flagged relative.
QByteArray Area3d(int AExternSheet, int ATop, int ABottom, int ALeft, int ARight) {
  // Rows come first, then columns. The two top bits of a column are flags that the reader has to
  // mask off: column 1 is stored as 0xC001. The whole token takes 11 bytes.
  return QByteArray(1, '\x3B') + U16(AExternSheet) + U16(ATop) + U16(ABottom) +
         U16(0xC000 | ALeft) + U16(0xC000 | ARight);
}

struct TAutoFilterCase {
  const char* Name;
  // Takes the place of the shared strings in Stream, since both stand among the records before the
  // sheet.
  QByteArray Globals;
  std::optional<TSheetRange> AutoFilter;
};

void PrintTo(const TAutoFilterCase& c, std::ostream* os) {
  *os << c.Name;
}

// Rows 1 to 4 and columns 0 to 1 of AnArea become {2, 1, 5, 2} counted from 1.
// ThroughTheSecondEntry uses entry 1, which names sheet 0, so mixing up entry and sheet would lose
// the filter. AnotherToken is 11 bytes long like an area, which leaves the token byte alone to
// tell them apart.
const TAutoFilterCase AutoFilterCases[] = {
    {"AnArea", ExternSheet({0}) + BuiltInName('\x0D', Area3d(0, 1, 4, 0, 1)),
     TSheetRange{2, 1, 5, 2}},
    {"ACellOfTheReferenceClass",
     ExternSheet({0}) +
         BuiltInName('\x0D', QByteArray(1, '\x5A') + U16(0) + U16(3) + U16(0x8000 | 2)),
     TSheetRange{4, 3, 4, 3}},
    {"ThroughTheSecondEntry", ExternSheet({5, 0}) + BuiltInName('\x0D', Area3d(1, 0, 9, 2, 3)),
     TSheetRange{1, 3, 10, 4}},
    {"APrintAreaIsNoFilter", ExternSheet({0}) + BuiltInName('\x06', Area3d(0, 1, 4, 0, 1)),
     std::nullopt},
    {"AMissingEntry", ExternSheet({0}) + BuiltInName('\x0D', Area3d(3, 1, 4, 0, 1)), std::nullopt},
    {"AnEntryOfAnotherSheet", ExternSheet({7}) + BuiltInName('\x0D', Area3d(0, 1, 4, 0, 1)),
     std::nullopt},
    {"AReversedArea", ExternSheet({0}) + BuiltInName('\x0D', Area3d(0, 4, 1, 0, 1)), std::nullopt},
    {"AnotherToken", ExternSheet({0}) + BuiltInName('\x0D', QByteArray(11, '\x1E')), std::nullopt},
};

class XlsAutoFilter : public testing::TestWithParam<TAutoFilterCase> {};

// A name that does not resolve to an area of this sheet leaves the sheet without a filter, and the
// workbook still opens.
TEST_P(XlsAutoFilter, IsTheFilterDatabaseNameOfItsSheet) {
  QTemporaryDir dir;
  const std::unique_ptr<ISheet> sheet =
      OpenWorkbook(WriteCompound(dir, Stream(GetParam().Globals, {})));
  EXPECT_EQ(sheet->AutoFilter(), GetParam().AutoFilter);
}

INSTANTIATE_TEST_SUITE_P(Names, XlsAutoFilter, testing::ValuesIn(AutoFilterCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(XlsRecords, ANumberOutsideTheDoublesOfASheetShowsAsAnError) {
  // NaN and infinity in NUMBER records, as a damaged file holds them.
  QByteArray cells;
  for (const quint64 bits : {0x7FF8000000000000ULL, 0x7FF0000000000000ULL}) {
    QByteArray value(8, '\0');
    qToLittleEndian<quint64>(bits, value.data());
    // A NUMBER record takes 18 bytes, 4 of header and 14 of data, so the division gives columns 0
    // and 1 in turn.
    cells += Record(0x0203, U16(0) + U16(int(cells.size() / 18)) + U16(0) + value);
  }
  QTemporaryDir dir;
  const std::unique_ptr<ISheet> sheet = OpenWorkbook(WriteCompound(dir, Stream({}, cells)));
  EXPECT_EQ(sheet->DisplayedText(1, 1), QStringLiteral("#NUM!"));
  EXPECT_EQ(sheet->DisplayedText(1, 2), QStringLiteral("#NUM!"));
}

struct TDamageCase {
  const char* Name;
  QByteArray Stream;
  const char* Message;
};

void PrintTo(const TDamageCase& c, std::ostream* os) {
  *os << c.Name;
}

// One string of one character, the sound table that lets a case be wrong in a single other place.
const QByteArray OneString = Record(0x00FC, U32(1) + U32(1) + U16(1) + QByteArray(1, '\0') + "A");

// The false record claims 200 bytes where 14 are left in the stream. AMissingSharedString asks for
// index 5 of a table of one. AStringLongerThanItsRecord promises 50 characters and holds 2, and
// ANumberCutShort has 4 of the 8 bytes of a double. AFilterAreaCutShort claims 11 bytes with 7
// present: unlike a complete formula that names no usable area, one cut short refuses the whole
// workbook.
const TDamageCase DamageCases[] = {
    {"ARecordRunsPastTheEnd", Stream(OneString, U16(0x0203) + U16(200) + QByteArray(10, '\0')),
     "runs past the end"},
    {"AMissingSharedString", Stream(OneString, LabelSst(0, 0, 5)), "missing shared string"},
    {"ASheetOutsideTheStream", Stream(OneString, {}, 100000), "outside the stream"},
    {"AStringLongerThanItsRecord",
     Stream(Record(0x00FC, U32(1) + U32(1) + U16(50) + QByteArray(1, '\0') + "Ab"), {}),
     "too short"},
    {"ANumberCutShort", Stream(OneString, Record(0x0203, U16(0) + U16(0) + U16(0) + "1234")),
     "too short"},
    {"AnOlderWorkbook", Bof(0x0500) + Eof, "older than Excel 97"},
    {"AFilterAreaCutShort",
     Stream(OneString + ExternSheet({0}) +
                BuiltInName('\x0D', Area3d(0, 1, 4, 0, 1).chopped(4), 11),
            {}),
     "too short"},
};

class XlsDamage : public testing::TestWithParam<TDamageCase> {};

// The container around the stream is intact, so the error has to come from reading the records.
TEST_P(XlsDamage, IsRefused) {
  QTemporaryDir dir;
  const QString path = WriteCompound(dir, GetParam().Stream);
  const QString message = WorkbookErrorOf([&] { OpenWorkbook(path); });
  EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().Message))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Streams, XlsDamage, testing::ValuesIn(DamageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
