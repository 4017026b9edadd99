// What the control base stands on: timers on the shared window and the
// virtual clock, mouse-leave tracking, the popup-menu routines, the popup
// form's placement, size and border, the cursors, and the unit's shutdown
// with tracking left behind.
#include <gtest/gtest.h>

#include <climits>

#include <utility>
#include <vector>

#include "editors/foundation/cxControls.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/SystemMetrics.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// A control that tracks the mouse for itself and counts what it is told.
class TTrackedControl : public fwtest::TTestControl, public editors::IcxMouseTrackingCaller {
  RTL_DECLARE_CLASS(TTrackedControl, fwtest::TTestControl)
 public:
  explicit TTrackedControl(rtl::TComponent* AOwner) : fwtest::TTestControl(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<editors::IcxMouseTrackingCaller>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  void MouseLeave() override {
    ++Left;
    // Tracks again, over other bounds, once.
    if (!editors::cxRectIsEmpty(TrackAgainOver)) {
      editors::EndMouseTracking(this);
      editors::BeginMouseTracking(nullptr, std::exchange(TrackAgainOver, gui::TRect{}), this);
    }
  }
  void WndProc(win::TMessage& Message) override {
    // As the suite's controls do: the leave message ends the tracking.
    if (Message.Msg == win::CM_MOUSELEAVE && EndOnLeaveMessage) editors::EndMouseTracking(this);
    inherited::WndProc(Message);
  }
  int Left = 0;
  gui::TRect TrackAgainOver{};
  bool EndOnLeaveMessage = false;
};

// The suite's popup-menu interface on a component.
class TOwnMenu : public rtl::TComponent, public editors::IcxPopupMenu {
  RTL_DECLARE_CLASS(TOwnMenu, rtl::TComponent)
 public:
  explicit TOwnMenu(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<editors::IcxPopupMenu>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  bool IsShortCut(gui::TWMKey& Message) override { return Message.CharCode() == 'Q'; }
  void Popup(rtl::Integer X, rtl::Integer Y) override { At = {X, Y}; }
  gui::TPoint At{-1, -1};
};

// A tracked control that its leave message frees, and that ends its
// tracking on its way out, as the suite's controls do. What it is told
// is counted outside it.
int gLeftAfterFree = 0;
class TFreedOnLeave : public TTrackedControl {
  RTL_DECLARE_CLASS(TFreedOnLeave, TTrackedControl)
 public:
  explicit TFreedOnLeave(rtl::TComponent* AOwner) : TTrackedControl(AOwner) {}
  void MouseLeave() override { ++gLeftAfterFree; }
  void WndProc(win::TMessage& Message) override {
    if (Message.Msg == win::CM_MOUSELEAVE) {
      Free();
      return;
    }
    inherited::WndProc(Message);
  }

 protected:
  void Destruct() override {
    editors::EndMouseTracking(this);
    inherited::Destruct();
  }
};

// A tracking caller apart from the control it tracks over, that ends its
// tracking on its way out; what it is told is counted outside it.
int gCallerToldAfterFree = 0;
class TApartCaller : public rtl::TComponent, public editors::IcxMouseTrackingCaller {
  RTL_DECLARE_CLASS(TApartCaller, rtl::TComponent)
 public:
  explicit TApartCaller(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<editors::IcxMouseTrackingCaller>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  void MouseLeave() override { ++gCallerToldAfterFree; }
  bool EndsOnItsWayOut = true;

 protected:
  void Destruct() override {
    if (EndsOnItsWayOut) editors::EndMouseTracking(this);
    inherited::Destruct();
  }
};

// A caller of the suite's interfaces (a popup menu, a tracking caller that
// answers hit tests) whose answer frees it: a shortcut asked for, a popup,
// or a hit test of the tracking timer. What comes after is counted outside
// it.
int gAnsweredAfterFree = 0;
class TFreedByItsAnswer : public rtl::TComponent, public editors::IcxPopupMenu,
                          public editors::IcxMouseTrackingCaller2 {
  RTL_DECLARE_CLASS(TFreedByItsAnswer, rtl::TComponent)
 public:
  explicit TFreedByItsAnswer(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<editors::IcxPopupMenu, editors::IcxMouseTrackingCaller2,
                           editors::IcxMouseTrackingCaller>(this, IID, Obj))
      return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  bool IsShortCut(gui::TWMKey&) override {
    Free();
    return true;
  }
  void Popup(rtl::Integer, rtl::Integer) override { Free(); }
  bool PtInCaller(const gui::TPoint&) override {
    Free();
    return false;
  }
  void MouseLeave() override { ++gAnsweredAfterFree; }

 protected:
  void Destruct() override {
    editors::EndMouseTracking(this);
    inherited::Destruct();
  }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TFreedByItsAnswer)
RTL_IMPLEMENT_CLASS(fdtest::TApartCaller)
RTL_IMPLEMENT_CLASS(fdtest::TTrackedControl)
RTL_IMPLEMENT_CLASS(fdtest::TFreedOnLeave)
RTL_IMPLEMENT_CLASS(fdtest::TOwnMenu)

namespace {

using namespace editors;
using fdtest::TTrackedControl;

class ControlsUtilsTest : public fdtest::FoundationTest {
 protected:
  // A control of class C on a new form (Form), shown with the mouse resting
  // on it and the clock moving only when the test moves it; Inside and
  // Outside are screen points on it and beside it.
  template <class C>
  C* UnderTheMouse() {
    Form = NewForm("TrackForm");
    auto* control = rtl::Create<C>(Form);
    control->SetBoundsRect({10, 10, 60, 40});
    control->SetParent(Form);
    Form->Show();
    Drain();
    Inside = At(control, 5, 5);
    Outside = At(control, 70, 5);
    Display->InjectMouseMove(Inside.x, Inside.y);
    Drain();
    Display->SetAutoAdvance(false);
    return control;
  }
  // The mouse moves off the control and the tracking timer has its ticks.
  void LeaveAndLetTheTimerTick() {
    Display->InjectMouseMove(Outside.x, Outside.y);
    Drain();
    Display->AdvanceClock(10);
    Drain();
    Display->AdvanceClock(30);
    Drain();
  }
  gui::TForm* Form = nullptr;
  win::POINT Inside{}, Outside{};
};

struct TTicks : rtl::TObject {
  std::vector<uint32_t> At;
  void Tick(rtl::TObject*) { At.push_back(win::GetTickCount()); }
};

TEST_F(ControlsUtilsTest, TimersRunOnTheSharedWindowOnlyWithAnEvent) {
  auto timer = rtl::CreateOwned<TcxTimer>(nullptr);
  EXPECT_EQ(timer->Interval(), 1000u);
  timer->SetInterval(0);
  EXPECT_EQ(timer->Interval(), 1000u);
  timer->SetInterval(50);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_FALSE(timer->Running());  // nothing to call: no window timer
  TTicks ticks;
  Display->SetAutoAdvance(false);
  const uint32_t start = win::GetTickCount();
  timer->SetOnTimer(rtl::TNotifyEvent(&ticks, &TTicks::Tick));
  EXPECT_TRUE(timer->Running());
  for (int i = 0; i < 12; ++i) {
    Display->AdvanceClock(10);
    Drain();
  }
  ASSERT_EQ(ticks.At.size(), 2u);
  EXPECT_EQ(ticks.At[0] - start, 50u);
  EXPECT_EQ(ticks.At[1] - start, 100u);
  timer->SetEnabled(false);
  EXPECT_FALSE(timer->Running());
  Display->AdvanceClock(100);
  Drain();
  EXPECT_EQ(ticks.At.size(), 2u);

  // A tick on its way for a timer freed meanwhile goes nowhere.
  timer->SetEnabled(true);
  const auto id = reinterpret_cast<win::WPARAM>(timer.get());
  timer.reset();
  win::PostMessageA(GetTimerWindow()->Handle(), win::WM_TIMER, id, 0);
  Drain();
  EXPECT_EQ(ticks.At.size(), 2u);
}

TEST_F(ControlsUtilsTest, LeavingATrackedControlTellsItOnceWithinATick) {
  auto* control = UnderTheMouse<TTrackedControl>();
  fwtest::TMessageLog log;
  control->Log = &log;
  BeginMouseTracking(control, control->ClientRect(), control);
  BeginMouseTracking(control, control->ClientRect(), control);  // one timer
  EXPECT_TRUE(IsMouseTracked(control));
  Display->AdvanceClock(30);  // still inside
  Drain();
  EXPECT_EQ(control->Left, 0);

  Display->InjectMouseMove(Outside.x, Outside.y);
  Drain();
  log.Entries.clear();
  Display->AdvanceClock(10);
  Drain();
  EXPECT_EQ(control->Left, 1);
  EXPECT_EQ(log.Of(control->Name()), std::vector<win::UINT>{win::CM_MOUSELEAVE});
  EXPECT_FALSE(IsMouseTracked(control));
  Display->AdvanceClock(50);
  Drain();
  EXPECT_EQ(control->Left, 1);
  EndMouseTracking(control);  // no longer tracked: nothing happens

  // A caller that begins tracking again from its leave keeps that tracking.
  Display->InjectMouseMove(Inside.x, Inside.y);
  Drain();
  BeginMouseTracking(control, control->ClientRect(), control);
  control->TrackAgainOver = {Outside.x - 5, Outside.y - 5, Outside.x + 5, Outside.y + 5};
  Display->InjectMouseMove(Outside.x, Outside.y);
  Drain();
  Display->AdvanceClock(10);
  Drain();
  EXPECT_EQ(control->Left, 2);
  EXPECT_TRUE(IsMouseTracked(control));
  Display->InjectMouseMove(Outside.x + 20, Outside.y);
  Drain();
  Display->AdvanceClock(10);
  Drain();
  EXPECT_EQ(control->Left, 3);
  EXPECT_FALSE(IsMouseTracked(control));

  // Its leave message ends the tracking (the timer goes in its own tick),
  // or ends it and begins another, which is kept.
  for (const bool again : {false, true}) {
    Display->InjectMouseMove(Inside.x, Inside.y);
    Drain();
    BeginMouseTracking(control, control->ClientRect(), control);
    control->EndOnLeaveMessage = true;
    if (again) control->TrackAgainOver = {Outside.x - 5, Outside.y - 5, Outside.x + 5, Outside.y + 5};
    Display->InjectMouseMove(Outside.x, Outside.y);
    Drain();
    Display->AdvanceClock(10);
    Drain();
    EXPECT_EQ(IsMouseTracked(control), again);
    control->EndOnLeaveMessage = false;
    EndMouseTracking(control);
  }
  EXPECT_EQ(control->Left, 5);
  Form->Free();
}

TEST_F(ControlsUtilsTest, AControlFreedByItsLeaveMessageIsToldNothingMore) {
  auto* control = UnderTheMouse<fdtest::TFreedOnLeave>();
  fdtest::gLeftAfterFree = 0;
  BeginMouseTracking(control, control->ClientRect(), control);
  Display->InjectMouseMove(Outside.x, Outside.y);
  Drain();
  Display->AdvanceClock(10);
  Drain();
  EXPECT_EQ(Form->ControlCount(), 0);
  EXPECT_EQ(fdtest::gLeftAfterFree, 0);
  Form->Free();
}

// A caller other than the control, freed by the control's leave message
// (or freed before, without ending its tracking), is told nothing.
TEST_F(ControlsUtilsTest, ACallerFreedByTheControlsLeaveMessageIsToldNothing) {
  for (const bool endsOnItsWayOut : {true, false}) {
    SCOPED_TRACE(endsOnItsWayOut ? "ends its tracking as it goes" : "freed before the tick");
    auto* control = UnderTheMouse<fwtest::TTestControl>();
    fdtest::gCallerToldAfterFree = 0;
    auto* caller = rtl::Create<fdtest::TApartCaller>(nullptr);
    int leaves = 0;
    control->Spy = [&](fwtest::TTestControl*, win::TMessage& Message) {
      if (Message.Msg != win::CM_MOUSELEAVE) return;
      ++leaves;
      if (caller) std::exchange(caller, nullptr)->Free();
    };
    BeginMouseTracking(control, control->ClientRect(), caller);
    if (!endsOnItsWayOut) {
      // Freed with its tracking left behind: the timer must not call it.
      control->Spy = nullptr;
      caller->EndsOnItsWayOut = false;
      std::exchange(caller, nullptr)->Free();
      EXPECT_FALSE(IsMouseTracked(nullptr));
    }
    LeaveAndLetTheTimerTick();
    EXPECT_EQ(fdtest::gCallerToldAfterFree, 0);
    EXPECT_EQ(leaves, endsOnItsWayOut ? 1 : 0);
    EXPECT_EQ(caller, nullptr);
    Form->Free();
    Display->SetAutoAdvance(true);
  }
}

// The control's window, made on demand for its place on the screen, runs
// its handlers: one that frees the caller leaves nothing tracked (the
// tracking read the freed caller).
TEST_F(ControlsUtilsTest, ACallerFreedWhileTheControlsWindowIsMadeIsNotTracked) {
  Form = NewForm("TrackForm");
  auto* control = rtl::Create<fwtest::TTestControl>(Form);
  control->SetBoundsRect({10, 10, 60, 40});
  control->SetParent(Form);
  ASSERT_FALSE(control->HandleAllocated());
  auto* caller = rtl::Create<fdtest::TApartCaller>(nullptr);
  control->Spy = [&](fwtest::TTestControl*, win::TMessage&) {
    if (caller) std::exchange(caller, nullptr)->Free();
  };
  IcxMouseTrackingCaller* const given = caller;
  BeginMouseTracking(control, control->ClientRect(), given);
  EXPECT_EQ(caller, nullptr);
  EXPECT_FALSE(IsMouseTracked(given));
  control->Spy = nullptr;
  Form->Free();
}

// The interface asked for is given back only while its object lives: a
// caller freed by its own answer is touched no more (under the sanitizers,
// a release into freed memory is reported).
TEST_F(ControlsUtilsTest, ACallerFreedByItsOwnAnswerIsLetGoUntouched) {
  {
    win::TMessage m{win::WM_KEYDOWN, 'Q', 0, 0};
    gui::TWMKey key(m);
    EXPECT_TRUE(IsPopupMenuShortCut(rtl::Create<fdtest::TFreedByItsAnswer>(nullptr), key));
    EXPECT_TRUE(ShowPopupMenu(nullptr, rtl::Create<fdtest::TFreedByItsAnswer>(nullptr), 1, 2));
  }
  auto* control = UnderTheMouse<fwtest::TTestControl>();
  fdtest::gAnsweredAfterFree = 0;
  auto* caller = rtl::Create<fdtest::TFreedByItsAnswer>(nullptr);
  const rtl::TObjectWatch alive(caller);
  BeginMouseTracking(control, control->ClientRect(), caller);
  LeaveAndLetTheTimerTick();
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(fdtest::gAnsweredAfterFree, 0);
  EXPECT_FALSE(IsMouseTracked(nullptr));
  Form->Free();
  Display->SetAutoAdvance(true);
}

TEST_F(ControlsUtilsTest, ShutdownFreesTrackingLeftBehindAndSaysSo) {
  gui::TForm* form = NewForm("LeftForm");
  auto* tracked = rtl::Create<TTrackedControl>(form);
  BeginMouseTracking(nullptr, {0, 0, 1, 1}, tracked);
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(FinalizecxControls());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("mouse tracking"), std::string::npos) << log;
  EXPECT_FALSE(IsMouseTracked(tracked));
  // Started again, the unit is whole: its cursors are back in the table.
  gui::Screen->SetCursors(crcxFullScroll, nullptr);
  InitializecxControls();
  EXPECT_NE(gui::Screen->Cursors(crcxFullScroll), gui::Screen->Cursors(gui::crDefault));
  form->Free();
}

TEST_F(ControlsUtilsTest, TheSuitesCursorsAreItsOwnDrawings) {
  LoadcxCursors();
  const win::HCURSOR arrow = gui::Screen->Cursors(gui::crDefault);
  for (gui::TCursor c = crcxDragCopy; c <= crcxDrag; ++c) {
    const win::HCURSOR h = gui::Screen->Cursors(c);
    EXPECT_NE(h, arrow) << c;
    const win::TIconImage* image = win::IconImage(h);
    ASSERT_NE(image, nullptr) << c;
    EXPECT_EQ(image->Width, 32);
  }
  // The scrolling cursors point from their middle, the dragging ones from
  // the arrow's tip.
  EXPECT_EQ(win::IconImage(gui::Screen->Cursors(crcxFullScroll))->Hotspot, (win::POINT{15, 15}));
  EXPECT_EQ(win::IconImage(gui::Screen->Cursors(crcxDrag))->Hotspot, (win::POINT{0, 0}));
  EXPECT_EQ(gui::Screen->Cursors(crcxHandPoint), win::LoadCursorA(nullptr, win::IDC_HAND));
}

TEST_F(ControlsUtilsTest, PopupMenusOfEitherKind) {
  auto own = rtl::CreateOwned<fdtest::TOwnMenu>(nullptr);
  auto popup = rtl::CreateOwned<gui::TPopupMenu>(nullptr);
  auto other = rtl::CreateOwned<rtl::TComponent>(nullptr);
  EXPECT_TRUE(IsPopupMenu(own.get()));
  EXPECT_TRUE(IsPopupMenu(popup.get()));
  EXPECT_FALSE(IsPopupMenu(other.get()));
  EXPECT_FALSE(IsPopupMenu(nullptr));

  win::TMessage m{win::WM_KEYDOWN, 'Q', 0, 0};
  gui::TWMKey key(m);
  EXPECT_TRUE(IsPopupMenuShortCut(own.get(), key));
  EXPECT_FALSE(IsPopupMenuShortCut(other.get(), key));
  EXPECT_FALSE(IsPopupMenuShortCut(nullptr, key));

  EXPECT_TRUE(ShowPopupMenu(nullptr, own.get(), 12, 34));
  EXPECT_EQ(own->At, (gui::TPoint{12, 34}));
  EXPECT_FALSE(ShowPopupMenu(nullptr, other.get(), 0, 0));
  EXPECT_FALSE(ShowPopupMenu(nullptr, nullptr, 0, 0));
  popup->SetAutoPopup(false);
  EXPECT_FALSE(ShowPopupMenu(nullptr, popup.get(), 0, 0));
}

TEST_F(ControlsUtilsTest, SmallUtilities) {
  EXPECT_EQ(RemoveAccelChars("Sa&ve && E&xit&"), "Save & Exit_");
  EXPECT_EQ(RemoveAccelChars(""), "");
  EXPECT_EQ(RemoveAccelChars("&"), "_");
  EXPECT_EQ(ShiftStateToMouseKeys({gui::ssShift, gui::ssAlt, gui::ssLeft, gui::ssMiddle, gui::ssDouble}),
            win::MK_SHIFT | win::MK_LBUTTON | win::MK_MBUTTON);
  EXPECT_EQ(ShiftStateToMouseKeys({gui::ssCtrl, gui::ssRight}), win::MK_CONTROL | win::MK_RBUTTON);
  EXPECT_TRUE(IsTextChar(' '));
  EXPECT_TRUE(IsTextChar(char(0xE9)));
  EXPECT_FALSE(IsTextChar('\t'));
  EXPECT_FALSE(IsComponentLoading(nullptr));
  // No control: the keyboard's point stands, a mouse point is outside, and
  // nothing is raised or shown.
  {
    win::TMessage keyboard{win::WM_CONTEXTMENU, 0, -1, 0}, mouse{win::WM_CONTEXTMENU, 0, win::MAKELPARAM(5, 5), 0};
    gui::TWMContextMenu fromKeyboard(keyboard), fromMouse(mouse);
    TPoint p{};
    EXPECT_TRUE(GetContextMenuPoint(nullptr, fromKeyboard, p));
    EXPECT_FALSE(GetContextMenuPoint(nullptr, fromMouse, p));
    bool handled = false, raised = false;
    EXPECT_FALSE(RaiseContextPopup(nullptr, {1, 1}, handled, [&] { raised = true; }).has_value());
    EXPECT_FALSE(raised);
  }
  // Within the threshold of the origin only; opposite limits of int are far apart.
  EXPECT_TRUE(InDragThreshold({10, 10}, 11, 9));
  EXPECT_FALSE(InDragThreshold({10, 10}, 10, 40));
  EXPECT_FALSE(InDragThreshold({INT32_MIN, 0}, INT32_MAX, 0));
  EXPECT_FALSE(InDragThreshold({0, INT32_MAX}, 0, INT32_MIN));
}

// The popup's placement in a work area of 1024 x 768: a popup 200 x 300.
using PopupPlacementTest = fdtest::WorkAreaTest;

TEST_F(PopupPlacementTest, BesideTheOwnerFlippedAndPushedIntoTheWorkArea) {
  const struct {
    const char* Name;
    TRect Owner;
    int Direction, Horz, Vert, Width;
    gui::TPoint Expected;
  } cases[] = {
      {"below", {100, 100, 300, 120}, 1, 0, 2, 200, {100, 120}},
      {"no room below: above", {100, 600, 300, 620}, 1, 0, 2, 200, {100, 300}},
      {"no room either side: stays below", {100, 300, 300, 320}, 1, 0, 2, 200, {100, 320}},
      {"pushed left", {900, 100, 1000, 120}, 1, 0, 2, 200, {824, 120}},
      {"right edges aligned", {400, 100, 700, 120}, 1, 2, 2, 200, {500, 120}},
      {"centred, too wide", {400, 100, 500, 120}, 1, 1, 2, 1200, {0, 120}},
      {"above, no room: below", {100, 200, 300, 220}, 1, 0, 0, 200, {100, 220}},
      {"to the right", {100, 100, 300, 120}, 0, 2, 0, 200, {300, 100}},
      {"to the right, no room: left", {900, 100, 1000, 120}, 0, 2, 0, 200, {700, 100}},
      {"to the right, pushed up", {100, 700, 300, 720}, 0, 2, 0, 200, {300, 468}},
      // The owner's bounds are the caller's: at int's limits the place is
      // worked out as for any other, held within int.
      {"below one spanning int", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 1, 0, 2, 200, {0, INT_MAX}},
      {"centred below one at the greatest: flipped above", {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, 1, 1, 2, 200,
       {824, INT_MAX - 310}},
      {"left of one at the least: flipped right", {INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN + 5}, 0, 0, 0, 200,
       {INT_MIN + 5, 0}},
  };
  auto popup = rtl::CreateOwned<TcxPopupWindow>();
  for (const auto& c : cases) {
    popup->SetBounds(0, 0, c.Width, 300);
    popup->SetDirection(c.Direction);
    popup->SetAlignHorz(c.Horz);
    popup->SetAlignVert(c.Vert);
    popup->SetAnchorBounds(c.Owner);
    gui::TPoint p;
    popup->CalcPosition(p);
    EXPECT_EQ(p, c.Expected) << c.Name;
    EXPECT_EQ(popup->AlignVert(), c.Vert) << c.Name;  // the popup's own values stay
  }
}

TEST_F(PopupPlacementTest, ShownBesideItsOwnerSizedToItsControlsAndFramed) {
  gui::TForm* owner = NewForm("PopupOwner", {100, 100, 500, 400});
  owner->Show();
  auto popup = rtl::CreateOwned<TcxPopupWindow>();
  auto* child = NewControl(popup.get(), "Inner", {0, 0, 40, 20});
  child->SetColor(gui::clRed);
  popup->SetBorderStyle(pwbSingle);
  popup->SetFrameSpace(2);
  popup->SetFrameColor(gui::clBlue);
  popup->SetAnchorParent(owner);
  popup->SetAnchorBounds({10, 10, 60, 30});
  popup->ShowAtPosition();
  for (int i = 0; i < 5; ++i) Settle();
  EXPECT_EQ(child->BoundsRect(), (TRect{3, 3, 43, 23}));
  EXPECT_EQ(popup->Width(), 46);
  EXPECT_EQ(popup->Height(), 26);
  const gui::TPoint corner = owner->ClientToScreen({10, 30});
  EXPECT_EQ(popup->Left(), corner.x);
  EXPECT_EQ(popup->Top(), corner.y);
  EXPECT_TRUE(popup->Visible());
  // The frame ring in the frame colour, the frame space inside it.
  const std::vector<uint32_t> screen = Display->ReadScreen();
  const auto pixel = [&](int x, int y) {
    const gui::TPoint p = popup->ClientToScreen({x, y});
    return screen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(pixel(45, 25), 0x0000FFu);
  EXPECT_EQ(pixel(5, 5), 0xFF0000u);
  const win::COLORREF face = fdtest::RGBOf(gui::clBtnFace);
  EXPECT_EQ(pixel(1, 1), (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16));
  // Closing up hides it.
  popup->CloseUp();
  EXPECT_FALSE(popup->Visible());
  // Shown again, it keeps its size and its child its place; a wider frame
  // moves the child by the difference.
  popup->ShowAtPosition();
  EXPECT_EQ(child->BoundsRect(), (TRect{3, 3, 43, 23}));
  EXPECT_EQ(popup->Width(), 46);
  popup->CloseUp();
  popup->SetFrameSpace(4);
  popup->ShowAtPosition();
  EXPECT_EQ(child->BoundsRect(), (TRect{5, 5, 45, 25}));
  EXPECT_EQ(popup->Height(), 30);
  popup->CloseUp();
  // An anchor parent freed is forgotten: the bounds are then the screen's.
  owner->Free();
  EXPECT_EQ(popup->AnchorParent(), nullptr);
  popup->ShowAtPosition();
  EXPECT_EQ(popup->Left(), 10);
  EXPECT_EQ(popup->Top(), 30);
  popup->CloseUp();
}

// A child added after the popup was first shown is moved in by the frame
// as the first ones were, and counted in its size: reused, the popup lays
// out as one made with both children; a child taken out and put back is
// moved in again.
TEST_F(PopupPlacementTest, AChildAddedAfterAShowingIsFramedAsTheFirstOnes) {
  gui::TForm* owner = NewForm("PopupOwner", {100, 100, 500, 400});
  owner->Show();
  const auto made = [&](bool WithSecond) {
    auto popup = rtl::CreateOwned<TcxPopupWindow>();
    NewControl(popup.get(), "A", {0, 0, 40, 20});
    if (WithSecond) NewControl(popup.get(), "B", {0, 20, 40, 40});
    popup->SetBorderStyle(pwbSingle);
    popup->SetFrameSpace(2);
    popup->SetAnchorParent(owner);
    popup->SetAnchorBounds({10, 10, 60, 30});
    return popup;
  };
  auto fresh = made(true);
  fresh->ShowAtPosition();
  fresh->CloseUp();
  EXPECT_EQ(fresh->Controls(1)->BoundsRect(), (TRect{3, 23, 43, 43}));
  EXPECT_EQ(fresh->Width(), 46);
  EXPECT_EQ(fresh->Height(), 46);

  auto reused = made(false);
  reused->ShowAtPosition();
  reused->CloseUp();
  gui::TControl* b = NewControl(reused.get(), "B", {0, 20, 40, 40});
  reused->ShowAtPosition();
  reused->CloseUp();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(reused->Controls(i)->BoundsRect(), fresh->Controls(i)->BoundsRect()) << i;
  EXPECT_EQ(reused->Width(), fresh->Width());
  EXPECT_EQ(reused->Height(), fresh->Height());

  // Out and back in at its first place: moved in again.
  b->SetParent(nullptr);
  b->SetBounds(0, 20, 40, 20);
  b->SetParent(reused.get());
  reused->ShowAtPosition();
  reused->CloseUp();
  EXPECT_EQ(b->BoundsRect(), (TRect{3, 23, 43, 43}));
  EXPECT_EQ(reused->Height(), 46);
  owner->Free();
}

// Sized to its child and placed, the popup runs its OnResize each time:
// freed there at any of them, it stops and is not shown.
TEST_F(PopupPlacementTest, APopupFreedWhileItIsSizedAndPlacedIsLeftAlone) {
  struct TKiller : rtl::TObject {
    TcxPopupWindow* Popup = nullptr;
    int Left = 0;
    void Resized(rtl::TObject*) {
      if (Left > 0 && --Left == 0) rtl::FreeAndNil(Popup);
    }
  } killer;
  gui::TForm* owner = NewForm("PopupOwner", {100, 100, 500, 400});
  owner->Show();
  Settle();
  // The calls that change its size: its width and its height, each one
  // OnResize; the first showing counts them.
  int calls = 0;
  for (int freedAt = 0; freedAt == 0 || freedAt <= calls; ++freedAt) {
    SCOPED_TRACE(freedAt);
    killer.Popup = rtl::Create<TcxPopupWindow>();
    NewControl(killer.Popup, "Inner", {0, 0, 40, 20});
    killer.Popup->SetAnchorParent(owner);
    killer.Popup->SetAnchorBounds({10, 10, 60, 30});
    // Its window made first: each change of size reaches OnResize at once.
    killer.Popup->HandleNeeded();
    killer.Left = freedAt == 0 ? 1000 : freedAt;
    killer.Popup->SetOnResize(rtl::TNotifyEvent(&killer, &TKiller::Resized));
    killer.Popup->ShowAtPosition();
    if (freedAt == 0) {
      calls = 1000 - killer.Left;
      ASSERT_GE(calls, 2);
      EXPECT_TRUE(killer.Popup->Visible());
      rtl::FreeAndNil(killer.Popup);
    } else {
      EXPECT_EQ(killer.Popup, nullptr);
    }
    Settle();
  }
  owner->Free();
}

// The frame's extents are the caller's: at int's greatest the child is
// moved in and the popup sized, each held within int.
TEST_F(PopupPlacementTest, AFrameAtTheLimitsOfIntSizesThePopupWithinInt) {
  auto popup = rtl::CreateOwned<TcxPopupWindow>();
  gui::TControl* child = NewControl(popup.get(), "Inner", {5, 5, 45, 25});
  popup->SetBorderStyle(pwbSingle);
  popup->SetFrameSpace(INT_MAX);
  popup->AutoSizeToControls();
  EXPECT_GE(child->Left(), 5);
  EXPECT_GE(child->Top(), 5);
  EXPECT_GT(popup->Width(), 0);
  EXPECT_GT(popup->Height(), 0);
  // No larger than the screen: more would show nothing.
  EXPECT_LE(popup->Width(), win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN));
  EXPECT_LE(popup->Height(), win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN));
}

// The user's OnDeactivate may free the popup: closing up touches nothing
// of it afterwards.
TEST_F(PopupPlacementTest, APopupFreedByItsDeactivateIsLeftAlone) {
  struct TKiller : rtl::TObject {
    TcxPopupWindow* Popup = nullptr;
    void Kill(rtl::TObject*) { rtl::FreeAndNil(Popup); }
  } killer;
  gui::TForm* owner = NewForm("PopupOwner", {100, 100, 500, 400});
  owner->Show();
  Settle();
  killer.Popup = rtl::Create<TcxPopupWindow>();
  killer.Popup->SetBounds(0, 0, 50, 50);
  killer.Popup->SetOnDeactivate(rtl::TNotifyEvent(&killer, &TKiller::Kill));
  killer.Popup->SetAnchorParent(owner);
  killer.Popup->ShowAtPosition();
  win::SetActiveWindow(killer.Popup->Handle());
  Settle();
  win::SetActiveWindow(owner->Handle());
  Settle();
  EXPECT_EQ(killer.Popup, nullptr);
  owner->Free();
}

// Activated, the popup keeps the caption of the window it took the
// activation from active; the application left, it makes that caption
// inactive and closes.
TEST_F(PopupPlacementTest, AnActivatedPopupKeepsItsOwnersCaptionActiveUntilTheApplicationIsLeft) {
  static win::HWND watched = nullptr;
  static std::vector<win::WPARAM> told;  // the WM_NCACTIVATEs the owner got, in order
  told.clear();
  const win::HHOOK hook = win::SetWindowsHookExA(
      win::WH_CALLWNDPROC,
      [](int Code, win::WPARAM W, win::LPARAM L) -> win::LRESULT {
        const auto* m = reinterpret_cast<const win::CWPSTRUCT*>(L);
        if (Code == win::HC_ACTION && m->hwnd == watched && m->message == win::WM_NCACTIVATE) told.push_back(m->wParam);
        return win::CallNextHookEx(nullptr, Code, W, L);
      },
      nullptr, win::GetCurrentThreadId());
  const rtl::TFinally unhook([&] { win::UnhookWindowsHookEx(hook); });
  gui::TForm* owner = NewForm("PopupOwner", {100, 100, 500, 400});
  owner->Show();
  Settle();
  watched = owner->Handle();
  auto popup = rtl::CreateOwned<TcxPopupWindow>();
  popup->SetBounds(0, 0, 50, 50);
  popup->SetAnchorParent(owner);
  popup->ShowAtPosition();
  win::SetActiveWindow(popup->Handle());
  Settle();
  EXPECT_EQ(popup->FormerActiveWindow(), owner->Handle());
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), win::WPARAM(win::TRUE));
  // (Hidden, the popup hands the activation back: what comes after is the system's.)
  const size_t before = told.size();
  win::SendMessageA(popup->Handle(), win::WM_ACTIVATEAPP, win::FALSE, 0);
  Settle();
  ASSERT_GT(told.size(), before);
  EXPECT_EQ(told[before], win::WPARAM(win::FALSE));
  EXPECT_FALSE(popup->Visible());
  owner->Free();
}

}  // namespace
