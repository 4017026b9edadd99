// Programs under an Xvfb of their own for the tests that run real X
// windows: the tool check, spawning with extra environment, waiting for an
// exit, and the server on a free display number.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ExternalTool.h"

extern "C" char** environ;

namespace testsupport {

using Clock = std::chrono::steady_clock;
// How long a wait for a program's line, exit or screen lasts: only reached
// when something is broken, and generous, as a loaded two-core machine may
// take seconds for what an idle one does at once.
constexpr int kXvfbTimeoutMs = 30000;

inline bool HaveTool(const std::string& tool, const std::string& package) {
  const std::string probe = "command -v " + tool + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) == 0) return true;
  ADD_FAILURE() << "The tool '" << tool << "' is missing: install the Debian package " << package;
  return false;
}

inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdoutFd,
            int stderrFd) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& x : extraEnv)
      if (std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0) replaced = true;
    if (!replaced) envStore.push_back(*e);
  }
  for (const std::string& x : extraEnv)
    if (x.back() != '=') envStore.push_back(x);  // "NAME=" removes NAME
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for a child's exit code; -1 if it did not end in time (then killed).
inline int WaitExit(pid_t pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (Clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// An Xvfb of our own: 640 x 480, 24 bits unless asked otherwise, black desktop.
class TXvfb {
 public:
  bool Start(int depth = 24, const std::string& size = "640x480") {
    if (!HaveTool("Xvfb", "xvfb")) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The server picks a free number and writes it to the pipe when ready.
    // It must not reset when its last client leaves: a client connecting
    // during the reset (a program starting while xdotool polls) is refused.
    FPid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x" + std::to_string(depth),
                  "-br", "-nolisten", "tcp", "-noreset"},
                 {}, -1, quiet);
    close(fds[1]);
    close(quiet);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kXvfbTimeoutMs);
    while (FPid > 0 && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[16];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, size_t(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      ADD_FAILURE() << "Xvfb did not start";
      return false;
    }
    FName = ":" + number;
    return true;
  }
  ~TXvfb() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      WaitExit(FPid, 5000);
    }
  }
  const std::string& Name() const { return FName; }

 private:
  pid_t FPid = -1;
  std::string FName;
};

// A program's standard output, line by line, as it writes it.
class TOutputLines {
 public:
  // Starts the program with its standard output on a pipe read here.
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stderrFd = -1) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    FPid = Spawn(args, extraEnv, fds[1], stderrFd);
    close(fds[1]);
    FOut = fds[0];
    return FPid > 0;
  }
  ~TOutputLines() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FOut >= 0) close(FOut);
  }
  // The next line after those already looked at that starts with Prefix,
  // waited for; "" when none came in time.
  std::string WaitFor(const std::string& prefix, int timeoutMs = kXvfbTimeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      for (; FNext < FLines.size(); ++FNext)
        if (FLines[FNext].rfind(prefix, 0) == 0) return FLines[FNext++];
      if (Clock::now() >= deadline || !ReadSome(50)) return "";
    }
  }
  // Every line read so far.
  const std::vector<std::string>& Lines() const { return FLines; }
  // Where the lines read so far end, for Since.
  size_t Mark() const { return FLines.size(); }
  // The lines from `mark` on whose first word is one of `names`.
  std::vector<std::string> Since(size_t mark, const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (size_t i = mark; i < FLines.size(); ++i) {
      const std::string word = FLines[i].substr(0, FLines[i].find(' '));
      for (const std::string& n : names)
        if (word == n) out.push_back(FLines[i]);
    }
    return out;
  }
  // The program's exit code once it ends (-1: killed when it did not end in time).
  int Exit(int timeoutMs = kXvfbTimeoutMs) {
    const int code = WaitExit(FPid, timeoutMs);
    FPid = -1;
    return code;
  }

 private:
  bool ReadSome(int waitMs) {
    pollfd p{FOut, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return true;
    char buf[4096];
    const ssize_t n = read(FOut, buf, sizeof buf);
    if (n <= 0) return false;  // the program ended
    FPartial.append(buf, size_t(n));
    for (size_t nl; (nl = FPartial.find('\n')) != std::string::npos; FPartial.erase(0, nl + 1))
      FLines.push_back(FPartial.substr(0, nl));
    return true;
  }

  pid_t FPid = -1;
  int FOut = -1;
  std::string FPartial;
  std::vector<std::string> FLines;
  size_t FNext = 0;
};

// An 8-bit RGB image from a binary PPM: what a demo painted, or a screen
// grabbed with ImageMagick.
struct TRgbImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  // As 0xRRGGBB; 0xFF000000 outside the image.
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0xFF000000;
    const size_t i = (size_t(y) * size_t(Width) + size_t(x)) * 3;
    return (uint32_t(Rgb[i]) << 16) | (uint32_t(Rgb[i + 1]) << 8) | Rgb[i + 2];
  }
};

inline bool ReadPpm(const std::string& path, TRgbImage& image) {
  std::ifstream in(path, std::ios::binary);
  // Header fields, with the comments ImageMagick writes between them.
  auto field = [&in]() {
    std::string token;
    while (in >> token && token[0] == '#') in.ignore(1 << 20, '\n');
    return token;
  };
  const std::string magic = field();
  image.Width = std::atoi(field().c_str());
  image.Height = std::atoi(field().c_str());
  const int maxValue = std::atoi(field().c_str());
  in.get();
  if (magic != "P6" || maxValue != 255 || image.Width <= 0 || image.Height <= 0) return false;
  image.Rgb.resize(size_t(image.Width) * size_t(image.Height) * 3);
  in.read(reinterpret_cast<char*>(image.Rgb.data()), std::streamsize(image.Rgb.size()));
  return bool(in);
}

// The whole screen of an X display as ImageMagick's import grabs it.
inline bool GrabScreen(const std::string& display, const std::string& path, TRgbImage& shot) {
  return RunTool("import", "imagemagick", "-display " + display + " -window root -depth 8 " + path) &&
         ReadPpm(path, shot);
}

}  // namespace testsupport
