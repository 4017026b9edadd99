// The custom-control base: its bars described, reduced and sized with the
// system, the wheel, its own drag and drop with threshold and Escape, and
// middle-button scrolling on the virtual clock, which leaves no anchor and
// no capture behind and touches nothing of a control destroyed meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "editors/foundation/cxControls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/support/FreeOnEvent.h"

namespace fdtest {

// A drag-and-drop object that says how it ended.
class TRecordingDragAndDrop : public editors::TcxDragAndDropObject {
  RTL_DECLARE_CLASS(TRecordingDragAndDrop, editors::TcxDragAndDropObject)
 public:
  using editors::TcxDragAndDropObject::TcxDragAndDropObject;
  void EndDragAndDrop(bool Accepted) override { Ended.push_back(Accepted); }
  static inline std::vector<bool> Ended;
};

// Content of a given size behind both bars, every scroll recorded.
class TScrollingControl : public editors::TcxControl {
  RTL_DECLARE_CLASS(TScrollingControl, editors::TcxControl)
 public:
  explicit TScrollingControl(rtl::TComponent* AOwner) : editors::TcxControl(AOwner) {}
  struct TScroll {
    gui::TScrollBarKind Kind;
    gui::TScrollCode Code;
    uint32_t Time;
  };
  gui::TPoint Content{0, 0};
  // Fixed pages instead of the client's size (0: the client's).
  gui::TPoint Pages{0, 0};
  bool AllowHide = true;
  bool Hooks[2] = {false, false};
  bool StartsDrag = false;
  bool RefusesDragObject = false;
  int DragObjectsMade = 0;
  std::vector<TScroll> Scrolls;
  std::function<void()> OnScrolled;
  std::function<void()> OnBoundsChanged;
  std::function<void()> OnDescribed;

  using editors::TcxControl::MiddleButtonScroll;
  void Describe() { UpdateScrollBars(); }

 protected:
  void InitScrollBarsParameters() override {
    TRect r;
    GetClientBounds(r);
    SetScrollBarInfo(gui::sbHorizontal, 0, Content.x - 1, 1, Pages.x ? Pages.x : r.right - r.left, 0, true, AllowHide);
    SetScrollBarInfo(gui::sbVertical, 0, Content.y - 1, 1, Pages.y ? Pages.y : r.bottom - r.top, 0, true, AllowHide);
    // A copy: the handler may free this control.
    if (const std::function<void()> described = OnDescribed) described();
  }
  bool ScrollBarsHook(gui::TScrollBarKind Kind) override { return Hooks[Kind]; }
  void DoScroll(gui::TScrollBarKind Kind, gui::TScrollCode Code, rtl::Integer&) override {
    Scrolls.push_back({Kind, Code, win::GetTickCount()});
    // A copy: the handler may free this control, and its copy of it.
    if (const std::function<void()> scrolled = OnScrolled) scrolled();
  }
  bool StartDragAndDrop(const gui::TPoint&) override { return StartsDrag; }
  bool AcceptDragObject(gui::TDragObject*) override { return !RefusesDragObject; }
  void BoundsChanged() override {
    inherited::BoundsChanged();
    if (const std::function<void()> changed = OnBoundsChanged) changed();
  }

  editors::TcxDragAndDropObject* CreateDragAndDropObject() override {
    ++DragObjectsMade;
    return rtl::Create<TRecordingDragAndDrop>(this);
  }
};

// A control whose own drag and drop frees it at a chosen step: its start
// test, or one of its object's handlers.
enum class TFreeStep { Start, Begin, Drag, After, End, Dirty };
class TFreedByItsDrag;
class TFreeingDragAndDrop : public editors::TcxDragAndDropObject {
  RTL_DECLARE_CLASS(TFreeingDragAndDrop, editors::TcxDragAndDropObject)
 public:
  using editors::TcxDragAndDropObject::TcxDragAndDropObject;
  bool ImmediateStart() override;
  void BeginDragAndDrop() override {
    if (!FreeAt(TFreeStep::Begin)) editors::TcxDragAndDropObject::BeginDragAndDrop();
  }
  // After the object has shown its cursor.
  void DragAndDrop(const gui::TPoint& P, bool& Accepted) override {
    editors::TcxDragAndDropObject::DragAndDrop(P, Accepted);
    FreeAt(TFreeStep::Drag);
  }
  void AfterDragAndDrop() override {
    if (!FreeAt(TFreeStep::After)) editors::TcxDragAndDropObject::AfterDragAndDrop();
  }
  void EndDragAndDrop(bool) override { FreeAt(TFreeStep::End); }
  void DirtyChanged() override { FreeAt(TFreeStep::Dirty); }

 private:
  bool FreeAt(TFreeStep Step);
};

class TFreedByItsDrag : public editors::TcxControl {
  RTL_DECLARE_CLASS(TFreedByItsDrag, editors::TcxControl)
 public:
  explicit TFreedByItsDrag(rtl::TComponent* AOwner) : editors::TcxControl(AOwner) {}
  TFreeStep Step = TFreeStep::Start;
  bool Immediate = false;
  int* Freed = nullptr;
  bool FreeAt(TFreeStep AStep) {
    if (AStep != Step || !Freed) return false;
    ++*std::exchange(Freed, nullptr);
    Free();
    return true;
  }

 protected:
  bool StartDragAndDrop(const gui::TPoint&) override {
    FreeAt(TFreeStep::Start);
    return true;
  }
  editors::TcxDragAndDropObject* CreateDragAndDropObject() override {
    return rtl::Create<TFreeingDragAndDrop>(this);
  }
};

bool TFreeingDragAndDrop::ImmediateStart() { return static_cast<TFreedByItsDrag*>(Control())->Immediate; }
bool TFreeingDragAndDrop::FreeAt(TFreeStep Step) { return static_cast<TFreedByItsDrag*>(Control())->FreeAt(Step); }

// A capture object that answers "replaced" as it is told: lets go of the
// control's capture, frees the control, frees itself, or nothing.
class TCaptureHolder : public rtl::TComponent, public editors::IcxMouseCaptureObject {
  RTL_DECLARE_CLASS(TCaptureHolder, rtl::TComponent)
 public:
  enum TAnswer { Nothing, LetGo, LetGoIfHeld, FreeControl, FreeSelf };
  explicit TCaptureHolder(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<editors::IcxMouseCaptureObject>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  void DoCancelMode() override {
    if (++Told > 1) return;  // told again from its own answer: a fault
    switch (Answer) {
      case Nothing: break;
      case LetGo: Control->SetMouseCaptureObject(nullptr); break;
      case LetGoIfHeld:
        if (Control->MouseCaptureObject() == this) Control->SetMouseCaptureObject(nullptr);
        break;
      case FreeControl: std::exchange(Control, nullptr)->Free(); break;
      case FreeSelf: Free(); break;
    }
  }
  editors::TcxControl* Control = nullptr;
  TAnswer Answer = Nothing;
  int Told = 0;
};

// A control with drag images whose painting of them frees it.
class TFreedWhilePaintingItsDragImage : public editors::TcxControl {
  RTL_DECLARE_CLASS(TFreedWhilePaintingItsDragImage, editors::TcxControl)
 public:
  using editors::TcxControl::TcxControl;
  using editors::TcxControl::GetDragImages;

 protected:
  bool HasDragImages() override { return true; }
  void DragImageSize(gui::TPoint& P) override { P = {8, 8}; }
  void PaintDragImage(editors::TcxCanvas*, const gui::TRect&) override { Free(); }
};

// A control with drag images of the size a test gives.
class TSizedDragImage : public editors::TcxControl {
  RTL_DECLARE_CLASS(TSizedDragImage, editors::TcxControl)
 public:
  using editors::TcxControl::TcxControl;
  using editors::TcxControl::GetDragImages;
  gui::TPoint Size{8, 8};

 protected:
  bool HasDragImages() override { return true; }
  void DragImageSize(gui::TPoint& P) override { P = Size; }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TFreedWhilePaintingItsDragImage)
RTL_IMPLEMENT_CLASS(fdtest::TSizedDragImage)
RTL_IMPLEMENT_CLASS(fdtest::TCaptureHolder)
RTL_IMPLEMENT_CLASS(fdtest::TRecordingDragAndDrop)
RTL_IMPLEMENT_CLASS(fdtest::TScrollingControl)
RTL_IMPLEMENT_CLASS(fdtest::TFreeingDragAndDrop)
RTL_IMPLEMENT_CLASS(fdtest::TFreedByItsDrag)

namespace {

using namespace editors;
using fdtest::TScrollingControl;

class ControlBaseTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    FForm = NewForm("BaseForm", {100, 100, 500, 400});
    Control = rtl::Create<TScrollingControl>(FForm);
    Control->SetName("Scrolling");
    Control->SetBounds(10, 10, 100, 100);
    Control->SetParent(FForm);
    FForm->Show();
    Settle();
  }
  void TearDown() override {
    if (FForm) FForm->Free();
    FoundationTest::TearDown();
  }
  // Far enough in time from any earlier press not to make a double click.
  void AwayFromLastClick() { Display->AdvanceClock(win::GetDoubleClickTime() + 1); }
  // Which of the bars and the grip show (none of those a program freed).
  std::string Shown() const {
    const auto shows = [](const gui::TControl* C, const char* Letter) { return C && C->Visible() ? Letter : ""; };
    return std::string(shows(Control->HScrollBar(), "H")) + shows(Control->VScrollBar(), "V") +
           shows(Control->SizeGrip(), "G");
  }
  gui::TForm* FForm = nullptr;
  TScrollingControl* Control = nullptr;
};

// Its drag images made on demand: a control freed while it paints them
// (its list with it) is touched no more, and no image is given.
TEST_F(ControlBaseTest, AControlFreedWhilePaintingItsDragImageIsLeftAlone) {
  auto* c = rtl::Create<fdtest::TFreedWhilePaintingItsDragImage>(FForm);
  c->SetParent(FForm);
  const rtl::TObjectWatch alive(c);
  EXPECT_EQ(c->GetDragImages(), nullptr);
  EXPECT_FALSE(alive.Alive());
}

// The drag image's size is a descendant's answer: one larger than the
// screen, which would never show, makes no image (and no bitmap of it).
TEST_F(ControlBaseTest, ADragImageLargerThanTheScreenIsNotMade) {
  const int w = win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN), h = win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN);
  const struct {
    gui::TPoint Size;
    bool Made;
  } cases[] = {{{8, 8}, true}, {{w, h}, true}, {{w + 1, 8}, false}, {{8, h + 1}, false}, {{1 << 27, 1 << 27}, false}};
  for (const auto& c : cases) {
    auto* control = rtl::Create<fdtest::TSizedDragImage>(FForm);
    control->SetParent(FForm);
    control->Size = c.Size;
    EXPECT_EQ(control->GetDragImages() != nullptr, c.Made) << c.Size.x << " by " << c.Size.y;
    control->Free();
  }
}

TEST_F(ControlBaseTest, BarsShowWhatTheContentNeeds) {
  // Nothing described: no bars, no grip, the bounds are the client's.
  TRect client;
  Control->Describe();
  EXPECT_EQ(Shown(), "");
  const struct {
    gui::TPoint Content;
    bool AllowHide;
    const char* Shown;
    bool HEnabled, VEnabled;
  } cases[] = {
      {{50, 50}, true, "", true, true},
      {{50, 100}, true, "", true, true},  // the page is the whole range
      {{50, 101}, true, "V", true, true},
      {{95, 101}, true, "HVG", true, true},  // the vertical bar brings the horizontal one
      {{150, 150}, true, "HVG", true, true},
      {{50, 50}, false, "HVG", false, false},  // nothing to scroll, but the bars stay, disabled
  };
  for (const auto& c : cases) {
    Control->Content = c.Content;
    Control->AllowHide = c.AllowHide;
    Control->Describe();
    EXPECT_EQ(Shown(), c.Shown) << c.Content.x << "x" << c.Content.y;
    if (Control->HScrollBar()->Visible()) {
      EXPECT_EQ(Control->HScrollBar()->Enabled(), c.HEnabled);
    }
    if (Control->VScrollBar()->Visible()) {
      EXPECT_EQ(Control->VScrollBar()->Enabled(), c.VEnabled);
    }
  }
  // Both bars and the grip inside the bounds.
  Control->Content = {150, 150};
  Control->AllowHide = true;
  Control->Describe();
  EXPECT_EQ(Control->HScrollBar()->BoundsRect(), (TRect{0, 83, 83, 100}));
  EXPECT_EQ(Control->VScrollBar()->BoundsRect(), (TRect{83, 0, 100, 83}));
  EXPECT_EQ(Control->SizeGrip()->BoundsRect(), (TRect{83, 83, 100, 100}));
  EXPECT_EQ(Control->HScrollBar()->Max(), 149);
  EXPECT_EQ(Control->HScrollBar()->PageSize(), 83);
}

TEST_F(ControlBaseTest, TwoBarsNeededOnlyForEachOtherBothGo) {
  // Pages of 83 as if both bars were there: each bar fits its content
  // (95) once the other's 17 pixels are given back.
  Control->Content = {95, 95};
  Control->Pages = {83, 83};
  const struct {
    bool H, V;
    const char* Shown;
  } hooks[] = {{true, true, ""}, {true, false, "HVG"}, {false, false, "HVG"}};
  for (const auto& h : hooks) {
    Control->Hooks[gui::sbHorizontal] = h.H;
    Control->Hooks[gui::sbVertical] = h.V;
    Control->Describe();
    EXPECT_EQ(Shown(), h.Shown) << h.H << h.V;
  }
}

TEST_F(ControlBaseTest, ARangeThatCannotBeShownIsClampedNotRaised) {
  // A negative minimum: a page within the range though above the maximum
  // is the bar's page, counted from the minimum.
  EXPECT_NO_THROW(Control->SetScrollBarInfo(gui::sbVertical, -50, 10, 1, 20, 0, true, true));
  EXPECT_NO_THROW(Control->VScrollBar()->ApplyData());
  EXPECT_TRUE(Control->VScrollBar()->Visible());
  EXPECT_EQ(Control->VScrollBar()->Min(), -50);
  EXPECT_EQ(Control->VScrollBar()->Max(), 10);
  EXPECT_EQ(Control->VScrollBar()->PageSize(), 20);
  // A range wholly below 0 is shown too.
  Control->SetScrollBarInfo(gui::sbVertical, -100, -10, 1, 10, -100, true, true);
  EXPECT_NO_THROW(Control->VScrollBar()->ApplyData());
  EXPECT_TRUE(Control->VScrollBar()->Visible());
  EXPECT_EQ(Control->VScrollBar()->Min(), -100);
  EXPECT_EQ(Control->VScrollBar()->Max(), -10);
  EXPECT_EQ(Control->VScrollBar()->PageSize(), 10);
}

TEST_F(ControlBaseTest, AWheelNotchScrollsTheSystemsLinesAlongTheVerticalBar) {
  Control->Content = {50, 300};
  Control->Describe();
  ASSERT_EQ(Shown(), "V");
  const win::POINT p = At(Control, 20, 20);
  Display->InjectMouseMove(p.x, p.y);
  Display->InjectWheel(p.x, p.y, -120);
  Settle();
  ASSERT_EQ(Control->Scrolls.size(), size_t(gui::Mouse->WheelScrollLines()));
  for (const auto& s : Control->Scrolls) {
    EXPECT_EQ(s.Kind, gui::sbVertical);
    EXPECT_EQ(s.Code, gui::scLineDown);
  }
  // Only a horizontal bar: the base control leaves the wheel alone.
  Control->Content = {300, 50};
  Control->Describe();
  ASSERT_EQ(Shown(), "H");
  Control->Scrolls.clear();
  Display->InjectWheel(p.x, p.y, 120);
  Settle();
  EXPECT_TRUE(Control->Scrolls.empty());
}

TEST_F(ControlBaseTest, AControlFreedByAWheelLineScrollsNoFurtherLines) {
  ASSERT_GT(gui::Mouse->WheelScrollLines(), 1);
  Control->Content = {50, 1000};
  Control->Describe();
  int scrolled = 0;
  Control->OnScrolled = [&] {
    if (++scrolled > 1) return;
    FForm->Free();
    FForm = nullptr;
  };
  const win::POINT p = At(Control, 20, 20);
  Display->InjectMouseMove(p.x, p.y);
  Display->InjectWheel(p.x, p.y, -120);
  Settle();
  EXPECT_EQ(FForm, nullptr);
  EXPECT_EQ(scrolled, 1);
}

// A control its OnMouseEnter, OnMouseLeave or OnContextPopup frees is not
// touched after it.
TEST_F(ControlBaseTest, AControlFreedByItsMouseEnterLeaveOrContextPopupIsLeftAlone) {
  using TFreeing = testsupport::TFreeOnEvent<TScrollingControl>;
  for (const char* event : {"enter", "leave", "context popup"}) {
    SCOPED_TRACE(event);
    auto* c = rtl::Create<TScrollingControl>(FForm);
    c->SetBounds(200, 10, 100, 100);
    c->SetParent(FForm);
    TFreeing freeing(c);
    if (event == std::string("enter"))
      c->SetOnMouseEnter(freeing.Handler<rtl::TNotifyEvent>());
    else if (event == std::string("leave"))
      c->SetOnMouseLeave(freeing.Handler<rtl::TNotifyEvent>());
    else
      c->SetOnContextPopup(freeing.Handler<gui::TContextPopupEvent>());
    Settle();
    const win::POINT in = At(c, 50, 50), out = At(FForm, 350, 250);
    Display->InjectMouseMove(in.x, in.y);
    AwayFromLastClick();
    Display->InjectClick(in.x, in.y, win::display::mbRight);
    Display->InjectMouseMove(out.x, out.y);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
  }
}

// A press on a control's own scroll bar focuses the control, whose OnEnter
// may free it and the bar with it: the press goes no further.
TEST_F(ControlBaseTest, AControlFreedByTheFocusAPressOnItsBarGivesIsLeftAlone) {
  auto* c = rtl::Create<TScrollingControl>(FForm);
  c->SetBounds(200, 10, 100, 100);
  c->SetParent(FForm);
  c->Content = {50, 1000};
  c->Describe();
  Settle();
  ASSERT_TRUE(c->VScrollBar()->Visible());
  Control->SetFocus();
  testsupport::TFreeOnEvent<TScrollingControl> freeing(c);
  c->SetOnEnter(freeing.Handler<rtl::TNotifyEvent>());
  const win::POINT p = At(c->VScrollBar(), 8, 50);
  AwayFromLastClick();
  Display->InjectClick(p.x, p.y);
  Settle();
  EXPECT_EQ(freeing.Freed(), 1);
  EXPECT_EQ(win::GetCapture(), nullptr);
}

// A press focuses the control; when its focus went elsewhere meanwhile (a
// window of the program's took it) the press gives the control's window
// the focus again, and a window method of the program's may free the
// control at that: the press goes no further.
TEST_F(ControlBaseTest, AControlFreedAsAPressGivesItsWindowTheFocusAgainIsLeftAlone) {
  auto* c = rtl::Create<TScrollingControl>(FForm);
  c->SetBounds(200, 10, 100, 100);
  c->SetParent(FForm);
  const win::HWND other = win::CreateWindowExA(0, "STATIC", "", win::WS_CHILD | win::WS_VISIBLE, 320, 10, 40, 20,
                                               FForm->Handle(), nullptr, nullptr, nullptr);
  Control->SetFocus();
  Settle();
  struct THook : rtl::TObject {
    TScrollingControl* C = nullptr;
    win::HWND Other = nullptr;
    int Focused = 0;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      if (Message.Msg == win::WM_SETFOCUS && C && ++Focused == 2) {
        std::exchange(C, nullptr)->Free();
        return;
      }
      Prev(Message);
      if (Message.Msg == win::WM_SETFOCUS && Focused == 1) win::SetFocus(Other);
    }
  } hook;
  hook.C = c;
  hook.Other = other;
  hook.Prev = c->WindowProc();
  c->SetWindowProc(win::TWndMethod(&hook, &THook::Proc));
  const rtl::TObjectWatch alive(c);
  win::SendMessageA(c->Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(20, 20));
  Settle();
  EXPECT_EQ(hook.Focused, 2);
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(win::GetCapture(), nullptr);
  if (alive.Alive()) c->SetWindowProc(hook.Prev);
  win::DestroyWindow(other);
}

// A font listener that leaves the control when freed, and may free
// another listener or the whole form when told.
struct TFontListener : rtl::TObject, editors::IcxFontListener {
  editors::TcxControl* Control = nullptr;
  std::function<void()> OnFont;
  int Told = 0;
  void FontChanged(editors::TcxControl*, gui::TFont*) override {
    ++Told;
    if (OnFont) OnFont();
  }
  void Destruct() override {
    if (Control) Control->RemoveFontListener(this);
    rtl::TObject::Destruct();
  }
};

TEST_F(ControlBaseTest, AFontListenerMayFreeAnotherOrTheControl) {
  auto* first = rtl::Create<TFontListener>();
  rtl::TFinally freeFirst([&] { first->Free(); });
  auto* second = rtl::Create<TFontListener>();
  first->Control = second->Control = Control;
  Control->AddFontListener(first);
  Control->AddFontListener(second);
  int secondTold = 0;
  second->OnFont = [&] { ++secondTold; };
  first->OnFont = [&] { second->Free(); };
  Control->Font()->SetSize(Control->Font()->Size() + 3);
  EXPECT_EQ(first->Told, 1);
  EXPECT_EQ(secondTold, 0);
  // Now the first listener frees the form and the control with it.
  first->OnFont = [&] {
    first->Control = nullptr;
    FForm->Free();
    FForm = nullptr;
  };
  Control->Font()->SetSize(Control->Font()->Size() + 3);
  EXPECT_EQ(first->Told, 2);
  EXPECT_EQ(FForm, nullptr);
}

TEST_F(ControlBaseTest, ARangeOverTheWholeTypeIsShownNotWrapped) {
  // Max - Min + 1 is 2^32 here: a page of 10 leaves plenty to scroll.
  Control->SetScrollBarInfo(gui::sbVertical, INT32_MIN, INT32_MAX, 1, 10, 0, true, true);
  const TcxControlScrollBarData& data = Control->VScrollBar()->Data;
  EXPECT_TRUE(data.Visible);
  EXPECT_TRUE(data.Enabled);
  EXPECT_EQ(data.Min, INT32_MIN);
  EXPECT_EQ(data.Max, INT32_MAX);
  // A step or page past the 16 bits of the bar's changes is the most they
  // hold, never a step backwards.
  Control->SetScrollBarInfo(gui::sbVertical, 0, 200000, 40000, 50000, 0, true, true);
  EXPECT_EQ(data.SmallChange, INT16_MAX);
  EXPECT_EQ(data.LargeChange, INT16_MAX);
  Control->Content = {50, 200000};
  Control->Pages = {0, 50000};
  Control->Describe();
  ASSERT_TRUE(Control->VScrollBar()->Visible());
  Control->VScrollBar()->Scroll(gui::scPageDown);
  EXPECT_EQ(Control->VScrollBar()->Position(), INT16_MAX);
}

TEST_F(ControlBaseTest, ANewSystemScrollBarSizeResizesBothBars) {
  Control->Content = {150, 150};
  Control->Describe();
  // The first control's new size frees the second before it is told.
  auto* second = rtl::Create<TScrollingControl>(FForm);
  second->SetBounds(120, 10, 50, 50);
  second->SetParent(FForm);
  Settle();
  Control->OnBoundsChanged = [&] {
    if (second) rtl::FreeAndNil(second);
  };
  win::NONCLIENTMETRICSA ncm;
  ASSERT_TRUE(win::SystemParametersInfoA(win::SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  const win::NONCLIENTMETRICSA old = ncm;
  rtl::TFinally restore([&] {
    win::NONCLIENTMETRICSA back = old;
    win::SystemParametersInfoA(win::SPI_SETNONCLIENTMETRICS, sizeof back, &back, win::SPIF_SENDCHANGE);
  });
  ncm.iScrollWidth = 22;
  ncm.iScrollHeight = 20;
  ASSERT_TRUE(win::SystemParametersInfoA(win::SPI_SETNONCLIENTMETRICS, sizeof ncm, &ncm, win::SPIF_SENDCHANGE));
  EXPECT_EQ(Control->VScrollBar()->Width(), 22);
  EXPECT_EQ(Control->HScrollBar()->Height(), 20);
  EXPECT_EQ(Control->VScrollBar()->BoundsRect(), (TRect{78, 0, 100, 80}));
  EXPECT_EQ(Control->HScrollBar()->BoundsRect(), (TRect{0, 80, 78, 100}));
  EXPECT_EQ(second, nullptr);
  Control->OnBoundsChanged = nullptr;
}

// The bars and the grip are public components of the control: one that a
// program frees is forgotten, and the control lays out what is left and
// goes on describing, sizing, scrolling and painting without it.
TEST_F(ControlBaseTest, ABarOrTheGripFreedByAProgramIsForgotten) {
  const struct {
    const char* Name;
    gui::TControl* (*Part)(TScrollingControl*);
    const char* Shown;
    TRect H, V;  // where the bars left are
  } cases[] = {
      {"horizontal bar", [](TScrollingControl* C) -> gui::TControl* { return C->HScrollBar(); }, "V", {},
       {83, 0, 100, 100}},
      {"vertical bar", [](TScrollingControl* C) -> gui::TControl* { return C->VScrollBar(); }, "H",
       {0, 83, 100, 100}, {}},
      {"size grip", [](TScrollingControl* C) -> gui::TControl* { return C->SizeGrip(); }, "HV", {0, 83, 83, 100},
       {83, 0, 100, 83}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Control->Free();
    Control = rtl::Create<TScrollingControl>(FForm);
    Control->SetBounds(10, 10, 100, 100);
    Control->SetParent(FForm);
    Control->Content = {150, 150};
    Control->Describe();
    ASSERT_EQ(Shown(), "HVG");
    c.Part(Control)->Free();
    EXPECT_EQ(c.Part(Control), nullptr);
    Control->SetBounds(10, 10, 120, 90);
    Control->SetBounds(10, 10, 100, 100);
    Control->Describe();
    Settle();
    EXPECT_EQ(Shown(), c.Shown);
    if (Control->HScrollBar()) EXPECT_EQ(Control->HScrollBar()->BoundsRect(), c.H);
    if (Control->VScrollBar()) EXPECT_EQ(Control->VScrollBar()->BoundsRect(), c.V);
    const size_t before = Control->Scrolls.size();
    for (rtl::Integer code = 1; code <= 4; ++code) Control->ScrollByCode(code);
    EXPECT_EQ(Control->Scrolls.size() - before, Control->HScrollBar() && Control->VScrollBar() ? 4u : 2u);
    Control->Invalidate();
    Settle();
  }
}

// A descendant's description of its bars may free the control: the update
// touches it no more.
TEST_F(ControlBaseTest, AControlFreedWhileItDescribesItsBarsIsLeftAlone) {
  TScrollingControl* control = Control;
  control->Content = {150, 150};
  control->OnDescribed = [&] {
    if (Control) std::exchange(Control, nullptr)->Free();
  };
  const rtl::TObjectWatch alive(control);
  control->Describe();
  EXPECT_FALSE(alive.Alive());
  Settle();
}

// A child component outlives its control: the control freed first is
// forgotten, and the child's own end touches it no more.
TEST_F(ControlBaseTest, AChildComponentForgetsItsControlFreedFirst) {
  for (const bool throughParent : {false, true}) {
    SCOPED_TRACE(throughParent ? "given as its parent component" : "made for the control");
    auto* control = rtl::Create<TScrollingControl>(FForm);
    TcxControlChildComponent* child = nullptr;
    if (throughParent) {
      child = rtl::Create<TcxControlChildComponent>(static_cast<rtl::TComponent*>(nullptr));
      child->SetParentComponent(control);
    } else {
      child = rtl::Create<TcxControlChildComponent>(control, false);
    }
    EXPECT_EQ(child->Control(), control);
    EXPECT_EQ(child->GetParentComponent(), control);
    control->Free();
    EXPECT_EQ(child->Control(), nullptr);
    EXPECT_FALSE(child->HasParent());
    child->Free();
  }
}

TEST_F(ControlBaseTest, OwnDragAndDropStartsPastTheThresholdAndEscapeCancelsIt) {
  fdtest::TRecordingDragAndDrop::Ended.clear();
  gui::Mouse->SetDragThreshold(5);
  // A plain click where nothing drags makes no object.
  Click(Control, 20, 20);
  EXPECT_EQ(Control->DragAndDropState(), ddsNone);
  EXPECT_EQ(Control->DragObjectsMade, 0);
  EXPECT_TRUE(Control->Focused());

  Control->StartsDrag = true;
  gui::Screen->SetCursor(gui::crHourGlass);
  const win::POINT p = At(Control, 20, 20);
  AwayFromLastClick();
  Display->InjectMouseDown(p.x, p.y);
  Settle();
  EXPECT_EQ(Control->DragAndDropState(), ddsStarting);
  Display->InjectMouseMove(p.x + 4, p.y);
  Settle();
  EXPECT_EQ(Control->DragAndDropState(), ddsStarting);
  Display->InjectMouseMove(p.x + 5, p.y);
  Settle();
  EXPECT_EQ(Control->DragAndDropState(), ddsInProcess);
  EXPECT_TRUE(Control->MouseCapture());
  EXPECT_EQ(gui::Screen->Cursor(), gui::crNoDrop);  // not accepted anywhere
  Display->InjectKey(win::VK_ESCAPE);
  Settle();
  EXPECT_EQ(Control->DragAndDropState(), ddsNone);
  EXPECT_EQ(fdtest::TRecordingDragAndDrop::Ended, std::vector<bool>{false});
  EXPECT_EQ(gui::Screen->Cursor(), gui::crHourGlass);
  EXPECT_FALSE(Control->MouseCapture());
  Display->InjectMouseUp(p.x + 5, p.y);
  Settle();
  EXPECT_EQ(fdtest::TRecordingDragAndDrop::Ended.size(), 1u);
  gui::Screen->SetCursor(gui::crDefault);

  // Released after moving: ended, accepted.
  AwayFromLastClick();
  Display->InjectMouseDown(p.x, p.y);
  Display->InjectMouseMove(p.x, p.y + 9);
  Display->InjectMouseUp(p.x, p.y + 9);
  Settle();
  EXPECT_EQ(fdtest::TRecordingDragAndDrop::Ended, (std::vector<bool>{false, true}));
  EXPECT_EQ(Control->DragAndDropState(), ddsNone);
}

// A press that loses the mouse to another window before it moves far
// enough starts no drag and drop, also when the mouse comes back later
// without a button held.
TEST_F(ControlBaseTest, APressThatLosesTheMouseToAnotherWindowStartsNoDrag) {
  fdtest::TRecordingDragAndDrop::Ended.clear();
  gui::Mouse->SetDragThreshold(5);
  fwtest::TTestControl* other = NewControl(FForm, "Other", {150, 10, 200, 60});
  Settle();
  Control->StartsDrag = true;
  const win::POINT p = At(Control, 20, 20);
  AwayFromLastClick();
  Display->InjectMouseDown(p.x, p.y);
  Settle();
  ASSERT_EQ(Control->DragAndDropState(), ddsStarting);
  win::SetCapture(other->Handle());
  EXPECT_EQ(Control->DragAndDropState(), ddsNone);
  win::ReleaseCapture();
  Display->InjectMouseUp(p.x + 150, p.y);
  Display->InjectMouseMove(p.x + 30, p.y + 30);
  Settle();
  EXPECT_EQ(Control->DragAndDropState(), ddsNone);
  EXPECT_FALSE(Control->MouseCapture());
  EXPECT_TRUE(fdtest::TRecordingDragAndDrop::Ended.empty());
}

// A drag and drop whose mouse was taken by another window (its release
// went there) is ended by the next press that starts one: the first is
// told it ended unaccepted, and the screen's cursor comes back as it was
// before either.
TEST_F(ControlBaseTest, APressAfterADragThatLostTheMouseEndsThatDragFirst) {
  fdtest::TRecordingDragAndDrop::Ended.clear();
  gui::Mouse->SetDragThreshold(5);
  fwtest::TTestControl* other = NewControl(FForm, "Other", {150, 10, 200, 60});
  Settle();
  Control->StartsDrag = true;
  gui::Screen->SetCursor(gui::crHourGlass);
  const win::POINT p = At(Control, 20, 20);
  AwayFromLastClick();
  Display->InjectMouseDown(p.x, p.y);
  Display->InjectMouseMove(p.x + 9, p.y);
  Settle();
  ASSERT_EQ(Control->DragAndDropState(), ddsInProcess);
  win::SetCapture(other->Handle());
  win::ReleaseCapture();
  const win::POINT o = At(other, 5, 5);
  Display->InjectMouseUp(o.x, o.y);
  Settle();
  AwayFromLastClick();
  Display->InjectMouseDown(p.x, p.y);
  Settle();
  EXPECT_EQ(fdtest::TRecordingDragAndDrop::Ended, std::vector<bool>{false});
  EXPECT_EQ(Control->DragAndDropState(), ddsStarting);
  EXPECT_TRUE(Control->MouseCapture());
  EXPECT_EQ(gui::Screen->Cursor(), gui::crHourGlass);
  Display->InjectMouseMove(p.x + 9, p.y);
  Display->InjectMouseUp(p.x + 9, p.y);
  Settle();
  EXPECT_EQ(Control->DragAndDropState(), ddsNone);
  EXPECT_EQ(fdtest::TRecordingDragAndDrop::Ended, (std::vector<bool>{false, true}));
  EXPECT_EQ(gui::Screen->Cursor(), gui::crHourGlass);
  EXPECT_EQ(win::GetCapture(), nullptr);
  gui::Screen->SetCursor(gui::crDefault);
}

// A handler of its own drag and drop that frees the control ends it all:
// nothing of the control or its object is touched afterwards, the screen's
// cursor comes back and nothing keeps the mouse.
TEST_F(ControlBaseTest, ADragHandlerThatFreesItsControlEndsTheDrag) {
  using fdtest::TFreeStep;
  const struct {
    TFreeStep Step;
    bool Immediate, ByEscape;
  } cases[] = {{TFreeStep::Start, false, false}, {TFreeStep::Start, true, false}, {TFreeStep::Begin, false, false},
               {TFreeStep::Begin, true, false},  {TFreeStep::Drag, false, false},  {TFreeStep::After, false, false},
               {TFreeStep::End, false, false},   {TFreeStep::End, false, true},    {TFreeStep::Dirty, true, false}};
  gui::Mouse->SetDragThreshold(5);
  for (const auto& c : cases) {
    const std::string what = std::to_string(int(c.Step)) + (c.Immediate ? " at once" : "") +
                             (c.ByEscape ? " by Escape" : "");
    auto* control = rtl::Create<fdtest::TFreedByItsDrag>(FForm);
    control->SetBounds(120, 10, 100, 100);
    control->SetParent(FForm);
    control->Step = c.Step;
    control->Immediate = c.Immediate;
    int freed = 0;
    control->Freed = &freed;
    Settle();
    gui::Screen->SetCursor(gui::crHourGlass);
    const win::POINT p = At(control, 20, 20);
    AwayFromLastClick();
    Display->InjectMouseDown(p.x, p.y);
    Display->InjectMouseMove(p.x + 9, p.y);
    Display->InjectMouseMove(p.x + 19, p.y);
    if (c.ByEscape) Display->InjectKey(win::VK_ESCAPE);
    Display->InjectMouseUp(p.x + 19, p.y);
    Settle();
    ASSERT_EQ(freed, 1) << what;
    EXPECT_EQ(gui::Screen->Cursor(), gui::crHourGlass) << what;
    EXPECT_EQ(win::GetCapture(), nullptr) << what;
    gui::Screen->SetCursor(gui::crDefault);
  }
}

// Windows of a class left on the thread.
int WindowsOfClass(const char* Class) {
  struct TFind {
    const char* Class;
    int Count = 0;
  } find{Class};
  win::EnumThreadWindows(win::GetCurrentThreadId(), [](win::HWND h, win::LPARAM l) {
    auto* f = reinterpret_cast<TFind*>(l);
    char name[32] = {};
    win::GetClassNameA(h, name, sizeof name);
    f->Count += std::string(name) == f->Class;
    return win::TRUE;
  }, win::LPARAM(&find));
  return find.Count;
}

TEST_F(ControlBaseTest, MiddleButtonScrollingFollowsTheMouseUntilTheNextClick) {
  Control->Content = {50, 1000};
  Control->Describe();
  ASSERT_EQ(Shown(), "V");
  LoadcxCursors();
  const win::POINT a = At(Control, 40, 40);
  Display->InjectMouseMove(a.x, a.y);
  Drain();
  AwayFromLastClick();
  const uint32_t start = win::GetTickCount();
  // A middle click (the mode stays on), 53 pixels straight down, and after
  // a second a left click that ends the mode.
  Display->InjectMouseDown(a.x, a.y, win::display::mbMiddle);
  Display->InjectMouseUp(a.x, a.y, win::display::mbMiddle);
  Display->InjectAfter(50);
  Display->InjectMouseMove(a.x, a.y + 53);
  Display->InjectAfter(1050);
  Display->InjectMouseDown(a.x, a.y + 53);
  Display->InjectAfter(0);
  Drain();
  EXPECT_FALSE(Control->IsMiddleButtonScrolling());
  // Speed (53 - 14) div 5 + 1 = 8: a line every 13 - 8 = 5 ticks of 20 ms.
  std::vector<uint32_t> times;
  for (const auto& s : Control->Scrolls) {
    EXPECT_EQ(s.Kind, gui::sbVertical);
    EXPECT_EQ(s.Code, gui::scLineDown);
    times.push_back(s.Time - start);
  }
  EXPECT_EQ(times, (std::vector<uint32_t>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  EXPECT_EQ(WindowsOfClass("STATIC"), 0);
  EXPECT_EQ(win::GetCapture(), nullptr);
  Display->InjectMouseUp(a.x, a.y + 53);
  Drain();

  // Sideways, with no horizontal bar, nothing scrolls; a middle click that
  // never left the zone keeps the mode on until the next click.
  Control->Scrolls.clear();
  Display->InjectMouseMove(a.x, a.y);
  Drain();
  AwayFromLastClick();
  const uint32_t second = win::GetTickCount();
  Display->InjectMouseDown(a.x, a.y, win::display::mbMiddle);
  Display->InjectAfter(50);
  Display->InjectMouseMove(a.x + 80, a.y);
  Display->InjectAfter(500);
  Display->InjectMouseUp(a.x + 80, a.y, win::display::mbMiddle);
  Display->InjectAfter(800);
  Display->InjectMouseDown(a.x + 80, a.y);
  Display->InjectAfter(0);
  Drain();
  EXPECT_GE(win::GetTickCount() - second, 800u);
  EXPECT_TRUE(Control->Scrolls.empty());
  EXPECT_FALSE(Control->IsMiddleButtonScrolling());
  EXPECT_EQ(WindowsOfClass("STATIC"), 0);
  EXPECT_EQ(win::GetCapture(), nullptr);
  Display->InjectMouseUp(a.x + 80, a.y);
  Drain();
}

// With only the horizontal bar the anchor's zone spans the screen's
// height: straight down nothing scrolls, and 53 pixels to the right
// scrolls right a line every 5 ticks. (Injected times count from the
// start.)
TEST_F(ControlBaseTest, MiddleButtonScrollingAlongTheHorizontalBarOnly) {
  Control->Content = {1000, 50};
  Control->Describe();
  ASSERT_EQ(Shown(), "H");
  LoadcxCursors();
  const win::POINT a = At(Control, 40, 40);
  Display->InjectMouseMove(a.x, a.y);
  Drain();
  AwayFromLastClick();
  const uint32_t start = win::GetTickCount();
  Display->InjectMouseDown(a.x, a.y, win::display::mbMiddle);
  Display->InjectMouseUp(a.x, a.y, win::display::mbMiddle);
  Display->InjectAfter(50);
  Display->InjectMouseMove(a.x, a.y + 200);
  Display->InjectAfter(480);
  Display->InjectMouseMove(a.x + 53, a.y);
  Display->InjectAfter(1050);
  Display->InjectMouseDown(a.x + 53, a.y);
  Display->InjectAfter(0);
  Drain();
  EXPECT_FALSE(Control->IsMiddleButtonScrolling());
  std::vector<uint32_t> times;
  for (const auto& s : Control->Scrolls) {
    EXPECT_EQ(s.Kind, gui::sbHorizontal);
    EXPECT_EQ(s.Code, gui::scLineDown);
    times.push_back(s.Time - start);
  }
  // Nothing while straight down; from 480 ms on, speed (53 - 14) div 5 + 1
  // = 8: a line on every fifth tick of 20 ms.
  EXPECT_EQ(times, (std::vector<uint32_t>{500, 600, 700, 800, 900, 1000}));
  EXPECT_EQ(WindowsOfClass("STATIC"), 0);
  EXPECT_EQ(win::GetCapture(), nullptr);
  Display->InjectMouseUp(a.x + 53, a.y);
  Drain();
}

TEST_F(ControlBaseTest, AControlDestroyedWhileItScrollsIsLeftAlone) {
  Control->Content = {50, 1000};
  Control->Describe();
  // The first scroll frees the control (and its form) from inside the loop.
  Control->OnScrolled = [&] {
    FForm->Free();
    FForm = nullptr;
  };
  const win::POINT a = At(Control, 40, 40);
  Display->InjectMouseMove(a.x, a.y);
  Drain();
  AwayFromLastClick();
  // A middle click, then down far enough to scroll: the mode runs on until
  // the control is gone.
  Display->InjectMouseDown(a.x, a.y, win::display::mbMiddle);
  Display->InjectMouseUp(a.x, a.y, win::display::mbMiddle);
  Display->InjectAfter(50);
  Display->InjectMouseMove(a.x, a.y + 80);
  Display->InjectAfter(0);
  Drain();
  EXPECT_EQ(FForm, nullptr);
  EXPECT_EQ(WindowsOfClass("STATIC"), 0);
  EXPECT_EQ(win::GetCapture(), nullptr);
  EXPECT_EQ(Display->PendingEvents(), 0u);
}

// The framework's drag of a control: started by the drag-start loop once
// the mouse leaves the threshold, with the copy cursor while Ctrl is held
// over a target that accepts.
struct TAcceptAll : rtl::TObject {
  void Over(rtl::TObject*, rtl::TObject*, rtl::Integer, rtl::Integer, gui::TDragState, bool& Accept) { Accept = true; }
  void Dropped(rtl::TObject*, rtl::TObject* Source, rtl::Integer, rtl::Integer) { Source == nullptr ? 0 : ++Drops; }
  int Drops = 0;
};

TEST_F(ControlBaseTest, AnAutomaticDragStartsPastTheThresholdAndCopiesWithCtrl) {
  LoadcxCursors();
  TAcceptAll accept;
  fwtest::TTestControl* target = NewControl(FForm, "Target", {200, 10, 300, 110});
  target->SetOnDragOver(gui::TDragOverEvent(&accept, &TAcceptAll::Over));
  target->SetOnDragDrop(gui::TDragDropEvent(&accept, &TAcceptAll::Dropped));
  Control->SetDragMode(gui::dmAutomatic);
  Settle();
  const win::POINT p = At(Control, 20, 20), over = At(target, 30, 30);
  Display->InjectMouseMove(p.x, p.y);
  Drain();
  AwayFromLastClick();
  Display->InjectMouseDown(p.x, p.y);
  Display->InjectMouseMove(p.x + 10, p.y);
  Display->InjectKeyDown(win::VK_CONTROL);
  Display->InjectMouseMove(over.x, over.y);
  Drain();
  EXPECT_TRUE(Control->Dragging());
  EXPECT_EQ(win::GetCursor(), gui::Screen->Cursors(crcxDragCopy));
  Display->InjectKeyUp(win::VK_CONTROL);
  Display->InjectMouseMove(over.x + 1, over.y);
  Drain();
  EXPECT_EQ(win::GetCursor(), gui::Screen->Cursors(gui::crDrag));
  Display->InjectMouseUp(over.x + 1, over.y);
  Drain();
  EXPECT_FALSE(Control->Dragging());
  EXPECT_EQ(accept.Drops, 1);
  EXPECT_EQ(win::GetCapture(), nullptr);
}

// A drag object the control refuses cancels the drag as it starts: nothing
// is dropped, nothing keeps the mouse, and the next drag goes as usual.
TEST_F(ControlBaseTest, ARefusedDragObjectCancelsTheDrag) {
  TAcceptAll accept;
  fwtest::TTestControl* target = NewControl(FForm, "Target", {200, 10, 300, 110});
  target->SetOnDragOver(gui::TDragOverEvent(&accept, &TAcceptAll::Over));
  target->SetOnDragDrop(gui::TDragDropEvent(&accept, &TAcceptAll::Dropped));
  Control->SetDragMode(gui::dmAutomatic);
  Settle();
  const win::POINT p = At(Control, 20, 20), over = At(target, 30, 30);
  for (bool refuses : {true, false}) {
    Control->RefusesDragObject = refuses;
    Display->InjectMouseMove(p.x, p.y);
    Drain();
    AwayFromLastClick();
    Display->InjectMouseDown(p.x, p.y);
    Display->InjectMouseMove(p.x + 10, p.y);
    Display->InjectMouseMove(over.x, over.y);
    Drain();
    EXPECT_EQ(Control->Dragging(), !refuses);
    Display->InjectMouseUp(over.x, over.y);
    Drain();
    EXPECT_FALSE(Control->Dragging());
    EXPECT_EQ(accept.Drops, refuses ? 0 : 1);
    EXPECT_EQ(win::GetCapture(), nullptr);
    EXPECT_EQ(CurrentDragObject(), nullptr);
  }
}

// The drag object a cx control saw is never read past the drag's end, which
// frees it: dropped on the dragged control itself or on another cx control,
// released where it is not taken, or ended by Escape, and then a cx control
// paints.
TEST_F(ControlBaseTest, NoDragObjectIsKeptPastItsDrag) {
  TAcceptAll accept;
  auto* other = rtl::Create<TScrollingControl>(FForm);
  other->SetName("Other");
  other->SetBounds(200, 10, 100, 100);
  other->SetParent(FForm);
  Control->SetDragMode(gui::dmAutomatic);
  Settle();
  enum TEnd { Release, Escape };
  const struct {
    const char* Name;
    TScrollingControl* Over;
    bool Accepts;
    TEnd End;
    int Drops;
  } cases[] = {
      {"dropped on itself", Control, true, Release, 1},
      {"dropped on another", other, true, Release, 1},
      {"released where it is not taken", other, false, Release, 0},
      {"Escape over another", other, true, Escape, 0},
  };
  const win::POINT p = At(Control, 20, 20);
  for (const auto& c : cases) {
    accept.Drops = 0;
    for (TScrollingControl* target : {Control, other})
      target->SetOnDragOver(target == c.Over && c.Accepts ? gui::TDragOverEvent(&accept, &TAcceptAll::Over)
                                                          : gui::TDragOverEvent());
    c.Over->SetOnDragDrop(gui::TDragDropEvent(&accept, &TAcceptAll::Dropped));
    const win::POINT over = At(c.Over, 40, 30);
    Display->InjectMouseMove(p.x, p.y);
    Settle();
    AwayFromLastClick();
    Display->InjectMouseDown(p.x, p.y);
    Display->InjectMouseMove(p.x + 10, p.y);
    Display->InjectMouseMove(over.x, over.y);
    Settle();
    ASSERT_TRUE(Control->Dragging()) << c.Name;
    EXPECT_NE(CurrentDragObject(), nullptr) << c.Name << ": over a cx control";
    if (c.End == Escape) {
      Display->InjectKey(win::VK_ESCAPE);
      Settle();
    }
    Display->InjectMouseUp(over.x, over.y);
    Settle();
    EXPECT_FALSE(Control->Dragging()) << c.Name;
    EXPECT_EQ(accept.Drops, c.Drops) << c.Name;
    EXPECT_EQ(CurrentDragObject(), nullptr) << c.Name;
    win::RedrawWindow(other->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Settle();
  }
}

// Frees the test's form when its timer fires.
struct TFormKiller : rtl::TObject {
  gui::TForm** Form = nullptr;
  void Tick(rtl::TObject* Sender) {
    static_cast<TcxTimer*>(Sender)->SetEnabled(false);
    (*Form)->Free();
    *Form = nullptr;
  }
};

TEST_F(ControlBaseTest, AControlDestroyedWhileTheDragStartWaitsIsLeftAlone) {
  Control->SetDragMode(gui::dmAutomatic);
  TFormKiller killer;
  killer.Form = &FForm;
  auto timer = rtl::CreateOwned<TcxTimer>(nullptr);
  timer->SetInterval(50);
  timer->SetEnabled(false);
  timer->SetOnTimer(rtl::TNotifyEvent(&killer, &TFormKiller::Tick));
  // A window below takes the release once the form is gone.
  gui::TForm* below = NewForm("Below", {100, 100, 500, 400});
  below->Show();
  FForm->Hide();
  FForm->Show();
  Settle();
  ASSERT_EQ(win::WindowFromPoint(At(Control, 20, 20)), Control->Handle());
  const win::POINT p = At(Control, 20, 20);
  Display->InjectMouseMove(p.x, p.y);
  Drain();
  AwayFromLastClick();
  // The press waits for the mouse to move; meanwhile the timer ends it all.
  timer->SetEnabled(true);
  Display->InjectMouseDown(p.x, p.y);
  Display->InjectAfter(200);
  Display->InjectMouseUp(p.x, p.y);
  Display->InjectAfter(0);
  Drain();
  EXPECT_EQ(FForm, nullptr);
  EXPECT_FALSE(gui::DragActive());
  EXPECT_EQ(win::GetCapture(), nullptr);
  Display->AdvanceClock(200);
  Drain();
  EXPECT_EQ(Display->PendingEvents(), 0u);
  EXPECT_GE(win::GetKeyState(win::VK_LBUTTON), 0);
  below->Free();
}

// The capture object is stored before the old one is told it is replaced:
// whatever the old one answers, the control ends with one live capture
// object or none, each old object is told once, and a control its answer
// freed is not touched.
TEST_F(ControlBaseTest, AReplacedCaptureObjectMayLetGoOrFreeTheControl) {
  using THolder = fdtest::TCaptureHolder;
  struct TCase {
    const char* Name;
    THolder::TAnswer Answer;
    bool ByAnother;  // replaced by another object, else by nil
    bool ControlLives;
    bool AnotherHolds;
  } const cases[] = {
      {"nothing, by nil", THolder::Nothing, false, true, false},
      {"nothing, by another", THolder::Nothing, true, true, true},
      {"lets go, by nil", THolder::LetGo, false, true, false},
      {"lets go if held, by another", THolder::LetGoIfHeld, true, true, true},
      {"frees itself, by another", THolder::FreeSelf, true, true, true},
      {"frees the control, by nil", THolder::FreeControl, false, false, false},
      {"frees the control, by another", THolder::FreeControl, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* control = rtl::Create<TScrollingControl>(FForm);
    control->SetBounds(120, 10, 50, 50);
    control->SetParent(FForm);
    const rtl::TObjectWatch controlAlive(control);
    auto* old = rtl::Create<THolder>(FForm);
    const rtl::TObjectWatch oldAlive(old);
    auto* another = rtl::Create<THolder>(FForm);
    old->Control = another->Control = control;
    old->Answer = c.Answer;
    control->SetMouseCaptureObject(old);
    EXPECT_EQ(control->MouseCaptureObject(), old);
    EXPECT_EQ(win::GetCapture(), control->Handle());
    control->SetMouseCaptureObject(c.ByAnother ? another : nullptr);
    if (oldAlive.Alive()) {
      EXPECT_EQ(old->Told, 1);
      old->Free();
    }
    ASSERT_EQ(controlAlive.Alive(), c.ControlLives);
    if (c.ControlLives) {
      EXPECT_EQ(control->MouseCaptureObject(), c.AnotherHolds ? another : nullptr);
      EXPECT_EQ(win::GetCapture() == control->Handle(), c.AnotherHolds);
      control->SetMouseCaptureObject(nullptr);
      control->Free();
    }
    EXPECT_EQ(another->Told, c.AnotherHolds ? 1 : 0);
    another->Free();
  }
  // A capture object freed while it holds the capture is gone from it.
  auto* holder = rtl::Create<THolder>(FForm);
  Control->SetMouseCaptureObject(holder);
  holder->Free();
  EXPECT_EQ(Control->MouseCaptureObject(), nullptr);
  Control->SetMouseCaptureObject(nullptr);
}

}  // namespace
