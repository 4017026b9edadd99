// The status bar: simple mode shows its text, hosted controls follow their
// panels, refused and freed controls, and the hint mode.

#include <utility>

#include "ExtControlsTestSupport.h"
#include "support/FreeOnEvent.h"
#include "controls/JvStatusBar.h"
#include "platform/framework/ActnList.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/controls/StatusBar.h"

namespace exttest {
namespace {

using namespace controls;

class StatusBarTest : public ExtControlsTest {
 protected:
  void SetUp() override {
    ExtControlsTest::SetUp();
    Form = NewForm("F", gui::Rect(100, 100, 650, 400));
    Bar = rtl::Create<TJvStatusBar>(Form);
    Bar->SetParent(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    ExtControlsTest::TearDown();
  }
  std::string PartText(int part) {
    char buf[256] = {};
    win::SendMessageA(Bar->Handle(), win::SB_GETTEXTA, win::WPARAM(part), win::LPARAM(buf));
    return buf;
  }
  int Parts() { return int(win::SendMessageA(Bar->Handle(), win::SB_GETPARTS, 0, 0)); }
  void Hint(const std::string& text) {
    auto* a = rtl::Create<gui::THintAction>(nullptr);
    a->SetHint(text);
    EXPECT_TRUE(Bar->ExecuteAction(a));
    a->Free();
  }
  gui::TForm* Form = nullptr;
  TJvStatusBar* Bar = nullptr;
};

TEST_F(StatusBarTest, SimpleModeShowsExactlyItsText) {
  // The main window's bar: 19 high at the bottom, its colour, no grip.
  Bar->SetHeight(19);
  Bar->SetColor(0x00F0CDBA);
  Bar->SetSimplePanel(true);
  Bar->SetSizeGrip(false);
  Bar->SetSimpleText("Level 3 of 7...");
  Settle();
  EXPECT_EQ(Bar->Top() + Bar->Height(), Form->ClientHeight());
  EXPECT_EQ(PartText(255), "Level 3 of 7...");
  // Text pixels in the font's colour on the bar's colour.
  int dark = 0, back = 0;
  for (int y = 2; y < 17; ++y)
    for (int x = 0; x < 120; ++x) {
      const win::COLORREF c = ClientPixel(Bar, x, y);
      if (c == 0) ++dark;
      if (c == 0x00F0CDBA) ++back;
    }
  EXPECT_GT(dark, 20);
  EXPECT_GT(back, 500);
  EXPECT_EQ(ClientPixel(Bar, 500, 10), win::COLORREF(0x00F0CDBA));
}

TEST_F(StatusBarTest, HostedControlsFollowTheirPanels) {
  for (int i = 0; i < 2; ++i) Bar->Panels()->Add()->SetWidth(100);
  auto* hosted = NewControl(Form, "Hosted", gui::Bounds(0, 0, 40, 5));
  auto* panel = static_cast<TJvStatusPanel*>(Bar->Panels()->Items(1));
  panel->SetControl(hosted);
  EXPECT_EQ(hosted->Parent(), Bar);
  EXPECT_EQ(hosted->Left(), 103);
  EXPECT_EQ(hosted->Top(), 3);
  EXPECT_EQ(hosted->Height(), Bar->ClientHeight() - 4);
  Bar->Panels()->Items(0)->SetWidth(50);
  EXPECT_EQ(hosted->Left(), 53);
  panel->SetMarginLeft(10);
  EXPECT_EQ(hosted->Left(), 60);
  // Freeing the control clears the panel's reference.
  hosted->Free();
  EXPECT_EQ(panel->Control(), nullptr);
}

// A hosted control shown again after the hint frees another of them from
// its handler: the one freed is not shown (run it under the sanitizer).
TEST_F(StatusBarTest, AControlShownAfterTheHintMayFreeAnother) {
  Bar->SetAutoHint(true);
  for (int i = 0; i < 3; ++i) Bar->Panels()->Add()->SetWidth(100);
  fwtest::TTestControl* c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = NewControl(Form, "C" + std::to_string(i), gui::Bounds(0, 0, 30, 10));
    static_cast<TJvStatusPanel*>(Bar->Panels()->Items(i))->SetControl(c[i]);
  }
  Hint("hello");
  bool fired = false;
  fwtest::TTestControl* victim = c[2];
  c[0]->Spy = [&](fwtest::TTestControl*, win::TMessage& m) {
    if (m.Msg == win::CM_VISIBLECHANGED && !fired) {
      fired = true;
      victim->Free();
    }
  };
  Hint("");
  EXPECT_TRUE(fired);
  EXPECT_TRUE(c[1]->Visible());
  EXPECT_EQ(static_cast<TJvStatusPanel*>(Bar->Panels()->Items(2))->Control(), nullptr);
}

// A hosted control whose OnResize frees the bar as the bar fits it to its
// height: the panel (freed with the bar) and the bar are not touched after
// (run it under the sanitizer).
TEST_F(StatusBarTest, ABarFreedWhileItFitsAHostedControlIsLeftAlone) {
  auto* bar = rtl::Create<TJvStatusBar>(Form);
  bar->SetParent(Form);
  for (int i = 0; i < 2; ++i) bar->Panels()->Add()->SetWidth(100);
  auto* hosted = NewControl(Form, "Hosted", gui::Bounds(0, 0, 40, 5));
  const rtl::TObjectWatch barAlive(bar);
  auto* freer = new testsupport::TFreeOnEvent<TJvStatusBar>(bar);
  hosted->SetOnResize(freer->Handler<rtl::TNotifyEvent>());
  static_cast<TJvStatusPanel*>(bar->Panels()->Items(1))->SetControl(hosted);
  EXPECT_EQ(freer->Freed(), 1);
  EXPECT_FALSE(barAlive.Alive());
  delete freer;
  Settle();
}

// A panel assigned from one with a hosted control takes the control in,
// and the control's OnResize may free the bar with the panel: the rest of
// the assignment is not made on it.
TEST_F(StatusBarTest, APanelFreedAsItTakesInTheControlOfTheOneAssignedIsLeftAlone) {
  auto* bar = rtl::Create<TJvStatusBar>(Form);
  bar->SetParent(Form);
  bar->Panels()->Add()->SetWidth(100);
  auto* hosted = NewControl(Form, "Hosted", gui::Bounds(0, 0, 40, 5));
  auto* from = static_cast<TJvStatusPanel*>(Bar->Panels()->Add());
  from->SetText("copied");
  from->SetControl(hosted);
  Settle();
  const rtl::TObjectWatch barAlive(bar);
  auto* freer = new testsupport::TFreeOnEvent<TJvStatusBar>(bar);
  hosted->SetOnResize(freer->Handler<rtl::TNotifyEvent>());
  bar->Panels()->Items(0)->Assign(from);
  EXPECT_EQ(freer->Freed(), 1);
  EXPECT_FALSE(barAlive.Alive());
  delete freer;
  Settle();
}

// A component the bar owns, told that a hosted control leaves the bar's
// components, may free that control or the bar: neither is read after
// (run it under the sanitizer).
TEST_F(StatusBarTest, AComponentToldThatAControlLeavesMayFreeItOrTheBar) {
  using testsupport::TFreesOnRemoval;
  for (const bool freesBar : {false, true}) {
    SCOPED_TRACE(freesBar ? "frees the bar" : "frees the control");
    auto* bar = rtl::Create<TJvStatusBar>(Form);
    bar->SetParent(Form);
    bar->Panels()->Add()->SetWidth(100);
    auto* panel = static_cast<TJvStatusPanel*>(bar->Panels()->Items(0));
    auto* hosted = rtl::Create<fwtest::TTestControl>(bar);
    panel->SetControl(hosted);
    auto* freer = rtl::Create<TFreesOnRemoval>(bar);
    freer->Victim = freesBar ? static_cast<rtl::TObject*>(bar) : hosted;
    const rtl::TObjectWatch barAlive(bar), hostedAlive(hosted);
    bar->RemoveComponent(hosted);
    EXPECT_FALSE(hostedAlive.Alive());
    EXPECT_EQ(barAlive.Alive(), !freesBar);
    if (barAlive.Alive()) {
      EXPECT_EQ(panel->Control(), nullptr);
      bar->Free();
    }
    Settle();
  }
}

TEST_F(StatusBarTest, TheBarAndItsParentsAreRefused) {
  Bar->Panels()->Add();
  auto* panel = static_cast<TJvStatusPanel*>(Bar->Panels()->Items(0));
  for (gui::TControl* c : std::initializer_list<gui::TControl*>{Bar, Form}) {
    try {
      panel->SetControl(c);
      ADD_FAILURE() << "accepted " << c->ClassName();
    } catch (const EJvLibException& e) {
      EXPECT_STREQ(e.what(), "Invalid control selection");
    }
    EXPECT_EQ(panel->Control(), nullptr);
  }
  EXPECT_EQ(Bar->Parent(), Form);
}

TEST_F(StatusBarTest, HintModeHidesHostedControlsAndShowsTheHint) {
  Bar->SetAutoHint(true);
  for (int i = 0; i < 3; ++i) Bar->Panels()->Add()->SetWidth(100);
  Bar->Panels()->Items(0)->SetText("first");
  auto* shown = NewControl(Form, "Shown", gui::Bounds(0, 0, 30, 10));
  auto* hidden = NewControl(Form, "Hidden", gui::Bounds(0, 0, 30, 10));
  auto* gone = NewControl(Form, "Gone", gui::Bounds(0, 0, 30, 10));
  static_cast<TJvStatusPanel*>(Bar->Panels()->Items(0))->SetControl(shown);
  static_cast<TJvStatusPanel*>(Bar->Panels()->Items(1))->SetControl(hidden);
  static_cast<TJvStatusPanel*>(Bar->Panels()->Items(2))->SetControl(gone);
  hidden->Hide();
  Hint("  Hello ");
  EXPECT_TRUE(Bar->HintMode());
  EXPECT_EQ(Parts(), 1);
  EXPECT_EQ(PartText(0), "Hello");
  EXPECT_FALSE(shown->Visible());
  EXPECT_FALSE(gone->Visible());
  // A control the hint hid, freed meanwhile, is forgotten (run it under the
  // sanitizer): the others are shown again.
  gone->Free();
  Hint("");
  EXPECT_FALSE(Bar->HintMode());
  EXPECT_EQ(Parts(), 3);
  EXPECT_EQ(PartText(0), "first");
  EXPECT_TRUE(shown->Visible());
  EXPECT_FALSE(hidden->Visible()) << "a child hidden before stays hidden";
}

// An action that is no hint ends the hint and goes to the bar's own
// handling; with automatic hints off, a hint action is not the bar's.
TEST_F(StatusBarTest, OtherActionsEndTheHintAndHintsWaitForAutoHint) {
  Bar->SetAutoHint(true);
  for (int i = 0; i < 2; ++i) Bar->Panels()->Add()->SetWidth(100);
  Bar->Panels()->Items(0)->SetText("first");
  Hint("hello");
  ASSERT_TRUE(Bar->HintMode());
  auto* other = rtl::Create<gui::TAction>(nullptr);
  EXPECT_FALSE(Bar->ExecuteAction(other));
  other->Free();
  EXPECT_FALSE(Bar->HintMode());
  EXPECT_EQ(Parts(), 2);
  EXPECT_EQ(PartText(0), "first");
  Bar->SetAutoHint(false);
  auto* hint = rtl::Create<gui::THintAction>(nullptr);
  hint->SetHint("ignored");
  EXPECT_FALSE(Bar->ExecuteAction(hint));
  hint->Free();
  EXPECT_FALSE(Bar->HintMode());
  EXPECT_EQ(PartText(0), "first");
}

}  // namespace
}  // namespace exttest
