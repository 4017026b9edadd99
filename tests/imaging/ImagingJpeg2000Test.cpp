// The JPEG 2000 codec against OpenJPEG's own tools: what opj_compress makes
// loads with the source's pixels and channels in place, our alpha stays in
// place through opj_decompress (it reads all our pixels back in
// ImagingWritersTest), and the channel mapping, scaling and colour
// conversion that are ours.
#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/ImagingColors.h"
#include "imaging/ImagingJpeg2000.h"
#include "imaging/ImagingTestSupport.h"
#include "platform/rtl/Streams.h"

namespace imaging {
namespace {

using test::TImage;
using testsupport::ScratchFolder;

// Three resolutions: the tool's default of six needs sides of 32 or more.
bool OpjCompress(const std::string& Args) {
  return testsupport::RunTool("opj_compress", "libopenjp2-tools", Args + " -n 3 >/dev/null");
}
bool OpjDecompress(const std::string& Args) {
  return testsupport::RunTool("opj_decompress", "libopenjp2-tools", Args + " >/dev/null");
}

class ImagingJpeg2000 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PushOptions());
    Ppm = Dir / "in.ppm";
    Pgm = Dir / "in.pgm";
    ASSERT_TRUE(test::Convert("-seed 7 -size 45x31 plasma:fractal -depth 8 " + Ppm));
    ASSERT_TRUE(test::Convert(Ppm + " -colorspace Gray -depth 8 " + Pgm));
  }
  void TearDown() override { PopOptions(); }

  ScratchFolder Dir;
  std::string Ppm, Pgm;
};

TEST_F(ImagingJpeg2000, LoadsLosslessFilesOfOpjCompressWithTheSourcePixels) {
  for (const char* ext : {"jp2", "j2k"})
    for (const std::string& source : {Ppm, Pgm}) {
      SCOPED_TRACE(source + " as " + ext);
      const std::string path = Dir / (std::string("x.") + ext);
      ASSERT_TRUE(OpjCompress("-i " + source + " -o " + path));
      TImage image;
      ASSERT_TRUE(ReadImageFile(path, image));
      EXPECT_EQ(image.Format, source == Ppm ? ifR8G8B8 : ifGray8);
      EXPECT_EQ(test::PnmOf(image).Samples, test::ReadPnm(source).Samples);
    }
  // A box the decoder does not know, put between the file type and the
  // header, is skipped, past the decoder's read buffer (1 MB): the pixels
  // are still the source's (the grey one, the last saved as JP2).
  std::string bytes = testsupport::ReadFileBytes(Dir / "x.jp2");
  ASSERT_GT(bytes.size(), 20u);
  ASSERT_EQ(bytes.substr(16, 4), "ftyp");
  const size_t ftypEnd = 12 + (size_t(uint8_t(bytes[12])) << 24 | size_t(uint8_t(bytes[13])) << 16 |
                               size_t(uint8_t(bytes[14])) << 8 | size_t(uint8_t(bytes[15])));
  bytes.insert(ftypEnd, std::string("\0\x20\0\x08" "free", 8) + std::string(2 << 20, 'x'));
  testsupport::WriteFileBytes(Dir / "boxed.jp2", bytes);
  TImage image;
  ASSERT_TRUE(ReadImageFile(Dir / "boxed.jp2", image));
  EXPECT_EQ(test::PnmOf(image).Samples, test::ReadPnm(Pgm).Samples);
}

TEST_F(ImagingJpeg2000, TwelveBitSamplesScaleToTheFullSixteenBitRange) {
  // A PGM of maxval 4095 gives a code stream of precision 12.
  std::string pgm = "P5\n16 8\n4095\n";
  std::vector<int> values;
  for (int i = 0; i < 128; ++i) values.push_back(i == 0 ? 4095 : (i * 977) % 4096);
  for (int v : values) pgm += std::string{char(v >> 8), char(v & 0xFF)};
  testsupport::WriteFileBytes(Dir / "p12.pgm", pgm);
  ASSERT_TRUE(OpjCompress("-i " + Dir / "p12.pgm" + " -o " + Dir / "p12.j2k"));
  TImage image;
  ASSERT_TRUE(ReadImageFile(Dir / "p12.j2k", image));
  ASSERT_EQ(image.Format, ifGray16);
  const Word* w = static_cast<const Word*>(image.Bits);
  EXPECT_EQ(w[0], 65535);
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(w[i], values[i] * 65535 / 4095) << i;
}

TEST_F(ImagingJpeg2000, AlphaFromOtherToolsAndOursStaysInPlace) {
  // RGBA: opj_compress takes the PNG's alpha as an alpha channel.
  const std::string png = Dir / "rgba.png", raw = Dir / "rgba.raw";
  // Without colour chunks: opj_compress would apply the PNG's gamma.
  ASSERT_TRUE(test::Convert(Ppm + " -alpha set -channel A -fx 'i/w' +channel "
                            "-define png:exclude-chunk=gAMA,cHRM,sRGB,bKGD,iCCP " + png));
  ASSERT_TRUE(test::Convert(png + " -depth 8 rgba:" + raw));
  ASSERT_TRUE(OpjCompress("-i " + png + " -o " + Dir / "rgba.jp2"));
  TImage rgba;
  ASSERT_TRUE(ReadImageFile(Dir / "rgba.jp2", rgba));
  ASSERT_EQ(rgba.Format, ifA8R8G8B8);
  const std::string expected = testsupport::ReadFileBytes(raw);
  const Byte* p = static_cast<const Byte*>(rgba.Bits);
  for (size_t i = 0; i < expected.size(); i += 4) {
    ASSERT_EQ(p[i + 2], Byte(expected[i])) << i;
    ASSERT_EQ(p[i], Byte(expected[i + 2])) << i;
    ASSERT_EQ(p[i + 3], Byte(expected[i + 3])) << i;
  }

  // Gray and alpha saved losslessly come back in their places, from a JP2
  // (with channel definitions) and from a bare code stream (without).
  TImage ga;
  ASSERT_TRUE(CreateImage(9, 7, ifA8Gray8, ga));
  Byte* g = static_cast<Byte*>(ga.Bits);
  for (int i = 0; i < 63; ++i) {
    g[i * 2] = Byte(i * 4);
    g[i * 2 + 1] = Byte(255 - i);
  }
  ASSERT_TRUE(SetImagingOption(ImagingJpeg2000LosslessCompression, 1));
  for (int codeStream : {0, 1}) {
    SCOPED_TRACE(codeStream);
    ASSERT_TRUE(SetImagingOption(ImagingJpeg2000CodeStreamOnly, codeStream));
    const std::string path = Dir / (codeStream ? "ga.j2k" : "ga.jp2");
    ASSERT_TRUE(WriteImageFile(path, ga));
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    ASSERT_EQ(back.Format, ifA8Gray8);
    EXPECT_EQ(std::memcmp(back.Bits, ga.Bits, size_t(ga.Size)), 0);
  }

  // Our RGBA JP2 records its alpha in a channel definition box.
  ASSERT_TRUE(SetImagingOption(ImagingJpeg2000CodeStreamOnly, 0));
  ASSERT_TRUE(WriteImageFile(Dir / "ours.jp2", rgba));
  const std::string ours = testsupport::ReadFileBytes(Dir / "ours.jp2");
  const size_t jp2h = ours.find("jp2h"), jp2c = ours.find("jp2c");
  ASSERT_NE(jp2h, std::string::npos);
  const size_t cdef = ours.find("cdef");
  EXPECT_TRUE(cdef != std::string::npos && cdef > jp2h && cdef < jp2c);
  const std::string png2 = Dir / "back.png", raw2 = Dir / "back.raw";
  ASSERT_TRUE(OpjDecompress("-i " + Dir / "ours.jp2" + " -o " + png2));
  ASSERT_TRUE(test::Convert(png2 + " -depth 8 rgba:" + raw2));
  EXPECT_EQ(testsupport::ReadFileBytes(raw2), expected);
}

// A palette (pclr and cmap boxes) is applied while decoding: the image has
// the palette's channels, as opj_decompress reads it. GDAL writes an image
// with a colour table that way, with a cdef box when the table has alpha.
TEST_F(ImagingJpeg2000, PaletteFilesLoadWithThePaletteColours) {
  struct TCase {
    const char* Name;
    const char* Alpha;  // what ImageMagick does to the picture's alpha first
    TImageDataFormat Format;
  };
  const TCase cases[] = {{"rgb", "", ifR8G8B8},
                         {"rgba", "-alpha set -channel A -fx 'i<10&&j<10?0:1' +channel ", ifA8R8G8B8}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string png = Dir / (std::string(c.Name) + ".png"), jp2 = Dir / (std::string(c.Name) + ".jp2");
    ASSERT_TRUE(test::Convert(Ppm + " " + c.Alpha + "-colors 16 PNG8:" + png));
    ASSERT_TRUE(testsupport::RunTool("gdal_translate", "gdal-bin",
                                     "-q --config GDAL_PAM_ENABLED NO -of JP2OpenJPEG -co REVERSIBLE=YES "
                                     "-co QUALITY=100 " + png + " " + jp2));
    const std::string file = testsupport::ReadFileBytes(jp2);
    ASSERT_NE(file.find("pclr"), std::string::npos);
    ASSERT_NE(file.find("cmap"), std::string::npos);
    const std::string back = Dir / (std::string(c.Name) + "-opj.png"), raw = Dir / (std::string(c.Name) + ".raw");
    ASSERT_TRUE(OpjDecompress("-i " + jp2 + " -o " + back));
    ASSERT_TRUE(test::Convert(back + " -depth 8 rgba:" + raw));
    const std::string expected = testsupport::ReadFileBytes(raw);

    TImage image;
    ASSERT_TRUE(ReadImageFile(jp2, image));
    ASSERT_EQ(image.Format, c.Format);
    ASSERT_EQ(expected.size(), size_t(image.Width) * size_t(image.Height) * 4);
    const Integer bpp = GetFormatInfo(image.Format)->BytesPerPixel;
    const Byte* p = static_cast<const Byte*>(image.Bits);
    for (size_t i = 0, o = 0; i < expected.size(); i += 4, o += size_t(bpp)) {
      ASSERT_EQ(p[o + 2], Byte(expected[i])) << i / 4;
      ASSERT_EQ(p[o + 1], Byte(expected[i + 1])) << i / 4;
      ASSERT_EQ(p[o], Byte(expected[i + 2])) << i / 4;
      if (bpp == 4) {
        ASSERT_EQ(p[o + 3], Byte(expected[i + 3])) << i / 4;
      }
    }
  }
}

// Other readers read the pixels back in ImagingWritersTest.
TEST_F(ImagingJpeg2000, SavedFilesAreCodeStreamsOrJp2AsAsked) {
  TImage rgb;
  test::ImageOf(test::ReadPnm(Ppm), rgb);
  struct Case {
    int codeStream;
    int lossless;
    const char* magic;
  } cases[] = {{1, 1, "\xFF\x4F\xFF\x51"},
               {0, 1, "\x00\x00\x00\x0C\x6A\x50\x20\x20"},
               {0, 0, "\x00\x00\x00\x0C\x6A\x50\x20\x20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeStream ? "code stream" : "jp2") + (c.lossless ? " lossless" : " lossy"));
    ASSERT_TRUE(SetImagingOption(ImagingJpeg2000CodeStreamOnly, c.codeStream));
    ASSERT_TRUE(SetImagingOption(ImagingJpeg2000LosslessCompression, c.lossless));
    const std::string path = Dir / "ours.jp2";
    ASSERT_TRUE(WriteImageFile(path, rgb));
    const size_t magicSize = c.codeStream ? 4 : 8;
    EXPECT_EQ(testsupport::ReadFileBytes(path).substr(0, magicSize), std::string(c.magic, magicSize));
  }
  // The quality decides the size of a lossy file.
  ASSERT_TRUE(SetImagingOption(ImagingJpeg2000LosslessCompression, 0));
  size_t sizes[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(SetImagingOption(ImagingJpeg2000Quality, i ? 95 : 20));
    ASSERT_TRUE(WriteImageFile(Dir / "q.jp2", rgb));
    sizes[i] = testsupport::ReadFileBytes(Dir / "q.jp2").size();
  }
  EXPECT_LT(sizes[0] * 2, sizes[1]);
}

// A 4:2:0 sYCC JP2 made with OpenJPEG directly: the chroma planes are half
// size, and the codec converts to RGB. Each 2 x 2 block has one colour, so
// subsampling loses nothing.
TEST_F(ImagingJpeg2000, SubsampledSyccLoadsAsRgb) {
  const int w = 16, h = 12;
  std::vector<TPixel32> rgb(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgb[size_t(y * w + x)] = TPixel32{Byte(40 + (x / 2) * 20), Byte(200 - (y / 2) * 25),
                                        Byte(30 + (x / 2 + y / 2) * 15), 255};
  opj_image_cmptparm_t parameters[3] = {};
  for (int i = 0; i < 3; ++i) {
    parameters[i].dx = parameters[i].dy = i ? 2 : 1;
    parameters[i].w = OPJ_UINT32(i ? w / 2 : w);
    parameters[i].h = OPJ_UINT32(i ? h / 2 : h);
    parameters[i].prec = 8;
  }
  opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SYCC);
  ASSERT_NE(image, nullptr);
  image->x1 = w;
  image->y1 = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TPixel32 c = rgb[size_t(y * w + x)];
      const double Y = 0.299 * c.R + 0.587 * c.G + 0.114 * c.B;
      image->comps[0].data[y * w + x] = int(std::lround(Y));
      if (x % 2 == 0 && y % 2 == 0) {
        image->comps[1].data[(y / 2) * (w / 2) + x / 2] = int(std::lround(128 + (c.B - Y) / 1.772));
        image->comps[2].data[(y / 2) * (w / 2) + x / 2] = int(std::lround(128 + (c.R - Y) / 1.402));
      }
    }
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.numresolution = 3;
  ASSERT_TRUE(opj_setup_encoder(codec, &cp, image));
  const std::string path = Dir / "sycc.jp2";
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  ASSERT_TRUE(opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
              opj_end_compress(codec, stream));
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);

  TImage loaded;
  ASSERT_TRUE(ReadImageFile(path, loaded));
  ASSERT_EQ(loaded.Format, ifR8G8B8);
  for (int i = 0; i < w * h; ++i) {
    const Byte* p = static_cast<const Byte*>(loaded.Bits) + i * 3;
    ASSERT_NEAR(p[2], rgb[size_t(i)].R, 2) << i;
    ASSERT_NEAR(p[1], rgb[size_t(i)].G, 2) << i;
    ASSERT_NEAR(p[0], rgb[size_t(i)].B, 2) << i;
  }
}

TEST_F(ImagingJpeg2000, AStreamIsLeftJustPastTheDataTheDecoderUsed) {
  for (const char* ext : {"jp2", "j2k"}) {
    SCOPED_TRACE(ext);
    const std::string path = Dir / (std::string("s.") + ext);
    ASSERT_TRUE(OpjCompress("-i " + Pgm + " -o " + path));
    const std::string file = testsupport::ReadFileBytes(path);
    const std::string trailer = "trailing bytes of something else";
    rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
    stream->WriteBuffer(file.data(), Integer(file.size()));
    stream->WriteBuffer(trailer.data(), Integer(trailer.size()));
    stream->SetPosition(0);
    TImage image;
    EXPECT_TRUE(ReadImageStream(stream, image));
    EXPECT_EQ(stream->Position(), Int64(file.size()));
    stream->Free();
  }
}

TEST_F(ImagingJpeg2000, DamagedFilesFailWithoutLoading) {
  ASSERT_TRUE(OpjCompress("-i " + Ppm + " -o " + Dir / "d.j2k"));
  const std::string file = testsupport::ReadFileBytes(Dir / "d.j2k");
  for (size_t keep : {size_t(4), size_t(60), file.size() / 2}) {
    SCOPED_TRACE(keep);
    TImage image;
    bool loaded = false;
    try {
      loaded = ReadImageMemory(file.data(), Integer(keep), image);
    } catch (const EImagingError&) {
    }
    EXPECT_FALSE(loaded);
  }
}

TEST_F(ImagingJpeg2000, ACodeStreamMissingATileFails) {
  // 45 x 31 in 16 x 16 tiles: six tiles, one tile-part each.
  ASSERT_TRUE(OpjCompress("-i " + Ppm + " -t 16,16 -o " + Dir / "tiled.j2k"));
  const std::string file = testsupport::ReadFileBytes(Dir / "tiled.j2k");
  TImage whole;
  ASSERT_TRUE(ReadImageMemory(file.data(), Integer(file.size()), whole));
  EXPECT_EQ(whole.Width, 45);
  // The tile-parts, each as long as its Psot field says.
  std::vector<std::pair<size_t, size_t>> parts;
  for (size_t pos = file.find("\xFF\x90"); pos + 10 <= file.size() && file.compare(pos, 2, "\xFF\x90") == 0;) {
    size_t length = 0;
    for (int i = 6; i < 10; ++i) length = length << 8 | Byte(file[pos + size_t(i)]);
    parts.emplace_back(pos, length);
    pos += length;
  }
  ASSERT_EQ(parts.size(), 6u);
  // Without the third tile the stream is still well framed, but OpenJPEG
  // would give that tile back as zeros.
  const std::string lacking = file.substr(0, parts[2].first) + file.substr(parts[2].first + parts[2].second);
  TImage image;
  EXPECT_THROW(ReadImageMemory(lacking.data(), Integer(lacking.size()), image), EImagingError);
  EXPECT_FALSE(IsImageValid(image));
}

TEST_F(ImagingJpeg2000, AStreamAnnouncingMoreThanAnImageHoldsIsRefusedBeforeDecoding) {
  // The SIZ of a one-tile stream rewritten to sides no image holds (the
  // tile made as large, so the header stays consistent): OpenJPEG or the
  // size check refuses it before anything is decoded.
  ASSERT_TRUE(OpjCompress("-i " + Ppm + " -o " + Dir / "one.j2k"));
  const std::string file = testsupport::ReadFileBytes(Dir / "one.j2k");
  const size_t siz = file.find("\xFF\x51");
  ASSERT_NE(siz, std::string::npos);
  struct TCase {
    uint32_t Width, Height;
  };
  for (const TCase c : {TCase{65536, 65536}, TCase{0x7FFFFFFF, 0x7FFFFFFF}, TCase{0xFFFFFFF0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    std::string huge = file;
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) huge[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    put32(siz + 6, c.Width), put32(siz + 10, c.Height);   // Xsiz, Ysiz
    put32(siz + 22, c.Width), put32(siz + 26, c.Height);  // XTsiz, YTsiz
    TImage image;
    bool loaded = false;
    try {
      loaded = ReadImageMemory(huge.data(), Integer(huge.size()), image);
    } catch (const EImagingError& e) {
      EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(IsImageValid(image));
  }
}

// Boxes of 64-bit lengths and a last box running to the end, and a raw
// stream whose last tile-part runs to the end (Psot 0): the same pixels,
// and a stream left just past the code stream box where its end is said.
TEST_F(ImagingJpeg2000, LongBoxLengthsAndPartsRunningToTheEndLoad) {
  ASSERT_TRUE(OpjCompress("-i " + Pgm + " -o " + Dir / "b.jp2"));
  ASSERT_TRUE(OpjCompress("-i " + Pgm + " -o " + Dir / "b.j2k"));
  const std::string jp2 = testsupport::ReadFileBytes(Dir / "b.jp2");
  const std::string j2k = testsupport::ReadFileBytes(Dir / "b.j2k");
  const auto be = [](const std::string& s, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | Byte(s[at + size_t(i)]);
    return v;
  };
  const auto bytesOf = [](uint64_t v, int bytes) {
    std::string out(size_t(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) out[size_t(i)] = char(v & 0xFF);
    return out;
  };
  // The header and code stream boxes again with their lengths in the long
  // form (the signature box has one form only); the code stream box also
  // with no length (to the end).
  std::string longForm, toTheEnd;
  for (size_t pos = 0; pos + 8 <= jp2.size();) {
    const size_t length = size_t(be(jp2, pos, 4));
    ASSERT_GE(length, 8u);
    const std::string type = jp2.substr(pos + 4, 4), body = jp2.substr(pos + 8, length - 8);
    longForm += type == "jp2h" || type == "jp2c" ? bytesOf(1, 4) + type + bytesOf(length + 8, 8) + body
                                                 : jp2.substr(pos, length);
    toTheEnd += type == "jp2c" ? bytesOf(0, 4) + type + body : jp2.substr(pos, length);
    pos += length;
  }
  // The last tile-part's length said as zero.
  std::string lastPartOpen = j2k;
  const size_t sot = j2k.rfind("\xFF\x90");
  ASSERT_NE(sot, std::string::npos);
  lastPartOpen.replace(sot + 6, 4, bytesOf(0, 4));

  const std::string trailer = "trailing bytes";
  const std::string expected = test::ReadPnm(Pgm).Samples;
  struct TCase {
    const char* Name;
    std::string File;
    Int64 End;  // where the stream is left, -1 for its end
  } cases[] = {{"long lengths", longForm + trailer, Int64(longForm.size())},
               {"code stream box to the end", toTheEnd, -1},
               {"last tile-part to the end", lastPartOpen, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
    stream->WriteBuffer(c.File.data(), Integer(c.File.size()));
    stream->SetPosition(0);
    TImage image;
    EXPECT_TRUE(ReadImageStream(stream, image));
    EXPECT_EQ(image.Format, ifGray8);
    EXPECT_EQ(test::PnmOf(image).Samples, expected);
    EXPECT_EQ(stream->Position(), c.End < 0 ? stream->Size() : c.End);
    stream->Free();
  }
}

// Files made with OpenJPEG of layouts its tools do not write: one
// component of more than 16 bits loads as 32-bit grey, signed samples
// are shifted to their unsigned range, 16-bit sYCC converts to RGB, and
// what the library has no format for (more than 16 bits beside others,
// five components) fails without an image.
TEST_F(ImagingJpeg2000, WideSignedAndUnmatchedComponentLayouts) {
  const int w = 4, h = 2;
  // A file of Count components of Precision bits, each sample
  // Sample(component, index).
  const auto encode = [&](int Count, int Precision, bool Signed, OPJ_COLOR_SPACE Space,
                          const std::function<int(int, int)>& Sample) {
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(Count));
    for (auto& p : parameters) {
      p.dx = p.dy = 1;
      p.w = w;
      p.h = h;
      p.prec = OPJ_UINT32(Precision);
      p.sgnd = Signed ? 1 : 0;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(Count), parameters.data(), Space);
    EXPECT_NE(image, nullptr);
    if (!image) return std::string();
    image->x1 = w;
    image->y1 = h;
    for (int c = 0; c < Count; ++c)
      for (int i = 0; i < w * h; ++i) image->comps[c].data[i] = Sample(c, i);
    // A JP2 file: its colour box says the colour space.
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.numresolution = 2;
    const std::string path = Dir / "made.jp2";
    opj_stream_t* stream = nullptr;
    const bool made = opj_setup_encoder(codec, &cp, image) &&
                      (stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE)) &&
                      opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                      opj_end_compress(codec, stream);
    if (stream) opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    EXPECT_TRUE(made) << Count << " x " << Precision;
    return made ? testsupport::ReadFileBytes(path) : std::string();
  };
  const auto load = [](const std::string& file, TImage& image) {
    try {
      return ReadImageMemory(file.data(), Integer(file.size()), image);
    } catch (const EImagingError&) {
      return false;
    }
  };

  TImage wide;
  ASSERT_TRUE(load(encode(1, 20, false, OPJ_CLRSPC_GRAY, [](int, int i) { return i == 0 ? 0 : (1 << 20) - 1; }),
                   wide));
  ASSERT_EQ(wide.Format, ifGray32);
  EXPECT_EQ(static_cast<const Cardinal*>(wide.Bits)[0], 0u);
  EXPECT_EQ(static_cast<const Cardinal*>(wide.Bits)[1], 0xFFFFFFFFu);

  TImage sgnd;
  ASSERT_TRUE(load(encode(1, 8, true, OPJ_CLRSPC_GRAY, [](int, int i) { return i == 0 ? -128 : 127; }), sgnd));
  ASSERT_EQ(sgnd.Format, ifGray8);
  EXPECT_EQ(static_cast<const Byte*>(sgnd.Bits)[0], 0);
  EXPECT_EQ(static_cast<const Byte*>(sgnd.Bits)[1], 255);

  // Grey in sYCC: luma 40000, both chroma at their middle.
  TImage sycc;
  ASSERT_TRUE(load(encode(3, 16, false, OPJ_CLRSPC_SYCC, [](int c, int) { return c == 0 ? 40000 : 32768; }),
                   sycc));
  ASSERT_EQ(sycc.Format, ifR16G16B16);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<const Word*>(sycc.Bits)[k], 40000, 2) << k;

  for (const auto& [count, precision] : {std::pair{2, 20}, std::pair{3, 20}, std::pair{4, 20}, std::pair{5, 8}}) {
    SCOPED_TRACE(std::to_string(count) + " x " + std::to_string(precision));
    TImage none;
    EXPECT_FALSE(load(encode(count, precision, false, count < 3 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB,
                             [](int, int i) { return i; }),
                      none));
    EXPECT_FALSE(IsImageValid(none));
  }
}

}  // namespace
}  // namespace imaging
