/*
 * Checks that a segment holding every row reads the row list of the whole data instead of a copy,
 * and that a change on either side separates the two. The fixture gives all deals the same stage,
 * so the one stage segment shares the list, while the two managers have lists of their own. Tests
 * compare the rows and ask SharesTimonsWith whether the list is still common. Recalculating the
 * periods joins equal lists again, and filters work on the figures without touching the list.
 */
#include "EngineFixture.h"
#include "Parameter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Segments that hold every row read the whole data's list; a change on either side stays there.
class ClusterRowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Every deal in stage "New": the stage column's one segment holds every row.
    std::vector<TFixtureRow> rows;
    const QStringList dates{"2023-03-04", "2023-03-01", "2023-03-03", "2023-03-02"};
    // The managers alternate, so m0 has the deals 0 and 2 and m1 has 1 and 3. The dates are out of
    // order on purpose of the comparison: equal lists must also agree in their order.
    for (int i = 0; i < dates.size(); ++i)
      rows.push_back({dates[i], "m" + QString::number(i % 2), "New", "10", ""});
    LoadFixture(Fin(), rows);
  }

  TFinance& Fin() { return *FEngine.Fin; }
  TCluster& All() { return Fin().All(); }

  TCluster& Segment(const QString& AColumn, int AIndex = 0) {
    TParameter* column = Fin().FindParameterFromInitial(AColumn);
    EXPECT_NE(column, nullptr) << AColumn.toStdString();
    return *column->Clusters()[std::size_t(AIndex)];
  }

  TFixtureEngine FEngine;
};

TEST_F(ClusterRowsTest, SegmentsOfEveryRowReadTheWholeDataRows) {
  // This is a copy, so the expectation does not move along when a list is changed.
  const TRowList whole = All().Timons();
  ASSERT_EQ(whole.size(), 4u);

  TCluster& stage = Segment("Stage");
  EXPECT_EQ(stage.Timons(), whole);
  EXPECT_TRUE(stage.SharesTimonsWith(All()));

  TParameter* totalColumn = Fin().AddPeriodClusters(TPeriodClustersType::Total);
  ASSERT_NE(totalColumn, nullptr);
  TCluster& total = *totalColumn->Clusters()[0];
  EXPECT_EQ(total.Timons(), whole);
  EXPECT_TRUE(total.SharesTimonsWith(All()));

  // A segment of some rows keeps a list of its own.
  EXPECT_EQ(Segment("Manager").Timons().size(), 2u);
  EXPECT_FALSE(Segment("Manager").SharesTimonsWith(All()));
  // The figures read through the shared list are those of every row.
  EXPECT_EQ(stage.GetCount(), All().GetCount());
  // Equal figures show that reading through the shared list works like reading a list of one's
  // own.
  EXPECT_EQ(stage.GetSum(), All().GetSum());
}

// Each way of changing a segment that shares its rows has to give it a list of its own first.
// Methods that add must start from the shared rows, so AddTimon ends with five rows. Methods that
// replace or clear start from nothing. The expected lists are built along with the table, before
// any change runs.
TEST_F(ClusterRowsTest, ChangeOfTheSegmentRowsLeavesTheWholeDataRows) {
  const TRowList whole = All().Timons();
  const int32_t first = whole.front();
  const int32_t last = whole.back();
  struct TCase {
    const char* Name;
    std::function<void(TCluster&)> Change;
    TRowList Expected;
  };
  const std::vector<TCase> cases{
      {"AddTimon", [&](TCluster& ASegment) { ASegment.AddTimon(first); },
       [&] {
         TRowList rows = whole;
         rows.push_back(first);
         return rows;
       }()},
      {"AddTimons",
       [&](TCluster& ASegment) {
         ASegment.AddTimons(TRowList{last, first});
       },
       [&] {
         TRowList rows = whole;
         rows.insert(rows.end(), {last, first});
         return rows;
       }()},
      {"AssignTimons",
       [&](TCluster& ASegment) { ASegment.AssignTimons(std::span<const int32_t>(&last, 1)); },
       TRowList{last}},
      {"SetTimons", [&](TCluster& ASegment) { ASegment.SetTimons(TRowList{first}); },
       TRowList{first}},
      {"ClearRows", [](TCluster& ASegment) { ASegment.ClearRows(); }, TRowList{}},
      {"Clear", [](TCluster& ASegment) { ASegment.Clear(); }, TRowList{}},
      {"ReserveTimons then AddTimon",
       [&](TCluster& ASegment) {
         // Reserving room must not lose the shared rows: the row added next has to come behind all
         // four.
         ASegment.ReserveTimons(100);
         ASegment.AddTimon(last);
       },
       [&] {
         TRowList rows = whole;
         rows.push_back(last);
         return rows;
       }()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCluster segment(Fin());
    segment.ShareTimons(All());
    // If nothing were shared here, the check for separate lists below would pass without proving
    // anything.
    ASSERT_TRUE(segment.SharesTimonsWith(All()));
    c.Change(segment);
    EXPECT_EQ(segment.Timons(), c.Expected);
    EXPECT_FALSE(segment.SharesTimonsWith(All()));
    // The write must not reach the whole data, which other segments may be reading.
    EXPECT_EQ(All().Timons(), whole);
  }
}

TEST_F(ClusterRowsTest, ChangeOfTheWholeDataRowsLeavesTheSegmentUntilItsRowsAreRebuilt) {
  TParameter* totalColumn = Fin().AddPeriodClusters(TPeriodClustersType::Total);
  ASSERT_NE(totalColumn, nullptr);
  TCluster& total = *totalColumn->Clusters()[0];
  TCluster& stage = Segment("Stage");
  const TRowList whole = All().Timons();

  // The same rule from the other side: the whole data gets a fifth row while both segments keep
  // the four they had.
  All().AddTimon(whole.front());
  EXPECT_EQ(total.Timons(), whole);
  EXPECT_EQ(stage.Timons(), whole);
  EXPECT_FALSE(total.SharesTimonsWith(All()));
  EXPECT_FALSE(stage.SharesTimonsWith(All()));

  // A recalculation finds a segment of every row whole again.
  All().SetTimons(whole);
  // Both sides get equal rows again before the recalculation, which can then find that the segment
  // holds every row.
  stage.SetTimons(whole);
  Fin().RecalculatePeriods(true);
  EXPECT_TRUE(stage.SharesTimonsWith(All()));
  EXPECT_EQ(stage.Timons(), whole);
}

// The filter is applied when the figures are read: the count falls to m0's two deals while the
// list keeps four rows. Taking the filter away brings back 4 with the list still shared, so
// nothing was copied in between.
TEST_F(ClusterRowsTest, FilteredFiguresOfASharedSegmentFollowTheFilter) {
  TCluster& stage = Segment("Stage");
  ASSERT_TRUE(stage.SharesTimonsWith(All()));
  Fin().AddFilterTemp(Fin().FindParameterFromInitial("Manager")->FindCluster("m0"), nullptr,
                      nullptr, false);
  EXPECT_EQ(stage.GetCount(), 2);
  EXPECT_EQ(All().Timons().size(), 4u);
  Fin().RemoveFilterTemp();
  EXPECT_EQ(stage.GetCount(), 4);
  EXPECT_TRUE(stage.SharesTimonsWith(All()));
}

} // namespace
