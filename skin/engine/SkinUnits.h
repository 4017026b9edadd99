// The skin library's units with start-up work, in start-up order.
#pragma once

#include <vector>

#include "platform/rtl/UnitRunner.h"

namespace skin {

const std::vector<rtl::TUnitEntry>& SkinUnits();

}  // namespace skin
