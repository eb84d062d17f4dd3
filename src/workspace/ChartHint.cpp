/*
 * Answers what to show when the mouse rests on a chart point, choosing by what the series tag
 * holds: a segment, a parameter or a ratio. The segment fills the header and most rows itself, and
 * value lines of the chart's series are added where several lines share one point index. A result
 * without a value means that no hint is shown.
 */
#include "ChartHint.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Ratio.h"
#include "ValueTexts.h"

namespace {

// The series is checked before its points are looked up. An empty series fails for every index.
bool IsInside(const TChartModel& AModel, const TChartHover& APoint) {
  return APoint.Series >= 0 && APoint.Series < ChartSeriesCount && APoint.Index >= 0 &&
         APoint.Index < static_cast<int>(AModel.Series[APoint.Series].Points.size());
}

} // namespace

QString ChartPointValueText(const TRatio& ARatio, double AValue) {
  // Durations are converted to seconds before formatting, and the unit they are stored in is known
  // only to the engine. A ratio without one is formatted as it stands.
  if (IsDurationRatio(ARatio) && ARatio.Fin())
    AValue = DurationInSeconds(AValue, ARatio.Fin()->DurationType());
  return FormatRatioValue(&ARatio, true, AValue);
}

std::optional<TChartHint> ChartHint(const TChartModel& AModel, const TChartHover& APoint,
                                    const TChartHintContext& AContext) {
  if (!IsInside(AModel, APoint))
    return std::nullopt;
  const TChartSeries& series = AModel.Series[APoint.Series];
  TChartHint hint;
  hint.Point = APoint;
  const QString dateFormat = AModel.Axes.DateFormat;

  if (TCluster* const* segment = std::get_if<TCluster*>(&series.Tag)) {
    if (series.Kind != TChartSeriesKind::Line) {
      // The histogram of a segment without a parameter.
      hint.Header = (*segment)->FillRateHint(hint.Rows, series.TagNumber & ChartTagHistogramBase
                                                            ? TRatioPeriod::Base
                                                            : TRatioPeriod::Current);
      return hint;
    }
    if (!AContext.Ratio)
      return std::nullopt;
    hint.Header = (*segment)->FillHintNew(AContext.Ratio, HintPeriod(AModel.Kind, APoint.Series),
                                          hint.Rows, APoint.Index, dateFormat,
                                          AModel.Kind == TChartStyle::CompareLines, false);
    if (AContext.IsParameterSelected && AModel.Kind == TChartStyle::MultiLine) {
      const TRatio& ratio = *AContext.Ratio;
      std::vector<THintData> lines =
          SeriesValueLines(AModel, APoint.Index, APoint.Series, [&](int, double AValue) {
            return ChartPointValueText(ratio, AValue);
          });
      // The value lines go ahead of the segment's own rows here, while the ratio branch below puts
      // them after.
      hint.Rows.insert(hint.Rows.begin(), lines.begin(), lines.end());
    }
    return hint;
  }
  if (std::holds_alternative<TParameter*>(series.Tag)) {
    // Points and segments are matched by index, so a point beyond the list has no segment to ask:
    // with 5 segments, index 5 gives no hint.
    if (APoint.Index >= static_cast<int>(AModel.Segments.size()))
      return std::nullopt;
    const TRatioPeriod period = series.TagNumber & ChartTagHistogramBase ? TRatioPeriod::Base
                                                                         : TRatioPeriod::Current;
    hint.Header = AModel.Segments[APoint.Index]->FillRateHint(hint.Rows, period);
    return hint;
  }
  if (std::holds_alternative<TRatio*>(series.Tag)) {
    // Without a selected segment or ratio the header stays empty, but the value lines are still
    // listed.
    if (AContext.SelectedSegment && AContext.Ratio)
      hint.Header = AContext.SelectedSegment->FillHintNew(AContext.Ratio, TRatioPeriod::Current,
                                                          hint.Rows, APoint.Index, dateFormat,
                                                          false, false);
    const std::vector<THintData> lines =
        SeriesValueLines(AModel, APoint.Index, APoint.Series, [&](int ASeries, double AValue) {
          // Each line is formatted by the ratio in its own tag, since units can differ between
          // lines. A series without a ratio gives an empty text.
          TRatio* const* ratio = std::get_if<TRatio*>(&AModel.Series[ASeries].Tag);
          return ratio && *ratio ? ChartPointValueText(**ratio, AValue) : QString();
        });
    hint.Rows.insert(hint.Rows.end(), lines.begin(), lines.end());
    return hint;
  }
  return std::nullopt;
}
