// Starts the imaging library's units once for the whole test program, as
// the program's start-up does, and shuts them down at the end.
#include <gtest/gtest.h>

#include "imaging/ImagingUnits.h"

namespace {

class TImagingEnvironment : public testing::Environment {
 public:
  void SetUp() override { FRunner.Initialize(); }
  void TearDown() override { FRunner.Finalize(); }

 private:
  rtl::TUnitRunner FRunner{imaging::ImagingUnits()};
};

const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new TImagingEnvironment);

}  // namespace
