// The unit start-up runner: units with start-up work are listed in order,
// each after the units it uses; Initialize runs them in that order and
// Finalize runs the finalizations of those that started, in reverse.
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

class TUnitRunner {
 public:
  explicit TUnitRunner(std::vector<TUnitEntry> units) : FUnits(std::move(units)) {}
  ~TUnitRunner() { Finalize(); }
  TUnitRunner(const TUnitRunner&) = delete;
  TUnitRunner& operator=(const TUnitRunner&) = delete;

  // Runs every initialization in order. If one throws, the units already
  // started are finalized in reverse and the exception goes on.
  void Initialize();
  // Runs the finalizations of the started units in reverse order; a unit
  // whose finalization throws does not stop the others. Safe to call twice.
  void Finalize() noexcept;

  std::size_t StartedCount() const noexcept { return FStarted; }

 private:
  std::vector<TUnitEntry> FUnits;
  std::size_t FStarted = 0;
};

}  // namespace rtl
