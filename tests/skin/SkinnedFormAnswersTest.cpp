// A skinned form's answers to the system's session, colour and close
// messages: the end of the session asked of the form once the skin's busy
// work is done, a change of the system colours laying the menu line out
// anew and reaching the form's controls, and a close the form refuses
// while the hide animation holds its picture giving the form back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

// The form's close query: its answer, and the skin's busy count when it
// was asked.
class TCloseQuery : public rtl::TObject {
 public:
  void Ask(rtl::TObject*, bool& CanClose) {
    BusyWhenAsked.push_back(skin::BusyCounter);
    CanClose = Allow;
  }
  bool Allow = true;
  std::vector<rtl::Integer> BusyWhenAsked;
};

// Ends the skin's busy work when the queue brings it the message.
constexpr win::UINT kBusyDone = win::WM_APP + 71;
class TBusyEnder : public rtl::TObject {
 public:
  void Heard(win::MSG& Msg, bool& Handled) {
    if (Msg.message != kBusyDone) return;
    skin::BusyCounter = 0;
    Handled = true;
  }
};

class SkinnedFormAnswers : public ::testing::Test {
 protected:
  void TearDown() override {
    if (Form) Form->Free();
    // A form freed with a hide animation fades after it is gone.
    skintest::RunFor(300);
    skin::ShutdownRequested = false;
    skin::BusyCounter = 0;
    gui::Application->SetOnMessage(gui::TMessageEvent());
    Skin->SetExtendedBorders(false);
  }
  void Make(bool WithMenu = false) {
    // The mouse away from where the form lies: no title button hot.
    win::display::Headless().InjectMouseMove(0, 0);
    Pump();
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBorderStyle(gui::bsSizeable);
    Form->SetBounds(120, 90, 360, 260);
    Form->SetCaption("Answers");
    Form->SetOnCloseQuery(gui::TCloseQueryEvent(&Query, &TCloseQuery::Ask));
    if (WithMenu) {
      auto* menu = rtl::Create<gui::TMainMenu>(Form);
      for (const char* caption : {"&File", "&Edit"}) {
        auto* item = rtl::Create<gui::TMenuItem>(menu);
        item->SetCaption(caption);
        menu->Items()->Add(item);
      }
      Form->SetMenu(menu);
    }
    Form->HandleNeeded();
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
  TCloseQuery Query;
};

// The session's end is the form's close query's to answer, asked only
// once the skin's busy work (served from the queue meanwhile) is done.
TEST_F(SkinnedFormAnswers, TheSessionsEndIsAskedOfTheFormOnceTheSkinIsIdle) {
  Make();
  for (const bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "allowed" : "refused");
    Query.Allow = allow;
    Query.BusyWhenAsked.clear();
    skin::ShutdownRequested = false;
    EXPECT_EQ(win::SendMessageA(Form->Handle(), win::WM_QUERYENDSESSION, 0, 0), allow ? 1 : 0);
    EXPECT_TRUE(skin::ShutdownRequested);
    EXPECT_EQ(Query.BusyWhenAsked, std::vector<rtl::Integer>{0});
  }
  // Busy: the question waits for the queue to end the work.
  TBusyEnder ender;
  gui::Application->SetOnMessage(gui::TMessageEvent(&ender, &TBusyEnder::Heard));
  Query.Allow = true;
  Query.BusyWhenAsked.clear();
  skin::BusyCounter = 1;
  win::PostMessageA(Form->Handle(), kBusyDone, 0, 0);
  EXPECT_EQ(win::SendMessageA(Form->Handle(), win::WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(Query.BusyWhenAsked, std::vector<rtl::Integer>{0});
  EXPECT_TRUE(win::IsWindowVisible(Form->Handle()));
}

// New system colours: the menu line is laid out anew (its line count read
// again, not kept) and the form's controls hear of the change.
TEST_F(SkinnedFormAnswers, NewSystemColoursLayTheMenuLineOutAnewAndReachTheControls) {
  Make(true);
  auto* panel = rtl::Create<gui::TPanel>(Form);
  panel->SetParent(Form);
  panel->SetBounds(10, 10, 100, 60);
  Pump();
  skintest::TMessageTrace trace;
  trace.Hook(panel);
  ASSERT_EQ(Provider->MenuLineCount(), 1);
  Provider->MenuLineCountCache = 3;  // stale
  win::SendMessageA(Form->Handle(), win::WM_SYSCOLORCHANGE, 0, 0);
  Pump();
  EXPECT_NE(Provider->MenuLineCountCache, 3);
  EXPECT_EQ(Provider->MenuLineCount(), 1);
  EXPECT_EQ(trace.Count(win::CM_SYSCOLORCHANGE), 1u);
  panel->SetWindowProc(trace.Prev);
}

// A close the form refuses while the hide animation would take its
// picture: the form stays, whole, and its border window is the form's
// frame again rather than a still picture of it.
TEST_F(SkinnedFormAnswers, ACloseRefusedUnderTheHideAnimationLeavesTheFormWhole) {
  skin::TacFormHide* hide = Skin->AnimEffects()->FormHide();
  const bool wasActive = hide->Active();
  const uint16_t wasTime = hide->Time();
  rtl::TFinally restore([&] {
    hide->SetActive(wasActive);
    hide->SetTime(wasTime);
  });
  hide->SetActive(true);
  hide->SetTime(120);
  for (const bool bordered : {false, true}) {
    SCOPED_TRACE(bordered ? "border window" : "own frame");
    if (Form) Form->Free();
    Form = nullptr;
    Skin->SetExtendedBorders(bordered);
    Make();
    ASSERT_EQ(Provider->ExtBorder != nullptr, bordered);
    Query.Allow = false;
    // The form as it is painted whole, before the close.
    const std::vector<uint32_t> whole = skintest::ShownAgain(Form->Handle());
    win::SendMessageA(Form->Handle(), win::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(win::IsWindowVisible(Form->Handle()));
    EXPECT_EQ(Provider->StateFlags & skin::sfHideImage, 0u);
    if (bordered) {
      EXPECT_FALSE(Provider->ExtBorder->Showing);
    }
    const skintest::TShot shot(Form->Handle());
    EXPECT_TRUE(shot.Pixels == whole);
    // Allowed, the form goes.
    Query.Allow = true;
    win::SendMessageA(Form->Handle(), win::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(win::IsWindowVisible(Form->Handle()));
    skintest::RunFor(300);
  }
}

}  // namespace
