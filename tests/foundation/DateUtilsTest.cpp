/*
 * Pins down date arithmetic, formatting and parsing on TDateTime, a double that counts days and
 * carries the time of day as a fraction. The early tests fix the numeric encoding, and the later
 * ones build their expected values with the same encoding functions, so a failure there can have
 * its cause in an earlier test. Tests whose result depends on the current year or time install a
 * fixed clock first. The last tests take format settings from locales and require the texts
 * written with them to read back to the same moment.
 */
#include "ovDateUtils.h"

#include "QtPrinters.h"
#include "ovClock.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0,
             int AMSec = 0) {
  return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, ASecond, AMSec);
}

// Equal to the millisecond.
void ExpectMoment(TDateTime AActual, TDateTime AExpected) {
  // Most times of day are not exact binary fractions, so moments built in different ways can
  // differ in the last bits. Half a millisecond absorbs that noise, while a neighbouring
  // millisecond still fails. The moment is printed because a raw day number says little in a
  // failure message.
  EXPECT_NEAR(AActual, AExpected, OneMillisecond / 2)
      << FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), AActual).toStdString();
}

// Installs the clock of a fixed "now", 2024-06-15 12:00 local time, for the life of the guard.
class TFixedNow {
public:
  TFixedNow() { SetClock(std::make_shared<TFixedClock>(At(2024, 6, 15, 12))); }
  // Without this call the fixed time would stay installed for the tests that run later in the same
  // process.
  ~TFixedNow() { SetClock(nullptr); }
  // A copy would remove the clock when it is destroyed, while the first guard is still in use.
  TFixedNow(const TFixedNow&) = delete;
  TFixedNow& operator=(const TFixedNow&) = delete;
};

} // namespace

TEST(DateUtils, DayNumbersOfDates) {
  struct Case {
    int Year, Month, Day;
    double Serial;
  };
  // Day 0 is 1899-12-30 and earlier dates are negative. 1900 is not a leap year: 1900-01-01 is day
  // 2, and 31 days of January plus 28 of February lead to 61 for 1 March. The last two rows are
  // the first and last days of the supported calendar.
  const Case cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},       {1900, 1, 1, 2},     {1900, 3, 1, 61},
      {1970, 1, 1, 25569}, {2000, 2, 29, 36585},    {2021, 3, 5, 44260}, {1899, 12, 29, -1},
      {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month << "-" << c.Day);
    // Whole day numbers are exact in a double, so strict equality is right here and in the other
    // date-only checks.
    EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Serial);
    EXPECT_EQ(DecodeDate(c.Serial), (TDateParts{c.Year, c.Month, c.Day}));
  }
}

TEST(DateUtils, InvalidDatesAndTimesAreRefused) {
  struct DateCase {
    int Year, Month, Day;
  };
  // Each row breaks one limit: the length of the month, the month from 1 to 12, the day from 1,
  // the year from 1 to 9999. The Try form reports this with nullopt and the plain form by
  // throwing, and the two must agree.
  for (const DateCase& c :
       {DateCase{2021, 2, 29}, DateCase{2021, 4, 31}, DateCase{2021, 13, 1}, DateCase{2021, 0, 10},
        DateCase{2021, 1, 0}, DateCase{0, 1, 1}, DateCase{10000, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month << "-" << c.Day);
    EXPECT_EQ(TryEncodeDate(c.Year, c.Month, c.Day), std::nullopt);
    EXPECT_THROW(EncodeDate(c.Year, c.Month, c.Day), EConvertError);
  }
  struct TimeCase {
    int Hour, Minute, Second, MSec;
  };
  // 24:00 is refused and does not roll over to the next midnight. A second of 60 is refused as
  // well.
  for (const TimeCase& c : {TimeCase{24, 0, 0, 0}, TimeCase{0, 60, 0, 0}, TimeCase{0, 0, 60, 0},
                            TimeCase{0, 0, 0, 1000}, TimeCase{-1, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.Hour << ":" << c.Minute << ":" << c.Second);
    EXPECT_EQ(TryEncodeTime(c.Hour, c.Minute, c.Second, c.MSec), std::nullopt);
    EXPECT_THROW(EncodeTime(c.Hour, c.Minute, c.Second, c.MSec), EConvertError);
  }
  EXPECT_EQ(TryEncodeDateTime(2021, 2, 29, 10, 0, 0, 0), std::nullopt);
  // NaN and day numbers far outside -693593 to 2958465 have no date, so decoding has to throw
  // before such a value is converted to an integer.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), 1e9, -1e9})
    EXPECT_THROW(DecodeDate(bad), EConvertError);
}

TEST(DateUtils, TimesOfDay) {
  // 9/24 and 18/24 are exact binary fractions, so these two can be compared strictly.
  EXPECT_EQ(EncodeTime(9, 0, 0, 0), 0.375);
  EXPECT_EQ(EncodeTime(18, 0, 0, 0), 0.75);
  EXPECT_EQ(DecodeTime(At(2021, 3, 5, 10, 20, 30, 45)), (TTimeParts{10, 20, 30, 45}));
  EXPECT_EQ(DecodeTime(At(2021, 3, 5, 23, 59, 59, 999)), (TTimeParts{23, 59, 59, 999}));
  // Half a millisecond before midnight is the next day.
  const TDateTime almostMidnight = 44260 + 1 - OneMillisecond / 4;
  // Decoding rounds to the nearest millisecond, and the carry must reach the date as well. If the
  // date were cut off while the time was rounded, this value would read as midnight of 5 March,
  // almost a whole day too early.
  EXPECT_EQ(DecodeDate(almostMidnight), (TDateParts{2021, 3, 6}));
  EXPECT_EQ(DecodeTime(almostMidnight), (TTimeParts{0, 0, 0, 0}));
  // Next to a day number as large as 44260 the fraction keeps fewer bits than it has alone, so the
  // time taken out is compared with a tolerance.
  ExpectMoment(TimeOf(At(2021, 3, 5, 10, 20)), EncodeTime(10, 20, 0, 0));
  EXPECT_EQ(DateOf(At(2021, 3, 5, 10, 20)), 44260);
}

// For a negative value the whole part is the day and the size of the fraction is the time counted
// forward from midnight. 06:00 on day -1 is therefore -1.25 and not -0.75, and plain arithmetic on
// such values gives wrong results.
TEST(DateUtils, MomentsBeforeTheZeroDayCountTheTimeForward) {
  const TDateTime moment = At(1899, 12, 29, 6);
  EXPECT_EQ(moment, -1.25);
  EXPECT_EQ(DecodeDate(moment), (TDateParts{1899, 12, 29}));
  EXPECT_EQ(DecodeTime(moment), (TTimeParts{6, 0, 0, 0}));
  EXPECT_EQ(DateOf(moment), -1);
  EXPECT_EQ(TimeOf(moment), 0.25);
  // The day moves from -1 to 0 and 06:00 stays, giving 0.25. Simply adding 1 would give -0.25.
  EXPECT_EQ(IncDay(moment), 0.25);
  // From 06:00 to the next midnight is 18 hours, although the raw values differ by 1.25 days,
  // which would be 30 hours.
  EXPECT_EQ(SecondsBetween(moment, 0), 18 * 3600);
}

// The stamp holds a signed day and the milliseconds since that day's midnight, so it orders and
// subtracts correctly on both sides of day 0. For 10:20:30.045 the milliseconds are 36000000 +
// 1200000 + 30000 + 45 = 37230045. A quarter of a millisecond before midnight rounds up into the
// next day with 0 milliseconds.
TEST(DateUtils, MomentsSplitIntoDayNumberAndMillisecondsOfTheDay) {
  struct Case {
    TDateTime Value;
    TDayStamp Stamp;
  };
  const Case cases[] = {
      {0, {0, 0}},
      {At(2021, 3, 5, 10, 20, 30, 45), {44260, 37230045}},
      {-1.25, {-1, 6 * 3600000}},
      {44260 + 1 - OneMillisecond / 4, {44261, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(TrySplitDateTime(c.Value), c.Stamp);
  }
  EXPECT_EQ(TrySplitDateTime(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(TrySplitDateTime(1e9), std::nullopt);
  // In time order, also before the zero day: 06:00 comes before 12:00 of 1899-12-29.
  EXPECT_LT(*TrySplitDateTime(-1.25), *TrySplitDateTime(-1.5));
  // As plain doubles -1.25 is greater than -1.5, the reverse of their order in time, which is why
  // the stamps are compared and not the values.
  EXPECT_LT(*TrySplitDateTime(-1.5), *TrySplitDateTime(0));
}

TEST(DateUtils, DaysOfWeekAndWeekNumbers) {
  struct Case {
    TDateTime Date;
    int Iso, SundayFirst, Week;
  };
  // Iso counts Monday as 1 and Sunday as 7, while SundayFirst counts Sunday as 1 and Saturday as
  // 7. Weeks follow ISO 8601 and belong to the year that holds their Thursday. So 2021-01-01, a
  // Friday, is still in week 53 of 2020, and 2024-12-30, a Monday, is already in week 1 of 2025.
  const Case cases[] = {
      {EncodeDate(2021, 3, 1), 1, 2, 9},    {EncodeDate(2021, 3, 6), 6, 7, 9},
      {EncodeDate(2021, 3, 7), 7, 1, 9},    {EncodeDate(1899, 12, 30), 6, 7, 52},
      {EncodeDate(1899, 12, 29), 5, 6, 52}, {EncodeDate(2021, 1, 1), 5, 6, 53},
      {EncodeDate(2021, 1, 4), 1, 2, 1},    {EncodeDate(2020, 12, 31), 4, 5, 53},
      {EncodeDate(2024, 12, 30), 1, 2, 1},  {EncodeDate(2026, 1, 1), 4, 5, 1},
      {EncodeDate(2023, 1, 1), 7, 1, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime(QStringLiteral("yyyy-mm-dd"), c.Date).toStdString());
    EXPECT_EQ(DayOfWeek(c.Date), c.Iso);
    EXPECT_EQ(DayOfWeekSundayFirst(c.Date), c.SundayFirst);
    EXPECT_EQ(WeekOfTheYear(c.Date), c.Week);
  }
}

TEST(DateUtils, MonthLengths) {
  struct Case {
    int Year, Month, Days;
  };
  // A century year is a leap year only when 400 divides it, which separates 1900 from 2000. An
  // invalid month gives 0 here and does not throw.
  for (const Case& c : {Case{2021, 2, 28}, Case{2020, 2, 29}, Case{1900, 2, 28}, Case{2000, 2, 29},
                        Case{2021, 4, 30}, Case{2021, 12, 31}, Case{2021, 13, 0}}) {
    SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month);
    EXPECT_EQ(DaysInMonth(c.Year, c.Month), c.Days);
  }
  EXPECT_EQ(DaysInMonth(EncodeDate(2024, 2, 10)), 29);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
}

TEST(DateUtils, StepsAndPeriodBounds) {
  struct Case {
    const char* Name;
    TDateTime Actual, Expected;
  };
  const TDateTime friday = At(2021, 3, 5, 10, 20);
  // A month step keeps the day of the month where it can and otherwise takes the last day of the
  // target month, so 31 January plus one month is 28 February, with 10:30 kept. Weeks run from
  // Monday to Sunday: Sunday 7 March belongs to the week that starts on 1 March. A period ends at
  // its last millisecond, 23:59:59.999, not at the start of the next one.
  const Case cases[] = {
      {"month from the 31st", IncMonth(At(2021, 1, 31, 10, 30)), At(2021, 2, 28, 10, 30)},
      {"month into a leap February", IncMonth(EncodeDate(2020, 1, 31)), EncodeDate(2020, 2, 29)},
      {"month back", IncMonth(EncodeDate(2021, 3, 31), -1), EncodeDate(2021, 2, 28)},
      {"month over the year", IncMonth(EncodeDate(2021, 12, 15)), EncodeDate(2022, 1, 15)},
      {"thirteen months back", IncMonth(EncodeDate(2021, 1, 15), -13), EncodeDate(2019, 12, 15)},
      {"year from 29 February", IncYear(EncodeDate(2020, 2, 29)), EncodeDate(2021, 2, 28)},
      {"week", IncWeek(friday, -1), At(2021, 2, 26, 10, 20)},
      {"day", IncDay(friday, 30), At(2021, 4, 4, 10, 20)},
      {"start of day", StartOfTheDay(friday), EncodeDate(2021, 3, 5)},
      {"end of day", EndOfTheDay(friday), At(2021, 3, 5, 23, 59, 59, 999)},
      {"start of week", StartOfTheWeek(friday), EncodeDate(2021, 3, 1)},
      {"start of week on Sunday", StartOfTheWeek(At(2021, 3, 7, 23)), EncodeDate(2021, 3, 1)},
      {"start of week on Monday", StartOfTheWeek(At(2021, 3, 1, 1)), EncodeDate(2021, 3, 1)},
      {"end of week", EndOfTheWeek(friday), At(2021, 3, 7, 23, 59, 59, 999)},
      {"start of month", StartOfTheMonth(friday), EncodeDate(2021, 3, 1)},
      {"end of February", EndOfTheMonth(EncodeDate(2024, 2, 3)), At(2024, 2, 29, 23, 59, 59, 999)},
      {"start of year", StartOfTheYear(friday), EncodeDate(2021, 1, 1)},
      {"end of year", EndOfTheYear(friday), At(2021, 12, 31, 23, 59, 59, 999)},
      // The clamped steps stop at the calendar's ends and keep the time of day.
      {"clamped day", IncDayClamped(friday, -30), At(2021, 2, 3, 10, 20)},
      {"clamped day before year 1", IncDayClamped(At(1, 1, 3, 6), -3), At(1, 1, 1, 6)},
      {"clamped day after 9999", IncDayClamped(At(9999, 12, 30, 6), 2), At(9999, 12, 31, 6)},
      {"clamped huge step", IncDayClamped(friday, std::numeric_limits<qint64>::min()),
       At(1, 1, 1, 10, 20)},
      {"clamped month", IncMonthClamped(EncodeDate(2021, 3, 31), -1), EncodeDate(2021, 2, 28)},
      {"clamped month before year 1", IncMonthClamped(At(1, 1, 20, 12), -1), At(1, 1, 1, 12)},
      {"clamped year after 9999", IncMonthClamped(EncodeDate(9999, 6, 1), 12), LastCalendarDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectMoment(c.Actual, c.Expected);
  }
  // The plain step throws when it leaves the calendar, where the clamped one in the table stops at
  // the last day.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1)), EConvertError);
}

TEST(DateUtils, SpansBetweenMoments) {
  // Only complete days count, and the order of the arguments does not matter: 47 hours are 1 day.
  EXPECT_EQ(DaysBetween(At(2021, 3, 5, 10), At(2021, 3, 3, 11)), 1);
  // Exactly 48 hours must give 2, even though the difference of two such doubles can fall just
  // below 2.
  EXPECT_EQ(DaysBetween(At(2021, 3, 3, 11), At(2021, 3, 5, 11)), 2);
  EXPECT_EQ(DaysBetween(EncodeDate(2023, 3, 31), EncodeDate(2023, 3, 1)), 30);
  EXPECT_EQ(SecondsBetween(At(2021, 3, 5, 10), At(2021, 3, 5, 9, 59, 30)), 30);
}

TEST(DateUtils, QtValuesAndUnixTimes) {
  EXPECT_EQ(QDateToDateTime(QDate(2021, 3, 5)), 44260);
  // An invalid QDate or QDateTime becomes 0, which is also the value of 1899-12-30, so a caller
  // cannot tell the two apart afterwards.
  EXPECT_EQ(QDateToDateTime(QDate()), 0);
  EXPECT_EQ(DateTimeToQDate(44260.5), QDate(2021, 3, 5));
  EXPECT_FALSE(DateTimeToQDate(std::numeric_limits<double>::quiet_NaN()).isValid());

  const QDateTime utc(QDate(2021, 3, 5), QTime(10, 20, 30, 45), Qt::UTC);
  EXPECT_EQ(DateTimeToQDateTime(At(2021, 3, 5, 10, 20, 30, 45), Qt::UTC), utc);
  ExpectMoment(QDateTimeToDateTime(utc), At(2021, 3, 5, 10, 20, 30, 45));
  EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0);

  const QDateTime moscow(QDate(2021, 3, 5), QTime(10, 0), Qt::OffsetFromUTC, 3 * 3600);
  // This conversion keeps the clock reading and drops the offset, so 10:00 at +03:00 stays 10:00.
  // The UTC form shifts it to 07:00, and the local form depends on the time zone of the machine,
  // which is why its expected value is computed through Qt.
  ExpectMoment(QDateTimeToDateTime(moscow), At(2021, 3, 5, 10));
  ExpectMoment(QDateTimeToUTCDateTime(moscow), At(2021, 3, 5, 7));
  ExpectMoment(QDateTimeToLocalDateTime(moscow), QDateTimeToDateTime(moscow.toLocalTime()));

  const TDateTime noon = At(2021, 3, 5, 12);
  // The round trip has to hold in whatever time zone the tests run.
  ExpectMoment(UniversalToLocal(LocalToUniversal(noon)), noon);
  ExpectMoment(LocalToUniversal(noon), QDateTimeToUTCDateTime(DateTimeToQDateTime(noon)));

  struct UnixCase {
    qint64 Seconds;
    TDateTime Moment;
  };
  // Day 25569 is the Unix epoch, so day 0 is -25569 * 86400 = -2209161600 seconds. The row at
  // -2209226400 lies 64800 seconds, or 18 hours, earlier: 06:00 of the day before, stored as
  // -1.25. The last two rows are the first and last seconds of the calendar, and both directions
  // are checked for each row.
  for (const UnixCase& c :
       {UnixCase{0, EncodeDate(1970, 1, 1)}, UnixCase{1614939630, At(2021, 3, 5, 10, 20, 30)},
        UnixCase{-1, At(1969, 12, 31, 23, 59, 59)}, UnixCase{-2209161600, 0},
        UnixCase{-2209226400, At(1899, 12, 29, 6)}, UnixCase{-62135596800, At(1, 1, 1)},
        UnixCase{253402300799, At(9999, 12, 31, 23, 59, 59)}}) {
    SCOPED_TRACE(c.Seconds);
    const std::optional<TDateTime> moment = TryUnixSecondsToDateTime(c.Seconds);
    ASSERT_TRUE(moment.has_value());
    ExpectMoment(*moment, c.Moment);
    EXPECT_EQ(DateTimeToUnixSeconds(c.Moment), c.Seconds);
  }
  // Seconds outside the calendar, up to the ends of the 64-bit range, name no moment.
  for (const qint64 seconds :
       {qint64(-62135596801), qint64(253402300800), qint64(1700000000000),
        std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
    SCOPED_TRACE(seconds);
    EXPECT_FALSE(TryUnixSecondsToDateTime(seconds).has_value());
  }
  // In this direction a moment past the calendar throws, while the Try function above returns
  // nullopt.
  EXPECT_THROW(DateTimeToUnixSeconds(LastCalendarDay + 1), EConvertError);
}

TEST(DateUtils, TodayAndUniversalNowComeFromTheInstalledClock) {
  TFixedNow now;
  EXPECT_EQ(Today(), EncodeDate(2024, 6, 15));
  // The clock supplies local time, so the expected value is converted as well and the test does
  // not depend on the machine's time zone.
  ExpectMoment(NowUTC(), LocalToUniversal(At(2024, 6, 15, 12)));
}

TEST(DateUtils, FormatsByTokens) {
  FormatSettings dotted;
  dotted.DateSeparator = u'.';
  dotted.TimeSeparator = u'.';
  const FormatSettings english;
  struct Case {
    const char* Format;
    TDateTime Value;
    // A reference, so the settings objects above must outlive the table.
    const FormatSettings& Settings;
    const char* Expected;
  };
  const TDateTime morning = At(2021, 3, 5, 9, 7, 3, 45);
  const TDateTime evening = At(2021, 3, 5, 21, 5);
  // A slash is replaced by the date separator and a colon by the time separator, while dots,
  // dashes and quoted text are copied as they are. With the dotted settings "hh:mm" therefore
  // gives "09.07", and separators that must not change are quoted. The token m means minutes after
  // an hour token and months otherwise. With an am/pm mark the hour runs from 1 to 12, so 00:30
  // has the hour 12. The token c leaves out the time at midnight.
  const Case cases[] = {
      {"yyyy-mm-dd", morning, english, "2021-03-05"},
      {"hh:nn:ss.zzz", morning, english, "09:07:03.045"},
      {"h:n:s.z", morning, english, "9:7:3.45"},
      {"d/m/yy", morning, english, "5/3/21"},
      {"d/m/yy", morning, dotted, "5.3.21"},
      {"hh:mm", morning, dotted, "09.07"},
      {"hh.mm", morning, english, "09.07"},
      {"mm/dd", morning, english, "03/05"},
      {"h:mm am/pm", evening, english, "9:05 pm"},
      {"h:mm AM/PM", morning, english, "9:07 AM"},
      {"h a/p", evening, english, "9 p"},
      {"hh ampm", At(2021, 3, 5, 0, 30), english, "12 AM"},
      {"ddd, dd mmm yyyy", morning, english, "Fri, 05 Mar 2021"},
      {"dddd mmmm", morning, english, "Friday March"},
      {"\"Day\" d 'of' m", morning, english, "Day 5 of 3"},
      {"yyyy-mm-dd\"T\"hh\":\"nn\":\"ss\".\"zzz", morning, dotted, "2021-03-05T09:07:03.045"},
      {"c", morning, english, "03/05/2021 09:07:03"},
      {"c", EncodeDate(2021, 3, 5), english, "03/05/2021"},
      {"ddddd t", evening, english, "03/05/2021 21:05"},
      {"YYYY-MM-DD HH:NN", evening, english, "2021-03-05 21:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), c.Value, c.Settings),
              QString::fromUtf8(c.Expected));
  }
  EXPECT_THROW(FormatDateTime(QStringLiteral("yyyy"), std::numeric_limits<double>::infinity()),
               EConvertError);
}

TEST(DateUtils, ReadsDatesByOrderAndSeparator) {
  // Texts without a year and with a two-digit year are completed from the current year, so these
  // expectations hold only with the clock fixed in 2024.
  TFixedNow now;
  struct Case {
    const char* Text;
    const char* Format;
    char16_t Separator;
    TDateTime Expected; // 0: not a date
  };
  // The format gives the order of day, month and year but not the number of digits: "5.3.2021" and
  // "05.03.2021" both read. Seen from 2024, the year 73 becomes 2073 and 80 becomes 1980. The text
  // must be used up completely, so a trailing letter or separator makes it invalid.
  const Case cases[] = {
      {"05.03.2021", "dd.mm.yyyy", u'.', EncodeDate(2021, 3, 5)},
      {"  5.3.2021 ", "d.m.yyyy", u'.', EncodeDate(2021, 3, 5)},
      {"03/05/2021", "mm/dd/yyyy", u'/', EncodeDate(2021, 3, 5)},
      {"2021-03-05", "yyyy-mm-dd", u'-', EncodeDate(2021, 3, 5)},
      {"1.01", "d.mm", u'.', EncodeDate(2024, 1, 1)},
      {"12.25", "mm.dd", u'.', EncodeDate(2024, 12, 25)},
      {"05.03.21", "dd.mm.yy", u'.', EncodeDate(2021, 3, 5)},
      {"05.03.80", "dd.mm.yy", u'.', EncodeDate(1980, 3, 5)},
      {"05.03.73", "dd.mm.yy", u'.', EncodeDate(2073, 3, 5)},
      {"31.02.2021", "dd.mm.yyyy", u'.', 0},
      {"29.02.2021", "dd.mm.yyyy", u'.', 0},
      {"05.03.2021x", "dd.mm.yyyy", u'.', 0},
      {"05-03-2021", "dd.mm.yyyy", u'.', 0},
      {"5.3.", "d.m.yyyy", u'.', 0},
      {"5", "d.m.yyyy", u'.', 0},
      {"123456.3.2021", "d.m.yyyy", u'.', 0},
      {"", "dd.mm.yyyy", u'.', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Failure is reported as 0 and not by an exception, so the date 1899-12-30 looks the same as
    // an unreadable text.
    EXPECT_EQ(StrToDateFmt(QString::fromUtf8(c.Text), QString::fromUtf8(c.Format), c.Separator),
              c.Expected);
  }
}

TEST(DateUtils, ReadsTimesOfDay) {
  struct Case {
    const char* Text;
    char16_t Separator;
    TDateTime Expected; // 0: not a time (or midnight)
  };
  // The separator is not a decimal point: "18.0" is 18 hours and 0 minutes. Seconds are optional,
  // and digits after them are a fraction of a second, so ".5" is 500 milliseconds, while ".123456"
  // is cut to 123. With AM or PM the hour must be at most 12: "12:15 AM" is 00:15, and "13:00 PM"
  // is refused.
  const Case cases[] = {
      {"18.0", u'.', 0.75},
      {"9.0", u'.', 0.375},
      {"09.30", u'.', EncodeTime(9, 30, 0, 0)},
      {"9.30.15", u'.', EncodeTime(9, 30, 15, 0)},
      {"10:20:30.5", u':', EncodeTime(10, 20, 30, 500)},
      {"10:20:30.123456", u':', EncodeTime(10, 20, 30, 123)},
      {"5:30 PM", u':', EncodeTime(17, 30, 0, 0)},
      {"5:30pm", u':', EncodeTime(17, 30, 0, 0)},
      {"12:15 AM", u':', EncodeTime(0, 15, 0, 0)},
      {"12:15 PM", u':', EncodeTime(12, 15, 0, 0)},
      {"0:00", u':', 0},
      {"13:00 PM", u':', 0},
      {"24.00", u'.', 0},
      {"9.60", u'.', 0},
      {"9", u'.', 0},
      {"9.30.", u'.', 0},
      {"9:30", u'.', 0},
      {"abc", u'.', 0},
      {"", u'.', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // The format stays "hh.mm" even for texts with colons, because the separator argument decides
    // how the text is split. That is why "9:30" fails when a dot is passed.
    ExpectMoment(StrToTimeFmt(QString::fromUtf8(c.Text), QStringLiteral("hh.mm"), c.Separator),
                 c.Expected);
  }
}

TEST(DateUtils, WritesTimesInFixedFormats) {
  EXPECT_EQ(TimeToStrFmt(QStringLiteral("hh.mm"), u'.', 0.375), "09.00");
  // The colon in the format gives way to the separator argument.
  EXPECT_EQ(TimeToStrFmt(QStringLiteral("hh:mm"), u'.', 0.75), "18.00");
  EXPECT_EQ(TimeToStrFmt(QStringLiteral("hh.mm"), u'.', EncodeTime(7, 5, 0, 0)), "07.05");
  // A value that is no time gives an empty text here, whereas FormatDateTime throws for an
  // infinite value.
  EXPECT_EQ(TimeToStrFmt(QStringLiteral("hh.mm"), u'.', std::numeric_limits<double>::quiet_NaN()),
            "");
  // The flag chooses whether the year is written, and a time of day in the value is ignored.
  EXPECT_EQ(DateToDayMonthStr(false, EncodeDate(2021, 1, 1)), "01.01");
  EXPECT_EQ(DateToDayMonthStr(true, EncodeDate(2021, 1, 1)), "01.01.2021");
  EXPECT_EQ(DateToDayMonthStr(true, At(2021, 12, 25, 18)), "25.12.2021");
}

TEST(DateUtils, ReadsDateAndTimeFromFixedPositions) {
  // The time separator is passed before the date separator. Both are characters, so swapping them
  // compiles without complaint.
  ExpectMoment(StrToDateTimeFmt(u"05.03.2021 10:20", QStringLiteral("dd.mm.yyyy"),
                                QStringLiteral("hh:mm"), u':', u'.'),
               At(2021, 3, 5, 10, 20));
  // The two halves are read independently. 31 February counts as 0, and what remains is 10:20 on
  // day 0.
  ExpectMoment(StrToDateTimeFmt(u"31.02.2021 10:20", QStringLiteral("dd.mm.yyyy"),
                                QStringLiteral("hh:mm"), u':', u'.'),
               EncodeTime(10, 20, 0, 0));
}

TEST(DateUtils, ReadsIsoMoments) {
  struct Case {
    const char* Text;
    TDateTime Expected;
  };
  const TDateTime moment = At(2021, 3, 5, 10, 20, 30);
  // The lenient reader adds up the parts it can read: a bad date or time contributes 0, and
  // garbage as a whole gives 0. An offset or Z after the time is accepted but not applied, so
  // "10:20:30+03:00" stays 10:20:30.
  const Case cases[] = {
      {"2021-03-05T10:20:30", moment},
      {"2021-03-05 10:20:30", moment},
      {"2021-03-05", EncodeDate(2021, 3, 5)},
      {"2021-03-05T10:20", At(2021, 3, 5, 10, 20)},
      {"2021-03-05T10:20:30Z", moment},
      {"2021-03-05T10:20:30.000Z", moment},
      {"2021-03-05T10:20:30+03:00", moment},
      {"2021-03-05T10:20:30.250-0500", At(2021, 3, 5, 10, 20, 30, 250)},
      {"2021-03-05T10:20:30-05", moment},
      {"2021-03-05 10:20:30 +03:00", moment},
      {"2021-02-30T10:20:30", EncodeTime(10, 20, 30, 0)},
      {"2021-03-05Tgarbage", EncodeDate(2021, 3, 5)},
      {"10:20:30", EncodeTime(10, 20, 30, 0)},
      {"10:20:30.000Z", EncodeTime(10, 20, 30, 0)},
      {"garbage", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ExpectMoment(StrToDateTimeISO(QString::fromUtf8(c.Text)), c.Expected);
  }
}

TEST(DateUtils, ReadsStrictIsoDateTimes) {
  struct Case {
    const char* Text;
    std::optional<TDateTime> Expected;
  };
  const TDateTime moment = At(2023, 1, 5, 10, 0, 0);
  // The strict reader ignores offsets in the same way, but one bad part makes the whole text
  // invalid. A date may stand alone, and a time may follow T without a date, which places it on
  // day 0. A lone "T" or a word that begins with it is refused.
  const Case cases[] = {
      {"2023-01-05T10:00:00Z", moment},
      {"2023-01-05T10:00:00.250Z", At(2023, 1, 5, 10, 0, 0, 250)},
      {"2023-01-05T10:00:00+03:00", moment},
      {"2023-01-05T10:00:00-0500", moment},
      {"2023-01-05 10:00", moment},
      {" 2023-01-05 ", EncodeDate(2023, 1, 5)},
      {"T10:30", At(1899, 12, 30, 10, 30)},
      {"2023-01-05Tgarbage", std::nullopt},
      {"2023-02-30T10:00:00", std::nullopt},
      {"2023-01-05X10:00", std::nullopt},
      {"T", std::nullopt},
      {"Total", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::optional<TDateTime> actual = TryStrToDateTimeISO(QString::fromUtf8(c.Text));
    // The assertion ends the test on a mismatch, so past this point both values are present or
    // both are absent, and checking one is enough before dereferencing both.
    ASSERT_EQ(actual.has_value(), c.Expected.has_value());
    if (actual)
      ExpectMoment(*actual, *c.Expected);
  }
}

TEST(DateUtils, ReadsDateTimesInAUserFormat) {
  const FormatSettings russian = FormatSettings::ForLocale(QLocale(QStringLiteral("ru-RU")));
  struct Case {
    const char* Text;
    std::optional<TDateTime> Expected;
  };
  // Date and time may each stand alone, and T is accepted in place of the space. The fraction of a
  // second follows the decimal separator of the locale, so ",25" is 250 milliseconds. Leftover
  // text after either part makes the whole text invalid.
  const Case cases[] = {
      {"05.03.2021 10:20:30", At(2021, 3, 5, 10, 20, 30)},
      {"05.03.2021T10:20", At(2021, 3, 5, 10, 20)},
      {"05.03.2021 10:20:30,25", At(2021, 3, 5, 10, 20, 30, 250)},
      {"05.03.2021", EncodeDate(2021, 3, 5)},
      {"10:20", EncodeTime(10, 20, 0, 0)},
      {"05.03.2021 xx", std::nullopt},
      {"05.03.2021 10:20 xx", std::nullopt},
      {"xx", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto actual = TryStrToDateTime(QString::fromUtf8(c.Text), russian);
    ASSERT_EQ(actual.has_value(), c.Expected.has_value());
    if (actual)
      ExpectMoment(*actual, *c.Expected);
  }
}

TEST(FormatSettings, DefaultsAreEnglish) {
  const FormatSettings settings;
  EXPECT_EQ(settings.DecimalSeparator, u'.');
  EXPECT_EQ(settings.ThousandSeparator, u',');
  EXPECT_EQ(settings.ShortMonthNames[0], "Jan");
  EXPECT_EQ(settings.LongMonthNames[11], "December");
  // The day names start with Sunday at index 0, one below the numbers of DayOfWeekSundayFirst. The
  // month names start with January at index 0.
  EXPECT_EQ(settings.ShortDayNames[0], "Sun");
  EXPECT_EQ(settings.LongDayNames[6], "Saturday");
  // The C locale yields these same defaults and not Qt's own formats for it.
  const FormatSettings c = FormatSettings::ForLocale(QLocale::c());
  EXPECT_EQ(c.ShortDateFormat, settings.ShortDateFormat);
  EXPECT_EQ(c.DateSeparator, settings.DateSeparator);
}

TEST(FormatSettings, TakesSeparatorsFormatsAndNamesOfALocale) {
  const FormatSettings russian = FormatSettings::ForLocale(QLocale(QStringLiteral("ru-RU")));
  EXPECT_EQ(russian.DecimalSeparator, u',');
  EXPECT_EQ(russian.DateSeparator, u'.');
  EXPECT_EQ(russian.TimeSeparator, u':');
  // The formats are translated into the tokens of FormatDateTime, where minutes are written nn so
  // that they cannot be confused with months.
  EXPECT_EQ(russian.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(russian.ShortTimeFormat, "hh:nn");
  EXPECT_EQ(russian.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(russian.LongDayNames[1], "понедельник");
  // This is the standalone form of the month name, not the genitive that Russian uses next to a
  // day number.
  EXPECT_EQ(russian.LongMonthNames[0], "январь");
  EXPECT_EQ(FormatDateTime(QStringLiteral("dddd"), EncodeDate(2021, 3, 5), russian), "пятница");

  const FormatSettings american = FormatSettings::ForLocale(QLocale(QStringLiteral("en-US")));
  EXPECT_EQ(american.ShortDateFormat, "m/d/yy");
  // The mark is written as the token ampm, which takes its text from the settings, as the next
  // check shows with "PM".
  EXPECT_EQ(american.ShortTimeFormat, "h:nn ampm");
  EXPECT_EQ(FormatDateTime(american.ShortTimeFormat, EncodeTime(21, 5, 0, 0), american), "9:05 PM");
  // The time zone of a long time format is left out.
  const FormatSettings spanish = FormatSettings::ForLocale(QLocale(QStringLiteral("es-ES")));
  EXPECT_EQ(spanish.LongTimeFormat, "h:nn:ss");
  // Letters that belong to the text are quoted, so that they are copied and not read as tokens.
  EXPECT_EQ(FormatSettings::ForLocale(QLocale(QStringLiteral("ru-RU"))).LongDateFormat,
            "dddd, d mmmm yyyy \"г\".");
}

TEST(FormatSettings, DatesWrittenInALocaleReadBack) {
  const TDateTime moment = At(2021, 3, 5, 10, 20, 30);
  for (const char* name :
       {"en-US", "ru-RU", "fr-FR", "de-DE", "it-IT", "es-ES", "uk-UA", "pt-BR", "pt-PT"}) {
    SCOPED_TRACE(name);
    const FormatSettings settings = FormatSettings::ForLocale(QLocale(QString::fromUtf8(name)));
    // A written date has no time of day, so it reads back as the start of the day.
    EXPECT_EQ(TryStrToDate(DateToStr(moment, settings), settings), DateOf(moment));
    // This comparison needs a long time format with seconds, otherwise the 30 seconds of the
    // moment would be lost.
    const auto read = TryStrToDateTime(DateTimeToStr(moment, settings), settings);
    ASSERT_TRUE(read.has_value()) << DateTimeToStr(moment, settings).toStdString();
    ExpectMoment(*read, moment);
  }
}

// The shapes that locales write beyond numbers split at one separator, and texts that are still
// refused in those locales.
TEST(FormatSettings, ReadsTheShapesOfLocaleFormats) {
  // Some of the texts have a two-digit year, which is completed from the current year.
  const TFixedNow now;
  enum TReader { Date, Time, DateTime };
  struct Case {
    const char* Locale;
    TReader Reader;
    const char* Text;
    std::optional<TDateTime> Expected;
  };
  const TDateTime day = EncodeDate(2021, 3, 5);
  // Digits may come from other scripts, such as Arabic or Devanagari, and invisible direction
  // marks (U+200F) may stand beside the separators. The day-half mark may come before the hour, as
  // in the Korean and Chinese rows, and words may stand between the numbers. Leniency ends there:
  // a fourth number in a date, a stray "x" or a suffix that the locale does not use for times is
  // refused.
  const Case cases[] = {
      {"ar-EG", Date, "\u0665\u200f/\u0663\u200f/\u0662\u0660\u0662\u0661", day},
      {"ar-EG", Date, "5\u200f/3\u200f/2021", day},
      {"ar-EG", Date, "5/3/2021 x", std::nullopt},
      {"hu-HU", Date, "2021. 03. 05.", day},
      {"hu-HU", DateTime, "2021. 03. 05. 21:07:09", At(2021, 3, 5, 21, 7, 9)},
      {"hu-HU", Date, "2021. 03. 05. 06.", std::nullopt},
      {"bg-BG", Date, "5.03.21 \u0433.", day},
      {"bg-BG", Time, "21:07:09 \u0447.", EncodeTime(21, 7, 9, 0)},
      {"bg-BG", Time, "21:07:09 \u0434.", std::nullopt},
      {"ko-KR", Time, "\uc624\ud6c4 9\uc2dc 7\ubd84 9\ucd08", EncodeTime(21, 7, 9, 0)},
      {"zh-HK", Time, "\u4e0b\u53489:07", EncodeTime(21, 7, 0, 0)},
      {"ru-RU", Date,
       "\u043f\u044f\u0442\u043d\u0438\u0446\u0430, 5 "
       "\u043c\u0430\u0440\u0442\u0430 2021 \u0433.",
       day},
      {"fr-CA", Time, "21 h 07", EncodeTime(21, 7, 0, 0)},
      {"en-US", Time, "9:07:09 PM", EncodeTime(21, 7, 9, 0)},
      {"en-US", Time, "13:07 PM", std::nullopt},
      {"hi-IN", Date, "\u096b/\u0969/\u0968\u0967", day},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    SCOPED_TRACE(std::string(c.Locale) + " " + c.Text);
    const FormatSettings settings = FormatSettings::ForLocale(QLocale(QString::fromUtf8(c.Locale)));
    // All three readers return the same optional type, so one table and one comparison serve them
    // all.
    const std::optional<TDateTime> read = c.Reader == Date   ? TryStrToDate(text, settings)
                                          : c.Reader == Time ? TryStrToTime(text, settings)
                                                             : TryStrToDateTime(text, settings);
    ASSERT_EQ(read.has_value(), c.Expected.has_value());
    if (read)
      ExpectMoment(*read, *c.Expected);
  }
}

// Every locale Qt knows: dates and times as the locale writes them (through Qt, and through our
// formats taken from it) read back with the settings taken from it. The C locale has our English
// defaults instead of its own formats.
TEST(FormatSettings, EveryLocalesDatesAndTimesReadBack) {
  // Many short date formats have a two-digit year, and 21 has to become 2021 whenever the test is
  // run.
  const TFixedNow now;
  const QDate date(2021, 3, 5);
  const QTime time(21, 7, 9);
  const TDateTime day = QDateToDateTime(date);
  const TDateTime evening = EncodeTime(21, 7, 9, 0);
  const TDateTime minutes = EncodeTime(21, 7, 0, 0);
  QStringList failures;
  int locales = 0;
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    if (locale.language() == QLocale::C)
      continue;
    ++locales;
    const FormatSettings settings = FormatSettings::ForLocale(locale);
    struct TCase {
      const char* Kind;
      QString Text;
      std::optional<TDateTime> Read;
      TDateTime Expected;
    };
    // The text is parsed while the table row is built, with the settings of the current locale,
    // and only the comparison is left for the loop below.
    const auto dateText = [&](const char* AKind, const QString& AText) {
      return TCase{AKind, AText, TryStrToDate(AText, settings), day};
    };
    const auto timeText = [&](const char* AKind, const QString& AText, TDateTime AExpected) {
      return TCase{AKind, AText, TryStrToTime(AText, settings), AExpected};
    };
    const QString moment = DateTimeToStr(day + evening, settings);
    // Qt's short format is expected to leave out the seconds, so the matching row below compares
    // with 21:07:00, not 21:07:09.
    const QString momentByQt = locale.toString(QDateTime(date, time), QLocale::ShortFormat);
    const TCase cases[] = {
        dateText("short date by Qt", locale.toString(date, QLocale::ShortFormat)),
        dateText("long date by Qt", locale.toString(date, QLocale::LongFormat)),
        timeText("short time by Qt", locale.toString(time, QLocale::ShortFormat), minutes),
        dateText("short date", DateToStr(day, settings)),
        dateText("long date", FormatDateTime(settings.LongDateFormat, day, settings)),
        timeText("long time", TimeToStr(evening, settings), evening),
        timeText("short time", FormatDateTime(settings.ShortTimeFormat, evening, settings),
                 minutes),
        {"date and time", moment, TryStrToDateTime(moment, settings), day + evening},
        {"date and time by Qt", momentByQt, TryStrToDateTime(momentByQt, settings), day + minutes},
    };
    for (const TCase& c : cases) {
      // The check for a missing value has to come first, because the second half dereferences it.
      // Mismatches are collected and not asserted, so one run names every locale and text that
      // fails.
      if (!c.Read || std::abs(*c.Read - c.Expected) > OneMillisecond / 2)
        failures << QStringLiteral("%1 %2: [%3]").arg(locale.name(), c.Kind, c.Text);
    }
  }
  // Guards against an empty or shortened locale list, with which the loop would find no failures
  // and the test would pass without checking much.
  EXPECT_GT(locales, 500);
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " texts do not read back:\n"
                                  << failures.join(u'\n').toStdString();
}
