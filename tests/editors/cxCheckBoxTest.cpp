// The check glyph: image indexes in user strips, the tick mask, and
// PaintEditCheck over border styles, check states and paint states, from
// user strips (a cell past the strip or taller than it draws only what the
// strip holds).
#include <gtest/gtest.h>

#include "editors/cxCheckBox.h"
#include "editors/cxEditUtils.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;
using fdtest::RGBOf;
using fdtest::TPixelBitmap;

// These go to PaintEditCheck as its border and background arguments. Neither appears by name in
// the ultra-flat table's Frame, Face or Tick columns, so that a band or frame painted from the
// wrong argument shows up as a mismatch.
constexpr TColor kBack = gui::clRed, kBorder = gui::clAqua;

// Reads the system's check size before each test, and the tests that draw the system check derive
// their bitmap sizes, rings and sample points from it. Nothing there assumes a fixed glyph size.
class CheckPaintTest : public fdtest::DistinctColoursTest {
 protected:
  void SetUp() override {
    DistinctColoursTest::SetUp();
    FSize = CheckBoxSizeOfSystem();
  }
  // The check sits two pixels in from the top left. In a bitmap of FSize + 4 that leaves a margin
  // of two pixels on each side, where painting outside the rectangle can be noticed. A 13 x 13
  // check gives {2, 2, 15, 15} in a 17 x 17 bitmap.
  TRect Check() const { return {2, 2, 2 + FSize.cx, 2 + FSize.cy}; }
  // X and Y count from the check's own corner, not the bitmap's, so a caller must first take off
  // the margin of two.
  bool MaskBlack(int X, int Y) const { return CheckTickMask()->Canvas()->Pixels(X, Y) == gui::clBlack; }
  win::SIZE FSize{};
};

TEST_F(CheckPaintTest, GlyphIndexesAndTheTickMask) {
  struct Case {
    TcxCheckBoxState Check;
    TcxCheckPaintState Paint;
    bool Grayed;
    int Count, Index;
  };
  // The expected index is the check state's place (0 unchecked, 1 checked, 2 grayed) plus one
  // group when pressed; hot adds nothing. A group is three images with Grayed, otherwise two. An
  // index not below Count is reduced modulo the group: checked and pressed gives 1 + 3 = 4, which
  // stays 4 in a strip of six but becomes 4 mod 3 = 1 in a strip of three. In a strip of one, 1
  // mod 3 is still 1, so the result can lie past the strip.
  const Case cases[] = {
      {cbsUnchecked, cpsNormal, true, 6, 0}, {cbsChecked, cpsHot, true, 6, 1},
      {cbsGrayed, cpsNormal, true, 6, 2},    {cbsUnchecked, cpsPressed, true, 6, 3},
      {cbsChecked, cpsPressed, true, 6, 4},  {cbsGrayed, cpsPressed, true, 6, 5},
      {cbsChecked, cpsPressed, true, 3, 1},  {cbsGrayed, cpsPressed, true, 3, 2},
      {cbsChecked, cpsPressed, false, 4, 3},  // groups of two
      {cbsGrayed, cpsPressed, false, 4, 0},   // 4 taken modulo 2
      {cbsChecked, cpsNormal, true, 1, 1},    // past a strip of one
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckGlyphIndex(c.Check, c.Paint, c.Grayed, c.Count), c.Index)
        << int(c.Check) << " " << int(c.Paint) << " count " << c.Count;

  gui::TBitmap* mask = CheckTickMask();
  // Has to stop the test here, since the lines below dereference the mask.
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->Width(), FSize.cx);
  EXPECT_EQ(mask->Height(), FSize.cy);
  int black = 0, other = 0;
  for (int y = 0; y < FSize.cy; ++y)
    for (int x = 0; x < FSize.cx; ++x) {
      const TColor c = mask->Canvas()->Pixels(x, y);
      black += c == gui::clBlack;
      other += c != gui::clBlack && c != gui::clWhite;
    }
  EXPECT_GT(black, 6);
  EXPECT_LT(black, FSize.cx * FSize.cy / 3);  // a tick, not the box
  EXPECT_EQ(other, 0);
  // With no glyph and a count of 0 the size falls back to the system's check.
  EXPECT_EQ(CalcEditCheckSize(nullptr, 0, false).cx, FSize.cx);
}

// Ultra-flat and Office11: the background band, the frame by state, the
// interior filled by state and the tick exactly where the mask is black.
TEST_F(CheckPaintTest, UltraFlatTickFollowsTheMask) {
  struct Case {
    TcxEditBorderStyle Style;
    TcxCheckBoxState Check;
    TcxCheckPaintState Paint;
    TcxCheckBoxNullValueShowingStyle Null;
    bool Designing, Focused;
    TColor Frame, Face, Tick;  // Tick clNone: no tick
  };
  // The first argument selects the pressed face, the second the Office11 colours.
  const TColor hot = HotButtonFaceColor(false, false), pressed = HotButtonFaceColor(true, false);
  const TColor hot11 = HotButtonFaceColor(false, true);
  // For the ultra-flat style, hot, pressed, focused and designing each give the highlight frame,
  // but disabled wins over them: its row sets both Designing and Focused and still expects the
  // shadow frame. A grayed check depends on Null: a shadow-coloured tick, a button-face interior
  // without a tick, or the look of an unchecked box.
  const Case cases[] = {
      {ebsUltraFlat, cbsChecked, cpsNormal, nssGrayedChecked, false, false, gui::clBtnShadow, gui::clWindow,
       gui::clBtnText},
      {ebsUltraFlat, cbsUnchecked, cpsNormal, nssGrayedChecked, false, false, gui::clBtnShadow, gui::clWindow,
       gui::clNone},
      {ebsUltraFlat, cbsChecked, cpsHot, nssGrayedChecked, false, false, gui::clHighlight, hot, gui::clBtnText},
      {ebsUltraFlat, cbsChecked, cpsPressed, nssGrayedChecked, false, false, gui::clHighlight, pressed,
       gui::clBtnText},
      {ebsUltraFlat, cbsChecked, cpsDisabled, nssGrayedChecked, true, true, gui::clBtnShadow, gui::clBtnFace,
       gui::clBtnShadow},
      {ebsUltraFlat, cbsUnchecked, cpsNormal, nssGrayedChecked, false, true, gui::clHighlight, gui::clWindow,
       gui::clNone},
      {ebsUltraFlat, cbsUnchecked, cpsNormal, nssGrayedChecked, true, false, gui::clHighlight, gui::clWindow,
       gui::clNone},
      {ebsUltraFlat, cbsGrayed, cpsNormal, nssGrayedChecked, false, false, gui::clBtnShadow, gui::clWindow,
       gui::clBtnShadow},
      {ebsUltraFlat, cbsGrayed, cpsNormal, nssInactive, false, false, gui::clBtnShadow, gui::clBtnFace, gui::clNone},
      {ebsUltraFlat, cbsGrayed, cpsHot, nssUnchecked, false, false, gui::clHighlight, hot, gui::clNone},
      {ebsOffice11, cbsChecked, cpsNormal, nssGrayedChecked, false, false, gui::clBtnText, gui::clWindow,
       gui::clBtnText},
      {ebsOffice11, cbsChecked, cpsHot, nssGrayedChecked, false, false, Office11SelectedBorderColor, hot11,
       gui::clBtnText},
      {ebsOffice11, cbsUnchecked, cpsDisabled, nssGrayedChecked, false, false, gui::clBtnShadow, gui::clBtnFace,
       gui::clNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.Style) << " check " << int(c.Check) << " paint "
                                    << int(c.Paint) << " null " << int(c.Null));
    TPixelBitmap bmp(FSize.cx + 4, FSize.cy + 4);
    // A null glyph with a count of 0 makes the painter draw the check itself instead of copying
    // from a strip.
    PaintEditCheck(bmp.Canvas(), Check(), c.Check, c.Paint, nullptr, 0, c.Style, false, kBorder, kBack, true,
                   c.Designing, c.Focused, true, c.Null);
    int ticks = 0, wrong = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) {
        const int cx = x - 2, cy = y - 2;
        // Distance to the nearest edge of the check: 0 on the outermost pixels, 1 on the next
        // ring, negative outside. With a 13 x 13 check, x = 2 gives cx = 0 and ring 0, while x = 1
        // gives cx = -1, so the pixel must keep the sentinel. The casts give std::min two
        // arguments of one type.
        const int ring = std::min(std::min(cx, cy), std::min(int(FSize.cx) - 1 - cx, int(FSize.cy) - 1 - cy));
        win::COLORREF expected = fdtest::kSentinel;
        if (ring == 0)
          expected = RGBOf(kBack);
        else if (ring == 1)
          expected = RGBOf(c.Frame);
        else if (ring >= 2) {
          // Without the clNone test, an unchecked box would be expected to show a tick wherever
          // the mask is black.
          const bool tick = c.Tick != gui::clNone && MaskBlack(cx, cy);
          ticks += tick;
          expected = RGBOf(tick ? c.Tick : c.Face);
        }
        if (bmp.At(x, y) == expected) continue;
        // Only the first three mismatches are reported one by one; the count checked after the
        // loops covers the rest.
        if (++wrong <= 3)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << bmp.At(x, y) << " not " << expected;
      }
    EXPECT_EQ(wrong, 0);
    // Guards against an empty comparison: if the mask had no black inside the two rings, the pixel
    // loop would pass without having looked for a tick.
    if (c.Tick != gui::clNone) {
      EXPECT_GT(ticks, 6);
    }
  }
}

// The other styles: the band and the frame by style, and inside them the
// system's check drawn for the state, clipped to the interior.
TEST_F(CheckPaintTest, ClassicStylesFrameAndSystemCheck) {
  using namespace win;
  struct Frame {
    TcxEditBorderStyle Style;
    // Colours of rings 0 and 1: left and top, then right and bottom.
    TColor Ring0LT, Ring0RB, Ring1LT, Ring1RB;
  };
  const Frame frames[] = {
      {ebsNone, kBack, kBack, kBack, kBack},
      {ebsSingle, kBack, kBack, kBorder, kBorder},
      {ebsThick, kBorder, kBorder, kBorder, kBorder},
      {ebsFlat, gui::clBtnShadow, gui::clBtnHighlight, gui::clBtnFace, gui::clBtnFace},
      {ebs3D, gui::clBtnShadow, gui::clBtnHighlight, gui::cl3DDkShadow, gui::cl3DLight},
  };
  struct State {
    TcxCheckBoxState Check;
    TcxCheckPaintState Paint;
    TcxCheckBoxNullValueShowingStyle Null;
    UINT Flags;
  };
  // Flags are added to DFCS_BUTTONCHECK for the reference drawing. A grayed check shown as
  // nssUnchecked needs none, just like a plain unchecked one, and the disabled states are drawn as
  // a pushed three-state button.
  const State states[] = {
      {cbsUnchecked, cpsNormal, nssGrayedChecked, 0},
      {cbsChecked, cpsNormal, nssGrayedChecked, DFCS_CHECKED},
      {cbsChecked, cpsPressed, nssGrayedChecked, DFCS_CHECKED | DFCS_PUSHED},
      {cbsGrayed, cpsNormal, nssGrayedChecked, DFCS_BUTTON3STATE | DFCS_CHECKED},
      {cbsGrayed, cpsNormal, nssInactive, DFCS_BUTTON3STATE | DFCS_INACTIVE},
      {cbsGrayed, cpsNormal, nssUnchecked, 0},
      {cbsChecked, cpsDisabled, nssGrayedChecked, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_CHECKED},
      {cbsUnchecked, cpsDisabled, nssGrayedChecked, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_INACTIVE},
  };
  const int w = FSize.cx, h = FSize.cy;
  for (const Frame& f : frames)
    for (const State& s : states) {
      SCOPED_TRACE(testing::Message() << "style " << int(f.Style) << " check " << int(s.Check) << " paint "
                                      << int(s.Paint) << " null " << int(s.Null));
      TPixelBitmap bmp(w + 4, h + 4), ref(w + 4, h + 4);
      PaintEditCheck(bmp.Canvas(), Check(), s.Check, s.Paint, nullptr, 0, f.Style, false, kBorder, kBack, true,
                     false, false, true, s.Null);
      RECT r = Check();
      // The reference is drawn into the same rectangle of a second bitmap, so pixels compare at
      // equal coordinates. Every style but ebs3D takes the flat look.
      DrawFrameControl(ref.Canvas()->Handle(), &r, DFC_BUTTON,
                       DFCS_BUTTONCHECK | s.Flags | (f.Style == ebs3D ? 0 : DFCS_FLAT));
      // The rings are sampled at the middle of the sides, away from the corners where the left-top
      // and right-bottom colours meet. The check covers columns 2 to w + 1, so its right side has
      // ring 0 at 1 + w and ring 1 at w.
      EXPECT_EQ(bmp.At(2, 2 + h / 2), RGBOf(f.Ring0LT));
      EXPECT_EQ(bmp.At(2 + w / 2, 2), RGBOf(f.Ring0LT));
      EXPECT_EQ(bmp.At(1 + w, 2 + h / 2), RGBOf(f.Ring0RB));
      EXPECT_EQ(bmp.At(2 + w / 2, 1 + h), RGBOf(f.Ring0RB));
      EXPECT_EQ(bmp.At(3, 2 + h / 2), RGBOf(f.Ring1LT));
      EXPECT_EQ(bmp.At(w, 2 + h / 2), RGBOf(f.Ring1RB));
      EXPECT_EQ(bmp.At(0, 0), fdtest::kSentinel);
      int wrong = 0;
      // Skips the margin and both rings: for w = 13 the interior is columns 4 to 12.
      for (int y = 4; y < h; ++y)
        for (int x = 4; x < w; ++x) wrong += bmp.At(x, y) != ref.At(x, y);
      EXPECT_EQ(wrong, 0);
    }
}

// A strip of AColors.size() cells of 5 x 5, each of its colour but for the
// bottom-left pixel, lime, the transparent colour.
rtl::TOwnedPtr<gui::TBitmap> Strip(const std::vector<TColor>& AColors) {
  auto strip = rtl::CreateOwned<gui::TBitmap>();
  strip->SetSize(int(AColors.size()) * 5, 5);
  for (size_t i = 0; i < AColors.size(); ++i) {
    strip->Canvas()->Brush()->SetColor(AColors[i]);
    strip->Canvas()->FillRect({int(i) * 5, 0, int(i) * 5 + 5, 5});
    strip->Canvas()->SetPixels(int(i) * 5, 4, gui::clLime);
  }
  return strip;
}

TEST_F(CheckPaintTest, UserGlyphStrips) {
  const std::vector<TColor> six = {gui::clNavy, gui::clGreen, gui::clTeal, gui::clMaroon, gui::clPurple, gui::clOlive};
  auto strip6 = Strip(six);
  // The three-image strip repeats the first three colours of the six, so one colour table serves
  // both strips.
  auto strip3 = Strip({six.begin(), six.begin() + 3});
  for (gui::TBitmap* strip : {strip6.get(), strip3.get()})
    for (TcxCheckPaintState paint : {cpsNormal, cpsHot, cpsPressed})
      for (TcxCheckBoxState check : {cbsUnchecked, cbsChecked, cbsGrayed}) {
        const int count = strip->Width() / 5;
        SCOPED_TRACE(testing::Message() << count << " images, check " << int(check) << " paint " << int(paint));
        TPixelBitmap bmp(9, 9);
        EXPECT_EQ(CalcEditCheckSize(strip, count, false).cx, 5);
        PaintEditCheck(bmp.Canvas(), {2, 2, 7, 7}, check, paint, strip, count, ebs3D, false, kBorder, kBack, true,
                       false, false, true, nssGrayedChecked);
        // The index rule has its own test above, so here it may supply the expected cell. Checked
        // and pressed picks cell 4, purple, from six images, but cell 1, green, from three.
        const TColor cell = six[CheckGlyphIndex(check, paint, true, count)];
        EXPECT_EQ(bmp.At(4, 4), RGBOf(cell));
        // The cell is drawn at 2, 2, so its bottom-left pixel, row 4 of the strip, lands at 2, 6.
        EXPECT_EQ(bmp.At(2, 6), RGBOf(kBack));  // the transparent pixel shows the background
        EXPECT_EQ(bmp.At(1, 1), fdtest::kSentinel);  // nothing but the glyph
      }
}

// A cell past the end of the strip, and a check taller than the strip:
// only what the strip holds is drawn.
TEST_F(CheckPaintTest, AGlyphBeyondTheStripDrawsOnlyTheStrip) {
  auto strip = Strip({gui::clNavy});
  TPixelBitmap past(9, 9);
  // Checked asks for cell 1 of a strip that has only cell 0. The argument after kBack is false
  // here, unlike in the other calls, so no background is filled and the whole bitmap must keep the
  // sentinel.
  PaintEditCheck(past.Canvas(), {2, 2, 7, 7}, cbsChecked, cpsNormal, strip.get(), 1, ebs3D, false, kBorder, kBack,
                 false, false, false, true, nssGrayedChecked);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(past.At(x, y), fdtest::kSentinel) << x << "," << y;

  // Nine rows from a strip of five: the cell's rows land at 2..6, the rows
  // above and below are transparent, the background shows.
  TPixelBitmap tall(5, 9);
  PaintEditCheck(tall.Canvas(), {0, 0, 5, 9}, cbsUnchecked, cpsNormal, strip.get(), 1, ebs3D, false, kBorder,
                 kBack, true, false, false, true, nssGrayedChecked);
  for (int y = 0; y < 9; ++y) {
    // The spare rows are split evenly: (9 - 5) / 2 = 2 above and 2 below. Column 2 is read because
    // the lime pixel in column 0 would show the background inside the cell too.
    const bool inCell = y >= 2 && y <= 6;
    EXPECT_EQ(tall.At(2, y), RGBOf(inCell ? gui::clNavy : kBack)) << "row " << y;
  }
}

}  // namespace
