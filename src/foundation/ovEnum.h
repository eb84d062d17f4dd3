#pragma once

// Enumerations that know their value names. Stored files keep enumerations by name or by
// ordinal, so an enumeration is declared once, with OV_ENUM, and every reader and writer
// takes the names from here:
//
//   OV_ENUM(TPeriodType, uint8_t, ptDefault, ptBase, ptCurrent)
//
// declares `enum class TPeriodType : uint8_t { ptDefault, ptBase, ptCurrent }` and its names.
// Values are sequential from 0 (no explicit values). Use it at namespace scope.

#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace ovenum {

constexpr std::size_t Count(std::string_view all) {
  std::size_t n = 1;
  for (char c : all)
    n += c == ',';
  return n;
}

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <std::size_t N> constexpr std::array<std::string_view, N> Split(std::string_view all) {
  std::array<std::string_view, N> names{};
  std::size_t index = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] != ',')
      continue;
    std::size_t b = begin, e = i;
    while (b < e && IsBlank(all[b]))
      ++b;
    while (e > b && IsBlank(all[e - 1]))
      --e;
    names[index++] = all.substr(b, e - b);
    begin = i + 1;
  }
  return names;
}

} // namespace ovenum

#define OV_ENUM(Name, Underlying, ...)                                                             \
  enum class Name : Underlying { __VA_ARGS__ };                                                    \
  constexpr auto OvEnumNames(Name) {                                                               \
    return ::ovenum::Split<::ovenum::Count(#__VA_ARGS__)>(#__VA_ARGS__);                           \
  }

// The value names of an enumeration, split once.
template <typename E> inline constexpr auto EnumNames = OvEnumNames(E{});

template <typename E> constexpr int EnumCount() {
  return int(EnumNames<E>.size());
}

template <typename E> constexpr int EnumOrdinal(E value) {
  return int(value);
}

template <typename E> constexpr bool EnumInRange(int ordinal) {
  return ordinal >= 0 && ordinal < EnumCount<E>();
}

// The value name; the ordinal in decimal for a value outside the enumeration.
template <typename E> QString EnumName(E value) {
  const int ordinal = int(value);
  if (!EnumInRange<E>(ordinal))
    return QString::number(ordinal);
  const std::string_view name = EnumNames<E>[std::size_t(ordinal)];
  return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

template <typename E>
std::optional<E> EnumFromName(QStringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  const auto& names = EnumNames<E>;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (QLatin1StringView(names[i].data(), qsizetype(names[i].size())).compare(name, cs) == 0)
      return E(i);
  }
  return std::nullopt;
}

template <typename E> std::optional<E> EnumFromOrdinal(int ordinal) {
  if (!EnumInRange<E>(ordinal))
    return std::nullopt;
  return E(ordinal);
}
