// The shared radio-button glyphs: their shape measured from the system's
// radio glyph, 128 images in their slots, colour maps by kind and state,
// drawing over the canvas or on a colour, and new colours after a system
// colour change.
#include <gtest/gtest.h>

#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/framework/ImgList.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;
using fdtest::RGBOf;
using fdtest::TPixelBitmap;
using gui::TColor;

// Turns a system colour into the layout of the colour map entries: a COLORREF keeps red in its low
// byte, a map entry keeps it in bits 16 to 23. Red and blue change places and green stays, so pure
// red goes from 0x0000FF to 0xFF0000.
uint32_t Dib(TColor Color) {
  const win::COLORREF c = RGBOf(Color);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

class RadioImagesTest : public fdtest::DistinctColoursTest {};

// Each pattern cell holds a number from 0 to 6 that says which part of the glyph it belongs to.
// The same numbers index the seven-entry map that FillRadioColorMap fills, so changing the
// numbering here means changing the map's order too.
TEST_F(RadioImagesTest, TheShapeComesFromTheSystemsFlatRadioGlyph) {
  const TcxRadioMetrics& m = RadioMetrics();
  EXPECT_EQ(m.CellWidth, 13);
  EXPECT_EQ(m.CellHeight, 13);
  EXPECT_EQ(m.Outline, (TRect{0, 0, 13, 13}));
  EXPECT_EQ(m.Dot, (TRect{4, 4, 8, 8}));
  // Asserted, not just expected, because the lambda below indexes one row for each unit of height.
  ASSERT_EQ(int(m.Pattern.size()), m.Height());
  // The pattern is stored row by row, so y picks the row and x the cell in it.
  const auto at = [&](int x, int y) { return int(m.Pattern[size_t(y)][size_t(x)]); };
  const int w = m.Width(), h = m.Height();
  // The box is square but the glyph is round, so its four corners lie outside the outline and hold
  // 0.
  for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_EQ(at(x, y), 0);
  EXPECT_EQ(at(0, h / 2), 1);      // outer ring, upper-left half
  EXPECT_EQ(at(w - 1, h / 2), 2);  // lower-right half
  EXPECT_EQ(at(1, h / 2), 3);      // inner ring
  EXPECT_EQ(at(w - 2, h / 2), 4);
  EXPECT_EQ(at(w / 2, h / 2), 6);  // the dot
  EXPECT_EQ(at(3, h / 2), 5);      // the body
  // Every cell inside the outline is ring, body or dot.
  for (int y = 0; y < h; ++y) {
    // A row without any glyph cell keeps both at -1. The check on first in the last loop then
    // skips the row; without it the loop would read column -1.
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x)
      if (at(x, y) != 0) {
        if (first < 0) first = x;
        last = x;
      }
    for (int x = first; x <= last && first >= 0; ++x) EXPECT_NE(at(x, y), 0) << x << "," << y;
  }
}

// The expected slots add up from the arguments: in this table ultra-flat gives 16, checked adds 4,
// designing 32 and focused 64. Disabled Office 11 gives 27, so with all three flags it reaches 27
// + 4 + 32 + 64 = 127, the last of the 128 slots. The default state shares slot 0 with the normal
// one.
TEST_F(RadioImagesTest, OneHundredAndTwentyEightGlyphsInTheirSlots) {
  TcxRadioButtonImageList* images = GetRadioButtonImages();
  EXPECT_EQ(images->Images()->Count(), 128);
  EXPECT_EQ(images->ImageSize(), (win::SIZE{13, 13}));
  const struct {
    TcxPainterButtonState State;
    bool Checked, Focused, Designing;
    TcxLookAndFeelKind Kind;
    int Slot;
  } cases[] = {
      {pbsNormal, false, false, false, lfUltraFlat, 16}, {pbsNormal, true, false, false, lfUltraFlat, 20},
      {pbsNormal, false, true, false, lfUltraFlat, 80},  {pbsNormal, false, false, true, lfUltraFlat, 48},
      {pbsDisabled, true, true, true, lfOffice11, 127},  {pbsNormal, false, false, false, lfFlat, 0},
      {pbsHot, false, false, false, lfStandard, 9},      {pbsDefault, false, false, false, lfFlat, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TcxRadioButtonImageList::ImageSlot(c.State, c.Checked, c.Focused, c.Kind, c.Designing), c.Slot);
    // The index in the real list must equal the computed slot, which holds only while the images
    // are added in slot order with no gap.
    EXPECT_EQ(images->ImageIndexOf(c.State, c.Checked, c.Focused, c.Kind, c.Designing), c.Slot);
  }
  EXPECT_EQ(GetRadioButtonImages(), images);  // one shared list
}

TEST_F(RadioImagesTest, ColourMapsByKindAndState) {
  const TColor hot = GetLightHotColor(), down = GetLightDownColor();
  // The six colours stand in the order of pattern values 1 to 6. In the unchecked cases the dot
  // has the body's colour, which makes it vanish without a separate shape. Disabled wins over
  // designing in the ultra-flat kind, and the standard kind keeps its ring colours even when
  // focused and designing.
  const struct {
    const char* Name;
    TcxLookAndFeelKind Kind;
    TcxPainterButtonState State;
    bool Checked, Focused, Designing;
    TColor Outer1, Outer2, Inner1, Inner2, Body, Dot;
  } cases[] = {
      {"ultra-flat normal", lfUltraFlat, pbsNormal, false, false, false, gui::clBtnShadow, gui::clBtnShadow,
       gui::clWindow, gui::clWindow, gui::clWindow, gui::clWindow},
      {"ultra-flat disabled checked", lfUltraFlat, pbsDisabled, true, false, false, gui::clBtnShadow,
       gui::clBtnShadow, gui::clBtnFace, gui::clBtnFace, gui::clBtnFace, gui::clBtnShadow},
      {"ultra-flat hot", lfUltraFlat, pbsHot, false, false, false, gui::clHighlight, gui::clHighlight, hot, hot, hot,
       hot},
      {"ultra-flat pressed checked", lfUltraFlat, pbsPressed, true, false, false, gui::clHighlight,
       gui::clHighlight, down, down, down, gui::clWindowText},
      {"ultra-flat focused", lfUltraFlat, pbsNormal, false, true, false, gui::clHighlight, gui::clHighlight,
       gui::clWindow, gui::clWindow, gui::clWindow, gui::clWindow},
      {"ultra-flat designing", lfUltraFlat, pbsNormal, true, false, true, gui::clHighlight, gui::clHighlight,
       gui::clWindow, gui::clWindow, gui::clWindow, gui::clWindowText},
      {"ultra-flat designing disabled", lfUltraFlat, pbsDisabled, false, false, true, gui::clBtnShadow,
       gui::clBtnShadow, gui::clBtnFace, gui::clBtnFace, gui::clBtnFace, gui::clBtnFace},
      {"standard", lfStandard, pbsNormal, true, true, true, gui::clBtnShadow, gui::clBtnHighlight, gui::cl3DDkShadow,
       gui::cl3DLight, gui::clWindow, gui::clWindowText},
      {"standard pressed", lfStandard, pbsPressed, false, false, false, gui::clBtnShadow, gui::clBtnHighlight,
       gui::cl3DDkShadow, gui::cl3DLight, gui::clBtnFace, gui::clBtnFace},
      {"flat", lfFlat, pbsHot, false, false, false, gui::clBtnShadow, gui::clBtnHighlight, gui::cl3DLight,
       gui::cl3DLight, gui::clWindow, gui::clWindow},
      {"office11 normal", lfOffice11, pbsNormal, false, false, false, gui::clBtnText, gui::clBtnText, gui::clWindow,
       gui::clWindow, gui::clWindow, gui::clWindow},
      {"office11 hot", lfOffice11, pbsHot, true, false, false, Office11SelectedBorderColor,
       Office11SelectedBorderColor, Office11HotColor1, Office11HotColor1, Office11HotColor1, gui::clWindowText},
      {"office11 disabled checked", lfOffice11, pbsDisabled, true, true, false, Office11DisabledColor,
       Office11DisabledColor, gui::clBtnFace, gui::clBtnFace, gui::clBtnFace, Office11DisabledColor},
  };
  for (const auto& c : cases) {
    // Left uninitialised, so FillRadioColorMap has to write all seven entries, whatever the kind
    // and state.
    uint32_t map[7];
    TcxRadioButtonImageList::FillRadioColorMap(map, c.Kind, c.State, c.Checked, c.Focused, c.Designing);
    // Entry 0 belongs to the cells outside the outline and is black in every case, whatever the
    // other six are.
    const TColor expected[7] = {gui::clBlack, c.Outer1, c.Outer2, c.Inner1, c.Inner2, c.Body, c.Dot};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(map[i], Dib(expected[i])) << c.Name << " entry " << i;
  }
}

TEST_F(RadioImagesTest, DrawnThroughTheMaskOrOnAColour) {
  TcxRadioButtonImageList* images = GetRadioButtonImages();
  const int w = 13, h = 13;
  // One pixel of margin on each side: drawn at 1,1 the glyph covers 1 to 13 of the 15 pixels, so a
  // drawing that spills over the top left shows at 0,0.
  TPixelBitmap over(w + 2, h + 2);
  images->DrawImage(over.Canvas(), 1, 1, pbsNormal, true, false, gui::clDefault, lfUltraFlat);
  for (const auto& [x, y] : {std::pair{1, 1}, {w, 1}, {1, h}, {w, h}}) EXPECT_EQ(over.At(x, y), fdtest::kSentinel);
  EXPECT_EQ(over.At(0, 0), fdtest::kSentinel);
  EXPECT_EQ(over.At(1, 1 + h / 2), RGBOf(gui::clBtnShadow));  // the ring
  // Bitmap column 4 is glyph column 3, the body cell just left of the dot, which starts at column
  // 4.
  EXPECT_EQ(over.At(4, 1 + h / 2), RGBOf(gui::clWindow));     // the body
  EXPECT_EQ(over.At(1 + w / 2, 1 + h / 2), RGBOf(gui::clWindowText));  // the dot

  TPixelBitmap onRed(w, h);
  // With a real colour instead of clDefault, the cells outside the outline are painted too, so the
  // corners turn red rather than keep the canvas.
  images->DrawImage(onRed.Canvas(), 0, 0, pbsNormal, true, false, gui::clRed, lfUltraFlat);
  for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    EXPECT_EQ(onRed.At(x, y), RGBOf(gui::clRed));
  EXPECT_EQ(onRed.At(0, h / 2), RGBOf(gui::clBtnShadow));

  // The painters draw the glyph of their own kind.
  TPixelBitmap office(w, h), ultra(w, h);
  // An unchecked normal glyph is enough to tell the kinds apart: the Office 11 ring is in the
  // button text colour, the ultra-flat one in the shadow colour.
  cxPainterClass<TcxOffice11LookAndFeelPainter>()->PaintRadioButton(office.Canvas(), 0, 0, pbsNormal, false, false,
                                                                    gui::clDefault);
  cxPainterClass<TcxUltraFlatLookAndFeelPainter>()->PaintRadioButton(ultra.Canvas(), 0, 0, pbsNormal, false, false,
                                                                     gui::clDefault);
  EXPECT_EQ(office.At(0, h / 2), RGBOf(gui::clBtnText));
  EXPECT_EQ(ultra.At(0, h / 2), RGBOf(gui::clBtnShadow));
  EXPECT_EQ(cxPainterClass<TcxStandardLookAndFeelPainter>()->RadioButtonSize(), (win::SIZE{13, 13}));
}

// A caller's point near the limits of int: the glyph's box is held at the
// limit instead of wrapping round to the other side, and nothing lands on
// the canvas.
TEST_F(RadioImagesTest, AGlyphAtTheLimitsOfIntDrawsNothing) {
  constexpr rtl::Integer kMax = INT32_MAX, kMin = INT32_MIN;
  // The right edge would be kMax + 8 and is held at kMax; the negative height would put the bottom
  // at kMin - 8, held at kMin.
  EXPECT_EQ(gui::Bounds(kMax - 5, kMin + 5, 13, -13), (TRect{kMax - 5, kMin + 5, kMax, kMin}));
  // Away from the limits the sums are plain: -5 + 13 = 8 and 7 + 13 = 20.
  EXPECT_EQ(gui::Bounds(-5, 7, 13, 13), (TRect{-5, 7, 8, 20}));
  TPixelBitmap bmp(16, 16);
  // Both ways of drawing are tried, through the mask and on a colour, since either could fill
  // pixels from a wrapped box.
  for (const TColor background : {gui::clDefault, gui::clRed})
    for (const auto& [x, y] : {std::pair{kMax - 5, 0}, {0, kMax - 5}, {kMax, kMax}, {kMin, kMin}, {kMin, 0}})
      GetRadioButtonImages()->DrawImage(bmp.Canvas(), x, y, pbsNormal, true, false, background, lfUltraFlat);
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) ASSERT_EQ(bmp.At(x, y), fdtest::kSentinel) << x << "," << y;
}

TEST_F(RadioImagesTest, AColourChangeRecoloursTheGlyphsInTheSameList) {
  TcxRadioButtonImageList* images = GetRadioButtonImages();
  // Kept to compare after the change: the glyphs are recoloured inside the same list object, so a
  // pointer taken earlier stays good.
  gui::TCustomImageList* list = images->Images();
  fdtest::TSysColorScope colours;
  colours.Set(win::COLOR_HIGHLIGHT, win::RGB(0, 160, 0));
  EXPECT_EQ(GetRadioButtonImages(), images);
  EXPECT_EQ(images->Images(), list);
  EXPECT_EQ(list->Count(), 128);
  TPixelBitmap bmp(13, 13);
  // The hot ultra-flat glyph is used because its ring is in the highlight colour, the one just
  // changed.
  images->DrawImage(bmp.Canvas(), 0, 0, pbsHot, false, false, gui::clDefault, lfUltraFlat);
  EXPECT_EQ(bmp.At(0, 6), win::RGB(0, 160, 0));
  // The glyph is unchecked, so its middle shows the hot body colour. The expected value is worked
  // out after the change and so follows the new highlight.
  EXPECT_EQ(bmp.At(6, 6), RGBOf(GetLightHotColor()));
}

TEST_F(RadioImagesTest, MeasuringStopsAtTheCellsEdgesWhateverTheColours) {
  // With the text colour equal to the glyph's ring and body, the walk over
  // the dot meets no other colour before the cell's edge.
  const auto restart = [] {
    // Finalizing first drops the shared glyph data, so that the next use measures the shape again
    // under the colours then in force.
    FinalizecxLookAndFeelPainters();
    InitializecxLookAndFeelPainters();
  };
  {
    fdtest::TSysColorScope colours;
    colours.Set(win::COLOR_WINDOWTEXT, win::RGB(255, 255, 255));
    colours.Set(win::COLOR_WINDOW, win::RGB(255, 255, 255));
    colours.Set(win::COLOR_BTNSHADOW, win::RGB(255, 255, 255));
    // Must come after the three colours are set, or the glyph would still have the shape measured
    // before them.
    restart();
    TcxRadioButtonImageList* images = nullptr;
    ASSERT_NO_THROW(images = GetRadioButtonImages());
    EXPECT_EQ(images->Images()->Count(), 128);
    // With ring, body and dot all white the dot's exact place means nothing, so only its limits
    // are checked. Right and bottom are exclusive, which is why 13 is still allowed.
    const TRect dot = RadioMetrics().Dot;
    EXPECT_GE(dot.top, 0);
    EXPECT_LE(dot.bottom, 13);
    EXPECT_GE(dot.left, 0);
    EXPECT_LE(dot.right, 13);
  }
  // The colour scope has ended with the block above, so this measures with the earlier colours and
  // leaves the normal shape for the tests that follow.
  restart();
  EXPECT_EQ(RadioMetrics().Dot, (TRect{4, 4, 8, 8}));
}

}  // namespace
