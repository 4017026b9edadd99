// The units the skin engine runs on, in the program's order: the runtime,
// the framework and the skin engine; started once for the test program.
#include <gtest/gtest.h>

#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "skin/windows/SkinWindowsUnits.h"

namespace {

std::vector<rtl::TUnitEntry> Units() {
  std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
  const std::vector<rtl::TUnitEntry> skinUnits = skin::AllSkinUnits();
  for (const auto* more : {&gui::FrameworkUnits(), &skinUnits}) units.insert(units.end(), more->begin(), more->end());
  return units;
}

class TSkinUnitsEnvironment : public testing::Environment {
 public:
  void SetUp() override { FRunner.Initialize(); }
  void TearDown() override { FRunner.Finalize(); }

 private:
  rtl::TUnitRunner FRunner{Units()};
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TSkinUnitsEnvironment);

}  // namespace
