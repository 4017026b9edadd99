// The PNG picture class. Files from independent encoders (pypng, ImageMagick,
// netpbm's pnmtopng) in every colour type, depth and interlace, and libpng's
// own pngtest.png, decode to the pixels netpbm's pngtopam reads from them,
// after the class's reductions (16-bit samples to 8 by v * 255 div 65535,
// grey with alpha to grey, 2-bit to 4-bit pixels). Hand-made files cover
// every filter, odd chunk layouts and every error. Form data and saving
// stay bitmap data; drawing blends by alpha.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/acColorManager.h"
#include "skin/engine/acPNG.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TPNGGraphic;
using skintest::At;

// ------------------------------------------------------------------ helpers

rtl::TOwnedPtr<TPNGGraphic> Load(const std::string& Bytes) {
  // The stream and the picture are made afresh for each call, so no state passes from one load to
  // the next. An exception from LoadFromStream goes on to the caller, and the owned pointers free
  // both objects on the way out.
  auto pic = rtl::CreateOwned<TPNGGraphic>();
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(Bytes.data(), rtl::NativeInt(Bytes.size()));
  // Writing leaves the position at the end of the data. Without the rewind the reader would start
  // there and find no bytes.
  stream->SetPosition(0);
  pic->LoadFromStream(stream.get());
  return pic;
}

// The message of what loading the bytes raised, "" when nothing.
std::string LoadError(const std::string& Bytes) {
  // Joining the class name and the text lets one string comparison check both. Only rtl::Exception
  // is caught, so an exception of another family fails the test that called this instead of
  // looking like a load error.
  try {
    Load(Bytes);
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.what();
  }
  return "";
}

// A PAM file as netpbm writes it.
struct TPam {
  int Width = 0, Height = 0, Depth = 0;
  uint32_t MaxVal = 0;
  std::vector<uint32_t> Samples;
  // Samples lie row by row with the planes of a pixel side by side. With Width 13 and Depth 3, the
  // sample (2, 1, 1) is at (1 * 13 + 2) * 3 + 1 = 46. Nothing is range-checked here, so callers
  // compare the sizes first.
  uint32_t At(int X, int Y, int C) const { return Samples[(size_t(Y) * size_t(Width) + size_t(X)) * size_t(Depth) + size_t(C)]; }
};

// Reads the text header key by key up to ENDHDR, then the binary samples behind it. On a bad file
// it records a test failure and returns what it has so far. The caller then has to stop on the
// sizes before it asks for samples.
TPam ReadPam(const std::string& Path) {
  const std::string bytes = testsupport::ReadFileBytes(Path);
  const size_t end = bytes.find("ENDHDR\n");
  TPam pam;
  if (end == std::string::npos) {
    ADD_FAILURE() << "not a PAM: " << Path;
    return pam;
  }
  std::istringstream header(bytes.substr(0, end));
  // Words that match no key, such as P7, TUPLTYPE and the tuple type itself, are simply passed
  // over. Their order in the header therefore doesn't matter.
  for (std::string key; header >> key;) {
    if (key == "WIDTH") header >> pam.Width;
    else if (key == "HEIGHT") header >> pam.Height;
    else if (key == "DEPTH") header >> pam.Depth;
    else if (key == "MAXVAL") header >> pam.MaxVal;
  }
  // The samples begin 7 bytes after the start of the marker, the length of "ENDHDR" and its
  // newline.
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + end + 7);
  const size_t n = size_t(pam.Width) * size_t(pam.Height) * size_t(pam.Depth);
  // PAM stores a sample in one byte up to a maximum of 255 and in two bytes above that.
  const size_t width = pam.MaxVal > 255 ? 2 : 1;
  // This check has to come before the loop, which reads through a raw pointer. Extra bytes behind
  // the samples are accepted.
  if (bytes.size() < end + 7 + n * width) {
    ADD_FAILURE() << "short PAM: " << Path;
    return pam;
  }
  // Two-byte samples have the high byte first, so 0x12 0x34 becomes 0x1234.
  for (size_t i = 0; i < n; ++i) pam.Samples.push_back(width == 2 ? uint32_t(p[2 * i] << 8 | p[2 * i + 1]) : p[i]);
  return pam;
}

// A sample of the reference as the class keeps it in 8 bits.
uint32_t Reduced(uint32_t V, uint32_t MaxVal) {
  // The division truncates: 0x1234 is 4660, and 4660 * 255 / 65535 gives 18, while 255 of 65535
  // gives 0. The largest product, 65535 * 255, still fits in 32 bits. For a 4-bit sample 3 of 15
  // gives 51. MaxVal must not be 0.
  if (MaxVal == 65535) return V * 255 / 65535;
  return V * 255 / MaxVal;
}

// The pixel format the class is expected to pick for a file. Colour types 0 and 3 share the
// default case, where the depth decides: 1 bit stays 1, 2 and 4 bits become 4, and 8 and 16 become
// 8. Grey with alpha is listed as 8 bits because its alpha is dropped.
gui::TPixelFormat FormatFor(int ColorType, int Depth) {
  switch (ColorType) {
    case 2: return gui::pf24bit;
    case 4: return gui::pf8bit;
    case 6: return gui::pf32bit;
    default: return Depth == 1 ? gui::pf1bit : Depth <= 4 ? gui::pf4bit : gui::pf8bit;
  }
}

// Loads each of Files into one picture, reading its pixels (PixelRGB, a
// scan line, the canvas) after each load, as a program that shows them
// does.
rtl::TOwnedPtr<TPNGGraphic> LoadEach(std::initializer_list<std::string> Files) {
  auto pic = rtl::CreateOwned<TPNGGraphic>();
  for (const std::string& bytes : Files) {
    auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
    stream->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
    stream->SetPosition(0);
    pic->LoadFromStream(stream.get());
    // The results are thrown away. The calls are made so that the next load meets a picture whose
    // pixels, scan lines and canvas have already been in use.
    pic->PixelRGB(0, 0);
    pic->ScanLine(pic->Height() - 1);
    pic->Canvas()->Pixels(pic->Width() - 1, 0);
  }
  return pic;
}

// Decodes the file and compares it with pngtopam's reading of it; with
// Before, into a picture that loaded Before and then this same file.
void ExpectSameAsPngtopam(const testsupport::ScratchFolder& Dir, const std::string& Name,
                          const std::string& Before = "") {
  SCOPED_TRACE(Name + (Before.empty() ? "" : ", loaded again"));
  const std::string file = Dir / Name, bytes = testsupport::ReadFileBytes(file);
  // The signature takes 8 bytes, the chunk length and type 8, and the width and height 8. The
  // depth is therefore byte 24 and the colour type byte 25, and both must exist before they are
  // read.
  ASSERT_GT(bytes.size(), 26u);
  const int depth = uint8_t(bytes[24]), colorType = uint8_t(bytes[25]);
  // The option puts the alpha into the same PAM as a last plane, so one file holds all that is
  // compared.
  ASSERT_TRUE(testsupport::RunTool("pngtopam", "netpbm", "-alphapam " + file + " > " + file + ".pam"));
  const TPam ref = ReadPam(file + ".pam");
  // With Before, the file itself is loaded twice in a row. The picture is thus tried after a
  // different file and also after the very same one.
  auto pic = Before.empty() ? Load(bytes) : LoadEach({Before, bytes, bytes});
  // The sizes must agree before the loop, since it indexes both pictures by the reference's width
  // and height. The assertion also stops the test when ReadPam came back empty, before Reduced
  // could divide by a MaxVal of 0.
  ASSERT_EQ(pic->Width(), ref.Width);
  ASSERT_EQ(pic->Height(), ref.Height);
  EXPECT_EQ(pic->PixelFormat(), FormatFor(colorType, depth));
  // One plane is grey and two are grey with alpha; colour has three or four.
  const bool grey = ref.Depth <= 2;
  int wrong = 0;
  for (int y = 0; y < ref.Height; ++y)
    for (int x = 0; x < ref.Width; ++x) {
      const auto r = [&](int c) { return Reduced(ref.At(x, y, c), ref.MaxVal); };
      // Multiplying by 0x010101 copies the grey into red, green and blue: 51 becomes 0x333333.
      const uint32_t want = grey ? r(0) * 0x010101u : r(0) << 16 | r(1) << 8 | r(2);
      uint32_t got = pic->PixelRGB(x, y);
      const uint32_t expected = colorType == 6 ? r(3) << 24 | want : want;
      // PixelRGB leaves the alpha out, so for colour type 6 the whole 32-bit pixel is read instead
      // and compared with the alpha in its top byte.
      if (colorType == 6) got = At(pic.get(), x, y);
      // The counter only moves when the pixels differ, because && stops before it otherwise. The
      // first difference is printed with its place and the rest are only counted, which keeps a
      // badly wrong picture from flooding the log.
      if (got != expected && wrong++ == 0)
        ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex << got << " for " << expected;
    }
  EXPECT_EQ(wrong, 0);
}

// Writes the encoders' files and lists them in files.txt.
const char* const kEncoders = R"PY(
import os, random, subprocess, sys
try:
    import png
except ImportError:
    sys.exit("pypng is missing: install the Debian package python3-png")
out = sys.argv[1]
rnd = random.Random(7)
W, H = 13, 7
names = []
for ct, depths in [(0, [1, 2, 4, 8, 16]), (2, [8, 16]), (3, [1, 2, 4, 8]), (4, [8, 16]), (6, [8, 16])]:
    for d in depths:
        for interlace in (False, True):
            top = (1 << d) - 1
            channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ct]
            rows = [[rnd.randint(0, top) for _ in range(W * channels)] for _ in range(H)]
            kw = dict(bitdepth=d, interlace=interlace)
            if ct == 3:
                kw["palette"] = [(rnd.randint(0, 255), rnd.randint(0, 255), rnd.randint(0, 255)) for _ in range(1 << d)]
            else:
                kw["greyscale"] = ct in (0, 4)
                kw["alpha"] = ct in (4, 6)
            name = "pypng-%d-%d-%d.png" % (ct, d, interlace)
            with open(os.path.join(out, name), "wb") as f:
                png.Writer(W, H, **kw).write(f, rows)
            names.append(name)
# Sources for ImageMagick and netpbm: smooth colours with alpha, few colours, greys.
def pam(name, depth, tupltype, maxval, pixels):
    with open(os.path.join(out, name), "wb") as f:
        f.write(("P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n" % (W, H, depth, maxval, tupltype)).encode())
        wide = maxval > 255
        f.write(b"".join(v.to_bytes(2 if wide else 1, "big") for v in pixels))
pam("rgba.pam", 4, "RGB_ALPHA", 255, [v for y in range(H) for x in range(W) for v in (19 * x, 36 * y, 200 - 9 * x - 11 * y, 255 - 17 * x)])
pam("rgb16.pam", 3, "RGB", 65535, [rnd.randint(0, 65535) for _ in range(W * H * 3)])
pam("few.pam", 3, "RGB", 255, [v for i in range(W * H) for v in [(0, 0, 0), (255, 0, 0), (10, 200, 30), (7, 7, 250)][i % 4]])
pam("grey16.pam", 1, "GRAYSCALE", 65535, [rnd.randint(0, 65535) for _ in range(W * H)])
pam("grey.pam", 1, "GRAYSCALE", 255, [(23 * i) % 256 for i in range(W * H)])
pam("mask.pam", 1, "GRAYSCALE", 255, [(41 * i) % 256 for i in range(W * H)])
def run(*args):
    subprocess.run(args, check=True)
im_cases = [
    ("im-rgb8.png", ["rgba.pam", "-alpha", "off", "PNG24:"]),
    ("im-rgba8.png", ["rgba.pam", "PNG32:"]),
    ("im-rgb16.png", ["rgb16.pam", "PNG48:"]),
    ("im-rgba16.png", ["rgba.pam", "-depth", "16", "PNG64:"]),
    ("im-rgb8-adam7.png", ["rgba.pam", "-alpha", "off", "-interlace", "PNG", "PNG24:"]),
    ("im-rgba8-adam7.png", ["rgba.pam", "-interlace", "PNG", "PNG32:"]),
    ("im-palette.png", ["few.pam", "PNG8:"]),
    ("im-grey8.png", ["grey.pam", "-define", "png:color-type=0", "-define", "png:bit-depth=8", "PNG:"]),
    ("im-grey16.png", ["grey16.pam", "-define", "png:color-type=0", "-define", "png:bit-depth=16", "PNG:"]),
    ("im-grey-alpha.png", ["rgba.pam", "-colorspace", "Gray", "-define", "png:color-type=4", "PNG:"]),
]
for q in range(5):  # the units digit of the quality picks the filter
    im_cases.append(("im-filter%d.png" % q, ["rgba.pam", "-alpha", "off", "-quality", str(90 + q), "PNG24:"]))
for name, args in im_cases:
    *rest, prefix = args
    run("convert", os.path.join(out, rest[0]), *rest[1:], prefix + os.path.join(out, name))
    names.append(name)
# netpbm: pamtopnm/pnmtopng straight, interlaced, 16-bit, palette, grey and alpha.
def nm(name, source, *options):
    with open(os.path.join(out, name), "wb") as f:
        subprocess.run(["pnmtopng", *options, os.path.join(out, source)], check=True, stdout=f, stderr=subprocess.DEVNULL)
    names.append(name)
with open(os.path.join(out, "rgb.ppm"), "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (W, H) + bytes(v for i in range(W * H) for v in ((31 * i) % 256, (57 * i) % 256, (83 * i) % 256)))
with open(os.path.join(out, "grey3.pgm"), "wb") as f:
    f.write(b"P5\n%d %d\n3\n" % (W, H) + bytes(i % 4 for i in range(W * H)))
with open(os.path.join(out, "alpha.pgm"), "wb") as f:
    f.write(b"P5\n%d %d\n255\n" % (W, H) + bytes((41 * i) % 256 for i in range(W * H)))
with open(os.path.join(out, "rgb16.ppm"), "wb") as f:
    f.write(b"P6\n%d %d\n65535\n" % (W, H) + b"".join(rnd.randint(0, 65535).to_bytes(2, "big") for _ in range(W * H * 3)))
with open(os.path.join(out, "few.ppm"), "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (W, H) + bytes(v for i in range(W * H) for v in [(0, 0, 0), (255, 0, 0), (10, 200, 30)][i % 3]))
nm("nm-rgb8.png", "rgb.ppm")
nm("nm-rgb8-adam7.png", "rgb.ppm", "-interlace")
nm("nm-rgb16.png", "rgb16.ppm")
nm("nm-palette.png", "few.ppm")
nm("nm-grey2.png", "grey3.pgm")
nm("nm-rgba.png", "rgb.ppm", "-alpha=" + os.path.join(out, "alpha.pgm"))
with open(os.path.join(out, "files.txt"), "w") as f:
    f.write("\n".join(names) + "\n")
)PY";

// Runs the script, then checks every file it listed in files.txt twice: in a fresh picture, and in
// one that has already held other files.
TEST(PNGGraphic, DecodesWhatIndependentEncodersWrite) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "encoders.py", kEncoders);
  ASSERT_TRUE(testsupport::RunTool("/usr/bin/python3", "python3 python3-png imagemagick netpbm",
                                   dir / "encoders.py " + dir.Path()));
  // The names come from the script's own list, so a file added there is tested here without a
  // second list to keep up.
  std::istringstream names(testsupport::ReadFileBytes(dir / "files.txt"));
  int count = 0;
  for (std::string name; std::getline(names, name);) {
    if (name.empty()) continue;
    ExpectSameAsPngtopam(dir, name);
    // The colour manager and the bitmap outlive a load: a picture that
    // held a palette file and this one decodes it again as a fresh one.
    ExpectSameAsPngtopam(dir, name, testsupport::ReadFileBytes(dir / "pypng-3-2-0.png"));
    ++count;
  }
  // The script writes 15 pairs of colour type and depth, each plain and interlaced, which makes
  // 30. ImageMagick adds 10 cases and 5 filter qualities, and netpbm adds 6. The fixed sum stops a
  // short or empty list from passing unnoticed, and it must change when the script's cases do.
  EXPECT_EQ(count, 30 + 15 + 6);
}

TEST(PNGGraphic, DecodesLibpngsTestImage) {
  const std::string source = "/usr/share/doc/libpng-dev/examples/pngtest.png";
  // The image comes from an installed package, so a missing one is reported here by name instead
  // of as a decoding error.
  ASSERT_FALSE(testsupport::ReadFileBytes(source).empty()) << "missing " << source << ": install libpng-dev";
  // pngtopam rescales by the file's sBIT (5 bits); ImageMagick gives the
  // stored samples.
  testsupport::ScratchFolder dir;
  // The output is raw, without a header: four bytes a pixel, in the order red, green, blue, alpha.
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", source + " -depth 8 rgba:" + dir / "ref.rgba"));
  const std::string ref = testsupport::ReadFileBytes(dir / "ref.rgba");
  auto pic = Load(testsupport::ReadFileBytes(source));
  ASSERT_EQ(pic->PixelFormat(), gui::pf32bit);
  ASSERT_EQ(pic->Width(), 91);
  ASSERT_EQ(pic->Height(), 69);
  // This must hold before the loop, which reads the reference through a pointer.
  ASSERT_EQ(ref.size(), 91u * 69u * 4u);
  int wrong = 0;
  for (int y = 0; y < 69; ++y)
    for (int x = 0; x < 91; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(ref.data()) + (y * 91 + x) * 4;
      // The reference bytes are put together as 0xAARRGGBB, the order At gives. The comparison
      // yields 0 or 1, so the sum counts the wrong pixels.
      wrong += At(pic.get(), x, y) != (uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pic->ImageProperties().Options, 3);  // a header, and gAMA applied
  EXPECT_TRUE(pic->ImageProperties().Interlaced);
  // A gamma of 0.45455 against a display of 2.2 multiplies to nearly 1. That is why the pixels can
  // equal the stored samples although the gamma correction is in force.
  EXPECT_NEAR(pic->ImageProperties().FileGamma, 0.45455, 1e-6);
}

// ------------------------------------------------------- hand-made files

uint32_t Crc(const std::string& Bytes) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Bytes.data()), uInt(Bytes.size())));
}

// PNG numbers have the high byte first: 100000 is 0x000186A0 and gives 00 01 86 A0.
std::string Be32(uint32_t V) { return {char(V >> 24), char(V >> 16), char(V >> 8), char(V)}; }

std::string Chunk(const std::string& Type, const std::string& Data) {
  // The length counts the data alone, while the CRC covers the type and the data but not the
  // length. An empty chunk is therefore 12 bytes long.
  return Be32(uint32_t(Data.size())) + Type + Data + Be32(Crc(Type + Data));
}

std::string Ihdr(uint32_t W, uint32_t H, int Depth, int ColorType, int Compression = 0, int Interlace = 0) {
  // The data is 13 bytes: two sizes of 4, then depth, colour type, compression, filter method
  // (fixed at 0) and interlace. With length, type and CRC the whole chunk is 25 bytes, a number
  // the gamma test uses to cut behind it. The braces build the string from single characters, so
  // zero bytes are kept.
  return Chunk("IHDR", Be32(W) + Be32(H) + std::string{char(Depth), char(ColorType), char(Compression), 0, char(Interlace)});
}

std::string Deflate(const std::string& Raw) {
  // The variable goes in as the room available and comes back as the length written.
  uLongf size = compressBound(uLong(Raw.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Raw.data()), uLong(Raw.size()));
  // Cutting the string to the written length matters, since leftover zero bytes would follow the
  // end of the zlib stream and count as extra data.
  out.resize(size);
  return out;
}

const std::string kSignature("\x89PNG\r\n\x1A\n", 8);
const std::string kEnd = Chunk("IEND", "");

// A small RGB picture, 4 x 2, and its raw rows with filter 0.
std::string RgbRows() {
  // Each row is a filter byte and 4 * 3 sample bytes, 13 in all, so the first 13 bytes are exactly
  // one row. Pixel (1, 0) is 50, 100, 7.
  std::string raw;
  for (int y = 0; y < 2; ++y) {
    raw += '\0';
    for (int x = 0; x < 4; ++x) raw += {char(40 * x + 10), char(100 + 50 * y), char(7 * x + y)};
  }
  return raw;
}

std::string RgbPng(const std::string& Between = "") {
  // Between is placed after the header and before the image data, the spot where gAMA, tRNS or a
  // stray chunk has to be seen before any pixel is decoded.
  return kSignature + Ihdr(4, 2, 8, 2) + Between + Chunk("IDAT", Deflate(RgbRows())) + kEnd;
}

uint8_t Paeth(int A, int B, int C) {
  // Picks the neighbour closest to A + B - C, with ties going to left, then above, then upper
  // left. For A 100, B 120 and C 90 the estimate is 130 and the distances are 30, 10 and 40, so B
  // is returned.
  const int p = A + B - C, pa = std::abs(p - A), pb = std::abs(p - B), pc = std::abs(p - C);
  return uint8_t(pa <= pb && pa <= pc ? A : pb <= pc ? B : C);
}

// Encodes known pixels by hand, so that the expected result doesn't depend on any PNG library. It
// covers the row filters together with chunk order first and then the interlace passes of very
// small pictures.
TEST(PNGGraphic, EveryFilterAndOddChunkLayouts) {
  // Six rows of 5 RGB pixels, filtered with 0, 1, 2, 3, 4 and 5; an
  // unknown filter leaves its bytes as they are, which here are the
  // pixels themselves.
  const int w = 5, h = 6, bpp = 3, rowBytes = w * bpp;
  std::vector<std::vector<uint8_t>> pixels(h, std::vector<uint8_t>(rowBytes));
  // The mixed term i * y makes neighbouring rows differ by a changing amount, so a wrong neighbour
  // in a filter shows up in the pixels.
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < rowBytes; ++i) pixels[size_t(y)][size_t(i)] = uint8_t((37 * i + 91 * y + i * y * 13) % 256);
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // The row number serves as the filter type, which gives each of the six types one row.
    const int filter = y;
    raw += char(filter);
    for (int i = 0; i < rowBytes; ++i) {
      // The neighbours are taken from the true pixels, not from the filtered bytes, because the
      // decoder has the restored values at that point. Neighbours left of or above the picture
      // count as 0.
      const int x = pixels[size_t(y)][size_t(i)], a = i >= bpp ? pixels[size_t(y)][size_t(i - bpp)] : 0,
                b = y ? pixels[size_t(y - 1)][size_t(i)] : 0, c = y && i >= bpp ? pixels[size_t(y - 1)][size_t(i - bpp)] : 0;
      // The average is formed in int, so the sum doesn't wrap at 8 bits: 200 and 100 give 150.
      // Types 0 and 5 predict 0 and leave the byte unchanged.
      const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
      // The difference is kept modulo 256. A pixel of 10 with a prediction of 20 is stored as 246,
      // and adding 20 again gives 266, which is 10 in a byte.
      raw += char(uint8_t(x - predicted));
    }
  }
  // The data split over IDATs, with empty ones and one written "idat";
  // ancillary chunks, known and unknown (with a wrong CRC, never checked),
  // before and after.
  const std::string z = Deflate(raw);
  std::string bad = Chunk("abCD", "xyz");
  // Flips one bit in the last byte, which belongs to the CRC; the length, type and data stay
  // correct.
  bad[bad.size() - 1] ^= 1;
  // The pieces of the zlib stream are cut at bytes 7 and 12 and join up without a gap. The five
  // bytes under "idat" are part of it, so the picture only decodes if that chunk counts as image
  // data.
  const std::string file = kSignature + Ihdr(w, h, 8, 2) + bad + Chunk("tEXt", std::string("Title\0x", 7)) +
                           Chunk("IDAT", "") + Chunk("IDAT", z.substr(0, 7)) + Chunk("idat", z.substr(7, 5)) +
                           Chunk("IDAT", "") + Chunk("IDAT", z.substr(12)) + Chunk("tEXt", "a") + kEnd;
  auto pic = Load(file);
  ASSERT_EQ(pic->PixelFormat(), gui::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::vector<uint8_t>& p = pixels[size_t(y)];
      EXPECT_EQ(pic->PixelRGB(x, y), uint32_t(p[size_t(3 * x)] << 16 | p[size_t(3 * x + 1)] << 8 | p[size_t(3 * x + 2)]))
          << x << "," << y;
    }
  // Adam7 on pictures whose passes are partly empty.
  for (auto [pw, ph] : {std::pair{1, 1}, {2, 3}, {5, 1}, {1, 9}}) {
    SCOPED_TRACE(std::to_string(pw) + "x" + std::to_string(ph));
    std::string passes;
    // The first row and column of each of the seven Adam7 passes, and the steps between them. For
    // the 2 x 3 picture pass 1 holds (0, 0), pass 5 (0, 2), pass 6 (1, 0) and (1, 2), and pass 7
    // row 1. Passes 2, 3 and 4 hold nothing.
    const int rowStart[7] = {0, 0, 4, 0, 2, 0, 1}, rowStep[7] = {8, 8, 8, 4, 4, 2, 2};
    const int colStart[7] = {0, 4, 0, 2, 0, 1, 0}, colStep[7] = {8, 8, 4, 4, 2, 2, 1};
    // The largest value, at (0, 8), is 235 and may be negative as a char. The comparison below
    // therefore casts it to uint8_t before widening.
    const auto grey = [](int x, int y) { return char(17 * x + 29 * y + 3); };
    for (int p = 0; p < 7; ++p) {
      // A pass without columns has no bytes at all, not even filter bytes. Without this line its
      // rows would still write them and shift every pass that follows. A pass without rows needs
      // no such check, as its loop doesn't run.
      if (colStart[p] >= pw) continue;
      for (int y = rowStart[p]; y < ph; y += rowStep[p]) {
        passes += '\0';
        for (int x = colStart[p]; x < pw; x += colStep[p]) passes += grey(x, y);
      }
    }
    auto small = Load(kSignature + Ihdr(uint32_t(pw), uint32_t(ph), 8, 0, 0, 1) + Chunk("IDAT", Deflate(passes)) + kEnd);
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) EXPECT_EQ(small->PixelRGB(x, y), uint8_t(grey(x, y)) * 0x010101u) << x << "," << y;
  }
}

// Loads one damaged file per row of a table and compares class and text of the exception. Each
// file is otherwise kept well formed, with right CRCs where they are not the point, so the reader
// gets as far as the intended error.
TEST(PNGGraphic, ErrorsAndTheirTexts) {
  const std::string invalid = "EInvalidGraphic: Cannot load image. Invalid or unexpected PNG image format.";
  const std::string crc = "EInvalidGraphic: Cannot load image. CRC error found in PNG file.";
  const std::string scheme = "EInvalidGraphic: Cannot load image. The compression scheme is not supported for PNG files.";
  const std::string palette = "EInvalidGraphic: Cannot load image. Palette in PNG file is invalid.";
  const std::string color = "EInvalidGraphic: Invalid color format in PNG file.";
  const std::string compression = "EInvalidGraphic: Cannot load image. Compression error found in PNG file.";
  const std::string extra = "EInvalidGraphic: Cannot load image. Extra compressed data found in PNG file.";
  const std::string critical = "EInvalidGraphic: Cannot load PNG image. Unexpected but critical chunk detected.";
  const std::string readError = "EReadError: Stream read error";
  // Sound image data for the 4 x 2 picture, shared by the cases whose damage lies elsewhere.
  const std::string z = Deflate(RgbRows());
  std::string flipped = RgbPng();
  flipped[flipped.size() - kEnd.size() - 1] ^= 0x40;  // the IDAT's stored CRC
  // A complete zlib stream of too few rows, and one cut before its end.
  const std::string oneRow = Deflate(RgbRows().substr(0, 13));
  // A few sizes are chosen with care. Ten palette bytes are no multiple of three. Cutting at 50
  // lands inside the image data, which starts at 8 + 25 + 8 = 41. In "ABCD" the capital first
  // letter marks the chunk as critical, unlike "abCD" above.
  const struct {
    const char* name;
    std::string file, error;
  } cases[] = {
      {"not PNG", "GIF89a and more bytes", invalid},
      {"four bytes", "\x89PNG", invalid},
      {"first chunk not IHDR", kSignature + Chunk("gAMA", Be32(45455)) + Ihdr(4, 2, 8, 2) + kEnd, invalid},
      {"width 0", kSignature + Ihdr(0, 2, 8, 2) + Chunk("IDAT", z) + kEnd, invalid},
      {"too wide", kSignature + Ihdr(70000, 1, 8, 2) + Chunk("IDAT", z) + kEnd, invalid},
      {"too many pixels", kSignature + Ihdr(9000, 9000, 8, 2) + Chunk("IDAT", z) + kEnd, invalid},
      {"short IHDR", kSignature + Chunk("IHDR", std::string(8, '\1')) + kEnd, invalid},
      {"no image data", kSignature + Ihdr(4, 2, 8, 2) + kEnd, invalid},
      {"flipped CRC", flipped, crc},
      {"compression method 1", kSignature + Ihdr(4, 2, 8, 2, 1) + Chunk("IDAT", z) + kEnd, scheme},
      {"palette of 10 bytes", kSignature + Ihdr(4, 2, 8, 3) + Chunk("PLTE", std::string(10, 'p')) + kEnd, palette},
      {"RGB of 4 bits", kSignature + Ihdr(4, 2, 4, 2) + Chunk("IDAT", z) + kEnd, color},
      {"colour type 5", kSignature + Ihdr(4, 2, 8, 5) + Chunk("IDAT", z) + kEnd, color},
      {"grey of 3 bits", kSignature + Ihdr(4, 2, 3, 0) + Chunk("IDAT", z) + kEnd, color},
      {"bytes after the zlib end", kSignature + Ihdr(4, 2, 8, 2) + Chunk("IDAT", z + "xyz") + kEnd, extra},
      {"zlib stream ends a row early", kSignature + Ihdr(4, 2, 8, 2) + Chunk("IDAT", oneRow) + kEnd, extra},
      {"image data cut short", kSignature + Ihdr(4, 2, 8, 2) + Chunk("IDAT", z.substr(0, z.size() / 2)) + kEnd,
       compression},
      {"not deflate data", kSignature + Ihdr(4, 2, 8, 2) + Chunk("IDAT", "\x78\x9C\xFF\xFF\xFF\xFF garbage") + kEnd,
       compression},
      {"unknown critical chunk", RgbPng(Chunk("ABCD", "x")), critical},
      {"palette after the image data",
       kSignature + Ihdr(4, 2, 8, 2) + Chunk("IDAT", z) + Chunk("PLTE", "abc") + kEnd, critical},
      {"file cut inside a chunk", RgbPng().substr(0, 50), readError},
      {"a chunk longer than the file", kSignature + Ihdr(4, 2, 8, 2) + Be32(0x7FFFFF00) + "IDAT" + "x" + kEnd,
       readError},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError(c.file), c.error) << c.name;
  // The undamaged picture loads without an error, so the messages above come from the changes made
  // to it.
  EXPECT_EQ(LoadError(RgbPng()), "");
}

struct TProgressLog : rtl::TObject {
  // Records each progress call as one line of text, so a whole sequence can be compared at once.
  // It derives from TObject and its method has the signature of the picture's progress event.
  std::vector<std::string> Events;
  void Progress(rtl::TObject*, gui::TProgressStage Stage, uint8_t Percent, bool Redraw, const gui::TRect& R,
                const std::string& Msg) {
    // The order is stage, percent, redraw, size and message. "0 0 0 4x1 Preparing..." is stage 0
    // at 0 percent without redraw, for an area 4 wide and one row high.
    Events.push_back(std::to_string(int(Stage)) + " " + std::to_string(Percent) + " " + std::to_string(Redraw) + " " +
                     std::to_string(R.right) + "x" + std::to_string(R.bottom - R.top) + " " + Msg);
  }
};

TEST(PNGGraphic, ReportsProgressAlsoWhenItFails) {
  // The log is declared before the picture and so destroyed after it. The event the picture holds
  // never points to a freed object.
  auto log = rtl::CreateOwned<TProgressLog>();
  auto pic = rtl::CreateOwned<TPNGGraphic>();
  pic->SetOnProgress(gui::TProgressEvent(log.get(), &TProgressLog::Progress));
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  const std::string file = RgbPng();
  stream->WriteBuffer(file.data(), rtl::NativeInt(file.size()));
  stream->SetPosition(0);
  pic->LoadFromStream(stream.get());
  // A successful load reports two phases, preparing and transferring, and each opens with stage 0
  // and closes with stage 2.
  EXPECT_EQ(log->Events,
            (std::vector<std::string>{"0 0 0 4x1 Preparing...", "2 0 0 4x1 ", "0 0 0 4x1 Transfering...", "2 0 0 4x1 "}));
  log->Events.clear();
  const std::string broken = kSignature + Ihdr(4, 2, 8, 2) + Chunk("ABCD", "") + kEnd;
  // The stream is used again, so the old file has to go before the broken one is written and the
  // position set back.
  stream->Clear();
  stream->WriteBuffer(broken.data(), rtl::NativeInt(broken.size()));
  stream->SetPosition(0);
  EXPECT_THROW(pic->LoadFromStream(stream.get()), gui::EInvalidGraphic);
  // The unknown critical chunk stops the load before the second phase. The first phase is still
  // closed with stage 2, so a program that shows progress isn't left waiting.
  EXPECT_EQ(log->Events, (std::vector<std::string>{"0 0 0 4x1 Preparing...", "2 0 0 4x1 "}));
}

// A load leaves the stream where the file ends, after IEND's CRC, so what
// follows it (another picture) reads from there; a file cut inside that CRC
// still loads, the stream then at its end.
TEST(PNGGraphic, ALoadLeavesTheStreamAfterTheFile) {
  testsupport::ScratchFolder dir;
  // The tool's arguments go through a command line, so the second convert can be chained behind
  // the first with &&.
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                   "-size 3x2 xc:red " + (dir / "red.png") + " && convert -size 5x4 xc:blue " +
                                       (dir / "blue.png")));
  const std::string red = testsupport::ReadFileBytes(dir / "red.png"),
                    blue = testsupport::ReadFileBytes(dir / "blue.png");
  // Makes sure that the file ends with its IEND chunk: 4 bytes of length 0, the type, then the
  // CRC. Only then is the file's size also the position where the reader should stop.
  ASSERT_EQ(red.substr(red.size() - 12, 8), std::string("\0\0\0\0IEND", 8));
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  // The extra bytes behind the second picture show whether the reader runs on to the end of the
  // stream instead of stopping at its own file.
  const std::string both = red + blue + "tail";
  stream->WriteBuffer(both.data(), rtl::NativeInt(both.size()));
  stream->SetPosition(0);
  auto pic = rtl::CreateOwned<TPNGGraphic>();
  pic->LoadFromStream(stream.get());
  EXPECT_EQ(pic->Width(), 3);
  EXPECT_EQ(stream->Position(), rtl::Int64(red.size()));
  // No rewind here: the second load has to begin exactly where the first one stopped.
  pic->LoadFromStream(stream.get());
  EXPECT_EQ(pic->Width(), 5);
  EXPECT_EQ(stream->Position(), rtl::Int64(red.size() + blue.size()));

  // Takes away two of the four CRC bytes, leaving the type and everything before it whole.
  const std::string cut = blue.substr(0, blue.size() - 2);
  stream->Clear();
  stream->WriteBuffer(cut.data(), rtl::NativeInt(cut.size()));
  stream->SetPosition(0);
  pic->LoadFromStream(stream.get());
  EXPECT_EQ(pic->Width(), 5);
  EXPECT_EQ(stream->Position(), rtl::Int64(cut.size()));
}

TEST(PNGGraphic, TransparencyGammaAndPalettes) {
  // tRNS on RGB keys that colour out when the picture is drawn.
  std::string raw = std::string("\0", 1) + "\x0A\x14\x1E" "\x01\x02\x03";
  // For RGB the key is three 16-bit numbers with the high byte first, here 10, 20 and 30, the
  // colour of the first pixel.
  auto keyed = Load(kSignature + Ihdr(2, 1, 8, 2) + Chunk("tRNS", std::string("\0\x0A\0\x14\0\x1E", 6)) +
                    Chunk("IDAT", Deflate(raw)) + kEnd);
  EXPECT_TRUE(keyed->Transparent());
  // Colours of the framework have red in the lowest byte, so 0A 14 1E reads as 0x1E140A. The mask
  // leaves only the three colour bytes to compare.
  EXPECT_EQ(keyed->TransparentColor() & 0xFFFFFF, 0x1E140A);
  auto canvas = skintest::Filled32(2, 1, 0x00FFFFFF);
  canvas->Canvas()->Draw(0, 0, keyed.get());
  // The first pixel equals the key and leaves the white canvas showing, while the second is
  // copied.
  EXPECT_EQ(At(canvas.get(), 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(At(canvas.get(), 1, 0) & 0xFFFFFF, 0x010203u);
  // On a 4-bit grey picture the key is the grey the pixels get (3 -> 51).
  auto grey = Load(kSignature + Ihdr(2, 1, 4, 0) + Chunk("tRNS", std::string("\0\x03", 2)) +
                   Chunk("IDAT", Deflate(std::string("\0\x3F", 2))) + kEnd);
  EXPECT_EQ(grey->TransparentColor() & 0xFFFFFF, 0x333333);
  EXPECT_EQ(grey->PixelRGB(0, 0), 0x333333u);
  // On an indexed picture tRNS does nothing; 2-bit indexes become 4-bit
  // pixels with the palette stretched to 16 entries.
  auto indexed = Load(kSignature + Ihdr(4, 1, 2, 3) + Chunk("PLTE", std::string("\1\1\1\2\2\2\3\3\3\4\4\4", 12)) +
                      Chunk("tRNS", std::string("\0", 1)) + Chunk("IDAT", Deflate(std::string("\0\x1B", 2))) + kEnd);
  EXPECT_FALSE(indexed->Transparent());
  ASSERT_EQ(indexed->PixelFormat(), gui::pf4bit);
  ASSERT_EQ(indexed->Colors().size(), 16u);
  // Index i of 0 to 3 becomes i * 5, so the second palette entry is found at 5 and the fourth at
  // 15.
  EXPECT_EQ(indexed->Colors()[5], 0x020202u);
  EXPECT_EQ(indexed->Colors()[15], 0x040404u);
  // The data byte 0x1B holds the indexes 0, 1, 2 and 3. The first two become 0 and 5, which packed
  // in one byte are 0x05.
  EXPECT_EQ(indexed->ScanLine(0)[0], 0x05);
  EXPECT_EQ(indexed->PixelRGB(3, 0), 0x040404u);

  // gAMA 1.0 against a display of 2.2 brightens every colour the picture
  // shows, whatever its depth: through the samples, the palette or the
  // grey ramp.
  const auto corrected = [](uint32_t rgb) {
    // Corrects each colour byte by itself as (v / 255) to the power 1 / 2.2, times 255, rounded.
    // 64 becomes 136, while 0 and 255 stay as they are.
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
      out |= uint32_t(std::nearbyint(std::pow(((rgb >> shift) & 0xFF) / 255.0, 1 / 2.2) * 255)) << shift;
    return out;
  };
  const std::string palette("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12);
  // Head is everything between the signature and the image data, and Rows the raw rows with their
  // filter byte 0. The cases cover each colour type's route to the screen, including the packed
  // depths where one byte holds several pixels.
  const struct {
    const char* Name;
    std::string Head, Rows;
  } cases[] = {
      {"RGB 8", Ihdr(4, 2, 8, 2), RgbRows()},
      {"RGB 16", Ihdr(1, 1, 16, 2), std::string("\0\x12\x34\x56\x78\x9A\xBC", 7)},
      {"grey 1", Ihdr(4, 1, 1, 0), std::string("\0\xA0", 2)},
      {"grey 2", Ihdr(4, 1, 2, 0), std::string("\0\x1B", 2)},
      {"grey 4", Ihdr(2, 1, 4, 0), std::string("\0\x3C", 2)},
      {"grey 8", Ihdr(2, 1, 8, 0), std::string("\0\x40\xC0", 3)},
      {"grey 16", Ihdr(1, 1, 16, 0), std::string("\0\x40\x00", 3)},
      {"grey with alpha 8", Ihdr(1, 1, 8, 4), std::string("\0\x40\x80", 3)},
      {"indexed 1", Ihdr(2, 1, 1, 3) + Chunk("PLTE", palette.substr(0, 6)), std::string("\0\x40", 2)},
      {"indexed 2", Ihdr(4, 1, 2, 3) + Chunk("PLTE", palette), std::string("\0\x1B", 2)},
      {"indexed 4", Ihdr(4, 1, 4, 3) + Chunk("PLTE", palette), std::string("\0\x01\x23", 3)},
      {"indexed 8", Ihdr(4, 1, 8, 3) + Chunk("PLTE", palette), std::string("\0\0\1\2\3", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // gAMA comes before PLTE, as the format asks.
    const std::string gamma = Chunk("gAMA", Be32(100000));
    // The search tells indexed cases from the others, because only they have a palette to put the
    // gamma chunk in front of.
    const size_t plte = c.Head.find("PLTE");
    // The header chunk is 25 bytes long, so cutting there places gAMA right behind it and before
    // PLTE.
    const std::string head = plte == std::string::npos ? c.Head + gamma : c.Head.substr(0, 25) + gamma + c.Head.substr(25);
    // The same file without gAMA provides the base. The expected colour is the correction of the
    // 8-bit value this picture shows, for 16-bit samples as well.
    auto plain = Load(kSignature + c.Head + Chunk("IDAT", Deflate(c.Rows)) + kEnd);
    auto pic = Load(kSignature + head + Chunk("IDAT", Deflate(c.Rows)) + kEnd);
    for (int y = 0; y < plain->Height(); ++y)
      for (int x = 0; x < plain->Width(); ++x)
        EXPECT_EQ(pic->PixelRGB(x, y), corrected(plain->PixelRGB(x, y))) << x << "," << y;
  }
}

// A picture that held one file and loads another gives what a fresh
// picture gives for it: no gamma table, gamma switch or colour key of the
// first stays, and a gamma table is made for the depths of the file it
// corrects (not for the last file's).
TEST(PNGGraphic, LoadedAgainItIsAsAFreshPicture) {
  // 45455 stands for 0.45455, which against a display of 2.2 comes to almost exactly 1. The
  // correction is switched on but leaves the colours unchanged, so a table left from or built for
  // another depth is the only thing that could alter them.
  const std::string identity = Chunk("gAMA", Be32(45455));
  const std::string rgbGamma = kSignature + Ihdr(2, 1, 8, 2) + identity +
                               Chunk("IDAT", Deflate(std::string("\0\x80\x80\x80\xC0\x40\x20", 7))) + kEnd;
  const std::string bitGamma =
      kSignature + Ihdr(8, 1, 1, 0) + identity + Chunk("IDAT", Deflate(std::string("\0\xA5", 2))) + kEnd;
  const std::string greyKeyed = kSignature + Ihdr(2, 1, 4, 0) + identity + Chunk("tRNS", std::string("\0\x03", 2)) +
                                Chunk("IDAT", Deflate(std::string("\0\x3F", 2))) + kEnd;
  // The key is written as three 16-bit samples: 10, 100 and 7.
  const std::string rgbKeyed = RgbPng(Chunk("tRNS", std::string("\0\x0A\0\x64\0\x07", 6)));
  const std::string indexed = kSignature + Ihdr(4, 1, 2, 3) + Chunk("PLTE", std::string("\1\1\1\2\2\2\3\3\3\4\4\4", 12)) +
                              Chunk("IDAT", Deflate(std::string("\0\x1B", 2))) + kEnd;
  const std::string oneGamma = RgbPng(Chunk("gAMA", Be32(100000)));
  // Every file is loaded after every other and after itself, 49 pairs in all. A new kind of state
  // in the picture needs a file here that sets it and one that doesn't.
  const std::pair<const char*, std::string> files[] = {
      {"RGB with gAMA", rgbGamma}, {"1-bit grey with gAMA", bitGamma}, {"4-bit grey keyed", greyKeyed},
      {"RGB keyed", rgbKeyed},     {"2-bit indexed", indexed},          {"RGB with gAMA 1.0", oneGamma},
      {"plain RGB", RgbPng()}};
  // The case the fault was found with: a fresh picture gives the file's
  // own colours through an identity table.
  auto fresh = Load(rgbGamma);
  EXPECT_EQ(fresh->PixelRGB(0, 0), 0x808080u);
  EXPECT_EQ(fresh->PixelRGB(1, 0), 0xC04020u);
  // And a 1-bit grey file its black and white.
  auto bits = Load(bitGamma);
  EXPECT_EQ(bits->PixelRGB(0, 0), 0xFFFFFFu);
  // The byte 0xA5 starts with the bits 1 and 0, hence white and then black.
  EXPECT_EQ(bits->PixelRGB(1, 0), 0u);
  for (const auto& [firstName, first] : files)
    for (const auto& [secondName, second] : files) {
      SCOPED_TRACE(std::string(secondName) + " after " + firstName);
      // Each pair gets its own fresh picture as the judge, so no expected values have to be
      // written down.
      auto want = Load(second);
      auto pic = Load(first);
      auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
      stream->WriteBuffer(second.data(), rtl::NativeInt(second.size()));
      stream->SetPosition(0);
      pic->LoadFromStream(stream.get());
      // Format and width are asserted, since a difference there would make the pixel comparison
      // below meaningless.
      ASSERT_EQ(pic->PixelFormat(), want->PixelFormat());
      ASSERT_EQ(pic->Width(), want->Width());
      EXPECT_EQ(pic->Transparent(), want->Transparent());
      EXPECT_EQ(pic->TransparentMode(), want->TransparentMode());
      EXPECT_EQ(pic->TransparentColor(), want->TransparentColor());
      EXPECT_EQ(pic->Colors(), want->Colors());
      // The option bits are compared too, because a gamma switch left on from the first file need
      // not show in the pixels.
      EXPECT_EQ(pic->ImageProperties().Options, want->ImageProperties().Options);
      for (int y = 0; y < want->Height(); ++y)
        for (int x = 0; x < want->Width(); ++x) EXPECT_EQ(pic->PixelRGB(x, y), want->PixelRGB(x, y)) << x << "," << y;
    }
}

// Shows that the class has two separate ways in: form data is read as a bitmap, and only loading
// from a stream or file expects PNG. Saving takes the bitmap way as well.
TEST(PNGGraphic, FormDataAndSavingAreBitmapData) {
  testsupport::ScratchFolder dir;
  // The about box's case: a 32 x 32 bitmap under the class's name.
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                   "-size 32x32 gradient:red-blue -type truecolor BMP3:" + dir / "about.bmp"));
  const std::string bmp = testsupport::ReadFileBytes(dir / "about.bmp");
  const uint32_t n = uint32_t(bmp.size());
  // Form data is a length byte (0x0B for the 11 letters), the class name, the size in 4 bytes with
  // the low byte first, and then the bitmap. A size of 3126, or 0x0C36, is written as 36 0C 00 00.
  const std::string data = std::string("\x0BTPNGGraphic") + char(n) + char(n >> 8) + char(n >> 16) + char(n >> 24) + bmp;
  auto picture = rtl::CreateOwned<gui::TPicture>();
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(data.data(), rtl::NativeInt(data.size()));
  stream->SetPosition(0);
  picture->ReadData(stream.get());
  ASSERT_NE(picture->Graphic(), nullptr);
  EXPECT_EQ(picture->Graphic()->ClassName(), "TPNGGraphic");
  EXPECT_EQ(picture->Width(), 32);
  auto plainBitmap = rtl::CreateOwned<gui::TBitmap>();
  auto bmpStream = rtl::CreateOwned<rtl::TMemoryStream>();
  bmpStream->WriteBuffer(bmp.data(), rtl::NativeInt(bmp.size()));
  bmpStream->SetPosition(0);
  // The bitmap class reading the same bytes on its own gives the pixels to compare with.
  plainBitmap->LoadFromStream(bmpStream.get());
  auto* read = static_cast<TPNGGraphic*>(picture->Graphic());
  for (int y = 0; y < 32; y += 7)
    for (int x = 0; x < 32; x += 5) EXPECT_EQ(read->PixelRGB(x, y), plainBitmap->PixelRGB(x, y));
  // The same bitmap given to the PNG reader is refused.
  EXPECT_EQ(LoadError(bmp), "EInvalidGraphic: Cannot load image. Invalid or unexpected PNG image format.");

  // Saving a decoded PNG writes a bitmap file that netpbm reads back to the
  // PNG's pixels.
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                   "-size 9x5 gradient:lime-navy -alpha off PNG24:" + dir / "a.png"));
  auto pic = Load(testsupport::ReadFileBytes(dir / "a.png"));
  pic->SaveToFile(dir / "a.bmp");
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "a.bmp").substr(0, 2), "BM");
  ASSERT_TRUE(testsupport::RunTool("bmptopnm", "netpbm", dir / "a.bmp > " + dir / "a.ppm 2>/dev/null"));
  ASSERT_TRUE(testsupport::RunTool("pngtopam", "netpbm", dir / "a.png > " + dir / "b.ppm"));
  // Both tools write the same kind of PPM, so equal files mean equal size and equal pixels.
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "a.ppm"), testsupport::ReadFileBytes(dir / "b.ppm"));
  // And the registry offers the class for "png" and by name.
  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("png"), &TPNGGraphic::StaticClass());
  EXPECT_EQ(gui::TPicture::FindGraphicClass("TPNGGraphic"), &TPNGGraphic::StaticClass());
}

// A borderless top-level window of the headless display to draw on.
class TDrawWindow {
 public:
  TDrawWindow(int W, int H) {
    // The window class is registered once for the whole process, although each test block makes
    // its own window.
    static bool registered = false;
    if (!registered) {
      win::WNDCLASSA wc;
      wc.lpfnWndProc = win::DefWindowProcA;
      wc.lpszClassName = "SkinDrawTest";
      win::RegisterClassA(&wc);
      registered = true;
    }
    // A popup without a border has its client area at the window's corner, so canvas coordinates
    // and surface coordinates are the same.
    FWnd = win::CreateWindowExA(0, "SkinDrawTest", "", win::WS_POPUP | win::WS_VISIBLE, 0, 0, W, H, nullptr, nullptr,
                                nullptr, nullptr);
    FDC = win::GetDC(FWnd);
    FCanvas = rtl::CreateOwned<gui::TCanvas>();
    // The canvas borrows the window's device context. The window object stays responsible for
    // releasing it.
    FCanvas->SetHandle(FDC);
    FCanvas->Brush()->SetColor(0x204060);  // red 0x60, green 0x40, blue 0x20
    FCanvas->FillRect({0, 0, W, H});
  }
  ~TDrawWindow() {
    // The order matters: the canvas lets go of the context before it is released, and the window
    // goes last. The canvas object itself is destroyed only after this body, when the context no
    // longer exists.
    FCanvas->SetHandle(nullptr);
    win::ReleaseDC(FWnd, FDC);
    win::DestroyWindow(FWnd);
  }
  gui::TCanvas* Canvas() { return FCanvas.get(); }
  // The surface's pixel, 0x00RRGGBB.
  uint32_t Pixel(int X, int Y) {
    // Drawing has to reach the display before its surface is read, or the pixels would be those
    // from before the last calls.
    win::GdiFlushToDisplay();
    int w = 0, h = 0;
    const std::vector<uint32_t> px = win::display::Headless().ReadSurface(win::display::TSurfaceId(FWnd), &w, &h);
    // A surface that can't be read gives a value no real pixel can have, since those are masked to
    // 24 bits. Comparisons then fail instead of matching by chance.
    if (px.empty()) return 0xFFFFFFFF;
    return px[size_t(Y) * size_t(w) + size_t(X)] & 0xFFFFFF;
  }

 private:
  win::HWND FWnd;
  win::HDC FDC;
  rtl::TOwnedPtr<gui::TCanvas> FCanvas;
};

TEST(PNGGraphic, DrawsByAlphaAtItsSizeAndScaled) {
  // 4 x 2, a different colour and alpha per pixel.
  std::string raw;
  const auto px = [](int x, int y) {
    // The alpha runs from 0 in the first column to 255 at (3, 0), with the second row 10 lower.
    // Pixel (1, 0) is 60, 200, 80 with alpha 85.
    return std::array<uint8_t, 4>{uint8_t(60 * x), uint8_t(200 - 40 * y), uint8_t(30 + 50 * x), uint8_t(x == 0 ? 0 : 85 * x - 10 * y)};
  };
  for (int y = 0; y < 2; ++y) {
    raw += '\0';
    for (int x = 0; x < 4; ++x)
      for (uint8_t b : px(x, y)) raw += char(b);
  }
  auto pic = Load(kSignature + Ihdr(4, 2, 8, 6) + Chunk("IDAT", Deflate(raw)) + kEnd);
  const uint8_t bg[3] = {0x60, 0x40, 0x20};  // red, green, blue
  const auto over = [&](const std::array<uint8_t, 4>& s, unsigned a) {
    uint32_t out = 0;
    // The weights add up to 256 and the result is cut, not rounded. Red of pixel (1, 0) is (96 *
    // 171 + 60 * 85) >> 8 = 84. Alpha 0 gives the background exactly, but alpha 255 still lets
    // 1/256 of it through: red 180 comes out as 179.
    for (int c = 0; c < 3; ++c) out |= ((bg[c] * (256 - a) + s[size_t(c)] * a) >> 8) << (16 - 8 * c);
    return out;
  };
  {
    TDrawWindow window(12, 8);
    window.Canvas()->Draw(1, 1, pic.get());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(window.Pixel(x + 1, y + 1), over(px(x, y), px(x, y)[3])) << x << "," << y;
    EXPECT_EQ(window.Pixel(0, 0), 0x604020u);
    // The picture covers columns 1 to 4, so this is the first pixel to its right and must be
    // untouched.
    EXPECT_EQ(window.Pixel(5, 1), 0x604020u);
  }
  {
    // Doubled: every source pixel covers 2 x 2, colour and alpha alike.
    TDrawWindow window(12, 8);
    window.Canvas()->StretchDraw({2, 2, 10, 6}, pic.get());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const auto s = px(x / 2, y / 2);
        EXPECT_EQ(window.Pixel(x + 2, y + 2), over(s, s[3])) << x << "," << y;
      }
    // The right edge of the target rectangle is exclusive, so column 10 still shows the
    // background.
    EXPECT_EQ(window.Pixel(10, 5), 0x604020u);
  }
  {
    // Halved: colours without smoothing (the second of each pair), the
    // alpha averaged over the 2 x 2 block.
    TDrawWindow window(12, 8);
    window.Canvas()->StretchDraw({0, 0, 2, 1}, pic.get());
    for (int x = 0; x < 2; ++x) {
      unsigned sum = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) sum += px(2 * x + dx, dy)[3];
      // Adding 2 before dividing by 4 rounds to nearest. The first block has the alphas 0, 85, 0
      // and 75, so 162 / 4 gives 40; the second sums to 830 and gives 208. The colour comes from
      // the odd column and the lower row.
      EXPECT_EQ(window.Pixel(x, 0), over(px(2 * x + 1, 1), (sum + 2) / 4)) << x;
    }
  }
}

TEST(PNGGraphic, ClearTransparentWhite) {
  // Four pixels mark the limits of the rule. White with alpha 0 is cleared in both rows, while
  // nearly white with alpha 0 and white with full alpha must stay.
  auto bmp = skintest::MakeBitmap32(2, 2, [](int x, int y) { return x == 0 ? 0x00FFFFFFu : y ? 0xFFFFFFFFu : 0x00FFFFFEu; });
  skin::ClearTransparentWhite(bmp.get());
  EXPECT_EQ(At(bmp.get(), 0, 0), 0u);
  EXPECT_EQ(At(bmp.get(), 0, 1), 0u);
  EXPECT_EQ(At(bmp.get(), 1, 0), 0x00FFFFFEu);
  EXPECT_EQ(At(bmp.get(), 1, 1), 0xFFFFFFFFu);
  auto thin = skintest::Filled32(1, 3, 0x00FFFFFF);  // under 2 x 2: left alone
  skin::ClearTransparentWhite(thin.get());
  EXPECT_EQ(At(thin.get(), 0, 0), 0x00FFFFFFu);
}

}  // namespace

namespace {

// The file's chunks, each whole (length, type, data, CRC).
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& File) {
  std::vector<std::pair<std::string, std::string>> out;
  // Starts behind the 8-byte signature. A chunk needs at least 12 bytes for length, type and CRC,
  // so a shorter rest ends the walk.
  for (size_t at = 8; at + 12 <= File.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(File.data() + at);
    const size_t n = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
    // A pair holds the type and the data. The length and the CRC are stepped over and not
    // compared, as Chunk makes both anew when a file is put together again.
    out.emplace_back(File.substr(at + 4, 4), File.substr(at + 8, n));
    at += 12 + n;
  }
  return out;
}

// A file whose image data stops at Fraction of the zlib stream: the
// reader fails there, keeping what it decoded before.
std::string CutImageData(const std::string& File, double Fraction) {
  std::string before, data, after;
  for (const auto& [type, bytes] : Chunks(File)) {
    if (type == "IDAT") data += bytes;
    else (data.empty() ? before : after) += Chunk(type, bytes);
  }
  // All image data goes into one IDAT with a correct CRC. The reader therefore fails on the zlib
  // stream that ends too soon and not on the chunk itself. 800 bytes at 0.4 leave 320.
  return kSignature + before + Chunk("IDAT", data.substr(0, size_t(double(data.size()) * Fraction))) + after;
}

// ImageMagick writes the background colour it is given as bKGD. The
// reader fills the picture with it before decoding: pixels the image data
// never reached (a file whose data ends early) show it, and those it
// reached show the file's pixels as netpbm reads them. Without bKGD the
// fill is white.
TEST(PNGGraphic, BackgroundFillsWhatTheImageDataNeverReached) {
  testsupport::ScratchFolder dir;
  std::string ppm = "P6\n16 16\n255\n";
  uint32_t seed = 7;  // noise, so that every row takes its share of the image data
  // The seed wraps modulo 2^32 and the byte comes from bits 23 to 30, since the low bits of such a
  // generator repeat after very few steps. The fixed seed gives the same picture on each run.
  for (int i = 0; i < 16 * 16 * 3; ++i) ppm += char((seed = seed * 1103515245u + 12345u) >> 23);
  testsupport::WriteFileBytes(dir / "n.ppm", ppm);
  // Options ends in the output format's prefix, because the file name is appended directly behind
  // it. Fill is the colour expected where nothing was decoded.
  const struct {
    const char* Name;
    std::string Options;
    uint32_t Fill;
  } cases[] = {
      {"RGB 8", "-background '#123456' PNG24:", 0x123456},
      {"RGB 16", "-background '#123456' -depth 16 PNG48:", 0x123456},
      {"RGBA 8", "-alpha set -channel A -fx i/16 +channel -background '#123456' PNG32:", 0x123456},
      {"RGB 8, Adam7", "-background '#A0B0C0' -interlace PNG PNG24:", 0xA0B0C0},
      {"no bKGD", "-define png:exclude-chunk=bKGD PNG24:", 0xFFFFFF},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string png = dir / ("f" + std::to_string(n++) + ".png");
    ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", dir / "n.ppm " + c.Options + png));
    const std::string file = testsupport::ReadFileBytes(png);
    bool hasBackground = false;
    for (const auto& chunk : Chunks(file)) hasBackground |= chunk.first == "bKGD";
    // Checks the premise of each case: without a bKGD chunk in the file, a wrong fill would say
    // nothing about the reader.
    EXPECT_EQ(hasBackground, c.Fill != 0xFFFFFF);
    ASSERT_TRUE(testsupport::RunTool("pngtopam", "netpbm", "-alphapam " + png + " > " + png + ".pam"));
    const TPam ref = ReadPam(png + ".pam");
    ASSERT_EQ(ref.Width, 16);
    const auto want = [&](int x, int y) {
      const auto r = [&](int ch) { return Reduced(ref.At(x, y, ch), ref.MaxVal); };
      return r(0) << 16 | r(1) << 8 | r(2);
    };
    auto pic = rtl::CreateOwned<TPNGGraphic>();
    auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
    const std::string cut = CutImageData(file, 0.4);
    stream->WriteBuffer(cut.data(), rtl::NativeInt(cut.size()));
    stream->SetPosition(0);
    // The load fails, yet the picture stays usable. The size and pixel checks below depend on it
    // keeping what was decoded.
    EXPECT_THROW(pic->LoadFromStream(stream.get()), gui::EInvalidGraphic);
    ASSERT_EQ(pic->Width(), 16);
    ASSERT_EQ(pic->Height(), 16);
    // The interlace byte lies behind the 8-byte signature, 8 bytes of length and type, and the
    // first 12 bytes of the header data.
    const bool interlaced = file[8 + 8 + 12] != 0;
    // The row limits start outside the picture, at -1 and 16, so the first pixel of either kind
    // replaces them.
    int decoded = 0, filled = 0, other = 0, lastDecodedRow = -1, firstFilledRow = 16;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The alpha is masked off, so the comparison with the fill and the reference covers the
        // colour alone.
        const uint32_t got = pic->PixelRGB(x, y) & 0xFFFFFF;
        if (got == want(x, y)) ++decoded, lastDecodedRow = std::max(lastDecodedRow, y);
        else if (got == c.Fill) ++filled, firstFilledRow = std::min(firstFilledRow, y);
        else if (other++ == 0) ADD_FAILURE() << "neither the file's nor the background at " << x << "," << y;
      }
    EXPECT_EQ(other, 0);
    EXPECT_GT(decoded, 0);
    EXPECT_GT(filled, 0);
    if (interlaced) {
      // In Adam7 the pixel (0, 0) comes first of all. Row 15 is odd and so belongs to the seventh
      // pass, where (15, 15) is the very last pixel.
      EXPECT_EQ(pic->PixelRGB(0, 0) & 0xFFFFFF, want(0, 0));  // the first pass
      EXPECT_EQ(pic->PixelRGB(15, 15) & 0xFFFFFF, c.Fill);   // the last
    } else {
      // The comparison is strict, so no row may hold both decoded and filled pixels.
      EXPECT_LT(lastDecodedRow, firstFilledRow);  // whole rows, in order
    }
  }
}

// Assigned from another PNG picture, a picture takes its pixels and image
// properties but not its reflection switch, and keeps them when the source
// loads another file or is freed; assigned from itself it is unchanged. The
// judge is the same file loaded afresh.
TEST(PNGGraphic, AssignedFromAnotherPictureOrItself) {
  testsupport::ScratchFolder dir;
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                   "-size 7x5 gradient:red-blue -alpha set -channel A -fx '(i+j)/10' +channel -interlace "
                                   "PNG PNG32:" + dir / "a.png"));
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", "-size 3x9 gradient:lime-navy PNG24:" + dir / "b.png"));
  const std::string a = testsupport::ReadFileBytes(dir / "a.png"), b = testsupport::ReadFileBytes(dir / "b.png");
  auto fresh = Load(a);
  ASSERT_EQ(fresh->PixelFormat(), gui::pf32bit);
  // An ASSERT leaves only this lambda, not the test, so the later steps are still tried after a
  // mismatch.
  const auto expectAsFresh = [&](TPNGGraphic* Pic) {
    ASSERT_EQ(Pic->PixelFormat(), gui::pf32bit);
    ASSERT_EQ(Pic->Width(), 7);
    ASSERT_EQ(Pic->Height(), 5);
    const skin::TPNGImageProperties &p = Pic->ImageProperties(), &q = fresh->ImageProperties();
    EXPECT_EQ(p.Options, q.Options);
    EXPECT_EQ(p.Width, q.Width);
    EXPECT_EQ(p.Height, q.Height);
    EXPECT_EQ(p.ColorScheme, q.ColorScheme);
    EXPECT_EQ(p.BitsPerSample, q.BitsPerSample);
    EXPECT_EQ(p.SamplesPerPixel, q.SamplesPerPixel);
    EXPECT_EQ(p.BitsPerPixel, q.BitsPerPixel);
    // The gamma is compared exactly, since an assigned value is copied and not calculated again.
    EXPECT_EQ(p.FileGamma, q.FileGamma);
    EXPECT_EQ(p.Interlaced, q.Interlaced);
    EXPECT_EQ(p.HasAlpha, q.HasAlpha);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(At(Pic, x, y), At(fresh.get(), x, y)) << x << "," << y;
  };
  auto source = Load(a);
  source->ShowReflection = true;
  // The target already holds a picture of another size and pixel format, so Assign has to replace
  // everything and not only fill in what is empty.
  auto copy = Load(b);
  copy->Assign(source.get());
  EXPECT_FALSE(copy->ShowReflection);
  expectAsFresh(copy.get());
  // The source changes, then goes.
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(b.data(), rtl::NativeInt(b.size()));
  stream->SetPosition(0);
  // Had the copy shared its pixels with the source, this load would change it too.
  source->LoadFromStream(stream.get());
  expectAsFresh(copy.get());
  // Freeing the source shows that the copy holds no pointer into it.
  source.reset();
  expectAsFresh(copy.get());
  // From itself.
  copy->ShowReflection = true;
  // An Assign that cleared its target before reading the source would lose the pixels here.
  copy->Assign(copy.get());
  EXPECT_TRUE(copy->ShowReflection);
  expectAsFresh(copy.get());
  // Into a plain bitmap, the callers' way of keeping the pixels.
  auto plain = rtl::CreateOwned<gui::TBitmap>();
  plain->Assign(fresh.get());
  // The alpha survives in a plain bitmap only if the 32-bit format is taken over with the pixels.
  ASSERT_EQ(plain->PixelFormat(), gui::pf32bit);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(At(plain.get(), x, y), At(fresh.get(), x, y)) << x << "," << y;
}

// With ShowReflection the picture is drawn as without it, and below it
// fades a mirror image: row H + k (k from 1 while below H + H div 2 - 1)
// shows source row H - k - 1 with weight f * (alpha div 3) div 255, f
// falling from 255 by 255 div (H div 2) a row. The same at the origin and
// at an offset.
TEST(PNGGraphic, DrawsItsReflectionBelowIt) {
  const int w = 3, h = 8;
  // The factors keep each channel within a byte for 3 x 8 pixels; the largest alpha is 40 + 175 +
  // 18 = 233. No two rows are alike, so a reflection taken from the wrong row is noticed.
  const auto px = [](int x, int y) {
    return std::array<uint8_t, 4>{uint8_t(30 * y + 10), uint8_t(200 - 20 * x), uint8_t(17 * x * y), uint8_t(40 + 25 * y + 9 * x)};
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw += '\0';
    for (int x = 0; x < w; ++x)
      for (uint8_t v : px(x, y)) raw += char(v);
  }
  const std::string file = kSignature + Ihdr(w, h, 8, 6) + Chunk("IDAT", Deflate(raw)) + kEnd;
  const uint8_t bg[3] = {0x60, 0x40, 0x20};
  const auto over = [&](const std::array<uint8_t, 4>& s, unsigned a) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= ((bg[c] * (256 - a) + s[size_t(c)] * a) >> 8) << (16 - 8 * c);
    return out;
  };
  for (auto [ox, oy] : {std::pair{0, 0}, {5, 3}}) {
    SCOPED_TRACE(testing::Message() << "at " << ox << "," << oy);
    auto pic = Load(file);
    pic->ShowReflection = true;
    TDrawWindow window(16, 24);
    window.Canvas()->Draw(ox, oy, pic.get());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(window.Pixel(ox + x, oy + y), over(px(x, y), px(x, y)[3])) << x << "," << y;
    // The row directly below the picture stays background: the reflection starts one row further
    // down.
    EXPECT_EQ(window.Pixel(ox, oy + h), 0x604020u);
    unsigned fade = 255;
    // Half the height is 4 and the step 255 / 4 = 63, so the rows with k 1, 2 and 3 use the fades
    // 255, 192 and 129.
    for (int k = 1; k < h / 2; ++k, fade -= 255 / (h / 2))
      for (int x = 0; x < w; ++x) {
        // k = 1 mirrors source row 6 and k = 3 row 4. The last row, 7, doesn't appear in the
        // reflection.
        const auto s = px(x, h - k - 1);
        // For x = 0 and k = 2 the source alpha is 165, a third of it 55, and 192 * 55 / 255 gives
        // a weight of 41. The divisions are done in this order and each one truncates, so
        // rearranging them would change the result.
        EXPECT_EQ(window.Pixel(ox + x, oy + h + k), over(s, fade * (s[3] / 3) / 255)) << x << ", row " << h + k;
      }
    // This would be k = 4, where the reflection has ended. The next check looks just right of it,
    // so the mirror image is no wider than the picture.
    EXPECT_EQ(window.Pixel(ox, oy + h + h / 2), 0x604020u);
    EXPECT_EQ(window.Pixel(ox + w, oy + h + 1), 0x604020u);
  }
}

}  // namespace
