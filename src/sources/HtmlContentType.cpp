#include "HtmlContentType.h"

#include "FileText.h"
#include "RegularFile.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <cstring>

namespace {

constexpr qint64 ChunkSize = 1 << 16;

// The bytes of the file up to the first NUL byte; whole for UTF-16 and UTF-32, whose NUL
// characters are found after decoding.
QByteArray ReadUpToNul(const QString& fileName) {
  TRegularFile file(fileName);
  QByteArray bytes;
  file.ReadAppend(bytes, ChunkSize);
  const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
  if (bom && *bom != QStringConverter::Utf8)
    return bytes + file.ReadAll();
  qsizetype searched = 0;
  for (;;) {
    if (const void* nul =
            std::memchr(bytes.constData() + searched, 0, size_t(bytes.size() - searched))) {
      bytes.truncate(static_cast<const char*>(nul) - bytes.constData());
      return bytes;
    }
    searched = bytes.size();
    if (file.ReadAppend(bytes, ChunkSize) == 0)
      return bytes;
  }
}

} // namespace

QString GetHTMLContentType(const QString& fileName) {
  QString text =
      TFileText::FromBytes(ReadUpToNul(fileName), TFileText::DefaultLegacyCodePage).ToString();
  if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
    text.truncate(nul);
  // Most files never mention the type: spare them the pattern search.
  if (!text.contains(QLatin1String("text/html"), Qt::CaseInsensitive))
    return {};
  static const QRegularExpression pattern(QStringLiteral("content.+?['\"]text\\/html[^'\"]+"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
  return pattern.match(text).captured(0);
}
