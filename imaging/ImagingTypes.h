// The imaging library's shared types: data-format ids, the image record,
// the pixel records, the format descriptor, the I/O callback table, option
// ids and the library's exception class.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysTypes.h"

namespace imaging {

using rtl::Boolean;
using rtl::Byte;
using rtl::Cardinal;
using rtl::Int64;
using rtl::Integer;
using rtl::LongWord;
using rtl::Single;
using rtl::UInt64;
using rtl::Word;

// The library's exception class: failures of image operations, loads and
// saves.
class EImagingError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EImagingError"; }
};

// ---------------------------------------------------------------------------
// Data formats

// A 32-bit data-format id (0..235); 0 is no format, 1 the default format.
using TImageDataFormat = Integer;

enum : TImageDataFormat {
  ifUnknown = 0,
  ifDefault = 1,  // stands for A8R8G8B8 wherever a target format is taken
  ifIndex8 = 10,
  ifGray8 = 40,
  ifA8Gray8 = 41,
  ifGray16 = 42,
  ifGray32 = 43,
  ifGray64 = 44,
  ifA16Gray16 = 45,
  ifX5R1G1B1 = 80,
  ifR3G3B2 = 81,
  ifR5G6B5 = 82,
  ifA1R5G5B5 = 83,
  ifA4R4G4B4 = 84,
  ifX1R5G5B5 = 85,
  ifX4R4G4B4 = 86,
  ifR8G8B8 = 87,
  ifA8R8G8B8 = 88,
  ifX8R8G8B8 = 89,
  ifR16G16B16 = 90,
  ifA16R16G16B16 = 91,
  ifB16G16R16 = 92,
  ifA16B16G16R16 = 93,
  ifR32F = 170,
  ifA32R32G32B32F = 171,
  ifA32B32G32R32F = 172,
  ifR16F = 173,
  ifA16R16G16B16F = 174,
  ifA16B16G16R16F = 175,
  ifR32G32B32F = 176,
  ifB32G32R32F = 177,
  ifDXT1 = 220,
  ifDXT3 = 221,
  ifDXT5 = 222,
  ifBTC = 223,
  ifATI1N = 224,
  ifATI2N = 225,
  ifBinary = 235,
};

// The format every operation uses for ifDefault.
constexpr TImageDataFormat DefaultImageFormat = ifA8R8G8B8;
// Ids run from 0 to this value.
constexpr TImageDataFormat MaxImageDataFormat = 235;

// ---------------------------------------------------------------------------
// Pixel records. Channels are stored from the least significant end, so the
// fields run B, G, R, A in memory, as an A8R8G8B8 pixel does.

struct TPixel32 {
  Byte B = 0;
  Byte G = 0;
  Byte R = 0;
  Byte A = 0;

  // The pixel as the 32-bit value 0xAARRGGBB.
  constexpr Cardinal Color() const noexcept {
    return Cardinal(B) | (Cardinal(G) << 8) | (Cardinal(R) << 16) | (Cardinal(A) << 24);
  }
  static constexpr TPixel32 FromColor(Cardinal c) noexcept {
    return {Byte(c), Byte(c >> 8), Byte(c >> 16), Byte(c >> 24)};
  }
  friend constexpr bool operator==(const TPixel32&, const TPixel32&) = default;
};
static_assert(sizeof(TPixel32) == 4);

struct TPixel64 {
  Word B = 0;
  Word G = 0;
  Word R = 0;
  Word A = 0;
  friend constexpr bool operator==(const TPixel64&, const TPixel64&) = default;
};
static_assert(sizeof(TPixel64) == 8);

// Nominal range 0..1; values are not clamped unless an operation says so.
struct TPixelFloat {
  Single B = 0;
  Single G = 0;
  Single R = 0;
  Single A = 0;
  friend constexpr bool operator==(const TPixelFloat&, const TPixelFloat&) = default;
};
static_assert(sizeof(TPixelFloat) == 16);

// A palette is an array of TPixel32 entries.
using PPalette32 = TPixel32*;

// ---------------------------------------------------------------------------
// The image record: six fields, zeroed before use. Bits holds Height rows of
// Width pixels, top row first, without row padding; Bits and Palette are
// owned by the record and allocated with std::malloc/std::calloc.

struct TImageData {
  Integer Width = 0;
  Integer Height = 0;
  TImageDataFormat Format = ifUnknown;
  Integer Size = 0;
  void* Bits = nullptr;
  TPixel32* Palette = nullptr;
};

using TDynImageDataArray = std::vector<TImageData>;

// ---------------------------------------------------------------------------
// Format descriptors

// How the channels of a packed format lie in its 8- or 16-bit pixel.
struct TPackedChannelLayout {
  Byte ABits, RBits, GBits, BBits;
  Cardinal AMask, RMask, GMask, BMask;
  Byte AShift, RShift, GShift, BShift;
  Byte ARecDiv, RRecDiv, GRecDiv, BRecDiv;  // max(1, 2^bits - 1)
};

struct TDataFormatInfo;

using TFormatPixelsSizeFunc = Integer (*)(TImageDataFormat Format, Integer Width, Integer Height);
using TFormatFixDimensionsProc = void (*)(TImageDataFormat Format, Integer& Width, Integer& Height);
using TFetchPixel32Func = TPixel32 (*)(const void* Bits, const TDataFormatInfo* Info,
                                       const TPixel32* Palette);
using TFetchPixelFloatFunc = TPixelFloat (*)(const void* Bits, const TDataFormatInfo* Info,
                                             const TPixel32* Palette);
using TStorePixel32Proc = void (*)(void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette,
                                   TPixel32 Color);
using TStorePixelFloatProc = void (*)(void* Bits, const TDataFormatInfo* Info,
                                      const TPixel32* Palette, const TPixelFloat& Color);

// One constant descriptor per known format id.
struct TDataFormatInfo {
  TImageDataFormat Format;
  char Name[16];          // zero-padded
  Integer BytesPerPixel;  // 0 for special formats
  Integer ChannelCount;
  Integer PaletteEntries;  // 256 for Index8, else 0
  Boolean HasGray;
  Boolean HasAlpha;
  Boolean IsFloat;
  Boolean IsPacked;   // channels packed according to PackedLayout
  Boolean IsSwapped;  // red and blue in the opposite order to the usual one
  TImageDataFormat SwappedTwin;  // 0 if none
  Boolean IsIndexed;
  Boolean IsSpecial;  // block-compressed or 1-bit: no per-pixel access
  const TPackedChannelLayout* PackedLayout;
  TFormatPixelsSizeFunc PixelsSize;
  TFormatFixDimensionsProc FixDimensions;
  TFetchPixel32Func FetchPixel32;
  TFetchPixelFloatFunc FetchPixelFloat;
  TStorePixel32Proc StorePixel32;
  TStorePixelFloatProc StorePixelFloat;
  TImageDataFormat NearestOrdinary;  // special formats: what they decompress to
};

// ---------------------------------------------------------------------------
// I/O callback tables. Codecs read and write only through a table and an
// opaque handle, so one codec serves files, streams and memory blocks.
// Positions are 32-bit: files of 2 GB or more are outside these tables.

using TImagingHandle = void*;

enum TOpenMode : Integer { omReadOnly = 0, omCreate = 1, omReadWrite = 2 };
enum TSeekMode : Integer { smFromBeginning = 0, smFromCurrent = 1, smFromEnd = 2 };

// Source of Open: a file name (const char*, system code page) for the file
// table, an rtl::TStream* for the stream table, a TMemoryIORec* for the
// memory table.
using TOpenProc = TImagingHandle (*)(const void* Source, TOpenMode Mode);
using TCloseProc = void (*)(TImagingHandle Handle);
using TEofProc = Boolean (*)(TImagingHandle Handle);
using TSeekProc = Integer (*)(TImagingHandle Handle, Integer Offset, TSeekMode Mode);
using TTellProc = Integer (*)(TImagingHandle Handle);
using TReadProc = Integer (*)(TImagingHandle Handle, void* Buffer, Integer Count);
using TWriteProc = Integer (*)(TImagingHandle Handle, const void* Buffer, Integer Count);

struct TIOCallbacks {
  TOpenProc Open = nullptr;
  TCloseProc Close = nullptr;
  TEofProc Eof = nullptr;
  TSeekProc Seek = nullptr;
  TTellProc Tell = nullptr;
  TReadProc Read = nullptr;
  TWriteProc Write = nullptr;
};

// The memory table's handle.
struct TMemoryIORec {
  Byte* Data = nullptr;
  Integer Position = 0;
  Integer Size = 0;
};

// ---------------------------------------------------------------------------
// Option ids. Codecs and the core bind 32-bit variables to these ids
// (RegisterImagingOption); unbound ids read as InvalidOption.

constexpr Integer InvalidOption = -2147483647;  // 0x80000001

enum : Integer {
  ImagingJpegQuality = 10,
  ImagingJpegProgressive = 11,
  ImagingBitmapRLE = 12,
  ImagingTargaRLE = 13,
  ImagingDDSLoadedCubeMap = 14,
  ImagingDDSLoadedVolume = 15,
  ImagingDDSLoadedMipMapCount = 16,
  ImagingDDSLoadedDepth = 17,
  ImagingDDSSaveCubeMap = 18,
  ImagingDDSSaveVolume = 19,
  ImagingDDSSaveMipMapCount = 20,
  ImagingDDSSaveDepth = 21,
  ImagingPNGPreFilter = 25,
  ImagingPNGCompressLevel = 26,
  ImagingPNGLoadAnimated = 27,
  ImagingPNGZLibStrategy = 28,
  ImagingMNGLossyCompression = 32,
  ImagingMNGLossyAlpha = 33,
  ImagingMNGPreFilter = 34,
  ImagingMNGCompressLevel = 35,
  ImagingMNGQuality = 36,
  ImagingMNGProgressive = 37,
  ImagingJNGLossyAlpha = 40,
  ImagingJNGAlphaPreFilter = 41,
  ImagingJNGAlphaCompressLevel = 42,
  ImagingJNGQuality = 43,
  ImagingJNGProgressive = 44,
  ImagingPGMSaveBinary = 50,
  ImagingPPMSaveBinary = 51,
  ImagingJpeg2000Quality = 55,
  ImagingGIFLoadAnimated = 56,
  ImagingJpeg2000CodeStreamOnly = 56,
  ImagingJpeg2000LosslessCompression = 57,
  ImagingTiffCompression = 65,
  ImagingTiffJpegQuality = 66,
  ImagingTiffAppendMode = 67,
  ImagingPSDSaveAsLayer = 70,
  ImagingColorReductionMask = 128,
  ImagingLoadOverrideFormat = 129,
  ImagingSaveOverrideFormat = 130,
  ImagingMipMapFilter = 131,
  ImagingBinaryThreshold = 132,
};

// All option ids bound to their variables; nil where none is bound.
using TOptionArray = std::vector<Integer*>;
// A snapshot of the values of all bound options, one per id.
using TOptionValueArray = std::vector<Integer>;

}  // namespace imaging
