// The unit start-up runner: units with start-up work are listed in order,
// each after the units it uses; Initialize runs them in that order and
// Finalize runs the finalizations of those that started, in reverse.
// Shutdown begins with the exit procedures, before any unit finishes.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace rtl {

struct TUnitEntry {
  const char* Name;
  void (*Initialize)();
  void (*Finalize)();  // may be null
};

// Exit procedures: the work of shutdown that still needs every unit, as
// freeing the windows left open, whose controls run the code of units that
// finish after the one that made them. A runner's Finalize runs those
// registered, newest first and each once, before it finalizes any unit (a
// program may run its libraries' units in runners of their own: whichever
// finalizes first begins the shutdown). A unit adds its procedure when it
// starts and removes it when it finishes; adding one already there does
// nothing.
void AddExitProc(void (*Proc)());
void RemoveExitProc(void (*Proc)());

class TUnitRunner {
 public:
  explicit TUnitRunner(std::vector<TUnitEntry> units) : FUnits(std::move(units)) {}
  ~TUnitRunner() { Finalize(); }
  TUnitRunner(const TUnitRunner&) = delete;
  TUnitRunner& operator=(const TUnitRunner&) = delete;

  // Runs every initialization in order. If one throws, the units already
  // started are finalized in reverse and the exception goes on.
  void Initialize();
  // Runs the exit procedures, then the finalizations of the started units in
  // reverse order; one that throws does not stop the others. Safe to call
  // twice.
  void Finalize() noexcept;

  std::size_t StartedCount() const noexcept { return FStarted; }

 private:
  std::vector<TUnitEntry> FUnits;
  std::size_t FStarted = 0;
};

}  // namespace rtl
