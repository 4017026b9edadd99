// Row conversion between pixel layouts: from a source (colour scheme, bits
// per sample, samples per pixel, byte order, interleaved or one array per
// sample) into the scan line of a framework bitmap, with optional gamma
// correction, and the palettes of indexed and grey targets. The first row
// after a change of settings picks one converter; every later row goes
// straight to it. A pixel mask lets interlaced images write every n-th
// target pixel from a dense source row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
enum TPixelFormat : uint8_t;
}

namespace skin {

enum TColorScheme : uint8_t {
  csUndefined,
  csIndexed,
  csGray,
  csGrayAlpha,
  csRGB,
  csRGBA,
  csBGR,  // the framework's bitmap order
  csBGRA,
  csCMY,
  csCMYK,
  csCIELab,
  csYCbCr,
  csPhotoYCC,
};

// Bit 0 on both sides, set from the schemes when a converter is chosen;
// bit 1 on the target side; bits 2 to 4 on the source side.
enum TConvertOption : uint8_t {
  coAlpha,            // the scheme carries alpha
  coApplyGamma,       // pass colour samples through the gamma table
  coNeedByteSwap,     // 16-bit samples are big-endian
  coLabByteRange,     // L* stored as 0..255 (divided by 2.55)
  coLabChromaOffset,  // a* and b* stored unsigned with a bias of 128
};
using TConvertOptions = rtl::Set<TConvertOption>;

class EColorConversionError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EColorConversionError"; }
};

class TColorManager : public rtl::TObject {
  RTL_DECLARE_CLASS(TColorManager, rtl::TObject)
 public:
  TColorManager();

  // One source pointer: interleaved samples; more: one array per sample in
  // the scheme's order. Target pixel i is written when bit (7 - i mod 8) of
  // Mask is set; the target moves on for every pixel, the source only for
  // written ones. Raises EColorConversionError when no converter fits.
  void ConvertScanline(std::span<const void* const> Source, void* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertScanline(const void* Source, void* Target, rtl::Cardinal Count, rtl::Byte Mask) {
    const void* one[1] = {Source};
    ConvertScanline(std::span<const void* const>(one), Target, Count, Mask);
  }

  // A palette of min(EntryCount, 256) colours from the source data, in
  // Format 0/1 (8-bit triples, 1 with a fourth byte), 2/3 (three 8-bit
  // arrays), 4/5 (16-bit triples, 5 with a fourth sample) or 6/7 (three
  // 16-bit arrays); stretched to the target bit depth. The caller owns it.
  win::HPALETTE BuildPalette(std::span<const void* const> Source, rtl::Integer Format, rtl::Integer EntryCount,
                             bool BGR);
  // A grey ramp for the target's bits and samples.
  win::HPALETTE BuildGrayPalette(bool Inverted);
  // Main gamma <= 0 counts as 1, display gamma <= 0 as 2.2. The table is
  // used only while coApplyGamma is among the target options.
  void InitGamma(float MainGamma, float DisplayGamma);
  // The framework pixel format of a side (0 source, 1 target).
  gui::TPixelFormat PixelFormatOf(rtl::Integer Side) const;

  rtl::Byte SourceSampleBits() const { return FSourceBPS; }
  rtl::Byte TargetSampleBits() const { return FTargetBPS; }
  rtl::Byte SourceSamples() const { return FSourceSPP; }
  rtl::Byte TargetSamples() const { return FTargetSPP; }
  TColorScheme SourceScheme() const { return FSourceScheme; }
  TColorScheme TargetScheme() const { return FTargetScheme; }
  // Bits: 1 to 16; samples: 1 to 4.
  void SetSourceSampleBits(rtl::Byte Value);
  void SetTargetSampleBits(rtl::Byte Value);
  void SetSourceSamples(rtl::Byte Value);
  void SetTargetSamples(rtl::Byte Value);
  void SetSourceScheme(TColorScheme Value);
  void SetTargetScheme(TColorScheme Value);
  // The alpha bit of each side is the converter's choice, made again
  // after any change of the options: an owner that writes a set without
  // it (each new picture's source options) gets it back from the scheme.
  TConvertOptions SourceOptions() const { return FSourceOptions; }
  void SetSourceOptions(TConvertOptions Value);
  TConvertOptions TargetOptions() const { return FTargetOptions; }
  void SetTargetOptions(TConvertOptions Value);
  float MainGamma() const { return FMainGamma; }
  float DisplayGamma() const { return FDisplayGamma; }
  const uint8_t* GammaTable() const { return FGammaTable; }

 private:
  using TConverter = void (TColorManager::*)(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count,
                                             rtl::Byte Mask);
  using TSampleFunction = uint16_t (*)(const TColorManager& Self, uint16_t Value);

  void SelectConverter();
  void BuildYCbCrTables(double CrOffset, double CbOffset);
  // The conversion of one colour sample between the sides' depths, with
  // the gamma table when asked, and of one alpha sample.
  TSampleFunction ColorFunction() const;
  TSampleFunction AlphaFunction() const;

  void ConvertIndexed16(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertIndexed16ToPacked(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count,
                                rtl::Byte Mask);
  void ConvertPackedToIndexed16(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count,
                                rtl::Byte Mask);
  void ConvertPacked(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertGrayWide(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertRGBToRGB(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertRGBToBGR(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertBGRToRGB(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertBGRToBGR(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertCMYKToRGB(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertCMYKToBGR(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertLabToRGB(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertLabToBGR(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertYCbCrToRGB(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertYCbCrToBGR(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertPhotoYCCToRGB(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);
  void ConvertPhotoYCCToBGR(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask);

  // The shared bodies: three colour samples in or out of reversed order,
  // and the colour-space conversions whose results land in RGB or BGR.
  void ConvertThreeSamples(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask,
                           bool Reverse);
  void ConvertCMYK(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask,
                   bool ToBGR);
  void ConvertLab(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask,
                  bool ToBGR);
  void ConvertYCC(std::span<const void* const> Source, uint8_t* Target, rtl::Cardinal Count, rtl::Byte Mask,
                  bool ToBGR);

  bool FChanged = true;
  rtl::Byte FSourceBPS = 8;
  rtl::Byte FTargetBPS = 8;
  rtl::Byte FSourceSPP = 3;
  rtl::Byte FTargetSPP = 3;
  float FMainGamma = 1;
  float FDisplayGamma = 2.2f;
  uint8_t FGammaTable[256] = {};
  float FYCbCrCoefficients[3] = {0.299f, 0.587f, 0.114f};
  std::vector<int32_t> FCrToRedTable, FCbToBlueTable, FCrToGreenTable, FCbToGreenTable;
  TColorScheme FSourceScheme = csRGB;
  TColorScheme FTargetScheme = csBGR;
  TConverter FRowConversion = nullptr;
  TConvertOptions FSourceOptions;
  TConvertOptions FTargetOptions;
};

// A * B div C on 16-bit operands with a 32-bit product.
inline uint16_t MulDivWord(uint16_t A, uint16_t B, uint16_t C) { return uint16_t(uint32_t(A) * B / C); }

}  // namespace skin
