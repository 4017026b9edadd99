/*
 * Converts image rows between sample depths and colour layouts, and builds GDI palettes from
 * colour tables. The setters record depths, sample counts, schemes and options and mark the set-up
 * as changed; the next ConvertScanline then has SelectConverter choose one row method, which later
 * rows reuse until a setting changes again. The row methods share one convention: the mask picks
 * the target pixels to write, and the source moves on only after a written pixel. Gamma and YCbCr
 * tables are filled before the rows that look values up in them.
 */
#include "skin/engine/acColorManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/framework/Graphics.h"
#include "platform/win/gdi/Gdi.h"

RTL_IMPLEMENT_CLASS(skin::TColorManager)

namespace skin {

using rtl::Byte;
using rtl::Cardinal;
using rtl::Integer;
using TSources = std::span<const void* const>;

namespace {

const char* const kInvalidDepth = "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
// Thrown by the sample-count setters and also by CheckSeparated, when separated data lacks an
// array the conversion has to read.
const char* const kInvalidSamples = "Sample count per pixel does not correspond to the given color scheme.";
const char* const kIndexedMismatch = "Conversion between indexed and non-indexed pixel formats is not supported.";
const char* const kNoConverter = "Color conversion failed. Could not find a proper method.";

uint16_t Swap16(uint16_t V) { return uint16_t(V << 8 | V >> 8); }

// Copies the two bytes instead of casting the pointer, because a sample may start at an odd
// address. The value comes out in the machine's byte order; callers swap it where coNeedByteSwap
// asks for that.
uint16_t Read16(const uint8_t* P) {
  uint16_t v;
  std::memcpy(&v, P, 2);
  return v;
}

void Write16(uint8_t* P, uint16_t V) { std::memcpy(P, &V, 2); }

// A sample of Bits (8 or 16) bits.
uint16_t ReadSample(const uint8_t* P, Byte Bits) { return Bits == 16 ? Read16(P) : *P; }
void WriteSample(uint8_t* P, Byte Bits, uint16_t V) {
  if (Bits == 16)
    Write16(P, V);
  else
    *P = uint8_t(V);
}

// Limits first and converts afterwards, since converting an out-of-range double to a byte is
// undefined. The fraction is cut off, so callers that want rounding round before the call.
uint8_t ClampToByte(double V) { return uint8_t(V < 0 ? 0 : V > 255 ? 255 : V); }
uint8_t ClampToByte(int V) { return uint8_t(V < 0 ? 0 : V > 255 ? 255 : V); }

// Walks the pixel mask: the bit for the current target pixel is bit 7.
struct TPixelMask {
  Byte Bits;
  bool Written() const { return Bits & 0x80; }
  // Rotates instead of shifting, so the pattern repeats every eight target pixels. With 0x88
  // pixels 0, 4, 8 and so on are written: 0x88 becomes 0x11, 0x22, 0x44 and then 0x88 again. The
  // source holds data for the written pixels alone, packed together, which is why the row loops
  // skip an unwritten pixel without moving the source.
  void Next() { Bits = Byte(Bits << 1 | Bits >> 7); }
};

// Bit fields packed from the most significant bit.
uint32_t ReadBits(const uint8_t* Row, size_t Pos, int N) {
  // For 1, 2, 4 or 8 bits a field lies within one byte, provided Pos is a multiple of N. With N =
  // 2 and Pos = 10 this takes byte 1, shifts it right by 4 and keeps two bits. Other widths can
  // straddle two bytes and are gathered bit by bit below. N must not be 0.
  if (8 % N == 0) return (Row[Pos >> 3] >> (8 - N - (Pos & 7))) & ((1u << N) - 1);
  uint32_t v = 0;
  for (int k = 0; k < N; ++k, ++Pos) v = v << 1 | ((Row[Pos >> 3] >> (7 - (Pos & 7))) & 1u);
  return v;
}

// Changes only the N bits at Pos and keeps the rest of the byte, so neighbouring pixels, including
// those the mask leaves out, survive. Bits of V above N are dropped.
void WriteBits(uint8_t* Row, size_t Pos, int N, uint32_t V) {
  if (8 % N == 0) {
    const int shift = 8 - N - int(Pos & 7);
    // For N = 4 and Pos = 4 the shift is 0 and the field mask is 0x0F, so the high nibble, which
    // belongs to the previous pixel, is kept.
    const uint8_t field = uint8_t(((1u << N) - 1) << shift);
    Row[Pos >> 3] = uint8_t((Row[Pos >> 3] & ~field) | ((V << shift) & field));
    return;
  }
  // Goes from the highest bit of V down, to match the order in which ReadBits puts the bits
  // together.
  for (int k = N - 1; k >= 0; --k, ++Pos) {
    const uint8_t bit = uint8_t(0x80 >> (Pos & 7));
    if ((V >> k) & 1u)
      Row[Pos >> 3] |= bit;
    else
      Row[Pos >> 3] &= uint8_t(~bit);
  }
}

// Separated data must hold each of the Required arrays the conversion
// reads (an array past them, such as alpha, may be missing or nil).
void CheckSeparated(TSources Source, size_t Required) {
  if (Source.size() < Required) throw EColorConversionError(kInvalidSamples);
  for (size_t k = 0; k < Required; ++k)
    if (!Source[k]) throw EColorConversionError(kInvalidSamples);
}

// The source arrays of a row: interleaved with Step bytes per pixel, or
// one array per sample with one sample per pixel.
struct TSourceWalk {
  // One pointer per sample of the current pixel. An entry stays null when the source has no such
  // sample, and callers test Ptr[3] that way before they read alpha.
  const uint8_t* Ptr[4] = {};
  size_t Step = 0;

  TSourceWalk(TSources Source, bool Separated, Integer Samples, Byte SampleBytes, size_t InterleavedStep,
              size_t Required) {
    if (Separated) {
      // The check comes before the pointers are taken, so the first Required entries are known to
      // be present. A fourth array may still be absent without an error.
      CheckSeparated(Source, Required);
      for (size_t k = 0; k < 4 && k < Source.size(); ++k) Ptr[k] = static_cast<const uint8_t*>(Source[k]);
      Step = SampleBytes;
    } else {
      // Interleaved samples all live in the first array, so each pointer starts k samples into the
      // first pixel and all advance by a whole pixel. Source[0] must not be null here;
      // ConvertScanline has checked it.
      for (Integer k = 0; k < Samples && k < 4; ++k) Ptr[k] = static_cast<const uint8_t*>(Source[0]) + k * SampleBytes;
      Step = InterleavedStep;
    }
  }
  // Skips null entries, so a missing array stays null rather than turning into a small invalid
  // address that would pass the test for alpha.
  void Next() {
    for (const uint8_t*& p : Ptr)
      if (p) p += Step;
  }
};

}  // namespace

// ------------------------------------------------------------- set-up

TColorManager::TColorManager() { InitGamma(1, 2.2f); }

// Refuses 0 and values above 16 only. Depths such as 3 or 12 are accepted here, and a row method
// that cannot handle the pair returns without writing. FChanged is set only on a real change, so
// setting the same value again does not cause a new selection.
void TColorManager::SetSourceSampleBits(Byte Value) {
  if (Value == 0 || Value > 16) throw EColorConversionError(kInvalidDepth);
  if (Value != FSourceBPS) FSourceBPS = Value, FChanged = true;
}

void TColorManager::SetTargetSampleBits(Byte Value) {
  if (Value == 0 || Value > 16) throw EColorConversionError(kInvalidDepth);
  if (Value != FTargetBPS) FTargetBPS = Value, FChanged = true;
}

// One to four samples are accepted, whatever the current scheme is; the count is not compared with
// the scheme here or in SelectConverter. PixelFormatOf uses it to name a bitmap format.
void TColorManager::SetSourceSamples(Byte Value) {
  if (Value == 0 || Value > 4) throw EColorConversionError(kInvalidSamples);
  if (Value != FSourceSPP) FSourceSPP = Value, FChanged = true;
}

void TColorManager::SetTargetSamples(Byte Value) {
  if (Value == 0 || Value > 4) throw EColorConversionError(kInvalidSamples);
  if (Value != FTargetSPP) FTargetSPP = Value, FChanged = true;
}

void TColorManager::SetSourceScheme(TColorScheme Value) {
  if (Value != FSourceScheme) FSourceScheme = Value, FChanged = true;
}

void TColorManager::SetTargetScheme(TColorScheme Value) {
  if (Value != FTargetScheme) FTargetScheme = Value, FChanged = true;
}

// The coAlpha flag given here does not last: SelectConverter sets or clears it from the scheme.
// The other flags are kept as passed.
void TColorManager::SetSourceOptions(TConvertOptions Value) {
  if (Value != FSourceOptions) FSourceOptions = Value, FChanged = true;
}

void TColorManager::SetTargetOptions(TConvertOptions Value) {
  if (Value != FTargetOptions) FTargetOptions = Value, FChanged = true;
}

// Fills the table with (i / high) to the power 1 / (main * display), scaled to the target's
// levels. With 1 and 2.2 and 8-bit samples, level 128 becomes 186. Gammas that are zero or
// negative are replaced by 1 and 2.2, which also avoids a division by zero. The depths are read at
// the time of the call and the setters do not refill the table, so depths below 8 have to be set
// first.
void TColorManager::InitGamma(float MainGamma, float DisplayGamma) {
  FMainGamma = MainGamma > 0 ? MainGamma : 1;
  FDisplayGamma = DisplayGamma > 0 ? DisplayGamma : 2.2f;
  const double g = 1.0 / (double(FMainGamma) * FDisplayGamma);
  const Integer targetHigh = FTargetBPS >= 8 ? 255 : (1 << FTargetBPS) - 1;
  const Integer sourceHigh = FSourceBPS >= 8 ? 255 : targetHigh;
  for (Integer i = 0; i <= sourceHigh; ++i)
    FGammaTable[i] = uint8_t(std::nearbyint(std::pow(double(i) / sourceHigh, g) * targetHigh));
  // Every user looks up 8-bit values: the rest of the table holds the
  // highest level rather than what an earlier setting left there.
  for (Integer i = sourceHigh + 1; i < 256; ++i) FGammaTable[i] = uint8_t(targetHigh);
}

// Side 0 means the source, any other value the target. Combinations without a matching bitmap
// format, such as two samples, or four samples of fewer than 8 bits, give pfCustom. Three samples
// of up to 5 bits count as 15-bit colour and deeper ones as 24-bit.
gui::TPixelFormat TColorManager::PixelFormatOf(Integer Side) const {
  const Byte samples = Side == 0 ? FSourceSPP : FTargetSPP, bits = Side == 0 ? FSourceBPS : FTargetBPS;
  switch (samples) {
    case 1:
      if (bits == 1) return gui::pf1bit;
      if (bits >= 2 && bits <= 4) return gui::pf4bit;
      if (bits >= 8) return gui::pf8bit;
      break;
    case 3:
      return bits <= 5 ? gui::pf15bit : gui::pf24bit;
    case 4:
      if (bits >= 8) return gui::pf32bit;
      break;
  }
  return gui::pfCustom;
}

// Chooses the row method from the schemes and depths and adjusts the alpha flags. Two kinds of
// failure differ: a mix of indexed and colour schemes throws here, while a pair without a method
// leaves FRowConversion null for ConvertScanline to report.
void TColorManager::SelectConverter() {
  // Cleared before the check that can throw, so a failed selection cannot leave the method of an
  // earlier set-up in place. FChanged is then still true and the next row tries again.
  FRowConversion = nullptr;
  const bool sourceIndexed = FSourceScheme == csIndexed || FSourceScheme == csGray || FSourceScheme == csGrayAlpha;
  // Grey counts as indexed on both sides, because its samples are single levels without colour
  // channels. csGrayAlpha is missing from the target side: it can be read, but as a target it
  // never gets a converter.
  const bool targetIndexed = FTargetScheme == csIndexed || FTargetScheme == csGray;
  if (sourceIndexed != targetIndexed) throw EColorConversionError(kIndexedMismatch);
  const auto withAlpha = [](TColorScheme s) { return s == csGrayAlpha || s == csRGBA || s == csBGRA; };
  // The row methods take the pixel size from coAlpha, not from the scheme, so the flag must agree
  // with the scheme before a row is converted. A wrong flag would make the walk step three samples
  // where the data has four, or the reverse.
  if (withAlpha(FSourceScheme))
    FSourceOptions.Include(coAlpha);
  else
    FSourceOptions.Exclude(coAlpha);
  if (withAlpha(FTargetScheme))
    FTargetOptions.Include(coAlpha);
  else
    FTargetOptions.Exclude(coAlpha);
  const bool toRGB = FTargetScheme == csRGB || FTargetScheme == csRGBA;
  const bool toBGR = FTargetScheme == csBGR || FTargetScheme == csBGRA;
  // Picks by the target's channel order. For a target scheme in neither family the method stays
  // null.
  const auto pick = [&](TConverter rgb, TConverter bgr) { FRowConversion = toRGB ? rgb : toBGR ? bgr : nullptr; };
  const Byte sb = FSourceBPS, tb = FTargetBPS;
  const auto wide = [](Byte b) { return b == 8 || b == 16; };
  switch (FSourceScheme) {
    case csIndexed:
      if (sb == 16 && tb == 16)
        FRowConversion = &TColorManager::ConvertIndexed16;
      else if (sb == 16)
        FRowConversion = &TColorManager::ConvertIndexed16ToPacked;
      else if (tb == 16)
        FRowConversion = &TColorManager::ConvertPackedToIndexed16;
      else
        FRowConversion = &TColorManager::ConvertPacked;
      break;
    case csGray:
      // Grey of up to 8 bits, equal depths included, goes through the packed method. When one side
      // has 16 bits the other needs at least 8; a pair such as 4 to 16 leaves the method null, and
      // ConvertScanline throws.
      if (sb != 16 && tb != 16)
        FRowConversion = &TColorManager::ConvertPacked;
      else if (sb >= 8 && tb >= 8)
        FRowConversion = &TColorManager::ConvertGrayWide;
      break;
    case csGrayAlpha:
      if (wide(sb) && wide(tb)) FRowConversion = &TColorManager::ConvertGrayWide;
      break;
    case csRGB:
    case csRGBA:
      pick(&TColorManager::ConvertRGBToRGB, &TColorManager::ConvertRGBToBGR);
      break;
    case csBGR:
    case csBGRA:
      pick(&TColorManager::ConvertBGRToRGB, &TColorManager::ConvertBGRToBGR);
      break;
    case csCMYK:
      pick(&TColorManager::ConvertCMYKToRGB, &TColorManager::ConvertCMYKToBGR);
      break;
    case csCIELab:
      pick(&TColorManager::ConvertLabToRGB, &TColorManager::ConvertLabToBGR);
      break;
    case csYCbCr:
      // The tables depend on the scheme's zero points for Cr and Cb, so they are rebuilt whenever
      // one of these two schemes is selected. Both schemes share the same four vectors, so only
      // the latest selection's values are present.
      BuildYCbCrTables(128, 128);
      pick(&TColorManager::ConvertYCbCrToRGB, &TColorManager::ConvertYCbCrToBGR);
      break;
    case csPhotoYCC:
      BuildYCbCrTables(137, 156);
      pick(&TColorManager::ConvertPhotoYCCToRGB, &TColorManager::ConvertPhotoYCCToBGR);
      break;
    default:
      break;
  }
  // Also without a converter, so the error repeats until a setting changes.
  FChanged = false;
}

// Works out, for each possible chroma byte, its rounded contribution to red, green and blue, so
// that a pixel needs only lookups and additions. A byte equal to the offset contributes 0, which
// leaves neutral pixels grey. The coefficients are read here alone, so a new set has no effect
// until the next selection, and the green one must not be 0 because it divides.
void TColorManager::BuildYCbCrTables(double CrOffset, double CbOffset) {
  const double kr = FYCbCrCoefficients[0], kg = FYCbCrCoefficients[1], kb = FYCbCrCoefficients[2];
  FCrToRedTable.resize(256), FCbToBlueTable.resize(256), FCrToGreenTable.resize(256), FCbToGreenTable.resize(256);
  for (int i = 0; i < 256; ++i) {
    FCrToRedTable[size_t(i)] = int32_t(std::nearbyint((2 - 2 * kr) * (i - CrOffset)));
    FCbToBlueTable[size_t(i)] = int32_t(std::nearbyint((2 - 2 * kb) * (i - CbOffset)));
    // Stored negated, so ConvertYCC can add both green contributions to the luminance.
    FCrToGreenTable[size_t(i)] = -int32_t(std::nearbyint(kr * (2 - 2 * kr) / kg * (i - CrOffset)));
    FCbToGreenTable[size_t(i)] = -int32_t(std::nearbyint(kb * (2 - 2 * kb) / kg * (i - CbOffset)));
  }
}

// Converts one row. Count is the number of target pixels in the row, including those the mask
// leaves out, so the source may hold fewer. The set-up is checked before the pointers: an
// unsupported pair of settings throws even for an empty row, while a missing source or target
// simply writes nothing.
void TColorManager::ConvertScanline(TSources Source, void* Target, Cardinal Count, Byte Mask) {
  if (FChanged) SelectConverter();
  if (!FRowConversion) throw EColorConversionError(kNoConverter);
  if (Source.empty() || !Source[0] || !Target) return;
  (this->*FRowConversion)(Source, static_cast<uint8_t*>(Target), Count, Mask);
}

// ------------------------------------------------------ sample functions

namespace {

// All of these functions share one signature, so a row looks its function up once and the loop
// does not test depths and options for each sample. Those that need no table ignore the manager.
uint16_t KeepByte(const TColorManager&, uint16_t V) { return V; }
uint16_t KeepWord(const TColorManager&, uint16_t V) { return V; }
uint16_t SwapWord(const TColorManager&, uint16_t V) { return Swap16(V); }
uint16_t GammaLookup(const TColorManager& M, uint16_t V) { return M.GammaTable()[V & 0xFF]; }
uint16_t Scale16To8(const TColorManager&, uint16_t V) { return MulDivWord(V, 255, 65535); }
uint16_t Scale16To8Gamma(const TColorManager& M, uint16_t V) { return M.GammaTable()[MulDivWord(V, 255, 65535)]; }
uint16_t SwapScale16To8(const TColorManager&, uint16_t V) { return MulDivWord(Swap16(V), 255, 65535); }
// The order matters: the bytes must be swapped before scaling, since scaling needs the true value,
// and the gamma table takes the 8-bit result as its index.
uint16_t SwapScale16To8Gamma(const TColorManager& M, uint16_t V) {
  return M.GammaTable()[MulDivWord(Swap16(V), 255, 65535)];
}
uint16_t Scale8To16(const TColorManager&, uint16_t V) { return MulDivWord(V, 65535, 255); }
uint16_t Scale8To16Swap(const TColorManager&, uint16_t V) { return Swap16(MulDivWord(V, 65535, 255)); }
uint16_t Gamma8To16(const TColorManager& M, uint16_t V) { return MulDivWord(M.GammaTable()[V & 0xFF], 65535, 255); }
// When widening, the swap comes last, because here it sets the byte order of the 16-bit result;
// the 8-bit source has none.
uint16_t Gamma8To16Swap(const TColorManager& M, uint16_t V) {
  return Swap16(MulDivWord(M.GammaTable()[V & 0xFF], 65535, 255));
}

}  // namespace

// Chooses the function for colour samples from the depths, gamma and byte swap. Gamma works
// through an 8-bit table, so it applies when either side has 8 bits; 16 to 16 only copies or
// swaps. The final return stands for that pair, as ConvertThreeSamples has refused the other
// depths before it calls this.
TColorManager::TSampleFunction TColorManager::ColorFunction() const {
  const bool gamma = FTargetOptions.Contains(coApplyGamma), swap = FSourceOptions.Contains(coNeedByteSwap);
  if (FSourceBPS == 8 && FTargetBPS == 8) return gamma ? GammaLookup : KeepByte;
  if (FSourceBPS == 16 && FTargetBPS == 8)
    return swap ? (gamma ? SwapScale16To8Gamma : SwapScale16To8) : (gamma ? Scale16To8Gamma : Scale16To8);
  if (FSourceBPS == 8 && FTargetBPS == 16)
    return swap ? (gamma ? Gamma8To16Swap : Scale8To16Swap) : (gamma ? Gamma8To16 : Scale8To16);
  return swap ? SwapWord : KeepWord;
}

// Makes the same choice as ColorFunction without gamma, because alpha is a coverage value and not
// a brightness.
TColorManager::TSampleFunction TColorManager::AlphaFunction() const {
  const bool swap = FSourceOptions.Contains(coNeedByteSwap);
  if (FSourceBPS == 8 && FTargetBPS == 8) return KeepByte;
  if (FSourceBPS == 16 && FTargetBPS == 8) return swap ? SwapScale16To8 : Scale16To8;
  if (FSourceBPS == 8 && FTargetBPS == 16) return swap ? Scale8To16Swap : Scale8To16;
  return swap ? SwapWord : KeepWord;
}

// --------------------------------------------------------- indexed and grey

void TColorManager::ConvertIndexed16(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask) {
  const auto* s = static_cast<const uint8_t*>(Source[0]);
  const bool swap = FSourceOptions.Contains(coNeedByteSwap);
  // With all pixels written and no swap, source and target rows are identical, so the row is
  // copied whole.
  if (Mask == 0xFF && !swap) {
    std::memcpy(Target, s, size_t(Count) * 2);
    return;
  }
  TPixelMask mask{Mask};
  // The target moves on for each pixel, while the source moves only below, after the mask test.
  for (Cardinal i = 0; i < Count; ++i, Target += 2, mask.Next()) {
    if (!mask.Written()) continue;
    const uint16_t v = Read16(s);
    Write16(Target, swap ? Swap16(v) : v);
    s += 2;
  }
}

void TColorManager::ConvertIndexed16ToPacked(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask) {
  const Byte tb = FTargetBPS;
  if (tb > 8) return;
  const auto* s = static_cast<const uint8_t*>(Source[0]);
  const bool swap = FSourceOptions.Contains(coNeedByteSwap);
  const uint16_t high = uint16_t((1u << tb) - 1);
  // Pixels are placed by whole bytes: with 4 bits there are two per byte, so pixel 5 starts at bit
  // 2 * 8 + 4 = 20. The depth was checked above, so this division cannot give 0.
  const Cardinal perByte = 8 / tb;
  TPixelMask mask{Mask};
  for (Cardinal i = 0; i < Count; ++i, mask.Next()) {
    if (!mask.Written()) continue;
    uint16_t v = Read16(s);
    s += 2;
    if (swap) v = Swap16(v);
    // A new target byte after every 8 / bits pixels of the row.
    const size_t bit = size_t(i / perByte) * 8 + (i % perByte) * tb;
    WriteBits(Target, bit, tb, MulDivWord(v, high, 65535));
  }
}

void TColorManager::ConvertPackedToIndexed16(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask) {
  const Byte sb = FSourceBPS;
  if (sb > 8) return;
  const auto* s = static_cast<const uint8_t*>(Source[0]);
  const bool swap = FSourceOptions.Contains(coNeedByteSwap);
  // The highest source level, used as the divisor so that it maps to full scale: with 4 bits, 15
  // becomes 65535.
  const uint16_t high = uint16_t((1u << sb) - 1);
  TPixelMask mask{Mask};
  size_t read = 0;
  for (Cardinal i = 0; i < Count; ++i, Target += 2, mask.Next()) {
    if (!mask.Written()) continue;
    const uint16_t v = MulDivWord(uint16_t(ReadBits(s, read, sb)), 65535, high);
    read += sb;
    Write16(Target, swap ? Swap16(v) : v);
  }
}

// Rescales samples of up to 8 bits between packed rows. The source position counts written pixels
// and the target position counts all pixels, so the two drift apart as soon as the mask skips one.
void TColorManager::ConvertPacked(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask) {
  const Byte sb = FSourceBPS, tb = FTargetBPS;
  if (sb > 8 || tb > 8) return;
  const auto* s = static_cast<const uint8_t*>(Source[0]);
  if (sb == tb && Mask == 0xFF) {
    // Rounds up to whole bytes: ten 1-bit pixels take (10 + 7) / 8 = 2 bytes. The unused bits of
    // the last byte are copied along.
    std::memcpy(Target, s, (size_t(Count) * sb + 7) / 8);
    return;
  }
  const uint32_t sourceHigh = (1u << sb) - 1, targetHigh = (1u << tb) - 1;
  TPixelMask mask{Mask};
  size_t read = 0;
  for (Cardinal i = 0; i < Count; ++i, mask.Next()) {
    if (!mask.Written()) continue;
    // Maps the highest level to the highest level and cuts off the fraction. From 8 to 4 bits, 200
    // becomes 200 * 15 / 255 = 11; from 1 to 8 bits, 1 becomes 255.
    const uint32_t v = ReadBits(s, read, sb) * targetHigh / sourceHigh;
    read += sb;
    WriteBits(Target, size_t(i) * tb, tb, v);
  }
}

void TColorManager::ConvertGrayWide(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask) {
  const Byte sb = FSourceBPS, tb = FTargetBPS;
  if ((sb != 8 && sb != 16) || (tb != 8 && tb != 16)) return;
  const auto* s = static_cast<const uint8_t*>(Source[0]);
  // A grey source with alpha is two samples wide. The alpha is stepped over and the target
  // receives grey only.
  const size_t step = (FSourceOptions.Contains(coAlpha) ? 2 : 1) * size_t(sb / 8);
  const bool swap = FSourceOptions.Contains(coNeedByteSwap);
  TPixelMask mask{Mask};
  for (Cardinal i = 0; i < Count; ++i, Target += tb / 8, mask.Next()) {
    if (!mask.Written()) continue;
    uint16_t v = ReadSample(s, sb);
    s += step;
    if (sb == 16 && swap) v = Swap16(v);
    if (sb == 8 && tb == 16)
      v = MulDivWord(v, 65535, 255);
    else if (sb == 16 && tb == 8)
      v = MulDivWord(v, 255, 65535);
    WriteSample(Target, tb, v);
  }
}

// -------------------------------------------------------------- RGB family

void TColorManager::ConvertThreeSamples(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask, bool Reverse) {
  const Byte sb = FSourceBPS, tb = FTargetBPS;
  if ((sb != 8 && sb != 16) || (tb != 8 && tb != 16)) return;
  const bool sourceAlpha = FSourceOptions.Contains(coAlpha), targetAlpha = FTargetOptions.Contains(coAlpha);
  const Byte sBytes = sb / 8, tBytes = tb / 8;
  // More than one array means separated data. Only three arrays are required, even with alpha, so
  // a missing alpha array leaves Ptr[3] null and turns alpha writing off instead of throwing.
  TSourceWalk src(Source, Source.size() > 1, sourceAlpha ? 4 : 3, sBytes, size_t(sourceAlpha ? 4 : 3) * sBytes, 3);
  const TSampleFunction color = ColorFunction(), alpha = AlphaFunction();
  const bool withAlpha = sourceAlpha && targetAlpha && src.Ptr[3];
  // A target with alpha keeps its alpha sample's place, written or not.
  const size_t targetStep = size_t(targetAlpha ? 4 : 3) * tBytes;
  TPixelMask mask{Mask};
  for (Cardinal i = 0; i < Count; ++i, Target += targetStep, mask.Next()) {
    if (!mask.Written()) continue;
    // Reversing sends sample 0 to place 2 and sample 2 to place 0, while the middle one stays.
    // Alpha is written separately, since its place is the same in both orders.
    for (int c = 0; c < 3; ++c)
      WriteSample(Target + size_t(Reverse ? 2 - c : c) * tBytes, tb, color(*this, ReadSample(src.Ptr[c], sb)));
    if (withAlpha) WriteSample(Target + 3 * size_t(tBytes), tb, alpha(*this, ReadSample(src.Ptr[3], sb)));
    src.Next();
  }
}

void TColorManager::ConvertRGBToRGB(TSources S, uint8_t* T, Cardinal C, Byte M) {
  ConvertThreeSamples(S, T, C, M, false);
}
void TColorManager::ConvertRGBToBGR(TSources S, uint8_t* T, Cardinal C, Byte M) {
  ConvertThreeSamples(S, T, C, M, true);
}
void TColorManager::ConvertBGRToRGB(TSources S, uint8_t* T, Cardinal C, Byte M) {
  ConvertThreeSamples(S, T, C, M, true);
}
void TColorManager::ConvertBGRToBGR(TSources S, uint8_t* T, Cardinal C, Byte M) {
  ConvertThreeSamples(S, T, C, M, false);
}

// ---------------------------------------------------------- colour spaces

namespace {

// Writes an 8-bit red, green, blue result into a target pixel of Bits.
void WriteRGB(uint8_t* Target, Byte Bits, bool ToBGR, const uint8_t (&Rgb)[3]) {
  const size_t bytes = Bits / 8;
  for (int c = 0; c < 3; ++c) {
    // Widens the byte so that 255 becomes 65535 and white stays at full scale.
    const uint16_t v = Bits == 16 ? MulDivWord(Rgb[c], 65535, 255) : Rgb[c];
    WriteSample(Target + size_t(ToBGR ? 2 - c : c) * bytes, Bits, v);
  }
}

// The walk the colour-space converters share: 8- or 16-bit samples on
// both sides (any other pair writes nothing), the pixel mask, and target
// pixels of 3 samples, or 4 when the target has alpha (left untouched).
// Pixel(sources, target) converts one written pixel.
template <class F>
void ForEachWrittenPixel(TSources Source, bool Separated, Integer Samples, Byte SourceBits, Byte TargetBits,
                         bool TargetAlpha, uint8_t* Target, Cardinal Count, Byte Mask, F&& Pixel) {
  if ((SourceBits != 8 && SourceBits != 16) || (TargetBits != 8 && TargetBits != 16)) return;
  const Byte sBytes = SourceBits / 8;
  // The sample count is also passed as the number of required arrays, so separated data must
  // supply each one, and Pixel may read all of them without testing for null.
  TSourceWalk src(Source, Separated, Samples, sBytes, size_t(Samples) * sBytes, size_t(Samples));
  const size_t targetStep = size_t(TargetAlpha ? 4 : 3) * (TargetBits / 8);
  TPixelMask mask{Mask};
  for (Cardinal i = 0; i < Count; ++i, Target += targetStep, mask.Next()) {
    if (!mask.Written()) continue;
    Pixel(src.Ptr, Target);
    src.Next();
  }
}

}  // namespace

// Each colour is the inverse of ink + k - ink * k, with both taken as fractions of full scale. For
// 8 bits, ink 100 and k 50 give 19 - 100 - 50 + 255 = 124.
void TColorManager::ConvertCMYK(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask, bool ToBGR) {
  const Byte sb = FSourceBPS, tb = FTargetBPS;
  // Separated data only with exactly four arrays.
  ForEachWrittenPixel(Source, Source.size() == 4, 4, sb, tb, FTargetOptions.Contains(coAlpha), Target, Count, Mask,
                      [&](const uint8_t* const* s, uint8_t* t) {
                        const uint32_t k = ReadSample(s[3], sb);
                        if (sb == 16 && tb == 16) {
                          for (int c = 0; c < 3; ++c) {
                            const uint32_t ink = ReadSample(s[c], sb);
                            // Relies on unsigned wrap-around: no ink and no black give -1, which
                            // is 65535 or full brightness, and full ink without black gives 0. The
                            // product of two 16-bit values still fits in 32 unsigned bits.
                            const uint16_t v = uint16_t(ink * k / 65535 - ink - k - 1);  // modulo 65536
                            WriteSample(t + size_t(ToBGR ? 2 - c : c) * 2, tb, v);
                          }
                          return;
                        }
                        uint8_t rgb[3];
                        for (int c = 0; c < 3; ++c) {
                          // Signed 64-bit values are used because the 16-bit product exceeds a
                          // signed 32-bit integer and the 8-bit formula has negative intermediate
                          // results.
                          const int64_t ink = ReadSample(s[c], sb), kk = k;
                          rgb[c] = sb == 8 ? ClampToByte(int(ink * kk / 255 - ink - kk + 255))
                                           : ClampToByte(255 - int((ink + kk - ink * kk / 65535) * 255 / 65535));
                        }
                        WriteRGB(t, tb, ToBGR, rgb);
                      });
}

void TColorManager::ConvertLab(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask, bool ToBGR) {
  const Byte sb = FSourceBPS, tb = FTargetBPS;
  const bool byteRange = FSourceOptions.Contains(coLabByteRange);
  const bool offset = FSourceOptions.Contains(coLabChromaOffset);
  const auto chroma = [&](const uint8_t* p) -> double {
    if (offset) return double(ReadSample(p, sb)) - 128;
    return double(int8_t(*p));  // signed bytes (the first byte of a 16-bit sample)
  };
  ForEachWrittenPixel(Source, Source.size() > 1, 3, sb, tb, FTargetOptions.Contains(coAlpha), Target, Count, Mask,
                      [&](const uint8_t* const* s, uint8_t* t) {
                        double l = ReadSample(s[0], sb);
                        // Brings a lightness stored as 0 to 255 to the 0 to 100 the formulas below
                        // expect.
                        if (byteRange) l /= 2.55;
                        const double a = chroma(s[1]), b = chroma(s[2]);
                        double x, y, z;
                        // The CIE formula is linear for dark colours and cubic above. The two
                        // parts meet at this limit: 7.9996 / 903.3 and ((7.9996 + 16) / 116) cubed
                        // are both about 0.00886, so no step shows.
                        if (l < 7.9996) {
                          y = l / 903.3;
                          x = y + a / 3893.5;
                          z = y - b / 1557.4;
                        } else {
                          const double fy = (l + 16) / 116;
                          x = std::pow(fy + a / 500, 3);
                          y = fy * fy * fy;
                          z = std::pow(fy - b / 200, 3);
                        }
                        // x, y and z are relative to white, so lightness 100 without chroma gives
                        // 1, 1, 1 and, after rounding, 255 for each channel. Strong chroma can
                        // lead outside the displayable range, hence the clamp.
                        const uint8_t rgb[3] = {ClampToByte(std::nearbyint((2.998 * x - 1.458 * y - 0.541 * z) * 255)),
                                                ClampToByte(std::nearbyint((-0.952 * x + 1.893 * y + 0.059 * z) * 255)),
                                                ClampToByte(std::nearbyint((0.099 * x - 0.198 * y + 1.099 * z) * 255))};
                        WriteRGB(t, tb, ToBGR, rgb);
                      });
}

void TColorManager::ConvertYCC(TSources Source, uint8_t* Target, Cardinal Count, Byte Mask, bool ToBGR) {
  const Byte sb = FSourceBPS, tb = FTargetBPS;
  ForEachWrittenPixel(
      Source, Source.size() > 1, 3, sb, tb, FTargetOptions.Contains(coAlpha), Target, Count, Mask,
      [&](const uint8_t* const* s, uint8_t* t) {
        const int yy = ReadSample(s[0], sb), cb = ReadSample(s[1], sb), cr = ReadSample(s[2], sb);
        if (sb == 16 && tb == 16) {
          const double y = 1.3584 * yy;
          const double rgb[3] = {y + 1.8215 * (cr - 35209), y - 0.9271435 * (cr - 35209) - 0.4302726 * (cb - 40092),
                                 y + 2.2179 * (cb - 40092)};
          for (int c = 0; c < 3; ++c)
            WriteSample(t + size_t(ToBGR ? 2 - c : c) * 2, tb, uint16_t(int32_t(std::nearbyint(rgb[c]))));
          return;
        }
        // The lookup tables have 256 entries, so 16-bit samples are brought down to bytes before
        // they serve as an index.
        const auto narrow = [&](int v) { return sb == 16 ? int(MulDivWord(uint16_t(v), 255, 65535)) : v; };
        const int y = narrow(yy);
        const size_t b = size_t(narrow(cb)), r = size_t(narrow(cr));
        // The sums can leave the byte range, for example with bright luminance and strong chroma,
        // so each is clamped as an integer. Green takes a share from both chroma samples.
        const uint8_t rgb[3] = {ClampToByte(y + FCrToRedTable[r]),
                                ClampToByte(y + FCbToGreenTable[b] + FCrToGreenTable[r]),
                                ClampToByte(y + FCbToBlueTable[b])};
        WriteRGB(t, tb, ToBGR, rgb);
      });
}

void TColorManager::ConvertCMYKToRGB(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertCMYK(S, T, C, M, false); }
void TColorManager::ConvertCMYKToBGR(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertCMYK(S, T, C, M, true); }
void TColorManager::ConvertLabToRGB(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertLab(S, T, C, M, false); }
void TColorManager::ConvertLabToBGR(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertLab(S, T, C, M, true); }
void TColorManager::ConvertYCbCrToRGB(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertYCC(S, T, C, M, false); }
void TColorManager::ConvertYCbCrToBGR(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertYCC(S, T, C, M, true); }
void TColorManager::ConvertPhotoYCCToRGB(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertYCC(S, T, C, M, false); }
void TColorManager::ConvertPhotoYCCToBGR(TSources S, uint8_t* T, Cardinal C, Byte M) { ConvertYCC(S, T, C, M, true); }

// ----------------------------------------------------------------- palettes

namespace {

// LOGPALETTE is a header followed by its entries in one block, so it is laid out in a byte buffer
// of the needed size. The buffer can go afterwards because GDI makes its own palette; the returned
// handle is passed on to the caller, who has to delete it.
win::HPALETTE MakePalette(const win::PALETTEENTRY* Entries, size_t Count) {
  std::vector<uint8_t> buffer(sizeof(win::LOGPALETTE) + Count * sizeof(win::PALETTEENTRY));
  auto* lp = reinterpret_cast<win::LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = win::WORD(Count);
  std::memcpy(lp->palPalEntry, Entries, Count * sizeof(win::PALETTEENTRY));
  return win::CreatePalette(lp);
}

}  // namespace

// Builds a palette of at most 256 entries. Formats 0 to 3 hold 8-bit colours and 4 to 7 hold
// 16-bit ones; in each group the first two are interleaved and the last two use one array per
// colour. For interleaved data the odd format has a fourth sample, which is skipped. Without
// source data, or with another format, the entries are black.
win::HPALETTE TColorManager::BuildPalette(TSources Source, Integer Format, Integer EntryCount, bool BGR) {
  win::PALETTEENTRY entries[256] = {};
  const size_t count = size_t(std::clamp(EntryCount, 0, 256));
  const bool gamma = FTargetOptions.Contains(coApplyGamma), swap = FSourceOptions.Contains(coNeedByteSwap);
  const auto from8 = [&](uint8_t v) { return gamma ? FGammaTable[v] : v; };
  // Swaps first, then narrows to 8 bits and applies gamma last, the same order as the sample
  // functions for rows.
  const auto from16 = [&](uint16_t v) { return from8(uint8_t(MulDivWord(swap ? Swap16(v) : v, 255, 65535))); };
  const auto array = [&](size_t k) { return static_cast<const uint8_t*>(Source[k]); };
  // Separated formats read one array per colour.
  if (!Source.empty() && Source[0] && (Format == 2 || Format == 3 || Format == 6 || Format == 7))
    CheckSeparated(Source, 3);
  if (!Source.empty() && Source[0]) {
    for (size_t i = 0; i < count; ++i) {
      uint8_t rgb[3];
      switch (Format) {
        case 0:
        case 1: {  // interleaved 8-bit triples
          const uint8_t* p = array(0) + i * (Format == 1 ? 4 : 3);
          for (int c = 0; c < 3; ++c) rgb[BGR ? 2 - c : c] = from8(p[c]);
          break;
        }
        case 2:
        case 3:
          for (size_t c = 0; c < 3; ++c) rgb[c] = from8(array(c)[i]);
          break;
        case 4:
        case 5: {  // interleaved 16-bit triples, the other way round
          const uint8_t* p = array(0) + i * (Format == 5 ? 8 : 6);
          for (int c = 0; c < 3; ++c) rgb[BGR ? c : 2 - c] = from16(Read16(p + 2 * c));
          break;
        }
        case 6:
        case 7:
          for (size_t c = 0; c < 3; ++c) rgb[c] = from16(Read16(array(c) + 2 * i));
          break;
        default:
          rgb[0] = rgb[1] = rgb[2] = 0;
          break;
      }
      entries[i] = {rgb[0], rgb[1], rgb[2], 0};
    }
  }
  size_t used = count;
  const uint32_t sourceHigh = (1u << FSourceBPS) - 1, targetHigh = (1u << FTargetBPS) - 1;
  // When the depths differ, ConvertPacked rescales the pixel indices, so the palette has to be
  // spread the same way. From 2 to 4 bits index 1 becomes 5, and entry 5 here takes source entry 5
  // * 3 / 15 = 1.
  if (FTargetBPS <= 8 && sourceHigh != targetHigh) {
    // Stretched to the target's levels: entry j takes the source entry of
    // the same level.
    win::PALETTEENTRY stretched[256] = {};
    for (uint32_t j = 0; j <= targetHigh; ++j) {
      const uint64_t from = uint64_t(j) * sourceHigh / targetHigh;
      // Source levels past the 256 collected entries have no colour and become black instead of
      // reading beyond the array.
      stretched[j] = from < 256 ? entries[from] : win::PALETTEENTRY{};
    }
    // The stretched copy is made in a second array because entries is still being read while it is
    // filled.
    std::memcpy(entries, stretched, sizeof entries);
    used = targetHigh + 1;
  }
  return MakePalette(entries, used);
}

// Makes an even grey ramp for the target's bits per pixel, limited to 8. Four bits give 16 entries
// in steps of 255 / 15 = 17, from 0 to 255. Depth and sample count must be at least 1, as the
// setters demand, or the step would divide by zero.
win::HPALETTE TColorManager::BuildGrayPalette(bool Inverted) {
  const Integer bits = std::min(Integer(FTargetBPS) * FTargetSPP, 8);
  const Integer n = 1 << bits, step = 255 / (n - 1);
  const bool gamma = FTargetOptions.Contains(coApplyGamma);
  win::PALETTEENTRY entries[256] = {};
  for (Integer i = 0; i < n; ++i) {
    const uint8_t level = gamma ? FGammaTable[i * step] : uint8_t(i * step);
    // Inverting keeps the levels and mirrors their places, so index 0 becomes the brightest entry.
    entries[Inverted ? n - 1 - i : i] = {level, level, level, 0};
  }
  return MakePalette(entries, size_t(n));
}

}  // namespace skin
