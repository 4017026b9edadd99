#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <vector>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/user/Cursors.h"

using namespace win;
using gditest::SurfaceDC;

namespace {

// A memory DC with a top-down 32-bit DIB section whose bits are reachable.
struct MemDib {
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  uint32_t* Bits = nullptr;
  int W, H;
  MemDib(int w, int h, uint32_t fill = 0, bool topDown = true) : W(w), H(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = topDown ? -h : h;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<uint32_t*>(bits);
    std::fill(Bits, Bits + size_t(w) * h, fill);
    DC = CreateCompatibleDC(nullptr);
    Old = SelectObject(DC, Bitmap);
  }
  ~MemDib() {
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
  uint32_t& At(int x, int y) { return Bits[size_t(y) * W + x]; }
};

// A monochrome device bitmap in a memory DC.
struct MemMono {
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  MemMono(int w, int h, const uint16_t* rows) {
    Bitmap = CreateBitmap(w, h, 1, 1, rows);
    DC = CreateCompatibleDC(nullptr);
    Old = SelectObject(DC, Bitmap);
  }
  ~MemMono() {
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
};

}  // namespace

TEST(GdiBlt, EveryRasterOperationFollowsItsBooleanDefinition) {
  // Pattern F0, source CC and destination AA in every byte put each of the
  // eight (P, S, D) combinations in one bit, so the result is the code.
  MemDib src(1, 1, 0xCCCCCC);
  HBRUSH pat = CreateSolidBrush(0xF0F0F0);
  for (unsigned code = 0; code < 256; ++code) {
    MemDib dst(2, 1, 0xAAAAAA);
    SelectObject(dst.DC, pat);
    ASSERT_TRUE(BitBlt(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, (code << 16) | 0x20));
    EXPECT_EQ(dst.At(0, 0) & 0xFFFFFF, code * 0x010101u) << std::hex << code;
    EXPECT_EQ(dst.At(1, 0) & 0xFFFFFF, 0xAAAAAAu);
    SelectObject(dst.DC, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(pat);
}

TEST(GdiBlt, MonochromeAndColourConvertByTheDocumentedColours) {
  const uint16_t rows[1] = {0x0040};  // bytes 40 00: 0 1 0 0
  MemMono mono(4, 1, rows);
  // Monochrome to colour: 0 takes the destination's text colour, 1 its background colour.
  SurfaceDC s(4, 1, 0x123456);
  SetTextColor(s.DC, RGB(255, 0, 0));
  SetBkColor(s.DC, RGB(0, 0, 255));
  BitBlt(s.DC, 0, 0, 4, 1, mono.DC, 0, 0, SRCCOPY);
  EXPECT_EQ(s.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(s.At(1, 0), RGB(0, 0, 255));

  // Colour to monochrome: the source's background colour becomes white.
  MemDib colour(4, 1, 0x00FF00);
  colour.At(2, 0) = 0xFF00FF;
  HDC maskDC = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateCompatibleBitmap(maskDC, 4, 1);  // monochrome: the DC holds the 1x1 default
  BITMAP bm;
  GetObject(mask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HGDIOBJ old = SelectObject(maskDC, mask);
  SetBkColor(colour.DC, RGB(255, 0, 255));
  BitBlt(maskDC, 0, 0, 4, 1, colour.DC, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(maskDC, 2, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(maskDC, 0, 0), 0u);
  // The mask operation of embossed images: DSPDxax paints the brush where
  // the source is white and keeps the destination where it is black.
  MemDib dst(4, 1, 0x808080);
  HBRUSH shadow = CreateSolidBrush(RGB(10, 20, 30));
  SelectObject(dst.DC, shadow);
  SetTextColor(dst.DC, 0);
  SetBkColor(dst.DC, 0xFFFFFF);
  BitBlt(dst.DC, 0, 0, 4, 1, maskDC, 0, 0, 0x00E20746);
  EXPECT_EQ(dst.At(0, 0) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(dst.At(2, 0) & 0xFFFFFF, 0x0A141Eu);
  SelectObject(dst.DC, GetStockObject(WHITE_BRUSH));
  SelectObject(maskDC, old);
  DeleteDC(maskDC);
  DeleteObject(mask);
  DeleteObject(shadow);
}

TEST(GdiBlt, OverlappingCopiesOnOneSurface) {
  SurfaceDC s(8, 1);
  for (int x = 0; x < 8; ++x) s.Pixels[size_t(x)] = uint32_t(x);
  BitBlt(s.DC, 2, 0, 6, 1, s.DC, 0, 0, SRCCOPY);  // scroll right
  for (int x = 2; x < 8; ++x) EXPECT_EQ(s.Pixels[size_t(x)], uint32_t(x - 2));
  BitBlt(s.DC, 0, 0, 6, 1, s.DC, 2, 0, SRCCOPY);  // and back
  for (int x = 0; x < 6; ++x) EXPECT_EQ(s.Pixels[size_t(x)], uint32_t(x));
}

TEST(GdiBlt, StretchModesAndMirroring) {
  MemDib src(4, 2);
  const uint32_t row0[4] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
  const uint32_t row1[4] = {0xFFFFFF, 0xFFFFFF, 0x204060, 0x000000};
  for (int x = 0; x < 4; ++x) src.At(x, 0) = row0[x], src.At(x, 1) = row1[x];
  struct {
    int mode;
    uint32_t left, right;  // 4x2 shrunk to 2x1
  } cases[] = {
      {BLACKONWHITE, 0x000000, 0x000000},
      {WHITEONBLACK, 0xFFFFFF, 0xFFFFFF},
      {HALFTONE, 0xBFBFBF, 0x485058},
  };
  for (const auto& c : cases) {
    MemDib dst(2, 1, 0x777777);
    SetStretchBltMode(dst.DC, c.mode);
    StretchBlt(dst.DC, 0, 0, 2, 1, src.DC, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0) & 0xFFFFFF, c.left) << c.mode;
    EXPECT_EQ(dst.At(1, 0) & 0xFFFFFF, c.right) << c.mode;
  }
  // Enlarging repeats pixels; negative extents mirror within the same rectangle.
  MemDib big(8, 4, 0x777777);
  StretchBlt(big.DC, 0, 0, 8, 4, src.DC, 0, 0, 4, 2, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.At(x, y), src.At(x / 2, y / 2));
  StretchBlt(big.DC, 8, 0, -8, 4, src.DC, 0, 0, 4, 2, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.At(x, y), src.At(3 - x / 2, y / 2));
  StretchBlt(big.DC, 0, 0, 8, 4, src.DC, 0, 2, 4, -2, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.At(x, y), src.At(x / 2, 1 - y / 2));
}

TEST(GdiBlt, AlphaBlendFollowsItsFormula) {
  struct {
    uint32_t src, dst;
    BYTE constant;
    bool perPixel;
  } cases[] = {
      {0x80402010, 0xFF808080, 255, true},  {0x00000000, 0xFF336699, 255, true},
      {0xFFFFFFFF, 0x00000000, 128, true},  {0x40202020, 0x80C0C0C0, 200, true},
      {0x00FF0000, 0xFF0000FF, 64, false},  {0x00FFFFFF, 0xFF000000, 255, false},
  };
  for (const auto& c : cases) {
    MemDib src(1, 1, c.src), dst(1, 1, c.dst);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, c.constant, BYTE(c.perPixel ? AC_SRC_ALPHA : 0)};
    ASSERT_TRUE(AlphaBlend(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, 1, 1, bf));
    const double k = c.constant / 255.0;
    const double sa = c.perPixel ? ((c.src >> 24) / 255.0) * k : k;
    for (int shift = 0; shift < 32; shift += 8) {
      double sc = (c.src >> shift) & 0xFF;
      if (!c.perPixel && shift == 24) sc = 255;
      const double expected = sc * k + ((c.dst >> shift) & 0xFF) * (1 - sa);
      EXPECT_NEAR(double((dst.At(0, 0) >> shift) & 0xFF), expected, 1.0)
          << std::hex << c.src << " over " << c.dst << " channel " << shift;
    }
  }
  // A source rectangle outside the source fails and draws nothing.
  MemDib src(2, 2, 0xFFFFFFFF), dst(2, 2, 0);
  EXPECT_FALSE(AlphaBlend(dst.DC, 0, 0, 2, 2, src.DC, 1, 1, 2, 2, BLENDFUNCTION{}));
  EXPECT_EQ(dst.At(0, 0), 0u);
}

TEST(GdiBlt, GradientsKeyColoursAndMasks) {
  SurfaceDC s(11, 11);
  TRIVERTEX v[2];
  v[0].x = 0, v[0].y = 0, v[0].Red = 0, v[0].Green = 0xFF00, v[0].Blue = 0;
  v[1].x = 11, v[1].y = 11, v[1].Red = 0xFF00, v[1].Green = 0, v[1].Blue = 0;
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(s.DC, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(s.At(0, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetRValue(s.At(10, 5)), 231);
  for (int x = 1; x < 11; ++x) EXPECT_GT(GetRValue(s.At(x, 0)), GetRValue(s.At(x - 1, 0)));
  EXPECT_EQ(s.At(5, 0), s.At(5, 10));
  GRADIENT_TRIANGLE tri{0, 1, 2};
  TRIVERTEX t[3];
  t[0].x = 0, t[0].y = 0, t[0].Red = 0xFF00;
  t[1].x = 11, t[1].y = 0, t[1].Green = 0xFF00;
  t[2].x = 0, t[2].y = 11, t[2].Blue = 0xFF00;
  s.Fill(0xFFFFFF);
  ASSERT_TRUE(GradientFill(s.DC, t, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_GT(GetRValue(s.At(0, 0)), 200);
  EXPECT_GT(GetGValue(s.At(10, 0)), 180);
  EXPECT_EQ(s.At(10, 10), 0xFFFFFFu);  // outside the triangle
  GRADIENT_TRIANGLE bad{0, 1, 7};
  EXPECT_FALSE(GradientFill(s.DC, t, 3, &bad, 1, GRADIENT_FILL_TRIANGLE));

  // Key colour: magenta pixels are left out, stretched or not.
  MemDib src(2, 1, 0xFF00FF);
  src.At(1, 0) = 0x00FF00;
  SurfaceDC d(4, 1, 0x000000);
  TransparentBlt(d.DC, 0, 0, 4, 1, src.DC, 0, 0, 2, 1, RGB(255, 0, 255));
  EXPECT_EQ(d.At(0, 0), 0u);
  EXPECT_EQ(d.At(1, 0), 0u);
  EXPECT_EQ(d.At(2, 0), RGB(0, 255, 0));

  // MaskBlt: foreground operation where the mask is 1, background where 0.
  const uint16_t m[1] = {0x00A0};  // 1 0 1 0
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, m);
  MemDib green(4, 1, 0x00FF00);
  SurfaceDC e(4, 1, 0x0000FF);
  MaskBlt(e.DC, 0, 0, 4, 1, green.DC, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029 /* keep */));
  EXPECT_EQ(e.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(e.At(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(e.At(2, 0), RGB(0, 255, 0));
  DeleteObject(mask);
}

// A destination far wider than its surface (a control's far rectangle
// stretched into a small bitmap) draws the columns that show, as a near
// one does, and takes no memory for the columns that do not (the column
// tables were made for the whole width: gigabytes).
TEST(GdiBlt, AFarLargerDestinationDrawsWhatShowsAndHoldsNothingForTheRest) {
  const auto peakKiB = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return long(u.ru_maxrss);
  };
  MemDib src(4, 1);
  const uint32_t colours[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  for (int x = 0; x < 4; ++x) src.At(x, 0) = colours[x];
  // Each source column covers 2^24 destination columns; the 4-pixel target
  // shows the last two of column 0 and the first two of column 1.
  const int each = 1 << 24, left = -(each - 2);
  const long before = peakKiB();
  for (const char* way : {"StretchBlt", "TransparentBlt", "AlphaBlend", "MaskBlt"}) {
    SCOPED_TRACE(way);
    MemDib dst(4, 2, 0xFF777777);
    const std::string w = way;
    if (w == "StretchBlt") {
      EXPECT_TRUE(StretchBlt(dst.DC, left, 0, 4 * each, 1, src.DC, 0, 0, 4, 1, SRCCOPY));
    } else if (w == "TransparentBlt") {
      EXPECT_TRUE(TransparentBlt(dst.DC, left, 0, 4 * each, 1, src.DC, 0, 0, 4, 1, 0x00FF00FF));
    } else if (w == "AlphaBlend") {
      EXPECT_TRUE(AlphaBlend(dst.DC, left, 0, 4 * each, 1, src.DC, 0, 0, 4, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
    } else {
      // A mask of zeros: the background operation (a copy) everywhere.
      const uint16_t rows[1] = {0};
      MemMono mask(1, 1, rows);
      EXPECT_TRUE(MaskBlt(dst.DC, left, 0, 4 * each, 1 << 20, src.DC, left, 0, mask.Bitmap, 0, 0,
                          MAKEROP4(SRCCOPY, SRCCOPY)));
      // Read unscaled from the same far place: the source as it is.
      for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0) & 0xFFFFFF, colours[x] & 0xFFFFFF) << x;
      continue;
    }
    const uint32_t expected[4] = {colours[0], colours[0], colours[1], colours[1]};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0) & 0xFFFFFF, expected[x] & 0xFFFFFF) << x;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 1), 0xFF777777u) << x;
  }
  EXPECT_LT(peakKiB() - before, 256L * 1024);
}

// A box given by a corner and an extent that reach past the end of int
// fills what of it shows, up to the surface's edge, and never wraps round
// to fill what lies before its corner.
TEST(GdiBlt, ABoxReachingPastTheEndOfIntFillsOnlyWhatShowsOfIt) {
  constexpr uint32_t kBack = 0xFF777777;
  {
    MemDib dst(8, 2, kBack);
    HGDIOBJ old = SelectObject(dst.DC, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(PatBlt(dst.DC, 5, 0, INT_MAX - 1, INT_MAX, PATCOPY));
    SelectObject(dst.DC, old);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.At(x, y) & 0xFFFFFF, x < 5 ? 0x777777u : 0u) << x << "," << y;
  }
  // A corner at the end of int: nothing of the box shows, whoever fills it.
  const uint32_t pixels[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
  const uint16_t maskRows[1] = {0};
  HBITMAP image = CreateBitmap(4, 1, 1, 32, pixels), mask = CreateBitmap(4, 1, 1, 1, maskRows);
  ICONINFO info{TRUE, 0, 0, mask, image};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  HIMAGELIST list = ImageList_Create(4, 1, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(ImageList_Add(list, image, mask), 0);
  for (const char* way : {"PatBlt", "DrawIconEx", "ImageList_DrawEx"}) {
    SCOPED_TRACE(way);
    MemDib dst(8, 2, kBack);
    const std::string w = way;
    const int far = INT_MAX - 1;
    if (w == "PatBlt") {
      EXPECT_TRUE(PatBlt(dst.DC, far, far, 4, 4, BLACKNESS));
    } else if (w == "DrawIconEx") {
      EXPECT_TRUE(DrawIconEx(dst.DC, far, far, icon, 4, 4, 0, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                             DI_NORMAL));
    } else {
      EXPECT_TRUE(ImageList_DrawEx(list, 0, dst.DC, far, far, 0, 0, RGB(0, 0, 0), CLR_DEFAULT, ILD_NORMAL));
    }
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.At(x, y), kBack) << x << "," << y;
  }
  ImageList_Destroy(list);
  DeleteObject(image);
  DeleteObject(mask);
  DestroyIcon(icon);
}
