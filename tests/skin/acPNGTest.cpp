// The PNG picture class: PNG files written by ImageMagick in each colour
// type decode to the pixels they were made from; form data stays bitmap
// data; other data is refused with the picture error; 32-bit pictures are
// drawn with their alpha.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/rtl/Streams.h"
#include "skin/engine/acPNG.h"
#include "support/ExternalTool.h"

namespace {

using skin::TPNGGraphic;

constexpr int W = 5, H = 4;

struct Rgba {
  uint8_t r, g, b, a;
};

// Distinct colours and alphas per pixel, so a swapped channel, a flipped
// row or a shifted column shows.
Rgba SourcePixel(int x, int y) {
  return {uint8_t(40 * x + 10), uint8_t(60 * y + 5), uint8_t(200 - 30 * x - 20 * y), uint8_t(255 - 50 * x)};
}

// An RGBA PAM of the source pixels, for ImageMagick to write PNGs from.
std::string SourcePam() {
  std::string pam = "P7\nWIDTH " + std::to_string(W) + "\nHEIGHT " + std::to_string(H) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = SourcePixel(x, y);
      pam += {char(p.r), char(p.g), char(p.b), char(p.a)};
    }
  return pam;
}

TPNGGraphic* LoadPng(const std::string& Path) {
  auto* png = rtl::Create<TPNGGraphic>();
  auto* file = rtl::Create<rtl::TFileStream>(Path, rtl::fmOpenRead);
  try {
    png->LoadFromStream(file);
  } catch (...) {
    file->Free();
    png->Free();
    throw;
  }
  file->Free();
  return png;
}

// The grey fixtures are the source's green channel.
uint8_t Grey(const Rgba& p) { return p.g; }

TEST(PNGGraphic, DecodesEveryColourTypeImageMagickWrites) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "src.pam", SourcePam());
  // Grey sources: the green channel as grey, with the source's alpha.
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                   dir / "src.pam -channel RGB -separate -delete 0,2 " + dir / "g.pgm"));
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                   dir / "g.pgm \\( " + dir / "src.pam -alpha extract \\) -compose CopyOpacity -composite " +
                                       dir / "ga.pam"));
  struct Case {
    const char* name;
    const char* args;  // ImageMagick's arguments after the source
    bool grey, alpha;
    gui::TPixelFormat format;
  } cases[] = {
      {"rgb8", "src.pam -alpha off -define png:color-type=2 PNG24:", false, false, gui::pf24bit},
      {"rgba8", "src.pam -define png:color-type=6 PNG32:", false, true, gui::pf32bit},
      {"rgb16", "src.pam -alpha off -depth 16 -define png:color-type=2 PNG48:", false, false, gui::pf24bit},
      {"rgba16", "src.pam -depth 16 -define png:color-type=6 PNG64:", false, true, gui::pf32bit},
      {"rgb-interlaced", "src.pam -alpha off -interlace PNG -define png:color-type=2 PNG24:", false, false,
       gui::pf24bit},
      {"indexed", "src.pam -alpha off -define png:color-type=3 PNG8:", false, false, gui::pf8bit},
      {"grey8", "g.pgm -define png:color-type=0 -define png:bit-depth=8 PNG:", true, false, gui::pf8bit},
      // Grey with alpha keeps its grey and drops its alpha.
      {"grey-alpha", "ga.pam -define png:color-type=4 -define png:bit-depth=8 PNG:", true, false, gui::pf8bit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = dir / (std::string(c.name) + ".png");
    const std::string args = c.args;
    const size_t space = args.find(' ');
    ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                     dir / args.substr(0, space) + args.substr(space) + png));
    TPNGGraphic* pic = LoadPng(png);
    EXPECT_EQ(pic->Width(), W);
    EXPECT_EQ(pic->Height(), H);
    EXPECT_EQ(pic->PixelFormat(), c.format);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const Rgba p = SourcePixel(x, y);
        const gui::TColor want =
            c.grey ? gui::TColor(Grey(p) * 0x010101) : gui::TColor(p.r | p.g << 8 | p.b << 16);
        EXPECT_EQ(pic->Canvas()->Pixels(x, y), want) << x << "," << y;
        if (c.alpha) {
          EXPECT_EQ(static_cast<const uint8_t*>(pic->ScanLine(y))[4 * x + 3], p.a) << x << "," << y;
        }
      }
    pic->Free();
  }
}

TEST(PNGGraphic, TheRegistryOffersItForPngFiles) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "src.pam", SourcePam());
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", dir / "src.pam PNG32:" + dir / "a.png"));
  auto* picture = rtl::Create<gui::TPicture>();
  picture->LoadFromFile(dir / "a.png");
  ASSERT_NE(picture->Graphic(), nullptr);
  EXPECT_EQ(picture->Graphic()->ClassName(), "TPNGGraphic");
  EXPECT_EQ(picture->Width(), W);
  picture->Free();
}

TEST(PNGGraphic, FormDataIsBitmapDataAndOtherDataIsRefused) {
  // A 2 x 2 bitmap file, as a form stores it: a byte count, then the file.
  auto* bmp = rtl::Create<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(2, 2);
  bmp->Canvas()->SetPixels(1, 0, 0x00336699);
  auto* file = rtl::Create<rtl::TMemoryStream>();
  bmp->SaveToStream(file);
  bmp->Free();
  const std::string bitmapFile(static_cast<const char*>(file->Memory()), size_t(file->Size()));
  file->Free();
  const uint32_t n = uint32_t(bitmapFile.size());
  const std::string formData = std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + bitmapFile;

  auto* pic = rtl::Create<TPNGGraphic>();
  auto* data = rtl::Create<rtl::TMemoryStream>();
  data->WriteBuffer(formData.data(), rtl::NativeInt(formData.size()));
  data->SetPosition(0);
  pic->ReadData(data);
  EXPECT_EQ(pic->Width(), 2);
  EXPECT_EQ(pic->Canvas()->Pixels(1, 0), 0x00336699);

  // The same bitmap, and a PNG cut short, given to the PNG reader.
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "src.pam", SourcePam());
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", dir / "src.pam PNG32:" + dir / "a.png"));
  const std::string png = testsupport::ReadFileBytes(dir / "a.png");
  for (const std::string& bytes : {bitmapFile, png.substr(0, png.size() / 2), std::string("\x89PNG")}) {
    data->Clear();
    data->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
    data->SetPosition(0);
    EXPECT_THROW(pic->LoadFromStream(data), rtl::Exception) << bytes.size();
  }
  data->Free();
  pic->Free();
}

TEST(PNGGraphic, DrawsThirtyTwoBitPicturesWithTheirAlpha) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "src.pam", SourcePam());
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", dir / "src.pam PNG32:" + dir / "a.png"));
  TPNGGraphic* pic = LoadPng(dir / "a.png");
  auto* target = rtl::Create<gui::TBitmap>();
  target->SetPixelFormat(gui::pf24bit);
  target->SetSize(W, H);
  target->Canvas()->Brush()->SetColor(gui::clWhite);
  target->Canvas()->FillRect({0, 0, W, H});
  target->Canvas()->Draw(0, 0, pic);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = SourcePixel(x, y);
      const gui::TColor got = target->Canvas()->Pixels(x, y);
      const uint8_t want[3] = {p.r, p.g, p.b};
      for (int c = 0; c < 3; ++c) {
        const int over = (want[c] * p.a + 255 * (255 - p.a)) / 255;
        EXPECT_NEAR(int((got >> (8 * c)) & 0xFF), over, 2) << x << "," << y << " channel " << c;
      }
    }
  target->Free();
  pic->Free();
}

}  // namespace
