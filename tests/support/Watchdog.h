// A guard for work that might never return: it ends the process with a
// message when its scope has not been left within Seconds, so a hang fails
// the run instead of stalling it. The time is generous: no verdict rests on
// speed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class TWatchdog {
 public:
  explicit TWatchdog(std::string What, int Seconds = 60) : FWhat(std::move(What)) {
    FThread = std::thread([this, Seconds] {
      std::unique_lock<std::mutex> hold(FLock);
      if (FEnded.wait_for(hold, std::chrono::seconds(Seconds), [this] { return FDone; })) return;
      std::fprintf(stderr, "%s did not return within %d s: aborting\n", FWhat.c_str(), Seconds);
      std::fflush(stderr);
      std::abort();
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> hold(FLock);
      FDone = true;
    }
    FEnded.notify_one();
    FThread.join();
  }
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

 private:
  std::string FWhat;
  std::mutex FLock;
  std::condition_variable FEnded;
  bool FDone = false;
  std::thread FThread;
};

}  // namespace testsupport
