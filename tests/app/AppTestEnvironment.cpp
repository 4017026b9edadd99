// The units a Split uses, started once for the whole test program.
#include "support/UnitsEnvironment.h"

namespace {

const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new testsupport::TImagingUnitsEnvironment);

}  // namespace
