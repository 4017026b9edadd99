// The custom-control base every control of the suite descends from
// (TcxControl: its own look and feel and painter, two painter-drawn scroll
// bars and a size grip inside its bounds, focus on click, wanted keys,
// wheel scrolling, popup menus of either kind, its own drag and drop and
// middle-button scrolling), and what it stands on: hidden message windows,
// timers on one shared window, mouse-leave tracking, the popup-menu
// routines, the stay-on-top popup form with its placement beside an owner,
// and small window, key and text utilities. Start-up loads the suite's
// cursors.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/Interfaces.h"

namespace editors {

// ------------------------------------------------------ windows and timers

// A hidden utility window whose messages reach WndProc.
class TcxMessageWindow : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxMessageWindow, rtl::TObject)
 public:
  win::HWND Handle() const { return FHandle; }

 protected:
  void Construct() override;
  void Destruct() override;
  // The default procedure's answer.
  virtual void WndProc(win::TMessage& Message);

 private:
  win::HWND FHandle = nullptr;
};

// The one shared message window, made on first use.
TcxMessageWindow* GetSharedMessageWindow();
// The window every TcxTimer runs on, made on first use.
TcxMessageWindow* GetTimerWindow();

// A timer component whose window timers all run on one shared hidden
// window; a timer without OnTimer never runs.
class TcxTimer : public rtl::TComponent {
  RTL_DECLARE_CLASS(TcxTimer, rtl::TComponent)
 public:
  explicit TcxTimer(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  rtl::Cardinal Interval() const { return FInterval; }
  // 0 keeps the interval it has.
  void SetInterval(rtl::Cardinal Value);
  rtl::TNotifyEvent OnTimer() const { return FOnTimer; }
  void SetOnTimer(const rtl::TNotifyEvent& Value);
  bool Running() const { return FRunning; }

 protected:
  void Destruct() override;
  virtual void TimerElapsed();

 private:
  friend class TcxTimerWindow;
  void UpdateTimer();
  void StopTimer();
  void StartTimer();
  bool FEnabled = true;
  rtl::Cardinal FInterval = 1000;
  rtl::TNotifyEvent FOnTimer;
  bool FRunning = false;
};

// --------------------------------------------------------- mouse tracking

// Told when the mouse has left the control it tracks.
class IcxMouseTrackingCaller : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{84A4BCBE-E001-4D60-B7A6-75E2B0DCD3E9}");
  virtual void MouseLeave() = 0;
};

// Decides itself whether a point (the control's client coordinates) is
// still inside.
class IcxMouseTrackingCaller2 : public virtual IcxMouseTrackingCaller {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{3A5D973B-F016-4F22-80B6-1D35668D7743}");
  virtual bool PtInCaller(const TPoint& P) = 0;
};

// Every 10 ms until the mouse has left Bounds (AControl's client
// coordinates): then CM_MOUSELEAVE to the control, the caller's MouseLeave
// and the end of tracking. A caller already tracked keeps its timer.
void BeginMouseTracking(gui::TWinControl* AControl, const TRect& Bounds, IcxMouseTrackingCaller* Caller);
void EndMouseTracking(IcxMouseTrackingCaller* Caller);
bool IsMouseTracked(IcxMouseTrackingCaller* Caller);

// ------------------------------------------------------------ popup menus

// The suite's own popup menus, beside the framework's.
class IcxPopupMenu : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{61EEDA7D-88CC-45BF-8A00-5C25174D6501}");
  virtual bool IsShortCut(gui::TWMKey& Message) = 0;
  virtual void Popup(rtl::Integer X, rtl::Integer Y) = 0;
};

// Whether the menu (nil, a framework popup menu or an IcxPopupMenu) takes
// the key as a shortcut.
bool IsPopupMenuShortCut(rtl::TComponent* APopupMenu, gui::TWMKey& Message);
// Shows the menu at a screen point for AControl; false when there was none
// to show.
bool ShowPopupMenu(gui::TControl* AControl, rtl::TComponent* APopupMenu, rtl::Integer X, rtl::Integer Y);
// A popup menu property's value: anything else becomes nil.
bool IsPopupMenu(rtl::TComponent* AComponent);

// ---------------------------------------------------------- popup window

enum TcxPopupWindowBorder : uint8_t { pwbNone, pwbSingle, pwbFlat, pwb3D };

// A borderless stay-on-top form placed beside an owner rectangle inside the
// monitor's work area: below or above it (Direction 1), or to its left or
// right (Direction 0).
class TcxPopupWindow : public gui::TForm {
  RTL_DECLARE_CLASS(TcxPopupWindow, gui::TForm)
 public:
  TcxPopupWindow() : gui::TForm(nullptr, gui::CreateNew) {}
  void Dispatch(win::TMessage& Message) override;

  bool Adjustable() const { return FAdjustable; }
  void SetAdjustable(bool Value) { FAdjustable = Value; }
  // 0 left, 1 centre, 2 right.
  rtl::Integer AlignHorz() const { return FAlignHorz; }
  void SetAlignHorz(rtl::Integer Value) { FAlignHorz = Value; }
  // 0 top, 1 centre, 2 bottom.
  rtl::Integer AlignVert() const { return FAlignVert; }
  void SetAlignVert(rtl::Integer Value) { FAlignVert = Value; }
  rtl::Integer FrameSpace() const { return FFrameSpace; }
  void SetFrameSpace(rtl::Integer Value) { FFrameSpace = Value; }
  // The popup's own border (the form itself has none).
  TcxPopupWindowBorder BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TcxPopupWindowBorder Value) { FBorderStyle = Value; }
  // 0 beside the owner, 1 above or below it.
  rtl::Integer Direction() const { return FDirection; }
  void SetDirection(rtl::Integer Value) { FDirection = Value; }
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value) { FFrameColor = Value; }
  // The owner rectangle, in AnchorParent's client coordinates.
  const TRect& AnchorBounds() const { return FAnchorBounds; }
  void SetAnchorBounds(const TRect& Value) { FAnchorBounds = Value; }
  // Forgotten when it is freed.
  gui::TControl* AnchorParent() const { return FAnchorParent; }
  void SetAnchorParent(gui::TControl* Value);
  // The window that lost activation to the popup.
  win::HWND FormerActiveWindow() const { return FFormerActiveWindow; }

  TcxCanvas* cxCanvas() const { return FcxCanvas; }
  virtual void CalcPosition(TPoint& P);
  virtual void AutoSizeToControls();
  // Side 0 left, 1 top, 2 right, 3 bottom.
  virtual rtl::Integer NonClientExtent(rtl::Integer Side);
  virtual rtl::Integer BorderWidth();
  virtual void OwnerScreenBounds(TRect& R);
  virtual void TakeOwnerFont();
  virtual void DrawFrameBorder();
  virtual void CloseUp();
  virtual void ShowAtPosition();

 protected:
  void Construct() override;
  void Destruct() override;
  void Paint() override;
  void Deactivate() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  // Whether a field of the popup still refers to C. One free notification
  // link serves every field that holds the same component: a field given
  // another value lets the link go only when none holds the old one.
  virtual bool HoldsFreeNotified(const rtl::TComponent* C) const { return C && C == FAnchorParent; }
  template <class T>
  void ReplaceHeld(T*& Field, T* Value) {
    T* old = Field;
    ReplaceFreeNotified(this, Field, Value);
    if (old && old != Value && HoldsFreeNotified(old)) old->FreeNotification(this);
  }

 private:
  void FlipToFit(rtl::Integer& AHorz, rtl::Integer& AVert, TPoint& P, const TRect& R, const TRect& A);
  void ClampToWorkArea(TPoint& P, rtl::Integer AHorz, rtl::Integer AVert, const TRect& A);
  void WMActivate(gui::TWMActivate& Message);
  void WMActivateApp(win::TMessage& Message);
  void ForgetChildShift(gui::TControl* AControl);
  bool FAdjustable = true;
  rtl::Integer FAlignHorz = 0;
  rtl::Integer FAlignVert = 2;
  rtl::Integer FFrameSpace = 0;
  TcxPopupWindowBorder FBorderStyle = pwbNone;
  rtl::Integer FDirection = 1;
  TColor FFrameColor = gui::clWindowText;
  TRect FAnchorBounds;
  gui::TControl* FAnchorParent = nullptr;
  win::HWND FFormerActiveWindow = nullptr;
  TcxCanvas* FcxCanvas = nullptr;
  // How far AutoSizeToControls has moved each child in so far; a child
  // inserted or removed is forgotten, so one added later is moved in too.
  struct TChildShift {
    gui::TControl* Control;
    TPoint Shift;
  };
  std::vector<TChildShift> FChildShifts;
  TPoint ChildShift(gui::TControl* AControl) const;
};

// -------------------------------------------------------------- utilities

// The work area of the monitor nearest to P (the desktop's when the
// monitor functions are missing).
void GetWorkAreaAtPoint(const TPoint& P, TRect& R);
bool HasParentWithHandle(gui::TControl* AControl);
bool IsComponentLoading(rtl::TComponent* AComponent);
rtl::Integer GetDoubleClickInterval();
void GetCursorPosition(TPoint& P);
bool IsChildWindow(win::HWND Wnd);
bool IsCtrlPressed();
bool IsTextChar(char Ch);
void MapPointBetweenWindows(win::HWND FromWnd, win::HWND ToWnd, TPoint& P);
void MapRectBetweenWindows(win::HWND FromWnd, win::HWND ToWnd, TRect& R);
// Drops every '&': the character after one is kept ("&&" gives "&"), and
// one at the end becomes "_".
std::string RemoveAccelChars(const std::string& S);
rtl::Word ShiftStateToMouseKeys(gui::TShiftState Shift);
rtl::Word MapKeyCode(rtl::Word Key);
// Where a context-menu message asks for the menu, in Control's client
// coordinates ((-1, -1) from the keyboard); false for a point outside the
// client area (on an own scroll bar), which the framework handles.
bool GetContextMenuPoint(gui::TControl* Control, gui::TWMContextMenu& Message, TPoint& P);
// The screen point a popup menu opens at for a context point: the client
// origin for the keyboard's (-1, -1).
TPoint ContextPopupScreenPoint(gui::TControl* Control, TPoint MousePos);
// Raises a control's OnContextPopup (Raise, the inherited handling) and
// answers the screen point its own menu opens at, or nothing when no menu
// is to show: the event handled it, freed the control, or destroyed its
// window with its parent's (Handled set then: nothing on the screen to show
// it at, and a window made again under a parent window gone fails).
std::optional<TPoint> RaiseContextPopup(gui::TWinControl* Control, TPoint MousePos, bool& Handled,
                                        const std::function<void()>& Raise);
// The control a CM_MOUSEENTER or CM_MOUSELEAVE names, or Self without one.
gui::TControl* MouseMessageControl(const win::TMessage& Message, gui::TControl* Self);

// ------------------------------------------------------------ control base

class TcxControl;

enum TcxDragAndDropState : uint8_t { ddsNone, ddsStarting, ddsInProcess };
enum TcxWantedKey : uint8_t { wkAllKeys, wkArrows, wkChars, wkTab };
using TcxWantedKeys = rtl::Set<TcxWantedKey>;

// The control's private message: compare the bars with the system's
// scroll-bar size.
constexpr win::UINT CXM_SCROLLBARSIZECHANGED = 0x8131;

// Told that another object takes the control's mouse capture.
class IcxMouseCaptureObject : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{ACB73657-6066-4564-9A3D-D4D0273AA82F}");
  virtual void DoCancelMode() = 0;
};

// Hears of a control's new font.
class IcxFontListener {
 public:
  virtual void FontChanged(TcxControl* Sender, gui::TFont* Font) = 0;

 protected:
  ~IcxFontListener() = default;
};

// What a control computes for one of its bars before applying it.
struct TcxControlScrollBarData {
  rtl::Integer Min = 0, Max = 100, Position = 0, PageSize = 0;
  int16_t SmallChange = 1, LargeChange = 1;
  bool Enabled = true, Visible = false, AllowShow = false, AllowHide = false;
};

// One of a control's own bars: shown, hidden, enabled and ranged from its
// Data.
class TcxControlScrollBar : public TcxScrollBar {
  RTL_DECLARE_CLASS(TcxControlScrollBar, TcxScrollBar)
 public:
  explicit TcxControlScrollBar(rtl::TComponent* AOwner) : TcxScrollBar(AOwner) {}
  void WndProc(win::TMessage& Message) override;
  void Dispatch(win::TMessage& Message) override;
  TcxControlScrollBarData Data;
  // A visible bar takes the range at once, clamped so that no range error
  // escapes the resize or message that asked for it.
  void ApplyData();

 protected:
  void Construct() override;
  virtual void FocusParent();
};

// The square between the two bars.
class TcxSizeGrip : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TcxSizeGrip, gui::TCustomControl)
 public:
  explicit TcxSizeGrip(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}

 protected:
  void Construct() override;
  void Paint() override;
};

// A component that belongs to a control (its parent component).
class TcxControlChildComponent : public TcxComponent {
  RTL_DECLARE_CLASS(TcxControlChildComponent, TcxComponent)
 public:
  explicit TcxControlChildComponent(rtl::TComponent* AOwner) : TcxComponent(AOwner) {}
  // Owned by the control's owner (AOwnerFromControl) or by nobody.
  TcxControlChildComponent(TcxControl* AControl, bool AOwnerFromControl);
  TcxControl* Control() const { return FControl; }
  // The control is free-notified: one freed first is forgotten.
  virtual void SetControl(TcxControl* Value);
  rtl::TComponent* GetParentComponent() override;
  bool HasParent() override { return FControl != nullptr; }
  void SetParentComponent(rtl::TComponent* Value) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  bool IsDestroying() const { return ComponentState().Contains(rtl::csDestroying); }
  // Called by the constructor.
  virtual void Initialize() {}

 private:
  TcxControl* FControl = nullptr;
  TcxControl* FCreateControl = nullptr;
};

// The control's own drag and drop: follows the mouse from a left press
// until release. Descendants supply their own.
class TcxDragAndDropObject : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxDragAndDropObject, rtl::TObject)
 public:
  explicit TcxDragAndDropObject(TcxControl* AControl);
  TcxControl* Control() const { return FControl; }
  TcxCanvas* Canvas() const { return FCanvas; }
  bool Dirty() const { return FDirty; }
  void SetDirty(bool Value);
  TPoint CurMousePos{-1, -1}, PrevMousePos{-1, -1};

  virtual void DirtyChanged() {}
  virtual gui::TCursor GetDragAndDropCursor(bool Accepted);
  virtual bool ImmediateStart() { return false; }
  virtual void EndDragAndDrop(bool) {}
  virtual void BeginDragAndDrop() { DirtyChanged(); }
  virtual void DragAndDrop(const TPoint& P, bool& Accepted);
  virtual void AfterDragAndDrop() { SetDirty(true); }
  // Both positions at P, then BeginDragAndDrop.
  void Init(const TPoint& P);

 private:
  TcxControl* FControl;
  TcxCanvas* FCanvas;
  bool FDirty = false;
};

// The framework drag's object for a suite control: the copy cursor while
// Ctrl is held over a target that accepts; it frees itself when done.
class TcxDragControlObject : public gui::TDragControlObject {
  RTL_DECLARE_CLASS(TcxDragControlObject, gui::TDragControlObject)
 public:
  using gui::TDragControlObject::TDragControlObject;
  gui::TCursor GetDragCursor(bool Accepted, rtl::Integer X, rtl::Integer Y) override;
  void Finished(rtl::TObject* Target, rtl::Integer X, rtl::Integer Y, bool Accepted) override;
};

class TcxDragImageList : public gui::TDragImageList {
  RTL_DECLARE_CLASS(TcxDragImageList, gui::TDragImageList)
 public:
  using gui::TDragImageList::TDragImageList;
};

// The framework drag object over a suite control now (nil after it left).
gui::TDragObject* CurrentDragObject();
// Both distances from Origin below the drag threshold.
bool InDragThreshold(const TPoint& Origin, rtl::Integer X, rtl::Integer Y);
// With the mouse captured by Wnd, waits for the mouse to leave the
// threshold square around it (1), a button release (0), or Escape, a lost
// capture or quitting (2). Every message taken is dispatched.
rtl::Integer DetectDragStart(win::HWND Wnd);

// The base of every windowed control of the suite.
class TcxControl : public gui::TCustomControl, public IcxLookAndFeelHost {
  RTL_DECLARE_CLASS(TcxControl, gui::TCustomControl)
 public:
  explicit TcxControl(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  void BeforeDestruction() override;
  void WndProc(win::TMessage& Message) override;
  void Dispatch(win::TMessage& Message) override;

  TcxCanvas* cxCanvas() const { return FCanvas; }
  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { FLookAndFeel->Assign(Value); }
  bool FocusOnClick() const { return FFocusOnClick; }
  void SetFocusOnClick(bool Value) { FFocusOnClick = Value; }
  // A framework popup menu or one of the suite's; anything else is nil.
  rtl::TComponent* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(rtl::TComponent* AComponent);
  TcxWantedKeys WantedKeys() const { return FWantedKeys; }
  void SetWantedKeys(TcxWantedKeys Keys) { FWantedKeys = Keys; }
  TcxControlScrollBar* HScrollBar() const { return FHScrollBar; }
  TcxControlScrollBar* VScrollBar() const { return FVScrollBar; }
  TcxSizeGrip* SizeGrip() const { return FSizeGrip; }
  rtl::TNotifyEvent OnFocusChanged() const { return FOnFocusChanged; }
  void SetOnFocusChanged(const rtl::TNotifyEvent& Value) { FOnFocusChanged = Value; }

  // A bar's description (Kind 0 horizontal, 1 vertical): hidden when it
  // may not show; hidden (AllowHide) or shown disabled when there is
  // nothing to scroll; else ranged and enabled.
  void SetScrollBarInfo(gui::TScrollBarKind Kind, rtl::Integer Min, rtl::Integer Max, rtl::Integer Step,
                        rtl::Integer Page, rtl::Integer Position, bool AllowShow, bool AllowHide);
  bool IsHScrollBarVisible() const;
  bool IsVScrollBarVisible() const;
  virtual void UpdateScrollBars();
  // 1 a line left, 2 right, 3 up, 4 down; 0 nothing.
  void ScrollByCode(rtl::Integer Code);
  void InvalidateArea(const TRect& R, bool EraseBackground);
  // Nil once the object is freed.
  rtl::TObject* MouseCaptureObject() const { return FMouseCaptureAlive.Alive() ? FMouseCaptureObject : nullptr; }
  void SetMouseCaptureObject(rtl::TObject* AObject);
  void AddFontListener(IcxFontListener* Listener);
  void RemoveFontListener(IcxFontListener* Listener);

  // Its own drag and drop.
  TcxDragAndDropState DragAndDropState() const { return FDragAndDropState; }
  void SetDragAndDropState(TcxDragAndDropState Value);
  TcxDragAndDropObject* DragAndDropObject();
  void FinishDragAndDrop(bool Accepted);
  bool IsMiddleButtonScrolling() const { return FMiddleButtonScrolling; }

  // IcxLookAndFeelHost
  TcxLookAndFeel* GetLookAndFeel() override { return FLookAndFeel; }

 protected:
  void Construct() override;
  void Destruct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void CreateParams(gui::TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  bool DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  gui::TPopupMenu* GetPopupMenu() override;
  void DoStartDrag(gui::TDragObject*& DragObject) override;
  void DoEndDrag(rtl::TObject* Target, rtl::Integer X, rtl::Integer Y) override;
  void DragOver(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y, gui::TDragState State, bool& Accept) override;
  void DragDrop(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y) override;
  gui::TDragImageList* GetDragImages() override;

  // The operations descendants change, in their order.
  virtual bool PopupMenuAt(rtl::TComponent* AMenu, rtl::Integer X, rtl::Integer Y);
  virtual void ParentBackgroundChanged() {}
  virtual void MouseDownStartsDrag(gui::TMouseButton Button, rtl::Integer X, rtl::Integer Y);
  virtual bool StartDragAllowed(rtl::Integer, rtl::Integer, gui::TShiftState) { return true; }
  virtual void BeforeMouseDown(gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) {}
  virtual void BringScrollBarsToFront();
  virtual void CancelMouseOperation();
  virtual bool CanFocusOnClick();
  virtual bool CanFocusOnMouseDown(rtl::Integer, rtl::Integer) { return CanFocusOnClick(); }
  virtual bool CanFocusOnScrollBarClick(TcxControlScrollBar*) { return CanFocusOnClick(); }
  virtual rtl::Integer FrameWidth() { return 0; }
  virtual void GetBounds(TRect& R);
  virtual void GetClientBounds(TRect& R);
  virtual gui::TCursor StoredCursor(rtl::Integer, rtl::Integer) { return FStoredCursor; }
  virtual bool IsDesigning() const { return ComponentState().Contains(rtl::csDesigning); }
  virtual bool IsFocused() { return Focused(); }
  virtual uint8_t ScrollBarsKind() { return IsVScrollBarVisible() ? 2 : 0; }
  virtual bool EraseBackgroundTest() { return false; }
  virtual void ParentScrollBars();
  virtual bool IsOwnScrollControl(gui::TControl* AControl);
  virtual TcxCustomLookAndFeelPainterClass GetPainter() { return FLookAndFeel->PainterClass(); }
  virtual void LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {}
  virtual void HScrollBarBounds(TRect& R);
  virtual void SizeGripBounds(TRect& R);
  virtual void VScrollBarBounds(TRect& R);
  virtual void InitScrollBarsParameters() {}
  virtual bool ScrollBarsHook(gui::TScrollBarKind) { return false; }
  virtual bool HasScrollBars() { return true; }
  virtual bool ScrollBarsEnabled() { return true; }
  virtual void DoScroll(gui::TScrollBarKind, gui::TScrollCode, rtl::Integer&) {}
  virtual void PlaceScrollBars();
  virtual TcxDragAndDropObject* CreateDragAndDropObject();  // its class's object
  virtual void PaintDragImage(TcxCanvas*, const TRect&) {}
  virtual gui::TDragImageList* CreateDragImages();  // its class's list
  virtual void DragImageSize(TPoint& P) { P = {0, 0}; }
  virtual bool HasDragImages() { return false; }
  virtual void InitDragImages(gui::TDragImageList* List);
  virtual bool CanFocusInForm();
  virtual bool StartDragTest(rtl::Integer X, rtl::Integer Y);

  // Dynamic operations.
  virtual void ColorChanging() {}
  virtual void VisibleChanged() {}
  virtual void AddChildComponent(TcxControlChildComponent* C) { C->SetControl(this); }
  virtual void RemoveChildComponent(TcxControlChildComponent* C) { C->SetControl(nullptr); }
  virtual bool AllowUnfocusedMouseDown() { return false; }
  virtual void BoundsChanged() { UpdateScrollBars(); }
  virtual bool CanDragAt(rtl::Integer, rtl::Integer) { return FDragAndDropState == ddsNone; }
  virtual void CursorChanged();
  virtual void ResetMouseState();
  virtual void FocusChanged();
  virtual void FontChanged();
  virtual bool WantsDesignMouse(rtl::Integer, rtl::Integer, gui::TShiftState);
  virtual gui::TDragObject* CreateDragObject();  // its class's object
  virtual bool MayFocus() { return true; }
  // The framework's CM_MOUSEENTER and CM_MOUSELEAVE handling fires
  // OnMouseEnter and OnMouseLeave already.
  virtual void MouseEnter(gui::TControl*) {}
  virtual void MouseLeave(gui::TControl*) {}
  virtual void TextChanged() {}
  virtual void DragAndDrop(const TPoint& P, bool& Accepted);
  virtual void EndDragAndDrop(bool Accepted);
  virtual bool StartDragAndDrop(const TPoint&) { return false; }
  virtual bool AcceptDragObject(gui::TDragObject*) { return true; }
  virtual void BeginDragAndDrop();

  // Scrolling in the direction of the mouse from where the middle button
  // was pressed, faster with distance, until the next click.
  void MiddleButtonScroll();

 private:
  friend class TcxControlScrollBar;
  friend class TcxControlChildComponent;
  friend class TcxSettingsController;
  void CreateScrollBars();
  void DestroyScrollBars();
  void CalculateScrollBars();
  void ReduceMutualScrollBars();
  void ScrollBarScroll(rtl::TObject* Sender, gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos);
  TcxControlScrollBar* ScrollBarOf(gui::TScrollBarKind Kind) const;
  // A bar's thickness; 0 for one a program freed.
  rtl::Integer HScrollBarHeight() const;
  rtl::Integer VScrollBarWidth() const;
  void CheckScrollBarSizes();
  bool IsPopupMenuShortCutInChain(gui::TWMKey& Message);
  void WMContextMenu(gui::TWMContextMenu& Message);
  void WMGetDlgCode(win::TMessage& Message);
  void WMPaint(win::TMessage& Message);
  void CNKeyDown(win::TMessage& Message);
  void LookAndFeelChangedHandler(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues);
  TPoint MessagePoint(const win::TMessage& Message);

  TcxCanvas* FCanvas = nullptr;
  bool FCreatingWindow = false;
  gui::TCursor FStoredCursor = gui::crDefault;
  bool FSettingCursor = false;
  TcxDragAndDropObject* FDragAndDropObject = nullptr;
  TcxDragAndDropState FDragAndDropState = ddsNone;
  gui::TCursor FDragAndDropPrevCursor = gui::crDefault;
  gui::TDragImageList* FDragImages = nullptr;
  bool FFinishingDragAndDrop = false;
  bool FFocusOnClick = true;
  std::vector<IcxFontListener*> FFontListeners;
  TcxControlScrollBar* FHScrollBar = nullptr;
  bool FHScrollBarVisible = false, FVScrollBarVisible = false;  // saved by the outermost update
  bool FScrollBarsStable = false;
  bool FCalculatingScrollBarsParams = false;
  TcxWantedKeys FWantedKeys;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  bool FCapturedOnMouseDown = false;
  rtl::TObject* FMouseCaptureObject = nullptr;
  rtl::TObjectWatch FMouseCaptureAlive;
  TPoint FMouseDownPos;
  rtl::TComponent* FPopupMenu = nullptr;
  TcxSizeGrip* FSizeGrip = nullptr;
  bool FUpdatingScrollBars = false;
  TcxControlScrollBar* FVScrollBar = nullptr;
  bool FMiddleButtonScrolling = false;
  bool FParentBackgroundSaved = true;
  rtl::TNotifyEvent FOnFocusChanged;
};

// The suite's screen cursors.
constexpr gui::TCursor crcxDragCopy = 2100, crcxFullScroll = 2101, crcxHorScroll = 2102, crcxVerScroll = 2103,
                       crcxUpScroll = 2104, crcxRightScroll = 2105, crcxDownScroll = 2106, crcxLeftScroll = 2107,
                       crcxRemove = 2108, crcxVertSize = 2109, crcxHorzSize = 2110, crcxMultiDrag = 2111,
                       crcxNoDrop = 2112, crcxDrag = 2113, crcxHandPoint = -2099;

// Puts the suite's cursors into the screen's table (start-up does).
void LoadcxCursors();

void InitializecxControls();
void FinalizecxControls();

}  // namespace editors
