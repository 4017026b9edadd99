#include "platform/rtl/UnitRunner.h"

#include "platform/rtl/Scope.h"

namespace rtl {

void TUnitRunner::Initialize() {
  // A unit that fails to start shuts down those started before it.
  TFinally undo([this] { Finalize(); });
  while (FStarted < FUnits.size()) {
    const TUnitEntry& unit = FUnits[FStarted];
    if (unit.Initialize) unit.Initialize();
    ++FStarted;
  }
  undo.Dismiss();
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
