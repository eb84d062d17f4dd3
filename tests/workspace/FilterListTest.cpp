/*
 * Checks the filter list offered to the user and ApplyChosenFilter, which puts a choice into a
 * TFinance. The list tests fill a TFilterList from shared filters and compare its texts, its
 * selected row and the filter behind that row. Row 0 stands for having no filter, so a user filter
 * sits one row below its place in the vector. The engine tests need no data, just the two filter
 * slots of a fresh TFinance.
 */
#include "FilterList.h"

#include "Filter.h"
#include "KernelFin.h"
#include "ovConstants.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::shared_ptr<TFilter> Named(const QString& AName) {
  auto filter = std::make_shared<TFilter>();
  filter->SetName(AName);
  return filter;
}

QStringList Texts(const TFilterList& AList) {
  QStringList texts;
  for (const TFilterListItem& item : AList.Items())
    texts << item.Text;
  return texts;
}

TEST(FilterListTest, ListsTheUserFiltersWithTheOneInForceSelected) {
  const std::vector<std::shared_ptr<TFilter>> filters{Named("Won"), Named("Lost")};
  TFilterList list;
  list.Fill(filters, filters[1].get());
  EXPECT_EQ(Texts(list), QStringList({"Without filter", "Won", "Lost"}));
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(list.SelectedFilter(), filters[1]);
  list.Fill(filters, nullptr);
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_EQ(list.SelectedFilter(), nullptr);
}

TEST(FilterListTest, AUserFilterNamedLikeTheTemporaryOneShowsOnlyWhileInForce) {
  // The literal equals the text of GlobalStrings.TemporaryFilter, so this user filter is left out
  // of the list until it is the one in force.
  const std::vector<std::shared_ptr<TFilter>> filters{Named("Won"), Named("Temporary Filter")};
  TFilterList list;
  list.Fill(filters, filters[0].get());
  EXPECT_EQ(Texts(list), QStringList({"Without filter", "Won"}));
  list.Fill(filters, filters[1].get());
  EXPECT_EQ(Texts(list), QStringList({"Without filter", "Won", "Temporary Filter"}));
  EXPECT_EQ(list.Selected(), 2);
}

TEST(FilterListTest, TheTemporaryFilterStaysOneItemCarryingTheNewest) {
  TFilterList list;
  list.Fill({Named("Won")}, nullptr);
  const auto first = Named(GlobalStrings.TemporaryFilter);
  const auto second = Named(GlobalStrings.TemporaryFilter);
  list.ShowTemporaryFilter(first);
  list.ShowTemporaryFilter(second);
  EXPECT_EQ(Texts(list), QStringList({"Without filter", "Won", "Temporary Filter"}));
  EXPECT_EQ(list.Selected(), 2);
  // Both temporary filters bear the same name, so comparing pointers is what proves that the newer
  // one replaced the older.
  EXPECT_EQ(list.SelectedFilter(), second);
}

TEST(FilterListTest, OpeningOffersToClearTheFilters) {
  TFilterList list;
  list.Fill({Named("Won")}, nullptr);
  list.Opened();
  EXPECT_EQ(Texts(list), QStringList({"Clear filters", "Won"}));
  list.Select(0);
  EXPECT_EQ(list.SelectedFilter(), nullptr);
  // The list has two rows, so row 5 is out of range and the selection becomes -1 instead of
  // staying on row 0.
  list.Select(5);
  EXPECT_EQ(list.Selected(), -1);
}

TEST(FilterListTest, ChoosingClearFiltersRemovesBothFilters) {
  TFinance fin;
  fin.SetFilter(Named("Won"));
  fin.SetFilterTemp(Named(GlobalStrings.TemporaryFilter));
  ASSERT_TRUE(ApplyChosenFilter(fin, nullptr));
  EXPECT_EQ(fin.Filter(), nullptr);
  EXPECT_EQ(fin.FilterTemp(), nullptr);
}

TEST(FilterListTest, AChoiceWhileTheEngineUpdatesIsRefusedAndChangesNothing) {
  TFinance fin;
  const auto won = Named("Won");
  const auto temporary = Named(GlobalStrings.TemporaryFilter);
  fin.SetFilter(won);
  fin.SetFilterTemp(temporary);
  // The flag is raised after both filters are set, so the refusal below concerns ApplyChosenFilter
  // alone.
  fin.SetIsUpdating(true);
  EXPECT_FALSE(ApplyChosenFilter(fin, nullptr));
  EXPECT_EQ(fin.Filter(), won);
  EXPECT_EQ(fin.FilterTemp(), temporary);
}

} // namespace
