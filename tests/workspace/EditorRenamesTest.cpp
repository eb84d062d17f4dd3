/*
 * Checks that renaming a filter, ratio, plan figure or view also changes the fields that refer to
 * it by name, and nothing else. A builder plants such references throughout a project; each case
 * then renames one thing in a new session and reads the affected fields through small accessor
 * functions. Refused renames are committed and the saved text is compared with that of an
 * untouched project. The last test covers ratio names that are taken or empty.
 */
#include "EditorRenames.h"
#include "EditorTestSupport.h"
#include "ovConstants.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using TPlace = std::function<QString&(TEditorSession&)>;

// Found by position and not by name, because the view cases change the name itself.
TKDXView& Weekly(TEditorSession& ASession) {
  return *ASession.Views().Elements(1);
}

// Needs the plan added by ProjectWithReferences; the basic project has none.
TKDXPlanParam& Plan(TEditorSession& ASession) {
  return *ASession.Plans().Elements(0);
}

// Every place that names a filter, a ratio, a plan figure or a view.
std::unique_ptr<TKDXKdxFile> ProjectWithReferences() {
  // The basic project already has some references: "Share" uses "Revenue" and the filter "Won",
  // the first view shows "Won", and "Weekly" is the active view.
  auto file = MakeProject();
  TKDXCode& code = *file->Kernel()->Code();
  // Element 2 is "Lost", which now depends on "Won".
  code.Filters()->Elements(2)->InheritsFilter = QStringLiteral("Won");
  file->Kernel()->ScoringRatio = QStringLiteral("Revenue");
  code.Plan()->Ratio3 = QStringLiteral("Revenue");
  code.Plan()->Add(std::make_shared<TKDXRow>()); // an empty list keeps nothing in the file
  TKDXRatio& share = *code.CustomRatios()->Elements(1);
  share.Ratio2 = QStringLiteral("Revenue");
  share.Plan = QStringLiteral("Manager");
  share.PlanRatio = QStringLiteral("Sum");
  // A counterexample: this ratio uses a figure also called "Sum", but of the plan "Region".
  // Renaming "Sum" in "Manager" must leave it alone.
  auto other = MakeRatio(QStringLiteral("Other plan"));
  other->Plan = QStringLiteral("Region");
  other->PlanRatio = QStringLiteral("Sum");
  code.CustomRatios()->Add(other);

  auto plan = std::make_shared<TKDXPlanParam>();
  plan->Name = QStringLiteral("Manager");
  plan->PlanRatios()->FromStringList({QStringLiteral("Sum"), QStringLiteral("Count")});
  auto segment = std::make_shared<TKDXPlanSegment>();
  segment->Name = QStringLiteral("Total");
  // The segment has its own list of the same figure names, which must stay in step with the plan's
  // list.
  segment->PlanValues()->FromStringList({QStringLiteral("Sum"), QStringLiteral("Count")});
  plan->PlanSegments()->Add(segment);
  code.Plans()->Add(plan);

  TKDXView& weekly = *file->Views()->Elements(1);
  weekly.Filter = QStringLiteral("Won");
  weekly.ChartRatio = QStringLiteral("Revenue");
  // Here the name is followed by a suffix, so a plain comparison with "Revenue" would miss it. A
  // rename has to replace the name and keep the suffix.
  weekly.ScoringRatio = QStringLiteral("Revenue") + GlobalStrings.CommaChange;
  // "Share" must stay as it is, and the second entry carries the English suffix whatever
  // GlobalStrings holds, so both spellings have to be recognised.
  weekly.ChartRatios()->FromStringList(
      {QStringLiteral("Share"), QStringLiteral("Revenue") + GlobalStringsEnglish.CommaChange});
  weekly.RatioViews()->FromStringList({QStringLiteral("Revenue")});
  weekly.Trigger()->Ratio = QStringLiteral("Revenue");
  weekly.CrossTable()->Ratios = QStringLiteral("Revenue") + GlobalStrings.CommaChange;
  return file;
}

// One rename with all the fields to look at afterwards. The places are functions and not
// references because each case gets its own session, which does not exist yet when the table is
// built.
struct TRenameCase {
  // Printed when a check fails, to tell which case it was.
  const char* What;
  // Returns true when the session was changed.
  std::function<bool(TEditorSession&)> Rename;
  // Pairs an accessor with the text expected after the rename; some texts are unchanged on
  // purpose.
  std::vector<std::pair<TPlace, QString>> Places;
};

TEST(EditorRenames, EveryPlaceThatNamedTheThingFollows) {
  const QString change = GlobalStrings.CommaChange;
  const TRenameCase cases[] = {
      {"filter",
       [](TEditorSession& s) { return RenameFilter(s, 1, QStringLiteral("Closed")); },
       {{[](TEditorSession& s) -> QString& { return s.Filters().Elements(1)->Name; }, "Closed"},
        {[](TEditorSession& s) -> QString& { return s.Ratios().Elements(1)->Filter; }, "Closed"},
        {[](TEditorSession& s) -> QString& { return s.Filters().Elements(2)->InheritsFilter; },
         "Closed"},
        {[](TEditorSession& s) -> QString& { return s.WorkingView()->Filter; }, "Closed"},
        {[](TEditorSession& s) -> QString& { return Weekly(s).Filter; }, "Closed"}}},
      {"ratio",
       [](TEditorSession& s) { return RenameRatio(s, 0, QStringLiteral("Sales")); },
       {{[](TEditorSession& s) -> QString& { return s.Ratios().Elements(0)->Name; }, "Sales"},
        {[](TEditorSession& s) -> QString& { return s.Ratios().Elements(1)->Ratio1; }, "Sales"},
        {[](TEditorSession& s) -> QString& { return s.Ratios().Elements(1)->Ratio2; }, "Sales"},
        {[](TEditorSession& s) -> QString& { return s.ScoringRatio; }, "Sales"},
        {[](TEditorSession& s) -> QString& { return s.Code().Plan()->Ratio3; }, "Sales"},
        {[](TEditorSession& s) -> QString& { return Weekly(s).ChartRatio; }, "Sales"},
        {[](TEditorSession& s) -> QString& { return Weekly(s).ScoringRatio; }, "Sales" + change},
        {[](TEditorSession& s) -> QString& { return Weekly(s).ChartRatios()->Elements(0)->Name; },
         "Share"},
        {[](TEditorSession& s) -> QString& { return Weekly(s).ChartRatios()->Elements(1)->Name; },
         "Sales" + GlobalStringsEnglish.CommaChange},
        {[](TEditorSession& s) -> QString& { return Weekly(s).RatioViews()->Elements(0)->Name; },
         "Sales"},
        {[](TEditorSession& s) -> QString& { return Weekly(s).Trigger()->Ratio; }, "Sales"},
        {[](TEditorSession& s) -> QString& { return Weekly(s).CrossTable()->Ratios; },
         "Sales" + change}}},
      {"plan figure",
       [](TEditorSession& s) { return RenamePlanFigure(s, Plan(s), 1, QStringLiteral("Money")); },
       {{[](TEditorSession& s) -> QString& { return Plan(s).PlanRatios()->Elements(0)->Name; },
         "Money"},
        {[](TEditorSession& s) -> QString& {
           // Plan figures are counted from 1 here: the rename passes 1 and changes element 0,
           // "Sum".
           return Plan(s).PlanSegments()->Elements(0)->PlanValues()->Elements(0)->Name;
         },
         "Money"},
        {[](TEditorSession& s) -> QString& {
           // The neighbouring figure was not renamed and keeps its name.
           return Plan(s).PlanSegments()->Elements(0)->PlanValues()->Elements(1)->Name;
         },
         "Count"},
        {[](TEditorSession& s) -> QString& { return s.Ratios().Elements(1)->PlanRatio; }, "Money"},
        {[](TEditorSession& s) -> QString& { return s.Ratios().Elements(2)->PlanRatio; }, "Sum"}}},
      {"plan figure to a taken name",
       [](TEditorSession& s) { return RenamePlanFigure(s, Plan(s), 1, QStringLiteral("Count")); },
       {{[](TEditorSession& s) -> QString& { return Plan(s).PlanRatios()->Elements(0)->Name; },
         "Count2"},
        {[](TEditorSession& s) -> QString& {
           // "Count" is already taken, so the figure becomes "Count2". The references must receive
           // this final name and not the one asked for, or they would point at the other figure.
           return Plan(s).PlanSegments()->Elements(0)->PlanValues()->Elements(0)->Name;
         },
         "Count2"},
        {[](TEditorSession& s) -> QString& { return s.Ratios().Elements(1)->PlanRatio; },
         "Count2"}}},
      {"view",
       [](TEditorSession& s) { return RenameView(s, 1, QStringLiteral("Monthly")); },
       {{[](TEditorSession& s) -> QString& { return Weekly(s).Name; }, "Monthly"},
        {[](TEditorSession& s) -> QString& { return s.Views().ActiveView; }, "Monthly"}}},
      {"view to a taken name",
       [](TEditorSession& s) { return RenameView(s, 1, WorkingViewName()); },
       {{[](TEditorSession& s) -> QString& { return Weekly(s).Name; }, WorkingViewName() + "2"},
        {[](TEditorSession& s) -> QString& { return s.Views().ActiveView; },
         WorkingViewName() + "2"}}},
  };
  for (const TRenameCase& c : cases) {
    // A new project for each case, so that no rename builds on the result of another.
    const auto file = ProjectWithReferences();
    TEditorSession session(*file, EnglishFormat());
    EXPECT_TRUE(c.Rename(session)) << c.What;
    // The position in the list is printed because the accessors have no names of their own.
    for (std::size_t i = 0; i < c.Places.size(); ++i)
      EXPECT_EQ(c.Places[i].first(session), c.Places[i].second) << c.What << ", place " << i;
  }
}

TEST(EditorRenames, CancelledUnchangedOrRefusedRenamesChangeNothing) {
  // No text stands for a cancelled dialog. The others pass the present name, a row outside the
  // list, figure row 0, which is no figure since they count from 1, or view row 0, the working
  // view, whose name is fixed.
  const std::function<bool(TEditorSession&)> renames[] = {
      [](TEditorSession& s) { return RenameFilter(s, 1, std::nullopt); },
      [](TEditorSession& s) { return RenameFilter(s, 1, QStringLiteral("Won")); },
      [](TEditorSession& s) { return RenameFilter(s, 7, QStringLiteral("x")); },
      [](TEditorSession& s) { return RenameRatio(s, 0, QStringLiteral("Revenue")); },
      [](TEditorSession& s) { return RenameRatio(s, -1, QStringLiteral("x")); },
      [](TEditorSession& s) { return RenamePlanFigure(s, Plan(s), 0, QStringLiteral("x")); },
      [](TEditorSession& s) { return RenamePlanFigure(s, Plan(s), 3, QStringLiteral("x")); },
      [](TEditorSession& s) { return RenamePlanFigure(s, Plan(s), 1, std::nullopt); },
      [](TEditorSession& s) { return RenamePlanFigure(s, Plan(s), 2, QStringLiteral("Count")); },
      [](TEditorSession& s) { return RenameView(s, 0, QStringLiteral("Mine")); },
      [](TEditorSession& s) { return RenameView(s, 1, QStringLiteral("Weekly")); },
      [](TEditorSession& s) { return RenameView(s, 2, QStringLiteral("x")); },
  };
  for (const auto& rename : renames) {
    const auto file = ProjectWithReferences();
    TEditorSession session(*file, EnglishFormat());
    EXPECT_FALSE(rename(session));
    // Committed although nothing should have changed: a stray edit would otherwise stay in the
    // session and never reach the text compared below.
    session.Commit();
    // Built by the same steps as the first project, so the two texts can differ only through the
    // rename or the commit.
    const auto untouched = ProjectWithReferences();
    EXPECT_EQ(file->AsText(), untouched->AsText());
  }
}

TEST(EditorRenames, ARatioNameIsMadeFreeAmongTheOthersAndAnEmptyNameMovesNoReference) {
  const auto file = ProjectWithReferences();
  TEditorSession session(*file, EnglishFormat());
  // Row 1 is already called "Share", so row 0 becomes "Share2", and the reference in row 1
  // follows.
  EXPECT_TRUE(RenameRatio(session, 0, QStringLiteral("Share")));
  EXPECT_EQ(session.Ratios().Elements(0)->Name, QStringLiteral("Share2"));
  EXPECT_EQ(session.Ratios().Elements(1)->Ratio1, QStringLiteral("Share2"));
  // An empty name is accepted, but references keep the old text; emptying them would lose what the
  // other ratio was built on.
  EXPECT_TRUE(RenameRatio(session, 0, QString()));
  EXPECT_EQ(session.Ratios().Elements(0)->Name, QString());
  EXPECT_EQ(session.Ratios().Elements(1)->Ratio1, QStringLiteral("Share2"));
  // Row 2 has this name already, so nothing changes and the result is false.
  EXPECT_FALSE(RenameRatio(session, 2, QStringLiteral("Other plan")));
}

} // namespace
