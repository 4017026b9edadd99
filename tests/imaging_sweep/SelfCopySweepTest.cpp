// The imaging sweep over the routines with a source and a destination,
// given one image as both: rectangle copies and stretches of every data
// format, and both canvases' blends onto themselves (the same canvas, and
// a second canvas bound to the same image), with rectangles overlapping in
// every direction, growing and shrinking, under every filter. Each must
// give what the same call gives from a clone of the image taken before it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "imaging/ImagingCanvases.h"
#include "imaging/ImagingFormats.h"
#include "imaging_sweep/ImagingSweepSupport.h"

namespace imaging::sweep {
namespace {

using test::TImage;

// Where the destination lies against the source: each direction by one
// and two pixels, none, and apart.
const std::pair<Integer, Integer> kShifts[] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1}, {1, 1},  {-1, -1},
                                               {1, -1}, {-1, 1}, {2, 1},  {-2, -1}, {0, 0}, {3, 2}};

const Integer kFilters[] = {sfNearest, sfBilinear, sfBicubic, sfLanczos, -1};

// The record and every byte of pixels and palette are the same.
bool SameImage(const TImageData& A, const TImageData& B) {
  const TSnapshot a(A), b(B);
  return A.Width == B.Width && A.Height == B.Height && A.Format == B.Format && A.Size == B.Size &&
         a.Pixels == b.Pixels && a.Palette == b.Palette;
}

// Rectangles of an image W x H: the whole image and the part one pixel in
// from the top-left.
std::vector<TRect> SourceRects(Integer W, Integer H) {
  return {{0, 0, W, H}, {1, 1, W, H}, {0, 0, std::max(1, W - 1), std::max(1, H - 1)}};
}

// A stretch of a source rectangle onto one that overlaps it, growing,
// shrinking and both.
std::vector<std::pair<TRect, TRect>> StretchRects(Integer W, Integer H) {
  return {{{0, 0, W, H}, {1, 1, W + 1, H + 2}},
          {{0, 0, W, H}, {0, 0, std::max(1, W - 1), std::max(1, H / 2)}},
          {{1, 0, W, H}, {0, 1, W, H}},
          {{0, 1, std::max(1, W / 2), H}, {0, 0, W, H}},
          {{0, 0, W, H}, {-1, -1, 2 * W, H}}};
}

Integer Width(const TRect& R) { return R.right - R.left; }
Integer Height(const TRect& R) { return R.bottom - R.top; }

std::string Describe(const TRect& R, Integer DX, Integer DY) {
  return Text(R) + " moved by " + std::to_string(DX) + "," + std::to_string(DY);
}

class SelfCopySweepShard : public testing::TestWithParam<Integer> {};

INSTANTIATE_TEST_SUITE_P(Formats, SelfCopySweepShard, testing::Range(0, Shards));

TEST_P(SelfCopySweepShard, CopiesAndStretchesInsideOneImage) {
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TSize size : {TSize{5, 4}, TSize{7, 1}, TSize{1, 3}}) {
      SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      TImage pristine;
      ASSERT_TRUE(MakePatterned(size.Width, size.Height, f, 41, pristine));
      const Integer W = pristine.Width, H = pristine.Height;
      // The call on the image itself against the call from a clone.
      auto compare = [&](const std::string& What, auto&& Call) {
        TImage image, expected, clone;
        ASSERT_TRUE(CloneImage(pristine, image));
        ASSERT_TRUE(CloneImage(pristine, expected));
        ASSERT_TRUE(CloneImage(pristine, clone));
        bool itself = false, fromClone = false;
        const bool done = Sound([&] { itself = Call(image, image); }, [&] { return What; });
        EXPECT_EQ(Sound([&] { fromClone = Call(clone, expected); }, [&] { return What + " from a clone"; }), done)
            << What;
        EXPECT_EQ(itself, fromClone) << What;
        EXPECT_TRUE(SameImage(image, expected)) << What << " differs from the same call from a clone";
      };
      // (Named copies, not structured bindings: the calls' lambdas capture
      // them.)
      for (const TRect& r : SourceRects(W, H))
        for (const auto& shift : kShifts) {
          const Integer dx = shift.first, dy = shift.second;
          compare("CopyImageRect " + Describe(r, dx, dy), [&](const TImageData& Src, TImageData& Dst) {
            return CopyImageRect(Src, r.left, r.top, Width(r), Height(r), Dst, r.left + dx, r.top + dy);
          });
        }
      for (const auto& stretch : StretchRects(W, H))
        for (Integer filter : kFilters) {
          const TRect from = stretch.first, to = stretch.second;
          compare("StretchImageRect " + Text(from) + " onto " + Text(to) + " filter " + std::to_string(filter),
                  [&](const TImageData& Src, TImageData& Dst) {
                    return StretchImageRect(Src, from.left, from.top, Width(from), Height(from), Dst,
                                            to.left, to.top, Width(to), Height(to), TStretchFilter(filter));
                  });
        }
    }
}

// Formats a canvas class draws on, of one shard.
std::vector<TImageDataFormat> CanvasFormats(Integer Shard, TImagingCanvasClass Class) {
  TImagingCanvas* probe = static_cast<TImagingCanvas*>(Class->NewInstance(nullptr));
  const TImageFormats supported = probe->GetSupportedFormats();
  probe->Free();
  std::vector<TImageDataFormat> formats;
  for (TImageDataFormat f : FormatsOfShard(Shard))
    if (supported.Contains(f)) formats.push_back(f);
  return formats;
}

TEST_P(SelfCopySweepShard, CanvasBlendsOntoTheirOwnImage) {
  for (TImagingCanvasClass cls : {&TImagingCanvas::StaticClass(), &TFastARGB32Canvas::StaticClass()})
    for (TImageDataFormat f : CanvasFormats(GetParam(), cls)) {
      SCOPED_TRACE(std::string(cls->ClassName()) + " on " + Name(f));
      TImage pristine;
      ASSERT_TRUE(MakePatterned(5, 4, f, 43, pristine));
      const Integer W = pristine.Width, H = pristine.Height;
      // Blended by the image's own canvas onto itself, by a second canvas
      // on the same image onto the first, and from a canvas on a clone.
      auto compare = [&](const std::string& What, auto&& Blend) {
        TImage expected, clone;
        ASSERT_TRUE(CloneImage(pristine, expected));
        ASSERT_TRUE(CloneImage(pristine, clone));
        TImagingCanvas* toExpected = CreateCanvas(cls, &expected);
        TImagingCanvas* fromClone = CreateCanvas(cls, &clone);
        // A destination the canvas cannot blend onto (indexed) refuses
        // either way.
        const bool blended = Sound([&] { Blend(fromClone, toExpected); }, [&] { return What + " from a clone"; });
        fromClone->Free();
        toExpected->Free();
        for (bool second : {false, true}) {
          TImage image;
          ASSERT_TRUE(CloneImage(pristine, image));
          TImagingCanvas* canvas = CreateCanvas(cls, &image);
          TImagingCanvas* other = second ? CreateCanvas(cls, &image) : canvas;
          EXPECT_EQ(Sound([&] { Blend(other, canvas); }, [&] { return What; }), blended) << What;
          if (second) other->Free();
          canvas->Free();
          EXPECT_TRUE(SameImage(image, expected))
              << What << (second ? " by a second canvas on the image" : " by the image's own canvas")
              << " differs from the same blend from a clone";
        }
      };
      for (const TRect& r : SourceRects(W, H))
        for (const auto& shift : kShifts) {
          const Integer dx = shift.first, dy = shift.second;
          compare("DrawAlpha " + Describe(r, dx, dy), [&](TImagingCanvas* Src, TImagingCanvas* Dst) {
            Src->DrawAlpha(r, Dst, r.left + dx, r.top + dy);
          });
        }
      for (const auto& stretch : StretchRects(W, H))
        for (Integer filter : kFilters) {
          const TRect from = stretch.first, to = stretch.second;
          compare("StretchDrawAlpha " + Text(from) + " onto " + Text(to) + " filter " + std::to_string(filter),
                  [&](TImagingCanvas* Src, TImagingCanvas* Dst) {
                    Src->StretchDrawAlpha(from, Dst, to, TStretchFilter(filter));
                  });
        }
    }
}

}  // namespace
}  // namespace imaging::sweep
