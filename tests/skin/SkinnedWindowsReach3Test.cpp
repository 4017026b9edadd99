// Skinned forms' title buttons on their own frame and on a border window
// (what a user sees painted is what the mouse meets), and the child
// controls' adapter: makers registered for a kind, items removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

win::RECT WindowRectOf(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  return r;
}

class SkinnedTitleButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    win::display::Headless().InjectMouseMove(0, 0);
    Pump();
  }
  void TearDown() override {
    if (Form) Form->Free();
    Skin->SetExtendedBorders(false);
    win::display::Headless().InjectMouseMove(0, 0);
    Pump();
  }
  void Make(bool Bordered, gui::TBorderIcons Icons) {
    if (Form) Form->Free();
    Skin->SetExtendedBorders(Bordered);
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBorderStyle(gui::bsSizeable);
    Form->SetBounds(200, 150, 400, 300);
    Form->SetBorderIcons(Icons);
    Form->HandleNeeded();
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
  }
  // The window that answers for the title buttons: the border window
  // where there is one, and where its image lies on the screen.
  win::HWND Answering() const {
    if (Provider->ExtBorder && Provider->ExtBorder->AForm) return Provider->ExtBorder->AForm->Handle();
    return Form->Handle();
  }
  win::LRESULT HitAtCentre(const win::RECT& R) const {
    const win::RECT w = WindowRectOf(Answering());
    const int x = w.left + (R.left + R.right) / 2, y = w.top + (R.top + R.bottom) / 2;
    // The border window answers the system HTOBJECT and keeps the code
    // its presses act on.
    if (Answering() != Form->Handle()) {
      rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(x, y), 0};
      return Provider->ExtBorder->BorderHitTest(m);
    }
    return win::SendMessageA(Answering(), win::WM_NCHITTEST, 0, win::MAKELPARAM(x, y));
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
};

// Each system button painted (close, maximize, minimize, help, from the
// right in that order, only those the border icons ask for) answers its
// own code at its middle, on a form's own frame and on a border window.
// A help button beside a minimize button without a maximize button
// answered as the minimize button: the buttons were counted by their
// place as if a maximize button always stood before the minimize one.
TEST_F(SkinnedTitleButtons, EachPaintedButtonAnswersItsOwnCodeAtItsMiddle) {
  using gui::biHelp, gui::biMaximize, gui::biMinimize, gui::biSystemMenu;
  const struct {
    const char* Name;
    gui::TBorderIcons Icons;
  } kSets[] = {
      {"help", {biSystemMenu, biHelp}},
      {"minimize and help", {biSystemMenu, biMinimize, biHelp}},
      {"maximize and help", {biSystemMenu, biMaximize, biHelp}},
      {"all", {biSystemMenu, biMinimize, biMaximize, biHelp}},
      {"minimize", {biSystemMenu, biMinimize}},
  };
  for (const bool bordered : {false, true})
    for (const auto& set : kSets) {
      SCOPED_TRACE(std::string(set.Name) + (bordered ? ", border window" : ", own frame"));
      Make(bordered, set.Icons);
      ASSERT_EQ(Provider->ExtBorder != nullptr, bordered);
      const struct {
        win::LRESULT Code;
        bool Shown;
      } kButtons[] = {{win::HTCLOSE, true},
                      {win::HTMAXBUTTON, set.Icons.Contains(biMaximize)},
                      {win::HTMINBUTTON, set.Icons.Contains(biMinimize)},
                      {win::HTHELP, set.Icons.Contains(biHelp)}};
      std::vector<win::RECT> placed;
      for (const auto& b : kButtons) {
        ASSERT_EQ(Provider->ShowsSystemButton(b.Code), b.Shown) << b.Code;
        if (!b.Shown) continue;
        const win::RECT r = Provider->ButtonByHitCode(b.Code)->Rect;
        ASSERT_LT(r.left, r.right) << b.Code;
        // Right to left in the order above.
        if (!placed.empty()) EXPECT_LE(r.right, placed.back().left) << b.Code;
        placed.push_back(r);
        EXPECT_EQ(HitAtCentre(r), b.Code) << b.Code;
      }
    }
}

// ---------------------------------------------------------------- the child controls' adapter

class ChildAdapters : public ::testing::Test {
 protected:
  void SetUp() override {
    Skin->ThirdParty()->SetByIndex(skin::tpEdit, "TEdit");
    Skin->UpdateThirdPartyLists(false);
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(60, 60, 400, 300);
    for (int i = 0; i < 2; ++i) {
      Edits[i] = rtl::Create<gui::TEdit>(Form);
      Edits[i]->SetParent(Form);
      Edits[i]->SetBounds(10, 10 + 40 * i, 120, 24);
    }
  }
  void TearDown() override { Form->Free(); }
  void Skinned() {
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
  }
  skin::TacAdapterItem* ItemOf(gui::TWinControl* Control) const {
    for (rtl::Integer i = 0; i < Provider->Adapter->Count(); ++i)
      if (Provider->Adapter->GetItem(i)->Control == Control) return Provider->Adapter->GetItem(i);
    return nullptr;
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  gui::TEdit* Edits[2]{};
  TsSkinProvider* Provider = nullptr;
};

// A maker registered for a kind makes the adapters of that kind's
// controls; the speed buttons' kind (their painter is no window adapter)
// and kinds out of range take none.
TEST_F(ChildAdapters, AMakerRegisteredForAKindMakesItsControlsAdapters) {
  static int made = 0;
  static skin::TThirdPartyAdapterMaker standard = nullptr;
  standard = skin::ThirdPartyAdapterMaker(skin::tpEdit);
  ASSERT_NE(standard, nullptr);
  rtl::TFinally restore([] { skin::SetThirdPartyAdapterMaker(skin::tpEdit, standard); });
  const skin::TThirdPartyAdapterMaker counting = [](gui::TWinControl* Control, const std::string& Section,
                                                    skin::TsSkinManager* Manager, skin::TsCommonData* Data) {
    ++made;
    return standard(Control, Section, Manager, Data);
  };
  made = 0;
  skin::SetThirdPartyAdapterMaker(skin::tpEdit, counting);
  EXPECT_EQ(skin::ThirdPartyAdapterMaker(skin::tpEdit), counting);
  for (const rtl::Integer refused : {rtl::Integer(skin::tpSpeedButton), rtl::Integer(-1), skin::ThirdPartyKinds}) {
    const skin::TThirdPartyAdapterMaker before = skin::ThirdPartyAdapterMaker(refused);
    skin::SetThirdPartyAdapterMaker(refused, counting);
    EXPECT_EQ(skin::ThirdPartyAdapterMaker(refused), before) << refused;
  }
  Skinned();
  EXPECT_EQ(made, 2);
  for (gui::TEdit* edit : Edits) {
    ASSERT_NE(skin::GetAdapterOfWindow(edit->Handle()), nullptr);
    EXPECT_EQ(skin::GetAdapterOfWindow(edit->Handle()), ItemOf(edit)->ScrollWnd);
  }
}

// An item removed by its index goes with its control's adapter; the other
// control keeps its own, and an index out of range removes nothing.
TEST_F(ChildAdapters, AnItemRemovedByItsIndexTakesItsAdapterAlong) {
  Skinned();
  skin::TacCtrlAdapter* adapter = Provider->Adapter;
  ASSERT_EQ(adapter->Count(), 2);
  for (const rtl::Integer outside : {rtl::Integer(-1), rtl::Integer(2)}) adapter->RemoveItem(outside);
  ASSERT_EQ(adapter->Count(), 2);
  const rtl::Integer first = adapter->GetItem(0)->Control == Edits[0] ? 0 : 1;
  adapter->RemoveItem(first);
  EXPECT_EQ(adapter->Count(), 1);
  EXPECT_EQ(ItemOf(Edits[0]), nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(Edits[0]->Handle()), nullptr);
  ASSERT_NE(ItemOf(Edits[1]), nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(Edits[1]->Handle()), ItemOf(Edits[1])->ScrollWnd);
}

}  // namespace
