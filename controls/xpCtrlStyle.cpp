/*
 * Supplies the runtime type descriptions of the corner enumeration and of the set built on it; the
 * names follow the order of the enumerators.
 */
#include "controls/xpCtrlStyle.h"

#include "platform/rtl/TypInfo.h"

namespace controls {

const rtl::TTypeInfo* TypeInfoOf(TRoundedCorner) {
  static constexpr const char* kNames[] = {"rcTopLeft", "rcTopRight", "rcBottomLeft", "rcBottomRight"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TRoundedCorner", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TRoundedCorners) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TRoundedCorner>("TRoundedCorners");
  return &kInfo;
}

}  // namespace controls
