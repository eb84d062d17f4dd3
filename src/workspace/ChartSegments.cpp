/*
 * Prepares a parameter's segments for the chart in two steps: SortedByRatio picks, values and
 * orders them, and HistogramBars turns the front of that list into bars with marks. The segments
 * are passed on as plain pointers that own nothing, so the parameter's clusters must outlive the
 * lists.
 */
#include "ChartSegments.h"

#include "Cluster.h"
#include "Parameter.h"
#include "RatioRequest.h"
#include "ValueTexts.h"

#include <algorithm>

std::vector<TSortedSegment> SortedByRatio(TParameter& AParameter, const TRatio& ARatio,
                                          const TChartSegmentsChoice& AChoice) {
  std::vector<TCluster*> clusters;
  if (AChoice.WithBars) {
    for (const auto& cluster : AParameter.ClustersInitial())
      clusters.push_back(cluster.get());
  } else {
    clusters = AParameter.Clusters();
  }
  // A lone empty-value segment stays, so the chart still has something to show. The erase touches
  // only this local list.
  if (!AChoice.ShowEmptyValue && clusters.size() > 1)
    std::erase(clusters, AParameter.EmptyCluster());

  std::vector<TSortedSegment> segments;
  segments.reserve(clusters.size());
  for (TCluster* cluster : clusters) {
    const double value = cluster->CalculateRatioAsDouble(ARatio);
    if (cluster->GetCount() == 0)
      continue;
    segments.push_back({cluster, cluster->Name(), value});
  }
  if (!AParameter.IsDontSort())
    SortSegmentsByValue(segments, AChoice.InvertSort);
  return segments;
}

std::vector<THistogramBar> HistogramBars(const std::vector<TSortedSegment>& ASegments,
                                         const TRatio& ARatio, bool AWithComparison,
                                         bool AShortMarks) {
  const TRatioRequest base = TRatioRequest(ARatio).WithPeriod(TRatioPeriod::Base);
  std::vector<THistogramBar> bars;
  const size_t count = std::min<size_t>(ASegments.size(), HistogramMaxBars);
  for (size_t i = 0; i < count; ++i) {
    const TSortedSegment& segment = ASegments[i];
    THistogramBar bar{segment.Name, segment.Value, std::nullopt, {}, {}};
    // A comparison forces the short number here too, so both bars of a pair are marked in the same
    // form.
    bar.CurrentMark = AShortMarks || AWithComparison
                          ? FormatShortNumber(segment.Value)
                          : FormatRatioValue(&ARatio, true, segment.Value);
    if (AWithComparison) {
      // Evaluated only for bars within the limit, so segments past HistogramMaxBars cost no
      // base-period calculation.
      bar.Base = segment.Segment->Evaluate(base, false).Value;
      bar.BaseMark = FormatShortNumber(*bar.Base);
    }
    bars.push_back(std::move(bar));
  }
  return bars;
}
