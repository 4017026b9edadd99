// The control classes of the framework: TControl (position, visibility,
// colour and font with their parents', mouse handling, the message path
// WindowProc -> WndProc -> Dispatch -> DefaultHandler), TWinControl (a
// window made from CreateParams, recreated keeping its state, children,
// alignment and anchors, focus and tab order, keys, painting of graphic
// children, reflection of WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
// WM_MEASUREITEM, scroll and colour messages to the child that sent them),
// TGraphicControl and TCustomControl with their canvases, and TMouse.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Component.h"
#include "platform/win/user/ObjectInstance.h"
#include "platform/win/user/Window.h"

namespace rtl {
class TReader;
}

namespace gui {

using rtl::TObject;
using rtl::TComponent;
using rtl::Word;

class TWinControl;
class TControlCanvas;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;
class TDragObject;
class TDragDockObject;
class TDragImageList;

// ------------------------------------------------------------ enumerations

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAlignSet = rtl::Set<TAlign>;
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = rtl::Set<TAnchorKind>;

enum TControlStyleItem : uint8_t {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground
};
using TControlStyle = rtl::Set<TControlStyleItem>;
enum TControlStateItem : uint8_t {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = rtl::Set<TControlStateItem>;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = rtl::Set<TShiftStateItem>;

// Cursors: the standard shapes are negative; programs add their own
// (Screen->SetCursors) under positive numbers.
using TCursor = int16_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

enum TDragMode : uint8_t { dmManual, dmAutomatic };
enum TDragKind : uint8_t { dkDrag, dkDock };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// How an input method is to be set up for a control; kept and streamed,
// without effect here (no input method).
enum TImeMode : uint8_t {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel, imHanguel
};
using TImeName = std::string;
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelEdge : uint8_t { beLeft, beTop, beRight, beBottom };
using TBevelEdges = rtl::Set<TBevelEdge>;
enum TBevelKind : uint8_t { bkNone, bkTile, bkSoft, bkFlat };
// Forms use all six; other controls only bsNone and bsSingle (TBorderStyle).
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TScalingFlag : uint8_t { sfLeft, sfTop, sfWidth, sfHeight, sfFont, sfDesignSize };
using TScalingFlags = rtl::Set<TScalingFlag>;
// The direction of a scroll bar: a scroll bar control's, or one of a
// scrolling control's own two.
enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };

const rtl::TTypeInfo* TypeInfoOf(TAlign);
const rtl::TTypeInfo* TypeInfoOf(TScrollBarKind);
const rtl::TTypeInfo* TypeInfoOf(TAnchorKind);
const rtl::TTypeInfo* TypeInfoOf(TAnchors);
const rtl::TTypeInfo* TypeInfoOf(TMouseButton);
const rtl::TTypeInfo* TypeInfoOf(TShiftStateItem);
const rtl::TTypeInfo* TypeInfoOf(TShiftState);
const rtl::TTypeInfo* TypeInfoOf(TDragMode);
const rtl::TTypeInfo* TypeInfoOf(TDragKind);
const rtl::TTypeInfo* TypeInfoOf(TBiDiMode);
const rtl::TTypeInfo* TypeInfoOf(TImeMode);
const rtl::TTypeInfo* TypeInfoOf(TBevelCut);
const rtl::TTypeInfo* TypeInfoOf(TBevelEdge);
const rtl::TTypeInfo* TypeInfoOf(TBevelEdges);
const rtl::TTypeInfo* TypeInfoOf(TBevelKind);
const rtl::TTypeInfo* TypeInfoOf(TFormBorderStyle);
// Named types streamed with their identifiers.
const rtl::TTypeInfo* TCursorType();
const rtl::TTypeInfo* TBorderStyleType();
bool CursorToIdent(Integer Cursor, std::string& Ident);
bool IdentToCursor(std::string_view Ident, Integer& Cursor);

// ------------------------------------------------------------------ events

using rtl::TNotifyEvent;
using TMouseEvent = rtl::TMethod<TObject*, TMouseButton, TShiftState, Integer, Integer>;
using TMouseMoveEvent = rtl::TMethod<TObject*, TShiftState, Integer, Integer>;
using TKeyEvent = rtl::TMethod<TObject*, Word&, TShiftState>;
using TKeyPressEvent = rtl::TMethod<TObject*, char&>;
using TMouseWheelEvent = rtl::TMethod<TObject*, TShiftState, Integer, TPoint, bool&>;
using TMouseWheelUpDownEvent = rtl::TMethod<TObject*, TShiftState, TPoint, bool&>;
using TContextPopupEvent = rtl::TMethod<TObject*, TPoint, bool&>;
using TDragOverEvent = rtl::TMethod<TObject*, TObject*, Integer, Integer, TDragState, bool&>;
using TDragDropEvent = rtl::TMethod<TObject*, TObject*, Integer, Integer>;
using TStartDragEvent = rtl::TMethod<TObject*, TDragObject*&>;
using TEndDragEvent = rtl::TMethod<TObject*, TObject*, Integer, Integer>;
using TStartDockEvent = rtl::TMethod<TObject*, TDragDockObject*&>;
using TCanResizeEvent = rtl::TMethod<TObject*, Integer&, Integer&, bool&>;
using TConstrainedResizeEvent = rtl::TMethod<TObject*, Integer&, Integer&, Integer&, Integer&>;

// ------------------------------------------------------------ small types

// What CreateParams fills in for CreateWindowEx.
struct TCreateParams {
  std::string Caption;
  win::DWORD Style = 0;
  win::DWORD ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  win::HWND WndParent = nullptr;
  void* Param = nullptr;
  win::WNDCLASSA WindowClass;
  std::string WinClassName;
};

// The hint a control is about to show (CM_HINTSHOW); handlers may change it.
struct THintInfo {
  TControl* HintControl = nullptr;
  const rtl::TClassInfo* HintWindowClass = nullptr;
  TPoint HintPos;
  Integer HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;
  TPoint CursorPos;
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  std::string HintStr;
  void* HintData = nullptr;
};

class TSizeConstraints : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TSizeConstraints, rtl::TPersistent)
 public:
  explicit TSizeConstraints(TControl* Control = nullptr) : FControl(Control) {}
  void Assign(rtl::TPersistent* Source) override;
  Integer MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(Integer Value);
  Integer MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer Value);
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value);
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

 protected:
  rtl::TPersistent* GetOwner() override;
  virtual void Change();

 private:
  TControl* FControl;
  Integer FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
  TNotifyEvent FOnChange;
};

// ------------------------------------------------------------------ TControl

class TControl : public TComponent {
  RTL_DECLARE_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* AOwner);

  // --- message path ---
  // Sends a message straight through WindowProc, as the framework's own
  // notifications travel; answers its Result.
  LRESULT Perform(win::UINT Msg, WPARAM WParam, LPARAM LParam);
  // The method messages enter by (WndProc unless replaced): adapters swap
  // it and call the one they replaced for what they do not handle.
  win::TWndMethod WindowProc() const { return FWindowProc; }
  void SetWindowProc(const win::TWndMethod& Value) { FWindowProc = Value; }
  virtual void WndProc(TMessage& Message);
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  // --- position and size ---
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) {
    SetBounds(R.left, R.top, EdgeDistance(R.left, R.right), EdgeDistance(R.top, R.bottom));
  }
  TRect ClientRect() { return GetClientRect(); }
  Integer ClientWidth() { return GetClientRect().right; }
  virtual void SetClientWidth(Integer Value);
  Integer ClientHeight() { return GetClientRect().bottom; }
  virtual void SetClientHeight(Integer Value);
  TPoint ClientOrigin() { return GetClientOrigin(); }
  TPoint ClientToScreen(const TPoint& P);
  TPoint ScreenToClient(const TPoint& P);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TSizeConstraints* Constraints() const { return FConstraints; }
  void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
  // Asks the parent to realign its children (after an alignment-relevant
  // change of this control).
  virtual void RequestAlign();
  void BringToFront();
  void SendToBack();

  // --- parent ---
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  // Throws where AParent cannot be this control's parent (itself, or a
  // control inside it); a SetParent that does work of its own first asks.
  void CheckParent(TWinControl* AParent) const;
  bool HasParent() override { return true; }
  TComponent* GetParentComponent() override;
  void SetParentComponent(TComponent* Value) override;

  // --- state ---
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return GetEnabled(); }
  virtual void SetEnabled(bool Value);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  // Whether the control is on screen: visible, with every parent showing.
  virtual bool Showing() const { return FVisible && (!FParent || ParentShowing()); }

  // --- text ---
  std::string Caption() { return GetText(); }
  void SetCaption(const std::string& Value) { SetText(Value); }
  std::string Text() { return GetText(); }
  void SetText(const std::string& Value);
  Integer GetTextLen();

  // --- appearance ---
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool Value);
  bool UseRightToLeftAlignment() const { return false; }
  bool UseRightToLeftReading() const { return false; }
  Integer DrawTextBiDiModeFlags(Integer Flags) const { return Flags; }
  Integer DrawTextBiDiModeFlagsReadingOnly() const { return 0; }

  // --- hints and menus ---
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }

  // --- actions ---
  TBasicAction* Action();
  void SetAction(TBasicAction* Value);
  TControlActionLink* ActionLink() const { return FActionLink; }
  // Lets the action update the control (its OnUpdate).
  virtual void InitiateAction();
  // Whether the control carries out (or updates itself for) an action
  // that reached it without a handler of its own: by default when the
  // action handles the control as its target.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);

  // --- painting ---
  virtual void Invalidate();
  virtual void Repaint();
  virtual void Update();
  void Refresh() { Repaint(); }

  // --- mouse and drag ---
  bool MouseCapture();
  void SetMouseCapture(bool Value);
  TDragMode DragMode() const { return FDragMode; }
  virtual void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind Value) { FDragKind = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  // Starts dragging now (Immediate) or once the mouse has moved Threshold
  // pixels (-1: Mouse->DragThreshold()).
  void BeginDrag(bool Immediate, Integer Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);

  // --- events ---
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }
  TNotifyEvent OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(const TNotifyEvent& Value) { FOnDblClick = Value; }
  TMouseEvent OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(const TMouseEvent& Value) { FOnMouseDown = Value; }
  TMouseMoveEvent OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(const TMouseMoveEvent& Value) { FOnMouseMove = Value; }
  TMouseEvent OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(const TMouseEvent& Value) { FOnMouseUp = Value; }
  TNotifyEvent OnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(const TNotifyEvent& Value) { FOnMouseEnter = Value; }
  TNotifyEvent OnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(const TNotifyEvent& Value) { FOnMouseLeave = Value; }
  TMouseWheelEvent OnMouseWheel() const { return FOnMouseWheel; }
  void SetOnMouseWheel(const TMouseWheelEvent& Value) { FOnMouseWheel = Value; }
  TMouseWheelUpDownEvent OnMouseWheelDown() const { return FOnMouseWheelDown; }
  void SetOnMouseWheelDown(const TMouseWheelUpDownEvent& Value) { FOnMouseWheelDown = Value; }
  TMouseWheelUpDownEvent OnMouseWheelUp() const { return FOnMouseWheelUp; }
  void SetOnMouseWheelUp(const TMouseWheelUpDownEvent& Value) { FOnMouseWheelUp = Value; }
  TNotifyEvent OnResize() const { return FOnResize; }
  void SetOnResize(const TNotifyEvent& Value) { FOnResize = Value; }
  TContextPopupEvent OnContextPopup() const { return FOnContextPopup; }
  void SetOnContextPopup(const TContextPopupEvent& Value) { FOnContextPopup = Value; }
  TDragOverEvent OnDragOver() const { return FOnDragOver; }
  void SetOnDragOver(const TDragOverEvent& Value) { FOnDragOver = Value; }
  TDragDropEvent OnDragDrop() const { return FOnDragDrop; }
  void SetOnDragDrop(const TDragDropEvent& Value) { FOnDragDrop = Value; }
  TStartDragEvent OnStartDrag() const { return FOnStartDrag; }
  void SetOnStartDrag(const TStartDragEvent& Value) { FOnStartDrag = Value; }
  TEndDragEvent OnEndDrag() const { return FOnEndDrag; }
  void SetOnEndDrag(const TEndDragEvent& Value) { FOnEndDrag = Value; }
  TStartDockEvent OnStartDock() const { return FOnStartDock; }
  void SetOnStartDock(const TStartDockEvent& Value) { FOnStartDock = Value; }
  TEndDragEvent OnEndDock() const { return FOnEndDock; }
  void SetOnEndDock(const TEndDragEvent& Value) { FOnEndDock = Value; }
  TCanResizeEvent OnCanResize() const { return FOnCanResize; }
  void SetOnCanResize(const TCanResizeEvent& Value) { FOnCanResize = Value; }

  // --- overridable behaviour, public where other framework classes call it ---
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual TPopupMenu* GetPopupMenu();
  virtual void Resize();
  virtual void Changed();
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  virtual const rtl::TClassInfo* GetActionLinkClass();
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
  // A drag of a control whose DragKind is dkDock starts and ends with these
  // instead. No control is a dock site here: the target is always nil.
  virtual void DoStartDock(TDragDockObject*& DragObject);
  virtual void DoEndDock(TObject* Target, Integer X, Integer Y);
  virtual void DragCanceled();
  virtual TDragImageList* GetDragImages();
  virtual void BeginAutoDrag();
  virtual TRect GetClientRect();
  virtual TPoint GetClientOrigin();
  virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
  virtual bool CanAutoSize(Integer& NewWidth, Integer& NewHeight);
  virtual void ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight);
  virtual void ChangeScale(Integer M, Integer D);
  virtual void VisibleChanging() {}
  // Invalidates the control's area in its parent (graphic controls).
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  void Loaded() override;
  void ReadState(rtl::TReader* Reader) override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

  // "stored" tests of the published properties: descendants that publish
  // a property again use the same test in their table.
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }
  bool IsShowHintStored() const { return !FParentShowHint; }
  bool IsBiDiModeStored() const { return !FParentBiDiMode; }
  bool IsAnchorsStored();
  bool IsCaptionStored();
  bool IsEnabledStored();
  bool IsHintStored();
  bool IsVisibleStored();
  bool IsOnClickStored();
  bool IsHelpContextStored();

  TScalingFlags ScalingFlags() const { return FScalingFlags; }
  // While alignment or anchors move the control.
  bool AnchorMove() const { return FAnchorMove; }
  void UpdateAnchorRules();

 protected:
  void Construct() override;
  void BeforeDestruction() override;
  void Destruct() override;
  virtual bool GetEnabled() const { return FEnabled; }
  virtual std::string GetText();
  virtual void SetTextValue(const std::string& Value);  // WM_SETTEXT without CM_TEXTCHANGED
  virtual bool ParentShowing() const;
  virtual void SetParentWindowShowing() {}
  void SendCancelMode(TControl* Sender);
  bool CheckNewSize(Integer& NewWidth, Integer& NewHeight);
  void DoConstraintsChange(TObject* Sender);
  void FontChanged(TObject* Sender);
  void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TWMMouse& Message, TMouseButton Button);

  // The framework's handlers (Dispatch calls them).
  void WMLButtonDown(TWMMouse& Message);
  void WMLButtonDblClk(TWMMouse& Message);
  void WMLButtonUp(TWMMouse& Message);
  void WMRButtonDown(TWMMouse& Message);
  void WMRButtonDblClk(TWMMouse& Message);
  void WMRButtonUp(TWMMouse& Message);
  void WMMButtonDown(TWMMouse& Message);
  void WMMButtonDblClk(TWMMouse& Message);
  void WMMButtonUp(TWMMouse& Message);
  void WMMouseMove(TWMMouse& Message);
  void WMMouseWheel(TWMMouseWheel& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void WMCancelMode(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMParentBiDiModeChanged(TMessage& Message);
  void CMHitTest(TCMHitTest& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMMouseWheel(TCMMouseWheel& Message);
  void CMHintShow(TMessage& Message);

  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentFont = true;
  bool FParentColor = true;
  bool FParentShowHint = true;
  bool FShowHint = false;
  bool FParentBiDiMode = true;
  bool FAnchorMove = false;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TPoint FAnchorRules;
  TPoint FOriginalParentSize;
  TColor FColor = clWindow;
  TFont* FFont = nullptr;
  std::string FText;
  std::string FHint;
  TCursor FCursor = crDefault;
  TCursor FDragCursor = crDrag;
  TDragMode FDragMode = dmManual;
  TDragKind FDragKind = dkDrag;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TSizeConstraints* FConstraints = nullptr;
  TScalingFlags FScalingFlags;
  Integer FHelpContext = 0;
  TPopupMenu* FPopupMenu = nullptr;
  TControlActionLink* FActionLink = nullptr;

 private:
  friend class TWinControl;
  void SetZOrder(bool TopMost);
  void DoActionChange(TObject* Sender);

  win::TWndMethod FWindowProc;
  TNotifyEvent FOnClick, FOnDblClick, FOnResize, FOnMouseEnter, FOnMouseLeave;
  TMouseEvent FOnMouseDown, FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TMouseWheelEvent FOnMouseWheel;
  TMouseWheelUpDownEvent FOnMouseWheelDown, FOnMouseWheelUp;
  TContextPopupEvent FOnContextPopup;
  TDragOverEvent FOnDragOver;
  TDragDropEvent FOnDragDrop;
  TStartDragEvent FOnStartDrag;
  TEndDragEvent FOnEndDrag;
  TStartDockEvent FOnStartDock;
  TEndDragEvent FOnEndDock;
  TCanResizeEvent FOnCanResize;
};

// --------------------------------------------------------------- TWinControl

class TWinControl : public TControl {
  RTL_DECLARE_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* AOwner);

  // --- the window ---
  win::HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  // The window a parentless control is created in (forms docked into
  // other programs' windows); nullptr for the desktop.
  win::HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(win::HWND Value);
  // Destroys the window and makes it again with the control's state
  // (bounds, text, visibility, focus, children), through CM_RECREATEWND.
  void RecreateWnd();
  // The procedure the window had before the framework took it over.
  win::WNDPROC DefWndProc() const { return FDefWndProc; }
  void SetDefWndProc(win::WNDPROC Value) { FDefWndProc = Value; }

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  // The entry of every message from the window: WindowProc inside an
  // exception frame whose failures go to Application->HandleException.
  void MainWndProc(TMessage& Message);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  bool Showing() const override { return FShowing; }
  void Invalidate() override;
  void Repaint() override;
  void Update() override;

  // --- children ---
  Integer ControlCount() const { return Integer(FControls.size() + FWinControls.size()); }
  // Graphic controls come first, then windowed ones, each in insertion
  // (z) order, as the framework lists them.
  TControl* Controls(Integer Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The visible (and enabled, unless AllowDisabled) control at a client
  // point that answers CM_HITTEST, topmost first; windowed children only
  // with AllowWinControls.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
  TControl* FindChildControl(std::string_view ControlName);
  // Sends the message to every child through its WindowProc until one
  // answers non-zero.
  void Broadcast(TMessage& Message);
  void NotifyControls(win::UINT Msg);
  void PaintControls(win::HDC DC, TControl* First);
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const { return FAlignLevel != 0; }
  // Moves every child by the deltas (a scrolled view) and paints the client
  // area again.
  void ScrollBy(Integer DeltaX, Integer DeltaY);
  void GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

  // --- focus and tab order ---
  virtual bool CanFocus();
  bool Focused() const;
  virtual void SetFocus();
  TControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  TWinControl* FindNextWinControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  void SelectFirst();
  virtual void GetTabOrderList(std::vector<TWinControl*>& List);
  Integer TabOrder() const;
  void SetTabOrder(Integer Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // --- appearance ---
  TBrush* Brush() const { return FBrush; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value);
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  // Kept and streamed; no input method runs here.
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value) { FImeMode = Value; }
  const TImeName& ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value) { FImeName = Value; }
  bool ParentBackground() const { return FControlStyle.Contains(csParentBackground); }
  void SetParentBackground(bool Value);
  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind Value);
  Integer BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(Integer Value);
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value);

  // --- events ---
  TNotifyEvent OnEnter() const { return FOnEnter; }
  void SetOnEnter(const TNotifyEvent& Value) { FOnEnter = Value; }
  TNotifyEvent OnExit() const { return FOnExit; }
  void SetOnExit(const TNotifyEvent& Value) { FOnExit = Value; }
  TKeyEvent OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(const TKeyEvent& Value) { FOnKeyDown = Value; }
  TKeyPressEvent OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(const TKeyPressEvent& Value) { FOnKeyPress = Value; }
  TKeyEvent OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(const TKeyEvent& Value) { FOnKeyUp = Value; }

  // --- overridable behaviour ---
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  // The control's window is a live one of its own (a making that failed
  // may have been overtaken by a handler that made the window again).
  bool OwnsLiveWindow() const;
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void CreateHandle();
  virtual void DestroyHandle();
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect);
  virtual void AlignControl(TControl* AControl);
  const rtl::TClassInfo* GetActionLinkClass() override;
  virtual void PaintWindow(win::HDC DC);
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void UpdateShowing();
  // Makes a standard window class the superclass of this control's.
  void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
  void UpdateControlState();
  void UpdateBounds();
  void PaintHandler(TWMPaint& Message);
  // Runs KeyDown (the form's first when it has KeyPreview); true when the
  // key was consumed (Key set to 0).
  bool DoKeyDown(TWMKey& Message);
  bool DoKeyUp(TWMKey& Message);
  bool DoKeyPress(TWMKey& Message);
  // The form's part of removing focus from this control.
  void RemoveFocus(bool Removing);
  void ReadState(rtl::TReader* Reader) override;
  void Loaded() override;
  TRect GetClientRect() override;
  TPoint GetClientOrigin() override;
  void SetParent(TWinControl* AParent) override;
  void SetEnabled(bool Value) override;

 protected:
  void Construct() override;
  void Destruct() override;
  bool ParentShowing() const override { return FParent ? FParent->Showing() : true; }
  // Before the window hides: a window inside it that holds the mouse (a
  // press on one of its controls) has its press cancelled (WM_CANCELMODE),
  // as when a modal form takes the mouse. False when that freed this
  // control or its window.
  bool CancelMouseModeWithin();
  bool IsControlMouseMsg(TWMMouse& Message);
  // Delivers a reflected message to the framework control owning Wnd;
  // false when Wnd belongs to none.
  bool DoControlMsg(win::HWND ControlHandle, TMessage& Message);
  // Whether a popup menu of this control or a parent, or the form, takes
  // the key as a shortcut.
  bool IsMenuKey(TWMKey& Message);
  void WMMouseWheel(TWMMouseWheel& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMCommand(TMessage& Message);
  void WMNotify(TMessage& Message);
  void WMDrawItem(TMessage& Message);
  void WMMeasureItem(TMessage& Message);
  void WMReflectByLParam(TMessage& Message);
  void InvalidateFrame();
  void FixupTabList();
  win::HWND PrecedingWindow(TWinControl* Control);

  void WMPaint(TWMPaint& Message);
  void WMEraseBkgnd(TWMEraseBkgnd& Message);
  void WMSize(TWMSize& Message);
  void WMMove(TMessage& Message);
  void WMWindowPosChanged(TWMWindowPosMsg& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMKeyDown(TWMKey& Message);
  void WMKeyUp(TWMKey& Message);
  void WMChar(TWMKey& Message);
  void WMSysKeyDown(TWMKey& Message);
  void WMSysKeyUp(TWMKey& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);
  void WMNCDestroy(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMSysColorChange(TMessage& Message);
  void WMWinIniChange(TMessage& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void CNKeyDown(TWMKey& Message);
  void CNKeyUp(TWMKey& Message);
  void CNChar(TWMKey& Message);
  void CNSysKeyDown(TWMKey& Message);
  void CNSysChar(TWMKey& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMDialogKey(TCMDialogKey& Message);
  void CMDialogChar(TCMDialogChar& Message);
  void CMFocusChanged(TCMFocusChanged& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMRecreateWnd(TMessage& Message);
  void CMSysColorChange(TMessage& Message);
  void CMWinIniChange(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  void CMParentCtl3DChanged(TMessage& Message);
  void CMShowHintChanged(TMessage& Message);
  void CMInvalidate(TMessage& Message);
  void CMBorderChanged(TMessage& Message);
  void CMBiDiModeChanged(TMessage& Message);

  win::HWND FHandle = nullptr;
  win::HWND FParentWindow = nullptr;
  win::WNDPROC FObjectInstance = nullptr;
  win::WNDPROC FDefWndProc = nullptr;
  TBrush* FBrush = nullptr;
  bool FShowing = false;
  bool FTabStop = false;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  bool FDoubleBuffered = false;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  Integer FAlignLevel = 0;
  TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
  TBevelCut FBevelInner = bvRaised;
  TBevelCut FBevelOuter = bvLowered;
  TBevelKind FBevelKind = bkNone;
  Integer FBevelWidth = 1;
  Integer FBorderWidth = 0;

 private:
  friend class TControl;
  friend class TCustomForm;
  friend class TApplication;
  friend win::LRESULT InitWndProc(win::HWND, win::UINT, WPARAM, LPARAM);
  void Insert(TControl* AControl);
  void Remove(TControl* AControl);
  void ReleaseControlId();
  std::vector<TControl*> FControls;       // graphic children
  std::vector<TWinControl*> FWinControls;  // windowed children
  std::vector<TWinControl*> FTabList;
  TNotifyEvent FOnEnter, FOnExit;
  TKeyEvent FOnKeyDown, FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  win::WORD FControlId = 0;
  Integer FTabOrderRead = -1;
};

// ------------------------------------------------------- graphic and custom

class TGraphicControl : public TControl {
  RTL_DECLARE_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
  TCanvas* Canvas() const;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void Paint() {}
  void WMPaint(TWMPaint& Message);

 private:
  TControlCanvas* FCanvas = nullptr;
};

class TCustomControl : public TWinControl {
  RTL_DECLARE_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
  TCanvas* Canvas() const;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void Paint() {}
  void PaintWindow(win::HDC DC) override;

 private:
  TControlCanvas* FCanvas = nullptr;
};

// The canvas of a control: the control's client area (a graphic control's
// part of its parent's window), taken when first drawn on outside painting.
class TControlCanvas : public TCanvas {
  RTL_DECLARE_CLASS(TControlCanvas, TCanvas)
 public:
  TControlCanvas() = default;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value);
  void FreeHandle();
  // Sets the text flags from the control's reading order.
  void UpdateTextFlags();

 protected:
  void CreateHandle() override;
  void Destruct() override;

 private:
  TControl* FControl = nullptr;
  win::HDC FDeviceContext = nullptr;
  win::HWND FWindowHandle = nullptr;
};

// ------------------------------------------------------------------- TMouse

class TMouse {
 public:
  TPoint CursorPos() const;
  void SetCursorPos(const TPoint& Value);
  win::HWND Capture() const;
  void SetCapture(win::HWND Value);
  bool MousePresent() const { return true; }
  bool WheelPresent() const { return true; }
  Integer DragThreshold() const { return FDragThreshold; }
  void SetDragThreshold(Integer Value) { FDragThreshold = Value; }
  Integer WheelScrollLines() const;

 private:
  Integer FDragThreshold = 5;
};

// ------------------------------------------------------------ free functions

extern TMouse* Mouse;

// The menus' part in mouse and key handling, set by the menu unit at its
// start-up: showing a control's popup menu at a screen point (true when
// shown), and whether a popup menu takes a key as a shortcut.
struct TMenuHooks {
  bool (*Popup)(TControl* Control, TPopupMenu* Menu, TPoint ScreenPos) = nullptr;
  bool (*IsShortCut)(TPopupMenu* Menu, TWMKey& Message) = nullptr;
};
TMenuHooks& MenuHooks();

// How a windowed control answers WM_PRINTCLIENT when its own class does
// not: by default it paints its client area into the DC in wParam
// (PRF_CHECKVISIBLE skips hidden controls). A library may put a handler
// in front of the framework's, calling the one it replaced for the work;
// SetPrintClientHandler answers the handler it replaced, and nullptr puts
// the framework's own back.
using TPrintClientHandler = void (*)(TWinControl* Control, TMessage& Message);
TPrintClientHandler SetPrintClientHandler(TPrintClientHandler Handler);
TPrintClientHandler PrintClientHandler();
void DefaultPrintClientHandler(TWinControl* Control, TMessage& Message);

// The framework control owning a window (nullptr for other windows).
TWinControl* FindControl(win::HWND Handle);
// The framework control under a screen point (graphic controls included).
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
TWinControl* FindVCLWindow(const TPoint& Pos);
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
TShiftState KeysToShiftState(Word Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
// The state of the keyboard now (GetKeyState).
TShiftState KeyboardStateToShiftState();
// The form a control sits on (its topmost parent when that is a form).
TCustomForm* GetParentForm(TControl* Control);
// Whether the window a control shows in is there: its own, or a graphic
// control's parent's (a handler may destroy it with its parent window).
bool ShowsInWindow(TControl* Control);
// As GetParentForm; raises EInvalidOperation "Control '<name>' has no
// parent window" when there is none.
TCustomForm* ValidParentForm(TControl* Control);
// Whether the caption has the key as its accelerator (&X).
bool IsAccel(Word VK, const std::string& Str);
// The accelerator character of a caption (after a single &), 0 if none.
char GetHotkey(const std::string& Text);
// Frees the device contexts canvases of controls took outside painting.
void FreeDeviceContexts();
// A hidden window whose messages go to Method (timers, drag capture); the
// method passes what it does not handle to DefWindowProc itself.
win::HWND AllocateHWnd(const win::TWndMethod& Method);
void DeallocateHWnd(win::HWND Wnd);

// Drag and drop: what is being dragged. A control dragged without an
// object of its own is its own source.
class TDragObject : public rtl::TObject {
  RTL_DECLARE_CLASS(TDragObject, rtl::TObject)
 public:
  TControl* DragTarget() const { return FDragTarget; }
  TPoint DragPos() const { return FDragPos; }
  bool Cancelling() const { return FCancelling; }
  bool Dropped() const { return FDropped; }
  virtual TCursor GetDragCursor(bool Accepted, Integer X, Integer Y);
  virtual void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) {
    (void)Target, (void)X, (void)Y, (void)Accepted;
  }

 private:
  friend struct DragState;
  TControl* FDragTarget = nullptr;
  TPoint FDragPos;
  bool FCancelling = false;
  bool FDropped = false;
};

class TDragControlObject : public TDragObject {
  RTL_DECLARE_CLASS(TDragControlObject, TDragObject)
 public:
  explicit TDragControlObject(TControl* AControl = nullptr) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;

 private:
  TControl* FControl;
};

// What a dock drag (DragKind dkDock) carries: the control being docked.
class TDragDockObject : public TDragObject {
  RTL_DECLARE_CLASS(TDragDockObject, TDragObject)
 public:
  explicit TDragDockObject(TControl* AControl = nullptr) : FControl(AControl) {}
  TControl* Control() const { return FControl; }

 private:
  TControl* FControl;
};

// Ends a drag in progress without dropping.
void CancelDrag();
bool DragActive();

void InitializeControls();
void FinalizeControls();

}  // namespace gui
