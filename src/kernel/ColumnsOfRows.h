#pragma once

// The column segment each row lies in, and for a row of several (a multi-value column) all of
// them in column order, so that the rows a row segment shares with every column segment are
// found in one pass over its own rows.

#include "Cluster.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class TColumnsOfRows {
public:
  // ARowCount: the engine's rows, which the segments' rows index.
  TColumnsOfRows(std::size_t ARowCount, const std::vector<TCluster*>& AColumns);

  // The rows each of ARows shares with each column segment: [row segment][column segment], in
  // the order of the row segment's rows.
  std::vector<std::vector<TRowList>> Split(const std::vector<TCluster*>& ARows) const;

private:
  // Whether no row lies twice in the columns; each row's column is then set, side by side.
  bool PlaceDisjoint(const std::vector<TCluster*>& AColumns);
  // Calls AWork(column, row) for each row of ARows and each column segment holding it.
  template <typename TWork>
  void ForEachColumn(std::span<const int32_t> ARows, const TWork& AWork) const;

  static constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
  static constexpr uint32_t Several = None - 1;
  std::size_t FRowCount;
  std::size_t FColumnCount;
  std::unique_ptr<uint32_t[]> FColumnOf;
  std::unordered_map<int32_t, std::vector<uint32_t>> FSeveral;
};
