/*
 * Answers Clock() from the installed clock or else a static system clock; a reference from it
 * should not be kept across SetClock(), which releases the earlier clock.
 */
#include "ovClock.h"

#include "ovDateUtils.h"

#include <QDateTime>

namespace {

std::shared_ptr<const IClock>& InstalledClock() {
  static std::shared_ptr<const IClock> clock;
  return clock;
}

} // namespace

TDateTime TSystemClock::Now() const {
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

const IClock& Clock() {
  static const TSystemClock system;
  const auto& installed = InstalledClock();
  return installed ? *installed : system;
}

void SetClock(std::shared_ptr<const IClock> clock) {
  InstalledClock() = std::move(clock);
}
