// Messages whose lParam carries a record, sent without one (lParam 0) to a
// window adapted by each kind of adapter and to a skinned form (a skinned
// dialog: acProviderTest): no adapter reads through the missing record, and
// each window still paints and answers afterwards. The adapted windows have
// the system's default procedure behind them, so what is tested is the
// adapters' own handling.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/framework/Forms.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBarWnd.h"
#include "skin/windows/acButtonWnd.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acEditWnd.h"
#include "skin/windows/acListWnd.h"
#include "skin/windows/acMDIWnd.h"
#include "skin/windows/acPanelWnd.h"
#include "skin/windows/acPopupWnd.h"
#include "skin/windows/acSpinWnd.h"
#include "skin/windows/acStaticWnd.h"
#include "skin/windows/acTabWnd.h"
#include "skin/windows/acToolBarWnd.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using namespace skin;

win::LRESULT PlainProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  // Nothing is handled here, so once an adapter is on the window, whatever it passes on ends in
  // the system's default handling.
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Makes a fresh child of the given parent for one case; the caller destroys it. Both scroll bar
// styles are built in, and Style only adds to them.
win::HWND PlainChild(win::HWND Parent, win::DWORD Style) {
  // The static initializer registers the class on the first call only; later calls reuse the atom,
  // since registering the same name again would fail.
  static const win::ATOM atom = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "TestPlainRecordWindow";
    return win::RegisterClassA(&wc);
  }();
  // Not fatal: if registration failed, window creation returns null and the caller's own assertion
  // ends the test.
  EXPECT_NE(atom, 0);
  return win::CreateWindowExA(0, "TestPlainRecordWindow", "Plain",
                              win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL | win::WS_HSCROLL | Style, 10, 10, 160,
                              120, Parent, nullptr, nullptr, nullptr);
}

// Gives every adapter type the same plain function signature, so that one table can hold them all.
// Section is a template argument and therefore has to point to a named array with static storage,
// as a string literal is not allowed there; left out, it is null and the adapter gets an empty
// section name.
template <class T, const char* Section = nullptr>
TacMainWnd* Adapt(win::HWND Wnd, TsSkinManager* Manager) {
  return rtl::Create<T>(Wnd, true, Section ? Section : "", Manager, nullptr);
}
// The sections their creators give the adapters that have no default.
constexpr char kEdit[] = "EDIT", kCheckBox[] = "CHECKBOX";

// Each table row gets its own window and adapter, is sent the messages, and is torn down before
// the next; the skinned form, which hosts those windows, is tested last.
TEST(AdapterMessageRecords, NoAdapterReadsAMissingRecord) {
  // Declared before the form's cleanup guard, so the form is freed first and the skin is released
  // after it, also when an assertion returns early.
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  struct TCase {
    const char* Name;
    TacMainWnd* (*Make)(win::HWND, TsSkinManager*);
  } cases[] = {
      {"TacScrollWnd", Adapt<TacScrollWnd, kEdit>},         {"TacEditWnd", Adapt<TacEditWnd>},
      {"TacComboBoxWnd", Adapt<TacComboBoxWnd>},     {"TacListViewWnd", Adapt<TacListViewWnd>},
      {"TacTreeViewWnd", Adapt<TacTreeViewWnd>},     {"TacGridWnd", Adapt<TacGridWnd>},
      {"TacGridEhWnd", Adapt<TacGridEhWnd>},         {"TacMDIWnd", Adapt<TacMDIWnd, kCheckBox>},
      {"TacBtnWnd", Adapt<TacBtnWnd>},              {"TacBitBtnWnd", Adapt<TacBitBtnWnd>},
      {"TacCheckBoxWnd", Adapt<TacCheckBoxWnd>},    {"TacGroupBoxWnd", Adapt<TacGroupBoxWnd>},
      {"TacPanelWnd", Adapt<TacPanelWnd>},          {"TacTransPanelWnd", Adapt<TacTransPanelWnd>},
      {"TacSizerWnd", Adapt<TacSizerWnd>},          {"TacTabControlWnd", Adapt<TacTabControlWnd>},
      {"TacPageControlWnd", Adapt<TacPageControlWnd>}, {"TacPageWnd", Adapt<TacPageWnd>},
      {"TacToolBarWnd", Adapt<TacToolBarWnd>},      {"TacToolBarVCLWnd", Adapt<TacToolBarVCLWnd>},
      {"TacStatusBarWnd", Adapt<TacStatusBarWnd>},  {"TacSpinWnd", Adapt<TacSpinWnd>},
      {"TacTrackWnd", Adapt<TacTrackWnd>},          {"TacStaticWnd", Adapt<TacStaticWnd>},
      {"TacEdgeWnd", Adapt<TacEdgeWnd>},            {"TacIconWnd", Adapt<TacIconWnd>},
      {"TacLinkWnd", Adapt<TacLinkWnd>},
  };
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(40, 40, 400, 300);
  form->SetAutoScroll(true);
  rtl::Create<TsSkinProvider>(form);
  form->Show();
  // Lets the messages raised by showing the form be handled before any child is adapted.
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  for (bool dialogLook : {false}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (dialogLook ? " in dialog look" : ""));
      const win::HWND wnd = PlainChild(form->Handle(), 0);
      ASSERT_NE(wnd, nullptr);
      // The flag is not passed to the adapter but set around its making, and is false again before
      // any message is sent.
      DialogLookFlag = dialogLook;
      TacMainWnd* adapter = c.Make(wnd, skin.get());
      DialogLookFlag = false;
      // Proves the adapter is attached to this window; otherwise the messages would reach only
      // PlainProc and the case would pass without testing anything.
      ASSERT_EQ(GetAdapterOfWindow(wnd), adapter);
      skintest::SendWithoutRecords(wnd);
      // The adapter goes while its window still exists, and the window after it.
      rtl::FreeAndNil(adapter);
      win::DestroyWindow(wnd);
    }
  }
  SCOPED_TRACE("the skinned form");
  skintest::SendWithoutRecords(form->Handle());
}

}  // namespace
