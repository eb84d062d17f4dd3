/*
 * Parses INI text in one pass into a two-level hash and answers lookups from it. A file goes from
 * bytes to decoded text to the line loop, so each way of loading ends in the same parser. Parsing
 * and lookup trim and case-fold names alike, which is what lets them meet: a change to one must be
 * made to the other.
 */
#include "IniDictionary.h"

#include "RegularFile.h"
#include "ovDbgReports.h"
#include "ovException.h"

#include <QFileInfo>

QStringView TrimControls(QStringView AText) {
  qsizetype begin = 0;
  qsizetype end = AText.size();
  while (begin < end && AText[begin].unicode() <= u' ')
    ++begin;
  while (end > begin && AText[end - 1].unicode() <= u' ')
    --end;
  return AText.sliced(begin, end - begin);
}

TIniDictionary TIniDictionary::FromFile(const QString& AFileName,
                                        const QByteArray& ALegacyCodePage) {
  // Tested apart so that a missing file gives an empty dictionary without a warning in the log.
  if (!QFileInfo::exists(AFileName))
    return {};
  try {
    return FromBytes(ReadRegularFile(AFileName), ALegacyCodePage);
  } catch (const Exception& e) {
    if (TOvLog* log = TOvLog::Instance())
      log->Warn(e.Message());
    return {};
  }
}

TIniDictionary TIniDictionary::FromBytes(const QByteArray& ABytes,
                                         const QByteArray& ALegacyCodePage) {
  return FromText(TFileText::FromBytes(ABytes, ALegacyCodePage).ToString());
}

TIniDictionary TIniDictionary::FromText(QStringView AText) {
  TIniDictionary dictionary;
  QHash<QString, QString>* section = nullptr;
  qsizetype begin = 0;
  while (begin <= AText.size()) {
    qsizetype end = begin;
    while (end < AText.size() && AText[end] != u'\n' && AText[end] != u'\r')
      ++end;
    const QStringView line = TrimControls(AText.sliced(begin, end - begin));
    begin = end + 1;
    if (line.isEmpty() || line.front() == u';')
      continue;
    if (line.front() == u'[' && line.back() == u']') {
      // The pointer stays good because only a header line inserts into FSections, and that
      // replaces the pointer. A repeated header continues its earlier section.
      section =
          &dictionary
               .FSections[TrimControls(line.sliced(1, line.size() - 2)).toString().toCaseFolded()];
      continue;
    }
    // The first equals sign splits the line: "a=b=c" gives the key "a" and the value "b=c".
    const qsizetype equals = line.indexOf(u'=');
    if (!section || equals <= 0)
      continue;
    const QString key = TrimControls(line.first(equals)).toString().toCaseFolded();
    const QStringView value = TrimControls(line.sliced(equals + 1));
    // Empty values are not stored, so "a=" followed by "a=1" gives "1".
    if (!key.isEmpty() && !value.isEmpty() && !section->contains(key))
      section->insert(key, value.toString());
  }
  return dictionary;
}

std::optional<QString> TIniDictionary::Value(QStringView ASection, QStringView AKey) const {
  const auto section = FSections.constFind(TrimControls(ASection).toString().toCaseFolded());
  if (section == FSections.cend())
    return std::nullopt;
  const auto value = section->constFind(TrimControls(AKey).toString().toCaseFolded());
  if (value == section->cend())
    return std::nullopt;
  return *value;
}
