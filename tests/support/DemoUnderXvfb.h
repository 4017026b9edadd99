// A demo program under an Xvfb of its own, for the tests that drive it as
// a user would: the server named in DISPLAY (xdotool takes it from there
// only), the program's lines, clicks and keys through xdotool, and
// screenshots through ImageMagick's import with their pixels counted.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ExternalTool.h"
#include "tests/support/Xvfb.h"

namespace testsupport {

// A rectangle on the screen as a demo writes it.
struct TBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int MidX() const { return (Left + Right) / 2; }
  int MidY() const { return (Top + Bottom) / 2; }
};

struct TShot : TRgbImage {
  int Count(const TBox& b, uint32_t colour) const {
    int n = 0;
    for (int y = b.Top; y < b.Bottom; ++y)
      for (int x = b.Left; x < b.Right; ++x) n += At(x, y) == colour;
    return n;
  }
};

// A colour as failures print it.
inline std::string Hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
  return buf;
}

class TDemoUnderXvfb : public ::testing::Test {
 protected:
  // Starts the server and the program, and waits for its READY line.
  // Call through ASSERT_NO_FATAL_FAILURE.
  void StartDemo(const std::string& program, const std::string& screenSize = "640x480",
                 const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(HaveTool("xdotool", "xdotool"));
    ASSERT_TRUE(HaveTool("import", "imagemagick"));
    ASSERT_TRUE(Xvfb.Start(24, screenSize));
    const char* old = std::getenv("DISPLAY");
    OldDisplay = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("DISPLAY", Xvfb.Name().c_str(), 1);
    std::vector<std::string> command{program};
    command.insert(command.end(), args.begin(), args.end());
    ASSERT_TRUE(Demo.Start(command, {"DISPLAY=" + Xvfb.Name()}));
    ASSERT_FALSE(Demo.WaitFor("READY").empty()) << "the demo did not show its window";
  }
  void TearDown() override {
    if (OldDisplay) setenv("DISPLAY", OldDisplay->c_str(), 1);
    else unsetenv("DISPLAY");
  }

  void Click(int x, int y) {
    ASSERT_TRUE(RunTool("xdotool", "xdotool", "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    // Far enough apart in time not to make double clicks.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  void Click(const TBox& b) { Click(b.MidX(), b.MidY()); }
  void Xdotool(const std::string& args) { ASSERT_TRUE(RunTool("xdotool", "xdotool", args)); }
  // The next line that starts so is the whole line.
  void Expect(const std::string& line) { EXPECT_EQ(Demo.WaitFor(line), line); }

  TShot Screenshot() {
    TShot shot;
    EXPECT_TRUE(GrabScreen(Xvfb.Name(), Scratch / "shot.ppm", shot));
    return shot;
  }
  // A screenshot once the server shows what the demo handed it (a program
  // is ready once its pixels are sent; the server may show them a moment
  // later): the point given holds the colour given, or a second has passed.
  TShot ScreenshotWhen(int x, int y, uint32_t colour) {
    TShot shot = Screenshot();
    for (int i = 0; i < 20 && shot.At(x, y) != colour; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shot = Screenshot();
    }
    return shot;
  }

  ScratchFolder Scratch;
  TXvfb Xvfb;
  TOutputLines Demo;
  std::optional<std::string> OldDisplay;
};

}  // namespace testsupport
