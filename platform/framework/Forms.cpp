// TCustomForm: creation from the form description, showing (normally and
// modally), closing, activation and the focus of its controls.
#include "platform/framework/Forms.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "platform/framework/ControlsInternal.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streaming.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(gui::TCustomForm)
RTL_IMPLEMENT_CLASS(gui::TForm)

namespace gui {

using namespace win;

namespace {

// Counts focus changes, so a change that started another one can tell.
Integer gFocusCount = 0;

// False means a handler of the message moved the focus again, because SetFocusedControl raises the
// counter on entry. If the count is 7 before the send and a nested change makes it 8, the caller
// has to stop: the nested change has already set the focus state. ShowModal puts the counter back
// when it ends, so a dialog opened and closed inside a handler does not count as a change.
bool SendFocusMessage(HWND Window, UINT Msg) {
  const Integer count = gFocusCount;
  SendMessageA(Window, Msg, 0, 0);
  return gFocusCount == count;
}

// The window's icon made from Icon's data, or none where the data is
// damaged: the form still opens, and its icon keeps the data as it was
// read, so the form writes it back unchanged.
HICON WindowIcon(TIcon* Icon) {
  // An empty icon gives null, which lets CreateWnd fall back on the application's icon.
  if (Icon->Empty()) return nullptr;
  try {
    return Icon->Handle();
  } catch (const EInvalidGraphic&) {
    // Damaged data is the one error absorbed here; other exceptions still reach the caller.
    return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {}

// The extra argument just selects this constructor. FCreateNew makes Construct skip the form
// description, so a class without such a resource can be created without raising EResNotFound.
TCustomForm::TCustomForm(TComponent* AOwner, TCreateNew) : TScrollingWinControl(AOwner), FCreateNew(true) {}

void TCustomForm::Construct() {
  inherited::Construct();
  if (Application && Application->FCreatingReference && Owner() == Application) {
    // Moved out and cleared before the call, so the reference is set once, for the first form
    // owned by the application. Another form created while this one loads finds it empty. Since
    // this comes before loading, the reference is already filled when OnCreate runs.
    auto set = std::move(Application->FCreatingReference);
    Application->FCreatingReference = nullptr;
    set(this);
  }
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
  FWidth = 320;
  FHeight = 240;
  FLeft = 0;
  FTop = 0;
  FIcon = rtl::Create<TIcon>();
  FIcon->SetOnChange(TNotifyEvent(this, &TCustomForm::IconChanged));
  FCanvas = rtl::Create<TControlCanvas>();
  FCanvas->SetControl(this);
  if (Screen) Screen->AddForm(this);
  // Plain TForm has no description of its own to load, so only descendants look for one, and not
  // while designing. For them a missing resource is an error, not an empty form.
  if (!FCreateNew && ClassType() != &TForm::StaticClass() && !FComponentState.Contains(rtl::csDesigning)) {
    FFormState.Include(fsCreating);
    {
      // Takes fsCreating out even when loading throws. The flag must be gone before DoCreate runs:
      // while it is set, CMVisibleChanged merely notes the wish to be visible, so the
      // SetVisible(true) in DoCreate would be put off again and the form would never appear.
      rtl::TFinally created([this] { FFormState.Exclude(fsCreating); });
      if (!rtl::InitInheritedComponent(this, &TForm::StaticClass()))
        throw rtl::EResNotFound(std::string("Resource ") + ClassName() + " not found");
    }
    // FOldCreateOrder decides where OnCreate runs: here, or later in AfterConstruction. The same
    // flag pairs OnDestroy with Destruct or with BeforeDestruction, so the test has to agree in
    // all four places.
    if (FOldCreateOrder) DoCreate();
  }
}

void TCustomForm::AfterConstruction() {
  inherited::AfterConstruction();
  if (!FOldCreateOrder) DoCreate();
  // Left by CMActivate when the activation came during reading. OnActivate is made up for here,
  // after OnCreate has run.
  if (FFormState.Contains(fsActivated)) {
    Activate();
    FFormState.Exclude(fsActivated);
  }
}

void TCustomForm::BeforeDestruction() {
  Destroying();
  rtl::RemoveFixupReferences(this, "");
  if (FFormStyle != fsMDIChild) {
    // Hiding runs handlers. An error from them is reported, or dropped where there is no
    // application, so that destruction still goes on to OnDestroy.
    try {
      Hide();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
  // In this order OnDestroy still finds the form's window, canvas and icon, which Destruct takes
  // away later.
  if (!FOldCreateOrder) DoDestroy();
  inherited::BeforeDestruction();
}

void TCustomForm::Destruct() {
  // OnDestroy and the window's end may raise: the rest of the end runs all
  // the same and the first error goes on after it, so neither the screen nor
  // the owner keeps the form listed once it is deleted.
  rtl::TEndSteps step;
  if (FOldCreateOrder) step([this] { DoDestroy(); });
  step([this] { MergeMenu(false); });
  if (FHandle) step([this] { DestroyWindowHandle(); });
  if (Screen) step([this] { Screen->RemoveForm(this); });  // OnActiveFormChange
  // The canvas goes after the window, because PaintWindow draws through FCanvas for as long as the
  // window can be painted.
  rtl::FreeAndNil(FCanvas);
  rtl::FreeAndNil(FIcon);
  step([this] { inherited::Destruct(); });
  step.Finish();
}

void TCustomForm::DoCreate() {
  // An error in OnCreate is reported and the form lives on; without an application object it goes
  // to whoever creates the form.
  if (FOnCreate) {
    try {
      FOnCreate(this);
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
  }
  // Set by CMVisibleChanged when the description said the form is visible. Showing waits until
  // here so that OnShow comes after OnCreate; it happens even if OnCreate failed and the error was
  // reported.
  if (FFormState.Contains(fsVisible)) SetVisible(true);
}

void TCustomForm::DoDestroy() {
  if (FOnDestroy) {
    try {
      FOnDestroy(this);
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
  }
}

void TCustomForm::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // Separate tests, because one control can be both the active and the focused one. These fields
  // do not own what they point to, and clearing them keeps later focus and menu code from
  // following a pointer to a freed component.
  if (AComponent == FActiveControl) FActiveControl = nullptr;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
  if (AComponent == FMenu) FMenu = nullptr;
  if (AComponent == FWindowMenu) FWindowMenu = nullptr;
}

void TCustomForm::ReadState(rtl::TReader* Reader) {
  // Holds alignment off while the controls are read, so they are not laid out against a half-read
  // form. The call needs its matching EnableAlign on both ways out, with and without an exception.
  DisableAlign();
  try {
    // -1 stands for "not given". A description with a client width of 400 leaves 400 here, which
    // is applied once reading is over; without one the field stays -1 and the outer width stands.
    FClientWidth = -1;
    FClientHeight = -1;
    inherited::ReadState(Reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
  // A client size of 0 is a size too (a form no larger than its frame).
  if (FClientWidth >= 0) inherited::SetClientWidth(FClientWidth);
  if (FClientHeight >= 0) inherited::SetClientHeight(FClientHeight);
}

void TCustomForm::Loaded() {
  inherited::Loaded();
  if (FActiveControl) {
    // The control named as active must be able to take the focus later.
    if (!FActiveControl->ContainsControl(FActiveControl) || GetParentForm(FActiveControl) != this)
      FActiveControl = nullptr;
  }
}

void TCustomForm::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) {
  inherited::GetChildren(Proc, Root);
  // Adds the owned components that have no parent, such as a timer, which a walk over the controls
  // would not come across.
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent()) Proc(c);
  }
}

// --- bounds

void TCustomForm::SetClientWidth(Integer Value) {
  // During reading the value is just kept. What outer width it leads to depends on the frame, and
  // the border style may come later in the description; ReadState applies the value when
  // everything has been read.
  if (FControlState.Contains(csReadingState)) {
    FClientWidth = Value;
    FScalingFlags.Include(sfWidth);
    return;
  }
  inherited::SetClientWidth(Value);
}

void TCustomForm::SetClientHeight(Integer Value) {
  if (FControlState.Contains(csReadingState)) {
    FClientHeight = Value;
    FScalingFlags.Include(sfHeight);
    return;
  }
  inherited::SetClientHeight(Value);
}

// Lets Windows grow an empty rectangle by the frame of the form's styles, so the result is the
// frame alone: left and top are zero or negative, and right - left is the width the frame takes
// up. It works from CreateParams and needs no window.
TRect TCustomForm::FrameRect() {
  TCreateParams params;
  CreateParams(params);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, params.Style, ShowsMenuBar(), params.ExStyle);
  return frame;
}

TRect TCustomForm::GetClientRect() {
  if (FHandle) return inherited::GetClientRect();
  // Without a window yet: the frame its styles will give it.
  const TRect frame = FrameRect();
  // A form 320 wide whose frame runs from -8 to 8 has a client width of 320 - 16 = 304. One
  // narrower than its frame gets 0 rather than a negative size.
  return {0, 0, std::max<Integer>(0, FWidth - (frame.right - frame.left)),
          std::max<Integer>(0, FHeight - (frame.bottom - frame.top))};
}

// A form narrower than its frame has no client width that would bring its outer width back. With a
// frame 16 wide, a width of 16 is stored as client width 0, and a width of 15 gives false.
bool TCustomForm::IsClientWidthStored() {
  const TRect frame = FrameRect();
  return FWidth >= frame.right - frame.left;
}

bool TCustomForm::IsClientHeightStored() {
  const TRect frame = FrameRect();
  return FHeight >= frame.bottom - frame.top;
}

// --- window

void TCustomForm::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // A form without a parent is a top-level window. With WS_CHILD removed, Windows takes WndParent
  // as the owner, so the form stays above the application's window and is minimized with it.
  if (!FParent && !FParentWindow) {
    Params.WndParent = Application ? Application->Handle() : nullptr;
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  // Assigned, not added, so class styles set by the inherited method are dropped here.
  Params.WindowClass.style = CS_DBLCLKS;
  if (FPosition == poDefault || FPosition == poDefaultPosOnly) {
    if (FWindowState != wsMaximized) {
      Params.X = CW_USEDEFAULT;
      Params.Y = CW_USEDEFAULT;
    }
  }
  // Windows may choose the size only where the border can be resized; other borders keep FWidth
  // and FHeight even with poDefault.
  if ((FPosition == poDefault || FPosition == poDefaultSizeOnly) &&
      (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin)) {
    Params.Width = CW_USEDEFAULT;
    Params.Height = CW_USEDEFAULT;
  }
  // A working copy: the cases below remove the icons a border cannot show while FBorderIcons keeps
  // what was set. For bsDialog, a set of system menu, minimize and maximize shrinks to the system
  // menu.
  TBorderIcons icons = FBorderIcons;
  switch (FBorderStyle) {
    case bsNone:
      if (!FParent && !FParentWindow) Params.Style |= WS_POPUP;
      icons = {};
      break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      // Replaces the extended styles, as the tool window case below does too. Bits that must
      // survive, such as WS_EX_TOPMOST and WS_EX_LAYERED, are therefore added after both.
      Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      icons = icons * TBorderIcons{biSystemMenu, biHelp};
      Params.WindowClass.style |= CS_SAVEBITS | CS_BYTEALIGNWINDOW;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) {
    Params.ExStyle = WS_EX_TOOLWINDOW;
    icons = icons * TBorderIcons{biSystemMenu};
  }
  // For bsNone the icons were emptied above, so just the window state has an effect here.
  if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable || FBorderStyle == bsNone) {
    if (icons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (icons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
    if (FWindowState == wsMinimized) Params.Style |= WS_MINIMIZE;
    else if (FWindowState == wsMaximized) Params.Style |= WS_MAXIMIZE;
  }
  if (icons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  if (icons.Contains(biHelp)) Params.ExStyle |= WS_EX_CONTEXTHELP;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (FAlphaBlend || FTransparentColor) Params.ExStyle |= WS_EX_LAYERED;
  if (FFormStyle == fsMDIChild) MDIChildParams(Params);
}

void TCustomForm::CreateWnd() {
  // Creating the window and sending it messages run handlers that may free the form, so the watch
  // is asked again after such a step, before another field is touched.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  // The menu's setting tells the window (WM_SIZE for the menu line).
  if (FMenu) FMenu->SetWindowHandle(FHandle);
  if (!alive.Alive()) return;
  HICON icon = WindowIcon(FIcon);
  if (!icon && Application) icon = WindowIcon(Application->Icon());
  if (icon) SendMessageA(FHandle, WM_SETICON, ICON_BIG, LPARAM(icon));
  if (!alive.Alive()) return;
  UpdateLayeredAttributes();
  if (FFormStyle == fsMDIForm) CreateMDIClient();
}

void TCustomForm::UpdateLayeredAttributes() {
  // Without a window there is nothing to do: CreateParams adds WS_EX_LAYERED and CreateWnd calls
  // this method again.
  if (!FHandle) return;
  const LONG ex = GetWindowLongA(FHandle, GWL_EXSTYLE);
  if (FAlphaBlend || FTransparentColor) {
    // The style has to be on before SetLayeredWindowAttributes, which fails for a window that is
    // not layered.
    if (!(DWORD(ex) & WS_EX_LAYERED)) SetWindowLongA(FHandle, GWL_EXSTYLE, LONG(DWORD(ex) | WS_EX_LAYERED));
    DWORD flags = 0;
    if (FAlphaBlend) flags |= LWA_ALPHA;
    if (FTransparentColor) flags |= LWA_COLORKEY;
    SetLayeredWindowAttributes(FHandle, ColorToRGB(FTransparentColorValue), FAlphaBlendValue, flags);
  } else if (DWORD(ex) & WS_EX_LAYERED) {
    SetWindowLongA(FHandle, GWL_EXSTYLE, LONG(DWORD(ex) & ~WS_EX_LAYERED));
  }
}

void TCustomForm::SetAlphaBlend(bool Value) {
  if (FAlphaBlend == Value) return;
  FAlphaBlend = Value;
  UpdateLayeredAttributes();
}
void TCustomForm::SetAlphaBlendValue(uint8_t Value) {
  if (FAlphaBlendValue == Value) return;
  FAlphaBlendValue = Value;
  UpdateLayeredAttributes();
}
void TCustomForm::SetTransparentColor(bool Value) {
  if (FTransparentColor == Value) return;
  FTransparentColor = Value;
  UpdateLayeredAttributes();
}
void TCustomForm::SetTransparentColorValue(TColor Value) {
  if (FTransparentColorValue == Value) return;
  FTransparentColorValue = Value;
  UpdateLayeredAttributes();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  // The icons are turned into window styles by CreateParams, so a change needs a new window. While
  // loading, the value is just stored, and the window is made later from the finished set.
  if (!FComponentState.Contains(rtl::csLoading)) RecreateWnd();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (!FComponentState.Contains(rtl::csLoading)) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  // Both the old and the new style count: leaving MDI needs a new window as much as entering it.
  // Between the other styles a change of z-order is enough.
  const bool mdi = Value == fsMDIChild || Value == fsMDIForm || FFormStyle == fsMDIChild || FFormStyle == fsMDIForm;
  if (!mdi) {
    FFormStyle = Value;
    if (FHandle)
      SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  // Into or out of a frame, or becoming one: the window is made again.
  if (Value == fsMDIChild && FPosition == poDesigned) FPosition = poDefault;
  // The old window goes while FFormStyle still says what it was, and UpdateControlState then
  // brings up the new one under the new style. Swapping these lines would tear down the old window
  // by the rules of the new style.
  DestroyHandle();
  FFormStyle = Value;
  UpdateControlState();
  if (Value == fsMDIChild) SetVisible(true);
}

// Moves nothing by itself: CreateParams and ApplyPosition read the value when the window is made
// or shown.
void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetWindowState(TWindowState Value) {
  // Indexed by TWindowState, so the entries must follow the order of that type. A form that is not
  // showing just stores the state, and CMShowingChanged applies it through its own table.
  static constexpr int kShow[] = {SW_RESTORE, SW_MINIMIZE, SW_SHOWMAXIMIZED};
  if (FWindowState == Value) return;
  FWindowState = Value;
  if (!FComponentState.Contains(rtl::csLoading) && Showing()) ShowWindow(Handle(), kShow[Value]);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  // The old menu is unmerged and loses its window while FMenu still points to it; after the
  // assignment the form could no longer reach it.
  if (FMenu && FMenu != Value) {
    MergeMenu(false);
    FMenu->SetWindowHandle(nullptr);
  }
  FMenu = Value;
  // Makes Notification hear of the menu's end, where FMenu is cleared.
  if (Value) Value->FreeNotification(this);
  if (!FHandle) return;
  if (FActive) MergeMenu(true);
  if (FMenu) FMenu->SetWindowHandle(FHandle);
  else win::SetMenu(FHandle, nullptr);
  Perform(CM_MENUCHANGED, 0, 0);
}

TCanvas* TCustomForm::Canvas() const { return FCanvas; }

void TCustomForm::IconChanged(TObject*) {
  if (FHandle && !FIcon->Empty()) SendMessageA(FHandle, WM_SETICON, ICON_BIG, LPARAM(WindowIcon(FIcon)));
}

// --- messages

void TCustomForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      // The form's own window took the focus: pass it to the active control
      // (unless an OnEnter or OnActivate handler freed the form meanwhile).
      const rtl::TObjectWatch alive(this);
      inherited::WndProc(Message);
      // The focus is checked again because a handler may already have moved it elsewhere, and that
      // choice must stand.
      if (alive.Alive() && FActiveControl && FActiveControl != this && FActiveControl->HandleAllocated() &&
          GetFocus() == FHandle)
        SetWindowFocus();
      return;
    }
  }
  inherited::WndProc(Message);
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Dispatched, not taken in WndProc: a descendant's handler of its own
    // (a popup keeping its owner's caption active) hears it first.
    case WM_ACTIVATE: { TWMActivate m(Message); WMActivate(m); return; }
    case WM_CLOSE: WMClose(Message); return;
    case WM_SIZE: { TWMSize m(Message); WMSize(m); return; }
    case WM_PAINT: WMPaint(Message); return;
    case WM_QUERYENDSESSION: WMQueryEndSession(Message); return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(Message); return;
    case CM_ACTIVATE: CMActivate(Message); return;
    case CM_DEACTIVATE: CMDeactivate(Message); return;
    case CM_DIALOGKEY: { TCMDialogKey m(Message); CMDialogKey(m); return; }
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    case CM_RELEASE: CMRelease(Message); return;
    case CM_ICONCHANGED: CMIconChanged(Message); return;
    case CM_ACTIONEXECUTE: CMActionExecute(Message); return;
    case CM_ACTIONUPDATE: CMActionUpdate(Message); return;
    case CM_MENUCHANGED:
      inherited::Dispatch(Message);
      RefreshMDIMenu();
      return;
    case WM_MDIACTIVATE: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      // LParam names the child being activated, and the child losing the activation gets the same
      // message, so the comparison tells the two cases apart.
      if (alive.Alive() && FFormStyle == fsMDIChild) MDIActivated(reinterpret_cast<HWND>(Message.LParam) == FHandle);
      return;
    }
    case WM_NCDESTROY:
      FClientHandle = nullptr;  // gone with the frame
      break;
    case WM_COMMAND:
    case WM_INITMENUPOPUP:
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      // The form's menu bar: its commands, drop-downs and owner-drawn items.
      if (FMenu && FMenu->DispatchMenuMessage(Message)) return;
      break;
  }
  inherited::Dispatch(Message);
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMActivate(TWMActivate& Message) {
  // SetActiveControl moves the real focus only while this flag is set. On an inactive form it just
  // records the control, and the focus follows from here at the next activation.
  FActive = Message.Active() != WA_INACTIVE;
  if (!FActive) return;
  if (FFormStyle != fsMDIChild) MergeMenu(true);
  // A frame's keyboard goes to its active child.
  if (FClientHandle && ActiveMDIChild()) {
    win::SetFocus(FClientHandle);
    return;
  }
  if (!FActiveControl && !FComponentState.Contains(rtl::csDesigning)) {
    // Nothing was chosen yet, so the search starts from the beginning. If it finds no control,
    // FActiveControl stays null and SetWindowFocus gives the focus to the form's own window.
    FActiveControl = FindNextWinControl(nullptr, true, true, false);
    if (FActiveControl) FActiveControl->FreeNotification(this);
  }
  SetWindowFocus();
}

void TCustomForm::WMSize(TWMSize& Message) {
  if (FComponentState.Contains(rtl::csDestroying)) return;
  const rtl::TObjectWatch alive(this);
  // FWindowState is updated after this call, so OnResize still sees the state from before the
  // change.
  inherited::Dispatch(Message.Raw);  // OnResize, which may free the form
  if (!alive.Alive()) return;
  switch (Message.SizeType()) {
    case SIZE_RESTORED: FWindowState = wsNormal; break;
    case SIZE_MINIMIZED: FWindowState = wsMinimized; break;
    case SIZE_MAXIMIZED: FWindowState = wsMaximized; break;
  }
}

void TCustomForm::WMPaint(TMessage& Message) {
  // A minimized form has no client area to draw, so it skips the custom painting mark and goes
  // straight to the inherited handling.
  if (FHandle && IsIconic(FHandle)) {
    inherited::Dispatch(Message);
    return;
  }
  FControlState.Include(csCustomPaint);
  // OnPaint may free the form.
  rtl::TFinally painted([this, alive = rtl::TObjectWatch(this)] {
    if (alive.Alive()) FControlState.Exclude(csCustomPaint);
  });
  inherited::Dispatch(Message);
}

void TCustomForm::PaintWindow(HDC DC) {
  detail::PaintOnCanvas(FCanvas, DC, [this] { Paint(); });
}

void TCustomForm::Paint() {
  if (FOnPaint) FOnPaint(this);
}

// Just answers whether the session may end: 0 from a refusing OnCloseQuery holds it up. The form
// is not closed here.
void TCustomForm::WMQueryEndSession(TMessage& Message) { Message.Result = CloseQuery() ? 1 : 0; }

void TCustomForm::WMGetMinMaxInfo(TMessage& Message) {
  // Goes first, so that the form's constraints override what it fills in. A constraint of 0 means
  // no limit: MinWidth 200 with MaxWidth 0 sets the smallest width and leaves the largest as it
  // was.
  inherited::Dispatch(Message);
  auto* mmi = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  if (!mmi) return;
  if (FConstraints->MinWidth() > 0) mmi->ptMinTrackSize.x = FConstraints->MinWidth();
  if (FConstraints->MinHeight() > 0) mmi->ptMinTrackSize.y = FConstraints->MinHeight();
  if (FConstraints->MaxWidth() > 0) mmi->ptMaxTrackSize.x = FConstraints->MaxWidth();
  if (FConstraints->MaxHeight() > 0) mmi->ptMaxTrackSize.y = FConstraints->MaxHeight();
}

void TCustomForm::CMActivate(TMessage&) {
  // OnActivate must not run on a half-read form. The flag keeps the activation for
  // AfterConstruction.
  if (FComponentState.Contains(rtl::csReading)) FFormState.Include(fsActivated);
  else Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
  if (!FComponentState.Contains(rtl::csReading)) Deactivate();
}

void TCustomForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

void TCustomForm::CMDialogKey(TCMDialogKey& Message) {
  // GetKeyState is negative while a key is down, so this lets the keys through only without Alt.
  // Below, the same test means that Ctrl+Tab goes to the inherited handling and that Shift turns
  // the direction round.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.CharCode()) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        // Arrows move among the controls of the active control's own parent, whereas Tab goes
        // through the whole form. Right and Down go forward, Left and Up back. Without an active
        // control the key ends here with Result untouched.
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(FActiveControl,
                                               Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN, false);
          Message.Result = 1;
        }
        return;
    }
  }
  inherited::Dispatch(Message.Raw);
}

void TCustomForm::CMRelease(TMessage&) { Free(); }

void TCustomForm::CMIconChanged(TMessage&) { IconChanged(this); }

void TCustomForm::CMActionExecute(TMessage& Message) {
  Message.Result = DispatchAction(true, reinterpret_cast<TBasicAction*>(Message.LParam)) ? 1 : 0;
}

void TCustomForm::CMActionUpdate(TMessage& Message) {
  Message.Result = DispatchAction(false, reinterpret_cast<TBasicAction*>(Message.LParam)) ? 1 : 0;
}

// --- showing

void TCustomForm::SetVisibleForm(bool Value) { SetVisible(Value); }

void TCustomForm::CMVisibleChanged(TMessage& Message) {
  if (FFormState.Contains(fsCreating)) {
    // Read as visible: shown once OnCreate ran.
    if (FVisible) FFormState.Include(fsVisible);
    else FFormState.Exclude(fsVisible);
    // Put back to false so that SetVisible(true) in DoCreate is a real change and shows the form.
    FVisible = false;
    return;
  }
  inherited::Dispatch(Message);
}

void TCustomForm::Show() {
  const rtl::TObjectWatch alive(this);  // OnShow may free the form
  SetVisible(true);
  if (alive.Alive()) BringToFront();
}

// False when the move's handlers freed the form.
bool TCustomForm::ApplyPosition() {
  Integer x = FLeft, y = FTop;
  bool move = true;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      // On a screen 1920 wide a form of 320 starts at (1920 - 320) / 2 = 800.
      x = (Screen->Width() - FWidth) / 2;
      y = (Screen->Height() - FHeight) / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* center = Application ? Application->MainForm() : nullptr;
      if (FPosition == poOwnerFormCenter && Owner() && Owner()->Is<TCustomForm>())
        center = static_cast<TCustomForm*>(Owner());
      // A form cannot be centred on itself, so the main form falls back on the screen. Otherwise a
      // centre form at 100 with width 800 puts a form of 320 at (800 - 320) / 2 + 100 = 340.
      if (center && center != this) {
        x = (center->Width() - FWidth) / 2 + center->Left();
        y = (center->Height() - FHeight) / 2 + center->Top();
      } else {
        x = (Screen->Width() - FWidth) / 2;
        y = (Screen->Height() - FHeight) / 2;
      }
      break;
    }
    default: move = false; break;
  }
  // The placing is done once. A form that was moved, hidden and shown again keeps its place unless
  // SetPosition asks anew. It is reset before SetBounds, whose handlers may free the form.
  FPosition = poDesigned;
  if (!move) return true;
  const rtl::TObjectWatch alive(this);
  // A form larger than the area it is centred in would start off the screen: (1024 - 1200) / 2 =
  // -88 becomes 0, which keeps its caption within reach.
  SetBounds(std::max<Integer>(x, 0), std::max<Integer>(y, 0), FWidth, FHeight);
  return alive.Alive();
}

void TCustomForm::CMShowingChanged(TMessage&) {
  static constexpr int kShow[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
  // A handler that changes Visible comes back here while the outer call is still at work. The
  // throw comes before the guard below exists, so the outer call's fsShowing stays set until that
  // call ends.
  if (FFormState.Contains(fsShowing)) throw rtl::EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  FFormState.Include(fsShowing);
  // OnShow and OnHide may free the form: nothing of it is touched after.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally shown([this, &alive] {
    if (alive.Alive()) FFormState.Exclude(fsShowing);
  });
  if (Showing()) {
    // OnShow runs before the window appears and before ApplyPosition, so a size set there counts
    // for the centring. If it fails, the error is reported and the form is still shown.
    try {
      DoShow();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
    if (!alive.Alive() || !ApplyPosition()) return;
    if (FFormStyle == fsMDIChild) ShowMDIChild();
    else if (FParent || FParentWindow) SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                                                    SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    else ShowWindow(FHandle, kShow[FWindowState]);
  } else {
    try {
      DoHide();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
    if (!alive.Alive() || !CancelMouseModeWithin()) return;
    if (FFormStyle != fsMDIChild) MergeMenu(false);
    if (FParent || FParentWindow) {
      SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      // The next window of the application takes the activation.
      HWND next = nullptr;
      // A successor is needed only when this form holds the activation. The loop goes down the
      // z-order from the top and takes the first visible, enabled window that belongs to a form;
      // FindControl filters out windows that are not the framework's own.
      if (GetActiveWindow() == FHandle && !IsIconic(FHandle)) {
        for (HWND w = GetWindow(FHandle, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
          if (w != FHandle && IsWindowVisible(w) && IsWindowEnabled(w) && FindControl(w) &&
              FindControl(w)->Is<TCustomForm>()) {
            next = w;
            break;
          }
        }
      }
      // Hidden without activating anything, then the chosen form is activated. Without a
      // candidate, ShowWindow leaves the choice to Windows.
      if (next) {
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetActiveWindow(next);
      } else {
        ShowWindow(FHandle, SW_HIDE);
      }
    }
  }
}

void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

bool TCustomForm::CloseQuery() {
  bool result = true;
  if (FOnCloseQuery) FOnCloseQuery(this, result);
  return result;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

void TCustomForm::Close() {
  // A modal form just records the cancel. The loop in ShowModal sees it and calls CloseModal,
  // which asks OnCloseQuery and OnClose, so they are not asked here as well.
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  // OnCloseQuery and OnClose may free the form.
  const rtl::TObjectWatch alive(this);
  if (!CloseQuery() || !alive.Alive()) return;
  // The default that OnClose may change: an MDI child is minimized if it has that icon and
  // otherwise stays, while other forms are hidden.
  TCloseAction action = FFormStyle == fsMDIChild ? (FBorderIcons.Contains(biMinimize) ? caMinimize : caNone) : caHide;
  DoClose(action);
  if (action == caNone || !alive.Alive()) return;
  // Closing the main form ends the application whatever the action is, except caNone, which has
  // already returned.
  if (Application && Application->MainForm() == this) Application->Terminate();
  else if (action == caHide) Hide();
  else if (action == caMinimize) SetWindowState(wsMinimized);
  else ReleaseForm();
}

// Posted, so that the handler now running for the form can return before CMRelease frees it.
// Without a window there is nowhere to post to and the form is freed at once, so callers must not
// touch it afterwards.
void TCustomForm::ReleaseForm() {
  if (FHandle) PostMessageA(FHandle, CM_RELEASE, 0, 0);
  else Free();
}

void TCustomForm::CloseModal() {
  const rtl::TObjectWatch alive(this);
  try {
    // Stays caNone when OnCloseQuery refuses. The result is then reset to mrNone and the loop in
    // ShowModal goes on. With caHide the result stands, the loop ends and ShowModal does the
    // hiding.
    TCloseAction action = caNone;
    if (CloseQuery() && alive.Alive()) {
      action = caHide;
      DoClose(action);
    }
    if (!alive.Alive()) return;  // freed by its OnCloseQuery or OnClose
    if (action == caNone) FModalResult = mrNone;
    else if (action == caFree) ReleaseForm();
  } catch (...) {
    // An error while closing keeps the dialog open: with mrNone the loop continues.
    if (alive.Alive()) FModalResult = mrNone;
    if (!Application) throw;
    Application->HandleException(this);
  }
}

TModalResult TCustomForm::ShowModal() {
  CancelDrag();
  if (FVisible || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw rtl::EInvalidOperation("Cannot make a visible window modal");
  // Ends a mouse operation in progress elsewhere, whose window is about to be disabled and would
  // otherwise keep the mouse from the dialog.
  if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  Application->ModalStarted();
  rtl::TFinally finished([] { Application->ModalFinished(); });
  FFormState.Include(fsModal);
  HWND activeWindow = GetActiveWindow();
  const Integer saveFocusCount = gFocusCount;
  // Works as a stack: a dialog opened from a dialog puts its predecessor in front, and the restore
  // guard takes it off again in the opposite order.
  Screen->FSaveFocusedList.insert(Screen->FSaveFocusedList.begin(), Screen->FFocusedForm);
  Screen->FFocusedForm = this;
  const TCursor saveCursor = Screen->Cursor();
  Screen->SetCursor(crDefault);
  const Integer saveCount = Screen->FCursorCount;
  std::vector<HWND> disabled = DisableTaskWindows(nullptr);
  // Any handler the loop runs may free the form: the loop ends then, and
  // the result is a cancel.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally restore([&] {
    // The old cursor returns only if the count is the same as right after the reset to crDefault;
    // otherwise the default one stays.
    if (Screen->FCursorCount == saveCount) Screen->SetCursor(saveCursor);
    else Screen->SetCursor(crDefault);
    // Has to come before SetActiveWindow below, as the window to return to is normally among those
    // disabled here.
    EnableTaskWindows(disabled);
    if (!Screen->FSaveFocusedList.empty()) {
      Screen->FFocusedForm = Screen->FSaveFocusedList.front();
      Screen->FSaveFocusedList.erase(Screen->FSaveFocusedList.begin());
    } else {
      Screen->FFocusedForm = nullptr;
    }
    if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
    gFocusCount = saveFocusCount;
    if (alive.Alive()) FFormState.Exclude(fsModal);
  });
  // Reset before showing: a close request made while the window appears
  // sets the result, and resetting after Show would lose it.
  FModalResult = mrNone;
  Show();
  // Guards run in reverse order of their making: the form is hidden first, then the other windows
  // are enabled and the focus data restored, and ModalFinished comes last.
  rtl::TFinally hide([this, &alive] {
    if (alive.Alive()) Hide();
  });
  if (!alive.Alive()) return mrCancel;
  SendMessageA(Handle(), CM_ACTIVATE, 0, 0);
  do {
    Application->HandleMessage();
    if (!alive.Alive()) break;
    // When the application ends, the loop stops without CloseModal, so OnCloseQuery cannot hold it
    // up.
    if (Application->Terminated()) FModalResult = mrCancel;
    else if (FModalResult != mrNone) CloseModal();
  } while (alive.Alive() && FModalResult == mrNone);
  if (!alive.Alive()) return mrCancel;
  // Copied before CM_DEACTIVATE is sent, since its handler may change the result or free the form.
  const TModalResult result = FModalResult;
  SendMessageA(Handle(), CM_DEACTIVATE, 0, 0);
  // The activation has already gone to another window. The restore guard sees this variable by
  // reference, and null keeps it from pulling the activation back.
  if (GetActiveWindow() != FHandle) activeWindow = nullptr;
  return result;
}

std::vector<HWND> DisableTaskWindows(HWND Except) {
  struct TCollect {
    HWND Except;
    std::vector<HWND> List;
  } collect{Except, {}};
  EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM p) -> BOOL {
    auto* c = reinterpret_cast<TCollect*>(p);
    // Windows that are already disabled are left out, so EnableTaskWindows does not enable them
    // later. With nested dialogs, each call thus gives back just what it took. The disabling waits
    // until the enumeration is over, because it sends messages to the windows.
    if (h != c->Except && IsWindowVisible(h) && IsWindowEnabled(h)) c->List.push_back(h);
    return TRUE;
  }, LPARAM(&collect));
  for (HWND h : collect.List) EnableWindow(h, FALSE);
  return collect.List;
}

void EnableTaskWindows(const std::vector<HWND>& List) {
  // A window may have been destroyed while the dialog ran.
  for (HWND h : List)
    if (IsWindow(h)) EnableWindow(h, TRUE);
}

// --- focus

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  // While loading, CanFocus is not asked, because the control may not be ready to take the focus
  // yet; Loaded looks at the choice again afterwards. Null passes and means no active control.
  if (Control && !(Control != this && GetParentForm(Control) == this &&
                   (FComponentState.Contains(rtl::csLoading) || Control->CanFocus())))
    throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  if (Control) Control->FreeNotification(this);
  if (!FComponentState.Contains(rtl::csLoading) && FActive) SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  HWND focus = nullptr;
  if (FActiveControl) focus = FActiveControl->Handle();
  else focus = Handle();
  if (focus) win::SetFocus(focus);
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // Read beforehand: on an active form SetActiveControl has already moved the focus, and on an
  // inactive one SetFocus has to do it.
  const bool wasActive = FActive;
  SetActiveControl(Control);
  if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  if (FActive) return;
  if (!(FVisible && Enabled())) throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  SetWindowFocus();
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  // Raised before any handler runs, so a change in progress further up the stack notices this one
  // through SendFocusMessage and gives up. False from this method means the change was cut short.
  ++gFocusCount;
  // Each handler below (the screen's, OnActivate, OnExit, OnEnter) may free
  // the form or the control: the change ends there, untold.
  const rtl::TObjectWatch alive(this), controlAlive(Control);
  const auto there = [&] { return alive.Alive() && controlAlive.Alive(); };
  FActiveControl = Control != this ? Control : nullptr;
  if (FActiveControl) FActiveControl->FreeNotification(this);
  Screen->FActiveControl = Control;
  Screen->FActiveCustomForm = this;
  auto& forms = Screen->FCustomForms;
  // Erasing before inserting keeps the form in the list once and moves it to the front, so the
  // list runs from the most recently focused form to the oldest.
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  forms.insert(forms.begin(), this);
  if (Is<TForm>()) {
    const bool changed = Screen->FActiveForm != this;
    Screen->FActiveForm = static_cast<TForm*>(this);
    auto& f = Screen->FForms;
    f.erase(std::remove(f.begin(), f.end(), static_cast<TForm*>(this)), f.end());
    f.insert(f.begin(), static_cast<TForm*>(this));
    if (changed && Screen->FOnActiveFormChange) Screen->FOnActiveFormChange(Screen);
  }
  if (there() && Screen->FOnActiveControlChange) Screen->FOnActiveControlChange(Screen);
  // The mark shows that a change to this same control is still under way further up; carrying on
  // would send its messages twice.
  if (!there() || Control->ControlState().Contains(csFocusing)) return false;
  Control->SetControlState(Control->ControlState() + TControlState{csFocusing});
  // Removes the mark on every way out, including the early returns below, provided the control
  // still lives.
  struct TUnmark {
    TWinControl* C;
    const rtl::TObjectWatch& Alive;
    ~TUnmark() {
      if (Alive.Alive()) C->SetControlState(C->ControlState() - TControlState{csFocusing});
    }
  } unmark{Control, controlAlive};
  if (Screen->FFocusedForm != this) {
    if (TCustomForm* old = Screen->FFocusedForm) {
      // Cleared before the message, so a focus change started by the old form's handler does not
      // deactivate that form a second time.
      Screen->FFocusedForm = nullptr;
      if (old->HandleAllocated() && !SendFocusMessage(old->Handle(), CM_DEACTIVATE)) return false;
      if (!there()) return false;
    }
    Screen->FFocusedForm = this;
    if (!SendFocusMessage(Handle(), CM_ACTIVATE) || !there()) return false;
  }
  if (!FFocusedControl) FFocusedControl = this;
  if (FFocusedControl != Control) {
    // A control's window made again on demand (its old one gone with a
    // parent's) runs handlers too.
    while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
      // Climbs from the control losing the focus to the nearest one that also contains the new
      // control. From an edit on panel A to an edit on panel B, the first edit and then panel A
      // hear CM_EXIT; the form holds both and hears nothing.
      TWinControl* leaving = FFocusedControl;
      const rtl::TObjectWatch leavingAlive(leaving);
      HWND h = leaving->Handle();
      if (!there() || !leavingAlive.Alive()) return false;
      // Moved on before the message is sent, so a nested change starts from where this one has got
      // to.
      FFocusedControl = leaving->Parent();
      if (!SendFocusMessage(h, CM_EXIT) || !there()) return false;
    }
    while (FFocusedControl != Control) {
      // Finds the ancestor of Control directly below FFocusedControl. Each pass goes down one
      // level, so in the same example panel B hears CM_ENTER before its edit does.
      TWinControl* c = Control;
      while (c->Parent() != FFocusedControl) c = c->Parent();
      FFocusedControl = c;
      HWND h = c->Handle();
      if (!there()) return false;
      if (!SendFocusMessage(h, CM_ENTER) || !there()) return false;
    }
    Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
  }
  return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // A control being removed is not told CM_EXIT for this: the record just moves to its parent,
  // where the next focus change starts climbing.
  if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (FActiveControl && Control->ContainsControl(FActiveControl)) {
    // The focus leaving runs the control's handlers, which may free it or
    // this form.
    const rtl::TObjectWatch alive(this), controlAlive(Control);
    SetActiveControl(nullptr);
    if (!alive.Alive() || !controlAlive.Alive()) return;
  }
  // A form that is not active (one being destroyed, a hidden one) gives the
  // focus to nobody, so the screen forgets the control going here.
  if (Removing && Screen && Screen->FActiveControl && Control->ContainsControl(Screen->FActiveControl))
    Screen->FActiveControl = nullptr;
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

bool TCustomForm::IsShortCut(TWMKey& Message) {
  bool handled = false;
  const rtl::TObjectWatch alive(this);
  if (FOnShortCut) FOnShortCut(Message, handled);
  if (!alive.Alive()) return true;  // its handler freed the form: the key is spent
  // OnShortCut has the first say. A menu that is not attached to a window is not asked.
  if (!handled && FMenu && FMenu->WindowHandle()) handled = FMenu->IsShortCut(Message);
  return handled;
}

// --- actions

namespace {
// The visible controls of a form, depth first, with a watch on each: the
// actions' handlers run for them in turn and may free any of them.
std::vector<std::pair<TControl*, rtl::TObjectWatch>> VisibleControls(TWinControl* Root) {
  std::vector<std::pair<TControl*, rtl::TObjectWatch>> all;
  std::function<void(TWinControl*)> collect = [&](TWinControl* w) {
    for (Integer i = 0; i < w->ControlCount(); ++i) {
      TControl* c = w->Controls(i);
      // Skips the whole branch: the children of a hidden container are not collected, even if they
      // are visible themselves.
      if (!c->Visible()) continue;
      all.emplace_back(c, rtl::TObjectWatch(c));
      if (auto* child = dynamic_cast<TWinControl*>(c)) collect(child);
    }
  };
  collect(Root);
  return all;
}
}  // namespace

bool TCustomForm::DispatchAction(bool Execute, TBasicAction* Action) {
  if (!Action) return false;
  // The action is offered to the active control, then to the form, then to the visible controls,
  // and the first one that takes it ends the search. Each offer may run handlers, hence the checks
  // between them.
  auto offer = [&](TControl* c) { return Execute ? c->ExecuteAction(Action) : c->UpdateAction(Action); };
  const rtl::TObjectWatch alive(this), actionAlive(Action);
  if (FActiveControl && offer(FActiveControl)) return true;
  if (!alive.Alive() || !actionAlive.Alive()) return false;
  if (offer(this)) return true;
  if (!alive.Alive() || !actionAlive.Alive()) return false;
  for (auto& [c, there] : VisibleControls(this)) {
    if (!alive.Alive() || !actionAlive.Alive()) return false;
    // The list was made before the handlers ran, so a control may have been freed or hidden since.
    if (there.Alive() && c->Visible() && offer(c)) return true;
  }
  return false;
}

bool TCustomForm::ExecuteAction(TBasicAction* Action) { return TControl::ExecuteAction(Action); }
bool TCustomForm::UpdateAction(TBasicAction* Action) { return TControl::UpdateAction(Action); }

void TCustomForm::UpdateActions() {
  if (!FVisible) return;
  const rtl::TObjectWatch alive(this);
  // The form goes first, then the controls it still shows. A hidden form has already returned and
  // updates nothing.
  InitiateAction();
  if (!alive.Alive()) return;
  for (auto& [c, there] : VisibleControls(this)) {
    if (!alive.Alive()) return;
    if (there.Alive() && c->Visible()) c->InitiateAction();
  }
}

}  // namespace gui
