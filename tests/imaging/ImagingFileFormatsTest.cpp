// The file-format framework: registry, detection, loading and saving by
// file name, stream and memory block, and what failures leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "imaging/ImagingBitmap.h"
#include "imaging/ImagingJpeg.h"
#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingTestSupport.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "support/FileSizeLimit.h"

namespace imaging {

// A format whose masks are set from a list with blanks, and whose writer
// writes a few bytes and then fails, as a codec meeting bad data would.
class TTestFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TTestFileFormat, TImageFileFormat)
 public:
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray&, Integer Index) override {
    GetCurrentIO().Write(Handle, "partial", 7);
    if (Index < FailFrom) return true;
    if (FailWith == 1) RaiseImagingError("The test format refuses to save.");
    return FailWith == 0;
  }
  Integer FailWith = 1;  // 1 raise, 2 return false, 0 succeed
  Integer FailFrom = 0;  // the first image whose save fails so

 protected:
  void DescribeFormat() override {
    FName = "Test Format";
    FFeatures = {ffLoad, ffSave};
    FSupportedFormats = {ifGray8};
    SetMasks(" *.tst ,*.TST2,*.,noext,*.*");
  }
};

}  // namespace imaging

RTL_IMPLEMENT_CLASS(imaging::TTestFileFormat)

namespace imaging {
namespace {

using test::TImage;

std::string ListFolder(const std::string& Dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& n : names) all += n + " ";
  return all;
}

// A small colour picture as an image.
void MakeImage(TImageData& Image, Integer W = 24, Integer H = 16) {
  ASSERT_TRUE(CreateImage(W, H, ifR8G8B8, Image));
  for (Integer i = 0; i < Image.Size; ++i) static_cast<Byte*>(Image.Bits)[i] = Byte(i * 37 + i / 5);
}

class ImagingFileFormats : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PushOptions()); }
  void TearDown() override { PopOptions(); }
  testsupport::ScratchFolder FDir;
};

TEST_F(ImagingFileFormats, RegistryOrderAndLookups) {
  // The order decides FileFormatAt and which format wins a detection by content.
  const char* const kOrder[] = {
      "Windows Bitmap Image", "Joint Photographic Experts Group Image", "Portable Network Graphics",
      "Multiple Network Graphics", "JPEG Network Graphics", "Graphics Interchange Format", "DirectDraw Surface",
      "Truevision Targa Image", "Portable Bit Map", "Portable Gray Map", "Portable Pixel Map",
      "Portable Arbitrary Map", "Portable Float Map", "Radiance HDR/RGBE", "JPEG 2000 Image",
      "Tagged Image File Format", "Photoshop Image", "Photoshop Large Image", "ZSoft Paintbrush Image",
      "X Window Pixmap"};
  ASSERT_GE(FileFormatCount(), 20);
  for (Integer i = 0; i < 20; ++i) EXPECT_EQ(FileFormatAt(i)->Name(), kOrder[i]) << i;
  EXPECT_EQ(FileFormatAt(-1), nullptr);
  EXPECT_EQ(FileFormatAt(FileFormatCount()), nullptr);
  TImageFileFormat* jpeg = FindFormatByClass(&TJpegFileFormat::StaticClass());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Extensions()->CommaText(), "jpg,jpeg,jfif,jpe,jif");
  EXPECT_EQ(FindFormatByExtension("JPEG"), jpeg);
  EXPECT_EQ(FindFormatByExtension("dib"), FileFormatAt(0));
  EXPECT_EQ(FindFormatByExtension(""), nullptr);
  EXPECT_EQ(FindFormatByFileName("dir.bmp/x.JPG"), jpeg);
  EXPECT_EQ(FindFormatByFileName("x.jpeg2"), nullptr);
  EXPECT_EQ(FindFormatByClass(&TImageFileFormat::StaticClass()), FileFormatAt(0));
  EXPECT_TRUE(jpeg->CanLoad() && jpeg->CanSave() && !jpeg->IsMultiImage());
  EXPECT_EQ(jpeg->SaveOpenMode(), omCreate);
}

TEST_F(ImagingFileFormats, MasksAndTheirExtensions) {
  TTestFileFormat* format = rtl::Create<TTestFileFormat>();
  EXPECT_EQ(format->Masks()->CommaText(), "*.tst,*.TST2,*.,noext,*.*");
  EXPECT_EQ(format->Extensions()->CommaText(), "tst,TST2,.");
  EXPECT_TRUE(format->MatchesFileName("a/b/C.tst2"));
  EXPECT_TRUE(format->MatchesFileName("NoExt"));
  EXPECT_FALSE(format->MatchesFileName("x.tst/other"));
  format->Free();
}

TEST_F(ImagingFileFormats, DetectionPrefersNameAndContentThenContent) {
  TImage image;
  MakeImage(image);
  ASSERT_TRUE(WriteImageFile(FDir / "tile.jpg", image));
  std::filesystem::rename(FDir / "tile.jpg", FDir / "tile.png");
  ASSERT_TRUE(WriteImageFile(FDir / "pic.bmp", image));
  std::filesystem::copy_file(FDir / "pic.bmp", FDir / "pic.jpg");

  EXPECT_EQ(DetectFormatOfFile(FDir / "tile.png"), "jpg");
  EXPECT_EQ(DetectFormatOfFile(FDir / "pic.jpg"), "bmp");
  EXPECT_EQ(DetectFormatOfFile(FDir / "missing.bmp"), "");
  TImage loaded;
  ASSERT_TRUE(ReadImageFile(FDir / "tile.png", loaded));
  EXPECT_EQ(loaded.Format, ifR8G8B8);
  EXPECT_EQ(loaded.Width, 24);

  // Unknown data and an empty file: false, and the target untouched.
  testsupport::WriteFileBytes(FDir / "text.jpg", "just some text, no picture\n");
  testsupport::WriteFileBytes(FDir / "empty.bmp", "");
  for (const char* name : {"text.jpg", "empty.bmp", "missing.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DetectFormatOfFile(FDir / name), "");
    const TImageData before = loaded;
    EXPECT_FALSE(ReadImageFile(FDir / name, loaded));
    EXPECT_EQ(loaded.Bits, before.Bits);
  }
}

TEST_F(ImagingFileFormats, WrongFormatObjectNamesBoth) {
  const std::string png = FDir / "a.png";
  ASSERT_TRUE(test::Convert("-size 4x4 xc:red " + png));
  TImageFileFormat* jpeg = FindFormatByClass(&TJpegFileFormat::StaticClass());
  TDynImageDataArray images;
  try {
    jpeg->LoadFromFile(png, images);
    ADD_FAILURE() << "no error";
  } catch (const EImagingError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Error while loading images from file \"" + png +
                  "\" (file format: jpg). Exception Message: File \"" + png +
                  "\" is not valid image in \"Joint Photographic Experts Group Image\" format.");
  }
  EXPECT_TRUE(images.empty());
}

TEST_F(ImagingFileFormats, SavingByName) {
  TImage image;
  MakeImage(image);
  ASSERT_TRUE(WriteImageFile(FDir / "x.JPG", image));
  EXPECT_EQ(testsupport::ReadFileBytes(FDir / "x.JPG").substr(0, 2), "\xFF\xD8");
  EXPECT_FALSE(WriteImageFile(FDir / "x.jpeg2", image));
  EXPECT_EQ(ListFolder(FDir.Path()), "x.JPG ");

  // Several images in a single-image format: numbered files; only the
  // first when asked for.
  TDynImageDataArray three(3);
  for (TImageData& i : three) MakeImage(i, 5, 4);
  TImageFileFormat* bmp = FindFormatByExtension("bmp");
  ASSERT_TRUE(bmp->SaveToFile(FDir / "frames.bmp", three, false));
  EXPECT_EQ(ListFolder(FDir.Path()), "frames000.bmp frames001.bmp frames002.bmp x.JPG ");
  ASSERT_TRUE(bmp->SaveToFile(FDir / "frames.bmp", three, true));
  EXPECT_TRUE(std::filesystem::exists(FDir / "frames.bmp"));
  FreeImagesInArray(three);

  // An invalid image opens nothing.
  TImage zero;
  EXPECT_FALSE(WriteImageFile(FDir / "zero.bmp", zero));
  EXPECT_FALSE(std::filesystem::exists(FDir / "zero.bmp"));
}

// An indexed record without its palette (its pixels read black) is
// written from a copy that has one: the writers take the palette as there.
TEST_F(ImagingFileFormats, AnIndexedImageWithoutItsPaletteIsWrittenBlack) {
  for (const char* ext : {"psd", "gif"}) {
    SCOPED_TRACE(ext);
    TImage image;
    ASSERT_TRUE(CreateImage(4, 3, ifIndex8, image));
    image.Data()[5] = 7;
    std::free(image.Palette);
    image.Palette = nullptr;
    const std::string path = FDir / (std::string("x.") + ext);
    ASSERT_TRUE(WriteImageFile(path, image));
    EXPECT_EQ(image.Palette, nullptr);
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    ASSERT_TRUE(ChangeImageFormat(back, ifR8G8B8));
    EXPECT_EQ(std::string(static_cast<const char*>(back.Bits), size_t(back.Size)), std::string(4 * 3 * 3, '\0'));
  }
}

TEST_F(ImagingFileFormats, FailedSavesLeaveNoPartialFile) {
  TImage gray;
  ASSERT_TRUE(CreateImage(4, 4, ifGray8, gray));
  TTestFileFormat* format = rtl::Create<TTestFileFormat>();
  const std::string keep = FDir / "keep.tst", fresh = FDir / "fresh.tst";
  testsupport::WriteFileBytes(keep, "old contents");
  const TDynImageDataArray images{gray};

  EXPECT_THROW(format->SaveToFile(keep, images, true), EImagingError);
  format->FailWith = 2;
  EXPECT_FALSE(format->SaveToFile(keep, images, true));
  EXPECT_FALSE(format->SaveToFile(fresh, images, true));
  EXPECT_EQ(testsupport::ReadFileBytes(keep), "old contents");
  EXPECT_EQ(ListFolder(FDir.Path()), "keep.tst ");
  format->FailWith = 0;
  EXPECT_TRUE(format->SaveToFile(keep, images, true));
  EXPECT_EQ(testsupport::ReadFileBytes(keep), "partial");

  // Numbered files, one an image: a failed save of the second leaves its
  // older file whole; the first one's save stands.
  const std::string first = FDir / "frames000.tst", second = FDir / "frames001.tst";
  testsupport::WriteFileBytes(first, "old first");
  testsupport::WriteFileBytes(second, "old second");
  const TDynImageDataArray two{gray, gray};
  format->FailFrom = 1;
  for (const Integer failWith : {1, 2}) {
    SCOPED_TRACE(failWith == 1 ? "raised" : "refused");
    format->FailWith = failWith;
    if (failWith == 1) EXPECT_THROW(format->SaveToFile(FDir / "frames.tst", two, false), EImagingError);
    else EXPECT_FALSE(format->SaveToFile(FDir / "frames.tst", two, false));
    EXPECT_EQ(testsupport::ReadFileBytes(first), "partial");
    EXPECT_EQ(testsupport::ReadFileBytes(second), "old second");
    EXPECT_EQ(ListFolder(FDir.Path()), "frames000.tst frames001.tst keep.tst ");
  }
  std::filesystem::remove(first);
  std::filesystem::remove(second);
  format->Free();

  // A real save that meets a full disk.
  TImage noisy;
  MakeImage(noisy, 256, 256);
  const std::string tile = FDir / "tile.jpg";
  testsupport::WriteFileBytes(tile, "previous tile");
  {
    testsupport::FileSizeLimit limit(4000);
    EXPECT_THROW(WriteImageFile(tile, noisy), rtl::Exception);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(tile), "previous tile");
  EXPECT_EQ(ListFolder(FDir.Path()), "keep.tst tile.jpg ");
}

// A save into a stream that cannot take every byte fails, whichever codec
// writes: one whose writes fall short, and one whose bytes all wait in the
// file stream's buffer until the save ends.
TEST_F(ImagingFileFormats, ASaveIntoAStreamThatCannotTakeItsBytesFails) {
  TImage small, large;
  MakeImage(small, 24, 16);
  MakeImage(large, 256, 256);
  const struct {
    const char* ext;
    const TImageData* image;
  } cases[] = {{"jpg", &small}, {"jpg", &large}, {"bmp", &large}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.image->Width));
    const std::string path = FDir / (std::string("full.") + c.ext);
    testsupport::FileSizeLimit limit(500);
    rtl::TFileStream* stream = rtl::Create<rtl::TFileStream>(path, rtl::fmCreate);
    EXPECT_THROW(WriteImageStream(c.ext, stream, *c.image), rtl::Exception);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_NO_THROW(stream->Free());
  }
}

// A save replaces the file the name leads to as a save in place would: a
// private file stays private, a link stays a link to the file that gets
// the data, and a device behind a link is written, never replaced.
TEST_F(ImagingFileFormats, SavesKeepTheTargetsModeAndLinks) {
  TImage image;
  MakeImage(image, 8, 8);
  struct stat st {};
  const std::string secret = FDir / "secret.jpg";
  testsupport::WriteFileBytes(secret, "old");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  ASSERT_TRUE(WriteImageFile(secret, image));
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string real = FDir / "real.bmp", link = FDir / "link.bmp";
  testsupport::WriteFileBytes(real, "old");
  ASSERT_EQ(::symlink("real.bmp", link.c_str()), 0);
  ASSERT_TRUE(WriteImageFile(link, image));
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testsupport::ReadFileBytes(real).substr(0, 2), "BM");

  const std::string device = FDir / "null.bmp";
  ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
  ASSERT_TRUE(WriteImageFile(device, image));
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(ListFolder(FDir.Path()), "link.bmp null.bmp real.bmp secret.jpg ");
}

// A multi-image format names the images a save wrote: all of them, or the
// first alone; what it wrote loads back as that many.
TEST_F(ImagingFileFormats, AMultiImageSaveNamesTheImagesItWrote) {
  TImageFileFormat* gif = FindFormatByExtension("gif");
  ASSERT_NE(gif, nullptr);
  ASSERT_TRUE(gif->IsMultiImage());
  TDynImageDataArray images(3);
  for (TImageData& i : images) ASSERT_TRUE(CreateImage(8, 6, ifA8R8G8B8, i));
  std::vector<char> block(1 << 16);
  for (const bool onlyFirst : {false, true}) {
    SCOPED_TRACE(onlyFirst ? "the first" : "all");
    Integer size = Integer(block.size());
    ASSERT_TRUE(gif->SaveToMemory(block.data(), size, images, onlyFirst));
    EXPECT_EQ(gif->FirstSaveIndex(), 0);
    EXPECT_EQ(gif->LastSaveIndex(), onlyFirst ? 0 : 2);
    TDynImageDataArray back;
    ASSERT_TRUE(gif->LoadFromMemory(block.data(), size, back, false));
    EXPECT_EQ(back.size(), onlyFirst ? 1u : 3u);
    FreeImagesInArray(back);
  }
  FreeImagesInArray(images);
}

TEST_F(ImagingFileFormats, OverrideFormats) {
  TImage image;
  MakeImage(image);
  // Saving with the save override Gray8 writes a grayscale JPEG.
  ASSERT_TRUE(SetImagingOption(ImagingSaveOverrideFormat, ifGray8));
  ASSERT_TRUE(WriteImageFile(FDir / "gray.jpg", image));
  ASSERT_TRUE(SetImagingOption(ImagingSaveOverrideFormat, 0));
  ASSERT_TRUE(test::Djpeg("-pnm -outfile " + FDir / "gray.pnm" + " " + FDir / "gray.jpg"));
  EXPECT_EQ(test::ReadPnm(FDir / "gray.pnm").Channels, 1);
  EXPECT_EQ(image.Format, ifR8G8B8);  // the caller's image is not touched

  // Loading with the load override R8G8B8 turns that file into colour.
  ASSERT_TRUE(SetImagingOption(ImagingLoadOverrideFormat, ifR8G8B8));
  TImage loaded;
  ASSERT_TRUE(ReadImageFile(FDir / "gray.jpg", loaded));
  EXPECT_EQ(loaded.Format, ifR8G8B8);
}

TEST_F(ImagingFileFormats, StreamsAndMemoryBlocks) {
  TImage image;
  MakeImage(image, 7, 5);
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  stream->WriteBuffer("head", 4);
  ASSERT_TRUE(WriteImageStream("bmp", stream, image));
  EXPECT_FALSE(WriteImageStream("nothing", stream, image));
  stream->SetPosition(4);
  TImage loaded;
  ASSERT_TRUE(ReadImageStream(stream, loaded));
  EXPECT_EQ(std::memcmp(loaded.Bits, image.Bits, size_t(image.Size)), 0);
  EXPECT_EQ(stream->Position(), stream->Size());
  try {
    ReadImageStream(stream, loaded);
    ADD_FAILURE() << "no error";
  } catch (const EImagingError& e) {
    EXPECT_EQ(std::string(e.what()), "Input stream has no data. Check Position property.");
  }

  // A damaged stream (the bitmap cut short): the position goes back to
  // where the load started.
  stream->SetSize(4 + 54 + 50);
  stream->SetPosition(4);
  TDynImageDataArray images;
  EXPECT_THROW(FindFormatByExtension("bmp")->LoadFromStream(stream, images), EImagingError);
  EXPECT_EQ(stream->Position(), 4);
  EXPECT_TRUE(images.empty());
  stream->Free();

  // A memory block: written, detected and read back; too small a block is
  // an error, never a cut-off file reported as written.
  std::string block(4096, '\0');
  Integer size = Integer(block.size());
  ASSERT_TRUE(WriteImageMemory("bmp", block.data(), size, image));
  EXPECT_EQ(size, 54 + 5 * 24);
  EXPECT_EQ(DetectFormatOfMemory(block.data(), size), "bmp");
  TImage fromMemory;
  ASSERT_TRUE(ReadImageMemory(block.data(), size, fromMemory));
  EXPECT_EQ(std::memcmp(fromMemory.Bits, image.Bits, size_t(image.Size)), 0);
  Integer small = 100;
  EXPECT_THROW(WriteImageMemory("bmp", block.data(), small, image), EImagingError);
}

// Where a load leaves a stream: after what it read when it loads, never
// past the stream's end (a PNG whose last chunk announces 256 MiB more than
// there is); where it started when it fails, by raising or by answering
// false (a GIF without frames, an MNG without any).
TEST_F(ImagingFileFormats, ALoadLeavesTheStreamWhereItPromises) {
  TImage image;
  MakeImage(image, 3, 2);
  std::string png = test::SaveToBytes("png", image);
  ASSERT_EQ(png.substr(png.size() - 8, 4), "IEND");
  png.resize(png.size() - 12);
  png += std::string("\x10\x00\x00\x00", 4) + "teSt" + "some bytes";
  const std::string gif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  const std::string mng = std::string("\x8AMNG\r\n\x1A\n", 8) + std::string("\x00\x00\x00\x1C", 4) + "MHDR" +
                          std::string(28, '\0') + "crc!" + std::string("\x00\x00\x00\x00", 4) + "MEND" + "crc!";
  const struct {
    const char* Name;
    std::string Ext, Bytes;
    bool Loads;
  } cases[] = {{"PNG", "png", png, true}, {"GIF", "gif", gif, false}, {"MNG", "mng", mng, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
    rtl::TFinally freed([stream] { stream->Free(); });
    stream->WriteBuffer("head", 4);
    stream->WriteBuffer(c.Bytes.data(), Integer(c.Bytes.size()));
    stream->SetPosition(4);
    TDynImageDataArray images;
    rtl::TFinally imagesFreed([&images] { FreeImagesInArray(images); });
    bool loaded = false;
    try {
      loaded = FindFormatByExtension(c.Ext)->LoadFromStream(stream, images);
    } catch (const EImagingError&) {
    }
    EXPECT_EQ(loaded, c.Loads);
    EXPECT_EQ(stream->Position(), c.Loads ? stream->Size() : 4);
  }
}

TEST_F(ImagingFileFormats, WorkerThreadsSaveWithTheirOwnOptions) {
  TImage image;
  MakeImage(image, 32, 32);
  const std::string ppm = FDir / "in.ppm";
  test::WritePnm(ppm, test::PnmOf(image));
  ASSERT_TRUE(test::Cjpeg("-quality 30 -baseline -outfile " + FDir / "q30.jpg" + " " + ppm));
  ASSERT_TRUE(SetImagingOption(ImagingJpegQuality, 75));

  std::unique_ptr<TImagingContext> context = ImagingContext().CopyForThread();
  std::thread worker([&] {
    SetThreadImagingContext(context.get());
    EXPECT_EQ(GetImagingOption(ImagingJpegQuality), 75);
    SetImagingOption(ImagingJpegQuality, 30);
    EXPECT_TRUE(WriteImageFile(FDir / "worker.jpg", image));
    SetThreadImagingContext(nullptr);
  });
  worker.join();
  EXPECT_EQ(GetImagingOption(ImagingJpegQuality), 75);
  EXPECT_EQ(testsupport::ReadFileBytes(FDir / "worker.jpg"),
            testsupport::ReadFileBytes(FDir / "q30.jpg"));
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

TEST_F(ImagingFileFormats, FirstImageOnlyGivesOneImageInEveryMultiImageFormat) {
  // A three-frame GIF and MNG, a six-face cube map and animated PNGs (the
  // default image one of the frames, or apart from them): all of them, or
  // the first alone when only that is asked (as a multi-page TIFF does).
  const struct {
    const char* File;
    size_t All;
  } cases[] = {{"gif-corpus/three-frames.gif", 3},
               {"mng-corpus/three-frames.mng", 3},
               {"dds-corpus/cube-map-six-faces.dds", 6},
               {"png-corpus/apng-four-frames-at-offsets.png", 4},
               {"png-corpus/apng-default-apart.png", 1},
               {"png-corpus/apng-dispose-blend.png", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string bytes = testsupport::ReadFileBytes(std::string(TESSELOR_SOURCE_DIR) + "/tests/fuzz/imaging/" + c.File);
    TImageFileFormat* format = FindFormatByFileName(c.File);
    ASSERT_NE(format, nullptr);
    TDynImageDataArray all, first;
    ASSERT_TRUE(format->LoadFromMemory(bytes.data(), Integer(bytes.size()), all));
    ASSERT_TRUE(format->LoadFromMemory(bytes.data(), Integer(bytes.size()), first, true));
    EXPECT_EQ(all.size(), c.All);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Width, all[0].Width);
    EXPECT_EQ(first[0].Height, all[0].Height);
    EXPECT_EQ(first[0].Size, all[0].Size);
    EXPECT_EQ(std::memcmp(first[0].Bits, all[0].Bits, size_t(all[0].Size)), 0);
    FreeImagesInArray(all);
    FreeImagesInArray(first);
  }
}


TEST_F(ImagingFileFormats, WritersRefuseSizesTheirFormatsCannotHold) {
  // The sides a format holds: the 16-bit fields of GIF and Targa, libjpeg's
  // limit for JPEG (and for a JNG's JPEG data), and the documented limits
  // of Photoshop documents. One pixel more raises and leaves no file; the
  // largest side saves, and netpbm reads the file at that size where it
  // reads the format (ImageMagick's policy stops at 16,384 pixels).
  const struct {
    const char* Ext;
    Integer Largest;
    const char* Netpbm;  // the reader into a netpbm stream, or none
  } cases[] = {{"gif", 65535, "giftopnm"}, {"tga", 65535, "tgatoppm"}, {"jpg", 65500, "jpegtopnm"},
               {"jng", 65500, nullptr},    {"psd", 30000, nullptr},    {"psb", 300000, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ext);
    for (const bool wide : {true, false}) {
      TImage over;
      ASSERT_TRUE(CreateImage(wide ? c.Largest + 1 : 1, wide ? 1 : c.Largest + 1, ifGray8, over));
      const std::string path = FDir / (std::string("over.") + c.Ext);
      EXPECT_THROW(WriteImageFile(path, over), EImagingError);
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    TImage largest;
    ASSERT_TRUE(CreateImage(c.Largest, 2, ifGray8, largest));
    const std::string path = FDir / (std::string("largest.") + c.Ext);
    ASSERT_TRUE(WriteImageFile(path, largest));
    if (c.Netpbm) {
      const std::string pnm = FDir / "largest.pnm";
      ASSERT_TRUE(test::Netpbm(c.Netpbm, path + " > " + pnm + " 2>/dev/null"));
      const test::TPnm back = test::ReadPnm(pnm);
      EXPECT_EQ(back.Width, c.Largest);
      EXPECT_EQ(back.Height, 2);
    } else {
      TImage back;
      ASSERT_TRUE(ReadImageFile(path, back));
      EXPECT_EQ(back.Width, c.Largest);
      EXPECT_EQ(back.Height, 2);
    }
  }

  // A PNG of 65600 x 2 and a frameless MNG of 8 x 393216 saved as GIF came
  // back 64 x 2 and with a height of 0.
  for (const char* file : {"png-corpus/wide-65600x2.png", "mng-corpus/frameless-8x393216.mng"}) {
    SCOPED_TRACE(file);
    TImage image;
    ASSERT_TRUE(ReadImageFile(std::string(TESSELOR_SOURCE_DIR) + "/tests/fuzz/imaging/" + file, image));
    auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
    EXPECT_THROW(WriteImageStream("gif", stream.get(), image), EImagingError);
  }
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

// Every format that saves, saved twice into one stream after a few bytes
// of something else and followed by more: each image reads back from where
// it starts as it reads from a block of its own, and leaves the stream just
// after its own bytes, where the next one starts.
TEST_F(ImagingFileFormats, ImagesSavedOneAfterAnotherInAStreamReadBackInTurn) {
  TImage first, second;
  MakeImage(first, 13, 7);
  MakeImage(second, 9, 11);
  for (Integer i = 0; i < second.Size; ++i) second.Data()[i] = Byte(255 - second.Data()[i]);
  for (Integer f = 0; f < FileFormatCount(); ++f) {
    TImageFileFormat* format = FileFormatAt(f);
    if (!format->CanSave() || !format->CanLoad()) continue;
    const std::string ext = format->FirstExtension();
    SCOPED_TRACE(ext);
    // A format that fails returns from here, and the next one is tried.
    [&] {
    auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
    stream->WriteBuffer("head", 4);
    ASSERT_TRUE(WriteImageStream(ext, stream.get(), first));
    const Int64 firstEnd = stream->Position();
    ASSERT_TRUE(WriteImageStream(ext, stream.get(), second));
    const Int64 secondEnd = stream->Position();
    stream->WriteBuffer("tail bytes", 10);
    const char* all = static_cast<const char*>(stream->Memory());
    const std::string own[] = {std::string(all + 4, size_t(firstEnd - 4)),
                               std::string(all + firstEnd, size_t(secondEnd - firstEnd))};
    const Int64 ends[] = {firstEnd, secondEnd};
    stream->SetPosition(4);
    for (int k = 0; k < 2; ++k) {
      TImage fromStream, alone;
      ASSERT_TRUE(ReadImageStream(stream.get(), fromStream)) << k;
      EXPECT_EQ(stream->Position(), ends[k]) << k;
      ASSERT_TRUE(ReadImageMemory(own[k].data(), Integer(own[k].size()), alone)) << k;
      ASSERT_EQ(fromStream.Format, alone.Format) << k;
      ASSERT_EQ(fromStream.Size, alone.Size) << k;
      EXPECT_EQ(std::memcmp(fromStream.Bits, alone.Bits, size_t(alone.Size)), 0) << k;
      stream->SetPosition(ends[k]);
    }
    // A file of two images, read whole or only its first image, leaves the
    // stream at its end all the same.
    if (!format->IsMultiImage()) return;
    TDynImageDataArray pair(2), loaded;
    rtl::TFinally release([&] {
      FreeImagesInArray(pair);
      FreeImagesInArray(loaded);
    });
    ASSERT_TRUE(CloneImage(first, pair[0]));
    ASSERT_TRUE(CloneImage(second, pair[1]));
    auto both = rtl::CreateOwned<rtl::TMemoryStream>();
    both->WriteBuffer("head", 4);
    ASSERT_TRUE(format->SaveToStream(both.get(), pair));
    const Int64 end = both->Position();
    both->WriteBuffer("tail bytes", 10);
    for (const bool onlyFirst : {false, true}) {
      both->SetPosition(4);
      FreeImagesInArray(loaded);
      ASSERT_TRUE(format->LoadFromStream(both.get(), loaded, onlyFirst));
      EXPECT_EQ(loaded.size(), onlyFirst ? 1u : 2u) << onlyFirst;
      EXPECT_EQ(both->Position(), end) << onlyFirst;
    }
    }();
  }
}

}  // namespace
}  // namespace imaging
