// Helpers of the imaging sweep: the boundary values it calls with, the
// formats and image sizes it runs over, images filled with a pattern, and
// the verdict on a call: it returned, or it refused with the library's own
// error; anything else it raised is a fault.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingTestSupport.h"
#include "imaging/ImagingUtility.h"

namespace imaging::sweep {

constexpr Integer Lo = std::numeric_limits<Integer>::min();
constexpr Integer Hi = std::numeric_limits<Integer>::max();

// The heavy parts run in this many processes, each over the formats whose
// id leaves its index as the remainder.
constexpr Integer Shards = 8;

// Every id with a descriptor, the default id 1 (an alias) left out.
inline std::vector<TImageDataFormat> KnownFormats() {
  std::vector<TImageDataFormat> formats;
  for (TImageDataFormat id = 0; id <= 255; ++id)
    if (id != ifDefault && GetFormatInfo(id)) formats.push_back(id);
  return formats;
}

inline std::vector<TImageDataFormat> FormatsOfShard(Integer Shard) {
  std::vector<TImageDataFormat> formats;
  for (TImageDataFormat f : KnownFormats())
    if (f % Shards == Shard) formats.push_back(f);
  return formats;
}

inline bool IsSpecial(TImageDataFormat Format) {
  const TDataFormatInfo* info = GetFormatInfo(Format);
  return info && info->IsSpecial;
}

struct TSize {
  Integer Width, Height;
};
// 1 x 1, N x 1 and 1 x N (block formats round them up to whole blocks).
constexpr TSize Sizes[] = {{1, 1}, {7, 1}, {1, 3}};

// Positions along a side of N pixels: the type's extremes, -1, 0, 1 and
// both ends of the side.
inline std::vector<Integer> Positions(Integer N) {
  std::vector<Integer> v = {Lo, -1, 0, 1, N - 1, N, Hi};
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}
// Extents: the type's extremes, -1, 0, 1 and the side itself.
inline std::vector<Integer> Extents(Integer N) {
  std::vector<Integer> v = {Lo, -1, 0, 1, N, Hi};
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Deterministic bytes (every bit pattern turns up, NaNs and infinities of
// the float formats included).
inline void FillPattern(void* Data, size_t Size, uint32_t Seed) {
  auto* p = static_cast<Byte*>(Data);
  uint32_t x = Seed * 2654435761u + 12345u;
  for (size_t i = 0; i < Size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p[i] = Byte(x);
  }
}

// A library-made image of Format filled with the pattern (its palette too).
inline bool MakePatterned(Integer Width, Integer Height, TImageDataFormat Format, uint32_t Seed,
                          TImageData& Image) {
  if (!CreateImage(Width, Height, Format, Image)) return false;
  FillPattern(Image.Bits, size_t(Image.Size), Seed);
  if (Image.Palette) FillPattern(Image.Palette, 256 * sizeof(TPixel32), Seed + 1);
  return true;
}

// The record and its bytes, to tell whether a call changed anything.
struct TSnapshot {
  TImageData Record{};
  std::string Pixels, Palette;
  explicit TSnapshot(const TImageData& Image) : Record(Image) {
    if (IsImageValid(Image) && Image.Bits) Pixels.assign(static_cast<const char*>(Image.Bits), size_t(Image.Size));
    const TDataFormatInfo* info = GetFormatInfo(Image.Format);
    if (Image.Palette && info && info->PaletteEntries > 0)
      Palette.assign(reinterpret_cast<const char*>(Image.Palette), size_t(info->PaletteEntries) * 4);
  }
  // The same record fields and the same bytes.
  bool Same(const TImageData& Image) const {
    return std::memcmp(&Record, &Image, sizeof Image) == 0 && TSnapshot(Image).Pixels == Pixels &&
           TSnapshot(Image).Palette == Palette;
  }
};

// Runs Call. True when it returned; false when it refused with the
// library's error (EImagingError and its descendants). Any other exception
// fails the test with Describe(): a runtime fault (a list index, an access
// violation, running out of memory, a bad pointer) is no refusal.
template <class TCall, class TDescribe>
bool Sound(TCall&& Call, TDescribe&& Describe) {
  try {
    Call();
    return true;
  } catch (const EImagingError&) {
    return false;
  } catch (const rtl::Exception& e) {
    ADD_FAILURE() << Describe() << ": raised " << e.ClassName() << ": " << e.Message;
  } catch (const std::exception& e) {
    ADD_FAILURE() << Describe() << ": raised " << typeid(e).name() << ": " << e.what();
  } catch (...) {
    ADD_FAILURE() << Describe() << ": raised something that is no exception class";
  }
  return false;
}

inline std::string Name(TImageDataFormat Format) {
  return GetDataFormatName(Format) + "(" + std::to_string(Format) + ")";
}

inline std::string Text(const TRect& R) {
  return "{" + std::to_string(R.left) + "," + std::to_string(R.top) + "," + std::to_string(R.right) + "," +
         std::to_string(R.bottom) + "}";
}

// The part [Pos, Pos + Size) of [Min, Max), in 64 bits; empty when Size is
// 0 or less.
struct TSpan {
  Int64 From = 0, To = 0;
  bool Empty() const { return From >= To; }
  bool Contains(Int64 V) const { return V >= From && V < To; }
};
inline TSpan Intersect(Int64 Pos, Int64 Size, Int64 Min, Int64 Max) {
  if (Size <= 0) return {};
  TSpan s{std::max(Pos, Min), std::min(Pos + Size, Max)};
  if (s.Empty()) return {};
  return s;
}

}  // namespace imaging::sweep
