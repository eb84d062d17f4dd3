/*
 * Exercises the plan table of the editor: which plan opens, how its grid is filled, and what
 * editing, renaming and clearing do to the stored plan. A plan belongs to a column by name and
 * holds segments as rows and figures as columns, with the rows Total and Default ahead of the
 * others. Tests change the plan through the editor functions and then mostly read it back through
 * FillPlan. The session uses the Russian format, so numbers appear with a comma.
 */
#include "EditorPlans.h"
#include "EditorRenames.h"
#include "EditorTestSupport.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

namespace {

QStringList SegmentNames(const TKDXPlanParam& APlan) {
  QStringList names;
  APlan.PlanSegments()->FillStringList(names);
  return names;
}

// Makes a text column with the segments s0 up to s(ASegments-1); with 0 the column has none.
TEditorColumn Column(const QString& AName, int ASegments) {
  TEditorColumn column{AName, TParameterType::ptString, {}};
  for (int i = 0; i < ASegments; ++i)
    column.Segments << QStringLiteral("s%1").arg(i);
  return column;
}

class EditorPlansTest : public testing::Test {
protected:
  std::unique_ptr<TKDXKdxFile> FFile = MakeProject();
  TEditorSession FSession{*FFile, RussianFormat()};
};

// The responsible column wins although Stage comes first. Its grid has nine columns, the name and
// eight figures, and five rows: Total, Default and s0 to s2, so s2 is row 4. Preparing again must
// return the plan already there and not add a second one.
TEST_F(EditorPlansTest, OpeningWithoutPlansMakesTheStandardPlanOfTheResponsibleColumn) {
  const std::vector<TEditorColumn> columns{Column("Stage", 2), Column("responsible", 3)};
  TKDXPlanParam* plan = PreparePlans(FSession, columns);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->Name, QStringLiteral("responsible"));
  const TPlanGrid grid = FillPlan(FSession, *plan, &columns[1]);
  EXPECT_EQ(grid.Headers,
            (QStringList{"Name", GlobalStrings.Sum, GlobalStrings.Count, GlobalStrings.Others,
                         "Plan 2", "Plan 3", "Plan 4", "Plan 5", "Plan 6"}));
  ASSERT_EQ(grid.Rows.size(), 5u);
  EXPECT_EQ(grid.Rows[0], (QStringList{GlobalStrings.Total, "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(grid.Rows[1][0], GlobalStrings.Default);
  EXPECT_EQ(grid.Rows[4][0], QStringLiteral("s2"));
  EXPECT_EQ(PreparePlans(FSession, columns), plan);
  EXPECT_EQ(FSession.Plans().Count(), 1);
}

// The empty column list is tried first, while there is still no plan to return. A column without
// segments is good enough to get a plan.
TEST_F(EditorPlansTest, AnEngineWithoutResponsibleTakesTheFirstColumnAndNoColumnsNoPlan) {
  EXPECT_EQ(PreparePlans(FSession, {}), nullptr);
  EXPECT_TRUE(FSession.Plans().IsEmpty());
  EXPECT_EQ(PreparePlans(FSession, {Column("Stage", 0)})->Name, QStringLiteral("Stage"));
}

// The limit of 51 rows applies when a plan is made from its column, not when it is shown: 150
// segments added afterwards give 51 + 150 = 201 rows. Choosing the same column again returns the
// same object, compared by address.
TEST_F(EditorPlansTest, AColumnWith80SegmentsGivesANewPlan51RowsAndBigPlansKeepEveryRow) {
  const TEditorColumn deals = Column("Deal", 80);
  TKDXPlanParam& plan = ChoosePlanColumn(FSession, QStringLiteral("Deal"));
  EXPECT_EQ(FillPlan(FSession, plan, &deals).Rows.size(), 51u);
  EXPECT_EQ(&ChoosePlanColumn(FSession, QStringLiteral("Deal")), &plan);
  for (int i = 0; i < 150; ++i)
    plan.PlanSegments()->Add(std::make_shared<TKDXPlanSegment>());
  EXPECT_EQ(FillPlan(FSession, plan, &deals).Rows.size(), 201u);
}

TEST_F(EditorPlansTest, CellsStoreNamesAfterTheFixedRowsAndNumbersOrTheMarker) {
  TKDXPlanParam& plan = AddDefaultPlanParam(FSession, QStringLiteral("Manager"));
  plan.PlanSegments()->Add(std::make_shared<TKDXPlanSegment>());
  // Rows 0 and 1 are fixed, so their names cannot be edited, but their numbers can. The segment
  // added above is row 2, which makes row 3 the first one past the end; column 9 is past the eight
  // figures. Unreadable text such as "abc" still counts as stored, because it puts the marker in
  // the cell.
  const struct {
    int Row, Column;
    QString Text;
    bool Stored;
  } edits[] = {{0, 0, "Renamed", false}, {1, 0, "Renamed", false}, {2, 0, "Anna", true},
               {0, 1, "12,5", true},     {0, 2, "7.5", true},      {0, 3, "abc", true},
               {1, 1, "", true},         {2, 9, "1", false},       {3, 1, "1", false}};
  for (const auto& e : edits)
    EXPECT_EQ(EditPlanCell(FSession, plan, e.Row, e.Column, e.Text), e.Stored)
        << e.Row << "," << e.Column;
  const TPlanGrid grid = FillPlan(FSession, plan, nullptr);
  // The 7.5 typed with a point comes back with the comma of the session's format, and the marker
  // shows as an empty cell.
  EXPECT_EQ(grid.Rows[0].mid(0, 4), (QStringList{GlobalStrings.Total, "12,5", "7,5", ""}));
  EXPECT_EQ(grid.Rows[1].mid(0, 2), (QStringList{GlobalStrings.Default, ""}));
  EXPECT_EQ(grid.Rows[2][0], QStringLiteral("Anna"));
  const TKDXPlanValues& values = *plan.PlanSegments()->Elements(0)->PlanValues();
  EXPECT_EQ(values.GetByName(GlobalStrings.Others)->Value, NoValueFloat);
  EXPECT_EQ(plan.PlanSegments()->Elements(1)->PlanValues()->Elements(0)->Value, NoValueFloat);
}

// Column 1 is the Sum figure, and Count is already the name of column 2. The 10 must still appear
// under the new header, so the rename has to reach the segments' values as well as the figure.
TEST_F(EditorPlansTest, AFigureRenamedToATakenNameGetsTheSuffixInHeaderAndValues) {
  TKDXPlanParam& plan = AddDefaultPlanParam(FSession, QStringLiteral("Manager"));
  EditPlanCell(FSession, plan, 0, 1, QStringLiteral("10"));
  EXPECT_TRUE(RenamePlanFigure(FSession, plan, 1, GlobalStrings.Count));
  const TPlanGrid grid = FillPlan(FSession, plan, nullptr);
  EXPECT_EQ(grid.Headers[1], GlobalStrings.Count + u'2');
  EXPECT_EQ(grid.Rows[0][1], QStringLiteral("10"));
}

TEST_F(EditorPlansTest, ClearKeepsTheFixedRowsAndSegmentsStillInTheData) {
  TKDXPlanParam& plan = AddDefaultPlanParam(FSession, QStringLiteral("Stage"));
  for (const char* name : {"▲ won", "Lost", "▼ Open", "Gone"}) {
    auto segment = std::make_shared<TKDXPlanSegment>();
    segment->Name = QString::fromUtf8(name);
    plan.PlanSegments()->Add(segment);
  }
  // Without a column there is nothing to compare with, so no segment is dropped: two fixed rows
  // and four added ones remain.
  ClearPlan(plan, nullptr);
  EXPECT_EQ(plan.PlanSegments()->Count(), 6);
  const TEditorColumn stage{"Stage", TParameterType::ptString, {"Won", "open", "New"}};
  // Matching ignores case and the leading arrow, so "▲ won" is kept for Won and "▼ Open" for open,
  // both with their names unchanged. Lost and Gone are dropped, and New is not added.
  ClearPlan(plan, &stage);
  EXPECT_EQ(SegmentNames(plan),
            (QStringList{GlobalStrings.Total, GlobalStrings.Default, QString::fromUtf8("▲ won"),
                         QString::fromUtf8("▼ Open")}));
}

} // namespace
