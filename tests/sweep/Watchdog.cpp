#include "tests/sweep/Watchdog.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "tests/support/ContinueAfterReport.h"

#if defined(__SANITIZE_ADDRESS__) || SWEEP_CLANG_ASAN
#define SWEEP_SANITIZED 1
#endif

#ifdef SWEEP_SANITIZED
// Listing the tests starts the units (the cases are the classes they
// register) and, as a run does, never destroys their runners; the listing
// ends without the finalization a run has.
extern "C" const char* __lsan_default_suppressions() { return "leak:sweep::StartUnits\n"; }
#endif

namespace sweep {

namespace {

// The label as text a signal handler may write: a fixed buffer.
char gLabelText[2048] = "(no case yet)";
std::string gLabel;
std::atomic<uint64_t> gStep{0};
// No case runs (EndCase): the time waits for the next label.
std::atomic<bool> gIdle{false};

void WriteLastWord(const char* What) {
  const char* label = gLabelText;
  (void)!write(STDERR_FILENO, "\nsweep: ", 8);
  (void)!write(STDERR_FILENO, What, std::strlen(What));
  (void)!write(STDERR_FILENO, " in case: ", 10);
  (void)!write(STDERR_FILENO, label, strnlen(label, sizeof gLabelText));
  (void)!write(STDERR_FILENO, "\n", 1);
}

void Watch() {
  using Clock = std::chrono::steady_clock;
  // SWEEP_HANG_SECONDS shortens the limit while looking for findings.
  const char* limitText = std::getenv("SWEEP_HANG_SECONDS");
  const auto limit = std::chrono::seconds(limitText ? std::atoi(limitText) : kHangSeconds);
  uint64_t seen = gStep.load();
  Clock::time_point since = Clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const uint64_t now = gStep.load();
    if (now != seen || gIdle.load()) {
      seen = now;
      since = Clock::now();
      continue;
    }
    if (Clock::now() - since > limit) {
      testsupport::EndRunningTest("a step did not return within the hang limit");
    }
  }
}

}  // namespace

void InstallGuards() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::thread(Watch).detach();
    // The test harness ends the test on a report, a fatal signal or a hang
    // and goes on with the rest; this names the case first.
    testsupport::SetLastWords(WriteLastWord);
  });
}

void SetCaseLabel(const std::string& Label) {
  gLabel = Label;
  const size_t n = std::min(Label.size(), sizeof gLabelText - 1);
  std::memcpy(gLabelText, Label.data(), n);
  gLabelText[n] = 0;
  gIdle.store(false);
  gStep.fetch_add(1);
}

void EndCase() {
  SetCaseLabel("(between cases)");
  gIdle.store(true);
}

const std::string& CaseLabel() { return gLabel; }

}  // namespace sweep
