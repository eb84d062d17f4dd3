/*
 * Refuses XML that is too large, nested too deeply, overloaded with attributes or carrying a
 * document type definition. The markup check is a single pass over the raw text that jumps from
 * one "<" to the next and keeps only a depth count. It builds no tree and does not compare tag
 * names.
 */
#include "XmlLimits.h"

#include "ovException.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseBeyondLimit(QStringView text, qsizetype pos, const QString& what) {
  const qsizetype line = text.first(pos).count(u'\n') + 1;
  throw Exception(QStringLiteral("XML document refused at line %1: %2").arg(line).arg(what));
}

// The position after the first `end` from `from`; the end of the text when there is none.
qsizetype SkipPast(QStringView text, qsizetype from, QStringView end) {
  // Returning the text's size for an unclosed section makes the caller's next search find nothing
  // and ends its loop.
  const qsizetype at = text.indexOf(end, from);
  return at < 0 ? text.size() : at + end.size();
}

} // namespace

void CheckXmlSize(qsizetype byteCount, const TXmlLimits& limits) {
  if (byteCount > limits.MaxBytes)
    throw Exception(QStringLiteral("XML document refused: it is larger than the limit of %1 bytes")
                        .arg(limits.MaxBytes));
}

void CheckXmlMarkup(QStringView text, const TXmlLimits& limits) {
  int depth = 0;
  qsizetype pos = 0;
  while ((pos = text.indexOf(u'<', pos)) >= 0) {
    const QStringView markup = text.sliced(pos);
    if (markup.startsWith(u"<!--")) {
      pos = SkipPast(text, pos + 4, u"-->");
    } else if (markup.startsWith(u"<![CDATA[")) {
      pos = SkipPast(text, pos + 9, u"]]>");
    } else if (markup.startsWith(u"<!DOCTYPE")) {
      throw Exception(
          QStringLiteral("XML documents with a document type definition are not accepted"));
    } else if (markup.startsWith(u"<?")) {
      pos = SkipPast(text, pos + 2, u"?>");
    } else if (markup.startsWith(u"</")) {
      // Held at 0, so that surplus end tags cannot lower the depth and make room for deeper
      // nesting later.
      depth = std::max(depth - 1, 0);
      pos += 2;
    } else {
      // A start tag: every attribute has one quoted value, and ">" ends the tag only outside
      // them.
      const qsizetype tagStart = pos;
      int attributes = 0;
      // Stops at ">" or at a "<" outside quotes. Attributes are counted by their opening quotes,
      // and the jump to the closing quote hides any ">" inside a value.
      for (++pos; pos < text.size() && text[pos] != u'>' && text[pos] != u'<'; ++pos) {
        const QChar c = text[pos];
        if (c != u'"' && c != u'\'')
          continue;
        if (++attributes > limits.MaxAttributes)
          RaiseBeyondLimit(text, tagStart,
                           QStringLiteral("an element has more than the limit of %1 attributes")
                               .arg(limits.MaxAttributes));
        pos = text.indexOf(c, pos + 1);
        if (pos < 0)
          return;
      }
      // A "<" here starts new markup, so pos stays on it for the outer loop and the broken tag
      // adds no depth.
      if (pos >= text.size() || text[pos] == u'<')
        continue;
      // An empty element counts as a level here too: with a limit of 2, "<a><b><c/>" is refused at
      // c.
      if (depth + 1 > limits.MaxDepth)
        RaiseBeyondLimit(text, tagStart,
                         QStringLiteral("elements are nested deeper than the limit of %1 levels")
                             .arg(limits.MaxDepth));
      if (text[pos - 1] != u'/')
        ++depth;
      ++pos;
    }
  }
}
