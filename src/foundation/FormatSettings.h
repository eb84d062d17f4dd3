#pragma once

#include <QChar>
#include <QString>
#include <array>

class QLocale;

// How numbers, dates and times are shown to people: separators, formats and names. Date and
// time formats use the tokens of FormatDateTime (d, mm, yyyy, hh, nn, ss, zzz, ampm, ...).
// A default value is English with "." for decimals. Files never depend on these settings.
struct FormatSettings {
  FormatSettings();

  // The settings of ALocale; the C locale gives the defaults.
  static FormatSettings ForLocale(const QLocale& ALocale);

  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  QChar DateSeparator = u'/';
  QChar TimeSeparator = u':';
  QString ShortDateFormat = QStringLiteral("mm/dd/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  QString ShortTimeFormat = QStringLiteral("hh:nn");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QString CurrencyString = QStringLiteral("$");
  // January first.
  std::array<QString, 12> ShortMonthNames;
  std::array<QString, 12> LongMonthNames;
  // Sunday first.
  std::array<QString, 7> ShortDayNames;
  std::array<QString, 7> LongDayNames;
  // The names as they stand inside a date where the language inflects them ("5 марта"); the
  // names above otherwise. Dates are read with both.
  std::array<QString, 12> ShortMonthNamesInDate;
  std::array<QString, 12> LongMonthNamesInDate;
  std::array<QString, 7> ShortDayNamesInDate;
  std::array<QString, 7> LongDayNamesInDate;
};
