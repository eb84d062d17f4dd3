/*
 * Does calendar arithmetic on TDateTime values and turns them into text and back. A value is split
 * into a day number and milliseconds, worked on in whole numbers and joined again, since below
 * zero the time fraction counts away from the day. Formatting walks a format string token by
 * token; parsing first scans for plain numbers with separators and then matches the text against
 * the formats of the settings. Bad input gives nullopt in the Try functions, and elsewhere an
 * EConvertError, 0 or an empty value. Years written short or left out are completed from the
 * program's clock.
 */
#include "ovDateUtils.h"

#include "ovClock.h"

#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Day numbers (days since 1899-12-30) of 0001-01-01 and 9999-12-31.
constexpr qint64 MinDay = qint64(FirstCalendarDay);
constexpr qint64 MaxDay = qint64(LastCalendarDay);
// Days from 1970-01-01 to 1899-12-30.
constexpr qint64 CivilDayOfZero = -qint64(UnixDateDelta);
constexpr qint64 UnixDeltaMSecs = qint64(UnixDateDelta) * MSecsPerDay;

qint64 FloorDiv(qint64 a, qint64 b) {
  // Division in C++ cuts toward zero. A remainder with unlike signs moves the quotient one down,
  // so -1 by 12 gives -1 and not 0.
  const qint64 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Proleptic Gregorian calendar; the algorithms count days from 1970-01-01.
qint64 DayNumber(int AYear, int AMonth, int ADay) {
  // The year is taken to begin in March, so January and February belong to the year before. The
  // leap day is then the last day of a year and needs no case of its own.
  const qint64 y = AYear - (AMonth <= 2 ? 1 : 0);
  const qint64 era = FloorDiv(y, 400);
  const qint64 yearOfEra = y - era * 400;
  // The first term is the days before the month, counted from March: for January (153 * 10 + 2) /
  // 5 = 306, the length of March to December.
  const qint64 dayOfYear = (153 * (AMonth + (AMonth > 2 ? -3 : 9)) + 2) / 5 + ADay - 1;
  const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1970-01-01 the era gives 4 * 146097 = 584388 and the day in it is 135080. Less 719468 that
  // is 0, and taking off CivilDayOfZero moves the start of the count to 1899-12-30.
  return era * 146097 + dayOfEra - 719468 - CivilDayOfZero;
}

// The reverse of DayNumber, with the same eras of 400 years and years from March.
TDateParts CivilDate(qint64 ADay) {
  const qint64 z = ADay + CivilDayOfZero + 719468;
  const qint64 era = FloorDiv(z, 146097);
  const qint64 dayOfEra = z - era * 146097;
  // The terms take the leap days out before the division by 365, so the last day of an era,
  // 146096, still falls in year 399 and not 400.
  const qint64 yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March: 0 is March, 9 December, 10 January and 11 February. The last two lie
  // in the next calendar year, which the returned year allows for.
  const qint64 mp = (5 * dayOfYear + 2) / 153;
  const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  return {int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

using TStamp = TDayStamp;

std::optional<TStamp> TrySplit(TDateTime AValue) {
  // Tested before the product, so that llround gets a number that fits. The spare day at either
  // end keeps values that rounding may still bring into the calendar; the exact test follows
  // below.
  if (!std::isfinite(AValue) || AValue < double(MinDay - 1) || AValue > double(MaxDay + 1))
    return std::nullopt;
  // Rounding comes before the split, so a value a hair below midnight becomes the next day at
  // 00:00 and not a time of 24:00.
  const qint64 total = std::llround(AValue * double(MSecsPerDay));
  // For -1.25 the total is -108000000: day -1 and a remainder of -21600000, whose size is 06:00.
  // Between -1 and 0 the day is 0, so -0.25 and 0.25 are the same moment.
  const TStamp stamp{total / MSecsPerDay, int(std::llabs(total % MSecsPerDay))};
  if (stamp.Day < MinDay || stamp.Day > MaxDay)
    return std::nullopt;
  return stamp;
}

TStamp Split(TDateTime AValue) {
  if (const auto stamp = TrySplit(AValue))
    return *stamp;
  throw EConvertError(QStringLiteral("%1 is not a valid date and time").arg(AValue));
}

TDateTime Join(qint64 ADay, int AMSec) {
  // The reverse of Split: day -1 with 21600000 ms gives -1.25, not -0.75.
  const double time = double(AMSec) / double(MSecsPerDay);
  return ADay < 0 ? double(ADay) - time : double(ADay) + time;
}

// Milliseconds on one straight line (-1.25 is 1899-12-29 06:00, 0.75 days before zero).
qint64 ToLine(TDateTime AValue) {
  const TStamp stamp = Split(AValue);
  return stamp.Day * MSecsPerDay + stamp.MSec;
}

TDateTime JoinChecked(qint64 ADay, int AMSec) {
  if (ADay < MinDay || ADay > MaxDay)
    throw EConvertError(QStringLiteral("The date is outside the years 1 to 9999"));
  return Join(ADay, AMSec);
}

// A month step; the day is clamped to the new month's length. nullopt outside the calendar.
std::optional<TDateTime> TryIncMonth(const TStamp& AStamp, int ANumberOfMonths) {
  const TDateParts date = CivilDate(AStamp.Day);
  // Months on one count: January 2021 is 2021 * 12 = 24252, and a month earlier is 24251, which
  // divides into year 2020 and month 12. With qint64 a large step cannot overflow.
  const qint64 months = qint64(date.Year) * 12 + (date.Month - 1) + ANumberOfMonths;
  const qint64 year = FloorDiv(months, 12);
  if (year < 1 || year > 9999)
    return std::nullopt;
  const int month = int(months - year * 12) + 1;
  // 31 January 2021 plus one month is 28 February 2021.
  const int day = std::min(date.Day, DaysInMonth(int(year), month));
  return Join(DayNumber(int(year), month, day), AStamp.MSec);
}

// --- Formatting ---------------------------------------------------------------------------

QString Padded(int AValue, int AWidth) {
  return QString::number(AValue).rightJustified(AWidth, u'0');
}

qsizetype RunLength(QStringView AText, qsizetype APos) {
  // APos must lie inside the text. Case is ignored, so "Yyyy" is one run of 4.
  const QChar c = AText[APos].toLower();
  qsizetype end = APos + 1;
  while (end < AText.size() && AText[end].toLower() == c)
    ++end;
  return end - APos;
}

bool StartsWithAt(QStringView AText, qsizetype APos, QStringView AWhat) {
  return AText.mid(APos).startsWith(AWhat, Qt::CaseInsensitive);
}

// Whether AFormat holds an am/pm token outside quotes.
bool HasAmPm(QStringView AFormat) {
  QChar quote;
  for (qsizetype i = 0; i < AFormat.size(); ++i) {
    const QChar c = AFormat[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (StartsWithAt(AFormat, i, u"am/pm") || StartsWithAt(AFormat, i, u"a/p") ||
               StartsWithAt(AFormat, i, u"ampm")) {
      return true;
    }
  }
  return false;
}

// Splits the value once and writes formats from the parts. The constructor raises EConvertError
// for a value outside the calendar. The settings are kept by reference and must outlive the
// object.
class TDateTimeFormatter {
public:
  TDateTimeFormatter(TDateTime AValue, const FormatSettings& ASettings)
      : FSettings(ASettings), FStamp(Split(AValue)), FDate(CivilDate(FStamp.Day)),
        FTime(DecodeTime(AValue)), FDayOfWeek(DayOfWeekSundayFirst(AValue) - 1) {}

  // Tokens that stand for another format (c, t, and d five times or more) are written by a nested
  // call into the same AOut. The am/pm test and the last token belong to one call, so a nested
  // format decides for itself whether its hours run to 12.
  void Append(QStringView AFormat, QString& AOut, int ADepth = 0) const {
    // Formats that name other formats stop at this depth.
    constexpr int MaxDepth = 3;
    // Without this a short date format that holds "ddddd" would call itself without end.
    if (ADepth > MaxDepth)
      return;
    const bool twelveHours = HasAmPm(AFormat);
    QChar lastToken;
    for (qsizetype i = 0; i < AFormat.size();) {
      const QChar c = AFormat[i];
      const QChar token = c.toLower();
      if (c == u'"' || c == u'\'') {
        const qsizetype end = AFormat.indexOf(c, i + 1);
        // An unclosed quote takes the rest of the format as text.
        const qsizetype stop = end < 0 ? AFormat.size() : end;
        AOut += AFormat.mid(i + 1, stop - i - 1);
        i = stop + 1;
        continue;
      }
      if (c == u'/') {
        AOut += FSettings.DateSeparator;
        ++i;
        continue;
      }
      if (c == u':') {
        AOut += FSettings.TimeSeparator;
        ++i;
        continue;
      }
      // Separators and other signs leave lastToken alone, so in "hh:mm" the m still counts as
      // following h.
      if (!c.isLetter()) {
        AOut += c;
        ++i;
        continue;
      }
      qsizetype length = RunLength(AFormat, i);
      switch (token.unicode()) {
      case u'c':
        length = 1;
        Append(FSettings.ShortDateFormat, AOut, ADepth + 1);
        // A value at exactly midnight is written as a date alone.
        if (FStamp.MSec != 0) {
          AOut += u' ';
          Append(FSettings.LongTimeFormat, AOut, ADepth + 1);
        }
        break;
      case u'd':
        if (length <= 2)
          AOut += Padded(FDate.Day, int(length));
        else if (length == 3)
          AOut += FSettings.ShortDayNames[FDayOfWeek];
        else if (length == 4)
          AOut += FSettings.LongDayNames[FDayOfWeek];
        else if (length == 5)
          Append(FSettings.ShortDateFormat, AOut, ADepth + 1);
        else
          Append(FSettings.LongDateFormat, AOut, ADepth + 1);
        break;
      case u'm':
        // Minutes after an hour token, otherwise the month: "hh:mm" against "dd/mm".
        if (lastToken == u'h')
          AOut += Padded(FTime.Minute, length == 1 ? 1 : 2);
        else if (length <= 2)
          AOut += Padded(FDate.Month, int(length));
        else if (length == 3)
          AOut += FSettings.ShortMonthNames[FDate.Month - 1];
        else
          AOut += FSettings.LongMonthNames[FDate.Month - 1];
        break;
      case u'y':
        // For 2005, "yy" gives "05" and three letters or more give "2005".
        AOut += length <= 2 ? Padded(FDate.Year % 100, 2) : Padded(FDate.Year, 4);
        break;
      case u'h': {
        int hour = FTime.Hour;
        if (twelveHours) {
          // On the 12-hour clock hour 0 is written as 12 and hour 13 as 1.
          hour %= 12;
          if (hour == 0)
            hour = 12;
        }
        AOut += Padded(hour, length == 1 ? 1 : 2);
        break;
      }
      case u'n':
        AOut += Padded(FTime.Minute, length == 1 ? 1 : 2);
        break;
      case u's':
        AOut += Padded(FTime.Second, length == 1 ? 1 : 2);
        break;
      case u'z':
        // 7 ms is "007" with three letters and "7" with fewer.
        AOut += Padded(FTime.MSec, length >= 3 ? 3 : 1);
        break;
      case u't':
        Append(length == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, AOut,
               ADepth + 1);
        break;
      case u'a':
        // The run ends with the letter a, so the length of the whole token has to come from the
        // call. Otherwise "m/pm" would be read on as tokens of its own.
        length = AppendAmPm(AFormat, i, AOut);
        break;
      default:
        AOut += AFormat.mid(i, length);
      }
      lastToken = token;
      i += length;
    }
  }

private:
  // The marker of an am/pm token at APos, or a plain "a"; the length of what was read.
  qsizetype AppendAmPm(QStringView AFormat, qsizetype APos, QString& AOut) const {
    const bool pm = FTime.Hour >= 12;
    if (StartsWithAt(AFormat, APos, u"am/pm")) {
      // Copied out of the format, which keeps its case: "AM/PM" gives "AM". Only "ampm" takes the
      // strings of the settings.
      AOut += AFormat.mid(APos + (pm ? 3 : 0), 2);
      return 5;
    }
    if (StartsWithAt(AFormat, APos, u"a/p")) {
      AOut += AFormat[APos + (pm ? 2 : 0)];
      return 3;
    }
    if (StartsWithAt(AFormat, APos, u"ampm")) {
      AOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
      return 4;
    }
    AOut += AFormat[APos];
    return 1;
  }

  const FormatSettings& FSettings;
  // Declared before FDate, whose initialiser reads it: members are set up in the order of their
  // declaration.
  TStamp FStamp;
  TDateParts FDate;
  TTimeParts FTime;
  int FDayOfWeek; // 0 Sunday ... 6 Saturday
};

// --- Parsing ------------------------------------------------------------------------------

enum class TDateOrder { DMY, MDY, YMD };

TDateOrder DateOrderOf(QStringView AFormat) {
  // The first d, m or y outside quotes decides, so "yyyy-mm-dd" is YMD. A format with none of them
  // counts as MDY.
  QChar quote;
  for (const QChar c : AFormat) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      continue;
    }
    switch (c.toLower().unicode()) {
    case u'd':
      return TDateOrder::DMY;
    case u'm':
      return TDateOrder::MDY;
    case u'y':
      return TDateOrder::YMD;
    default:
      break;
    }
  }
  return TDateOrder::MDY;
}

// A year written with one or two digits is within 50 years of the current one.
int FullYear(int AYear, int ADigits) {
  if (ADigits > 2)
    return AYear;
  // If the current year is 2024, the window starts at 1974: 74 becomes 1974, while 30 first
  // becomes 1930, falls before the window and moves to 2030.
  const int windowStart = DecodeDate(Today()).Year - 50;
  int year = AYear + windowStart / 100 * 100;
  if (year < windowStart)
    year += 100;
  return year;
}

// The length of the am/pm token at APos ("ampm", "am/pm", "a/p"); 1 for a plain "a".
qsizetype AmPmTokenLength(QStringView AFormat, qsizetype APos) {
  if (StartsWithAt(AFormat, APos, u"am/pm"))
    return 5;
  if (StartsWithAt(AFormat, APos, u"ampm"))
    return 4;
  if (StartsWithAt(AFormat, APos, u"a/p"))
    return 3;
  return 1;
}

// The date and the time of day a text holds; each missing when the text has none.
struct TReadParts {
  std::optional<TDateTime> Date;
  std::optional<TDateTime> Time;
};

// AText trimmed and without format marks (such as the right-to-left marks of some locales'
// dates); AStore holds the text when marks were removed.
QStringView WithoutFormatMarks(QStringView AText, QString& AStore) {
  // The result points into AText or AStore, so both must live as long as it is used. AStore has to
  // come in empty, because characters are appended to it.
  const QStringView text = AText.trimmed();
  const auto isMark = [](QChar c) { return c.category() == QChar::Other_Format; };
  if (std::none_of(text.begin(), text.end(), isMark))
    return text;
  AStore.reserve(text.size());
  for (const QChar c : text) {
    if (!isMark(c))
      AStore += c;
  }
  // Trimmed again, as blanks that stood behind a mark are now at the edge.
  return QStringView(AStore).trimmed();
}

// Reads a text from left to right; the position is its only changing state. A failed read may
// leave the position partway, so a caller that tries another form has to put it back or take a new
// scanner. The text is held as a view and must outlive the scanner.
class TScanner {
public:
  explicit TScanner(QStringView AText) : FText(AText) {}

  bool AtEnd() const { return FPos >= FText.size(); }
  qsizetype Pos() const { return FPos; }
  void SetPos(qsizetype APos) { FPos = APos; }

  bool Char(QChar AChar) {
    if (AtEnd() || FText[FPos] != AChar)
      return false;
    ++FPos;
    return true;
  }

  bool Blanks() {
    const qsizetype start = FPos;
    while (!AtEnd() && FText[FPos].isSpace())
      ++FPos;
    return FPos > start;
  }

  // One to AMaxDigits decimal digits, of any script.
  bool Number(int AMaxDigits, int& AValue, int& ADigits) {
    AValue = 0;
    ADigits = 0;
    qsizetype length = 0;
    for (int digit = 0; ADigits < AMaxDigits && (digit = DigitAt(FPos, length)) >= 0;) {
      AValue = AValue * 10 + digit;
      ++ADigits;
      FPos += length;
    }
    // A number with too many digits is refused and not divided: with at most 2 digits "123" fails,
    // though 12 was read.
    return ADigits > 0 && DigitAt(FPos, length) < 0;
  }

  bool Word(QStringView AWord) {
    // An empty word must not match, or settings without am/pm strings would find a marker after
    // each time.
    if (AWord.isEmpty() || !FText.mid(FPos).startsWith(AWord, Qt::CaseInsensitive))
      return false;
    FPos += AWord.size();
    return true;
  }

  // Reads two or three numbers parted by the date separator and places them by the order of
  // ShortDateFormat. Blanks between the parts are not accepted here; ByFormat passes over them.
  bool Date(const FormatSettings& ASettings, TDateTime& AResult) {
    int n[3] = {};
    int digits[3] = {};
    if (!Number(4, n[0], digits[0]) || !Char(ASettings.DateSeparator) ||
        !Number(4, n[1], digits[1]))
      return false;
    // When no number follows a second separator, as in "5.3.", the position returns to before it,
    // so the caller sees that text is left over.
    const qsizetype afterTwo = FPos;
    int count = 2;
    if (Char(ASettings.DateSeparator)) {
      if (Number(4, n[2], digits[2]))
        count = 3;
      else
        FPos = afterTwo;
    }
    // yearDigits starts at 4, so that FullYear leaves the current year alone when the text has
    // none.
    int year = 0, month = 0, day = 0, yearDigits = 4;
    const TDateOrder order = DateOrderOf(ASettings.ShortDateFormat);
    if (count == 2) {
      year = DecodeDate(Today()).Year;
      month = order == TDateOrder::DMY ? n[1] : n[0];
      day = order == TDateOrder::DMY ? n[0] : n[1];
    } else if (order == TDateOrder::YMD) {
      year = n[0];
      yearDigits = digits[0];
      month = n[1];
      day = n[2];
    } else {
      year = n[2];
      yearDigits = digits[2];
      month = order == TDateOrder::DMY ? n[1] : n[0];
      day = order == TDateOrder::DMY ? n[0] : n[1];
    }
    // Number limits just the count of digits; month 13 or 30 February is turned down here.
    const auto date = TryEncodeDate(FullYear(year, yearDigits), month, day);
    if (!date)
      return false;
    AResult = *date;
    return true;
  }

  // Hours and minutes are required. Seconds, a fraction of them and an am/pm marker may follow, in
  // this order.
  bool Time(const FormatSettings& ASettings, TDateTime& AResult) {
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    if (!Number(2, hour, digits) || !Char(ASettings.TimeSeparator) || !Number(2, minute, digits))
      return false;
    if (Char(ASettings.TimeSeparator)) {
      if (!Number(2, second, digits))
        return false;
      // A sign that is already the time separator cannot open a fraction; the point and the
      // decimal separator are each tested for that.
      const bool fraction = (ASettings.TimeSeparator != u'.' && Char(u'.')) ||
                            (ASettings.TimeSeparator != ASettings.DecimalSeparator &&
                             Char(ASettings.DecimalSeparator));
      if (fraction && !Fraction(msec))
        return false;
    }
    // Blanks are passed to look for a marker and given back when there is none.
    const qsizetype beforeMarker = FPos;
    Blanks();
    const int marker = AmPm(ASettings);
    if (marker == 0)
      FPos = beforeMarker;
    else if (!WithMarker(marker, hour))
      return false;
    const auto time = TryEncodeTime(hour, minute, second, msec);
    if (!time)
      return false;
    AResult = *time;
    return true;
  }

  // The text read part by part as AFormat writes it (the tokens of FormatDateTime): numbers of
  // any script, the names and the am/pm marker of the settings, other text ignoring case; blanks
  // are passed over. A date without a year is in the current year.
  // ATimeFormat, when given, follows ADateFormat after blanks.
  TReadParts ByFormat(QStringView ADateFormat, QStringView ATimeFormat,
                      const FormatSettings& ASettings) {
    // -1 means not read. Minutes, seconds and milliseconds count as 0 when the format has no token
    // for them.
    int year = -1, yearDigits = 4, month = -1, day = -1;
    int hour = -1, minute = 0, second = 0, msec = 0, marker = 0, digits = 0;
    QChar lastToken;
    for (const QStringView format : {ADateFormat, ATimeFormat})
      for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c.isSpace() || c.category() == QChar::Other_Format) {
          ++i;
          continue;
        }
        Blanks();
        if (c == u'"' || c == u'\'') {
          const qsizetype end = format.indexOf(c, i + 1);
          const qsizetype stop = end < 0 ? format.size() : end;
          if (!Literal(format.mid(i + 1, stop - i - 1)))
            return {};
          i = stop + 1;
          continue;
        }
        if (!c.isLetter()) {
          const QChar expected = c == u'/'   ? ASettings.DateSeparator
                                 : c == u':' ? ASettings.TimeSeparator
                                             : c;
          if (!Literal(QStringView(&expected, 1)))
            return {};
          ++i;
          continue;
        }
        const QChar token = c.toLower();
        qsizetype length = RunLength(format, i);
        bool read = true;
        switch (token.unicode()) {
        // A day name has to be one of the settings' names but is not compared with the date. Runs
        // of five letters or more, which stand for another format in writing, are refused.
        case u'd':
          if (length <= 2)
            read = Number(2, day, digits);
          else if (length == 3)
            read = Name(ASettings.ShortDayNames, ASettings.ShortDayNamesInDate) >= 0;
          else
            read = length == 4 && Name(ASettings.LongDayNames, ASettings.LongDayNamesInDate) >= 0;
          break;
        case u'm':
          // The same rule as in writing, so a format reads back what it wrote: m after h is the
          // minute.
          if (lastToken == u'h')
            read = Number(2, minute, digits);
          else if (length <= 2)
            read = Number(2, month, digits);
          else if (length == 3)
            read =
                (month = Name(ASettings.ShortMonthNames, ASettings.ShortMonthNamesInDate) + 1) > 0;
          else
            read = (month = Name(ASettings.LongMonthNames, ASettings.LongMonthNamesInDate) + 1) > 0;
          break;
        case u'y':
          // Takes up to four digits whatever the length of the token. Their count later tells
          // FullYear whether the century is missing.
          read = Number(4, year, yearDigits);
          break;
        case u'h':
          read = Number(2, hour, digits);
          break;
        case u'n':
          read = Number(2, minute, digits);
          break;
        case u's':
          read = Number(2, second, digits);
          break;
        case u'z':
          // The number is milliseconds as written: "5" is 5 ms here, where Fraction would make it
          // 500.
          read = Number(3, msec, digits);
          break;
        case u'a':
          length = AmPmTokenLength(format, i);
          // The marker is only noted, because a format may put it before the hour. It is applied
          // after the last token.
          read = length > 1 ? (marker = AmPm(ASettings)) != 0 : Literal(format.mid(i, 1));
          break;
        default:
          // Letters with no meaning in reading, c and t among them, must stand in the text as they
          // are.
          read = Literal(format.mid(i, length));
        }
        if (!read)
          return {};
        lastToken = token;
        i += length;
      }
    Blanks();
    // A text that goes on past the end of the formats does not match them.
    if (!AtEnd())
      return {};
    TReadParts result;
    // One part is enough to call for a whole date. A day or month not read is still -1 and makes
    // TryEncodeDate fail; a year not read is the current one.
    if (day >= 0 || month >= 0 || year >= 0) {
      if (year < 0)
        year = DecodeDate(Today()).Year;
      else
        year = FullYear(year, yearDigits);
      if (!(result.Date = TryEncodeDate(year, month, day)))
        return {};
    }
    // Without an hour the result has no time, even if minutes were read.
    if (hour >= 0) {
      if (marker != 0 && !WithMarker(marker, hour))
        return {};
      if (!(result.Time = TryEncodeTime(hour, minute, second, msec)))
        return {};
    }
    return result;
  }

private:
  // The value of the decimal digit at APos, of any script (beyond the BMP too), and its length
  // in UTF-16 units; -1 when there is none.
  int DigitAt(qsizetype APos, qsizetype& ALength) const {
    if (APos >= FText.size())
      return -1;
    const QChar c = FText[APos];
    // Digits beyond the BMP take two UTF-16 units, so callers move on by ALength and not by 1.
    if (c.isHighSurrogate() && APos + 1 < FText.size() && FText[APos + 1].isLowSurrogate()) {
      ALength = 2;
      const char32_t code = QChar::surrogateToUcs4(c, FText[APos + 1]);
      return QChar::category(code) == QChar::Number_DecimalDigit ? QChar::digitValue(code) : -1;
    }
    ALength = 1;
    return c.category() == QChar::Number_DecimalDigit ? c.digitValue() : -1;
  }

  // The characters of AText, ignoring case; blanks and format marks of either side are passed
  // over.
  bool Literal(QStringView AText) {
    for (const QChar c : AText) {
      if (c.isSpace() || c.category() == QChar::Other_Format)
        continue;
      Blanks();
      if (AtEnd() || FText[FPos].toCaseFolded() != c.toCaseFolded())
        return false;
      ++FPos;
    }
    return true;
  }

  // The index of the longest name of either list that the text goes on with, read; -1 for
  // none. Format marks inside a name are not part of it.
  template <std::size_t N>
  int Name(const std::array<QString, N>& ANames, const std::array<QString, N>& AInflected) {
    int found = -1;
    qsizetype foundLength = 0;
    for (const std::array<QString, N>* names : {&ANames, &AInflected}) {
      for (std::size_t i = 0; i < N; ++i) {
        QString store;
        const QStringView name = WithoutFormatMarks((*names)[i], store);
        // The longer match wins: the Russian "март" also begins "марта", and stopping at the
        // shorter name would leave a letter unread. Empty names are passed over, as a match must
        // be longer than 0.
        if (name.size() > foundLength && FText.mid(FPos).startsWith(name, Qt::CaseInsensitive)) {
          found = int(i);
          foundLength = name.size();
        }
      }
    }
    FPos += foundLength;
    return found;
  }

  // Digits after the decimal point, cut to milliseconds.
  bool Fraction(int& AMSec) {
    int digits = 0;
    AMSec = 0;
    qsizetype length = 0;
    for (int digit = 0; (digit = DigitAt(FPos, length)) >= 0; FPos += length) {
      // Further digits are read but cut off, not rounded: .1239 gives 123. Fewer are filled up
      // below, so .25 gives 250.
      if (digits < 3)
        AMSec = AMSec * 10 + digit;
      ++digits;
    }
    for (int i = digits; i < 3; ++i)
      AMSec *= 10;
    return digits > 0;
  }

  // The hour of a 12-hour clock with its marker (-1 am, +1 pm) on the 24-hour clock.
  static bool WithMarker(int AMarker, int& AHour) {
    // With a marker, hours such as 0 or 13 are refused. As 12 % 12 is 0, 12 am becomes 0 and 12 pm
    // stays 12.
    if (AHour < 1 || AHour > 12)
      return false;
    AHour = AHour % 12 + (AMarker > 0 ? 12 : 0);
    return true;
  }

  // -1 am, +1 pm, 0 no marker.
  int AmPm(const FormatSettings& ASettings) {
    // Whole markers before single letters: "akasuba" is a pm marker, not "a".
    if (Word(ASettings.TimeAMString) || Word(u"AM"))
      return -1;
    if (Word(ASettings.TimePMString) || Word(u"PM"))
      return 1;
    if (Word(u"A"))
      return -1;
    if (Word(u"P"))
      return 1;
    return 0;
  }

  QStringView FText;
  qsizetype FPos = 0;
};

QStringView WithoutZone(QStringView ATime) {
  // The zone is cut off and the time stays as written: "21:07:09+03:00" gives "21:07:09". A text
  // without a zone comes back whole.
  if (ATime.endsWith(u'Z', Qt::CaseInsensitive))
    return ATime.chopped(1).trimmed();
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  // "+hh:mm", "+hhmm", "+hh".
  for (const QStringView shape : {u"+99:99", u"+9999", u"+99"}) {
    // A text no longer than the zone's shape would leave no time before it.
    if (ATime.size() <= shape.size())
      continue;
    const QStringView zone = ATime.right(shape.size());
    bool matches = zone[0] == u'+' || zone[0] == u'-';
    for (qsizetype i = 1; matches && i < shape.size(); ++i)
      matches = shape[i] == u'9' ? isDigit(zone[i]) : zone[i] == shape[i];
    if (matches)
      return ATime.chopped(shape.size()).trimmed();
  }
  return ATime;
}

const FormatSettings& IsoSettings() {
  // Built on the first call and shared afterwards. The order of its short date and its separators
  // hold whatever the user's locale is.
  static const FormatSettings settings = [] {
    FormatSettings result;
    result.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    result.DateSeparator = u'-';
    result.ShortTimeFormat = QStringLiteral("hh:nn:ss");
    result.TimeSeparator = u':';
    return result;
  }();
  return settings;
}

} // namespace

// --- Calendar -----------------------------------------------------------------------------

bool IsLeapYear(int AYear) {
  // By this rule 1900 is no leap year and 2000 is one.
  return AYear % 4 == 0 && (AYear % 100 != 0 || AYear % 400 == 0);
}

int DaysInMonth(int AYear, int AMonth) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A length of 0 makes TryEncodeDate refuse any day of such a month without a check of its own.
  if (AMonth < 1 || AMonth > 12)
    return 0;
  return AMonth == 2 && IsLeapYear(AYear) ? 29 : Days[AMonth - 1];
}

int DaysInMonth(TDateTime ADate) {
  const TDateParts date = DecodeDate(ADate);
  return DaysInMonth(date.Year, date.Month);
}

std::optional<TDateTime> TryEncodeDate(int AYear, int AMonth, int ADay) {
  if (AYear < 1 || AYear > 9999 || ADay < 1 || ADay > DaysInMonth(AYear, AMonth))
    return std::nullopt;
  return double(DayNumber(AYear, AMonth, ADay));
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay) {
  if (const auto date = TryEncodeDate(AYear, AMonth, ADay))
    return *date;
  throw EConvertError(
      QStringLiteral("Invalid date: year %1, month %2, day %3").arg(AYear).arg(AMonth).arg(ADay));
}

std::optional<TDateTime> TryEncodeTime(int AHour, int AMinute, int ASecond, int AMSec) {
  // 24:00 and second 60 are refused, so the fraction stays below 1.
  if (AHour < 0 || AHour >= HoursPerDay || AMinute < 0 || AMinute >= 60 || ASecond < 0 ||
      ASecond >= 60 || AMSec < 0 || AMSec >= 1000)
    return std::nullopt;
  // 06:00 is 21600000 ms, which gives 0.25.
  const qint64 msecs = ((qint64(AHour) * 60 + AMinute) * 60 + ASecond) * 1000 + AMSec;
  return double(msecs) / double(MSecsPerDay);
}

TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMSec) {
  if (const auto time = TryEncodeTime(AHour, AMinute, ASecond, AMSec))
    return *time;
  throw EConvertError(
      QStringLiteral("Invalid time: %1:%2:%3.%4").arg(AHour).arg(AMinute).arg(ASecond).arg(AMSec));
}

std::optional<TDateTime> TryEncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute,
                                           int ASecond, int AMSec) {
  const auto date = TryEncodeDate(AYear, AMonth, ADay);
  const auto time = TryEncodeTime(AHour, AMinute, ASecond, AMSec);
  if (!date || !time)
    return std::nullopt;
  return ComposeDateTime(*date, *time);
}

TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond,
                         int AMSec) {
  return ComposeDateTime(EncodeDate(AYear, AMonth, ADay),
                         EncodeTime(AHour, AMinute, ASecond, AMSec));
}

TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime) {
  // The rule of Join with the time as a fraction: -1 and 0.25 make -1.25. ADate is expected to be
  // a whole day, and ATime to run from 0 to below 1.
  return ADate < 0 ? ADate - ATime : ADate + ATime;
}

TDateParts DecodeDate(TDateTime ADate) {
  return CivilDate(Split(ADate).Day);
}

std::optional<TDayStamp> TrySplitDateTime(TDateTime AValue) {
  return TrySplit(AValue);
}

TTimeParts DecodeTime(TDateTime ATime) {
  // Split has rounded to the millisecond, so the parts below come from a whole number and carry no
  // floating-point error.
  int msec = Split(ATime).MSec;
  TTimeParts result;
  result.MSec = msec % 1000;
  msec /= 1000;
  result.Second = msec % 60;
  msec /= 60;
  result.Minute = msec % 60;
  result.Hour = msec / 60;
  return result;
}

int DayOfWeek(TDateTime ADate) {
  // Day 0 was a Saturday.
  const qint64 sinceSaturday = ((Split(ADate).Day % 7) + 7) % 7;
  // Monday is 1 and Sunday 7: day 0 gives (0 + 5) % 7 + 1 = 6. The doubled remainder above keeps
  // days before zero within 0 to 6, so day -1 gives 6 there and 5, a Friday, here.
  return int((sinceSaturday + 5) % 7) + 1;
}

int DayOfWeekSundayFirst(TDateTime ADate) {
  // Sunday goes from 7 to 1 and Saturday from 6 to 7.
  return DayOfWeek(ADate) % 7 + 1;
}

int WeekOfTheYear(TDateTime ADate) {
  const qint64 day = Split(ADate).Day;
  // A week belongs to the year of its Thursday. 2021-01-01 is a Friday; its Thursday is
  // 2020-12-31, 365 days after 1 January, so the week is 365 / 7 + 1 = 53.
  const qint64 thursday = day - DayOfWeek(ADate) + 4;
  const int year = CivilDate(thursday).Year;
  return int((thursday - DayNumber(year, 1, 1)) / 7) + 1;
}

TDateTime DateOf(TDateTime AValue) {
  return double(Split(AValue).Day);
}

TDateTime TimeOf(TDateTime AValue) {
  // Not negative even below zero: -1.25 gives 0.25.
  return double(Split(AValue).MSec) / double(MSecsPerDay);
}

TDateTime IncDay(TDateTime AValue, int ANumberOfDays) {
  // The step changes the day alone. Adding 2 to -1.25 directly would give 0.75, which is 18:00; by
  // parts the result is 1.25 and stays at 06:00.
  const TStamp stamp = Split(AValue);
  return JoinChecked(stamp.Day + ANumberOfDays, stamp.MSec);
}

TDateTime IncWeek(TDateTime AValue, int ANumberOfWeeks) {
  return IncDay(AValue, ANumberOfWeeks * 7);
}

TDateTime IncMonth(TDateTime AValue, int ANumberOfMonths) {
  // Because the day is cut to the month's length, steps need not undo each other: 31 January 2021
  // plus a month and minus a month is 28 January.
  if (const auto moment = TryIncMonth(Split(AValue), ANumberOfMonths))
    return *moment;
  throw EConvertError(QStringLiteral("The date is outside the years 1 to 9999"));
}

TDateTime IncYear(TDateTime AValue, int ANumberOfYears) {
  return IncMonth(AValue, ANumberOfYears * 12);
}

TDateTime IncDayClamped(TDateTime AValue, qint64 ANumberOfDays) {
  const TStamp stamp = Split(AValue);
  // Both are within a few million days, so the sum cannot overflow once the step is cut.
  const qint64 step = std::clamp(ANumberOfDays, MinDay - MaxDay, MaxDay - MinDay);
  // Only the date is held at the edge of the calendar; the time of day is kept.
  return Join(std::clamp(stamp.Day + step, MinDay, MaxDay), stamp.MSec);
}

TDateTime IncMonthClamped(TDateTime AValue, int ANumberOfMonths) {
  const TStamp stamp = Split(AValue);
  if (const auto moment = TryIncMonth(stamp, ANumberOfMonths))
    return *moment;
  // TryIncMonth fails just when the step leaves the calendar, so the sign of the step tells at
  // which end.
  return Join(ANumberOfMonths < 0 ? MinDay : MaxDay, stamp.MSec);
}

TDateTime StartOfTheDay(TDateTime AValue) {
  return DateOf(AValue);
}

TDateTime EndOfTheDay(TDateTime AValue) {
  // The last millisecond of the day, 23:59:59.999. Join is needed because the time is subtracted
  // for days below zero.
  return Join(Split(AValue).Day, int(MSecsPerDay - 1));
}

TDateTime StartOfTheWeek(TDateTime AValue) {
  // Weeks begin on Monday, which DayOfWeek numbers 1.
  return JoinChecked(Split(AValue).Day - (DayOfWeek(AValue) - 1), 0);
}

TDateTime EndOfTheWeek(TDateTime AValue) {
  // The end of a week can lie past the calendar: 9999-12-31 is a Friday, so this raises for it.
  return JoinChecked(Split(AValue).Day + (7 - DayOfWeek(AValue)), int(MSecsPerDay - 1));
}

TDateTime StartOfTheMonth(TDateTime AValue) {
  const TDateParts date = DecodeDate(AValue);
  return double(DayNumber(date.Year, date.Month, 1));
}

TDateTime EndOfTheMonth(TDateTime AValue) {
  const TDateParts date = DecodeDate(AValue);
  // A month lies wholly inside the calendar if one of its days does, so plain Join is enough.
  return Join(DayNumber(date.Year, date.Month, DaysInMonth(date.Year, date.Month)),
              int(MSecsPerDay - 1));
}

TDateTime StartOfTheYear(TDateTime AValue) {
  return double(DayNumber(DecodeDate(AValue).Year, 1, 1));
}

TDateTime EndOfTheYear(TDateTime AValue) {
  return Join(DayNumber(DecodeDate(AValue).Year, 12, 31), int(MSecsPerDay - 1));
}

qint64 DaysBetween(TDateTime ANow, TDateTime AThen) {
  // Counts full spans of 24 hours, not changes of date: from 23:00 to 01:00 of the next day is 0.
  // The order of the arguments does not matter.
  return std::llabs(ToLine(ANow) - ToLine(AThen)) / MSecsPerDay;
}

qint64 SecondsBetween(TDateTime ANow, TDateTime AThen) {
  return std::llabs(ToLine(ANow) - ToLine(AThen)) / 1000;
}

// --- The current moment -------------------------------------------------------------------

TDateTime NowUTC() {
  // The clock's time is taken as local time.
  return LocalToUniversal(Clock().Now());
}

TDateTime Today() {
  return DateOf(Clock().Now());
}

// --- Qt values and Unix times -------------------------------------------------------------

TDateTime QDateToDateTime(const QDate& ADate) {
  // 0 is also the day 1899-12-30, so a caller that must tell the two apart has to test the date
  // itself.
  if (!ADate.isValid())
    return 0;
  return TryEncodeDate(ADate.year(), ADate.month(), ADate.day()).value_or(0);
}

QDate DateTimeToQDate(TDateTime AValue) {
  const auto stamp = TrySplit(AValue);
  if (!stamp)
    return {};
  const TDateParts date = CivilDate(stamp->Day);
  return QDate(date.Year, date.Month, date.Day);
}

TDateTime QDateTimeToDateTime(const QDateTime& AValue) {
  if (!AValue.isValid())
    return 0;
  // The date and time are taken as they stand in the value's own zone. The two functions below
  // change the zone first.
  const auto date = TryEncodeDate(AValue.date().year(), AValue.date().month(), AValue.date().day());
  if (!date)
    return 0;
  return Join(qint64(*date), AValue.time().msecsSinceStartOfDay());
}

TDateTime QDateTimeToLocalDateTime(const QDateTime& AValue) {
  return QDateTimeToDateTime(AValue.toLocalTime());
}

TDateTime QDateTimeToUTCDateTime(const QDateTime& AValue) {
  return QDateTimeToDateTime(AValue.toUTC());
}

QDateTime DateTimeToQDateTime(TDateTime AValue, Qt::TimeSpec ASpec) {
  const auto stamp = TrySplit(AValue);
  if (!stamp)
    return {};
  const TDateParts date = CivilDate(stamp->Day);
  // ASpec says in which zone the date and time are meant; nothing is shifted.
  return QDateTime(QDate(date.Year, date.Month, date.Day),
                   QTime::fromMSecsSinceStartOfDay(stamp->MSec), ASpec);
}

TDateTime LocalToUniversal(TDateTime AValue) {
  // The shift is that of the system's time zone at that moment. A value outside the calendar
  // becomes an invalid QDateTime and ends as 0.
  return QDateTimeToUTCDateTime(DateTimeToQDateTime(AValue, Qt::LocalTime));
}

TDateTime UniversalToLocal(TDateTime AValue) {
  return QDateTimeToLocalDateTime(DateTimeToQDateTime(AValue, Qt::UTC));
}

std::optional<TDateTime> TryUnixSecondsToDateTime(qint64 ASeconds) {
  // The day number is within a few billion days of zero for any 64-bit count of seconds.
  const qint64 day = FloorDiv(ASeconds, SecsPerDay) + qint64(UnixDateDelta);
  if (day < MinDay || day > MaxDay)
    return std::nullopt;
  // For -1 second the floor gives 1969-12-31 and 86399 seconds are left, which is 23:59:59.
  return Join(day, int(ASeconds - (day - qint64(UnixDateDelta)) * SecsPerDay) * 1000);
}

qint64 DateTimeToUnixSeconds(TDateTime AValue) {
  // AValue counts as UTC. Half a second before 1970 is -500 ms, and the floor makes it -1, the
  // second that holds it.
  return FloorDiv(ToLine(AValue) - UnixDeltaMSecs, 1000);
}

// --- Texts --------------------------------------------------------------------------------

QString FormatDateTime(const QString& AFormat, TDateTime AValue, const FormatSettings& ASettings) {
  QString result;
  TDateTimeFormatter(AValue, ASettings).Append(AFormat, result);
  return result;
}

QString DateToStr(TDateTime AValue, const FormatSettings& ASettings) {
  return FormatDateTime(ASettings.ShortDateFormat, AValue, ASettings);
}

QString TimeToStr(TDateTime AValue, const FormatSettings& ASettings) {
  return FormatDateTime(ASettings.LongTimeFormat, AValue, ASettings);
}

QString DateTimeToStr(TDateTime AValue, const FormatSettings& ASettings) {
  return FormatDateTime(QStringLiteral("c"), AValue, ASettings);
}

namespace {

// AText as one of the settings' formats writes it: a date format (short, long), a time format
// (long, short), or with both a date format, blanks and a time format.
std::optional<TDateTime> ReadByFormats(QStringView AText, const FormatSettings& ASettings,
                                       bool ADate, bool ATime) {
  const auto read = [&](QStringView AFirst, QStringView ASecond) -> std::optional<TDateTime> {
    // Each try takes a new scanner, as a failed one has moved on in the text.
    const TReadParts parts = TScanner(AText).ByFormat(AFirst, ASecond, ASettings);
    // The formats must yield exactly the parts asked for; a date format that also holds a time
    // does not pass as a date.
    if (parts.Date.has_value() != ADate || parts.Time.has_value() != ATime)
      return std::nullopt;
    return ComposeDateTime(parts.Date.value_or(0), parts.Time.value_or(0));
  };
  const std::array<const QString*, 2> dates{&ASettings.ShortDateFormat, &ASettings.LongDateFormat};
  const std::array<const QString*, 2> times{&ASettings.LongTimeFormat, &ASettings.ShortTimeFormat};
  if (ADate && ATime) {
    for (const QString* date : dates) {
      for (const QString* time : times) {
        if (const auto result = read(*date, *time))
          return result;
      }
    }
    return std::nullopt;
  }
  for (const QString* format : ADate ? dates : times) {
    if (const auto result = read(*format, {}))
      return result;
  }
  return std::nullopt;
}

} // namespace

std::optional<TDateTime> TryStrToDate(QStringView AText, const FormatSettings& ASettings) {
  QString store;
  const QStringView text = WithoutFormatMarks(AText, store);
  TScanner scanner(text);
  TDateTime result = 0;
  // The scan accepts forms looser than the format, such as a date without a year. When it fails or
  // leaves text over, the whole text is matched again from its start.
  if (scanner.Date(ASettings, result) && scanner.AtEnd())
    return result;
  return ReadByFormats(text, ASettings, true, false);
}

std::optional<TDateTime> TryStrToTime(QStringView AText, const FormatSettings& ASettings) {
  QString store;
  const QStringView text = WithoutFormatMarks(AText, store);
  TScanner scanner(text);
  TDateTime result = 0;
  if (scanner.Time(ASettings, result) && scanner.AtEnd())
    return result;
  return ReadByFormats(text, ASettings, false, true);
}

std::optional<TDateTime> TryStrToDateTime(QStringView AText, const FormatSettings& ASettings) {
  // Tried in turn: plain numbers with separators, a date format, a date and a time format, and
  // last a time alone, which gives a moment on day 0.
  QString store;
  const QStringView text = WithoutFormatMarks(AText, store);
  TScanner scanner(text);
  TDateTime date = 0;
  if (scanner.Date(ASettings, date)) {
    if (scanner.AtEnd())
      return date;
    TDateTime time = 0;
    // Blanks or a single T must part the date from the time.
    if ((scanner.Blanks() || scanner.Char(u'T') || scanner.Char(u't')) &&
        scanner.Time(ASettings, time) && scanner.AtEnd())
      return ComposeDateTime(date, time);
  }
  // The locale's own shapes, such as "2021. 03. 05." or "5.03.21 г. 21:07:09 ч.".
  if (const auto result = ReadByFormats(text, ASettings, true, false))
    return result;
  if (const auto result = ReadByFormats(text, ASettings, true, true))
    return result;
  return TryStrToTime(text, ASettings);
}

// --- Fixed formats ------------------------------------------------------------------------

FormatSettings UserFormatSettings() {
  // Read once, so a change of the system's locale while the program runs is not seen here.
  static const FormatSettings user = FormatSettings::ForLocale(QLocale::system());
  return user;
}

FormatSettings DateFormatSettings(const QString& AFormat, QChar ASeparator) {
  // The user's long date format stays in place, so TryStrToDate still accepts that form besides
  // AFormat.
  FormatSettings result = UserFormatSettings();
  result.ShortDateFormat = AFormat;
  result.DateSeparator = ASeparator;
  return result;
}

FormatSettings TimeFormatSettings(const QString& AFormat, QChar ASeparator) {
  // LongTimeFormat stays the user's, and TryStrToTime tries it before AFormat.
  FormatSettings result = UserFormatSettings();
  result.ShortTimeFormat = AFormat;
  result.TimeSeparator = ASeparator;
  return result;
}

TDateTime StrToDateFmt(QStringView AText, const QString& AFormat, QChar ASeparator) {
  // An unreadable text gives 0, the same as 1899-12-30.
  return TryStrToDate(AText, DateFormatSettings(AFormat, ASeparator)).value_or(0);
}

TDateTime StrToTimeFmt(QStringView AText, const QString& AFormat, QChar ASeparator) {
  // Here 0 stands for midnight as well as for an unreadable text.
  return TryStrToTime(AText, TimeFormatSettings(AFormat, ASeparator)).value_or(0);
}

QString TimeToStrFmt(const QString& AFormat, QChar ASeparator, TDateTime ATime) {
  try {
    // Raises for a value outside the calendar, which the caller gets as an empty text.
    return FormatDateTime(AFormat, ATime, TimeFormatSettings(AFormat, ASeparator));
  } catch (const EConvertError&) {
    return {};
  }
}

TDateTime StrToDateTimeFmt(QStringView AText, const QString& ADateFormat,
                           const QString& ATimeFormat, QChar ATimeSeparator, QChar ADateSeparator) {
  // The parts are cut out by the lengths of the formats, so the text must be written at full
  // width: "05.03.2021 21:07:09" for "dd.mm.yyyy" and "hh:nn:ss" gives the first 10 and the last 8
  // characters. A part that cannot be read counts as 0.
  const TDateTime date = StrToDateFmt(AText.left(ADateFormat.size()), ADateFormat, ADateSeparator);
  const TDateTime time = StrToTimeFmt(AText.right(ATimeFormat.size()), ATimeFormat, ATimeSeparator);
  return ComposeDateTime(date, time);
}

TDateTime StrToDateTimeISO(QStringView AText) {
  const QStringView text = AText.trimmed();
  // Date and time are read apart, and one that fails counts as 0 without spoiling the other. The
  // character between them, at index 10, is not looked at.
  const auto date = TryStrToDate(text.left(10), IsoSettings());
  std::optional<TDateTime> time;
  if (text.size() > 11)
    time = TryStrToTime(WithoutZone(text.sliced(11)), IsoSettings());
  // Without a date the whole text may be a time.
  if (!time && !date)
    time = TryStrToTime(WithoutZone(text), IsoSettings());
  return ComposeDateTime(date.value_or(0), time.value_or(0));
}

std::optional<TDateTime> TryStrToDateTimeISO(QStringView AText) {
  const QStringView text = AText.trimmed();
  const auto isTimeMark = [](QChar c) { return c == u'T' || c == u't'; };
  // A leading T marks a time without a date, as in "T21:07".
  if (text.size() > 2 && isTimeMark(text[0]) && text[1].isDigit())
    return TryStrToTime(WithoutZone(text.sliced(1)), IsoSettings());
  if (text.size() < 10)
    return std::nullopt;
  const auto date = TryStrToDate(text.left(10), IsoSettings());
  // Hands back the date alone, or nullopt when the first ten characters are no date.
  if (!date || text.size() == 10)
    return date;
  if (!isTimeMark(text[10]) && text[10] != u' ')
    return std::nullopt;
  // Unlike in StrToDateTimeISO, a time that cannot be read makes the whole text fail.
  const auto time = TryStrToTime(WithoutZone(text.sliced(11)), IsoSettings());
  if (!time)
    return std::nullopt;
  return ComposeDateTime(*date, *time);
}

QString DateToDayMonthStr(bool AWithYear, TDateTime ADate) {
  const TDateParts date = DecodeDate(ADate);
  // The point is fixed and does not follow the settings: 5 March 2021 gives "05.03", or
  // "05.03.2021" with the year.
  QString result = Padded(date.Day, 2) + u'.' + Padded(date.Month, 2);
  if (AWithYear)
    result += u'.' + QString::number(date.Year);
  return result;
}
