// The popup form every drop-down editor opens: a frame in one of the popup
// border styles with an optional client edge and shadow, an optional system
// panel on the edge away from the editor with a close button and a size
// grip, resizing with the mouse by the two sides that meet at the grip, a
// size worked out from the editor's content, and the grip's corner chosen
// from where the popup ended up.
//
// The popup asks its editor (its owner control) through
// TcxEditPopupWindowOwner: the drop-down edit implements it.
//
// The drop-down edit properties describe the popup: its size and how the
// user may change it, where it opens, what opens it, and the drop-down
// button (one of the editor's buttons, drawn as a glyph when it has one).
#pragma once

#include "editors/cxEdit.h"
#include "editors/cxMaskEdit.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"

namespace editors {

enum TcxPopupCloseReason : uint8_t { pcrUnknown, pcrTab, pcrCloseKey, pcrCancel, pcrAccept };
enum TcxPopupGripCorner : uint8_t { pgcTopLeft, pgcTopRight, pgcBottomLeft, pgcBottomRight };

// What an edit popup window needs of the editor that owns it.
class TcxEditPopupWindowOwner {
 public:
  // The rectangle the popup is aligned to, in the editor parent's client
  // coordinates.
  virtual TRect PopupOwnerRect() = 0;
  // The size of what the popup shows, without the popup's frame.
  virtual win::SIZE PopupContentSize() = 0;
  virtual TcxLookAndFeelKind PopupControlLookAndFeelKind() = 0;
  virtual void DeinitPopup() = 0;
  virtual void ClosePopup(TcxPopupCloseReason AReason) = 0;
  // The user resized the popup: its size is kept for the next opening.
  virtual void PopupSizeChangedByUser() = 0;
  // Places the control inside the popup in R (popup client coordinates).
  virtual void PositionPopupContent(const TRect& R) = 0;
  virtual bool PopupFitsToWorkArea() { return true; }
  // A list that is the popup's content fits a new content size to itself
  // (whole rows): false refuses the size.
  virtual bool PopupListIsContent() { return false; }
  virtual bool AllowsPopupListResize(win::SIZE& /*Size*/, rtl::Integer /*MaxHeight*/) { return true; }

 protected:
  ~TcxEditPopupWindowOwner() = default;
};

class TcxCustomEditPopupWindowViewInfo : public TcxContainerViewInfo {
  RTL_DECLARE_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo)
 public:
  TcxEditPopupBorderStyle FrameStyle = epbsSingle;
  bool HasClientEdge = false;
  bool HasCloseButton = false;
  TRect CloseBoxRect;
  TcxLookAndFeelKind CloseBoxPainterKind = lfStandard;
  rtl::Integer CloseBoxThemeState = 0;
  TcxPainterButtonState CloseBoxState = pbsNormal;
  bool Themed = false;
  bool Resizable = false;
  TcxPopupGripCorner GripCorner = pgcBottomRight;
  TRect GripRect;
  TRect GripHitRect;
  TRect InnerBounds;
  rtl::Integer SizingBandWidth = 0;
  rtl::Integer PanelHeight = 0;
  bool HasPanel = false;
  // Set by the last HitTestSizing: -1, 0 or 1 each.
  rtl::Integer SizingDX = 0, SizingDY = 0;

  virtual void CalculateLayout();
  virtual void DrawPopupBorder(TcxCanvas* ACanvas, TRect& R);
  virtual void GetBorderExtents(TRect& R);
  virtual void GetClientExtents(TRect& R) { GetBorderExtents(R); }
  virtual rtl::Integer GetSysPanelHeight();
  virtual bool HitTestSizing(rtl::Integer X, rtl::Integer Y);
  void DrawBackground(TcxCanvas* ACanvas) override;

  rtl::Integer FrameWidth() const;
  rtl::Integer ClientEdgeWidth() const;
  bool GripAtTop() const { return GripCorner == pgcTopLeft || GripCorner == pgcTopRight; }
  bool GripAtLeft() const { return GripCorner == pgcTopLeft || GripCorner == pgcBottomLeft; }

 protected:
  void DrawSizeGrip(TcxCanvas* ACanvas);
  void DrawCloseButton(TcxCanvas* ACanvas);
};

class TcxCustomEditPopupWindow : public TcxCustomPopupWindow {
  RTL_DECLARE_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow)
 public:
  explicit TcxCustomEditPopupWindow(gui::TControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl) {}
  void Dispatch(win::TMessage& Message) override;

  TcxCustomEditPopupWindowViewInfo* ViewInfo() const;
  TcxEditPopupWindowOwner* Editor() const;

  bool AutoSizeToContent() const { return FAutoSizeToContent; }
  void SetAutoSizeToContent(bool Value) { FAutoSizeToContent = Value; }
  TcxEditPopupBorderStyle FrameStyle() const { return ViewInfo()->FrameStyle; }
  void SetFrameStyle(TcxEditPopupBorderStyle Value) { ViewInfo()->FrameStyle = Value; }
  bool HasClientEdge() const { return ViewInfo()->HasClientEdge; }
  void SetHasClientEdge(bool Value) { ViewInfo()->HasClientEdge = Value; }
  bool HasCloseButton() const { return ViewInfo()->HasCloseButton; }
  void SetHasCloseButton(bool Value) { ViewInfo()->HasCloseButton = Value; }
  bool Themed() const { return ViewInfo()->Themed; }
  void SetThemed(bool Value) { ViewInfo()->Themed = Value; }
  bool ShadowShown() const { return ViewInfo()->ShadowShown; }
  void SetShadowShown(bool Value) { ViewInfo()->ShadowShown = Value; }
  bool Resizable() const { return ViewInfo()->Resizable; }
  void SetResizable(bool Value) { ViewInfo()->Resizable = Value; }
  bool HasPanel() const { return ViewInfo()->HasPanel; }
  void SetHasPanel(bool Value) { ViewInfo()->HasPanel = Value; }
  rtl::Integer MinPopupHeight() const { return FMinPopupHeight; }
  void SetMinPopupHeight(rtl::Integer Value) { FMinPopupHeight = Value; }
  rtl::Integer MinPopupWidth() const { return FMinPopupWidth; }
  void SetMinPopupWidth(rtl::Integer Value) { FMinPopupWidth = Value; }
  rtl::Integer PreferredHeight() const { return FPreferredHeight; }
  void SetPreferredHeight(rtl::Integer Value) { FPreferredHeight = Value; }
  rtl::Integer PreferredWidth() const { return FPreferredWidth; }
  void SetPreferredWidth(rtl::Integer Value) { FPreferredWidth = Value; }
  // A sizing drag is under way.
  bool Sizing() const;

  void Popup(gui::TWinControl* AFocusedControl) override;
  bool AdjustToWorkArea() override;
  void CalcPosition(TPoint& P) override;
  void AutoSizeToControls() override;
  void DoClosed() override;
  void DoClosing() override;
  void DoShowed() override;
  void CloseByModalResult() override;
  TcxContainerViewInfoClass ViewInfoClass() override {
    return &cxMakeViewInfo<TcxCustomEditPopupWindowViewInfo>;
  }

  virtual void RecalculateViewInfo();
  virtual void SendCharToFocused(char Ch);
  virtual void GetMinSize(win::SIZE& Size);

 protected:
  void AdjustClientRect(TRect& Rect) override;
  bool CanResize(rtl::Integer& NewWidth, rtl::Integer& NewHeight) override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void Resize() override;

 private:
  void SetCloseBoxState(TcxPainterButtonState Value);
  void UpdateWindowShape();
  void DrawSizingOutline(const TRect& R);
  void MouseLeave();
  void SizingMove(rtl::Integer X, rtl::Integer Y);
  void EndSizing(rtl::Integer X, rtl::Integer Y);

  bool FAutoSizeToContent = false;
  rtl::Integer FMinPopupHeight = 0;
  rtl::Integer FMinPopupWidth = 0;
  rtl::Integer FPreferredHeight = 0;
  rtl::Integer FPreferredWidth = 0;
};

// The popup window's private message: a character typed in the editor for
// the focused control in the popup.
constexpr win::UINT CXM_SENDCHARTOFOCUSED = 0x806B;
// The drop-down edit's private message: its list follows its text.
constexpr win::UINT CXM_SYNCPOPUPSELECTION = 0x806C;

// A popup window class: makes a popup for its editor.
using TcxCustomEditPopupWindowClass = TcxCustomEditPopupWindow* (*)(gui::TControl* AOwnerControl);
template <class T>
TcxCustomEditPopupWindow* cxMakeEditPopupWindow(gui::TControl* AOwnerControl) {
  return rtl::Create<T>(AOwnerControl);
}

// The settings of the drop-down editors.
class TcxCustomDropDownEditProperties : public TcxCustomMaskEditProperties {
  RTL_DECLARE_CLASS(TcxCustomDropDownEditProperties, TcxCustomMaskEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomDropDownEditProperties(rtl::TPersistent* AOwner) : TcxCustomMaskEditProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;

  // The drop-down button's glyph; nil when there is no such button.
  gui::TBitmap* ButtonGlyph();
  void SetButtonGlyph(gui::TBitmap* Value);
  rtl::Integer GlyphButtonIndex() const { return FGlyphButtonIndex; }
  bool ImmediateDropDown() const { return FImmediateDropDown; }
  void SetImmediateDropDown(bool Value) { FImmediateDropDown = Value; }
  bool ImmediatePopup() const { return FImmediatePopup; }
  void SetImmediatePopup(bool Value) { FImmediatePopup = Value; }
  bool ArrowPressedWhileDropped() const { return FArrowPressedWhileDropped; }
  void SetArrowPressedWhileDropped(bool Value);
  bool PopupAutoSize() const { return FPopupAutoSize; }
  void SetPopupAutoSize(bool Value) { FPopupAutoSize = Value; }
  bool PopupClientEdge() const { return FPopupClientEdge; }
  void SetPopupClientEdge(bool Value);
  // 0 beside the editor, 1 above or below it.
  rtl::Byte OpenDirection() const { return FOpenDirection; }
  void SetOpenDirection(rtl::Byte Value) { FOpenDirection = Value; }
  // 0 left, 1 centre, 2 right.
  rtl::Byte OpenAlignHorz() const { return FOpenAlignHorz; }
  void SetOpenAlignHorz(rtl::Byte Value) { FOpenAlignHorz = Value; }
  // 0 top, 1 centre, 2 bottom.
  rtl::Byte OpenAlignVert() const { return FOpenAlignVert; }
  void SetOpenAlignVert(rtl::Byte Value) { FOpenAlignVert = Value; }
  // The published view of OpenAlignHorz.
  gui::TAlignment PopupAlignment() const;
  void SetPopupAlignment(gui::TAlignment Value);
  // Never below PopupMinHeight.
  rtl::Integer PopupHeight() const { return FPopupHeight; }
  void SetPopupHeight(rtl::Integer Value);
  rtl::Integer PopupMinHeight() const { return FPopupMinHeight; }
  void SetPopupMinHeight(rtl::Integer Value);
  rtl::Integer PopupMinWidth() const { return FPopupMinWidth; }
  void SetPopupMinWidth(rtl::Integer Value);
  bool PopupSizeable() const { return FPopupSizeable; }
  void SetPopupSizeable(bool Value);
  bool PopupSysPanelStyle() const { return FPopupSysPanelStyle; }
  void SetPopupSysPanelStyle(bool Value);
  // 0 means no preferred width; a positive width is never below
  // PopupMinWidth.
  rtl::Integer PopupWidth() const { return FPopupWidth; }
  void SetPopupWidth(rtl::Integer Value);
  bool PostPopupValueOnTab() const { return FPostPopupValueOnTab; }
  void SetPostPopupValueOnTab(bool Value) { FPostPopupValueOnTab = Value; }

  gui::TCloseQueryEvent OnCloseQuery;
  rtl::TNotifyEvent OnCloseUp;
  rtl::TNotifyEvent OnFinalizePopup;
  rtl::TNotifyEvent OnInitPopup;
  rtl::TNotifyEvent OnPopup;

  // The drop-down button is drawn as a glyph exactly when its glyph is
  // usable; then the change is reported.
  void Changed() override;

  // The properties' own, in their order.
  // Whether the list of lookup items is what the popup shows.
  virtual bool ListIsPopupContent() { return true; }
  virtual rtl::Integer GetGlyphButtonIndex() { return 0; }
  // A click into the text area opens the popup.
  virtual bool DropsDownOnClick() { return false; }
  // The value is posted after the popup closed, for every reason, rather
  // than while it closes for the accepting ones.
  virtual bool PostsAfterClose() { return false; }
  virtual TcxCustomEditPopupWindowClass GetPopupWindowClass() {
    return &cxMakeEditPopupWindow<TcxCustomEditPopupWindow>;
  }
  virtual bool FitsPopupToWorkArea() { return true; }
  virtual bool PopupTakesFocus() { return false; }

 protected:
  void Construct() override;

 private:
  TcxEditButton* GlyphButton() const;
  void UpdateGlyphKind(TcxEditButton* AButton);

  rtl::Integer FGlyphButtonIndex = 0;
  bool FImmediateDropDown = true;
  bool FImmediatePopup = false;
  bool FChanging = false;
  bool FArrowPressedWhileDropped = false;
  bool FPopupAutoSize = true;
  bool FPopupClientEdge = false;
  rtl::Byte FOpenDirection = 1;
  rtl::Integer FPopupHeight = 0;
  rtl::Byte FOpenAlignHorz = 0;
  rtl::Integer FPopupMinHeight = 0;
  rtl::Integer FPopupMinWidth = 0;
  bool FPopupSizeable = false;
  bool FPopupSysPanelStyle = false;
  rtl::Byte FOpenAlignVert = 2;
  rtl::Integer FPopupWidth = 0;
  bool FPostPopupValueOnTab = false;
};

// The filter helper of the drop-down family: its editors keep their
// buttons.
class TcxFilterDropDownEditHelper : public TcxFilterMaskEditHelper {
  RTL_DECLARE_CLASS(TcxFilterDropDownEditHelper, TcxFilterMaskEditHelper)
 public:
  bool HasButtons() const override { return true; }
};

// The popup edit's popup: its frame is drawn a little differently.
class TcxPopupEditPopupWindowViewInfo : public TcxCustomEditPopupWindowViewInfo {
  RTL_DECLARE_CLASS(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo)
 public:
  void DrawPopupBorder(TcxCanvas* ACanvas, TRect& R) override;
};

class TcxPopupEditPopupWindow : public TcxCustomEditPopupWindow {
  RTL_DECLARE_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow)
 public:
  explicit TcxPopupEditPopupWindow(gui::TControl* AOwnerControl) : TcxCustomEditPopupWindow(AOwnerControl) {}
  TcxContainerViewInfoClass ViewInfoClass() override { return &cxMakeViewInfo<TcxPopupEditPopupWindowViewInfo>; }
  void Popup(gui::TWinControl* AFocusedControl) override;
};

// The settings of the popup edit: the control its popup shows, not owned
// and forgotten when it is freed.
class TcxCustomPopupEditProperties : public TcxCustomDropDownEditProperties {
  RTL_DECLARE_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomPopupEditProperties(rtl::TPersistent* AOwner) : TcxCustomDropDownEditProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;

  gui::TControl* PopupControl() const { return FPopupControl; }
  void SetPopupControl(gui::TControl* Value);

  void FreeNotification(rtl::TComponent* AComponent) override;
  bool ListIsPopupContent() override { return false; }
  TcxCustomEditPopupWindowClass GetPopupWindowClass() override {
    return &cxMakeEditPopupWindow<TcxPopupEditPopupWindow>;
  }
  bool PopupTakesFocus() override { return true; }

 protected:
  void Construct() override;

 private:
  gui::TControl* FPopupControl = nullptr;
};

// The published popup edit properties.
class TcxPopupEditProperties : public TcxCustomPopupEditProperties {
  RTL_DECLARE_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  using TcxCustomPopupEditProperties::TcxCustomPopupEditProperties;

 protected:
  void Construct() override;
};

// ---------------------------------------------------------------- combo box

// How the combo box's text and list go together.
enum TcxEditDropDownListStyle : uint8_t { lsEditFixedList, lsEditList, lsFixedList };
const rtl::TTypeInfo* TypeInfoOf(TcxEditDropDownListStyle);

class TcxCustomComboBox;
class TcxComboBoxPopupWindow;

// Draws an item of a combo box's list, or its selected item in the editor
// itself (a nil control when painted without one).
using TcxEditDrawItemEvent = rtl::TMethod<TcxCustomComboBox*, TcxCanvas*, rtl::Integer, const TRect&,
                                          gui::TOwnerDrawState>;

// The combo box's settings: its items (the lookup items) and how they are
// listed.
class TcxCustomComboBoxProperties : public TcxCustomDropDownEditProperties {
  RTL_DECLARE_CLASS(TcxCustomComboBoxProperties, TcxCustomDropDownEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomComboBoxProperties(rtl::TPersistent* AOwner) : TcxCustomDropDownEditProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;

  rtl::TStrings* Items() const { return LookupItems(); }
  TcxEditDropDownListStyle DropDownListStyle() const { return FDropDownListStyle; }
  void SetDropDownListStyle(TcxEditDropDownListStyle Value);
  // Below 1 ignored.
  rtl::Integer DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(rtl::Integer Value);
  // 0: from the font.
  rtl::Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(rtl::Integer Value);
  bool Revertable() const { return FRevertable; }
  void SetRevertable(bool Value) { FRevertable = Value; }
  // The published views of the popup's settings; DropDownAutoWidth
  // changes without a notification.
  bool DropDownAutoWidth() const { return PopupAutoSize(); }
  void SetDropDownAutoWidth(bool Value) { SetPopupAutoSize(Value); }
  bool DropDownSizeable() const { return PopupSizeable(); }
  void SetDropDownSizeable(bool Value) { SetPopupSizeable(Value); }
  rtl::Integer DropDownWidth() const { return PopupWidth(); }
  void SetDropDownWidth(rtl::Integer Value) { SetPopupWidth(Value); }
  bool Sorted() const;
  void SetSorted(bool Value);

  TcxEditDrawItemEvent OnDrawItem;
  gui::TMeasureItemEvent OnMeasureItem;

  // Free text, free text with a list, or list values only.
  rtl::Integer EditingMode() const override;
  bool DropsDownOnClick() override { return FDropDownListStyle == lsFixedList; }
  rtl::Integer GetListPageSize() override { return FDropDownRows; }
  TcxTextEditLookupDataClass GetLookupDataClass() override;
  bool UsesLookupData() override { return true; }
  TcxCustomEditPopupWindowClass GetPopupWindowClass() override;

 private:
  TcxEditDropDownListStyle FDropDownListStyle = lsEditList;
  rtl::Integer FDropDownRows = 8;
  rtl::Integer FItemHeight = 0;
  bool FRevertable = false;
};

class TcxComboBoxProperties : public TcxCustomComboBoxProperties {
  RTL_DECLARE_CLASS(TcxComboBoxProperties, TcxCustomComboBoxProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  using TcxCustomComboBoxProperties::TcxCustomComboBoxProperties;
};

// Sets a combo box up for a filter value: a plain list of its items. Until
// the combo box control exists, the editor's item is the place of its
// value's text among the items.
class TcxFilterComboBoxHelper : public TcxFilterDropDownEditHelper {
  RTL_DECLARE_CLASS(TcxFilterComboBoxHelper, TcxFilterDropDownEditHelper)
 public:
  // A combo box.
  const rtl::TClassInfo* GetFilterEditClass() const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
  // The filter editor's item (-1: none) and setting it.
  static rtl::Integer ItemIndexOf(TcxCustomEdit* AEdit);
  static void SetItemIndexOf(TcxCustomEdit* AEdit, rtl::Integer AIndex);
  // AProperties as a combo box's with its items cleared, fixed to the
  // list, without a defaults provider and without events.
  void PrepareFixedList(TcxCustomEditProperties* AProperties) const;
};

// What an in-place drop-down editor keeps between activations: the size
// the user gave its popup.
class TcxCustomDropDownEditData : public TcxCustomEditData {
  RTL_DECLARE_CLASS(TcxCustomDropDownEditData, TcxCustomEditData)
 public:
  using TcxCustomEditData::TcxCustomEditData;
  bool SizeKept = false;
  rtl::Integer Width = 0, Height = 0;
};

class TcxCustomDropDownEdit;

// The drop-down editors' edit window: like its editor, it shows no hint
// while the popup is open.
class TcxCustomDropDownInnerEdit : public TcxCustomInnerTextEdit {
  RTL_DECLARE_CLASS(TcxCustomDropDownInnerEdit, TcxCustomInnerTextEdit)
 public:
  explicit TcxCustomDropDownInnerEdit(rtl::TComponent* AOwner) : TcxCustomInnerTextEdit(AOwner) {}
  void Dispatch(win::TMessage& Message) override;
};

// The look and feel of the control inside the popup: the editor's.
class TcxEditPopupControlLookAndFeel : public TcxLookAndFeel {
  RTL_DECLARE_CLASS(TcxEditPopupControlLookAndFeel, TcxLookAndFeel)
 public:
  explicit TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* AEdit);
  // Tells the listeners when the editor's look changed.
  void Refresh();

 protected:
  TcxLookAndFeelKind EffectiveKind() const override;
  bool EffectiveNativeStyle() const override;

 private:
  TcxCustomDropDownEdit* FEdit;
};

// Draws the drop-down button pressed while the popup is open.
class TcxCustomDropDownEditViewData : public TcxCustomTextEditViewData {
  RTL_DECLARE_CLASS(TcxCustomDropDownEditViewData, TcxCustomTextEditViewData)
 public:
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  bool DroppedDown = false;
  bool HotAndPopup = false;
  // The whole text is highlighted in a list-only editor that is focused
  // with its popup closed.
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  bool CanPressButton(TcxCustomEditViewInfo* AViewInfo, rtl::Integer AIndex) override;
  bool IsButtonPressed(TcxCustomEditViewInfo* AViewInfo, rtl::Integer AIndex) override;
};

// The framework of the editors with a drop-down button that opens a popup
// beside them: the open and close cycle with its reasons and events, the
// keys and clicks that open and close it, and the size the user gave it.
class TcxCustomDropDownEdit : public TcxCustomMaskEdit, public TcxEditPopupWindowOwner {
  RTL_DECLARE_CLASS(TcxCustomDropDownEdit, TcxCustomMaskEdit)
 public:
  using TcxCustomMaskEdit::TcxCustomMaskEdit;

  TcxCustomDropDownEditProperties* ActiveProperties() {
    return static_cast<TcxCustomDropDownEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomDropDownEditProperties* Properties() const {
    return static_cast<TcxCustomDropDownEditProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomEditPopupWindow* PopupWindow() const { return FPopupWindow; }
  TcxEditPopupControlLookAndFeel* PopupControlsLookAndFeel() const { return FPopupControlLookAndFeel; }
  bool DroppedDown();
  void SetDroppedDown(bool Value);
  TcxPopupCloseReason ClosingReason() const { return FClosingReason; }
  void SetClosingReason(TcxPopupCloseReason Value) { FClosingReason = Value; }
  bool HotAndPopup() const { return FHotAndPopup; }
  bool SizeKept() const { return FSizeKept; }

  // TcxEditPopupWindowOwner
  TRect PopupOwnerRect() override;
  win::SIZE PopupContentSize() override;
  TcxLookAndFeelKind PopupControlLookAndFeelKind() override { return FPopupControlLookAndFeel->Kind(); }
  void DeinitPopup() override;
  void ClosePopup(TcxPopupCloseReason AReason) override { CloseUp(AReason); }
  void PopupSizeChangedByUser() override { FResizedInPopup = true; FSizeKept = true; }
  bool PopupFitsToWorkArea() override { return ActiveProperties()->FitsPopupToWorkArea(); }
  bool PopupListIsContent() override;
  bool AllowsPopupListResize(win::SIZE& Size, rtl::Integer MaxHeight) override;

  // The editor's own, in their order.
  virtual bool CanDropDown() { return false; }
  virtual void CloseUp(TcxPopupCloseReason AReason);
  virtual void CreatePopupWindow();
  virtual void DoCloseUp();
  virtual void InitPopup();
  virtual void DoPopup();
  virtual void DropDown();
  virtual gui::TWinControl* GetPopupFocusedControl();
  virtual void GetPopupContentSize(win::SIZE& ASize) { ASize = {0, 0}; }
  virtual void AttachPopupContent();
  virtual void SetupPopupWindow();
  virtual void PopupLookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {}
  void PositionPopupContent(const TRect& R) override;
  virtual void PositionPopup();
  // The list follows the editor's text while the popup is open.
  void SyncPopupSelection();

  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomDropDownEditProperties::StaticPropertiesClass();
  }
  TcxCustomEditDataClass GetEditDataClass() override;
  // The button and popup values of the style are the family's own: streamed.
  TcxContainerStyleValues HiddenStyleValues() override { return {}; }
  bool InnerControlWantsAllKeys() override { return DroppedDown(); }
  bool IsFocusedTest() override;
  TcxCustomEditViewData* CreateViewData() override;
  bool RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift, bool AIsMouseEvent) override;
  void DoButtonDown(rtl::Integer AIndex) override;
  void DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void DoEditKeyPress(char& Key) override;
  void BeforeTabNavigation(gui::TShiftState Shift) override;
  bool ForwardsActivationKey(char Key) override;
  void ActivateByKey(char Key, TcxCustomEditData*& AEditData) override;
  void PasteFromClipboard() override;
  bool IsClickKey(rtl::Word Key, gui::TShiftState Shift) override;
  void Activate(TcxCustomEditData*& AEditData) override;
  void ActivateByMouse(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y, TcxCustomEditData*& AEditData) override;
  void EditDataCleared() override;
  bool Deactivate() override;
  void PropertiesChanged(rtl::TObject* Sender) override;
  void ContainerStyleChanged(rtl::TObject* Sender) override;
  void FocusChanged() override;
  void Dispatch(win::TMessage& Message) override;
  // In place with the popup closed, only the mouse wheel (AKind 1) moves
  // through the items.
  bool LookupKeysEnabled(rtl::Integer AKind) override;
  bool DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) override;

 protected:
  void Initialize() override;
  void Destruct() override;
  rtl::TComponent* MakeInnerEdit() override;
  void CreateHandle() override;
  void DestroyWnd() override;
  void DoExit() override;
  void DoStartDock(gui::TDragDockObject*& DragObject) override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;

 protected:
  // The popup's closed and shown handlers.
  virtual void PopupClosed(rtl::TObject* Sender);
  virtual void PopupShowed(rtl::TObject* Sender);

 private:
  void PopupCloseQuery(rtl::TObject* Sender, bool& CanClose);
  void NothingHandler(rtl::TObject*) {}
  void CancelPendingOpening();
  void UpdateHotAndPopup();

  TcxCustomEditPopupWindow* FPopupWindow = nullptr;
  TcxEditPopupControlLookAndFeel* FPopupControlLookAndFeel = nullptr;
  TcxPopupCloseReason FClosingReason = pcrUnknown;
  bool FPopupInitialized = false;
  bool FActivatingByMouse = false;
  bool FHotAndPopup = false;
  bool FSizeKept = false;
  bool FResizedInPopup = false;
};

// The popup edit: its popup shows a control of the application, taken
// from where it lives while the popup is open and given back after.
class TcxCustomPopupEdit : public TcxCustomDropDownEdit {
  RTL_DECLARE_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit)
 public:
  using TcxCustomDropDownEdit::TcxCustomDropDownEdit;

  TcxCustomPopupEditProperties* ActiveProperties() {
    return static_cast<TcxCustomPopupEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomPopupEditProperties* Properties() const {
    return static_cast<TcxCustomPopupEditProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomPopupEditProperties::StaticPropertiesClass();
  }
  bool CanDropDown() override { return ActiveProperties()->PopupControl() != nullptr; }
  void InitPopup() override;
  gui::TWinControl* GetPopupFocusedControl() override;
  void GetPopupContentSize(win::SIZE& ASize) override;
  void PositionPopupContent(const TRect& R) override;
  void PositionPopup() override;
  void PopupClosed(rtl::TObject* Sender) override;

  // Closes the popup from inside its control, without committing.
  virtual void ClosePopupWith(rtl::TObject* Sender, TcxPopupCloseReason AReason);
  virtual void RestorePopupControl();
  virtual void SavePopupControlState();

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void SavedParentFreed(rtl::TComponent* AComponent);
  // Takes over the saved state of another popup edit whose popup holds
  // Control; false when none does.
  bool TakePopupControlState(gui::TControl* Control);
  // Lets go of the saved control without giving it back.
  void ForgetPopupControl();

  // The control whose state is saved, the one in the popup.
  gui::TControl* FSavedControl = nullptr;
  gui::TAlign FSavedAlign = gui::alNone;
  gui::TFormBorderStyle FSavedBorderStyle = gui::bsNone;
  TRect FSavedBounds;
  gui::TWinControl* FSavedParent = nullptr;
  bool FSavedVisible = false;
  // Whether a state is saved: the control is in the popup.
  bool FStateSaved = false;
  // Watches the saved control and its parent, which may be freed while the
  // popup shows.
  TcxFreeNotificator* FParentNotificator = nullptr;
};

class TcxPopupEdit : public TcxCustomPopupEdit {
  RTL_DECLARE_CLASS(TcxPopupEdit, TcxCustomPopupEdit)
 public:
  using TcxCustomPopupEdit::TcxCustomPopupEdit;
  TcxPopupEditProperties* Properties() const {
    return static_cast<TcxPopupEditProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxPopupEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxPopupEditProperties* ActiveProperties() {
    return static_cast<TcxPopupEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxPopupEditProperties::StaticPropertiesClass(); }
};

// ---------------------------------------------------------- combo box control

// The combo box's popup: as wide as the editor at least, as high as the
// list's rows, or the size the user gave it.
class TcxComboBoxPopupWindow : public TcxCustomEditPopupWindow {
  RTL_DECLARE_CLASS(TcxComboBoxPopupWindow, TcxCustomEditPopupWindow)
 public:
  explicit TcxComboBoxPopupWindow(gui::TControl* AOwnerControl) : TcxCustomEditPopupWindow(AOwnerControl) {}
  void AutoSizeToControls() override;
};

// The combo box's list: rows measured and drawn by the combo box's events
// when it has them, and a mouse move ignored after the selection moved
// under a still cursor.
class TcxCustomComboBoxListBox : public TcxCustomEditListBox {
  RTL_DECLARE_CLASS(TcxCustomComboBoxListBox, TcxCustomEditListBox)
 public:
  explicit TcxCustomComboBoxListBox(rtl::TComponent* AOwner) : TcxCustomEditListBox(AOwner) {}
  using TcxCustomEditListBox::GetItemHeight;
  // The combo box served, or nil.
  TcxCustomComboBox* ComboBox();
  bool CustomDrawItem(rtl::Integer AIndex, const TRect& ARect, gui::TOwnerDrawState AState) override;
  void GetItemText(rtl::Integer AIndex, std::string& AText) override;
  void AfterAttach() override;
  // The sum of the first ARowCount rows' heights.
  rtl::Integer GetHeight(rtl::Integer ARowCount) override;
  // A row's height; -1 asks for the height of a row in general.
  virtual rtl::Integer GetItemHeight(rtl::Integer /*AIndex*/) { return GetItemHeight(); }
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;

 protected:
  void Construct() override;
  void MeasureItem(rtl::Integer Index, rtl::Integer& Height) override;
};

class TcxComboBoxListBox : public TcxCustomComboBoxListBox {
  RTL_DECLARE_CLASS(TcxComboBoxListBox, TcxCustomComboBoxListBox)
 public:
  explicit TcxComboBoxListBox(rtl::TComponent* AOwner) : TcxCustomComboBoxListBox(AOwner) {}
  using TcxCustomComboBoxListBox::GetItemHeight;
  // ItemHeight when set, else the font's; OnMeasureItem may change a row's.
  rtl::Integer GetItemHeight(rtl::Integer AIndex) override;
  void AfterAttach() override;
  void SetItemIndex(rtl::Integer Value) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void Dispatch(win::TMessage& Message) override;

 protected:
  // In an open popup the corner between both bars is painted again.
  void Resize() override;
  void MeasureItem(rtl::Integer Index, rtl::Integer& Height) override;

 private:
  // Each row's height from OnMeasureItem, given to the window.
  void MeasureRows();
};

// The combo box's lookup: its list sized by rows and the widest item, and
// fitted to whole rows while the user resizes the popup.
class TcxComboBoxLookupData : public TcxCustomTextEditLookupData {
  RTL_DECLARE_CLASS(TcxComboBoxLookupData, TcxCustomTextEditLookupData)
 public:
  explicit TcxComboBoxLookupData(rtl::TComponent* AOwner) : TcxCustomTextEditLookupData(AOwner) {}
  using TcxCustomTextEditLookupData::AllowsListResize;
  using TcxCustomTextEditLookupData::PreferredListSize;
  TcxCustomEditListBoxClass GetListClass() override { return &TcxComboBoxListBox::StaticClass(); }
  bool AllowsListResize(win::SIZE& ASize, rtl::Integer AMaxHeight) override;
  void PreferredListSize(rtl::Integer AMaxHeight, rtl::Integer AMaxWidth, win::SIZE& ASize) override;
  void AttachList(gui::TWinControl* AParent) override;

 private:
  TcxCustomComboBoxListBox* ComboList() const;
};

// The item a fixed-list combo box draws itself (-1: none).
class TcxCustomComboBoxViewInfo : public TcxCustomTextEditViewInfo {
  RTL_DECLARE_CLASS(TcxCustomComboBoxViewInfo, TcxCustomTextEditViewInfo)
 public:
  rtl::Integer ItemIndex = -1;
  virtual void DrawComboItem(TcxCanvas* ACanvas, const TRect& R);
};

class TcxCustomComboBoxViewData : public TcxCustomDropDownEditViewData {
  RTL_DECLARE_CLASS(TcxCustomComboBoxViewData, TcxCustomDropDownEditViewData)
 public:
  using TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDrawValue(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  bool HasNativeLook() override { return true; }
};

// The combo box's edit window: a click in it is no click of the combo box,
// which clicks when its item changes.
class TcxCustomComboBoxInnerEdit : public TcxCustomDropDownInnerEdit {
  RTL_DECLARE_CLASS(TcxCustomComboBoxInnerEdit, TcxCustomDropDownInnerEdit)
 public:
  using TcxCustomDropDownInnerEdit::TcxCustomDropDownInnerEdit;
  void Dispatch(win::TMessage& Message) override;
};

// The drop-down edit whose popup lists its items.
class TcxCustomComboBox : public TcxCustomDropDownEdit {
  RTL_DECLARE_CLASS(TcxCustomComboBox, TcxCustomDropDownEdit)
 public:
  using TcxCustomDropDownEdit::TcxCustomDropDownEdit;

  TcxCustomComboBoxProperties* ActiveProperties() {
    return static_cast<TcxCustomComboBoxProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomComboBoxProperties* Properties() const {
    return static_cast<TcxCustomComboBoxProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomComboBoxProperties::StaticPropertiesClass();
  }
  rtl::Integer ItemIndex() { return GetItemIndex(); }
  void SetItemIndexProp(rtl::Integer Value) { SetItemIndex(Value); }
  // The list ignores the next mouse move.
  bool PopupMouseMoveLocked() const { return FPopupMouseMoveLock; }
  void SetPopupMouseMoveLocked(bool Value) { FPopupMouseMoveLock = Value; }
  // The owner-draw events of the own properties, then the repository's.
  bool HasDrawItemHandler();
  void FireDrawItem(TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& ARect, gui::TOwnerDrawState AState);
  bool HasMeasureItemHandler();
  void FireMeasureItem(rtl::Integer AIndex, rtl::Integer& AHeight);

  void Activate(TcxCustomEditData*& AEditData) override;
  bool CanDropDown() override;
  void GetPopupContentSize(win::SIZE& ASize) override;
  void SetupPopupWindow() override;
  void InnerEditChanged(rtl::TObject* Sender) override;
  // A value set by the program moves the current item with it.
  void SynchronizeDisplayValue() override;
  void DblClick() override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void Dispatch(win::TMessage& Message) override;

 protected:
  void Initialize() override;
  rtl::TComponent* MakeInnerEdit() override;
  void PopupShowed(rtl::TObject* Sender) override;

 private:
  // The list follows the editor's text.
  bool ListFollowsText();

  bool FPopupMouseMoveLock = false;
};

class TcxComboBox : public TcxCustomComboBox {
  RTL_DECLARE_CLASS(TcxComboBox, TcxCustomComboBox)
 public:
  using TcxCustomComboBox::TcxCustomComboBox;
  TcxComboBoxProperties* Properties() const {
    return static_cast<TcxComboBoxProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxComboBoxProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxComboBoxProperties* ActiveProperties() {
    return static_cast<TcxComboBoxProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxComboBoxProperties::StaticPropertiesClass(); }
};

void InitializecxDropDownEdit();
void FinalizecxDropDownEdit();

}  // namespace editors
