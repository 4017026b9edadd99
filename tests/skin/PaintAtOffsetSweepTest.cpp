// The sweep of the skin engine's painting routines at an offset: each one
// paints a rectangle at the origin of a bitmap, then the same rectangle at
// odd offsets of a larger bitmap whose rectangle holds the same pixels,
// over the same parent image (or parent colour). Inside the rectangle the
// pixels must be the same, outside it nothing may change. Sections,
// textures, patterns, masks, glyphs, text, gradients, blends, fills and
// control backgrounds. What it leaves out, or paints at other offsets
// only, has a row in kLeftOut with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/FileUtils.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sGradients.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using namespace skin;
using rtl::Int64;
using rtl::Integer;
using skintest::At;
using skintest::BitmapFile;
using skintest::MakeBitmap32;
using skintest::TBitmapPtr;

// ------------------------------------------------------------- fixtures

constexpr uint32_t kKey = 0x00FF00FF;

// A source pixel that tells where it came from.
uint32_t Coded(int X, int Y) {
  // Red steps by 29 a column and green by 23 a row, both odd, so neither repeats within 256
  // columns or rows and a copy taken one pixel off shows. For example, (0, 0) gives 0xFF281E00 and
  // (1, 0) gives 0xFF451E01. Alpha is always full.
  return 0xFF000000u | uint32_t((X * 29 + 40) & 0xFF) << 16 | uint32_t((Y * 23 + 30) & 0xFF) << 8 |
         uint32_t((X + Y) & 0xFF);
}

// The destination inside the rectangle before painting: its own pattern,
// alpha varied, with see-through fuchsia pixels.
uint32_t Before(int X, int Y) {
  // Scatters key pixels with alpha 0 over the rectangle, its top-left among them: (0, 0) gives 0
  // and (1, 5) gives 22, both multiples of 11. A routine that treats fuchsia already in the
  // destination differently thus meets some in each rectangle.
  if ((X * 7 + Y * 3) % 11 == 0) return kKey;
  // Red repeats after 16 columns, but alpha moves by 37 a column and still tells such columns
  // apart in the wider rectangles used for text. For example, (1, 0) gives 0x6118045A: alpha 97,
  // red 24, green 4.
  return uint32_t((X * 37 + Y * 11 + 60) & 0xFF) << 24 | uint32_t((X * 16 + 8) & 0xFF) << 16 |
         uint32_t((Y * 16 + 4) & 0xFF) << 8 | 0x5A;
}

// The destination outside the rectangle.
uint32_t Outside(int X, int Y) { return 0xC0200000u | uint32_t(X * 5 & 0xFF) << 8 | uint32_t(Y * 9 & 0xFF); }

// The parent image: every pixel different, alpha varied.
uint32_t Parent(int X, int Y) {
  // In the 80 x 80 parent image X * 3 and Y * 3 reach 237 at most, so red and green never wrap and
  // name the column and the row. Alpha runs from 128 to 227. Parent(11, 9), the pixel the sweep
  // puts under a rectangle's top-left, is 0x94211B99.
  return uint32_t(0x80 + (X + Y) % 100) << 24 | uint32_t(X * 3 & 0xFF) << 16 | uint32_t(Y * 3 & 0xFF) << 8 | 0x99;
}

// The skin's master bitmap: a 5 x 4 texture tile at (0, 0); a masked 4 x 3
// pattern at (6, 0) with its mask below; a plain border of two 9 x 9
// frames at (12, 0) and a masked one at (32, 0), both with fuchsia
// corners; a plain 4 x 4 corner image at (42, 0) and a masked glyph strip
// of two 3 x 5 frames at (48, 0).
uint32_t Master(int X, int Y) {
  // Folds a place in a 9 x 9 frame to its distance from the nearest side, so one test serves all
  // four corners. Each corner gets three pixels: (0, 0), (1, 0) and (0, 1) at the top left, (8,
  // 0), (7, 0) and (8, 1) at the top right.
  const auto corner = [](int x, int y) {
    const int cx = x < 4 ? x : 8 - x, cy = y < 4 ? y : 8 - y;
    return cx + cy <= 1;
  };
  // Spreads one value over the three colour channels, for use as a mask level. V must stay within
  // 0 to 255, or the product would carry into the alpha byte; the callers therefore take their
  // sums modulo 256.
  const auto grey = [](int V) { return 0xFF000000u | uint32_t(V) * 0x010101u; };
  // Columns 6 to 9: rows 0 to 2 hold the pattern's picture and rows 3 to 5 its mask, which the
  // skin text declares as one rectangle of 4 x 6.
  if (X >= 6 && X < 10 && Y < 6) {
    // The first mask row runs 0, 85, 170, 255, so fully clear, partly covering and fully covering
    // pixels all occur. Later rows wrap: (9, 4) gives 255 + 40 = 295, which becomes 39.
    if (Y >= 3) return grey(((X - 6) * 85 + (Y - 3) * 40) % 256);
    // The key pixels sit at opposite ends of the tile. The one at its top-left makes the first
    // pixel of each repeated tile see-through, which SeeThroughPixelsShowTheParentUnderThem relies
    // on.
    return (X == 6 && Y == 0) || (X == 9 && Y == 2) ? 0xFFFF00FFu : Coded(X, Y);
  }
  // Taking the column modulo 9 gives both frames the same corner shape, while Coded still gets the
  // bitmap's own column, so the two frames differ in colour and painting the wrong one shows.
  if (X >= 12 && X < 30 && Y < 9) return corner((X - 12) % 9, Y) ? 0xFFFF00FFu : Coded(X, Y);
  if (X >= 32 && X < 41 && Y < 18) {
    if (Y >= 9) return grey(((X - 32) * 31 + (Y - 9) * 17) % 256);
    return corner(X - 32, Y) ? 0xFFFF00FFu : Coded(X, Y);
  }
  // Rows 0 to 4 are the picture and rows 5 to 9 the mask. Only the first frame has a key pixel, in
  // its middle column at row 2; the second frame is free of it, so the strip offers a keyed and an
  // unkeyed case.
  if (X >= 48 && X < 54 && Y < 10) {
    if (Y >= 5) return grey(((X - 48) * 50 + (Y - 5) * 60) % 256);
    return X == 49 && Y == 2 ? 0xFFFF00FFu : Coded(X, Y);
  }
  if (X == 42 && Y == 0) return 0xFFFF00FFu;
  return Coded(X, Y);
}

// Each section isolates one way of painting, and its rectangles are the places Master draws at, so
// the two must change together: 0012,0000,0030,0009 covers columns 12 to 29 and rows 0 to 8, the
// two plain frames. The section names matter too, since tests and kLeftOut pick cases by searching
// for them, SetUp counts the sections, and AfterASkinChangeAsMadeWithThatSkin replaces pieces of
// this very text.
const char* const kSkin =
    "[GLOBALINFO]\r\nMASTERBITMAP=MASTER.BMP\r\n"
    "[SOLID]\r\nSTATES=2\r\nCOLOR=3355443\r\nHOTCOLOR=255\r\n"
    "BORDERSMASK=^0012,0000,0030,0009,0003,0003,0003,0003,2,0,0,0\r\n"
    "IMGTOPLEFT=@0042,0000,0046,0004,1,0\r\nIMGBTMRIGHT=@0048,0000,0054,0010,2,1\r\n"
    "[HALF]\r\nSTATES=2\r\nCOLOR=16777215\r\nTRANSPARENCY=50\r\nHOTCOLOR=65280\r\nHOTTRANSPARENCY=30\r\n"
    "BORDERSMASK=^0032,0000,0041,0018,0003,0003,0003,0003,1,1,0,0\r\n"
    "[STRETCHED]\r\nCOLOR=255\r\nTRANSPARENCY=100\r\n"
    "BORDERSMASK=^0012,0000,0030,0009,0003,0003,0003,0003,2,0,5,0\r\n"
    "[TEXTURED]\r\nSTATES=2\r\nCOLOR=65280\r\nIMAGEPERCENT=70\r\nHOTIMAGEPERCENT=100\r\n"
    "PATTERN=~0000,0000,0005,0004,00\r\nHOTPATTERN=~0000,0000,0005,0004,02\r\n"
    "[BANDS]\r\nCOLOR=16711680\r\nIMAGEPERCENT=100\r\nTRANSPARENCY=40\r\nPATTERN=~0000,0000,0005,0004,10\r\n"
    "[PATTERN0]\r\nIMAGEPERCENT=100\r\nPATTERN=~0006,0000,0010,0006,00,1\r\n"
    "[PATTERN10]\r\nIMAGEPERCENT=100\r\nPATTERN=~0006,0000,0010,0006,10,1\r\n"
    "[PATTERN10T]\r\nIMAGEPERCENT=100\r\nTRANSPARENCY=35\r\nPATTERN=~0006,0000,0010,0006,10,1\r\n"
    "[GRADV]\r\nGRADIENTPERCENT=100\r\nGRADIENTDATA=255;16711680;50;0;0;16711680;65280;50;0;0\r\n"
    "[GRADH]\r\nCOLOR=8421504\r\nGRADIENTPERCENT=50\r\nTRANSPARENCY=20\r\n"
    "GRADIENTDATA=255;16711680;100;1;0\r\n"
    "[MIX3030]\r\nCOLOR=255\r\nIMAGEPERCENT=30\r\nGRADIENTPERCENT=30\r\n"
    "GRADIENTDATA=0;16777215;100;1;0\r\nPATTERN=~0006,0000,0010,0006,00,1\r\n"
    "[MIX]\r\nCOLOR=0\r\nIMAGEPERCENT=60\r\nGRADIENTPERCENT=40\r\n"
    "GRADIENTDATA=0;16777215;100;0;0\r\nPATTERN=~0000,0000,0005,0004,00\r\n"
    "[CLEAR]\r\nCOLOR=0\r\nTRANSPARENCY=100\r\n";

// ------------------------------------------------------------- harness

// What lies under the rectangle: a record and an offset, whose sum names
// the parent pixel under the rectangle's top-left corner.
struct TUnder {
  const char* Name;
  TParentBgInfo Record;
  // Handed over as it is to routines that take an offset. For those that take only a record, the
  // callers first fold it in with ShiftedBgInfo.
  win::POINT Offset;
};

// The record of routines that look the parent up by the place in the
// bitmap (record X + column): it names the parent under the bitmap's
// origin.
TParentBgInfo AtBitmapOrigin(const TUnder& Under, const win::RECT& R) {
  // Such routines add the column themselves, so the rectangle's place is taken off beforehand.
  // With record 9, offset 2 and a rectangle at column 3 the record becomes 8, and the lookup at
  // column 3 reaches 11, the same parent column as 9 + 2. The subtraction is done in Int64 so that
  // distant values cannot overflow.
  return ShiftedBgInfo(Under.Record, Int64(Under.Offset.x) - R.left, Int64(Under.Offset.y) - R.top);
}

using TPaint = std::function<void(gui::TBitmap* Bmp, const win::RECT& R, const TUnder& Under)>;

struct TPainting {
  // Stands in the fault lines and also decides the offsets: OffsetsOf searches it for the texts of
  // kLeftOut, so a new name that happens to hold one of them is swept at other places or not at
  // all.
  std::string Name;
  // Called twice for each background and offset, once per canvas. It must leave nothing behind
  // that changes its second call, and whatever it captures by pointer or reference must live until
  // Sweep returns.
  TPaint Paint;
  // The default is no multiple of either tile: 13 x 11 holds two whole 5 x 4 tiles and a rest of 3
  // each way, or three whole 4 x 3 tiles and a rest of 1 column and 2 rows. Cut tiles at the right
  // and bottom edges are therefore part of the sweep.
  win::SIZE Size{13, 11};
};

// Where else each rectangle is painted.
const std::vector<win::POINT> kOffsets = {{3, 2}, {1, 5}, {6, 1}};

// The paintings the sweep leaves out or paints at other offsets only, by
// a text their names hold, and why; and the routines it does not reach.
struct TLeftOut {
  // Searched for as one piece of text within a painting's name. A row that lists several routines
  // matches no painting and only records what is not reached.
  const char* Names;
  const char* Why;
  std::vector<win::POINT> OnlyAt;  // none: left out
};

// The replacement offsets (5, 4) and (10, 8) are whole multiples of the 5 x 4 tile, so a tile laid
// from the bitmap's origin meets the moved rectangle in the same phase as at the origin; at (3, 2)
// it would start in mid-tile. The blanks in " MIX " keep MIX3030 out of that row, so painting
// names must leave a blank on both sides of the section's name.
const TLeftOut kLeftOut[] = {
    {" MIX ", "a gradient mixed with a texture lays the tile out from the bitmap's origin by design",
     {{5, 4}, {10, 8}}},
    {"PaintGradientTextured", "lays the tile out from the bitmap's origin by design", {{5, 4}, {10, 8}}},
    {"PaintSectionByName", "paints the whole bitmap; its rectangle names where a device context is read", {}},
    {"ApplyDisabledLook", "works on the whole bitmap, a control's image, whose place is the record's offset", {}},
    {"FillTransparentCorners", "works on the whole cached image at the control's own place in its parent", {}},
    {"TintBitmap, GrayscaleBitmap, BlendBitmaps, ApplyMaskColor", "work on whole bitmaps", {}},
    {"ChangeBitmapHue and ChangeBitmapSaturation of a whole bitmap", "their forms with a rectangle are swept", {}},
    {"GaussianBlurMask, ResampleBitmap, CopyChannel, MakeAlphaFromCorner", "work on whole bitmaps", {}},
    {"ShowGlowEffect", "paints the whole image of a window of its own", {}},
    {"TileGraphic of a JPEG picture", "placed by the same loop as a bitmap picture, which is swept", {}},
};

// The offsets a painting is swept at.
std::vector<win::POINT> OffsetsOf(const std::string& Name) {
  // The first row that matches decides. Its list may be empty, and then Sweep paints nothing for
  // that name and also skips its check for a painting that painted nothing.
  for (const TLeftOut& row : kLeftOut)
    if (Name.find(row.Names) != std::string::npos) return row.OnlyAt;
  return kOffsets;
}

// The pixels that differ inside the rectangle and that changed outside.
struct TOutcome {
  // Inside counts places where the two canvases disagree, so each place counts once. Outside adds
  // up the changed pixels of both canvases.
  int Inside = 0, Outside = 0;
  bool Painted = false;  // anything in the rectangle changed
};

// Pixels inside the rectangle depend on their place in it, so two canvases with the rectangle at
// different places start out equal there. Pixels outside depend on their place in the bitmap,
// which lets PaintedAt recompute them afterwards instead of keeping a copy.
TBitmapPtr Canvas(const win::RECT& R, int Width, int Height) {
  return MakeBitmap32(Width, Height, [&](int x, int y) {
    return x >= R.left && x < R.right && y >= R.top && y < R.bottom ? Before(x - R.left, y - R.top) : Outside(x, y);
  });
}

// Paints the same rectangle on two fresh canvases, at the origin and at Where, then compares them
// pixel by pixel. The origin canvas is the reference: no expected picture is stored, so a routine
// that is wrong in the same way at both places is not noticed here.
TOutcome PaintedAt(const TPainting& P, const TUnder& Under, const win::POINT& Where) {
  const int w = P.Size.cx, h = P.Size.cy;
  const win::RECT origin{0, 0, w, h}, moved{Where.x, Where.y, Where.x + w, Where.y + h};
  // Five spare columns and four spare rows catch painting past the right and bottom edges.
  // Painting past the left or top can only show on the second canvas, whose margins there are
  // Where.x and Where.y. At (3, 2) the default size gives canvases of 18 x 15 and 21 x 17.
  auto first = Canvas(origin, w + 5, h + 4);
  auto second = Canvas(moved, Where.x + w + 5, Where.y + h + 4);
  P.Paint(first.get(), origin, Under);
  P.Paint(second.get(), moved, Under);
  TOutcome out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each comparison adds 0 or 1. All 32 bits count, so a difference in alpha alone is a fault
      // too.
      out.Inside += At(first.get(), x, y) != At(second.get(), Where.x + x, Where.y + y);
      out.Painted = out.Painted || At(first.get(), x, y) != Before(x, y);
    }
  // Both canvases are checked, since a routine may spill at one place and not at the other.
  for (auto* bmp : {first.get(), second.get()}) {
    const win::RECT& r = bmp == first.get() ? origin : moved;
    for (int y = 0; y < bmp->Height(); ++y)
      for (int x = 0; x < bmp->Width(); ++x)
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) out.Outside += At(bmp, x, y) != Outside(x, y);
  }
  return out;
}

// Loads one skin for the whole suite and offers short ways to its sections and masks. The helpers
// are static so that paintings can call them without capturing the test object. The tests share
// the manager, so none may switch its skin or leave it changed: masks are captured by reference
// into its table.
class PaintAtOffsetSweep : public ::testing::Test {
 protected:
  // Both files must be written before LoadSkin, which looks for the skin by its folder name
  // OFFSETS. The parent image is released from its owning pointer here and belongs to the suite
  // until TearDownTestSuite frees it.
  static void SetUpTestSuite() {
    Folder = new testsupport::ScratchFolder();
    rtl::ForceDirectories(*Folder / "OFFSETS");
    testsupport::WriteFileBytes(*Folder / "OFFSETS/MASTER.BMP", BitmapFile(64, 24, Master));
    testsupport::WriteFileBytes(*Folder / "OFFSETS/Options.dat", kSkin);
    Manager = new skintest::TManagerPtr(skintest::LoadSkin(Folder->Path(), "OFFSETS"));
    ParentImage = MakeBitmap32(80, 80, Parent).release();
  }
  void SetUp() override {
    // The tests build their paintings from the section list, so a skin that failed to load would
    // give empty lists and sweeps that pass without painting. A failed assertion here keeps the
    // test body from running. A section added to kSkin changes this number.
    ASSERT_EQ(Sections().size(), 13u) << "the skin did not load";
    ASSERT_NE(Skin()->MasterBitmap, nullptr);
  }
  static void TearDownTestSuite() {
    // Runs in the reverse order of creation, so the manager is gone before the folder that holds
    // its skin's files.
    rtl::FreeAndNil(ParentImage);
    delete Manager;
    delete Folder;
  }

  static TsSkinManager* Skin() { return Manager->get(); }
  static Integer Section(const std::string& Name) { return Skin()->GetSectionIndex(Name); }
  static Integer Mask(const std::string& Section, const char* Property) {
    return Skin()->GetMaskIndex(Skin()->GetSectionIndex(Section), Section, Property);
  }
  // The index goes straight into the table, so the section must really have the property; there is
  // no check for a failed lookup. The reference points into the manager's own table and is good
  // only while this skin stays loaded.
  static const TsMaskData& MaskOf(const std::string& Section, const char* Property) {
    return Skin()->ma[size_t(Mask(Section, Property))];
  }
  // Leaves out GLOBALINFO, which names the master bitmap and is not a section to paint.
  static std::vector<std::string> Sections() {
    std::vector<std::string> names;
    for (const TsGeneralData& s : Skin()->gd)
      if (s.ClassName != "GLOBALINFO") names.push_back(s.ClassName);
    return names;
  }

  // Over the parent image (the record and the offset each carry part of
  // the place) and over a parent colour.
  static std::vector<TUnder> Unders() {
    // Record (9, 4) and offset (2, 5) put parent pixel (11, 9) under the rectangle's top-left. All
    // four numbers are nonzero and differ, so a routine that drops one part, adds it twice or
    // swaps the axes reads another pixel.
    TParentBgInfo image;
    MakeParentBgInfo(ParentImage, 9, 4, image);
    TParentBgInfo colour;
    // A record with Ready false offers its colour instead of an image. It gets the same offset as
    // the image, which must then make no difference to the result.
    colour.Color = 0x336699;
    colour.Ready = false;
    return {{"over the parent image", image, {2, 5}}, {"over a parent colour", colour, {2, 5}}};
  }

  // Every painting at every offset under every background: the cases that
  // differ, one line each.
  static std::string Sweep(const std::vector<TPainting>& Paintings) {
    // Collects every fault instead of stopping at the first. An empty result means success, so
    // callers compare it with "" and a failure prints the whole list.
    std::ostringstream faults;
    for (const TPainting& p : Paintings) {
      // Set once any background or offset showed a change, so a painting may leave one case
      // untouched, but not all of them.
      bool painted = false;
      for (const TUnder& under : Unders())
        for (const win::POINT& at : OffsetsOf(p.Name)) {
          const TOutcome o = PaintedAt(p, under, at);
          painted = painted || o.Painted;
          if (o.Inside != 0 || o.Outside != 0)
            faults << p.Name << " " << under.Name << " at (" << at.x << ", " << at.y << "): " << o.Inside
                   << " pixels differ, " << o.Outside << " changed outside the rectangle\n";
        }
      // A painting that paints nothing shows no fault either.
      if (!painted && !OffsetsOf(p.Name).empty()) faults << p.Name << " painted nothing\n";
    }
    return faults.str();
  }

  static testsupport::ScratchFolder* Folder;
  static skintest::TManagerPtr* Manager;
  static gui::TBitmap* ParentImage;
};

testsupport::ScratchFolder* PaintAtOffsetSweep::Folder = nullptr;
skintest::TManagerPtr* PaintAtOffsetSweep::Manager = nullptr;
gui::TBitmap* PaintAtOffsetSweep::ParentImage = nullptr;

// --------------------------------------------------------------- sections

// A record and an offset whose sum lies past the integer range name a
// parent pixel outside any image: nothing is read from it, as from a
// parent place merely outside the image, and nothing overflows.
TEST_F(PaintAtOffsetSweep, AParentFarOffReadsNothing) {
  const win::RECT R{3, 2, 16, 13};
  // Paints four sections over each other on one canvas and returns every pixel, those outside the
  // rectangle too. Two places in the parent are judged alike only if the complete bitmaps are
  // equal.
  const auto paint = [&](Integer X, Integer Y, const win::POINT& Offset) {
    TParentBgInfo record;
    MakeParentBgInfo(ParentImage, X, Y, record);
    auto bmp = Canvas(R, 20, 16);
    for (const char* section : {"PATTERN0", "PATTERN10", "SOLID", "HALF"})
      PaintSectionItem(Section(section), section, record, 0, 0, R, Offset, bmp.get(), Skin());
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) pixels.push_back(At(bmp.get(), x, y));
    return pixels;
  };
  const Integer lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  // The reference for places beyond the right and bottom: the parent image is 80 x 80, so at
  // (1000, 1000) no pixel of the rectangle has a parent pixel under it.
  const std::vector<uint32_t> outside = paint(1000, 1000, {0, 0});
  // Each part fits the integer range but the sums do not: hi - 1 + 5 is four past the end and hi -
  // 2 + 7 is five past it. A sum that wrapped round would land at the other end of the range.
  EXPECT_EQ(paint(hi - 1, hi - 2, {5, 7}), outside);
  EXPECT_EQ(paint(hi, 1000, {hi, 0}), outside);
  // The same at the low end, where lo + 1 - 3 lies two below the range. The reference is a place
  // to the upper left of the image.
  EXPECT_EQ(paint(lo + 1, lo, {-3, -5}), paint(-1000, -1000, {0, 0}));
}

// See-through pixels of a section painted away from the bitmap's origin
// show the parent pixel under them, not one further off by the
// rectangle's place: a pattern's key pixels and the band below its whole
// tiles, a plain and a masked border's corners.
TEST_F(PaintAtOffsetSweep, SeeThroughPixelsShowTheParentUnderThem) {
  const win::RECT R{3, 2, 16, 13};
  const TUnder under = Unders()[0];
  // The parent pixel under (x, y) of the bitmap.
  const auto parent = [&](int X, int Y) {
    // Gives the expected parent pixel from the rule alone: record plus offset plus the distance
    // from the rectangle's corner. For (3, 2) that is Parent(11, 9), for (7, 5) it is Parent(15,
    // 12).
    return Parent(under.Record.X + under.Offset.x + X - R.left, under.Record.Y + under.Offset.y + Y - R.top);
  };
  const auto paint = [&](const std::function<void(gui::TBitmap*)>& Paint) {
    auto bmp = Canvas(R, 20, 16);
    Paint(bmp.get());
    return bmp;
  };
  // PaintPattern and PaintSkinMask take no offset, so the record itself has to name the parent
  // pixel under the rectangle's top-left corner.
  const TParentBgInfo moved = ShiftedBgInfo(under.Record, under.Offset.x, under.Offset.y);
  // The pattern's first key pixel is its tile's top-left.
  for (const char* section : {"PATTERN0", "PATTERN10"}) {
    auto bmp = paint([&](gui::TBitmap* B) {
      PaintSectionBackground(Section(section), section, under.Record, 0, R, under.Offset, B, Skin());
    });
    // The tile is 4 x 3 and the rectangle starts at (3, 2), so (7, 5) is the top-left of the tile
    // one further right and one further down. Only the colour is compared; alpha is masked off on
    // both sides.
    EXPECT_EQ(At(bmp.get(), 7, 5) & 0xFFFFFF, parent(7, 5) & 0xFFFFFF) << section;
  }
  // Mode 10 leaves the rows below its last whole tile to the parent.
  auto bands = paint([&](gui::TBitmap* B) {
    win::RECT r = R;
    PaintPattern(B, r, moved, MaskOf("PATTERN10", "PATTERN"), 10);
  });
  // The rectangle has 11 rows, from 2 to 12. Three whole tiles of 3 rows cover rows 2 to 10, so
  // row 12 lies in the band left over, and there the parent pixel must arrive with its alpha.
  EXPECT_EQ(At(bands.get(), 4, 12), parent(4, 12));
  for (const char* section : {"SOLID", "HALF"}) {
    auto bmp = paint([&](gui::TBitmap* B) { PaintSkinMask(B, R, 0, moved, MaskOf(section, "BORDERSMASK"), 0, true); });
    // The rectangle's first and last pixels, both key pixels of the border's corners. Filled
    // corners take the parent's colour but become opaque: the alpha 0x94 of Parent(11, 9) is
    // expected as 0xFF.
    EXPECT_EQ(At(bmp.get(), 3, 2), parent(3, 2) | 0xFF000000u) << section;
    EXPECT_EQ(At(bmp.get(), 15, 12), parent(15, 12) | 0xFF000000u) << section;
  }
}

// Crosses the skin's sections with two states and the routines that paint a section, each in its
// own form: looked up by name, with mask indices passed in, in a custom colour, and onto a device
// context.
TEST_F(PaintAtOffsetSweep, SectionsAndItems) {
  std::vector<TPainting> paintings;
  for (const std::string& name : Sections()) {
    // The indices are looked up once, for the forms that take them from the caller. The other
    // forms get only the section's index and name, so both ways are swept on the same skin.
    const Integer index = Section(name);
    const Integer texture = Mask(name, "PATTERN"), hot = Mask(name, "HOTPATTERN");
    const Integer border = Skin()->gd[size_t(index)].BorderIndex;
    // State 1 is asked of every section, also of those whose text declares no second state.
    for (const Integer state : {0, 1}) {
      const std::string suffix = " " + name + " state " + std::to_string(state);
      // The suffix puts the section's name between blanks, as the " MIX " row of kLeftOut needs.
      const auto add = [&](const std::string& Routine, TPaint Paint) {
        paintings.push_back({Routine + suffix, std::move(Paint)});
      };
      add("PaintSectionBackground", [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
        PaintSectionBackground(index, name, U.Record, state, R, U.Offset, B, Skin());
      });
      add("PaintSectionBackground with cached textures", [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
        PaintSectionBackground(index, name, U.Record, state, R, U.Offset, B, Skin(), texture, hot);
      });
      add("PaintSectionBackground in a custom colour", [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
        PaintSectionBackground(index, name, U.Record, state, R, U.Offset, B, Skin(), -1, -1, 0x0080FF);
      });
      add("PaintSectionBackgroundEx", [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
        PaintSectionBackgroundEx(index, texture, hot, U.Record, state, R, U.Offset, B, Skin());
      });
      add("PaintSectionItem", [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
        PaintSectionItem(index, name, U.Record, 0, state, R, U.Offset, B, Skin());
      });
      add("PaintSectionItemEx", [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
        // A copy for each call, so whatever the routine does to its record cannot reach the second
        // canvas or the next painting.
        TParentBgInfo record = U.Record;
        PaintSectionItemEx(index, border, texture, hot, name, record, 0, state, R, U.Offset, B, Skin());
      });
      add("PaintSectionItemOnDC", [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
        PaintSectionItemOnDC(index, name, U.Record, 0, state, R, U.Offset, B->Canvas()->Handle(), Skin());
      });
      // Only SOLID has corner images.
      if (name == "SOLID")
        add("PaintSectionCorners", [=](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
          PaintSectionCorners(Skin()->gd[size_t(index)], R, state, B, Skin());
        });
    }
  }
  EXPECT_EQ(Sweep(paintings), "");
}

// A background reaching past its bitmap is painted inside it as the same
// rectangle inside a larger bitmap; one reaching to the ends of the
// integer range is no endless tiling, and its tiles keep their places.
TEST_F(PaintAtOffsetSweep, BackgroundsReachingPastTheBitmap) {
  using TBackground = std::function<void(gui::TBitmap*, const win::RECT&, const TUnder&)>;
  std::vector<std::pair<std::string, TBackground>> paintings;
  for (const std::string& name : Sections()) {
    const Integer index = Section(name);
    const Integer texture = Mask(name, "PATTERN"), hot = Mask(name, "HOTPATTERN");
    for (const Integer state : {0, 1}) {
      const std::string suffix = " " + name + " state " + std::to_string(state);
      paintings.push_back(
          {"PaintSectionBackground" + suffix, [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
             PaintSectionBackground(index, name, U.Record, state, R, U.Offset, B, Skin(), texture, hot);
           }});
      paintings.push_back(
          {"PaintSectionBackgroundEx" + suffix, [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
             PaintSectionBackgroundEx(index, texture, hot, U.Record, state, R, U.Offset, B, Skin());
           }});
    }
  }
  // The bitmap's pixels before: by their place in the rectangle.
  const auto canvas = [](const win::RECT& R, int W, int H) {
    // The whole canvas is laid out from the rectangle's corner, outside pixels included, so a
    // small and a large bitmap agree wherever they show the same place. Adding 40 keeps the
    // pattern's arguments positive left of and above the rectangle: with its left at 4, column 0
    // gives 36.
    return MakeBitmap32(W, H, [&](int x, int y) { return Before(x - R.left + 40, y - R.top + 40); });
  };
  // Compares every pixel of A with the one DX, DY further on in B, so B must reach at least that
  // far beyond A's size.
  const auto differing = [](gui::TBitmap* A, gui::TBitmap* B, int DX, int DY) {
    int n = 0;
    for (int y = 0; y < A->Height(); ++y)
      for (int x = 0; x < A->Width(); ++x) n += At(A, x, y) != At(B, x + DX, y + DY);
    return n;
  };
  const Integer lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  // A multiple of every tile's size, of the one laid from the bitmap's
  // origin too.
  const Integer far = -(hi / 60) * 60;
  // With a 32-bit Integer this is -2147483640. The 60 divides evenly by 5, 4 and 3, and so does
  // the -120 of the nearby rectangle, which puts the tiles of both in the same phase over the
  // bitmap.
  struct TCase {
    win::RECT R;      // on a 13 x 11 bitmap
    win::POINT Shift;  // where the same rectangle lies on a larger one
  };
  // The first rectangle reaches past the left and top, the second past the right and bottom, the
  // third past all four sides. The shift moves a negative corner to (0, 0); the second needs none,
  // only a larger bitmap.
  const TCase cases[] = {{{-10, -8, 9, 7}, {10, 8}}, {{4, 3, 20, 19}, {0, 0}}, {{-10, -8, 20, 19}, {10, 8}}};
  std::ostringstream faults;
  for (const auto& [name, paint] : paintings)
    for (const TUnder& under : Unders()) {
      // A gradient painted straight into a bitmap spreads over the part
      // inside it (PaintGradient's own rule); one in a fill of its own is
      // spread over the whole rectangle.
      const bool straightGradient = name.find("GRADV") != std::string::npos ||
                                    name.find("MIX") != std::string::npos ||
                                    (name.find("Ex GRADH") != std::string::npos && !under.Record.Ready);
      for (const TCase& c : cases) {
        // Leaves only the loop over the cases; the rectangles to the ends of the range below are
        // still painted for these sections.
        if (straightGradient) break;
        auto small = canvas(c.R, 13, 11);
        const win::RECT moved{c.R.left + c.Shift.x, c.R.top + c.Shift.y, c.R.right + c.Shift.x, c.R.bottom + c.Shift.y};
        // The larger bitmap must hold the whole moved rectangle and also the small bitmap's area
        // at its shifted place, plus a margin of 3. For the first case the moved rectangle ends at
        // (19, 15) and the shifted area at (23, 19), so it becomes 26 x 22.
        auto large =
            canvas(moved, std::max(moved.right, 13 + c.Shift.x) + 3, std::max(moved.bottom, 11 + c.Shift.y) + 3);
        // Both calls get the same background: record and offset name the parent pixel under the
        // rectangle's corner, which does not depend on where the rectangle lies in its bitmap.
        paint(small.get(), c.R, under);
        paint(large.get(), moved, under);
        if (const int n = differing(small.get(), large.get(), c.Shift.x, c.Shift.y))
          faults << name << " " << under.Name << " at " << c.R.left << "," << c.R.top << ": " << n << " differ\n";
      }
      // To the ends of the range: done at all, and, without layers spread
      // over the whole rectangle, as a rectangle near the bitmap.
      auto wide = canvas({0, 0, 13, 11}, 13, 11);
      // The width here, hi - lo, does not fit the integer type itself. The pixels are not
      // compared; it is enough that both calls come back in reasonable time.
      paint(wide.get(), {lo, 0, hi, 5}, under);
      paint(wide.get(), {0, lo, 5, hi}, under);
      if (name.find("GRAD") != std::string::npos || name.find("MIX") != std::string::npos) continue;
      auto farOff = canvas({0, 0, 13, 11}, 13, 11), near = canvas({0, 0, 13, 11}, 13, 11);
      TUnder farUnder = under, nearUnder = under;
      // Each record moves by as much as its rectangle's corner, so both paintings have the same
      // parent pixel under the bitmap's origin: -111 + 2 + 120 = 11 for the near one, and likewise
      // for the far one.
      farUnder.Record = ShiftedBgInfo(under.Record, far, far);
      nearUnder.Record = ShiftedBgInfo(under.Record, -120, -120);
      // The two rectangles end at different places, but both well past the 13 x 11 bitmap, so
      // inside it they must look the same.
      paint(farOff.get(), {far, far, hi, hi}, farUnder);
      paint(near.get(), {-120, -120, 40, 40}, nearUnder);
      if (const int n = differing(farOff.get(), near.get(), 0, 0))
        faults << name << " " << under.Name << " to the ends of the range: " << n << " differ\n";
    }
  EXPECT_EQ(faults.str(), "");
}

// Strips one pixel wide or high, at the origin and at offsets; an opaque
// section's strip covers every one of its pixels.
TEST_F(PaintAtOffsetSweep, OnePixelStrips) {
  std::vector<TPainting> paintings;
  for (const std::string& name : Sections()) {
    const Integer index = Section(name);
    const Integer texture = Mask(name, "PATTERN"), hot = Mask(name, "HOTPATTERN");
    // Sizes at which a border has no room for its sides and a tile is cut to a single row or
    // column.
    for (const win::SIZE size : {win::SIZE{1, 11}, win::SIZE{13, 1}, win::SIZE{1, 1}}) {
      const std::string suffix = " " + name + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
      paintings.push_back({"PaintSectionBackground" + suffix,
                           [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                             PaintSectionBackground(index, name, U.Record, 0, R, U.Offset, B, Skin());
                           },
                           size});
      paintings.push_back({"PaintSectionBackgroundEx" + suffix,
                           [=](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                             PaintSectionBackgroundEx(index, texture, hot, U.Record, 0, R, U.Offset, B, Skin());
                           },
                           size});
    }
  }
  EXPECT_EQ(Sweep(paintings), "");
  std::ostringstream uncovered;
  for (const TPainting& p : paintings) {
    // Picks the sections whose strip must change every pixel. The blanks around MIX leave MIX3030
    // out, as in kLeftOut.
    if (p.Name.find("SOLID") == std::string::npos && p.Name.find("GRADV") == std::string::npos &&
        p.Name.find("GRADH") == std::string::npos && p.Name.find(" MIX ") == std::string::npos)
      continue;
    for (const TUnder& under : Unders()) {
      const win::RECT R{2, 3, 2 + p.Size.cx, 3 + p.Size.cy};
      // The rectangle starts at (2, 3), so the widest strip ends at column 15 and the highest at
      // row 14, both within 16 x 15.
      auto bmp = Canvas(R, 16, 15);
      p.Paint(bmp.get(), R, under);
      for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
          if (At(bmp.get(), x, y) == Before(x - R.left, y - R.top))
            uncovered << p.Name << " " << under.Name << " leaves " << x - R.left << "," << y - R.top << "\n";
    }
  }
  EXPECT_EQ(uncovered.str(), "");
}

// Sections painted by a manager switched to another skin look as those of
// a manager made with that skin: nothing of the first skin's images,
// patterns or looks stays behind.
TEST_F(PaintAtOffsetSweep, AfterASkinChangeAsMadeWithThatSkin) {
  // The second skin's picture is the first one mirrored, with its colours altered and alpha kept:
  // the pattern from columns 6 to 9 now lies at 54 to 57. A tile, mask or bitmap left over from
  // the first skin therefore gives other pixels.
  rtl::ForceDirectories(*Folder / "OTHER");
  testsupport::WriteFileBytes(*Folder / "OTHER/MASTER.BMP",
                              BitmapFile(64, 24, [](int X, int Y) { return Master(63 - X, Y) ^ 0x00406080u; }));
  // Each replacement changes only the first place its text occurs, the colour of SOLID, the normal
  // pattern of TEXTURED and the transparency of HALF. The texts must exist in kSkin, since replace
  // throws when find returns npos. The new pattern is 3 x 3 instead of 5 x 4, so a remembered tile
  // size would show too.
  std::string other = kSkin;
  for (const auto& [from, to] : {std::pair{"COLOR=3355443", "COLOR=1122867"},
                                 std::pair{"0000,0000,0005,0004", "0001,0000,0004,0003"},
                                 std::pair{"TRANSPARENCY=50", "TRANSPARENCY=70"}})
    other.replace(other.find(from), std::string(from).size(), to);
  testsupport::WriteFileBytes(*Folder / "OTHER/Options.dat", other);
  // This manager has to load the first skin before the switch, or there would be nothing that
  // could stay behind. It is a separate one, since the suite's manager must keep its skin for the
  // other tests.
  const skintest::TManagerPtr switched = skintest::LoadSkin(Folder->Path(), "OFFSETS");
  switched->SetSkinName("OTHER");
  const skintest::TManagerPtr made = skintest::LoadSkin(Folder->Path(), "OTHER");
  ASSERT_EQ(switched->gd.size(), made->gd.size());
  std::ostringstream faults;
  const win::RECT R{2, 1, 15, 12};
  // Guards against a test that proves nothing: if both skins painted alike, a leftover could not
  // be seen. It counts combinations of section, state and background, of which there are 13 x 2 x
  // 2 = 52, and more than 20 must differ.
  int changed = 0;  // sections the second skin paints otherwise than the first
  for (const std::string& name : Sections())
    for (const Integer state : {0, 1})
      for (const TUnder& under : Unders()) {
        auto a = Canvas(R, 18, 14), b = Canvas(R, 18, 14), first = Canvas(R, 18, 14);
        PaintSectionItem(Section(name), name, under.Record, 0, state, R, under.Offset, first.get(), Skin());
        // The section is looked up again in each manager, so an index from one is never used with
        // another.
        PaintSectionItem(switched->GetSectionIndex(name), name, under.Record, 0, state, R, under.Offset, a.get(),
                         switched.get());
        PaintSectionItem(made->GetSectionIndex(name), name, under.Record, 0, state, R, under.Offset, b.get(),
                         made.get());
        int n = 0, other = 0;
        for (int y = 0; y < 14; ++y)
          for (int x = 0; x < 18; ++x) {
            // The whole 18 x 14 bitmap is compared, so a spill outside the rectangle that only one
            // of the managers causes counts as well.
            n += At(a.get(), x, y) != At(b.get(), x, y);
            other += At(first.get(), x, y) != At(b.get(), x, y);
          }
        if (n) faults << name << " state " << state << " " << under.Name << ": " << n << " differ\n";
        changed += other != 0;
      }
  EXPECT_EQ(faults.str(), "");
  EXPECT_GT(changed, 20);
}

// A section painted over its own bitmap as the parent, at its own place,
// looks as one painted over a copy of that bitmap: nothing it has already
// painted is read back as the parent.
TEST_F(PaintAtOffsetSweep, OverItsOwnBitmapAsOverACopy) {
  const win::RECT R{3, 2, 16, 13};
  std::ostringstream faults;
  for (const std::string& name : Sections())
    for (const Integer state : {0, 1}) {
      const Integer index = Section(name);
      // Three equal canvases: self is target and parent at once, other is only a target, and copy
      // is only read, so it still holds the pixels from before the painting.
      auto self = Canvas(R, 20, 16), other = Canvas(R, 20, 16), copy = Canvas(R, 20, 16);
      TParentBgInfo itself, fromCopy;
      // With the rectangle's own corner as the record and no offset, the parent pixel under each
      // pixel is that pixel itself. This is the case in which a routine could read back what it
      // has just painted.
      MakeParentBgInfo(self.get(), R.left, R.top, itself);
      MakeParentBgInfo(copy.get(), R.left, R.top, fromCopy);
      PaintSectionItem(index, name, itself, 0, state, R, {0, 0}, self.get(), Skin());
      PaintSectionItem(index, name, fromCopy, 0, state, R, {0, 0}, other.get(), Skin());
      int n = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) n += At(self.get(), x, y) != At(other.get(), x, y);
      if (n) faults << name << " state " << state << ": " << n << " differ\n";
    }
  EXPECT_EQ(faults.str(), "");
}

TEST_F(PaintAtOffsetSweep, TexturesAndPatterns) {
  std::vector<TPainting> paintings;
  const TsMaskData& texture = MaskOf("TEXTURED", "PATTERN");
  for (const Integer mode : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11})
    paintings.push_back({"PaintTexture in mode " + std::to_string(mode),
                         [&texture, mode](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           // A fresh rectangle for each call, so a change the routine makes to it
                           // cannot reach the second canvas.
                           win::RECT r = R;
                           PaintTexture(B, r, nullptr, texture, mode);
                         }});
  // The test owns the tile and the paintings hold a plain pointer to it, because std::function
  // needs a callable that can be copied. The tile must therefore stay alive until the Sweep at the
  // end.
  auto tile = MakeBitmap32(5, 4, Coded);
  gui::TBitmap* picture = tile.get();
  paintings.push_back({"TileGraphic of a bitmap", [picture](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         TileGraphic(B, R, picture);
                       }});
  paintings.push_back({"PaintTexture of a picture", [&texture, picture](gui::TBitmap* B, const win::RECT& R,
                                                                          const TUnder&) {
                         win::RECT r = R;
                         PaintTexture(B, r, picture, texture, 0);
                       }});
  const TsMaskData& pattern = MaskOf("PATTERN0", "PATTERN");
  for (const Integer mode : {0, 10})
    paintings.push_back({"PaintPattern in mode " + std::to_string(mode),
                         [&pattern, mode](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                           win::RECT r = R;
                           // PaintPattern has no parameter for the offset, so it is folded into
                           // the record here, which then names the parent under the rectangle's
                           // corner.
                           PaintPattern(B, r, ShiftedBgInfo(U.Record, U.Offset.x, U.Offset.y), pattern, mode);
                         }});
  paintings.push_back({"PaintPatternTile", [&pattern](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                         // The source stops 4 columns and 3 rows after the pattern's corner, so it
                         // covers the picture and not the mask rows below. The painting's size is
                         // that of one tile, and the parent is looked up by the place in the
                         // bitmap, hence AtBitmapOrigin.
                         PaintPatternTile(R, {pattern.R.left, pattern.R.top, pattern.R.left + 4, pattern.R.top + 3}, B,
                                          AtBitmapOrigin(U, R), pattern);
                       }, {4, 3}});
  EXPECT_EQ(Sweep(paintings), "");
}

// ------------------------------------------------------- masks and glyphs

TEST_F(PaintAtOffsetSweep, MasksAndGlyphs) {
  std::vector<TPainting> paintings;
  gui::TBitmap* master = Skin()->MasterBitmap;
  for (const char* section : {"SOLID", "HALF", "STRETCHED"}) {
    const TsMaskData& border = MaskOf(section, "BORDERSMASK");
    for (const Integer state : {0, 1})
      for (const bool fill : {false, true})
        paintings.push_back({std::string("PaintSkinMask of ") + section + " state " + std::to_string(state) +
                                 (fill ? " filling its corners" : ""),
                             [&border, state, fill](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                               PaintSkinMask(B, R, 0, ShiftedBgInfo(U.Record, U.Offset.x, U.Offset.y), border, state,
                                             fill);
                             }});
  }
  const TsMaskData& masked = MaskOf("HALF", "BORDERSMASK");
  for (const bool fill : {false, true}) {
    paintings.push_back({std::string("CopyThroughMask") + (fill ? " filling" : ""),
                         [&masked, master, fill](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                           // The source is the picture half of the masked border, rows 0 to 8; its
                           // mask lies in rows 9 to 17 and is described by the mask data passed
                           // last.
                           CopyThroughMask(R, {32, 0, 41, 9}, B, master, AtBitmapOrigin(U, R), fill, masked);
                         }, {9, 9}});
    paintings.push_back({std::string("CopyKeyedWithParent") + (fill ? " filling" : ""),
                         [master, fill](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                           // The source edges are 12 and 20 while the painting is declared 9 x 9,
                           // so a copy that includes column 20 and row 8 still lies within the
                           // swept rectangle.
                           CopyKeyedWithParent(B, master, R.left, R.top, {12, 0, 20, 8}, Integer(gui::clFuchsia),
                                               AtBitmapOrigin(U, R), fill);
                         }, {9, 9}});
  }
  paintings.push_back({"CopyKeyed", [master](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                         CopyKeyed(B, master, R.left, R.top, {12, 0, 20, 8}, Integer(gui::clFuchsia), U.Record);
                       }, {9, 9}});
  auto glyph32 = MakeBitmap32(6, 5, [](int x, int y) { return x == 2 && y == 1 ? kKey : Coded(x, y); });
  auto glyph24 = MakeBitmap32(6, 5, [](int x, int y) { return x == 2 && y == 1 ? 0xFF00FFu : Coded(x, y); });
  // The conversion comes after the pixels are set. Both glyphs have the same colours and the same
  // key pixel, so they differ only in format and in the alpha the 24-bit one cannot hold.
  glyph24->SetPixelFormat(gui::pf24bit);
  for (gui::TBitmap* glyph : {glyph32.get(), glyph24.get()})
    paintings.push_back({std::string("CopyGlyphKeyed of a ") + (glyph == glyph32.get() ? "32" : "24") + "-bit glyph",
                         [glyph](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           CopyGlyphKeyed(B, glyph, R.left, R.top, Integer(gui::clFuchsia));
                         }, {6, 5}});
  for (const char* property : {"IMGTOPLEFT", "IMGBTMRIGHT"}) {
    // One property is a plain 4 x 4 image and the other a masked strip with 3 x 5 frames; the
    // declared size of 4 x 5 holds either. Modes and frames are crossed for both, also where the
    // image has no second frame.
    const TsMaskData& mask = MaskOf("SOLID", property);
    for (const Integer mode : {1, 2})
      for (const Integer frame : {0, 1})
        paintings.push_back({std::string("DrawMaskGlyph of ") + property + " mode " + std::to_string(mode) +
                                 " frame " + std::to_string(frame),
                             [&mask, mode, frame](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                               DrawMaskGlyph(B, {R.left, R.top}, frame, mode, mask, AtBitmapOrigin(U, R));
                             }, {4, 5}});
  }
  const TsMaskData& strip = MaskOf("SOLID", "IMGBTMRIGHT");
  for (const Integer mode : {1, 2})
    paintings.push_back({"DrawMaskedGlyph mode " + std::to_string(mode),
                         [&strip, master, mode](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           // The rectangles here are given by their last pixels: 48 to 50 and 0 to
                           // 4 are 3 x 5 pixels, and the target is reduced by one at the right and
                           // bottom to match.
                           DrawMaskedGlyph({R.left, R.top, R.right - 1, R.bottom - 1}, {48, 0, 50, 4}, B, master,
                                           Integer(gui::clFuchsia), mode, strip);
                         }, {3, 5}});
  // Four frames of 6 x 6 side by side, each with a key pixel at its bottom-left. Drawn as one
  // frame the strip fills all 24 columns; drawn as four, a frame takes 6 of them, and the rest of
  // the rectangle must come out the same at both places.
  auto states = MakeBitmap32(24, 6, [](int x, int y) { return y == 5 && x % 6 == 0 ? 0xFFFF00FFu : Coded(x, y); });
  states->SetPixelFormat(gui::pf24bit);
  gui::TBitmap* strip4 = states.get();
  for (const Integer frames : {1, 4})
    for (const bool enabled : {true, false})
      for (const Integer state : {0, 1, 2})
        paintings.push_back({"DrawStateGlyph of " + std::to_string(frames) + " frames " +
                                 (enabled ? "enabled" : "disabled") + " state " + std::to_string(state),
                             [strip4, frames, enabled, state](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                               DrawStateGlyph(strip4, B, R, frames, enabled, 3, state, state == 0 ? 40 : 0, true);
                             }, {24, 6}});
  for (const Integer mode : {0, 1})
    paintings.push_back({"StretchNinePart sides and centre in mode " + std::to_string(mode),
                         [master, mode](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           // The source is the first plain border frame, 9 x 9. The mode is given
                           // four times for the sides and once more for the centre, so both ways
                           // of filling are swept for all parts together.
                           StretchNinePart(B, master, R, {12, 0, 21, 9}, {3, 3, 3, 3}, {2, 3, 2, 1},
                                           {mode, mode, mode, mode}, mode, true);
                         }});
  EXPECT_EQ(Sweep(paintings), "");
}

// ---------------------------------------------------------------- text

TEST_F(PaintAtOffsetSweep, Text) {
  std::vector<TPainting> paintings;
  const win::UINT format = win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE;
  const Integer solid = Section("SOLID");
  const win::SIZE size{40, 20};
  // Contours go a pixel beyond the text's rectangle.
  const auto inner = [](const win::RECT& R) { return win::RECT{R.left + 1, R.top + 1, R.right - 1, R.bottom - 1}; };
  for (const bool enabled : {true, false})
    for (const Integer hot : {0, 1})
      paintings.push_back({std::string("DrawSkinText ") + (enabled ? "enabled" : "disabled") + " hot " +
                               std::to_string(hot),
                           [=](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                             DrawSkinText(B->Canvas(), "Wg", enabled, inner(R), format, solid, hot, Skin());
                           }, size});
  // The form and its panel stay alive to the end of the test, because the text paintings below
  // keep a pointer to the panel's SkinData.
  skintest::TTestForm form;
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0, 40, 20);
  TsCommonData* data = panel->SkinData;
  // The manager is set before the section, so that the section's name is set with this skin's
  // manager in place.
  data->SetSkinManager(Skin());
  data->SetSkinSection("SOLID");
  for (const bool enabled : {true, false})
    for (const bool hot : {false, true})
      paintings.push_back({std::string("DrawControlText ") + (enabled ? "enabled" : "disabled") +
                               (hot ? " hot" : ""),
                           [=](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                             DrawControlText(B->Canvas(), "Wg", enabled, inner(R), format, data, hot);
                           }, size});
  for (const bool contour : {false, true})
    paintings.push_back({std::string("WriteSkinText") + (contour ? " with contours" : ""),
                         [=](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           WriteSkinText(B, "Wg", contour, inner(R), format, solid, true, Skin());
                         }, size});
  paintings.push_back({"WriteTextLayer", [=](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         // Gets the full rectangle rather than the inner one, since it writes no
                         // contours that would reach beyond it.
                         WriteTextLayer(B, "Wg", 0, false, R, format, 0x2040C0);
                       }, size});
  // The glow reaches glow size + 4 beyond the text.
  paintings.push_back({"DrawTextGlow", [=](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         // The mask starts out null and is freed after each call, so the second
                         // canvas cannot be painted with a mask kept from the first.
                         gui::TBitmap* mask = nullptr;
                         // The glow size is 2, so it reaches 2 + 4 = 6 pixels, just the margin
                         // left on each side. The text gets 28 x 18 of the 40 x 30 rectangle, and
                         // a glow that goes further is counted as outside.
                         DrawTextGlow(B, "Wg", {R.left + 6, R.top + 6, R.right - 6, R.bottom - 6}, format, 15, 2,
                                      0x40C020, mask);
                         rtl::FreeAndNil(mask);
                       }, {40, 30}});
  EXPECT_EQ(Sweep(paintings), "");
}

// ------------------------------------------------------ gradients, blends

TEST_F(PaintAtOffsetSweep, GradientsBlendsAndFills) {
  std::vector<TPainting> paintings;
  // The paintings hold these arrays by address, so they must live until the Sweep at the end of
  // the test. The Mode of each array's first entry goes into the painting's name.
  TsGradArray vertical, horizontal, mesh;
  ParseGradientData("255;16711680;40;0;0;16711680;65280;60;0;0", vertical);
  ParseGradientData("255;16711680;30;1;0;16711680;65280;70;1;0", horizontal);
  ParseGradientData("255;0;0;2;0;16711680;0;0;2;0;65280;0;0;2;0", mesh);
  for (const TsGradArray* data : {&vertical, &horizontal, &mesh})
    paintings.push_back({"PaintGradient in mode " + std::to_string((*data)[0].Mode),
                         [data](gui::TBitmap* B, const win::RECT& R, const TUnder&) { PaintGradient(B, R, *data); }});
  gui::TBitmap* master = Skin()->MasterBitmap;
  // Its tile is laid out from the bitmap's origin: whole tiles only.
  for (const TsGradArray* data : {&vertical, &horizontal})
    paintings.push_back({"PaintGradientTextured in mode " + std::to_string((*data)[0].Mode),
                         [data, master](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           PaintGradientTextured(B, R, *data, 120, {0, 0, 5, 4}, master);
                         }});

  // Larger than the swept rectangle, so that sources can start away from (0, 0) and a mix-up of
  // source and target places shows. Every pixel whose x + 2 * y is a multiple of 9 is a key pixel
  // with alpha 0; the others have varied alpha.
  auto source = MakeBitmap32(20, 16, [](int x, int y) {
    return (x + 2 * y) % 9 == 0 ? kKey : uint32_t((x * 13 + y * 7) & 0xFF) << 24 | (Coded(x, y) & 0xFFFFFF);
  });
  gui::TBitmap* src = source.get();
  paintings.push_back({"BlendBitmapAt", [src](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         BlendBitmapAt(B, src, 90, {2, 3, 15, 14}, {R.left, R.top});
                       }});
  paintings.push_back({"BlendRectKeyed", [src](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         // The source ends at (14, 13) here, against (15, 14) for BlendBitmapAt: a
                         // routine that includes the last column and row then still fits the 13 x
                         // 11 rectangle.
                         BlendRectKeyed(B, R.left, R.top, src, {2, 3, 14, 13}, 0.3, Integer(gui::clFuchsia));
                       }});
  paintings.push_back({"BlendRectToColor", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         BlendRectToColor(B, R, 40, 0x10E080);
                       }});
  for (const bool fill : {false, true}) {
    paintings.push_back({std::string("BlendRectBySourceAlpha") + (fill ? " filling" : ""),
                         [src, fill](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                           BlendRectBySourceAlpha(R, {2, 3, 15, 14}, B, src, AtBitmapOrigin(U, R), fill);
                         }});
    for (const bool reflection : {false, true})
      paintings.push_back({std::string("BlendPicture") + (fill ? " filling" : "") + (reflection ? " reflected" : ""),
                           [src, fill, reflection](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                             // Each call gets its own copy of the picture, so nothing that the
                             // reflection or the blending does to it can reach the second canvas
                             // or a later painting.
                             auto copy = MakeBitmap32(src->Width(), src->Height(),
                                                      [src](int x, int y) { return At(src, x, y); });
                             // The picture takes only the top 6 of the 11 rows. The 5 rows below
                             // are left for a reflection, which then still counts as inside the
                             // rectangle.
                             BlendPicture({R.left, R.top, R.right, R.top + 6}, {2, 3, 15, 9}, B, copy.get(),
                                          AtBitmapOrigin(U, R), fill, 0x3060A0, 25, reflection);
                           }});
  }
  paintings.push_back({"PaintSoftRoundShadow", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         PaintSoftRoundShadow(B, R, 30, 0x202020, 3, 4);
                       }});
  paintings.push_back({"ChangeBitmapHue of a rectangle", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         ChangeBitmapHue(B, R, 70);
                       }});
  paintings.push_back({"ChangeBitmapSaturation of a rectangle",
                       [](gui::TBitmap* B, const win::RECT& R, const TUnder&) { ChangeBitmapSaturation(B, R, -40); }});
  paintings.push_back({"FillBitmapRect", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         FillBitmapRect(B, R, 0x123456);
                       }});
  for (const bool skipKey : {false, true})
    paintings.push_back({std::string("SetRectAlpha") + (skipKey ? " but for the key" : ""),
                         [skipKey](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           SetRectAlpha(B, R, 0x33, skipKey);
                         }});
  paintings.push_back({"TacFast32.FillRect", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         rtl::TOwnedPtr<TacFast32> fast(rtl::Create<TacFast32>());
                         // A failed Attach would skip the fill and leave both canvases equal;
                         // Sweep reports that as a painting that painted nothing.
                         if (fast->Attach(B)) fast->FillRect(R, 0x80654321u);
                       }});
  paintings.push_back({"FillColorRect", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         FillColorRect(B, R, 0x654321);
                       }});
  paintings.push_back({"CopyBitmapRect", [src](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         // Copies from (3, 2), so the 13 x 11 pixels end at (16, 13) and stay
                         // within the 20 x 16 source.
                         CopyBitmapRect(B, R, src, 3, 2);
                       }});
  paintings.push_back({"StretchBitmapRect", [src](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         // Stretches 7 x 5 source pixels to 13 x 11, which is no whole factor in
                         // either direction, so the choice of source pixel has to follow the place
                         // in the rectangle.
                         StretchBitmapRect(B, R, src, {1, 2, 8, 7});
                       }});
  paintings.push_back({"TileBitmapRect", [src](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         // A 4 x 3 piece leaves a cut tile at the right and bottom, and none of
                         // the default offsets is a whole number of tiles both ways, so tiles laid
                         // from the bitmap's origin would show.
                         TileBitmapRect(B, R, src, {1, 2, 5, 5});
                       }});
  paintings.push_back({"FillBitmapFrame", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         FillBitmapFrame(B, R, 1, 2, 3, 2, 0x0000FF);
                       }});
  paintings.push_back({"FillRectOnDC", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         FillRectOnDC(B->Canvas()->Handle(), R, 0x00FF00);
                       }});
  paintings.push_back({"FillFrameOnDC", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         FillFrameOnDC(B->Canvas()->Handle(), R, 2, 1, 1, 3, 0xFF0000);
                       }});
  paintings.push_back({"DrawFrameLines", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         win::RECT r = R;
                         // Rectangle and count are set anew for every call, so both canvases get
                         // the same frame whatever the routine leaves in them.
                         Integer count = 2;
                         DrawFrameLines(B->Canvas()->Handle(), r, 0x00FFFF, 0x800000, count);
                       }});
  // Its dots start a pixel left of and above the rectangle.
  paintings.push_back({"DrawDottedFrame", [](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         DrawDottedFrame(B->Canvas(), {R.left + 1, R.top + 1, R.right, R.bottom}, 0xFFFFFF, 0x000000);
                       }});
  paintings.push_back({"CopyFrameStrips", [src](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                         CopyFrameStrips(B->Canvas()->Handle(), R.left, R.top, R.right - R.left, R.bottom - R.top,
                                         src->Canvas()->Handle(), 1, 2, 2);
                       }});
  for (const Integer corner : {13, 14, 16, 17})
    paintings.push_back({"CopyOutsideMaskCorner of corner " + std::to_string(corner),
                         [src, corner](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           // Drawn twice over the same 3 x 3 corner, first with the masked border
                           // of HALF, then with -1 in place of a mask index and another source
                           // place. The swept result is what both leave together; a spill by
                           // either one still counts.
                           CopyOutsideMaskCorner(B, src, R, {2, 1}, Mask("HALF", "BORDERSMASK"), Skin(), corner);
                           CopyOutsideMaskCorner(B, src, R, {4, 3}, -1, Skin(), corner);
                         }, {3, 3}});
  auto images = rtl::CreateOwned<gui::TImageList>(nullptr);
  images->SetWidth(12);
  images->SetHeight(6);
  auto strip = MakeBitmap32(12, 6, Coded);
  // One image of 12 x 6, drawn below as two frames, so each frame is 6 x 6, the size the painting
  // declares. The list must outlive the Sweep, since the paintings keep a pointer to it.
  images->Add(strip.get(), nullptr);
  gui::TCustomImageList* list = images.get();
  for (const Integer frame : {0, 1})
    paintings.push_back({"DrawImageListGlyph frame " + std::to_string(frame),
                         [list, frame](gui::TBitmap* B, const win::RECT& R, const TUnder&) {
                           // Receives the size the routine reports; the sweep judges only the
                           // pixels.
                           win::SIZE size{};
                           DrawImageListGlyph(list, B, R.left, R.top, 0, 0, clNoTint, frame, 2, false, size);
                         }, {6, 6}});
  EXPECT_EQ(Sweep(paintings), "");
}

// ----------------------------------------------------- control backgrounds

TEST_F(PaintAtOffsetSweep, ControlBackgrounds) {
  // Declared before the paintings and kept to the end of the test: it holds the panels, whose
  // SkinData the paintings point to.
  skintest::TTestForm form;
  std::vector<TPainting> paintings;
  for (const std::string& name : Sections()) {
    // One panel for each section, as large as the default rectangle. All paintings of a section
    // share its data, so each must leave that data as it found it.
    auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, name, 0, 0, 13, 11);
    TsCommonData* data = panel->SkinData;
    data->SetSkinManager(Skin());
    data->SetSkinSection(name);
    for (const Integer state : {0, 1}) {
      const std::string suffix = " of " + name + " state " + std::to_string(state);
      paintings.push_back({"PaintControlBackground" + suffix,
                           [data, state](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                             PaintControlBackground(data, U.Record, state, R, U.Offset, B);
                           }});
      for (const bool fill : {false, true})
        paintings.push_back({"PaintControlItem" + suffix + (fill ? " filling its corners" : ""),
                             [data, state, fill](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                               PaintControlItem(data, U.Record, 0, state, R, U.Offset, B, fill);
                             }});
    }
    // Hue and saturation of the control's own, and its custom colour.
    paintings.push_back({"PaintControlItem with hue, saturation and a custom colour of " + name + " ",
                         [data](gui::TBitmap* B, const win::RECT& R, const TUnder& U) {
                           // Hue, saturation and custom colour are set only for the two calls here
                           // and put back afterwards. If they stayed, the second canvas would
                           // start with a custom colour the first did not have, and the section's
                           // other paintings would change with the order of the sweep.
                           data->HueOffset = 60;
                           data->Saturation = 30;
                           PaintControlItem(data, U.Record, 0, 0, R, U.Offset, B, true);
                           data->SetCustomColor(true);
                           // Painted over the result of the call before, in the other state and
                           // with the custom colour added, so the swept pixels are those both
                           // calls leave together.
                           PaintControlItem(data, U.Record, 0, 1, R, U.Offset, B, true);
                           data->SetCustomColor(false);
                           data->HueOffset = 0;
                           data->Saturation = 0;
                         }});
  }
  EXPECT_EQ(Sweep(paintings), "");
}

}  // namespace
