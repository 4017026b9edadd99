// The sweep of every class the libraries register, one test per class and
// mode (each in a process of its own under CTest, so a crash names its
// class; the case label names its property, value and step), and one test
// per row of the table of faults it found.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "tests/sweep/Sweep.h"

namespace {

class TSweepEnvironment : public testing::Environment {
 public:
  void SetUp() override { sweep::StartUnits(); }
  void TearDown() override { sweep::FinishUnits(); }
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TSweepEnvironment);

// A test name from any text: letters, digits and underscores.
std::string TestName(const std::string& Text) {
  std::string name;
  for (char c : Text) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (c == '-') name += "minus";
    else if (name.empty() || name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

class Sweep : public testing::TestWithParam<sweep::TTarget> {};

TEST_P(Sweep, EveryPropertyAtItsBoundaries) {
  const sweep::TFigures f = sweep::SweepTarget(GetParam());
  std::printf("sweep figures: %s: %d properties, %d values (%d refused), %d values%s left out for open faults\n",
              GetParam().Name().c_str(), f.Properties, f.Values, f.Refused, f.Skipped,
              f.DragsLeftOut ? " and every drag" : "");
}

INSTANTIATE_TEST_SUITE_P(sweep, Sweep, testing::ValuesIn(sweep::Targets()),
                         [](const testing::TestParamInfo<sweep::TTarget>& Info) { return Info.param.Name(); });

std::string FindingName(const testing::TestParamInfo<sweep::TFinding>& Info) {
  const sweep::TFinding& f = Info.param;
  return TestName(std::string(f.Mode == sweep::TMode::Skinned ? "Skinned_" : "") + f.Class + "_" + f.Path + "_" +
                  f.Value);
}

std::vector<sweep::TFinding> FindingsThat(bool Open) {
  std::vector<sweep::TFinding> rows;
  for (const sweep::TFinding& f : sweep::Findings())
    if (f.Open == Open) rows.push_back(f);
  return rows;
}

void SweepFinding(const sweep::TFinding& F) {
  sweep::StartUnits();
  sweep::SweepOne(sweep::TargetOf(F.Class, F.Mode), F.Path, F.Value);
}

// The faults the sweep found and that are mended: each row's case again.
class Finding : public testing::TestWithParam<sweep::TFinding> {};
TEST_P(Finding, Mended) { SweepFinding(GetParam()); }
INSTANTIATE_TEST_SUITE_P(sweep_found, Finding, testing::ValuesIn(FindingsThat(false)), FindingName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Finding);

// The known faults other work mends: disabled until their mends are here.
// (The prefix makes the suite's name begin with DISABLED_, which is what
// both the test program and CTest go by.)
class OpenFinding : public testing::TestWithParam<sweep::TFinding> {};
TEST_P(OpenFinding, Mended) { SweepFinding(GetParam()); }
INSTANTIATE_TEST_SUITE_P(DISABLED_known, OpenFinding, testing::ValuesIn(FindingsThat(true)), FindingName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OpenFinding);

}  // namespace
