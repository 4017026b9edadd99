// The skin engine's API fuzz target's seed corpus and findings, replayed.
#include <gtest/gtest.h>

#include "fuzz/api-skin/ApiSkinFuzz.h"
#include "support/FuzzReplay.h"

TEST(ApiFuzzReplay, SkinEngineCorpus) { testsupport::ReplayFuzzCorpus("api-skin/apiskin-corpus", fuzz::ApiSkin); }
