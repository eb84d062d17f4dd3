/*
 * Checks what the editor asks of a loaded engine: its columns with their segments, the column
 * behind a plan, the condition row for a selected column, and the ratios and columns offered when
 * a ratio is built. The fixture loads MarchDeals into a new engine for each test, so a ratio added
 * in one test is not carried in the fixture to the next.
 */
#include "EditorEngine.h"

#include "EditorTestSupport.h"
#include "EngineFixture.h"
#include "KDXRatio.h"
#include "Parameter.h"

#include <gtest/gtest.h>

namespace {

class EditorEngineTest : public testing::Test {
protected:
  // FEngine is a member and so is fully built before this body runs; loading has to wait for that.
  EditorEngineTest() { LoadFixture(*FEngine.Fin, MarchDeals); }
  TFinance& Fin() { return *FEngine.Fin; }

  TFixtureEngine FEngine;
};

TEST_F(EditorEngineTest, ColumnsComeInDataOrderWithTheirSegments) {
  const std::vector<TEditorColumn> columns = EditorColumns(Fin());
  QStringList names;
  for (const TEditorColumn& column : columns)
    names << column.Name;
  EXPECT_EQ(names, FixtureTitles);
  const TEditorColumn* manager = FindEditorColumn(columns, QStringLiteral("Manager"));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Type, TParameterType::ptString);
  EXPECT_TRUE(manager->Segments.contains(QStringLiteral("Anna")));
  EXPECT_TRUE(manager->Segments.contains(QStringLiteral("Boris")));
  EXPECT_EQ(FindEditorColumn(columns, QStringLiteral("Date"))->Type, TParameterType::ptDate);

  // A plan's column is found by name among all columns; a lost column has none.
  EXPECT_EQ(PlanColumn(Fin(), QStringLiteral("Manager"))->Name, QStringLiteral("Manager"));
  EXPECT_FALSE(PlanColumn(Fin(), QStringLiteral("Region")).has_value());
}

// Manager sits at index 1 of ParametersInitial and gives row 1. A null column and the time
// parameter both give row 0.
TEST_F(EditorEngineTest, TheSelectedColumnPicksItsConditionsRowButTheDateColumnDoesNot) {
  const auto& initial = Fin().ParametersInitial();
  const int manager = 1;
  ASSERT_EQ(initial[manager]->Name(), QStringLiteral("Manager"));
  EXPECT_EQ(ConditionRowOfColumn(Fin(), initial[manager].get()), manager);
  EXPECT_EQ(ConditionRowOfColumn(Fin(), nullptr), 0);
  ASSERT_NE(Fin().ParameterTime(), nullptr);
  EXPECT_EQ(ConditionRowOfColumn(Fin(), Fin().ParameterTime()), 0);
}

TEST_F(EditorEngineTest, OnlyOtherEnginesOwnUserRatiosCanBeLinked) {
  // RatioChoices receives just Fin(), yet it has to find Margin here, so this engine must stay
  // alive until that call. Own belongs to the asking engine and must stay out of Linked, hence
  // exactly one entry.
  TFixtureEngine other;
  LoadFixture(*other.Fin, MarchDeals);
  other.Fin->SetProjectName(QStringLiteral("Other.kdx"));
  other.Fin->AddCustomRatio(MakeRatio(QStringLiteral("Margin")));
  Fin().AddCustomRatio(MakeRatio(QStringLiteral("Own")));

  const TRatioChoices choices = RatioChoices(Fin(), {QStringLiteral("Sum")});
  ASSERT_EQ(choices.Linked.size(), 1u);
  EXPECT_EQ(choices.Linked[0].Project, QStringLiteral("Other.kdx"));
  EXPECT_EQ(choices.Linked[0].Ratio, QStringLiteral("Margin"));
  EXPECT_EQ(choices.Columns, FixtureTitles);
  EXPECT_TRUE(choices.SumColumns.contains(QStringLiteral("Amount")));
  EXPECT_TRUE(choices.TimeColumns.contains(QStringLiteral("Date")));
  EXPECT_EQ(choices.PlanFigures, QStringList{QStringLiteral("Sum")});
  EXPECT_TRUE(EngineRatioNames(Fin()).contains(QStringLiteral("Own")));
}

} // namespace
