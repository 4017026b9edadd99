// The API fuzz targets' seed corpora and findings of the skin engine and of
// the skinned windows, replayed: every seed and every finding moved into a
// corpus stays a regression test of the normal build.
#include <gtest/gtest.h>

#include "fuzz/api-skin/ApiSkinFuzz.h"
#include "support/FuzzReplay.h"

TEST(ApiFuzzReplay, SkinEngineCorpus) { testsupport::ReplayFuzzCorpus("api-skin/apiskin-corpus", fuzz::ApiSkin); }
TEST(ApiFuzzReplay, SkinnedWindowsCorpus) {
  testsupport::ReplayFuzzCorpus("api-skinned-windows/apiwindows-corpus", fuzz::ApiSkinnedWindows);
}
