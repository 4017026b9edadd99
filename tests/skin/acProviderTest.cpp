// The dialog and popup-menu hook, the dialog provider's child mapping and
// the skinned dialog, on the headless display with the default skin: which
// created windows get what, which adapter each child class and style
// gets, the providers freed after their dialogs (their list bounded), and
// the dialog's region, caption pixels, title buttons and brush.
#include "skin/windows/acProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Lists.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acButtonWnd.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acEditWnd.h"
#include "skin/windows/acPanelWnd.h"
#include "skin/windows/acPopupWnd.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acStaticWnd.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinControlSupport.h"

namespace skintest {
// A form class of another maker that pops up windows of its own: the hook
// never skins it.
class TfcPopup : public gui::TForm {
  RTL_DECLARE_CLASS(TfcPopup, gui::TForm)
 public:
  using gui::TForm::TForm;
};
// A form whose window class is the name the hook leaves alone on creation.
class TPUtilWindow : public gui::TForm {
  RTL_DECLARE_CLASS(TPUtilWindow, gui::TForm)
 public:
  using gui::TForm::TForm;
};
}  // namespace skintest
RTL_IMPLEMENT_CLASS(skintest::TfcPopup)
RTL_IMPLEMENT_CLASS(skintest::TPUtilWindow)

namespace {

using skin::TacDialogChildKind;
using skintest::TfcPopup;
using namespace skin;

TEST(DialogChildMapping, ClassAndStyleChooseAdapterAndSection) {
  constexpr win::LONG edge = 0x20000;
  struct TCase {
    const char* Class;
    win::LONG Style, ExStyle;
    bool Visible;
    TacDialogChildKind Kind;
    const char* Section;
    bool Clears;
  } cases[] = {
      {"static", 0x3 /*SS_ICON*/, 0, true, dkIconWnd, "CHECKBOX", false},
      {"static", 0xE /*SS_BITMAP*/, edge, true, dkEdgeWnd, "EDIT", false},
      {"static", 0x0F, 0, true, dkIconWnd, "CHECKBOX", false},  // bits 3 set: an icon by the bit test
      {"static", 0xD /*SS_OWNERDRAW*/, 0, true, dkNone, "", false},
      {"static", 0xB /*SS_SIMPLE*/, 0, true, dkNone, "", false},
      {"static", 0x5 /*SS_GRAYRECT*/, 0, true, dkNone, "", false},
      {"static", 0x6 /*SS_WHITERECT*/, 0, true, dkNone, "", false},
      {"static", 0x0 /*SS_LEFT*/, 0, true, dkStaticWnd, "CHECKBOX", false},
      {"#32770", 0, 0, true, dkTransPanelWnd, "CHECKBOX", false},
      {"tpanel", 0, 0, true, dkPanelWnd, "CHECKBOX", false},
      {"tsilentpaintpanel", 0, 0, true, dkPanelWnd, "GROUPBOX", false},
      {"edit", 0, 0, true, dkEditWnd, "EDIT", true},
      {"edit", 0, 0, false, dkNone, "", false},
      {"button", 0x7 /*BS_GROUPBOX*/, 0, true, dkGroupBoxWnd, "GROUPBOX", false},
      {"button", 0xB /*BS_OWNERDRAW*/, 0, true, dkCheckBoxWnd, "CHECKBOX", false},
      {"button", 0x2 /*BS_CHECKBOX*/, 0, true, dkCheckBoxWnd, "CHECKBOX", false},
      {"button", 0x9 /*BS_AUTORADIOBUTTON*/, 0, true, dkCheckBoxWnd, "CHECKBOX", false},
      {"button", 0x4 /*BS_RADIOBUTTON*/, 0, true, dkCheckBoxWnd, "CHECKBOX", false},
      {"button", 0x1 /*BS_DEFPUSHBUTTON*/, 0, true, dkBtnWnd, "BUTTON", false},
      {"button", 0x0, 0, true, dkBtnWnd, "BUTTON", false},
      {"combobox", 0, 0, true, dkComboBoxWnd, "COMBOBOX", true},
      {"comboboxex32", 0, 0, true, dkComboBoxWnd, "COMBOBOX", true},
      {"combolbox", 0, 0, true, dkEditWnd, "COMBOBOX", true},
      {"scrollbar", 0x10 /*SBS_SIZEGRIP*/, 0, true, dkSizerWnd, "CHECKBOX", false},
      {"scrollbar", 0x1, 0, true, dkNone, "", false},
      {"systabcontrol32", 0, 0, true, dkTabControlWnd, "PAGECONTROL", false},
      {"systabcontrol32", 0x2000 /*TCS_OWNERDRAWFIXED*/, 0, true, dkNone, "", false},
      {"syslistview32", 0, 0, true, dkListViewWnd, "EDIT", false},
      {"msctls_updown32", 0, 0, true, dkSpinWnd, "SPEEDBUTTON_SMALL", false},
      {"msctls_trackbar32", 0, 0, true, dkTrackWnd, "TRACKBAR", false},
      {"listbox", 0, 0, true, dkEditWnd, "EDIT", true},
      {"syslink", 0, 0, true, dkLinkWnd, "CHECKBOX", false},
      {"link window", 0, 0, true, dkLinkWnd, "CHECKBOX", false},
      {"toolbarwindow32", 0x200 /*TBSTYLE_WRAPABLE*/, 0, true, dkToolBarWnd, "BAR", false},
      {"toolbarwindow32", 0, 0, true, dkToolBarWnd, "CHECKBOX", false},
      {"systreeview32", 0, 0, true, dkTreeViewWnd, "EDIT", false},
      {"shbrowseforfolder", 0, 0, true, dkTransPanelWnd, "CHECKBOX", false},
      {"richedit", 0, 0, true, dkNone, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Class) + " style " + std::to_string(c.Style));
    const TacDialogChildChoice choice = ChooseDialogChildAdapter(c.Class, c.Style, c.ExStyle, c.Visible);
    EXPECT_EQ(choice.Kind, c.Kind);
    EXPECT_STREQ(choice.Section, c.Section);
    EXPECT_EQ(choice.ClearsPaintForbidden, c.Clears);
  }
}

// The class of the plain windows the tests register under names the
// platform lacks.
win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProcA(h, m, w, l); }
void RegisterPlain(const char* Name) {
  win::WNDCLASSA wc{};
  if (win::GetClassInfoA(nullptr, Name, &wc)) return;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = Name;
  win::RegisterClassA(&wc);
}

// The commands a test dialog receives; it swallows its system commands.
// What it does with a command of one of its controls is up to the test.
std::vector<win::WPARAM> gCommands;
std::function<void(win::WPARAM)> gOnCommand;
win::INT_PTR RecordingDialog(win::HWND, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  if (Msg == win::WM_SYSCOMMAND) {
    gCommands.push_back(WParam & 0xFFF0);
    return win::TRUE;
  }
  if (Msg == win::WM_COMMAND && gOnCommand) {
    gOnCommand(WParam);
    return win::TRUE;
  }
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

class HookTest : public ::testing::Test {
 protected:
  HookTest() {
    Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs, srThirdParty});
    gCommands.clear();
  }
  ~HookTest() override {
    gOnCommand = nullptr;
    for (win::HWND w : Windows)
      if (win::IsWindow(w)) win::DestroyWindow(w);
  }

  win::HWND Dialog(win::DWORD Style, win::DWORD ExStyle = 0, std::vector<win::TDialogItem> Items = {},
                   bool Show = true) {
    win::TDialogTemplate t;
    t.Caption = "Skinned";
    t.Style = Style & ~win::WS_VISIBLE;
    t.ExStyle = ExStyle;
    t.X = 40;
    t.Y = 40;
    t.ClientWidth = 240;
    t.ClientHeight = 120;
    t.Items = std::move(Items);
    win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, RecordingDialog, 0);
    Windows.push_back(h);
    if (Show) win::ShowWindow(h, win::SW_SHOW);
    skintest::Pump();
    return h;
  }
  // Shows a form of a class that frees the skin while the hook looks at
  // it: freed once, the form left unskinned; then After, the form shown.
  template <class TFreeing>
  void ShowAFormThatFreesTheSkin(const std::function<void(TFreeing*)>& After) {
    Skin->SetSkinningRules(TacSkinningRules{srStdForms});
    auto* form = rtl::Create<TFreeing>(gui::Application, gui::CreateNew);
    rtl::TFinally freeForm([form] { form->Free(); });
    form->Skin = &Skin;
    form->SetBounds(30, 30, 200, 150);
    form->Show();
    skintest::Pump();
    ASSERT_EQ(form->Freed, 1);
    EXPECT_FALSE(HasProvider(form));
    After(form);
  }
  static bool HasProvider(rtl::TComponent* Form) {
    for (rtl::Integer i = 0; i < Form->ComponentCount(); ++i)
      if (dynamic_cast<TacProvider*>(Form->Components(i))) return true;
    return false;
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  std::vector<win::HWND> Windows;
};

constexpr win::DWORD kDialogStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80 /*DS_MODALFRAME*/;

TEST_F(HookTest, DialogsAndBorderlessPopupsByTheRules) {
  win::HWND skinned = Dialog(kDialogStyle);
  EXPECT_NE(FindDialogProvider(skinned), nullptr);
  EXPECT_NE(dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(skinned)), nullptr);
  // A borderless popup of the dialog class is never skinned.
  win::HWND borderless = win::CreateWindowExA(0, "#32770", "", win::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                              nullptr, nullptr);
  Windows.push_back(borderless);
  win::ShowWindow(borderless, win::SW_SHOW);
  EXPECT_EQ(FindDialogProvider(borderless), nullptr);
  Skin->SetSkinningRules(TacSkinningRules{srStdForms});
  win::HWND plain = Dialog(kDialogStyle);
  EXPECT_EQ(FindDialogProvider(plain), nullptr);
  EXPECT_EQ(GetAdapterOfWindow(plain), nullptr);
}

// A skin refresh repaints the visible skinned dialogs before it returns.
TEST_F(HookTest, ARefreshPaintsTheSkinnedDialogsAtOnce) {
  const win::HWND dialog = Dialog(kDialogStyle);
  ASSERT_NE(FindDialogProvider(dialog), nullptr);
  win::InvalidateRect(dialog, nullptr, win::FALSE);
  Skin->RepaintForms(false);
  win::RECT pending{};
  EXPECT_FALSE(win::GetUpdateRect(dialog, &pending, win::FALSE));
}

// A skinned dialog reads no record that a message does not carry.
TEST_F(HookTest, ASkinnedDialogNeverReadsAMissingRecord) {
  const win::HWND dialog = Dialog(kDialogStyle | win::WS_THICKFRAME, 0, {{"Button", "OK", 1, 0, 0, {20, 20, 120, 60}}});
  ASSERT_NE(dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(dialog)), nullptr);
  skintest::SendWithoutRecords(dialog);
}

TEST_F(HookTest, MenuWindowsGetTheirAdapterOnlyWithSkinnedPopups) {
  for (bool popups : {true, false}) {
    SCOPED_TRACE(popups);
    Skin->SetSkinnedPopups(popups);
    win::HWND menu = win::CreateWindowExA(0, "#32768", "", win::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                          nullptr);
    Windows.push_back(menu);
    EXPECT_EQ(dynamic_cast<TacMnuWnd*>(GetAdapterOfWindow(menu)) != nullptr, popups);
  }
  FreeMenuWindows();
  EXPECT_TRUE(MenuAdapters.empty());
}

// A popup that closes while another one repaints: the repainted one's
// owner-drawn items may end the menu or open a submenu, and the closing
// popup's walk over the open ones sees the list changed under it.
win::WNDPROC gMenuProc = nullptr;
std::function<void(win::HWND)> gOnMenuPaint;
win::LRESULT MenuPaintHandler(win::HWND H, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if ((Msg == win::WM_NCPAINT || Msg == win::WM_ERASEBKGND || Msg == win::WM_PAINT) && gOnMenuPaint) {
    auto handler = std::exchange(gOnMenuPaint, nullptr);
    handler(H);
    if (!win::IsWindow(H)) return 0;
  }
  return win::CallWindowProcA(gMenuProc, H, Msg, W, L);
}

TEST_F(HookTest, APopupClosingWhileAnotherRepaintsClosesOrOpensOne) {
  Skin->SetSkinnedPopups(true);
  const auto Popup = [&] {
    win::HWND h = win::CreateWindowExA(0, "#32768", "", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                       nullptr, nullptr, nullptr);
    Windows.push_back(h);
    return h;
  };
  for (bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "the repainted popup closes" : "the repainted popup opens a submenu");
    const win::HWND a = Popup(), b = Popup();
    ASSERT_NE(dynamic_cast<TacMnuWnd*>(GetAdapterOfWindow(a)), nullptr);
    gMenuProc = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtrA(a, win::GWL_WNDPROC, win::LONG_PTR(&MenuPaintHandler)));
    win::HWND opened = nullptr;
    if (closes)
      gOnMenuPaint = [](win::HWND H) { win::DestroyWindow(H); };
    else
      gOnMenuPaint = [&](win::HWND) {
        for (int i = 0; i < 8; ++i) opened = Popup();  // the list grows past its room
      };
    win::InvalidateRect(a, nullptr, win::TRUE);
    win::DestroyWindow(b);
    gOnMenuPaint = nullptr;
    EXPECT_EQ(win::IsWindow(a), !closes);
    if (opened) EXPECT_NE(dynamic_cast<TacMnuWnd*>(GetAdapterOfWindow(opened)), nullptr);
    for (win::HWND w : Windows)
      if (win::IsWindow(w)) win::DestroyWindow(w);
    FreeMenuWindows();
    EXPECT_TRUE(MenuAdapters.empty());
  }
}

TEST_F(HookTest, FormsAndMessageFormsByTheRulesNeverTheLibrarysOwn) {
  struct TCase {
    const rtl::TClassInfo* Class;
    rtl::Integer Tag;
    TacSkinningRules Rules;
    bool Skinned;
  } cases[] = {{&gui::TForm::StaticClass(), 0, {srStdForms}, true},
               {&gui::TForm::StaticClass(), 0, {srStdDialogs}, false},
               {&gui::TMessageForm::StaticClass(), 0, {srStdForms}, false},
               {&gui::TMessageForm::StaticClass(), 0, {srStdDialogs}, true},
               {&gui::TForm::StaticClass(), -98, {srStdForms, srStdDialogs}, false},
               {&TfcPopup::StaticClass(), 0, {srStdForms, srStdDialogs}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Class->ClassName()) + " tag " + std::to_string(c.Tag));
    Skin->SetSkinningRules(c.Rules);
    gui::TForm* form = c.Class == &gui::TMessageForm::StaticClass() ? rtl::Create<gui::TMessageForm>(gui::Application)
                       : c.Class == &TfcPopup::StaticClass()         ? rtl::Create<TfcPopup>(gui::Application, gui::CreateNew)
                                                                     : rtl::Create<gui::TForm>(gui::Application);
    form->SetTag(c.Tag);
    form->SetBounds(30, 30, 200, 150);
    form->Show();
    skintest::Pump();
    EXPECT_EQ(GetWindowClassName(form->Handle()), c.Class->ClassName());
    EXPECT_EQ(HasProvider(form), c.Skinned);
    const rtl::Integer live = LiveDialogProviders();
    form->Free();
    // The form's provider went with it, and cleared its own slot.
    EXPECT_EQ(LiveDialogProviders(), live - (c.Skinned ? 1 : 0));
  }
  // Nor is the application's own window, whatever activates it.
  ASSERT_EQ(GetWindowClassName(gui::Application->Handle()), "TApplication");
  const rtl::Integer live = LiveDialogProviders();
  EXPECT_FALSE(SkinTopLevelWindow(gui::Application->Handle()));
  SkinCbtHookProc(win::HCBT_ACTIVATE, win::WPARAM(gui::Application->Handle()), 0);
  EXPECT_EQ(LiveDialogProviders(), live);
  EXPECT_NE(SendSkinCommand(gui::Application->Handle(), scIsSkinned, 0), 1);
}

// The creation of a window of a named class, told to the hook with each
// creation record: a form is adopted only when its class is not
// "TPUtilWindow", the record's style and extended style are both set and
// the window is no child; a menu window that is skinned already gets no
// second adapter.
TEST_F(HookTest, ACreatedWindowIsLookedAtOnlyByTheRulesOfItsRecord) {
  Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
  const win::DWORD style = win::WS_OVERLAPPED | win::WS_CAPTION | win::WS_SYSMENU;
  const win::DWORD exStyle = win::WS_EX_WINDOWEDGE;
  ASSERT_EQ(gui::Application->MainForm(), nullptr);
  // Whether the form is adopted when the hook is told of its creation with
  // that record.
  const auto AdoptedOnCreation = [this](gui::TForm* Form, win::DWORD Style, win::DWORD ExStyle) {
    rtl::TFinally freeForm([Form] { Form->Free(); });
    Form->SetBounds(30, 30, 200, 150);
    // Made while no rule applies, so only the record told below counts.
    Skin->SetSkinningRules(TacSkinningRules{});
    Form->HandleNeeded();
    Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
    if (HasProvider(Form)) return true;
    const std::string className = GetWindowClassName(Form->Handle());
    win::CREATESTRUCTA cs{};
    cs.lpszClass = className.c_str();
    cs.style = win::LONG(Style);
    cs.dwExStyle = ExStyle;
    win::CBT_CREATEWNDA cbt{};
    cbt.lpcs = &cs;
    SkinCbtHookProc(win::HCBT_CREATEWND, win::WPARAM(Form->Handle()), win::LPARAM(&cbt));
    return HasProvider(Form);
  };
  struct TCase {
    const char* Name;
    win::DWORD Style, ExStyle;
    bool Skinned;
  } cases[] = {{"plain", style, exStyle, true},
               {"zero style", 0, exStyle, false},
               {"zero extended style", style, 0, false},
               {"child", style | win::WS_CHILD, exStyle, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AdoptedOnCreation(rtl::Create<gui::TForm>(gui::Application, gui::CreateNew), c.Style, c.ExStyle),
              c.Skinned);
  }
  // A form of the utility windows' class name, made in a fresh process:
  // once a utility window exists, its class holds the name.
  const auto utility = [&] {
    std::_Exit(AdoptedOnCreation(rtl::Create<skintest::TPUtilWindow>(gui::Application, gui::CreateNew), style, exStyle)
                   ? 1
                   : 0);
  };
  const std::string deathStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(utility(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, deathStyle);
  // A menu window: adapted once, not again when told of it a second time.
  Skin->SetSkinnedPopups(true);
  win::HWND menu =
      win::CreateWindowExA(0, "#32768", "", win::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  Windows.push_back(menu);
  ASSERT_NE(GetAdapterOfWindow(menu), nullptr);
  ASSERT_EQ(SendSkinCommand(menu, scIsSkinned, 0), 1);
  const size_t adapters = MenuAdapters.size();
  win::CREATESTRUCTA cs{};
  cs.lpszClass = reinterpret_cast<const char*>(uintptr_t(0x8000));
  cs.style = win::LONG(win::WS_POPUP);
  win::CBT_CREATEWNDA cbt{};
  cbt.lpcs = &cs;
  SkinCbtHookProc(win::HCBT_CREATEWND, win::WPARAM(menu), win::LPARAM(&cbt));
  EXPECT_EQ(MenuAdapters.size(), adapters);
  FreeMenuWindows();
}

// An MDI child with a provider of its own, made in a main form the hook
// left plain, hands the main form to the hook when it is created; an MDI
// parent with a provider hands its plain children over when it is shown.
TEST_F(HookTest, SkinnedMDIFormsBringTheirParentOrChildrenAlong) {
  const auto Skinned = [](gui::TForm* Form) {
    return HasProvider(Form) && SendSkinCommand(Form->Handle(), scIsSkinned, 0) == 1;
  };
  const auto MDIChild = [](bool WithProvider) {
    auto* child = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    child->SetBounds(10, 10, 160, 120);
    if (WithProvider) rtl::Create<TsSkinProvider>(child);
    child->SetFormStyle(gui::fsMDIChild);
    skintest::Pump();
    return child;
  };
  // The hook skins no form while the main form is made and shown.
  Skin->SetSkinningRules(TacSkinningRules{srStdDialogs});
  gui::TForm* main = nullptr;
  gui::Application->CreateForm(main);
  ASSERT_EQ(gui::Application->MainForm(), main);
  main->SetFormStyle(gui::fsMDIForm);
  main->SetBounds(20, 20, 500, 380);
  main->Show();
  skintest::Pump();
  ASSERT_FALSE(HasProvider(main));
  Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
  gui::TForm* plain = MDIChild(false);
  EXPECT_FALSE(HasProvider(main));  // a plain child changes nothing
  gui::TForm* skinned = MDIChild(true);
  EXPECT_TRUE(Skinned(main));
  EXPECT_FALSE(HasProvider(skinned));  // it has its own
  EXPECT_TRUE(HasProvider(plain));     // the main form's provider took its children along
  skinned->Free();
  plain->Free();
  main->Free();

  // A hidden main MDI form with a provider; its plain children, made
  // while the hook skins no form, are skinned when it shows.
  Skin->SetSkinningRules(TacSkinningRules{});
  gui::TForm* parent = nullptr;
  gui::Application->CreateForm(parent);
  ASSERT_EQ(gui::Application->MainForm(), parent);
  rtl::Create<TsSkinProvider>(parent);
  parent->SetFormStyle(gui::fsMDIForm);
  parent->SetBounds(40, 40, 500, 380);
  parent->HandleNeeded();
  std::vector<gui::TForm*> children{MDIChild(false), MDIChild(false)};
  EXPECT_FALSE(HasProvider(children[0]));
  Skin->SetSkinningRules(TacSkinningRules{srStdForms});
  parent->Show();
  skintest::Pump();
  for (gui::TForm* child : children) EXPECT_TRUE(Skinned(child));
  for (gui::TForm* child : children) child->Free();
  parent->Free();
}

TEST_F(HookTest, AThirdDialogStaysPlainUnlessItHoldsAToolBar) {
  RegisterPlain("ToolbarWindow32");
  Dialog(kDialogStyle);
  Dialog(kDialogStyle);
  ASSERT_EQ(CountVisibleDialogs(), 2);
  win::HWND third = Dialog(kDialogStyle);
  EXPECT_EQ(FindDialogProvider(third), nullptr);
  win::HWND files = Dialog(kDialogStyle, 0, {{"ToolbarWindow32", "", 10, 0, 0, {4, 4, 100, 30}}}, false);
  EXPECT_EQ(FindDialogProvider(files), nullptr);  // nothing in it when it was made
  win::ShowWindow(files, win::SW_SHOW);            // activated with its tool bar
  skintest::Pump();
  EXPECT_NE(FindDialogProvider(files), nullptr);
}

TEST_F(HookTest, ChildrenGetTheirAdaptersAndRegisteredClassesAreMapped) {
  RegisterPlain("ComboBoxEx32");
  RegisterPlain("SHBrowseForFolder");
  RegisterPlain("TSilentPaintPanel");
  win::HWND d = Dialog(kDialogStyle, 0,
                       {{"Edit", "text", 1, win::WS_BORDER, 0, {4, 4, 100, 24}},
                        {"Button", "OK", 2, 0x1, 0, {4, 30, 80, 54}},
                        {"Button", "Owner", 3, 0xB, 0, {90, 30, 160, 54}},
                        {"ScrollBar", "", 4, 0x10, 0, {220, 100, 236, 116}},
                        {"ComboBoxEx32", "", 5, 0, 0, {4, 60, 100, 80}},
                        {"SHBrowseForFolder", "", 6, 0, 0, {110, 60, 200, 80}},
                        {"TSilentPaintPanel", "", 7, 0, 0, {4, 84, 100, 100}},
                        {"Static", "", 8, 0x3 /*SS_ICON*/, 0, {200, 4, 232, 36}},
                        {"Static", "Text", 9, 0, 0, {110, 30, 200, 46}},
                        {"SysLink", "a <A>b</A> c", 10, 0, 0, {110, 84, 200, 100}}});
  const auto AdapterOf = [&](int Id) { return GetAdapterOfWindow(win::GetDlgItem(d, Id)); };
  EXPECT_NE(dynamic_cast<TacEditWnd*>(AdapterOf(1)), nullptr);
  EXPECT_NE(dynamic_cast<TacBtnWnd*>(AdapterOf(2)), nullptr);
  EXPECT_NE(dynamic_cast<TacCheckBoxWnd*>(AdapterOf(3)), nullptr);
  EXPECT_NE(dynamic_cast<TacSizerWnd*>(AdapterOf(4)), nullptr);
  EXPECT_NE(dynamic_cast<TacComboBoxWnd*>(AdapterOf(5)), nullptr);
  EXPECT_NE(dynamic_cast<TacTransPanelWnd*>(AdapterOf(6)), nullptr);
  EXPECT_NE(dynamic_cast<TacPanelWnd*>(AdapterOf(7)), nullptr);
  EXPECT_NE(dynamic_cast<TacIconWnd*>(AdapterOf(8)), nullptr);
  EXPECT_EQ(GetAdapterOfWindow(win::GetDlgItem(d, 9))->ClassName(), "TacStaticWnd");
  EXPECT_NE(dynamic_cast<TacLinkWnd*>(AdapterOf(10)), nullptr);
  // An edit child lets the dialog paint its client area.
  EXPECT_FALSE(static_cast<TacDialogWnd*>(GetAdapterOfWindow(d))->PaintForbidden);
}

TEST_F(HookTest, ClosedDialogsProvidersAreFreedAndTheListStaysBounded) {
  const rtl::Integer live = LiveDialogProviders();
  for (int i = 0; i < 100; ++i) {
    win::HWND d = Dialog(kDialogStyle, 0, {{"Button", "OK", 1, 0, 0, {4, 4, 80, 28}}});
    ASSERT_NE(FindDialogProvider(d), nullptr);
    win::DestroyWindow(d);
  }
  // Any window destroyed sweeps the closed dialogs.
  win::HWND other = win::CreateWindowExA(0, "Static", "", win::WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  win::DestroyWindow(other);
  EXPECT_EQ(LiveDialogProviders(), live);
  ASSERT_NE(HookedWindows, nullptr);
  EXPECT_LE(HookedWindows->Count(), live + 2);
}

// A dialog child adapter that counts how often it was freed while a
// message of its window was still being handled (a use after free once
// that message returns into it).
int gFreedUnderTheirMessage = 0;
template <class T>
class TWatched : public T {
 public:
  using T::T;
  static TacMainWnd* Make(win::HWND Wnd, const std::string& Section, TsSkinManager* Manager) {
    return rtl::Create<TWatched<T>>(Wnd, true, Section, Manager, nullptr);
  }

 protected:
  void Destruct() override {
    if (this->Dispatching > 0) ++gFreedUnderTheirMessage;
    T::Destruct();
  }
};

// A settings dialog whose "use skins" button turns the skins off: the
// adapters of the button and of the dialog, both inside their messages
// then, are freed once those messages return, never under them.
TEST_F(HookTest, SkinsTurnedOffFromADialogsButtonLeaveItsAdaptersToTheirMessagesEnd) {
  const TacDialogChildMaker plain = DialogChildMaker(dkBtnWnd);
  SetDialogChildMaker(dkBtnWnd, TWatched<TacBtnWnd>::Make);
  rtl::TFinally restore([plain] { SetDialogChildMaker(dkBtnWnd, plain); });
  for (bool clicked : {true, false}) {
    SCOPED_TRACE(clicked ? "a click of the button" : "WM_COMMAND sent to the dialog");
    gFreedUnderTheirMessage = 0;
    Skin->SetActive(true);
    win::HWND d = Dialog(kDialogStyle, 0, {{"Button", "Use skins", 1, 0, 0, {4, 4, 100, 28}}});
    const win::HWND button = win::GetDlgItem(d, 1);
    ASSERT_NE(dynamic_cast<TacBtnWnd*>(GetAdapterOfWindow(button)), nullptr);
    ASSERT_NE(dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(d)), nullptr);
    int commands = 0;
    gOnCommand = [&](win::WPARAM) {
      ++commands;
      Skin->SetActive(false);
    };
    if (clicked) {
      const win::RECT r = skintest::WindowRect(button);
      win::display::Headless().InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else {
      win::SendMessageA(d, win::WM_COMMAND, win::MAKEWPARAM(1, win::BN_CLICKED), win::LPARAM(button));
    }
    skintest::Pump();
    gOnCommand = nullptr;
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(gFreedUnderTheirMessage, 0);
    // Both windows are given back and still work.
    EXPECT_EQ(GetAdapterOfWindow(button), nullptr);
    EXPECT_EQ(GetAdapterOfWindow(d), nullptr);
    EXPECT_EQ(FindDialogProvider(d), nullptr);
    win::RedrawWindow(d, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
    win::DestroyWindow(d);
    skintest::Pump();
  }
}

// The skin freed by a form the hook is adopting, from a message the form
// gets while its provider is being made: the hook's providers go with the
// manager, the adoption stops there, and the form ends as one whose skin
// went after it was adopted.
class TFreesSkinWhileAdopted : public gui::TForm {
 public:
  using gui::TForm::TForm;
  skintest::TManagerPtr* Skin = nullptr;
  int Freed = 0;

 protected:
  void WndProc(rtl::TMessage& Message) override {
    if (Skin && *Skin)
      for (rtl::Integer i = 0; i < ComponentCount(); ++i)
        if (auto* p = dynamic_cast<TacProvider*>(Components(i)); p && !p->SkinProvider) {
          Skin->reset();
          ++Freed;
          break;
        }
    gui::TForm::WndProc(Message);
  }
};

TEST_F(HookTest, TheSkinFreedByAFormWhileTheHookAdoptsIt) {
  ShowAFormThatFreesTheSkin<TFreesSkinWhileAdopted>([](TFreesSkinWhileAdopted* form) {
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
  });
}

// The same from a dialog: a procedure put on the dialog's window as it is
// created, before the hook's work, frees the skin on the first message it
// gets once the hook has a provider for the window.
skintest::TManagerPtr* gSkinToFree = nullptr;
win::WNDPROC gDialogProc = nullptr;
win::HHOOK gSubclassHook = nullptr;
int gFreedInside = 0;
win::LRESULT FreesSkinProc(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (gSkinToFree && *gSkinToFree && FindDialogProvider(Wnd)) {
    ++gFreedInside;
    gSkinToFree->reset();
  }
  return win::CallWindowProcA(gDialogProc, Wnd, Msg, W, L);
}
win::LRESULT SubclassDialogs(int Code, win::WPARAM W, win::LPARAM L) {
  if (Code == win::HCBT_CREATEWND && !gDialogProc) {
    const auto wnd = reinterpret_cast<win::HWND>(W);
    if (GetWindowClassName(wnd) == "#32770")
      gDialogProc = reinterpret_cast<win::WNDPROC>(
          win::SetWindowLongPtrA(wnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(FreesSkinProc)));
  }
  return win::CallNextHookEx(gSubclassHook, Code, W, L);
}

TEST_F(HookTest, TheSkinFreedByADialogWhileTheHookSkinsIt) {
  gSkinToFree = &Skin;
  gDialogProc = nullptr;
  gFreedInside = 0;
  gSubclassHook = win::SetWindowsHookExA(win::WH_CBT, SubclassDialogs, nullptr, win::GetCurrentThreadId());
  rtl::TFinally done([] {
    win::UnhookWindowsHookEx(gSubclassHook);
    gSkinToFree = nullptr;
  });
  const win::HWND d = Dialog(kDialogStyle, 0, {{"Button", "OK", 1, 0, 0, {4, 4, 80, 28}}});
  ASSERT_NE(gDialogProc, nullptr);
  ASSERT_EQ(gFreedInside, 1);
  EXPECT_EQ(FindDialogProvider(d), nullptr);
  EXPECT_EQ(GetAdapterOfWindow(d), nullptr);
  win::RedrawWindow(d, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
  win::DestroyWindow(d);
  skintest::Pump();
}

// A form that frees the skin when the hook asks whether it is skinned,
// before the hook has looked at it further: the hook reads no rule of the
// freed manager and adopts nothing.
class TFreesSkinWhenAsked : public gui::TForm {
 public:
  using gui::TForm::TForm;
  skintest::TManagerPtr* Skin = nullptr;
  int Freed = 0;

 protected:
  void WndProc(rtl::TMessage& Message) override {
    if (Skin && *Skin && Message.Msg == SkinCommandMessage && SkinCommandOf(Message.WParam) == scIsSkinned) {
      Skin->reset();
      ++Freed;
    }
    gui::TForm::WndProc(Message);
  }
};

TEST_F(HookTest, TheSkinFreedByAFormAskedWhetherItIsSkinned) {
  ShowAFormThatFreesTheSkin<TFreesSkinWhenAsked>([](TFreesSkinWhenAsked*) { EXPECT_EQ(LiveDialogProviders(), 0); });
}

// A form with a border window of its own tells the skinned dialogs to put
// theirs right after it was moved; a dialog frees the skin as it is told
// (the hook's list of dialogs goes with it): the telling ends there.
win::WNDPROC gBorderDialogProc = nullptr;
win::LRESULT FreesSkinOnBorderUpdate(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == SkinCommandMessage && SkinCommandOf(W) == scUpdateBorderForm && gSkinToFree && *gSkinToFree) {
    ++gFreedInside;
    gSkinToFree->reset();
  }
  return win::CallWindowProcA(gBorderDialogProc, Wnd, Msg, W, L);
}

TEST_F(HookTest, TheSkinFreedByADialogToldToPutItsBorderRightEndsTheTelling) {
  Skin->SetExtendedBorders(true);
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(30, 30, 300, 200);
  auto* provider = rtl::Create<TsSkinProvider>(form);
  form->Show();
  skintest::Pump();
  ASSERT_NE(provider->ExtBorder, nullptr);
  const win::HWND first = Dialog(kDialogStyle), second = Dialog(kDialogStyle);
  ASSERT_NE(FindDialogProvider(first), nullptr);
  ASSERT_NE(FindDialogProvider(second), nullptr);
  gBorderDialogProc = reinterpret_cast<win::WNDPROC>(
      win::SetWindowLongPtrA(first, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(FreesSkinOnBorderUpdate)));
  gSkinToFree = &Skin;
  gFreedInside = 0;
  win::SendMessageA(form->Handle(), win::WM_EXITSIZEMOVE, 0, 0);
  gSkinToFree = nullptr;
  EXPECT_EQ(gFreedInside, 1);
  EXPECT_FALSE(Skin);
  win::SetWindowLongPtrA(first, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(gBorderDialogProc));
}

// The skin taken off frees the hook's dialog providers, from the last; a
// dialog given back its own look frees the skin there: the rest of the
// list goes with the manager, once.
win::WNDPROC gLookDialogProc = nullptr;
win::LRESULT FreesSkinOnAnyMessage(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (gSkinToFree && *gSkinToFree) {
    ++gFreedInside;
    gSkinToFree->reset();
  }
  return win::CallWindowProcA(gLookDialogProc, Wnd, Msg, W, L);
}

TEST_F(HookTest, TheSkinFreedByADialogGivenBackItsLookFreesTheRestOnce) {
  const win::HWND first = Dialog(kDialogStyle), last = Dialog(kDialogStyle);
  ASSERT_NE(FindDialogProvider(first), nullptr);
  ASSERT_NE(FindDialogProvider(last), nullptr);
  gLookDialogProc = reinterpret_cast<win::WNDPROC>(
      win::SetWindowLongPtrA(last, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(FreesSkinOnAnyMessage)));
  gSkinToFree = &Skin;
  gFreedInside = 0;
  Skin->SetActive(false);
  gSkinToFree = nullptr;
  EXPECT_EQ(gFreedInside, 1);
  EXPECT_FALSE(Skin);
  EXPECT_EQ(LiveDialogProviders(), 0);
  win::SetWindowLongPtrA(last, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(gLookDialogProc));
}

// A form shown while a skin manager is being freed (told by the skin-change
// callback, before the skin comes off the forms) is left alone by the hook,
// whether the manager freed put the hook in or took over another's as the
// default: nothing adopts a window for a manager half torn down.
gui::TForm* gShownWhileFreed = nullptr;
int gShownTimes = 0;
bool gAdoptedWhileFreed = false;
void ShowFormWhileFreed(bool Active) {
  if (Active || !gShownWhileFreed || gShownTimes++) return;
  gShownWhileFreed->Show();
  for (rtl::Integer i = 0; i < gShownWhileFreed->ComponentCount(); ++i)
    if (dynamic_cast<TacProvider*>(gShownWhileFreed->Components(i))) gAdoptedWhileFreed = true;
}

TEST_F(HookTest, AFormShownWhileTheSkinIsFreedIsNotAdopted) {
  for (bool hooksOwn : {true, false}) {
    SCOPED_TRACE(hooksOwn ? "the freed manager put the hook in" : "another manager's hook serves it");
    ASSERT_TRUE(Skin->IsDefault());
    Skin->SetSkinningRules(TacSkinningRules{srStdForms});
    Skin->SetActive(true);
    skintest::TManagerPtr second;
    if (!hooksOwn) {
      second = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
      second->SetSkinningRules(TacSkinningRules{srStdForms});
      second->SetIsDefault(true);
      ASSERT_TRUE(second->IsDefault());
    }
    skintest::TManagerPtr& freed = hooksOwn ? Skin : second;
    ASSERT_NE(SkinningHookHandle(), nullptr);
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    rtl::TFinally done([form] {
      form->Free();
      gShownWhileFreed = nullptr;
      SkinChangeCallback = nullptr;
    });
    form->SetBounds(30, 30, 200, 150);
    gShownWhileFreed = form;
    gShownTimes = 0;
    gAdoptedWhileFreed = false;
    SkinChangeCallback = ShowFormWhileFreed;
    freed.reset();
    ASSERT_EQ(gShownTimes, 1);
    EXPECT_FALSE(gAdoptedWhileFreed);
    EXPECT_FALSE(HasProvider(form));
    skintest::Pump();
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    if (!Skin)
      Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    else
      Skin->SetIsDefault(true);
  }
}

// ---------------------------------------------------------------- the dialog

class DialogAdapterTest : public HookTest {
 protected:
  TacDialogWnd* Adapter(win::HWND D) { return dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(D)); }
  // Presses and releases the left button at a point of the window.
  void Click(win::HWND D, win::POINT At, win::POINT ReleaseAt) {
    win::RECT r{};
    win::GetWindowRect(D, &r);
    const auto Lp = [&](win::POINT p) { return win::MAKELPARAM(win::WORD(r.left + p.x), win::WORD(r.top + p.y)); };
    const win::LRESULT down = win::SendMessageA(D, win::WM_NCHITTEST, 0, Lp(At));
    win::SendMessageA(D, win::WM_NCLBUTTONDOWN, win::WPARAM(down), Lp(At));
    const win::LRESULT up = win::SendMessageA(D, win::WM_NCHITTEST, 0, Lp(ReleaseAt));
    win::SendMessageA(D, win::WM_NCLBUTTONUP, win::WPARAM(up), Lp(ReleaseAt));
  }
  static win::POINT Centre(const win::RECT& R) { return {(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }
};

TEST_F(DialogAdapterTest, CaptionIconAndRegionFromTheSkin) {
  win::HWND d = Dialog(kDialogStyle);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->BorderKind, 0);
  // The system menu style is the adapter's to draw.
  EXPECT_FALSE(win::GetWindowLongA(d, win::GWL_STYLE) & win::WS_SYSMENU);
  EXPECT_TRUE(a->HasSystemMenu());
  auto image = skintest::Print(d);
  // The caption band in FORMTITLE's active colours (a vertical gradient of
  // blues), the client in DIALOG's colour.
  const uint32_t caption = skintest::At(image.get(), 60, a->FrameHeight() + a->CaptionHeight() / 2) & 0xFFFFFF;
  EXPECT_GT(caption & 0xFF, (caption >> 16) & 0xFF) << std::hex << caption;
  const int x = a->OffsetX() + 120, y = a->OffsetY() + 60;
  EXPECT_EQ(skintest::At(image.get(), x, y), skintest::At(a->CommonData->CacheBitmap, x, y));
  EXPECT_NE(skintest::At(image.get(), x, y) & 0xFFFFFF, 0u);
  // The region: the border mask's transparent corners cut away, or none
  // when the skin's frame has none.
  win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
  const bool hasRegion = win::GetWindowRgn(d, region) != win::ERROR;
  if (!a->RegionRects.empty()) {
    ASSERT_TRUE(hasRegion);
    const win::RECT& cut = a->RegionRects.front();
    EXPECT_FALSE(win::PtInRegion(region, cut.left, cut.top));
    EXPECT_TRUE(win::PtInRegion(region, a->WndSize.cx / 2, a->WndSize.cy / 2));
  }
  win::DeleteObject(region);
}

// A dialog that keeps its own region answers 0xBC4D with 0x41A2.
win::INT_PTR RefusingDialog(win::HWND Dlg, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  if (Msg == 0xBC4D && WParam == 0x41A2) {
    win::SetWindowLongPtrA(Dlg, win::DWLP_MSGRESULT, 0x41A2);
    return win::TRUE;
  }
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

// The first pixel where two printed dialogs differ, or "" when none.
std::string FirstDifference(gui::TBitmap* A, gui::TBitmap* B) {
  if (A->Width() != B->Width() || A->Height() != B->Height()) return "sizes differ";
  for (int y = 0; y < A->Height(); ++y)
    for (int x = 0; x < A->Width(); ++x)
      if ((skintest::At(A, x, y) & 0xFFFFFF) != (skintest::At(B, x, y) & 0xFFFFFF))
        return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(skintest::At(A, x, y) & 0xFFFFFF) +
               " vs " + std::to_string(skintest::At(B, x, y) & 0xFFFFFF) + " of " + std::to_string(A->Width()) + "x" +
               std::to_string(A->Height());
  return "";
}

TEST_F(DialogAdapterTest, ItsLookIsTheSameHoweverItGotThere) {
  const std::vector<win::TDialogItem> items{{"Button", "OK", 1, 0, 0, {4, 4, 80, 28}},
                                            {"Edit", "text", 2, 0, 0, {4, 40, 120, 62}}};
  const win::DWORD style = kDialogStyle | win::WS_MINIMIZEBOX;
  win::HWND made = Dialog(style, 0, items);
  win::SetWindowTextA(made, "A longer title");
  win::HWND fresh = Dialog(style, 0, items);
  win::SetWindowTextA(fresh, "A longer title");
  // They must look alike: the later one made with its title before it was
  // shown, the first one given it while shown; and printed at an offset.
  const auto Make = [&](const char* Title, bool Show) {
    win::TDialogTemplate t;
    t.Caption = Title;
    t.Style = style;
    t.X = 300;
    t.Y = 200;
    t.ClientWidth = 240;
    t.ClientHeight = 120;
    t.Items = items;
    win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, RecordingDialog, 0);
    Windows.push_back(h);
    if (Show) win::ShowWindow(h, win::SW_SHOW);
    skintest::Pump();
    return h;
  };
  win::DestroyWindow(fresh);
  fresh = Make("A longer title", true);
  auto expected = skintest::Print(fresh);
  const auto Activated = [](win::HWND H) {
    win::SetActiveWindow(H);
    skintest::Pump();
    return skintest::Print(H);
  };
  EXPECT_EQ(FirstDifference(Activated(made).get(), expected.get()), "") << "title set while shown";
  // Printed at an offset into a larger picture.
  {
    win::SetActiveWindow(fresh);
    skintest::Pump();
    win::RECT r{};
    win::GetWindowRect(fresh, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    auto shifted = skintest::Filled32(w + 11, h + 6, 0xFF000000);
    win::HDC dc = shifted->Canvas()->Handle();
    win::SetViewportOrgEx(dc, 11, 6, nullptr);
    win::SendMessageA(fresh, win::WM_PRINT, win::WPARAM(dc), win::PRF_CLIENT | win::PRF_NONCLIENT);
    win::SetViewportOrgEx(dc, 0, 0, nullptr);
    auto back = skintest::Filled32(w, h, 0xFF000000);
    win::BitBlt(back->Canvas()->Handle(), 0, 0, w, h, dc, 11, 6, win::SRCCOPY);
    EXPECT_EQ(FirstDifference(back.get(), expected.get()), "") << "printed at an offset";
  }
}

// A dialog of the test's items at (X, 200), hidden or shown.
win::HWND MakeAt(std::vector<win::HWND>& Windows, win::DWORD Style, int X, bool Show) {
  win::TDialogTemplate t;
  t.Caption = "Title";
  t.Style = Style;
  t.X = X;
  t.Y = 200;
  t.ClientWidth = 240;
  t.ClientHeight = 120;
  t.Items = {{"Button", "OK", 1, 0, 0, {4, 4, 80, 28}}, {"Edit", "text", 2, 0, 0, {4, 40, 120, 62}}};
  win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, RecordingDialog, 0);
  Windows.push_back(h);
  skintest::Pump();
  if (Show) win::ShowWindow(h, win::SW_SHOW);
  skintest::Pump();
  return h;
}

// The dialog printed after it was made the active window.
skintest::TBitmapPtr PrintedActive(win::HWND D) {
  win::SetActiveWindow(D);
  skintest::Pump();
  return skintest::Print(D);
}

// The caption shows whether the dialog is active, however it was shown:
// made visible or shown later, and shown again without activation after
// it was hidden while active (it was not told it lost the activation).
TEST_F(DialogAdapterTest, ItsCaptionFollowsTheActivationHoweverItWasShown) {
  const win::DWORD style = kDialogStyle | win::WS_MINIMIZEBOX;
  win::HWND atOnce = MakeAt(Windows, style | win::WS_VISIBLE, 20, false);
  win::HWND later = MakeAt(Windows, style, 400, true);
  EXPECT_EQ(FirstDifference(PrintedActive(later).get(), PrintedActive(atOnce).get()), "") << "shown later";
  // atOnce is active: later, hidden while it was active, comes back
  // inactive as a third one never activated since.
  win::HWND inactive = MakeAt(Windows, style, 400, true);
  win::SetActiveWindow(later);
  skintest::Pump();
  win::ShowWindow(later, win::SW_HIDE);
  skintest::Pump();
  win::SetActiveWindow(atOnce);
  skintest::Pump();
  win::ShowWindow(later, win::SW_SHOWNOACTIVATE);
  skintest::Pump();
  ASSERT_EQ(win::GetActiveWindow(), atOnce);
  EXPECT_FALSE(Adapter(later)->IsActive());
  EXPECT_EQ(FirstDifference(skintest::Print(later).get(), skintest::Print(inactive).get()), "")
      << "hidden while active";
}

// The skin turned off gives the dialog its own frame back (its system menu
// and close box, no region of the skin's); turned on again, the dialog
// looks as one made then.
TEST_F(DialogAdapterTest, TheSkinTurnedOffAndOnGivesTheFrameBackAndTakesItAgain) {
  const win::DWORD style = kDialogStyle | win::WS_MINIMIZEBOX | win::WS_THICKFRAME;
  win::HWND old = MakeAt(Windows, style, 20, true);
  ASSERT_FALSE(win::GetWindowLongA(old, win::GWL_STYLE) & win::WS_SYSMENU);
  ASSERT_TRUE(skintest::RegionHas(old, 10, 10));
  Skin->SetActive(false);
  skintest::Pump();
  EXPECT_EQ(Adapter(old), nullptr);
  EXPECT_TRUE(win::GetWindowLongA(old, win::GWL_STYLE) & win::WS_SYSMENU);
  win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(win::GetWindowRgn(old, region), win::ERROR);
  win::DeleteObject(region);
  Skin->SetActive(true);
  skintest::Pump();
  win::HWND fresh = MakeAt(Windows, style, 400, true);
  auto expected = PrintedActive(fresh);
  EXPECT_EQ(FirstDifference(PrintedActive(old).get(), expected.get()), "");
  ASSERT_NE(Adapter(old), nullptr);
  EXPECT_FALSE(win::GetWindowLongA(old, win::GWL_STYLE) & win::WS_SYSMENU);
}

// A dialog shown without being activated is skinned, and its caption looks
// as an inactive dialog's does, whether it was never shown before or was
// active when it was hidden; activated later, it looks active.
TEST_F(DialogAdapterTest, ShownWithoutActivationItLooksInactive) {
  const std::vector<win::TDialogItem> items{{"Button", "OK", 1, 0, 0, {20, 20, 120, 60}}};
  const win::HWND inactive = Dialog(kDialogStyle, 0, items);
  RegisterPlain("OtherWindow");
  const win::HWND other = win::CreateWindowExA(0, "OtherWindow", "", win::WS_OVERLAPPEDWINDOW, 300, 300, 100, 100,
                                               nullptr, nullptr, nullptr, nullptr);
  Windows.push_back(other);
  win::ShowWindow(other, win::SW_SHOW);
  skintest::Pump();
  ASSERT_EQ(win::GetActiveWindow(), other);
  const auto reference = skintest::Print(inactive);
  for (const bool shownBefore : {false, true})
    for (const int show : {win::SW_SHOWNOACTIVATE, win::SW_SHOWNA}) {
      SCOPED_TRACE(std::to_string(show) + (shownBefore ? " after a hide" : " first shown"));
      const win::HWND d = Dialog(kDialogStyle, 0, items, shownBefore);
      if (shownBefore) {
        ASSERT_EQ(win::GetActiveWindow(), d);
        win::ShowWindow(d, win::SW_HIDE);
        win::SetActiveWindow(other);
        skintest::Pump();
      }
      win::ShowWindow(d, show);
      skintest::Pump();
      ASSERT_EQ(win::GetActiveWindow(), other);
      ASSERT_NE(Adapter(d), nullptr);
      EXPECT_FALSE(Adapter(d)->IsActive());
      EXPECT_EQ(FirstDifference(reference.get(), skintest::Print(d).get()), "");
      win::SetActiveWindow(d);
      skintest::Pump();
      EXPECT_TRUE(Adapter(d)->IsActive());
      EXPECT_NE(FirstDifference(reference.get(), skintest::Print(d).get()), "");
      win::DestroyWindow(d);
      win::SetActiveWindow(other);
      skintest::Pump();
    }
}

TEST_F(DialogAdapterTest, AWindowThatKeepsItsRegionGetsNone) {
  win::HWND d = Dialog(kDialogStyle);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  a->RegionRects = {{0, 0, 3, 3}};
  win::SetWindowRgn(d, nullptr, win::FALSE);
  win::SetWindowLongPtrA(d, win::DWLP_DLGPROC, win::LONG_PTR(&RefusingDialog));
  a->UpdateRegion(false);
  win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(win::GetWindowRgn(d, region), win::ERROR);
  win::DeleteObject(region);
}

TEST_F(DialogAdapterTest, TitleButtonsSendTheirCommandsOnRelease) {
  win::HWND d = Dialog(kDialogStyle | win::WS_MINIMIZEBOX, win::WS_EX_CONTEXTHELP);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  skintest::Print(d);
  ASSERT_GT(a->CloseBtn.Rect.right, a->CloseBtn.Rect.left);
  // Help sits left of the others.
  EXPECT_LT(a->HelpBtn.Rect.right, a->MinimizeBtn.Rect.left + 1);
  EXPECT_LT(a->MinimizeBtn.Rect.right, a->CloseBtn.Rect.left + 1);
  Click(d, Centre(a->HelpBtn.Rect), Centre(a->HelpBtn.Rect));
  Click(d, Centre(a->CloseBtn.Rect), Centre(a->CloseBtn.Rect));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_CONTEXTHELP, win::SC_CLOSE}));
  // Minimize fires only when released over itself.
  gCommands.clear();
  Click(d, Centre(a->MinimizeBtn.Rect), win::POINT{60, a->MinimizeBtn.Rect.top + 2});
  EXPECT_TRUE(gCommands.empty());
  Click(d, Centre(a->MinimizeBtn.Rect), Centre(a->MinimizeBtn.Rect));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_MINIMIZE}));
  // Pressed close, released on the caption: nothing.
  gCommands.clear();
  Click(d, Centre(a->CloseBtn.Rect), win::POINT{60, a->CloseBtn.Rect.top + 2});
  EXPECT_TRUE(gCommands.empty());
}

// Children that count the prints they get; one of them goes away when
// it is printed.
std::vector<win::HWND> gPrinted;
win::HWND gGoesOnPrint = nullptr;
win::LRESULT PrintCountingProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  if (m == win::WM_PRINT) {
    gPrinted.push_back(h);
    if (h == gGoesOnPrint) win::DestroyWindow(h);
    return 0;
  }
  return win::DefWindowProcA(h, m, w, l);
}

// A child that goes away while it is printed into the dialog's image
// leaves its later siblings printed all the same.
TEST_F(DialogAdapterTest, AChildGoneWhilePrintedLeavesTheOthersPrinted) {
  win::WNDCLASSA wc{};
  if (!win::GetClassInfoA(nullptr, "PrintCounting", &wc)) {
    wc.lpfnWndProc = PrintCountingProc;
    wc.lpszClassName = "PrintCounting";
    win::RegisterClassA(&wc);
  }
  win::HWND d = Dialog(kDialogStyle, 0,
                       {{"PrintCounting", "", 1, win::WS_VISIBLE, 0, {4, 4, 40, 24}},
                        {"PrintCounting", "", 2, win::WS_VISIBLE, 0, {50, 4, 90, 24}},
                        {"PrintCounting", "", 3, win::WS_VISIBLE, 0, {100, 4, 140, 24}}});
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  std::vector<win::HWND> children;
  for (win::HWND c = win::GetTopWindow(d); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) children.push_back(c);
  ASSERT_EQ(children.size(), 3u);
  gPrinted.clear();
  gGoesOnPrint = children[1];
  skintest::TBitmapPtr image = skintest::Filled32(300, 200, 0);
  a->Provider->PrintChildWindows(d, image->Canvas()->Handle());
  gGoesOnPrint = nullptr;
  EXPECT_EQ(gPrinted, children);
}

TEST_F(DialogAdapterTest, WithoutASystemMenuNoButtonAnswers) {
  win::HWND d = Dialog(win::WS_POPUP | win::WS_CAPTION | 0x80);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  skintest::Print(d);
  win::RECT r{};
  win::GetWindowRect(d, &r);
  for (int x = a->WndSize.cx / 2; x < a->WndSize.cx; ++x) {
    const win::LRESULT code = win::SendMessageA(
        d, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(r.left + x), win::WORD(r.top + a->FrameHeight() + 8)));
    ASSERT_NE(code, win::HTCLOSE) << x;
  }
}

TEST_F(DialogAdapterTest, TheTitleIconSitsAtTheCaptionsStart) {
  constexpr uint32_t kIconColor = 0x20C040;
  win::ICONINFO info;
  info.hbmColor = skintest::Filled32(16, 16, 0xFF000000 | kIconColor)->ReleaseHandle();
  info.hbmMask = win::CreateBitmap(16, 16, 1, 1, nullptr);
  const win::HICON icon = win::CreateIconIndirect(&info);
  win::DeleteObject(info.hbmColor);
  win::DeleteObject(info.hbmMask);
  // A dialog that had its icon before the skin reached it.
  Skin->SetSkinningRules(TacSkinningRules{srStdForms});
  win::HWND d = Dialog(kDialogStyle);
  ASSERT_EQ(Adapter(d), nullptr);
  win::SendMessageA(d, win::WM_SETICON, win::ICON_SMALL, win::LPARAM(icon));
  Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
  EXPECT_TRUE(SkinTopLevelWindow(d));
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->TitleIcon, icon);
  const win::RECT r = a->TitleIconRect();
  EXPECT_GE(r.top, a->FrameHeight() / 2);
  EXPECT_LE(r.bottom, a->FrameHeight() + a->CaptionHeight());
  auto image = skintest::Print(d);
  for (const win::POINT p : {win::POINT{r.left, r.top}, Centre(r), win::POINT{r.right - 1, r.bottom - 1}})
    EXPECT_EQ(skintest::At(image.get(), p.x, p.y) & 0xFFFFFF, kIconColor) << p.x << "," << p.y;
  const uint32_t beside = skintest::At(image.get(), r.left - 1, Centre(r).y) & 0xFFFFFF;
  EXPECT_NE(beside, kIconColor);
  // Without an icon the caption's face is there.
  TacDialogWnd* plain = Adapter(Dialog(kDialogStyle));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->TitleIcon, nullptr);
  auto plainImage = skintest::Print(plain->WndHandle);
  EXPECT_NE(skintest::At(plainImage.get(), Centre(r).x, Centre(r).y) & 0xFFFFFF, kIconColor);
  for (win::HWND w : Windows) win::DestroyWindow(w);
  Windows.clear();
  win::DestroyIcon(icon);
}

// Records the system commands and lets the dialog carry them out.
win::INT_PTR TracingDialog(win::HWND, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  if (Msg == win::WM_SYSCOMMAND) gCommands.push_back(WParam & 0xFFF0);
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

TEST_F(DialogAdapterTest, DraggedByItsCaptionTheDialogMoves) {
  win::HWND d = Dialog(kDialogStyle | win::WS_MINIMIZEBOX);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  win::SetWindowLongPtrA(d, win::DWLP_DLGPROC, win::LONG_PTR(&TracingDialog));
  skintest::Print(d);
  win::RECT before{};
  win::GetWindowRect(d, &before);
  const win::POINT grab{before.left + 60, before.top + a->FrameHeight() + a->CaptionHeight() / 2};
  ASSERT_EQ(win::SendMessageA(d, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(grab.x), win::WORD(grab.y))),
            win::HTCAPTION);
  auto& display = win::display::Headless();
  display.InjectMouseMove(grab.x, grab.y);
  display.InjectMouseDown(grab.x, grab.y);
  display.InjectAfter(50);
  display.InjectMouseMove(grab.x + 15, grab.y + 10);
  display.InjectAfter(50);
  display.InjectMouseMove(grab.x + 30, grab.y + 20);
  display.InjectAfter(50);
  display.InjectMouseUp(grab.x + 30, grab.y + 20);
  display.InjectAfter(0);
  skintest::Pump();
  win::RECT after{};
  win::GetWindowRect(d, &after);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // One move, no button pressed on the way.
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_MOVE}));
  // The frame is still the skin's where the dialog now is.
  auto image = skintest::Print(d);
  const uint32_t caption = skintest::At(image.get(), 60, a->FrameHeight() + a->CaptionHeight() / 2) & 0xFFFFFF;
  EXPECT_GT(caption & 0xFF, (caption >> 16) & 0xFF) << std::hex << caption;
}

// A sizeable dialog with a maximize box: the button answers and sends
// maximize, and once zoomed restore; zoomed, its caption does not drag it
// and its outer two pixels let the mouse through.
TEST_F(DialogAdapterTest, AMaximizeButtonAndTheZoomedDialog) {
  win::HWND d = Dialog(win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME | win::WS_MAXIMIZEBOX);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  skintest::Print(d);
  ASSERT_GT(a->MaximizeBtn.Rect.right, a->MaximizeBtn.Rect.left);
  EXPECT_LT(a->MaximizeBtn.Rect.right, a->CloseBtn.Rect.left + 1);
  const auto HitAt = [&](win::POINT P) {
    win::RECT r{};
    win::GetWindowRect(d, &r);
    return win::SendMessageA(d, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(r.left + P.x), win::WORD(r.top + P.y)));
  };
  EXPECT_EQ(HitAt(Centre(a->MaximizeBtn.Rect)), win::HTMAXBUTTON);
  Click(d, Centre(a->MaximizeBtn.Rect), Centre(a->MaximizeBtn.Rect));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_MAXIMIZE}));
  // Not zoomed, the edge is the frame's.
  const int midY = a->WndSize.cy / 2;
  EXPECT_NE(HitAt({0, midY}), win::HTTRANSPARENT);

  win::SetWindowLongPtrA(d, win::DWLP_DLGPROC, win::LONG_PTR(&TracingDialog));
  win::ShowWindow(d, win::SW_MAXIMIZE);
  skintest::Pump();
  ASSERT_TRUE(win::IsZoomed(d));
  skintest::Print(d);
  ASSERT_GT(a->MaximizeBtn.Rect.right, a->MaximizeBtn.Rect.left);
  EXPECT_EQ(HitAt(Centre(a->MaximizeBtn.Rect)), win::HTMAXBUTTON);
  win::SetWindowLongPtrA(d, win::DWLP_DLGPROC, win::LONG_PTR(&RecordingDialog));
  gCommands.clear();
  Click(d, Centre(a->MaximizeBtn.Rect), Centre(a->MaximizeBtn.Rect));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_RESTORE}));
  ASSERT_TRUE(win::IsZoomed(d));
  // The outer two pixels of each side, and not the third.
  const int w = a->WndSize.cx, h = a->WndSize.cy, midX = w / 2;
  struct TCase {
    win::POINT P;
    bool Through;
  };
  for (const TCase& c : {TCase{{0, midY}, true}, TCase{{1, midY}, true}, TCase{{2, midY}, false},
                         TCase{{w - 1, midY}, true}, TCase{{w - 2, midY}, true}, TCase{{w - 3, midY}, false},
                         TCase{{midX, h - 1}, true}, TCase{{midX, h - 2}, true}, TCase{{midX, h - 3}, false},
                         TCase{{midX, 0}, true}, TCase{{midX, 1}, true}})
    EXPECT_EQ(HitAt(c.P) == win::HTTRANSPARENT, c.Through) << c.P.x << "," << c.P.y << " of " << w << "x" << h;

  // Dragged by its caption, the zoomed dialog stays.
  win::SetWindowLongPtrA(d, win::DWLP_DLGPROC, win::LONG_PTR(&TracingDialog));
  gCommands.clear();
  win::RECT before{};
  win::GetWindowRect(d, &before);
  const win::POINT grab{before.left + 60, before.top + a->FrameHeight() + a->CaptionHeight() / 2};
  ASSERT_EQ(HitAt({60, a->FrameHeight() + a->CaptionHeight() / 2}), win::HTCAPTION);
  // No move loop takes these events: they are all there at once.
  auto& display = win::display::Headless();
  display.InjectMouseMove(grab.x, grab.y);
  display.InjectMouseDown(grab.x, grab.y);
  display.InjectMouseMove(grab.x + 15, grab.y + 10);
  display.InjectMouseMove(grab.x + 30, grab.y + 20);
  display.InjectMouseUp(grab.x + 30, grab.y + 20);
  while (display.PendingEvents() > 0) skintest::Pump();
  skintest::Pump();
  win::RECT after{};
  win::GetWindowRect(d, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_TRUE(win::IsZoomed(d));
  EXPECT_EQ(std::count(gCommands.begin(), gCommands.end(), win::WPARAM(win::SC_MOVE)), 0);

  // A fixed frame cannot maximize: its maximize button is caption.
  win::SetWindowLongPtrA(d, win::DWLP_DLGPROC, win::LONG_PTR(&RecordingDialog));
  win::DestroyWindow(d);
  d = Dialog(kDialogStyle | win::WS_MAXIMIZEBOX);
  a = Adapter(d);
  ASSERT_NE(a, nullptr);
  skintest::Print(d);
  ASSERT_GT(a->MaximizeBtn.Rect.right, a->MaximizeBtn.Rect.left);
  EXPECT_EQ(HitAt(Centre(a->MaximizeBtn.Rect)), win::HTCAPTION);
  gCommands.clear();
  Click(d, Centre(a->MaximizeBtn.Rect), Centre(a->MaximizeBtn.Rect));
  EXPECT_EQ(std::count(gCommands.begin(), gCommands.end(), win::WPARAM(win::SC_MAXIMIZE)), 0);
}

// The close button of a sizeable dialog with no other box is the skin's
// close-alone image when it has one; with another box, or without that
// image, the usual close image.
TEST_F(DialogAdapterTest, AnOnlyCloseButtonUsesTheCloseAloneImage) {
  const win::DWORD sizeable = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME;
  // One dialog at a time: a third visible one would stay plain.
  const auto CloseImage = [&](win::DWORD Style) {
    const win::HWND d = Dialog(Style);
    TacDialogWnd* a = Adapter(d);
    const rtl::Integer image = a ? a->CloseBtn.ImageIndex : -2;
    win::DestroyWindow(d);
    return image;
  };
  const rtl::Integer info = Skin->CommonIndexes.GlobalInfo;
  const rtl::Integer bigClose = Skin->GetMaskIndex(info, "GLOBALINFO", "BICONCLOSE");
  ASSERT_TRUE(Skin->IsValidMaskIndex(bigClose));
  ASSERT_FALSE(Skin->IsValidMaskIndex(Skin->GetMaskIndex(info, "GLOBALINFO", "BICLOSEALONE")));
  EXPECT_EQ(CloseImage(sizeable), bigClose) << "skin without the close-alone image";

  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"GLOBALINFO", "BICLOSEALONE=!BICONHELP.BMP!3!1!2"}});
  Skin.reset();  // the dialogs' skin is the first manager made
  Skin = skintest::LoadSkin(folder.Path(), "Default");
  Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs, srThirdParty});
  const rtl::Integer alone = Skin->GetMaskIndex(Skin->CommonIndexes.GlobalInfo, "GLOBALINFO", "BICLOSEALONE");
  ASSERT_TRUE(Skin->IsValidMaskIndex(alone));
  const rtl::Integer close = Skin->GetMaskIndex(Skin->CommonIndexes.GlobalInfo, "GLOBALINFO", "BICONCLOSE");
  EXPECT_EQ(CloseImage(sizeable), alone);
  EXPECT_EQ(CloseImage(sizeable | win::WS_MAXIMIZEBOX), close);
  EXPECT_EQ(CloseImage(sizeable | win::WS_MINIMIZEBOX), close);
  // The dialog shows it: its close button looks like a help button.
  win::HWND only = Dialog(sizeable);
  win::HWND withHelp = Dialog(sizeable, win::WS_EX_CONTEXTHELP);
  TacDialogWnd* a = Adapter(only);
  TacDialogWnd* b = Adapter(withHelp);
  ASSERT_TRUE(a && b);
  win::SetActiveWindow(only);
  skintest::Pump();
  auto closeImage = skintest::Print(only);
  win::SetActiveWindow(withHelp);
  skintest::Pump();
  auto helpImage = skintest::Print(withHelp);
  const win::RECT c = a->CloseBtn.Rect, hb = b->HelpBtn.Rect;
  ASSERT_EQ(c.right - c.left, hb.right - hb.left);
  ASSERT_EQ(c.bottom - c.top, hb.bottom - hb.top);
  for (int y = 0; y < c.bottom - c.top; ++y)
    for (int x = 0; x < c.right - c.left; ++x)
      ASSERT_EQ(skintest::At(closeImage.get(), c.left + x, c.top + y) & 0xFFFFFF,
                skintest::At(helpImage.get(), hb.left + x, hb.top + y) & 0xFFFFFF)
          << x << "," << y;
  for (win::HWND w : Windows) win::DestroyWindow(w);
  Windows.clear();
}

TEST_F(DialogAdapterTest, TheDialogBrushIsOnePerSkinAndTheAdapters) {
  win::HWND d = Dialog(kDialogStyle);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  const win::LRESULT first = win::SendMessageA(d, win::WM_CTLCOLORDLG, 0, 0);
  EXPECT_NE(first, 0);
  EXPECT_EQ(win::SendMessageA(d, win::WM_CTLCOLORDLG, 0, 0), first);
  EXPECT_EQ(a->BrushesMade, 1);
  win::LOGBRUSH lb{};
  win::GetObjectA(reinterpret_cast<win::HGDIOBJ>(first), sizeof lb, &lb);
  EXPECT_EQ(rtl::Integer(lb.lbColor), Skin->GetGlobalColor());
  // A new skin: a new brush (the old one deleted).
  win::SendMessageA(d, SkinCommandMessage, SkinCommandWParam(scSkinLoaded), win::LPARAM(Skin.get()));
  win::SendMessageA(d, win::WM_CTLCOLORDLG, 0, 0);
  EXPECT_EQ(a->BrushesMade, 2);
}

TEST_F(DialogAdapterTest, TheSystemMenusItemsFollowTheDialog) {
  win::HWND d = Dialog(kDialogStyle);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  TacSystemMenu* menu = a->SystemMenu;
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ItemClose->Name(), "miClose");
  EXPECT_EQ(menu->ItemClose->ShortCut(), 0x8073);
  EXPECT_FALSE(menu->ItemMinimize->Visible());
  EXPECT_FALSE(menu->ItemMaximize->Visible());
  EXPECT_TRUE(menu->ItemClose->Visible());
  EXPECT_TRUE(menu->ItemMove->Enabled());
  // Its items send their commands to the dialog.
  menu->ItemClose->Click();
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_CLOSE}));
}

// An edit child that is hidden when the dialog's children are mapped gets
// its adapter at the first mapping after it shows, and keeps that one.
TEST_F(HookTest, AHiddenEditGetsItsAdapterOnceItShows) {
  const auto Remap = [](win::HWND D) {
    win::SendMessageA(D, win::WM_NCPAINT, 1, 0);
    skintest::Pump();
  };
  // Hidden with its dialog.
  win::HWND d = Dialog(kDialogStyle, 0, {{"Edit", "text", 1, win::WS_BORDER, 0, {4, 4, 100, 24}}}, false);
  ASSERT_NE(GetAdapterOfWindow(d), nullptr);
  EXPECT_EQ(GetAdapterOfWindow(win::GetDlgItem(d, 1)), nullptr);
  win::ShowWindow(d, win::SW_SHOW);
  Remap(d);
  TacMainWnd* first = GetAdapterOfWindow(win::GetDlgItem(d, 1));
  EXPECT_NE(dynamic_cast<TacEditWnd*>(first), nullptr);
  // Hidden itself in a dialog that shows.
  win::HWND late = win::CreateWindowExA(0, "Edit", "", win::WS_CHILD | win::WS_BORDER, 4, 40, 96, 20, d,
                                        reinterpret_cast<win::HMENU>(2), nullptr, nullptr);
  Remap(d);
  EXPECT_EQ(GetAdapterOfWindow(late), nullptr);
  win::ShowWindow(late, win::SW_SHOW);
  Remap(d);
  TacMainWnd* lateAdapter = GetAdapterOfWindow(late);
  EXPECT_NE(dynamic_cast<TacEditWnd*>(lateAdapter), nullptr);
  Remap(d);
  EXPECT_EQ(GetAdapterOfWindow(late), lateAdapter);
  EXPECT_EQ(GetAdapterOfWindow(win::GetDlgItem(d, 1)), first);
}

// The items of a sizeable dialog's system menu, as it is and zoomed.
TEST_F(DialogAdapterTest, TheSystemMenuOfASizeableDialogAsItIsAndZoomed) {
  win::HWND d = Dialog(win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME | win::WS_MAXIMIZEBOX |
                       win::WS_MINIMIZEBOX);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->BorderKind, 3);
  TacSystemMenu* menu = a->SystemMenu;
  ASSERT_NE(menu, nullptr);
  struct TItem {
    bool Visible, Enabled;
    bool operator==(const TItem&) const = default;
  };
  const auto Items = [menu] {
    std::vector<TItem> items;
    for (gui::TMenuItem* i : {menu->ItemRestore, menu->ItemMove, menu->ItemSize, menu->ItemMinimize,
                              menu->ItemMaximize, menu->ItemClose})
      items.push_back({i->Visible(), i->Enabled()});
    return items;
  };
  //                               restore        move          size          minimize      maximize      close
  const std::vector<TItem> normal{{true, false}, {true, true}, {true, true}, {true, true}, {true, true}, {true, true}};
  const std::vector<TItem> zoomed{{true, true}, {true, false}, {true, true}, {true, true}, {true, false}, {true, true}};
  EXPECT_TRUE(Items() == normal);
  win::ShowWindow(d, win::SW_MAXIMIZE);
  skintest::Pump();
  ASSERT_TRUE(win::IsZoomed(d));
  menu->UpdateItems();
  EXPECT_TRUE(Items() == zoomed);
  win::ShowWindow(d, win::SW_RESTORE);
  skintest::Pump();
  menu->UpdateItems();
  EXPECT_TRUE(Items() == normal);
}

// Maximize and Restore chosen from the menu carry the dialog out and leave
// the menu's items as they are for the dialog's new state (the next popup
// shows them so without asking again).
TEST_F(DialogAdapterTest, ChoosingMaximizeOrRestoreLeavesTheItemsForTheNewState) {
  win::HWND d = Dialog(win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME | win::WS_MAXIMIZEBOX |
                       win::WS_MINIMIZEBOX);
  win::SetWindowLongPtrA(d, win::DWLP_DLGPROC, win::LONG_PTR(&TracingDialog));
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  TacSystemMenu* menu = a->SystemMenu;
  ASSERT_NE(menu, nullptr);
  menu->UpdateItems();
  const auto Enabled = [menu] {
    return std::vector<bool>{menu->ItemRestore->Enabled(), menu->ItemMove->Enabled(),
                             menu->ItemMaximize->Enabled()};
  };
  ASSERT_EQ(Enabled(), (std::vector<bool>{false, true, true}));
  menu->ItemMaximize->Click();
  skintest::Pump();
  EXPECT_TRUE(win::IsZoomed(d));
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false}));
  menu->ItemRestore->Click();
  skintest::Pump();
  EXPECT_FALSE(win::IsZoomed(d));
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_MAXIMIZE, win::SC_RESTORE}));
}

}  // namespace

namespace {

// The dialog's text as wide characters goes through the system code page.
TEST(DialogText, WideTextThroughTheCodePage) {
  win::HWND wnd = win::CreateWindowExA(0, "#32770", "\x80 5 \xE9", win::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                       nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(skin::GetWindowTextUnicode(wnd), std::wstring(L"\u20AC 5 \u00E9"));
  win::SetWindowTextA(wnd, "");
  EXPECT_EQ(skin::GetWindowTextUnicode(wnd), std::wstring());
  win::DestroyWindow(wnd);
}

}  // namespace
