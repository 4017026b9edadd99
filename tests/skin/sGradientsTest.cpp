// Gradient text and painting: modes 0 and 1 by formula, mode 2 as the
// vertices GradientFill receives, and the textured painter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Modules.h"
#include "skin/engine/sGradients.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;
using skintest::At;
using skintest::Filled32;
using skintest::MakeBitmap32;

// Pixel K of a run from one colour (0x00BBGGRR) to another over Span: the
// first colour plus K times the step, added one step at a time.
uint32_t Step(uint32_t First, uint32_t Second, int Span, int K) {
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const double a = (First >> (8 * c)) & 0xFF, b = (Second >> (8 * c)) & 0xFF;
    double v = a;
    for (int k = 0; k < K; ++k) v += (b - a) / Span;
    out |= uint32_t(std::nearbyint(v)) << (16 - 8 * c);
  }
  return out;
}

TEST(Gradients, ParsesGroupsOfFive) {
  TsGradArray data;
  ParseGradientData("255;16711680;150;1;0;-5;255;-3;0;7;9", data);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].Color1, 255);
  EXPECT_EQ(data[0].Color2, 16711680);
  EXPECT_EQ(data[0].Percent, 100);  // limited
  EXPECT_EQ(data[0].Mode, 1);
  EXPECT_EQ(data[1].Color1, 0);  // a negative colour is 0
  EXPECT_EQ(data[1].Percent, 0);
  ParseGradientData("1;2;3;0;0;4;5;6;0", data);  // nine values: one step
  EXPECT_EQ(data.size(), 1u);
  ParseGradientData("", data);
  EXPECT_TRUE(data.empty());
  EXPECT_THROW(ParseGradientData("1;2;x;0;0", data), rtl::EConvertError);
}

TEST(Gradients, VerticalStepsByFormula) {
  // Red to blue over the upper half, blue to red over the lower half.
  TsGradArray data;
  ParseGradientData("255;16711680;50;0;0;16711680;255;50;0;0", data);
  auto bmp = Filled32(10, 20, 0);
  PaintGradient(bmp.get(), {0, 0, 10, 20}, data);
  for (int y = 0; y <= 10; ++y) EXPECT_EQ(At(bmp.get(), 3, y), Step(0x0000FF, 0xFF0000, 10, y)) << y;
  for (int y = 10; y < 20; ++y) EXPECT_EQ(At(bmp.get(), 9, y), Step(0xFF0000, 0x0000FF, 9, y - 10)) << y;
  EXPECT_EQ(At(bmp.get(), 0, 2), 0xFFCC0033u);
  EXPECT_EQ(At(bmp.get(), 0, 19), 0xFFFF0000u);
  // One step of 0 percent still reaches the bottom; of a rectangle partly
  // outside, the bitmap shows its rows of the whole gradient.
  ParseGradientData("0;65280;0;0;0", data);
  auto cut = Filled32(4, 6, 0);
  PaintGradient(cut.get(), {2, -2, 9, 4}, data);
  EXPECT_EQ(At(cut.get(), 1, 0), 0u);
  EXPECT_EQ(At(cut.get(), 2, 0), Step(0, 0x00FF00, 5, 2));
  EXPECT_EQ(At(cut.get(), 3, 3), 0xFF00FF00u);
  EXPECT_EQ(At(cut.get(), 3, 4), 0u);
  // Equal colours fill alike.
  ParseGradientData("4210752;4210752;100;0;0", data);
  PaintGradient(cut.get(), {0, 0, 4, 6}, data);
  EXPECT_EQ(At(cut.get(), 0, 5), 0xFF404040u);
}

TEST(Gradients, HorizontalStepsCopyTheTopRow) {
  TsGradArray data;
  ParseGradientData("0;16777215;30;1;0;16777215;255;70;1;0", data);
  auto bmp = Filled32(21, 5, 0);
  PaintGradient(bmp.get(), {0, 1, 21, 4}, data);
  // Step 1 ends at round(0.3 * 21) = 6; step 2 runs to column 20.
  for (int x = 0; x <= 6; ++x) EXPECT_EQ(At(bmp.get(), x, 1), Step(0, 0xFFFFFF, 6, x)) << x;
  for (int x = 6; x <= 20; ++x) EXPECT_EQ(At(bmp.get(), x, 2), Step(0xFFFFFF, 0x0000FF, 14, x - 6)) << x;
  EXPECT_EQ(At(bmp.get(), 13, 3), At(bmp.get(), 13, 1));
  EXPECT_EQ(At(bmp.get(), 13, 0), 0u);
  EXPECT_EQ(At(bmp.get(), 13, 4), 0u);
}

// A gradient painted at any place in a bitmap is the one painted at its
// origin: step boundaries fall on the same columns and rows, also where a
// step's share rounds from one half.
TEST(Gradients, AtAnOffsetAsAtTheOrigin) {
  TsGradArray data;
  for (const char* text : {"0;16777215;50;1;0;16777215;255;50;1;0", "0;16777215;30;1;0;255;65280;10;1;0;0;255;60;1;0",
                           "0;16777215;50;0;0;16777215;255;50;0;0"}) {
    ParseGradientData(text, data);
    for (int w : {5, 7, 9, 21}) {
      auto origin = Filled32(w, 3, 0);
      PaintGradient(origin.get(), {0, 0, w, 3}, data);
      for (int dx : {1, 2, 3}) {
        SCOPED_TRACE(std::string(text) + " width " + std::to_string(w) + " at " + std::to_string(dx));
        auto moved = Filled32(w + dx, 3, 0);
        PaintGradient(moved.get(), {dx, 0, w + dx, 3}, data);
        for (int x = 0; x < w; ++x) EXPECT_EQ(At(moved.get(), x + dx, 1), At(origin.get(), x, 1)) << x;
      }
    }
  }
}

// What GradientFill received.
std::vector<win::TRIVERTEX> gVertices;
std::vector<win::GRADIENT_TRIANGLE> gMesh;
win::ULONG gMode = 99;

win::BOOL RecordGradientFill(win::HDC, const win::TRIVERTEX* v, win::ULONG n, const void* mesh, win::ULONG m,
                             win::ULONG mode) {
  gVertices.assign(v, v + n);
  const auto* t = static_cast<const win::GRADIENT_TRIANGLE*>(mesh);
  gMesh.assign(t, t + m);
  gMode = mode;
  return win::TRUE;
}

TEST(Gradients, TheMeshGoesToGradientFillWithFiveVertices) {
  // The unit looks the function up at start-up: it finds a recorder.
  win::FARPROC real = win::GetProcAddress(win::GetModuleHandleA("msimg32.dll"), "GradientFill");
  win::RegisterModuleExport("msimg32.dll", "GradientFill", &RecordGradientFill);
  FinalizesGradients();
  InitializesGradients();
  TsGradArray data;
  ParseGradientData("255;0;0;2;0;65280;0;0;2;0", data);  // two steps: red, then green
  auto bmp = Filled32(10, 8, 0);
  PaintGradient(bmp.get(), {0, 0, 10, 8}, data);
  win::RegisterModuleExport("msimg32.dll", "GradientFill", real);
  FinalizesGradients();
  InitializesGradients();

  ASSERT_EQ(gVertices.size(), 5u);
  EXPECT_EQ(gMode, win::GRADIENT_FILL_TRIANGLE);
  const win::POINT at[5] = {{0, 0}, {5, 4}, {10, 0}, {10, 8}, {0, 8}};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(gVertices[size_t(k)].x, at[k].x);
    EXPECT_EQ(gVertices[size_t(k)].y, at[k].y);
    EXPECT_EQ(gVertices[size_t(k)].Red, k == 0 ? 0xFF00 : 0);
    EXPECT_EQ(gVertices[size_t(k)].Green, k == 0 ? 0 : 0xFF00);
    EXPECT_EQ(gVertices[size_t(k)].Blue, 0);
    EXPECT_EQ(gVertices[size_t(k)].Alpha, 0xFF00);
  }
  const win::ULONG triangles[4][3] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
  ASSERT_EQ(gMesh.size(), 4u);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(gMesh[size_t(t)].Vertex1, triangles[t][0]);
    EXPECT_EQ(gMesh[size_t(t)].Vertex2, triangles[t][1]);
    EXPECT_EQ(gMesh[size_t(t)].Vertex3, triangles[t][2]);
  }
  // With the real function the mesh paints: red at the top-left corner,
  // green toward the others.
  PaintGradient(bmp.get(), {0, 0, 10, 8}, data);
  EXPECT_GE(skintest::Channel(At(bmp.get(), 0, 0), 2), 0xC0);
  EXPECT_GE(skintest::Channel(At(bmp.get(), 9, 7), 1), 0xC0);
}

TEST(Gradients, TexturedMixesTheTileFromTheBitmapOrigin) {
  TsGradArray data;
  ParseGradientData("0;0;100;0;0", data);  // black
  // A tile bitmap of 3 x 3; its last row and column are never used, so the
  // tile is 2 x 2: values 10 * x + y in blue.
  auto tile = MakeBitmap32(3, 3, [](int x, int y) { return uint32_t(10 * x + y + 100); });
  auto bmp = Filled32(6, 6, 0);
  PaintGradientTextured(bmp.get(), {1, 1, 6, 6}, data, 128, {0, 0, 0, 0}, tile.get());
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) {
      const uint32_t texture = uint32_t(10 * (x % 2) + y % 2 + 100);
      EXPECT_EQ(At(bmp.get(), x, y), 0xFF000000u | (texture * 128 >> 8)) << x << "," << y;
    }
  EXPECT_EQ(At(bmp.get(), 0, 0), 0u);
  // Horizontal: each row the gradient row over the texture row of that y.
  ParseGradientData("0;16777215;100;1;0", data);
  PaintGradientTextured(bmp.get(), {0, 0, 6, 6}, data, 0, {0, 0, 2, 2}, tile.get());
  EXPECT_EQ(At(bmp.get(), 5, 3), 0xFFFFFFFFu);
  EXPECT_EQ(At(bmp.get(), 0, 4), 0xFF000000u);
}

// A strip one row high (one column wide), or a part that one row (column)
// of lies in the bitmap, looks as the same place does in a larger part: the
// gradient's first colour mixed with the tile.
TEST(Gradients, TexturedOnePixelStripsLookAsInALargerPart) {
  struct TCase {
    const char* Text;
    win::RECT Strip, Larger;
    int JudgeWidth, JudgeHeight;
  };
  const TCase cases[] = {
      {"255;16711680;100;0;0", {1, 2, 6, 3}, {1, 2, 6, 4}, 6, 6},
      {"255;16711680;100;0;0", {1, 5, 6, 9}, {1, 5, 6, 7}, 6, 7},  // one row in the bitmap
      {"255;16711680;100;1;0", {2, 0, 3, 6}, {2, 0, 4, 6}, 6, 6},
      {"255;16711680;100;1;0", {5, 1, 9, 6}, {5, 1, 7, 6}, 7, 6},  // one column in the bitmap
  };
  auto tile = MakeBitmap32(3, 3, [](int x, int y) { return uint32_t(0x102030 * (x + 1) + 40 * y); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text + std::string(" strip at ") + std::to_string(c.Strip.left) + "," + std::to_string(c.Strip.top));
    TsGradArray data;
    ParseGradientData(c.Text, data);
    auto bmp = Filled32(6, 6, 0x12345678u);
    auto judge = Filled32(c.JudgeWidth, c.JudgeHeight, 0x12345678u);
    PaintGradientTextured(bmp.get(), c.Strip, data, 100, {0, 0, 0, 0}, tile.get());
    PaintGradientTextured(judge.get(), c.Larger, data, 100, {0, 0, 0, 0}, tile.get());
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= c.Strip.left && x < c.Strip.right && y >= c.Strip.top && y < c.Strip.bottom;
        EXPECT_EQ(At(bmp.get(), x, y), inside ? At(judge.get(), x, y) : 0x12345678u) << x << "," << y;
      }
  }
}

}  // namespace

namespace {

// A rectangle the bitmap cuts off, on any side, shows in the bitmap the
// rows and columns the whole gradient has there: the same rectangle
// painted into a larger bitmap (moved by a multiple of the tile, which is
// laid out from the bitmap's origin) and cropped. Every painter, every
// mode.
TEST(Gradients, ARectangleTheBitmapCutsOffShowsTheWholeGradientsPart) {
  enum TPainter { Plain, Textured };
  struct TCase {
    const char* Text;
    TPainter Painter;
  };
  const TCase cases[] = {
      {"255;16711680;100;0;0", Plain},
      {"255;16711680;40;0;0;16711680;65280;60;0;0", Plain},
      {"255;16711680;100;1;0", Plain},
      {"0;16777215;30;1;0;16777215;255;70;1;0", Plain},
      {"255;16711680;0;2;0;65280;0;0;2;0;16777215;0;0;2;0", Plain},
      {"255;16711680;40;0;0;16711680;65280;60;0;0", Textured},
      {"0;16777215;30;1;0;16777215;255;70;1;0", Textured},
  };
  const win::RECT rects[] = {
      {1, -5, 7, 6},    // above
      {-6, 1, 5, 7},    // left
      {-3, -4, 5, 5},   // above and left
      {1, 2, 6, 12},    // below
      {2, 1, 13, 5},    // right
      {-4, -3, 11, 10}, // every side
  };
  constexpr int W = 8, H = 8, M = 16;  // M: a multiple of the 2 x 2 tile
  auto tile = MakeBitmap32(3, 3, [](int x, int y) { return uint32_t(0x102030 * (x + 1) + 40 * y); });
  for (const TCase& c : cases) {
    TsGradArray data;
    ParseGradientData(c.Text, data);
    for (const win::RECT& r : rects) {
      SCOPED_TRACE(std::string(c.Text) + (c.Painter == Textured ? " textured" : "") + " at " +
                   std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                   std::to_string(r.bottom));
      const auto paint = [&](gui::TBitmap* bmp, const win::RECT& at) {
        if (c.Painter == Plain)
          PaintGradient(bmp, at, data);
        else
          PaintGradientTextured(bmp, at, data, 100, {0, 0, 0, 0}, tile.get());
      };
      auto bmp = Filled32(W, H, 0x12345678u);
      auto judge = Filled32(W + 2 * M, H + 2 * M, 0x12345678u);
      paint(bmp.get(), r);
      paint(judge.get(), {r.left + M, r.top + M, r.right + M, r.bottom + M});
      int wrong = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (At(bmp.get(), x, y) != At(judge.get(), x + M, y + M) && ++wrong <= 3)
            ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << At(bmp.get(), x, y) << " instead of "
                          << At(judge.get(), x + M, y + M);
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A rectangle over the whole integer range costs only its part in the
// bitmap, which shows the middle of the gradient: black to white over
// 2^32 - 2 rows (columns) is grey there.
TEST(Gradients, ARectangleOverTheIntegerRangeShowsItsMiddle) {
  auto tile = MakeBitmap32(3, 3, [](int, int) { return 0u; });
  constexpr int kMax = 2147483647;
  for (const char* text : {"0;16777215;100;0;0", "0;16777215;100;1;0", "255;16711680;0;2;0;65280;0;0;2;0"}) {
    SCOPED_TRACE(text);
    TsGradArray data;
    ParseGradientData(text, data);
    for (bool textured : {false, true}) {
      auto bmp = Filled32(8, 8, 0x12345678u);
      if (textured)
        PaintGradientTextured(bmp.get(), {-kMax, -kMax, kMax, kMax}, data, 0, {0, 0, 0, 0}, tile.get());
      else
        PaintGradient(bmp.get(), {-kMax, -kMax, kMax, kMax}, data);
      if (data[0].Mode == 2) continue;  // the mesh only has to come back
      for (const win::POINT p : {win::POINT{0, 0}, {7, 7}}) {
        const uint32_t px = At(bmp.get(), p.x, p.y);
        EXPECT_EQ(px >> 24, 0xFFu);
        for (int c = 0; c < 3; ++c) {
          EXPECT_GE(skintest::Channel(px, c), 127) << std::hex << px;
          EXPECT_LE(skintest::Channel(px, c), 128) << std::hex << px;
        }
      }
    }
  }
}

}  // namespace
