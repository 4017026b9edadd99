// The DDS codec against ImageMagick's DDS files, the headers of ours (other
// readers read their pixels in ImagingWritersTest); the variants no tool here writes (DXT3, ATI, DX10, cube maps, volumes,
// swapped masks) from hand-made headers whose fields are named below.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingDds.h"

namespace imaging {
namespace {

using test::TImage;

class ImagingDds : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PushOptions());
    Format = FindFormatByExtension("dds");
    ASSERT_NE(Format, nullptr);
  }
  void TearDown() override {
    FreeImagesInArray(Images);
    PopOptions();
  }

  bool Load(const std::string& Bytes) {
    FreeImagesInArray(Images);
    return Format->LoadFromMemory(Bytes.data(), Integer(Bytes.size()), Images);
  }
  std::string Save(const TDynImageDataArray& Source) {
    std::vector<char> block(1 << 20);
    Integer size = Integer(block.size());
    EXPECT_TRUE(Format->SaveToMemory(block.data(), size, Source));
    return std::string(block.data(), size_t(size));
  }

  TImageFileFormat* Format = nullptr;
  TDynImageDataArray Images;
};

// The fields of a hand-made header (the rest of its 124 bytes are zero).
struct THeader {
  Cardinal Flags = 0x1007;  // caps, height, width, pixel format
  Cardinal Width = 4, Height = 4, PitchOrLinearSize = 0, Depth = 0, MipMapCount = 0;
  Cardinal PFFlags = 0, FourCC = 0, BitCount = 0, RMask = 0, GMask = 0, BMask = 0, AMask = 0;
  Cardinal Caps = 0x1000;  // texture
  Cardinal Caps2 = 0;
};

Cardinal Code(const char* Four) { return GetLongLE(reinterpret_cast<const Byte*>(Four)); }

std::string Header(const THeader& h) {
  std::string bytes(128, '\0');
  Byte* p = reinterpret_cast<Byte*>(bytes.data());
  const Cardinal fields[][2] = {{0, Code("DDS ")},
                                {4, 124},
                                {8, h.Flags},
                                {12, h.Height},
                                {16, h.Width},
                                {20, h.PitchOrLinearSize},
                                {24, h.Depth},
                                {28, h.MipMapCount},
                                {76, 32},
                                {80, h.PFFlags},
                                {84, h.FourCC},
                                {88, h.BitCount},
                                {92, h.RMask},
                                {96, h.GMask},
                                {100, h.BMask},
                                {104, h.AMask},
                                {108, h.Caps},
                                {112, h.Caps2}};
  for (const auto& f : fields) PutLongLE(p + f[0], f[1]);
  return bytes;
}

THeader FourCCHeader(const char* Four, Cardinal Width, Cardinal Height) {
  THeader h;
  h.Width = Width;
  h.Height = Height;
  h.PFFlags = 0x4;
  h.FourCC = Code(Four);
  return h;
}

THeader ArgbHeader(Cardinal Width, Cardinal Height) {
  THeader h;
  h.Width = Width;
  h.Height = Height;
  h.PFFlags = 0x41;  // RGB with alpha
  h.BitCount = 32;
  h.RMask = 0xFF0000;
  h.GMask = 0xFF00;
  h.BMask = 0xFF;
  h.AMask = 0xFF000000;
  return h;
}

std::string Bits(const TImageData& Image) { return std::string(static_cast<const char*>(Image.Bits), size_t(Image.Size)); }

// ImageMagick's files: level 0 within 2 of ImageMagick's own decoding (the
// 5- and 6-bit expansions and interpolations round differently), and the
// mip chain's count and sizes.
TEST_F(ImagingDds, ReadsImageMagickFiles) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "20x12");
  const std::string rgba = dir / "rgba.png";
  ASSERT_TRUE(test::Convert(ppm + " \\( -size 20x12 gradient: \\) -alpha off -compose CopyOpacity -composite " + rgba));
  struct Case {
    std::string source, defines;
    TImageDataFormat format;
  } const cases[] = {
      {ppm, "-define dds:compression=none", ifR8G8B8},
      {rgba, "-define dds:compression=none", ifA8R8G8B8},
      {ppm, "-define dds:compression=dxt1", ifDXT1},
      {rgba, "-define dds:compression=dxt5", ifDXT5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defines + " " + c.source);
    const std::string dds = dir / "t.dds", ref = dir / "ref.ppm", alpha = dir / "ref.pgm";
    ASSERT_TRUE(test::Convert(c.source + " " + c.defines + " -define dds:mipmaps=0 " + dds));
    ASSERT_TRUE(test::Convert(dds + " -depth 8 " + ref));
    ASSERT_TRUE(Load(testsupport::ReadFileBytes(dds)));
    ASSERT_EQ(Images.size(), 1u);
    EXPECT_EQ(Images[0].Format, c.format);
    TImage level;
    ASSERT_TRUE(CloneImage(Images[0], level));
    // Block formats come in whole blocks: the picture is the top left.
    ASSERT_TRUE(ChangeImageFormat(level, ifA8R8G8B8));
    TImage cut;
    ASSERT_TRUE(CreateImage(20, 12, ifA8R8G8B8, cut));
    ASSERT_TRUE(CopyImageRect(level, 0, 0, 20, 12, cut, 0, 0));
    EXPECT_LE(test::MaxDifference(test::RgbSamples(cut), test::ReadPnm(ref).Samples), 2);
    if (c.source == rgba) {
      ASSERT_TRUE(test::Convert(dds + " -alpha extract -depth 8 " + alpha));
      EXPECT_LE(test::MaxDifference(test::AlphaSamples(cut), test::ReadPnm(alpha).Samples), 2);
    }
  }

  // A full chain of a 64x64 DXT1 texture: 7 levels down to 1x1, the last
  // ones held in whole 4x4 blocks.
  const std::string chain = dir / "chain.dds";
  ASSERT_TRUE(test::Convert("-size 64x64 plasma:fractal -define dds:compression=dxt1 " + chain));
  ASSERT_TRUE(Load(testsupport::ReadFileBytes(chain)));
  ASSERT_EQ(Images.size(), 7u);
  const Integer sides[] = {64, 32, 16, 8, 4, 4, 4};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(Images[i].Width, sides[i]) << i;
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedMipMapCount), 7);
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaDdsMipMapCount).AsInteger(), 7);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedCubeMap), 0);

  // Uncompressed levels are stored without row padding (2x2 of 24 bits is
  // 12 bytes).
  const std::string small = dir / "small.dds";
  ASSERT_TRUE(test::Convert("-size 4x4 plasma:fractal -define dds:compression=none -define dds:mipmaps=2 " + small));
  ASSERT_TRUE(Load(testsupport::ReadFileBytes(small)));
  ASSERT_EQ(Images.size(), 3u);
  const std::string file = testsupport::ReadFileBytes(small);
  EXPECT_EQ(Bits(Images[1]), file.substr(file.size() - 15, 12));
  EXPECT_EQ(Bits(Images[2]), file.substr(file.size() - 3));
}

// The headers and blocks of what we save; other readers read the pixels
// back in ImagingWritersTest.
TEST_F(ImagingDds, WrittenHeadersAndBlocks) {
  testsupport::ScratchFolder dir;
  TImage source;
  ASSERT_TRUE(ReadImageFile(test::MakePicture(dir, "24x16"), source));

  // An R8G8B8 image: RGB, 24 bits, masks 0xFF0000, 0xFF00, 0xFF; an
  // indexed one goes out as 32-bit ARGB.
  const std::string rgb = Save({source});
  const Byte* h = reinterpret_cast<const Byte*>(rgb.data());
  EXPECT_EQ(GetLongLE(h + 80), 0x40u);
  EXPECT_EQ(GetLongLE(h + 88), 24u);
  EXPECT_EQ(GetLongLE(h + 92), 0xFF0000u);
  EXPECT_EQ(GetLongLE(h + 96), 0xFF00u);
  EXPECT_EQ(GetLongLE(h + 100), 0xFFu);
  TImage indexed;
  ASSERT_TRUE(CloneImage(source, indexed));
  ASSERT_TRUE(ChangeImageFormat(indexed, ifIndex8));
  const std::string argb = Save({indexed});
  EXPECT_EQ(GetLongLE(reinterpret_cast<const Byte*>(argb.data()) + 88), 32u);
  ASSERT_TRUE(Load(argb));
  EXPECT_EQ(Images[0].Format, ifA8R8G8B8);

  // A uniform opaque DXT1 block: colour 0 = colour 1, index word 0.
  TImage red;
  ASSERT_TRUE(CreateImage(4, 4, ifA8R8G8B8, red));
  for (Integer i = 0; i < 16; ++i) static_cast<TPixel32*>(red.Bits)[i] = {0, 0, 255, 255};
  ASSERT_TRUE(ChangeImageFormat(red, ifDXT1));
  const std::string block = Save({red}).substr(128);
  EXPECT_EQ(block, std::string("\x00\xF8\x00\xF8\x00\x00\x00\x00", 8));
}

TEST_F(ImagingDds, WritesMipChainsCubeMapsAndVolumes) {
  testsupport::ScratchFolder dir;
  TImage picture;
  ASSERT_TRUE(ReadImageFile(test::MakePicture(dir, "64x64"), picture));
  // Three 64x64 images with default options: a chain of three levels, the
  // later images resized to 32x32 and 16x16.
  TDynImageDataArray three(3);
  for (TImageData& image : three) ASSERT_TRUE(CloneImage(picture, image));
  const std::string chain = Save(three);
  FreeImagesInArray(three);
  EXPECT_EQ(GetLongLE(reinterpret_cast<const Byte*>(chain.data()) + 28), 3u);
  ASSERT_TRUE(Load(chain));
  ASSERT_EQ(Images.size(), 3u);
  EXPECT_EQ(Images[1].Width, 32);
  EXPECT_EQ(Images[2].Height, 16);
  testsupport::WriteFileBytes(dir / "chain.dds", chain);
  ASSERT_TRUE(test::Convert((dir / "chain.dds[0]") + " -depth 8 " + (dir / "l0.ppm")));
  EXPECT_TRUE(test::RgbSamples(Images[0]) == test::ReadPnm(dir / "l0.ppm").Samples);

  // Six faces of three levels each, every face its own colour.
  TDynImageDataArray faces;
  for (Integer f = 0; f < 6; ++f)
    for (Integer level = 0; level < 3; ++level) {
      TImageData image{};
      ASSERT_TRUE(CreateImage(16 >> level, 16 >> level, ifA8R8G8B8, image));
      const TPixel32 color{Byte(f * 40), 0, 0, 255};
      FillImageRect(image, 0, 0, image.Width, image.Height, &color);
      faces.push_back(image);
    }
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveCubeMap, 1));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveDepth, 6));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveMipMapCount, 3));
  const std::string cube = Save(faces);
  ASSERT_TRUE(Load(cube));
  ASSERT_EQ(Images.size(), 18u);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedCubeMap), 1);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedDepth), 6);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedMipMapCount), 3);
  for (size_t i = 0; i < 18; ++i) {
    EXPECT_EQ(Images[i].Width, 16 >> (i % 3)) << i;
    EXPECT_EQ(static_cast<const Byte*>(Images[i].Bits)[0], (i / 3) * 40) << i;
  }
  // Only five images: a plain texture (a chain as long as the images go).
  for (size_t i = 5; i < faces.size(); ++i) ReleaseImage(faces[i]);
  faces.resize(5);
  const std::string plain = Save(faces);
  FreeImagesInArray(faces);
  ASSERT_TRUE(Load(plain));
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedCubeMap), 0);
  EXPECT_EQ(Images.size(), 5u);

  // A volume of depth 4 and 2 levels: 4 + 2 slices.
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveCubeMap, 0));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveVolume, 1));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveDepth, 4));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveMipMapCount, 2));
  TDynImageDataArray slices(6);
  for (TImageData& image : slices) ASSERT_TRUE(CreateImage(8, 8, ifGray8, image));
  const std::string volume = Save(slices);
  FreeImagesInArray(slices);
  ASSERT_TRUE(Load(volume));
  ASSERT_EQ(Images.size(), 6u);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedVolume), 1);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedDepth), 4);
  EXPECT_EQ(Images[3].Width, 8);
  EXPECT_EQ(Images[4].Width, 4);
  EXPECT_EQ(Images[5].Format, ifGray8);

  // More levels asked for than any image has (an option holds any count):
  // a volume too short for them is saved as a plain texture, and a cube
  // map's levels past 1 x 1 stay 1 x 1 (each level's slices and sides were
  // halved by shifts past the width of their type).
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveDepth, 2));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveMipMapCount, 100));
  TDynImageDataArray one(1);
  ASSERT_TRUE(CreateImage(4, 4, ifGray8, one[0]));
  const std::string notVolume = Save(one);
  FreeImagesInArray(one);
  ASSERT_TRUE(Load(notVolume));
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedVolume), 0);
  EXPECT_EQ(Images.size(), 1u);
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveVolume, 0));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveCubeMap, 1));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveDepth, 1));
  ASSERT_TRUE(SetImagingOption(ImagingDDSSaveMipMapCount, 40));
  TDynImageDataArray levels(40);
  for (TImageData& image : levels) ASSERT_TRUE(CreateImage(2, 1, ifGray8, image));
  const std::string deepCube = Save(levels);
  FreeImagesInArray(levels);
  ASSERT_TRUE(Load(deepCube));
  ASSERT_FALSE(Images.empty());
  EXPECT_EQ(Images[0].Width, 2);
  EXPECT_EQ(Images.back().Width, 1);
}

// Variants from hand-made headers.
TEST_F(ImagingDds, ReadsHandMadeVariants) {
  // 32-bit RGB with red in the low byte (masks R 0xFF, G 0xFF00, B
  // 0xFF0000): red and blue are exchanged so the pixel is stored B, G, R.
  THeader swapped = ArgbHeader(1, 1);
  swapped.RMask = 0xFF;
  swapped.BMask = 0xFF0000;
  ASSERT_TRUE(Load(Header(swapped) + std::string("\x10\x20\x30\x40", 4)));
  EXPECT_EQ(Images[0].Format, ifA8R8G8B8);
  EXPECT_EQ(Bits(Images[0]), std::string("\x30\x20\x10\x40", 4));

  // 16-bit RGB without alpha, masks 0xF800, 0x07E0, 0x001F: R5G6B5.
  THeader h565;
  h565.Width = h565.Height = 1;
  h565.PFFlags = 0x40;
  h565.BitCount = 16;
  h565.RMask = 0xF800;
  h565.GMask = 0x07E0;
  h565.BMask = 0x001F;
  ASSERT_TRUE(Load(Header(h565) + std::string("\x1F\x00", 2)));
  EXPECT_EQ(Images[0].Format, ifR5G6B5);

  // DXT3: eight bytes of 4-bit alphas (all 7: 119), then a colour block of
  // red 0xF800 and blue 0x001F with row 0 at index 0 and rows 1-3 at 1.
  const std::string dxt3 = std::string(8, '\x77') + std::string("\x00\xF8\x1F\x00\x00\x55\x55\x55", 8);
  ASSERT_TRUE(Load(Header(FourCCHeader("DXT3", 4, 4)) + dxt3));
  ASSERT_EQ(Images[0].Format, ifDXT3);
  EXPECT_EQ(Bits(Images[0]), dxt3);
  ASSERT_TRUE(ChangeImageFormat(Images[0], ifA8R8G8B8));
  EXPECT_EQ(static_cast<TPixel32*>(Images[0].Bits)[0], (TPixel32{0, 0, 255, 119}));
  EXPECT_EQ(static_cast<TPixel32*>(Images[0].Bits)[4], (TPixel32{255, 0, 0, 119}));

  // ATI1 (one interpolated channel: ends 200 and 100, all indices 0) and
  // ATI2 (two such blocks: red 200, green 100).
  const std::string ati1 = std::string("\xC8\x64", 2) + std::string(6, '\0');
  ASSERT_TRUE(Load(Header(FourCCHeader("ATI1", 4, 4)) + ati1));
  ASSERT_EQ(Images[0].Format, ifATI1N);
  ASSERT_TRUE(ChangeImageFormat(Images[0], ifGray8));
  EXPECT_EQ(static_cast<Byte*>(Images[0].Bits)[15], 200);
  const std::string ati2 = ati1 + std::string("\x64\xC8", 2) + std::string(6, '\0');
  ASSERT_TRUE(Load(Header(FourCCHeader("ATI2", 4, 4)) + ati2));
  ASSERT_EQ(Images[0].Format, ifATI2N);
  ASSERT_TRUE(ChangeImageFormat(Images[0], ifA8R8G8B8));
  EXPECT_EQ(static_cast<TPixel32*>(Images[0].Bits)[5], (TPixel32{0, 100, 200, 255}));

  // A DX10 extension header (DXGI 28, R8G8B8A8 unorm; dimension 3 = 2D;
  // array size 1): red first in the file, exchanged on reading.
  std::string dx10 = Header(FourCCHeader("DX10", 1, 1)) + std::string(20, '\0');
  PutLongLE(reinterpret_cast<Byte*>(dx10.data()) + 128, 28);
  PutLongLE(reinterpret_cast<Byte*>(dx10.data()) + 132, 3);
  PutLongLE(reinterpret_cast<Byte*>(dx10.data()) + 140, 1);
  ASSERT_TRUE(Load(dx10 + std::string("\x10\x20\x30\x40", 4)));
  EXPECT_EQ(Bits(Images[0]), std::string("\x30\x20\x10\x40", 4));
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaDdsDxgiFormat).AsInteger(), 28);
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaDdsArraySize).AsInteger(), 1);

  // A 256x64 DXT1 chain of 9 levels: the smallest are whole blocks.
  THeader chain = FourCCHeader("DXT1", 256, 64);
  chain.MipMapCount = 9;
  chain.Flags |= 0x20000;
  std::string data;
  for (Integer l = 0; l < 9; ++l)
    data += std::string(size_t(std::max(1, (256 >> l) / 4) * std::max(1, (64 >> l) / 4) * 8), char(l));
  ASSERT_TRUE(Load(Header(chain) + data));
  ASSERT_EQ(Images.size(), 9u);
  EXPECT_EQ(Images[2].Width, 64);
  EXPECT_EQ(Images[2].Height, 16);
  EXPECT_EQ(Images[8].Width, 4);
  EXPECT_EQ(Images[8].Height, 4);
  EXPECT_EQ(static_cast<Byte*>(Images[8].Bits)[0], 8);

  // A cube map of six faces and 3 levels (4x4, 2x2, 1x1 ARGB): 18 images,
  // each face with all its levels; face f's pixels hold f.
  THeader cube = ArgbHeader(4, 4);
  cube.Flags |= 0x20000;
  cube.MipMapCount = 3;
  cube.Caps2 = 0x200 | 0xFC00;
  std::string faces;
  for (Integer f = 0; f < 6; ++f) faces += std::string((16 + 4 + 1) * 4, char(f));
  ASSERT_TRUE(Load(Header(cube) + faces));
  ASSERT_EQ(Images.size(), 18u);
  EXPECT_EQ(Images[4].Width, 2);
  EXPECT_EQ(static_cast<Byte*>(Images[4].Bits)[0], 1);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedDepth), 6);

  // A volume of depth 8 and 4 levels (8x8 Gray8 slices): 8 + 4 + 2 + 1 =
  // 15 images, level by level; slices of level l hold l.
  THeader volume;
  volume.Width = volume.Height = 8;
  volume.Flags |= 0x20000 | 0x800000;
  volume.MipMapCount = 4;
  volume.Depth = 8;
  volume.Caps2 = 0x200000;
  volume.PFFlags = 0x20000;
  volume.BitCount = 8;
  volume.RMask = 0xFF;
  std::string slices;
  for (Integer l = 0; l < 4; ++l) slices += std::string(size_t((8 >> l) * (8 >> l) * (8 >> l)), char(l));
  ASSERT_TRUE(Load(Header(volume) + slices));
  ASSERT_EQ(Images.size(), 15u);
  EXPECT_EQ(Images[8].Width, 4);
  EXPECT_EQ(static_cast<Byte*>(Images[13].Bits)[0], 2);
  EXPECT_EQ(static_cast<Byte*>(Images[14].Bits)[0], 3);
  EXPECT_EQ(GetImagingOption(ImagingDDSLoadedVolume), 1);

  // A first surface with a row pitch larger than its rows (24-bit 2x2,
  // pitch 8): the padding is dropped.
  THeader padded;
  padded.Flags = 0x100F;  // pitch instead of linear size
  padded.Width = padded.Height = 2;
  padded.PitchOrLinearSize = 8;
  padded.PFFlags = 0x40;
  padded.BitCount = 24;
  ASSERT_TRUE(Load(Header(padded) + std::string("abcdef--ghijkl--", 16)));
  EXPECT_EQ(Bits(Images[0]), "abcdefghijkl");
}

// Headers that announce more than the file holds or more than an image can
// be fail the load; nothing is allocated on their word.
// Every pixel format a header can name, by the published numbers of the
// DXGI_FORMAT enumeration (DX10 headers) and of the D3DFORMAT enumeration
// and pixel-format flags and masks (plain headers): the format each loads
// in, or none. A 4x4 image of zeros each.
TEST_F(ImagingDds, LoadsEveryNamedPixelFormatInItsDataFormat) {
  struct TDxgiCase {
    Cardinal Dxgi;
    TImageDataFormat Expected;
  };
  const TDxgiCase dxgi[] = {
      {0, ifUnknown},           // UNKNOWN
      {2, ifA32B32G32R32F},     // R32G32B32A32_FLOAT
      {3, ifUnknown},           // R32G32B32A32_UINT
      {6, ifB32G32R32F},        // R32G32B32_FLOAT
      {10, ifA16B16G16R16F},    // R16G16B16A16_FLOAT
      {11, ifA16B16G16R16},     // R16G16B16A16_UNORM
      {15, ifUnknown},          // R32G32_TYPELESS
      {28, ifA8R8G8B8},         // R8G8B8A8_UNORM
      {29, ifA8R8G8B8},         // R8G8B8A8_UNORM_SRGB
      {41, ifR32F},             // R32_FLOAT
      {42, ifGray32},           // R32_UINT
      {49, ifA8Gray8},          // R8G8_UNORM
      {54, ifR16F},             // R16_FLOAT
      {56, ifGray16},           // R16_UNORM
      {61, ifGray8},            // R8_UNORM
      {65, ifGray8},            // A8_UNORM
      {66, ifUnknown},          // R1_UNORM
      {71, ifDXT1},             // BC1_UNORM
      {74, ifDXT3},             // BC2_UNORM
      {77, ifDXT5},             // BC3_UNORM
      {80, ifATI1N},            // BC4_UNORM
      {83, ifATI2N},            // BC5_UNORM
      {85, ifR5G6B5},           // B5G6R5_UNORM
      {86, ifA1R5G5B5},         // B5G5R5A1_UNORM
      {87, ifA8R8G8B8},         // B8G8R8A8_UNORM
      {88, ifX8R8G8B8},         // B8G8R8X8_UNORM
      {91, ifUnknown},          // B8G8R8A8_UNORM_SRGB
      {98, ifUnknown},          // BC7_UNORM
      {115, ifA4R4G4B4},        // B4G4R4A4_UNORM
  };
  for (const TDxgiCase& c : dxgi) {
    SCOPED_TRACE(c.Dxgi);
    std::string file = Header(FourCCHeader("DX10", 4, 4)) + std::string(20, '\0');
    PutLongLE(reinterpret_cast<Byte*>(file.data()) + 128, c.Dxgi);
    PutLongLE(reinterpret_cast<Byte*>(file.data()) + 132, 3);
    PutLongLE(reinterpret_cast<Byte*>(file.data()) + 140, 1);
    file += std::string(256, '\0');  // more than any 4x4 image takes
    const bool loaded = Load(file);
    EXPECT_EQ(loaded, c.Expected != ifUnknown);
    if (loaded) {
      EXPECT_EQ(Images[0].Format, c.Expected);
    }
  }

  struct TPlainCase {
    const char* What;
    Cardinal PFFlags, FourCC, BitCount, R, G, B, A;
    TImageDataFormat Expected;
  };
  constexpr Cardinal kAlpha = 0x1, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000, kBumpDuDv = 0x80000,
                     kBumpLuminance = 0x40000;
  const TPlainCase plain[] = {
      {"D3DFMT_A16B16G16R16", kFourCC, 36, 0, 0, 0, 0, 0, ifA16B16G16R16},
      {"D3DFMT_R16F", kFourCC, 111, 0, 0, 0, 0, 0, ifR16F},
      {"D3DFMT_A16B16G16R16F", kFourCC, 113, 0, 0, 0, 0, 0, ifA16B16G16R16F},
      {"D3DFMT_R32F", kFourCC, 114, 0, 0, 0, 0, 0, ifR32F},
      {"D3DFMT_A32B32G32R32F", kFourCC, 116, 0, 0, 0, 0, 0, ifA32B32G32R32F},
      {"D3DFMT_G16R16F", kFourCC, 112, 0, 0, 0, 0, 0, ifUnknown},
      {"ATI1", kFourCC, Code("ATI1"), 0, 0, 0, 0, 0, ifATI1N},
      {"ATI2", kFourCC, Code("ATI2"), 0, 0, 0, 0, 0, ifATI2N},
      {"A4R4G4B4", kRgb | kAlpha, 0, 16, 0xF00, 0xF0, 0xF, 0xF000, ifA4R4G4B4},
      {"A1R5G5B5", kRgb | kAlpha, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, ifA1R5G5B5},
      {"A8R8G8B8 in 24 bits", kRgb | kAlpha, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, ifUnknown},
      {"A8B8G8R8", kRgb | kAlpha, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, ifA8R8G8B8},
      {"R3G3B2", kRgb, 0, 8, 0xE0, 0x1C, 0x3, 0, ifR3G3B2},
      {"8 bits, other masks", kRgb, 0, 8, 0x7, 0x38, 0xC0, 0, ifUnknown},
      {"X4R4G4B4", kRgb, 0, 16, 0xF00, 0xF0, 0xF, 0, ifX4R4G4B4},
      {"X1R5G5B5", kRgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0, ifX1R5G5B5},
      {"R5G6B5", kRgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0, ifR5G6B5},
      {"R8G8B8", kRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, ifR8G8B8},
      {"X8B8G8R8", kRgb, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0, ifX8R8G8B8},
      {"RGB in 48 bits", kRgb, 0, 48, 0, 0, 0, 0, ifUnknown},
      {"L8", kLuminance, 0, 8, 0xFF, 0, 0, 0, ifGray8},
      {"L16", kLuminance, 0, 16, 0xFFFF, 0, 0, 0, ifGray16},
      {"A8L8", kLuminance | kAlpha, 0, 16, 0xFF, 0, 0, 0xFF00, ifA8Gray8},
      {"A4L4", kLuminance | kAlpha, 0, 8, 0xF, 0, 0, 0xF0, ifUnknown},
      {"X8L8V8U8", kBumpLuminance, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0, ifX8R8G8B8},
      {"L6V5U5", kBumpLuminance, 0, 16, 0x1F, 0x3E0, 0xFC00, 0, ifUnknown},
      {"V8U8", kBumpDuDv, 0, 16, 0xFF, 0xFF00, 0, 0, ifA8Gray8},
      {"Q8W8V8U8", kBumpDuDv, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, ifA8R8G8B8},
      {"Q16W16V16U16", kBumpDuDv, 0, 64, 0, 0, 0, 0, ifA16B16G16R16},
      {"V16U16", kBumpDuDv, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0, ifUnknown},
      {"no flags", 0, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, ifUnknown},
  };
  for (const TPlainCase& c : plain) {
    SCOPED_TRACE(c.What);
    THeader h;
    h.PFFlags = c.PFFlags;
    h.FourCC = c.FourCC;
    h.BitCount = c.BitCount;
    h.RMask = c.R;
    h.GMask = c.G;
    h.BMask = c.B;
    h.AMask = c.A;
    const bool loaded = Load(Header(h) + std::string(256, '\0'));
    EXPECT_EQ(loaded, c.Expected != ifUnknown);
    if (loaded) {
      EXPECT_EQ(Images[0].Format, c.Expected);
    }
  }
}

TEST_F(ImagingDds, RefusesHostileHeaders) {
  auto fails = [this](const std::string& Bytes) {
    try {
      return !Load(Bytes);
    } catch (const EImagingError&) {
      return true;
    }
  };
  THeader big = ArgbHeader(65536, 65536);
  EXPECT_TRUE(fails(Header(big) + std::string(64, '\0')));
  THeader negative = ArgbHeader(0x80000000u, 1);
  EXPECT_TRUE(fails(Header(negative) + std::string(64, '\0')));
  THeader empty = ArgbHeader(0, 4);
  EXPECT_TRUE(fails(Header(empty)));
  // A truncated surface, and a chain whose later levels are missing.
  EXPECT_TRUE(fails(Header(ArgbHeader(4, 4)) + std::string(63, '\0')));
  THeader chain = ArgbHeader(4, 4);
  chain.MipMapCount = 3;
  EXPECT_TRUE(fails(Header(chain) + std::string(64, '\0')));
  // Counts far above what the sizes allow.
  THeader mips = ArgbHeader(1, 1);
  mips.MipMapCount = 0xFFFFFFFF;
  ASSERT_TRUE(Load(Header(mips) + std::string(4, '\0')));
  EXPECT_EQ(Images.size(), 1u);
  THeader deep = ArgbHeader(1, 1);
  deep.Flags |= 0x800000;
  deep.Caps2 = 0x200000;
  deep.Depth = 0xFFFFFFFF;
  EXPECT_TRUE(fails(Header(deep) + std::string(16, '\0')));
  THeader noFaces = ArgbHeader(1, 1);
  noFaces.Caps2 = 0x200;
  EXPECT_TRUE(fails(Header(noFaces) + std::string(4, '\0')));
  // A pitch shorter than a row, and a linear size larger than the file.
  THeader pitch = ArgbHeader(4, 4);
  pitch.Flags = 0x100F;
  pitch.PitchOrLinearSize = 8;
  EXPECT_TRUE(fails(Header(pitch) + std::string(64, '\0')));
  THeader linear = ArgbHeader(4, 4);
  linear.Flags |= 0x80000;
  linear.PitchOrLinearSize = 0x7FFFFFFF;
  EXPECT_TRUE(fails(Header(linear) + std::string(64, '\0')));
  // An unknown pixel format is not ours: the load reports false.
  THeader unknown = FourCCHeader("XYZW", 4, 4);
  EXPECT_FALSE(Load(Header(unknown) + std::string(64, '\0')));
  // Content test: the magic and the texture cap.
  std::string notTexture = Header(ArgbHeader(1, 1)) + std::string(4, '\0');
  notTexture[109] = 0;
  EXPECT_EQ(DetectFormatOfMemory(notTexture.data(), Integer(notTexture.size())), "");
  const std::string good = Header(ArgbHeader(1, 1)) + std::string(4, '\0');
  EXPECT_EQ(DetectFormatOfMemory(good.data(), Integer(good.size())), "dds");
}

}  // namespace
}  // namespace imaging
