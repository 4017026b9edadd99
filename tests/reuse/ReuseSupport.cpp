/*
 * Makes a corpus of image files with an outside script, loads them in ordered pairs and reports
 * each pair whose second load differs from a fresh one. SweepPairs drives this through two
 * callbacks and knows nothing of the objects behind them. The callbacks build their results with
 * Guarded and the outcome functions, which flatten an object into a text and a string of bytes, so
 * that judging a pair is plain equality. Describing is not passive: reading a bitmap's pixels
 * changes what the next load finds in it.
 */
#include "tests/reuse/ReuseSupport.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <sstream>
#include <typeinfo>

#include "imaging/ImagingDds.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Variant.h"

namespace reuse {

std::string Difference(const TOutcome& Fresh, const TOutcome& Again) {
  std::ostringstream out;
  out << "fresh: " << Fresh.Summary << "\n  again: " << Again.Summary;
  // When only the summaries differ, the two lines above are the whole message.
  if (Fresh.Data != Again.Data) {
    size_t at = 0;
    while (at < Fresh.Data.size() && at < Again.Data.size() && Fresh.Data[at] == Again.Data[at]) ++at;
    out << "\n  data differ from byte " << at << " (" << Fresh.Data.size() << " and " << Again.Data.size()
        << " bytes)";
    // Both bytes exist only when neither string is the start of the other: "abc" against "abd"
    // parts at byte 2 and shows both values, "abc" against "abcde" parts at byte 3 and shows only
    // the sizes.
    if (at < Fresh.Data.size() && at < Again.Data.size()) {
      char text[64];
      // Through uint8_t first: where char is signed, a byte 0xFF would otherwise print as
      // 0xFFFFFFFF.
      std::snprintf(text, sizeof text, ": 0x%02X, again 0x%02X", unsigned(uint8_t(Fresh.Data[at])),
                    unsigned(uint8_t(Again.Data[at])));
      out << text;
    }
  }
  return out.str();
}

// If the tool does not run, the corpus stays empty, Files answers an empty list for each
// extension, and a sweep over it has no pairs.
TCorpus::TCorpus(const std::vector<std::string>& Extensions) {
  std::string args = std::string(TESSELOR_SOURCE_DIR) + "/tests/reuse/make_corpus.py " + FFolder.Path();
  for (const std::string& ext : Extensions) args += " " + ext;
  // Pillow and pypng are the system's Python modules.
  if (!testsupport::RunTool("/usr/bin/python3", "python3 python3-pil python3-png imagemagick netpbm libtiff-tools "
                            "libjpeg-turbo-progs libopenjp2-tools",
                            args))
    return;
  for (const std::string& ext : Extensions) {
    // The script leaves a folder for each extension with a files.txt naming one file a line. Its
    // order is the order of Files, and so decides which two files the mixed sets take.
    std::istringstream names(testsupport::ReadFileBytes(FFolder / (ext + "/files.txt")));
    for (std::string name; std::getline(names, name);)
      if (!name.empty())
        FFiles[ext].push_back({ext + "/" + name, testsupport::ReadFileBytes(FFolder / (ext + "/" + name))});
    EXPECT_FALSE(FFiles[ext].empty()) << "make_corpus.py made no ." << ext << " file";
  }
}

const std::vector<TFile>& TCorpus::Files(const std::string& Extension) const {
  // An unknown extension gets this shared empty list, so the returned reference is valid in either
  // case.
  static const std::vector<TFile> none;
  const auto found = FFiles.find(Extension);
  return found == FFiles.end() ? none : found->second;
}

const std::vector<std::string>& CorpusExtensions() {
  static const std::vector<std::string> extensions = {"bmp", "dds", "gif", "jpg", "jp2", "j2k", "png",
                                                      "mng", "jng", "pcx", "pbm", "pgm", "ppm", "pam",
                                                      "pfm", "psd", "psb", "hdr", "tga", "tif", "xpm"};
  return extensions;
}

namespace {

bool Matches(const std::string& Pattern, const std::string& Value) { return Pattern == "*" || Pattern == Value; }

}  // namespace

void SweepPairs(const std::string& Object, const std::vector<TFile>& Files,
                const std::function<TOutcome(const TFile&)>& Fresh,
                const std::function<TOutcome(const TFile&, const TFile&)>& Again) {
  std::vector<TOutcome> fresh;
  // Each fresh outcome is made once and serves every A before it: 3 files take 3 fresh loads and 9
  // pairs.
  for (const TFile& file : Files) fresh.push_back(Fresh(file));
  std::map<const TRow*, int> used;  // the pairs a row met, and for an open fault those that still differ
  int pairs = 0, skipped = 0, open = 0;
  // A file after itself too: loaded again into the object that holds it.
  for (size_t a = 0; a < Files.size(); ++a)
    for (size_t b = 0; b < Files.size(); ++b) {
      const TRow* row = nullptr;
      // There is no break, so the last matching row decides. A row whose every pair is also
      // matched by a later one is never marked as used and is reported below, so general rows
      // belong before special ones.
      for (const TRow& r : Rows())
        if (Matches(r.Object, Object) && Matches(r.A, Files[a].Name) && Matches(r.B, Files[b].Name)) row = &r;
      // Leaves the count alone when the row is already in the map.
      if (row) used.emplace(row, 0);
      if (row && !row->OpenFault) {
        ++skipped;
        continue;
      }
      ++pairs;
      const TOutcome again = Again(Files[a], Files[b]);
      // Two loads that raised the same error are equal as well, since the error's text is the
      // summary.
      if (again == fresh[b]) continue;
      if (row) {
        ++open;
        ++used[row];
        continue;
      }
      ADD_FAILURE() << Object << ": " << Files[b].Name << " after " << Files[a].Name << " is not as fresh\n  "
                    << Difference(fresh[b], again);
    }
  for (const TRow& r : Rows()) {
    // A row for every object is not checked for being out of date: this sweep sees one object and
    // cannot tell whether another still needs it.
    if (!Matches(r.Object, Object) || r.Object == "*") continue;
    const auto found = used.find(&r);
    if (found == used.end())
      ADD_FAILURE() << Object << ": the row for " << r.A << " then " << r.B << " meets no pair: remove it";
    else if (r.OpenFault && found->second == 0)
      ADD_FAILURE() << Object << ": every pair of the row for " << r.A << " then " << r.B
                    << " loads as fresh now: its fault is mended, remove the row (" << r.Why << ")";
  }
  // Pairs and skipped add up to the square of the files: 5 files with one pair skipped give 24 and
  // 1.
  std::printf("reuse figures: %s: %zu files, %d pairs, %d skipped by a row, %d pairs of open faults differ\n",
              Object.c_str(), Files.size(), pairs, skipped, open);
}

// Describe runs outside the try, so what it raises goes on to the caller and is not taken for a
// failed load.
TOutcome Guarded(const std::function<void()>& Load, const std::function<TOutcome()>& Describe) {
  try {
    Load();
  } catch (const rtl::Exception& e) {
    return {"raised " + std::string(e.ClassName()) + ": " + e.Message, {}};
  } catch (const std::exception& e) {
    return {"raised " + std::string(typeid(e).name()) + ": " + e.what(), {}};
  }
  return Describe();
}

TOutcome ImagesOutcome(const imaging::TDynImageDataArray& Images, imaging::TMetadata* Metadata) {
  using namespace imaging;
  TOutcome outcome;
  std::ostringstream summary;
  summary << Images.size() << " image(s):";
  for (const TImageData& image : Images) {
    summary << " " << image.Width << "x" << image.Height << " " << GetDataFormatName(image.Format);
    // Pixels and palettes of all images run together without separators; the sizes and formats in
    // the summary tell where each ends.
    if (image.Bits && image.Size > 0) outcome.Data.append(static_cast<const char*>(image.Bits), size_t(image.Size));
    const TDataFormatInfo* info = GetFormatInfo(image.Format);
    if (image.Palette && info && info->PaletteEntries > 0)
      outcome.Data.append(reinterpret_cast<const char*>(image.Palette), size_t(info->PaletteEntries) * 4);
  }
  if (Metadata) {
    summary << "; " << Metadata->MetaItemCount() << " metadata item(s)";
    // Only items that are set are written, so one left over from an earlier load shows as extra
    // text. One outside this list, or at an index past the last image, shows only in the count
    // above.
    for (const char* id : {SMetaFrameDelay, SMetaAnimationLoops, SMetaPhysicalPixelSizeX, SMetaPhysicalPixelSizeY,
                           SMetaDdsDxgiFormat, SMetaDdsArraySize, SMetaDdsMipMapCount, "Gamma", "Exposure"})
      for (Integer index = 0; index < Integer(Images.size()); ++index) {
        const rtl::Variant value = Metadata->GetMetaItem(id, index);
        if (!value.IsNull() && !value.IsEmpty()) summary << " " << TMetadata::MetaItemKey(id, index) << "=" << rtl::VarToStr(value);
      }
  }
  outcome.Summary = summary.str();
  return outcome;
}

std::string DrawnBy(gui::TGraphic* Graphic) {
  auto canvas = rtl::CreateOwned<gui::TBitmap>();
  canvas->SetPixelFormat(gui::pf24bit);
  // A 200 x 30 picture gets a 64 x 30 canvas, which gives 64 x 30 x 3 = 5760 bytes.
  canvas->SetSize(std::min(Graphic->Width(), 64), std::min(Graphic->Height(), 64));
  if (canvas->Empty()) return {};
  // A known ground under the picture: where it draws nothing, this colour is what gets compared.
  canvas->Canvas()->Brush()->SetColor(0x336699);
  canvas->Canvas()->FillRect({0, 0, canvas->Width(), canvas->Height()});
  canvas->Canvas()->Draw(0, 0, Graphic);
  std::string pixels;
  for (rtl::Integer y = 0; y < canvas->Height(); ++y)
    pixels.append(reinterpret_cast<const char*>(canvas->ScanLine(y)), size_t(canvas->Width()) * 3);
  return pixels;
}

TOutcome BitmapOutcome(gui::TBitmap* Bitmap) {
  TOutcome outcome;
  std::ostringstream summary;
  summary << Bitmap->Width() << "x" << Bitmap->Height() << " pixel format " << int(Bitmap->PixelFormat())
          << " transparent " << Bitmap->Transparent() << " mode " << int(Bitmap->TransparentMode()) << " colour "
          << Bitmap->TransparentColor() << " palette of " << Bitmap->Colors().size();
  outcome.Summary = summary.str();
  // Without this an empty bitmap would reach the corner pixel below with coordinates of -1.
  if (Bitmap->Empty()) return outcome;
  // The bytes of a row that hold pixels, rounded up: 10 pixels of 1 bit take 2, 5 pixels of 24
  // bits take 15. Padding up to the stride is left out, as it is no part of the picture.
  const size_t row =
      std::min(Bitmap->RowStride(), (size_t(Bitmap->Width()) * size_t(gui::PixelFormatBits(Bitmap->PixelFormat())) + 7) / 8);
  for (rtl::Integer y = 0; y < Bitmap->Height(); ++y)
    outcome.Data.append(reinterpret_cast<const char*>(Bitmap->ScanLine(y)), row);
  for (uint32_t colour : Bitmap->Colors()) outcome.Data.append(reinterpret_cast<const char*>(&colour), 4);
  // The pixels as colours too, and through the canvas: reading them makes
  // the bitmap's handle and canvas, which the next load meets.
  for (rtl::Integer y = 0; y < std::min<rtl::Integer>(Bitmap->Height(), 64); ++y)
    for (rtl::Integer x = 0; x < std::min<rtl::Integer>(Bitmap->Width(), 64); ++x) {
      const uint32_t rgb = Bitmap->PixelRGB(x, y);
      outcome.Data.append(reinterpret_cast<const char*>(&rgb), 4);
    }
  // The last pixel lies beyond the reach of the loops above in a bitmap larger than 64 x 64.
  const uint32_t corner = uint32_t(Bitmap->Canvas()->Pixels(Bitmap->Width() - 1, Bitmap->Height() - 1));
  outcome.Data.append(reinterpret_cast<const char*>(&corner), 4);
  outcome.Data += DrawnBy(Bitmap);
  return outcome;
}

}  // namespace reuse
