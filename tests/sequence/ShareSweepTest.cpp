// The sweep of a control shared between two owners: one test per control
// class, link and other owner (each in a process of its own under CTest).
#include <gtest/gtest.h>

#include "tests/sequence/ShareSweep.h"

namespace {

class ShareSweep : public testing::TestWithParam<sharesweep::TTarget> {};

TEST_P(ShareSweep, EachEndsAsItWouldAlone) { sharesweep::SweepTarget(GetParam()); }

INSTANTIATE_TEST_SUITE_P(share, ShareSweep, testing::ValuesIn(sharesweep::Targets()),
                         [](const testing::TestParamInfo<sharesweep::TTarget>& Info) { return Info.param.Name(); });

}  // namespace
