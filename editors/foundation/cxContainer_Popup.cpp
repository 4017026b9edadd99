// The container popup window, the list of shown popups and the three
// thread hooks that close them, the window-relation routines they use, and
// the screen canvas of the unit.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(editors::TcxCustomPopupWindow)

namespace editors {

namespace {

// The shown popups, oldest first: a popup opened from a popup comes after
// it. It exists from the unit's start-up to its shutdown.
std::vector<TcxCustomPopupWindow*>* gShownPopups = nullptr;
win::HHOOK gCallWndProcHook = nullptr;
win::HHOOK gGetMessageHook = nullptr;
win::HHOOK gMouseHook = nullptr;
TcxScreenCanvas* gScreenCanvas = nullptr;
// True while the mouse hook closes a popup.
bool gClosingByMouseHook = false;
// The procedures SwallowNextMessage replaced, by window: one per window, so
// requests for two windows before either message arrives give each its own
// back.
std::map<win::HWND, win::WNDPROC> gSwallowed;

bool IsListed(const TcxCustomPopupWindow* APopup) {
  return gShownPopups && std::find(gShownPopups->begin(), gShownPopups->end(), APopup) != gShownPopups->end();
}

void Unlist(const TcxCustomPopupWindow* APopup) {
  if (!gShownPopups) return;
  auto it = std::find(gShownPopups->begin(), gShownPopups->end(), APopup);
  if (it != gShownPopups->end()) gShownPopups->erase(it);
}

bool HasShownPopups() { return gShownPopups && !gShownPopups->empty(); }

bool IsDestroying(const rtl::TComponent* AComponent) {
  return AComponent && AComponent->ComponentState().Contains(rtl::csDestroying);
}

gui::TWinControl* AsWinControl(gui::TControl* AControl) { return dynamic_cast<gui::TWinControl*>(AControl); }

// The control's window, or 0 without one (never made here).
win::HWND WindowOf(gui::TControl* AControl) {
  gui::TWinControl* w = AsWinControl(AControl);
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

win::HWND OwnerWindow(TcxCustomPopupWindow* APopup) { return WindowOf(APopup->OwnerControl()); }

gui::TCustomForm* OwnerForm(TcxCustomPopupWindow* APopup) {
  return APopup->OwnerControl() ? gui::GetParentForm(APopup->OwnerControl()) : nullptr;
}

// Closes the popup through the hooks: the closing lock keeps its own
// deactivation from closing other popups meanwhile. The close handlers
// may free the popup: false then.
bool CloseLocked(TcxCustomPopupWindow* APopup, bool ByMouse) {
  const bool wasByMouse = gClosingByMouseHook;
  if (ByMouse) gClosingByMouseHook = true;
  APopup->SetClosingLock(true);
  const rtl::TObjectWatch popup(APopup);
  rtl::TFinally unlock([&] {
    if (popup.Alive()) APopup->SetClosingLock(false);
    gClosingByMouseHook = wasByMouse;
  });
  APopup->CloseUp();
  return popup.Alive();
}

win::LRESULT SwallowingProc(win::HWND Wnd, win::UINT, win::WPARAM, win::LPARAM) {
  auto it = gSwallowed.find(Wnd);
  if (it != gSwallowed.end()) {
    win::SetWindowLongPtrA(Wnd, win::GWLP_WNDPROC, win::LONG_PTR(it->second));
    gSwallowed.erase(it);
  }
  return 1;
}

// A click in the MDI frame of the owner's MDI child form, or in another of
// its children.
bool IsClickInMDIArea(TcxCustomPopupWindow* APopup, win::HWND Wnd) {
  gui::TCustomForm* f = OwnerForm(APopup);
  if (!f || !f->HandleAllocated()) return false;
  const win::HWND client = win::GetParent(f->Handle());
  if (Wnd == client) return true;
  if (!gui::Screen) return false;
  gui::TForm* frame = nullptr;
  for (rtl::Integer i = 0; i < gui::Screen->FormCount() && !frame; ++i) {
    gui::TForm* candidate = gui::Screen->Forms(i);
    if (candidate->FormStyle() == gui::fsMDIForm && candidate->ClientHandle() == client) frame = candidate;
  }
  if (!frame) return false;
  if (IsOwnWindow(frame, Wnd, true)) return true;
  for (rtl::Integer i = 0; i < frame->MDIChildCount(); ++i) {
    gui::TForm* child = frame->MDIChildren(i);
    if (child != f && IsOwnWindow(child, Wnd, true)) return true;
  }
  return false;
}

// Closes the popups a click on Wnd leaves; false when the click is to be
// discarded.
bool ClosePopupsOnMouseDown(win::HWND Wnd, win::UINT Msg, win::POINT Pt) {
  bool restart = true;
  while (restart && HasShownPopups()) {
    restart = false;
    const std::vector<TcxCustomPopupWindow*> popups = *gShownPopups;
    for (TcxCustomPopupWindow* p : popups) {
      if (!IsListed(p)) continue;
      if (p->TakesFocus() && !p->Active()) continue;
      if (IsOwnWindow(p, Wnd, true)) continue;
      gui::TControl* owner = p->OwnerControl();
      gui::TCustomForm* form = OwnerForm(p);
      auto* formPopup = dynamic_cast<TcxCustomPopupWindow*>(form);
      if (IsWindowInControlForm(owner, Wnd) || (formPopup && !IsListed(formPopup))) {
        TRect bounds;
        p->OwnerScreenBounds(bounds);
        const bool onOwner = IsOwnWindow(owner, Wnd, true) &&
                             (Msg == win::WM_LBUTTONDOWN || Msg == win::WM_LBUTTONDBLCLK) &&
                             win::PtInRect(&bounds, Pt);
        const win::HWND ownerWnd = WindowOf(owner);
        // A popup its close freed may have taken its owner along: the
        // owner's window tells then.
        if (!CloseLocked(p, true)) {
          if (onOwner && !(ownerWnd && win::IsWindow(ownerWnd) && win::IsWindowVisible(ownerWnd))) return false;
          restart = true;
          break;
        }
        // Its close may have freed the owner: the popup has forgotten it then.
        if (onOwner && (p->OwnerControl() != owner || IsDestroying(owner) || !owner->Visible())) return false;
        restart = true;
        break;
      }
      if (form && form->FormStyle() == gui::fsMDIChild && IsClickInMDIArea(p, Wnd)) {
        CloseLocked(p, true);
        restart = true;
        break;
      }
    }
  }
  return true;
}

// The hooked messages' rules, each on the message about to reach Wnd.

void OnDestroyWindow(win::HWND Wnd) {
  for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(*gShownPopups))
    if (!IsDestroying(p) && WindowOf(p) == Wnd) {
      p->Close();
      return;
    }
}

void OnCloseWindow(win::HWND Wnd) {
  for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(*gShownPopups)) {
    if (!IsListed(p) || IsDestroying(p)) continue;
    gui::TControl* owner = p->OwnerControl();
    if (WindowOf(p) == Wnd) {
      const rtl::TObjectWatch popup(p);
      if (p->CloseQuery() && popup.Alive()) {
        p->CloseUp();
        // Kept as it always was: closing a focus-taking popup with WM_CLOSE
        // (Alt+F4 while it has the focus) closes its owner's top-level
        // window too. The close's handlers may have freed the owner: it is
        // asked for again (the popup forgets an owner that goes).
        if (popup.Alive() && !IsListed(p) && p->TakesFocus() && !IsDestroying(p->OwnerControl()))
          if (win::HWND top = GetTopLevelAncestorWindow(OwnerWindow(p)))
            win::SendMessageA(top, win::WM_CLOSE, 0, 0);
      }
      return;
    }
    if (p->TakesFocus() || IsDestroying(owner)) continue;
    gui::TCustomForm* form = OwnerForm(p);
    if (form && (!form->HandleAllocated() || form->Handle() == Wnd)) p->CloseUp();
    return;
  }
}

void OnHideWindow(win::HWND Wnd) {
  std::vector<TcxCustomPopupWindow*>& list = *gShownPopups;
  for (size_t i = list.size(); i-- > 0;) {
    TcxCustomPopupWindow* p = list[i];
    if (IsDestroying(p) || IsDestroying(p->OwnerControl()) || !Wnd || OwnerWindow(p) != Wnd) continue;
    // It and every popup opened after it, the newest first.
    const std::vector<TcxCustomPopupWindow*> closing(list.begin() + ptrdiff_t(i), list.end());
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
      if (IsListed(*it)) (*it)->CloseUp();
    return;
  }
}

void OnDeactivateApp() {
  bool restart = true;
  while (restart && HasShownPopups()) {
    restart = false;
    for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(*gShownPopups)) {
      if (!IsListed(p)) continue;
      gui::TCustomForm* form = OwnerForm(p);
      if (form && form->HandleAllocated()) win::PostMessageA(form->Handle(), win::WM_NCACTIVATE, 0, 0);
      if ((p->TakesFocus() && p->Active()) || (p->HandleAllocated() && !win::IsWindowEnabled(p->Handle())))
        continue;
      const rtl::TObjectWatch popup(p);
      p->CloseUp();
      if (popup.Alive())
        if (auto* container = dynamic_cast<TcxContainer*>(p->OwnerControl())) container->FocusChanged();
      restart = true;
      break;
    }
  }
}

void OnWindowPosChanged(win::HWND Wnd) {
  bool restart = true;
  while (restart && HasShownPopups()) {
    restart = false;
    for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(*gShownPopups)) {
      if (!IsListed(p) || IsDestroying(p) || !p->HandleAllocated()) continue;
      const win::HWND owner = OwnerWindow(p);
      if (IsDestroying(p->OwnerControl()) || !owner || owner != Wnd || win::IsWindowVisible(owner)) continue;
      p->CloseUp();
      restart = true;
      break;
    }
  }
}

void OnNCDeactivate(win::HWND Wnd) {
  if (gClosingByMouseHook) {
    SwallowNextMessage(Wnd);
    return;
  }
  for (TcxCustomPopupWindow* p : *gShownPopups) {
    gui::TCustomForm* form = OwnerForm(p);
    if (!IsDestroying(p) && form && form->HandleAllocated() && form->Handle() == Wnd) SwallowNextMessage(Wnd);
  }
}

win::LRESULT PopupCallWndProcHook(int Code, win::WPARAM wParam, win::LPARAM lParam) {
  if (Code == win::HC_ACTION && HasShownPopups()) {
    const auto* m = reinterpret_cast<const win::CWPSTRUCT*>(lParam);
    switch (m->message) {
      case win::WM_DESTROY: OnDestroyWindow(m->hwnd); break;
      case win::WM_CLOSE: OnCloseWindow(m->hwnd); break;
      case win::WM_SHOWWINDOW:
        if (m->wParam == 0) OnHideWindow(m->hwnd);
        break;
      case win::WM_ACTIVATEAPP:
        if (m->wParam == 0) OnDeactivateApp();
        break;
      case win::WM_WINDOWPOSCHANGED: OnWindowPosChanged(m->hwnd); break;
      case win::WM_NCACTIVATE:
        if (m->wParam == 0) OnNCDeactivate(m->hwnd);
        break;
      default: break;
    }
  }
  return win::CallNextHookEx(gCallWndProcHook, Code, wParam, lParam);
}

// A non-focus popup lets only the Alt keys through that it translates; a
// focus-taking one runs its own loop, which deals with them.
win::LRESULT PopupGetMessageHook(int Code, win::WPARAM wParam, win::LPARAM lParam) {
  if (Code == win::HC_ACTION && HasShownPopups() && wParam == win::PM_REMOVE) {
    auto* m = reinterpret_cast<win::MSG*>(lParam);
    TcxCustomPopupWindow* last = gShownPopups->back();
    if (m->message == win::WM_SYSKEYDOWN && !last->TakesFocus() && !last->TranslateKey(rtl::Word(m->wParam)))
      m->message = win::WM_NULL;
  }
  return win::CallNextHookEx(gGetMessageHook, Code, wParam, lParam);
}

win::LRESULT PopupMouseHook(int Code, win::WPARAM wParam, win::LPARAM lParam) {
  if (Code == win::HC_ACTION && HasShownPopups()) {
    switch (win::UINT(wParam)) {
      case win::WM_NCLBUTTONDOWN:
      case win::WM_NCLBUTTONDBLCLK:
      case win::WM_NCRBUTTONDOWN:
      case win::WM_NCRBUTTONDBLCLK:
      case win::WM_NCMBUTTONDOWN:
      case win::WM_NCMBUTTONDBLCLK:
      case win::WM_LBUTTONDOWN:
      case win::WM_LBUTTONDBLCLK:
      case win::WM_RBUTTONDOWN:
      case win::WM_RBUTTONDBLCLK:
      case win::WM_MBUTTONDOWN:
      case win::WM_MBUTTONDBLCLK: {
        const auto* m = reinterpret_cast<const win::MOUSEHOOKSTRUCT*>(lParam);
        if (!ClosePopupsOnMouseDown(m->hwnd, win::UINT(wParam), m->pt)) return 1;
        break;
      }
      default: break;
    }
  }
  return win::CallNextHookEx(gMouseHook, Code, wParam, lParam);
}

void Unhook(win::HHOOK& Hook) {
  if (!Hook) return;
  win::UnhookWindowsHookEx(Hook);
  Hook = nullptr;
}

}  // namespace

// ------------------------------------------------------- TcxCustomPopupWindow

void TcxCustomPopupWindow::Construct() {
  inherited::Construct();
  SetFormStyle(gui::fsNormal);
  SetVisible(false);
  FPopupStyle = StyleClass()(this, cssNormal, nullptr, false);
  FPopupStyle->OnChanged = rtl::TNotifyEvent(this, &TcxCustomPopupWindow::StyleChanged);
  FPopupViewInfo = ViewInfoClass()();
  SetKeyPreview(true);
  // The owner may go first: the popup then closes and forgets it.
  if (FOwnerControl) FOwnerControl->FreeNotification(this);
}

void TcxCustomPopupWindow::Destruct() {
  Unlist(this);
  if (FOwnerControl) FOwnerControl->RemoveFreeNotification(this);
  rtl::FreeAndNil(FPopupViewInfo);
  if (FPopupStyle) FPopupStyle->OnChanged = {};
  rtl::FreeAndNil(FPopupStyle);
  inherited::Destruct();
}

void TcxCustomPopupWindow::SetTakesFocus(bool Value) { ChangeAndReopen(FTakesFocus, Value); }

void TcxCustomPopupWindow::SetFollowTopmost(bool Value) { ChangeAndReopen(FFollowTopmost, Value); }

// Both change the kind of window: it is made again, and a shown popup
// opens again in it. The close and the window's making run handlers,
// which may free the popup.
void TcxCustomPopupWindow::ChangeAndReopen(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  if (!HandleAllocated()) return;
  const rtl::TObjectWatch popup(this);
  const bool shown = IsListed(this);
  if (shown) CloseUp();
  if (!popup.Alive()) return;
  RecreateWnd();
  if (shown && popup.Alive()) Popup(FFocusedControl);
}

bool TcxCustomPopupWindow::Focused() {
  if (!IsListed(this) || !FTakesFocus) return false;
  const win::HWND focus = win::GetFocus();
  return focus && IsOwnWindow(this, focus, true);
}

void TcxCustomPopupWindow::SetPopupFocusedControl(gui::TWinControl* Value) {
  ReplaceHeld(FFocusedControl, Value);
}

void TcxCustomPopupWindow::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
  if (AComponent == FOwnerControl) {
    FOwnerControl = nullptr;
    CloseUp();
  }
}

void TcxCustomPopupWindow::PostCloseUp() {
  if (HandleAllocated()) win::PostMessageA(Handle(), CXM_POPUPCLOSEUP, 0, 0);
}

bool TcxCustomPopupWindow::IsOwnerVisible() { return IsControlWindowVisible(FOwnerControl); }

bool TcxCustomPopupWindow::IsOwnerEnabled() {
  const win::HWND w = WindowOf(FOwnerControl);
  return w && win::IsWindowEnabled(w);
}

void TcxCustomPopupWindow::DoClosed() {
  if (OnClosed) OnClosed(this);
}

void TcxCustomPopupWindow::DoClosing() {
  if (OnClosing) OnClosing(this);
}

void TcxCustomPopupWindow::DoShowed() {
  if (OnShowed) OnShowed(this);
}

bool TcxCustomPopupWindow::TranslateKey(rtl::Word Key) {
  return (Key >= win::VK_PRIOR && Key <= win::VK_DOWN) || Key == win::VK_F4;
}

void TcxCustomPopupWindow::FitToWorkArea(TPoint& P) {
  if (!AdjustToWorkArea()) return;
  // In 64 bits: the point is the caller's, anywhere in int's range. What
  // lies outside the area is cut off; of a popup wholly outside nothing
  // is left.
  int64_t w = Width(), h = Height();
  TRect a;
  GetWorkAreaAtPoint(P, a);
  if (P.x < a.left) {
    w -= int64_t(a.left) - P.x;
    P.x = a.left;
  }
  if (P.y < a.top) {
    h -= int64_t(a.top) - P.y;
    P.y = a.top;
  }
  w = std::max<int64_t>(0, std::min<int64_t>(w, int64_t(a.right) - P.x));
  h = std::max<int64_t>(0, std::min<int64_t>(h, int64_t(a.bottom) - P.y));
  SetWidth(rtl::Integer(w));
  SetHeight(rtl::Integer(h));
  // Constraints may keep the height; a popup pushed to the top then keeps
  // its bottom where it was asked to be.
  if (Height() != h && P.y == a.top)
    P.y = cxHeldInInt(P.y + h - Height());
}

void TcxCustomPopupWindow::OwnerScreenBounds(TRect& R) {
  R = AnchorBounds();
  const win::HWND owner = WindowOf(FOwnerControl);
  if (!owner || !(win::GetWindowLongA(owner, win::GWL_STYLE) & win::WS_CHILD)) return;
  win::POINT corners[2] = {{R.left, R.top}, {R.right, R.bottom}};
  win::MapWindowPoints(win::GetParent(owner), nullptr, corners, 2);
  R = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

gui::TWinControl* TcxCustomPopupWindow::FocusTarget(gui::TWinControl* AFocusedControl) {
  if (!AFocusedControl) return nullptr;
  if (AFocusedControl->CanFocus() && AFocusedControl->TabStop()) return AFocusedControl;
  return AsWinControl(FindNextControl(nullptr, true, true, false));
}

void TcxCustomPopupWindow::Popup(gui::TWinControl* AFocusedControl) {
  // A popup asked for opens only while its owner can take it: a program may
  // have hidden or disabled the owner since.
  const auto canOpen = [this] { return !IsListed(this) && IsOwnerVisible() && IsOwnerEnabled(); };
  if (!canOpen()) return;
  // The user's handlers (the font, sizes and place taken, the showing),
  // and the messages the loop runs, may free the popup: nothing of it is
  // touched once it is gone.
  const rtl::TObjectWatch popup(this);
  // The control to focus is the caller's: a handler run on the way may
  // free it, and a freed one is no control to focus.
  const rtl::TObjectWatch focusedAlive(AFocusedControl);
  TakeOwnerFont();
  if (!popup.Alive()) return;
  AutoSizeToControls();
  if (!popup.Alive()) return;
  TPoint p;
  CalcPosition(p);
  FitToWorkArea(p);
  // Those handlers may also have opened it, or hidden or freed its owner.
  if (!popup.Alive() || !canOpen()) return;
  gShownPopups->push_back(this);
  if (OnBeforeShow) OnBeforeShow(this);
  // Closed meanwhile (its owner freed, a hook): it is not shown, and a
  // focus-taking one runs no loop that nothing would end.
  if (!popup.Alive() || !IsListed(this)) return;
  SetBounds(p.x, p.y, Width(), Height());
  if (!popup.Alive() || !IsListed(this)) return;
  Show();
  if (!popup.Alive() || !IsListed(this)) return;
  if (!focusedAlive.Alive()) AFocusedControl = nullptr;
  SetPopupFocusedControl(FTakesFocus ? FocusTarget(AFocusedControl) : AFocusedControl);
  if (FFocusedControl)
    FFocusedControl->SetFocus();
  else
    SetFocus();
  if (!popup.Alive()) return;
  gui::TCustomForm* form = FOwnerControl ? gui::GetParentForm(FOwnerControl) : nullptr;
  const bool topmost = !FTakesFocus || !form ||
                       (form->HandleAllocated() && (win::GetWindowLongA(form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_TOPMOST));
  if (HandleAllocated())
    win::SetWindowPos(Handle(), topmost ? win::HWND_TOPMOST : win::HWND_TOP, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
  if (!popup.Alive()) return;
  SetModalResult(gui::mrNone);
  DoShowed();
  if (!popup.Alive() || !FTakesFocus) return;
  // Its loop runs until it closes, as a modal form's does, and like one it
  // first ends a press another window holds the mouse for: else the clicks
  // that close it would go there, and nothing would.
  if (const win::HWND capture = win::GetCapture(); capture && !IsOwnWindow(this, capture, true)) {
    win::SendMessageA(capture, win::WM_CANCELMODE, 0, 0);
    if (!popup.Alive()) return;
    if (win::GetCapture() == capture) win::ReleaseCapture();
  }
  RunLoop();
}

// A focus-taking popup is not modal in the system's sense: it runs the
// application's messages itself until it is closed or hidden. A close
// whose handler raised, or whose hiding was refused, leaves it shown no
// more though still visible: its loop ends all the same.
void TcxCustomPopupWindow::RunLoop() {
  const rtl::TObjectWatch popup(this);
  while (popup.Alive() && IsListed(this) && Visible()) {
    if (!gui::Application || gui::Application->Terminated()) break;
    win::MSG m;
    if (win::PeekMessageA(&m, nullptr, win::WM_SYSKEYDOWN, win::WM_SYSKEYDOWN, win::PM_NOREMOVE) &&
        (m.wParam == win::VK_RETURN || m.wParam == win::VK_MENU || m.wParam == win::VK_SPACE))
      win::PeekMessageA(&m, nullptr, win::WM_SYSKEYDOWN, win::WM_SYSKEYDOWN, win::PM_REMOVE);
    if (ModalResult() != gui::mrNone) {
      const bool close = CloseQuery();
      if (!popup.Alive()) break;
      if (close)
        CloseByModalResult();
      else
        SetModalResult(gui::mrNone);
    }
    // Closed now: waiting for one more message would hold the caller
    // until the user happened to do something.
    if (!popup.Alive() || !IsListed(this) || !Visible()) break;
    gui::Application->HandleMessage();
  }
}

void TcxCustomPopupWindow::CloseUp() {
  if (!IsListed(this)) return;
  Unlist(this);
  const rtl::TObjectWatch popup(this);
  DoClosing();
  if (!popup.Alive()) return;
  // Hiding the window closes the popups opened from it first: their
  // handlers may free this one.
  if (HandleAllocated()) win::ShowWindow(Handle(), win::SW_HIDE);
  if (!popup.Alive()) return;
  Hide();
  if (!popup.Alive()) return;
  DoClosed();
  if (popup.Alive() && HandleAllocated() && IsOwnWindow(this, win::GetCapture(), true)) win::ReleaseCapture();
}

void TcxCustomPopupWindow::AdjustClientRect(TRect& Rect) { Rect = FPopupViewInfo->ClientArea; }

// The window's creation messages pass the hooks as the popup's own.
void TcxCustomPopupWindow::CreateHandle() {
  const bool listed = IsListed(this);
  if (!listed && gShownPopups) gShownPopups->push_back(this);
  rtl::TFinally unlist([&] {
    if (!listed) Unlist(this);
  });
  const rtl::TObjectWatch popup(this);
  FMakingWindow = true;
  rtl::TFinally made([&] {
    if (popup.Alive()) FMakingWindow = false;
  });
  inherited::CreateHandle();
}

void TcxCustomPopupWindow::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FTakesFocus) {
    gui::TCustomForm* form = FOwnerControl ? gui::GetParentForm(FOwnerControl) : nullptr;
    // The owner control may lie on this popup, or on a popup whose window
    // is being made for this one: that form has no window to give yet, and
    // asking for it would make it again without end.
    if (auto* making = dynamic_cast<TcxCustomPopupWindow*>(form); making && making->FMakingWindow) form = nullptr;
    if (form) Params.WndParent = form->Handle();
    Params.Style = (Params.Style & ~win::WS_CHILD) | win::WS_POPUP;
    if (FFollowTopmost &&
        (!form || (win::GetWindowLongA(form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_TOPMOST)))
      Params.ExStyle |= win::WS_EX_TOPMOST;
  } else {
    Params.Style = win::WS_CHILD;
    Params.ExStyle |= win::WS_EX_TOOLWINDOW;
    if (!Params.WndParent) Params.WndParent = GetSharedMessageWindow()->Handle();
  }
  Params.Style |= win::WS_CLIPCHILDREN;
}

// A non-focus popup's child window moves to the desktop, where it is
// never activated.
void TcxCustomPopupWindow::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  if (!FTakesFocus) win::SetParent(Handle(), nullptr);
}

void TcxCustomPopupWindow::Deactivate() {
  // The user's OnDeactivate, and each popup closed here, may free this one.
  const rtl::TObjectWatch popup(this);
  gui::TCustomForm::Deactivate();
  if (!popup.Alive() || FClosingLock || !gShownPopups) return;
  const win::HWND active = win::GetActiveWindow();
  for (size_t i = gShownPopups->size(); i-- > 0;) {
    if (i >= gShownPopups->size()) continue;
    TcxCustomPopupWindow* p = (*gShownPopups)[i];
    if (p->HandleAllocated() && p->Handle() == active) return;
    if (p->HandleAllocated() && win::IsWindowEnabled(p->Handle())) p->CloseUp();
  }
  if (popup.Alive() && HasShownPopups()) CloseUp();
}

void TcxCustomPopupWindow::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  if (IsListed(this) && HandleAllocated() && win::GetCapture() == Handle() && Key == win::VK_ESCAPE) {
    gui::SetCaptureControl(nullptr);
    Key = 0;
    return;
  }
  inherited::KeyDown(Key, Shift);
}

void TcxCustomPopupWindow::Paint() { FPopupViewInfo->Paint(cxCanvas()); }

// Hidden, a focus-taking popup gives the focus back to its owner when the
// owner's form itself holds it.
void TcxCustomPopupWindow::VisibleChanged() {
  if (!FTakesFocus || !FOwnerControl || !HandleAllocated() || win::IsWindowVisible(Handle())) return;
  gui::TCustomForm* form = gui::GetParentForm(FOwnerControl);
  gui::TWinControl* owner = AsWinControl(FOwnerControl);
  if (form && owner && form->HandleAllocated() && win::GetFocus() == form->Handle() && owner->CanFocus() &&
      !form->ComponentState().Contains(rtl::csDesigning))
    owner->SetFocus();
}

void TcxCustomPopupWindow::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::CM_VISIBLECHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      VisibleChanged();
      return;
    case win::CM_MOUSEENTER:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      PopupMouseEnter(MouseMessageControl(Message, this));
      return;
    case win::CM_MOUSELEAVE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      PopupMouseLeave(MouseMessageControl(Message, this));
      return;
    case win::WM_ACTIVATEAPP:
      // The hooks close popups when the application is deactivated.
      return;
    case win::WM_ERASEBKGND:
      if (ErasesBackground())
        inherited::Dispatch(Message);  // nothing of this popup is read after
      else
        Message.Result = 1;
      return;
    case CXM_POPUPCLOSEUP: {
      {
        FClosingLock = true;
        rtl::TFinally unlock([&] {
          if (dispatched.Alive()) FClosingLock = false;
        });
        CloseUp();
      }
      if (!dispatched.Alive()) return;
      if (const win::HWND owner = WindowOf(FOwnerControl)) win::SendMessageA(owner, win::WM_SETFOCUS, 0, 0);
      return;
    }
    case CXM_POPUPSHOW: Popup(FFocusedControl); return;
    default: break;
  }
  inherited::Dispatch(Message);
}

// ------------------------------------------------------------------ routines

bool IsShownPopup(gui::TCustomForm* AForm) {
  auto* popup = dynamic_cast<TcxCustomPopupWindow*>(AForm);
  return popup && IsListed(popup);
}

bool IsOwnWindow(gui::TControl* AControl, win::HWND Wnd, bool IncludeChildren) {
  if (!AControl) return false;
  const win::HWND own = WindowOf(AControl);
  return (own && Wnd == own) || (IncludeChildren && IsWindowInsideControl(AControl, Wnd));
}

bool IsWindowInsideControl(gui::TControl* AControl, win::HWND Wnd) {
  if (!AControl || !Wnd) return false;
  const win::HWND own = WindowOf(AControl);
  if (own == Wnd) return false;
  if (own && win::IsChild(own, Wnd)) return true;
  if (gui::TWinControl* wc = AsWinControl(AControl)) {
    for (rtl::Integer i = 0; i < wc->ControlCount(); ++i) {
      gui::TControl* child = wc->Controls(i);
      const win::HWND w = WindowOf(child);
      if (!AsWinControl(child)) continue;
      if ((w && (w == Wnd || win::IsChild(w, Wnd))) || IsWindowInsideControl(child, Wnd)) return true;
    }
  }
  if (!gShownPopups) return false;
  const std::vector<TcxCustomPopupWindow*> popups = *gShownPopups;
  if (dynamic_cast<TcxCustomPopupWindow*>(AControl))
    for (TcxCustomPopupWindow* p : popups)
      if (p != AControl && OwnerForm(p) == AControl && IsOwnWindow(p, Wnd, true)) return true;
  for (TcxCustomPopupWindow* p : popups)
    if (p != AControl && p->OwnerControl() == AControl && IsOwnWindow(p, Wnd, true)) return true;
  return false;
}

bool IsWindowInControlForm(gui::TControl* AControl, win::HWND Wnd) {
  if (!AControl) return false;
  gui::TCustomForm* form = gui::GetParentForm(AControl);
  if (!form) return false;
  if (IsOwnWindow(form, Wnd, true)) return true;
  if (form->Parent() || !form->HandleAllocated()) return false;
  // A form embedded in another window: the click may be elsewhere in that
  // window's top.
  win::HWND top = form->Handle();
  for (win::HWND parent = win::GetParent(top); parent && win::IsChild(parent, top); parent = win::GetParent(top))
    top = parent;
  return top != form->Handle() && (Wnd == top || win::IsChild(top, Wnd));
}

win::HWND GetTopLevelAncestorWindow(win::HWND Wnd) {
  while (Wnd && (win::GetWindowLongA(Wnd, win::GWL_STYLE) & win::WS_CHILD)) Wnd = win::GetParent(Wnd);
  return Wnd;
}

bool IsControlWindowVisible(gui::TControl* AControl) {
  const win::HWND w = WindowOf(AControl);
  return w && win::IsWindowVisible(w);
}

bool FlushMessages(win::HWND Wnd, win::UINT MsgMin, win::UINT MsgMax, bool All) {
  bool removed = false;
  win::MSG m;
  while (win::PeekMessageA(&m, Wnd, MsgMin, MsgMax, win::PM_REMOVE)) {
    if (m.message == win::WM_QUIT) {
      win::PostQuitMessage(int(m.wParam));
      break;
    }
    removed = true;
    if (!All) break;
  }
  return removed;
}

TcxScreenCanvas* GetScreenCanvas() { return gScreenCanvas; }

void SwallowNextMessage(win::HWND Wnd) {
  if (!Wnd || gSwallowed.count(Wnd)) return;
  const auto saved = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(Wnd, win::GWLP_WNDPROC));
  if (!saved) return;
  gSwallowed[Wnd] = saved;
  win::SetWindowLongPtrA(Wnd, win::GWLP_WNDPROC, win::LONG_PTR(&SwallowingProc));
}

// ----------------------------------------------------------------- start-up

void InitializeContainerPopups() {
  gShownPopups = new std::vector<TcxCustomPopupWindow*>();
  const win::DWORD thread = win::GetCurrentThreadId();
  gCallWndProcHook = win::SetWindowsHookExA(win::WH_CALLWNDPROC, &PopupCallWndProcHook, nullptr, thread);
  gGetMessageHook = win::SetWindowsHookExA(win::WH_GETMESSAGE, &PopupGetMessageHook, nullptr, thread);
  gMouseHook = win::SetWindowsHookExA(win::WH_MOUSE, &PopupMouseHook, nullptr, thread);
  gScreenCanvas = rtl::Create<TcxScreenCanvas>();
}

void FinalizeContainerPopups() {
  rtl::FreeAndNil(gScreenCanvas);
  Unhook(gMouseHook);
  Unhook(gGetMessageHook);
  Unhook(gCallWndProcHook);
  delete gShownPopups;
  gShownPopups = nullptr;
}

}  // namespace editors
