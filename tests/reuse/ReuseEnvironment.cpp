// The units of every library whose objects the sweep reuses, in the
// program's order, started once for the test program.
#include <gtest/gtest.h>

#include "controls/ControlsUnits.h"
#include "editors/EditorsUnits.h"
#include "imaging/ImagingUnits.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "skin/engine/SkinUnits.h"

namespace {

std::vector<rtl::TUnitEntry> Units() {
  std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
  const std::vector<rtl::TUnitEntry> controlUnits = controls::ControlsUnitList();
  for (const auto* more : {&gui::FrameworkUnits(), &controlUnits, &editors::EditorsUnits(), &imaging::ImagingUnits(),
                           &skin::SkinUnits()})
    units.insert(units.end(), more->begin(), more->end());
  return units;
}

class TReuseEnvironment : public testing::Environment {
 public:
  void SetUp() override { FRunner.Initialize(); }
  void TearDown() override { FRunner.Finalize(); }

 private:
  rtl::TUnitRunner FRunner{Units()};
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TReuseEnvironment);

}  // namespace
