// Image objects and the picture classes: files from ImageMagick and cjpeg
// load through the framework's picture registry into bitmaps of the pixel
// format their data calls for, and the picture classes save with their own
// options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "imaging/ImagingClasses.h"
#include "imaging/ImagingComponents.h"
#include "imaging/ImagingTestSupport.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Streams.h"

namespace imaging {
namespace {

using test::TImage;
using testsupport::ScratchFolder;

class TEventCounter : public rtl::TObject {
 public:
  int Changed = 0, Modified = 0;
  void ImageChanged(rtl::TObject*) { ++Changed; }
  void PixelsModified(rtl::TObject*) { ++Modified; }
};

rtl::TMemoryStream* StreamOf(const std::string& Bytes) {
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  stream->WriteBuffer(Bytes.data(), Integer(Bytes.size()));
  stream->SetPosition(0);
  return stream;
}

std::string StreamBytes(rtl::TMemoryStream* Stream) {
  std::string bytes(size_t(Stream->Size()), '\0');
  Stream->SetPosition(0);
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), Integer(bytes.size()));
  return bytes;
}

TEST(ImagingClasses, SingleImagesLoadAssignConvertAndSave) {
  ScratchFolder dir;
  ASSERT_TRUE(test::Convert("-size 7x5 gradient:red-blue -alpha set -channel A -fx 0.5 +channel -depth 8 PNG32:" + dir / "a.png"));
  TEventCounter* counter = new TEventCounter;
  TSingleImage* image = rtl::Create<TSingleImage>();
  image->OnImageChanged = rtl::TNotifyEvent(counter, &TEventCounter::ImageChanged);
  image->OnPixelsModified = rtl::TNotifyEvent(counter, &TEventCounter::PixelsModified);
  EXPECT_FALSE(image->IsValid());

  rtl::TMemoryStream* png = StreamOf(testsupport::ReadFileBytes(dir / "a.png"));
  image->LoadFromStream(png);
  png->Free();
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(counter->Changed, 1);
  EXPECT_EQ(counter->Modified, 1);
  EXPECT_EQ(image->ImageData().Format, ifA8R8G8B8);

  // A copy is independent of its source.
  TSingleImage* copy = rtl::Create<TSingleImage>();
  copy->Assign(image);
  ASSERT_TRUE(copy->IsValid());
  static_cast<Byte*>(copy->ImageData().Bits)[0] ^= 0xFF;
  EXPECT_NE(static_cast<Byte*>(copy->ImageData().Bits)[0], static_cast<Byte*>(image->ImageData().Bits)[0]);
  copy->Assign(nullptr);
  EXPECT_FALSE(copy->IsValid());
  copy->SetFormat(ifR8G8B8);  // nothing to convert
  EXPECT_FALSE(copy->IsValid());

  image->SetFormat(ifR8G8B8);
  EXPECT_EQ(image->ImageData().Format, ifR8G8B8);
  EXPECT_EQ(counter->Changed, 2);

  rtl::TMemoryStream* out = rtl::Create<rtl::TMemoryStream>();
  image->SaveToStream("bmp", out);
  EXPECT_EQ(StreamBytes(out).substr(0, 2), "BM");
  out->SetSize(0);
  image->SaveToStream("nosuchformat", out);
  EXPECT_EQ(out->Size(), 0);
  out->Free();
  copy->Free();
  image->Free();
  delete counter;
}

TEST(ImagingComponents, FilesLoadThroughTheRegisteredPictureClasses) {
  ScratchFolder dir;
  const std::string ppm = dir / "in.ppm";
  ASSERT_TRUE(test::Convert("-seed 4 -size 19x13 plasma:fractal -depth 8 " + ppm));
  ASSERT_TRUE(test::Convert(ppm + " -alpha set -channel A -fx 'i/w' +channel " + dir / "a.png"));
  ASSERT_TRUE(test::Cjpeg("-grayscale -outfile " + dir / "g.jpg" + " " + ppm));
  ASSERT_TRUE(test::Convert(ppm + " -define bmp:subtype=RGB565 " + dir / "c.bmp"));
  ASSERT_TRUE(test::Convert(ppm + " " + dir / "t.tif"));

  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("png"), &TImagingPNG::StaticClass());
  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("jpg"), &TImagingJpeg::StaticClass());
  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("tif"), &TImagingGraphic::StaticClass());
  EXPECT_EQ(gui::TPicture::FindGraphicClass("TImagingGraphic"), &TImagingGraphic::StaticClass());

  struct Case {
    const char* file;
    gui::TPixelFormat format;
  } cases[] = {{"a.png", gui::pf32bit}, {"g.jpg", gui::pf8bit}, {"c.bmp", gui::pf16bit},
               {"t.tif", gui::pf24bit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    gui::TPicture* picture = rtl::Create<gui::TPicture>();
    picture->LoadFromFile(dir / c.file);
    auto* bitmap = static_cast<gui::TBitmap*>(picture->Graphic());
    ASSERT_TRUE(bitmap && bitmap->Is<TImagingGraphic>());
    EXPECT_EQ(bitmap->PixelFormat(), c.format);
    EXPECT_EQ(bitmap->Width(), 19);
    // Every pixel as the file's own reader sees it.
    TImage ours, theirs;
    ASSERT_TRUE(ReadImageFile(dir / c.file, theirs));
    static_cast<TImagingGraphic*>(bitmap)->AssignToImage(ours);
    ASSERT_TRUE(ChangeImageFormat(ours, ifA8R8G8B8));
    ASSERT_TRUE(ChangeImageFormat(theirs, ifA8R8G8B8));
    EXPECT_EQ(std::memcmp(ours.Bits, theirs.Bits, size_t(ours.Size)), 0);
    if (c.format == gui::pf8bit) {
      ASSERT_EQ(bitmap->Colors().size(), 256u);
      for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(bitmap->Colors()[i], i * 0x010101u);
    }
    picture->Free();
  }
}

// Shutting the unit down takes back every picture class its start-up
// registered, MNG and JNG included; starting it again restores them.
TEST(ImagingComponents, ShutdownUnregistersEveryPictureClass) {
  const char* extensions[] = {"png", "mng", "jng", "gif", "jpg", "bmp", "tga", "dds", "tif"};
  for (const char* e : extensions) EXPECT_NE(gui::TPicture::GraphicClassOfExtension(e), nullptr) << e;
  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("mng"), &TImagingMNG::StaticClass());
  FinalizeImagingComponents();
  // The framework's own classes for some extensions may show again.
  for (const char* e : extensions) {
    gui::TGraphicClass left = gui::TPicture::GraphicClassOfExtension(e);
    EXPECT_TRUE(!left || !left->InheritsFrom(&TImagingGraphic::StaticClass())) << e;
  }
  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("mng"), nullptr);
  EXPECT_EQ(gui::TPicture::FindGraphicClass("TImagingMNG"), nullptr);
  EXPECT_EQ(gui::TPicture::FindGraphicClass("TImagingJNG"), nullptr);
  InitializeImagingComponents();
  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("jng"), &TImagingJNG::StaticClass());
}

TEST(ImagingComponents, BitmapsAndImagesConvertBothWays) {
  // An indexed image with a semi-transparent entry needs 32 bits.
  TImage indexed;
  ASSERT_TRUE(CreateImage(4, 2, ifIndex8, indexed));
  FillGrayscalePalette(indexed.Palette, 256);
  indexed.Palette[3].A = 128;
  static_cast<Byte*>(indexed.Bits)[1] = 3;
  TImagingGraphic* graphic = rtl::Create<TImagingGraphic>();
  graphic->AssignFromImage(indexed);
  EXPECT_EQ(graphic->PixelFormat(), gui::pf32bit);
  EXPECT_EQ(graphic->ScanLine(0)[4 + 3], 128);
  graphic->Free();

  // A 1-bit bitmap arrives as Index8 with its two colours.
  gui::TBitmap* mono = rtl::Create<gui::TBitmap>();
  mono->SetSize(10, 3);
  mono->SetPixelFormat(gui::pf1bit);
  mono->SetColors({0x00112233u, 0x00AABBCCu});
  mono->ScanLine(1)[0] = 0x80;
  TImagingGraphic* bridge = rtl::Create<TImagingGraphic>();
  bridge->Assign(mono);
  TSingleImage* image = rtl::Create<TSingleImage>();
  image->Assign(bridge);
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(image->ImageData().Format, ifIndex8);
  EXPECT_EQ(image->ImageData().Palette[0].Color(), 0xFF112233u);
  EXPECT_EQ(image->ImageData().Palette[1].Color(), 0xFFAABBCCu);
  EXPECT_EQ(static_cast<Byte*>(image->ImageData().Bits)[10], 1);
  EXPECT_EQ(static_cast<Byte*>(image->ImageData().Bits)[11], 0);
  image->Free();
  bridge->Free();
  mono->Free();

  // Only image objects take a picture's pixels.
  TImagingGraphic* other = rtl::Create<TImagingGraphic>();
  gui::TPicture* picture = rtl::Create<gui::TPicture>();
  TSingleImage* single = rtl::Create<TSingleImage>();
  EXPECT_ANY_THROW(picture->Assign(static_cast<rtl::TPersistent*>(single)));
  single->Free();
  picture->Free();
  other->Free();
}

// What the platform draws has no alpha: a 15-bit bitmap (whose top bits it
// leaves 0) and a 32-bit one (whose fourth bytes it never sets) arrive
// opaque with their colours; a 32-bit bitmap that carries alpha keeps it.
TEST(ImagingComponents, BitmapsThePlatformDrewArriveOpaque) {
  const TPixel32 red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  struct TCase {
    gui::TPixelFormat Format;
    TImageDataFormat Expected;
  };
  for (const TCase& c : {TCase{gui::pf15bit, ifX1R5G5B5}, TCase{gui::pf32bit, ifX8R8G8B8}}) {
    SCOPED_TRACE(gui::PixelFormatBits(c.Format));
    // Widened from 24 bits by the platform, then drawn on with its canvas.
    gui::TBitmap* bitmap = rtl::Create<gui::TBitmap>();
    bitmap->SetPixelFormat(gui::pf24bit);
    bitmap->SetSize(5, 3);
    for (Integer y = 0; y < 3; ++y)
      for (Integer x = 0; x < 5; ++x) bitmap->ScanLine(y)[x * 3 + 2] = 255;  // red
    bitmap->SetPixelFormat(c.Format);
    bitmap->Canvas()->Brush()->SetColor(gui::clBlue);
    bitmap->Canvas()->FillRect(gui::TRect{0, 2, 5, 3});
    TImage image;
    BitmapToImage(bitmap, image);
    ASSERT_TRUE(IsImageValid(image));
    EXPECT_EQ(image.Format, c.Expected);
    for (Integer x = 0; x < 5; ++x) {
      EXPECT_EQ(GetImagePixel32(image, x, 0), red) << x;
      EXPECT_EQ(GetImagePixel32(image, x, 2), blue) << x;
    }
    bitmap->Free();
  }

  TImage translucent;
  ASSERT_TRUE(CreateImage(3, 2, ifA8R8G8B8, translucent));
  static_cast<TPixel32*>(translucent.Bits)[4] = TPixel32{1, 2, 3, 128};
  gui::TBitmap* bitmap = rtl::Create<gui::TBitmap>();
  ImageToBitmap(translucent, bitmap);
  TImage back;
  BitmapToImage(bitmap, back);
  EXPECT_EQ(back.Format, ifA8R8G8B8);
  EXPECT_EQ(std::memcmp(back.Bits, translucent.Bits, size_t(translucent.Size)), 0);
  bitmap->Free();
}

// A 15-bit image becomes a 15-bit bitmap: as 5-6-5 words its green would
// be rounded to six bits and back, and some of its colours would change.
TEST(ImagingComponents, AFifteenBitImageKeepsEveryColourAsABitmap) {
  TImage image;
  ASSERT_TRUE(CreateImage(256, 128, ifX1R5G5B5, image));
  auto* words = static_cast<uint16_t*>(image.Bits);
  for (int i = 0; i < 256 * 128; ++i) words[i] = uint16_t(i);  // every colour once
  gui::TBitmap* bitmap = rtl::Create<gui::TBitmap>();
  ImageToBitmap(image, bitmap);
  EXPECT_EQ(bitmap->PixelFormat(), gui::pf15bit);
  TImage back;
  BitmapToImage(bitmap, back);
  ASSERT_TRUE(IsImageValid(back));
  EXPECT_EQ(back.Format, ifX1R5G5B5);
  ASSERT_EQ(back.Size, image.Size);
  EXPECT_EQ(std::memcmp(back.Bits, image.Bits, size_t(image.Size)), 0);
  bitmap->Free();
}

TEST(ImagingComponents, PictureClassesSaveWithTheirOwnOptions) {
  ScratchFolder dir;
  const std::string ppm = dir / "in.ppm";
  ASSERT_TRUE(test::Convert("-seed 9 -size 24x16 plasma:fractal -depth 8 " + ppm));
  TImage source;
  test::ImageOf(test::ReadPnm(ppm), source);

  const Integer before = GetImagingOption(ImagingJpegQuality);
  TImagingJpeg* jpeg = rtl::Create<TImagingJpeg>();
  jpeg->AssignFromImage(source);
  jpeg->SetOption(ImagingJpegQuality, 50);
  rtl::TMemoryStream* out = rtl::Create<rtl::TMemoryStream>();
  jpeg->SaveToStream(out);
  EXPECT_EQ(GetImagingOption(ImagingJpegQuality), before);
  ASSERT_TRUE(test::Cjpeg("-quality 50 -outfile " + dir / "ref.jpg" + " " + ppm));
  EXPECT_EQ(StreamBytes(out), testsupport::ReadFileBytes(dir / "ref.jpg"));
  jpeg->Free();

  TImagingDDS* dds = rtl::Create<TImagingDDS>();
  dds->AssignFromImage(source);
  dds->SetSurfaceCompression(1);
  out->SetSize(0);
  dds->SaveToStream(out);
  const std::string bytes = StreamBytes(out);
  ASSERT_GT(bytes.size(), 128u);
  EXPECT_EQ(bytes.substr(84, 4), "DXT1");
  EXPECT_LE(Byte(bytes[28]), 1);  // mipmap count
  EXPECT_EQ(bytes.size(), 128u + 24 * 16 / 2);
  dds->Free();
  out->Free();
}

// An image object freed by the handler of its change is not touched
// afterwards: the pixels-modified event goes to nobody.
class TImageFreer : public rtl::TObject {
 public:
  TSingleImage* Victim = nullptr;
  int Calls = 0;
  void FreeVictim(rtl::TObject*) {
    ++Calls;
    if (TSingleImage* victim = std::exchange(Victim, nullptr)) victim->Free();
  }
};

TEST(ImagingClasses, AHandlerMayFreeTheImageItHears) {
  TImage source;
  ASSERT_TRUE(CreateImage(4, 4, ifA8R8G8B8, source));
  TSingleImage* from = TSingleImage::CreateFromImage(source);
  for (int how = 0; how < 2; ++how) {
    TImageFreer* freer = new TImageFreer;
    TSingleImage* image = rtl::Create<TSingleImage>();
    image->Assign(from);
    freer->Victim = image;
    image->OnImageChanged = rtl::TNotifyEvent(freer, &TImageFreer::FreeVictim);
    image->OnPixelsModified = rtl::TNotifyEvent(freer, &TImageFreer::FreeVictim);
    if (how == 0)
      image->Assign(from);
    else
      image->SetFormat(ifR8G8B8);
    EXPECT_EQ(freer->Calls, 1);
    delete freer;
  }
  from->Free();
}

// With the option stack full, a picture class saves with its own options
// and puts back what it set, without taking a level its caller pushed.
TEST(ImagingComponents, PictureClassesSaveUnderAFullOptionStack) {
  TImage source;
  ASSERT_TRUE(CreateImage(8, 8, ifR8G8B8, source));
  const Integer before = GetImagingOption(ImagingJpegQuality);
  ASSERT_TRUE(SetImagingOption(ImagingJpegQuality, 77));
  int pushed = 0;
  while (PushOptions()) ++pushed;
  ASSERT_EQ(pushed, 8);
  TImagingJpeg* jpeg = rtl::Create<TImagingJpeg>();
  TImagingDDS* dds = rtl::Create<TImagingDDS>();
  for (TImagingGraphicForSave* graphic : {static_cast<TImagingGraphicForSave*>(jpeg),
                                          static_cast<TImagingGraphicForSave*>(dds)}) {
    graphic->AssignFromImage(source);
    graphic->SetOption(ImagingJpegQuality, 50);
    rtl::TMemoryStream* out = rtl::Create<rtl::TMemoryStream>();
    graphic->SaveToStream(out);
    EXPECT_GT(out->Size(), 128);
    out->Free();
    graphic->Free();
  }
  EXPECT_EQ(GetImagingOption(ImagingJpegQuality), 77);
  int popped = 0;
  while (PopOptions()) ++popped;
  EXPECT_EQ(popped, 8);
  ASSERT_TRUE(SetImagingOption(ImagingJpegQuality, before));
}

// An indexed record without its palette reads as a palette of zeros, as
// the library's conversions read it: a transparent bitmap, not a crash.
TEST(ImagingComponents, AnIndexedImageWithoutItsPaletteBecomesABitmap) {
  TImage indexed;
  ASSERT_TRUE(CreateImage(3, 2, ifIndex8, indexed));
  TPixel32* palette = indexed.Palette;
  indexed.Palette = nullptr;
  TImagingGraphic* graphic = rtl::Create<TImagingGraphic>();
  graphic->AssignFromImage(indexed);
  EXPECT_EQ(graphic->PixelFormat(), gui::pf32bit);
  EXPECT_EQ(graphic->Width(), 3);
  graphic->Free();
  indexed.Palette = palette;
}

}  // namespace
}  // namespace imaging
