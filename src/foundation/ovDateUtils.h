#pragma once

// Calendar arithmetic over TDateTime and the conversions between moments and texts. All of it
// is our own: nothing here depends on the C locale or on QLocale, except UserFormatSettings,
// which reads the user's locale for texts shown to people. Invalid values raise EConvertError.

#include "FormatSettings.h"
#include "ovDateTimeType.h"
#include "ovException.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = 24 * 60;
constexpr int SecsPerDay = 24 * 60 * 60;
constexpr qint64 MSecsPerDay = qint64(SecsPerDay) * 1000;
constexpr TDateTime OneHour = 1.0 / HoursPerDay;
constexpr TDateTime OneMinute = 1.0 / MinsPerDay;
constexpr TDateTime OneSecond = 1.0 / SecsPerDay;
constexpr TDateTime OneMillisecond = 1.0 / double(MSecsPerDay);
// 1970-01-01.
constexpr TDateTime UnixDateDelta = 25569;
// The first and the last day of the calendar: 0001-01-01 and 9999-12-31.
constexpr TDateTime FirstCalendarDay = -693593;
constexpr TDateTime LastCalendarDay = 2958465;

struct TDateParts {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  bool operator==(const TDateParts&) const = default;
};

// A moment as its day number and the milliseconds since that day's midnight; stamps compare in
// time order.
struct TDayStamp {
  qint64 Day = 0;
  int MSec = 0;
  auto operator<=>(const TDayStamp&) const = default;
};

struct TTimeParts {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int MSec = 0;
  bool operator==(const TTimeParts&) const = default;
};

// --- Calendar -----------------------------------------------------------------------------

bool IsLeapYear(int AYear);
// 28 to 31; 0 for a month outside 1..12.
int DaysInMonth(int AYear, int AMonth);
int DaysInMonth(TDateTime ADate);

// Years 1 to 9999. The checked forms raise EConvertError.
std::optional<TDateTime> TryEncodeDate(int AYear, int AMonth, int ADay);
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
std::optional<TDateTime> TryEncodeTime(int AHour, int AMinute, int ASecond, int AMSec);
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMSec);
std::optional<TDateTime> TryEncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute,
                                           int ASecond, int AMSec);
TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond,
                         int AMSec);
// A date and a time of day as one moment.
TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime);

// Both raise EConvertError for a value outside years 1 to 9999 (or not a number). Moments are
// taken to the nearest millisecond.
TDateParts DecodeDate(TDateTime ADate);
TTimeParts DecodeTime(TDateTime ATime);
// The day number of a moment (its date) and the milliseconds since that day's midnight, to the
// nearest millisecond; nullopt for a value outside years 1 to 9999 (or not a number).
std::optional<TDayStamp> TrySplitDateTime(TDateTime AValue);

// 1 Monday ... 7 Sunday.
int DayOfWeek(TDateTime ADate);
// 1 Sunday ... 7 Saturday: the numbering of the weekly days off of the work calendar.
int DayOfWeekSundayFirst(TDateTime ADate);
// The ISO 8601 week number (weeks start on Monday; week 1 holds the year's first Thursday).
int WeekOfTheYear(TDateTime ADate);

TDateTime DateOf(TDateTime AValue);
TDateTime TimeOf(TDateTime AValue);

TDateTime IncDay(TDateTime AValue, int ANumberOfDays = 1);
TDateTime IncWeek(TDateTime AValue, int ANumberOfWeeks = 1);
// The day is clamped to the new month's length (31 January plus a month is 28 or 29
// February); the time of day is kept.
TDateTime IncMonth(TDateTime AValue, int ANumberOfMonths = 1);
TDateTime IncYear(TDateTime AValue, int ANumberOfYears = 1);
// The same steps stopping at the calendar's first or last day, where the others raise.
TDateTime IncDayClamped(TDateTime AValue, qint64 ANumberOfDays);
TDateTime IncMonthClamped(TDateTime AValue, int ANumberOfMonths);

// Starts are midnight; ends are 23:59:59.999 of the last day. Weeks run Monday to Sunday.
TDateTime StartOfTheDay(TDateTime AValue);
TDateTime EndOfTheDay(TDateTime AValue);
TDateTime StartOfTheWeek(TDateTime AValue);
TDateTime EndOfTheWeek(TDateTime AValue);
TDateTime StartOfTheMonth(TDateTime AValue);
TDateTime EndOfTheMonth(TDateTime AValue);
TDateTime StartOfTheYear(TDateTime AValue);
TDateTime EndOfTheYear(TDateTime AValue);

// Whole days and whole seconds between two moments, whatever their order.
qint64 DaysBetween(TDateTime ANow, TDateTime AThen);
qint64 SecondsBetween(TDateTime ANow, TDateTime AThen);

// --- The current moment of the process-wide clock -----------------------------------------

TDateTime NowUTC();
TDateTime Today();

// --- Qt values and Unix times -------------------------------------------------------------

// An invalid date gives 0; a value outside years 1 to 9999 gives an invalid QDate.
TDateTime QDateToDateTime(const QDate& ADate);
QDate DateTimeToQDate(TDateTime AValue);
// The wall-clock time of AValue as it stands in its own time zone; an invalid value gives 0.
TDateTime QDateTimeToDateTime(const QDateTime& AValue);
// The wall-clock time of AValue in local time, or in UTC.
TDateTime QDateTimeToLocalDateTime(const QDateTime& AValue);
TDateTime QDateTimeToUTCDateTime(const QDateTime& AValue);
// AValue read as wall-clock time in ASpec (local time or UTC).
QDateTime DateTimeToQDateTime(TDateTime AValue, Qt::TimeSpec ASpec = Qt::LocalTime);
TDateTime LocalToUniversal(TDateTime AValue);
TDateTime UniversalToLocal(TDateTime AValue);
// Seconds since 1970-01-01 00:00 and the UTC moment they name; nullopt for seconds outside the
// years 1 to 9999.
std::optional<TDateTime> TryUnixSecondsToDateTime(qint64 ASeconds);
// Raises EConvertError for a value outside years 1 to 9999.
qint64 DateTimeToUnixSeconds(TDateTime AValue);

// --- Texts --------------------------------------------------------------------------------

// AValue written by AFormat. Tokens (letters in any case):
//   d dd        day without / with a leading zero; ddd dddd short / long day name;
//   ddddd       the short date format; dddddd the long date format;
//   m mm        month (minutes right after an hour token); mmm mmmm short / long month name;
//   yy yyyy     year in two / four digits;
//   h hh        hour (12-hour form when an am/pm token appears); n nn minute; s ss second;
//   z zzz       millisecond; t tt the short / long time format; c short date and long time;
//   ampm am/pm a/p  the am/pm marker; "/" the date separator; ":" the time separator;
//   "..." '...' literal text. Anything else is copied.
// Raises EConvertError for a value outside years 1 to 9999.
QString FormatDateTime(const QString& AFormat, TDateTime AValue,
                       const FormatSettings& ASettings = FormatSettings());
QString DateToStr(TDateTime AValue, const FormatSettings& ASettings);
QString TimeToStr(TDateTime AValue, const FormatSettings& ASettings);
QString DateTimeToStr(TDateTime AValue, const FormatSettings& ASettings);

// A date of numbers split at the date separator, in the order of day, month and year of the
// short date format; without a year it is the current year; a two-digit year is within 50
// years of the current one.
std::optional<TDateTime> TryStrToDate(QStringView AText, const FormatSettings& ASettings);
// Hours, minutes and optional seconds split at the time separator; then an optional
// fraction of a second after "." or the decimal separator; then an optional am/pm marker.
std::optional<TDateTime> TryStrToTime(QStringView AText, const FormatSettings& ASettings);
// A date, or a time, or a date followed by blanks or "T" and a time.
std::optional<TDateTime> TryStrToDateTime(QStringView AText, const FormatSettings& ASettings);

// --- Fixed formats of settings, holiday lists and web values ------------------------------

// A fresh copy of the format settings of the user's locale.
FormatSettings UserFormatSettings();
// That copy with the short date format and the date separator replaced.
FormatSettings DateFormatSettings(const QString& AFormat, QChar ASeparator);
// That copy with the short time format and the time separator replaced.
FormatSettings TimeFormatSettings(const QString& AFormat, QChar ASeparator);

// The date in AText read by AFormat and ASeparator; 0 when it is not a valid date.
TDateTime StrToDateFmt(QStringView AText, const QString& AFormat, QChar ASeparator);
// The time of day in AText split at ASeparator; 0 when it is not a valid time.
TDateTime StrToTimeFmt(QStringView AText, const QString& AFormat, QChar ASeparator);
// ATime written by AFormat with ":" written as ASeparator; empty on failure.
QString TimeToStrFmt(const QString& AFormat, QChar ASeparator, TDateTime ATime);
// The date from the first characters of AText (as many as ADateFormat has) and the time from
// the last (as many as ATimeFormat has); a part that does not convert counts as 0.
TDateTime StrToDateTimeFmt(QStringView AText, const QString& ADateFormat,
                           const QString& ATimeFormat, QChar ATimeSeparator, QChar ADateSeparator);
// "yyyy-mm-dd", one character, then "hh:mm:ss" with an optional fraction and an optional zone
// ("Z", "+03:00", "-0500"). The zone is dropped: the moment keeps the time of day as written.
// A part that does not convert counts as 0.
TDateTime StrToDateTimeISO(QStringView AText);
// The strict form: "yyyy-mm-dd", optionally followed by "T" or a blank and "hh:mm" with optional
// seconds, fraction and zone, or "T" and such a time alone. The zone is dropped as above.
// nullopt for any other text.
std::optional<TDateTime> TryStrToDateTimeISO(QStringView AText);
// "05.03", or "05.03.2021" with AWithYear.
QString DateToDayMonthStr(bool AWithYear, TDateTime ADate);
