#pragma once

// Chart models filled from the engine: a segment's line over time, the comparison of its
// periods, one line per ratio or per segment, the histogram and the donut of a parameter's
// segments, and the whole chart of a frame's selection. Every value is computed by requests
// (TRatioRequest): no ratio, element or engine period is changed on the way, so nothing needs
// restoring when a computation throws.

#include "ChartModel.h"
#include "ChartSegments.h"
#include "FormatSettings.h"

#include <QStringList>

class TCluster;
class TFinance;
class TParameter;
class TRatio;

// The segment's values of ARatio over time on the first line series, its markers on the first
// and the last point; the date axis follows the bar period the series used.
TChartModel BuildLineChart(const TChartModel& APrevious, bool AResetVisibility, TCluster& ASegment,
                           const TRatio& ARatio, TBarType ABarType, bool AHideLegend);

// The segment's line over the current period on the first line series and over the base period
// on the second, each titled with its period's dates in AFormat's short date format.
TChartModel BuildCompareLinesChart(const TChartModel& APrevious, bool AResetVisibility,
                                   TCluster& ASegment, const TRatio& ARatio, TBarType ABarType,
                                   bool AHideLegend, const FormatSettings& AFormat);

// The histogram of the parameter's segments, with the base period's bars when AWithComparison.
// ACurrentTitle and ABaseTitle name the periods in the legend.
struct THistogramChoice {
  TChartSegmentsChoice Segments;
  bool WithComparison = false;
  bool HideLegend = false;
  QString CurrentTitle;
  QString BaseTitle;
};
TChartModel BuildHistogramChart(const TChartModel& APrevious, bool AResetVisibility,
                                TParameter& AParameter, const TRatio& ARatio,
                                const THistogramChoice& AChoice);
// The histogram of one segment: its current bar, and its base bar with comparison.
TChartModel BuildSegmentHistogramChart(const TChartModel& APrevious, bool AResetVisibility,
                                       TCluster& ASegment, const TRatio& ARatio,
                                       const THistogramChoice& AChoice);

// The donut of the parameter's segments, largest first; a long name's slice shows the ratio's
// value divided as an allocation. Small slices are gathered in one named AOtherName.
TChartModel BuildPieChart(const TChartModel& APrevious, bool AResetVisibility,
                          TParameter& AParameter, const TRatio& ARatio, bool AShowEmptyValue,
                          bool AHideLegend, const QString& AOtherName);

// One line per segment of the parameter (the empty-value segment with AShowEmptyValue), as many
// as there are line series; a line is switched on with AResetVisibility, else keeps its
// visibility of APrevious. Lines left over are off.
TChartModel BuildMultiLineChart(const TChartModel& APrevious, bool AResetVisibility,
                                TParameter& AParameter, const TRatio& ARatio, TBarType ABarType,
                                bool AShowEmptyValue, bool AHideLegend);

// One line per ratio over the segment: first the ratios named in AChartRatios (switched on;
// AChartRatio when none of them is found), then every other current-period ratio of the engine
// (switched off), as many as there are line series.
TChartModel BuildMultiRatioChart(const TChartModel& APrevious, TCluster& ASegment,
                                 TRatio& AChartRatio, const QStringList& AChartRatios,
                                 TBarType ABarType, bool AHideLegend);

// What a frame's chart shows: its selection and choices.
struct TChartInput {
  // The selected segment, or with a selected parameter its first segment (none when it has
  // none); the chart of a segment kind shows it.
  TCluster* Segment = nullptr;
  // The selected parameter; none when a segment is selected.
  TParameter* Parameter = nullptr;
  // The kind kept for a selected segment and for a selected parameter.
  TChartStyle SegmentKind = TChartStyle::Line;
  TChartStyle ParameterKind = TChartStyle::CompareHistogram;
  TRatio* Ratio = nullptr;
  TBarType BarType = TBarType::Auto;
  bool HideLegend = false;
  bool InvertSort = false;
  // The project shows the empty-value segment in charts.
  bool ShowEmptyValue = false;
  bool IsTrendValid = true;
  // The ratios the view lists for the multi-ratio chart.
  QStringList ChartRatios;
  // Shown as the title's first part with a filter in force.
  QString FilterName;
  FormatSettings Format;
  // The donut's slice of the small segments.
  QString OtherName;
};

// The chart of AInput over AFin, after the kind corrections (Kind is the kind drawn; Nothing
// drawn gives None). APrevious gives the visibility of the multi lines the user chose when the
// same parameter is drawn again.
TChartModel BuildChart(const TChartModel& APrevious, TFinance& AFin, const TChartInput& AInput);
