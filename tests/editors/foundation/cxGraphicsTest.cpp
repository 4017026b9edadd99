// The suite's canvas: pixel maps of its fills and edges on bitmaps
// pre-filled with a sentinel colour, clipping through regions, bitmap turns
// against ImageMagick, text placement and parent backgrounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/cxControls.h"
#include "platform/framework/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/support/ExternalTool.h"

namespace fdtest {

// A parent whose painting frees it, once asked to.
class TFreedByItsPainting : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TFreedByItsPainting, gui::TCustomControl)
 public:
  using gui::TCustomControl::TCustomControl;
  bool FreeOnPaint = false;

 protected:
  void Paint() override {
    if (!FreeOnPaint) return;
    FreeOnPaint = false;
    Free();
  }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TFreedByItsPainting)

namespace {

using namespace editors;
using fdtest::ExpectMap;
using fdtest::SystemLegend;
using fdtest::TPixelBitmap;
using gui::TColor;

class cxCanvasTest : public fdtest::DistinctColoursTest {};

TEST_F(cxCanvasTest, Draw3DEdgeLeavesTheCornersToTheLaterSides) {
  // Left, top, right, bottom in that order: right and bottom own the
  // top-right and bottom-left corners.
  const struct {
    bool Sunken, Outer;
    char LeftTop, RightBottom;
  } cases[] = {{false, false, 'H', 'S'}, {true, false, 'D', 'L'}, {false, true, 'L', 'D'}, {true, true, 'S', 'H'}};
  for (const auto& c : cases) {
    TPixelBitmap bmp(8, 6);
    bmp.Canvas()->Draw3DEdge({1, 1, 7, 5}, c.Sunken, c.Outer);
    const std::string a(1, c.LeftTop), b(1, c.RightBottom);
    ExpectMap(bmp, 0, 0,
              {"........", "." + a + a + a + a + a + b + ".", "." + a + "...." + b + ".", "." + a + "...." + b + ".",
               "." + b + b + b + b + b + b + ".", "........"},
              SystemLegend(), std::string("sunken ") + (c.Sunken ? "1" : "0") + " outer " + (c.Outer ? "1" : "0"));
  }
  TPixelBitmap bmp(6, 4);
  bmp.Canvas()->Draw3DEdge({0, 0, 6, 4}, false, false, {editors::bTop, editors::bRight});
  ExpectMap(bmp, 0, 0, {"HHHHHS", ".....S", ".....S", ".....S"}, SystemLegend(), "top and right");
}

TEST_F(cxCanvasTest, FrameSidesStayWithinTheRectangle) {
  TPixelBitmap bmp(10, 8);
  bmp.Canvas()->FrameSides({2, 2, 8, 6}, gui::clBtnShadow, 10);
  ExpectMap(bmp, 0, 0,
            {"..........", "..........", "..SSSSSS..", "..SSSSSS..", "..SSSSSS..", "..SSSSSS..", "..........",
             ".........."},
            SystemLegend(), "wider than the rectangle");
  TPixelBitmap two(8, 6);
  two.Canvas()->FrameSides({0, 0, 8, 6}, gui::clBtnFace, 2, {editors::bLeft, editors::bBottom});
  ExpectMap(two, 0, 0, {"FF......", "FF......", "FF......", "FF......", "FFFFFFFF", "FFFFFFFF"}, SystemLegend());
  // An empty rectangle draws nothing.
  TPixelBitmap none(4, 4);
  none.Canvas()->FrameSides({2, 2, 2, 4}, gui::clBtnFace, 1);
  ExpectMap(none, 0, 0, {"....", "....", "....", "...."}, SystemLegend());
}

TEST_F(cxCanvasTest, DrawBorderSidesBandsAreNotLimitedToTheRectangle) {
  TPixelBitmap bmp(8, 6);
  bmp.Canvas()->DrawBorderSides({2, 2, 4, 4}, gui::clBtnHighlight, gui::clBtnShadow, editors::cxBordersAll, 3);
  // Bands of three on a two-pixel rectangle reach outside it.
  ExpectMap(bmp, 0, 0, {"........", "..SS....", ".SSSH...", ".SSSH...", "..HH....", "........"}, SystemLegend());
  // A width of the whole type: each band reaches the end of the type, not
  // round it.
  TPixelBitmap wide(8, 6);
  wide.Canvas()->DrawBorderSides({2, 2, 4, 4}, gui::clBtnHighlight, gui::clBtnShadow, {editors::bLeft}, INT32_MAX);
  ExpectMap(wide, 0, 0, {"........", "........", "..HHHHHH", "..HHHHHH", "........", "........"}, SystemLegend());
}

TEST_F(cxCanvasTest, FillAreaTilesABitmapFromTheCanvasOrigin) {
  auto* tile = rtl::Create<gui::TBitmap>();
  tile->SetPixelFormat(gui::pf32bit);
  tile->SetSize(16, 16);
  for (int y = 0; y < 16; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(tile->ScanLine(y));
    for (int x = 0; x < 16; ++x) row[x] = uint32_t(x * 10) << 16 | uint32_t(y * 10) << 8 | 7;
  }
  const auto tileAt = [](int x, int y) { return win::COLORREF(x * 10 | (y * 10) << 8 | 7 << 16); };
  TPixelBitmap bmp(48, 48);
  bmp.Canvas()->FillArea({10, 10, 40, 40}, tile, true);
  EXPECT_EQ(bmp.At(10, 10), tileAt(10, 10));
  EXPECT_EQ(bmp.At(16, 16), tileAt(0, 0));
  EXPECT_EQ(bmp.At(39, 39), tileAt(7, 7));
  EXPECT_EQ(bmp.At(31, 20), tileAt(15, 4));
  EXPECT_EQ(bmp.At(9, 10), fdtest::kSentinel);
  EXPECT_EQ(bmp.At(40, 39), fdtest::kSentinel);
  // The filled area left the clip region: a fill of everything spares it.
  bmp.Canvas()->SetBrushColor(gui::clBtnFace);
  bmp.Canvas()->FillArea({0, 0, 48, 48});
  EXPECT_EQ(bmp.At(10, 10), tileAt(10, 10));
  EXPECT_EQ(bmp.At(39, 39), tileAt(7, 7));
  EXPECT_EQ(bmp.At(9, 9), fdtest::RGBOf(gui::clBtnFace));

  // Left of and above the origin the grid goes on: a fill there shows what
  // the same cells show 32 and 16 pixels further on.
  TPixelBitmap before(40, 10), after(40, 10);
  win::SetWindowOrgEx(before.Canvas()->Handle(), -30, -3, nullptr);
  before.Canvas()->FillArea({-20, -3, 10, 7}, tile);
  win::SetWindowOrgEx(after.Canvas()->Handle(), 2, 13, nullptr);
  after.Canvas()->FillArea({12, 13, 42, 23}, tile);
  int differ = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) differ += before.At(x, y) != after.At(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(before.At(10, 0), tileAt(12, 13));
  // A rectangle over the whole type is tiled where it shows, and nowhere
  // else.
  TPixelBitmap whole(20, 20);
  whole.Canvas()->FillArea({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, tile);
  EXPECT_EQ(whole.At(0, 0), tileAt(0, 0));
  EXPECT_EQ(whole.At(19, 17), tileAt(3, 1));
  tile->Free();

  // An empty rectangle neither fills nor clips, even with ExcludeRect.
  TPixelBitmap empty(8, 8);
  empty.Canvas()->SetBrushColor(gui::clBtnFace);
  empty.Canvas()->FillArea({4, 4, 4, 8}, nullptr, true);
  editors::TcxRegion* clip = empty.Canvas()->CopyClipRegion();
  TRect box;
  win::GetRgnBox(clip->Handle(), &box);
  EXPECT_EQ(box, (TRect{0, 0, 30000, 30000}));
  clip->Free();
  EXPECT_EQ(empty.At(4, 4), fdtest::kSentinel);
}

TEST_F(cxCanvasTest, InvertAreaFlipsOnlyTheRectangle) {
  TPixelBitmap bmp(6, 4, 0x102030);
  bmp.Canvas()->InvertArea({1, 1, 4, 3});
  EXPECT_EQ(bmp.At(1, 1), 0xEFDFCFu);
  EXPECT_EQ(bmp.At(3, 2), 0xEFDFCFu);
  EXPECT_EQ(bmp.At(0, 1), 0x102030u);
  EXPECT_EQ(bmp.At(4, 2), 0x102030u);
  EXPECT_EQ(bmp.At(1, 3), 0x102030u);
  EXPECT_EQ(bmp.Bitmap()->Canvas()->CopyMode(), gui::cmSrcCopy);
  // The copy mode the caller had comes back, whichever it was.
  bmp.Bitmap()->Canvas()->SetCopyMode(gui::cmSrcAnd);
  bmp.Canvas()->InvertArea({1, 1, 4, 3});
  EXPECT_EQ(bmp.At(1, 1), 0x102030u);
  EXPECT_EQ(bmp.Bitmap()->Canvas()->CopyMode(), gui::cmSrcAnd);
}

TEST_F(cxCanvasTest, ClipRegionsCombineInEveryMode) {
  // Clip to A = (1,1,5,4), then combine B = (3,0,8,3) in, then fill all.
  const struct {
    TcxRegionCombineMode Mode;
    std::vector<std::string> Map;
  } cases[] = {
      {rcmCopy, {"...FFFFF.", "...FFFFF.", "...FFFFF.", ".........", "........."}},
      {rcmUnion, {"...FFFFF.", ".FFFFFFF.", ".FFFFFFF.", ".FFFF....", "........."}},
      {rcmDifference, {".........", ".FF......", ".FF......", ".FFFF....", "........."}},
      {rcmIntersect, {".........", "...FF....", "...FF....", ".........", "........."}},
  };
  for (const auto& c : cases) {
    TPixelBitmap bmp(9, 5);
    TcxCanvas* canvas = bmp.Canvas();
    canvas->ApplyClipRegion(rtl::Create<TcxRegion>(1, 1, 5, 4));
    canvas->ApplyClipRegion(rtl::Create<TcxRegion>(TRect{3, 0, 8, 3}), c.Mode);
    canvas->SetBrushColor(gui::clBtnFace);
    canvas->FillArea({0, 0, 9, 5});
    ExpectMap(bmp, 0, 0, c.Map, SystemLegend(), "mode " + std::to_string(int(c.Mode)));
  }
}

// What a caller gives may be nil or out of range: nothing is drawn or
// changed, and no region is lost or freed twice.
// A region given to a control's canvas to be freed is freed when the
// canvas cannot get its handle (a control without a window raises).
TEST_F(cxCanvasTest, ARegionGivenToACanvasWithoutAHandleIsFreed) {
  for (const TcxRegionCombineMode mode : {rcmCopy, rcmIntersect}) {
    auto* control = rtl::Create<TcxControl>(nullptr);
    auto* region = rtl::Create<TcxRegion>(TRect{0, 0, 10, 10});
    const rtl::TObjectWatch regionAlive(region);
    EXPECT_THROW(control->cxCanvas()->ApplyClipRegion(region, mode), rtl::Exception);
    EXPECT_FALSE(regionAlive.Alive()) << int(mode);
    control->Free();
  }
}

TEST_F(cxCanvasTest, NilArgumentsAndUnknownModesChangeNothing) {
  TPixelBitmap bmp(6, 4, 0x102030);
  TcxCanvas* canvas = bmp.Canvas();
  canvas->CopyArea({0, 0, 6, 4}, nullptr, {0, 0, 6, 4});
  canvas->TurnBitmap(nullptr, btLeft90, true);
  const rtl::Integer height = canvas->FontHeight(nullptr);
  EXPECT_GT(height, 0);
  canvas->ApplyClipRegion(rtl::Create<TcxRegion>(0, 0, 2, 2));
  canvas->ApplyClipRegion(nullptr, rcmUnion);
  canvas->SetBrushColor(gui::clBtnFace);
  canvas->FillArea({0, 0, 6, 4});
  EXPECT_EQ(bmp.At(3, 3), 0x102030u) << "the clip held";
  canvas->ApplyClipRegion(nullptr);  // copied: the clipping ends
  canvas->FillArea({0, 0, 6, 4});
  EXPECT_NE(bmp.At(3, 3), 0x102030u);

  TcxRegion* region = rtl::Create<TcxRegion>(0, 0, 4, 4);
  region->Combine(nullptr, rcmUnion);
  TcxRegion* other = rtl::Create<TcxRegion>(8, 8, 9, 9);
  const rtl::TObjectWatch otherAlive(other);
  region->Combine(other, TcxRegionCombineMode(7), false);
  EXPECT_TRUE(otherAlive.Alive());
  region->Combine(other, TcxRegionCombineMode(200));
  EXPECT_FALSE(otherAlive.Alive());
  TcxRegion* expected = rtl::Create<TcxRegion>(0, 0, 4, 4);
  EXPECT_TRUE(win::EqualRgn(region->Handle(), expected->Handle()));
  expected->Free();
  region->Free();
}

// A region combined with itself takes its own part and stays: freeing the
// other region would free the one the caller still holds.
TEST_F(cxCanvasTest, ARegionCombinedWithItselfStays) {
  const struct {
    TcxRegionCombineMode Mode;
    bool Empty;
  } cases[] = {{rcmCopy, false}, {rcmUnion, false}, {rcmDifference, true}, {rcmIntersect, false}};
  for (const auto& c : cases) {
    TcxRegion* region = rtl::Create<TcxRegion>(1, 2, 5, 6);
    const rtl::TObjectWatch alive(region);
    region->Combine(region, c.Mode);
    ASSERT_TRUE(alive.Alive()) << int(c.Mode);
    EXPECT_EQ(region->IsEmpty(), c.Empty) << int(c.Mode);
    if (!c.Empty) {
      TRect box{};
      win::GetRgnBox(region->Handle(), &box);
      EXPECT_EQ(box, (TRect{1, 2, 5, 6})) << int(c.Mode);
    }
    region->Free();
  }
}

// Text measured and drawn in rectangles at the limits of int: the sums stay
// within the type and nothing lands outside the bitmap.
TEST_F(cxCanvasTest, TextInRectanglesAtTheLimitsOfInt) {
  TPixelBitmap bmp(6, 4, 0x102030);
  const TRect rects[] = {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                         {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                         {INT32_MIN, 0, INT32_MIN, 0},
                         {INT32_MAX - 1, INT32_MIN, INT32_MIN, INT32_MAX}};
  const TcxDrawTextFlags flags[] = {dtfAlignRight | dtfAlignBottom | dtfSingleLine,
                                    dtfAlignHCenter | dtfAlignVCenter | dtfSingleLine,
                                    dtfAlignHCenter | dtfAlignVCenter | dtfWordBreak,
                                    dtfAlignRight | dtfAlignBottom | dtfEndEllipsis | dtfSingleLine};
  for (const TRect& r : rects)
    for (const TcxDrawTextFlags f : flags)
      for (const bool enabled : {true, false}) {
        TRect m = r;
        bmp.Canvas()->CalcTextRect("Tesselor", m, f);
        bmp.Canvas()->DrawTextInRect("Tesselor", r, f, enabled);
      }
  TPixelBitmap parentBmp(6, 4);
  auto* form = NewForm("LimitsHost", {0, 0, 200, 100});
  auto* child = NewControl(form, "Child", {30, 20, 40, 30});
  child->SetParent(form);
  for (const TRect& r : rects) PaintParentInto(child, parentBmp.Canvas(), r, true);
  form->Free();
}

// A border width or an indent at the limits of int: the inner rectangle and
// the text's top are held at the limits.
TEST_F(cxCanvasTest, FramedAreasAndAlignedTextAtTheLimitsOfInt) {
  TPixelBitmap bmp(6, 4, 0x102030);
  TcxViewParams params;
  params.Color = gui::clBtnFace;
  for (const rtl::Integer width : {INT32_MAX, INT32_MIN, INT32_MAX - 1}) {
    bmp.Canvas()->FillFramedArea({0, 0, 6, 4}, params, cxBordersAll, gui::clBtnShadow, width);
    TRect r{-5, 0, 100, 40};
    bmp.Canvas()->AlignMultiLineTextTop("two\nlines", r, dtfWordBreak | dtfAlignBottom, width);
    if (width == INT32_MIN) EXPECT_EQ(r.top, INT32_MAX) << "held at the limit";
    r = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    bmp.Canvas()->AlignMultiLineTextTop("text", r, dtfAlignVCenter, width);
  }
}

// Moved past the limits of int, a region stays where it was.
TEST_F(cxCanvasTest, ARegionMovedPastTheLimitsOfIntStaysWhereItWas) {
  const struct {
    rtl::Integer DX, DY;
    TRect Box;
  } cases[] = {
      {INT32_MAX, 0, {1, 2, 5, 6}},
      {0, INT32_MAX, {1, 2, 5, 6}},
      {0, INT32_MIN, {1, INT32_MIN + 2, 5, INT32_MIN + 6}},
      {INT32_MAX - 5, 10, {INT32_MAX - 4, 12, INT32_MAX, 16}},
      {-3, INT32_MIN + 2, {-2, INT32_MIN + 4, 2, INT32_MIN + 8}},
  };
  for (const auto& c : cases) {
    TcxRegion* region = rtl::Create<TcxRegion>(1, 2, 5, 6);
    region->Offset(c.DX, c.DY);
    TRect box{};
    win::GetRgnBox(region->Handle(), &box);
    EXPECT_EQ(box, c.Box) << c.DX << " " << c.DY;
    region->Free();
  }
}

TEST_F(cxCanvasTest, ClipRegionsFollowTheWindowOrigin) {
  TPixelBitmap bmp(8, 6);
  TcxCanvas* canvas = bmp.Canvas();
  canvas->WriteWindowOrigin({-2, -1});
  EXPECT_EQ(canvas->DCOrigin(), (TPoint{2, 1}));
  // Logical (0,0,3,3) lies at device (2,1,5,4).
  auto* kept = rtl::Create<TcxRegion>(0, 0, 3, 3);
  canvas->ApplyClipRegion(kept, rcmCopy, false);
  TRect box;
  win::GetRgnBox(kept->Handle(), &box);
  EXPECT_EQ(box, (TRect{0, 0, 3, 3}));  // given back as it came
  kept->Free();
  TcxRegion* copy = canvas->CopyClipRegion();
  win::GetRgnBox(copy->Handle(), &box);
  EXPECT_EQ(box, (TRect{0, 0, 3, 3}));
  EXPECT_FALSE(copy->IsEmpty());
  copy->Combine(rtl::Create<TcxRegion>(), rcmIntersect);
  EXPECT_TRUE(copy->IsEmpty());
  copy->Free();
  canvas->SetBrushColor(gui::clBtnShadow);
  canvas->FillArea({-2, -1, 6, 5});
  ExpectMap(bmp, 0, 0, {"........", "..SSS...", "..SSS...", "..SSS...", "........", "........"}, SystemLegend());
}

// ImageMagick's reading of a bitmap file, as rows of 0x00BBGGRR.
std::vector<std::vector<win::COLORREF>> ReadPpm(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  std::vector<std::vector<win::COLORREF>> rows(size_t(h), std::vector<win::COLORREF>(size_t(w), 0));
  for (auto& row : rows)
    for (auto& px : row) {
      unsigned char rgb[3];
      in.read(reinterpret_cast<char*>(rgb), 3);
      px = win::RGB(rgb[0], rgb[1], rgb[2]);
    }
  return rows;
}

TEST_F(cxCanvasTest, TurnBitmapMatchesImageMagicksRotationsAndFlips) {
  testsupport::ScratchFolder tmp;
  const win::COLORREF colors[2][3] = {{0x0000FF, 0x00FF00, 0xFF0000}, {0x00FFFF, 0xFF00FF, 0x808080}};
  const auto make = [&] {
    auto* b = rtl::Create<gui::TBitmap>();
    b->SetPixelFormat(gui::pf24bit);
    b->SetSize(3, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) b->Canvas()->SetPixels(x, y, TColor(colors[y][x]));
    return b;
  };
  gui::TBitmap* source = make();
  source->SaveToFile(tmp / "source.bmp");
  source->Free();
  const struct {
    TcxBitmapTurn Turn;
    bool Mirror;
    const char* Convert;
  } cases[] = {
      {btRight90, false, "-rotate 90"}, {btLeft90, false, "-rotate -90"},  {bt180, false, "-rotate 180"},
      {btNone, true, "-flip"},          {btLeft90, true, "-transpose"},    {btRight90, true, "-transverse"},
      {bt180, true, "-flop"},
  };
  for (const auto& c : cases) {
    const std::string out = tmp / "turned.ppm";
    ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick",
                                     tmp / "source.bmp " + std::string(c.Convert) + " -depth 8 ppm:" + out));
    const auto expected = ReadPpm(out);
    gui::TBitmap* b = make();
    auto* canvas = rtl::Create<TcxCanvas>(b->Canvas());
    canvas->TurnBitmap(b, c.Turn, c.Mirror);
    canvas->Free();
    ASSERT_EQ(b->Height(), int(expected.size())) << c.Convert;
    ASSERT_EQ(b->Width(), int(expected[0].size())) << c.Convert;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x)
        EXPECT_EQ(fdtest::RGBOf(b->Canvas()->Pixels(x, y)), expected[size_t(y)][size_t(x)])
            << c.Convert << " at " << x << "," << y;
    b->Free();
  }
}

// The bounding box of the pixels of one colour.
TRect BoxOf(const TPixelBitmap& Bmp, win::COLORREF Color) {
  TRect box{Bmp.Width(), Bmp.Height(), -1, -1};
  for (int y = 0; y < Bmp.Height(); ++y)
    for (int x = 0; x < Bmp.Width(); ++x)
      if (Bmp.At(x, y) == Color) {
        box.left = std::min<int>(box.left, x), box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1), box.bottom = std::max<int>(box.bottom, y + 1);
      }
  return box;
}

TEST_F(cxCanvasTest, DisabledTextIsEmbossedAndMovesLeftWhenRightAligned) {
  const TcxDrawTextFlags flags = dtfAlignRight | dtfAlignVCenter | dtfSingleLine;
  const TRect r{0, 0, 120, 30};
  TPixelBitmap enabled(120, 30), disabled(120, 30);
  enabled.Canvas()->Font()->SetColor(gui::clWindowText);
  enabled.Canvas()->DrawTextInRect("Tiles", r, flags, true);
  disabled.Canvas()->Font()->SetColor(gui::clWindowText);
  disabled.Canvas()->DrawTextInRect("Tiles", r, flags, false);
  const TRect text = BoxOf(enabled, fdtest::RGBOf(gui::clWindowText));
  const TRect shadow = BoxOf(disabled, fdtest::RGBOf(gui::clBtnShadow));
  const TRect light = BoxOf(disabled, fdtest::RGBOf(gui::clBtnHighlight));
  ASSERT_GT(text.right, text.left);
  EXPECT_EQ(shadow.left, text.left - 1);
  EXPECT_EQ(shadow.right, text.right - 1);
  EXPECT_EQ(shadow.top, text.top);
  // The highlight copy lies one pixel right of and below the shadow one.
  EXPECT_EQ(light.right, shadow.right + 1);
  EXPECT_EQ(light.bottom, shadow.bottom + 1);
  EXPECT_EQ(disabled.Canvas()->Font()->Color(), gui::clWindowText);  // put back
  // Nothing at all for empty text, and the brush untouched.
  TPixelBitmap none(10, 10);
  none.Canvas()->Brush()->SetStyle(gui::bsClear);
  none.Canvas()->DrawTextInRect("", {0, 0, 10, 10}, flags, false);
  EXPECT_EQ(none.Canvas()->Brush()->Style(), gui::bsClear);
  EXPECT_EQ(BoxOf(none, fdtest::kSentinel), (TRect{0, 0, 10, 10}));
}

TEST_F(cxCanvasTest, WrappedTextCentresItsLinesVertically) {
  const std::string text = "one two three four five six seven";
  const TRect r{0, 0, 60, 100};
  TPixelBitmap bmp(60, 100);
  TcxCanvas* canvas = bmp.Canvas();
  canvas->Font()->SetColor(gui::clWindowText);
  canvas->DrawTextInRect(text, r, dtfAlignHCenter | dtfAlignVCenter | dtfWordBreak, true);
  // The wrapped height as the system measures it, and one line's height.
  TRect measured{0, 0, 60, 0};
  win::DrawText(canvas->Handle(), text.c_str(), int(text.size()), &measured,
                win::DT_CALCRECT | win::DT_WORDBREAK | win::DT_EDITCONTROL | win::DT_NOPREFIX);
  const int line = canvas->TextHeight("Qq"), height = measured.bottom - measured.top;
  ASSERT_GE(height, 3 * line);
  const int top = (r.top + r.bottom - height) / 2;
  const TRect ink = BoxOf(bmp, fdtest::RGBOf(gui::clWindowText));
  EXPECT_GE(ink.top, top);
  EXPECT_LT(ink.top, top + line);
  EXPECT_LE(ink.bottom, top + height);
  EXPECT_GT(ink.bottom, top + height - line);
  // Each line is centred: the ink leaves about as much room on both sides.
  EXPECT_LE(std::abs((ink.left - r.left) - (r.right - ink.right)), 2);
}

TEST_F(cxCanvasTest, TextFlagsAndColourMixes) {
  const struct {
    TcxDrawTextFlags Flags;
    win::UINT Expected;
  } cases[] = {
      {dtfAlignLeft | dtfAlignTop, win::DT_NOPREFIX},
      {dtfAlignRight | dtfAlignBottom | dtfSingleLine,
       win::DT_NOPREFIX | win::DT_RIGHT | win::DT_BOTTOM | win::DT_SINGLELINE},
      {dtfAlignHCenter | dtfAlignVCenter | dtfShowPrefix, win::DT_CENTER | win::DT_VCENTER},
      {dtfWordBreak, win::DT_NOPREFIX | win::DT_WORDBREAK | win::DT_EDITCONTROL},
      {dtfWordBreak | dtfDontBreakChars, win::DT_NOPREFIX | win::DT_WORDBREAK},
      {dtfDontClip | dtfExpandTabs | dtfEndEllipsis | dtfCalcRectOnly | dtfPathEllipsis,
       win::DT_NOPREFIX | win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_END_ELLIPSIS | win::DT_CALCRECT |
           win::DT_PATH_ELLIPSIS},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertTextFlags(c.Flags), c.Expected) << std::hex << c.Flags;

  // The hot and pressed light colours of the classic scheme, by hand.
  fdtest::TSysColorScope classic;
  classic.Set(win::COLOR_BTNFACE, win::RGB(212, 208, 200));
  classic.Set(win::COLOR_WINDOW, win::RGB(255, 255, 255));
  EXPECT_EQ(fdtest::RGBOf(GetLightHotColor()), win::RGB(183, 191, 212));
  EXPECT_EQ(fdtest::RGBOf(GetLightDownColor()), win::RGB(136, 147, 177));
  classic.Set(win::COLOR_BTNFACE, win::RGB(255, 255, 255));
  EXPECT_EQ(MixSystemColors(-2, 30, 72), gui::clHighlight);

  EXPECT_FALSE(IsComplexScriptText(win::DEFAULT_CHARSET, "abc"));
  EXPECT_FALSE(IsComplexScriptText(win::DEFAULT_CHARSET, "\xC4"));
  EXPECT_TRUE(IsComplexScriptText(134, "\xC4"));
  EXPECT_TRUE(IsComplexScriptText(178, ""));
  EXPECT_FALSE(IsComplexScriptText(136, "a"));
  TRect r{1, 2, 10, 20};
  EXPECT_EQ(DeflateRectBy(r, {1, 2, 3, 4}), (TRect{2, 4, 7, 16}));
  // Margins and edges at the limits of int hold the edges there.
  TRect wide{-10, INT32_MIN, 10, INT32_MAX};
  EXPECT_EQ(DeflateRectBy(wide, {INT32_MIN, -1, INT32_MIN, -1}), (TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  EXPECT_EQ(cxRectDeflate({0, INT32_MIN, 0, INT32_MAX}, INT32_MIN), (TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  EXPECT_EQ(cxRectDeflate({0, 0, 10, 10}, INT32_MAX), (TRect{INT32_MAX, INT32_MAX, -2147483637, -2147483637}));
}

TEST_F(cxCanvasTest, TheScreenCanvasMeasuresText) {
  auto* screen = rtl::Create<TcxScreenCanvas>();
  EXPECT_GT(screen->TextWidth("Tesselor"), screen->TextWidth("T"));
  EXPECT_GT(screen->FontHeight(screen->Font()), 0);
  screen->Free();
}

// A parent, a sibling standing before the target control and partly under
// it, and the target: what lies under the target is painted into a bitmap.
class cxParentPaintTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    fdtest::FoundationTest::SetUp();
    FForm = NewForm("ParentPaint");
    FParent = NewControl(FForm, "Parent", {10, 10, 110, 60});
    FParent->SetColor(gui::clRed);
    FSibling = NewControl(FForm, "Sibling", {5, 5, 25, 25});
    FSibling->SetParent(FParent);
    FSibling->SetColor(gui::clBlue);
    FTarget = NewControl(FForm, "Target", {15, 15, 45, 35});
    FTarget->SetParent(FParent);
    FTarget->SetColor(gui::clLime);
    FForm->Show();
    Settle();
  }
  void TearDown() override {
    FForm->Free();
    fdtest::FoundationTest::TearDown();
  }
  gui::TForm* FForm = nullptr;
  fwtest::TTestControl *FParent = nullptr, *FSibling = nullptr, *FTarget = nullptr;
};

TEST_F(cxParentPaintTest, PaintParentIntoWithAndWithoutSiblings) {
  const std::map<char, TColor> legend = {{'r', gui::clRed}, {'b', gui::clBlue}};
  TPixelBitmap alone(30, 20), withSiblings(30, 20);
  PaintParentInto(FTarget, alone.Canvas(), {0, 0, 30, 20}, false);
  PaintParentInto(FTarget, withSiblings.Canvas(), {0, 0, 30, 20}, true);
  EXPECT_EQ(BoxOf(alone, fdtest::RGBOf(gui::clRed)), (TRect{0, 0, 30, 20}));
  // The sibling covers the target's first ten columns and rows.
  std::vector<std::string> rows;
  for (int y = 0; y < 20; ++y) rows.push_back(std::string(10, y < 10 ? 'b' : 'r') + std::string(20, 'r'));
  ExpectMap(withSiblings, 0, 0, rows, legend, "with siblings");
  // The DC comes back as it was: a fill after it covers everything.
  withSiblings.Canvas()->SetBrushColor(gui::clBlack);
  withSiblings.Canvas()->FillArea({0, 0, 30, 20});
  EXPECT_EQ(BoxOf(withSiblings, 0), (TRect{0, 0, 30, 20}));
  EXPECT_FALSE(FParent->ControlState().Contains(gui::csPaintCopy));
}

// The parent painted for a child may free itself as it paints (the child
// and its siblings with it): the painting ends touching none of them.
TEST_F(cxParentPaintTest, AParentFreedByItsOwnPaintingForAChildIsLeftAlone) {
  for (const bool siblings : {false, true}) {
    SCOPED_TRACE(siblings ? "with siblings" : "alone");
    auto* parent = rtl::Create<fdtest::TFreedByItsPainting>(FForm);
    parent->SetBounds(120, 10, 100, 50);
    parent->SetParent(FForm);
    fwtest::TTestControl* sibling = NewControl(parent, "Before", {5, 5, 25, 25});
    fwtest::TTestControl* target = NewControl(parent, "Over", {15, 15, 45, 35});
    sibling->SetParent(parent);
    target->SetParent(parent);
    Settle();
    const rtl::TObjectWatch alive(parent);
    parent->FreeOnPaint = true;
    TPixelBitmap bmp(30, 20);
    PaintParentInto(target, bmp.Canvas(), {0, 0, 30, 20}, siblings);
    EXPECT_FALSE(alive.Alive());
  }
}

TEST_F(cxParentPaintTest, WithoutTheThemeLibraryTheParentPaintsTheBackground) {
  TPixelBitmap bmp(30, 20);
  DrawParentBackground(FTarget, bmp.Canvas(), {0, 0, 30, 20});
  EXPECT_EQ(BoxOf(bmp, fdtest::RGBOf(gui::clRed)), (TRect{0, 0, 30, 20}));
}

}  // namespace
