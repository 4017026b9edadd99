// Replays the seed corpora of the TIFF, JPEG 2000 and Photoshop loaders'
// fuzz targets; the seeds themselves are files the loaders take.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/imaging/ImagingFuzz.h"
#include "imaging/Imaging.h"
#include "support/ExternalTool.h"
#include "support/FuzzReplay.h"

TEST(FuzzCorpusReplay, Tiff) { testsupport::ReplayFuzzCorpus("imaging/tiff-corpus", fuzz::LoadTiff); }
TEST(FuzzCorpusReplay, Jpeg2000) {
  testsupport::ReplayFuzzCorpus("imaging/jpeg2000-corpus", fuzz::LoadJpeg2000);
}
TEST(FuzzCorpusReplay, Psd) { testsupport::ReplayFuzzCorpus("imaging/psd-corpus", fuzz::LoadPsd); }

// Every seed has to load in full here, so a seed that a loader change turns into a refused file is
// noticed instead of quietly testing the error path only.
TEST(FuzzCorpusReplay, LibraryCodecSeedsLoad) {
  for (const char* corpus : {"tiff", "jpeg2000", "psd"}) {
    const auto dir = std::filesystem::path(TESSELOR_SOURCE_DIR) / "tests/fuzz/imaging" /
                     (std::string(corpus) + "-corpus");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      // Files with this prefix are passed over, as they need not load.
      if (entry.path().filename().string().starts_with("finding-")) continue;
      SCOPED_TRACE(entry.path().string());
      // The extension picks the loader, so each seed must have one that is registered. extension()
      // includes the dot, and substr(1) turns ".psd" into "psd".
      imaging::TImageFileFormat* format =
          imaging::FindFormatByExtension(entry.path().extension().string().substr(1));
      ASSERT_NE(format, nullptr);
      const std::string bytes = testsupport::ReadFileBytes(entry.path().string());
      imaging::TDynImageDataArray images;
      EXPECT_TRUE(format->LoadFromMemory(bytes.data(), imaging::Integer(bytes.size()), images));
      // Freed for each file, so the pixels of one seed are not held while the next one loads.
      imaging::FreeImagesInArray(images);
    }
  }
}
