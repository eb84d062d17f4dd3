#pragma once

// The engine's periods set for a while, and put back when the guard goes, also on failure.

#include "RatioRequest.h"

class TFinance;

class TEnginePeriodsGuard {
public:
  explicit TEnginePeriodsGuard(TFinance& AFin);
  // Restores the periods and, when they were read for other periods, the user filters' flags.
  // Should that reading fail, the engine's figures turn stale (see TFinance) rather than
  // follow flags of periods that are no longer set.
  ~TEnginePeriodsGuard();
  TEnginePeriodsGuard(const TEnginePeriodsGuard&) = delete;
  TEnginePeriodsGuard& operator=(const TEnginePeriodsGuard&) = delete;

  // The engine's periods become APeriods, and the flags of the user filters that follow the
  // periods are read again for them.
  void Set(const TRatioPeriods& APeriods);

private:
  TFinance& FFin;
  TRatioPeriods FSaved;
  bool FFiltersRead = false;
};
