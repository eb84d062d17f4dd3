/*
 * The constructor copies a column's shown segments, its two change indexes and the rows and totals
 * of "Others", and takes the kept figures of "Others" from the finance object; the destructor
 * writes them back. "Others" is refilled only when its rows differ.
 */
#include "ShownSegmentsGuard.h"

#include "Cash.h"
#include "KernelFin.h"

TShownSegmentsGuard::TShownSegmentsGuard(TParameter& AColumn)
    : FColumn(AColumn), FShown(AColumn.Clusters()), FOthers(AColumn.Others().Timons()),
      FOthersCount(AColumn.Others().Count()), FOthersSum(AColumn.Others().Sum()),
      FBestIncrease(AColumn.BestIncreaseIndex()), FWorstDecrease(AColumn.WorstDecreaseIndex()),
      FGeneration(AColumn.Fin().Generation()),
      FOthersCash(AColumn.Fin().TakeShownCash(AColumn.Others())) {}

TShownSegmentsGuard::~TShownSegmentsGuard() {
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
  // Its rows are those again: their figures serve while the state is the same.
  TFinance& fin = FColumn.Fin();
  // Figures of another generation belong to an older state and are dropped with the guard.
  if (FOthersCash && fin.Generation() == FGeneration)
    fin.PutBackShownCash(others, std::move(FOthersCash));
}
