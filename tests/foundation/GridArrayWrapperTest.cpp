/*
 * Checks a grid wrapper that keeps a table of strings together with a description and a type for
 * each column. Row 0 holds the titles and data starts at row 1. Columns must exist before rows can
 * grow, and growing takes the highest index wanted, not a count. Columns are found by name or
 * title, and the wrapper can also work directly on a table owned by the caller.
 */
#include "GridArrayWrapper.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Manager | Stage | MANAGER, with two rows.
class GridTest : public testing::Test {
protected:
  // Columns 0 and 2 share a name, and their titles differ only in case, so the lookup tests can
  // tell the first match from the last. SetColumnParamsInc advances column after each call, which
  // is why it ends at 3.
  void SetUp() override {
    int column = 0;
    FGrid.SetColumnParamsInc(column, QStringLiteral("Manager"), TFieldType::ftString,
                             QStringLiteral("ASSIGNED_BY"));
    FGrid.SetColumnParamsInc(column, QStringLiteral("Stage"), TFieldType::ftStages);
    FGrid.SetColumnParamsInc(column, QStringLiteral("MANAGER"), TFieldType::ftUnknown,
                             QStringLiteral("ASSIGNED_BY"));
    ASSERT_EQ(column, 3);
    // Index 2 is the last row, which makes three rows with the title row.
    FGrid.GrowRows(2);
    FGrid.SetCells(1, 0, QStringLiteral("Иванова"));
    FGrid.SetCells(1, 2, QStringLiteral("Петров"));
  }

  TGridArrayWrapper FGrid;
};

} // namespace

TEST(GridArrayWrapper, GrowsColumnsThenRows) {
  TGridArrayWrapper grid;
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(grid.ColumnCount(), 0);
  // Growing to index 2 makes three columns and also creates row 0.
  grid.ColumnCountGrow(2);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.ColumnCount(), 3);
  EXPECT_EQ(grid.ColumnParams().Count(), 3);
  EXPECT_EQ(grid.ColumnTypes().Count(), 3);
  grid.GrowRows(5);
  ASSERT_EQ(grid.RowCount(), 6);
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(grid.GetCells(row, column), "");
  // An index already covered changes nothing; growing never shrinks the table.
  grid.GrowRows(2);
  EXPECT_EQ(grid.RowCount(), 6);
  grid.ColumnCountGrow(1);
  EXPECT_EQ(grid.ColumnCount(), 3);
  // Widening reaches the existing rows too, with empty cells.
  grid.ColumnCountGrow(3);
  grid.SetCells(5, 3, QStringLiteral("x"));
  EXPECT_EQ(grid.GetCells(5, 3), "x");
  EXPECT_EQ(grid.GetCells(4, 3), "");
}

// The message ends in a source line number, so only its beginning is compared. The failed call
// leaves the table empty.
TEST(GridArrayWrapper, GrowingRowsOfAnEmptyTableFailsAnAssertion) {
  TGridArrayWrapper grid;
  const QString message = MessageOf([&] { grid.GrowRows(3); });
  EXPECT_TRUE(message.startsWith(
      "call of TGridArrayWrapper.GrowRows: ColumnCountGrow must be called first! "
      "(GridArrayWrapper.cpp, line "))
      << message.toStdString();
  EXPECT_EQ(grid.RowCount(), 0);
}

// Lookups return -1 for a missing column, so that index is tolerated: reading gives an empty
// string and writing drops the value. A row or column past the end raises an exception.
TEST(GridArrayWrapper, ColumnMinusOneIsNoColumn) {
  TGridArrayWrapper grid;
  grid.ColumnCountGrow(0);
  grid.SetCells(0, -1, QStringLiteral("lost"));
  EXPECT_EQ(grid.GetCells(0, -1), "");
  EXPECT_EQ(grid.GetCells(0, 0), "");
  EXPECT_THROW(grid.GetCells(0, 1), Exception);
  EXPECT_THROW(grid.SetCells(1, 0, QStringLiteral("x")), Exception);
}

TEST_F(GridTest, ColumnParamsDescribeTheColumnAndTitleRowZero) {
  EXPECT_EQ(FGrid.GetCells(0, 0), "Manager");
  EXPECT_EQ(FGrid.ColumnParams()[0].Name, "ASSIGNED_BY");
  EXPECT_EQ(FGrid.ColumnParams()[1].Name, "Stage") << "the title stands for a missing name";
  EXPECT_EQ(FGrid.ColumnParams()[1].Title, "Stage");
  EXPECT_EQ(FGrid.ColumnTypes()[1], TFieldType::ftStages);
  EXPECT_EQ(FGrid.ColumnTypes()[2], TFieldType::ftUnknown);

  // Describing an existing column again replaces its name, table and title, but ftUnknown leaves
  // the known type alone.
  FGrid.SetColumnParams(1, QStringLiteral("Deal stage"), TFieldType::ftUnknown,
                        QStringLiteral("STAGE_ID"), QStringLiteral("Deals"));
  EXPECT_EQ(FGrid.ColumnTypes()[1], TFieldType::ftStages) << "ftUnknown keeps the kind";
  EXPECT_EQ(FGrid.ColumnParams()[1].Path(), "Deals:STAGE_ID");
  EXPECT_EQ(FGrid.GetCells(0, 1), "Deal stage");
}

// "manager" matches the titles of columns 0 and 2 and gives 2; "assigned_by" matches the names of
// the same columns and gives 0. ColumnIndex tries names first and falls back to titles.
TEST_F(GridTest, TitlesFindTheLastMatchIgnoringCaseNamesTheFirst) {
  int index = -1;
  ASSERT_TRUE(FGrid.ColumnIndexByTitle(QStringLiteral("manager"), index));
  EXPECT_EQ(index, 2);
  ASSERT_TRUE(FGrid.ColumnIndexByName(QStringLiteral("assigned_by"), index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(FGrid.ColumnIndexByTitle(QStringLiteral("ASSIGNED_BY"), index));
  EXPECT_EQ(FGrid.ColumnIndexByName(QStringLiteral("Nobody")), -1);
  EXPECT_EQ(FGrid.ColumnIndex(QStringLiteral("STAGE")), 1);
  EXPECT_EQ(FGrid.ColumnIndex(QStringLiteral("Assigned_By")), 0) << "names before titles";
  EXPECT_EQ(FGrid.ColumnIndex(QStringLiteral("Nobody")), -1);
  // A grid without a title row must report no match even for an empty title.
  EXPECT_FALSE(TGridArrayWrapper().ColumnIndexByTitle(QString(), index));
}

// Reading a missing column gives an empty string whatever the flag says. Writing to one raises an
// exception when the flag is true and drops the value when it is false.
TEST_F(GridTest, CellsByColumnName) {
  EXPECT_EQ(FGrid.CellValue(1, QStringLiteral("Assigned_by")), "Иванова");
  EXPECT_EQ(FGrid.CellValue(1, QStringLiteral("Nobody"), true), "");
  EXPECT_EQ(FGrid.CellValue(1, QStringLiteral("Nobody"), false), "");
  EXPECT_EQ(FGrid.FieldType(QStringLiteral("stage")), TFieldType::ftStages);
  EXPECT_EQ(FGrid.FieldType(QStringLiteral("Nobody")), TFieldType::ftUnknown);

  FGrid.SetCell(2, QStringLiteral("Stage"), QStringLiteral("Won"), true);
  EXPECT_EQ(FGrid.GetCells(2, 1), "Won");
  FGrid.SetCell(2, QStringLiteral("Nobody"), QStringLiteral("lost"), false);
  const QString message =
      MessageOf([&] { FGrid.SetCell(2, QStringLiteral("Nobody"), QStringLiteral("lost"), true); });
  EXPECT_TRUE(message.startsWith("TGridArrayWrapper: No column with name Nobody ("))
      << message.toStdString();
}

// Row 4 and column 3 lie outside the 3 × 3 grid, so the call grows it to five rows and four
// columns and writes the title. The second call finds "Amount" despite the different case, adds no
// column and keeps ftMoney, because ftUnknown never overwrites a type.
TEST_F(GridTest, FieldCellsMakeMissingColumnsAndRows) {
  FGrid.SetFieldCellParams(4, QStringLiteral("Amount"), QStringLiteral("1500"),
                           TFieldType::ftMoney);
  ASSERT_EQ(FGrid.ColumnCount(), 4);
  EXPECT_EQ(FGrid.RowCount(), 5);
  EXPECT_EQ(FGrid.GetCells(0, 3), "Amount");
  EXPECT_EQ(FGrid.GetCells(4, 3), "1500");
  EXPECT_EQ(FGrid.ColumnTypes()[3], TFieldType::ftMoney);
  FGrid.SetFieldCellParams(3, QStringLiteral("amount"), QStringLiteral("20"),
                           TFieldType::ftUnknown);
  EXPECT_EQ(FGrid.ColumnCount(), 4);
  EXPECT_EQ(FGrid.GetCells(3, 3), "20");
  EXPECT_EQ(FGrid.ColumnTypes()[3], TFieldType::ftMoney);
}

// Clear drops the cells only, so names can still be found while the column count is 0. Growing to
// index 1 then cuts the types from three to two, keeps the type of column 1 and leaves its title
// blank.
TEST_F(GridTest, ClearKeepsDescriptionsAndTypesForTheNextFill) {
  FGrid.Clear();
  EXPECT_EQ(FGrid.ColumnCount(), 0);
  EXPECT_EQ(FGrid.RowCount(), 0);
  EXPECT_EQ(FGrid.ColumnParams().Count(), 3);
  EXPECT_EQ(FGrid.ColumnTypes().Count(), 3);
  EXPECT_EQ(FGrid.ColumnIndexByName(QStringLiteral("Stage")), 1);
  FGrid.ColumnCountGrow(1);
  EXPECT_EQ(FGrid.ColumnCount(), 2);
  EXPECT_EQ(FGrid.GetCells(0, 1), "");
  EXPECT_EQ(FGrid.ColumnTypes().Count(), 2) << "the types follow row 0";
  EXPECT_EQ(FGrid.ColumnTypes()[1], TFieldType::ftStages);
}

TEST(GridArrayWrapper, WorksOnTheCallersTable) {
  TStringTable data;
  data.AppendRow({u"A", u"B"});
  data.AppendRow({u"1", u"2"});
  {
    TGridArrayWrapper grid(data);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(&grid.Data(), &data);
    // The label's type suffix is left out of the title, and the table and field are joined by a
    // colon and a blank.
    grid.MapField(2, QStringLiteral("Deals:TITLE #ftString"));
    grid.GrowRows(2);
  }
  EXPECT_EQ(data.ColumnCount(), 3);
  EXPECT_EQ(data.RowCount(), 3);
  EXPECT_EQ(data.Cell(0, 2), u"Deals: TITLE");
  EXPECT_EQ(data.Cell(1, 0), u"1");
}

// The numbers 5, 1, 3 are out of order on purpose: columns must follow the order of insertion, not
// a sorted one. The columns have no title, so their names stand in.
TEST(GridArrayWrapper, HeadersFromUserFieldsKeepTheirOrder) {
  TColumnsDictionary fields;
  for (const char* name : {"UF_CRM_5", "UF_CRM_1", "UF_CRM_3"})
    fields.Add(QStringLiteral("key %1").arg(name),
               std::make_unique<TUserFieldColumn>(QString(), QString::fromLatin1(name)));
  TGridArrayWrapper grid;
  grid.SetColumnParams(0, QStringLiteral("ID"), TFieldType::ftIndexDeals);
  // The second argument is the first column to fill, so ID in column 0 is kept.
  grid.GridArrayHeaderAppend(fields, 1);
  ASSERT_EQ(grid.ColumnCount(), 4);
  EXPECT_EQ(grid.GetCells(0, 0), "ID");
  EXPECT_EQ(grid.GetCells(0, 1), "UF_CRM_5");
  EXPECT_EQ(grid.GetCells(0, 2), "UF_CRM_1");
  EXPECT_EQ(grid.GetCells(0, 3), "UF_CRM_3");
}

// A label reads "Table:Field #type". The setters change the same grid, so each group of checks
// builds on the settings before it.
TEST(GridArrayWrapper, LocalizedTitlesOfLabels) {
  TGridArrayWrapper grid;
  const std::pair<QString, QString> plain[] = {
      {"Deals:TITLE #ftString", "Deals: TITLE"},
      {"Amount #ftMoney", "Amount"},
      {"Contacts:DealStage", "Contacts: DealStage"},
  };
  for (const auto& [label, title] : plain)
    EXPECT_EQ(grid.FieldAliasToLocalizedFieldTitle(label), title);

  // The hidden prefix is compared with case, so "deals" is still shown.
  grid.SetHiddenTablePrefix(QStringLiteral("Deals"));
  EXPECT_EQ(grid.FieldAliasToLocalizedFieldTitle(QStringLiteral("Deals:TITLE #ftString")), "TITLE");
  EXPECT_EQ(grid.FieldAliasToLocalizedFieldTitle(QStringLiteral("deals:TITLE")), "deals: TITLE");
  // From here on names are split at capitals: "DealStage" becomes "Deal Stage".
  grid.SetAliasIsFieldPath(true);
  EXPECT_EQ(grid.FieldAliasToLocalizedFieldTitle(QStringLiteral("Deals:DealStage")), "Deal Stage");
  EXPECT_EQ(grid.FieldAliasToLocalizedFieldTitle(QStringLiteral("UserFields:DealStage")),
            "User Fields: Deal Stage");

  {
    // The dictionary holds the split form "Deal Stage", so splitting has to come before
    // translation.
    const TScopedTranslation russian(QStringLiteral("Русский"),
                                     QStringLiteral("Contacts=Контакты\nDeal Stage=Стадия\n"));
    EXPECT_EQ(grid.FieldAliasToLocalizedFieldTitle(QStringLiteral("Contacts:DealStage #ftStages")),
              "Контакты: Стадия");
    grid.MapField(0, QStringLiteral("Contacts:DealStage #ftStages"));
  }
  // The title was stored when the field was mapped, so it stays Russian after the translation
  // scope ends, while name and table keep their untranslated form.
  EXPECT_EQ(grid.GetCells(0, 0), "Контакты: Стадия");
  EXPECT_EQ(grid.ColumnParams()[0].Name, "DealStage");
  EXPECT_EQ(grid.ColumnParams()[0].Table, "Contacts");
  EXPECT_EQ(grid.ColumnTypes()[0], TFieldType::ftStages);
}
