/*
 * Loads a delimited text file into the document's table. LoadFromFile and Reload both end in
 * ReadCsvFile, which decodes the file, has TCsvReader split it into rows and then judges the
 * result by the number of rows kept. When ReadCsvFile returns false, the table is empty and a load
 * error is set; warnings are set only for a load that succeeds.
 */
#include "DocCSV.h"

#include "CsvReader.h"
#include "FileText.h"
#include "MemoryPages.h"
#include "ovConstants.h"
#include "ovDbgReports.h"

#include <QFileInfo>

namespace {

void LogWarning(const QString& AText) {
  if (TOvLog* log = TOvLog::Instance())
    log->Warn(AText);
}

// What the user is told once the project has loaded the table.
QStringList LoadWarnings(const QString& AFileName, qsizetype AInvalidSequences,
                         const TCsvReadStats& AStats) {
  const QString name = QFileInfo(AFileName).fileName();
  QStringList warnings;
  if (AInvalidSequences > 0)
    warnings << QStringLiteral("Warning: %1 places of %2 are not valid UTF-8 and read as \u201C"
                               "\uFFFD\u201D.")
                    .arg(AInvalidSequences)
                    .arg(name);
  if (AStats.DroppedLines > 0)
    warnings << QStringLiteral("Warning: %1 lines of %2 are not loaded, their number of fields "
                               "is not %3 (the first at line %4).")
                    .arg(AStats.DroppedLines)
                    .arg(name)
                    .arg(AStats.Columns)
                    .arg(AStats.FirstDroppedLine);
  for (const QString& warning : warnings)
    LogWarning(QStringLiteral("CSV %1: ").arg(AFileName) + warning);
  return warnings;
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
  SetLoadWarnings({});
  TFileText text = TFileText::FromFile(AFileName, TFileText::DefaultLegacyCodePage);
  TStringTable& data = Data();
  // Cleared only once the file has been read: if FromFile raises, the rows of the earlier load are
  // still in the table.
  data.Clear();
  if (!text.IsText()) {
    LogWarning(QStringLiteral("CSV %1: not a text file").arg(AFileName));
    SetLoadError(QStringLiteral("Not a text file"));
    return false;
  }
  // Taken before the text is moved into the reader, as it cannot be asked afterwards.
  const qsizetype invalidSequences = text.InvalidSequences();
  const TCsvReadStats stats = TCsvReader(ADelimiter, AQuoteChar).Read(std::move(text), data);
  data.Squeeze();
  ReturnFreedMemory();
  // The title row counts as a kept row, so a table with one data row has two.
  if (stats.Rows >= 2) {
    SetLoadWarnings(LoadWarnings(AFileName, invalidSequences, stats));
    return true;
  }
  LogWarning(
      stats.Lines < 3
          ? QStringLiteral("CSV %1: %2 lines, too few to find the delimiter")
                .arg(AFileName)
                .arg(stats.Lines)
          : QStringLiteral("CSV %1: no data row of %2 fields").arg(AFileName).arg(stats.Columns));
  // A title row without data may have been appended by now, and a failed load must not leave it
  // behind.
  data.Clear();
  SetLoadError(GlobalStrings.NoData);
  return false;
}
