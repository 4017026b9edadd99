// A sanitizer's report ends the process it happens in (the sanitized build
// recovers from none), and with it the tests of the run that had not run
// yet: a second fault in a shard would stay hidden until the first is
// mended. A program that calls ContinueAfterReport() from its sanitizer's
// death callback starts itself again, in the same process, on the tests of
// its run that had not yet run; its reports go on to files of their own,
// and the run fails at its end for each test whose report ended an earlier
// process (TEarlierReports, a global environment).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// The tests of this process's run (filter and shard applied) after the one
// that runs now, in the order they run.
inline std::vector<std::string> TestsAfterCurrent() {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  const testing::TestInfo* current = unit.current_test_info();
  std::vector<std::string> names;
  bool after = false;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite* suite = unit.GetTestSuite(i);
    for (int j = 0; j < suite->total_test_count(); ++j) {
      const testing::TestInfo* info = suite->GetTestInfo(j);
      if (info == current) {
        after = true;
        continue;
      }
      if (after && info->should_run()) names.push_back(std::string(info->test_suite_name()) + "." + info->name());
    }
  }
  return names;
}

// log_path=<path> in a sanitizer's options gets a further part, so the
// next process's reports (same process id) do not write over this one's.
inline void MoveLogPath(const char* Variable, int Round) {
  const char* options = std::getenv(Variable);
  if (!options) return;
  std::string text = options;
  const size_t at = text.find("log_path=");
  if (at == std::string::npos) return;
  const size_t end = text.find(':', at);
  text.insert(end == std::string::npos ? text.size() : end, ".after" + std::to_string(Round));
  setenv(Variable, text.c_str(), 1);
}

// From the death callback: the program again on the tests after this one.
// Nothing to do between tests or at the end (a leak report at exit), or
// when this test was the last.
inline void ContinueAfterReport() {
  const testing::TestInfo* current = testing::UnitTest::GetInstance()->current_test_info();
  if (!current) return;
  const std::vector<std::string> rest = TestsAfterCurrent();
  if (rest.empty()) return;
  std::string filter = "--gtest_filter=";
  for (const std::string& name : rest) filter += name + ":";
  filter.pop_back();
  // The original arguments, without the filter the rest replaces.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t start = 0; start < line.size();) {
    const size_t end = line.find('\0', start);
    args.push_back(line.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (args.empty()) return;
  std::vector<char*> argv;
  for (std::string& a : args)
    if (a.rfind("--gtest_filter=", 0) != 0) argv.push_back(a.data());
  argv.push_back(filter.data());
  argv.push_back(nullptr);
  const char* before = std::getenv("TESSELOR_ENDED_BY_REPORT");
  const std::string ended = std::string(before ? before : "") + std::string(current->test_suite_name()) + "." +
                            current->name() + " ";
  int round = 1;
  for (char c : ended) round += c == ' ';
  setenv("TESSELOR_ENDED_BY_REPORT", ended.c_str(), 1);
  MoveLogPath("ASAN_OPTIONS", round);
  MoveLogPath("UBSAN_OPTIONS", round);
  // The rest is chosen already: the shard and an outer filter are not
  // applied again.
  unsetenv("GTEST_TOTAL_SHARDS");
  unsetenv("GTEST_SHARD_INDEX");
  unsetenv("GTEST_FILTER");
  std::fprintf(stderr, "\nsanitizer report: the run goes on in a new process with the %zu tests after %s.%s\n",
               rest.size(), current->test_suite_name(), current->name());
  std::fflush(stdout);
  std::fflush(stderr);
  execv("/proc/self/exe", argv.data());
}

// The run fails at its end for the tests whose reports ended the earlier
// processes of the run.
class TEarlierReports : public testing::Environment {
 public:
  void TearDown() override {
    if (const char* ended = std::getenv("TESSELOR_ENDED_BY_REPORT"))
      ADD_FAILURE() << "a sanitizer report ended an earlier process of this run, in: " << ended
                    << "(the report is in its log file)";
  }
};

}  // namespace testsupport
