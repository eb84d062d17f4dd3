#pragma once

// The cell-drawing toolkit of the analysis grids: single texts, a small grid of label/value
// pairs whose column widths stay stable from cell to cell, and a bar comparing a value with a
// base value. Every routine appends what it draws to a paint plan.

#include "PaintPlan.h"
#include "TextMeasure.h"

#include <QString>
#include <vector>

struct TCellValue {
  QString Text; // the label
  QString Value;
  TAlphaColor TextColor = 0;
  TAlphaColor ValueColor = 0;
};

// The font and alignment of a header's text.
struct TTextSettings {
  QString Family;
  int Size = 13;
  bool Bold = false;
  Qt::Alignment Align = Qt::AlignCenter;
};

class TCellDraw {
public:
  static constexpr TAlphaColor ProgressColor = 0xFF2A726F;
  static constexpr TAlphaColor BaseMarkerColor = 0xFFF5F5F5;
  static constexpr double ProgressTrackWidth = 100;

  explicit TCellDraw(const ITextMeasure& AMeasure) : FMeasure(&AMeasure) {}

  const ITextMeasure& Measure() const { return *FMeasure; }

  // One text in R, trimmed to it. The whole-table caption is drawn as the "Total" text, bold
  // and one point larger.
  void DrawText(TPaintPlan& APlan, const QRectF& R, const QString& AText, int ASize,
                TAlphaColor AColor, Qt::Alignment AHAlign, Qt::Alignment AVAlign,
                bool AIsWholeCaption = false) const;
  // One text with a header's font and alignment; nothing without settings.
  void DrawText(TPaintPlan& APlan, const QRectF& R, TAlphaColor AColor, const QString& AText,
                const TTextSettings* ASettings, double AOpacity) const;

  QRectF MeasureText(const QString& AText, int AFontSize) const;
  double TextWidth(const QString& AText, int AFontSize) const;

  // Label/value pairs in rows of as many pairs as AColSizes has entries; answers the first
  // column's rectangle grown over every row. No column sizes: nothing is drawn; a value that
  // the rectangle's edge would cut is left out.
  QRectF DrawFixedGrid(TPaintPlan& APlan, const QRectF& ARect,
                       const std::vector<TCellValue>& AValues, const std::vector<int>& AColSizes,
                       int AFontSize) const;
  // DrawFixedGrid with column widths from the contents; a pair never gets narrower than the
  // width remembered for its index, so the pairs of a grid column line up.
  void DrawAutoSizeGrid(TPaintPlan& APlan, const QRectF& ARect,
                        const std::vector<TCellValue>& AValues, int ACols, int ASpacingText,
                        int AFontSize) {
    DrawAutoSizeGrid(APlan, ARect, AValues, ACols, ASpacingText, AFontSize, FWidths);
  }
  // The same with a list of remembered widths of the caller's.
  void DrawAutoSizeGrid(TPaintPlan& APlan, const QRectF& ARect,
                        const std::vector<TCellValue>& AValues, int ACols, int ASpacingText,
                        int AFontSize, std::vector<int>& AWidths) const;
  // A 100-pixel track in ALessColor with the share AValue / ABaseValue over it, and a marker
  // at the base when the bar passes it; nothing without a usable base. Clipped to ARect.
  void DrawProgressBar(TPaintPlan& APlan, const QRectF& ARect, double AValue, double ABaseValue,
                       TAlphaColor ABgrColor, TAlphaColor ALessColor, TAlphaColor AMoreColor) const;

  // The widths remembered per pair index; cleared when a new grid column starts.
  std::vector<int>& Widths() { return FWidths; }

private:
  const ITextMeasure* FMeasure;
  std::vector<int> FWidths;
};
