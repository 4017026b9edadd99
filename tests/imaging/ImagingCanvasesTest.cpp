// The drawing canvases: the class registry, pens and lines, clipping,
// blending on both the float and the integer path, stretching, the
// convolution filter against ImageMagick's, and inversion.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingCanvases.h"

namespace imaging {
namespace {

using test::TImage;

// A canvas freed at the end of the scope.
struct TCanvas {
  TImagingCanvas* Canvas;
  TCanvas(TImageData& Image) : Canvas(CreateCanvas(FindBestCanvasForImage(Image), &Image)) {}
  ~TCanvas() { Canvas->Free(); }
  TImagingCanvas* operator->() const { return Canvas; }
};

// The pixels of an image that differ from its background (pixel 0 of a
// cleared image is not set by the cases below).
std::set<std::pair<Integer, Integer>> Drawn(TImagingCanvas* Canvas, TPixel32 Background) {
  std::set<std::pair<Integer, Integer>> drawn;
  for (Integer y = 0; y < Canvas->ImageData()->Height; ++y)
    for (Integer x = 0; x < Canvas->ImageData()->Width; ++x)
      if (!(Canvas->GetPixel32(x, y) == Background)) drawn.insert({x, y});
  return drawn;
}

const TPixel32 Black{0, 0, 0, 255};

TEST(ImagingCanvases, RegistryAndBinding) {
  EXPECT_EQ(FindBestCanvasForImage(ifA8R8G8B8), &TFastARGB32Canvas::StaticClass());
  for (TImageDataFormat f : std::initializer_list<TImageDataFormat>{ifR8G8B8, ifGray8, ifIndex8, ifA16B16G16R16F, ifDXT1, 300})
    EXPECT_EQ(FindBestCanvasForImage(f), &TImagingCanvas::StaticClass()) << f;

  TImage dxt;
  ASSERT_TRUE(CreateImage(8, 8, ifDXT1, dxt));
  EXPECT_THROW(CreateCanvas(&TImagingCanvas::StaticClass(), &dxt), EImagingCanvasError);
  EXPECT_THROW(CreateCanvas(&TImagingCanvas::StaticClass(), nullptr), EImagingCanvasError);
  TImage invalid;
  EXPECT_THROW(CreateCanvas(&TImagingCanvas::StaticClass(), &invalid), EImagingCanvasError);
  TImage rgb;
  ASSERT_TRUE(CreateImage(4, 4, ifR8G8B8, rgb));
  EXPECT_THROW(CreateCanvas(&TFastARGB32Canvas::StaticClass(), &rgb), EImagingCanvasError);

  // Bound again to an image of another size: the clip and pens are reset.
  TCanvas canvas(rgb);
  canvas->ClipRect = TRect{1, 1, 2, 2};
  canvas->PenWidth = 5;
  TImage bigger;
  ASSERT_TRUE(CreateImage(9, 7, ifR8G8B8, bigger));
  canvas->Create(&bigger);
  EXPECT_EQ(canvas->ClipRect, (TRect{0, 0, 9, 7}));
  EXPECT_EQ(canvas->PenWidth, 1);
  EXPECT_EQ(canvas->PenColor32(), TPixel32::FromColor(0xFFFFFFFF));
  EXPECT_EQ(canvas->FillColor32(), TPixel32::FromColor(0xFF000000));
}

// Lines on both paths: the float canvas on R8G8B8, the integer one on
// A8R8G8B8.
TEST(ImagingCanvases, PensAndLines) {
  for (TImageDataFormat format : {ifR8G8B8, ifA8R8G8B8}) {
    SCOPED_TRACE(GetDataFormatName(format));
    TImage image;
    ASSERT_TRUE(CreateImage(32, 24, format, image));
    TCanvas canvas(image);
    auto fresh = [&] {
      canvas->Clear();
      return Drawn(canvas.Canvas, Black).empty();
    };

    // HorzLine (10, 20, 5): x 10 .. 19; width 1 row 5, 2 rows 4-5, 3 rows
    // 4-6. VertLine likewise across x.
    const std::pair<Integer, std::pair<Integer, Integer>> widths[] = {{1, {5, 5}}, {2, {4, 5}}, {3, {4, 6}}};
    for (const auto& [width, rows] : widths) {
      SCOPED_TRACE(width);
      ASSERT_TRUE(fresh());
      canvas->PenWidth = width;
      canvas->HorzLine(20, 10, 5);
      std::set<std::pair<Integer, Integer>> expected;
      for (Integer y = rows.first; y <= rows.second; ++y)
        for (Integer x = 10; x < 20; ++x) expected.insert({x, y});
      EXPECT_EQ(Drawn(canvas.Canvas, Black), expected);
      ASSERT_TRUE(fresh());
      canvas->VertLine(5, 10, 20);
      std::set<std::pair<Integer, Integer>> vertical;
      for (auto [x, y] : expected) vertical.insert({y, x});
      EXPECT_EQ(Drawn(canvas.Canvas, Black), vertical);
    }

    // Line (0, 0, 4, 2) with width 1, and from either end.
    canvas->PenWidth = 1;
    const std::set<std::pair<Integer, Integer>> slope = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
    ASSERT_TRUE(fresh());
    canvas->Line(0, 0, 4, 2);
    EXPECT_EQ(Drawn(canvas.Canvas, Black), slope);
    // A steep one is the same with x and y exchanged.
    ASSERT_TRUE(fresh());
    canvas->Line(0, 0, 2, 4);
    std::set<std::pair<Integer, Integer>> steep;
    for (auto [x, y] : slope) steep.insert({y, x});
    EXPECT_EQ(Drawn(canvas.Canvas, Black), steep);

    // Width 3 from (0, 10) to (20, 12): the thin line at y offsets -1, 0, 1.
    std::set<std::pair<Integer, Integer>> thin;
    for (Integer d = -1; d <= 1; ++d) {
      ASSERT_TRUE(fresh());
      canvas->Line(0, 10 + d, 20, 12 + d);
      for (auto p : Drawn(canvas.Canvas, Black)) thin.insert(p);
    }
    ASSERT_TRUE(fresh());
    canvas->PenWidth = 3;
    canvas->Line(0, 10, 20, 12);
    EXPECT_EQ(Drawn(canvas.Canvas, Black), thin);

    // Clipping: nothing outside ClipRect is written, reading is unclipped;
    // a clear pen draws nothing; Clear ignores the clip.
    ASSERT_TRUE(fresh());
    canvas->PenWidth = 1;
    canvas->ClipRect = TRect{2, 2, 6, 6};
    canvas->SetPixel32(1, 1, TPixel32{1, 2, 3, 255});
    canvas->SetPixel32(6, 3, TPixel32{1, 2, 3, 255});
    canvas->Line(0, 0, 30, 15);
    canvas->FillRect(TRect{-5, 4, 40, 5});
    for (auto [x, y] : Drawn(canvas.Canvas, Black)) {
      EXPECT_TRUE(x >= 2 && x < 6 && y >= 2 && y < 6) << x << "," << y;
    }
    EXPECT_EQ(canvas->GetPixel32(20, 10), Black);
    canvas->PenStyle = psClear;
    canvas->FillStyle = fsClear;
    canvas->ClipRect = TRect{0, 0, 32, 24};
    ASSERT_TRUE(fresh());
    canvas->Line(0, 0, 30, 15);
    canvas->HorzLine(0, 30, 3);
    canvas->FillRect(TRect{0, 0, 30, 20});
    EXPECT_TRUE(Drawn(canvas.Canvas, Black).empty());
    canvas->ClipRect = TRect{0, 0, 1, 1};
    canvas->SetFillColor32(TPixel32{9, 9, 9, 255});
    canvas->Clear();
    EXPECT_EQ(canvas->GetPixel32(31, 23), (TPixel32{9, 9, 9, 255}));
    // A line far outside the image on both sides is rejected whole.
    canvas->PenStyle = psSolid;
    canvas->ClipRect = TRect{0, 0, 32, 24};
    canvas->Line(-1000000, -5, 2000000000, -7);
  }
}

// Lines are drawn from the first step inside the clip on; the pixels are
// those of stepping the whole line one pixel at a time, each thick-pen copy
// trivially rejected when both its ends lie on one outer side of the clip.
TEST(ImagingCanvases, LinesMatchStepByStepDrawing) {
  const Integer W = 20, H = 15;
  auto reference = [&](Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Width, const TRect& Clip) {
    std::set<std::pair<Integer, Integer>> pixels;
    auto thin = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
      auto outcode = [&](Integer x, Integer y) {
        return (x < Clip.left ? 1 : 0) | (x > Clip.right ? 2 : 0) | (y < Clip.top ? 4 : 0) | (y > Clip.bottom ? 8 : 0);
      };
      if (outcode(x1, y1) & outcode(x2, y2)) return;
      const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
      if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
      }
      if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      const Integer dx = x2 - x1, dy = std::abs(y2 - y1), step = y2 > y1 ? 1 : -1;
      Integer error = 0, y = y1;
      for (Integer x = x1; x <= x2; ++x) {
        const Integer px = steep ? y : x, py = steep ? x : y;
        if (px >= std::max(Clip.left, 0) && py >= std::max(Clip.top, 0) && px < std::min(Clip.right, W) &&
            py < std::min(Clip.bottom, H))
          pixels.insert({px, py});
        error += dy;
        if (2 * error >= dx) {
          y += step;
          error -= dx;
        }
      }
    };
    const bool steep = std::abs(Y2 - Y1) > std::abs(X2 - X1);
    const Integer n = Width > 1 ? Width / 2 : 0, m = Width > 1 ? (Width % 2 == 0 ? n - 1 : n) : 0;
    for (Integer d = -m; d <= n; ++d) {
      if (steep)
        thin(X1 + d, Y1, X2 + d, Y2);
      else
        thin(X1, Y1 + d, X2, Y2 + d);
    }
    return pixels;
  };
  TImage image;
  ASSERT_TRUE(CreateImage(W, H, ifR8G8B8, image));
  TCanvas canvas(image);
  unsigned seed = 1;
  auto next = [&](Integer Lo, Integer Hi) {
    seed = seed * 1103515245u + 12345u;
    return Lo + Integer((seed >> 8) % unsigned(Hi - Lo + 1));
  };
  for (int i = 0; i < 3000; ++i) {
    const Integer x1 = next(-30, 50), y1 = next(-30, 45), x2 = next(-30, 50), y2 = next(-30, 45);
    if (x1 == x2 || y1 == y2) continue;  // vertical and horizontal lines are spans
    const TRect clip = i % 3 == 0 ? TRect{0, 0, W, H} : TRect{next(-3, 10), next(-3, 8), next(5, 25), next(4, 18)};
    const Integer width = next(1, 6);
    canvas->Clear();
    canvas->ClipRect = clip;
    canvas->PenWidth = width;
    canvas->Line(x1, y1, x2, y2);
    ASSERT_EQ(Drawn(canvas.Canvas, Black), reference(x1, y1, x2, y2, width, clip))
        << x1 << "," << y1 << " " << x2 << "," << y2 << " width " << width << " clip " << clip.left << ","
        << clip.top << "," << clip.right << "," << clip.bottom;
  }
}

TEST(ImagingCanvases, BlendingOnBothPaths) {
  const TPixel32 red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "integer" : "float");
    TImage src, dst;
    ASSERT_TRUE(CreateImage(3, 1, ifA8R8G8B8, src));
    ASSERT_TRUE(CreateImage(3, 1, ifA8R8G8B8, dst));
    auto* s = static_cast<TPixel32*>(src.Bits);
    auto* d = static_cast<TPixel32*>(dst.Bits);
    s[0] = TPixel32{0, 0, 255, 0};  // transparent red
    s[1] = red;                     // opaque red
    s[2] = TPixel32{0, 0, 0, 0};    // transparent onto transparent
    d[0] = blue;
    d[1] = TPixel32{255, 0, 0, 128};
    d[2] = TPixel32{7, 7, 7, 0};
    const TImagingCanvasClass cls = fast ? &TFastARGB32Canvas::StaticClass() : &TImagingCanvas::StaticClass();
    TImagingCanvas* from = CreateCanvas(cls, &src);
    TImagingCanvas* to = CreateCanvas(cls, &dst);
    from->DrawAlpha(TRect{0, 0, 3, 1}, to, 0, 0);
    EXPECT_EQ(d[0], blue);
    // The integer blend weighs an opaque source 255/256.
    EXPECT_EQ(d[1], fast ? (TPixel32{0, 0, 254, 255}) : red);
    if (fast) EXPECT_EQ(d[2], (TPixel32{7, 7, 7, 1}));
    else EXPECT_EQ(d[2], (TPixel32{7, 7, 7, 0}));
    from->Free();
    to->Free();
  }
  // Blending into an indexed canvas is refused.
  TImage src, indexed;
  ASSERT_TRUE(CreateImage(2, 2, ifA8R8G8B8, src));
  ASSERT_TRUE(CreateImage(2, 2, ifIndex8, indexed));
  TCanvas from(src), to(indexed);
  EXPECT_THROW(from->DrawAlpha(TRect{0, 0, 2, 2}, to.Canvas, 0, 0), EImagingCanvasBlendingError);
  EXPECT_THROW(from->StretchDrawAlpha(TRect{0, 0, 2, 2}, to.Canvas, TRect{0, 0, 2, 2}, sfNearest),
               EImagingCanvasBlendingError);
}

// Opaque stretches: the integer nearest path picks the pixels of the
// library's nearest stretch (within the integer blend's 1); its bilinear
// path stays within 2 of the float one.
TEST(ImagingCanvases, StretchDrawAlpha) {
  testsupport::ScratchFolder dir;
  TImage picture;
  ASSERT_TRUE(ReadImageFile(test::MakePicture(dir, "13x9"), picture));
  ASSERT_TRUE(ChangeImageFormat(picture, ifA8R8G8B8));
  TImage reference;
  ASSERT_TRUE(CreateImage(31, 20, ifA8R8G8B8, reference));
  ASSERT_TRUE(StretchImageRect(picture, 0, 0, 13, 9, reference, 0, 0, 31, 20, sfNearest));

  TImage fastNearest, fastLinear, floatLinear;
  for (TImageData* image : {&fastNearest, &fastLinear, &floatLinear}) ASSERT_TRUE(CreateImage(31, 20, ifA8R8G8B8, *image));
  TImagingCanvas* src = CreateCanvas(&TFastARGB32Canvas::StaticClass(), &picture);
  TImagingCanvas* slowSrc = CreateCanvas(&TImagingCanvas::StaticClass(), &picture);
  TCanvas a(fastNearest), b(fastLinear);
  TImagingCanvas* c = CreateCanvas(&TImagingCanvas::StaticClass(), &floatLinear);
  src->StretchDrawAlpha(TRect{0, 0, 13, 9}, a.Canvas, TRect{0, 0, 31, 20}, sfNearest);
  src->StretchDrawAlpha(TRect{0, 0, 13, 9}, b.Canvas, TRect{0, 0, 31, 20}, sfBilinear);
  slowSrc->StretchDrawAlpha(TRect{0, 0, 13, 9}, c, TRect{0, 0, 31, 20}, sfBilinear);
  EXPECT_LE(test::MaxDifference(test::RgbSamples(fastNearest), test::RgbSamples(reference)), 1);
  EXPECT_LE(test::MaxDifference(test::RgbSamples(fastLinear), test::RgbSamples(floatLinear)), 2);
  EXPECT_EQ(test::AlphaSamples(fastLinear), std::string(31 * 20, '\xFF'));
  src->Free();
  slowSrc->Free();
  c->Free();
}

// The integer stretches byte for byte against their 16.16 rules worked
// here from scratch: translucent sources over translucent destinations,
// a sub-rectangle enlarged and reduced, by nearest and bilinear sampling.
TEST(ImagingCanvases, IntegerStretchesFollowTheirFixedPointRules) {
  unsigned seed = 11;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, Byte((seed >> 16) & 0xFF); };
  auto blend = [](TPixel32 s, TPixel32& d) {
    const int a = (((256 - s.A) * d.A) >> 8) + s.A + 1, c = s.A * 256 / a;
    d.A = Byte(std::min(a, 255));
    for (Byte TPixel32::*ch : {&TPixel32::R, &TPixel32::G, &TPixel32::B})
      d.*ch = Byte((c * (s.*ch) + (256 - c) * (d.*ch)) >> 8);
  };
  const struct {
    TRect From, To;
    TStretchFilter Filter;
  } cases[] = {
      {{1, 1, 6, 5}, {2, 3, 12, 12}, sfBilinear}, {{0, 0, 7, 6}, {1, 1, 4, 3}, sfBilinear},
      {{1, 1, 6, 5}, {2, 3, 12, 12}, sfNearest},  {{0, 0, 7, 6}, {1, 1, 4, 3}, sfNearest},
      {{2, 0, 5, 6}, {0, 0, 13, 2}, sfLanczos},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.To.right);
    TImage src, dst;
    ASSERT_TRUE(CreateImage(7, 6, ifA8R8G8B8, src));
    ASSERT_TRUE(CreateImage(14, 13, ifA8R8G8B8, dst));
    auto* s = static_cast<TPixel32*>(src.Bits);
    auto* d = static_cast<TPixel32*>(dst.Bits);
    for (int i = 0; i < 7 * 6; ++i) s[i] = TPixel32{next(), next(), next(), next()};
    for (int i = 0; i < 14 * 13; ++i) d[i] = TPixel32{next(), next(), next(), next()};
    std::vector<TPixel32> expected(d, d + 14 * 13);
    const int sw = k.From.right - k.From.left, sh = k.From.bottom - k.From.top;
    const int dw = k.To.right - k.To.left, dh = k.To.bottom - k.To.top;
    const long xStep = (long(sw) << 16) / dw, yStep = (long(sh) << 16) / dh;
    auto at = [&](int x, int y) { return s[(k.From.top + y) * 7 + k.From.left + x]; };
    // Index, fraction and next index of a 16.16 coordinate over n pixels.
    auto pos = [](long c, int n, int& i, long& f, int& j) {
      i = c < 0 ? 0 : int(c >> 16);
      f = c < 0 ? 0 : c & 0xFFFF;
      j = i == n - 1 ? i : i + 1;
    };
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        TPixel32 sample;
        if (k.Filter == sfNearest) {
          sample = at(int((x * xStep) >> 16), int((y * yStep) >> 16));
        } else {
          int i, j, u, v;
          long fy, fx;
          pos(yStep / 2 - 0x8000 + y * yStep, sh, i, fy, j);
          pos(xStep / 2 - 0x8000 + x * xStep, sw, u, fx, v);
          const long gy = 65536 - fy, w11 = (fy * fx) >> 16, w10 = fy - w11, w01 = (gy * fx) >> 16, w00 = gy - w01;
          for (Byte TPixel32::*ch : {&TPixel32::B, &TPixel32::G, &TPixel32::R, &TPixel32::A})
            sample.*ch = Byte((w00 * (at(u, i).*ch) + w01 * (at(v, i).*ch) + w10 * (at(u, j).*ch) +
                               w11 * (at(v, j).*ch) + 0x8000) >> 16);
        }
        blend(sample, expected[(k.To.top + y) * 14 + k.To.left + x]);
      }
    TImagingCanvas* from = CreateCanvas(&TFastARGB32Canvas::StaticClass(), &src);
    TImagingCanvas* to = CreateCanvas(&TFastARGB32Canvas::StaticClass(), &dst);
    from->StretchDrawAlpha(k.From, to, k.To, k.Filter);
    from->Free();
    to->Free();
    int differ = 0;
    for (int i = 0; i < 14 * 13; ++i) differ += !(d[i] == expected[size_t(i)]);
    EXPECT_EQ(differ, 0);
  }
}

// A 3x3 box with divisor 9, edges repeated, as ImageMagick's convolution
// with its kernel scaled to sum 1; inversion on both paths alike.
TEST(ImagingCanvases, ConvolutionAndInversion) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "17x11");
  const std::string ref = dir / "ref.ppm";
  ASSERT_TRUE(test::Convert(ppm + " -define convolve:scale='!' -morphology Convolve '3x3:1,1,1,1,1,1,1,1,1' -depth 8 " + ref));
  TImage image;
  ASSERT_TRUE(ReadImageFile(ppm, image));
  ASSERT_EQ(image.Format, ifR8G8B8);
  {
    TCanvas canvas(image);
    const Integer box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    canvas->ApplyConvolution(box, 3, 9, 0, true);
  }
  EXPECT_LE(test::MaxDifference(test::RgbSamples(image), test::ReadPnm(ref).Samples), 1);

  TImage slow, fast;
  ASSERT_TRUE(CloneImage(image, slow));
  ASSERT_TRUE(ChangeImageFormat(slow, ifA8R8G8B8));
  static_cast<TPixel32*>(slow.Bits)[0].A = 77;
  ASSERT_TRUE(CloneImage(slow, fast));
  TImagingCanvas* s = CreateCanvas(&TImagingCanvas::StaticClass(), &slow);
  TCanvas f(fast);
  s->ClipRect = f->ClipRect = TRect{0, 0, 10, 5};
  s->InvertColors();
  f->InvertColors();
  s->Free();
  EXPECT_TRUE(test::RgbSamples(slow) == test::RgbSamples(fast));
  EXPECT_EQ(static_cast<TPixel32*>(fast.Bits)[0].A, 77);
  const TPixel32 before = GetImagePixel32(image, 3, 2), after = GetImagePixel32(fast, 3, 2);
  EXPECT_EQ(after.R, 255 - before.R);
  EXPECT_EQ(GetImagePixel32(fast, 12, 8), GetImagePixel32(image, 12, 8));  // outside the clip
}

// A ClipRect reaching past the image (as a caller may store it) draws only
// within the image, on every canvas and every operation that writes.
TEST(ImagingCanvases, ClipRectPastTheImageDrawsOnlyWithinIt) {
  const Integer lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  const TRect clips[] = {{0, 0, 70000, 70000}, {-70000, -70000, 70000, 70000}, {lo, lo, hi, hi}};
  const std::pair<TImagingCanvasClass, TImageDataFormat> cases[] = {
      {&TFastARGB32Canvas::StaticClass(), ifA8R8G8B8}, {&TImagingCanvas::StaticClass(), ifA8R8G8B8},
      {&TImagingCanvas::StaticClass(), ifR8G8B8},      {&TImagingCanvas::StaticClass(), ifGray8},
      {&TImagingCanvas::StaticClass(), ifA16R16G16B16}, {&TImagingCanvas::StaticClass(), ifA32R32G32B32F}};
  for (const auto& [cls, format] : cases)
    for (const TRect& clip : clips) {
      SCOPED_TRACE(std::string(cls->ClassName()) + " on " + GetDataFormatName(format) + ", clip " +
                   std::to_string(clip.left) + ".." + std::to_string(clip.right));
      test::TGuardedImage target, source;
      ASSERT_TRUE(target.Create(4, 4, format));
      ASSERT_TRUE(source.Create(8, 8, format));
      for (Integer i = 0; i < source.Image.Size; ++i) source.Data()[i] = Byte(i * 37 + 11);
      TImagingCanvas* canvas = CreateCanvas(cls, &target.Image);
      TImagingCanvas* from = CreateCanvas(cls, &source.Image);
      canvas->ClipRect = clip;
      from->ClipRect = clip;
      const TPixel32 color{50, 50, 50, 255};  // the same in every format here
      for (Integer c : {-1, 4, 5, 100, 69999})
        for (auto [x, y] : {std::pair{c, 0}, std::pair{0, c}, std::pair{c, c}}) {
          canvas->SetPixel32(x, y, color);
          canvas->SetPixelFloat(x, y, TPixelFloat{1, 1, 1, 1});
          EXPECT_EQ(canvas->GetPixel32(x, y), TPixel32{}) << x << "," << y;  // outside reads as zeros
        }
      canvas->PenWidth = 3;
      canvas->Line(-5, -5, 69999, 69999);
      canvas->Line(0, 3, 69999, 5);
      canvas->HorzLine(-10, 70000, 3);
      canvas->VertLine(3, -10, 70000);
      const Byte value[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
      canvas->HorzSpan(-10, 70000, 2, value, GetFormatInfo(format)->BytesPerPixel);
      canvas->InvertColors();
      const Integer box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
      canvas->ApplyConvolution(box, 3, 9, 0, true);
      from->DrawAlpha(TRect{0, 0, 70000, 70000}, canvas, 0, 0);
      from->DrawAlpha(TRect{-70000, -70000, 70000, 70000}, canvas, -3, -3);
      from->StretchDrawAlpha(TRect{0, 0, 8, 8}, canvas, TRect{-4, -4, 70000, 70000}, sfNearest);
      from->StretchDrawAlpha(TRect{0, 0, 70000, 70000}, canvas, TRect{0, 0, 8, 8}, sfBilinear);
      EXPECT_TRUE(target.GuardsIntact());
      EXPECT_TRUE(source.GuardsIntact());
      // The clip still covers the whole image.
      canvas->SetFillColor32(color);
      canvas->FillRect(TRect{-70000, -70000, 70000, 70000});
      for (Integer y = 0; y < 4; ++y)
        for (Integer x = 0; x < 4; ++x) EXPECT_EQ(canvas->GetPixel32(x, y), color) << x << "," << y;
      EXPECT_TRUE(target.GuardsIntact());
      canvas->Free();
      from->Free();
    }

  // A source rectangle wider than the 32-bit range still places pixel 0
  // where its left edge says: here at the destination's x = 0.
  for (TImagingCanvasClass cls : {&TFastARGB32Canvas::StaticClass(), &TImagingCanvas::StaticClass()}) {
    TImage source, target;
    ASSERT_TRUE(CreateImage(8, 1, ifA8R8G8B8, source));
    ASSERT_TRUE(CreateImage(8, 1, ifA8R8G8B8, target));
    for (Integer x = 0; x < 8; ++x) static_cast<TPixel32*>(source.Bits)[x] = TPixel32{Byte(x * 30), 0, 0, 255};
    TImagingCanvas* from = CreateCanvas(cls, &source);
    TImagingCanvas* to = CreateCanvas(cls, &target);
    from->DrawAlpha(TRect{lo + 5, 0, hi, 1}, to, lo + 5, 0);
    // (The integer blend weighs an opaque source 255/256.)
    for (Integer x = 0; x < 8; ++x) EXPECT_NEAR(static_cast<TPixel32*>(target.Bits)[x].B, x * 30, 1) << cls->ClassName();
    from->Free();
    to->Free();
  }
}

}  // namespace
}  // namespace imaging
