#include "ChartBuilder.h"

#include "Cluster.h"

TChartModel BuildLineChart(const TChartModel& APrevious, bool AResetVisibility, TCluster& ASegment,
                           const TRatio& ARatio, TBarType ABarType, bool AHideLegend) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::Line;
  std::vector<double> values;
  std::vector<TDateTime> dates;
  const TBarType used = ASegment.GetDatesSeries(ARatio, ABarType, values, dates, true, true);
  const TDateAxisFormat format = DateAxisFormat(used);
  model.Axes.DateFormat = format.Format;
  model.Axes.IncrementDays = format.IncrementDays;
  SetBottomAxisLabels(model.Axes, false, model.Kind);

  TChartSeries& line = model.Series[FirstLineSeries];
  line.Points = DatedLinePoints(dates, values);
  line.Tag = &ASegment;
  line.Active = true;
  model.LegendVisible =
      IsChartLegendVisible(model.Kind, AHideLegend, static_cast<int>(dates.size()));
  model.HideLegendEnabled = false;
  return model;
}

TChartModel BuildHistogramChart(const TChartModel& APrevious, bool AResetVisibility,
                                TParameter& AParameter, TRatio& ARatio,
                                const THistogramChoice& AChoice) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::CompareHistogram;
  const std::vector<TSortedSegment> segments = SortedByRatio(AParameter, ARatio, AChoice.Segments);
  FillHistogram(model, HistogramBars(segments, ARatio, AChoice.WithComparison));
  for (const TSortedSegment& segment : segments)
    model.Segments.push_back(segment.Segment);
  SetBottomAxisLabels(model.Axes, true, model.Kind);

  TChartSeries& current = model.Series[HistogramCurrentSeries];
  current.Title = AChoice.CurrentTitle.toHtmlEscaped();
  current.Tag = &AParameter;
  if (AChoice.WithComparison) {
    TChartSeries& base = model.Series[HistogramBaseSeries];
    base.Title = AChoice.BaseTitle.toHtmlEscaped();
    base.Tag = &AParameter;
  }
  model.LegendVisible = IsChartLegendVisible(model.Kind, AChoice.HideLegend, 0);
  return model;
}
