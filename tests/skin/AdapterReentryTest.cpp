// Adapters whose control a handler frees while the adapter is inside one
// of its messages: the list view adapter's column header pressed when a
// procedure behind the adapter's frees the list. The adapter touches
// nothing of itself afterwards (the sanitizer stage reports any read of
// the freed adapter). And an adapter used again: a list view adapter whose
// skin went and came back.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acButtonWnd.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acEditWnd.h"
#include "skin/windows/acListWnd.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acSpinWnd.h"
#include "skin/windows/acTabWnd.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

class AdapterReentry : public ::testing::Test {
 protected:
  AdapterReentry() {
    skintest::AdaptOnly(Skin.get(), {{skin::tpListView, "TListView"}});
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(60, 60, 360, 260);
  }
  ~AdapterReentry() override { Form->Free(); }
  void Show() {
    rtl::Create<skin::TsSkinProvider>(Form);
    Form->Show();
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  }

  // A list view of no framework class, in report view with one column.
  win::HWND ForeignList() {
    const win::HWND wnd = win::CreateWindowExA(0, win::WC_LISTVIEWA, "",
                                               win::WS_CHILD | win::WS_VISIBLE | win::LVS_REPORT, 10, 10, 300, 180,
                                               Form->Handle(), nullptr, nullptr, nullptr);
    win::LVCOLUMNA column;
    column.mask = win::LVCF_TEXT | win::LVCF_WIDTH;
    std::string text = "Name";
    column.pszText = text.data();
    column.cx = 100;
    win::SendMessageA(wnd, win::LVM_INSERTCOLUMNA, 0, win::LPARAM(&column));
    return wnd;
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
};

// A program's own procedure of the header, in the chain behind the
// adapter's: once the header has handled a press, it frees the list, or
// the list's adapter and its window as a dialog's adapter frees those of
// its children.
struct THeaderChain {
  static win::LRESULT Proc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    const win::LRESULT result = win::CallWindowProcA(Prev, Wnd, Msg, WParam, LParam);
    if (Msg != win::WM_LBUTTONDOWN) return result;
    if (gui::TControl* list = std::exchange(List, nullptr)) list->Free();
    if (skin::TacMainWnd* adapter = std::exchange(Adapter, nullptr)) {
      const win::HWND wnd = adapter->WndHandle;
      skin::FreeAdapter(adapter);
      win::DestroyWindow(wnd);
    }
    return result;
  }
  static inline win::WNDPROC Prev = nullptr;
  static inline gui::TControl* List = nullptr;
  static inline skin::TacMainWnd* Adapter = nullptr;
};

TEST_F(AdapterReentry, AListGoneWhileItsHeaderIsPressedLeavesTheHeaderAlone) {
  for (const bool framework : {true, false}) {
    SCOPED_TRACE(framework ? "framework list and its item" : "foreign list and its adapter");
    win::HWND wnd = nullptr;
    if (framework) {
      auto* list = rtl::Create<gui::TListView>(Form);
      list->SetParent(Form);
      list->SetBounds(10, 10, 300, 180);
      list->SetViewStyle(gui::vsReport);
      for (const char* caption : {"Name", "Size"}) {
        gui::TListColumn* column = list->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(100);
      }
      wnd = list->Handle();
      THeaderChain::List = list;
    } else {
      wnd = ForeignList();
    }
    const auto header = reinterpret_cast<win::HWND>(win::SendMessageA(wnd, win::LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    THeaderChain::Prev = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtrA(header, win::GWL_WNDPROC, win::LONG_PTR(&THeaderChain::Proc)));
    if (framework)
      Show();
    else
      THeaderChain::Adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
    auto* adapter = dynamic_cast<skin::TacListViewWnd*>(skin::GetAdapterOfWindow(wnd));
    ASSERT_NE(adapter, nullptr);
    ASSERT_EQ(adapter->HeaderHandle, header);
    win::RECT first{};
    win::SendMessageA(header, win::HDM_GETITEMRECT, 0, win::LPARAM(&first));
    win::SendMessageA(header, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(first.left + 10, 5));
    EXPECT_EQ(THeaderChain::List, nullptr);
    EXPECT_EQ(THeaderChain::Adapter, nullptr);
    EXPECT_FALSE(win::IsWindow(header));
    EXPECT_FALSE(win::IsWindow(wnd));
  }
}

}  // namespace

namespace {

// A list view adapter that outlives its skin (a skinned dialog's child) has
// its column header skinned again when the skin comes back.
TEST_F(AdapterReentry, AListsHeaderIsSkinnedAgainWhenTheSkinComesBack) {
  Show();
  const win::HWND wnd = ForeignList();
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  rtl::TFinally done([adapter] { adapter->Free(); });
  const auto header = reinterpret_cast<win::HWND>(win::SendMessageA(wnd, win::LVM_GETHEADER, 0, 0));
  ASSERT_EQ(adapter->HeaderHandle, header);
  const auto skinned = win::GetWindowLongPtrA(header, win::GWL_WNDPROC);
  win::SendMessageA(wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinRemoved), win::LPARAM(Skin.get()));
  EXPECT_EQ(adapter->HeaderHandle, nullptr);
  const auto plain = win::GetWindowLongPtrA(header, win::GWL_WNDPROC);
  EXPECT_NE(plain, skinned);
  win::SendMessageA(wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinLoaded), win::LPARAM(Skin.get()));
  win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  EXPECT_EQ(adapter->HeaderHandle, header);
  EXPECT_NE(win::GetWindowLongPtrA(header, win::GWL_WNDPROC), plain);
}

// A control's own procedure, behind its adapter, frees the skin when the
// adapter asks the control's window something while it paints: the
// painting goes no further with the skin, nor with what went with it.
struct TFreesSkinWhenAsked : rtl::TObject {
  skintest::TManagerPtr* Skin = nullptr;
  win::UINT On = 0;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == On && Skin) std::exchange(Skin, nullptr)->reset();
    Prev(Message);
  }
};

template <class TAdapter>
void PaintWhileTheSkinIsFreed(gui::TWinControl* Control, win::UINT On, skintest::TManagerPtr& Skin) {
  SCOPED_TRACE(testing::Message() << Control->ClassName() << " freeing at " << On);
  TFreesSkinWhenAsked hook;
  hook.Prev = Control->WindowProc();
  Control->SetWindowProc(win::TWndMethod(&hook, &TFreesSkinWhenAsked::Proc));
  {
    skintest::TAdapted<TAdapter> adapted(Control);
    hook.On = On;
    hook.Skin = &Skin;
    skintest::Print(Control->Handle());
    EXPECT_FALSE(Skin);
  }
  Control->SetWindowProc(hook.Prev);
}

// The same behind a window of no framework class.
struct TFreesSkinProc {
  static win::LRESULT Proc(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
    if (Msg == On && Skin) std::exchange(Skin, nullptr)->reset();
    return win::CallWindowProcA(Prev, Wnd, Msg, W, L);
  }
  static inline skintest::TManagerPtr* Skin = nullptr;
  static inline win::UINT On = 0;
  static inline win::WNDPROC Prev = nullptr;
};

TEST_F(AdapterReentry, TheSkinFreedByAControlsProcedureWhileItsAdapterPaintsEndsThePainting) {
  Show();
  const auto skinAgain = [&] {
    if (!Skin) Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  };
  for (const win::UINT on : {win::BM_GETSTATE}) {
    skinAgain();
    auto* button = rtl::Create<gui::TButton>(Form);
    button->SetBounds(10, 10, 90, 25);
    button->SetCaption("Split");
    button->SetParent(Form);
    button->SetFocus();
    PaintWhileTheSkinIsFreed<skin::TacBtnWnd>(button, on, Skin);
    button->Free();
  }
  for (const win::UINT on : {win::CB_GETDROPPEDSTATE}) {
    skinAgain();
    auto* box = rtl::Create<gui::TComboBox>(Form);
    box->SetBounds(10, 10, 120, 21);
    box->SetParent(Form);
    PaintWhileTheSkinIsFreed<skin::TacComboBoxWnd>(box, on, Skin);
    box->Free();
  }
  // A track bar of no framework class, painted into a bitmap.
  for (const win::UINT on : {win::TBM_GETCHANNELRECT, win::TBM_GETTHUMBRECT, win::TBM_GETNUMTICS}) {
    SCOPED_TRACE(testing::Message() << "track bar freeing at " << on);
    skinAgain();
    const win::HWND wnd = win::CreateWindowExA(0, win::TRACKBAR_CLASSA, "",
                                               win::WS_CHILD | win::WS_VISIBLE | win::TBS_AUTOTICKS, 10, 10, 137,
                                               60, Form->Handle(), nullptr, nullptr, nullptr);
    TFreesSkinProc::Prev = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtrA(wnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&TFreesSkinProc::Proc)));
    auto* adapter = rtl::Create<skin::TacTrackWnd>(wnd, true, "TRACKBAR", Skin.get(), nullptr);
    TFreesSkinProc::On = on;
    TFreesSkinProc::Skin = &Skin;
    auto image = skintest::Filled32(137, 60, 0xFF000000);
    win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
    TFreesSkinProc::Skin = nullptr;
    EXPECT_FALSE(Skin);
    adapter->Free();
    win::DestroyWindow(wnd);
  }
  for (const win::UINT on : {win::WM_GETFONT, win::TCM_GETCURSEL, win::TCM_GETITEMA, win::TCM_GETIMAGELIST}) {
    skinAgain();
    auto* tabs = rtl::Create<gui::TTabControl>(Form);
    tabs->SetBounds(10, 10, 200, 120);
    tabs->SetParent(Form);
    tabs->Tabs()->Add("One");
    tabs->Tabs()->Add("Two");
    PaintWhileTheSkinIsFreed<skin::TacTabControlWnd>(tabs, on, Skin);
    tabs->Free();
  }
  for (const win::UINT on : {win::WM_GETFONT}) {
    skinAgain();
    auto* list = rtl::Create<gui::TListView>(Form);
    list->SetBounds(10, 10, 200, 120);
    list->SetViewStyle(gui::vsReport);
    list->SetParent(Form);
    list->Columns()->Add()->SetCaption("Name");
    PaintWhileTheSkinIsFreed<skin::TacListViewWnd>(list, on, Skin);
    list->Free();
  }
}

}  // namespace

namespace {

// A graphic control that frees its parent when it hears a skin command.
class TParentFreeingChild : public gui::TGraphicControl {
 public:
  explicit TParentFreeingChild(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  uint16_t On = 0;
  int Heard = 0;
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == On && Parent()) {
      ++Heard;
      Parent()->Free();
      return;
    }
    gui::TGraphicControl::WndProc(Message);
  }
};

// A skinned panel passes a new skin or a refresh on to its children; the
// first child frees the panel as it hears it: the panel's adapter passes it
// on no further and touches nothing of the panel after.
TEST_F(AdapterReentry, APanelFreedByAChildAsTheNewSkinIsPassedOnIsNotTouchedAfter) {
  skintest::AdaptOnly(Skin.get(), {{skin::tpPanel, "TPanel"}});
  Show();
  for (const skin::TSkinCommand command : {skin::scSkinLoaded, skin::scSkinRefresh}) {
    SCOPED_TRACE(command);
    auto* panel = rtl::Create<gui::TPanel>(Form);
    panel->SetBounds(10, 10, 200, 100);
    panel->SetParent(Form);
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
    ASSERT_NE(skin::GetAdapterOfWindow(panel->Handle()), nullptr);
    TParentFreeingChild* children[2];
    for (auto*& child : children) {
      child = rtl::Create<TParentFreeingChild>(Form);
      child->SetParent(panel);
      child->On = command;
    }
    const rtl::TObjectWatch alive(panel);
    skin::SendSkinCommand(panel->Handle(), command, win::LPARAM(Skin.get()));
    EXPECT_FALSE(alive.Alive());
  }
}

// The same behind the scroll adapter (and the plain one) of a windowed
// control: a child that
// frees the control as the new skin is passed on, or the control's own
// method freeing it as it answers a colour or background question the
// adapter then completes. Nothing of the control or its state is touched
// after.
TEST_F(AdapterReentry, AControlFreedBehindItsAdapterIsNotTouchedAfter) {
  struct TFreedAnswering : gui::TPanel {
    explicit TFreedAnswering(rtl::TComponent* AOwner) : gui::TPanel(AOwner) {}
    uint16_t FreeOn = 0;
    void WndProc(rtl::TMessage& Message) override {
      if (FreeOn && Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == FreeOn)
        return Free();
      gui::TPanel::WndProc(Message);
    }
  };
  Show();
  struct TCase {
    bool Scroll;  // the scroll adapter, else the plain one
    skin::TSkinCommand Command;
  };
  const TCase cases[] = {{true, skin::scSkinLoaded}, {true, skin::scGetColor}, {true, skin::scGetBackground},
                         {false, skin::scGetColor}};
  for (const TCase& c : cases) {
    const skin::TSkinCommand command = c.Command;
    SCOPED_TRACE(testing::Message() << (c.Scroll ? "scroll " : "plain ") << command);
    auto* panel = rtl::Create<TFreedAnswering>(Form);
    panel->SetBounds(10, 10, 200, 100);
    panel->SetParent(Form);
    auto* data = rtl::Create<skin::TsCommonData>(panel, true);
    data->SetSkinSection("PANEL");
    skin::TacMainWnd* adapter =
        c.Scroll ? rtl::Create<skin::TacScrollWnd>(panel->Handle(), true, "PANEL", nullptr, data)
                 : rtl::Create<skin::TacMainWnd>(panel->Handle(), true, "PANEL", nullptr, data);
    const rtl::TObjectWatch adapterAlive(adapter), dataAlive(data);
    rtl::TFinally release([&] {
      if (adapterAlive.Alive()) adapter->Free();
      if (dataAlive.Alive()) data->Free();
    });
    ASSERT_TRUE(data->Skinned(false));
    if (command == skin::scSkinLoaded) {
      auto* child = rtl::Create<TParentFreeingChild>(Form);
      child->SetParent(panel);
      child->On = command;
    } else {
      panel->FreeOn = command;
    }
    const rtl::TObjectWatch alive(panel);
    skin::TBgRequest request;
    skin::SendSkinCommand(panel->Handle(), command,
                          command == skin::scGetBackground ? win::LPARAM(&request) : win::LPARAM(Skin.get()));
    EXPECT_FALSE(alive.Alive());
  }
}

// A control's own window method frees the control as the skin's removal
// changes its frame (its colours given back): its adapter neither gives
// colours back to it nor touches it after.
struct TFreeControlAt : rtl::TObject {
  gui::TControl* Control = nullptr;
  win::UINT At = 0;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    if (Control && Message.Msg == At) {
      std::exchange(Control, nullptr)->Free();
      return;
    }
    Prev(Message);
  }
};

TEST(AdapterFreedControl, AControlFreedAsTheSkinsRemovalChangesItsFrameIsNotTouchedAfter) {
  struct TCase {
    const char* Name;
    rtl::Integer Kind;
    const char* ClassName;
    gui::TWinControl* (*Make)(gui::TForm*);
  };
  const TCase cases[] = {
      {"edit", skin::tpEdit, "TEdit", [](gui::TForm* f) -> gui::TWinControl* { return rtl::Create<gui::TEdit>(f); }},
      {"list view", skin::tpListView, "TListView",
       [](gui::TForm* f) -> gui::TWinControl* { return rtl::Create<gui::TListView>(f); }},
      // Grids and virtual trees are classes a program names to the manager.
      {"grid", skin::tpGrid, "TPanel", [](gui::TForm* f) -> gui::TWinControl* { return rtl::Create<gui::TPanel>(f); }},
      {"virtual tree", skin::tpVirtualTree, "TPanel",
       [](gui::TForm* f) -> gui::TWinControl* { return rtl::Create<gui::TPanel>(f); }},
  };
  for (const TCase& c : cases)
    for (const win::UINT at : {win::WM_NCCALCSIZE, win::WM_WINDOWPOSCHANGED}) {
      SCOPED_TRACE(testing::Message() << c.Name << " freed at " << at);
      skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
      skintest::AdaptOnly(skin.get(), {{c.Kind, c.ClassName}});
      auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
      rtl::TFinally done([form] { form->Free(); });
      form->SetBounds(60, 60, 360, 260);
      rtl::Create<skin::TsSkinProvider>(form);
      gui::TWinControl* control = c.Make(form);
      control->SetBounds(10, 10, 200, 100);
      control->SetParent(form);
      form->Show();
      for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
      ASSERT_NE(skin::GetAdapterOfWindow(control->Handle()), nullptr);
      TFreeControlAt hook;
      hook.Prev = control->WindowProc();
      control->SetWindowProc(win::TWndMethod(&hook, &TFreeControlAt::Proc));
      const rtl::TObjectWatch alive(control);
      hook.Control = control;
      hook.At = at;
      skin->SetActive(false);
      for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
      EXPECT_FALSE(alive.Alive());
      if (alive.Alive()) control->SetWindowProc(hook.Prev);
    }
}

// The parent asked for the background under a control frees the skin as it
// answers: the control's painting names nothing of the freed skin after.
struct TParentFreesSkin {
  static win::LRESULT Proc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    if (Msg == skin::SkinCommandMessage && Skin && *Skin) std::exchange(Skin, nullptr)->reset();
    return win::CallWindowProcA(Prev, Wnd, Msg, WParam, LParam);
  }
  static inline win::WNDPROC Prev = nullptr;
  static inline skintest::TManagerPtr* Skin = nullptr;
};

TEST_F(AdapterReentry, TheSkinFreedByTheParentAskedForTheBackgroundEndsThePainting) {
  const win::HWND parent = win::CreateWindowExA(0, "Static", "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 300, 200,
                                                Form->Handle(), nullptr, nullptr, nullptr);
  TParentFreesSkin::Prev = reinterpret_cast<win::WNDPROC>(
      win::SetWindowLongPtrA(parent, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&TParentFreesSkin::Proc)));
  using TMake = skin::TacMainWnd* (*)(win::HWND, skin::TsSkinManager*);
  const struct {
    const char* Class;
    win::DWORD Style;
    TMake Make;
  } cases[] = {
      {win::WC_BUTTON, win::BS_AUTOCHECKBOX,
       [](win::HWND W, skin::TsSkinManager* M) -> skin::TacMainWnd* {
         return rtl::Create<skin::TacCheckBoxWnd>(W, true, "", M, nullptr);
       }},
      {win::WC_BUTTON, win::BS_GROUPBOX,
       [](win::HWND W, skin::TsSkinManager* M) -> skin::TacMainWnd* {
         return rtl::Create<skin::TacGroupBoxWnd>(W, true, "", M, nullptr);
       }},
      {win::WC_COMBOBOX, win::CBS_DROPDOWNLIST,
       [](win::HWND W, skin::TsSkinManager* M) -> skin::TacMainWnd* {
         return rtl::Create<skin::TacComboBoxWnd>(W, true, "", M, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Class << " style " << c.Style);
    if (!Skin) Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    const win::HWND wnd = win::CreateWindowExA(0, c.Class, "Caption", win::WS_CHILD | win::WS_VISIBLE | c.Style, 10, 10,
                                               160, 60, parent, nullptr, nullptr, nullptr);
    skin::TacMainWnd* adapter = c.Make(wnd, Skin.get());
    TParentFreesSkin::Skin = &Skin;
    auto image = skintest::Filled32(160, 60, 0xFF000000);
    win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
    TParentFreesSkin::Skin = nullptr;
    EXPECT_FALSE(Skin);
    skin::FreeAdapter(adapter);
    win::DestroyWindow(wnd);
  }
  win::SetWindowLongPtrA(parent, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(TParentFreesSkin::Prev));
  win::DestroyWindow(parent);
}

}  // namespace
