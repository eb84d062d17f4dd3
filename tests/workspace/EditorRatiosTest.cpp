/*
 * Checks how the editor's ratio table reads and changes the ratios held by a session. The fixture
 * opens a session on a new two-ratio project, each test calls the table functions with a row
 * number, and the result is read back from the session's own ratios or from the cells built out of
 * them. The fixture tests never commit, so what they see is the working copy, not the file. The
 * colour test needs no project, and the last test looks up ratios by their address in the file
 * itself.
 */
#include "EditorRatios.h"
#include "EditorTestSupport.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

namespace {

class EditorRatiosTest : public testing::Test {
protected:
  // Declared before the session because members are built in declaration order: the session's
  // initialiser dereferences this pointer.
  std::unique_ptr<TKDXKdxFile> FFile = MakeProject();
  // The Russian format writes a decimal comma, which is why 12.5 is expected as "12,5" in the
  // cells.
  TEditorSession FSession{*FFile, RussianFormat()};
  // Lists handed in beside the session: they supply the columns, linked ratios and plan figures of
  // the drop-downs, while filter and ratio names come from the session. One linked file has a full
  // path and the other only a bare name, which leads to different results when they are chosen.
  TRatioChoices FChoices{.Columns = {"Stage", "Amount", "Created"},
                         .SumColumns = {"Amount"},
                         .TimeColumns = {"Created"},
                         .Linked = {{"/data/north.kdx", "Revenue"}, {"south.csv", "Deals"}},
                         .PlanFigures = {"Sum", "Count"}};

  // Looks the row up anew on each call, so after an insert, delete or move the same number can
  // mean another ratio.
  TKDXRatio& Ratio(int ARow) { return *FSession.Ratios().Elements(ARow); }
  // Builds the whole row again from the model, so the text is never stale. The column's
  // enumeration value serves directly as the index into the cells.
  QString Cell(int ARow, TRatioColumn AColumn) {
    return RatioRow(Ratio(ARow), FSession.Format())[int(AColumn)];
  }
  QStringList Names() {
    QStringList names;
    FSession.Ratios().FillStringList(names);
    return names;
  }
};

TEST_F(EditorRatiosTest, RowsShowEveryColumn) {
  TKDXRatio& share = Ratio(1);
  share.RatioType = TRatioType::Average;
  share.Value1 = 12.5;
  share.SubProject = QStringLiteral("north.kdx");
  share.SubProjectRatio = QStringLiteral("Deals");
  // One condition without any content is enough for the IF cell to count as filled.
  share.CaseIF()->Add(std::make_shared<TKDXif_>());
  share.HideBars = true;
  const QStringList cells = RatioRow(share, FSession.Format());
  // Stops the test on a wrong size, because the lookups below would otherwise index past the end
  // of a short list.
  ASSERT_EQ(cells.size(), RatioColumnCount);
  EXPECT_EQ(cells[int(TRatioColumn::Name)], QStringLiteral("Share"));
  EXPECT_EQ(cells[int(TRatioColumn::Filter)], QStringLiteral("Won"));
  EXPECT_EQ(cells[int(TRatioColumn::Type)], QStringLiteral("Average"));
  EXPECT_EQ(cells[int(TRatioColumn::Value1)], QStringLiteral("12,5"));
  // Value2 was never set, and a missing number shows as empty text, not as 0.
  EXPECT_EQ(cells[int(TRatioColumn::Value2)], QString());
  EXPECT_EQ(cells[int(TRatioColumn::Function)], QString());
  EXPECT_EQ(cells[int(TRatioColumn::FromAnotherFile)], QStringLiteral("north.kdx: Deals"));
  EXPECT_EQ(cells[int(TRatioColumn::IF)], GlobalStrings.Filled);
  EXPECT_EQ(cells[int(TRatioColumn::HideBars)], QStringLiteral("True"));
  EXPECT_EQ(Cell(0, TRatioColumn::IF), QString());
  EXPECT_EQ(FillRatiosGrid(FSession).size(), 2u);
}

TEST_F(EditorRatiosTest, DropDownsOfferTheirEntries) {
  // Columns that store a name begin with an empty entry that clears the field, so the names start
  // at position 1: "Won" is entry 2 of the filters. Type, Period and Scoring have no empty entry,
  // and their positions start at 0. Symbol and IF offer nothing.
  const struct {
    TRatioColumn Column;
    QStringList Entries;
  } cases[] = {
      {TRatioColumn::Filter, {"", "All", "Won", "Lost"}},
      {TRatioColumn::Ratio2, {"", "Revenue", "Share"}},
      {TRatioColumn::Type, {"Count", "Sum", "Average", "Max", "Min", "Days", "Text", "IF_"}},
      {TRatioColumn::Period, {"Current", "Trend", "Base"}},
      {TRatioColumn::Scoring, {"None", "Conversion", "Probability", "Sum"}},
      {TRatioColumn::SumParam2, {"", "Amount", "All dates"}},
      {TRatioColumn::DateParam, {"", "Created", "All dates"}},
      {TRatioColumn::PlanParam, {"", "Stage", "Amount", "Created", "All dates"}},
      {TRatioColumn::PlanRatio, {"", "Sum", "Count"}},
      {TRatioColumn::FromAnotherFile, {"", "/data/north.kdx: Revenue", "south.csv: Deals"}},
      {TRatioColumn::Symbol, {}},
      {TRatioColumn::IF, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FillCombo(FSession, c.Column, FChoices), c.Entries) << int(c.Column);
  // The cell of a ratio opens the list at its own entry.
  Ratio(0).RatioType = TRatioType::Average;
  // Average is the third type, so the text of the cell must be found at position 2.
  EXPECT_EQ(FillCombo(FSession, TRatioColumn::Type, FChoices).indexOf(Cell(0, TRatioColumn::Type)),
            2);
}

TEST_F(EditorRatiosTest, ChoicesStorePositionsForEnumerationsAndTextsForNames) {
  using enum TRatioColumn;
  // Position 7 is the last of the eight types.
  EXPECT_EQ(ChooseRatioEntry(FSession, 0, Type, 7, FChoices), TRatioChoice::Stored);
  EXPECT_EQ(Ratio(0).RatioType, TRatioType::IF_);
  EXPECT_EQ(ChooseRatioEntry(FSession, 0, Function, 6, FChoices), TRatioChoice::Stored);
  EXPECT_EQ(Ratio(0).Func, TRatioFunc::Percent);
  EXPECT_EQ(ChooseRatioEntry(FSession, 0, Conversion, 2, FChoices), TRatioChoice::Stored);
  EXPECT_EQ(Ratio(0).DividedBy, TDivideByType::Allocation);
  // Entry 0 is the empty one, so the filter "Won" of "Share" is cleared.
  EXPECT_EQ(ChooseRatioEntry(FSession, 1, Filter, 0, FChoices), TRatioChoice::Stored);
  EXPECT_EQ(Ratio(1).Filter, QString());
  // The list is empty, "Created", "All dates", so position 2 stores the text "All dates" and not a
  // number.
  EXPECT_EQ(ChooseRatioEntry(FSession, 1, DateParam, 2, FChoices), TRatioChoice::Stored);
  EXPECT_EQ(Ratio(1).DateParam, QStringLiteral("All dates"));
  EXPECT_EQ(ChooseRatioEntry(FSession, 1, PlanRatio, 2, FChoices), TRatioChoice::Stored);
  EXPECT_EQ(Ratio(1).PlanRatio, QStringLiteral("Count"));
  // Refused in turn: a position just past the eight types, a negative one, a row after the two
  // ratios, and two columns without a list. The check after the loop shows that row 0 still has
  // the type stored at the start.
  for (const auto& [row, column, entry] :
       {std::tuple{0, Type, 8}, {0, Type, -1}, {2, Type, 1}, {0, Symbol, 0}, {0, IF, 0}})
    EXPECT_EQ(ChooseRatioEntry(FSession, row, column, entry, FChoices), TRatioChoice::Ignored);
  EXPECT_EQ(Ratio(0).RatioType, TRatioType::IF_);
}

TEST_F(EditorRatiosTest, ALinkToAnotherFileNamesTheRatioFreelyAndWarnsForUnsavedProjects) {
  // Position 1 is the first link, after the empty entry. Choosing it also replaces the ratio's
  // name with "file: ratio".
  EXPECT_EQ(ChooseRatioEntry(FSession, 0, TRatioColumn::FromAnotherFile, 1, FChoices),
            TRatioChoice::Stored);
  EXPECT_EQ(Ratio(0).Name, QStringLiteral("/data/north.kdx: Revenue"));
  EXPECT_EQ(Ratio(0).SubProject, QStringLiteral("/data/north.kdx"));
  EXPECT_EQ(Ratio(0).SubProjectRatio, QStringLiteral("Revenue"));
  // "Share" was built on "Revenue", so its reference has to follow the new name of row 0.
  EXPECT_EQ(Ratio(1).Ratio1, QStringLiteral("/data/north.kdx: Revenue"));

  // The same link on a second ratio would give the same name twice, so a 2 is appended.
  EXPECT_EQ(ChooseRatioEntry(FSession, 1, TRatioColumn::FromAnotherFile, 1, FChoices),
            TRatioChoice::Stored);
  EXPECT_EQ(Ratio(1).Name, QStringLiteral("/data/north.kdx: Revenue2"));
  // This link is stored like the others; only the result differs, so that a caller can tell the
  // two cases apart.
  EXPECT_EQ(ChooseRatioEntry(FSession, 1, TRatioColumn::FromAnotherFile, 2, FChoices),
            TRatioChoice::StoredUnsavedLink);
  EXPECT_EQ(Ratio(1).SubProject, QStringLiteral("south.csv"));

  // The empty entry removes the link together with the name that came from it.
  EXPECT_EQ(ChooseRatioEntry(FSession, 1, TRatioColumn::FromAnotherFile, 0, FChoices),
            TRatioChoice::Stored);
  EXPECT_EQ(Ratio(1).Name, QString());
  EXPECT_EQ(Ratio(1).SubProject, QString());
  EXPECT_EQ(Cell(1, TRatioColumn::FromAnotherFile), QString());
}

TEST_F(EditorRatiosTest, TypedCells) {
  using enum TRatioColumn;
  // Point and comma are both read as decimal signs. Text that gives no finite number, such as
  // "nan" or "1e400", which is beyond the range of a double, is accepted but leaves the cell
  // empty. A single space becomes a no-break space while two spaces stay as typed, and "Share"
  // becomes "Share2" because row 1 has that name.
  const struct {
    TRatioColumn Column;
    QString Text;
    QString Shown;
  } cases[] = {
      {Value1, "12,5", "12,5"},    {Value1, "12.5", "12,5"},  {Value1, "", ""},
      {Value2, "abc", ""},         {Value2, "nan", ""},       {Value2, "1e400", ""},
      {Symbol, " ", "\u00A0"},     {Symbol, "  ", "  "},      {Symbol, "pcs", "pcs"},
      {ElementID, " 42 ", " 42 "}, {Name, "Share", "Share2"}, {Name, "Profit", "Profit"},
  };
  // All edits go to row 0 one after another, so the last edit of a column decides what the checks
  // after the loop find.
  for (const auto& c : cases) {
    EXPECT_TRUE(EditRatioCell(FSession, 0, c.Column, c.Text)) << c.Text.toStdString();
    EXPECT_EQ(Cell(0, c.Column), c.Shown) << c.Text.toStdString();
  }
  // The last text typed into Value1 was empty, which is stored as the no-value marker.
  EXPECT_EQ(Ratio(0).Value1, NoValueFloat);
  // Refused in turn: the name the ratio already has from the table above, a column that is chosen
  // and not typed, and a row that does not exist.
  EXPECT_FALSE(EditRatioCell(FSession, 0, Name, "Profit"));
  EXPECT_FALSE(EditRatioCell(FSession, 0, Type, "Sum"));
  EXPECT_FALSE(EditRatioCell(FSession, 5, Value1, "1"));
  EXPECT_TRUE(SetHideBars(FSession, 1, true));
  EXPECT_TRUE(Ratio(1).HideBars);
}

TEST(EditorRatioColors, StoredByNameWhenTheColourHasOneElseAsEightHexDigits) {
  // Each pair is checked in both directions. The alpha byte comes first, so 0x80FF0000 is a
  // half-transparent red; it is not the opaque "Red" and keeps its digits.
  const struct {
    std::optional<uint32_t> Argb;
    QString Text;
  } cases[] = {{0xFFFF0000u, "Red"},
               {0xFF0000FFu, "Blue"},
               {0x80FF0000u, "#80FF0000"},
               {0xFF123456u, "#FF123456"},
               {std::nullopt, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColorText(c.Argb), c.Text);
    EXPECT_EQ(ReadColorText(c.Text), c.Argb) << c.Text.toStdString();
  }
  // Names are read without regard to case, and unknown text gives no colour instead of a default
  // one.
  EXPECT_EQ(ReadColorText(QStringLiteral("red")), 0xFFFF0000u);
  EXPECT_EQ(ReadColorText(QStringLiteral("no colour")), std::nullopt);
}

TEST_F(EditorRatiosTest, ColoursReachTheModel) {
  EXPECT_TRUE(SetRatioColor(FSession, 0, 0x80FF0000u));
  EXPECT_EQ(Ratio(0).Color, QStringLiteral("#80FF0000"));
  EXPECT_TRUE(SetRatioColor(FSession, 0, std::nullopt));
  EXPECT_EQ(Ratio(0).Color, QString());
  EXPECT_FALSE(SetRatioColor(FSession, 2, 0xFFFF0000u));
}

TEST_F(EditorRatiosTest, AddCopyAndAddDownNameTheNewRatioFreely) {
  // Marks "Share" so that its copy can be recognised at the top of the list.
  Ratio(1).Value1 = 3;
  // Add and copy insert at row 0 and push the rest down, so "Share" is at row 2 for the copy.
  // Adding down appends at row 4, which makes five ratios, and row 5 is then past the end.
  EXPECT_EQ(AddRatio(FSession), 0);
  EXPECT_EQ(CopyRatio(FSession, 2), 0);
  EXPECT_EQ(AddRatioDown(FSession), 4);
  EXPECT_EQ(CopyRatio(FSession, 5), -1);
  EXPECT_EQ(Names(), (QStringList{"New ratio2", "New ratio", "Revenue", "Share", "New ratio3"}));
  // The copy takes over the values and references of "Share" but gets a new name; the added ratio
  // in row 1 starts without a value.
  EXPECT_EQ(Ratio(0).Value1, 3);
  EXPECT_EQ(Ratio(0).Ratio1, QStringLiteral("Revenue"));
  EXPECT_EQ(Ratio(1).Value1, NoValueFloat);
  EXPECT_TRUE(Ratio(1).CaseIF()->IsEmpty());
}

TEST_F(EditorRatiosTest, DeleteRefusesRatiosOthersCombineButNotUnnamedOnes) {
  // "Share" is built on "Revenue", so "Revenue" can go only after "Share" has been deleted.
  EXPECT_EQ(DeleteRatio(FSession, 0), TRatioDelete::Referenced);
  EXPECT_EQ(DeleteRatio(FSession, 2), TRatioDelete::NotAllowed);
  const int unnamed = AddRatioDown(FSession);
  // With an empty name, the fields that "Share" leaves unset must not count as references to this
  // ratio.
  Ratio(unnamed).Name.clear();
  EXPECT_EQ(DeleteRatio(FSession, unnamed), TRatioDelete::Deleted);
  EXPECT_EQ(DeleteRatio(FSession, 1), TRatioDelete::Deleted);
  EXPECT_EQ(DeleteRatio(FSession, 0), TRatioDelete::Deleted);
  EXPECT_TRUE(FSession.Ratios().IsEmpty());
}

TEST_F(EditorRatiosTest, MovesSwapNeighboursAndDeleteAllEmptiesTheList) {
  // A move returns the new row, or -1 when there is no neighbour on that side.
  EXPECT_EQ(MoveRatioUp(FSession, 0), -1);
  EXPECT_EQ(MoveRatioDown(FSession, 1), -1);
  EXPECT_EQ(MoveRatioDown(FSession, 0), 1);
  EXPECT_EQ(Names(), (QStringList{"Share", "Revenue"}));
  EXPECT_EQ(MoveRatioUp(FSession, 1), 0);
  EXPECT_EQ(Names(), (QStringList{"Revenue", "Share"}));
  DeleteAllRatios(FSession);
  EXPECT_TRUE(FSession.Ratios().IsEmpty());
}

} // namespace

namespace {

TEST(EditorRatioIFTable, OnlyARatioBuiltFromACustomRatioOpensItsRow) {
  const auto file = MakeProject();
  const TKDXRatio* share = file->Code()->CustomRatios()->Elements(1).get();
  EXPECT_EQ(IFTableRowOf(*file, share), 1);
  EXPECT_EQ(IFTableRowOf(*file, nullptr), -1);
  // A ratio that is not in the project's list has no row, just like a null pointer.
  const TKDXRatio stranger;
  EXPECT_EQ(IFTableRowOf(*file, &stranger), -1);
  TEditorSession session(*file, EnglishFormat());
  // The session keeps the order of the file, so a row found in the file's list also fits the
  // session's.
  EXPECT_EQ(session.Ratios().Elements(1)->Name, share->Name);
  const std::shared_ptr<TKDXKernel> kernel = file->Kernel(); // keeps share alive
  // Without a kernel there is no list to search, and the answer is -1 even though the pointer
  // itself is still valid.
  file->SetKernel(nullptr);
  EXPECT_EQ(IFTableRowOf(*file, share), -1);
}

} // namespace
