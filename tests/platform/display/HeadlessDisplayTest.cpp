// The headless display: screenshots as PNG files that other tools read,
// the virtual clock and injected input, and the show hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/PngWriter.h"
#include "support/FileSizeLimit.h"

namespace {

using namespace win::display;

// Runs a command and returns its standard output; empty with ok false when
// it cannot run or fails.
std::string RunTool(const std::string& cmd, bool* ok) {
  // Standard error is joined to the output, so a tool's complaint, or the shell's when the tool is
  // missing, ends up in the message of the assertion that fails. The deleter does not run on a
  // null pointer, so a failed popen needs no cleanup.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen((cmd + " 2>&1").c_str(), "r"), &pclose);
  std::string out;
  if (!p) {
    *ok = false;
    return out;
  }
  // The pipe is read to its end before it is closed, since pclose waits for the command to exit.
  // release() gives up ownership first, otherwise the deleter would close the same pipe a second
  // time.
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p.get())) out.append(buf, n);
  *ok = pclose(p.release()) == 0;
  return out;
}

// Only builds a path and creates nothing. The name keeps the tests of one process apart, and each
// test removes its own file.
std::string TempPath(const std::string& name) {
  // One file per process: test programs may run side by side.
  return (std::filesystem::temp_directory_path() / ("tesselor-display-" + std::to_string(getpid()) + "-" + name)).string();
}

// The file is judged by two outside programs rather than by a reader of our own: pngcheck for its
// structure, convert for its pixels.
TEST(PngWriterTest, FilesAreValidAndReadBackWithTheirPixels) {
  // 3 x 2: red, green, blue / half-transparent white, black, grey.
  const uint32_t px[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000, 0xFF808080};
  const std::string path = TempPath("pixels.png");
  ASSERT_TRUE(WritePngFile(path, px, 3, 2, true));
  bool ok = false;
  const std::string check = RunTool("pngcheck -q " + path, &ok);
  ASSERT_TRUE(ok) << "pngcheck failed or is missing (Debian package pngcheck): " << check;
  const std::string txt = RunTool("convert " + path + " -depth 8 txt:-", &ok);
  ASSERT_TRUE(ok) << "ImageMagick's convert failed or is missing (Debian package imagemagick): " << txt;
  // Pixels are 0xAARRGGBB and convert lists them as "x,y: (r,g,b,a)". Index 3 is the start of the
  // second row, so 0x80FFFFFF must come back at 0,1 as 255,255,255,128: alpha kept, and the colour
  // not multiplied by it.
  EXPECT_NE(txt.find("0,0: (255,0,0,255)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("2,0: (0,0,255,255)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("0,1: (255,255,255,128)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("2,1: (128,128,128,255)"), std::string::npos) << txt;
  std::filesystem::remove(path);
}

// A screenshot that cannot be written whole (the disk fills part way)
// fails and leaves the file that was there as it was.
TEST(PngWriterTest, AFailedWriteKeepsTheOldFile) {
  std::vector<uint32_t> px(64 * 64, 0xFF336699);
  const std::string path = TempPath("kept.png");
  {
    // The inner block closes the file, which flushes "old" to disk before the failing write is
    // tried.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    ASSERT_TRUE(f && std::fputs("old", f.get()) >= 0);
  }
  {
    // The limit must end with this block, because the write further down has to succeed. A PNG's
    // signature and header chunk alone take 33 bytes, so no image fits in 10.
    testsupport::FileSizeLimit limit(10);
    EXPECT_FALSE(WritePngFile(path, px.data(), 64, 64, false));
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_TRUE(WritePngFile(path, px.data(), 64, 64, false));
  // More than the three bytes of "old", so the second write did replace the file.
  EXPECT_GT(std::filesystem::file_size(path), 3u);
  std::filesystem::remove(path);
}

TEST(HeadlessDisplayTest, ScreenComposesVisibleSurfacesInStackingOrder) {
  THeadlessDisplay d(40, 30);
  d.SetDesktopColor(0xFF000000);
  TSurfaceParams a;
  a.Id = 1;
  a.Bounds = {0, 0, 20, 20};
  TSurfaceParams b = a;
  b.Id = 2;
  b.Bounds = {10, 10, 30, 30};
  d.CreateSurface(a);
  d.CreateSurface(b);  // newest on top
  std::vector<uint32_t> red(400, 0xFFFF0000), blue(400, 0xFF0000FF);
  // The rectangle is in the surface's own coordinates, so it serves both surfaces although the
  // second sits at 10,10. The stride is in bytes: 20 pixels of 4 make 80.
  win::RECT all{0, 0, 20, 20};
  d.Present(1, {red.data(), 20, 20, 80}, &all, 1);
  d.Present(2, {blue.data(), 20, 20, 80}, &all, 1);
  d.ShowSurface(1, true);
  std::vector<uint32_t> screen = d.ReadScreen();
  // Point 15,15 lies in the overlap, which runs from 10 to 20 both ways, so it tells which surface
  // is on top.
  EXPECT_EQ(screen[15 * 40 + 15], 0xFFFF0000u);  // b hidden
  d.ShowSurface(2, true);
  screen = d.ReadScreen();
  EXPECT_EQ(screen[15 * 40 + 15], 0xFF0000FFu);
  // The order runs from the top down: with 1 listed first, the overlap turns red again.
  const TSurfaceId order[] = {1, 2};
  d.RestackSurfaces(order, 2);
  screen = d.ReadScreen();
  EXPECT_EQ(screen[15 * 40 + 15], 0xFFFF0000u);
  // 25,25 lies in the second surface only and 35,0 in neither, so restacking must leave both as
  // they were.
  EXPECT_EQ(screen[25 * 40 + 25], 0xFF0000FFu);
  EXPECT_EQ(screen[0 * 40 + 35], 0xFF000000u);
  const std::string path = TempPath("screen.png");
  ASSERT_TRUE(d.SaveScreenPng(path));
  bool ok = false;
  const std::string size = RunTool("identify -format %wx%h " + path, &ok);
  ASSERT_TRUE(ok) << "ImageMagick's identify failed or is missing (Debian package imagemagick): " << size;
  EXPECT_EQ(size, "40x30");
  std::filesystem::remove(path);
}

// A part of the screen is what the whole screen shows there, whatever lies
// in it: opaque, translucent, per-pixel and shaped windows, windows partly
// off the screen, and the overlay.
TEST(HeadlessDisplayTest, APartOfTheScreenIsTheWholeScreensPixelsThere) {
  THeadlessDisplay d(64, 48);
  d.SetDesktopColor(0xFF203040);
  struct TKind {
    win::RECT Bounds;
    uint8_t Alpha;
    bool PerPixel;
    bool Shaped;
  };
  const TKind kinds[] = {{{-5, -3, 30, 20}, 255, false, false},
                         {{20, 10, 50, 40}, 128, false, false},
                         {{40, 30, 80, 60}, 255, true, false},
                         {{8, 25, 36, 47}, 255, false, true}};
  std::vector<uint32_t> pixels;
  TSurfaceId id = 1;
  for (const TKind& k : kinds) {
    TSurfaceParams p;
    p.Id = id;
    p.Bounds = k.Bounds;
    d.CreateSurface(p);
    const int w = k.Bounds.right - k.Bounds.left, h = k.Bounds.bottom - k.Bounds.top;
    pixels.resize(size_t(w) * size_t(h));
    // Scattered colours make a read that is off by a pixel or a row show up. The sum is taken
    // before the OR and stays below 0x800000, so the top byte is 0x80 throughout: in surface 1,
    // pixel 0 is 0x80000001 and pixel 1 is 0x8056996F.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | uint32_t(i * 2654435761u % 0x7F7F7Fu) + id;
    const win::RECT all{0, 0, w, h};
    d.Present(id, {pixels.data(), w, h, w * 4}, &all, 1);
    if (k.Alpha != 255 || k.PerPixel) d.SetSurfaceAlpha(id, k.Alpha, k.PerPixel);
    if (k.Shaped) {
      // Two separate pieces in the surface's own 28 x 22 coordinates, leaving gaps where what lies
      // below must show.
      const win::RECT shape[] = {{0, 0, 10, 5}, {12, 8, 28, 22}};
      d.SetSurfaceShape(id, shape, 2);
    }
    d.ShowSurface(id, true);
    ++id;
  }
  std::vector<uint32_t> overlay(64 * 48, 0);
  // 64 leaves 1 when divided by 7, so the marks shift one column left on each row instead of
  // forming vertical stripes.
  for (size_t i = 0; i < overlay.size(); i += 7) overlay[i] = 0x00FF00FFu;
  const win::RECT whole{0, 0, 64, 48};
  d.PresentOverlay({overlay.data(), 64, 48, 64 * 4}, &whole, 1);

  const std::vector<uint32_t> screen = d.ReadScreen();
  ASSERT_EQ(screen.size(), 64u * 48u);
  // Besides the whole screen and an inner part, these reach over two corners, have no width, lie
  // wholly outside, are inverted, or are so large that right minus left overflows an int unless
  // the area is clipped first.
  const win::RECT areas[] = {{0, 0, 64, 48},   {3, 4, 45, 41},      {-10, -10, 5, 5},   {60, 40, 100, 100},
                             {30, 30, 30, 40}, {100, 100, 120, 120}, {20, 20, 10, 10},  {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
  for (const win::RECT& area : areas) {
    // Starts out of range, so the checks below fail if ReadScreen does not fill it in.
    win::RECT read{-1, -1, -1, -1};
    const std::vector<uint32_t> part = d.ReadScreen(area, &read);
    SCOPED_TRACE(testing::Message() << area.left << "," << area.top << "," << area.right << "," << area.bottom);
    ASSERT_GE(read.left, 0);
    ASSERT_GE(read.top, 0);
    ASSERT_LE(read.right, 64);
    ASSERT_LE(read.bottom, 48);
    ASSERT_GE(read.right, read.left);
    ASSERT_GE(read.bottom, read.top);
    ASSERT_EQ(part.size(), size_t(read.right - read.left) * size_t(read.bottom - read.top));
    // The part's rows are as wide as the area really read. With {60,40,100,100} clipped to
    // {60,40,64,48} it holds 4 x 8 = 32 pixels, and part[0] is compared with screen[40 * 64 + 60].
    for (int y = read.top; y < read.bottom; ++y)
      for (int x = read.left; x < read.right; ++x)
        ASSERT_EQ(part[size_t(y - read.top) * size_t(read.right - read.left) + size_t(x - read.left)],
                  screen[size_t(y) * 64 + size_t(x)])
            << x << "," << y;
  }
}

TEST(HeadlessDisplayTest, InputWaitsForItsTimeAndIdleWaitsMoveTheClock) {
  THeadlessDisplay d;
  const uint64_t start = d.NowMs();
  d.InjectKey(0x41);
  // The delay applies to what is injected after it, so the key before it is due at once. Setting
  // it back to 0 does not hurry the move already queued.
  d.InjectAfter(100);
  d.InjectMouseMove(5, 6);
  d.InjectAfter(0);
  TInputEvent e;
  ASSERT_TRUE(d.NextEvent(e));
  EXPECT_EQ(e.Kind, TInputKind::KeyDown);
  ASSERT_TRUE(d.NextEvent(e));
  EXPECT_EQ(e.Kind, TInputKind::KeyUp);
  EXPECT_FALSE(d.NextEvent(e));  // not yet
  EXPECT_FALSE(d.Wait(40));      // nothing within 40 ms: the clock moves 40
  EXPECT_EQ(d.NowMs(), start + 40);
  // The wait ends at the event, not at its limit: the clock goes from 40 to 100, not to 1040.
  EXPECT_TRUE(d.Wait(1000));     // the move is due at 100
  EXPECT_EQ(d.NowMs(), start + 100);
  ASSERT_TRUE(d.NextEvent(e));
  EXPECT_EQ(e.Pos, (win::POINT{5, 6}));
  EXPECT_EQ(d.CursorPos(), (win::POINT{5, 6}));
  // Without auto-advance an idle wait still reports nothing, but leaves the clock alone.
  d.SetAutoAdvance(false);
  EXPECT_FALSE(d.Wait(50));
  EXPECT_EQ(d.NowMs(), start + 100);
}

TEST(HeadlessDisplayTest, TextBecomesCodePointsAndShowingCallsTheHook) {
  THeadlessDisplay d;
  // One, two and three bytes of UTF-8. Each code point must give a single event, as any further
  // one would add an entry to the list: C3 A9 becomes 0xE9 and E2 82 AC becomes 0x20AC.
  d.InjectText("a\xC3\xA9\xE2\x82\xAC");
  std::vector<uint32_t> cps;
  TInputEvent e;
  while (d.NextEvent(e)) cps.push_back(e.Char);
  EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x20AC}));
  std::string shown;
  d.SetShowHook([&](TSurfaceId id, const std::string& cls, const std::string& title) {
    shown = std::to_string(id) + ":" + cls + ":" + title;
  });
  TSurfaceParams p;
  p.Id = 7;
  p.ClassName = "#32770";
  p.Title = "Open file";
  d.CreateSurface(p);
  d.ShowSurface(7, true);
  // No event is fetched in between, so the hook must have run before ShowSurface returned.
  EXPECT_EQ(shown, "7:#32770:Open file");
}

}  // namespace
