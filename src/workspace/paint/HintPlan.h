#pragma once

// The hint table of the workspace: a header over rows of names and values. Its size, its
// painting and its clipboard text are decided here; THintFrame only draws the plan.

#include "PaintPlan.h"
#include "TextMeasure.h"
#include "ovTypes.h"

#include <QRect>
#include <vector>

namespace HintColours {
constexpr TAlphaColor Background = 0xfffdfefe;
constexpr TAlphaColor Border = 0xff9b9b9b;
constexpr TAlphaColor Header = 0xff4a4a4a;
constexpr TAlphaColor HeaderLine = 0xffcdcdcd;
constexpr TAlphaColor Text = 0xff404040;
constexpr TAlphaColor Minus = 0xffff5543;
constexpr TAlphaColor Plus = 0xff2a726f;
} // namespace HintColours

namespace HintSizes {
// Texts are measured at this size in bold, so that a bold row always fits its column.
constexpr int MeasureSize = 13;
constexpr int TextSize = 12;
constexpr double MinColumn = 80;
constexpr double ColumnPadding = 5;
constexpr double MaxHeaderWidth = 400;
constexpr double HeaderHeight = 24;
constexpr double RowHeight = 20;
constexpr double Frame = 15; // what the callout adds around the table
constexpr double MinBody = 25; // below the header when there are no rows
constexpr double MaxHeight = 450;
} // namespace HintSizes

struct THintContent {
  QString Header;
  std::vector<THintData> Rows;
};

struct THintLayout {
  double NameWidth = HintSizes::MinColumn;
  double ValueWidth = HintSizes::MinColumn;
  QSizeF Size;
  int VisibleRows = 0; // the rows that fit under the height limit
  bool ShowsLine = false; // the line under the header, only above rows
};

// Each column as wide as its widest text (at least 80), both together at least as wide as the
// header (counted up to 400); as high as its rows, within the limits.
THintLayout LayoutHint(const THintContent& AContent, const ITextMeasure& AMeasure);

// A value with "-" is red, else one with "+" teal, else dark grey.
TAlphaColor HintValueColour(const QString& AValue);

TPaintPlan PlanHint(const THintContent& AContent, const THintLayout& ALayout);

// The header and a line break, then per row its name, ADigit, its value and a line break.
QString HintClipboardText(const THintContent& AContent, QChar ADigit);

// The top left that keeps AHint inside AScreen: moved left and up when it passes the right or
// bottom edge, then right and down when it passes the left or top edge.
QPoint KeepOnScreen(const QRect& AHint, const QRect& AScreen);
