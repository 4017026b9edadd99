// The editor library's units with start-up work, in start-up order.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace editors {

const std::vector<rtl::TUnitEntry>& EditorsUnits();

}  // namespace editors
