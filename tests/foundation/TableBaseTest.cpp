/*
 * Runs the table base class through a subclass that overrides nothing, so that calls reach the
 * base's own behaviour. One test compares the texts raised for unsupplied operations, the next
 * sets the column count and looks at the two per-column lists, and the last uses the field type
 * list on its own.
 */
#include "TestSupport.h"
#include "ovCustomTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A table that supplies none of the operations a table must supply.
class TBareTable : public TOvCustomTable {};

} // namespace

TEST(TableBase, OperationsATableMustSupplyRaise) {
  TBareTable table;
  int index = 0;
  // The messages carry the run-time class, TBareTable, not the base. Some name an inner operation:
  // RowCount() fails as GetRowCount, Clear() as SetRowCount.
  const std::pair<std::function<void()>, QString> cases[] = {
      {[&] { table.RowCount(); }, "TBareTable.GetRowCount is not implemented"},
      {[&] { table.ColumnCount(); }, "TBareTable.GetColumnCount is not implemented"},
      {[&] { table.GetCells(0, 0); }, "TBareTable.GetCells is not implemented"},
      {[&] { table.SetCells(0, 0, QString()); }, "TBareTable.SetCells is not implemented"},
      {[&] { table.Clear(); }, "TBareTable.SetRowCount is not implemented"},
      {[&] { table.ColumnIndexByTitle(QString(), index); },
       "TBareTable.ColumnIndexByTitle(const AColumnName: string; var AIdx: Integer) is not "
       "implemented"},
      {[&] { table.ColumnNameOrTitleByIdx(0); },
       "TBareTable.ColumnNameOrTitleByIdx is not implemented"},
      {[&] { table.GrowRows(0); }, "TBareTable.GrowRows is not implemented"},
  };
  for (const auto& [call, message] : cases)
    EXPECT_EQ(MessageOf(call), message);
}

TEST(TableBase, ColumnCountAddsDescriptionsAndTypesAndNeverShrinks) {
  TBareTable table;
  // Index 4 makes five types, so the next call, for three columns, fills the descriptions to 3 and
  // leaves the types at 5.
  table.ColumnTypes().SetItem(4, TFieldType::ftMoney);
  table.SetColumnCount(3);
  EXPECT_EQ(table.ColumnParams().Count(), 3);
  EXPECT_EQ(table.ColumnParams()[2].Name, "");
  EXPECT_EQ(table.ColumnTypes().Count(), 5);
  table.SetColumnCount(1);
  EXPECT_EQ(table.ColumnParams().Count(), 3);
  // Types grow from 5 to 6: one ftUnknown is appended and ftMoney keeps index 4.
  table.SetColumnCount(6);
  EXPECT_EQ(table.ColumnTypes().Count(), 6);
  EXPECT_EQ(table.ColumnTypes()[4], TFieldType::ftMoney);
  EXPECT_EQ(table.ColumnTypes()[5], TFieldType::ftUnknown);
  EXPECT_THROW(table.ColumnParams()[6], Exception);
}

TEST(TableBase, FieldTypesGrowToTheIndexSetAndCopy) {
  TOvFieldTypes types;
  types.SetItem(2, TFieldType::ftDate);
  ASSERT_EQ(types.Count(), 3);
  EXPECT_EQ(types[0], TFieldType::ftUnknown);
  EXPECT_EQ(types[2], TFieldType::ftDate);
  // Reading does not grow the list as SetItem does.
  EXPECT_THROW(types[3], Exception);
  EXPECT_THROW(types.SetItem(-1, TFieldType::ftDate), Exception);
  TOvFieldTypes copy;
  // This entry shows that Assign replaces the contents and does not append: ftMoney must be gone.
  copy.Add(TFieldType::ftMoney);
  copy.Assign(types);
  EXPECT_EQ(
      std::vector<TFieldType>(copy.begin(), copy.end()),
      (std::vector<TFieldType>{TFieldType::ftUnknown, TFieldType::ftUnknown, TFieldType::ftDate}));
}
