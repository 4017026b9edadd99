// Every writer of the library, for every pixel format it saves (as it is or
// after its conversion for saving), read back by readers nobody here wrote:
// Pillow, ImageMagick, netpbm, libtiff's tools, OpenJPEG's and pfstools.
// Each file's pixels must be those of the image the writer was given, after
// that conversion: exactly for lossless formats (to the reader's precision),
// within a stated bound for lossy ones. Where a reader does not read a kind
// of file, or shows it otherwise, a note of the table says so and why; a
// note that is no longer needed fails the test, so the table stays true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/ImagingPsd.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "imaging/ImagingTestSupport.h"

namespace imaging {
namespace {

using test::TImage;
using testsupport::ScratchFolder;

// What a reader saw: the first image as R, G, B, A floats, top row first,
// and the number of levels its samples were quantised to (0: floats).
struct TSeen {
  Integer Width = 0, Height = 0;
  Integer Levels = 0;
  std::vector<float> Rgba{};
  std::string Error{};  // set when the reader did not read the file
};

TSeen Unread(const std::string& Why) {
  TSeen seen;
  seen.Error = Why;
  return seen;
}

// ImageMagick's first image is the composite of a layered document;
// rdMagickLayer reads its first layer.
enum TReader { rdPillow, rdMagick, rdMagickLayer, rdNetpbm, rdLibtiff, rdOpenJpeg, rdPfstools };

// Each reader's name, the tool the test runs and its Debian package.
struct TReaderInfo {
  const char* Name;
  const char* Tool;
  const char* Package;
};
const TReaderInfo ReaderInfos[] = {
    {"Pillow", "/usr/bin/python3", "python3-pil"},
    {"ImageMagick", "convert", "imagemagick"},
    {"ImageMagick (the layer)", "convert", "imagemagick"},
    {"netpbm", "pamtopam", "netpbm"},
    {"libtiff's tiff2rgba", "tiff2rgba", "libtiff-tools"},
    {"opj_decompress", "opj_decompress", "libopenjp2-tools"},
    {"pfstools", "pfsin", "pfstools"},
};
const char* ReaderName(TReader Reader) { return ReaderInfos[Reader].Name; }

// How a note relaxes the comparison of one reader's view of some files.
enum TNoteKind {
  nkNotChecked,     // the reader does not read these files, or misreads them
  nkNoAlpha,        // it shows them opaque: colours are compared
  nkOpaqueOnly,     // it composes them: pixels are compared where opaque
  nkPremultiplied,  // it shows colours multiplied by alpha
};

struct TNote {
  TReader Reader;
  std::vector<TImageDataFormat> Formats;  // the saved formats it is about; none: every one
  TNoteKind Kind;
  const char* Why;
  bool About(TImageDataFormat Format) const {
    return Formats.empty() || std::find(Formats.begin(), Formats.end(), Format) != Formats.end();
  }
};

struct TWriterCase {
  const char* Name;
  const char* Ext;
  std::vector<std::pair<Integer, Integer>> Options{};  // option id, value
  std::vector<TReader> Readers{};
  double Tolerance = 0;         // lossy formats: the largest difference of a sample
  double MeanTolerance = 0;     // and the largest mean difference
  bool Relative = false;        // Tolerance is relative to the pixel's largest colour sample
  bool PaletteAlpha = false;    // the format keeps the alpha of palette entries
  bool OneBitAlpha = false;     // the format keeps alpha as opaque (from 128) or transparent
  const char* MagickArgs = "";  // ImageMagick's options after reading
  std::vector<TNote> Notes{};
  bool PsdWithoutLayer = false;  // the PSD codec's own flag (option 70 sets the PSB codec's)
};

std::ostream& operator<<(std::ostream& Out, const TWriterCase& Case) { return Out << Case.Name; }

// Every data format the library knows.
const TImageDataFormat AllFormats[] = {
    ifIndex8,       ifGray8,         ifA8Gray8,       ifGray16,     ifGray32,        ifGray64,
    ifA16Gray16,    ifX5R1G1B1,      ifR3G3B2,        ifR5G6B5,     ifA1R5G5B5,      ifA4R4G4B4,
    ifX1R5G5B5,     ifX4R4G4B4,      ifR8G8B8,        ifA8R8G8B8,   ifX8R8G8B8,      ifR16G16B16,
    ifA16R16G16B16, ifB16G16R16,     ifA16B16G16R16,  ifR32F,       ifA32R32G32B32F, ifA32B32G32R32F,
    ifR16F,         ifA16R16G16B16F, ifA16B16G16R16F, ifR32G32B32F, ifB32G32R32F,    ifDXT1,
    ifDXT3,         ifDXT5,          ifBTC,           ifATI1N,      ifATI2N,         ifBinary};

// The picture every file is made from: ramps of a different direction or
// period in each channel (so a swapped or shifted channel shows), alpha
// from fully transparent at the left to opaque at the right, runs of equal
// pixels for the run-length coders (the first row one run longer than a
// Targa or PackBits packet holds, then runs of 6 on the left) and pixels
// that all differ on the right. An odd size pads rows and cuts blocks.
constexpr Integer Width = 141, Height = 11;

void MakePicture(TImageData& Image) {
  ASSERT_TRUE(CreateImage(Width, Height, ifA32R32G32B32F, Image));
  auto* p = static_cast<TPixelFloat*>(Image.Bits);
  for (Integer y = 0; y < Height; ++y)
    for (Integer x = 0; x < Width; ++x, ++p) {
      if (y == 0) {
        *p = TPixelFloat{0.9f, 0.6f, 0.3f, 1.0f};
        continue;
      }
      const Integer run = x < 60 ? x / 6 * 6 : x;
      p->R = float(run) / float(Width - 1);
      p->G = float(y) / float(Height - 1);
      p->B = 0.5f + 0.45f * std::sin(0.3f * float(run) + 0.5f * float(y));
      p->A = std::clamp(float(run - 12) / float(Width - 40), 0.0f, 1.0f);
    }
}

// The samples of an image as R, G, B, A floats, top row first.
std::vector<float> RgbaOf(const TImageData& Image) {
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  EXPECT_TRUE(ChangeImageFormat(copy, ifA32R32G32B32F));
  std::vector<float> rgba;
  const auto* p = static_cast<const TPixelFloat*>(copy.Bits);
  for (Integer i = 0; i < copy.Width * copy.Height; ++i, ++p)
    rgba.insert(rgba.end(), {p->R, p->G, p->B, p->A});
  return rgba;
}

// Readers' outputs -----------------------------------------------------------

// Pillow's view through pillow_rgba.py.
TSeen ReadPillowDump(const std::string& Path) {
  TSeen seen;
  const std::string bytes = testsupport::ReadFileBytes(Path);
  const size_t end = bytes.find('\n');
  if (end == std::string::npos ||
      std::sscanf(bytes.c_str(), "%d %d %d", &seen.Width, &seen.Height, &seen.Levels) != 3) {
    seen.Error = "no dump";
    return seen;
  }
  seen.Rgba.resize((bytes.size() - end - 1) / 4);
  std::memcpy(seen.Rgba.data(), bytes.data() + end + 1, seen.Rgba.size() * 4);
  return seen;
}

// A netpbm PAM file (what pamtopam makes of any netpbm file).
TSeen ReadPam(const std::string& Path) {
  TSeen seen;
  const std::string bytes = testsupport::ReadFileBytes(Path);
  const size_t end = bytes.find("ENDHDR\n");
  if (bytes.compare(0, 3, "P7\n") != 0 || end == std::string::npos) {
    seen.Error = "no PAM";
    return seen;
  }
  std::istringstream header(bytes.substr(3, end - 3));
  int depth = 0, maxval = 0;
  std::string key;
  while (header >> key) {
    if (key == "WIDTH")
      header >> seen.Width;
    else if (key == "HEIGHT")
      header >> seen.Height;
    else if (key == "DEPTH")
      header >> depth;
    else if (key == "MAXVAL")
      header >> maxval;
    else
      std::getline(header, key);
  }
  const size_t count = size_t(seen.Width) * size_t(seen.Height);
  const size_t sampleBytes = maxval > 255 ? 2 : 1;
  const size_t data = end + 7;
  if (depth < 1 || depth > 4 || maxval < 1 || bytes.size() < data + count * size_t(depth) * sampleBytes) {
    seen.Error = "short PAM";
    return seen;
  }
  seen.Levels = maxval;
  const auto* p = reinterpret_cast<const Byte*>(bytes.data() + data);
  for (size_t i = 0; i < count; ++i) {
    float s[4];
    for (int c = 0; c < 4; ++c) s[c] = 0;
    for (int c = 0; c < depth; ++c, p += sampleBytes)
      s[c] = float(sampleBytes == 2 ? (p[0] << 8 | p[1]) : p[0]) / float(maxval);
    if (depth <= 2)
      seen.Rgba.insert(seen.Rgba.end(), {s[0], s[0], s[0], depth == 2 ? s[1] : 1.0f});
    else
      seen.Rgba.insert(seen.Rgba.end(), {s[0], s[1], s[2], depth == 4 ? s[3] : 1.0f});
  }
  return seen;
}

// A float map (pfsoutpfm's): R, G, B or grey floats, the bottom row first;
// a negative scale means little-endian.
TSeen ReadPfm(const std::string& Path) {
  TSeen seen;
  const std::string bytes = testsupport::ReadFileBytes(Path);
  char magic[3] = {};
  double scale = 0;
  int consumed = 0;
  if (std::sscanf(bytes.c_str(), "%2s %d %d %lf%n", magic, &seen.Width, &seen.Height, &scale, &consumed) !=
          4 ||
      scale >= 0) {
    seen.Error = "no little-endian float map";
    return seen;
  }
  const int channels = std::string(magic) == "PF" ? 3 : 1;
  const size_t row = size_t(seen.Width) * size_t(channels);
  if (bytes.size() < size_t(consumed) + 1 + row * size_t(seen.Height) * 4) {
    seen.Error = "short float map";
    return seen;
  }
  seen.Rgba.resize(size_t(seen.Width) * size_t(seen.Height) * 4);
  const char* data = bytes.data() + consumed + 1;
  for (Integer y = 0; y < seen.Height; ++y)
    for (Integer x = 0; x < seen.Width; ++x) {
      float s[3] = {};
      std::memcpy(s, data + (size_t(seen.Height - 1 - y) * row + size_t(x) * size_t(channels)) * 4,
                  size_t(channels) * 4);
      float* out = seen.Rgba.data() + (size_t(y) * size_t(seen.Width) + size_t(x)) * 4;
      out[0] = s[0];
      out[1] = s[channels == 3 ? 1 : 0];
      out[2] = s[channels == 3 ? 2 : 0];
      out[3] = 1.0f;
    }
  return seen;
}

// Runs a shell command quietly; true when it succeeded.
bool Quietly(const std::string& Command) {
  return std::system(("(" + Command + ") >/dev/null 2>&1").c_str()) == 0;
}

bool HasTool(const std::string& Tool) { return Quietly("command -v " + Tool); }

TSeen Pillow(const std::string& File, const std::string& Work) {
  const std::string dump = Work + ".pillow";
  if (!Quietly(std::string("/usr/bin/python3 ") + TESSELOR_SOURCE_DIR + "/tests/imaging/pillow_rgba.py '" +
               File + "' '" + dump + "'"))
    return Unread("Pillow did not read it");
  return ReadPillowDump(dump);
}

// One of ImageMagick's images, as a 16-bit PAM (its samples have 16 bits).
TSeen Magick(const std::string& File, Integer Frame, const std::string& Args, const std::string& Work) {
  const std::string pam = Work + ".pam";
  if (!Quietly("convert '" + File + "[" + std::to_string(Frame) + "]' " + Args + " -depth 16 pam:'" + pam +
               "'"))
    return Unread("ImageMagick did not read it");
  return ReadPam(pam);
}

// netpbm's converter of the file's kind, to a PAM; those that give the
// transparency as a separate map are asked for it.
TSeen Netpbm(const std::string& File, const std::string& Ext, const std::string& Work) {
  const std::string pam = Work + ".pam", alpha = Work + ".alpha";
  std::string command;
  bool alphaMap = false;
  if (Ext == "bmp")
    command = "bmptopnm";
  else if (Ext == "png")
    command = "pngtopam -alphapam";
  else if (Ext == "jpg")
    command = "jpegtopnm";
  else if (Ext == "pfm")
    // At its default 255 levels: netpbm 11.01's pfmtopam refuses any given
    // -maxval at random ("Maximum allowed -maxval is 65535.  You specified
    // 65535"); pfstools and ImageMagick read the floats whole.
    command = "pfmtopam";
  else if (Ext == "gif")
    command = "giftopnm -alphaout=" + alpha, alphaMap = true;
  else if (Ext == "tga")
    command = "tgatoppm -alphaout=" + alpha, alphaMap = true;
  else if (Ext == "xpm")
    command = "xpmtoppm -alphaout=" + alpha, alphaMap = true;
  else
    command = "pamtopam";  // PGM, PPM, PAM
  if (!Quietly(command + " < '" + File + "' | pamtopam > '" + pam + "'"))
    return Unread("netpbm did not read it");
  TSeen seen = ReadPam(pam);
  if (alphaMap && seen.Error.empty()) {
    if (!Quietly("pamtopam < '" + alpha + "' > '" + alpha + ".pam'")) return Unread("no alpha map");
    const TSeen a = ReadPam(alpha + ".pam");
    if (a.Rgba.size() != seen.Rgba.size()) return Unread("alpha map of another size");
    for (size_t i = 3; i < seen.Rgba.size(); i += 4) seen.Rgba[i] = a.Rgba[i - 3];
  }
  return seen;
}

// libtiff's own RGBA reading (TIFFReadRGBAImage), its 8-bit output read by
// Pillow.
TSeen Libtiff(const std::string& File, const std::string& Work) {
  const std::string rgba = Work + ".rgba.tif";
  if (!Quietly("tiff2rgba -c none '" + File + "' '" + rgba + "'")) return Unread("tiff2rgba did not read it");
  return Pillow(rgba, Work);
}

// opj_decompress writes a netpbm file (a PAM when there is alpha).
TSeen OpenJpeg(const std::string& File, const std::string& Work) {
  const std::string pnm = Work + ".pnm", pam = Work + ".pam";
  if (!Quietly("opj_decompress -quiet -i '" + File + "' -o '" + pnm + "' && pamtopam < '" + pnm + "' > '" +
               pam + "'"))
    return Unread("opj_decompress did not read it");
  return ReadPam(pam);
}

TSeen Pfstools(const std::string& File, const std::string& Work) {
  const std::string pfm = Work + ".pfm";
  if (!Quietly("pfsin '" + File + "' | pfsoutpfm '" + pfm + "'")) return Unread("pfstools did not read it");
  return ReadPfm(pfm);
}

TSeen Read(TReader Reader, const std::string& File, const TWriterCase& Case, const std::string& Work) {
  switch (Reader) {
    case rdPillow:
      return Pillow(File, Work);
    case rdMagick:
    case rdMagickLayer:
      return Magick(File, Reader == rdMagickLayer ? 1 : 0, Case.MagickArgs, Work);
    case rdNetpbm:
      return Netpbm(File, Case.Ext, Work);
    case rdLibtiff:
      return Libtiff(File, Work);
    case rdOpenJpeg:
      return OpenJpeg(File, Work);
    case rdPfstools:
      return Pfstools(File, Work);
  }
  return {};
}

// Comparison -----------------------------------------------------------------

// What the file must show: the savable image's samples, with one-channel
// floats as grey (every reader takes them so), the palette's alpha only
// where the format keeps it, and alpha as one bit where the format has one.
std::vector<float> ExpectedOf(const TWriterCase& Case, const TImageData& Savable) {
  std::vector<float> rgba = RgbaOf(Savable);
  const TDataFormatInfo& info = *GetFormatInfo(Savable.Format);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (info.IsFloat && info.ChannelCount == 1) rgba[i + 1] = rgba[i + 2] = rgba[i];
    if (info.IsIndexed && !Case.PaletteAlpha) rgba[i + 3] = 1;
    if (Case.OneBitAlpha) rgba[i + 3] = rgba[i + 3] >= 128.0f / 255 ? 1 : 0;
  }
  return rgba;
}

// A packed format's channel of Bits bits: readers widen it to 8 bits each
// their own way (shifted, replicated, scaled), and all keep its top bits.
Integer ChannelBits(TImageDataFormat Format, size_t Channel) {
  const TDataFormatInfo& info = *GetFormatInfo(Format);
  if (!info.IsPacked || !info.PackedLayout) return 0;
  const TPackedChannelLayout& l = *info.PackedLayout;
  const Byte bits[4] = {l.RBits, l.GBits, l.BBits, l.ABits};
  return bits[Channel];
}

// How a note bends the comparison.
struct TView {
  bool Alpha = true;             // alpha is compared
  bool OpaqueOnly = false;       // only opaque pixels are compared
  bool ColourUnderAlpha = true;  // colours of fully transparent pixels are compared
  bool Premultiplied = false;    // the reader shows colours multiplied by alpha
};

// The first difference beyond the case's bounds, or "" when there is none.
std::string Compare(const TWriterCase& Case, const TImageData& Savable, const std::vector<float>& Expected,
                    const TSeen& Seen, const TView& View) {
  if (!Seen.Error.empty()) return Seen.Error;
  if (Seen.Width != Savable.Width || Seen.Height != Savable.Height || Seen.Rgba.size() != Expected.size())
    return "a picture of " + std::to_string(Seen.Width) + " x " + std::to_string(Seen.Height) + " (" +
           std::to_string(Seen.Rgba.size()) + " samples)";
  const TDataFormatInfo& info = *GetFormatInfo(Savable.Format);
  // The file's precision against the reader's: a reader that keeps fewer
  // levels than the file rounds (Pillow narrows 16 bits to 8 by dividing
  // by 256); block decoders interpolate with their own rounding.
  const Integer bits =
      info.IsSpecial || info.IsIndexed || info.IsFloat ? 8 : info.BytesPerPixel * 8 / info.ChannelCount;
  double step = 1e-6;
  if (Seen.Levels > 0 && (info.IsFloat || double(Seen.Levels) < std::ldexp(1.0, bits) - 1))
    step = 1.5 / Seen.Levels;
  // Multiplied by alpha at 8 bits (after narrowing 16 bits by truncation),
  // then divided out again by the reader of that file.
  if (View.Premultiplied) step = 2.5 / 255;
  // The library widens 32-bit grey through 16 bits.
  if (Savable.Format == ifGray32) step = std::max(step, 1.5 / 65535);
  if (info.IsSpecial && Savable.Format != ifBinary) step = 3.0 / 255;
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < Expected.size(); i += 4) {
    const float alpha = Expected[i + 3];
    if (View.OpaqueOnly && alpha < 1) continue;
    const double largest =
        std::max({std::fabs(Expected[i]), std::fabs(Expected[i + 1]), std::fabs(Expected[i + 2])});
    for (size_t c = 0; c < 4; ++c) {
      if (c == 3 && !View.Alpha) continue;
      if (c < 3 && alpha == 0 && !View.ColourUnderAlpha) continue;
      const double expected = c < 3 && View.Premultiplied ? Expected[i + c] * alpha : Expected[i + c];
      const double seen =
          c < 3 && View.Premultiplied ? Seen.Rgba[i + c] * Seen.Rgba[i + 3] : Seen.Rgba[i + c];
      double diff = std::fabs(seen - expected);
      if (const Integer b = ChannelBits(Savable.Format, c); b > 0 && b < 8 && !View.Premultiplied) {
        const long level = std::lround(expected * double((1 << b) - 1));
        diff = (std::lround(seen * 255) >> (8 - b)) == level ? 0 : diff;
      }
      sum += diff;
      ++count;
      const double lossy = Case.Relative ? Case.Tolerance * largest : Case.Tolerance;
      if (diff > step + lossy + 1e-6) {
        std::ostringstream at;
        at << "pixel (" << (i / 4) % size_t(Savable.Width) << ", " << (i / 4) / size_t(Savable.Width)
           << ") channel "
           << "RGBA"[c] << ": " << seen << " where the image has " << expected;
        return at.str();
      }
    }
  }
  if (Case.MeanTolerance > 0 && count > 0 && sum / double(count) > Case.MeanTolerance)
    return "a mean difference of " + std::to_string(sum / double(count));
  return "";
}

TView ViewOf(const TWriterCase& Case, const TNote* Note) {
  TView view;
  view.ColourUnderAlpha = !Case.OneBitAlpha;
  if (!Note) return view;
  view.Alpha = Note->Kind != nkNoAlpha;
  view.OpaqueOnly = Note->Kind == nkOpaqueOnly;
  view.Premultiplied = Note->Kind == nkPremultiplied;
  return view;
}

// The first difference between what a save into a stream and saves into
// memory blocks that held other bytes give and the file's bytes, or "".
std::string SavedElsewhere(const std::string& Ext, const TImageData& Image, const std::string& File) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  if (!WriteImageStream(Ext, stream.get(), Image)) return "the save into a stream failed";
  const std::string streamed(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
  if (streamed != File) return "the save into a stream gave " + std::to_string(streamed.size()) + " other bytes";
  for (const char held : {'\0', '\xA5'}) {
    std::string block(File.size() + 4096, held);
    Integer size = Integer(block.size());
    if (!WriteImageMemory(Ext, block.data(), size, Image)) return "the save into memory failed";
    block.resize(size_t(size));
    if (block == File) continue;
    size_t at = 0;
    while (at < block.size() && at < File.size() && block[at] == File[at]) ++at;
    return "the save into a block of bytes " + std::to_string(unsigned(Byte(held))) + " gave " +
           std::to_string(block.size()) + " bytes, differing from byte " + std::to_string(at);
  }
  return "";
}

class ImagingWriters : public testing::TestWithParam<TWriterCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(PushOptions()); }
  void TearDown() override {
    PopOptions();
    static_cast<TPSDFileFormat*>(FindFormatByExtension("psd"))->SetSaveAsLayer(1);
  }
};

TEST_P(ImagingWriters, ReadBackByOtherReaders) {
  const TWriterCase& Case = GetParam();
  for (TReader reader : Case.Readers)
    ASSERT_TRUE(HasTool(ReaderInfos[reader].Tool))
        << ReaderName(reader) << " is missing: install the Debian package " << ReaderInfos[reader].Package;
  for (const auto& [id, value] : Case.Options) ASSERT_TRUE(SetImagingOption(id, value)) << id;
  TImageFileFormat* format = FindFormatByExtension(Case.Ext);
  ASSERT_NE(format, nullptr);
  if (Case.PsdWithoutLayer) static_cast<TPSDFileFormat*>(format)->SetSaveAsLayer(0);

  TImage picture;
  MakePicture(picture);
  ScratchFolder dir;
  std::map<TImageDataFormat, bool> done;  // one file per saved format
  std::vector<bool> noteMet(Case.Notes.size(), false), noteNeeded(Case.Notes.size(), false);
  // Each saved format from itself where the writer takes it as it is,
  // else from the first source converted to it.
  for (int pass = 0; pass < 2; ++pass)
    for (TImageDataFormat sourceFormat : AllFormats) {
      TImage source;
      ASSERT_TRUE(CloneImage(picture, source));
      ASSERT_TRUE(ChangeImageFormat(source, sourceFormat)) << sourceFormat;
      TImage savable;
      Boolean mustFree = false;
      TImageData made{};
      ASSERT_TRUE(format->MakeSavable(source, made, mustFree)) << sourceFormat;
      if (mustFree)
        static_cast<TImageData&>(savable) = made;
      else
        ASSERT_TRUE(CloneImage(made, savable));
      if (done[savable.Format] || (pass == 0 && savable.Format != sourceFormat)) continue;
      done[savable.Format] = true;
      const std::string name = std::string(Case.Name) + " " + GetDataFormatName(savable.Format) + " (from " +
                               GetDataFormatName(sourceFormat) + ")";

      const std::string file = dir / (std::to_string(savable.Format) + "." + Case.Ext);
      ASSERT_TRUE(WriteImageFile(file, source)) << name;
      EXPECT_EQ(SavedElsewhere(Case.Ext, source, testsupport::ReadFileBytes(file)), "") << name;
      const std::vector<float> expected = ExpectedOf(Case, savable);
      bool checked = false;
      for (TReader reader : Case.Readers) {
        const std::string work = dir / (std::to_string(savable.Format) + "-" + std::to_string(reader));
        const TSeen seen = Read(reader, file, Case, work);
        const std::string strict = Compare(Case, savable, expected, seen, ViewOf(Case, nullptr));
        const TNote* note = nullptr;
        for (size_t n = 0; n < Case.Notes.size(); ++n)
          if (Case.Notes[n].Reader == reader && Case.Notes[n].About(savable.Format)) {
            note = &Case.Notes[n];
            noteMet[n] = true;
            noteNeeded[n] = noteNeeded[n] || !strict.empty();
          }
        if (!note) {
          if (!strict.empty()) ADD_FAILURE() << ReaderName(reader) << " on " << name << ": " << strict;
          checked = checked || strict.empty();
          continue;
        }
        if (note->Kind == nkNotChecked) continue;
        const std::string relaxed = Compare(Case, savable, expected, seen, ViewOf(Case, note));
        if (!relaxed.empty())
          ADD_FAILURE() << ReaderName(reader) << " on " << name << ": " << relaxed << " (noted: " << note->Why
                        << ")";
        checked = checked || relaxed.empty();
      }
      // Kinds of file no reader here reads are named by notes of every reader.
      if (!checked) {
        bool allNoted = true;
        for (TReader reader : Case.Readers) {
          bool noted = false;
          for (const TNote& note : Case.Notes)
            noted = noted || (note.Reader == reader && note.Kind == nkNotChecked && note.About(savable.Format));
          allNoted = allNoted && noted;
        }
        EXPECT_TRUE(allNoted) << "no reader checked " << name;
      }
    }
  for (size_t n = 0; n < Case.Notes.size(); ++n) {
    const std::string which = std::string(ReaderName(Case.Notes[n].Reader)) + " (" + Case.Notes[n].Why + ")";
    EXPECT_TRUE(noteMet[n]) << Case.Name << ": the note on " << which << " meets no file";
    EXPECT_TRUE(!noteMet[n] || noteNeeded[n]) << Case.Name << ": the note on " << which << " is no longer needed";
  }
}

// What the readers here do not read, or show otherwise; each note says why.
const std::vector<TNote> BmpNotes = {
    {rdPillow, {ifA1R5G5B5}, nkNoAlpha, "Pillow shows 16-bit bitmaps opaque"},
    {rdPillow, {ifA4R4G4B4, ifX4R4G4B4}, nkNotChecked, "Pillow reads no 4-bit bit-field layout"},
    {rdMagick, {ifX8R8G8B8}, nkNoAlpha, "ImageMagick takes the unused fourth byte of a 32-bit bitmap as alpha"},
    {rdNetpbm, {}, nkNoAlpha, "bmptopnm gives no transparency"},
    {rdNetpbm, {ifR5G6B5, ifX4R4G4B4}, nkNotChecked, "bmptopnm ignores the masks after a 40-byte header"},
    {rdNetpbm, {ifA4R4G4B4}, nkNotChecked, "bmptopnm ignores bit-field masks of 4 bits"},
};

const std::vector<TImageDataFormat> DdsWideOrFloat = {ifA16B16G16R16, ifR32F, ifA32B32G32R32F, ifR16F,
                                                      ifA16B16G16R16F};
const std::vector<TNote> DdsNotes = {
    {rdPillow, {ifGray16}, nkNotChecked, "Pillow reads 16-bit luminance as 8-bit"},
    {rdPillow, {ifX8R8G8B8}, nkNotChecked, "Pillow reads 32-bit pixels without an alpha mask as 24-bit ones"},
    {rdPillow, {ifR3G3B2}, nkNotChecked, "Pillow reads no 8-bit colour surface"},
    {rdPillow, {ifR5G6B5, ifA1R5G5B5, ifA4R4G4B4, ifX1R5G5B5, ifX4R4G4B4}, nkNotChecked,
     "Pillow reads no 16-bit surface"},
    {rdPillow, DdsWideOrFloat, nkNotChecked, "Pillow reads no 16-bit or float surface"},
    {rdMagick, {ifA8Gray8}, nkNotChecked, "ImageMagick reads no luminance with alpha"},
    {rdMagick, {ifGray16}, nkNotChecked, "ImageMagick reads no 16-bit luminance"},
    {rdMagick, {ifR3G3B2}, nkNotChecked, "ImageMagick takes every 8-bit surface for grey"},
    {rdMagick, {ifX1R5G5B5, ifX4R4G4B4}, nkNotChecked,
     "ImageMagick reads 16-bit surfaces only as 565, 1555 and 4444"},
    {rdMagick, DdsWideOrFloat, nkNotChecked, "ImageMagick reads no 16-bit or float surface"},
    {rdMagick, {ifATI1N, ifATI2N}, nkNotChecked, "ImageMagick reads no ATI1 or ATI2 blocks"},
};

const std::vector<TNote> TargaNotes = {
    {rdPillow, {ifA1R5G5B5}, nkNoAlpha, "Pillow shows 16-bit pixels opaque"},
    {rdNetpbm, {}, nkNoAlpha, "tgatoppm gives transparency only for 32-bit pixels, an empty map otherwise"},
};

const std::vector<TNote> Jpeg2000Notes = {
    {rdPillow, {ifA16Gray16, ifR16G16B16, ifA16R16G16B16}, nkNotChecked,
     "Pillow narrows 16 bits to 8 with a carry that turns 65535 into 0"},
};

std::vector<TNote> CodeStreamNotes() {
  std::vector<TNote> notes = Jpeg2000Notes;
  notes.push_back({rdMagick, {ifA8Gray8, ifA16Gray16}, nkNoAlpha,
                   "a code stream has no channel definitions: ImageMagick takes a second component for none"});
  return notes;
}

const std::vector<TNote> TiffNotes = {
    {rdPillow, {ifGray32}, nkNotChecked, "Pillow holds 32-bit samples as signed"},
    {rdPillow, {ifA16Gray16}, nkNotChecked, "Pillow reads no 16-bit grey with alpha"},
    {rdPillow, {ifA32R32G32B32F}, nkNotChecked, "Pillow reads float samples of one channel only"},
    {rdPillow, {ifR16F, ifA16R16G16B16F}, nkNotChecked, "Pillow reads no 16-bit floats"},
    {rdLibtiff, {}, nkPremultiplied, "tiff2rgba multiplies alpha in, at 8 bits"},
    {rdLibtiff, {ifA8Gray8}, nkOpaqueOnly, "tiff2rgba leaves grey unmultiplied in a file it marks multiplied"},
    {rdLibtiff, {ifGray32}, nkNotChecked, "libtiff's RGBA reading takes no 32-bit integers"},
    {rdLibtiff, {ifA16Gray16}, nkNoAlpha, "libtiff's RGBA reading drops the alpha of 16-bit grey"},
    {rdLibtiff, {ifR32F, ifA32R32G32B32F, ifR16F, ifA16R16G16B16F}, nkNotChecked,
     "libtiff's RGBA reading takes no floats"},
};

// The composite of a layered document: ImageMagick takes its colours as
// blended with white (as Photoshop writes them) and takes them apart again;
// only its opaque pixels are the same to every reader.
std::vector<TNote> PsdNotes(bool Layer, bool Pillow) {
  const char* floatNoLayer = "a float document has no layer: its extra channel is no transparency to ImageMagick";
  std::vector<TNote> notes = {
      {rdMagick, {ifIndex8}, nkNotChecked, "ImageMagick 6 refuses every indexed document, its own too"},
      {rdMagick, {ifA32R32G32B32F}, nkNoAlpha, floatNoLayer}};
  if (Layer) {
    notes.push_back({rdMagickLayer, {ifIndex8}, nkNotChecked, "ImageMagick 6 refuses every indexed document"});
    notes.push_back({rdMagickLayer, {ifA32R32G32B32F}, nkNoAlpha, floatNoLayer});
    notes.push_back({rdMagick, {ifA8R8G8B8, ifA16R16G16B16}, nkOpaqueOnly,
                     "ImageMagick unblends a colour composite from white"});
  } else {
    notes.push_back({rdMagick, {ifA8Gray8, ifA16Gray16, ifA8R8G8B8, ifA16R16G16B16}, nkNoAlpha,
                     "without a layer an extra channel is no transparency to ImageMagick"});
  }
  if (!Pillow) return notes;
  notes.push_back({rdPillow, {ifA8Gray8}, nkNotChecked,
                   Layer ? "Pillow knows no grey layer with transparency"
                         : "Pillow takes the row table of a grey document for one channel's"});
  notes.push_back({rdPillow, {ifGray16, ifA16Gray16, ifR16G16B16, ifA16R16G16B16, ifR32F, ifA32R32G32B32F},
                   nkNotChecked, "Pillow reads 8-bit documents only"});
  return notes;
}

const std::vector<TNote> XpmNotes = {
    {rdPillow, {}, nkNotChecked, "Pillow reads one character a pixel only"},
    {rdNetpbm, {}, nkNotChecked, "xpmtoppm refuses more than one transparent colour"},
};

// Every row filter of PNG, on every format (the default, 5, is Paeth for
// all but palette images).
TWriterCase PngWithFilter(const char* Name, Integer Filter) {
  return {.Name = Name, .Ext = "png", .Options = {{ImagingPNGPreFilter, Filter}}, .Readers = {rdPillow, rdMagick},
          .PaletteAlpha = true};
}

// JPEG at its default quality (90) halves the picture's chroma, which blurs
// its sharp blue: a bound on the mean difference, and a loose one on each
// sample.
TWriterCase Lossy(TWriterCase Case) {
  Case.Tolerance = 0.5;
  Case.MeanTolerance = 0.05;
  return Case;
}

const TWriterCase Cases[] = {
    {.Name = "Bmp", .Ext = "bmp", .Readers = {rdPillow, rdMagick, rdNetpbm}, .Notes = BmpNotes},
    {.Name = "BmpWithoutRle", .Ext = "bmp", .Options = {{ImagingBitmapRLE, 0}}, .Readers = {rdPillow, rdMagick, rdNetpbm},
     .Notes = BmpNotes},
    Lossy({.Name = "Jpeg", .Ext = "jpg", .Readers = {rdPillow, rdNetpbm}}),
    Lossy({.Name = "JpegProgressive", .Ext = "jpg", .Options = {{ImagingJpegProgressive, 1}},
           .Readers = {rdPillow, rdNetpbm}}),
    {.Name = "Png", .Ext = "png", .Readers = {rdPillow, rdMagick, rdNetpbm}, .PaletteAlpha = true},
    PngWithFilter("PngFilterNone", 0),
    PngWithFilter("PngFilterSub", 1),
    PngWithFilter("PngFilterUp", 2),
    PngWithFilter("PngFilterAverage", 3),
    PngWithFilter("PngFilterPaeth", 4),
    PngWithFilter("PngFilterAdaptive", 6),
    {.Name = "Mng", .Ext = "mng", .Readers = {rdMagick}, .PaletteAlpha = true},
    Lossy({.Name = "MngLossy", .Ext = "mng", .Options = {{ImagingMNGLossyCompression, 1}}, .Readers = {rdMagick},
           .PaletteAlpha = true}),
    Lossy({.Name = "Jng", .Ext = "jng", .Readers = {rdMagick}}),
    Lossy({.Name = "JngLossyAlpha", .Ext = "jng", .Options = {{ImagingJNGLossyAlpha, 1}}, .Readers = {rdMagick}}),
    {.Name = "Gif", .Ext = "gif", .Readers = {rdPillow, rdMagick, rdNetpbm}},
    {.Name = "Dds", .Ext = "dds", .Readers = {rdPillow, rdMagick}, .Notes = DdsNotes},
    {.Name = "Targa", .Ext = "tga", .Readers = {rdPillow, rdMagick, rdNetpbm}, .Notes = TargaNotes},
    {.Name = "TargaRle", .Ext = "tga", .Options = {{ImagingTargaRLE, 1}}, .Readers = {rdPillow, rdMagick, rdNetpbm},
     .Notes = TargaNotes},
    {.Name = "Pgm", .Ext = "pgm", .Readers = {rdPillow, rdMagick, rdNetpbm}},
    {.Name = "PgmText", .Ext = "pgm", .Options = {{ImagingPGMSaveBinary, 0}}, .Readers = {rdPillow, rdMagick, rdNetpbm}},
    {.Name = "Ppm", .Ext = "ppm", .Readers = {rdPillow, rdMagick, rdNetpbm}},
    {.Name = "PpmText", .Ext = "ppm", .Options = {{ImagingPPMSaveBinary, 0}}, .Readers = {rdPillow, rdMagick, rdNetpbm}},
    {.Name = "Pam", .Ext = "pam", .Readers = {rdMagick, rdNetpbm}},
    {.Name = "Pfm", .Ext = "pfm", .Readers = {rdMagick, rdNetpbm, rdPfstools}},
    // RGBE keeps 8 bits of mantissa; ImageMagick would show it in sRGB.
    {.Name = "Radiance", .Ext = "hdr", .Readers = {rdMagick, rdPfstools}, .Tolerance = 1.0 / 128, .Relative = true,
     .MagickArgs = "-set colorspace sRGB"},
    {.Name = "Jpeg2000", .Ext = "jp2", .Readers = {rdOpenJpeg, rdPillow, rdMagick}, .Tolerance = 0.15,
     .MeanTolerance = 0.02, .Notes = Jpeg2000Notes},
    {.Name = "Jpeg2000Lossless", .Ext = "jp2", .Options = {{ImagingJpeg2000LosslessCompression, 1}},
     .Readers = {rdOpenJpeg, rdPillow, rdMagick}, .Notes = Jpeg2000Notes},
    {.Name = "Jpeg2000CodeStream", .Ext = "j2k",
     .Options = {{ImagingJpeg2000LosslessCompression, 1}, {ImagingJpeg2000CodeStreamOnly, 1}},
     .Readers = {rdOpenJpeg, rdPillow, rdMagick}, .Notes = CodeStreamNotes()},
    {.Name = "Tiff", .Ext = "tif", .Readers = {rdPillow, rdMagick, rdLibtiff}, .Notes = TiffNotes},
    {.Name = "TiffUncompressed", .Ext = "tif", .Options = {{ImagingTiffCompression, 0}},
     .Readers = {rdPillow, rdMagick, rdLibtiff}, .Notes = TiffNotes},
    {.Name = "TiffPackBits", .Ext = "tif", .Options = {{ImagingTiffCompression, 2}},
     .Readers = {rdPillow, rdMagick, rdLibtiff}, .Notes = TiffNotes},
    {.Name = "TiffDeflate", .Ext = "tif", .Options = {{ImagingTiffCompression, 3}},
     .Readers = {rdPillow, rdMagick, rdLibtiff}, .Notes = TiffNotes},
    Lossy({.Name = "TiffJpeg", .Ext = "tif", .Options = {{ImagingTiffCompression, 4}},
           .Readers = {rdPillow, rdMagick, rdLibtiff}, .Notes = TiffNotes}),
    {.Name = "Psd", .Ext = "psd", .Readers = {rdPillow, rdMagick, rdMagickLayer}, .Notes = PsdNotes(true, true)},
    {.Name = "PsdWithoutLayer", .Ext = "psd", .Readers = {rdPillow, rdMagick}, .Notes = PsdNotes(false, true),
     .PsdWithoutLayer = true},
    {.Name = "Psb", .Ext = "psb", .Readers = {rdMagick, rdMagickLayer}, .Notes = PsdNotes(true, false)},
    {.Name = "PsbWithoutLayer", .Ext = "psb", .Options = {{ImagingPSDSaveAsLayer, 0}}, .Readers = {rdMagick},
     .Notes = PsdNotes(false, false)},
    {.Name = "Xpm", .Ext = "xpm", .Readers = {rdPillow, rdMagick, rdNetpbm}, .OneBitAlpha = true, .Notes = XpmNotes},
};

INSTANTIATE_TEST_SUITE_P(, ImagingWriters, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TWriterCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
}  // namespace imaging
