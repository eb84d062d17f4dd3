/*
 * Tests the conversion between a table of typed text rows and the stored list of ranges in
 * TKDXCaseIF, in both directions. Saving parses the rows and orders the ranges from the highest
 * bound down; filling turns ranges back into text in the user's format. Stored ranges are copied
 * into the plain TRange so that whole lists can be compared and printed on failure.
 */
#include "EditorIFTable.h"
#include "EditorTestSupport.h"
#include "ovNoValue.h"
#include "ovTypes.h"

#include <gtest/gtest.h>

namespace {

// From is the lower bound of the range; the marker there means that the range has no bottom.
struct TRange {
  double From;
  double Value;
  TEvaluation Evaluation;
  // Compares doubles exactly, so a saved value has to come back from its text bit for bit.
  friend bool operator==(const TRange&, const TRange&) = default;
};

std::vector<TRange> Ranges(const TKDXCaseIF& ACases) {
  std::vector<TRange> ranges;
  for (const TKDXif_& c : ACases.All())
    ranges.push_back({c.ifValue, c.thenValue, c.Evaluation});
  return ranges;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TRange.
void PrintTo(const TRange& ARange, std::ostream* AOut) {
  *AOut << "{" << ARange.From << ", " << ARange.Value << ", " << int(ARange.Evaluation) << "}";
}

// Overwrites the first rows of an empty grid and leaves the rest blank. The copy does not grow the
// vector, so ARows must not be longer than the grid.
std::vector<TIFRow> Table(std::initializer_list<TIFRow> ARows) {
  std::vector<TIFRow> rows = EmptyIFGrid();
  std::ranges::copy(ARows, rows.begin());
  return rows;
}

constexpr double Marker = NoValueFloat;
using enum TEvaluation;

// A row reads From, To, value, grade. The row below the last one with a readable From supplies the
// bottomless range, even when it is blank: three decimals give four ranges. In the "abc" case the
// row with 10 is the last such row, so the "inf" row below it gives the bottomless range with
// value 5. There "nan" becomes the marker, and the grades 12 and -1 become None.
TEST(EditorIFTable, SavingBuildsRangesHighestFirstAndTheBottomlessOneFromBelowTheLastRow) {
  const struct {
    const char* What;
    std::vector<TIFRow> Rows;
    std::vector<TRange> Ranges;
  } cases[] = {
      {"the default table",
       FillIFGrid(TKDXCaseIF(), EnglishFormat()),
       {{100, Marker, Good}, {Marker, Marker, Bad}}},
      {"falling from the top",
       Table({{"100", "", "3", "6"}, {"50", "100", "2", "4"}, {"", "50", "1", "1"}}),
       {{100, 3, Good}, {50, 2, Usual}, {Marker, 1, Awful}}},
      {"50 above 100, then a value-only row",
       Table({{"50", "", "2", "4"}, {"100", "", "3", "6"}, {"", "", "1", "1"}}),
       {{100, 3, Good}, {50, 2, Usual}, {Marker, 1, Awful}}},
      {"decimals keep their order",
       Table({{"1,25", "", "", ""}, {"1.5", "", "", ""}, {"1,05", "", "", ""}}),
       {{1.5, Marker, None}, {1.25, Marker, None}, {1.05, Marker, None}, {Marker, Marker, None}}},
      {"a From that is no number makes no range",
       Table({{"abc", "", "9", "7"}, {"10", "", "nan", "12"}, {"inf", "", "5", "-1"}}),
       {{10, Marker, None}, {Marker, 5, None}}},
      {"the cleared table", EmptyIFGrid(), {}},
  };
  for (const auto& c : cases) {
    TKDXCaseIF cases;
    SaveIFGrid(c.Rows, cases, EnglishFormat());
    EXPECT_EQ(Ranges(cases), c.Ranges) << c.What;
  }
}

// With the last row filled there is no row below it, so no bottomless range is made. The 9 comes
// first although blank rows lie above it.
TEST(EditorIFTable, TheLastRowFilledReadsNoRowPastTheTable) {
  std::vector<TIFRow> rows = EmptyIFGrid();
  rows.back() = {"7", "", "1", "2"};
  rows[3] = {"9", "", "4", "5"};
  TKDXCaseIF cases;
  SaveIFGrid(rows, cases, RussianFormat());
  EXPECT_EQ(Ranges(cases), (std::vector<TRange>{{9, 4, BetterUsual}, {7, 1, Bad}}));
}

TEST(EditorIFTable, FourteenRangesFromAFileSurviveFillAndSave) {
  for (const bool bottomless : {true, false}) {
    TKDXCaseIF stored;
    for (int k = 0; k < 14; ++k) {
      auto range = std::make_shared<TKDXif_>();
      // Bounds fall from 1000.5 in steps of 10, so they are already in saving order. Without the
      // bottomless variant the last one is 870.5 and fills the final row.
      range->ifValue = bottomless && k == 13 ? Marker : 1000.5 - 10 * k;
      range->thenValue = k == 4 ? Marker : k * 1.25;
      range->Evaluation = TEvaluation(k % 8);
      stored.Add(range);
    }
    for (const FormatSettings& format : {EnglishFormat(), RussianFormat()}) {
      const std::vector<TIFRow> rows = FillIFGrid(stored, format);
      ASSERT_EQ(rows.size(), 14u);
      // To is not stored; it repeats the From of the row above.
      EXPECT_EQ(rows[1].To, rows[0].From);
      TKDXCaseIF saved;
      SaveIFGrid(rows, saved, format);
      EXPECT_EQ(Ranges(saved), Ranges(stored)) << bottomless;
    }
  }
}

// The second row was saved without a From and comes back with 12,5 as its upper bound. Its missing
// grade was stored as None and is shown as "0", not as an empty cell.
TEST(EditorIFTable, FillingShowsBoundsValuesAndGrades) {
  TKDXCaseIF cases;
  SaveIFGrid(Table({{"12,5", "", "", "6"}, {"", "", "0,5", ""}}), cases, RussianFormat());
  const std::vector<TIFRow> rows = FillIFGrid(cases, RussianFormat());
  ASSERT_EQ(rows.size(), std::size_t(IFTableRows));
  EXPECT_EQ(rows[0], (TIFRow{"12,5", "", "", "6"}));
  EXPECT_EQ(rows[1], (TIFRow{"", "12,5", "0,5", "0"}));
  EXPECT_EQ(rows[2], TIFRow());
}

TEST(EditorIFTable, EvaluationsOutsideTheGradesReadAsNone) {
  const struct {
    const char* Text;
    TEvaluation Evaluation;
  } cases[] = {{"0", None},  {"7", Excellent}, {"3", WorseUsual}, {"8", None},
               {"-1", None}, {"", None},       {"x", None}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadEvaluation(QString::fromUtf8(c.Text)), c.Evaluation) << c.Text;
  const QStringList entries = EvaluationEntries();
  ASSERT_EQ(entries.size(), 8);
  // The position of an entry is its grade number, so the list order must follow TEvaluation.
  EXPECT_EQ(entries[6], EvaluationName(Good));
}

} // namespace
