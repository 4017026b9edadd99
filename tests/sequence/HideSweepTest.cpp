// The sweep of state after hiding: one test per target (each in a process
// of its own under CTest, so a crash names its target; the case label names
// the point and the way), and one test per row of the table of faults it
// found.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "tests/sequence/HideSweep.h"

namespace {

class HideSweep : public testing::TestWithParam<hidesweep::TTarget> {};

TEST_P(HideSweep, NothingHotPressedOrHintedIsLeft) {
  const hidesweep::TFigures f = hidesweep::SweepTarget(GetParam());
  std::printf("hide sweep figures: %s: %d cases, %d left out\n", GetParam().Name().c_str(), f.Cases, f.Skipped);
}

INSTANTIATE_TEST_SUITE_P(hide, HideSweep, testing::ValuesIn(hidesweep::Targets()),
                         [](const testing::TestParamInfo<hidesweep::TTarget>& Info) { return Info.param.Name(); });

// The faults the sweep found: each row's case again.
class HideFound : public testing::TestWithParam<hidesweep::TFinding> {};

TEST_P(HideFound, Mended) {
  const hidesweep::TFinding& f = GetParam();
  for (const hidesweep::TTarget& t : hidesweep::Targets())
    if (t.Name() == f.Target) {
      EXPECT_TRUE(hidesweep::SweepCase(t, f.Point, f.Press, f.Way)) << "the press does not apply to the target";
      return;
    }
  ADD_FAILURE() << "no target " << f.Target;
}

std::string FoundName(const testing::TestParamInfo<hidesweep::TFinding>& Info) {
  std::string name = std::string(Info.param.Target) + "_" + Info.param.Point + "_" +
                     hidesweep::PressName(Info.param.Press) + "_" + hidesweep::WayName(Info.param.Way);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(hide_found, HideFound, testing::ValuesIn(hidesweep::Findings()), FoundName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HideFound);

}  // namespace
