// Starts the runtime's and the imaging library's units once for a whole
// test program, in the program's order, and shuts them down at the end.
// A test program registers it once with
// testing::AddGlobalTestEnvironment(new testsupport::TImagingUnitsEnvironment).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "imaging/ImagingUnits.h"
#include "platform/rtl/RtlUnits.h"

namespace testsupport {

class TImagingUnitsEnvironment : public testing::Environment {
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

}  // namespace testsupport
