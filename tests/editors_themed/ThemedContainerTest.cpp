// The container and the edit frame under native style against the
// recording theme library: the themed border's colour and content
// rectangle, the theme's fill for a disabled container, no window region,
// the Edit part drawn around the client area, and themed edit buttons.
#include <gtest/gtest.h>

#include "editors/cxEditUtils.h"
#include "editors/foundation/cxContainer.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"

namespace {

using namespace editors;
using fdtest::TPixelBitmap;
using themetest::Fake;

class ThemedContainerTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Fake().Refused.clear();
    Fake().Active = true;
    win::SendMessageA(win::HWND_BROADCAST, win::WM_THEMECHANGED, 0, 0);
    FForm = NewForm("ThemedForm", {100, 100, 300, 200});
    FForm->Show();
    Settle();
    Fake().Clear();
  }
  void TearDown() override {
    FForm->Free();
    FoundationTest::TearDown();
  }
  gui::TForm* FForm = nullptr;
};

TEST_F(ThemedContainerTest, ANativeContainerTakesItsBorderFromTheTheme) {
  auto* box = rtl::Create<TcxContainer>(FForm);
  box->SetBounds(10, 10, 40, 20);
  box->Style()->LookAndFeel()->SetNativeStyle(true);
  box->Style()->SetBorderStyle(cbsSingle);
  box->SetParent(FForm);
  Settle();
  TcxContainerViewInfo* vi = box->ViewInfo();
  ASSERT_TRUE(vi->UseTheme);
  EXPECT_EQ(vi->ThemeClassIndex, tcEdit);
  EXPECT_EQ(vi->ThemePart, 1);
  EXPECT_EQ(vi->ThemeState, 1);
  EXPECT_EQ(vi->InnerRect, (TRect{2, 2, 38, 18}));
  // Drawn by the theme: no window region.
  win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(win::GetWindowRgn(box->Handle(), r), win::ERROR);
  win::DeleteObject(r);
  // The content rectangle in the fill colour, the band around it in the
  // combo box's border colour.
  TPixelBitmap bmp(40, 20);
  vi->Paint(bmp.Canvas());
  EXPECT_EQ(bmp.At(0, 0), themetest::kFakeBorderColor);
  EXPECT_EQ(bmp.At(2, 10), themetest::kFakeBorderColor);
  EXPECT_EQ(bmp.At(3, 3), fdtest::RGBOf(gui::clWindow));
  EXPECT_EQ(bmp.At(36, 16), fdtest::RGBOf(gui::clWindow));
  // Disabled, the fill comes from the theme for the disabled state.
  box->SetEnabled(false);
  Settle();
  EXPECT_EQ(vi->ThemeState, 4);
  EXPECT_EQ(vi->FillColor, TColor(themetest::kFakeFillColor));
}

TEST_F(ThemedContainerTest, TheThemedEditFrameAndButtons) {
  auto vi = rtl::CreateOwned<TcxCustomEditViewInfo>();
  vi->ControlRect = {0, 0, 40, 20};
  vi->InnerRect = vi->ClientArea = {2, 2, 38, 18};
  vi->UseTheme = true;
  vi->LineStyle = cbsSingle;
  vi->ThemeState = 5;
  vi->FillColor = gui::clWindow;
  TPixelBitmap bmp(40, 20);
  DrawEditFrame(bmp.Canvas(), vi.get(), true, 0);
  const auto drawn = Fake().Of("DrawThemeBackground");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].Class, u"Edit");
  EXPECT_EQ(drawn[0].Part, 1);
  EXPECT_EQ(drawn[0].State, 5);
  // The theme's content rectangle (3 in) is filled; the fake draws
  // nothing around it.
  EXPECT_EQ(bmp.At(3, 3), fdtest::RGBOf(gui::clWindow));
  EXPECT_EQ(bmp.At(1, 1), fdtest::kSentinel);

  // A native button: the push button's part and state, its width from the
  // theme's margins, and drawn by the theme with its content inside.
  vi->SetButtonCount(1);
  TcxEditButtonViewInfo* b = vi->ButtonsInfo[0];
  b->Bounds = b->VisibleBounds = {20, 2, 38, 18};
  b->Data.NativeStyle = true;
  b->Data.State = ebsHot;
  b->Data.Kind = bkEllipsis;
  UpdateButtonThemeState(b);
  EXPECT_EQ(b->Data.ThemePart, 1);
  EXPECT_EQ(b->Data.ThemeState, 2);
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->SetSize(10, 10);
  b->Glyph = glyph.get();
  b->Data.Kind = bkGlyph;
  EXPECT_EQ(EditButtonWidth(bmp.Canvas(), b), 10 + 2 * themetest::kFakeMargin);
  b->Data.Kind = bkEllipsis;
  Fake().Clear();
  vi->DrawButtons(bmp.Canvas());
  ASSERT_EQ(Fake().Of("DrawThemeBackground").size(), 1u);
  EXPECT_EQ(Fake().Of("DrawThemeBackground")[0].Class, u"Button");
  EXPECT_EQ(Fake().Of("DrawThemeBackground")[0].State, 2);
  // The dots inside the theme's content rectangle.
  bool dots = false;
  for (int y = 5; y < 15; ++y)
    for (int x = 23; x < 35; ++x) dots = dots || bmp.At(x, y) == fdtest::RGBOf(gui::clBtnText);
  EXPECT_TRUE(dots);
  // As a combo box's drop-down part, only the theme draws.
  b->Data.ComboBoxStyle = true;
  UpdateButtonThemeState(b);
  Fake().Clear();
  bmp.Fill(fdtest::kSentinel);
  vi->DrawButtons(bmp.Canvas());
  ASSERT_EQ(Fake().Of("DrawThemeBackground").size(), 1u);
  EXPECT_EQ(Fake().Of("DrawThemeBackground")[0].Class, u"ComboBox");
  for (int y = 2; y < 18; ++y)
    for (int x = 20; x < 38; ++x) ASSERT_EQ(bmp.At(x, y), fdtest::kSentinel) << x << "," << y;
}

}  // namespace
