// The message sweep: one test per target (each in a process of its own
// under CTest, so a crash names its target; the case label names the
// message and its parameters), and one test per row of the table of faults
// it found.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "tests/messages/MessageSweep.h"
#include "tests/sweep/Sweep.h"

namespace {

class TMessagesEnvironment : public testing::Environment {
 public:
  void SetUp() override { sweep::StartUnits(); }
  void TearDown() override {
    sequence::FinishManager();
    sweep::FinishUnits();
  }
};

const testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new TMessagesEnvironment);

class Messages : public testing::TestWithParam<messages::TTarget> {};

TEST_P(Messages, EveryMessageWithItsBoundaryParameters) {
  const messages::TFigures f = messages::SweepTarget(GetParam());
  std::printf("message figures: %s: %d messages, %d sent\n", GetParam().Name().c_str(), f.Messages, f.Sends);
}

INSTANTIATE_TEST_SUITE_P(messages, Messages, testing::ValuesIn(messages::Targets()),
                         [](const testing::TestParamInfo<messages::TTarget>& Info) { return Info.param.Name(); });

// The faults the sweep found: each row's message to its target again.
class Found : public testing::TestWithParam<messages::TFinding> {};

TEST_P(Found, Mended) {
  const messages::TFinding& f = GetParam();
  for (const messages::TTarget& t : messages::Targets())
    if (t.Name() == f.Target) {
      messages::SweepMessage(t, f.Message);
      return;
    }
  ADD_FAILURE() << "no target " << f.Target;
}

std::string FoundName(const testing::TestParamInfo<messages::TFinding>& Info) {
  std::string name = std::string(Info.param.Target) + "_" + Info.param.Message;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(messages_found, Found, testing::ValuesIn(messages::Findings()), FoundName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Found);

}  // namespace
