// The suite's name for the runtime's end steps (rtl::TEndSteps): each step
// of an end runs even when one before it raised, the first error after.
#pragma once

#include "platform/rtl/Scope.h"

namespace editors {

using TcxEndSteps = rtl::TEndSteps;

}  // namespace editors
