/*
 * Gives the start-up call an empty body, so callers link.
 */
#include "platform/win/controls/InitCommonControls.h"

namespace win {

void InitCommonControls() {}

}  // namespace win
