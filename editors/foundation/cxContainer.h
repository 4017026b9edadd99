// The container control's unit. So far it holds the test every control of
// the suite makes before drawing itself with the theme (whether native
// style is asked for and the theme draws the control's class), and the
// identity of the inner controls' interface.
#pragma once

#include "editors/foundation/dxThemeManager.h"
#include "platform/rtl/Guid.h"

namespace editors {

// What an inner control of a container answers; its controls treat
// themselves as inner controls when they support it.
inline constexpr rtl::TGUID IID_IcxContainerInnerControl =
    rtl::TGUID::Parse("{1B111318-D9C9-4C35-9EFF-5D95793C0106}");

// NativeStyle is set and the theme opens a handle for the class.
bool NativeThemeUsable(bool NativeStyle, TdxThemeClass ThemeClass);

}  // namespace editors
