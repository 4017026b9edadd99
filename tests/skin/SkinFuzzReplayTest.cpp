// The skin fuzz targets' seed corpora and findings, replayed.
#include <gtest/gtest.h>

#include "fuzz/skin/SkinFuzz.h"
#include "support/FuzzReplay.h"

TEST(SkinFuzzReplay, PngCorpus) { testsupport::ReplayFuzzCorpus("skin/png-corpus", fuzz::LoadSkinPng); }
TEST(SkinFuzzReplay, PackedCorpus) { testsupport::ReplayFuzzCorpus("skin/packed-corpus", fuzz::LoadPackedSkin); }
TEST(SkinFuzzReplay, DescriptionCorpus) {
  testsupport::ReplayFuzzCorpus("skin/description-corpus", fuzz::LoadSkinDescription);
}
