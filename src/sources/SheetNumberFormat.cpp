/*
 * Turns a cell's number or text into the string its number format code describes. A code is split
 * into sections, the value's sign picks one, and the section is scanned for date letters; the
 * answer decides how Tokenize reads it and whether FormatDateSection or FormatNumberSection walks
 * the tokens. Values that these cannot show fall back to FormatGeneral. No state is kept between
 * calls, but SplitSections, SectionIsDateTime and Tokenize each skip quotes, escapes and brackets
 * on their own, so a change to one of those rules concerns all three.
 */
#include "SheetNumberFormat.h"

#include "ovDateUtils.h"

#include <QStringList>
#include <cmath>
#include <vector>

namespace {

// 9999-12-31 in the 1900 system.
constexpr double LastSerial = 2958465;
// Days from 1899-12-30 to 1904-01-01.
constexpr double Date1904Offset = 1462;

enum class TTokenKind {
  Literal,
  Placeholder, // Text holds '0', '#' or '?'
  Point,
  Comma,
  Percent,
  Exponent, // Text holds the sign character
  Slash,
  At,
  General,
  Year,
  Month,
  Minute,
  Day,
  Hour,
  Second,
  FracSecond,
  ElapsedHour,
  ElapsedMinute,
  ElapsedSecond,
  AmPm, // Text holds the two designators, "AM" "PM" or as written
};

struct TToken {
  TTokenKind Kind;
  QString Text = {};
  // The length of the run in the code, such as 4 for "yyyy"; it selects the padding or the form of
  // a name. Kinds without a run keep 1.
  int Count = 1;
};

// The sections of a code, split at the semicolons outside quotes, escapes and brackets.
QStringList SplitSections(const QString& ACode) {
  QStringList sections;
  QString current;
  bool quoted = false;
  bool bracket = false;
  for (qsizetype i = 0; i < ACode.size(); ++i) {
    const QChar c = ACode[i];
    // The backslash is kept with its character so that Tokenize still sees the escape; "\;"
    // therefore stays inside its section. Inside quotes a backslash is an ordinary character.
    if (!quoted && !bracket && c == u'\\' && i + 1 < ACode.size()) {
      current += c;
      current += ACode[++i];
      continue;
    }
    if (c == u'"' && !bracket)
      quoted = !quoted;
    else if (!quoted && c == u'[')
      bracket = true;
    else if (!quoted && c == u']')
      bracket = false;
    else if (!quoted && !bracket && c == u';') {
      sections << current;
      current.clear();
      continue;
    }
    current += c;
  }
  // Added even when empty, so the list has at least one entry and callers may take front(): "0;"
  // gives "0" and an empty section.
  sections << current;
  return sections;
}

int RunLength(const QString& AText, qsizetype AStart, QChar AChar) {
  qsizetype end = AStart;
  // The text is lowered but AChar is not, so callers must pass a lower-case letter: "MMM" with 'm'
  // gives 3.
  while (end < AText.size() && AText[end].toLower() == AChar)
    ++end;
  return int(end - AStart);
}

bool IsAllOf(const QString& AText, QChar AChar) {
  return !AText.isEmpty() && RunLength(AText, 0, AChar) == AText.size();
}

// Whether a section shows a date or a time: a date or time letter, or an elapsed-time bracket,
// outside quotes and escapes. "General" and the exponent "E" are no date letters.
bool SectionIsDateTime(const QString& ASection) {
  for (qsizetype i = 0; i < ASection.size(); ++i) {
    const QChar c = ASection[i].toLower();
    if (c == u'"') {
      const qsizetype close = ASection.indexOf(u'"', i + 1);
      i = close < 0 ? ASection.size() : close;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      // These signs take the next character with them, so the d in "_d" is no day.
      ++i;
    } else if (c == u'[') {
      const qsizetype close = ASection.indexOf(u']', i + 1);
      const QString inner = ASection.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
      // Only a bracket made wholly of h, of m or of s counts: "[hh]" is elapsed time, while
      // "[Red]" is passed over although it holds a d.
      if (IsAllOf(inner, u'h') || IsAllOf(inner, u'm') || IsAllOf(inner, u's'))
        return true;
      i = close < 0 ? ASection.size() : close;
    } else if (ASection.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
      i += 6;
    } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
      return true;
    }
  }
  return false;
}

// The tokens of one section; date letters are read only in a date section, and a month run
// next to hours or seconds becomes minutes.
std::vector<TToken> Tokenize(const QString& ASection, bool ADateSection) {
  std::vector<TToken> tokens;
  auto literal = [&](const QString& AText) {
    if (!tokens.empty() && tokens.back().Kind == TTokenKind::Literal)
      tokens.back().Text += AText;
    else
      tokens.push_back({TTokenKind::Literal, AText});
  };
  for (qsizetype i = 0; i < ASection.size(); ++i) {
    const QChar c = ASection[i];
    const QChar lower = c.toLower();
    if (c == u'"') {
      const qsizetype close = ASection.indexOf(u'"', i + 1);
      literal(ASection.mid(i + 1, close < 0 ? -1 : close - i - 1));
      i = close < 0 ? ASection.size() : close;
    } else if (c == u'\\') {
      if (i + 1 < ASection.size())
        literal(ASection.mid(++i, 1));
    } else if (c == u'_') {
      ++i;
      literal(QStringLiteral(" "));
    } else if (c == u'*') {
      ++i;
    } else if (c == u'[') {
      // In "[$€-407]" the text between the dollar sign and the dash is shown, here "€"; "[$-409]"
      // adds an empty literal.
      const qsizetype close = ASection.indexOf(u']', i + 1);
      const QString inner = ASection.mid(i + 1, close < 0 ? -1 : close - i - 1);
      i = close < 0 ? ASection.size() : close;
      const int count = int(inner.size());
      if (IsAllOf(inner.toLower(), u'h'))
        tokens.push_back({TTokenKind::ElapsedHour, {}, count});
      else if (IsAllOf(inner.toLower(), u'm'))
        tokens.push_back({TTokenKind::ElapsedMinute, {}, count});
      else if (IsAllOf(inner.toLower(), u's'))
        tokens.push_back({TTokenKind::ElapsedSecond, {}, count});
      else if (inner.startsWith(u'$'))
        literal(inner.mid(1).section(u'-', 0, 0)); // currency symbol and locale
      // Colours, conditions and locales show nothing.
    } else if (ASection.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
      tokens.push_back({TTokenKind::General});
      i += 6;
    } else if (c == u'@') {
      tokens.push_back({TTokenKind::At});
    } else if (ADateSection) {
      // Tested before the letters below; otherwise the M of "AM/PM" would be read as a month.
      if (ASection.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
        tokens.push_back({TTokenKind::AmPm, ASection.mid(i, 2) + u'|' + ASection.mid(i + 3, 2)});
        i += 4;
      } else if (ASection.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
        tokens.push_back({TTokenKind::AmPm, ASection.mid(i, 1) + u'|' + ASection.mid(i + 2, 1)});
        i += 2;
      } else if (lower == u'y' || lower == u'e' || lower == u'm' || lower == u'd' ||
                 lower == u'h' || lower == u's') {
        const int count = RunLength(ASection, i, lower);
        const TTokenKind kind = lower == u'y' || lower == u'e' ? TTokenKind::Year
                                : lower == u'm'                ? TTokenKind::Month
                                : lower == u'd'                ? TTokenKind::Day
                                : lower == u'h'                ? TTokenKind::Hour
                                                               : TTokenKind::Second;
        tokens.push_back({kind, {}, lower == u'e' ? 4 : count});
        i += count - 1;
      } else if (c == u'.' && i + 1 < ASection.size() && ASection[i + 1] == u'0') {
        // Only a point followed by a zero starts a fraction of a second: "ss.00" gives Count 2,
        // while the points of "dd.mm.yyyy" stay literals.
        const int count = RunLength(ASection, i + 1, u'0');
        tokens.push_back({TTokenKind::FracSecond, {}, count});
        i += count;
      } else {
        literal(QString(c));
      }
    } else if (c == u'0' || c == u'#' || c == u'?') {
      tokens.push_back({TTokenKind::Placeholder, QString(c)});
    } else if (c == u'.') {
      tokens.push_back({TTokenKind::Point});
    } else if (c == u',') {
      tokens.push_back({TTokenKind::Comma});
    } else if (c == u'%') {
      tokens.push_back({TTokenKind::Percent});
    } else if (c == u'/') {
      tokens.push_back({TTokenKind::Slash});
    } else if (lower == u'e' && i + 1 < ASection.size() &&
               (ASection[i + 1] == u'+' || ASection[i + 1] == u'-')) {
      // The sign belongs to the exponent mark and is consumed with it; an E without a sign is
      // shown as a plain letter.
      tokens.push_back({TTokenKind::Exponent, ASection.mid(++i, 1)});
    } else {
      literal(QString(c));
    }
  }
  // A month run after hours or before seconds means minutes.
  auto isTimeUnit = [](TTokenKind AKind, bool ABefore) {
    return ABefore ? AKind == TTokenKind::Hour || AKind == TTokenKind::ElapsedHour
                   : AKind == TTokenKind::Second || AKind == TTokenKind::ElapsedSecond;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].Kind != TTokenKind::Month || tokens[i].Count > 2)
      continue;
    // Looks past literals, so the colon in "h:mm" does not hide the hour. In "mm:ss" the second
    // that follows decides; in "dd.mm.yyyy" neither neighbour is a time, and the run stays a
    // month.
    auto neighbour = [&](int AStep) -> std::optional<TTokenKind> {
      for (auto j = ptrdiff_t(i) + AStep; j >= 0 && j < ptrdiff_t(tokens.size()); j += AStep)
        if (tokens[size_t(j)].Kind != TTokenKind::Literal)
          return tokens[size_t(j)].Kind;
      return std::nullopt;
    };
    const auto before = neighbour(-1);
    const auto after = neighbour(1);
    if ((before && isTimeUnit(*before, true)) || (after && isTimeUnit(*after, false)))
      tokens[i].Kind = TTokenKind::Minute;
  }
  return tokens;
}

QString Padded(qint64 AValue, int AWidth) {
  // Longer numbers are not cut: 123 with width 2 stays "123", which elapsed hours depend on.
  return QString::number(AValue).rightJustified(AWidth, u'0');
}

QString Grouped(const QString& ADigits, QChar ASeparator) {
  QString result;
  // Leading blanks come from unfilled "?" placeholders. No separator is put before the first
  // digit, so "123456" gives "123,456" when the separator is a comma.
  const qsizetype firstDigit = ADigits.size() - ADigits.trimmed().size();
  for (qsizetype i = 0; i < ADigits.size(); ++i) {
    const qsizetype fromRight = ADigits.size() - i;
    if (i > firstDigit && fromRight % 3 == 0)
      result += ASeparator;
    result += ADigits[i];
  }
  return result;
}

QString FormatGeneral(double AValue, const FormatSettings& ASettings) {
  // No sheet holds such a number; a damaged file may.
  if (!std::isfinite(AValue))
    return QStringLiteral("#NUM!");
  if (AValue == 0)
    return QStringLiteral("0");
  const double magnitude = std::fabs(AValue);
  QString text;
  // Outside this range the number is shown in exponent form with up to 15 significant digits:
  // 1.5e20 becomes "1.5E+20". Zeros are stripped from the mantissa alone, so those of the exponent
  // survive.
  if (magnitude >= 1e15 || magnitude < 1e-9) {
    text = QString::number(AValue, 'E', 14);
    const qsizetype e = text.indexOf(u'E');
    QString mantissa = text.left(e);
    while (mantissa.endsWith(u'0'))
      mantissa.chop(1);
    if (mantissa.endsWith(u'.'))
      mantissa.chop(1);
    QString exponent = text.mid(e + 1); // sign and at least two digits
    text = mantissa + u'E' + exponent;
  } else {
    // Sets the decimals so that integer and decimal digits together make 15: 1234.5 has 4 integer
    // digits and gets 11 decimals, then loses its trailing zeros. Values below 1 count one integer
    // digit.
    const int integerDigits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    text = QString::number(AValue, 'f', std::max(0, 15 - integerDigits));
    if (text.contains(u'.')) {
      while (text.endsWith(u'0'))
        text.chop(1);
      if (text.endsWith(u'.'))
        text.chop(1);
    }
    if (text == QLatin1String("-0"))
      text = QStringLiteral("0");
  }
  // QString::number writes a point whatever the locale, and the stripping above looks for it, so
  // the settings' separator is put in last.
  text.replace(u'.', ASettings.DecimalSeparator);
  return text;
}

QString FormatDateSection(double AValue, const std::vector<TToken>& ATokens, bool ADate1904,
                          const FormatSettings& ASettings) {
  int fracDigits = 0;
  bool twelveHour = false;
  for (const TToken& token : ATokens) {
    if (token.Kind == TTokenKind::FracSecond)
      fracDigits = std::max(fracDigits, std::min(token.Count, 3));
    twelveHour = twelveHour || token.Kind == TTokenKind::AmPm;
  }
  // Rounded to the precision shown, in milliseconds.
  const double unit = std::pow(10.0, 3 - fracDigits);
  // Rounding before the split lets a carry run through all units: 23:59:59.6 shown without a
  // fraction becomes 00:00:00 of the next day. Without fraction digits the unit is 1000 ms, also
  // for a code like "h:mm" that shows no seconds.
  const double totalMSec = std::round(AValue * double(MSecsPerDay) / unit) * unit;
  const double serial = totalMSec / double(MSecsPerDay);
  const std::optional<TDateTime> moment = SheetSerialToDateTime(serial, ADate1904);
  if (!moment)
    return FormatGeneral(AValue, ASettings);
  const TDateParts date = DecodeDate(*moment);
  const qint64 msecOfDay = qint64(totalMSec) % MSecsPerDay;
  const int hour = int(msecOfDay / 3600000);
  const int minute = int(msecOfDay / 60000 % 60);
  const int second = int(msecOfDay / 1000 % 60);
  const int msec = int(msecOfDay % 1000);
  const int weekday = DayOfWeekSundayFirst(*moment) - 1;
  QString text;
  for (const TToken& token : ATokens) {
    switch (token.Kind) {
    case TTokenKind::Year:
      text += token.Count <= 2 ? Padded(date.Year % 100, 2) : Padded(date.Year, 4);
      break;
    // For May, one m gives "5" and two give "05"; three and four give the short and the long name,
    // five or more the first letter of the long name.
    case TTokenKind::Month:
      if (token.Count <= 2)
        text += Padded(date.Month, token.Count);
      else if (token.Count == 3)
        text += ASettings.ShortMonthNames[size_t(date.Month - 1)];
      else if (token.Count == 4)
        text += ASettings.LongMonthNames[size_t(date.Month - 1)];
      else
        text += ASettings.LongMonthNames[size_t(date.Month - 1)].left(1);
      break;
    case TTokenKind::Day:
      if (token.Count <= 2)
        text += Padded(date.Day, token.Count);
      else if (token.Count == 3)
        text += ASettings.ShortDayNames[size_t(weekday)];
      else
        text += ASettings.LongDayNames[size_t(weekday)];
      break;
    case TTokenKind::Hour:
      text +=
          Padded(twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(token.Count, 2));
      break;
    case TTokenKind::Minute:
      text += Padded(minute, std::min(token.Count, 2));
      break;
    case TTokenKind::Second:
      text += Padded(second, std::min(token.Count, 2));
      break;
    case TTokenKind::FracSecond:
      // The milliseconds are padded first so that 7 ms reads "007"; taking Count characters from
      // the left then drops the lower digits, and a longer run still shows three.
      text += ASettings.DecimalSeparator + Padded(msec, 3).left(token.Count);
      break;
    case TTokenKind::ElapsedHour:
      // Elapsed units count the whole value and do not wrap at a day: 1.5 gives 36 hours.
      text += Padded(qint64(totalMSec) / 3600000, token.Count);
      break;
    case TTokenKind::ElapsedMinute:
      text += Padded(qint64(totalMSec) / 60000, token.Count);
      break;
    case TTokenKind::ElapsedSecond:
      text += Padded(qint64(totalMSec) / 1000, token.Count);
      break;
    case TTokenKind::AmPm:
      text += token.Text.section(u'|', hour < 12 ? 0 : 1, hour < 12 ? 0 : 1);
      break;
    case TTokenKind::Literal:
      text += token.Text;
      break;
    default:
      break;
    }
  }
  return text;
}

// The digits of a non-negative value with a given number of decimals: integer part (empty for
// zero) and decimal part.
std::pair<QString, QString> FixedDigits(double AValue, int ADecimals) {
  // The decimals are rounded here, so 0.996 with two of them gives "1" and "00". A zero integer
  // part is emptied to let "#" show nothing, while a "0" placeholder puts the zero back.
  const QString text = QString::number(AValue, 'f', ADecimals);
  const qsizetype point = text.indexOf(u'.');
  QString integer = point < 0 ? text : text.left(point);
  if (integer == QLatin1String("0"))
    integer.clear();
  return {integer, point < 0 ? QString() : text.mid(point + 1)};
}

QString FormatNumberSection(double AValue, const std::vector<TToken>& ATokens,
                            const FormatSettings& ASettings) {
  // Where the parts of the number lie among the tokens.
  size_t pointAt = ATokens.size();
  size_t exponentAt = ATokens.size();
  int percents = 0;
  for (size_t i = 0; i < ATokens.size(); ++i) {
    switch (ATokens[i].Kind) {
    case TTokenKind::Point:
      pointAt = std::min(pointAt, i);
      break;
    case TTokenKind::Exponent:
      exponentAt = std::min(exponentAt, i);
      break;
    case TTokenKind::Percent:
      ++percents;
      break;
    case TTokenKind::Slash:
    case TTokenKind::General:
    case TTokenKind::At:
      return FormatGeneral(AValue, ASettings);
    default:
      break;
    }
  }
  // Without a point the integer part ends at the exponent, or at the end of the tokens when there
  // is none either, so a placeholder before pointAt belongs to the integer part.
  pointAt = std::min(pointAt, exponentAt);
  std::vector<size_t> integerPlaces, decimalPlaces, exponentPlaces;
  for (size_t i = 0; i < ATokens.size(); ++i) {
    if (ATokens[i].Kind != TTokenKind::Placeholder)
      continue;
    (i < pointAt ? integerPlaces : i < exponentAt ? decimalPlaces : exponentPlaces).push_back(i);
  }
  // A comma between integer placeholders groups thousands; commas right after the last one
  // scale by a thousand each; any other comma is shown.
  bool grouping = false;
  std::vector<bool> commaShown(ATokens.size(), false);
  // Each percent sign multiplies by 100: 0.125 with "0.0%" shows "12.5%".
  double value = AValue * std::pow(100.0, percents);
  for (size_t i = 0; i < ATokens.size(); ++i) {
    if (ATokens[i].Kind != TTokenKind::Comma)
      continue;
    // In "#,##0," the first comma has places on both sides and groups; the second has none after
    // it and divides by 1000, so 1234567 shows "1,235".
    const bool afterPlace = !integerPlaces.empty() && integerPlaces.front() < i;
    const bool beforePlace = !integerPlaces.empty() && integerPlaces.back() > i;
    if (afterPlace && beforePlace)
      grouping = true;
    else if (afterPlace && i < pointAt)
      value /= 1000;
    else
      commaShown[i] = true;
  }
  const bool scientific = exponentAt < ATokens.size();
  int exponent = 0;
  const int decimals = int(decimalPlaces.size());
  if (scientific && value != 0) {
    const int integerCount = std::max<int>(1, int(integerPlaces.size()));
    bool engineering = false;
    // Several integer places with a "#" among them ask for an exponent in multiples of their
    // number: "##0.0E+0" shows 12345 as "12.3E+3".
    for (size_t place : integerPlaces)
      engineering = engineering || (integerCount > 1 && ATokens[place].Text == u"#");
    exponent = int(std::floor(std::log10(value)));
    // Dividing as a double and taking the floor rounds negative exponents down: -2 with three
    // places gives -3, so 0.012 becomes 12E-3. Otherwise all integer places are to be filled, so
    // two places take one off the exponent.
    exponent = engineering ? int(std::floor(double(exponent) / integerCount)) * integerCount
                           : exponent - (integerCount - 1);
    const double mantissa = value / std::pow(10.0, exponent);
    const double rounded =
        std::round(mantissa * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    // Rounding may add a digit: 9.996 with "0.00E+00" rounds to 10.00, so the exponent goes up by
    // one and the result is "1.00E+01" instead of "10.00E+00".
    if (!engineering && rounded >= std::pow(10.0, integerCount))
      ++exponent;
    value = value / std::pow(10.0, exponent);
  }
  auto [integerDigits, decimalDigits] = FixedDigits(value, decimals);

  // Integer digits fill the placeholders from the right; the first takes what is left over.
  std::vector<QString> integerTexts(integerPlaces.size());
  // With "000", 7 becomes "007"; with a single "0", 1234 goes whole into that place. One text per
  // placeholder keeps the literals between them in position: 5551234 with "000-0000" gives
  // "555-1234".
  for (size_t k = integerPlaces.size(); k-- > 0;) {
    const size_t fromRight = integerPlaces.size() - 1 - k;
    const QString type = ATokens[integerPlaces[k]].Text;
    if (fromRight < size_t(integerDigits.size()))
      integerTexts[k] = integerDigits[integerDigits.size() - 1 - qsizetype(fromRight)];
    else
      integerTexts[k] = type == u"0"   ? QStringLiteral("0")
                        : type == u"?" ? QStringLiteral(" ")
                                       : QString();
    if (k == 0 && integerDigits.size() > qsizetype(integerPlaces.size()))
      integerTexts[k].prepend(
          integerDigits.left(integerDigits.size() - qsizetype(integerPlaces.size())));
  }
  if (grouping && !integerTexts.empty()) {
    // Separators are counted over the whole number, so the texts are gathered into the first place
    // and the others are left empty.
    QString all;
    for (QString& text : integerTexts)
      all += std::exchange(text, QString());
    integerTexts.front() = Grouped(all, ASettings.ThousandSeparator);
  }
  // Decimal digits fill from the left; trailing zeros show as the placeholder asks.
  qsizetype lastSignificant = decimalDigits.size() - 1;
  while (lastSignificant >= 0 && decimalDigits[lastSignificant] == u'0')
    --lastSignificant;
  const QString exponentDigits = QString::number(std::abs(exponent));
  // Only zeros set a least width: exponent 4 shows as "04" for "E+00", and 12 stays "12" for
  // "E+0".
  int zeroExponentPlaces = 0;
  for (size_t place : exponentPlaces)
    zeroExponentPlaces += ATokens[place].Text == u"0" ? 1 : 0;

  QString text;
  size_t integerIndex = 0, decimalIndex = 0, exponentIndex = 0;
  for (size_t i = 0; i < ATokens.size(); ++i) {
    const TToken& token = ATokens[i];
    switch (token.Kind) {
    case TTokenKind::Literal:
      text += token.Text;
      break;
    case TTokenKind::Percent:
      text += u'%';
      break;
    case TTokenKind::Comma:
      if (commaShown[i])
        text += u',';
      break;
    case TTokenKind::Point:
      // Only the point that ends the integer part is shown, and it stays even when no decimal
      // follows: 2 with "0.##" gives "2.".
      if (i == pointAt)
        text += ASettings.DecimalSeparator;
      break;
    case TTokenKind::Exponent:
      text += u'E';
      if (exponent < 0)
        text += u'-';
      else if (token.Text == u"+")
        text += u'+';
      break;
    case TTokenKind::Placeholder:
      if (i < pointAt) {
        text += integerTexts[integerIndex++];
      } else if (i < exponentAt) {
        const qsizetype at = qsizetype(decimalIndex++);
        if (at <= lastSignificant || token.Text == u"0")
          text += decimalDigits[at];
        else if (token.Text == u"?")
          text += u' ';
      } else {
        // The first exponent placeholder takes the digits the others leave over.
        const size_t remaining = exponentPlaces.size() - exponentIndex++;
        if (remaining == exponentPlaces.size())
          text += exponentDigits.rightJustified(zeroExponentPlaces, u'0');
      }
      break;
    default:
      break;
    }
  }
  return text;
}

QString EscapedLiteral(QChar AChar) {
  return QStringLiteral("\\") + AChar;
}

// The settings' short date (tokens of FormatDateTime) as a number format code.
QString ShortDateCode(const FormatSettings& ASettings) {
  // Characters other than d, m and y are escaped so that they are shown as they are. A slash
  // stands for the settings' separator: "dd/mm/yyyy" with a point as separator gives
  // "dd\.mm\.yyyy".
  QString code;
  for (const QChar c : ASettings.ShortDateFormat) {
    const QChar lower = c.toLower();
    if (lower == u'd' || lower == u'm' || lower == u'y')
      code += lower;
    else
      code += EscapedLiteral(c == u'/' ? ASettings.DateSeparator : c);
  }
  return code;
}

} // namespace

QString BuiltInNumberFormat(int AId, const FormatSettings& ASettings) {
  // Quoted so that letters or signs in the currency text are not read as format codes.
  const QString currency = u'"' + ASettings.CurrencyString + u'"';
  switch (AId) {
  case 0:
    return QStringLiteral("General");
  case 1:
    return QStringLiteral("0");
  case 2:
    return QStringLiteral("0.00");
  case 3:
    return QStringLiteral("#,##0");
  case 4:
    return QStringLiteral("#,##0.00");
  case 5:
    return currency + QStringLiteral("#,##0_);(") + currency + QStringLiteral("#,##0)");
  case 6:
    return currency + QStringLiteral("#,##0_);[Red](") + currency + QStringLiteral("#,##0)");
  case 7:
    return currency + QStringLiteral("#,##0.00_);(") + currency + QStringLiteral("#,##0.00)");
  case 8:
    return currency + QStringLiteral("#,##0.00_);[Red](") + currency + QStringLiteral("#,##0.00)");
  case 9:
    return QStringLiteral("0%");
  case 10:
    return QStringLiteral("0.00%");
  case 11:
    return QStringLiteral("0.00E+00");
  case 12:
    return QStringLiteral("# ?/?");
  case 13:
    return QStringLiteral("# ?\?/??");
  case 14:
    return ShortDateCode(ASettings);
  case 15:
    return QStringLiteral("d-mmm-yy");
  case 16:
    return QStringLiteral("d-mmm");
  case 17:
    return QStringLiteral("mmm-yy");
  case 18:
    return QStringLiteral("h:mm AM/PM");
  case 19:
    return QStringLiteral("h:mm:ss AM/PM");
  case 20:
    return QStringLiteral("h:mm");
  case 21:
    return QStringLiteral("h:mm:ss");
  case 22:
    return ShortDateCode(ASettings) + QStringLiteral(" h:mm");
  case 37:
    return QStringLiteral("#,##0 ;(#,##0)");
  case 38:
    return QStringLiteral("#,##0 ;[Red](#,##0)");
  case 39:
    return QStringLiteral("#,##0.00;(#,##0.00)");
  case 40:
    return QStringLiteral("#,##0.00;[Red](#,##0.00)");
  case 41:
    // The four sections are for positive, negative, zero and text; a zero shows as " - ".
    return QStringLiteral("_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)");
  case 42:
    return QStringLiteral("_(") + currency + QStringLiteral("* #,##0_);_(") + currency +
           QStringLiteral("* (#,##0);_(") + currency + QStringLiteral("* \"-\"_);_(@_)");
  case 43:
    return QStringLiteral("_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)");
  case 44:
    return QStringLiteral("_(") + currency + QStringLiteral("* #,##0.00_);_(") + currency +
           QStringLiteral("* (#,##0.00);_(") + currency + QStringLiteral("* \"-\"??_);_(@_)");
  case 45:
    return QStringLiteral("mm:ss");
  case 46:
    return QStringLiteral("[h]:mm:ss");
  case 47:
    return QStringLiteral("mm:ss.0");
  case 48:
    return QStringLiteral("##0.0E+0");
  case 49:
    return QStringLiteral("@");
  default:
    return {};
  }
}

bool NumberFormatIsDateTime(const QString& ACode) {
  // Only the first section decides; date letters in a later one do not count.
  return SectionIsDateTime(SplitSections(ACode).front());
}

std::optional<TDateTime> SheetSerialToDateTime(double ASerial, bool ADate1904) {
  if (!std::isfinite(ASerial) || ASerial < 0)
    return std::nullopt;
  // The 1900 system counts a 29 February 1900, which did not exist, as serial 60, so the serials
  // before 61 lie one day behind TDateTime: serial 1 becomes 2, which is 1900-01-01. Serials 60
  // and 61 both give 1 March.
  const TDateTime moment = ADate1904      ? ASerial + Date1904Offset
                           : ASerial < 61 ? ASerial + 1
                                          : ASerial;
  // Compared after the shift and against the midnight that follows, so a time of day on the last
  // date is still accepted.
  if (moment >= LastSerial + 1)
    return std::nullopt;
  return moment;
}

QString FormatSheetNumber(double AValue, const QString& ACode, bool ADate1904,
                          const FormatSettings& ASettings) {
  if (!std::isfinite(AValue))
    return FormatGeneral(AValue, ASettings);
  const QStringList sections = SplitSections(ACode);
  qsizetype index = 0;
  // A negative number goes to the second section without a minus, as that section brings its own
  // sign: -5 with "0;(0)" gives "(5)". With a single section signShown puts the minus in front,
  // giving "-5".
  if (AValue < 0 && sections.size() >= 2)
    index = 1;
  else if (AValue == 0 && sections.size() >= 3)
    index = 2;
  const QString& section = sections[index];
  const bool signShown = AValue < 0 && index == 0;
  const double magnitude = index == 1 ? -AValue : AValue;
  if (SectionIsDateTime(section)) {
    // SheetSerialToDateTime has no moment for a negative serial, so the value is shown as a plain
    // number with its sign.
    if (AValue < 0)
      return FormatGeneral(AValue, ASettings);
    return FormatDateSection(magnitude, Tokenize(section, true), ADate1904, ASettings);
  }
  const std::vector<TToken> tokens = Tokenize(section, false);
  const bool general = tokens.size() == 1 && tokens.front().Kind == TTokenKind::General;
  if (section.trimmed().isEmpty() || general)
    return FormatGeneral(AValue, ASettings);
  const QString text = FormatNumberSection(std::fabs(magnitude), tokens, ASettings);
  return signShown ? u'-' + text : text;
}

QString FormatSheetText(const QString& AText, const QString& ACode) {
  const QStringList sections = SplitSections(ACode);
  // Text has a section of its own only as the fourth, or as a lone one with "@"; with two or three
  // sections it is shown unchanged.
  if (sections.size() < 4 && !(sections.size() == 1 && sections.front().contains(u'@')))
    return AText;
  QString text;
  // Only literals and "@" show; a fourth section without "@" hides the cell's text.
  for (const TToken& token : Tokenize(sections.size() >= 4 ? sections[3] : sections.front(), false))
    if (token.Kind == TTokenKind::Literal)
      text += token.Text;
    else if (token.Kind == TTokenKind::At)
      text += AText;
  return text;
}
