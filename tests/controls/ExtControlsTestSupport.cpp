#include "ExtControlsTestSupport.h"

// The framework fixture's recording control, defined once for this program.
RTL_IMPLEMENT_CLASS(fwtest::TTestControl)
