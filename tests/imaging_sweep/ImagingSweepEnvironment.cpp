// The runtime's and the imaging library's units, started once for the whole
// sweep program (under the sanitizers a report ends only its own test:
// support/TestMain.cpp).
#include "support/UnitsEnvironment.h"

namespace {

const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new testsupport::TImagingUnitsEnvironment);

}  // namespace
