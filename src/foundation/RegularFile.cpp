#include "RegularFile.h"

#include "ParallelFor.h"
#include "ovException.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

qint64 TRegularFile::ReadInto(char* buffer, qint64 maxBytes, std::optional<qint64> offset) {
  qint64 done = 0;
  while (done < maxBytes) {
    const size_t count = size_t(maxBytes - done);
    const ssize_t n = offset ? ::pread(FFd, buffer + done, count, off_t(*offset + done))
                             : ::read(FFd, buffer + done, count);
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
  const off_t position = ::lseek(FFd, 0, SEEK_CUR);
  if (position < 0)
    RaiseSystemError();
  // The size when opened is read in parallel parts, which spreads the copying and the faulting
  // in of the buffer's pages over threads.
  constexpr qint64 PartSize = qint64(1) << 24;
  const qint64 size = std::max<qint64>(FSize - position, 0);
  const int parts = int(std::clamp<qint64>(size / PartSize, 1, 16));
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  std::vector<qint64> lengths(static_cast<size_t>(parts));
  const auto partStart = [&](int k) { return size * k / parts; };
  ParallelFor(parts, [&](int k) {
    const qint64 begin = partStart(k), length = partStart(k + 1) - begin;
    lengths[size_t(k)] = ReadInto(bytes.data() + begin, length, position + begin);
  });
  // A file that shrank since it was opened ends at the first short part.
  qint64 total = 0;
  for (int k = 0; k < parts; ++k) {
    total += lengths[size_t(k)];
    if (lengths[size_t(k)] < partStart(k + 1) - partStart(k))
      break;
  }
  bytes.truncate(qsizetype(total));
  if (::lseek(FFd, position + total, SEEK_SET) < 0)
    RaiseSystemError();
  // A file that grew since it was opened is read on to its end.
  char more[1 << 16];
  while (const qint64 n = ReadInto(more, sizeof more))
    bytes.append(more, qsizetype(n));
  return bytes;
}

QByteArray ReadRegularFile(const QString& fileName) {
  return TRegularFile(fileName).ReadAll();
}
