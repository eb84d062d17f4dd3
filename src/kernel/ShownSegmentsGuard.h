#pragma once

// The shown segments of a column and what choosing them changes, put back when the guard ends:
// the tables choose more segments than the column shows.

#include "Cluster.h"
#include "Parameter.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCash;

// Made and ended outside the column passes.
class TShownSegmentsGuard {
public:
  explicit TShownSegmentsGuard(TParameter& AColumn);
  ~TShownSegmentsGuard();
  TShownSegmentsGuard(const TShownSegmentsGuard&) = delete;
  TShownSegmentsGuard& operator=(const TShownSegmentsGuard&) = delete;

private:
  TParameter& FColumn;
  std::vector<TCluster*> FShown;
  TRowList FOthers;
  int32_t FOthersCount;
  double FOthersSum;
  int FBestIncrease;
  int FWorstDecrease;
  // The figures "Others" was left by the last recalculation, over FOthers in FGeneration.
  uint64_t FGeneration;
  std::unique_ptr<TCash> FOthersCash;
};
