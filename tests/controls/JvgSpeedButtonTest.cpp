// The framed speed button as the raw-size dialog has it (25 by 25, a 16 by
// 16 glyph, Spacing -2), painted into a bitmap and read back pixel by pixel.
#include <gtest/gtest.h>

#include "ExtendedControlsFixture.h"
#include "controls/JvgSpeedButton.h"
#include "controls/JvgUtils.h"
#include "platform/framework/Messages.h"
#include "platform/win/gdi/SysColors.h"

using namespace controls;

namespace {

class JvgSpeedButtonTest : public ectest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Form = rtl::Create<gui::TForm>(nullptr);
    Form->SetBounds(0, 0, 200, 200);
    Button = rtl::Create<TJvgSpeedButton>(Form);
    Button->SetParent(Form);
    Button->SetBounds(10, 10, 25, 25);
    Button->SetSpacing(-2);
    Button->SetFaceColor(0x00F0CDBA);
    Button->SetActiveColor(gui::clWhite);
    Button->SetFrameColor(gui::clBlack);
    gui::TBitmap* glyph = rtl::Create<gui::TBitmap>();
    glyph->SetPixelFormat(gui::pf24bit);
    glyph->SetSize(16, 16);
    glyph->Canvas()->Brush()->SetColor(gui::clRed);
    glyph->Canvas()->FillRect(gui::Rect(0, 0, 16, 16));
    glyph->Canvas()->SetPixels(0, 15, gui::clFuchsia);  // the key colour
    Button->SetGlyph(glyph);
    glyph->Free();
    Shot = rtl::Create<gui::TBitmap>();
    Shot->SetPixelFormat(gui::pf24bit);
    Shot->SetSize(25, 25);
  }
  void TearDown() override {
    Shot->Free();
    Form->Free();
    ControlTest::TearDown();
  }
  // Paints the button into the shot and answers a pixel as a colour.
  gui::TColor Px(int x, int y) {
    Shot->Canvas()->Brush()->SetColor(gui::clLime);
    Shot->Canvas()->FillRect(gui::Rect(0, 0, 25, 25));
    Button->Perform(win::WM_PAINT, win::WPARAM(Shot->Canvas()->Handle()), 0);
    return Shot->Canvas()->Pixels(x, y);
  }
  static gui::TColor Sys(int index) { return gui::TColor(win::GetSysColor(index)); }
  // The glyph's top-left corner: the first red pixel on the diagonal.
  int GlyphCorner() {
    for (int i = 0; i < 25; ++i)
      if (Px(i, i) == gui::clRed) return i;
    return -1;
  }

  gui::TForm* Form = nullptr;
  TJvgSpeedButton* Button = nullptr;
  gui::TBitmap* Shot = nullptr;
};

TEST_F(JvgSpeedButtonTest, DialogButtonFrameBevelFaceAndGlyph) {
  const struct {
    int X, Y;
    gui::TColor Expected;
  } cases[] = {
      {12, 0, gui::clBlack},                     {0, 12, gui::clBlack},
      {12, 1, Sys(win::COLOR_BTNHIGHLIGHT)},    {1, 12, Sys(win::COLOR_BTNHIGHLIGHT)},
      {23, 12, Sys(win::COLOR_BTNSHADOW)},      {12, 23, Sys(win::COLOR_BTNSHADOW)},
      {3, 12, 0x00F0CDBA},                       {5, 5, gui::clRed},
      {20, 19, gui::clRed},                      {5, 20, 0x00F0CDBA},  // the keyed corner shows the face
      {21, 21, 0x00F0CDBA},
  };
  for (const auto& c : cases) EXPECT_EQ(Px(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
  EXPECT_EQ(GlyphCorner(), 5);
}

TEST_F(JvgSpeedButtonTest, HoverPressAndDisabledLooks) {
  Button->Perform(win::CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(Px(3, 12), gui::clWhite);
  // Any mouse button sinks the bevel while held; the glyph moves by one.
  Button->Perform(win::WM_RBUTTONDOWN, 0, win::MAKELPARAM(12, 12));
  EXPECT_TRUE(Button->Pressed());
  EXPECT_EQ(Px(12, 1), Sys(win::COLOR_BTNSHADOW));
  EXPECT_EQ(GlyphCorner(), 6);
  Button->Perform(win::WM_RBUTTONUP, 0, win::MAKELPARAM(12, 12));
  EXPECT_EQ(GlyphCorner(), 5);
  Button->Perform(win::CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Px(3, 12), 0x00F0CDBA);
  // Disabled: the glyph keeps its colours.
  Button->SetEnabled(false);
  EXPECT_EQ(Px(5, 5), gui::clRed);
}

TEST_F(JvgSpeedButtonTest, DefaultColoursFollowTheButtonFace) {
  TJvgSpeedButton* plain = rtl::Create<TJvgSpeedButton>(Form);
  EXPECT_EQ(plain->FaceColor(), BrightenColor(gui::clBtnFace, 30));
  EXPECT_EQ(plain->ActiveColor(), BrightenColor(plain->FaceColor(), 10));
  EXPECT_EQ(BrightenColor(0x00F0F0F0, 30), 0x00FFFFFF);
  EXPECT_EQ(BrightenColor(0x00102030, 10), 0x001A2A3A);
  // Each channel stops at 0 and 255 whatever the delta.
  EXPECT_EQ(BrightenColor(0x00102030, -32), 0x00000010);
  EXPECT_EQ(BrightenColor(0x00102030, INT32_MAX), 0x00FFFFFF);
  EXPECT_EQ(BrightenColor(0x00102030, INT32_MIN), 0x00000000);
  EXPECT_TRUE(plain->Frame());
  EXPECT_EQ(plain->Spacing(), 4);
}

// A bevel box and a keyed bitmap at the ends of the integers: drawn where
// they fall (nothing on a small bitmap), their sides' steps in range.
TEST_F(JvgSpeedButtonTest, BevelBoxesAndKeyedBitmapsAtTheIntegerLimits) {
  auto* target = rtl::Create<gui::TBitmap>();
  target->SetSize(16, 16);
  auto* glyph = rtl::Create<gui::TBitmap>();
  glyph->SetSize(4, 4);
  const win::HDC dc = target->Canvas()->Handle();
  const gui::TRect far[] = {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                            {-1, -1, INT32_MAX, 8}};
  for (const gui::TRect& r : far) {
    for (const TJvgBevel bevel : {bvgNone, bvgLowered, bvgRaised}) {
      const gui::TRect inner = DrawBevelBox(dc, r, bevel, gui::clRed);
      EXPECT_LE(inner.left, inner.right + 2);
    }
    DrawKeyedBitmap(dc, glyph, r, INT32_MAX, INT32_MIN, gui::clWhite);
  }
  glyph->Free();
  target->Free();
}

TEST_F(JvgSpeedButtonTest, ControlFollowsEnabledAndIsForgottenWhenFreed) {
  gui::TButton* other = rtl::Create<gui::TButton>(Form);
  other->SetParent(Form);
  Button->SetControl(other);
  Button->SetEnabled(false);
  EXPECT_FALSE(other->Enabled());
  Button->SetEnabled(true);
  EXPECT_TRUE(other->Enabled());
  other->Free();
  EXPECT_EQ(Button->Control(), nullptr);
  Button->SetEnabled(false);  // no freed control is touched
  EXPECT_FALSE(Button->Enabled());
}

// Control is stored, so a form can make a button follow itself or two
// follow each other: setting Enabled then ends, and every one takes it.
TEST_F(JvgSpeedButtonTest, ControlCyclesEndAndEveryButtonTakesTheState) {
  exttest::TWatchdog watchdog("a cycle of followed buttons");
  Button->SetControl(Button);
  Button->SetEnabled(false);
  EXPECT_FALSE(Button->Enabled());
  Button->SetEnabled(true);
  EXPECT_TRUE(Button->Enabled());

  const std::string text =
      "object Holder: TForm\n"
      "  object A: TJvgSpeedButton\n    Control = B\n  end\n"
      "  object B: TJvgSpeedButton\n    Control = A\n  end\n"
      "end\n";
  gui::TForm* holder = ReadFormText(text);
  rtl::TFinally freed([&] { holder->Free(); });
  auto* a = static_cast<TJvgSpeedButton*>(holder->FindComponent("A"));
  auto* b = static_cast<TJvgSpeedButton*>(holder->FindComponent("B"));
  ASSERT_EQ(a->Control(), b);
  ASSERT_EQ(b->Control(), a);
  b->SetEnabled(false);
  EXPECT_FALSE(a->Enabled());
  EXPECT_FALSE(b->Enabled());
  a->SetEnabled(true);
  EXPECT_TRUE(a->Enabled());
  EXPECT_TRUE(b->Enabled());
}

TEST_F(JvgSpeedButtonTest, ModalResultReachesTheFormOnlyWhenSet) {
  int clicks = 0;
  struct TCounter : rtl::TObject {
    int* N;
    void OnClick(rtl::TObject*) { ++*N; }
  } counter;
  counter.N = &clicks;
  Button->SetOnClick(rtl::TNotifyEvent(&counter, &TCounter::OnClick));
  Form->SetModalResult(gui::mrNone);
  Button->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Form->ModalResult(), gui::mrNone);
  Button->SetModalResult(gui::mrCancel);
  Button->Click();
  EXPECT_EQ(Form->ModalResult(), gui::mrCancel);
}

}  // namespace
