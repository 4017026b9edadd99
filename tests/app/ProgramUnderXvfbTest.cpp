// Tesselor started as a user starts it, on an Xvfb of its own: its main
// window in ImageMagick's screenshot of the screen, and xdotool's clicks and
// typing choosing a file and running a Split whose output passes the
// checker.
#include <filesystem>
#include <memory>

#include "AppFixtures.h"
#include "support/ExternalTool.h"
#include "support/Xvfb.h"

namespace apptest {
namespace {

using testsupport::Clock;

// xdotool's answer, trimmed; "" when it failed.
std::string Xdotool(const std::string& display, const std::string& args) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null").c_str(), "r"),
                                          &pclose);
  std::string out;
  char buf[256];
  while (p && fgets(buf, sizeof buf, p.get())) out += buf;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The first window whose title is Title, waited for.
std::string WaitWindow(const std::string& display, const std::string& title) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    const std::string id = Xdotool(display, "search --name '^" + title + "$'");
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

TEST(ProgramUnderXvfb, AUserChoosesAFileAndSplitsIt) {
  ASSERT_TRUE(testsupport::HaveTool("xdotool", "xdotool"));
  ASSERT_TRUE(testsupport::HaveTool("import", "imagemagick"));
  testsupport::TXvfb xvfb;
  ASSERT_TRUE(xvfb.Start(24, "1024x768"));
  const std::string display = xvfb.Name();
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 600, 400);
  WritePpm(dir / "source.ppm", 600, 400);

  const pid_t program =
      testsupport::Spawn({std::string(TESSELOR_BINARY_DIR) + "/app/tesselor"}, {"DISPLAY=" + display}, -1, -1);
  ASSERT_GT(program, 0);
  struct TStop {
    pid_t Pid;
    ~TStop() {
      kill(Pid, SIGTERM);
      testsupport::WaitExit(Pid, 5000);
    }
  } stop{program};

  const std::string main = WaitWindow(display, "Tesselor 2.0.0");
  ASSERT_FALSE(main.empty()) << "the main window did not show";
  // Where the client area is: the frame is the window's own (3 pixels, a
  // 22-pixel caption above a 550 x 281 client).
  // The window is mapped before it takes its size: wait for the size.
  int x = 0, y = 0, w = 0, h = 0;
  const auto sized = Clock::now() + std::chrono::seconds(20);
  do {
    const std::string geometry = Xdotool(display, "getwindowgeometry --shell " + main);
    for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
      const size_t at = geometry.find(key);
      if (at == std::string::npos) continue;
      const int v = std::atoi(geometry.c_str() + at + std::strlen(key));
      (key[0] == 'X' ? x : key[0] == 'Y' ? y : key[0] == 'W' ? w : h) = v;
    }
    if (w == 556 && h == 306) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < sized);
  ASSERT_EQ(w, 556);
  ASSERT_EQ(h, 306);
  const int cx = x + 3, cy = y + h - 3 - 281;
  const auto click = [&](int px, int py) {
    Xdotool(display, "mousemove " + std::to_string(cx + px) + " " + std::to_string(cy + py) + " click 1");
  };

  // The screen as ImageMagick grabs it, once the window has painted: a
  // point inside the empty "Zoom levels" panel shows the panel, not the desktop.
  const std::string shot = dir / "screen.png";
  const std::string probe = "convert " + shot + " -format '%[pixel:p{" + std::to_string(cx + 446) + "," +
                            std::to_string(cy + 150) + "}]' info:";
  std::string colour;
  for (int attempt = 0; attempt < 50 && (colour.empty() || colour == "srgb(0,0,0)"); ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(testsupport::RunTool("import", "imagemagick", "-display " + display + " -window root " + shot));
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(probe.c_str(), "r"), &pclose);
    char buf[64] = {};
    colour = p && fgets(buf, sizeof buf, p.get()) ? buf : "";
  }
  EXPECT_NE(colour, "srgb(0,0,0)") << "the window's body stays black";
  EXPECT_NE(colour, "") << "ImageMagick read no pixel";

  // "..." beside the input field, the path typed, Enter; then "Split".
  click(341, 34);
  ASSERT_FALSE(WaitWindow(display, "Open").empty()) << "the open dialog did not show";
  Xdotool(display, "type --delay 5 '" + (dir / "photo.kro") + "'");
  Xdotool(display, "key Return");
  const auto closed = Clock::now() + std::chrono::seconds(20);
  while (!Xdotool(display, "search --name '^Open$'").empty() && Clock::now() < closed)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the file's header is read
  click(408, 36);

  // The viewer page is the run's last file.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(dir / "PanoJS.html") && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(std::filesystem::exists(dir / "PanoJS.html")) << "no Split ran";
  EXPECT_TRUE(CheckOutput("--layout panojs --tile 256 --width 600 --height 400 --name photo.kro --source " +
                              (dir / "source.ppm") + " --quality 100 --filter 0",
                          dir.Path()));
}

}  // namespace
}  // namespace apptest
