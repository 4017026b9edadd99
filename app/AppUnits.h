// The application's units with start-up work, in start-up order (the
// raw-size dialog, TIFF support and the image source, then the about box
// and the main window); the program's unit list ends with these.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace app {

const std::vector<rtl::TUnitEntry>& AppUnits();

}  // namespace app
