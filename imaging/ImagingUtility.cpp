#include "imaging/ImagingUtility.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace imaging {

namespace {

constexpr std::array<Cardinal, 256> MakeCrcTable() {
  std::array<Cardinal, 256> table{};
  for (Cardinal n = 0; n < 256; ++n) {
    Cardinal c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
    table[n] = c;
  }
  return table;
}

// Built at compile time, so CRCs are right even before start-up.
constexpr std::array<Cardinal, 256> CrcTable = MakeCrcTable();

// The performance counter: the system's monotonic clock, whose tick count
// and frequency play the parts of QueryPerformanceCounter and
// QueryPerformanceFrequency.
using TCounterClock = std::chrono::steady_clock;

Int64 QueryCounter() { return Int64(TCounterClock::now().time_since_epoch().count()); }
Int64 QueryFrequency() {
  return Int64(TCounterClock::period::den / TCounterClock::period::num);
}

// Reciprocal of the counter frequency, as a 32-bit float (read at start-up;
// the frequency is a constant of the clock, so it is right before then too).
Single CounterScale = Single(1.0L / QueryFrequency());

// A long double rounded to the nearest integer (ties to even), saturated to
// the 32-bit range; NaN gives 0.
Integer RoundExtended(long double v) {
  if (!(v == v)) return 0;
  v = std::nearbyintl(v);
  if (v >= static_cast<long double>(std::numeric_limits<Integer>::max()))
    return std::numeric_limits<Integer>::max();
  if (v <= static_cast<long double>(std::numeric_limits<Integer>::min()))
    return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(v);
}

// Single to the integer part, saturated to the 32-bit range.
Integer TruncSaturated(Single x) {
  if (!(x == x)) return 0;
  if (x >= 2147483648.0f) return std::numeric_limits<Integer>::max();
  if (x < -2147483648.0f) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(x);
}

}  // namespace

// ---------------------------------------------------------------------------
// Clock

Int64 HighResolutionMicroseconds() {
  const long double us = static_cast<long double>(QueryCounter()) * 1000000.0f *
                         static_cast<long double>(CounterScale);
  return static_cast<Int64>(std::nearbyintl(us));
}

Int64 HighResolutionMilliseconds() { return HighResolutionMicroseconds() / 1000; }

// ---------------------------------------------------------------------------
// Checksums and byte order

void CalcCrc32(Cardinal& Crc, const void* Data, Integer Size) {
  const Byte* p = static_cast<const Byte*>(Data);
  Cardinal c = Crc;
  for (Integer i = 0; i < Size; ++i) c = CrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  Crc = c;
}

void SwapEndianWordArray(void* Data, Integer Count) {
  Byte* p = static_cast<Byte*>(Data);
  for (Integer i = 0; i < Count; ++i, p += 2) std::swap(p[0], p[1]);
}

void SwapEndianLongWordArray(void* Data, Integer Count) {
  Byte* p = static_cast<Byte*>(Data);
  for (Integer i = 0; i < Count; ++i, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

// ---------------------------------------------------------------------------
// Integer and float routines

Integer FloorInt(Single X) {
  const Integer i = TruncSaturated(X);
  return (X < 0 && Single(i) != X && i != std::numeric_limits<Integer>::min()) ? i - 1 : i;
}

Integer CeilInt(Single X) {
  const Integer i = TruncSaturated(X);
  return (X > 0 && Single(i) != X && i != std::numeric_limits<Integer>::max()) ? i + 1 : i;
}

Integer GetNumMipMapLevels(Integer Width, Integer Height) {
  if (Width <= 0 || Height <= 0) return 0;
  Integer levels = 1;
  while (Width > 1 || Height > 1) {
    Width = MaxInt(1, Width / 2);
    Height = MaxInt(1, Height / 2);
    ++levels;
  }
  return levels;
}

Integer VolumeDepthTotal(Integer Depth, Integer MipMaps) {
  // Slices halve per level down to one; the levels after hold one each (a
  // caller may ask for any count of levels).
  Int64 total = Depth;
  Integer i = 1;
  for (; i < MipMaps && i < 31 && (Depth >> i) > 1; ++i) total += Depth >> i;
  total += std::max<Int64>(0, Int64(MipMaps) - i);
  return Integer(std::min<Int64>(total, std::numeric_limits<Integer>::max()));
}

// ---------------------------------------------------------------------------
// Memory

namespace {
// Whole 32-bit words, then at most a 16-bit and an 8-bit store of the low
// parts of the word.
void FillWithWord32(Byte* p, Integer Size, Cardinal word) {
  Integer words = Size / 4;
  for (Integer i = 0; i < words; ++i, p += 4) std::memcpy(p, &word, 4);
  Integer rest = Size - words * 4;
  if (rest >= 2) {
    const Word low = Word(word);
    std::memcpy(p, &low, 2);
    p += 2;
    rest -= 2;
  }
  if (rest >= 1) *p = Byte(word);
}
}  // namespace

void FillMemoryByte(void* Data, Integer Size, Byte Value) {
  if (Size > 0) std::memset(Data, Value, size_t(Size));
}

void FillMemoryWord(void* Data, Integer Size, Word Value) {
  if (Size > 0) FillWithWord32(static_cast<Byte*>(Data), Size, Cardinal(Value) | (Cardinal(Value) << 16));
}

void FillMemoryLongWord(void* Data, Integer Size, LongWord Value) {
  if (Size > 0) FillWithWord32(static_cast<Byte*>(Data), Size, Value);
}

void FreeMemVar(void*& P) {
  if (P) std::free(P);
  P = nullptr;
}

const std::exception* CurrentException() noexcept {
  std::exception_ptr current = std::current_exception();
  if (!current) return nullptr;
  // The object lives as long as the handler that is handling it.
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return &e;
  } catch (...) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Strings and file names

namespace {

// The English settings fetched at start-up (and on first use before it).
rtl::TFormatSettings& EnglishSettings() {
  static rtl::TFormatSettings settings = rtl::DefaultFormatSettings();
  return settings;
}

bool SameChar(char a, char b, Boolean CaseSensitive) {
  return CaseSensitive ? a == b : rtl::AnsiUpperChar(a) == rtl::AnsiUpperChar(b);
}

bool MatchFrom(const std::string& name, size_t n, const std::string& mask, size_t m,
               Boolean CaseSensitive) {
  while (m < mask.size() && n < name.size()) {
    const char c = mask[m];
    if (c == '*') {
      while (m < mask.size() && mask[m] == '*') ++m;
      if (m == mask.size()) return true;
      for (size_t k = n; k < name.size(); ++k)
        if (MatchFrom(name, k, mask, m, CaseSensitive)) return true;
      return false;
    }
    if (c != '?' && !SameChar(c, name[n], CaseSensitive)) return false;
    ++m;
    ++n;
  }
  while (m < mask.size() && (mask[m] == '*' || mask[m] == '?')) ++m;
  return m == mask.size() && n == name.size();
}

}  // namespace

std::string FileExtNoDot(const std::string& FileName) {
  std::string ext = rtl::ExtractFileExt(FileName);
  if (ext.size() > 1) ext.erase(0, 1);
  return ext;
}

Boolean MatchesWildcard(const std::string& Name, const std::string& Mask, Boolean CaseSensitive) {
  if (Mask.empty()) return true;
  return MatchFrom(Name, 0, Mask, 0, CaseSensitive);
}

void GetEnglishFormatSettings(rtl::TFormatSettings& Settings) { Settings = EnglishSettings(); }

std::string CopyRange(const std::string& S, Integer From, Integer To) {
  if (From < 1) From = 1;
  if (To <= From || size_t(From) > S.size()) return std::string();
  return S.substr(size_t(From - 1), size_t(To - From));
}

// ---------------------------------------------------------------------------
// Clipping

// Clipping works in 64 bits: positions and sizes anywhere in the 32-bit
// range (a rectangle from the type's least value to its greatest) would
// overflow 32-bit sums. A result that is not empty lies within the clip, so
// it fits again; the positions of an empty one are clamped into 32 bits.

void ClipRectBounds(Integer& X, Integer& Y, Integer& Width, Integer& Height, const TRect& Clip) {
  auto axis = [](Integer& Pos, Integer& Size, Integer Min, Integer Max) {
    Int64 pos = Pos, size = Size;
    if (pos < Min) {
      size -= Min - pos;
      pos = Min;
    }
    if (pos + size > Max) size = std::max<Int64>(0, Max - pos);
    Pos = ClampToInteger(pos);
    Size = ClampToInteger(size);
  };
  axis(X, Width, Clip.left, Clip.right);
  axis(Y, Height, Clip.top, Clip.bottom);
}

void ClipCopyBounds(Integer& SrcX, Integer& SrcY, Integer& Width, Integer& Height, Integer& DstX,
                    Integer& DstY, Integer SrcImageWidth, Integer SrcImageHeight,
                    const TRect& DstClip) {
  auto axis = [](Integer& Src, Integer& Dst, Integer& Size, Integer SrcLimit, Integer DstMin, Integer DstMax) {
    Int64 src = Src, dst = Dst, size = Size;
    if (dst < DstMin) {
      const Int64 d = DstMin - dst;
      size -= d;
      src += d;
      dst = DstMin;
    }
    if (src < 0) {
      size += src;
      dst -= src;
      src = 0;
    }
    if (src + size > SrcLimit) size = SrcLimit - src;
    if (dst + size > DstMax) size = DstMax - dst;
    Src = ClampToInteger(src);
    Dst = ClampToInteger(dst);
    Size = ClampToInteger(size);
  };
  axis(SrcX, DstX, Width, SrcImageWidth, DstClip.left, DstClip.right);
  axis(SrcY, DstY, Height, SrcImageHeight, DstClip.top, DstClip.bottom);
}

void ClipStretchBounds(Integer& SrcX, Integer& SrcY, Integer& SrcWidth, Integer& SrcHeight,
                       Integer& DstX, Integer& DstY, Integer& DstWidth, Integer& DstHeight,
                       Integer SrcImageWidth, Integer SrcImageHeight, const TRect& DstClip) {
  auto axis = [](Integer& Src, Integer& Dst, Integer& SrcSize, Integer& DstSize, Integer SrcLimit, Integer DstMin,
                 Integer DstMax) {
    // An empty rectangle on either side has no scale: it clips to nothing
    // rather than dividing by zero.
    if (SrcSize <= 0 || DstSize <= 0) {
      SrcSize = 0;
      DstSize = 0;
      return;
    }
    using Ext = long double;
    Int64 src = Src, dst = Dst, srcSize = SrcSize, dstSize = DstSize;
    const Single scale = Single(dstSize) / Single(srcSize);
    if (dst < DstMin) {
      const Int64 d = DstMin - dst;
      const Int64 srcShift = RoundExtended(Ext(d) / Ext(scale));
      dstSize -= d;
      src += srcShift;
      srcSize -= srcShift;
      dst = DstMin;
    }
    if (src < 0) {
      const Int64 dstShift = RoundExtended(Ext(src) * Ext(scale));
      srcSize += src;
      dst -= dstShift;
      dstSize += dstShift;
      src = 0;
    }
    if (src + srcSize > SrcLimit) {
      const Int64 old = srcSize;
      srcSize = SrcLimit - src;
      dstSize = old != 0 ? RoundExtended(Ext(srcSize) / Ext(old) * Ext(dstSize)) : 0;
    }
    if (dst + dstSize > DstMax) {
      const Int64 old = dstSize;
      dstSize = DstMax - dst;
      srcSize = old != 0 ? RoundExtended(Ext(dstSize) / Ext(old) * Ext(srcSize)) : 0;
    }
    Src = ClampToInteger(src);
    Dst = ClampToInteger(dst);
    SrcSize = ClampToInteger(srcSize);
    DstSize = ClampToInteger(dstSize);
  };
  axis(SrcX, DstX, SrcWidth, DstWidth, SrcImageWidth, DstClip.left, DstClip.right);
  axis(SrcY, DstY, SrcHeight, DstHeight, SrcImageHeight, DstClip.top, DstClip.bottom);
}

// ---------------------------------------------------------------------------
// Unit start-up

void InitializeImagingUtility() {
  CounterScale = Single(1.0L / QueryFrequency());
  EnglishSettings() = rtl::DefaultFormatSettings();
}

void FinalizeImagingUtility() {}

}  // namespace imaging
