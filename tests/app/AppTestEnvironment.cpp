// Starts the units a Split uses once for the whole test program, in the
// program's order (the runtime, then the imaging library), and shuts them
// down at the end.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/ImagingUnits.h"
#include "platform/rtl/RtlUnits.h"

namespace {

class TAppEnvironment : public testing::Environment {
 public:
  void SetUp() override { FRunner.Initialize(); }
  void TearDown() override { FRunner.Finalize(); }

 private:
  static std::vector<rtl::TUnitEntry> Units() {
    std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
    const auto& imagingUnits = imaging::ImagingUnits();
    units.insert(units.end(), imagingUnits.begin(), imagingUnits.end());
    return units;
  }
  rtl::TUnitRunner FRunner{Units()};
};

const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new TAppEnvironment);

}  // namespace
