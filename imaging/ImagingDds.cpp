/*
 * Turns DDS files into arrays of images and back. Loading parses the fixed header into a
 * TDDSHeader, picks a pixel format from it or from the DX10 extension, works out how many surfaces
 * follow and compares their total size with the remaining input before an image is allocated.
 * Saving fills the same struct from the first image, which sets the format and base size that the
 * later surfaces are fitted to. Both directions take the order and size of surfaces from TLayout,
 * LevelSize and VolumeImageCount, so a change there alters reading and writing together.
 */
#include "imaging/ImagingDds.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TDDSFileFormat)

namespace imaging {

namespace {

constexpr Integer HeaderBytes = 128;  // magic and header
constexpr Integer DX10HeaderBytes = 20;

// Puts the first character in the lowest byte, so the result equals the four characters of the
// file read as a little-endian number: 'D','X','T','1' gives 0x31545844.
constexpr Cardinal FourCC(char a, char b, char c, char d) {
  return Cardinal(Byte(a)) | (Cardinal(Byte(b)) << 8) | (Cardinal(Byte(c)) << 16) | (Cardinal(Byte(d)) << 24);
}
constexpr Cardinal DDSMagic = FourCC('D', 'D', 'S', ' ');
constexpr Cardinal FourDXT1 = FourCC('D', 'X', 'T', '1');
constexpr Cardinal FourDXT3 = FourCC('D', 'X', 'T', '3');
constexpr Cardinal FourDXT5 = FourCC('D', 'X', 'T', '5');
constexpr Cardinal FourATI1 = FourCC('A', 'T', 'I', '1');
constexpr Cardinal FourATI2 = FourCC('A', 'T', 'I', '2');
constexpr Cardinal FourDX10 = FourCC('D', 'X', '1', '0');

// Header flags.
constexpr Cardinal DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                   DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000,
                   DDSD_DEPTH = 0x800000;
// Pixel-format flags.
constexpr Cardinal DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDPF_LUMINANCE = 0x20000,
                   DDPF_BUMPLUMINANCE = 0x40000, DDPF_BUMPDUDV = 0x80000;
// Caps.
constexpr Cardinal DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
// DDSCAPS2_POSITIVEX is the lowest of six adjacent face bits; the writer shifts it left by the
// face number, from 0x400 for face 0 to 0x8000 for face 5.
constexpr Cardinal DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_POSITIVEX = 0x400, DDSCAPS2_VOLUME = 0x200000;
constexpr Cardinal CubeFaceFlags = 0xFC00;  // +X, -X, +Y, -Y, +Z, -Z

// The header fields this codec uses, in host byte order. All start at zero, so the writer sets
// just those that apply to its image and the rest go out as zero.
struct TDDSHeader {
  Cardinal Flags = 0, Height = 0, Width = 0, PitchOrLinearSize = 0, Depth = 0, MipMapCount = 0;
  Cardinal PFFlags = 0, FourCC = 0, BitCount = 0, RMask = 0, GMask = 0, BMask = 0, AMask = 0;
  Cardinal Caps = 0, Caps2 = 0;
};

// Offsets count from the start of the file, so they include the four magic bytes. The buffer must
// hold all HeaderBytes; values are taken as they stand, and ReadImages does the range checks.
TDDSHeader ParseHeader(const Byte* p) {
  TDDSHeader h;
  h.Flags = GetLongLE(p + 8);
  h.Height = GetLongLE(p + 12);
  h.Width = GetLongLE(p + 16);
  h.PitchOrLinearSize = GetLongLE(p + 20);
  h.Depth = GetLongLE(p + 24);
  h.MipMapCount = GetLongLE(p + 28);
  h.PFFlags = GetLongLE(p + 80);
  h.FourCC = GetLongLE(p + 84);
  h.BitCount = GetLongLE(p + 88);
  h.RMask = GetLongLE(p + 92);
  h.GMask = GetLongLE(p + 96);
  h.BMask = GetLongLE(p + 100);
  h.AMask = GetLongLE(p + 104);
  h.Caps = GetLongLE(p + 108);
  h.Caps2 = GetLongLE(p + 112);
  return h;
}

void StoreHeader(const TDDSHeader& h, Byte* p) {
  // Clears the reserved areas and the fields that have no member in TDDSHeader, since the caller's
  // buffer is uninitialised.
  std::memset(p, 0, HeaderBytes);
  PutLongLE(p, DDSMagic);
  // The header's own size, which leaves out the four magic bytes: 128 - 4 = 124.
  PutLongLE(p + 4, 124);
  PutLongLE(p + 8, h.Flags);
  PutLongLE(p + 12, h.Height);
  PutLongLE(p + 16, h.Width);
  PutLongLE(p + 20, h.PitchOrLinearSize);
  PutLongLE(p + 24, h.Depth);
  PutLongLE(p + 28, h.MipMapCount);
  // The size of the pixel-format block, which runs from offset 76 up to the caps at 108.
  PutLongLE(p + 76, 32);
  PutLongLE(p + 80, h.PFFlags);
  PutLongLE(p + 84, h.FourCC);
  PutLongLE(p + 88, h.BitCount);
  PutLongLE(p + 92, h.RMask);
  PutLongLE(p + 96, h.GMask);
  PutLongLE(p + 100, h.BMask);
  PutLongLE(p + 104, h.AMask);
  PutLongLE(p + 108, h.Caps);
  PutLongLE(p + 112, h.Caps2);
}

// The data format of a file and whether red and blue are to be exchanged
// after reading.
struct TFileFormat {
  TImageDataFormat Format = ifUnknown;
  bool Swap = false;
};

bool MasksMatch(const TDDSHeader& h, TImageDataFormat Format) {
  // Formats without a packed layout never match. All four masks must be equal, alpha included, so
  // one differing bit rejects the candidate.
  const TPackedChannelLayout* l = GetFormatInfo(Format)->PackedLayout;
  return l && h.RMask == l->RMask && h.GMask == l->GMask && h.BMask == l->BMask && h.AMask == l->AMask;
}

// Of several packed candidates, a later match replaces an earlier one.
TImageDataFormat LastMatch(const TDDSHeader& h, std::initializer_list<TImageDataFormat> Candidates) {
  TImageDataFormat result = ifUnknown;
  for (TImageDataFormat f : Candidates)
    if (MasksMatch(h, f)) result = f;
  return result;
}

TFileFormat FormatOfDxgi(Cardinal Dxgi) {
  // Both ends of the range are included. Ranges gather the variants of one memory layout, which
  // all load as the same format.
  auto in = [Dxgi](Cardinal lo, Cardinal hi) { return Dxgi >= lo && Dxgi <= hi; };
  if (in(1, 2)) return {ifA32B32G32R32F};
  if (in(5, 6)) return {ifB32G32R32F};
  if (Dxgi == 9 || in(11, 14)) return {ifA16B16G16R16};
  if (Dxgi == 10) return {ifA16B16G16R16F};
  // These files store red in the first byte, whereas ifA8R8G8B8 keeps blue there, so the channels
  // are exchanged once the pixels are read.
  if (in(27, 32)) return {ifA8R8G8B8, true};
  if (Dxgi == 87 || Dxgi == 90) return {ifA8R8G8B8};
  if (Dxgi == 88 || Dxgi == 92) return {ifX8R8G8B8};
  if (Dxgi == 39 || Dxgi == 42 || Dxgi == 43) return {ifGray32};
  if (in(40, 41)) return {ifR32F};
  if (in(48, 52)) return {ifA8Gray8};
  if (Dxgi == 53 || in(55, 59)) return {ifGray16};
  if (Dxgi == 54) return {ifR16F};
  if (in(60, 65)) return {ifGray8};
  if (in(70, 72)) return {ifDXT1};
  if (in(73, 75)) return {ifDXT3};
  if (in(76, 78)) return {ifDXT5};
  if (in(79, 81)) return {ifATI1N};
  if (in(82, 84)) return {ifATI2N};
  if (Dxgi == 85) return {ifR5G6B5};
  if (Dxgi == 86) return {ifA1R5G5B5};
  if (Dxgi == 115) return {ifA4R4G4B4};
  // A number not listed gives ifUnknown, which makes ReadImages return false.
  return {};
}

TFileFormat FormatOfFourCC(Cardinal Code) {
  // The plain numbers are the same ones WriteImages stores for its float and 16-bit channel
  // formats; the two lists have to agree or saved files won't load again.
  switch (Code) {
    case FourDXT1: return {ifDXT1};
    case FourDXT3: return {ifDXT3};
    case FourDXT5: return {ifDXT5};
    case FourATI1: return {ifATI1N};
    case FourATI2: return {ifATI2N};
    case 36: return {ifA16B16G16R16};
    case 111: return {ifR16F};
    case 113: return {ifA16B16G16R16F};
    case 114: return {ifR32F};
    case 116: return {ifA32B32G32R32F};
    default: return {};
  }
}

// The format by the pixel-format flags (the DX10 case is handled by the
// caller).
TFileFormat FormatOfPixelFormat(const TDDSHeader& h) {
  const bool alpha = h.PFFlags & DDPF_ALPHAPIXELS;
  // The flags are tried in a fixed order and the first one set decides: a FourCC wins even when
  // the RGB flag is set too, and the masks are then ignored.
  if (h.PFFlags & DDPF_FOURCC) return FormatOfFourCC(h.FourCC);
  if (h.PFFlags & DDPF_RGB) {
    if (alpha) {
      // With 16 bits only the masks can tell the layouts apart; if none matches, LastMatch hands
      // back ifUnknown and the load is refused.
      if (h.BitCount == 16) return {LastMatch(h, {ifA4R4G4B4, ifA1R5G5B5})};
      // A blue mask of 0xFF0000 places blue in the third byte, so red comes first and has to trade
      // places with it.
      if (h.BitCount == 32) return {ifA8R8G8B8, h.BMask == 0xFF0000};
      return {};
    }
    switch (h.BitCount) {
      case 8: return {MasksMatch(h, ifR3G3B2) ? ifR3G3B2 : ifUnknown};
      case 16: return {LastMatch(h, {ifX4R4G4B4, ifX1R5G5B5, ifR5G6B5})};
      case 24: return {ifR8G8B8};
      case 32: return {ifX8R8G8B8, h.BMask == 0xFF0000};
      default: return {};
    }
  }
  if (h.PFFlags & DDPF_LUMINANCE) {
    if (!alpha && h.BitCount == 8) return {ifGray8};
    if (!alpha && h.BitCount == 16) return {ifGray16};
    if (alpha && h.BitCount == 16) return {ifA8Gray8};
    return {};
  }
  if (h.PFFlags & DDPF_BUMPLUMINANCE) {
    if (h.BitCount == 32 && h.BMask == 0xFF0000) return {ifX8R8G8B8, true};
    return {};
  }
  if (h.PFFlags & DDPF_BUMPDUDV) {
    if (h.BitCount == 16) return {ifA8Gray8};
    if (h.BitCount == 32 && h.AMask == 0xFF000000) return {ifA8R8G8B8, true};
    if (h.BitCount == 64) return {ifA16B16G16R16};
  }
  return {};
}

// 1 + the halvings of the longer side down to 1.
Integer LevelsOf(Integer Width, Integer Height) {
  // The bit width equals the number of levels: 300 needs 9 bits, for the sides 300, 150, 75, 37,
  // 18, 9, 4, 2 and 1.
  return Integer(std::bit_width(Cardinal(std::max(Width, Height))));
}

// The slices of level L of a volume Depth deep: halving per level down to
// one (a level count from an option may be any size, past the shifts).
Int64 VolumeSlices(Int64 Depth, Integer Level) { return Level >= 63 ? 1 : std::max<Int64>(1, Depth >> Level); }

// Images of a volume: all slices of every level, slices halving per level.
Int64 VolumeImageCount(Int64 Depth, Integer Levels) {
  Int64 count = 0;
  Integer l = 0;
  // Stops at the first level with a single slice, and the remaining levels are then added as one
  // image each without looping, so a huge level count costs nothing. Depth 4 with 4 levels: 4 + 2,
  // then 2 more, gives 8.
  for (; l < Levels && VolumeSlices(Depth, l) > 1; ++l) count += VolumeSlices(Depth, l);
  return count + std::max<Int64>(0, Int64(Levels) - l);
}

// Where image Index of a file lies: its mip level.
struct TLayout {
  Integer Levels = 1;
  bool Volume = false;
  bool Cube = false;
  Int64 Depth = 1;

  // For a volume, adds up slices level by level until Index falls below the sum: with depth 4 and
  // 3 levels, images 0 to 3 are level 0, 4 and 5 level 1, and 6 level 2. A cube map stores the
  // whole chain of one face before the next, so the remainder by Levels is the level. Otherwise
  // each image is its own level.
  Integer LevelOf(Int64 Index) const {
    if (Volume) {
      Int64 cumulative = 0;
      for (Integer l = 0; l < Levels; ++l) {
        cumulative += VolumeSlices(Depth, l);
        if (Index < cumulative) return l;
      }
      return Levels - 1;
    }
    if (Cube) return Integer(Index % Levels);
    return Integer(Index);
  }
};

void LevelSize(Integer Width, Integer Height, Integer Level, Integer& W, Integer& H) {
  // Shifting a 32-bit number by its width or more is undefined, hence the test for 31. Each side
  // stops at 1 on its own: 256 x 16 at level 5 is 8 x 1.
  W = Level >= 31 ? 1 : std::max(1, Width >> Level);
  H = Level >= 31 ? 1 : std::max(1, Height >> Level);
}

// The bytes of one surface of W x H in Format (block formats in whole
// blocks).
Int64 SurfaceBytes(TImageDataFormat Format, Integer W, Integer H) {
  const TDataFormatInfo* info = GetFormatInfo(Format);
  // Rounds W and H up first, because the block size formula expects whole blocks: a 5 x 5 DXT1
  // surface counts as 8 x 8 and takes 32 bytes.
  info->FixDimensions(Format, W, H);
  // A surface no image can hold counts as more than any file has.
  const Int64 area = SizeProduct({W, H});
  // A quarter of the Int64 range exceeds the input size yet leaves room for the caller to add it
  // to a running total without overflow.
  if (area > std::numeric_limits<Integer>::max()) return std::numeric_limits<Int64>::max() / 4;
  if (info->IsSpecial) return Int64(info->PixelsSize(Format, W, H));
  return SizeProduct({area, info->BytesPerPixel});
}

}  // namespace

// ---------------------------------------------------------------------------

void TDDSFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "DirectDraw Surface";
  FFeatures = {ffLoad, ffSave, ffMultiImage};
  // The loader can also produce ifGray32 and ifB32G32R32F, which are not in this list.
  FSupportedFormats = {ifGray8,      ifA8Gray8,    ifGray16,       ifR3G3B2,       ifR5G6B5,
                       ifA1R5G5B5,   ifA4R4G4B4,   ifX1R5G5B5,     ifX4R4G4B4,     ifR8G8B8,
                       ifA8R8G8B8,   ifX8R8G8B8,   ifA16B16G16R16, ifR32F,         ifA32B32G32R32F,
                       ifR16F,       ifA16B16G16R16F, ifDXT1,      ifDXT3,         ifDXT5,
                       ifATI1N,      ifATI2N};
  SetMasks("*.dds");
  // The options are registered with the addresses of the member fields, so setters, getters and
  // option values refer to the same storage.
  RegisterOption(ImagingDDSLoadedCubeMap, &FLoadedCubeMap);
  RegisterOption(ImagingDDSLoadedVolume, &FLoadedVolume);
  RegisterOption(ImagingDDSLoadedMipMapCount, &FLoadedMipMapCount);
  RegisterOption(ImagingDDSLoadedDepth, &FLoadedDepth);
  RegisterOption(ImagingDDSSaveCubeMap, &FSaveCubeMap);
  RegisterOption(ImagingDDSSaveVolume, &FSaveVolume);
  RegisterOption(ImagingDDSSaveMipMapCount, &FSaveMipMapCount);
  RegisterOption(ImagingDDSSaveDepth, &FSaveDepth);
}

Boolean TDDSFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  Byte raw[HeaderBytes];
  // Input shorter than a full header is not a match, and raw is only examined once it has been
  // filled completely.
  if (PeekBytes(GetCurrentIO(), Handle, raw, HeaderBytes) < HeaderBytes) return false;
  return GetLongLE(raw) == DDSMagic && (GetLongLE(raw + 108) & DDSCAPS_TEXTURE);
}

void TDDSFileFormat::ValidateOptions() {
  Integer& cube = OptionValue(ImagingDDSSaveCubeMap, FSaveCubeMap);
  Integer& volume = OptionValue(ImagingDDSSaveVolume, FSaveVolume);
  // The cube map is tested first, so it wins when both are set: volume is already zero by the time
  // the next line looks at it.
  if (cube) volume = 0;
  if (volume) cube = 0;
  Integer& depth = OptionValue(ImagingDDSSaveDepth, FSaveDepth);
  Integer& mips = OptionValue(ImagingDDSSaveMipMapCount, FSaveMipMapCount);
  depth = std::max(depth, 1);
  mips = std::max(mips, 1);
}

void TDDSFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  TImageDataFormat format;
  // The order of the tests matters: block formats have a pixel size of 0 and indexed ones a size
  // of 1, so both must be caught before the size tests below. Gray32 and Gray64 end up as
  // ifGray16, and A16Gray16 as ifA8Gray8.
  if (Info.IsIndexed || Info.IsSpecial)
    format = ifA8R8G8B8;
  else if (Info.IsFloat)
    format = Info.Format == ifA16R16G16B16F ? ifA16B16G16R16F : ifA32B32G32R32F;
  else if (Info.HasGray)
    format = Info.HasAlpha ? ifA8Gray8 : Info.BytesPerPixel == 1 ? ifGray8 : ifGray16;
  else if (Info.BytesPerPixel >= 5)
    format = ifA16B16G16R16;
  else
    format = Info.HasAlpha ? ifA8R8G8B8 : ifX8R8G8B8;
  ChangeImageFormat(Image, format);
}

Boolean TDDSFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) {
  const TIOCallbacks& io = GetCurrentIO();
  // Reset before anything is read, so a load that fails does not leave the results of the previous
  // one behind.
  OptionValue(ImagingDDSLoadedMipMapCount, FLoadedMipMapCount) = 1;
  OptionValue(ImagingDDSLoadedDepth, FLoadedDepth) = 1;
  OptionValue(ImagingDDSLoadedVolume, FLoadedVolume) = 0;
  OptionValue(ImagingDDSLoadedCubeMap, FLoadedCubeMap) = 0;
  Images.clear();
  // Runs on exceptions as well as on an early return, and is dismissed only after the last surface
  // has been read.
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  Byte raw[HeaderBytes];
  ReadExactly(io, Handle, raw, HeaderBytes);
  const TDDSHeader h = ParseHeader(raw);

  TFileFormat file;
  // The extension sits directly after the 128 header bytes and has to be consumed here, as the
  // pixel data is read from the position that follows.
  if ((h.PFFlags & DDPF_FOURCC) && h.FourCC == FourDX10) {
    Byte ext[DX10HeaderBytes];
    ReadExactly(io, Handle, ext, DX10HeaderBytes);
    const Cardinal dxgi = GetLongLE(ext);
    // Stored before the format is judged, so the number is recorded even when the format turns out
    // to be unsupported.
    Metadata()->SetMetaItem(SMetaDdsDxgiFormat, Integer(dxgi));
    Metadata()->SetMetaItem(SMetaDdsArraySize, Integer(GetLongLE(ext + 12)));
    file = FormatOfDxgi(dxgi);
  } else {
    file = FormatOfPixelFormat(h);
  }
  if (file.Format == ifUnknown) return false;
  const TDataFormatInfo* info = imaging::GetFormatInfo(file.Format);

  // The file's sizes are unsigned while Integer is signed; larger values would turn negative in
  // the casts below.
  if (h.Width == 0 || h.Height == 0 || h.Width > 0x7FFFFFFF || h.Height > 0x7FFFFFFF)
    RaiseImagingError("Invalid DDS image size %u x %u.", {h.Width, h.Height});
  const Integer width = Integer(h.Width), height = Integer(h.Height);

  // Counts come from the header: each is bounded by what the image's size
  // allows and by the data that is there before anything is allocated.
  TLayout layout;
  if (h.MipMapCount >= 2) {
    // Counts of 0 and 1 both leave the single default level. A larger count is cut to the full
    // chain: a 256 x 256 file that claims 20 levels gets 9.
    layout.Levels = Integer(std::min<Cardinal>(h.MipMapCount, Cardinal(LevelsOf(width, height))));
    OptionValue(ImagingDDSLoadedMipMapCount, FLoadedMipMapCount) = layout.Levels;
    Metadata()->SetMetaItem(SMetaDdsMipMapCount, layout.Levels);
  }
  const Int64 left = BytesLeft(io, Handle);
  Int64 count = layout.Levels;
  if ((h.Caps2 & DDSCAPS2_VOLUME) && (h.Flags & DDSD_DEPTH)) {
    // Each slice takes at least one byte, so a depth above the number of bytes left cannot be
    // genuine.
    if (h.Depth == 0 || Int64(h.Depth) > left) RaiseImagingError("Invalid DDS volume depth %u.", {h.Depth});
    layout.Volume = true;
    layout.Depth = h.Depth;
    OptionValue(ImagingDDSLoadedVolume, FLoadedVolume) = 1;
    OptionValue(ImagingDDSLoadedDepth, FLoadedDepth) = Integer(h.Depth);
    count = VolumeImageCount(layout.Depth, layout.Levels);
  }
  if (h.Caps2 & DDSCAPS2_CUBEMAP) {
    // Files may hold only some of the faces, so the set bits are counted: 3 faces with 9 levels
    // make 27 images.
    const Integer faces = std::popcount(h.Caps2 & CubeFaceFlags);
    if (faces == 0) RaiseImagingError("The DDS cube map has no faces.");
    layout.Cube = true;
    // A file marked as both is treated as a cube map; LevelOf asks about Volume first, so the flag
    // must be cleared.
    layout.Volume = false;
    OptionValue(ImagingDDSLoadedCubeMap, FLoadedCubeMap) = 1;
    OptionValue(ImagingDDSLoadedDepth, FLoadedDepth) = faces;
    count = Int64(layout.Levels) * faces;
  }

  // The first surface: its size field is a linear size unless only the
  // pitch flag is set. A pitch shorter than a row is refused.
  const Int64 computed = SurfaceBytes(file.Format, width, height);
  // Block formats always count as linear: their BytesPerPixel is 0, which makes a row pitch in
  // pixels meaningless.
  const bool linear = (h.Flags & DDSD_LINEARSIZE) || !(h.Flags & DDSD_PITCH) || info->IsSpecial;
  Int64 firstBytes = computed;
  Int64 pitch = 0;
  if (linear) {
    const Int64 size = h.PitchOrLinearSize;
    // A smaller announced size is ignored, because the pixels need the computed number of bytes
    // anyway.
    if (size > computed) firstBytes = size;
  } else if (h.PitchOrLinearSize != 0) {
    pitch = h.PitchOrLinearSize;
    if (pitch < Int64(width) * info->BytesPerPixel)
      RaiseImagingError("The DDS row pitch %u is shorter than a row.", {h.PitchOrLinearSize});
    firstBytes = pitch * height;
  }
  Int64 total = firstBytes;
  // Ends as soon as the total passes the bytes left, which keeps the loop short for inflated
  // counts and the sum from overflowing. Surfaces after the first are taken as tightly packed.
  for (Int64 i = 1; i < count && total <= left; ++i) {
    Integer w, hh;
    LevelSize(width, height, layout.LevelOf(i), w, hh);
    total += SurfaceBytes(file.Format, w, hh);
  }
  if (total > left) RaiseDataEnds();

  // The first surface is the main image's largest level (a cube map's
  // first face, a volume's first slice); the input is left after all of
  // them, where the file ends, all the same.
  const Integer dataStart = io.Tell(Handle);
  // Cut only now, as total must cover all surfaces for the final seek.
  if (OnlyFirst) count = 1;
  Images.resize(size_t(count));
  for (Int64 i = 0; i < count; ++i) {
    TImageData& image = Images[size_t(i)];
    Integer w, hh;
    LevelSize(width, height, layout.LevelOf(i), w, hh);
    CreateImageOrRaise(w, hh, file.Format, image);
    // Rows with padding are read whole and then packed: 5 pixels of 3 bytes with a pitch of 16
    // keep 15 bytes per row. If the pitch equals the row size, the direct read below will do.
    if (i == 0 && pitch > 0 && pitch * hh != image.Size) {
      std::vector<Byte> rows(static_cast<size_t>(firstBytes));
      ReadExactly(io, Handle, rows.data(), firstBytes);
      CopyRowsPacked(rows.data(), image.Bits, w, Integer(pitch), info->BytesPerPixel, hh);
    } else {
      ReadExactly(io, Handle, image.Bits, image.Size);
      // A first surface announced larger than its pixels: the surplus
      // belongs to it and is passed over.
      if (i == 0 && firstBytes > image.Size) io.Seek(Handle, Integer(firstBytes - image.Size), smFromCurrent);
    }
    if (file.Swap) SwapImageChannels(image, 0, 2);
  }
  if (OnlyFirst) io.Seek(Handle, dataStart + Integer(total), smFromBeginning);
  OptionValue(ImagingDDSLoadedMipMapCount, FLoadedMipMapCount) = layout.Levels;
  freeOnFailure.Dismiss();
  return true;
}

Boolean TDDSFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images, Integer) {
  const Integer n = FLastSaveIndex - FFirstSaveIndex + 1;
  bool cube = OptionValue(ImagingDDSSaveCubeMap, FSaveCubeMap) != 0;
  bool volume = OptionValue(ImagingDDSSaveVolume, FSaveVolume) != 0;
  const Integer mips = std::max(1, OptionValue(ImagingDDSSaveMipMapCount, FSaveMipMapCount));
  // A cube map has at most the six faces its flags can name.
  const Integer depth = std::max(1, OptionValue(ImagingDDSSaveDepth, FSaveDepth));
  const Integer faces = std::min(depth, 6);
  // Too few images for the requested shape turn the request off, and the save continues as a plain
  // mipmap chain: 6 faces with 3 levels need 18 images.
  if (cube && n < Int64(faces) * mips) cube = false;
  if (volume && n < VolumeImageCount(depth, mips)) volume = false;

  TSavableImage firstCopy;
  if (!MakeSavable(Images[size_t(FFirstSaveIndex)], firstCopy.Image, firstCopy.MustFree)) return false;
  TImageData& first = firstCopy.Image;
  const TDataFormatInfo* info = imaging::GetFormatInfo(first.Format);

  TLayout layout;
  // A plain chain ends at the 1 x 1 level, so further images are not written: of 12 images
  // starting at 256 x 256, the first 9 go out.
  layout.Levels = cube || volume ? mips : std::min(n, LevelsOf(first.Width, first.Height));
  TDDSHeader h;
  h.Flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_LINEARSIZE;
  h.Width = Cardinal(first.Width);
  h.Height = Cardinal(first.Height);
  h.PitchOrLinearSize = Cardinal(first.Size);
  h.Caps = DDSCAPS_TEXTURE;
  if (layout.Levels >= 2) {
    h.Flags |= DDSD_MIPMAPCOUNT;
    h.Caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    h.MipMapCount = Cardinal(layout.Levels);
  }
  Int64 count = layout.Levels;
  if (cube) {
    layout.Cube = true;
    h.Caps |= DDSCAPS_COMPLEX;
    h.Caps2 |= DDSCAPS2_CUBEMAP;
    for (Integer f = 0; f < faces; ++f) h.Caps2 |= DDSCAPS2_POSITIVEX << f;
    count = Int64(faces) * layout.Levels;
  } else if (volume) {
    layout.Volume = true;
    layout.Depth = depth;
    h.Flags |= DDSD_DEPTH;
    h.Caps |= DDSCAPS_COMPLEX;
    h.Caps2 |= DDSCAPS2_VOLUME;
    h.Depth = Cardinal(depth);
    count = VolumeImageCount(depth, layout.Levels);
  }

  // These formats cannot be described by the header's channel masks as used here, so they are
  // stored by code. An unlisted one returns false before any output is written.
  if (info->IsSpecial || info->IsFloat || info->BytesPerPixel >= 5) {
    h.PFFlags = DDPF_FOURCC;
    switch (first.Format) {
      case ifDXT1: h.FourCC = FourDXT1; break;
      case ifDXT3: h.FourCC = FourDXT3; break;
      case ifDXT5: h.FourCC = FourDXT5; break;
      case ifATI1N: h.FourCC = FourATI1; break;
      case ifATI2N: h.FourCC = FourATI2; break;
      case ifR16F: h.FourCC = 111; break;
      case ifA16B16G16R16F: h.FourCC = 113; break;
      case ifA32B32G32R32F: h.FourCC = 116; break;
      case ifA16B16G16R16: h.FourCC = 36; break;
      case ifR32F: h.FourCC = 114; break;
      default: return false;
    }
  } else if (info->HasGray) {
    h.PFFlags = DDPF_LUMINANCE;
    h.BitCount = Cardinal(8 * info->BytesPerPixel);
    if (first.Format == ifA8Gray8) {
      h.PFFlags |= DDPF_ALPHAPIXELS;
      h.RMask = 0xFF;
      h.AMask = 0xFF00;
    } else {
      h.RMask = first.Format == ifGray16 ? 0xFFFF : 0xFF;
    }
  } else {
    h.PFFlags = DDPF_RGB;
    h.BitCount = Cardinal(8 * info->BytesPerPixel);
    if (info->HasAlpha) {
      h.PFFlags |= DDPF_ALPHAPIXELS;
      h.AMask = 0xFF000000;
    }
    // Packed formats take all masks from their layout, replacing the alpha mask set just above;
    // MasksMatch compares these same values on loading.
    if (info->BytesPerPixel <= 2 && info->PackedLayout) {
      h.RMask = info->PackedLayout->RMask;
      h.GMask = info->PackedLayout->GMask;
      h.BMask = info->PackedLayout->BMask;
      h.AMask = info->PackedLayout->AMask;
    } else {
      // Blue in the lowest byte tells the loader that no exchange of channels is needed.
      h.RMask = 0xFF0000;
      h.GMask = 0xFF00;
      h.BMask = 0xFF;
    }
  }

  TOutputWriter out(GetCurrentIO(), Handle);
  Byte raw[HeaderBytes];
  StoreHeader(h, raw);
  out.Write(raw, HeaderBytes);
  out.Write(first.Bits, size_t(first.Size));
  for (Int64 i = 1; i < count; ++i) {
    const TImageData& image = Images[size_t(FFirstSaveIndex + i)];
    Integer w, hh;
    LevelSize(first.Width, first.Height, layout.LevelOf(i), w, hh);
    // Stored block images have sizes rounded up to whole blocks, so the comparison uses the
    // rounded size: a 2 x 2 DXT1 level matches an image of 4 x 4.
    Integer fixedW = w, fixedH = hh;
    info->FixDimensions(first.Format, fixedW, fixedH);
    if (image.Format == first.Format && image.Width == fixedW && image.Height == fixedH) {
      out.Write(image.Bits, size_t(image.Size));
      continue;
    }
    // A surface of another size or format: a copy made to fit. Block
    // formats are scaled in their ordinary twin; a level smaller than a
    // block fills the block's top left corner.
    TScopedImage copy;
    CloneImage(image, copy);
    const TImageDataFormat work = info->IsSpecial ? info->NearestOrdinary : first.Format;
    ChangeImageFormat(copy, work);
    ScaleImage(copy, w, hh, sfBilinear);
    if (fixedW != w || fixedH != hh) {
      TScopedImage padded;
      CreateImageOrRaise(fixedW, fixedH, work, padded);
      CopyImageRect(copy, 0, 0, w, hh, padded, 0, 0);
      // The old pixels go first, since the assignment below replaces the pointer to them with the
      // padded image's.
      ReleaseImage(copy);
      static_cast<TImageData&>(copy) = padded.Release();
    }
    ChangeImageFormat(copy, first.Format);
    out.Write(copy.Bits, size_t(copy.Size));
  }
  out.Flush();
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingDds() { RegisterFileFormatClass(&TDDSFileFormat::StaticClass()); }
void FinalizeImagingDds() {}

}  // namespace imaging
