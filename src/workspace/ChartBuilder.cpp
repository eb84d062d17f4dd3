#include "ChartBuilder.h"

#include "Cluster.h"
#include "RatioSettingScope.h"
#include "ovDateUtils.h"

namespace {

void SetDateAxis(TChartAxes& AAxes, TBarType AUsed) {
  const TDateAxisFormat format = DateAxisFormat(AUsed);
  AAxes.DateFormat = format.Format;
  AAxes.IncrementDays = format.IncrementDays;
}

QString PeriodTitle(TDateTime ABegin, TDateTime AEnd, const FormatSettings& AFormat) {
  return FormatDateTime(AFormat.ShortDateFormat, ABegin, AFormat) + QStringLiteral(" - ") +
         FormatDateTime(AFormat.ShortDateFormat, AEnd, AFormat);
}

} // namespace

TChartModel BuildLineChart(const TChartModel& APrevious, bool AResetVisibility, TCluster& ASegment,
                           const TRatio& ARatio, TBarType ABarType, bool AHideLegend) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::Line;
  std::vector<double> values;
  std::vector<TDateTime> dates;
  const TBarType used = ASegment.GetDatesSeries(ARatio, ABarType, values, dates, true, true);
  SetDateAxis(model.Axes, used);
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

TChartModel BuildCompareLinesChart(const TChartModel& APrevious, bool AResetVisibility,
                                   TCluster& ASegment, TRatio& ARatio, TBarType ABarType,
                                   bool AHideLegend, const FormatSettings& AFormat) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::CompareLines;
  SetBottomAxisLabels(model.Axes, false, model.Kind);
  std::vector<double> values;
  std::vector<TDateTime> dates;
  {
    TRatioPeriodScope current(ARatio, TRatioPeriod::Current);
    SetDateAxis(model.Axes, ASegment.GetDatesSeries(ARatio, ABarType, values, dates, true, true));
  }
  const QString dateFormat = model.Axes.DateFormat;
  TChartSeries& current = model.Series[FirstLineSeries];
  current.Points = DatedLinePoints(
      dates, values, [&](TDateTime ADate) { return FormatDateTime(dateFormat, ADate, AFormat); });
  current.Title = PeriodTitle(ASegment.BeginDate(), ASegment.EndDate(), AFormat);

  std::vector<double> baseValues;
  std::vector<TDateTime> baseDates;
  {
    TRatioPeriodScope base(ARatio, TRatioPeriod::Base);
    ASegment.GetDatesSeries(ARatio, ABarType, baseValues, baseDates, true, false);
  }
  TChartSeries& base = model.Series[ComparisonBaseSeries];
  base.Points = DatedLinePoints(baseDates, baseValues);
  base.Title = PeriodTitle(ASegment.BeginDateBase(), ASegment.EndDateBase(), AFormat);

  for (TChartSeries* line : {&current, &base}) {
    line->Tag = &ASegment;
    line->TagNumber |= ChartTagComparison;
    line->Active = line->InLegend = true;
  }
  model.LegendVisible =
      IsChartLegendVisible(model.Kind, AHideLegend, static_cast<int>(dates.size()));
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

TChartModel BuildPieChart(const TChartModel& APrevious, bool AResetVisibility,
                          TParameter& AParameter, TRatio& ARatio, bool AShowEmptyValue,
                          bool AHideLegend, const QString& AOtherName) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::Pie;
  const std::vector<TSortedSegment> segments =
      SortedByRatio(AParameter, ARatio, {false, false, AShowEmptyValue});
  std::vector<TPieSlice> slices;
  for (const TSortedSegment& segment : segments) {
    TPieSlice slice{segment.Name, segment.Value, {}};
    if (segment.Name.size() > PieMarkNameLength) {
      TRatioDivisionScope share(ARatio, TDivideByType::Allocation);
      slice.ShareText = segment.Segment->CalculateRatio(ARatio, false);
    }
    slices.push_back(std::move(slice));
  }
  for (const int index : FillPie(model, slices, AOtherName))
    model.Segments.push_back(segments[index].Segment);
  model.Series[PieSeries].Tag = &AParameter;
  SetBottomAxisLabels(model.Axes, true, model.Kind);
  model.LegendVisible = IsChartLegendVisible(model.Kind, AHideLegend, 0);
  return model;
}
