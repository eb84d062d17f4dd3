#pragma once

// The board's filter candidate: the last selected segment that is not yet one of the engine's
// filter segments, and the filter segment a click chose instead.

#include <vector>

class TCluster;

class TFilterCandidate {
public:
  // True when ASegment is not among AFilters: it becomes the candidate. Otherwise a pending
  // candidate is dropped and the clicked index becomes the last filter segment's.
  bool Check(TCluster* ASegment, const std::vector<TCluster*>& AFilters);

  TCluster* Candidate() const { return FCandidate; }
  // The index among the filter segments of the one chosen; -1 for none.
  int ClickedTag() const { return FClickedTag; }
  void ResetClickedTag() { FClickedTag = -1; }
  // Neither a candidate nor a chosen filter segment (the engine was rebuilt).
  void Reset() {
    FCandidate = nullptr;
    ResetClickedTag();
  }

private:
  TCluster* FCandidate = nullptr;
  int FClickedTag = -1;
};
