// Every file format of the imaging library: its registered object loads
// each file into the array that held the file before, and gives what a
// fresh object of its class gives into an empty array; the whole-library
// load into one image record does the same. The files are the tools' and,
// for formats that save, the library's own writer's.
#include <gtest/gtest.h>

#include "imaging/Imaging.h"
#include "platform/rtl/Scope.h"
#include "tests/reuse/ReuseSupport.h"

namespace {

using namespace imaging;
using reuse::TFile;
using reuse::TOutcome;

// An object of the registered format's class made for one load; the
// options the library binds to its fields go back to the registered
// object's when it is freed.
class TFreshFormat {
 public:
  explicit TFreshFormat(TImageFileFormat* Registered)
      : FOptions(ImagingContext().Options),
        FFormat(static_cast<TImageFileFormat*>(Registered->ClassType()->NewInstance(nullptr))) {}
  ~TFreshFormat() {
    FFormat.reset();
    ImagingContext().Options = FOptions;
  }
  TImageFileFormat* operator->() const { return FFormat.get(); }
  TImageFileFormat* get() const { return FFormat.get(); }

 private:
  TOptionArray FOptions;
  rtl::TOwnedPtr<TImageFileFormat> FFormat;
};

TOutcome Load(TImageFileFormat* Format, const TFile& File, TDynImageDataArray& Images) {
  Boolean loaded = false;
  TOutcome outcome = reuse::Guarded(
      [&] { loaded = Format->LoadFromMemory(File.Bytes.data(), Integer(File.Bytes.size()), Images); },
      [&] { return reuse::ImagesOutcome(Images, Format->Metadata()); });
  if (!loaded) outcome.Summary = "not loaded; " + outcome.Summary;
  return outcome;
}

TOutcome FreshLoad(TImageFileFormat* Registered, const TFile& File) {
  TFreshFormat format(Registered);
  TDynImageDataArray images;
  const TOutcome outcome = Load(format.get(), File, images);
  FreeImagesInArray(images);
  return outcome;
}

// What the library's own writer makes of the fresh load of each file it
// loads.
void AddOwnFiles(TImageFileFormat* Registered, const std::string& Ext, reuse::TCorpus& Corpus) {
  const std::vector<TFile> tools = Corpus.Files(Ext);
  for (const TFile& file : tools) {
    TFreshFormat format(Registered);
    TDynImageDataArray images;
    // What the format refuses to load the pairs judge already.
    try {
      if (!format->LoadFromMemory(file.Bytes.data(), Integer(file.Bytes.size()), images)) continue;
    } catch (const rtl::Exception&) {
      FreeImagesInArray(images);
      continue;
    }
    size_t size = 65536;
    for (const TImageData& image : images) size += size_t(image.Size) * 4;
    std::string block(size, '\0');
    Integer written = Integer(block.size());
    Boolean saved = false;
    try {
      saved = format->SaveToMemory(block.data(), written, images);
      EXPECT_TRUE(saved) << "the library does not save what it loaded from " << file.Name;
    } catch (const rtl::Exception& e) {
      ADD_FAILURE() << "the library does not save what it loaded from " << file.Name << ": " << e.Message;
    }
    block.resize(saved ? size_t(written) : 0);
    FreeImagesInArray(images);
    if (!block.empty()) Corpus.Add(Ext, {Ext + "/own-" + file.Name.substr(Ext.size() + 1), block});
  }
}

class FileFormatReuse : public testing::TestWithParam<std::string> {};

TEST_P(FileFormatReuse, LoadsEachFileAsAFreshObject) {
  const std::string ext = GetParam();
  reuse::TCorpus corpus({ext});
  TImageFileFormat* registered = FindFormatByExtension(ext);
  ASSERT_TRUE(registered) << "no format loads ." << ext;
  if (registered->CanSave()) AddOwnFiles(registered, ext, corpus);
  const std::vector<TFile>& files = corpus.Files(ext);

  reuse::SweepPairs(
      std::string(registered->ClassName()), files, [&](const TFile& B) { return FreshLoad(registered, B); },
      [&](const TFile& A, const TFile& B) {
        TDynImageDataArray images;
        Load(registered, A, images);
        const TOutcome outcome = Load(registered, B, images);
        FreeImagesInArray(images);
        return outcome;
      });

  // One record through the library's detection: the first image.
  auto read = [](const TFile& File, TImageData& Image) {
    Boolean loaded = false;
    TOutcome outcome = reuse::Guarded(
        [&] { loaded = ReadImageMemory(File.Bytes.data(), Integer(File.Bytes.size()), Image); },
        [&] { return reuse::ImagesOutcome({Image}); });
    if (!loaded) outcome.Summary = "not loaded; " + outcome.Summary;
    return outcome;
  };
  reuse::SweepPairs(
      "ReadImageMemory", files,
      [&](const TFile& B) {
        TImageData image{};
        const TOutcome outcome = read(B, image);
        ReleaseImage(image);
        return outcome;
      },
      [&](const TFile& A, const TFile& B) {
        TImageData image{};
        read(A, image);
        const TOutcome outcome = read(B, image);
        ReleaseImage(image);
        return outcome;
      });
}

INSTANTIATE_TEST_SUITE_P(reuse, FileFormatReuse, testing::ValuesIn(reuse::CorpusExtensions()),
                         [](const testing::TestParamInfo<std::string>& Info) { return Info.param; });

}  // namespace
