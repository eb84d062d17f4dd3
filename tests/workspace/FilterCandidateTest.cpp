/*
 * Checks two helpers for choosing filter segments, using engines loaded with fixture deals. The
 * first keeps a clicked segment as a candidate as long as it is not among the filters; the second
 * is a table model that lists a column's segments with ticks.
 */
#include "Cluster.h"
#include "EngineFixture.h"
#include "FilterCandidate.h"
#include "FilterChecksModel.h"
#include "Parameter.h"

#include <gtest/gtest.h>

namespace {

TEST(FilterCandidateTest, ASegmentOutsideTheFiltersBecomesTheCandidateAndAFilterDropsIt) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, MarchDeals);
  const TParameter& stage = *engine.Fin->FindParameterFromParameters("Stage");
  // Three segments are needed: two act as filters and one stays outside them.
  ASSERT_GE(stage.ClustersInitialCount(), 3);
  TCluster& first = *stage.ClusterInitial(0);
  TCluster& second = *stage.ClusterInitial(1);
  TCluster& filter = *stage.ClusterInitial(2);
  // The second segment is left out on purpose, so that clicking it makes it the candidate.
  const std::vector<TCluster*> filters{&first, &filter};
  TFilterCandidate candidate;

  EXPECT_TRUE(candidate.Check(&second, filters));
  EXPECT_EQ(candidate.Candidate(), &second);
  EXPECT_EQ(candidate.ClickedTag(), -1);

  // A filter segment drops the pending candidate and points at the last filter segment.
  EXPECT_FALSE(candidate.Check(&filter, filters));
  EXPECT_EQ(candidate.Candidate(), nullptr);
  EXPECT_EQ(candidate.ClickedTag(), 1);

  // Without a pending candidate the clicked index stays where it was.
  candidate.ResetClickedTag();
  EXPECT_FALSE(candidate.Check(&first, filters));
  EXPECT_EQ(candidate.ClickedTag(), -1);
}

TEST(FilterChecksModelTest, NamesTheColumnsSegmentsAllTickedAndNothingPastThem) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, MarchDeals);
  const TParameter& manager = *engine.Fin->FindParameterFromParameters("Manager");
  ASSERT_EQ(manager.ClustersInitialCount(), 2);
  TFilterChecksModel model;
  // Asks for one row more than the column has segments. The extra row has no name but is ticked
  // like the others.
  model.Show(&manager, 3);
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), manager.ClusterInitial(0)->Name());
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), manager.ClusterInitial(1)->Name());
  EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(model.data(model.index(row, 1), Qt::CheckStateRole), QVariant(Qt::Checked));

  // Without a column the rows have no names, and those of the previous column must not remain.
  model.Show(nullptr, 3);
  EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

} // namespace
