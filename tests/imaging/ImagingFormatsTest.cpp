/*
 * Checks the pixel format descriptors and the routines that read, write and convert single pixels.
 * Descriptors are compared with a hand-written table; the accessor tests then walk the format ids
 * and push sample colours through store and fetch, once by the descriptor's own function pointers
 * and once by the generic functions of the same name. Expected values come from small local
 * helpers that restate the rules for gray, packed and plain formats. Half-float conversion is also
 * compared with python3, with values passed as text files in a scratch folder. Each test builds
 * its own data, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/ExternalTool.h"
#include "imaging/Imaging.h"
#include "imaging/ImagingFormats.h"

namespace imaging {
namespace {

// Meant for ids that have a descriptor. Lookups that may give null call GetFormatInfo directly.
const TDataFormatInfo& Info(TImageDataFormat id) {
  const TDataFormatInfo* info = GetFormatInfo(id);
  EXPECT_NE(info, nullptr) << id;
  return *info;
}

// ---------------------------------------------------------------------------
// Descriptors

TEST(ImagingFormats, EveryFormatIdHasItsDescriptor) {
  // flags: g gray, a alpha, f float, p packed, s swapped, i indexed, x special
  struct Row {
    TImageDataFormat id;
    const char* name;
    // bytes is 0 for the special formats, which have no whole number of bytes per pixel.
    Integer bytes, channels, palette;
    const char* flags;
    // twin is the format with the same channels in swapped order, and the link goes both ways: 90
    // names 92 and 92 names 90. nearest is set for the special formats alone. 0 means none.
    TImageDataFormat twin, nearest;
  } const rows[] = {
      {10, "Index8", 1, 1, 256, "ai", 0, 0},
      {40, "Gray8", 1, 1, 0, "g", 0, 0},
      {41, "A8Gray8", 2, 2, 0, "ga", 0, 0},
      {42, "Gray16", 2, 1, 0, "g", 0, 0},
      {43, "Gray32", 4, 1, 0, "g", 0, 0},
      {44, "Gray64", 8, 1, 0, "g", 0, 0},
      {45, "A16Gray16", 4, 2, 0, "ga", 0, 0},
      {80, "X5R1G1B1", 1, 3, 0, "p", 0, 0},
      {81, "R3G3B2", 1, 3, 0, "p", 0, 0},
      {82, "R5G6B5", 2, 3, 0, "p", 0, 0},
      {83, "A1R5G5B5", 2, 4, 0, "ap", 0, 0},
      {84, "A4R4G4B4", 2, 4, 0, "ap", 0, 0},
      {85, "X1R5G5B5", 2, 3, 0, "p", 0, 0},
      {86, "X4R4G4B4", 2, 3, 0, "p", 0, 0},
      {87, "R8G8B8", 3, 3, 0, "", 0, 0},
      {88, "A8R8G8B8", 4, 4, 0, "a", 0, 0},
      {89, "X8R8G8B8", 4, 3, 0, "", 0, 0},
      {90, "R16G16B16", 6, 3, 0, "", 92, 0},
      {91, "A16R16G16B16", 8, 4, 0, "a", 93, 0},
      {92, "B16G16R16", 6, 3, 0, "s", 90, 0},
      {93, "A16B16G16R16", 8, 4, 0, "as", 91, 0},
      {170, "R32F", 4, 1, 0, "f", 0, 0},
      {171, "A32R32G32B32F", 16, 4, 0, "af", 172, 0},
      {172, "A32B32G32R32F", 16, 4, 0, "afs", 171, 0},
      {173, "R16F", 2, 1, 0, "f", 0, 0},
      {174, "A16R16G16B16F", 8, 4, 0, "af", 175, 0},
      {175, "A16B16G16R16F", 8, 4, 0, "afs", 174, 0},
      {176, "R32G32B32F", 12, 3, 0, "f", 177, 0},
      {177, "B32G32R32F", 12, 3, 0, "fs", 176, 0},
      {220, "DXT1", 0, 4, 0, "ax", 0, 88},
      {221, "DXT3", 0, 4, 0, "ax", 0, 88},
      {222, "DXT5", 0, 4, 0, "ax", 0, 88},
      {223, "BTC", 0, 1, 0, "x", 0, 40},
      {224, "ATI1N", 0, 1, 0, "x", 0, 40},
      {225, "ATI2N", 0, 2, 0, "x", 0, 88},
      {235, "Binary", 0, 1, 0, "x", 0, 40},
  };
  auto has = [](const char* flags, char f) { return std::strchr(flags, f) != nullptr; };
  int known = 0;
  // The range runs past both ends of the table, so an id wrongly reported as known is counted too.
  // A new format changes the total and needs a row above.
  for (TImageDataFormat id = -5; id <= 300; ++id) known += IsDataFormatKnown(id);
  EXPECT_EQ(known, 37);  // the 36 formats and the default id

  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const TDataFormatInfo& d = Info(r.id);
    EXPECT_EQ(d.Format, r.id);
    // strnlen stops at 16 characters, so a name without its terminator cannot lead the read out of
    // the field.
    EXPECT_EQ(std::string(d.Name, strnlen(d.Name, 16)), r.name);
    EXPECT_EQ(d.Name[15], '\0');
    EXPECT_EQ(d.BytesPerPixel, r.bytes);
    EXPECT_EQ(d.ChannelCount, r.channels);
    EXPECT_EQ(d.PaletteEntries, r.palette);
    EXPECT_EQ(d.HasGray, has(r.flags, 'g'));
    EXPECT_EQ(d.HasAlpha, has(r.flags, 'a'));
    EXPECT_EQ(d.IsFloat, has(r.flags, 'f'));
    EXPECT_EQ(d.IsPacked, has(r.flags, 'p'));
    EXPECT_EQ(d.IsSwapped, has(r.flags, 's'));
    EXPECT_EQ(d.IsIndexed, has(r.flags, 'i'));
    EXPECT_EQ(d.IsSpecial, has(r.flags, 'x'));
    EXPECT_EQ(d.SwappedTwin, r.twin);
    EXPECT_EQ(d.NearestOrdinary, r.nearest);
    // A layout must be there exactly when the format is packed, because Expected32 below
    // dereferences it on the strength of IsPacked.
    EXPECT_EQ(d.PackedLayout != nullptr, d.IsPacked);
    // Only special formats lack per-pixel access.
    const bool access = d.FetchPixel32 && d.StorePixel32 && d.FetchPixelFloat && d.StorePixelFloat;
    // Tested apart from access, since !access would also hold for a special format with just some
    // of its four pointers set.
    const bool noAccess =
        !d.FetchPixel32 && !d.StorePixel32 && !d.FetchPixelFloat && !d.StorePixelFloat;
    EXPECT_TRUE(d.IsSpecial ? noAccess : access);
    ASSERT_NE(d.PixelsSize, nullptr);
    ASSERT_NE(d.FixDimensions, nullptr);
    if (!d.IsSpecial) {
      // 5 x 3 is 15 pixels, and rows carry no padding: R8G8B8 gives 45 bytes, not 48.
      EXPECT_EQ(d.PixelsSize(r.id, 5, 3), 15 * r.bytes);
    }
  }

  // The default id shares the descriptor of A8R8G8B8, so Format reads 88 there and not the id that
  // was asked for. The loops below skip ifDefault for this reason.
  EXPECT_EQ(GetFormatInfo(ifDefault), GetFormatInfo(ifA8R8G8B8));
  EXPECT_EQ(GetFormatInfo(ifDefault)->Format, 88);
  EXPECT_EQ(GetFormatInfo(0), nullptr);
  EXPECT_EQ(GetFormatInfo(2), nullptr);
  EXPECT_EQ(GetFormatInfo(236), nullptr);
  EXPECT_EQ(GetFormatInfo(-1), nullptr);
}

TEST(ImagingFormats, PixelsSizesAndDimensions) {
  struct {
    TImageDataFormat id;
    Integer w, h, size;
  } const sizes[] = {
      {ifDXT1, 8, 8, 32},   {ifDXT3, 8, 4, 32},    {ifDXT5, 4, 4, 16},  {ifBTC, 8, 8, 16},
      {ifATI1N, 4, 8, 16},  {ifATI2N, 4, 4, 16},   {ifBinary, 10, 3, 6}, {ifR8G8B8, 256, 256, 196608},
      // No size for an empty or negative side, or one beyond 32 bits.
      {ifR8G8B8, 0, 5, 0},  {ifR8G8B8, -2, -3, 0}, {ifA8R8G8B8, 40000, 40000, 0},
      {ifBinary, 0, 7, 0},  {ifDXT1, -4, -4, 0},
  };
  // Block formats count 4 x 4 blocks: DXT1 at 8 x 8 is 4 blocks of 8 bytes, 32 in all. Binary
  // rounds each row up to whole bytes, so 10 x 3 takes 2 * 3 = 6. The rows with two negative sides
  // matter because their product is positive: the sides have to be checked before they are
  // multiplied.
  for (const auto& s : sizes)
    EXPECT_EQ(Info(s.id).PixelsSize(s.id, s.w, s.h), s.size) << s.id << " " << s.w << "x" << s.h;
  EXPECT_EQ(PixelsSizeOrdinary(5, 10, 10), 0);

  // DXT1 rounds each side up to a multiple of 4, so 5 and 6 both become 8. Binary and R8G8B8 then
  // run in turn on the same pair and must leave it alone.
  Integer w = 5, h = 6;
  Info(ifDXT1).FixDimensions(ifDXT1, w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  w = 5, h = 6;
  Info(ifBinary).FixDimensions(ifBinary, w, h);
  Info(ifR8G8B8).FixDimensions(ifR8G8B8, w, h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
}

TEST(ImagingFormats, PackedLayouts) {
  const TPackedChannelLayout& rgb565 = *Info(ifR5G6B5).PackedLayout;
  EXPECT_EQ(rgb565.RMask, 0xF800u);
  EXPECT_EQ(rgb565.GMask, 0x07E0u);
  EXPECT_EQ(rgb565.BMask, 0x001Fu);
  EXPECT_EQ(rgb565.AMask, 0u);
  EXPECT_EQ(rgb565.RShift, 11);
  EXPECT_EQ(rgb565.GShift, 5);
  // The divisor is the largest value of the channel, 63 for 6 bits. With no alpha bits that would
  // be 0, so ARecDiv holds 1.
  EXPECT_EQ(rgb565.GRecDiv, 63);
  EXPECT_EQ(rgb565.ARecDiv, 1);
  const TPackedChannelLayout& argb1555 = *Info(ifA1R5G5B5).PackedLayout;
  EXPECT_EQ(argb1555.AMask, 0x8000u);
  EXPECT_EQ(argb1555.AShift, 15);
  const TPackedChannelLayout& rgb332 = *Info(ifR3G3B2).PackedLayout;
  EXPECT_EQ(rgb332.RMask, 0xE0u);
  EXPECT_EQ(rgb332.BMask, 0x03u);
  // Three one-bit channels sit at the bottom of the byte, with blue in bit 0, green in bit 1 and
  // red in bit 2.
  EXPECT_EQ(Info(ifX5R1G1B1).PackedLayout->RMask, 0x04u);

  // Channels keep their top bits; X bits are written as 0.
  EXPECT_EQ(PackChannels({0xFF, 0xFF, 0xFF, 0xFF}, rgb565), 0xFFFFu);
  EXPECT_EQ(PackChannels({0xFF, 0xFF, 0xFF, 0xFF}, *Info(ifX1R5G5B5).PackedLayout), 0x7FFFu);
  // TPixel32 lists blue, green, red, alpha, so 0x80 is red here. Its top 5 bits are 16, and 16 <<
  // 11 is 0x8000.
  EXPECT_EQ(PackChannels({0x00, 0x00, 0x80, 0x00}, rgb565), 0x8000u);
  // UnpackChannels gives alpha 0 when the layout has no alpha bits. FetchPixel32 gives 255 for the
  // same format, so the two are not interchangeable.
  EXPECT_EQ(UnpackChannels(0x8000, rgb565), (TPixel32{0, 0, 131, 0}));  // 16 * 255 div 31
}

// ---------------------------------------------------------------------------
// Round trips through the 32-bit accessors

// What a format keeps of an 8-bit channel: the top `bits` bits, expanded
// back over the full range.
Byte Quantize(Byte c, int bits) {
  // bits must be 1 to 8. Zero would make max 0 and the division below invalid, which is why
  // Expected32 tests ABits before it calls.
  const int max = (1 << bits) - 1;
  // With 5 bits, 200 becomes 200 >> 3 = 25, and 25 * 255 / 31 truncates to 205.
  return Byte((c >> (8 - bits)) * 255 / max);
}

// Rounds to nearest, with ties to even in the default rounding mode. Pure green gives 0.587 * 255
// = 149.685, so 150.
Byte GrayOf(TPixel32 c) {
  return Byte(std::nearbyint(0.299f * c.R + 0.587f * c.G + 0.114f * c.B));
}

// The pixel a store and a fetch of c give, from the format table's rules.
TPixel32 Expected32(const TDataFormatInfo& d, TPixel32 c) {
  const Byte a = d.HasAlpha ? c.A : 255;
  // Gray has to be tested before the single-channel case below, because Gray8, Gray16 and others
  // also have a ChannelCount of 1 but spread their level over all three colours.
  if (d.HasGray) {
    const Byte g = GrayOf(c);
    return {g, g, g, a};
  }
  if (d.IsPacked) {
    const TPackedChannelLayout& l = *d.PackedLayout;
    return {Quantize(c.B, l.BBits), Quantize(c.G, l.GBits), Quantize(c.R, l.RBits),
            l.ABits ? Quantize(c.A, l.ABits) : Byte(255)};
  }
  if (d.ChannelCount == 1) return {0, 0, c.R, 255};  // R32F, R16F
  // 8-bit values survive the 16-bit formats exactly: widening multiplies by 257, and c * 257 * 255
  // div 65535 is c again.
  return {c.B, c.G, c.R, a};
}

TEST(ImagingFormats, RoundTripsThrough32BitAccessors) {
  std::vector<TPixel32> colors = {{0, 0, 0, 0},       {255, 255, 255, 255}, {1, 2, 3, 4},
                                  {254, 128, 127, 1}, {17, 200, 99, 128},   {255, 0, 0, 255},
                                  {0, 255, 0, 254}};
  // The fixed seed gives the same colours on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) colors.push_back(TPixel32::FromColor(Cardinal(rng())));

  for (TImageDataFormat id = 0; id <= MaxImageDataFormat; ++id) {
    const TDataFormatInfo* d = GetFormatInfo(id);
    // Special formats have null accessors, indexed ones need a palette where null is passed here,
    // and the default id would repeat A8R8G8B8.
    if (!d || id == ifDefault || d->IsSpecial || d->IsIndexed) continue;
    SCOPED_TRACE(d->Name);
    for (const TPixel32& c : colors) {
      // 16 bytes hold the widest pixel in the table, four 32-bit floats.
      Byte pixel[16] = {};
      // Through the descriptor's own accessors and through the generic ones.
      d->StorePixel32(pixel, d, nullptr, c);
      const TPixel32 viaDescriptor = d->FetchPixel32(pixel, d, nullptr);
      // Cleared so that the second fetch cannot pass on bytes left by the first store.
      std::memset(pixel, 0, sizeof pixel);
      StorePixel32(pixel, d, nullptr, c);
      const TPixel32 viaGeneric = FetchPixel32(pixel, d, nullptr);
      const TPixel32 want = Expected32(*d, c);
      ASSERT_EQ(viaDescriptor, want) << std::hex << c.Color();
      ASSERT_EQ(viaGeneric, want) << std::hex << c.Color();
    }
  }
}

TEST(ImagingFormats, WideningIsBy257) {
  // A white packed pixel reads as white: 8-bit channels widen to 0xFFFF.
  const Byte white565[2] = {0xFF, 0xFF};
  // Multiplying by 257 repeats the byte, 0xAB to 0xABAB. A plain shift by 8 would turn white into
  // 0xFF00. Alpha, which the format lacks, reads as 0xFFFF.
  const TPixel64 wide = ReadChannelPixel(white565, &Info(ifR5G6B5));
  EXPECT_EQ(wide, (TPixel64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(FetchPixel32(white565, &Info(ifR5G6B5), nullptr), (TPixel32{255, 255, 255, 255}));

  Byte out[2] = {};
  StorePixel32(out, &Info(ifR5G6B5), nullptr, {255, 255, 255, 255});
  EXPECT_EQ(out[0] | (out[1] << 8), 0xFFFF);

  const Byte rgb[3] = {0xAB, 0x00, 0xFF};
  EXPECT_EQ(ReadChannelPixel(rgb, &Info(ifR8G8B8)), (TPixel64{0xABAB, 0, 0xFFFF, 0xFFFF}));

  // White gray stays white in 16 bits.
  const Byte gray = 255;
  Byte gray16[2] = {};
  // Neither format is indexed, so both palettes may be null.
  TranslatePixel(&gray, gray16, ifGray8, ifGray16, nullptr, nullptr);
  EXPECT_EQ(gray16[0] | (gray16[1] << 8), 0xFFFF);
  UInt64 level;
  Word alpha;
  ReadGrayPixel(&gray, &Info(ifGray8), level, alpha);
  EXPECT_EQ(GrayLevelOf(level), 0xFFFF);
  EXPECT_EQ(alpha, 0xFFFF);
}

TEST(ImagingFormats, SixtyFourBitChannelAccess) {
  // 16-bit words round-trip unchanged; swapped formats store red first.
  const TPixel64 pix{0x0102, 0x0304, 0x0506, 0x0708};
  Byte out[8] = {};
  WriteChannelPixel(out, &Info(ifA16B16G16R16), pix);
  // Each word is stored low byte first. Red and blue trade places, while alpha stays last.
  const Byte redFirst[8] = {0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07};
  EXPECT_EQ(0, std::memcmp(out, redFirst, 8));
  EXPECT_EQ(ReadChannelPixel(out, &Info(ifA16B16G16R16)), pix);
  WriteChannelPixel(out, &Info(ifR16G16B16), pix);
  // The format stores three words, so the alpha 0x0708 is lost and reads back as opaque.
  EXPECT_EQ(ReadChannelPixel(out, &Info(ifR16G16B16)), (TPixel64{0x0102, 0x0304, 0x0506, 0xFFFF}));

  // 16 to 8 bits truncates: x * 255 div 65535.
  WriteChannelPixel(out, &Info(ifA8R8G8B8), {0xFFFF, 0x8080, 0x80FF, 0x0100});
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 128);
  EXPECT_EQ(out[2], 128);
  // 256 * 255 / 65535 is 0.996, which truncates to 0; rounding would give 1.
  EXPECT_EQ(out[3], 0);

  // The alpha of X8R8G8B8 is written by the generic route only.
  Byte x[4] = {1, 2, 3, 77};
  EXPECT_EQ(FetchPixel32(x, &Info(ifX8R8G8B8), nullptr), (TPixel32{1, 2, 3, 255}));
  Info(ifX8R8G8B8).StorePixel32(x, &Info(ifX8R8G8B8), nullptr, {9, 9, 9, 0});
  EXPECT_EQ(x[3], 77);
  StorePixel32(x, &Info(ifX8R8G8B8), nullptr, {9, 9, 9, 0});
  EXPECT_EQ(x[3], 0);
  // The stored byte is 0 by now, yet the fetch reports 255: the fourth byte of this format does
  // not count as alpha when read.
  EXPECT_EQ(Info(ifX8R8G8B8).FetchPixel32(x, &Info(ifX8R8G8B8), nullptr), (TPixel32{9, 9, 9, 255}));
}

TEST(ImagingFormats, GrayPixels) {
  struct {
    TImageDataFormat id;
    std::vector<Byte> bytes;
    // The level is aligned to the top of 64 bits whatever its stored width. An 8-bit level is
    // first widened to 16 bits, so 0x80 becomes 0x8080 in the top word.
    UInt64 gray;
    // 0xFFFF stands for opaque where the format stores no alpha.
    Word alpha;
  } const cases[] = {
      {ifGray8, {0x80}, UInt64(0x8080) << 48, 0xFFFF},
      {ifA8Gray8, {0x10, 0x20}, UInt64(0x1010) << 48, 0x2020},
      {ifGray16, {0x34, 0x12}, UInt64(0x1234) << 48, 0xFFFF},
      {ifA16Gray16, {0x34, 0x12, 0x78, 0x56}, UInt64(0x1234) << 48, 0x5678},
      {ifGray32, {0x78, 0x56, 0x34, 0x12}, UInt64(0x12345678) << 32, 0xFFFF},
      {ifGray64, {8, 7, 6, 5, 4, 3, 2, 1}, 0x0102030405060708ull, 0xFFFF},
  };
  for (const auto& c : cases) {
    const TDataFormatInfo& d = Info(c.id);
    SCOPED_TRACE(d.Name);
    UInt64 gray;
    Word alpha;
    ReadGrayPixel(c.bytes.data(), &d, gray, alpha);
    EXPECT_EQ(gray, c.gray);
    EXPECT_EQ(alpha, c.alpha);
    // Sized to the format's pixel, so the comparison covers exactly the bytes that a write has to
    // fill.
    std::vector<Byte> back(c.bytes.size());
    WriteGrayPixel(back.data(), &d, gray, alpha);
    EXPECT_EQ(back, c.bytes);
  }
  // 32-bit access narrows the level: 0x1234 * 255 div 65535 = 18.
  const Byte g16[2] = {0x34, 0x12};
  EXPECT_EQ(FetchPixel32(g16, &Info(ifGray16), nullptr), (TPixel32{18, 18, 18, 255}));
  // The gray level of a colour uses the 0.299, 0.587, 0.114 weights.
  Byte g8 = 0;
  // The three colours are pure red, green and blue in that order: 76.245, 149.685 and 29.07 before
  // rounding. The direct and the generic store must agree on them.
  for (auto [color, level] : {std::pair{TPixel32{0, 0, 255, 255}, 76},
                              std::pair{TPixel32{0, 255, 0, 255}, 150},
                              std::pair{TPixel32{255, 0, 0, 255}, 29}}) {
    Info(ifGray8).StorePixel32(&g8, &Info(ifGray8), nullptr, color);
    EXPECT_EQ(g8, level);
    StorePixel32(&g8, &Info(ifGray8), nullptr, color);
    EXPECT_EQ(g8, level);
  }
}

TEST(ImagingFormats, IndexedPixelsUseThePalette) {
  TPixel32 palette[256] = {};
  for (int i = 0; i < 256; ++i) palette[i] = {Byte(i), Byte(i), Byte(i), 255};
  // Four different values, so that a channel read from the wrong place shows up.
  palette[3] = {10, 20, 30, 40};
  const TDataFormatInfo& d = Info(ifIndex8);
  Byte index = 3;
  EXPECT_EQ(d.FetchPixel32(&index, &d, palette), (TPixel32{10, 20, 30, 40}));
  const TPixelFloat f = d.FetchPixelFloat(&index, &d, palette);
  EXPECT_FLOAT_EQ(f.B, 10 / 255.0f);
  EXPECT_FLOAT_EQ(f.A, 40 / 255.0f);
  // No entry equals this colour. Entry 200 matches blue and is off by 1 in green and red, closer
  // than 199 or 201.
  d.StorePixel32(&index, &d, palette, {200, 201, 199, 255});
  EXPECT_EQ(index, 200);
  d.StorePixelFloat(&index, &d, palette, {0.5f, 0.5f, 0.5f, 1.0f});
  EXPECT_EQ(index, 128);  // round(127.5) to even
}

// ---------------------------------------------------------------------------
// Float access

TEST(ImagingFormats, RoundingIsToNearestEven) {
  struct {
    Single v;
    Byte b;
  } const cases[] = {{2.5f, 2},   {3.5f, 4},   {254.5f, 254}, {255.5f, 255}, {-0.5f, 0},
                     {0.49f, 0},  {1e9f, 255}, {-1e9f, 0},    {NAN, 0},      {INFINITY, 255}};
  // 255.5 rounds up to 256 and is then held at 255. NaN has no order against the limits and must
  // come out as 0.
  for (const auto& c : cases) EXPECT_EQ(ClampRound8(c.v), c.b) << c.v;
  EXPECT_EQ(ClampRound16(65534.5f), 65534);
  EXPECT_EQ(ClampRound16(70000.0f), 65535);
}

TEST(ImagingFormats, RoundTripsThroughFloatAccessors) {
  // No value lands on a rounding tie in 8 or 16 bits.
  const Single values[] = {0.0f, 1.0f, 0.25f, 0.33f, 0.61f, 1.5f, -0.2f};
  for (TImageDataFormat id = 0; id <= MaxImageDataFormat; ++id) {
    const TDataFormatInfo* d = GetFormatInfo(id);
    if (!d || id == ifDefault || d->IsSpecial || d->IsIndexed) continue;
    SCOPED_TRACE(d->Name);
    for (Single v : values) {
      // One value in all channels lets a single expected number serve each format. Gray formats
      // fit in too, as their weights 0.299, 0.587 and 0.114 add up to 1.
      const TPixelFloat in{v, v, v, v};
      Byte pixel[16] = {};
      d->StorePixelFloat(pixel, d, nullptr, in);
      const TPixelFloat out = d->FetchPixelFloat(pixel, d, nullptr);
      Single want;
      Single tolerance = 1e-6f;
      if (d->IsFloat) {
        want = v;  // no clamping
        // Among the float formats, 2 and 8 bytes per pixel are those made of halves, whose 10-bit
        // fraction needs the wider tolerance.
        if (d->BytesPerPixel == 2 || d->BytesPerPixel == 8) tolerance = 1e-3f;  // halves
      } else {
        const Single c = v > 1 ? 1.0f : (v < 0 ? 0.0f : v);
        const bool eightBit = id == ifGray8 || id == ifA8Gray8 || id == ifR8G8B8 ||
                              id == ifA8R8G8B8 || id == ifX8R8G8B8;
        // Gray32 and Gray64 also count as 16 bits here: float access to them is expected to keep
        // 16-bit steps, not their full stored width.
        int bits = eightBit ? 8 : 16;
        // The width of red stands for all three colours. Green or blue may differ, as green has 6
        // bits in R5G6B5, and the tolerance of one red step below covers that.
        if (d->IsPacked) bits = d->PackedLayout->RBits;
        const Single max = Single((1 << bits) - 1);
        // For 0.33 in 8 bits, 84.15 rounds to 84 and the expected value is 84 / 255.
        want = std::nearbyint(c * max) / max;
        if (d->IsPacked) tolerance = 1.0f / max;  // packing keeps the top bits
      }
      if (d->ChannelCount == 1 && !d->HasGray) {
        EXPECT_NEAR(out.R, want, tolerance) << v;  // R32F, R16F: red only
        EXPECT_EQ(out.G, 0.0f);
        EXPECT_EQ(out.A, 1.0f);
      } else {
        EXPECT_NEAR(out.R, want, tolerance) << v;
        EXPECT_NEAR(out.G, want, tolerance) << v;
        EXPECT_NEAR(out.B, want, tolerance) << v;
        if (!d->HasAlpha) {
          EXPECT_EQ(out.A, 1.0f);
        }
      }
    }
  }
}

TEST(ImagingFormats, FloatFormatsAreCopiedNotClamped) {
  Byte pixel[16];
  const float half = 0.5f;
  std::memcpy(pixel, &half, 4);
  EXPECT_EQ(Info(ifR32F).FetchPixelFloat(pixel, &Info(ifR32F), nullptr),
            (TPixelFloat{0, 0, 0.5f, 1.0f}));
  EXPECT_EQ(FetchPixelFloat(pixel, &Info(ifR32F), nullptr), (TPixelFloat{0, 0, 0.5f, 1.0f}));

  const TPixelFloat wild{1.5f, -0.2f, 3.0f, 2.0f};
  // The order matters: the swapped format comes last, so pixel still holds its bytes for the
  // checks after the loop.
  for (TImageDataFormat id : {ifA32R32G32B32F, ifA32B32G32R32F}) {
    Info(id).StorePixelFloat(pixel, &Info(id), nullptr, wild);
    EXPECT_EQ(Info(id).FetchPixelFloat(pixel, &Info(id), nullptr), wild);
    EXPECT_EQ(ReadFloatPixel(pixel, &Info(id)), wild);
  }
  // The swapped format stores red first.
  float first;
  std::memcpy(&first, pixel, 4);
  EXPECT_EQ(first, 3.0f);

  // 32-bit access clamps: 1.5 -> 255, -0.2 -> 0.
  EXPECT_EQ(FetchPixel32(pixel, &Info(ifA32B32G32R32F), nullptr), (TPixel32{255, 0, 255, 255}));
  Byte rgb[3];
  Info(ifR8G8B8).StorePixelFloat(rgb, &Info(ifR8G8B8), nullptr, wild);
  // Blue 1.5 is clamped to 255 and green -0.2 to 0, because this format holds integers.
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
}

TEST(ImagingFormats, DirectAccessorsAgreeWithTheGenericRoutines) {
  for (TImageDataFormat id : {ifGray8, ifA8Gray8, ifR8G8B8, ifA8R8G8B8}) {
    const TDataFormatInfo& d = Info(id);
    SCOPED_TRACE(d.Name);
    for (int v = 0; v < 256; ++v) {
      // Each channel follows its own function of v, so swapped channels cannot match by chance
      // over the whole loop. Four bytes are enough for all four formats.
      const Byte bytes[4] = {Byte(v), Byte(255 - v), Byte(v * 7), Byte(v ^ 0x5A)};
      EXPECT_EQ(d.FetchPixel32(bytes, &d, nullptr), FetchPixel32(bytes, &d, nullptr));
      const TPixelFloat fast = d.FetchPixelFloat(bytes, &d, nullptr);
      const TPixelFloat generic = FetchPixelFloat(bytes, &d, nullptr);
      EXPECT_NEAR(fast.B, generic.B, 1e-6f);
      EXPECT_NEAR(fast.R, generic.R, 1e-6f);
      EXPECT_NEAR(fast.A, generic.A, 1e-6f);
      // No tolerance here: the direct accessor has to give the exact single-precision quotient.
      // Byte 0 is blue, or the gray level that blue repeats.
      EXPECT_EQ(fast.B, bytes[0] / 255.0f);
    }
  }
}

// ---------------------------------------------------------------------------
// Small pixel routines

TEST(ImagingFormats, CopyAndComparePixels) {
  const Byte src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Byte dst[16] = {};
  CopyPixel(src, dst, 12);
  EXPECT_EQ(0, std::memcmp(src, dst, 12));
  EXPECT_EQ(dst[12], 0);
  EXPECT_TRUE(ComparePixels(src, dst, 12));
  // Bytes 12 to 15 are still zero in dst, so comparing the full 16 finds a difference.
  EXPECT_FALSE(ComparePixels(src, dst, 16));
  Byte untouched[16] = {};
  // No format has 5-byte pixels. Such a size copies nothing, and the comparison is false even for
  // a pixel against itself.
  CopyPixel(src, untouched, 5);
  EXPECT_EQ(untouched[0], 0);
  EXPECT_FALSE(ComparePixels(src, src, 5));
}

TEST(ImagingFormats, BitExpanders) {
  const Byte two = 0xE4;
  Byte out[8] = {};
  // 0xE4 is 11 10 01 00 in binary, and the first pixel comes from the top bits. Scaling multiplies
  // by 85, which takes 3 to 255; without it the raw values 3, 2, 1, 0 come out.
  Expand2BitPixels(&two, out, 4, true, 1, 1);
  EXPECT_EQ(std::vector<Byte>(out, out + 4), (std::vector<Byte>{255, 170, 85, 0}));
  Expand2BitPixels(&two, out, 4, false, 1, 1);
  EXPECT_EQ(std::vector<Byte>(out, out + 4), (std::vector<Byte>{3, 2, 1, 0}));

  // Two rows of 3 pixels with a source stride of 2 bytes.
  const Byte ones[4] = {0xA0, 0xFF, 0x60, 0x00};
  Expand1BitPixels(ones, out, 3, true, 2, 2);
  // 0xA0 starts with bits 101 and 0x60 with 011. The 0xFF between them is row padding and must not
  // reach the output.
  EXPECT_EQ(std::vector<Byte>(out, out + 6), (std::vector<Byte>{255, 0, 255, 0, 255, 255}));
  const Byte nibbles[2] = {0xF1, 0x80};
  Expand4BitPixels(nibbles, out, 3, true, 2, 1);
  // The nibbles 15, 1 and 8 are multiplied by 17. The low half of the last byte is unused, as the
  // width is odd.
  EXPECT_EQ(std::vector<Byte>(out, out + 3), (std::vector<Byte>{255, 17, 136}));

  const Byte rows[8] = {1, 2, 3, 99, 4, 5, 6, 99};
  Byte packed[6] = {};
  // The 99 closing each 4-byte source row is padding, which the packed copy drops.
  CopyRowsPacked(rows, packed, 3, 4, 1, 2);
  EXPECT_EQ(std::vector<Byte>(packed, packed + 6), (std::vector<Byte>{1, 2, 3, 4, 5, 6}));
}

TEST(ImagingFormats, AlphaTests) {
  const Word w[3] = {0x7FFF, 0x0001, 0x8000};
  // The top bit is the alpha bit. It is clear in the first two words and set in the third, so the
  // result depends on the count.
  EXPECT_FALSE(HasAlpha1Bit16(2, w));
  EXPECT_TRUE(HasAlpha1Bit16(3, w));
  const Cardinal c[2] = {0x00FFFFFFu, 0x01000000u};
  EXPECT_FALSE(HasAlpha8Bit32(1, c));
  EXPECT_TRUE(HasAlpha8Bit32(2, c));
  // Palettes follow the opposite rule to the 32-bit test above: there a nonzero alpha counts, here
  // one below 255.
  const TPixel32 pal[2] = {{1, 2, 3, 255}, {1, 2, 3, 254}};
  EXPECT_FALSE(PaletteHasAlpha(pal, 1));
  EXPECT_TRUE(PaletteHasAlpha(pal, 2));
}

TEST(ImagingFormats, TranslateAndClamp) {
  const Byte gray = 100;
  Byte rgb[3] = {};
  TranslatePixel(&gray, rgb, ifGray8, ifR8G8B8, nullptr, nullptr);
  EXPECT_EQ(std::vector<Byte>(rgb, rgb + 3), (std::vector<Byte>{100, 100, 100}));

  TPixelFloat p{1.5f, -0.2f, NAN, 0.5f};
  ClampPixelFloat(p);
  // NaN ends up as 0, while the alpha of 0.5 lies within 0 to 1 and is left as it was.
  EXPECT_EQ(p, (TPixelFloat{1.0f, 0.0f, 0.0f, 0.5f}));
}

// ---------------------------------------------------------------------------
// Half floats

TEST(ImagingFormats, HalfFloatValues) {
  EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);
  // 65504 is the largest finite half. Values far beyond it become infinity and keep their sign.
  EXPECT_EQ(FloatToHalf(65504.0f), 0x7BFF);
  EXPECT_EQ(FloatToHalf(1e6f), 0x7C00);
  EXPECT_EQ(FloatToHalf(-1e6f), 0xFC00);
  // Rounding the fraction up overflows its 10 bits and must carry into the exponent, which gives
  // exactly 2.0.
  EXPECT_EQ(FloatToHalf(1.99999f), 0x4000);
  // The smallest half above zero is 2^-24. A quarter of that rounds to 0, while 2^-24 itself is
  // code 1.
  EXPECT_EQ(FloatToHalf(std::ldexp(1.0f, -26)), 0);
  EXPECT_EQ(FloatToHalf(std::ldexp(1.0f, -24)), 0x0001);
  EXPECT_EQ(FloatToHalf(-2.0f), 0xC000);
  EXPECT_EQ(FloatToHalf(INFINITY), 0x7C00);
  EXPECT_EQ(FloatToHalf(0.0f), 0);
  // A NaN stays a NaN, even one whose payload lies in the dropped bits.
  EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(std::bit_cast<float>(0x7F800001u)))));
  EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(NAN))));
  EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
  EXPECT_EQ(HalfToFloat(0xFC00), -INFINITY);
  // Minus zero compares equal to zero, so the sign has to be looked at directly.
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));

  const Word quad[4] = {0x3C00, 0x3800, 0x0000, 0xC000};
  const TPixelFloat f = HalfPixelToFloat(quad);
  EXPECT_EQ(f, (TPixelFloat{1.0f, 0.5f, 0.0f, -2.0f}));
  Word back[4];
  FloatPixelToHalf(f, back);
  EXPECT_EQ(std::vector<Word>(back, back + 4), std::vector<Word>(quad, quad + 4));
}

// Python's struct module converts binary16 independently of this code.
TEST(ImagingFormats, HalfFloatsAgreeWithPython) {
  testsupport::ScratchFolder dir;

  // Every half code, decoded by Python as 32-bit float bits.
  ASSERT_TRUE(testsupport::RunTool("python3", "python3",
                                   "-c \"import struct\n"
                                   "for h in range(65536):\n"
                                   " f=struct.unpack('<e',struct.pack('<H',h))[0]\n"
                                   " print(struct.unpack('<I',struct.pack('<f',f))[0])\" > " +
                                       dir / "codes.txt"));
  std::istringstream codes(testsupport::ReadFileBytes(dir / "codes.txt"));
  // A Word counter would wrap to 0 after 65535 and the loop would not end.
  for (Cardinal h = 0; h < 65536; ++h) {
    Cardinal bits = 0;
    ASSERT_TRUE(codes >> bits) << h;
    const float ours = HalfToFloat(Word(h));
    // NaN payloads may differ between the two conversions, so it is enough that both sides are
    // NaN. All other codes are compared bit by bit, which also tells -0 from +0.
    if (std::isnan(ours)) {
      EXPECT_TRUE(std::isnan(std::bit_cast<float>(bits))) << h;
    } else {
      ASSERT_EQ(std::bit_cast<Cardinal>(ours), bits) << std::hex << h;
    }
  }

  // Random floats across the half range, subnormals included. Python rounds
  // exact ties to even where the library rounds them up, so ties are left
  // out.
  std::mt19937 rng(11);
  std::vector<float> values;
  while (values.size() < 4000) {
    // Drawing the exponent separately gives small magnitudes as many samples as large ones; a
    // uniform draw over the whole range would hardly reach the subnormals.
    const float v = std::ldexp(std::uniform_real_distribution<float>(1.0f, 2.0f)(rng),
                               std::uniform_int_distribution<int>(-26, 15)(rng));
    const float signedV = (rng() & 1) ? -v : v;
    const Cardinal bits = std::bit_cast<Cardinal>(signedV);
    // A normal half drops the low 13 of the 23 fraction bits. A remainder of 0x1000 is exactly
    // half a step, hence a tie.
    if ((bits & 0x1FFF) == 0x1000) continue;
    // Python raises an error when a finite value is too large for a half, and that would end the
    // script early.
    if (std::fabs(signedV) >= 65504.0f) continue;
    values.push_back(signedV);
  }
  std::string list;
  // Values travel as the decimal form of their bits, so no precision is lost in the text.
  for (float v : values) list += std::to_string(std::bit_cast<Cardinal>(v)) + "\n";
  testsupport::WriteFileBytes(dir / "floats.txt", list);
  ASSERT_TRUE(testsupport::RunTool("python3", "python3",
                                   "-c \"import struct,sys\n"
                                   "for line in open(sys.argv[1]):\n"
                                   " f=struct.unpack('<f',struct.pack('<I',int(line)))[0]\n"
                                   " print(struct.unpack('<H',struct.pack('<e',f))[0])\" " +
                                       dir / "floats.txt" + " > " + dir / "halves.txt"));
  std::istringstream halves(testsupport::ReadFileBytes(dir / "halves.txt"));
  for (float v : values) {
    Cardinal h = 0;
    // Read before the skip below, so that the results stay in step with values.
    ASSERT_TRUE(halves >> h);
    // 2^-25 is half of the smallest subnormal, so anything smaller rounds to zero. For a negative
    // value Python keeps the sign and gives 0x8000, which would not match.
    const bool belowHalfSubnormals = std::fabs(v) < std::ldexp(1.0f, -25);
    if (belowHalfSubnormals) continue;  // the library flushes these to +0
    EXPECT_EQ(FloatToHalf(v), h) << v;
  }
}

}  // namespace
}  // namespace imaging
