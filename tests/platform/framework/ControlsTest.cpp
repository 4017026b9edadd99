// Controls: the framework's notifications and their order, construction
// and destruction reaching derived classes, reflection to child controls,
// alignment and anchors, recreating windows, mouse enter and leave, hints,
// timers, drag and drop, actions.
#include "FrameworkTestSupport.h"

#include <algorithm>
#include <cstdint>

#include "platform/framework/ActnList.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/win/user/Painting.h"

namespace fwtest {
namespace {

using namespace gui;
using win::UINT;

using TNote = std::pair<std::string, UINT>;

// Runs a table of single changes and compares each one's log with an exact list, so a missing,
// extra or reordered message fails. The log holds sender and message together, which shows the
// parent's own message going out before the child's.
TEST_F(FrameworkTest, PropertyChangesSendTheirNotificationsInTheFrameworksOrder) {
  TMessageLog log;
  auto* form = NewForm("Main");
  TTestControl* parent = NewControl(form, "P", Bounds(10, 10, 200, 100));
  parent->SetControlStyle(parent->ControlStyle() + TControlStyle{csAcceptsControls});
  TTestControl* child = NewControl(parent, "C", Bounds(5, 5, 50, 20));
  form->Show();
  Settle();
  // The logs and the spy are attached only after the form is shown, so the messages of creating
  // and showing the windows stay out of them. This matters most for seen, which is not cleared
  // between the cases.
  parent->Log = &log;
  child->Log = &log;
  // The value is stored before the notification goes out, and wParam of
  // CM_VISIBLECHANGED carries the new visibility.
  std::vector<std::string> seen;
  child->Spy = [&](TTestControl* c, win::TMessage& m) {
    if (m.Msg == win::CM_VISIBLECHANGED)
      seen.push_back("visible " + std::to_string(c->Visible()) + " w" + std::to_string(m.WParam));
    if (m.Msg == win::CM_SHOWINGCHANGED) seen.push_back("showing " + std::to_string(c->Showing()));
    if (m.Msg == win::CM_COLORCHANGED) seen.push_back("color " + std::to_string(c->Color()));
  };

  struct TCase {
    const char* What;
    std::function<void()> Change;
    std::vector<TNote> Expected;
  };
  // The cases run in order on the same two controls and build on each other. "disabled again"
  // expects nothing because the child is already disabled, and "child inserted" needs the removal
  // before it. On insertion the child is told of its parent's font and colour but sends no change
  // of its own, as it already has both from the first two cases.
  const std::vector<TCase> cases = {
      {"parent font", [&] { parent->Font()->SetName("Courier New"); },
       {{"P", win::CM_FONTCHANGED}, {"C", win::CM_PARENTFONTCHANGED}, {"C", win::CM_FONTCHANGED}}},
      {"parent colour", [&] { parent->SetColor(clRed); },
       {{"P", win::CM_COLORCHANGED}, {"C", win::CM_PARENTCOLORCHANGED}, {"C", win::CM_COLORCHANGED}}},
      {"child hidden", [&] { child->Hide(); }, {{"C", win::CM_VISIBLECHANGED}, {"C", win::CM_SHOWINGCHANGED}}},
      {"child shown", [&] { child->Show(); }, {{"C", win::CM_VISIBLECHANGED}, {"C", win::CM_SHOWINGCHANGED}}},
      {"child disabled", [&] { child->SetEnabled(false); }, {{"C", win::CM_ENABLEDCHANGED}}},
      {"disabled again", [&] { child->SetEnabled(false); }, {}},
      {"text", [&] { child->SetText("Hello"); }, {{"C", win::CM_TEXTCHANGED}}},
      {"same text", [&] { child->SetText("Hello"); }, {}},
      {"parent hints", [&] { parent->SetShowHint(true); },
       {{"P", win::CM_SHOWHINTCHANGED}, {"C", win::CM_PARENTSHOWHINTCHANGED}, {"C", win::CM_SHOWHINTCHANGED}}},
      {"cursor", [&] { child->SetCursor(crHandPoint); }, {{"C", win::CM_CURSORCHANGED}}},
      {"child removed", [&] { child->SetParent(nullptr); },
       {{"P", win::CM_CONTROLCHANGE}, {"P", win::CM_CONTROLLISTCHANGE}}},
      {"child inserted", [&] { child->SetParent(parent); },
       {{"P", win::CM_CONTROLLISTCHANGE},
        {"C", win::CM_PARENTCOLORCHANGED},
        {"C", win::CM_PARENTFONTCHANGED},
        {"C", win::CM_PARENTSHOWHINTCHANGED},
        {"C", win::CM_PARENTBIDIMODECHANGED},
        {"C", win::CM_PARENTCTL3DCHANGED},
        {"C", win::CM_SHOWINGCHANGED},
        {"P", win::CM_CONTROLCHANGE}}},
  };
  // Clearing the log before the change, not after the check, leaves just this change's messages in
  // it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    log.Entries.clear();
    c.Change();
    EXPECT_EQ(log.Notifications(), c.Expected);
  }
  // The colour entry comes from the parent turning red. Hiding gives "visible 0 w0" and "showing
  // 0", showing gives the pair with 1, and the last "showing 1" comes from putting the child back
  // into its parent. Taking it out sends the child neither message, so there is no second "showing
  // 0".
  EXPECT_EQ(seen, (std::vector<std::string>{"color " + std::to_string(clRed), "visible 0 w0", "showing 0",
                                            "visible 1 w1", "showing 1", "showing 1"}));
  // A parent inside the control itself would make a ring of parents: it is
  // refused and the controls stay as they were.
  TTestControl* grandchild = NewControl(child, "G", Bounds(1, 1, 10, 10));
  // The three values are the control itself, its child and its grandchild, so a check that looks
  // only at the control or one level down is not enough.
  for (TWinControl* inside : std::initializer_list<TWinControl*>{parent, child, grandchild}) {
    EXPECT_THROW(parent->SetParent(inside), rtl::EInvalidOperation);
    EXPECT_EQ(parent->Parent(), form);
  }
  EXPECT_EQ(grandchild->Parent(), child);
  EXPECT_EQ(GetParentForm(grandchild), form);
  // The parent's font and colour came down; the child did not set its own.
  EXPECT_EQ(child->Font()->Name(), "Courier New");
  EXPECT_EQ(child->Color(), clRed);
  // The flag has to survive the parent's change: it is what marks the red as inherited and not as
  // a colour set on the child itself.
  EXPECT_TRUE(child->ParentColor());
  EXPECT_TRUE(child->ShowHint());
  // A child with its own font keeps it.
  child->Font()->SetName("Arial");
  parent->Font()->SetName("Times New Roman");
  EXPECT_EQ(child->Font()->Name(), "Arial");
  // The form is freed while log and seen still exist, since the controls keep a pointer to the one
  // and a lambda that refers to the other, and may still get messages while they are torn down.
  form->Free();
}

// A control whose base sets a colour while it is being made, and which
// watches its own messages: the derived class sees both.
class TBaseProbe : public TCustomControl {
  RTL_DECLARE_CLASS(TBaseProbe, TCustomControl)
 public:
  explicit TBaseProbe(rtl::TComponent* o) : TCustomControl(o) {}

 protected:
  // The base work comes first, so the colour is set on a control that is ready for it. A virtual
  // call made from a C++ constructor would stop at this class; the message SetColor sends from
  // here must reach the WndProc of the class derived from it.
  void Construct() override {
    inherited::Construct();
    SetColor(clLime);
  }
};
RTL_IMPLEMENT_CLASS(fwtest::TBaseProbe)

std::vector<std::string> gProbeLog;

// Writes what reaches it to a global list. A list held by the object could not be read after Free,
// and one handed in after creation would miss the message sent while the object is being made.
class TDerivedProbe : public TBaseProbe {
  RTL_DECLARE_CLASS(TDerivedProbe, TBaseProbe)
 public:
  explicit TDerivedProbe(rtl::TComponent* o) : TBaseProbe(o) {}
  void WndProc(win::TMessage& m) override {
    if (m.Msg == win::CM_COLORCHANGED) gProbeLog.push_back("colour");
    if (m.Msg == win::WM_DESTROY) gProbeLog.push_back("destroy");
    if (m.Msg == win::WM_NCDESTROY) gProbeLog.push_back("ncdestroy");
    inherited::WndProc(m);
  }
  // The base fills in the parameters first, and the extra style is then added to them; the other
  // way round the base could overwrite it. The "params" entry marks the moment a window is about
  // to be made.
  void CreateParams(TCreateParams& p) override {
    inherited::CreateParams(p);
    p.ExStyle |= win::WS_EX_STATICEDGE;
    gProbeLog.push_back("params");
  }

 protected:
  // The entry is written before the base class does its part, so in the log "destruct" stands
  // ahead of whatever the base teardown causes, such as the window being destroyed.
  void Destruct() override {
    gProbeLog.push_back("destruct");
    inherited::Destruct();
  }
};
RTL_IMPLEMENT_CLASS(fwtest::TDerivedProbe)

TEST_F(FrameworkTest, ConstructAndDestructReachTheMostDerivedControl) {
  auto* form = NewForm("Main");
  gProbeLog.clear();
  auto* probe = rtl::Create<TDerivedProbe>(form);
  // Creation leaves just the colour: there is no "params" yet, because a control without a parent
  // has not had a window made for it.
  EXPECT_EQ(gProbeLog, std::vector<std::string>{"colour"});
  probe->SetParent(form);
  form->Show();
  Settle();
  EXPECT_EQ(gProbeLog, (std::vector<std::string>{"colour", "params"}));
  // The style added by the derived CreateParams must be on the real window, not just in the
  // structure it was given.
  EXPECT_TRUE(win::GetWindowLongA(probe->Handle(), win::GWL_EXSTYLE) & win::WS_EX_STATICEDGE);
  gProbeLog.clear();
  probe->Free();
  // When the control itself is freed, Destruct runs first and the window goes down within it,
  // while the object is still a TDerivedProbe. If the window went later, the derived WndProc would
  // no longer see these two messages.
  EXPECT_EQ(gProbeLog, (std::vector<std::string>{"destruct", "destroy", "ncdestroy"}));
  EXPECT_EQ(form->ControlCount(), 0);
  // Freeing a form frees its controls; their windows go with the form's,
  // and the derived class sees that too.
  auto* again = rtl::Create<TDerivedProbe>(form);
  again->SetParent(form);
  // Makes sure there is a window to destroy; without one the two window messages expected below
  // would not come. The log is cleared afterwards to drop the entries of creation.
  again->HandleNeeded();
  gProbeLog.clear();
  form->Free();
  // The order is the reverse of the one above: the form's window takes its child windows down with
  // it first, and the control objects are freed after that.
  EXPECT_EQ(gProbeLog, (std::vector<std::string>{"destroy", "ncdestroy", "destruct"}));
}

// Sends the form's window the messages Windows sends to the parent of a control, and checks that
// the child receives each as CN_BASE plus the message, with wParam unchanged.
TEST_F(FrameworkTest, ChildNotificationsAreReflectedToTheChildControl) {
  auto* form = NewForm("Main");
  TTestControl* child = NewControl(form, "C", Bounds(10, 10, 60, 20));
  std::vector<std::pair<UINT, win::WPARAM>> got;
  child->Spy = [&](TTestControl*, win::TMessage& m) {
    // The range is that of the system messages, those below WM_USER (0x400), moved up by CN_BASE.
    // Setting Result here stands for a child that answers, so the test can follow the value back
    // to the sender.
    if (m.Msg >= win::CN_BASE && m.Msg < win::CN_BASE + 0x400) {
      got.emplace_back(m.Msg, m.WParam);
      m.Result = 77;
    }
  };
  form->Show();
  Settle();
  win::HWND parent = form->Handle(), hwnd = child->Handle();
  // WM_MEASUREITEM carries no window handle, just a control id, so the child has to be found by
  // the id its window was given. The other messages name the window itself, in lParam or in the
  // structure it points to.
  const auto id = win::WPARAM(win::GetWindowLongA(hwnd, win::GWL_ID));
  win::NMHDR nm;
  nm.hwndFrom = hwnd;
  nm.code = 0xFFFFFD3A;  // -710
  win::DRAWITEMSTRUCT dis;
  dis.CtlType = win::ODT_BUTTON;
  dis.hwndItem = hwnd;
  win::MEASUREITEMSTRUCT mis;
  mis.CtlType = win::ODT_LISTBOX;
  mis.CtlID = win::UINT(id);
  struct TCase {
    UINT Msg;
    win::WPARAM W;
    win::LPARAM L;
  };
  // Each message names the child in its own way: lParam is the window for WM_COMMAND,
  // WM_CTLCOLORSTATIC and WM_HSCROLL, while the others point to a structure. The 5 in the high
  // word of the first is the notification code, and it must arrive along with the id.
  for (const TCase& c : {TCase{win::WM_COMMAND, win::MAKEWPARAM(win::WORD(id), 5), win::LPARAM(hwnd)},
                         TCase{win::WM_NOTIFY, id, win::LPARAM(&nm)},
                         TCase{win::WM_DRAWITEM, id, win::LPARAM(&dis)},
                         TCase{win::WM_MEASUREITEM, id, win::LPARAM(&mis)},
                         TCase{win::WM_CTLCOLORSTATIC, 1234, win::LPARAM(hwnd)},
                         TCase{win::WM_HSCROLL, 3, win::LPARAM(hwnd)}}) {
    SCOPED_TRACE(c.Msg);
    got.clear();
    EXPECT_EQ(win::SendMessageA(parent, c.Msg, c.W, c.L), 77);  // the child's answer goes back
    // The size is asserted, not just expected, because the next lines read got[0]. Exactly one
    // entry also means the message was not reflected twice.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, win::CN_BASE + c.Msg);
    EXPECT_EQ(got[0].second, c.W);
  }
  // Menu items and commands without a control window are not reflected.
  got.clear();
  // Only the type changes: CtlID still holds the child's id. The type therefore has to be looked
  // at before the id, or a menu item whose id happens to equal a control's would be sent to that
  // control.
  mis.CtlType = win::ODT_MENU;
  win::SendMessageA(parent, win::WM_MEASUREITEM, 0, win::LPARAM(&mis));
  win::SendMessageA(parent, win::WM_COMMAND, 100, 0);
  EXPECT_TRUE(got.empty());
  form->Free();
}

// An owner-drawn combo box asks its parent for the item size while its own window is still being
// created. The spy does the same from WM_CREATE, so the form must be able to find the child by id
// before the call that creates the window has returned.
TEST_F(FrameworkTest, MeasureItemFromAChildBeingCreatedReachesIt) {
  auto* form = NewForm("Main");
  // The form's window is made beforehand, so that the one call below creates the child's window
  // inside an existing parent.
  form->HandleNeeded();
  auto* child = rtl::Create<TTestControl>(form);
  bool measured = false;
  child->Spy = [&](TTestControl* c, win::TMessage& m) {
    if (m.Msg == win::WM_CREATE) {
      win::MEASUREITEMSTRUCT mis;
      mis.CtlType = win::ODT_COMBOBOX;
      // Handle() is used inside WM_CREATE, so the control must already know its window at this
      // point, although the creating call has not yet given the handle back.
      mis.CtlID = win::UINT(win::GetWindowLongA(c->Handle(), win::GWL_ID));
      win::SendMessageA(win::GetParent(c->Handle()), win::WM_MEASUREITEM, mis.CtlID, win::LPARAM(&mis));
    }
    if (m.Msg == win::CN_MEASUREITEM) measured = true;
  };
  child->SetParent(form);
  child->HandleNeeded();
  EXPECT_TRUE(measured);
  form->Free();
}

TEST_F(FrameworkTest, AlignmentAndAnchorsFollowTheParentsSize) {
  auto* form = NewForm("Main");
  // Without a border the client area is the whole form, 400 by 300, so the expected rectangles can
  // be worked out straight from the form's bounds.
  form->SetBorderStyle(bsNone);
  form->SetBoundsRect(Bounds(0, 0, 400, 300));
  TTestControl* top = NewControl(form, "Top", Bounds(0, 0, 10, 40));
  TTestControl* bottom = NewControl(form, "Bottom", Bounds(0, 0, 10, 30));
  TTestControl* left = NewControl(form, "Left", Bounds(0, 0, 50, 10));
  TTestControl* client = NewControl(form, "Client", Bounds(0, 0, 10, 10));
  TTestControl* anchored = NewControl(form, "Anchored", Bounds(300, 200, 50, 30));
  TTestControl* stretched = NewControl(form, "Stretched", Bounds(100, 100, 100, 50));
  form->Show();
  Settle();
  // Top and bottom take the full width first, 40 and 30 high. Left gets what remains between them,
  // 40 to 270, and the client control gets the rest, from 50 to 400 across.
  top->SetAlign(alTop);
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  client->SetAlign(alClient);
  // Leaving out akLeft and akTop makes a control move with the far edges, while having both
  // opposite anchors makes it stretch. The distances kept are those to the form's size at this
  // time, 400 by 300.
  anchored->SetAnchors({akRight, akBottom});
  stretched->SetAnchors({akLeft, akTop, akRight, akBottom});
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 400, 40));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 270, 400, 300));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 40, 50, 270));
  EXPECT_EQ(client->BoundsRect(), Rect(50, 40, 400, 270));
  form->SetBoundsRect(Bounds(0, 0, 500, 350));
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 500, 40));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 320, 500, 350));
  EXPECT_EQ(client->BoundsRect(), Rect(50, 40, 500, 320));
  // The form grew by 100 and 50. The first control keeps its size and moves by that much, from
  // 300,200 to 400,250; the second keeps its corner, and its right and bottom edges move from
  // 200,150 to 300,200.
  EXPECT_EQ(anchored->BoundsRect(), Rect(400, 250, 450, 280));
  EXPECT_EQ(stretched->BoundsRect(), Rect(100, 100, 300, 200));
  // The windows follow their controls.
  win::RECT r;
  win::GetWindowRect(client->Handle(), &r);
  // The control's own rectangle could be right while its window was left behind, so the window is
  // asked: 500 less the 50 of the left control.
  EXPECT_EQ(r.right - r.left, 450);
  // A hidden aligned control leaves its place to the others.
  top->Hide();
  // The client control's top goes from 40 to 0 without any call on it or on the form: hiding a
  // sibling is enough to align the rest again.
  EXPECT_EQ(client->BoundsRect(), Rect(50, 0, 500, 320));
  form->Free();
}

TEST_F(FrameworkTest, RecreatingAWindowKeepsTheControlsState) {
  auto* form = NewForm("Main");
  TTestControl* box = NewControl(form, "Box", Bounds(10, 10, 150, 80));
  box->SetControlStyle(box->ControlStyle() + TControlStyle{csAcceptsControls});
  TTestControl* inner = NewControl(box, "Inner", Bounds(5, 5, 40, 20));
  form->Show();
  Settle();
  // The text is set when the window already exists, so recreating has to carry it from the old
  // window to the new one.
  box->SetText("kept text");
  inner->SetFocus();
  // Both handles are kept, because a child window cannot outlive its parent window: recreating the
  // box also destroys the inner control's window, which then has to be made again inside the new
  // one.
  win::HWND oldBox = box->Handle(), oldInner = inner->Handle();
  box->RecreateWnd();
  EXPECT_NE(box->Handle(), oldBox);
  EXPECT_NE(inner->Handle(), oldInner);
  EXPECT_FALSE(win::IsWindow(oldBox));
  EXPECT_EQ(box->Text(), "kept text");
  EXPECT_EQ(box->BoundsRect(), Bounds(10, 10, 150, 80));
  EXPECT_TRUE(win::IsWindowVisible(inner->Handle()));
  EXPECT_EQ(win::GetParent(inner->Handle()), box->Handle());
  EXPECT_EQ(FindControl(box->Handle()), box);
  // The old handle must no longer lead to the control. Windows may give the same value to another
  // window later, and a stale entry would then send that window's messages here.
  EXPECT_EQ(FindControl(oldBox), nullptr);
  // A hidden control's window waits until it is needed.
  box->Hide();
  box->RecreateWnd();
  EXPECT_FALSE(box->HandleAllocated());
  box->Show();
  EXPECT_TRUE(box->HandleAllocated());
  // This time the text has outlived a spell without any window, so it must have been kept by the
  // control in between.
  EXPECT_EQ(box->Text(), "kept text");
  form->Free();
}

// A control without a window, as labels and speed buttons are.
class TTestGraphic : public TGraphicControl {
  RTL_DECLARE_CLASS(TTestGraphic, TGraphicControl)
 public:
  explicit TTestGraphic(rtl::TComponent* o) : TGraphicControl(o) {}
  // The list belongs to the test, and while the pointer is null nothing is recorded. It must stay
  // valid for as long as the control can get mouse messages.
  std::vector<std::string>* Log = nullptr;
  int Clicks = 0;
  void WndProc(win::TMessage& m) override {
    if (Log && m.Msg == win::CM_MOUSEENTER) Log->push_back("enter " + Name());
    if (Log && m.Msg == win::CM_MOUSELEAVE) Log->push_back("leave " + Name());
    inherited::WndProc(m);
  }
  void Click() override {
    ++Clicks;
    inherited::Click();
  }

 protected:
  // Fills the whole control with one colour, so that the test can look at a single pixel of the
  // form's surface to see whether the control was painted, and where.
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(ClientRect());
  }
};
RTL_IMPLEMENT_CLASS(fwtest::TTestGraphic)

TEST_F(FrameworkTest, TheMouseEntersAndLeavesControlsOnceEach) {
  auto* form = NewForm("Main");
  auto* g = rtl::Create<TTestGraphic>(form);
  g->SetName("G");
  g->SetBoundsRect(Bounds(10, 10, 50, 50));
  g->SetParent(form);
  TTestControl* w = NewControl(form, "W", Bounds(100, 10, 50, 50));
  std::vector<std::string> log;
  g->Log = &log;
  w->Spy = [&](TTestControl* c, win::TMessage& m) {
    if (m.Msg == win::CM_MOUSEENTER) log.push_back("enter " + c->Name());
    if (m.Msg == win::CM_MOUSELEAVE) log.push_back("leave " + c->Name());
  };
  form->Show();
  Settle();
  // Settles after each move, so that the enter and leave of one position are delivered before the
  // next. Moves made in a row without it might be seen as just the last one.
  auto move = [&](TControl* c, int x, int y) {
    const win::POINT p = At(c, x, y);
    Display->InjectMouseMove(p.x, p.y);
    Settle();
  };
  move(g, 5, 5);
  move(g, 20, 20);
  move(w, 5, 5);
  move(g, 5, 5);
  // Five messages from four moves: the second move stays inside G and adds nothing, and each
  // crossing gives the leave before the enter.
  EXPECT_EQ(log, (std::vector<std::string>{"enter G", "leave G", "enter W", "leave W", "enter G"}));
  // The graphic control is painted by its parent and gets its clicks.
  Click(g);
  EXPECT_EQ(g->Clicks, 1);
  int wd = 0, hd = 0;
  const auto px = Display->ReadSurface(win::display::TSurfaceId(form->Handle()), &wd, &hd);
  win::RECT wr;
  win::GetWindowRect(form->Handle(), &wr);
  const win::POINT gp = At(g, 2, 2);
  // The surface is one row after another, wd pixels wide, starting at the window's corner and not
  // at the client area's, hence the subtraction. Its pixels have blue in the lowest byte, unlike a
  // Windows colour value, where it is in the third; the mask drops the byte that is not colour.
  EXPECT_EQ(px[size_t(gp.y - wr.top) * size_t(wd) + size_t(gp.x - wr.left)] & 0xFFFFFF, 0x0000FFu);
  // While the windowed control holds the mouse, the graphic one hears of
  // no enter.
  log.clear();
  // The mouse is still over G after the click, so this move gives "leave G" and "enter W" before
  // the press.
  move(w, 5, 5);
  const win::POINT wp = At(w, 5, 5);
  Display->InjectMouseDown(wp.x, wp.y);
  Settle();
  move(g, 5, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"leave G", "enter W", "leave W"}));
  const win::POINT gp2 = At(g, 5, 5);
  Display->InjectMouseUp(gp2.x, gp2.y);
  Settle();
  // The enter that was held back comes with the first move after the release.
  move(g, 6, 6);
  EXPECT_EQ(log.back(), "enter G");
  form->Free();
}

// A graphic control holds the mouse through its parent's window. Another
// window taking the mouse from its press (a popup menu's loop does) ends
// the press as the mouse leaving with the button down and the release away
// end it: nothing holds the mouse, and the speed button draws the same,
// with the mouse away and back over it.
TEST_F(FrameworkTest, AGraphicControlsPressAnotherWindowTakesEndsAsAReleaseAwayDoes) {
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "raised");
    auto* form = NewForm("Main");
    auto* button = rtl::Create<TSpeedButton>(form);
    button->SetBoundsRect(Bounds(10, 10, 60, 30));
    button->SetFlat(flat);
    button->SetParent(form);
    gui::TForm* other = NewForm("Taker", {600, 100, 700, 200});
    form->Show();
    other->Show();
    Settle();
    // The second point is outside the button, which ends at 70,40, but given in the form's
    // coordinates, so the release there is one away from the button.
    const win::POINT on = At(button, 30, 15), away = At(form, 300, 200);
    // Repaints first, so that what is read is how the button would draw itself now and not what
    // was left on the surface. It collects the button's pixels row by row, so two results can be
    // compared directly.
    const auto pixels = [&] {
      form->Repaint();
      Settle();
      int wd = 0, hd = 0;
      const auto px = Display->ReadSurface(win::display::TSurfaceId(form->Handle()), &wd, &hd);
      win::RECT wr;
      win::GetWindowRect(form->Handle(), &wr);
      std::vector<uint32_t> out;
      for (int y = 0; y < button->Height(); ++y)
        for (int x = 0; x < button->Width(); ++x) {
          const win::POINT p = At(button, x, y);
          out.push_back(px[size_t(p.y - wr.top) * size_t(wd) + size_t(p.x - wr.left)]);
        }
      return out;
    };
    // Presses the button and ends the press in one of two ways, then returns the pixels with the
    // mouse away and with it over the button. It leaves the mouse away at the end, so that the
    // next run starts from the same position.
    const auto run = [&](bool Taken) {
      // Moves the clock beyond the double-click time. Otherwise the second run's press, at the
      // same point, could count as the second half of a double click and take another path.
      Display->AdvanceClock(win::GetDoubleClickTime() + 1);
      Display->InjectMouseMove(on.x, on.y);
      Display->InjectMouseDown(on.x, on.y);
      Settle();
      if (Taken) {
        // SetCapture takes the mouse from the form's window, which Windows tells with
        // WM_CAPTURECHANGED. The button has no window of its own, so the news must be passed on to
        // it from there. Drain runs while the other window still holds the mouse.
        win::SetCapture(other->Handle());
        Drain();
        win::ReleaseCapture();
      }
      Display->InjectMouseMove(away.x, away.y);
      Display->InjectMouseUp(away.x, away.y);
      Settle();
      EXPECT_EQ(GetCaptureControl(), nullptr);
      std::vector<std::vector<uint32_t>> shots{pixels()};
      Display->InjectMouseMove(on.x, on.y);
      Settle();
      shots.push_back(pixels());
      Display->InjectMouseMove(away.x, away.y);
      Settle();
      return shots;
    };
    // The ordinary release comes first and serves as the reference. Both runs use the same button,
    // so a pressed or hot state left over from the second shows up as a difference in the pixels.
    const auto released = run(false);
    const auto taken = run(true);
    ASSERT_EQ(taken.size(), released.size());
    EXPECT_TRUE(taken[0] == released[0]) << "with the mouse away, the button draws otherwise";
    EXPECT_TRUE(taken[1] == released[1]) << "with the mouse over it, the button draws otherwise";
    other->Free();
    form->Free();
  }
}

class THintSpy : public TTestControl {
  RTL_DECLARE_CLASS(THintSpy, TTestControl)
 public:
  explicit THintSpy(rtl::TComponent* o) : TTestControl(o) {}
  THintInfo Seen;
  int Shown = 0;
  // Counts the requests to show a hint and copies the whole structure, since the pointer in lParam
  // is only good while the message is handled. The copy is taken before the inherited handling, so
  // it shows what the application proposed.
  void Dispatch(win::TMessage& m) override {
    if (m.Msg == win::CM_HINTSHOW) {
      ++Shown;
      Seen = *reinterpret_cast<THintInfo*>(m.LParam);
    }
    inherited::Dispatch(m);
  }
};
RTL_IMPLEMENT_CLASS(fwtest::THintSpy)

TEST_F(FrameworkTest, HintsShowAfterThePauseAndHideAgain) {
  auto* form = NewForm("Main");
  auto* c = rtl::Create<THintSpy>(form);
  c->SetBoundsRect(Bounds(20, 20, 80, 30));
  c->SetParent(form);
  // The part before the bar is the short hint, shown in the window; the part after it is the long
  // one.
  c->SetHint("Tile the image|Cuts the image into tiles");
  c->SetShowHint(true);
  Application->SetHintColor(clAqua);
  form->Show();
  Settle();
  const win::POINT p = At(c, 10, 10);
  Display->InjectMouseMove(p.x, p.y);
  Settle();
  // Resting on the control is not enough: the hint waits for the pause, and the clock has not been
  // moved yet.
  EXPECT_EQ(c->Shown, 0);
  Display->AdvanceClock(Application->HintPause() + 10);
  Settle();
  ASSERT_EQ(c->Shown, 1);
  EXPECT_EQ(c->Seen.HintStr, "Tile the image");
  EXPECT_EQ(c->Seen.HintColor, clAqua);
  EXPECT_EQ(c->Seen.HintControl, c);
  ASSERT_NE(Application->HintWindow(), nullptr);
  win::HWND hint = Application->HintWindow()->Handle();
  EXPECT_TRUE(win::IsWindowVisible(hint));
  EXPECT_EQ(Application->HintWindow()->Caption(), "Tile the image");
  EXPECT_EQ(Application->HintWindow()->Color(), clAqua);
  win::RECT r;
  win::GetWindowRect(hint, &r);
  // The window's top edge is compared with the pointer's position on the screen, so the hint does
  // not cover the spot the user points at.
  EXPECT_GT(r.top, p.y);  // below the pointer
  Display->AdvanceClock(Application->HintHidePause() + 10);
  Settle();
  EXPECT_FALSE(win::IsWindowVisible(hint));
  EXPECT_EQ(GetShortHint("a|b"), "a");
  EXPECT_EQ(GetLongHint("a|b"), "b");
  // With no bar in it the text serves as the long hint whole, not as an empty one.
  EXPECT_EQ(GetLongHint("ab"), "ab");
  form->Free();
}

TEST_F(FrameworkTest, TimersFireOnTheDisplaysClockWhileEnabled) {
  // The counter lives on the stack and the timer holds a pointer to it through its event, so the
  // timer has to be freed before the function ends.
  struct TCount : rtl::TObject {
    int N = 0;
    void Tick(rtl::TObject*) { ++N; }
  } count;
  auto* timer = rtl::Create<TTimer>(nullptr);
  timer->SetInterval(100);
  timer->SetOnTimer(rtl::TNotifyEvent(&count, &TCount::Tick));
  // Goes one interval at a time and handles messages in between, so each tick is delivered before
  // the next is due: three rounds of 100 make N exactly 3.
  for (int i = 0; i < 3; ++i) {
    Display->AdvanceClock(100);
    Application->ProcessMessages();
  }
  EXPECT_EQ(count.N, 3);
  timer->SetEnabled(false);
  // Time for three more ticks passes, so a timer that kept running would change the count.
  Display->AdvanceClock(300);
  Application->ProcessMessages();
  EXPECT_EQ(count.N, 3);
  timer->Free();
}

// Turns each drag and dock event into a line of text, so that a test can compare a whole drag,
// with its order, senders and targets, in one go.
class TDropForm : public TForm {
  RTL_DECLARE_CLASS(TDropForm, TForm)
 public:
  explicit TDropForm(rtl::TComponent* o) : TForm(o, CreateNew) {}
  std::vector<std::string> Log;
  bool Accepts = true;
  // Logs every drag over the control and every drop on it.
  void Watch(TControl* Target) {
    // The events point at this form, so a watched control must not outlive it; in these tests the
    // form owns the controls.
    Target->SetOnDragOver(TDragOverEvent(this, &TDropForm::Over));
    Target->SetOnDragDrop(TDragDropEvent(this, &TDropForm::Drop));
  }
  // The state is logged as a number: 0 is the mouse entering the control and 1 leaving it. Accept
  // takes the value of Accepts, which a test can switch to make every watched control refuse.
  void Over(rtl::TObject* Sender, rtl::TObject* Source, rtl::Integer, rtl::Integer, TDragState State, bool& Accept) {
    Log.push_back("over " + static_cast<TComponent*>(Sender)->Name() + " from " +
                  static_cast<TComponent*>(Source)->Name() + " " + std::to_string(int(State)));
    Accept = Accepts;
  }
  void Drop(rtl::TObject* Sender, rtl::TObject* Source, rtl::Integer X, rtl::Integer Y) {
    Log.push_back("drop " + static_cast<TComponent*>(Sender)->Name() + " from " +
                  static_cast<TComponent*>(Source)->Name() + " at " + std::to_string(X) + "," + std::to_string(Y));
  }
  // A null target is how the framework says that nothing took the drag, so it has to be tested
  // before its name is read.
  void End(rtl::TObject* Sender, rtl::TObject* Target, rtl::Integer, rtl::Integer) {
    Log.push_back("end " + static_cast<TComponent*>(Sender)->Name() + " on " +
                  (Target ? static_cast<TComponent*>(Target)->Name() : std::string("nothing")));
  }
  void StartDock(rtl::TObject* Sender, TDragDockObject*& DragObject) {
    Log.push_back("start dock " + static_cast<TComponent*>(Sender)->Name() +
                  (DragObject ? " with an object" : " with none"));
  }
  void EndDock(rtl::TObject* Sender, rtl::TObject* Target, rtl::Integer X, rtl::Integer Y) {
    Log.push_back("end dock " + static_cast<TComponent*>(Sender)->Name() + " on " +
                  (Target ? static_cast<TComponent*>(Target)->Name() : std::string("nothing")) + " at " +
                  std::to_string(X) + "," + std::to_string(Y));
  }
};
RTL_IMPLEMENT_CLASS(fwtest::TDropForm)

TEST_F(FrameworkTest, DraggingAControlOntoAnAcceptingTargetDropsIt) {
  auto* form = NewForm<TDropForm>("Main");
  TTestControl* source = NewControl(form, "Source", Bounds(10, 10, 50, 30));
  TTestControl* target = NewControl(form, "Target", Bounds(100, 10, 80, 60));
  // In automatic mode the press itself begins the drag, without a call to BeginDrag.
  source->SetDragMode(dmAutomatic);
  source->SetOnEndDrag(TEndDragEvent(form, &TDropForm::End));
  form->Watch(target);
  form->Show();
  Settle();
  const win::POINT from = At(source, 5, 5), to = At(target, 20, 25);
  Display->InjectMouseMove(from.x, from.y);
  Display->InjectMouseDown(from.x, from.y);
  Settle();
  // The control already counts as dragging after the press, though no target is told of anything
  // until the mouse has gone beyond the threshold.
  EXPECT_TRUE(source->Dragging());
  Display->InjectMouseMove(from.x + 2, from.y);  // inside the threshold: nothing yet
  Settle();
  EXPECT_TRUE(form->Log.empty());
  Display->InjectMouseMove(to.x, to.y);
  Settle();
  Display->InjectMouseUp(to.x, to.y);
  Settle();
  EXPECT_FALSE(source->Dragging());
  // The drop is given in the target's own coordinates: 20,25 is the point To was made from. Source
  // and target each get one event at the end, the drop before the end.
  EXPECT_EQ(form->Log, (std::vector<std::string>{"over Target from Source 0", "drop Target from Source at 20,25",
                                                 "end Source on Target"}));
  // Escape ends a drag without dropping, also when no window has the
  // focus (the key comes as a system key then).
  for (const bool focused : {true, false}) {
    form->Log.clear();
    if (!focused) win::SetFocus(nullptr);
    // True starts the drag at once, without waiting for the threshold, so no mouse movement is
    // needed.
    source->BeginDrag(true);
    Display->InjectKey(win::VK_ESCAPE);
    Settle();
    EXPECT_FALSE(source->Dragging()) << focused;
    // The vector has to be known not to be empty before back() is called. Only the last entry is
    // compared, as the target under the mouse may log entries before it.
    ASSERT_FALSE(form->Log.empty());
    EXPECT_EQ(form->Log.back(), "end Source on nothing") << focused;
  }
  form->Free();
}

// The control under a drag hears how it ends: the drop when it takes it, a
// leave otherwise (Escape, a release it does not take, another window
// taking the mouse). A control freed
// while under the drag hears the leave and is forgotten; a dragged control
// freed ends its drag.
TEST_F(FrameworkTest, TheControlUnderADragHearsHowItEnds) {
  auto* form = NewForm<TDropForm>("Main");
  TTestControl* source = NewControl(form, "Source", Bounds(10, 10, 50, 30));
  source->SetOnEndDrag(TEndDragEvent(form, &TDropForm::End));
  // Makes the target anew, as several of the steps below free it. Each new one is made after the
  // old one is gone, so there is one at this place at a time.
  const auto newTarget = [&] {
    TTestControl* t = NewControl(form, "Target", Bounds(100, 10, 80, 60));
    form->Watch(t);
    return t;
  };
  TTestControl* target = newTarget();
  form->Show();
  Settle();
  const win::POINT to = At(target, 20, 25);
  // The mouse is put over the target before any drag. BeginDrag(true) therefore finds it straight
  // away, and the "entered" line comes without a further move.
  Display->InjectMouseMove(to.x, to.y);
  Settle();
  using Log = std::vector<std::string>;
  const std::string entered = "over Target from Source 0", left = "over Target from Source 1";

  source->BeginDrag(true);
  Display->InjectKey(win::VK_ESCAPE);
  Settle();
  EXPECT_EQ(form->Log, (Log{entered, left, "end Source on nothing"})) << "Escape";

  form->Log.clear();
  form->Accepts = false;
  source->BeginDrag(true);
  // EndDrag(true) asks for a drop, but the target's last answer was no, so it ends like a
  // cancelled drag: the leave, and no target in the end event.
  source->EndDrag(true);
  EXPECT_EQ(form->Log, (Log{entered, left, "end Source on nothing"})) << "a release not taken";

  form->Log.clear();
  form->Accepts = true;
  source->BeginDrag(true);
  source->EndDrag(true);
  EXPECT_EQ(form->Log, (Log{entered, "drop Target from Source at 20,25", "end Source on Target"})) << "a drop";

  form->Log.clear();
  source->BeginDrag(true);
  // The leave has to go out while the target still has its name. The move and the release after it
  // go over the same place, where a kept pointer to the freed control would be used; the form
  // itself has no drag events, so it adds no line.
  target->Free();
  Display->InjectMouseMove(to.x + 1, to.y);
  Settle();
  source->EndDrag(true);
  EXPECT_EQ(form->Log, (Log{entered, left, "end Source on nothing"})) << "the target freed";

  // Another window taking the mouse (a popup menu's loop does) ends the
  // drag as Escape does: the leave, then the end with no target.
  form->Log.clear();
  target = newTarget();
  gui::TForm* taker = NewForm("Taker", {600, 100, 700, 200});
  taker->Show();
  Settle();
  source->BeginDrag(true);
  win::SetCapture(taker->Handle());
  Settle();
  EXPECT_FALSE(DragActive()) << "the mouse taken";
  // Ending the drag must not release the capture: by then it belongs to the other window, and
  // letting go of it would take the mouse from its new holder.
  EXPECT_EQ(win::GetCapture(), taker->Handle());
  win::ReleaseCapture();
  EXPECT_EQ(form->Log, (Log{entered, left, "end Source on nothing"})) << "the mouse taken";
  taker->Free();
  target->Free();
  Settle();

  form->Log.clear();
  newTarget();
  source->BeginDrag(true);
  // The end event still has to find the source's name, so the drag must be ended before the
  // control is taken apart. This step comes last, as there is no source left to drag afterwards.
  source->Free();
  EXPECT_EQ(form->Log, (Log{entered, left, "end Source on nothing"})) << "the source freed";
  EXPECT_FALSE(DragActive());
  EXPECT_EQ(win::GetCapture(), nullptr);
  form->Free();
}

// A control whose DragKind is dkDock drags to dock: OnStartDock when the
// drag starts (no object given yet: the framework makes one), no control is
// told of it on the way (there are no dock sites), and OnEndDock with no
// target when it is released or ended by Escape.
TEST_F(FrameworkTest, ADockDragFiresTheDockEvents) {
  auto* form = NewForm<TDropForm>("Main");
  TTestControl* source = NewControl(form, "Source", Bounds(10, 10, 50, 30));
  TTestControl* target = NewControl(form, "Target", Bounds(100, 10, 80, 60));
  source->SetDragKind(dkDock);
  source->SetDragMode(dmAutomatic);
  source->SetOnStartDock(TStartDockEvent(form, &TDropForm::StartDock));
  source->SetOnEndDock(TEndDragEvent(form, &TDropForm::EndDock));
  // The ordinary drag events are set as well, on the source and on the target, although none is
  // expected in the log: a dock drag must not fire them.
  source->SetOnEndDrag(TEndDragEvent(form, &TDropForm::End));
  form->Watch(target);
  form->Show();
  Settle();
  const win::POINT from = At(source, 5, 5), to = At(target, 20, 25);
  Display->InjectMouseMove(from.x, from.y);
  Display->InjectMouseDown(from.x, from.y);
  Display->InjectMouseMove(to.x, to.y);
  Settle();
  EXPECT_TRUE(source->Dragging());
  Display->InjectMouseUp(to.x, to.y);
  Settle();
  EXPECT_FALSE(source->Dragging());
  // With no dock site the position reported is 0,0 and not where the mouse was let go.
  const std::vector<std::string> expected{"start dock Source with none", "end dock Source on nothing at 0,0"};
  EXPECT_EQ(form->Log, expected);
  form->Log.clear();
  // Escape must give the very same two lines, this time for a drag begun by a call and not by a
  // press.
  source->BeginDrag(true);
  Display->InjectKey(win::VK_ESCAPE);
  Settle();
  EXPECT_EQ(form->Log, expected) << "Escape";
  form->Free();
}

class TActionForm : public TForm {
  RTL_DECLARE_CLASS(TActionForm, TForm)
 public:
  explicit TActionForm(rtl::TComponent* o) : TForm(o, CreateNew) {}
  int Executed = 0;
  void Execute(rtl::TObject*) { ++Executed; }
};
RTL_IMPLEMENT_CLASS(fwtest::TActionForm)

// A control that shows the application's hint, as a status bar does.
class THintTarget : public TTestControl {
  RTL_DECLARE_CLASS(THintTarget, TTestControl)
 public:
  explicit THintTarget(rtl::TComponent* o) : TTestControl(o) {}
  std::string Shown;
  // Takes the hint action alone. Returning true says that it has been dealt with and ends the
  // search for a control to handle it; other actions get the base class's answer.
  bool ExecuteAction(TBasicAction* Action) override {
    if (auto* h = dynamic_cast<THintAction*>(Action)) {
      Shown = h->Hint();
      return true;
    }
    return inherited::ExecuteAction(Action);
  }
};
RTL_IMPLEMENT_CLASS(fwtest::THintTarget)

TEST_F(FrameworkTest, ActionsDriveTheirControlsAndTheHintReachesAStatusControl) {
  auto* form = NewForm<TActionForm>("Main");
  auto* list = rtl::Create<TActionList>(form);
  auto* action = rtl::Create<TAction>(form);
  action->SetActionList(list);
  action->SetCaption("Tile");
  action->SetHint("Cut into tiles");
  action->SetOnExecute(rtl::TNotifyEvent(form, &TActionForm::Execute));
  TTestControl* button = NewControl(form, "Button", Bounds(10, 10, 60, 25));
  button->SetAction(action);
  EXPECT_EQ(button->Caption(), "Tile");
  EXPECT_EQ(button->Hint(), "Cut into tiles");
  // A caption that equals the action's comes from the action, so the control does not report it as
  // one to be stored.
  EXPECT_FALSE(button->IsCaptionStored());
  // Nothing is set on the button here: while it is linked, the action passes its changes on to it.
  action->SetCaption("Split");
  action->SetEnabled(false);
  EXPECT_EQ(button->Caption(), "Split");
  EXPECT_FALSE(button->Enabled());
  // The button follows the action, so without this it would still be disabled and the click below
  // would not execute anything.
  action->SetEnabled(true);
  auto* status = rtl::Create<THintTarget>(form);
  status->SetBoundsRect(Bounds(0, 200, 300, 20));
  status->SetParent(form);
  form->Show();
  Settle();
  Click(button);
  EXPECT_EQ(form->Executed, 1);
  Application->SetHint("Ready");
  EXPECT_EQ(status->Shown, "Ready");
  // The action's list and the application's handlers come first.
  struct TTake : rtl::TObject {
    int N = 0;
    void Take(TBasicAction*, bool& Handled) {
      ++N;
      Handled = true;
    }
  } take;
  list->SetOnExecute(TActionEvent(&take, &TTake::Take));
  action->Execute();
  // The list's handler runs and sets Handled, which stops the action before its own OnExecute: N
  // goes to 1, and Executed stays at the 1 from the click.
  EXPECT_EQ(take.N, 1);
  EXPECT_EQ(form->Executed, 1);
  // Freeing the action unlinks the control.
  action->Free();
  // The control must not keep a pointer to a freed action. The caption stays, since it had been
  // copied into the control.
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(button->Caption(), "Split");
  form->Free();
}

// A windowed control with a state of its own, tied to its action's Checked
// through a link derived from the windowed controls' one.
class TCheckLink : public TWinControlActionLink {
  RTL_DECLARE_CLASS(TCheckLink, TWinControlActionLink)
 public:
  bool IsCheckedLinked() override;
  void SetChecked(bool Value) override;
};

class TCheckControl : public TTestControl {
  RTL_DECLARE_CLASS(TCheckControl, TTestControl)
 public:
  explicit TCheckControl(rtl::TComponent* o) : TTestControl(o) {}
  bool Checked = false;

 protected:
  // The control's link is made from the class named here, so overriding this is enough to give
  // TCheckControl the link that knows its Checked.
  const rtl::TClassInfo* GetActionLinkClass() override { return &TCheckLink::StaticClass(); }
};

// The link counts only while the control's value equals the action's. A control whose value was
// changed on its own is thus no longer overwritten. Another kind of client gives null in the cast,
// and so false.
bool TCheckLink::IsCheckedLinked() {
  auto* check = dynamic_cast<TCheckControl*>(Client());
  return inherited::IsCheckedLinked() && check && check->Checked == static_cast<TCustomAction*>(FAction)->Checked();
}

// The test compares with the action's present value, so an action has to call this before it
// stores the new one. Going from false to true, both are still false here and the value is copied;
// with the action already true, the link would look broken. The cast needs no test of its own, as
// IsCheckedLinked has just made it.
void TCheckLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) static_cast<TCheckControl*>(Client())->Checked = Value;
}

}  // namespace
}  // namespace fwtest

RTL_IMPLEMENT_CLASS(fwtest::TCheckLink)
RTL_IMPLEMENT_CLASS(fwtest::TCheckControl)

namespace fwtest {
namespace {

TEST_F(FrameworkTest, WindowedControlsGetAWindowedActionLinkThatDerivedLinksBuildOn) {
  TForm* form = NewForm("Main");
  auto* action = rtl::Create<TAction>(form);
  action->SetCaption("Grid");
  TTestControl* windowed = NewControl(form, "Windowed", Bounds(10, 10, 60, 25));
  windowed->SetAction(action);
  auto* link = dynamic_cast<TWinControlActionLink*>(windowed->ActionLink());
  ASSERT_NE(nullptr, link);
  EXPECT_EQ(windowed, link->Client());
  EXPECT_EQ("Grid", windowed->Caption());

  auto* graphic = rtl::Create<TTestGraphic>(form);
  graphic->SetParent(form);
  graphic->SetAction(action);
  // Compares the exact class, where the cast above would also accept a derived one: a control
  // without a window gets the plain link.
  EXPECT_EQ(&TControlActionLink::StaticClass(), graphic->ActionLink()->ClassType());

  auto* check = rtl::Create<TCheckControl>(form);
  check->SetParent(form);
  check->SetAction(action);
  action->SetChecked(true);
  EXPECT_TRUE(check->Checked);
  action->SetHelpContext(12);
  // The derived link overrides only what concerns Checked, so the help context must still get
  // through to its control by the inherited way.
  EXPECT_EQ(12, check->HelpContext());
  EXPECT_EQ(12, windowed->HelpContext());
  form->Free();
}

// A client size, a bounds rectangle or a point is the caller's, any
// Integer. The size a client size makes is the one SetBounds makes of the
// frame plus the client size taken wide (a control's is within 0..32767),
// a rectangle's extents are taken wide too, and a point converted is the
// sum held at the limits of int.
TEST_F(FrameworkTest, ClientSizesRectanglesAndPointsAtTheLimitsOfIntAreHeldNotWrapped) {
  TForm* form = NewForm("Main");
  TTestControl* windowed = NewControl(form, "Windowed", Bounds(10, 20, 100, 50));
  auto* graphic = rtl::Create<TTestGraphic>(form);
  graphic->SetParent(form);
  graphic->SetBounds(30, 40, 60, 30);
  // Cuts a 64-bit sum back to the range of Integer. The sum has to be made in 64 bits before the
  // call, as an int sum would already have overflowed.
  const auto held = [](int64_t v) { return Integer(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // Both limits and their neighbours, a small negative, zero, an ordinary size, and 40000, which
  // fits an Integer but is more than a window can hold.
  const Integer values[] = {INT32_MIN, INT32_MIN + 1, -5, 0, 77, 40000, INT32_MAX - 1, INT32_MAX};
  const auto place = [](Integer v) { return std::clamp<Integer>(v, -win::MaxWindowExtent, win::MaxWindowExtent); };
  // Subtracts in 64 bits, since INT32_MAX less INT32_MIN does not fit in 32. An inverted rectangle
  // gives a negative extent, which becomes 0.
  const auto extent = [](Integer from, Integer to) {
    return Integer(std::clamp<int64_t>(int64_t(to) - from, 0, win::MaxWindowExtent));
  };
  // Goes through everything twice, first before the form is shown and then after, because sizes
  // have to be held the same way with and without a window on the screen.
  for (const bool shown : {false, true}) {
    if (shown) {
      form->Show();
      Settle();
    }
    for (TControl* c : std::initializer_list<TControl*>{form, windowed, graphic}) {
      const TRect start = c->BoundsRect();
      for (const Integer v : values) {
        SCOPED_TRACE(c->Name() + (shown ? " shown, " : ", ") + std::to_string(v));
        c->SetBoundsRect(start);
        // The frame is what the control has beyond its client area. It is measured after the
        // return to the starting bounds, because a size held at 0 or at the maximum would give a
        // wrong difference.
        const int64_t frameW = c->Width() - c->ClientWidth(), frameH = c->Height() - c->ClientHeight();
        c->SetBounds(start.left, start.top, held(frameW + v), held(frameH + v));
        const Integer w = c->Width(), h = c->Height();
        // The form is checked only for giving the same size both ways, below; a top-level window
        // can have size limits of its own, so this formula is not applied to it.
        if (c != form) {
          EXPECT_EQ(w, std::clamp<int64_t>(frameW + v, 0, win::MaxWindowExtent));
          EXPECT_EQ(h, std::clamp<int64_t>(frameH + v, 0, win::MaxWindowExtent));
        }
        c->SetBoundsRect(start);
        // Must lead to the size SetBounds gave above. For INT32_MAX the frame plus the client size
        // is beyond int: wrapped, it would be negative and end as 0, where the largest extent is
        // expected.
        c->SetClientWidth(v);
        c->SetClientHeight(v);
        EXPECT_EQ(c->Width(), w);
        EXPECT_EQ(c->Height(), h);
      }
      if (c != form) {
        // The whole range, the same inverted, and a mixed one. For the last, the left edge stays
        // at -5 while the top is held at 32767; the extents still come from the edges as given, 75
        // and 100, so the result is -5, 32767, 70, 32867.
        for (const TRect& r : {TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                               TRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, TRect{-5, 40000, 70, 40100}}) {
          c->SetBoundsRect(r);
          EXPECT_EQ((TRect{place(r.left), place(r.top), place(r.left) + extent(r.left, r.right),
                           place(r.top) + extent(r.top, r.bottom)}),
                    c->BoundsRect())
              << c->Name() << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
      }
      c->SetBoundsRect(start);
      if (!shown) continue;  // no origin on the screen yet
      // The control's origin on the screen is the offset for both conversions, added one way and
      // subtracted the other. With an origin right of zero, INT32_MAX goes over the limit in the
      // first and INT32_MIN under it in the second, and each must stay at its limit.
      const TPoint o = c->ClientToScreen({0, 0});
      for (const Integer v : values) {
        EXPECT_EQ(c->ClientToScreen({v, v}), (TPoint{held(int64_t(v) + o.x), held(int64_t(v) + o.y)})) << v;
        EXPECT_EQ(c->ScreenToClient({v, v}), (TPoint{held(int64_t(v) - o.x), held(int64_t(v) - o.y)})) << v;
      }
    }
  }
  form->Free();
}

// A hint's rectangle is the caller's: its extents are held within what a
// window holds (an inverted one is empty), and the window stays on the
// screen.
TEST_F(FrameworkTest, AHintWindowTakesRectanglesAtTheLimitsOfIntWithinAWindow) {
  auto* hint = rtl::Create<THintWindow>(Application);
  // The first two go over the limit in one direction each, the third is inverted. The fourth lies
  // far off the screen but is only 40 by 20, so its size must be kept even though its position
  // cannot be.
  const struct {
    TRect R;
    Integer Width, Height;
  } cases[] = {
      {{INT32_MIN, 0, INT32_MAX, 10}, win::MaxWindowExtent, 10},
      {{0, INT32_MIN, 10, INT32_MAX}, 10, win::MaxWindowExtent},
      {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, 0, 0},
      {{INT32_MIN, 5, INT32_MIN + 40, 25}, 40, 20},
      {{10, 20, 110, 45}, 100, 25},
  };
  // The same window takes each rectangle in turn, so a size left from the case before would show
  // as a failure.
  for (const auto& c : cases) {
    hint->ActivateHint(c.R, "tip");
    EXPECT_EQ(c.Width, hint->Width()) << c.R.left << "," << c.R.right;
    EXPECT_EQ(c.Height, hint->Height()) << c.R.top << "," << c.R.bottom;
    EXPECT_TRUE(hint->Left() >= 0 && hint->Top() >= 0) << hint->Left() << "," << hint->Top();
  }
  hint->Free();
}

}  // namespace
}  // namespace fwtest
