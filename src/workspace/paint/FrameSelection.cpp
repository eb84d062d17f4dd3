/*
 * Keeps the current selection in one variant, so choosing a segment replaces a chosen parameter
 * and the reverse. The last segment, its bar share and the column flag are stored apart and
 * survive Clear. The pointers are not owned.
 */
#include "FrameSelection.h"

#include "Cluster.h"

void TFrameSelection::Clear() {
  FSelectedObject = std::monostate();
}

void TFrameSelection::Select(TParameter* AParameter) {
  Clear();
  if (AParameter)
    FSelectedObject = AParameter;
}

void TFrameSelection::Select(TCluster* ACluster) {
  Clear();
  if (!ACluster)
    return;
  FSelectedObject = ACluster;
  FSelectedCell = ACluster;
}

void TFrameSelection::Reset() {
  Clear();
  FSelectedCell = nullptr;
  FAllConv = 0;
  FIsColActive = false;
}

// Must run while the parameter and its segments still exist, since both checks call Parameter() on
// stored segments. The last segment is checked separately because it can belong to another
// parameter than the current selection.
void TFrameSelection::Forget(const TParameter& AParameter) {
  if (SelectedParam() == &AParameter)
    Clear();
  if (FSelectedCell && FSelectedCell->Parameter() == &AParameter) {
    FSelectedCell = nullptr;
    FAllConv = 0;
  }
}

TSelectedType TFrameSelection::SelectedType() const {
  if (std::holds_alternative<TCluster*>(FSelectedObject))
    return TSelectedType::Cluster;
  if (std::holds_alternative<TParameter*>(FSelectedObject))
    return TSelectedType::Parameter;
  return TSelectedType::None;
}

TParameter* TFrameSelection::SelectedParam() const {
  if (TCluster* cluster = SelectedCluster())
    return cluster->Parameter();
  if (auto* const* parameter = std::get_if<TParameter*>(&FSelectedObject))
    return *parameter;
  return nullptr;
}

TCluster* TFrameSelection::SelectedCluster() const {
  auto* const* cluster = std::get_if<TCluster*>(&FSelectedObject);
  return cluster ? *cluster : nullptr;
}
