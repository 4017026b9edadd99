// Replays the tiler input target's corpus (tests/fuzz/tiler/corpus): each
// file a TIFF, KRO or RAW input read as a run reads it.
#include <gtest/gtest.h>

#include "fuzz/tiler/TilerFuzz.h"
#include "support/FuzzReplay.h"

TEST(FuzzCorpusReplay, TilerInput) { testsupport::ReplayFuzzCorpus("tiler/corpus", fuzz::TilerInput); }
