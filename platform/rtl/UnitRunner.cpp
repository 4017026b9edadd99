#include "platform/rtl/UnitRunner.h"

namespace rtl {

void TUnitRunner::Initialize() {
  try {
    while (FStarted < FUnits.size()) {
      const TUnitEntry& unit = FUnits[FStarted];
      if (unit.Initialize) unit.Initialize();
      ++FStarted;
    }
  } catch (...) {
    Finalize();
    throw;
  }
}

void TUnitRunner::Finalize() noexcept {
  while (FStarted > 0) {
    const TUnitEntry& unit = FUnits[--FStarted];
    if (!unit.Finalize) continue;
    try {
      unit.Finalize();
    } catch (...) {
      // Shutdown goes on: the remaining units still release what they hold.
    }
  }
}

}  // namespace rtl
