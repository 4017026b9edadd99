// The fake theme library registered before the editor library starts, so
// its theme binding finds it; then the units, as in the program.
#include <gtest/gtest.h>

#include "editors/EditorsUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "tests/editors_themed/FakeThemeModule.h"
#include "tests/platform/framework/FrameworkTestSupport.h"

namespace {

class TThemedEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    themetest::RegisterFakeThemeModule();
    fwtest::StartUnits();
    FRunner.Initialize();
  }
  void TearDown() override { FRunner.Finalize(); }

 private:
  rtl::TUnitRunner FRunner{editors::EditorsUnits()};
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TThemedEnvironment);

}  // namespace
