// The library's single-line edit: alignment, its own painting in chosen
// colours while disabled, a caret of its own shape, a limit of the text's
// width in pixels, clipboard commands that also drive read-only, the
// legacy Ctl3D entries read into Flat, a data connector, and the shared
// context menu when it has none of its own.
#pragma once

#include <string>

#include "controls/JvDataSourceIntf.h"
#include "controls/JvExControls.h"

namespace controls {

class TJvCaret;
class TJvCustomEdit;
class TJvMaxPixel;

class TJvCustomEditDataConnector : public TJvFieldDataConnector {
  RTL_DECLARE_CLASS(TJvCustomEditDataConnector, TJvFieldDataConnector)
 public:
  explicit TJvCustomEditDataConnector(TJvCustomEdit* Edit) : FEdit(Edit) {}

 protected:
  void ShowFieldValue() override;
  void StoreControlValue() override;

 private:
  TJvCustomEdit* FEdit;
};

class TJvCustomEdit : public TJvExCustomEdit {
  RTL_DECLARE_CLASS(TJvCustomEdit, TJvExCustomEdit)
 public:
  explicit TJvCustomEdit(rtl::TComponent* AOwner) : TJvExCustomEdit(AOwner) {}

  gui::TColor DisabledColor() const { return FDisabledColor; }
  virtual void SetDisabledColor(gui::TColor Value);
  gui::TColor DisabledTextColor() const { return FDisabledTextColor; }
  virtual void SetDisabledTextColor(gui::TColor Value);
  bool Flat() const { return !Ctl3D(); }
  virtual void SetFlat(bool Value) { SetCtl3D(!Value); }
  bool ParentFlat() const { return ParentCtl3D(); }
  void SetParentFlat(bool Value) { SetParentCtl3D(Value); }
  bool IsFlatStored() const { return !ParentCtl3D(); }
  TJvFieldDataConnector* DataConnector() const { return FDataConnector; }
  void SetDataConnector(TJvFieldDataConnector* Value) { FDataConnector->Assign(Value); }
  TJvCaret* Caret() const { return FCaret; }
  void SetCaret(TJvCaret* Value);
  TJvMaxPixel* MaxPixel() const { return FMaxPixel; }
  void SetMaxPixel(TJvMaxPixel* Value);
  void SetClipboardCommands(TJvClipboardCommands Value) override;

  // The text as the window has it, and the write accessor behind Text.
  virtual std::string ReadEditText() { return GetText(); }
  virtual void WriteEditText(const std::string& Value);
  std::string Text() { return ReadEditText(); }
  void SetText(const std::string& Value) { WriteEditText(Value); }

  // Written while a form description is read, the selection is kept and
  // applied when loading ends (the window and its text come later);
  // otherwise it goes to the window at once.
  void SetSelStart(Integer Value);
  void SetSelLength(Integer Value);

  void Loaded() override;
  void Dispatch(rtl::TMessage& Message) override;
  // The edit's own PopupMenu, else the shared edit menu prepared for it.
  gui::TPopupMenu* GetPopupMenu() override;

 protected:
  void Construct() override;
  void Destruct() override;
  virtual TJvFieldDataConnector* MakeDataConnector();
  virtual void SyncEditGroup() {}
  virtual void EmptyTextEnter() {}
  virtual void EmptyTextExit() {}
  void Change() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoEnter() override;
  void DoExit() override;
  void EnabledChanged() override;
  // Entering and leaving are passed on once each: a second enter without a
  // leave, or a leave without an enter, fires nothing.
  void MouseEnter(gui::TControl* Control) override;
  void MouseLeave(gui::TControl* Control) override;
  bool EraseBackground(gui::TCanvas* Canvas, Integer Param) override;
  void FocusReceived(win::HWND PreviousWnd) override;
  void FocusLost(win::HWND NextWnd) override;
  void DefineProperties(rtl::TFiler* Filer) override;
  // Paints a disabled edit in its own colours; false: the window paints.
  bool PaintDisabled(rtl::TMessage& Message);

 private:
  void CaretChanged(rtl::TObject* Sender);
  void MaxPixelChanged(rtl::TObject* Sender);
  // Cuts the text to the pixel limit, the caret kept where it can stay.
  void FitToMaxPixel();
  gui::TColor FDisabledColor = gui::clWindow;
  gui::TColor FDisabledTextColor = gui::clGrayText;
  TJvFieldDataConnector* FDataConnector = nullptr;
  TJvCaret* FCaret = nullptr;
  TJvMaxPixel* FMaxPixel = nullptr;
  bool FLoadedDone = false;
  bool FSelectionStreamed = false;
  Integer FStreamedSelStart = 0, FStreamedSelLength = 0;
  gui::TColor FLoadedFontColor = gui::clWindowText;
};

// Draws an edit's text in TextColor over its erased background, at the
// place the window would put it; false when the caller is to paint
// normally (StandardPaint set).
bool RenderEditText(gui::TCustomEdit* Edit, const std::string& Text, gui::TAlignment Alignment, bool StandardPaint,
                    bool PopupVisible, gui::TColor TextColor, rtl::TMessage& PaintMessage);

}  // namespace controls
