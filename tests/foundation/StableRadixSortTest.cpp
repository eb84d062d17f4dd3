#include "StableRadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// An item remembers its place before the sort, so that a sort that is not stable shows.
using TItem = std::pair<uint64_t, int32_t>;

struct TKeysCase {
  const char* Name;
  std::size_t Count;
  // Keys are drawn from [0, Span) and shifted left by Shift: few distinct keys, keys alike in
  // their low or high digits, keys spread over all 64 bits.
  uint64_t Span;
  int Shift;
};

class StableRadixSortTest : public testing::TestWithParam<TKeysCase> {};

TEST_P(StableRadixSortTest, OrdersAsTheStableSortByKeyDoes) {
  const TKeysCase& keys = GetParam();
  std::mt19937_64 random(42);
  std::vector<TItem> items(keys.Count);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const uint64_t drawn = keys.Span == 0 ? random() : random() % keys.Span;
    items[i] = {drawn << keys.Shift, int32_t(i)};
  }
  std::vector<TItem> expected = items;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const TItem& a, const TItem& b) { return a.first < b.first; });
  StableRadixSort(items, [](const TItem& AItem) { return AItem.first; });
  EXPECT_EQ(items, expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, StableRadixSortTest,
                         testing::Values(TKeysCase{"Empty", 0, 10, 0},
                                         TKeysCase{"FewItems", 1000, 7, 0},
                                         TKeysCase{"ManyItemsTwoKeys", 200000, 2, 0},
                                         TKeysCase{"ManyItemsAllAlike", 100000, 1, 0},
                                         TKeysCase{"ManyItemsHighDigitsOnly", 150000, 50, 52},
                                         TKeysCase{"ManyItemsMiddleDigits", 150000, 1 << 20, 20},
                                         TKeysCase{"ManyItemsWholeKeys", 300000, 0, 0}),
                         [](const testing::TestParamInfo<TKeysCase>& AInfo) {
                           return std::string(AInfo.param.Name);
                         });

} // namespace
