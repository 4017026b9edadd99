// The units of every library whose objects the sweep reuses, in the
// program's order, started once for the test program (as the property
// sweep starts them, whose targets the controls' cases take).
#include <gtest/gtest.h>

#include "tests/sweep/Sweep.h"
#include "tests/sweep/Watchdog.h"

namespace {

class TReuseEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    sweep::StartUnits();
    // Only the controls' cases take labels for the sweep's watchdog.
    sweep::EndCase();
  }
  void TearDown() override { sweep::FinishUnits(); }
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TReuseEnvironment);

}  // namespace
