#pragma once

// Chart models filled from the engine: a segment's line over time and the histogram of a
// parameter's segments.

#include "ChartModel.h"
#include "ChartSegments.h"

class TCluster;
class TParameter;
class TRatio;

// The segment's values of ARatio over time on the first line series, its markers on the first
// and the last point; the date axis follows the bar period the series used.
TChartModel BuildLineChart(const TChartModel& APrevious, bool AResetVisibility, TCluster& ASegment,
                           const TRatio& ARatio, TBarType ABarType, bool AHideLegend);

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
