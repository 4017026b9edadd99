// The runtime's and the imaging library's units, started once for the whole
// sweep program.
#include "support/UnitsEnvironment.h"

namespace {

const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new testsupport::TImagingUnitsEnvironment);

}  // namespace
