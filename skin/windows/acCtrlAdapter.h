// The control adapter of a skinned form: it walks the form and gives each
// control without a skinned counterpart of its own the window adapter that
// its class name asks for (the skin manager's eighteen ThirdParty lists,
// one per kind of adapter), paints listed speed buttons, and makes labels
// transparent in the skin's font colour. One item per adapted control.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Persistent.h"
#include "skin/windows/acSBUtils.h"

namespace gui {
class TControl;
class TWinControl;
class TGraphicControl;
}  // namespace gui

namespace skin {

class TsSkinProvider;
class TacCtrlAdapter;
class TacSpeedButtonHandler;

// The kinds of adapter, in the order of the ThirdParty lists.
enum TacThirdPartyKind : rtl::Integer {
  tpEdit, tpButton, tpBitBtn, tpCheckBox, tpComboBox, tpGrid, tpGroupBox, tpListView, tpPanel, tpTreeView,
  tpWWEdit, tpGridEh, tpVirtualTree, tpPageControl, tpTabControl, tpToolBar, tpStatusBar, tpSpeedButton
};

// Makes the adapter of one kind on a control's window (the control's
// handle, refresh flag, section, manager and the item's skin state).
using TThirdPartyAdapterMaker = TacMainWnd* (*)(gui::TWinControl* Control, const std::string& Section,
                                                TsSkinManager* Manager, TsCommonData* Data);
// The maker of a kind (nil: controls of that kind get no adapter yet).
TThirdPartyAdapterMaker ThirdPartyAdapterMaker(rtl::Integer Kind);
// The units of adapter kinds built elsewhere register their makers here.
void SetThirdPartyAdapterMaker(rtl::Integer Kind, TThirdPartyAdapterMaker Maker);

// The first list (in index order) that names the class exactly, -1 when
// none does.
rtl::Integer ThirdPartyKindOf(TsSkinManager* Manager, const std::string& ClassName);

class TacAdapterItem : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacAdapterItem, rtl::TPersistent)
 public:
  virtual void DoHook(gui::TWinControl* AControl);

  gui::TWinControl* Control = nullptr;
  TsCommonData* CommonData = nullptr;
  TacCtrlAdapter* Adapter = nullptr;
  TacMainWnd* ScrollWnd = nullptr;  // the adapter window, nil until hooked

 protected:
  void Construct() override;
  void Destruct() override;
};

class TacGraphItem : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacGraphItem, rtl::TPersistent)
 public:
  virtual void DoHook(gui::TControl* AControl);
  void SetControl(gui::TControl* AControl);
  // The button's own window method back in place of the painter's.
  void GiveBackWindowMethod();
  // False once the control was freed: another control may have its
  // address then.
  bool ControlAlive() const { return FControlAlive.Alive(); }

  gui::TControl* Control = nullptr;
  TsCommonData* CommonData = nullptr;
  TacCtrlAdapter* Adapter = nullptr;
  TacSpeedButtonHandler* Handler = nullptr;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  rtl::TObjectWatch FControlAlive;
};

class TacCtrlAdapter : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacCtrlAdapter, rtl::TPersistent)
 public:
  explicit TacCtrlAdapter(TsSkinProvider* AProvider);

  virtual bool IsControlSupported(rtl::TComponent* Control);
  virtual TacAdapterItem* GetItem(rtl::Integer Index);
  virtual rtl::Integer Reserved() { return 0; }
  virtual void AddGraphItem(gui::TControl* Control);
  virtual void AddItem(gui::TWinControl* Control) { AddNewItem(Control, DefaultSection); }
  virtual void AddNewItem(gui::TWinControl* Control, const std::string& Section);
  virtual void RemoveItem(rtl::Integer Index);
  virtual void Broadcast(rtl::TMessage& Message);

  // Adapts everything in the container (nil: the provider's form).
  void AddAllItems(gui::TWinControl* Container = nullptr);
  void CleanItems();
  void RemoveAllItems();
  rtl::Integer Count() const { return rtl::Integer(Items.size()); }
  rtl::Integer GraphCount() const { return rtl::Integer(GraphItems.size()); }
  TacGraphItem* GetGraphItem(rtl::Integer Index);

  // A label's look before the skin's colour was put on it.
  struct TLabelLook {
    gui::TControl* Label;
    std::uint32_t FontColor;
    bool Opaque;
  };
  // The looks of the labels made transparent, handed over (and forgotten)
  // to be given back when the skin goes.
  std::vector<TLabelLook> TakeLabelLooks();
  // A control that goes away is forgotten: a speed button's item goes with
  // it, and the button gets its own window method back.
  void ForgetControl(rtl::TComponent* Component);
  // Frees the adapter, or, while it is still adapting controls (a control's
  // painting ran the form's OnPaint, which turned the skin off or freed the
  // form), once it has stopped.
  static void Release(TacCtrlAdapter*& Adapter);

  std::string DefaultSection;
  std::vector<TacAdapterItem*> Items;
  std::vector<TacGraphItem*> GraphItems;
  TsSkinProvider* Provider = nullptr;

 protected:
  void Destruct() override;

 private:
  TsSkinManager* Manager();
  // Asks the provider's OnSkinItem; false when it vetoed the control.
  bool AskSkinItem(gui::TControl* Control, std::string& Section);
  void AdaptComponent(rtl::TComponent* Component, bool FromComponents);
  void MakeLabelTransparent(gui::TControl* Label);
  // Frees the items of speed buttons that were freed.
  void DropGoneGraphItems();
  // Ends one of its walks or adaptings; the last one frees a released
  // adapter.
  void EndAdapting();
  std::vector<TLabelLook> FLabelLooks;
  rtl::Integer FAdapting = 0;  // its walks of a container and adaptings of a control now running
  bool FReleased = false;       // freed once they ended
  bool FReadapting = false;     // adapting a control whose window was made again
};

// Gives labels the looks they had before the skin.
void RestoreLabelLooks(const std::vector<TacCtrlAdapter::TLabelLook>& Looks);

// True while a control adapter walks a form; a nested walk does nothing.
extern bool AdaptingControls;

}  // namespace skin
