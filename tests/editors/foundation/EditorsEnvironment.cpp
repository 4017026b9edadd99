// The editor library's units for the whole test program, after the
// runtime's and framework's.
#include <gtest/gtest.h>

#include "editors/EditorsUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "tests/platform/framework/FrameworkTestSupport.h"

namespace {

// The runtime's and framework's units (started once for the program by the
// framework's fixture), then the editor library's, finalized when the
// program's tests are done.
class TEditorsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    fwtest::StartUnits();
    FRunner.Initialize();
  }
  void TearDown() override { FRunner.Finalize(); }

 private:
  rtl::TUnitRunner FRunner{editors::EditorsUnits()};
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TEditorsEnvironment);

}  // namespace

