// The inner list box on the headless display: the incremental search on
// the virtual clock, which keys it consumes, the own scroll bars over the
// native ones, and keys handed to the container first.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace innerlisttest {

using namespace editors;

// A container that records the keys it is handed and may swallow one.
class TKeyContainer : public TcxContainer {
  RTL_DECLARE_CLASS(TKeyContainer, TcxContainer)
 public:
  using TcxContainer::TcxContainer;
  std::string Keys;
  char Swallow = 0;

  std::vector<TPoint> Presses;
  bool InnerFlag = false;
  int Clicks = 0;
  void Click() override {
    ++Clicks;
    TcxContainer::Click();
  }

 protected:
  void KeyPress(char& Key) override {
    Keys += Key;
    if (Key == Swallow) Key = 0;
  }
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override {
    Presses.push_back({X, Y});
    InnerFlag = InnerControlMouseDown();
    TcxContainer::MouseDown(Button, Shift, X, Y);
  }
};
RTL_IMPLEMENT_CLASS(innerlisttest::TKeyContainer)

class InnerListBoxTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("ListForm", {100, 100, 400, 400});
    List = rtl::Create<TcxCustomInnerListBox>(Form);
    List->SetBounds(10, 10, 150, 200);
    List->SetParent(Form);
    for (const char* item : {"Alpha", "Alto", "Beta", "Bravo", "Charlie"}) List->Items()->Add(item);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    FoundationTest::TearDown();
  }
  // A typed character after Pause milliseconds.
  void Type(char C, win::DWORD Pause = 50) {
    Display->AdvanceClock(Pause);
    win::SendMessageA(List->Handle(), win::WM_CHAR, win::WPARAM(win::BYTE(C)), 0);
  }
  gui::TForm* Form = nullptr;
  TcxCustomInnerListBox* List = nullptr;
};

TEST_F(InnerListBoxTest, SearchOnTheVirtualClock) {
  const struct {
    char Key;
    win::DWORD Pause;
    const char* Search;
    rtl::Integer Index;
  } kSteps[] = {
      {'b', 50, "b", 2},     // first item beginning with b, letter case ignored
      {'r', 499, "br", 3},   // within the delay: the search grows
      {'c', 500, "c", 4},    // after 500 ms a new search starts
      {'z', 50, "cz", 4},    // no match: the selection stays
      {8, 50, "c", 4},       // Backspace takes the last character back
      {8, 50, "", 0},        // an empty search selects the first item
      {8, 50, "", 0},        // Backspace on an empty search removes nothing, still item 0
      {'A', 50, "A", 0},
      {'l', 50, "Al", 0},
      {'t', 50, "Alt", 1},
  };
  for (const auto& s : kSteps) {
    Type(s.Key, s.Pause);
    EXPECT_EQ(List->SearchText(), s.Search) << int(s.Key);
    EXPECT_EQ(List->ItemIndex(), s.Index) << int(s.Key);
  }
}

TEST_F(InnerListBoxTest, WhichKeysTheSearchConsumes) {
  const struct {
    char Key;
    bool Consumed;
  } kCases[] = {{'a', true}, {'q', true}, {8, false}, {13, false}, {27, false}};
  for (const auto& c : kCases) {
    char key = c.Key;
    Display->AdvanceClock(600);
    List->AutoCompleteKey(key);
    EXPECT_EQ(key == 0, c.Consumed) << int(c.Key);
  }
  // Without AutoComplete nothing is searched and the key is left alone.
  List->SetItemIndex(3);
  List->SetAutoComplete(false);
  char key = 'b';
  Display->AdvanceClock(600);
  List->AutoCompleteKey(key);
  EXPECT_EQ(key, 'b');
  EXPECT_EQ(List->ItemIndex(), 3);
}

TEST_F(InnerListBoxTest, ContainerHearsKeysFirst) {
  auto* container = rtl::Create<TKeyContainer>(Form);
  container->SetBounds(200, 10, 80, 80);
  container->SetParent(Form);
  List->SetContainer(container);
  container->Swallow = 'b';
  Type('b', 600);
  Type('c', 600);
  Type(9, 600);  // Tab never reaches the container
  EXPECT_EQ(container->Keys, "bc");
  EXPECT_EQ(List->ItemIndex(), 4) << "b was swallowed, c searched";
  EXPECT_EQ(List->GetControlContainer(), container);
  EXPECT_EQ(List->GetControl(), List);
  // Asked for by its interface, as a container's users ask for it.
  {
    rtl::IPtr<IcxContainerInnerControl> inner;
    ASSERT_TRUE(rtl::Supports(static_cast<rtl::TObject*>(List), inner));
    EXPECT_EQ(inner->GetControl(), List);
    EXPECT_EQ(inner->GetControlContainer(), container);
  }
  List->SetContainer(nullptr);
}

TEST_F(InnerListBoxTest, ContainerHearsMouseClicksAndDialogCodes) {
  const win::LRESULT alone = win::SendMessageA(List->Handle(), win::WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(alone & win::DLGC_WANTTAB, 0);
  auto* container = rtl::Create<TKeyContainer>(Form);
  container->SetBounds(200, 10, 80, 80);
  container->SetParent(Form);
  List->SetContainer(container);
  rtl::TFinally unhook([&] { List->SetContainer(nullptr); });
  const win::LRESULT code = win::SendMessageA(List->Handle(), win::WM_GETDLGCODE, 0, 0);
  EXPECT_NE(code & win::DLGC_WANTCHARS, 0);
  EXPECT_NE(code & win::DLGC_WANTTAB, 0);

  const TRect item = List->ItemRect(2);
  Click(List, 5, item.top + 2);
  ASSERT_EQ(container->Presses.size(), 1u);
  // In the container's coordinates, flagged as coming from the inner control.
  EXPECT_EQ(container->Presses[0], (TPoint{List->Left() + 5, List->Top() + item.top + 2}));
  EXPECT_TRUE(container->InnerFlag);
  EXPECT_FALSE(container->InnerControlMouseDown());
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(container->Clicks, 1);
}

// A container other than the list's owner may be freed first: the list
// forgets it, and its keys, clicks, focus and dialog codes reach nothing
// freed. A list freed first leaves the container nothing to tell.
TEST_F(InnerListBoxTest, AContainerFreedBeforeTheListIsForgotten) {
  auto* container = rtl::Create<TKeyContainer>(Form);
  container->SetBounds(200, 10, 80, 80);
  container->SetParent(Form);
  auto* other = rtl::Create<TcxCustomInnerListBox>(Form);
  other->SetContainer(container);
  other->Free();
  List->SetContainer(container);
  container->Free();
  EXPECT_EQ(List->Container(), nullptr);
  EXPECT_EQ(List->GetControlContainer(), nullptr);
  EXPECT_EQ(win::SendMessageA(List->Handle(), win::WM_GETDLGCODE, 0, 0) & win::DLGC_WANTTAB, 0);
  Type('b', 600);
  EXPECT_EQ(List->ItemIndex(), 2) << "searched by the list alone";
  Click(List, 5, List->ItemRect(3).top + 2);
  EXPECT_EQ(List->ItemIndex(), 3);
  List->SetFocus();
  Settle();
  EXPECT_EQ(List->GetPopupMenu(), nullptr);
}

// The container's or the list's user handler may free the container, and
// the list it owns with it: a press (also one that would start the
// container's automatic drag), a release, a move, a double click on the
// list, the mouse leaving it. The list touches neither afterwards. A draw
// message without its record draws nothing.
TEST_F(InnerListBoxTest, AContainerFreedByItsHandlerIsLeftAlone) {
  struct TKiller : rtl::TObject {
    gui::TControl* Victim = nullptr;
    bool Freed = false;
    void Kill() {
      if (Freed) return;
      Freed = true;
      Victim->Free();
    }
    void Mouse(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { Kill(); }
    void Move(rtl::TObject*, gui::TShiftState, rtl::Integer, rtl::Integer) { Kill(); }
    void Notify(rtl::TObject*) { Kill(); }
  };
  using TArm = std::function<void(TcxContainer*, TcxCustomInnerListBox*, TKiller*)>;
  const std::pair<const char*, TArm> cases[] = {
      {"container's mouse down",
       [](TcxContainer* c, TcxCustomInnerListBox*, TKiller* k) { c->SetOnMouseDown(gui::TMouseEvent(k, &TKiller::Mouse)); }},
      {"mouse down with automatic drag",
       [](TcxContainer* c, TcxCustomInnerListBox*, TKiller* k) {
         c->SetDragMode(gui::dmAutomatic);
         c->SetOnMouseDown(gui::TMouseEvent(k, &TKiller::Mouse));
       }},
      {"container's mouse up",
       [](TcxContainer* c, TcxCustomInnerListBox*, TKiller* k) { c->SetOnMouseUp(gui::TMouseEvent(k, &TKiller::Mouse)); }},
      {"container's mouse move",
       [](TcxContainer* c, TcxCustomInnerListBox*, TKiller* k) { c->SetOnMouseMove(gui::TMouseMoveEvent(k, &TKiller::Move)); }},
      {"list's double click",
       [](TcxContainer*, TcxCustomInnerListBox* l, TKiller* k) { l->SetOnDblClick(rtl::TNotifyEvent(k, &TKiller::Notify)); }},
      {"list's mouse leave",
       [](TcxContainer*, TcxCustomInnerListBox* l, TKiller* k) { l->SetOnMouseLeave(rtl::TNotifyEvent(k, &TKiller::Notify)); }},
  };
  for (const auto& [name, arm] : cases) {
    SCOPED_TRACE(name);
    auto* container = rtl::Create<TcxContainer>(Form);
    container->SetBounds(200, 10, 90, 120);
    container->SetParent(Form);
    auto* list = rtl::Create<TcxCustomInnerListBox>(container);
    list->SetBounds(2, 2, 80, 100);
    list->SetParent(container);
    for (const char* item : {"One", "Two"}) list->Items()->Add(item);
    list->SetContainer(container);
    Settle();
    EXPECT_EQ(win::SendMessageA(list->Handle(), win::CN_DRAWITEM, 0, 0), 0);
    TKiller killer;
    killer.Victim = container;
    arm(container, list, &killer);
    const win::HWND wnd = list->Handle();
    const win::POINT p = At(list, 5, 5);
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectClick(p.x, p.y);
    Display->InjectClick(p.x, p.y);
    Display->InjectMouseMove(p.x + 1, p.y);
    const win::POINT away = At(List, 5, 5);
    Display->InjectMouseMove(away.x, away.y);
    Settle();
    EXPECT_TRUE(killer.Freed);
    EXPECT_FALSE(win::IsWindow(wnd));
    if (!killer.Freed) container->Free();
  }
}

TEST_F(InnerListBoxTest, OwnBarsCoverTheNativeOnes) {
  // Five items fit: no native bar, both own bars hidden with zero bounds.
  List->UpdateScrollBars();
  for (TcxScrollBar* bar : {List->HScrollBar(), List->VScrollBar()}) {
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(bar->BoundsRect(), (TRect{0, 0, 0, 0}));
  }
  TRect corner;
  List->ScrollCornerRect(corner);
  EXPECT_EQ(corner, (TRect{0, 0, 0, 0}));

  for (int i = 0; i < 45; ++i) List->Items()->Add("Item " + std::to_string(i));
  Settle();
  TcxScrollBar* bar = List->VScrollBar();
  ASSERT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Parent(), Form);
  win::SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(CallGetScrollBarInfo(List->Handle(), win::OBJID_VSCROLL, info));
  const TPoint topLeft = Form->ScreenToClient({info.rcScrollBar.left, info.rcScrollBar.top});
  EXPECT_EQ(bar->BoundsRect(), (TRect{topLeft.x, topLeft.y, topLeft.x + info.rcScrollBar.right - info.rcScrollBar.left,
                                      topLeft.y + info.rcScrollBar.bottom - info.rcScrollBar.top}));
  // The values are the native bar's, the page no larger than the range.
  win::SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = win::SIF_ALL;
  win::GetScrollInfo(List->Handle(), win::SB_VERT, &si);
  EXPECT_EQ(bar->Min(), si.nMin);
  EXPECT_EQ(bar->Max(), List->Items()->Count() - 1);
  EXPECT_EQ(bar->Max(), si.nMax);
  EXPECT_EQ(bar->PageSize(), rtl::Integer(si.nPage));
  EXPECT_EQ(bar->Position(), si.nPos);
  EXPECT_FALSE(List->HScrollBar()->Visible());

  // Scrolling the own bar scrolls the list, and the list's moves the bar.
  bar->Scroll(gui::scPageDown);
  Settle();
  EXPECT_GT(List->TopIndex(), 0);
  EXPECT_EQ(bar->Position(), List->TopIndex());
  bar->Scroll(gui::scLineDown);
  EXPECT_EQ(bar->Position(), List->TopIndex());
  List->SetTopIndex(20);
  EXPECT_EQ(bar->Position(), 20);
  // Dragging the own bar's thumb scrolls the list as it goes.
  List->SetTopIndex(0);
  int thumbY = -1;
  for (int y = 0; y < bar->Height() && thumbY < 0; ++y)
    if (bar->HitTest({bar->Width() / 2, y}) == sbpThumb) thumbY = y + 2;
  ASSERT_GE(thumbY, 0);
  const TPoint from = bar->ClientToScreen({bar->Width() / 2, thumbY});
  Display->InjectMouseDown(from.x, from.y);
  Settle();
  Display->InjectMouseMove(from.x, from.y + 40);
  Settle();
  EXPECT_GT(List->TopIndex(), 0);
  EXPECT_EQ(List->TopIndex(), bar->Position());
  Display->InjectMouseUp(from.x, from.y + 40);
  Settle();
  EXPECT_GT(List->TopIndex(), 0);

  // Both bars: the square between them is the button face.
  win::SendMessageA(List->Handle(), win::LB_SETHORIZONTALEXTENT, 600, 0);
  Settle();
  ASSERT_TRUE(List->HScrollBar()->Visible());
  EXPECT_EQ(List->HScrollBar()->Parent(), Form);
  List->ScrollCornerRect(corner);
  ASSERT_FALSE(win::IsRectEmpty(&corner));
  EXPECT_EQ(corner.left, List->VScrollBar()->Left() - List->Left());
  EXPECT_EQ(corner.top, List->HScrollBar()->Top() - List->Top());
  EXPECT_EQ(corner.right - corner.left, List->VScrollBar()->Width());
  EXPECT_EQ(corner.bottom - corner.top, List->HScrollBar()->Height());
  {
    fdtest::TSysColorScope colors;
    colors.Set(win::COLOR_BTNFACE, win::RGB(10, 200, 30));
    win::RedrawWindow(List->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    win::HDC dc = win::GetWindowDC(List->Handle());
    EXPECT_EQ(win::GetPixel(dc, corner.left + 2, corner.top + 2), win::RGB(10, 200, 30));
    win::ReleaseDC(List->Handle(), dc);
  }

  // Redraw locked: the bars stay as they are until it is on again.
  win::SendMessageA(List->Handle(), win::WM_SETREDRAW, 0, 0);
  List->Items()->Clear();
  EXPECT_TRUE(bar->Visible());
  win::SendMessageA(List->Handle(), win::WM_SETREDRAW, 1, 0);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(bar->BoundsRect(), (TRect{0, 0, 0, 0}));
}

// A wheel handler of the container, told first, may take the wheel from
// the list, which else goes on up its parents; the list's context menu is
// the container's.
class TWheelTaker : public rtl::TObject {
 public:
  bool Take = false;
  int Heard = 0;
  void Wheel(rtl::TObject*, gui::TShiftState, rtl::Integer, TPoint, bool& Handled) {
    ++Heard;
    Handled = Take;
  }
};

TEST_F(InnerListBoxTest, TheContainerHearsTheWheelFirstAndLendsItsMenu) {
  auto* container = rtl::Create<TKeyContainer>(Form);
  container->SetBounds(200, 10, 80, 80);
  container->SetParent(Form);
  List->SetContainer(container);
  rtl::TFinally unhook([&] { List->SetContainer(nullptr); });
  TWheelTaker byContainer, byForm;
  container->SetOnMouseWheel(gui::TMouseWheelEvent(&byContainer, &TWheelTaker::Wheel));
  Form->SetOnMouseWheel(gui::TMouseWheelEvent(&byForm, &TWheelTaker::Wheel));
  rtl::TFinally unheard([&] { Form->SetOnMouseWheel(nullptr); });
  const TPoint at = List->ClientToScreen({5, 5});
  const auto wheel = [&] {
    win::SendMessageA(List->Handle(), win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, win::WORD(short(-120))),
                      win::MAKELPARAM(win::WORD(at.x), win::WORD(at.y)));
    Settle();
  };
  byContainer.Take = true;
  wheel();
  EXPECT_EQ(byContainer.Heard, 1);
  EXPECT_EQ(byForm.Heard, 0);
  byContainer.Take = false;
  wheel();
  EXPECT_EQ(byContainer.Heard, 2);
  EXPECT_EQ(byForm.Heard, 1);
  // Without the container the list's parent hears it straight away.
  List->SetContainer(nullptr);
  wheel();
  EXPECT_EQ(byContainer.Heard, 2);
  EXPECT_EQ(byForm.Heard, 2);
  List->SetContainer(container);

  auto* menu = rtl::Create<gui::TPopupMenu>(Form);
  EXPECT_EQ(List->GetPopupMenu(), nullptr);
  container->SetPopupMenu(menu);
  EXPECT_EQ(List->GetPopupMenu(), menu);
  List->SetContainer(nullptr);
  EXPECT_EQ(List->GetPopupMenu(), nullptr);
}

// The own horizontal bar scrolls the list sideways by every code, and
// shows where the list is.
TEST_F(InnerListBoxTest, TheOwnHorizontalBarScrollsTheListSideways) {
  win::SendMessageA(List->Handle(), win::LB_SETHORIZONTALEXTENT, 600, 0);
  Settle();
  TcxScrollBar* bar = List->HScrollBar();
  ASSERT_TRUE(bar->Visible());
  ASSERT_EQ(win::GetScrollPos(List->Handle(), win::SB_HORZ), 0);
  const auto at = [&] { return win::GetScrollPos(List->Handle(), win::SB_HORZ); };
  bar->Scroll(gui::scPageDown);
  Settle();
  const int page = at();
  EXPECT_GT(page, 0);
  EXPECT_EQ(bar->Position(), page);
  bar->Scroll(gui::scLineDown);
  Settle();
  EXPECT_GT(at(), page);
  EXPECT_EQ(bar->Position(), at());
  bar->Scroll(gui::scBottom);
  Settle();
  EXPECT_GT(at(), page);
  EXPECT_EQ(bar->Position(), at());
  bar->Scroll(gui::scLineUp);
  Settle();
  EXPECT_EQ(bar->Position(), at());
  bar->Scroll(gui::scTop);
  Settle();
  EXPECT_EQ(at(), 0);
  EXPECT_EQ(bar->Position(), 0);
  // The vertical position is left alone.
  EXPECT_EQ(List->TopIndex(), 0);
}

TEST_F(InnerListBoxTest, BarsGoWithTheListWhileUnparented) {
  // Made and freed without a parent: the bars are the list's own to free.
  auto* list = rtl::Create<TcxCustomInnerListBox>(nullptr);
  EXPECT_EQ(list->AutoCompleteDelay(), 500u);
  EXPECT_EQ(list->BorderStyle(), gui::bsNone);
  EXPECT_FALSE(list->HScrollBar()->Visible());
  EXPECT_EQ(list->HScrollBar()->LookAndFeel()->Master(), list->LookAndFeel());
  EXPECT_EQ(list->VScrollBar()->LookAndFeel()->Master(), list->LookAndFeel());
  list->Free();
  // A bar freed elsewhere is forgotten.
  List->HScrollBar()->Free();
  EXPECT_EQ(List->HScrollBar(), nullptr);
  List->UpdateScrollBars();
}

}  // namespace innerlisttest
