// The program's units, in the program's order, started once for the whole
// test program (the windows' tests need all of them; a Split needs the
// runtime's and the imaging library's) and shut down at the end.
#include <gtest/gtest.h>

#include "app/AppUnits.h"

namespace {

class TProgramUnitsEnvironment : public testing::Environment {
 public:
  void SetUp() override { FRunner.Initialize(); }
  void TearDown() override { FRunner.Finalize(); }

 private:
  rtl::TUnitRunner FRunner{app::ProgramUnits()};
};

const testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new TProgramUnitsEnvironment);

}  // namespace
