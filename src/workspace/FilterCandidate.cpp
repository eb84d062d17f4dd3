/*
 * Compares segments by pointer; picking an existing filter changes the state only while a
 * candidate is pending.
 */
#include "FilterCandidate.h"

#include <algorithm>

bool TFilterCandidate::Check(TCluster* ASegment, const std::vector<TCluster*>& AFilters) {
  if (std::find(AFilters.begin(), AFilters.end(), ASegment) == AFilters.end()) {
    FCandidate = ASegment;
    return true;
  }
  if (FCandidate) {
    FCandidate = nullptr;
    FClickedTag = int(AFilters.size()) - 1;
  }
  return false;
}
