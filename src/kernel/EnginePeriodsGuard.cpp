/*
 * Holds the engine's four period bounds from construction to destruction: Set may replace them in
 * between, and the destructor writes them back.
 */
#include "EnginePeriodsGuard.h"

#include "KernelFin.h"
#include "ovDbgReports.h"

namespace {

void SetPeriods(TFinance& AFin, const TRatioPeriods& APeriods) {
  AFin.SetCurPeriodFrom(APeriods.CurFrom);
  AFin.SetCurPeriodTo(APeriods.CurTo);
  AFin.SetBasePeriodFrom(APeriods.BaseFrom);
  AFin.SetBasePeriodTo(APeriods.BaseTo);
}

} // namespace

TEnginePeriodsGuard::TEnginePeriodsGuard(TFinance& AFin)
    : FFin(AFin), FSaved{AFin.CurPeriodFrom(), AFin.CurPeriodTo(), AFin.BasePeriodFrom(),
                         AFin.BasePeriodTo()} {}

TEnginePeriodsGuard::~TEnginePeriodsGuard() {
  SetPeriods(FFin, FSaved);
  if (!FFiltersRead)
    return;
  // An exception leaving a destructor would end the program, so it is caught here.
  try {
    FFin.ReadUserFilters();
  } catch (const std::exception& e) {
    FFin.MarkStale(QStringLiteral("the filters of the periods could not be read again: ") +
                   ExceptionMessage(e));
  }
}

void TEnginePeriodsGuard::Set(const TRatioPeriods& APeriods) {
  SetPeriods(FFin, APeriods);
  // Raised before the reading, so that one that throws halfway is still repeated for the restored
  // periods.
  FFiltersRead = true;
  FFin.ReadUserFilters();
}
