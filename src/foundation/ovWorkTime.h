#pragma once

#include "WorkCalendar.h"
#include "ovClock.h"
#include "ovDateTimeType.h"

#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Working time by a work calendar. A working day counts the time between the day's start and
// end, less one hour of break, and never more than that; weekly days off and holidays of every
// year count nothing; a dated holiday is a day off and a dated working day is a working day
// whatever the other lists say. The calendar is prepared once into tables per kind of year, so
// counting steps by years, not days, and allocates nothing.
class TCalculateWorkTime {
public:
  TCalculateWorkTime();
  // Takes the calendar, then the current moment (Init).
  explicit TCalculateWorkTime(const TWorkCalendar& ACalendar, const IClock& AClock = Clock());

  const TWorkCalendar& Calendar() const { return FCalendar; }
  void SetCalendar(const TWorkCalendar& ACalendar);

  // The valid entries of the calendar's lists, ascending, without repeats.
  const std::vector<int>& ListWeekHols() const { return FListWeekHols; }
  // Yearly holidays as that day and month of year 1.
  const std::vector<TDateTime>& ListYearHols() const { return FListYearHols; }
  const std::vector<TDateTime>& AdditionalWorkingDays() const { return FAdditionalWorkingDays; }

  // Takes the current moment: the end of an interval whose end text is empty.
  void Init(const IClock& AClock = Clock());

  bool IsWorkingDay(TDateTime ADate) const;

  // Working seconds from ABegin to AEnd; 0 when ABegin is 0 or not before AEnd.
  int32_t GetWorkingSec(TDateTime ABegin, TDateTime AEnd) const;
  // The same for moments written "yyyy-mm-dd hh:mm:ss" (milliseconds are dropped); a text that
  // is no moment is 0, an empty end is the moment taken by Init. Fills the working days of the
  // month on first use.
  int32_t GetWorkingSec(QStringView ABegin, QStringView AEnd) const;

  // Fills the working days of the current month and how many of them have passed.
  void CalcWorkingConstants(const IClock& AClock = Clock()) const;

private:
  // A kind of year is its weekday of 1 January (0 Sunday ... 6 Saturday), plus 7 for a leap year.
  static constexpr int YearKinds = 14;
  static constexpr int MaxDaysInYear = 366;

  struct TDatedChange {
    qint64 Day = 0;
    int Change = 0;
  };

  void Prepare();
  void StoreMonthWorkingDays(TDateTime ANow) const;
  // By the weekly days off and yearly holidays alone.
  bool IsRegularWorkingDay(qint64 ADay) const;
  // What the dated lists change on that day: +1, -1 or 0.
  int DatedChange(qint64 ADay) const;
  std::vector<TDatedChange>::const_iterator FirstDatedChangeFrom(qint64 ADay) const;
  bool IsWorkingDayNumber(qint64 ADay) const;
  // Working days from AFirst to ALast, both included.
  qint64 CountWorkingDays(qint64 AFirst, qint64 ALast) const;
  // Counted milliseconds of the span from AFrom to ATo (milliseconds of the day) on ADay.
  qint64 CountedMSecs(qint64 ADay, int AFrom, int ATo) const;

  TWorkCalendar FCalendar;
  TDateTime FNow = 0;
  std::vector<int> FListWeekHols;
  std::vector<TDateTime> FListYearHols;
  std::vector<TDateTime> FAdditionalWorkingDays;

  // Working hours in milliseconds of the day, and the milliseconds a working day counts.
  int FDayStart = 0;
  int FDayEnd = 0;
  qint64 FDayMSecs = 0;
  // Regular working days before each day of the year, per kind of year.
  std::array<std::array<uint16_t, MaxDaysInYear + 1>, YearKinds> FRegularDaysBefore{};
  // Days where the dated lists change the regular answer, ascending.
  std::vector<TDatedChange> FDatedChanges;
};

// The working days of the current month, and those passed (today as the part of its working
// hours gone by); -1 until a calculator has filled them.
int MonthWorkingDays();
double MonthWorkingDaysPassed();

// The calculator of the whole process (main thread only); none until one is installed.
std::shared_ptr<TCalculateWorkTime> WorkTimeCalculator();
// Installs ACalculator (nullptr: none) and returns the one it replaces.
std::shared_ptr<TCalculateWorkTime>
SetWorkTimeCalculator(std::shared_ptr<TCalculateWorkTime> ACalculator);
