// Replays the PNG, MNG, JNG and GIF loaders' fuzz seed corpora.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/imaging/ImagingFuzz.h"
#include "imaging/Imaging.h"
#include "support/ExternalTool.h"
#include "support/FuzzReplay.h"

namespace {

using testsupport::ReplayFuzzCorpus;

TEST(FuzzCorpusReplay, Png) { ReplayFuzzCorpus("imaging/png-corpus", fuzz::LoadPng); }
TEST(FuzzCorpusReplay, Mng) { ReplayFuzzCorpus("imaging/mng-corpus", fuzz::LoadMng); }
TEST(FuzzCorpusReplay, Jng) { ReplayFuzzCorpus("imaging/jng-corpus", fuzz::LoadJng); }
TEST(FuzzCorpusReplay, Gif) { ReplayFuzzCorpus("imaging/gif-corpus", fuzz::LoadGif); }

// The seeds (not the findings) are files the loaders take.
TEST(FuzzCorpusReplay, NetworkGraphicsAndGifSeedsLoad) {
  // Each name serves twice: "png" selects the folder png-corpus and is the extension its format is
  // looked up by.
  for (const char* corpus : {"png", "mng", "jng", "gif"}) {
    const auto dir = std::filesystem::path(TESSELOR_SOURCE_DIR) / "tests/fuzz/imaging" / (std::string(corpus) + "-corpus");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      // A file named finding-... need not load, so it is left out of the check below.
      if (entry.path().filename().string().starts_with("finding-")) continue;
      SCOPED_TRACE(entry.path().string());
      imaging::TImageFileFormat* format = imaging::FindFormatByExtension(corpus);
      // Ends the whole test, later corpora included, since the load below goes through this
      // pointer.
      ASSERT_NE(format, nullptr);
      const std::string bytes = testsupport::ReadFileBytes(entry.path().string());
      imaging::TDynImageDataArray images;
      // EXPECT rather than ASSERT: a refused seed is reported under its path, the images are still
      // freed, and the remaining seeds are tried.
      EXPECT_TRUE(format->LoadFromMemory(bytes.data(), imaging::Integer(bytes.size()), images));
      imaging::FreeImagesInArray(images);
    }
  }
}

}  // namespace
