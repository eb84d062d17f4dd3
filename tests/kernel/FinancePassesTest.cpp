/*
 * Runs the engine's passes over small loaded tables: splitting cells with several values, dropping
 * date columns, sorting rows by time, ordering stages and adding up the funnel, plus the lookup of
 * a column's kind. A test or table case loads rows into an engine of its own, sets kinds or
 * segments by hand where the pass depends on them, calls the pass and reads the segments back.
 * Segments hold row indexes that start at 0 in load order.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// The values are indexes into ParametersInitial and follow the order of the cells in a fixture
// row, so both have to change together.
enum TColumn { cDate, cManager, cStage, cAmount, cTags };

TParameter& Column(TFinance& AFin, TColumn AColumn) {
  return *AFin.ParametersInitial()[std::size_t(AColumn)];
}

// Segment names with their row counts.
std::map<QString, std::size_t> Segments(const TParameter& AParameter) {
  std::map<QString, std::size_t> result;
  // A new name starts at 0 in the map, so segments that share a name are added up.
  for (const std::unique_ptr<TCluster>& cluster : AParameter.ClustersInitial())
    result[cluster->Name()] += cluster->Timons().size();
  return result;
}

// Makes one row per tags cell on consecutive days from 2023-01-01, so load order is also time
// order. The day comes from the index, which limits a list to the 31 days of January.
std::vector<TFixtureRow> RowsWithTags(const std::vector<QString>& ATags) {
  std::vector<TFixtureRow> rows;
  for (std::size_t i = 0; i < ATags.size(); ++i)
    rows.push_back({QStringLiteral("2023-01-%1").arg(i + 1, 2, 10, QChar(u'0')), "Ann", "New", "10",
                    ATags[i]});
  return rows;
}

// A row joins the segment of each distinct value in its cell. In the first case row 0 goes to both
// a and b, row 1 to b and row 2 to a, which gives two rows each. Values are trimmed and compared
// without case before they count as distinct, so "a| a" and "A|a" each add their row once.
TEST(FinancePasses, SplitMultipleValues) {
  struct TCase {
    const char* Name;
    TFieldType Kind;
    std::vector<QString> Cells;
    std::map<QString, std::size_t> Expected;
  };
  const TCase cases[] = {
      {"values counted in each segment",
       TFieldType::ftisMultiple,
       {"a|b", "b", "a"},
       {{"a", 2}, {"b", 2}}},
      {"a single value keeps its rows", TFieldType::ftisMultiple, {"x", "x"}, {{"x", 2}}},
      {"a value repeated with blanks counts once",
       TFieldType::ftisMultiple,
       {"a| a", "b"},
       {{"a", 1}, {"b", 1}}},
      {"case does not make a second value", TFieldType::ftisMultiple, {"A|a", "a"}, {{"a", 2}}},
      {"blank values are dropped", TFieldType::ftisMultiple, {"a|", "b| |b"}, {{"a", 1}, {"b", 1}}},
      {"blanks inside a value stay", TFieldType::ftisMultiple, {"x y|z"}, {{"x y", 1}, {"z", 1}}},
      {"comma separated",
       TFieldType::ftisMultipleComma,
       {"a,b", "a|b"},
       {{"a", 1}, {"b", 1}, {"a|b", 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFixtureEngine engine;
    TFinance& fin = *engine.Fin;
    LoadFixture(fin, RowsWithTags(c.Cells));
    // The kind has to be set before the pass because it selects the separator: "a|b" is two values
    // for ftisMultiple but one segment name for ftisMultipleComma.
    Column(fin, cTags).SetFieldType(c.Kind);
    fin.SplitMultipleValues();
    EXPECT_EQ(Segments(Column(fin, cTags)), c.Expected);
    // Segments created by the split must point back to the column that holds them.
    for (const std::unique_ptr<TCluster>& cluster : Column(fin, cTags).ClustersInitial())
      EXPECT_EQ(cluster->Parameter(), &Column(fin, cTags));
  }
}

// The rows are loaded out of time order on purpose. Manager x holds rows 0 and 1, dated the 3rd
// and the 1st, so it has to list them as 1, 0; leaving the indexes ascending would fail.
TEST(FinancePasses, SplitSegmentsKeepTimeOrderAndColumnsKeepTheirOwnSegments) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, {{"2023-01-03", "x", "New", "1", "x|b"},
                    {"2023-01-01", "x|y", "New", "1", "b"},
                    {"2023-01-02", "y", "New", "1", "x"}});
  Column(fin, cManager).SetFieldType(TFieldType::ftisMultiple);
  fin.SplitMultipleValues();
  EXPECT_EQ(Segments(Column(fin, cManager)), (std::map<QString, std::size_t>{{"x", 2}, {"y", 2}}));
  EXPECT_EQ(Segments(Column(fin, cTags)), (std::map<QString, std::size_t>{{"b", 2}, {"x", 2}}));
  TCluster* managerX = Column(fin, cManager).FindCluster("x");
  TCluster* tagsX = Column(fin, cTags).FindCluster("x");
  ASSERT_TRUE(managerX && tagsX);
  // Both columns have a segment named x. They must be separate objects, or rows of one column
  // would end up in the other.
  EXPECT_NE(managerX, tagsX);
  for (TColumn column : {cManager, cTags}) {
    for (const std::unique_ptr<TCluster>& cluster : Column(fin, column).ClustersInitial()) {
      const TRowList& rows = cluster->Timons();
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&fin](int32_t a, int32_t b) {
        return fin.Timon(a).Time < fin.Timon(b).Time;
      })) << cluster->Name().toStdString();
    }
  }
}

TEST(FinancePasses, NormalizeParametersDropsDateColumnsOtherThanTheTimeColumn) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, RowsWithTags({"a", "b"}));
  // Manager and Stage become date columns beside the time column. They leave Parameters() but stay
  // in ParametersInitial(), so indexes based on TColumn remain valid after the pass.
  Column(fin, cManager).SetParameterType(TParameterType::ptDate);
  Column(fin, cStage).SetParameterType(TParameterType::ptDate);
  fin.NormalizeParameters();
  std::vector<QString> names;
  for (const TParameter* parameter : fin.Parameters())
    names.push_back(parameter->Name());
  EXPECT_EQ(names, (std::vector<QString>{"Date", "Amount", "Tags"}));
  EXPECT_EQ(fin.ParametersInitial().size(), 5u);
  EXPECT_FALSE(Column(fin, cAmount).ClustersInitial().empty());
}

TEST(FinancePasses, SortClustersByTime) {
  struct TCase {
    const char* Name;
    const char* FirstDate;
    const char* SecondDate;
    TRowList Rows;
    TRowList Sorted;
  };
  const TCase cases[] = {
      {"ascending rows over rows out of time order", "2023-01-03", "2023-01-01", {0, 1}, {1, 0}},
      {"descending rows over rows in time order", "2023-01-01", "2023-01-03", {1, 0}, {0, 1}},
      {"ascending rows over rows in time order", "2023-01-01", "2023-01-03", {0, 1}, {0, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFixtureEngine engine;
    TFinance& fin = *engine.Fin;
    LoadFixture(fin, {{c.FirstDate, "Ann", "New", "1", "a"}, {c.SecondDate, "Ann", "New", "1", "a"}});
    TCluster& ann = *Column(fin, cManager).FindCluster("Ann");
    // Plants the starting order by hand, so the result comes from the pass and not from loading.
    // The first two cases together show that time decides: {0, 1} turns into {1, 0} when row 1 is
    // older, and {1, 0} into {0, 1} when row 0 is.
    ann.SetTimons(c.Rows);
    fin.SortClustersByTime();
    EXPECT_EQ(ann.Timons(), c.Sorted);
  }
}

// The first number is the stage's order and the last field its phase. Zeta and Alpha, used below,
// are left out so that they count as unknown.
std::map<QString, TStatusInfo> Statuses() {
  return {{"New", {10, 0, TCrmStatusPhase::Opened}},
          {"Won", {20, 0, TCrmStatusPhase::Won}},
          {"Lost", {30, 0, TCrmStatusPhase::Lost}},
          {"Talk", {5, 0, TCrmStatusPhase::Opened}}};
}

// Open stages take their status order as it is, won stages get 1000 added and lost stages 10000:
// 20 becomes 1020 and 30 becomes 10030. This keeps Won behind the open stages and Lost last,
// whatever order the rows were loaded in.
TEST(FinancePasses, CalcStagesOrdersOpenWonLost) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, {{"2023-01-01", "Ann", "Lost", "1", "a"},
                    {"2023-01-02", "Ann", "Won", "1", "a"},
                    {"2023-01-03", "Ann", "New", "1", "a"},
                    {"2023-01-04", "Ann", "Talk", "1", "a"},
                    {"2023-01-05", "Ann", "Zeta", "1", "a"},
                    {"2023-01-06", "Ann", "Alpha", "1", "a"}});
  fin.CalcStages(Statuses());
  std::vector<std::pair<QString, int32_t>> order;
  for (const std::unique_ptr<TCluster>& cluster : Column(fin, cStage).ClustersInitial())
    order.emplace_back(cluster->Name(), cluster->AlterOrder());
  // Unknown stages keep their order (0) and their relative position.
  EXPECT_EQ(
      order,
      (std::vector<std::pair<QString, int32_t>>{
          {"Alpha", 0}, {"Zeta", 0}, {"Talk", 5}, {"New", 10}, {"Won", 1020}, {"Lost", 10030}}));
  EXPECT_TRUE(Column(fin, cStage).IsDontSort());
  EXPECT_FALSE(Column(fin, cManager).IsDontSort());
}

// Counts add up from the last stage towards the first, and the sum starts again after a lost
// stage; the first stage gets all rows regardless. With C lost, D has 4, C has 3 + 4 = 7, B starts
// again with its own 2, and A has 10. With no lost stage the counts are 4, 7, 9 and 10 from the
// end.
TEST(FinancePasses, CalcFunnel) {
  struct TCase {
    QString LostStage;
    std::vector<std::size_t> Expected; // rows of A, B, C, D
  };
  // A has 1 row, B 2, C 3, D 4.
  const TCase cases[] = {
      {"D", {10, 5, 3, 4}},
      {"C", {10, 2, 7, 4}},
      {"B", {10, 9, 7, 4}},
      {"", {10, 9, 7, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.LostStage.toStdString());
    std::vector<TFixtureRow> rows;
    int day = 1;
    // The day runs on across the stages, so the ten rows get ten different dates.
    for (const auto& [stage, count] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}) {
      for (int i = 0; i < count; ++i, ++day)
        rows.push_back(
            {QStringLiteral("2023-01-%1").arg(day, 2, 10, QChar(u'0')), "Ann", stage, "1", "a"});
    }
    TFixtureEngine engine;
    TFinance& fin = *engine.Fin;
    LoadFixture(fin, rows);
    TParameter& stages = Column(fin, cStage);
    stages.SetFieldType(TFieldType::ftFunnel);
    // The order of this list is the order of the funnel. It holds plain pointers to segments that
    // ClustersInitial owns.
    stages.EditClusters() = {stages.FindCluster("A"), stages.FindCluster("B"),
                             stages.FindCluster("C"), stages.FindCluster("D")};
    std::map<QString, TStatusInfo> statuses;
    // An empty name leaves the map empty, so the pass must also cope with stages that have no
    // status.
    if (!c.LostStage.isEmpty())
      statuses[c.LostStage] = {0, 0, TCrmStatusPhase::Lost};
    fin.CalcFunnel(statuses);
    std::vector<std::size_t> counts;
    for (const TCluster* cluster : stages.Clusters())
      counts.push_back(cluster->Timons().size());
    EXPECT_EQ(counts, c.Expected);
    EXPECT_EQ(stages.Clusters()[0]->Count(), 10);
  }
}

TEST(FinancePasses, TryParametersInitialType) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, RowsWithTags({"a"}));
  struct TCase {
    int Column;
    int Base;
    TFieldType Expected;
  };
  // Column 2 with base 1 answers like column 4, and column 3 with base 1 like column 5, so a base
  // of 1 moves the lookup by two places here. Indexes outside the five columns, on either side,
  // give ftUnknown instead of failing.
  const TCase cases[] = {
      {0, 0, TFieldType::ftDatetime},   {4, 0, TFieldType::ftisMultiple},
      {2, 1, TFieldType::ftisMultiple}, {3, 1, TFieldType::ftUnknown},
      {5, 0, TFieldType::ftUnknown},    {-1, 0, TFieldType::ftUnknown},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(fin.TryParametersInitialType(c.Column, c.Base), c.Expected)
        << c.Column << " base " << c.Base;
}

} // namespace
