/*
 * Checks the split of row segments by column segments, the cells of a cross table, against a plain
 * loop. Each case builds its lists of row indexes; the test turns them into clusters, lets
 * TColumnsOfRows split them and compares the result cell by cell with PlainSplit. Both work from
 * the same lists, and both answer in the form [row segment][column segment] with a list of rows in
 * each cell, where order and repeats count.
 */
#include "ColumnsOfRows.h"

#include "KernelFin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Segments of an engine's rows, given as lists of row indexes.
struct TSplitCase {
  const char* Name;
  // One more than the largest index the lists may hold; PlainSplit uses an index as a position
  // without checking it.
  std::size_t RowCount;
  // Functions instead of ready lists, so the large ones are built only when their case runs.
  std::function<std::vector<TRowList>()> Columns;
  std::function<std::vector<TRowList>()> Rows;
};

// GoogleTest finds this by its name and prints the case's name instead of its bytes.
void PrintTo(const TSplitCase& ACase, std::ostream* AStream) {
  *AStream << ACase.Name;
}

// The rows of each row segment that lie in each column segment, in the row segment's order, a
// row once for each time a column segment holds it.
std::vector<std::vector<TRowList>> PlainSplit(std::size_t ARowCount,
                                              const std::vector<TRowList>& AColumns,
                                              const std::vector<TRowList>& ARows) {
  // The columns turned round: for each row, the column segments that hold it. A column that lists
  // a row twice is entered twice, and this is how repeats reach the result.
  std::vector<std::vector<std::size_t>> columnsOfRow(ARowCount);
  for (std::size_t c = 0; c < AColumns.size(); ++c)
    for (int32_t index : AColumns[c])
      columnsOfRow[std::size_t(index)].push_back(c);
  // Cells without rows exist from the start as empty lists, so the sizes always match the numbers
  // of segments.
  std::vector<std::vector<TRowList>> shared(ARows.size(), std::vector<TRowList>(AColumns.size()));
  for (std::size_t r = 0; r < ARows.size(); ++r)
    for (int32_t index : ARows[r])
      for (std::size_t c : columnsOfRow[std::size_t(index)])
        shared[r][c].push_back(index);
  return shared;
}

// ATo itself is left out in both directions: Range(199999, -1, -5) runs 199999, 199994 and so on
// down to 4. AStep must not be zero, as the loop would not advance.
TRowList Range(int32_t AFrom, int32_t ATo, int32_t AStep = 1) {
  TRowList rows;
  for (int32_t i = AFrom; AStep > 0 ? i < ATo : i > ATo; i += AStep)
    rows.push_back(i);
  return rows;
}

// The rows from 0 to ACount - 1 that AIn accepts, in rising order.
TRowList Where(std::size_t ACount, const std::function<bool(int32_t)>& AIn) {
  TRowList rows;
  for (int32_t i = 0; i < int32_t(ACount); ++i)
    if (AIn(i))
      rows.push_back(i);
  return rows;
}

class ColumnsOfRowsTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(ColumnsOfRowsTest, SplitAgreesWithAPlainLoop) {
  const TSplitCase& shape = GetParam();
  TFinance fin;
  const auto segmentsOf = [&](const std::vector<TRowList>& ALists,
                              std::vector<std::unique_ptr<TCluster>>& AOwned) {
    std::vector<TCluster*> segments;
    for (const TRowList& rows : ALists) {
      // Both groups of segments share one owner. Growing it moves the owning pointers but not the
      // clusters, so the addresses collected earlier stay valid.
      AOwned.push_back(std::make_unique<TCluster>(fin));
      AOwned.back()->SetTimons(rows);
      segments.push_back(AOwned.back().get());
    }
    return segments;
  };
  const std::vector<TRowList> columnLists = shape.Columns();
  const std::vector<TRowList> rowLists = shape.Rows();
  std::vector<std::unique_ptr<TCluster>> owned;
  const std::vector<TCluster*> columns = segmentsOf(columnLists, owned);
  const std::vector<TCluster*> rows = segmentsOf(rowLists, owned);

  const std::vector<std::vector<TRowList>> shared =
      TColumnsOfRows(shape.RowCount, columns).Split(rows);
  const std::vector<std::vector<TRowList>> expected =
      PlainSplit(shape.RowCount, columnLists, rowLists);
  // The sizes are asserted first because the loops index both results by the expected ones.
  ASSERT_EQ(shared.size(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(shared[r].size(), expected[r].size());
    for (std::size_t c = 0; c < expected[r].size(); ++c)
      EXPECT_EQ(shared[r][c], expected[r][c]) << "row segment " << r << ", column segment " << c;
  }
}

// More rows than one piece of the split, so that pieces of one segment meet.
constexpr std::size_t ManyRows = 200000;

INSTANTIATE_TEST_SUITE_P(
    Shapes, ColumnsOfRowsTest,
    testing::Values(TSplitCase{
                        "DisjointColumnsOverManyPiecesInAnyRowOrder", ManyRows,
                        [] {
                          // The remainder by 3 picks the column, so no row is in two; multiples of
                          // 7 are in none. Row 4 goes to the second column, row 21 nowhere.
                          return std::vector<TRowList>{
                              Where(ManyRows, [](int32_t i) { return i % 3 == 0 && i % 7 != 0; }),
                              Where(ManyRows, [](int32_t i) { return i % 3 == 1 && i % 7 != 0; }),
                              Where(ManyRows, [](int32_t i) { return i % 3 == 2 && i % 7 != 0; })};
                        },
                        [] {
                          // All rows upwards, every fifth row downwards, and a segment without
                          // rows, whose cells must be there and empty.
                          return std::vector<TRowList>{Range(0, int32_t(ManyRows)),
                                                       Range(int32_t(ManyRows) - 1, -1, -5),
                                                       {}};
                        }},
                    TSplitCase{"ARowOfSeveralColumnsLiesInEachOfThem", ManyRows,
                               [] {
                                 // Multiples of 6 are in both red and blue and have to appear in
                                 // both cells. The empty column in front checks that positions do
                                 // not shift.
                                 TRowList red = Range(0, int32_t(ManyRows), 2);
                                 TRowList blue = Range(0, int32_t(ManyRows), 3);
                                 return std::vector<TRowList>{{}, red, blue};
                               },
                               [] {
                                 return std::vector<TRowList>{Range(0, int32_t(ManyRows), 1),
                                                              Range(int32_t(ManyRows) - 1, -1, -1)};
                               }},
                    TSplitCase{"ARowTwiceInAColumnIsSharedTwice", 10,
                               [] {
                                 return std::vector<TRowList>{{1, 2, 2, 5}, {3}};
                               },
                               [] {
                                 // The first segment gives {5, 2, 2} for the first column and {3}
                                 // for the second; row 9 is in neither. The second segment gives
                                 // {2, 2} and an empty list.
                                 return std::vector<TRowList>{{5, 2, 3, 9}, {2}};
                               }},
                    TSplitCase{"NoColumns", 10, [] { return std::vector<TRowList>{}; },
                               [] {
                                 // The answer still has one entry for the row segment, with no
                                 // cells in it.
                                 return std::vector<TRowList>{{1, 2}};
                               }}),
    [](const testing::TestParamInfo<TSplitCase>& AInfo) { return AInfo.param.Name; });

} // namespace
