/*
 * Checks the fixed tables that map field paths such as "Deals:ID" to field types, and identifier
 * types on to table names and page paths. Lookups ignore case, and the tests also pin down what an
 * unknown path or type leaves in the output argument.
 */
#include "QtPrinters.h"
#include "ovDataScheme.h"
#include "ovException.h"

#include <gtest/gtest.h>

TEST(DataScheme, PathsGiveTheirKindsIgnoringCase) {
  using enum TFieldType;
  // The colon matters: "id" alone is an integer, while ":id" is an identifier of no named table.
  // Spaces are not trimmed, so " id" is unknown.
  const std::pair<const char*, TFieldType> cases[] = {
      {"Is_Deleted", ftBoolean},
      {"DEALS:ID", ftIndexDeals},
      {":id", ftIndex},
      {"deals:Id", ftIndexDeals},
      {"Products:ID", ftIndexProducts},
      {"Deals:Title", ftUnknown},
      {"id", ftInteger},
      {" id", ftUnknown},
      {"participants", ftisMultiple},
      {"amocrm_eventsamostyle_leads:updatedate", ftDatetime},
      {"duration", ftDuration},
      {"Orders:ID", ftUnknown},
  };
  for (const auto& [path, kind] : cases)
    EXPECT_EQ(FieldPathToFieldType(path), kind) << path;
}

TEST(DataScheme, IdentifierPathsNameTheirTables) {
  using enum TFieldType;
  struct TCase {
    const char* Path;
    bool Result;
    TFieldType Kind;
  };
  // The kind is preset to ftMoney, so a case expecting ftMoney shows that the argument was not
  // touched. "ID" is the odd one: it returns false yet still sets ftIndex.
  const TCase cases[] = {
      {"ID", false, ftIndex},           {"contacts:ID", true, ftIndexContacts},
      {"DEALS:id", true, ftIndexDeals}, {"Orders:ID", false, ftMoney},
      {"Deals:TITLE", false, ftMoney},  {"Deals:", false, ftMoney},
      {":ID", true, ftIndex},
  };
  for (const TCase& c : cases) {
    TFieldType kind = ftMoney;
    EXPECT_EQ(TOvDataScheme::TryFieldPathToFieldTypeIndex(c.Path, kind), c.Result) << c.Path;
    EXPECT_EQ(kind, c.Kind) << c.Path;
  }
}

TEST(DataScheme, IdentifierKindsTranslateToTablesAndPages) {
  EXPECT_EQ(TOvDataScheme::FieldTypeIndexToEntityTableName(TFieldType::ftIndexCustomers),
            "Customers");
  EXPECT_EQ(TOvDataScheme::FieldTypeIndexToEntityTableName(TFieldType::ftIndex), "");
  try {
    TOvDataScheme::FieldTypeIndexToEntityTableName(TFieldType::ftMoney);
    // Reached only when nothing was raised.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "TOvDataScheme.FieldTypeIndexToEntityTableName TFieldType.ftMoney is not supported");
  }

  QString path = "unchanged";
  EXPECT_TRUE(TOvDataScheme::MatchFieldTypeUrlPath(TFieldType::ftIndexTasks, path));
  EXPECT_EQ(path, "company/personal/user/0/tasks/task/view");
  EXPECT_TRUE(TOvDataScheme::MatchFieldTypeUrlPath(TFieldType::ftIndexDeals, path));
  EXPECT_EQ(path, "crm/deal/show");
  for (TFieldType kind : {TFieldType::ftIndex, TFieldType::ftIndexActivities,
                          TFieldType::ftIndexCustomers, TFieldType::ftString}) {
    // Reset on each pass, so that a kind without a page is seen to leave the path alone.
    path = "unchanged";
    EXPECT_FALSE(TOvDataScheme::MatchFieldTypeUrlPath(kind, path));
    EXPECT_EQ(path, "unchanged");
  }
}

TEST(DataScheme, APathAddedTwiceIsRefused) {
  TTypeByPath paths;
  paths.Add("Deals:ID", TFieldType::ftIndexDeals);
  // Paths differing only in case are the same key. The refused call must not replace the first
  // type.
  EXPECT_THROW(paths.Add("deals:id", TFieldType::ftInteger), Exception);
  EXPECT_EQ(paths.Find("DEALS:ID"), TFieldType::ftIndexDeals);
}
