/*
 * Checks the figures an engine puts into cells, ratio tables, cross tables and text searches, on
 * small row sets whose results can be worked out by hand. Rows are built with AddRows and handed
 * to Load, which fills the engine, sets both periods and recalculates; cells and tables are asked
 * for only after that. Several tests copy a column's shown segments first, because a table may
 * widen the column while it is filled and has to put it back, even when a ratio raises. A ratio's
 * largest value is shared as well, since making a cell can raise it.
 */
#include "CellInfo.h"
#include "DayRange.h"
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "PropertiesArr.h"
#include "ShownSegmentsGuard.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <QDate>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QString Iso(QDate ADate) {
  return ADate.toString(Qt::ISODate);
}

// ACount rows of a manager spread over the days from AFrom to ATo, each of AAmount.
void AddRows(std::vector<TFixtureRow>& ARows, const QString& AManager, int ACount, QDate AFrom,
             QDate ATo, double AAmount = 10, const QString& AStage = "New") {
  // Both ends count, so 1 to 29 February gives 28 + 1 = 29 days. The row number is taken modulo
  // this: 120 rows go round the month four times and the last 4 land on its first days. ATo must
  // not lie before AFrom, as the day before would make the divisor zero.
  const qint64 days = AFrom.daysTo(ATo) + 1;
  for (int i = 0; i < ACount; ++i)
    ARows.push_back({Iso(AFrom.addDays(i % days)), AManager, AStage, QString::number(AAmount), ""});
}

// An engine whose current period is February 2024 and whose base period ends on 31 January.
class EngineTablesTest : public ::testing::Test {
protected:
  // 2024 is a leap year, so the current period has 29 days, the same as Load's default base; many
  // expected numbers rest on that length.
  const QDate CurFrom{2024, 2, 1};
  const QDate CurTo{2024, 2, 29};

  // Loads the rows, compares periods, and sets the base period of ABaseDays days before the
  // current one.
  void Load(const std::vector<TFixtureRow>& ARows, int ABaseDays = 29) {
    LoadFixture(Fin(), ARows);
    Fin().SetIsComparePeriods(true);
    Fin().SetCurPeriodFrom(FixtureDate(Iso(CurFrom)));
    Fin().SetCurPeriodTo(FixtureDate(Iso(CurTo)));
    // The base ends the day before the current period starts, so the two do not overlap. 29 days
    // back from 1 February is 3 January, and 58 days back is 5 December 2023.
    Fin().SetBasePeriodFrom(FixtureDate(Iso(CurFrom.addDays(-ABaseDays))));
    Fin().SetBasePeriodTo(FixtureDate(Iso(CurFrom.addDays(-1))));
    // Comes last, because the recalculation has to see the rows and all four dates; the tests read
    // the figures it leaves.
    Fin().RecalculatePeriods(true);
  }

  // Sixty managers over 57 stages, more than a table shows of either: both get "Others". A
  // manager's rows are each of AAmount plus AStep times the manager's number. Returns the number
  // of rows.
  std::size_t LoadManyManagersAndStages(double AAmount = 10, double AStep = 0) {
    std::vector<TFixtureRow> rows;
    // Row counts repeat as 1, 2, 3, so the 60 managers give 20 * 6 = 120 rows. Since 7 and 57
    // share no factor, managers 0 to 56 get 57 different stages; manager 57 comes back to S0, 58
    // to S7 and 59 to S14.
    for (int i = 0; i < 60; ++i)
      AddRows(rows, QStringLiteral("M%1").arg(i), 1 + i % 3, CurFrom, CurTo, AAmount + AStep * i,
              QStringLiteral("S%1").arg(i * 7 % 57));
    Load(rows);
    return rows.size();
  }

  TFinance& Fin() { return *FEngine.Fin; }
  // This helper and Segment dereference what the lookup returns, so the name has to exist in the
  // loaded rows.
  TParameter& Column(const QString& AName) { return *Fin().FindParameterFromInitial(AName); }
  TCluster& Segment(const QString& AColumn, const QString& AName) {
    return *Column(AColumn).FindCluster(AName);
  }

  TFixtureEngine FEngine;
};

} // namespace

// Grades follow the relative change, current / base - 1. Both periods have 29 days, so the base
// count is used as it is: 120 rows against 100 give 0.2, and 40 against 100 give -0.6.
TEST_F(EngineTablesTest, ChangeAgainstAnEqualBaseIsGraded) {
  struct TCase {
    int Current;
    int Base;
    double Change;
    TEvaluation Grade;
  } cases[] = {
      {120, 100, 0.2, TEvaluation::BetterUsual}, {140, 100, 0.4, TEvaluation::Good},
      {105, 100, 0.05, TEvaluation::Usual},      {40, 100, -0.6, TEvaluation::Awful},
      {100, 100, 0, TEvaluation::Usual},         {75, 100, -0.25, TEvaluation::WorseUsual},
  };
  // The cases reload one engine, so Load has to drop the rows of the case before; otherwise Anna's
  // 140 in the second case would come out as 260.
  for (const TCase& c : cases) {
    std::vector<TFixtureRow> rows;
    AddRows(rows, "Anna", c.Base, CurFrom.addDays(-29), CurFrom.addDays(-1));
    AddRows(rows, "Anna", c.Current, CurFrom, CurTo);
    AddRows(rows, "Boris", 3, CurFrom, CurTo);
    Load(rows);
    const std::unique_ptr<TCellInfo> cell =
        Fin().CreateCellInfo(Segment("Manager", "Anna"), *Fin().RatioCount());
    EXPECT_EQ(cell->Ratio(), Fin().RatioCount());
    EXPECT_EQ(cell->AsDouble(), c.Current);
    EXPECT_EQ(cell->AsDoubleBase(), c.Base);
    EXPECT_NEAR(cell->Change(), c.Change, 1e-12) << c.Current;
    EXPECT_EQ(cell->Evaluation(), c.Grade) << c.Current;
    EXPECT_FALSE(cell->ChangeAsString().isEmpty());
  }
}

// Tells a base scaled once from one scaled twice or not at all. Anna's 200 base rows lie in 58
// days and shrink by 29 / 58 to 100; scaling twice would give 50.
TEST_F(EngineTablesTest, LongerBaseIsScaledOnceForCountsAndSumsAndAgreesWithTheTrend) {
  // A base period twice as long as the current one.
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 200, CurFrom.addDays(-58), CurFrom.addDays(-1), 5);
  AddRows(rows, "Anna", 120, CurFrom, CurTo, 5);
  AddRows(rows, "Boris", 10, CurFrom, CurTo, 50);
  Load(rows, 58);
  TCluster& anna = Segment("Manager", "Anna");

  const std::unique_ptr<TCellInfo> count = Fin().CreateCellInfo(anna, *Fin().RatioCount());
  EXPECT_EQ(count->AsDoubleBase(), 100);
  EXPECT_NEAR(count->Change(), 0.2, 1e-12);
  EXPECT_NEAR(count->Change(), anna.CalculateRatioAsDouble(*Fin().RatioCountTrend()), 1e-4);

  const std::unique_ptr<TCellInfo> sum = Fin().CreateCellInfo(anna, *Fin().RatioSum());
  EXPECT_EQ(sum->AsDouble(), 600);
  // 120 rows of 5 make 600; the base's 200 * 5 = 1000 is halved to 500, so the sum grows by the
  // same 0.2 as the count.
  EXPECT_EQ(sum->AsDoubleBase(), 500);
  EXPECT_NEAR(sum->Change(), anna.CalculateRatioAsDouble(*Fin().RatioSumTrend()), 1e-4);

  // An average does not grow with the period: its base is not scaled.
  const std::unique_ptr<TCellInfo> average =
      Fin().CreateCellInfo(anna, *Fin().RatioByType(TRatioType::Average));
  EXPECT_EQ(average->AsDouble(), 5);
  // Scaling would turn this into 2.5 and show a growth of 1 where nothing has changed.
  EXPECT_EQ(average->AsDoubleBase(), 5);
  EXPECT_EQ(average->Change(), 0);

  // Nor does a share, a part of the whole of its own period; its change is its trend's.
  for (const char* name : {"Share by Count", "Share by Sum"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<TCellInfo> share = Fin().CreateCellInfo(anna, *Fin().FindRatio(name));
    // The base period holds only Anna's rows, so her share there is 1. In the current one she has
    // 120 of 130 rows, about 0.923, and 600 of 1100 by sum, about 0.545; with a base of 1 the
    // change is just the share less 1.
    EXPECT_EQ(share->AsDoubleBase(), 1);
    EXPECT_NEAR(share->Change(), share->AsDouble() - 1, 1e-12);
    EXPECT_NEAR(share->Change(),
                anna.CalculateRatioAsDouble(*Fin().FindRatio(QString(name) + ", change")), 1e-4);
  }
}

TEST_F(EngineTablesTest, CellsWithoutComparisonOrWithoutRowsInEitherPeriod) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 4, CurFrom, CurTo);
  // Zed's rows end 90 days before February, well ahead of the base's start on 3 January, so the
  // segment exists but both of its counts are 0.
  AddRows(rows, "Zed", 2, CurFrom.addDays(-100), CurFrom.addDays(-90));
  Load(rows);
  // Nothing in either period: the change is not a number and has no grade.
  const std::unique_ptr<TCellInfo> none =
      Fin().CreateCellInfo(Segment("Manager", "Zed"), *Fin().RatioCount());
  // The change would be 0 / 0. NaN compares unequal even to itself, so isnan is needed here.
  EXPECT_TRUE(std::isnan(none->Change()));
  EXPECT_EQ(none->Evaluation(), TEvaluation::None);
  // Nothing in the base period: an infinite growth.
  const std::unique_ptr<TCellInfo> grown =
      Fin().CreateCellInfo(Segment("Manager", "Anna"), *Fin().RatioCount());
  EXPECT_EQ(grown->Evaluation(), TEvaluation::Excellent);

  // With comparison off the change reads 0 rather than infinite, although Anna still has no base
  // rows. The grade None tells this 0 from that of an unchanged value, which is graded Usual.
  Fin().SetIsComparePeriods(false);
  const std::unique_ptr<TCellInfo> plain =
      Fin().CreateCellInfo(Segment("Manager", "Anna"), *Fin().RatioCount());
  EXPECT_EQ(plain->AsDouble(), 4);
  EXPECT_EQ(plain->AsDoubleBase(), 0);
  EXPECT_EQ(plain->Change(), 0);
  EXPECT_EQ(plain->Evaluation(), TEvaluation::None);
}

// The largest value only climbs as cells are made, so the order matters: the whole data's 19 must
// leave it unset, Boris sets 12, and Anna comes last because her 30 would hide his 12.
TEST_F(EngineTablesTest, SegmentsOtherThanAllRaiseTheRatiosLargestValue) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 30, CurFrom.addDays(-29), CurFrom.addDays(-1));
  AddRows(rows, "Anna", 7, CurFrom, CurTo);
  AddRows(rows, "Boris", 12, CurFrom, CurTo);
  Load(rows);
  TRatio& count = *Fin().RatioCount();
  // Whatever the recalculation left here is wiped, so the numbers below come from these three
  // calls alone.
  count.SetMax(NoValueFloat);
  Fin().CreateCellInfo(Fin().All(), count);
  EXPECT_EQ(count.Max(), NoValueFloat);
  Fin().CreateCellInfo(Segment("Manager", "Boris"), count);
  EXPECT_EQ(count.Max(), 12);
  // The base value counts too.
  Fin().CreateCellInfo(Segment("Manager", "Anna"), count);
  // Anna has only 7 rows in February, below the 12 already held; 30 is her January count, unscaled
  // because both periods have 29 days.
  EXPECT_EQ(count.Max(), 30);
}

TEST_F(EngineTablesTest, RatiosTableHoldsTheShownSegmentsAndTheTotalAndLeavesTheColumn) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 6, CurFrom, CurTo, 10, "New");
  AddRows(rows, "Boris", 3, CurFrom, CurTo, 20, "Won");
  // Vera has rows only in the base period: 0 in February and 9 in January, more than Anna's 6.
  // When she is among the shown segments, the largest count is a base value.
  AddRows(rows, "Vera", 9, CurFrom.addDays(-20), CurFrom.addDays(-1), 5, "Won");
  Load(rows);
  TParameter& managers = Column("Manager");
  // A copy, not a reference: compared after the call, it shows whether the column's list came back
  // with the same segments in the same order.
  const std::vector<TCluster*> shownBefore = managers.Clusters();
  ASSERT_FALSE(shownBefore.empty());

  TPropertiesArr table;
  Fin().GetRatiosTable(managers, table);
  EXPECT_EQ(managers.Clusters(), shownBefore);
  ASSERT_EQ(table.SegmentValuesInitial().size(), shownBefore.size() + 1);
  // The total row is owned by the same list as the segment rows and stands last. Total() is a
  // plain pointer to it, usable only while the table keeps that row.
  EXPECT_EQ(table.Total(), table.SegmentValuesInitial().back().get());
  EXPECT_EQ(table.Total()->Cluster(), &Fin().All());
  EXPECT_EQ(table.Fin(), &Fin());
  EXPECT_EQ(table.Parameter(), &managers);
  ASSERT_FALSE(table.Ratios().empty());
  for (const TRatio* ratio : table.Ratios())
    EXPECT_TRUE(ratio->IsShowInControl(TRatioControl::rcFastPivot)) << ratio->Name().toStdString();
  // Each ratio's largest value is the largest of its segments' values (by size) and base
  // values; the total row's do not count.
  for (std::size_t j = 0; j < table.Ratios().size(); ++j) {
    // A ratio without a single finite segment value has to keep NoValueFloat as its Max. Current
    // values count by size, so -3 competes as 3, while base values are taken as they are.
    double largest = NoValueFloat;
    for (std::size_t i = 0; i < shownBefore.size(); ++i) {
      const TCellInfo& cell = *table.SegmentValuesInitial()[i]->Values()[j];
      if (std::isfinite(cell.AsDouble()) && cell.AsDouble() != NoValueFloat)
        largest = std::max(largest, std::abs(cell.AsDouble()));
      if (std::isfinite(cell.AsDoubleBase()) && cell.AsDoubleBase() != NoValueFloat)
        largest = std::max(largest, cell.AsDoubleBase());
    }
    EXPECT_EQ(table.Ratios()[j]->Max(), largest) << table.Ratios()[j]->Name().toStdString();
  }

  for (std::size_t i = 0; i < shownBefore.size(); ++i) {
    const TClusterRatios& row = *table.SegmentValuesInitial()[i];
    EXPECT_EQ(row.Cluster(), shownBefore[i]);
    ASSERT_EQ(row.Values().size(), table.Ratios().size());
    for (std::size_t j = 0; j < table.Ratios().size(); ++j) {
      // Cells made one at a time must agree with those of the table. They come after the
      // largest-value check, since CreateCellInfo can itself raise a ratio's Max.
      const std::unique_ptr<TCellInfo> direct =
          Fin().CreateCellInfo(*shownBefore[i], *table.Ratios()[j]);
      EXPECT_EQ(row.Values()[j]->Ratio(), table.Ratios()[j]);
      // NaN is not equal to itself, so two cells without a number need a test of their own to pass
      // as alike.
      EXPECT_TRUE(row.Values()[j]->AsDouble() == direct->AsDouble() ||
                  (std::isnan(direct->AsDouble()) && std::isnan(row.Values()[j]->AsDouble())));
    }
  }
  // Without a trigger every row is shown.
  EXPECT_EQ(table.SegmentValues().size(), table.SegmentValuesInitial().size());
}

// The table reads the figures the recalculation left of the shown segments only while they
// serve: a row's amount changed after it shows in the next table.
TEST_F(EngineTablesTest, RatiosTableReadsTheShownSegmentsFiguresOnlyWhileTheyServe) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 6, CurFrom, CurTo, 10);
  AddRows(rows, "Boris", 3, CurFrom, CurTo, 20);
  Load(rows);
  TParameter& managers = Column("Manager");
  TCluster& anna = Segment("Manager", "Anna");
  // Makes sure that figures for Anna are held at all; otherwise the table would have nothing to
  // reuse.
  ASSERT_TRUE(Fin().HoldsSegmentCash(&anna));
  // Builds a new table on each call and reads one cell from it: the ratio's place in Ratios() is
  // also the place of its value in a row's Values(). NoValueFloat comes back when Anna or the sum
  // is missing, which fails the comparison.
  const auto sumOfAnna = [&] {
    TPropertiesArr table;
    Fin().GetRatiosTable(managers, table);
    const auto sum = std::find(table.Ratios().begin(), table.Ratios().end(), Fin().RatioSum());
    const auto row = std::find_if(
        table.SegmentValuesInitial().begin(), table.SegmentValuesInitial().end(),
        [&](const std::unique_ptr<TClusterRatios>& ARow) { return ARow->Cluster() == &anna; });
    if (sum == table.Ratios().end() || row == table.SegmentValuesInitial().end())
      return NoValueFloat;
    return (*row)->Values()[std::size_t(sum - table.Ratios().begin())]->AsDouble();
  };
  EXPECT_EQ(sumOfAnna(), 60);
  EXPECT_EQ(sumOfAnna(), 60);

  // The amount is written straight into the column, so StateChanged has to follow to tell the
  // engine that held figures no longer serve. One row goes from 10 to 110, and the sum from 60 to
  // 160.
  Column("Amount").Values()[std::size_t(anna.Timons().front())] += 100;
  Fin().StateChanged();
  EXPECT_EQ(sumOfAnna(), 160);
  EXPECT_EQ(anna.CalculateRatioAsDouble(*Fin().RatioSum()), 160);
}

TEST_F(EngineTablesTest, RatiosTableOfAColumnWithoutShownSegmentsIsTheTotalRow) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 6, CurFrom, CurTo);
  Load(rows);
  TParameter& managers = Column("Manager");
  // Only the total remains as a row, being both first and last. The emptied list must stay empty:
  // the call may not fill it with segments of its own choice.
  managers.EditClusters().clear();
  TPropertiesArr table;
  Fin().GetRatiosTable(managers, table);
  ASSERT_EQ(table.SegmentValuesInitial().size(), 1u);
  EXPECT_EQ(table.Total(), table.SegmentValuesInitial().front().get());
  EXPECT_TRUE(managers.Clusters().empty());
}

TEST_F(EngineTablesTest, RatiosTableTakesTheViewsTrigger) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 6, CurFrom, CurTo);
  AddRows(rows, "Boris", 2, CurFrom, CurTo);
  Load(rows);
  Fin().SetIsComparePeriods(false);
  // The trigger belongs to the view of the project file; GetRatiosTable picks it up from there,
  // and the table hands back the same object.
  const std::shared_ptr<TKDXTrigger> trigger = FEngine.KdxFile->View()->Trigger();
  trigger->UseTrigger = true;
  trigger->Ratio = Fin().RatioCount()->Name();
  trigger->Condition = TCondition::More;
  // Segments are held against 4 and the total against 100: Anna's 6 passes, Boris's 2 does not,
  // and the total of 8 stays below its own limit.
  trigger->SegmentValue = 4;
  trigger->TotalValue = 100;

  TPropertiesArr table;
  Fin().GetRatiosTable(Column("Manager"), table);
  ASSERT_GE(table.RatioIndex(), 0);
  EXPECT_EQ(table.Ratios()[std::size_t(table.RatioIndex())], Fin().RatioCount());
  EXPECT_EQ(table.KDXTrigger(), trigger);
  ASSERT_EQ(table.SegmentValues().size(), 2u);
  EXPECT_EQ(table.SegmentValues()[0]->Name(), "Anna");
  // The total row is shown although it has not triggered, so its presence in SegmentValues() does
  // not mean a hit.
  EXPECT_EQ(table.SegmentValues()[1], table.Total());
  EXPECT_FALSE(table.Total()->Triggered());

  // The same table object is filled again and must lose its former result: an unknown ratio name
  // gives index -1 and no shown rows, not even the total.
  trigger->Ratio = QStringLiteral("No such ratio");
  Fin().GetRatiosTable(Column("Manager"), table);
  EXPECT_EQ(table.RatioIndex(), -1);
  EXPECT_TRUE(table.SegmentValues().empty());
}

TEST_F(EngineTablesTest, CrossTableCountsTheRowsOfBothSegments) {
  std::vector<TFixtureRow> rows;
  // Two stages for Anna make her total of 6 larger than any single cell. The inner cells with rows
  // are 4, 2, 3 and 5, which makes 14 rows in all.
  AddRows(rows, "Anna", 4, CurFrom, CurTo, 10, "New");
  AddRows(rows, "Anna", 2, CurFrom, CurTo, 10, "Won");
  AddRows(rows, "Boris", 3, CurFrom, CurTo, 10, "Won");
  AddRows(rows, "Vera", 5, CurFrom, CurTo, 10, "Lost");
  Load(rows);
  Fin().SetIsComparePeriods(false);
  TParameter& managers = Column("Manager");
  TParameter& stages = Column("Stage");
  const std::vector<TCluster*> managersBefore = managers.Clusters();
  const std::vector<TCluster*> stagesBefore = stages.Clusters();
  TRatio& count = *Fin().RatioCount();
  // A leftover above any count here; if the table merely raised the maximum, 123 would survive
  // instead of 6.
  count.SetMax(123);
  // The table takes more segments than a column shows, and leaves the column as it was.
  managers.EditClusters().resize(1);

  TCrossArr table;
  Fin().GetCrossTable(table, stages, managers, count);
  EXPECT_EQ(managers.Clusters(), std::vector<TCluster*>{managersBefore.front()});
  EXPECT_EQ(stages.Clusters(), stagesBefore);
  // Cross is a field of the engine's shared rows, not of the table, so it has to be 0 again once
  // the table is done.
  for (const TTimon& timon : Fin().Timons())
    EXPECT_EQ(timon.Cross, 0);

  EXPECT_EQ(table.Columns(), stagesBefore);
  const auto& all = table.SegmentValuesInitial();
  ASSERT_EQ(all.size(), managersBefore.size() + 1);
  // Row 0 is the whole data and cell 0 of a row is that row's own total, so stage c sits in cell c
  // + 1 and manager r in row r + 1.
  const TClusterRatios& header = *all.front();
  EXPECT_EQ(header.Cluster(), &Fin().All());
  ASSERT_EQ(header.Values().size(), stagesBefore.size() + 1);
  for (std::size_t c = 0; c < stagesBefore.size(); ++c)
    EXPECT_EQ(header.Values()[c + 1]->AsDouble(), stagesBefore[c]->Timons().size());

  double largestInner = 0;
  for (std::size_t r = 0; r < managersBefore.size(); ++r) {
    const TClusterRatios& row = *all[r + 1];
    EXPECT_EQ(row.Cluster(), managersBefore[r]);
    ASSERT_EQ(row.Values().size(), stagesBefore.size() + 1);
    EXPECT_EQ(row.Values()[0]->AsDouble(), managersBefore[r]->Timons().size());
    for (std::size_t c = 0; c < stagesBefore.size(); ++c) {
      // Counts the row numbers found in both segments' lists, without help from the table. Anna
      // and Won share 2 rows, Anna and Lost none.
      int both = 0;
      for (int32_t index : managersBefore[r]->Timons()) {
        const auto& stageRows = stagesBefore[c]->Timons();
        both += std::count(stageRows.begin(), stageRows.end(), index);
      }
      EXPECT_EQ(row.Values()[c + 1]->AsDouble(), both)
          << managersBefore[r]->Name().toStdString() << " "
          << stagesBefore[c]->Name().toStdString();
      largestInner = std::max(largestInner, double(both));
    }
  }
  // MaxInClusters covers the inner cells alone, here Vera's 5 lost rows. Max also takes in the row
  // totals, hence Anna's 6 below, but not the corner's 14.
  EXPECT_EQ(count.MaxInClusters(), largestInner);
  // The largest value of the table's segments, not the one before.
  EXPECT_EQ(count.Max(), 6);
  EXPECT_EQ(table.TotalIndex(), 0);
}

TEST_F(EngineTablesTest, CrossTableLeavesItsColumnsAndTheirOthersAsTheyWere) {
  // More managers and stages than the table takes: both get "Others" while it is filled.
  LoadManyManagersAndStages();
  TParameter& managers = Column("Manager");
  TParameter& stages = Column("Stage");
  // One manager shown, the others' rows in "Others".
  managers.SetClustersNumCurrent(1);
  ASSERT_FALSE(managers.Others().Timons().empty());
  // A snapshot by value of what a table may disturb. The defaulted comparison goes member by
  // member and takes the sum exactly, so even a different rounding would count as a change.
  struct TShown {
    std::vector<TCluster*> Segments;
    TRowList OthersRows;
    int32_t OthersCount;
    double OthersSum;
    int BestIncrease;
    int WorstDecrease;
    bool operator==(const TShown&) const = default;
  };
  const auto shown = [](TParameter& AColumn) {
    return TShown{AColumn.Clusters(),          AColumn.Others().Timons(),
                  AColumn.Others().Count(),    AColumn.Others().Sum(),
                  AColumn.BestIncreaseIndex(), AColumn.WorstDecreaseIndex()};
  };
  const TShown managersBefore = shown(managers);
  const TShown stagesBefore = shown(stages);
  // A ratio that fails on every row: its sum column holds texts.
  TRatio failing(&Fin());
  failing.SetName(QStringLiteral("Sum of names"));
  failing.SetRatioType(TRatioType::Sum);
  failing.SetUserSumParameter(&managers);
  // Two columns, and one column against itself; a table that is filled and one that fails.
  for (TParameter* columns : {&stages, &managers}) {
    for (TRatio* ratio : {Fin().RatioCount(), &failing}) {
      const std::string what = columns->Name().toStdString() + ", " + ratio->Name().toStdString();
      TCrossArr table;
      if (ratio == &failing) {
        EXPECT_THROW(Fin().GetCrossTable(table, *columns, managers, *ratio), Exception) << what;
      } else {
        Fin().GetCrossTable(table, *columns, managers, *ratio);
        EXPECT_GT(table.Columns().size(), 50u) << what;
      }
      EXPECT_TRUE(shown(managers) == managersBefore) << what;
      EXPECT_TRUE(shown(stages) == stagesBefore) << what;
    }
  }
}

TEST_F(EngineTablesTest, CrossTableOfColumnsWithOthersAddsUp) {
  // More managers and stages than the table takes: both get "Others".
  const double rowCount = double(LoadManyManagersAndStages());
  Fin().SetIsComparePeriods(false);
  TCrossArr table;
  Fin().GetCrossTable(table, Column("Stage"), Column("Manager"), *Fin().RatioCount());

  const auto& all = table.SegmentValuesInitial();
  const std::size_t columns = table.Columns().size();
  // "Others" stands last in both directions. Its rows in the table cannot be compared with the
  // column's after the call, as the column has its former state back, so the checks below rely on
  // cells adding up.
  ASSERT_EQ(table.Columns().back(), &Column("Stage").Others());
  ASSERT_EQ(all.back()->Cluster(), &Column("Manager").Others());
  const auto value = [&](std::size_t ARow, std::size_t AColumn) {
    return all[ARow]->Values()[AColumn]->AsDouble();
  };
  // Every row lies in one row and one column segment.
  EXPECT_EQ(value(0, 0), rowCount);
  // Whole numbers this small are exact in a double, so plain equality holds: the corner, the
  // column headers and the row totals each come to 120.
  double headers = 0;
  for (std::size_t c = 1; c <= columns; ++c) {
    double column = 0;
    for (std::size_t r = 1; r < all.size(); ++r)
      column += value(r, c);
    EXPECT_EQ(column, value(0, c)) << table.Columns()[c - 1]->Name().toStdString();
    headers += value(0, c);
  }
  EXPECT_EQ(headers, rowCount);
  double rowCells = 0;
  for (std::size_t r = 1; r < all.size(); ++r) {
    double row = 0;
    for (std::size_t c = 1; c <= columns; ++c)
      row += value(r, c);
    EXPECT_EQ(row, value(r, 0)) << all[r]->Name().toStdString();
    rowCells += value(r, 0);
  }
  EXPECT_EQ(rowCells, rowCount);
}

namespace {

// More managers than a recalculation shows, of different amounts: "Others" holds the rest.
class OthersFiguresTest : public EngineTablesTest {
protected:
  // Amounts run from 10 to 69 by manager number, so the sum can tell apart managers with equal row
  // counts, which the count cannot.
  void SetUp() override { LoadManyManagersAndStages(10, 1); }

  TCluster& Others() { return Column("Manager").Others(); }
  // The count and the sum of "Others" from its figures.
  std::pair<double, double> Figures() {
    return {Others().CalculateRatioAsDouble(*Fin().RatioCount()),
            Others().CalculateRatioAsDouble(*Fin().RatioSum())};
  }
  // The same by a loop over its rows of the current period.
  std::pair<double, double> Counted() {
    // Works from the row list and the amounts alone, so outdated figures held by the engine show
    // as a difference. Rows outside the current period are skipped, because the two ratios count
    // that period.
    double count = 0;
    double sum = 0;
    for (const int32_t index : Others().Timons()) {
      if (IsInDayRange(Fin().Timon(index).Time, Fin().CurPeriodFrom(), Fin().CurPeriodTo())) {
        ++count;
        sum += Fin().ParameterMoney()->Values()[std::size_t(index)];
      }
    }
    return {count, sum};
  }
  // Compared before and after a table: if the number has not moved, the held figures were used
  // rather than gathered again.
  int64_t Accumulations() { return Fin().CashFor(Others()).Accumulations(); }
};

} // namespace

TEST_F(OthersFiguresTest, ACrossTableLeavesOthersItsFigures) {
  ASSERT_FALSE(Others().Timons().empty());
  ASSERT_TRUE(Fin().HoldsSegmentCash(&Others()));
  const std::pair<double, double> before = Figures();
  // Read after Figures(), so anything that first reading gathers is already in the number.
  const int64_t accumulations = Accumulations();
  ASSERT_EQ(before, Counted());
  // Both columns widened, and the managers against themselves.
  for (TParameter* columns : {&Column("Stage"), &Column("Manager")}) {
    SCOPED_TRACE(columns->Name().toStdString());
    TCrossArr table;
    Fin().GetCrossTable(table, *columns, Column("Manager"), *Fin().RatioCount());
    ASSERT_TRUE(Fin().HoldsSegmentCash(&Others()));
    EXPECT_EQ(Figures(), before);
    EXPECT_EQ(Figures(), Counted());
    EXPECT_EQ(Accumulations(), accumulations);
  }
}

TEST_F(OthersFiguresTest, AChangeWhileItsColumnIsWidenedRecountsOthers) {
  const std::pair<double, double> before = Figures();
  // Has to be a copy: widening the column changes the list behind Timons(), and the row to edit is
  // picked from the old one.
  const TRowList rows = Others().Timons();
  {
    // The guard puts the shown segments back when the block ends, so the amount changes while
    // "Others" holds other rows. Its figures from before the block are outdated by then and must
    // not simply return.
    const TShownSegmentsGuard shown(Column("Manager"));
    Column("Manager").SetClustersNumCurrent(50);
    ASSERT_NE(Others().Timons(), rows);
    // A row of "Others" as it was gets a new amount.
    Fin().ParameterMoney()->Values()[std::size_t(rows.front())] += 1000;
    Fin().StateChanged();
  }
  const std::pair<double, double> after = Figures();
  EXPECT_EQ(after, Counted());
  // Holds because the fixture's rows all lie in February, so the changed row counts in the current
  // period.
  EXPECT_EQ(after.second, before.second + 1000);
}

TEST_F(EngineTablesTest, CrossTableCellsCarryTheCrossTableRatios) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 4, CurFrom, CurTo, 10, "New");
  AddRows(rows, "Boris", 3, CurFrom, CurTo, 20, "Won");
  Load(rows);
  Fin().SetIsComparePeriods(false);
  TRatio& count = *Fin().RatioCount();
  TRatio& sum = *Fin().RatioSum();
  // All ratios lose the cross-table mark first and the sum alone gets it back, so a cell must
  // carry exactly one additional figure. The count, as the table's main ratio, needs no mark.
  for (const std::shared_ptr<TRatio>& ratio : Fin().Ratios())
    ratio->Controls.Exclude(TRatioControl::rcCrossTable);
  sum.Controls.Include(TRatioControl::rcCrossTable);

  TCrossArr table;
  Fin().GetCrossTable(table, Column("Stage"), Column("Manager"), count);
  for (const std::unique_ptr<TClusterRatios>& row : table.SegmentValuesInitial()) {
    for (const std::unique_ptr<TCellInfo>& cell : row->Values()) {
      ASSERT_EQ(cell->RatiosAdditional().size(), 1u);
      EXPECT_EQ(cell->RatiosAdditional()[0]->Ratio(), &sum);
    }
  }
  // The corner: the whole data's count, and its sum.
  const TCellInfo& corner = *table.SegmentValuesInitial().front()->Values().front();
  // The additional figure covers the cell's own rows: 4 * 10 + 3 * 20 = 100.
  EXPECT_EQ(corner.RatiosAdditional()[0]->AsDouble(), 100);
  // Anna's New cell: 4 rows of 10.
  const auto& all = table.SegmentValuesInitial();
  const auto annaRow =
      std::find_if(all.begin(), all.end(), [](const auto& ARow) { return ARow->Name() == "Anna"; });
  ASSERT_NE(annaRow, all.end());
  const TClusterRatios& anna = **annaRow;
  // The search starts at cell 1, since cell 0, Anna's total, is 4 as well. If no stage cell holds
  // 4, the sum stays 0 and the check below fails.
  double annaNewSum = 0;
  for (std::size_t c = 1; c < anna.Values().size(); ++c)
    if (anna.Values()[c]->AsDouble() == 4)
      annaNewSum = anna.Values()[c]->RatiosAdditional()[0]->AsDouble();
  EXPECT_EQ(annaNewSum, 40);
}

namespace {

// Searches of an engine whose tags hold several values a row.
class EngineSearchTest : public EngineTablesTest {
protected:
  void SetUp() override {
    std::vector<TFixtureRow> rows;
    AddRows(rows, "Anna", 3, CurFrom, CurTo);
    AddRows(rows, "Annabel", 2, CurFrom, CurTo);
    AddRows(rows, "Boris", 4, CurFrom, CurTo);
    // Anna's rows carry two tags, one containing the other, so a search for red meets the same row
    // twice.
    for (TFixtureRow& row : rows)
      row.Tags = row.Manager == "Anna" ? "red|reddish" : row.Manager == "Boris" ? "blue" : "red";
    Load(rows);
    // Splitting makes separate segments of red and reddish; the recalculation after it brings the
    // figures in line with the new segments.
    Fin().SplitMultipleValues();
    Fin().RecalculatePeriods(true);
  }

  int FilteredRows() { return int(Fin().InitialDataFiltered().size()); }
};

} // namespace

TEST_F(EngineSearchTest, SearchFindsSegmentsByPartOfTheirNameIgnoringCase) {
  struct TCase {
    QString Text;
    QString Column;
    std::size_t Rows;
  } cases[] = {
      {"ANN", "Manager", 5},
      {"boris", "Manager", 4},
      // A row in two matching segments counts once.
      {"Red", "Tags", 5},
      {"dish", "Tags", 3},
  };
  // The cases share one engine and get the same SearchCluster object back each time, so a result
  // has to be read before the next search overwrites it.
  for (const TCase& c : cases) {
    TCluster* found = Fin().SetSearchCluster(c.Text, &Column(c.Column));
    ASSERT_NE(found, nullptr) << c.Text.toStdString();
    EXPECT_EQ(found, &Fin().SearchCluster());
    EXPECT_EQ(found->Name(), c.Text);
    EXPECT_EQ(found->Parameter(), &Column(c.Column));
    // For Red, the segment red holds 3 + 2 = 5 rows and reddish 3 of the same; adding them up
    // would give 8.
    EXPECT_EQ(found->Timons().size(), c.Rows) << c.Text.toStdString();
    ASSERT_NE(Fin().FilterTemp(), nullptr);
    EXPECT_EQ(Fin().FilterTemp()->Name(), GlobalStrings.TemporaryFilter);
    EXPECT_EQ(FilteredRows(), int(c.Rows)) << c.Text.toStdString();
  }
}

TEST_F(EngineSearchTest, WithoutAColumnTheFirstColumnWithAMatchIsTaken) {
  // No manager or stage name contains blu, so the match is the tag blue with Boris's 4 rows.
  TCluster* found = Fin().SetSearchCluster("blu", nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Parameter(), &Column("Tags"));
  EXPECT_EQ(found->Timons().size(), 4u);
}

TEST_F(EngineSearchTest, NoMatchLeavesTheTemporaryFilterAndASecondSearchReplacesIt) {
  ASSERT_NE(Fin().SetSearchCluster("Boris", &Column("Manager")), nullptr);
  // Holding the first filter keeps its memory in use, so a later one cannot get the same address
  // and the inequality below is reliable.
  const std::shared_ptr<TFilter> first = Fin().FilterTemp();
  ASSERT_NE(first, nullptr);

  EXPECT_EQ(Fin().SetSearchCluster("nobody", &Column("Manager")), nullptr);
  EXPECT_EQ(Fin().SetSearchCluster("nobody", nullptr), nullptr);
  EXPECT_EQ(Fin().FilterTemp(), first);

  ASSERT_NE(Fin().SetSearchCluster("anna", &Column("Manager")), nullptr);
  EXPECT_NE(Fin().FilterTemp(), first);
  // Part of a name is enough, so anna takes in Annabel too: 3 + 2 = 5.
  EXPECT_EQ(FilteredRows(), 5);
}

TEST_F(EngineSearchTest, EmptyTextDetachesTheSearchSegment) {
  TParameter& managers = Column("Manager");
  ASSERT_NE(Fin().SetSearchCluster("Anna", &managers), nullptr);
  managers.SetIsSearchFiltered(true);
  // Put into the shown list by hand, so the empty search has a pointer to remove; left there, it
  // would be a shown segment without a column or rows.
  managers.EditClusters().push_back(&Fin().SearchCluster());

  EXPECT_EQ(Fin().SetSearchCluster("", &managers), nullptr);
  EXPECT_FALSE(managers.IsSearchFiltered());
  EXPECT_EQ(Fin().SearchCluster().Parameter(), nullptr);
  EXPECT_TRUE(Fin().SearchCluster().Timons().empty());
  EXPECT_EQ(
      std::count(managers.Clusters().begin(), managers.Clusters().end(), &Fin().SearchCluster()),
      0);
}

TEST_F(EngineTablesTest, TablesThatFailLeaveTheColumnsShownSegments) {
  std::vector<TFixtureRow> rows;
  AddRows(rows, "Anna", 4, CurFrom, CurTo, 10, "New");
  AddRows(rows, "Boris", 3, CurFrom, CurTo, 20, "Won");
  Load(rows);
  // A ratio that adds itself: its calculation raises.
  auto cycle = std::make_shared<TRatio>(&Fin());
  cycle->SetName(QStringLiteral("Cycle"));
  cycle->SetFunc(TRatioFunc::Plus);
  cycle->SetRatio1(cycle);
  cycle->SetRatio2(cycle);
  // The mark and the place in Ratios() bring the ratio into the ratios table; the cross table gets
  // it as an argument.
  cycle->Controls.Include(TRatioControl::rcFastPivot);
  Fin().Ratios().push_back(cycle);
  TParameter& managers = Column("Manager");
  TParameter& stages = Column("Stage");
  // Fewer segments shown than the tables take.
  managers.EditClusters().resize(1);
  const std::vector<TCluster*> managersBefore = managers.Clusters();
  const std::vector<TCluster*> stagesBefore = stages.Clusters();
  // Asserted first: if the ratio did not raise by itself, the checks below would say nothing about
  // the state after a failure.
  ASSERT_THROW(Fin().CreateCellInfo(Fin().All(), *cycle), Exception);

  TPropertiesArr table;
  EXPECT_THROW(Fin().GetRatiosTable(managers, table), Exception);
  EXPECT_EQ(managers.Clusters(), managersBefore);
  TCrossArr cross;
  // A table that succeeds replaces Max with its own largest value; one that fails has to give back
  // what was there, here 7.
  cycle->SetMax(7);
  EXPECT_THROW(Fin().GetCrossTable(cross, stages, managers, *cycle), Exception);
  EXPECT_EQ(managers.Clusters(), managersBefore);
  EXPECT_EQ(stages.Clusters(), stagesBefore);
  EXPECT_EQ(cycle->Max(), 7);
  for (const TTimon& timon : Fin().Timons())
    EXPECT_EQ(timon.Cross, 0);
}
