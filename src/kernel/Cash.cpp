#include "Cash.h"

#include "Cluster.h"
#include "Ratio.h"
#include "ovNoValue.h"

void TCashPeriod::Clear() {
  FSum = FCount = 0;
  FMax = FMin = FMedian = 0;
  FText.clear();
  FHasValue = false;
}

void TCashPeriod::Add(bool AFirst, double AValue) {
  if (AFirst)
    FHasValue = false;
  ++FCount;
  if (AValue == NoValueFloat)
    return;
  FSum += AValue;
  if (!FHasValue) {
    FMax = FMin = AValue;
    FHasValue = true;
  } else {
    if (FMax < AValue)
      FMax = AValue;
    if (FMin > AValue)
      FMin = AValue;
  }
}

void TCashPeriod::Assign(const TCashPeriod& ASource) {
  FCount = ASource.FCount;
  FSum = ASource.FSum;
  FMin = ASource.FMin;
  FMax = ASource.FMax;
  FMedian = ASource.FMedian;
  FText = ASource.FText;
  FHasValue = ASource.FHasValue;
}

double TCashPeriod::GetValue(TRatioType ARatioType) const {
  switch (ARatioType) {
  case TRatioType::Count:
    return FCount;
  case TRatioType::Sum:
    return FSum;
  case TRatioType::Average:
    return GetAverage();
  case TRatioType::Max:
    return FMax;
  case TRatioType::Min:
    return FMin;
  default:
    return 0;
  }
}

void TCash::Clear() {
  FBasePeriod.Clear();
  FCurPeriod.Clear();
  FCurPeriod2.Clear();
  FBasePeriod2.Clear();
  FCluster = nullptr;
}

void TCash::Prepare(const TRatio& ARatio) {
  FUserFilter = ARatio.UserFilter();
  FUserDateParameter = ARatio.UserDateParameter();
  FUserSumParameter = ARatio.UserSumParameter();
  FUserParameter2 = ARatio.UserSumParameter2();
  FUserDateParameter2 = ARatio.UserDateParameter2();
  FFunc = ARatio.Func();
  FUniqueByColumn = ARatio.UniqueByColumn();
}

bool TCash::IsCashValid(const TCluster* ACluster, const TRatio& ARatio) const {
  const std::shared_ptr<TFilter> filter = ARatio.UserFilter();
  const bool sameFilter = !FUserFilter.owner_before(filter) && !filter.owner_before(FUserFilter);
  return ACluster && ACluster == FCluster && sameFilter &&
         FUserDateParameter == ARatio.UserDateParameter() &&
         FUserSumParameter == ARatio.UserSumParameter() && FFunc == ARatio.Func() &&
         FUniqueByColumn == ARatio.UniqueByColumn() &&
         FUserParameter2 == ARatio.UserSumParameter2() &&
         FUserDateParameter2 == ARatio.UserDateParameter2() && !ACluster->IsScoring();
}
