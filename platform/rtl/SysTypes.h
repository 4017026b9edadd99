// The runtime's basic types: fixed-width integers under the names the
// libraries use, and sets over enumerations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace rtl {

using Integer = int32_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using Word = uint16_t;
using SmallInt = int16_t;
using ShortInt = int8_t;
using Byte = uint8_t;
using LongWord = uint32_t;
using LongInt = int32_t;
using Boolean = bool;
using NativeInt = intptr_t;
using NativeUInt = uintptr_t;
using Single = float;
using Double = double;
using Extended = long double;
using TDateTime = double;  // days since 1899-12-30, fraction is the time of day
using Currency = int64_t;  // scaled by 10000, as the framework keeps it

// A set over an enumeration (or a small integer range) with ordinals 0..255.
template <class E>
class Set {
 public:
  constexpr Set() noexcept = default;
  constexpr Set(std::initializer_list<E> items) noexcept {
    for (E e : items) Include(e);
  }

  static constexpr Set FromBits(uint64_t low) noexcept {
    Set s;
    s.FWords[0] = low;
    return s;
  }

  constexpr bool Contains(E e) const noexcept {
    const unsigned o = Ordinal(e);
    return (FWords[o >> 6] >> (o & 63)) & 1u;
  }
  constexpr Set& Include(E e) noexcept {
    const unsigned o = Ordinal(e);
    FWords[o >> 6] |= uint64_t(1) << (o & 63);
    return *this;
  }
  constexpr Set& Exclude(E e) noexcept {
    const unsigned o = Ordinal(e);
    FWords[o >> 6] &= ~(uint64_t(1) << (o & 63));
    return *this;
  }
  constexpr bool Empty() const noexcept {
    return (FWords[0] | FWords[1] | FWords[2] | FWords[3]) == 0;
  }
  // The low 64 ordinals as bits, as sets are streamed.
  constexpr uint64_t Bits() const noexcept { return FWords[0]; }

  constexpr Set operator+(const Set& o) const noexcept {
    Set r;
    for (int i = 0; i < 4; ++i) r.FWords[i] = FWords[i] | o.FWords[i];
    return r;
  }
  constexpr Set operator-(const Set& o) const noexcept {
    Set r;
    for (int i = 0; i < 4; ++i) r.FWords[i] = FWords[i] & ~o.FWords[i];
    return r;
  }
  constexpr Set operator*(const Set& o) const noexcept {
    Set r;
    for (int i = 0; i < 4; ++i) r.FWords[i] = FWords[i] & o.FWords[i];
    return r;
  }
  constexpr Set& operator+=(const Set& o) noexcept { return *this = *this + o; }
  constexpr Set& operator-=(const Set& o) noexcept { return *this = *this - o; }
  constexpr Set& operator*=(const Set& o) noexcept { return *this = *this * o; }
  constexpr bool operator==(const Set& o) const noexcept {
    for (int i = 0; i < 4; ++i)
      if (FWords[i] != o.FWords[i]) return false;
    return true;
  }
  // Subset test, as the framework's "<=" on sets.
  constexpr bool operator<=(const Set& o) const noexcept { return (*this - o).Empty(); }

 private:
  static constexpr unsigned Ordinal(E e) noexcept { return static_cast<unsigned>(e) & 255u; }
  uint64_t FWords[4] = {0, 0, 0, 0};
};

}  // namespace rtl
