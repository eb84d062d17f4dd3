#pragma once

#include "FileText.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

// A read-only INI text in memory: "[Section]" lines start a section, "key=value" lines fill it.
// Sections and keys are matched without regard to case; blanks and control characters around a
// section name, a key or a value are not part of it. Lines starting with ";" are comments, lines
// without "=" are skipped, and a key's first entry wins. An entry with an empty value counts as
// missing, so an unfinished translation never blanks a text.
class TIniDictionary {
public:
  // The text is decoded as TFileText decodes it. A missing file gives an empty dictionary; so
  // does one that cannot be read or is not a regular file (see TRegularFile), and the reason is
  // logged.
  static TIniDictionary
  FromFile(const QString& AFileName,
           const QByteArray& ALegacyCodePage = TFileText::DefaultLegacyCodePage);
  static TIniDictionary
  FromBytes(const QByteArray& ABytes,
            const QByteArray& ALegacyCodePage = TFileText::DefaultLegacyCodePage);
  static TIniDictionary FromText(QStringView AText);

  std::optional<QString> Value(QStringView ASection, QStringView AKey) const;
  bool IsEmpty() const { return FSections.isEmpty(); }

private:
  // Case-folded section name -> case-folded key -> value.
  QHash<QString, QHash<QString, QString>> FSections;
};

// AText without the blanks and control characters (code points up to U+0020) at both ends.
QStringView TrimControls(QStringView AText);
