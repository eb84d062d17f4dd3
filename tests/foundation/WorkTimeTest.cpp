/*
 * Checks how working seconds between two moments are counted, which dates are working days and how
 * many working days of a month have passed. A shared helper builds the usual calendar, a
 * calculator is made from it, and its answers are compared with values counted by hand. Two
 * randomised tests then check properties that must hold for arbitrary intervals, with IsWorkingDay
 * as the reference for GetWorkingSec. The last test goes through process-wide state: the
 * calculator stores the month's figures, free functions read them, and the clock can be replaced
 * globally.
 */
#include "ovWorkTime.h"

#include "ovClock.h"
#include "ovDateUtils.h"

#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int Hour = 3600;
// 09:00 to 18:00 less the hour of break.
constexpr int Day = 8 * Hour;

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0) {
  return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

TDateTime HoursMinutes(const QString& AText) {
  return StrToTimeFmt(AText, QStringLiteral("hh.mm"), u'.');
}

// Weekends, 8 March every year, two dated holidays and two dated working days: Saturday
// 20.02.2021 and 8 March 2022.
TWorkCalendar Calendar() {
  TWorkCalendar calendar;
  calendar.StartWorkTime = HoursMinutes(QStringLiteral("09.00"));
  calendar.EndWorkTime = HoursMinutes(QStringLiteral("18.00"));
  // Weekdays are numbered 1 to 7 with 1 and 7 as the weekend, so the count starts at Sunday.
  calendar.WeekHolidays = QStringLiteral("1,7");
  calendar.EveryYearHolidays = QStringLiteral("1.01,8.03");
  // 22.02.2021 is a Monday and 05.11.2021 a Friday, so both entries take away a day that would
  // otherwise be worked.
  calendar.AdditionalHolidays = QStringLiteral("22.02.2021,05.11.2021");
  calendar.AddWorkDays = QStringLiteral("20.02.2021,8.03.2022");
  return calendar;
}

struct TSpan {
  const char* Name;
  TDateTime Begin;
  TDateTime End;
  int Seconds;
};

void ExpectSpans(const TCalculateWorkTime& ACalculator, std::initializer_list<TSpan> ASpans) {
  for (const TSpan& span : ASpans) {
    SCOPED_TRACE(span.Name);
    EXPECT_EQ(ACalculator.GetWorkingSec(span.Begin, span.End), span.Seconds);
  }
}

} // namespace

// The break is not tied to an hour of the day but shows as a cap. From 10:00 to 12:00 counts in
// full, while 08:00 to 19:00 is clipped to the nine hours from 09:00 to 18:00 and then limited to
// the eight of Day.
TEST(WorkTime, WithinOneDayOnlyWorkingHoursCountAtMostAWorkingDay) {
  const TCalculateWorkTime calculator(Calendar());
  ExpectSpans(calculator,
              {
                  {"inside the hours", At(2021, 3, 1, 10), At(2021, 3, 1, 12), 2 * Hour},
                  {"from before the start", At(2021, 3, 1, 7), At(2021, 3, 1, 10), Hour},
                  {"up to the end", At(2021, 3, 1, 17), At(2021, 3, 1, 18), Hour},
                  {"before the start", At(2021, 3, 1, 6), At(2021, 3, 1, 7), 0},
                  {"after the end", At(2021, 3, 1, 19), At(2021, 3, 1, 20), 0},
                  {"the working hours", At(2021, 3, 1, 9), At(2021, 3, 1, 18), Day},
                  {"around the hours", At(2021, 3, 1, 8), At(2021, 3, 1, 19), Day},
                  {"a Saturday", At(2021, 3, 6, 10), At(2021, 3, 6, 12), 0},
                  {"a yearly holiday", At(2021, 3, 8, 10), At(2021, 3, 8, 12), 0},
                  {"a dated holiday", At(2021, 11, 5, 10), At(2021, 11, 5, 12), 0},
                  {"a dated working Saturday", At(2021, 2, 20, 10), At(2021, 2, 20, 12), 2 * Hour},
              });
}

// Each calendar day is clipped and capped by itself and the days are summed. Monday 10:00 to
// Tuesday 11:00 gives 10:00 to 18:00, exactly Day, plus two hours from 09:00. Friday 17:00 to
// Monday 10:00 gives one hour on either side of the weekend.
TEST(WorkTime, AcrossDaysWorkingDaysCountWhetherWholeOrInPart) {
  const TCalculateWorkTime calculator(Calendar());
  ExpectSpans(
      calculator,
      {
          {"to the next morning", At(2021, 3, 1, 10), At(2021, 3, 2, 11), Day + 2 * Hour},
          {"evening to morning", At(2021, 3, 1, 18), At(2021, 3, 2, 9), 0},
          {"a whole day between", At(2021, 3, 1, 10), At(2021, 3, 3, 9), 2 * Day},
          {"a week", At(2021, 3, 1), At(2021, 3, 8), 5 * Day},
          {"over a weekend", At(2021, 3, 12, 17), At(2021, 3, 15, 10), 2 * Hour},
          {"over a weekend and a yearly holiday", At(2021, 3, 5, 17), At(2021, 3, 9, 10), 2 * Hour},
          {"into a new year with a holiday", At(2019, 12, 31, 17), At(2020, 1, 2, 10), 2 * Hour},
          {"over a dated holiday", At(2021, 11, 4), At(2021, 11, 6), Day},
          {"over a dated working Saturday and a dated holiday", At(2021, 2, 19), At(2021, 2, 23),
           2 * Day},
          // 261 weekdays, two yearly and two dated holidays on weekdays, one working Saturday.
          {"a year", At(2021, 1, 1), At(2022, 1, 1), (261 - 2 - 2 + 1) * Day},
      });
}

// A zero moment stands for none. Taken as a date, a zero begin would be 30.12.1899 and the
// interval would hold more than a century of working days. A reversed interval gives 0, not a
// negative count.
TEST(WorkTime, EmptyAndReversedIntervalsCountNothing) {
  const TCalculateWorkTime calculator(Calendar());
  ExpectSpans(calculator, {
                              {"zero length", At(2021, 3, 1, 10), At(2021, 3, 1, 10), 0},
                              {"reversed in a day", At(2021, 3, 1, 12), At(2021, 3, 1, 10), 0},
                              {"reversed over days", At(2021, 3, 5, 12), At(2021, 3, 1, 10), 0},
                              {"no begin", 0, At(2021, 3, 1, 10), 0},
                              {"no end", At(2021, 3, 1, 10), 0, 0},
                          });
}

// A dated working day outranks both the weekend and the yearly holidays. Monday is asked for at
// 15:00 because the time of day must not matter.
TEST(WorkTime, WorkingDaysFollowWeekdaysYearlyAndDatedLists) {
  const TCalculateWorkTime calculator(Calendar());
  struct Case {
    const char* Name;
    TDateTime Date;
    bool Working;
  };
  const Case cases[] = {
      {"Monday", At(2021, 3, 1, 15), true},
      {"Saturday", At(2021, 3, 6), false},
      {"Sunday", At(2021, 3, 7), false},
      {"yearly holiday", At(2021, 3, 8), false},
      {"yearly holiday, next year", At(2023, 3, 8), false},
      {"dated holiday", At(2021, 2, 22), false},
      {"dated working Saturday", At(2021, 2, 20), true},
      {"dated working day on a yearly holiday", At(2022, 3, 8), true},
      {"the weekday after", At(2021, 2, 23), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(calculator.IsWorkingDay(c.Date), c.Working);
  }

  // A date in both dated lists is a working day.
  TWorkCalendar both = Calendar();
  both.AdditionalHolidays = QStringLiteral("10.05.2021");
  both.AddWorkDays = QStringLiteral("10.05.2021");
  EXPECT_TRUE(TCalculateWorkTime(both).IsWorkingDay(At(2021, 5, 10)));
}

TEST(WorkTime, ListEntriesThatDoNotParseAreSkipped) {
  TWorkCalendar calendar;
  // Numbers outside 1 to 7, words and empty entries drop out. The rest is sorted and freed of
  // duplicates, so 7, 1 and 1 become 1 and 7.
  calendar.WeekHolidays = QStringLiteral("7,1, 0,8,x,,1");
  // A space separates entries as a comma does, so "x.y 9.05" still yields 9 May. A date with a
  // year is no yearly entry, and 31.02 is no date.
  calendar.EveryYearHolidays = QStringLiteral("1.05, 31.02,20.02.2021,.5,5.,x.y 9.05,1.05");
  calendar.AddWorkDays = QStringLiteral("20.02.2021,31.02.2021,x");
  calendar.AdditionalHolidays = QStringLiteral("31.02.2021,x");
  const TCalculateWorkTime calculator(calendar);
  EXPECT_EQ(calculator.ListWeekHols(), (std::vector<int>{1, 7}));
  // Yearly entries are kept as dates in year 1; their day and month carry the meaning.
  EXPECT_EQ(calculator.ListYearHols(), (std::vector<TDateTime>{At(1, 5, 1), At(1, 5, 9)}));
  EXPECT_EQ(calculator.AdditionalWorkingDays(), (std::vector<TDateTime>{At(2021, 2, 20)}));
  // A dated entry that does not parse names no day (not the zero day, a Saturday).
  calendar.WeekHolidays.clear();
  // With no weekend set, day 0 could be a holiday here through a broken AdditionalHolidays entry
  // read as 0. That list is not compared directly above, so this covers it.
  EXPECT_TRUE(TCalculateWorkTime(calendar).IsWorkingDay(0));
}

TEST(WorkTime, WorkingHoursThatDoNotMakeADayCountNothing) {
  struct Case {
    const char* Start;
    const char* End;
    int Seconds;
  };
  // The hour of break comes off the length of the day, and the result does not go below zero:
  // 09.00 to 11.00 leaves one hour, 09.00 to 09.30 would leave minus half an hour and counts 0.
  const Case cases[] = {
      {"x", "y", 0},         {"09.00", "y", 0},     {"18.00", "09.00", 0},
      {"09.00", "09.30", 0}, {"09.00", "10.00", 0}, {"09.00", "11.00", Hour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Start << " to " << c.End);
    TWorkCalendar calendar = Calendar();
    calendar.StartWorkTime = HoursMinutes(QString::fromLatin1(c.Start));
    calendar.EndWorkTime = HoursMinutes(QString::fromLatin1(c.End));
    const TCalculateWorkTime calculator(calendar);
    EXPECT_EQ(calculator.GetWorkingSec(At(2021, 3, 1, 8), At(2021, 3, 1, 20)), c.Seconds);
    // Monday to Wednesday, three whole working days: a negative day length would add up here.
    EXPECT_EQ(calculator.GetWorkingSec(At(2021, 3, 1), At(2021, 3, 4)), 3 * c.Seconds);
  }
}

TEST(WorkTime, ReadsMomentTexts) {
  // An empty end text means the calculator's clock, so 10:00 to "" is two hours. A text that is no
  // moment gives 0 instead of an error.
  const TFixedClock clock(At(2021, 3, 1, 12));
  const TCalculateWorkTime calculator(Calendar(), clock);
  struct Case {
    const char* Begin;
    const char* End;
    int Seconds;
  };
  const Case cases[] = {
      {"2021-03-01 10:00:00", "2021-03-01 12:00:00", 2 * Hour},
      {"2021-03-01 10:00:00.123", "2021-03-01 12:00:00", 2 * Hour},
      {"2021-03-01T10:00:00", "2021-03-02 11:00:00", Day + 2 * Hour},
      {"2021-03-01 10:00:00", "", 2 * Hour},
      {"no moment", "2021-03-01 12:00:00", 0},
      {"2021-03-01 10:00:00", "no moment", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Begin << " to " << c.End);
    EXPECT_EQ(calculator.GetWorkingSec(QString::fromLatin1(c.Begin), QString::fromLatin1(c.End)),
              c.Seconds);
  }
}

TEST(WorkTime, ALongerIntervalNeverCountsLessThanOneInsideIt) {
  const TCalculateWorkTime calculator(Calendar());
  // The fixed seed makes a failure repeatable with the same standard library. Another library may
  // map the same generator output to other moments, since the distributions are not standardised
  // to that detail.
  std::mt19937 random(20210301);
  // Moments in 2019 to 2022 on a grid of five minutes.
  const TDateTime first = At(2019, 1, 1);
  // Twelve steps make an hour, so starts range over 420480 steps, or 1460 days, and lengths go up
  // to ten days.
  std::uniform_int_distribution<int> step(0, 4 * 365 * 24 * 12);
  std::uniform_int_distribution<int> length(0, 10 * 24 * 12);
  const auto moment = [&](int AStep) { return first + AStep * 5 * OneMinute; };
  for (int i = 0; i < 5000; ++i) {
    const int begin = step(random);
    const int end = begin + length(random);
    // Both bounds are included, so the inner interval may equal the outer one or be empty.
    std::uniform_int_distribution<int> inside(begin, end);
    int innerBegin = inside(random);
    int innerEnd = inside(random);
    if (innerEnd < innerBegin)
      std::swap(innerBegin, innerEnd);
    const int outer = calculator.GetWorkingSec(moment(begin), moment(end));
    const int inner = calculator.GetWorkingSec(moment(innerBegin), moment(innerEnd));
    ASSERT_GE(outer, inner)
        << FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), moment(begin)).toStdString() << " + "
        << (end - begin) * 5 << " min";
  }
}

TEST(WorkTime, IntervalsAddUpAtMidnightAndWholeDaysMatchTheWorkingDays) {
  const TCalculateWorkTime calculator(Calendar());
  std::mt19937 random(20220308);
  // The conversion keeps the whole day number, so from, to and d are midnights.
  const auto first = qint64(At(2019, 1, 1));
  std::uniform_int_distribution<int> day(0, 4 * 365);
  std::uniform_int_distribution<int> minute(0, 24 * 60 - 1);
  for (int i = 0; i < 500; ++i) {
    qint64 from = first + day(random);
    qint64 to = first + day(random);
    if (to < from)
      std::swap(from, to);
    // The day "to" is left out because the interval ends at its midnight. Equal days give no
    // working time.
    int workingDays = 0;
    for (qint64 d = from; d < to; ++d)
      workingDays += calculator.IsWorkingDay(double(d)) ? 1 : 0;
    SCOPED_TRACE(DateToDayMonthStr(true, double(from)).toStdString() + " to " +
                 DateToDayMonthStr(true, double(to)).toStdString());
    ASSERT_EQ(calculator.GetWorkingSec(double(from), double(to)), workingDays * Day);

    // The end falls on the day after "to", so at least one midnight lies inside. Cutting elsewhere
    // would not add up, because the cap applies per day: 09:00 to 13:00 and 13:00 to 18:00 give 4
    // + 5 = 9 hours, the undivided day 8.
    const TDateTime begin = double(from) + minute(random) * OneMinute;
    const TDateTime end = double(to + 1) + minute(random) * OneMinute;
    ASSERT_EQ(calculator.GetWorkingSec(begin, end),
              calculator.GetWorkingSec(begin, double(from + 1)) +
                  calculator.GetWorkingSec(double(from + 1), double(to + 1)) +
                  calculator.GetWorkingSec(double(to + 1), end));
  }
}

TEST(WorkTime, WorkingDaysOfTheMonthAtAFixedClock) {
  struct Case {
    const char* Name;
    TDateTime Now;
    int Month;
    double Passed;
  };
  // Passed is the number of earlier working days plus the elapsed share of today's hours, break
  // included. On 10 March at 13:30 that is 6 + 4.5 / 9 = 6.5. March has 23 weekdays less the 8th;
  // February has 20, less the 22nd, plus Saturday the 20th.
  const Case cases[] = {
      {"before the working hours", At(2021, 3, 10, 8), 22, 6},
      {"halfway through the working hours", At(2021, 3, 10, 13, 30), 22, 6.5},
      {"after the working hours", At(2021, 3, 10, 19), 22, 7},
      {"a Saturday evening", At(2021, 3, 13, 19), 22, 9},
      {"a yearly holiday at noon", At(2021, 3, 8, 12), 22, 5},
      {"the month's last evening", At(2021, 3, 31, 20), 22, 22},
      {"a dated working Saturday", At(2021, 2, 20, 12), 20, 15 + 1.0 / 3},
  };
  const TCalculateWorkTime calculator(Calendar());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The call stores its results process-wide, though the calculator is const, so it must come
    // before the two reads.
    calculator.CalcWorkingConstants(TFixedClock(c.Now));
    EXPECT_EQ(MonthWorkingDays(), c.Month);
    EXPECT_NEAR(MonthWorkingDaysPassed(), c.Passed, 1e-9);
  }

  // Without an argument the process-wide clock is used. The loop left 15 1/3 behind, so a stale
  // figure cannot pass for 7.
  SetClock(std::make_shared<TFixedClock>(At(2021, 3, 10, 19)));
  calculator.CalcWorkingConstants();
  // Dropped at once, so that the fixed clock does not reach later tests.
  SetClock(nullptr);
  EXPECT_EQ(MonthWorkingDaysPassed(), 7);
}
