#pragma once

#include "Ratio.h"

// Sets a ratio's period for the life of the scope; the old one comes back also when a
// computation throws.
class TRatioPeriodScope {
public:
  TRatioPeriodScope(TRatio& ARatio, TRatioPeriod APeriod)
      : FRatio(ARatio), FSaved(ARatio.RatioPeriod()) {
    FRatio.SetRatioPeriod(APeriod);
  }
  ~TRatioPeriodScope() { FRatio.SetRatioPeriod(FSaved); }
  TRatioPeriodScope(const TRatioPeriodScope&) = delete;
  TRatioPeriodScope& operator=(const TRatioPeriodScope&) = delete;

private:
  TRatio& FRatio;
  TRatioPeriod FSaved;
};
