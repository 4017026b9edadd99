// The skin library's units with start-up work, the skinned window layer's
// among the engine's at their places, in start-up order.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace skin {

std::vector<rtl::TUnitEntry> AllSkinUnits();

}  // namespace skin
