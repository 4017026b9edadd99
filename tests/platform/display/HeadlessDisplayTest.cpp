// The headless display: screenshots as PNG files that other tools read,
// the virtual clock and injected input, and the show hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/PngWriter.h"

namespace {

using namespace win::display;

// Runs a command and returns its standard output; empty with ok false when
// it cannot run or fails.
std::string RunTool(const std::string& cmd, bool* ok) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen((cmd + " 2>&1").c_str(), "r"), &pclose);
  std::string out;
  if (!p) {
    *ok = false;
    return out;
  }
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p.get())) out.append(buf, n);
  *ok = pclose(p.release()) == 0;
  return out;
}

std::string TempPath(const std::string& name) {
  // One file per process: test programs may run side by side.
  return (std::filesystem::temp_directory_path() / ("tesselor-display-" + std::to_string(getpid()) + "-" + name)).string();
}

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
  EXPECT_NE(txt.find("0,0: (255,0,0,255)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("2,0: (0,0,255,255)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("0,1: (255,255,255,128)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("2,1: (128,128,128,255)"), std::string::npos) << txt;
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
  win::RECT all{0, 0, 20, 20};
  d.Present(1, {red.data(), 20, 20, 80}, &all, 1);
  d.Present(2, {blue.data(), 20, 20, 80}, &all, 1);
  d.ShowSurface(1, true);
  std::vector<uint32_t> screen = d.ReadScreen();
  EXPECT_EQ(screen[15 * 40 + 15], 0xFFFF0000u);  // b hidden
  d.ShowSurface(2, true);
  screen = d.ReadScreen();
  EXPECT_EQ(screen[15 * 40 + 15], 0xFF0000FFu);
  const TSurfaceId order[] = {1, 2};
  d.RestackSurfaces(order, 2);
  screen = d.ReadScreen();
  EXPECT_EQ(screen[15 * 40 + 15], 0xFFFF0000u);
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

TEST(HeadlessDisplayTest, InputWaitsForItsTimeAndIdleWaitsMoveTheClock) {
  THeadlessDisplay d;
  const uint64_t start = d.NowMs();
  d.InjectKey(0x41);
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
  EXPECT_TRUE(d.Wait(1000));     // the move is due at 100
  EXPECT_EQ(d.NowMs(), start + 100);
  ASSERT_TRUE(d.NextEvent(e));
  EXPECT_EQ(e.Pos, (win::POINT{5, 6}));
  EXPECT_EQ(d.CursorPos(), (win::POINT{5, 6}));
  d.SetAutoAdvance(false);
  EXPECT_FALSE(d.Wait(50));
  EXPECT_EQ(d.NowMs(), start + 100);
}

TEST(HeadlessDisplayTest, TextBecomesCodePointsAndShowingCallsTheHook) {
  THeadlessDisplay d;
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
  EXPECT_EQ(shown, "7:#32770:Open file");
}

}  // namespace
