// The sequence sweep: one test per target on its host (each in a process of
// its own under CTest, so a crash names its target; the case label names
// the handler and the action), and one test per row of the table of faults
// it found.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/sequence/Sequence.h"
#include "tests/sweep/Sweep.h"

namespace {

class TSequenceEnvironment : public testing::Environment {
 public:
  void SetUp() override { sweep::StartUnits(); }
  void TearDown() override {
    sequence::FinishManager();
    sweep::FinishUnits();
  }
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TSequenceEnvironment);

class Sequence : public testing::TestWithParam<sequence::TTarget> {};

TEST_P(Sequence, EveryActionFromEveryHandler) {
  const sequence::TFigures f = sequence::SweepTarget(GetParam());
  const auto list = [](const std::vector<std::string>& Names) {
    std::string text;
    for (const std::string& n : Names) text += (text.empty() ? "" : ", ") + n;
    return text;
  };
  std::printf("sequence figures: %s: %d cases, %d reached; never raised: %s; no such handler: %s\n",
              GetParam().Name().c_str(), f.Cases, f.Reached, list(f.Unreached).c_str(), list(f.Absent).c_str());
}

INSTANTIATE_TEST_SUITE_P(sequence, Sequence, testing::ValuesIn(sequence::Targets()),
                         [](const testing::TestParamInfo<sequence::TTarget>& Info) { return Info.param.Name(); });

// The faults the sweep found: each row's case again, its handler reached.
class Found : public testing::TestWithParam<sequence::TFinding> {};

TEST_P(Found, Mended) {
  const sequence::TFinding& f = GetParam();
  for (const sequence::TTarget& t : sequence::Targets())
    if (t.Name() == f.Target) {
      EXPECT_EQ(sequence::SweepCase(t, f.Handler, f.Action), sequence::outReached) << "the handler was never raised";
      return;
    }
  ADD_FAILURE() << "no target " << f.Target;
}

std::string FoundName(const testing::TestParamInfo<sequence::TFinding>& Info) {
  std::string name = std::string(Info.param.Target) + "_" + sequence::HandlerName(Info.param.Handler) + "_" +
                     sequence::ActionName(Info.param.Action);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(sequence_found, Found, testing::ValuesIn(sequence::Findings()), FoundName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Found);

}  // namespace
