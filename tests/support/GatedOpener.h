// An opener of our own on the PATH ("xdg-open" in a folder put first): it
// waits at a gate (a FIFO) until the test lets it end, with the exit code
// the test gives.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/dialogs/Shell.h"

namespace testsupport {

class TGatedOpener {
 public:
  // Folder ends with a path delimiter.
  explicit TGatedOpener(const std::string& Folder) : Gate(Folder + "gate") {
    const char* path = std::getenv("PATH");
    HadPath = path != nullptr;
    OldPath = path ? path : "";
    std::filesystem::create_directories(Folder + "bin");
    EXPECT_EQ(::mkfifo(Gate.c_str(), 0600), 0);
    std::ofstream(Folder + "bin/xdg-open") << "#!/bin/sh\nread code < '" << Gate << "'\nexit \"$code\"\n";
    std::filesystem::permissions(Folder + "bin/xdg-open", std::filesystem::perms::owner_all);
    ::setenv("PATH", (Folder + "bin:/usr/bin:/bin").c_str(), 1);
    win::SetShellLaunchHook(nullptr);
  }
  // An opener still at the gate (a test that failed half-way) is let go.
  ~TGatedOpener() {
    Release("1", 1);
    if (HadPath) ::setenv("PATH", OldPath.c_str(), 1);
    else ::unsetenv("PATH");
  }
  TGatedOpener(const TGatedOpener&) = delete;
  TGatedOpener& operator=(const TGatedOpener&) = delete;

  // Lets the opener waiting at the gate end with Code; false when none
  // comes to it within a minute (within Tries looks 10 ms apart). An opener
  // let go earlier may still hold the gate when a look finds it open, and
  // close it before the line is written: that write fails (EPIPE) instead
  // of ending the test program with SIGPIPE, and the looks go on.
  bool Release(const std::string& Code, int Tries = 6000) {
    for (int i = 0; i < Tries; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const int fd = ::open(Gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      const std::string line = Code + "\n";
      sigset_t pipeSignal, old;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
      const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
      const bool noReader = !written && errno == EPIPE;
      if (noReader) {
        const timespec now{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);  // the signal the write raised, taken
      }
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      ::close(fd);
      if (!noReader) return written;
    }
    return false;
  }

 private:
  std::string Gate;
  bool HadPath = false;
  std::string OldPath;
};

}  // namespace testsupport
