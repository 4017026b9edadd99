// The control adapter of a skinned form on the headless display with the
// default skin: which adapter each class name gets (exact names, lists in
// index order, speed buttons only through their own list), the controls
// never adapted, the provider's OnSkinItem veto and section, labels made
// transparent in the skin's font colour, one item however often the form
// is walked, a recreated window adapted again, a control added to the
// shown form looking as one the form was made with, and the skin's removal
// giving every control back, and a control freed by its own handlers while
// its adapter is made.
#include "skin/windows/acCtrlAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Painting.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acButtonWnd.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skin::TsSkinProvider;

class CtrlAdapterTest : public ::testing::Test {
 protected:
  CtrlAdapterTest() {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(60, 60, 400, 300);
    // Every list empty but for what a test names.
    for (rtl::Integer i = 0; i < skin::ThirdPartyKinds; ++i) SetList(i, "-");
  }
  ~CtrlAdapterTest() override { Form->Free(); }

  void SetList(rtl::Integer Kind, const std::string& Text) {
    Skin->ThirdParty()->SetByIndex(Kind, Text);
    Skin->UpdateThirdPartyLists(false);
  }

  template <class T>
  T* Add(gui::TWinControl* Parent, rtl::Integer Left, rtl::Integer Top, rtl::Integer Width = 80,
         rtl::Integer Height = 24) {
    T* control = rtl::Create<T>(Form);
    control->SetParent(Parent ? Parent : Form);
    control->SetBounds(Left, Top, Width, Height);
    return control;
  }

  // The provider made, then the form shown: its first frame painting
  // adapts the children.
  TsSkinProvider* Skinned() {
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
    return Provider;
  }

  static std::string AdapterClass(gui::TWinControl* Control) {
    skin::TacMainWnd* adapter = skin::GetAdapterOfWindow(Control->Handle());
    return adapter ? adapter->ClassName() : "";
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
};

TEST_F(CtrlAdapterTest, ClassNamesChooseTheAdapter) {
  using namespace skin;
  struct TCase {
    const char* Name;
    std::vector<std::pair<rtl::Integer, const char*>> Lists;
    int Control;  // 0 edit, 1 button, 2 check box, 3 combo box, 4 panel
    const char* Adapter;
  } cases[] = {
      {"edit", {{tpEdit, "TEdit"}}, 0, "TacEditWnd"},
      {"button", {{tpButton, "TButton"}}, 1, "TacBtnWnd"},
      {"other letter case", {{tpButton, "tbutton"}}, 1, ""},
      {"check box", {{tpCheckBox, "TCheckBox"}}, 2, "TacCheckBoxWnd"},
      {"combo box", {{tpComboBox, "TComboBox"}}, 3, "TacComboBoxWnd"},
      {"panel", {{tpPanel, "TPanel"}}, 4, "TacPanelWnd"},
      {"lower index first", {{tpCheckBox, "TButton"}, {tpButton, "TMemo\nTButton"}}, 1, "TacBtnWnd"},
      {"speed-button list only", {{tpSpeedButton, "TEdit"}}, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    gui::TForm* form = Form;
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(60, 60, 400, 300);
    for (rtl::Integer i = 0; i < ThirdPartyKinds; ++i) SetList(i, "-");
    for (const auto& [kind, text] : c.Lists) SetList(kind, text);
    gui::TWinControl* controls[] = {Add<gui::TEdit>(nullptr, 10, 10), Add<gui::TButton>(nullptr, 10, 40),
                                    Add<gui::TCheckBox>(nullptr, 10, 70), Add<gui::TComboBox>(nullptr, 10, 100),
                                    Add<gui::TPanel>(nullptr, 10, 130, 120, 60)};
    Skinned();
    EXPECT_EQ(AdapterClass(controls[c.Control]), c.Adapter);
    EXPECT_EQ(Provider->Adapter->Count(), *c.Adapter ? 1 : 0);
    Form->Free();
    Form = form;
  }
}

TEST_F(CtrlAdapterTest, ControlsNeverAdapted) {
  SetList(skin::tpEdit, "TEdit");
  auto* own = Add<gui::TEdit>(nullptr, 10, 10);
  own->SetTag(-98);
  auto* edit = Add<gui::TEdit>(nullptr, 10, 40);
  Skinned();
  EXPECT_EQ(AdapterClass(own), "");
  EXPECT_EQ(AdapterClass(edit), "TacEditWnd");
  // A control skinned already (it answers command 7) gets no second one.
  ASSERT_EQ(Provider->Adapter->Count(), 1);
  Provider->Adapter->AddNewItem(edit, "");
  EXPECT_EQ(Provider->Adapter->Count(), 1);
  EXPECT_FALSE(Provider->Adapter->IsControlSupported(edit));
}

struct TSkinItemHandler : rtl::TObject {
  void Call(rtl::TComponent* Control, bool& CanBeAdded, std::string& Section) {
    Asked.push_back(Control->Name());
    if (Control->Name() == "Vetoed") CanBeAdded = false;
    if (Control->Name() == "Sectioned") Section = "PANEL_LOW";
    if (Control->Name() == "Speed") Section = "PANEL_LOW";
  }
  std::vector<std::string> Asked;
};

// A speed button whose painter let go of it at the skin's removal gets a
// new painter when it is added again (the adding walk drops such items
// first; a direct add keeps the item): the old one is freed and the
// button's window method is the new one's.
TEST_F(CtrlAdapterTest, ASpeedButtonWhosePainterLetGoIsHookedAgain) {
  SetList(skin::tpSpeedButton, "TSpeedButton");
  auto* speed = Add<gui::TSpeedButton>(nullptr, 10, 70);
  Skinned();
  ASSERT_NE(Provider->Adapter, nullptr);
  ASSERT_EQ(Provider->Adapter->GraphCount(), 1);
  skin::TacGraphItem* item = Provider->Adapter->GetGraphItem(0);
  ASSERT_NE(item->Handler, nullptr);
  const rtl::TObjectWatch oldHandler(item->Handler);
  rtl::TMessage removed{};
  skin::MakeCommandMessage(skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinRemoved),
                           win::LPARAM(Skin.get()), removed);
  speed->WindowProc()(removed);
  ASSERT_TRUE(oldHandler.Alive());
  EXPECT_TRUE(item->Handler->Destroyed);
  Provider->Adapter->AddGraphItem(speed);
  ASSERT_EQ(Provider->Adapter->GraphCount(), 1);
  ASSERT_EQ(Provider->Adapter->GetGraphItem(0), item);
  EXPECT_FALSE(oldHandler.Alive());
  ASSERT_NE(item->Handler, nullptr);
  EXPECT_FALSE(item->Handler->Destroyed);
  // The new painter answers the button's messages: another removal reaches it.
  speed->WindowProc()(removed);
  EXPECT_TRUE(item->Handler->Destroyed);
}

TEST_F(CtrlAdapterTest, OnSkinItemVetoesAndChoosesTheSection) {
  SetList(skin::tpEdit, "TEdit");
  SetList(skin::tpSpeedButton, "TSpeedButton");
  auto* vetoed = Add<gui::TEdit>(nullptr, 10, 10);
  vetoed->SetName("Vetoed");
  auto* sectioned = Add<gui::TEdit>(nullptr, 10, 40);
  sectioned->SetName("Sectioned");
  auto* speed = Add<gui::TSpeedButton>(nullptr, 10, 70);
  speed->SetName("Speed");
  speed->SetFlat(true);
  auto* plain = Add<gui::TSpeedButton>(nullptr, 100, 70);
  TSkinItemHandler handler;
  // The handler is in place before the controls are adapted.
  Skin->SetSkinningRules({skin::srStdForms, skin::srStdDialogs});
  Skinned();
  ASSERT_NE(Provider->Adapter, nullptr);
  EXPECT_EQ(Provider->Adapter->Count(), 0);
  Provider->SetOnSkinItem(skin::TAddItemEvent(&handler, &TSkinItemHandler::Call));
  Skin->SetSkinningRules({skin::srStdForms, skin::srStdDialogs, skin::srThirdParty});
  Provider->Adapter->AddAllItems(nullptr);
  EXPECT_EQ(AdapterClass(vetoed), "");
  ASSERT_EQ(AdapterClass(sectioned), "TacEditWnd");
  EXPECT_EQ(skin::GetAdapterOfWindow(sectioned->Handle())->CommonData->SkinSection(), "PANEL_LOW");
  // Speed buttons: a flat one always "SPEEDBUTTON_SMALL", whatever the
  // handler said; the others "SPEEDBUTTON".
  ASSERT_EQ(Provider->Adapter->GraphCount(), 2);
  for (rtl::Integer i = 0; i < 2; ++i) {
    skin::TacGraphItem* item = Provider->Adapter->GetGraphItem(i);
    EXPECT_EQ(item->CommonData->SkinSection(), item->Control == speed ? "SPEEDBUTTON_SMALL" : "SPEEDBUTTON");
    EXPECT_TRUE(item->Control == speed || item->Control == plain);
  }
}

TEST_F(CtrlAdapterTest, SpeedButtonsOnlyThroughTheirOwnList) {
  SetList(skin::tpButton, "TSpeedButton");
  Add<gui::TSpeedButton>(nullptr, 10, 10);
  Skinned();
  EXPECT_EQ(Provider->Adapter->GraphCount(), 1);
  SetList(skin::tpButton, "-");
  Provider->Adapter->RemoveAllItems();
  Provider->Adapter->AddAllItems(nullptr);
  EXPECT_EQ(Provider->Adapter->GraphCount(), 0);
}

// A speed button freed goes from the adapter with its painter: the next
// one made (which the heap may put where the first was: owned by the form
// or by nobody) is painted by a painter of its own.
TEST_F(CtrlAdapterTest, ASpeedButtonFreedTakesItsPainterAlong) {
  SetList(skin::tpSpeedButton, "TSpeedButton");
  Skinned();
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "owned by the form" : "owned by nobody");
    for (int round = 0; round < 3; ++round) {
      auto* speed = rtl::Create<gui::TSpeedButton>(owned ? Form : nullptr);
      speed->SetParent(Form);
      speed->SetBounds(10, 10, 80, 24);
      Provider->Adapter->AddAllItems(nullptr);
      ASSERT_EQ(Provider->Adapter->GraphCount(), 1) << "round " << round;
      skin::TacGraphItem* item = Provider->Adapter->GetGraphItem(0);
      EXPECT_EQ(item->Control, speed) << "round " << round;
      ASSERT_NE(item->Handler, nullptr);
      EXPECT_TRUE(speed->WindowProc() == win::TWndMethod(item->Handler, &skin::TacSpeedButtonHandler::WndProc))
          << "round " << round << ": the button is not painted by the skin";
      speed->Free();
      gui::Application->ProcessMessages();
      if (owned) EXPECT_EQ(Provider->Adapter->GraphCount(), 0) << "round " << round;
    }
  }
}

TEST_F(CtrlAdapterTest, LabelsTakeTheSkinsFontColourTransparently) {
  auto* label = Add<gui::TLabel>(nullptr, 10, 10);
  label->SetCaption("Input file");
  label->Font()->SetColor(gui::clRed);
  auto* panel = Add<gui::TPanel>(nullptr, 10, 40, 200, 80);
  auto* inner = Add<gui::TLabel>(panel, 10, 10);
  inner->SetCaption("Tile size");
  Skinned();
  for (gui::TLabel* l : {label, inner}) {
    EXPECT_EQ(l->Font()->Color(), gui::TColor(Skin->GetGlobalFontColor()));
    EXPECT_FALSE(l->ControlStyle().Contains(gui::csOpaque));
  }
}

TEST_F(CtrlAdapterTest, OneItemPerControlAndRecreatedWindowsAdaptedAgain) {
  SetList(skin::tpEdit, "TEdit");
  auto* edit = Add<gui::TEdit>(nullptr, 10, 10);
  Skinned();
  ASSERT_EQ(Provider->Adapter->Count(), 1);
  Provider->Adapter->AddAllItems(nullptr);
  Provider->Adapter->AddItem(edit);
  EXPECT_EQ(Provider->Adapter->Count(), 1);
  const win::HWND old = edit->Handle();
  skin::TacMainWnd* first = skin::GetAdapterOfWindow(old);
  ASSERT_NE(first, nullptr);
  edit->RecreateWnd();
  edit->HandleNeeded();
  // The form hears of the new window and walks its controls again (the old
  // item, its adapter unhooked, is gone by then).
  EXPECT_NE(edit->Handle(), old);
  Provider->Adapter->AddAllItems(nullptr);
  EXPECT_EQ(Provider->Adapter->Count(), 1);
  EXPECT_EQ(AdapterClass(edit), "TacEditWnd");
  EXPECT_EQ(Provider->Adapter->GetItem(0)->ScrollWnd->WndHandle, edit->Handle());
}

TEST_F(CtrlAdapterTest, RemovingTheSkinGivesTheControlsBack) {
  SetList(skin::tpEdit, "TEdit");
  SetList(skin::tpButton, "TButton");
  auto* edit = Add<gui::TEdit>(nullptr, 10, 10);
  edit->SetColor(gui::clYellow);
  auto* button = Add<gui::TButton>(nullptr, 10, 40);
  Skinned();
  win::UpdateWindow(Form->Handle());
  EXPECT_EQ(AdapterClass(edit), "TacEditWnd");
  EXPECT_EQ(AdapterClass(button), "TacBtnWnd");
  EXPECT_NE(edit->Color(), gui::clYellow);
  Skin->SetActive(false);
  EXPECT_EQ(Provider->Adapter, nullptr);
  EXPECT_EQ(AdapterClass(edit), "");
  EXPECT_EQ(AdapterClass(button), "");
  EXPECT_EQ(edit->Color(), gui::clYellow);
}

// Served until neither window waits for painting (the display's clock
// moves on while the loop waits).
void PaintedAll(std::initializer_list<win::HWND> Windows) {
  for (int turn = 0; turn < 100; ++turn) {
    bool pending = false;
    for (win::HWND w : Windows) pending |= win::GetUpdateRect(w, nullptr, false) != 0;
    if (!pending) return;
    skintest::RunFor(10);
  }
  ADD_FAILURE() << "the windows never got painted";
}

// An edit added to the shown form gets its adapter from the form's
// notification and looks on the screen as one the form was made with,
// focused and not.
TEST_F(CtrlAdapterTest, AControlAddedToTheShownFormLooksAsOneItWasMadeWith) {
  SetList(skin::tpEdit, "TEdit");
  SetList(skin::tpButton, "TButton");
  auto* made = Add<gui::TEdit>(nullptr, 10, 10, 120, 24);
  made->SetText("Tile");
  auto* button = Add<gui::TButton>(nullptr, 10, 200);
  Skinned();
  auto* added = rtl::Create<gui::TEdit>(Form);
  // Bounds before the parent: given after its window exists, the height
  // would not follow the font as the other's did.
  added->SetBounds(10, 60, 120, 24);
  added->SetParent(Form);
  added->SetText("Tile");
  ASSERT_EQ(AdapterClass(added), "TacEditWnd");
  ASSERT_EQ(added->Height(), made->Height());
  const auto Screen = [](gui::TWinControl* Control) {
    win::RECT r = skintest::WindowRect(Control->Handle()), read{};
    return win::display::Headless().ReadScreen(r, &read);
  };
  button->SetFocus();
  PaintedAll({made->Handle(), added->Handle()});
  EXPECT_TRUE(Screen(made) == Screen(added)) << "neither focused";
  made->SetFocus();
  PaintedAll({made->Handle(), added->Handle()});
  const std::vector<uint32_t> focused = Screen(made);
  added->SetFocus();
  PaintedAll({made->Handle(), added->Handle()});
  EXPECT_TRUE(focused == Screen(added)) << "focused";
}

// A control whose window method frees it when told its skin state changed
// (the adapter's making gives its skin state a section and tells it): the
// adapter is never hooked on the freed control, nor its skin state left
// naming it; the item goes, and no entry is left behind. One control of
// each adapter class that reads its control after it is made.
class TFreeOnSkinChange : public rtl::TObject {
 public:
  gui::TControl* Control = nullptr;
  win::TWndMethod Prev;
  int Freed = 0;
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == skin::SkinCommandMessage) {
      const auto command = skin::SkinCommandOf(Message.WParam);
      if (command == skin::scSkinRefresh || command == skin::scSkinRemoved) {
        ++Freed;
        Control->Free();
        return;
      }
    }
    Prev(Message);
  }
};

TEST_F(CtrlAdapterTest, AControlFreedWhileItsAdapterIsMadeIsNotHooked) {
  struct TCase {
    rtl::Integer Kind;
    const char* Class;
    gui::TWinControl* (*Make)(gui::TForm*);
  };
  const TCase cases[] = {
      {skin::tpButton, "TButton", [](gui::TForm* F) -> gui::TWinControl* { return rtl::Create<gui::TButton>(F); }},
      {skin::tpEdit, "TEdit", [](gui::TForm* F) -> gui::TWinControl* { return rtl::Create<gui::TEdit>(F); }},
      {skin::tpPanel, "TPanel", [](gui::TForm* F) -> gui::TWinControl* { return rtl::Create<gui::TPanel>(F); }},
      {skin::tpStatusBar, "TStatusBar",
       [](gui::TForm* F) -> gui::TWinControl* { return rtl::Create<gui::TStatusBar>(F); }},
      {skin::tpToolBar, "TToolBar", [](gui::TForm* F) -> gui::TWinControl* { return rtl::Create<gui::TToolBar>(F); }},
  };
  Skinned();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Class);
    SetList(c.Kind, c.Class);
    const size_t orphans = skin::OrphanedWindowEntries();
    const rtl::Integer items = Provider->Adapter->Count();
    gui::TWinControl* control = c.Make(Form);
    control->SetBounds(10, 10, 80, 24);
    rtl::TOwnedPtr<TFreeOnSkinChange> hook(rtl::Create<TFreeOnSkinChange>());
    hook->Control = control;
    hook->Prev = control->WindowProc();
    control->SetWindowProc(win::TWndMethod(hook.get(), &TFreeOnSkinChange::Proc));
    const rtl::TObjectWatch alive(control);
    // Its window is made on the shown form, which adapts it at once.
    control->SetParent(Form);
    if (alive.Alive()) control->HandleNeeded();
    ASSERT_FALSE(alive.Alive());
    EXPECT_EQ(hook->Freed, 1);
    ASSERT_NE(Provider->Adapter, nullptr);
    EXPECT_EQ(Provider->Adapter->Count(), items);
    EXPECT_EQ(skin::OrphanedWindowEntries(), orphans);
    SetList(c.Kind, "-");
  }
}

}  // namespace
