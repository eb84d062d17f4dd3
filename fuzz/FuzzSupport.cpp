/*
 * Keeps one application object and one temporary directory per process, both made on first use,
 * and writes each input there under a fixed name plus the caller's suffix.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

QTemporaryDir& ScratchDir() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/corvex-fuzz-XXXXXX"));
  if (!dir.isValid())
    std::abort();
  return dir;
}

} // namespace

void FuzzInitialize(int* AArgc, char*** AArgv) {
  // Never destroyed: libFuzzer leaves through exit(), after Qt's own statics are gone.
  static const QCoreApplication* const app = new QCoreApplication(*AArgc, *AArgv);
  (void)app;
}

QString FuzzInputFile(const uint8_t* AData, std::size_t ASize, const QString& ASuffix) {
  const QString name = ScratchDir().filePath(QStringLiteral("input") + ASuffix);
  QFile file(name);
  // A short write aborts too, so a harness never reads a cut input.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(FuzzBytes(AData, ASize)) != qint64(ASize))
    std::abort();
  return name;
}
