/*
 * Carries out a paint plan by visiting its operations in order, so later ones cover earlier ones.
 * Each handler sets the pen, brush or font it needs, and PaintPlanOn gives the caller its painter
 * state back at the end.
 */
#include "PlanPainter.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace {

// fromRgba keeps the alpha byte, which the QColor constructor for a QRgb ignores.
QColor ColorOf(TAlphaColor AColor) { return QColor::fromRgba(AColor); }

struct TOpPainter {
  QPainter& Painter;
  const TFontTextMeasure& Fonts;

  void operator()(const TPlanFill& AFill) const {
    if (AFill.Rect.isEmpty())
      return;
    Painter.setOpacity(AFill.Opacity);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(ColorOf(AFill.Color));
    if (AFill.Radius > 0)
      Painter.drawRoundedRect(AFill.Rect, AFill.Radius, AFill.Radius);
    else
      Painter.fillRect(AFill.Rect, ColorOf(AFill.Color));
    // Lines and outlines set no opacity of their own, so a translucent fill must not leave its
    // value behind.
    Painter.setOpacity(1);
  }

  void operator()(const TPlanText& AText) const {
    if (AText.Rect.isEmpty() || AText.Text.isEmpty())
      return;
    QFont font = Fonts.FontAt(AText.Size, AText.Bold);
    if (!AText.Family.isEmpty())
      font.setFamily(AText.Family);
    Painter.save();
    // The clip narrows any clip already set. Save and restore confine it to this text, otherwise
    // it would cut the operations that follow.
    Painter.setClipRect(AText.Rect, Qt::IntersectClip);
    Painter.setOpacity(AText.Opacity);
    Painter.setFont(font);
    Painter.setPen(ColorOf(AText.Color));
    Painter.drawText(AText.Rect, int(AText.Align) | Qt::TextSingleLine, AText.Text);
    Painter.restore();
  }

  void operator()(const TPlanLine& ALine) const {
    Painter.setPen(QPen(ColorOf(ALine.Color), ALine.Width));
    Painter.drawLine(ALine.From, ALine.To);
  }

  void operator()(const TPlanOutline& AOutline) const {
    Painter.setPen(QPen(ColorOf(AOutline.Color), AOutline.Thickness));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRoundedRect(AOutline.Rect, AOutline.Radius, AOutline.Radius);
  }
};

} // namespace

void PaintPlanOn(QPainter& APainter, const TPaintPlan& APlan, const TFontTextMeasure& AFonts) {
  APainter.save();
  const TOpPainter painter{APainter, AFonts};
  for (const TPaintOp& op : APlan.Ops)
    std::visit(painter, op);
  APainter.restore();
}
