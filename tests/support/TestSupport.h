#pragma once

// Small helpers shared by the foundation's tests and those above it.

#include "StringTable.h"
#include "ovException.h"
#include "ovTranslate.h"

#include <QByteArray>
#include <QDomElement>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

// The cells of one row of a table.
inline QStringList TableRow(const TStringTable& ATable, qsizetype ARow) {
  QStringList cells;
  for (int c = 0; c < ATable.ColumnCount(); ++c)
    cells.append(ATable.CellText(ARow, c));
  return cells;
}

// The message of the Exception that `raise` throws, or "<nothing raised>".
inline QString MessageOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<nothing raised>");
}

// MessageOf(raise), run on a thread of its own; nothing when it has not ended within the limit.
// A run that does not end is left behind, so that a read that hangs fails the test instead of
// blocking it.
inline std::optional<QString> MessageWithin(std::chrono::milliseconds limit,
                                            std::function<void()> raise) {
  auto message = std::make_shared<std::promise<QString>>();
  std::future<QString> answer = message->get_future();
  std::thread([message, raise = std::move(raise)] {
    message->set_value(MessageOf(raise));
  }).detach();
  if (answer.wait_for(limit) != std::future_status::ready)
    return std::nullopt;
  return answer.get();
}

// The names of an element's child elements, in order.
inline QStringList ChildNames(const QDomElement& element) {
  QStringList names;
  for (QDomElement child = element.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement())
    names << child.tagName();
  return names;
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes as the whole file; a file that cannot be written fails the test.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// Writes the dictionary file of a language into the folder: "key=translation" lines below the
// section the translation engine reads. Answers the file's path.
inline QString WriteDictionary(const QTemporaryDir& folder, const QString& language,
                               const QString& dictionary) {
  const QString file = folder.filePath(language + QStringLiteral(".txt"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly))
    throw Exception(QStringLiteral("Cannot write %1").arg(file));
  out.write((QStringLiteral("[Translate Below]\n") + dictionary).toUtf8());
  return file;
}

// The process-wide translation engine over a dictionary ("key=translation" lines) of a language,
// for the life of the object.
class TScopedTranslation {
public:
  TScopedTranslation(const QString& language, const QString& dictionary) {
    CreateTranslateInstance(WriteDictionary(FDir, language, dictionary), QStringLiteral("English"))
        .SetLanguage(language);
  }
  ~TScopedTranslation() { FreeTranslateInstance(); }
  TScopedTranslation(const TScopedTranslation&) = delete;
  TScopedTranslation& operator=(const TScopedTranslation&) = delete;

private:
  QTemporaryDir FDir;
};

// Sets an environment variable, or removes it when AValue is null, for the life of the object.
class TScopedEnv {
public:
  TScopedEnv(const char* AName, const QByteArray& AValue)
      : FName(AName), FHad(qEnvironmentVariableIsSet(AName)), FOld(qgetenv(AName)) {
    if (AValue.isNull())
      qunsetenv(AName);
    else
      qputenv(AName, AValue);
  }
  ~TScopedEnv() {
    if (FHad)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
  const char* FName;
  bool FHad;
  QByteArray FOld;
};
