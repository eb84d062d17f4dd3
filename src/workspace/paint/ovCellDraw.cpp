/*
 * Turns texts, label/value grids and progress bars into items of a paint plan, with sizes taken
 * from the text measure. DrawAutoSizeGrid works out column widths, remembers them per pair between
 * calls and hands over to DrawFixedGrid, which lays out the cells and draws their texts through
 * DrawText. Grids and bars are clipped by arithmetic on their rectangles before anything is added
 * to the plan.
 */
#include "ovCellDraw.h"

#include "ovConstants.h"

#include <algorithm>
#include <cmath>

void TCellDraw::DrawText(TPaintPlan& APlan, const QRectF& R, const QString& AText, int ASize,
                         TAlphaColor AColor, Qt::Alignment AHAlign, Qt::Alignment AVAlign,
                         bool AIsWholeCaption) const {
  TPlanText text{.Rect = R, .Text = AText, .Color = AColor, .Size = ASize, .Bold = false,
                 .Align = AHAlign | AVAlign, .Opacity = 1, .Family = {}};
  if (AIsWholeCaption) {
    text.Text = GlobalStrings.Total;
    text.Bold = true;
    text.Size = ASize + 1;
  }
  APlan.Add(std::move(text));
}

void TCellDraw::DrawText(TPaintPlan& APlan, const QRectF& R, TAlphaColor AColor,
                         const QString& AText, const TTextSettings* ASettings,
                         double AOpacity) const {
  if (!ASettings)
    return;
  APlan.Add(TPlanText{.Rect = R, .Text = AText, .Color = AColor, .Size = ASettings->Size,
                      .Bold = ASettings->Bold, .Align = ASettings->Align, .Opacity = AOpacity,
                      .Family = ASettings->Family});
}

QRectF TCellDraw::MeasureText(const QString& AText, int AFontSize) const {
  return QRectF(0, 0, FMeasure->TextWidth(AText, AFontSize), FMeasure->LineHeight(AFontSize));
}

double TCellDraw::TextWidth(const QString& AText, int AFontSize) const {
  return MeasureText(AText, AFontSize).width();
}

QRectF TCellDraw::DrawFixedGrid(TPaintPlan& APlan, const QRectF& ARect,
                                const std::vector<TCellValue>& AValues,
                                const std::vector<int>& AColSizes, int AFontSize) const {
  if (AColSizes.empty())
    return QRectF(ARect.topLeft(), QSizeF(0, 0));
  const double h = FMeasure->LineHeight(AFontSize);
  const auto columns = AColSizes.size();
  QRectF cell(ARect.left(), ARect.top(), AColSizes[0], h);
  QRectF result = cell;
  for (std::size_t i = 0; i < AValues.size(); ++i) {
    const std::size_t k = i % columns;
    if (k > 0) {
      // The previous cell's right edge may already be cut to ARect. With widths 60, 60, 60 in a
      // rectangle 100 wide the cells span 0-60, 60-100 and 100-100, and the empty third one is
      // skipped below.
      cell.setLeft(cell.right());
      cell.setWidth(AColSizes[k]);
    } else if (i > 0) {
      cell = QRectF(ARect.left(), cell.top() + h, AColSizes[0], h);
      // A row below ARect gets a height of zero or less and is skipped too. The result still grows
      // by the full row, so it can reach past ARect.
      cell.setBottom(std::min(cell.bottom(), ARect.bottom()));
      result.setBottom(result.bottom() + h);
    }
    cell.setRight(std::min(cell.left() + AColSizes[k], ARect.right()));
    const TCellValue& pair = AValues[i];
    // A pair without a value draws no label either, but keeps its place in the grid.
    if (pair.Value.isEmpty() || cell.width() <= 0 || cell.height() <= 0)
      continue;
    QRectF label = cell;
    // The label takes its text's width and moves 3 pixels in; the value gets the rest. In a cell
    // 80 wide a 30-pixel label ends at 33 and leaves 47, so a value 48 wide drops the whole pair,
    // label included.
    label.setWidth(FMeasure->TextWidth(pair.Text, AFontSize));
    label.setRight(std::min(label.right(), cell.right()));
    label.translate(3, 0);
    const QRectF value(QPointF(label.right(), cell.top()),
                       QPointF(std::min(cell.right(), ARect.right()), cell.bottom()));
    // A number cut by the rectangle's edge would read as another number: it is left out.
    if (FMeasure->TextWidth(pair.Value, AFontSize) > value.width() + 0.5)
      continue;
    // A value without a label is aligned left, where the label would have started.
    if (pair.Text.isEmpty()) {
      DrawText(APlan, value, pair.Value, AFontSize, pair.ValueColor, Qt::AlignLeft,
               Qt::AlignVCenter);
      continue;
    }
    DrawText(APlan, label, pair.Text, AFontSize, pair.TextColor, Qt::AlignLeft, Qt::AlignVCenter);
    DrawText(APlan, value, pair.Value, AFontSize, pair.ValueColor, Qt::AlignRight,
             Qt::AlignVCenter);
  }
  return result;
}

void TCellDraw::DrawAutoSizeGrid(TPaintPlan& APlan, const QRectF& ARect,
                                 const std::vector<TCellValue>& AValues, int ACols,
                                 int ASpacingText, int AFontSize,
                                 std::vector<int>& AWidths) const {
  if (ACols <= 0)
    return;
  std::vector<int> sizes(std::size_t(ACols), 0);
  for (std::size_t i = 0; i < AValues.size(); ++i) {
    const TCellValue& pair = AValues[i];
    int w = int(std::lround(FMeasure->TextWidth(pair.Text, AFontSize) +
                            FMeasure->TextWidth(pair.Value, AFontSize))) +
            ASpacingText;
    if (i < AWidths.size()) {
      // The spacing serves as slack, so small changes do not move the columns. With spacing 8 and
      // a remembered 50, contents of 48 keep 50, while contents of 52 raise it to 60. The last
      // pair takes its current width unless it is the one that grew.
      if (AWidths[i] < w - ASpacingText)
        AWidths[i] = w;
      else if (i + 1 < AValues.size())
        w = AWidths[i];
    } else {
      AWidths.push_back(w);
    }
    // The same index arithmetic as in DrawFixedGrid, so a column is as wide as its widest pair.
    int& size = sizes[i % std::size_t(ACols)];
    size = std::max(size, w);
  }
  DrawFixedGrid(APlan, ARect, AValues, sizes, AFontSize);
}

void TCellDraw::DrawProgressBar(TPaintPlan& APlan, const QRectF& ARect, double AValue,
                                double ABaseValue, TAlphaColor, TAlphaColor ALessColor,
                                TAlphaColor) const {
  // These values would make the ratio below meaningless or divide by zero, so not even the track
  // is drawn.
  if (!std::isfinite(AValue) || !std::isfinite(ABaseValue) || ABaseValue == 0 ||
      AValue == NoValueFloat || ABaseValue == NoValueFloat)
    return;
  QRectF work = ARect;
  work.setLeft(work.left() + 2);
  work.adjust(1, 1, -1, -1);
  if (work.width() <= 0 || work.height() <= 0)
    return;
  const auto clipped = [&work](double AWidth) {
    QRectF bar = work;
    bar.setWidth(std::min(AWidth, work.width()));
    return bar;
  };
  APlan.Add(TPlanFill{.Rect = clipped(ProgressTrackWidth), .Color = ALessColor, .Radius = 3});
  // The base value stands for the full track: 50 of 200 gives 25 pixels. A share of one pixel or
  // less, or a negative one, leaves the track alone.
  const double barWidth = ProgressTrackWidth * AValue / ABaseValue;
  if (barWidth > 1)
    APlan.Add(TPlanFill{.Rect = clipped(barWidth), .Color = ProgressColor, .Radius = 3});
  // The marker needs a bar more than 3 pixels past the track, so 102 of 100 shows none and 110 of
  // 100 does. It is left out when the cell ends before it.
  if (barWidth > ProgressTrackWidth + 3) {
    const double x = std::round(work.left() + ProgressTrackWidth - 1) + 2;
    if (x <= work.right())
      APlan.Add(TPlanLine{.From = QPointF(x, work.bottom()), .To = QPointF(x, work.top()),
                          .Color = BaseMarkerColor});
  }
}
