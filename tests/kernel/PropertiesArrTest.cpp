/*
 * Checks the result table that holds rows of segments with a cell per ratio, and the reports it
 * writes as HTML. The fixtures build small tables by hand: ratios are set first, rows are added
 * with their cells, the total row is named, and SetTrigger then makes the list of shown rows from
 * the initial rows. The tests sort that list, filter it by a threshold, grade the total row, or
 * compare the generated markup with exact strings. The engine, the segments, the ratios and the
 * triggers belong to the fixture, because the table is handed plain pointers to most of them.
 */
#include "PropertiesArr.h"
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Tables built by hand over segments of an engine with a project file.
class PropertiesArrTest : public ::testing::Test {
protected:
  // Format settings are reset for each test, since the report tests compare formatted numbers
  // character by character. The two symbols differ, so that a report shows which ratio a unit came
  // from.
  PropertiesArrTest() {
    Fin().FormatSet() = FormatSettings();
    FDeals.SetName(QStringLiteral("Deals"));
    FDeals.SetUserSymbol(QStringLiteral("pc"));
    FAmount.SetName(QStringLiteral("Amount"));
    FAmount.SetRatioType(TRatioType::Sum);
    FAmount.SetUserSymbol(QStringLiteral("USD"));
  }

  TFinance& Fin() { return *FEngine.Fin; }

  // Makes a new segment on each call, even for a name used before. The vector holds pointers, so a
  // reference returned earlier stays valid when the vector grows.
  TCluster& Segment(const QString& AName) {
    FSegments.push_back(std::make_unique<TCluster>(Fin()));
    FSegments.back()->SetName(AName);
    return *FSegments.back();
  }

  // A row of a segment with one cell per value, each of the table's ratio at its position.
  static TClusterRatios& AddRow(TPropertiesArr& ATable, TCluster& ASegment,
                                std::initializer_list<double> AValues) {
    // The ratios must be set on the table before its rows are added, because a cell takes its
    // ratio from the table at this moment.
    TClusterRatios& row = ATable.AddRow(&ASegment);
    std::size_t j = 0;
    for (double value : AValues) {
      auto& cell = row.AddValue(std::make_unique<TCellInfo>());
      cell.SetAsDouble(value);
      // A row may have more values than the table has ratios; the cells beyond them are left
      // without a ratio.
      if (j < ATable.Ratios().size())
        cell.SetRatio(ATable.Ratios()[j]);
      ++j;
    }
    return row;
  }

  // Segments A, B, C and D with Deals and Amount, then the total row of All.
  void FillFour(TPropertiesArr& ATable) {
    // The figures give a different order for each key: by Deals A 10, c 20, b 30, D 40; by Amount
    // b 1, D 2, c 3, A 4. A sort by the wrong column therefore cannot pass unnoticed.
    ATable.SetFin(&Fin());
    ATable.SetRatios({&FDeals, &FAmount});
    AddRow(ATable, Segment("b"), {30, 1});
    AddRow(ATable, Segment("A"), {10, 4});
    AddRow(ATable, Segment("c"), {20, 3});
    AddRow(ATable, Segment("D"), {40, 2});
    // The total row is added last and holds figures set by hand (30 + 10 + 20 + 40 = 100), not
    // summed by the table.
    ATable.SetTotal(&AddRow(ATable, Fin().All(), {100, 10}));
    ATable.SetTrigger();
  }

  // A table whose cells are all for one ratio, with a total row first.
  void FillCross(TCrossArr& ATable) {
    // SetTotal is not called here: a cross table takes the row at index 0 as its total, so the row
    // of All must be added before the segments.
    ATable.SetFin(&Fin());
    ATable.SetRatios({&FDeals});
    AddRow(ATable, Fin().All(), {100});
    AddRow(ATable, Segment("b"), {30});
    AddRow(ATable, Segment("a"), {10});
    AddRow(ATable, Segment("c"), {20});
    ATable.SetTrigger();
  }

  // Reads the shown rows, that is, after the trigger and the sorting. SegmentValuesInitial keeps
  // the full set and may differ from it.
  static QStringList ShownNames(const TPropertiesArr& ATable) {
    QStringList names;
    for (const TClusterRatios* row : ATable.SegmentValues())
      names << row->Name();
    return names;
  }

  // ASegmentValue is the threshold for the rows of segments and ATotalValue the one for the total
  // row. FTriggers keeps a share of the trigger, so it lives to the end of the test whatever the
  // table holds.
  std::shared_ptr<TKDXTrigger> Trigger(double ASegmentValue, double ATotalValue,
                                       TCondition ACondition = TCondition::More) {
    auto trigger = std::make_shared<TKDXTrigger>();
    trigger->UseTrigger = true;
    trigger->Condition = ACondition;
    trigger->SegmentValue = ASegmentValue;
    trigger->TotalValue = ATotalValue;
    FTriggers.push_back(trigger);
    return trigger;
  }

  // Declared before the members built on it: the ratios take its Fin in their initialisers, and
  // the reverse order of destruction lets the engine outlive the segments and ratios.
  TFixtureEngine FEngine;
  std::vector<std::unique_ptr<TCluster>> FSegments;
  std::vector<std::shared_ptr<TKDXTrigger>> FTriggers;
  TRatio FDeals{FEngine.Fin.get()};
  TRatio FAmount{FEngine.Fin.get()};
};

} // namespace

TEST_F(PropertiesArrTest, NewAndClearedTablesAreEmptyAndUnsorted) {
  TPropertiesArr table;
  EXPECT_EQ(table.SortIndex(), -1);
  EXPECT_EQ(table.RatioIndex(), 0);
  EXPECT_EQ(table.TotalIndex(), -1);
  EXPECT_EQ(table.Evaluation(), TEvaluation::None);
  // The table is filled and sorted first, so that the values checked after Clear come from a reset
  // and not from a table that was never used.
  FillFour(table);
  table.Sort(QStringLiteral("Deals"), -1);
  table.Clear();
  EXPECT_TRUE(table.SegmentValues().empty());
  EXPECT_TRUE(table.SegmentValuesInitial().empty());
  EXPECT_EQ(table.Total(), nullptr);
  EXPECT_EQ(table.SortIndex(), -1);
}

// The second lookup differs from the ratio's name in case alone. It must fail and also drop the
// earlier selection: the index becomes -1 and does not stay at 1.
TEST_F(PropertiesArrTest, SelectRatioFindsTheExactName) {
  TPropertiesArr table;
  table.SetRatios({&FDeals, &FAmount});
  EXPECT_TRUE(table.SelectRatio(QStringLiteral("Amount")));
  EXPECT_EQ(table.RatioIndex(), 1);
  EXPECT_FALSE(table.SelectRatio(QStringLiteral("amount")));
  EXPECT_EQ(table.RatioIndex(), -1);
}

// The steps run on one table and depend on each other: sorting by the current column again
// reverses it, while another column starts ascending. The total of 100 exceeds every Deals value,
// so it would come first in a reversed order if it were sorted with the rest.
TEST_F(PropertiesArrTest, SortingTogglesAndKeepsTheTotalRowInItsPlace) {
  TPropertiesArr table;
  FillFour(table);
  const QString total = Fin().All().Name();
  // A column is chosen by Name with Index -1, or by Index with an empty Name.
  struct TStep {
    QString Name;
    int Index;
    QStringList Order;
    bool Reverse;
  } steps[] = {
      {"Deals", -1, {"A", "c", "b", "D", total}, false},
      {"Deals", -1, {"D", "b", "c", "A", total}, true},
      {"Amount", -1, {"b", "D", "c", "A", total}, false},
      // By index, the same column: reversed.
      {"", 1, {"A", "c", "D", "b", total}, true},
      {"", 0, {"A", "c", "b", "D", total}, false},
      // Names by ordinal comparison: capitals first.
      {"NameSort", -1, {"A", "D", "b", "c", total}, false},
      {"NameSort", -1, {"c", "b", "D", "A", total}, true},
  };
  for (const TStep& step : steps) {
    table.Sort(step.Name, step.Index);
    EXPECT_EQ(ShownNames(table), step.Order) << step.Name.toStdString() << step.Index;
    EXPECT_EQ(table.SortReverse(), step.Reverse) << step.Name.toStdString() << step.Index;
  }
  // A name that matches no ratio changes nothing.
  table.Sort(QStringLiteral("Unknown"), -1);
  // Still the order of the last step, reversed names with the total at the end.
  EXPECT_EQ(ShownNames(table), QStringList({"c", "b", "D", "A", total}));
  EXPECT_EQ(table.Total()->Name(), total);
}

// In the steps above the name sort follows a sort by Deals and begins ascending. On a table that
// was never sorted the same call gives the reversed order at once.
TEST_F(PropertiesArrTest, FirstNameSortOfANewTableIsDescending) {
  TPropertiesArr table;
  FillFour(table);
  table.Sort(NameSortKey, -1);
  EXPECT_TRUE(table.SortReverse());
  EXPECT_EQ(ShownNames(table), QStringList({"c", "b", "D", "A", Fin().All().Name()}));
}

// The total, 100, is the largest value and would be last when ascending. It stays at index 0 in
// both directions, while the segments go from 10, 20, 30 to 30, 20, 10.
TEST_F(PropertiesArrTest, CrossTableKeepsItsTotalRowFirst) {
  TCrossArr table;
  FillCross(table);
  const QString total = Fin().All().Name();
  table.Sort(QStringLiteral("Deals"), -1);
  EXPECT_EQ(ShownNames(table), QStringList({total, "a", "c", "b"}));
  table.Sort(QStringLiteral("Deals"), -1);
  EXPECT_EQ(ShownNames(table), QStringList({total, "b", "c", "a"}));
  EXPECT_EQ(table.TotalIndex(), 0);
}

// NaN compares false with every number, so a plain less-than would give no consistent order. The
// sort has to place such cells itself, below even -2000000000. The total of 0 lies between the two
// numbers but stays last, although SetTotal is not called.
TEST_F(PropertiesArrTest, NotANumberSortsBelowEveryNumber) {
  TPropertiesArr table;
  table.SetRatios({&FDeals});
  AddRow(table, Segment("big"), {5});
  AddRow(table, Segment("nan"), {NaN});
  AddRow(table, Segment("negative"), {-2000000000});
  AddRow(table, Segment("nan2"), {NaN});
  AddRow(table, Fin().All(), {0});
  table.SetTrigger();
  table.Sort(QStringLiteral("Deals"), -1);
  const QStringList order = ShownNames(table);
  ASSERT_EQ(order.size(), 5);
  // The order of the two NaN rows between themselves is left open; both names begin with "nan" so
  // that either order passes.
  EXPECT_TRUE(order[0].startsWith("nan") && order[1].startsWith("nan"));
  EXPECT_EQ(order.mid(2), QStringList({"negative", "big", Fin().All().Name()}));
}

TEST_F(PropertiesArrTest, SortingPastARowsCellsRaisesAndKeepsEveryRow) {
  TPropertiesArr table;
  FillFour(table);
  const QStringList before = ShownNames(table);
  // The rows have two cells, so column 5 does not exist. The initial rows must survive the
  // exception, as SetTrigger rebuilds the shown list from them.
  EXPECT_THROW(table.Sort(QString(), 5), Exception);
  EXPECT_EQ(table.SegmentValuesInitial().size(), 5u);
  table.SetTrigger();
  EXPECT_EQ(ShownNames(table), before);
}

// With More the comparison is strict and made on fractions: against 100 the row with 100 is hidden
// and the one with 100.5 is shown. The total row is shown whatever its value; its own threshold
// decides just whether it is marked as triggered.
TEST_F(PropertiesArrTest, TriggerShowsTheRowsAboveTheThreshold) {
  const QString total = Fin().All().Name();
  struct TCase {
    double TotalValue;
    TCondition Condition;
    QStringList Shown;
    bool Triggered;
  } cases[] = {
      {1000, TCondition::More, {"at", "above", total}, false},
      {1100, TCondition::More, {"at", "above", total}, true},
      {1000, TCondition::MoreOrEqual, {total}, false},
  };
  for (const TCase& c : cases) {
    TPropertiesArr table;
    table.SetRatios({&FDeals});
    AddRow(table, Segment("equal"), {100});
    AddRow(table, Segment("at"), {100.5});
    AddRow(table, Segment("above"), {1e6});
    AddRow(table, Segment("below"), {-5});
    // In the first case the total equals its threshold of 1000 and is not marked. In the second,
    // 1100.5 exceeds 1100 by a fraction and is.
    AddRow(table, Fin().All(), {c.Triggered ? 1100.5 : 1000});
    table.SetKDXTrigger(Trigger(100, c.TotalValue, c.Condition));
    table.SetTrigger();
    EXPECT_EQ(ShownNames(table), c.Shown) << c.TotalValue;
    // The total row was added last, so it is at the back of the initial rows.
    EXPECT_EQ(table.SegmentValuesInitial().back()->Triggered(), c.Triggered) << c.TotalValue;
  }
}

// All four segments exceed the threshold of 0, so the empty list comes from the missing ratio:
// without a selected column there is nothing to compare, and the total row is hidden as well.
TEST_F(PropertiesArrTest, TriggerWithoutASelectedRatioShowsNothing) {
  TPropertiesArr table;
  FillFour(table);
  table.SetKDXTrigger(Trigger(0, 0));
  table.SetRatioIndex(-1);
  table.SetTrigger();
  EXPECT_TRUE(table.SegmentValues().empty());
  // Switched off, every row shows again.
  table.KDXTrigger()->UseTrigger = false;
  // Changing the trigger object is followed by SetTrigger, which makes the list of shown rows
  // again.
  table.SetTrigger();
  EXPECT_EQ(table.SegmentValues().size(), 5u);
}

// Of 30, 10 and 20 the values above 15 stay, in the order they were added. The first row is held
// against the total's threshold instead, 100 against 50, and is marked.
TEST_F(PropertiesArrTest, CrossTableTriggerTakesItsFirstRowAsTheTotal) {
  TCrossArr table;
  FillCross(table);
  table.SetKDXTrigger(Trigger(15, 50));
  table.SetTrigger();
  EXPECT_EQ(ShownNames(table), QStringList({Fin().All().Name(), "b", "c"}));
  EXPECT_TRUE(table.SegmentValuesInitial().front()->Triggered());
}

// The grades are the numeric values of TEvaluation. {2, 4} averages 3; {2, 2, 6} gives 3.33 and
// also becomes 3; {3, 4} is exactly 3.5 and goes down to 3. Thirteen 4s and twelve 3s make 3.52,
// which goes up to 4. A row without cells gives None, with no division by its count.
TEST_F(PropertiesArrTest, EvaluationIsTheRoundedMeanOfTheTotalCells) {
  struct TCase {
    std::vector<int> Grades;
    TEvaluation Expected;
  } cases[] = {
      {{2, 4}, TEvaluation::WorseUsual},
      {{2, 2, 6}, TEvaluation::WorseUsual},
      {{3, 4}, TEvaluation::WorseUsual},
      {{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
       TEvaluation::Usual},
      {{7, 7}, TEvaluation::Excellent},
      {{0}, TEvaluation::None},
      {{}, TEvaluation::None},
  };
  for (const TCase& c : cases) {
    TPropertiesArr table;
    TClusterRatios& total = table.AddRow(&Fin().All());
    for (int grade : c.Grades)
      total.AddValue(std::make_unique<TCellInfo>()).SetEvaluation(TEvaluation(grade));
    // Evaluation reads the row named here; the shown rows are not needed, so SetTrigger is not
    // called.
    table.SetTotal(&total);
    EXPECT_EQ(table.Evaluation(), c.Expected) << c.Grades.size();
  }
}

namespace {

// These pieces are compared character by character with the output, so their double spaces and the
// blank after the opening tag matter.
const QString Open =
    "<table style=\"font-family: arial, sans-serif; border-collapse: collapse; \"> ";
const QString Close = "</table>\r\n";
// Holds the escaped name of the fixture's column and a heading for Deals alone, because Amount is
// marked as made from a user ratio.
const QString NamesRow =
    "<tr  style=\" text-align: center; vertical-align:bottom; background-color: #dddddd; "
    "color: #707070; \"> <td width=\"150\" style=\"padding: 1px;\">M&amp;M</td><td  "
    "style=\"padding: 1px;\">Deals</td></tr>\r\n";
// Stands in the total row where other rows have their segment's name.
const QString TotalLabel = "<td style=\"font-weight: bold; text-align: right;padding: 1px;\"> "
                           "<span style=\"margin-right: 26px;\">Total</span></td>";
// Leaves its div, cell and row open: the tests append the figure, with or without a change, and
// the closing tags.
const QString TotalsOpen = "<tr style=\" text-align: center; vertical-align:bottom; "
                           "background-color: #dddddd; \"> <td width=\"200\" style=\"padding: "
                           "1px;\"> </td><td  width=\"150\" style=\" padding: 1px;\"><div "
                           "style=\"font-size: 150%; color: #2a726f; padding: 5px;\">";
const QString LabelOpen = "<td style=\"padding: 1px;text-align: left;\">";
const QString ValueOpen = "<td style=\"padding: 1px;\" >";

// The background alternates between #ffffff and #dddddd from the first row on, and the total row
// takes its turn too.
QString RowOpen(const char* ABackground) {
  return QStringLiteral("<tr style=\"text-align: right;background-color:%1;\"> ").arg(ABackground);
}

} // namespace

// A segment whose name holds markup, one that fell, the total; a second ratio made from a user
// ratio has cells but no column.
class PropertiesArrHtmlTest : public PropertiesArrTest {
protected:
  // The base fixture is complete before FColumn is initialised, so Fin() can be used here.
  PropertiesArrHtmlTest() : FColumn(Fin()) {
    FColumn.SetName(QStringLiteral("M&M"));
    FAmount.SetAutoFromUserRatio(true);
    // The largest value is the scale of the bars: a cell of 80 gets the full length of 50px.
    FDeals.SetMax(80);
    FTable.SetFin(&Fin());
    FTable.SetParameter(&FColumn);
    FTable.SetRatios({&FDeals, &FAmount});
    // The changes are set by hand and agree with the figures: 80 / 40 - 1 = 1.0, 20 / 40 - 1 =
    // -0.5 and 1234 / 1000 - 1 = 0.234.
    Cells(AddRow(FTable, Segment("<b>&\"x"), {80, 5}), 40, 1.0);
    Cells(AddRow(FTable, Segment("Boris"), {20, 5}), 40, -0.5);
    TClusterRatios& total = AddRow(FTable, Fin().All(), {1234, 5});
    Cells(total, 1000, 0.234);
    FTable.SetTotal(&total);
    FTable.SetTrigger();
  }

  static void Cells(TClusterRatios& ARow, double ABase, double AChange) {
    // Value gives a const cell. The cast is well defined because AddRow created the cell as a
    // non-const object.
    auto& cell = const_cast<TCellInfo&>(*ARow.Value(0));
    cell.SetAsDoubleBase(ABase);
    cell.SetChange(AChange);
  }

  TParameter FColumn;
  TPropertiesArr FTable;
};

// Bars are cut to whole pixels: 50 * 80 / 80 = 50 and 50 * 20 / 80 = 12.5, shown as 12. The total
// row has no bar, and its unit appears in the large figure on top but not in the row.
TEST_F(PropertiesArrHtmlTest, ReportWithoutComparison) {
  Fin().SetIsComparePeriods(false);
  const QString expected =
      Open + TotalsOpen + "1&nbsp;234 pc</div></td></tr>\r\n" + NamesRow + RowOpen("#ffffff") +
      LabelOpen + "&lt;b&gt;&amp;&quot;x</td>" + ValueOpen +
      " <div style=\"margin-top:3px; width:50px; height:12px; background-color:#8cb0ae; "
      "float:left; border-radius:3px;\" ></div> 80 </td></tr>\r\n" +
      RowOpen("#dddddd") + LabelOpen + "Boris</td>" + ValueOpen +
      " <div style=\"margin-top:3px; width:12px; height:12px; background-color:#8cb0ae; "
      "float:left; border-radius:3px;\" ></div> 20 </td></tr>\r\n" +
      RowOpen("#ffffff") + TotalLabel + ValueOpen + "1&nbsp;234</td></tr>\r\n" + Close;
  EXPECT_EQ(FTable.ToHTML(), expected);
}

TEST_F(PropertiesArrHtmlTest, ReportWithComparison) {
  Fin().SetIsComparePeriods(true);
  const QString expected =
      Open + TotalsOpen +
      "1&nbsp;234 pc<div style=\"line-height: 60%;font-size: 50%; color: "
      "#2a726f;\">&#9650;&nbsp;23.4%</div></div></td></tr>\r\n" +
      NamesRow + RowOpen("#ffffff") + LabelOpen + "&lt;b&gt;&amp;&quot;x</td>" + ValueOpen +
      " <div style=\"margin-top:3px;margin-left:3px; width:24px; height:12px; "
      "background-color:#8cb0ae; border-top-left-radius:3px; border-bottom-left-radius:3px; "
      "float:left;\" ></div> "
      " <div style=\"margin-top:3px; width:2px; height:12px; background-color:#ffffff; "
      "float:left;\" ></div> "
      " <div style=\"margin-top:3px; width:24px; height:12px; background-color:#8cb0ae; "
      "border-top-right-radius:3px; border-bottom-right-radius:3px;float:left;\" ></div> "
      "80&nbsp;<span style=\"font-size: 70%; color: "
      "#2a726f;\">&#9650;&nbsp;100&nbsp;%</span></td></tr>\r\n" +
      RowOpen("#dddddd") + LabelOpen + "Boris</td>" + ValueOpen +
      " <div style=\"margin-top:3px;margin-left:3px; margin-left:3px; width:12px; height:12px; "
      "background-color:#8cb0ae; border-top-left-radius:3px; border-bottom-left-radius:3px; "
      "float:left;\" ></div> "
      " <div style=\"margin-top:3px; width:13px; height:12px; background-color:#ed9379;float:left; "
      "border-top-right-radius:3px; border-bottom-right-radius:3px;\" ></div> "
      "20&nbsp;<span style=\"font-size: 70%; color: "
      "#F65314;\">&#9660;&nbsp;50.0%</span></td></tr>\r\n" +
      RowOpen("#ffffff") + TotalLabel + ValueOpen +
      "1.23&nbsp;K&nbsp;<span style=\"font-size: 70%; color: "
      "#2a726f;\">&#9650;&nbsp;23.4%</span></td></tr>\r\n" +
      Close;
  EXPECT_EQ(FTable.ToHTML(), expected);
}

// Zero, NaN and the no-value mark cannot serve as a divisor for the length, so the report must
// leave the bars out and still be produced.
TEST_F(PropertiesArrHtmlTest, BarsNeedAUsableLargestValueAndStayWithinTheirLength) {
  Fin().SetIsComparePeriods(false);
  const QString anyBar = "<div style=\"margin-top:3px";
  for (double max : {0.0, NaN, NoValueFloat}) {
    FDeals.SetMax(max);
    EXPECT_FALSE(FTable.ToHTML().contains(anyBar)) << max;
  }
  // A largest value below a cell's gives the full length; a negative value no bar.
  FDeals.SetMax(10);
  const QString html = FTable.ToHTML();
  // Against 10 the values 80 and 20 would give 400px and 100px; both are held to 50px.
  EXPECT_EQ(html.count("width:50px"), 2);
  FDeals.SetMax(-80);
  EXPECT_FALSE(FTable.ToHTML().contains(anyBar));
}

// 8381 is the decimal code of the rouble sign, U+20BD. With the entity the output does not depend
// on the encoding in which it is stored or sent.
TEST_F(PropertiesArrHtmlTest, RoubleSignBecomesItsEntity) {
  Fin().SetIsComparePeriods(false);
  FDeals.SetUserSymbol(QStringLiteral("₽"));
  const QString html = FTable.ToHTML();
  EXPECT_TRUE(html.contains("1&nbsp;234 &#8381;</div>"));
  EXPECT_FALSE(html.contains(QStringLiteral("₽")));
}

// The trigger without a selected ratio hides all rows. The total is still set on the table, yet
// the row with the large figure is left out too, and the names row is the one row that remains.
TEST_F(PropertiesArrHtmlTest, TableWithNoShownRowIsAValidEmptyTable) {
  FTable.SetKDXTrigger(Trigger(0, 0));
  FTable.SetRatioIndex(-1);
  FTable.SetTrigger();
  ASSERT_TRUE(FTable.SegmentValues().empty());
  EXPECT_EQ(FTable.ToHTML(), Open + NamesRow + Close);
  EXPECT_EQ(FTable.ToHTMLStyle1().count("<tr"), 1);
  // This table has no engine, column, ratios or rows, and the report must cope with that.
  TCrossArr cross;
  EXPECT_EQ(cross.ToHTML(), Open + Close);
}

TEST_F(PropertiesArrHtmlTest, CrossTableReportHasNoHeaderRows) {
  TCrossArr cross;
  FillCross(cross);
  Fin().SetIsComparePeriods(false);
  FDeals.SetMax(100);
  const QString html = cross.ToHTML();
  EXPECT_TRUE(html.startsWith(Open + RowOpen("#ffffff") + TotalLabel));
  EXPECT_FALSE(html.contains("#707070"));
  // The total and three segments; a heading row would raise the count.
  EXPECT_EQ(html.count("<tr"), 4);
}

// These two reports take the texts stored in the cells, so the total appears as 1234 without a
// separator. Text from a cell is escaped, as "20 <pc>" shows, and the grade Bad adds a sign in
// front of it.
TEST_F(PropertiesArrHtmlTest, PlainAndTotalsTables) {
  // The rows are not sorted, so index 1 is the second row added, Boris.
  auto& boris = const_cast<TCellInfo&>(*FTable.SegmentValues()[1]->Value(0));
  boris.SetAsString(QStringLiteral("20 <pc>"));
  boris.SetEvaluation(TEvaluation::Bad);
  boris.SetChangeAsString(QStringLiteral("-20"));
  const QString plain = FTable.ToHTMLStyle1();
  EXPECT_TRUE(plain.startsWith(
      Open + "<tr  style=\" text-align: left; vertical-align:bottom; font-weight: bold; "
             "background-color: #dddddd; \"> <td width=\"150\" style=\"padding: 1px;\">M&amp;M</td>"
             "<td  width=\"100\" style=\" padding: 1px;\">Deals</td></tr>\r\n"));
  EXPECT_TRUE(plain.contains(
      "<tr style=\"text-align: left;background-color: #dddddd;\"> <td style=\"padding: "
      "1px;\">Boris</td>" +
      ValueOpen +
      "&#5121;20 &lt;pc&gt;<div style=\"font-size: 75%;color: #F65314;\">-20</div></td></tr>"));
  EXPECT_TRUE(plain.endsWith(TotalLabel + ValueOpen +
                             "1234<div style=\"font-size: "
                             "75%;\"></div></td></tr>\r\n" +
                             Close));

  // The totals table is made from the total row alone, so the edited cell of Boris has no part in
  // it.
  const QString totals = FTable.MainToHTML();
  EXPECT_EQ(totals, Open +
                        "<tr  style=\" text-align: left; vertical-align:bottom; color: #66757F; "
                        "\"><td  width=\"150\" style=\" padding: 1px;\">Deals</td></tr>\r\n"
                        "<tr style=\"text-align: left;\"> <td style=\"padding: 1px; \" > <div "
                        "style=\"font-size: 200%;\">1234</div><div style=\"font-size: "
                        "75%;\"></div></td></tr>\r\n" +
                        Close);
  // Without a total row the result is an empty string and not an empty table, unlike ToHTML
  // without rows.
  FTable.SetTotal(nullptr);
  EXPECT_TRUE(FTable.MainToHTML().isEmpty());
}
