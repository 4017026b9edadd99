#include "editors/foundation/cxContainer.h"

namespace editors {

bool NativeThemeUsable(bool NativeStyle, TdxThemeClass ThemeClass) {
  return NativeStyle && AcquireThemeHandle(ThemeClass) != nullptr;
}

}  // namespace editors
