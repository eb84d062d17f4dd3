/*
 * Checks the life of an editing session: it works on copies, dropping it leaves the file alone,
 * and a commit puts the copies in place of the file's elements. A shared helper makes edits of
 * many kinds, and the tests compare the file's text or single fields before and after. A commit
 * hands back the replaced parts, and a session can be committed only once.
 */
#include "EditorConditions.h"
#include "EditorFilters.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Edits of every kind the session holds.
void EditEverything(TEditorSession& ASession) {
  ASession.Filters().Elements(1)->Name = QStringLiteral("Closed");
  // The filter "All" has no condition yet, so asking for the "City" row creates one, which is
  // found later as its element 0.
  ConditionOfRow(*ASession.Filters().Elements(0), QStringLiteral("City")).Exclude = true;
  ASession.Ratios().Elements(0)->Value1 = 5;
  ASession.Plans().Add(std::make_shared<TKDXPlanParam>());
  ASession.Views().Elements(1)->Comment = QStringLiteral("edited");
  ASession.Views().ActiveView = WorkingViewName();
  ASession.ScoringBaseProbability = 42;
  ASession.ScoringRatio = QStringLiteral("Share");
  AddFilter(ASession, QStringLiteral("New filter"));
}

TEST(EditorSession, DiscardLeavesTheSavedProjectByteIdentical) {
  const auto file = MakeProject();
  const QString before = file->AsText();
  {
    // The inner block ends the session without a commit, which is how edits are discarded.
    TEditorSession session(*file, EnglishFormat());
    EditEverything(session);
  }
  EXPECT_EQ(file->AsText(), before);
}

TEST(EditorSession, CommitPutsEveryEditInPlaceAndKeepsTheReplacedElementsAlive) {
  const auto file = MakeProject();
  // Holds the old filter to show that a commit swaps elements and does not write into them.
  const std::shared_ptr<TKDXFilter> oldWon = file->Filters()->Elements(1);
  TEditorSession session(*file, EnglishFormat());
  EditEverything(session);
  // Before the commit the file still shows the old name.
  EXPECT_EQ(file->Filters()->Elements(1)->Name, QStringLiteral("Won"));

  // The result owns the old code and views, so pointers into them stay valid for as long as it is
  // kept.
  const TEditorReplaced replaced = session.Commit();

  EXPECT_EQ(file->Filters()->Count(), 4);
  EXPECT_EQ(file->Filters()->Elements(1)->Name, QStringLiteral("Closed"));
  EXPECT_TRUE(file->Filters()->Elements(0)->Parameters()->Elements(0)->Exclude);
  EXPECT_EQ(file->Code()->CustomRatios()->Elements(0)->Value1, 5);
  EXPECT_EQ(file->Code()->Plans()->Count(), 1);
  EXPECT_EQ(file->Views()->Elements(1)->Comment, QStringLiteral("edited"));
  EXPECT_EQ(file->Views()->ActiveView, WorkingViewName());
  EXPECT_EQ(file->Kernel()->ScoringBaseProbability, 42);
  EXPECT_EQ(file->Kernel()->ScoringRatio, QStringLiteral("Share"));
  // What the engine was built from is still there, unchanged, until it is rebuilt.
  EXPECT_EQ(replaced.Code->Filters()->Elements(1), oldWon);
  EXPECT_EQ(oldWon->Name, QStringLiteral("Won"));
  EXPECT_EQ(replaced.Views->ActiveView, QStringLiteral("Weekly"));
  EXPECT_ANY_THROW(session.Commit());
}

TEST(EditorSession, CommitWithoutEditsSavesTheSameBytes) {
  const auto file = MakeProject();
  const QString before = file->AsText();
  TEditorSession(*file, EnglishFormat()).Commit();
  EXPECT_EQ(file->AsText(), before);
}

TEST(EditorSession, AProjectWithoutKernelGetsOneOnCommitOnly) {
  TKDXKdxFile file;
  // Even without a kernel the session opens, with no filter to show, and can be edited.
  file.SetKernel(nullptr);
  TEditorSession session(file, EnglishFormat());
  EXPECT_EQ(FilterShownAtOpen(session), -1);
  AddFilter(session, QStringLiteral("Filter"));
  EXPECT_EQ(file.Kernel(), nullptr);
  session.Commit();
  ASSERT_NE(file.Filters(), nullptr);
  EXPECT_EQ(file.Filters()->Elements(0)->Name, QStringLiteral("Filter"));
}

} // namespace
