// Controls that reach a skinned form after it was first walked: a button
// added to a shown form, one added while the form is hidden, and the
// controls of a tab page first shown by a click on its tab each get their
// adapter.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

// Builds a hidden form with a skin provider, changes its controls at different moments, and checks
// which adapter class each control's window ends up with. The constructor limits the adapted kinds
// to buttons and edits before the provider exists. Each test then shows the form, pumps messages
// and reads the adapter back by window handle.
class LateControls : public ::testing::Test {
 protected:
  LateControls() {
    // Every kind is overwritten first, so only the two class names set below remain in the lists.
    for (rtl::Integer i = 0; i < skin::ThirdPartyKinds; ++i) Skin->ThirdParty()->SetByIndex(i, "-");
    Skin->ThirdParty()->SetByIndex(skin::tpButton, "TButton");
    Skin->ThirdParty()->SetByIndex(skin::tpEdit, "TEdit");
    Skin->UpdateThirdPartyLists(false);
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(60, 60, 400, 300);
    Provider = rtl::Create<skin::TsSkinProvider>(Form);
  }
  // Runs before the members are destroyed, so the skin manager is still there while the form and
  // the provider it owns go away.
  ~LateControls() override { Form->Free(); }

  void Pump() {
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  }

  template <class T>
  T* Add(gui::TWinControl* Parent, rtl::Integer Top) {
    // The form owns the control whatever its parent, so freeing the form frees it too.
    T* control = rtl::Create<T>(Form);
    control->SetBounds(10, Top, 100, 24);
    control->SetParent(Parent);
    return control;
  }

  static std::string AdapterClass(gui::TWinControl* Control) {
    // Asked first because reading Handle would create the window; the text also tells a missing
    // window from a missing adapter, which gives an empty string.
    if (!Control->HandleAllocated()) return "(no window)";
    skin::TacMainWnd* adapter = skin::GetAdapterOfWindow(Control->Handle());
    return adapter ? adapter->ClassName() : "";
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  skin::TsSkinProvider* Provider = nullptr;
};

TEST_F(LateControls, AButtonAddedToAShownFormIsSkinned) {
  Form->Show();
  Pump();
  auto* button = Add<gui::TButton>(Form, 10);
  Pump();
  EXPECT_EQ(AdapterClass(button), "TacBtnWnd");
}

TEST_F(LateControls, AButtonAddedWhileTheFormIsHiddenIsSkinnedWhenItShows) {
  Form->Show();
  Pump();
  Form->Hide();
  Pump();
  auto* button = Add<gui::TButton>(Form, 10);
  // No messages are pumped between adding the button and this call.
  Form->Show();
  Pump();
  EXPECT_EQ(AdapterClass(button), "TacBtnWnd");
}

TEST_F(LateControls, TheControlsOfATabPageShownByItsTabAreSkinned) {
  auto* pages = Add<gui::TPageControl>(Form, 40);
  // Replaces the 100 by 24 size from Add, which would leave no room for a page.
  pages->SetBounds(10, 40, 360, 200);
  auto* first = rtl::Create<gui::TTabSheet>(Form);
  first->SetCaption("First");
  first->SetPageControl(pages);
  auto* second = rtl::Create<gui::TTabSheet>(Form);
  second->SetCaption("Second");
  second->SetPageControl(pages);
  pages->SetActivePage(first);
  auto* onFirst = Add<gui::TEdit>(first, 10);
  auto* onSecond = Add<gui::TEdit>(second, 10);
  Form->Show();
  Pump();
  EXPECT_EQ(AdapterClass(onFirst), "TacEditWnd");
  // A click on the second tab shows its page.
  win::RECT tab{};
  // Item 1 is the second tab, as indexes start at 0.
  ASSERT_TRUE(win::SendMessageA(pages->Handle(), win::TCM_GETITEMRECT, 1, win::LPARAM(&tab)));
  win::POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
  // The tab's rectangle is in client coordinates, while the click is injected at a screen
  // position.
  win::ClientToScreen(pages->Handle(), &at);
  win::display::Headless().InjectClick(at.x, at.y);
  Pump();
  // Without the page change, the adapter check below would say nothing about the click.
  ASSERT_EQ(pages->ActivePage(), second);
  EXPECT_EQ(AdapterClass(onSecond), "TacEditWnd");
}

}  // namespace
