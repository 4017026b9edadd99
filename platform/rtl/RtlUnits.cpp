/*
 * Supplies the runtime's start-up list, built on the first call and shared afterwards.
 */
#include "platform/rtl/RtlUnits.h"

#include "platform/rtl/Component.h"

namespace rtl {

const std::vector<TUnitEntry>& RtlUnits() {
  static const std::vector<TUnitEntry> units = {
      {"Classes", InitializeClasses, nullptr},
  };
  return units;
}

}  // namespace rtl
