/*
 * Answers bad-row questions without a window: each one is counted and logged as a warning where a
 * log exists, and the answer covers the later bad rows as well.
 */
#include "DataErrorQuestion.h"

#include "ovDbgReports.h"

TDataErrorResult TSilentDataErrorQuestion::Ask(int ARow, const QString& AColumn,
                                               const QString& AMessage) {
  ++FAsked;
  if (TOvLog* log = TOvLog::Instance())
    log->Warn(QStringLiteral("Row %1, column %2: %3").arg(ARow).arg(AColumn, AMessage));
  return TDataErrorResult::erIgnoreAll;
}

void TSilentDataErrorQuestion::RowsIgnored(int ACount) {
  FIgnored += ACount;
  if (ACount > 0) {
    if (TOvLog* log = TOvLog::Instance())
      log->Warn(QStringLiteral("%1 rows with invalid data ignored").arg(ACount));
  }
}
