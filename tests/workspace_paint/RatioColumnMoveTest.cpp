/*
 * Checks that a list of custom ratios follows when a column is moved. Each test starts from the
 * list A, B, C, D, describes a move by the moved ratio, a front flag and a neighbour, and reads
 * the resulting order back as one string.
 */
#include "KDXRatio.h"
#include "RatioColumnMove.h"

#include <gtest/gtest.h>

namespace {

struct TMoveCase {
  const char* Name;
  QString Moved;
  bool ToFront;
  QString Neighbour; // empty: no custom ratio beside the new place
  QString Expected;  // the names in list order
};

class RatioColumnMoveTest : public ::testing::TestWithParam<TMoveCase> {
protected:
  void SetUp() override {
    // The one-letter names let Order() join them without separators.
    for (const QString name : {"A", "B", "C", "D"}) {
      auto ratio = std::make_shared<TKDXRatio>();
      ratio->Name = name;
      Ratios.Add(ratio);
    }
  }
  // The pointer refers to the ratio held by the list, not to a copy.
  const TKDXRatio* Named(const QString& AName) const { return Ratios.GetByName(AName); }
  QString Order() const {
    QString names;
    for (int index = 0; index < Ratios.Count(); ++index)
      names += Ratios.Item(index)->Name;
    return names;
  }

  TKDXCustomRatios Ratios;
};

TEST_P(RatioColumnMoveTest, TheListTakesTheColumnsNewPlace) {
  const TMoveCase& move = GetParam();
  const TKDXRatio* neighbour = move.Neighbour.isEmpty() ? nullptr : Named(move.Neighbour);
  EXPECT_TRUE(MoveCustomRatio(Ratios, {Named(move.Moved), move.ToFront, neighbour}));
  EXPECT_EQ(Order(), move.Expected);
}

// With a neighbour, the moved ratio ends at the index the neighbour had before. A moved to C's
// index 2 gives BCAD, behind C, while D moved to B's index 1 gives ADBC, before B. Without a
// neighbour it goes to the end.
INSTANTIATE_TEST_SUITE_P(
    Moves, RatioColumnMoveTest,
    ::testing::Values(TMoveCase{"LastToFront", "D", true, "A", "DABC"},
                      TMoveCase{"RightBehindTheColumnBefore", "A", false, "C", "BCAD"},
                      TMoveCase{"LeftBeforeTheColumnAfter", "D", false, "B", "ADBC"},
                      TMoveCase{"BesideABuiltInRatioToTheEnd", "B", false, "", "ACDB"},
                      TMoveCase{"OntoItsOwnPlace", "C", false, "C", "ABCD"}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// This ratio was never added to the list, so the move reports false. GetParam is not used here, as
// it is valid only in parameterised tests.
TEST_F(RatioColumnMoveTest, ABuiltInRatioMovedLeavesTheListAlone) {
  const TKDXRatio builtIn;
  EXPECT_FALSE(MoveCustomRatio(Ratios, {&builtIn, true, Named("A")}));
  EXPECT_EQ(Order(), "ABCD");
}

} // namespace
