// TWinControl: windows made from CreateParams, children, alignment,
// focus, keys, painting and reflection.
#include <algorithm>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/ControlsInternal.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Window.h"

// Turns a control's fields into a Win32 window, routes that window's messages back to the control,
// and handles alignment, painting, focus and keys for it and its children. HandleNeeded,
// CreateHandle and CreateWnd make the window on demand; its messages then pass through
// MainWndProc, WndProc and Dispatch, with DefaultHandler as the last stop. Graphic children have
// no window, so their parent forwards mouse, capture and paint messages to them. A few globals in
// detail link these stages. Many calls run handlers that may free the control, so a TObjectWatch
// is taken before them and tested before members are touched again.
RTL_IMPLEMENT_CLASS(gui::TWinControl)

namespace gui {

using namespace win;

namespace detail {

// Set by CreateWnd just around the creation call and taken by InitWndProc on the window's first
// message, which arrives before CreateWindowExA has returned a handle that could be tied to a
// control.
TWinControl* CreationControl = nullptr;
// The graphic child for which its parent's window holds the mouse; null when a windowed control
// holds it for itself. It owns nothing, so ControlGone has to clear it.
TControl* CaptureControl = nullptr;
// Written by CNKeyDown once it has run the key handlers and read by WMKeyDown, so that one key
// press does not run them twice.
TKeyDownSeen KeyDownSeen;

namespace {
// A function-local static, so the map exists at its first use whatever the order of static
// initialisation. The pointers in it own nothing; ReleaseControlId takes them out.
std::unordered_map<WORD, TWinControl*>& IdMap() {
  static std::unordered_map<WORD, TWinControl*> map;
  return map;
}
// Runs from 0x100 to 0xFFFF and then starts at 0x100 again, so AllocateId hands out no id below
// 0x100.
WORD gNextId = 0x100;

// Tries ids in turn and skips those still held by live windows. The range has 0xFF00 ids, so
// 0x10000 tries go through all of them at least once; 0 comes back only when every id is taken,
// and the callers read 0 as having no id.
WORD AllocateId(TWinControl* control) {
  auto& map = IdMap();
  for (int tries = 0; tries < 0x10000; ++tries) {
    const WORD id = gNextId;
    gNextId = WORD(gNextId == 0xFFFF ? 0x100 : gNextId + 1);
    if (!map.count(id)) {
      map[id] = control;
      return id;
    }
  }
  return 0;
}
}  // namespace

// Finds a control where a message names only the child id and no window, as WMMeasureItem needs.
// An unknown id gives null.
TWinControl* ControlOfId(WORD Id) {
  auto it = IdMap().find(Id);
  return it == IdMap().end() ? nullptr : it->second;
}

// Drops the global pointers that still name a control on its way out, so later messages do not
// reach it through them. The id map is not touched here, since ReleaseControlId looks after that.
void ControlGone(TControl* Control) {
  if (CaptureControl == Control) CaptureControl = nullptr;
  if (KeyDownSeen.Control == Control) KeyDownSeen = {};
  if (CreationControl == Control) CreationControl = nullptr;
}

}  // namespace detail

// Holds the callbacks through which menu code is reached. They may be unset: IsMenuKey tests
// IsShortCut for null before it calls it.
TMenuHooks& MenuHooks() {
  static TMenuHooks hooks;
  return hooks;
}

// ------------------------------------------------------------ free functions

LRESULT InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The classes CreateWnd registers start with this procedure, so it receives the window's first
  // message. It stores the handle, swaps the window's procedure for the control's own object
  // instance, sets the property that FindControl reads, and then passes the same message on so
  // that the control misses none.
  TWinControl* c = detail::CreationControl;
  if (!c) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // Taken once only: another window of such a class made while this message is handled must not be
  // bound to the same control.
  detail::CreationControl = nullptr;
  c->FHandle = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, LONG_PTR(c->FObjectInstance));
  SetPropA(hwnd, detail::kControlProp, c);
  return CallWindowProcA(c->FObjectInstance, hwnd, msg, wParam, lParam);
}

// Reads the property that InitWndProc sets and WMNCDestroy removes. A null handle, or a window
// that belongs to no control, gives null.
TWinControl* FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  return static_cast<TWinControl*>(GetPropA(Handle, detail::kControlProp));
}

// Windows knows only which window has the mouse. When that window is the parent of the recorded
// graphic child, the child is the answer; a record left from some other parent is ignored and the
// windowed control is returned.
TControl* GetCaptureControl() {
  TControl* result = FindControl(GetCapture());
  if (result && detail::CaptureControl && detail::CaptureControl->Parent() == result) result = detail::CaptureControl;
  return result;
}

// Null just releases the mouse. A graphic control is recorded and its parent's window takes the
// capture in its place, from where IsControlMouseMsg hands the messages on; without a parent there
// is no window to use and nothing is captured.
void SetCaptureControl(TControl* Control) {
  // Cleared first: the capture's own release is no loss for the parent to
  // pass on to the graphic child that held it.
  detail::CaptureControl = nullptr;
  ReleaseCapture();
  if (!Control) return;
  if (!Control->Is<TWinControl>()) {
    if (!Control->Parent()) return;
    detail::CaptureControl = Control;
    Control = Control->Parent();
  }
  // Handle makes the window if there is none yet, so setting the capture may run creation
  // handlers.
  SetCapture(static_cast<TWinControl*>(Control)->Handle());
}

// Climbs from the window under the point to its parents, since that window may belong to no
// control itself, such as the edit field inside a combo box.
TWinControl* FindVCLWindow(const TPoint& Pos) {
  HWND h = WindowFromPoint(Pos);
  while (h) {
    if (TWinControl* c = FindControl(h)) return c;
    h = GetParent(h);
  }
  return nullptr;
}

// Prefers a child hit at the point and falls back to the windowed control itself, so the result is
// null only when no control's window lies there.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  TWinControl* w = FindVCLWindow(Pos);
  if (!w) return nullptr;
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  return c ? c : w;
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// The object instance is an address Windows can call that leads to MainWndProc. It is made here
// because InitWndProc installs it on the very first message of the window. The brush starts with
// the control's colour, and CMColorChanged keeps it in step.
void TWinControl::Construct() {
  inherited::Construct();
  FObjectInstance = MakeObjectInstance(TWndMethod(this, &TWinControl::MainWndProc));
  FBrush = rtl::Create<TBrush>();
  FBrush->SetColor(FColor);
}

void TWinControl::Destruct() {
  // The window's end and the children's run handlers, which may raise: the
  // rest of the end runs all the same and the first error goes on after it,
  // so no owner keeps this control listed once it is deleted.
  rtl::TEndSteps step;
  // Marks the end first, so that handlers run by the steps below cannot have CreateHandle make a
  // new window or AlignControl start a pass.
  Destroying();
  if (FParent) step([this] { RemoveFocus(true); });
  if (FHandle) step([this] { DestroyWindowHandle(); });
  while (ControlCount() > 0) {
    TControl* c = Controls(ControlCount() - 1);
    // The child leaves the list before it is freed, so the count drops on each turn even if its
    // destructor raises, and the loop ends.
    Remove(c);
    step([c] { c->Free(); });
  }
  rtl::FreeAndNil(FBrush);
  // Freed only after the window's end, because the window's messages run through this address up
  // to the last one.
  if (FObjectInstance) FreeObjectInstance(FObjectInstance);
  FObjectInstance = nullptr;
  ReleaseControlId();
  step([this] { inherited::Destruct(); });
  step.Finish();
}

// Erases the map entry only if it still names this control, then forgets the id. Both WMNCDestroy
// and Destruct call it; the second call finds 0 and changes nothing.
void TWinControl::ReleaseControlId() {
  if (FControlId && detail::ControlOfId(FControlId) == this) detail::IdMap().erase(FControlId);
  FControlId = 0;
}

// --- the window

// Making a window runs the control's handlers (and its parent's), any of
// which may free the control: every step of the making below checks that
// it is still there before it touches it again, and a control freed so has
// no handle to give.
HWND TWinControl::Handle() {
  const rtl::TObjectWatch alive(this);
  HandleNeeded();
  return alive.Alive() ? FHandle : nullptr;
}

// Makes the parents' windows first, recursively from the top down, since a child window needs its
// parent to exist. CreateHandle tests FHandle once more, so a window that a handler made for this
// control in the meantime is not made twice.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  const rtl::TObjectWatch alive(this);
  if (FParent) FParent->HandleNeeded();
  if (alive.Alive()) CreateHandle();
}

// Describes the window from the control's fields. The class is named after the control's own class
// and uses DefWindowProcA unless CreateSubClass puts in the procedure of a system class.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  // Containers do not paint over their children's windows, and the extended style lets dialog
  // navigation step into them.
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  // A disabled control in the designer still gets an enabled window, so mouse input keeps reaching
  // it there. CMEnabledChanged follows the same rule.
  if (!FComponentState.Contains(rtl::csDesigning) && !Enabled()) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // A framework parent comes before a foreign FParentWindow. With neither, the value stays null
  // and CreateWnd decides whether the window can be made.
  Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = &DefWindowProcA;
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Without a class brush Windows erases nothing by itself; the background comes from FBrush in
  // WMEraseBkgnd.
  Params.WindowClass.hbrBackground = nullptr;
  Params.WindowClass.hInstance = nullptr;
  Params.WinClassName = ClassName();
}

// Bases the control on an existing class, such as EDIT, by copying its description with its window
// procedure, which CreateWnd then keeps as FDefWndProc. A null or unknown class name leaves Params
// as they were.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
  WNDCLASSA wc;
  if (ControlClassName && GetClassInfoA(nullptr, ControlClassName, &wc)) {
    const WNDCLASSA keep = Params.WindowClass;
    Params.WindowClass = wc;
    Params.WindowClass.hInstance = keep.hInstance;
    // The copy is registered under the control's own name and module, so the class-wide DC styles
    // and the global flag of the source class are not carried over.
    Params.WindowClass.style &= ~(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS);
  }
}

// Makes the window in a fixed order: parent, parameters, window class, child id, window.
// Afterwards it takes over the real bounds and sends the font. Several of these steps can run
// handlers, hence the repeated checks that the control is still there.
void TWinControl::CreateWnd() {
  const rtl::TObjectWatch alive(this);
  // The parent's window first: CreateParams asks for it, and the making of
  // it may free this control.
  if (FParent) FParent->HandleNeeded();
  if (!alive.Alive()) return;
  TCreateParams params;
  CreateParams(params);
  if (!alive.Alive()) return;
  // A child window cannot exist without a parent. Only while the owner is being read may the
  // owner's window stand in for a parent that has not been set yet; otherwise the call raises and
  // names the control.
  if (!params.WndParent && (params.Style & WS_CHILD)) {
    if (Owner() && Owner()->ComponentState().Contains(rtl::csReading) && Owner()->Is<TWinControl>()) {
      params.WndParent = static_cast<TWinControl*>(Owner())->Handle();
      if (!alive.Alive()) return;
    } else
      throw rtl::EInvalidOperation("Control '" + Name() + "' has no parent window");
  }
  // Kept before the class gets InitWndProc in its place: DefaultHandler calls this procedure for
  // whatever the control does not handle, which gives a subclassed system control its behaviour.
  FDefWndProc = params.WindowClass.lpfnWndProc;
  WNDCLASSA existing;
  const bool registered = GetClassInfoA(params.WindowClass.hInstance, params.WinClassName.c_str(), &existing);
  // A class is registered once per name and reused by later windows. One that exists with a
  // different procedure is replaced, because a window that does not start in InitWndProc would
  // never be bound to its control.
  if (!registered || existing.lpfnWndProc != &InitWndProc) {
    if (registered) UnregisterClassA(params.WinClassName.c_str(), params.WindowClass.hInstance);
    WNDCLASSA wc = params.WindowClass;
    wc.lpfnWndProc = &InitWndProc;
    wc.lpszClassName = params.WinClassName.c_str();
    if (!RegisterClassA(&wc)) throw EOutOfResources("Error creating window class");
  }
  // The id must be in the map before the window is made, since WM_MEASUREITEM can reach the parent
  // during the creation and carries nothing else to find the control by. WMNCDestroy gives the id
  // back, so a window made again gets a fresh one.
  if ((params.Style & WS_CHILD) && !FControlId) FControlId = detail::AllocateId(this);
  {
    detail::CreationControl = this;
    // Clears the pointer even when the creation raises or fails before its first message, so the
    // next window is not bound to this control by mistake.
    rtl::TFinally created([] { detail::CreationControl = nullptr; });
    CreateWindowHandle(params);
  }
  if (!alive.Alive()) return;
  if (!FHandle) throw EOutOfResources("Error creating window");
  // From here on the window holds the text. DestroyWnd reads it back into FText before the window
  // goes.
  FText.clear();
  // Windows may have given the window another place or size than was asked for, so the fields are
  // read back from it.
  UpdateBounds();
  Perform(WM_SETFONT, WPARAM(FFont->Handle()), 1);
}

// For a child window the menu argument of CreateWindowExA carries the child id; other windows get
// no menu here. FHandle is set by InitWndProc during the call, not from the return value.
void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  HMENU id = (Params.Style & WS_CHILD) ? reinterpret_cast<HMENU>(uintptr_t(FControlId)) : nullptr;
  const rtl::TObjectWatch alive(this);
  HWND h = CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style,
                           Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent, id,
                           Params.WindowClass.hInstance, Params.Param);
  // A control its creation messages freed took the window with it. A
  // handler that made the control's window again while the first was being
  // made leaves the first one failed: the new one is the control's.
  if (!h && alive.Alive() && !OwnsLiveWindow()) FHandle = nullptr;
}

// The property is compared as well because Windows reuses handle values: a stored handle may name
// a live window that now belongs to something else.
bool TWinControl::OwnsLiveWindow() const { return FHandle && IsWindow(FHandle) && FindControl(FHandle) == this; }

// Makes the window, puts it in its place among its siblings and brings the children's anchor rules
// up to date. It does nothing if a window exists already.
void TWinControl::CreateHandle() {
  // A control being destroyed is given no window: a handler run by its end
  // (its window going, its parent's made again) would leave it one that
  // nothing destroys, calling the control freed.
  if (FHandle || FComponentState.Contains(rtl::csDestroying)) return;
  const rtl::TObjectWatch alive(this);
  CreateWnd();
  if (!alive.Alive()) return;
  // Moving the window in the z-order tells it so.
  if (FParent && FHandle)
    SetWindowPos(FHandle, FParent->PrecedingWindow(this), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!alive.Alive()) return;
  // From now on GetClientRect answers from the real window, so the children's anchor rules are
  // taken again against it.
  for (Integer i = 0; i < ControlCount(); ++i) Controls(i)->UpdateAnchorRules();
}

// FWinControls runs from the bottom of the z-order to the top, so the window to be placed behind
// is the next later sibling that has one. With children A, B and C where only C has a window,
// placing A returns C's window. If no later sibling has one, the control goes to the top.
HWND TWinControl::PrecedingWindow(TWinControl* Control) {
  auto it = std::find(FWinControls.begin(), FWinControls.end(), Control);
  if (it != FWinControls.end())
    for (++it; it != FWinControls.end(); ++it)
      if ((*it)->FHandle) return (*it)->FHandle;
  return HWND_TOP;
}

// Saves the text the window has held since CreateWnd emptied FText, so that a window made again
// starts with the same caption.
void TWinControl::DestroyWnd() {
  // Asking the window for its text runs the control's window method.
  const rtl::TObjectWatch alive(this);
  FText = GetText();
  if (!alive.Alive()) return;
  FreeDeviceContexts();
  DestroyWindowHandle();
}

// Ends the window but leaves the text and the children's state to the callers. While
// csDestroyingHandle is set, WMWindowPosChanged does not read bounds from the dying window.
void TWinControl::DestroyWindowHandle() {
  const HWND going = FHandle;
  // The window's last messages (WM_DESTROY, the focus leaving) reach the
  // control's handlers, which may free it.
  const rtl::TObjectWatch alive(this);
  {
    FControlState.Include(csDestroyingHandle);
    rtl::TFinally destroyed([this, &alive] {
      if (alive.Alive()) FControlState.Exclude(csDestroyingHandle);
    });
    // WMNCDestroy normally clears FHandle and FShowing during this call, in which case the
    // comparison below returns at once. The lines after it serve a window whose last message did
    // not come through the control.
    if (going) DestroyWindow(going);
  }
  if (!alive.Alive()) return;
  // A handler run while the window went (the focus leaving it) may have
  // made the control's window again: that one is the control's now, not a
  // window left behind that nobody owns.
  if (FHandle != going) return;
  FHandle = nullptr;
  FShowing = false;
}

// Takes the children's windows down first, one by one, so that each saves its text through
// DestroyWnd. Destroying this window alone would take theirs with it and lose that text. The walk
// uses a copy of the list with a watch on each child.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // A child's window going runs its handlers, which may free it, another
  // child or this control.
  const rtl::TObjectWatch alive(this);
  std::vector<std::pair<TWinControl*, rtl::TObjectWatch>> children;
  for (TWinControl* c : FWinControls) children.emplace_back(c, rtl::TObjectWatch(c));
  for (auto& [c, there] : children) {
    if (!alive.Alive()) return;
    if (there.Alive() && c->Parent() == this) c->DestroyHandle();
  }
  if (alive.Alive() && FHandle) DestroyWnd();
}

// Without a window there is nothing to renew: the changed fields are picked up when CreateParams
// runs for the first one.
void TWinControl::RecreateWnd() {
  if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

// Remembers the focus before the old window goes, because Focused compares window handles. The new
// window is made through UpdateControlState, so a control that should not show at the moment gets
// none until it is shown, and then no focus either.
void TWinControl::CMRecreateWnd(TMessage&) {
  const bool wasFocused = Focused();
  // Losing and showing the window again run OnExit and OnShow handlers.
  const rtl::TObjectWatch alive(this);
  DestroyHandle();
  if (alive.Alive()) UpdateControlState();
  if (alive.Alive() && wasFocused && FHandle) win::SetFocus(FHandle);
}

// Applies only to a control without a framework parent. When a window exists and both the old and
// the new foreign parent are set, the window is just moved over; when either is null it is
// destroyed and UpdateControlState makes a new one if it can.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  if (FHandle && FParentWindow && Value) {
    FParentWindow = Value;
    win::SetParent(FHandle, Value);
  } else {
    DestroyHandle();
    FParentWindow = Value;
  }
  UpdateControlState();
}

// The border between Windows and the control: an exception from a handler goes to the application
// object here instead of passing through the system's window code. Only when there is no
// application object does it travel on.
void TWinControl::MainWndProc(TMessage& Message) {
  // The handler may free the control: its window is remembered.
  const HWND wnd = FHandle;
  try {
    WindowProc()(Message);
  } catch (...) {
    // A paint that raised is not asked for again: left invalid, the window
    // would get WM_PAINT before every timer and idle turn for ever, and a
    // loop waiting for a timer (an animation's pause) would never end.
    if (Message.Msg == WM_PAINT && wnd && IsWindow(wnd)) ValidateAfterFailedPaint(wnd);
    if (Application) Application->HandleException(this);
    else throw;
  }
}

// Sees each message before Dispatch does. It deals with what must come first, such as a form's say
// over the focus and the passing of mouse messages to graphic children; a return here keeps the
// message from the handlers below.
void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // When the form does not accept the focus change the message ends here, so neither
      // WMSetFocus nor the window's default procedure acts on it.
      if (form && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // While csFocusing is set, the loss of the focus is dropped before it reaches WMKillFocus or
      // the window procedure.
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST: {
      // The usual answer is worked out first. If it is transparent but a graphic child lies at the
      // point, it becomes HTCLIENT; otherwise Windows would send the mouse to the window beneath
      // and the child would get nothing.
      inherited::WndProc(Message);
      if (Message.Result == HTTRANSPARENT) {
        const TPoint p = ScreenToClient({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
        if (ControlAtPos(p, false)) Message.Result = HTCLIENT;
      }
      return;
    }
    case WM_CANCELMODE:
      // The window was told to give up the mouse it holds for a graphic child, so the child is
      // told too. The message then takes its normal way for this control.
      if (FHandle && GetCapture() == FHandle && detail::CaptureControl && detail::CaptureControl->Parent() == this)
        detail::CaptureControl->Perform(WM_CANCELMODE, 0, 0);
      break;
    case WM_CAPTURECHANGED:
      // Another window (a popup menu's loop, say) took the mouse this window
      // held for a graphic child's press: the child hears the press end as
      // a cancel, as it would hear WM_CANCELMODE.
      if (detail::CaptureControl && detail::CaptureControl->Parent() == this && HWND(Message.LParam) != FHandle) {
        TControl* control = detail::CaptureControl;
        // Cleared before the child is told, so that its handler does not still see itself as
        // holding the mouse and the cancel is not sent a second time.
        detail::CaptureControl = nullptr;
        const rtl::TObjectWatch alive(this);
        control->Perform(WM_CANCELMODE, 0, 0);
        if (!alive.Alive()) return;
      }
      break;
    default:
      // Wheel messages are left out: they carry screen coordinates, not client ones, and go to
      // WMMouseWheel or the default instead of to the child under the mouse.
      if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
          Message.Msg != WM_MOUSEHWHEEL) {
        TWMMouse m(Message);
        // The graphic child's handlers may free this control too.
        const rtl::TObjectWatch alive(this);
        if (IsControlMouseMsg(m)) {
          // The default procedure still sees a message the child answered with 0, because it
          // derives others from it: WM_RBUTTONUP, for example, leads to WM_CONTEXTMENU.
          if (Message.Result == 0 && alive.Alive() && FHandle)
            DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
  }
  inherited::WndProc(Message);
}

// Picks the graphic child for a mouse message. While this window holds the mouse, only the child
// recorded as capturing gets it, even outside its bounds; with no such child the message is the
// control's own. Without the capture the child under the point is taken. False means that this
// control handles the message itself.
bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
  TControl* control = nullptr;
  if (FHandle && GetCapture() == FHandle) {
    if (detail::CaptureControl && detail::CaptureControl->Parent() == this) control = detail::CaptureControl;
  } else {
    control = ControlAtPos(Message.Pos(), false);
  }
  if (!control) return false;
  // The child gets the point in its own coordinates: with the child at (40, 10), a mouse position
  // of (55, 12) reaches it as (15, 2).
  const LPARAM pos = PointToLParam(Message.XPos() - control->Left(), Message.YPos() - control->Top());
  Message.Result = control->Perform(Message.Msg(), Message.Raw.WParam, pos);
  return true;
}

// Leads each message to its handler method through a typed wrapper over the same message, so a
// result set by the handler reaches the sender. A handler that wants the default treatment has to
// call the inherited Dispatch itself; one that does not call it suppresses the default.
void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: { TWMPaint m(Message); WMPaint(m); return; }
    case WM_ERASEBKGND: { TWMEraseBkgnd m(Message); WMEraseBkgnd(m); return; }
    case WM_SIZE: { TWMSize m(Message); WMSize(m); return; }
    case WM_MOVE: WMMove(Message); return;
    case WM_WINDOWPOSCHANGED: { TWMWindowPosMsg m(Message); WMWindowPosChanged(m); return; }
    case WM_SETCURSOR: { TWMSetCursor m(Message); WMSetCursor(m); return; }
    case WM_KEYDOWN: { TWMKey m(Message); WMKeyDown(m); return; }
    case WM_KEYUP: { TWMKey m(Message); WMKeyUp(m); return; }
    case WM_CHAR: { TWMKey m(Message); WMChar(m); return; }
    case WM_SYSKEYDOWN: { TWMKey m(Message); WMSysKeyDown(m); return; }
    case WM_SYSKEYUP: { TWMKey m(Message); WMSysKeyUp(m); return; }
    case WM_SETFOCUS: { TWMSetFocus m(Message); WMSetFocus(m); return; }
    case WM_KILLFOCUS: { TWMKillFocus m(Message); WMKillFocus(m); return; }
    case WM_NCDESTROY: WMNCDestroy(Message); return;
    case WM_NCCALCSIZE: WMNCCalcSize(Message); return;
    case WM_NCPAINT: WMNCPaint(Message); return;
    // Goes through a replaceable function, so how controls print themselves can be changed for the
    // whole program with SetPrintClientHandler.
    case WM_PRINTCLIENT: PrintClientHandler()(this, Message); return;
    case WM_SYSCOLORCHANGE: WMSysColorChange(Message); return;
    case WM_WININICHANGE: WMWinIniChange(Message); return;
    case WM_CONTEXTMENU: { TWMContextMenu m(Message); WMContextMenu(m); return; }
    case WM_MOUSEWHEEL: { TWMMouseWheel m(Message); WMMouseWheel(m); return; }
    case WM_COMMAND: WMCommand(Message); return;
    case WM_NOTIFY: WMNotify(Message); return;
    case WM_DRAWITEM: WMDrawItem(Message); return;
    case WM_MEASUREITEM: WMMeasureItem(Message); return;
    // These messages go to the parent but concern a child whose window is in lParam, so they are
    // all reflected in the same way.
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: WMReflectByLParam(Message); return;
    case CN_KEYDOWN: { TWMKey m(Message); CNKeyDown(m); return; }
    case CN_KEYUP: { TWMKey m(Message); CNKeyUp(m); return; }
    case CN_CHAR: { TWMKey m(Message); CNChar(m); return; }
    case CN_SYSKEYDOWN: { TWMKey m(Message); CNSysKeyDown(m); return; }
    case CN_SYSCHAR: { TWMKey m(Message); CNSysChar(m); return; }
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); return;
    case CM_COLORCHANGED: CMColorChanged(Message); return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_DIALOGKEY: { TCMDialogKey m(Message); CMDialogKey(m); return; }
    case CM_DIALOGCHAR: { TCMDialogChar m(Message); CMDialogChar(m); return; }
    case CM_FOCUSCHANGED: { TCMFocusChanged m(Message); CMFocusChanged(m); return; }
    case CM_ENTER: CMEnter(Message); return;
    case CM_EXIT: CMExit(Message); return;
    case CM_RECREATEWND: CMRecreateWnd(Message); return;
    case CM_SYSCOLORCHANGE: CMSysColorChange(Message); return;
    case CM_WININICHANGE: CMWinIniChange(Message); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(Message); return;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(Message); return;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(Message); return;
    case CM_INVALIDATE: CMInvalidate(Message); return;
    case CM_BORDERCHANGED: CMBorderChanged(Message); return;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(Message); return;
  }
  inherited::Dispatch(Message);
}

// The last stop for a message. Without a window there is no procedure to ask and the inherited
// handling applies; with one, ordinary messages go to FDefWndProc, while the framework's own
// number ranges are held back from it.
void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) {
    inherited::DefaultHandler(Message);
    return;
  }
  // The framework's own messages mean nothing to a window procedure.
  if (Message.Msg >= CM_BASE && Message.Msg < CM_BASE + 0x1000) {
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) inherited::DefaultHandler(Message);
    return;
  }
  if (Message.Msg >= CN_BASE && Message.Msg < CN_BASE + 0x400) {
    // Reflected messages nobody handled get the window's own treatment.
    if (Message.Msg >= CN_CTLCOLORMSGBOX && Message.Msg <= CN_CTLCOLORSTATIC) {
      // Taking CN_BASE off again restores the message Windows sent, so CN_CTLCOLOREDIT goes to the
      // default procedure as WM_CTLCOLOREDIT and returns a usable brush. Other reflected messages
      // end without a default.
      Message.Result = CallWindowProcA(FDefWndProc, FHandle, Message.Msg - CN_BASE, Message.WParam, Message.LParam);
    }
    return;
  }
  Message.Result = CallWindowProcA(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// --- reflection

bool TWinControl::DoControlMsg(HWND ControlHandle, TMessage& Message) {
  // Sends a notification back to the child it is about, moved up by CN_BASE: WM_COMMAND from a
  // button arrives at that button as CN_COMMAND. False, when the window is no control's or is this
  // control's own, tells the caller to give the message its normal handling.
  TWinControl* c = FindControl(ControlHandle);
  if (!c || c == this) return false;
  Message.Result = c->Perform(Message.Msg + CN_BASE, Message.WParam, Message.LParam);
  return true;
}

// Commands from menus and accelerators have 0 in lParam, so FindControl gives null and they take
// the inherited way.
void TWinControl::WMCommand(TMessage& Message) {
  if (!DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message)) inherited::Dispatch(Message);
}

// The sender is taken from the notification header, since lParam points to that header and is not
// a window here.
void TWinControl::WMNotify(TMessage& Message) {
  auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
  if (!hdr || !DoControlMsg(hdr->hwndFrom, Message)) inherited::Dispatch(Message);
}

// For an owner-drawn menu item hwndItem holds a menu handle and not a window, so such messages are
// not reflected.
void TWinControl::WMDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  if (!dis || dis->CtlType == ODT_MENU || !DoControlMsg(dis->hwndItem, Message)) inherited::Dispatch(Message);
}

// This message names the child only by id and can arrive while the child's window is still being
// made, so the control is looked up in the id map. Menu items and unknown ids take the inherited
// way.
void TWinControl::WMMeasureItem(TMessage& Message) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  if (mis && mis->CtlType != ODT_MENU) {
    TWinControl* c = detail::ControlOfId(WORD(mis->CtlID));
    if (c && c != this) {
      Message.Result = c->Perform(CN_MEASUREITEM, Message.WParam, Message.LParam);
      return;
    }
  }
  inherited::Dispatch(Message);
}

void TWinControl::WMReflectByLParam(TMessage& Message) {
  if (!Message.LParam || !DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message)) inherited::Dispatch(Message);
}

// --- bounds

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // With a normal window only the window is moved; the fields then follow from UpdateBounds when
  // WM_WINDOWPOSCHANGED arrives. With no window, or a minimised one, the fields are set directly.
  // A call that changes nothing returns early and runs no handlers.
  if (!CheckNewSize(AWidth, AHeight)) return;
  ALeft = win::ClampWindowPosition(ALeft);
  ATop = win::ClampWindowPosition(ATop);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const rtl::TObjectWatch alive(this);
  if (FHandle && !IsIconic(FHandle)) {
    // The window's WM_SIZE runs OnResize, which may free the control.
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!alive.Alive()) return;
  } else {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // A minimised window keeps its icon place for now; the new bounds become the rectangle it
    // returns to when it is restored.
    if (FHandle) {
      WINDOWPLACEMENT wp;
      GetWindowPlacement(FHandle, &wp);
      wp.rcNormalPosition = BoundsRect();
      // Setting it shows the window again, whose handlers may free the control.
      SetWindowPlacement(FHandle, &wp);
      if (!alive.Alive()) return;
    }
  }
  UpdateAnchorRules();
  RequestAlign();
}

// Copies the window's real place into the fields. For a child window the screen rectangle is
// turned into the parent's client coordinates: with the parent's client area starting at (100, 50)
// on the screen, a child at (130, 70) gets Left 30 and Top 20. A minimised window gives its
// restored rectangle, not that of its icon.
void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT r;
  if (IsIconic(FHandle)) {
    WINDOWPLACEMENT wp;
    GetWindowPlacement(FHandle, &wp);
    r = wp.rcNormalPosition;
  } else {
    GetWindowRect(FHandle, &r);
    if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) {
      HWND parent = GetParent(FHandle);
      if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
  }
  const Integer w = r.right - r.left, h = r.bottom - r.top;
  // The anchor rules are renewed only on a real change, so repeated position messages cost nothing
  // more.
  if (r.left != FLeft || r.top != FTop || w != FWidth || h != FHeight) {
    FLeft = r.left;
    FTop = r.top;
    FWidth = w;
    FHeight = h;
    UpdateAnchorRules();
  }
}

TRect TWinControl::GetClientRect() {
  if (!FHandle) return inherited::GetClientRect();
  RECT r;
  win::GetClientRect(FHandle, &r);
  return r;
}

// Asks for Handle, so this query makes the window, and with it the parents' windows, if there is
// none yet.
TPoint TWinControl::GetClientOrigin() {
  POINT p{0, 0};
  win::ClientToScreen(Handle(), &p);
  return p;
}

// The bounds are read first, since both the alignment of the children and Resize work from the new
// size. During loading Resize is held back.
void TWinControl::WMSize(TWMSize& Message) {
  UpdateBounds();
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);
  if (alive.Alive()) Realign();  // the children's OnResize may free this control
  if (alive.Alive() && !FComponentState.Contains(rtl::csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& Message) {
  inherited::Dispatch(Message);
  UpdateBounds();
}

void TWinControl::WMWindowPosChanged(TWMWindowPosMsg& Message) {
  const WINDOWPOS* wp = Message.WindowPos();
  const bool framed = FCtl3D && FControlStyle.Contains(csFramed) && FParent && wp && !(wp->flags & SWP_NOREDRAW);
  const bool changed = wp && (!(wp->flags & SWP_NOMOVE) || !(wp->flags & SWP_NOSIZE));
  // The frame is painted on the parent, just outside the control, so both places need repainting.
  // This call still works from the old bounds; the one at the end of the method uses the new ones.
  if (framed && changed) InvalidateFrame();
  if (!FControlState.Contains(csDestroyingHandle)) UpdateBounds();
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);  // WM_SIZE and OnResize
  if (framed && changed && alive.Alive()) InvalidateFrame();
}

// Covers the one pixel around the control where PaintControls draws its frame. A control from (10,
// 10) to (60, 30) invalidates (9, 9) to (61, 31) on the parent.
void TWinControl::InvalidateFrame() {
  if (!FParent || !FParent->HandleAllocated()) return;
  TRect r = BoundsRect();
  r.left -= 1, r.top -= 1, r.right += 1, r.bottom += 1;
  InvalidateRect(FParent->Handle(), &r, TRUE);
}

// Shrinks the client area by the border and by the bevels on the edges that have them. With a
// border of 2, a bevel width of 1 and both cuts set, the inset is 4: an edge with a bevel moves in
// by 4, an edge without one by 2. WMNCPaint draws into the space left free here.
void TWinControl::WMNCCalcSize(TMessage& Message) {
  inherited::Dispatch(Message);
  Integer inset = FBorderWidth;
  if (FBevelKind != bkNone) {
    const Integer edge = (FBevelInner != bvNone ? FBevelWidth : 0) + (FBevelOuter != bvNone ? FBevelWidth : 0);
    inset += edge;
  }
  if (inset == 0) return;
  // lParam points to an NCCALCSIZE_PARAMS when wParam is true and to a plain RECT otherwise. In
  // the first form, entry 0 is the proposed window rectangle, and it is turned into the client
  // area.
  RECT* r = !Message.LParam ? nullptr
            : Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(Message.LParam);
  if (!r) return;
  const Integer keep = FBorderWidth;
  const Integer bevel = inset - keep;
  r->left += keep + (FBevelEdges.Contains(beLeft) ? bevel : 0);
  r->top += keep + (FBevelEdges.Contains(beTop) ? bevel : 0);
  r->right -= keep + (FBevelEdges.Contains(beRight) ? bevel : 0);
  r->bottom -= keep + (FBevelEdges.Contains(beBottom) ? bevel : 0);
}

// Draws the bevel in the room that WMNCCalcSize kept free. A window DC counts from the window's
// own corner, so the screen rectangle is moved to (0, 0), then taken in by the border so that the
// bevel lies inside it.
void TWinControl::WMNCPaint(TMessage& Message) {
  inherited::Dispatch(Message);
  if (FBevelKind == bkNone || !FHandle) return;
  HDC dc = GetWindowDC(FHandle);
  RECT r;
  GetWindowRect(FHandle, &r);
  OffsetRect(&r, -r.left, -r.top);
  InflateRect(&r, -FBorderWidth, -FBorderWidth);
  // Both tables are indexed by the bevel cut, so they must stay in the order of that type. A 0
  // entry adds no line on its side.
  static constexpr UINT kInner[] = {0, BDR_SUNKENINNER, BDR_RAISEDINNER, 0};
  static constexpr UINT kOuter[] = {0, BDR_SUNKENOUTER, BDR_RAISEDOUTER, 0};
  UINT flags = 0;
  if (FBevelEdges.Contains(beLeft)) flags |= BF_LEFT;
  if (FBevelEdges.Contains(beTop)) flags |= BF_TOP;
  if (FBevelEdges.Contains(beRight)) flags |= BF_RIGHT;
  if (FBevelEdges.Contains(beBottom)) flags |= BF_BOTTOM;
  if (FBevelKind == bkFlat) flags |= BF_FLAT;
  else if (FBevelKind == bkSoft) flags |= BF_SOFT;
  DrawEdge(dc, &r, kInner[FBevelInner] | kOuter[FBevelOuter], flags);
  ReleaseDC(FHandle, dc);
}

// --- children

TControl* TWinControl::Controls(Integer Index) const {
  // One index covers both lists, graphic children first. With 2 graphic and 3 windowed children,
  // index 3 is entry 1 of the windowed list. An index outside the joint range raises.
  const Integer n = Integer(FControls.size());
  if (Index < 0 || Index >= ControlCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Index < n ? FControls[size_t(Index)] : FWinControls[size_t(Index - n)];
}

// Changes only the lists and the parent pointer; InsertControl adds the notifications around it.
// Windowed children also enter the tab list, at its end.
void TWinControl::Insert(TControl* AControl) {
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.push_back(w);
    FTabList.push_back(w);
  } else {
    FControls.push_back(AControl);
  }
  AControl->FParent = this;
}

// Counterpart of Insert. Removing a child that is not listed does no harm, and the parent pointer
// is cleared only if it still names this control, so a child that has moved elsewhere keeps its
// new parent.
void TWinControl::Remove(TControl* AControl) {
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), w), FWinControls.end());
  } else {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  }
  if (AControl->FParent == this) AControl->FParent = nullptr;
}

// Adds a child and makes it fit in: it hears of the parent's colour, font, hint and reading
// direction, then its window is made or its area repainted, then it is aligned. The list change is
// announced before the child is in the lists, CM_CONTROLCHANGE after all the rest.
void TWinControl::InsertControl(TControl* AControl) {
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), 1);
  Insert(AControl);
  // The notifications reach the control's handlers, which may free it or
  // this control.
  const rtl::TObjectWatch alive(AControl), self(this);
  // A child still being read has not got all its properties yet, so the parent's settings, its
  // window and its alignment are left for later.
  if (!AControl->ComponentState().Contains(rtl::csReading)) {
    for (UINT msg : {CM_PARENTCOLORCHANGED, CM_PARENTFONTCHANGED, CM_PARENTSHOWHINTCHANGED, CM_PARENTBIDIMODECHANGED})
      if (alive.Alive()) AControl->Perform(msg, 0, 0);
    if (!alive.Alive()) return;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
      AControl->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      if (alive.Alive()) w->UpdateControlState();
    } else if (FHandle) {
      AControl->Invalidate();
    }
    if (!alive.Alive()) return;
    AlignControl(AControl);
    if (!alive.Alive() || !self.Alive()) return;
  }
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
  // Each step reaches handlers that may free the control (its destructor
  // takes it off the lists) or this one, or move the control elsewhere (the
  // move took it off these lists): nothing is touched after.
  const rtl::TObjectWatch alive(this), removed(AControl);
  const auto gone = [&] { return !alive.Alive() || !removed.Alive() || AControl->Parent() != this; };
  // Sent while the child is still listed, with 0 for leaving; CM_CONTROLLISTCHANGE follows once it
  // is off the lists. That mirrors the order in InsertControl.
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 0);
  if (gone()) return;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // The focus leaving it runs its OnExit; its window's going tells its
    // parents (WM_PARENTNOTIFY) and their handlers.
    w->RemoveFocus(true);
    if (gone()) return;
    w->DestroyHandle();
    if (gone()) return;
  } else if (FHandle) {
    // Done while the child still has this parent, since a graphic child has no window of its own
    // and its area must be repainted on this one.
    AControl->InvalidateControl(AControl->Visible(), false);
  }
  Remove(AControl);
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), 0);
  Realign();
}

// True at any depth and for the control itself; null gives false.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control == this;
}

// Walks both lists backwards because the last child lies on top, and windowed children first
// because they cover the graphic ones. A child inside whose bounds the point lies still has the
// last word through CM_HITTEST, in its own coordinates, so an oddly shaped control can let the
// point through.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  auto hit = [&](TControl* c) {
    if (!c->Visible() || !(c->Enabled() || AllowDisabled)) return false;
    // The right and bottom edges do not belong to the child: at Left 10 with Width 5 it is hit
    // from x 10 to 14, so adjoining children never share a point.
    if (Pos.x < c->Left() || Pos.x >= c->Left() + c->Width() || Pos.y < c->Top() || Pos.y >= c->Top() + c->Height())
      return false;
    return c->Perform(CM_HITTEST, 0, PointToLParam(Pos.x - c->Left(), Pos.y - c->Top())) != 0;
  };
  if (AllowWinControls)
    for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

TControl* TWinControl::FindChildControl(std::string_view ControlName) {
  for (Integer i = 0; i < ControlCount(); ++i)
    if (rtl::detail::SameName(Controls(i)->Name(), ControlName)) return Controls(i);
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
  // A handler may free or move children, or free this control: walk a
  // copy, and only what is still there.
  std::vector<std::pair<TControl*, rtl::TObjectWatch>> children;
  for (Integer i = 0; i < ControlCount(); ++i) children.emplace_back(Controls(i), rtl::TObjectWatch(Controls(i)));
  const rtl::TObjectWatch alive(this);
  for (auto& [c, there] : children) {
    if (!alive.Alive()) return;
    if (!there.Alive() || !ContainsControl(c)) continue;
    c->WindowProc()(Message);
    if (Message.Result != 0) return;
  }
}

// Sends a message without parameters to the direct children. Since Broadcast stops at the first
// result that is not 0, handlers of such notices must leave the result alone for their siblings to
// hear them.
void TWinControl::NotifyControls(UINT Msg) {
  TMessage m;
  m.Msg = Msg;
  Broadcast(m);
}

// Reports only the children that Root owns; a child with a different owner is not passed to Proc.
void TWinControl::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) {
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Owner() == Root) Proc(c);
  }
}

// Order counts over the joint index used by Controls, so a windowed child first takes off the
// number of graphic ones: with 2 graphic children, Order 3 puts it at entry 1 of its list. Values
// out of range are held to the ends. Only the list changes here, not the z-order of a live window.
void TWinControl::SetChildOrder(TComponent* Child, Integer Order) {
  auto* c = dynamic_cast<TControl*>(Child);
  if (!c || c->Parent() != this) return;
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    auto& list = FWinControls;
    list.erase(std::find(list.begin(), list.end(), w));
    const size_t at = std::min<size_t>(size_t(std::max<Integer>(0, Order - Integer(FControls.size()))), list.size());
    list.insert(list.begin() + long(at), w);
  } else {
    auto& list = FControls;
    list.erase(std::find(list.begin(), list.end(), c));
    list.insert(list.begin() + long(std::min<size_t>(size_t(std::max<Integer>(0, Order)), list.size())), c);
  }
}

// --- alignment

void TWinControl::DisableAlign() { ++FAlignLevel; }

// Calls nest with DisableAlign. Only the last one starts a pass, and only if AlignControl was
// asked for one in the meantime, so a run of changes costs a single alignment.
void TWinControl::EnableAlign() {
  if (--FAlignLevel == 0 && !FComponentState.Contains(rtl::csDestroying) && FControlState.Contains(csAlignmentNeeded))
    Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Moves the children with alignment held off, because otherwise the moves would ask for aligned
// children to be put straight back.
void TWinControl::ScrollBy(Integer DeltaX, Integer DeltaY) {
  if (DeltaX == 0 && DeltaY == 0) return;
  DisableAlign();
  // A moved child's handlers may free it, another child or this control.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally aligned([this, &alive] {
    if (alive.Alive()) EnableAlign();
  });
  for (Integer i = 0; alive.Alive() && i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    auto* wc = dynamic_cast<TWinControl*>(c);
    if (wc && wc->FHandle) {
      // The window moves; its bounds follow from WM_WINDOWPOSCHANGED.
      SetWindowPos(wc->FHandle, nullptr, OffsetEdge(wc->FLeft, DeltaX), OffsetEdge(wc->FTop, DeltaY), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      // Not SetBounds: a scrolled child keeps its anchor rules. Its place
      // is held where a window's is (the sibling windows' and SetBounds'),
      // so its origin and the points mapped through it stay in range.
      c->FLeft = win::ClampWindowPosition(OffsetEdge(c->FLeft, DeltaX));
      c->FTop = win::ClampWindowPosition(OffsetEdge(c->FTop, DeltaY));
    }
  }
  // Graphic children were moved only in their fields, so the whole client area is painted again to
  // show them in their new places.
  if (alive.Alive() && FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

// Starts one alignment pass, or just notes the need for one when alignment is held off. AControl
// names the child that caused it and may be null. A control without a window does not align its
// children.
void TWinControl::AlignControl(TControl* AControl) {
  if (!FHandle || FComponentState.Contains(rtl::csDestroying)) return;
  if (FAlignLevel != 0) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  // Placing a child sends size messages that ask for alignment again; with the level raised those
  // requests are only noted and do not start a pass inside this one.
  DisableAlign();
  // A child's OnResize may free this control while it aligns.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally aligned([this, &alive] {
    if (!alive.Alive()) return;
    // Requests noted during the pass are dropped, and the level is lowered directly: EnableAlign
    // would see the flag and start another pass.
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
  });
  TRect r = GetClientRect();
  AlignControls(AControl, r);
}

void TWinControl::AdjustClientRect(TRect&) {}

// Places the children kind by kind, each taking its strip off Rect for those after it. In an area
// of 200 by 100, an alTop child of height 20 gets (0, 0, 200, 20), an alLeft child of width 50
// then gets (0, 20, 50, 80), and alClient fills the rest at (50, 20, 150, 80).
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  AdjustClientRect(Rect);
  // Orders children of one kind from their edge inwards by where they are now, so moving a child
  // past another swaps them. At equal positions alTop and alLeft keep the existing order, while
  // alBottom and alRight put the newcomer first.
  auto insertBefore = [](TControl* c1, TControl* c2, TAlign a) {
    switch (a) {
      case alTop: return c1->Top() < c2->Top();
      case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
      case alLeft: return c1->Left() < c2->Left();
      case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
      default: return false;
    }
  };
  // Moves made here leave the control's anchor rules as they are. A move
  // runs the control's OnResize, which may free it or this control: placing
  // answers whether both are still there, and nothing touches the one gone.
  const rtl::TObjectWatch self(this);
  auto place = [&self](TControl* c, Integer l, Integer t, Integer w, Integer h) {
    const rtl::TObjectWatch there(c);
    c->FAnchorMove = true;
    rtl::TFinally placed([c, &there] {
      if (there.Alive()) c->FAnchorMove = false;
    });
    c->SetBounds(l, t, w, h);
    return there.Alive() && self.Alive();
  };
  // Works in two stages. A child whose anchors differ from those its alignment implies is first
  // moved by its anchors; then, unless it is alNone, it takes its share of Rect.
  auto position = [&](TControl* c, TAlign a) {
    if (a == alNone || c->Anchors() != [&] {
          switch (a) {
            case alTop: return TAnchors{akLeft, akTop, akRight};
            case alBottom: return TAnchors{akLeft, akRight, akBottom};
            case alLeft: return TAnchors{akLeft, akTop, akBottom};
            case alRight: return TAnchors{akRight, akTop, akBottom};
            case alClient: return TAnchors{akLeft, akTop, akRight, akBottom};
            default: return TAnchors{akLeft, akTop};
          }
        }()) {
      // With no parent size on record there is nothing to measure the change against, and the
      // divisions below would have a zero divisor, so the anchors are skipped.
      if (c->FOriginalParentSize.x != 0 && c->FOriginalParentSize.y != 0) {
        Integer l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        TPoint parentSize;
        if (HandleAllocated()) {
          const TRect cr = GetClientRect();
          parentSize = {cr.right, cr.bottom};
        } else {
          parentSize = {Width(), Height()};
        }
        // The anchor rule holds the width for left and right anchors, the left edge for right
        // alone, and the centre for neither. If the parent grows from 300 to 400, a width of 100
        // becomes 200, a left edge of 200 becomes 300, and a centre of 150 becomes 200, so a child
        // 50 wide starts at 175. The vertical direction works the same way.
        const TAnchors an = c->Anchors();
        if (an.Contains(akRight)) {
          if (an.Contains(akLeft)) w = parentSize.x - c->FOriginalParentSize.x + c->FAnchorRules.x;
          else l = parentSize.x - c->FOriginalParentSize.x + c->FAnchorRules.x;
        } else if (!an.Contains(akLeft)) {
          l = MulDiv(c->FAnchorRules.x, parentSize.x, c->FOriginalParentSize.x) - w / 2;
        }
        if (an.Contains(akBottom)) {
          if (an.Contains(akTop)) h = parentSize.y - c->FOriginalParentSize.y + c->FAnchorRules.y;
          else t = parentSize.y - c->FOriginalParentSize.y + c->FAnchorRules.y;
        } else if (!an.Contains(akTop)) {
          t = MulDiv(c->FAnchorRules.y, parentSize.y, c->FOriginalParentSize.y) - h / 2;
        }
        if (!place(c, l, t, w, h)) return;
      }
      if (a == alNone) return;
    }
    // A strip spans Rect in one direction and keeps its own thickness in the other. When earlier
    // children have used up more than there was, the remaining size is negative and the child
    // keeps its own.
    Integer w = Rect.right - Rect.left;
    if (w < 0 || a == alLeft || a == alRight || a == alCustom) w = c->Width();
    Integer h = Rect.bottom - Rect.top;
    if (h < 0 || a == alTop || a == alBottom || a == alCustom) h = c->Height();
    Integer l = Rect.left, t = Rect.top;
    switch (a) {
      case alTop: Rect.top += h; break;
      // The far edges are moved before the position is read from them, since the child starts at
      // the new edge of Rect.
      case alBottom:
        Rect.bottom -= h;
        t = Rect.bottom;
        break;
      case alLeft: Rect.left += w; break;
      case alRight:
        Rect.right -= w;
        l = Rect.right;
        break;
      case alCustom:
        l = c->Left();
        t = c->Top();
        break;
      default: break;
    }
    if (!place(c, l, t, w, h)) return;
    // The control may not have taken the size it was given.
    if (c->Width() != w || c->Height() != h) {
      switch (a) {
        // Gives back what the child did not take, or takes what it used beyond its share. An alTop
        // child asked to be 20 high that stays at 30 had moved Rect.top by 20; subtracting 20 - 30
        // moves it 10 further, so the next child starts below it.
        case alTop: Rect.top -= h - c->Height(); break;
        case alBottom: Rect.bottom += h - c->Height(); break;
        case alLeft: Rect.left -= w - c->Width(); break;
        case alRight: Rect.right += w - c->Width(); break;
        case alClient:
          Rect.right += c->Width() - w;
          Rect.bottom += c->Height() - h;
          break;
        default: break;
      }
    }
  };
  // A child's OnResize may free it, another child (AControl among them) or
  // this control: each kind's walk takes the children that are there then.
  std::vector<TControl*> list;
  const rtl::TObjectWatch given(AControl);
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) {
    if (!self.Alive()) return;
    if (!given.Alive()) AControl = nullptr;
    list.clear();
    // The child that caused the pass enters the list first and the others are sorted in around it.
    // Hidden children take no room, but alNone ones are included all the same, because their
    // anchors must follow the parent's size.
    if (AControl && AControl->Parent() == this && AControl->Align() == a && (a == alNone || AControl->Visible()))
      list.push_back(AControl);
    for (Integer i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (c == AControl || c->Align() != a || (a != alNone && !c->Visible())) continue;
      // An insertion into a sorted list: the child goes in front of the first entry it comes
      // before, or at the end if there is none.
      size_t j = 0;
      while (j < list.size() && !insertBefore(c, list[j], a)) ++j;
      list.insert(list.begin() + long(j), c);
    }
    // Watches are taken for the finished list, so a child that an earlier placing freed or moved
    // to another parent is passed over.
    std::vector<rtl::TObjectWatch> there(list.begin(), list.end());
    for (size_t i = 0; i < list.size(); ++i) {
      if (!self.Alive()) return;
      if (there[i].Alive() && list[i]->Parent() == this) position(list[i], a);
    }
  }
}

// --- showing

void TWinControl::UpdateShowing() {
  // Works out whether the control should show and brings its window in line. In the designer
  // hidden controls show as well, unless their style forbids it, and nothing shows while the
  // control's state is being read. A hidden control gets no window here.
  const bool show = (FVisible || (FComponentState.Contains(rtl::csDesigning) &&
                                  !FControlStyle.Contains(csNoDesignVisible))) &&
                    !FControlState.Contains(csReadingState);
  // Showing runs OnShow handlers, which may free a child or this control.
  const rtl::TObjectWatch alive(this);
  if (show) {
    if (!FHandle) CreateHandle();
    if (!alive.Alive()) return;
    // The children are brought up to date before this window is shown, from a copy of the list,
    // since their handlers may change it.
    std::vector<std::pair<TWinControl*, rtl::TObjectWatch>> children;
    for (TWinControl* c : FWinControls) children.emplace_back(c, rtl::TObjectWatch(c));
    for (auto& [c, there] : children) {
      if (!alive.Alive()) return;
      if (there.Alive() && c->Parent() == this) c->UpdateShowing();
    }
    if (!alive.Alive()) return;
  }
  if (FHandle && FShowing != show) {
    // Set before the message goes out because CMShowingChanged reads it to choose between showing
    // and hiding.
    FShowing = show;
    // If the handler raises, the flag goes back to its old value, so a later call sees the
    // difference and tries again.
    rtl::TFinally undo([&] {
      if (alive.Alive()) FShowing = !show;
    });
    Perform(CM_SHOWINGCHANGED, 0, 0);
    undo.Dismiss();
  }
}

// Looks up the parents first: under a parent that is not showing there is nothing to do, since
// that parent's own UpdateShowing will reach this control. The topmost control must be a form or
// sit in a foreign window, as anything else has nowhere to appear.
void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->FParent) {
    c = c->FParent;
    if (!c->Showing()) return;
  }
  if (c->Is<TCustomForm>() || c->FParentWindow) UpdateShowing();
}

// Before a window is hidden, a window in it that holds the mouse is told to give it up, so the
// capture does not stay with something invisible. True means the caller may go on; false means a
// handler freed the control or its window.
bool TWinControl::CancelMouseModeWithin() {
  const HWND capture = GetCapture();
  if (!FHandle || !capture || (capture != FHandle && !IsChild(FHandle, capture))) return true;
  const rtl::TObjectWatch alive(this);
  SendMessageA(capture, WM_CANCELMODE, 0, 0);
  return alive.Alive() && FHandle;
}

// Shows or hides the window without moving, reordering or activating it. If cancelling the mouse
// ended the control or its window, it stops there.
void TWinControl::CMShowingChanged(TMessage&) {
  if (!FHandle) return;
  if (!FShowing && !CancelMouseModeWithin()) return;
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Moving the focus away runs OnExit and OnEnter, which may free the control.
void TWinControl::CMVisibleChanged(TMessage&) {
  const rtl::TObjectWatch alive(this);
  if (!FVisible && FParent) RemoveFocus(false);
  if (!alive.Alive()) return;
  // In the designer Visible is only stored and the window stays as it is, unless the style asks
  // for real hiding; UpdateShowing uses the same test.
  if (!FComponentState.Contains(rtl::csDesigning) || FControlStyle.Contains(csNoDesignVisible)) UpdateControlState();
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (AParent != FParent) CheckParent(AParent);
  if (FParent == nullptr && AParent && FParentWindow) {
    // Becoming a child of a framework control ends the foreign parent.
    DestroyHandle();
    FParentWindow = nullptr;
  }
  inherited::SetParent(AParent);
}

// --- state

void TWinControl::SetEnabled(bool Value) { inherited::SetEnabled(Value); }

// The window's WM_CANCELMODE and WM_ENABLE run handlers too.
void TWinControl::CMEnabledChanged(TMessage&) {
  const rtl::TObjectWatch alive(this);
  if (!Enabled() && FParent) RemoveFocus(false);
  if (!alive.Alive()) return;
  if (FHandle && !FComponentState.Contains(rtl::csDesigning)) EnableWindow(FHandle, Enabled());
  if (alive.Alive()) Invalidate();
}

// The brush is renewed before the children hear of the change, so one that repaints at once finds
// the parent's new background.
void TWinControl::CMColorChanged(TMessage& Message) {
  TControl::CMColorChanged(Message);
  FBrush->SetColor(FColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

// The window gets the new font first, then the children are told, so that those which follow the
// parent's font can take it over.
void TWinControl::CMFontChanged(TMessage& Message) {
  TControl::CMFontChanged(Message);
  const rtl::TObjectWatch alive(this);
  if (FHandle) Perform(WM_SETFONT, WPARAM(FFont->Handle()), 0);
  if (alive.Alive()) NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMBiDiModeChanged(TMessage&) { NotifyControls(CM_PARENTBIDIMODECHANGED); }

// Setting the value directly ends following the parent. CMParentCtl3DChanged relies on this method
// too and therefore sets the flag again afterwards.
void TWinControl::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  FParentCtl3D = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

// While the control is being read the parent is not asked yet; ReadState sends the same message
// when it ends.
void TWinControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  if (FParent && !FComponentState.Contains(rtl::csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::CMCtl3DChanged(TMessage&) {
  if (FControlStyle.Contains(csFramed) && FParent && FHandle && IsWindowVisible(FHandle)) InvalidateFrame();
  NotifyControls(CM_PARENTCTL3DCHANGED);
}

// A wParam other than 0 means the new value comes in lParam; otherwise it is read from the parent.
// A control that does not follow its parent ignores the message.
void TWinControl::CMParentCtl3DChanged(TMessage& Message) {
  if (!FParentCtl3D) return;
  if (Message.WParam) SetCtl3D(Message.LParam != 0);
  else if (FParent) SetCtl3D(FParent->Ctl3D());
  // SetCtl3D has just cleared this, but the value came from the parent, so the control goes on
  // following it.
  FParentCtl3D = true;
}

void TWinControl::SetParentBackground(bool Value) {
  if (ParentBackground() == Value) return;
  if (Value) FControlStyle.Include(csParentBackground);
  else FControlStyle.Exclude(csParentBackground);
  Invalidate();
}

// This and the setters below end in CM_BORDERCHANGED, because bevels and borders take room from
// the client area and the window has to be measured again, not only repainted.
void TWinControl::SetBevelEdges(TBevelEdges Value) {
  if (FBevelEdges == Value) return;
  FBevelEdges = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBevelKind(TBevelKind Value) {
  if (FBevelKind == Value) return;
  FBevelKind = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
// Borders and bevels keep to what a window can be wide: the non-client
// area sums them with the window's edges.
void TWinControl::SetBevelWidth(Integer Value) {
  // A width of 0 becomes 1. To have no bevel, the kind or the cuts are set to none instead.
  Value = std::max(1, win::ClampWindowSize(Value));
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}
void TWinControl::SetBorderWidth(Integer Value) {
  Value = win::ClampWindowSize(Value);
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
}

// The frame's change sends the window messages whose handlers may free it.
void TWinControl::CMBorderChanged(TMessage&) {
  if (!FHandle) return;
  const rtl::TObjectWatch alive(this);
  // The window keeps its place and size; SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, and
  // that is how WMNCCalcSize comes to apply the new border.
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  if (alive.Alive() && FVisible) Invalidate();
}

// An opaque control covers its whole area itself, so its background is not erased first, which
// would only flicker.
void TWinControl::CMInvalidate(TMessage&) {
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

// Turned into a framework message so that graphic children, which get no window messages, hear of
// it through Broadcast.
void TWinControl::WMSysColorChange(TMessage& Message) {
  const rtl::TObjectWatch alive(this);
  Perform(CM_SYSCOLORCHANGE, 0, 0);
  if (alive.Alive()) inherited::Dispatch(Message);
}

void TWinControl::CMSysColorChange(TMessage& Message) {
  Broadcast(Message);
  // Broadcast in the parent stops at the first result that is not 0. Clearing it here lets the
  // siblings of this control hear the message as well.
  Message.Result = 0;
}

void TWinControl::WMWinIniChange(TMessage& Message) {
  inherited::Dispatch(Message);
  Perform(CM_WININICHANGE, Message.WParam, Message.LParam);
}

void TWinControl::CMWinIniChange(TMessage& Message) {
  Broadcast(Message);
  Message.Result = 0;
}

// --- painting

void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

// UpdateWindow sends WM_PAINT at once if part of the window is invalid, so painting happens within
// this call and not at the next idle moment.
void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// Takes one of three ways. A plain window without graphic children is painted by its own window
// procedure; one with custom painting or graphic children goes through PaintHandler; a
// double-buffered one paints into a bitmap by calling this method again with a DC set, which then
// leads into one of the first two.
void TWinControl::WMPaint(TWMPaint& Message) {
  if (!FDoubleBuffered || Message.DC()) {
    if (!FControlState.Contains(csCustomPaint) && FControls.empty()) inherited::Dispatch(Message.Raw);
    else PaintHandler(Message);
    return;
  }
  const TRect client = GetClientRect();
  PAINTSTRUCT ps;
  // Painting runs OnPaint, which may free the control: the window is
  // remembered, the control not read again.
  const HWND wnd = FHandle;
  const rtl::TObjectWatch alive(this);
  HDC dc = BeginPaint(wnd, &ps);
  rtl::TFinally endPaint([&] { EndPaint(wnd, &ps); });
  // The buffer reaches as far as what shows of the client area: a control
  // larger than its form paints what shows, not its whole area.
  RECT shown{};
  GetClipBox(dc, &shown);
  // With a client area of 800 by 600 of which 300 by 200 shows, the buffer is 300 by 200. When
  // nothing shows the clip box is empty, and the lower bound of 1 still gives a valid bitmap.
  const Integer width = std::max<Integer>(std::min<Integer>(client.right, shown.right), 1);
  const Integer height = std::max<Integer>(std::min<Integer>(client.bottom, shown.bottom), 1);
  // The bitmap is made to match the screen: a new memory DC holds a monochrome bitmap, and one
  // made to match it would have no colours.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // The old bitmap is selected back first, because a bitmap cannot be deleted while a DC still
  // holds it.
  rtl::TFinally freeBuffer([&] {
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
  });
  // Both parameters carry the same DC. WMEraseBkgnd takes that as the sign to fill the buffer,
  // while it ignores the normal erase request of a double-buffered control.
  Perform(WM_ERASEBKGND, WPARAM(mem), LPARAM(mem));
  if (!alive.Alive()) return;
  {
    Message.SetDC(mem);
    // The memory DC is taken out of the message again, also when painting raises, so that nothing
    // uses it after it is deleted.
    rtl::TFinally unset([&] { Message.SetDC(nullptr); });
    WMPaint(Message);
  }
  if (alive.Alive()) BitBlt(dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
}

namespace {
TPrintClientHandler gPrintClientHandler = &DefaultPrintClientHandler;
}  // namespace

// Null brings back the default, so there is a handler to call at any time. The previous one is
// returned so that the caller can put it back.
TPrintClientHandler SetPrintClientHandler(TPrintClientHandler Handler) {
  TPrintClientHandler previous = gPrintClientHandler;
  gPrintClientHandler = Handler ? Handler : &DefaultPrintClientHandler;
  return previous;
}

TPrintClientHandler PrintClientHandler() { return gPrintClientHandler; }

// Paints into the DC that came with the message. When the sender asked for a visibility check and
// the control is hidden, the message goes to the default handler and nothing is painted here.
void DefaultPrintClientHandler(TWinControl* Control, TMessage& Message) {
  if (!(Message.LParam & PRF_CHECKVISIBLE) || Control->Visible()) {
    TWMPaint m(Message);
    Control->PaintHandler(m);
  } else {
    Control->DefaultHandler(Message);
  }
}

void TWinControl::PaintHandler(TWMPaint& Message) {
  // A DC in the message belongs to the sender and is used as it is. Only without one does this
  // method open and close a paint cycle of its own.
  HDC dc = Message.DC();
  PAINTSTRUCT ps;
  // OnPaint may free the control: its window is remembered for the end. So
  // may the handlers its window's making runs (painted into a DC before it
  // had one): nothing is painted then.
  const rtl::TObjectWatch alive(this);
  const HWND wnd = Handle();
  if (!alive.Alive()) return;
  if (!dc) dc = BeginPaint(wnd, &ps);
  rtl::TFinally endPaint([&] {
    if (!Message.DC()) EndPaint(wnd, &ps);
  });
  if (FControls.empty()) {
    PaintWindow(dc);
  } else {
    const int saved = SaveDC(dc);
    // Opaque graphic children are cut out of the clip region before the window's background is
    // painted, as they cover their area themselves. If they leave nothing free, PaintWindow is
    // skipped. The DC is then restored, since the children must be able to paint in those same
    // areas.
    int clip = SIMPLEREGION;
    for (TControl* c : FControls)
      if (c->Visible() && c->ControlStyle().Contains(csOpaque)) {
        clip = ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
        if (clip == NULLREGION) break;
      }
    if (clip != NULLREGION) PaintWindow(dc);
    RestoreDC(dc, saved);
  }
  if (alive.Alive()) PaintControls(dc, nullptr);
}

// Goes straight to DefaultHandler with the DC in wParam, where the system's controls accept it.
// Sending WM_PAINT through Perform would lead back into WMPaint.
void TWinControl::PaintWindow(HDC DC) {
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = WPARAM(DC);
  DefaultHandler(m);
}

// Paints the graphic children in list order, so later ones lie on top, then the frames around
// windowed ones. First limits the pass to that child and those after it; null, or a child not in
// the list, means all of them.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t i = 0;
  if (First) {
    auto it = std::find(FControls.begin(), FControls.end(), First);
    if (it != FControls.end()) i = size_t(it - FControls.begin());
  }
  // A graphic control's OnPaint may free it, a sibling or this control.
  const rtl::TObjectWatch alive(this);
  std::vector<std::pair<TControl*, rtl::TObjectWatch>> painted;
  for (; i < FControls.size(); ++i) painted.emplace_back(FControls[i], rtl::TObjectWatch(FControls[i]));
  for (auto& [c, there] : painted) {
    if (!alive.Alive()) return;
    if (!there.Alive() || c->Parent() != this) continue;
    const RECT r = c->BoundsRect();
    // Children outside the area being painted are skipped and their handlers do not run.
    if (!c->Visible() || !RectVisible(DC, &r)) continue;
    // The mark is lent to the child for this one paint and taken back after it.
    if (FControlState.Contains(csPaintCopy)) c->FControlState.Include(csPaintCopy);
    const int saved = SaveDC(DC);
    POINT org;
    GetWindowOrgEx(DC, &org);
    // Moves the origin so that the child paints from (0, 0): for a child at (40, 10) the window
    // origin goes from (0, 0) to (-40, -10). The clipping after it keeps the child inside its own
    // size, and RestoreDC undoes both.
    SetWindowOrgEx(DC, org.x - c->Left(), org.y - c->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, WPARAM(DC), 0);
    RestoreDC(DC, saved);
    if (there.Alive()) c->FControlState.Exclude(csPaintCopy);
  }
  if (!alive.Alive()) return;
  // The parent draws the frame of its windowed children on its own surface, one pixel outside
  // each. For a child at (10, 10) sized 50 by 20, the shadow rectangle runs from (9, 9) to (60,
  // 30) and the light one from (10, 10) to (61, 31), which leaves shadow at the top left and light
  // at the bottom right.
  for (TWinControl* w : FWinControls) {
    if (!w->FCtl3D || !w->FControlStyle.Contains(csFramed) || !w->Visible()) continue;
    HBRUSH shadow = CreateSolidBrush(ColorToRGB(clBtnShadow));
    const RECT outer{w->Left() - 1, w->Top() - 1, w->Left() + w->Width(), w->Top() + w->Height()};
    FrameRect(DC, &outer, shadow);
    DeleteObject(shadow);
    HBRUSH light = CreateSolidBrush(ColorToRGB(clBtnHighlight));
    const RECT inner{w->Left(), w->Top(), w->Left() + w->Width() + 1, w->Top() + w->Height() + 1};
    FrameRect(DC, &inner, light);
    DeleteObject(light);
  }
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  // A double-buffered control skips the normal erase, which would flicker before the buffer is
  // copied, and fills only when both parameters carry the same DC, as WMPaint sends them.
  if (!FDoubleBuffered || Message.Raw.WParam == WPARAM(Message.Raw.LParam)) {
    const TRect r = GetClientRect();
    FillRect(Message.DC(), &r, FBrush->Handle());
  }
  // Reports the background as done in either case, so that Windows does not treat it as still to
  // be erased.
  Message.Result = 1;
}

// --- cursor

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
  // Looks for a cursor in order: the one set for the whole screen, that of the graphic or windowed
  // child under the mouse, then the control's own. crDefault means that the next one is asked; if
  // all say so, the window's default decides. Borders and child windows take the inherited way.
  if (Message.CursorWnd() == FHandle && Message.HitTest() == HTCLIENT) {
    TCursor cursor = Screen ? Screen->Cursor() : crDefault;
    if (cursor == crDefault) {
      POINT p;
      GetCursorPos(&p);
      if (TControl* c = ControlAtPos(ScreenToClient(p), false)) cursor = c->Cursor();
      if (cursor == crDefault) cursor = FCursor;
    }
    if (cursor != crDefault && Screen) {
      win::SetCursor(Screen->Cursors(cursor));
      Message.Result = 1;
      return;
    }
  }
  inherited::Dispatch(Message.Raw);
}

// --- context menus and wheel

void TWinControl::WMContextMenu(TWMContextMenu& Message) {
  if (Message.Result != 0) return;
  // A position of (-1, -1) means the menu was asked for from the keyboard. There is no point to
  // look under then, so the control handles it itself.
  if (Message.XPos() != -1 || Message.YPos() != -1) {
    const TPoint p = ScreenToClient({Message.XPos(), Message.YPos()});
    if (TControl* c = ControlAtPos(p, false)) {
      const rtl::TObjectWatch alive(this);
      Message.Result = c->Perform(WM_CONTEXTMENU, 0, Message.Raw.LParam);
      // Result 0 means the child had no menu to show, and the control tries its own.
      if (Message.Result || !alive.Alive()) return;
    }
  }
  TControl::WMContextMenu(Message);
}

void TWinControl::WMMouseWheel(TWMMouseWheel& Message) {
  const rtl::TObjectWatch alive(this);
  Message.Result = Perform(CM_MOUSEWHEEL, Message.Raw.WParam, Message.Raw.LParam);
  // Handled here or by a parent through CM_MOUSEWHEEL: the window's default
  // would only pass it up again.
  if (!Message.Result && alive.Alive() && !FParent) inherited::Dispatch(Message.Raw);
}

// --- focus and tab order

bool TWinControl::CanFocus() {
  // Every control from this one up to the form must be visible and enabled. The form itself is not
  // tested, so a control on a hidden form can still be chosen. Without a form the answer is false.
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (TWinControl* c = this; c && c != form; c = c->FParent)
    if (!c->FVisible || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// The form decides about the focus among its controls, so it is asked first. A control in a
// foreign window has no form and takes the focus directly, which makes its window if needed.
void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this)) form->FocusControl(this);
  else if (FParentWindow) win::SetFocus(Handle());
  else ValidParentForm(this);
}

void TWinControl::RemoveFocus(bool Removing) {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, Removing);
}

// Puts each control in front of its own children, so tabbing enters a container before what is
// inside it. The list is added to, not cleared.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

// Searches the whole tree below this control in tab order, round and round in either direction,
// and returns the first one that can take the focus. The starting control is tested last, so it
// comes back itself when it is the only one that fits.
TWinControl* TWinControl::FindNextWinControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                             bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const long n = long(list.size());
  long start = long(std::find(list.begin(), list.end(), CurControl) - list.begin());
  // A control that is null or not in the list starts one step outside the range. With 4 entries,
  // going forward starts at 3 and tests 0 first; going back starts at 0 and tests 3 first.
  if (start == n) start = GoForward ? n - 1 : 0;
  long i = start;
  do {
    if (GoForward) {
      if (++i == n) i = 0;
    } else {
      if (i == 0) i = n;
      --i;
    }
    TWinControl* c = list[size_t(i)];
    if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

TControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) {
  return FindNextWinControl(CurControl, GoForward, CheckTabStop, CheckParent);
}

// When tab stops do not count, the search keeps to direct children of this control; with tab stops
// it covers all levels.
void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* c = FindNextWinControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

// Tries for a control with a tab stop first and settles for any that can take the focus.
void TWinControl::SelectFirst() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  TWinControl* c = FindNextWinControl(nullptr, true, true, false);
  if (!c) c = FindNextWinControl(nullptr, true, false, false);
  if (c) form->SetActiveControl(c);
}

// The order is the position in the parent's tab list. Without a parent the stored value is
// returned, and -1 if the list does not hold the control.
Integer TWinControl::TabOrder() const {
  if (!FParent) return FTabOrderRead;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : Integer(it - list.begin());
}

// While the control is being read, or has no parent, the value is only stored, since the siblings
// it counts against may not be there yet; FixupTabList applies it later.
void TWinControl::SetTabOrder(Integer Value) {
  if (FControlState.Contains(csReadingState) || !FParent) {
    FTabOrderRead = Value;
    return;
  }
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  const Integer count = Integer(list.size());
  // In a list of 3 the value 7 becomes 2 and -1 becomes 0, so the insertion below stays inside the
  // list after the control has been taken out.
  Value = std::clamp(Value, 0, count - 1);
  list.erase(it);
  list.insert(list.begin() + Value, this);
}

// Applies the stored orders once all children are there. Working upwards from 0 matters: a control
// put at its place is not shifted by later ones, which go in behind it. Orders outside the range
// are ignored, and of two equal ones the later child's wins.
void TWinControl::FixupTabList() {
  const size_t n = FWinControls.size();
  std::vector<TWinControl*> ordered(n, nullptr);
  for (TWinControl* c : FWinControls)
    if (c->FTabOrderRead >= 0 && size_t(c->FTabOrderRead) < n) ordered[size_t(c->FTabOrderRead)] = c;
  for (size_t i = 0; i < n; ++i)
    if (ordered[i]) ordered[i]->SetTabOrder(Integer(i));
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  // The live window's style is changed in place so that dialog navigation sees it at once; without
  // a window CreateParams picks the value up later.
  if (FHandle) {
    LONG style = GetWindowLongA(FHandle, GWL_STYLE);
    style = Value ? LONG(DWORD(style) | WS_TABSTOP) : LONG(DWORD(style) & ~WS_TABSTOP);
    SetWindowLongA(FHandle, GWL_STYLE, style);
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::WMSetFocus(TWMSetFocus& Message) { inherited::Dispatch(Message.Raw); }
void TWinControl::WMKillFocus(TWMKillFocus& Message) { inherited::Dispatch(Message.Raw); }

// Passed down level by level, as each windowed child that gets it broadcasts it to its own
// children.
void TWinControl::CMFocusChanged(TCMFocusChanged& Message) { Broadcast(Message.Raw); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}
void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::WMNCDestroy(TMessage& Message) {
  // The last message a window gets, also when Windows destroys it along with its parent. The
  // handle is remembered so that the property can be removed even if the default handling frees
  // the control. Clearing FHandle and giving back the id leaves the control ready for a new
  // window.
  HWND h = FHandle;
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message);
  if (h) RemovePropA(h, detail::kControlProp);
  if (!alive.Alive()) return;
  FHandle = nullptr;
  FShowing = false;
  ReleaseControlId();
}

// --- keys

bool TWinControl::IsMenuKey(TWMKey& Message) {
  // Asks the popup menus of this control and its parents from the inside out, then the form. In
  // the designer no shortcut fires.
  if (FComponentState.Contains(rtl::csDesigning)) return false;
  for (TControl* c = this; c; c = c->Parent()) {
    TPopupMenu* menu = c->GetPopupMenu();
    if (menu && MenuHooks().IsShortCut && MenuHooks().IsShortCut(menu, Message)) return true;
  }
  TCustomForm* form = GetParentForm(this);
  return form && form->IsShortCut(Message);
}

// The key's handlers (menu shortcuts, dialog keys, KeyDown) may free the
// control: a key whose control went is consumed and goes no further.
void TWinControl::CNKeyDown(TWMKey& Message) {
  // The result is set to consumed at the start, so each early return stops the key; only a key
  // that gets through every stage has it set to 0 at the end. The stages are menu shortcuts,
  // CM_CHILDKEY, dialog keys, then the key handlers.
  Message.Result = 1;
  const rtl::TObjectWatch alive(this);
  if (IsMenuKey(Message) || !alive.Alive()) return;
  if (!FComponentState.Contains(rtl::csDesigning)) {
    if (Perform(CM_CHILDKEY, Message.CharCode(), LPARAM(this)) != 0 || !alive.Alive()) return;
    // Only keys with a meaning in dialogs get a mask, the dialog code by which a control says it
    // wants that key for itself. Others skip the form's dialog handling.
    LRESULT mask = 0;
    switch (Message.CharCode()) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    }
    // The form gets the key only if the control wants it neither through CM_WANTSPECIALKEY nor
    // through its dialog code. Tab in a control that does not report DLGC_WANTTAB, for instance,
    // goes to the form, while one that does report it receives the key itself.
    if (mask && Perform(CM_WANTSPECIALKEY, Message.CharCode(), 0) == 0 && alive.Alive() &&
        !(Perform(WM_GETDLGCODE, 0, 0) & mask) && alive.Alive()) {
      TCustomForm* form = GetParentForm(this);
      if (form && form->Perform(CM_DIALOGKEY, Message.CharCode(), Message.KeyData()) != 0) return;
    }
    if (!alive.Alive()) return;
    // KeyDown runs now, before the key is translated: a key it clears
    // is consumed and makes no character.
    const Word key = Message.CharCode();
    if (DoKeyDown(Message)) return;
    // Keeps the key before and after the handlers. If a handler turned VK_RETURN into VK_TAB, the
    // window message still arrives with VK_RETURN, and WMKeyDown puts VK_TAB in its place.
    detail::KeyDownSeen = {this, key, Message.CharCode()};
  }
  Message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& Message) { Message.Result = 0; }

// Offers the character to the form as an accelerator, unless the control reports that it takes
// characters itself. That way a letter typed on a button can reach another control, while one
// typed into an edit field stays there.
void TWinControl::CNChar(TWMKey& Message) {
  if (FComponentState.Contains(rtl::csDesigning)) return;
  const rtl::TObjectWatch alive(this);
  const LRESULT codes = Perform(WM_GETDLGCODE, 0, 0);
  if (!alive.Alive()) {
    Message.Result = 1;
    return;
  }
  if (!(codes & DLGC_WANTCHARS)) {
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.KeyData()) != 0) Message.Result = 1;
  }
}

// Only menu shortcuts stop a system key here. Its key handlers run later in WMSysKeyDown, so
// nothing is recorded in KeyDownSeen.
void TWinControl::CNSysKeyDown(TWMKey& Message) {
  Message.Result = 1;
  const rtl::TObjectWatch alive(this);
  if (IsMenuKey(Message) || !alive.Alive()) return;
  Message.Result = 0;
}

void TWinControl::CNSysChar(TWMKey& Message) {
  // Space is left out because Alt+Space opens the window's system menu.
  if (FComponentState.Contains(rtl::csDesigning) || Message.CharCode() == VK_SPACE) return;
  if (TCustomForm* form = GetParentForm(this))
    Message.Result = form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.KeyData() | kKeyDataAlt);
}

// True when the key is consumed: a handler cleared it, or freed the
// control (the form's preview handlers included), whose own handling then
// never comes.
bool TWinControl::DoKeyDown(TWMKey& Message) {
  const rtl::TObjectWatch alive(this);
  TCustomForm* form = GetParentForm(this);
  // A form with KeyPreview sees the key before the control and may consume it. The form does not
  // preview its own keys, which would run its handlers twice.
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(Message)) return true;
  if (!alive.Alive()) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word key = Message.CharCode();
    KeyDown(key, KeyDataToShiftState(Message.KeyData()));
    // Written back so that the default handling works with the key as the handler left it; 0 means
    // it was consumed.
    Message.SetCharCode(key);
    if (key == 0 || !alive.Alive()) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  const rtl::TObjectWatch alive(this);
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(Message)) return true;
  if (!alive.Alive()) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word key = Message.CharCode();
    KeyUp(key, KeyDataToShiftState(Message.KeyData()));
    Message.SetCharCode(key);
    if (key == 0 || !alive.Alive()) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
  const rtl::TObjectWatch alive(this);
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(Message)) return true;
  if (!alive.Alive()) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    char ch = char(Message.CharCode());
    KeyPress(ch);
    // Widened through unsigned char, since a signed char above 0x7F would be extended: 0xE9 would
    // turn into 0xFFE9.
    Message.SetCharCode(Word(static_cast<unsigned char>(ch)));
    if (ch == 0 || !alive.Alive()) return true;
  }
  return false;
}

void TWinControl::WMKeyDown(TWMKey& Message) {
  // A press that CNKeyDown has already given to the handlers goes on with the key they left and is
  // not given to them again. The record is cleared at once so that it counts for one message. A
  // key that came without CNKeyDown, for example sent straight to the window, runs the handlers
  // here.
  auto& seen = detail::KeyDownSeen;
  if (seen.Control == this && seen.Key == Message.CharCode()) {
    Message.SetCharCode(seen.Result);
    seen = {};
    inherited::Dispatch(Message.Raw);
    return;
  }
  if (!DoKeyDown(Message)) inherited::Dispatch(Message.Raw);
}

void TWinControl::WMSysKeyDown(TWMKey& Message) {
  if (!DoKeyDown(Message)) inherited::Dispatch(Message.Raw);
}

void TWinControl::WMKeyUp(TWMKey& Message) {
  if (!DoKeyUp(Message)) inherited::Dispatch(Message.Raw);
}

void TWinControl::WMSysKeyUp(TWMKey& Message) {
  if (!DoKeyUp(Message)) inherited::Dispatch(Message.Raw);
}

void TWinControl::WMChar(TWMKey& Message) {
  if (!DoKeyPress(Message)) inherited::Dispatch(Message.Raw);
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

// Stops at the first child that answers with a result other than 0, so one dialog key is taken by
// one control. Windowed children pass it further down in the same way.
void TWinControl::CMDialogKey(TCMDialogKey& Message) { Broadcast(Message.Raw); }
void TWinControl::CMDialogChar(TCMDialogChar& Message) { Broadcast(Message.Raw); }

// --- reading

void TWinControl::ReadState(rtl::TReader* Reader) {
  {
    // Alignment is held until the children have been read, so they are not placed against bounds
    // that are still incomplete; EnableAlign runs even if the reading raises.
    DisableAlign();
    rtl::TFinally aligned([this] { EnableAlign(); });
    inherited::ReadState(Reader);
  }
  // Runs once all children are in the lists, because the stored tab orders refer to the full set.
  // The window comes last, when the state it shows has been read.
  FixupTabList();
  if (FParent) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
  UpdateControlState();
}

// Aligns once more after loading, as bounds and anchors are complete only now. Without children
// there is nothing to place.
void TWinControl::Loaded() {
  inherited::Loaded();
  if (!FWinControls.empty() || !FControls.empty()) Realign();
}

}  // namespace gui
