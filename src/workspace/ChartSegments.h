#pragma once

// The segments of a parameter as the chart shows them: each with its value of the chart's ratio,
// in the order of the histogram and the donut.

#include "ChartModel.h"

#include <vector>

class TParameter;
class TRatio;

struct TChartSegmentsChoice {
  // The parameter's initial segments (the bars of the histogram), else its current ones.
  bool WithBars = false;
  // Smallest first instead of largest first.
  bool InvertSort = false;
  // The empty-value segment stays, also among others.
  bool ShowEmptyValue = false;
};

// The segments with their ratio values, without those that have no rows in the current period,
// sorted unless the parameter keeps its order.
std::vector<TSortedSegment> SortedByRatio(TParameter& AParameter, const TRatio& ARatio,
                                          const TChartSegmentsChoice& AChoice);

// The histogram's bars of the first HistogramMaxBars segments. Each bar's mark is the ratio's
// formatted value, or with AShortMarks the short number of its value; with AWithComparison each
// bar has its base-period value too (the short number as its mark).
std::vector<THistogramBar> HistogramBars(const std::vector<TSortedSegment>& ASegments,
                                         const TRatio& ARatio, bool AWithComparison,
                                         bool AShortMarks);
