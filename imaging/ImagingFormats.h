// Pixel formats and pixel access: the descriptor of every data format, the
// packed-channel layouts, per-pixel readers and writers for every class of
// format, half floats and the small pixel routines of the codecs.
//
// Scaling conventions: 8 to 16 bits is x * 257, 16 to 8 bits is
// x * 255 div 65535, "round" is to the nearest integer with ties to even,
// and the gray level of a colour is 0.299 R + 0.587 G + 0.114 B with 32-bit
// float weights.
#pragma once

#include <cstring>
#include <vector>

#include "imaging/ImagingTypes.h"

namespace imaging {

// ---------------------------------------------------------------------------
// Descriptors

using TFormatInfoTable = const TDataFormatInfo* [MaxImageDataFormat + 1];

// Fills the id table (nil for ids without a descriptor; id 1 points at the
// A8R8G8B8 descriptor). Called once by the core's start-up.
void InitFormatDescriptors(TFormatInfoTable& Table);

// Width * Height * BytesPerPixel; 0 when the id has no descriptor, when a
// side is 0 or negative, or when the size does not fit in 32 bits.
Integer PixelsSizeOrdinary(TImageDataFormat Format, Integer Width, Integer Height);

// The layout of a packed format with the given bit counts.
constexpr TPackedChannelLayout BuildPackedLayout(Byte ABits, Byte RBits, Byte GBits, Byte BBits) {
  auto bitsMask = [](Byte bits) { return (Cardinal(1) << bits) - 1; };
  auto divisor = [&](Byte bits) { return Byte(bits ? bitsMask(bits) : 1); };
  return TPackedChannelLayout{
      ABits,
      RBits,
      GBits,
      BBits,
      bitsMask(ABits) << (RBits + GBits + BBits),
      bitsMask(RBits) << (GBits + BBits),
      bitsMask(GBits) << BBits,
      bitsMask(BBits),
      Byte(RBits + GBits + BBits),
      Byte(GBits + BBits),
      BBits,
      0,
      divisor(ABits),
      divisor(RBits),
      divisor(GBits),
      divisor(BBits),
  };
}

// ---------------------------------------------------------------------------
// Scaling and rounding helpers, shared with the converters and resamplers.

constexpr Single GrayConvR = 0.299f;
constexpr Single GrayConvG = 0.587f;
constexpr Single GrayConvB = 0.114f;

constexpr Word Widen8To16(Byte x) noexcept { return Word(x * 257); }
constexpr Byte Narrow16To8(Word x) noexcept { return Byte(Cardinal(x) * 255 / 65535); }

// clamp(round(v), 0, Max) with ties to even; NaN gives 0. The rounding adds
// and removes 2^23, which rounds to nearest-even in the default mode for
// the range that remains after clamping.
inline Integer ClampRoundTo(Single v, Integer Max) noexcept {
  if (!(v > 0)) return 0;
  if (v >= Single(Max)) return Max;
  return Integer(v + 8388608.0f) - 8388608;
}
inline Byte ClampRound8(Single v) noexcept { return Byte(ClampRoundTo(v, 255)); }
inline Word ClampRound16(Single v) noexcept { return Word(ClampRoundTo(v, 65535)); }

constexpr Single GrayLevel(Single R, Single G, Single B) noexcept {
  return GrayConvR * R + GrayConvG * G + GrayConvB * B;
}

// byte / 255 as a 32-bit float, for every byte value.
struct TByteFloatTable {
  Single Values[256];
};
extern const TByteFloatTable ByteFloats;
inline Single ByteToFloat(Byte b) noexcept { return ByteFloats.Values[b]; }

// ---------------------------------------------------------------------------
// Direct accessors of the 8-bit gray and RGB formats and A8R8G8B8: per-pixel
// loops specialised by format use these, and the descriptors of those formats
// call them, so both give the same bits.

template <TImageDataFormat F>
struct TFastPixelAccess;

template <>
struct TFastPixelAccess<ifR8G8B8> {
  static constexpr Integer BytesPerPixel = 3;
  static TPixel32 Fetch32(const Byte* p) noexcept { return {p[0], p[1], p[2], 255}; }
  static void Store32(Byte* p, TPixel32 c) noexcept {
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
  }
  static TPixelFloat FetchFloat(const Byte* p) noexcept {
    return {ByteToFloat(p[0]), ByteToFloat(p[1]), ByteToFloat(p[2]), 1.0f};
  }
  static void StoreFloat(Byte* p, const TPixelFloat& c) noexcept {
    p[0] = ClampRound8(c.B * 255.0f);
    p[1] = ClampRound8(c.G * 255.0f);
    p[2] = ClampRound8(c.R * 255.0f);
  }
};

// The fourth byte is neither read nor written.
template <>
struct TFastPixelAccess<ifX8R8G8B8> : TFastPixelAccess<ifR8G8B8> {
  static constexpr Integer BytesPerPixel = 4;
};

template <>
struct TFastPixelAccess<ifA8R8G8B8> {
  static constexpr Integer BytesPerPixel = 4;
  static TPixel32 Fetch32(const Byte* p) noexcept {
    TPixel32 c;
    std::memcpy(&c, p, 4);
    return c;
  }
  static void Store32(Byte* p, TPixel32 c) noexcept { std::memcpy(p, &c, 4); }
  static TPixelFloat FetchFloat(const Byte* p) noexcept {
    return {ByteToFloat(p[0]), ByteToFloat(p[1]), ByteToFloat(p[2]), ByteToFloat(p[3])};
  }
  static void StoreFloat(Byte* p, const TPixelFloat& c) noexcept {
    p[0] = ClampRound8(c.B * 255.0f);
    p[1] = ClampRound8(c.G * 255.0f);
    p[2] = ClampRound8(c.R * 255.0f);
    p[3] = ClampRound8(c.A * 255.0f);
  }
};

template <>
struct TFastPixelAccess<ifGray8> {
  static constexpr Integer BytesPerPixel = 1;
  static TPixel32 Fetch32(const Byte* p) noexcept { return {p[0], p[0], p[0], 255}; }
  static void Store32(Byte* p, TPixel32 c) noexcept {
    p[0] = ClampRound8(GrayLevel(Single(c.R), Single(c.G), Single(c.B)));
  }
  static TPixelFloat FetchFloat(const Byte* p) noexcept {
    const Single v = ByteToFloat(p[0]);
    return {v, v, v, 1.0f};
  }
  static void StoreFloat(Byte* p, const TPixelFloat& c) noexcept {
    p[0] = ClampRound8(GrayLevel(c.R, c.G, c.B) * 255.0f);
  }
};

template <>
struct TFastPixelAccess<ifA8Gray8> {
  static constexpr Integer BytesPerPixel = 2;
  static TPixel32 Fetch32(const Byte* p) noexcept { return {p[0], p[0], p[0], p[1]}; }
  static void Store32(Byte* p, TPixel32 c) noexcept {
    TFastPixelAccess<ifGray8>::Store32(p, c);
    p[1] = c.A;
  }
  static TPixelFloat FetchFloat(const Byte* p) noexcept {
    const Single v = ByteToFloat(p[0]);
    return {v, v, v, ByteToFloat(p[1])};
  }
  static void StoreFloat(Byte* p, const TPixelFloat& c) noexcept {
    TFastPixelAccess<ifGray8>::StoreFloat(p, c);
    p[1] = ClampRound8(c.A * 255.0f);
  }
};

// ---------------------------------------------------------------------------
// Generic accessors (every class of format; the core's per-pixel operations
// use these with the image's palette). Special formats: nothing is read or
// written.

TPixel32 FetchPixel32(const void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette);
void StorePixel32(void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette, TPixel32 Color);
TPixelFloat FetchPixelFloat(const void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette);
void StorePixelFloat(void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette,
                     const TPixelFloat& Color);

// ---------------------------------------------------------------------------
// Class readers and writers

// Packed pixels to and from 8-bit channels.
TPixel32 UnpackChannels(Cardinal Pixel, const TPackedChannelLayout& Layout);
Cardinal PackChannels(TPixel32 Color, const TPackedChannelLayout& Layout);

// Channel class (packed, 24/32-bit and 48/64-bit RGB).
TPixel64 ReadChannelPixel(const void* Src, const TDataFormatInfo* Info);
void WriteChannelPixel(void* Dst, const TDataFormatInfo* Info, TPixel64 Pix);

// Gray class: the gray value is 64-bit with the level in its top 16 bits.
void ReadGrayPixel(const void* Src, const TDataFormatInfo* Info, UInt64& Gray, Word& Alpha);
void WriteGrayPixel(void* Dst, const TDataFormatInfo* Info, UInt64 Gray, Word Alpha);
constexpr Word GrayLevelOf(UInt64 Gray) noexcept { return Word(Gray >> 48); }
constexpr UInt64 GrayFromLevel(Word Level) noexcept { return UInt64(Level) << 48; }

// Float class (32-bit floats and halves); nothing is clamped.
TPixelFloat ReadFloatPixel(const void* Src, const TDataFormatInfo* Info);
void WriteFloatPixel(void* Dst, const TDataFormatInfo* Info, TPixelFloat Pix);

// Indexed class.
Integer ReadIndexPixel(const void* Src, const TDataFormatInfo* Info);
void WriteIndexPixel(void* Dst, const TDataFormatInfo* Info, Integer Index);

// ---------------------------------------------------------------------------
// Small pixel routines

// Pixel sizes 1, 2, 3, 4, 6, 8, 12 and 16 bytes; other sizes: nothing is
// copied, and pixels never compare equal.
void CopyPixel(const void* Src, void* Dst, Integer Size);
Boolean ComparePixels(const void* PixelA, const void* PixelB, Integer Size);

// One pixel from one format to another through the float record.
void TranslatePixel(const void* SrcPixel, void* DstPixel, TImageDataFormat SrcFormat,
                    TImageDataFormat DstFormat, const TPixel32* SrcPalette,
                    const TPixel32* DstPalette);

// Channels above 1 become 1, below 0 (or NaN) become 0.
void ClampPixelFloat(TPixelFloat& Pix);

// Rows of Width * BytesPerPixel bytes from a strided source to a contiguous
// buffer.
void CopyRowsPacked(const void* Src, void* Buffer, Integer Width, Integer SrcRowStride,
                    Integer BytesPerPixel, Integer Rows);

// 1-, 2- and 4-bit pixels (most significant first) to one byte each;
// scaled to 0..255 when Scale is set.
void Expand1BitPixels(const void* Src, void* Dst, Integer Width, Boolean Scale,
                      Integer SrcRowStride, Integer Rows);
void Expand2BitPixels(const void* Src, void* Dst, Integer Width, Boolean Scale,
                      Integer SrcRowStride, Integer Rows);
void Expand4BitPixels(const void* Src, void* Dst, Integer Width, Boolean Scale,
                      Integer SrcRowStride, Integer Rows);

// Alpha tests of the BMP and Targa codecs and the picture bridge.
Boolean HasAlpha1Bit16(Integer Count, const Word* Pixels);
Boolean HasAlpha8Bit32(Integer Count, const Cardinal* Pixels);
Boolean PaletteHasAlpha(const TPixel32* Palette, Integer Count);

// ---------------------------------------------------------------------------
// Half floats (IEEE binary16)

Single HalfToFloat(Word Half);
Word FloatToHalf(Single Value);
// Four halves B, G, R, A.
TPixelFloat HalfPixelToFloat(const Word* Half);
void FloatPixelToHalf(const TPixelFloat& Pix, Word* Half);

// ---------------------------------------------------------------------------
// Resampling. Both images are in the same ordinary format and both
// rectangles are already clipped to their images and non-empty.

// A kernel: a function of the distance from the sample centre.
using TResampleKernel = Single (*)(Single Value);

// The ten kernels, by index.
enum TResampleFilter : Integer {
  rfBox = 0,
  rfTriangle = 1,
  rfCosine = 2,
  rfHermite = 3,
  rfQuadratic = 4,
  rfGaussian = 5,
  rfSpline = 6,
  rfLanczos = 7,
  rfMitchell = 8,
  rfCatmullRom = 9,
};
constexpr Integer ResampleFilterCount = 10;

// The kernel and its support radius; an index outside 0..9 gives Box.
TResampleKernel ResampleFilterKernel(TResampleFilter Filter);
Single ResampleFilterRadius(TResampleFilter Filter);

struct TContributor {
  Integer Pos;     // source index
  Single Weight;
};
// The contributors of one destination pixel, in increasing source order.
using TCluster = std::vector<TContributor>;
// One cluster per destination column (or row) of the destination rectangle.
using TMappingTable = std::vector<TCluster>;

// The contributor table of one axis (ends exclusive); empty when either
// side is empty. Weights are normalised to sum to 1 and source indices are
// clamped to the source range.
TMappingTable BuildMappingTable(Integer DstLow, Integer DstHigh, Integer SrcLow, Integer SrcHigh,
                                Single Radius, TResampleKernel Kernel);
// The smallest and largest source index of a table; false when it is empty.
Boolean GetMappingRange(const TMappingTable& Table, Integer& Min, Integer& Max);

// Nearest neighbour: destination pixel i takes source pixel i * srcSize div
// dstSize in 16.16 fixed point (no half-pixel offset).
void StretchNearest(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                    Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                    Integer DstWidth, Integer DstHeight);
// The separable resampler with one of the ten kernels.
void StretchResample(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                     Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                     Integer DstWidth, Integer DstHeight, TResampleFilter Filter);
// Vertical pass per destination row over the source columns in use, then
// the horizontal pass; values are limited only by the format's store.
void ResampleRect(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                  Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                  Integer DstWidth, Integer DstHeight, TResampleKernel Kernel, Single Radius);
// The generic two-pass resampler through the descriptor's float accessors,
// without the per-format shortcuts ResampleRect takes; the shortcuts give
// the same bits.
void ResampleRectGeneric(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                         Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                         Integer DstWidth, Integer DstHeight, TResampleKernel Kernel,
                         Single Radius);

// ---------------------------------------------------------------------------
// Conversion between format classes. Each converter turns Count pixels of
// one format into another; the caller zero-fills the destination pixels and
// palette.

using TFormatConverter = void (*)(Integer Count, const Byte* Src, Byte* Dst,
                                  const TPixel32* SrcPal, TPixel32* DstPal,
                                  const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo);

void ConvertChannelToChannel(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                             const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertChannelToGray(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                          const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertChannelToFloat(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                           const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertChannelToIndexed(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                             const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertGrayToChannel(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                          const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertGrayToGray(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                       const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertGrayToFloat(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                        const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertGrayToIndexed(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                          const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertFloatToChannel(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                           const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertFloatToGray(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                        const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertFloatToFloat(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                         const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertFloatToIndexed(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                           const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertIndexedToChannel(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                             const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertIndexedToGray(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                          const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertIndexedToFloat(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                           const TDataFormatInfo*, const TDataFormatInfo*);
void ConvertIndexedToIndexed(Integer, const Byte*, Byte*, const TPixel32*, TPixel32*,
                             const TDataFormatInfo*, const TDataFormatInfo*);

// The converter for a pair of ordinary formats, chosen by their classes
// (each tested in the order indexed, gray, float, channel).
TFormatConverter FindFormatConverter(const TDataFormatInfo* SrcInfo,
                                     const TDataFormatInfo* DstInfo);

// Conversion from or to a special (block-compressed or 1-bit) format: the
// whole image is replaced. Raises EImagingError when it cannot be done.
using TSpecialConverter = void (*)(TImageData& Image, const TDataFormatInfo* SrcInfo,
                                   const TDataFormatInfo* DstInfo);
void ConvertSpecial(TImageData& Image, const TDataFormatInfo* SrcInfo,
                    const TDataFormatInfo* DstInfo);
// The unit that codes the special formats installs its converter here at
// start-up; until then such a conversion raises.
void SetSpecialConverter(TSpecialConverter Converter);

// The coder of the special formats (DXT1, DXT3, DXT5, BTC, ATI1N, ATI2N and
// Binary), installed by the unit's start-up. Decoding writes Width * Height
// pixels of the format's nearest ordinary format (A8R8G8B8 or Gray8) to
// Dst; encoding reads as many from Src into Image, an image of Format whose
// pixels are allocated. Block formats take and give whole 4x4 blocks, so
// their images have sides that are multiples of 4.
void DecompressSpecial(const TImageData& Image, void* Dst, TImageDataFormat Format);
void CompressSpecial(const void* Src, TImageData& Image, TImageDataFormat Format);
// Through the nearest ordinary formats; an image encoded into a block
// format is first stretched (nearest neighbour) to whole blocks. Image is
// replaced only when the conversion succeeds.
void ConvertSpecialFormats(TImageData& Image, const TDataFormatInfo* SrcInfo,
                           const TDataFormatInfo* DstInfo);

// ---------------------------------------------------------------------------
// Palette reduction (median cut, cut at the midpoint of the widest weighted
// channel range).

enum TReduceColorsAction : Integer {
  raCreateHistogram = 1,
  raUpdateHistogram = 2,
  raMakeColorMap = 4,
  raMapImage = 8,
};
constexpr Integer ReduceColorsAllActions = 15;

// Reduces Count source pixels to at most MaxColors (clamped to 2..4096)
// palette entries, keeping the bits of ChannelMask of each channel, and maps
// them to indices. The steps of Actions run in the order of their bits; the
// colours counted are kept in the calling thread's library context between
// calls, so several images can be counted before the palette is made.
void ReduceColorsMedianCut(Integer Count, const Byte* Src, Byte* Dst, Integer Actions,
                           TPixel32* DstPal, Byte ChannelMask, Integer MaxColors,
                           const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo);

// The working storage of the reduction, one per library context.
struct TColorReductionState;
void FreeColorReductionState(TColorReductionState*& State);

// Unit start-up: the resampling kernel table.
void InitializeImagingFormats();
void FinalizeImagingFormats();

}  // namespace imaging
