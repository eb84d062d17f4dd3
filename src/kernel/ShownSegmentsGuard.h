#pragma once

// The shown segments of a column and what choosing them changes, put back when the guard ends:
// the tables choose more segments than the column shows.

#include "Cluster.h"
#include "Parameter.h"

#include <vector>

class TShownSegmentsGuard {
public:
  explicit TShownSegmentsGuard(TParameter& AColumn)
      : FColumn(AColumn), FShown(AColumn.Clusters()), FOthers(AColumn.Others().Timons()),
        FOthersCount(AColumn.Others().Count()), FOthersSum(AColumn.Others().Sum()),
        FBestIncrease(AColumn.BestIncreaseIndex()), FWorstDecrease(AColumn.WorstDecreaseIndex()) {}
  ~TShownSegmentsGuard() {
    FColumn.EditClusters() = std::move(FShown);
    FColumn.SetBestIncreaseIndex(FBestIncrease);
    FColumn.SetWorstDecreaseIndex(FWorstDecrease);
    TCluster& others = FColumn.Others();
    if (others.Timons() != FOthers) {
      others.Clear();
      others.SetTimons(std::move(FOthers));
      others.SetCount(FOthersCount);
      others.SetSum(FOthersSum);
    }
  }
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
};
