#pragma once

#include "ovDateTimeType.h"

#include <memory>

// Where "now" comes from. Computations take the clock they are given, so periods and working
// time are testable at a fixed moment.
class IClock {
public:
  virtual ~IClock() = default;
  // The local date and time.
  virtual TDateTime Now() const = 0;
};

// The system's local time.
class TSystemClock final : public IClock {
public:
  TDateTime Now() const override;
};

// Always the moment it was given.
class TFixedClock final : public IClock {
public:
  explicit TFixedClock(TDateTime now) : FNow(now) {}
  TDateTime Now() const override { return FNow; }
  void SetNow(TDateTime now) { FNow = now; }

private:
  TDateTime FNow;
};

// The process-wide clock: the system clock unless one was installed.
const IClock& Clock();
// Installs a clock for the whole process (tests); nullptr restores the system clock.
void SetClock(std::shared_ptr<const IClock> clock);
