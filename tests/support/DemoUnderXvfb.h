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

// What one screenshot must show, checked all at once: each check that
// fails notes what it wanted and what the shot showed.
struct TScreenChecks {
  explicit TScreenChecks(const TShot& S) : Shot(S) {}
  void Colour(int X, int Y, uint32_t Want, const std::string& What) {
    if (Shot.At(X, Y) != Want)
      Wrong.push_back(What + ": (" + std::to_string(X) + ", " + std::to_string(Y) + ") shows " + Hex(Shot.At(X, Y)) +
                      ", not " + Hex(Want));
  }
  void NotColour(int X, int Y, uint32_t Unwanted, const std::string& What) {
    if (Shot.At(X, Y) == Unwanted)
      Wrong.push_back(What + ": (" + std::to_string(X) + ", " + std::to_string(Y) + ") shows " + Hex(Unwanted));
  }
  // Count of the colour's pixels in the box above Least.
  void More(const TBox& B, uint32_t Colour, int Least, const std::string& What) {
    const int n = Shot.Count(B, Colour);
    if (n <= Least) Wrong.push_back(What + ": " + std::to_string(n) + " pixels of " + Hex(Colour) + ", wanted over " +
                                    std::to_string(Least));
  }
  // Count of the colour's pixels in the box below Most.
  void Fewer(const TBox& B, uint32_t Colour, int Most, const std::string& What) {
    const int n = Shot.Count(B, Colour);
    if (n >= Most) Wrong.push_back(What + ": " + std::to_string(n) + " pixels of " + Hex(Colour) + ", wanted under " +
                                   std::to_string(Most));
  }
  void True(bool Holds, const std::string& What) {
    if (!Holds) Wrong.push_back(What);
  }
  const TShot& Shot;
  std::vector<std::string> Wrong;
};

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

  // A single click. Two clicks at one point within the double-click time
  // (500 ms) make a double click, however slow the machine is, so a click
  // at the point of the last one waits until that time is well past.
  void Click(int x, int y) {
    if (LastClick && std::abs(x - LastClickX) <= kSamePoint && std::abs(y - LastClickY) <= kSamePoint)
      std::this_thread::sleep_until(*LastClick + std::chrono::milliseconds(kClickSpacingMs));
    ASSERT_TRUE(RunTool("xdotool", "xdotool", "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    LastClick = Clock::now();
    LastClickX = x;
    LastClickY = y;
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
  // A screenshot once the server shows what the test needs: screenshots
  // are taken until `Ready` holds for one or the wait's deadline passes
  // (a program is ready once its pixels are sent; the server may show them
  // later, and a loaded machine paints its windows one after another).
  // The last shot either way: the test's checks then say what it saw.
  template <class TReady>
  TShot ScreenshotWhen(TReady Ready, int TimeoutMs = kXvfbTimeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    TShot shot = Screenshot();
    while (!Ready(shot) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shot = Screenshot();
    }
    return shot;
  }
  // Once the point shows the colour.
  TShot ScreenshotWhen(int x, int y, uint32_t colour) {
    return ScreenshotWhen([&](const TShot& shot) { return shot.At(x, y) == colour; });
  }
  // True once the point shows the colour; false, with what it showed, when
  // it never does.
  ::testing::AssertionResult ShowsColour(int x, int y, uint32_t colour) {
    const TShot shot = ScreenshotWhen(x, y, colour);
    if (shot.At(x, y) == colour) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") shows " << Hex(shot.At(x, y)) << ", not "
                                         << Hex(colour);
  }
  // Screenshots until one passes every check `Checks` makes, or the wait's
  // deadline passes; each check the last one still fails is a failure of
  // the test. The last shot.
  template <class TChecks>
  TShot ExpectScreen(TChecks Checks) {
    const TShot shot = ScreenshotWhen([&](const TShot& s) {
      TScreenChecks c(s);
      Checks(c);
      return c.Wrong.empty();
    });
    TScreenChecks c(shot);
    Checks(c);
    for (const std::string& wrong : c.Wrong) ADD_FAILURE() << wrong;
    return shot;
  }

  ScratchFolder Scratch;
  TXvfb Xvfb;
  TOutputLines Demo;
  std::optional<std::string> OldDisplay;

 private:
  static constexpr int kSamePoint = 4, kClickSpacingMs = 700;
  std::optional<Clock::time_point> LastClick;
  int LastClickX = 0, LastClickY = 0;
};

}  // namespace testsupport
