/*
 * Checks a typed number character by character while copying it to an ASCII string with "." as
 * separator, then lets std::from_chars convert that copy, so the result does not depend on the
 * locale.
 */
#include "FloatText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<double> TryTextToFloat(QStringView AText, QChar ADecimalSeparator) {
  const QStringView text = AText.trimmed();
  qsizetype pos = 0;
  bool negative = false;
  // The sign stays out of the copy, since from_chars accepts no leading "+"; it is applied to the
  // finished value.
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
    negative = text[pos++] == u'-';
  // The unsigned number in the form from_chars reads: digits, ".", digits, "e", exponent.
  std::string ascii;
  ascii.reserve(std::size_t(text.size()));
  int digits = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits)
    ascii += char(text[pos].unicode());
  if (pos < text.size() && text[pos] == ADecimalSeparator) {
    ascii += '.';
    for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits)
      ascii += char(text[pos].unicode());
  }
  // Digits on both sides of the separator count together, so ".5" and "5." pass while "." alone
  // fails.
  if (digits == 0)
    return std::nullopt;
  if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
    ascii += 'e';
    ++pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
      ascii += char(text[pos++].unicode());
    const qsizetype exponentStart = pos;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
      ascii += char(text[pos].unicode());
    if (pos == exponentStart)
      return std::nullopt;
  }
  if (pos != text.size())
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // A value too large for a double, such as "1e999", ends here as nullopt.
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
    return std::nullopt;
  return negative ? -value : value;
}
