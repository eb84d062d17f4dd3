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

QByteArray Record(int AType, const QByteArray& AData) {
  return U16(AType) + U16(int(AData.size())) + AData;
}

QByteArray Bof(int AVersion = 0x0600) {
  return Record(0x0809, U16(AVersion) + U16(0x0005) + QByteArray(12, '\0'));
}

const QByteArray Eof = Record(0x000A, {});

// A workbook of one sheet "S" whose cells are ASheetRecords; AStrings are the SST record and
// its continuations, as they stand.
QByteArray Stream(const QByteArray& AStrings, const QByteArray& ASheetRecords, qint64 AShift = 0) {
  const QByteArray name = QByteArray("\x01\x00", 2) + "S"; // one compressed character
  const qsizetype boundSheetSize = 4 + 4 + 2 + name.size();
  const qsizetype sheetAt = Bof().size() + boundSheetSize + AStrings.size() + Eof.size();
  return Bof() + Record(0x0085, U32(quint32(sheetAt + AShift)) + U16(0) + name) + AStrings + Eof +
         Bof() + ASheetRecords + Eof;
}

QByteArray LabelSst(int ARow, int ACol, quint32 AIndex) {
  return Record(0x00FD, U16(ARow) + U16(ACol) + U16(0) + U32(AIndex));
}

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

struct TDamageCase {
  const char* Name;
  QByteArray Stream;
  const char* Message;
};

void PrintTo(const TDamageCase& c, std::ostream* os) {
  *os << c.Name;
}

const QByteArray OneString = Record(0x00FC, U32(1) + U32(1) + U16(1) + QByteArray(1, '\0') + "A");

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
};

class XlsDamage : public testing::TestWithParam<TDamageCase> {};

TEST_P(XlsDamage, IsRefused) {
  QTemporaryDir dir;
  const QString path = WriteCompound(dir, GetParam().Stream);
  const QString message = WorkbookErrorOf([&] { OpenWorkbook(path); });
  EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().Message))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Streams, XlsDamage, testing::ValuesIn(DamageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
