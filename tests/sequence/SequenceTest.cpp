// The sequence sweep: one test per target on its host (each in a process of
// its own under CTest, so a crash names its target; the case label names
// the handler and the action), and one test per row of the table of faults
// it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
  const sequence::TTarget& target = GetParam();
  const sequence::TFigures f = sequence::SweepTarget(target);
  const auto list = [](const std::vector<sequence::THandler>& Handlers) {
    std::string text;
    for (sequence::THandler h : Handlers) text += (text.empty() ? "" : ", ") + std::string(sequence::HandlerName(h));
    return text;
  };
  std::printf("sequence figures: %s: %d cases, %d reached; never raised: %s; no such handler: %s\n",
              target.Name().c_str(), f.Cases, f.Reached, list(f.Unreached).c_str(), list(f.Absent).c_str());
  // A handler the target has is raised, or a row says why it is not.
  for (sequence::THandler h : sequence::HandlersOf(target)) {
    const bool unreached = std::find(f.Unreached.begin(), f.Unreached.end(), h) != f.Unreached.end();
    const bool absent = std::find(f.Absent.begin(), f.Absent.end(), h) != f.Absent.end();
    const sequence::TUnraised* row = sequence::UnraisedRow(target.Name(), h);
    if (unreached && !row)
      ADD_FAILURE() << target.Name() << ": the input never raised " << sequence::HandlerName(h)
                    << ", and no row of Unraised says why";
    // A row naming this target alone is kept true.
    if (!unreached && !absent && row && std::string(row->Targets) == target.Name() && !std::getenv("SEQUENCE_CASE") &&
        !std::getenv("SEQUENCE_SKIP"))
      ADD_FAILURE() << target.Name() << ": " << sequence::HandlerName(h) << " is raised; its row of Unraised is stale";
  }
}

INSTANTIATE_TEST_SUITE_P(sequence, Sequence, testing::ValuesIn(sequence::SequenceTargets()),
                         [](const testing::TestParamInfo<sequence::TTarget>& Info) { return Info.param.Name(); });

// The faults the sweep found: each row's case again, its handler reached.
class Found : public testing::TestWithParam<sequence::TFinding> {};

TEST_P(Found, Mended) {
  const sequence::TFinding& f = GetParam();
  for (const sequence::TTarget& t : sequence::SequenceTargets())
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
