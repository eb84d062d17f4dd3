#pragma once

#include "Ratio.h"

// Sets one setting of a ratio for the life of the scope; the old value comes back also when a
// computation throws.
template <typename TValue, TValue (TRatio::*Get)() const, void (TRatio::*Set)(TValue)>
class TRatioSettingScope {
public:
  TRatioSettingScope(TRatio& ARatio, TValue AValue) : FRatio(ARatio), FSaved((ARatio.*Get)()) {
    (FRatio.*Set)(AValue);
  }
  ~TRatioSettingScope() { (FRatio.*Set)(FSaved); }
  TRatioSettingScope(const TRatioSettingScope&) = delete;
  TRatioSettingScope& operator=(const TRatioSettingScope&) = delete;

private:
  TRatio& FRatio;
  TValue FSaved;
};

using TRatioPeriodScope =
    TRatioSettingScope<TRatioPeriod, &TRatio::RatioPeriod, &TRatio::SetRatioPeriod>;
using TRatioDivisionScope =
    TRatioSettingScope<TDivideByType, &TRatio::DividedBy, &TRatio::SetDividedBy>;
