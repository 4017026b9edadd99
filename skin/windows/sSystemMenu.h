// The system menu of a skinned form. The skin draws caption and title
// buttons itself, so the window's own system menu style is switched off;
// this popup menu mirrors the window menu instead and answers the six
// questions that decide which title buttons show and work.
#pragma once

#include "platform/framework/Menus.h"

namespace gui {
class TCustomForm;
}

namespace skin {

class TsSkinProvider;

class TsCustomSysMenu : public gui::TPopupMenu {
  RTL_DECLARE_CLASS(TsCustomSysMenu, gui::TPopupMenu)
 public:
  explicit TsCustomSysMenu(rtl::TComponent* AOwner) : gui::TPopupMenu(AOwner) {}
  // Abstract here: the base raises the framework's abstract error.
  virtual bool VisibleClose();
  virtual bool VisibleMax();
  virtual bool VisibleMin();
  virtual bool EnabledMax();
  virtual bool EnabledMin();
  virtual bool EnabledRestore();
};

class TsSystemMenu : public TsCustomSysMenu {
  RTL_DECLARE_CLASS(TsSystemMenu, TsCustomSysMenu)
 public:
  // Owner is the provider; the items are built from its form's window menu.
  explicit TsSystemMenu(rtl::TComponent* AOwner);

  bool VisibleClose() override;
  bool VisibleMax() override;
  bool VisibleMin() override;
  bool EnabledMax() override;
  bool EnabledMin() override;
  bool EnabledRestore() override;
  bool VisibleRestore();
  bool VisibleSize();
  bool EnabledMove();
  bool EnabledSize();

  // Brings the items' visibility and enabled state up to date, rebuilding
  // them first when asked or when there are none.
  void UpdateItems(bool Rebuild);
  void AfterSkinning() {}
  void Generate();
  // The skin-selection sub-menu at the top (every skin the manager can
  // load, twenty to a column).
  void MakeSkinItems();
  void SkinSelectClick(rtl::TObject* Sender);

  rtl::Integer ExtraItemCount = 0;
  TsSkinProvider* Provider = nullptr;
  gui::TCustomForm* Form = nullptr;
  // Nil once the item is freed (a handler may clear the menu).
  gui::TMenuItem *RestoreItem = nullptr, *MoveItem = nullptr, *SizeItem = nullptr, *MinimizeItem = nullptr,
                 *MaximizeItem = nullptr, *CloseItem = nullptr;

 protected:
  void Construct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void RestoreClick(rtl::TObject* Sender);
  void SendClick(rtl::TObject* Sender);
  void MinimizeClick(rtl::TObject* Sender);
  void MaximizeClick(rtl::TObject* Sender);
  void ExtraClick(rtl::TObject* Sender);
  // False when the form went with the command, and its provider and this
  // menu with it.
  bool SendCommand(rtl::TObject* Sender);
};

}  // namespace skin
