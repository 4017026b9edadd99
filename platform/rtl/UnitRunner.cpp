#include "platform/rtl/UnitRunner.h"

#include <algorithm>

#include "platform/rtl/Scope.h"

namespace rtl {

namespace {

// Never destroyed: runners that are static objects finalize at exit, after
// statics made later than them are gone.
std::vector<void (*)()>& ExitProcs() {
  static auto* procs = new std::vector<void (*)()>;
  return *procs;
}

void RunExitProcs() noexcept {
  std::vector<void (*)()>& procs = ExitProcs();
  while (!procs.empty()) {
    void (*proc)() = procs.back();
    procs.pop_back();
    try {
      proc();
    } catch (...) {
      // Shutdown goes on, as it does past a finalization that throws.
    }
  }
}

}  // namespace

void AddExitProc(void (*Proc)()) {
  std::vector<void (*)()>& procs = ExitProcs();
  if (Proc && std::find(procs.begin(), procs.end(), Proc) == procs.end()) procs.push_back(Proc);
}

void RemoveExitProc(void (*Proc)()) { std::erase(ExitProcs(), Proc); }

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
  if (FStarted > 0) RunExitProcs();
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
