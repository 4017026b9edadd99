// The runtime's units with start-up work, in the order they start (see
// rtl::TUnitRunner); the program's unit list begins with these, and test
// programs run them to get the runtime's registrations.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace rtl {

const std::vector<TUnitEntry>& RtlUnits();

}  // namespace rtl
