#pragma once

// Periods of the kernel are compared by whole days, both ends included.

#include "ovDateTimeType.h"
#include "ovDateUtils.h"

#include <cmath>

// The day number of a moment.
inline double WholeDay(TDateTime AValue) {
  return std::trunc(AValue);
}

// Whether the day of AValue lies within the days of AFrom to ATo.
inline bool IsInDayRange(TDateTime AValue, TDateTime AFrom, TDateTime ATo) {
  const double day = WholeDay(AValue);
  return day >= WholeDay(AFrom) && day <= WholeDay(ATo);
}

// Whole days of a period, both ends counted.
inline double PeriodDays(TDateTime AFrom, TDateTime ATo) {
  return double(DaysBetween(WholeDay(ATo), WholeDay(AFrom)) + 1);
}
