#include "skin/engine/acMenuSupport.h"

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(skin::TacMenuSupport)
RTL_IMPLEMENT_CLASS(skin::TsSkinableMenusBase)

namespace skin {

TsSkinableMenusBase* (*MakeSkinableMenus)(TsSkinManager* Manager) = nullptr;

void TacMenuSupport::Construct() {
  inherited::Construct();
  FExtraLineFont = rtl::Create<gui::TFont>();
}

void TacMenuSupport::Destruct() {
  rtl::FreeAndNil(FExtraLineFont);
  inherited::Destruct();
}

void TacMenuSupport::SetExtraLineFont(gui::TFont* Value) {
  if (Value) FExtraLineFont->Assign(Value);
}

namespace {

using S = TacMenuSupport;
constexpr rtl::TPropInfo kMenuSupportProps[] = {
    rtl::Prop<&S::IcoLineSkin, &S::SetIcoLineSkin>("IcoLineSkin"),
    rtl::Prop<&S::UseExtraLine, &S::SetUseExtraLine>("UseExtraLine", false),
    rtl::Prop<&S::ExtraLineWidth, &S::SetExtraLineWidth>("ExtraLineWidth", 32),
    rtl::Prop<&S::ExtraLineFont, &S::SetExtraLineFont>("ExtraLineFont"),
};

}  // namespace

namespace {
bool HintsOff = false;
}  // namespace

void SwitchHintsOff() {
  if (HintsOff || !gui::Application || !gui::Application->ShowHint()) return;
  gui::Application->SetShowHint(false);
  HintsOff = true;
}

void RestoreHints() {
  if (!HintsOff) return;
  HintsOff = false;
  if (gui::Application) gui::Application->SetShowHint(true);
}

bool HintsSwitchedOff() { return HintsOff; }

void InitializesMenuSupport() { rtl::RegisterProperties(TacMenuSupport::StaticClass(), kMenuSupportProps); }

void FinalizesMenuSupport() {}

}  // namespace skin
