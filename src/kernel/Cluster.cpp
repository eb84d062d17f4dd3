/*
 * Keeps a segment of the loaded rows as a list of row indexes and computes its counts, sums,
 * shares, bars and series points. The list may be shared between segments, so changes go through a
 * copy or a new list. Figures come from ratios calculated over the rows, and the count and sum are
 * also cached in the segment; these caches and the accumulators must be dropped when rows or
 * periods change. Rarely used properties sit in a separate block made on first write. The finance
 * object supplies rows, periods and standard ratios to all of this.
 */
#include "Cluster.h"

#include "Cash.h"
#include "DayRange.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovDateUtils.h"

#include <algorithm>
#include <cmath>

// The initial values here must agree with what the getters return while no block exists; OkValue
// is the one that starts as true.
struct TCluster::TExtras {
  TDateTime BeginDate = 0;
  TDateIncFunction DateIncFunction = nullptr;
  std::vector<std::unique_ptr<TCash>> CashSeries;
  TRowList Rows;
  QString AlterColor;
  std::unique_ptr<TAIInfo> AIInfo;
  double TagValue = 0;
  int32_t RowNo = 0;
  bool OkValue = true;
  bool IsCombined = false;
};

TCluster::TCluster(TFinance& AFin) : FFin(&AFin) {}

// Calls into the finance object, which therefore has to outlive its segments.
TCluster::~TCluster() {
  FFin->ForgetCluster(this);
}

// The parameter's lookup is dropped after each renaming, since segments are also found by name.
void TCluster::SetName(const QString& AValue) {
  FName = AValue;
  if (FParameter)
    FParameter->ForgetLookup();
}

// Replaces the list by a copy, or by an empty one if there was none. Other holders keep the old
// list, and a reference to it taken earlier no longer follows this segment.
TRowList& TCluster::UnshareTimons() {
  FTimons = FTimons ? std::make_shared<TRowList>(*FTimons) : std::make_shared<TRowList>();
  return *FTimons;
}

void TCluster::AssignTimons(std::span<const int32_t> ARows) {
  if (OwnsTimons())
    FTimons->assign(ARows.begin(), ARows.end());
  else
    FTimons = std::make_shared<TRowList>(ARows.begin(), ARows.end());
}

// Moves the rows out only if the list belongs to this segment alone; a shared list is copied, as
// moving would empty it for the others. The segment is left without rows either way.
TRowList TCluster::TakeTimons() {
  TRowList rows = OwnsTimons() ? std::move(*FTimons) : TRowList(Timons());
  FTimons.reset();
  return rows;
}

// An own list is emptied in place and can be refilled; a shared one is only let go, so that its
// other holders keep their rows.
void TCluster::ClearRows() {
  if (OwnsTimons())
    FTimons->clear();
  else
    FTimons.reset();
}

// Saves memory for a segment that holds every row in the same order as the whole. The cheap tests
// come first, because comparing the lists can take a pass over all rows.
void TCluster::ShareTimonsIfWhole() {
  const TCluster& all = FFin->All();
  if (this != &all && FTimons && !SharesTimonsWith(all) && *FTimons == all.Timons())
    ShareTimons(all);
}

// Drops everything derived from the rows along with them. The other extras, such as colour and tag
// value, survive.
void TCluster::Clear() {
  ClearRows();
  FFin->ForgetSegmentCash(*this);
  ClearCounts();
  if (FExtras)
    FExtras->CashSeries.clear();
}

// Makes the block on first use. Writers and the accessors returning a changeable reference come
// through here; the plain getters don't, so reading allocates nothing.
TCluster::TExtras& TCluster::Extras() {
  if (!FExtras)
    FExtras = std::make_unique<TExtras>();
  return *FExtras;
}

TDateTime TCluster::BeginDateSeries() const {
  return FExtras ? FExtras->BeginDate : 0;
}

TDateIncFunction TCluster::DateIncFunction() const {
  return FExtras ? FExtras->DateIncFunction : nullptr;
}

bool TCluster::OkValue() const {
  return !FExtras || FExtras->OkValue;
}

bool TCluster::IsCombined() const {
  return FExtras && FExtras->IsCombined;
}

int32_t TCluster::RowNo() const {
  return FExtras ? FExtras->RowNo : 0;
}

QString TCluster::AlterColor() const {
  return FExtras ? FExtras->AlterColor : QString();
}

double TCluster::TagValue() const {
  return FExtras ? FExtras->TagValue : 0;
}

const TAIInfo* TCluster::AIInfo() const {
  return FExtras ? FExtras->AIInfo.get() : nullptr;
}

void TCluster::SetBeginDateSeries(TDateTime AValue) {
  Extras().BeginDate = AValue;
}

void TCluster::SetDateIncFunction(TDateIncFunction AValue) {
  Extras().DateIncFunction = AValue;
}

std::vector<std::unique_ptr<TCash>>& TCluster::CashSeries() {
  return Extras().CashSeries;
}

void TCluster::SetOkValue(bool AValue) {
  Extras().OkValue = AValue;
}

void TCluster::SetIsCombined(bool AValue) {
  Extras().IsCombined = AValue;
}

void TCluster::SetRowNo(int32_t AValue) {
  Extras().RowNo = AValue;
}

void TCluster::SetAlterColor(const QString& AValue) {
  Extras().AlterColor = AValue;
}

void TCluster::SetTagValue(double AValue) {
  Extras().TagValue = AValue;
}

TRowList& TCluster::Rows() {
  return Extras().Rows;
}

void TCluster::SetAIInfo(std::unique_ptr<TAIInfo> AValue) {
  Extras().AIInfo = std::move(AValue);
}

void TCluster::ClearCounts() {
  FCount = 0;
  FSum = 0;
}

TDateTime TCluster::BeginDate() const {
  return FFin->CurPeriodFrom();
}

TDateTime TCluster::EndDate() const {
  return FFin->CurPeriodTo();
}

TDateTime TCluster::BeginDateBase() const {
  return FFin->BasePeriodFrom();
}

TDateTime TCluster::EndDateBase() const {
  return FFin->BasePeriodTo();
}

// Calculated anew through the ratio rather than read from FCount, and rounded to a whole number; 0
// without a count ratio.
int32_t TCluster::GetCount() {
  TRatio* ratio = FFin->RatioCount();
  return ratio ? int32_t(std::lround(CalculateRatioAsDouble(*ratio))) : 0;
}

double TCluster::GetSum() {
  TRatio* ratio = FFin->RatioSum();
  return ratio ? std::nearbyint(CalculateRatioAsDouble(*ratio)) : 0;
}

// Without money in use FSum keeps its former value, so callers that need 0 there clear the counts
// first.
void TCluster::UpdateCounts() {
  if (FFin->IsMoneyUsed())
    FSum = GetSum();
  FCount = GetCount();
}

QString TCluster::strItemCount() const {
  return QString::number(FCount);
}

QString TCluster::strSum() {
  return FormatCurrency(GetSum(), FFin->FormatSet());
}

QString TCluster::strShare() {
  const double whole = FFin->All().GetSum();
  if (whole == 0)
    return {};
  return FormatFloatNumber(GetSum() * 100 / whole, 3, 1, FFin->FormatSet()) + u'%';
}

// The trend is a quotient around 1: 1.2 gives a plus, 0.8 a minus and exactly 1 nothing. NaN
// counts as a plus.
QString TCluster::strSign() {
  TRatio* trend = FFin->IsMoneyUsed() ? FFin->RatioSumTrend() : FFin->RatioCountTrend();
  if (!trend)
    return {};
  const double value = CalculateRatioAsDouble(*trend);
  if (std::isnan(value) || value > 1)
    return QStringLiteral("+");
  return value < 1 ? QStringLiteral("-") : QString();
}

double TCluster::CurrentShare() {
  TRatio* share = FFin->IsMoneyUsed() ? FFin->RatioSumShareCur() : FFin->RatioCountShareCur();
  return share ? std::abs(CalculateRatioAsDouble(*share)) : 0;
}

// Uses the stored sums of this segment and of the whole, so both need UpdateCounts beforehand. No
// ratio is calculated, unlike in strShare.
double TCluster::ShareCashed() const {
  const double whole = FFin->All().Sum();
  return whole == 0 ? 0 : FSum / whole;
}

double TCluster::ShareByCountCashed() const {
  const int32_t whole = FFin->All().Count();
  return whole == 0 ? 0 : double(FCount) / whole;
}

// Measures the part of this segment marked for ACluster. If that part has 30, this segment 120 and
// ACluster 60, the percentage is 25 as a share of this segment and 50 as a share of ACluster.
// Without a ratio or a cluster the text is empty and the percentage 0.
void TCluster::CalcBar(TCluster* ACluster, QString& AValueAsStr, TRatio* ARatio, double& AProcent) {
  TRatio* ratio = ARatio;
  if (!ratio)
    ratio = FFin->BarsRatio() == TBarsRatio::brSum ? FFin->RatioSum() : FFin->RatioCount();
  AValueAsStr.clear();
  AProcent = 0;
  if (!ratio || !ACluster)
    return;
  // Has to come before Intersect, which picks rows by their Bar mark.
  if (ACluster != FFin->BarCluster())
    FFin->SetBarCluster(ACluster);
  // A scratch segment of the finance object: Intersect clears it, so its rows last only until the
  // next use.
  TCluster& bars = FFin->ClusterTemp();
  Intersect(bars, TIntersectType::itBars);
  const double value = bars.CalculateRatioAsDouble(*ratio);
  AValueAsStr = FormatRatioValue(ratio, true, value);
  const double whole = FFin->IsBarsShare() ? CalculateRatioAsDouble(*ratio)
                                           : ACluster->CalculateRatioAsDouble(*ratio);
  AProcent = value * 100 / whole;
}

// Sums one step of the series, from its start up to but not including the start of the next, so a
// row on a boundary counts once. Returns false if no step function is set; a step without rows
// returns true with zeros.
bool TCluster::CalcPoint(TRatio& ARatio, int ATimeStep, double& ASum, int32_t& ACount) const {
  ASum = 0;
  ACount = 0;
  const TDateIncFunction step = DateIncFunction();
  if (!step)
    return false;
  const TDateTime from = step(BeginDateSeries(), ATimeStep);
  const TDateTime to = step(from, 1);
  for (int32_t index : Timons()) {
    const TTimon& timon = FFin->Timon(index);
    if (timon.Time < from || !FFin->IsFilterAllowed(timon))
      continue;
    // Stopping here relies on the rows being in time order; in an unsorted list later matches
    // would be missed.
    if (timon.Time >= to)
      break;
    ASum += ARatio.GetSum(timon);
    ++ACount;
  }
  return true;
}

void TCluster::Intersect(TCluster& AResult, TIntersectType AIntersectType) const {
  AResult.Clear();
  for (int32_t index : Timons()) {
    const TTimon& timon = FFin->Timon(index);
    if ((AIntersectType == TIntersectType::itBars ? timon.Bar : timon.Cross) == 1)
      AResult.AddTimon(index);
  }
}

// Ends at the first filtered row that has a date fitting one of the parameters. No rows or no
// parameters give false.
bool TCluster::IsInclude(const std::vector<TParameter*>& ATimeParameters) const {
  for (int32_t index : Timons()) {
    const TTimon& timon = FFin->Timon(index);
    if (!FFin->IsFilterAllowed(timon))
      continue;
    for (const TParameter* parameter : ATimeParameters) {
      // This kind of parameter has no lower limit: any row up to the end of the current period
      // fits.
      if (dynamic_cast<const TParameterAllDates*>(parameter)) {
        if (timon.Time <= FFin->CurPeriodTo())
          return true;
      } else if (IsInDayRange(parameter->DateOfRow(index), FFin->CurPeriodFrom(),
                              FFin->CurPeriodTo())) {
        return true;
      }
    }
  }
  return false;
}

void TCluster::NameIfEmpty() {
  if (!FName.isEmpty())
    return;
  SetName(GlobalStrings.EmptyValue);
  if (FParameter)
    FParameter->SetEmptyCluster(this);
}

// Brings the segment in line with changed periods. Old results are dropped first, then a period
// segment gets its new dates, name and rows, and the counts come last because they are calculated
// from those rows.
void TCluster::RecalculatePeriods() {
  NameIfEmpty();
  ClearCounts();
  FFin->ForgetSegmentCash(*this);
  if (auto* period = dynamic_cast<TPeriodTimes*>(this)) {
    const TTimeType type = period->TimeType();
    if (type == TTimeType::ttCurPeriod || type == TTimeType::ttBasePeriod) {
      const bool current = type == TTimeType::ttCurPeriod;
      const TDateTime from = current ? FFin->CurPeriodFrom() : FFin->BasePeriodFrom();
      const TDateTime to = current ? FFin->CurPeriodTo() : FFin->BasePeriodTo();
      period->SetPeriod(from, to);
      SetName(current
                  ? GlobalStrings.CurrentPeriod
                  : DateToStr(from, FFin->FormatSet()) + u'-' + DateToStr(to, FFin->FormatSet()));
      // Must precede the loop: if this segment shares the whole's list, letting it go keeps
      // AddTimon away from the list being walked.
      ClearRows();
      for (int32_t index : FFin->All().Timons()) {
        if (IsInDayRange(FFin->Timon(index).Time, from, to))
          AddTimon(index);
      }
    }
  }
  ShareTimonsIfWhole();
  UpdateCounts();
}

void TCluster::SortByTime() {
  const TFinance& fin = *FFin;
  const TRowList& rows = Timons();
  // Rows already in time order, as a load and "Others" leave them, are checked without keys.
  if (std::is_sorted(rows.begin(), rows.end(), [&fin](int32_t a, int32_t b) {
        return fin.Timon(a).Time < fin.Timon(b).Time;
      }))
    return;
  // The times are read with their rows once, the row objects of rows further on fetched ahead.
  constexpr std::size_t Ahead = 16;
  std::vector<std::pair<TDateTime, int32_t>> keyed;
  keyed.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + Ahead < rows.size())
      __builtin_prefetch(&fin.Timon(rows[i + Ahead]));
    keyed.emplace_back(fin.Timon(rows[i]).Time, rows[i]);
  }
  // Stable, so rows of equal time keep their previous order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Takes a list of its own only now, after the keys are read, so that a shared list isn't
  // reordered for its other holders and a sorted one stays shared.
  TRowList& sorted = OwnTimons();
  for (std::size_t i = 0; i < keyed.size(); ++i)
    sorted[i] = keyed[i].second;
}

// A check mark as name stands for the parameter being set and an empty box for it not being set;
// both would say nothing without the parameter's name.
QString TCluster::NameExt() const {
  if (FParameter && FName == QStringView(u"\u2714"))
    return FParameter->Name();
  if (FParameter && FName == QStringView(u"\u2610"))
    return GlobalStrings.notString + u' ' + FParameter->Name();
  return FName;
}

QString TCluster::GetCaption() const {
  return FName + QStringLiteral(" (") + (FParameter ? FParameter->Name() : QString()) + u')';
}

// Finds the counterpart in the other finance object that the ratio draws on: whole to whole,
// otherwise the same name under the matching parameter. The time parameter is matched by its role,
// others by name. Null if there is no other object or no match.
TCluster* TCluster::GetSubCluster(const TRatio& ARatio) const {
  const std::shared_ptr<TRatio> source = ARatio.SubFinRatio();
  TFinance* other = source ? source->Fin() : nullptr;
  if (!other || other == FFin)
    return nullptr;
  if (this == &FFin->All())
    return &other->All();
  if (!FParameter)
    return nullptr;
  TParameter* column = FParameter == FFin->ParameterTime()
                           ? other->ParameterTime()
                           : other->FindParameterFromInitial(FParameter->Name());
  return column ? column->FindCluster(FName) : nullptr;
}

// Once the segment is flagged, only ratios over the trend period are affected; an index outside
// the ratio list counts as invalid.
bool TCluster::IsTrendInvalid(int ATrend) const {
  if (!FTrendInvalid)
    return false;
  const auto& ratios = FFin->Ratios();
  if (ATrend < 0 || ATrend >= int(ratios.size()))
    return true;
  return ratios[std::size_t(ATrend)]->RatioPeriod() == TRatioPeriod::Trend;
}

void SortClustersByTagValue(std::vector<TCluster*>& AList, bool ASmallestFirst) {
  std::stable_sort(AList.begin(), AList.end(), [ASmallestFirst](TCluster* a, TCluster* b) {
    const double x = a->TagValue();
    const double y = b->TagValue();
    // NaN goes last in either direction: 3, NaN, 5 with the largest first becomes 5, 3, NaN. Two
    // NaNs compare as equal, which keeps the ordering valid for the sort.
    if (std::isnan(x) || std::isnan(y))
      return !std::isnan(x) && std::isnan(y);
    return ASmallestFirst ? x < y : x > y;
  });
}
