// The common controls' start-up call. Their window classes are registered
// with the standard ones when the window manager first needs them, so the
// call has nothing left to do; programs make it as the system asks them to.
#pragma once

namespace win {

void InitCommonControls();

}  // namespace win
