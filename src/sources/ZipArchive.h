#pragma once

// A zip package opened for reading, whose entries are read as streams within size limits, so a
// package that unpacks to far more than it holds (a zip bomb) is refused while it is read.

#include <QIODevice>
#include <QString>
#include <memory>

struct zip;

struct TZipLimits {
  // Unpacked bytes of one entry, and of all entries read from the package.
  qint64 EntryBytes = qint64(1) << 30;
  qint64 TotalBytes = qint64(2) << 30;
};

class TZipArchive {
public:
  // Raises EWorkbookError when the file is no zip package.
  TZipArchive(const QString& AFileName, TZipLimits ALimits = {});
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  bool Contains(const QString& AEntry) const;
  // A sequential device over the unpacked entry; null when the package has no such entry. A read
  // past the limits, or of damaged data, fails the device and raises EWorkbookError from
  // CheckRead.
  std::unique_ptr<QIODevice> Open(const QString& AEntry);
  // Raises EWorkbookError when a read of the device failed.
  static void CheckRead(const QIODevice& ADevice);

private:
  zip* FArchive = nullptr;
  TZipLimits FLimits;
  qint64 FTotalRead = 0;
};
