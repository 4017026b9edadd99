// What the skin manager keeps of the skinned menus: the published settings
// of the popup windows' icon line and extra line, and the skinned menus
// themselves, which the window layer builds and the manager owns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Persistent.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TFont;
class TMenuItem;
class TPopupMenu;
}

namespace skin {

class TsSkinManager;

class TacMenuSupport : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacMenuSupport, rtl::TPersistent)
 public:
  TacMenuSupport() = default;

  // The section of the line under the item glyphs.
  const std::string& IcoLineSkin() const { return FIcoLineSkin; }
  void SetIcoLineSkin(const std::string& Value) { FIcoLineSkin = Value; }
  bool UseExtraLine() const { return FUseExtraLine; }
  void SetUseExtraLine(bool Value) { FUseExtraLine = Value; }
  rtl::Integer ExtraLineWidth() const { return FExtraLineWidth; }
  void SetExtraLineWidth(rtl::Integer Value) { FExtraLineWidth = Value; }
  gui::TFont* ExtraLineFont() const { return FExtraLineFont; }
  // Copies the font.
  void SetExtraLineFont(gui::TFont* Value);

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  std::string FIcoLineSkin;
  bool FUseExtraLine = false;
  rtl::Integer FExtraLineWidth = 32;
  gui::TFont* FExtraLineFont = nullptr;
};

// The skinned menus as the manager sees them; the window layer derives
// the real ones (TsSkinableMenus).
class TsSkinableMenusBase : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TsSkinableMenusBase, rtl::TPersistent)
 public:
  TsSkinableMenusBase() = default;
  // Brings the menus' owner drawing in line with the skin's state.
  virtual void UpdateActive() {}
  // Draws the popup menu skinned (Flag) or plain again.
  virtual void AttachToMenu(gui::TPopupMenu*, bool) {}
  // Cuts the region of a popup-menu window from the image of its menu: the
  // menu of Item, or, without one, the menu the window was prepared for.
  virtual void CutMenuWindowRegion(win::HWND, gui::TMenuItem*) {}
  // Drops what was drawn with the skin that goes (the popup windows'
  // images): the manager's skin is removed or another one loaded.
  virtual void DropSkinImages() { SkinBorderWidthCache = -1; }
  // The width of the popup windows' border image; -1: to be found again.
  rtl::Integer SkinBorderWidthCache = -1;
  // Whether a popup menu drawn skinned (once at least) still holds an item
  // at that address: compared, never read, so any number may be asked.
  bool HoldsItem(win::LPARAM Address) const;

 protected:
  // Remembers a popup menu attached, while it lives.
  void RememberPopup(gui::TPopupMenu* Menu);

 private:
  std::vector<std::pair<gui::TPopupMenu*, rtl::TObjectWatch>> FPopups;
};

// Set by the window layer at its start-up; nil until then, and a manager
// made meanwhile has no skinned menus.
extern TsSkinableMenusBase* (*MakeSkinableMenus)(TsSkinManager* Manager);

// The application's hint display, switched off by the library while it
// shows something a hint would cover, and given back; given back only
// when the library switched it off, never when the program did.
void SwitchHintsOff();
void RestoreHints();
bool HintsSwitchedOff();

void InitializesMenuSupport();
void FinalizesMenuSupport();

}  // namespace skin
