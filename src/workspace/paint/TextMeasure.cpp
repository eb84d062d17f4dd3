/*
 * Shortens texts to a given width and measures them with Qt font metrics cached by size and
 * weight.
 */
#include "TextMeasure.h"

QString ElidedText(const ITextMeasure& AMeasure, const QString& AText, int ASize, double AWidth,
                   bool ABold) {
  if (AMeasure.TextWidth(AText, ASize, ABold) <= AWidth)
    return AText;
  const QString ellipsis(u'…');
  // The whole text has already failed, so the search starts one character shorter, and each cut is
  // measured together with its ellipsis.
  for (qsizetype length = AText.size() - 1; length > 0; --length) {
    if (AText[length - 1].isHighSurrogate())
      continue; // a character is never split
    const QString cut = AText.left(length) + ellipsis;
    if (AMeasure.TextWidth(cut, ASize, ABold) <= AWidth)
      return cut;
  }
  return ellipsis;
}

QFont TFontTextMeasure::FontAt(int ASize, bool ABold) const {
  QFont font = FBase;
  font.setPixelSize(ASize);
  font.setBold(ABold);
  return font;
}

const QFontMetricsF& TFontTextMeasure::Metrics(int ASize, bool ABold) const {
  const auto key = std::make_pair(ASize, ABold);
  auto found = FMetrics.find(key);
  if (found == FMetrics.end())
    found = FMetrics.emplace(key, QFontMetricsF(FontAt(ASize, ABold))).first;
  // The reference stays valid when other sizes are added later, since std::map does not move its
  // elements.
  return found->second;
}

double TFontTextMeasure::TextWidth(const QString& AText, int ASize, bool ABold) const {
  return Metrics(ASize, ABold).horizontalAdvance(AText);
}

double TFontTextMeasure::LineHeight(int ASize) const {
  return Metrics(ASize, false).height();
}
