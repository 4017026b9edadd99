#include "editors/cxLabel.h"

#include "platform/framework/Graphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxLabelProperties)
RTL_IMPLEMENT_CLASS(editors::TcxLabelEditStyle)
RTL_IMPLEMENT_CLASS(editors::TcxCustomLabel)
RTL_IMPLEMENT_CLASS(editors::TcxLabel)

void TcxLabelProperties::Construct() {
  inherited::Construct();
  FAlignment = rtl::Create<TcxEditAlignment>();
}

void TcxLabelProperties::Destruct() {
  rtl::FreeAndNil(FAlignment);
  inherited::Destruct();
}

// -------------------------------------------------------------------- style

void TcxLabelEditStyle::SetBorderStyle(TcxEditBorderStyle Value) {
  FBorderStyle = Value;
  if (Owner) Owner->Invalidate();
}

void TcxLabelEditStyle::SetColor(gui::TColor Value) {
  FColor = Value;
  if (Owner) Owner->Invalidate();
}

void TcxLabelEditStyle::Assign(rtl::TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxLabelEditStyle*>(Source)) {
    FBorderStyle = s->FBorderStyle;
    FColor = s->FColor;
    if (Owner) Owner->Invalidate();
  } else {
    inherited::Assign(Source);
  }
}

// -------------------------------------------------------------------- label

void TcxCustomLabel::Construct() {
  inherited::Construct();
  FProperties = rtl::Create<TcxLabelProperties>();
  FProperties->Alignment()->OnChanged = rtl::TNotifyEvent(this, &TcxCustomLabel::AlignmentChanged);
  FStyle = rtl::Create<TcxLabelEditStyle>();
  FStyle->Owner = this;
  SetBounds(Left(), Top(), 121, 21);
}

void TcxCustomLabel::Destruct() {
  rtl::FreeAndNil(FProperties);
  rtl::FreeAndNil(FStyle);
  inherited::Destruct();
}

void TcxCustomLabel::SetProperties(TcxLabelProperties* Value) {
  FProperties->Alignment()->Assign(Value ? Value->Alignment() : nullptr);
}

void TcxCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustSize();
}

void TcxCustomLabel::AdjustSize() {
  if (!FAutoSize || ComponentState().Contains(rtl::csLoading)) return;
  gui::TCanvas* c = Canvas();
  c->SetFont(Font());
  const std::string text = Caption().empty() ? " " : Caption();
  const rtl::Integer border = FStyle->BorderStyle() == ebsNone ? 0 : 2;
  SetBounds(Left(), Top(), c->TextWidth(text) + 2 * (border + 1), c->TextHeight(text) + 2 * (border + 1));
}

void TcxCustomLabel::Dispatch(gui::TMessage& Message) {
  inherited::Dispatch(Message);
  switch (Message.Msg) {
    case win::CM_TEXTCHANGED:
    case win::CM_FONTCHANGED:
      AdjustSize();
      Invalidate();
      break;
    default:
      break;
  }
}

void TcxCustomLabel::Paint() {
  gui::TCanvas* c = Canvas();
  gui::TRect r = ClientRect();
  if (FStyle->BorderStyle() != ebsNone) {
    c->Brush()->SetColor(gui::clWindowFrame);
    c->FrameRect(r);
    win::InflateRect(&r, -1, -1);
  }
  c->Brush()->SetColor(FStyle->Color());
  c->FillRect(r);
  win::InflateRect(&r, -2, 0);
  const std::string text = Caption();
  if (text.empty()) return;
  win::UINT flags = win::DT_SINGLELINE | win::DT_END_ELLIPSIS;
  switch (FProperties->Alignment()->Horz()) {
    case gui::taRightJustify: flags |= win::DT_RIGHT; break;
    case gui::taCenter: flags |= win::DT_CENTER; break;
    default: flags |= win::DT_LEFT; break;
  }
  switch (FProperties->Alignment()->Vert()) {
    case taVCenter: flags |= win::DT_VCENTER; break;
    case taBottomJustify: flags |= win::DT_BOTTOM; break;
    default: flags |= win::DT_TOP; break;
  }
  c->SetFont(Font());
  win::HDC dc = c->Handle();
  win::SetBkMode(dc, win::TRANSPARENT);
  win::SetTextColor(dc, gui::ColorToRGB(Enabled() ? Font()->Color() : gui::clGrayText));
  win::DrawText(dc, text.c_str(), int(text.size()), &r, flags);
}

namespace {

constexpr rtl::TPropInfo kPropertiesProps[] = {
    rtl::Prop<&TcxLabelProperties::Alignment, &TcxLabelProperties::SetAlignment>("Alignment"),
};
constexpr rtl::TPropInfo kStyleProps[] = {
    rtl::Prop<&TcxLabelEditStyle::BorderStyle, &TcxLabelEditStyle::SetBorderStyle>("BorderStyle", ebsSingle),
    rtl::Prop<&TcxLabelEditStyle::Color, &TcxLabelEditStyle::SetColor>("Color", gui::clWindow)
        .WithType(&gui::TColorType),
};
constexpr rtl::TPropInfo kLabelProps[] = {
    rtl::Prop<&TcxLabel::AutoSize, &TcxLabel::SetAutoSize>("AutoSize", true),
    rtl::Prop<&TcxLabel::Caption, &TcxLabel::SetCaption>("Caption").StoredIf<&TcxLabel::IsCaptionStored>(),
    rtl::Prop<&TcxLabel::Enabled, &TcxLabel::SetEnabled>("Enabled", true),
    rtl::Prop<&TcxLabel::ParentColor, &TcxLabel::SetParentColor>("ParentColor"),
    rtl::Prop<&TcxLabel::ParentFont, &TcxLabel::SetParentFont>("ParentFont", true),
    rtl::Prop<&TcxLabel::ParentShowHint, &TcxLabel::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&TcxLabel::Properties, &TcxLabel::SetProperties>("Properties"),
    rtl::Prop<&TcxLabel::ShowHint, &TcxLabel::SetShowHint>("ShowHint").StoredIf<&TcxLabel::IsShowHintStored>(),
    rtl::Prop<&TcxLabel::Style, &TcxLabel::SetStyle>("Style"),
    rtl::Prop<&TcxLabel::Visible, &TcxLabel::SetVisible>("Visible", true),
    rtl::Prop<&TcxLabel::OnClick, &TcxLabel::SetOnClick>("OnClick"),
    rtl::Prop<&TcxLabel::OnDblClick, &TcxLabel::SetOnDblClick>("OnDblClick"),
};

}  // namespace

void InitializecxLabel() {
  rtl::RegisterProperties(TcxLabelProperties::StaticClass(), kPropertiesProps);
  rtl::RegisterProperties(TcxLabelEditStyle::StaticClass(), kStyleProps);
  rtl::RegisterProperties(TcxLabel::StaticClass(), kLabelProps);
  rtl::RegisterClasses({&TcxLabel::StaticClass()});
}

}  // namespace editors
