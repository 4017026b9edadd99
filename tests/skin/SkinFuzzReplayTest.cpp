// The PNG fuzz target's seed corpus and findings, replayed.
#include <gtest/gtest.h>

#include "fuzz/skin/SkinFuzz.h"
#include "support/FuzzReplay.h"

TEST(SkinFuzzReplay, PngCorpus) { testsupport::ReplayFuzzCorpus("skin/png-corpus", fuzz::LoadSkinPng); }
