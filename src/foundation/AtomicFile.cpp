#include "AtomicFile.h"

#include "ovException.h"

#include <QDir>
#include <QSaveFile>
#include <optional>

namespace {

void WriteThroughTemporary(const QString& fileName, const QByteArray& data,
                           std::optional<QFileDevice::Permissions> permissions) {
  QSaveFile file(fileName);
  // Unbuffered: a buffered QSaveFile commits a short write at flush time as if it were
  // complete, so every write's own result is checked here.
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  if (ok && permissions)
    ok = file.setPermissions(*permissions);
  for (qsizetype done = 0; ok && done < data.size();) {
    const qint64 written = file.write(data.constData() + done, data.size() - done);
    ok = written > 0;
    done += qsizetype(written);
  }
  if (!ok || !file.commit())
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

} // namespace

void WriteFileAtomic(const QString& fileName, const QByteArray& data) {
  WriteThroughTemporary(fileName, data, std::nullopt);
}

void WriteFileAtomic(const QString& fileName, const QByteArray& data,
                     QFileDevice::Permissions permissions) {
  WriteThroughTemporary(fileName, data, permissions);
}
