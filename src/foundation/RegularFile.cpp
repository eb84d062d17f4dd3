#include "RegularFile.h"

#include "ovException.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseFileError(const QString& fileName, const QString& reason) {
  throw Exception(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, reason));
}

} // namespace

TRegularFile::TRegularFile(const QString& fileName) : FFileName(fileName) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; the type is checked on the open file.
  FFd =
      ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (FFd < 0)
    RaiseSystemError();
  struct stat info {};
  if (::fstat(FFd, &info) != 0) {
    const int error = errno;
    ::close(FFd);
    RaiseFileError(fileName, qt_error_string(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(FFd);
    RaiseFileError(fileName, QStringLiteral("not a regular file"));
  }
  FSize = info.st_size;
}

TRegularFile::~TRegularFile() {
  ::close(FFd);
}

void TRegularFile::RaiseSystemError() const {
  RaiseFileError(FFileName, qt_error_string(errno));
}

qint64 TRegularFile::ReadInto(char* buffer, qint64 maxBytes) {
  qint64 done = 0;
  while (done < maxBytes) {
    const ssize_t n = ::read(FFd, buffer + done, size_t(maxBytes - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      RaiseSystemError();
    if (n == 0)
      break;
    done += n;
  }
  return done;
}

qint64 TRegularFile::ReadAppend(QByteArray& bytes, qint64 maxBytes) {
  const qsizetype start = bytes.size();
  bytes.resize(start + qsizetype(maxBytes));
  const qint64 done = ReadInto(bytes.data() + start, maxBytes);
  bytes.truncate(start + qsizetype(done));
  return done;
}

QByteArray TRegularFile::ReadAll() {
  QByteArray bytes;
  ReadAppend(bytes, FSize);
  // A file that grew since it was opened is read on to its end.
  char more[1 << 16];
  while (const qint64 n = ReadInto(more, sizeof more))
    bytes.append(more, qsizetype(n));
  return bytes;
}

QByteArray ReadRegularFile(const QString& fileName) {
  return TRegularFile(fileName).ReadAll();
}
