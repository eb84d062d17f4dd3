#pragma once

#include "ovDateTimeType.h"

#include <QString>

// The working calendar of the user: the working hours of a day and the days off. The settings
// fill it (with their defaults) and the options edit it; the working-time calculator reads it.
// Lists are texts with fixed formats whatever the locale, entries separated by commas.
struct TWorkCalendar {
  // Times of day (fractions of a day).
  TDateTime StartWorkTime = 0;
  TDateTime EndWorkTime = 0;
  // Holidays of every year, "d.mm" entries.
  QString EveryYearHolidays;
  // Holidays of one year, "d.mm.yyyy" entries.
  QString AdditionalHolidays;
  // Weekly days off: 1 Sunday, 2 Monday ... 7 Saturday ("1,7" is the weekend).
  QString WeekHolidays;
  // Working days that would otherwise be days off, "d.mm.yyyy" entries.
  QString AddWorkDays;

  bool operator==(const TWorkCalendar&) const = default;
};
