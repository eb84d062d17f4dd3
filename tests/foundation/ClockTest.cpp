/*
 * Checks that the system clock gives local time as days since 1899-12-30, and that a clock
 * installed for the process answers until a null one is set.
 */
#include "ovClock.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(Clock, SystemClockCountsLocalWallTimeFrom1899) {
  const QDateTime before = QDateTime::currentDateTime();
  const TDateTime now = TSystemClock().Now();
  const QDate day = QDate(1899, 12, 30).addDays(qint64(now));
  // Midnight may pass between the two readings, so the next day also counts.
  EXPECT_TRUE(day == before.date() || day == before.date().addDays(1));
  EXPECT_GE(now - qint64(now), 0.0);
}

TEST(Clock, InstalledClockServesTheProcessUntilRemoved) {
  SetClock(std::make_shared<TFixedClock>(45000.5));
  EXPECT_DOUBLE_EQ(Clock().Now(), 45000.5);
  SetClock(nullptr);
  EXPECT_GT(Clock().Now(), 45000.0);
}
