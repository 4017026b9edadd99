#include "editors/cxRadioGroup.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxRadioButton)

void TcxRadioButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // A transparent button takes its parent's colour for what it paints.
  if (Value) SetParentColor(true);
  Invalidate();
}

namespace {
constexpr rtl::TPropInfo kRadioButtonProps[] = {
    rtl::Prop<&TcxRadioButton::Transparent, &TcxRadioButton::SetTransparent>("Transparent", false),
};
}  // namespace

void InitializecxRadioGroup() {
  rtl::RegisterProperties(TcxRadioButton::StaticClass(), kRadioButtonProps);
  rtl::RegisterClass(&TcxRadioButton::StaticClass());
}

}  // namespace editors
