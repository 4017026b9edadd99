// The imaging sweep over what saving rests on and the library's state:
// every writer making every data format savable (its conversion for saving)
// and writing it, on images 1 x 1, N x 1, 1 x N and huge, on records of no
// image and under the save-override option; records and arrays of records
// (ZeroImage, TestImagesInArray, FreeImagesInArray, ImageInfoText); the
// physical pixel size at the float type's extremes, stored and saved; the
// canvas's colour translation; and contexts copied for other threads. Each
// call must return or refuse with the library's error, and what it leaves
// must be sound: a savable image is valid and supported, its source is
// unchanged, a copied context leaves the GUI thread's state alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "imaging/ImagingCanvases.h"
#include "imaging_sweep/ImagingSweepSupport.h"
#include "platform/rtl/Streams.h"

namespace imaging::sweep {
namespace {

using test::TImage;

class SavingSweepShard : public testing::TestWithParam<Integer> {};

INSTANTIATE_TEST_SUITE_P(Formats, SavingSweepShard, testing::Range(0, Shards));

std::vector<TImageFileFormat*> Writers() {
  std::vector<TImageFileFormat*> writers;
  for (Integer i = 0; i < FileFormatCount(); ++i)
    if (FileFormatAt(i)->CanSave()) writers.push_back(FileFormatAt(i));
  return writers;
}

// Saved into a memory stream and, when saved, loaded back by the same
// format; both must return or refuse with the library's error.
void SaveAndLoad(TImageFileFormat* Format, const TImageData& Image, const std::string& What) {
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  TDynImageDataArray one{Image};
  bool saved = false;
  Sound([&] { saved = Format->SaveToStream(stream, one, true); }, [&] { return "save " + What; });
  if (saved) {
    stream->SetPosition(0);
    TDynImageDataArray back;
    Sound([&] { Format->LoadFromStream(stream, back); }, [&] { return "load " + What; });
    EXPECT_TRUE(back.empty() || TestImagesInArray(back)) << What;
    FreeImagesInArray(back);
  }
  stream->Free();
}

// MakeSavable of Image by Format: when it says yes the savable image is
// valid and supported, shares the pixels exactly when MustFree is false,
// and the source is as it was.
void CheckSavable(TImageFileFormat* Format, const TImageData& Image, const std::string& What, bool Save) {
  const TSnapshot before(Image);
  TImageData savable{};
  Boolean mustFree = false, made = false;
  ASSERT_TRUE(Sound([&] { made = Format->MakeSavable(Image, savable, mustFree); },
                    [&] { return "MakeSavable " + What; }));
  ASSERT_TRUE(before.Same(Image)) << What << ": MakeSavable changed its source";
  if (!made) {
    const TImageData zero{};
    EXPECT_EQ(std::memcmp(&savable, &zero, sizeof zero), 0) << What << ": refused, with a record left";
    return;
  }
  EXPECT_TRUE(IsImageValid(Image)) << What << ": made savable from no image";
  ASSERT_TRUE(IsImageValid(savable)) << What;
  EXPECT_TRUE(Format->IsImageSupported(savable)) << What << " gave " << Name(savable.Format);
  EXPECT_EQ(mustFree, savable.Bits != Image.Bits) << What;
  if (Save) SaveAndLoad(Format, Image, What);
  if (mustFree) ReleaseImage(savable);
}

// ---------------------------------------------------------------------------
// Every writer on every format, as it stands and under the save-override
// option; and on records of no image of the format.

TEST_P(SavingSweepShard, EveryWriterOnEveryFormat) {
  const std::vector<TImageFileFormat*> writers = Writers();
  ASSERT_FALSE(writers.empty());
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TSize size : Sizes) {
      SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
      TImage image;
      ASSERT_TRUE(MakePatterned(size.Width, size.Height, f, uint32_t(f) * 3, image));
      for (TImageFileFormat* writer : writers) {
        const std::string what = writer->FirstExtension();
        CheckSavable(writer, image, what, true);
        ASSERT_TRUE(PushOptions());
        for (Integer override : {Lo, -1, Integer(ifIndex8), Integer(ifR32F), Integer(ifDXT5), Integer(ifBinary),
                                 Integer(ifA16Gray16), 256, Hi}) {
          SetImagingOption(ImagingSaveOverrideFormat, override);
          CheckSavable(writer, image, what + " override " + std::to_string(override), false);
        }
        PopOptions();
      }
    }
  // Records of no image.
  for (TImageDataFormat f : FormatsOfShard(GetParam()))
    for (const TImageData& record : {TImageData{0, 0, f, 0, nullptr, nullptr}, TImageData{5, 3, f, 0, nullptr, nullptr},
                                     TImageData{Lo, Hi, f, Hi, nullptr, nullptr}})
      for (TImageFileFormat* writer : writers) {
        CheckSavable(writer, record, writer->FirstExtension() + " of no image of " + Name(f), true);
        TDynImageDataArray one{record};
        bool saved = false;
        rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
        Sound([&] { saved = writer->SaveToStream(stream, one); },
              [&] { return "save of no image " + writer->FirstExtension(); });
        EXPECT_FALSE(saved) << writer->FirstExtension() << " saved no image of " << Name(f);
        stream->Free();
      }
}

// A row and a column past 65536 pixels, made savable and saved by every
// writer (each refuses what its format cannot hold, with its error); one
// test a format, as the JPEG 2000 coder takes its time.
class HugeSavingSweep : public testing::TestWithParam<TImageDataFormat> {};

INSTANTIATE_TEST_SUITE_P(Formats, HugeSavingSweep,
                         testing::Values(ifA8R8G8B8, ifIndex8, ifA16Gray16, ifA32R32G32B32F, ifDXT1, ifBinary));

TEST_P(HugeSavingSweep, EveryWriter) {
  const TImageDataFormat f = GetParam();
  for (const TSize size : {TSize{70000, 1}, TSize{1, 70000}}) {
    SCOPED_TRACE(Name(f) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
    TImage image;
    ASSERT_TRUE(MakePatterned(size.Width, size.Height, f, 41, image));
    for (TImageFileFormat* writer : Writers()) CheckSavable(writer, image, writer->FirstExtension(), true);
  }
}

// ---------------------------------------------------------------------------
// Records and arrays of records.

std::vector<TImageData> Records() {
  std::vector<TImageData> records = {TImageData{}};
  for (TImageDataFormat f : {Lo, -1, 0, 1, 236, 255, 256, Hi})
    records.push_back(TImageData{Lo, Hi, f, Hi, nullptr, nullptr});
  for (TImageDataFormat f : KnownFormats())
    for (const TImageData& r : {TImageData{0, 0, f, 0, nullptr, nullptr}, TImageData{-1, -1, f, -1, nullptr, nullptr},
                                TImageData{Hi, Hi, f, Hi, nullptr, nullptr}, TImageData{Lo, Lo, f, Lo, nullptr, nullptr}})
      records.push_back(r);
  return records;
}

TEST(SavingSweep, RecordsAndArraysOfRecords) {
  // Text describing any record, image or not.
  for (const TImageData& record : Records()) {
    std::string text;
    ASSERT_TRUE(Sound([&] { text = ImageInfoText(record); }, [&] { return "ImageInfoText of " + Name(record.Format); }));
    EXPECT_NE(text.find("Width = " + std::to_string(record.Width) + "px"), std::string::npos) << text;
    EXPECT_NE(text.find("Format = " + GetDataFormatName(record.Format)), std::string::npos) << text;
    TImageData zeroed = record;
    ZeroImage(zeroed);
    const TImageData zero{};
    EXPECT_EQ(std::memcmp(&zeroed, &zero, sizeof zero), 0);
  }
  for (TImageDataFormat f : KnownFormats())
    for (const TSize size : {Sizes[0], Sizes[1], Sizes[2], TSize{70000, 1}}) {
      TImage image;
      ASSERT_TRUE(MakePatterned(size.Width, size.Height, f, 5, image));
      const std::string text = ImageInfoText(image);
      EXPECT_NE(text.find(image.Size > 8192 ? " KiB" : " B"), std::string::npos) << text;
    }

  // Arrays: empty, of images, of records of no image, mixed; freeing
  // releases the images and empties the array, whatever it holds.
  TDynImageDataArray empty;
  EXPECT_FALSE(TestImagesInArray(empty));
  FreeImagesInArray(empty);
  EXPECT_TRUE(empty.empty());
  for (const TImageData& record : Records()) {
    TDynImageDataArray images(3);
    for (TImageData& image : images) ASSERT_TRUE(MakePatterned(2, 2, ifA8R8G8B8, 3, image));
    EXPECT_TRUE(TestImagesInArray(images));
    for (size_t at = 0; at < 3; ++at) {
      TDynImageDataArray mixed;
      for (size_t i = 0; i < 3; ++i) {
        TImageData copy{};
        if (i == at) copy = record;
        else ASSERT_TRUE(CloneImage(images[i], copy));
        mixed.push_back(copy);
      }
      bool valid = true;
      ASSERT_TRUE(Sound([&] { valid = TestImagesInArray(mixed); }, [] { return std::string("TestImagesInArray"); }));
      EXPECT_FALSE(valid) << Name(record.Format);
      ASSERT_TRUE(Sound([&] { FreeImagesInArray(mixed); }, [] { return std::string("FreeImagesInArray"); }));
      EXPECT_TRUE(mixed.empty());
    }
    FreeImagesInArray(images);
    EXPECT_TRUE(images.empty());
  }
  TDynImageDataArray many(100000);
  EXPECT_FALSE(TestImagesInArray(many));
  FreeImagesInArray(many);
  EXPECT_TRUE(many.empty());
}

// ---------------------------------------------------------------------------
// The physical pixel size at the float type's extremes, in every unit, for
// any image index: what is read back is a usable size or nothing, and every
// writer saves a picture with it (or refuses with its error).

TEST(SavingSweep, PhysicalPixelSizes) {
  const float values[] = {0.0f, -0.0f, -1.0f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(), 1e-30f, 1.0f, 84.6666f, 1e30f,
                          std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  const Integer units[] = {Lo, -1, ruSizeInMicroMeters, ruDpi, ruDpm, ruDpcm, 4, Hi};
  TMetadata* metadata = rtl::Create<TMetadata>();
  for (Integer unit : units)
    for (float x : values)
      for (float y : {x, 300.0f})
        for (Integer index : {Lo, -1, 0, 1, Hi})
          for (Boolean forSaving : {false, true}) {
            const std::string what = "unit " + std::to_string(unit) + " size " + std::to_string(x) + "," +
                                     std::to_string(y) + " image " + std::to_string(index);
            ASSERT_TRUE(Sound([&] { metadata->SetPhysicalPixelSize(TResolutionUnit(unit), forSaving, x, y, index); },
                              [&] { return "SetPhysicalPixelSize " + what; }));
            for (Integer readUnit : units) {
              Single rx = 0, ry = 0;
              Boolean got = false;
              ASSERT_TRUE(Sound([&] {
                got = metadata->GetPhysicalPixelSize(TResolutionUnit(readUnit), rx, ry, forSaving, index);
              }, [&] { return "GetPhysicalPixelSize " + what; }));
              if (!got) {
                EXPECT_EQ(rx, -1) << what;
                EXPECT_EQ(ry, -1) << what;
              } else {
                EXPECT_FALSE(std::isnan(rx) || std::isnan(ry)) << what;
              }
            }
          }
  metadata->Free();

  // Saved with each writer: the size for saving in micrometres and in dots
  // per inch at each extreme.
  TImage image;
  ASSERT_TRUE(MakePatterned(3, 2, ifA8R8G8B8, 9, image));
  for (Integer unit : {Integer(ruSizeInMicroMeters), Integer(ruDpi)})
    for (float x : values) {
      GlobalMetadata()->ClearMetaItemsForSaving();
      GlobalMetadata()->SetPhysicalPixelSize(TResolutionUnit(unit), true, x, x);
      for (TImageFileFormat* writer : Writers())
        SaveAndLoad(writer, image, writer->FirstExtension() + " at " + std::to_string(x) + " in unit " +
                                       std::to_string(unit));
    }
  GlobalMetadata()->ClearMetaItemsForSaving();
}

// ---------------------------------------------------------------------------
// The canvas's translation of a float colour into the image's format: every
// format a canvas draws on, colours at the float type's extremes; it writes
// no more than one pixel, into the canvas's own buffer.

class TTranslatingCanvas : public TImagingCanvas {
 public:
  const void* Translate(const TPixelFloat& Color) { return TranslateColor(Color); }
  const Byte* Buffer() const { return FColorBuffer; }
};

TEST(SavingSweep, CanvasColourTranslation) {
  const float extremes[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min()};
  TTranslatingCanvas* canvas = rtl::Create<TTranslatingCanvas>();
  // Unbound: refused, never read through.
  EXPECT_FALSE(Sound([&] { canvas->Translate(TPixelFloat{}); }, [] { return std::string("unbound TranslateColor"); }));
  for (TImageDataFormat f : KnownFormats()) {
    if (f > 239 || !canvas->GetSupportedFormats().Contains(f)) continue;
    TImage image;
    ASSERT_TRUE(MakePatterned(1, 1, f, 13, image));
    canvas->Create(&image);
    const Integer bpp = GetFormatInfo(f)->BytesPerPixel;
    for (float a : extremes)
      for (float b : extremes) {
        const TPixelFloat color{a, b, a, b};
        const void* result = nullptr;
        ASSERT_TRUE(Sound([&] { result = canvas->Translate(color); }, [&] { return "TranslateColor " + Name(f); }));
        EXPECT_EQ(result, canvas->Buffer()) << Name(f);
        EXPECT_LE(bpp, 16) << Name(f);
      }
  }
  canvas->Free();
}

// ---------------------------------------------------------------------------
// Contexts copied for other threads: from the GUI thread's context with its
// options at their extremes and its stack full, and from a context with no
// options; used on a thread of their own at the extremes, they leave the
// GUI thread's options, stack and metadata alone.

TEST(SavingSweep, ContextsCopiedForThreads) {
  ASSERT_TRUE(PushOptions());
  const std::vector<Integer> ids = {Lo, -2, -1, 0, 10, 56, 70, 128, 129, 130, 131, 132, 255, 256, 300, Hi};
  const std::vector<Integer> values = {Lo, -1, 0, 1, 255, 256, Hi};
  for (Integer id : ids) SetImagingOption(id, Hi);
  std::vector<Integer> before;
  for (Integer id = -1; id <= 300; ++id) before.push_back(GetImagingOption(id));
  Integer pushed = 0;
  while (PushOptions()) ++pushed;
  const Integer position = MainImagingContext().OptionStack->Position();

  const TImagingContext empty;
  for (const TImagingContext* original : {static_cast<const TImagingContext*>(&MainImagingContext()), &empty}) {
    std::unique_ptr<TImagingContext> copy;
    ASSERT_TRUE(Sound([&] { copy = original->CopyForThread(); }, [] { return std::string("CopyForThread"); }));
    ASSERT_TRUE(copy);
    std::thread worker([&] {
      SetThreadImagingContext(copy.get());
      EXPECT_EQ(copy->OptionStack ? copy->OptionStack->Position() : -1, -1);
      for (Integer id : ids)
        for (Integer value : values) {
          SetImagingOption(id, value);
          GetImagingOption(id);
        }
      for (int i = 0; i < 10; ++i) PushOptions();
      for (int i = 0; i < 10; ++i) PopOptions();
      GlobalMetadata()->SetPhysicalPixelSize(ruDpi, true, 0.0f, -1.0f);
      GlobalMetadata()->SetMetaItemForSaving(SMetaFrameDelay, rtl::Variant(Lo));
      for (Int64 limit : {Int64(-1), Int64(0), Int64(Hi), std::numeric_limits<Int64>::max()}) {
        SetLoadMemoryLimit(limit);
        TImage image;
        EXPECT_TRUE(MakePatterned(2, 2, ifA8R8G8B8, 4, image));
        for (TImageFileFormat* writer : Writers())
          SaveAndLoad(writer, image, writer->FirstExtension() + " on a thread, limit " + std::to_string(limit));
      }
      SetThreadImagingContext(nullptr);
    });
    worker.join();
  }

  EXPECT_EQ(MainImagingContext().OptionStack->Position(), position);
  std::vector<Integer> after;
  for (Integer id = -1; id <= 300; ++id) after.push_back(GetImagingOption(id));
  EXPECT_EQ(after, before);
  EXPECT_FALSE(GlobalMetadata()->HasMetaItemForSaving(SMetaFrameDelay));
  for (Integer i = 0; i <= pushed; ++i) PopOptions();
}

}  // namespace
}  // namespace imaging::sweep
