// The container popup window and its closing hooks on the headless display,
// with injected input and a small popup of the tests' own: clicks elsewhere
// in the owner's form, on the owner's drop-down area, inside a popup opened
// from a popup, or in an MDI frame; the owner hidden; Alt keys; the
// application deactivated; a focus-taking popup closed by the window
// manager; the caption kept active; and the screen canvas's outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors/foundation/PopupTestSupport.h"

RTL_IMPLEMENT_CLASS(fdtest::TTestPopup)

namespace {

using editors::IsShownPopup;
using fdtest::TTestPopup;
using fwtest::TTestControl;

bool Has(const fwtest::TMessageLog& Log, const std::string& Name, win::UINT Msg) {
  const std::vector<win::UINT> m = Log.Of(Name);
  return std::find(m.begin(), m.end(), Msg) != m.end();
}

class PopupTest : public fdtest::PopupFixture {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    MakeForm("PopupForm");
    Owner->Log = Other->Log = &Messages;
    Form->Show();
    Settle();
  }
  void TearDown() override {
    FreePopups();
    Form->Free();
    FoundationTest::TearDown();
  }

  fwtest::TMessageLog Messages;
};

TEST_F(PopupTest, AClickElsewhereInTheFormClosesThePopupAndStillReachesItsTarget) {
  TTestPopup* p = NewPopup("Drop", Owner);
  Open(p, Owner);
  ASSERT_TRUE(IsShownPopup(p)) << ::testing::PrintToString(Closes);
  ASSERT_TRUE(p->Visible());
  // Below the owner, never activated, the owner keeps the focus.
  const win::POINT below = At(Owner, 0, Owner->Height());
  EXPECT_EQ(p->Left(), below.x);
  EXPECT_EQ(p->Top(), below.y);
  EXPECT_EQ(win::GetFocus(), Owner->Handle());
  EXPECT_EQ(win::GetActiveWindow(), Form->Handle());
  // A click in the popup keeps it.
  Click(p, 10, 10);
  EXPECT_TRUE(IsShownPopup(p));
  Click(Other);
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_FALSE(p->Visible());
  EXPECT_TRUE(Has(Messages, "Other", win::WM_LBUTTONDOWN));
  EXPECT_EQ(Closes, (std::vector<std::string>{"closing Drop", "closed Drop"}));
  // An owner whose window is hidden opens nothing.
  Owner->Hide();
  Settle();
  p->Popup(Owner);
  EXPECT_FALSE(IsShownPopup(p));
  FreePopups();
}

// The owner's drop-down area (its anchor bounds): the click closes the
// popup and goes on to the owner, unless closing hid the owner.
TEST_F(PopupTest, AClickOnTheOwnersDropDownAreaClosesThePopupAndReachesTheOwner) {
  TTestPopup* p = NewPopup("Drop", Owner);
  Open(p, Owner);
  Click(Owner, Owner->Width() - 5, 5);
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_TRUE(Has(Messages, "Owner", win::WM_LBUTTONDOWN));

  Open(p, Owner);
  ASSERT_TRUE(IsShownPopup(p));
  Messages.Entries.clear();
  p->HideOwnerWhenClosed = true;
  Click(Owner, Owner->Width() - 5, 5);
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_FALSE(Has(Messages, "Owner", win::WM_LBUTTONDOWN)) << "the click reached an owner no longer visible";
  FreePopups();
}

TEST_F(PopupTest, APopupOpenedFromAPopupClosesWithItOnlyOnClicksOutsideBoth) {
  TTestPopup* outer = NewPopup("Outer", Owner);
  TTestControl* inner = NewControl(outer, "Inner", {5, 5, 60, 25});
  Open(outer, Owner);
  TTestPopup* nested = NewPopup("Nested", inner);
  Open(nested, inner);
  ASSERT_TRUE(IsShownPopup(outer));
  ASSERT_TRUE(IsShownPopup(nested));
  EXPECT_TRUE(editors::IsWindowInsideControl(outer, nested->Handle()));
  Click(nested, 10, 10);
  EXPECT_TRUE(IsShownPopup(outer));
  EXPECT_TRUE(IsShownPopup(nested));
  // Elsewhere in the outer popup: only the nested one closes.
  Click(outer, 100, 10);
  EXPECT_TRUE(IsShownPopup(outer));
  EXPECT_FALSE(IsShownPopup(nested));
  Open(nested, inner);
  Click(Other);
  EXPECT_FALSE(IsShownPopup(outer));
  EXPECT_FALSE(IsShownPopup(nested));
  FreePopups();
}

// A handler of the popup, or a message its own loop runs, may free it:
// the popup then stops where it is.
TEST_F(PopupTest, APopupFreedByItsHandlersOrItsLoopIsLeftAlone) {
  struct TFreer : rtl::TObject {
    std::vector<TTestPopup*>* Popups = nullptr;
    void Free(rtl::TObject* Sender) {
      std::erase(*Popups, Sender);
      Sender->Free();
    }
  } freer;
  freer.Popups = &Popups;
  // Closed by a click elsewhere, by the application's deactivation, by the
  // window manager's close, by its posted close, and by a change of its
  // kind of window, which closes it to open it again: the hooks and the
  // popup close it and go on. Sized while it opens (OnResize), and
  // deactivated in its own loop by another window (OnDeactivate).
  enum TWhen { BeforeShow, Showed, InItsLoop, Resized, LoopDeactivated, Clicked, Deactivated, WindowClosed,
               PostedClose, TakesFocusChanged, TopmostChanged };
  for (const TWhen when : {BeforeShow, Showed, InItsLoop, Resized, LoopDeactivated, Clicked, Deactivated,
                           WindowClosed, PostedClose, TakesFocusChanged, TopmostChanged}) {
    SCOPED_TRACE(int(when));
    TTestPopup* p = NewPopup("Doomed", Owner, when == Showed || when == InItsLoop || when == LoopDeactivated);
    const rtl::TNotifyEvent free(&freer, &TFreer::Free);
    if (when == BeforeShow) p->OnBeforeShow = free;
    if (when == Showed) p->OnShowed = free;
    if (when == LoopDeactivated) p->SetOnDeactivate(free);
    if (when >= Clicked) p->OnClosed = free;
    if (when == Resized) {
      // Sized to its child as it opens: its window, there already, tells it.
      p->SetAdjustable(true);
      NewControl(p, "Child", {0, 0, 150, 90});
      p->HandleNeeded();
      p->SetOnResize(free);
    }
    const win::UINT kFree = win::WM_APP + 7, kActivate = win::WM_APP + 9;
    Other->Spy = [&](TTestControl*, win::TMessage& M) {
      if (M.Msg == kFree && !Popups.empty()) freer.Free(Popups.back());
      if (M.Msg != kActivate) return;
      win::SetActiveWindow(Form->Handle());
      // Its loop ends either way; its hiding deactivates it too.
      if (!Popups.empty()) Popups.back()->CloseUp();
    };
    if (when == InItsLoop) win::PostMessageA(Other->Handle(), kFree, 0, 0);
    if (when == LoopDeactivated) win::PostMessageA(Other->Handle(), kActivate, 0, 0);
    p->Popup(nullptr);
    Settle();
    if (when >= Clicked) {
      ASSERT_TRUE(IsShownPopup(p));
      const win::POINT elsewhere = At(Other, 5, 5);
      if (when == Clicked) {
        Display->InjectMouseDown(elsewhere.x, elsewhere.y);
        Display->InjectMouseUp(elsewhere.x, elsewhere.y);
      } else if (when == Deactivated) {
        Display->InjectDeactivate();
      } else if (when == WindowClosed) {
        win::SendMessageA(p->Handle(), win::WM_CLOSE, 0, 0);
      } else if (when == PostedClose) {
        p->PostCloseUp();
      } else if (when == TakesFocusChanged) {
        p->SetTakesFocus(true);
      } else {
        p->SetFollowTopmost(true);
      }
      Settle();
    }
    EXPECT_TRUE(Popups.empty());
    Other->Spy = nullptr;
    // A popup left by a case that did not free it is not left for the next.
    FreePopups();
  }
}

// Hiding a popup's window closes the popups opened from it first, and one
// of their handlers may free it: its closing stops there.
TEST_F(PopupTest, APopupFreedWhileItsWindowHidesIsLeftAlone) {
  struct TFreer : rtl::TObject {
    TTestPopup* Doomed = nullptr;
    std::vector<TTestPopup*>* Popups = nullptr;
    void Free(rtl::TObject*) {
      std::erase(*Popups, Doomed);
      std::exchange(Doomed, nullptr)->Free();
    }
  } freer;
  TTestPopup* outer = NewPopup("Outer", Owner);
  Open(outer, Owner);
  TTestPopup* nested = NewPopup("Nested", outer);
  Open(nested, outer);
  ASSERT_TRUE(IsShownPopup(outer));
  ASSERT_TRUE(IsShownPopup(nested));
  freer.Doomed = outer;
  freer.Popups = &Popups;
  nested->OnClosed = rtl::TNotifyEvent(&freer, &TFreer::Free);
  Closes.clear();
  outer->CloseUp();
  Settle();
  EXPECT_EQ(freer.Doomed, nullptr);
  EXPECT_FALSE(IsShownPopup(nested));
  EXPECT_EQ(Closes, (std::vector<std::string>{"closing Outer", "closing Nested", "closed Nested"}));
}

// The owner control goes while its popup is shown: the popup closes with
// it, and the hooks and the popup itself never reach the freed owner.
TEST_F(PopupTest, AnOwnerFreedWhileItsPopupIsShownClosesIt) {
  struct TOwnerFreer : rtl::TObject {
    TTestControl** Owner = nullptr;
    void Free(rtl::TObject*) { std::exchange(*Owner, nullptr)->Free(); }
  } freer;
  for (int when = 0; when < 3; ++when) {
    const bool takesFocus = when > 0;
    SCOPED_TRACE(when);
    TTestControl* owner = NewControl(Form, "Gone", {300, 20, 360, 40});
    TTestPopup* p = NewPopup("Orphan", owner);
    if (when == 2) {
      // Freed before the popup shows: it does not show.
      freer.Owner = &owner;
      p->SetTakesFocus(true);
      p->OnBeforeShow = rtl::TNotifyEvent(&freer, &TOwnerFreer::Free);
      p->Popup(nullptr);
      EXPECT_FALSE(p->Visible());
    } else if (takesFocus) {
      // Freed from the popup's own loop.
      const win::UINT kFree = win::WM_APP + 8;
      Other->Spy = [&](TTestControl*, win::TMessage& M) {
        if (M.Msg == kFree && owner) std::exchange(owner, nullptr)->Free();
      };
      p->SetTakesFocus(true);
      win::PostMessageA(Other->Handle(), kFree, 0, 0);
      p->Popup(nullptr);
    } else {
      Open(p, owner);
      ASSERT_TRUE(IsShownPopup(p));
      std::exchange(owner, nullptr)->Free();
    }
    Settle();
    EXPECT_FALSE(IsShownPopup(p));
    EXPECT_EQ(p->OwnerControl(), nullptr);
    const win::POINT elsewhere = At(Other, 5, 5);
    Display->InjectClick(elsewhere.x, elsewhere.y);
    Display->InjectDeactivate();
    Settle();
    p->Popup(nullptr);  // no owner to open at
    EXPECT_FALSE(IsShownPopup(p));
    Other->Spy = nullptr;
    FreePopups();
  }
}

TEST_F(PopupTest, HidingTheOwnerClosesItsPopupAndThoseOpenedAfterItNewestFirst) {
  TTestControl* third = NewControl(Form, "Third", {300, 20, 360, 40});
  TTestPopup* before = NewPopup("Before", third);
  TTestPopup* first = NewPopup("First", Owner);
  TTestPopup* second = NewPopup("Second", Other);
  Open(before, third);
  Open(first, Owner);
  Open(second, Other);
  Closes.clear();
  win::ShowWindow(Owner->Handle(), win::SW_HIDE);
  Settle();
  EXPECT_EQ(Closes, (std::vector<std::string>{"closing Second", "closed Second", "closing First", "closed First"}));
  EXPECT_TRUE(IsShownPopup(before));
}

// Alt+X would reach the owner's form as a menu key while a non-focus popup
// is open: it arrives as WM_NULL. Alt+Down is for the popup.
TEST_F(PopupTest, AltKeysANonFocusPopupRejectsArriveAsNull) {
  Owner->SetFocus();
  TTestPopup* p = NewPopup("Drop", Owner);
  Open(p, Owner);
  Messages.Entries.clear();
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey('X');
  Display->InjectKey(win::VK_DOWN);
  Display->InjectKeyUp(win::VK_MENU);
  Settle();
  const std::vector<win::UINT> got = Messages.Of("Owner");
  // Alt alone is no key the popup takes either.
  EXPECT_EQ(std::count(got.begin(), got.end(), win::WM_NULL), 2);
  EXPECT_EQ(std::count(got.begin(), got.end(), win::WM_SYSKEYDOWN), 1);
  EXPECT_NE(Owner->Keys.find("D40 "), std::string::npos) << Owner->Keys;
  EXPECT_EQ(Owner->Keys.find("D88 "), std::string::npos) << Owner->Keys;
  FreePopups();
}

TEST_F(PopupTest, DeactivatingTheApplicationClosesANonFocusPopup) {
  TTestPopup* p = NewPopup("Drop", Owner);
  Open(p, Owner);
  Display->InjectDeactivate();
  Settle();
  EXPECT_FALSE(IsShownPopup(p));
  FreePopups();
}

// A click on another MDI child, or in the frame's client area, closes a
// popup of a control in an MDI child.
TEST_F(PopupTest, AClickInTheMDIAreaClosesThePopupOfAnMDIChildsControl) {
  auto* frame = NewForm("Frame", {50, 50, 650, 550});
  frame->SetFormStyle(gui::fsMDIForm);
  frame->Show();
  auto* child = NewForm("Child", {0, 0, 250, 200});
  TTestControl* owner = NewControl(child, "ChildOwner", {10, 10, 100, 30});
  child->SetFormStyle(gui::fsMDIChild);
  auto* sibling = NewForm("Sibling", {260, 0, 510, 200});
  TTestControl* target = NewControl(sibling, "SiblingTarget", {10, 10, 100, 30});
  sibling->SetFormStyle(gui::fsMDIChild);
  // Side by side in the frame's client area, not cascaded.
  child->SetBounds(0, 0, 250, 200);
  sibling->SetBounds(260, 0, 250, 200);
  Settle();
  TTestPopup* p = NewPopup("Drop", owner);
  Open(p, owner);
  ASSERT_TRUE(IsShownPopup(p));
  Click(target);
  EXPECT_FALSE(IsShownPopup(p));
  Open(p, owner);
  ASSERT_TRUE(IsShownPopup(p));
  const win::POINT empty = At(frame, frame->ClientWidth() - 20, frame->ClientHeight() - 20);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectClick(empty.x, empty.y);
  Settle();
  EXPECT_FALSE(IsShownPopup(p));
  FreePopups();
  frame->Free();
}

// A focus-taking popup runs a loop of its own until it closes. Shown while
// a control of another form holds the mouse for a press, it ends that press
// first, as a modal form does: a click in the owner's form then closes it,
// where it went to the control holding the mouse and the loop waited for
// ever.
TEST_F(PopupTest, AFocusTakingPopupShownWhileAnotherControlHoldsTheMouseClosesOnAClick) {
  gui::TForm* second = NewForm("SecondForm", {520, 100, 700, 300});
  TTestControl* far = NewControl(second, "Far", {10, 10, 60, 40});
  far->Log = &Messages;
  second->Show();
  Settle();
  TTestPopup* p = NewPopup("Focusing", Owner, true);
  win::SetCapture(far->Handle());
  bool pressedWhileShown = false;
  far->Spy = [&](TTestControl*, win::TMessage& M) {
    // The click reached only the control holding the mouse: the popup is
    // closed here so that the test ends.
    if (M.Msg == win::WM_LBUTTONDOWN && IsShownPopup(p)) {
      pressedWhileShown = true;
      p->CloseUp();
    }
  };
  const win::POINT elsewhere = At(Other, 5, 5);
  Display->InjectClick(elsewhere.x, elsewhere.y);
  p->Popup(nullptr);  // returns when it has closed
  far->Spy = nullptr;
  EXPECT_FALSE(pressedWhileShown);
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_TRUE(Has(Messages, "Far", win::WM_CANCELMODE));
  EXPECT_EQ(Closes, (std::vector<std::string>{"closing Focusing", "closed Focusing"}));
  second->Free();
}

// Kept as it always was: a focus-taking popup closed with WM_CLOSE (here
// by the window manager) closes its owner's top-level window too.
TEST_F(PopupTest, AFocusTakingPopupClosedByTheWindowManagerClosesItsOwnersWindowToo) {
  TTestPopup* p = NewPopup("Focusing", Owner, true);
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
    if (cls == "TTestPopup") Display->InjectCloseRequest(id);
  });
  p->Popup(nullptr);  // the popup takes the focus; returns when it has closed
  Display->SetShowHook(nullptr);
  EXPECT_EQ(Closes, (std::vector<std::string>{"closing Focusing", "closed Focusing"}));
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_FALSE(p->Visible());
  EXPECT_FALSE(Form->Visible());
}

// The caption stays active: the form's next WM_NCACTIVATE is answered as
// handled without reaching it, once; a second request for the same window
// before that changes nothing.
TEST_F(PopupTest, SwallowNextMessageAnswersOneMessageAndPutsTheProcedureBack) {
  static int reached = 0;
  static win::WNDPROC previous = nullptr;
  reached = 0;
  const win::HWND h = Form->Handle();
  previous = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(h, win::GWLP_WNDPROC));
  const win::WNDPROC counting = [](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
    if (m == win::WM_NCACTIVATE) ++reached;
    return win::CallWindowProcA(previous, w, m, wp, lp);
  };
  win::SetWindowLongPtrA(h, win::GWLP_WNDPROC, win::LONG_PTR(counting));
  editors::SwallowNextMessage(h);
  editors::SwallowNextMessage(h);
  EXPECT_EQ(win::SendMessageA(h, win::WM_NCACTIVATE, 0, 0), 1);
  EXPECT_EQ(reached, 0);
  win::SendMessageA(h, win::WM_NCACTIVATE, 1, 0);
  EXPECT_EQ(reached, 1);
  // With a popup of the form open, the hook swallows its deactivation.
  TTestPopup* p = NewPopup("Drop", Owner);
  Open(p, Owner);
  win::SendMessageA(h, win::WM_NCACTIVATE, 0, 0);
  EXPECT_EQ(reached, 1);
  win::SendMessageA(h, win::WM_NCACTIVATE, 0, 0);
  EXPECT_EQ(reached, 1) << "each deactivation is swallowed while the popup shows";
  FreePopups();
  win::SendMessageA(h, win::WM_NCACTIVATE, 0, 0);
  EXPECT_EQ(reached, 2);
  win::SetWindowLongPtrA(h, win::GWLP_WNDPROC, win::LONG_PTR(previous));
}

// The sizing outline of a popup is drawn on the screen canvas: inverted, it
// shows over the windows; inverted again, it is gone.
TEST_F(PopupTest, AnOutlineOnTheScreenCanvasShowsUntilInvertedAgain) {
  gui::TCanvas* canvas = editors::GetScreenCanvas()->Canvas();
  const win::POINT corner = At(Form, 10, 10);
  const gui::TRect outline{corner.x, corner.y, corner.x + 50, corner.y + 30};
  // The pixels of the outline's rectangle as the screen shows them.
  const auto area = [&] {
    win::GdiFlushToDisplay();
    const std::vector<uint32_t> screen = Display->ReadScreen();
    std::vector<uint32_t> out;
    for (int y = outline.top; y < outline.bottom; ++y)
      for (int x = outline.left; x < outline.right; ++x) out.push_back(screen[size_t(y) * 1280 + size_t(x)] & 0xFFFFFF);
    return out;
  };
  const std::vector<uint32_t> before = area();
  canvas->DrawFocusRect(outline);
  const std::vector<uint32_t> during = area();
  const size_t dot = size_t((outline.left + outline.top) & 1);  // the first dot of the top side
  EXPECT_EQ(during[dot], before[dot] ^ 0xFFFFFF);
  EXPECT_EQ(during[dot + 1], before[dot + 1]);
  EXPECT_EQ(during[size_t(5 * 50 + 5)], before[size_t(5 * 50 + 5)]) << "inside the outline";
  canvas->DrawFocusRect(outline);
  EXPECT_EQ(area(), before);
}

}  // namespace
