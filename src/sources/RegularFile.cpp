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

[[noreturn]] void RaiseSystemError(const QString& fileName) {
  RaiseFileError(fileName, qt_error_string(errno));
}

// Closes the descriptor when the read ends, however it ends.
class TFileDescriptor {
public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() {
    if (FFd >= 0)
      ::close(FFd);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

} // namespace

QByteArray ReadRegularFile(const QString& fileName) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; the type is checked on the open file.
  const TFileDescriptor fd(::open(QFile::encodeName(fileName).constData(),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0)
    RaiseSystemError(fileName);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    RaiseSystemError(fileName);
  if (!S_ISREG(info.st_mode))
    RaiseFileError(fileName, QStringLiteral("not a regular file"));

  QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      RaiseSystemError(fileName);
    if (n == 0)
      break; // the file shrank while it was read
    done += n;
  }
  bytes.truncate(done);
  return bytes;
}
