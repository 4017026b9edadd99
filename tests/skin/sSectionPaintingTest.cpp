// Section painting checked by formula on small hand-written skins:
// transparency over a parent's image and over a colour, states, custom
// colours, texture and gradient layering, texture bands and patterns; and
// the default skin's BUTTON, EDIT, PANEL and COMBOBTN in states 0, 1 and 2
// over a parent image, compared byte for byte with golden pictures
// (tests/skin/golden; TESSELOR_UPDATE_GOLDENS=1 writes them anew).
#include "skin/engine/sSectionPainting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/display/headless/PngWriter.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/acPNG.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sGradients.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;
using rtl::Integer;
using skintest::At;
using skintest::BitmapFile;
using skintest::Filled32;
using skintest::MakeBitmap32;

constexpr uint32_t kBlank = 0xFF101010;

uint32_t Coded(int X, int Y) { return 0xFF000000u | uint32_t(X * 8) << 16 | uint32_t(Y * 8) << 8 | 0x40; }

class SectionPaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::ForceDirectories(Folder / "T");
    testsupport::WriteFileBytes(Folder / "T/TEX.BMP", BitmapFile(4, 4, Coded));
    // Two 4 x 3 pattern frames over an all-black mask: the image shows.
    testsupport::WriteFileBytes(Folder / "T/PAT.BMP", BitmapFile(8, 6, [](int x, int y) {
                                  return y < 3 ? Coded(x, y) : 0xFF000000u;
                                }));
    testsupport::WriteFileBytes(Folder / "T/Options.dat",
                                "[GLOBALINFO]\r\nMASTERBITMAP=TEX.BMP\r\n"
                                "[PLAIN]\r\nSTATES=1\r\nCOLOR=3355443\r\nHOTCOLOR=255\r\n"
                                "[HALF]\r\nSTATES=2\r\nCOLOR=16777215\r\nTRANSPARENCY=50\r\nHOTCOLOR=255\r\n"
                                "HOTTRANSPARENCY=100\r\n"
                                "[CLEAR]\r\nCOLOR=255\r\nTRANSPARENCY=100\r\n"
                                "[MIX6040]\r\nCOLOR=0\r\nIMAGEPERCENT=60\r\nGRADIENTPERCENT=40\r\n"
                                "GRADIENTDATA=0;16777215;100;1;0\r\nPATTERN=!TEX.BMP!1!0!1!0!0!0!0!0\r\n"
                                "[MIX3030]\r\nPARENTCLASS=MIX6040\r\nCOLOR=255\r\nIMAGEPERCENT=30\r\n"
                                "GRADIENTPERCENT=30\r\n"
                                "[BAND]\r\nCOLOR=65280\r\nIMAGEPERCENT=100\r\nPATTERN=~0000,0000,0004,0004,02\r\n"
                                "[PAT]\r\nIMAGEPERCENT=100\r\nPATTERN=!PAT.BMP!2!1!1!0!0!0!0!0\r\n");
    Manager = skintest::LoadSkin(Folder.Path(), "T");
    Parent = MakeBitmap32(40, 40, Coded);
    MakeParentBgInfo(Parent.get(), 2, 3, Ready);
  }
  Integer Section(const char* Name) { return Manager->GetSectionIndex(Name); }
  // Paints the section's background into R of a fresh 12 x 12 bitmap.
  skintest::TBitmapPtr Paint(const char* Name, const TParentBgInfo& Bg, Integer State = 0,
                             Integer CustomColor = 0xFF00FF, win::RECT R = {1, 1, 9, 9}) {
    auto bmp = Filled32(12, 12, kBlank);
    PaintSectionBackground(Section(Name), Name, Bg, State, R, win::POINT{4, 5}, bmp.get(), Manager.get(), -1, -1,
                           CustomColor);
    return bmp;
  }
  static TParentBgInfo Colour(Integer Color) {
    TParentBgInfo bg;
    bg.Color = Color;
    return bg;
  }

  testsupport::ScratchFolder Folder;
  skintest::TManagerPtr Manager;
  skintest::TBitmapPtr Parent;
  TParentBgInfo Ready;
};

TEST_F(SectionPaintingTest, TransparencyOverAParentImageAndAColour) {
  // The parent pixel under (x, y) of the rectangle at (1, 1) is at
  // (2 + 4 + x - 1, 3 + 5 + y - 1).
  const auto parent = [&](int X, int Y) { return At(Parent.get(), 5 + X, 7 + Y); };
  const auto over = [](uint32_t D, uint32_t S, unsigned W) {
    uint32_t out = 0;
    for (int c = 0; c < 32; c += 8) out |= (((D >> c & 0xFF) * W + (S >> c & 0xFF) * (255 - W) + 127) >> 8) << c;
    return out;
  };
  const auto opaque = Paint("PLAIN", Ready);
  const auto clear = Paint("CLEAR", Ready);
  const auto half = Paint("HALF", Ready);
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 9; ++x) {
      ASSERT_EQ(At(opaque.get(), x, y), 0xFF333333u);
      ASSERT_EQ(At(clear.get(), x, y), parent(x, y)) << x << "," << y;
      ASSERT_EQ(At(half.get(), x, y), over(parent(x, y), 0xFFFFFFFF, 50 * 255 / 100)) << x << "," << y;
    }
  EXPECT_EQ(At(half.get(), 0, 0), kBlank);
  EXPECT_EQ(At(half.get(), 9, 9), kBlank);
  // Over a colour: the exact mix, 127.5 rounding to the even 128.
  EXPECT_EQ(At(Paint("HALF", Colour(0x000000)).get(), 4, 4), 0xFF808080u);
  EXPECT_EQ(At(Paint("HALF", Colour(0x0000FE)).get(), 4, 4), 0xFFFE8080u);  // 254.5 to 254
  // Nothing known under it: the section as if opaque, its plain colour.
  EXPECT_EQ(At(Paint("HALF", Colour(0xFF00FF)).get(), 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(At(Paint("CLEAR", Colour(0xFF00FF)).get(), 4, 4), 0xFFFF0000u);
  // Fully transparent over a colour: the colour.
  EXPECT_EQ(At(Paint("CLEAR", Colour(0x123456)).get(), 4, 4), 0xFF563412u);
}

TEST_F(SectionPaintingTest, StatesAndCustomColours) {
  // HALF's hot look (any state above 0, limited to its two states) is
  // fully transparent; PLAIN has one state, so stays normal.
  for (const Integer state : {1, 5}) {
    const auto hot = Paint("HALF", Ready, state);
    EXPECT_EQ(At(hot.get(), 1, 1), At(Parent.get(), 6, 8)) << state;
    EXPECT_EQ(At(Paint("PLAIN", Ready, state).get(), 1, 1), 0xFF333333u) << state;
  }
  // A custom colour paints flat, without transparency, gradient or texture.
  for (const char* name : {"HALF", "MIX6040", "PAT"}) {
    const auto flat = Paint(name, Ready, 0, 0x0080FF);
    EXPECT_EQ(At(flat.get(), 1, 1), 0xFFFF8000u) << name;
    EXPECT_EQ(At(flat.get(), 8, 8), 0xFFFF8000u) << name;
  }
}

TEST_F(SectionPaintingTest, TexturesAndGradientsLayeredByTheirPercents) {
  // A horizontal gradient from black to white across the rectangle.
  auto gradient = Filled32(12, 12, 0);
  TsGradArray steps;
  ParseGradientData("0;16777215;100;1;0", steps);
  PaintGradient(gradient.get(), {1, 1, 9, 9}, steps);
  const auto channel = [](uint32_t P, int C) { return int(P >> (8 * C) & 0xFF); };

  // 60 + 40: one pass, the texture weighing 60 * 255 / 100 = 153; the tile
  // repeats from the bitmap's origin, its last column and row left out.
  const auto combined = Paint("MIX6040", Colour(0xFF00FF));
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{5, 7}, std::pair{8, 2}}) {
    const uint32_t t = Coded(x % 3, y % 3), g = At(gradient.get(), x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(channel(At(combined.get(), x, y), c), (channel(g, c) * (256 - 153) + channel(t, c) * 153) >> 8)
          << x << "," << y << " channel " << c;
  }

  // 30 + 30: the texture tiled from the rectangle, the gradient laid over it
  // keeping 30 percent (weight 76), then 40 percent of the colour (red).
  const auto layered = Paint("MIX3030", Colour(0xFF00FF));
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{6, 3}, std::pair{8, 8}}) {
    const uint32_t t = Coded((x - 1) % 4, (y - 1) % 4), g = At(gradient.get(), x, y);
    const uint32_t red[3] = {0, 0, 255};
    for (int c = 0; c < 3; ++c) {
      const int mixed = (channel(t, c) * 76 + channel(g, c) * (255 - 76) + 127) >> 8;
      EXPECT_EQ(channel(At(layered.get(), x, y), c), int(std::nearbyint(0.6 * mixed + 0.4 * red[c])))
          << x << "," << y << " channel " << c;
    }
  }

  // Draw mode 2 (of a texture in the master bitmap; one with a bitmap of
  // its own is tiled whole): a band of tiles 4 high at the top, the colour
  // below.
  const auto band = Paint("BAND", Colour(0xFF00FF));
  EXPECT_EQ(At(band.get(), 6, 4), Coded(1, 3));
  EXPECT_EQ(At(band.get(), 6, 5), 0xFF00FF00u);
  EXPECT_EQ(At(band.get(), 6, 8), 0xFF00FF00u);

  // A masked pattern tiles 4 x 3 tiles; 8 rows leave a last row of 2.
  const auto pattern = Paint("PAT", Ready);
  EXPECT_EQ(At(pattern.get(), 2, 1), Coded(1, 0));
  EXPECT_EQ(At(pattern.get(), 6, 4), Coded(1, 0));
  EXPECT_EQ(At(pattern.get(), 5, 8), Coded(0, 1));
  EXPECT_EQ(At(pattern.get(), 9, 8), kBlank);
}

TEST_F(SectionPaintingTest, ItemsOnlyInsideTheirBitmap) {
  auto bmp = Filled32(10, 10, kBlank);
  PaintSectionItem(Section("PLAIN"), "PLAIN", Ready, 0, 0, {0, 0, 11, 10}, {0, 0}, bmp.get(), Manager.get());
  PaintSectionItem(Section("PLAIN"), "PLAIN", Ready, 0, 0, {-1, 0, 5, 5}, {0, 0}, bmp.get(), Manager.get());
  PaintSectionItem(99, "PLAIN", Ready, 0, 0, {0, 0, 5, 5}, {0, 0}, bmp.get(), Manager.get());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(At(bmp.get(), x, y), kBlank);
  PaintSectionItem(Section("PLAIN"), "PLAIN", Ready, 0, 0, {0, 0, 10, 10}, {0, 0}, bmp.get(), Manager.get());
  EXPECT_EQ(At(bmp.get(), 9, 9), 0xFF333333u);
}

// A JPEG texture (made by an outside encoder) tiles from the rectangle's
// corner, the last row and column of tiles cut, and nothing outside it.
TEST_F(SectionPaintingTest, AJpegTextureTilesInsideItsRectangleOnly) {
  auto jpeg = rtl::CreateOwned<gui::TJPEGImage>();
  jpeg->LoadFromFile(TESSELOR_SOURCE_DIR "/tests/fuzz/imaging/jpeg-corpus/baseline.jpg");
  ASSERT_EQ(jpeg->Width(), 9);
  ASSERT_EQ(jpeg->Height(), 6);
  auto bmp = Filled32(40, 20, kBlank);
  const win::RECT r{3, 2, 3 + 2 * 9 + 4, 2 + 6 + 3};
  TileGraphic(bmp.get(), r, jpeg.get());
  const win::HDC source = jpeg->Bitmap()->Canvas()->Handle();
  const win::HDC target = bmp->Canvas()->Handle();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
        ASSERT_EQ(At(bmp.get(), x, y), kBlank) << x << "," << y;
        continue;
      }
      ASSERT_EQ(win::GetPixel(target, x, y), win::GetPixel(source, (x - r.left) % 9, (y - r.top) % 6)) << x << "," << y;
    }
}

// The disabled look against its formula: over a ready parent the control
// keeps 40 percent of each colour byte and the parent under it (at record +
// offset) shows 60, see-through parent pixels and pixels past the parent's
// image left alone; greyed first when asked; without a parent image half
// way toward the record's colour. A record naming the bitmap itself reads
// it as it was.
TEST_F(SectionPaintingTest, DisabledLookByItsFormula) {
  const auto parentPixel = [](int X, int Y) { return (X + Y) % 5 == 0 ? 0x00FF00FFu : Coded(X, Y) ^ 0x00305070u; };
  auto parent = MakeBitmap32(12, 14, parentPixel);
  const auto face = [](int X, int Y) { return 0x80000000u | uint32_t(X * 40) << 16 | uint32_t(Y * 30) << 8 | 0x99; };
  const auto channel = [](uint32_t P, int C) { return double(P >> (8 * C) & 0xFF); };
  const auto model = [&](uint32_t D, uint32_t S, double F) {
    uint32_t out = D & 0xFF000000u;
    for (int c = 0; c < 3; ++c) out |= uint32_t(std::nearbyint(F * channel(D, c) + (1 - F) * channel(S, c))) << (8 * c);
    return out;
  };
  const auto grey = [&](uint32_t P) {
    const uint32_t g = (uint32_t(channel(P, 0)) + uint32_t(channel(P, 1)) + uint32_t(channel(P, 2))) / 3;
    return (P & 0xFF000000u) | g * 0x010101u;
  };
  TParentBgInfo ready;
  MakeParentBgInfo(parent.get(), 3, 4, ready);
  for (const Integer flags : {1, 3}) {
    auto bmp = MakeBitmap32(6, 7, face);
    ApplyDisabledLook(bmp.get(), flags, nullptr, ready, {4, 5});
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint32_t d = flags & 2 ? grey(face(x, y)) : face(x, y);
        const int px = 7 + x, py = 9 + y;
        const bool shows = px < 12 && py < 14 && parentPixel(px, py) != 0x00FF00FFu;
        ASSERT_EQ(At(bmp.get(), x, y), shows ? model(d, parentPixel(px, py), 0.4) : d)
            << flags << " at " << x << "," << y;
      }
  }
  auto bmp = MakeBitmap32(6, 7, face);
  ApplyDisabledLook(bmp.get(), 1, nullptr, Colour(0x2040C0), {4, 5});
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(At(bmp.get(), x, y), model(face(x, y), 0xFFC04020u, 0.5)) << x << "," << y;
  // Over itself at another place, as over a copy of itself.
  auto self = MakeBitmap32(6, 7, face), copy = MakeBitmap32(6, 7, face), other = MakeBitmap32(6, 7, face);
  TParentBgInfo itself, fromCopy;
  MakeParentBgInfo(self.get(), 1, 2, itself);
  MakeParentBgInfo(copy.get(), 1, 2, fromCopy);
  ApplyDisabledLook(self.get(), 1, nullptr, itself, {0, 0});
  ApplyDisabledLook(other.get(), 1, nullptr, fromCopy, {0, 0});
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(At(self.get(), x, y), At(other.get(), x, y)) << x << "," << y;
}

// ------------------------------------------------------------------ goldens

// The default skin's sections over a parent image of diagonal bands, each
// state into its own bitmap, the control at (10, 8) of its parent.
class GoldenTest : public ::testing::Test {
 protected:
  static skintest::TBitmapPtr ParentImage() {
    return MakeBitmap32(120, 48, [](int x, int y) {
      const int band = (x + y) / 6 % 3;
      const uint32_t colors[] = {0xFFB8C8E0, 0xFF9098A8, 0xFFE8D8C0};
      return colors[band];
    });
  }
  static std::string GoldenPath(const std::string& Name) { return TESSELOR_SOURCE_DIR "/tests/skin/golden/" + Name + ".png"; }
};

TEST_F(GoldenTest, DefaultSkinSectionsByState) {
  const skintest::TManagerPtr manager = skintest::LoadSkin(skintest::PackedFolder(), "Default");
  const auto parent = ParentImage();
  TParentBgInfo bg;
  MakeParentBgInfo(parent.get(), 10, 8, bg);
  const bool update = std::getenv("TESSELOR_UPDATE_GOLDENS") != nullptr;
  for (const char* section : {"BUTTON", "EDIT", "PANEL", "COMBOBTN"}) {
    const int width = std::string(section) == "COMBOBTN" ? 18 : 80;
    for (const Integer state : {0, 1, 2}) {
      const std::string name = std::string(section) + "_" + std::to_string(state);
      rtl::TOwnedPtr<gui::TBitmap> bmp(CreateBitmap32(width, 24));
      PaintSectionItem(manager->GetSectionIndex(section), section, bg, 0, state, {0, 0, width, 24}, {0, 0}, bmp.get(),
                       manager.get());
      std::vector<uint32_t> pixels;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(At(bmp.get(), x, y));
      if (update) {
        ASSERT_TRUE(win::display::WritePngFile(GoldenPath(name), pixels.data(), width, 24, true)) << name;
        continue;
      }
      auto golden = rtl::CreateOwned<TPNGGraphic>();
      golden->LoadFromFile(GoldenPath(name));
      ASSERT_EQ(golden->Width(), width) << name;
      ASSERT_EQ(golden->Height(), 24) << name;
      ASSERT_EQ(golden->PixelFormat(), gui::pf32bit) << name;
      int differing = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < width; ++x) differing += At(golden.get(), x, y) != pixels[size_t(y * width + x)];
      EXPECT_EQ(differing, 0) << name;
    }
  }
}

}  // namespace
