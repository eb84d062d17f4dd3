// The search segment: the rows of the segments whose names hold a search text, which become the
// temporary filter.

#include "KernelFin.h"
#include "ovConstants.h"

namespace {

// Sets the engine's temporary filter aside while it lives: a new search replaces the previous
// one's filter, so the rows it finds are counted without it.
class TFilterTempAside {
public:
  explicit TFilterTempAside(TFinance& AFin) : FFin(AFin), FFilter(AFin.FilterTemp()) {
    FFin.SetFilterTemp(nullptr);
  }
  ~TFilterTempAside() { FFin.SetFilterTemp(FFilter); }
  TFilterTempAside(const TFilterTempAside&) = delete;
  TFilterTempAside& operator=(const TFilterTempAside&) = delete;

private:
  TFinance& FFin;
  std::shared_ptr<TFilter> FFilter;
};

} // namespace

TCluster* TFinance::SetSearchCluster(const QString& ASearch, TParameter* AParameter) {
  if (ASearch.isEmpty()) {
    ResetSearch();
    return nullptr;
  }
  FSearchCluster->Clear();
  const QString lowerSearch = ASearch.toLower();
  TCluster* found = nullptr;
  if (AParameter) {
    found = SearchColumn(*AParameter, ASearch, lowerSearch);
  } else {
    for (const std::unique_ptr<TParameter>& column : FParametersInitial) {
      found = SearchColumn(*column, ASearch, lowerSearch);
      if (found)
        break;
    }
  }
  if (!found)
    return nullptr;

  RemoveFilterTemp();
  auto filter = std::make_shared<TFilter>();
  filter->SetName(GlobalStrings.TemporaryFilter);
  TPassFlags& flags = filter->Filter();
  flags.assign(FTimons.size(), 0);
  for (int32_t index : found->Timons())
    flags[std::size_t(index)] = 1;
  SetFilterTemp(filter);
  RecalculatePeriods(false);
  return found;
}

TCluster* TFinance::SearchColumn(TParameter& AColumn, const QString& ASearch,
                                 const QString& ALowerSearch) {
  // A row of a multi-value column lies in several segments: it is taken once.
  std::vector<uint8_t> taken(FTimons.size(), 0);
  TRowList rows;
  AColumn.ForEachSegment([&](QStringView AName, std::span<const int32_t> ARows) {
    if (!AName.toString().toLower().contains(ALowerSearch))
      return;
    for (int32_t index : ARows) {
      uint8_t& flag = taken[std::size_t(index)];
      if (!flag) {
        flag = 1;
        rows.push_back(index);
      }
    }
  });
  if (rows.empty())
    return nullptr;
  TCluster& search = *FSearchCluster;
  search.Clear();
  search.SetTimons(std::move(rows));
  search.SetName(ASearch);
  search.SetParameter(&AColumn);
  search.SortByTime();
  bool empty = false;
  {
    const TFilterTempAside aside(*this);
    search.RecalculatePeriods();
    empty = search.GetCount() == 0;
  }
  if (empty) {
    ResetSearch();
    return nullptr;
  }
  return &search;
}

void TFinance::ResetSearch() {
  TCluster& search = *FSearchCluster;
  if (TParameter* column = search.Parameter()) {
    column->SetIsSearchFiltered(false);
    column->ForgetCluster(&search);
  }
  search.Clear();
  search.SetParameter(nullptr);
}
