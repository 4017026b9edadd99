/*
 * Holds the part of the extension layer that does not depend on the base class, and instantiates
 * the template for the graphic, custom, edit and combo box bases. The template's WndProc and its
 * routing call the helpers here to turn dialog codes into sets and back, to rebuild key data, to
 * settle a hint's colour and to draw the flat frame. The helpers keep no state between calls.
 * InitializeJvExControls registers the property tables, one for each of the four classes.
 */
#include "controls/JvExControls.h"

#include "controls/JvExControlsImpl.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(controls::TJvExGraphicControl)
RTL_IMPLEMENT_CLASS(controls::TJvExCustomControl)
RTL_IMPLEMENT_CLASS(controls::TJvExCustomEdit)
RTL_IMPLEMENT_CLASS(controls::TJvExCustomComboBox)

namespace controls {

// These match the extern template declarations in the header, which stop other units from
// instantiating the layer themselves; a base dropped here would leave its users with unresolved
// symbols.
template class TJvExControl<gui::TGraphicControl>;
template class TJvExControl<gui::TCustomControl>;
template class TJvExControl<gui::TCustomEdit>;
template class TJvExControl<gui::TCustomComboBox>;

// The type record has static storage, so the returned pointer stays valid after the call.
const rtl::TTypeInfo* TypeInfoOf(TJvLibAboutInfo) {
  static constexpr const char* kNames[] = {"JvLibAbout"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvLibAboutInfo", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TJvClipboardCommand) {
  static constexpr const char* kNames[] = {"caCopy", "caCut", "caPaste", "caClear", "caUndo"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvClipboardCommand", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TJvClipboardCommands) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TJvClipboardCommand>("TJvClipboardCommands");
  return &kInfo;
}

namespace {

struct TCodeBit {
  TDialogCode Code;
  win::LRESULT Dlgc;
};
// Both conversions walk this table, so they stay each other's inverse for the bits listed. Native
// has no row on purpose: it is a marker, not a window bit.
constexpr TCodeBit kCodeBits[] = {
    {TDialogCode::WantAllKeys, win::DLGC_WANTALLKEYS}, {TDialogCode::WantArrows, win::DLGC_WANTARROWS},
    {TDialogCode::WantChars, win::DLGC_WANTCHARS},     {TDialogCode::Button, win::DLGC_BUTTON},
    {TDialogCode::HasSetSel, win::DLGC_HASSETSEL},     {TDialogCode::WantTab, win::DLGC_WANTTAB},
};

}  // namespace

// Bits without a row are dropped: 0x89 gives WantChars, HasSetSel and WantArrows, while 0x10 gives
// an empty set.
DialogCodeSet DialogCodesFromDlgc(win::LRESULT Dlgc) {
  DialogCodeSet codes;
  for (const TCodeBit& b : kCodeBits)
    if (Dlgc & b.Dlgc) codes.Include(b.Code);
  return codes;
}

win::LRESULT DlgcFromDialogCodes(DialogCodeSet Codes) {
  win::LRESULT dlgc = 0;
  for (const TCodeBit& b : kCodeBits)
    if (Codes.Contains(b.Code)) dlgc |= b.Dlgc;
  return dlgc;
}

// Shift and Ctrl together give 0x18000000. Just these three bits are rebuilt; a repeat count or
// scan code in the original key data is not carried over.
win::LPARAM KeyDataFromShift(TShiftState Shift) {
  win::LPARAM data = 0;
  if (Shift.Contains(gui::ssShift)) data |= 0x08000000;
  if (Shift.Contains(gui::ssCtrl)) data |= 0x10000000;
  if (Shift.Contains(gui::ssAlt)) data |= 0x20000000;
  return data;
}

void ResolveHintColor(gui::THintInfo& HintInfo, TControl* Control, TColor Colour) {
  if (Colour == gui::clNone) {
    if (gui::Application) HintInfo.HintColor = gui::Application->HintColor();
  } else if (Colour == gui::clDefault) {
    if (Control && Control->Parent()) {
      // The parent answers on a copy, so whatever else it changes in the record stays away from
      // this control's hint; only the colour is taken back. A parent of this layer that also has
      // clDefault asks its own parent in turn.
      gui::THintInfo copy = HintInfo;
      Control->Parent()->Perform(win::CM_HINTSHOW, 0, win::LPARAM(&copy));
      HintInfo.HintColor = copy.HintColor;
    }
  } else {
    HintInfo.HintColor = Colour;
  }
}

bool IsDesignerMessage(TControl* Control, const TMessage& Message) {
  const win::UINT m = Message.Msg;
  if (m == win::WM_SETFOCUS || m == win::WM_KILLFOCUS || m == win::WM_CANCELMODE || m == win::WM_NCHITTEST ||
      (m >= 0x0100 && m <= 0x0108) || (m >= 0x0200 && m <= 0x020A))
    return false;
  if (!Control || !Control->ComponentState().Contains(rtl::csDesigning)) return false;
  // No form designer exists in this framework: nothing is consumed.
  return false;
}

// Rect comes by value, so shrinking it does not touch the caller's. For 0,0,120,21 the outer frame
// follows that edge and the inner one 1,1,119,20. FrameRect leaves the inside unpainted.
void DrawFlatFrame(win::HDC DC, win::RECT Rect, TColor Color, bool Highlight) {
  win::HBRUSH brush =
      win::CreateSolidBrush(gui::ColorToRGB(Highlight ? FlatFrameFocusedColor : FlatFrameNormalColor));
  win::FrameRect(DC, &Rect, brush);
  win::InflateRect(&Rect, -1, -1);
  // With Highlight the first brush serves both frames. Otherwise it is deleted before its handle
  // is overwritten, so that one brush is left to delete at the end.
  if (!Highlight) {
    win::DeleteObject(brush);
    brush = win::CreateSolidBrush(gui::ColorToRGB(Color));
  }
  win::FrameRect(DC, &Rect, brush);
  win::DeleteObject(brush);
}

namespace {

// Published by the bases themselves; descendants publish the rest.
constexpr rtl::TPropInfo kGraphicProps[] = {
    rtl::Prop<&TJvExGraphicControl::AboutJvLib, &TJvExGraphicControl::SetAboutJvLib>("AboutJvLib").NotStored(),
};
constexpr rtl::TPropInfo kCustomControlProps[] = {
    rtl::Prop<&TJvExCustomControl::AboutJvLib, &TJvExCustomControl::SetAboutJvLib>("AboutJvLib").NotStored(),
    rtl::Prop<&TJvExCustomControl::DotNetHighlighting, &TJvExCustomControl::SetDotNetHighlighting>(
        "DotNetHighlighting", false),
};
constexpr rtl::TPropInfo kEditProps[] = {
    rtl::Prop<&TJvExCustomEdit::AboutJvLib, &TJvExCustomEdit::SetAboutJvLib>("AboutJvLib").NotStored(),
    rtl::Prop<&TJvExCustomEdit::DotNetHighlighting, &TJvExCustomEdit::SetDotNetHighlighting>(
        "DotNetHighlighting", false),
};
constexpr rtl::TPropInfo kComboProps[] = {
    rtl::Prop<&TJvExCustomComboBox::AboutJvLib, &TJvExCustomComboBox::SetAboutJvLib>("AboutJvLib").NotStored(),
    rtl::Prop<&TJvExCustomComboBox::DotNetHighlighting, &TJvExCustomComboBox::SetDotNetHighlighting>(
        "DotNetHighlighting", false),
};

}  // namespace

void InitializeJvExControls() {
  rtl::RegisterProperties(TJvExGraphicControl::StaticClass(), kGraphicProps);
  rtl::RegisterProperties(TJvExCustomControl::StaticClass(), kCustomControlProps);
  rtl::RegisterProperties(TJvExCustomEdit::StaticClass(), kEditProps);
  rtl::RegisterProperties(TJvExCustomComboBox::StaticClass(), kComboProps);
}

void FinalizeJvExControls() {}

}  // namespace controls
