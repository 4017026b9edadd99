// When the hooks close a container popup, and when they leave it: a click
// on a popup that the MDI frame or another of its children opened (a window
// outside the frame) closes the popup of a control in an MDI child, one on
// a popup of another form does not; the owner's form asked to close closes
// its popup first; a press on a form's frame closes the popups of that form
// only; and a focus-taking popup's own loop gives its mouse capture up on
// Escape, drops Alt+Enter and closes by a modal result once CloseQuery
// agrees. A control to focus that a handler frees while the popup opens,
// and an owner that the close of its popup frees, are not touched.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors/foundation/PopupTestSupport.h"

namespace {

using editors::IsShownPopup;
using fdtest::TTestPopup;
using fwtest::TTestControl;

class PopupClosingRulesTest : public fdtest::PopupFixture {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    MakeForm("RulesForm");
    Form->Show();
    Settle();
  }
  void TearDown() override {
    FreePopups();
    for (gui::TForm* f : Forms) f->Free();
    Form->Free();
    FoundationTest::TearDown();
  }

  gui::TForm* ExtraForm(const std::string& Name, gui::TRect Bounds) {
    gui::TForm* f = NewForm(Name, Bounds);
    Forms.push_back(f);
    return f;
  }
  // A point of a form's caption, on the screen.
  static win::POINT OnCaption(gui::TForm* F) {
    win::RECT r;
    win::GetWindowRect(F->Handle(), &r);
    const win::POINT p{r.left + 60, r.top + win::GetSystemMetrics(win::SM_CYFRAME) +
                                        win::GetSystemMetrics(win::SM_CYCAPTION) / 2};
    return p;
  }

  std::vector<gui::TForm*> Forms;
};

TEST_F(PopupClosingRulesTest, AClickOnAPopupOfTheMDIFrameOrAnotherChildClosesThePopupOfAnMDIChild) {
  gui::TForm* frame = ExtraForm("Frame", {50, 50, 650, 550});
  frame->SetFormStyle(gui::fsMDIForm);
  // A control of the frame itself (a tool bar's editor, say).
  TTestControl* onFrame = NewControl(frame, "OnFrame", {400, 0, 500, 25});
  frame->Show();
  gui::TForm* child = NewForm("Child", {0, 0, 250, 200});
  TTestControl* owner = NewControl(child, "ChildOwner", {10, 10, 100, 30});
  child->SetFormStyle(gui::fsMDIChild);
  gui::TForm* sibling = NewForm("Sibling", {260, 0, 510, 200});
  TTestControl* onSibling = NewControl(sibling, "OnSibling", {10, 10, 100, 30});
  sibling->SetFormStyle(gui::fsMDIChild);
  child->SetBounds(0, 0, 250, 200);
  sibling->SetBounds(260, 0, 250, 200);
  Settle();
  const struct {
    const char* Name;
    TTestControl* SecondOwner;
    bool Closes;
  } cases[] = {
      {"a popup of the frame's control", onFrame, true},
      {"a popup of another MDI child's control", onSibling, true},
      {"a popup of a control of another form", Other, false},
  };
  TTestPopup* p = NewPopup("Drop", owner);
  int made = 0;
  for (const auto& c : cases) {
    TTestPopup* second = NewPopup("Second" + std::to_string(++made), c.SecondOwner);
    Open(p, owner);
    Open(second, c.SecondOwner);
    ASSERT_TRUE(IsShownPopup(p)) << c.Name;
    ASSERT_TRUE(IsShownPopup(second)) << c.Name;
    // Outside the frame: the second popup is a window of the desktop.
    ASSERT_FALSE(win::IsChild(frame->Handle(), second->Handle())) << c.Name;
    Click(second, 10, 10);
    EXPECT_EQ(IsShownPopup(p), !c.Closes) << c.Name;
    EXPECT_TRUE(IsShownPopup(second)) << c.Name;
    second->CloseUp();
    p->CloseUp();
  }
  // Freed before the forms they belong to.
  for (auto it = Popups.rbegin(); it != Popups.rend(); ++it) (*it)->Free();
  Popups.clear();
}

// The hook closes the popup before the form hears of its close.
TEST_F(PopupClosingRulesTest, TheOwnersFormAskedToCloseClosesItsPopupFirst) {
  struct TFormLog : rtl::TObject {
    std::vector<std::string>* Log = nullptr;
    void Closing(rtl::TObject* Sender, gui::TCloseAction&) {
      Log->push_back("form " + static_cast<gui::TForm*>(Sender)->Name() + " closes");
    }
  } formLog;
  formLog.Log = &Closes;
  gui::TForm* second = ExtraForm("Second", {520, 100, 700, 300});
  second->Show();
  for (gui::TForm* f : {Form, second}) f->SetOnClose(gui::TCloseEvent(&formLog, &TFormLog::Closing));
  TTestPopup* p = NewPopup("Drop", Owner);
  Open(p, Owner);
  win::SendMessageA(second->Handle(), win::WM_CLOSE, 0, 0);
  Settle();
  EXPECT_TRUE(IsShownPopup(p));
  win::SendMessageA(Form->Handle(), win::WM_CLOSE, 0, 0);
  Settle();
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_EQ(Closes, (std::vector<std::string>{"form Second closes", "closing Drop", "closed Drop", "form RulesForm closes"}));
  for (gui::TForm* f : {Form, second}) f->SetOnClose(gui::TCloseEvent());
}

TEST_F(PopupClosingRulesTest, APressOnAFormsFrameClosesThePopupsOfThatFormOnly) {
  gui::TForm* second = ExtraForm("Second", {520, 100, 700, 300});
  second->Show();
  Settle();
  TTestPopup* p = NewPopup("Drop", Owner);
  const struct {
    const char* Name;
    gui::TForm* Pressed;
    bool Closes;
  } cases[] = {{"another form's caption", second, false}, {"the owner's form's caption", Form, true}};
  for (const auto& c : cases) {
    Open(p, Owner);
    ASSERT_TRUE(IsShownPopup(p)) << c.Name;
    const win::POINT at = OnCaption(c.Pressed);
    ASSERT_EQ(win::SendMessageA(c.Pressed->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(at.x, at.y)),
              win::HTCAPTION)
        << c.Name;
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectMouseDown(at.x, at.y);
    Display->InjectMouseUp(at.x, at.y);
    Settle();
    EXPECT_EQ(IsShownPopup(p), !c.Closes) << c.Name;
    p->CloseUp();
  }
}

TEST_F(PopupClosingRulesTest, AFocusTakingPopupsLoopTakesEscapeForItsCaptureAndClosesByAnAgreedModalResult) {
  struct TPopupHandlers : rtl::TObject {
    std::vector<std::string> Keys;
    int Queries = 0;
    bool CaptureHeld = false;
    void Showed(rtl::TObject* Sender) { win::SetCapture(static_cast<TTestPopup*>(Sender)->Handle()); }
    void KeyDown(rtl::TObject* Sender, rtl::Word& Key, gui::TShiftState) {
      Keys.push_back(std::to_string(Key));
      if (Key != 'M') return;
      CaptureHeld = win::GetCapture() != nullptr;
      static_cast<TTestPopup*>(Sender)->SetModalResult(gui::mrOk);
    }
    void CloseQuery(rtl::TObject*, bool& CanClose) { CanClose = ++Queries >= 2; }
  } handlers;
  TTestPopup* p = NewPopup("Focusing", Owner, true);
  p->OnShowed = rtl::TNotifyEvent(&handlers, &TPopupHandlers::Showed);
  p->SetOnKeyDown(gui::TKeyEvent(&handlers, &TPopupHandlers::KeyDown));
  p->SetOnCloseQuery(gui::TCloseQueryEvent(&handlers, &TPopupHandlers::CloseQuery));
  // Escape while the popup holds the mouse; Alt+Enter; then M twice: the
  // first modal result is refused, the second closes it.
  Display->InjectKey(win::VK_ESCAPE);
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey(win::VK_RETURN);
  Display->InjectKeyUp(win::VK_MENU);
  Display->InjectKey('M');
  Display->InjectKey('M');
  // Should the keys not close it, a timer far later does, so that the
  // test ends and fails instead of waiting for ever.
  static TTestPopup* backstop;
  backstop = p;
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 60000, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    if (backstop) backstop->CloseUp();
  });
  p->Popup(nullptr);  // returns when it has closed
  win::KillTimer(nullptr, timer);
  backstop = nullptr;
  Settle();
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_EQ(handlers.Keys, (std::vector<std::string>{"77", "77"}));
  EXPECT_FALSE(handlers.CaptureHeld);
  EXPECT_EQ(handlers.Queries, 2);
  EXPECT_EQ(Closes, (std::vector<std::string>{"closing Focusing", "closed Focusing"}));
}

// A close whose OnClosing raised has already taken the popup off the
// shown ones, its window still up: its loop ends there, and the messages
// after it are not run inside the loop.
TEST_F(PopupClosingRulesTest, AFocusTakingPopupsLoopEndsWithAClosingThatRaised) {
  struct TAborter : rtl::TObject {
    void Closing(rtl::TObject*) { throw rtl::EAbort("closing refused"); }
  } aborter;
  TTestPopup* p = NewPopup("Focusing", Owner, true);
  p->OnClosing = rtl::TNotifyEvent(&aborter, &TAborter::Closing);
  const win::UINT kClose = win::WM_APP + 10, kLater = win::WM_APP + 11;
  bool inLoop = false, laterInLoop = false;
  Other->Spy = [&](TTestControl*, win::TMessage& M) {
    if (M.Msg == kClose) p->CloseUp();
    if (M.Msg != kLater) return;
    laterInLoop = inLoop;
    // Ends a loop still running, so that the test ends and fails.
    p->OnClosing = {};
    p->Hide();
  };
  win::PostMessageA(Other->Handle(), kClose, 0, 0);
  win::PostMessageA(Other->Handle(), kLater, 0, 0);
  inLoop = true;
  p->Popup(nullptr);
  inLoop = false;
  Settle();
  Other->Spy = nullptr;
  EXPECT_FALSE(laterInLoop);
  EXPECT_FALSE(IsShownPopup(p));
}

// A popup's handler that frees the control given, once.
struct TOwnerFreer : rtl::TObject {
  TTestControl* Doomed = nullptr;
  void Free(rtl::TObject*) {
    if (Doomed) std::exchange(Doomed, nullptr)->Free();
  }
};

// The control to focus is the caller's: freed by a handler while the popup
// opens, it is not touched, and the popup opens with none.
TEST_F(PopupClosingRulesTest, AControlToFocusFreedWhileThePopupOpensIsNotTouched) {
  TOwnerFreer freer;
  static TTestPopup* closing;
  for (const bool takesFocus : {false, true}) {
    SCOPED_TRACE(takesFocus);
    TTestControl* target = NewControl(Form, takesFocus ? "DoomedToo" : "Doomed", {300, 20, 360, 40});
    freer.Doomed = target;
    TTestPopup* p = NewPopup(takesFocus ? "Focusing" : "Drop", Owner, takesFocus);
    p->OnBeforeShow = rtl::TNotifyEvent(&freer, &TOwnerFreer::Free);
    // A focus-taking popup runs its loop until this closes it.
    closing = p;
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 200, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
      if (closing) closing->CloseUp();
    });
    p->Popup(target);
    win::KillTimer(nullptr, timer);
    closing = nullptr;
    EXPECT_EQ(freer.Doomed, nullptr);
    EXPECT_EQ(p->FocusedControl(), nullptr);
    p->CloseUp();
    Settle();
  }
}

// Closed by the window manager while it has the focus, a popup whose close
// handler frees its owner closes no window of the owner's: the owner is not
// read once it is gone.
TEST_F(PopupClosingRulesTest, AnOwnerFreedByTheCloseOfItsFocusTakingPopupIsNotTouched) {
  TOwnerFreer freer;
  freer.Doomed = NewControl(Form, "Doomed", {300, 20, 360, 40});
  Settle();
  TTestPopup* p = NewPopup("Focusing", freer.Doomed, true);
  p->OnClosed = rtl::TNotifyEvent(&freer, &TOwnerFreer::Free);
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
    if (cls == "TTestPopup") Display->InjectCloseRequest(id);
  });
  p->Popup(nullptr);  // returns when it has closed
  Display->SetShowHook(nullptr);
  EXPECT_EQ(freer.Doomed, nullptr);
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_EQ(p->OwnerControl(), nullptr);
  EXPECT_TRUE(Form->Visible());
}

// A press on the owner closes its popup, whose close handler frees the
// owner: the press is dropped, and the owner is not read once it is gone.
TEST_F(PopupClosingRulesTest, AnOwnerFreedByTheCloseOfItsPopupOnAPressOnItIsNotTouched) {
  TOwnerFreer freer;
  freer.Doomed = NewControl(Form, "Doomed", {300, 20, 360, 40});
  Settle();
  TTestPopup* p = NewPopup("Drop", freer.Doomed);
  p->OnClosed = rtl::TNotifyEvent(&freer, &TOwnerFreer::Free);
  Open(p, nullptr);
  ASSERT_TRUE(IsShownPopup(p));
  const win::POINT onOwner = At(freer.Doomed, 5, 5);
  Display->InjectMouseDown(onOwner.x, onOwner.y);
  Display->InjectMouseUp(onOwner.x, onOwner.y);
  Settle();
  EXPECT_EQ(freer.Doomed, nullptr);
  EXPECT_FALSE(IsShownPopup(p));
  EXPECT_EQ(p->OwnerControl(), nullptr);
}

}  // namespace
