// The X11 display under Xvfb: the demo program's window in screenshots taken
// by xwd and decoded by ImageMagick, and input sent by xdotool arriving as
// the right messages. Each test starts its own Xvfb on a free display number.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/x11/X11Display.h"
#include "support/ExternalTool.h"
#include "support/Xvfb.h"

// Xlib last, for the focus change and close request the test makes itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern "C" char** environ;

// Xlib's flush, with a hook that runs once before the next flush: a test
// below has an event arrive at that moment.
std::function<void(::Display*)> gBeforeFlush;

extern "C" int XFlush(::Display* dpy) {
  using TFlush = int (*)(::Display*);
  static const auto real = reinterpret_cast<TFlush>(dlsym(RTLD_NEXT, "XFlush"));
  if (gBeforeFlush) {
    const auto hook = std::move(gBeforeFlush);
    gBeforeFlush = nullptr;
    hook(dpy);
  }
  return real(dpy);
}

namespace {

using Clock = std::chrono::steady_clock;

// A window manager's close request for the window, as it sends one: sent
// and synced.
void SendCloseRequest(::Display* dpy, Window window) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &ev);
  XSync(dpy, False);
}
constexpr int kTimeoutMs = testsupport::kXvfbTimeoutMs;  // only reached when something is broken

using testsupport::HaveTool;
using testsupport::Spawn;
using testsupport::TXvfb;
using testsupport::WaitExit;

// The demo program with its message log on a pipe.
class TDemo : public testsupport::TOutputLines {
 public:
  bool Start(const std::vector<std::string>& env, const std::vector<std::string>& args,
             const std::string& stderrPath) {
    const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> argv{TESSELOR_X11_DEMO};
    argv.insert(argv.end(), args.begin(), args.end());
    const bool started = TOutputLines::Start(argv, env, err);
    close(err);
    return started;
  }
};

struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

using TImage = testsupport::TRgbImage;
using testsupport::ReadPpm;

std::string Hex(uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06X", unsigned(rgb));
  return buf;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

std::vector<long> Numbers(const std::string& line) {
  std::istringstream in(line.substr(line.find(' ') + 1));
  std::vector<long> v;
  long n;
  while (in >> n) v.push_back(n);
  return v;
}

class X11DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveTool("xdotool", "xdotool"));
    ASSERT_TRUE(HaveTool("xwd", "x11-apps"));
    ASSERT_TRUE(HaveTool("convert", "imagemagick"));
    ASSERT_TRUE(Xvfb.Start(Depth()));
    // xdotool takes the display from the environment only.
    const char* old = std::getenv("DISPLAY");
    OldDisplay = old ? old : "";
    HadDisplay = old != nullptr;
    setenv("DISPLAY", Xvfb.Name().c_str(), 1);
    std::vector<std::string> env = ExtraEnv();
    env.push_back("DISPLAY=" + Xvfb.Name());
    ASSERT_TRUE(Demo.Start(env, {Scratch / "painted.ppm"}, Scratch / "demo-stderr.txt"));
    const std::string colors = Demo.WaitFor("COLORS ");
    const std::string text = Demo.WaitFor("TEXT ");
    const std::string ready = Demo.WaitFor("READY ");
    ASSERT_FALSE(ready.empty()) << "The demo did not show its window: "
                                << testsupport::ReadFileBytes(Scratch / "demo-stderr.txt");
    const std::vector<long> r = Numbers(ready);
    ASSERT_EQ(r.size(), 8u);
    Frame = {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
    Client = {int(r[4]), int(r[5]), int(r[6]), int(r[7])};
    TextBox = Numbers(text);
    std::istringstream c(colors.substr(7));
    for (uint32_t* color : {&CaptionColor, &GradientColor, &CaptionTextColor, &Light, &Highlight, &Shadow, &DarkShadow}) {
      std::string hex;
      c >> hex;
      ASSERT_FALSE(hex.empty()) << colors;
      *color = uint32_t(std::stoul(hex, nullptr, 16));
    }
    ASSERT_TRUE(ReadPpm(Scratch / "painted.ppm", Painted));
    ASSERT_EQ(Painted.Width, Frame.right - Frame.left);
    ASSERT_EQ(Painted.Height, Frame.bottom - Frame.top);
  }
  void TearDown() override {
    if (HadDisplay) setenv("DISPLAY", OldDisplay.c_str(), 1);
    else unsetenv("DISPLAY");
  }

  bool Screenshot(TImage& shot) {
    const std::string xwd = Scratch / "shot.xwd", ppm = Scratch / "shot.ppm";
    return testsupport::RunTool("xwd", "x11-apps", "-root -silent -display " + Xvfb.Name() + " -out " + xwd) &&
           testsupport::RunTool("convert", "imagemagick", xwd + " ppm:" + ppm) && ReadPpm(ppm, shot);
  }

  virtual int Depth() const { return 24; }
  virtual std::vector<std::string> ExtraEnv() const { return {}; }

  // Pixels of the screen that differ from the demo's own picture of its
  // window, placed at (left, top), by more than `tolerance` in a channel.
  static int Differences(const TImage& shot, const TImage& window, int left, int top, int tolerance) {
    int n = 0;
    for (int y = 0; y < window.Height; ++y)
      for (int x = 0; x < window.Width; ++x) {
        const int sx = left + x, sy = top + y;
        if (sx < 0 || sy < 0 || sx >= shot.Width || sy >= shot.Height ||
            !Near(shot.At(sx, sy), window.At(x, y), tolerance))
          ++n;
      }
    return n;
  }

  // Screenshots until the window shows at (left, top) as painted: exactly,
  // or within a tolerance on a server with fewer bits per channel.
  int ShownAt(int left, int top, TImage& shot, int tolerance = 0) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    int diff = -1;
    do {
      if (!Screenshot(shot)) return -1;
      diff = Differences(shot, Painted, left, top, tolerance);
      if (diff == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (Clock::now() < deadline);
    return diff;
  }

  void Xdotool(const std::string& args) { ASSERT_TRUE(testsupport::RunTool("xdotool", "xdotool", args)); }

  testsupport::ScratchFolder Scratch;
  TXvfb Xvfb;
  TDemo Demo;
  std::string OldDisplay;
  bool HadDisplay = false;
  TRect Frame, Client;  // the window's rectangle and its client area's, on the screen
  std::vector<long> TextBox;
  uint32_t CaptionColor = 0, GradientColor = 0, CaptionTextColor = 0;
  uint32_t Light = 0, Highlight = 0, Shadow = 0, DarkShadow = 0;  // the frame's raised edge
  TImage Painted;
};

TEST_F(X11DisplayTest, ScreenshotShowsFrameCaptionAndContent) {
  TImage shot;
  ASSERT_EQ(ShownAt(Frame.left, Frame.top, shot), 0) << "the screen differs from what the window painted";
  ASSERT_EQ(shot.Width, 640);
  const int midX = (Frame.left + Frame.right) / 2, midY = (Frame.top + Frame.bottom) / 2;
  // The desktop around the window; the frame's raised edge on all four
  // sides, exactly at the window's rectangle.
  for (auto [x, y] : {std::pair{Frame.left - 1, midY}, {Frame.right, midY}, {midX, Frame.top - 1}, {midX, Frame.bottom}})
    EXPECT_EQ(shot.At(x, y), 0x000000u) << x << "," << y;
  EXPECT_EQ(Hex(shot.At(Frame.left, midY)), Hex(Light));
  EXPECT_EQ(Hex(shot.At(Frame.left + 1, midY)), Hex(Highlight));
  EXPECT_EQ(Hex(shot.At(midX, Frame.top)), Hex(Light));
  EXPECT_EQ(Hex(shot.At(midX, Frame.top + 1)), Hex(Highlight));
  EXPECT_EQ(Hex(shot.At(Frame.right - 1, midY)), Hex(DarkShadow));
  EXPECT_EQ(Hex(shot.At(Frame.right - 2, midY)), Hex(Shadow));
  EXPECT_EQ(Hex(shot.At(midX, Frame.bottom - 1)), Hex(DarkShadow));
  EXPECT_EQ(Hex(shot.At(midX, Frame.bottom - 2)), Hex(Shadow));
  EXPECT_EQ(shot.At(Client.left, midY), 0xFFFFFFu);
  EXPECT_NE(shot.At(Client.left - 1, midY), 0xFFFFFFu);
  // The caption: a gradient from the active caption colour to its end
  // colour across the top, and the title in the caption text colour.
  const int border = Client.left - Frame.left;
  const int captionTop = Frame.top + border;
  EXPECT_PRED3(Near, shot.At(Client.left, captionTop), CaptionColor, 8) << Hex(shot.At(Client.left, captionTop));
  EXPECT_PRED3(Near, shot.At(Client.right - 1, captionTop), GradientColor, 8)
      << Hex(shot.At(Client.right - 1, captionTop));
  int titlePixels = 0;
  for (int y = captionTop; y < Client.top; ++y)
    for (int x = Client.left; x < (Client.left + Client.right) / 2; ++x)
      if (shot.At(x, y) == CaptionTextColor) ++titlePixels;
  EXPECT_GT(titlePixels, 40) << "no caption text";
  // The content at its client coordinates.
  auto client = [&](int x, int y) { return shot.At(Client.left + x, Client.top + y); };
  EXPECT_EQ(client(70, 50), 0xFF0000u) << "the red box";
  EXPECT_EQ(client(19, 50), 0xFFFFFFu);
  EXPECT_EQ(client(200, 60), 0x0000FFu) << "the blue ellipse";
  EXPECT_EQ(client(152, 22), 0xFFFFFFu) << "outside the ellipse's curve";
  ASSERT_EQ(TextBox.size(), 4u);
  int ink = 0;
  for (long y = TextBox[1]; y < TextBox[3]; ++y)
    for (long x = TextBox[0]; x < TextBox[2]; ++x)
      if (client(int(x), int(y)) == 0x000000u) ++ink;
  EXPECT_GT(ink, 200) << "no text";
  EXPECT_EQ(client(int(TextBox[2]) + 5, int(TextBox[1] + TextBox[3]) / 2), 0xFFFFFFu);
}

// A focus rectangle drawn on the screen's device context shows over the
// window (the red box's corner inverted to cyan), and the second one drawn
// takes it away again.
TEST_F(X11DisplayTest, AnInversionOnTheScreenShowsOverTheWindowUntilInvertedAgain) {
  TImage shot;
  ASSERT_EQ(ShownAt(Frame.left, Frame.top, shot), 0);
  auto screenshotUntil = [&](int x, int y, uint32_t rgb) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    do {
      if (Screenshot(shot) && shot.At(x, y) == rgb) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (Clock::now() < deadline);
    return false;
  };
  Xdotool("key F9");
  const std::vector<long> r = Numbers(Demo.WaitFor("FOCUSRECT "));
  ASSERT_EQ(r.size(), 4u);
  // The dots fall where the screen coordinates add up to an even number.
  const int x = int(r[0] + ((r[0] + r[1]) & 1)), y = int(r[1]);
  ASSERT_TRUE(screenshotUntil(x, y, 0x00FFFFu)) << Hex(shot.At(x, y));
  EXPECT_EQ(shot.At(x + 1, y), 0xFF0000u);
  EXPECT_EQ(shot.At(x + 2, y + 2), 0xFF0000u) << "inside the outline";
  Xdotool("key F9");
  ASSERT_FALSE(Demo.WaitFor("FOCUSRECT ").empty());
  ASSERT_TRUE(screenshotUntil(x, y, 0xFF0000u)) << Hex(shot.At(x, y));
  EXPECT_EQ(ShownAt(Frame.left, Frame.top, shot), 0) << "the outline left something behind";
}

// A server of 16-bit colour takes the pixels converted, channel by channel.
class X11Display16BitTest : public X11DisplayTest {
 protected:
  int Depth() const override { return 16; }
};

TEST_F(X11Display16BitTest, ScreenshotShowsThePaintedWindow) {
  TImage shot;
  EXPECT_EQ(ShownAt(Frame.left, Frame.top, shot, 8), 0) << "the screen differs from what the window painted";
  EXPECT_PRED3(Near, shot.At(Client.left + 70, Client.top + 50), 0xFF0000u, 8);
  EXPECT_PRED3(Near, shot.At(Client.left + 200, Client.top + 60), 0x0000FFu, 8);
}

// Without shared memory (a remote server) the pixels travel in requests.
class X11DisplayNoShmTest : public X11DisplayTest {
 protected:
  std::vector<std::string> ExtraEnv() const override { return {"TESSELOR_X11_NO_SHM=1"}; }
};

TEST_F(X11DisplayNoShmTest, ScreenshotShowsThePaintedWindow) {
  TImage shot;
  EXPECT_EQ(ShownAt(Frame.left, Frame.top, shot), 0) << "the screen differs from what the window painted";
}

TEST_F(X11DisplayTest, ClicksWheelAndKeysArriveAsMessages) {
  const int x = Client.left + 200, y = Client.top + 150;
  size_t mark = Demo.Mark();
  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 click 3 click 2 click 4 click 5");
  ASSERT_FALSE(Demo.WaitFor("WM_MOUSEWHEEL -120").empty());
  EXPECT_EQ(Demo.Since(mark, {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_RBUTTONDOWN", "WM_RBUTTONUP", "WM_MBUTTONDOWN",
                              "WM_MBUTTONUP", "WM_MOUSEWHEEL"}),
            (std::vector<std::string>{"WM_LBUTTONDOWN 200 150", "WM_LBUTTONUP 200 150", "WM_RBUTTONDOWN 200 150",
                                      "WM_RBUTTONUP 200 150", "WM_MBUTTONDOWN 200 150", "WM_MBUTTONUP 200 150",
                                      "WM_MOUSEWHEEL 120", "WM_MOUSEWHEEL -120"}));

  // Typing, and keys that make control characters or none.
  mark = Demo.Mark();
  Xdotool("type 'Hi '");
  Xdotool("key Return BackSpace F5 Left ctrl+a Delete");
  ASSERT_FALSE(Demo.WaitFor("WM_KEYUP 2E").empty());
  EXPECT_EQ(Demo.Since(mark, {"WM_CHAR"}),
            (std::vector<std::string>{"WM_CHAR 72", "WM_CHAR 105", "WM_CHAR 32", "WM_CHAR 13", "WM_CHAR 8",
                                      "WM_CHAR 1"}));
  // Key-down codes with the extended-key bit.
  const std::vector<std::string> downs = Demo.Since(mark, {"WM_KEYDOWN"});
  for (const char* expected : {"WM_KEYDOWN 10 0", "WM_KEYDOWN 48 0", "WM_KEYDOWN 49 0", "WM_KEYDOWN 20 0",
                               "WM_KEYDOWN 0D 0", "WM_KEYDOWN 08 0", "WM_KEYDOWN 74 0", "WM_KEYDOWN 25 1",
                               "WM_KEYDOWN 11 0", "WM_KEYDOWN 41 0", "WM_KEYDOWN 2E 1"})
    EXPECT_NE(std::find(downs.begin(), downs.end(), expected), downs.end()) << expected;
}

TEST_F(X11DisplayTest, KeysFollowTheKeyboardLayout) {
  ASSERT_TRUE(HaveTool("setxkbmap", "x11-xkb-utils"));
  ASSERT_TRUE(testsupport::RunTool("setxkbmap", "x11-xkb-utils", "-display " + Xvfb.Name() + " de"));
  // On a German keyboard Z and Y swap places, @ and the euro sign are
  // AltGr+Q and AltGr+E (Ctrl+Alt to Windows), and ö has a key of its own;
  // characters reach the window in the code page.
  const size_t mark = Demo.Mark();
  Xdotool("type 'zy@\xE2\x82\xAC\xC3\xB6'");
  ASSERT_FALSE(Demo.WaitFor("WM_CHAR 246").empty());
  EXPECT_EQ(Demo.Since(mark, {"WM_KEYDOWN", "WM_CHAR"}),
            (std::vector<std::string>{"WM_KEYDOWN 5A 0", "WM_CHAR 122", "WM_KEYDOWN 59 0", "WM_CHAR 121",
                                      "WM_KEYDOWN 11 0", "WM_KEYDOWN 12 1", "WM_KEYDOWN 51 0", "WM_CHAR 64",
                                      "WM_KEYDOWN 11 0", "WM_KEYDOWN 12 1", "WM_KEYDOWN 45 0", "WM_CHAR 128",
                                      "WM_KEYDOWN BA 0", "WM_CHAR 246"}));
  // A dead key composes with the next: both keys go down, one character.
  const size_t composed = Demo.Mark();
  Xdotool("key dead_acute e");
  ASSERT_FALSE(Demo.WaitFor("WM_KEYUP 45").empty());
  EXPECT_EQ(Demo.Since(composed, {"WM_KEYDOWN", "WM_CHAR"}),
            (std::vector<std::string>{"WM_KEYDOWN BB 0", "WM_KEYDOWN 45 0", "WM_CHAR 233"}));
}

TEST_F(X11DisplayTest, DraggingTheFrameMovesAndSizesTheWindowAndFocusAndCloseReachIt) {
  TImage shot;
  ASSERT_EQ(ShownAt(Frame.left, Frame.top, shot), 0);
  const int x = (Frame.left + Frame.right) / 2, y = Frame.top + 10;
  size_t mark = Demo.Mark();
  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 mousemove " +
          std::to_string(x + 80) + " " + std::to_string(y + 60) + " mouseup 1");
  ASSERT_FALSE(Demo.WaitFor("WM_EXITSIZEMOVE").empty());
  EXPECT_EQ(Demo.Since(mark, {"WM_NCLBUTTONDOWN", "WM_SYSCOMMAND", "WM_ENTERSIZEMOVE", "WM_MOVE", "WM_EXITSIZEMOVE"}),
            (std::vector<std::string>{"WM_NCLBUTTONDOWN 2", "WM_SYSCOMMAND F010", "WM_ENTERSIZEMOVE",
                                      "WM_MOVE " + std::to_string(Client.left + 80) + " " +
                                          std::to_string(Client.top + 60),
                                      "WM_EXITSIZEMOVE"}));
  EXPECT_EQ(ShownAt(Frame.left + 80, Frame.top + 60, shot), 0) << "the window is not at its new place";
  EXPECT_EQ(shot.At(Frame.left + 10, Frame.top + 10), 0x000000u) << "the old place shows the desktop";

  // Dragging the bottom-right corner sizes it; the frame is redrawn at the
  // new edges.
  const TRect moved{Frame.left + 80, Frame.top + 60, Frame.right + 80, Frame.bottom + 60};
  mark = Demo.Mark();
  Xdotool("mousemove " + std::to_string(moved.right - 2) + " " + std::to_string(moved.bottom - 2) +
          " mousedown 1 mousemove " + std::to_string(moved.right + 38) + " " + std::to_string(moved.bottom + 18) +
          " mouseup 1");
  ASSERT_FALSE(Demo.WaitFor("WM_EXITSIZEMOVE").empty());
  const std::vector<std::string> sized = Demo.Since(mark, {"WM_SIZE"});
  ASSERT_FALSE(sized.empty());
  EXPECT_EQ(sized.back(), "WM_SIZE " + std::to_string(Client.right - Client.left + 40) + " " +
                              std::to_string(Client.bottom - Client.top + 20));
  const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  do {
    ASSERT_TRUE(Screenshot(shot));
  } while (shot.At(moved.right + 39, moved.top + 100) != DarkShadow && Clock::now() < deadline);
  EXPECT_EQ(Hex(shot.At(moved.right + 39, moved.top + 100)), Hex(DarkShadow)) << "the right edge after sizing";
  EXPECT_EQ(Hex(shot.At(moved.left + 100, moved.bottom + 19)), Hex(DarkShadow)) << "the bottom edge after sizing";
  EXPECT_EQ(shot.At(moved.right + 30, moved.top + 100), 0xFFFFFFu) << "the client area grew";

  // The keyboard going to another window, and coming back by the window
  // manager's hand (here xdotool's), is activation.
  ::Display* dpy = XOpenDisplay(Xvfb.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  std::unique_ptr<::Display, int (*)(::Display*)> closer(dpy, &XCloseDisplay);
  mark = Demo.Mark();
  XSetInputFocus(dpy, DefaultRootWindow(dpy), RevertToNone, CurrentTime);
  XSync(dpy, False);
  ASSERT_FALSE(Demo.WaitFor("WM_ACTIVATEAPP 0").empty());
  bool ok = false;
  std::string found;
  {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen("xdotool search --class TesselorX11Demo", "r"), &pclose);
    char buf[64] = {};
    ok = p && std::fgets(buf, sizeof buf, p.get()) != nullptr;
    found = buf;
  }
  ASSERT_TRUE(ok) << "xdotool does not find the demo's window by its class";
  const unsigned long xid = std::stoul(found);
  Xdotool("windowfocus " + std::to_string(xid));
  ASSERT_FALSE(Demo.WaitFor("WM_ACTIVATE 1").empty());
  EXPECT_EQ(Demo.Since(mark, {"WM_ACTIVATE", "WM_ACTIVATEAPP"}),
            (std::vector<std::string>{"WM_ACTIVATE 0", "WM_ACTIVATEAPP 0", "WM_ACTIVATEAPP 1", "WM_ACTIVATE 1"}));

  // A window manager's close request goes through the window procedure.
  mark = Demo.Mark();
  SendCloseRequest(dpy, xid);
  ASSERT_FALSE(Demo.WaitFor("WM_DESTROY").empty());
  EXPECT_EQ(Demo.Since(mark, {"WM_SYSCOMMAND", "WM_CLOSE", "WM_DESTROY"}),
            (std::vector<std::string>{"WM_SYSCOMMAND F060", "WM_CLOSE", "WM_DESTROY"}));
  EXPECT_EQ(Demo.Exit(), 0);
}

TEST(X11DisplayWaitTest, WaitEndsOnWakeFromAnotherThreadOrWhenItsTimeIsUp) {
  TXvfb xvfb;
  ASSERT_TRUE(xvfb.Start());
  std::unique_ptr<win::display::TDisplay> display(win::display::OpenX11Display(xvfb.Name()));
  auto elapsedMs = [](Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
  };
  auto start = Clock::now();
  EXPECT_FALSE(display->Wait(60));
  EXPECT_GE(elapsedMs(start), 60);
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    display->Wake();
  });
  start = Clock::now();
  EXPECT_TRUE(display->Wait(kTimeoutMs));
  waker.join();
  // A wake before the wait ends the next wait: woken, not timed out.
  display->Wake();
  EXPECT_TRUE(display->Wait(kTimeoutMs));
}

TEST(X11DisplayWaitTest, AnEventReadWhileRequestsAreSentEndsTheWait) {
  // Sending buffered requests reads what the server sent meanwhile into
  // Xlib's queue, where a poll of the connection no longer sees it: a click
  // that came just then waited for the next event, however long that took.
  TXvfb xvfb;
  ASSERT_TRUE(xvfb.Start());
  std::unique_ptr<win::display::TDisplay> display(win::display::OpenX11Display(xvfb.Name()));
  win::display::TSurfaceParams params;
  params.Id = 1;
  params.ClassName = "TesselorWaitTest";
  params.Title = "wait";
  params.Bounds = {10, 10, 110, 110};
  display->CreateSurface(params);
  display->ShowSurface(1, true);

  ::Display* other = XOpenDisplay(xvfb.Name().c_str());
  ASSERT_NE(other, nullptr);
  std::unique_ptr<::Display, int (*)(::Display*)> closer(other, &XCloseDisplay);
  Window window = 0;
  for (const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs); !window && Clock::now() < deadline;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(other, DefaultRootWindow(other), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !window; ++i) {
      XClassHint hint{};
      if (XGetClassHint(other, children[i], &hint)) {
        if (hint.res_class && std::strcmp(hint.res_class, "TesselorWaitTest") == 0) window = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
  }
  ASSERT_NE(window, 0u) << "the surface's window is not on the server";

  // The close request reaches the connection right before the display's
  // wait sends what it has buffered.
  gBeforeFlush = [&](::Display* dpy) {
    SendCloseRequest(other, window);
    pollfd readable{ConnectionNumber(dpy), POLLIN, 0};
    poll(&readable, 1, kTimeoutMs);
    XNoOp(dpy);  // a request to send
  };
  // The wait has no limit of its own; were the event left unseen, only a
  // wake after the test's deadline would end it.
  std::mutex lock;
  std::condition_variable ended;
  bool done = false, gaveUp = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (!ended.wait_for(hold, std::chrono::milliseconds(kTimeoutMs), [&] { return done; })) {
      gaveUp = true;
      display->Wake();
    }
  });
  bool closeRequest = false;
  while (!closeRequest && display->Wait(0xFFFFFFFF)) {
    {
      std::lock_guard<std::mutex> hold(lock);
      if (gaveUp) break;
    }
    win::display::TInputEvent event;
    while (display->NextEvent(event)) closeRequest = closeRequest || event.Kind == win::display::TInputKind::CloseRequest;
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  EXPECT_FALSE(gBeforeFlush) << "the wait never sent a request";
  EXPECT_FALSE(gaveUp) << "the close request that came while the wait sent its requests did not end the wait";
  EXPECT_TRUE(closeRequest);
  gBeforeFlush = nullptr;
}

TEST(X11DisplayOpenTest, WithoutADisplayTheProgramSaysHowToGetOne) {
  testsupport::ScratchFolder scratch;
  struct TCase {
    std::string Env;
    std::string Says;
  };
  // "DISPLAY=" removes the variable; display 59999 has no server.
  for (const TCase& c : {TCase{"DISPLAY=", "DISPLAY environment variable is empty"},
                         TCase{"DISPLAY=:59999", "\":59999\" cannot be reached"}}) {
    TDemo demo;
    ASSERT_TRUE(demo.Start({c.Env}, {}, scratch / "stderr.txt"));
    EXPECT_EQ(demo.Exit(), 2) << c.Env;
    const std::string said = testsupport::ReadFileBytes(scratch / "stderr.txt");
    EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    EXPECT_NE(said.find("xvfb-run ./run.sh"), std::string::npos) << said;
  }
}

}  // namespace
