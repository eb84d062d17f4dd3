#pragma once

// Fills the placeholders of a message text. Message texts come from editable translation files,
// so they are never handed to printf-style formatting: FormatText reads only the arguments it is
// given, and a placeholder without an argument stays in the result as written.
//
// Placeholders follow the Delphi form "%" [index ":"] ["-"] [width] ["." precision] type:
//   d  integer (precision: minimum digits)      u  unsigned integer
//   x  hexadecimal, upper case                  s  text (precision: maximum characters)
//   f  fixed, precision 2 by default            e  scientific      g  general, 15 digits
// A width or precision above 255 counts as 255.
// "%%" is a percent sign; a "%" that starts no placeholder is kept as it is. An argument of
// another kind than its placeholder asks for is written in its own natural form. Numbers always
// use "." and no grouping, whatever the locale.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <variant>

// One argument of FormatText: an integer, a real or a text.
class TFormatArg {
public:
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TFormatArg(T value) {
    if constexpr (std::is_signed_v<T>)
      FValue = int64_t(value);
    else
      FValue = uint64_t(value);
  }
  TFormatArg(double value) : FValue(value) {}
  TFormatArg(const QString& value) : FValue(value) {}
  TFormatArg(QStringView value) : FValue(value.toString()) {}
  TFormatArg(const char16_t* value) : FValue(QString::fromUtf16(value)) {}
  // UTF-8 text.
  TFormatArg(const char* value) : FValue(QString::fromUtf8(value)) {}

  using TValue = std::variant<int64_t, uint64_t, double, QString>;
  const TValue& Value() const { return FValue; }

private:
  TValue FValue;
};

QString FormatText(QStringView AFormat, std::span<const TFormatArg> AArgs);
inline QString FormatText(QStringView AFormat, std::initializer_list<TFormatArg> AArgs) {
  return FormatText(AFormat, std::span<const TFormatArg>(AArgs.begin(), AArgs.size()));
}

// The placeholders of a text, each as its argument index, ":" and the rest of the placeholder
// with letters in lower case (such as "0:d", "1:-8.2f"), sorted and without repeats. Two texts
// that answer the same list take the same arguments and give them the same room.
QStringList FormatPlaceholders(QStringView AText);
