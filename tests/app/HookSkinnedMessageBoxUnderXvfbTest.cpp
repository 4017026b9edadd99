// A message box of Tesselor's skinned through the skin manager's hook on a
// real X server (Xvfb): the skinned program, with no provider made by hand
// (TESSELOR_SKIN_BY_HOOK), is given a file that is no picture; the box
// that says so shows the skin's caption (FORMTITLE's active gradient, the
// system's caption has other colours), and its button, clicked with
// xdotool until the box goes, closes it and leaves the program running.
// With TESSELOR_SCREENSHOT_DIR set, the screenshot is kept there
// (hooked-messagebox.png).
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/ExternalTool.h"
#include "support/Xvfb.h"

namespace apptest {
namespace {

using testsupport::Clock;

struct TWindowBox {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TWindowBox&) const = default;
};

class HookSkinnedMessageBoxUnderXvfb : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::HaveTool("xdotool", "xdotool"));
    ASSERT_TRUE(testsupport::HaveTool("import", "imagemagick"));
    ASSERT_TRUE(Xvfb.Start(24, "1024x768"));
    Program = testsupport::Spawn({TESSELOR_SKINNED_PROGRAM},
                                 {"DISPLAY=" + Xvfb.Name(), "TESSELOR_SKIN_BY_HOOK=1"}, -1, -1);
    ASSERT_GT(Program, 0);
  }
  void TearDown() override {
    if (Program > 0) {
      kill(Program, SIGTERM);
      testsupport::WaitExit(Program, 5000);
    }
  }

  // What xdotool prints, trimmed; "" when it failed.
  std::string Xdotool(const std::string& Args) const {
    std::unique_ptr<FILE, int (*)(FILE*)> out(
        popen(("DISPLAY=" + Xvfb.Name() + " xdotool " + Args + " 2>/dev/null").c_str(), "r"), &pclose);
    std::string text;
    char buf[256];
    while (out && fgets(buf, sizeof buf, out.get())) text += buf;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }
  // The first shown window of that exact title, or "".
  std::string Shown(const std::string& Title) const {
    const std::string ids = Xdotool("search --onlyvisible --name '^" + Title + "$'");
    return ids.substr(0, ids.find('\n'));
  }
  // The first shown window of that exact title but Besides, or "".
  std::string Shown(const std::string& Title, const std::string& Besides) const {
    std::string ids = Xdotool("search --onlyvisible --name '^" + Title + "$'") + "\n";
    for (size_t end = ids.find('\n'); end != std::string::npos; ids.erase(0, end + 1), end = ids.find('\n'))
      if (end > 0 && ids.substr(0, end) != Besides) return ids.substr(0, end);
    return std::string();
  }
  std::string WaitShown(const std::string& Title, int Seconds, const std::string& Besides = std::string()) const {
    const auto deadline = Clock::now() + std::chrono::seconds(Seconds);
    for (;;) {
      const std::string id = Shown(Title, Besides);
      if (!id.empty() || Clock::now() > deadline) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  TWindowBox Box(const std::string& Id) const {
    const std::string shell = Xdotool("getwindowgeometry --shell " + Id);
    TWindowBox b;
    for (const auto& [key, field] : {std::pair{"X=", &b.X}, std::pair{"Y=", &b.Y}, std::pair{"WIDTH=", &b.Width},
                                     std::pair{"HEIGHT=", &b.Height}})
      if (const size_t at = shell.find(key); at != std::string::npos)
        *field = std::atoi(shell.c_str() + at + std::strlen(key));
    return b;
  }
  // The window's place once two reads a while apart agree (the program
  // sizes and then centres its windows), and the size is not empty.
  TWindowBox Settled(const std::string& Id) const {
    TWindowBox before = Box(Id);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const TWindowBox now = Box(Id);
      if (now == before && now.Width > 0) return now;
      before = now;
    }
    return before;
  }
  void ClickAt(int X, int Y) { Xdotool("mousemove " + std::to_string(X) + " " + std::to_string(Y) + " click 1"); }

  testsupport::TRgbImage Grab() {
    testsupport::TRgbImage shot;
    EXPECT_TRUE(testsupport::GrabScreen(Xvfb.Name(), Dir / "screen.ppm", shot));
    return shot;
  }

  testsupport::TXvfb Xvfb;
  pid_t Program = -1;
  testsupport::ScratchFolder Dir;
};

// A pixel of the default skin's active caption: a vertical gradient from
// RGB 5A97DC down to 2864B4 (FORMTITLE's hot gradient), with some room.
bool InActiveCaption(uint32_t Rgb) {
  const int r = int(Rgb >> 16) & 0xFF, g = int(Rgb >> 8) & 0xFF, b = int(Rgb) & 0xFF;
  return r >= 0x20 && r <= 0x62 && g >= 0x5C && g <= 0x9F && b >= 0xAC && b <= 0xE4;
}

TEST_F(HookSkinnedMessageBoxUnderXvfb, TheBoxShowsTheSkinsCaptionAndItsButtonClosesIt) {
  testsupport::WriteFileBytes(Dir / "bad.kro", "not a picture at all\n");
  const std::string main = WaitShown("Tesselor 2.0.0", 60);
  ASSERT_FALSE(main.empty()) << "the main window did not show";
  // "..." beside the input field, once the window has its place.
  const TWindowBox m = Settled(main);
  ASSERT_EQ(m.Width, 556);
  ASSERT_EQ(m.Height, 306);
  // The frame is 3 pixels around a 550 x 281 client; "..." at (341, 34).
  ClickAt(m.X + 3 + 341, m.Y + m.Height - 3 - 281 + 34);
  const std::string open = WaitShown("Open", 60);
  ASSERT_FALSE(open.empty()) << "the open dialog did not show";
  // A file that is no KRO picture: the program says so in a message box.
  Xdotool("type --delay 5 '" + (Dir / "bad.kro") + "'");
  Xdotool("key Return");
  // Titled as the program's window is.
  const std::string box = WaitShown("Tesselor 2.0.0", 60, main);
  ASSERT_FALSE(box.empty()) << "no message box showed";
  const TWindowBox b = Settled(box);
  ASSERT_GT(b.Width, 60);
  ASSERT_GT(b.Height, 60);

  // The caption band's rows above and below its text, in the skin's
  // active caption colours, lighter at the top (the gradient), once the
  // box has painted.
  int matching = 0, total = 0;
  testsupport::TRgbImage shot;
  const auto painted = Clock::now() + std::chrono::milliseconds(testsupport::kXvfbTimeoutMs);
  for (int attempt = 0; Clock::now() < painted; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shot = Grab();
    matching = total = 0;
    for (int y : {b.Y + 1, b.Y + 2, b.Y + 3, b.Y + 18, b.Y + 19, b.Y + 20})
      for (int x = b.X + 6; x < b.X + b.Width - 6; ++x, ++total) matching += InActiveCaption(shot.At(x, y) & 0xFFFFFF);
    if (matching == total) break;
  }
  if (const char* keep = std::getenv("TESSELOR_SCREENSHOT_DIR"))
    testsupport::RunTool("convert", "imagemagick", (Dir / "screen.ppm") + " " + keep + "/hooked-messagebox.png");
  EXPECT_EQ(matching, total) << "caption pixel " << std::hex << (shot.At(b.X + 6, b.Y + 2) & 0xFFFFFF);
  EXPECT_GT(shot.At(b.X + 6, b.Y + 1) & 0xFF, shot.At(b.X + 6, b.Y + 20) & 0xFF);
  // Below the caption the box's face is not the caption's.
  EXPECT_FALSE(InActiveCaption(shot.At(b.X + 8, b.Y + b.Height / 2) & 0xFFFFFF));

  // "OK", centred 12 pixels above the bottom frame, 23 pixels high: one
  // click closes the box.
  const int okX = b.X + b.Width / 2, okY = b.Y + b.Height - 3 - 12 - 11;
  ClickAt(okX, okY);
  bool closed = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(testsupport::kXvfbTimeoutMs);
  while (!(closed = Shown("Tesselor 2.0.0", main).empty()) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(closed) << "the box stayed after its button was clicked";
  // The program goes on.
  EXPECT_EQ(kill(Program, 0), 0);
  EXPECT_FALSE(Shown("Tesselor 2.0.0").empty());
}

}  // namespace
}  // namespace apptest
