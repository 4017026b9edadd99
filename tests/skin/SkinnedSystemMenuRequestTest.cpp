// The system menu of a skinned form asked for from the keyboard (Alt and
// Space) or by a click on the title icon: the skinned menu opens once,
// under the icon.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/sSkinProvider.h"
#include "skin/windows/sSystemMenu.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

class SkinnedSystemMenuRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBorderStyle(gui::bsSizeable);
    Form->SetBounds(200, 150, 300, 200);
    Form->HandleNeeded();
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    win::SetForegroundWindow(Form->Handle());
    Pump();
  }
  void TearDown() override {
    win::display::Headless().SetShowHook(nullptr);
    if (Form) Form->Free();
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
};

// Alt and Space, or a click on the title icon, opens the skinned system
// menu once, under the icon: every menu window shown is counted and closed
// with Escape, and the skinned one tells its popping up. The platform's
// own window menu came first (the form had had WS_SYSMENU, and the copy
// of the menu made then was shown), the skinned one after it.
TEST_F(SkinnedSystemMenuRequest, AltSpaceOrTheIconOpensTheSkinnedMenuOnceUnderTheIcon) {
  struct TPopups : rtl::TObject {
    void Popup(rtl::TObject*) { ++Count; }
    int Count = 0;
  } popups;
  ASSERT_NE(Provider->SkinnedSysMenu, nullptr);
  Provider->SkinnedSysMenu->SetOnPopup(rtl::TNotifyEvent(&popups, &TPopups::Popup));
  skintest::TMenusShown menus;
  auto& screen = win::display::Headless();
  win::POINT o{};
  Provider->FormScreenOrigin(o);
  win::RECT icon{};
  Provider->TitleIconRect(icon);
  const int height = icon.bottom - icon.top;
  const win::POINT iconMiddle{o.x + (icon.left + icon.right) / 2, o.y + (icon.top + icon.bottom) / 2};
  ASSERT_EQ(win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(iconMiddle.x, iconMiddle.y)),
            win::HTSYSMENU);
  const int below = o.y + Provider->SysFrameWidth() + Form->BorderWidth() + height;
  const struct {
    const char* Name;
    std::function<void()> Ask;
    int Top;
  } kWays[] = {
      {"Alt+Space",
       [&] {
         screen.InjectKeyDown(win::VK_MENU);
         screen.InjectKey(win::VK_SPACE);
         screen.InjectKeyUp(win::VK_MENU);
       },
       below},
      {"the icon clicked", [&] { screen.InjectClick(iconMiddle.x, iconMiddle.y); }, below + Provider->SysFrameWidth()},
  };
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.Name);
    skintest::RunFor(600);
    popups.Count = menus.Count = 0;
    way.Ask();
    Pump();
    EXPECT_EQ(popups.Count, 1);
    EXPECT_EQ(menus.Count, 1) << "one menu for one request";
    EXPECT_EQ(menus.First.left, o.x + Provider->FrameWidth());
    EXPECT_EQ(menus.First.top, way.Top);
  }
}

}  // namespace
