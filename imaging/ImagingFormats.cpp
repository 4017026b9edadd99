/*
 * Describes each pixel format in a constant table and converts single pixels between formats.
 * InitFormatDescriptors publishes the table as pointers indexed by format, and the rest of the
 * code reaches a descriptor through GetFormatInfo. A descriptor holds the pixel size, class flags,
 * size functions and four access callbacks. The generic accessors use the flags to choose a class
 * reader or writer, which then goes by the pixel size, so flags and size must agree for each
 * entry. Pixels are loaded and stored byte by byte in little-endian order, independent of the host
 * and of alignment.
 */
#include "imaging/ImagingFormats.h"

#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "imaging/Imaging.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

namespace {

// ---------------------------------------------------------------------------
// Little-endian loads and stores of the pixel bytes.

inline Word LoadWord(const Byte* p) noexcept { return Word(p[0] | (p[1] << 8)); }
// Stores the low 16 bits, lowest byte first, so Dst needs no alignment.
inline void StoreWord(Byte* p, Word v) noexcept {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
}
// Each byte is widened before the shift: shifting a promoted signed int by 24 could reach its sign
// bit.
inline Cardinal LoadLong(const Byte* p) noexcept {
  return Cardinal(p[0]) | (Cardinal(p[1]) << 8) | (Cardinal(p[2]) << 16) | (Cardinal(p[3]) << 24);
}
inline void StoreLong(Byte* p, Cardinal v) noexcept {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
  p[2] = Byte(v >> 16);
  p[3] = Byte(v >> 24);
}
inline UInt64 LoadQuad(const Byte* p) noexcept {
  return UInt64(LoadLong(p)) | (UInt64(LoadLong(p + 4)) << 32);
}
inline void StoreQuad(Byte* p, UInt64 v) noexcept {
  StoreLong(p, Cardinal(v));
  StoreLong(p + 4, Cardinal(v >> 32));
}
// Moves the bit pattern unchanged, so infinities and NaN payloads are not altered by a numeric
// conversion.
inline Single LoadSingle(const Byte* p) noexcept { return std::bit_cast<Single>(LoadLong(p)); }
inline void StoreSingle(Byte* p, Single v) noexcept { StoreLong(p, std::bit_cast<Cardinal>(v)); }

constexpr Single Inv255 = 1.0f / 255.0f;
constexpr Single Inv65535 = 1.0f / 65535.0f;

// ---------------------------------------------------------------------------
// Fixed dimensions and sizes

void FixDimensionsNone(TImageDataFormat, Integer&, Integer&) {}

// Block formats cover whole 4x4 blocks.
void FixDimensionsBlocks(TImageDataFormat, Integer& Width, Integer& Height) {
  // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 becomes 8, and 8 stays
  // 8. Values within 3 of the maximum are left alone because the addition would overflow; zero and
  // negative sizes pass through for the size functions to turn into 0.
  if (Width > 0 && Width <= std::numeric_limits<Integer>::max() - 3) Width = (Width + 3) & ~3;
  if (Height > 0 && Height <= std::numeric_limits<Integer>::max() - 3) Height = (Height + 3) & ~3;
}

// Block sizes follow from the area alone, so the caller must round the dimensions first: 5 x 5 in
// DXT1 would give 12 bytes, the rounded 8 x 8 gives 32. Binary images need no rounding, as each
// row is padded to a whole byte here: 9 pixels take 2 bytes.
Integer PixelsSizeSpecial(TImageDataFormat Format, Integer Width, Integer Height) {
  if (Width <= 0 || Height <= 0) return 0;
  const Int64 area = SizeProduct({Width, Height});
  switch (Format) {
    case ifDXT1:
    case ifATI1N:
      return SizeOrZero(area / 2);
    case ifDXT3:
    case ifDXT5:
    case ifATI2N:
      return SizeOrZero(area);
    case ifBTC:
      return SizeOrZero(area / 4);
    case ifBinary:
      return SizeOrZero(SizeProduct({(Int64(Width) + 7) / 8, Height}));
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Descriptor callbacks of the direct accessors

template <TImageDataFormat F>
TPixel32 FastFetch32(const void* Bits, const TDataFormatInfo*, const TPixel32*) {
  // The format is fixed by the template argument; the descriptor and palette parameters are there
  // only to fit the callback signature.
  return TFastPixelAccess<F>::Fetch32(static_cast<const Byte*>(Bits));
}
template <TImageDataFormat F>
void FastStore32(void* Bits, const TDataFormatInfo*, const TPixel32*, TPixel32 Color) {
  TFastPixelAccess<F>::Store32(static_cast<Byte*>(Bits), Color);
}
template <TImageDataFormat F>
TPixelFloat FastFetchFloat(const void* Bits, const TDataFormatInfo*, const TPixel32*) {
  return TFastPixelAccess<F>::FetchFloat(static_cast<const Byte*>(Bits));
}
template <TImageDataFormat F>
void FastStoreFloat(void* Bits, const TDataFormatInfo*, const TPixel32*, const TPixelFloat& Color) {
  TFastPixelAccess<F>::StoreFloat(static_cast<Byte*>(Bits), Color);
}

// 32-bit float formats: the floats are copied, nothing is clamped. Channels
// is 1 (R32F: the value is red), 3 (B, G, R) or 4 (B, G, R, A); Swapped
// formats store red first.
template <int Channels, bool Swapped>
TPixelFloat FloatFetch(const void* Bits, const TDataFormatInfo*, const TPixel32*) {
  const Byte* p = static_cast<const Byte*>(Bits);
  // Formats without alpha read as opaque, and R32F leaves green and blue at zero.
  TPixelFloat c{0, 0, 0, 1.0f};
  if constexpr (Channels == 1) {
    c.R = LoadSingle(p);
  } else {
    c.B = LoadSingle(p);
    c.G = LoadSingle(p + 4);
    c.R = LoadSingle(p + 8);
    if constexpr (Channels == 4) c.A = LoadSingle(p + 12);
    // The loads above assume blue first, so for a format that stores red first the two values are
    // exchanged afterwards.
    if constexpr (Swapped) std::swap(c.R, c.B);
  }
  return c;
}

// Mirrors FloatFetch. Color is const, so the order is chosen per store instead of by a swap. A
// single-channel format keeps red alone; green, blue and alpha are dropped.
template <int Channels, bool Swapped>
void FloatStore(void* Bits, const TDataFormatInfo*, const TPixel32*, const TPixelFloat& Color) {
  Byte* p = static_cast<Byte*>(Bits);
  if constexpr (Channels == 1) {
    StoreSingle(p, Color.R);
  } else {
    StoreSingle(p, Swapped ? Color.R : Color.B);
    StoreSingle(p + 4, Color.G);
    StoreSingle(p + 8, Swapped ? Color.B : Color.R);
    if constexpr (Channels == 4) StoreSingle(p + 12, Color.A);
  }
}

// ---------------------------------------------------------------------------
// The descriptors

constexpr TPackedChannelLayout LayoutR3G3B2 = BuildPackedLayout(0, 3, 3, 2);
constexpr TPackedChannelLayout LayoutX5R1G1B1 = BuildPackedLayout(0, 1, 1, 1);
// The arguments are bit counts in the order alpha, red, green, blue. Descriptors keep pointers to
// these constants, so they need static lifetime.
constexpr TPackedChannelLayout LayoutR5G6B5 = BuildPackedLayout(0, 5, 6, 5);
constexpr TPackedChannelLayout LayoutA1R5G5B5 = BuildPackedLayout(1, 5, 5, 5);
constexpr TPackedChannelLayout LayoutA4R4G4B4 = BuildPackedLayout(4, 4, 4, 4);
constexpr TPackedChannelLayout LayoutX1R5G5B5 = BuildPackedLayout(0, 5, 5, 5);
constexpr TPackedChannelLayout LayoutX4R4G4B4 = BuildPackedLayout(0, 4, 4, 4);

// Bits that are combined in the table below; Describe spreads them into the separate boolean
// fields of a descriptor.
enum TFlag : unsigned {
  fGray = 1,
  fAlpha = 2,
  fFloat = 4,
  fPacked = 8,
  fSwapped = 16,
  fIndexed = 32,
  fSpecial = 64,
};

// Filled by position in the constants below. The four callback types differ, so a wrong order does
// not compile.
struct TAccess {
  TFetchPixel32Func Fetch32;
  TFetchPixelFloatFunc FetchFloat;
  TStorePixel32Proc Store32;
  TStorePixelFloatProc StoreFloat;
};

// Block and binary formats have no address for a single pixel, so their callbacks are null; test
// IsSpecial before calling through a descriptor.
constexpr TAccess AccessNone{nullptr, nullptr, nullptr, nullptr};
// These decide everything at run time from the descriptor passed to them, and so fit any ordinary
// format.
constexpr TAccess AccessGeneric{FetchPixel32, FetchPixelFloat, StorePixel32, StorePixelFloat};
template <TImageDataFormat F>
constexpr TAccess AccessFast{FastFetch32<F>, FastFetchFloat<F>, FastStore32<F>, FastStoreFloat<F>};
// Only the float path has its own code; 8-bit access takes the generic route, where values are
// clamped and rounded.
template <int Channels, bool Swapped>
constexpr TAccess AccessFloat{FetchPixel32, FloatFetch<Channels, Swapped>, StorePixel32,
                              FloatStore<Channels, Swapped>};

// The name is given as its own argument so each entry reads as the format
// table does.
template <size_t N>
constexpr TDataFormatInfo Describe(TImageDataFormat id, const char (&name)[N], Integer bytes,
                                   Integer channels, unsigned flags, TAccess access,
                                   TImageDataFormat twin = 0,
                                   const TPackedChannelLayout* layout = nullptr,
                                   TImageDataFormat nearest = 0) {
  TDataFormatInfo info{};
  info.Format = id;
  static_assert(N <= 16, "format names have at most 15 characters");
  // N counts the terminating zero, so it is copied along with the name.
  for (size_t i = 0; i < N; ++i) info.Name[i] = name[i];
  info.BytesPerPixel = bytes;
  info.ChannelCount = channels;
  info.PaletteEntries = (flags & fIndexed) ? 256 : 0;
  info.HasGray = flags & fGray;
  info.HasAlpha = flags & fAlpha;
  info.IsFloat = flags & fFloat;
  info.IsPacked = flags & fPacked;
  info.IsSwapped = flags & fSwapped;
  info.SwappedTwin = twin;
  info.IsIndexed = flags & fIndexed;
  info.IsSpecial = flags & fSpecial;
  info.PackedLayout = layout;
  info.PixelsSize = (flags & fSpecial) ? PixelsSizeSpecial : PixelsSizeOrdinary;
  // Binary images keep their true width, because PixelsSizeSpecial pads their rows; the other
  // special formats grow to whole blocks.
  info.FixDimensions = ((flags & fSpecial) && id != ifBinary) ? FixDimensionsBlocks : FixDimensionsNone;
  info.FetchPixel32 = access.Fetch32;
  info.FetchPixelFloat = access.FetchFloat;
  info.StorePixel32 = access.Store32;
  info.StorePixelFloat = access.StoreFloat;
  info.NearestOrdinary = nearest;
  return info;
}

// Special formats have 0 bytes per pixel, so code that multiplies by the pixel size must branch on
// IsSpecial first. Swapped twins name each other, and an entry for one has to be matched in the
// other.
constexpr TDataFormatInfo Descriptors[] = {
    Describe(ifIndex8, "Index8", 1, 1, fAlpha | fIndexed, AccessGeneric),
    Describe(ifGray8, "Gray8", 1, 1, fGray, AccessFast<ifGray8>),
    Describe(ifA8Gray8, "A8Gray8", 2, 2, fGray | fAlpha, AccessFast<ifA8Gray8>),
    Describe(ifGray16, "Gray16", 2, 1, fGray, AccessGeneric),
    Describe(ifGray32, "Gray32", 4, 1, fGray, AccessGeneric),
    Describe(ifGray64, "Gray64", 8, 1, fGray, AccessGeneric),
    Describe(ifA16Gray16, "A16Gray16", 4, 2, fGray | fAlpha, AccessGeneric),
    Describe(ifX5R1G1B1, "X5R1G1B1", 1, 3, fPacked, AccessGeneric, 0, &LayoutX5R1G1B1),
    Describe(ifR3G3B2, "R3G3B2", 1, 3, fPacked, AccessGeneric, 0, &LayoutR3G3B2),
    Describe(ifR5G6B5, "R5G6B5", 2, 3, fPacked, AccessGeneric, 0, &LayoutR5G6B5),
    Describe(ifA1R5G5B5, "A1R5G5B5", 2, 4, fAlpha | fPacked, AccessGeneric, 0, &LayoutA1R5G5B5),
    Describe(ifA4R4G4B4, "A4R4G4B4", 2, 4, fAlpha | fPacked, AccessGeneric, 0, &LayoutA4R4G4B4),
    Describe(ifX1R5G5B5, "X1R5G5B5", 2, 3, fPacked, AccessGeneric, 0, &LayoutX1R5G5B5),
    Describe(ifX4R4G4B4, "X4R4G4B4", 2, 3, fPacked, AccessGeneric, 0, &LayoutX4R4G4B4),
    Describe(ifR8G8B8, "R8G8B8", 3, 3, 0, AccessFast<ifR8G8B8>),
    Describe(ifA8R8G8B8, "A8R8G8B8", 4, 4, fAlpha, AccessFast<ifA8R8G8B8>),
    Describe(ifX8R8G8B8, "X8R8G8B8", 4, 3, 0, AccessFast<ifX8R8G8B8>),
    Describe(ifR16G16B16, "R16G16B16", 6, 3, 0, AccessGeneric, ifB16G16R16),
    Describe(ifA16R16G16B16, "A16R16G16B16", 8, 4, fAlpha, AccessGeneric, ifA16B16G16R16),
    Describe(ifB16G16R16, "B16G16R16", 6, 3, fSwapped, AccessGeneric, ifR16G16B16),
    Describe(ifA16B16G16R16, "A16B16G16R16", 8, 4, fAlpha | fSwapped, AccessGeneric,
             ifA16R16G16B16),
    Describe(ifR32F, "R32F", 4, 1, fFloat, AccessFloat<1, false>),
    Describe(ifA32R32G32B32F, "A32R32G32B32F", 16, 4, fAlpha | fFloat, AccessFloat<4, false>,
             ifA32B32G32R32F),
    Describe(ifA32B32G32R32F, "A32B32G32R32F", 16, 4, fAlpha | fFloat | fSwapped,
             AccessFloat<4, true>, ifA32R32G32B32F),
    Describe(ifR16F, "R16F", 2, 1, fFloat, AccessGeneric),
    Describe(ifA16R16G16B16F, "A16R16G16B16F", 8, 4, fAlpha | fFloat, AccessGeneric,
             ifA16B16G16R16F),
    Describe(ifA16B16G16R16F, "A16B16G16R16F", 8, 4, fAlpha | fFloat | fSwapped, AccessGeneric,
             ifA16R16G16B16F),
    Describe(ifR32G32B32F, "R32G32B32F", 12, 3, fFloat, AccessFloat<3, false>, ifB32G32R32F),
    Describe(ifB32G32R32F, "B32G32R32F", 12, 3, fFloat | fSwapped, AccessFloat<3, true>,
             ifR32G32B32F),
    Describe(ifDXT1, "DXT1", 0, 4, fAlpha | fSpecial, AccessNone, 0, nullptr, ifA8R8G8B8),
    Describe(ifDXT3, "DXT3", 0, 4, fAlpha | fSpecial, AccessNone, 0, nullptr, ifA8R8G8B8),
    Describe(ifDXT5, "DXT5", 0, 4, fAlpha | fSpecial, AccessNone, 0, nullptr, ifA8R8G8B8),
    Describe(ifBTC, "BTC", 0, 1, fSpecial, AccessNone, 0, nullptr, ifGray8),
    Describe(ifATI1N, "ATI1N", 0, 1, fSpecial, AccessNone, 0, nullptr, ifGray8),
    Describe(ifATI2N, "ATI2N", 0, 2, fSpecial, AccessNone, 0, nullptr, ifA8R8G8B8),
    Describe(ifBinary, "Binary", 0, 1, fSpecial, AccessNone, 0, nullptr, ifGray8),
};
// Catches an entry added or dropped by accident; change the number together with the table.
static_assert(std::size(Descriptors) == 36);

// Divides for each entry instead of multiplying by Inv255, so 255 maps to exactly 1.
constexpr TByteFloatTable MakeByteFloats() {
  TByteFloatTable t{};
  for (int i = 0; i < 256; ++i) t.Values[i] = Single(i) / 255.0f;
  return t;
}

}  // namespace

const TByteFloatTable ByteFloats = MakeByteFloats();

// ---------------------------------------------------------------------------
// Descriptors

void InitFormatDescriptors(TFormatInfoTable& Table) {
  // Formats without a descriptor must read as null, since functions such as TranslatePixel and
  // PixelsSizeOrdinary test for that.
  for (auto& entry : Table) entry = nullptr;
  for (const TDataFormatInfo& info : Descriptors) Table[info.Format] = &info;
  // Depends on the loop above having filled the entry; the default format shares the descriptor of
  // ifA8R8G8B8, whose Format field therefore still says ifA8R8G8B8.
  Table[ifDefault] = Table[ifA8R8G8B8];
}

Integer PixelsSizeOrdinary(TImageDataFormat Format, Integer Width, Integer Height) {
  const TDataFormatInfo* info = GetFormatInfo(Format);
  // An unknown format or an empty image has size 0 and is not an error.
  if (!info || Width <= 0 || Height <= 0) return 0;
  return SizeOrZero(SizeProduct({Width, Height, info->BytesPerPixel}));
}

// ---------------------------------------------------------------------------
// Class readers and writers

TPixel32 UnpackChannels(Cardinal Pixel, const TPackedChannelLayout& L) {
  // Brings a channel down to bit 0 and stretches it to 0..255, rounding down: with a divisor of
  // 31, the value 31 becomes 255 and 16 becomes 131.
  auto channel = [Pixel](Cardinal mask, Byte shift, Byte div) {
    return Byte(((Pixel & mask) >> shift) * 255 / div);
  };
  return {channel(L.BMask, L.BShift, L.BRecDiv), channel(L.GMask, L.GShift, L.GRecDiv),
          channel(L.RMask, L.RShift, L.RRecDiv), channel(L.AMask, L.AShift, L.ARecDiv)};
}

Cardinal PackChannels(TPixel32 Color, const TPackedChannelLayout& L) {
  // Keeps the top bits of the byte without rounding: 200 in 5 bits is 200 * 32 / 256 = 25. A
  // channel of 0 bits always comes out as 0 and adds nothing to the pixel.
  auto channel = [](Byte c, Byte bits, Byte shift) {
    return ((Cardinal(c) << bits) >> 8) << shift;
  };
  return channel(Color.A, L.ABits, L.AShift) | channel(Color.R, L.RBits, L.RShift) |
         channel(Color.G, L.GBits, L.GShift) | channel(Color.B, L.BBits, L.BShift);
}

// Brings every channel format to 16 bits per channel. Within this class the byte count identifies
// the layout: 1 and 2 are packed and need PackedLayout, 3 and 4 hold bytes, 6 and 8 hold words.
TPixel64 ReadChannelPixel(const void* Src, const TDataFormatInfo* Info) {
  const Byte* p = static_cast<const Byte*>(Src);
  TPixel64 pix;
  switch (Info->BytesPerPixel) {
    case 1:
    case 2: {
      const Cardinal raw = Info->BytesPerPixel == 1 ? p[0] : LoadWord(p);
      const TPixel32 c = UnpackChannels(raw, *Info->PackedLayout);
      pix = {Widen8To16(c.B), Widen8To16(c.G), Widen8To16(c.R), Widen8To16(c.A)};
      break;
    }
    case 3:
      pix = {Widen8To16(p[0]), Widen8To16(p[1]), Widen8To16(p[2]), 0};
      break;
    case 4:
      pix = {Widen8To16(p[0]), Widen8To16(p[1]), Widen8To16(p[2]), Widen8To16(p[3])};
      break;
    case 6:
      pix = {LoadWord(p), LoadWord(p + 2), LoadWord(p + 4), 0};
      break;
    case 8:
      pix = {LoadWord(p), LoadWord(p + 2), LoadWord(p + 4), LoadWord(p + 6)};
      break;
    default:
      break;
  }
  // Done after the switch because X formats may carry anything in their unused bits, such as the
  // fourth byte of ifX8R8G8B8; they must read as opaque.
  if (!Info->HasAlpha) pix.A = 65535;
  if (Info->IsSwapped) std::swap(pix.R, pix.B);
  return pix;
}

void WriteChannelPixel(void* Dst, const TDataFormatInfo* Info, TPixel64 Pix) {
  Byte* p = static_cast<Byte*>(Dst);
  // Pix is a copy, so exchanging its channels here does not reach the caller.
  if (Info->IsSwapped) std::swap(Pix.R, Pix.B);
  switch (Info->BytesPerPixel) {
    case 1:
    case 2: {
      // Takes the high byte, since PackChannels goes on to keep only the leading bits of each
      // channel.
      const TPixel32 c{Byte(Pix.B >> 8), Byte(Pix.G >> 8), Byte(Pix.R >> 8), Byte(Pix.A >> 8)};
      const Cardinal packed = PackChannels(c, *Info->PackedLayout);
      if (Info->BytesPerPixel == 1)
        p[0] = Byte(packed);
      else
        StoreWord(p, Word(packed));
      break;
    }
    case 3:
      p[0] = Narrow16To8(Pix.B);
      p[1] = Narrow16To8(Pix.G);
      p[2] = Narrow16To8(Pix.R);
      break;
    case 4:
      p[0] = Narrow16To8(Pix.B);
      p[1] = Narrow16To8(Pix.G);
      p[2] = Narrow16To8(Pix.R);
      p[3] = Narrow16To8(Pix.A);
      break;
    case 6:
      StoreWord(p, Pix.B);
      StoreWord(p + 2, Pix.G);
      StoreWord(p + 4, Pix.R);
      break;
    case 8:
      StoreWord(p, Pix.B);
      StoreWord(p + 2, Pix.G);
      StoreWord(p + 4, Pix.R);
      StoreWord(p + 6, Pix.A);
      break;
    default:
      break;
  }
}

// Gray travels as a 64-bit value so that the deepest format loses nothing, while alpha is 16 bits
// wide. The pair of byte count and HasAlpha picks the layout: 4 bytes are either a 16-bit level
// with 16-bit alpha or one 32-bit level.
void ReadGrayPixel(const void* Src, const TDataFormatInfo* Info, UInt64& Gray, Word& Alpha) {
  const Byte* p = static_cast<const Byte*>(Src);
  Gray = 0;
  Alpha = 0;
  switch (Info->BytesPerPixel) {
    case 1:
      Gray = GrayFromLevel(Widen8To16(p[0]));
      break;
    case 2:
      if (Info->HasAlpha) {
        Gray = GrayFromLevel(Widen8To16(p[0]));
        Alpha = Widen8To16(p[1]);
      } else {
        Gray = GrayFromLevel(LoadWord(p));
      }
      break;
    case 4:
      if (Info->HasAlpha) {
        Gray = GrayFromLevel(LoadWord(p));
        Alpha = LoadWord(p + 2);
      } else {
        // A 32-bit level fills the upper half of the 64-bit scale; WriteGrayPixel takes it from
        // there again, so the round trip is exact.
        Gray = UInt64(LoadLong(p)) << 32;
      }
      break;
    case 8:
      Gray = LoadQuad(p);
      break;
    default:
      break;
  }
  if (!Info->HasAlpha) Alpha = 65535;
}

void WriteGrayPixel(void* Dst, const TDataFormatInfo* Info, UInt64 Gray, Word Alpha) {
  Byte* p = static_cast<Byte*>(Dst);
  // The narrower layouts store this 16-bit level, whereas Gray32 and Gray64 use the full value
  // below to keep their precision.
  const Word level = GrayLevelOf(Gray);
  switch (Info->BytesPerPixel) {
    case 1:
      p[0] = Narrow16To8(level);
      break;
    case 2:
      if (Info->HasAlpha) {
        p[0] = Narrow16To8(level);
        p[1] = Narrow16To8(Alpha);
      } else {
        StoreWord(p, level);
      }
      break;
    case 4:
      if (Info->HasAlpha) {
        StoreWord(p, level);
        StoreWord(p + 2, Alpha);
      } else {
        StoreLong(p, Cardinal(Gray >> 32));
      }
      break;
    case 8:
      StoreQuad(p, Gray);
      break;
    default:
      break;
  }
}

// Sizes 4, 12 and 16 hold single floats, 2 and 8 hold half floats. No value is clamped, so results
// can lie outside 0 to 1.
TPixelFloat ReadFloatPixel(const void* Src, const TDataFormatInfo* Info) {
  const Byte* p = static_cast<const Byte*>(Src);
  TPixelFloat pix;
  switch (Info->BytesPerPixel) {
    case 4:
      pix.R = LoadSingle(p);
      break;
    case 12:
      pix = {LoadSingle(p), LoadSingle(p + 4), LoadSingle(p + 8), 0};
      break;
    case 16:
      pix = {LoadSingle(p), LoadSingle(p + 4), LoadSingle(p + 8), LoadSingle(p + 12)};
      break;
    case 2:
      pix.R = HalfToFloat(LoadWord(p));
      break;
    case 8: {
      const Word half[4] = {LoadWord(p), LoadWord(p + 2), LoadWord(p + 4), LoadWord(p + 6)};
      pix = HalfPixelToFloat(half);
      break;
    }
    default:
      break;
  }
  if (!Info->HasAlpha) pix.A = 1.0f;
  // Comes last, once the fields have been loaded in storage order with blue assumed first.
  if (Info->IsSwapped) std::swap(pix.R, pix.B);
  return pix;
}

// The reverse of ReadFloatPixel: red and blue are exchanged in the local copy first, then the
// fields go out in storage order. One-channel formats store red, not a brightness made from all
// three.
void WriteFloatPixel(void* Dst, const TDataFormatInfo* Info, TPixelFloat Pix) {
  Byte* p = static_cast<Byte*>(Dst);
  if (Info->IsSwapped) std::swap(Pix.R, Pix.B);
  switch (Info->BytesPerPixel) {
    case 4:
      StoreSingle(p, Pix.R);
      break;
    case 12:
      StoreSingle(p, Pix.B);
      StoreSingle(p + 4, Pix.G);
      StoreSingle(p + 8, Pix.R);
      break;
    case 16:
      StoreSingle(p, Pix.B);
      StoreSingle(p + 4, Pix.G);
      StoreSingle(p + 8, Pix.R);
      StoreSingle(p + 12, Pix.A);
      break;
    case 2:
      StoreWord(p, FloatToHalf(Pix.R));
      break;
    case 8: {
      Word half[4];
      FloatPixelToHalf(Pix, half);
      for (int i = 0; i < 4; ++i) StoreWord(p + 2 * i, half[i]);
      break;
    }
    default:
      break;
  }
}

Integer ReadIndexPixel(const void* Src, const TDataFormatInfo*) {
  // Reads one byte, which suits Index8, the single indexed entry of the table; its result of 0 to
  // 255 fits the 256 palette entries.
  return *static_cast<const Byte*>(Src);
}

void WriteIndexPixel(void* Dst, const TDataFormatInfo* Info, Integer Index) {
  Byte* p = static_cast<Byte*>(Dst);
  switch (Info->BytesPerPixel) {
    case 1:
      // Higher bits of Index are cut off, so the caller has to supply an index the pixel size can
      // hold.
      p[0] = Byte(Index);
      break;
    case 2:
      StoreWord(p, Word(Index));
      break;
    case 4:
      StoreLong(p, Cardinal(Index));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Generic accessors. Classes are tested in the order indexed, gray, float,
// channel; the two common 8-bit layouts come first.

TPixel32 FetchPixel32(const void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette) {
  const Byte* p = static_cast<const Byte*>(Bits);
  // Settles the two frequent formats before the class tests and gives the result straight from
  // their direct accessors.
  if (Info->Format == ifA8R8G8B8) return TFastPixelAccess<ifA8R8G8B8>::Fetch32(p);
  if (Info->Format == ifR8G8B8) return TFastPixelAccess<ifR8G8B8>::Fetch32(p);
  if (Info->IsSpecial) return {};
  // Indexed pixels have no colour of their own; without a palette a default pixel is returned and
  // the index is not read.
  if (Info->IsIndexed) return Palette ? Palette[ReadIndexPixel(p, Info)] : TPixel32{};
  if (Info->HasGray) {
    UInt64 gray;
    Word alpha;
    ReadGrayPixel(p, Info, gray, alpha);
    const Byte level = Narrow16To8(GrayLevelOf(gray));
    return {level, level, level, Narrow16To8(alpha)};
  }
  if (Info->IsFloat) {
    const TPixelFloat f = ReadFloatPixel(p, Info);
    // Float channels may exceed 1 or be negative, so they are scaled and clamped before they
    // become bytes.
    return {ClampRound8(f.B * 255.0f), ClampRound8(f.G * 255.0f), ClampRound8(f.R * 255.0f),
            ClampRound8(f.A * 255.0f)};
  }
  const TPixel64 pix = ReadChannelPixel(p, Info);
  return {Narrow16To8(pix.B), Narrow16To8(pix.G), Narrow16To8(pix.R), Narrow16To8(pix.A)};
}

void StorePixel32(void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette, TPixel32 Color) {
  Byte* p = static_cast<Byte*>(Bits);
  if (Info->Format == ifA8R8G8B8) return TFastPixelAccess<ifA8R8G8B8>::Store32(p, Color);
  if (Info->Format == ifR8G8B8) return TFastPixelAccess<ifR8G8B8>::Store32(p, Color);
  if (Info->IsSpecial) return;
  if (Info->IsIndexed) {
    // The palette is searched, not changed, so the stored index refers to an entry that already
    // exists.
    WriteIndexPixel(p, Info, FindPaletteColor(Palette, Info->PaletteEntries, Color));
    return;
  }
  if (Info->HasGray) {
    // The three colours are merged into a single level; the original hue cannot be recovered from
    // the stored pixel.
    const Byte level = ClampRound8(GrayLevel(Single(Color.R), Single(Color.G), Single(Color.B)));
    WriteGrayPixel(p, Info, GrayFromLevel(Widen8To16(level)), Widen8To16(Color.A));
    return;
  }
  if (Info->IsFloat) {
    WriteFloatPixel(p, Info,
                    {Color.B * Inv255, Color.G * Inv255, Color.R * Inv255, Color.A * Inv255});
    return;
  }
  WriteChannelPixel(p, Info,
                    {Widen8To16(Color.B), Widen8To16(Color.G), Widen8To16(Color.R),
                     Widen8To16(Color.A)});
}

// Yields channels on a scale where 1 is full intensity. Indexed, gray and channel formats are
// divided down into 0 to 1, while float formats pass through as stored and may lie outside that
// range.
TPixelFloat FetchPixelFloat(const void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette) {
  const Byte* p = static_cast<const Byte*>(Bits);
  if (Info->IsSpecial) return {};
  if (Info->IsIndexed) {
    if (!Palette) return {};
    const TPixel32 c = Palette[ReadIndexPixel(p, Info)];
    return {c.B / 255.0f, c.G / 255.0f, c.R / 255.0f, c.A / 255.0f};
  }
  if (Info->HasGray) {
    UInt64 gray;
    Word alpha;
    ReadGrayPixel(p, Info, gray, alpha);
    // The gray value passes through its 16-bit level, so Gray32 and Gray64 pixels lose their lower
    // bits on this path.
    const Single level = GrayLevelOf(gray) / 65535.0f;
    return {level, level, level, alpha / 65535.0f};
  }
  if (Info->IsFloat) return ReadFloatPixel(p, Info);
  const TPixel64 pix = ReadChannelPixel(p, Info);
  return {pix.B * Inv65535, pix.G * Inv65535, pix.R * Inv65535, pix.A * Inv65535};
}

void StorePixelFloat(void* Bits, const TDataFormatInfo* Info, const TPixel32* Palette,
                     const TPixelFloat& Color) {
  Byte* p = static_cast<Byte*>(Bits);
  if (Info->IsSpecial) return;
  if (Info->IsIndexed) {
    // Palette entries have 8 bits per channel, so the colour is reduced to that before the search.
    const TPixel32 c{ClampRound8(Color.B * 255.0f), ClampRound8(Color.G * 255.0f),
                     ClampRound8(Color.R * 255.0f), ClampRound8(Color.A * 255.0f)};
    WriteIndexPixel(p, Info, FindPaletteColor(Palette, Info->PaletteEntries, c));
    return;
  }
  if (Info->HasGray) {
    // Rounded to a 16-bit level even for Gray32 and Gray64, which therefore gain no finer steps
    // from a float source.
    const Word level = ClampRound16(GrayLevel(Color.R, Color.G, Color.B) * 65535.0f);
    WriteGrayPixel(p, Info, GrayFromLevel(level), ClampRound16(Color.A * 65535.0f));
    return;
  }
  if (Info->IsFloat) {
    // Stored without clamping, so values above 1 survive a conversion between float formats.
    WriteFloatPixel(p, Info, Color);
    return;
  }
  WriteChannelPixel(p, Info,
                    {ClampRound16(Color.B * 65535.0f), ClampRound16(Color.G * 65535.0f),
                     ClampRound16(Color.R * 65535.0f), ClampRound16(Color.A * 65535.0f)});
}

// ---------------------------------------------------------------------------
// Small pixel routines

namespace {
// The accepted sizes are those of the ordinary formats in the descriptor table. The 0 of block
// formats is refused, as are 5 or 7.
constexpr bool IsPixelSize(Integer Size) {
  switch (Size) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
    case 12:
    case 16:
      return true;
    default:
      return false;
  }
}
}  // namespace

void CopyPixel(const void* Src, void* Dst, Integer Size) {
  // Any other size leaves Dst untouched. The two pixels must not overlap, as memcpy requires.
  if (IsPixelSize(Size)) std::memcpy(Dst, Src, size_t(Size));
}

Boolean ComparePixels(const void* PixelA, const void* PixelB, Integer Size) {
  // An unsupported size compares as unequal, even for a pixel compared with itself.
  return IsPixelSize(Size) && std::memcmp(PixelA, PixelB, size_t(Size)) == 0;
}

void TranslatePixel(const void* SrcPixel, void* DstPixel, TImageDataFormat SrcFormat,
                    TImageDataFormat DstFormat, const TPixel32* SrcPalette,
                    const TPixel32* DstPalette) {
  // Goes through float colour, which every ordinary format can produce and accept. If either
  // format is unknown the target stays as it was, and a special target is skipped inside
  // StorePixelFloat.
  const TDataFormatInfo* src = GetFormatInfo(SrcFormat);
  const TDataFormatInfo* dst = GetFormatInfo(DstFormat);
  if (!src || !dst) return;
  StorePixelFloat(DstPixel, dst, DstPalette, FetchPixelFloat(SrcPixel, src, SrcPalette));
}

void ClampPixelFloat(TPixelFloat& Pix) {
  // The second test is written in the negative so that NaN, which fails every comparison, also
  // becomes 0.
  auto clamp = [](Single& v) {
    if (v > 1.0f)
      v = 1.0f;
    else if (!(v >= 0.0f))
      v = 0.0f;
  };
  clamp(Pix.B);
  clamp(Pix.G);
  clamp(Pix.R);
  clamp(Pix.A);
}

void CopyRowsPacked(const void* Src, void* Buffer, Integer Width, Integer SrcRowStride,
                    Integer BytesPerPixel, Integer Rows) {
  const Byte* s = static_cast<const Byte*>(Src);
  Byte* d = static_cast<Byte*>(Buffer);
  const size_t rowBytes = size_t(Width) * size_t(BytesPerPixel);
  if (Width <= 0 || BytesPerPixel <= 0) return;
  // The source advances by its stride and the target by the row size alone, which drops the
  // padding: 5 pixels of 3 bytes with a stride of 16 copy 15 bytes and pass over one. The stride
  // must not be shorter than a row, and the buffers must not overlap.
  for (Integer y = 0; y < Rows; ++y, s += SrcRowStride, d += rowBytes) std::memcpy(d, s, rowBytes);
}

namespace {
// Pixels of Bits bits, most significant first, one byte each.
template <int Bits>
void ExpandPixels(const void* Src, void* Dst, Integer Width, Boolean Scale, Integer SrcRowStride,
                  Integer Rows) {
  constexpr int perByte = 8 / Bits;
  constexpr Byte mask = Byte((1 << Bits) - 1);
  // Stretches the largest value to 255: 1 * 255, 3 * 85 and 15 * 17.
  constexpr Byte factor = Bits == 1 ? 255 : (Bits == 2 ? 85 : 17);
  const Byte* s = static_cast<const Byte*>(Src);
  Byte* d = static_cast<Byte*>(Dst);
  for (Integer y = 0; y < Rows; ++y) {
    const Byte* row = s + size_t(y) * size_t(SrcRowStride);
    for (Integer x = 0; x < Width; ++x) {
      // The leftmost pixel is in the highest bits. With 2 bits, pixel 1 is shifted by (4 - 1 - 1)
      // * 2 = 4, and the byte 0xE4 unpacks to 3, 2, 1, 0, or scaled to 255, 170, 85, 0.
      const int shift = (perByte - 1 - x % perByte) * Bits;
      const Byte v = Byte((row[x / perByte] >> shift) & mask);
      *d++ = Scale ? Byte(v * factor) : v;
    }
  }
}
}  // namespace

void Expand1BitPixels(const void* Src, void* Dst, Integer Width, Boolean Scale,
                      Integer SrcRowStride, Integer Rows) {
  ExpandPixels<1>(Src, Dst, Width, Scale, SrcRowStride, Rows);
}
void Expand2BitPixels(const void* Src, void* Dst, Integer Width, Boolean Scale,
                      Integer SrcRowStride, Integer Rows) {
  ExpandPixels<2>(Src, Dst, Width, Scale, SrcRowStride, Rows);
}
void Expand4BitPixels(const void* Src, void* Dst, Integer Width, Boolean Scale,
                      Integer SrcRowStride, Integer Rows) {
  ExpandPixels<4>(Src, Dst, Width, Scale, SrcRowStride, Rows);
}

// Looks at the top bit of each 16-bit pixel and stops at the first one set; no pixels means false.
Boolean HasAlpha1Bit16(Integer Count, const Word* Pixels) {
  for (Integer i = 0; i < Count; ++i)
    if (Pixels[i] & 0x8000) return true;
  return false;
}

// A value above 0xFFFFFF has something in its top byte. This finds nonzero alpha, so it is true
// for a fully opaque image and false if alpha is zero throughout.
Boolean HasAlpha8Bit32(Integer Count, const Cardinal* Pixels) {
  for (Integer i = 0; i < Count; ++i)
    if (Pixels[i] > 0xFFFFFFu) return true;
  return false;
}

// Unlike the two tests above, this one looks for entries that are not fully opaque: an all-255
// palette has no alpha worth keeping.
Boolean PaletteHasAlpha(const TPixel32* Palette, Integer Count) {
  for (Integer i = 0; i < Count; ++i)
    if (Palette[i].A != 255) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Half floats

Single HalfToFloat(Word Half) {
  const Cardinal sign = Cardinal(Half & 0x8000) << 16;
  // The 5 exponent bits are biased by 15 and those of a single by 127, which is where the 112
  // added below comes from: 0x3C00 has exponent 15, becomes 127 and yields 1.0.
  Cardinal exponent = (Half >> 10) & 0x1F;
  Cardinal mantissa = Half & 0x3FF;
  Cardinal bits;
  if (exponent == 31) {
    bits = sign | 0x7F800000u | (mantissa << 13);  // infinity, or NaN keeping its mantissa
  } else if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      // Subnormal: shift the mantissa up until its leading bit is the
      // implicit one.
      exponent = 113;
      // Ends because the mantissa is not zero here. For 0x0001 it shifts 10 times, leaving
      // exponent 103, which stands for 2^-24.
      while (!(mantissa & 0x400)) {
        mantissa <<= 1;
        --exponent;
      }
      bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
    }
  } else {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  }
  return std::bit_cast<Single>(bits);
}

Word FloatToHalf(Single Value) {
  const Cardinal bits = std::bit_cast<Cardinal>(Value);
  if (bits == 0) return 0;
  const Cardinal sign = (bits >> 16) & 0x8000;
  const Cardinal floatExponent = (bits >> 23) & 0xFF;
  // Moves from the bias of 127 to that of 15; 1.0 has 127 and gets 15, giving 0x3C00. Results of 0
  // or less need a subnormal half, and those above 30 do not fit.
  Integer e = Integer(floatExponent) - 112;
  Cardinal mantissa = bits & 0x7FFFFF;

  // The sum rounds to the nearest 10-bit mantissa. It is added, not ORed, so that a carry out of
  // the mantissa raises the exponent; with e below 30 that carry cannot reach the code for
  // infinity.
  if (e > 0 && e < 30) return Word((sign | Cardinal(e) << 10) + ((mantissa + 0x1000) >> 13));
  // Less than half of the smallest subnormal, 2^-24, so the result is plain zero.
  if (e < -10) return 0;
  if (e <= 0) {
    // Restores the implicit leading bit and shifts it into subnormal position: 2^-24 has e = -9,
    // and 0x800000 >> 10 = 0x2000 gives mantissa 1. If rounding carries into bit 10, the result is
    // the smallest normal half, which is correct as it stands.
    Cardinal m = (mantissa | 0x800000) >> (1 - e);
    if (m & 0x1000) m += 0x2000;
    return Word(sign | (m >> 13));
  }
  if (floatExponent == 255) {
    if (mantissa == 0) return Word(sign | 0x7C00);
    // A NaN stays a NaN even when its payload lies below the half's
    // mantissa bits.
    const Cardinal payload = mantissa >> 13;
    return Word(sign | 0x7C00 | (payload ? payload : 0x200));
  }
  // Only exponents of 30 and up get here, where rounding may overflow: 65520 carries out of the
  // mantissa, e becomes 31, and the next test returns infinity, while 65504 stays the largest
  // finite half.
  if (mantissa & 0x1000) {
    mantissa += 0x2000;
    if (mantissa & 0x800000) {
      mantissa = 0;
      ++e;
    }
  }
  if (e > 30) return Word(sign | 0x7C00);
  return Word(sign | Cardinal(e) << 10 | (mantissa >> 13));
}

TPixelFloat HalfPixelToFloat(const Word* Half) {
  return {HalfToFloat(Half[0]), HalfToFloat(Half[1]), HalfToFloat(Half[2]), HalfToFloat(Half[3])};
}

void FloatPixelToHalf(const TPixelFloat& Pix, Word* Half) {
  // Array order is blue, green, red, alpha, the same as HalfPixelToFloat expects; WriteFloatPixel
  // exchanges red and blue beforehand for swapped formats.
  Half[0] = FloatToHalf(Pix.B);
  Half[1] = FloatToHalf(Pix.G);
  Half[2] = FloatToHalf(Pix.R);
  Half[3] = FloatToHalf(Pix.A);
}

}  // namespace imaging
