// The framework's units with start-up work, in the order they start (after
// the runtime's); the program's unit list holds them, and test programs run
// them to get the framework's registrations, Screen and Application.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace gui {

const std::vector<rtl::TUnitEntry>& FrameworkUnits();

}  // namespace gui
