// The control-extension bases: one layer between the framework's controls
// and the extended controls. Each base overrides WndProc and turns the
// framework's notifications and a few window messages into overridable
// handlers with typed arguments; every default handler rebuilds the message
// and hands it to the framework's window procedure, so a control that
// overrides nothing answers exactly as its framework parent. The layer adds
// a mouse-over flag, a per-control hint colour, mouse enter/leave and
// parent-colour events, a flat highlight frame for windowed controls and,
// for the edit, a filter of clipboard commands.
#pragma once

#include "controls/JvTypes.h"
#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Interfaces.h"

namespace controls {

using gui::TColor;
using gui::TControl;
using gui::TShiftState;
using rtl::Integer;
using win::TMessage;

// Asks a control whether it refuses to be subclassed (INoSubclass).
constexpr win::UINT CM_NOSUBCLASSQUERY = 0xB7D0;

enum TJvLibAboutInfo : uint8_t { JvLibAbout };
const rtl::TTypeInfo* TypeInfoOf(TJvLibAboutInfo);
const rtl::TTypeInfo* TypeInfoOf(TJvClipboardCommand);
const rtl::TTypeInfo* TypeInfoOf(TJvClipboardCommands);

// What WM_GETDLGCODE answers, as a set; Native stands for "leave the
// window's own answer as it is".
enum class TDialogCode : uint8_t { WantAllKeys, WantArrows, WantChars, Button, HasSetSel, WantTab, Native };
using DialogCodeSet = rtl::Set<TDialogCode>;

DialogCodeSet DialogCodesFromDlgc(win::LRESULT Dlgc);
// Only the six mapped bits; Native yields none.
win::LRESULT DlgcFromDialogCodes(DialogCodeSet Codes);
// The key-data word of a dialog character: Shift 0x08000000, Ctrl
// 0x10000000, Alt 0x20000000.
win::LPARAM KeyDataFromShift(TShiftState Shift);

// Puts into HintInfo the hint colour Colour stands for: clNone the
// application's, clDefault the parent's answer to CM_HINTSHOW (nothing
// without a parent), anything else itself.
void ResolveHintColor(gui::THintInfo& HintInfo, TControl* Control, TColor Colour);

// Whether the form designer consumes the message. Focus, cancel-mode,
// hit-test, key and mouse messages never; nor anything of a control that is
// not being designed. This framework has no form designer, so every message
// of a running program is routed.
bool IsDesignerMessage(TControl* Control, const TMessage& Message);

constexpr TColor FlatFrameFocusedColor = 0x00733800;
constexpr TColor FlatFrameNormalColor = 0x00808080;
// A one-pixel frame in the focused (Highlight) or normal colour, and inside
// it a second one in the focused colour or in Color.
void DrawFlatFrame(win::HDC DC, win::RECT Rect, TColor Color, bool Highlight);

// Implemented by every extension base; it has no operations of its own.
class IExtendedControl : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{8E6579C3-D683-4562-AFAB-D23C8526E386}");

 protected:
  ~IExtendedControl() = default;
};

// Implemented by controls that must not be subclassed (none here).
class INoSubclass : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{76942BC0-2A6E-4DC4-BFC9-8E110DB7F601}");

 protected:
  ~INoSubclass() = default;
};

// The layer itself, over one framework control class. Instantiated for the
// five bases below only (the definitions live in the library).
template <class Base>
class TJvExControl : public Base, public IExtendedControl {
 public:
  static constexpr bool kWindowed = std::is_base_of_v<gui::TWinControl, Base>;
  static constexpr bool kEdit = std::is_base_of_v<gui::TCustomEdit, Base>;

  explicit TJvExControl(rtl::TComponent* AOwner) : Base(AOwner) {}

  TJvLibAboutInfo AboutJvLib() const { return JvLibAbout; }
  void SetAboutJvLib(TJvLibAboutInfo) {}
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  bool MouseOver() const { return FMouseOver; }
  const rtl::TClassInfo* HintWindowClass() const { return FHintWindowClass; }
  void SetHintWindowClass(const rtl::TClassInfo* Value) { FHintWindowClass = Value; }
  // These replace the framework's own mouse events: the layer fires them.
  rtl::TNotifyEvent OnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(const rtl::TNotifyEvent& Value) { FOnMouseEnter = Value; }
  rtl::TNotifyEvent OnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(const rtl::TNotifyEvent& Value) { FOnMouseLeave = Value; }
  rtl::TNotifyEvent OnParentColorChange() const { return FOnParentColorChange; }
  void SetOnParentColorChange(const rtl::TNotifyEvent& Value) { FOnParentColorChange = Value; }
  // Windowed bases only.
  bool DotNetHighlighting() const { return FDotNetHighlighting; }
  void SetDotNetHighlighting(bool Value) { FDotNetHighlighting = Value; }
  // The edit base only.
  TJvClipboardCommands ClipboardCommands() const { return FClipboardCommands; }
  void SetClipboardCommandsProperty(TJvClipboardCommands Value) { SetClipboardCommands(Value); }

  void WndProc(TMessage& Message) override;
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override;

 protected:
  // --- overridable handlers; the defaults pass the rebuilt message on ---
  virtual void TextChanged();
  virtual bool AcceptsDialogChar(rtl::Word Key, TShiftState Shift);
  virtual bool HitTest(Integer X, Integer Y);
  virtual void PositionOrSizeChanged() {}
  virtual void AdjustDialogCodes(DialogCodeSet& Codes) { (void)Codes; }
  virtual void FocusReceived(win::HWND PreviousWnd);
  virtual void FocusLost(win::HWND NextWnd);
  virtual bool EraseBackground(gui::TCanvas* Canvas, Integer Param);
  virtual void SetClipboardCommands(TJvClipboardCommands Value) { FClipboardCommands = Value; }

  virtual void FocusChanged(TControl* Control);
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void ColorChanged();
  virtual void FontChanged();
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  virtual void ParentShowHintChanged();
  virtual bool HintShow(gui::THintInfo& HintInfo);
  virtual void MouseEnter(TControl* Control);
  virtual void MouseLeave(TControl* Control);
  virtual void CursorChanged();
  virtual void ShowingChanged();
  virtual void ShowHintChanged();
  virtual void ChildListChanging(TControl* Child, bool Inserting);
  virtual void ChildListChanged(TControl* Child, bool Inserting);

  // Sends a rebuilt message to the framework's window procedure.
  win::LRESULT InheritedMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);
  // Sets the flag alone, without the enter and leave events.
  void SetMouseOver(bool Value) { FMouseOver = Value; }

 private:
  // The notifications every base routes; false for other messages.
  bool RouteNotification(TMessage& Message);
  void RouteEraseBackground(TMessage& Message);
  void RouteDialogCode(TMessage& Message);
  void PaintFlatFrame(win::UINT Msg);

  TColor FHintColor = gui::clDefault;
  bool FMouseOver = false;
  bool FDotNetHighlighting = false;
  const rtl::TClassInfo* FHintWindowClass = nullptr;
  TJvClipboardCommands FClipboardCommands{caCopy, caCut, caPaste, caClear, caUndo};
  rtl::TNotifyEvent FOnMouseEnter, FOnMouseLeave, FOnParentColorChange;
};

class TJvExGraphicControl : public TJvExControl<gui::TGraphicControl> {
  RTL_DECLARE_CLASS(TJvExGraphicControl, TJvExControl<gui::TGraphicControl>)
 public:
  using TJvExControl::TJvExControl;
};

class TJvExCustomControl : public TJvExControl<gui::TCustomControl> {
  RTL_DECLARE_CLASS(TJvExCustomControl, TJvExControl<gui::TCustomControl>)
 public:
  using TJvExControl::TJvExControl;
};

class TJvExCustomEdit : public TJvExControl<gui::TCustomEdit> {
  RTL_DECLARE_CLASS(TJvExCustomEdit, TJvExControl<gui::TCustomEdit>)
 public:
  using TJvExControl::TJvExControl;
};

class TJvExCustomComboBox : public TJvExControl<gui::TCustomComboBox> {
  RTL_DECLARE_CLASS(TJvExCustomComboBox, TJvExControl<gui::TCustomComboBox>)
 public:
  using TJvExControl::TJvExControl;
};

extern template class TJvExControl<gui::TGraphicControl>;
extern template class TJvExControl<gui::TCustomControl>;
extern template class TJvExControl<gui::TCustomEdit>;
extern template class TJvExControl<gui::TCustomComboBox>;

void InitializeJvExControls();
void FinalizeJvExControls();

}  // namespace controls
