// The harness every test program runs under (tests/support/TestMain.cpp): a
// test that fails, aborts, terminates, crashes, hangs past its watchdog or
// makes a sanitizer report ends only itself; the tests after it run, in the
// order they would have, once each; and the run's last summary names every
// failure and fails the run. The check runs this program on the HarnessFaults
// tests, which misbehave only when it asks them to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ExternalTool.h"
#include "tests/support/Watchdog.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HARNESS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HARNESS_SANITIZED 1
#endif

namespace {

constexpr const char* kFaults = "TESSELOR_HARNESS_FAULTS";

bool Faults() { return std::getenv(kFaults) != nullptr; }
#define FAULT_ONLY() \
  if (!Faults()) GTEST_SKIP() << "misbehaves only in the harness check's child"

TEST(HarnessFaultsA, Passes1) {}
TEST(HarnessFaultsA, Fails) {
  FAULT_ONLY();
  ADD_FAILURE() << "a plain failure";
}
TEST(HarnessFaultsA, Aborts) {
  FAULT_ONLY();
  std::abort();
}
TEST(HarnessFaultsA, Passes2) {}
TEST(HarnessFaultsA, Terminates) {
  FAULT_ONLY();
  // An exception that leaves its thread: std::terminate, off the main thread.
  std::thread([] { throw std::runtime_error("escaped its thread"); }).join();
}
TEST(HarnessFaultsA, Segfaults) {
  FAULT_ONLY();
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
TEST(HarnessFaultsB, Passes3) {}
TEST(HarnessFaultsB, WatchdogTimesOut) {
  FAULT_ONLY();
  testsupport::TWatchdog watchdog("a wait that never ends", 1);
  std::promise<void> never;
  never.get_future().wait();
}
TEST(HarnessFaultsB, UseAfterFree) {
  FAULT_ONLY();
#ifndef HARNESS_SANITIZED
  GTEST_SKIP() << "a report ends a process of the sanitized build only";
#else
  int* freed = new int[4]{1, 2, 3, 4};
  delete[] freed;
  volatile int read = freed[1];
  (void)read;
#endif
}
TEST(HarnessFaultsB, FailsToo) {
  FAULT_ONLY();
  ADD_FAILURE() << "a failure after the restarts";
}
TEST(HarnessFaultsB, Passes4) {}

struct TChildRun {
  int Status = 0;
  std::string Output;
  std::vector<std::string> Started;  // "[ RUN      ]" lines, in order
  std::string Summary;               // from the last "[==========]" on
};

// This program again, on Filter, in a scratch folder of its own (its reports
// and the harness's files go there, not to the run's).
TChildRun RunChild(const std::string& Filter, const std::string& Order, bool WithFaults) {
  testsupport::ScratchFolder dir;
  const std::string out = dir / "out.txt";
  const std::string command =
      "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_FILTER -u GTEST_SHUFFLE -u GTEST_RANDOM_SEED " +
      std::string(WithFaults ? kFaults + std::string("=1 ") : "") + "TMPDIR=" + dir.Path() +
      " ASAN_OPTIONS=log_path=" + (dir / "report") + " UBSAN_OPTIONS=log_path=" + (dir / "report") + " /proc/" +
      std::to_string(getpid()) + "/exe --gtest_filter=" + Filter + " " + Order + " >" + out + " 2>&1";
  TChildRun run;
  run.Status = std::system(command.c_str());
  run.Output = testsupport::ReadFileBytes(out);
  const std::string marker = "[ RUN      ] ";
  for (size_t at = run.Output.find(marker); at != std::string::npos; at = run.Output.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    run.Started.push_back(run.Output.substr(start, run.Output.find('\n', start) - start));
  }
  const size_t last = run.Output.rfind("[==========]");
  if (last != std::string::npos) run.Summary = run.Output.substr(last);
  return run;
}

std::vector<std::string> ExpectedFailures() {
  std::vector<std::string> failures = {"HarnessFaultsA.Fails",      "HarnessFaultsA.Aborts",
                                       "HarnessFaultsA.Terminates", "HarnessFaultsA.Segfaults",
                                       "HarnessFaultsB.WatchdogTimesOut", "HarnessFaultsB.FailsToo"};
#ifdef HARNESS_SANITIZED
  failures.push_back("HarnessFaultsB.UseAfterFree");
#endif
  return failures;
}

void ExpectSummaryNames(const TChildRun& Run, const std::vector<std::string>& Failures) {
  EXPECT_NE(Run.Status, 0) << "the run passed over its failures\n" << Run.Output;
  for (const std::string& name : Failures)
    EXPECT_NE(Run.Summary.find("[  FAILED  ] " + name), std::string::npos)
        << name << " is not named in the last summary\n"
        << Run.Output;
  const std::string count = std::to_string(Failures.size()) + " FAILED TESTS";
  EXPECT_NE(Run.Summary.find(count), std::string::npos) << "no \"" << count << "\" at the end\n" << Run.Output;
}

TEST(Harness, EveryTestRunsOnceInTheShuffledOrderAndTheSummaryNamesEveryFailure) {
  for (int seed : {1, 2, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string order = "--gtest_shuffle --gtest_random_seed=" + std::to_string(seed);
    const TChildRun calm = RunChild("HarnessFaults*", order, false);
    ASSERT_EQ(calm.Status, 0) << calm.Output;
    ASSERT_EQ(calm.Started.size(), 11u) << calm.Output;
    const TChildRun faulty = RunChild("HarnessFaults*", order, true);
    EXPECT_EQ(faulty.Started, calm.Started) << faulty.Output;
    for (const std::string name :
         {"HarnessFaultsA.Passes1", "HarnessFaultsA.Passes2", "HarnessFaultsB.Passes3", "HarnessFaultsB.Passes4"})
      EXPECT_NE(faulty.Output.find("[       OK ] " + name), std::string::npos) << name << "\n" << faulty.Output;
    ExpectSummaryNames(faulty, ExpectedFailures());
    EXPECT_NE(faulty.Summary.find("[  PASSED  ] 4 tests."), std::string::npos) << faulty.Output;
  }
}

// The test that ends its process is the last: nothing is left to run, and
// the summary still names the failure before it.
TEST(Harness, AnAbortInTheLastTestStillEndsInASummary) {
  const TChildRun run = RunChild("HarnessFaultsA.Fails:HarnessFaultsA.Aborts", "", true);
  EXPECT_EQ(run.Started, (std::vector<std::string>{"HarnessFaultsA.Fails", "HarnessFaultsA.Aborts"})) << run.Output;
  ExpectSummaryNames(run, {"HarnessFaultsA.Fails", "HarnessFaultsA.Aborts"});
}

}  // namespace
