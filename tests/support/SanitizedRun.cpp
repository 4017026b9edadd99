// Every test program's run under the sanitizers: a report ends only the
// test it happened in, the run goes on with the tests after it in a new
// process, and fails at its end for each test whose report ended an
// earlier one (ContinueAfterReport.h). A program may set a death callback
// of its own that ends in ContinueAfterReport() (the sweeps name the case
// first).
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

#include "tests/support/ContinueAfterReport.h"

namespace {

const testing::Environment* const gEarlierReports =
    testing::AddGlobalTestEnvironment(new testsupport::TEarlierReports);
const bool gContinues = [] {
  __sanitizer_set_death_callback([] { testsupport::ContinueAfterReport(); });
  return true;
}();

}  // namespace
#endif
