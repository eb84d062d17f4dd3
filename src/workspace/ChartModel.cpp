/*
 * Turns names, dates and ratio values into a plain chart model and finds the point of it under the
 * mouse. A model starts with Empty, which carries over at most the on/off state of the previous
 * one; FillHistogram and FillPie then append to fixed series, so they expect those without points.
 * The rules for kind, title, axes and legend depend on their arguments alone. FindChartHover reads
 * the filled model, and its series and index fit IsHoverMarkerEnlarged and SeriesValueLines.
 */
#include "ChartModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr QRgb HistogramBaseColor = 0xffd3d3d3;
constexpr QRgb CurrentColor = 0xffe7b13b;
// Series 4 to 9 read this at i - FirstLineSeries - 1, so it needs a colour for each line after the
// first: with 10 series and lines from 3, that is 6.
constexpr QRgb FurtherLineColors[] = {0xffaa66cc, 0xfffb8a8a, 0xfff4a303,
                                      0xffaa5ddc, 0xff06baf9, 0xff9e1101};
constexpr int DottedLineSeries = 8;

constexpr int PieLabelLength = 55;
constexpr int HistogramLabelLength = 29;

// The check for points matters to LastX, which reads the last point and must not be called on an
// empty series.
bool IsActiveLine(const TChartSeries& ASeries) {
  return ASeries.Active && ASeries.Kind == TChartSeriesKind::Line && !ASeries.Points.empty();
}

double LastX(const TChartSeries& ASeries) {
  return ASeries.Points.back().X;
}

// The nearer of the two points around AX; the last one beyond the end.
int NearestIndex(const std::vector<TChartPoint>& APoints, double AX) {
  // Needs points ascending in X. With points at 10 and 20, AX 15 finds 20 as the first not below
  // it; both are 5 away and the tie goes to the earlier one, index 0.
  const auto after = std::lower_bound(APoints.begin(), APoints.end(), AX,
                                      [](const TChartPoint& P, double X) { return P.X < X; });
  if (after == APoints.end())
    return static_cast<int>(APoints.size()) - 1;
  const int index = static_cast<int>(after - APoints.begin());
  if (index == 0)
    return 0;
  return AX - APoints[index - 1].X <= after->X - AX ? index - 1 : index;
}

} // namespace

// Builds a new model rather than clearing the old one, so whatever is not set here has its
// default: points, names, tags, axes and kind. Only the Active flags can survive, which keeps a
// line that was switched off from coming back.
TChartModel TChartModel::Empty(const TChartModel& APrevious, bool AResetVisibility) {
  TChartModel model;
  for (int i = 0; i < ChartSeriesCount; ++i) {
    TChartSeries& series = model.Series[i];
    series.Active = !AResetVisibility && APrevious.Series[i].Active;
    if (i >= FirstLineSeries) {
      series.Kind = TChartSeriesKind::Line;
      series.Color =
          i == FirstLineSeries ? CurrentColor : FurtherLineColors[i - FirstLineSeries - 1];
      series.Dotted = i == DottedLineSeries;
    }
  }
  TChartSeries& base = model.Series[HistogramBaseSeries];
  base.Kind = TChartSeriesKind::Bar;
  base.Color = HistogramBaseColor;
  base.TagNumber = ChartTagHistogramBase;
  base.MarksVisible = true;
  TChartSeries& current = model.Series[HistogramCurrentSeries];
  current.Kind = TChartSeriesKind::Bar;
  current.Color = CurrentColor;
  current.TagNumber = ChartTagHistogramCurrent;
  current.MarksVisible = true;
  model.Series[PieSeries].Kind = TChartSeriesKind::Donut;
  return model;
}

TChartSubject ChartKindSubject(TChartStyle AKind) {
  switch (AKind) {
  case TChartStyle::Line:
  case TChartStyle::CompareLines:
  case TChartStyle::MultiRatio:
    return TChartSubject::Segment;
  case TChartStyle::Pie:
  case TChartStyle::CompareHistogram:
  case TChartStyle::MultiLine:
    return TChartSubject::Parameter;
  default:
    return TChartSubject::Nothing;
  }
}

TChartStyle CorrectChartKind(TChartStyle AKind, const TChartKindFacts& AFacts) {
  // A pie of a parameter stays a pie, because this rule asks for a selected segment.
  const bool isShareOfDate = AFacts.IsSegmentSelected && AFacts.IsSegmentParameterDateOrMissing &&
                             (AKind == TChartStyle::Pie || AKind == TChartStyle::BarShare);
  const bool isComparisonWithoutTrend = AKind == TChartStyle::CompareLines && !AFacts.IsTrendValid;
  return isShareOfDate || isComparisonWithoutTrend ? TChartStyle::Line : AKind;
}

QString ChartTitle(const TChartTitleParts& AParts) {
  QString title;
  if (!AParts.FilterName.isEmpty())
    title = AParts.FilterName.toHtmlEscaped() + QStringLiteral(": ");
  if (AParts.SegmentName)
    title += AParts.SegmentName->toHtmlEscaped();
  if (AParts.ParameterName) {
    // No comma follows the filter's prefix: filter F, parameter P and ratio R give "F: P - R",
    // while segment S before P gives "S, P - R".
    if (!title.isEmpty() && !title.endsWith(QStringLiteral(": ")))
      title += QStringLiteral(", ");
    title += AParts.ParameterName->toHtmlEscaped();
  }
  if (AParts.SegmentParameterName) {
    if (!title.isEmpty() && !title.endsWith(QStringLiteral(", ")))
      title += QStringLiteral(", ");
    title += AParts.SegmentParameterName->toHtmlEscaped();
  }
  return title + QStringLiteral(" - ") + AParts.RatioName.toHtmlEscaped();
}

QString ChartLabel(const QString& AName, int AMaxLength) {
  // Cut before escaping: the other way round the cut could split an escaped character. The result
  // can therefore be longer than AMaxLength.
  return AName.left(AMaxLength).toHtmlEscaped();
}

void SortSegmentsByValue(std::vector<TSortedSegment>& ASegments, bool AInvert) {
  std::stable_sort(ASegments.begin(), ASegments.end(),
                   [AInvert](const TSortedSegment& A, const TSortedSegment& B) {
                     // NaN compares false with everything, which would break the strict weak
                     // ordering the sort requires. So a number goes before NaN whatever AInvert
                     // says, and two NaN count as equal.
                     if (std::isnan(A.Value) || std::isnan(B.Value))
                       return !std::isnan(A.Value) && std::isnan(B.Value);
                     return AInvert ? A.Value < B.Value : A.Value > B.Value;
                   });
}

void FillHistogram(TChartModel& AModel, const std::vector<THistogramBar>& ABars) {
  TChartSeries& current = AModel.Series[HistogramCurrentSeries];
  TChartSeries& base = AModel.Series[HistogramBaseSeries];
  const size_t count = std::min<size_t>(ABars.size(), HistogramMaxBars);
  for (size_t i = 0; i < count; ++i) {
    const THistogramBar& bar = ABars[i];
    const QString label = ChartLabel(bar.Name, HistogramLabelLength);
    // The bar's number is its X in both series, so a base bar stays with its current bar even when
    // earlier bars have no base value.
    const double x = static_cast<double>(i);
    current.Points.push_back({x, bar.Current, label, bar.CurrentMark, false});
    if (bar.Base)
      base.Points.push_back({x, *bar.Base, label, bar.BaseMark, false});
  }
  current.Active = current.InLegend = true;
  if (!base.Points.empty())
    base.Active = base.InLegend = true;
}

std::vector<int> FillPie(TChartModel& AModel, const std::vector<TPieSlice>& ASlices,
                         const QString& AOtherName) {
  // Takes the same values as isDrawn, so one NaN or infinity cannot spoil every share. isSmall
  // divides by this total and is asked only after isDrawn, when the total is above 0.
  double total = 0;
  for (const TPieSlice& slice : ASlices)
    if (slice.Value > 0 && std::isfinite(slice.Value))
      total += slice.Value;
  const auto isDrawn = [](const TPieSlice& ASlice) {
    return ASlice.Value > 0 && std::isfinite(ASlice.Value);
  };
  const auto isSmall = [total](const TPieSlice& ASlice) {
    return ASlice.Value / total * 100 < PieOtherSlicePercent;
  };
  const auto smallCount =
      std::count_if(ASlices.begin(), ASlices.end(),
                    [&](const TPieSlice& ASlice) { return isDrawn(ASlice) && isSmall(ASlice); });
  // Values 97, 1.5 and 1.5 have two slices under 2 percent, which become one slice of 3; with 98.5
  // and 1.5 the small one keeps its own slice and name.
  const bool gatherSmall = smallCount >= 2;

  TChartSeries& pie = AModel.Series[PieSeries];
  std::vector<int> own;
  double other = 0;
  for (size_t i = 0; i < ASlices.size(); ++i) {
    const TPieSlice& slice = ASlices[i];
    if (!isDrawn(slice))
      continue;
    if (gatherSmall && isSmall(slice)) {
      other += slice.Value;
      continue;
    }
    const QString mark = slice.Name.size() > PieMarkNameLength
                             ? ChartLabel(slice.Name, PieMarkNameLength) + QStringLiteral(".. ") +
                                   slice.ShareText.toHtmlEscaped()
                             : QString();
    const double x = static_cast<double>(pie.Points.size());
    pie.Points.push_back({x, slice.Value, ChartLabel(slice.Name, PieLabelLength), mark, false});
    own.push_back(static_cast<int>(i));
  }
  // The gathered slice comes last and has no entry in own, so the donut can have one point more
  // than the answered list; check a point's index against that list before using it there.
  if (gatherSmall) {
    const double x = static_cast<double>(pie.Points.size());
    pie.Points.push_back({x, other, AOtherName.toHtmlEscaped(), QString(), false});
  }
  pie.Active = pie.InLegend = true;
  return own;
}

std::vector<bool> PieMarksShown(const std::vector<double>& AValues, double AMarkHeight) {
  const auto share = [](double AValue) { return AValue > 0 && std::isfinite(AValue) ? AValue : 0; };
  double total = 0;
  for (const double value : AValues)
    total += share(value);
  std::vector<bool> shown(AValues.size(), false);
  if (total <= 0)
    return shown;
  // Each mark sits beside its slice's middle: its height (1 at the top, -1 at the bottom) and
  // its side.
  struct TMark {
    double Height;
    bool Right;
  };
  std::vector<TMark> marks;
  double start = 0;
  for (const double value : AValues) {
    // The angle runs clockwise from the top, so the cosine gives the height and the sign of the
    // sine the side. Values 1 and 1 have their middles at a quarter and three quarters of the
    // circle: the same height 0 but opposite sides, so both marks are drawn.
    const double middle = (start + share(value) / 2) / total * 2 * std::numbers::pi;
    marks.push_back({std::cos(middle), std::sin(middle) >= 0});
    start += share(value);
  }
  std::vector<size_t> bySize(AValues.size());
  std::iota(bySize.begin(), bySize.end(), size_t(0));
  // Equal slices keep their drawing order, so the earlier one gets its mark when two would
  // collide.
  std::stable_sort(bySize.begin(), bySize.end(),
                   [&](size_t A, size_t B) { return share(AValues[A]) > share(AValues[B]); });
  std::vector<size_t> drawn;
  for (const size_t i : bySize) {
    if (share(AValues[i]) <= 0)
      continue;
    const bool covers = std::any_of(drawn.begin(), drawn.end(), [&](size_t ADrawn) {
      return marks[ADrawn].Right == marks[i].Right &&
             std::abs(marks[ADrawn].Height - marks[i].Height) < AMarkHeight;
    });
    if (!covers) {
      shown[i] = true;
      drawn.push_back(i);
    }
  }
  return shown;
}

bool AxisLabelsFitWhole(double AWidth, double AHeight, int AAngle, double AChartHeight) {
  // The height of the box around the turned label. A label 100 by 20 is 20 high at 0 degrees and
  // fits a chart 60 high; at 90 degrees it is 100 high and needs 300.
  const double angle = AAngle * std::numbers::pi / 180;
  const double turnedHeight =
      AWidth * std::abs(std::sin(angle)) + AHeight * std::abs(std::cos(angle));
  return turnedHeight * 3 <= AChartHeight;
}

std::vector<TChartPoint> DatedLinePoints(const std::vector<TDateTime>& ADates,
                                         const std::vector<double>& AValues,
                                         const std::function<QString(TDateTime)>& ALabel) {
  // The shorter list sets the length, so unpaired dates or values are dropped. A single point is
  // first and last at once and gets its marker.
  const size_t count = std::min(ADates.size(), AValues.size());
  std::vector<TChartPoint> points;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const bool isEnd = i == 0 || i + 1 == count;
    points.push_back({ADates[i], AValues[i], ALabel ? ALabel(ADates[i]) : QString(), {}, isEnd});
  }
  return points;
}

TDateAxisFormat DateAxisFormat(TBarType ABarType) {
  switch (ABarType) {
  case TBarType::Week:
    return {QStringLiteral("dd mmm yyyy"), 7};
  case TBarType::Month:
    return {QStringLiteral("mmm yyyy"), 30};
  case TBarType::Year:
    return {QStringLiteral("yyyy"), 365};
  default:
    return {QStringLiteral("dd mmm yyyy"), 0};
  }
}

void SetBottomAxisLabels(TChartAxes& AAxes, bool AIsParameterSelected, TChartStyle AKind) {
  // MultiLine is upright even with a parameter selected, since its parameter's segments are lines
  // and not places on the bottom axis.
  const bool isUpright = !AIsParameterSelected || AKind == TChartStyle::MultiLine;
  AAxes.LabelAngle = isUpright ? 0 : 45;
  AAxes.LabelSeparation = isUpright ? 10 : 0;
}

bool IsChartLegendVisible(TChartStyle AKind, bool AHideLegend, int ADateCount) {
  if (AHideLegend)
    return false;
  switch (AKind) {
  case TChartStyle::Pie:
  case TChartStyle::CompareLines:
  case TChartStyle::CompareHistogram:
  case TChartStyle::MultiLine:
    return true;
  // Line and MultiRatio land here: 9 dates still show the legend, 10 do not.
  default:
    return ADateCount < 10;
  }
}

double DurationInSeconds(double AValue, TDurationType AType) {
  switch (AType) {
  case TDurationType::dtMinutes:
    return AValue * 60;
  case TDurationType::dtHours:
    return AValue * 3600;
  case TDurationType::dtDates:
    return AValue * 86400;
  // Any other unit passes unchanged, while 1.5 hours become 5400.
  default:
    return AValue;
  }
}

std::optional<TChartHover> FindChartHover(const TChartModel& AModel, int AEntered, double AX,
                                          double AY, int ABarIndex) {
  int seriesIndex = AEntered;
  // Without a usable entered series the first active one in list order stands in; that can be bars
  // or the donut, which come before the lines.
  if (seriesIndex < 0 || seriesIndex >= ChartSeriesCount) {
    const auto first = std::find_if(AModel.Series.begin(), AModel.Series.end(),
                                    [](const TChartSeries& S) { return S.Active; });
    if (first == AModel.Series.end())
      return std::nullopt;
    seriesIndex = static_cast<int>(first - AModel.Series.begin());
  }
  const TChartSeries& entered = AModel.Series[seriesIndex];
  if (entered.Points.empty())
    return std::nullopt;

  if (entered.Kind != TChartSeriesKind::Line) {
    if (ABarIndex < 0 || ABarIndex >= static_cast<int>(entered.Points.size()))
      return std::nullopt;
    return TChartHover{seriesIndex, ABarIndex};
  }

  // If the entered line ends at 30 and AX is 40, an active line ending at 50 takes over. Each step
  // compares with the line chosen so far, so the furthest wins and a tie keeps the earlier choice.
  if (AX > LastX(entered)) {
    for (int i = 0; i < ChartSeriesCount; ++i)
      if (IsActiveLine(AModel.Series[i]) &&
          LastX(AModel.Series[i]) > LastX(AModel.Series[seriesIndex]))
        seriesIndex = i;
  }
  const int index = NearestIndex(AModel.Series[seriesIndex].Points, AX);

  // The other lines are read at this same index, not searched by X, so the comparison relies on
  // the lines' points standing in step. Only a strictly smaller distance replaces the choice.
  double nearest = std::abs(AModel.Series[seriesIndex].Points[index].Y - AY);
  for (int i = 0; i < ChartSeriesCount; ++i) {
    const TChartSeries& series = AModel.Series[i];
    if (i == seriesIndex || !IsActiveLine(series) || LastX(series) < AX ||
        index >= static_cast<int>(series.Points.size()))
      continue;
    const double distance = std::abs(series.Points[index].Y - AY);
    if (distance < nearest) {
      nearest = distance;
      seriesIndex = i;
    }
  }
  return TChartHover{seriesIndex, index};
}

TRatioPeriod HintPeriod(TChartStyle AKind, int ASeries) {
  return AKind == TChartStyle::CompareLines && ASeries == ComparisonBaseSeries
             ? TRatioPeriod::Base
             : TRatioPeriod::Current;
}

bool IsHoverMarkerEnlarged(const TChartModel& AModel, const TChartHover& AHover) {
  if (AHover.Series < 0 || AHover.Series >= ChartSeriesCount)
    return false;
  const TChartSeries& series = AModel.Series[AHover.Series];
  // In a line of 3 points just index 1 qualifies; with 1 or 2 points none does.
  return series.Kind == TChartSeriesKind::Line && AHover.Index > 0 &&
         AHover.Index + 1 < static_cast<int>(series.Points.size());
}

std::vector<THintData>
SeriesValueLines(const TChartModel& AModel, int AIndex, int AHovered,
                 const std::function<QString(int ASeries, double AValue)>& AFormat) {
  std::vector<THintData> lines;
  for (int i = ChartSeriesCount - 1; i >= FirstLineSeries; --i) {
    const TChartSeries& series = AModel.Series[i];
    // The index is checked for each series before AFormat reads its point, since lines may differ
    // in length.
    if (!series.Active || std::holds_alternative<std::monostate>(series.Tag) || AIndex < 0 ||
        AIndex >= static_cast<int>(series.Points.size()))
      continue;
    THintData line(series.Name, AFormat(i, series.Points[AIndex].Y));
    line.Bold = i == AHovered;
    lines.push_back(std::move(line));
  }
  return lines;
}
