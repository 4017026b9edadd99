// A test that ends its process (a sanitizer's report, std::abort,
// std::terminate, a watchdog's timeout, a fatal signal) ends only itself:
// the program starts itself again, in the same process, on the tests of its
// run that had not started yet (tests/support/TestMain.cpp). They run in the
// order they would have run: the shuffle's seed is passed on, and gtest
// orders a program's tests the same whatever the filter. Each new process
// writes its sanitizer reports to files of their own (log_path gets
// ".after<n>"), and the last one's summary names every test that failed in
// any process of the run, and fails the run.
#pragma once

namespace testsupport {

// From a sanitizer's death callback: ends the running test and goes on with
// the rest. Returns when there is no test to end (between tests, a leak
// report at exit, a death test's child), and the process then dies as it
// would.
void ContinueAfterReport();

// Ends the running test as a fatal signal would (a watchdog's timeout), and
// goes on with the rest; aborts where it cannot.
[[noreturn]] void EndRunningTest(const char* How);

// Called with what ended the running test just before the run goes on (the
// sweeps name their case); it runs in a signal handler, so it may only do
// what one may (write(2)).
void SetLastWords(void (*Say)(const char* How));

}  // namespace testsupport
