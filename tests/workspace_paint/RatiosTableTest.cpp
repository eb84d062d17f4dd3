#include "Cluster.h"
#include "EngineFixture.h"
#include "KDXRatio.h"
#include "Parameter.h"
#include "Ratio.h"
#include "RatiosTableModel.h"
#include "ovConstants.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// 80 managers, the k-th with 80 - k deals (the automatic choice shows the first ones), the first
// of them named as a table keyed by its captions would mix them up.
class RatiosTableTest : public ::testing::Test {
protected:
  static inline const QStringList Tricky{GlobalStrings.Total, "ann", "Ann", "✔", "☐"};

  void SetUp() override {
    std::vector<TFixtureRow> rows;
    for (int k = 0; k < 80; ++k) {
      const QString name = k < Tricky.size() ? Tricky[k] : QStringLiteral("M%1").arg(k, 2, 10, QChar(u'0'));
      for (int deal = 0; deal < 80 - k; ++deal)
        rows.push_back({QStringLiteral("2024-01-%1").arg(deal % 28 + 1, 2, 10, QChar(u'0')), name,
                        "New", QString::number(100 + deal), ""});
    }
    LoadFixture(*Engine.Fin, rows);
    Model.SetEngine(Engine.Fin.get());
  }

  TParameter& Manager() const { return *Engine.Fin->FindParameterFromParameters("Manager"); }
  TRatio& Count() const { return *Engine.Fin->RatioByType(TRatioType::Count); }
  // The model column of a ratio; -1 when the table has none.
  int ColumnOf(const TRatio& ARatio) const {
    for (int column = 1; column < Model.columnCount(); ++column)
      if (Model.RatioOfColumn(column) == &ARatio)
        return column;
    return -1;
  }
  // The model row of a segment's row; -1 when not shown.
  int RowOf(const TCluster* ASegment) const {
    for (int row = 0; row < Model.rowCount(); ++row)
      if (Model.SegmentOfFixedRow(row) == ASegment)
        return row;
    return -1;
  }
  TCluster* Segment(const QString& AName) const {
    for (const std::unique_ptr<TCluster>& segment : Manager().ClustersInitial())
      if (segment->Name() == AName)
        return segment.get();
    return nullptr;
  }

  TFixtureEngine Engine;
  TRatiosTableModel Model;
};

TEST_F(RatiosTableTest, TheTableShowsFiftySegmentsAndPutsTheBoardsTenBackUnlessSorted) {
  Manager().SetClustersNumCurrent(10);
  const std::vector<TCluster*> board = Manager().Clusters();
  ASSERT_LT(board.size(), 20u);

  // 50 segments, the others of the column, the whole.
  Model.Fill(Manager(), {}, true);
  EXPECT_EQ(Model.rowCount(), 52);
  EXPECT_EQ(Model.data(Model.index(50, 0)).toString(), GlobalStrings.Others);
  EXPECT_EQ(Model.data(Model.index(51, 0)).toString(), GlobalStrings.Total);
  EXPECT_EQ(Model.headerData(0, Qt::Horizontal).toString(), "Manager");
  EXPECT_EQ(Manager().Clusters(), board);

  // A ratio sort keeps the larger choice on the board.
  Model.Fill(Manager(), {.SortKey = Count().Name()}, true);
  EXPECT_EQ(Model.rowCount(), 52);
  EXPECT_EQ(Manager().Clusters().size(), 51u);
}

TEST_F(RatiosTableTest, RowsAreTheirSegmentsNeverTheirCaptions) {
  Model.Fill(Manager(), {}, true);
  const int total = Model.rowCount() - 1;
  const int countColumn = ColumnOf(Count());
  ASSERT_GT(countColumn, 0);

  // The data segment named "Total" is a row of its own, apart from the whole.
  const int namedTotal = RowOf(Segment(GlobalStrings.Total));
  ASSERT_GE(namedTotal, 0);
  EXPECT_FALSE(Model.CellAt(namedTotal, countColumn)->IsTotal);
  EXPECT_TRUE(Model.CellAt(total, countColumn)->IsTotal);
  EXPECT_EQ(Model.CellAt(total, countColumn)->Row->Cluster(), &Engine.Fin->All());
  EXPECT_EQ(Model.SegmentOfFixedRow(total), nullptr);
  EXPECT_EQ(Model.WholeRow(), total);

  // Names differing in case and the check-mark segments each keep their row and figures.
  std::set<const TClusterRatios*> rows;
  for (const QString& name : Tricky) {
    const int row = RowOf(Segment(name));
    ASSERT_GE(row, 0) << name.toStdString();
    rows.insert(Model.CellAt(row, countColumn)->Row);
    EXPECT_EQ(Model.CellAt(row, countColumn)->Info->AsDouble(), 80 - Tricky.indexOf(name))
        << name.toStdString();
  }
  EXPECT_EQ(rows.size(), std::size_t(Tricky.size()));
}

TEST_F(RatiosTableTest, DrillingIntoACellFiltersItsSegmentForItsRatio) {
  Model.Fill(Manager(), {}, true);
  TFinance& fin = *Engine.Fin;
  const std::size_t all = fin.InitialDataFiltered().size();
  const int countColumn = ColumnOf(Count());
  // The drill-down of a cell, put in force; false when the cell drills nowhere.
  const auto drill = [&](int ARow, int AColumn) {
    const std::optional<TRatiosDrill> found = RatiosCellDrill(fin, Model, ARow, AColumn);
    if (!found)
      return false;
    EXPECT_EQ(found->Fin, &fin);
    EXPECT_EQ(found->Ratio.get(), &Count());
    found->Fin->AddFilterTemp(found->Segment, found->Ratio, nullptr, false);
    return true;
  };

  ASSERT_TRUE(drill(RowOf(Segment(GlobalStrings.Total)), countColumn));
  EXPECT_EQ(fin.InitialDataFiltered().size(), 80u); // the data segment, not the whole
  ASSERT_TRUE(drill(RowOf(Segment("M10")), countColumn));
  EXPECT_EQ(fin.InitialDataFiltered().size(), 70u);
  ASSERT_TRUE(drill(Model.rowCount() - 1, countColumn));
  EXPECT_EQ(fin.InitialDataFiltered().size(), all);

  // The fixed column and cells past the table drill nowhere.
  EXPECT_FALSE(drill(0, 0));
  EXPECT_FALSE(drill(Model.rowCount(), countColumn));
}

TEST_F(RatiosTableTest, SortingByARatioAgainReversesAndTheWholeRowStaysLast) {
  Model.Fill(Manager(), {}, true);
  const int countColumn = ColumnOf(Count());
  auto counts = [&] {
    std::vector<double> values;
    for (int row = 0; row < Model.rowCount(); ++row)
      values.push_back(Model.CellAt(row, countColumn)->Info->AsDouble());
    return values;
  };
  Model.Fill(Manager(), {.SortKey = Count().Name()}, false);
  std::vector<double> ascending = counts();
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end() - 1));
  EXPECT_EQ(Model.SortColumn(), countColumn);
  EXPECT_FALSE(Model.SortReverse());

  Model.Fill(Manager(), {.SortKey = Count().Name()}, false);
  std::vector<double> descending = counts();
  EXPECT_TRUE(std::is_sorted(descending.rbegin() + 1, descending.rend()));
  EXPECT_TRUE(Model.SortReverse());
  EXPECT_TRUE(Model.CellAt(Model.rowCount() - 1, countColumn)->IsTotal);

  // A name sort marks no ratio column.
  Model.Fill(Manager(), {.SortKey = NameSortKey}, true);
  EXPECT_EQ(Model.SortColumn(), -1);
  EXPECT_TRUE(Model.CellAt(Model.rowCount() - 1, countColumn)->IsTotal);
}

TEST_F(RatiosTableTest, TransposedRatiosAreRowsAndNoColumnNamesARatio) {
  Model.Fill(Manager(), {.Transposed = true, .SortKey = {}}, true);
  ASSERT_EQ(Model.rowCount(), Model.RatioCount());
  ASSERT_EQ(Model.columnCount(), 1 + Model.SegmentRowCount());
  for (int column = 0; column < Model.columnCount(); ++column)
    EXPECT_EQ(Model.RatioOfColumn(column), nullptr);
  EXPECT_EQ(Model.headerData(Model.columnCount() - 1, Qt::Horizontal).toString(),
            GlobalStrings.Total);
  EXPECT_EQ(Model.SortColumn(), -1);
  const TRatio* first = Model.RatioOfRow(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Model.data(Model.index(0, 0)).toString(), first->Name());
  // Cell (ratio r, segment s) is the engine's cell of s for r.
  const std::optional<TRatiosCell> cell = Model.CellAt(0, Model.columnCount() - 1);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->IsTotal);
  EXPECT_EQ(cell->Ratio, first);
  EXPECT_EQ(Model.SegmentOfFixedRow(0), nullptr);
  EXPECT_EQ(Model.WholeRow(), -1);
}

TEST_F(RatiosTableTest, ColumnWidthsComeFromTheRatiosStoredWidthUnlessNotSet) {
  Model.Fill(Manager(), {}, true);
  const int countColumn = ColumnOf(Count());
  EXPECT_EQ(Model.ColumnWidth(countColumn), TRatiosTableModel::DefaultColumnWidth);
  const auto stored = std::make_shared<TKDXRatio>();
  Count().SetKDX(stored);
  for (const auto& [width, shown] : {std::pair{-9876543.0, 175}, std::pair{0.0, 175},
                                     std::pair{240.0, 240}}) {
    stored->Width = width;
    EXPECT_EQ(Model.ColumnWidth(countColumn), shown) << width;
  }
}

TEST_F(RatiosTableTest, PlainNumbersLeaveOutFormattingAndEmptyCellsStayEmpty) {
  Model.Fill(Manager(), {.ClearValues = true, .SortKey = {}}, true);
  const int countColumn = ColumnOf(Count());
  EXPECT_EQ(Model.data(Model.index(RowOf(Segment("Ann")), countColumn)).toString(), "78");
  const int total = Model.rowCount() - 1;
  EXPECT_EQ(Model.data(Model.index(total, countColumn)).toString(), QString::number(80 * 81 / 2));
}

} // namespace
