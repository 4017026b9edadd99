// Replays the image loaders' fuzz seed corpora.
#include <gtest/gtest.h>

#include "fuzz/imaging/ImagingFuzz.h"
#include "imaging/Imaging.h"
#include "support/ExternalTool.h"
#include "support/FuzzReplay.h"

#include <filesystem>
#include <string>

// Each corpus is paired with one fuzz entry point, so a replay failure already names the format it
// belongs to.
TEST(FuzzCorpusReplay, Bmp) { testsupport::ReplayFuzzCorpus("imaging/bmp-corpus", fuzz::LoadBmp); }
TEST(FuzzCorpusReplay, Jpeg) { testsupport::ReplayFuzzCorpus("imaging/jpeg-corpus", fuzz::LoadJpeg); }
TEST(FuzzCorpusReplay, Dds) { testsupport::ReplayFuzzCorpus("imaging/dds-corpus", fuzz::LoadDds); }
TEST(FuzzCorpusReplay, Targa) { testsupport::ReplayFuzzCorpus("imaging/targa-corpus", fuzz::LoadTarga); }
TEST(FuzzCorpusReplay, Radiance) { testsupport::ReplayFuzzCorpus("imaging/radiance-corpus", fuzz::LoadRadiance); }
TEST(FuzzCorpusReplay, Pcx) { testsupport::ReplayFuzzCorpus("imaging/pcx-corpus", fuzz::LoadPcx); }
TEST(FuzzCorpusReplay, PortableMap) {
  testsupport::ReplayFuzzCorpus("imaging/portablemap-corpus", fuzz::LoadPortableMap);
}
TEST(FuzzCorpusReplay, Xpm) { testsupport::ReplayFuzzCorpus("imaging/xpm-corpus", fuzz::LoadXpm); }

// The seeds are files the loaders take (findings added later may not be),
// so the fuzzers start from inside each format.
TEST(FuzzCorpusReplay, SeedsLoad) {
  for (const char* corpus : {"bmp", "jpeg", "dds", "targa", "radiance", "pcx", "portablemap", "xpm"}) {
    const auto dir = std::filesystem::path(TESSELOR_SOURCE_DIR) / "tests/fuzz/imaging" / (std::string(corpus) + "-corpus");
    // This iterator throws when the folder does not exist, so a missing or renamed corpus fails
    // the test; an empty one passes unnoticed.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with("finding-")) continue;
      SCOPED_TRACE(entry.path().string());
      // The extension chooses the loader, without its dot: ".bmp" is looked up as "bmp". A seed
      // needs an extension, because substr(1) throws on an empty string.
      imaging::TImageFileFormat* format = imaging::FindFormatByExtension(entry.path().extension().string().substr(1));
      // The pointer is used below, so an unknown extension ends the whole test, remaining corpora
      // included.
      ASSERT_NE(format, nullptr);
      const std::string bytes = testsupport::ReadFileBytes(entry.path().string());
      imaging::TDynImageDataArray images;
      // A seed that fails to load is only recorded, so the array is still freed and the loop goes
      // on to the next seed.
      EXPECT_TRUE(format->LoadFromMemory(bytes.data(), imaging::Integer(bytes.size()), images));
      imaging::FreeImagesInArray(images);
    }
  }
}
