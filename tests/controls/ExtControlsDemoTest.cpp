// The demo form with the extended controls on a real X server (Xvfb): a
// screenshot taken with ImageMagick's import shows the controls' colours
// where the demo says they are.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ExternalTool.h"

extern char** environ;

namespace {

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, const std::vector<std::string>& env = {}) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  for (const auto& e : env) envStrings.push_back(e);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Reads lines from fd until one equals Last (any line when Last is empty)
// or the time runs out.
std::vector<std::string> ReadLines(int fd, const std::string& Last, int timeoutMs) {
  std::vector<std::string> lines;
  std::string pending;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  fcntl(fd, F_SETFL, O_NONBLOCK);
  while (std::chrono::steady_clock::now() < end) {
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      pending.append(buf, size_t(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, nl));
        pending.erase(0, nl + 1);
        if (Last.empty() || lines.back() == Last) return lines;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return lines;
}

struct TRGB {
  int R, G, B;
  bool operator==(const TRGB&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TRGB& c) { return o << c.R << "," << c.G << "," << c.B; }

TEST(ExtControlsDemo, ScreenshotShowsTheControls) {
  ASSERT_EQ(std::system("command -v Xvfb >/dev/null 2>&1"), 0) << "Xvfb is missing: install the Debian package xvfb";
  testsupport::ScratchFolder tmp;
  // An X server of our own on the display number it chooses.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24", "-nolisten",
                            "tcp"},
                           -1);
  close(fds[1]);
  ASSERT_GT(xvfb, 0);
  const std::vector<std::string> number = ReadLines(fds[0], "", 10000);
  close(fds[0]);
  std::string display;
  {
    // -displayfd writes the number followed by a newline.
    for (const auto& l : number)
      if (!l.empty()) display = ":" + l;
  }
  if (display.empty()) {
    Stop(xvfb);
    FAIL() << "Xvfb did not start";
  }
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t demo = Spawn({TESSELOR_EXTCONTROLS_DEMO}, out[1], {"DISPLAY=" + display});
  close(out[1]);
  const std::vector<std::string> lines = ReadLines(out[0], "READY", 20000);
  std::map<std::string, std::pair<int, int>> at;
  for (const auto& l : lines) {
    std::istringstream in(l);
    std::string word, name;
    int x = 0, y = 0;
    if (in >> word >> name >> x >> y && word == "AT") at[name] = {x, y};
  }
  const bool ready = !lines.empty() && lines.back() == "READY";
  const std::string shot = tmp / "shot.ppm";
  const bool took =
      ready && testsupport::RunTool("import", "imagemagick", "-display " + display + " -window root " + shot);
  Stop(demo);
  close(out[0]);
  Stop(xvfb);
  ASSERT_TRUE(ready) << "the demo did not come up";
  ASSERT_TRUE(took);
  // A binary PPM: "P6 w h maxval" and the pixels, two bytes a sample
  // (most significant first) above 255.
  const std::string ppm = testsupport::ReadFileBytes(shot);
  std::istringstream header(ppm);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  header >> magic >> w >> h >> maxval;
  ASSERT_EQ(magic, "P6");
  const size_t start = size_t(header.tellg()) + 1;
  auto pixel = [&](const std::string& name) {
    const auto [x, y] = at.at(name);
    const size_t bytes = maxval > 255 ? 2 : 1;
    const size_t o = start + (size_t(y) * size_t(w) + size_t(x)) * 3 * bytes;
    return TRGB{uint8_t(ppm[o]), uint8_t(ppm[o + bytes]), uint8_t(ppm[o + 2 * bytes])};
  };
  const std::vector<std::pair<std::string, TRGB>> expected = {
      {"button-border", {0x00, 0x38, 0x73}},    {"disabled-border", {0xCE, 0xC7, 0xBD}},
      {"bar-empty", {0xFF, 0xFF, 0xFF}},        {"bar-block-top", {0xAD, 0xEF, 0xAD}},
      {"bar-block-middle", {0x29, 0xD3, 0x31}}, {"bar-full-end", {0x29, 0xD3, 0x31}},
      {"panel-title", {0xAA, 0xBD, 0xF0}},      {"panel-border", {0xFF, 0xFF, 0xFF}},
      {"status", {0xBA, 0xCD, 0xF0}},
  };
  for (const auto& [name, colour] : expected) {
    ASSERT_TRUE(at.count(name)) << name;
    EXPECT_EQ(pixel(name), colour) << name;
  }
}

}  // namespace
