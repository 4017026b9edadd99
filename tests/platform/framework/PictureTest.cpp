// Pictures against files other programs made and read: BMP files of every
// depth from ImageMagick, icons, JPEG data from cjpeg; the canvas drawing on
// bitmaps; TPicture's registry; image lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "FrameworkTestSupport.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "support/ExternalTool.h"

namespace fwtest {
namespace {

using namespace gui;
using testsupport::ReadFileBytes;
using testsupport::RunTool;
using testsupport::ScratchFolder;

// Creates its object with the default constructor and frees it when the scope ends, so a failed
// ASSERT, which returns early, or an exception leaves nothing behind. The two operators let it
// stand wherever a T* is wanted. A copy would free the same object a second time, so it is handed
// on as the plain pointer.
template <class T>
struct Owned {
  T* Obj = rtl::Create<T>();
  ~Owned() { Obj->Free(); }
  T* operator->() { return Obj; }
  operator T*() { return Obj; }
};

// A 7x5 pattern of eight distinct colours (so palettes keep them exact).
uint32_t PatternRGB(int x, int y) {
  static const uint32_t kColors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0x808080};
  // Since 3 has no factor in common with 8, neighbours in a row differ: row 0 runs through entries
  // 0, 3, 6, 1, 4, 7, 2. Row 1 starts at entry 5, the one row 0 lacks, so a picture 7 wide and 5
  // high holds all eight.
  return kColors[(x * 3 + y * 5) % 8];
}

// Writes a binary PPM: a text header, then three bytes a pixel in the order red, green, blue, with
// no padding between rows. With mono the picture is black and white only, so that a 1-bit file can
// hold it exactly.
void WritePatternPpm(const std::string& path, int w, int h, bool mono = false) {
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = PatternRGB(x, y);
      // Black where x + y is a multiple of 3: (0,0), (3,0) and (2,1) are black, (1,0) and (2,0)
      // white.
      if (mono) c = ((x + y) % 3) ? 0xFFFFFF : 0;
      // The cast to char keeps the low eight bits, so no mask is needed: 0xFFFF00 gives FF, FF,
      // 00.
      ppm += char(c >> 16);
      ppm += char(c >> 8);
      ppm += char(c);
    }
  testsupport::WriteFileBytes(path, ppm);
}

// The pixels of a binary PPM as 0x00RRGGBB, row by row.
std::vector<uint32_t> ReadPpm(const std::string& path, int* w, int* h) {
  const std::string data = ReadFileBytes(path);
  int maxval = 0, consumed = 0;
  // %n stores how many characters were read and is not counted in the result, so 3 means width,
  // height and maxval were all found. Any other header gives an empty vector, which the size
  // checks of the callers can notice.
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", w, h, &maxval, &consumed) != 3) return {};
  // One whitespace byte parts the header from the pixels. For "P6\n7 5\n255\n" consumed is 10, so
  // the pixels start at byte 11.
  const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + consumed + 1;
  std::vector<uint32_t> out;
  for (int i = 0; i < *w * *h; ++i, p += 3) out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
  return out;
}

// Each channel within tolerance (formats of five or six bits a channel
// round as their writer chose).
bool Near(uint32_t a, uint32_t b, int tolerance) {
  // The shifts pick blue, green and red in turn; bits above the 24th are ignored. The casts to int
  // keep a negative difference from wrapping round, and a tolerance of 0 asks for equal channels.
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > tolerance) return false;
  return true;
}

// Runs both directions for each format: ImageMagick's file is read by TBitmap, then TBitmap's file
// is read by ImageMagick, and both results are held against the PPM the pattern was written to.
TEST(BitmapFiles, ReadsWhatImageMagickWritesAndWritesWhatItReads) {
  ScratchFolder dir;
  struct Case {
    const char* Name;
    const char* Options;
    TPixelFormat Expected;
    bool Mono;
  };
  // Options ends in the output format's prefix, such as "BMP3:", because the output path is joined
  // directly to it when the command line is built.
  for (const Case& c : {Case{"24-bit", "-type TrueColor BMP3:", pf24bit, false},
                        Case{"8-bit palette", "-type Palette BMP3:", pf8bit, false},
                        Case{"1-bit", "-type Bilevel BMP3:", pf1bit, true},
                        Case{"16-bit 5-6-5", "-type TrueColor -define bmp:subtype=RGB565 BMP:", pf16bit, false},
                        Case{"32-bit with alpha", "-type TrueColorAlpha BMP:", pf32bit, false}}) {
    SCOPED_TRACE(c.Name);
    WritePatternPpm(dir / "in.ppm", 7, 5, c.Mono);
    // The / binds before the +, so the space inside "in.ppm " is what parts the input path from
    // the options.
    ASSERT_TRUE(RunTool("convert", "imagemagick", dir / "in.ppm " + c.Options + dir / "in.bmp"));
    Owned<TBitmap> bmp;
    bmp->LoadFromFile(dir / "in.bmp");
    // Eight colours fit four bits: ImageMagick writes those.
    if (c.Expected == pf8bit) EXPECT_TRUE(bmp->PixelFormat() == pf4bit || bmp->PixelFormat() == pf8bit);
    else EXPECT_EQ(bmp->PixelFormat(), c.Expected);
    ASSERT_EQ(bmp->Width(), 7);
    ASSERT_EQ(bmp->Height(), 5);
    int w = 0, h = 0;
    const std::vector<uint32_t> want = ReadPpm(dir / "in.ppm", &w, &h);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        // In 16-bit files a channel of five bits moves in steps of about 8: 255 is kept as 31, and
        // a reader that only shifts it back gets 248, 7 away. The other formats have to match
        // exactly.
        ASSERT_TRUE(Near(bmp->PixelRGB(x, y), want[size_t(y * 7 + x)], c.Expected == pf16bit ? 8 : 0))
            << x << "," << y;
      }
    // Written back and read by ImageMagick: the same picture.
    bmp->SaveToFile(dir / "ours.bmp");
    // Asking for depth 8 gives one byte a channel, the only layout ReadPpm takes apart.
    ASSERT_TRUE(RunTool("convert", "imagemagick", dir / "ours.bmp -depth 8 " + dir / "back.ppm"));
    const std::vector<uint32_t> back = ReadPpm(dir / "back.ppm", &w, &h);
    ASSERT_EQ(back.size(), want.size());
    for (size_t i = 0; i < back.size(); ++i)
      EXPECT_TRUE(Near(back[i], want[i], c.Expected == pf16bit ? 8 : 0)) << i;
  }
}

TEST(BitmapFiles, DamagedFilesRaiseInsteadOfReadingPastTheData) {
  ScratchFolder dir;
  WritePatternPpm(dir / "in.ppm", 7, 5);
  ASSERT_TRUE(RunTool("convert", "imagemagick", dir / "in.ppm -type TrueColor BMP3:" + dir / "good.bmp"));
  const std::string good = ReadFileBytes(dir / "good.bmp");
  auto load = [](std::string bytes) {
    // The stream needs a constructor argument, which Owned does not pass on, so it is freed by
    // hand on both ways out; the rethrow lets EXPECT_THROW see the original exception.
    auto* s = rtl::Create<rtl::TStringStream>(bytes);
    Owned<TBitmap> bmp;
    try {
      bmp->LoadFromStream(s);
    } catch (...) {
      s->Free();
      throw;
    }
    s->Free();
  };
  // A row of 7 pixels takes 21 bytes, padded to 24. Losing 20 bytes therefore cuts into the last
  // stored row while the headers stay whole.
  std::string truncated = good.substr(0, good.size() - 20);
  std::string wide = good;
  // The width is a little-endian 32-bit number at offset 18: 14 bytes of file header, then 4 bytes
  // into the info header. Multiplied by 24 bits a pixel, this one no longer fits in 32 bits.
  wide[18] = char(0xFF), wide[19] = char(0xFF), wide[20] = char(0xFF), wide[21] = char(0x7F);  // width 2^31-1
  std::string zeroWidth = good;
  std::memset(zeroWidth.data() + 18, 0, 4);
  std::string depth = good;
  depth[28] = 7;  // 7 bits a pixel
  // The last two are no bitmap at all: a signature with nothing after it, and a wrong signature
  // followed by enough bytes to fill a file header.
  for (const std::string& bad : {truncated, wide, zeroWidth, depth, std::string("BM"), std::string("XX123456789012345")})
    EXPECT_THROW(load(bad), EInvalidGraphic);
  // The undamaged file goes through the same lambda, which shows that the exceptions above come
  // from the damage and not from the way of loading.
  EXPECT_NO_THROW(load(good));
}

TEST(Canvas, DrawsOnTheBitmapsOwnPixels) {
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(20, 10);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 20, 10));
  c->Pen()->SetColor(clBlue);
  // Cleared only after FillRect has painted the background with the same brush; Rectangle then
  // draws just its outline with the pen.
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(2, 2, 8, 8);
  c->SetPixels(15, 5, clLime);
  // PixelRGB gives 0xRRGGBB, while a TColor is 0xBBGGRR. Red is therefore 0xFF0000 here and blue
  // 0x0000FF.
  EXPECT_EQ(bmp->PixelRGB(0, 0), 0xFF0000u);
  EXPECT_EQ(bmp->PixelRGB(2, 2), 0x0000FFu);
  EXPECT_EQ(bmp->PixelRGB(4, 4), 0xFF0000u);  // the clear brush left the inside
  EXPECT_EQ(bmp->PixelRGB(15, 5), 0x00FF00u);
  EXPECT_EQ(c->Pixels(15, 5), clLime);
  // Writing through ScanLine shows on the canvas, and the other way round.
  bmp->ScanLine(9)[0] = 0x12;  // blue byte of (0, 9)
  EXPECT_EQ(uint32_t(c->Pixels(0, 9)), 0x1200FFu);
  // Resizing gives the canvas the new bitmap.
  bmp->SetSize(30, 10);
  // Columns 25 to 29 exist only since the resize, so a canvas still tied to the bitmap 20 wide
  // could not colour them. The canvas pointer c is the one fetched before the resize.
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(25, 0, 30, 10));
  EXPECT_EQ(bmp->PixelRGB(29, 9), 0xFFFFFFu);
  EXPECT_EQ(bmp->PixelRGB(0, 0), 0xFF0000u);
  // Dormant gives the handle up and keeps the pixels.
  bmp->Dormant();
  EXPECT_FALSE(bmp->HandleAllocated());
  EXPECT_EQ(bmp->PixelRGB(15, 5), 0x00FF00u);
  // Text in the font's colour, measured with the font.
  c->Font()->SetColor(clBlack);
  c->Font()->SetSize(8);
  // At 96 dots an inch 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11. The minus sign
  // marks a character height, without the internal leading.
  EXPECT_EQ(c->Font()->Height(), -11);
  EXPECT_GT(c->TextWidth("WWW"), c->TextWidth("i"));
  EXPECT_GT(c->TextHeight("Ag"), 8);
}

TEST(Canvas, RedirectedHandleAndLockAcrossThreads) {
  Owned<TBitmap> a, b;
  a->SetPixelFormat(pf32bit);
  a->SetSize(4, 4);
  b->SetPixelFormat(pf32bit);
  b->SetSize(4, 4);
  Owned<TCanvas> canvas;
  // A canvas made by itself has nothing to draw on until SetHandle gives it a device context;
  // drawing before that raises.
  EXPECT_THROW(canvas->FillRect(Rect(0, 0, 1, 1)), rtl::EInvalidOperation);  // no handle of its own
  canvas->SetHandle(a->Canvas()->Handle());
  canvas->Brush()->SetColor(clYellow);
  canvas->FillRect(Rect(0, 0, 4, 4));
  canvas->SetHandle(b->Canvas()->Handle());
  canvas->Brush()->SetColor(clAqua);
  canvas->FillRect(Rect(0, 0, 2, 2));
  // The handles were borrowed from the canvases of a and b, so the canvas lets go of the last one
  // before those bitmaps are freed.
  canvas->SetHandle(nullptr);
  EXPECT_EQ(a->PixelRGB(0, 0), 0xFFFF00u);
  EXPECT_EQ(b->PixelRGB(0, 0), 0x00FFFFu);
  // Outside the 2x2 fill b still has the black it started with.
  EXPECT_EQ(b->PixelRGB(3, 3), 0x000000u);
  // While one thread holds the lock, another cannot take it.
  TCanvas* shared = a->Canvas();
  shared->Lock();
  // Starts as true, so the check fails if the thread never stored its result. Joining at once
  // makes sure the result is there before it is read.
  std::atomic<bool> gotIt{true};
  std::thread([&] { gotIt = shared->TryLock(); }).join();
  EXPECT_FALSE(gotIt);
  // The failed attempt has not raised the count.
  EXPECT_EQ(shared->LockCount(), 1);
  shared->Unlock();
  std::thread([&] {
    gotIt = shared->TryLock();
    // The thread that took the lock also gives it back; otherwise the canvas would still be locked
    // by a finished thread when its bitmap is freed.
    if (gotIt) shared->Unlock();
  }).join();
  EXPECT_TRUE(gotIt);
}

TEST(BitmapFormats, ConvertsMonochromeAndIndexedFormatsByColour) {
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(8, 2);
  // Fills row 0 only, with dark grey on the left and light grey on the right. Row 1 stays black,
  // and its first pixel is the bottom-left one that the automatic transparent colour is taken from
  // below.
  for (int x = 0; x < 8; ++x) {
    uint8_t* p = bmp->ScanLine(0) + x * 3;
    p[0] = p[1] = p[2] = uint8_t(x < 4 ? 20 : 240);
  }
  bmp->SetMonochrome(true);
  EXPECT_EQ(bmp->PixelFormat(), pf1bit);
  // Going to one bit takes each pixel to the closer of black and white: 20 becomes black, 240
  // white.
  EXPECT_EQ(bmp->PixelRGB(1, 0), 0x000000u);
  EXPECT_EQ(bmp->PixelRGB(6, 0), 0xFFFFFFu);
  bmp->SetPixelFormat(pf8bit);
  EXPECT_EQ(bmp->PixelRGB(6, 0), 0xFFFFFFu);
  // The palette has the full 256 entries of the format, though the picture uses two colours.
  EXPECT_EQ(bmp->Colors().size(), 256u);
  EXPECT_NE(bmp->Palette(), nullptr);
  // The automatic transparent colour is the bottom-left pixel's, marked.
  EXPECT_EQ(bmp->TransparentColor(), TColor(0x02000000));
  // Naming a colour also switches the mode to fixed. The mask in the last check drops the high
  // byte, so only the colour itself is compared.
  bmp->SetTransparentColor(clFuchsia);
  EXPECT_EQ(bmp->TransparentMode(), tmFixed);
  EXPECT_EQ(bmp->TransparentColor() & 0xFFFFFF, clFuchsia);
}

TEST(BitmapFormats, TransparentBitmapsSkipTheirKeyColourWhenDrawn) {
  Owned<TBitmap> sprite, target;
  sprite->SetPixelFormat(pf24bit);
  sprite->SetSize(2, 1);
  sprite->Canvas()->SetPixels(0, 0, clFuchsia);
  sprite->Canvas()->SetPixels(1, 0, clNavy);
  sprite->SetTransparentColor(clFuchsia);
  sprite->SetTransparent(true);
  target->SetPixelFormat(pf24bit);
  target->SetSize(2, 1);
  target->Canvas()->Brush()->SetColor(clWhite);
  target->Canvas()->FillRect(Rect(0, 0, 2, 1));
  target->Canvas()->Draw(0, 0, sprite);
  // The fuchsia pixel was skipped, so the white painted beforehand is still there.
  EXPECT_EQ(target->PixelRGB(0, 0), 0xFFFFFFu);
  EXPECT_EQ(target->PixelRGB(1, 0), 0x000080u);
}

TEST(Pictures, IconsFromImageMagickLoadDrawAndSaveUnchanged) {
  StartUnits();
  ScratchFolder dir;
  // ImageMagick counts both corners in, so the red square covers pixels 4 to 11 each way: (8,8)
  // lies inside it and (1,1) outside.
  ASSERT_TRUE(RunTool("convert", "imagemagick",
                      "-size 16x16 xc:none -fill red -draw 'rectangle 4,4 11,11' " + dir / "red.ico"));
  Owned<TPicture> pic;
  pic->LoadFromFile(dir / "red.ico");
  ASSERT_NE(pic->Graphic(), nullptr);
  ASSERT_TRUE(pic->Graphic()->Is<TIcon>());
  EXPECT_EQ(pic->Width(), 16);
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(16, 16);
  bmp->Canvas()->Brush()->SetColor(clBlue);
  bmp->Canvas()->FillRect(Rect(0, 0, 16, 16));
  bmp->Canvas()->Draw(0, 0, pic->Graphic());
  EXPECT_EQ(bmp->PixelRGB(8, 8), 0xFF0000u);
  EXPECT_EQ(bmp->PixelRGB(1, 1), 0x0000FFu);  // transparent outside the square
  pic->SaveToFile(dir / "again.ico");
  // Compared byte for byte, so an icon encoded afresh could fail here even if it looked the same.
  EXPECT_EQ(ReadFileBytes(dir / "again.ico"), ReadFileBytes(dir / "red.ico"));
  // The scratch folder has no red.xyz, so the exception cannot come from a file's contents; it is
  // the extension that no graphic class answers to.
  EXPECT_THROW(pic->LoadFromFile(dir / "red.xyz"), EInvalidGraphic);
}

TEST(Pictures, JpegDataDecodesAsDjpegDoesAndSavesUnchanged) {
  ScratchFolder dir;
  // Neither 37 nor 21 is a multiple of 8, so the blocks at the right and bottom edges are only
  // partly used and the decoder has to crop them.
  WritePatternPpm(dir / "in.ppm", 37, 21);
  ASSERT_TRUE(RunTool("cjpeg", "libjpeg-turbo-progs", "-quality 85 -outfile " + dir / "in.jpg " + dir / "in.ppm"));
  ASSERT_TRUE(RunTool("djpeg", "libjpeg-turbo-progs", "-outfile " + dir / "ref.ppm " + dir / "in.jpg"));
  StartUnits();
  Owned<TPicture> pic;
  pic->LoadFromFile(dir / "in.jpg");
  ASSERT_NE(pic->Graphic(), nullptr);
  ASSERT_TRUE(pic->Graphic()->Is<TJPEGImage>());
  auto* jpeg = static_cast<TJPEGImage*>(pic->Graphic());
  int w = 0, h = 0;
  const std::vector<uint32_t> ref = ReadPpm(dir / "ref.ppm", &w, &h);
  ASSERT_EQ(jpeg->Width(), w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(jpeg->Bitmap()->PixelRGB(x, y), ref[size_t(y * w + x)]) << x << "," << y;
  // Saving has to write the data that was read; encoding the decoded pixels again would change
  // them.
  pic->SaveToFile(dir / "same.jpg");
  EXPECT_EQ(ReadFileBytes(dir / "same.jpg"), ReadFileBytes(dir / "in.jpg"));
  // As a bitmap, through Assign.
  Owned<TBitmap> bmp;
  bmp->Assign(jpeg);
  EXPECT_EQ(bmp->PixelRGB(3, 4), ref[size_t(4 * w + 3)]);
  // Damaged data raises.
  const std::string data = ReadFileBytes(dir / "in.jpg");
  // Forty bytes hold the start of the headers and no picture data.
  auto* s = rtl::Create<rtl::TStringStream>(data.substr(0, 40));
  Owned<TJPEGImage> broken;
  EXPECT_THROW(broken->LoadFromStream(s), EJPEG);
  s->Free();
}

TEST(Pictures, DataKeepsTheClassNameAndTheGraphicsOwnData) {
  StartUnits();
  Owned<TPicture> pic;
  // An empty picture asked for its Bitmap() comes to hold one. It belongs to the picture, so the
  // test does not free it.
  TBitmap* bmp = pic->Bitmap();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(3, 2);
  bmp->Canvas()->SetPixels(2, 1, clRed);
  auto* out = rtl::Create<rtl::TMemoryStream>();
  pic->WriteData(out);
  const std::string bytes(static_cast<const char*>(out->Memory()), size_t(out->Size()));
  // The class name is stored with its length in front: one byte of 7 and seven letters make the
  // eight bytes compared. The letter T is no hex digit, so it ends the \x07 escape.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x07TBitmap"));
  out->SetPosition(0);
  Owned<TPicture> copy;
  copy->ReadData(out);
  ASSERT_TRUE(copy->Graphic() && copy->Graphic()->Is<TBitmap>());
  EXPECT_EQ(copy->Bitmap()->PixelRGB(2, 1), 0xFF0000u);
  out->Free();
  EXPECT_EQ(TPicture::FindGraphicClass("TBitmap"), &TBitmap::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClass("TJPEGImage"), &TJPEGImage::StaticClass());
  // The extension is matched without regard to case; the JPEG test loads a file ending in
  // lower-case .jpg.
  EXPECT_EQ(TPicture::GraphicClassOfExtension(".JPG"), &TJPEGImage::StaticClass());
  // The name is well formed, five letters after a length of 5, but no graphic class is registered
  // under it.
  auto* bad = rtl::Create<rtl::TStringStream>(std::string("\x05TNone"));
  EXPECT_THROW(copy->ReadData(bad), EInvalidGraphic);
  bad->Free();
}

TEST(ImageLists, DrawTheirImagesMaskedAndStreamTheirData) {
  StartUnits();
  Owned<TBitmap> strip;
  strip->SetPixelFormat(pf24bit);
  // Room for two images of 4x4 side by side: a green square on the fuchsia key colour, then plain
  // navy.
  strip->SetSize(8, 4);
  strip->Canvas()->Brush()->SetColor(clFuchsia);
  strip->Canvas()->FillRect(Rect(0, 0, 8, 4));
  strip->Canvas()->Brush()->SetColor(clGreen);
  strip->Canvas()->FillRect(Rect(1, 1, 3, 3));
  strip->Canvas()->Brush()->SetColor(clNavy);
  strip->Canvas()->FillRect(Rect(4, 0, 8, 4));
  auto* list = rtl::Create<TImageList>(nullptr, 4, 4);
  // The result is the index of the first image added. The strip is 8 wide and the list's images 4,
  // so one call adds 8 / 4 = 2 images.
  EXPECT_EQ(list->AddMasked(strip, clFuchsia), 0);
  EXPECT_EQ(list->Count(), 2);
  Owned<TBitmap> target;
  target->SetPixelFormat(pf24bit);
  target->SetSize(4, 4);
  target->Canvas()->Brush()->SetColor(clWhite);
  target->Canvas()->FillRect(Rect(0, 0, 4, 4));
  list->Draw(target->Canvas(), 0, 0, 0);
  EXPECT_EQ(target->PixelRGB(0, 0), 0xFFFFFFu);  // masked
  EXPECT_EQ(target->PixelRGB(1, 1), 0x008000u);
  // Disabled: the shape in the 3-D shadow colour, nothing of the image's own.
  target->Canvas()->FillRect(Rect(0, 0, 4, 4));
  list->Draw(target->Canvas(), 0, 0, 0, false);
  const uint32_t shadow = win::GetSysColor(win::COLOR_BTNSHADOW);
  // GetSysColor gives 0xBBGGRR, so red and blue change places before the comparison: 0x123456
  // would become 0x563412.
  EXPECT_EQ(target->PixelRGB(1, 1), (shadow & 0xFF) << 16 | (shadow & 0xFF00) | (shadow >> 16 & 0xFF));
  EXPECT_EQ(target->PixelRGB(0, 0), 0xFFFFFFu);
  // Drawn at the limits of int, enabled or not: nothing lands on the target.
  target->Canvas()->FillRect(Rect(0, 0, 4, 4));
  // Adding the image's width of 4 to INT32_MAX does not fit in an int, so a clipping sum done
  // carelessly could wrap round and land on the target.
  for (const int at : {INT32_MAX, INT32_MIN})
    for (const bool enabled : {true, false}) list->Draw(target->Canvas(), at, at, 0, enabled);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target->PixelRGB(x, y), 0xFFFFFFu) << x << "," << y;
  // Streamed and read back into another list: the same data.
  auto* a = rtl::Create<rtl::TMemoryStream>();
  list->WriteData(a);
  // Made without a size: the width of 4 checked below has to come from the stream.
  auto* other = rtl::Create<TImageList>(nullptr);
  a->SetPosition(0);
  other->ReadData(a);
  EXPECT_EQ(other->Count(), 2);
  EXPECT_EQ(other->Width(), 4);
  auto* b = rtl::Create<rtl::TMemoryStream>();
  other->WriteData(b);
  EXPECT_EQ(a->Size(), b->Size());
  EXPECT_EQ(std::memcmp(a->Memory(), b->Memory(), size_t(a->Size())), 0);
  // Change links hear of changes.
  struct TCount : rtl::TObject {
    int N = 0;
    void Changed(rtl::TObject*) { ++N; }
  } count;
  auto* link = rtl::Create<TChangeLink>();
  link->SetOnChange(rtl::TNotifyEvent(&count, &TCount::Changed));
  other->RegisterChanges(link);
  other->Delete(1);
  // Deleting one image is told to the link exactly once.
  EXPECT_EQ(count.N, 1);
  other->Free();  // the link outlives the list and forgets it
  EXPECT_EQ(link->Sender(), nullptr);
  link->Free();
  a->Free();
  b->Free();
  list->Free();
}

// An image list assigned from itself keeps its images, as one assigned
// from a copy of itself does.
TEST(ImageLists, AssignedFromItselfKeepTheirImages) {
  StartUnits();
  Owned<TBitmap> strip;
  strip->SetPixelFormat(pf24bit);
  strip->SetSize(8, 4);
  strip->Canvas()->Brush()->SetColor(clNavy);
  // Only the right half is painted, which gives the second image a colour that can be recognised
  // after the assignment.
  strip->Canvas()->FillRect(Rect(4, 0, 8, 4));
  auto* list = rtl::Create<TImageList>(nullptr, 4, 4);
  rtl::TFinally free([&] { list->Free(); });
  list->Add(strip, nullptr);
  ASSERT_EQ(list->Count(), 2);
  // An Assign that emptied the list before copying from its source would find nothing left to copy
  // here.
  list->Assign(list);
  ASSERT_EQ(list->Count(), 2);
  Owned<TBitmap> target;
  target->SetPixelFormat(pf24bit);
  target->SetSize(4, 4);
  // Drawing the second image checks that its pixels survived too, which the count alone would not
  // show.
  list->Draw(target->Canvas(), 0, 0, 1);
  EXPECT_EQ(target->PixelRGB(2, 2), 0x000080u);
}

TEST(Colours, NamesValuesAndSystemColours) {
  // A system colour such as clBtnFace stands for whatever the system currently uses; a plain
  // colour such as clRed comes back as its own value, with red in the low byte.
  EXPECT_EQ(ColorToRGB(clBtnFace), win::GetSysColor(win::COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_EQ(ColorToString(clWindowText), "clWindowText");
  // A colour without a name is written as $ and eight hex digits, padded with zeros. Reading takes
  // shorter forms too, as $FF shows.
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(StringToColor("clBtnFace"), clBtnFace);
  EXPECT_EQ(StringToColor("$FF"), 0xFF);
  EXPECT_THROW(StringToColor("nonsense"), rtl::EConvertError);
}

}  // namespace
}  // namespace fwtest
