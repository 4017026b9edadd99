// The themed painter's own geometry against the recording theme library:
// rectangles a caller gives at the limits of int, the vertical tab drawn
// lying down and turned, the caption flags, and the metrics the theme's
// answers make, with each class open and refused.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxThemeManager.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Messages.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"

namespace {

using namespace editors;
using fdtest::RGBOf;
using fdtest::TPixelBitmap;
using themetest::Fake;
using themetest::TThemeCall;

TcxCustomLookAndFeelPainterClass Themed() { return cxPainterClass<TcxWinXPLookAndFeelPainter>(); }

class ThemedPainterLimitsTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    fdtest::FoundationTest::SetUp();
    Fake().Refused.clear();
    Fake().SeeThrough.clear();
    Fake().Active = true;
    Changed();
  }
  void TearDown() override {
    Fake().Refused.clear();
    Fake().SeeThrough.clear();
    Changed();
    fdtest::FoundationTest::TearDown();
  }
  // Every class closed and opened again as the fake now answers.
  static void Changed() {
    win::SendMessageA(win::HWND_BROADCAST, win::WM_THEMECHANGED, 0, 0);
    Fake().Clear();
  }
  static std::vector<TThemeCall> Backgrounds(int APart) {
    std::vector<TThemeCall> out;
    for (const TThemeCall& c : Fake().Of("DrawThemeBackground"))
      if (c.Part == APart) out.push_back(c);
    return out;
  }
};

// Rectangles at the limits of int: what the painter works out from them is
// held at those limits, never wrapped (the sanitizers report a wrap).
TEST_F(ThemedPainterLimitsTest, RectanglesAtTheLimitsOfIntAreHeldThere) {
  TPixelBitmap bmp(20, 20);
  TcxCanvas* canvas = bmp.Canvas();
  const TRect far{INT_MAX - 4, INT_MAX - 4, INT_MAX, INT_MAX};
  const TRect near{INT_MIN, INT_MIN, INT_MIN + 4, INT_MIN + 4};
  const TcxViewParams params{nullptr, gui::clWindow, nullptr, gui::clWindowText};

  Themed()->PaintRadioButton(canvas, INT_MAX - 1, INT_MAX - 1, pbsNormal, true, false, gui::clDefault);
  ASSERT_EQ(Backgrounds(win::BP_RADIOBUTTON).size(), 1u);
  EXPECT_EQ(Backgrounds(win::BP_RADIOBUTTON)[0].Rect, (win::RECT{INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}));

  Fake().Clear();
  Themed()->PaintHeader(canvas, far, far, {}, cxBordersAll, pbsPressed, gui::taLeftJustify, vaTop, false, false,
                        "Header", nullptr, gui::clBlack, gui::clWhite, nullptr, false);
  ASSERT_EQ(Fake().Of("DrawThemeText").size(), 1u);
  EXPECT_EQ(Fake().Of("DrawThemeText")[0].Rect, (win::RECT{INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX}));

  for (const TRect& r : {far, near})
    for (const bool vertical : {false, true}) {
      Fake().Clear();
      // Open at both ends, pressed and not.
      Themed()->PaintTab(canvas, r, {}, "Tab", pbsPressed, vertical, nullptr, gui::clBlack, gui::clDefault);
      Themed()->PaintTab(canvas, r, {}, "Tab", pbsNormal, vertical, nullptr, gui::clBlack, gui::clDefault);
      Themed()->PaintTabsRoot(canvas, r, {}, vertical);
      Themed()->PaintSplitter(canvas, r, vertical, params);
      for (const TThemeCall& c : Fake().Of("DrawThemeBackground"))
        EXPECT_TRUE(c.Rect.left <= c.Rect.right && c.Rect.top <= c.Rect.bottom)
            << c.Part << " " << c.Rect.left << "," << c.Rect.top << "," << c.Rect.right << "," << c.Rect.bottom;
    }
  // A horizontal tab at the far edge reaches past its ends by 2, held at
  // int's limit; the pane under the tabs past its far side likewise.
  Fake().Clear();
  Themed()->PaintTab(canvas, far, {}, "", pbsPressed, false, nullptr, gui::clBlack, gui::clDefault);
  ASSERT_EQ(Backgrounds(win::TABP_TABITEM).size(), 1u);
  EXPECT_EQ(Backgrounds(win::TABP_TABITEM)[0].Rect, (win::RECT{INT_MAX - 6, INT_MAX - 4, INT_MAX, INT_MAX}));
  Themed()->PaintTabsRoot(canvas, far, {}, false);
  ASSERT_EQ(Backgrounds(win::TABP_PANE).size(), 1u);
  EXPECT_EQ(Backgrounds(win::TABP_PANE)[0].Rect.bottom, INT_MAX);
}

// A vertical tab is drawn lying down in a bitmap and turned up into place;
// one larger than the screen, or empty, gets no bitmap, but its caption.
TEST_F(ThemedPainterLimitsTest, AVerticalTabIsDrawnLyingDownUnlessItIsLargerThanTheScreen) {
  TPixelBitmap bmp(30, 50);
  Themed()->PaintTab(bmp.Canvas(), {5, 5, 25, 45}, cxBordersAll, "V", pbsNormal, true, nullptr, gui::clBlack,
                     gui::clRed);
  ASSERT_EQ(Backgrounds(win::TABP_TABITEM).size(), 1u);
  const TThemeCall lying = Backgrounds(win::TABP_TABITEM)[0];
  EXPECT_EQ(lying.Rect, (win::RECT{0, 0, 40, 20}));
  // The fake draws nothing: the tab's bitmap shows its background, turned
  // into the tab's place, and nothing outside it.
  EXPECT_EQ(bmp.At(5, 5), RGBOf(gui::clRed));
  EXPECT_EQ(bmp.At(24, 44), RGBOf(gui::clRed));
  EXPECT_EQ(bmp.At(4, 4), fdtest::kSentinel);
  EXPECT_EQ(bmp.At(25, 45), fdtest::kSentinel);

  for (const TRect& r : {TRect{0, 0, 20, INT_MAX}, TRect{0, 0, INT_MAX, 20}, TRect{10, 10, 0, 0}}) {
    Fake().Clear();
    Themed()->PaintTab(bmp.Canvas(), r, cxBordersAll, "V", pbsPressed, true, nullptr, gui::clBlack, gui::clRed);
    EXPECT_TRUE(Backgrounds(win::TABP_TABITEM).empty()) << r.right << "," << r.bottom;
    EXPECT_EQ(Fake().Of("DrawThemeText").size(), 1u) << r.right << "," << r.bottom;
  }
}

// The caption drawn as theme text: alignment, lines, ellipsis and the
// prefix character as each caller asks.
TEST_F(ThemedPainterLimitsTest, ThemedCaptionsAskForTheirAlignmentLinesAndPrefix) {
  TPixelBitmap bmp(60, 40);
  TcxCanvas* canvas = bmp.Canvas();
  Themed()->PaintHeader(canvas, {0, 0, 60, 40}, {0, 0, 60, 40}, {}, cxBordersAll, pbsNormal, gui::taRightJustify,
                        vaBottom, true, true, "one two three four", nullptr, gui::clBlack, gui::clWhite, nullptr,
                        true);
  Themed()->PaintTab(canvas, {0, 0, 60, 20}, cxBordersAll, "&Tab", pbsNormal, false, nullptr, gui::clBlack,
                     gui::clDefault, true);
  Themed()->PaintHeader(canvas, {0, 0, 60, 40}, {0, 0, 60, 40}, {}, cxBordersAll, pbsNormal, gui::taLeftJustify,
                        vaTop, false, false, "", nullptr, gui::clBlack, gui::clWhite, nullptr, true);
  const std::vector<TThemeCall> texts = Fake().Of("DrawThemeText");
  ASSERT_EQ(texts.size(), 2u);  // an empty caption draws no text
  EXPECT_EQ(texts[0].Flags & (win::DT_RIGHT | win::DT_BOTTOM | win::DT_WORDBREAK | win::DT_END_ELLIPSIS |
                              win::DT_NOPREFIX | win::DT_SINGLELINE),
            win::DT_RIGHT | win::DT_BOTTOM | win::DT_WORDBREAK | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
  EXPECT_EQ(texts[1].Text, u"&Tab");
  EXPECT_EQ(texts[1].Flags & (win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX),
            win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
}

// What the theme answers makes the metrics; a class refused gives the
// painter's own.
TEST_F(ThemedPainterLimitsTest, MetricsFollowTheThemeAndFallBackWhenItsClassIsRefused) {
  TPixelBitmap bmp(40, 40);
  const TRect r{10, 10, 30, 30};
  const int m = themetest::kFakeMargin;
  const auto& size = themetest::kFakePartSize;
  Fake().SeeThrough.insert({win::BP_PUSHBUTTON, 1});
  Changed();
  const TRect plainGroup = cxPainterClass<TcxCustomLookAndFeelPainter>()->GroupButtonContentRect(r, 3, 1);
  EXPECT_EQ(Themed()->ButtonFocusArea(bmp.Canvas(), r), cxRectDeflate(r, m));
  EXPECT_EQ(Themed()->GroupButtonContentRect(r, 3, 1), cxRectDeflate(plainGroup, -1));
  EXPECT_EQ(Themed()->GroupButtonEdgeWidths(3, 1), cxRectDeflate(TRect{m, m, m, m}, 1));
  EXPECT_EQ(Themed()->HeaderSectionContentRect(r, pbsNormal), cxRectDeflate(r, m));
  EXPECT_EQ(Themed()->TabExtentB(), 1);
  EXPECT_EQ(Themed()->GroupExpanderSize(), size.cx);
  EXPECT_EQ(Themed()->SmallExpanderSize(), size.cx);
  EXPECT_EQ(Themed()->FilterToggleButtonSize(), (TPoint{size.cx, size.cy}));
  EXPECT_EQ(Themed()->FilterDismissButtonSize(), (TPoint{size.cx + 4, size.cy + 4}));
  EXPECT_EQ(Themed()->FrameWidth(), 1);
  EXPECT_EQ(Themed()->FrameLineColor(), TColor(themetest::kFakeBorderColor));
  EXPECT_TRUE(Themed()->IsOverGroupExpander(r, {10, 10}));
  EXPECT_FALSE(Themed()->IsOverGroupExpander(r, {30, 30}));

  // The splitter: the combo box's border on its two long sides.
  TPixelBitmap split(10, 20);
  Themed()->PaintSplitter(split.Canvas(), {0, 0, 10, 20}, false, {nullptr, gui::clRed, nullptr, gui::clBlack});
  EXPECT_EQ(split.At(0, 10), themetest::kFakeBorderColor);
  EXPECT_EQ(split.At(9, 10), themetest::kFakeBorderColor);
  EXPECT_EQ(split.At(5, 10), RGBOf(gui::clRed));

  for (const char16_t* c : {u"BUTTON", u"HEADER", u"TAB", u"EXPLORERBAR", u"TREEVIEW", u"WINDOW", u"LISTVIEW",
                            u"COMBOBOX"})
    Fake().Refused.insert(c);
  Changed();
  const TcxCustomLookAndFeelPainterClass standard = cxPainterClass<TcxStandardLookAndFeelPainter>();
  EXPECT_EQ(Themed()->ButtonFocusArea(bmp.Canvas(), r),
            cxPainterClass<TcxCustomLookAndFeelPainter>()->ButtonFocusArea(bmp.Canvas(), r));
  EXPECT_EQ(Themed()->GroupButtonContentRect(r, 3, 1), plainGroup);
  EXPECT_EQ(Themed()->HeaderSectionContentRect(r, pbsNormal),
            cxPainterClass<TcxCustomLookAndFeelPainter>()->HeaderSectionContentRect(r, pbsNormal));
  EXPECT_EQ(Themed()->TabExtentB(), 0);
  EXPECT_EQ(Themed()->SmallExpanderSize(), standard->SmallExpanderSize());
  EXPECT_EQ(Themed()->FrameWidth(), 2);
  EXPECT_EQ(Themed()->FrameLineColor(), standard->FrameLineColor());
  EXPECT_EQ(Themed()->IsOverGroupExpander(r, {10, 10}), standard->IsOverGroupExpander(r, {10, 10}));
  // Drawn without their classes: nothing drawn by the theme.
  Fake().Clear();
  Themed()->PaintTab(bmp.Canvas(), r, cxBordersAll, "T", pbsNormal, true, nullptr, gui::clBlack, gui::clDefault);
  Themed()->PaintTabsRoot(bmp.Canvas(), r, cxBordersAll, false);
  Themed()->PaintSplitter(bmp.Canvas(), r, true, {nullptr, gui::clRed, nullptr, gui::clBlack});
  Themed()->PaintExpandBox(bmp.Canvas(), r, true, gui::clBlack, gui::clWhite);
  EXPECT_TRUE(Fake().Of("DrawThemeBackground").empty());
  EXPECT_TRUE(Fake().Of("DrawThemeText").empty());
}

}  // namespace
