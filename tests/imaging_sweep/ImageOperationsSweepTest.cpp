// The imaging sweep over the core image routines: image records, copying,
// filling and stretching rectangles, resizing, flipping, mirroring,
// channel swaps, conversion, single pixels and the palette routines, at 0,
// -1, 1, the type's extremes and both ends of each side, with rectangles
// wholly and partly outside, on images 1 x 1, N x 1 and 1 x N of every
// data format and on records of no image. Each call must return or refuse
// with the library's error; where a simple invariant holds it is checked:
// nothing outside the rectangle (or the image) changes, the image stays
// valid, a false result changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "imaging/ImagingFormats.h"
#include "imaging_sweep/ImagingSweepSupport.h"

namespace imaging::sweep {
namespace {

using test::TGuardedImage;
using test::TImage;

class ImagingSweepShard : public testing::TestWithParam<Integer> {};

INSTANTIATE_TEST_SUITE_P(Formats, ImagingSweepShard, testing::Range(0, Shards));

// ---------------------------------------------------------------------------
// The clipping routines against a 64-bit model.

TEST(ImagingSweep, ClippingRoutinesStayWithinTheirBounds) {
  const std::vector<Integer> values = {Lo, Lo + 1, -5, -1, 0, 1, 3, 5, 8, Hi - 1, Hi};
  const TRect clips[] = {{0, 0, 5, 5}, {2, 2, 3, 3}, {Lo, Lo, Hi, Hi}, {0, 0, 0, 0}, {3, 3, 1, 1}, {-7, -7, -2, -2}};
  for (const TRect& clip : clips)
    for (Integer pos : values)
      for (Integer size : values) {
        Integer x = pos, y = pos, w = size, h = size;
        ClipRectBounds(x, y, w, h, clip);
        const TSpan expected = Intersect(pos, size, clip.left, clip.right);
        if (expected.Empty()) {
          ASSERT_LE(w, 0) << Text(clip) << " " << pos << " " << size;
        } else {
          ASSERT_EQ(x, expected.From) << Text(clip) << " " << pos << " " << size;
          ASSERT_EQ(Int64(x) + w, expected.To) << Text(clip) << " " << pos << " " << size;
        }

        for (Integer dst : values) {
          Integer sx = pos, sy = pos, cw = size, ch = size, dx = dst, dy = dst;
          ClipCopyBounds(sx, sy, cw, ch, dx, dy, 5, 5, clip);
          // Destination pixels that get a source pixel inside both.
          TSpan d = Intersect(dst, size, clip.left, clip.right);
          const TSpan fromSource = Intersect(Int64(dst) - pos, 5, Lo, Int64(Hi) + 1);
          d = {std::max(d.From, fromSource.From), std::min(d.To, fromSource.To)};
          if (d.Empty()) {
            ASSERT_LE(cw, 0) << Text(clip) << " " << pos << " " << size << " " << dst;
          } else {
            ASSERT_EQ(dx, d.From) << Text(clip) << " " << pos << " " << size << " " << dst;
            ASSERT_EQ(Int64(dx) + cw, d.To) << Text(clip) << " " << pos << " " << size << " " << dst;
            ASSERT_EQ(Int64(sx) - dx, Int64(pos) - dst);
          }

          for (Integer dstSize : values) {
            Integer a = pos, b = pos, c = size, e = size, f = dst, g = dst, k = dstSize, l = dstSize;
            ClipStretchBounds(a, b, c, e, f, g, k, l, 5, 5, clip);
            if (c > 0 && k > 0) {
              ASSERT_TRUE(a >= 0 && Int64(a) + c <= 5) << pos << " " << size << " " << dst << " " << dstSize;
              ASSERT_TRUE(f >= clip.left && Int64(f) + k <= clip.right)
                  << Text(clip) << " " << pos << " " << size << " " << dst << " " << dstSize;
            }
          }
        }
      }
  // Sides past the type's range saturate.
  EXPECT_EQ(BoundsToRect(Hi, Lo, Hi, Lo), (TRect{Hi, Lo, Hi, Lo}));
  EXPECT_EQ(BoundsToRect(-1, 1, Lo, Hi), (TRect{-1, 1, Lo, Hi}));
  EXPECT_EQ(BoundsToRect(Lo, Hi, Lo, Hi), (TRect{Lo, Hi, Lo, Hi}));
}

// ---------------------------------------------------------------------------
// Records of no image: every routine says false (or returns nothing) and
// touches no memory.

TEST(ImagingSweep, RecordsOfNoImageAreRefused) {
  std::vector<TImageData> records = {TImageData{}};
  for (TImageDataFormat f : KnownFormats()) {
    records.push_back(TImageData{0, 0, f, 0, nullptr, nullptr});
    records.push_back(TImageData{-1, -1, f, 4, nullptr, nullptr});
    records.push_back(TImageData{Lo, Hi, f, Hi, nullptr, nullptr});
  }
  for (TImageDataFormat f : {Lo, -1, 236, 255, 256, Hi}) records.push_back(TImageData{1, 1, f, 4, nullptr, nullptr});
  TImage good;
  ASSERT_TRUE(CreateImage(3, 2, ifA8R8G8B8, good));
  const Byte color[16] = {};
  for (const TImageData& record : records) {
    SCOPED_TRACE(Name(record.Format) + " " + std::to_string(record.Width) + "x" + std::to_string(record.Height) +
                 " size " + std::to_string(record.Size));
    TImageData r = record;
    auto describe = [] { return std::string("a record of no image"); };
    ASSERT_FALSE(IsImageValid(r));
    bool result = true;
    EXPECT_TRUE(Sound([&] { result = CloneImage(r, r); }, describe));
    EXPECT_FALSE(result);
    TImageData clone{};
    EXPECT_TRUE(Sound([&] { result = CloneImage(r, clone); }, describe));
    EXPECT_FALSE(result);
    for (auto op : {+[](TImageData& I) { return FlipImage(I); }, +[](TImageData& I) { return MirrorImage(I); },
                    +[](TImageData& I) { return ChangeImageFormat(I, ifR8G8B8); },
                    +[](TImageData& I) { return ScaleImage(I, 2, 2, sfBilinear); },
                    +[](TImageData& I) { return SwapImageChannels(I, 0, 2); }}) {
      EXPECT_TRUE(Sound([&] { result = op(r); }, describe));
      EXPECT_FALSE(result);
    }
    EXPECT_TRUE(Sound([&] { result = FillImageRect(r, 0, 0, 1, 1, color); }, describe));
    EXPECT_FALSE(result);
    EXPECT_TRUE(Sound([&] { result = ReplaceImageColor(r, 0, 0, 1, 1, color, color); }, describe));
    EXPECT_FALSE(result);
    EXPECT_TRUE(Sound([&] { result = CopyImageRect(r, 0, 0, 1, 1, good, 0, 0); }, describe));
    EXPECT_FALSE(result);
    EXPECT_TRUE(Sound([&] { result = CopyImageRect(good, 0, 0, 1, 1, r, 0, 0); }, describe));
    EXPECT_FALSE(result);
    EXPECT_TRUE(Sound([&] { result = StretchImageRect(r, 0, 0, 1, 1, good, 0, 0, 2, 2, sfNearest); }, describe));
    EXPECT_FALSE(result);
    EXPECT_TRUE(Sound([&] { result = StretchImageRect(good, 0, 0, 1, 1, r, 0, 0, 2, 2, sfNearest); }, describe));
    EXPECT_FALSE(result);
    EXPECT_EQ(std::memcmp(&r, &record, sizeof r), 0);
    // A single pixel of no image reads as zeros and is not written.
    EXPECT_TRUE(Sound([&] { EXPECT_EQ(GetImagePixel32(r, 0, 0), TPixel32{}); }, describe));
    EXPECT_TRUE(Sound([&] { SetImagePixel32(r, 0, 0, TPixel32{1, 2, 3, 4}); }, describe));
    EXPECT_TRUE(Sound([&] { SetImagePixelFloat(r, 0, 0, TPixelFloat{1, 2, 3, 4}); }, describe));
    EXPECT_TRUE(Sound([&] { ReleaseImage(r); }, describe));
    EXPECT_EQ(std::memcmp(&r, &clone, sizeof r), 0);  // zeroed
  }
}

// ---------------------------------------------------------------------------
// Making, cloning and releasing records.

TEST_P(ImagingSweepShard, ImageRecords) {
  const std::vector<Integer> sides = {Lo, -1, 0, 1, 2, 5, 65536, Hi};
  for (TImageDataFormat f : FormatsOfShard(GetParam())) {
    SCOPED_TRACE(Name(f));
    const TDataFormatInfo* info = GetFormatInfo(f);
    for (Integer w : sides)
      for (Integer h : sides) {
        // A size within 32 bits is allocated whatever it is: past 64 MiB
        // the sweep leaves it out (only the time it takes is at stake).
        const Integer predicted = info->PixelsSize(f, w, h);
        if (predicted > (64 << 20)) continue;
        TImage image;
        bool made = false;
        ASSERT_TRUE(Sound([&] { made = CreateImage(w, h, f, image); }, [&] {
          return "CreateImage " + std::to_string(w) + "x" + std::to_string(h);
        }));
        if (!made) {
          const TImageData zero{};
          EXPECT_EQ(std::memcmp(&image, &zero, sizeof(TImageData)), 0) << w << "x" << h;
          continue;
        }
        ASSERT_TRUE(IsImageValid(image)) << w << "x" << h;
        EXPECT_EQ(image.Format, f);
        EXPECT_TRUE(w > 0 && h > 0) << w << "x" << h;
        EXPECT_GE(image.Width, w);
        EXPECT_GE(image.Height, h);
        EXPECT_EQ(image.Palette != nullptr, info->PaletteEntries > 0);
        TImage clone;
        ASSERT_TRUE(CloneImage(image, clone));
        EXPECT_TRUE(TSnapshot(image).Pixels == TSnapshot(clone).Pixels);
        EXPECT_NE(clone.Bits, image.Bits);
      }
  }
}

// ---------------------------------------------------------------------------
// Whole-image operations: flip and mirror (twice gives the image back),
// channel swaps with any channel numbers, resizing to any size with any
// filter.

TEST_P(ImagingSweepShard, WholeImageOperations) {
  const std::vector<Integer> channels = {Lo, -1, 0, 1, 2, 3, 4, Hi};
  const std::vector<Integer> filters = {Lo, -1, sfNearest, sfBilinear, sfBicubic, sfLanczos, 4, Hi};
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TSize size : Sizes) {
      SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      const bool special = IsSpecial(f);
      TImage image;
      ASSERT_TRUE(MakePatterned(size.Width, size.Height, f, uint32_t(f), image));
      const TSnapshot original(image);

      for (auto op : {&FlipImage, &MirrorImage}) {
        bool result = false;
        for (int twice = 0; twice < 2; ++twice)
          ASSERT_TRUE(Sound([&] { result = op(image); }, [&] { return std::string("flip or mirror"); }));
        EXPECT_TRUE(result);
        ASSERT_TRUE(IsImageValid(image));
        // A special format goes through the default format and back, which
        // need not give its bits back.
        if (!special) {
          EXPECT_TRUE(original.Same(image));
        }
      }

      for (Integer a : channels)
        for (Integer b : channels) {
          TImage work;
          ASSERT_TRUE(CloneImage(image, work));
          const TSnapshot before(work);
          bool result = false;
          ASSERT_TRUE(Sound([&] { result = SwapImageChannels(work, a, b); },
                            [&] { return "SwapImageChannels " + std::to_string(a) + "," + std::to_string(b); }));
          ASSERT_TRUE(IsImageValid(work));
          EXPECT_EQ(work.Width, before.Record.Width);
          EXPECT_EQ(work.Format, f);
          const bool known = a >= 0 && a <= 3 && b >= 0 && b <= 3 && a != b;
          if (!known) {
            EXPECT_FALSE(result) << a << "," << b;
            EXPECT_TRUE(before.Same(work)) << a << "," << b;
          }
          // Swapping twice gives the pixels back where each of the four
          // channels has bits of its own (gray formats hold one level for
          // three, formats without alpha or with unused bits drop what is
          // swapped into them, floats their NaN payloads).
          const TDataFormatInfo* info = GetFormatInfo(f);
          if (result && !special && (info->IsIndexed || (info->ChannelCount == 4 && !info->IsFloat &&
                                                         !info->HasGray && !info->IsPacked))) {
            SwapImageChannels(work, a, b);
            EXPECT_TRUE(before.Same(work)) << a << "," << b;
          }
        }

      const std::vector<Integer> sides = {Lo, -1, 0, 1, 2, size.Width + 3, Hi};
      for (Integer w : sides)
        for (Integer h : sides) {
          if (GetFormatInfo(f)->PixelsSize(f, w, h) > (1 << 20)) continue;  // large but legal: slow only
          for (Integer filter : filters) {
            TImage work;
            ASSERT_TRUE(CloneImage(image, work));
            const TSnapshot before(work);
            bool result = false;
            ASSERT_TRUE(Sound([&] { result = ScaleImage(work, w, h, TStretchFilter(filter)); }, [&] {
              return "ScaleImage " + std::to_string(w) + "x" + std::to_string(h) + " filter " + std::to_string(filter);
            }));
            ASSERT_TRUE(IsImageValid(work)) << w << "x" << h << " " << filter;
            EXPECT_EQ(work.Format, f);
            if (result) {
              EXPECT_TRUE(w > 0 && h > 0) << w << "x" << h;
              // Block formats round their sides up to whole blocks.
              EXPECT_TRUE(special ? work.Width >= w && work.Height >= h : work.Width == w && work.Height == h)
                  << w << "x" << h << " gave " << work.Width << "x" << work.Height;
              EXPECT_EQ(work.Palette != nullptr, GetFormatInfo(f)->PaletteEntries > 0);
            } else {
              EXPECT_TRUE(before.Same(work)) << w << "x" << h << " " << filter;
            }
          }
        }
    }
}

// ---------------------------------------------------------------------------
// Conversion to every id, known or not.

TEST_P(ImagingSweepShard, ConversionsToEveryId) {
  std::vector<TImageDataFormat> targets = {Lo, -1, 256, Hi};
  for (TImageDataFormat id = 0; id <= 255; ++id) targets.push_back(id);
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TSize size : Sizes) {
      SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      TImage original;
      ASSERT_TRUE(MakePatterned(size.Width, size.Height, f, uint32_t(f) * 7, original));
      for (TImageDataFormat target : targets) {
        TImage work;
        ASSERT_TRUE(CloneImage(original, work));
        const TSnapshot before(work);
        bool result = false;
        ASSERT_TRUE(
            Sound([&] { result = ChangeImageFormat(work, target); }, [&] { return "ChangeImageFormat to " + Name(target); }));
        const TImageDataFormat expected = target == ifDefault ? DefaultImageFormat : target;
        if (result) {
          ASSERT_TRUE(IsImageValid(work)) << Name(target);
          EXPECT_EQ(work.Format, expected);
          EXPECT_EQ(work.Palette != nullptr, GetFormatInfo(expected)->PaletteEntries > 0) << Name(target);
        } else {
          EXPECT_TRUE(before.Same(work)) << Name(target);
          EXPECT_EQ(GetFormatInfo(expected), nullptr) << Name(target) << " refused";
        }
      }
    }
}

// ---------------------------------------------------------------------------
// Rectangles within one format. Fill and colour replacement, copying and
// stretching between two images of the format, with each side's position
// and extent run over the boundary values: along x (y whole), along y (x
// whole) and on both at once. Ordinary formats sit between guard zones:
// nothing outside the rectangle changes and a copied pixel is its source
// pixel. Special formats are re-encoded whole by design, so only their
// validity is checked.

struct TAxisCase {
  Integer Pos, Size;
};

// The (x, w), (y, h) pairs of the sweep for an image of W x H.
std::vector<std::pair<TAxisCase, TAxisCase>> RectangleCases(Integer W, Integer H) {
  std::vector<std::pair<TAxisCase, TAxisCase>> cases;
  for (Integer p : Positions(W))
    for (Integer s : Extents(W)) cases.push_back({{p, s}, {0, H}});
  for (Integer p : Positions(H))
    for (Integer s : Extents(H)) cases.push_back({{0, W}, {p, s}});
  for (Integer p : Positions(std::max(W, H)))
    for (Integer s : Extents(std::max(W, H))) cases.push_back({{p, s}, {p, s}});
  return cases;
}

// A pixel's bytes of an ordinary image.
const Byte* PixelOf(const TImageData& Image, Int64 X, Int64 Y) {
  const Integer bpp = GetFormatInfo(Image.Format)->BytesPerPixel;
  return static_cast<const Byte*>(Image.Bits) + (size_t(Y) * size_t(Image.Width) + size_t(X)) * size_t(bpp);
}

// Every pixel outside Inside (x and y spans) as in Before.
bool OutsideUnchanged(const TImageData& Image, const TSnapshot& Before, TSpan X, TSpan Y) {
  const Integer bpp = GetFormatInfo(Image.Format)->BytesPerPixel;
  for (Integer y = 0; y < Image.Height; ++y)
    for (Integer x = 0; x < Image.Width; ++x) {
      if (X.Contains(x) && Y.Contains(y)) continue;
      const size_t at = (size_t(y) * size_t(Image.Width) + size_t(x)) * size_t(bpp);
      if (std::memcmp(static_cast<const Byte*>(Image.Bits) + at, Before.Pixels.data() + at, size_t(bpp)) != 0)
        return false;
    }
  return true;
}

// An image of the sweep: between guard zones for an ordinary format, made
// by the library for a special one (which operations reallocate).
struct TSweepImage {
  TGuardedImage Guarded;
  TImage Made;
  bool Special = false;
  TImageData& Image() { return Special ? static_cast<TImageData&>(Made) : Guarded.Image; }
  bool Create(Integer W, Integer H, TImageDataFormat F, uint32_t Seed) {
    Special = IsSpecial(F);
    if (Special) return MakePatterned(W, H, F, Seed, Made);
    if (!Guarded.Create(W, H, F)) return false;
    FillPattern(Guarded.Image.Bits, size_t(Guarded.Image.Size), Seed);
    if (Guarded.Image.Palette) FillPattern(Guarded.Image.Palette, 256 * sizeof(TPixel32), Seed + 1);
    return true;
  }
  bool Intact() const { return Special || Guarded.GuardsIntact(); }
};

TEST_P(ImagingSweepShard, RectanglesWithinAFormat) {
  const std::vector<Integer> filters = {sfNearest, sfBilinear, sfBicubic, sfLanczos, -1, Hi, Lo};
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TSize size : Sizes) {
      SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      TSweepImage target, source, other;
      ASSERT_TRUE(target.Create(size.Width, size.Height, f, 1));
      ASSERT_TRUE(source.Create(size.Width, size.Height, f, 2));
      ASSERT_TRUE(other.Create(size.Width + 2, size.Height + 1, f, 3));
      TImageData& dst = target.Image();
      const Integer W = dst.Width, H = dst.Height;
      const bool special = target.Special;
      const Integer bpp = special ? 4 : GetFormatInfo(f)->BytesPerPixel;
      Byte color[16];
      FillPattern(color, sizeof color, 99);

      auto check = [&](const TSnapshot& before, TSpan x, TSpan y, bool result, const std::string& what) {
        ASSERT_TRUE(target.Intact()) << what;
        ASSERT_TRUE(IsImageValid(dst)) << what;
        ASSERT_EQ(dst.Width, W) << what;
        ASSERT_EQ(dst.Format, f) << what;
        if (!result) {
          EXPECT_TRUE(before.Same(dst)) << what << " refused but changed the image";
          return;
        }
        if (!special) {
          EXPECT_TRUE(OutsideUnchanged(dst, before, x, y)) << what << " wrote outside its rectangle";
        }
      };

      // (Named copies, not structured bindings: the calls' lambdas capture
      // them.)
      for (const auto& rectangle : RectangleCases(W, H)) {
        const TAxisCase ax = rectangle.first, ay = rectangle.second;
        const TSpan x = Intersect(ax.Pos, ax.Size, 0, W), y = Intersect(ay.Pos, ay.Size, 0, H);
        const std::string rect = std::to_string(ax.Pos) + "," + std::to_string(ay.Pos) + " " +
                                 std::to_string(ax.Size) + "x" + std::to_string(ay.Size);
        {
          const TSnapshot before(dst);
          bool result = false;
          ASSERT_TRUE(Sound([&] { result = FillImageRect(dst, ax.Pos, ay.Pos, ax.Size, ay.Size, color); },
                            [&] { return "FillImageRect " + rect; }));
          EXPECT_EQ(result, !x.Empty() && !y.Empty()) << "FillImageRect " << rect;
          check(before, x, y, result, "FillImageRect " + rect);
          if (result && !special) {
            for (Int64 py = y.From; py < y.To; ++py)
              for (Int64 px = x.From; px < x.To; ++px)
                ASSERT_EQ(std::memcmp(PixelOf(dst, px, py), color, size_t(bpp)), 0) << rect;
          }
        }
        {
          const TSnapshot before(dst);
          Byte old[16] = {};
          if (!special) std::memcpy(old, PixelOf(dst, W - 1, H - 1), size_t(bpp));
          bool result = false;
          ASSERT_TRUE(Sound([&] { result = ReplaceImageColor(dst, ax.Pos, ay.Pos, ax.Size, ay.Size, old, color); },
                            [&] { return "ReplaceImageColor " + rect; }));
          EXPECT_EQ(result, !x.Empty() && !y.Empty()) << "ReplaceImageColor " << rect;
          check(before, x, y, result, "ReplaceImageColor " + rect);
        }
        // Copies from a source of the same size and of a larger one, to
        // each position along the varied axis.
        for (TSweepImage* from : {&source, &other}) {
          const TImageData& src = from->Image();
          const TSnapshot sourceBefore(src);
          const bool alongX = ay.Pos == 0 && ay.Size == H && !(ax.Pos == 0 && ax.Size == W);
          for (Integer d : Positions(alongX ? W : H)) {
            const Integer dx = alongX ? d : 0, dy = alongX ? 0 : d;
            // What the destination receives: inside the rectangle at the
            // destination, inside the destination, from inside the source.
            auto span = [](Int64 SrcPos, Int64 Size, Int64 DstPos, Int64 DstSide, Int64 SrcSide) {
              TSpan s = Intersect(DstPos, Size, 0, DstSide);
              const TSpan fromSource = Intersect(DstPos - SrcPos, SrcSide, std::numeric_limits<Int64>::min() / 2,
                                                 std::numeric_limits<Int64>::max() / 2);
              s = {std::max(s.From, fromSource.From), std::min(s.To, fromSource.To)};
              return s.Empty() ? TSpan{} : s;
            };
            const TSpan cx = span(ax.Pos, ax.Size, dx, W, src.Width), cy = span(ay.Pos, ay.Size, dy, H, src.Height);
            const std::string what = "CopyImageRect " + rect + " to " + std::to_string(dx) + "," + std::to_string(dy) +
                                     " from " + std::to_string(src.Width) + "x" + std::to_string(src.Height);
            const TSnapshot before(dst);
            bool result = false;
            ASSERT_TRUE(Sound([&] { result = CopyImageRect(src, ax.Pos, ay.Pos, ax.Size, ay.Size, dst, dx, dy); },
                              [&] { return what; }));
            EXPECT_EQ(result, !cx.Empty() && !cy.Empty()) << what;
            check(before, cx, cy, result, what);
            ASSERT_TRUE(from->Intact()) << what;
            ASSERT_TRUE(sourceBefore.Same(src)) << what << " changed its source";
            if (result && !special) {
              for (Int64 py = cy.From; py < cy.To; ++py)
                for (Int64 px = cx.From; px < cx.To; ++px)
                  ASSERT_EQ(std::memcmp(PixelOf(dst, px, py), PixelOf(src, px - dx + ax.Pos, py - dy + ay.Pos),
                                        size_t(bpp)),
                            0)
                      << what << " at " << px << "," << py;
            }
          }
          // Stretches of the rectangle into rectangles inside, around, past
          // and far from the destination.
          const TAxisCase stretchTo[][2] = {
              {{0, W}, {0, H}},   {{-1, W + 2}, {-1, H + 2}}, {{1, W}, {0, H}},      {{Lo, Hi}, {Lo, Hi}},
              {{0, Hi}, {0, 1}},  {{Hi, 1}, {Hi, 1}},         {{0, -1}, {0, -1}},    {{0, 2 * W + 1}, {0, 2 * H + 1}},
              {{W - 1, 1}, {H - 1, 1}}, {{Lo, 2}, {0, H}},   {{-W, 3 * W}, {0, H}}, {{0, W}, {Hi, Lo}}};
          size_t n = 0;
          for (const auto& to : stretchTo) {
            const TAxisCase bx = to[0], by = to[1];
            const Integer filter = filters[n++ % filters.size()];
            const TSpan sx = Intersect(bx.Pos, bx.Size, 0, W), sy = Intersect(by.Pos, by.Size, 0, H);
            const TSnapshot before(dst);
            bool result = false;
            ASSERT_TRUE(Sound(
                [&] {
                  result = StretchImageRect(src, ax.Pos, ay.Pos, ax.Size, ay.Size, dst, bx.Pos, by.Pos, bx.Size,
                                            by.Size, TStretchFilter(filter));
                },
                [&] {
                  return "StretchImageRect " + rect + " to " + std::to_string(bx.Pos) + "," + std::to_string(by.Pos) +
                         " " + std::to_string(bx.Size) + "x" + std::to_string(by.Size) + " filter " +
                         std::to_string(filter);
                }));
            check(before, sx, sy, result, "StretchImageRect " + rect + " filter " + std::to_string(filter));
            ASSERT_TRUE(from->Intact());
            ASSERT_TRUE(sourceBefore.Same(src)) << "StretchImageRect changed its source";
          }
        }
      }
    }
}

// ---------------------------------------------------------------------------
// Copies and stretches from every format into every format, with a few
// rectangles: inside, partly outside, from the type's extremes.

TEST_P(ImagingSweepShard, RectanglesAcrossFormats) {
  const std::array<std::array<Integer, 4>, 6> rects = {
      {{0, 0, Hi, Hi}, {-1, -1, 3, 2}, {Lo, Lo, Hi, Hi}, {1, 0, 1, 1}, {Hi, Hi, Lo, Lo}, {0, 0, 2, 1}}};
  const std::vector<TImageDataFormat> all = KnownFormats();
  for (TImageDataFormat f : FormatsOfShard(GetParam())) {
    SCOPED_TRACE(Name(f));
    TSweepImage source;
    ASSERT_TRUE(source.Create(7, 1, f, 5));
    const TSnapshot sourceBefore(source.Image());
    for (TImageDataFormat g : all) {
      TSweepImage target;
      ASSERT_TRUE(target.Create(3, 2, g, 6));
      TImageData& dst = target.Image();
      for (const auto& r : rects)
        for (Integer filter : {sfNearest, sfBicubic}) {
          const std::string what = "into " + Name(g) + " rect " + std::to_string(r[0]) + "," + std::to_string(r[1]) +
                                   " " + std::to_string(r[2]) + "x" + std::to_string(r[3]);
          const TSnapshot before(dst);
          bool result = false;
          ASSERT_TRUE(Sound([&] { result = CopyImageRect(source.Image(), r[0], r[1], r[2], r[3], dst, r[1], r[0]); },
                            [&] { return "CopyImageRect " + what; }));
          ASSERT_TRUE(target.Intact()) << what;
          ASSERT_TRUE(IsImageValid(dst)) << what;
          if (!result) {
            EXPECT_TRUE(before.Same(dst)) << what;
          }
          ASSERT_TRUE(Sound(
              [&] {
                result = StretchImageRect(source.Image(), r[0], r[1], r[2], r[3], dst, r[1], r[0], r[3], r[2],
                                          TStretchFilter(filter));
              },
              [&] { return "StretchImageRect " + what; }));
          ASSERT_TRUE(target.Intact()) << what;
          ASSERT_TRUE(IsImageValid(dst)) << what;
          ASSERT_EQ(dst.Format, g);
          ASSERT_TRUE(source.Intact());
          ASSERT_TRUE(sourceBefore.Same(source.Image())) << what;
        }
    }
  }
}

// ---------------------------------------------------------------------------
// Sides past 65536 pixels, where 16.16 fixed-point steps and 16-bit
// products would overflow: resizing, copying and stretching a row (and a
// column) of 70000 pixels to and from a few, with every filter.

TEST_P(ImagingSweepShard, SidesPast65536) {
  constexpr Integer N = 70000;
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TSize size : {TSize{N, 1}, TSize{1, N}}) {
      SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      TSweepImage big, small;
      ASSERT_TRUE(big.Create(size.Width, size.Height, f, 31));
      ASSERT_TRUE(small.Create(5, 3, f, 32));
      TImageData& wide = big.Image();
      TImageData& few = small.Image();
      const bool alongX = size.Width == N;
      for (Integer filter : {Integer(sfNearest), Integer(sfBilinear), Integer(sfBicubic), Integer(sfLanczos), 7}) {
        auto what = [&] { return "filter " + std::to_string(filter); };
        bool result = false;
        // Down to a few pixels and back up, into both images.
        ASSERT_TRUE(Sound([&] { result = StretchImageRect(wide, 0, 0, wide.Width, wide.Height, few, 0, 0, 5, 3,
                                                          TStretchFilter(filter)); }, what));
        EXPECT_TRUE(result);
        ASSERT_TRUE(Sound([&] { result = StretchImageRect(few, 0, 0, 5, 3, wide, 1, 1, wide.Width - 2,
                                                          wide.Height - 2, TStretchFilter(filter)); }, what));
        ASSERT_TRUE(Sound([&] { result = StretchImageRect(wide, alongX ? 65530 : 0, alongX ? 0 : 65530,
                                                          alongX ? 4000 : wide.Width, alongX ? wide.Height : 4000,
                                                          wide, 0, 0, alongX ? 9 : wide.Width,
                                                          alongX ? wide.Height : 9, TStretchFilter(filter)); }, what));
        ASSERT_TRUE(big.Intact() && small.Intact()) << what();
        ASSERT_TRUE(IsImageValid(wide) && IsImageValid(few)) << what();
        TImage copy;
        ASSERT_TRUE(CloneImage(wide, copy));
        ASSERT_TRUE(Sound([&] { result = ScaleImage(copy, alongX ? 3 : 1, alongX ? 1 : 3, TStretchFilter(filter)); },
                          what));
        ASSERT_TRUE(IsImageValid(copy)) << what();
        ASSERT_TRUE(Sound([&] { result = ScaleImage(copy, alongX ? N + 3 : 2, alongX ? 2 : N + 3,
                                                    TStretchFilter(filter)); }, what));
        ASSERT_TRUE(IsImageValid(copy)) << what();
      }
      bool result = false;
      ASSERT_TRUE(Sound([&] { result = CopyImageRect(wide, 65535, 65535, Hi, Hi, wide, 0, 0); },
                        [] { return std::string("CopyImageRect"); }));
      ASSERT_TRUE(Sound([&] { result = FlipImage(wide) && MirrorImage(wide); }, [] { return std::string("flip"); }));
      ASSERT_TRUE(big.Intact());
      ASSERT_TRUE(IsImageValid(wide));
    }
}

// ---------------------------------------------------------------------------
// Single pixels at every boundary position: inside they are read and
// written, outside they read as zeros and nothing is written.

TEST_P(ImagingSweepShard, SinglePixels) {
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TSize size : Sizes) {
      SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      TSweepImage target;
      ASSERT_TRUE(target.Create(size.Width, size.Height, f, 8));
      TImageData& image = target.Image();
      for (Integer x : Positions(image.Width))
        for (Integer y : Positions(image.Height)) {
          const bool inside = x >= 0 && y >= 0 && x < image.Width && y < image.Height;
          const TSnapshot before(image);
          auto what = [&] { return "pixel " + std::to_string(x) + "," + std::to_string(y); };
          TPixel32 p32{};
          TPixelFloat pf{};
          ASSERT_TRUE(Sound([&] { p32 = GetImagePixel32(image, x, y); }, what));
          ASSERT_TRUE(Sound([&] { pf = GetImagePixelFloat(image, x, y); }, what));
          if (!inside) {
            EXPECT_EQ(p32, TPixel32{}) << what();
            EXPECT_TRUE(pf == TPixelFloat{}) << what();
          }
          ASSERT_TRUE(Sound([&] { SetImagePixel32(image, x, y, TPixel32{9, 8, 7, 6}); }, what));
          ASSERT_TRUE(Sound([&] { SetImagePixelFloat(image, x, y, TPixelFloat{NAN, -INFINITY, 2, 0.5f}); }, what));
          ASSERT_TRUE(target.Intact()) << what();
          if (!inside || target.Special) {
            EXPECT_TRUE(before.Same(image)) << what();
          }
        }
    }
}

// ---------------------------------------------------------------------------
// The palette routines with entry counts around a 256-entry palette (and
// no palette), any channel numbers and any bit counts: nothing past the
// entries named is written, and bad arguments are refused by the library.

TEST(ImagingSweep, PaletteRoutines) {
  const std::vector<Integer> counts = {Lo, -1, 0, 1, 2, 255, 256};
  const std::vector<Integer> channels = {Lo, -1, 0, 1, 3, 4, Hi};
  const std::vector<Byte> bits = {0, 1, 3, 8, 9, 255};
  constexpr size_t Guard = 64;
  std::vector<TPixel32> block(Guard + 256 + Guard);
  TPixel32* palette = block.data() + Guard;
  auto reset = [&] { FillPattern(block.data(), block.size() * sizeof(TPixel32), 17); };
  reset();
  const std::vector<TPixel32> pristine = block;
  // Entries from Count on (and the guards) as they were.
  auto untouchedFrom = [&](Integer Count) {
    const size_t from = Guard + size_t(std::clamp<Integer>(Count, 0, 256));
    for (size_t i = 0; i < block.size(); ++i)
      if ((i < Guard || i >= from) && !(block[i] == pristine[i])) return false;
    return true;
  };
  for (Integer count : counts) {
    for (TPixel32* p : {palette, static_cast<TPixel32*>(nullptr)}) {
      const std::string what = std::to_string(count) + (p ? " entries" : " entries of no palette");
      Integer found = 0;
      ASSERT_TRUE(Sound([&] { found = FindPaletteColor(p, count, TPixel32{1, 2, 3, 4}); },
                        [&] { return "FindPaletteColor " + what; }));
      if (p && count > 0) {
        EXPECT_TRUE(found >= 0 && found < count) << what;
      } else {
        EXPECT_EQ(found, -1) << what;
      }
      reset();
      Sound([&] { FillGrayscalePalette(p, count); }, [&] { return "FillGrayscalePalette " + what; });
      EXPECT_TRUE(untouchedFrom(count)) << "FillGrayscalePalette " << what;
      for (Byte r : bits)
        for (Byte g : bits)
          for (Byte b : bits) {
            reset();
            Sound([&] { FillCustomPalette(p, count, r, g, b, 200); },
                  [&] { return "FillCustomPalette " + what + " bits " + std::to_string(r) + std::to_string(g) + std::to_string(b); });
            ASSERT_TRUE(untouchedFrom(count)) << "FillCustomPalette " << what << " " << int(r) << int(g) << int(b);
          }
      for (Integer a : channels)
        for (Integer c : channels) {
          reset();
          Sound([&] { SwapPaletteChannels(p, count, a, c); },
                [&] { return "SwapPaletteChannels " + what + " " + std::to_string(a) + "," + std::to_string(c); });
          ASSERT_TRUE(untouchedFrom(count)) << "SwapPaletteChannels " << what;
        }
    }
  }
}

}  // namespace
}  // namespace imaging::sweep
