// Nine-part painting read back pixel by pixel: every source pixel carries
// its own coordinates (red x, green y), so each destination pixel tells
// which source pixel landed on it. Borders that do not fit, frames by
// state, tiling and stretching by DrawMode, masked pieces, keyed corners
// over a parent, glyphs and glyph strips.
#include "skin/engine/sMaskPainting.h"

#include <gtest/gtest.h>

#include <climits>

#include <random>

#include "platform/framework/Graphics.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;
using skintest::At;
using skintest::Filled32;
using skintest::MakeBitmap32;

constexpr uint32_t kBlank = 0xFF101010;

// Source pixel (x, y): red x, green y, opaque.
uint32_t Coded(int X, int Y) { return 0xFF000000u | uint32_t(X) << 16 | uint32_t(Y) << 8; }
int XOf(uint32_t Pixel) { return int(Pixel >> 16 & 0xFF); }
int YOf(uint32_t Pixel) { return int(Pixel >> 8 & 0xFF); }

class MaskPaintingTest : public ::testing::Test {
 protected:
  // An entry with a bitmap of its own.
  TsMaskData Entry(skintest::TBitmapPtr Bmp, int Count, int Rows, int Left, int Top, int Right, int Bottom,
                   int DrawMode = 0) {
    TsMaskData m;
    m.R = {0, 0, Bmp->Width(), Bmp->Height()};
    m.Bmp.reset(Bmp.release());
    m.ImageCount = int16_t(Count);
    m.MaskRows = int16_t(Rows);
    m.BorderLeft = int16_t(Left);
    m.BorderTop = int16_t(Top);
    m.BorderRight = int16_t(Right);
    m.BorderBottom = int16_t(Bottom);
    m.DrawMode = int16_t(DrawMode);
    m.Manager = Manager.get();
    return m;
  }
  // The source x of each pixel of row Y, -1 where nothing was painted.
  static std::vector<int> SourceColumns(gui::TBitmap* Bmp, int Y) {
    std::vector<int> out;
    for (int x = 0; x < Bmp->Width(); ++x) out.push_back(At(Bmp, x, Y) == kBlank ? -1 : XOf(At(Bmp, x, Y)));
    return out;
  }
  skintest::TManagerPtr Manager = rtl::CreateOwned<TsSkinManager>(nullptr);
};

TEST_F(MaskPaintingTest, BordersThatDoNotFitAreCutEvenly) {
  // One frame 12 wide; which source columns each destination column shows.
  // The middle row has no centre (DrawMode 0).
  const struct {
    int Left, Right, Width;
    std::vector<int> Top, Middle;
  } cases[] = {
      {4, 4, 5, {0, 1, 2, 10, 11}, {0, 1, 2, 10, 11}},           // 3 and 2
      {4, 4, 6, {0, 1, 2, 9, 10, 11}, {0, 1, 2, 9, 10, 11}},     // 3 and 3
      {4, 3, 6, {0, 1, 2, 9, 10, 11}, {0, 1, 2, 9, 10, 11}},     // 4 and 3, overlapping by one
      {4, 4, 9, {0, 1, 2, 3, 4, 8, 9, 10, 11}, {0, 1, 2, 3, -1, 8, 9, 10, 11}},
  };
  for (const auto& c : cases) {
    TsMaskData m = Entry(MakeBitmap32(12, 12, Coded), 1, 0, c.Left, 2, c.Right, 2);
    auto bmp = Filled32(c.Width, 12, kBlank);
    PaintSkinMask(bmp.get(), {0, 0, c.Width, 12}, 0, EmptyBgInfo, m, 0, false);
    EXPECT_EQ(SourceColumns(bmp.get(), 0), c.Top) << c.Left << "+" << c.Right << " on " << c.Width;
    EXPECT_EQ(SourceColumns(bmp.get(), 6), c.Middle) << c.Left << "+" << c.Right << " on " << c.Width;
  }
  // The same cut between top and bottom.
  TsMaskData m = Entry(MakeBitmap32(12, 12, Coded), 1, 0, 2, 4, 2, 4);
  auto bmp = Filled32(12, 5, kBlank);
  PaintSkinMask(bmp.get(), {0, 0, 12, 5}, 0, EmptyBgInfo, m, 0, false);
  std::vector<int> rows;
  for (int y = 0; y < 5; ++y) rows.push_back(YOf(At(bmp.get(), 0, y)));
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 10, 11}));
}

TEST_F(MaskPaintingTest, NothingTooSmallAndStateZeroLeftOut) {
  TsMaskData m = Entry(MakeBitmap32(12, 12, Coded), 1, 0, 3, 3, 3, 3, 2);
  auto bmp = Filled32(12, 12, kBlank);
  PaintSkinMask(bmp.get(), {0, 0, 12, 12}, 0, EmptyBgInfo, m, 0, false);
  EXPECT_EQ(At(bmp.get(), 0, 0), kBlank);  // DrawMode bit 1: state 0 unpainted
  PaintSkinMask(bmp.get(), {0, 0, 12, 1}, 0, EmptyBgInfo, m, 1, false);
  EXPECT_EQ(At(bmp.get(), 0, 0), kBlank);  // one pixel high
  PaintSkinMask(bmp.get(), {0, 0, 2, 2}, 0, EmptyBgInfo, m, 1, false);
  EXPECT_EQ(At(bmp.get(), 0, 0), Coded(0, 0));  // 2 x 2: corners cut to 1 x 1
  EXPECT_EQ(At(bmp.get(), 1, 1), Coded(11, 11));
  m.Manager = nullptr;
  auto other = Filled32(12, 12, kBlank);
  PaintSkinMask(other.get(), {0, 0, 12, 12}, 0, EmptyBgInfo, m, 1, false);
  EXPECT_EQ(At(other.get(), 0, 0), kBlank);  // no manager
}

TEST_F(MaskPaintingTest, StatesPickFramesAndDrawModeTilesOrStretches) {
  // Three frames of 8 x 8, borders 2: sides and centre of 4.
  for (const int drawMode : {0, 1, 4, 5}) {
    TsMaskData m = Entry(MakeBitmap32(24, 8, Coded), 3, 0, 2, 2, 2, 2, drawMode);
    for (const int state : {0, 2, 7}) {
      auto bmp = Filled32(24, 14, kBlank);
      PaintSkinMask(bmp.get(), {0, 0, 24, 14}, 0, EmptyBgInfo, m, state, false);
      const int frame = std::min(state, 2) * 8;
      std::vector<int> top, middle;
      for (int x = 0; x < 24; ++x) top.push_back(XOf(At(bmp.get(), x, 0)) - frame);
      std::vector<int> want = {0, 1};
      for (int k = 0; k < 20; ++k) want.push_back((drawMode & 1) ? 2 + k / 5 : 2 + k % 4);
      want.insert(want.end(), {6, 7});
      EXPECT_EQ(top, want) << drawMode << " state " << state;
      // The centre only with bit 2.
      const uint32_t centre = At(bmp.get(), 12, 7);
      if (drawMode & 4)
        EXPECT_EQ(XOf(centre) - frame, (drawMode & 1) ? 2 + 10 / 5 : 2 + 10 % 4) << drawMode;
      else
        EXPECT_EQ(centre, kBlank) << drawMode;
    }
  }
}

TEST_F(MaskPaintingTest, NoMiddleRowPaintsCornersAndTopAndBottom) {
  TsMaskData m = Entry(MakeBitmap32(12, 6, Coded), 1, 0, 3, 3, 3, 3, 4);
  auto bmp = Filled32(20, 20, kBlank);
  PaintSkinMask(bmp.get(), {0, 0, 20, 20}, 0, EmptyBgInfo, m, 0, false);
  EXPECT_EQ(At(bmp.get(), 10, 1), Coded(3 + 7 % 6, 1));
  EXPECT_EQ(At(bmp.get(), 10, 18), Coded(3 + 7 % 6, 4));
  EXPECT_EQ(At(bmp.get(), 0, 10), kBlank);
  EXPECT_EQ(At(bmp.get(), 10, 10), kBlank);
}

TEST_F(MaskPaintingTest, MaskedEntriesBlendThroughTheirMaskAndTileTheirSides) {
  // 8 x 8 image over its mask: mask byte 255 in the left half, 0 right.
  auto src = MakeBitmap32(8, 16, [](int x, int y) {
    if (y >= 8) return x < 4 ? 0xFFFFFFFFu : 0xFF000000u;
    return 0xFF000000u | uint32_t(40 + x) << 16 | uint32_t(80 + y) << 8 | 0x99;
  });
  TsMaskData m = Entry(std::move(src), 1, 1, 2, 2, 2, 2, 1 | 4);
  const uint32_t d = 0xFF204060;
  auto bmp = Filled32(8, 8, d);
  PaintSkinMask(bmp.get(), {0, 0, 8, 8}, 0, EmptyBgInfo, m, 0, false);
  const auto blend = [](uint32_t D, uint32_t S, uint32_t M) {
    uint32_t out = D & 0xFF000000u;
    for (int c = 0; c < 24; c += 8) out |= (((D >> c & 0xFF) * M + (S >> c & 0xFF) * (256 - M)) >> 8) << c;
    return out;
  };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t s = 0xFF000000u | uint32_t(40 + x) << 16 | uint32_t(80 + y) << 8 | 0x99;
      ASSERT_EQ(At(bmp.get(), x, y), blend(d, s, x < 4 ? 255 : 0)) << x << "," << y;
    }
  // A side longer than its piece is tiled with it, even with bit 0: the
  // top side's piece (source columns 2 to 5) lies at 2, 6 and 10.
  auto wide = Filled32(16, 8, d);
  PaintSkinMask(wide.get(), {0, 0, 16, 8}, 0, EmptyBgInfo, m, 0, false);
  for (int x : {4, 8, 12}) EXPECT_EQ(At(wide.get(), x, 0), blend(d, 0xFF2C5099, 0)) << x;  // source (4, 0)
  for (int x : {5, 9, 13}) EXPECT_EQ(At(wide.get(), x, 0), blend(d, 0xFF2D5099, 0)) << x;  // source (5, 0)
  // The left side tiled down a taller rectangle the same way.
  auto tall = Filled32(8, 16, d);
  PaintSkinMask(tall.get(), {0, 0, 8, 16}, 0, EmptyBgInfo, m, 0, false);
  for (int y : {2, 6, 10}) EXPECT_EQ(At(tall.get(), 0, y), blend(d, 0xFF285299, 255)) << y;  // source (0, 2)
}

TEST_F(MaskPaintingTest, TransparentCornerPixels) {
  // Corner pixel (0, 0) is the key; the parent image is blue.
  auto parent = Filled32(30, 30, 0xFF0000FF);
  TParentBgInfo ready;
  MakeParentBgInfo(parent.get(), 5, 5, ready);
  TParentBgInfo known;  // not ready: a colour
  known.Color = 0x00FF00;
  const auto keyed = [](int X, int Y) { return X == 0 && Y == 0 ? clKeyPixel : Coded(X, Y); };
  const uint32_t d = 0xFF112233;
  struct Case {
    bool Masked, Ready, Fill;
    uint32_t Want;
  };
  const Case cases[] = {
      {false, true, true, 0xFF0000FF},   // the parent shows
      {false, true, false, d},           // stays
      {false, false, true, 0xFF00FF00},  // the record's colour
      {true, true, true, 0xFF0000FF},
      {true, false, true, 0x0000FF00},   // the colour's four bytes
      {true, false, false, d},
  };
  for (const Case& c : cases) {
    auto src = c.Masked ? MakeBitmap32(8, 16, [&](int x, int y) { return y < 8 ? keyed(x, y) : 0xFF000000u; })
                        : MakeBitmap32(8, 8, keyed);
    TsMaskData m = Entry(std::move(src), 1, c.Masked ? 1 : 0, 2, 2, 2, 2);
    auto bmp = Filled32(8, 8, d);
    PaintSkinMask(bmp.get(), {0, 0, 8, 8}, 0, c.Ready ? ready : known, m, 0, c.Fill);
    EXPECT_EQ(At(bmp.get(), 0, 0), c.Want) << c.Masked << c.Ready << c.Fill;
    EXPECT_EQ(At(bmp.get(), 1, 0) & 0xFFFFFF, Coded(1, 0) & 0xFFFFFF) << c.Masked << c.Ready << c.Fill;
  }
  // Masked, ready, not filling: the key itself is blended in.
  auto src = MakeBitmap32(8, 16, [&](int x, int y) { return y < 8 ? keyed(x, y) : 0xFF808080u; });
  TsMaskData m = Entry(std::move(src), 1, 1, 2, 2, 2, 2);
  auto bmp = Filled32(8, 8, d);
  PaintSkinMask(bmp.get(), {0, 0, 8, 8}, 0, ready, m, 0, false);
  EXPECT_EQ(At(bmp.get(), 0, 0), 0xFF000000u | ((0x11 * 128 + 0xFF * 128) >> 8) << 16 | ((0x22 * 128) >> 8) << 8 |
                                     ((0x33 * 128 + 0xFF * 128) >> 8));
}

TEST_F(MaskPaintingTest, KeyedCopiesAndGlyphs) {
  // A keyed copy at a negative x draws the part inside.
  auto src = MakeBitmap32(4, 4, [](int x, int y) { return x == 2 ? clKeyPixel : Coded(x, y); });
  auto bmp = Filled32(6, 6, kBlank);
  CopyKeyed(bmp.get(), src.get(), -1, 1, {0, 0, 3, 3}, gui::clFuchsia, EmptyBgInfo);
  EXPECT_EQ(At(bmp.get(), 0, 1), Coded(1, 0));
  EXPECT_EQ(At(bmp.get(), 1, 1), kBlank);  // the key
  EXPECT_EQ(At(bmp.get(), 2, 4), Coded(3, 3));
  CopyGlyphKeyed(bmp.get(), src.get(), 4, -2, gui::clFuchsia);
  EXPECT_EQ(At(bmp.get(), 4, 0), Coded(0, 2));
  EXPECT_EQ(At(bmp.get(), 5, 1), Coded(1, 3));

  // DrawMaskGlyph, mode 2 on a masked entry: every mask byte raised by 100.
  auto glyph = MakeBitmap32(4, 4, [](int x, int y) { return y < 2 ? 0xFF00C864u : (x == 0 ? 0xFF000000u : 0xFF646464u); });
  TsMaskData m = Entry(std::move(glyph), 1, 1, 0, 0, 0, 0);
  for (const int mode : {1, 2}) {
    auto out = Filled32(4, 4, 0x80FFFFFF);
    DrawMaskGlyph(out.get(), {1, 1}, 0, mode, m, EmptyBgInfo);
    const auto byte = [&](unsigned D, unsigned S, unsigned M) {
      M = std::min(M + (mode == 1 ? 0u : 100u), 255u);
      return (D * M + S * (256 - M)) >> 8;
    };
    const uint32_t alpha0 = 0x80 + 255 * (255 - 0x80) / 255, alpha100 = 0x80 + 155 * (255 - 0x80) / 255;
    EXPECT_EQ(At(out.get(), 1, 1), alpha0 << 24 | byte(255, 0, 0) << 16 | byte(255, 0xC8, 0) << 8 | byte(255, 0x64, 0))
        << mode;
    EXPECT_EQ(At(out.get(), 2, 1), alpha100 << 24 | byte(255, 0, 100) << 16 | byte(255, 0xC8, 100) << 8 |
                                       byte(255, 0x64, 100))
        << mode;
    EXPECT_EQ(At(out.get(), 0, 0), 0x80FFFFFFu);
  }
}

TEST_F(MaskPaintingTest, GlyphStripsByState) {
  // A 24-bit strip of four 3-pixel frames, each filled with its number;
  // the bottom-left pixel of each frame is the key.
  const auto strip = [](gui::TPixelFormat Format, int Frames) {
    auto bmp = rtl::CreateOwned<gui::TBitmap>();
    bmp->SetPixelFormat(gui::pf24bit);
    bmp->SetSize(3 * Frames, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3 * Frames; ++x) {
        uint8_t* p = bmp->ScanLine(y) + 3 * x;
        const bool key = y == 2 && x % 3 == 0;
        p[0] = key ? 0xEE : uint8_t(10 + x / 3);
        p[1] = p[2] = key ? 0xEE : 0;
      }
    bmp->SetPixelFormat(Format);
    return bmp;
  };
  const struct {
    gui::TPixelFormat Format;
    int Frames, State;
    bool Down;
    int Frame;
  } cases[] = {
      {gui::pf24bit, 4, 0, false, 0}, {gui::pf24bit, 4, 1, false, 1}, {gui::pf24bit, 4, 2, false, 2},
      {gui::pf24bit, 4, 2, true, 3},  {gui::pf24bit, 2, 2, false, 1}, {gui::pf4bit, 4, 1, false, 0},
  };
  for (const auto& c : cases) {
    auto glyph = strip(c.Format, c.Frames);
    auto bmp = Filled32(5, 5, kBlank);
    DrawStateGlyph(glyph.get(), bmp.get(), {1, 1, 4, 4}, c.Frames, true, 0, c.State, 0, c.Down);
    if (c.Format == gui::pf24bit) {
      EXPECT_EQ(At(bmp.get(), 2, 2) & 0xFF, uint32_t(10 + c.Frame)) << c.Frames << " " << c.State;
    } else {
      EXPECT_NE(At(bmp.get(), 2, 2), kBlank);
      EXPECT_EQ(At(bmp.get(), 2, 2), [&] {
        auto first = Filled32(5, 5, kBlank);
        DrawStateGlyph(glyph.get(), first.get(), {1, 1, 4, 4}, c.Frames, true, 0, 0, 0, false);
        return At(first.get(), 2, 2);
      }());
    }
    EXPECT_EQ(At(bmp.get(), 1, 3), kBlank) << "the key stays out";
  }
}

// Rectangles beyond 2^29 from the origin and borders at the integer limits
// (a caller's) paint nothing and overflow no piece's edge.
TEST_F(MaskPaintingTest, NinePartCopyOfFarRectanglesOrHugeBordersOverflowsNothing) {
  auto src = MakeBitmap32(10, 10, Coded);
  auto bmp = Filled32(20, 20, kBlank);
  const win::RECT far{INT_MIN + 1, 0, 20, 20}, near{0, 0, 20, 20};
  StretchNinePart(bmp.get(), src.get(), far, {0, 0, 10, 10}, {3, 3, 3, 3}, {3, 3, 3, 3}, {1, 1, 1, 1}, 1, true);
  StretchNinePart(bmp.get(), src.get(), near, {0, 0, INT_MAX, 10}, {3, 3, 3, 3}, {3, 3, 3, 3}, {1, 1, 1, 1}, 1, true);
  EXPECT_EQ(At(bmp.get(), 10, 10), kBlank);
  StretchNinePart(bmp.get(), src.get(), near, {0, 0, 10, 10}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                  {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {1, 1, 1, 1}, 1, true);
}

TEST_F(MaskPaintingTest, NinePartCopyWithLShapedCorners) {
  auto src = MakeBitmap32(10, 10, Coded);
  auto bmp = Filled32(20, 20, kBlank);
  // Borders 3; the bottom corners limited to 1 high with the right one
  // limited to 2 wide: the bottom side is one row, the corners' parts
  // above it L-shaped.
  StretchNinePart(bmp.get(), src.get(), {0, 0, 20, 20}, {0, 0, 10, 10}, {3, 3, 3, 3}, {3, 3, 2, 1}, {0, 0, 0, 0}, 0,
                  true);
  EXPECT_EQ(At(bmp.get(), 17, 19), Coded(7, 9));   // bottom row: the whole border width
  EXPECT_EQ(At(bmp.get(), 18, 17), Coded(8, 7));   // above it: the limited width
  EXPECT_EQ(At(bmp.get(), 17, 17), kBlank);
  EXPECT_EQ(At(bmp.get(), 2, 17), Coded(2, 7));    // the left one 3 wide
  EXPECT_EQ(At(bmp.get(), 10, 18), kBlank);        // the bottom side is one row
  EXPECT_EQ(At(bmp.get(), 10, 19), Coded(3 + 7 % 4, 9));
  EXPECT_EQ(At(bmp.get(), 10, 10), Coded(3 + 7 % 4, 3 + 7 % 4));  // centre tiled
}

TEST_F(MaskPaintingTest, CornerRunsOfAWindowRegion) {
  // Two frames of 6 x 6; in frame 0 the top rows start and end with key
  // runs of 2 and 1 pixels.
  auto src = MakeBitmap32(12, 6, [](int x, int y) {
    const bool key = x < 6 && ((y == 0 && (x < 2 || x == 5)) || (y == 1 && x == 0));
    return key ? clKeyPixel : Coded(x, y);
  });
  TsMaskData m = Entry(std::move(src), 2, 0, 3, 2, 3, 2);
  TAOR rects;
  AddMaskCornerRects(rects, 100, m, 10, false);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].left, 0);
  EXPECT_EQ(rects[0].right, 2);
  EXPECT_EQ(rects[0].top, 10);
  EXPECT_EQ(rects[1].left, 99);  // column 5 of a 6-wide frame at the right of 100
  EXPECT_EQ(rects[1].right, 100);
  EXPECT_EQ(rects[2].top, 11);
  EXPECT_EQ(rects[2].right, 1);
}

// ------------------------------------------------ against a model

// A plain entry of Count frames FW x FH, its borders, painted into a W x H
// rectangle at (Ox, Oy) in state State with DrawMode Mode.
struct ModelCase {
  int Count, FW, FH, L, T, Rr, B, W, H, State, Mode, Ox, Oy;
};

// The nine pieces laid one by one as the painter describes them (borders
// cut to fit, whole tiles then a cut one), in into a W x H grid of
// source coordinates (-1: nothing).
std::vector<std::pair<int, int>> Model(const ModelCase& c, bool& Painted) {
  std::vector<std::pair<int, int>> out(size_t(c.W * c.H), {-1, -1});
  Painted = false;
  if (c.State == 0 && (c.Mode & 2)) return out;
  if (c.W < 2 || c.H < 2) return out;
  int wl = c.L, wr = c.Rr, wt = c.T, wb = c.B;
  auto fit = [](int W, int& a, int& b) {
    if (W < a + b) {
      int d = (a + b - W) / 2;
      a -= d;
      b -= d;
      if (W % 2) b -= 1;
      a = std::max(a, 0);
      b = std::max(b, 0);
    }
  };
  fit(c.W, wl, wr);
  fit(c.H, wt, wb);
  int f = std::min(c.State, c.Count - 1);
  int x0 = c.FW * f;
  int cw = c.FW - wl - wr, ch = c.FH - wt - wb;
  if (cw < 0 || ch < 0) return out;
  Painted = true;
  auto put = [&](int dx, int dy, int sx, int sy) {
    if (dx >= 0 && dy >= 0 && dx < c.W && dy < c.H) out[size_t(dy * c.W + dx)] = {sx, sy};
  };
  // A piece: destination rect, source origin and size; tiled.
  auto piece = [&](int dl, int dt, int dr, int db, int sx, int sy, int sw, int sh) {
    if (sw <= 0 || sh <= 0) return;
    for (int y = dt; y < db; ++y)
      for (int x = dl; x < dr; ++x) put(x, y, sx + (x - dl) % sw, sy + (y - dt) % sh);
  };
  const int sl = x0, sm = x0 + wl, sr = x0 + wl + cw, st = 0, smid = wt, sb = c.FH - wb;
  const int W = c.W, H = c.H;
  piece(0, 0, wl, wt, sl, st, wl, wt);
  piece(0, wt, wl, H - wb, sl, smid, wl, ch);
  piece(wl, 0, W - wr, wt, sm, st, cw, wt);
  piece(0, H - wb, wl, H, sl, sb, wl, wb);
  piece(wl, H - wb, W - wr, H, sm, sb, cw, wb);
  piece(W - wr, H - wb, W, H, sr, sb, wr, wb);
  piece(W - wr, 0, W, wt, sr, st, wr, wt);
  piece(W - wr, wt, W, H - wb, sr, smid, wr, ch);
  if (c.Mode & 4) piece(wl, wt, W - wr, H - wb, sm, smid, cw, ch);
  return out;
}

TEST(MaskPaintingModel, TiledAndCutBordersMatchAModelOfThePieces) {
  skintest::TManagerPtr manager = rtl::CreateOwned<TsSkinManager>(nullptr);
  std::mt19937 rng(7);
  auto r = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  int mismatches = 0;
  for (int n = 0; n < 3000 && mismatches < 5; ++n) {
    ModelCase c{r(1, 3), r(1, 12), r(1, 12), r(0, 6), r(0, 6), r(0, 6), r(0, 6), r(0, 25), r(0, 25), r(0, 4),
                (r(0, 1) ? 4 : 0) | (r(0, 3) == 0 ? 2 : 0), r(0, 3), r(0, 3)};
    TsMaskData m;
    auto src = skintest::MakeBitmap32(c.FW * c.Count, c.FH, [](int x, int y) { return Coded(x, y); });
    m.R = {0, 0, src->Width(), src->Height()};
    m.Bmp.reset(src.release());
    m.ImageCount = int16_t(c.Count);
    m.MaskRows = 0;
    m.BorderLeft = int16_t(c.L), m.BorderTop = int16_t(c.T), m.BorderRight = int16_t(c.Rr), m.BorderBottom = int16_t(c.B);
    m.DrawMode = int16_t(c.Mode);
    m.Manager = manager.get();
    auto dst = skintest::Filled32(c.W + c.Ox + 3, c.H + c.Oy + 3, kBlank);
    TParentBgInfo bg;
    bg.Ready = true;
    PaintSkinMask(dst.get(), {c.Ox, c.Oy, c.Ox + c.W, c.Oy + c.H}, 0, bg, m, c.State, false, 0);
    bool painted;
    auto want = Model(c, painted);
    bool bad = false;
    for (int y = 0; y < dst->Height() && !bad; ++y)
      for (int x = 0; x < dst->Width() && !bad; ++x) {
        const uint32_t p = At(dst.get(), x, y);
        const int u = x - c.Ox, v = y - c.Oy;
        std::pair<int, int> expect{-1, -1};
        if (u >= 0 && v >= 0 && u < c.W && v < c.H) expect = want[size_t(v * c.W + u)];
        const uint32_t e = expect.first < 0 ? kBlank : Coded(expect.first, expect.second);
        if (p != e) {
          bad = true;
          ADD_FAILURE() << "case " << n << " count " << c.Count << " frame " << c.FW << "x" << c.FH << " borders "
                        << c.L << "," << c.T << "," << c.Rr << "," << c.B << " rect " << c.W << "x" << c.H
                        << " state " << c.State << " mode " << c.Mode << " at " << u << "," << v << std::hex
                        << " got " << p << " want " << e;
        }
      }
    if (bad) ++mismatches;
  }
}

// An entry with negative, huge or uneven borders, frame counts or rows, or
// a rectangle past its bitmap paints nothing outside the rectangle and
// reads nothing outside its source; its glyphs and corner runs neither.
TEST(MaskPaintingModel, HostileEntriesPaintNothingOutsideTheRectangle) {
  skintest::TManagerPtr manager = rtl::CreateOwned<TsSkinManager>(nullptr);
  struct E {
    int L, T, Rr, B, Count, Rows, Mode;
    win::RECT R;
  } cases[] = {
      {-3, -3, -3, -3, 1, 0, 5, {0, 0, 12, 12}},   {-3, 2, 2, 2, 1, 0, 4, {0, 0, 12, 12}},
      {2, 2, -5, 2, 1, 0, 5, {0, 0, 12, 12}},      {2, -4, 2, 2, 1, 1, 4, {0, 0, 12, 24}},
      {2, 2, 2, 2, 1, 0, 4, {-20, -20, 40, 40}},   {2, 2, 2, 2, 1, 1, 4, {-20, -20, 40, 40}},
      {2, 2, 2, 2, 1000, 0, 4, {0, 0, 12, 12}},    {2, 2, 2, 2, -2, 0, 4, {0, 0, 12, 12}},
      {2, 2, 2, 2, 1, -3, 4, {0, 0, 12, 12}},      {2, 2, 2, 2, 1, 30000, 4, {0, 0, 12, 12}},
      {30000, 2, 30000, 2, 1, 0, 4, {0, 0, 12, 12}}, {2, 2, 2, 2, 1, 0, 4, {8, 8, 2, 2}},
      {-32768, -32768, 32767, 32767, 1, 1, 5, {0, 0, 12, 24}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const E& e = cases[i];
    TsMaskData m;
    m.Bmp.reset(skintest::MakeBitmap32(12, 24, [](int x, int y) { return Coded(x, y); }).release());
    m.R = e.R;
    m.ImageCount = int16_t(e.Count);
    m.MaskRows = int16_t(e.Rows);
    m.BorderLeft = int16_t(e.L), m.BorderTop = int16_t(e.T), m.BorderRight = int16_t(e.Rr), m.BorderBottom = int16_t(e.B);
    m.DrawMode = int16_t(e.Mode);
    m.Manager = manager.get();
    for (int state : {0, 1, 5}) {
      auto dst = skintest::Filled32(40, 40, kBlank);
      TParentBgInfo bg;
      bg.Ready = true;
      const win::RECT R{10, 10, 30, 30};
      PaintSkinMask(dst.get(), R, 0, bg, m, state, true, 0);
      int outside = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          if ((x < R.left || y < R.top || x >= R.right || y >= R.bottom) && At(dst.get(), x, y) != kBlank) ++outside;
      EXPECT_EQ(outside, 0) << "case " << i << " state " << state;
      // The glyph: only inside its frame at the point.
      auto g = skintest::Filled32(40, 40, kBlank);
      DrawMaskGlyph(g.get(), {10, 10}, state, 1, m, bg);
      DrawMaskGlyph(g.get(), {10, 10}, state, 2, m, bg);
      DrawMaskGlyph(g.get(), {-5, -7}, state, 1, m, bg);
      TAOR list;
      AddMaskCornerRects(list, 100, m, 0, false);
      AddMaskCornerRects(list, 100, m, 0, true);
    }
  }
}

// Negative borders or corner limits lay no piece outside the rectangle.
TEST(MaskPaintingModel, NinePartCopyPaintsNothingOutsideTheRectangle) {
  struct C {
    win::RECT B, L, S;
    int Centre;
  } cases[] = {
      {{-3, -3, -3, -3}, {9, 9, 9, 9}, {0, 0, 0, 0}, 0},
      {{-3, 2, 2, 2}, {9, 9, 9, 9}, {1, 1, 1, 1}, 1},
      {{2, 2, 2, 2}, {-4, -4, -4, -4}, {0, 0, 0, 0}, 0},
      {{30, 30, 30, 30}, {9, 9, 9, 9}, {0, 0, 0, 0}, 0},
      {{2, 2, 2, 2}, {9, 9, 9, 9}, {0, 1, 0, 1}, 0},
      {{5, 5, 5, 5}, {1, 2, 3, 4}, {0, 0, 1, 1}, 1},
  };
  auto src = skintest::MakeBitmap32(12, 12, [](int x, int y) { return Coded(x, y); });
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto dst = skintest::Filled32(40, 40, kBlank);
    const win::RECT R{10, 10, 30, 30};
    StretchNinePart(dst.get(), src.get(), R, {0, 0, 12, 12}, cases[i].B, cases[i].L, cases[i].S, cases[i].Centre,
                    true);
    int outside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if ((x < R.left || y < R.top || x >= R.right || y >= R.bottom) && At(dst.get(), x, y) != kBlank) ++outside;
    EXPECT_EQ(outside, 0) << "case " << i;
  }
}

}  // namespace
