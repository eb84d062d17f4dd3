/*
 * Sizes the hint table, turns it into a paint plan, and supplies its clipboard text and screen
 * position. LayoutHint measures the content first, and PlanHint needs that layout together with
 * the same content, because it indexes the rows by the layout's VisibleRows. The clipboard text
 * uses every row, also those the height limit hides.
 */
#include "HintPlan.h"

#include <algorithm>

THintLayout LayoutHint(const THintContent& AContent, const ITextMeasure& AMeasure) {
  using namespace HintSizes;
  const auto width = [&AMeasure](const QString& AText) {
    return AMeasure.TextWidth(AText, MeasureSize, true);
  };
  THintLayout layout;
  for (const THintData& row : AContent.Rows) {
    layout.NameWidth = std::max(layout.NameWidth, width(row.Name) + ColumnPadding);
    layout.ValueWidth = std::max(layout.ValueWidth, width(row.Value) + ColumnPadding);
  }
  const double header = std::min(width(AContent.Header), MaxHeaderWidth);
  // The value column alone takes up what the header lacks. With a name column of 80 and a header
  // of 300 it becomes at least 300 + 5 - 80 = 225.
  layout.ValueWidth = std::max(layout.ValueWidth, header + ColumnPadding - layout.NameWidth);

  const int rows = int(AContent.Rows.size());
  const double height =
      std::clamp(rows * RowHeight + HeaderHeight + Frame, HeaderHeight + MinBody, MaxHeight);
  // Rounds down, so no row is cut in half. 30 rows want 639, are limited to 450, and (450 - 24 -
  // 15) / 20 leaves 20 rows. Without rows the height is 49.
  layout.VisibleRows = std::min(rows, int((height - HeaderHeight - Frame) / RowHeight));
  layout.Size = QSizeF(layout.NameWidth + layout.ValueWidth + Frame, height);
  layout.ShowsLine = rows > 0;
  return layout;
}

TAlphaColor HintValueColour(const QString& AValue) {
  // The minus is looked for first and anywhere in the text, so a value holding both signs gets the
  // minus colour.
  if (AValue.contains(u'-'))
    return HintColours::Minus;
  if (AValue.contains(u'+'))
    return HintColours::Plus;
  return HintColours::Text;
}

TPaintPlan PlanHint(const THintContent& AContent, const THintLayout& ALayout) {
  using namespace HintSizes;
  TPaintPlan plan;
  const QRectF body(QPointF(0, 0), ALayout.Size);
  plan.Add(TPlanFill{.Rect = body, .Color = HintColours::Background, .Radius = 4});
  // The half-unit inset keeps the one-unit pen, which is centred on its path, inside the body.
  plan.Add(TPlanOutline{.Rect = body.adjusted(0.5, 0.5, -0.5, -0.5),
                        .Color = HintColours::Border,
                        .Radius = 4});
  const double left = Frame / 2;
  const double tableWidth = ALayout.NameWidth + ALayout.ValueWidth;
  plan.Add(TPlanText{.Rect = QRectF(left, 2, tableWidth, HeaderHeight - 2),
                     .Text = AContent.Header,
                     .Color = HintColours::Header,
                     .Size = MeasureSize,
                     .Bold = true,
                     .Align = Qt::AlignCenter});
  if (ALayout.ShowsLine)
    plan.Add(TPlanLine{.From = QPointF(left, HeaderHeight),
                       .To = QPointF(left + tableWidth, HeaderHeight),
                       .Color = HintColours::HeaderLine});
  for (int i = 0; i < ALayout.VisibleRows; ++i) {
    const THintData& row = AContent.Rows[std::size_t(i)];
    const double top = HeaderHeight + 4 + i * RowHeight;
    plan.Add(TPlanText{.Rect = QRectF(left, top, ALayout.NameWidth, RowHeight),
                       .Text = row.Name,
                       .Color = HintColours::Text,
                       .Size = TextSize,
                       .Bold = row.Bold});
    plan.Add(TPlanText{.Rect = QRectF(left + ALayout.NameWidth, top, ALayout.ValueWidth, RowHeight),
                       .Text = row.Value,
                       .Color = HintValueColour(row.Value),
                       .Size = TextSize,
                       .Bold = row.Bold});
  }
  return plan;
}

QString HintClipboardText(const THintContent& AContent, QChar ADigit) {
  const QString lineBreak = QStringLiteral("\r\n");
  QString text = AContent.Header + lineBreak;
  for (const THintData& row : AContent.Rows)
    text += row.Name + ADigit + row.Value + lineBreak;
  return text;
}

QPoint KeepOnScreen(const QRect& AHint, const QRect& AScreen) {
  // The order matters for a hint larger than the screen: the first step may push it past the left
  // or top edge, and the maximum below then brings it back, so its top left corner stays visible.
  int x = std::min(AHint.x(), AScreen.x() + AScreen.width() - AHint.width());
  int y = std::min(AHint.y(), AScreen.y() + AScreen.height() - AHint.height());
  return QPoint(std::max(x, AScreen.x()), std::max(y, AScreen.y()));
}
