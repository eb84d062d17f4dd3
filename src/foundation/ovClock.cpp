#include "ovClock.h"

#include <QDateTime>

namespace {

constexpr qint64 MsecsPerDay = 86400000;

std::shared_ptr<const IClock>& InstalledClock() {
  static std::shared_ptr<const IClock> clock;
  return clock;
}

} // namespace

TDateTime TSystemClock::Now() const {
  // Local wall-clock time, counted from 1899-12-30 as a plain calendar (no time zone).
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime wall(now.date(), now.time(), Qt::UTC);
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  return double(epoch.msecsTo(wall)) / double(MsecsPerDay);
}

const IClock& Clock() {
  static const TSystemClock system;
  const auto& installed = InstalledClock();
  return installed ? *installed : system;
}

void SetClock(std::shared_ptr<const IClock> clock) {
  InstalledClock() = std::move(clock);
}
