/*
 * Counts working time between two moments from a calendar of weekly, yearly and dated exceptions
 * and daily hours. Prepare turns the calendar's texts into running day counts for 14 kinds of year
 * plus a sorted list of dated changes, and the queries read only those, so it must run again
 * whenever the calendar changes. Init supplies the "now" that stands in for an empty end text. The
 * month's figures are shared by the whole process: the last calculator to store them wins.
 */
#include "ovWorkTime.h"

#include "InstalledService.h"
#include "ovDateUtils.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bitset>
#include <limits>

namespace {

constexpr qint64 MSecsPerHour = 3600000;
// The break of every working day, not counted.
constexpr qint64 BreakMSecs = MSecsPerHour;

// The working days of the current month, for the whole process.
struct TMonthDays {
  // -1 means not computed yet; the text overload of GetWorkingSec tests for it.
  int Working = -1;
  double Passed = -1;
};
TMonthDays MonthDays;

// Entries of a list: separated by commas or blanks.
QStringList Entries(const QString& AText) {
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  return AText.split(separators, Qt::SkipEmptyParts);
}

template <typename T> void SortUnique(std::vector<T>& AValues) {
  std::sort(AValues.begin(), AValues.end());
  AValues.erase(std::unique(AValues.begin(), AValues.end()), AValues.end());
}

// Weekday numbers 1 to 7.
std::vector<int> ParseWeekdays(const QString& AText) {
  std::vector<int> result;
  for (const QString& entry : Entries(AText)) {
    bool ok = false;
    const int weekday = entry.toInt(&ok);
    // Unusable entries are dropped without an error: "7, 1, 8, x, 1" gives {1, 7}. Prepare uses
    // the numbers with 1 as Sunday and 7 as Saturday.
    if (ok && weekday >= 1 && weekday <= 7)
      result.push_back(weekday);
  }
  SortUnique(result);
  return result;
}

// "d.mm" entries as that day of year 1.
std::vector<TDateTime> ParseDayMonths(const QString& AText) {
  std::vector<TDateTime> result;
  for (const QString& entry : Entries(AText)) {
    const qsizetype point = entry.indexOf(u'.');
    // Both sides of the point need text, so "5." and ".5" are skipped.
    if (point <= 0 || point == entry.size() - 1)
      continue;
    bool dayOk = false;
    bool monthOk = false;
    const int day = entry.left(point).toInt(&dayOk);
    const int month = entry.mid(point + 1).toInt(&monthOk);
    if (!dayOk || !monthOk)
      continue;
    // Year 1 is a common year, so "29.02" is no date in it and is left out.
    if (const auto date = TryEncodeDate(1, month, day))
      result.push_back(*date);
  }
  SortUnique(result);
  return result;
}

// "d.mm.yyyy" entries.
std::vector<TDateTime> ParseDates(const QString& AText) {
  const FormatSettings settings = DateFormatSettings(QStringLiteral("dd.mm.yyyy"), u'.');
  std::vector<TDateTime> result;
  for (const QString& entry : Entries(AText)) {
    if (const auto date = TryStrToDate(entry, settings))
      result.push_back(*date);
  }
  SortUnique(result);
  return result;
}

int MSecOfTheDay(TDateTime ATime) {
  // A time that cannot be split counts as midnight.
  const auto stamp = TrySplitDateTime(ATime);
  return stamp ? stamp->MSec : 0;
}

int DaysInYear(int AYear) {
  return IsLeapYear(AYear) ? 366 : 365;
}

constexpr int FirstYear = 1;
constexpr int LastYear = 9999;

// 1 January of every year as a day number, and the kind of the year: 0 to 6 for a common year
// starting on Sunday to Saturday, 7 to 13 for a leap year.
struct TYears {
  std::array<qint32, LastYear + 1> NewYear{};
  std::array<uint8_t, LastYear + 1> Kind{};
};

// Built once, on the first call, and shared by all calculators.
const TYears& Years() {
  static const TYears years = [] {
    TYears result;
    for (int year = FirstYear; year <= LastYear; ++year) {
      const TDateTime newYear = EncodeDate(year, 1, 1);
      result.NewYear[year] = qint32(newYear);
      // The weekday comes as 1 to 7 from Sunday. 2000 is a leap year starting on Saturday: 7 + 7 -
      // 1 = 13. 2001 starts on Monday: 0 + 2 - 1 = 1.
      result.Kind[year] = uint8_t((IsLeapYear(year) ? 7 : 0) + DayOfWeekSundayFirst(newYear) - 1);
    }
    return result;
  }();
  return years;
}

struct TYearDay {
  int Year = 0;
  int Kind = 0;
  // 0 for 1 January.
  int DayOfYear = 0;
};

// ADay must lie in the years 1 to 9999, because callers use the resulting day of the year as an
// array index.
TYearDay YearDayOf(qint64 ADay) {
  const TYears& years = Years();
  constexpr qint64 DaysIn400Years = 146097;
  // The Gregorian calendar repeats every 400 years, so this estimate lands close to the right year
  // and the two loops move it by the little that is left.
  int year = int(std::clamp<qint64>(
      FirstYear + (ADay - years.NewYear[FirstYear]) * 400 / DaysIn400Years, FirstYear, LastYear));
  while (year < LastYear && years.NewYear[year + 1] <= ADay)
    ++year;
  while (year > FirstYear && years.NewYear[year] > ADay)
    --year;
  return {year, years.Kind[year], int(ADay - years.NewYear[year])};
}

// The moment of a text "yyyy-mm-dd hh:mm:ss", also with milliseconds after it.
TDateTime ReadMoment(QStringView AText) {
  constexpr qsizetype WithMSecs = 23;
  constexpr qsizetype WithoutMSecs = 19;
  // The longer form has a separator and three digits after the seconds; these are cut off, not
  // rounded.
  return StrToDateTimeISO(AText.size() == WithMSecs ? AText.first(WithoutMSecs) : AText);
}

} // namespace

TCalculateWorkTime::TCalculateWorkTime() {
  Prepare();
}

TCalculateWorkTime::TCalculateWorkTime(const TWorkCalendar& ACalendar, const IClock& AClock)
    : FCalendar(ACalendar) {
  Prepare();
  Init(AClock);
}

void TCalculateWorkTime::SetCalendar(const TWorkCalendar& ACalendar) {
  FCalendar = ACalendar;
  Prepare();
}

void TCalculateWorkTime::Init(const IClock& AClock) {
  FNow = AClock.Now();
}

void TCalculateWorkTime::Prepare() {
  FListWeekHols = ParseWeekdays(FCalendar.WeekHolidays);
  FListYearHols = ParseDayMonths(FCalendar.EveryYearHolidays);
  FAdditionalWorkingDays = ParseDates(FCalendar.AddWorkDays);

  // Hours from 9:00 to 18:00 give 32400000 and 64800000; less the hour's break, a full day counts
  // 28800000 ms, or 8 hours.
  FDayStart = MSecOfTheDay(FCalendar.StartWorkTime);
  FDayEnd = MSecOfTheDay(FCalendar.EndWorkTime);
  // Hours that end before they start count nothing.
  FDayMSecs = std::max<qint64>(0, qint64(FDayEnd) - FDayStart - BreakMSecs);

  std::bitset<8> weekOff;
  for (const int weekday : FListWeekHols)
    weekOff.set(weekday);
  constexpr int MaxDaysInMonth = 31;
  // Every month gets 31 slots, so a date finds its bit without month lengths: 1 May is 4 * 31 + 1
  // - 1 = 124.
  std::bitset<12 * MaxDaysInMonth> yearHoliday;
  for (const TDateTime holiday : FListYearHols) {
    const TDateParts date = DecodeDate(holiday);
    yearHoliday.set((date.Month - 1) * MaxDaysInMonth + date.Day - 1);
  }
  for (int kind = 0; kind < YearKinds; ++kind) {
    // A leap year and a common one to read the month lengths from.
    const int year = kind >= 7 ? 2000 : 2001;
    const int newYearWeekday = kind % 7;
    // Entry n holds the number of regular working days before day n of the year, counted from 0.
    // The entry at the year's length is therefore the total for the year.
    auto& daysBefore = FRegularDaysBefore[kind];
    int dayOfYear = 0;
    uint16_t count = 0;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        daysBefore[dayOfYear] = count;
        // With 1 January on a Monday (1), 6 January has dayOfYear 5: (1 + 5) % 7 + 1 = 7, a
        // Saturday.
        const int weekday = (newYearWeekday + dayOfYear) % 7 + 1;
        if (!weekOff.test(weekday) && !yearHoliday.test((month - 1) * MaxDaysInMonth + day - 1))
          ++count;
        ++dayOfYear;
      }
    }
    // Repeats the total behind the last day, since lookups read the entry after 31 December.
    std::fill(daysBefore.begin() + dayOfYear, daysBefore.end(), count);
  }

  // A dated working day wins over a dated holiday.
  FDatedChanges.clear();
  // From here on IsRegularWorkingDay reads the tables, so they must be complete. Only days whose
  // regular state differs are recorded; a +1 on a day that already works would count it twice.
  for (const TDateTime workDay : FAdditionalWorkingDays) {
    const auto day = qint64(workDay);
    if (!IsRegularWorkingDay(day))
      FDatedChanges.push_back({day, +1});
  }
  for (const TDateTime holiday : ParseDates(FCalendar.AdditionalHolidays)) {
    const auto day = qint64(holiday);
    // The binary search needs the sorted list that ParseDates returns. Its removal of duplicates
    // also keeps each day to a single change.
    if (IsRegularWorkingDay(day) &&
        !std::binary_search(FAdditionalWorkingDays.begin(), FAdditionalWorkingDays.end(), holiday))
      FDatedChanges.push_back({day, -1});
  }
  // FirstDatedChangeFrom searches by halves and CountWorkingDays walks on from there, so both need
  // the order by day.
  std::sort(FDatedChanges.begin(), FDatedChanges.end(),
            [](const TDatedChange& A, const TDatedChange& B) { return A.Day < B.Day; });
}

bool TCalculateWorkTime::IsRegularWorkingDay(qint64 ADay) const {
  const TYearDay day = YearDayOf(ADay);
  const auto& daysBefore = FRegularDaysBefore[day.Kind];
  // The running count grows across a working day and stays equal across a day off.
  return daysBefore[day.DayOfYear + 1] != daysBefore[day.DayOfYear];
}

std::vector<TCalculateWorkTime::TDatedChange>::const_iterator
TCalculateWorkTime::FirstDatedChangeFrom(qint64 ADay) const {
  return std::lower_bound(
      FDatedChanges.begin(), FDatedChanges.end(), ADay,
      [](const TDatedChange& AChange, qint64 AValue) { return AChange.Day < AValue; });
}

int TCalculateWorkTime::DatedChange(qint64 ADay) const {
  const auto found = FirstDatedChangeFrom(ADay);
  return found != FDatedChanges.end() && found->Day == ADay ? found->Change : 0;
}

bool TCalculateWorkTime::IsWorkingDayNumber(qint64 ADay) const {
  // A day off with +1 gives 1 and a working day with -1 gives 0, so a dated change overrides the
  // regular state.
  return int(IsRegularWorkingDay(ADay)) + DatedChange(ADay) > 0;
}

bool TCalculateWorkTime::IsWorkingDay(TDateTime ADate) const {
  const auto stamp = TrySplitDateTime(ADate);
  return stamp && IsWorkingDayNumber(stamp->Day);
}

qint64 TCalculateWorkTime::CountWorkingDays(qint64 AFirst, qint64 ALast) const {
  if (ALast < AFirst)
    return 0;
  const TYearDay first = YearDayOf(AFirst);
  const TYearDay last = YearDayOf(ALast);
  const TYears& years = Years();
  // Takes off the days before AFirst in its year, adds the total of each year before the last,
  // then the days of the last year up to and including ALast. With weekends off, 30.12.2023 to
  // 2.1.2024 is -260 + 260 + 2 = 2.
  qint64 count = -FRegularDaysBefore[first.Kind][first.DayOfYear];
  for (int year = first.Year; year < last.Year; ++year)
    count += FRegularDaysBefore[years.Kind[year]][DaysInYear(year)];
  count += FRegularDaysBefore[last.Kind][last.DayOfYear + 1];

  // The tables know only the regular rules, so dated changes inside the range, both ends included,
  // are added here.
  for (auto it = FirstDatedChangeFrom(AFirst); it != FDatedChanges.end() && it->Day <= ALast; ++it)
    count += it->Change;
  return count;
}

qint64 TCalculateWorkTime::CountedMSecs(qint64 ADay, int AFrom, int ATo) const {
  // Only the part of the span inside the working hours counts; a span wholly before or after them
  // gives zero or less.
  const qint64 overlap = qint64(std::min(ATo, FDayEnd)) - std::max(AFrom, FDayStart);
  if (overlap <= 0 || !IsWorkingDayNumber(ADay))
    return 0;
  // The break is taken off by this cap, not at a set time. With hours 9:00 to 18:00, 12:00 to
  // 18:00 counts its full 6 hours, while 9:30 to 18:00 is cut from 8.5 to 8.
  return std::min(overlap, FDayMSecs);
}

int32_t TCalculateWorkTime::GetWorkingSec(TDateTime ABegin, TDateTime AEnd) const {
  const auto begin = TrySplitDateTime(ABegin);
  const auto end = TrySplitDateTime(AEnd);
  // A begin of 0 stands for no date. An end at or before the begin also counts nothing.
  if (ABegin == 0 || !begin || !end || *end <= *begin || FDayMSecs == 0)
    return 0;
  // Each part in whole seconds.
  qint64 seconds = 0;
  if (begin->Day == end->Day) {
    seconds = CountedMSecs(begin->Day, begin->MSec, end->MSec) / 1000;
  } else {
    // Rest of the first day, whole days between, start of the last day. With hours 9:00 to 18:00,
    // Monday 17:00 to Wednesday 10:00 is 3600 + 28800 + 3600 = 36000 when all three are working
    // days.
    seconds = CountedMSecs(begin->Day, begin->MSec, int(MSecsPerDay)) / 1000 +
              CountWorkingDays(begin->Day + 1, end->Day - 1) * (FDayMSecs / 1000) +
              CountedMSecs(end->Day, 0, end->MSec) / 1000;
  }
  // Long spans stop at the largest int32_t instead of wrapping to a negative number.
  return int32_t(std::min<qint64>(seconds, std::numeric_limits<int32_t>::max()));
}

int32_t TCalculateWorkTime::GetWorkingSec(QStringView ABegin, QStringView AEnd) const {
  // Fills the shared month figures on first use; afterwards only CalcWorkingConstants renews them.
  if (MonthDays.Working == -1)
    StoreMonthWorkingDays(FNow);
  // An empty end means the span is still running and is counted up to FNow.
  return GetWorkingSec(ReadMoment(ABegin), AEnd.isEmpty() ? FNow : ReadMoment(AEnd));
}

void TCalculateWorkTime::CalcWorkingConstants(const IClock& AClock) const {
  StoreMonthWorkingDays(AClock.Now());
}

void TCalculateWorkTime::StoreMonthWorkingDays(TDateTime ANow) const {
  const auto now = TrySplitDateTime(ANow);
  // A moment that cannot be split leaves the earlier figures in place.
  if (!now)
    return;
  const auto firstDay = qint64(StartOfTheMonth(ANow));
  const auto lastDay = qint64(DateOf(EndOfTheMonth(ANow)));
  // Whole working days before today; on the first of the month the range is empty and gives 0.
  double passed = double(CountWorkingDays(firstDay, now->Day - 1));
  if (IsWorkingDayNumber(now->Day)) {
    // Today adds the elapsed share of its hours, break included: at 13:30 with hours 9:00 to 18:00
    // that is 4.5 / 9 = 0.5. The division is reached only with FDayStart < MSec <= FDayEnd, so the
    // divisor is above zero.
    if (now->MSec > FDayEnd)
      passed += 1;
    else if (now->MSec > FDayStart)
      passed += double(now->MSec - FDayStart) / double(FDayEnd - FDayStart);
  }
  MonthDays = {int(CountWorkingDays(firstDay, lastDay)), passed};
}

// Gives -1 until a calculator has stored the month, as does MonthWorkingDaysPassed.
int MonthWorkingDays() {
  return MonthDays.Working;
}

double MonthWorkingDaysPassed() {
  return MonthDays.Passed;
}

std::shared_ptr<TCalculateWorkTime> WorkTimeCalculator() {
  return TInstalledService<TCalculateWorkTime>::Get();
}

std::shared_ptr<TCalculateWorkTime>
SetWorkTimeCalculator(std::shared_ptr<TCalculateWorkTime> ACalculator) {
  return TInstalledService<TCalculateWorkTime>::Set(std::move(ACalculator));
}
