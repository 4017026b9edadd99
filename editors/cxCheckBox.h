// The check box's glyph: the image index in a user glyph strip, the glyph
// size, and PaintEditCheck, which draws one check glyph in every edit
// border style, natively themed, or from a user strip. CheckTickMask holds
// the system's tick as black pixels on white; the ultra-flat and Office11
// styles blit it in the tick colour.
#pragma once

#include "editors/cxDropDownEdit.h"
#include "editors/cxEdit.h"
#include "editors/cxTextEdit.h"
#include "editors/foundation/cxGraphics.h"
#include "platform/framework/ActnList.h"

namespace editors {

enum TcxCheckBoxState : uint8_t { cbsUnchecked, cbsChecked, cbsGrayed };
const rtl::TTypeInfo* TypeInfoOf(TcxCheckBoxState);
// How the grayed state is drawn.
enum TcxCheckBoxNullValueShowingStyle : uint8_t { nssUnchecked, nssInactive, nssGrayedChecked };
const rtl::TTypeInfo* TypeInfoOf(TcxCheckBoxNullValueShowingStyle);
// The interaction state of the glyph.
enum TcxCheckPaintState : uint8_t { cpsNormal, cpsHot, cpsPressed, cpsDisabled };

// The image of a state in a strip of AGlyphCount images: unchecked,
// checked, grayed, then the same pressed (groups of two without grayed).
rtl::Integer CheckGlyphIndex(TcxCheckBoxState ACheckState, TcxCheckPaintState APaintState, bool ASupportsGrayed,
                             rtl::Integer AGlyphCount);
// A user glyph's cell, else the themed or the system check-box size.
win::SIZE CalcEditCheckSize(gui::TBitmap* AGlyph, rtl::Integer AGlyphCount, bool ANativeStyle);
// The width of the band kept round the frame of a check in that style (the
// frames of every style end 2 pixels in).
rtl::Integer CheckBorderWidth(TcxEditBorderStyle AStyle);

void PaintEditCheck(TcxCanvas* ACanvas, const TRect& ACheckRect, TcxCheckBoxState ACheckState,
                    TcxCheckPaintState APaintState, gui::TBitmap* AGlyph, rtl::Integer AGlyphCount,
                    TcxEditBorderStyle ACheckBorderStyle, bool ANativeStyle, TColor ABorderColor,
                    TColor ABackgroundColor, bool ADrawBackground, bool AIsDesigning, bool AIsFocused,
                    bool ASupportsGrayed, TcxCheckBoxNullValueShowingStyle ANullStyle);

// The tick mask, of the system check-box size; made at start-up.
gui::TBitmap* CheckTickMask();

// ------------------------------------------------------------ check box

class TcxCustomCheckBox;
class TcxCustomCheckBoxProperties;

// The check box's style: no container border round the control (the edit
// border style goes to the glyph instead).
class TcxCheckBoxStyle : public TcxEditStyle {
  RTL_DECLARE_CLASS(TcxCheckBoxStyle, TcxEditStyle)
 public:
  using TcxEditStyle::TcxEditStyle;
  bool HasContainerBorder() override { return false; }
};

// Where a check box's glyph and caption go and how they look.
class TcxCustomCheckBoxViewInfo : public TcxCustomTextEditViewInfo {
  RTL_DECLARE_CLASS(TcxCustomCheckBoxViewInfo, TcxCustomTextEditViewInfo)
 public:
  gui::TAlignment Alignment = gui::taLeftJustify;  // the glyph's side
  rtl::Integer CheckBorderWidth = 0;
  TcxEditBorderStyle CheckBorderStyle = ebsNone;
  gui::TBitmap* Glyph = nullptr;  // the properties', not owned
  rtl::Integer GlyphCount = 0;
  TRect CheckBoxRect{0, 0, 0, 0};
  TcxCheckPaintState CheckBoxState = cpsNormal;
  TRect FocusRect{0, 0, 0, 0};  // empty: none
  bool IsUserGlyph = false;
  bool IsTextColorAssigned = false;
  TcxCheckBoxNullValueShowingStyle NullStyle = nssGrayedChecked;
  TcxCheckBoxState State = cbsUnchecked;  // the check shown
  // The caption's flags in the suite's text flag word (not the text
  // engine's flags the text edit keeps in DrawTextFlags).
  TcxDrawTextFlags CaptionFlags = 0;

  void Assign(rtl::TObject* Source) override;
  TcxRegion* CreateUpdateRegion(TcxContainerViewInfo* AViewInfo) override;
  void MoveBy(rtl::Integer DX, rtl::Integer DY) override;
  bool RepaintEx(gui::TWinControl* AControl, const TRect& AInnerRect, TcxCustomEditViewInfo* AOldViewInfo) override;
  // The background, the glyph, the caption and the focus rectangle.
  void DrawBackground(TcxCanvas* ACanvas) override;
  void DrawText(TcxCanvas* ACanvas) override;
};

class TcxCustomCheckBoxViewData : public TcxCustomEditViewData {
  RTL_DECLARE_CLASS(TcxCustomCheckBoxViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;

  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDrawValue(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  void CalculateConstantPartSize(TcxCustomEditViewInfo* AViewInfo, win::SIZE& AMinContentSize,
                                 win::SIZE& ASize) override;
  TcxEditBorderStyle GetEditBorderStyle() override { return ebsNone; }
  virtual TcxDrawTextFlags GetCaptionTextFlags(gui::TAlignment AGlyphSide);

 private:
  TcxCustomCheckBoxProperties* CheckProperties() const;
  void CalculateFocusRect(TcxCanvas* ACanvas, TcxCustomCheckBoxViewInfo* AViewInfo);
};

// The check box's settings: the three values its states stand for, their
// display texts, the glyph and how Null is drawn.
class TcxCustomCheckBoxProperties : public TcxCustomEditProperties {
  RTL_DECLARE_CLASS(TcxCustomCheckBoxProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomCheckBoxProperties(rtl::TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;

  // The glyph's side: the horizontal part of the edit alignment.
  gui::TAlignment GlyphAlignment() { return Alignment()->Horz(); }
  void SetGlyphAlignment(gui::TAlignment Value) { Alignment()->SetHorz(Value); }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  const std::string& DisplayChecked() const { return FDisplayChecked; }
  void SetDisplayChecked(const std::string& Value);
  bool IsDisplayCheckedStored() const;
  const std::string& DisplayUnchecked() const { return FDisplayUnchecked; }
  void SetDisplayUnchecked(const std::string& Value);
  bool IsDisplayUncheckedStored() const;
  const std::string& DisplayGrayed() const { return FDisplayGrayed; }
  void SetDisplayGrayed(const std::string& Value);
  bool IsDisplayGrayedStored() const;
  bool FullFocusRect() const { return FFullFocusRect; }
  void SetFullFocusRect(bool Value);
  // Made on first read.
  gui::TBitmap* Glyph();
  void SetGlyph(gui::TBitmap* Value);
  bool HasGlyph() const { return FGlyph != nullptr; }
  bool IsGlyphStored() const;
  rtl::Integer GlyphCount() const { return FGlyphCount; }
  void SetGlyphCount(rtl::Integer Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  TcxCheckBoxNullValueShowingStyle NullStyle() const { return FNullStyle; }
  void SetNullStyle(TcxCheckBoxNullValueShowingStyle Value);
  bool UseAlignmentWhenInplace() const { return FUseAlignmentWhenInplace; }
  void SetUseAlignmentWhenInplace(bool Value);
  const rtl::Variant& ValueChecked() const { return FValueChecked; }
  void SetValueChecked(const rtl::Variant& Value);
  bool IsValueCheckedStored() const;
  const rtl::Variant& ValueGrayed() const { return FValueGrayed; }
  void SetValueGrayed(const rtl::Variant& Value);
  bool IsValueGrayedStored() const { return !FValueGrayed.IsNull(); }
  const rtl::Variant& ValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const rtl::Variant& Value);
  bool IsValueUncheckedStored() const;
  // The caption an old stream gave the properties, until the control
  // takes it as its text.
  bool CaptionAssigned() const { return FCaptionAssigned; }
  const std::string& Caption() const { return FCaption; }
  // Read from old streams only, never written.
  void SetCaption(const std::string& Value) {
    FCaption = Value;
    FCaptionAssigned = true;
  }
  void TakeCaption() { FCaptionAssigned = false; }

  // The state a value stands for: checked, unchecked, else grayed.
  TcxCheckBoxState GetCheckState(const rtl::Variant& AEditValue);
  virtual void EnsureGlyph();
  virtual bool InplaceCaptionShown() { return false; }

  bool CompareDisplayValues(const rtl::Variant& AEditValue1, const rtl::Variant& AEditValue2) override;
  void GetDisplayTextW(const rtl::Variant& AEditValue, bool AFlag1, std::string& AText, bool AFlag2) override;
  rtl::Integer GetSpecialFeatures() override { return 0x05AD; }
  bool IsChangeEventSeparate() override { return true; }
  bool ComparesEditValues() override { return true; }
  rtl::Integer GetAdditionalFeatures() override { return inherited::GetAdditionalFeatures() | 4; }
  bool IsActivationChar(char C) override { return C == ' '; }
  bool IsEditValueValid(const rtl::Variant& AEditValue, bool AEditFocused) override;
  void PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue, bool AEditFocused) override;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void GlyphChanged(rtl::TObject*) { Changed(); }
  // A value already standing for one of the three states.
  bool IsOneOfTheValues(const rtl::Variant& Value) const;
  // Whether the three could stand for the three states: checked and
  // unchecked not Null, and no two of them equal.
  static bool AreDistinctValues(const rtl::Variant& Checked, const rtl::Variant& Grayed,
                                const rtl::Variant& Unchecked);

  bool FAllowGrayed = false;
  std::string FCaption;
  bool FCaptionAssigned = false;
  std::string FDisplayChecked, FDisplayUnchecked, FDisplayGrayed;
  bool FFullFocusRect = false;
  gui::TBitmap* FGlyph = nullptr;
  rtl::Integer FGlyphCount = 6;
  bool FMultiLine = false;
  TcxCheckBoxNullValueShowingStyle FNullStyle = nssGrayedChecked;
  bool FUseAlignmentWhenInplace = false;
  rtl::Variant FValueChecked, FValueGrayed, FValueUnchecked;
};

class TcxCheckBoxProperties : public TcxCustomCheckBoxProperties {
  RTL_DECLARE_CLASS(TcxCheckBoxProperties, TcxCustomCheckBoxProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  using TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties;
};

// The check box: an editor whose value is one of three, shown as a check
// glyph with a caption; a click, the space bar or the caption's
// accelerator moves it to the next state.
class TcxCustomCheckBox : public TcxCustomEdit {
  RTL_DECLARE_CLASS(TcxCustomCheckBox, TcxCustomEdit)
 public:
  explicit TcxCustomCheckBox(rtl::TComponent* AOwner, bool AIsInplace = false) : TcxCustomEdit(AOwner, AIsInplace) {}

  TcxCustomCheckBoxProperties* ActiveProperties() {
    return static_cast<TcxCustomCheckBoxProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomCheckBoxProperties* Properties() const {
    return static_cast<TcxCustomCheckBoxProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxCustomCheckBoxProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxCustomCheckBoxViewInfo* ViewInfo() const {
    return static_cast<TcxCustomCheckBoxViewInfo*>(TcxCustomEdit::ViewInfo());
  }
  TcxCheckBoxStyle* Style() const { return static_cast<TcxCheckBoxStyle*>(TcxCustomEdit::Style()); }
  void SetStyle(TcxCheckBoxStyle* Value) { TcxCustomEdit::SetStyle(Value); }

  TcxCheckBoxState State();
  void SetState(TcxCheckBoxState Value);
  bool IsStateStored();
  bool Checked() { return State() == cbsChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbsChecked : cbsUnchecked); }
  // The space bar is held down over the box.
  bool PressedBySpace() const { return FPressedBySpace; }
  bool InsideLoaded() const { return FInsideLoaded; }
  bool HasLoadingState() const { return FHasLoadingState; }
  // Sets Checked without Click or change events (the action link's way).
  void SetCheckedSilently(bool Value);

  // The next state: unchecked, (grayed,) checked, unchecked.
  virtual void Toggle();

  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomCheckBoxProperties::StaticPropertiesClass();
  }
  bool DefaultParentColor() override { return true; }
  TcxContainerStyleValues HiddenStyleValues() override;
  void GetEditSizeProperties(TcxEditSizeProperties& AProps) override;
  void Clear() override { SetChecked(false); }
  void TextToEditValue(const rtl::Variant& AText, rtl::Variant& AEditValue, bool AFlag) override;
  bool IsParentBackgroundUsed() override;
  bool CanClickWhileLoading() override;
  void DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void DoEditKeyUp(rtl::Word& Key, gui::TShiftState Shift) override;
  void DoEditKeyPress(char& Key) override;
  void InternalSetEditValue(const rtl::Variant& AValue) override;
  void UpdateButtonStateChanges(TcxCustomEditViewInfo* AOldViewInfo, bool AButtonPressed) override;
  using TcxCustomEdit::PropertiesChanged;
  void PropertiesChanged(rtl::TObject* Sender) override;
  const rtl::TClassInfo* GetActionLinkClass() override;
  void ActionChange(rtl::TObject* Sender, bool CheckDefaults) override;
  void Loaded() override;
  void Dispatch(win::TMessage& Message) override;

 protected:
  void Initialize() override;
  void DoExit() override;

 private:
  // The view info shows the state of the value; Click and the change
  // notification follow when asked.
  void SyncShownState(bool AClick);
  void TextChanged();

  bool FPressedBySpace = false;
  bool FInsideLoaded = false;
  TcxCheckBoxState FLoadingState = cbsUnchecked;
  bool FHasLoadingState = false;
};

class TcxCheckBox : public TcxCustomCheckBox {
  RTL_DECLARE_CLASS(TcxCheckBox, TcxCustomCheckBox)
 public:
  using TcxCustomCheckBox::TcxCustomCheckBox;
  TcxCheckBoxProperties* ActiveProperties() {
    return static_cast<TcxCheckBoxProperties*>(TcxCustomCheckBox::ActiveProperties());
  }
  TcxCheckBoxProperties* Properties() const {
    return static_cast<TcxCheckBoxProperties*>(TcxCustomCheckBox::Properties());
  }
  void SetProperties(TcxCheckBoxProperties* Value) { TcxCustomCheckBox::SetProperties(Value); }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxCheckBoxProperties::StaticPropertiesClass(); }
};

// Ties a check box's Checked to its action's.
class TcxCheckBoxActionLink : public gui::TWinControlActionLink {
  RTL_DECLARE_CLASS(TcxCheckBoxActionLink, gui::TWinControlActionLink)
 public:
  void SetClient(rtl::TObject* Value) override;
  bool IsCheckedLinked() override;
  void SetChecked(bool Value) override;

 private:
  TcxCustomCheckBox* FCheckBox = nullptr;
};

// A filter row edits a check box condition with a fixed list of two
// lines: the checked value's text, then the unchecked one's.
class TcxFilterCheckBoxHelper : public TcxFilterComboBoxHelper {
  RTL_DECLARE_CLASS(TcxFilterCheckBoxHelper, TcxFilterComboBoxHelper)
 public:
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
  rtl::Integer GetSupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass, bool) const override {
    return 0x0606;
  }
  void GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, rtl::Variant& AValue,
                      std::string& AText) const override;
  void ApplyFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                        const rtl::Variant& AValue) const override;
  bool ShowsDisplayValue() const override { return true; }
};

void InitializecxCheckBox();
void FinalizecxCheckBox();

}  // namespace editors
