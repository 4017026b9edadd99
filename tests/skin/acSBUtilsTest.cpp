// The window adapter base: subclassing a foreign window, a framework
// control and a window another subclasser took over after the adapter;
// what goes back when the window is destroyed or the adapter freed; the
// messages the base answers or keeps from the previous handler. And the
// adapters' start-up.
#include "skin/windows/acSBUtils.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Strings.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using skin::TacMainWnd;

// What the foreign window's own procedure heard.
std::vector<win::UINT> Heard;
win::WPARAM LastWParam = 0;

win::LRESULT ForeignProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg >= win::WM_USER || Msg == win::WM_PAINT || Msg == win::WM_UPDATEUISTATE || Msg == skin::SkinCommandMessage) {
    Heard.push_back(Msg);
    LastWParam = WParam;
    return Msg == win::WM_PAINT ? 0 : 42;
  }
  if (Msg == win::WM_DESTROY) return 0;
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// A subclasser that chains after whatever was in place when it came.
win::WNDPROC LaterPrev = nullptr;
int LaterCalls = 0;
win::LRESULT LaterProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  ++LaterCalls;
  return win::CallWindowProcA(LaterPrev, Wnd, Msg, WParam, LParam);
}

win::HWND CreateForeignWindow() {
  static const win::ATOM atom = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = ForeignProc;
    wc.lpszClassName = "TestForeignWindow";
    return win::RegisterClassA(&wc);
  }();
  EXPECT_NE(atom, 0);
  return win::CreateWindowExA(0, "TestForeignWindow", "foreign", win::WS_OVERLAPPED, 0, 0, 100, 80, nullptr,
                              nullptr, nullptr, nullptr);
}

win::WNDPROC ProcOf(win::HWND Wnd) { return reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(Wnd, win::GWL_WNDPROC)); }

class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Heard.clear();
    LaterCalls = 0;
  }
  skintest::TTestSkin Skin;
};

TEST_F(AdapterTest, SubclassingGivesBackOnlyWhatIsStillOurs) {
  struct TCase {
    const char* Name;
    bool Framework, LaterSubclasser;
  } cases[] = {{"foreign", false, false}, {"framework", true, false}, {"later subclasser", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    skintest::TTestForm form;
    gui::TPanel* panel = nullptr;
    skin::TsCommonData* data = nullptr;
    win::HWND wnd;
    if (c.Framework) {
      panel = form.Add<gui::TPanel>(nullptr, "", 0, 0);
      data = rtl::Create<skin::TsCommonData>(panel, false);
      wnd = panel->Handle();
    } else {
      wnd = CreateForeignWindow();
    }
    const size_t orphans = skin::OrphanedWindowEntries();  // other tests' chains may hold some
    const win::WNDPROC original = ProcOf(wnd);
    const win::TWndMethod originalMethod = panel ? panel->WindowProc() : win::TWndMethod();
    TacMainWnd* adapter = rtl::Create<TacMainWnd>(wnd, true, "SOLID", Skin.get(), data);
    EXPECT_EQ(skin::GetAdapterOfWindow(wnd), adapter);
    if (c.Framework) {
      EXPECT_FALSE(panel->WindowProc() == originalMethod);
      EXPECT_EQ(ProcOf(wnd), original);
    } else {
      EXPECT_NE(ProcOf(wnd), original);
    }
    EXPECT_EQ(skin::SendSkinCommand(wnd, skin::scIsSkinned, 0), 1);
    if (c.LaterSubclasser) {
      LaterPrev = ProcOf(wnd);
      win::SetWindowLongPtrA(wnd, win::GWL_WNDPROC, win::LONG_PTR(&LaterProc));
    }
    // The previous handler answers WM_DESTROY with 0: the adapter unhooks.
    win::SendMessageA(wnd, win::WM_DESTROY, 0, 0);
    EXPECT_EQ(skin::GetAdapterOfWindow(wnd), nullptr);
    if (c.Framework) {
      EXPECT_TRUE(panel->WindowProc() == originalMethod);
    } else if (c.LaterSubclasser) {
      EXPECT_EQ(ProcOf(wnd), &LaterProc);
    } else {
      EXPECT_EQ(ProcOf(wnd), original);
    }
    EXPECT_EQ(adapter->Unhooked, !c.LaterSubclasser);
    rtl::FreeAndNil(adapter);
    if (data) data->Free();
    // Messages still reach the original procedure through whatever chain
    // is left, and no freed adapter answers.
    Heard.clear();
    if (!c.Framework) {
      EXPECT_EQ(win::SendMessageA(wnd, win::WM_USER + 1, 0, 0), 42);
      EXPECT_EQ(Heard, std::vector<win::UINT>{win::WM_USER + 1});
      EXPECT_EQ(skin::SendSkinCommand(wnd, skin::scIsSkinned, 0), 42);
      EXPECT_EQ(skin::OrphanedWindowEntries(), orphans + (c.LaterSubclasser ? 1u : 0u));
      win::DestroyWindow(wnd);
      // The entry left in the chain went with its window.
      EXPECT_EQ(skin::OrphanedWindowEntries(), orphans);
    }
  }
}

TEST_F(AdapterTest, FreeingTheAdapterWhileHookedPutsTheProcedureBack) {
  win::HWND wnd = CreateForeignWindow();
  const win::WNDPROC original = ProcOf(wnd);
  auto* adapter = rtl::Create<TacMainWnd>(wnd, true, "SOLID", Skin.get(), nullptr);
  adapter->Free();
  EXPECT_EQ(ProcOf(wnd), original);
  EXPECT_EQ(skin::GetAdapterOfWindow(wnd), nullptr);
  win::DestroyWindow(wnd);
}

TEST_F(AdapterTest, TheBaseKeepsSomeMessagesAndTurnsPrintIntoPaint) {
  win::HWND wnd = CreateForeignWindow();
  TacMainWnd* adapter = rtl::Create<TacMainWnd>(wnd, true, "SOLID", Skin.get(), nullptr);
  win::SendMessageA(wnd, win::WM_UPDATEUISTATE, 0, 0);
  EXPECT_TRUE(Heard.empty());
  win::SendMessageA(wnd, win::WM_PRINT, 0x1234, 0);
  EXPECT_EQ(Heard, std::vector<win::UINT>{win::WM_PAINT});
  EXPECT_EQ(LastWParam, 0x1234u);
  // Command 3 of another manager is passed on and changes nothing.
  auto other = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  Heard.clear();
  adapter->CommonData->BgChanged = false;
  skin::SendSkinCommand(wnd, skin::scSkinRefresh, win::LPARAM(other.get()));
  EXPECT_EQ(Heard, std::vector<win::UINT>{skin::SkinCommandMessage});
  EXPECT_FALSE(adapter->CommonData->BgChanged);
  // A manager that is not active answers nothing itself.
  Skin->SetActive(false);
  Heard.clear();
  EXPECT_EQ(skin::SendSkinCommand(wnd, skin::scIsSkinned, 0), 42);
  EXPECT_EQ(Heard, std::vector<win::UINT>{skin::SkinCommandMessage});
  TacMainWnd* variable = adapter;
  skin::UnhookAdapter(wnd, true, false, variable);
  EXPECT_EQ(variable, nullptr);
  win::DestroyWindow(wnd);
}

// A right click on an adapted control draws its popup menu skinned while
// the skin is on, and plain once it is off; adapters with skinned scroll
// bars do the same.
TEST_F(AdapterTest, TheControlsPopupMenuFollowsTheSkinOnAContextMenu) {
  using TMaker = TacMainWnd* (*)(win::HWND, skin::TsSkinManager*, skin::TsCommonData*);
  const std::pair<const char*, TMaker> makers[] = {
      {"base", [](win::HWND W, skin::TsSkinManager* M, skin::TsCommonData* D) -> TacMainWnd* {
         return rtl::Create<TacMainWnd>(W, true, "SOLID", M, D);
       }},
      {"scroll bars", [](win::HWND W, skin::TsSkinManager* M, skin::TsCommonData* D) -> TacMainWnd* {
         return rtl::Create<skin::TacScrollWnd>(W, true, "SOLID", M, D);
       }}};
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    Skin->SetActive(true);
    skintest::TTestForm form;
    gui::TPanel* panel = form.Add<gui::TPanel>(nullptr, "", 0, 0);
    auto* data = rtl::Create<skin::TsCommonData>(panel, false);
    data->SetSkinManager(Skin.get());
    auto* popup = rtl::Create<gui::TPopupMenu>(panel);
    auto* item = rtl::Create<gui::TMenuItem>(popup);
    item->SetCaption("Item");
    popup->Items()->Add(item);
    TacMainWnd* adapter = make(panel->Handle(), Skin.get(), data);
    ASSERT_TRUE(Skin->Active());
    Skin->SetSkinnedPopups(true);
    // Made after the skin came: plain until the control asks for it.
    ASSERT_FALSE(popup->OwnerDraw());
    win::SendMessageA(panel->Handle(), win::WM_CONTEXTMENU, win::WPARAM(panel->Handle()), 0);
    EXPECT_FALSE(popup->OwnerDraw());  // no menu of the control's yet
    panel->SetPopupMenu(popup);
    // The menu pops up now; a timer closes it.
    static int shown;
    shown = 0;
    const auto RightClick = [&] {
      const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 10, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
        ++shown;
        win::EndMenu();
      });
      win::SendMessageA(panel->Handle(), win::WM_CONTEXTMENU, win::WPARAM(panel->Handle()), 0);
      win::KillTimer(nullptr, timer);
    };
    RightClick();
    EXPECT_TRUE(popup->OwnerDraw());
    EXPECT_TRUE(bool(item->OnAdvancedDrawItem()));
    Skin->SetActive(false);
    popup->SetOwnerDraw(true);
    RightClick();
    EXPECT_FALSE(popup->OwnerDraw());
    EXPECT_FALSE(bool(item->OnAdvancedDrawItem()));
    EXPECT_EQ(shown, 2);
    adapter->Free();
    data->Free();
  }
}

TEST(AdapterStartUp, EntryPointsAndTheNeverSkinnedList) {
  EXPECT_NE(skin::GetScrollBarInfoProc, nullptr);
  EXPECT_NE(skin::InitializeFlatSBProc, nullptr);
  EXPECT_NE(skin::UninitializeFlatSBProc, nullptr);
  ASSERT_NE(skin::NeverSkinnedClasses, nullptr);
  ASSERT_EQ(skin::NeverSkinnedClasses->Count(), 2);
  EXPECT_EQ(skin::NeverSkinnedClasses->Strings(0), "TApplication");
  EXPECT_EQ(skin::NeverSkinnedClasses->Strings(1), "TfcPopup");
}

// Started again without a shutdown, the list is made anew and the old one
// freed (LeakSanitizer watches); a shutdown then frees the last.
TEST(AdapterStartUp, StartingTheNeverSkinnedListAgainKeepsOneList) {
  skin::InitializesNeverSkinned();
  skin::InitializesNeverSkinned();
  ASSERT_NE(skin::NeverSkinnedClasses, nullptr);
  ASSERT_EQ(skin::NeverSkinnedClasses->Count(), 2);
  EXPECT_TRUE(skin::NeverSkinnedClasses->Sorted());
  EXPECT_EQ(skin::NeverSkinnedClasses->Strings(0), "TApplication");
  EXPECT_EQ(skin::NeverSkinnedClasses->Strings(1), "TfcPopup");
  skin::FinalizesNeverSkinned();
  EXPECT_EQ(skin::NeverSkinnedClasses, nullptr);
  skin::InitializesNeverSkinned();  // as the program's start-up left it
  EXPECT_EQ(skin::NeverSkinnedClasses->Count(), 2);
}

}  // namespace
