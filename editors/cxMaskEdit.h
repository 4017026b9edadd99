// The masked editor's modes: one object per kind of mask that decides, key
// by key, whether the inner edit control may handle a key itself or whether
// the mode changes the text and the selection and swallows it.
//
// The standard mode keeps the text exactly as long as a standard mask and
// overwrites one position at a time; the regular-expression modes keep the
// text free in length and let through only keys that keep it a possible
// beginning of a match, mirroring the text in two halves split at the caret
// so that each key costs one engine step. The extended mode also types the
// literals the pattern forces and removes them with the character before.
//
// A mode drives its edit through TcxMaskEditModeHost and reads the mask
// settings through TcxMaskEditModeProperties: the mask edit implements the
// first and its properties the second; a mode made by the properties alone
// (to format values for display) has no edit.
//
// The mask edit properties hold the mask, its kind and how it is applied;
// they check a mask when it is set and format values through a mode of
// their own.
#pragma once

#include <string>

#include "editors/cxEdit.h"
#include "editors/cxTextEdit.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/SysTypes.h"

namespace editors {

class TcxRegExpr;
class TcxStandardMask;

enum TcxEditMaskKind : uint8_t { emkStandard, emkRegExpr, emkRegExprEx };

class EcxMaskEditError : public EcxEditError {
 public:
  using EcxEditError::EcxEditError;
  const char* ClassName() const noexcept override { return "EcxMaskEditError"; }
};

// A mask is blank when it is empty or made only of NUL, TAB, LF, FF, CR and
// spaces: the edit then has no mask.
bool IsMaskBlank(const std::string& Mask);

// The mask settings a mode reads.
class TcxMaskEditModeProperties {
 public:
  virtual bool BeepOnError() const = 0;
  virtual gui::TEditCharCase CharCase() const = 0;
  virtual bool CaseInsensitive() const = 0;
  virtual bool IgnoreMaskBlank() const = 0;

 protected:
  ~TcxMaskEditModeProperties() = default;
};

// What a mode drives of its edit. Positions are 0-based character indexes
// of the inner edit control's text.
class TcxMaskEditModeHost {
 public:
  // The edit's active properties.
  virtual TcxMaskEditModeProperties* ModeProperties() = 0;
  // The edit exists, is not being destroyed, and its inner control exists
  // when it should.
  virtual bool ModeIsAttached() = 0;
  // The edit's window exists.
  virtual bool ModeWindowExists() = 0;

  virtual std::string ModeText() = 0;
  // The text as the inner control's value, selection at its start.
  virtual void ModeSetDisplayValue(const std::string& Text) = 0;
  virtual rtl::Integer ModeSelStart() = 0;
  virtual rtl::Integer ModeSelLength() = 0;
  // Where the caret is: either end of the selection.
  virtual rtl::Integer ModeCaretIndex() = 0;
  // The ordinary setters, which call the mode's CaretMoved.
  virtual void ModeSetSelStart(rtl::Integer Value) = 0;
  virtual void ModeSetSelLength(rtl::Integer Value) = 0;
  // The same without calling the mode back.
  virtual void QuietSelStart(rtl::Integer Value) = 0;
  virtual void QuietSelLength(rtl::Integer Value) = 0;
  // A key or a character handled by the inner control natively, without
  // the key events or the mask logic running for it.
  virtual void SendOwnKey(rtl::Word Key) = 0;
  virtual void SendOwnChar(char Char) = 0;
  // Characters handled as SendOwnChar would, one after the other; an edit
  // may insert them at once.
  virtual void SendOwnText(const std::string& Text) {
    for (char c : Text) SendOwnChar(c);
  }

  // Shift was held when the key now handled went down.
  virtual bool ShiftFlag() = 0;
  virtual void SetShiftFlag(bool Value) = 0;
  // Whether Char may stand at Position (1-based); the hook may clear Char.
  virtual bool CharAllowed(char& Char, rtl::Integer Position) = 0;

  // The edit value (through the properties' display preparation for the
  // edit's focus state), for rebuilding the shown text.
  virtual std::string ModePreparedEditValue() = 0;
  // The text was changed by the user since the edit was entered.
  virtual bool ModeModifiedAfterEnter() = 0;
  virtual void ModeChangeEditValue(const std::string& Value) = 0;

 protected:
  ~TcxMaskEditModeHost() = default;
};

class TcxMaskEditCustomMode : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxMaskEditCustomMode, rtl::TObject)
 public:
  // With an edit, its active properties are used; without one, AProperties.
  TcxMaskEditCustomMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties);

  virtual TcxEditMaskKind MaskKind() const { return emkStandard; }
  virtual void AfterPaste() = 0;
  virtual void ApplyEditMask(const std::string& Mask) = 0;
  virtual std::string EmptyValueText() = 0;
  virtual std::string FormatText(const std::string& Text, bool HasLiterals) = 0;
  virtual void PrepareSelectAll() = 0;
  virtual bool CaretAtStart() = 0;
  virtual bool CaretAtEnd() = 0;
  virtual bool IsValueComplete(const std::string& Text) = 0;
  virtual void CaretMoved() = 0;
  virtual void BeforePaste() = 0;
  // Each key reports true when the inner edit is to handle it itself.
  virtual bool KeyBackspace() = 0;
  virtual bool KeyDelete() = 0;
  virtual bool KeyEnd() = 0;
  virtual bool KeyHome() = 0;
  virtual bool KeyLeft() = 0;
  virtual bool KeyRight() = 0;
  virtual bool KeyChar(char& Char) = 0;
  virtual void TextAssigned(const std::string& Text) = 0;
  virtual void RefreshText();
  virtual void ApplyEmptyValue() = 0;
  virtual std::string DisplayText(const std::string& Text, bool HasLiterals) = 0;

  bool IsAttached() const;
  TcxMaskEditModeProperties* ActiveProperties() const;
  // Nil once the edit has let go of this mode.
  TcxMaskEditModeHost* Edit() const { return FEdit; }

  // The edit lets go of its mode (it is being freed, or puts another mode
  // in its place): the mode forgets the edit, and is freed now, or when
  // the last call into it that runs returns (THold).
  void Release();
  // Keeps a mode for the length of a call into it. The edit's events and
  // the virtuals a descendant overrides run inside the mode's steps (each
  // character or key it sends); what they do may free the edit or replace
  // the mode, and the mode then finishes its step on its own state, its
  // edit forgotten, and goes when the call returns.
  class THold {
   public:
    explicit THold(TcxMaskEditCustomMode* AMode) : FMode(AMode) {
      if (FMode) ++FMode->FHolds;
    }
    ~THold();
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;
    TcxMaskEditCustomMode* operator->() const { return FMode; }

   private:
    TcxMaskEditCustomMode* FMode;
  };
  const std::string& EditMask() const { return FEditMask; }

  // Set by the edit before a paste, 0 otherwise.
  rtl::Integer ClipboardTextLength = 0;
  bool PendingEmptyValue = false;
  // The edit's settings as last applied, so that the edit sees changes.
  gui::TEditCharCase CharCase = gui::ecNormal;
  rtl::Byte EchoMode = 0;

 protected:
  void Beep() const;
  // Shortcuts to the edit. Each call that reaches the edit may free it:
  // once it is gone they read an empty text and do nothing, and the step
  // runs out on the mode's own state.
  std::string Text() const { return FEdit ? FEdit->ModeText() : std::string(); }
  rtl::Integer SelStart() const { return FEdit ? FEdit->ModeSelStart() : 0; }
  rtl::Integer SelLength() const { return FEdit ? FEdit->ModeSelLength() : 0; }
  rtl::Integer CaretIndex() const { return FEdit ? FEdit->ModeCaretIndex() : 0; }
  void SetSelStart(rtl::Integer Value) {
    if (FEdit) FEdit->ModeSetSelStart(Value);
  }
  void SetSelLength(rtl::Integer Value) {
    if (FEdit) FEdit->ModeSetSelLength(Value);
  }
  void QuietSelStart(rtl::Integer Value) {
    if (FEdit) FEdit->QuietSelStart(Value);
  }
  void QuietSelLength(rtl::Integer Value) {
    if (FEdit) FEdit->QuietSelLength(Value);
  }
  void SetDisplayValue(const std::string& Value) {
    if (FEdit) FEdit->ModeSetDisplayValue(Value);
  }
  void ChangeEditValue(const std::string& Value) {
    if (FEdit) FEdit->ModeChangeEditValue(Value);
  }
  void SendKey(rtl::Word Key) {
    if (FEdit) FEdit->SendOwnKey(Key);
  }
  void SendChar(char Char) {
    if (FEdit) FEdit->SendOwnChar(Char);
  }
  void SendText(const std::string& Value) {
    if (FEdit) FEdit->SendOwnText(Value);
  }
  bool ShiftFlag() const { return FEdit && FEdit->ShiftFlag(); }
  void SetShiftFlag(bool Value) {
    if (FEdit) FEdit->SetShiftFlag(Value);
  }
  bool CharAllowed(char& Char, rtl::Integer Position) { return FEdit && FEdit->CharAllowed(Char, Position); }
  bool WindowExists() const { return FEdit && FEdit->ModeWindowExists(); }

  std::string FEditMask;

 private:
  TcxMaskEditModeHost* FEdit;
  TcxMaskEditModeProperties* FProperties;
  int FHolds = 0;
  bool FReleased = false;
};

class TcxMaskEditStandardMode : public TcxMaskEditCustomMode {
  RTL_DECLARE_CLASS(TcxMaskEditStandardMode, TcxMaskEditCustomMode)
 public:
  TcxMaskEditStandardMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties);

  void AfterPaste() override;
  void ApplyEditMask(const std::string& Mask) override;
  std::string EmptyValueText() override;
  std::string FormatText(const std::string& Text, bool HasLiterals) override;
  void PrepareSelectAll() override {}
  bool CaretAtStart() override;
  bool CaretAtEnd() override;
  bool IsValueComplete(const std::string& Text) override;
  void CaretMoved() override;
  void BeforePaste() override;
  bool KeyBackspace() override;
  bool KeyDelete() override;
  bool KeyEnd() override;
  bool KeyHome() override;
  bool KeyLeft() override;
  bool KeyRight() override;
  bool KeyChar(char& Char) override;
  void TextAssigned(const std::string&) override { CaretMoved(); }
  void RefreshText() override;
  void ApplyEmptyValue() override;
  std::string DisplayText(const std::string& Text, bool HasLiterals) override;
  virtual char BlankCharAt(rtl::Integer Position);

  TcxStandardMask* Mask() const { return FMask; }

 protected:
  void Destruct() override;

 private:
  bool IsLiteralAt(rtl::Integer Position) const;
  bool MaskIsBlank() const { return IsMaskBlank(FEditMask); }
  void SetCharAt(rtl::Integer Position, char Char);

  TcxStandardMask* FMask;
  rtl::Integer FSavedSelStart = 0;
};

class TcxMaskEditRegExprMode : public TcxMaskEditCustomMode {
  RTL_DECLARE_CLASS(TcxMaskEditRegExprMode, TcxMaskEditCustomMode)
 public:
  TcxMaskEditRegExprMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties);

  TcxEditMaskKind MaskKind() const override { return emkRegExpr; }
  void AfterPaste() override {}
  void ApplyEditMask(const std::string& Mask) override;
  std::string EmptyValueText() override { return std::string(); }
  std::string FormatText(const std::string& Text, bool HasLiterals) override;
  void PrepareSelectAll() override;
  bool CaretAtStart() override { return SelStart() == 0; }
  bool CaretAtEnd() override { return SelStart() == rtl::Integer(Text().size()); }
  bool IsValueComplete(const std::string& Text) override;
  void CaretMoved() override { FResyncPending = true; }
  void BeforePaste() override {}
  bool KeyBackspace() override;
  bool KeyDelete() override;
  bool KeyEnd() override;
  bool KeyHome() override;
  bool KeyLeft() override;
  bool KeyRight() override;
  bool KeyChar(char& Char) override;
  void TextAssigned(const std::string& Text) override;
  void RefreshText() override;
  void ApplyEmptyValue() override {}
  std::string DisplayText(const std::string& Text, bool) override { return Text; }
  virtual void TakeSelection();
  virtual void PutSelectionBack();

  TcxRegExpr* RegExpr() const { return FRegExpr; }
  // The engine's case flag from the active properties.
  void UpdateCaseInsensitive();

 protected:
  void Destruct() override;
  void Resync();
  bool TextAfterFits();
  void Truncate();
  bool DeleteSelection();
  void MoveSplitLeft();
  void MoveSplitRight();
  // A second engine compiled from this one's pattern, case flag from the
  // properties; none when this one is not compiled.
  TcxRegExpr* CreateSecondEngine() const;

  TcxRegExpr* FRegExpr;
  std::string FTextBefore;
  std::string FTextAfter;
  std::string FTakenSelection;
  bool FTakenFromAfter = false;
  bool FResyncPending = false;
};

class TcxMaskEditRegExprExMode : public TcxMaskEditRegExprMode {
  RTL_DECLARE_CLASS(TcxMaskEditRegExprExMode, TcxMaskEditRegExprMode)
 public:
  TcxMaskEditRegExprExMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties);

  TcxEditMaskKind MaskKind() const override { return emkRegExprEx; }
  void AfterPaste() override {}
  void ApplyEditMask(const std::string& Mask) override;
  void ApplyEmptyValue() override;
  std::string EmptyValueText() override;
  std::string FormatText(const std::string& Text, bool HasLiterals) override;
  bool IsValueComplete(const std::string& Text) override;
  void PrepareSelectAll() override;
  bool KeyEnd() override;
  bool KeyHome() override;
  void BeforePaste() override { ResyncToCaret(); }
  void TextAssigned(const std::string& Text) override;
  bool KeyChar(char& Char) override;
  bool KeyBackspace() override;
  bool KeyDelete() override;
  bool KeyLeft() override;
  bool KeyRight() override;
  void TakeSelection() override;
  void PutSelectionBack() override;

 private:
  void LiteralInserted(char Char) { FInsertedLiterals += Char; }
  void LiteralRemoved() { ++FRemovedCount; }
  void PrefixLiteralInserted(char Char) { FPrefixLiterals += Char; }
  void ResetLiteralLog();
  void LiteralsOff();
  void LiteralsOn();
  // Literals off and on again; whether that inserted start literals.
  bool ToggleLiterals();
  bool SelectionKeepsStartLiterals(rtl::Integer ASelLength);
  template <class TAction>
  void WithoutNewLiterals(TAction Action);
  void ResyncToCaret();
  bool StartKey();
  void MoveRightStep();
  void MoveLeftStep();
  void RefillTail();
  void FixTail();
  // The literals a fresh engine forces at the start of the text.
  std::string StartLiterals();

  std::string FInsertedLiterals;
  rtl::Integer FRemovedCount = 0;
  std::string FPrefixLiterals;
};

// A mode class: makes a mode of its class for an edit, or without one for
// the properties alone.
using TcxMaskEditModeClass = TcxMaskEditCustomMode* (*)(TcxMaskEditModeHost* AEdit,
                                                        TcxMaskEditModeProperties* AProperties);
template <class T>
TcxMaskEditCustomMode* cxMakeMaskEditMode(TcxMaskEditModeHost* AEdit, TcxMaskEditModeProperties* AProperties) {
  return rtl::Create<T>(AEdit, AProperties);
}

// The settings of the masked editors.
class TcxCustomMaskEditProperties : public TcxCustomTextEditProperties, public TcxMaskEditModeProperties {
  RTL_DECLARE_CLASS(TcxCustomMaskEditProperties, TcxCustomTextEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomMaskEditProperties(rtl::TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;

  bool AlwaysShowBlanksAndLiterals() const { return FAlwaysShowBlanksAndLiterals; }
  void SetAlwaysShowBlanksAndLiterals(bool Value);
  void SetCaseInsensitive(bool Value);
  // The stored mask; for a standard mask left blank, the data source's.
  std::string EditMask();
  // Checks the mask against the kind first: a regular expression that does
  // not compile raises EcxMaskEditError and the old mask stays.
  void SetEditMask(const std::string& Value);
  void SetIgnoreMaskBlank(bool Value);
  TcxEditMaskKind MaskKind() const { return FMaskKind; }
  void SetMaskKind(TcxEditMaskKind Value);
  void SetCharCase(gui::TEditCharCase Value) override;
  // The effective mask is not blank.
  bool IsMasked() { return !IsMaskBlank(EditMask()); }
  // Stores a mask as it is, unchecked and unreported (the edit, when the
  // kind changes under it).
  void StoreEditMaskQuietly(const std::string& Value) { FEditMask = Value; }

  // TcxMaskEditModeProperties
  bool BeepOnError() const override { return TcxCustomEditProperties::BeepOnError(); }
  gui::TEditCharCase CharCase() const override { return TcxCustomTextEditProperties::CharCase(); }
  bool CaseInsensitive() const override { return FCaseInsensitive; }
  bool IgnoreMaskBlank() const override { return FIgnoreMaskBlank; }

  // The properties' own.
  virtual TcxMaskEditModeClass ModeClass(TcxEditMaskKind AKind);

  void Changed() override;
  rtl::Integer GetDisplayFormatOptions() override;
  bool UsesLookupData() override;
  bool IsTextAllowed(rtl::Variant& AValue) override;
  void MaxLengthChanged() override;
  void PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(rtl::Variant& ADisplayValue, std::string& AErrorText, bool& AError,
                            TcxCustomEdit* AEdit) override;

 protected:
  void Construct() override;
  void Destruct() override;
  // The mode that tells whether a text is complete: the properties' own,
  // of the kind and mask the edit's mode has (its answer does not depend on
  // the caret or the text the edit shows).
  virtual TcxMaskEditCustomMode* CompletenessMode(TcxCustomEdit* AEdit);

 private:
  // The properties' own mode, made for the current kind and mask.
  TcxMaskEditCustomMode* DisplayMode();
  void FreeDisplayMode();

  bool FAlwaysShowBlanksAndLiterals = false;
  bool FCaseInsensitive = true;
  std::string FEditMask;
  bool FIgnoreMaskBlank = false;
  TcxEditMaskKind FMaskKind = emkStandard;
  TcxMaskEditCustomMode* FDisplayMode = nullptr;
  TcxMaskEditModeClass FDisplayModeClass = nullptr;
  bool FResettingMaxLength = false;
};

// The published mask edit properties.
class TcxMaskEditProperties : public TcxCustomMaskEditProperties {
  RTL_DECLARE_CLASS(TcxMaskEditProperties, TcxCustomMaskEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  using TcxCustomMaskEditProperties::TcxCustomMaskEditProperties;
};

// The masked text editor: a text edit whose typing, deleting, caret moves
// and pastes go through a mode of its mask kind.
class TcxCustomMaskEdit : public TcxCustomTextEdit, public TcxMaskEditModeHost {
  RTL_DECLARE_CLASS(TcxCustomMaskEdit, TcxCustomTextEdit)
 public:
  using TcxCustomTextEdit::TcxCustomTextEdit;

  TcxCustomMaskEditProperties* ActiveProperties() {
    return static_cast<TcxCustomMaskEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomMaskEditProperties* Properties() const {
    return static_cast<TcxCustomMaskEditProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxCustomMaskEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxMaskEditCustomMode* Mode() const { return FMode; }
  // The mode, held for one call into it (see TcxMaskEditCustomMode::THold).
  TcxMaskEditCustomMode::THold HeldMode() const { return TcxMaskEditCustomMode::THold(FMode); }
  // The active properties have a mask that is not blank.
  bool IsMasked();

  // TcxMaskEditModeHost
  TcxMaskEditModeProperties* ModeProperties() override { return ActiveProperties(); }
  bool ModeIsAttached() override;
  bool ModeWindowExists() override { return HandleAllocated(); }
  std::string ModeText() override;
  void ModeSetDisplayValue(const std::string& Text) override;
  rtl::Integer ModeSelStart() override { return SelStart(); }
  rtl::Integer ModeSelLength() override { return SelLength(); }
  rtl::Integer ModeCaretIndex() override { return CaretCharIndex(); }
  void ModeSetSelStart(rtl::Integer Value) override { SetSelStart(Value); }
  void ModeSetSelLength(rtl::Integer Value) override { SetSelLength(Value); }
  void QuietSelStart(rtl::Integer Value) override;
  void QuietSelLength(rtl::Integer Value) override;
  void SendOwnKey(rtl::Word Key) override;
  void SendOwnChar(char Char) override;
  void SendOwnText(const std::string& Text) override;
  bool ShiftFlag() override { return FShiftFlag; }
  void SetShiftFlag(bool Value) override { FShiftFlag = Value; }
  // Every character is allowed here.
  bool CharAllowed(char&, rtl::Integer) override { return true; }
  std::string ModePreparedEditValue() override;
  bool ModeModifiedAfterEnter() override { return ModifiedAfterEnter(); }
  void ModeChangeEditValue(const std::string& Value) override { ChangeEditValue(rtl::Variant(Value)); }

  // The editor's own: the current text set again as the display value.
  virtual void ReapplyText();

  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomMaskEditProperties::StaticPropertiesClass();
  }
  void PropertiesChanged(rtl::TObject* Sender) override;
  void InnerEditChanged(rtl::TObject* Sender) override;
  void ApplyDisplayValue(const rtl::Variant& AValue) override;
  void TextToEditValue(const rtl::Variant& AText, rtl::Variant& AValue, bool AFocused) override;
  std::string GetEditText() override;
  bool SetEditText(const std::string& AText) override;
  void SynchronizeDisplayValue() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void InsertText(const std::string& AText) override;
  void InnerSelectionChanged(rtl::TObject* Sender) override;
  void DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void DoEditKeyPress(char& Key) override;
  void DblClick() override;
  void Loaded() override;

 protected:
  void Initialize() override;
  void Destruct() override;
  void DoEnter() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;

 private:
  bool UsesFullFormat();
  void AfterKeyDown(rtl::Word& Key, gui::TShiftState Shift);
  // The mode's handling of a key: true when the inner edit handles it too.
  bool ModeKeyDown(rtl::Word& Key, gui::TShiftState Shift);
  void ApplyPropertiesToMode(rtl::TObject* Sender);
  // The inner control's own handling of a message, without the editor's
  // key events.
  void SendOwnMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);

  TcxMaskEditCustomMode* FMode = nullptr;
  std::string FUnfocusedDisplayText;
  bool FOwnMessage = false;
  bool FShiftFlag = false;
  bool FInternalSelection = false;
};

class TcxMaskEdit : public TcxCustomMaskEdit {
  RTL_DECLARE_CLASS(TcxMaskEdit, TcxCustomMaskEdit)
 public:
  using TcxCustomMaskEdit::TcxCustomMaskEdit;
  TcxMaskEditProperties* Properties() const {
    return static_cast<TcxMaskEditProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxMaskEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxMaskEditProperties* ActiveProperties() {
    return static_cast<TcxMaskEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxMaskEditProperties::StaticPropertiesClass(); }
};

// Sets a mask edit up for entering a filter value: the pattern operators
// only for unmasked text, the extended kind for a regular expression.
class TcxFilterMaskEditHelper : public TcxFilterTextEditHelper {
  RTL_DECLARE_CLASS(TcxFilterMaskEditHelper, TcxFilterTextEditHelper)
 public:
  rtl::Integer GetSupportedOperators(TcxCustomEditProperties* AProperties, TcxValueTypeClass AValueTypeClass,
                                     bool AExtended) const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
};

const rtl::TTypeInfo* TypeInfoOf(TcxEditMaskKind);

void InitializecxMaskEdit();
void FinalizecxMaskEdit();

}  // namespace editors
