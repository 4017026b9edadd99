// Replays the imaging library's API fuzz corpus (tests/fuzz/api-imaging):
// each file a program of calls over image records, image objects, canvases
// and hostile streams.
#include <gtest/gtest.h>

#include "fuzz/api-imaging/ApiImagingFuzz.h"
#include "support/FuzzReplay.h"

TEST(FuzzCorpusReplay, ApiImaging) { testsupport::ReplayFuzzCorpus("api-imaging/apiimaging-corpus", fuzz::ApiImaging); }
