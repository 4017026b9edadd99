#include "platform/framework/Buttons.h"

#include "platform/framework/Graphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(gui::TSpeedButton)

namespace gui {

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

void TSpeedButton::Construct() {
  inherited::Construct();
  SetBounds(0, 0, 23, 22);
  SetControlStyle(TControlStyle{csCaptureMouse, csDoubleClicks});
  FGlyph = rtl::Create<TBitmap>();
  FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TSpeedButton::GlyphChanged));
  SetParentFont(true);
}

void TSpeedButton::Destruct() {
  rtl::FreeAndNil(FGlyph);
  inherited::Destruct();
}

void TSpeedButton::GlyphChanged(rtl::TObject*) { Invalidate(); }

void TSpeedButton::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  if (Value && Value->Height() > 0 && Value->Width() % Value->Height() == 0) {
    const Integer n = Value->Width() / Value->Height();
    if (n >= 1 && n <= 4) FNumGlyphs = n;
  }
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
  FGroupIndex = Value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown || (FDown && !FAllowAllUp)) return;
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
void TSpeedButton::SetMargin(Integer Value) {
  if (Value >= -1) FMargin = Value;
  Invalidate();
}
void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  if (Value >= 1) FNumGlyphs = Value > 4 ? 4 : Value;
  Invalidate();
}
void TSpeedButton::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}
void TSpeedButton::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

// Tells the other buttons of the group that this one went down.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !Parent()) return;
  TMessage msg{win::CM_BUTTONPRESSED, win::WPARAM(FGroupIndex), win::LPARAM(this), 0};
  Parent()->Broadcast(msg);
}

void TSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case win::CM_BUTTONPRESSED: {
      auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
      if (Message.WParam == win::WPARAM(FGroupIndex) && sender != this && FGroupIndex != 0) {
        if (sender->Down() && FDown) {
          FDown = false;
          FState = bsUp;
          Invalidate();
        }
        FAllowAllUp = sender->AllowAllUp();
      }
      return;
    }
    case win::CM_MOUSEENTER:
      inherited::Dispatch(Message);
      FMouseInControl = true;
      if (FFlat && Enabled()) Invalidate();
      return;
    case win::CM_MOUSELEAVE:
      inherited::Dispatch(Message);
      FMouseInControl = false;
      if (FFlat && Enabled()) Invalidate();
      return;
    case win::CM_ENABLEDCHANGED:
      inherited::Dispatch(Message);
      Invalidate();
      return;
    default:
      inherited::Dispatch(Message);
  }
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  const TButtonState state = FDown ? bsExclusive : inside ? bsDown : bsUp;
  if (state != FState) {
    FState = state;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (!FDragging || Button != mbLeft) return;
  FDragging = false;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (inside) {
    SetDown(!FDown);
    if (FDown) Invalidate();
  } else if (FDown) {
    FState = bsExclusive;
    Invalidate();
  }
  if (inside) Click();
}

void TSpeedButton::Click() { inherited::Click(); }

// The standard look: a raised or sunken 3-D frame (flat buttons only while
// the mouse is over them or while down), the first cell of the glyph and
// the caption centred.
void TSpeedButton::Paint() {
  if (!Enabled()) FState = bsDisabled;
  else if (FState == bsDisabled) FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
  TCanvas* canvas = Canvas();
  win::RECT r = ClientRect();
  if (!FTransparent || !FFlat) {
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
  }
  const bool pressed = FState == bsDown || FState == bsExclusive;
  if (!FFlat || pressed || FMouseInControl)
    win::DrawEdge(canvas->Handle(), &r, pressed ? win::EDGE_SUNKEN : win::EDGE_RAISED, win::BF_RECT);
  const Integer offset = pressed ? 1 : 0;
  Integer gw = 0, gh = 0;
  if (!FGlyph->Empty()) {
    gw = FGlyph->Width() / (FNumGlyphs > 0 ? FNumGlyphs : 1);
    gh = FGlyph->Height();
  }
  const std::string caption = Caption();
  const win::SIZE text = caption.empty() ? win::SIZE{0, 0} : canvas->TextExtent(caption);
  const Integer spacing = gw == 0 || caption.empty() ? 0 : FSpacing;
  const Integer totalW = gw + spacing + text.cx;
  Integer gx = (Width() - totalW) / 2 + offset, gy = (Height() - gh) / 2 + offset;
  if (gw > 0) {
    // The cell of the state when the strip has one, else the first.
    Integer cell = 0;
    if (FState == bsDisabled && FNumGlyphs > 1) cell = 1;
    else if (FState == bsDown && FNumGlyphs > 2) cell = 2;
    else if (FState == bsExclusive && FNumGlyphs > 3) cell = 3;
    const TColor key = FGlyph->Canvas()->Pixels(0, gh - 1);
    win::TransparentBlt(canvas->Handle(), gx, gy, gw, gh, FGlyph->Canvas()->Handle(), cell * gw, 0, gw, gh,
                        win::COLORREF(ColorToRGB(key)));
  }
  if (!caption.empty()) {
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    if (FState == bsDisabled) canvas->Font()->SetColor(clGrayText);
    canvas->TextOut(gx + gw + spacing, (Height() - text.cy) / 2 + offset, caption);
  }
}

namespace {
using B = TSpeedButton;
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

void InitializeButtons() {
  rtl::RegisterProperties(TSpeedButton::StaticClass(), kSpeedButtonProps);
  rtl::RegisterClass(&TSpeedButton::StaticClass());
}

void FinalizeButtons() {}

}  // namespace gui
