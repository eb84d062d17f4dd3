/*
 * Exercises the user field manager against a small SQLite cache that SetUp builds anew for each
 * fixture test, with a table of field columns and a table of statuses. Tests register or load
 * fields and then look at the SQL column list, the saved list or the map that comes out, so the
 * schema in SetUp decides which fields survive. The last test needs no cache: it checks the text
 * substitution that puts a column list into a query.
 */
#include "UserFieldsManager.h"

#include "KDXDataSource.h"
#include "ovSQLite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ATable sets the table the field itself claims. The tests also pass a table to Add as the key, so
// the two can be made to disagree on purpose.
std::shared_ptr<TKDXUserField> Field(const QString& ATable, const QString& AName,
                                     const QString& ATitle, bool ASelected = true) {
  auto field = std::make_shared<TKDXUserField>();
  field->TableName = ATable;
  field->Name = AName;
  field->Title = ATitle;
  field->IsSelected = ASelected;
  return field;
}

class UserFieldsManagerTest : public ::testing::Test {
protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs on a cache without its
  // tables.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FCache.Open(FDir.filePath("cache.sdb"));
    FCache.Exec("CREATE TABLE DealUF(ID INTEGER, UF_BUDGET REAL, UF_TAGS TEXT, UF_NOTE TEXT);"
                "CREATE TABLE Statuses(ENTITY_ID TEXT, STATUS_ID TEXT, NAME TEXT);"
                "INSERT INTO Statuses VALUES('SOURCE', 'WEB', 'Web site');");
  }

  // Members are destroyed in reverse order, so the manager goes before the connection it refers
  // to, and the connection before the directory that holds its file. The manager is built while
  // the connection is still closed, since SetUp opens it later.
  QTemporaryDir FDir;
  TSQLiteConnection FCache;
  TUserFieldsManager FManager{FCache};
};

// Square brackets in a title turn into round ones because a "]" would end the [alias] early. An
// empty title falls back to the column name, and an unselected field is left out together with its
// separator.
TEST_F(UserFieldsManagerTest, GeneratesQuotedColumnsOfSelectedFieldsWithTheirTitles) {
  FManager.Add("DealUF", Field("DealUF", "UF_BUDGET", "Budget [net]"));
  FManager.Add("DealUF", Field("DealUF", "UF_TAGS", "Tags"));
  FManager.Add("DealUF", Field("DealUF", "UF_NOTE", "", true));
  FManager.Add("DealUF", Field("DealUF", "uf_budget", "Hidden", false));
  // The flag is text: "true" adds the #ftisMultiple mark to the alias, "false" leaves the alias as
  // it is.
  FManager.AddMultiple("UF_TAGS", "true");
  FManager.AddMultiple("UF_BUDGET", "false");
  EXPECT_EQ(FManager.GenerateUserFieldsSQL(), "\"DealUF\".\"UF_BUDGET\" AS [Budget (net)],\r\n"
                                              "\"DealUF\".\"UF_TAGS\" AS [Tags #ftisMultiple],\r\n"
                                              "\"DealUF\".\"UF_NOTE\" AS [UF_NOTE]");
}

// The fields are refused for different reasons: a missing column, a name that would close its own
// quotes, a field whose own table differs from its key although the key's table has that column,
// and a missing table.
TEST_F(UserFieldsManagerTest, LeavesOutFieldsWhoseTableOrColumnTheCacheLacks) {
  // Names from a project file reach SQL only when the cache has them.
  FManager.Add("DealUF", Field("DealUF", "UF_GONE", "Gone"));
  FManager.Add("DealUF", Field("DealUF", "UF_BUDGET\" FROM Statuses --", "Injected"));
  FManager.Add("DealUF", Field("Missing", "UF_BUDGET", "Other table"));
  FManager.Add("Missing", Field("Missing", "ID", "No table"));
  EXPECT_EQ(FManager.GenerateUserFieldsSQL(), "");

  // Column names match without regard to case, but the SQL keeps the spelling of the field. No
  // separator is left over from the refused fields.
  FManager.Add("DealUF", Field("DealUF", "uf_budget", "Budget"));
  EXPECT_EQ(FManager.GenerateUserFieldsSQL(), "\"DealUF\".\"uf_budget\" AS [Budget]");
}

TEST_F(UserFieldsManagerTest, CheckAndClearDropsFieldsTheCacheNoLongerHas) {
  FManager.Add("DealUF", Field("DealUF", "UF_GONE", "Gone"));
  FManager.Add("DealUF", Field("DealUF", "UF_TAGS", "Tags"));
  FManager.Add("Missing", Field("Missing", "ID", "No table"));
  FManager.CheckAndClearNotAvailableFields();

  TKDXUserFields saved;
  FManager.Save(saved);
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Item(0)->Name, "UF_TAGS");
}

// Load must copy the fields: the title changed in the source list afterwards may not show in the
// map.
TEST_F(UserFieldsManagerTest, LoadKeepsCopiesUnderTheirTablesAndRefusesAnEmptyTable) {
  TKDXUserFields list;
  list.Add(Field("DealUF", "UF_TAGS", "Tags"));
  FManager.Load(list);
  list.Item(0)->Title = "Changed";
  ASSERT_EQ(FManager.Map().size(), 1u);
  EXPECT_EQ(FManager.Map().front().first, "DealUF");
  EXPECT_EQ(FManager.Map().front().second.front()->Title, "Tags");

  list.Add(Field("", "UF_X", "No table"));
  try {
    FManager.Load(list);
    // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
    FAIL() << "a field without table was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "KeyItem = Empty");
  }
}

// A second type name for the same field replaces the first. A status name needs two steps, field
// to entity ("UF_SOURCE" to "SOURCE") and then entity and id to the name, so it stays empty until
// the entity is known.
TEST_F(UserFieldsManagerTest, TypeAndStatusNames) {
  EXPECT_EQ(FManager.TypeName("UF_X"), "unknown type");
  FManager.AddTypeName("UF_X", "enumeration");
  FManager.AddTypeName("UF_X", "string");
  EXPECT_EQ(FManager.TypeName("UF_X"), "string");

  EXPECT_EQ(FManager.StatusName("UF_SOURCE", "WEB"), "");
  FManager.AddStatusType("UF_SOURCE", "SOURCE");
  EXPECT_EQ(FManager.StatusName("UF_SOURCE", "WEB"), "Web site");
  // Spliced into the query as text, this id would make the condition true for the stored row and
  // return "Web site". Compared as a value it matches no row.
  EXPECT_EQ(FManager.StatusName("UF_SOURCE", "' OR '1'='1"), "");
}

// The macro is matched in any letter case after "&" or "!", and only as a whole word. "\\1" and
// "$0" in the value must come out unchanged, so it cannot be treated as a regular expression
// replacement. The last case has a value equal to the macro: the result is not searched again, or
// the expansion would not end.
TEST(ExpandUserFieldsMacro, ReplacesBothMacroFormsWithTheValueAsItStands) {
  const struct {
    const char* Sql;
    const char* Value;
    const char* Expected;
  } cases[] = {
      {"select ID, &MacroUserFields from Deals", "'MacroUserFields(Empty)'",
       "select ID, 'MacroUserFields(Empty)' from Deals"},
      {"select !macrouserfields, &MACROUSERFIELDS from D", "a.\"b\" AS [\\1 & $0]",
       "select a.\"b\" AS [\\1 & $0], a.\"b\" AS [\\1 & $0] from D"},
      {"select &MacroUserFieldsOther, MacroUserFields from D", "x",
       "select &MacroUserFieldsOther, MacroUserFields from D"},
      {"select &MacroUserFields from D", "&MacroUserFields", "select &MacroUserFields from D"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandUserFieldsMacro(c.Sql, c.Value), c.Expected) << c.Sql;
}

} // namespace
