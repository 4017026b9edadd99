#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/framework/Graphics.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/kernel/PixelPool.h"
#include "support/ExternalTool.h"
#include "support/FileSizeLimit.h"


namespace {

using gui::TBitmap;
using gui::TJPEGImage;
using testsupport::ReadFileBytes;
using testsupport::RunTool;
using testsupport::ScratchFolder;

template <class T>
struct Owned {
  T* Obj = rtl::Create<T>();
  ~Owned() { Obj->Free(); }
  T* operator->() { return Obj; }
};

uint8_t PatternR(int x, int y) { return uint8_t(x * 7 + y * 3); }
uint8_t PatternG(int x, int y) { return uint8_t(x * x + y); }
uint8_t PatternB(int x, int y) { return uint8_t((x ^ y) * 5); }

// Fills a bitmap of 24 or 32 bits with the pattern and writes the same
// pixels as a binary PPM for cjpeg.
void FillPattern(TBitmap* bmp, int bytesPerPixel, const std::string& ppmPath) {
  std::string ppm = "P6\n" + std::to_string(bmp->Width()) + " " + std::to_string(bmp->Height()) +
                    "\n255\n";
  for (int y = 0; y < bmp->Height(); ++y) {
    uint8_t* row = bmp->ScanLine(y);
    for (int x = 0; x < bmp->Width(); ++x) {
      uint8_t* p = row + x * bytesPerPixel;
      p[0] = PatternB(x, y);
      p[1] = PatternG(x, y);
      p[2] = PatternR(x, y);
      ppm += char(PatternR(x, y));
      ppm += char(PatternG(x, y));
      ppm += char(PatternB(x, y));
    }
  }
  testsupport::WriteFileBytes(ppmPath, ppm);
}

// A bitmap saved over a file writes it anew: a save that fails part way
// (the disk fills after the first bytes) leaves the old file whole.
TEST(Bitmap, AFailedSaveKeepsTheOldFile) {
  ScratchFolder dir;
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(200, 150);  // more than a file stream holds back
  const std::string path = dir / "kept.bmp";
  testsupport::WriteFileBytes(path, "the old bitmap");
  rtl::SetFileWriteHook([](rtl::THandle, rtl::Integer Count) { return std::min<rtl::Integer>(Count, 100); });
  EXPECT_THROW(bmp->SaveToFile(path), rtl::Exception);
  rtl::SetFileWriteHook(nullptr);
  EXPECT_EQ(ReadFileBytes(path), "the old bitmap");
  bmp->SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path).substr(0, 2), "BM");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(Bitmap, RowsArePaddedZeroedAndKeptWhenResized) {
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(5, 3);
  EXPECT_EQ(bmp->RowStride(), 16u);  // 15 bytes padded to 16
  EXPECT_EQ(bmp->ScanLine(1) - bmp->ScanLine(0), 16);
  for (int y = 0; y < 3; ++y)
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(bmp->ScanLine(y)[i], 0);
  bmp->ScanLine(2)[14] = 0xAB;
  bmp->SetSize(8, 4);
  EXPECT_EQ(bmp->ScanLine(2)[14], 0xAB);
  EXPECT_EQ(bmp->ScanLine(3)[0], 0);
  EXPECT_EQ(bmp->ScanLine(2)[23], 0);  // the new columns start at zero
  EXPECT_THROW(bmp->ScanLine(4), gui::EInvalidGraphicOperation);
  EXPECT_THROW(bmp->ScanLine(-1), gui::EInvalidGraphicOperation);
}

TEST(Bitmap, KeepsThePictureBetween24And32Bits) {
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(2, 1);
  std::memcpy(bmp->ScanLine(0), "\x01\x02\x03\x04\x05\x06", 6);
  bmp->SetPixelFormat(gui::pf32bit);
  EXPECT_EQ(std::memcmp(bmp->ScanLine(0), "\x01\x02\x03\x00\x04\x05\x06\x00", 8), 0);
  bmp->SetPixelFormat(gui::pf24bit);
  EXPECT_EQ(std::memcmp(bmp->ScanLine(0), "\x01\x02\x03\x04\x05\x06", 6), 0);
  Owned<TBitmap> copy;
  copy->Assign(bmp.Obj);
  EXPECT_EQ(copy->Width(), 2);
  EXPECT_EQ(copy->PixelFormat(), gui::pf24bit);
  EXPECT_EQ(std::memcmp(copy->ScanLine(0), "\x01\x02\x03\x04\x05\x06", 6), 0);
}

TEST(Bitmap, ACanvasTakenWhileEmptyDrawsOnceTheBitmapIsSized) {
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf32bit);
  win::HDC early = bmp->Canvas()->Handle();
  ASSERT_NE(early, nullptr);
  bmp->SetSize(4, 4);
  bmp->Canvas()->Brush()->SetColor(gui::clRed);
  bmp->Canvas()->FillRect({0, 0, 4, 4});
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(bmp->ScanLine(2))[2] & 0xFFFFFF, 0xFF0000u);
}

// Large pixel buffers are kept for reuse when a bitmap goes, also from the
// DIB section a painted bitmap became: a new bitmap of that size, or one
// grown to it, must not show the old picture.
TEST(Bitmap, ALargeBitmapMadeWhereAPaintedOneWentStartsBlack) {
  constexpr int kW = 293, kH = 223;  // a size no other test makes, over 128 KiB
  auto paint = [](TBitmap* bmp) {
    bmp->Canvas()->Brush()->SetColor(gui::clWhite);
    bmp->Canvas()->FillRect({0, 0, kW, kH});
  };
  auto blackFrom = [](TBitmap* bmp, int y0) {
    for (int y = y0; y < kH; ++y) {
      const uint8_t* row = bmp->ScanLine(y);
      if (!std::all_of(row, row + bmp->RowStride(), [](uint8_t v) { return v == 0; })) return false;
    }
    return true;
  };
  const uint8_t* before;
  {
    Owned<TBitmap> painted;
    painted->SetPixelFormat(gui::pf24bit);
    painted->SetSize(kW, kH);
    paint(painted.Obj);
    before = painted->ScanLine(0);
    EXPECT_EQ(painted->ScanLine(kH - 1)[3 * kW - 1], 0xFF);
  }
  Owned<TBitmap> fresh;
  fresh->SetPixelFormat(gui::pf24bit);
  fresh->SetSize(kW, kH);
  // Under AddressSanitizer a buffer handed back stays in quarantine, and
  // only the pixels say whether it was reused.
  if (win::PixelPoolQuarantine() == 0) EXPECT_EQ(fresh->ScanLine(0), before);
  EXPECT_TRUE(blackFrom(fresh.Obj, 0));
  paint(fresh.Obj);
  fresh->Dormant();  // back to its own pixels
  {
    Owned<TBitmap> gone;
    gone->Assign(fresh.Obj);
  }
  Owned<TBitmap> grown;
  grown->SetPixelFormat(gui::pf24bit);
  grown->SetSize(kW, kH / 2);
  paint(grown.Obj);
  grown->SetSize(kW, kH);
  EXPECT_EQ(grown->ScanLine(0)[0], 0xFF);
  EXPECT_TRUE(blackFrom(grown.Obj, kH / 2));
}

// A colour given to a clear brush makes it solid, also the colour it had:
// a canvas that painted once (a clear brush for its text, then a frame in
// its colour) frames alike when it paints again.
// Multiply-divide as the system's: the product in 64 bits, halves away
// from zero, and -1 for a zero denominator or a result 32 bits cannot hold.
TEST(MulDiv, RoundsHalvesAwayAndAnswersMinusOneForWhatDoesNotFit) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  EXPECT_EQ(gui::MulDiv(2, kMax, 1), -1);
  EXPECT_EQ(gui::MulDiv(kMin, -1, 1), -1);
  EXPECT_EQ(gui::MulDiv(kMin, 1, 1), kMin);
  EXPECT_EQ(gui::MulDiv(kMax, kMax, kMax), kMax);
  EXPECT_EQ(gui::MulDiv(3, 1, 2), 2);
  EXPECT_EQ(gui::MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(gui::MulDiv(3, -1, 2), -2);
  EXPECT_EQ(gui::MulDiv(5, 1, 0), -1);
  const int32_t edges[] = {0, 1, -1, 2, -2, 3, 7, 72, -96, 46341, -65536, 1000000, kMax, kMax - 1, kMin, kMin + 1, -kMax / 2};
  for (const int32_t a : edges)
    for (const int32_t b : edges)
      for (const int32_t c : edges) {
        int64_t want = -1;
        if (c != 0) {
          const __int128 p = __int128(a) * b;
          __int128 q = p / c;
          const __int128 r = p % c;
          if (2 * (r < 0 ? -r : r) >= (c < 0 ? -__int128(c) : __int128(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
          if (q >= kMin && q <= kMax) want = int64_t(q);
        }
        ASSERT_EQ(gui::MulDiv(a, b, c), want) << a << " * " << b << " / " << c;
      }
}

// Text placed at the limits of int lies off the bitmap: nothing is drawn,
// and no glyph position overflows (the sanitizer stage sees that).
TEST(Canvas, TextAtTheLimitsOfIntDrawsNothing) {
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf32bit);
  bmp->SetSize(16, 16);
  bmp->Canvas()->Brush()->SetColor(gui::clWhite);
  bmp->Canvas()->FillRect({0, 0, 16, 16});
  bmp->Canvas()->Brush()->SetStyle(gui::bsClear);
  for (const auto& [x, y] : {std::pair{INT32_MAX - 1, 0}, {0, INT32_MAX - 1}, {INT32_MIN, INT32_MIN}})
    bmp->Canvas()->TextOut(x, y, "WW");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(bmp->Canvas()->Pixels(x, y) & 0xFFFFFF, 0xFFFFFF) << x << "," << y;
}

TEST(Brush, AColourMakesAClearBrushSolid) {
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf32bit);
  bmp->SetSize(4, 4);
  gui::TCanvas* c = bmp->Canvas();
  for (int paint = 0; paint < 2; ++paint) {
    for (int y = 0; y < 4; ++y) std::memset(bmp->ScanLine(y), 0xFF, 16);
    c->Brush()->SetStyle(gui::bsClear);
    c->Brush()->SetColor(gui::clRed);
    EXPECT_EQ(c->Brush()->Style(), gui::bsSolid) << "painting " << paint;
    c->FrameRect({0, 0, 4, 4});
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bmp->ScanLine(0))[0] & 0xFFFFFF, 0xFF0000u) << "painting " << paint;
  }
}

// The tile encoder must produce exactly what cjpeg makes of the same
// pixels, at any quality and for odd sizes (partial MCUs).
TEST(JPEGImage, EqualsCjpegBaselineOfTheSamePixels) {
  ScratchFolder dir;
  struct Case {
    int w, h, quality, bytesPerPixel;
  };
  for (const Case& c : {Case{37, 21, 90, 3}, Case{256, 256, 100, 3}, Case{1, 1, 5, 3},
                        Case{100, 50, 75, 4}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " q" << c.quality << " bpp "
                                    << c.bytesPerPixel);
    Owned<TBitmap> bmp;
    bmp->SetPixelFormat(c.bytesPerPixel == 3 ? gui::pf24bit : gui::pf32bit);
    bmp->SetSize(c.w, c.h);
    FillPattern(bmp.Obj, c.bytesPerPixel, dir / "in.ppm");
    Owned<TJPEGImage> jpg;
    jpg->Assign(bmp.Obj);
    jpg->SetCompressionQuality(c.quality);
    EXPECT_EQ(jpg->Width(), c.w);
    jpg->SaveToFile(dir / "ours.jpg");
    ASSERT_TRUE(RunTool("cjpeg", "libjpeg-turbo-progs",
                        "-quality " + std::to_string(c.quality) + " -baseline -outfile " +
                            (dir / "ref.jpg") + " " + (dir / "in.ppm")));
    const std::string ours = ReadFileBytes(dir / "ours.jpg");
    ASSERT_FALSE(ours.empty());
    EXPECT_TRUE(ours == ReadFileBytes(dir / "ref.jpg"));
  }
}

TEST(JPEGImage, CopiesThePixelsWhenAssigned) {
  ScratchFolder dir;
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(16, 16);
  FillPattern(bmp.Obj, 3, dir / "in.ppm");
  Owned<TJPEGImage> jpg;
  jpg->Assign(bmp.Obj);
  jpg->SetCompressionQuality(80);
  jpg->SaveToFile(dir / "a.jpg");
  bmp->ScanLine(0)[0] ^= 0xFF;  // later changes to the bitmap do not reach the picture
  jpg->SaveToFile(dir / "b.jpg");
  EXPECT_EQ(ReadFileBytes(dir / "a.jpg"), ReadFileBytes(dir / "b.jpg"));
  jpg->SetCompressionQuality(0);
  EXPECT_EQ(jpg->CompressionQuality(), 1);
  jpg->SetCompressionQuality(250);
  EXPECT_EQ(jpg->CompressionQuality(), 100);
}

// File names are code-page text; the file system holds them as UTF-8.
TEST(JPEGImage, SavesUnderTheFileSystemsNameOfACodePageName) {
  ScratchFolder dir;
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(8, 8);
  Owned<TJPEGImage> jpg;
  jpg->Assign(bmp.Obj);
  jpg->SaveToFile(dir / "\xE9t\xE9 \x80.jpg");
  EXPECT_EQ(ReadFileBytes(dir / "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.jpg").substr(0, 2), "\xFF\xD8");
}

TEST(JPEGImage, FailuresRaiseAndLeaveNoFileOrTheOldOne) {
  ScratchFolder dir;
  Owned<TJPEGImage> jpg;
  EXPECT_THROW(jpg->SaveToFile(dir / "empty.jpg"), gui::EInvalidGraphic);
  Owned<TBitmap> bmp;
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(8, 8);
  jpg->Assign(bmp.Obj);
  EXPECT_THROW(jpg->SaveToFile(dir / "missing/x.jpg"), rtl::EFCreateError);
  // A full disk: with the file-size limit at 1 KB, libjpeg's write error
  // comes back as an exception through its error exit, and the partial file
  // is removed.
  Owned<TBitmap> big;
  big->SetPixelFormat(gui::pf24bit);
  big->SetSize(512, 512);
  FillPattern(big.Obj, 3, dir / "in.ppm");
  jpg->Assign(big.Obj);
  testsupport::WriteFileBytes(dir / "old.jpg", "the picture that was there");
  {
    testsupport::FileSizeLimit limit(1024);
    EXPECT_THROW(jpg->SaveToFile(dir / "full.jpg"), gui::EJPEG);
    EXPECT_THROW(jpg->SaveToFile(dir / "old.jpg"), gui::EJPEG);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "full.jpg"));
  // A file that was there stays whole.
  EXPECT_EQ(ReadFileBytes(dir / "old.jpg"), "the picture that was there");
  Owned<TBitmap> gray;
  gray->SetPixelFormat(gui::pf8bit);
  gray->SetSize(4, 4);
  EXPECT_THROW(jpg->Assign(gray.Obj), gui::EInvalidGraphic);
}

}  // namespace
