// The editor library's units for a whole test program, after the
// runtime's and framework's, finalized when the program's tests are done.
// A program registers one; BeforeStart runs first (a fake system module
// that must be there when the units look for it).
#pragma once

#include <gtest/gtest.h>

#include "editors/EditorsUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "tests/platform/framework/FrameworkTestSupport.h"

namespace fdtest {

class TEditorsEnvironment : public testing::Environment {
 public:
  explicit TEditorsEnvironment(void (*BeforeStart)() = nullptr) : FBeforeStart(BeforeStart) {}
  void SetUp() override {
    if (FBeforeStart) FBeforeStart();
    fwtest::StartUnits();
    FRunner.Initialize();
  }
  void TearDown() override { FRunner.Finalize(); }

 private:
  void (*FBeforeStart)();
  rtl::TUnitRunner FRunner{editors::EditorsUnits()};
};

}  // namespace fdtest
