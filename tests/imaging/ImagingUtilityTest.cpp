#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "imaging/ImagingUtility.h"
#include "platform/rtl/SysUtils.h"
#include "support/ExternalTool.h"

namespace imaging {
namespace {


Cardinal Crc32Of(const std::string& bytes) {
  Cardinal crc = 0xFFFFFFFF;
  CalcCrc32(crc, bytes.data(), Integer(bytes.size()));
  return ~crc;
}

TEST(ImagingUtility, Crc32OfPngEndChunkType) { EXPECT_EQ(Crc32Of("IEND"), 0xAE426082u); }

TEST(ImagingUtility, Crc32AgreesWithZlib) {
  std::mt19937 rng(7);
  std::string data(1 << 20, '\0');
  for (char& c : data) c = char(rng());
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "crc.bin", data);
  ASSERT_TRUE(testsupport::RunTool(
      "python3", "python3",
      "-c \"import zlib,sys;print(zlib.crc32(open(sys.argv[1],'rb').read()))\" " + dir / "crc.bin" +
          " > " + dir / "crc.txt"));
  EXPECT_EQ(Crc32Of(data), std::stoul(testsupport::ReadFileBytes(dir / "crc.txt")));

  // Nothing happens for a size of 0 or less.
  Cardinal crc = 0x12345678;
  CalcCrc32(crc, data.data(), 0);
  CalcCrc32(crc, data.data(), -5);
  EXPECT_EQ(crc, 0x12345678u);
}

TEST(ImagingUtility, ByteOrderSwaps) {
  EXPECT_EQ(SwapEndianWord(0x1234), 0x3412);
  EXPECT_EQ(SwapEndianLongWord(0x12345678u), 0x78563412u);
  Word words[2] = {0x0102, 0xA0B0};
  SwapEndianWordArray(words, 2);
  EXPECT_EQ(words[0], 0x0201);
  EXPECT_EQ(words[1], 0xB0A0);
  LongWord longs[2] = {0x01020304u, 0xA0B0C0D0u};
  SwapEndianLongWordArray(longs, 2);
  EXPECT_EQ(longs[0], 0x04030201u);
  EXPECT_EQ(longs[1], 0xD0C0B0A0u);
}

TEST(ImagingUtility, IntegerRoutines) {
  EXPECT_EQ(ClampInt(5, 0, 3), 3);
  EXPECT_EQ(ClampInt(-5, 0, 3), 0);
  EXPECT_EQ(ClampToByte(300), 255);
  EXPECT_EQ(ClampToByte(-1), 0);
  EXPECT_EQ(ClampToWord(70000), 65535);
  EXPECT_EQ(Pow2Int(3), 8);
  EXPECT_EQ(Pow2Int(35), 8);  // exponent taken modulo 32
  EXPECT_EQ(Log2Int(1024), 10);
  EXPECT_EQ(Log2Int(1), 0);
  EXPECT_EQ(Log2Int(1000), -1);
  EXPECT_EQ(Log2Int(0), -1);
  EXPECT_EQ(MulDivWord(65535, 200, 255), 51400);  // the 32-bit product is kept

  struct {
    Single x;
    Integer floor, ceil;
  } const rounding[] = {
      {-1.5f, -2, -1}, {2.0f, 2, 2}, {2.25f, 2, 3}, {-2.0f, -2, -2}, {0.0f, 0, 0}, {-0.25f, -1, 0},
  };
  for (const auto& c : rounding) {
    EXPECT_EQ(FloorInt(c.x), c.floor) << c.x;
    EXPECT_EQ(CeilInt(c.x), c.ceil) << c.x;
  }

  EXPECT_EQ(GetNumMipMapLevels(256, 64), 9);
  EXPECT_EQ(GetNumMipMapLevels(1, 1), 1);
  EXPECT_EQ(GetNumMipMapLevels(0, 5), 0);
  EXPECT_EQ(GetNumMipMapLevels(5, 3), 3);  // 5x3, 2x1, 1x1
  EXPECT_EQ(VolumeDepthTotal(8, 4), 8 + 4 + 2 + 1);
  EXPECT_EQ(VolumeDepthTotal(2, 4), 2 + 1 + 1 + 1);
  EXPECT_EQ(VolumeDepthTotal(5, 1), 5);
  // Any level count: levels past one slice hold one each, and a total past
  // the integers is held at their limit.
  EXPECT_EQ(VolumeDepthTotal(1 << 20, 40), (1 << 21) - 1 + 19);
  EXPECT_EQ(VolumeDepthTotal(1 << 30, 40), std::numeric_limits<Integer>::max());
  EXPECT_EQ(VolumeDepthTotal(4, std::numeric_limits<Integer>::max()), std::numeric_limits<Integer>::max());

  Integer a = 7, b = 3;
  SwapIfGreater(a, b);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 7);
  SwapIfGreater(a, b);
  EXPECT_EQ(a, 3);
  Single x = 2.5f, y = -1.0f;
  SwapIfGreater(x, y);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(y, 2.5f);
  LongWord u = 1, v = 0xFFFFFFFF;
  SwapValues(u, v);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(IffInt(a > b, 1, 2), 2);
  EXPECT_EQ(IffStr(a < b, "less", "more"), "less");
  EXPECT_EQ(IffFloat(x > y, 1.0f, 0.5f), 0.5f);
  const TRect r = BoundsToRect(2, 3, 10, 20);
  EXPECT_EQ(r, (TRect{2, 3, 12, 23}));
}

TEST(ImagingUtility, FillsWriteWholeValuesThenLowParts) {
  Byte buf[9];
  std::memset(buf, 0xEE, sizeof buf);
  FillMemoryWord(buf, 7, 0xA1B2);
  const Byte words[9] = {0xB2, 0xA1, 0xB2, 0xA1, 0xB2, 0xA1, 0xB2, 0xEE, 0xEE};
  EXPECT_EQ(0, std::memcmp(buf, words, 9));

  std::memset(buf, 0xEE, sizeof buf);
  FillMemoryLongWord(buf, 7, 0x11223344u);
  const Byte longs[9] = {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x44, 0xEE, 0xEE};
  EXPECT_EQ(0, std::memcmp(buf, longs, 9));

  std::memset(buf, 0xEE, sizeof buf);
  FillMemoryByte(buf, 0, 1);
  FillMemoryLongWord(buf, -4, 1);
  ZeroMemory(buf, 3);
  const Byte zeroed[9] = {0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(0, std::memcmp(buf, zeroed, 9));
}

TEST(ImagingUtility, FreeVariablesAreNilAfterwards) {
  void* block = std::malloc(16);
  FreeMemVar(block);
  EXPECT_EQ(block, nullptr);
  FreeMemVar(block);  // nil is allowed
  Byte* typed = static_cast<Byte*>(std::malloc(4));
  FreeMemVar(typed);
  EXPECT_EQ(typed, nullptr);
}

TEST(ImagingUtility, CurrentExceptionIsTheOneBeingHandled) {
  EXPECT_EQ(CurrentException(), nullptr);
  try {
    throw EImagingError("broken");
  } catch (const EImagingError& e) {
    ASSERT_EQ(CurrentException(), &e);
    EXPECT_STREQ(CurrentException()->what(), "broken");
  }
  EXPECT_EQ(CurrentException(), nullptr);
}

TEST(ImagingUtility, CopyRangeIsOneBased) {
  EXPECT_EQ(CopyRange("abcdef", 2, 5), "bcd");
  EXPECT_EQ(CopyRange("abcdef", 5, 20), "ef");
  EXPECT_EQ(CopyRange("abcdef", 4, 4), "");
  EXPECT_EQ(CopyRange("abc", 9, 12), "");
}

TEST(ImagingUtility, WildcardMasks) {
  struct {
    const char* name;
    const char* mask;
    bool caseSensitive, match;
  } const cases[] = {
      {"photo.JPG", "*.jpg", false, true},
      {"photo.JPG", "*.jpg", true, false},
      {"a", "a?", false, true},  // a "?" after the name is used up matches nothing
      {"ab", "a?c", false, false},
      {"anything", "", true, true},
      {"a.jp", "*.jp?", false, true},
      {"a.jpg", "*.jp?", false, true},
      {"a.jpeg", "*.jp?", false, false},
      {"tile.jpg", "t*e.j*", false, true},
      {"tile.png", "*.jpg", false, false},
      {"x", "**", false, true},
      {"", "*", false, true},
      {"\xC9T\xC9.BMP", "\xE9t\xE9.bmp", false, true},  // accented letters of the code page
      {"\xC9T\xC9.BMP", "\xE9t\xE9.bmp", true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.name, c.mask, c.caseSensitive), c.match)
        << c.name << " ~ " << c.mask << (c.caseSensitive ? " (case)" : "");
}

TEST(ImagingUtility, FileExtNoDot) {
  EXPECT_EQ(FileExtNoDot("a.tar.gz"), "gz");
  EXPECT_EQ(FileExtNoDot("dir.x/file"), "");
  EXPECT_EQ(FileExtNoDot("tiles/0/1_2.JPG"), "JPG");
  EXPECT_EQ(FileExtNoDot("name."), ".");
  EXPECT_EQ(FileExtNoDot("noext"), "");
}

TEST(ImagingUtility, EnglishFormatSettingsIgnoreTheCurrentOnes) {
  rtl::FormatSettings.DecimalSeparator = ',';
  rtl::TFormatSettings english;
  GetEnglishFormatSettings(english);
  rtl::ResetFormatSettings();
  EXPECT_EQ(english.DecimalSeparator, '.');
  EXPECT_EQ(rtl::FloatToStr(2.5, english), "2.5");
}

TEST(ImagingUtility, ClipRect) {
  Integer x = -5, y = 8, w = 20, h = 5;
  ClipRectBounds(x, y, w, h, TRect{0, 0, 10, 10});
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(h, 2);
  x = 12, y = 0, w = 4, h = 4;
  ClipRectBounds(x, y, w, h, TRect{0, 0, 10, 10});
  EXPECT_EQ(w, 0);  // entirely outside: nothing to touch
}

TEST(ImagingUtility, ClipCopy) {
  struct Case {
    Integer srcX, dstX, width, srcWidth, dstLeft, dstRight;
    Integer outSrcX, outDstX, outWidth;
  } const cases[] = {
      // source starts left of the source image
      {-5, 0, 20, 10, 0, 100, 0, 5, 10},
      // destination starts left of the clip
      {0, -3, 10, 100, 0, 100, 3, 0, 7},
      // reaches past the destination's right edge
      {0, 95, 10, 100, 0, 100, 0, 95, 5},
      // both at once keeps source and destination in step
      {-2, -3, 20, 12, 0, 8, 1, 0, 8},
  };
  for (const Case& c : cases) {
    Integer srcX = c.srcX, srcY = 0, w = c.width, h = 1, dstX = c.dstX, dstY = 0;
    ClipCopyBounds(srcX, srcY, w, h, dstX, dstY, c.srcWidth, 1, TRect{c.dstLeft, 0, c.dstRight, 1});
    EXPECT_EQ(srcX, c.outSrcX) << c.srcX << "," << c.dstX;
    EXPECT_EQ(dstX, c.outDstX) << c.srcX << "," << c.dstX;
    EXPECT_EQ(w, c.outWidth) << c.srcX << "," << c.dstX;
    EXPECT_EQ(h, 1);
  }
}

TEST(ImagingUtility, ClipStretch) {
  // 100 source pixels onto 50 destination pixels starting at -10.
  Integer sx = 0, sy = 0, sw = 100, sh = 10, dx = -10, dy = 0, dw = 50, dh = 10;
  ClipStretchBounds(sx, sy, sw, sh, dx, dy, dw, dh, 100, 10, TRect{0, 0, 200, 200});
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dw, 40);
  EXPECT_EQ(sx, 20);
  EXPECT_EQ(sw, 80);
  EXPECT_EQ(sh, 10);
  EXPECT_EQ(dh, 10);

  // Source past its image's right edge: the destination shrinks in step.
  sx = 50, sy = 0, sw = 100, sh = 1, dx = 0, dy = 0, dw = 200, dh = 1;
  ClipStretchBounds(sx, sy, sw, sh, dx, dy, dw, dh, 100, 1, TRect{0, 0, 1000, 1});
  EXPECT_EQ(sw, 50);
  EXPECT_EQ(dw, 100);

  // Rounding is to even: 5 destination pixels cut at scale 2 give 2.5 -> 2.
  sx = 0, sy = 0, sw = 10, sh = 1, dx = -5, dy = 0, dw = 20, dh = 1;
  ClipStretchBounds(sx, sy, sw, sh, dx, dy, dw, dh, 10, 1, TRect{0, 0, 100, 1});
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sw, 8);

  // An empty source has no scale: it clips to nothing instead of dividing
  // by zero.
  sx = 0, sy = 0, sw = 0, sh = 5, dx = 0, dy = 0, dw = 10, dh = 5;
  ClipStretchBounds(sx, sy, sw, sh, dx, dy, dw, dh, 10, 5, TRect{0, 0, 10, 5});
  EXPECT_EQ(sw, 0);
  EXPECT_EQ(dw, 0);
  EXPECT_EQ(sh, 5);
}

// Judged against the standard clock read around the counter's readings, so a
// loaded machine that stops the test between two readings changes nothing.
TEST(ImagingUtility, MillisecondClockFollowsTheCounter) {
  using Steady = std::chrono::steady_clock;
  const auto start = Steady::now();
  const Int64 us0 = HighResolutionMicroseconds();
  const Int64 ms0 = HighResolutionMilliseconds();
  const Int64 us1 = HighResolutionMicroseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const Int64 us2 = HighResolutionMicroseconds();
  const Int64 ms1 = HighResolutionMilliseconds();
  const Int64 us3 = HighResolutionMicroseconds();
  const auto elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start).count();
  // Each millisecond reading lies between the microsecond readings around it.
  EXPECT_GE(ms0, us0 / 1000);
  EXPECT_LE(ms0, us1 / 1000);
  EXPECT_GE(ms1, us2 / 1000);
  EXPECT_LE(ms1, us3 / 1000);
  // The counter measures the sleep as the standard clock does, give or take
  // a microsecond's rounding at each end.
  EXPECT_GE(us2 - us1, 60000 - 2);
  EXPECT_LE(us3 - us0, elapsedUs + 2);
}

}  // namespace
}  // namespace imaging
