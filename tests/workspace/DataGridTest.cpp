/*
 * Checks the data grid's model, its sorting and the stored column layout. Load fills an engine and
 * attaches the model; a test may then change the filtered rows or the stored sort, and Fill or
 * SortByColumn brings the model up to date. The sort lives in Columns, outside the model, which
 * lets it outlast a refill. The layout tests need no engine: they match stored columns to data set
 * columns by name.
 */
#include "DataColumnLayout.h"
#include "DataGridModel.h"
#include "DataRowSort.h"
#include "KDXColumns.h"
#include "KernelFin.h"
#include "Parameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An engine holding a loaded table of a text column "Code", a number column "Amount" and a date
// column "Closed", with the row objects in the reverse order of the table, as the loader leaves
// them after putting rows in time order.
class DataGridTest : public testing::Test {
protected:
  struct TRow {
    QString Code;
    double Amount;
    TDateTime Closed;
  };

  void Load(const std::vector<TRow>& ARows) {
    // The header takes the first table row, so data rows count from 1, the numbering that
    // Timon.Row and InitialDataFiltered use below.
    FFin.InitialData().AppendRow({u"Code", u"Amount", u"Closed"});
    for (const TRow& row : ARows) {
      const QString amount = QString::number(row.Amount);
      const QString closed = QString::number(row.Closed);
      FFin.InitialData().AppendRow({row.Code, amount, closed});
    }
    Code = AddParameter(u"Code", TParameterType::ptString, 0);
    Amount = AddParameter(u"Amount", TParameterType::ptNumerical, 1);
    Closed = AddParameter(u"Closed", TParameterType::ptDate, 2);
    Closed->NewDateTimes();
    // Values and DateTimes are filled in step with the row objects, not the table. With three
    // rows, the first row object has Row 3 and the first amount is that of ARows[2], so a sort
    // that used a table row number as an index into Values would order the rows wrongly.
    for (int i = int(ARows.size()) - 1; i >= 0; --i) {
      TTimon& timon = FFin.AddTimon();
      timon.Row = i + 1;
      Amount->Values().push_back(ARows[std::size_t(i)].Amount);
      Closed->DateTimes().push_back(ARows[std::size_t(i)].Closed);
    }
    for (int row = 1; row <= int(ARows.size()); ++row)
      FFin.InitialDataFiltered().push_back(row);
    Model.SetEngine(&FFin, &Columns);
  }

  TParameter* AddParameter(QStringView AName, TParameterType AType, int AColumn) {
    auto parameter = std::make_unique<TParameter>(FFin);
    parameter->SetName(AName.toString());
    parameter->SetParameterType(AType);
    parameter->SetIndexInDataSet(AColumn);
    // The engine takes ownership; the pointer returned stays with the fixture so that tests can
    // change the parameter later.
    return FFin.AddParameterInitial(std::move(parameter));
  }

  // Column 0 holds the row numbers, so the parameters start at column 1.
  QStringList Shown(int AColumn) const {
    QStringList texts;
    for (int row = 0; row < Model.rowCount(); ++row)
      texts << Model.data(Model.index(row, AColumn)).toString();
    return texts;
  }

  // The model is given pointers to the engine and the columns, so it is declared after them and
  // destroyed before them.
  TFinance FFin;
  TKDXDataColumns Columns;
  TDataGridModel Model;
  TParameter* Code = nullptr;
  TParameter* Amount = nullptr;
  TParameter* Closed = nullptr;
};

TEST_F(DataGridTest, ShowsTheFilteredRowsNumberedWithTheirCells) {
  Load({{"a", 1, 45000}, {"b", 2, 45001}, {"c", 3, 45002}});
  // Table rows 3 and 1 are shown in that order but numbered 1 and 2: the number is the position in
  // the grid, not the table row.
  FFin.InitialDataFiltered() = {3, 1};
  Model.Fill();
  ASSERT_EQ(Model.rowCount(), 2);
  ASSERT_EQ(Model.columnCount(), 4);
  EXPECT_EQ(Shown(0), QStringList({"1", "2"}));
  EXPECT_EQ(Shown(1), QStringList({"c", "a"}));
  EXPECT_EQ(Model.headerData(2, Qt::Horizontal).toString(), "Amount");
  EXPECT_FALSE(Model.data(Model.index(2, 1)).isValid()) << "no row past the filtered rows";
}

TEST_F(DataGridTest, AColumnWithoutDataSetColumnShowsEmptyCells) {
  Load({{"a", 1, 45000}});
  Code->SetIndexInDataSet(-1);
  // The table has columns 0 to 2, so 7 lies past its end, as -1 lies before its start; both must
  // give an empty text.
  Amount->SetIndexInDataSet(7);
  Model.Fill();
  EXPECT_EQ(Shown(1), QStringList({""}));
  EXPECT_EQ(Shown(2), QStringList({""}));
}

// Each column sorted ascending and descending; rows are named by their code.
TEST_F(DataGridTest, SortsByTheColumnsKind) {
  const std::vector<TRow> rows{
      {"2", 10, 45003}, {"10", 2, 45001}, {"b", 2, 45002}, {"B", -1, 45000}, {"a", 10, 45001}};
  struct TCase {
    int Column;
    bool Reverse;
    QStringList Codes;
  };
  // Descending is not the ascending list turned round: the two amounts of 10 belong to codes 2 and
  // a, and they stay in that order both ways.
  const std::vector<TCase> cases{
      {1, false, {"10", "2", "B", "a", "b"}},  // ordinal: digits, capitals, then small letters
      {1, true, {"b", "a", "B", "2", "10"}},
      {2, false, {"B", "10", "b", "2", "a"}},  // 2 before 10, equal amounts keep their order
      {2, true, {"2", "a", "10", "b", "B"}},
      {3, false, {"B", "10", "a", "b", "2"}},
      {3, true, {"2", "b", "10", "a", "B"}},
  };
  Load(rows);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.Column << (c.Reverse ? " down" : " up"));
    FFin.InitialDataFiltered() = {1, 2, 3, 4, 5};
    // Clears the sort left by the previous case. Otherwise the first click on the same column
    // would toggle its direction instead of starting ascending.
    Columns.SortInd = 0;
    Model.SortByColumn(c.Column);
    if (c.Reverse)
      Model.SortByColumn(c.Column);
    EXPECT_EQ(Shown(1), c.Codes);
    EXPECT_EQ(Shown(0), QStringList({"1", "2", "3", "4", "5"}));
  }
}

TEST_F(DataGridTest, HeaderClicksToggleTheDirectionAndMarkTheSortColumn) {
  Load({{"a", 1, 45000}, {"b", 2, 45001}});
  Model.SortByColumn(2);
  EXPECT_EQ(Model.headerData(2, Qt::Horizontal).toString(), "▲ Amount");
  Model.SortByColumn(2);
  EXPECT_EQ(Model.headerData(2, Qt::Horizontal).toString(), "▼ Amount");
  EXPECT_EQ(Columns.SortInd, 2);
  EXPECT_TRUE(Columns.IsReverse);
  Model.SortByColumn(1);
  EXPECT_EQ(Model.headerData(2, Qt::Horizontal).toString(), "Amount");
  EXPECT_EQ(Model.headerData(1, Qt::Horizontal).toString(), "▲ Code");
  EXPECT_FALSE(Columns.IsReverse);
  // Column 0 is ignored and the earlier sort stays, so SortInd is still 1.
  Model.SortByColumn(0);
  EXPECT_EQ(Columns.SortInd, 1) << "the row-number column does not sort";
}

TEST_F(DataGridTest, ARefillKeepsTheStoredSort) {
  Load({{"a", 1, 45000}, {"b", 3, 45001}, {"c", 2, 45002}});
  // The first click sorts ascending and the second turns it to descending, the state that Fill has
  // to apply again.
  Model.SortByColumn(3);
  Model.SortByColumn(3);
  // The engine rebuilds its filtered rows in table order, as a tab change does.
  FFin.InitialDataFiltered() = {1, 2, 3};
  Model.Fill();
  EXPECT_EQ(Shown(1), QStringList({"c", "b", "a"}));
  EXPECT_EQ(Model.headerData(3, Qt::Horizontal).toString(), "▼ Closed");
}

TEST_F(DataGridTest, AStoredSortPastTheColumnsIsIgnored) {
  Load({{"b", 1, 45000}, {"a", 2, 45001}});
  // The grid has columns 0 to 3. A stored 9 leaves the rows in table order, and the model reports
  // 0, which stands for no sort.
  Columns.SortInd = 9;
  Model.Fill();
  EXPECT_EQ(Shown(1), QStringList({"b", "a"}));
  EXPECT_EQ(Model.SortColumn(), 0);
}

TEST(DataRowSortTest, RowNumberColumnFitsTheLastNumber) {
  // The width is 10 for each digit of the row count plus 5: 99 rows give 25 and 100 give 35. No
  // rows count as one digit, hence 15.
  const std::vector<std::pair<qsizetype, int>> cases{{0, 15}, {9, 15}, {99, 25}, {100, 35},
                                                     {1000, 45}, {1000000, 75}};
  for (const auto& [rows, width] : cases)
    EXPECT_EQ(RowNumberColumnWidth(rows), width) << rows << " rows";
}

std::shared_ptr<TKDXDataColumn> StoredColumn(const QString& AName, int AIndex, float AWidth,
                                             bool AHide = false) {
  auto element = std::make_shared<TKDXDataColumn>();
  element->Name = AName;
  element->Index = AIndex;
  element->Width = AWidth;
  element->Hide = AHide;
  return element;
}

TEST(DataColumnLayoutTest, PlacesStoredColumnsAndKeepsDefaultsWhereNothingIsStored) {
  TKDXDataColumns stored;
  stored.Add(StoredColumn("stage", 1, 240, true));
  stored.Add(StoredColumn("Date", 0, DataColumnWidthNotSet));
  stored.Add(StoredColumn("", 2, 90));
  stored.Add(StoredColumn("Amount", 9, 0));
  const TDataColumnLayout layout = PlaceDataColumns({"Date", "Manager", "Stage", "Amount"}, stored);
  // Order lists grid columns by their place on screen, while Hidden and Widths are indexed by grid
  // column, with 0 for the row numbers. "stage" matches Stage, grid column 3, regardless of case
  // and moves to place 1. Amount's index 9 is past the end, so it stays last, and its width 0
  // falls back to 175, as does a width not set.
  EXPECT_EQ(layout.Order, (std::vector<int>{0, 3, 1, 2, 4}));
  EXPECT_EQ(layout.Hidden, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(layout.Widths, (std::vector<int>{175, 175, 175, 240, 175}));
  EXPECT_EQ(stored.Count(), 3) << "the unnamed element is dropped";
}

TEST(DataColumnLayoutTest, ColumnsOfAnotherDataSetLeaveTheDefaultLayout) {
  TKDXDataColumns stored;
  stored.Add(StoredColumn("Region", 1, 300));
  // The name matches, so the width 120 is taken over, but the index 40 is outside the grid, and
  // the column is then neither moved nor hidden.
  stored.Add(StoredColumn("Amount", 40, 120, true));
  const TDataColumnLayout layout = PlaceDataColumns({"Date", "Amount"}, stored);
  EXPECT_EQ(layout.Order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(layout.Hidden, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(layout.Widths, (std::vector<int>{175, 175, 120}));
}

TEST(DataColumnLayoutTest, MovesAreStoredOncePerColumn) {
  TKDXDataColumns stored;
  RecordDataColumnMove(stored, "Amount", 1);
  // Names are compared without regard to case, so this overwrites the index of the first entry and
  // adds no second one.
  RecordDataColumnMove(stored, "amount", 3);
  RecordDataColumnMove(stored, "Date", 2);
  ASSERT_EQ(stored.Count(), 2);
  EXPECT_EQ(stored.Elements(0)->Index, 3);
  EXPECT_EQ(stored.Elements(1)->Name, "Date");
}

} // namespace
