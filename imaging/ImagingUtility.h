// Small routines every module of the imaging library relies on: the
// millisecond clock, CRC-32, byte-order swaps, clamps and integer helpers,
// memory fills, rectangle clipping, wildcard masks and the English number
// format.
#pragma once

#include <exception>
#include <initializer_list>
#include <limits>
#include <string>

#include "imaging/ImagingTypes.h"
#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

namespace rtl {
struct TFormatSettings;
}

namespace imaging {

using TRect = win::RECT;  // right and bottom exclusive

// ---------------------------------------------------------------------------
// Clock on the high-resolution performance counter.

Int64 HighResolutionMicroseconds();
Int64 HighResolutionMilliseconds();

// ---------------------------------------------------------------------------
// Checksums and byte order

// Table-driven CRC-32 (polynomial 0xEDB88320, as PNG and zlib use). The
// caller starts with 0xFFFFFFFF and inverts the final value itself.
void CalcCrc32(Cardinal& Crc, const void* Data, Integer Size);

constexpr Word SwapEndianWord(Word Value) noexcept { return Word((Value << 8) | (Value >> 8)); }
constexpr Cardinal SwapEndianLongWord(Cardinal Value) noexcept {
  return (Value << 24) | ((Value & 0xFF00u) << 8) | ((Value >> 8) & 0xFF00u) | (Value >> 24);
}
void SwapEndianWordArray(void* Data, Integer Count);
void SwapEndianLongWordArray(void* Data, Integer Count);

// ---------------------------------------------------------------------------
// Integer and float routines

constexpr Integer ClampInt(Integer Value, Integer Min, Integer Max) noexcept {
  return Value < Min ? Min : (Value > Max ? Max : Value);
}
// A 64-bit sum back in the 32-bit range, saturating rather than wrapping.
constexpr Integer ClampToInteger(Int64 Value) noexcept {
  return Integer(Value < std::numeric_limits<Integer>::min()   ? std::numeric_limits<Integer>::min()
                 : Value > std::numeric_limits<Integer>::max() ? std::numeric_limits<Integer>::max()
                                                               : Value);
}
constexpr Byte ClampToByte(Integer Value) noexcept { return Byte(ClampInt(Value, 0, 255)); }
constexpr Word ClampToWord(Integer Value) noexcept { return Word(ClampInt(Value, 0, 65535)); }
constexpr Integer MinInt(Integer A, Integer B) noexcept { return A < B ? A : B; }
constexpr Integer MaxInt(Integer A, Integer B) noexcept { return A > B ? A : B; }
constexpr Integer IffInt(Boolean Condition, Integer TruePart, Integer FalsePart) noexcept {
  return Condition ? TruePart : FalsePart;
}
inline std::string IffStr(Boolean Condition, const std::string& TruePart,
                          const std::string& FalsePart) {
  return Condition ? TruePart : FalsePart;
}
constexpr Single IffFloat(Boolean Condition, Single TruePart, Single FalsePart) noexcept {
  return Condition ? TruePart : FalsePart;
}
constexpr Integer Pow2Int(Byte Exponent) noexcept {
  return Integer(Cardinal(1) << (Exponent & 31));
}
// n for Value = 2^n (n in 0..30), -1 for any other value.
constexpr Integer Log2Int(Integer Value) noexcept {
  if (Value <= 0 || (Value & (Value - 1)) != 0) return -1;
  Integer n = 0;
  while (Value > 1) {
    Value >>= 1;
    ++n;
  }
  return n;
}
Integer FloorInt(Single X);
Integer CeilInt(Single X);
// The product of sizes, saturated at the largest Int64 (and that for a
// negative factor): every byte or pixel count worked out from what a file
// announces goes through it, so a count too large for 64 bits fails the
// checks against the data and the 32-bit image size instead of wrapping
// to a small number that passes them.
constexpr Int64 SizeProduct(std::initializer_list<Int64> Factors) noexcept {
  constexpr Int64 Saturated = std::numeric_limits<Int64>::max();
  Int64 result = 1;
  for (const Int64 f : Factors)
    if (f < 0 || __builtin_mul_overflow(result, f, &result)) return Saturated;
  return result;
}
// A byte count that fits an image's 32-bit size, else 0 (no image can hold it).
constexpr Integer SizeOrZero(Int64 Bytes) noexcept {
  return Bytes > 0 && Bytes <= std::numeric_limits<Integer>::max() ? Integer(Bytes) : 0;
}
// A * B div C; callers keep the quotient below 65536 and C above 0.
constexpr Word MulDivWord(Word A, Word B, Word C) noexcept {
  return Word(Cardinal(A) * Cardinal(B) / C);
}

inline void SwapValues(Byte& A, Byte& B) noexcept { Byte t = A; A = B; B = t; }
inline void SwapValues(Word& A, Word& B) noexcept { Word t = A; A = B; B = t; }
inline void SwapValues(LongWord& A, LongWord& B) noexcept { LongWord t = A; A = B; B = t; }
inline void SwapValues(Integer& A, Integer& B) noexcept { Integer t = A; A = B; B = t; }
inline void SwapValues(Single& A, Single& B) noexcept { Single t = A; A = B; B = t; }
// Afterwards A <= B.
inline void SwapIfGreater(Integer& A, Integer& B) noexcept {
  if (B < A) SwapValues(A, B);
}
inline void SwapIfGreater(Single& A, Single& B) noexcept {
  if (B < A) SwapValues(A, B);
}

Integer GetNumMipMapLevels(Integer Width, Integer Height);
Integer VolumeDepthTotal(Integer Depth, Integer MipMaps);
// Right and bottom saturate at the 32-bit range rather than wrap.
constexpr TRect BoundsToRect(Integer X, Integer Y, Integer Width, Integer Height) noexcept {
  return TRect{X, Y, ClampToInteger(Int64(X) + Width), ClampToInteger(Int64(Y) + Height)};
}

// ---------------------------------------------------------------------------
// Memory

// Fill Size bytes: whole values while at least 4 bytes remain, then the low
// parts of the value. Nothing happens for Size <= 0.
void FillMemoryByte(void* Data, Integer Size, Byte Value);
void FillMemoryWord(void* Data, Integer Size, Word Value);
void FillMemoryLongWord(void* Data, Integer Size, LongWord Value);
inline void ZeroMemory(void* Data, Integer Size) { FillMemoryByte(Data, Size, 0); }

// Frees a block of the library's memory (std::malloc) and sets the variable
// to nil.
void FreeMemVar(void*& P);
template <class T>
void FreeMemVar(T*& P) {
  void* v = P;
  FreeMemVar(v);
  P = nullptr;
}
// Sets the variable to nil first, then frees the object it held.
template <class T>
void FreeObjectVar(T*& Obj) {
  rtl::FreeAndNil(Obj);
}

// The exception being handled, or nil outside a handler.
const std::exception* CurrentException() noexcept;

// ---------------------------------------------------------------------------
// Strings and file names

// The extension of FileName without its dot ("" when it has none; "." when
// the name ends in a dot).
std::string FileExtNoDot(const std::string& FileName);
// "*" and "?" wildcards; an empty mask matches everything.
Boolean MatchesWildcard(const std::string& Name, const std::string& Mask, Boolean CaseSensitive);
// The To - From characters of S from position From (1-based).
std::string CopyRange(const std::string& S, Integer From, Integer To);
// US English number and date settings ("." as the decimal separator),
// whatever the user's locale; the text codecs read and write numbers with
// them.
void GetEnglishFormatSettings(rtl::TFormatSettings& Settings);

// ---------------------------------------------------------------------------
// Clipping. Sizes may come out 0 or negative: callers test them and do
// nothing then.

void ClipRectBounds(Integer& X, Integer& Y, Integer& Width, Integer& Height, const TRect& Clip);
void ClipCopyBounds(Integer& SrcX, Integer& SrcY, Integer& Width, Integer& Height, Integer& DstX,
                    Integer& DstY, Integer SrcImageWidth, Integer SrcImageHeight,
                    const TRect& DstClip);
void ClipStretchBounds(Integer& SrcX, Integer& SrcY, Integer& SrcWidth, Integer& SrcHeight,
                       Integer& DstX, Integer& DstY, Integer& DstWidth, Integer& DstHeight,
                       Integer SrcImageWidth, Integer SrcImageHeight, const TRect& DstClip);

// Unit start-up: the counter frequency and the English format settings.
void InitializeImagingUtility();
void FinalizeImagingUtility();

}  // namespace imaging
