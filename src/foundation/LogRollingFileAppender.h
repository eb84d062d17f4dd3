#pragma once

#include "LogPatternLayout.h"

#include <QFile>
#include <QMutex>
#include <QString>
#include <memory>

// Writes log lines to a file readable by its owner only. The file begins anew when the
// appender opens it; once it grows past the maximum size it is moved to the backup name (the
// file name followed by ".1", replacing an older backup) and a new file begins.
// Appending is safe from several threads.
class TLogRollingFileAppender {
public:
  static constexpr qint64 DefaultMaxFileSize = 10 * 1024 * 1024;

  // Raises when the file cannot be opened.
  TLogRollingFileAppender(QString AFileName, std::unique_ptr<TLogPatternLayout> ALayout,
                          qint64 AMaxFileSize = DefaultMaxFileSize);

  const QString& FileName() const { return FFileName; }
  QString BackupFileName() const { return FFileName + QStringLiteral(".1"); }

  void Append(const TLogEvent& AEvent);

private:
  bool OpenFile();
  void RollOver();

  QString FFileName;
  std::unique_ptr<TLogPatternLayout> FLayout;
  qint64 FMaxFileSize;
  QMutex FLock;
  QFile FFile;
};
