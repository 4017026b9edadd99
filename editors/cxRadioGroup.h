// The editor suite's stand-alone radio button: the framework's radio button
// (sibling exclusion, click suppression while it takes the focus) made
// owner-drawn, its glyph drawn by the look-and-feel painter, with hot
// tracking, a transparent mode that paints the parent's image under it, a
// themed parent background under native style, and a popup menu of either
// kind.
#pragma once

#include "editors/cxDropDownEdit.h"
#include "editors/cxGroupBox.h"
#include "editors/foundation/cxControls.h"
#include "platform/framework/StdCtrls.h"

namespace editors {

// The glyph size of the themed painter under usable native style, else of
// the shared glyphs (never the look and feel's own painter).
void GetRadioButtonGlyphSize(bool NativeStyle, win::SIZE& Size);

class TcxRadioButton : public gui::TRadioButton, public IcxLookAndFeelHost, public IcxMouseTrackingCaller {
  RTL_DECLARE_CLASS(TcxRadioButton, gui::TRadioButton)
 public:
  explicit TcxRadioButton(rtl::TComponent* AOwner) : gui::TRadioButton(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  void Dispatch(win::TMessage& Message) override;
  // The whole client area, without erasing.
  void Invalidate() override;
  // Never at design time.
  bool Focused() const;

  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { FLookAndFeel->Assign(Value); }
  // A framework popup menu or one of the suite's; anything else is nil.
  rtl::TComponent* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(rtl::TComponent* Value);
  // Shows the parent's image around the glyph and caption.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // The canvas the button paints on.
  TcxCanvas* ButtonCanvas() const { return FCanvas; }
  // Where the glyph was drawn last.
  const TRect& GlyphRect() const { return FGlyphRect; }
  // 0 disabled, 1 hot, 2 normal, 3 pressed.
  uint8_t ButtonState() const { return FButtonState; }
  // The item's place, set by a radio group for its buttons.
  rtl::Integer Column() const { return FColumn; }
  void SetColumn(rtl::Integer Value) { FColumn = Value; }
  rtl::Integer Row() const { return FRow; }
  void SetRow(rtl::Integer Value) { FRow = Value; }

  // IcxLookAndFeelHost
  TcxLookAndFeel* GetLookAndFeel() override { return FLookAndFeel; }
  // IcxMouseTrackingCaller: the mouse has gone.
  void MouseLeave() override { MouseLeave(nullptr); }

 protected:
  void Construct() override;
  void Destruct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void CreateHandle() override;
  void CreateParams(gui::TCreateParams& Params) override;
  void DoEnter() override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;

  virtual void AdjustCaptionRect(TRect& R, bool IsNative);
  virtual bool DoShowPopupMenu(rtl::TComponent* AMenu, rtl::Integer X, rtl::Integer Y);
  virtual void DrawBackground();
  virtual bool IsInPlaceMode();
  virtual bool IsNativeBackground();
  virtual bool IsNativeStyle();
  virtual bool IsTransparent();
  virtual bool IsTransparentBackground();
  virtual void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues);
  virtual void Paint();
  virtual void UpdateButtonState(rtl::Integer AButton, gui::TShiftState AShift, const TPoint& P);
  virtual void EnabledChanged();
  virtual void MouseEnter(gui::TControl* AControl);
  virtual void MouseLeave(gui::TControl* AControl);

 private:
  bool IsDesigning() const { return ComponentState().Contains(rtl::csDesigning); }
  void DrawItem(const win::DRAWITEMSTRUCT& DrawItemStruct);
  void DrawCaption(bool IsNative);
  void RefreshButtonState();
  void SetButtonState(uint8_t Value);
  void WMContextMenu(gui::TWMContextMenu& Message);

  TRect FGlyphRect;
  gui::TControlCanvas* FControlCanvas = nullptr;
  TcxCanvas* FCanvas = nullptr;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  rtl::TComponent* FPopupMenu = nullptr;
  uint8_t FButtonState = 2;
  bool FTransparent = false;
  rtl::Integer FColumn = 0, FRow = 0;
};

// ------------------------------------------------------------- radio group

// An item of a radio group: its value (Null: the caption stands for it).
class TcxRadioGroupItem : public TcxButtonGroupItem {
  RTL_DECLARE_CLASS(TcxRadioGroupItem, TcxButtonGroupItem)
 public:
  explicit TcxRadioGroupItem(rtl::TCollection* Collection) : TcxButtonGroupItem(Collection) {}
  void Assign(rtl::TPersistent* Source) override;
  const rtl::Variant& Value() const { return FValue; }
  void SetValue(const rtl::Variant& Value);
  bool IsValueStored() const { return !FValue.IsNull(); }

 protected:
  void Construct() override;

 private:
  rtl::Variant FValue;
};

class TcxRadioGroupItems : public TcxButtonGroupItems {
  RTL_DECLARE_CLASS(TcxRadioGroupItems, TcxButtonGroupItems)
 public:
  using TcxButtonGroupItems::TcxButtonGroupItems;
  TcxRadioGroupItem* Items(rtl::Integer Index) const {
    return static_cast<TcxRadioGroupItem*>(rtl::TCollection::Items(Index));
  }
  TcxRadioGroupItem* Add() { return static_cast<TcxRadioGroupItem*>(rtl::TCollection::Add()); }
};

class TcxCustomRadioGroupProperties : public TcxCustomButtonGroupProperties {
  RTL_DECLARE_CLASS(TcxCustomRadioGroupProperties, TcxCustomButtonGroupProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  explicit TcxCustomRadioGroupProperties(rtl::TPersistent* AOwner) : TcxCustomButtonGroupProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;
  TcxRadioGroupItems* Items() const { return static_cast<TcxRadioGroupItems*>(TcxCustomButtonGroupProperties::Items()); }
  void SetItems(TcxRadioGroupItems* Value) { Items()->Assign(Value); }
  const std::string& DefaultCaption() const { return FDefaultCaption; }
  void SetDefaultCaption(const std::string& Value);
  bool IsDefaultCaptionStored() const;
  const rtl::Variant& DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const rtl::Variant& Value);
  bool IsDefaultValueStored() const { return !FDefaultValue.IsNull(); }

  // The first item whose value equals AValue, or, for an item without a
  // value, whose caption is AValue's text (case-sensitively); -1 for none.
  rtl::Integer GetItemIndexByValue(const rtl::Variant& AValue);

  bool IsChangeEventSeparate() override { return true; }
  bool ComparesEditValues() override { return true; }
  bool CompareDisplayValues(const rtl::Variant& AEditValue1, const rtl::Variant& AEditValue2) override;
  void GetDisplayTextW(const rtl::Variant& AEditValue, bool AFlag1, std::string& AText, bool AFlag2) override;
  rtl::Integer GetSpecialFeatures() override { return inherited::GetSpecialFeatures() | 0x210; }
  bool CanResetEditValue() override { return true; }
  void PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue, bool AEditFocused) override;
  TcxButtonGroupItems* CreateItems() override;
  // The columns asked for, at most one per item, at least one.
  rtl::Integer GetColumnCount() override;

 protected:
  void Construct() override;

 private:
  std::string FDefaultCaption;
  rtl::Variant FDefaultValue;
};

class TcxRadioGroupProperties : public TcxCustomRadioGroupProperties {
  RTL_DECLARE_CLASS(TcxRadioGroupProperties, TcxCustomRadioGroupProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  using TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties;
};

class TcxCustomRadioGroupViewInfo : public TcxButtonGroupViewInfo {
  RTL_DECLARE_CLASS(TcxCustomRadioGroupViewInfo, TcxButtonGroupViewInfo)
 public:
  TcxCustomRadioGroupViewInfo();
  rtl::Integer ItemIndex = -1;  // the item drawn checked

  void DrawButtonCaption(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButton, const TRect& AGlyphRect) override;
  void DrawButtonGlyph(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButton, const TRect& AGlyphRect) override;
  bool IsButtonGlyphTransparent(TcxGroupBoxButtonViewInfo* AButton) override;
};

class TcxCustomRadioGroupViewData : public TcxButtonGroupViewData {
  RTL_DECLARE_CLASS(TcxCustomRadioGroupViewData, TcxButtonGroupViewData)
 public:
  using TcxButtonGroupViewData::TcxButtonGroupViewData;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDrawValue(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  void GetButtonMetrics(bool AWidthGiven, TcxCanvas* ACanvas, TcxButtonGroupMetrics& AMetrics) override;
  void CalculateButtonNativeState(TcxCustomEditViewInfo* AViewInfo, TcxGroupBoxButtonViewInfo* AButton) override;
};

class TcxCustomRadioGroup;

// The child control of a radio group's item: an inner control of the
// group, whose focus, keys, actions and unhandled messages are the group's.
class TcxCustomRadioGroupButton : public TcxRadioButton, public IcxContainerInnerControl {
  RTL_DECLARE_CLASS(TcxCustomRadioGroupButton, TcxRadioButton)
 public:
  explicit TcxCustomRadioGroupButton(rtl::TComponent* AOwner) : TcxRadioButton(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  TcxCustomRadioGroup* RadioGroup() const;
  void EnableClicks() { SetClicksDisabled(false); }
  void Click() override;
  bool CanFocus() override;
  bool ExecuteAction(gui::TBasicAction* Action) override;
  bool UpdateAction(gui::TBasicAction* Action) override;
  void WndProc(win::TMessage& Message) override;
  void Dispatch(win::TMessage& Message) override;
  void DefaultHandler(win::TMessage& Message) override;

  // IcxContainerInnerControl
  gui::TWinControl* GetControl() override { return this; }
  TcxContainer* GetControlContainer() override;

 protected:
  void Construct() override;
  void Destruct() override;
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(char& Key) override;
  void DrawBackground() override;
  bool IsInPlaceMode() override;
  bool IsNativeBackground() override;
  bool IsNativeStyle() override;
  bool IsTransparent() override;
  bool IsTransparentBackground() override;

 private:
  // The group's view info paints the background (in place, custom drawn).
  bool GroupDrawsBackground();
  void CNCommand(win::TMessage& Message);
  void WMFocusMessage(win::TMessage& Message);
  bool FInCommand = false;
};

// Radio buttons in columns; the value is the checked item's.
class TcxCustomRadioGroup : public TcxCustomButtonGroup {
  RTL_DECLARE_CLASS(TcxCustomRadioGroup, TcxCustomButtonGroup)
 public:
  explicit TcxCustomRadioGroup(rtl::TComponent* AOwner, bool AIsInplace = false)
      : TcxCustomButtonGroup(AOwner, AIsInplace) {}

  TcxCustomRadioGroupProperties* ActiveProperties() {
    return static_cast<TcxCustomRadioGroupProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomRadioGroupProperties* Properties() const {
    return static_cast<TcxCustomRadioGroupProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxCustomRadioGroupProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxCustomRadioGroupButton* RadioButton(rtl::Integer Index) const;
  // The first checked child, -1 for none.
  rtl::Integer ItemIndex();
  // Clamped to the children; while reading a stream only remembered.
  void SetItemIndex(rtl::Integer Value);

  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomRadioGroupProperties::StaticPropertiesClass();
  }
  void Loaded() override;
  void Activate(TcxCustomEditData*& AEditData) override;
  void Clear() override { SetItemIndex(-1); }
  void InternalSetEditValue(const rtl::Variant& AValue) override;
  void TextToEditValue(const rtl::Variant& ADisplayValue, rtl::Variant& AEditValue, bool AEditFocused) override;
  bool IsFocusedTest() override;
  bool WantsTabKey() override { return IsInPlaceMode(); }
  void GetTabOrderList(std::vector<gui::TWinControl*>& List) override;
  void GetChildren(const rtl::TGetChildProc& Proc, rtl::TComponent* Root) override {}
  void ArrangeButtons() override;
  win::HDC GetButtonDC(rtl::Integer AIndex) override;
  gui::TWinControl* CreateButton() override;
  void ApplyStyleToButtons() override;
  void SynchronizeButtons() override;
  void Dispatch(win::TMessage& Message) override;
  void SetDragMode(gui::TDragMode Value) override;
  // The children's drag kind follows the group's.
  void SetDragKind(gui::TDragKind Value);
  // The child's focus came: it becomes the checked item.
  void ButtonEntered(TcxCustomRadioGroupButton* AButton);

 protected:
  void Initialize() override;
  void Resize() override;
  bool IsOwnScrollControl(gui::TControl* AControl) override;
  void ParentBackgroundChanged() override;
  void CursorChanged() override;

 private:
  void ApplyItemIndex(const rtl::Variant& AEditValue, rtl::Integer AIndex);
  rtl::Integer FPendingItemIndex = -1;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
  RTL_DECLARE_CLASS(TcxRadioGroup, TcxCustomRadioGroup)
 public:
  using TcxCustomRadioGroup::TcxCustomRadioGroup;
  TcxRadioGroupProperties* Properties() const {
    return static_cast<TcxRadioGroupProperties*>(TcxCustomRadioGroup::Properties());
  }
  void SetProperties(TcxRadioGroupProperties* Value) { TcxCustomRadioGroup::SetProperties(Value); }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxRadioGroupProperties::StaticPropertiesClass(); }
};

// A filter row edits a radio group condition with a fixed list of the
// items' captions.
class TcxFilterRadioGroupHelper : public TcxFilterComboBoxHelper {
  RTL_DECLARE_CLASS(TcxFilterRadioGroupHelper, TcxFilterComboBoxHelper)
 public:
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
  rtl::Integer GetSupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass, bool AExtended) const override {
    return AExtended ? 0x6606 : 0x0606;
  }
  void GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, rtl::Variant& AValue,
                      std::string& AText) const override;
  void ApplyFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                        const rtl::Variant& AValue) const override;
  bool ShowsDisplayValue() const override { return true; }
};

// Registers the classes and their properties for form descriptions.
void InitializecxRadioGroup();
void FinalizecxRadioGroup();

}  // namespace editors
