/*
 * Builds display settings either from fixed English defaults or from a QLocale. For a locale, the
 * separators are first found in Qt's short date and time patterns; then each pattern is rewritten
 * into the tokens of FormatSettings, with those separators deciding which "/" and ":" stay live.
 * Names are copied last, in a standalone and an in-date form.
 */
#include "FormatSettings.h"

#include <QLocale>

namespace {

// Qt's pattern letters that name a part of a date or a time.
bool IsQtToken(QChar AChar) {
  // Only letters listed here let a following symbol count as a separator in SeparatorOf; "t" and
  // the AM/PM letters are not among them.
  return QStringView(u"dMyhHmsz").contains(AChar);
}

// A Qt date or time format in our tokens. "/" and ":" stay tokens only where they are the
// format's separator, so that the text written is Qt's. The time zone ("t") is left out with the
// brackets, blanks and commas around it.
QString FromQtFormat(QStringView AQtFormat, QChar ASeparator) {
  QString result;
  bool zoneDropped = false;
  const qsizetype size = AQtFormat.size();
  for (qsizetype i = 0; i < size;) {
    const QChar c = AQtFormat[i];
    if (c == u'\'') {
      // A doubled quote outside quoted text is one apostrophe, written as a quoted literal. Inside
      // quoted text the loop below does the same job, so 'o''clock' becomes "o'clock" in double
      // quotes.
      if (i + 1 < size && AQtFormat[i + 1] == u'\'') {
        result += QStringLiteral("\"'\"");
        i += 2;
        continue;
      }
      QString literal;
      qsizetype j = i + 1;
      for (; j < size; ++j) {
        if (AQtFormat[j] != u'\'')
          literal += AQtFormat[j];
        else if (j + 1 < size && AQtFormat[j + 1] == u'\'')
          literal += AQtFormat[++j];
        else
          break;
      }
      if (!literal.isEmpty())
        result += u'"' + literal + u'"';
      // Steps past the closing quote. Without one, j equals size, so i passes the end and the
      // outer loop stops.
      i = j + 1;
      continue;
    }
    if (!c.isLetter()) {
      // A "/" or ":" that is not the separator is quoted to keep it literal. With "." as time
      // separator, for example, a ":" in the pattern is written as ":" in double quotes.
      if ((c == u'/' || c == u':') && c != ASeparator)
        result += u'"' + QString(c) + u'"';
      else
        result += c;
      ++i;
      continue;
    }
    // Equal letters are handled as one run because their number carries meaning: "MMMM" must
    // become "mmmm" in one step.
    qsizetype run = 1;
    while (i + run < size && AQtFormat[i + run] == c)
      ++run;
    switch (c.unicode()) {
    case u'd':
    case u'y':
    case u's':
    case u'z':
      result += QString(run, c);
      break;
    // Qt tells months from minutes by case. Here "m" is the month and "n" the minute, so "HH:mm"
    // becomes "hh:nn" and "dd/MM" becomes "dd/mm".
    case u'M':
      result += QString(run, u'm');
      break;
    case u'm':
      result += QString(run, u'n');
      break;
    case u'h':
    case u'H':
      // Both hour letters end up as "h", with at most two of them.
      result += QString(std::min<qsizetype>(run, 2), u'h');
      break;
    case u'a':
    case u'A':
      result += QStringLiteral("ampm");
      // Takes in the "P" of "AP" or "ap", so that the pair gives a single ampm; a lone "a" gives
      // the same token.
      if (i + run < size && AQtFormat[i + run].toLower() == u'p')
        ++run;
      break;
    case u't': {
      zoneDropped = true;
      // For "HH:mm:ss (t)" the result so far is "hh:nn:ss (", and this loop cuts it back to
      // "hh:nn:ss". Quoted text ends in a double quote and so stops the cutting.
      while (!result.isEmpty() &&
             (result.back().isSpace() || result.back() == u'(' || result.back() == u'['))
        result.chop(1);
      // The bracket that closed the zone.
      qsizetype next = i + run;
      while (next < size && AQtFormat[next].isSpace())
        ++next;
      // Stretches the run over the closing bracket: for "(t)" it becomes 2, so the ")" is never
      // copied. Without a bracket the run stays as it was and the blanks after the zone are
      // handled as usual.
      if (next < size && (AQtFormat[next] == u')' || AQtFormat[next] == u']'))
        run = next + 1 - i;
      break;
    }
    default:
      // Any other letter is quoted so that it cannot be taken for a token.
      result += u'"' + QString(run, c) + u'"';
    }
    i += run;
  }
  // Only a dropped zone can leave stray blanks or commas at the ends; a pattern without a zone
  // keeps its edges untouched.
  if (zoneDropped) {
    const auto isLeftOver = [](QChar c) { return c.isSpace() || c == u','; };
    while (!result.isEmpty() && isLeftOver(result.back()))
      result.chop(1);
    while (!result.isEmpty() && isLeftOver(result.front()))
      result.remove(0, 1);
  }
  return result;
}

// The separator of a Qt format: the first punctuation or symbol that follows a part of the date
// or time, format marks (such as a right-to-left mark) passed over; ADefault when there is none.
QChar SeparatorOf(QStringView AQtFormat, QChar ADefault) {
  bool quoted = false;
  bool afterToken = false;
  for (const QChar c : AQtFormat) {
    if (c == u'\'') {
      // A doubled quote flips this twice and so leaves the state as it was. Quoted text is never
      // searched for a separator.
      quoted = !quoted;
      afterToken = false;
    } else if (quoted) {
      continue;
    } else if (IsQtToken(c)) {
      afterToken = true;
    } else if (c.category() == QChar::Other_Format) {
      continue;
    } else if (afterToken && (c.isPunct() || c.isSymbol())) {
      // The symbol must directly follow a token: "yyyy-MM-dd" gives "-" and "d. MMMM" gives ".",
      // but in "d MMMM" the blank clears afterToken and the search goes on.
      return c;
    } else {
      afterToken = false;
    }
  }
  return ADefault;
}

// The settings hold one QChar per separator while the locale answers a string, so only the first
// character is kept, or the default when the string is empty.
QChar FirstChar(const QString& AText, QChar ADefault) {
  return AText.isEmpty() ? ADefault : AText.front();
}

} // namespace

// Members are initialized in the order of their declaration, so the plain name arrays are complete
// before the InDate arrays copy them. Keep the InDate arrays declared after the others.
FormatSettings::FormatSettings()
    : ShortMonthNames{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                      QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                      QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                      QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")},
      LongMonthNames{
          QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
          QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
          QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
          QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")},
      ShortDayNames{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                    QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                    QStringLiteral("Sat")},
      LongDayNames{QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                   QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                   QStringLiteral("Thursday"), QStringLiteral("Friday"),
                   QStringLiteral("Saturday")},
      ShortMonthNamesInDate(ShortMonthNames), LongMonthNamesInDate(LongMonthNames),
      ShortDayNamesInDate(ShortDayNames), LongDayNamesInDate(LongDayNames) {}

FormatSettings FormatSettings::ForLocale(const QLocale& ALocale) {
  FormatSettings result;
  if (ALocale.language() == QLocale::C)
    return result;
  result.DecimalSeparator = FirstChar(ALocale.decimalPoint(), result.DecimalSeparator);
  result.ThousandSeparator = FirstChar(ALocale.groupSeparator(), result.ThousandSeparator);
  const QString shortDate = ALocale.dateFormat(QLocale::ShortFormat);
  const QString shortTime = ALocale.timeFormat(QLocale::ShortFormat);
  // Both separators must be known before any pattern is converted below. The long patterns use the
  // separators of the short ones, so a "/" that occurs only in the long date is quoted.
  result.DateSeparator = SeparatorOf(shortDate, result.DateSeparator);
  result.TimeSeparator = SeparatorOf(shortTime, result.TimeSeparator);
  result.ShortDateFormat = FromQtFormat(shortDate, result.DateSeparator);
  result.LongDateFormat =
      FromQtFormat(ALocale.dateFormat(QLocale::LongFormat), result.DateSeparator);
  result.ShortTimeFormat = FromQtFormat(shortTime, result.TimeSeparator);
  result.LongTimeFormat =
      FromQtFormat(ALocale.timeFormat(QLocale::LongFormat), result.TimeSeparator);
  result.TimeAMString = ALocale.amText();
  result.TimePMString = ALocale.pmText();
  result.CurrencyString = ALocale.currencySymbol();
  for (int month = 1; month <= 12; ++month) {
    // The standalone forms fill the plain arrays and the forms used within a date fill the InDate
    // arrays; swapping them would show wrong word endings in languages that inflect month names.
    result.ShortMonthNames[month - 1] = ALocale.standaloneMonthName(month, QLocale::ShortFormat);
    result.LongMonthNames[month - 1] = ALocale.standaloneMonthName(month, QLocale::LongFormat);
    result.ShortMonthNamesInDate[month - 1] = ALocale.monthName(month, QLocale::ShortFormat);
    result.LongMonthNamesInDate[month - 1] = ALocale.monthName(month, QLocale::LongFormat);
  }
  // Qt numbers the days from Monday (1) to Sunday (7).
  for (int day = 0; day < 7; ++day) {
    // Slot 0 is Sunday and takes Qt's day 7; slots 1 to 6 already match Qt's numbers.
    const int qtDay = day == 0 ? 7 : day;
    result.ShortDayNames[day] = ALocale.standaloneDayName(qtDay, QLocale::ShortFormat);
    result.LongDayNames[day] = ALocale.standaloneDayName(qtDay, QLocale::LongFormat);
    result.ShortDayNamesInDate[day] = ALocale.dayName(qtDay, QLocale::ShortFormat);
    result.LongDayNamesInDate[day] = ALocale.dayName(qtDay, QLocale::LongFormat);
  }
  return result;
}
