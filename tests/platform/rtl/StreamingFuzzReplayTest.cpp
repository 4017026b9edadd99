// Replays the object-streaming fuzz targets' seed corpora.
#include <gtest/gtest.h>

#include "fuzz/streaming/StreamingFuzz.h"
#include "support/FuzzReplay.h"

TEST(FuzzCorpusReplay, ObjectStream) { testsupport::ReplayFuzzCorpus("streaming/binary-corpus", fuzz::ObjectStream); }
TEST(FuzzCorpusReplay, ObjectText) { testsupport::ReplayFuzzCorpus("streaming/text-corpus", fuzz::ObjectText); }
