/*
 * Implements two push buttons with pictures: a windowless speed button that paints itself and can
 * form exclusive groups, and a windowed bit button that Windows asks to be drawn. A speed button
 * turns mouse events into FState, which Paint reads, and keeps its group in step by broadcasting
 * CM_BUTTONPRESSED through the parent. A bit button gets caption, modal result and glyph from its
 * kind, and is drawn when CN_DRAWITEM arrives. Both own their glyph bitmap, whose change event
 * makes them repaint. User handlers may free a button during a call, so the methods check that it
 * is still alive before touching it again. InitializeButtons registers both classes and their
 * properties.
 */
#include "platform/framework/Buttons.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Button.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(gui::TSpeedButton)
RTL_IMPLEMENT_CLASS(gui::TBitBtn)

namespace gui {

// The names are positional: each stands at the ordinal of its enumerator, so a new layout has to
// be added here at the same place. The table is static, so the returned pointer stays valid.
const rtl::TTypeInfo* TypeInfoOf(TButtonLayout) {
  static constexpr const char* kNames[] = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TButtonLayout", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TButtonStyle) {
  static constexpr const char* kNames[] = {"bsAutoDetect", "bsWin31", "bsNew"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TButtonStyle", kNames);
  return &kInfo;
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {}

// The inherited part is built first, since the bounds and style set here replace what it chose.
// The glyph must exist before a property is set, because SetGlyph and Paint use it without a null
// test. csCaptureMouse keeps mouse moves coming after the pointer leaves during a press, which
// MouseMove relies on.
void TSpeedButton::Construct() {
  inherited::Construct();
  SetBounds(0, 0, 23, 22);
  SetControlStyle(TControlStyle{csCaptureMouse, csDoubleClicks});
  FGlyph = rtl::Create<TBitmap>();
  FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TSpeedButton::GlyphChanged));
  SetParentFont(true);
}

// The glyph goes first, while the button its change event points to is still whole.
void TSpeedButton::Destruct() {
  rtl::FreeAndNil(FGlyph);
  inherited::Destruct();
}

void TSpeedButton::GlyphChanged(rtl::TObject*) { Invalidate(); }

void TSpeedButton::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  // The number of cells is derived when the strip is a row of squares: 64 by 16 gives 4. A strip
  // of 80 by 16 would give 5 and one of 40 by 16 does not divide evenly, so both leave FNumGlyphs
  // as it was. A null Value skips the derivation too.
  if (Value && Value->Height() > 0 && Value->Width() % Value->Height() == 0) {
    const Integer n = Value->Width() / Value->Height();
    if (n >= 1 && n <= 4) FNumGlyphs = n;
  }
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  // Announces the button again although Down did not change: the others of the group copy the flag
  // from the sender, so the whole group agrees on it.
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
  FGroupIndex = Value;
  // Announces the button to its new group. If it is down, a down member there comes up, and the
  // members take over its AllowAllUp.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  // A down button of a group without AllowAllUp ignores a request to come up: with FDown true and
  // FAllowAllUp false, SetDown(false) returns here. It comes up when another member goes down,
  // through the CM_BUTTONPRESSED case of Dispatch.
  if (Value == FDown || (FDown && !FAllowAllUp)) return;
  // Must be set before the broadcast, since the receivers ask the sender for Down to decide
  // whether to come up.
  FDown = Value;
  FState = Value ? bsExclusive : bsUp;
  if (Value) UpdateExclusive();
  Invalidate();
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}
// A margin or spacing beyond any window is taken at a window's range: the
// layout sums them with the button's sizes.
void TSpeedButton::SetMargin(Integer Value) {
  // Values below -1 are ignored and leave the old margin.
  if (Value >= -1) FMargin = win::ClampWindowPosition(Value);
  Invalidate();
}
void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  // Too many cells are cut to 4, while zero and negative counts are ignored: 7 is stored as 4, and
  // 0 keeps the old count.
  if (Value >= 1) FNumGlyphs = Value > 4 ? 4 : Value;
  Invalidate();
}
void TSpeedButton::SetSpacing(Integer Value) {
  FSpacing = win::ClampWindowPosition(Value);
  Invalidate();
}
void TSpeedButton::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

// Tells the other buttons of the group that this one went down.
void TSpeedButton::UpdateExclusive() {
  // Group 0 means no group, and without a parent there are no neighbours to tell.
  if (FGroupIndex == 0 || !Parent()) return;
  // Carries the group in wParam and this button's address in lParam. The sender is among the
  // parent's controls as well, so the receiving side has to skip its own message.
  TMessage msg{win::CM_BUTTONPRESSED, win::WPARAM(FGroupIndex), win::LPARAM(this), 0};
  Parent()->Broadcast(msg);
}

void TSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case win::CM_BUTTONPRESSED: {
      // The sender is read only when it is a speed button beside this one:
      // the message may come from anyone, with anything in lParam.
      TSpeedButton* sender = nullptr;
      if (Parent())
        for (Integer i = 0; i < Parent()->ControlCount() && !sender; ++i)
          if (Parent()->Controls(i) == reinterpret_cast<TControl*>(Message.LParam))
            sender = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (sender && Message.WParam == win::WPARAM(FGroupIndex) && sender != this && FGroupIndex != 0) {
        if (sender->Down() && FDown) {
          // Written directly instead of through SetDown, which would refuse to raise the button
          // while AllowAllUp is off.
          FDown = false;
          FState = bsUp;
          Invalidate();
        }
        // Taken over even from a sender that is up. Calling SetAllowAllUp instead would broadcast
        // again, and the members would answer each other without end.
        FAllowAllUp = sender->AllowAllUp();
      }
      return;
    }
    // OnMouseEnter and OnMouseLeave may free the button.
    case win::CM_MOUSEENTER:
    case win::CM_MOUSELEAVE: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (!alive.Alive()) return;
      FMouseInControl = Message.Msg == win::CM_MOUSEENTER;
      // Hovering alters the look of a flat button alone, whose frame Paint draws while the mouse
      // is over it; the others have their frame at all times.
      if (FFlat && Enabled()) Invalidate();
      return;
    }
    case win::CM_ENABLEDCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      // Painting is enough here, because Paint itself brings FState in line with Enabled.
      if (alive.Alive()) Invalidate();
      return;
    }
    case win::WM_CANCELMODE:
      // The press is over without a release: the button comes up, a down
      // one of a group stays down.
      inherited::Dispatch(Message);
      if (FDragging) {
        // With the flag cleared, a release that still arrives finds no press in progress and
        // MouseUp does not click.
        FDragging = false;
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
      }
      return;
    default:
      inherited::Dispatch(Message);
  }
}

// The inherited handling runs the button's OnMouse* handler, which may
// free it.
void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch alive(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!alive.Alive() || Button != mbLeft || !Enabled()) return;
  // A button that is already down keeps its bsExclusive look during the press. FDragging is set
  // all the same, so that the release can raise it again.
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch alive(this);
  inherited::MouseMove(Shift, X, Y);
  if (!alive.Alive() || !FDragging) return;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  // While dragging, a button that is up follows the pointer, sunken inside and raised outside, and
  // a down one keeps its state. The repaint is skipped when the state stays the same, as moves
  // come often.
  const TButtonState state = FDown ? bsExclusive : inside ? bsDown : bsUp;
  if (state != FState) {
    FState = state;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch alive(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (!alive.Alive() || !FDragging || Button != mbLeft) return;
  // Cleared before the code below runs handlers, so that a nested mouse event does not find the
  // press still open.
  FDragging = false;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (inside) {
    SetDown(!FDown);  // the group's buttons hear of it, and may free this one
    if (!alive.Alive()) return;
    // SetDown may have refused and returned without a repaint, as for a down button without
    // AllowAllUp.
    if (FDown) Invalidate();
  } else if (FDown) {
    FState = bsExclusive;
    Invalidate();
  }
  // Comes last, because OnClick may free the button and nothing may touch it afterwards. A group
  // button clicks even when its Down did not change; a release outside does not click.
  if (inside) Click();
}

void TSpeedButton::Click() { inherited::Click(); }

// The standard look: a raised or sunken 3-D frame (flat buttons only while
// the mouse is over them or while down), the first cell of the glyph and
// the caption centred.
void TSpeedButton::Paint() {
  // Folds Enabled into FState at painting time. Once the button is enabled again the state is
  // rebuilt from FDown, so a down member of a group returns sunken.
  if (!Enabled()) FState = bsDisabled;
  else if (FState == bsDisabled) FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
  TCanvas* canvas = Canvas();
  win::RECT r = ClientRect();
  // The background is left out only when the button is both transparent and flat; a framed button
  // fills it even with Transparent set.
  if (!FTransparent || !FFlat) {
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
  }
  const bool pressed = FState == bsDown || FState == bsExclusive;
  if (!FFlat || pressed || FMouseInControl)
    win::DrawEdge(canvas->Handle(), &r, pressed ? win::EDGE_SUNKEN : win::EDGE_RAISED, win::BF_RECT);
  // A pressed button shifts glyph and caption one pixel right and down, which makes it look pushed
  // in.
  const Integer offset = pressed ? 1 : 0;
  Integer gw = 0, gh = 0;
  if (!FGlyph->Empty()) {
    gw = FGlyph->Width() / (FNumGlyphs > 0 ? FNumGlyphs : 1);
    gh = FGlyph->Height();
  }
  const std::string caption = Caption();
  const win::SIZE text = caption.empty() ? win::SIZE{0, 0} : canvas->TextExtent(caption);
  // The gap counts only between two things, so a glyph or caption alone is centred by its own
  // width. For a width of 100, a glyph of 18, spacing 4 and text of 30, the total is 52, the glyph
  // starts at 24 and the caption at 46.
  const Integer spacing = gw == 0 || caption.empty() ? 0 : FSpacing;
  const Integer totalW = gw + spacing + text.cx;
  Integer gx = (Width() - totalW) / 2 + offset, gy = (Height() - gh) / 2 + offset;
  if (gw > 0) {
    // The cell of the state when the strip has one, else the first.
    Integer cell = 0;
    // The strip holds its cells in the order up, disabled, pressed, down. A state whose cell is
    // missing falls back to cell 0, so a strip of two cells shows the first one while pressed.
    if (FState == bsDisabled && FNumGlyphs > 1) cell = 1;
    else if (FState == bsDown && FNumGlyphs > 2) cell = 2;
    else if (FState == bsExclusive && FNumGlyphs > 3) cell = 3;
    // The bottom left pixel of the strip gives the transparent colour for all cells, so a glyph
    // must have background there.
    const TColor key = FGlyph->Canvas()->Pixels(0, gh - 1);
    win::TransparentBlt(canvas->Handle(), gx, gy, gw, gh, FGlyph->Canvas()->Handle(), cell * gw, 0, gw, gh,
                        win::COLORREF(ColorToRGB(key)));
  }
  if (!caption.empty()) {
    // A clear brush keeps TextOut from painting a box behind the caption over the background.
    canvas->Brush()->SetStyle(bsClear);
    // The canvas gets a copy of the font, so greying the text of a disabled button leaves the
    // control's own font alone.
    canvas->Font()->Assign(Font());
    if (FState == bsDisabled) canvas->Font()->SetColor(clGrayText);
    canvas->TextOut(gx + gw + spacing, (Height() - text.cy) / 2 + offset, caption);
  }
}

namespace {
using B = TSpeedButton;
// The order matters to whoever applies the values from top to bottom. GroupIndex stands before
// Down, since SetDown turns true into false in group 0, and Glyph before NumGlyphs, so that a
// given count replaces the one derived from the strip.
constexpr rtl::TPropInfo kSpeedButtonProps[] = {
    rtl::Prop<&B::AllowAllUp, &B::SetAllowAllUp>("AllowAllUp", false),
    rtl::Prop<&B::GroupIndex, &B::SetGroupIndex>("GroupIndex", 0),
    rtl::Prop<&B::Down, &B::SetDown>("Down", false),
    rtl::Prop<&B::Caption, &B::SetCaption>("Caption"),
    rtl::Prop<&B::Enabled, &B::SetEnabled>("Enabled", true),
    rtl::Prop<&B::Flat, &B::SetFlat>("Flat", false),
    rtl::Prop<&B::Font, &B::SetFont>("Font").StoredIf<&B::IsFontStored>(),
    rtl::Prop<&B::Glyph, &B::SetGlyph>("Glyph"),
    rtl::Prop<&B::Layout, &B::SetLayout>("Layout", blGlyphLeft),
    rtl::Prop<&B::Margin, &B::SetMargin>("Margin", -1),
    rtl::Prop<&B::NumGlyphs, &B::SetNumGlyphs>("NumGlyphs", 1),
    rtl::Prop<&B::ParentFont, &B::SetParentFont>("ParentFont", true),
    rtl::Prop<&B::ParentShowHint, &B::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&B::ShowHint, &B::SetShowHint>("ShowHint").StoredIf<&B::IsShowHintStored>(),
    rtl::Prop<&B::Spacing, &B::SetSpacing>("Spacing", 4),
    rtl::Prop<&B::Transparent, &B::SetTransparent>("Transparent", true),
    rtl::Prop<&B::Visible, &B::SetVisible>("Visible", true).StoredIf<&B::IsVisibleStored>(),
    rtl::Prop<&B::OnClick, &B::SetOnClick>("OnClick").StoredIf<&B::IsOnClickStored>(),
    rtl::Prop<&B::OnDblClick, &B::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&B::OnMouseDown, &B::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&B::OnMouseMove, &B::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&B::OnMouseUp, &B::SetOnMouseUp>("OnMouseUp"),
};
}  // namespace

// Declared ahead because InitializeButtons calls it and its definition comes after the bit
// button's property table.
void InitializeBitBtn();

void InitializeButtons() {
  rtl::RegisterProperties(TSpeedButton::StaticClass(), kSpeedButtonProps);
  rtl::RegisterClass(&TSpeedButton::StaticClass());
  InitializeBitBtn();
}

void FinalizeButtons() {}

}  // namespace gui

// ================================================================ bit button

namespace gui {

const rtl::TTypeInfo* TypeInfoOf(TBitBtnKind) {
  static constexpr const char* kNames[] = {"bkCustom", "bkOK",    "bkCancel", "bkHelp",   "bkYes", "bkNo",
                                           "bkClose",  "bkAbort", "bkRetry",  "bkIgnore", "bkAll"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBitBtnKind", kNames);
  return &kInfo;
}

namespace {

// What a kind brings with it: SetKind applies a row, and IsCustomCaption compares against its
// Caption.
struct TKindInfo {
  const char* Caption;
  TModalResult Result;
  bool Default, Cancel;
};
// Indexed directly by TBitBtnKind, so the rows must keep the order of the enumerators, and a new
// kind needs a row here and a name in TypeInfoOf. The empty caption of the first row makes any
// text on a bkCustom button count as custom.
constexpr TKindInfo kKinds[] = {
    {"", mrNone, false, false},        {"OK", mrOk, true, false},       {"Cancel", mrCancel, false, true},
    {"&Help", mrNone, false, false},   {"&Yes", mrYes, true, false},    {"&No", mrNo, false, true},
    {"&Close", mrNone, false, false},  {"Abort", mrAbort, false, true}, {"&Retry", mrRetry, false, false},
    {"&Ignore", mrIgnore, false, false}, {"&All", mrAll, true, false},
};

// Width and height of one frame. The coordinates in DrawKindShape are laid out for this size and
// do not scale with it.
constexpr int kGlyphSide = 18;

// One frame of a standard glyph, drawn from lines in a colour.
void DrawKindShape(TCanvas* c, TBitBtnKind kind, int x0, TColor colour) {
  // Moves a shape sideways into its frame: with x0 at 18, the point (3, 9) lands at (21, 9) in the
  // second one.
  auto p = [x0](int x, int y) { return TPoint{x0 + x, y}; };
  c->Pen()->SetColor(colour);
  c->Pen()->SetWidth(2);
  // Leaves the ellipses below as outlines; a filled one would cover the background that is meant
  // to be transparent.
  c->Brush()->SetStyle(bsClear);
  auto line = [&](std::initializer_list<TPoint> pts) { c->Polyline(std::vector<TPoint>(pts)); };
  switch (kind) {
    case bkOK:
    case bkYes: line({p(3, 9), p(7, 13), p(15, 4)}); break;
    case bkAll:
      line({p(1, 9), p(4, 12), p(10, 5)});
      line({p(7, 11), p(10, 14), p(16, 6)});
      break;
    case bkCancel:
      line({p(4, 4), p(14, 14)});
      line({p(14, 4), p(4, 14)});
      break;
    case bkAbort:
      c->Ellipse(x0 + 2, 2, x0 + 16, 16);
      line({p(6, 6), p(12, 12)});
      line({p(12, 6), p(6, 12)});
      break;
    case bkNo:
      c->Ellipse(x0 + 2, 2, x0 + 16, 16);
      line({p(5, 13), p(13, 5)});
      break;
    case bkHelp:
      line({p(5, 6), p(6, 3), p(9, 2), p(12, 3), p(13, 6), p(9, 9), p(9, 12)});
      line({p(9, 14), p(9, 16)});
      break;
    case bkClose:
      // A door, ajar.
      line({p(4, 16), p(4, 2), p(14, 2), p(14, 16)});
      line({p(5, 3), p(11, 5), p(11, 15), p(5, 16)});
      break;
    case bkRetry:
      // Round, back to the start.
      line({p(13, 5), p(10, 3), p(6, 3), p(3, 7), p(3, 11), p(6, 15), p(10, 15), p(14, 11)});
      line({p(10, 5), p(14, 5), p(14, 1)});
      break;
    case bkIgnore:
      line({p(3, 14), p(3, 6), p(14, 6)});
      line({p(11, 3), p(14, 6), p(11, 9)});
      break;
    default: break;
  }
  c->Pen()->SetWidth(1);
}

TColor KindColour(TBitBtnKind kind) {
  switch (kind) {
    case bkOK:
    case bkYes:
    case bkAll:
    case bkRetry:
    case bkIgnore: return clGreen;
    case bkHelp: return clNavy;
    case bkClose: return clTeal;
    default: return clMaroon;
  }
}

}  // namespace

// Builds a strip of 36 by 18 with the normal frame on the left and the disabled one on the right.
// The caller owns the bitmap and has to free it, as SetKind does.
TBitmap* CreateBitBtnGlyph(TBitBtnKind Kind) {
  auto* bmp = rtl::Create<TBitmap>();
  bmp->SetWidth(2 * kGlyphSide);
  bmp->SetHeight(kGlyphSide);
  TCanvas* c = bmp->Canvas();
  // Olive becomes the transparent colour: no shape reaches the bottom left corner, pixel (0, 17),
  // from which DrawItem takes its key.
  c->Brush()->SetColor(clOlive);
  c->FillRect(TRect{0, 0, 2 * kGlyphSide, kGlyphSide});
  DrawKindShape(c, Kind, 0, KindColour(Kind));
  // The disabled frame: the shape embossed.
  DrawKindShape(c, Kind, kGlyphSide + 1, clBtnHighlight);
  // Drawn after the highlight, which sits one pixel to the right, so the shadow lies on top and
  // the highlight shows as its edge.
  DrawKindShape(c, Kind, kGlyphSide, clBtnShadow);
  return bmp;
}

void TBitBtn::Construct() {
  inherited::Construct();
  FGlyph = rtl::Create<TBitmap>();
  FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TBitBtn::GlyphChanged));
  FControlStyle.Include(csReflector);
}

void TBitBtn::Destruct() {
  rtl::FreeAndNil(FGlyph);
  inherited::Destruct();
}

void TBitBtn::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // The button type is a number within BS_TYPEMASK, not a set of free flags, so the old type is
  // cleared before BS_OWNERDRAW goes in. Windows then leaves the drawing to DrawItem.
  Params.Style = (Params.Style & ~win::BS_TYPEMASK) | win::BS_OWNERDRAW;
}

// An owner-drawn button cannot carry the default push button type at the same time, so the default
// state is kept in FIsDefault, from which DrawItem draws the outline.
void TBitBtn::SetButtonStyle(bool ADefault) {
  if (ADefault == FIsDefault) return;
  FIsDefault = ADefault;
  Invalidate();
}

void TBitBtn::GlyphChanged(TObject*) {
  // A change to the picture from outside makes the button a custom one, as it no longer matches
  // its kind. FSettingKind holds this back while SetKind puts in the standard glyph.
  if (!FSettingKind) FKind = bkCustom;
  Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  if (Value && Value->Height() > 0 && Value->Width() % Value->Height() == 0) {
    const Integer n = Value->Width() / Value->Height();
    if (n >= 1 && n <= 4) FNumGlyphs = n;
  }
  Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind Value) {
  if (Value == FKind) return;
  // Going to bkCustom keeps caption, modal result and glyph as they are and changes nothing but
  // the kind.
  if (Value != bkCustom) {
    const TKindInfo& k = kKinds[Value];
    SetDefault(k.Default);
    SetCancel(k.Cancel);
    // Read from a description, a caption of its own stays.
    if (!FComponentState.Contains(rtl::csLoading) || Caption().empty()) SetCaption(k.Caption);
    SetModalResult(k.Result);
    TBitmap* glyph = CreateBitBtnGlyph(Value);
    // The flag must enclose the Assign, or GlyphChanged would take the standard glyph for a custom
    // one. FGlyph holds its own copy of the picture, so the temporary bitmap can be freed right
    // after.
    FSettingKind = true;
    FGlyph->Assign(glyph);
    FSettingKind = false;
    glyph->Free();
    // Matches the two frames that CreateBitBtnGlyph draws.
    FNumGlyphs = 2;
  }
  FKind = Value;
  Invalidate();
}

// Decides whether Caption is stored: a bkOK button reading "OK" answers false, one reading "Save"
// true.
bool TBitBtn::IsCustomCaption() { return Caption() != kKinds[FKind].Caption; }

// Makes a setter that repaints on a real change and returns early for an equal value.
#define BITBTN_SETTER(Name, Type, Field) \
  void TBitBtn::Set##Name(Type Value) {  \
    if (Field == Value) return;          \
    Field = Value;                       \
    Invalidate();                        \
  }
BITBTN_SETTER(Layout, TButtonLayout, FLayout)
BITBTN_SETTER(Style, TButtonStyle, FStyle)
#undef BITBTN_SETTER

void TBitBtn::SetSpacing(Integer Value) {
  // Limited before the comparison, so a value beyond the range does not repaint a button that
  // already stands at the limit.
  Value = win::ClampWindowPosition(Value);
  if (Value == FSpacing) return;
  FSpacing = Value;
  Invalidate();
}

void TBitBtn::SetMargin(Integer Value) {
  if (Value < -1) return;
  Value = win::ClampWindowPosition(Value);
  if (Value == FMargin) return;
  FMargin = Value;
  Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
  // Both ends are clamped here, so 0 becomes 1 and 9 becomes 4; TSpeedButton ignores a 0 instead.
  Value = std::clamp<TNumGlyphs>(Value, 1, 4);
  if (Value == FNumGlyphs) return;
  FNumGlyphs = Value;
  Invalidate();
}

void TBitBtn::Click() {
  // A close button on a form closes it and skips the inherited click. It returns at once, so no
  // member is touched after Close. Without a parent form it clicks like the other kinds.
  if (FKind == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) {
      form->Close();
      return;
    }
  }
  inherited::Click();
}

namespace {

// Where the glyph and the caption go in the button: along the layout's
// direction, `margin` from the edge (centred together for -1) and
// `spacing` apart, centred across.
void PlaceGlyphAndCaption(const TRect& client, TPoint glyph, TPoint text, TButtonLayout layout, Integer margin,
                          Integer spacing, TPoint& glyphPos, TRect& textRect) {
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  const Integer w = client.right - client.left, h = client.bottom - client.top;
  // With glyph or caption missing there is nothing to keep apart. Testing the widths is enough,
  // since the caller passes zero for both sizes of a missing part.
  if (glyph.x == 0 || text.x == 0) spacing = 0;
  const Integer along = horizontal ? w : h;
  const Integer g = horizontal ? glyph.x : glyph.y, t = horizontal ? text.x : text.y;
  // Centres the pair: for 100 pixels, a glyph of 18, spacing 4 and text of 30, the margin is 24.
  // With the glyph on the left, it starts at 24 and the text at 46.
  if (margin == -1) margin = (along - (g + spacing + t)) / 2;
  Integer gPos, tPos;
  if (layout == blGlyphLeft || layout == blGlyphTop) {
    gPos = margin;
    tPos = margin + g + spacing;
  } else {
    // Measured from the far edge, so the glyph is nearest to it. With the same numbers the glyph
    // starts at 100 - 24 - 18 = 58 and the text at 58 - 4 - 30 = 24.
    gPos = along - margin - g;
    tPos = gPos - spacing - t;
  }
  if (horizontal) {
    glyphPos = {client.left + gPos, client.top + (h - glyph.y) / 2};
    textRect = {client.left + tPos, client.top + (h - text.y) / 2, client.left + tPos + text.x, client.top + (h - text.y) / 2 + text.y};
  } else {
    glyphPos = {client.left + (w - glyph.x) / 2, client.top + gPos};
    textRect = {client.left + (w - text.x) / 2, client.top + tPos, client.left + (w - text.x) / 2 + text.x, client.top + tPos + text.y};
  }
}

}  // namespace

void TBitBtn::DrawItem(const win::DRAWITEMSTRUCT& dis) {
  using namespace win;
  HDC dc = dis.hDC;
  const bool pressed = dis.itemState & ODS_SELECTED;
  const bool focused = dis.itemState & ODS_FOCUS;
  const bool enabled = !(dis.itemState & ODS_DISABLED);
  RECT r = dis.rcItem;
  // The default button (and a focused one) wears a dark outline.
  if (FIsDefault || focused) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    // Shrinks the rectangle so that the button face, the contents and the focus mark stay inside
    // the outline.
    InflateRect(&r, -1, -1);
  }
  // A pressed button with an outline gets a flat face and a thin shadow line; without one it gets
  // the sunken system frame.
  if (pressed && (FIsDefault || focused)) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    RECT f = r;
    DrawFrameControl(dc, &f, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }
  // Keeps the contents clear of the two-pixel edge, and the next line moves them one pixel right
  // and down while the button is pressed.
  TRect content{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (pressed) content = TRect{content.left + 1, content.top + 1, content.right + 1, content.bottom + 1};
  // The device context belongs to the caller. The matching RestoreDC puts back its font,
  // background mode and text colour, so changes to these must stay between the two calls.
  const int saved = SaveDC(dc);
  SelectObject(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  const std::string caption = Caption();
  RECT calc{0, 0, content.right - content.left, 0};
  // DT_CALCRECT measures without drawing. As calc starts at 0, its right and bottom are then the
  // width and height of the text.
  if (!caption.empty()) DrawText(dc, caption.c_str(), int(caption.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
  const Integer frames = FNumGlyphs > 0 ? FNumGlyphs : 1;
  const TPoint glyph = FGlyph->Empty() ? TPoint{0, 0} : TPoint{FGlyph->Width() / frames, FGlyph->Height()};
  TPoint glyphPos;
  TRect textRect;
  PlaceGlyphAndCaption(content, glyph, TPoint{caption.empty() ? 0 : calc.right, caption.empty() ? 0 : calc.bottom},
                       FLayout, FMargin, FSpacing, glyphPos, textRect);
  if (glyph.x > 0) {
    // The frame for the state, when the strip has one.
    Integer frame = 0;
    // Disabled goes before pressed, and a strip without the wanted frame shows frame 0. The
    // standard glyphs have two frames, so pressing keeps their first one.
    if (!enabled && frames > 1) frame = 1;
    else if (pressed && frames > 2) frame = 2;
    const COLORREF key = COLORREF(ColorToRGB(FGlyph->Canvas()->Pixels(0, glyph.y - 1)));
    TransparentBlt(dc, glyphPos.x, glyphPos.y, glyph.x, glyph.y, FGlyph->Canvas()->Handle(), frame * glyph.x, 0,
                   glyph.x, glyph.y, key);
  }
  if (!caption.empty()) {
    RECT tr = textRect;
    if (!enabled) {
      // A disabled caption is embossed: a light copy one pixel right and down goes first, then the
      // text in the shadow colour over it.
      RECT sh = tr;
      OffsetRect(&sh, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawText(dc, caption.c_str(), int(caption.size()), &sh, DT_SINGLELINE);
      SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else {
      SetTextColor(dc, ColorToRGB(Font()->Color()));
    }
    DrawText(dc, caption.c_str(), int(caption.size()), &tr, DT_SINGLELINE);
  }
  RestoreDC(dc, saved);
  // Drawn after RestoreDC, so the text colour and background mode set for the caption no longer
  // apply.
  if (focused) {
    RECT fr = r;
    InflateRect(&fr, -3, -3);
    DrawFocusRect(dc, &fr);
  }
}

void TBitBtn::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case win::CN_DRAWITEM:
      // A null lParam draws nothing, yet the message is still answered as handled.
      if (Message.LParam) DrawItem(*reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam));
      Message.Result = win::TRUE;
      return;
    case win::WM_LBUTTONDBLCLK:
      // A quick second click is another click.
      Message.Msg = win::WM_LBUTTONDOWN;
      inherited::Dispatch(Message);
      // The message belongs to the caller, so its number is put back after the inherited handling.
      // Only Message is touched here, which holds even if a handler freed the button.
      Message.Msg = win::WM_LBUTTONDBLCLK;
      return;
    case win::CM_ENABLEDCHANGED:
    case win::CM_FONTCHANGED:
    case win::CM_TEXTCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      // All of the picture is drawn by DrawItem, so a new caption, font or enabled state shows
      // only after a repaint. The watch is there because the inherited handling may free the
      // button.
      if (alive.Alive()) Invalidate();
      return;
    }
    default: inherited::Dispatch(Message);
  }
}

namespace {
using BB = TBitBtn;
// Cancel, Default, Glyph, ModalResult and NumGlyphs are stored on condition of IsCustom, since
// SetKind supplies them for a standard kind. Caption stands before Kind: a caption read first is
// kept by SetKind, which replaces it during loading only when it is empty.
constexpr rtl::TPropInfo kBitBtnProps[] = {
    rtl::Prop<&BB::Cancel, &BB::SetCancel>("Cancel", false).StoredIf<&BB::IsCustom>(),
    rtl::Prop<&BB::Caption, &BB::SetCaption>("Caption").StoredIf<&BB::IsCustomCaption>(),
    rtl::Prop<&BB::Default, &BB::SetDefault>("Default", false).StoredIf<&BB::IsCustom>(),
    rtl::Prop<&BB::Glyph, &BB::SetGlyph>("Glyph").StoredIf<&BB::IsCustom>(),
    rtl::Prop<&BB::Kind, &BB::SetKind>("Kind", bkCustom),
    rtl::Prop<&BB::Layout, &BB::SetLayout>("Layout", blGlyphLeft),
    rtl::Prop<&BB::Margin, &BB::SetMargin>("Margin", -1),
    rtl::Prop<&BB::ModalResult, &BB::SetModalResult>("ModalResult", 0).StoredIf<&BB::IsCustom>(),
    rtl::Prop<&BB::NumGlyphs, &BB::SetNumGlyphs>("NumGlyphs", 1).StoredIf<&BB::IsCustom>(),
    rtl::Prop<&BB::Spacing, &BB::SetSpacing>("Spacing", 4),
    rtl::Prop<&BB::Style, &BB::SetStyle>("Style", bsAutoDetect),
};
}  // namespace

void InitializeBitBtn() {
  rtl::RegisterProperties(TBitBtn::StaticClass(), kBitBtnProps);
  rtl::RegisterClass(&TBitBtn::StaticClass());
}

}  // namespace gui
