/*
 * Keeps a set of enumeration values as bits of one 64-bit word, where the bit number is the
 * value's ordinal. Functions that take a value turn it into a mask through Bit, while the set
 * operators combine whole words and wrap the result with FromBits.
 */
#pragma once

#include "ovEnum.h"

#include <cstdint>
#include <initializer_list>

// A set of values of an OV_ENUM enumeration (of at most 64 values), held in one word.
template <typename E> class TEnumSet {
  static_assert(EnumCount<E>() <= 64, "TEnumSet holds enumerations of up to 64 values");

public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E value : values)
      FBits |= Bit(value);
  }

  constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(E value) { FBits |= Bit(value); }
  constexpr void Exclude(E value) { FBits &= ~Bit(value); }

  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;
  friend constexpr TEnumSet operator|(TEnumSet a, TEnumSet b) {
    return FromBits(a.FBits | b.FBits);
  }
  friend constexpr TEnumSet operator&(TEnumSet a, TEnumSet b) {
    return FromBits(a.FBits & b.FBits);
  }
  friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) {
    return FromBits(a.FBits & ~b.FBits);
  }

private:
  // A value outside the enumeration is never a member.
  static constexpr uint64_t Bit(E value) {
    // Ordinal 3 gives 8. A value out of range gives 0, so Include and Exclude change nothing and
    // Contains answers false; the range check also keeps the shift below 64.
    return EnumInRange<E>(int(value)) ? uint64_t(1) << unsigned(value) : 0;
  }
  static constexpr TEnumSet FromBits(uint64_t bits) {
    TEnumSet set;
    set.FBits = bits;
    return set;
  }

  uint64_t FBits = 0;
};
