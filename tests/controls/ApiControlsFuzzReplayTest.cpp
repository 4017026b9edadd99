// Replays the extended controls' API fuzz corpus (tests/fuzz/api-controls):
// each file a program of calls over providers, consumers, connectors and
// controls on a form, behind hostile handlers.
#include <gtest/gtest.h>

#include "ExtendedControlsFixture.h"
#include "fuzz/api-controls/ApiControlsFuzz.h"
#include "support/FuzzReplay.h"

class ApiControlsReplay : public ectest::ControlTest {};

TEST_F(ApiControlsReplay, Corpus) { testsupport::ReplayFuzzCorpus("api-controls/apicontrols-corpus", fuzz::ApiControls); }
