// Under the sanitizers a report ends its process: the sweep's run goes on in
// a new process with the tests after the one that made it, writes that
// process's reports to files of their own, and fails at its end. The check
// runs the program itself on a test that reads freed memory and one after
// it; the first two tests run only in that child.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ExternalTool.h"
#include "tests/sweep/Watchdog.h"

namespace {

constexpr const char* kTrap = "TESSELOR_REPORT_TRAP";

TEST(ContinueAfterReport, ReportHere) {
  if (!std::getenv(kTrap)) GTEST_SKIP() << "runs in the child of TestsAfterAReportStillRun only";
  sweep::InstallGuards();
  int* freed = new int[4]{1, 2, 3, 4};
  delete[] freed;
  volatile int read = freed[1];
  (void)read;
}

TEST(ContinueAfterReport, AfterTheReport) {
  if (!std::getenv(kTrap)) GTEST_SKIP() << "runs in the child of TestsAfterAReportStillRun only";
  std::printf("the test after the report ran\n");
}

TEST(ContinueAfterReport, TestsAfterAReportStillRun) {
#if !(defined(__SANITIZE_ADDRESS__) || SWEEP_CLANG_ASAN)
  GTEST_SKIP() << "a report ends a process of the sanitized build only";
#else
  testsupport::ScratchFolder dir;
  const std::string out = dir / "out.txt";
  // The child's reports go to the scratch folder, not to the run's.
  const std::string command =
      std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_FILTER -u TESSELOR_RUN_SEGMENT ") +
      kTrap + "=1 ASAN_OPTIONS=log_path=" + (dir / "report") + " UBSAN_OPTIONS=log_path=" + (dir / "report") +
      " /proc/" + std::to_string(getpid()) +
      "/exe --gtest_filter=ContinueAfterReport.ReportHere:ContinueAfterReport.AfterTheReport >" + out + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = testsupport::ReadFileBytes(out);
  EXPECT_NE(status, 0) << "the run passed over its report";
  EXPECT_NE(text.find("the test after the report ran"), std::string::npos) << text;
  EXPECT_NE(text.find("a sanitizer report ended an earlier process of this run, in: ContinueAfterReport.ReportHere"),
            std::string::npos)
      << text;
  int reports = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    reports += entry.path().filename().string().rfind("report", 0) == 0;
  EXPECT_GE(reports, 1) << "no report file";
#endif
}

}  // namespace
