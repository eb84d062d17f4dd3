/*
 * Turns numbers into display text in two stages: the value is rounded and written by
 * QString::number with a plain point, then the separators of the format settings are put in.
 * Durations skip the decimal stage and are split into whole units. The ratio functions first
 * choose between duration and short number by the type of the ratio's sum column, and take their
 * settings from the ratio's finance object, or the user's when it has none. NaN, infinity and zero
 * are handled before any logarithm, division or rounding that they would spoil.
 */
#include "ValueTexts.h"

#include "KernelFin.h"
#include "Parameter.h"
#include "Ratio.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovFunctions.h"

#include <cmath>
#include <vector>

namespace {

QString WithSeparator(QString AText, const FormatSettings& AFormat) {
  if (AFormat.DecimalSeparator != u'.')
    AText.replace(u'.', AFormat.DecimalSeparator);
  return AText;
}

// The value rounded to APrecision significant digits.
double RoundSignificant(double AValue, int APrecision) {
  // Zero has no finite logarithm, so it leaves here along with NaN and infinity.
  if (AValue == 0 || !std::isfinite(AValue))
    return AValue;
  const double magnitude = std::floor(std::log10(std::abs(AValue)));
  // Moves the last kept digit to the units place. For 1234.5 and 3 digits the magnitude is 3 and
  // the factor 0.1, so 123.45 rounds to 123 and comes back as 1230.
  const double factor = std::pow(10.0, APrecision - 1 - magnitude);
  return std::nearbyint(AValue * factor) / factor;
}

// A fixed text ("-1234.5") with its integer digits grouped by thousands and the decimal
// separator of the settings.
QString GroupThousands(const QString& AFixed, const FormatSettings& AFormat) {
  const qsizetype point = AFixed.indexOf(u'.');
  const qsizetype end = point < 0 ? AFixed.size() : point;
  // The sign is copied first and left out of the grouping, so "-123456" does not get a separator
  // right after its minus.
  const qsizetype start = AFixed.startsWith(u'-') ? 1 : 0;
  QString result = AFixed.left(start);
  for (qsizetype i = start; i < end; ++i) {
    if (i > start && (end - i) % 3 == 0)
      result += AFormat.ThousandSeparator;
    result += AFixed[i];
  }
  if (point >= 0)
    result += AFormat.DecimalSeparator + AFixed.mid(point + 1);
  return result;
}

bool IsHmsColumn(const TRatio& ARatio) {
  const TParameter* sum = ARatio.SumParameter();
  return sum && sum->FieldType() == TFieldType::ftDurationHms;
}

const FormatSettings& RatioFormat(const TRatio& ARatio) {
  return ARatio.Fin() ? ARatio.Fin()->FormatSet() : UserFormat();
}

} // namespace

bool IsDurationRatio(const TRatio& ARatio) {
  const TParameter* sum = ARatio.SumParameter();
  return ARatio.RatioType() != TRatioType::Count && sum &&
         DurationFieldTypes.Contains(sum->FieldType());
}

QString GroupedWholeNumber(double AValue) {
  const double whole = std::nearbyint(AValue);
  const QString digits = QString::number(std::abs(whole), 'f', 0);
  // The sign is taken from the rounded value: -0.4 rounds to a zero and shows as "0", not "-0".
  QString text = whole < 0 ? QStringLiteral("-") : QString();
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      text += QChar(0x00A0);
    text += digits[i];
  }
  return text;
}

const FormatSettings& UserFormat() {
  // Built at the first call and kept until the program ends, so the reference stays valid and
  // later changes of the user's settings are not seen.
  static const FormatSettings format = UserFormatSettings();
  return format;
}

QString NumberText(double AValue, const FormatSettings& AFormat) {
  if (AValue == 0)
    return QStringLiteral("0");
  return WithSeparator(QString::number(AValue, 'g', 15), AFormat);
}

QString FormatFloatNumber(double AValue, int APrecision, int ADigits,
                          const FormatSettings& AFormat) {
  return GroupThousands(QString::number(RoundSignificant(AValue, APrecision), 'f', ADigits),
                        AFormat);
}

QString FormatCurrency(double AValue, const FormatSettings& AFormat) {
  return FormatFloatNumber(AValue, 12, 2, AFormat) + u' ' + AFormat.CurrencyString;
}

QString FormatShortNumber(double AValue, const FormatSettings& AFormat) {
  // The extra one percent moves a value to the next unit slightly early: 995 gives 1004.95, passes
  // 1000 and is written as 0.995 thousand.
  const double a = std::abs(AValue) * 1.01;
  if (std::isinf(a))
    return AValue < 0 ? QStringLiteral("-∞ ") : QStringLiteral("∞ ");
  if (std::isnan(AValue))
    return QStringLiteral("- ");
  static constexpr struct {
    double Threshold;
    const char16_t* Suffix;
  } units[] = {{1e12, u" T "}, {1e9, u" B "}, {1e6, u" M "}, {1e3, u" K "}};
  // Goes from the largest unit down, so the first threshold passed is the right one.
  for (const auto& unit : units) {
    if (a > unit.Threshold)
      return FormatSignificant(AValue / unit.Threshold, AFormat.DecimalSeparator) +
             QString::fromUtf16(unit.Suffix);
  }
  return NumberText(std::nearbyint(AValue * 100) / 100, AFormat) + u' ';
}

QString FormatRatioValue(const TRatio* ARatio, bool AAddSymbol, double AValue) {
  if (!ARatio)
    return {};
  const FormatSettings& format = RatioFormat(*ARatio);
  if (IsDurationRatio(*ARatio))
    return FormatDuration(IsHmsColumn(*ARatio), AValue, format);
  QString text = FormatShortNumber(AValue, format);
  if (AAddSymbol) {
    if (ARatio->DividedBy() != TDivideByType::None || ARatio->Func() == TRatioFunc::Percent)
      text += u'%';
    else
      text += u' ' + ARatio->GetUserSymbol();
  }
  return text;
}

QString FormatDuration(bool AHms, double AValue, const FormatSettings& AFormat) {
  if (!std::isfinite(AValue))
    return {};
  // Rounded to whole seconds before the split, so 59.6 becomes one minute and not 60 seconds. The
  // sign is put back at the end.
  const int64_t total = std::llround(std::abs(AValue));
  int64_t days = total / 86400;
  const int64_t hours = total % 86400 / 3600;
  const int64_t minutes = total % 3600 / 60;
  const int64_t seconds = total % 60;

  std::vector<QString> pairs;
  auto pair = [&pairs](const QString& number, const QString& symbol) {
    pairs.push_back(number + symbol);
  };
  if (AHms) {
    // Days are not split off here: 90000 seconds show as 25 hours. The short number ends in a
    // blank, which must go before the unit.
    if (total >= 3600)
      pair(FormatShortNumber(double(total / 3600), AFormat).trimmed(), GlobalStrings.Hours);
  } else {
    // Years count 365 days and months 30: 400 days leave 35 after the year, then one month and 5
    // days. Exactly 30 days stay days.
    if (days > 364) {
      pair(QString::number(days / 365), GlobalStrings.Years);
      days %= 365;
    }
    if (days > 30) {
      pair(QString::number(days / 30), GlobalStrings.M);
      days %= 30;
    }
    if (days > 0)
      pair(QString::number(days), GlobalStrings.D);
    if (hours > 0)
      pair(QString::number(hours), GlobalStrings.Hours);
  }
  if (minutes > 0)
    pair(QString::number(minutes), GlobalStrings.Minutes);
  if (seconds > 0)
    pair(QString::number(seconds), GlobalStrings.Seconds);

  QString text;
  // Units of zero were not added, so one day and five minutes show as just that. Further units are
  // cut off, not rounded in.
  for (std::size_t i = 0; i < pairs.size() && i < 2; ++i) {
    if (i > 0)
      text += u' ';
    text += pairs[i];
  }
  if (AValue < 0 && !text.isEmpty())
    text.prepend(u'-');
  return text;
}

QString FormatChangeArrow(double AValue, const FormatSettings& AFormat) {
  const double percent = std::abs(AValue * 100);
  QString s;
  if (std::isnan(percent)) {
    s = QStringLiteral("NAN");
  } else if (std::isinf(percent)) {
    s = QStringLiteral("INF");
  } else {
    const double rounded = RoundSignificant(percent, 4);
    if (rounded >= 10000) {
      // A change of a hundred times or more: its whole integer part.
      s = QString::number(std::trunc(std::nearbyint(percent * 100) / 100), 'f', 0);
    } else {
      // Four characters are kept by cutting: 12.37 shows as "12.3". 123.4 is cut to "123." and its
      // bare separator then becomes a blank.
      s = WithSeparator(QString::number(rounded, 'f', 2), AFormat).left(4);
      if (s.endsWith(u'.') || s.endsWith(u','))
        s = s.left(3) + u' ';
    }
  }
  // Written as a negation so that NaN, like zero, gets the upward arrow.
  QString arrow = !(AValue < 0) ? QStringLiteral("▲") : QStringLiteral("▼");
  if (s.size() < 5)
    arrow += QChar(0x00A0);
  return arrow + s + u'%';
}

QString FormatChange(const TRatio& ARatio, double ACurrent, double ABase) {
  // Tested before subtracting, as two equal infinities would give NaN.
  if (ACurrent == ABase)
    return QStringLiteral("+0");
  const double d = ACurrent - ABase;
  if (std::isnan(d))
    return QStringLiteral("-");
  const FormatSettings& format = RatioFormat(ARatio);
  QString amount;
  if (IsDurationRatio(ARatio)) {
    if (std::abs(d) < 1e12)
      amount = FormatDuration(false, d, format);
  } else {
    amount = FormatShortNumber(d, format) + ARatio.GetUserSymbol();
  }
  QString text = (d > 0 ? QStringLiteral("+") : QString()) + amount + u' ';
  // A zero base has no percentage, and a growth of more than a thousandfold is shown as infinite
  // too: from 2 to 2500, for instance.
  if (ABase == 0 || ACurrent > 1000 * ABase)
    return text + QStringLiteral("(+∞)");
  const double p = (ACurrent / ABase - 1) * 100;
  return text + u'(' + (p > 0 ? QStringLiteral("+") : QString()) +
         QString::number(std::nearbyint(p), 'f', 0) + QStringLiteral("%)");
}
