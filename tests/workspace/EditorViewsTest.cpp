/*
 * Checks the editor's table of views and their triggers: the cells shown, the drop-downs, typed
 * text, and adding, deleting and moving rows. Each test changes the session's views by row number
 * and reads them back from the session, never from the file. The working view starts in row 0 and
 * can be neither renamed nor deleted.
 */
#include "EditorViews.h"
#include "EditorTestSupport.h"
#include "ovConstants.h"
#include "ovTypes.h"

#include <gtest/gtest.h>

namespace {

class EditorViewsTest : public testing::Test {
protected:
  std::unique_ptr<TKDXKdxFile> FFile = MakeProject();
  TEditorSession FSession{*FFile, RussianFormat()};
  // Stands for the ratio names a caller passes in; they are offered unchanged as the entries of
  // the Ratio column.
  const QStringList FRatios{"Revenue", "Share"};

  TKDXTrigger& Trigger(int ARow) { return *FSession.Views().Elements(ARow)->Trigger(); }
  QStringList Names() {
    QStringList names;
    FSession.Views().FillStringList(names);
    return names;
  }
};

TEST_F(EditorViewsTest, RowsShowTheTriggerOnlyWhileItIsUsed) {
  TKDXView& weekly = *FSession.Views().Elements(1);
  weekly.Comment = QStringLiteral("every Monday");
  weekly.ListID = QStringLiteral("17");
  Trigger(1).Ratio = QStringLiteral("Share");
  Trigger(1).Condition = TCondition::More;
  Trigger(1).SegmentValue = 2.5;
  Trigger(1).ShowType = TRobotShowType::Chart;
  // The trigger is filled in but not in use, so its ratio, condition and value stay blank, while
  // the export type shows regardless.
  TViewRow row = FillViews(FSession)[1];
  EXPECT_EQ(row, (TViewRow{"Weekly", "every Monday", "Chart", "", "", "", "17"}));
  Trigger(1).UseTrigger = true;
  row = FillViewRow(weekly, FSession.Format());
  EXPECT_EQ(row, (TViewRow{"Weekly", "every Monday", "Chart", "Share",
                           ConditionToText(TCondition::More), "2,5", "17"}));
}

TEST_F(EditorViewsTest, DropDownChoices) {
  EXPECT_EQ(FillComboViews(TViewColumn::Export, FRatios), (QStringList{"Table", "Chart", "All"}));
  EXPECT_EQ(FillComboViews(TViewColumn::Condition, FRatios).size(), 11);
  EXPECT_EQ(FillComboViews(TViewColumn::Ratio, FRatios), FRatios);
  EXPECT_TRUE(FillComboViews(TViewColumn::Name, FRatios).isEmpty());

  // Choosing an export type does not switch the trigger on; choosing a condition or a ratio, as
  // below, does.
  EXPECT_TRUE(ChooseViewEntry(FSession, 1, TViewColumn::Export, 1, FRatios));
  EXPECT_EQ(Trigger(1).ShowType, TRobotShowType::Chart);
  EXPECT_FALSE(Trigger(1).UseTrigger);
  EXPECT_TRUE(ChooseViewEntry(FSession, 1, TViewColumn::Condition, 7, FRatios));
  EXPECT_EQ(Trigger(1).Condition, TCondition::Less);
  EXPECT_TRUE(Trigger(1).UseTrigger);
  // Set to off explicitly, so that the check below proves the choice switched it on.
  Trigger(0).UseTrigger = false;
  EXPECT_TRUE(ChooseViewEntry(FSession, 0, TViewColumn::Ratio, 1, FRatios));
  EXPECT_EQ(Trigger(0).Ratio, QStringLiteral("Share"));
  EXPECT_TRUE(Trigger(0).UseTrigger);
  // Refused in turn: a position past the three export types, one past the two ratios, a row that
  // does not exist, and a column without a list.
  for (const auto& [row, column, entry] : {std::tuple{1, TViewColumn::Export, 3},
                                           {1, TViewColumn::Ratio, 2},
                                           {2, TViewColumn::Export, 0},
                                           {1, TViewColumn::Comment, 0}})
    EXPECT_FALSE(ChooseViewEntry(FSession, row, column, entry, FRatios));
  EXPECT_EQ(Trigger(1).ShowType, TRobotShowType::Chart);
}

TEST_F(EditorViewsTest, TypedCellsAndTheTriggerValueKeptForNoNumber) {
  // Unlike the value cells of ratios, the trigger value refuses text that is no number, empty text
  // included, and keeps what it had.
  const struct {
    TViewColumn Column;
    QString Text;
    bool Stored;
  } edits[] = {{TViewColumn::Value, "12,5", true}, {TViewColumn::Value, "abc", false},
               {TViewColumn::Value, "", false},    {TViewColumn::Value, "nan", false},
               {TViewColumn::Comment, "c", true},  {TViewColumn::ListID, "9", true},
               {TViewColumn::Export, "x", false}};
  for (const auto& e : edits)
    EXPECT_EQ(EditViewCell(FSession, 1, e.Column, e.Text), e.Stored) << e.Text.toStdString();
  // Still the number from the first edit, after three refused ones.
  EXPECT_EQ(Trigger(1).SegmentValue, 12.5);
  // Typing a value does not switch the trigger on.
  EXPECT_FALSE(Trigger(1).UseTrigger);
  EXPECT_EQ(FSession.Views().Elements(1)->ListID, QStringLiteral("9"));
  EXPECT_TRUE(EditViewCell(FSession, 1, TViewColumn::Name, QStringLiteral("Daily")));
  // "Weekly" was the active view, so the active name has to follow the rename.
  EXPECT_EQ(FSession.Views().ActiveView, QStringLiteral("Daily"));
  EXPECT_FALSE(EditViewCell(FSession, 1, TViewColumn::Name, QStringLiteral("Daily")));
  EXPECT_FALSE(EditViewCell(FSession, 0, TViewColumn::Name, QStringLiteral("Mine")));
  EXPECT_FALSE(EditViewCell(FSession, 5, TViewColumn::Comment, QStringLiteral("c")));
}

TEST_F(EditorViewsTest, AddDeleteAndMoves) {
  // Takes the default name for new views, so the added one must get a 2.
  FSession.Views().Elements(1)->Name = GlobalStrings.View;
  EXPECT_EQ(AddView(FSession), 2);
  EXPECT_EQ(Names(),
            (QStringList{WorkingViewName(), GlobalStrings.View, GlobalStrings.View + "2"}));
  // Row 0 is the working view, and row 3 is past the three views.
  EXPECT_FALSE(DeleteView(FSession, 0));
  EXPECT_FALSE(DeleteView(FSession, 3));
  EXPECT_EQ(MoveViewUp(FSession, 0), -1);
  EXPECT_EQ(MoveViewDown(FSession, 2), -1);
  // Call the views W, V and V2: moving row 2 up gives W, V2, V, and moving row 0 down then gives
  // V2, W, V.
  EXPECT_EQ(MoveViewUp(FSession, 2), 1);
  EXPECT_EQ(MoveViewDown(FSession, 0), 1);
  EXPECT_EQ(Names(),
            (QStringList{GlobalStrings.View + "2", WorkingViewName(), GlobalStrings.View}));
  // The working view is now in row 1 and still cannot be deleted, while row 0 can: the rule
  // follows the view and not the row.
  EXPECT_FALSE(DeleteView(FSession, 1));
  EXPECT_TRUE(DeleteView(FSession, 0));
  EXPECT_EQ(Names(), (QStringList{WorkingViewName(), GlobalStrings.View}));
}

} // namespace
