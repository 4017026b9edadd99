// The framework's tool bar skinned on the headless display with the default
// skin: the adapter paints through the bar's custom-draw events, a button
// that is down shows its caption a pixel right and down, a disabled one is
// faded over the bar, and the events go back when the skin goes.
#include "skin/windows/acToolBarWnd.h"

#include <gtest/gtest.h>

#include "platform/framework/ComCtrls.h"
#include "skin/engine/sCommonData.h"
#include "support/ExternalTool.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;
using skintest::TBox;

class ToolBarAdapterTest : public skintest::AdapterTest {
 protected:
  gui::TToolBar* AddBar() {
    auto* bar = Form.Add<gui::TToolBar>(nullptr, "", 0, 0, 300, 36);
    bar->SetShowCaptions(true);
    bar->SetButtonWidth(70);
    bar->SetButtonHeight(30);
    for (int i = 0; i < 3; ++i) {
      auto* button = rtl::Create<gui::TToolButton>(Form.Form);
      button->SetParent(bar);
      button->SetCaption("Split");
    }
    return bar;
  }
};

TEST_F(ToolBarAdapterTest, ButtonsPaintedFromTheSkin) {
  gui::TToolBar* bar = AddBar();
  ASSERT_EQ(bar->ButtonCount(), 3);
  bar->Buttons(1)->SetStyle(gui::tbsCheck);
  bar->Buttons(1)->SetDown(true);
  bar->Buttons(2)->SetEnabled(false);
  auto plain = skintest::Print(bar->Handle());
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  EXPECT_EQ(adapted.Data->SkinSection(), "TOOLBAR");
  EXPECT_TRUE(bool(bar->OnAdvancedCustomDraw()));
  auto image = skintest::Print(bar->Handle());
  const auto box = [&](gui::TBitmap* Image, int i) {
    gui::TToolButton* b = bar->Buttons(i);
    // Inside the button's border.
    return skintest::DarkBox(Image, {b->Left() + 3, b->Top() + 3, b->Left() + b->Width() - 3, b->Top() + b->Height() - 3},
                             0x70);
  };
  // The faces differ from the plain bar's.
  gui::TToolButton* first = bar->Buttons(0);
  int differs = 0;
  for (int x = first->Left(); x < first->Left() + first->Width(); ++x)
    differs += At(image.get(), x, first->Top() + 2) != At(plain.get(), x, first->Top() + 2);
  EXPECT_GT(differs, 0);
  // A caption in each enabled button (the pressed one in the hot font
  // colour), the one that is down a pixel right and down.
  const TBox up = box(image.get(), 0), down = box(image.get(), 1);
  ASSERT_FALSE(up.Empty());
  ASSERT_FALSE(down.Empty());
  EXPECT_EQ(down.Left - bar->Buttons(1)->Left(), up.Left - first->Left() + 1);
  EXPECT_EQ(down.Top, up.Top + 1);
  // The disabled button's caption is faded: no ink as dark as the others'.
  EXPECT_TRUE(box(image.get(), 2).Empty());
  // The skin goes: the bar's events go too.
  skin::SendSkinCommand(bar->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
  EXPECT_FALSE(bool(bar->OnAdvancedCustomDraw()));
  EXPECT_FALSE(bool(bar->OnAdvancedCustomDrawButton()));
}

// A see-through button shows the bar under it: over a bar whose colour
// changes from left to right, each button's face has the bar's colour of
// its own columns.
TEST_F(ToolBarAdapterTest, SeeThroughButtonsShowTheBarUnderThem) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"TOOLBAR", "GRADIENTPERCENT=100\nGRADIENTDATA=255;16711680;100;1;0"}});
  // The only manager, and so the default one.
  Skin.reset();
  Skin = skintest::LoadSkin(folder.Path(), "Default");
  gui::TToolBar* bar = AddBar();
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  auto image = skintest::Print(bar->Handle());
  for (int i = 0; i < bar->ButtonCount(); ++i) {
    gui::TToolButton* b = bar->Buttons(i);
    // Inside the border, above the caption; and the bar below the buttons.
    const int x = b->Left() + 4;
    EXPECT_EQ(At(image.get(), x, b->Top() + 4) & 0xFFFFFF, At(image.get(), x, image->Height() - 2) & 0xFFFFFF) << i;
  }
}

}  // namespace
