#include "ChartSegments.h"

#include "Cluster.h"
#include "Parameter.h"
#include "RatioSettingScope.h"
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
                                         TRatio& ARatio, bool AWithComparison) {
  std::vector<THistogramBar> bars;
  const size_t count = std::min<size_t>(ASegments.size(), HistogramMaxBars);
  for (size_t i = 0; i < count; ++i) {
    const TSortedSegment& segment = ASegments[i];
    THistogramBar bar{segment.Name, segment.Value, std::nullopt, {}, {}};
    if (AWithComparison) {
      bar.CurrentMark = FormatShortNumber(segment.Value);
      TRatioPeriodScope current(ARatio, TRatioPeriod::Current);
      bar.Base = segment.Segment->CalculateRatioAsDoubleBase(ARatio);
      bar.BaseMark = FormatShortNumber(*bar.Base);
    } else {
      bar.CurrentMark = FormatRatioValue(&ARatio, true, segment.Value);
    }
    bars.push_back(std::move(bar));
  }
  return bars;
}
