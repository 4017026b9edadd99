#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/GdiTestUtil.h"
#include "tests/support/ExternalTool.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/kernel/PixelPool.h"


using namespace win;
using gditest::SurfaceDC;

namespace {

// A BITMAPINFO with room for a full colour table.
struct Info {
  alignas(4) unsigned char Bytes[sizeof(BITMAPINFOHEADER) + 256 * 4 + 12] = {};
  BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(Bytes); }
  RGBQUAD* Colors() { return reinterpret_cast<RGBQUAD*>(Bytes + sizeof(BITMAPINFOHEADER)); }
};

Info MakeInfo(int w, int h, int bpp) {
  Info i;
  BITMAPINFOHEADER hdr;
  hdr.biWidth = w;
  hdr.biHeight = h;
  hdr.biBitCount = WORD(bpp);
  std::memcpy(i.Bytes, &hdr, sizeof hdr);
  return i;
}

}  // namespace

TEST(Dib, SectionsKeepRowOrderAndConvertEveryDepth) {
  // A 5x3 image of distinct colours drawn through GDI into sections of each
  // depth, read back as 32 bits: exact for 24 and 32 bits, nearest palette
  // entries for indexed ones, 5 bits per channel for 16.
  const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)};
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    for (bool topDown : {true, false}) {
      Info info = MakeInfo(5, topDown ? -3 : 3, bpp);
      if (bpp <= 8) {
        info.Colors()[0] = RGBQUAD{0, 0, 0, 0};
        info.Colors()[1] = RGBQUAD{255, 255, 255, 0};
        if (bpp > 1) info.Colors()[2] = RGBQUAD{0, 0, 255, 0};  // red
        info.Get()->bmiHeader.biClrUsed = bpp > 1 ? 3 : 2;
      }
      void* bits = nullptr;
      HBITMAP dib = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(dib, nullptr) << bpp;
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, dib);
      for (int y = 0; y < 3; ++y) {
        HBRUSH b = CreateSolidBrush(colours[y]);
        RECT r{0, y, 5, y + 1};
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
      SelectObject(dc, old);
      // The first row in memory is the top row only for top-down sections.
      const int stride = ((5 * bpp + 31) / 32) * 4;
      const auto* raw = static_cast<const unsigned char*>(bits);
      const unsigned char* bottomRow = raw + (topDown ? 2 : 0) * stride;
      if (bpp >= 24) {
        EXPECT_EQ(bottomRow[0], 255) << "white row at the bottom";
      }

      Info want = MakeInfo(5, -3, 32);
      std::vector<uint32_t> out(15, 0xDEADBEEF);
      EXPECT_EQ(GetDIBits(dc, dib, 0, 3, out.data(), want.Get(), DIB_RGB_COLORS), 3);
      const uint32_t expect[3] = {bpp == 1 ? 0u : 0xFF0000u, 0u, 0xFFFFFFu};
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
          uint32_t got = out[size_t(y * 5 + x)] & 0xFFFFFF;
          if (bpp == 16) got &= 0xF8F8F8;
          EXPECT_EQ(got, expect[y] & (bpp == 16 ? 0xF8F8F8u : 0xFFFFFFu)) << bpp << " " << topDown << " " << x << "," << y;
        }
      DeleteDC(dc);
      DeleteObject(dib);
    }
  }
}

TEST(Dib, SetDIBitsAndStretchDIBitsCountScansFromTheBottom) {
  // Bottom-up 24-bit data: the first row in the buffer is the image's bottom.
  const int w = 2, h = 3, stride = 8;
  std::vector<unsigned char> bits(size_t(stride * h), 0);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) bits[size_t(row * stride + x * 3 + 2)] = uint8_t(10 * (row + 1));  // red
  Info info = MakeInfo(w, h, 24);
  SurfaceDC s(w, h);
  EXPECT_EQ(StretchDIBits(s.DC, 0, 0, w, h, 0, 0, w, h, bits.data(), info.Get(), DIB_RGB_COLORS, SRCCOPY), h);
  EXPECT_EQ(s.At(0, 2), RGB(10, 0, 0));
  EXPECT_EQ(s.At(0, 0), RGB(30, 0, 0));
  // The source rectangle's y is measured from the bottom as well.
  s.Fill(0xFFFFFF);
  StretchDIBits(s.DC, 0, 0, w, 1, 0, 0, w, 1, bits.data(), info.Get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(s.At(0, 0), RGB(10, 0, 0));

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(w, h, 1, 32, nullptr);
  EXPECT_EQ(SetDIBits(dc, bmp, 0, 3, bits.data(), info.Get(), DIB_RGB_COLORS), 3);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(30, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 2), RGB(10, 0, 0));
  SelectObject(dc, old);
  // With no bits GetDIBits reports the format and the image size.
  Info q;
  q.Get()->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_EQ(GetDIBits(dc, bmp, 0, 0, nullptr, q.Get(), DIB_RGB_COLORS), h);
  EXPECT_EQ(q.Get()->bmiHeader.biWidth, w);
  EXPECT_EQ(q.Get()->bmiHeader.biBitCount, 32);
  EXPECT_EQ(q.Get()->bmiHeader.biSizeImage, DWORD(w * 4 * h));
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(Dib, BadHeadersAreRefused) {
  struct {
    int w, h, bpp;
    DWORD compression;
  } cases[] = {{0, 5, 32, BI_RGB}, {5, 0, 32, BI_RGB}, {-1, 5, 32, BI_RGB}, {5, 5, 12, BI_RGB},
               {5, 5, 8, BI_RLE8}, {5, 5, 24, BI_BITFIELDS}, {100000, 100000, 32, BI_RGB}};
  for (const auto& c : cases) {
    Info info = MakeInfo(c.w, c.h, c.bpp);
    info.Get()->bmiHeader.biCompression = c.compression;
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
}

// A section over pixels handed to it draws them as one filled through its
// bits does; pixels of another size (or a refused header) stay the caller's.
TEST(Dib, ASectionOverHandedPixelsIsTheSectionOfThosePixels) {
  Info info = MakeInfo(3, -2, 24);  // top-down, rows padded to 12 bytes
  std::vector<uint8_t> pixels(24);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(10 * i + 1);
  const std::vector<uint8_t> kept = pixels;
  const uint8_t* held = pixels.data();
  void* bits = nullptr;
  HBITMAP over = CreateDIBSectionOver(info.Get(), pixels, &bits);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(bits, held);
  EXPECT_TRUE(pixels.empty());
  void* copyBits = nullptr;
  HBITMAP copy = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &copyBits, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  std::memcpy(copyBits, kept.data(), kept.size());
  for (HBITMAP b : {over, copy}) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(kept[12 + 8], kept[12 + 7], kept[12 + 6]));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(kept[2], kept[1], kept[0]));
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(over);
  DeleteObject(copy);

  for (size_t size : {size_t(0), size_t(23), size_t(25)}) {
    std::vector<uint8_t> wrong(size, 7);
    bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSectionOver(info.Get(), wrong, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(wrong, std::vector<uint8_t>(size, 7));
  }
  Info bad = MakeInfo(3, 2, 12);
  std::vector<uint8_t> some(24, 7);
  EXPECT_EQ(CreateDIBSectionOver(bad.Get(), some, &bits), nullptr);
  EXPECT_EQ(some.size(), 24u);
}

// Large bits are kept for reuse when a bitmap goes: the next section or
// device bitmap of that size starts black, never with the old picture.
TEST(Dib, DrawingOnA24BitSectionChangesWhatA32BitOneDoesAndNoMore) {
  // The same picture in a 24-bit section (drawn through a converted copy)
  // and a 32-bit one (drawn in place). Each call below reaches its rows in
  // another order (a band, a line going up and left, a shape of many
  // spans, a copy within the bitmap); afterwards every pixel matches the
  // 32-bit result, and the 24-bit rows' padding bytes are as they were.
  constexpr int kW = 37, kH = 29;
  void* bits24 = nullptr;
  void* bits32 = nullptr;
  Info i24 = MakeInfo(kW, -kH, 24), i32 = MakeInfo(kW, -kH, 32);
  HBITMAP b24 = CreateDIBSection(nullptr, i24.Get(), DIB_RGB_COLORS, &bits24, nullptr, 0);
  HBITMAP b32 = CreateDIBSection(nullptr, i32.Get(), DIB_RGB_COLORS, &bits32, nullptr, 0);
  ASSERT_NE(b24, nullptr);
  ASSERT_NE(b32, nullptr);
  const int stride = (kW * 3 + 3) / 4 * 4;
  auto* raw24 = static_cast<uint8_t*>(bits24);
  auto* raw32 = static_cast<uint32_t*>(bits32);
  uint32_t seed = 12345;
  for (int i = 0; i < stride * kH; ++i) raw24[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = raw24 + y * stride + x * 3;
      raw32[y * kW + x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  const std::vector<uint8_t> before(raw24, raw24 + stride * kH);
  for (HBITMAP bm : {b24, b32}) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH band = CreateSolidBrush(RGB(10, 200, 30));
    RECT r{11, 0, 14, kH};
    FillRect(dc, &r, band);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(250, 5, 77));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 33, 27, nullptr);
    LineTo(dc, 2, 3);
    SelectObject(dc, oldPen);
    HGDIOBJ oldBrush = SelectObject(dc, band);
    Ellipse(dc, 5, 9, 30, 24);
    SelectObject(dc, oldBrush);
    PatBlt(dc, 20, 2, 9, 6, DSTINVERT);
    BitBlt(dc, 1, 18, 12, 9, dc, 20, 1, SRCCOPY);
    SetPixel(dc, kW - 1, kH - 1, RGB(1, 2, 3));
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteObject(band);
    DeleteDC(dc);
  }
  int changed = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = raw24 + y * stride + x * 3;
      const uint32_t got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
      EXPECT_EQ(got, raw32[y * kW + x] & 0xFFFFFF) << x << "," << y;
      changed += std::memcmp(p, before.data() + (p - raw24), 3) != 0;
    }
    for (int i = kW * 3; i < stride; ++i) EXPECT_EQ(raw24[y * stride + i], before[size_t(y * stride + i)]) << y;
  }
  EXPECT_GT(changed, 100);
  DeleteObject(b24);
  DeleteObject(b32);
}

// Text on a bitmap of any format shows what the same text shows on a
// 32-bit one, as far as the format holds its colours: its underline and
// strike-out (drawn over the glyphs by another fill), its opaque background,
// and its clipping by a rectangle and by the clip region.
TEST(Dib, TextOnEveryConvertedFormatIsTheTextOnA32BitOne) {
  static constexpr int kW = 120, kH = 64;
  const auto draw = [](HDC dc) {
    RECT all{0, 0, kW, kH};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFont(-15, 0, 0, 0, FW_BOLD, 0, TRUE, TRUE, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                            "Liberation Sans");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    TextOut(dc, 2, 1, "Tesselor", 8);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, 2, 21, "pyramid", 7);
    SetBkColor(dc, RGB(0, 0, 0));
    RECT cut{9, 44, 58, 58};
    ExtTextOut(dc, 3, 42, ETO_OPAQUE | ETO_CLIPPED, &cut, "tiles", 5, nullptr);
    IntersectClipRect(dc, 70, 30, 104, kH);
    TextOut(dc, 62, 40, "zoom", 4);
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  };
  // The pixels of a bitmap as 32-bit top-down rows.
  const auto read = [](HBITMAP bm) {
    Info info = MakeInfo(kW, -kH, 32);
    std::vector<uint32_t> px(size_t(kW) * kH);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDIBits(dc, bm, 0, kH, px.data(), info.Get(), DIB_RGB_COLORS), kH);
    DeleteDC(dc);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  };
  struct Format {
    const char* name;
    int bpp;
    bool bitFields;
    bool bottomUp;
  };
  const Format formats[] = {{"1-bit", 1, false, false},       {"4-bit", 4, false, true},
                            {"8-bit", 8, false, false},       {"16-bit 5-5-5", 16, false, true},
                            {"16-bit 5-6-5", 16, true, false}, {"24-bit", 24, false, false},
                            {"24-bit bottom-up", 24, false, true}, {"32-bit with masks", 32, true, false}};
  const auto section = [](const Format& f) {
    Info info = MakeInfo(kW, f.bottomUp ? kH : -kH, f.bpp);
    if (f.bitFields) {
      info.Get()->bmiHeader.biCompression = BI_BITFIELDS;
      const DWORD masks[3] = {f.bpp == 16 ? 0xF800u : 0xFF0000u, f.bpp == 16 ? 0x07E0u : 0xFF00u,
                              f.bpp == 16 ? 0x001Fu : 0xFFu};
      std::memcpy(info.Colors(), masks, sizeof masks);
    }
    if (f.bpp <= 8) {
      const RGBQUAD colours[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
      const int n = f.bpp == 1 ? 2 : 4;
      std::memcpy(info.Colors(), colours, sizeof(RGBQUAD) * size_t(n));
      info.Get()->bmiHeader.biClrUsed = DWORD(n);
    }
    void* bits = nullptr;
    return CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  };
  const auto drawOn = [&](HBITMAP bm) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    draw(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
  };

  const Format direct{"32-bit", 32, false, false};
  HBITMAP b32 = section(direct);
  ASSERT_NE(b32, nullptr);
  drawOn(b32);
  const std::vector<uint32_t> picture = read(b32);
  DeleteObject(b32);
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    HBITMAP drawn = section(f), expected = section(f);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(expected, nullptr);
    drawOn(drawn);
    // The 32-bit picture put into the format: what it can hold of it.
    Info info = MakeInfo(kW, -kH, 32);
    EXPECT_EQ(SetDIBits(nullptr, expected, 0, kH, picture.data(), info.Get(), DIB_RGB_COLORS), kH);
    const std::vector<uint32_t> got = read(drawn), want = read(expected);
    int differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
    EXPECT_EQ(differ, 0);
    DeleteObject(drawn);
    DeleteObject(expected);
  }
}

TEST(Dib, ALargeBitmapMadeWhereAPaintedOneWentStartsBlack) {
  constexpr int kW = 307, kH = 211;  // a size no other test makes, over 128 KiB
  Info info = MakeInfo(kW, -kH, 24);
  void* bits = nullptr;
  HBITMAP first = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(first, nullptr);
  const size_t size = size_t((kW * 3 + 3) / 4 * 4) * kH;
  std::memset(bits, 0xAB, size);
  const void* firstBits = bits;
  DeleteObject(first);
  HBITMAP second = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(second, nullptr);
  // Under AddressSanitizer a buffer handed back stays in quarantine, and
  // only the bits say whether it was reused.
  if (PixelPoolQuarantine() == 0) EXPECT_EQ(bits, firstBits);
  const auto* b = static_cast<const uint8_t*>(bits);
  EXPECT_TRUE(std::all_of(b, b + size, [](uint8_t v) { return v == 0; }));
  DeleteObject(second);

  SurfaceDC screen(8, 8);
  std::vector<uint8_t> read(size_t(kW) * kH * 4, 0xCD);
  for (int round = 0; round < 2; ++round) {
    HBITMAP device = CreateCompatibleBitmap(screen.DC, kW, kH);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(GetBitmapBits(device, LONG(read.size()), read.data()), LONG(read.size()));
    EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](uint8_t v) { return v == 0; })) << round;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, device);
    PatBlt(dc, 0, 0, kW, kH, WHITENESS);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(device);
  }
}

TEST(Dib, BitmapFilesWrittenByImageMagickDrawAsTheyLook) {
  // BMP files from ImageMagick in three depths; drawing each through
  // StretchDIBits must reproduce the picture ImageMagick reads back as text.
  // A folder of its own: the same test runs at once in the program's whole run.
  const testsupport::ScratchFolder scratch;
  const std::string dir = scratch.Path();
  std::string cmd = "command -v convert >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "ImageMagick's convert is missing: install the Debian package imagemagick";
  struct {
    const char* name;
    const char* args;
  } files[] = {
      {"rgb24.bmp", "-size 3x2 xc:red -fill blue -draw 'point 1,0' -fill lime -draw 'point 2,1' -type truecolor"},
      {"pal8.bmp", "-size 5x3 xc:white -fill black -draw 'point 0,0' -fill red -draw 'point 4,2' -type palette"},
      {"mono.bmp", "-size 9x2 xc:white -fill black -draw 'point 8,0' -draw 'point 0,1' -type bilevel"},
  };
  for (const auto& f : files) {
    const std::string path = dir + f.name;
    cmd = std::string("convert ") + f.args + " BMP3:" + path;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 54u);
    uint32_t offBits;
    std::memcpy(&offBits, &file[10], 4);
    // The header sits at offset 14 of the file: copied out, it is aligned.
    std::vector<uint32_t> info((file.size() - 14 + 3) / 4);
    std::memcpy(info.data(), &file[14], file.size() - 14);
    auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
    const int w = bmi->bmiHeader.biWidth, h = std::abs(bmi->bmiHeader.biHeight);
    SurfaceDC s(w, h, 0x123456);
    ASSERT_EQ(StretchDIBits(s.DC, 0, 0, w, h, 0, 0, w, h, &file[offBits], bmi, DIB_RGB_COLORS, SRCCOPY), h) << f.name;
    // ImageMagick's own reading of the file, pixel by pixel.
    const std::string txt = dir + f.name + ".txt";
    cmd = "convert " + path + " -depth 8 txt:- | tail -n +2 > " + txt;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream t(txt);
    std::string line;
    int checked = 0;
    while (std::getline(t, line)) {
      int x, y;
      unsigned r, g, b;
      const auto hash = line.find('#');
      ASSERT_NE(hash, std::string::npos) << line;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d:", &x, &y), 2) << line;
      ASSERT_EQ(std::sscanf(line.c_str() + hash, "#%2x%2x%2x", &r, &g, &b), 3) << line;
      EXPECT_EQ(s.At(x, y), RGB(BYTE(r), BYTE(g), BYTE(b))) << f.name << " " << x << "," << y;
      ++checked;
    }
    EXPECT_EQ(checked, w * h) << f.name;
  }
}

TEST(Dib, BitmapResourcesLoadAsDeviceBitmaps) {
  // A 2x2 24-bit image as a resource holds it: header, then bottom-up rows.
  std::vector<unsigned char> res(40 + 2 * 8, 0);
  BITMAPINFOHEADER h;
  h.biWidth = 2;
  h.biHeight = 2;
  h.biBitCount = 24;
  std::memcpy(res.data(), &h, sizeof h);
  res[40 + 2] = 200;      // bottom-left red
  res[40 + 8 + 3] = 100;  // top-right blue
  RegisterResource(RT_BITMAP, "GDI_TEST_BMP", res.data(), res.size());
  HBITMAP bmp = LoadBitmap(nullptr, "GDI_TEST_BMP");
  ASSERT_NE(bmp, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 100));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
  // A truncated resource is refused.
  RegisterResource(RT_BITMAP, "GDI_TEST_SHORT", res.data(), 45);
  EXPECT_EQ(LoadBitmap(nullptr, "GDI_TEST_SHORT"), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, "GDI_NO_SUCH_BMP"), nullptr);
  HBITMAP sheet = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
  BITMAP bm;
  ASSERT_TRUE(GetObject(sheet, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth / 4, 13);
  EXPECT_EQ(bm.bmHeight / 3, 13);
  DeleteObject(sheet);
}
