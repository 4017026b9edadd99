/*
 * Keeps the menu settings, the switch for the application's hints and the list of popup menus that
 * were skinned. InitializesMenuSupport registers the settings as properties. RememberPopup fills
 * the popup list, and HoldsItem searches its living menus for an item address.
 */
#include "skin/engine/acMenuSupport.h"

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Menus.h"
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

// The font object made in Construct stays the same and only takes over the contents of Value; nil
// changes nothing.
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
  // The flag is set only if hints were really on, so RestoreHints cannot turn on hints the program
  // had disabled.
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

namespace {

// Searches depth first, submenus included, and compares Address without dereferencing it.
bool TreeHoldsItem(const gui::TMenuItem* Root, win::LPARAM Address) {
  if (!Root) return false;
  if (win::LPARAM(Root) == Address) return true;
  for (rtl::Integer i = 0; i < Root->Count(); ++i)
    if (TreeHoldsItem(Root->Items(i), Address)) return true;
  return false;
}

}  // namespace

bool TsSkinableMenusBase::HoldsItem(win::LPARAM Address) const {
  for (const auto& [menu, alive] : FPopups)
    if (alive.Alive() && TreeHoldsItem(menu->Items(), Address)) return true;
  return false;
}

void TsSkinableMenusBase::RememberPopup(gui::TPopupMenu* Menu) {
  // Dropping dead entries and any earlier one for Menu keeps a single entry per menu; with nil the
  // call only purges.
  std::erase_if(FPopups, [Menu](const auto& P) { return !P.second.Alive() || P.first == Menu; });
  if (Menu) FPopups.emplace_back(Menu, rtl::TObjectWatch(Menu));
}

void InitializesMenuSupport() { rtl::RegisterProperties(TacMenuSupport::StaticClass(), kMenuSupportProps); }

void FinalizesMenuSupport() {}

}  // namespace skin
