/*
 * Keeps the rows of a result table, sorts them and picks the ones to show. FSegmentValuesInitial
 * owns the rows, while FSegmentValues holds plain pointers into it and is rebuilt by SetTrigger,
 * so a row from AddRow is not shown until that runs. Sort reorders the owned rows around the total
 * row and ends in SetTrigger. Both work on the column in FRatioIndex, so a change of the selected
 * ratio also changes what the trigger tests.
 */
#include "PropertiesArr.h"

#include "Cluster.h"
#include "KDXView.h"
#include "Ratio.h"
#include "ovException.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

TCellInfo& TClusterRatios::AddValue(std::unique_ptr<TCellInfo> ACell) {
  FValues.push_back(std::move(ACell));
  return *FValues.back();
}

TCellInfo& TClusterRatios::InsertValue(std::size_t APosition, std::unique_ptr<TCellInfo> ACell) {
  // A position past the end appends: in a row of 2 cells, position 9 becomes 2.
  return **FValues.insert(FValues.begin() + std::ptrdiff_t(std::min(APosition, FValues.size())),
                          std::move(ACell));
}

const TCellInfo* TClusterRatios::Value(int AIndex) const {
  return AIndex >= 0 && std::size_t(AIndex) < FValues.size() ? FValues[std::size_t(AIndex)].get()
                                                             : nullptr;
}

QString TClusterRatios::Name() const {
  return FCluster ? FCluster->Name() : QString();
}

TClusterRatios& TPropertiesArr::AddRow(TCluster* ACluster) {
  // Each row has its own heap block, so the returned reference stays valid while the vector grows
  // or is sorted.
  FSegmentValuesInitial.push_back(std::make_unique<TClusterRatios>(ACluster));
  return *FSegmentValuesInitial.back();
}

bool TPropertiesArr::SelectRatio(const QString& AName) {
  const auto found = std::find_if(FRatios.begin(), FRatios.end(),
                                  [&](const TRatio* ARatio) { return ARatio->Name() == AName; });
  FRatioIndex = found == FRatios.end() ? -1 : int(found - FRatios.begin());
  return FRatioIndex >= 0;
}

void TPropertiesArr::Clear() {
  // The plain pointers go before the rows they point to. The ratios and the selected column stay.
  FSegmentValues.clear();
  FTotal = nullptr;
  FSegmentValuesInitial.clear();
  FSortIndex = -1;
}

namespace {

// A row's number in a sorted column: a cell that is not a number sorts as the smallest integer.
double SortNumber(const TClusterRatios& ARow, int AIndex) {
  const TCellInfo* cell = ARow.Value(AIndex);
  if (!cell)
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
  const double value = cell->AsDouble();
  // NaN would break the strict ordering that std::stable_sort requires; as -2147483648 such rows
  // gather at the low end.
  return std::isnan(value) ? double(std::numeric_limits<int32_t>::min()) : value;
}

} // namespace

void TPropertiesArr::Sort(const QString& ARatioName, int AIndex) {
  // The shown rows decide here, so SetTrigger must have run on newly added rows before they can be
  // sorted.
  if (FSegmentValues.empty())
    return;
  const bool byName = ARatioName == NameSortKey;
  if (AIndex != -1)
    FRatioIndex = AIndex;
  else if (!SelectRatio(ARatioName) && !byName)
    return;
  // Sorting column 2 twice gives ascending, then descending order; going on to column 3 starts
  // ascending again.
  FSortReverse = FSortIndex == FRatioIndex ? !FSortReverse : false;
  FSortIndex = FRatioIndex;

  // Read before the total row is taken out, because TotalIndex depends on the row count: with 5
  // rows it is 4, but after the erase it would give 3 and the total would go back one place too
  // early.
  const int totalIndex = TotalIndex();
  std::unique_ptr<TClusterRatios> total;
  if (totalIndex >= 0 && std::size_t(totalIndex) < FSegmentValuesInitial.size()) {
    total = std::move(FSegmentValuesInitial[std::size_t(totalIndex)]);
    FSegmentValuesInitial.erase(FSegmentValuesInitial.begin() + totalIndex);
  }
  // The numbers are read once, so that a missing cell raises before any row moves.
  std::vector<std::pair<double, std::unique_ptr<TClusterRatios>>> keyed;
  keyed.reserve(FSegmentValuesInitial.size());
  try {
    for (std::unique_ptr<TClusterRatios>& row : FSegmentValuesInitial)
      keyed.emplace_back(byName ? 0 : SortNumber(*row, FRatioIndex), nullptr);
  } catch (...) {
    // At this point keyed holds null pointers only and the other rows have not moved, so putting
    // the total back restores the list.
    if (total)
      FSegmentValuesInitial.insert(FSegmentValuesInitial.begin() + totalIndex, std::move(total));
    throw;
  }
  for (std::size_t i = 0; i < keyed.size(); ++i)
    keyed[i].second = std::move(FSegmentValuesInitial[i]);
  const bool reverse = FSortReverse;
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& A, const auto& B) {
    // Swapping the operands, rather than reversing the result, keeps rows with equal keys in their
    // previous order in both directions.
    const auto& [first, second] = reverse ? std::tie(B, A) : std::tie(A, B);
    if (byName)
      return first.second->Name() < second.second->Name();
    return first.first < second.first;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i)
    FSegmentValuesInitial[i] = std::move(keyed[i].second);
  if (total)
    FSegmentValuesInitial.insert(FSegmentValuesInitial.begin() + totalIndex, std::move(total));
  SetTrigger();
}

void TPropertiesArr::SetTrigger() {
  FSegmentValues.clear();
  const std::shared_ptr<TKDXTrigger> trigger = FKDXTrigger.lock();
  if (!trigger || !trigger->UseTrigger) {
    for (const std::unique_ptr<TClusterRatios>& row : FSegmentValuesInitial)
      FSegmentValues.push_back(row.get());
    return;
  }
  const int totalIndex = TotalIndex();
  for (std::size_t i = 0; i < FSegmentValuesInitial.size(); ++i) {
    TClusterRatios& row = *FSegmentValuesInitial[i];
    const bool isTotal = int(i) == totalIndex;
    const TCellInfo* cell = row.Value(FRatioIndex);
    // Without a selected ratio, or past a row's cells, no further row is shown.
    if (!cell)
      break;
    const double threshold = isTotal ? trigger->TotalValue : trigger->SegmentValue;
    // The comparison is strict: with a SegmentValue of 100, a cell of 100 is hidden and 101 is
    // shown. With a condition other than More no segment row passes, but the total row is still
    // added.
    const bool passes = trigger->Condition == TCondition::More && cell->AsDouble() > threshold;
    if (passes || isTotal)
      FSegmentValues.push_back(&row);
    if (isTotal)
      row.SetTriggered(passes);
  }
}

TEvaluation TPropertiesArr::Evaluation() const {
  if (!FTotal || FTotal->Values().empty())
    return TEvaluation::None;
  const double sum = std::accumulate(FTotal->Values().begin(), FTotal->Values().end(), 0.0,
                                     [](double ASum, const std::unique_ptr<TCellInfo>& ACell) {
                                       return ASum + double(ACell->Evaluation());
                                     });
  // The 0.01 rounds an exact half down.
  const double mean = sum / double(FTotal->Values().size()) - 0.01;
  // A mean of 3.5 becomes 3.49 and gives 3, where nearbyint in its default mode would take 3.5 to
  // 4. The clamp keeps the result inside the enum's range.
  return TEvaluation(std::clamp(std::nearbyint(mean), 0.0, double(TEvaluation::Excellent)));
}
