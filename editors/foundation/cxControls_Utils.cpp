// Hidden message windows, timers on one shared window, mouse-leave
// tracking, the popup-menu routines, the popup form and its placement, and
// the small utilities of the control base.
#include <algorithm>
#include <cstdint>
#include <set>

#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxHeldInterface.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxMessageWindow)
RTL_IMPLEMENT_CLASS(editors::TcxTimer)
RTL_IMPLEMENT_CLASS(editors::TcxPopupWindow)

// --------------------------------------------------------- message windows

void TcxMessageWindow::Construct() {
  inherited::Construct();
  FHandle = gui::AllocateHWnd(win::TWndMethod(this, &TcxMessageWindow::WndProc));
}

void TcxMessageWindow::Destruct() {
  if (FHandle) gui::DeallocateHWnd(FHandle);
  FHandle = nullptr;
  inherited::Destruct();
}

void TcxMessageWindow::WndProc(win::TMessage& Message) {
  Message.Result = win::DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// The window every TcxTimer runs on: a WM_TIMER goes to the running timer
// whose id (its own address) it carries, and is dropped for any other id,
// such as a timer freed while its message was on its way.
class TcxTimerWindow : public TcxMessageWindow {
  using inherited = TcxMessageWindow;

 public:
  std::set<TcxTimer*> Running;

 protected:
  void WndProc(win::TMessage& Message) override {
    if (Message.Msg != win::WM_TIMER) {
      inherited::WndProc(Message);
      return;
    }
    auto* timer = reinterpret_cast<TcxTimer*>(Message.WParam);
    // The timer may free itself from its tick: nothing touches it after.
    if (Running.count(timer)) timer->TimerElapsed();
  }
};

namespace {
TcxMessageWindow* gSharedMessageWindow = nullptr;
TcxTimerWindow* gTimerWindow = nullptr;

TcxTimerWindow* TimerWindow() {
  if (!gTimerWindow) gTimerWindow = rtl::Create<TcxTimerWindow>();
  return gTimerWindow;
}
}  // namespace

TcxMessageWindow* GetTimerWindow() { return TimerWindow(); }

TcxMessageWindow* GetSharedMessageWindow() {
  if (!gSharedMessageWindow) gSharedMessageWindow = rtl::Create<TcxMessageWindow>();
  return gSharedMessageWindow;
}

// ------------------------------------------------------------------ timers

void TcxTimer::Destruct() {
  StopTimer();
  inherited::Destruct();
}

void TcxTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TcxTimer::SetInterval(rtl::Cardinal Value) {
  if (Value == 0 || Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TcxTimer::SetOnTimer(const rtl::TNotifyEvent& Value) {
  FOnTimer = Value;
  UpdateTimer();
}

void TcxTimer::TimerElapsed() {
  if (FOnTimer) FOnTimer(this);
}

void TcxTimer::UpdateTimer() {
  StopTimer();
  StartTimer();
}

void TcxTimer::StopTimer() {
  if (!FRunning) return;
  win::KillTimer(TimerWindow()->Handle(), reinterpret_cast<win::UINT_PTR>(this));
  TimerWindow()->Running.erase(this);
  FRunning = false;
}

// A failed SetTimer is tried again at the next change.
void TcxTimer::StartTimer() {
  if (!FEnabled || FRunning || !FOnTimer) return;
  FRunning = win::SetTimer(TimerWindow()->Handle(), reinterpret_cast<win::UINT_PTR>(this), FInterval, nullptr) != 0;
  if (FRunning) TimerWindow()->Running.insert(this);
}

// ---------------------------------------------------------- mouse tracking

namespace {

class TMouseTrackingTimer : public TcxTimer {
 public:
  TMouseTrackingTimer(gui::TWinControl* AControl, const TRect& ABounds, IcxMouseTrackingCaller* ACaller)
      : TcxTimer(nullptr),
        Control(AControl),
        ControlAlive(AControl),
        Bounds(ABounds),
        Caller(ACaller),
        CallerObject(dynamic_cast<rtl::TObject*>(ACaller)),
        CallerAlive(CallerObject) {}
  // The control, or nil once it is freed (a caller other than the control
  // may outlive it).
  gui::TWinControl* LiveControl() const { return ControlAlive.Alive() ? Control : nullptr; }
  gui::TWinControl* Control;
  rtl::TObjectWatch ControlAlive;
  TRect Bounds;  // screen coordinates
  IcxMouseTrackingCaller* Caller;
  // A caller that is an object is watched: it may be freed without ending
  // its tracking, or by the control's leave handlers.
  rtl::TObject* CallerObject;
  rtl::TObjectWatch CallerAlive;
  bool CallerGone() const { return CallerObject && !CallerAlive.Alive(); }

 protected:
  void Construct() override {
    TcxTimer::Construct();
    SetInterval(10);
    SetOnTimer(rtl::TNotifyEvent(this, &TMouseTrackingTimer::Tick));
  }

 private:
  bool MouseInside(const TPoint& P) {
    // The hit test may free the caller.
    const TcxHeldInterface<IcxMouseTrackingCaller2> caller2(Caller);
    if (caller2) {
      gui::TWinControl* control = LiveControl();
      return control && control->HandleAllocated() && caller2->PtInCaller(control->ScreenToClient(P));
    }
    return win::PtInRect(&Bounds, P) != 0;
  }

  void Tick(rtl::TObject*);
};

// The timers tracking now; they own themselves through this list.
std::vector<TMouseTrackingTimer*> gTrackingTimers;

TMouseTrackingTimer* FindTrackingTimer(IcxMouseTrackingCaller* Caller) {
  for (TMouseTrackingTimer* t : gTrackingTimers)
    if (t->Caller == Caller) return t;
  return nullptr;
}

// Frees the timers still tracking (a caller that never ended its
// tracking); answers how many there were.
size_t FreeTrackingTimers() {
  std::vector<TMouseTrackingTimer*> timers;
  timers.swap(gTrackingTimers);
  for (TMouseTrackingTimer* t : timers) t->Free();
  return timers.size();
}

// The leave notifications may end the tracking, which frees this timer:
// what it needs is copied first, and nothing of it is touched after.
void TMouseTrackingTimer::Tick(rtl::TObject*) {
  TPoint p;
  GetCursorPosition(p);
  const rtl::TObjectWatch self(this);
  IcxMouseTrackingCaller* caller = Caller;
  // The caller may be another object than the control; the control's leave
  // handlers, or the caller's own hit test, may free it.
  if (CallerGone()) {
    // Freed without ending its tracking: the tracking ends here, untold.
    std::erase(gTrackingTimers, this);
    Free();
    return;
  }
  rtl::TObject* callerObject = CallerObject;
  const rtl::TObjectWatch callerAlive(callerObject);
  const auto callerGone = [&] { return callerObject && !callerAlive.Alive(); };
  if (MouseInside(p) || !self.Alive() || callerGone()) return;
  gui::TWinControl* control = LiveControl();
  if (control && control->HandleAllocated()) {
    const TRect client = control->ClientRect();
    if (!win::PtInRect(&client, control->ScreenToClient(p))) {
      const win::HWND wnd = control->Handle();
      win::SendMessageA(wnd, win::CM_MOUSELEAVE, 0, reinterpret_cast<win::LPARAM>(control));
      if (callerGone()) return;
      // A control its leave handlers freed took its window and, on its way
      // out, its tracking with it: nothing of it is told again.
      if (!win::IsWindow(wnd) && !IsMouseTracked(caller)) return;
    }
  }
  // The caller's handler may end this tracking itself and begin another:
  // only this one ends here.
  caller->MouseLeave();
  if (!self.Alive()) return;
  std::erase(gTrackingTimers, this);
  Free();
}

}  // namespace

void BeginMouseTracking(gui::TWinControl* AControl, const TRect& Bounds, IcxMouseTrackingCaller* Caller) {
  if (!Caller) return;
  if (TMouseTrackingTimer* old = FindTrackingTimer(Caller)) {
    if (!old->CallerGone()) return;
    // A freed caller's timer, the new caller at its address.
    std::erase(gTrackingTimers, old);
    old->Free();
  }
  TRect r = Bounds;
  if (AControl) {
    // The control's window, made for its place on the screen, runs its
    // handlers, which may free it or the caller: a control or a caller
    // gone is tracked no more.
    const rtl::TObjectWatch control(AControl);
    rtl::TObject* callerObject = dynamic_cast<rtl::TObject*>(Caller);
    const rtl::TObjectWatch callerAlive(callerObject);
    const TPoint topLeft = AControl->ClientToScreen({r.left, r.top});
    if (!control.Alive() || (callerObject && !callerAlive.Alive())) return;
    const TPoint bottomRight = AControl->ClientToScreen({r.right, r.bottom});
    r = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  }
  gTrackingTimers.push_back(rtl::Create<TMouseTrackingTimer>(AControl, r, Caller));
}

void EndMouseTracking(IcxMouseTrackingCaller* Caller) {
  TMouseTrackingTimer* timer = FindTrackingTimer(Caller);
  if (!timer) return;
  std::erase(gTrackingTimers, timer);
  timer->Free();
}

bool IsMouseTracked(IcxMouseTrackingCaller* Caller) { return FindTrackingTimer(Caller) != nullptr; }

// ------------------------------------------------------------- popup menus

bool IsPopupMenu(rtl::TComponent* AComponent) {
  return AComponent && (AComponent->Is<gui::TPopupMenu>() || rtl::Supports(AComponent, IcxPopupMenu::IID));
}

// A framework popup menu always has its window here (made on demand), so
// it is asked whenever it is one.
bool IsPopupMenuShortCut(rtl::TComponent* APopupMenu, gui::TWMKey& Message) {
  if (!APopupMenu) return false;
  // The menu's answers may free it.
  if (const TcxHeldInterface<IcxPopupMenu> menu(APopupMenu); menu) return menu->IsShortCut(Message);
  if (auto* popup = dynamic_cast<gui::TPopupMenu*>(APopupMenu)) return popup->WindowHandle() && popup->IsShortCut(Message);
  return false;
}

bool ShowPopupMenu(gui::TControl* AControl, rtl::TComponent* APopupMenu, rtl::Integer X, rtl::Integer Y) {
  if (!APopupMenu) return false;
  if (const TcxHeldInterface<IcxPopupMenu> menu(APopupMenu); menu) {
    menu->Popup(X, Y);
    return true;
  }
  auto* popup = dynamic_cast<gui::TPopupMenu*>(APopupMenu);
  if (!popup || !popup->AutoPopup()) return false;
  popup->SetPopupComponent(AControl);
  popup->Popup(X, Y);
  return true;
}

// ------------------------------------------------------------ popup window

void TcxPopupWindow::Construct() {
  inherited::Construct();
  gui::TCustomForm::SetBorderStyle(gui::bsNone);
  SetDefaultMonitor(gui::dmDesktop);
  SetFormStyle(gui::fsStayOnTop);
  FcxCanvas = rtl::Create<TcxCanvas>(Canvas());
}

void TcxPopupWindow::Destruct() {
  ClearObjectLinks(this);
  rtl::FreeAndNil(FcxCanvas);
  inherited::Destruct();
}

rtl::Integer TcxPopupWindow::BorderWidth() {
  switch (FBorderStyle) {
    case pwbSingle:
    case pwbFlat: return 1;
    case pwb3D: return 2;
    case pwbNone: break;
  }
  return 0;
}

// The frame space is the caller's: held within int.
rtl::Integer TcxPopupWindow::NonClientExtent(rtl::Integer) { return cxHeldInInt(int64_t(BorderWidth()) + FFrameSpace); }

void TcxPopupWindow::OwnerScreenBounds(TRect& R) {
  R = FAnchorBounds;
  if (!FAnchorParent) return;
  const TPoint topLeft = FAnchorParent->ClientToScreen({R.left, R.top});
  const TPoint bottomRight = FAnchorParent->ClientToScreen({R.right, R.bottom});
  R = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void TcxPopupWindow::SetAnchorParent(gui::TControl* Value) { ReplaceHeld(FAnchorParent, Value); }

void TcxPopupWindow::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && AComponent == FAnchorParent) FAnchorParent = nullptr;
}

void TcxPopupWindow::TakeOwnerFont() {
  if (FAnchorParent) Font()->Assign(FAnchorParent->Font());
}

namespace {
// Where an alignment puts the popup (P) and the point it hangs from
// (Anchor) along one axis: Start and End of the owner, Size of the popup;
// Beside places it before or after the owner rather than along it.
void PlaceOnAxis(rtl::Integer Align, bool Beside, rtl::Integer Start, rtl::Integer End, rtl::Integer Size,
                 rtl::Integer& P, rtl::Integer& Anchor) {
  switch (Align) {
    case 0:
      P = Beside ? cxHeldInInt(int64_t(Start) - Size) : Start;
      Anchor = Start;
      break;
    case 1:
      P = cxHeldInInt((int64_t(Start) + End - Size) / 2);
      Anchor = P;
      break;
    case 2:
      P = Beside ? End : End - Size;
      Anchor = End;
      break;
  }
}
}  // namespace

void TcxPopupWindow::CalcPosition(TPoint& P) {
  rtl::Integer horz = FAlignHorz, vert = FAlignVert;
  TRect r;
  OwnerScreenBounds(r);
  const bool vertical = FDirection == 1;
  TPoint anchor{};
  PlaceOnAxis(horz, !vertical, r.left, r.right, Width(), P.x, anchor.x);
  PlaceOnAxis(vert, vertical, r.top, r.bottom, Height(), P.y, anchor.y);
  TRect a;
  GetWorkAreaAtPoint(anchor, a);
  FlipToFit(horz, vert, P, r, a);
  ClampToWorkArea(P, horz, vert, a);
}

// Along the direction: to the other side of the owner when the popup does
// not fit where it is and there is more room there; centred never flips.
void TcxPopupWindow::FlipToFit(rtl::Integer& AHorz, rtl::Integer& AVert, TPoint& P, const TRect& R, const TRect& A) {
  const auto flip = [](rtl::Integer& Align, rtl::Integer& Pos, rtl::Integer Size, rtl::Integer Start,
                       rtl::Integer End, rtl::Integer AreaStart, rtl::Integer AreaEnd) {
    const bool moreRoomBefore = int64_t(AreaEnd) - End < int64_t(Start) - AreaStart;
    const rtl::Integer was = Align;
    if (Align == 2 && AreaEnd < int64_t(Pos) + Size && moreRoomBefore)
      Align = 0;
    else if (Align == 0 && Pos < AreaStart && !moreRoomBefore)
      Align = 2;
    rtl::Integer anchor = 0;
    if (Align != was) PlaceOnAxis(Align, true, Start, End, Size, Pos, anchor);
  };
  if (FDirection == 1)
    flip(AVert, P.y, Height(), R.top, R.bottom, A.top, A.bottom);
  else
    flip(AHorz, P.x, Width(), R.left, R.right, A.left, A.right);
}

// Across the direction (and along it when centred) the popup is pushed
// into the work area; along it, it may reach past the area's edge.
void TcxPopupWindow::ClampToWorkArea(TPoint& P, rtl::Integer AHorz, rtl::Integer AVert, const TRect& A) {
  const auto clamp = [](rtl::Integer& P, rtl::Integer Size, rtl::Integer AreaStart, rtl::Integer AreaEnd) {
    if (AreaEnd < int64_t(P) + Size) P = cxHeldInInt(int64_t(AreaEnd) - Size);
    if (P < AreaStart) P = AreaStart;
  };
  if (FDirection == 1 || AHorz == 1) clamp(P.x, Width(), A.left, A.right);
  if (FDirection == 0 || AVert == 1) clamp(P.y, Height(), A.top, A.bottom);
}

TPoint TcxPopupWindow::ChildShift(gui::TControl* AControl) const {
  for (const TChildShift& s : FChildShifts)
    if (s.Control == AControl) return s.Shift;
  return {};
}

void TcxPopupWindow::ForgetChildShift(gui::TControl* AControl) {
  std::erase_if(FChildShifts, [AControl](const TChildShift& s) { return s.Control == AControl; });
}

// Each child is moved in by the frame's extent once, and later only by a
// change of it: a popup sized again, as each showing does, keeps its size
// and its children their places, and a child added since is moved in as
// the first ones were.
void TcxPopupWindow::AutoSizeToControls() {
  if (!FAdjustable) return;
  rtl::Integer right = 0, bottom = 0;
  for (rtl::Integer i = 0; i < ControlCount(); ++i) {
    gui::TControl* c = Controls(i);
    const TPoint moved = ChildShift(c);
    // Children's bounds are their callers': sums held within int.
    right = std::max(right, cxHeldInInt(int64_t(c->Left()) + c->Width() - moved.x));
    bottom = std::max(bottom, cxHeldInInt(int64_t(c->Top()) + c->Height() - moved.y));
  }
  const TPoint shift{NonClientExtent(0), NonClientExtent(1)};
  // Moving a child reaches its handlers, which may free children or the
  // popup: the children are taken first and each watched.
  std::vector<std::pair<gui::TControl*, rtl::TObjectWatch>> children;
  for (rtl::Integer i = 0; i < ControlCount(); ++i) children.emplace_back(Controls(i), rtl::TObjectWatch(Controls(i)));
  const rtl::TObjectWatch self(this);
  for (auto& [c, alive] : children) {
    if (!self.Alive()) return;
    if (!alive.Alive() || c->Parent() != this) continue;
    const TPoint moved = ChildShift(c);
    ForgetChildShift(c);
    FChildShifts.push_back({c, shift});
    c->SetBounds(cxHeldInInt(int64_t(c->Left()) + shift.x - moved.x), cxHeldInInt(int64_t(c->Top()) + shift.y - moved.y),
                 c->Width(), c->Height());
  }
  if (!self.Alive()) return;
  if (ControlCount() == 0 && right == 0) return;
  // Held to the screen too: more would show nothing (it is pushed into the
  // work area), and a window of the window layer's greatest size takes
  // gigabytes of surface.
  const auto held = [](int64_t Extent, int Screen) {
    return rtl::Integer(std::min<int64_t>(cxHeldInInt(Extent), std::max(Screen, 0)));
  };
  SetWidth(held(int64_t(NonClientExtent(0)) + right + NonClientExtent(2), win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN)));
  if (self.Alive())
    SetHeight(held(int64_t(NonClientExtent(1)) + bottom + NonClientExtent(3), win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN)));
}

void TcxPopupWindow::Paint() {
  inherited::Paint();
  DrawFrameBorder();
}

void TcxPopupWindow::DrawFrameBorder() {
  const TRect r{0, 0, Width(), Height()};
  switch (FBorderStyle) {
    case pwbSingle: FcxCanvas->FrameSides(r, FFrameColor); break;
    case pwbFlat: FcxCanvas->Draw3DEdge(r, false, false); break;
    case pwb3D:
      FcxCanvas->Draw3DEdge(r, false, true);
      FcxCanvas->Draw3DEdge(cxRectDeflate(r, 1), false, false);
      break;
    case pwbNone: break;
  }
}

void TcxPopupWindow::CloseUp() { Hide(); }

// The font, the sizes and the place taken run the user's handlers, which
// may free the popup: it stops where that happened.
void TcxPopupWindow::ShowAtPosition() {
  const rtl::TObjectWatch popup(this);
  TakeOwnerFont();
  if (!popup.Alive()) return;
  AutoSizeToControls();
  if (!popup.Alive()) return;
  TPoint p;
  CalcPosition(p);
  SetLeft(p.x);
  if (!popup.Alive()) return;
  CalcPosition(p);
  SetTop(p.y);
  if (popup.Alive()) Show();
}

// The user's OnDeactivate (or OnActivate), or the window told of the
// activation, may free the popup: nothing of it is touched afterwards.
void TcxPopupWindow::Deactivate() {
  const rtl::TObjectWatch popup(this);
  inherited::Deactivate();
  if (popup.Alive()) CloseUp();
}

// The owner form keeps its active caption while the popup is open.
void TcxPopupWindow::WMActivate(gui::TWMActivate& Message) {
  const rtl::TObjectWatch popup(this);
  inherited::Dispatch(Message.Raw);
  if (!popup.Alive() || Message.Active() == win::WA_INACTIVE) return;
  FFormerActiveWindow = Message.ActiveWindow();
  if (FFormerActiveWindow) win::SendMessageA(FFormerActiveWindow, win::WM_NCACTIVATE, win::TRUE, 0);
}

void TcxPopupWindow::WMActivateApp(win::TMessage& Message) {
  const rtl::TObjectWatch popup(this);
  inherited::Dispatch(Message);
  if (!popup.Alive() || Message.WParam) return;
  if (FFormerActiveWindow) win::SendMessageA(FFormerActiveWindow, win::WM_NCACTIVATE, win::FALSE, 0);
  if (popup.Alive()) CloseUp();
}

void TcxPopupWindow::Dispatch(win::TMessage& Message) {
  switch (Message.Msg) {
    case win::CM_CONTROLLISTCHANGE:
      ForgetChildShift(gui::TCMControlListChange(Message).Control());
      break;
    case win::WM_ACTIVATE: {
      gui::TWMActivate m(Message);
      WMActivate(m);
      return;
    }
    case win::WM_ACTIVATEAPP: WMActivateApp(Message); return;
    default: break;
  }
  inherited::Dispatch(Message);
}

// --------------------------------------------------------------- utilities

namespace {
win::HMODULE gUser32 = nullptr;
}

void GetWorkAreaAtPoint(const TPoint& P, TRect& R) {
  using TMonitorFromPoint = win::HMONITOR (*)(win::POINT, win::DWORD);
  using TGetMonitorInfo = win::BOOL (*)(win::HMONITOR, win::MONITORINFO*);
  if (reinterpret_cast<uintptr_t>(gUser32) > 32) {
    auto fromPoint = reinterpret_cast<TMonitorFromPoint>(win::GetProcAddress(gUser32, "MonitorFromPoint"));
    auto getInfo = reinterpret_cast<TGetMonitorInfo>(win::GetProcAddress(gUser32, "GetMonitorInfoA"));
    if (fromPoint && getInfo) {
      win::MONITORINFO info;
      info.cbSize = 40;
      if (getInfo(fromPoint(P, win::MONITOR_DEFAULTTONEAREST), &info)) {
        R = info.rcWork;
        return;
      }
    }
  }
  win::SystemParametersInfoA(win::SPI_GETWORKAREA, 0, &R, 0);
}

bool HasParentWithHandle(gui::TControl* AControl) {
  for (gui::TWinControl* p = AControl ? AControl->Parent() : nullptr; p; p = p->Parent())
    if (p->HandleAllocated()) return true;
  return false;
}

bool IsComponentLoading(rtl::TComponent* AComponent) {
  return AComponent && AComponent->ComponentState().Contains(rtl::csLoading);
}

rtl::Integer GetDoubleClickInterval() { return rtl::Integer(win::GetDoubleClickTime()); }

void GetCursorPosition(TPoint& P) {
  win::POINT p{};
  win::GetCursorPos(&p);
  P = p;
}

bool IsChildWindow(win::HWND Wnd) { return (win::GetWindowLongPtrA(Wnd, win::GWL_STYLE) & win::WS_CHILD) != 0; }

bool IsCtrlPressed() { return win::GetKeyState(win::VK_CONTROL) < 0; }

bool IsTextChar(char Ch) { return uint8_t(Ch) >= 32; }

void MapPointBetweenWindows(win::HWND FromWnd, win::HWND ToWnd, TPoint& P) {
  win::MapWindowPoints(FromWnd, ToWnd, &P, 1);
}

void MapRectBetweenWindows(win::HWND FromWnd, win::HWND ToWnd, TRect& R) {
  win::POINT corners[2] = {{R.left, R.top}, {R.right, R.bottom}};
  for (win::POINT& p : corners) win::MapWindowPoints(FromWnd, ToWnd, &p, 1);
  R = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

std::string RemoveAccelChars(const std::string& S) {
  std::string result;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '&') {
      result += S[i];
      continue;
    }
    if (i + 1 == S.size()) {
      result += '_';
      break;
    }
    result += S[++i];
  }
  return result;
}

rtl::Word ShiftStateToMouseKeys(gui::TShiftState Shift) {
  rtl::Word keys = 0;
  if (Shift.Contains(gui::ssShift)) keys |= win::MK_SHIFT;
  if (Shift.Contains(gui::ssCtrl)) keys |= win::MK_CONTROL;
  if (Shift.Contains(gui::ssLeft)) keys |= win::MK_LBUTTON;
  if (Shift.Contains(gui::ssRight)) keys |= win::MK_RBUTTON;
  if (Shift.Contains(gui::ssMiddle)) keys |= win::MK_MBUTTON;
  return keys;
}

rtl::Word MapKeyCode(rtl::Word Key) { return Key; }

bool GetContextMenuPoint(gui::TControl* Control, gui::TWMContextMenu& Message, TPoint& P) {
  P = {Message.XPos(), Message.YPos()};
  if (P.x == -1 && P.y == -1) return true;
  if (!Control) return false;
  // Finding the point may make the control's window, whose handlers may
  // free it.
  const rtl::TObjectWatch alive(Control);
  P = Control->ScreenToClient(P);
  if (!alive.Alive()) return false;
  const TRect client = Control->ClientRect();
  return win::PtInRect(&client, P) != 0;
}

TPoint ContextPopupScreenPoint(gui::TControl* Control, TPoint MousePos) {
  if (MousePos.x == -1 && MousePos.y == -1) MousePos = {0, 0};
  return Control ? Control->ClientToScreen(MousePos) : MousePos;
}

std::optional<TPoint> RaiseContextPopup(gui::TWinControl* Control, TPoint MousePos, bool& Handled,
                                        const std::function<void()>& Raise) {
  // No control: no event to raise and nowhere to show a menu.
  if (!Control) return std::nullopt;
  const rtl::TObjectWatch alive(Control);
  const bool windowed = Control->HandleAllocated();
  Raise();
  if (Handled || !alive.Alive()) return std::nullopt;
  if (windowed && !Control->HandleAllocated()) {
    Handled = true;
    return std::nullopt;
  }
  return ContextPopupScreenPoint(Control, MousePos);
}

gui::TControl* MouseMessageControl(const win::TMessage& Message, gui::TControl* Self) {
  return Message.LParam ? reinterpret_cast<gui::TControl*>(Message.LParam) : Self;
}

// ---------------------------------------------------------------- cursors

void LoadcxCursors() {
  static constexpr struct {
    gui::TCursor Number;
    const char* Name;
  } kCursors[] = {
      {crcxDragCopy, "CX_DRAGCOPYCURSOR"},     {crcxFullScroll, "CX_FULLSCROLLCURSOR"},
      {crcxHorScroll, "CX_HORSCROLLCURSOR"},   {crcxVerScroll, "CX_VERSCROLLCURSOR"},
      {crcxUpScroll, "CX_UPSCROLLCURSOR"},     {crcxRightScroll, "CX_RIGHTSCROLLCURSOR"},
      {crcxDownScroll, "CX_DOWNSCROLLCURSOR"}, {crcxLeftScroll, "CX_LEFTSCROLLCURSOR"},
      {crcxRemove, "CX_REMOVECURSOR"},         {crcxVertSize, "CX_VERTSIZECURSOR"},
      {crcxHorzSize, "CX_HORZSIZECURSOR"},     {crcxMultiDrag, "CX_MULTIDRAGCURSOR"},
      {crcxNoDrop, "CX_NODROPCURSOR"},         {crcxDrag, "CX_DRAGCURSOR"},
  };
  if (!gui::Screen) return;
  const win::HMODULE module = win::GetModuleHandleA(nullptr);
  for (const auto& c : kCursors) gui::Screen->SetCursors(c.Number, win::LoadCursorA(module, c.Name));
  gui::Screen->SetCursors(crcxHandPoint, win::LoadCursorA(nullptr, win::IDC_HAND));
}

// -------------------------------------------------------- unit start-up

// The control base's settings controller (cxControls.cpp).
void FreeSettingsController();

namespace {

constexpr rtl::TPropInfo kTimerProps[] = {
    rtl::Prop<&TcxTimer::Enabled, &TcxTimer::SetEnabled>("Enabled", true),
    rtl::Prop<&TcxTimer::Interval, &TcxTimer::SetInterval>("Interval", 1000),
    rtl::Prop<&TcxTimer::OnTimer, &TcxTimer::SetOnTimer>("OnTimer"),
};

}  // namespace

void InitializecxControls() {
  rtl::RegisterProperties(TcxTimer::StaticClass(), kTimerProps);
  LoadcxCursors();
  gUser32 = win::LoadLibraryA("USER32");
  rtl::GroupDescendentsWith(&TcxControlChildComponent::StaticClass(), &gui::TControl::StaticClass());
}

// Tracking timers left behind are a caller's fault, not a reason to end
// the program: they are freed and the fact goes to the debug log.
void FinalizecxControls() {
  if (const size_t left = FreeTrackingTimers())
    win::OutputDebugStringA(("cxControls: " + std::to_string(left) + " mouse tracking timer(s) left at shutdown\n").c_str());
  if (reinterpret_cast<uintptr_t>(gUser32) > 32) win::FreeLibrary(gUser32);
  gUser32 = nullptr;
  FreeSettingsController();
  rtl::FreeAndNil(gTimerWindow);
  rtl::FreeAndNil(gSharedMessageWindow);
}

}  // namespace editors
