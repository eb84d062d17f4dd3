/*
 * Saves the report page under a fixed name in a folder kept for the whole run, so a later report
 * replaces the earlier one.
 */
#include "ReportFile.h"

#include "AtomicFile.h"
#include "ovException.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The run's private folder; mkdtemp makes it with mode 0700.
const QTemporaryDir& ReportFolder() {
  // Made at the first call and deleted with its contents when the program ends normally.
  static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/CorvexReport-XXXXXX"));
  return folder;
}

} // namespace

QString WriteReportFile(const QString& AHtml) {
  const QTemporaryDir& folder = ReportFolder();
  if (!folder.isValid())
    throw Exception(QStringLiteral("The report folder cannot be made: ") + folder.errorString());
  const QString fileName = folder.filePath(QStringLiteral("CorvexReport.html"));
  QString text = AHtml;
  // Going to LF first keeps an existing CR LF from becoming CR CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
  if (!text.endsWith(QStringLiteral("\r\n")))
    text += QStringLiteral("\r\n");
  WriteFileAtomic(fileName, text.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return fileName;
}
