/*
 * Checks what happens when the editor opens: StartEditing fills in missing settings and adds a
 * plan, but only in the session, so the file changes on commit and not before. A second test runs
 * the filter functions on a project without filters.
 */
#include "EditorStart.h"
#include "EditorFilters.h"
#include "EditorRenames.h"
#include "EditorTestSupport.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorStart, OpeningPreparesTheCopyOnlySoCancelLeavesTheFileAsItWas) {
  const auto file = MakeProject();
  // A scoring project without base values: opening has to supply 10 and 0 for them.
  file->Kernel()->Rating()->RatingType = TRatingType::SCORING;
  file->Kernel()->ScoringBaseProbability = NoValueFloat;
  file->Kernel()->ScoringBaseSum = NoValueFloat;
  const QString before = file->AsText();
  const std::vector<TEditorColumn> columns{
      {GlobalStrings.Responsible, TParameterType::ptString, {"Anna", "Boris"}}};
  {
    TEditorSession session(*file, RussianFormat());
    const TEditorStart start = StartEditing(session, columns);
    // Row 1 is "Won", the filter of the working view.
    EXPECT_EQ(start.ShownFilter, 1);
    ASSERT_NE(start.Plan, nullptr);
    EXPECT_EQ(start.Plan->Name, GlobalStrings.Responsible);
    EXPECT_EQ(session.ScoringBaseProbability, 10);
    EXPECT_EQ(session.ScoringBaseSum, 0);
    RenameFilter(session, 1, QStringLiteral("Closed"));
  }
  EXPECT_EQ(file->AsText(), before);

  // The same preparation once more, now committed, so the values and the plan arrive in the file.
  TEditorSession session(*file, RussianFormat());
  StartEditing(session, columns);
  session.Commit();
  EXPECT_EQ(file->Kernel()->ScoringBaseProbability, 10);
  EXPECT_EQ(file->Code()->Plans()->Count(), 1);
}

TEST(EditorStart, WithoutFiltersOnlyAddActs) {
  const auto file = MakeProject();
  file->Filters()->Clear();
  file->Code()->CustomRatios()->Clear();
  TEditorSession session(*file, EnglishFormat());
  const TEditorStart start = StartEditing(session, {});
  EXPECT_EQ(start.ShownFilter, -1);
  EXPECT_EQ(start.Plan, nullptr);
  // The row is -1, and every function that takes a row must refuse it or do nothing.
  const int none = start.ShownFilter;
  EXPECT_EQ(CopyFilter(session, none, QStringLiteral("x")), -1);
  EXPECT_FALSE(RenameFilter(session, none, QStringLiteral("x")));
  EXPECT_EQ(DeleteFilter(session, none), TFilterDelete::NotAllowed);
  EXPECT_FALSE(MoveFilterUp(session, none));
  EXPECT_FALSE(MoveFilterDown(session, none));
  ClearFilter(session, none);
  FinishFilters(session, none);
  EXPECT_TRUE(session.Filters().IsEmpty());
  // Adding needs no row to start from, so it works on the empty list and returns row 0.
  EXPECT_EQ(AddFilter(session, NewFilterName(session)), 0);
}

} // namespace
