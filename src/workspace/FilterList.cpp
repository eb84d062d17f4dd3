/*
 * Keeps the rows of the filter list and the index of the chosen one. Fill rebuilds the rows around
 * a first row that carries no filter, so FItems is never empty and the other methods can use
 * front() and back() freely. They rename that row, add or refresh the last one, or move the index.
 * ApplyChosenFilter stands apart and hands a filter to the engine.
 */
#include "FilterList.h"

#include "Filter.h"
#include "KernelFin.h"
#include "ovConstants.h"

TFilterList::TFilterList() { Fill({}, nullptr); }

void TFilterList::Fill(const std::vector<std::shared_ptr<TFilter>>& AUserFilters,
                       const TFilter* AInForce) {
  FItems.assign(1, {GlobalStrings.WithoutFilter, nullptr});
  FSelected = 0;
  const bool temporaryInForce = AInForce && AInForce->Name() == GlobalStrings.TemporaryFilter;
  for (const std::shared_ptr<TFilter>& filter : AUserFilters) {
    if (!filter || (filter->Name() == GlobalStrings.TemporaryFilter && !temporaryInForce))
      continue;
    FItems.push_back({filter->Name(), filter});
    // Compares objects, not names: another filter with the same name is not selected.
    if (filter.get() == AInForce)
      FSelected = int(FItems.size()) - 1;
  }
}

void TFilterList::Opened() { FItems.front().Text = GlobalStrings.ClearFilters; }

void TFilterList::ShowTemporaryFilter(std::shared_ptr<TFilter> AFilter) {
  if (FItems.back().Text != GlobalStrings.TemporaryFilter)
    FItems.push_back({GlobalStrings.TemporaryFilter, std::move(AFilter)});
  else
    FItems.back().Filter = std::move(AFilter);
  FSelected = int(FItems.size()) - 1;
}

void TFilterList::Select(int AIndex) {
  FSelected = AIndex >= 0 && std::size_t(AIndex) < FItems.size() ? AIndex : -1;
}

void TFilterList::SelectByName(const QString& AName) {
  FSelected = 0;
  // An empty name ends the loop at once, which leaves the first row selected.
  for (std::size_t i = 1; i < FItems.size() && !AName.isEmpty(); ++i)
    if (FItems[i].Filter && FItems[i].Filter->Name() == AName) {
      FSelected = int(i);
      return;
    }
}

std::shared_ptr<TFilter> TFilterList::SelectedFilter() const {
  return FSelected > 0 ? FItems[std::size_t(FSelected)].Filter : nullptr;
}

bool ApplyChosenFilter(TFinance& AFin, const std::shared_ptr<TFilter>& AFilter) {
  if (AFin.IsUpdating())
    return false;
  AFin.SetFilterTemp(nullptr);
  AFin.SetFilter(AFilter);
  return true;
}
