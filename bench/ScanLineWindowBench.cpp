// The window work a split does per scan line: one status-text change and
// one round of message processing (PeekMessage, TranslateMessage,
// DispatchMessage until the queue is empty), timed on the headless display
// and on the X11 display under an Xvfb of its own, between stretches of
// simulated engine work. Painting and presenting are coalesced (at most
// every ~30 ms), so their cost falls on a few lines, as in a real split.
// Each display runs in a child process, since a program installs its
// display once.
//
//   ScanLineWindowBench [lines (default 12000)] [engine us per line (default 120; 0: none)]
//
// The engine figure is the tiling engine's full-resolution time per scan
// line on the 16000-pixel-wide benchmark image (bench/README.md:
// TilingBench, JPG q100, wall time / 12000 lines).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

namespace {

using namespace win;
using Clock = std::chrono::steady_clock;

int gStatusPaints = 0;

// A status line: its text changes invalidate it, as a label's or a status
// bar's do.
LRESULT StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      char text[128];
      const int n = GetWindowTextA(hwnd, text, sizeof text);
      SetBkMode(dc, TRANSPARENT);
      DrawTextA(dc, text, n, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      EndPaint(hwnd, &ps);
      ++gStatusPaints;
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

struct TRun {
  double UsPerLine = 0;  // the window work's mean
  double PaintUs = 0;    // a line that paints and presents
  int Paints = 0;
  int Disturbed = 0;     // lines the scheduler interrupted, left out of the means
};

long InvoluntarySwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

// One split's lines: the engine's work is stood in for by spinning its time
// per line, so paints fall every ~30 ms as they would; only the window work
// between is timed. The best of three runs.
TRun TimeLines(int lines, double engineUs, display::THeadlessDisplay* headless) {
  WNDCLASSA wc;
  wc.lpfnWndProc = &StatusProc;
  wc.lpszClassName = "BenchStatus";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(16));  // COLOR_BTNFACE + 1
  RegisterClassA(&wc);
  WNDCLASSA main;
  main.lpfnWndProc = &DefWindowProcA;
  main.lpszClassName = "BenchMain";
  main.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(16));
  RegisterClassA(&main);
  HWND form = CreateWindowExA(0, "BenchMain", "Tiling", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560, 400,
                              nullptr, nullptr, nullptr, nullptr);
  HWND status = CreateWindowExA(0, "BenchStatus", "", WS_CHILD | WS_VISIBLE, 0, 330, 552, 20, form, nullptr,
                                nullptr, nullptr);
  UpdateWindow(form);

  // The headless clock is virtual: here it follows real time, so paints are
  // coalesced as on a real display.
  const auto start = Clock::now();
  uint64_t advanced = 0;
  auto follow = [&] {
    const uint64_t real = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    if (real > advanced) {
      headless->AdvanceClock(uint32_t(real - advanced));
      advanced = real;
    }
  };
  const auto engineTime = std::chrono::duration<double, std::micro>(engineUs);
  TRun best{1e9, 0, 0, 0};
  for (int round = 0; round < 3; ++round) {
    gStatusPaints = 0;
    // Means of the lines without and with a paint, from the lines no other
    // process interrupted (on a busy machine a time slice lost inside the
    // timed part would count milliseconds against it), weighted by how
    // many lines of each kind there were.
    double plainSum = 0, paintSum = 0;
    int plainLines = 0, paintLines = 0, plainKept = 0, paintKept = 0, disturbed = 0;
    for (int y = 0; y < lines; ++y) {
      const auto lineStart = Clock::now();
      while (Clock::now() - lineStart < engineTime) {
      }
      if (headless) follow();
      const int paintsBefore = gStatusPaints;
      const long switchesBefore = InvoluntarySwitches();
      const auto t0 = Clock::now();
      char text[64];
      std::snprintf(text, sizeof text, "Level 0: line %d of %d", y + 1, lines);
      SetWindowTextA(status, text);
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      const bool kept = InvoluntarySwitches() == switchesBefore;
      const bool painted = gStatusPaints != paintsBefore;
      (painted ? paintLines : plainLines)++;
      if (!kept) {
        ++disturbed;
      } else if (painted) {
        paintSum += us;
        ++paintKept;
      } else {
        plainSum += us;
        ++plainKept;
      }
    }
    const double plainMean = plainKept ? plainSum / plainKept : 0;
    const double paintMean = paintKept ? paintSum / paintKept : 0;
    const double mean = (plainMean * plainLines + paintMean * paintLines) / lines;
    if (mean < best.UsPerLine) best = {mean, paintMean, gStatusPaints, disturbed};
  }
  DestroyWindow(form);
  return best;
}

// An Xvfb on a free display number; its name, or "" if it did not start.
std::string StartXvfb(pid_t* pid) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  *pid = fork();
  if (*pid == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, size_t(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && number.back() == '\n') number.pop_back();
  return number.empty() ? "" : ":" + number;
}

// Runs one display's measurement in a child process and prints it.
bool Measure(const char* name, const std::string& x11Display, int lines, double engineUs) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    display::THeadlessDisplay* headless = nullptr;
    if (x11Display.empty()) {
      headless = &display::Headless();
    } else {
      try {
        display::UseX11Display(x11Display);
      } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        _exit(1);
      }
    }
    const TRun r = TimeLines(lines, engineUs, headless);
    const ssize_t written = write(fds[1], &r, sizeof r);
    _exit(written == sizeof r ? 0 : 1);
  }
  close(fds[1]);
  TRun r;
  const bool ok = read(fds[0], &r, sizeof r) == sizeof r;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!ok) {
    std::printf("%-10s FAILED\n", name);
    return false;
  }
  std::printf("%-10s %6.3f us per line", name, r.UsPerLine);
  if (engineUs > 0) std::printf(" = %5.2f %% of the engine's %.0f us", 100.0 * r.UsPerLine / engineUs, engineUs);
  std::printf(" (%d lines painted, %.0f us each; %d interrupted lines left out)\n", r.Paints, r.PaintUs,
              r.Disturbed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::max(100, std::atoi(argv[1])) : 12000;
  const double engineUs = argc > 2 ? std::max(0.0, std::atof(argv[2])) : 120.0;
  bool ok = Measure("headless", "", lines, engineUs);
  pid_t xvfb = -1;
  const std::string name = StartXvfb(&xvfb);
  if (name.empty()) {
    std::printf("x11        Xvfb did not start (Debian package xvfb)\n");
    ok = false;
  } else {
    ok = Measure("x11 (Xvfb)", name, lines, engineUs) && ok;
  }
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return ok ? 0 : 1;
}
