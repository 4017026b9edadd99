// The load memory limit, and hostile files whose headers announce far more
// than their data holds: each is refused before anything of the announced
// size is allocated. The tests run under small limits, so a loader that
// allocated first fails here by the limit's refusal, whatever the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "imaging/Imaging.h"
#include "imaging/ImagingGif.h"
#include "imaging/ImagingTestSupport.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

namespace imaging {
namespace {

std::string CorpusFile(const std::string& Name) {
  return testsupport::ReadFileBytes(std::string(TESSELOR_SOURCE_DIR) + "/tests/fuzz/imaging/" + Name);
}

// Loads Bytes with the format of Ext; the error's message, or "" when the
// load succeeded. Images keeps what loaded.
std::string LoadError(const std::string& Ext, const std::string& Bytes, TDynImageDataArray& Images,
                      bool OnlyFirst = false) {
  TImageFileFormat* format = FindFormatByExtension(Ext);
  EXPECT_NE(format, nullptr) << Ext;
  if (!format) return "no format";
  try {
    EXPECT_TRUE(format->LoadFromMemory(Bytes.data(), Integer(Bytes.size()), Images, OnlyFirst));
    return "";
  } catch (const EImagingError& e) {
    EXPECT_TRUE(Images.empty());
    return e.what();
  }
}

std::string Saved(const std::string& Ext, const TImageData& Image) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  EXPECT_TRUE(WriteImageStream(Ext, stream.get(), Image));
  return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
}

TEST(ImagingLoadLimit, ALoadPastTheLimitIsRefusedNamingTheBytes) {
  EXPECT_EQ(GetLoadMemoryLimit(), DefaultLoadMemoryLimit);
  // A 64 x 64 32-bit bitmap holds 16,384 bytes of pixels.
  test::TImage source;
  ASSERT_TRUE(CreateImage(64, 64, ifA8R8G8B8, source));
  std::memset(source.Bits, 0x7F, size_t(source.Size));
  const std::string bmp = Saved("bmp", source);
  TDynImageDataArray images;
  {
    TLoadMemoryLimitScope limit(16383);
    const std::string error = LoadError("bmp", bmp, images);
    EXPECT_NE(error.find("16384 bytes of pixel memory, more than the 16383 bytes one load may use"),
              std::string::npos)
        << error;
    // Outside a load nothing is counted.
    test::TImage large;
    EXPECT_TRUE(CreateImage(1024, 1024, ifA8R8G8B8, large));
  }
  {
    // At the limit, and again after a refused load: every load counts from 0.
    TLoadMemoryLimitScope limit(16384);
    EXPECT_EQ(LoadError("bmp", bmp, images), "");
    FreeImagesInArray(images);
    EXPECT_EQ(LoadError("bmp", bmp, images), "");
    FreeImagesInArray(images);
  }
  // A context copied for another thread takes the limit along; it is its own.
  TLoadMemoryLimitScope limit(100);
  auto context = ImagingContext().CopyForThread();
  std::thread worker([&] {
    SetThreadImagingContext(context.get());
    EXPECT_EQ(GetLoadMemoryLimit(), 100);
    SetLoadMemoryLimit(1 << 20);
    TDynImageDataArray loaded;
    EXPECT_EQ(LoadError("bmp", bmp, loaded), "");
    FreeImagesInArray(loaded);
    SetThreadImagingContext(nullptr);
  });
  worker.join();
  EXPECT_EQ(GetLoadMemoryLimit(), 100);
}

TEST(ImagingLoadLimit, AllTheImagesOfALoadCountTogether) {
  // Three GIF frames composed into screen-size images: the frames as read
  // and the three composed images are held at once, and nothing more (no
  // copy of each composed frame beside it).
  const std::string gif = CorpusFile("gif-corpus/three-frames.gif");
  auto* format = static_cast<TGIFFileFormat*>(FindFormatByExtension("gif"));
  TDynImageDataArray frames, composed;
  format->SetLoadAnimated(0);
  EXPECT_EQ(LoadError("gif", gif, frames), "");
  format->SetLoadAnimated(1);
  EXPECT_EQ(LoadError("gif", gif, composed), "");
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_EQ(composed.size(), 3u);
  Int64 needed = 0;
  for (size_t i = 0; i < 3; ++i) needed += frames[i].Size + composed[i].Size;
  FreeImagesInArray(frames);
  FreeImagesInArray(composed);
  {
    TLoadMemoryLimitScope limit(needed);
    EXPECT_EQ(LoadError("gif", gif, composed), "");
    EXPECT_EQ(composed.size(), 3u);
    FreeImagesInArray(composed);
  }
  {
    TLoadMemoryLimitScope limit(needed - 1);
    const std::string error = LoadError("gif", gif, composed);
    EXPECT_NE(error.find(std::to_string(needed) + " bytes of pixel memory"), std::string::npos) << error;
    // The first image alone fits.
    EXPECT_EQ(LoadError("gif", gif, composed, true), "");
    EXPECT_EQ(composed.size(), 1u);
    FreeImagesInArray(composed);
  }
}

TEST(ImagingLoadLimit, HeadersAnnouncingMoreThanTheirDataAreRefusedFirst) {
  // Found by fuzzing: small files whose headers announce up to gigabytes.
  // Under a limit of 64 MiB each must fail for what it is, before anything
  // of the announced size is allocated (an allocation would have been
  // refused by the limit instead, with its message).
  const struct {
    const char* File;
    const char* Ext;
    bool OnlyFirst;
    const char* Reason;
  } cases[] = {
      // Uncompressed rows must all be in the file.
      {"bmp-corpus/finding-header-only-announces-16000x16000x32.bmp", "bmp", true, "ends early"},
      {"bmp-corpus/finding-71-bytes-announce-927mb.bmp", "bmp", true, "ends early"},
      // A 16000 x 16000 screen for three 1 x 1 frames: three composed
      // screens of 1,024,000,000 bytes each, and the frames as read.
      {"gif-corpus/finding-three-1x1-frames-on-a-16000-screen.gif", "gif", false,
       "3072000003 bytes of pixel memory"},
      {"gif-corpus/finding-three-1x1-frames-on-a-16000-screen.gif", "gif", true,
       "1024000001 bytes of pixel memory"},
      // The JPEG stream's own size must be the JHDR's.
      {"jng-corpus/finding-jpeg-stream-larger-than-jhdr.jng", "jng", true,
       "JPEG data of 20036 x 18757 does not match the JNG frame's size 12 x 919808"},
      // A frameless MNG is a blank canvas of the MHDR's 29 x 11,075,696.
      {"mng-corpus/finding-58-bytes-frameless-1.28gb-canvas.mng", "mng", true,
       "1284780736 bytes of pixel memory"},
  };
  TLoadMemoryLimitScope limit(64 << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.File) + (c.OnlyFirst ? " (first image)" : ""));
    TDynImageDataArray images;
    const std::string error = LoadError(c.Ext, CorpusFile(c.File), images, c.OnlyFirst);
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    FreeImagesInArray(images);
  }
}

}  // namespace
}  // namespace imaging
