// The control library's units with start-up work, in start-up order, for
// the program's unit list and for tests that start exactly this library.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace controls {

std::vector<rtl::TUnitEntry> ControlsUnitList();

}  // namespace controls
