// The imaging sweep over the drawing canvases: every public field and
// method of every canvas class on images 1 x 1, N x 1 and 1 x N of every
// format a canvas draws on, with ClipRect, the pen and fill settings,
// coordinates and rectangles at 0, -1, 1, the type's extremes and both ends
// of each side. Each call must return or refuse with the library's error;
// after each batch of calls under one ClipRect nothing outside the part of
// the clip within the image has changed (Clear aside, which ignores the
// clip) and nothing outside the image at all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "imaging/ImagingCanvases.h"
#include "imaging/ImagingFormats.h"
#include "imaging_sweep/ImagingSweepSupport.h"

namespace imaging::sweep {
namespace {

using test::TGuardedImage;
using test::TImage;

// Formats a canvas draws on, of one shard.
std::vector<TImageDataFormat> CanvasFormatsOfShard(Integer Shard) {
  std::vector<TImageDataFormat> formats;
  // The supported set can only be read from an instance, so a canvas of the general class is made
  // just to be asked and is freed at once.
  const TImageFormats supported = [] {
    TImagingCanvas* probe = rtl::Create<TImagingCanvas>();
    const TImageFormats set = probe->GetSupportedFormats();
    probe->Free();
    return set;
  }();
  // Keeps the shard's own order. A shard without a drawable format gives an empty list, and the
  // sweep over it then passes without making a call.
  for (TImageDataFormat f : FormatsOfShard(Shard))
    if (supported.Contains(f)) formats.push_back(f);
  return formats;
}

// Clip rectangles for an image of W x H: the whole image, around it, past
// it to the type's extremes, inverted, empty, one pixel, outside.
std::vector<TRect> Clips(Integer W, Integer H) {
  // What a clip means depends on the size: {1, 0, W, H} is empty on a 1 x 1 image but covers
  // columns 1 to 4 of a 5 x 1 one, and {-1, -1, 1, 1} leaves just pixel 0,0. Duplicates on tiny
  // images do no harm.
  return {{0, 0, W, H},        {Lo, Lo, Hi, Hi},     {-1, -1, 1, 1},       {1, 0, W, H},
          {W, H, W + 1, H + 1}, {W - 1, H - 1, W, H}, {Hi, Hi, Lo, Lo},     {0, 0, 0, 0},
          {-5, -5, 0, 0},       {0, 0, 70000, 70000}, {Lo, 0, Lo + 1, H},   {0, Hi - 1, W, Hi}};
}

// Rectangles to draw: inside, around, past, inverted, from the extremes.
std::vector<TRect> Rects(Integer W, Integer H) {
  // Serves both as targets on the canvas and, called with larger sides, as source rectangles. {1,
  // 0, 1, H} has no width, and {2, 0, W + 2, H} starts inside a wide image and ends two columns
  // past it.
  return {{0, 0, W, H},      {-1, -1, W + 1, H + 1}, {Lo, Lo, Hi, Hi},      {Hi, Hi, Lo, Lo},
          {0, 0, 1, 1},      {W - 1, H - 1, W, H},   {W, H, W + 5, H + 5},  {-5, -5, 0, 0},
          {1, 0, 1, H},      {0, 0, Hi, 1},          {Lo, Lo, 0, 0},        {2, 0, W + 2, H}};
}

// The part of Clip within the image, in 64 bits.
struct TArea {
  // Half-open spans: From belongs to the span, To does not. A pixel must lie in both, so if either
  // span is empty the area holds no pixel and no change at all is accepted.
  TSpan X, Y;
  bool Contains(Int64 x, Int64 y) const { return X.Contains(x) && Y.Contains(y); }
};
// The extent is taken in 64 bits because Hi - Lo does not fit an Integer. Example: clip {-1, -1,
// 1, 1} on a 5 x 1 image has position -1 and extent 2 on each axis, which leaves 0 to 1 in x and
// in y, a single pixel. An inverted clip has a negative extent and leaves nothing.
TArea Drawable(const TRect& Clip, Integer W, Integer H) {
  return {Intersect(Clip.left, Int64(Clip.right) - Clip.left, 0, W),
          Intersect(Clip.top, Int64(Clip.bottom) - Clip.top, 0, H)};
}

// Compares stored bytes, not colours, so NaNs and unused bits count as well. Before must be a copy
// of the whole pixel block of this same image, with the same size and format, since both are read
// at the same offsets.
bool OutsideUnchanged(const TImageData& Image, const std::string& Before, const TArea& Area) {
  const Integer bpp = GetFormatInfo(Image.Format)->BytesPerPixel;
  for (Integer y = 0; y < Image.Height; ++y)
    for (Integer x = 0; x < Image.Width; ++x) {
      if (Area.Contains(x, y)) continue;
      // Rows follow each other without padding. With 4-byte pixels, pixel 3,0 starts at byte 12.
      // Each factor is widened before multiplying so that the product cannot overflow an Integer.
      const size_t at = (size_t(y) * size_t(Image.Width) + size_t(x)) * size_t(bpp);
      if (std::memcmp(static_cast<const Byte*>(Image.Bits) + at, Before.data() + at, size_t(bpp)) != 0) return false;
    }
  return true;
}

// In C++, converting a float to an integer type that cannot hold its value is undefined, so
// infinities, NaN and huge values test whether the canvas limits a colour before converting it.
const float Inf = std::numeric_limits<float>::infinity();
const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Big = std::numeric_limits<float>::max();
const float Tiny = std::numeric_limits<float>::denorm_min();

// The loops below step through these by a running index modulo the table's size, so adding or
// removing an entry changes which settings meet which colour.
const TPixelFloat FloatColors[] = {{0, 0, 0, 0},        {1, 1, 1, 1},          {Nan, Nan, Nan, Nan},
                                   {Inf, -Inf, Inf, -Inf}, {-1, 2, -0.5f, 1.5f}, {Big, -Big, Tiny, Big},
                                   {0.5f, 0.25f, 0.75f, 0.5f}};
const TPixel32 Colors32[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {1, 128, 254, 127}};

class CanvasSweepShard : public testing::TestWithParam<Integer> {};

// testing::Range leaves out its end, so the parameter runs from 0 to Shards - 1.
INSTANTIATE_TEST_SUITE_P(Formats, CanvasSweepShard, testing::Range(0, Shards));

TEST_P(CanvasSweepShard, EveryMethodUnderEveryClip) {
  const std::vector<Integer> penWidths = {Lo, -1, 0, 1, 2, 3, Hi};
  // Cast to both TPenStyle and TFillStyle, so the canvas also meets style values that no
  // enumerator names.
  const std::vector<Integer> styles = {0, 1, -1, 2, Lo, Hi};
  const std::vector<Integer> filters = {Lo, -1, sfNearest, sfBilinear, sfBicubic, sfLanczos, 4, Hi};
  for (TImageDataFormat f : CanvasFormatsOfShard(GetParam()))
    for (const TSize size : Sizes) {
      const TImagingCanvasClass best = FindBestCanvasForImage(f);
      // Each format is drawn on by the class the library picks for it and by the general class.
      // When these are the same class it is listed once, or the whole sweep would run twice.
      std::vector<TImagingCanvasClass> classes = {best};
      if (best != &TImagingCanvas::StaticClass()) classes.push_back(&TImagingCanvas::StaticClass());
      for (TImagingCanvasClass cls : classes) {
        SCOPED_TRACE(std::string(cls->ClassName()) + " on " + Name(f) + " " + std::to_string(size.Width) + "x" +
                     std::to_string(size.Height));
        // Declared inside the class loop, so each class starts with a freshly made and filled
        // image, and the guard zones around it show writes that leave the pixel block.
        TGuardedImage target;
        ASSERT_TRUE(target.Create(size.Width, size.Height, f));
        FillPattern(target.Image.Bits, size_t(target.Image.Size), 21);
        if (target.Image.Palette) FillPattern(target.Image.Palette, 256 * sizeof(TPixel32), 22);
        // Read back from the record, so that all later bounds are those of the image as it was
        // made.
        const Integer W = target.Image.Width, H = target.Image.Height;
        // A string serves as a plain byte buffer here. The length is passed explicitly because
        // pixel data may contain zero bytes.
        const std::string pristine(static_cast<const char*>(target.Image.Bits), size_t(target.Image.Size));

        // Sources to blend from: the same format, and 32-bit colour on the
        // fast canvas; each larger than the target on one side.
        TGuardedImage same, argb;
        ASSERT_TRUE(same.Create(W + 1, H, f));
        ASSERT_TRUE(argb.Create(W, H + 2, ifA8R8G8B8));
        FillPattern(same.Image.Bits, size_t(same.Image.Size), 23);
        if (same.Image.Palette) FillPattern(same.Image.Palette, 256 * sizeof(TPixel32), 24);
        FillPattern(argb.Image.Bits, size_t(argb.Image.Size), 25);
        const std::string sameBefore(static_cast<const char*>(same.Image.Bits), size_t(same.Image.Size));
        const std::string argbBefore(static_cast<const char*>(argb.Image.Bits), size_t(argb.Image.Size));

        TImagingCanvas* canvas = nullptr;
        TImagingCanvas* fromSame = nullptr;
        TImagingCanvas* fromArgb = nullptr;
        // Creation has to succeed, not merely refuse in an orderly way: everything below calls
        // through this pointer.
        ASSERT_TRUE(Sound([&] { canvas = CreateCanvas(cls, &target.Image); }, [] { return std::string("CreateCanvas"); }));
        fromSame = CreateCanvas(cls, &same.Image);
        fromArgb = CreateCanvas(FindBestCanvasForImage(ifA8R8G8B8), &argb.Image);

        const std::vector<Integer> xs = Positions(W), ys = Positions(H);
        std::vector<std::pair<Integer, Integer>> ends;
        // Six x values by five y values give 30 end points, so each pen draws 30 * 30 = 900 lines,
        // including lines of one point and lines with both ends outside on the same side. On a
        // side of 1 the values 0 and W - 1 coincide.
        for (Integer x : {Lo, -1, 0, W - 1, W, Hi})
          for (Integer y : {Lo, -1, 0, H - 1, Hi}) ends.push_back({x, y});

        for (const TRect& clip : Clips(W, H)) {
          const TArea area = Drawable(clip, W, H);
          const std::string clipText = "clip " + Text(clip);
          // One batch of calls under the clip, from the pristine pixels;
          // then nothing outside the drawable part may differ.
          auto batch = [&](const char* What, auto&& Calls) {
            // Each batch has to start from the pristine pixels, because the check afterwards
            // compares with them: what an earlier batch, another clip or Clear had drawn would
            // otherwise be reported as a write outside this clip.
            std::memcpy(target.Image.Bits, pristine.data(), pristine.size());
            canvas->ClipRect = clip;
            Calls();
            // A failed ASSERT returns from this lambda only, so the remaining checks of the batch
            // are skipped and the sweep goes on with the next batch.
            ASSERT_TRUE(target.GuardsIntact()) << What << " " << clipText << " wrote outside the image";
            ASSERT_TRUE(same.GuardsIntact() && argb.GuardsIntact()) << What << " " << clipText;
            ASSERT_TRUE(OutsideUnchanged(target.Image, pristine, area)) << What << " " << clipText
                                                                        << " wrote outside the clip";
            // Blending may only read its source. When the canvas blends from itself, its own
            // pixels are covered by the clip check above instead.
            ASSERT_EQ(sameBefore, std::string(static_cast<const char*>(same.Image.Bits), sameBefore.size()))
                << What << " changed a source";
            ASSERT_EQ(argbBefore, std::string(static_cast<const char*>(argb.Image.Bits), argbBefore.size()))
                << What << " changed a source";
          };
          // Yields true when the call went through and false when it was refused with the
          // library's error. The loops accept either and drop the result, except where a refusal
          // is required.
          auto call = [&](auto&& Call, auto&& Describe) {
            return Sound(Call, [&] { return Describe() + " " + clipText; });
          };

          batch("pixels", [&] {
            for (Integer x : xs)
              for (Integer y : ys) {
                // Measured against the image, not the clip: a pixel inside the image but outside
                // the clip is read too, with no demand on its value.
                const bool inImage = x >= 0 && y >= 0 && x < W && y < H;
                auto what = [&] { return "pixel " + std::to_string(x) + "," + std::to_string(y); };
                // Both start as ones so that the zeros expected outside the image must come from
                // the call. A read that refused would leave the ones in place and fail the check.
                TPixel32 p{1, 1, 1, 1};
                TPixelFloat pf{1, 1, 1, 1};
                call([&] { p = canvas->GetPixel32(x, y); }, what);
                call([&] { pf = canvas->GetPixelFloat(x, y); }, what);
                if (!inImage) {
                  EXPECT_EQ(p, TPixel32{}) << what();
                  EXPECT_TRUE(pf == TPixelFloat{}) << what();
                }
                // Writes go to outside positions as well. Whether they stayed within the clip and
                // the image is judged once, at the end of the batch.
                for (const TPixel32& c : Colors32) call([&] { canvas->SetPixel32(x, y, c); }, what);
                for (const TPixelFloat& c : FloatColors) call([&] { canvas->SetPixelFloat(x, y, c); }, what);
              }
          });

          batch("pens and lines", [&] {
            size_t k = 0;
            for (Integer width : penWidths)
              for (Integer style : styles) {
                canvas->PenWidth = width;
                canvas->PenStyle = TPenStyle(style);
                // Seven colours against six styles: the index is 6 * width index + style index,
                // modulo 7, so over the seven widths each style meets every colour once. Style 0,
                // for example, gets colours 0, 6, 5, 4, 3, 2, 1.
                const TPixelFloat& c = FloatColors[k++ % std::size(FloatColors)];
                call([&] { canvas->SetPenColorFP(c); }, [] { return std::string("SetPenColorFP"); });
                auto what = [&] { return "pen " + std::to_string(width) + " style " + std::to_string(style); };
                for (const auto& from : ends)
                  for (const auto& to : ends) {
                    const Integer x1 = from.first, y1 = from.second, x2 = to.first, y2 = to.second;
                    call([&] { canvas->Line(x1, y1, x2, y2); }, [&] {
                      return what() + " Line " + std::to_string(x1) + "," + std::to_string(y1) + " " +
                             std::to_string(x2) + "," + std::to_string(y2);
                    });
                  }
                // The ends a and b run over all pairs, so reversed lines with a > b and lines of a
                // single point are included.
                for (Integer a : xs)
                  for (Integer b : xs)
                    for (Integer y : ys) {
                      call([&] { canvas->HorzLine(a, b, y); }, [&] {
                        return what() + " HorzLine " + std::to_string(a) + "," + std::to_string(b) + " " +
                               std::to_string(y);
                      });
                      // The axes are exchanged here: positions made for the height serve as x, and
                      // those made for the width as the two y ends. On an N x 1 image the line
                      // therefore also runs past the only row.
                      call([&] { canvas->VertLine(y, a, b); }, [&] {
                        return what() + " VertLine " + std::to_string(y) + " " + std::to_string(a) + "," +
                               std::to_string(b);
                      });
                    }
              }
            for (const TPixel32& c : Colors32) {
              // The loop above leaves width Hi and style Hi behind, so both are set back to an
              // ordinary pen for the 32-bit colours.
              canvas->PenWidth = 1;
              canvas->PenStyle = psSolid;
              call([&] { canvas->SetPenColor32(c); }, [] { return std::string("SetPenColor32"); });
              call([&] { canvas->Line(-1, -1, W, H); }, [] { return std::string("Line"); });
            }
          });

          batch("rectangles and spans", [&] {
            size_t k = 0;
            for (Integer style : styles) {
              canvas->FillStyle = TFillStyle(style);
              const TPixelFloat& c = FloatColors[k++ % std::size(FloatColors)];
              call([&] { canvas->SetFillColorFP(c); }, [] { return std::string("SetFillColorFP"); });
              for (const TRect& r : Rects(W, H))
                call([&] { canvas->FillRect(r); },
                     [&] { return "FillRect " + Text(r) + " style " + std::to_string(style); });
            }
            for (const TPixel32& c : Colors32) {
              // The style loop ends on Hi, so the style is set back to solid before the fills in
              // 32-bit colours.
              canvas->FillStyle = fsSolid;
              call([&] { canvas->SetFillColor32(c); }, [] { return std::string("SetFillColor32"); });
              call([&] { canvas->FillRect(TRect{Lo, Lo, Hi, Hi}); }, [] { return std::string("FillRect"); });
            }
            const Integer bpp = GetFormatInfo(f)->BytesPerPixel;
            Byte value[16];
            FillPattern(value, sizeof value, 26);
            for (Integer a : xs)
              for (Integer b : xs)
                for (Integer y : ys)
                  call([&] { canvas->HorzSpan(a, b, y, value, bpp); }, [&] {
                    return "HorzSpan " + std::to_string(a) + "," + std::to_string(b) + " " + std::to_string(y);
                  });
            // A value of another pixel size, or none, is refused.
            for (Integer wrong : {Lo, -1, 0, bpp + 1, 17, Hi}) {
              // Required under every clip, empty ones included, so the size has to be checked
              // before any early return for an empty span. It also has to come before value is
              // read: the buffer has 16 bytes, and a size of 17 or Hi would run past its end.
              EXPECT_FALSE(call([&] { canvas->HorzSpan(0, W, 0, value, wrong); },
                                [&] { return "HorzSpan of " + std::to_string(wrong) + "-byte pixels"; }));
            }
            // The pixel size is right this time, so the missing value alone must cause the
            // refusal, again under every clip.
            EXPECT_FALSE(call([&] { canvas->HorzSpan(0, W, 0, nullptr, bpp); }, [] { return std::string("HorzSpan of nothing"); }));
          });

          batch("inversion and convolution", [&] {
            call([&] { canvas->InvertColors(); }, [] { return std::string("InvertColors"); });
            // 25 entries are enough for the largest size used, 5 x 5; a size of 3 needs only 9 of
            // them. A larger size in the loop below needs longer arrays.
            const Integer ones[25] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
            // Multiplied by channel values and summed, these weights leave the range of an Integer
            // at once, so the sums, the division and the bias are tried on values that overflow 32
            // bits.
            const Integer extremes[25] = {Hi, Lo, Hi, Lo, Hi, Lo, Hi, Lo, Hi, Lo, Hi, Lo, Hi,
                                          Lo, Hi, Lo, Hi, Lo, Hi, Lo, Hi, Lo, Hi, Lo, Hi};
            // The sizes include 2, which has no middle element, and the divisors include 0 and -1,
            // where a plain integer division would fail on zero or overflow on the lowest value.
            for (const Integer* kernel : {ones, extremes})
              for (Integer kernelSize : {Lo, -1, 0, 1, 2, 3, 5})
                for (Integer divisor : {Lo, -1, 0, 1, 9, Hi})
                  for (Integer bias : {Lo, 0, Hi})
                    for (bool clamp : {false, true})
                      call([&] { canvas->ApplyConvolution(kernel, kernelSize, divisor, bias, clamp); }, [&] {
                        return "ApplyConvolution size " + std::to_string(kernelSize) + " divisor " +
                               std::to_string(divisor) + " bias " + std::to_string(bias);
                      });
            // No kernel: nothing for a size of 0 or less, refused otherwise.
            for (Integer kernelSize : {Lo, 0, 1, 3})
              call([&] { canvas->ApplyConvolution(nullptr, kernelSize, 1, 0, true); }, [&] {
                return "ApplyConvolution without a kernel, size " + std::to_string(kernelSize);
              });
          });

          batch("blending", [&] {
            // The last source is the target itself, so source and destination pixels may overlap.
            // The rectangles use sides W + 1 and H + 2, the larger of the two sources' sides on
            // each axis, so they reach the far edge of one source and pass that of the other.
            for (TImagingCanvas* from : {fromSame, fromArgb, canvas})
              for (const TRect& r : Rects(W + 1, H + 2)) {
                for (Integer x : xs)
                  for (Integer y : ys)
                    call([&] { from->DrawAlpha(r, canvas, x, y); }, [&] {
                      return "DrawAlpha " + Text(r) + " to " + std::to_string(x) + "," + std::to_string(y);
                    });
                size_t k = 0;
                for (const TRect& d : Rects(W, H)) {
                  // Twelve destinations over eight filters: for each source rectangle every filter
                  // is used, the first four of them twice.
                  const Integer filter = filters[k++ % filters.size()];
                  call([&] { from->StretchDrawAlpha(r, canvas, d, TStretchFilter(filter)); }, [&] {
                    return "StretchDrawAlpha " + Text(r) + " to " + Text(d) + " filter " + std::to_string(filter);
                  });
                }
              }
          });

          // Clear fills the whole image, whatever the clip.
          std::memcpy(target.Image.Bits, pristine.data(), pristine.size());
          canvas->ClipRect = clip;
          call([&] { canvas->Clear(); }, [] { return std::string("Clear"); });
          // Only the guard zones can be checked here, since any pixel of the image may rightly
          // have changed.
          ASSERT_TRUE(target.GuardsIntact()) << "Clear " << clipText;
        }
        // The canvases were created on the images' records, so they are freed while those images,
        // locals of this loop body, still exist.
        canvas->Free();
        fromSame->Free();
        fromArgb->Free();
      }
    }
}

// Sides past 65536 pixels on both canvas classes: stretched blends to and
// from a row or column of 70000 pixels (16.16 steps), lines and blends far
// along it.
TEST(CanvasSweep, SidesPast65536) {
  // In 16.16 fixed point a position of 70000 is 70000 * 65536 = 4587520000, more than 32 bits
  // hold, while the step of 14000 for shrinking to 5 pixels still fits. An overflow would thus
  // show up along the row, not in the step.
  constexpr Integer N = 70000;
  for (TImagingCanvasClass cls : {&TImagingCanvas::StaticClass(), &TFastARGB32Canvas::StaticClass()})
    for (const TSize size : {TSize{N, 1}, TSize{1, N}}) {
      SCOPED_TRACE(std::string(cls->ClassName()) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      TGuardedImage wide, few;
      ASSERT_TRUE(wide.Create(size.Width, size.Height, ifA8R8G8B8));
      ASSERT_TRUE(few.Create(5, 3, ifA8R8G8B8));
      FillPattern(wide.Image.Bits, size_t(wide.Image.Size), 41);
      FillPattern(few.Image.Bits, size_t(few.Image.Size), 42);
      TImagingCanvas* big = CreateCanvas(cls, &wide.Image);
      TImagingCanvas* small = CreateCanvas(cls, &few.Image);
      const TRect all{0, 0, size.Width, size.Height};
      for (Integer filter : {Integer(sfNearest), Integer(sfBilinear), Integer(sfBicubic), Integer(sfLanczos)}) {
        auto what = [&] { return "filter " + std::to_string(filter); };
        // These calls must go through, unlike in the sweep above, where a refusal is accepted as
        // well.
        EXPECT_TRUE(Sound([&] { big->StretchDrawAlpha(all, small, TRect{0, 0, 5, 3}, TStretchFilter(filter)); }, what));
        EXPECT_TRUE(Sound([&] { small->StretchDrawAlpha(TRect{0, 0, 5, 3}, big, all, TStretchFilter(filter)); }, what));
        // One side of the image is a single pixel, so a source starting at 65530 on both axes lies
        // wholly outside. The call still has to return normally, with the same canvas as source
        // and target.
        EXPECT_TRUE(Sound([&] { big->StretchDrawAlpha(TRect{65530, 65530, N, N}, big, TRect{0, 0, 9, 9},
                                                      TStretchFilter(filter)); }, what));
      }
      for (Integer width : {1, 3, Hi}) {
        big->PenWidth = width;
        EXPECT_TRUE(Sound([&] { big->Line(0, 0, size.Width - 1, size.Height - 1); }, [] { return std::string("Line"); }));
        // Both ends lie outside the image and each axis spans 65537 pixels. The product of the
        // two, 4295098369, no longer fits 32 bits.
        EXPECT_TRUE(Sound([&] { big->Line(65536, -1, -1, 65536); }, [] { return std::string("Line"); }));
      }
      EXPECT_TRUE(Sound([&] { big->DrawAlpha(all, big, 65535, 65535); }, [] { return std::string("DrawAlpha"); }));
      // Along the long side the five or three source pixels reach past 70000 and must be cut off.
      // On the other axis 69998 is far outside, so nothing is drawn and the call still succeeds.
      EXPECT_TRUE(Sound([&] { small->DrawAlpha(TRect{0, 0, 5, 3}, big, 69998, 69998); }, [] { return std::string("DrawAlpha"); }));
      EXPECT_TRUE(wide.GuardsIntact() && few.GuardsIntact());
      big->Free();
      small->Free();
    }
}

// A canvas bound to no image, or to an image that changed behind it,
// refuses every method with its error rather than drawing through a stale
// pointer.
TEST(CanvasSweep, UnboundOrStaleCanvasesRefuse) {
  for (TImagingCanvasClass cls : {&TImagingCanvas::StaticClass(), &TFastARGB32Canvas::StaticClass()}) {
    SCOPED_TRACE(cls->ClassName());
    TImage image, other;
    ASSERT_TRUE(CreateImage(4, 3, ifA8R8G8B8, image));
    ASSERT_TRUE(CreateImage(2, 2, ifA8R8G8B8, other));
    // Stays bound to its own valid image throughout, so that in a blend between the two canvases
    // only the other one can be the reason for a refusal.
    TImagingCanvas* good = CreateCanvas(cls, &other);
    auto unbound = [&] { return static_cast<TImagingCanvas*>(cls->NewInstance()); };
    // Relies on image being valid on entry, which holds as this maker runs before the ones that
    // remake it. Those two release and create the image themselves and so do not depend on what
    // the previous maker left.
    auto released = [&] {
      TImagingCanvas* c = CreateCanvas(cls, &image);
      ReleaseImage(image);
      return c;
    };
    // The record stays at the same address while its size and pixel block change, so a canvas that
    // only checked its pointer to the record would not notice.
    auto resized = [&] {
      ReleaseImage(image);
      EXPECT_TRUE(CreateImage(4, 3, ifA8R8G8B8, image));
      TImagingCanvas* c = CreateCanvas(cls, &image);
      EXPECT_TRUE(ScaleImage(image, 70, 50, sfNearest));
      return c;
    };
    // Width and height stay 4 x 3, but a pixel grows from 4 to 8 bytes. Comparing the sides alone
    // would miss this, and offsets worked out for the old format would be wrong.
    auto converted = [&] {
      ReleaseImage(image);
      EXPECT_TRUE(CreateImage(4, 3, ifA8R8G8B8, image));
      TImagingCanvas* c = CreateCanvas(cls, &image);
      EXPECT_TRUE(ChangeImageFormat(image, ifA16R16G16B16));
      return c;
    };
    // The arguments here and in the calls below suit a 4 x 3 image with 4-byte pixels, so a
    // refusal has to come from the state of the canvas and not from a bad argument.
    const Integer ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Byte value[4] = {};
    for (const auto& kind : {std::pair<const char*, std::function<TImagingCanvas*()>>{"unbound", unbound},
                             {"released", released},
                             {"resized", resized},
                             {"converted", converted}}) {
      const char* how = kind.first;
      const std::function<TImagingCanvas*()>& make = kind.second;
      SCOPED_TRACE(how);
      TImagingCanvas* c = make();
      // The order matters: UpdateCanvasState must stay last, both because it may bind the canvas
      // again and because the loop below recognises it by its position.
      const std::vector<std::function<void()>> calls = {
          [&] { c->GetPixel32(0, 0); },
          [&] { c->GetPixelFloat(0, 0); },
          [&] { c->SetPixel32(0, 0, TPixel32{}); },
          [&] { c->SetPixelFloat(0, 0, TPixelFloat{}); },
          [&] { c->HorzSpan(0, 4, 0, value, 4); },
          [&] { c->HorzLine(0, 4, 0); },
          [&] { c->VertLine(0, 0, 3); },
          [&] { c->Line(0, 0, 3, 2); },
          [&] { c->FillRect(TRect{0, 0, 4, 3}); },
          [&] { c->DrawAlpha(TRect{0, 0, 4, 3}, good, 0, 0); },
          [&] { good->DrawAlpha(TRect{0, 0, 2, 2}, c, 0, 0); },
          [&] { c->StretchDrawAlpha(TRect{0, 0, 4, 3}, good, TRect{0, 0, 2, 2}, sfBilinear); },
          [&] { good->StretchDrawAlpha(TRect{0, 0, 2, 2}, c, TRect{0, 0, 4, 3}, sfNearest); },
          [&] { c->ApplyConvolution(ones, 3, 9, 0, true); },
          [&] { c->InvertColors(); },
          [&] { c->Clear(); },
          [&] { c->UpdateCanvasState(); },
      };
      // Unbound and released canvases go through the whole list, the update included, since there
      // is no valid image for them to bind to.
      for (size_t i = 0; i < calls.size(); ++i) {
        // The resized and converted images are valid: a new update binds
        // the canvas to them again, so it comes last there.
        if (i + 1 == calls.size() && (std::string(how) == "resized" || std::string(how) == "converted")) continue;
        // The number in the message is the position in the list, counted from 0: call 9 blends
        // from the stale canvas, call 10 into it.
        EXPECT_FALSE(Sound(calls[i], [&] { return std::string(how) + " call " + std::to_string(i); }))
            << "call " << i << " went ahead";
      }
      // Refused too: blending into no canvas.
      EXPECT_FALSE(Sound([&] { good->DrawAlpha(TRect{0, 0, 2, 2}, nullptr, 0, 0); }, [] { return std::string("nil"); }));
      // Freed before the next maker releases or remakes the image the canvas was created on.
      c->Free();
    }
    good->Free();
  }
}

}  // namespace
}  // namespace imaging::sweep
