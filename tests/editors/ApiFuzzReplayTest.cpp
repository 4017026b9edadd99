// Replays the API fuzz corpora of the control foundation and the editors
// (tests/fuzz/api-foundation, tests/fuzz/api-editors): each file a program
// of calls over a world of live controls behind hostile handlers, so every
// seed and every finding moved into a corpus stays a regression test.
#include <gtest/gtest.h>

#include "fuzz/api-editors/ApiEditorsFuzz.h"
#include "fuzz/api-foundation/ApiFoundationFuzz.h"
#include "support/FuzzReplay.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

class ApiFuzzReplay : public fdtest::FoundationTest {};

TEST_F(ApiFuzzReplay, Foundation) { testsupport::ReplayFuzzCorpus("api-foundation/corpus", fuzz::api::ApiFoundation); }
TEST_F(ApiFuzzReplay, Editors) { testsupport::ReplayFuzzCorpus("api-editors/corpus", fuzz::api::ApiEditors); }

}  // namespace
