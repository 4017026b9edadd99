// Adapters whose window is destroyed and made again while they handle one
// of its messages, on a skinned form with the default skin: a control of
// every adapter kind whose OnEnter recreates its window (inside the
// adapter's WM_SETFOCUS) ends with an adapter on its new window and none
// on the old, also when the program chained its own window method after
// the skin's (so the adapter cannot give the method back when the old
// window goes); the form's items serve the new window, and the control
// paints and answers afterwards.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

// Recreates the window of the control it is the OnEnter of, once.
struct TRecreateOnEnter : rtl::TObject {
  void Enter(rtl::TObject* Sender) {
    if (++Entered == 1) static_cast<gui::TWinControl*>(Sender)->RecreateWnd();
  }
  int Entered = 0;
};

// A program's own window method, chained after the skin's.
struct TChainedMethod : rtl::TObject {
  void Proc(rtl::TMessage& Message) {
    ++Messages;
    Previous(Message);
  }
  win::TWndMethod Previous;
  int Messages = 0;
};

// Every item of the form's control adapter serves a live window; the
// number of them that adapt the control.
int ItemsOf(skin::TacCtrlAdapter* Adapter, gui::TControl* Control) {
  int items = 0;
  for (rtl::Integer i = 0; i < Adapter->Count(); ++i) {
    skin::TacAdapterItem* item = Adapter->GetItem(i);
    EXPECT_NE(item->ScrollWnd, nullptr);
    if (!item->ScrollWnd) continue;
    EXPECT_TRUE(win::IsWindow(item->ScrollWnd->WndHandle));
    EXPECT_FALSE(item->ScrollWnd->Unhooked);
    if (Control && item->Control == Control) ++items;
  }
  return items;
}

template <class T>
gui::TWinControl* Make(gui::TForm* Form) {
  return rtl::Create<T>(Form);
}

// A framework control of each adapter kind, and the adapter it gets.
struct TAdaptedKind {
  const char* Name;
  rtl::Integer Kind;
  const char* ClassName;
  gui::TWinControl* (*Create)(gui::TForm*);
  const char* Adapter;
};
const TAdaptedKind kAdaptedKinds[] = {
    {"group box", skin::tpGroupBox, "TPanel", Make<gui::TPanel>, "TacGroupBoxWnd"},
    {"panel", skin::tpPanel, "TPanel", Make<gui::TPanel>, "TacPanelWnd"},
    {"check box", skin::tpCheckBox, "TCheckBox", Make<gui::TCheckBox>, "TacCheckBoxWnd"},
    {"button", skin::tpButton, "TButton", Make<gui::TButton>, "TacBtnWnd"},
    {"bit button", skin::tpBitBtn, "TBitBtn", Make<gui::TBitBtn>, "TacBitBtnWnd"},
    {"edit", skin::tpEdit, "TEdit", Make<gui::TEdit>, "TacEditWnd"},
    {"combo box", skin::tpComboBox, "TComboBox", Make<gui::TComboBox>, "TacComboBoxWnd"},
    {"list view", skin::tpListView, "TListView", Make<gui::TListView>, "TacListViewWnd"},
    {"tree view", skin::tpTreeView, "TTreeView", Make<gui::TTreeView>, "TacTreeViewWnd"},
    {"tab control", skin::tpTabControl, "TTabControl", Make<gui::TTabControl>, "TacTabControlWnd"},
    {"tool bar", skin::tpToolBar, "TToolBar", Make<gui::TToolBar>, "TacToolBarVCLWnd"},
    {"status bar", skin::tpStatusBar, "TStatusBar", Make<gui::TStatusBar>, "TacStatusBarWnd"},
};

// A form with the control of a kind, adapted by the form's skin alone, and
// an edit to take the focus from it.
struct TKindForm {
  gui::TForm* Form;
  gui::TEdit* Other;
  gui::TWinControl* Control;
};
TKindForm MakeKindForm(skin::TsSkinManager* Skin, const TAdaptedKind& Kind) {
  skintest::AdaptOnly(Skin, {{Kind.Kind, Kind.ClassName}});
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBounds(60, 60, 400, 300);
  auto* other = rtl::Create<gui::TEdit>(form);
  other->SetParent(form);
  other->SetBounds(10, 200, 80, 24);
  gui::TWinControl* control = Kind.Create(form);
  control->SetParent(form);
  control->SetBounds(10, 10, 160, 120);
  return {form, other, control};
}

TEST(AdapterRecreateTest, WindowRecreatedInsideItsFocusMessageIsAdaptedAgain) {
  using namespace skin;
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  for (const bool chained : {false, true}) {
    for (const TAdaptedKind& c : kAdaptedKinds) {
      SCOPED_TRACE(std::string(c.Name) + (chained ? ", chained" : ""));
      const TKindForm made = MakeKindForm(skin.get(), c);
      gui::TForm* form = made.Form;
      gui::TEdit* other = made.Other;
      gui::TWinControl* control = made.Control;
      rtl::TFinally freeForm([form] { form->Free(); });
      TRecreateOnEnter recreate;
      control->SetOnEnter(rtl::TNotifyEvent(&recreate, &TRecreateOnEnter::Enter));
      auto* provider = rtl::Create<TsSkinProvider>(form);
      form->Show();
      for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
      const win::HWND old = control->Handle();
      ASSERT_NE(GetAdapterOfWindow(old), nullptr);
      TChainedMethod chain;
      if (chained) {
        chain.Previous = control->WindowProc();
        control->SetWindowProc(win::TWndMethod(&chain, &TChainedMethod::Proc));
      }
      other->SetFocus();
      control->SetFocus();
      gui::Application->ProcessMessages();
      ASSERT_EQ(recreate.Entered, 1);
      const win::HWND now = control->Handle();
      ASSERT_NE(now, old);
      TacMainWnd* adapter = GetAdapterOfWindow(now);
      ASSERT_NE(adapter, nullptr);
      EXPECT_EQ(adapter->ClassName(), std::string(c.Adapter));
      EXPECT_EQ(adapter->WndHandle, now);
      EXPECT_EQ(ItemsOf(provider->Adapter, control), 1);
      // The control still paints and answers as a skinned one, through
      // the program's method when it chained one; and once the skin is
      // off it still paints and its messages still get through.
      win::RedrawWindow(now, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
      EXPECT_NE(win::SendMessageA(now, SkinCommandMessage, SkinCommandWParam(scIsSkinned), 0), 0);
      if (chained) EXPECT_GT(chain.Messages, 0);
      skin->SetActive(false);
      EXPECT_EQ(GetAdapterOfWindow(now), nullptr);
      win::RedrawWindow(now, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
      control->Perform(win::WM_SETTEXT, 0, win::LPARAM("after"));
      if (chained) control->SetWindowProc(chain.Previous);
      control->SetOnEnter({});
      skin->SetActive(true);
    }
  }
}

}  // namespace

namespace {

// A control moved from a skinned form to a plain one whose window is made
// again there; once the skinned form's walk forgets it,
// nothing of the adapter it had is called any more (a tool bar's
// custom-draw events were left on the freed adapter).
TEST(AdapterRecreateTest, ControlMovedToAPlainFormForgetsItsAdapter) {
  using namespace skin;
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  for (rtl::Integer i = 0; i < ThirdPartyKinds; ++i)
    skin->ThirdParty()->SetByIndex(i, i == tpToolBar ? "TToolBar" : i == tpStatusBar ? "TStatusBar" : "-");
  skin->UpdateThirdPartyLists(false);
  auto* skinned = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeSkinned([skinned] { skinned->Free(); });
  skinned->SetBounds(60, 60, 400, 300);
  auto* plain = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freePlain([plain] { plain->Free(); });
  plain->SetBounds(500, 60, 400, 300);
  // Owned by the plain form: the skinned form's walk reaches them only
  // while they are its children.
  auto* bar = rtl::Create<gui::TToolBar>(plain);
  bar->SetParent(skinned);
  auto* button = rtl::Create<gui::TToolButton>(plain);
  button->SetParent(bar);
  auto* status = rtl::Create<gui::TStatusBar>(plain);
  status->SetParent(skinned);
  auto* provider = rtl::Create<TsSkinProvider>(skinned);
  skinned->Show();
  plain->Show();
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  ASSERT_NE(GetAdapterOfWindow(bar->Handle()), nullptr);
  ASSERT_NE(GetAdapterOfWindow(status->Handle()), nullptr);
  for (gui::TWinControl* control : {static_cast<gui::TWinControl*>(bar), static_cast<gui::TWinControl*>(status)}) {
    control->SetParent(plain);
    control->RecreateWnd();
    control->HandleNeeded();
  }
  provider->Adapter->AddAllItems(nullptr);
  EXPECT_EQ(provider->Adapter->Count(), 0);
  EXPECT_EQ(GetAdapterOfWindow(bar->Handle()), nullptr);
  EXPECT_FALSE(bar->OnAdvancedCustomDraw());
  EXPECT_FALSE(bar->OnAdvancedCustomDrawButton());
  win::RedrawWindow(plain->Handle(), nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
}

}  // namespace

namespace {

// A form with a skin provider and a list view in report view, with rows
// enough for a scroll bar: fitting it repaints the list's frame.
struct TListForm {
  TListForm() {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(60, 60, 400, 300);
    Provider = rtl::Create<skin::TsSkinProvider>(Form);
    List = rtl::Create<gui::TListView>(Form);
    List->SetParent(Form);
    List->SetBounds(10, 10, 160, 120);
    List->SetViewStyle(gui::vsReport);
    List->Columns()->Add()->SetCaption("Name");
    for (int i = 0; i < 20; ++i) List->Items()->Add()->SetCaption("Row");
  }
  ~TListForm() { Form->Free(); }
  TListForm(const TListForm&) = delete;
  TListForm& operator=(const TListForm&) = delete;
  gui::TForm* Form;
  skin::TsSkinProvider* Provider;
  gui::TListView* List;
};

// What a program may do to a control from its form's OnPaint; the skin runs
// that handler to paint the form's background while it makes the control's
// adapter.
enum class TPaintAction { Free, Recreate, Reparent };

struct TActOnFormPaint : rtl::TObject {
  void Paint(rtl::TObject*) {
    if (!Control || ++Painted > 1) return;
    WhileAdapting = skin::AdaptingControls;
    switch (Action) {
      case TPaintAction::Free:
        rtl::FreeAndNil(Control);
        break;
      case TPaintAction::Recreate:
        Control->RecreateWnd();
        break;
      case TPaintAction::Reparent:
        Control->SetParent(Holder);
        break;
    }
  }
  TPaintAction Action = TPaintAction::Free;
  gui::TWinControl* Control = nullptr;
  gui::TWinControl* Holder = nullptr;
  int Painted = 0;
  bool WhileAdapting = false;
};

// The adapter being made notices and stops; what is left is what a fresh
// walk would make: no item for a freed control, and an adapter on the
// control's window now, none on the one it had.
TEST(AdapterRecreateTest, ControlChangedByTheFormsPaintWhileItsAdapterIsMadeIsAdaptedAsItIsNow) {
  using namespace skin;
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::AdaptOnly(skin.get(), {{tpListView, "TListView"}});
  for (const auto& [name, action] : {std::pair{"freed", TPaintAction::Free},
                                     std::pair{"recreated", TPaintAction::Recreate},
                                     std::pair{"re-parented", TPaintAction::Reparent}}) {
    SCOPED_TRACE(name);
    TListForm made;
    gui::TForm* form = made.Form;
    TsSkinProvider* provider = made.Provider;
    gui::TListView* list = made.List;
    auto* holder = rtl::Create<gui::TPanel>(form);
    holder->SetParent(form);
    holder->SetBounds(200, 10, 180, 200);
    list->HandleNeeded();
    const win::HWND first = list->Handle();
    TActOnFormPaint act;
    act.Action = action;
    act.Control = list;
    act.Holder = holder;
    form->SetOnPaint(rtl::TNotifyEvent(&act, &TActOnFormPaint::Paint));
    rtl::TFinally unhandled([form] { form->SetOnPaint({}); });
    form->Show();
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
    ASSERT_TRUE(act.WhileAdapting);
    ASSERT_NE(provider->Adapter, nullptr);
    const int items = ItemsOf(provider->Adapter, act.Control);
    if (!act.Control) {
      EXPECT_EQ(provider->Adapter->Count(), 0);
      continue;
    }
    EXPECT_EQ(items, 1);
    if (action == TPaintAction::Recreate) EXPECT_NE(list->Handle(), first);
    TacMainWnd* adapter = GetAdapterOfWindow(list->Handle());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->WndHandle, list->Handle());
    EXPECT_NE(win::SendMessageA(list->Handle(), SkinCommandMessage, SkinCommandWParam(scIsSkinned), 0), 0);
  }
}

}  // namespace

namespace {

// Turns the skin off from the form's OnPaint, once armed.
struct TSkinOffOnFormPaint : rtl::TObject {
  void Paint(rtl::TObject*) {
    if (Armed) {
      Armed = false;
      Manager->SetActive(false);
    }
  }
  skin::TsSkinManager* Manager = nullptr;
  bool Armed = false;
};

// The skin turned off by the form's OnPaint while a control is adapted on
// its own (not in a walk of the form): the form's control adapter goes once
// that is done, leaving the control as it was; the skin back, it is adapted.
TEST(AdapterRecreateTest, SkinTurnedOffByTheFormsPaintWhileAControlIsAddedLeavesItAsItWas) {
  using namespace skin;
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::AdaptOnly(skin.get(), {});
  TListForm made;
  gui::TForm* form = made.Form;
  TsSkinProvider* provider = made.Provider;
  gui::TListView* list = made.List;
  form->Show();
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  ASSERT_NE(provider->Adapter, nullptr);
  EXPECT_EQ(GetAdapterOfWindow(list->Handle()), nullptr);
  skintest::AdaptOnly(skin.get(), {{tpListView, "TListView"}});
  TSkinOffOnFormPaint act;
  act.Manager = skin.get();
  form->SetOnPaint(rtl::TNotifyEvent(&act, &TSkinOffOnFormPaint::Paint));
  rtl::TFinally unhandled([form] { form->SetOnPaint({}); });
  provider->SkinData()->BgChanged = true;
  act.Armed = true;
  provider->Adapter->AddItem(list);
  ASSERT_FALSE(act.Armed);
  EXPECT_EQ(provider->Adapter, nullptr);
  EXPECT_EQ(GetAdapterOfWindow(list->Handle()), nullptr);
  skin->SetActive(true);
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  ASSERT_NE(provider->Adapter, nullptr);
  EXPECT_NE(GetAdapterOfWindow(list->Handle()), nullptr);
}

}  // namespace

namespace {

// Makes the window of the control whose handler it is again, once: at once
// (RecreateWnd and HandleNeeded), or left to be made when next needed.
struct TRemake : rtl::TObject {
  void Remake() {
    if (!Control || ++Remade > 1) return;
    Control->RecreateWnd();
    if (AtOnce) Control->HandleNeeded();
  }
  void Notify(rtl::TObject*) { Remake(); }
  void Mouse(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { Remake(); }
  gui::TWinControl* Control = nullptr;
  bool AtOnce = true;
  int Remade = 0;
};

// A control whose window is made again from any of its handlers (the focus
// coming or going, a click, the mouse coming or going, the form's paint),
// at once or later, ends adapted as a fresh control of its kind is, with
// one item; a walk of the form afterwards changes nothing.
TEST(AdapterRecreateTest, AWindowMadeAgainFromAnyHandlerIsAdaptedAsAFreshOne) {
  using namespace skin;
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  const char* const kTriggers[] = {"focus enter", "focus exit", "click", "mouse down", "mouse enter",
                                   "mouse leave", "form paint"};
  auto& display = win::display::Headless();
  std::set<std::string> raised;
  for (const TAdaptedKind& k : kAdaptedKinds)
    for (const char* trigger : kTriggers)
      for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(std::string(k.Name) + ", " + trigger + (atOnce ? ", at once" : ", later"));
        const TKindForm made = MakeKindForm(skin.get(), k);
        gui::TForm* form = made.Form;
        gui::TEdit* other = made.Other;
        gui::TWinControl* control = made.Control;
        rtl::TFinally freeForm([form] { form->Free(); });
        auto* provider = rtl::Create<TsSkinProvider>(form);
        TRemake remake;
        remake.Control = control;
        remake.AtOnce = atOnce;
        const std::string t = trigger;
        const rtl::TNotifyEvent notify(&remake, &TRemake::Notify);
        if (t == "focus enter") control->SetOnEnter(notify);
        if (t == "focus exit") control->SetOnExit(notify);
        if (t == "click") control->SetOnClick(notify);
        if (t == "mouse down") control->SetOnMouseDown(gui::TMouseEvent(&remake, &TRemake::Mouse));
        if (t == "mouse enter") control->SetOnMouseEnter(notify);
        if (t == "mouse leave") control->SetOnMouseLeave(notify);
        form->Show();
        for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
        const win::HWND old = control->Handle();
        ASSERT_NE(GetAdapterOfWindow(old), nullptr);
        if (t == "form paint") form->SetOnPaint(notify);
        const win::POINT inside = control->ClientToScreen({80, 60}), outside = other->ClientToScreen({40, 12});
        const auto pump = [] {
          for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
        };
        if (t == "focus enter" || t == "focus exit") {
          other->SetFocus();
          pump();
          control->SetFocus();
          pump();
          other->SetFocus();
        } else if (t == "form paint") {
          provider->SkinData()->BgChanged = true;
          win::RedrawWindow(form->Handle(), nullptr, nullptr,
                            win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        } else {
          display.InjectMouseMove(outside.x, outside.y);
          display.InjectMouseMove(inside.x, inside.y);
          display.InjectClick(inside.x, inside.y);
          display.InjectMouseMove(outside.x, outside.y);
        }
        for (int i = 0; i < 3; ++i) pump();
        form->SetOnPaint({});
        // Not every control raises every event (an edit's click places
        // its caret); each event is raised by some kind.
        if (remake.Remade == 0) continue;
        raised.insert(t);
        control->HandleNeeded();
        ASSERT_NE(control->Handle(), old);
        for (const bool walked : {false, true}) {
          SCOPED_TRACE(walked ? "after a walk of the form" : "before");
          if (walked) provider->Adapter->AddAllItems(nullptr);
          TacMainWnd* adapter = GetAdapterOfWindow(control->Handle());
          ASSERT_NE(adapter, nullptr);
          EXPECT_EQ(adapter->ClassName(), std::string(k.Adapter));
          EXPECT_EQ(adapter->WndHandle, control->Handle());
          EXPECT_EQ(ItemsOf(provider->Adapter, control), 1);
        }
      }
  EXPECT_EQ(raised.size(), std::size(kTriggers));
}

}  // namespace

namespace {

// Makes the window of the control it is the OnEnter and the OnExit of again
// at once, each handler once.
struct TRemakeOnEnterAndExit : rtl::TObject {
  void Enter(rtl::TObject*) { Remake(Entered); }
  void Exit(rtl::TObject*) { Remake(Exited); }
  void Remake(int& Count) {
    if (++Count > 1) return;
    Control->RecreateWnd();
    Control->HandleNeeded();
  }
  gui::TWinControl* Control = nullptr;
  int Entered = 0, Exited = 0;
};

// A group box whose window is made again from its OnEnter, and again from
// its OnExit while the first is being made (its focused window goes
// inside the first): the nested making ends adapted as a single one does,
// and no item holds a window that is gone.
TEST(AdapterRecreateTest, AGroupBoxMadeAgainInsideItsOwnRemakingEndsAdaptedOnce) {
  using namespace skin;
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  const TKindForm made = MakeKindForm(skin.get(), kAdaptedKinds[0]);
  gui::TForm* form = made.Form;
  gui::TWinControl* group = made.Control;
  rtl::TFinally freeForm([form] { form->Free(); });
  auto* provider = rtl::Create<TsSkinProvider>(form);
  TRemakeOnEnterAndExit remake;
  remake.Control = group;
  group->SetOnEnter(rtl::TNotifyEvent(&remake, &TRemakeOnEnterAndExit::Enter));
  group->SetOnExit(rtl::TNotifyEvent(&remake, &TRemakeOnEnterAndExit::Exit));
  form->Show();
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  const win::HWND old = group->Handle();
  ASSERT_NE(GetAdapterOfWindow(old), nullptr);
  group->SetFocus();
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  ASSERT_EQ(remake.Entered, 1);
  ASSERT_NE(group->Handle(), old);
  for (const bool walked : {false, true}) {
    SCOPED_TRACE(walked ? "after a walk of the form" : "before");
    if (walked) provider->Adapter->AddAllItems(nullptr);
    TacMainWnd* adapter = GetAdapterOfWindow(group->Handle());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->ClassName(), std::string("TacGroupBoxWnd"));
    EXPECT_EQ(adapter->WndHandle, group->Handle());
    EXPECT_EQ(ItemsOf(provider->Adapter, group), 1);
  }
}

}  // namespace

namespace {

// A control freed while its program's own window method is still chained
// after the skin's (so its adapter could not give the method back when the
// window went): its item goes, and nothing reads the freed control when the
// form's items are walked or told of a skin change.
TEST(AdapterRecreateTest, AControlFreedWithAMethodChainedAfterTheSkinsLeavesNoItem) {
  using namespace skin;
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  for (const TAdaptedKind& c : kAdaptedKinds) {
    SCOPED_TRACE(c.Name);
    const TKindForm made = MakeKindForm(skin.get(), c);
    gui::TForm* form = made.Form;
    gui::TWinControl* control = made.Control;
    rtl::TFinally freeForm([form] { form->Free(); });
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
    ASSERT_NE(GetAdapterOfWindow(control->Handle()), nullptr);
    TChainedMethod chain;
    chain.Previous = control->WindowProc();
    control->SetWindowProc(win::TWndMethod(&chain, &TChainedMethod::Proc));
    const rtl::Integer items = provider->Adapter->Count();
    control->Free();
    rtl::TMessage refresh{SkinCommandMessage, SkinCommandWParam(scSkinRefresh), win::LPARAM(skin.get()), 0};
    provider->Adapter->Broadcast(refresh);
    provider->Adapter->AddAllItems(nullptr);
    EXPECT_EQ(provider->Adapter->Count(), items - 1);
    ItemsOf(provider->Adapter, nullptr);
  }
}

}  // namespace
