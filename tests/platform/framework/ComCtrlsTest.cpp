// The common controls under the framework: page controls and their sheets
// chosen by mouse and by Ctrl+Tab, tab controls, up-downs beside an edit,
// and track bars, each turning its window's notifications into events.
#include "FrameworkTestSupport.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/UpDown.h"

namespace fwtest {
namespace {

using namespace gui;

// What the events of the controls under test said, in order.
struct TEventLog : rtl::TObject {
  std::vector<std::string> Events;
  bool Allow = true;
  void Changing(rtl::TObject* Sender, bool& AllowChange) {
    Events.push_back("changing " + static_cast<TComponent*>(Sender)->Name());
    AllowChange = Allow;
  }
  void Changed(rtl::TObject* Sender) { Events.push_back("change " + static_cast<TComponent*>(Sender)->Name()); }
  void Shown(rtl::TObject* Sender) { Events.push_back("show " + static_cast<TComponent*>(Sender)->Name()); }
  void Hidden(rtl::TObject* Sender) { Events.push_back("hide " + static_cast<TComponent*>(Sender)->Name()); }
  void UpDownClick(rtl::TObject*, TUDBtnType Button) { Events.push_back(Button == btNext ? "next" : "prev"); }
};

class ComCtrlsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Log = rtl::Create<TEventLog>();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    Log->Free();
  }
  TPageControl* MakePages(TForm* form) {
    auto* pc = rtl::Create<TPageControl>(form);
    pc->SetName("Pages");
    pc->SetBounds(10, 10, 300, 200);
    pc->SetParent(form);
    for (const char* name : {"First", "Second", "Third"}) {
      auto* sheet = rtl::Create<TTabSheet>(form);
      sheet->SetName(name);
      sheet->SetCaption(name);
      sheet->SetPageControl(pc);
      sheet->SetOnShow(TNotifyEvent(Log, &TEventLog::Shown));
      sheet->SetOnHide(TNotifyEvent(Log, &TEventLog::Hidden));
    }
    pc->SetOnChanging(TTabChangingEvent(Log, &TEventLog::Changing));
    pc->SetOnChange(TNotifyEvent(Log, &TEventLog::Changed));
    return pc;
  }
  void ClickTab(TCustomTabControl* tabs, int index) {
    const TRect r = tabs->TabRect(index);
    Click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  TEventLog* Log = nullptr;
};

TEST_F(ComCtrlsTest, PagesAreChosenByTheirTabsAndFillTheDisplayArea) {
  TForm* form = NewForm("PagesForm");
  TPageControl* pc = MakePages(form);
  form->Show();
  Settle();
  ASSERT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));  // the first page made shows
  EXPECT_TRUE(pc->Pages(0)->Visible());
  EXPECT_FALSE(pc->Pages(1)->Visible());
  EXPECT_EQ(win::SendMessageA(pc->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 3);
  // A sheet fills the display area.
  const TRect d = pc->DisplayRect();
  EXPECT_EQ(pc->Pages(0)->BoundsRect(), d);
  Log->Events.clear();
  ClickTab(pc, 1);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"changing Pages", "show Second", "hide First", "change Pages"}));
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
  EXPECT_EQ(pc->TabIndex(), 1);
  EXPECT_TRUE(pc->Pages(1)->Showing());
  EXPECT_FALSE(pc->Pages(0)->Showing());
  // A handler that says no keeps the page.
  Log->Allow = false;
  ClickTab(pc, 2);
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
  Log->Allow = true;
  // A hidden tab: the others close up, and a page cannot be chosen by it.
  pc->Pages(0)->SetTabVisible(false);
  EXPECT_EQ(win::SendMessageA(pc->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(pc->Pages(1)->TabIndex(), 0);
  EXPECT_EQ(pc->TabIndex(), 0);
  pc->Pages(0)->SetTabVisible(true);
  // Setting the active page from code tells nobody.
  Log->Events.clear();
  pc->SetActivePage(pc->Pages(2));
  EXPECT_EQ(pc->TabIndex(), 2);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"show Third", "hide Second"}));
}

TEST_F(ComCtrlsTest, CtrlTabMovesThroughThePages) {
  TForm* form = NewForm("PagesForm");
  TPageControl* pc = MakePages(form);
  auto* edit = rtl::Create<TEdit>(form);
  edit->SetParent(pc->Pages(0));
  form->Show();
  Settle();
  edit->SetFocus();
  Settle();
  Display->InjectKeyDown(win::VK_CONTROL);
  Display->InjectKey(win::VK_TAB);
  Display->InjectKeyUp(win::VK_CONTROL);
  Settle();
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
  // The focus left the page that hid.
  EXPECT_EQ(form->ActiveControl(), pc);
  for (uint8_t k : {win::VK_CONTROL, win::VK_SHIFT}) Display->InjectKeyDown(k);
  Display->InjectKey(win::VK_TAB);
  Display->InjectKey(win::VK_TAB);
  for (uint8_t k : {win::VK_SHIFT, win::VK_CONTROL}) Display->InjectKeyUp(k);
  Settle();
  EXPECT_EQ(pc->ActivePage()->Name(), "Third");  // back round past the first
  // A control on a page brings its page forward.
  pc->ShowControl(edit);
  EXPECT_EQ(pc->ActivePage()->Name(), "First");
  // Freeing a page takes its tab away and shows another.
  pc->Pages(0)->Free();
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
}

TEST_F(ComCtrlsTest, TabControlsShowTheirTabsStrings) {
  TForm* form = NewForm("TabsForm");
  auto* tabs = rtl::Create<TTabControl>(form);
  tabs->SetName("Tabs");
  tabs->Tabs()->Add("One");
  tabs->Tabs()->Add("Two");
  tabs->SetTabIndex(1);
  tabs->SetTabPosition(tpBottom);
  tabs->SetBounds(10, 10, 200, 120);
  tabs->SetParent(form);
  tabs->SetOnChange(TNotifyEvent(Log, &TEventLog::Changed));
  form->Show();
  Settle();
  EXPECT_EQ(tabs->TabIndex(), 1);  // kept until the window was made
  EXPECT_TRUE(win::GetWindowLongA(tabs->Handle(), win::GWL_STYLE) & win::TCS_BOTTOM);
  tabs->Tabs()->Add("Three");
  EXPECT_EQ(win::SendMessageA(tabs->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(tabs->TabIndex(), 1);
  ClickTab(tabs, 2);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"change Tabs"}));
  // Its client area is the display area: a child aligned to it fills that.
  auto* panel = NewControl(tabs, "Inside", {0, 0, 10, 10});
  panel->SetAlign(alClient);
  EXPECT_EQ(panel->BoundsRect(), tabs->DisplayRect());
  EXPECT_EQ(tabs->DisplayRect().bottom, tabs->TabRect(0).top - 4);
}

TEST_F(ComCtrlsTest, AnUpDownStepsItsEditsNumber) {
  TForm* form = NewForm("UpDownForm");
  auto* edit = rtl::Create<TEdit>(form);
  edit->SetBounds(10, 10, 80, 21);
  edit->SetParent(form);
  auto* ud = rtl::Create<TUpDown>(form);
  ud->SetName("Spin");
  ud->SetMin(0);
  ud->SetMax(10);
  ud->SetPosition(9);
  ud->SetAssociate(edit);
  ud->SetParent(form);
  ud->SetOnClick(TUDClickEvent(Log, &TEventLog::UpDownClick));
  ud->SetOnChanging(TUDChangingEvent(Log, &TEventLog::Changing));
  form->Show();
  Settle();
  EXPECT_EQ(edit->Text(), "9");
  // The up-down sits at the edit's right end, as tall as it.
  EXPECT_EQ(ud->Left(), edit->Left() + edit->Width());
  EXPECT_EQ(ud->Height(), edit->Height());
  Click(ud, 5, 3);
  EXPECT_EQ(ud->Position(), 10);
  EXPECT_EQ(edit->Text(), "10");
  Click(ud, 5, 3);  // at the end: nothing more
  Click(ud, 5, ud->Height() - 3);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"changing Spin", "next", "changing Spin", "prev"}));
  EXPECT_EQ(ud->Position(), 9);
  // A handler that says no keeps the number.
  Log->Allow = false;
  Click(ud, 5, ud->Height() - 3);
  EXPECT_EQ(ud->Position(), 9);
  // Typing in the edit sets the position; the arrow keys step it.
  Log->Allow = true;
  edit->SetText("4");
  EXPECT_EQ(ud->Position(), 4);
  edit->SetFocus();
  Settle();
  Display->InjectKey(win::VK_UP);
  Settle();
  EXPECT_EQ(edit->Text(), "5");
}

TEST_F(ComCtrlsTest, ATrackBarsPositionFollowsTheKeys) {
  TForm* form = NewForm("TrackForm");
  auto* tb = rtl::Create<TTrackBar>(form);
  tb->SetName("Track");
  tb->SetBounds(10, 10, 150, 45);
  tb->SetMax(20);
  tb->SetPosition(5);
  tb->SetParent(form);
  tb->SetOnChange(TNotifyEvent(Log, &TEventLog::Changed));
  form->Show();
  Settle();
  tb->SetFocus();
  Settle();
  for (uint8_t k : {win::VK_RIGHT, win::VK_NEXT, win::VK_END}) Display->InjectKey(k);
  Settle();
  EXPECT_EQ(tb->Position(), 20);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"change Track", "change Track", "change Track"}));
  // Upright, the window is made again with the same position.
  tb->SetOrientation(trVertical);
  EXPECT_GT(tb->Height(), 0);
  EXPECT_TRUE(win::GetWindowLongA(tb->Handle(), win::GWL_STYLE) & 2);  // TBS_VERT
  Display->InjectKey(win::VK_HOME);
  Settle();
  EXPECT_EQ(tb->Position(), 0);
}

}  // namespace
}  // namespace fwtest
