#include "Parameter.h"

#include "Cash.h"
#include "DayRange.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "ParallelFor.h"
#include "PeriodTimes.h"
#include "SegmentFigures.h"
#include "SegmentStore.h"
#include "StableRadixSort.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovSQLite.h"
#include "ovSettings.h"

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace {

bool Contains(const std::vector<TCluster*>& AList, const TCluster* ACluster) {
  return std::find(AList.begin(), AList.end(), ACluster) != AList.end();
}

template <typename T> void EraseValue(std::vector<T>& AList, const T& AValue) {
  AList.erase(std::remove(AList.begin(), AList.end(), AValue), AList.end());
}

// The bits of a number other than NaN, ordered as the numbers are (-0 before +0).
uint64_t OrderedBits(double AValue) {
  const auto bits = std::bit_cast<uint64_t>(AValue);
  return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

double FromOrderedBits(uint64_t ABits) {
  return std::bit_cast<double>(ABits >> 63 ? ABits & ~(uint64_t(1) << 63) : ~ABits);
}

// A column's values in ascending order, read at a few places. Where equal values may differ
// (NaN, or a zero with its sign set) the order is that of a sort of them all; else the values
// are sorted in slices only, and the few asked for picked out of them.
class TOrderedValues {
public:
  explicit TOrderedValues(const std::vector<double>& AValues) : FValues(AValues) {
    const bool differing = std::any_of(AValues.begin(), AValues.end(), [](double AValue) {
      return std::isnan(AValue) || (AValue == 0 && std::signbit(AValue));
    });
    if (differing) {
      FSorted = AValues;
      std::sort(FSorted.begin(), FSorted.end());
    }
  }

  // The distinct values in order; none when there are more than AMost.
  std::optional<std::vector<double>> Distinct(std::size_t AMost) const {
    std::vector<double> distinct;
    if (!FSorted.empty()) {
      for (const double value : FSorted) {
        if (distinct.empty() || distinct.back() != value)
          distinct.push_back(value);
      }
      return distinct.size() > AMost ? std::nullopt : std::optional(std::move(distinct));
    }
    for (const double value : FValues) {
      if (std::find(distinct.begin(), distinct.end(), value) != distinct.end())
        continue;
      if (distinct.size() == AMost)
        return std::nullopt;
      distinct.push_back(value);
    }
    std::sort(distinct.begin(), distinct.end());
    return distinct;
  }

  // The values at places of the order. Slices of the values are sorted side by side; the value
  // at a place is then the least one with more values up to it than the place, found by halving
  // the range of the values' ordered bit patterns.
  std::vector<double> At(const std::vector<std::size_t>& APlaces) const {
    std::vector<double> result;
    result.reserve(APlaces.size());
    if (!FSorted.empty()) {
      for (const std::size_t place : APlaces)
        result.push_back(FSorted[place]);
      return result;
    }
    std::vector<double> values = FValues;
    std::vector<std::span<double>> slices;
    for (std::size_t from = 0; from < values.size(); from += RowsPerTask)
      slices.push_back(std::span(values).subspan(from, std::min(RowsPerTask, values.size() - from)));
    ParallelFor(int(slices.size()), [&](int ASlice) {
      std::sort(slices[std::size_t(ASlice)].begin(), slices[std::size_t(ASlice)].end());
    });
    if (slices.empty())
      return result;
    const auto countUpTo = [&](double AValue) {
      std::size_t count = 0;
      for (const std::span<double> slice : slices)
        count += std::size_t(std::upper_bound(slice.begin(), slice.end(), AValue) - slice.begin());
      return count;
    };
    uint64_t lowest = OrderedBits(slices.front().front());
    uint64_t highest = OrderedBits(slices.front().back());
    for (const std::span<double> slice : slices) {
      lowest = std::min(lowest, OrderedBits(slice.front()));
      highest = std::max(highest, OrderedBits(slice.back()));
    }
    result.resize(APlaces.size());
    ParallelFor(int(APlaces.size()), [&](int AIndex) {
      const std::size_t place = APlaces[std::size_t(AIndex)];
      uint64_t low = lowest;
      uint64_t high = highest;
      while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (countUpTo(FromOrderedBits(middle)) > place)
          high = middle;
        else
          low = middle + 1;
      }
      // The search may stop at the bits of -0, which no value has here.
      const double value = FromOrderedBits(low);
      result[std::size_t(AIndex)] = value == 0 ? 0.0 : value;
    });
    return result;
  }

private:
  const std::vector<double>& FValues;
  std::vector<double> FSorted;
};

// A number written into the project file, always with ".".
QString FileNumberText(double AValue) {
  return QString::number(AValue, 'g', 15);
}

// A number read from the project file; "," is taken for files of older versions.
std::optional<double> ReadFileNumber(QString AText) {
  AText.replace(u',', u'.');
  bool ok = false;
  const double value = AText.toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Most segments kept before the rest join "Others", and the share at or below which a segment
// joins them: the program's settings, their defaults without them.
int ClustersNumberSetting() {
  const TSettings* settings = Settings();
  return settings ? settings->ClustersNumber() : 17;
}

double ShareForOthersSetting() {
  const TSettings* settings = Settings();
  return settings ? settings->ShareForOthers2() : 0.01;
}

// Calls AUse with each stored segment AWanted picks and a copy of AFigures of its own, in
// parallel slices of segments.
void ForWantedSegments(const TFinance& AFin, const TSegmentFigures& AFigures,
                       const TSegmentStore& AStore, const std::function<bool(int)>& AWanted,
                       const std::function<void(TSegmentFigures&, int)>& AUse) {
  constexpr int SegmentsPerSlice = 256;
  // The dates and the amounts of a segment's rows lie scattered: those of the first row of a
  // segment further on are fetched ahead while this one is figured.
  constexpr int Ahead = 8;
  const TParameter* time = AFin.ParameterTime();
  const TParameter* money = AFin.ParameterMoney();
  static const std::vector<TDateTime> noDates;
  static const std::vector<double> noAmounts;
  const std::vector<TDateTime>& dates = time && time->HasDateTimes() ? time->DateTimes() : noDates;
  const std::vector<double>& amounts = money ? money->Values() : noAmounts;
  const int count = AStore.Count();
  ParallelFor((count + SegmentsPerSlice - 1) / SegmentsPerSlice, [&](int ASlice) {
    TSegmentFigures figures = AFigures;
    const int end = std::min(count, (ASlice + 1) * SegmentsPerSlice);
    for (int segment = ASlice * SegmentsPerSlice; segment < end; ++segment) {
      if (segment + Ahead < end) {
        const std::span<const int32_t> ahead = AStore.Rows(segment + Ahead);
        const std::size_t row = ahead.empty() ? std::size_t(-1) : std::size_t(ahead.front());
        if (row < dates.size())
          __builtin_prefetch(&dates[row]);
        if (row < amounts.size())
          __builtin_prefetch(&amounts[row]);
      }
      if (AWanted(segment))
        AUse(figures, segment);
    }
  });
}

// The counts in the engine's state of the stored segments AWanted picks, by store segment,
// counted side by side from their rows; none without AStandard (the standard ratios need segment
// objects).
std::vector<int32_t> CountSegments(const TFinance& AFin,
                                   const std::optional<TSegmentFigures>& AStandard,
                                   const TSegmentStore& AStore,
                                   const std::function<bool(int)>& AWanted) {
  if (!AStandard)
    return {};
  std::vector<int32_t> counted(static_cast<std::size_t>(AStore.Count()));
  ForWantedSegments(AFin, *AStandard, AStore, AWanted,
                    [&](TSegmentFigures& AFigures, int ASegment) {
                      counted[std::size_t(ASegment)] = AFigures.CountOf(AStore.Rows(ASegment));
                    });
  return counted;
}

} // namespace

uint64_t TParameter::TClusterComparer::SortKey(int32_t ACount, double ASum) const {
  if (FFin.IsMoneyUsed())
    return ~std::bit_cast<uint64_t>(std::abs(ASum));
  return uint64_t(int64_t(std::numeric_limits<int32_t>::max()) - ACount);
}

int TParameter::TClusterComparer::CompareFigures(int32_t ALeftCount, double ALeftSum,
                                                 int32_t ARightCount, double ARightSum) const {
  if (FFin.IsMoneyUsed()) {
    const double d = std::abs(ARightSum) - std::abs(ALeftSum);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
  }
  const int32_t d = ARightCount - ALeftCount;
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

TParameter::TParameter(TFinance& AFin) : FFin(&AFin), FOthers(std::make_unique<TCluster>(AFin)) {
  FOthers->SetName(GlobalStrings.Others);
}

TParameter::~TParameter() {
  ClearParameterSegments(*this);
}

void TParameter::SetName(const QString& AValue) {
  FName = AValue;
  OpenSummaryQuery();
}

void TParameter::OpenSummaryQuery() {
  FView.reset();
  TSQLiteConnection& connection = FFin->Connection();
  if (!connection.IsOpen())
    return;
  connection.Exec(QStringLiteral("DROP TABLE IF EXISTS temp.vars; CREATE TEMP TABLE vars (name "
                                 "TEXT PRIMARY KEY, value TEXT)"));
  TSQLiteStatement insert(connection, QStringLiteral("INSERT INTO temp.vars (name, value) "
                                                     "SELECT ?1, sum(amount) FROM selling UNION "
                                                     "ALL SELECT ?2, count(*) FROM selling"));
  insert.Bind(1, QStringLiteral("AllSum"));
  insert.Bind(2, QStringLiteral("AllCount"));
  insert.Execute();
  const QString column = QuoteSQLiteIdentifier(FName);
  FView = std::make_unique<TSQLiteStatement>(
      connection,
      QStringLiteral(
          "SELECT %1 AS group_name, sum(amount) AS sum_, count(*) AS count_, "
          "sum(amount) / count(*) AS average_, "
          "sum(amount) * 100.0 / (SELECT value FROM temp.vars WHERE name = ?1) AS percent_sum_, "
          "count(*) * 100.0 / (SELECT value FROM temp.vars WHERE name = ?2) AS percent_count_ "
          "FROM selling GROUP BY %1")
          .arg(column));
  FView->Bind(1, QStringLiteral("AllSum"));
  FView->Bind(2, QStringLiteral("AllCount"));
}

void TParameter::SetDbCommand(const QString& ASql) {
  FView.reset();
  if (FFin->Connection().IsOpen())
    FView = std::make_unique<TSQLiteStatement>(FFin->Connection(), ASql);
}

// --- Segments -------------------------------------------------------------------------------

int TParameter::ClustersInitialCount() const {
  return FStore ? FStore->Count() : int(FClustersInitial.size());
}

TCluster* TParameter::ClusterInitial(int AIndex) const {
  if (AIndex < 0 || AIndex >= ClustersInitialCount())
    throw Exception(QStringLiteral("Argument out of range: segment %1 of %2 in %3")
                        .arg(AIndex)
                        .arg(ClustersInitialCount())
                        .arg(FName));
  if (FStore)
    return StoredCluster(FStoreOrder[std::size_t(AIndex)]);
  return FClustersInitial[std::size_t(AIndex)].get();
}

void TParameter::SetSegmentStore(std::unique_ptr<TSegmentStore> AStore) {
  ClearClustersInitial();
  const int count = AStore->Count();
  FStore = std::move(AStore);
  FStoreFiguresGeneration.reset();
  FOthersFill.reset();
  FStoreOrder.resize(std::size_t(count));
  for (int segment = 0; segment < count; ++segment)
    FStoreOrder[std::size_t(segment)] = segment;
  FStoreObjects.clear();
  FHasStoreObject.assign(std::size_t(count), false);
  // A good part of a few segments is shown, and a shown segment's object copies the rows the
  // store holds: objects of them all hold each row once.
  if (count <= FewSegments)
    Expand();
}

TCluster* TParameter::StoredCluster(int ASegment) const {
  std::unique_ptr<TCluster>& object = FStoreObjects[ASegment];
  if (!object) {
    FHasStoreObject[std::size_t(ASegment)] = true;
    object = std::make_unique<TCluster>(*FFin);
    object->SetParameter(const_cast<TParameter*>(this));
    object->SetName(FStore->Name(ASegment).toString());
    object->AssignTimons(FStore->Rows(ASegment));
    object->SetCount(FStore->StoredCount(ASegment));
    object->SetSum(FStore->StoredSum(ASegment));
  }
  return object.get();
}

TCluster* TParameter::StoreObject(int ASegment) const {
  if (std::size_t(ASegment) >= FHasStoreObject.size() || !FHasStoreObject[std::size_t(ASegment)])
    return nullptr;
  const auto found = FStoreObjects.find(ASegment);
  return found == FStoreObjects.end() ? nullptr : found->second.get();
}

void TParameter::Expand() const {
  if (!FStore)
    return;
  FClustersInitial.reserve(FStoreOrder.size());
  for (const int32_t segment : FStoreOrder) {
    StoredCluster(segment);
    FClustersInitial.push_back(std::move(FStoreObjects[segment]));
  }
  FStore.reset();
  FStoreOrder.clear();
  FStoreObjects.clear();
  FHasStoreObject.clear();
  FStandIn.reset();
  FLookupValid = false;
}

template <typename F> void TParameter::WithSegment(int ASegment, F AUse) const {
  if (TCluster* object = StoreObject(ASegment)) {
    AUse(*object);
    return;
  }
  if (!FStandIn) {
    FStandIn = std::make_unique<TCluster>(*FFin);
    FStandIn->SetParameter(const_cast<TParameter*>(this));
  }
  TCluster& standIn = *FStandIn;
  // The stand-in's cache holds the figures of the segment it stood in for before.
  FFin->CashFor(standIn).Clear();
  standIn.SetName(FStore->Name(ASegment).toString());
  standIn.AssignTimons(FStore->Rows(ASegment));
  standIn.SetCount(FStore->StoredCount(ASegment));
  standIn.SetSum(FStore->StoredSum(ASegment));
  AUse(standIn);
}

TCluster* TParameter::AddClusterInitial(std::unique_ptr<TCluster> ACluster) {
  Expand();
  ACluster->SetParameter(this);
  FLookupValid = false;
  return FClustersInitial.emplace_back(std::move(ACluster)).get();
}

void TParameter::ForEachSegment(const TSegmentVisitor& AVisit) const {
  if (!FStore) {
    for (const std::unique_ptr<TCluster>& cluster : FClustersInitial)
      AVisit(cluster->Name(), cluster->Timons());
    return;
  }
  for (int32_t segment : FStoreOrder) {
    if (const TCluster* object = StoreObject(segment))
      AVisit(object->Name(), object->Timons());
    else
      AVisit(FStore->Name(segment), FStore->Rows(segment));
  }
}

void TParameter::DeleteClusterInitial(int AIndex) {
  Expand();
  TCluster* cluster = ClusterInitial(AIndex);
  ForgetCluster(cluster);
  FClustersInitial.erase(FClustersInitial.begin() + AIndex);
  FLookupValid = false;
}

void TParameter::ClearClustersInitial() {
  FClusters.clear();
  FClustersVisibleByUser.clear();
  FClustersVisibleDefault.clear();
  FEmptyCluster = nullptr;
  FLastCluster = nullptr;
  FClustersInitial.clear();
  FStore.reset();
  FStoreOrder.clear();
  FStoreObjects.clear();
  FHasStoreObject.clear();
  FStandIn.reset();
  FLookup.clear();
  FLookupValid = false;
}

void TParameter::ForgetCluster(const TCluster* ACluster) {
  EraseValue(FClusters, const_cast<TCluster*>(ACluster));
  EraseValue(FClustersVisibleByUser, const_cast<TCluster*>(ACluster));
  EraseValue(FClustersVisibleDefault, const_cast<TCluster*>(ACluster));
  if (FEmptyCluster == ACluster)
    FEmptyCluster = nullptr;
  if (FLastCluster == ACluster)
    FLastCluster = nullptr;
}

TCluster* TParameter::FindSegment(const QString& AName, bool APreferExact) const {
  QStringView name(AName);
  if (name.startsWith(u'▲') || name.startsWith(u'▼'))
    name = name.mid(2);
  if (name.isEmpty())
    return nullptr;
  if (FStore) {
    // The empty text's segment is found by the name it was given.
    if (FEmptyCluster && FEmptyCluster->Name().toCaseFolded() == name.toString().toCaseFolded())
      return FEmptyCluster;
    const std::optional<int> segment = FStore->Find(name, APreferExact);
    return segment ? StoredCluster(*segment) : nullptr;
  }
  if (!FLookupValid) {
    FLookup.clear();
    FLookup.reserve(qsizetype(FClustersInitial.size()));
    for (auto it = FClustersInitial.rbegin(); it != FClustersInitial.rend(); ++it)
      FLookup.insert((*it)->Name().toCaseFolded(), it->get());
    FLookupValid = true;
  }
  const auto [first, end] = FLookup.equal_range(name.toString().toCaseFolded());
  for (auto it = first; APreferExact && it != end; ++it)
    if ((*it)->Name() == name)
      return *it;
  return first != end ? *first : nullptr;
}

// --- Ranges of numbers ------------------------------------------------------------------------

void TParameter::Normalize() {
  FIsDontSort = true;
  ClearClustersInitial();
  FValuesVertexes.clear();

  if (FManualVertex.empty()) {
    const TOrderedValues ordered(FValues);
    std::optional<std::vector<double>> distinct = ordered.Distinct(NormalizeCount);
    FIsNormalized = !distinct;
    if (FIsNormalized) {
      // The values at every step-th place in order, and the largest.
      const std::size_t step = (FValues.size() - 1) / NormalizeCount;
      std::vector<std::size_t> places;
      for (std::size_t i = 0; i < FValues.size(); i += step)
        places.push_back(i);
      places.push_back(FValues.size() - 1);
      for (const double value : ordered.At(places)) {
        if (FValuesVertexes.empty() || FValuesVertexes.back() != value)
          FValuesVertexes.push_back(value);
      }
      BuildRangeClusters();
    } else {
      FValuesVertexes = std::move(*distinct);
      for (double value : FValuesVertexes) {
        auto cluster = std::make_unique<TCluster>(*FFin);
        cluster->SetName(NumberText(value, FFin->FormatSet()));
        AddClusterInitial(std::move(cluster));
      }
    }
  } else {
    double smallest = FManualVertex.front();
    double largest = FManualVertex.back();
    for (double value : FValues) {
      smallest = std::min(smallest, value);
      largest = std::max(largest, value);
    }
    if (FManualVertex.front() > smallest)
      FValuesVertexes.push_back(smallest);
    FValuesVertexes.insert(FValuesVertexes.end(), FManualVertex.begin(), FManualVertex.end());
    if (largest > FManualVertex.back())
      FValuesVertexes.push_back(largest + 1);
    FIsNormalized = true;
    BuildRangeClusters();
  }

  // Each row's segment is found in parallel slices; each segment's rows are counted, so that its
  // list holds no room to spare, then the rows are added in order.
  constexpr int32_t NoSegment = -1;
  std::vector<int32_t> segmentOfRow(FValues.size());
  ParallelForSlices(FValues.size(), RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
    for (std::size_t index = ABegin; index < AEnd; ++index) {
      const std::optional<std::size_t> segment = SegmentOfValue(FValues[index]);
      segmentOfRow[index] = segment ? int32_t(*segment) : NoSegment;
    }
  });
  std::vector<std::size_t> rowCounts(FClustersInitial.size());
  for (const int32_t segment : segmentOfRow) {
    if (segment != NoSegment)
      ++rowCounts[std::size_t(segment)];
  }
  for (std::size_t segment = 0; segment < rowCounts.size(); ++segment)
    FClustersInitial[segment]->ReserveTimons(rowCounts[segment]);
  for (std::size_t index = 0; index < segmentOfRow.size(); ++index) {
    if (const int32_t segment = segmentOfRow[index]; segment != NoSegment)
      FClustersInitial[std::size_t(segment)]->AddTimon(int32_t(index));
  }
}

QString TParameter::RangeBoundText(double AValue) const {
  TRatio sum(FFin);
  sum.SetRatioType(TRatioType::Sum);
  sum.SetUserSumParameter(const_cast<TParameter*>(this));
  return FormatRatioValue(&sum, false, AValue);
}

void TParameter::BuildRangeClusters() {
  const std::size_t k = FValuesVertexes.size() - 1;
  if (FValuesVertexes.size() < 2)
    return;
  for (std::size_t i = 1; i <= k; ++i) {
    QString name;
    if (i == 1)
      name = GlobalStrings.Less + u' ' + RangeBoundText(FValuesVertexes[1]);
    else if (i == k)
      name = GlobalStrings.More + u' ' + RangeBoundText(FValuesVertexes[k - 1]);
    else
      name = RangeBoundText(FValuesVertexes[i - 1]) + QStringLiteral(" - ") +
             RangeBoundText(FValuesVertexes[i]);
    auto cluster = std::make_unique<TCluster>(*FFin);
    cluster->SetName(name);
    AddClusterInitial(std::move(cluster));
  }
}

std::optional<std::size_t> TParameter::SegmentOfValue(double AValue) const {
  if (FIsNormalized) {
    if (FValuesVertexes.size() < 2)
      return std::nullopt;
    // The first boundary above the value, counted from the second.
    const auto bound = std::upper_bound(FValuesVertexes.begin() + 1, FValuesVertexes.end(), AValue);
    if (bound != FValuesVertexes.end())
      return std::size_t(bound - FValuesVertexes.begin() - 1);
    if (AValue == FValuesVertexes.back())
      return FClustersInitial.size() - 1;
    return std::nullopt;
  }
  const auto it = std::find(FValuesVertexes.begin(), FValuesVertexes.end(), AValue);
  if (it == FValuesVertexes.end())
    return std::nullopt;
  return std::size_t(it - FValuesVertexes.begin());
}

// --- Shown segments ---------------------------------------------------------------------------

void TParameter::ApplyVisibleText() {
  if (FVisibleTempStr.isEmpty())
    return;
  FClustersVisibleByUser.clear();
  // The stored text puts a blank after every name, and range names end in one of their own.
  for (const QString& piece : FVisibleTempStr.split(u';', Qt::SkipEmptyParts)) {
    const QString name = piece.trimmed();
    if (FStore) {
      for (const int32_t segment : FStoreOrder) {
        const TCluster* object = StoreObject(segment);
        if (object ? object->Name() == name : FStore->Name(segment) == name) {
          FClustersVisibleByUser.push_back(StoredCluster(segment));
          break;
        }
      }
      continue;
    }
    for (const std::unique_ptr<TCluster>& cluster : FClustersInitial) {
      if (QStringView(cluster->Name()).trimmed() == name) {
        FClustersVisibleByUser.push_back(cluster.get());
        break;
      }
    }
  }
  FVisibleTempStr.clear();
}

void TParameter::CalcClusters(int AClustersNum) {
  FBestIncreaseIndex = 0;
  FWorstDecreaseIndex = 0;
  TPreviousOthers previousOthers = TakeReusableOthers();
  FOthers->Clear();
  FClusters.clear();
  ApplyVisibleText();

  std::vector<TParameter*> dateColumns;
  if (AClustersNum > 0) {
    for (const std::shared_ptr<TRatio>& ratio : FFin->Ratios()) {
      TParameter* date = ratio->UserDateParameter();
      if (ratio->IsUserRatio() && date && date != FFin->ParameterTime() &&
          std::find(dateColumns.begin(), dateColumns.end(), date) == dateColumns.end())
        dateColumns.push_back(date);
    }
  }

  const bool dateColumn = FParameterType == TParameterType::ptDate;
  if (dateColumn || FIsDontSort || FFieldType == TFieldType::ftisMultiple)
    Expand();
  if (!dateColumn && !FIsNormalized && FPeriodClustersType == TPeriodClustersType::None &&
      AClustersNum == -1 && !FIsDontSort) {
    const TClusterComparer comparer(*FFin);
    if (FStore) {
      // The sort reads the store's figures, those of a segment with an object taken from it.
      for (const auto& [segment, object] : FStoreObjects)
        FStore->SetCountAndSum(segment, object->Count(), object->Sum());
      // A sum that is not a number compares equal to every other: no key orders so.
      bool sumNotANumber = false;
      if (FFin->IsMoneyUsed())
        for (int segment = 0; segment < FStore->Count(); ++segment)
          sumNotANumber |= std::isnan(FStore->StoredSum(segment));
      if (sumNotANumber)
        std::stable_sort(FStoreOrder.begin(), FStoreOrder.end(), [&](int32_t a, int32_t b) {
          return comparer.CompareFigures(FStore->StoredCount(a), FStore->StoredSum(a),
                                         FStore->StoredCount(b), FStore->StoredSum(b)) < 0;
        });
      else
        StableRadixSort(
            FStoreOrder,
            [&](int32_t ASegment) {
              return comparer.SortKey(FStore->StoredCount(ASegment), FStore->StoredSum(ASegment));
            },
            [this](int32_t ASegment) { FStore->FetchFiguresAhead(ASegment); });
    } else {
      SortClustersInitial(comparer);
    }
    std::stable_sort(FClustersVisibleByUser.begin(), FClustersVisibleByUser.end(), comparer);
  }

  if (FIsSearchFiltered) {
    FClusters.push_back(&FFin->SearchCluster());
  } else if (dateColumn) {
    for (const std::unique_ptr<TCluster>& cluster : FClustersInitial)
      FClusters.push_back(cluster.get());
  } else if (FIsDontSort) {
    SelectUnsorted();
  } else if (!(FFieldType == TFieldType::ftisMultiple && HasFilterSegments())) {
    SelectClustersAuto(AClustersNum, dateColumns, previousOthers);
  }

  if (!FOthers->Timons().empty()) {
    FOthers->RecalculatePeriods();
    FClusters.push_back(FOthers.get());
  }
  CalcBestWorst();
}

void TParameter::RecalculateSegments() {
  if (!FStore) {
    for (const std::unique_ptr<TCluster>& cluster : FClustersInitial)
      cluster->RecalculatePeriods();
    CalcClusters(-1);
    return;
  }
  std::optional<TSegmentFigures> figures = TSegmentFigures::ForStandardRatios(*FFin);
  // Taken first: a change of the state during the pass leaves the figures of no generation.
  const uint64_t generation = FFin->Generation();
  FStoreFiguresGeneration.reset();
  // The segments with an object first: the empty one is made one here.
  for (int segment = 0; segment < FStore->Count(); ++segment) {
    if (FStore->Name(segment).isEmpty()) {
      StoredCluster(segment)->RecalculatePeriods();
    } else if (TCluster* object = StoreObject(segment)) {
      object->RecalculatePeriods();
    } else if (!figures) {
      WithSegment(segment, [&](TCluster& AStandIn) {
        AStandIn.ClearCounts();
        AStandIn.UpdateCounts();
        FStore->SetCountAndSum(segment, AStandIn.Count(), AStandIn.Sum());
      });
    }
  }
  if (figures)
    ForWantedSegments(
        *FFin, *figures, *FStore, [this](int ASegment) { return !StoreObject(ASegment); },
        [this](TSegmentFigures& AFigures, int ASegment) {
          const TSegmentStore::TFigures found = AFigures.Of(FStore->Rows(ASegment));
          FStore->SetCountAndSum(ASegment, found.Count, found.Sum);
        });
  FStoreFiguresFresh = true;
  FStoreFiguresGeneration = generation;
  try {
    CalcClusters(-1);
  } catch (...) {
    FStoreFiguresFresh = false;
    throw;
  }
  FStoreFiguresFresh = false;
}

void TParameter::NameEmptySegment() {
  if (!FStore) {
    for (const std::unique_ptr<TCluster>& cluster : FClustersInitial)
      cluster->NameIfEmpty();
    return;
  }
  for (int segment = 0; segment < FStore->Count(); ++segment) {
    if (FStore->Name(segment).isEmpty())
      StoredCluster(segment)->NameIfEmpty();
  }
}

void TParameter::SortSegmentsByTime(bool ARowsInTimeOrder) {
  if (FStore) {
    // Objects made from the store copied its rows, which are in time order.
    return;
  }
  for (const std::unique_ptr<TCluster>& cluster : FClustersInitial) {
    if (!ARowsInTimeOrder || !std::is_sorted(cluster->Timons().begin(), cluster->Timons().end()))
      cluster->SortByTime();
  }
}

void TParameter::SelectUnsorted() {
  const bool periodsInCurrent = FPeriodClustersType == TPeriodClustersType::Months ||
                                FPeriodClustersType == TPeriodClustersType::Days ||
                                FPeriodClustersType == TPeriodClustersType::Weeks;
  for (const std::unique_ptr<TCluster>& cluster : FClustersInitial) {
    if (FIsStages) {
      if (cluster->GetCount() >= 1)
        FClusters.push_back(cluster.get());
    } else if (periodsInCurrent) {
      const TDateTime from = FFin->CurPeriodFrom();
      const TDateTime to = FFin->CurPeriodTo();
      if (IsInDayRange(cluster->Date(), from, to) || IsInDayRange(cluster->Date2(), from, to))
        FClusters.push_back(cluster.get());
    } else {
      FClusters.push_back(cluster.get());
    }
  }
}

bool TParameter::HasFilterSegments() {
  Expand();
  const std::shared_ptr<TFilter>& filter = FFin->Filter();
  const std::shared_ptr<TKDXFilter> element = filter ? filter->KDXFilter() : nullptr;
  if (!element)
    return false;
  for (const TKDXParameter& condition : element->Parameters()->All()) {
    if (condition.Name != FName || condition.Segments()->IsEmpty())
      continue;
    if (condition.Exclude) {
      std::vector<TCluster*> listed;
      for (const TKDXSegment& segment : condition.Segments()->All())
        listed.push_back(FindCluster(segment.Name));
      for (const std::unique_ptr<TCluster>& cluster : FClustersInitial) {
        if (!Contains(listed, cluster.get()))
          FClusters.push_back(cluster.get());
      }
    } else {
      for (const TKDXSegment& segment : condition.Segments()->All()) {
        if (TCluster* cluster = FindCluster(segment.Name))
          FClusters.push_back(cluster);
      }
    }
    return true;
  }
  return false;
}

std::span<const int32_t> TParameter::RowsAt(int32_t APosition) const {
  if (!FStore)
    return FClustersInitial[std::size_t(APosition)]->Timons();
  return RowsOfStored(FStoreOrder[std::size_t(APosition)]);
}

std::span<const int32_t> TParameter::RowsOfStored(int32_t ASegment) const {
  if (const TCluster* object = StoreObject(ASegment))
    return object->Timons();
  return FStore->Rows(ASegment);
}

TParameter::TPreviousOthers TParameter::TakeReusableOthers() {
  std::optional<TOthersFill> fill = std::exchange(FOthersFill, std::nullopt);
  if (!fill || !FStore || fill->Generation != FFin->Generation() ||
      FOthers->Timons().data() != fill->Rows || FOthers->Timons().size() != fill->RowCount)
    return {};
  return {std::move(fill->Segments), FOthers->TakeTimons()};
}

bool TParameter::NarrowOthers(const std::vector<int32_t>& APositions,
                              TPreviousOthers& APrevious) {
  if (APrevious.Rows.empty())
    return false;
  // The segments taken before and no longer: those taken now must be among them, in order.
  const std::vector<int32_t>& before = APrevious.Segments;
  std::vector<int32_t> dropped;
  std::size_t at = 0;
  for (const int32_t position : APositions) {
    const int32_t segment = FStoreOrder[std::size_t(position)];
    while (at < before.size() && before[at] != segment)
      dropped.push_back(before[at++]);
    if (at == before.size())
      return false;
    ++at;
  }
  dropped.insert(dropped.end(), before.begin() + std::ptrdiff_t(at), before.end());
  // A row of a dropped segment leaves with every copy of it: as many as the dropped segments
  // hold unless a kept segment shares it.
  const std::size_t rowCount = FFin->Timons().size();
  std::vector<uint8_t> leaving(rowCount, 0);
  std::size_t leavingRows = 0;
  for (const int32_t segment : dropped) {
    for (const int32_t row : RowsOfStored(segment)) {
      if (std::size_t(row) >= rowCount)
        return false;
      leaving[std::size_t(row)] = 1;
    }
    leavingRows += RowsOfStored(segment).size();
  }
  TRowList& rows = APrevious.Rows;
  std::size_t kept = 0;
  for (const int32_t row : rows) {
    if (std::size_t(row) >= rowCount)
      return false;
    if (!leaving[std::size_t(row)])
      rows[kept++] = row;
  }
  if (rows.size() - kept != leavingRows)
    return false;
  rows.resize(kept);
  FOthers->SetTimons(std::move(rows));
  return true;
}

void TParameter::FillOthers(const std::vector<int32_t>& APositions,
                            TPreviousOthers& APrevious) {
  if (!NarrowOthers(APositions, APrevious))
    GatherOthers(APositions);
  if (FStore) {
    TOthersFill fill{FFin->Generation(), {}, FOthers->Timons().data(), FOthers->Timons().size()};
    for (const int32_t position : APositions)
      fill.Segments.push_back(FStoreOrder[std::size_t(position)]);
    FOthersFill = std::move(fill);
  }
}

void TParameter::GatherOthers(const std::vector<int32_t>& APositions) {
  // "Others" holds the rows of the segments at the positions, one segment after the other,
  // sorted stably by time. With the engine's rows in time order the rows of one time lie
  // together, in a run of equal times: the stable sort is then a count of the rows of each run,
  // without comparing rows, whether or not the segments share rows. Else the rows are added as
  // they come and sorted by time.
  const std::vector<TTimon>& timons = FFin->Timons();
  // The number of the run of equal times each row lies in. Numbered in parallel slices of rows:
  // each slice counts the runs that begin in it, then adds the runs that begin before it.
  // Buffers filled in full before they are read are not zeroed first.
  std::unique_ptr<int32_t[]> runOf = std::make_unique_for_overwrite<int32_t[]>(timons.size());
  const int rowSlices = int((timons.size() + RowsPerTask - 1) / RowsPerTask);
  std::vector<int32_t> runsBegun(std::size_t(rowSlices) + 1, 0);
  std::atomic<bool> inTimeOrder = true;
  ParallelFor(rowSlices, [&](int ASlice) {
    const std::size_t from = std::size_t(ASlice) * RowsPerTask;
    const std::size_t to = std::min(timons.size(), from + RowsPerTask);
    int32_t begun = 0;
    for (std::size_t row = from; row < to; ++row) {
      if (row > 0 && timons[row].Time != timons[row - 1].Time) {
        if (timons[row].Time < timons[row - 1].Time)
          inTimeOrder = false;
        ++begun;
      }
      runOf[row] = begun;
    }
    runsBegun[std::size_t(ASlice) + 1] = begun;
  });
  for (std::size_t slice = 1; slice < runsBegun.size(); ++slice)
    runsBegun[slice] += runsBegun[slice - 1];
  const int32_t runs = runsBegun.back();
  // The segments are read by position in each pass rather than listed: "Others" of a column of a
  // million segments would otherwise hold a list as large as its rows.
  std::size_t takenRows = 0;
  for (const int32_t position : APositions)
    takenRows += RowsAt(position).size();
  const auto addUnordered = [&] {
    FOthers->ReserveTimons(takenRows);
    for (const int32_t position : APositions)
      FOthers->AddTimons(RowsAt(position));
    FOthers->SortByTime();
  };
  if (!inTimeOrder) {
    addUnordered();
    return;
  }
  ParallelFor(rowSlices, [&](int ASlice) {
    const std::size_t from = std::size_t(ASlice) * RowsPerTask;
    const std::size_t to = std::min(timons.size(), from + RowsPerTask);
    for (std::size_t row = from; row < to; ++row)
      runOf[row] += runsBegun[std::size_t(ASlice)];
  });
  // Placed in slices of the segments side by side, each with its own count of rows per run, as
  // many slices as keep those counts smaller than the rows: in a run, a slice's rows follow
  // those of the slices before it.
  const std::size_t runSlots = std::size_t(runs) + 1;
  const std::size_t workSlices = (takenRows + RowsPerTask - 1) / RowsPerTask;
  const int placeSlices = int(
      std::clamp<std::size_t>(std::min(workSlices, takenRows / runSlots), 1, APositions.size()));
  const std::size_t placePositions =
      (APositions.size() + std::size_t(placeSlices) - 1) / std::size_t(placeSlices);
  const auto positionsOf = [&](int ASlice) {
    const std::size_t from = std::min(APositions.size(), std::size_t(ASlice) * placePositions);
    return std::span(APositions).subspan(from,
                                         std::min(placePositions, APositions.size() - from));
  };
  // The rows of each slice in each run, and then where the slice places its next row of the run.
  // A row outside the engine's rows has no run: the rows are then added as they come.
  std::vector<uint32_t> runSlot(runSlots * std::size_t(placeSlices), 0);
  std::atomic<bool> known = true;
  ParallelFor(placeSlices, [&](int ASlice) {
    uint32_t* counts = runSlot.data() + std::size_t(ASlice) * runSlots;
    for (const int32_t position : positionsOf(ASlice)) {
      for (const int32_t row : RowsAt(position)) {
        if (std::size_t(row) >= timons.size()) {
          known = false;
          return;
        }
        ++counts[std::size_t(runOf[std::size_t(row)])];
      }
    }
  });
  if (!known) {
    addUnordered();
    return;
  }
  uint32_t placed = 0;
  for (std::size_t run = 0; run < runSlots; ++run)
    for (std::size_t slice = 0; slice < std::size_t(placeSlices); ++slice)
      placed += std::exchange(runSlot[slice * runSlots + run], placed);
  TRowList rows(takenRows);
  ParallelFor(placeSlices, [&](int ASlice) {
    uint32_t* next = runSlot.data() + std::size_t(ASlice) * runSlots;
    for (const int32_t position : positionsOf(ASlice))
      for (const int32_t row : RowsAt(position))
        rows[next[std::size_t(runOf[std::size_t(row)])]++] = row;
  });
  FOthers->SetTimons(std::move(rows));
}

void TParameter::SelectClustersAuto(int AClustersNum,
                                    const std::vector<TParameter*>& ADateColumns,
                                    TPreviousOthers& APreviousOthers) {
  const int q = AClustersNum;
  const int clustersNumber = ClustersNumberSetting();
  const double shareForOthers = ShareForOthersSetting();
  FClusters = FClustersVisibleByUser;
  const std::size_t count = std::size_t(ClustersInitialCount());
  // The positions of the segments "Others" takes, in order.
  std::vector<int32_t> others;
  // The counts a recalculation stored serve while the engine's state is the same; else those of
  // the segments without an object are counted here at once, side by side. A share, which the
  // choice reads only in the automatic mode, comes from the segment's rows.
  const bool storeFresh = FStoreFiguresFresh || (FStoreFiguresGeneration &&
                                                 *FStoreFiguresGeneration == FFin->Generation());
  // Made once, at the first use (it reads the whole data), for the counts and the shares.
  std::optional<std::optional<TSegmentFigures>> rowFigures;
  const auto figuresOfRows = [&]() -> std::optional<TSegmentFigures>& {
    if (!rowFigures)
      rowFigures = TSegmentFigures::ForStandardRatios(*FFin);
    return *rowFigures;
  };
  std::vector<int32_t> counted;
  if (FStore && !storeFresh)
    counted = CountSegments(*FFin, figuresOfRows(), *FStore,
                            [this](int ASegment) { return !StoreObject(ASegment); });
  const bool countsKnown = FStore && (storeFresh || !counted.empty());
  const auto countOf = [&](int ASegment) {
    return storeFresh ? FStore->StoredCount(ASegment) : counted[std::size_t(ASegment)];
  };
  // Whether the share of each stored segment with rows and without an object is above that of
  // "Others", by store segment: found side by side when the choice first reads a share.
  std::vector<uint8_t> shareAbove;
  bool sharesSought = false;
  const auto sharesFound = [&] {
    if (!std::exchange(sharesSought, true) && figuresOfRows()) {
      shareAbove.resize(std::size_t(FStore->Count()));
      ForWantedSegments(
          *FFin, *figuresOfRows(), *FStore,
          [&](int ASegment) { return countOf(ASegment) > 0 && !StoreObject(ASegment); },
          [&](TSegmentFigures& AFigures, int ASegment) {
            shareAbove[std::size_t(ASegment)] =
                AFigures.ShareOf(FStore->Rows(ASegment)) > shareForOthers;
          });
    }
    return !shareAbove.empty();
  };
  constexpr std::size_t Ahead = 16;
  for (std::size_t i = 0; i < count; ++i) {
    if (countsKnown && i + Ahead < count)
      FStore->FetchFiguresAhead(FStoreOrder[i + Ahead]);
    // A stored segment without an object has not been chosen by the user, and is made an object
    // only when it is shown.
    const int segment = FStore ? FStoreOrder[i] : -1;
    TCluster* object = FStore ? StoreObject(segment) : FClustersInitial[i].get();
    const auto shownSegment = [&] { return object ? object : StoredCluster(segment); };
    if (object && Contains(FClustersVisibleByUser, object)) {
      if (!ADateColumns.empty() && int(FClusters.size()) < q && !Contains(FClusters, object) &&
          object->IsInclude(ADateColumns))
        FClusters.push_back(object);
      continue;
    }
    const int shown = int(FClusters.size());
    const bool shareNeeded = q < 0 && shown > clustersNumber;
    int32_t rows = 0;
    bool aboveOthers = false;
    bool included = false;
    bool countKnown = false;
    bool shareKnown = false;
    if (countsKnown && !object) {
      rows = countOf(segment);
      countKnown = true;
      if (rows > 0 && shareNeeded && sharesFound()) {
        aboveOthers = shareAbove[std::size_t(segment)];
        shareKnown = true;
      }
    }
    const auto calculate = [&](TCluster& ACluster) {
      rows = ACluster.GetCount();
      if (rows == 0 && FFin->IsComparePeriods() && FFin->RatioCount())
        rows = int32_t(ACluster.CalculateRatioAsDoubleBase(*FFin->RatioCount()));
      if (rows > 0 && shareNeeded && !shareKnown)
        aboveOthers = ACluster.CurrentShare() > shareForOthers;
      if (rows <= 0 && !ADateColumns.empty() && shown < q)
        included = ACluster.IsInclude(ADateColumns);
    };
    if (object)
      calculate(*object);
    else if (!countKnown || (rows > 0 && shareNeeded && !shareKnown) ||
             (rows == 0 && FFin->IsComparePeriods()) || (rows <= 0 && !ADateColumns.empty()))
      WithSegment(segment, calculate);
    if (rows > 0) {
      if ((q < 0 && shown <= clustersNumber) || (q < 0 && aboveOthers) || (q >= 0 && shown < q))
        FClusters.push_back(shownSegment());
      else if (i + 1 == count && others.empty())
        FClusters.push_back(shownSegment());
      else
        others.push_back(int32_t(i));
    } else if (included) {
      FClusters.push_back(shownSegment());
    }
  }
  if (!others.empty())
    FillOthers(others, APreviousOthers);
  std::stable_sort(FClusters.begin(), FClusters.end(), TClusterComparer(*FFin));
  FClustersCount = int(FClusters.size());
}

void TParameter::CalcBestWorst() {
  TRatio* ratio = FFin->IsMoneyUsed() ? FFin->RatioSum() : FFin->RatioCount();
  if (!ratio)
    return;
  // From the last on: "Others", last, reuses the accumulation of its recalculation.
  std::vector<double> changes(FClusters.size());
  for (std::size_t i = FClusters.size(); i-- > 0;) {
    TCluster& cluster = *FClusters[i];
    changes[i] =
        cluster.CalculateRatioAsDouble(*ratio) - cluster.CalculateRatioAsDoubleBase(*ratio);
  }
  double best = 0;
  double worst = 0;
  for (std::size_t i = 0; i < FClusters.size(); ++i) {
    const double d = changes[i];
    if (i == 0) {
      best = worst = d;
      continue;
    }
    if (d > best || std::isnan(d) || std::isnan(best)) {
      best = d;
      FBestIncreaseIndex = int(i);
    }
    if (d < worst || std::isnan(d) || std::isnan(worst)) {
      worst = d;
      FWorstDecreaseIndex = int(i);
    }
  }
}

void TParameter::SetVisibleParams(int AClustersNum, const std::vector<int>& AVisibleIndexes) {
  FClustersVisibleByUser.clear();
  for (int index : AVisibleIndexes)
    FClustersVisibleByUser.push_back(ClusterInitial(index));
  CalcClusters(AClustersNum);
}

void TParameter::SetClustersNumCurrent(int AValue) {
  if (AValue > 0 && FOthers->Timons().empty() && ClustersInitialCount() == AValue + 1)
    --AValue;
  CalcClusters(AValue);
}

TClVisStat TParameter::ClasterVisibleStatus(int AIndex) const {
  const TCluster* cluster = ClusterInitial(AIndex);
  if (!Contains(FClusters, cluster))
    return TClVisStat::clHidden;
  return Contains(FClustersVisibleByUser, cluster) ? TClVisStat::clUsrVis : TClVisStat::clDfltVis;
}

// --- Statistics -------------------------------------------------------------------------------

const std::vector<TParamProperty>* TParameter::GetProperties() {
  ClearParameterProperties(*this);
  if (FClusters.empty())
    return nullptr;
  const bool money = FFin->IsMoneyUsed();
  int distinct = 0;
  int64_t rows = 0;
  std::size_t maxCount = 0, minCount = 0, maxSum = 0, minSum = 0;
  int32_t maxCountValue = 0, minCountValue = 0;
  double maxSumValue = 0, minSumValue = 0;
  bool minSumSet = false;
  const std::size_t segments = std::size_t(ClustersInitialCount());
  for (std::size_t i = 0; i < segments; ++i) {
    int32_t count = 0;
    double sum = 0;
    bool empty = false;
    const auto read = [&](TCluster& ACluster) {
      count = ACluster.GetCount();
      sum = money ? ACluster.GetSum() : 0;
      empty = &ACluster == FEmptyCluster;
    };
    if (FStore)
      WithSegment(FStoreOrder[i], read);
    else
      read(*FClustersInitial[i]);
    if (i == 0) {
      maxCountValue = minCountValue = count;
      maxSumValue = minSumValue = sum;
      minSumSet = money;
    }
    if (empty || count <= 0)
      continue;
    ++distinct;
    rows += count;
    if (count > maxCountValue) {
      maxCountValue = count;
      maxCount = i;
    }
    if (count < minCountValue) {
      minCountValue = count;
      minCount = i;
    }
    if (money) {
      if (sum > maxSumValue) {
        maxSumValue = sum;
        maxSum = i;
      }
      if (!minSumSet || sum < minSumValue) {
        minSumValue = sum;
        minSum = i;
        minSumSet = true;
      }
    }
  }

  const FormatSettings& format = FFin->FormatSet();
  auto add = [this](const QString& name, const QString& value) {
    FProperties.push_back({name, value});
  };
  if (!FValues.empty()) {
    double total = 0;
    for (double value : FValues)
      total += value;
    add(GlobalStrings.Sum, NumberText(total, format));
  }
  add(GlobalStrings.UniqueCount, QString::number(distinct));
  add(GlobalStrings.Count, QString::number(rows));
  add(GlobalStrings.EmptyValue, QString::number(FEmptyCluster ? FEmptyCluster->GetCount() : 0));
  auto extreme = [&](const QString& name, std::size_t index, TRatio* ratio) {
    TCluster* cluster = ClusterInitial(int(index));
    add(name,
        cluster->Name() + QStringLiteral(" (") + cluster->CalculateRatio(*ratio, false) + u')');
  };
  if (money && FFin->RatioSum()) {
    extreme(GlobalStrings.Max + u' ' + GlobalStrings.Sum, maxSum, FFin->RatioSum());
    extreme(GlobalStrings.Min + u' ' + GlobalStrings.Sum, minSum, FFin->RatioSum());
  }
  if (FFin->RatioCount()) {
    extreme(GlobalStrings.Max + u' ' + GlobalStrings.Count, maxCount, FFin->RatioCount());
    extreme(GlobalStrings.Min + u' ' + GlobalStrings.Count, minCount, FFin->RatioCount());
  }
  TRatio* trend = money ? FFin->RatioSumTrend() : FFin->RatioCountTrend();
  if (FFin->IsComparePeriods() && FFin->IsTimeUsed() && trend) {
    auto trendLine = [&](const QString& name, int index) {
      if (index < 0 || index >= int(FClusters.size()))
        return;
      TCluster* cluster = FClusters[std::size_t(index)];
      if (!cluster->strSign().isEmpty())
        add(name, cluster->Name() + QStringLiteral(", ") + cluster->CalculateRatio(*trend, false));
    };
    trendLine(GlobalStrings.BestTrend, FBestIncreaseIndex);
    trendLine(GlobalStrings.WorstTrend, FWorstDecreaseIndex);
  }
  return &FProperties;
}

// --- Project file -----------------------------------------------------------------------------

void TParameter::SaveToKDX() {
  std::shared_ptr<TKDXCN> element = KDX();
  if (!element) {
    const std::shared_ptr<TKDXKdxFile> kdxFile = FFin->KdxFile();
    if (!kdxFile)
      return;
    element = kdxFile->ColumnsList()->ElementsByName(FName);
    if (!element) {
      element = std::make_shared<TKDXCN>();
      element->Name = FName;
      kdxFile->ColumnsList()->Add(element);
    }
    FKDX = element;
  }
  QStringList visible;
  for (const TCluster* cluster : FClustersVisibleByUser)
    visible.push_back(cluster->Name() + u' ');
  element->VisibleClasters = visible.join(u';');
  QStringList bounds;
  for (double value : FManualVertex)
    bounds.push_back(FileNumberText(value));
  element->ManualVertex = bounds.join(u' ').trimmed();
}

void TParameter::LoadFromKDX() {
  const std::shared_ptr<TKDXKdxFile> kdxFile = FFin->KdxFile();
  const std::shared_ptr<TKDXCN> element =
      kdxFile ? kdxFile->ColumnsList()->ElementsByName(FName) : nullptr;
  FKDX = element;
  if (!element)
    return;
  FVisibleTempStr = element->VisibleClasters;
  if (element->ManualVertex.isEmpty())
    return;
  for (const QString& piece : element->ManualVertex.split(u' ', Qt::SkipEmptyParts)) {
    if (const std::optional<double> value = ReadFileNumber(piece))
      FManualVertex.push_back(*value);
    else
      FFin->Warn(QStringLiteral("Warning: segment boundary '%1' of parameter '%2' is not a "
                                "number and is skipped.")
                     .arg(piece, FName));
  }
}

// --- User periods -----------------------------------------------------------------------------

TCluster* TParameter::AddUserPeriod(TDateTime AFromDate, TDateTime AToDate, bool ATryLast) {
  if (FParameterType != TParameterType::ptDate)
    return nullptr;
  TPeriodTimes* period = nullptr;
  if (ATryLast && !FClusters.empty() && FClusters.back()->TrendInvalid())
    period = dynamic_cast<TPeriodTimes*>(FClusters.back());
  if (period) {
    period->ClearRows();
  } else {
    auto created = std::make_unique<TPeriodTimes>(*FFin);
    created->SetTimeType(TTimeType::ttUser);
    created->SetTrendInvalid(true);
    period = created.get();
    AddClusterInitial(std::move(created));
    FClusters.push_back(period);
  }
  period->SetPeriod(AFromDate, AToDate);
  for (int32_t index : FFin->All().Timons()) {
    if (IsInDayRange(FFin->Timon(index).Time, AFromDate, AToDate))
      period->AddTimon(index);
  }
  period->SetName(DateToStr(AFromDate, FFin->FormatSet()) + QStringLiteral(" - ") +
                  DateToStr(AToDate, FFin->FormatSet()));
  period->RecalculatePeriods();
  return period;
}
