#include "DocCSV.h"

#include "CsvReader.h"
#include "FileText.h"
#include "ovConstants.h"
#include "ovDbgReports.h"

namespace {

void LogWarning(const QString& AText) {
  if (TOvLog* log = TOvLog::Instance())
    log->Warn(AText);
}

} // namespace

const TDocumentClass& TDocCSV::Class() {
  static const TDocumentClass docClass{QStringLiteral("TDocCSV"),
                                       [] { return std::make_shared<TDocCSV>(); }};
  return docClass;
}

bool TDocCSV::LoadFromFile(const QString& AFileName) {
  TDocument::LoadFromFile(AFileName);
  return ReadCsvFile(AFileName, FDelimiter, FQuoteChar);
}

bool TDocCSV::Reload() {
  const QString path = GetFullPath();
  return !path.isEmpty() && ReadCsvFile(path, FDelimiter, FQuoteChar);
}

bool TDocCSV::ReadCsvFile(const QString& AFileName, QChar ADelimiter, QChar AQuoteChar) {
  SetLoadError({});
  const TFileText text = TFileText::FromFile(AFileName, TFileText::DefaultLegacyCodePage);
  TStringTable& data = Data();
  data.Clear();
  const TCsvReadStats stats = TCsvReader(ADelimiter, AQuoteChar).Read(text, data);
  if (stats.DroppedLines > 0)
    LogWarning(QStringLiteral("CSV %1: %2 lines dropped, their field count is not %3 (the first "
                              "at line %4)")
                   .arg(AFileName)
                   .arg(stats.DroppedLines)
                   .arg(stats.Columns)
                   .arg(stats.FirstDroppedLine));
  if (stats.Rows >= 2)
    return true;
  LogWarning(
      stats.Lines < 3
          ? QStringLiteral("CSV %1: %2 lines, too few to find the delimiter")
                .arg(AFileName)
                .arg(stats.Lines)
          : QStringLiteral("CSV %1: no data row of %2 fields").arg(AFileName).arg(stats.Columns));
  data.Clear();
  SetLoadError(GlobalStrings.NoData);
  return false;
}
