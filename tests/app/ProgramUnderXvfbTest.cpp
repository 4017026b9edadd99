// Tesselor started as a user starts it, on an Xvfb of its own: its main
// window in ImageMagick's screenshots of the screen, and xdotool's clicks
// and typing choosing a file and running a Split whose output passes the
// checker, and whose progress the window shows while it runs; a right click
// on an edit showing its menu; its radio buttons clicked there looking
// exactly as the same window on the headless display, where the same
// clicks check the same buttons.
#include <filesystem>
#include <memory>

#include "AppFixtures.h"
#include "WindowsFixture.h"
#include "platform/win/user/Painting.h"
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

// The first window whose title is Title, waited for: a minute, as a busy
// machine running the tests side by side can take long to start a program.
std::string WaitWindow(const std::string& display, const std::string& title) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    const std::string id = Xdotool(display, "search --name '^" + title + "$'");
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// Whether the checker passes the output folder, asked quietly: a run that
// has not ended yet fails it.
bool OutputWhole(const std::string& args, const std::string& folder) {
  const std::string command = "/usr/bin/python3 " + std::string(TESSELOR_SOURCE_DIR) + "/tools/check_output.py " +
                              args + " " + folder + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The program on a screen of its own, its main window shown and sized; the
// user's clicks and typing go to it through xdotool.
class ProgramUnderXvfb : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::HaveTool("xdotool", "xdotool"));
    ASSERT_TRUE(testsupport::HaveTool("import", "imagemagick"));
    ASSERT_TRUE(Xvfb.Start(24, "1024x768"));
    Display = Xvfb.Name();
    Program = testsupport::Spawn({ProgramPath()}, {"DISPLAY=" + Display}, -1, -1);
    ASSERT_GT(Program, 0);
    WaitMainWindow();
    if (HasFatalFailure()) return;
    Idle = GrabPainted();
  }

  // The program's main window, shown and settled. It is mapped before it
  // takes its size, and sized before it is centred: wait until two reads a
  // while apart agree on its full size.
  void WaitMainWindow() {
    MainWindow = WaitWindow(Display, "Tesselor 2.0.0");
    ASSERT_FALSE(MainWindow.empty()) << "the main window did not show";
    const auto settled = Clock::now() + std::chrono::seconds(60);
    std::string before;
    for (;;) {
      const std::string now = Geometry();
      if (now == before && Locate()) break;
      ASSERT_LT(Clock::now(), settled) << "the main window never settled: " << now;
      before = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }

  // The main window's geometry as xdotool reports it.
  std::string Geometry() const { return Xdotool(Display, "getwindowgeometry --shell " + MainWindow); }

  // Where the client area is now: the frame is the window's own (3 pixels,
  // a 22-pixel caption above a 550 x 281 client). False while the window
  // has not its full size. Read again before each click and screenshot, as
  // a window manager-less X server lets the program move it at any time.
  bool Locate() {
    const std::string geometry = Geometry();
    int x = 0, y = 0, w = 0, h = 0;
    for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
      const size_t at = geometry.find(key);
      if (at == std::string::npos) return false;
      const int v = std::atoi(geometry.c_str() + at + std::strlen(key));
      (key[0] == 'X' ? x : key[0] == 'Y' ? y : key[0] == 'W' ? w : h) = v;
    }
    if (w != 556 || h != 306) return false;
    ClientX = x + 3;
    ClientY = y + h - 3 - 281;
    return true;
  }

  virtual std::string ProgramPath() const { return std::string(TESSELOR_BINARY_DIR) + "/app/tesselor"; }

  void TearDown() override {
    if (Program > 0) {
      kill(Program, SIGTERM);
      testsupport::WaitExit(Program, 5000);
    }
  }

  // A point of the client area, with the left button or another.
  void Click(int x, int y, int button = 1) {
    Locate();
    Xdotool(Display, "mousemove " + std::to_string(ClientX + x) + " " + std::to_string(ClientY + y) + " click " +
                         std::to_string(button));
  }
  void MoveTo(int x, int y) {
    Locate();
    Xdotool(Display, "mousemove " + std::to_string(ClientX + x) + " " + std::to_string(ClientY + y));
  }

  // The screen as ImageMagick grabs it.
  testsupport::TRgbImage Grab() {
    Locate();
    testsupport::TRgbImage shot;
    EXPECT_TRUE(testsupport::GrabScreen(Display, Dir / "screen.ppm", shot));
    return shot;
  }

  // The screen once the window has painted and stopped changing: a point
  // inside the empty "Zoom levels" panel shows the panel, not the desktop,
  // and two grabs in a row are the same.
  testsupport::TRgbImage GrabPainted() {
    return GrabWhen([&](const testsupport::TRgbImage& shot) {
      const uint32_t c = shot.At(ClientX + 446, ClientY + 150);
      return c != 0 && c != 0xFF000000u;
    });
  }
  // Grabs until Ready holds for two grabs in a row that are the same, or
  // the wait's deadline passes (the checks that follow then say what the
  // last one showed).
  template <class TReady>
  testsupport::TRgbImage GrabWhen(TReady Ready) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(testsupport::kXvfbTimeoutMs);
    testsupport::TRgbImage last = Grab();
    for (;;) {
      testsupport::TRgbImage shot = Grab();
      if ((Ready(shot) && shot.Rgb == last.Rgb) || Clock::now() >= deadline) return shot;
      last = std::move(shot);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // The pixels of a rectangle of the client area in a screenshot.
  std::vector<uint32_t> Area(const testsupport::TRgbImage& shot, int x, int y, int w, int h) const {
    std::vector<uint32_t> pixels;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) pixels.push_back(shot.At(ClientX + x + col, ClientY + y + row));
    return pixels;
  }

  // "..." beside the input field, the path typed, Enter, the dialog gone;
  // the file's header read: "Split" looks enabled.
  void ChooseInput(const std::string& path) {
    Click(341, 34);
    ASSERT_FALSE(WaitWindow(Display, "Open").empty()) << "the open dialog did not show";
    Xdotool(Display, "type --delay 5 '" + path + "'");
    Xdotool(Display, "key Return");
    const auto closed = Clock::now() + std::chrono::seconds(60);
    while (!Xdotool(Display, "search --name '^Open$'").empty() && Clock::now() < closed)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const testsupport::TRgbImage chosen =
        GrabWhen([&](const testsupport::TRgbImage& shot) { return Area(shot, 368, 24, 81, 25) != Area(Idle, 368, 24, 81, 25); });
    ASSERT_TRUE(Area(chosen, 368, 24, 81, 25) != Area(Idle, 368, 24, 81, 25)) << "Split did not become enabled";
  }

  // The photo of WriteKro chosen and split with the window's settings; the
  // run's output checked against its source picture.
  void SplitPhoto() {
    ChooseInput(Dir / "photo.kro");
    Click(408, 36);  // "Split"
    // The checker is asked until the output is whole (the run ends in the
    // program's own time), then once more to say what is wrong if it never is.
    const std::string args = "--layout panojs --tile 256 --width 600 --height 400 --name photo.kro --source " +
                             (Dir / "source.ppm") + " --quality 100 --filter 0";
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!OutputWhole(args, Dir.Path()) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(std::filesystem::exists(Dir / "PanoJS.html")) << "no Split ran";
    EXPECT_TRUE(CheckOutput(args, Dir.Path()));
  }

  testsupport::TXvfb Xvfb;
  std::string Display;
  pid_t Program = -1;
  std::string MainWindow;
  int ClientX = 0, ClientY = 0;
  testsupport::ScratchFolder Dir;
  testsupport::TRgbImage Idle;  // the window painted, with no input: its buttons disabled
};

TEST_F(ProgramUnderXvfb, AUserChoosesAFileAndSplitsIt) {
  WriteKro(Dir / "photo.kro", 600, 400);
  WritePpm(Dir / "source.ppm", 600, 400);

  // SetUp waited for the window to paint: its panels show, not the desktop.
  const uint32_t colour = Idle.At(ClientX + 446, ClientY + 150);
  EXPECT_NE(colour, 0u) << "the window's body stays black";
  EXPECT_NE(colour, 0xFF000000u) << "ImageMagick read no pixel";

  SplitPhoto();
}

// While a Split runs, the screen shows it: "Split" and "View" look as they
// do disabled, "Stop" as it does enabled, and the status bar shows texts
// of the run, which change as it goes. The input is noise in PNG tiles,
// which take a second or two to write.
TEST_F(ProgramUnderXvfb, TheWindowShowsTheRunAsItGoes) {
  // The three buttons and the status bar, in client coordinates.
  struct TArea {
    int X, Y, W, H;
  };
  const TArea split{368, 24, 81, 25}, view{456, 24, 81, 25}, stop{368, 72, 81, 25}, status{0, 262, 550, 19};
  const uint32_t side = 4000;
  std::string kro = KroHeader(side, side);
  kro.resize(20 + size_t(side) * side * 4);
  uint64_t noise = 88172645463325252ull;  // xorshift64
  for (size_t i = 20; i + 8 <= kro.size(); i += 8) {
    noise ^= noise << 13;
    noise ^= noise >> 7;
    noise ^= noise << 17;
    std::memcpy(&kro[i], &noise, 8);
  }
  testsupport::WriteFileBytes(Dir / "noise.kro", kro);
  kro = std::string();

  // With no input, the three buttons are disabled.
  const testsupport::TRgbImage& idle = Idle;
  const auto area = [&](const testsupport::TRgbImage& shot, const TArea& a) { return Area(shot, a.X, a.Y, a.W, a.H); };
  ChooseInput(Dir / "noise.kro");
  Click(273 + 8, 152 + 8);  // "PNG", which selects the layout None
  MoveTo(200, 10);
  const testsupport::TRgbImage chosen = GrabWhen([&](const testsupport::TRgbImage& shot) {
    return shot.At(ClientX + 273 + 7, ClientY + 152 + 8) == 0;  // the PNG button's dot
  });
  ASSERT_EQ(chosen.At(ClientX + 273 + 7, ClientY + 152 + 8), 0u) << "PNG is not chosen";
  ASSERT_TRUE(area(chosen, split) != area(idle, split)) << "Split looks no different enabled";

  Click(408, 36);  // "Split"
  MoveTo(200, 10);  // off the buttons, which show the pointer over them
  std::vector<testsupport::TRgbImage> running;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    testsupport::TRgbImage shot = Grab();
    if (area(shot, stop) == area(idle, stop)) {
      if (!running.empty()) break;  // the run ended
      continue;
    }
    running.push_back(std::move(shot));
  }
  // A screenshot may come while the window is presenting what one change
  // made, part of it painted and part not yet, however long a loaded
  // machine takes: the run is judged from the first screenshot that shows
  // it whole (Split and View off, a new status) to the last that shows
  // Split and View off (the run's end turns them on).
  const auto buttonsOff = [&](const testsupport::TRgbImage& shot) {
    return area(shot, split) == area(idle, split) && area(shot, view) == area(idle, view);
  };
  size_t first = 0, end = running.size();
  while (first < end && !(buttonsOff(running[first]) && area(running[first], status) != area(chosen, status)))
    ++first;
  while (end > first && !buttonsOff(running[end - 1])) --end;
  ASSERT_LT(first + 1, end) << "too few screenshots that show the run";
  for (size_t i = first; i < end; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(area(running[i], split) == area(idle, split)) << "Split looks enabled";
    EXPECT_TRUE(area(running[i], view) == area(idle, view)) << "View looks enabled";
    EXPECT_TRUE(area(running[i], status) != area(chosen, status)) << "the status shows the text from before";
  }
  EXPECT_TRUE(area(running[first], status) != area(running[end - 1], status)) << "the status does not change";

  // A loaded machine may take longer than the screenshots' half minute: the
  // run's end is waited for before its tiles are counted.
  const auto ended = Clock::now() + std::chrono::seconds(300);
  bool idleAgain = area(running.back(), stop) == area(idle, stop);
  while (!idleAgain && Clock::now() < ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    idleAgain = area(Grab(), stop) == area(idle, stop);
  }
  ASSERT_TRUE(idleAgain) << "the run did not end";
  // 16 x 16 PNG tiles and nothing else: "Stop" is disabled once the run
  // has written them all.
  size_t tiles = 0;
  for (const std::string& file : ListFiles(Dir / "img")) tiles += file.size() > 4 && file.substr(file.size() - 4) == ".png";
  EXPECT_EQ(tiles, 256u);
  EXPECT_EQ(ListFiles(Dir / "img").size(), 256u);
}

// A right click on the tile-size edit shows the shared edit menu at the
// pointer, in the system's menu colour with its items' text; Escape closes
// it. With TESSELOR_SCREENSHOT_DIR set, the screenshot is kept there as
// edit-menu.png.
TEST_F(ProgramUnderXvfb, ARightClickOnTheTileSizeEditShowsTheEditMenu) {
  // "Tile info" has its client area at (149, 128); the edit is at (56, 3) in it.
  const int ex = 149 + 56 + 12, ey = 128 + 3 + 8;
  // Pixels of a colour where the menu goes: right of and below the pointer.
  const auto menuPixels = [&](const testsupport::TRgbImage& shot, uint32_t colour) {
    int n = 0;
    for (uint32_t c : Area(shot, ex + 4, ey + 4, 76, 106)) n += c == colour;
    return n;
  };
  constexpr uint32_t kMenu = 0xD4D0C8, kText = 0x000000, kGrey = 0x808080;
  // SetUp waited for the window to paint: the tile-size panel is there.
  const testsupport::TRgbImage& before = Idle;
  EXPECT_LT(menuPixels(before, kMenu), 3000);  // radio buttons' faces are there
  Click(ex, ey, 3);
  testsupport::TRgbImage menu;
  const auto deadline = Clock::now() + std::chrono::milliseconds(testsupport::kXvfbTimeoutMs);
  do {
    menu = Grab();
  } while (menuPixels(menu, kMenu) < 5000 && Clock::now() < deadline);
  // The menu's face, the items the edit can take in black (its "256" is
  // selected: Cut, Copy, Paste, Delete) and the others (Undo, Select All)
  // in grey.
  EXPECT_GE(menuPixels(menu, kMenu), 5000) << "no menu at the pointer";
  EXPECT_GT(menuPixels(menu, kText), 20);
  EXPECT_GT(menuPixels(menu, kGrey), 20);
  if (const char* keep = std::getenv("TESSELOR_SCREENSHOT_DIR"))
    testsupport::RunTool("convert", "imagemagick", (Dir / "screen.ppm") + " " + keep + "/edit-menu.png");
  Xdotool(Display, "key Escape");
}

// Tesselor with its windows skinned (a program of the tests; the shipped
// one is not): the screenshot shows the skin's frame and caption where the
// plain program shows the system's, and the same clicks still choose a
// file and run a Split. With TESSELOR_SCREENSHOT_DIR set, both screenshots
// are kept there (skinned-main.png, plain-main.png).
class SkinnedProgramUnderXvfb : public ProgramUnderXvfb {
 protected:
  std::string ProgramPath() const override { return TESSELOR_SKINNED_PROGRAM; }
};

TEST_F(SkinnedProgramUnderXvfb, TheSkinnedMainWindowStillSplits) {
  WriteKro(Dir / "photo.kro", 600, 400);
  WritePpm(Dir / "source.ppm", 600, 400);
  const testsupport::TRgbImage skinned = Idle;
  if (const char* keep = std::getenv("TESSELOR_SCREENSHOT_DIR"))
    testsupport::RunTool("convert", "imagemagick", (Dir / "screen.ppm") + " " + keep + "/skinned-main.png");

  SplitPhoto();
  if (HasFatalFailure()) return;

  // The plain program in the same place: its caption and status bar look
  // otherwise.
  kill(Program, SIGTERM);
  testsupport::WaitExit(Program, 5000);
  Program = testsupport::Spawn({ProgramUnderXvfb::ProgramPath()}, {"DISPLAY=" + Display}, -1, -1);
  WaitMainWindow();
  if (HasFatalFailure()) return;
  const testsupport::TRgbImage plain = GrabPainted();
  if (const char* keep = std::getenv("TESSELOR_SCREENSHOT_DIR"))
    testsupport::RunTool("convert", "imagemagick", (Dir / "screen.ppm") + " " + keep + "/plain-main.png");
  const auto differing = [&](int x, int y, int w, int h) {
    int n = 0;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        n += skinned.At(ClientX + x + col, ClientY + y + row) != plain.At(ClientX + x + col, ClientY + y + row);
    return n;
  };
  EXPECT_GT(differing(20, -16, 300, 8), 300 * 8 / 2) << "the caption looks as the plain one";
  EXPECT_GT(differing(0, 262, 550, 19), 550 * 19 / 4) << "the status bar looks as the plain one";
}

// The program on Xvfb beside a test of the same window on the headless
// display.
class TProgramBeside : public ProgramUnderXvfb {
 public:
  void Start() { SetUp(); }
  ~TProgramBeside() override { TearDown(); }
  void TestBody() override {}
  using ProgramUnderXvfb::Click;
  using ProgramUnderXvfb::ClientX;
  using ProgramUnderXvfb::ClientY;
  using ProgramUnderXvfb::Display;
  using ProgramUnderXvfb::Grab;
  using ProgramUnderXvfb::Dir;

  // A control's place in the client area of its form.
  static gui::TPoint Offset(gui::TControl* c) {
    const gui::TPoint p = c->ClientToScreen({0, 0}), o = gui::GetParentForm(c)->ClientOrigin();
    return gui::TPoint{p.x - o.x, p.y - o.y};
  }
  // Pixels of C that differ between a screenshot and the headless screen.
  int Differing(const testsupport::TRgbImage& shot, const std::vector<uint32_t>& screen, gui::TControl* c) const {
    const gui::TPoint p = c->ClientToScreen({0, 0}), o = Offset(c);
    int differ = 0;
    for (int y = 0; y < c->Height(); ++y)
      for (int x = 0; x < c->Width(); ++x) {
        const uint32_t headless = screen[size_t(p.y + y) * size_t(gui::Screen->Width()) + size_t(p.x + x)] & 0xFFFFFF;
        differ += shot.At(ClientX + o.x + x, ClientY + o.y + y) != headless;
      }
    return differ;
  }
  // The program repaints in its own time, later on a loaded machine: the
  // screen is grabbed again until the controls match or the wait's
  // deadline passes.
  testsupport::TRgbImage GrabMatching(const std::vector<uint32_t>& screen, const std::vector<gui::TControl*>& controls) {
    testsupport::TRgbImage shot;
    const auto deadline = Clock::now() + std::chrono::milliseconds(testsupport::kXvfbTimeoutMs);
    for (;;) {
      shot = Grab();
      bool same = true;
      for (gui::TControl* c : controls) same = same && Differing(shot, screen, c) == 0;
      if (same || Clock::now() >= deadline) return shot;
    }
  }
};

// The seven radio buttons on X11 and on the headless display, after the
// same clicks: the same pixels, and the checks where the handlers put them.
TEST_F(WindowsTest, RadioButtonsUnderXvfbLookAndClickAsOnTheHeadlessDisplay) {
  TProgramBeside run;
  run.Start();
  if (HasFatalFailure()) return;
  const std::vector<editors::TcxRadioButton*> buttons = {Main->rb0,      Main->rb1,        Main->rb2,   Main->rbPanoJs,
                                                         Main->rbOpenZoom, Main->rbDeepZoom, Main->rbNone};
  const auto compare = [&](const std::string& when) {
    Settle();
    win::RedrawWindow(Main->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    const std::vector<uint32_t> screen = Display->ReadScreen();
    const testsupport::TRgbImage shot = run.GrabMatching(screen, {buttons.begin(), buttons.end()});
    for (editors::TcxRadioButton* b : buttons) {
      const gui::TPoint o = TProgramBeside::Offset(b);
      EXPECT_EQ(run.Differing(shot, screen, b), 0) << when << ": " << b->Name();
      // The dot in the glyph's middle is black when checked.
      const bool dot = shot.At(run.ClientX + o.x + 7, run.ClientY + o.y + 8) == 0;
      EXPECT_EQ(dot, b->Checked()) << when << ": " << b->Name();
    }
  };
  Xdotool(run.Display, "mousemove 0 0");
  Display->InjectMouseMove(0, 0);
  compare("at start");
  EXPECT_TRUE(Main->rb1->Checked());
  EXPECT_TRUE(Main->rbPanoJs->Checked());
  // RAW tiles: no viewer layout; then a viewer layout: JPEG tiles.
  for (editors::TcxRadioButton* b : {Main->rb0, Main->rbDeepZoom}) {
    const gui::TPoint o = TProgramBeside::Offset(b);
    run.Click(o.x + 20, o.y + 8);
    Click(b, 20, 8);
    compare("after clicking " + b->Name());
  }
  EXPECT_TRUE(Main->rbDeepZoom->Checked());
  EXPECT_TRUE(Main->rb1->Checked());
  EXPECT_FALSE(Main->rbNone->Checked());
  EXPECT_FALSE(Main->rb0->Checked());
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// The two editor labels on X11, framed and filled: the same pixels as the
// same window on the headless display.
TEST_F(WindowsTest, LabelsUnderXvfbLookAsOnTheHeadlessDisplay) {
  TProgramBeside run;
  run.Start();
  if (HasFatalFailure()) return;
  Xdotool(run.Display, "mousemove 0 0");
  Display->InjectMouseMove(0, 0);
  Settle();
  win::RedrawWindow(Main->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
  Settle();
  const std::vector<uint32_t> screen = Display->ReadScreen();
  const testsupport::TRgbImage shot = run.GrabMatching(screen, {Main->cxLabel1, Main->cxLabel2});
  for (editors::TcxLabel* label : {Main->cxLabel1, Main->cxLabel2}) {
    EXPECT_EQ(run.Differing(shot, screen, label), 0) << label->Name();
    // Framed in black and filled with RGB(214, 223, 247).
    const gui::TPoint o = TProgramBeside::Offset(label);
    EXPECT_EQ(shot.At(run.ClientX + o.x + 1, run.ClientY + o.y + 1), 0x000000u) << label->Name();
    EXPECT_EQ(shot.At(run.ClientX + o.x + 160, run.ClientY + o.y + 10), 0xD6DFF7u) << label->Name();
  }
  if (const char* keep = std::getenv("TESSELOR_SCREENSHOT_DIR"))
    testsupport::RunTool("convert", "imagemagick", (run.Dir / "screen.ppm") + " " + keep + "/labels.png");
}

}  // namespace
}  // namespace apptest
