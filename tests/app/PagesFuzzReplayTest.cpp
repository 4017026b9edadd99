// Replays the corpus of the target that looks at the pages of an output
// folder for the viewer files they use (tests/fuzz/pages/pages-corpus).
#include <gtest/gtest.h>

#include "fuzz/pages/PagesFuzz.h"
#include "support/FuzzReplay.h"

TEST(FuzzCorpusReplay, PagesUsingViewerFiles) {
  testsupport::ReplayFuzzCorpus("pages/pages-corpus", fuzz::PagesUsingViewerFiles);
}
