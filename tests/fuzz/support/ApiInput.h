// The input of an API fuzz target read as a program, shared by the targets:
//
//   kEdgeInts  the 32-bit integers a program's arguments weight: 0, 1, -1,
//       the limits and one inside them (index 0 to 6, in that order).
//   TApiInput  the reader (the imaging and controls targets): each value is
//       taken from the bytes in turn, and once they run out every read
//       answers 0 (the program ends at the next operation). Argument values
//       weight the edges: kEdgeInts, NaN and the infinities, empty and long
//       texts, every line end.
//   EntryNames(Table)  the names of a vocabulary table's entries (each has
//       a Name), in the order a program picks them.
//   TDeeper  one level more of a depth counter while it lives (hostile
//       handlers calling back in): `if (Depth > 3) return; TDeeper d(Depth);`.
//   CheckInvariant(Ok, What)  an invariant checked after a program: broken,
//       it says what on stderr and aborts (the fuzzer keeps the input).
//   RunSteps(In, Table, World, MaxSteps)  runs entries picked by a byte
//       each (Entry.Run(World)) while the input lasts, at most MaxSteps;
//       the libraries' errors (rtl::Exception) end only their step.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace fuzz {

inline constexpr int32_t kEdgeInts[] = {0,
                                        1,
                                        -1,
                                        std::numeric_limits<int32_t>::max(),
                                        std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max() - 1,
                                        std::numeric_limits<int32_t>::min() + 1};
inline constexpr uint8_t kEdgeIntCount = uint8_t(std::size(kEdgeInts));

class TApiInput {
 public:
  TApiInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

  bool More() const noexcept { return FPos < FSize; }
  size_t Position() const noexcept { return FPos; }

  uint8_t Byte() noexcept { return FPos < FSize ? FData[FPos++] : 0; }
  bool Bool() noexcept { return Byte() & 1; }
  uint32_t U32() noexcept {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return v;
  }
  // 0 .. Count - 1 (0 when Count is 0).
  uint32_t Pick(uint32_t Count) noexcept { return Count ? Byte() % Count : 0; }
  // A small value 0 .. Max, taken from one byte.
  int32_t Small(int32_t Max) noexcept { return Max <= 0 ? 0 : int32_t(Byte() % uint32_t(Max + 1)); }

  // A 32-bit integer, most often small, often an edge.
  int32_t Int() noexcept {
    const uint8_t kind = Byte() % 16;
    if (kind < kEdgeIntCount) return kEdgeInts[kind];
    switch (kind) {
      case 7: return 65535 + Small(2) - 1;
      case 8: return 255 + Small(2) - 1;
      case 9: return int32_t(U32());
      case 10: return -Small(64);
      default: return Small(64);
    }
  }
  double Real() noexcept {
    switch (Byte() % 12) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return std::numeric_limits<double>::infinity();
      case 2: return -std::numeric_limits<double>::infinity();
      case 3: return std::numeric_limits<double>::max();
      case 4: return std::numeric_limits<double>::denorm_min();
      case 5: return -0.0;
      case 6: return double(int32_t(U32())) / 65536.0;
      default: return double(Byte()) / 255.0;
    }
  }
  std::string Text() {
    switch (Byte() % 10) {
      case 0: return {};
      case 1: return std::string(size_t(4096) + Small(3), 'W');
      case 2: return "a\r\nb\rc\nd";
      case 3: return std::string("\0x\0", 3);
      case 4: return "\xC3\xA9\xE2\x82\xAC\xFF";
      default: {
        const size_t n = Small(16);
        std::string s;
        for (size_t i = 0; i < n; ++i) s += char(Byte());
        return s;
      }
    }
  }
  // Up to Max bytes of the input as they are.
  std::string Bytes(size_t Max) {
    const size_t wanted = U32() & 0xFFFF;  // read first: it moves the position
    const size_t n = std::min({Max, FSize - FPos, wanted});
    std::string s(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
    return s;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

class TDeeper {
 public:
  explicit TDeeper(int& Depth) : FDepth(++Depth) {}
  ~TDeeper() { --FDepth; }
  TDeeper(const TDeeper&) = delete;
  TDeeper& operator=(const TDeeper&) = delete;

 private:
  int& FDepth;
};

inline void CheckInvariant(bool Ok, const char* What) {
  if (Ok) return;
  std::fprintf(stderr, "API fuzz target: invariant broken: %s\n", What);
  std::abort();
}

template <class TEntry, size_t N>
std::vector<std::string> EntryNames(const TEntry (&Table)[N]) {
  std::vector<std::string> names;
  for (const TEntry& e : Table) names.emplace_back(e.Name);
  return names;
}

template <class TEntry, size_t N, class TWorld>
void RunSteps(TApiInput& In, const TEntry (&Table)[N], TWorld& World, int MaxSteps) {
  for (int steps = 0; In.More() && steps < MaxSteps; ++steps) {
    const TEntry& entry = Table[In.Byte() % N];
    try {
      entry.Run(World);
    } catch (const rtl::Exception&) {
      // The libraries' errors, and what a hostile handler raised: expected.
    }
  }
}

}  // namespace fuzz
