/*
 * Keeps the state of the calculation engines: the links between engines, the loaded table with its
 * columns and row objects, the filter and periods, and the caches of computed figures. Clusters
 * refer to rows by index into FTimons, so rows and everything indexed by them are dropped
 * together. The total cluster FAll stays at position 0 of FFilters. Outside a column pass figures
 * come from the engine's own caches; during one, the thread works on a separate set found through
 * a thread-local record.
 */
#include "KernelFin.h"

#include "KDXKdxFile.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovSettings.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace {

// The list of live engines has no lock, so the assertion ties its use to the application's thread
// once an application object exists.
std::vector<TFinance*>& FinanceList() {
  Q_ASSERT(!QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread());
  static std::vector<TFinance*> list;
  return list;
}

template <typename T> void EraseValue(std::vector<T>& AList, const T& AValue) {
  AList.erase(std::remove(AList.begin(), AList.end(), AValue), AList.end());
}

template <typename T> void AppendOnce(std::vector<T>& AList, const T& AValue) {
  if (std::find(AList.begin(), AList.end(), AValue) == AList.end())
    AList.push_back(AValue);
}

// Ignores case and returns the first match, or -1. Plain, unique and shared pointers all work,
// since only -> is used on them.
template <typename List> int IndexOfName(const List& AList, const QString& AName) {
  for (std::size_t i = 0; i < AList.size(); ++i) {
    if (AList[i]->Name().compare(AName, Qt::CaseInsensitive) == 0)
      return int(i);
  }
  return -1;
}

} // namespace

const std::vector<TFinance*>& Finances() {
  return FinanceList();
}

int IndexOfParameter(const std::vector<TParameter*>& AList, const QString& AName) {
  return IndexOfName(AList, AName);
}

int IndexOfParameter(const std::vector<std::unique_ptr<TParameter>>& AList, const QString& AName) {
  return IndexOfName(AList, AName);
}

int IndexOfFilter(const std::vector<std::shared_ptr<TFilter>>& AList, const QString& AName) {
  return IndexOfName(AList, AName);
}

void ClearParameterSegments(TParameter& AParameter) {
  AParameter.EditClusters().clear();
  AParameter.ClustersVisibleByUser().clear();
  AParameter.ClearClustersInitial();
  AParameter.SetBestIncreaseIndex(0);
  AParameter.SetWorstDecreaseIndex(0);
  AParameter.Others().Clear();
  AParameter.Values().clear();
  AParameter.ValuesVertexes().clear();
}

void ClearParameterProperties(TParameter& AParameter) {
  AParameter.Properties().clear();
}

TFinance::TFinance()
    : FPeriodCurrent(std::make_shared<TFilterTime>(QStringLiteral("Current period"), this)),
      FPeriodBase(std::make_shared<TFilterTime>(QStringLiteral("Base period"))),
      FAll(std::make_unique<TCluster>(*this)), FClusterTemp(std::make_unique<TCluster>(*this)),
      FSearchCluster(std::make_unique<TCluster>(*this)),
      FParameterAllDates(std::make_unique<TParameterAllDates>(*this)),
      FFormatSet(UserFormatSettings()) {
  if (const TSettings* settings = Settings())
    FFormatSet.CurrencyString = settings->FormatSet().CurrencyString;
  FinanceList().push_back(this);
  FHeaderData.HeaderTop = -1;
  FAll->SetName(GlobalStrings.Total);
  // The total cluster takes position 0; Clear and ForgetCluster both rely on that to keep it.
  FFilters.push_back(FAll.get());
}

TFinance::~TFinance() {
  // Must come first: from here on ForgetCluster and ForgetSegmentCash return at once, so calls
  // made during destruction leave the containers alone.
  FDestroying = true;
  UnlinkEngines();
  EraseValue(FinanceList(), this);
  // These are plain pointers, so they go before FParametersInitial, which owns its parameters.
  FParameters.clear();
  FParametersTimePossible.clear();
  FParametersSumPossible.clear();
  FParametersInitial.clear();
}

// Undoes the links in both directions. The engines used here forget this one as a user; the
// engines using it first reset each ratio whose source belongs to this engine, so none keeps
// referring to it.
void TFinance::UnlinkEngines() {
  for (TFinance* sub : FSubFins)
    EraseValue(sub->FUsedInFins, this);
  FSubFins.clear();
  for (TFinance* user : FUsedInFins) {
    for (const std::shared_ptr<TRatio>& ratio : user->FRatios) {
      const std::shared_ptr<TRatio> source = ratio->SubFinRatio();
      if (source && source->Fin() == this)
        ratio->SetSubFinRatio(nullptr);
    }
    EraseValue(user->FSubFins, this);
  }
  FUsedInFins.clear();
}

void TFinance::LinkSubFin(TFinance& ASubFin) {
  AppendOnce(FSubFins, &ASubFin);
  AppendOnce(ASubFin.FUsedInFins, this);
}

// Empties the engine. With AClearInitialData the table and its columns go as well; without it they
// stay, and only the data derived from them is dropped.
void TFinance::Clear(bool AClearInitialData) {
  StateChanged();
  FStaleCause.clear();
  FFilter = nullptr;
  FFilterTemp = nullptr;
  FKDXFilterTemp = nullptr;
  FWarned.clear();
  RemoveUserRatios();
  FFilters.resize(1);
  // Filters are shared and may outlive this list, so their flags are reset before they are let go.
  for (const std::shared_ptr<TFilter>& filter : FUserFilters)
    filter->ClearFlags();
  FUserFilters.clear();
  FBarCluster = nullptr;
  FCash.Clear();
  FCashAll.Clear();
  FShownCashes.clear();
  if (AClearInitialData) {
    FInitialData.Clear();
    // Money and time are unset before their parameters are destroyed; the time setter also resets
    // both periods.
    SetParameterMoney(nullptr);
    SetParameterTime(nullptr);
    FParameterQuality = nullptr;
    FParametersTimePossible.clear();
    FParametersSumPossible.clear();
    FParameters.clear();
    FParametersInitial.clear();
    FCols = 0;
    FRows = 0;
    FHeaderData.HeaderTop = -1;
  } else {
    ClearColumnsData();
  }
  FSearchCluster->Clear();
  FSearchCluster->SetParameter(nullptr);
  FClusterTemp->Clear();
  FAll->Clear();
  FInitialDataFiltered.clear();
  FTimons.clear();
  FRowScorings = {};
  FRowObjectOfTableRow = {};
}

void TFinance::ClearColumnsData() {
  for (const std::unique_ptr<TParameter>& parameter : FParametersInitial) {
    ClearParameterSegments(*parameter);
    parameter->SetEmptyCluster(nullptr);
    parameter->SetLastCluster(nullptr);
    if (parameter->HasDateTimes())
      parameter->DateTimes().clear();
  }
}

void TFinance::Execute() {
  FStrList.clear();
}

// The reference lasts only until more rows are added, because growth may move the elements.
TTimon& TFinance::AddTimon() {
  StateChanged();
  TTimon& timon = FTimons.emplace_back();
  timon.Index = int32_t(FTimons.size() - 1);
  return timon;
}

// Appends a block and numbers it by position: with 3 rows present and ACount 2, the new ones get 3
// and 4, and the span covers those two.
std::span<TTimon> TFinance::AddTimons(std::size_t ACount) {
  StateChanged();
  const std::size_t first = FTimons.size();
  FTimons.resize(first + ACount);
  for (std::size_t i = first; i < FTimons.size(); ++i)
    FTimons[i].Index = int32_t(i);
  return std::span<TTimon>(FTimons).subspan(first);
}

// A negative index becomes a huge unsigned number, so one comparison rejects both ends and yields
// the shared empty scoring.
const TScoring& TFinance::RowScoring(int32_t AIndex) const {
  static const TScoring empty;
  return std::size_t(AIndex) < FRowScorings.size() ? FRowScorings[std::size_t(AIndex)] : empty;
}

TScoring& TFinance::EditRowScoring(int32_t AIndex) {
  Q_ASSERT(std::size_t(AIndex) < FTimons.size());
  // Scorings are allocated on the first write, for all rows present. An index past the end, after
  // rows were added, repeats the step; existing scorings survive, but references to them may not.
  if (std::size_t(AIndex) >= FRowScorings.size()) {
    FRowScorings.resize(FTimons.size());
    FRowObjectOfTableRow.assign(std::size_t(std::max<qsizetype>(FInitialData.RowCount(), 0)), -1);
    for (const TTimon& timon : FTimons) {
      // The first object of a table row wins: if objects 5 and 6 both come from row 2, entry 2
      // stays 5. Rows without an object keep -1.
      if (std::size_t(timon.Row) < FRowObjectOfTableRow.size() &&
          FRowObjectOfTableRow[std::size_t(timon.Row)] < 0)
        FRowObjectOfTableRow[std::size_t(timon.Row)] = timon.Index;
    }
  }
  return FRowScorings[std::size_t(AIndex)];
}

const TScoring& TFinance::TableRowScoring(int32_t ATableRow) const {
  const int32_t index = std::size_t(ATableRow) < FRowObjectOfTableRow.size()
                            ? FRowObjectOfTableRow[std::size_t(ATableRow)]
                            : -1;
  return RowScoring(index);
}

// Gives an empty view for a column or row outside the table. The view owns no text, so it must not
// outlive the table's data.
QStringView TFinance::CellText(const TTimon& ATimon, const TParameter& AParameter) const {
  const int column = AParameter.IndexInDataSet();
  if (column < 0 || column >= FInitialData.ColumnCount() || ATimon.Row < 0 ||
      ATimon.Row >= FInitialData.RowCount())
    return {};
  return FInitialData.Cell(ATimon.Row, column);
}

void TFinance::SetBarCluster(TCluster* AValue) {
  // Old marks are wiped through the total cluster first, so passing null just removes them.
  for (int32_t index : FAll->Timons())
    FTimons[std::size_t(index)].Bar = 0;
  FBarCluster = AValue;
  if (FBarCluster) {
    for (int32_t index : FBarCluster->Timons())
      FTimons[std::size_t(index)].Bar = 1;
  }
}

void TFinance::ForgetCluster(const TCluster* ACluster) {
  if (FDestroying)
    return;
  if (FFilters.size() > 1)
    FFilters.erase(std::remove(FFilters.begin() + 1, FFilters.end(), ACluster), FFilters.end());
  if (FBarCluster == ACluster)
    FBarCluster = nullptr;
  ForgetSegmentCash(*ACluster);
}

void TFinance::ForgetSegmentCash(const TCluster& ACluster) {
  if (FDestroying)
    return;
  // During a pass the thread drops only its own cache; the engine's caches stay as they are.
  if (TColumnCashes* pass = ColumnPassOfThread()) {
    pass->Segments.erase(&ACluster);
    return;
  }
  FShownCashes.erase(&ACluster);
  for (TCash* cash : {&FCash, &FCashAll}) {
    if (cash->Cluster() == &ACluster)
      cash->Clear();
  }
}

// Moves the cache out with its ownership, so CashFor no longer finds it until it is put back. Null
// means that none was kept or that this thread is in a pass.
std::unique_ptr<TCash> TFinance::TakeShownCash(const TCluster& ASegment) {
  if (ColumnPassOfThread())
    return nullptr;
  auto shown = FShownCashes.extract(&ASegment);
  return shown ? std::move(shown.mapped()) : nullptr;
}

// If the segment has got another cache meanwhile, that one stays and the given one is destroyed.
void TFinance::PutBackShownCash(const TCluster& ASegment, std::unique_ptr<TCash> ACash) {
  FShownCashes.try_emplace(&ASegment, std::move(ACash));
}

bool TFinance::HoldsSegmentCash(const TCluster* ACluster) const {
  return FShownCashes.contains(ACluster) || FCash.Cluster() == ACluster ||
         FCashAll.Cluster() == ACluster;
}

// Throws as long as the cause of a failed recalculation is recorded; Clear removes it.
void TFinance::CheckFiguresReadable() const {
  if (!FStaleCause.isEmpty())
    throw Exception(QStringLiteral("Error: the figures are stale after a failed recalculation: ") +
                    FStaleCause);
}

// Each thread has one record, and the engine pointer in it says whose pass it is, so another
// engine on that thread sees none.
thread_local TFinance::TColumnPass TFinance::FThreadColumnPass;

TFinance::TColumnCashes* TFinance::ColumnPassOfThread() const {
  return FThreadColumnPass.Fin == this ? FThreadColumnPass.Cashes : nullptr;
}

// Outside a pass a segment gets its kept cache or else FCash, which segments without a kept one
// share. Inside a pass each segment has its own, created at first use. The total cluster has a
// separate cache either way.
TCash& TFinance::CashFor(const TCluster& ACluster) {
  TColumnCashes* pass = ColumnPassOfThread();
  if (&ACluster == FAll.get())
    return pass ? pass->All : FCashAll;
  if (!pass) {
    const auto shown = FShownCashes.find(&ACluster);
    return shown != FShownCashes.end() ? *shown->second : FCash;
  }
  std::unique_ptr<TCash>& cash = pass->Segments[&ACluster];
  if (!cash)
    cash = std::make_unique<TCash>();
  return *cash;
}

// Seeds the pass with a copy of the kept figures. It must run before CashFor for the same segment,
// since the entry CashFor creates turns this into a no-op.
void TFinance::StartPassFromShownCash(const TCluster& ASegment) {
  TColumnCashes* pass = ColumnPassOfThread();
  if (!pass || pass->Segments.contains(&ASegment))
    return;
  if (const auto shown = FShownCashes.find(&ASegment); shown != FShownCashes.end())
    pass->Segments.emplace(&ASegment, std::make_unique<TCash>(*shown->second));
}

TParameter* TFinance::AddParameterInitial(std::unique_ptr<TParameter> AParameter) {
  StateChanged();
  // The pointer stays valid when the list grows, because only the owning pointers move.
  return FParametersInitial.emplace_back(std::move(AParameter)).get();
}

void TFinance::SetParameterMoney(TParameter* AValue) {
  StateChanged();
  FParameterMoney = AValue;
  // Passing null leaves the last column index in place.
  if (AValue)
    FMoneyIndex = AValue->IndexInDataSet();
}

void TFinance::SetParameterTime(TParameter* AValue) {
  StateChanged();
  FParameterTime = AValue;
  if (AValue)
    FTimeIndex = AValue->IndexInDataSet();
  FPeriodCurrent->SetParameterTime(AValue);
  FPeriodBase->SetParameterTime(AValue);
}

// Compares names exactly, case included, unlike IndexOfParameter.
TParameter* TFinance::FindParameterFromInitial(const QString& AName) const {
  for (const std::unique_ptr<TParameter>& parameter : FParametersInitial) {
    if (parameter->Name() == AName)
      return parameter.get();
  }
  return nullptr;
}

TParameter* TFinance::FindParameterFromParameters(const QString& AName) const {
  for (TParameter* parameter : FParameters) {
    if (parameter->Name() == AName)
      return parameter;
  }
  return nullptr;
}

TParameter* TFinance::FindParameterFromAll(const QString& AName) const {
  TParameter* parameter = FindParameterFromInitial(AName);
  return parameter ? parameter : FindParameterFromParameters(AName);
}

TRatio* TFinance::RatioDefault() const {
  // The chosen ratio is held weakly: once it is gone, the sum or count ratio takes over.
  if (const std::shared_ptr<TRatio> chosen = FRatioDefault.lock())
    return chosen.get();
  return IsMoneyUsed() ? FRatioSum : FRatioCount;
}

void TFinance::SetFilter(const std::shared_ptr<TFilter>& AValue) {
  StateChanged();
  FFilter = AValue;
  // The view stores just the name, so the choice is recorded only when there is a project file.
  if (const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile())
    kdxFile->View()->Filter = AValue ? AValue->Name() : QString();
  RecalculatePeriods(true);
}

void TFinance::SetDateTimeMin(TDateTime AValue) {
  try {
    // Earlier years are ignored without an error: a date in 1970 keeps the old minimum.
    if (DecodeDate(AValue).Year >= 1975)
      FDateTimeMin = AValue;
  } catch (const EConvertError&) {
    // Not a date: the old value stays.
  }
}

void TFinance::SetDateTimeMax(TDateTime AValue) {
  try {
    // Accepts dates up to the end of next year; with the clock in 2024, 2025 passes and 2026 does
    // not.
    if (DecodeDate(AValue).Year <= DecodeDate(Clock().Now()).Year + 1)
      FDateTimeMax = AValue;
  } catch (const EConvertError&) {
    // Not a date: the old value stays.
  }
}

bool TFinance::IsComparePeriods() const {
  const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile();
  return kdxFile && kdxFile->Project()->IsCompare;
}

void TFinance::SetIsComparePeriods(bool AValue) {
  StateChanged();
  if (const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile())
    kdxFile->Project()->IsCompare = AValue;
}

void TFinance::SetDbConnectionString(const QString& ADataBase) {
  FConnection.Open(ADataBase);
}

void TFinance::SaveToKDX() {
  for (TParameter* parameter : FParameters)
    parameter->SaveToKDX();
}
