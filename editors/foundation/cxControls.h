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

#include <string>
#include <vector>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Interfaces.h"

namespace gui {
class TDragImageList;
}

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
  gui::TControl* AnchorParent() const { return FAnchorParent; }
  void SetAnchorParent(gui::TControl* Value) { FAnchorParent = Value; }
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

 private:
  void FlipToFit(rtl::Integer& AHorz, rtl::Integer& AVert, TPoint& P, const TRect& R, const TRect& A);
  void ClampToWorkArea(TPoint& P, rtl::Integer AHorz, rtl::Integer AVert, const TRect& A);
  void WMActivate(gui::TWMActivate& Message);
  void WMActivateApp(win::TMessage& Message);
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
