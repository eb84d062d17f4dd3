/*
 * Picks the reader by the file's leading bytes: a ZIP signature means xlsx, a compound file
 * signature means xls, and anything else raises an error.
 */
#include "WorkbookFile.h"

#include "RegularFile.h"
#include "XlsReader.h"
#include "XlsxReader.h"

namespace {

const QByteArray ZipMagic("PK\x03\x04", 4);
const QByteArray CompoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

} // namespace

std::unique_ptr<ISheet> OpenWorkbook(const QString& AFileName, const FormatSettings& ASettings) {
  QByteArray head;
  // Eight bytes are enough for both checks, as the ZIP signature is the shorter one.
  TRegularFile(AFileName).ReadAppend(head, CompoundFileMagic.size());
  if (head.startsWith(ZipMagic))
    return ReadXlsx(AFileName, ASettings);
  if (head.startsWith(CompoundFileMagic))
    return ReadXls(AFileName, ASettings);
  throw EWorkbookError(QStringLiteral("%1 is no workbook").arg(AFileName));
}
