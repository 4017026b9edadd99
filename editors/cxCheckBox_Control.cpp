// The check box editor: its properties (the three values and their display
// texts, the glyph, how Null is drawn), its view data and view info (glyph
// and caption layout, paint state, focus rectangle, automatic size and
// painting), the control with its input, the action link and the unit's
// registrations.
#include <algorithm>

#include "editors/cxCheckBox.h"
#include "editors/cxEditUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxSetterUtils.h"
#include "editors/cxVariants.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Messages.h"

namespace editors {

// Turns an edit value into a painted check and user input back into an edit value. The properties
// match the value against their three values to get a state; the view data works out rectangles,
// flags and interaction state from it; the view info paints from those fields alone. Input runs
// the other way: Toggle picks the next state, SetState turns it into a value, and
// InternalSetEditValue brings the painted copy into step and raises Click and the change event.
// Handlers reached on the way may free the control, so an object watch is asked before members are
// touched again.
RTL_IMPLEMENT_CLASS(editors::TcxCheckBoxStyle)
RTL_IMPLEMENT_CLASS(editors::TcxCustomCheckBoxViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxCustomCheckBoxViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomCheckBoxProperties)
RTL_IMPLEMENT_CLASS(editors::TcxCheckBoxProperties)
RTL_IMPLEMENT_CLASS(editors::TcxCustomCheckBox)
RTL_IMPLEMENT_CLASS(editors::TcxCheckBox)
RTL_IMPLEMENT_CLASS(editors::TcxCheckBoxActionLink)
RTL_IMPLEMENT_CLASS(editors::TcxFilterCheckBoxHelper)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomCheckBoxProperties, TcxCheckBoxStyle, TcxCustomCheckBoxViewData,
                             TcxCustomCheckBoxViewInfo)
const rtl::TClassInfo* TcxCustomCheckBoxProperties::ContainerClass() { return &TcxCheckBox::StaticClass(); }
// Pairs the derived properties with the same style, view data and view info classes as their base.
// This pairing is what the static casts in CheckProperties, Calculate and ViewInfo rely on; they
// test nothing at run time.
CX_IMPLEMENT_EDIT_PROPERTIES(TcxCheckBoxProperties, TcxCheckBoxStyle, TcxCustomCheckBoxViewData,
                             TcxCustomCheckBoxViewInfo)

using rtl::Integer;

// The names stand in the order of the enumerators, so that index 2 is cbsGrayed. The info is
// static, so the pointer handed out stays valid.
const rtl::TTypeInfo* TypeInfoOf(TcxCheckBoxState) {
  static constexpr const char* kNames[] = {"cbsUnchecked", "cbsChecked", "cbsGrayed"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxCheckBoxState", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxCheckBoxNullValueShowingStyle) {
  static constexpr const char* kNames[] = {"nssUnchecked", "nssInactive", "nssGrayedChecked"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxCheckBoxNullValueShowingStyle", kNames);
  return &kInfo;
}

namespace {

// Construct starts the texts from these constants, and the Is...Stored tests compare with them.
// Using one source keeps the starting text and the text left out of a stream the same.
const char* const kDisplayChecked = "True";
const char* const kDisplayUnchecked = "False";
const char* const kDisplayGrayed = "";

// The lookup is made anew on each call, so a stored test compares with the localized text of that
// moment, not with the one Construct received.
std::string Localized(const char* S) {
  std::string text;
  SetLocalizedResString(S, text);
  return text;
}

// Half open: left and top belong to the rectangle, right and bottom do not. With left 0 and right
// 13, x = 12 is inside and x = 13 is outside.
bool Contains(const TRect& R, const TPoint& P) {
  return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

// The paint option of an in-place cell that asks for a focus rectangle.
constexpr Integer kPaintFocusRect = 1;

// R is a copy, so the caller's rectangle stays where it was.
TRect Offset(TRect R, Integer DX, Integer DY) {
  win::OffsetRect(&R, DX, DY);
  return R;
}

// Equal by value and of the same variant type.
bool SameExactly(const rtl::Variant& A, const rtl::Variant& B) {
  // The type test counts even where VariantsEqual would accept two values of different types, such
  // as a number and a Boolean.
  return A.VarType() == B.VarType() && VariantsEqual(A, B);
}

}  // namespace

// ---------------------------------------------------------------- properties

void TcxCustomCheckBoxProperties::Construct() {
  inherited::Construct();
  FDisplayChecked = Localized(kDisplayChecked);
  FDisplayUnchecked = Localized(kDisplayUnchecked);
  FDisplayGrayed = Localized(kDisplayGrayed);
  // Grayed starts as Null and the other two as Booleans. This is a set that AreDistinctValues
  // accepts.
  FValueChecked = rtl::Variant(true);
  FValueGrayed = rtl::Null();
  FValueUnchecked = rtl::Variant(false);
}

void TcxCustomCheckBoxProperties::Destruct() {
  // The bitmap belongs to these properties; others, the view info among them, only borrow the
  // pointer.
  rtl::FreeAndNil(FGlyph);
  inherited::Destruct();
}

// A source that is not a check box's properties is left wholly to the base. For the rest, fields
// and setters are mixed: the setters take care of side effects such as copying the glyph, and the
// plain fields are covered by the Changed at the end.
void TcxCustomCheckBoxProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomCheckBoxProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Several setters below may call Changed. The bracket round them is closed by the finally
  // object, also when one of them throws.
  BeginUpdate();
  rtl::TFinally ended([&] { EndUpdate(); });
  inherited::Assign(Source);
  FAllowGrayed = source->FAllowGrayed;
  FDisplayChecked = source->FDisplayChecked;
  FDisplayUnchecked = source->FDisplayUnchecked;
  FDisplayGrayed = source->FDisplayGrayed;
  SetFullFocusRect(source->FFullFocusRect);
  // Copies the picture into a bitmap of this object, or drops this object's bitmap if the source
  // has none; the two never share one.
  SetGlyph(source->FGlyph);
  SetGlyphCount(source->FGlyphCount);
  SetMultiLine(source->FMultiLine);
  SetNullStyle(source->FNullStyle);
  SetUseAlignmentWhenInplace(source->FUseAlignmentWhenInplace);
  // The three values go as a set: one at a time, a setter would refuse a
  // value that this object still holds for another state.
  if (AreDistinctValues(source->FValueChecked, source->FValueGrayed, source->FValueUnchecked)) {
    // Example: this object holds True for checked and False for unchecked, the source the reverse.
    // SetValueChecked(False) would be refused because False still stands for unchecked here.
    // Writing the fields together avoids that. A source set that fails the test leaves all three
    // values as they were.
    FValueChecked = source->FValueChecked;
    FValueGrayed = source->FValueGrayed;
    FValueUnchecked = source->FValueUnchecked;
  }
  Changed();
}

bool TcxCustomCheckBoxProperties::AreDistinctValues(const rtl::Variant& Checked, const rtl::Variant& Grayed,
                                                    const rtl::Variant& Unchecked) {
  // Grayed alone may be Null. True, Null, False passes; 1, Null, 1 fails because checked and
  // unchecked would be the same value and could not be told apart.
  return !Checked.IsNull() && !Unchecked.IsNull() && !VariantsEqual(Checked, Grayed) &&
         !VariantsEqual(Checked, Unchecked) && !VariantsEqual(Grayed, Unchecked);
}

// Like the other setters built on StoreChanged, it raises Changed only when a difference is
// reported, so setting the same text again causes no new layout.
void TcxCustomCheckBoxProperties::SetDisplayChecked(const std::string& Value) {
  if (StoreChanged(FDisplayChecked, Value)) Changed();
}
void TcxCustomCheckBoxProperties::SetDisplayUnchecked(const std::string& Value) {
  if (StoreChanged(FDisplayUnchecked, Value)) Changed();
}
void TcxCustomCheckBoxProperties::SetDisplayGrayed(const std::string& Value) {
  if (StoreChanged(FDisplayGrayed, Value)) Changed();
}
// A text equal to the localized default is not written. An object read back then keeps the default
// its own Construct looked up.
bool TcxCustomCheckBoxProperties::IsDisplayCheckedStored() const {
  return FDisplayChecked != Localized(kDisplayChecked);
}
bool TcxCustomCheckBoxProperties::IsDisplayUncheckedStored() const {
  return FDisplayUnchecked != Localized(kDisplayUnchecked);
}
bool TcxCustomCheckBoxProperties::IsDisplayGrayedStored() const { return FDisplayGrayed != Localized(kDisplayGrayed); }

void TcxCustomCheckBoxProperties::SetFullFocusRect(bool Value) {
  if (StoreChanged(FFullFocusRect, Value)) Changed();
}
void TcxCustomCheckBoxProperties::SetMultiLine(bool Value) {
  if (StoreChanged(FMultiLine, Value)) Changed();
}
void TcxCustomCheckBoxProperties::SetNullStyle(TcxCheckBoxNullValueShowingStyle Value) {
  if (StoreChanged(FNullStyle, Value)) Changed();
}
void TcxCustomCheckBoxProperties::SetUseAlignmentWhenInplace(bool Value) {
  if (StoreChanged(FUseAlignmentWhenInplace, Value)) Changed();
}

// Runs its body once per bitmap, so the change handler is attached as the bitmap is made. From
// then on, drawing into the bitmap directly also leads to Changed.
void TcxCustomCheckBoxProperties::EnsureGlyph() {
  if (FGlyph) return;
  FGlyph = rtl::Create<gui::TBitmap>();
  FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TcxCustomCheckBoxProperties::GlyphChanged));
}

// Reading creates an empty bitmap where there was none. Code that only wants to know whether a
// glyph is there asks HasGlyph first, as Calculate does.
gui::TBitmap* TcxCustomCheckBoxProperties::Glyph() {
  EnsureGlyph();
  return FGlyph;
}

// The glyph tells of its change as it takes the picture; whoever hears it
// may free these properties.
void TcxCustomCheckBoxProperties::SetGlyph(gui::TBitmap* Value) {
  const rtl::TObjectWatch self(this);
  if (!Value) {
    rtl::FreeAndNil(FGlyph);
  } else {
    EnsureGlyph();
    // Copies, so the caller keeps its own bitmap. The copy may already set off GlyphChanged, and
    // with it listeners, before this call returns.
    FGlyph->Assign(Value);
  }
  // Needed for the null branch too, where no picture is assigned that could tell of the change.
  if (self.Alive()) Changed();
}

// An empty bitmap, such as one made by a mere read of Glyph, counts as no glyph.
bool TcxCustomCheckBoxProperties::IsGlyphStored() const { return FGlyph && !FGlyph->Empty(); }

// Without a bitmap the count has nothing to divide, so the new number is kept quietly. Zero or
// less is accepted as well; Calculate then does not treat the bitmap as a user glyph.
void TcxCustomCheckBoxProperties::SetGlyphCount(Integer Value) {
  if (FGlyphCount == Value) return;
  FGlyphCount = Value;
  if (FGlyph) Changed();
}

// Also true for the value a setter's own state already holds, so setting it again does nothing. To
// swap the checked and unchecked values through the setters, one of them must first be moved to a
// third value.
bool TcxCustomCheckBoxProperties::IsOneOfTheValues(const rtl::Variant& Value) const {
  return VariantsEqual(Value, FValueChecked) || VariantsEqual(Value, FValueGrayed) ||
         VariantsEqual(Value, FValueUnchecked);
}

// A value that equals nothing, itself included (NaN), could never be read
// back as its state: it is refused as Null is.
void TcxCustomCheckBoxProperties::SetValueChecked(const rtl::Variant& Value) {
  if (Value.IsNull() || !VariantsEqual(Value, Value) || IsOneOfTheValues(Value)) return;
  FValueChecked = Value;
  Changed();
}

// Needs no test for Null or for a value unequal to itself: whatever matches neither the checked
// nor the unchecked value reads back as grayed anyway.
void TcxCustomCheckBoxProperties::SetValueGrayed(const rtl::Variant& Value) {
  if (IsOneOfTheValues(Value)) return;
  FValueGrayed = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetValueUnchecked(const rtl::Variant& Value) {
  if (Value.IsNull() || !VariantsEqual(Value, Value) || IsOneOfTheValues(Value)) return;
  FValueUnchecked = Value;
  Changed();
}

// Compares the type too, so a value that merely equals True but has another type is still written
// and keeps its type in the stream.
bool TcxCustomCheckBoxProperties::IsValueCheckedStored() const {
  return !SameExactly(FValueChecked, rtl::Variant(true));
}
bool TcxCustomCheckBoxProperties::IsValueUncheckedStored() const {
  return !SameExactly(FValueUnchecked, rtl::Variant(false));
}

// Goes through the virtual PrepareDisplayValue, so a derived class that overrides that one also
// changes every state read here. The number it delivers must be one of the enumerators, 0 to 2.
TcxCheckBoxState TcxCustomCheckBoxProperties::GetCheckState(const rtl::Variant& AEditValue) {
  rtl::Variant display;
  PrepareDisplayValue(AEditValue, display, false);
  return TcxCheckBoxState(display.AsInteger());
}

// Grayed is the fallback and not a match: a value that equals neither of the other two lands
// there, even if it differs from ValueGrayed. With the starting values True gives 1, False gives 0
// and Null gives 2.
void TcxCustomCheckBoxProperties::PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue,
                                                      bool) {
  Integer state = cbsGrayed;
  if (VariantsEqual(AEditValue, FValueChecked))
    state = cbsChecked;
  else if (VariantsEqual(AEditValue, FValueUnchecked))
    state = cbsUnchecked;
  ADisplayValue = rtl::Variant(int32_t(state));
}

// Compares what would be shown. Two different values that match neither checked nor unchecked are
// equal here, since both show as grayed.
bool TcxCustomCheckBoxProperties::CompareDisplayValues(const rtl::Variant& AEditValue1,
                                                       const rtl::Variant& AEditValue2) {
  return GetCheckState(AEditValue1) == GetCheckState(AEditValue2);
}

void TcxCustomCheckBoxProperties::GetDisplayTextW(const rtl::Variant& AEditValue, bool, std::string& AText, bool) {
  switch (GetCheckState(AEditValue)) {
    case cbsUnchecked: AText = FDisplayUnchecked; break;
    case cbsChecked: AText = FDisplayChecked; break;
    case cbsGrayed: AText = FDisplayGrayed; break;
  }
}

// Stricter than GetCheckState: a value that is merely shown as grayed is not valid unless it is
// ValueGrayed itself, and the variant type has to agree as well.
bool TcxCustomCheckBoxProperties::IsEditValueValid(const rtl::Variant& AEditValue, bool AEditFocused) {
  return inherited::IsEditValueValid(AEditValue, AEditFocused) &&
         (SameExactly(AEditValue, FValueChecked) || SameExactly(AEditValue, FValueGrayed) ||
          SameExactly(AEditValue, FValueUnchecked));
}

// ----------------------------------------------------------------- view data

TcxCustomCheckBoxProperties* TcxCustomCheckBoxViewData::CheckProperties() const {
  // Unchecked cast; it holds because this view data is created for check box properties only,
  // through the pairing at the top.
  return static_cast<TcxCustomCheckBoxProperties*>(Properties);
}

// The glyph side decides the caption's horizontal flag; a multi-line
// caption wraps and is laid from the top.
TcxDrawTextFlags TcxCustomCheckBoxViewData::GetCaptionTextFlags(gui::TAlignment AGlyphSide) {
  TcxDrawTextFlags flags = AGlyphSide == gui::taCenter ? dtfAlignHCenter : dtfAlignLeft;
  flags |= dtfShowPrefix;
  const bool multiLine = CheckProperties()->MultiLine();
  flags |= multiLine ? dtfDontClip | dtfWordBreak : dtfSingleLine;
  // In place even a wrapped caption is centred vertically; only a stand-alone multi-line one
  // starts at the top.
  flags |= IsInplace || !multiLine ? dtfAlignVCenter : dtfAlignTop;
  return flags;
}

void TcxCustomCheckBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                          gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo,
                                          bool AIsMouseEvent) {
  // Comes first, because the lines below read fields such as ClientArea and HotState and replace
  // others, DrawTextFlags among them.
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  auto* vi = static_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  TcxCustomCheckBoxProperties* props = CheckProperties();
  vi->InnerEditVisible = true;
  vi->Selected = false;
  vi->ListOpen = false;
  vi->DrawTextFlags = 0;
  // Without an editor, as for a cell that is only painted, the text in the view info is left as it
  // stands.
  if (Edit) vi->Text = Edit->Caption();

  // A cell with no caption to show centres its glyph whatever the alignment says, unless
  // UseAlignmentWhenInplace asks for it to be kept.
  gui::TAlignment side = props->GlyphAlignment();
  if (IsInplace && !props->InplaceCaptionShown() && !props->UseAlignmentWhenInplace() && vi->Text.empty())
    side = gui::taCenter;
  vi->Alignment = side;
  vi->CaptionFlags = GetCaptionTextFlags(side);

  // A hot-tracked box under the mouse or focused shows a stronger frame.
  // An editor's hot and focused styles already hold it (the container's
  // state styles strengthen the normal border alike), so only a view
  // without an editor strengthens it here: a view data used again, which
  // remembers the focus, must not strengthen it a second time.
  TcxEditBorderStyle style = Style()->BorderStyle();
  if (vi->HotState == 2 && !Edit) {
    // One step only: the else chain stops None, just made flat, from going on to 3D. A style not
    // named here, such as thick, stays.
    if (style == ebsNone) style = ebsFlat;
    else if (style == ebsSingle) style = ebsThick;
    else if (style == ebsFlat) style = ebs3D;
  }
  vi->CheckBorderStyle = style;
  // HasGlyph is asked first so that a mere layout does not create an empty bitmap.
  vi->Glyph = props->HasGlyph() ? props->Glyph() : nullptr;
  vi->GlyphCount = props->GlyphCount();
  vi->NullStyle = props->NullStyle();
  vi->IsUserGlyph = vi->GlyphCount > 0 && vi->Glyph && !vi->Glyph->Empty();
  // A themed or user glyph has no frame of ours round it, so no band is kept and DrawBackground
  // draws its rectangle in by nothing.
  vi->CheckBorderWidth = NativeStyle || vi->IsUserGlyph ? 0 : CheckBorderWidth(style);
  const win::SIZE glyph = CalcEditCheckSize(vi->Glyph, vi->GlyphCount, NativeStyle);

  // The check area G and the caption rectangle T.
  const bool themed = NativeStyle && NativeThemeUsable(true, tcButton);
  // Both start as the whole client area. G is then cut down to the glyph and T gets what is left
  // beside it.
  TRect g = vi->ClientArea, t = vi->ClientArea;
  if (IsInplace) {
    // The caption stops 2 pixels short of the side away from the glyph. The glyph itself moves 2
    // pixels in from its own edge only in a cell without a caption.
    if (side == gui::taLeftJustify) {
      t.right -= 2;
      if (!props->InplaceCaptionShown()) g.left += 2;
    } else if (side == gui::taRightJustify) {
      t.left += 2;
      if (!props->InplaceCaptionShown()) g.right -= 2;
    }
    t.top += ContentParams.Offsets.top;
    t.bottom -= ContentParams.Offsets.bottom;
  } else {
    // The caption is set in by 2 pixels but, as a rule, begins 1 pixel higher. An unthemed glyph
    // is set in by 2 as well, while a themed one keeps the full area.
    t = cxRectDeflate(t, 2);
    if (!props->InplaceCaptionShown()) t.top -= 1;
    if (!themed) g = cxRectDeflate(g, 2);
  }
  // Centres the glyph if it is lower than the area; otherwise the area's height is kept. Example:
  // a client area 21 high, drawn in by 2, runs from 2 to 19. A glyph of 13 leaves 4 over, so it
  // goes from 4 to 17.
  if (glyph.cy < g.bottom - g.top) {
    g.top += (g.bottom - g.top - glyph.cy) / 2;
    g.bottom = g.top + glyph.cy;
  }
  if (glyph.cx < g.right - g.left) {
    if (side == gui::taCenter) {
      g.left += (g.right - g.left - glyph.cx) / 2;
      g.right = g.left + glyph.cx;
    } else if (side == gui::taRightJustify) {
      g.left = g.right - glyph.cx;
      // Leaves a 3 pixel gap before the glyph, one less for an in-place caption. With g.right at
      // 119 and a glyph of 13, the glyph starts at 106 and a stand-alone caption ends at 103.
      t.right = g.right - glyph.cx - 3 + (IsInplace && props->InplaceCaptionShown() ? 1 : 0);
    } else {
      g.right = g.left + glyph.cx;
      // The same 3 pixel gap on the other side: a glyph from 2 to 15 puts the caption's left edge
      // at 18.
      t.left = g.right + 3;
    }
  } else {
    // The glyph takes up the full width, so the caption rectangle is folded to zero width.
    t.right = t.left;
  }
  // A disabled caption without native style gets one pixel more to the right and below.
  // CalculateConstantPartSize takes the pixel of width off again, so the text wraps as it does
  // when enabled.
  if (!Enabled && !NativeStyle) {
    t.right += 1;
    t.bottom += 1;
  }
  vi->CheckBoxRect = g;
  vi->TextRect = t;

  // The modifier keys are dropped so that a click with Shift, Alt or Ctrl held counts as a plain
  // one. Shift is a copy; the caller's set is not changed.
  Shift.Exclude(gui::ssShift);
  Shift.Exclude(gui::ssAlt);
  Shift.Exclude(gui::ssCtrl);
  // Null for a cell painted without an editor, which then cannot be held down by the space bar.
  auto* box = dynamic_cast<TcxCustomCheckBox*>(Edit);
  if (!Enabled)
    vi->CheckBoxState = cpsDisabled;
  else if (box && box->PressedBySpace())
    vi->CheckBoxState = cpsPressed;
  else if (!IsDesigning && Contains(ABounds, P)) {
    // Reads the earlier CheckBoxState before replacing it. The box is pressed if this event is the
    // left press, or if it was pressed and the button is still down. Coming in with the button
    // already held gives normal. Leaving while holding gives normal too, so coming back does not
    // press it again. The whole bounds count, caption included.
    const gui::TShiftState left{gui::ssLeft};
    if (Shift.Empty())
      vi->CheckBoxState = cpsHot;
    else if (Shift == left && (Button == MouseButtonToCode(gui::mbLeft) || vi->CheckBoxState == cpsPressed))
      vi->CheckBoxState = cpsPressed;
    else
      vi->CheckBoxState = cpsNormal;
  } else {
    vi->CheckBoxState = cpsNormal;
  }
  // Has to follow the layout, since it reads the alignment, the caption rectangle and the caption
  // flags.
  CalculateFocusRect(ACanvas, vi);
  // DrawBackground hands LineColor to PaintEditCheck as the border colour, so this is where a
  // single-framed in-place box gets its highlight when hot or, unless disabled, in the designer.
  if (IsInplace && vi->CheckBorderStyle == ebsSingle)
    vi->LineColor = vi->CheckBoxState == cpsHot || (IsDesigning && vi->CheckBoxState != cpsDisabled)
                        ? gui::clHighlight
                        : gui::clBtnShadow;
  vi->IsTextColorAssigned = Style()->AssignedValues().Contains(csvTextColor);
}

void TcxCustomCheckBoxViewData::PrepareDrawValue(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                                                 TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = static_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  // A preview shows a checked box whatever the value is.
  vi->State = PreviewMode ? cbsChecked : CheckProperties()->GetCheckState(AEditValue);
  if (IsInplace && !CheckProperties()->InplaceCaptionShown()) vi->Text.clear();
  // Worked out again because the text may just have been cleared; without a caption a box aligned
  // to a side has no focus rectangle.
  CalculateFocusRect(ACanvas, vi);
}

void TcxCustomCheckBoxViewData::CalculateFocusRect(TcxCanvas* ACanvas, TcxCustomCheckBoxViewInfo* AViewInfo) {
  TcxCustomCheckBoxViewInfo* vi = AViewInfo;
  const bool caption = !IsInplace || CheckProperties()->InplaceCaptionShown();
  const bool centre = vi->Alignment == gui::taCenter;
  // Emptied first, so every early return below means no frame.
  vi->FocusRect = TRect{0, 0, 0, 0};
  if (!Focused) return;
  // A centred stand-alone box shows its focus too, round the whole client
  // area; in place a centred cell shows it when the host asks.
  if (!((caption && !centre) || (centre && (!IsInplace || (PaintOptions & kPaintFocusRect))))) return;
  TRect r;
  if (centre) {
    r = cxRectDeflate(vi->ClientArea, 1);
  } else {
    if (vi->Text.empty()) return;
    r = vi->TextRect;
    // The frame fits the measured text unless FullFocusRect asks for the whole caption area. With
    // no canvas to measure on, the whole area is used as well.
    if (!CheckProperties()->FullFocusRect() && ACanvas) {
      if (vi->Font) ACanvas->SetFont(vi->Font);
      TRect text = vi->TextRect;
      ACanvas->CalcTextRect(vi->Text, text, vi->CaptionFlags);
      r = text;
    }
    r = cxRectDeflate(r, -1);
  }
  if (cxRectIsEmpty(r)) return;
  if (centre) {
    r.top = std::max(r.top, vi->ClientArea.top);
    r.bottom = std::min(r.bottom, vi->ClientArea.bottom);
  } else {
    // Stand-alone, the frame may reach 1 pixel above and below the caption rectangle; in place the
    // minus sign keeps it 1 pixel inside. For a caption from 3 to 19 the limits are 2 to 20 and 4
    // to 18.
    const Integer dy = IsInplace ? -1 : 1;
    const TRect limit{vi->TextRect.left - 1, vi->TextRect.top - dy, vi->TextRect.right + 1, vi->TextRect.bottom + dy};
    win::IntersectRect(&r, &r, &limit);
    r.right = std::min(r.right, vi->ControlRect.right - 1);
  }
  vi->FocusRect = r;
}

void TcxCustomCheckBoxViewData::CalculateConstantPartSize(TcxCustomEditViewInfo* AViewInfo,
                                                          win::SIZE& AMinContentSize, win::SIZE& ASize) {
  inherited::CalculateConstantPartSize(AViewInfo, AMinContentSize, ASize);
  auto* vi = static_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  // Starts from the glyph rectangle already in the view info, so Calculate must have filled it
  // before.
  win::SIZE part{vi->CheckBoxRect.right - vi->CheckBoxRect.left, vi->CheckBoxRect.bottom - vi->CheckBoxRect.top};
  TcxCanvas* canvas = GetScreenCanvas();
  if (vi->Font) canvas->SetFont(vi->Font);
  std::string caption = vi->Text;
  if (IsInplace) {
    // Adds to the caption's width everything in the cell that is not caption. A control 100 wide
    // with a caption area of 80 and a text of 60 needs 60 + 20 = 80. Without such a caption the
    // glyph gets 4 extra pixels.
    if (!caption.empty() && vi->Alignment != gui::taCenter)
      part.cx = canvas->TextWidth(RemoveAccelChars(caption)) + (vi->ControlRect.right - vi->ControlRect.left) -
                (vi->TextRect.right - vi->TextRect.left);
    else
      part.cx += 4;
    // Depends on the band round the frame: width 0 adds 2 pixels, 1 adds none, and 2 takes 2 away.
    part.cy += (1 - vi->CheckBorderWidth) * 2;
  } else if (!NativeStyle) {
    // Makes up for the 2 pixels above and below by which Calculate draws in an unthemed glyph
    // area.
    part.cy += 4;
  }
  // A centred or in-place box is measured by a sample line, so its height does not depend on the
  // caption. Otherwise the caption itself is measured and may wrap to several lines.
  const std::string measured = vi->Alignment == gui::taCenter || IsInplace ? "Gg" : RemoveAccelChars(caption);
  // Never below 1, so a caption area folded to nothing still gives the measuring a valid width.
  Integer width = std::max<Integer>(vi->TextRect.right - vi->TextRect.left, 1);
  if (!Enabled && !NativeStyle) width -= 1;
  TRect r{0, 0, std::max<Integer>(width, 1), 0};
  Integer textHeight = 0;
  if (!measured.empty()) {
    // The accelerator marks are already out of the text, so the prefix flag is dropped; an
    // ampersand that is left would otherwise be taken for a mark.
    canvas->CalcTextRect(measured, r, (vi->CaptionFlags & ~dtfShowPrefix) | dtfCalcRectOnly);
    textHeight = r.bottom - r.top;
  } else {
    // An empty caption still counts as one line high.
    textHeight = canvas->TextHeight("Gg");
  }
  ASize.cx += part.cx;
  // Glyph and caption stand side by side, so the higher one decides. A glyph part of 17 beside one
  // line of 13 gives 17; beside two lines of 26 it gives 26.
  ASize.cy += std::max(part.cy, textHeight);
}

// ----------------------------------------------------------------- view info

void TcxCustomCheckBoxViewInfo::Assign(rtl::TObject* Source) {
  // Carries over the interaction state and the shown check; rectangles and flags are not copied
  // here, as Calculate works them out.
  if (auto* source = dynamic_cast<TcxCustomCheckBoxViewInfo*>(Source)) {
    CheckBoxState = source->CheckBoxState;
    State = source->State;
  }
  inherited::Assign(Source);
}

TcxRegion* TcxCustomCheckBoxViewInfo::CreateUpdateRegion(TcxContainerViewInfo* AViewInfo) {
  // The base's region covers its own differences; the glyph's rectangle is added only if the
  // interaction state or the check differs from the old view info.
  TcxRegion* region = inherited::CreateUpdateRegion(AViewInfo);
  auto* old = dynamic_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  if (old && (old->CheckBoxState != CheckBoxState || old->State != State))
    region->Combine(rtl::Create<TcxRegion>(CheckBoxRect), rcmUnion);
  return region;
}

void TcxCustomCheckBoxViewInfo::MoveBy(Integer DX, Integer DY) {
  inherited::MoveBy(DX, DY);
  CheckBoxRect = Offset(CheckBoxRect, DX, DY);
  // An empty rectangle means no focus frame and is left untouched.
  if (!cxRectIsEmpty(FocusRect)) FocusRect = Offset(FocusRect, DX, DY);
}

bool TcxCustomCheckBoxViewInfo::RepaintEx(gui::TWinControl* AControl, const TRect& AInnerRect,
                                          TcxCustomEditViewInfo* AOldViewInfo) {
  bool result = inherited::RepaintEx(AControl, AInnerRect, AOldViewInfo);
  auto* old = dynamic_cast<TcxCustomCheckBoxViewInfo*>(AOldViewInfo);
  if (old && AControl && AControl->HandleAllocated() &&
      (old->CheckBoxState != CheckBoxState || old->State != State)) {
    // The glyph's rectangle is shifted by Origin before it is invalidated in the control's window.
    // A changed glyph makes the result true even when the base found nothing to repaint.
    const TRect r = Offset(CheckBoxRect, Origin.x, Origin.y);
    InvalidateRectExcept(AControl->Handle(), r, TRect{0, 0, 0, 0}, EraseBackground);
    result = true;
  }
  return result;
}

void TcxCustomCheckBoxViewInfo::DrawBackground(TcxCanvas* ACanvas) {
  const bool solid = !IsBackgroundTransparent();
  // A user glyph, or a theme part the background shows through, is drawn
  // over the background, so the background goes under it too.
  const TcxCheckBoxState shown = State == cbsGrayed && NullStyle == nssUnchecked ? cbsUnchecked : State;
  // The theme counts check box states from 1 in groups of four: unchecked, checked, mixed, each as
  // normal, hot, pressed, disabled. Checked and hot gives 1 * 4 + 1 + 1 = 6. The sum depends on
  // the order of both enums.
  const bool seeThroughTheme =
      UseTheme && IsThemeBackgroundPartiallyTransparent(AcquireThemeHandle(tcButton), win::BP_CHECKBOX,
                                                        rtl::Integer(shown) * 4 + rtl::Integer(CheckBoxState) + 1);
  const bool paintOver = !solid && (IsUserGlyph || seeThroughTheme);
  // The custom draw, or the parent painted under a transparent box, may
  // free the box, this with it: the painting ends there.
  const rtl::TObjectWatch alive(this);
  DrawEditBackgroundArea(ACanvas, ControlRect, cxRectDeflate(CheckBoxRect, CheckBorderWidth), paintOver);
  if (!alive.Alive()) return;
  // Drawn after the background and before the caption and focus frame, which lie on top. Grayed is
  // passed as supported whatever AllowGrayed says, because a value can read as grayed even where
  // Toggle skips that state.
  PaintEditCheck(ACanvas, CheckBoxRect, State, CheckBoxState, Glyph, GlyphCount, CheckBorderStyle, UseTheme,
                 LineColor, FillColor, solid, IsDesigning, Focused, true, NullStyle);
  DrawText(ACanvas);
  if (!cxRectIsEmpty(FocusRect)) {
    // Set only now, since DrawText may have left the font in the caption's colour.
    ACanvas->Font()->SetColor(gui::clBtnText);
    ACanvas->SetBrushColor(FillColor);
    ACanvas->DrawFocusFrame(FocusRect);
  }
}

void TcxCustomCheckBoxViewInfo::DrawText(TcxCanvas* ACanvas) {
  if (Alignment == gui::taCenter || Text.empty()) return;
  if (Font) ACanvas->SetFont(Font);
  ACanvas->Font()->SetColor(TextColor);
  ACanvas->Brush()->SetStyle(gui::bsClear);
  // Asks whether the editor serves as the inner control of another container. Only the answer
  // matters, so the reference is given back at once and the pointer is not used further.
  void* inner = nullptr;
  const bool innerControl =
      Edit && Edit->QueryInterface(IcxContainerInnerControl::IID, &inner) == rtl::S_OK && inner;
  if (inner) static_cast<IcxContainerInnerControl*>(inner)->Release();
  // The disabled look is used only if all four fail: the box is disabled, is no inner control, has
  // no text colour of its own and is not themed.
  const bool normal = Enabled || innerControl || IsTextColorAssigned || UseTheme;
  ACanvas->DrawTextInRect(Text, TextRect, CaptionFlags, normal);
  ACanvas->Brush()->SetStyle(gui::bsSolid);
}

// ------------------------------------------------------------------- control

void TcxCustomCheckBox::Initialize() {
  inherited::Initialize();
  // Without this style a quick second click arrives as an ordinary press, so two fast clicks
  // toggle twice.
  SetControlStyle(ControlStyle() - gui::TControlStyle{gui::csDoubleClicks});
  SetWidth(121);
  rtl::Variant value;
  // Asks for the value that stands for unchecked instead of assuming False, so it follows whatever
  // the active properties hold.
  TextToEditValue(rtl::Variant(int32_t(cbsUnchecked)), value, false);
  InternalSetEditValue(value);
}

TcxContainerStyleValues TcxCustomCheckBox::HiddenStyleValues() {
  TcxContainerStyleValues values = inherited::HiddenStyleValues();
  values.Include(csvEdges);
  return values;
}

void TcxCustomCheckBox::GetEditSizeProperties(TcxEditSizeProperties& AProps) {
  AProps.Height = -1;
  AProps.MaxLineCount = ActiveProperties()->MultiLine() ? 0 : 1;
  // The width offered is that of the caption area alone; the glyph's share is added by
  // CalculateConstantPartSize.
  AProps.Width = ViewInfo()->TextRect.right - ViewInfo()->TextRect.left;
}

// The incoming value is a state.
void TcxCustomCheckBox::TextToEditValue(const rtl::Variant& AText, rtl::Variant& AEditValue, bool) {
  TcxCustomCheckBoxProperties* props = ActiveProperties();
  // Null and unset values become -1 and, like any number outside the three states, end up as
  // Unassigned. Otherwise this is the reverse of GetCheckState: 1 gives ValueChecked.
  const Integer state = AText.IsNull() || AText.IsEmpty() ? -1 : AText.AsInteger();
  switch (state) {
    case cbsUnchecked: AEditValue = props->ValueUnchecked(); break;
    case cbsChecked: AEditValue = props->ValueChecked(); break;
    case cbsGrayed: AEditValue = props->ValueGrayed(); break;
    default: AEditValue = rtl::Unassigned();
  }
}

// Worked out from the edit value on each call. ViewInfo()->State is only the painted copy and may
// lag behind until SyncShownState runs.
TcxCheckBoxState TcxCustomCheckBox::State() {
  rtl::Variant value;
  GetEditValue(value);
  return ActiveProperties()->GetCheckState(value);
}

void TcxCustomCheckBox::SetState(TcxCheckBoxState Value) {
  // While the form is being read, the values the states stand for may not have arrived yet, so the
  // state is only noted and Loaded applies it. A later set replaces an earlier one.
  if (ComponentState().Contains(rtl::csLoading)) {
    FLoadingState = Value;
    FHasLoadingState = true;
    return;
  }
  if (Value == State()) return;
  rtl::Variant value;
  TextToEditValue(rtl::Variant(int32_t(Value)), value, false);
  ChangeEditValue(value);
}

// The state is left out of the stream only if an action supplies the same one. Grayed is never
// equal to either of an action's two, so it is kept.
bool TcxCustomCheckBox::IsStateStored() {
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  return !(action && (action->Checked() ? cbsChecked : cbsUnchecked) == State());
}

void TcxCustomCheckBox::SetCheckedSilently(bool Value) {
  LockClick(true);
  LockChangeEvents(true);
  // Both locks are let go in reverse order, also when SetChecked throws.
  rtl::TFinally unlock([&] {
    LockChangeEvents(false, false);
    LockClick(false);
  });
  SetChecked(Value);
}

// OnClick, the change events, validation and posting may free the
// editor: nothing of it is touched after that.
void TcxCustomCheckBox::Toggle() {
  const rtl::TObjectWatch self(this);
  {
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false);
    });
    // This guard is declared after the event lock and so ends before it: the editing flag is off
    // again by the time the change events are released.
    SetUserEditing(true);
    rtl::TFinally editing([&] {
      if (self.Alive()) SetUserEditing(false);
    });
    switch (State()) {
      // AllowGrayed decides only whether the grayed state is entered from here. A box that is
      // already grayed moves on to checked either way.
      case cbsUnchecked: SetState(ActiveProperties()->AllowGrayed() ? cbsGrayed : cbsChecked); break;
      case cbsChecked: SetState(cbsUnchecked); break;
      case cbsGrayed: SetState(cbsChecked); break;
    }
  }
  // Stands outside the block so that the change events have been delivered first; a handler may
  // have freed the box by now. Validation runs only when there is something to post at once.
  if (self.Alive() && ActiveProperties()->ImmediatePost() && NeedsPost() && ValidateEdit(true)) PostEditValue(false);
}

bool TcxCustomCheckBox::IsParentBackgroundUsed() {
  return IsNativeStyle() && ParentBackground() && !IsInplace() && !Transparent();
}

bool TcxCustomCheckBox::CanClickWhileLoading() {
  return DataBinding()->ProviderInterface()->HasDataStore();
}

void TcxCustomCheckBox::DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  inherited::DoEditKeyDown(Key, Shift);
  // Tested after the base, which may have used up the key by changing it.
  if (Key != win::VK_SPACE) return;
  const TcxCheckPaintState state = ViewInfo()->CheckBoxState;
  // Key repeats while the bar is held find the box pressed and stop here, as do a press begun with
  // the mouse and a disabled box.
  if (state != cpsNormal && state != cpsHot) return;
  // Calculate reads this flag and keeps the box pressed through the refresh below, wherever the
  // mouse is.
  FPressedBySpace = true;
  ViewInfo()->CheckBoxState = cpsPressed;
  RefreshAtCursor(false);
  Key = 0;
}

void TcxCustomCheckBox::DoEditKeyUp(rtl::Word& Key, gui::TShiftState Shift) {
  inherited::DoEditKeyUp(Key, Shift);
  // The toggle happens on release, and only if the box is still pressed at that moment.
  if (Key != win::VK_SPACE || ViewInfo()->CheckBoxState != cpsPressed) return;
  // Cleared before Toggle, since a new layout during it would otherwise show the box as pressed
  // again. Toggle comes last because it may free the control.
  FPressedBySpace = false;
  ViewInfo()->CheckBoxState = cpsNormal;
  if (HandleAllocated()) InvalidateControlRect(this, ViewInfo()->CheckBoxRect, false);
  Toggle();
}

void TcxCustomCheckBox::DoEditKeyPress(char& Key) {
  const rtl::TObjectWatch self(this);
  inherited::DoEditKeyPress(Key);
  if (!self.Alive()) {
    // Key belongs to the caller, so it may still be written when this object is gone.
    Key = 0;
    return;
  }
  // Covers a space in a cell whose box was not pressed by a key-down. If DoEditKeyDown has pressed
  // it, the state is not normal and the key-up toggles instead, so one keystroke does not toggle
  // twice.
  if (Key == ' ' && IsInplace() && ViewInfo()->CheckBoxState == cpsNormal) {
    Toggle();
    Key = 0;
  }
}

void TcxCustomCheckBox::SyncShownState(bool AClick) {
  TcxCustomCheckBoxViewInfo* vi = ViewInfo();
  // The painted copy is updated before Click, so a handler that looks at the box finds the new
  // state. Click may free the control, hence the test before FireChange.
  vi->State = State();
  if (HandleAllocated()) InvalidateControlRect(this, vi->CheckBoxRect, false);
  if (!AClick) return;
  const rtl::TObjectWatch self(this);
  Click();
  if (self.Alive()) FireChange();
}

void TcxCustomCheckBox::InternalSetEditValue(const rtl::Variant& AValue) {
  // Taken before the base stores the new value. If old and new value stand for the same state,
  // there is no Click; the refresh at the end happens all the same.
  const TcxCheckBoxState before = State();
  const rtl::TObjectWatch self(this);
  inherited::InternalSetEditValue(AValue);
  if (self.Alive() && State() != before) SyncShownState(true);
  if (self.Alive()) RefreshAtCursor(false);
}

// Released over the box after a press: the click toggles.
void TcxCustomCheckBox::UpdateButtonStateChanges(TcxCustomEditViewInfo* AOldViewInfo, bool AButtonPressed) {
  const rtl::TObjectWatch self(this);
  inherited::UpdateButtonStateChanges(AOldViewInfo, AButtonPressed);
  if (!self.Alive()) return;
  auto* old = dynamic_cast<TcxCustomCheckBoxViewInfo*>(AOldViewInfo);
  // Calculate makes a pressed box hot when the button goes up inside its bounds. Released outside,
  // it becomes normal, and the press is dropped without a toggle.
  if (old && old->CheckBoxState == cpsPressed && ViewInfo()->CheckBoxState == cpsHot) Toggle();
}

void TcxCustomCheckBox::PropertiesChanged(rtl::TObject* Sender) {
  TcxCustomCheckBoxProperties* props = ActiveProperties();
  if (props->CaptionAssigned()) {
    // The mark is cleared before the caption is set, so a further call of this method does not
    // apply the same caption again.
    props->TakeCaption();
    SetCaption(props->Caption());
  }
  const rtl::TObjectWatch self(this);
  // New properties can change the state while the value stays the same: a box holding "Y" is no
  // longer checked once ValueChecked becomes "1". Click follows only if change events are not
  // locked at the time.
  if (ViewInfo()->State != State()) SyncShownState(ChangeEventsCatcher().LockCount == 0);
  if (self.Alive()) inherited::PropertiesChanged(Sender);
}

const rtl::TClassInfo* TcxCustomCheckBox::GetActionLinkClass() { return &TcxCheckBoxActionLink::StaticClass(); }

void TcxCustomCheckBox::ActionChange(rtl::TObject* Sender, bool CheckDefaults) {
  inherited::ActionChange(Sender, CheckDefaults);
  // A state read from the stream wins over the action's while loading. FInsideLoaded extends this
  // to the rest of Loaded, where csLoading has already been cleared. With CheckDefaults set, a box
  // that is already checked keeps its check.
  const bool loading = ComponentState().Contains(rtl::csLoading) || FInsideLoaded;
  auto* action = dynamic_cast<gui::TCustomAction*>(Sender);
  if ((!loading || !FHasLoadingState) && action && (!CheckDefaults || !Checked()))
    SetCheckedSilently(action->Checked());
}

void TcxCustomCheckBox::Loaded() {
  FInsideLoaded = true;
  LockChangeEvents(true);
  LockClick(true);
  rtl::TFinally done([&] {
    LockClick(false);
    LockChangeEvents(false, false);
    FInsideLoaded = false;
  });
  // Must come before SetState below: it ends the loading state, and until then SetState would only
  // note the value again.
  inherited::Loaded();
  // With no state in the stream and no data store, the box is set to unchecked anew, because the
  // value Initialize put in may no longer match the ValueUnchecked that was read. With a data
  // store the value is left to the data.
  if (FHasLoadingState)
    SetState(FLoadingState);
  else if (!DataBinding()->ProviderInterface()->HasDataStore())
    SetState(cbsUnchecked);
}

void TcxCustomCheckBox::DoExit() {
  // If focus leaves while the bar is held, the key-up may go elsewhere; without this the box would
  // stay pressed in each new layout.
  FPressedBySpace = false;
  inherited::DoExit();
}

void TcxCustomCheckBox::TextChanged() {
  // The view info keeps its own copy of the caption for painting. The whole control is
  // invalidated, as the focus frame may change with the text.
  ViewInfo()->Text = Caption();
  if (HandleAllocated()) Invalidate();
}

void TcxCustomCheckBox::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::WM_LBUTTONUP: {
      // The framework's own click on release would come on top of Toggle.
      gui::TControlState state = ControlState();
      state.Exclude(gui::csClicked);
      SetControlState(state);
      inherited::Dispatch(Message);
      return;
    }
    case win::CM_DIALOGCHAR:
      // The accelerator moves the focus first and toggles only if the box really received it, so a
      // refused focus change leaves the state alone. The result of 1 reports the key as handled.
      if (gui::IsAccel(rtl::Word(Message.WParam), Caption()) && CanFocus()) {
        Message.Result = 1;
        // OnEnter may free the check box.
        const rtl::TObjectWatch self(this);
        SetFocus();
        if (self.Alive() && Focused()) Toggle();
        return;
      }
      inherited::Dispatch(Message);
      return;
    case win::CM_TEXTCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      TextChanged();
      return;
    case win::CM_PARENTCOLORCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // Only a themed box that shows its parent's background depends on the parent's colour in a
      // way that needs this extra repaint.
      if (IsNativeStyle() && ParentBackground() && HandleAllocated()) Invalidate();
      return;
    default:
      inherited::Dispatch(Message);
  }
}

// --------------------------------------------------------------- action link

void TcxCheckBoxActionLink::SetClient(rtl::TObject* Value) {
  inherited::SetClient(Value);
  // Null for a client of another class; IsCheckedLinked tests for that before the pointer is used.
  FCheckBox = dynamic_cast<TcxCustomCheckBox*>(Value);
}

// The link holds only while box and action agree. Grayed is ruled out by name: Checked is false
// then and would otherwise pass for an unchecked action.
bool TcxCheckBoxActionLink::IsCheckedLinked() {
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  return inherited::IsCheckedLinked() && FCheckBox && action && FCheckBox->State() != cbsGrayed &&
         FCheckBox->Checked() == action->Checked();
}

void TcxCheckBoxActionLink::SetChecked(bool Value) {
  // The link test also proves FCheckBox is not null. The silent way keeps a change that comes from
  // the action from raising Click on the box.
  if (IsCheckedLinked()) FCheckBox->SetCheckedSilently(Value);
}

// -------------------------------------------------------------- filter helper

// Only the two lines: the base preparation of a combo box is not run.
void TcxFilterCheckBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool) const {
  auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
  if (!combo || !check) return;
  PrepareFixedList(combo);
  for (const rtl::Variant& value : {check->ValueChecked(), check->ValueUnchecked()}) {
    std::string text;
    check->GetDisplayTextW(value, false, text, false);
    combo->Items()->Add(text);
  }
}

void TcxFilterCheckBoxHelper::GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                             rtl::Variant& AValue, std::string& AText) const {
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
  const Integer index = ItemIndexOf(AEdit);
  AText.clear();
  // No selection, or an index outside the two lines, gives Null with an empty text.
  if (!check || index < 0 || index > 1) {
    AValue = rtl::Null();
    return;
  }
  AValue = index == 0 ? check->ValueChecked() : check->ValueUnchecked();
  check->GetDisplayTextW(AValue, false, AText, false);
}

void TcxFilterCheckBoxHelper::ApplyFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                               const rtl::Variant& AValue) const {
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
  if (!check) return;
  rtl::Variant display;
  check->PrepareDisplayValue(AValue, display, true);
  static constexpr Integer kIndexOfState[] = {1, 0, -1};  // unchecked, checked, grayed
  SetItemIndexOf(AEdit, kIndexOfState[display.AsInteger()]);
}

// ------------------------------------------------------------------ start-up

namespace {

using P = TcxCheckBoxProperties;
using C = TcxCheckBox;

// The names are the keys under which a form stream holds the settings. Defaults given here have to
// match the fields' starting values, such as 6 for GlyphCount, because a value equal to its
// default is not written and the reader relies on the starting one.
constexpr rtl::TPropInfo kCheckBoxProps[] = {
    rtl::Prop<&P::GlyphAlignment, &P::SetGlyphAlignment>("Alignment").StoredIf<&P::IsAlignmentStored>(),
    rtl::Prop<&P::AllowGrayed, &P::SetAllowGrayed>("AllowGrayed", false),
    rtl::Prop<&P::AssignedValues, &P::SetAssignedValues>("AssignedValues"),
    // Old streams kept the caption in the properties: read, never written.
    rtl::Prop<&P::Caption, &P::SetCaption>("Caption").NotStored(),
    rtl::Prop<&P::ClearKey, &P::SetClearKey>("ClearKey", 0),
    rtl::Prop<&P::DisplayChecked, &P::SetDisplayChecked>("DisplayChecked").StoredIf<&P::IsDisplayCheckedStored>(),
    rtl::Prop<&P::DisplayGrayed, &P::SetDisplayGrayed>("DisplayGrayed").StoredIf<&P::IsDisplayGrayedStored>(),
    rtl::Prop<&P::DisplayUnchecked, &P::SetDisplayUnchecked>("DisplayUnchecked")
        .StoredIf<&P::IsDisplayUncheckedStored>(),
    rtl::Prop<&P::FullFocusRect, &P::SetFullFocusRect>("FullFocusRect", false),
    rtl::Prop<&P::Glyph, &P::SetGlyph>("Glyph").StoredIf<&P::IsGlyphStored>(),
    rtl::Prop<&P::GlyphCount, &P::SetGlyphCount>("GlyphCount", 6),
    rtl::Prop<&P::ImmediatePost, &P::SetImmediatePost>("ImmediatePost", false),
    rtl::Prop<&P::MultiLine, &P::SetMultiLine>("MultiLine", false),
    rtl::Prop<&P::NullStyle, &P::SetNullStyle>("NullStyle", nssGrayedChecked),
    rtl::Prop<&P::ReadOnly, &P::SetReadOnly>("ReadOnly").StoredIf<&P::IsReadOnlyStored>(),
    rtl::Prop<&P::UseAlignmentWhenInplace, &P::SetUseAlignmentWhenInplace>("UseAlignmentWhenInplace", false),
    rtl::Prop<&P::ValueChecked, &P::SetValueChecked>("ValueChecked").StoredIf<&P::IsValueCheckedStored>(),
    rtl::Prop<&P::ValueGrayed, &P::SetValueGrayed>("ValueGrayed").StoredIf<&P::IsValueGrayedStored>(),
    rtl::Prop<&P::ValueUnchecked, &P::SetValueUnchecked>("ValueUnchecked").StoredIf<&P::IsValueUncheckedStored>(),
    rtl::Prop<&P::OnChange, &P::OnChange>("OnChange"),
    rtl::Prop<&P::OnEditValueChanged, &P::OnEditValueChanged>("OnEditValueChanged"),
};

// Checked and State are two views of one value. Only State is written, since Checked cannot
// express grayed.
constexpr rtl::TPropInfo kCheckBoxControlProps[] = {
    rtl::Prop<&C::Action, &C::SetAction>("Action"),
    rtl::Prop<&C::Anchors, &C::SetAnchors>("Anchors").StoredIf<&C::IsAnchorsStored>(),
    rtl::Prop<&C::AutoSize, &C::SetAutoSize>("AutoSize", true),
    rtl::Prop<&C::Caption, &C::SetCaption>("Caption"),
    rtl::Prop<&C::Checked, &C::SetChecked>("Checked").NotStored(),
    rtl::Prop<&C::Constraints, &C::SetConstraints>("Constraints"),
    rtl::Prop<&C::DragCursor, &C::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&C::DragKind, &C::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&C::DragMode, &C::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&C::Enabled, &C::SetEnabled>("Enabled", true),
    rtl::Prop<&C::ParentBackground, &C::SetParentBackground>("ParentBackground", true),
    rtl::Prop<&C::ParentColor, &C::SetParentColor>("ParentColor", true),
    rtl::Prop<&C::ParentFont, &C::SetParentFont>("ParentFont", true),
    rtl::Prop<&C::ParentShowHint, &C::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&C::PopupMenu, &C::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&C::Properties, &C::SetProperties>("Properties"),
    rtl::Prop<&C::ShowHint, &C::SetShowHint>("ShowHint").StoredIf<&C::IsShowHintStored>(),
    rtl::Prop<&C::State, &C::SetState>("State", cbsUnchecked).StoredIf<&C::IsStateStored>(),
    rtl::Prop<&C::Style, &C::SetStyle>("Style"),
    rtl::Prop<&C::StyleDisabled, &C::SetStyleDisabled>("StyleDisabled"),
    rtl::Prop<&C::StyleFocused, &C::SetStyleFocused>("StyleFocused"),
    rtl::Prop<&C::StyleHot, &C::SetStyleHot>("StyleHot"),
    rtl::Prop<&C::TabOrder, &C::SetTabOrder>("TabOrder"),
    rtl::Prop<&C::TabStop, &C::SetTabStop>("TabStop", true),
    rtl::Prop<&C::Transparent, &C::SetTransparent>("Transparent", false),
    rtl::Prop<&C::Visible, &C::SetVisible>("Visible", true),
    rtl::Prop<&C::OnClick, &C::SetOnClick>("OnClick"),
    rtl::Prop<&C::OnContextPopup, &C::SetOnContextPopup>("OnContextPopup"),
    rtl::Prop<&C::OnDragDrop, &C::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&C::OnDragOver, &C::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&C::OnEditing, &C::OnEditing>("OnEditing"),
    rtl::Prop<&C::OnEndDock, &C::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&C::OnEndDrag, &C::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&C::OnEnter, &C::SetOnEnter>("OnEnter"),
    rtl::Prop<&C::OnExit, &C::SetOnExit>("OnExit"),
    rtl::Prop<&C::OnKeyDown, &C::SetOnKeyDown>("OnKeyDown"),
    rtl::Prop<&C::OnKeyPress, &C::SetOnKeyPress>("OnKeyPress"),
    rtl::Prop<&C::OnKeyUp, &C::SetOnKeyUp>("OnKeyUp"),
    rtl::Prop<&C::OnMouseDown, &C::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&C::OnMouseEnter, &C::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&C::OnMouseLeave, &C::SetOnMouseLeave>("OnMouseLeave"),
    rtl::Prop<&C::OnMouseMove, &C::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&C::OnMouseUp, &C::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&C::OnStartDock, &C::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&C::OnStartDrag, &C::SetOnStartDrag>("OnStartDrag"),
};

const char* const kCheckBoxDescription = "CheckBox|Represents a check box control that allows selecting an option";

}  // namespace

// Makes the check box known in four places: property tables, class registry for streaming, the
// list of edit properties, and the filter controller, which finds the helper by the properties
// class.
void InitializecxCheckBoxControl() {
  rtl::RegisterProperties(TcxCheckBoxProperties::StaticClass(), kCheckBoxProps);
  rtl::RegisterProperties(TcxCheckBox::StaticClass(), kCheckBoxControlProps);
  rtl::RegisterClass(&TcxCheckBox::StaticClass());
  GetEditPropertiesRegistry()->Register(&TcxCheckBoxProperties::StaticClass(),
                                        cxGetResourceString(kCheckBoxDescription));
  FilterEditsController()->Register(TcxCheckBoxProperties::StaticPropertiesClass(),
                                    cxFilterEditHelper<TcxFilterCheckBoxHelper>());
}

// Withdraws the filter helper and the edit properties in the reverse order of their registration.
// The helper class named here must be the one that was registered.
void FinalizecxCheckBoxControl() {
  FilterEditsController()->Unregister(TcxCheckBoxProperties::StaticPropertiesClass(),
                                      cxFilterEditHelper<TcxFilterCheckBoxHelper>());
  GetEditPropertiesRegistry()->Unregister(&TcxCheckBoxProperties::StaticClass());
}

}  // namespace editors
