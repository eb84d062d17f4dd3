#pragma once

// The selection an analysis frame shares between its views: nothing, a parameter (a whole board
// column) or a segment, with the last selected segment and the bar share that go with it.

#include "KdxTypes.h"

#include <variant>

class TCluster;
class TParameter;

class TFrameSelection {
public:
  void Clear();
  void Select(TParameter* AParameter);
  // Also remembered as the last selected segment.
  void Select(TCluster* ACluster);
  // Forgets everything, the last selected segment too (the engine was rebuilt).
  void Reset();
  // Drops every reference to a parameter that goes away and to its segments.
  void Forget(const TParameter& AParameter);

  TSelectedType SelectedType() const;
  // The selected parameter, or the selected segment's parameter; none when nothing is selected.
  TParameter* SelectedParam() const;
  // The selected segment; none when a parameter or nothing is selected.
  TCluster* SelectedCluster() const;
  // The last selected segment, kept while a parameter is selected.
  TCluster* SelectedCell() const { return FSelectedCell; }

  // The whole board column is the focus rather than one cell: set by a column's activation
  // and a double click, cleared by a cell's selection.
  bool IsColActive() const { return FIsColActive; }
  void SetColActive(bool AValue) { FIsColActive = AValue; }

  // The whole table's bar percentage against the last selected segment (bar mode).
  double AllConv() const { return FAllConv; }
  void SetAllConv(double AValue) { FAllConv = AValue; }

private:
  std::variant<std::monostate, TParameter*, TCluster*> FSelectedObject;
  TCluster* FSelectedCell = nullptr;
  double FAllConv = 0;
  bool FIsColActive = false;
};
