#include "PeriodTimes.h"

#include "DayRange.h"
#include "KernelFin.h"
#include "ovDateUtils.h"

#include <algorithm>

TDateTime TPeriod::BeginDate() const {
  const auto* owner = dynamic_cast<const TPeriodTimes*>(FOwner);
  switch (PeriodType()) {
  case TPeriodType::ptCurrent:
    return owner ? owner->BeginDate() : Fin().CurPeriodFrom();
  case TPeriodType::ptBase:
    return owner ? owner->StepBack(owner->Begin()) : Fin().BasePeriodFrom();
  default:
    return 0;
  }
}

TDateTime TPeriod::EndDate() const {
  const auto* owner = dynamic_cast<const TPeriodTimes*>(FOwner);
  switch (PeriodType()) {
  case TPeriodType::ptCurrent:
    return owner ? owner->EndDate() : Fin().CurPeriodTo();
  case TPeriodType::ptBase:
    return owner ? owner->StepBack(owner->End()) : Fin().BasePeriodTo();
  default:
    return 0;
  }
}

void TPeriodTimes::Clear() {
  TCluster::Clear();
  FTimonsBase.clear();
}

TDateTime TPeriodTimes::StepBack(TDateTime AValue) const {
  // A step before the calendar's first day stops at that day.
  switch (FTimeType) {
  case TTimeType::ttDay:
    return IncDayClamped(AValue, -1);
  case TTimeType::ttWeek:
    return IncDayClamped(AValue, -7);
  case TTimeType::ttMonth:
    return IncMonthClamped(AValue, -1);
  case TTimeType::ttYear:
    return IncMonthClamped(AValue, -12);
  default:
    return 0;
  }
}

void TPeriodTimes::CalcBasePeriod() {
  switch (FTimeType) {
  case TTimeType::ttDefault:
  case TTimeType::ttUser:
    return;
  case TTimeType::ttDay:
  case TTimeType::ttWeek:
  case TTimeType::ttMonth:
  case TTimeType::ttYear:
    FBeginBase = StepBack(FBegin);
    FEndBase = StepBack(EndDate());
    break;
  default:
    FBeginBase = 0;
    FEndBase = 0;
    break;
  }

  // The whole data is sorted by time: walk back from the latest row and stop at the first
  // passing row before the base period once some were taken.
  FTimonsBase.clear();
  TFinance& fin = Fin();
  const TRowList& rows = fin.All().Timons();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const TTimon& timon = fin.Timon(*it);
    if (!fin.IsFilterAllowedBase(*it))
      continue;
    if (IsInDayRange(timon.Time, FBeginBase, FEndBase))
      FTimonsBase.push_back(*it);
    else if (!FTimonsBase.empty())
      break;
  }
  std::reverse(FTimonsBase.begin(), FTimonsBase.end());
}

namespace {

// The later of a segment's own bound and the engine's; the own one when the engine's is not a
// number.
TDateTime LaterBound(TDateTime AOwn, TDateTime AEngine) {
  return AEngine >= AOwn ? AEngine : AOwn;
}

// The earlier of a segment's own bound and the engine's; the own one when the engine's is later
// or not a number.
TDateTime EarlierBound(TDateTime AOwn, TDateTime AEngine) {
  return AEngine < AOwn ? AEngine : AOwn;
}

} // namespace

TDateTime TPeriodTimesSpecial::BeginDate() const {
  return LaterBound(TPeriodTimes::BeginDate(), Fin().CurPeriodFrom());
}

TDateTime TPeriodTimesSpecial::EndDate() const {
  return EarlierBound(TPeriodTimes::EndDate(), Fin().CurPeriodTo());
}

TDateTime TPeriodTimesSpecial::BeginDateBase() const {
  return LaterBound(TPeriodTimes::BeginDateBase(), Fin().BasePeriodFrom());
}

TDateTime TPeriodTimesSpecial::EndDateBase() const {
  return EarlierBound(TPeriodTimes::EndDateBase(), Fin().BasePeriodTo());
}
