/*
 * Formats each event, writes it under a lock and rolls the file over once it is too large.
 */
#include "LogRollingFileAppender.h"

#include "ovException.h"

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// FFile is built from FFileName, not from the moved-from parameter; this relies on FFileName being
// declared first.
TLogRollingFileAppender::TLogRollingFileAppender(QString AFileName,
                                                 std::unique_ptr<TLogPatternLayout> ALayout,
                                                 qint64 AMaxFileSize)
    : FFileName(std::move(AFileName)), FLayout(std::move(ALayout)), FMaxFileSize(AMaxFileSize),
      FFile(FFileName) {
  if (!OpenFile())
    throw Exception(
        QStringLiteral("Cannot open log file %1: %2").arg(FFileName, FFile.errorString()));
}

bool TLogRollingFileAppender::OpenFile() {
  // An existing file keeps its permissions when truncated: narrow them as well.
  return FFile.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly) &&
         FFile.setPermissions(OwnerOnly);
}

void TLogRollingFileAppender::Append(const TLogEvent& AEvent) {
  const QByteArray line = FLayout->Format(AEvent).toUtf8();
  const QMutexLocker locker(&FLock);
  // The file is closed here when a roll-over could not reopen it; the event is then dropped.
  if (!FFile.isOpen())
    return;
  FFile.write(line);
  FFile.flush();
  // Checked after writing, so the line that crosses the limit stays whole in the old file.
  if (FFile.size() > FMaxFileSize)
    RollOver();
}

void TLogRollingFileAppender::RollOver() {
  FFile.close();
  const QString backup = BackupFileName();
  // QFile::rename does not overwrite, so the old backup has to go first.
  QFile::remove(backup);
  QFile::rename(FFileName, backup);
  OpenFile();
}
