/*
 * Reorders the custom ratios by taking one out and inserting it at its target index.
 */
#include "RatioColumnMove.h"

#include "KDXRatio.h"

bool MoveCustomRatio(TKDXCustomRatios& ARatios, const TRatioColumnMove& AMove) {
  const int from = ARatios.IndexOf(AMove.Moved);
  if (from < 0)
    return false;
  const int neighbour = AMove.Neighbour ? ARatios.IndexOf(AMove.Neighbour) : -1;
  const int to = AMove.ToFront ? 0 : neighbour >= 0 ? neighbour : ARatios.Count() - 1;
  if (to == from)
    return true;
  const std::shared_ptr<TKDXRatio> moved = ARatios.Item(from);
  // The target index stays valid after the removal: moving B to D's place in A B C D gives A C D
  // B.
  ARatios.Delete(from);
  ARatios.Insert(to, moved);
  return true;
}
