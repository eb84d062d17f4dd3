#include "HtmlContentType.h"

#include "FileText.h"
#include "RegularFile.h"

#include <cstring>

namespace {

constexpr qint64 ChunkSize = 1 << 16;

// The bytes of the file up to the first NUL byte; whole for UTF-16 and UTF-32 (marked, or
// UTF-16 told by its layout), whose NUL characters are found after decoding.
QByteArray ReadUpToNul(const QString& fileName) {
  TRegularFile file(fileName);
  QByteArray bytes;
  file.ReadAppend(bytes, ChunkSize);
  const QString encoding =
      TFileText::FromBytes(bytes, TFileText::DefaultLegacyCodePage).EncodingName();
  if (encoding.startsWith(QLatin1String("UTF-16")) || encoding.startsWith(QLatin1String("UTF-32")))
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
  // The meaning of "content.+?['\"]text\/html[^'\"]+" (letter case ignored, across lines),
  // found in one pass: the first "content", then the first quoted "text/html" at least one
  // character after it, followed by at least one character other than a quote.
  const qsizetype content = text.indexOf(QLatin1String("content"), 0, Qt::CaseInsensitive);
  if (content < 0)
    return {};
  auto isQuote = [](QChar c) { return c == u'\'' || c == u'"'; };
  const QLatin1String type("text/html");
  for (qsizetype at = text.indexOf(type, content + 9, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(type, at + 1, Qt::CaseInsensitive)) {
    const qsizetype after = at + type.size();
    if (!isQuote(text[at - 1]) || after >= text.size() || isQuote(text[after]))
      continue;
    qsizetype end = after;
    while (end < text.size() && !isQuote(text[end]))
      ++end;
    return text.mid(content, end - content);
  }
  return {};
}
