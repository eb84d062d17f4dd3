/*
 * Reads typed numbers and writes stored ones, keeping the no-value marker apart from real input.
 */
#include "EditorNumbers.h"

#include "FloatText.h"
#include "ValueTexts.h"
#include "ovNoValue.h"

#include <limits>

std::optional<double> ReadTypedNumber(QStringView AText, const FormatSettings& AFormat) {
  // The user's own separator goes first, so it decides whenever it can read the text.
  for (const QChar separator : {AFormat.DecimalSeparator, QChar(u'.'), QChar(u',')})
    if (const std::optional<double> value = TryTextToFloat(AText, separator))
      return value;
  return std::nullopt;
}

std::optional<double> ReadNumberOrNoValue(QStringView AText, const FormatSettings& AFormat) {
  if (AText.trimmed().isEmpty())
    return NoValueFloat;
  return ReadTypedNumber(AText, AFormat);
}

std::optional<int32_t> ReadTypedInteger(QStringView AText) {
  const QStringView text = AText.trimmed();
  if (text.isEmpty())
    return 0;
  bool ok = false;
  // Read as 64 bits so that 3000000000 is seen as too large instead of wrapping. The marker is
  // refused because storing it would mean "no value".
  const qlonglong value = text.toLongLong(&ok);
  if (!ok || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max() || value == NoValue)
    return std::nullopt;
  return int32_t(value);
}

QString NumberCellText(double AValue, const FormatSettings& AFormat) {
  return AValue == NoValueFloat ? QString() : NumberText(AValue, AFormat);
}
