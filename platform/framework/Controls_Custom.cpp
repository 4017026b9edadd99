// Graphic and custom controls with their canvases, hidden utility
// windows, drag and drop, and the unit's published properties.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/framework/ActnList.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ControlsInternal.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

// Connects controls with the canvases they paint on and runs drag and drop as one process-wide
// state machine. A control canvas borrows its window's device context on demand and lists itself
// until it gives that back, whereas painting lends it the message's context for a single call. A
// drag starts in BeginDrag, which hands the mouse to a hidden utility window; that window's
// messages then drive DragState through Activate, MoveTo and Finish, and these call back into the
// controls' DragOver, DragDrop and end handlers. Such handlers may free controls or end the drag,
// so state is cleared or checked again around those calls.
RTL_IMPLEMENT_CLASS(gui::TGraphicControl)
RTL_IMPLEMENT_CLASS(gui::TCustomControl)
RTL_IMPLEMENT_CLASS(gui::TControlCanvas)
RTL_IMPLEMENT_CLASS(gui::TDragObject)
RTL_IMPLEMENT_CLASS(gui::TDragControlObject)
RTL_IMPLEMENT_CLASS(gui::TDragDockObject)

namespace gui {

using namespace win;

// --------------------------------------------------------- stored tests

bool TControl::IsAnchorsStored() { return detail::IsAnchorsStored(this); }
// The stored tests share one rule: a property is written out unless the action link reports it as
// linked to the action. A control without a link stores its own value.
bool TControl::IsCaptionStored() { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TControl::IsEnabledStored() { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TControl::IsHintStored() { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TControl::IsVisibleStored() { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TControl::IsOnClickStored() { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }
bool TControl::IsHelpContextStored() { return !FActionLink || !FActionLink->IsHelpContextLinked(); }

// ------------------------------------------------------------ control canvas

namespace {
// Guards gCanvases. It is not recursive, so code holding it must not call FreeHandle, which takes
// it too.
std::mutex gCanvasLock;
// The canvases that hold a device context from GetDC: CreateHandle adds one, FreeHandle removes
// it.
std::vector<TControlCanvas*> gCanvases;
}  // namespace

void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  // The context held belongs to the old control's window and carries its offset and clipping, so
  // it goes back before the control changes.
  FreeHandle();
  FControl = Value;
}

void TControlCanvas::CreateHandle() {
  if (!FControl) {
    inherited::CreateHandle();
    return;
  }
  // A context obtained earlier is used again until FreeHandle; the window lookup and the listing
  // happen once for each context.
  if (!FDeviceContext) {
    TControl* c = FControl;
    TPoint offset{0, 0};
    // Climbs to the nearest windowed control, adding up positions on the way. A windowed control
    // stops the loop at once with offset (0, 0).
    while (!c->Is<TWinControl>()) {
      if (!c->Parent()) throw rtl::EInvalidOperation("Control '" + c->Name() + "' has no parent window");
      offset.x += c->Left();
      offset.y += c->Top();
      c = c->Parent();
    }
    auto* w = static_cast<TWinControl*>(c);
    // The window made on demand runs the controls' handlers, which may free
    // the control and this canvas with it: the drawing asked for ends then.
    const rtl::TObjectWatch self(this), control(FControl);
    const HWND wnd = w->Handle();
    if (!self.Alive() || !control.Alive() || !wnd)
      throw rtl::EInvalidOperation("The control was freed while its window was made");
    // Kept because ReleaseDC needs the same window the context came from.
    FWindowHandle = wnd;
    FDeviceContext = GetDC(FWindowHandle);
    if (!FDeviceContext) throw EOutOfResources("Error creating window device context");
    // A control without a window draws on its parent's context, so the origin moves to its corner.
    // At Left 10, Top 20 and size 100 by 50, its (0, 0) lands on the window's (10, 20) and drawing
    // is clipped to x 10 to 110, y 20 to 70. The origin must be set first, since the clip
    // rectangle is given in logical coordinates.
    if (c != FControl) {
      SetViewportOrgEx(FDeviceContext, offset.x, offset.y, nullptr);
      IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
    std::lock_guard<std::mutex> guard(gCanvasLock);
    gCanvases.push_back(this);
  }
  SetHandle(FDeviceContext);
  UpdateTextFlags();
}

void TControlCanvas::FreeHandle() {
  // FDeviceContext is set only by CreateHandle. A context lent for a paint through SetHandle is
  // not recorded here, so it is never released by this method.
  if (!FDeviceContext) return;
  // The canvas lets go of the context before it returns to the window, so the canvas is not left
  // holding a released handle.
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = nullptr;
  FWindowHandle = nullptr;
  std::lock_guard<std::mutex> guard(gCanvasLock);
  gCanvases.erase(std::remove(gCanvases.begin(), gCanvases.end(), this), gCanvases.end());
}

void TControlCanvas::UpdateTextFlags() {
  if (!FControl) return;
  // Only the reading order bit is recomputed from the control; the other text flags stay as they
  // were.
  Integer flags = TextFlags() & ~Integer(ETO_RTLREADING);
  if (FControl->UseRightToLeftReading()) flags |= Integer(ETO_RTLREADING);
  SetTextFlags(flags);
}

void TControlCanvas::Destruct() {
  // Also takes the canvas off the shared list, which would otherwise keep a pointer to a freed
  // object.
  FreeHandle();
  inherited::Destruct();
}

void FreeDeviceContexts() {
  std::vector<TControlCanvas*> canvases;
  {
    std::lock_guard<std::mutex> guard(gCanvasLock);
    // Works on a copy because FreeHandle locks the same mutex and erases from the list being
    // walked.
    canvases = gCanvases;
  }
  for (TControlCanvas* c : canvases) {
    // A canvas that cannot be locked at once is in use, so it keeps its context instead of losing
    // it in the middle of drawing.
    if (!c->TryLock()) continue;
    c->FreeHandle();
    c->Unlock();
  }
}

// ------------------------------------------------------------ graphic control

void TGraphicControl::Construct() {
  inherited::Construct();
  FCanvas = rtl::Create<TControlCanvas>();
  FCanvas->SetControl(this);
}

void TGraphicControl::Destruct() {
  // The parent repaints where the control was.
  if (FParent && FParent->HandleAllocated()) InvalidateControl(FVisible, false);
  rtl::FreeAndNil(FCanvas);
  inherited::Destruct();
}

TCanvas* TGraphicControl::Canvas() const { return FCanvas; }

void TGraphicControl::Dispatch(TMessage& Message) {
  // The control has no window of its own, so its paint message must bring the device context
  // along; WMPaint ignores one without it. The message stops here and does not reach the inherited
  // dispatch.
  if (Message.Msg == WM_PAINT) {
    TWMPaint m(Message);
    WMPaint(m);
    return;
  }
  inherited::Dispatch(Message);
}

void TGraphicControl::WMPaint(TWMPaint& Message) {
  if (!Message.DC() || FComponentState.Contains(rtl::csDestroying)) return;
  detail::PaintOnCanvas(FCanvas, Message.DC(), [this] { Paint(); });
}

// ------------------------------------------------------------- custom control

void TCustomControl::Construct() {
  inherited::Construct();
  FCanvas = rtl::Create<TControlCanvas>();
  FCanvas->SetControl(this);
}

void TCustomControl::Destruct() {
  rtl::FreeAndNil(FCanvas);
  inherited::Destruct();
}

TCanvas* TCustomControl::Canvas() const { return FCanvas; }

void TCustomControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    // The flag is up for the whole inherited handling of the paint, and the scope guard takes it
    // down even when a handler throws.
    FControlState.Include(csCustomPaint);
    // OnPaint may free the control.
    rtl::TFinally painted([this, alive = rtl::TObjectWatch(this)] {
      if (alive.Alive()) FControlState.Exclude(csCustomPaint);
    });
    inherited::Dispatch(Message);
    return;
  }
  inherited::Dispatch(Message);
}

void TCustomControl::PaintWindow(HDC DC) {
  detail::PaintOnCanvas(FCanvas, DC, [this] {
    // A paint context is set directly, without CreateHandle, which is where the flags are
    // otherwise refreshed. The control's reading order may have changed since the last paint.
    FCanvas->UpdateTextFlags();
    Paint();
  });
}

// ------------------------------------------------------------ utility windows

namespace {
constexpr const char* kUtilClass = "TPUtilWindow";

void RegisterUtilClass() {
  WNDCLASSA wc;
  // Called before each window is made; the lookup keeps the class from being registered a second
  // time.
  if (GetClassInfoA(nullptr, kUtilClass, &wc)) return;
  wc = WNDCLASSA{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = kUtilClass;
  RegisterClassA(&wc);
}
}  // namespace

// Makes an invisible window of zero size whose messages go to Method, or to the default procedure
// when Method is empty. Returns null if the window cannot be created. The caller ends it with
// DeallocateHWnd, which also frees the instance made for the method.
HWND AllocateHWnd(const TWndMethod& Method) {
  RegisterUtilClass();
  HWND h = CreateWindowExA(WS_EX_TOOLWINDOW, kUtilClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // Installed after creation, so the messages sent while the window is being created do not reach
  // Method.
  if (h && Method) SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(MakeObjectInstance(Method)));
  return h;
}

void DeallocateHWnd(HWND Wnd) {
  if (!Wnd) return;
  // Read before the procedure is replaced, as this is the only way back to the instance to free.
  // It is freed after DestroyWindow, when no message can need it.
  auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Wnd, GWLP_WNDPROC));
  // The window's last messages go to its default procedure: the method's
  // object may be on its way out.
  SetWindowLongPtrA(Wnd, GWLP_WNDPROC, LONG_PTR(&DefWindowProcA));
  DestroyWindow(Wnd);
  FreeObjectInstance(proc);
}

// ------------------------------------------------------------ drag and drop

TCursor TDragObject::GetDragCursor(bool Accepted, Integer, Integer) { return Accepted ? crDrag : crNoDrop; }

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer X, Integer Y) {
  // The dragged control's own cursor shows only over a target that accepts; a refusal falls
  // through to the inherited no-drop cursor.
  if (Accepted && FControl) return FControl->DragCursor();
  return inherited::GetDragCursor(Accepted, X, Y);
}

// One drag at a time: the control, the object, the window holding the
// mouse, and whether the mouse has moved far enough to start. A control
// that enters a drag hears how it ends: the drop or a leave.
struct DragState {
  // Non-null from Begin until Finish, also while the mouse has not yet moved far enough. It is the
  // test for whether a drag exists, and callers check it again after running handlers.
  TControl* Control = nullptr;
  TDragObject* Object = nullptr;
  // True when Activate made the object itself; Finish then frees it. An object supplied by a start
  // handler is not freed here.
  bool OwnObject = false;
  bool Active = false;
  bool Docking = false;
  Integer Threshold = 5;
  TPoint Start;
  TControl* Target = nullptr;
  bool Accepted = false;
  HWND Capture = nullptr;

  static DragState& Get() {
    static DragState s;
    return s;
  }

  // What the handlers see as the source: the dragged control itself when the drag object is a
  // default control one, otherwise the object the start handler supplied.
  TObject* Source() const {
    if (OwnObject)
      if (auto* own = dynamic_cast<TDragControlObject*>(Object)) return own->Control();
    return Object;
  }

  void Begin(TControl* control, bool immediate, Integer threshold) {
    Control = control;
    // A negative threshold means the mouse's setting, or 5 when there is no Mouse object.
    Threshold = threshold < 0 ? (Mouse ? Mouse->DragThreshold() : 5) : threshold;
    POINT p;
    GetCursorPos(&p);
    Start = p;
    Active = false;
    Docking = control->DragKind() == dkDock;
    Target = nullptr;
    Accepted = false;
    Capture = AllocateHWnd(TWndMethod(&Window(), &TDragWindow::WndProc));
    SetCapture(Capture);
    if (immediate) Activate(p);
  }

  void Activate(TPoint pos) {
    // Set before the start handler runs, so a handler that cancels gets the full end of an active
    // drag from Finish.
    Active = true;
    TDragObject* obj = nullptr;
    if (Docking) {
      TDragDockObject* dock = nullptr;
      Control->DoStartDock(dock);
      obj = dock;
    } else {
      Control->DoStartDrag(obj);
    }
    if (!Control) return;  // cancelled while starting
    if (obj) {
      Object = obj;
      OwnObject = false;
    } else {
      Object = Docking ? static_cast<TDragObject*>(rtl::Create<TDragDockObject>(Control))
                       : rtl::Create<TDragControlObject>(Control);
      OwnObject = true;
    }
    // Enters the control already under the mouse without waiting for the next move.
    MoveTo(pos);
  }

  // A point in a control's client coordinates; (0, 0) when its window is
  // gone (its form is being destroyed), which is not made again for this.
  static TPoint ClientPoint(TControl* control, TPoint pos) {
    TWinControl* window = dynamic_cast<TWinControl*>(control);
    if (!window) window = control->Parent();
    if (!window || !window->HandleAllocated()) return {0, 0};
    return control->ScreenToClient(pos);
  }

  // The control under the drag is forgotten, then hears the drag leave; its
  // handler may end the drag.
  void Leave(TPoint pos) {
    // Needs a Target. It is cleared before the handler runs, so a handler that ends the drag does
    // not cause a second leave.
    TControl* target = Target;
    Target = nullptr;
    Accepted = false;
    if (Object) Object->FDragTarget = nullptr;
    bool accept = false;
    const TPoint cp = ClientPoint(target, pos);
    target->DragOver(Source(), cp.x, cp.y, dsDragLeave, accept);
  }

  void MoveTo(TPoint pos) {
    // A dock drag looks for dock sites, and there are none.
    TControl* target = Docking ? nullptr : FindDragTarget(pos, false);
    // Moving from one control to another sends a leave to the first, then an enter to the second;
    // staying on the same one sends a move. Accepted is reset each time, so an earlier yes does
    // not carry over.
    if (target != Target) {
      if (Target) {
        Leave(pos);
        if (!Control) return;
      }
      Target = target;
      Accepted = false;
      if (Target) {
        const TPoint cp = Target->ScreenToClient(pos);
        Target->DragOver(Source(), cp.x, cp.y, dsDragEnter, Accepted);
      }
    } else if (Target) {
      const TPoint cp = Target->ScreenToClient(pos);
      Accepted = false;
      Target->DragOver(Source(), cp.x, cp.y, dsDragMove, Accepted);
    }
    // Null when the DragOver handler has just ended the drag.
    if (Object) {
      Object->FDragTarget = Target;
      Object->FDragPos = pos;
      if (Screen) win::SetCursor(Screen->Cursors(Object->GetDragCursor(Accepted, pos.x, pos.y)));
    }
  }

  // Ends the drag once: a nested or late call finds Control null and returns. The order is leave
  // (if nothing is dropped), release of the mouse, DragDrop, the object's Finished, then the
  // control's end handler.
  void Finish(bool drop) {
    TControl* control = Control;
    if (!control) return;
    POINT p;
    GetCursorPos(&p);
    TControl* target = Active && drop && Accepted ? Target : nullptr;
    // A control under the drag that does not take the drop hears it leave,
    // while the drag object is still there to be seen.
    if (Active && Target && !target) {
      Leave(p);
      if (Control != control) return;  // the leave's handler ended the drag
    }
    const TPoint tp = target ? ClientPoint(target, p) : TPoint{0, 0};
    // Everything still needed is copied to locals and the shared state cleared first.
    // ReleaseCapture sends WM_CAPTURECHANGED to the window, which then finds no Capture and does
    // not finish again, and the handlers below already see no drag running.
    TDragObject* obj = Object;
    TObject* source = Source();
    const bool wasActive = Active, docking = Docking, ownObject = OwnObject;
    Control = nullptr;
    Object = nullptr;
    OwnObject = false;
    Active = false;
    Target = nullptr;
    HWND capture = Capture;
    Capture = nullptr;
    // Another window may have taken the mouse meanwhile, and its capture must stay.
    if (GetCapture() == capture) ReleaseCapture();
    DeallocateHWnd(capture);
    if (obj) {
      // The two flags differ: releasing the button over a control that refuses gives FDropped
      // false and FCancelling false, while Escape gives false and true.
      obj->FDropped = target != nullptr;
      obj->FCancelling = !drop;
    }
    // The drop's handler may free the dragged control: it then hears no end.
    const rtl::TObjectWatch controlAlive(control);
    if (target) target->DragDrop(source, tp.x, tp.y);
    // A click that never passed the threshold ends silently, as no start handler ran either.
    if (wasActive) {
      if (obj) obj->Finished(target, tp.x, tp.y, target != nullptr);
      if (controlAlive.Alive()) {
        if (docking)
          control->DoEndDock(target, tp.x, tp.y);
        else
          control->DoEndDrag(target, tp.x, tp.y);
      }
    }
    if (ownObject && obj) obj->Free();
  }

  // A control on its way out takes no more part: dragged, its drag ends
  // without a drop; under the drag, it hears the leave and is forgotten.
  void ControlGoing(TControl* control) {
    if (!Control) return;
    if (control == Control) {
      Finish(false);
    } else if (control == Target) {
      POINT p;
      GetCursorPos(&p);
      Leave(p);
    }
  }

  // The capture window's messages.
  struct TDragWindow : TObject {
    void WndProc(TMessage& Message) {
      DragState& s = Get();
      switch (Message.Msg) {
        case WM_MOUSEMOVE: {
          POINT p;
          // The position is read in screen coordinates, matching Start and what MoveTo expects.
          GetCursorPos(&p);
          if (!s.Active) {
            // Either axis is enough. With Start (100, 100) and threshold 5, (104, 104) does not
            // start the drag but (105, 100) does.
            if (std::abs(p.x - s.Start.x) >= s.Threshold || std::abs(p.y - s.Start.y) >= s.Threshold) s.Activate(p);
          } else {
            s.MoveTo(p);
          }
          return;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: s.Finish(true); return;
        case WM_KEYDOWN:
          if (Message.WParam == VK_ESCAPE) s.Finish(false);
          return;
        case WM_CANCELMODE:
        case WM_CAPTURECHANGED:
          // Ends the drag only when the mouse is really held elsewhere; after Finish has cleared
          // Capture this does nothing.
          if (s.Capture && GetCapture() != s.Capture) s.Finish(false);
          return;
      }
      if (s.Capture) Message.Result = DefWindowProcA(s.Capture, Message.Msg, Message.WParam, Message.LParam);
    }
  };
  static TDragWindow& Window() {
    static TDragWindow w;
    return w;
  }
};

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  DragState& s = DragState::Get();
  // A second drag is ignored while one is pending or active.
  if (s.Control) return;
  // Without a parent or a window of its own, the control has no client area to convert positions
  // into.
  if (FParent == nullptr && !Is<TWinControl>()) return;
  s.Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
  if (DragState::Get().Control == this) DragState::Get().Finish(Drop);
}

bool TControl::Dragging() const { return DragState::Get().Control == this; }

bool DragActive() { return DragState::Get().Control != nullptr; }

void CancelDrag() {
  if (DragState::Get().Control) DragState::Get().Finish(false);
}

// A mouse threshold of 0 starts the drag at once; otherwise -1 makes Begin look the threshold up.
void TControl::BeginAutoDrag() { BeginDrag(Mouse ? Mouse->DragThreshold() == 0 : false, -1); }

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Having a handler counts as acceptance unless the handler says no; without one, the control
  // refuses drops.
  Accept = bool(FOnDragOver);
  if (FOnDragOver) FOnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) {
  if (FOnDragDrop) FOnDragDrop(this, Source, X, Y);
}

// Leaving DragObject null makes Activate create the default object.
void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (FOnStartDrag) FOnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  if (FOnEndDrag) FOnEndDrag(this, Target, X, Y);
}

void TControl::DoStartDock(TDragDockObject*& DragObject) {
  if (FOnStartDock) FOnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, Integer X, Integer Y) {
  if (FOnEndDock) FOnEndDock(this, Target, X, Y);
}

void TControl::BeforeDestruction() {
  // Done while the object is still whole, since ending the drag or leaving it calls the control's
  // virtual methods and handlers.
  DragState::Get().ControlGoing(this);
  inherited::BeforeDestruction();
}

void TControl::DragCanceled() {}

TDragImageList* TControl::GetDragImages() { return nullptr; }

// ---------------------------------------------------------- unit start-up

namespace {

// Hint and HelpContext carry the stored tests above, so a value linked to an action is left out.
constexpr rtl::TPropInfo kControlProps[] = {
    rtl::Prop<&TControl::Left, &TControl::SetLeft>("Left"),
    rtl::Prop<&TControl::Top, &TControl::SetTop>("Top"),
    rtl::Prop<&TControl::Width, &TControl::SetWidth>("Width"),
    rtl::Prop<&TControl::Height, &TControl::SetHeight>("Height"),
    rtl::Prop<&TControl::Cursor, &TControl::SetCursor>("Cursor", crDefault).WithType(&TCursorType),
    rtl::Prop<&TControl::Hint, &TControl::SetHint>("Hint").StoredIf<&TControl::IsHintStored>(),
    rtl::Prop<&TControl::HelpContext, &TControl::SetHelpContext>("HelpContext", 0)
        .StoredIf<&TControl::IsHelpContextStored>(),
};

constexpr rtl::TPropInfo kConstraintsProps[] = {
    rtl::Prop<&TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight>("MaxHeight", 0),
    rtl::Prop<&TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth>("MaxWidth", 0),
    rtl::Prop<&TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight>("MinHeight", 0),
    rtl::Prop<&TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth>("MinWidth", 0),
};

}  // namespace

void InitializeControls() {
  // A Mouse that already exists is kept, so a second call does not replace it.
  if (!Mouse) Mouse = new TMouse;
  rtl::RegisterProperties(TControl::StaticClass(), kControlProps);
  rtl::RegisterProperties(TSizeConstraints::StaticClass(), kConstraintsProps);
  rtl::RegisterIntegerConsts(TCursorType(), IdentToCursor, CursorToIdent);
  rtl::RegisterClasses({&TControl::StaticClass(), &TWinControl::StaticClass(), &TGraphicControl::StaticClass(),
                        &TCustomControl::StaticClass()});
}

void FinalizeControls() {
  // Comes first because the end handlers it runs may still use Mouse.
  CancelDrag();
  delete Mouse;
  Mouse = nullptr;
}

}  // namespace gui
