/*
 * Turns a ratio's figures into paint plans for value cells and headers, and composes the header's
 * value text. ReadRatioCellState copies the figures into a plain state, and PlanRatioCell reads
 * that state to add the background, then the bars, then the text, an order that keeps the text on
 * top. PlanRatioHeader works the same way from its own state. Nothing here touches a painter; text
 * widths come from ADraw.
 */
#include "RatioCellPlan.h"

#include "CellInfo.h"
#include "KDXRatio.h"
#include "Ratio.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <algorithm>
#include <cmath>

QString WithInfinitySigns(QString AText) {
  // Only the exact texts are replaced; "INF" inside a longer text stays.
  if (AText == QStringLiteral("INF"))
    return QStringLiteral("∞");
  if (AText == QStringLiteral("-INF"))
    return QStringLiteral("-∞");
  return AText;
}

namespace {

constexpr QChar ArrowUp = u'▲';
constexpr QChar ArrowDown = u'▼';

// Where the change part of a text starts: its first up arrow, else its first down arrow.
qsizetype ChangeStart(const QString& AText) {
  const qsizetype up = AText.indexOf(ArrowUp);
  // The result is -1 when there is neither arrow, which the callers take as no change part.
  return up >= 0 ? up : AText.indexOf(ArrowDown);
}

bool IsUsableNumber(double AValue) {
  // A NaN would pass through std::clamp unchanged, so values and maxima are checked here before
  // they become widths.
  return std::isfinite(AValue) && AValue != NoValueFloat;
}

TAlphaColor RowBackground(int ARow) {
  return ARow % 2 == 0 ? RatioColours::EvenRow : RatioColours::OddRow;
}

// A bar of AWidth (clamped to the box) from the box's left edge.
void AddBar(TPaintPlan& APlan, const QRectF& ABox, double AWidth, TAlphaColor AColour,
            double ARadius, double AOpacity) {
  const double width = std::clamp(AWidth, 0.0, ABox.width());
  APlan.Add(TPlanFill{QRectF(ABox.left(), ABox.top(), width, ABox.height()), AColour, ARadius,
                      AOpacity});
}

void AddBars(TPaintPlan& APlan, const TRatioCellState& AState, double ARadius) {
  const bool wholeCrossCell = AState.Grid == TValueGrid::Cross && AState.Column == 1 && AState.Row == 0;
  if (wholeCrossCell || (AState.Grid == TValueGrid::Ratios && AState.HideBars))
    return;
  const qsizetype length = AState.Text.size();
  // The bar box leaves room at the right for the text, estimated at 7 per character. Without
  // comparison, 8 characters or fewer reserve 54 and 10 reserve 70; with comparison the fixed
  // reserve is 100 up to 16 characters.
  double width = 0;
  if (AState.ComparePeriods)
    width = AState.ColumnWidth - (length > 16 ? 7.0 * double(length) : 100.0);
  else
    width = AState.ColumnWidth - (length > 8 ? 7.0 * double(length) : 54.0);
  const QRectF box(AState.Bounds.left(), AState.Bounds.top(),
                   std::clamp(width, 0.0, AState.Bounds.width()), AState.Bounds.height());
  if (box.width() <= 0 || !IsUsableNumber(AState.Value))
    return;

  const bool percentOrAverage =
      (AState.Text.endsWith(u'%') && AState.Value != 1 && !AState.ComparePeriods) ||
      AState.IsAverage;
  const bool lastRow = AState.Grid == TValueGrid::Ratios && AState.IsLastRow;
  double max = AState.Max;
  double opacity = 0.5;
  // Inner cells of the cross table scale against the maximum within the clusters, with a fainter
  // bar. Its total row and column keep the ratio's overall maximum.
  if (AState.Grid == TValueGrid::Cross && AState.Column > 1 && AState.Row > 0) {
    max = AState.MaxInClusters;
    opacity = 0.25;
  } else if (lastRow && !percentOrAverage) {
    // The larger of the two periods fills the box: with 150 now and 100 before, the base bar takes
    // two thirds of it.
    max = IsUsableNumber(AState.BaseValue) ? std::max(AState.Value, AState.BaseValue) : AState.Value;
  }
  if (!IsUsableNumber(max) || max == 0)
    return;

  const double W = box.width();
  if (!AState.ComparePeriods) {
    // The length uses the absolute value and the colour carries the sign: -30 against a maximum of
    // 60 in a box of 200 gives a bar of 100 in the negative colour.
    const double bar = std::abs(W * AState.Value / max);
    const TAlphaColor colour = AState.Value >= 0 ? RatioColours::BarValue : RatioColours::BarNegative;
    if (bar >= 2 && (!lastRow || percentOrAverage))
      AddBar(APlan, box, bar, colour, ARadius, opacity);
    return;
  }
  if (!AState.IsCurrentPeriod || !IsUsableNumber(AState.BaseValue))
    return;
  const double base = W * AState.BaseValue / max;
  const bool baseShown = !lastRow || AState.IsDurationSum ||
                         (AState.Text.endsWith(u'%') && AState.Value != 1) || AState.IsAverage;
  // Without a base bar the value bar is left out too, as the pair only has meaning together.
  if (base < 2 || !baseShown)
    return;
  // The base bar goes first and the value bar over it. In a box of 200 with a maximum of 100, base
  // 80 and value 50 give bars of 160 and 100, so 60 of the base stays visible.
  AddBar(APlan, box, base, RatioColours::BarNegative, ARadius, 1);
  const double value = AState.Value >= 0 ? W * AState.Value / max : 0;
  if (value > 1)
    AddBar(APlan, box, value, RatioColours::BarValue, ARadius, 1);
  // A longer value bar hides the base bar, so a thin gap in the row's colour marks where the base
  // ends.
  if (value > base + 3)
    APlan.Add(TPlanFill{QRectF(std::round(box.left() + base - 1), box.top(), 2, box.height()),
                        RowBackground(AState.Row), 0, 1});
}

} // namespace

TRatioCellState ReadRatioCellState(TValueGrid AGrid, const TRatio& ARatio, const TCellInfo& ACell,
                                   const QString& AText, bool AComparePeriods) {
  // Position, column width, total and last-row flags, selection and font keep their defaults here.
  // They have to be filled in before planning, since the bars depend on several of them.
  TRatioCellState state;
  state.Grid = AGrid;
  state.Text = AText;
  state.Value = ACell.AsDouble();
  state.BaseValue = ACell.AsDoubleBase();
  state.Evaluation = ACell.Evaluation();
  state.ComparePeriods = AComparePeriods;
  if (const std::shared_ptr<TKDXRatio> stored = ARatio.KDX()) {
    state.HasCases = stored->CaseIF() && stored->CaseIF()->Count() > 0;
    state.HideBars = stored->HideBars;
  }
  state.IsAverage = ARatio.RatioType() == TRatioType::Average;
  state.IsCurrentPeriod = ARatio.RatioPeriod() == TRatioPeriod::Current;
  state.IsDurationSum = IsDurationRatio(ARatio) ||
                        (ARatio.SubFinRatio() && IsDurationRatio(*ARatio.SubFinRatio()));
  state.Max = ARatio.Max();
  state.MaxInClusters = ARatio.MaxInClusters();
  return state;
}

TPaintPlan PlanRatioCell(const TRatioCellState& AState, const TCellDraw& ADraw) {
  TPaintPlan plan;
  // Any of these three selects the cell's own text colours and the smaller bar radius; other cells
  // leave early with the default text colour and no change part.
  const bool ownText = AState.IsTotal || AState.ComparePeriods || AState.HasCases;
  TAlphaColor background = RowBackground(AState.Row);
  if (AState.RowSelected)
    background = RatioColours::RowSelected;
  // Tested after the row selection, so the focused cell stands out within a selected row.
  if (AState.Focused)
    background = RatioColours::Focused;
  plan.Add(TPlanFill{AState.Bounds.adjusted(-3, -3, 3, 3), background, 0, 1});
  AddBars(plan, AState, ownText ? 2 : 5);

  const QString text = WithInfinitySigns(AState.Text);
  auto addText = [&](const QRectF& ARect, const QString& AText, TAlphaColor AColour, int ASize,
                     Qt::Alignment AAlign) {
    plan.Add(TPlanText{ARect, AText, AColour, ASize, AState.IsTotal, AAlign, 1, AState.Family});
  };
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  if (!ownText) {
    addText(AState.Bounds, text, RatioColours::DefaultText, AState.FontSize, right);
    return plan;
  }
  TAlphaColor colour = RatioColours::Text;
  if (!AState.IsTotal && AState.Grid == TValueGrid::Ratios && AState.HasCases &&
      AState.Evaluation != TEvaluation::None)
    colour = EvaluationColor(AState.Evaluation);
  // Searched in the converted text, because the same string is split at this index below.
  const qsizetype change = AState.ComparePeriods ? ChangeStart(text) : -1;
  if (change < 0) {
    addText(AState.Bounds, text, colour, AState.FontSize, right);
    return plan;
  }
  // The change keeps the box of 40 left of the edge, wider when its text needs more.
  const QRectF& r = AState.Bounds;
  const QString changeText = text.mid(change);
  // A change 30 wide keeps the minimum of 40; one of 60.3 gets 61 + 2 = 63.
  const double changeWidth =
      std::max(40.0, std::ceil(ADraw.TextWidth(changeText, AState.FontSize - 2)) + 2);
  // In a very narrow cell this width becomes 0, and the painter skips a text with an empty
  // rectangle.
  addText(QRectF(r.left(), r.top(), std::max(0.0, r.width() - changeWidth - 4), r.height()),
          text.left(change), colour, AState.FontSize, right);
  addText(QRectF(r.right() - changeWidth - 2, r.top(), changeWidth, r.height()), changeText,
          changeText.startsWith(ArrowUp) ? RatioColours::ChangeUp : RatioColours::ChangeDown,
          AState.FontSize - 2, Qt::AlignLeft | Qt::AlignVCenter);
  return plan;
}

QString RatioHeaderValueText(const TRatio& ARatio, const TCellInfo& ATotal) {
  QString text = WithInfinitySigns(ATotal.AsSmartString(true));
  const double value = ATotal.AsDouble();
  const bool hasUnitLetter = text.contains(GlobalStrings.Hours, Qt::CaseInsensitive) ||
                             text.contains(GlobalStrings.Seconds, Qt::CaseInsensitive);
  const QString symbol = ARatio.GetUserSymbol().trimmed();
  // The symbol is withheld where the text already carries a unit. The limits apply to the signed
  // value, so negative totals get no symbol.
  if (value >= 100 && value <= 99999999 && !text.endsWith(u'%') && !IsDurationRatio(ARatio) &&
      !hasUnitLetter && !symbol.isEmpty())
    text += u' ' + symbol;
  return text;
}

bool IsLightColour(TAlphaColor AColour) {
  const int red = int((AColour >> 16) & 0xff);
  const int green = int((AColour >> 8) & 0xff);
  const int blue = int(AColour & 0xff);
  // Alpha is ignored. A grey of 100 per channel gives exactly 400 and counts as dark; 101 gives
  // 404 and is light.
  return red + 2 * green + blue > 400;
}

TPaintPlan PlanRatioHeader(const TRatioHeaderState& AState, const TCellDraw& ADraw) {
  TPaintPlan plan;
  const QRectF& r = AState.Bounds;
  const bool light = AState.Background && IsLightColour(*AState.Background);
  if (AState.Background)
    plan.Add(TPlanFill{r, *AState.Background, 0, 1});
  auto addText = [&](const QRectF& ARect, const QString& AText, TAlphaColor AColour, int ASize,
                     Qt::Alignment AAlign) {
    plan.Add(TPlanText{ARect, AText, AColour, ASize, false, AAlign, 1, AState.Family});
  };
  if (!AState.ValueText.isEmpty()) {
    // Size 26, smaller for a value the column is too narrow for.
    int size = 26;
    // Stops at 12 even when the value is still too wide; the clip to its rectangle then cuts it.
    while (size > 12 && ADraw.TextWidth(AState.ValueText, size) > r.width() - 4)
      size -= 2;
    addText(r.adjusted(0, 0, 0, -20), AState.ValueText,
            light ? RatioColours::HeaderDarkText : RatioColours::HeaderValueLight, size,
            Qt::AlignHCenter | Qt::AlignTop);
  }
  if (AState.ComparePeriods) {
    const qsizetype change = ChangeStart(AState.ChangeText);
    if (change >= 0) {
      // The sign of Change picks the colour, not the arrow in the text; zero keeps the neutral
      // one.
      TAlphaColor colour = light ? RatioColours::HeaderDarkText : RatioColours::HeaderValueLight;
      if (AState.Change < 0)
        colour = light ? RatioColours::HeaderDownOnLight : RatioColours::HeaderDownOnDark;
      else if (AState.Change > 0)
        colour = light ? RatioColours::HeaderUpOnLight : RatioColours::HeaderUpOnDark;
      addText(QRectF(r.left(), r.bottom() - 44, r.width(), 28), AState.ChangeText.mid(change),
              colour, 12, Qt::AlignHCenter | Qt::AlignTop);
    }
  }
  QString name = AState.Name;
  // Added before measuring, so the arrow counts towards the width and survives the shortening at
  // the end.
  if (AState.IsSortColumn)
    name.prepend(AState.SortReverse ? QStringLiteral("▲ ") : QStringLiteral("▼ "));
  if (ADraw.TextWidth(name, 12) > 1.8 * r.width()) {
    // The width of "m" turns the column width into a character count: a width of 100 and an "m" of
    // 10 keep 23 characters. The check avoids dividing by zero.
    const double letter = ADraw.TextWidth(QStringLiteral("m"), 12);
    if (letter > 0)
      name = name.left(qsizetype(std::lround(r.width() * 2.3 / letter))) + QStringLiteral("..");
  }
  addText(QRectF(r.left(), r.bottom() - 30, r.width(), 28), name,
          light ? RatioColours::HeaderDarkText : RatioColours::HeaderNameLight, 12,
          Qt::AlignHCenter | Qt::AlignVCenter);
  return plan;
}
