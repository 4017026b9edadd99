// Every picture class loads each file into a picture that held another,
// and gives what a fresh picture gives: the same size, pixel format,
// palette, transparency, pixels and drawing, the same properties the
// class reads from the file, and for the classes that save, the same
// saved file.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "imaging/ImagingClasses.h"
#include "imaging/ImagingComponents.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "skin/engine/acPNG.h"
#include "tests/reuse/ReuseSupport.h"

namespace {

using reuse::TFile;
using reuse::TOutcome;

// Whatever is not a TGraphic is cast to TBaseImage unchecked, so a class added to the table must
// derive from one of the two.
void LoadInto(rtl::TPersistent* Picture, const TFile& File) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(File.Bytes.data(), rtl::NativeInt(File.Bytes.size()));
  // Writing left the position at the end; without the rewind the load would start past the file's
  // last byte.
  stream->SetPosition(0);
  if (auto* graphic = dynamic_cast<gui::TGraphic*>(Picture))
    graphic->LoadFromStream(stream.get());
  else
    static_cast<imaging::TBaseImage*>(Picture)->LoadFromStream(stream.get());
}

std::string SavedBy(gui::TGraphic* Graphic) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  Graphic->SaveToStream(stream.get());
  return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
}

// What a picture of each kind holds.
TOutcome Describe(rtl::TPersistent* Picture) {
  // The casts run from the special to the general: this class and TImagingGraphicForSave are
  // bitmaps too, and the plain TBitmap test placed first would take them and lose the header
  // properties and the saved file.
  if (auto* png = dynamic_cast<skin::TPNGGraphic*>(Picture)) {
    TOutcome outcome = reuse::BitmapOutcome(png);
    const skin::TPNGImageProperties& p = png->ImageProperties();
    std::ostringstream properties;
    properties << "; header " << int(p.Options) << " " << p.Width << "x" << p.Height << " scheme "
               << int(p.ColorScheme) << " bits " << int(p.BitsPerSample) << "/" << int(p.SamplesPerPixel) << "/"
               << int(p.BitsPerPixel) << " gamma " << p.FileGamma << " interlaced " << p.Interlaced << " alpha "
               << p.HasAlpha;
    outcome.Summary += properties.str();
    return outcome;
  }
  if (auto* forSave = dynamic_cast<imaging::TImagingGraphicForSave*>(Picture)) {
    TOutcome outcome = reuse::BitmapOutcome(forSave);
    // An empty picture is never saved, so its outcome is the summary alone.
    if (!forSave->Empty()) outcome.Data += SavedBy(forSave);
    return outcome;
  }
  if (auto* bitmap = dynamic_cast<gui::TBitmap*>(Picture)) return reuse::BitmapOutcome(bitmap);
  if (auto* jpeg = dynamic_cast<gui::TJPEGImage*>(Picture)) {
    TOutcome outcome;
    outcome.Summary = std::to_string(jpeg->Width()) + "x" + std::to_string(jpeg->Height()) +
                      (jpeg->Empty() ? " empty" : "");
    if (jpeg->Empty()) return outcome;
    const TOutcome pixels = reuse::BitmapOutcome(jpeg->Bitmap());
    outcome.Summary += "; bitmap " + pixels.Summary;
    // The three parts are joined without a separator, so a byte offset in a failure message counts
    // through the bitmap's bytes, then the saved file, then the drawing.
    outcome.Data = pixels.Data + SavedBy(jpeg) + reuse::DrawnBy(jpeg);
    return outcome;
  }
  // The cast is unchecked: whatever reaches this line must be a TSingleImage.
  auto* image = static_cast<imaging::TSingleImage*>(Picture);
  return reuse::ImagesOutcome({image->ImageData()});
}

struct TPictureClass {
  std::string Name;
  // Gives a new object at each call, which the caller owns; the test makes one for each load or
  // pair, so no pair sees what another left.
  std::function<rtl::TPersistent*()> Make;
  // The files it loads: one extension's, or "mixed" for the first two of
  // every extension.
  std::string Files;
};

void PrintTo(const TPictureClass& Class, std::ostream* Out) { *Out << Class.Name; }

template <class T>
TPictureClass Picture(const std::string& Name, const std::string& Files) {
  // "TImagingGraphic" and "png" give "TImagingGraphic_png". The test cuts the name at its first
  // underscore, so Name itself must hold none.
  return {Name + "_" + Files, [] { return static_cast<rtl::TPersistent*>(rtl::Create<T>()); }, Files};
}

std::vector<TPictureClass> PictureClasses() {
  using namespace imaging;
  std::vector<TPictureClass> classes = {
      Picture<gui::TBitmap>("TBitmap", "bmp"),
      Picture<gui::TJPEGImage>("TJPEGImage", "jpg"),
      Picture<skin::TPNGGraphic>("TPNGGraphic", "png"),
      Picture<TImagingBitmap>("TImagingBitmap", "bmp"),
      Picture<TImagingJpeg>("TImagingJpeg", "jpg"),
      Picture<TImagingPNG>("TImagingPNG", "png"),
      Picture<TImagingGIF>("TImagingGIF", "gif"),
      Picture<TImagingTarga>("TImagingTarga", "tga"),
      Picture<TImagingMNG>("TImagingMNG", "mng"),
      Picture<TImagingJNG>("TImagingJNG", "jng"),
      Picture<TImagingDDS>("TImagingDDS", "dds"),
      Picture<TSingleImage>("TSingleImage", "mixed"),
  };
  // With the 12 classes above, the 21 extensions and the mixed entry below, the suite has 34
  // parameters.
  for (const std::string& ext : reuse::CorpusExtensions()) classes.push_back(Picture<TImagingGraphic>("TImagingGraphic", ext));
  classes.push_back(Picture<TImagingGraphic>("TImagingGraphic", "mixed"));
  return classes;
}

class PictureReuse : public testing::TestWithParam<TPictureClass> {};

TEST_P(PictureReuse, LoadsEachFileAsAFreshPicture) {
  const TPictureClass& picture = GetParam();
  const bool mixed = picture.Files == "mixed";
  const reuse::TCorpus corpus(mixed ? reuse::CorpusExtensions() : std::vector<std::string>{picture.Files});
  std::vector<TFile> files;
  if (mixed) {
    // At most two files of each of the 21 extensions, so at most 42 files and 42 x 42 = 1764
    // ordered pairs; whole sets would make the square far larger.
    for (const std::string& ext : reuse::CorpusExtensions())
      for (size_t i = 0; i < 2 && i < corpus.Files(ext).size(); ++i) files.push_back(corpus.Files(ext)[i]);
  } else {
    files = corpus.Files(picture.Files);
  }
  // Describe runs only when the load raised nothing; otherwise the outcome is the error's text,
  // and a file that cannot be loaded must fail alike in a fresh and a reused picture.
  auto load = [&](rtl::TPersistent* Into, const TFile& File) {
    return reuse::Guarded([&] { LoadInto(Into, File); }, [&] { return Describe(Into); });
  };
  // "TImagingGraphic_png" becomes "TImagingGraphic": rows name the class, not the files it was
  // given.
  const std::string object = picture.Name.substr(0, picture.Name.find('_'));
  reuse::SweepPairs(
      object, files,
      [&](const TFile& B) {
        rtl::TOwnedPtr<rtl::TPersistent> fresh(picture.Make());
        return load(fresh.get(), B);
      },
      [&](const TFile& A, const TFile& B) {
        rtl::TOwnedPtr<rtl::TPersistent> again(picture.Make());
        // The outcome of A is dropped, but describing it matters: it reads the pixels, saves and
        // draws, and so makes the state the next load meets. If A raises, B is loaded all the
        // same, so a picture must also recover from a failed load.
        load(again.get(), A);
        return load(again.get(), B);
      });
}

// The test framework needs these names unique and made of letters, digits and underscores, which
// the class name, the underscore and the extension give.
INSTANTIATE_TEST_SUITE_P(reuse, PictureReuse, testing::ValuesIn(PictureClasses()),
                         [](const testing::TestParamInfo<TPictureClass>& Info) { return Info.param.Name; });

}  // namespace
