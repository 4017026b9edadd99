// The main of every test program. A test that ends its process ends only
// itself (ContinueAfterReport.h): a sanitizer's report, through its death
// callback, and every fatal signal nothing else handles (std::abort and so
// std::terminate, a watchdog's abort, SIGSEGV in a build without the
// sanitizers) start the program again, by execve in the same process, on the
// tests that had not started. What a new process needs is made before the
// tests run, so the restart itself only writes two files and calls execve:
// it runs in a signal handler, perhaps with the heap broken.
//
// The processes of one run hand on, in a file named from the process id
// (TESSELOR_RUN_SEGMENT says which process of the run this is, and for which
// process id, so a program a test starts ignores it): the counts so far and
// every test that failed or ended its process. The last process's summary
// adds them to its own, and its exit status fails the run for them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/support/ContinueAfterReport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSELOR_TESTS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TESSELOR_TESTS_SANITIZED 1
#endif
#ifdef TESSELOR_TESTS_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

extern char** environ;

namespace testsupport {
namespace {

constexpr const char* kSegmentVariable = "TESSELOR_RUN_SEGMENT";

// What the earlier processes of this run left.
struct TEarlier {
  int Segments = 0;  // processes before this one
  long Ran = 0;
  long Passed = 0;
  long Skipped = 0;
  // "fail <test> <how>" lines, in the order they failed.
  std::string Lines;
  std::vector<std::pair<std::string, std::string>> Failed;  // test, how
};
TEarlier gEarlier;

pid_t gRunPid = 0;
bool gMayRestart = false;  // not a death test's child
std::string gStatePath;
std::string gFlagPath;
std::vector<std::string> gArgs;
std::vector<char*> gArgv;
std::vector<std::string> gEnv;
std::vector<char*> gEnvp;

// The tests of this run, made when its iteration starts (after the shuffle).
std::vector<std::string> gNames;
std::unordered_map<const testing::TestInfo*, int> gIndex;
std::unique_ptr<std::atomic<bool>[]> gStarted;
std::string gSeedLine;
std::atomic<bool> gReady{false};
std::atomic<int> gCurrent{-1};
std::atomic<long> gRan{0};
std::atomic<long> gPassed{0};
std::atomic<long> gSkipped{0};
// This process's failures as "fail <test> failed" lines; its capacity is
// kept ahead so a handler never sees it move.
std::vector<std::string> gFailedLines;
std::atomic<size_t> gFailedCount{0};
std::atomic<bool> gEnding{false};
std::atomic<void (*)(const char*)> gLastWords{nullptr};

// --- what a signal handler may call ------------------------------------------

void Put(int Fd, const char* Text, size_t Size) {
  while (Size > 0) {
    const ssize_t n = write(Fd, Text, Size);
    if (n <= 0) return;
    Text += n;
    Size -= static_cast<size_t>(n);
  }
}
void Put(int Fd, const char* Text) { Put(Fd, Text, std::strlen(Text)); }
void Put(int Fd, const std::string& Text) { Put(Fd, Text.data(), Text.size()); }
void PutNumber(int Fd, long Value) {
  char text[24];
  char* at = text + sizeof text;
  const bool negative = Value < 0;
  unsigned long rest = negative ? 0UL - static_cast<unsigned long>(Value) : static_cast<unsigned long>(Value);
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative) *--at = '-';
  Put(Fd, at, static_cast<size_t>(text + sizeof text - at));
}

// Starts this program again on the tests that have not started; returns
// only when it cannot (no test runs, not the run's own process, or a second
// fault while ending the first).
void Restart(const char* How) {
  if (gEnding.exchange(true)) return;
  if (void (*say)(const char*) = gLastWords.load()) say(How);
  const int current = gCurrent.load();
  if (!gReady.load() || !gMayRestart || getpid() != gRunPid || current < 0) return;

  int fd = open(gStatePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  Put(fd, "segments ");
  PutNumber(fd, gEarlier.Segments + 1);
  Put(fd, "\nran ");
  PutNumber(fd, gEarlier.Ran + gRan.load());
  Put(fd, "\npassed ");
  PutNumber(fd, gEarlier.Passed + gPassed.load());
  Put(fd, "\nskipped ");
  PutNumber(fd, gEarlier.Skipped + gSkipped.load());
  Put(fd, "\n");
  Put(fd, gEarlier.Lines);
  const size_t failed = gFailedCount.load();
  for (size_t i = 0; i < failed; ++i) Put(fd, gFailedLines[i]);
  Put(fd, "fail ");
  Put(fd, gNames[static_cast<size_t>(current)]);
  Put(fd, " ");
  Put(fd, How);
  Put(fd, "\n");
  close(fd);

  fd = open(gFlagPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // A filter of none ("-*") still ends in the summary that names the
  // failures.
  Put(fd, "--gtest_filter=");
  long rest = 0;
  for (size_t i = 0; i < gNames.size(); ++i) {
    if (gStarted[i].load()) continue;
    if (rest++ > 0) Put(fd, ":");
    Put(fd, gNames[i]);
  }
  if (rest == 0) Put(fd, "-*");
  Put(fd, "\n");
  Put(fd, gSeedLine);
  close(fd);

  Put(STDERR_FILENO, "\n");
  Put(STDERR_FILENO, How);
  Put(STDERR_FILENO, " ended ");
  Put(STDERR_FILENO, gNames[static_cast<size_t>(current)]);
  Put(STDERR_FILENO, ": the run goes on in a new process with the ");
  PutNumber(STDERR_FILENO, rest);
  Put(STDERR_FILENO, rest == 1 ? " test that had not started\n" : " tests that had not started\n");
  // What the test printed itself, unless another thread holds the stream.
  if (ftrylockfile(stdout) == 0) {
    fflush_unlocked(stdout);
    funlockfile(stdout);
  }
  // The new process would inherit the handler's blocked signals.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve("/proc/self/exe", gArgv.data(), gEnvp.data());
}

const char* SignalName(int Signal) {
  switch (Signal) {
    case SIGABRT: return "SIGABRT";
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    case SIGPIPE: return "SIGPIPE";
    default: return "a fatal signal";
  }
}

void OnFatalSignal(int Signal) {
  Restart(SignalName(Signal));
  // The run cannot go on: the signal ends the process as it would have.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(Signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, Signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(Signal);
}

// --- before the tests ---------------------------------------------------------

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

// log_path=<path> of a sanitizer's options gets ".after<n>" in place of an
// earlier one, so the next process's reports (same process id) go to files
// of their own.
std::string MoveLogPath(const std::string& Entry, int Segment) {
  std::string text = Entry;
  const size_t at = text.find("log_path=");
  if (at == std::string::npos) return text;
  size_t end = text.find(':', at);
  if (end == std::string::npos) end = text.size();
  size_t cut = text.rfind(".after", end);
  if (cut != std::string::npos && cut > at && end > cut + 6 &&
      text.find_first_not_of("0123456789", cut + 6) >= end) {
    text.erase(cut, end - cut);
    end = cut;
  }
  text.insert(end, ".after" + std::to_string(Segment));
  return text;
}

bool StartsWith(const std::string& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }

void ReadEarlier() {
  const char* segment = std::getenv(kSegmentVariable);
  if (!segment) return;
  const std::string text = segment;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || std::atol(text.substr(0, colon).c_str()) != static_cast<long>(gRunPid)) return;
  std::ifstream in(gStatePath);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "segments") {
      words >> gEarlier.Segments;
    } else if (word == "ran") {
      words >> gEarlier.Ran;
    } else if (word == "passed") {
      words >> gEarlier.Passed;
    } else if (word == "skipped") {
      words >> gEarlier.Skipped;
    } else if (word == "fail") {
      std::string name, how;
      words >> name;
      std::getline(words >> std::ws, how);
      gEarlier.Failed.emplace_back(name, how);
      gEarlier.Lines += line + "\n";
    }
  }
  std::remove(gStatePath.c_str());
}

// The arguments and environment of the next process: this one's without
// the filter, seed and shard (the flag file gives the first two; the rest is
// chosen already), with the sanitizers' logs moved on.
void PrepareRestart(int Argc, char** Argv) {
  for (int i = 0; i < Argc; ++i) {
    const std::string arg = Argv[i];
    if (i > 0 && (StartsWith(arg, "--gtest_filter=") || StartsWith(arg, "--gtest_random_seed=") ||
                  StartsWith(arg, "--gtest_flagfile=")))
      continue;
    gArgs.push_back(arg);
  }
  gArgs.push_back("--gtest_flagfile=" + gFlagPath);
  for (std::string& arg : gArgs) gArgv.push_back(arg.data());
  gArgv.push_back(nullptr);

  const int next = gEarlier.Segments + 1;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    if (StartsWith(text, "GTEST_TOTAL_SHARDS=") || StartsWith(text, "GTEST_SHARD_INDEX=") ||
        StartsWith(text, "GTEST_FILTER=") || StartsWith(text, "GTEST_RANDOM_SEED=") ||
        StartsWith(text, "GTEST_FLAGFILE=") || StartsWith(text, kSegmentVariable))
      continue;
    if (StartsWith(text, "ASAN_OPTIONS=") || StartsWith(text, "UBSAN_OPTIONS="))
      gEnv.push_back(MoveLogPath(text, next));
    else
      gEnv.push_back(text);
  }
  gEnv.push_back(std::string(kSegmentVariable) + "=" + std::to_string(gRunPid) + ":" + std::to_string(next));
  for (std::string& entry : gEnv) gEnvp.push_back(entry.data());
  gEnvp.push_back(nullptr);
}

void InstallHandlers() {
  // A stack of its own, so an overflow of the main thread's is caught too
  // (unless a sanitizer keeps one already).
  stack_t old {};
  if (sigaltstack(nullptr, &old) == 0 && (old.ss_flags & SS_DISABLE)) {
    static std::vector<char> stack(1 << 16);
    stack_t mine {};
    mine.ss_sp = stack.data();
    mine.ss_size = stack.size();
    sigaltstack(&mine, nullptr);
  }
  // Only where nothing else handles the signal: the sanitizers' own handlers
  // report first and then end in ContinueAfterReport().
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGPIPE}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler != SIG_DFL) continue;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction != nullptr) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
#ifdef TESSELOR_TESTS_SANITIZED
  __sanitizer_set_death_callback([] { ContinueAfterReport(); });
#endif
}

std::string Count(long N) { return std::to_string(N) + (N == 1 ? " test" : " tests"); }

// Keeps count of what ran, and knows each test's place in the run.
class TRunListener : public testing::EmptyTestEventListener {
 public:
  void OnTestIterationStart(const testing::UnitTest& Unit, int) override {
    gNames.clear();
    gIndex.clear();
    for (int i = 0; i < Unit.total_test_suite_count(); ++i) {
      const testing::TestSuite* suite = Unit.GetTestSuite(i);
      for (int j = 0; j < suite->total_test_count(); ++j) {
        const testing::TestInfo* info = suite->GetTestInfo(j);
        if (!info->should_run()) continue;
        gIndex[info] = static_cast<int>(gNames.size());
        gNames.push_back(std::string(info->test_suite_name()) + "." + info->name());
      }
    }
    gStarted.reset(new std::atomic<bool>[gNames.size()]);
    for (size_t i = 0; i < gNames.size(); ++i) gStarted[i].store(false);
    gFailedLines.clear();
    gFailedLines.reserve(gNames.size());
    gFailedCount.store(0);
    gSeedLine = "--gtest_random_seed=" + std::to_string(Unit.random_seed()) + "\n";
    gReady.store(true);
  }
  void OnTestStart(const testing::TestInfo& Info) override {
    const auto found = gIndex.find(&Info);
    if (found == gIndex.end()) return;
    gStarted[static_cast<size_t>(found->second)].store(true);
    gRan.fetch_add(1);
    gCurrent.store(found->second);
  }
  void OnTestEnd(const testing::TestInfo& Info) override {
    gCurrent.store(-1);
    const testing::TestResult& result = *Info.result();
    if (result.Failed()) {
      gFailedLines.push_back("fail " + std::string(Info.test_suite_name()) + "." + Info.name() + " failed\n");
      gFailedCount.store(gFailedLines.size());
    } else if (result.Skipped()) {
      gSkipped.fetch_add(1);
    } else {
      gPassed.fetch_add(1);
    }
  }
};

// gtest's own printer, but after a restart the summary is of the whole run:
// the tests of the earlier processes counted, and every failure named.
class TSummaryPrinter : public testing::TestEventListener {
 public:
  explicit TSummaryPrinter(testing::TestEventListener* Printer) : FPrinter(Printer) {}

  void OnTestProgramStart(const testing::UnitTest& U) override { FPrinter->OnTestProgramStart(U); }
  void OnTestIterationStart(const testing::UnitTest& U, int I) override {
    if (gEarlier.Segments > 0)
      std::printf("[----------] process %d of this run: %s ran before\n", gEarlier.Segments + 1,
                  Count(gEarlier.Ran).c_str());
    FPrinter->OnTestIterationStart(U, I);
  }
  void OnEnvironmentsSetUpStart(const testing::UnitTest& U) override { FPrinter->OnEnvironmentsSetUpStart(U); }
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& U) override { FPrinter->OnEnvironmentsSetUpEnd(U); }
  void OnTestSuiteStart(const testing::TestSuite& S) override { FPrinter->OnTestSuiteStart(S); }
  void OnTestStart(const testing::TestInfo& T) override { FPrinter->OnTestStart(T); }
  void OnTestDisabled(const testing::TestInfo& T) override { FPrinter->OnTestDisabled(T); }
  void OnTestPartResult(const testing::TestPartResult& R) override { FPrinter->OnTestPartResult(R); }
  void OnTestEnd(const testing::TestInfo& T) override { FPrinter->OnTestEnd(T); }
  void OnTestSuiteEnd(const testing::TestSuite& S) override { FPrinter->OnTestSuiteEnd(S); }
  void OnEnvironmentsTearDownStart(const testing::UnitTest& U) override { FPrinter->OnEnvironmentsTearDownStart(U); }
  void OnEnvironmentsTearDownEnd(const testing::UnitTest& U) override { FPrinter->OnEnvironmentsTearDownEnd(U); }
  void OnTestProgramEnd(const testing::UnitTest& U) override { FPrinter->OnTestProgramEnd(U); }

  void OnTestIterationEnd(const testing::UnitTest& Unit, int Iteration) override {
    if (gEarlier.Segments == 0) {
      FPrinter->OnTestIterationEnd(Unit, Iteration);
      return;
    }
    for (const auto& [name, how] : gEarlier.Failed)
      if (how != "failed") std::printf("%s ended an earlier process of this run, in: %s\n", how.c_str(), name.c_str());
    std::printf("[==========] %s ran in %d processes (%s ms in this one).\n",
                Count(gEarlier.Ran + Unit.test_to_run_count()).c_str(), gEarlier.Segments + 1,
                std::to_string(Unit.elapsed_time()).c_str());
    std::printf("[  PASSED  ] %s.\n", Count(gEarlier.Passed + Unit.successful_test_count()).c_str());
    const long skipped = gEarlier.Skipped + Unit.skipped_test_count();
    if (skipped > 0) std::printf("[  SKIPPED ] %s.\n", Count(skipped).c_str());
    const long failed = static_cast<long>(gEarlier.Failed.size()) + Unit.failed_test_count();
    if (failed > 0 || !Unit.Passed()) {
      std::printf("[  FAILED  ] %s, listed below:\n", Count(failed).c_str());
      for (const auto& [name, how] : gEarlier.Failed)
        std::printf("[  FAILED  ] %s (%s, in an earlier process of this run)\n", name.c_str(), how.c_str());
      for (int i = 0; i < Unit.total_test_suite_count(); ++i) {
        const testing::TestSuite* suite = Unit.GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
          const testing::TestInfo* info = suite->GetTestInfo(j);
          if (info->should_run() && info->result()->Failed())
            std::printf("[  FAILED  ] %s.%s\n", suite->name(), info->name());
        }
      }
      std::printf("\n%2ld FAILED %s\n", failed, failed == 1 ? "TEST" : "TESTS");
    }
    std::fflush(stdout);
  }

 private:
  std::unique_ptr<testing::TestEventListener> FPrinter;
};

}  // namespace

void ContinueAfterReport() {
  Restart("a sanitizer report");
  // What the sanitizer printed to its log stays; stdout as it stood.
  std::fflush(stdout);
}

void EndRunningTest(const char* How) {
  Restart(How);
  std::abort();
}

void SetLastWords(void (*Say)(const char* How)) { gLastWords.store(Say); }

}  // namespace testsupport

int main(int argc, char** argv) {
  using namespace testsupport;
  gRunPid = getpid();
  const std::string stem = TempFolder() + "/tesselor-run-" + std::to_string(gRunPid);
  gStatePath = stem + ".state";
  gFlagPath = stem + ".flags";
  ReadEarlier();
  PrepareRestart(argc, argv);

  testing::InitGoogleTest(&argc, argv);
  gMayRestart = GTEST_FLAG_GET(internal_run_death_test).empty() && !GTEST_FLAG_GET(list_tests);

  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  if (testing::TestEventListener* printer = listeners.default_result_printer()) {
    listeners.Release(printer);
    listeners.Append(new TSummaryPrinter(printer));
  }
  listeners.Append(new TRunListener);
  InstallHandlers();

  const int status = RUN_ALL_TESTS();
  // The flag file of a restart is kept until now: a death test's child
  // started afresh ("threadsafe") reads it again.
  if (gEarlier.Segments > 0) std::remove(gFlagPath.c_str());
  return status != 0 || !gEarlier.Failed.empty() ? 1 : 0;
}
