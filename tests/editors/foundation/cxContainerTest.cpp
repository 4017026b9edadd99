// The container on the headless display: its frame over a table of border
// style, state and look-and-feel kind as the screen shows it, with the
// window region leaving a transparent border's outer ring and the shadow's
// corners to the parent; hot tracking; Tab and Ctrl+Tab; keys passed to an
// inner native edit; an inner list box's native bars mirrored by the
// container's own; and what a refresh invalidates.
#include <gtest/gtest.h>

#include <functional>

#include "editors/foundation/cxContainer.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// A native edit that answers 42 to a key release and tells its container
// when it gains or loses the focus, as the suite's inner controls do.
class TAnsweringEdit : public gui::TEdit {
  RTL_DECLARE_CLASS(TAnsweringEdit, gui::TEdit)
 public:
  using gui::TEdit::TEdit;
  void WndProc(win::TMessage& Message) override {
    inherited::WndProc(Message);
    if (Message.Msg == win::WM_KEYUP) Message.Result = 42;
    if (Message.Msg == win::WM_SETFOCUS || Message.Msg == win::WM_KILLFOCUS)
      if (auto* container = dynamic_cast<editors::TcxContainer*>(Parent())) container->FocusChanged();
  }
};

// A container framing a native edit.
class TEditContainer : public editors::TcxContainer {
  RTL_DECLARE_CLASS(TEditContainer, editors::TcxContainer)
 public:
  explicit TEditContainer(rtl::TComponent* AOwner) : editors::TcxContainer(AOwner) {}
  gui::TEdit* Edit = nullptr;

 protected:
  void Construct() override {
    inherited::Construct();
    Edit = rtl::Create<TAnsweringEdit>(this);
    Edit->SetAutoSize(false);
    Edit->SetParent(this);
    SetFramedControl(Edit);
  }
};

// A container framing a native list box, whose bars it shows as its own.
class TListContainer : public editors::TcxContainer {
  RTL_DECLARE_CLASS(TListContainer, editors::TcxContainer)
 public:
  explicit TListContainer(rtl::TComponent* AOwner) : editors::TcxContainer(AOwner) {}
  gui::TListBox* List = nullptr;

 protected:
  void Construct() override {
    inherited::Construct();
    List = rtl::Create<gui::TListBox>(this);
    List->SetParent(this);
    SetFramedControl(List);
  }
  bool HasScrollBars() override { return true; }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TAnsweringEdit)
RTL_IMPLEMENT_CLASS(fdtest::TEditContainer)
RTL_IMPLEMENT_CLASS(fdtest::TListContainer)

namespace {

using namespace editors;

class ContainerTest : public fdtest::DistinctColoursTest {
 protected:
  void SetUp() override {
    DistinctColoursTest::SetUp();
    FForm = NewForm("ContainerForm", {100, 100, 400, 300});
    FForm->SetColor(TColor(fdtest::kSentinel));  // what shows where the containers leave the parent
    FForm->Show();
    Settle();
  }
  void TearDown() override {
    Display->InjectMouseMove(1270, 1010);
    Settle();
    FForm->Free();
    DistinctColoursTest::TearDown();
  }

  template <class T = TcxContainer>
  T* NewContainer(const char* Name, TRect Bounds) {
    auto* c = rtl::Create<T>(FForm);
    c->SetName(Name);
    c->SetBoundsRect(Bounds);
    c->SetParent(FForm);
    return c;
  }
  // Everything pending painted, then the control's pixels as the screen
  // shows them.
  std::unique_ptr<fdtest::TPixelBitmap> Shot(gui::TControl* c) {
    Settle();
    win::RedrawWindow(FForm->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    const std::vector<uint32_t> screen = Display->ReadScreen();
    auto bmp = std::make_unique<fdtest::TPixelBitmap>(c->Width(), c->Height());
    for (int y = 0; y < c->Height(); ++y)
      for (int x = 0; x < c->Width(); ++x) {
        const win::POINT p = At(c, x, y);
        const uint32_t v = screen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)];
        bmp->Canvas()->SetPixel(x, y, TColor((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF)));
      }
    return bmp;
  }
  static TRect RegionBox(gui::TWinControl* c) {
    win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
    TRect box{-1, -1, -1, -1};
    if (win::GetWindowRgn(c->Handle(), r) != win::ERROR) win::GetRgnBox(r, &box);
    win::DeleteObject(r);
    return box;
  }
  static bool InRegion(gui::TWinControl* c, int X, int Y) {
    win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
    const bool in = win::GetWindowRgn(c->Handle(), r) != win::ERROR && win::PtInRegion(r, X, Y);
    win::DeleteObject(r);
    return in;
  }
  void Hover(gui::TControl* c, int X, int Y) {
    const win::POINT p = At(c, X, Y);
    Display->InjectMouseMove(p.x, p.y);
    Settle();
  }

  gui::TForm* FForm = nullptr;
};

enum TState { Normal, Focused, Hot, Disabled };

TEST_F(ContainerTest, FramesOverBorderStylesStatesAndKinds) {
  std::map<char, TColor> legend = fdtest::SystemLegend();
  legend['O'] = Office11SelectedBorderColor;
  const std::vector<std::string> single = {"........", ".MMMMMM.", ".MWWWWM.", ".MWWWWM.", ".MMMMMM.", "........"},
                                 thick = {"MMMMMMMM", "MMMMMMMM", "MMWWWWMM", "MMWWWWMM", "MMMMMMMM", "MMMMMMMM"},
                                 flat = {"SSSSSSSH", "SFFFFFFH", "SFWWWWFH", "SFWWWWFH", "SFFFFFFH", "HHHHHHHH"},
                                 threeD = {"SSSSSSSH", "SDDDDDLH", "SDWWWWLH", "SDWWWWLH", "SLLLLLLH", "HHHHHHHH"};
  const auto ring = [](char Line, char Inside) {
    const std::string l(6, Line), in = std::string(1, Line) + std::string(4, Inside) + Line;
    return std::vector<std::string>{"........",      "." + l + ".", "." + in + ".",
                                    "." + in + ".", "." + l + ".", "........"};
  };
  const TRect inner{1, 1, 7, 5}, whole{0, 0, 8, 6};
  const struct {
    const char* Name;
    std::function<void(TcxContainerStyle*)> Setup;
    TState State;
    std::vector<std::string> Map;
    TRect Region;
  } cases[] = {
      {"single", [](auto* s) { s->SetBorderStyle(cbsSingle); }, Normal, single, inner},
      {"single disabled", [](auto* s) { s->SetBorderStyle(cbsSingle); }, Disabled, ring('S', 'F'), inner},
      // A hot-tracked single border thickens while focused or hot.
      {"single focused", [](auto* s) { s->SetBorderStyle(cbsSingle); }, Focused, thick, whole},
      {"single hot", [](auto* s) { s->SetBorderStyle(cbsSingle); }, Hot, thick, whole},
      {"single focused, no hot tracking",
       [](auto* s) {
         s->SetBorderStyle(cbsSingle);
         s->SetHotTrack(false);
       },
       Focused, single, inner},
      {"thick", [](auto* s) { s->SetBorderStyle(cbsThick); }, Normal, thick, whole},
      {"flat", [](auto* s) { s->SetBorderStyle(cbsFlat); }, Normal, flat, whole},
      {"flat focused", [](auto* s) { s->SetBorderStyle(cbsFlat); }, Focused, threeD, whole},
      {"3D", [](auto* s) { s->SetBorderStyle(cbs3D); }, Normal, threeD, whole},
      {"single, no transparent border",
       [](auto* s) {
         s->SetBorderStyle(cbsSingle);
         s->SetTransparentBorder(false);
       },
       Normal, {"MMMMMMMM", "MWWWWWWM", "MWWWWWWM", "MWWWWWWM", "MWWWWWWM", "MMMMMMMM"}, whole},
      // The look and feel's kinds: ultra-flat (the root's) and Office11
      // draw single lines, lit while focused or hot; flat and standard draw
      // their edges.
      {"ultra-flat", [](auto*) {}, Normal, ring('S', 'W'), inner},
      {"ultra-flat focused", [](auto*) {}, Focused, ring('R', 'W'), inner},
      {"ultra-flat hot", [](auto*) {}, Hot, ring('R', 'W'), inner},
      {"ultra-flat hot, no hot tracking", [](auto* s) { s->SetHotTrack(false); }, Hot, ring('S', 'W'), inner},
      {"ultra-flat disabled", [](auto*) {}, Disabled, ring('S', 'F'), inner},
      {"Office11", [](auto* s) { s->LookAndFeel()->SetKind(lfOffice11); }, Normal, ring('S', 'W'), inner},
      {"Office11 focused", [](auto* s) { s->LookAndFeel()->SetKind(lfOffice11); }, Focused, ring('O', 'W'), inner},
      {"flat kind", [](auto* s) { s->LookAndFeel()->SetKind(lfFlat); }, Normal, flat, whole},
      {"standard kind", [](auto* s) { s->LookAndFeel()->SetKind(lfStandard); }, Normal, threeD, whole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TcxContainer* box = NewContainer("Box", {10, 10, 18, 16});
    c.Setup(box->Style());
    switch (c.State) {
      case Focused: box->SetFocus(); break;
      case Hot: Hover(box, 3, 3); break;
      case Disabled: box->SetEnabled(false); break;
      default: break;
    }
    auto shot = Shot(box);
    fdtest::ExpectMap(*shot, 0, 0, c.Map, legend, c.Name);
    EXPECT_EQ(RegionBox(box), c.Region);
    Display->InjectMouseMove(1270, 1010);
    box->Free();
    Settle();
  }
}

TEST_F(ContainerTest, AShadowKeepsItsBandsAndLeavesTheirOuterCornersToTheParent) {
  TcxContainer* box = NewContainer("Shadowed", {10, 10, 30, 22});
  box->Style()->SetBorderStyle(cbsSingle);
  box->Style()->SetShadow(true);
  TRect extents;
  box->BorderExtents(extents);
  EXPECT_EQ(extents, (TRect{2, 2, 5, 5}));
  TRect content;
  box->CalcContentRect(content);
  EXPECT_EQ(content, (TRect{1, 1, 16, 8}));
  auto shot = Shot(box);
  fdtest::ExpectMap(*shot, 0, 0,
                    {"....................", ".MMMMMMMMMMMMMMM....", ".MWWWWWWWWWWWWWM....", ".MWWWWWWWWWWWWWM....",
                     ".MWWWWWWWWWWWWWMSSS.", ".MWWWWWWWWWWWWWMSSS.", ".MWWWWWWWWWWWWWMSSS.", ".MMMMMMMMMMMMMMMSSS.",
                     "....SSSSSSSSSSSSSSS.", "....SSSSSSSSSSSSSSS.", "....SSSSSSSSSSSSSSS.", "...................."},
                    fdtest::SystemLegend());
  for (int x = 16; x < 19; ++x)
    for (int y = 1; y < 4; ++y) EXPECT_FALSE(InRegion(box, x, y)) << x << "," << y;
  for (int x = 1; x < 4; ++x)
    for (int y = 8; y < 11; ++y) EXPECT_FALSE(InRegion(box, x, y)) << x << "," << y;
  EXPECT_TRUE(InRegion(box, 18, 10));
  EXPECT_TRUE(InRegion(box, 1, 1));
}

TEST_F(ContainerTest, ItsLookAndFeelIsItsStyles) {
  auto* box = rtl::Create<TcxContainer>(FForm);
  rtl::IPtr<IcxLookAndFeelHost> host;
  ASSERT_TRUE(rtl::Supports(static_cast<rtl::TObject*>(box), host));
  EXPECT_EQ(host->GetLookAndFeel(), box->Style()->LookAndFeel());
}

TEST_F(ContainerTest, HotTrackingFollowsTheMouse) {
  TcxContainer* box = NewContainer("Hot", {10, 10, 60, 31});
  Hover(box, 20, 10);
  EXPECT_TRUE(box->ViewState().Contains(cvsHot));
  EXPECT_EQ(box->ViewInfo()->LineColor, gui::clHighlight);
  EXPECT_TRUE(IsMouseTracked(box));
  // The ring inside the transparent one is not hot.
  Hover(box, 0, 10);
  EXPECT_FALSE(box->ViewState().Contains(cvsHot));
  Hover(box, 20, 10);
  // Gone once the tracking timer has seen the mouse leave.
  Display->InjectMouseMove(1270, 1010);
  Display->AdvanceClock(20);
  Settle();
  EXPECT_FALSE(box->ViewState().Contains(cvsHot));
  EXPECT_EQ(box->ViewInfo()->LineColor, gui::clBtnShadow);
  EXPECT_FALSE(IsMouseTracked(box));
  // A key held: not hot.
  Display->InjectKeyDown(win::VK_SHIFT);
  Hover(box, 20, 10);
  EXPECT_FALSE(box->ViewState().Contains(cvsHot));
  Display->InjectKeyUp(win::VK_SHIFT);
  // Focused shows the focused style even under the mouse.
  Hover(box, 21, 10);
  box->SetFocus();
  Settle();
  EXPECT_TRUE(box->ViewState().Contains(cvsFocused));
  EXPECT_EQ(box->ActiveStyle(), box->Styles()->FocusedStyle());
}

TEST_F(ContainerTest, TabMovesToTheNextControlAndCtrlTabDoesNot) {
  TcxContainer* box = NewContainer("First", {10, 10, 60, 31});
  gui::TWinControl* next = NewControl(FForm, "Next", {10, 40, 60, 60});
  box->SetFocus();
  Settle();
  ASSERT_TRUE(box->Focused());
  Display->InjectKeyDown(win::VK_CONTROL);
  Display->InjectKey(win::VK_TAB);
  Display->InjectKeyUp(win::VK_CONTROL);
  Settle();
  EXPECT_TRUE(box->Focused());
  Display->InjectKey(win::VK_TAB);
  Settle();
  EXPECT_FALSE(box->Focused());
  EXPECT_TRUE(next->Focused());
  EXPECT_FALSE(box->ViewState().Contains(cvsFocused));
}

TEST_F(ContainerTest, KeysSentToTheContainerReachItsInnerEdit) {
  auto* box = NewContainer<fdtest::TEditContainer>("Edit", {10, 10, 110, 31});
  Settle();
  // The edit fills the area inside the transparent ring and the line.
  EXPECT_EQ(box->Edit->BoundsRect(), (TRect{2, 2, 98, 19}));
  EXPECT_EQ(box->ViewInfo()->ClientArea, (TRect{2, 2, 98, 19}));
  win::SendMessageA(box->Handle(), win::WM_CHAR, 'x', 0);
  win::SendMessageA(box->Handle(), win::WM_CHAR, 'y', 0);
  EXPECT_EQ(box->Edit->Text(), "xy");
  EXPECT_EQ(win::SendMessageA(box->Handle(), win::WM_KEYUP, win::VK_END, 0), 42);
  // Focusing the container focuses the edit; Tab then leaves both.
  gui::TWinControl* next = NewControl(FForm, "Next", {10, 40, 60, 60});
  box->SetFocus();
  Settle();
  EXPECT_TRUE(box->Edit->Focused());
  EXPECT_TRUE(box->Focused());
  EXPECT_TRUE(box->ViewState().Contains(cvsFocused));
  Display->InjectKey(win::VK_TAB);
  Settle();
  EXPECT_TRUE(next->Focused());
  EXPECT_FALSE(box->Focused());
  EXPECT_FALSE(box->ViewState().Contains(cvsFocused));
}

TEST_F(ContainerTest, AnInnerListBoxsBarsAreMirroredByItsOwn) {
  auto* box = NewContainer<fdtest::TListContainer>("List", {10, 10, 130, 110});
  for (int i = 0; i < 50; ++i) box->List->Items()->Add("Item " + std::to_string(i));
  box->List->SetTopIndex(7);
  win::PostMessageA(box->Handle(), CXM_SYNCSCROLLBARS, 0, 0);
  Settle();
  win::SCROLLINFO native;
  native.fMask = win::SIF_ALL;
  ASSERT_TRUE(win::GetScrollInfo(box->List->Handle(), win::SB_VERT, &native));
  TcxControlScrollBar* bar = box->VScrollBar();
  ASSERT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Min(), native.nMin);
  EXPECT_EQ(bar->Max(), native.nMax);
  EXPECT_EQ(bar->PageSize(), std::min(int(native.nPage), native.nMax));
  EXPECT_EQ(bar->Position(), native.nPos);
  EXPECT_EQ(bar->Position(), 7);
  EXPECT_FALSE(box->HScrollBar()->Visible());
  // Placed over the native bar.
  win::SCROLLBARINFO info;
  info.cbSize = sizeof info;
  ASSERT_TRUE(win::GetScrollBarInfo(box->List->Handle(), win::OBJID_VSCROLL, &info));
  const TPoint topLeft = box->ScreenToClient({info.rcScrollBar.left, info.rcScrollBar.top});
  EXPECT_EQ(bar->BoundsRect(), (TRect{topLeft.x, topLeft.y, topLeft.x + info.rcScrollBar.right - info.rcScrollBar.left,
                                      topLeft.y + info.rcScrollBar.bottom - info.rcScrollBar.top}));
  // Fewer items than rows: the native bar goes, and the own one with it.
  box->List->Items()->Clear();
  box->SyncScrollBars(false);
  EXPECT_FALSE(bar->Visible());
}

TEST_F(ContainerTest, ARefreshInvalidatesOnlyTheFrameAroundAnInnerControl) {
  auto* framed = NewContainer<fdtest::TEditContainer>("Framed", {10, 10, 110, 31});
  TcxContainer* plain = NewContainer("Plain", {10, 40, 110, 61});
  Shot(plain);
  const auto updated = [](TcxContainer* c, int X, int Y) {
    win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
    win::GetUpdateRgn(c->Handle(), r, false);
    const bool in = win::PtInRegion(r, X, Y);
    win::DeleteObject(r);
    return in;
  };
  framed->ShortRefreshContainer(false);
  plain->ShortRefreshContainer(false);
  EXPECT_TRUE(updated(framed, 1, 1));
  EXPECT_TRUE(updated(framed, 50, 19));
  EXPECT_FALSE(updated(framed, 50, 10));
  EXPECT_TRUE(updated(plain, 50, 10));
  EXPECT_TRUE(updated(plain, 1, 1));
}

// A user's handler may free the container that fired it: the container's
// own refresh after the handler does not run on what was freed.
TEST_F(ContainerTest, AHandlerThatFreesTheContainerEndsItsRefresh) {
  struct TKiller : rtl::TObject {
    bool Freed = false;
    void Kill(rtl::TObject* Sender) {
      if (Freed) return;
      Freed = true;
      Sender->Free();
    }
    void Mouse(rtl::TObject* Sender, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { Kill(Sender); }
    void Move(rtl::TObject* Sender, gui::TShiftState, rtl::Integer, rtl::Integer) { Kill(Sender); }
    void Key(rtl::TObject* Sender, rtl::Word&, gui::TShiftState) { Kill(Sender); }
    void Notify(rtl::TObject* Sender) { Kill(Sender); }
  };
  const std::pair<const char*, std::function<void(TcxContainer*, TKiller*)>> cases[] = {
      {"mouse down", [](TcxContainer* c, TKiller* k) { c->SetOnMouseDown(gui::TMouseEvent(k, &TKiller::Mouse)); }},
      {"mouse up", [](TcxContainer* c, TKiller* k) { c->SetOnMouseUp(gui::TMouseEvent(k, &TKiller::Mouse)); }},
      {"mouse move", [](TcxContainer* c, TKiller* k) { c->SetOnMouseMove(gui::TMouseMoveEvent(k, &TKiller::Move)); }},
      {"key down", [](TcxContainer* c, TKiller* k) { c->SetOnKeyDown(gui::TKeyEvent(k, &TKiller::Key)); }},
      {"focus", [](TcxContainer* c, TKiller* k) { c->SetOnFocusChanged(rtl::TNotifyEvent(k, &TKiller::Notify)); }},
  };
  for (const auto& [name, arm] : cases) {
    SCOPED_TRACE(name);
    TcxContainer* box = NewContainer("Doomed", {10, 10, 60, 31});
    box->Style()->SetHotTrack(true);
    Settle();
    TKiller killer;
    arm(box, &killer);
    const win::POINT p = At(box, 20, 10);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectMouseDown(p.x, p.y);
    Display->InjectMouseUp(p.x, p.y);
    Display->InjectKey(win::VK_SPACE);
    Settle();
    EXPECT_TRUE(killer.Freed);
    EXPECT_EQ(FForm->ControlCount(), 0);
    Display->InjectMouseMove(1270, 1010);
    Display->AdvanceClock(50);
    Settle();
  }
}

// Tab moves the focus on, which runs the user's exit and enter handlers:
// one that frees the container (its own OnExit, or the next control's
// OnEnter) ends the container's Tab handling.
TEST_F(ContainerTest, ATabWhoseFocusHandlersFreeTheContainerEndsThere) {
  struct TKiller : rtl::TObject {
    rtl::TObject* Victim = nullptr;
    void Kill(rtl::TObject*) {
      if (rtl::TObject* v = std::exchange(Victim, nullptr)) v->Free();
    }
  };
  for (const bool fromNext : {false, true}) {
    SCOPED_TRACE(fromNext ? "the next control's OnEnter" : "the container's OnExit");
    TcxContainer* box = NewContainer("Doomed", {10, 10, 110, 31});
    gui::TWinControl* next = NewControl(FForm, "Next", {10, 40, 60, 60});
    TKiller killer;
    killer.Victim = box;
    if (fromNext)
      next->SetOnEnter(rtl::TNotifyEvent(&killer, &TKiller::Kill));
    else
      box->SetOnExit(rtl::TNotifyEvent(&killer, &TKiller::Kill));
    box->SetFocus();
    Settle();
    ASSERT_TRUE(box->Focused());
    // Straight to the window: the form's dialog keys do not take it first.
    win::SendMessageA(box->Handle(), win::WM_KEYDOWN, win::VK_TAB, 0);
    Settle();
    EXPECT_EQ(killer.Victim, nullptr);
    EXPECT_TRUE(next->Focused());
    next->Free();
    Settle();
  }
}

// The framed control is the caller's: one that another owner frees is
// forgotten, whoever owns it, and the container goes on without one; the
// container itself, or one that frames it, is no control to frame (the
// keys would go round and round).
TEST_F(ContainerTest, AFramedControlFreedElsewhereOrTheContainerItselfIsNoneToFrame) {
  TcxContainer* box = NewContainer("Box", {10, 10, 110, 31});
  for (const bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "owned by another form" : "owned by none");
    gui::TForm* other = NewForm("Other", {0, 0, 50, 50});
    auto* edit = rtl::Create<gui::TEdit>(owned ? static_cast<rtl::TComponent*>(other) : nullptr);
    edit->SetParent(box);
    box->SetFramedControl(edit);
    Settle();
    ASSERT_EQ(box->FramedControl(), edit);
    edit->Free();
    EXPECT_EQ(box->FramedControl(), nullptr);
    box->SetBounds(10, 10, 120, 31);
    win::SendMessageA(box->Handle(), win::WM_CHAR, 'x', 0);
    Settle();
    other->Free();
  }
  box->SetFramedControl(box);
  EXPECT_EQ(box->FramedControl(), nullptr);
  win::SendMessageA(box->Handle(), win::WM_KEYDOWN, win::VK_END, 0);
  // Nor is a container that frames this one.
  TcxContainer* inner = NewContainer("Inner", {0, 0, 50, 15});
  inner->SetParent(box);
  box->SetFramedControl(inner);
  inner->SetFramedControl(box);
  EXPECT_EQ(box->FramedControl(), inner);
  EXPECT_EQ(inner->FramedControl(), nullptr);
  win::SendMessageA(box->Handle(), win::WM_KEYDOWN, win::VK_END, 0);
  Settle();
}

TEST_F(ContainerTest, HotTrackBoundsNeverTurnUpsideDown) {
  TcxContainer* box = NewContainer("Tiny", {10, 10, 30, 12});
  box->Style()->SetShadow(true);
  Settle();
  ASSERT_TRUE(box->ViewInfo()->ShadowShown);
  TRect r;
  box->HotTrackBounds(r);
  EXPECT_LE(r.top, r.bottom);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 0);
}

}  // namespace
