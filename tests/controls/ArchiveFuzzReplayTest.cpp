// Replays the archive reader's fuzz corpus (tests/fuzz/archive/archive-corpus):
// each file a viewer archive unpacked into a target folder with links out
// of it.
#include <gtest/gtest.h>

#include "fuzz/archive/ArchiveFuzz.h"
#include "support/FuzzReplay.h"

TEST(FuzzCorpusReplay, ArchiveExtract) { testsupport::ReplayFuzzCorpus("archive/archive-corpus", fuzz::ExtractArchive); }
