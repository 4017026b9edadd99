// The imaging library's units with start-up work, in start-up order (the
// codecs before the core); finalized in reverse.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace imaging {

const std::vector<rtl::TUnitEntry>& ImagingUnits();

}  // namespace imaging
