/*
 * Turns the state of a board cell or header into a plan of drawing steps; nothing is painted here.
 * In PlanBoardCell later fills go over earlier ones, and some also change the name and value
 * colours, so the order of its tests is the order of precedence. The name box then fixes where the
 * scoring bar lies and where the values begin. The segment bar and the outline are added last.
 */
#include "BoardCellPlan.h"

#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovFunctions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int NameFontSize = 13;
constexpr int HoverFontSize = 14;
constexpr int NameBoxHeight = 20;
constexpr int NameBoxPadding = 8;
constexpr int NameBoxMinWidth = 25;
constexpr int NameTextInset = 4;
constexpr int ValueSpacing = 15;
constexpr int BarTop = 20;
constexpr int BarBottom = 36;
constexpr int BarCaptionSize = 12;
constexpr int BarChangeSize = 9;

// Fills and the outline use this box, which takes in the cell margin, while the values end at the
// right edge of Bounds itself.
QRectF CellBox(const TBoardCellState& AState) {
  constexpr int m = BoardLayout::CellMargin;
  return AState.Bounds.adjusted(-m, -m, m, m);
}

int FontSizeOf(const TBoardCellState& AState) {
  return AState.Hover ? HoverFontSize : NameFontSize;
}

// NaN compares unequal to everything, so the comparison with NoValueFloat alone would let it
// through.
bool IsUsableNumber(double AValue) { return std::isfinite(AValue) && AValue != NoValueFloat; }

void PlanScoringBar(TPaintPlan& APlan, const TBoardScoring& AScoring, const QRectF& ANameBox) {
  double base = AScoring.WholeNumber / 100;
  double value = AScoring.Number / 100;
  if (!IsUsableNumber(AScoring.Number) || !IsUsableNumber(AScoring.WholeNumber) || base == 0)
    return;
  // A figure that is not a share is scaled so that the whole's number falls at a quarter of the
  // box. A number of 30 against a whole of 20 gives 0.25 * 0.3 / 0.2 = 0.375, so the bar runs from
  // 25% to 37.5% of the width.
  if (!AScoring.DividedByShare) {
    value = 0.25 * value / base;
    base = 0.25;
  }
  const double w = ANameBox.width();
  const double l = ANameBox.left();
  const auto bar = [&](double AFrom, double ATo, TAlphaColor AColor) {
    // The ends may come in either order or lie outside the name box, as with a negative number or
    // one over 100%. They are sorted and clamped, and no fill is added when no width remains.
    const double from = std::clamp(std::min(AFrom, ATo), l, ANameBox.right());
    const double to = std::clamp(std::max(AFrom, ATo), l, ANameBox.right());
    if (to > from)
      APlan.Add(TPlanFill{.Rect = QRectF(QPointF(from, ANameBox.top()),
                                         QPointF(to, ANameBox.bottom())),
                          .Color = AColor, .Opacity = BoardColours::ScoringOpacity});
  };
  // Within a tenth of the base a mark 2 wide replaces the bar, which would be hard to see: 0.26
  // against 0.25 differs by only 4%.
  if (std::abs(value - base) / std::abs(base) < 0.1)
    bar(l + w * base, l + w * base + 2, BoardColours::ScoringNear);
  else if (base > value)
    bar(l + w * value, l + w * base, BoardColours::ScoringBelow);
  else
    bar(l + w * base, l + w * value, BoardColours::ScoringAbove);
}

void PlanSegmentBar(TPaintPlan& APlan, const TBoardCellState& AState, const TCellDraw& ADraw) {
  const TBoardBar& bar = *AState.Bar;
  if (!std::isfinite(bar.Percentage))
    return;
  const QRectF box = CellBox(AState);
  // The strip starts 4 left of the bounds but never left of the cell box, and is 16 high, from 20
  // to 36 below the box's top.
  const QRectF strip(QPointF(std::max(AState.Bounds.left() - 4, box.left()), box.top() + BarTop),
                     QPointF(AState.Bounds.right(), box.top() + BarBottom));
  const TAlphaColor track =
      bar.Percentage >= bar.AllConv ? BoardColours::BarMore : BoardColours::BarLess;
  ADraw.DrawProgressBar(APlan, strip, bar.Percentage, bar.AllConv, BoardColours::BarBackground,
                        track, BoardColours::BarMore);
  QRectF caption = strip;
  caption.setLeft(strip.left() + 10);
  // The left edge has moved by 10, so taking 42 off the width ends the caption 32 before the
  // strip's right edge.
  caption.setWidth(strip.width() - 42);
  const QString captionText =
      bar.ValueText + QStringLiteral("  ") + FormatShortNumber(bar.Percentage) + u'%';
  ADraw.DrawText(APlan, caption, captionText, BarCaptionSize, BoardColours::BarCaption,
                 Qt::AlignLeft, Qt::AlignVCenter);
  // The change stands 120 right of the strip's start, or after a longer caption.
  const double changeLeft =
      std::max(strip.left() + 120, caption.left() + ADraw.TextWidth(captionText, BarCaptionSize) + 6);
  // The difference of two percentages is passed as a fraction: 35 against 30 gives 0.05. The
  // colour follows the arrow the text begins with, so a change shown without an arrow takes the
  // caption's colour.
  const QString change = FormatChangeArrow((bar.Percentage - bar.AllConv) / 100);
  const TAlphaColor changeColor = change.startsWith(u'▲')   ? BoardColours::ChangeUp
                                  : change.startsWith(u'▼') ? BoardColours::ChangeDown
                                                            : BoardColours::BarCaption;
  ADraw.DrawText(APlan, QRectF(QPointF(changeLeft, strip.top()), strip.bottomRight()),
                 change, BarChangeSize, changeColor, Qt::AlignLeft, Qt::AlignVCenter);
}

} // namespace

std::vector<int> BoardRatioIndexes(const std::vector<TBoardRatioCandidate>& ACandidates) {
  std::vector<int> result;
  bool userTaken = false;
  for (std::size_t i = 0; i < ACandidates.size(); ++i) {
    const TBoardRatioCandidate& ratio = ACandidates[i];
    // Only a user ratio that passes these tests sets userTaken, and ratios taken before it stay.
    // Four valid ratios in the order plain, user, plain, user give the indexes 0, 1 and 3.
    if (!ratio.IsShown || ratio.IsTrendInvalid || (userTaken && !ratio.IsUserRatio))
      continue;
    result.push_back(int(i));
    userTaken = userTaken || ratio.IsUserRatio;
  }
  return result;
}

TAlphaColor StatusFillColor(const TStatusInfo& AStatus) {
  if (AStatus.Color != 0 && AStatus.Color != 255)
    return AStatus.Color;
  switch (AStatus.Phase) {
  case TCrmStatusPhase::Opened:
    return BoardColours::StatusOpened;
  case TCrmStatusPhase::Won:
    return BoardColours::StatusWon;
  case TCrmStatusPhase::Lost:
    return BoardColours::StatusLost;
  default:
    return BoardColours::StatusOther;
  }
}

QRectF BoardNameBox(const TBoardCellState& AState, const TCellDraw& ADraw) {
  const QRectF box = CellBox(AState);
  const int size = FontSizeOf(AState);
  // A measured column width goes before the other two cases: 100 gives a box 90 wide. The
  // whole-table name is measured bold, one size larger and with padding on both sides.
  double width;
  if (AState.TagFloat > 0)
    width = std::round(0.9 * AState.TagFloat);
  else if (AState.IsWhole)
    width = ADraw.Measure().TextWidth(GlobalStrings.Total, size + 1, true) + 2 * NameBoxPadding;
  else
    width = ADraw.TextWidth(BoardSegmentName(AState.Name), size) + NameBoxPadding;
  QRectF name(box.left(), box.top(), width, NameBoxHeight);
  // Clipping comes before the minimum, so in a very narrow column the box may pass the right
  // bound: with 10 left it is still 25 wide.
  name.setRight(std::min(name.right(), AState.Bounds.right()));
  if (name.width() < NameBoxMinWidth)
    name.setWidth(NameBoxMinWidth);
  return name;
}

TPaintPlan PlanBoardCell(const TBoardCellState& AState, TCellDraw& ADraw,
                         std::vector<int>& AColumnWidths) {
  TPaintPlan plan;
  const QRectF box = CellBox(AState);
  TAlphaColor nameColor = BoardColours::NameText;
  TAlphaColor valueColor = BoardColours::RatioValue;
  const auto fill = [&](TAlphaColor AColor) {
    plan.Add(TPlanFill{.Rect = box, .Color = AColor});
  };
  if (AState.IsWhole)
    fill(BoardColours::WholeRow);
  if (AState.IsPeriodColumn && !AState.IsScoringRating) {
    fill(BoardColours::PeriodColumn);
    nameColor = BoardColours::NameText;
  }
  const bool selected = AState.Selected || AState.RowSelected;
  if (selected || AState.Focused) {
    fill(BoardColours::SelectedCell);
    nameColor = BoardColours::SelectedName;
  }
  // This fill goes over the selection's fill but leaves nameColor alone, so a selected cell here
  // keeps the selected name colour.
  if (AState.IsSelectedParameterColumn)
    fill(BoardColours::SelectedParameter);
  // The status comes last and wins over selection and focus. Both branches replace nameColor, so a
  // selected cell with a status gets the plain outline colour below, not the selected one.
  if (AState.Status) {
    const TAlphaColor status = StatusFillColor(*AState.Status);
    fill(status);
    const bool light = IsLightColor(status);
    nameColor = light ? BoardColours::DarkText : BoardColours::NameText;
    if (light)
      valueColor = BoardColours::DarkText;
  }

  std::vector<TCellValue> values;
  // The scoring text takes the first value column and the ratios follow. Its colour is fixed, so a
  // light status does not darken it as it does the ratios.
  if (AState.Scoring)
    values.push_back(TCellValue{.Text = {}, .Value = AState.Scoring->Text,
                                .TextColor = BoardColours::NameText,
                                .ValueColor = BoardColours::RatioValue});
  for (const TBoardRatioValue& ratio : AState.Ratios) {
    TAlphaColor color = valueColor;
    // The sign colours apply only to ratios with CanWithoutName and override the status's dark
    // colour: "+5" becomes PlusValue, while "5" keeps valueColor.
    if (ratio.CanWithoutName && ratio.Text.startsWith(u'+'))
      color = BoardColours::PlusValue;
    else if (ratio.CanWithoutName && ratio.Text.startsWith(u'-'))
      color = BoardColours::MinusValue;
    values.push_back(
        TCellValue{.Text = {}, .Value = ratio.Text, .TextColor = BoardColours::ValueLabel, .ValueColor = color});
  }

  const int size = FontSizeOf(AState);
  const QRectF nameBox = BoardNameBox(AState, ADraw);
  // A name wider than its box (the hover font, a name wider than the measured one) is elided
  // before the values start.
  const QRectF nameRoom = nameBox.adjusted(NameTextInset, 0, 0, 0);
  ADraw.DrawText(plan, nameRoom,
                 ElidedText(ADraw.Measure(), BoardSegmentName(AState.Name), size, nameRoom.width()),
                 size, nameColor, Qt::AlignLeft, Qt::AlignVCenter, AState.IsWhole);
  // The bar is added after the name; its opacity of 0.5 lets the name show through.
  if (AState.Scoring)
    PlanScoringBar(plan, *AState.Scoring, nameBox);
  if (!values.empty()) {
    const QRectF grid(QPointF(nameBox.right(), nameBox.top()),
                      QPointF(AState.Bounds.right(), nameBox.bottom()));
    ADraw.DrawAutoSizeGrid(plan, grid, values, int(values.size()), ValueSpacing, size,
                           AColumnWidths);
  }
  if (AState.Bar)
    PlanSegmentBar(plan, AState, ADraw);
  // Focus alone draws no outline. It needs a status as well, whose fill has gone over the one that
  // marked the focus.
  if ((AState.Status && AState.Focused) || selected) {
    // Half the thickness of 3 is taken off each side, so the stroke stays inside the cell box.
    const double half = 1.5;
    plan.Add(TPlanOutline{.Rect = box.adjusted(half, half, -half, -half),
                          .Color = nameColor == BoardColours::SelectedName
                                       ? BoardColours::OutlineSelected
                                       : BoardColours::Outline,
                          .Thickness = 3, .Radius = 2});
  }
  return plan;
}

TPaintPlan PlanBoardHeader(const TBoardHeaderState& AState, const TCellDraw& ADraw) {
  TPaintPlan plan;
  QRectF bounds = AState.Bounds;
  TAlphaColor background = AState.Background;
  TAlphaColor text = BoardColours::HeaderText;
  if (AState.IsPeriodColumn) {
    // The period header's fill stops 1 short of the bottom, and the text room shrinks with it.
    bounds.setBottom(bounds.bottom() - 1);
    background = BoardColours::PeriodColumn;
    text = BoardColours::PeriodHeaderText;
  } else if (AState.IsSelectedParameter) {
    background = BoardColours::SelectedParameter;
  }
  plan.Add(TPlanFill{.Rect = bounds, .Color = background});
  // A caption wider than its column shows its beginning rather than its middle.
  const QRectF room = bounds.adjusted(4, 0, -4, 0);
  // The alignment is changed on a copy, so the caller's settings stay as they are. A header 100
  // wide leaves 92 for text, so a caption of 95 is aligned left.
  TTextSettings settings = AState.Settings;
  if (ADraw.Measure().TextWidth(AState.Text, settings.Size, settings.Bold) > room.width())
    settings.Align = Qt::AlignLeft | Qt::AlignVCenter;
  ADraw.DrawText(plan, room, text, AState.Text, &settings, 1);
  return plan;
}
