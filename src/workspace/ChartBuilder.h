#pragma once

// Chart models filled from the engine: a segment's line over time and the histogram of a
// parameter's segments.

#include "ChartModel.h"
#include "ChartSegments.h"
#include "FormatSettings.h"

class TCluster;
class TParameter;
class TRatio;

// The segment's values of ARatio over time on the first line series, its markers on the first
// and the last point; the date axis follows the bar period the series used.
TChartModel BuildLineChart(const TChartModel& APrevious, bool AResetVisibility, TCluster& ASegment,
                           const TRatio& ARatio, TBarType ABarType, bool AHideLegend);

// The segment's line over the current period on the first line series and over the base period
// on the second, each titled with its period's dates in AFormat's short date format; the ratio's
// period comes back afterwards.
TChartModel BuildCompareLinesChart(const TChartModel& APrevious, bool AResetVisibility,
                                   TCluster& ASegment, TRatio& ARatio, TBarType ABarType,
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
                                TParameter& AParameter, TRatio& ARatio,
                                const THistogramChoice& AChoice);

// The donut of the parameter's segments, largest first; a long name's slice shows the ratio's
// value divided as an allocation (the ratio's division comes back afterwards). Small slices are
// gathered in one named AOtherName.
TChartModel BuildPieChart(const TChartModel& APrevious, bool AResetVisibility,
                          TParameter& AParameter, TRatio& ARatio, bool AShowEmptyValue,
                          bool AHideLegend, const QString& AOtherName);
