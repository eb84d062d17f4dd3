/*
 * Checks how segments and histogram bars are drawn from the example project's Manager parameter
 * and its count ratio. SortedByRatio yields the segments with their values, and HistogramBars
 * turns that list into bars in the same order, so bar i can be compared with segment i. The ratio
 * carries a period as shared state, which HistogramBars must leave as it found it.
 */
#include "ChartSegments.h"

#include "Cluster.h"
#include "ExampleProjectTest.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "ValueTexts.h"

#include <algorithm>
#include <cmath>

namespace {

class ChartSegmentsTest : public TExampleProjectTest {
protected:
  TParameter& Manager() { return Column("Manager"); }
  TRatio& Count() { return *Fin().RatioCount(); }
};

TEST_F(ChartSegmentsTest, SegmentsCarryTheirRatioValuesInOrder) {
  for (const bool invert : {false, true}) {
    const auto segments = SortedByRatio(Manager(), Count(), {false, invert, true});
    // With fewer than two segments the order check below would pass without testing anything.
    ASSERT_GT(segments.size(), 1u);
    for (const TSortedSegment& segment : segments) {
      EXPECT_EQ(segment.Value, segment.Segment->CalculateRatioAsDouble(Count()));
      EXPECT_GT(segment.Segment->GetCount(), 0) << segment.Name.toStdString();
      EXPECT_EQ(segment.Name, segment.Segment->Name());
    }
    // Strict comparisons let neighbours with equal values pass, as is_sorted fails only when a
    // later element belongs before an earlier one.
    const auto isOrdered = [invert](const TSortedSegment& A, const TSortedSegment& B) {
      return invert ? A.Value < B.Value : A.Value > B.Value;
    };
    EXPECT_TRUE(std::is_sorted(segments.begin(), segments.end(), isOrdered)) << invert;
  }
}

// With sorting switched off the segments follow Clusters(), but clusters with a count of zero are
// still dropped. Pointers are compared, so the very same clusters must come back.
TEST_F(ChartSegmentsTest, AParameterThatKeepsItsOrderIsNotSorted) {
  Manager().SetIsDontSort(true);
  const auto segments = SortedByRatio(Manager(), Count(), {false, false, true});
  std::vector<TCluster*> expected;
  for (TCluster* cluster : Manager().Clusters())
    if (cluster->GetCount() > 0)
      expected.push_back(cluster);
  std::vector<TCluster*> actual;
  for (const TSortedSegment& segment : segments)
    actual.push_back(segment.Segment);
  EXPECT_EQ(actual, expected);
}

TEST_F(ChartSegmentsTest, TheEmptyValueSegmentOnlyWhenShown) {
  TParameter& manager = Manager();
  TCluster* empty = manager.Clusters().front();
  // Any cluster can play the empty-value segment, so the first one is given that role. The third
  // option alone then decides whether it is listed.
  manager.SetEmptyCluster(empty);
  const auto hasEmpty = [&](const std::vector<TSortedSegment>& ASegments) {
    return std::any_of(ASegments.begin(), ASegments.end(),
                       [&](const TSortedSegment& S) { return S.Segment == empty; });
  };
  EXPECT_FALSE(hasEmpty(SortedByRatio(manager, Count(), {false, false, false})));
  EXPECT_TRUE(hasEmpty(SortedByRatio(manager, Count(), {false, false, true})));
}

TEST_F(ChartSegmentsTest, ComparedBarsTakeTheBaseValueAndRestoreThePeriod) {
  TRatio& count = Count();
  const auto segments = SortedByRatio(Manager(), count, {true, false, true});
  // Base is set beforehand so that the check after the call tells restoring the caller's period
  // from merely resetting it to Current.
  count.SetRatioPeriod(TRatioPeriod::Base);
  const auto bars = HistogramBars(segments, count, true, false);
  EXPECT_EQ(count.RatioPeriod(), TRatioPeriod::Base);
  count.SetRatioPeriod(TRatioPeriod::Current);
  ASSERT_EQ(bars.size(), std::min<size_t>(segments.size(), HistogramMaxBars));
  for (size_t i = 0; i < bars.size(); ++i) {
    ASSERT_TRUE(bars[i].Base);
    const double base = segments[i].Segment->CalculateRatioAsDoubleBase(count);
    // A segment may have no base value, and NaN never equals itself, so two NaNs are accepted as a
    // match.
    EXPECT_TRUE(*bars[i].Base == base || (std::isnan(base) && std::isnan(*bars[i].Base)));
    EXPECT_EQ(bars[i].BaseMark, FormatShortNumber(*bars[i].Base));
    EXPECT_EQ(bars[i].CurrentMark, FormatShortNumber(segments[i].Value));
  }
  // Without comparison the base stays empty, and the last argument picks the mark's text: the
  // ratio's own format when false, the short number when true.
  for (const THistogramBar& bar : HistogramBars(segments, count, false, false)) {
    EXPECT_FALSE(bar.Base);
    EXPECT_EQ(bar.CurrentMark, FormatRatioValue(&count, true, bar.Current));
  }
  for (const THistogramBar& bar : HistogramBars(segments, count, false, true)) {
    EXPECT_FALSE(bar.Base);
    EXPECT_EQ(bar.CurrentMark, FormatShortNumber(bar.Current));
  }
}

} // namespace
