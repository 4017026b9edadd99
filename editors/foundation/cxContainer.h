// The container control's unit: TcxContainer, the base of every editor,
// which frames one optional inner window control with a border drawn by
// the suite, keeps four state styles (normal, focused, disabled, hot),
// computes its frame into a view info that paints it and shapes the
// window, tracks the mouse for hot tracking, mirrors the inner window's
// native scroll bars with its own and routes focus and keys to the inner
// control. Beside it the styles (each value assigned in the style, or
// lent along a chain of style controllers, or a default), the style
// controller that lends one look to many styles, and the view info with
// the routines that frame, fill and shape.
#pragma once

#include <vector>

#include "editors/foundation/cxControls.h"
#include "editors/foundation/dxThemeManager.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Guid.h"
#include "platform/win/user/ScrollBars.h"

namespace editors {

class TcxContainer;
class TcxContainerStyle;
class TcxContainerStyles;
class TcxContainerViewInfo;
class TcxStyleController;

// ------------------------------------------------------------------ types

enum TcxContainerStateItem : uint8_t { cvsNormal, cvsFocused, cvsDisabled, cvsHot };
using TcxContainerViewState = rtl::Set<TcxContainerStateItem>;

enum TcxContainerStyleState : uint8_t { cssNormal, cssFocused, cssDisabled, cssHot };

enum TcxContainerBorderStyle : uint8_t { cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11 };
const rtl::TTypeInfo* TypeInfoOf(TcxContainerBorderStyle);

// One value of a style, 0..31; the base class has the first ten, the edit
// style four more.
enum TcxContainerStyleValue : uint8_t {
  csvBorderColor,
  csvBorderStyle,
  csvColor,
  csvEdges,
  csvFont,
  csvHotTrack,
  csvShadow,
  csvTextColor,
  csvTextStyle,
  csvTransparentBorder,
  csvLast = 31
};
using TcxContainerStyleValues = rtl::Set<TcxContainerStyleValue>;
const rtl::TTypeInfo* TypeInfoOf(TcxContainerStyleValue);

// Class references: each makes an object of its class.
using TcxContainerStyleClass = TcxContainerStyle* (*)(rtl::TPersistent* AOwner, TcxContainerStyleState AState,
                                                      TcxContainerStyle* AParentStyle, bool ADirectAccessMode);
using TcxContainerStylesClass = TcxContainerStyles* (*)(rtl::TPersistent* AOwner, TcxContainerStyleClass AStyleClass);
using TcxContainerViewInfoClass = TcxContainerViewInfo* (*)();

template <class T>
TcxContainerStyle* cxMakeStyle(rtl::TPersistent* AOwner, TcxContainerStyleState AState,
                               TcxContainerStyle* AParentStyle, bool ADirectAccessMode) {
  return rtl::Create<T>(AOwner, AState, AParentStyle, ADirectAccessMode);
}
template <class T>
TcxContainerStyles* cxMakeStyles(rtl::TPersistent* AOwner, TcxContainerStyleClass AStyleClass) {
  return rtl::Create<T>(AOwner, AStyleClass);
}
template <class T>
TcxContainerViewInfo* cxMakeViewInfo() {
  return rtl::Create<T>();
}

// What an inner control of a container answers; its controls treat
// themselves as inner controls when they support it.
inline constexpr rtl::TGUID IID_IcxContainerInnerControl =
    rtl::TGUID::Parse("{1B111318-D9C9-4C35-9EFF-5D95793C0106}");

class IcxContainerInnerControl : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = IID_IcxContainerInnerControl;
  virtual gui::TWinControl* GetControl() = 0;
  virtual TcxContainer* GetControlContainer() = 0;
};

// ----------------------------------------------------------------- styles

// The visual values of one state of a container, each assigned here or
// lent along the base style's chain of style controllers, else a default.
// The normal style is the base: it owns the font, the look and feel and
// the link to a style controller; the state styles read the base-only
// values from it. A style in direct-access mode is a plain value holder
// for painting and tells no one of its changes.
class TcxContainerStyle : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxContainerStyle, rtl::TPersistent)
 public:
  TcxContainerStyle(rtl::TPersistent* AOwner, TcxContainerStyleState AState, TcxContainerStyle* AParentStyle,
                    bool ADirectAccessMode);
  void Assign(rtl::TPersistent* Source) override;

  // Published values.
  TcxContainerStyleValues AssignedValues() const;
  void SetAssignedValues(TcxContainerStyleValues Value);
  TColor BorderColor();
  void SetBorderColor(TColor Value);
  TcxContainerBorderStyle BorderStyle();
  void SetBorderStyle(TcxContainerBorderStyle Value);
  TColor Color() { return GetColor(); }
  void SetColor(TColor Value);
  TcxBorders Edges();
  void SetEdges(TcxBorders Value);
  gui::TFont* Font();
  void SetFont(gui::TFont* Value);
  bool HotTrack();
  void SetHotTrack(bool Value);
  TcxLookAndFeel* LookAndFeel();
  void SetLookAndFeel(TcxLookAndFeel* Value);
  bool Shadow();
  void SetShadow(bool Value);
  TcxStyleController* StyleController();
  void SetStyleController(TcxStyleController* Value);
  TColor TextColor() { return GetTextColor(); }
  void SetTextColor(TColor Value);
  gui::TFontStyles TextStyle() { return GetTextStyle(); }
  void SetTextStyle(gui::TFontStyles Value);
  bool TransparentBorder();
  void SetTransparentBorder(bool Value);

  // Stored tests of the published values.
  bool IsBorderColorStored() { return IsValueStored(csvBorderColor); }
  bool IsBorderStyleStored() { return IsValueStored(csvBorderStyle); }
  bool IsColorStored() { return IsValueStored(csvColor); }
  bool IsEdgesStored() { return IsValueStored(csvEdges); }
  bool IsFontStored() { return IsValueStored(csvFont); }
  bool IsHotTrackStored() { return IsValueStored(csvHotTrack); }
  bool IsShadowStored() { return IsValueStored(csvShadow); }
  bool IsTextColorStored() { return IsValueStored(csvTextColor); }
  bool IsTextStyleStored() { return IsValueStored(csvTextStyle); }
  bool IsTransparentBorderStored() { return IsValueStored(csvTransparentBorder); }
  bool IsLookAndFeelStored() { return IsBaseStyle(); }
  bool IsStyleControllerStored() { return IsBaseStyle(); }

  // Changes between BeginUpdate and EndUpdate make one notification.
  void BeginUpdate();
  void EndUpdate();
  // A copy of the base style's font with the text colour and style.
  gui::TFont* ResolvedFont();
  bool IsBaseStyle() const { return FParentStyle == nullptr; }
  TcxContainerStyle* BaseStyle() { return IsBaseStyle() ? this : FParentStyle; }
  TcxContainerStyleState State() const { return FState; }
  bool DirectAccessMode() const { return FDirectAccessMode; }
  // The owner when it is a container, else nil.
  TcxContainer* Container() const;
  // The base style's controller as stored (the default controller too).
  TcxStyleController* StoredStyleController() { return BaseStyle()->FStyleController; }
  // The own font takes the controller chain's font, or a default one
  // unless the owner container takes its parent's.
  void UpdateFont();
  // The value no longer counts as assigned here, but stays as it is: no
  // font is reset and no one is told.
  void ForgetAssignedValue(TcxContainerStyleValue Value) { FAssignedValues.Exclude(Value); }
  // The first value whose name matches, without regard to case.
  bool FindStyleValue(const std::string& AName, rtl::Integer& Index);
  // Whether a state style may stream the value of that name.
  bool IsStatePropertyAllowed(const std::string& AName);

  // The owner's reaction to a change (the style set sets it).
  rtl::TNotifyEvent OnChanged;

  // Operations descendants change, in their order.
  virtual void Changed();
  virtual void ControllerChanged();
  virtual void ControllerRemoved(TcxStyleController* AController);
  virtual TColor DefaultBorderColor();
  virtual TcxContainerBorderStyle DefaultBorderStyle();
  virtual TColor DefaultColor();
  virtual TcxBorders DefaultEdges() { return cxBordersAll; }
  virtual bool DefaultHotTrack() { return true; }
  virtual bool DefaultShadow() { return false; }
  virtual TColor DefaultTextColor();
  virtual gui::TFontStyles DefaultTextStyle();
  virtual bool DefaultTransparentBorder() { return true; }
  virtual void FontChanged(rtl::TObject* Sender);
  virtual TColor GetColor();
  virtual TcxStyleController* DefaultStyleController();
  // The colour the owning container shows: an assigned colour wins over
  // the parent's.
  virtual TColor GetVisibleColor();
  virtual TColor GetTextColor();
  virtual gui::TFontStyles GetTextStyle();
  virtual TcxContainerStyleValues BaseOnlyValues();
  virtual rtl::Integer StyleValueCount() { return 10; }
  virtual bool StyleValueName(rtl::Integer Index, std::string& Name);
  virtual bool HasContainerBorder();
  // Assigned here or along the controller chain (never TransparentBorder).
  virtual bool IsValueDefined(TcxContainerStyleValue Value);
  virtual void RestoreDefaults();

 protected:
  void Construct() override;
  void Destruct() override;
  void DefineProperties(rtl::TFiler* Filer) override;
  rtl::TPersistent* GetOwner() override { return FOwner; }
  bool IsDestroying() const { return FDestroying; }
  bool IsValueAssigned(TcxContainerStyleValue Value) const { return FAssignedValues.Contains(Value); }
  // Descendants' own values count as assigned here.
  void IncludeAssignedValue(TcxContainerStyleValue Value) { FAssignedValues.Include(Value); }
  // This style when it assigns Value, else the controller style of the
  // same state along the chain that defines it; nil when none does.
  TcxContainerStyle* DefiningStyle(TcxContainerStyleValue Value);

 private:
  friend class TcxStyleController;
  bool IsValueStored(TcxContainerStyleValue Value);
  void Notify();
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues);
  // Stores a value unless it is assigned and equal, then tells.
  template <class T>
  void StoreValue(T& Field, const T& Value, TcxContainerStyleValue Bit);

  TColor FBorderColor = gui::clWindowFrame;
  TcxContainerBorderStyle FBorderStyle = cbsNone;
  TcxBorders FEdges = cxBordersAll;
  bool FHotTrack = true;
  bool FShadow = false;
  bool FTransparentBorder = true;
  TColor FColor = gui::clWindow;
  gui::TFont* FFont = nullptr;
  TColor FTextColor = gui::clWindowText;
  gui::TFontStyles FTextStyle;
  TcxContainerStyleValues FAssignedValues;
  bool FDirectAccessMode;
  rtl::TPersistent* FOwner;
  TcxContainerStyleState FState;
  TcxContainerStyle* FParentStyle;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  TcxStyleController* FStyleController = nullptr;
  gui::TFont* FVisibleFont = nullptr;
  rtl::Integer FUpdateCount = 0;
  bool FModified = false;
  bool FDestroying = false;
  rtl::Integer FFontLockCount = 0;
};

// The four styles of one owner: normal (the base), focused, disabled and
// hot.
class TcxContainerStyles : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxContainerStyles, rtl::TObject)
 public:
  TcxContainerStyles(rtl::TPersistent* AOwner, TcxContainerStyleClass AStyleClass)
      : FOwner(AOwner), FStyleClass(AStyleClass) {}
  TcxContainerStyle* StateStyle(TcxContainerStyleState State) const { return FStyles[State]; }
  TcxContainerStyle* NormalStyle() const { return FStyles[cssNormal]; }
  TcxContainerStyle* FocusedStyle() const { return FStyles[cssFocused]; }
  TcxContainerStyle* DisabledStyle() const { return FStyles[cssDisabled]; }
  TcxContainerStyle* HotStyle() const { return FStyles[cssHot]; }
  void AssignStateStyle(TcxContainerStyleState State, TcxContainerStyle* Value) { FStyles[State]->Assign(Value); }
  void AssignNormalStyle(TcxContainerStyle* Value) { AssignStateStyle(cssNormal, Value); }
  void AssignFocusedStyle(TcxContainerStyle* Value) { AssignStateStyle(cssFocused, Value); }
  void AssignDisabledStyle(TcxContainerStyle* Value) { AssignStateStyle(cssDisabled, Value); }
  void AssignHotStyle(TcxContainerStyle* Value) { AssignStateStyle(cssHot, Value); }
  void SetOnChanged(const rtl::TNotifyEvent& Handler);

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  rtl::TPersistent* FOwner;
  TcxContainerStyleClass FStyleClass;
  TcxContainerStyle* FStyles[4] = {};
};

// A non-visual component whose style set lends its values to every style
// linked to it, so that many editors share one look.
class TcxStyleController : public TcxComponent {
  RTL_DECLARE_CLASS(TcxStyleController, TcxComponent)
 public:
  explicit TcxStyleController(rtl::TComponent* AOwner) : TcxComponent(AOwner) {}
  TcxContainerStyles* Styles() const { return FStyles; }
  TcxContainerStyle* Style() const { return FStyles->NormalStyle(); }
  // The normal style's controller; writes are ignored.
  TcxStyleController* FakeStyleController() const;
  void SetFakeStyleController(TcxStyleController*) {}
  rtl::TNotifyEvent OnStyleChanged() const { return FOnStyleChanged; }
  void SetOnStyleChanged(const rtl::TNotifyEvent& Value) { FOnStyleChanged = Value; }
  const std::vector<TcxContainerStyle*>& Listeners() const { return FListeners; }
  bool IsDestroying() const { return FDestroying; }
  // The font is scaled once, where it is assigned along the chain.
  void ScaleFont(rtl::Integer M, rtl::Integer D);

  virtual void AddStyleListener(TcxContainerStyle* AStyle);
  virtual TcxContainerStyleClass StyleClassOf() { return &cxMakeStyle<TcxContainerStyle>; }
  virtual TcxContainerStylesClass GetStylesClass() { return &cxMakeStyles<TcxContainerStyles>; }
  virtual void RemoveStyleListener(TcxContainerStyle* AStyle);

 protected:
  void Construct() override;
  void Destruct() override;
  void Loaded() override;
  void Changed();

 private:
  void StyleChanged(rtl::TObject*) { Changed(); }
  bool IsListener(TcxContainerStyle* AStyle) const;
  bool FDestroying = false;
  bool FFontScaled = false;
  std::vector<TcxContainerStyle*> FListeners;
  rtl::TNotifyEvent FOnStyleChanged;
  TcxContainerStyles* FStyles = nullptr;
};

// The controller every base style links to when it names none (the edit
// style controller of the editors' start-up); nil without one.
TcxStyleController* GetDefaultContainerStyleController();
void SetDefaultContainerStyleController(TcxStyleController* Value);

// -------------------------------------------------------------- view info

// What a container paints, computed on every refresh: the frame's
// rectangles, the border style, width, colour and edges, the background
// colour, the shadow, the view state and the theme's class, part and
// state. Painting and the window's shape work from it alone.
class TcxContainerViewInfo : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxContainerViewInfo, rtl::TObject)
 public:
  TcxContainerViewInfo() = default;

  TColor FillColor = gui::clWindow;
  TColor LineColor = gui::clBtnShadow;
  TRect InnerRect;
  TcxContainerBorderStyle LineStyle = cbsNone;
  rtl::Integer LineWidth = 0;
  TRect ControlRect;
  TRect ClientArea;
  TcxContainerViewState ViewState{cvsNormal};
  TcxBorders LineEdges;
  bool UseTheme = false;
  bool ShadowShown = false;
  rtl::Integer ThemePart = 0, ThemeState = 0;
  TdxThemeClass ThemeClassIndex = tcButton;

  virtual void DrawFrameBorder(TcxCanvas* ACanvas, const TRect& R);
  virtual TcxContainerBorderStyle GetBorderStyle() { return LineStyle; }
  virtual void DrawBackground(TcxCanvas* ACanvas);
  virtual void SetBackgroundColor(TColor Value) { FillColor = Value; }
  // ClientArea from another container view info; other sources change
  // nothing.
  virtual void Assign(rtl::TObject* Source);
  // An empty region the caller frees.
  virtual TcxRegion* CreateUpdateRegion(TcxContainerViewInfo* AViewInfo);
  virtual void MoveBy(rtl::Integer DX, rtl::Integer DY);
  virtual void Paint(TcxCanvas* ACanvas) { DrawBackground(ACanvas); }

  // The plain border around InnerRect by LineStyle, LineWidth and
  // LineEdges, with the shadow bands first when shown.
  void DrawBorder(TcxCanvas* ACanvas);
};

// --------------------------------------------------------------- container

// The container's private message: mirror the inner window's bars again.
constexpr win::UINT CXM_SYNCSCROLLBARS = 0x8068;

// The last window region given to the inner control (Whole: none).
struct TcxContainerInnerControlBounds {
  bool Whole = true;
  TRect Rect;
};

class TcxContainer : public TcxControl, public IcxMouseTrackingCaller {
  RTL_DECLARE_CLASS(TcxContainer, TcxControl)
 public:
  explicit TcxContainer(rtl::TComponent* AOwner) : TcxControl(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  void WndProc(win::TMessage& Message) override;
  void Dispatch(win::TMessage& Message) override;
  void Loaded() override;
  // Never while designing or while the window goes; the container's window
  // or the inner control has the focus.
  virtual bool Focused();
  void SetFocus() override;
  void GetTabOrderList(std::vector<gui::TWinControl*>& List) override;
  void AlignControls(gui::TControl* AControl, TRect& Rect) override;
  void AdjustClientRect(TRect& Rect) override;
  void SetDragMode(gui::TDragMode Value) override;

  TcxStyleController* FakeStyleController();
  void SetFakeStyleController(TcxStyleController*) {}

  // The framed control (made and freed by descendants), or nil.
  gui::TWinControl* FramedControl() const { return FInnerControl; }
  void SetFramedControl(gui::TWinControl* Value);
  TcxContainerStyles* Styles() const { return FStyles; }
  TcxContainerStyle* Style() const { return FStyles->NormalStyle(); }
  // The style of the current view state.
  TcxContainerStyle* ActiveStyle();
  TcxContainerViewInfo* ViewInfo() const { return FViewInfo; }
  TcxContainerViewState ViewState() const { return FViewInfo->ViewState; }
  bool IsDestroying() const { return FIsDestroying; }
  bool InnerControlMouseDown() const { return FInnerControlMouseDown; }
  void SetInnerControlMouseDown(bool Value) { FInnerControlMouseDown = Value; }

  // The view refresh used by most handlers.
  void ShortRefreshContainer(bool Flag);
  void ChangeLockCount(bool Increase);
  bool IsAlignLocked() const { return FLockAlignControlsCount > 0; }
  // False for a style value that is hidden, or that the style rules out.
  bool IsStylePropertyVisible(const std::string& APropertyName, bool ACheckStyle);

  // IcxLookAndFeelHost: the normal style's, which every state shares.
  TcxLookAndFeel* GetLookAndFeel() override { return Style()->LookAndFeel(); }
  // IcxMouseTrackingCaller
  void MouseLeave() override { TrackedMouseLeft(); }
  // The focus came or went: inner controls call it for their own window.
  void FocusChanged() override;

  // Operations descendants change, in their order.
  virtual bool IsFocusedTest() { return Focused(); }
  virtual void SyncInnerControl();
  virtual void CalculateViewInfo(const TPoint& P, bool HotAllowed);
  virtual bool CanShowContextPopup(const TPoint&) { return true; }
  virtual void ContainerStyleChanged(rtl::TObject* Sender);
  virtual bool DefaultParentColor() { return false; }
  virtual void TrackedMouseLeft();
  virtual void BorderExtents(TRect& R);
  virtual void GetChildVisibleArea(const TRect& ClipRect, gui::TControl* AControl,
                                   TcxContainerInnerControlBounds& Info);
  virtual void CalcContentRect(TRect& R);
  virtual TcxContainerStyleClass StyleClass() { return &cxMakeStyle<TcxContainerStyle>; }
  virtual TcxContainerStylesClass StylesClass() { return &cxMakeStyles<TcxContainerStyles>; }
  virtual TcxContainerViewInfoClass ViewInfoClass() { return &cxMakeViewInfo<TcxContainerViewInfo>; }
  virtual bool HasShadow();
  virtual TcxContainerStyle* StyleForState(TcxContainerViewState AState);
  virtual TcxContainerStyleValues HiddenStyleValues() { return {}; }
  // True: the container aligns and tab-orders its children as a plain
  // window control does.
  virtual bool IsLayoutLocked() { return false; }
  virtual bool RepaintOnParentChange() { return false; }
  virtual bool RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift, bool Flag);
  virtual void UpdateWindowShape();
  virtual void PlaceInnerControl();
  virtual void ClipCanvasToShape();
  virtual bool WantsTabKey() { return false; }
  virtual void SyncScrollBarWithInner(TcxControlScrollBar* ABar);
  virtual TdxThemeClass ThemeClass() { return tcEdit; }
  virtual rtl::Integer ThemePart() { return 1; }
  virtual rtl::Integer EditThemeState();
  virtual void ScrollBarClientRect(const win::SCROLLBARINFO& Info, TRect& R);
  virtual bool ScrollBarEnabledFromInfo(TcxControlScrollBar* ABar, const win::SCROLLBARINFO& Info);
  virtual bool GetInnerScrollBarInfo(win::SCROLLBARINFO& Info, gui::TScrollBarKind Kind);
  virtual bool IsScrollBarInfoVisible(const win::SCROLLBARINFO& Info);
  virtual bool IsNativeStyle();
  virtual void FocusInnerControl();
  virtual void ApplyDragKind(gui::TDragKind Value);
  virtual void ShowInnerControl(gui::TControl* AControl, bool AVisible);
  virtual void ResetInnerBounds() { FInnerControlBounds.Whole = true; }
  virtual void HotTrackBounds(TRect& R);
  virtual bool InnerControlWantsAllKeys() { return false; }
  virtual bool InnerControlDefaultHandler(win::TMessage&) { return false; }
  // Offers CN_KEYDOWN and CN_SYSKEYDOWN to the popup menus of the
  // container and its parents first: true (Result 1) when one took it.
  virtual bool ForwardKeyMessage(win::TMessage& Msg);
  // A left press or double click on the container or an inner control
  // starts the container's automatic drag: true when it did.
  bool BeginAutoDragOnPress(const win::TMessage& Message);
  virtual bool IsInPlaceMode() { return false; }
  virtual void SyncScrollBars(bool ValuesOnly);

 protected:
  void Construct() override;
  void Destruct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void CreateHandle() override;
  void CreateParams(gui::TCreateParams& Params) override;
  void CreateWindowHandle(const gui::TCreateParams& Params) override;
  void Resize() override;
  void Paint() override;
  void ChangeScale(rtl::Integer M, rtl::Integer D) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  void DragCanceled() override;
  gui::TDragImageList* GetDragImages() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;

  // The control base's operations.
  void GetClientBounds(TRect& R) override;
  bool HasScrollBars() override { return false; }
  bool StartDragAllowed(rtl::Integer, rtl::Integer, gui::TShiftState) override { return false; }
  bool CanFocusOnClick() override;
  bool IsFocused() override { return IsFocusedTest(); }
  // The container's own bars follow the inner window's native ones.
  void UpdateScrollBars() override;
  void ColorChanging() override;
  void CursorChanged() override;
  bool MayFocus() override;
  void MouseEnter(gui::TControl* AControl) override;
  void MouseLeave(gui::TControl* AControl) override;
  // CM_ENABLEDCHANGED, after the inherited handling.
  virtual void EnabledChanged();

  bool IsCreating() const { return FIsCreating; }
  // The internal-setting flag: the container sets its own Color or Font
  // from its style.
  bool IsSettingFromStyle() const { return FInternalSetting; }

 private:
  friend class TcxContainerStyle;
  // Inner controls hand their input to the container's own handlers.
  friend class TcxCustomInnerListBox;
  bool InnerBoundsChanged(gui::TControl* AControl, const TcxContainerInnerControlBounds& Info) const;
  bool IsOwnScrollBarOrGrip(gui::TControl* AControl);
  // Runs Action with the internal-setting flag on, cleared also on failure.
  template <class F>
  void SettingFromStyle(F&& Action);
  void WMKillFocus(win::TMessage& Message);
  void WMSetCursor(win::TMessage& Message);
  void WMSetFocus(win::TMessage& Message);
  void WMWindowPosChanging(win::TMessage& Message);
  void CMFontChanged(win::TMessage& Message);
  void CMParentColorChanged(win::TMessage& Message);
  void CMParentFontChanged(win::TMessage& Message);
  void StyleChanged(rtl::TObject* Sender) { ContainerStyleChanged(Sender); }

  gui::TWinControl* FInnerControl = nullptr;
  TcxContainerInnerControlBounds FInnerControlBounds;
  bool FInnerControlMouseDown = false;
  bool FIsDestroying = false;
  bool FRefreshLocked = false;
  bool FIsRefreshing = false;
  bool FInternalSetting = false;
  bool FIsCreating = false;
  rtl::Integer FLockAlignControlsCount = 0;
  TcxContainerStyles* FStyles = nullptr;
  TcxContainerViewInfo* FViewInfo = nullptr;
  TcxContainerViewState FActiveStyleState{cvsNormal};
  TcxContainerStyle* FActiveStyle = nullptr;
};

// ---------------------------------------------------------- inner list box

class TcxScrollBar;

// The list box list-based editors put inside a container or a popup: its
// native scroll bars are covered by the suite's own bars, placed in the
// parent exactly over them; keys, mouse, drag, wheel, context menu and
// focus go to the container; typed characters search the items, a pause
// of AutoCompleteDelay starting a new search.
class TcxCustomInnerListBox : public gui::TListBox, public IcxContainerInnerControl {
  RTL_DECLARE_CLASS(TcxCustomInnerListBox, gui::TListBox)
 public:
  explicit TcxCustomInnerListBox(rtl::TComponent* AOwner) : gui::TListBox(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  void DefaultHandler(win::TMessage& Message) override;
  void WndProc(win::TMessage& Message) override;
  void Dispatch(win::TMessage& Message) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  gui::TPopupMenu* GetPopupMenu() override;
  void Click() override;
  void DblClick() override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void DragOver(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y, gui::TDragState State, bool& Accept) override;
  void DragDrop(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y) override;
  bool DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) override;

  rtl::Cardinal AutoCompleteDelay() const { return FAutoCompleteDelay; }
  void SetAutoCompleteDelay(rtl::Cardinal Value) { FAutoCompleteDelay = Value; }
  // The container served (set by the owning editor), or nil; forgotten
  // when it is freed first.
  TcxContainer* Container() const { return FContainer; }
  void SetContainer(TcxContainer* Value);
  TcxScrollBar* HScrollBar() const { return FHScrollBar; }
  TcxScrollBar* VScrollBar() const { return FVScrollBar; }
  // The master of both bars' look and feel.
  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  TcxCanvas* cxCanvas() const { return FCanvas; }
  // What was typed since the last pause.
  const std::string& SearchText() const { return FSearchText; }
  // The square between both own bars, in the list box's window
  // coordinates; empty unless both are visible.
  void ScrollCornerRect(TRect& R);
  // With both own bars shown, WM_NCPAINT repaints the square between them.
  void RepaintScrollCorner();

  // IcxContainerInnerControl
  gui::TWinControl* GetControl() override { return this; }
  TcxContainer* GetControlContainer() override { return FContainer; }

  // Operations descendants change, in their order.
  virtual void AutoCompleteKey(char& Key);
  virtual void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues);
  virtual bool IsDefaultDraw() { return !OnDrawItem(); }
  virtual void UpdateScrollBars();

 protected:
  void Construct() override;
  void Destruct() override;
  void DestroyWindowHandle() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyPress(char& Key) override;

 private:
  bool IsDestroyingNow() const;
  void PlaceScrollBar(TcxScrollBar* ABar);
  void HScrollHandler(rtl::TObject* Sender, gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos);
  void VScrollHandler(rtl::TObject* Sender, gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos);
  void CNDrawItem(win::TMessage& Message);
  void WMLButtonDown(win::TMessage& Message);
  void WMNCPaint(win::TMessage& Message);
  void WMWindowPosChanged(win::TMessage& Message);
  bool FindItem(const std::string& Prefix, rtl::Integer& Index);

  rtl::Cardinal FAutoCompleteDelay = 500;
  std::string FSearchText;
  rtl::Cardinal FLastKeyTime = 0;
  TcxCanvas* FCanvas = nullptr;
  TcxScrollBar* FHScrollBar = nullptr;
  TcxScrollBar* FVScrollBar = nullptr;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  TcxContainer* FContainer = nullptr;
  bool FRedrawLocked = false;
  rtl::Integer FScrollBarsLockCount = 0;
  bool FScrollBarsCalculating = false;
};

// ------------------------------------------------------- container popup

// The popup's private messages: close it (posted by PostCloseUp), and
// open it again.
constexpr win::UINT CXM_POPUPCLOSEUP = 0x8065;
constexpr win::UINT CXM_POPUPSHOW = 0x8066;

// The popup form of the drop-down editors, opened beside its owner
// control: a focus-taking popup (an owned pop-up window that takes the
// focus and runs its own message loop until it closes), or a tool window
// that never takes the focus. The shown popups are listed, and the unit's
// three thread hooks close them when the user clicks elsewhere, when the
// owner's window is hidden, moved out of sight, closed or destroyed, or
// when the application is deactivated.
class TcxCustomPopupWindow : public TcxPopupWindow {
  RTL_DECLARE_CLASS(TcxCustomPopupWindow, TcxPopupWindow)
 public:
  explicit TcxCustomPopupWindow(gui::TControl* AOwnerControl) : FOwnerControl(AOwnerControl) {}
  void Dispatch(win::TMessage& Message) override;

  bool TakesFocus() const { return FTakesFocus; }
  void SetTakesFocus(bool Value);
  bool FollowTopmost() const { return FFollowTopmost; }
  void SetFollowTopmost(bool Value);
  gui::TWinControl* FocusedControl() const { return FFocusedControl; }
  // The control the next CXM_POPUPSHOW focuses; forgotten when it is freed
  // (the opening is posted, and the control may go before it comes).
  void SetPopupFocusedControl(gui::TWinControl* Value);
  gui::TControl* OwnerControl() const { return FOwnerControl; }
  TcxContainerStyle* PopupStyle() const { return FPopupStyle; }
  TcxContainerViewInfo* PopupViewInfo() const { return FPopupViewInfo; }
  bool IsClosingLocked() const { return FClosingLock; }
  void SetClosingLock(bool Value) { FClosingLock = Value; }

  rtl::TNotifyEvent OnClosed, OnClosing, OnShowed, OnBeforeShow;

  // Only while shown, focus-taking, and the focus is on the popup or in it.
  bool Focused();
  bool CanFocus() override { return Visible(); }
  void PostCloseUp();
  bool IsOwnerVisible();
  bool IsOwnerEnabled();

  // Operations descendants change, in their order.
  virtual bool AdjustToWorkArea() { return false; }
  virtual void DoClosed();
  virtual void DoClosing();
  virtual void DoShowed();
  virtual bool ErasesBackground() { return false; }
  // The Alt-key combinations a non-focus popup lets through: the page,
  // arrow and Home/End keys and F4.
  virtual bool TranslateKey(rtl::Word Key);
  virtual void CloseByModalResult() { CloseUp(); }
  virtual void StyleChanged(rtl::TObject*) {}
  // Moves and shrinks the popup into the work area of the monitor at P,
  // when AdjustToWorkArea says so.
  virtual void FitToWorkArea(TPoint& P);
  virtual TcxContainerStyleClass StyleClass() { return &cxMakeStyle<TcxContainerStyle>; }
  virtual TcxContainerViewInfoClass ViewInfoClass() { return &cxMakeViewInfo<TcxContainerViewInfo>; }
  // Opens the popup; a focus-taking one returns when it has closed.
  virtual void Popup(gui::TWinControl* AFocusedControl);
  // The mouse entered or left the popup or one of its controls.
  virtual void PopupMouseEnter(gui::TControl*) {}
  virtual void PopupMouseLeave(gui::TControl*) {}

  void OwnerScreenBounds(TRect& R) override;
  void TakeOwnerFont() override {}
  void CloseUp() override;

 protected:
  void Construct() override;
  void Destruct() override;
  void AdjustClientRect(TRect& Rect) override;
  void CreateHandle() override;
  void CreateParams(gui::TCreateParams& Params) override;
  void CreateWnd() override;
  void Deactivate() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void Paint() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  bool HoldsFreeNotified(const rtl::TComponent* C) const override {
    return C && (C == FOwnerControl || C == FFocusedControl || TcxPopupWindow::HoldsFreeNotified(C));
  }

 private:
  gui::TWinControl* FocusTarget(gui::TWinControl* AFocusedControl);
  void RunLoop();
  void VisibleChanged();
  void ChangeAndReopen(bool& Field, bool Value);

  gui::TControl* FOwnerControl;
  gui::TWinControl* FFocusedControl = nullptr;
  bool FTakesFocus = true;
  bool FMakingWindow = false;
  bool FFollowTopmost = false;
  bool FClosingLock = false;
  TcxContainerStyle* FPopupStyle = nullptr;
  TcxContainerViewInfo* FPopupViewInfo = nullptr;
};

// AForm is a shown popup.
bool IsShownPopup(gui::TCustomForm* AForm);
// AControl's window is Wnd, or (IncludeChildren) Wnd lies inside AControl.
bool IsOwnWindow(gui::TControl* AControl, win::HWND Wnd, bool IncludeChildren);
// Wnd is a child window of AControl's, or of one of its window controls,
// or inside a popup that belongs to AControl (its owner, or for a popup,
// its owner's form); AControl's own window is not inside it.
bool IsWindowInsideControl(gui::TControl* AControl, win::HWND Wnd);
// Wnd lies in the form of AControl, or in the top window that form is
// embedded in.
bool IsWindowInControlForm(gui::TControl* AControl, win::HWND Wnd);
// Wnd or the first of its ancestors that is not a child window; 0 if none.
win::HWND GetTopLevelAncestorWindow(win::HWND Wnd);
bool IsControlWindowVisible(gui::TControl* AControl);
// Removes pending messages of the range for Wnd: one, or all of them; a
// WM_QUIT met is posted again and ends it. True when one was removed.
bool FlushMessages(win::HWND Wnd, win::UINT MsgMin, win::UINT MsgMax, bool All);
// The screen canvas the unit makes at start-up.
TcxScreenCanvas* GetScreenCanvas();
// Answers the next message Wnd gets as handled (TRUE) without doing
// anything: a form's caption stays active while its popup opens.
void SwallowNextMessage(win::HWND Wnd);

// ---------------------------------------------------------------- routines

// 0, 1, 2, 2, 2, 1, 1 for none, single, thick, flat, 3D, ultra-flat and
// Office11.
rtl::Integer GetContainerBorderWidth(TcxContainerBorderStyle ALineStyle);
void InflateRectOnEdges(TRect& R, rtl::Integer Width, TcxBorders Edges);
void DeflateRectOnMissingEdges(TRect& R, rtl::Integer Width, TcxBorders Edges);
// The 3-pixel clBtnShadow bands right of and below R, each left out of the
// clip region once filled.
void DrawShadowBands(TcxCanvas* ACanvas, const TRect& R);
// The bands of R around Inner: left, top, right and bottom, or R alone when
// Inner is empty; answers how many.
rtl::Integer GetRectBandsExcept(const TRect& R, const TRect& Inner, TRect (&Bands)[4]);
// Those bands filled; nothing when R is empty or Inner itself.
void FillRectExcept(TcxCanvas* ACanvas, const TRect& R, const TRect& Inner, TColor Color);
void InvalidateRectExcept(win::HWND Wnd, const TRect& R, const TRect& Inner, bool Erase);
void InvalidateControlRect(gui::TWinControl* AControl, const TRect& R, bool Erase);
// Nil with NoRegion; else R's region, with R offset by (3, 3) added for
// a shadow, less Hole.
win::HRGN CreateWindowShapeRegion(const TRect& R, bool NoRegion, const TRect& Hole, bool WithShadow);
// Sets that region on the window only when it differs from the window's.
void ApplyWindowShape(win::HWND Wnd, const TRect& R, bool NoRegion, const TRect& Hole, bool WithShadow);
// NativeStyle is set and the theme opens a handle for the class.
bool NativeThemeUsable(bool NativeStyle, TdxThemeClass ThemeClass);
// 1 left, 2 right, 3 middle.
rtl::Integer MouseButtonToCode(gui::TMouseButton Button);
TPoint GetMouseScreenPos();
// The shift state from the keyboard's state, mouse buttons included.
gui::TShiftState GetCurrentShiftState();
bool StringsMatch(const std::string& S1, const std::string& S2, bool CaseSensitive = false);
TRect GetControlLocalRect(gui::TControl* AControl);
// GetScrollBarInfo of user32, looked up at start-up.
void BindGetScrollBarInfo();
bool IsScrollBarInfoAvailable();
bool CallGetScrollBarInfo(win::HWND Wnd, win::LONG ObjectId, win::SCROLLBARINFO& Info);

void InitializecxContainer();
void FinalizecxContainer();
// The popups' part of the unit's start-up and shutdown: the list of shown
// popups, the three hooks and the screen canvas.
void InitializeContainerPopups();
void FinalizeContainerPopups();
// The inner list box's published properties.
void RegisterInnerListBoxProperties();

}  // namespace editors
