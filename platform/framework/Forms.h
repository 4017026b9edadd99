// Forms and the application: TCustomForm/TForm (a top-level window whose
// class is registered under the form's class name, read from its form
// description, shown normally or modally), TApplication (the message loop,
// exceptions, hints, idle work, actions), TScreen (forms, cursors, fonts,
// sizes) and the hint window.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/ActnList.h"
#include "platform/framework/Controls.h"

namespace gui {

class TMainMenu;
class TMenuItem;
class TForm;
class TApplication;
class TScreen;

enum TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = rtl::Set<TBorderIcon>;
enum TPosition : uint8_t {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle : uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormStateItem : uint8_t { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = rtl::Set<TFormStateItem>;
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum TDefaultMonitor : uint8_t { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum TTileMode : uint8_t { tbHorizontal, tbVertical };
const rtl::TTypeInfo* TypeInfoOf(TBorderIcon);
const rtl::TTypeInfo* TypeInfoOf(TBorderIcons);
const rtl::TTypeInfo* TypeInfoOf(TPosition);
const rtl::TTypeInfo* TypeInfoOf(TWindowState);
const rtl::TTypeInfo* TypeInfoOf(TFormStyle);
const rtl::TTypeInfo* TypeInfoOf(TDefaultMonitor);
const rtl::TTypeInfo* TypeInfoOf(TTileMode);

using TModalResult = Integer;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

using TCloseEvent = rtl::TMethod<TObject*, TCloseAction&>;
using TCloseQueryEvent = rtl::TMethod<TObject*, bool&>;
using TShortCutEvent = rtl::TMethod<TWMKey&, bool&>;

// The tag of the constructor that makes a form without reading its form
// description (the framework's CreateNew).
struct TCreateNew {};
inline constexpr TCreateNew CreateNew{};

class TScrollingWinControl;

// One of a scrolling control's own scroll bars: the extent its children
// need (Range), how far the view is scrolled (Position), and whether the
// bar may show. It shows while Visible and the range passes the client
// area; the position then runs from 0 to Range less the client extent.
class TControlScrollBar : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TControlScrollBar, rtl::TPersistent)
 public:
  TControlScrollBar() = default;
  TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind) : FControl(AControl), FKind(AKind) {}

  TScrollBarKind Kind() const { return FKind; }
  // Setting a range by hand ends the control's AutoScroll; an automatic
  // range is never stored.
  Integer Range() const { return FRange; }
  void SetRange(Integer Value);
  bool IsRangeStored() const;
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  // The step of a line scroll (the arrows).
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // The bar shows on the window.
  bool IsScrollBarVisible() const;
  // The position while the bar shows, else 0.
  Integer ScrollPos() const { return IsScrollBarVisible() ? FPosition : 0; }
  void Assign(rtl::TPersistent* Source) override;

 private:
  friend class TScrollingWinControl;
  // The client extent in this bar's direction.
  Integer ControlSize() const;
  // The range the children need: the far edge of the farthest one counted
  // from the unscrolled origin, plus what right- or bottom-aligned ones take.
  void CalcAutoRange();
  void DoSetRange(Integer Value);
  void ScrollMessage(win::WORD Code);

  TScrollingWinControl* FControl = nullptr;
  TScrollBarKind FKind = sbHorizontal;
  Integer FRange = 0;
  Integer FPosition = 0;
  Integer FIncrement = 8;
  bool FVisible = true;
};

// A windowed control that scrolls its children: with AutoScroll the bars'
// ranges follow the children's extent, and scrolling moves the children.
class TScrollingWinControl : public TWinControl {
  RTL_DECLARE_CLASS(TScrollingWinControl, TWinControl)
 public:
  explicit TScrollingWinControl(TComponent* AOwner);

  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
  // Scrolls just far enough that the child is wholly in view (its top left
  // corner first when it is larger than the client area).
  void ScrollInView(TControl* AControl);
  // Shows or hides the bars and sets their ranges, pages and positions.
  void UpdateScrollBars();

 protected:
  void Construct() override;
  void Destruct() override;
  void Dispatch(TMessage& Message) override;
  void CreateWnd() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void AdjustClientRect(TRect& Rect) override;
  void CalcAutoRange();

 private:
  friend class TControlScrollBar;
  void WMScroll(TMessage& Message, TControlScrollBar* Bar);
  void WMSize(TWMSize& Message);

  TControlScrollBar* FHorzScrollBar = nullptr;
  TControlScrollBar* FVertScrollBar = nullptr;
  // Off for forms until one asks for it, so a form's children that reach
  // past its edges never bring bars it was not made with.
  bool FAutoScroll = false;
  bool FUpdatingScrollBars = false;
  int FAutoRangeCount = 0;
};

class TCustomForm : public TScrollingWinControl {
  RTL_DECLARE_CLASS(TCustomForm, TScrollingWinControl)
 public:
  // Reads the form description of the form's class (and of its ancestors
  // down to TForm) from the resources; a class other than TForm without
  // one raises EResNotFound "Resource <class> not found".
  explicit TCustomForm(TComponent* AOwner);
  TCustomForm(TComponent* AOwner, TCreateNew);

  void AfterConstruction() override;
  void BeforeDestruction() override;

  // --- showing ---
  void Show();
  void Hide() { SetVisible(false); }
  // Shows the form modally: other windows of the application are disabled
  // and messages are processed until ModalResult is set (or the
  // application terminates: mrCancel). Raises EInvalidOperation "Cannot
  // make a visible window modal" for a visible, disabled or modal form.
  virtual TModalResult ShowModal();
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now queued are handled (the
  // framework's Release: IInterface::Release has the name here).
  void ReleaseForm();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool Active() const { return FActive; }
  TFormState FormState() const { return FFormState; }
  void SetVisibleForm(bool Value);

  // --- focus ---
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  void FocusControl(TWinControl* Control);
  // Called when a control of the form gets the window focus: sends
  // CM_EXIT/CM_ENTER along the containers, CM_ACTIVATE/CM_DEACTIVATE
  // between forms, and CM_FOCUSCHANGED; false when a handler moved the
  // focus elsewhere meanwhile.
  virtual bool SetFocusedControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  void SetFocus() override;
  void SendCancelMode(TControl* Sender);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  // Menu shortcuts of the form (its menu, then OnShortCut).
  virtual bool IsShortCut(TWMKey& Message);

  // --- appearance ---
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
  void SetDefaultMonitor(TDefaultMonitor Value) { FDefaultMonitor = Value; }
  TIcon* Icon() const { return FIcon; }
  void SetIcon(TIcon* Value) { FIcon->Assign(Value); }
  TCanvas* Canvas() const;
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  // Whether the form's window has its menu as a menu bar: not an MDI
  // child's menu nor an auto-merged one of a form other than the main form,
  // which go into their frame's or main form's bar while the form is active.
  bool ShowsMenuBar() const;
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool Value);
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t Value);
  bool TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(bool Value);
  TColor TransparentColorValue() const { return FTransparentColorValue; }
  void SetTransparentColorValue(TColor Value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }
  Integer TextHeight() const { return FTextHeight; }
  void SetTextHeight(Integer Value) { FTextHeight = Value; }
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }

  // --- multiple documents ---
  // An MDI form's window holds a client window (made with it and laid in
  // the room its aligned controls leave), and the client holds the MDI
  // children: forms of style fsMDIChild, which go into the application's
  // main form when that is an MDI form, or else into the first MDI form
  // made ("Cannot create form. No MDI forms are currently active" without
  // one). Children cannot be hidden; closed, they minimize.
  win::HWND ClientHandle() const { return FClientHandle; }
  TForm* ActiveMDIChild() const;
  Integer MDIChildCount() const;
  // The children, the most recently active first.
  TForm* MDIChildren(Integer Index) const;
  // The menu item whose sub-menu lists the children (it needs items of its
  // own to have a sub-menu).
  TMenuItem* WindowMenu() const { return FWindowMenu; }
  void SetWindowMenu(TMenuItem* Value);
  TTileMode TileMode() const { return FTileMode; }
  void SetTileMode(TTileMode Value) { FTileMode = Value; }
  void Cascade();
  void Tile();
  void ArrangeIcons();
  void Next();
  void Previous();
  // Nothing designs forms at run time.
  TObject* Designer() const { return nullptr; }

  void SetClientWidth(Integer Value) override;
  void SetClientHeight(Integer Value) override;
  TRect GetClientRect() override;
  // A description keeps a side as its client size, unless the form is
  // smaller than its frame there: a client size of 0 could not give the
  // side back, so the side itself is kept.
  bool IsClientWidthStored();
  bool IsClientHeightStored();
  bool IsWidthStored() { return !IsClientWidthStored(); }
  bool IsHeightStored() { return !IsClientHeightStored(); }

  // --- events ---
  TNotifyEvent OnActivate() const { return FOnActivate; }
  void SetOnActivate(const TNotifyEvent& Value) { FOnActivate = Value; }
  TCloseEvent OnClose() const { return FOnClose; }
  void SetOnClose(const TCloseEvent& Value) { FOnClose = Value; }
  TCloseQueryEvent OnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(const TCloseQueryEvent& Value) { FOnCloseQuery = Value; }
  TNotifyEvent OnCreate() const { return FOnCreate; }
  void SetOnCreate(const TNotifyEvent& Value) { FOnCreate = Value; }
  TNotifyEvent OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(const TNotifyEvent& Value) { FOnDeactivate = Value; }
  TNotifyEvent OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(const TNotifyEvent& Value) { FOnDestroy = Value; }
  TNotifyEvent OnHide() const { return FOnHide; }
  void SetOnHide(const TNotifyEvent& Value) { FOnHide = Value; }
  TNotifyEvent OnPaint() const { return FOnPaint; }
  void SetOnPaint(const TNotifyEvent& Value) { FOnPaint = Value; }
  TNotifyEvent OnShow() const { return FOnShow; }
  void SetOnShow(const TNotifyEvent& Value) { FOnShow = Value; }
  TShortCutEvent OnShortCut() const { return FOnShortCut; }
  void SetOnShortCut(const TShortCutEvent& Value) { FOnShortCut = Value; }

  // --- overridable behaviour ---
  virtual void Activate();
  virtual void Deactivate();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoClose(TCloseAction& Action);
  virtual void Paint();
  // Offers an action to the active control, the form and its controls.
  bool DispatchAction(bool Execute, TBasicAction* Action);
  // Lets the actions of the form's controls update them (idle time).
  void UpdateActions();
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void CreateWindowHandle(const TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void Loaded() override;
  void ReadState(rtl::TReader* Reader) override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;
  void PaintWindow(win::HDC DC) override;
  // The form's controls, then the components it owns that have no parent
  // (non-visual ones), as a form description lists them.
  void GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void SetWindowFocus();
  void CloseModal();
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void VisibleChanging() override;

  void WMClose(TMessage& Message);
  void WMActivate(TWMActivate& Message);
  void WMSize(TWMSize& Message);
  void WMPaint(TMessage& Message);
  void WMQueryEndSession(TMessage& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  void CMActivate(TMessage& Message);
  void CMDeactivate(TMessage& Message);
  void CMDialogKey(TCMDialogKey& Message);
  void CMShowingChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMIconChanged(TMessage& Message);
  void CMActionExecute(TMessage& Message);
  void CMActionUpdate(TMessage& Message);

 private:
  // The frame the form's styles give it, around an empty client area.
  TRect FrameRect();
  friend class TScreen;
  void IconChanged(TObject* Sender);
  void UpdateLayeredAttributes();
  bool ApplyPosition();
  void RefreshMDIMenu();
  void MDIActivated(bool Active);
  // Puts the form's menu into its MDI frame's or the main form's menu, or
  // takes it out.
  void MergeMenu(bool MergeState);
  void MDIChildParams(TCreateParams& Params);
  void CreateMDIClient();
  void ShowMDIChild();

  bool FCreateNew = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TDefaultMonitor FDefaultMonitor = dmActiveForm;
  TFormState FFormState;
  TModalResult FModalResult = mrNone;
  bool FActive = false;
  bool FKeyPreview = false;
  bool FOldCreateOrder = false;
  bool FScaled = true;
  bool FAlphaBlend = false;
  bool FTransparentColor = false;
  uint8_t FAlphaBlendValue = 255;
  TColor FTransparentColorValue = 0;
  Integer FPixelsPerInch = 96;
  Integer FTextHeight = 13;
  // The client size read from a description; -1 while none was.
  Integer FClientWidth = -1;
  Integer FClientHeight = -1;
  TIcon* FIcon = nullptr;
  TControlCanvas* FCanvas = nullptr;
  TMainMenu* FMenu = nullptr;
  win::HWND FClientHandle = nullptr;
  TMenuItem* FWindowMenu = nullptr;
  TTileMode FTileMode = tbHorizontal;
  TNotifyEvent FOnActivate, FOnCreate, FOnDeactivate, FOnDestroy, FOnHide, FOnPaint, FOnShow;
  TCloseEvent FOnClose;
  TCloseQueryEvent FOnCloseQuery;
  TShortCutEvent FOnShortCut;
};

class TForm : public TCustomForm {
  RTL_DECLARE_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
  TForm(TComponent* AOwner, TCreateNew tag) : TCustomForm(AOwner, tag) {}
};

using TFormClass = const rtl::TClassInfo*;

// ---------------------------------------------------------------- hint window

class THintWindow : public TCustomControl {
  RTL_DECLARE_CLASS(THintWindow, TCustomControl)
 public:
  explicit THintWindow(TComponent* AOwner);

  // Shows the hint in Rect (screen coordinates).
  virtual void ActivateHint(TRect Rect, const std::string& AHint);
  virtual void ActivateHintData(TRect Rect, const std::string& AHint, void* AData);
  // The size the hint needs, at most MaxWidth wide.
  virtual TRect CalcHintRect(Integer MaxWidth, const std::string& AHint, void* AData);
  virtual bool IsHintMsg(const win::MSG& Msg);
  void ReleaseHandle();
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Paint() override;
};

using THintWindowClass = const rtl::TClassInfo*;
extern THintWindowClass HintWindowClass;

// The text before the first '|' of a hint, and the text after it (the
// whole hint when there is no '|').
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);

// ---------------------------------------------------------------- application

using TExceptionEvent = rtl::TMethod<TObject*, const rtl::Exception&>;
using TIdleEvent = rtl::TMethod<TObject*, bool&>;
using TMessageEvent = rtl::TMethod<win::MSG&, bool&>;
using TShowHintEvent = rtl::TMethod<std::string&, bool&, THintInfo&>;
// A hook on the application window: true when it handled the message.
using TWindowHook = rtl::TMethodOf<bool(TMessage&)>;

// How the application shows a message box: the text, the caption, the
// system's MB_ flags; answers the button's ID. Until the dialog unit
// installs the real message box, the text goes to the standard error
// stream. Tests install their own.
using TMessageBoxProc = Integer (*)(const std::string& Text, const std::string& Caption, win::UINT Flags);
extern TMessageBoxProc MessageBoxProc;
constexpr win::UINT kMessageBoxOk = 0x00000000;
constexpr win::UINT kMessageBoxIconError = 0x00000010;

// WM_WININICHANGE telling that the international settings changed: wParam
// 0 and lParam pointing to the section name "intl".
bool IsIntlSettingsChange(const TMessage& Message);

class TApplication : public TComponent {
  RTL_DECLARE_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* AOwner) : TComponent(AOwner) {}

  void Initialize();
  // Makes a form (or other component) of the class, owned by the
  // application; the first form becomes MainForm. SetReference runs as
  // soon as the instance exists, before its description is read and
  // OnCreate runs.
  void CreateForm(rtl::TClass InstanceClass, const std::function<void(TComponent*)>& SetReference);
  template <class T>
  void CreateForm(T*& Reference) {
    CreateForm(&T::StaticClass(), [&Reference](TComponent* c) { Reference = static_cast<T*>(c); });
  }
  // Shows the main form and handles messages until Terminate; returns at
  // once without a main form.
  void Run();
  // Handles every message waiting, then returns (re-entrant).
  void ProcessMessages();
  // Handles one message, or does the idle work and waits for one.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return FTerminate; }
  // For a running handler's exception: EAbort is silent; otherwise
  // OnException, or a message box with the title and an error icon.
  void HandleException(TObject* Sender);
  void ShowException(const rtl::Exception& E);
  Integer MessageBox(const std::string& Text, const std::string& Caption, win::UINT Flags = 0);

  win::HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  TCustomForm* MainForm() const { return FMainForm; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }
  std::string Title() const;
  void SetTitle(const std::string& Value);
  TIcon* Icon() const { return FIcon; }
  void SetIcon(TIcon* Value) { FIcon->Assign(Value); }
  bool Active() const { return FActive; }
  const std::string& ExeName() const { return FExeName; }
  void Minimize();
  void Restore();
  void BringToFront();
  void ModalStarted() { ++FModalLevel; }
  void ModalFinished() { --FModalLevel; }
  Integer ModalLevel() const { return FModalLevel; }
  void NormalizeTopMosts() {}
  void RestoreTopMosts() {}

  // The main window's hooks, newest first.
  void HookMainWindow(const TWindowHook& Hook);
  void UnhookMainWindow(const TWindowHook& Hook);

  // --- hints ---
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  bool ShowHint() const { return FShowHint; }
  // When set (the default), WM_WININICHANGE for the section "intl" reloads
  // the runtime's format settings from the locale.
  bool UpdateFormatSettings() const { return FUpdateFormatSettings; }
  void SetUpdateFormatSettings(bool Value) { FUpdateFormatSettings = Value; }
  void SetShowHint(bool Value);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value);
  Integer HintPause() const { return FHintPause; }
  void SetHintPause(Integer Value) { FHintPause = Value; }
  Integer HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
  Integer HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
  void CancelHint();
  void ActivateHint(const TPoint& CursorPos);
  void HideHint();
  THintWindow* HintWindow() const { return FHintWindow; }
  // Called by controls for their mouse moves: starts, moves or ends the
  // hint.
  void HintMouseMessage(TControl* Control, TMessage& Message);
  void ControlDestroyed(TControl* Control);
  // A control made invisible: the hint shown for it or for a control inside
  // it goes.
  void ControlHidden(TControl* Control);
  // The control the mouse is over, as the last mouse move or idle time
  // found it (it got CM_MOUSEENTER).
  TControl* MouseControl() const { return FMouseControl; }

  // --- actions ---
  bool ExecuteAction(TBasicAction* Action);
  bool UpdateAction(TBasicAction* Action);
  bool DispatchAction(bool Execute, TBasicAction* Action);

  // --- events ---
  TExceptionEvent OnException() const { return FOnException; }
  void SetOnException(const TExceptionEvent& Value) { FOnException = Value; }
  TIdleEvent OnIdle() const { return FOnIdle; }
  void SetOnIdle(const TIdleEvent& Value) { FOnIdle = Value; }
  TNotifyEvent OnHint() const { return FOnHint; }
  void SetOnHint(const TNotifyEvent& Value) { FOnHint = Value; }
  TNotifyEvent OnActivate() const { return FOnActivate; }
  void SetOnActivate(const TNotifyEvent& Value) { FOnActivate = Value; }
  TNotifyEvent OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(const TNotifyEvent& Value) { FOnDeactivate = Value; }
  TNotifyEvent OnMinimize() const { return FOnMinimize; }
  void SetOnMinimize(const TNotifyEvent& Value) { FOnMinimize = Value; }
  TNotifyEvent OnRestore() const { return FOnRestore; }
  void SetOnRestore(const TNotifyEvent& Value) { FOnRestore = Value; }
  TMessageEvent OnMessage() const { return FOnMessage; }
  void SetOnMessage(const TMessageEvent& Value) { FOnMessage = Value; }
  TShowHintEvent OnShowHint() const { return FOnShowHint; }
  void SetOnShowHint(const TShowHintEvent& Value) { FOnShowHint = Value; }
  TActionEvent OnActionExecute() const { return FOnActionExecute; }
  void SetOnActionExecute(const TActionEvent& Value) { FOnActionExecute = Value; }
  TActionEvent OnActionUpdate() const { return FOnActionUpdate; }
  void SetOnActionUpdate(const TActionEvent& Value) { FOnActionUpdate = Value; }

  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void WndProc(TMessage& Message);

 private:
  bool ProcessMessage(win::MSG& Msg);
  void Idle(const win::MSG& Msg);
  bool IsKeyMsg(win::MSG& Msg);
  bool IsMDIMsg(win::MSG& Msg);
  bool IsHintMsg(win::MSG& Msg);
  TControl* DoMouseIdle();
  void StartHintTimer(Integer Value, int Mode);
  void StopHintTimer();
  void HintTimerExpired();
  void CreateHandle();

  win::HWND FHandle = nullptr;
  win::WNDPROC FObjectInstance = nullptr;
  TCustomForm* FMainForm = nullptr;
  std::string FTitle;
  std::string FExeName;
  TIcon* FIcon = nullptr;
  bool FTerminate = false;
  bool FActive = true;
  bool FShowMainForm = true;
  bool FRunning = false;
  Integer FModalLevel = 0;
  std::function<void(TComponent*)> FCreatingReference;
  rtl::TClass FCreatingClass = nullptr;
  std::vector<TWindowHook> FWindowHooks;

  std::string FHint;
  bool FShowHint = true;
  bool FUpdateFormatSettings = true;
  bool FHintActive = false;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 500;
  Integer FHintShortPause = 50;
  Integer FHintHidePause = 2500;
  TControl* FHintControl = nullptr;
  TRect FHintCursorRect;
  THintWindow* FHintWindow = nullptr;
  int FHintTimerMode = 0;  // 0 none, 1 show, 2 hide
  TControl* FMouseControl = nullptr;
  bool FMouseEntered = false;  // FMouseControl got its CM_MOUSEENTER

  TExceptionEvent FOnException;
  TIdleEvent FOnIdle;
  TNotifyEvent FOnHint, FOnActivate, FOnDeactivate, FOnMinimize, FOnRestore;
  TMessageEvent FOnMessage;
  TShowHintEvent FOnShowHint;
  TActionEvent FOnActionExecute, FOnActionUpdate;

  friend class TCustomForm;
};

// -------------------------------------------------------------------- screen

class TScreen : public TComponent {
  RTL_DECLARE_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}

  Integer FormCount() const { return Integer(FForms.size()); }
  TForm* Forms(Integer Index) const;
  Integer CustomFormCount() const { return Integer(FCustomForms.size()); }
  // Most recently focused first.
  TCustomForm* CustomForms(Integer Index) const;
  TForm* ActiveForm() const { return FActiveForm; }
  TCustomForm* ActiveCustomForm() const { return FActiveCustomForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  TCustomForm* FocusedForm() const { return FFocusedForm; }

  TCursor Cursor() const { return FCursor; }
  // Shows the cursor at once over the whole application; crDefault lets
  // every control show its own again.
  void SetCursor(TCursor Value);
  win::HCURSOR Cursors(Integer Index);
  void SetCursors(Integer Index, win::HCURSOR Handle);
  Integer Width() const;
  Integer Height() const;
  TRect WorkAreaRect() const;
  Integer WorkAreaLeft() const { return WorkAreaRect().left; }
  Integer WorkAreaTop() const { return WorkAreaRect().top; }
  Integer WorkAreaWidth() const { return WorkAreaRect().right - WorkAreaRect().left; }
  Integer WorkAreaHeight() const { return WorkAreaRect().bottom - WorkAreaRect().top; }
  TRect DesktopRect() const { return {0, 0, Width(), Height()}; }
  Integer PixelsPerInch() const { return 96; }
  TFont* HintFont() const { return FHintFont; }
  TFont* IconFont() const { return FIconFont; }
  TFont* MenuFont() const { return FMenuFont; }
  // Reads the fonts again from the system's settings.
  void ResetFonts();

  TNotifyEvent OnActiveControlChange() const { return FOnActiveControlChange; }
  void SetOnActiveControlChange(const TNotifyEvent& Value) { FOnActiveControlChange = Value; }
  TNotifyEvent OnActiveFormChange() const { return FOnActiveFormChange; }
  void SetOnActiveFormChange(const TNotifyEvent& Value) { FOnActiveFormChange = Value; }

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  std::vector<TForm*> FForms;
  std::vector<TCustomForm*> FCustomForms;
  std::vector<TCustomForm*> FSaveFocusedList;
  TForm* FActiveForm = nullptr;
  TCustomForm* FActiveCustomForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCustomForm* FFocusedForm = nullptr;
  TCursor FCursor = crDefault;
  Integer FCursorCount = 0;
  std::map<Integer, win::HCURSOR> FCursors;
  TFont* FHintFont = nullptr;
  TFont* FIconFont = nullptr;
  TFont* FMenuFont = nullptr;
  TNotifyEvent FOnActiveControlChange, FOnActiveFormChange;
};

extern TApplication* Application;
extern TScreen* Screen;

// Windows of the application other than Except (the modal form) are
// disabled while a modal form shows; EnableTaskWindows enables them again.
std::vector<win::HWND> DisableTaskWindows(win::HWND Except);
void EnableTaskWindows(const std::vector<win::HWND>& List);

// Makes Screen and Application (the framework's start-up) and frees them.
void InitializeForms();
void FinalizeForms();

}  // namespace gui
