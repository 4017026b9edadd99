// Resampling: the contributor tables, the R8G8B8 path against the generic
// one, and the four filters of the main window against ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "imaging/ImagingFormats.h"
#include "imaging/ImagingTestSupport.h"

namespace imaging {
namespace {

using test::TImage;
using test::TPnm;

struct TExpectedTap {
  Integer Pos;
  Single Weight;
};

void ExpectCluster(const TCluster& cluster, std::initializer_list<TExpectedTap> taps) {
  ASSERT_EQ(cluster.size(), taps.size());
  size_t i = 0;
  for (const TExpectedTap& t : taps) {
    EXPECT_EQ(cluster[i].Pos, t.Pos) << "tap " << i;
    EXPECT_NEAR(cluster[i].Weight, t.Weight, 2e-7) << "tap " << i;
    ++i;
  }
}

TEST(ImagingResample, ContributorTables) {
  const auto table = [](TResampleFilter f, Integer dst, Integer src) {
    return BuildMappingTable(0, dst, 0, src, ResampleFilterRadius(f), ResampleFilterKernel(f));
  };
  // Halving 8 pixels with Triangle: the first pixel folds the tap left of
  // the edge onto pixel 0; interior pixels take 2i - 1 .. 2i + 2.
  const TMappingTable triangle = table(rfTriangle, 4, 8);
  ExpectCluster(triangle[0], {{0, 0.125f}, {0, 0.375f}, {1, 0.375f}, {2, 0.125f}});
  ExpectCluster(triangle[2], {{3, 0.125f}, {4, 0.375f}, {5, 0.375f}, {6, 0.125f}});

  // Catmull-Rom halving: eight taps summing to exactly 1.
  ExpectCluster(table(rfCatmullRom, 16, 32)[5],
                {{7, -0.01171875f}, {8, -0.03515625f}, {9, 0.11328125f}, {10, 0.43359375f},
                 {11, 0.43359375f}, {12, 0.11328125f}, {13, -0.03515625f}, {14, -0.01171875f}});

  // Lanczos3 halving: twelve taps whose sum falls short of 1; the error
  // goes to the sixth tap.
  ExpectCluster(table(rfLanczos, 16, 32)[8],
                {{11, 0.00367796f}, {12, 0.01501055f}, {13, -0.03389567f}, {14, -0.06643551f},
                 {15, 0.13509491f}, {16, 0.44806194f}, {17, 0.44503352f}, {18, 0.13509491f},
                 {19, -0.06643551f}, {20, -0.03389567f}, {21, 0.01501055f}, {22, 0.00367796f}});

  // Enlarging 2 to 4 pixels with Triangle; centres -0.25, 0.25, 0.75, 1.25.
  const TMappingTable up = table(rfTriangle, 4, 2);
  ExpectCluster(up[0], {{0, 0.25f}, {0, 0.75f}});  // j = -1 (clamped), then 0
  ExpectCluster(up[1], {{0, 0.75f}, {1, 0.25f}});

  // Equal sizes: each pixel is its own source (the neighbours fall on zeros).
  for (const TCluster& c : table(rfTriangle, 5, 5)) ASSERT_EQ(c.size(), 1u);
  // One source pixel: every destination pixel takes it, whatever the kernel.
  for (const TCluster& c : table(rfLanczos, 7, 1)) ExpectCluster(c, {{0, 1.0f}});
  // Box halves with 0.5 each, and is open at -0.5.
  ExpectCluster(table(rfBox, 3, 6)[1], {{2, 0.5f}, {3, 0.5f}});
  EXPECT_EQ(ResampleFilterKernel(rfBox)(-0.5f), 0.0f);
  EXPECT_EQ(ResampleFilterKernel(rfBox)(0.5f), 1.0f);
  // Empty sides give empty tables.
  EXPECT_TRUE(table(rfTriangle, 0, 5).empty());
  EXPECT_TRUE(table(rfTriangle, 5, 0).empty());

  // Every cluster sums to 1 and stays inside the source, also for odd
  // lengths.
  for (Integer f = 0; f < ResampleFilterCount; ++f)
    for (Integer src : {17, 64, 357})
      for (Integer dst : {src / 2, src / 3 + 1, src * 2 + 1}) {
        const TMappingTable t = table(TResampleFilter(f), dst, src);
        Integer lo, hi;
        ASSERT_TRUE(GetMappingRange(t, lo, hi));
        EXPECT_GE(lo, 0);
        EXPECT_LT(hi, src);
        for (const TCluster& c : t) {
          double sum = 0;
          for (const TContributor& k : c) sum += k.Weight;
          ASSERT_NEAR(sum, 1.0, 1e-5) << "filter " << f << " " << src << " -> " << dst;
        }
      }
}

TEST(ImagingResample, R8G8B8PathGivesTheGenericBits) {
  std::mt19937 random(11);
  TImage src;
  ASSERT_TRUE(CreateImage(61, 47, ifR8G8B8, src));
  for (Integer i = 0; i < src.Size; ++i) src.Data()[i] = Byte(random());
  struct Case {
    Integer sx, sy, sw, sh, dx, dy, dw, dh;
  } const cases[] = {
      {0, 0, 61, 47, 0, 0, 30, 23},   // halving, odd sizes
      {0, 0, 60, 46, 0, 0, 30, 23},   // halving, even sizes
      {1, 0, 58, 40, 3, 1, 29, 20},   // halving inside larger images
      {0, 0, 61, 47, 0, 0, 131, 9},   // enlarging one axis, shrinking the other
      {5, 3, 20, 30, 7, 2, 13, 41},   // rectangles inside larger images
      {0, 0, 1, 47, 0, 0, 5, 20},     // a one-column source
  };
  for (Integer f = 0; f < ResampleFilterCount; ++f)
    for (const Case& c : cases) {
      SCOPED_TRACE("filter " + std::to_string(f) + ", " + std::to_string(c.dw) + "x" +
                   std::to_string(c.dh));
      TImage fast, generic;
      ASSERT_TRUE(CreateImage(c.dx + c.dw + 3, c.dy + c.dh + 2, ifR8G8B8, fast));
      ASSERT_TRUE(CreateImage(c.dx + c.dw + 3, c.dy + c.dh + 2, ifR8G8B8, generic));
      const TResampleFilter filter = TResampleFilter(f);
      ResampleRect(src, c.sx, c.sy, c.sw, c.sh, fast, c.dx, c.dy, c.dw, c.dh,
                   ResampleFilterKernel(filter), ResampleFilterRadius(filter));
      ResampleRectGeneric(src, c.sx, c.sy, c.sw, c.sh, generic, c.dx, c.dy, c.dw, c.dh,
                          ResampleFilterKernel(filter), ResampleFilterRadius(filter));
      ASSERT_EQ(std::memcmp(fast.Bits, generic.Bits, size_t(fast.Size)), 0);
    }
}

// Six columns made many: nearly every group of four output columns has
// weights of its own (each group's were once looked for among all those
// before it, time in the square of the width: bench/ResampleBench.cpp keeps
// the time linear). Linear interpolation of rising samples rises from the
// first to the last, and the ends are the source's.
TEST(ImagingResample, R8G8B8PathEnlargesAWideRowSmoothly) {
  TImage src;
  ASSERT_TRUE(CreateImage(6, 1, ifR8G8B8, src));
  for (Integer i = 0; i < src.Size; ++i) src.Data()[i] = Byte(3 + (i % 3) * 80 + (i / 3) * 15);
  for (Integer width : {Integer(7), Integer(1) << 15}) {
    SCOPED_TRACE(width);
    TImage dst;
    ASSERT_TRUE(CreateImage(width, 1, ifR8G8B8, dst));
    ResampleRect(src, 0, 0, 6, 1, dst, 0, 0, width, 1, ResampleFilterKernel(rfTriangle),
                 ResampleFilterRadius(rfTriangle));
    const Byte* out = dst.Data();
    for (Integer c = 0; c < 3; ++c) {
      EXPECT_EQ(out[c], src.Data()[c]);
      EXPECT_EQ(out[size_t(width - 1) * 3 + size_t(c)], src.Data()[15 + c]);
    }
    Integer falls = 0;
    for (size_t i = 3; i < size_t(dst.Size); ++i) falls += out[i] < out[i - 3];
    EXPECT_EQ(falls, 0);
  }
}

// A row made a column: each destination row was filtered down across the
// whole source row first, time in the product of the two long sides (2^28
// taps for the 2^14 pixels here, many minutes under the sanitizers). The
// rows are filtered across first now, each source row once. Every pixel of
// the column is the row's triangle-weighted mean; a scaling that narrows one
// side and widens the other agrees with the two sides scaled one at a time.
TEST(ImagingResample, ARowMadeAColumnFiltersEachSourceRowOnce) {
  constexpr Integer n = Integer(1) << 14;
  for (const TImageDataFormat format : {ifR8G8B8, ifA16R16G16B16, ifA32R32G32B32F}) {
    SCOPED_TRACE(int(format));
    TImage row;
    ASSERT_TRUE(CreateImage(n, 1, format, row));
    for (Integer x = 0; x < n; ++x) {
      const Single v = x % 2 ? 200.0f / 255.0f : 100.0f / 255.0f;
      SetImagePixelFloat(row, x, 0, TPixelFloat{v, v, v, 1.0f});
    }
    ASSERT_TRUE(ScaleImage(row, 1, n, sfBilinear));
    ASSERT_EQ(row.Width, 1);
    for (Integer y : {Integer(0), n / 2, n - 1}) {
      const TPixelFloat p = GetImagePixelFloat(row, 0, y);
      EXPECT_NEAR(p.G * 255.0f, 150.0f, 1.0f) << y;
      EXPECT_NEAR(p.A, 1.0f, 1e-3f) << y;
    }
  }
  std::mt19937 random(5);
  TImage src, across, once, twice;
  ASSERT_TRUE(CreateImage(200, 8, ifA32R32G32B32F, src));
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 200; ++x) {
      const Single v = Single(random() % 1000) / 1000.0f;
      SetImagePixelFloat(src, x, y, TPixelFloat{v, 1.0f - v, v * v, 1.0f});
    }
  ASSERT_TRUE(CreateImage(8, 200, ifA32R32G32B32F, once));
  ASSERT_TRUE(CreateImage(8, 8, ifA32R32G32B32F, across));
  ASSERT_TRUE(CreateImage(8, 200, ifA32R32G32B32F, twice));
  for (const TResampleFilter f : {rfTriangle, rfLanczos}) {
    SCOPED_TRACE(int(f));
    const TResampleKernel kernel = ResampleFilterKernel(f);
    const Single radius = ResampleFilterRadius(f);
    ResampleRectGeneric(src, 0, 0, 200, 8, once, 0, 0, 8, 200, kernel, radius);
    // Interpolating kernels keep a side of the same size as it is.
    ResampleRectGeneric(src, 0, 0, 200, 8, across, 0, 0, 8, 8, kernel, radius);
    ResampleRectGeneric(across, 0, 0, 8, 8, twice, 0, 0, 8, 200, kernel, radius);
    const auto* a = reinterpret_cast<const float*>(once.Bits);
    const auto* b = reinterpret_cast<const float*>(twice.Bits);
    for (Integer i = 0; i < 8 * 200 * 4; ++i) ASSERT_NEAR(a[i], b[i], 1e-4f) << i;
  }
}

// Halves in.ppm with ScaleImage and returns the result's samples.
std::string HalveWithScaleImage(const TPnm& in, Integer w, Integer h, TStretchFilter filter) {
  TImage image;
  test::ImageOf(in, image);
  EXPECT_TRUE(ScaleImage(image, w, h, filter));
  EXPECT_EQ(image.Width, w);
  EXPECT_EQ(image.Height, h);
  return test::PnmOf(image).Samples;
}

// A plasma picture with a flat 8-pixel border: at the border ImageMagick
// drops the taps outside the image where we repeat the edge pixel, so the
// two agree there only on flat data.
TPnm BorderedPicture(const testsupport::ScratchFolder& dir, const std::string& size) {
  const std::string path = dir / ("in" + size + ".ppm");
  EXPECT_TRUE(test::Convert("-seed 9 -size " + size +
                            " plasma:fractal -bordercolor gray50 -border 8 -depth 8 " + path));
  return test::ReadPnm(path);
}

TEST(ImagingResample, KernelFiltersAgreeWithImageMagick) {
  testsupport::ScratchFolder dir;
  struct Filter {
    TStretchFilter filter;
    const char* name;
  } const filters[] = {{sfBilinear, "Triangle"}, {sfBicubic, "Catrom"}, {sfLanczos, "Lanczos"}};
  for (const std::string& size : {std::string("300x200"), std::string("341x97")}) {
    const TPnm in = BorderedPicture(dir, size);
    const Integer w = in.Width / 2, h = in.Height / 2;
    for (const Filter& f : filters) {
      SCOPED_TRACE(std::string(f.name) + " " + size);
      const std::string ref = dir / "ref.ppm";
      ASSERT_TRUE(test::Convert(dir / ("in" + size + ".ppm") + " -filter " + f.name + " -resize " +
                                std::to_string(w) + "x" + std::to_string(h) + "! -depth 8 " + ref));
      EXPECT_LE(test::MaxDifference(HalveWithScaleImage(in, w, h, f.filter),
                                    test::ReadPnm(ref).Samples),
                1);
    }
  }
}

TEST(ImagingResample, NearestEqualsImageMagicksSample) {
  testsupport::ScratchFolder dir;
  // ImageMagick samples at pixel centres (offset 50%); we take pixel
  // i * length div newLength with no offset. Halving an even length picks
  // the same pixels either way; an odd length needs offset 0 on its axis.
  for (const std::string& size : {std::string("512x356"), std::string("357x513"),
                                  std::string("7x3"), std::string("45x64")}) {
    SCOPED_TRACE(size);
    const std::string in = dir / "in.ppm", ref = dir / "ref.ppm";
    ASSERT_TRUE(test::Convert("-seed 4 -size " + size + " plasma:fractal -depth 8 " + in));
    const TPnm pic = test::ReadPnm(in);
    const Integer w = std::max(1, pic.Width / 2), h = std::max(1, pic.Height / 2);
    auto offset = [](Integer length) { return std::string(length % 2 ? "0" : "50"); };
    ASSERT_TRUE(test::Convert(in + " -define sample:offset=" + offset(pic.Width) + "x" +
                              offset(pic.Height) + " -sample " + std::to_string(w) + "x" +
                              std::to_string(h) + "! -depth 8 " + ref));
    EXPECT_TRUE(HalveWithScaleImage(pic, w, h, sfNearest) == test::ReadPnm(ref).Samples);
  }
}

TEST(ImagingResample, ScaleImageEdges) {
  // The same size: false, untouched. 1 x 1 stays, 1 x 2 halves.
  TImage one;
  ASSERT_TRUE(CreateImage(1, 1, ifR8G8B8, one));
  void* bits = one.Bits;
  EXPECT_FALSE(ScaleImage(one, 1, 1, sfLanczos));
  EXPECT_EQ(one.Bits, bits);
  TImage two;
  ASSERT_TRUE(CreateImage(1, 2, ifR8G8B8, two));
  EXPECT_TRUE(ScaleImage(two, 1, 1, sfBicubic));
  EXPECT_EQ(two.Height, 1);
  // Halving the way the pyramid does never goes below one pixel.
  for (Integer side = 1; side <= 9; ++side)
    for (TStretchFilter f : {sfNearest, sfBilinear, sfBicubic, sfLanczos}) {
      TImage image;
      ASSERT_TRUE(CreateImage(side, side + 1, ifR8G8B8, image));
      ScaleImage(image, std::max(1, side / 2), std::max(1, (side + 1) / 2), f);
      EXPECT_EQ(image.Width, std::max(1, side / 2));
      EXPECT_EQ(image.Height, std::max(1, (side + 1) / 2));
      EXPECT_TRUE(IsImageValid(image));
    }
  // Zero or negative sizes are refused.
  EXPECT_FALSE(ScaleImage(two, 0, 1, sfNearest));
  EXPECT_FALSE(ScaleImage(two, 1, -3, sfNearest));

  // An indexed image keeps its palette and is sampled, whatever the filter.
  TImage indexed;
  ASSERT_TRUE(CreateImage(4, 1, ifIndex8, indexed));
  const Byte row[4] = {3, 200, 7, 9};
  std::memcpy(indexed.Bits, row, 4);
  indexed.Palette[200] = {1, 2, 3, 255};
  TPixel32* palette = indexed.Palette;
  ASSERT_TRUE(ScaleImage(indexed, 2, 1, sfLanczos));
  EXPECT_EQ(indexed.Palette, palette);
  EXPECT_EQ(indexed.Data()[0], 3);
  EXPECT_EQ(indexed.Data()[1], 7);
}

TEST(ImagingResample, NearestStepsHoldLargeSources) {
  // 40000 source columns: a 16.16 step held in 32 bits would overflow.
  TImage src, dst;
  ASSERT_TRUE(CreateImage(40000, 1, ifGray8, src));
  for (Integer x = 0; x < 40000; ++x) src.Data()[x] = Byte(x / 157);
  ASSERT_TRUE(CreateImage(4, 1, ifGray8, dst));
  StretchNearest(src, 0, 0, 40000, 1, dst, 0, 0, 4, 1);
  EXPECT_EQ(dst.Data()[1], Byte(10000 / 157));
  EXPECT_EQ(dst.Data()[3], Byte(30000 / 157));
}

}  // namespace
}  // namespace imaging
