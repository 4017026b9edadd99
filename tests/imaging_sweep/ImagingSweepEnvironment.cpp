// The runtime's and the imaging library's units, started once for the whole
// sweep program; under the sanitizers, a report that ends the process lets
// the run go on with the tests after it (support/ContinueAfterReport.h).
#include "support/UnitsEnvironment.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMAGING_SWEEP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define IMAGING_SWEEP_SANITIZED 1
#endif

#ifdef IMAGING_SWEEP_SANITIZED
#include <sanitizer/common_interface_defs.h>

#include "support/ContinueAfterReport.h"
#endif

namespace {

const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new testsupport::TImagingUnitsEnvironment);

#ifdef IMAGING_SWEEP_SANITIZED
const testing::Environment* const EarlierReports = testing::AddGlobalTestEnvironment(new testsupport::TEarlierReports);
const bool Continues = [] {
  __sanitizer_set_death_callback([] { testsupport::ContinueAfterReport(); });
  return true;
}();
#endif

}  // namespace
