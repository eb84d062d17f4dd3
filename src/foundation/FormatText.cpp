/*
 * Writes and inspects message texts through one shared scanner. Scan splits a text into literal
 * pieces and parsed placeholders and settles the argument index of each. FormatText hands it
 * callbacks that append the pieces and the converted, padded arguments, while FormatPlaceholders
 * ignores the pieces and records each placeholder in a uniform spelling. Because both rely on the
 * same parser, they agree on what counts as a placeholder.
 */
#include "FormatText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Width and Precision stay -1 when the text names none. That differs from 0: "%.0f" writes no
// decimals, while "%f" falls back to two.
struct TPlaceholder {
  std::optional<int> Index; // explicit "n:" argument index
  bool LeftAlign = false;
  int Width = -1;
  int Precision = -1;
  char16_t Type = 0; // lower case
};

// Widths and precisions above this count as this, so that no text can ask for a huge result.
constexpr int MaxFieldSize = 255;

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Reads digits at `pos`; nothing when there are none or the number is unreasonably long.
std::optional<int> ReadNumber(QStringView text, qsizetype& pos) {
  const qsizetype begin = pos;
  int value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    // Six digits are the limit, which also keeps value well inside an int. On a seventh digit pos
    // has already moved, and callers use that to tell a number that is too long from one that is
    // absent.
    if (pos - begin >= 6)
      return std::nullopt;
    value = value * 10 + (text[pos].unicode() - u'0');
    ++pos;
  }
  if (pos == begin)
    return std::nullopt;
  return value;
}

// Parses the placeholder whose "%" stands at `percent`; on success `end` is the position after it.
std::optional<TPlaceholder> ParsePlaceholder(QStringView text, qsizetype percent, qsizetype& end) {
  TPlaceholder p;
  qsizetype pos = percent + 1;
  qsizetype save = pos;
  // A leading number may be an index or a width, and only the ":" decides. For "%5d" the 5 is
  // read, no ":" follows, and pos goes back so that the 5 is read again as the width.
  if (const std::optional<int> n = ReadNumber(text, pos);
      n && pos < text.size() && text[pos] == u':') {
    p.Index = *n;
    ++pos;
  } else {
    pos = save;
  }
  if (pos < text.size() && text[pos] == u'-') {
    p.LeftAlign = true;
    ++pos;
  }
  save = pos;
  if (const std::optional<int> n = ReadNumber(text, pos))
    p.Width = std::min(*n, MaxFieldSize);
  else if (pos != save)
    return std::nullopt;
  if (pos < text.size() && text[pos] == u'.') {
    ++pos;
    // A "." without digits means precision 0. A precision of seven digits also gives 0 here, but
    // pos then stands on the seventh digit, which is no type letter, so the placeholder is refused
    // below.
    p.Precision = std::min(ReadNumber(text, pos).value_or(0), MaxFieldSize);
  }
  if (pos >= text.size())
    return std::nullopt;
  const char16_t type = text[pos].toLower().unicode();
  switch (type) {
  case u'd':
  case u'u':
  case u'x':
  case u's':
  case u'f':
  case u'e':
  case u'g':
    p.Type = type;
    end = pos + 1;
    return p;
  default:
    return std::nullopt;
  }
}

// Walks the text: literal pieces go to onText, placeholders with their resolved argument index to
// onPlaceholder, which answers whether it wrote the placeholder.
template <typename OnText, typename OnPlaceholder>
void Scan(QStringView text, OnText onText, OnPlaceholder onPlaceholder) {
  int next = 0;
  qsizetype literal = 0;
  qsizetype pos = 0;
  while ((pos = text.indexOf(u'%', pos)) >= 0) {
    if (pos + 1 < text.size() && text[pos + 1] == u'%') {
      // The piece includes the first "%" and skips the second: "50%% off" arrives as "50%" and "
      // off".
      onText(text.sliced(literal, pos + 1 - literal));
      pos += 2;
      literal = pos;
      continue;
    }
    qsizetype end = 0;
    const std::optional<TPlaceholder> p = ParsePlaceholder(text, pos, end);
    if (!p) {
      // Only pos moves on, not literal, so the lone "%" goes out with the next literal piece.
      ++pos;
      continue;
    }
    onText(text.sliced(literal, pos - literal));
    const int index = p->Index.value_or(next);
    // An explicit index also moves the counter: "%1:s %s" takes arguments 1 and 2. This holds even
    // when the callback refuses the placeholder.
    next = index + 1;
    if (!onPlaceholder(*p, index))
      onText(text.sliced(pos, end - pos));
    pos = end;
    literal = pos;
  }
  onText(text.sliced(literal));
}

QString WithMinimumDigits(QString digits, int precision) {
  const bool negative = digits.startsWith(u'-');
  const qsizetype count = digits.size() - (negative ? 1 : 0);
  // Zeros go between the sign and the digits, and the sign does not count: "-5" with precision 3
  // becomes "-005".
  if (precision > count)
    digits.insert(negative ? 1 : 0, QString(precision - count, u'0'));
  return digits;
}

QString RealText(double value, char16_t type, int precision) {
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  switch (type) {
  case u'f':
    return QString::number(value, 'f', precision < 0 ? 2 : precision);
  case u'e':
    // Here precision counts all significant digits, whereas Qt counts those after the point, hence
    // the minus one: "%.3e" turns 1234.5 into two decimals. The default of 14 decimals gives 15
    // digits.
    return QString::number(value, 'E', precision < 0 ? 14 : std::max(precision - 1, 0));
  default:
    return QString::number(value, 'G', precision < 0 ? 15 : std::max(precision, 1));
  }
}

QString IntegerText(const TFormatArg::TValue& value, const TPlaceholder& p) {
  const int base = p.Type == u'x' ? 16 : 10;
  QString digits;
  // A negative integer keeps its sign only under "d". Under "u" and "x" its 64-bit pattern is
  // written, so -1 with "x" gives sixteen F's.
  if (const int64_t* i = std::get_if<int64_t>(&value))
    digits = p.Type == u'd' ? QString::number(*i, base) : QString::number(uint64_t(*i), base);
  else
    digits = QString::number(std::get<uint64_t>(value), base);
  return WithMinimumDigits(base == 16 ? digits.toUpper() : digits, p.Precision);
}

QString ArgumentText(const TFormatArg::TValue& value, const TPlaceholder& p) {
  if (const QString* s = std::get_if<QString>(&value))
    return p.Type == u's' && p.Precision >= 0 ? s->left(p.Precision) : *s;
  if (const double* d = std::get_if<double>(&value)) {
    // A real under "d", "u", "x" or "s" is written in general form and the placeholder's precision
    // is ignored: 2.5 under "%d" gives "2.5".
    const bool real = p.Type == u'f' || p.Type == u'e' || p.Type == u'g';
    return RealText(*d, real ? p.Type : u'g', real ? p.Precision : -1);
  }
  if (p.Type == u'd' || p.Type == u'u' || p.Type == u'x')
    return IntegerText(value, p);
  const int64_t* i = std::get_if<int64_t>(&value);
  if (p.Type == u's')
    return i ? QString::number(*i) : QString::number(std::get<uint64_t>(value));
  // An integer under a real type goes through double, so 3 under "%f" gives "3.00"; beyond 2^53
  // low digits can be rounded.
  return RealText(i ? double(*i) : double(std::get<uint64_t>(value)), p.Type, p.Precision);
}

} // namespace

QString FormatText(QStringView AFormat, std::span<const TFormatArg> AArgs) {
  QString result;
  result.reserve(AFormat.size() + 16 * qsizetype(AArgs.size()));
  Scan(
      AFormat, [&](QStringView piece) { result += piece; },
      [&](const TPlaceholder& p, int index) {
        // Answering false makes Scan copy the placeholder's own text into the result.
        if (index < 0 || std::size_t(index) >= AArgs.size())
          return false;
        const QString text = ArgumentText(AArgs[std::size_t(index)].Value(), p);
        // Without a width this is negative and nothing is padded. Text longer than the width is
        // never cut.
        const qsizetype pad = p.Width - text.size();
        if (pad > 0 && !p.LeftAlign)
          result += QString(pad, u' ');
        result += text;
        if (pad > 0 && p.LeftAlign)
          result += QString(pad, u' ');
        return true;
      });
  return result;
}

QStringList FormatPlaceholders(QStringView AText) {
  QStringList result;
  Scan(
      AText, [](QStringView) {},
      [&](const TPlaceholder& p, int index) {
        // The resolved index is written even when the text left it out, so "%s" and "%0:s" both
        // list as "0:s". A width of 300 lists as 255, since the parser has already capped it.
        QString placeholder = QString::number(index) + u':';
        if (p.LeftAlign)
          placeholder += u'-';
        if (p.Width >= 0)
          placeholder += QString::number(p.Width);
        if (p.Precision >= 0)
          placeholder += u'.' + QString::number(p.Precision);
        result += placeholder + QChar(p.Type);
        return true;
      });
  // This is text order, so "10:s" comes before "2:s". It is enough for comparing two lists.
  result.sort();
  result.removeDuplicates();
  return result;
}
