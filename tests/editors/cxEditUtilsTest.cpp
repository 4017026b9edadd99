// The editors' drawing routines on sentinel bitmaps: sides, band fills and
// polylines; the edit frame by border style, with its shadow, in place and
// out, and the main window's label frame; edit buttons in every style and
// state and every kind of content; button widths; the conversion between
// the layout engine's flags and DrawText's.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "editors/cxEditPaintUtils.h"
#include "editors/cxEditUtils.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/SystemMetrics.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;
using fdtest::ExpectMap;
using fdtest::TPixelBitmap;

// Draws into small bitmaps and compares them pixel by pixel with maps of letters, which FLegend
// ties to colours. The tests fill in a view info themselves through ViewInfo and AddButton, so the
// drawing is checked apart from the computing of borders and button places.
class EditDrawingTest : public fdtest::DistinctColoursTest {
 protected:
  void SetUp() override {
    DistinctColoursTest::SetUp();
    FLegend = fdtest::SystemLegend();
    // The hot and pressed faces are asked from the drawing code and not written as numbers, so the
    // maps check which face is used where and not its exact shade.
    FLegend['h'] = HotButtonFaceColor(false, false);
    FLegend['p'] = HotButtonFaceColor(true, false);
    FLegend['o'] = Office11FaceColor;
    FLegend['O'] = Office11SelectedBorderColor;
    FLegend['B'] = TColor(0xF7DFD6);  // the main window's label colour
  }
  void TearDown() override {
    // Released before the base class undoes its own set-up, so the view info does not outlive it.
    FViewInfo.reset();
    DistinctColoursTest::TearDown();
  }
  // A view info of an editor of that size, its border already computed.
  TcxCustomEditViewInfo* ViewInfo(TRect Control, TRect Inner) {
    // Replaces the previous view info together with its buttons, so pointers from an earlier call
    // must not be used afterwards. Loops over cases call this anew to start without buttons. The
    // fixture keeps ownership of what is returned.
    FViewInfo = rtl::CreateOwned<TcxCustomEditViewInfo>();
    FViewInfo->ControlRect = Control;
    FViewInfo->InnerRect = Inner;
    FViewInfo->ClientArea = Inner;
    FViewInfo->FillColor = gui::clWindow;
    FViewInfo->LineEdges = cxBordersAll;
    return FViewInfo.get();
  }
  // Needs a ViewInfo call first. The new button is the last of ButtonsInfo; fields not set here
  // keep their defaults, and a test can still change them through the returned pointer before
  // drawing.
  TcxEditButtonViewInfo* AddButton(TRect Bounds, TcxEditButtonStyle Style, TcxEditButtonKind Kind,
                                   TcxEditButtonState State) {
    FViewInfo->SetButtonCount(FViewInfo->ButtonCount() + 1);
    TcxEditButtonViewInfo* b = FViewInfo->ButtonsInfo.back();
    b->Bounds = b->VisibleBounds = Bounds;
    b->Data.Style = Style;
    b->Data.Kind = Kind;
    b->Data.State = State;
    return b;
  }
  std::map<char, TColor> FLegend;
  rtl::TOwnedPtr<TcxCustomEditViewInfo> FViewInfo;
};

TEST_F(EditDrawingTest, SidesBandsAndPolylines) {
  TPixelBitmap bmp(10, 10);
  TRect r{0, 0, 10, 10};
  // The rectangle is passed by reference and loses one pixel on each side drawn, which leaves it
  // ready for a next ring inside this one.
  DrawRectSides(bmp.Canvas(), r, cxBordersAll, gui::clBtnShadow);
  EXPECT_EQ(r, (TRect{1, 1, 9, 9}));
  ExpectMap(bmp, 0, 0,
            {"SSSSSSSSSS", "S........S", "S........S", "S........S", "S........S", "S........S", "S........S",
             "S........S", "S........S", "SSSSSSSSSS"},
            FLegend, "all four sides");
  TPixelBitmap sides(6, 4);
  r = {0, 0, 6, 4};
  // With two sides drawn, just those edges move in: right from 6 to 5 and bottom from 4 to 3,
  // while left and top stay.
  DrawRectSides(sides.Canvas(), r, {bRight, bBottom}, gui::clBtnShadow);
  EXPECT_EQ(r, (TRect{0, 0, 5, 3}));
  ExpectMap(sides, 0, 0, {".....S", ".....S", ".....S", "SSSSSS"}, FLegend, "right and bottom");

  TPixelBitmap bands(8, 6);
  // The four bands between outer and inner rectangle are filled, and the 4 x 2 pixels in the
  // middle keep what they had.
  FillRectExceptInner(bands.Canvas(), {0, 0, 8, 6}, {2, 2, 6, 4}, GetSolidBrush(gui::clBtnFace));
  ExpectMap(bands, 0, 0, {"FFFFFFFF", "FFFFFFFF", "FF....FF", "FF....FF", "FFFFFFFF", "FFFFFFFF"}, FLegend, "bands");
  // Back to the sentinel, or the bands of the previous call would hide a wrong fill.
  bands.Fill(fdtest::kSentinel);
  FillRectExceptInner(bands.Canvas(), {0, 0, 8, 6}, {0, 0, 8, 6}, GetSolidBrush(gui::clBtnFace));
  EXPECT_EQ(bands.At(3, 3), fdtest::kSentinel) << "equal rectangles fill nothing";
  // An empty inner rectangle cuts nothing out, so the outer one is filled whole.
  FillRectExceptInner(bands.Canvas(), {1, 1, 3, 3}, {}, GetSolidBrush(gui::clBtnFace));
  ExpectMap(bands, 0, 0, {"....", ".FF.", ".FF.", "...."}, FLegend, "an empty inner rectangle");

  TPixelBitmap lines(6, 6);
  const TPoint points[] = {{1, 1}, {4, 1}, {4, 4}};
  // The 2 counts the lines between the three points, not the points. The last point, (4, 4), is
  // painted as well, although a plain LineTo leaves its end pixel out; the brush and the pen
  // variant have to agree on that.
  DrawAxisPolyline(lines.Canvas(), points, 2, true, gui::clBtnText);
  ExpectMap(lines, 0, 0, {"......", ".TTTT.", "....T.", "....T.", "....T.", "......"}, FLegend, "with a brush");
  lines.Fill(fdtest::kSentinel);
  DrawAxisPolyline(lines.Canvas(), points, 2, false, gui::clBtnText);
  ExpectMap(lines, 0, 0, {"......", ".TTTT.", "....T.", "....T.", "....T.", "......"}, FLegend, "with a pen");
}

TEST_F(EditDrawingTest, FramesByBorderStyleInPlaceAndOut) {
  // Map covers the whole 8 x 6 control. M is the line colour, W the editor's fill, and a dot a
  // pixel that must stay as it was before drawing.
  const struct {
    const char* Name;
    TcxContainerBorderStyle Style;
    // The frame is placed outwards from the inner rectangle, not inwards from the control's edge.
    // With {2, 2, 6, 4} a single border gives a line through the corners (1, 1) and (6, 4) and
    // leaves the outermost ring alone; a thick one is two pixels wide and reaches the edge.
    TRect Inner;
    TcxBorders Edges;
    // In place, Fill covers the whole control, border included. With Fill off, InplaceBands paints
    // just the ring between the control and the inner rectangle, and with both off nothing is
    // drawn.
    bool Shadow, InPlace, InplaceBands, Fill;
    std::vector<std::string> Map;
  } cases[] = {
      {"single", cbsSingle, {2, 2, 6, 4}, cxBordersAll, false, false, false, true,
       {"........", ".MMMMMM.", ".MWWWWM.", ".MWWWWM.", ".MMMMMM.", "........"}},
      {"single, not filled", cbsSingle, {2, 2, 6, 4}, cxBordersAll, false, false, false, false,
       {"........", ".MMMMMM.", ".M....M.", ".M....M.", ".MMMMMM.", "........"}},
      {"thick", cbsThick, {2, 2, 6, 4}, cxBordersAll, false, false, false, true,
       {"MMMMMMMM", "MMMMMMMM", "MMWWWWMM", "MMWWWWMM", "MMMMMMMM", "MMMMMMMM"}},
      {"flat", cbsFlat, {2, 2, 6, 4}, cxBordersAll, false, false, false, true,
       {"SSSSSSSH", "SFFFFFFH", "SFWWWWFH", "SFWWWWFH", "SFFFFFFH", "HHHHHHHH"}},
      {"3D", cbs3D, {2, 2, 6, 4}, cxBordersAll, false, false, false, true,
       {"SSSSSSSH", "SDDDDDLH", "SDWWWWLH", "SDWWWWLH", "SLLLLLLH", "HHHHHHHH"}},
      {"none", cbsNone, {2, 2, 6, 4}, cxBordersAll, false, false, false, true,
       {"........", "........", "..WWWW..", "..WWWW..", "........", "........"}},
      // Without a right edge the frame still ends a border width past the
      // inner rectangle; the shadow, drawn before that, does not.
      {"single, no right edge, shadowed", cbsSingle, {1, 1, 4, 2}, {bLeft, bTop, bBottom}, true, false, false, true,
       {"MMMMM...", "MWWWM...", "MMMMM...", "...SSSS.", "...SSSS.", "...SSSS."}},
      {"in place, filled", cbsNone, {1, 1, 7, 5}, cxBordersAll, false, true, false, true,
       {"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"}},
      {"in place, its border bands", cbsNone, {1, 1, 7, 5}, cxBordersAll, false, true, true, false,
       {"WWWWWWWW", "W......W", "W......W", "W......W", "W......W", "WWWWWWWW"}},
      {"in place, nothing asked", cbsNone, {1, 1, 7, 5}, cxBordersAll, false, true, false, false,
       {"........", "........", "........", "........", "........", "........"}},
  };
  for (const auto& c : cases) {
    TPixelBitmap bmp(8, 6);
    TcxCustomEditViewInfo* vi = ViewInfo({0, 0, 8, 6}, c.Inner);
    vi->LineStyle = c.Style;
    // LineWidth and LineStyle are separate fields that have to agree, so the width is asked from
    // the style.
    vi->LineWidth = GetContainerBorderWidth(c.Style);
    vi->LineColor = gui::clWindowFrame;
    vi->LineEdges = c.Edges;
    vi->ShadowShown = c.Shadow;
    vi->IsInplace = c.InPlace;
    vi->HasInplaceBorderExtent = c.InplaceBands;
    DrawEditFrame(bmp.Canvas(), vi, c.Fill, 0);
    ExpectMap(bmp, 0, 0, c.Map, FLegend, c.Name);
  }
}

// An in-place editor's custom draw that paints with many colours of the
// shared brush cache, and leaves the frame to be drawn, does not leave the
// frame drawn with a brush the cache has deleted meanwhile.
struct TManyColours : rtl::TObject {
  // The bool is left untouched, so the handler does not claim the frame as drawn and the default
  // drawing goes on after it.
  void Draw(TcxCustomEditViewInfo*, TcxCanvas* ACanvas, bool&) {
    TPixelBitmap scratch(1, 1);
    // The 300 colours differ from one another, so each asks for a brush of its own. They go to a
    // scratch bitmap, which keeps them off the one being tested.
    for (int i = 0; i < 300; ++i) FillRectWithColor(scratch.Canvas(), {0, 0, 1, 1}, TColor(0x00200000 + i));
  }
};

TEST_F(EditDrawingTest, ACustomDrawWithManyColoursLeavesTheFrameItsColour) {
  // Declared outside the loop because the event is made from a bare pointer to it, which has to
  // stay valid while the frame is drawn.
  auto painter = rtl::CreateOwned<TManyColours>();
  // The pass without a handler is the comparison: the picture must be the same in both.
  for (bool custom : {true, false}) {
    TPixelBitmap bmp(8, 6);
    TcxCustomEditViewInfo* vi = ViewInfo({0, 0, 8, 6}, {1, 1, 7, 5});
    vi->IsInplace = true;
    vi->FillColor = TColor(0x00010203);  // a colour not asked before
    if (custom) vi->OnCustomDraw = TcxEditDrawEvent(painter.get(), &TManyColours::Draw);
    DrawEditFrame(bmp.Canvas(), vi, true, 0);
    // An in-place editor is filled over its whole control, so the 48 pixels, those outside the
    // inner rectangle too, share one colour.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(bmp.At(x, y), fdtest::RGBOf(TColor(0x00010203))) << custom << " at " << x << "," << y;
  }
}

TEST_F(EditDrawingTest, TheMainWindowsLabelFrame) {
  // 318 x 21, single border, transparent border: the line one pixel inside
  // the edge, the inside in the label's colour, the outer ring untouched.
  TPixelBitmap bmp(318, 21);
  TcxCustomEditViewInfo* vi = ViewInfo({0, 0, 318, 21}, {2, 2, 316, 19});
  vi->LineStyle = cbsSingle;
  vi->LineWidth = 1;
  vi->LineColor = gui::clWindowFrame;
  vi->FillColor = TColor(0xF7DFD6);
  // Goes through the view info's own Paint and not straight to DrawEditFrame, so the steps around
  // the frame must not disturb it either.
  vi->Paint(bmp.Canvas());
  int wrong = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 318; ++x) {
      const bool ring0 = x == 0 || y == 0 || x == 317 || y == 20;
      // A pixel such as (1, 0) has x == 1 but lies on the outer ring, so ring0 has to be ruled out
      // first.
      const bool ring1 = !ring0 && (x == 1 || y == 1 || x == 316 || y == 19);
      const TColor colour = ring1 ? gui::clWindowFrame : FLegend['B'];
      const win::COLORREF expected = ring0 ? fdtest::kSentinel : fdtest::RGBOf(colour);
      // The first four wrong pixels are reported and the others just counted, because a misplaced
      // frame could otherwise fill the log with many of the 6678.
      if (bmp.At(x, y) != expected && ++wrong < 5) ADD_FAILURE() << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

// A 7 x 5 button at (3, 0) of a 12 x 5 editor, its content a caption that
// says nothing, so only frames and faces show.
TEST_F(EditDrawingTest, ButtonFramesByStyleAndState) {
  const struct {
    const char* Name;
    TcxEditButtonStyle Style;
    TcxEditButtonState State;
    // Optional changes, made after the button is added and before it is drawn. One of them sets
    // Transparent on the editor and not on the button, so it has to run once ViewInfo has made
    // this case's view info.
    std::function<void(TcxEditButtonViewInfo*)> Setup;
    // The maps also show which edge lines a button leaves out. A hot-flat one has no left line
    // unless it is Leftmost, and none on the right with LeftAlignment. A hot ultra-flat one draws
    // its left and right lines and gets top and bottom with InPlace; a Rightmost one drops the
    // right line.
    std::vector<std::string> Map;
  } cases[] = {
      {"3D", bts3D, ebsNormal, nullptr, {"LLLLLLD", "LHHHHSD", "LHFFFSD", "LSSSSSD", "DDDDDDD"}},
      {"3D pressed", bts3D, ebsPressed, nullptr, {"SSSSSSS", "SFFFFFS", "SFFFFFS", "SFFFFFS", "SSSSSSS"}},
      {"3D transparent", bts3D, ebsNormal, [](auto* b) { b->Data.Transparent = true; },
       {"LLLLLLD", "LHHHHSD", "LHWWWSD", "LSSSSSD", "DDDDDDD"}},
      {"flat", btsFlat, ebsNormal, nullptr, {"FHHHHHS", "FHFFFFS", "FHFFFFS", "FHFFFFS", "FSSSSSS"}},
      {"flat pressed", btsFlat, ebsPressed, nullptr, {"FSSSSSH", "FSFFFFH", "FSFFFFH", "FSFFFFH", "FHHHHHH"}},
      {"simple", btsSimple, ebsNormal, nullptr, {"WWWWWWW", "WFFFFFW", "WFFFFFW", "WFFFFFW", "WWWWWWW"}},
      // A simple button pressed or hot is drawn flat.
      {"simple hot", btsSimple, ebsHot, nullptr, {"FHHHHHS", "FHFFFFS", "FHFFFFS", "FHFFFFS", "FSSSSSS"}},
      {"hot-flat", btsHotFlat, ebsNormal, nullptr, {"SSSSSSS", "FFFFFFS", "FFFFFFS", "FFFFFFS", "SSSSSSS"}},
      {"hot-flat hot", btsHotFlat, ebsHot, nullptr, {"SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS"}},
      {"hot-flat pressed", btsHotFlat, ebsPressed, nullptr, {"SSSSSSS", "TTTTTTS", "TTTTTTS", "TTTTTTS", "SSSSSSS"}},
      {"hot-flat leftmost", btsHotFlat, ebsNormal, [](auto* b) { b->Data.Leftmost = true; },
       {"SSSSSSS", "SFFFFFS", "SFFFFFS", "SFFFFFS", "SSSSSSS"}},
      {"hot-flat on the left", btsHotFlat, ebsNormal, [](auto* b) { b->Data.LeftAlignment = true; },
       {"SSSSSSS", "SFFFFFF", "SFFFFFF", "SFFFFFF", "SSSSSSS"}},
      // Resting ultra-flat buttons take a frame of the editor's colour; the
      // pixels between the frame and the face take it too, not what lay
      // under the button.
      {"ultra-flat", btsUltraFlat, ebsNormal, nullptr, {"WWWWWWW", "WWFFFWW", "WWFFFWW", "WWFFFWW", "WWWWWWW"}},
      {"ultra-flat disabled", btsUltraFlat, ebsDisabled, nullptr,
       {"WWWWWWW", "WWFFFWW", "WWFFFWW", "WWFFFWW", "WWWWWWW"}},
      {"ultra-flat hot", btsUltraFlat, ebsHot, nullptr, {"RWWWWWR", "RWhhhWR", "RWhhhWR", "RWhhhWR", "RWWWWWR"}},
      {"ultra-flat pressed, rightmost", btsUltraFlat, ebsPressed, [](auto* b) { b->Data.Rightmost = true; },
       {"RWWWWWW", "RWpppWW", "RWpppWW", "RWpppWW", "RWWWWWW"}},
      {"ultra-flat hot in place", btsUltraFlat, ebsHot, [](auto* b) { b->Data.InPlace = true; },
       {"RRRRRRR", "RWhhhWR", "RWhhhWR", "RWhhhWR", "RRRRRRR"}},
      // A transparent editor's button leaves them to what lies under it.
      {"ultra-flat, transparent editor", btsUltraFlat, ebsNormal, [this](auto*) { FViewInfo->Transparent = true; },
       {".......", "..FFF..", "..FFF..", "..FFF..", "......."}},
      {"Office11", btsOffice11, ebsNormal, nullptr, {"WWWWWWW", "WWoooWW", "WWoooWW", "WWoooWW", "WWWWWWW"}},
      {"Office11 hot", btsOffice11, ebsHot, nullptr, {"OWWWWWO", "OW???WO", "OW???WO", "OW???WO", "OWWWWWO"}},
      {"default", btsDefault, ebsNormal, nullptr, {".......", ".......", ".......", ".......", "......."}},
  };
  for (const auto& c : cases) {
    TPixelBitmap bmp(12, 5);
    ViewInfo({0, 0, 12, 5}, {0, 0, 12, 5});
    TcxEditButtonViewInfo* b = AddButton({3, 0, 10, 5}, c.Style, bkText, c.State);
    if (c.Setup) c.Setup(b);
    FViewInfo->DrawButtons(bmp.Canvas());
    ExpectMap(bmp, 3, 0, c.Map, FLegend, c.Name);
    // The button starts at x = 3, so the three columns before it must still hold the sentinel:
    // neither its frame nor the fill around its face may spill over the left edge.
    ExpectMap(bmp, 0, 0, {"...", "...", "...", "...", "..."}, FLegend, std::string(c.Name) + ": left of it");
  }
}

// An Office 2003 button with gradients shades its resting face from top
// to bottom; hot and pressed it takes the colours of its state; disabled
// or transparent it is flat.
TEST_F(EditDrawingTest, Office11GradientFacesByState) {
  // One pair for each case in the order of the list below, the upper sample first. The checks
  // after the loop go by index, so a new case belongs at the end of the list.
  std::vector<std::pair<win::COLORREF, win::COLORREF>> faces;
  for (const auto& [state, transparent] : {std::pair{ebsNormal, false}, std::pair{ebsHot, false},
                                           std::pair{ebsPressed, false}, std::pair{ebsDisabled, false},
                                           std::pair{ebsNormal, true}}) {
    TPixelBitmap bmp(12, 12);
    ViewInfo({0, 0, 12, 12}, {0, 0, 12, 12});
    TcxEditButtonViewInfo* b = AddButton({3, 0, 10, 12}, btsOffice11, bkText, state);
    b->Data.Gradient = true;
    b->Data.Transparent = transparent;
    FViewInfo->DrawButtons(bmp.Canvas());
    // Both samples lie in the middle column of the button, which spans 3 to 9, and inside its
    // frame. Rows 2 and 9 of 12 are far enough apart for a shaded face to differ.
    faces.push_back({bmp.At(6, 2), bmp.At(6, 9)});
  }
  EXPECT_NE(faces[0].first, faces[0].second) << "resting: shaded";
  // Whole pairs are compared, so a difference at either end is enough. Whether a hot or pressed
  // face is itself shaded is left open.
  EXPECT_NE(faces[1], faces[0]) << "hot";
  EXPECT_NE(faces[2], faces[0]) << "pressed";
  EXPECT_NE(faces[2], faces[1]) << "pressed and hot";
  EXPECT_EQ(faces[3].first, faces[3].second) << "disabled: flat";
  EXPECT_EQ(faces[4].first, faces[4].second) << "transparent: flat";
}

TEST_F(EditDrawingTest, ADisabledEllipsisDrawsSixSquares) {
  TPixelBitmap bmp(12, 12);
  ViewInfo({0, 0, 12, 12}, {0, 0, 12, 12});
  AddButton({0, 0, 12, 12}, btsUltraFlat, bkEllipsis, ebsDisabled);
  FViewInfo->DrawButtons(bmp.Canvas());
  // Dots of one pixel (the content is 10 wide), light ones a pixel right
  // and down of the dark ones.
  ExpectMap(bmp, 0, 4, {"WWFFFFFFFFWW", "WWSFFSFFSFWW", "WWFHFFHFFHWW", "WWFFFFFFFFWW"}, FLegend, "disabled");
  bmp.Fill(fdtest::kSentinel);
  // The state is read when the button is drawn, so changing it and drawing again needs no new
  // button.
  FViewInfo->ButtonsInfo[0]->Data.State = ebsNormal;
  FViewInfo->DrawButtons(bmp.Canvas());
  // Three dots of one pixel with gaps of two take 7 pixels. The content is 10 wide and starts at
  // 1; half of the spare 3, rounded down, puts the first dot at 1 + 1 = 2.
  ExpectMap(bmp, 0, 4, {"WWFFFFFFFFWW", "WWTFFTFFTFWW", "WWFFFFFFFFWW"}, FLegend, "normal");
  // Wider than 11: dots of two pixels.
  TPixelBitmap wide(20, 12);
  ViewInfo({0, 0, 20, 12}, {0, 0, 20, 12});
  AddButton({0, 0, 20, 12}, btsUltraFlat, bkEllipsis, ebsNormal);
  FViewInfo->DrawButtons(wide.Canvas());
  // Dots of two with gaps of two take 10 of the content's 18 pixels, so the first one starts at 1
  // + 8 / 2 = 5. The gap stays two pixels at both dot sizes.
  ExpectMap(wide, 0, 5, {"WWFFFTTFFTTFFTTFFFWW", "WWFFFTTFFTTFFTTFFFWW", "WWFFFFFFFFFFFFFFFFWW"}, FLegend, "wide");
}

// Dots placed and sized at the limits of int stay off the bitmap.
TEST_F(EditDrawingTest, ThreeDotsAtTheLimitsOfIntDrawNothing) {
  TPixelBitmap bmp(8, 8);
  // From INT32_MAX - 1 the place of the next dot would pass the end of int, and INT32_MIN is a
  // negative size. These two cases go on to the pixel check; in the two with a size of INT32_MAX
  // the call just has to return.
  for (const auto& [x, y, size] : {std::tuple{INT32_MAX - 1, 0, 4}, std::tuple{0, 0, INT32_MAX},
                                   std::tuple{INT32_MIN, INT32_MIN, INT32_MAX}, std::tuple{-4, 0, INT32_MIN}}) {
    bmp.Fill(fdtest::kSentinel);
    DrawThreeDots(bmp.Canvas(), x, y, gui::clBtnText, size);
    if (size == INT32_MAX) continue;  // a dot that large covers the bitmap
    EXPECT_EQ(bmp.At(0, 0), fdtest::kSentinel) << x << " " << size;
  }
}

TEST_F(EditDrawingTest, TheDownArrowCentresOnTheWholeButton) {
  // A 3D button 9 wide: the content is 5 wide, the arrow's rectangle the
  // button's width; pressed, a pixel right and down.
  for (const bool pressed : {false, true}) {
    TPixelBitmap bmp(9, 9), expected(9, 9);
    ViewInfo({0, 0, 9, 9}, {0, 0, 9, 9});
    AddButton({0, 0, 9, 9}, bts3D, bkDown, pressed ? ebsPressed : ebsNormal);
    FViewInfo->DrawButtons(bmp.Canvas());
    // The height is that of the content, 2 to 7 inside the two-pixel frame, while the width is the
    // button's full 9.
    TRect arrow{0, 2, 9, 7};
    if (pressed) win::OffsetRect(&arrow, 1, 1);
    // The expected picture comes from the painter itself, so the test fixes where the arrow goes
    // and not what shape it has.
    cxPainterClass<TcxStandardLookAndFeelPainter>()->FillArrow(expected.Canvas(), arrow, padDown, gui::clBtnText);
    int ink = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool arrowPixel = expected.At(x, y) == fdtest::RGBOf(gui::clBtnText);
        ink += arrowPixel;
        // Just the places of the text colour are compared, since expected holds an arrow with no
        // button around it.
        EXPECT_EQ(bmp.At(x, y) == fdtest::RGBOf(gui::clBtnText), arrowPixel) << x << "," << y << " pressed " << pressed;
      }
    // Guards the comparison above: if the painter drew no arrow at all, a button without one would
    // match it.
    EXPECT_GT(ink, 3);
  }
}

TEST_F(EditDrawingTest, GlyphAndCaptionButtons) {
  // A 3 x 3 glyph whose bottom-left pixel is its transparent colour.
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->SetSize(3, 3);
  glyph->Canvas()->Brush()->SetColor(gui::clRed);
  glyph->Canvas()->FillRect({0, 0, 3, 3});
  glyph->Canvas()->SetPixels(0, 2, gui::clLime);
  TPixelBitmap bmp(11, 9);
  ViewInfo({0, 0, 11, 9}, {0, 0, 11, 9});
  TcxEditButtonViewInfo* b = AddButton({0, 0, 11, 9}, btsSimple, bkGlyph, ebsNormal);
  b->Glyph = glyph.get();
  FViewInfo->DrawButtons(bmp.Canvas());
  std::map<char, TColor> legend = FLegend;
  legend['r'] = gui::clRed;
  // Content (1, 1, 10, 8): the glyph centred at (4, 3), its transparent
  // pixel showing the face.
  ExpectMap(bmp, 0, 0,
            {"WWWWWWWWWWW", "WFFFFFFFFFW", "WFFFFFFFFFW", "WFFFrrrFFFW", "WFFFrrrFFFW", "WFFFFrrFFFW",
             "WFFFFFFFFFW", "WFFFFFFFFFW", "WWWWWWWWWWW"},
            legend, "glyph");
  // A caption in the button's text colour; disabled, embossed.
  TPixelBitmap text(40, 17);
  ViewInfo({0, 0, 40, 17}, {0, 0, 40, 17});
  b = AddButton({0, 0, 40, 17}, bts3D, bkText, ebsNormal);
  b->Data.Caption = "Go";
  FViewInfo->DrawButtons(text.Canvas());
  // Looks inside the two-pixel 3D frame, because the frame has shadow and highlight pixels of its
  // own and would satisfy the embossing checks without a caption.
  const auto has = [&](TColor Color) {
    for (int y = 2; y < 15; ++y)
      for (int x = 2; x < 38; ++x)
        if (text.At(x, y) == fdtest::RGBOf(Color)) return true;
    return false;
  };
  EXPECT_TRUE(has(gui::clBtnText));
  text.Fill(fdtest::kSentinel);
  b->Data.State = ebsDisabled;
  FViewInfo->DrawButtons(text.Canvas());
  EXPECT_FALSE(has(gui::clBtnText));
  EXPECT_TRUE(has(gui::clBtnShadow));
  EXPECT_TRUE(has(gui::clBtnHighlight));
}

TEST_F(EditDrawingTest, ButtonWidths) {
  TPixelBitmap bmp(10, 10);
  // The default width is a system metric, the height of a horizontal scroll bar. It varies with
  // the machine's settings, so it is read and not written as a number.
  const int scroll = win::GetSystemMetrics(win::SM_CYHSCROLL);
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->SetSize(16, 15);
  const struct {
    TcxEditButtonKind Kind;
    // Zero asks for the default width. A width that is set wins, so 30 stays 30, but it is raised
    // to at least 4, which is what 2 becomes.
    int Width;
    const char* Caption;
    gui::TBitmap* Glyph;
    // -1 marks a width that depends on the font and is worked out in the loop as 4 + text + 3. A
    // glyph 16 wide gives 16 + 4 = 20, and a glyph button without a glyph falls back to the
    // default.
    int Expected;
  } cases[] = {
      {bkEllipsis, 0, "", nullptr, scroll},     {bkDown, 0, "", nullptr, scroll},
      {bkText, 0, "", nullptr, scroll},         {bkDown, 30, "", nullptr, 30},
      {bkDown, 2, "", nullptr, 4},              {bkGlyph, 0, "", glyph.get(), 20},
      {bkGlyph, 0, "", nullptr, scroll},        {bkText, 0, "A rather long caption", nullptr, -1},
  };
  for (const auto& c : cases) {
    auto button = rtl::CreateOwned<TcxEditButtonViewInfo>();
    button->Data.Kind = c.Kind;
    button->Width = c.Width;
    // The width goes by VisibleCaption, a field apart from the Caption that the drawing test sets.
    button->Data.VisibleCaption = c.Caption;
    button->Glyph = c.Glyph;
    const int expected = c.Expected >= 0 ? c.Expected : 4 + bmp.Canvas()->TextWidth(c.Caption) + 3;
    EXPECT_EQ(EditButtonWidth(bmp.Canvas(), button.get()), expected)
        << int(c.Kind) << " " << c.Width << " " << c.Caption;
  }
  // Without a theme library a native button is drawn plain.
  auto native = rtl::CreateOwned<TcxEditButtonViewInfo>();
  native->Data.NativeStyle = true;
  native->Data.Kind = bkEllipsis;
  // Asking for the width has a side effect: without a theme library it also clears NativeStyle, as
  // the next check shows. That is why the flag is set again before UpdateButtonThemeState is
  // tried.
  EXPECT_EQ(EditButtonWidth(bmp.Canvas(), native.get()), scroll);
  EXPECT_FALSE(native->Data.NativeStyle);
  native->Data.NativeStyle = true;
  UpdateButtonThemeState(native.get());
  EXPECT_EQ(native->Data.ThemePart, 0);
  EXPECT_EQ(native->Data.ThemeState, 0);
  TcxCustomEditViewInfo* vi = ViewInfo({0, 0, 10, 10}, {0, 0, 10, 10});
  EXPECT_EQ(EditButtonVerticalMargins(bmp.Canvas(), vi), 0);
  AddButton({}, bts3D, bkDown, ebsNormal);
  // The margin counts top and bottom together: two pixels of frame at each for 3D, and one at each
  // for ultra-flat below. With no button, as above, it is zero.
  EXPECT_EQ(EditButtonVerticalMargins(bmp.Canvas(), vi), 4);
  vi->ButtonsInfo[0]->Data.Style = btsUltraFlat;
  EXPECT_EQ(EditButtonVerticalMargins(bmp.Canvas(), vi), 2);
}

TEST(EditUtils, TextFlagsConvertByMeaning) {
  const struct {
    TcxTextOutFlags TextOut;
    rtl::Cardinal DrawText;
  } pairs[] = {
      {tfCenterVert, win::DT_VCENTER},   {tfRight, win::DT_RIGHT},         {tfSingleLine, win::DT_SINGLELINE},
      {tfWordBreak, win::DT_WORDBREAK},  {tfExpandTabs, win::DT_EXPANDTABS}, {tfCalcRect, win::DT_CALCRECT},
  };
  // Collects the flags of the pairs, so that the checks after the loop show a combination
  // converting as a whole, without one flag disturbing another.
  rtl::Cardinal allDrawText = 0;
  TcxTextOutFlags allTextOut = 0;
  for (const auto& p : pairs) {
    EXPECT_EQ(TextOutFlagsToDrawTextFlags(p.TextOut), p.DrawText) << std::hex << p.TextOut;
    EXPECT_EQ(DrawTextFlagsToTextOutFlags(p.DrawText), p.TextOut) << std::hex << p.DrawText;
    allDrawText |= p.DrawText;
    allTextOut |= p.TextOut;
  }
  EXPECT_EQ(TextOutFlagsToDrawTextFlags(allTextOut), allDrawText);
  EXPECT_EQ(DrawTextFlagsToTextOutFlags(allDrawText), allTextOut);
  // Centred and bottom have no counterpart; the alignment fields are read
  // whole, so justified rows are not right-aligned ones.
  EXPECT_EQ(DrawTextFlagsToTextOutFlags(win::DT_CENTER), 0u);
  EXPECT_EQ(DrawTextFlagsToTextOutFlags(win::DT_BOTTOM), 0u);
  // Flags without a counterpart are dropped and do not turn into a neighbouring one, so converting
  // there and back can lose centring, bottom alignment and the ellipsis.
  EXPECT_EQ(TextOutFlagsToDrawTextFlags(tfCenterHorz | tfBottom | tfEndEllipsis), 0u);
  EXPECT_EQ(TextOutFlagsToDrawTextFlags(tfJustify), 0u);
  // Vertical alignment is a field too, so distributed rows must not come out as DT_VCENTER.
  EXPECT_EQ(TextOutFlagsToDrawTextFlags(tfDistributeVert), 0u);
}

TEST_F(EditDrawingTest, SmallRoutines) {
  rtl::Integer x, y;
  // The spare 10 - 4 = 6 is halved to 3 both ways. The optional last argument moves the result one
  // pixel right and down, to (4, 4), unless the size already fills the rectangle.
  CenterSizeInRect({0, 0, 10, 10}, {4, 4}, x, y);
  EXPECT_EQ((std::pair{x, y}), (std::pair{3, 3}));
  CenterSizeInRect({0, 0, 10, 10}, {4, 4}, x, y, true);
  EXPECT_EQ((std::pair{x, y}), (std::pair{4, 4}));
  CenterSizeInRect({0, 0, 4, 4}, {4, 4}, x, y, true);
  EXPECT_EQ((std::pair{x, y}), (std::pair{0, 0})) << "no room to shift";
  EXPECT_EQ(HighlightFrameColor(false), gui::clHighlight);
  EXPECT_EQ(HighlightFrameColor(true), Office11SelectedBorderColor);
  // Native drawing is asked for here, but without a theme library the kind passed beside it
  // decides.
  EXPECT_EQ(PainterForKind(true, lfFlat), cxPainterClass<TcxFlatLookAndFeelPainter>()) << "no theme library";
  EXPECT_EQ(PainterForKind(false, lfStandard), cxPainterClass<TcxStandardLookAndFeelPainter>());
  EXPECT_EQ(PainterForKind(false, lfOffice11), cxPainterClass<TcxOffice11LookAndFeelPainter>());
  EXPECT_EQ(PainterForKind(false, lfUltraFlat), cxPainterClass<TcxUltraFlatLookAndFeelPainter>());
  EXPECT_FALSE(IsGlyphUsable(nullptr));
  auto empty = rtl::CreateOwned<gui::TBitmap>();
  // A bitmap object that has been given no size counts as no glyph, just like a null pointer.
  EXPECT_FALSE(IsGlyphUsable(empty.get()));
  // A disabled glyph without a background colour goes straight onto the
  // canvas, greyed.
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->SetSize(4, 4);
  glyph->Canvas()->Brush()->SetColor(gui::clBlack);
  glyph->Canvas()->FillRect({0, 0, 4, 4});
  // This bottom-left pixel sets the transparent colour. With the glyph drawn at (1, 1) it lands on
  // (1, 4), where the checks look for it, while (2, 2) shows a black pixel of the glyph.
  glyph->Canvas()->SetPixels(0, 3, gui::clWhite);
  TPixelBitmap bmp(6, 6);
  DrawTransparentGlyph(bmp.Canvas(), 1, 1, glyph.get(), false);
  EXPECT_EQ(bmp.At(0, 0), fdtest::kSentinel);
  EXPECT_EQ(bmp.At(1, 4), fdtest::kSentinel) << "the transparent pixel";
  EXPECT_NE(bmp.At(2, 2), fdtest::kSentinel);
  EXPECT_NE(bmp.At(2, 2), 0u) << "greyed, not black";
  bmp.Fill(fdtest::kSentinel);
  // Enabled and with a background colour, the black pixels stay black and the colour shows where
  // the glyph is transparent.
  DrawTransparentGlyph(bmp.Canvas(), 1, 1, glyph.get(), true, gui::clBtnFace);
  EXPECT_EQ(bmp.At(2, 2), 0u);
  EXPECT_EQ(bmp.At(1, 4), fdtest::RGBOf(gui::clBtnFace)) << "the background colour under it";
  // The canvas's logical font read back and set again.
  win::LOGFONTA lf{};
  GetCanvasLogFont(bmp.Canvas(), lf);
  // Escapement is in tenths of a degree, so 900 is a quarter turn. The other fields keep what was
  // read from the canvas.
  lf.lfEscapement = 900;
  SetCanvasFontIndirect(bmp.Canvas(), lf);
  // Starts zeroed, so the 900 found below must have come back through the canvas.
  win::LOGFONTA back{};
  GetCanvasLogFont(bmp.Canvas(), back);
  EXPECT_EQ(back.lfEscapement, 900);
}

// What a caller hands the drawing routines is checked: a button index out
// of range, no glyph and no points draw nothing.
TEST_F(EditDrawingTest, ACallersIndexGlyphAndPointsAreCheckedBeforeUse) {
  TPixelBitmap bmp(20, 20);
  TcxCustomEditViewInfo* vi = ViewInfo({0, 0, 20, 20}, {1, 1, 19, 19});
  AddButton({10, 1, 19, 19}, btsUltraFlat, bkEllipsis, ebsNormal);
  // The one button has index 0, so 1 is the first index past the end, and -1 the last one before
  // the start.
  for (rtl::Integer index : {-1, 1, 1000000}) {
    DrawEditButtonFrame(bmp.Canvas(), vi, index, {10, 1, 19, 19}, btsUltraFlat);
    DrawEditButtonContent(bmp.Canvas(), vi, index, {10, 1, 19, 19}, {11, 2, 18, 18}, gui::clBlack, gui::clWhite);
    vi->DrawButton(bmp.Canvas(), index);
    vi->DrawButtonBackground(bmp.Canvas(), index, gui::clBlack, {10, 1, 19, 19});
  }
  // Without a view info even index 0 names no button.
  DrawEditButtonFrame(bmp.Canvas(), nullptr, 0, {10, 1, 19, 19}, btsUltraFlat);
  DrawTransparentGlyph(bmp.Canvas(), 1, 1, nullptr, true);
  DrawTransparentGlyph(bmp.Canvas(), 1, 1, nullptr, false, gui::clBtnFace);
  // The count says 3 although there are no points, so a check of the count alone would not do. The
  // brush and the pen variant are both tried.
  DrawAxisPolyline(bmp.Canvas(), nullptr, 3, true, gui::clBlack);
  DrawAxisPolyline(bmp.Canvas(), nullptr, 3, false, gui::clBlack);
  // The whole bitmap is compared, so the valid button at index 0 must not have been drawn in place
  // of a wrong one either.
  for (rtl::Integer y = 0; y < 20; ++y)
    for (rtl::Integer x = 0; x < 20; ++x) ASSERT_EQ(bmp.At(x, y), fdtest::kSentinel) << x << "," << y;
}

}  // namespace
