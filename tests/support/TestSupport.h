#pragma once

// Small helpers shared by the foundation's tests and those above it.

#include "ovException.h"
#include "ovTranslate.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// The message of the Exception that `raise` throws, or "<nothing raised>".
inline QString MessageOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<nothing raised>");
}

// The process-wide translation engine over a Russian dictionary ("key=translation" lines), for
// the life of the object.
class TRussianTranslation {
public:
  explicit TRussianTranslation(const QString& dictionary) {
    const QString file = FDir.filePath(QStringLiteral("Русский.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
      throw Exception(QStringLiteral("Cannot write %1").arg(file));
    out.write((QStringLiteral("[Translate Below]\n") + dictionary).toUtf8());
    out.close();
    CreateTranslateInstance(file, QStringLiteral("English")).SetLanguage(QStringLiteral("Русский"));
  }
  ~TRussianTranslation() { FreeTranslateInstance(); }
  TRussianTranslation(const TRussianTranslation&) = delete;
  TRussianTranslation& operator=(const TRussianTranslation&) = delete;

private:
  QTemporaryDir FDir;
};
