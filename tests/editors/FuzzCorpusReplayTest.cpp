// Replays the fuzz targets' seed corpora through the normal build, so every
// seed (and every finding added to a corpus) stays a regression test.
#include <gtest/gtest.h>

#include "fuzz/regexpr/RegExprFuzz.h"
#include "fuzz/variants/VariantsFuzz.h"
#include "support/FuzzReplay.h"

namespace {

using testsupport::ReplayFuzzCorpus;

TEST(FuzzCorpusReplay, RegExprCompile) { ReplayFuzzCorpus("regexpr/compile-corpus", fuzz::RegExprCompile); }
TEST(FuzzCorpusReplay, RegExprMatch) { ReplayFuzzCorpus("regexpr/match-corpus", fuzz::RegExprMatch); }
TEST(FuzzCorpusReplay, VariantStream) { ReplayFuzzCorpus("variants/stream-corpus", fuzz::VariantStream); }

}  // namespace
