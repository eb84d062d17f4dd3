#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A regular file open for reading. A FIFO, a device or a folder is refused, so a name taken from
// a project file can never block the program or read endless data. Raises Exception when the
// file cannot be opened or read.
class TRegularFile {
public:
  explicit TRegularFile(const QString& fileName);
  ~TRegularFile();
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  // The size when the file was opened.
  qint64 Size() const { return FSize; }
  // Appends up to maxBytes to bytes; returns the number read, 0 at the end of the file.
  qint64 ReadAppend(QByteArray& bytes, qint64 maxBytes);
  // The rest of the file.
  QByteArray ReadAll();

private:
  // Reads at the file position, or at the offset without moving the position.
  qint64 ReadInto(char* buffer, qint64 maxBytes, std::optional<qint64> offset = std::nullopt);
  [[noreturn]] void RaiseSystemError() const;

  QString FFileName;
  int FFd = -1;
  qint64 FSize = 0;
};

// The whole content of a regular file (see TRegularFile).
QByteArray ReadRegularFile(const QString& fileName);
