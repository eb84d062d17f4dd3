#pragma once

// A stable sort of items by an unsigned 64-bit key: for many items, one counting pass over the
// items for each digit in which their keys differ, least significant first. The order is
// that of std::stable_sort by the key.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// AFetchAhead(item) is called a few items before the key of the item is read, for keys read from
// scattered places.
template <typename T, typename KeyOf, typename FetchAhead>
void StableRadixSort(std::vector<T>& AItems, KeyOf AKeyOf, FetchAhead AFetchAhead) {
  // Below this the buckets cost more than a comparison sort.
  constexpr std::size_t RadixFrom = std::size_t(1) << 16;
  if (AItems.size() < RadixFrom) {
    std::stable_sort(AItems.begin(), AItems.end(), [&](const T& ALeft, const T& ARight) {
      return AKeyOf(ALeft) < AKeyOf(ARight);
    });
    return;
  }
  // Digits of 11 bits: the buckets of a pass stay in the nearest caches.
  constexpr int DigitBits = 11;
  constexpr int Digits = (64 + DigitBits - 1) / DigitBits;
  constexpr std::size_t Buckets = std::size_t(1) << DigitBits;
  const auto digitOf = [](uint64_t AKey, int ADigit) {
    return std::size_t(AKey >> (ADigit * DigitBits)) & (Buckets - 1);
  };
  // The items of each digit value, for every digit at once.
  std::vector<std::array<std::size_t, Buckets>> counts(Digits);
  for (std::array<std::size_t, Buckets>& digit : counts)
    digit.fill(0);
  constexpr std::size_t Ahead = 16;
  for (std::size_t i = 0; i < AItems.size(); ++i) {
    if (i + Ahead < AItems.size())
      AFetchAhead(AItems[i + Ahead]);
    const uint64_t key = AKeyOf(AItems[i]);
    for (int digit = 0; digit < Digits; ++digit)
      ++counts[std::size_t(digit)][digitOf(key, digit)];
  }
  const uint64_t firstKey = AKeyOf(AItems.front());
  std::vector<T> buffer(AItems.size());
  for (int digit = 0; digit < Digits; ++digit) {
    std::array<std::size_t, Buckets>& next = counts[std::size_t(digit)];
    // Every key has this digit alike: the pass would move nothing.
    if (next[digitOf(firstKey, digit)] == AItems.size())
      continue;
    std::size_t placed = 0;
    for (std::size_t& count : next)
      placed += std::exchange(count, placed);
    for (std::size_t i = 0; i < AItems.size(); ++i) {
      if (i + Ahead < AItems.size())
        AFetchAhead(AItems[i + Ahead]);
      buffer[next[digitOf(AKeyOf(AItems[i]), digit)]++] = AItems[i];
    }
    AItems.swap(buffer);
  }
}

template <typename T, typename KeyOf> void StableRadixSort(std::vector<T>& AItems, KeyOf AKeyOf) {
  StableRadixSort(AItems, AKeyOf, [](const T&) {});
}
