#include "skin/windows/acCtrlAdapter.h"

#include <algorithm>
#include <utility>

#include "platform/framework/Buttons.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/win/user/MessageLoop.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acBarWnd.h"
#include "skin/windows/acButtonWnd.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acEditWnd.h"
#include "skin/windows/acListWnd.h"
#include "skin/windows/acPanelWnd.h"
#include "skin/windows/acTabWnd.h"
#include "skin/windows/acToolBarWnd.h"
#include "skin/windows/acWWComboWnd.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TacAdapterItem)
RTL_IMPLEMENT_CLASS(skin::TacGraphItem)
RTL_IMPLEMENT_CLASS(skin::TacCtrlAdapter)

namespace skin {

using rtl::Integer;

bool AdaptingControls = false;

namespace {

// The control-kind code of the skin state an item keeps for its control.
constexpr Integer kAdaptedKind = 227;
// The Tag of the library's own windows, never adapted, and of labels that
// keep their look.
constexpr rtl::NativeInt kNeverAdapted = -98, kOwnLook = 98;

template <class T>
TacMainWnd* Make(gui::TWinControl* Control, const std::string& Section, TsSkinManager* Manager, TsCommonData* Data) {
  return rtl::Create<T>(Control->Handle(), true, Section, Manager, Data);
}

// The extra combo adapter is made on the control itself.
TacMainWnd* MakeWWCombo(gui::TWinControl* Control, const std::string& Section, TsSkinManager* Manager,
                        TsCommonData* Data) {
  return rtl::Create<TacWWComboBoxWnd>(Control, true, Section, Manager, Data);
}

std::array<TThirdPartyAdapterMaker, ThirdPartyKinds>& Makers() {
  static std::array<TThirdPartyAdapterMaker, ThirdPartyKinds> makers = [] {
    std::array<TThirdPartyAdapterMaker, ThirdPartyKinds> m{};
    m[tpEdit] = Make<TacEditWnd>;
    m[tpButton] = Make<TacBtnWnd>;
    m[tpBitBtn] = Make<TacBitBtnWnd>;
    m[tpCheckBox] = Make<TacCheckBoxWnd>;
    m[tpComboBox] = Make<TacComboBoxWnd>;
    m[tpGrid] = Make<TacGridWnd>;
    m[tpGroupBox] = Make<TacGroupBoxWnd>;
    m[tpListView] = Make<TacListViewWnd>;
    m[tpPanel] = Make<TacPanelWnd>;
    m[tpTreeView] = Make<TacTreeViewWnd>;
    m[tpWWEdit] = MakeWWCombo;
    m[tpGridEh] = Make<TacGridEhWnd>;
    m[tpVirtualTree] = Make<TacVirtualTreeViewWnd>;
    m[tpPageControl] = Make<TacPageControlWnd>;
    m[tpTabControl] = Make<TacTabControlWnd>;
    m[tpToolBar] = Make<TacToolBarVCLWnd>;
    m[tpStatusBar] = Make<TacStatusBarWnd>;
    return m;
  }();
  return makers;
}

bool AnswersSkinned(gui::TControl* Control) {
  return SendSkinCommandToControl(Control, scIsSkinned, 0) != 0;
}

// What no item is made for: the library's own windows, controls without a
// parent and controls skinned already.
bool NeverAdapted(gui::TControl* Control) {
  return !Control || Control->Tag() == kNeverAdapted || !Control->Parent() || AnswersSkinned(Control);
}

TsCommonData* NewItemData(rtl::TPersistent* Owner) {
  auto* data = rtl::Create<TsCommonData>(Owner, false);
  data->KindCode = kAdaptedKind;
  return data;
}

}  // namespace

TThirdPartyAdapterMaker ThirdPartyAdapterMaker(Integer Kind) {
  return Kind >= 0 && Kind < ThirdPartyKinds ? Makers()[size_t(Kind)] : nullptr;
}

void SetThirdPartyAdapterMaker(Integer Kind, TThirdPartyAdapterMaker Maker) {
  if (Kind >= 0 && Kind < ThirdPartyKinds && Kind != tpSpeedButton) Makers()[size_t(Kind)] = Maker;
}

Integer ThirdPartyKindOf(TsSkinManager* Manager, const std::string& ClassName) {
  if (!Manager) return -1;
  for (Integer kind = 0; kind < ThirdPartyKinds; ++kind) {
    rtl::TStringList* list = Manager->ThirdLists[size_t(kind)];
    if (!list) continue;
    for (Integer i = 0; i < list->Count(); ++i)
      if (list->Strings(i) == ClassName) return kind;
  }
  return -1;
}

// ---------------------------------------------------------------- items

void TacAdapterItem::Construct() {
  inherited::Construct();
  CommonData = NewItemData(this);
}

void TacAdapterItem::Destruct() {
  // The item may go while its control's adapter handles a message (the
  // skin turned off from the control's click).
  FreeAdapterAndData(ScrollWnd, CommonData);
  inherited::Destruct();
}

void TacAdapterItem::DoHook(gui::TWinControl* AControl) {
  if (!AControl || AControl->Tag() == kNeverAdapted || !AControl->HandleAllocated() || !AControl->Parent()) return;
  // The control's answer runs its handlers, which may free it.
  const rtl::TObjectWatch alive(AControl);
  if (AnswersSkinned(AControl) || !alive.Alive()) return;
  Control = AControl;
  CommonData->OwnerControl = AControl;
  CommonData->OwnerObject = AControl;
  TsSkinManager* manager = CommonData->SkinManager();
  if (!manager) return;
  const Integer kind = ThirdPartyKindOf(manager, AControl->ClassName());
  if (kind < 0) return;
  // The section the item was given, none when it has the default.
  const std::string section = CommonData->SkinSection() == "UNKNOWN" ? std::string() : CommonData->SkinSection();
  if (TThirdPartyAdapterMaker make = ThirdPartyAdapterMaker(kind))
    ScrollWnd = make(AControl, section, manager, CommonData);
}

void TacGraphItem::Construct() {
  inherited::Construct();
  CommonData = NewItemData(this);
}

void TacGraphItem::Destruct() {
  if (Handler && !IsLiveManager(Handler->Manager)) Handler->Manager = nullptr;
  // The painter is told nothing when its item goes: the button gets its
  // own window method back here, unless its form is going away with it
  // (or the button went before).
  if (ControlAlive() && (!AdapterListClearing || (Handler && Handler->Manager && Handler->Manager->SkinRemoving)))
    GiveBackWindowMethod();
  FreeSpeedButtonHandler(Handler, CommonData);
  inherited::Destruct();
}

void TacGraphItem::GiveBackWindowMethod() {
  if (Handler && !Handler->Destroyed && Handler->Control &&
      Handler->Control->WindowProc() == win::TWndMethod(Handler, &TacSpeedButtonHandler::WndProc)) {
    Handler->Control->SetWindowProc(Handler->SavedProc);
    Handler->Destroyed = true;
  }
}

void TacGraphItem::SetControl(gui::TControl* AControl) {
  Control = AControl;
  FControlAlive = rtl::TObjectWatch(AControl);
}

void TacGraphItem::DoHook(gui::TControl* AControl) {
  if (!AControl || AControl->Tag() == kNeverAdapted) return;
  SetControl(AControl);
  CommonData->OwnerControl = AControl;
  CommonData->OwnerObject = AControl;
  Handler = rtl::Create<TacSpeedButtonHandler>(AControl, true, CommonData->SkinSection(), CommonData->SkinManager(),
                                               CommonData);
}

// ---------------------------------------------------------------- adapter

TacCtrlAdapter::TacCtrlAdapter(TsSkinProvider* AProvider) : Provider(AProvider) {}

void TacCtrlAdapter::Destruct() {
  CleanItems();
  RemoveAllItems();
  inherited::Destruct();
}

TsSkinManager* TacCtrlAdapter::Manager() { return Provider ? Provider->ProviderManager() : nullptr; }

bool TacCtrlAdapter::AskSkinItem(gui::TControl* Control, std::string& Section) {
  bool canBeAdded = true;
  if (Provider && Provider->OnSkinItem()) Provider->OnSkinItem()(Control, canBeAdded, Section);
  return canBeAdded;
}

bool TacCtrlAdapter::IsControlSupported(rtl::TComponent* Component) {
  auto* control = dynamic_cast<gui::TControl*>(Component);
  if (!control || control->Tag() == kNeverAdapted || !control->Parent()) return false;
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(control)) {
    if (!windowed->HandleAllocated()) return false;
    // The control's answer runs its handlers, which may free it.
    const rtl::TObjectWatch alive(windowed);
    if (AnswersSkinned(windowed) || !alive.Alive()) return false;
    return ThirdPartyKindOf(Manager(), windowed->ClassName()) >= 0;
  }
  std::string section;
  if (dynamic_cast<gui::TCustomLabel*>(control)) return AskSkinItem(control, section);
  if (dynamic_cast<gui::TSpeedButton*>(control))
    return ThirdPartyKindOf(Manager(), control->ClassName()) >= 0 && AskSkinItem(control, section);
  return false;
}

TacAdapterItem* TacCtrlAdapter::GetItem(Integer Index) {
  return Index >= 0 && Index < Count() ? Items[size_t(Index)] : nullptr;
}

TacGraphItem* TacCtrlAdapter::GetGraphItem(Integer Index) {
  return Index >= 0 && Index < GraphCount() ? GraphItems[size_t(Index)] : nullptr;
}

void TacCtrlAdapter::AddNewItem(gui::TWinControl* Control, const std::string& Section) {
  // Asking the control whether it is skinned runs its handlers, which may
  // free it.
  const rtl::TObjectWatch alive(Control);
  if (NeverAdapted(Control) || !alive.Alive()) return;
  std::string section = Section;
  // OnSkinItem is the program's: it may free the control.
  if (!AskSkinItem(Control, section) || !alive.Alive()) return;
  auto found = std::find_if(Items.begin(), Items.end(), [&](TacAdapterItem* item) { return item->Control == Control; });
  if (found != Items.end() && (!(*found)->ScrollWnd || (*found)->ScrollWnd->Unhooked)) {
    // A window destroyed and made again is adapted anew by an item of its
    // own: an adapter still inside a message of the old window takes the
    // old item's skin state along.
    TacAdapterItem* stale = *found;
    Items.erase(found);
    stale->Free();
    found = Items.end();
  }
  TacAdapterItem* item = found == Items.end() ? nullptr : *found;
  const bool fresh = !item;
  if (fresh) {
    item = rtl::Create<TacAdapterItem>();
    item->Adapter = this;
    item->Control = Control;
    item->CommonData->SetSkinManager(Manager());
    Items.push_back(item);
  }
  // An empty section leaves the adapter its own default.
  if (!section.empty()) item->CommonData->SetSkinSection(section);
  if (!fresh) return;
  // Released meanwhile (the skin turned off), this adapter goes once done.
  ++FAdapting;
  rtl::TFinally done([this] { EndAdapting(); });
  const win::HWND window = Control->HandleAllocated() ? Control->Handle() : nullptr;
  if (Control->Parent()) {
    // No walk runs while the adapter is made: it would drop the item being
    // hooked.
    const bool walking = std::exchange(AdaptingControls, true);
    rtl::TFinally walked([walking] { AdaptingControls = walking; });
    item->DoHook(Control);
  }
  // Making the adapter paints, and the background it asks for runs the
  // form's OnPaint: a control freed there, or its window destroyed or made
  // again, left the adapter unhooked. The item goes (the list may have
  // grown meanwhile); a window made again is adapted as a new one, once.
  const bool lost = item->ScrollWnd && item->ScrollWnd->Unhooked;
  if (!item->ScrollWnd || lost) {
    std::erase(Items, item);
    item->Free();
  }
  if (lost && !FReleased && alive.Alive() && !FReadapting && Control->HandleAllocated() &&
      Control->Handle() != window) {
    FReadapting = true;
    rtl::TFinally done([this] { FReadapting = false; });
    AddNewItem(Control, Section);
  }
}

void TacCtrlAdapter::AddGraphItem(gui::TControl* Control) {
  if (NeverAdapted(Control)) return;
  const rtl::TObjectWatch alive(Control);
  std::string section = "SPEEDBUTTON";
  if (!AskSkinItem(Control, section) || !alive.Alive()) return;
  // The item of a button freed before is no item of this one, whose
  // address it may have.
  DropGoneGraphItems();
  auto found =
      std::find_if(GraphItems.begin(), GraphItems.end(), [&](TacGraphItem* item) { return item->Control == Control; });
  TacGraphItem* item = found == GraphItems.end() ? nullptr : *found;
  const bool fresh = !item;
  if (fresh) {
    item = rtl::Create<TacGraphItem>();
    item->Adapter = this;
    item->SetControl(Control);
    item->CommonData->SetSkinManager(Manager());
    GraphItems.push_back(item);
  }
  // The handler's section ignores what OnSkinItem said.
  auto* speed = dynamic_cast<gui::TSpeedButton*>(Control);
  item->CommonData->SetSkinSection(speed && speed->Flat() ? "SPEEDBUTTON_SMALL" : "SPEEDBUTTON");
  if (!fresh) {
    if (!item->Handler || item->Handler->Destroyed) {
      FreeSpeedButtonHandler(item->Handler);
      item->DoHook(Control);
    }
    return;
  }
  if (Control->Parent()) item->DoHook(Control);
  if (!item->Handler) {
    GraphItems.pop_back();
    item->Free();
  }
}

void TacCtrlAdapter::RemoveItem(Integer Index) {
  if (Index < 0 || Index >= Count()) return;
  Items[size_t(Index)]->Free();
  Items[size_t(Index)] = Items.back();
  Items.pop_back();
}

void TacCtrlAdapter::Broadcast(rtl::TMessage& Message) {
  // A control's answer may free other controls and walk the form again,
  // which frees their items, or free this adapter: each item is looked at
  // only while it is still there.
  const std::vector<TacAdapterItem*> items(Items);
  std::vector<rtl::TObjectWatch> alive;
  for (TacAdapterItem* item : items) alive.emplace_back(item);
  const rtl::TObjectWatch self(this);
  for (size_t i = 0; i < items.size() && self.Alive(); ++i) {
    if (!alive[i].Alive()) continue;
    TacAdapterItem* item = items[i];
    if (item->ScrollWnd && !item->ScrollWnd->Unhooked && item->Control && item->Control->Parent())
      win::SendMessageA(item->ScrollWnd->WndHandle, Message.Msg, Message.WParam, Message.LParam);
  }
}

void TacCtrlAdapter::CleanItems() {
  std::erase_if(Items, [](TacAdapterItem* item) {
    if (item->ScrollWnd && !item->ScrollWnd->Unhooked) return false;
    item->Free();
    return true;
  });
  std::erase_if(GraphItems, [](TacGraphItem* item) {
    if (item->Handler && !item->Handler->Destroyed && item->ControlAlive()) return false;
    item->Free();
    return true;
  });
}

void TacCtrlAdapter::DropGoneGraphItems() {
  std::erase_if(GraphItems, [](TacGraphItem* item) {
    if (item->ControlAlive()) return false;
    item->Free();
    return true;
  });
}

void TacCtrlAdapter::RemoveAllItems() {
  if (AdapterListClearing) return;
  AdapterListClearing = true;
  rtl::TFinally done([] { AdapterListClearing = false; });
  while (!Items.empty()) {
    TacAdapterItem* item = Items.back();
    Items.pop_back();
    item->Free();
  }
  while (!GraphItems.empty()) {
    TacGraphItem* item = GraphItems.back();
    GraphItems.pop_back();
    item->Free();
  }
}

std::vector<TacCtrlAdapter::TLabelLook> TacCtrlAdapter::TakeLabelLooks() { return std::exchange(FLabelLooks, {}); }

void TacCtrlAdapter::ForgetControl(rtl::TComponent* Component) {
  std::erase_if(FLabelLooks, [Component](const TLabelLook& Look) { return Look.Label == Component; });
  // The button is being freed but is still there: the painter lets go of
  // it before it goes.
  std::erase_if(GraphItems, [Component](TacGraphItem* item) {
    if (item->Control != Component) return false;
    item->GiveBackWindowMethod();
    item->Free();
    return true;
  });
  DropGoneGraphItems();
}

void RestoreLabelLooks(const std::vector<TacCtrlAdapter::TLabelLook>& Looks) {
  for (const TacCtrlAdapter::TLabelLook& look : Looks) {
    auto style = look.Label->ControlStyle();
    if (look.Opaque)
      style.Include(gui::csOpaque);
    else
      style.Exclude(gui::csOpaque);
    look.Label->SetControlStyle(style);
    static_cast<gui::TCustomLabel*>(look.Label)->Font()->SetColor(gui::TColor(look.FontColor));
    look.Label->Invalidate();
  }
}

void TacCtrlAdapter::MakeLabelTransparent(gui::TControl* Label) {
  if (std::none_of(FLabelLooks.begin(), FLabelLooks.end(), [Label](const TLabelLook& L) { return L.Label == Label; }))
    FLabelLooks.push_back({Label, std::uint32_t(static_cast<gui::TCustomLabel*>(Label)->Font()->Color()),
                           Label->ControlStyle().Contains(gui::csOpaque)});
  auto style = Label->ControlStyle();
  style.Exclude(gui::csOpaque);
  Label->SetControlStyle(style);
  if (DefaultManager) static_cast<gui::TCustomLabel*>(Label)->Font()->SetColor(gui::TColor(DefaultManager->GetGlobalFontColor()));
}

void TacCtrlAdapter::AdaptComponent(rtl::TComponent* Component, bool FromComponents) {
  auto* control = dynamic_cast<gui::TControl*>(Component);
  if (!control) return;
  // Asking OnSkinItem and making an adapter run the program's code, which
  // may free the control.
  const rtl::TObjectWatch alive(control);
  if (IsControlSupported(control) && alive.Alive()) {
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(control))
      AddNewItem(windowed, "");
    else if (dynamic_cast<gui::TCustomLabel*>(control) &&
             (!FromComponents || control->Tag() != kOwnLook) &&
             (FromComponents || dynamic_cast<gui::TLabel*>(control)))
      MakeLabelTransparent(control);
    else if (!FromComponents && dynamic_cast<gui::TSpeedButton*>(control))
      AddGraphItem(control);
  }
  if (!alive.Alive()) return;
  auto* windowed = dynamic_cast<gui::TWinControl*>(control);
  if (windowed && !FReleased && windowed->HandleAllocated() && windowed->Parent()) {
    // The nested walk runs with the flag down.
    AdaptingControls = false;
    AddAllItems(windowed);
    AdaptingControls = true;
  }
}

void TacCtrlAdapter::AddAllItems(gui::TWinControl* Container) {
  TsSkinManager* manager = Manager();
  if (AdaptingControls || !manager || !manager->SkinningRules().Contains(srThirdParty)) return;
  AdaptingControls = true;
  ++FAdapting;
  rtl::TFinally done([this] {
    AdaptingControls = false;
    EndAdapting();
  });
  if (!Container) Container = Provider ? Provider->HostForm : nullptr;
  if (!Container) return;
  CleanItems();
  // A control's painting may run the form's handlers, which may take the
  // skin away, free the container, or free or move the control just
  // adapted: the walk stops, or goes on from the control that took its
  // place.
  const rtl::TObjectWatch container(Container);
  auto walk = [&](auto Count, auto At, bool FromComponents) {
    for (Integer i = 0; container.Alive() && !FReleased && i < Count();) {
      rtl::TComponent* component = At(i);
      AdaptComponent(component, FromComponents);
      if (container.Alive() && i < Count() && At(i) == component) ++i;
    }
  };
  walk([&] { return Container->ComponentCount(); },
       [&](Integer i) -> rtl::TComponent* { return Container->Components(i); }, true);
  walk([&] { return Container->ControlCount(); }, [&](Integer i) -> rtl::TComponent* { return Container->Controls(i); },
       false);
}

void TacCtrlAdapter::EndAdapting() {
  if (--FAdapting == 0 && FReleased) Free();
}

void TacCtrlAdapter::Release(TacCtrlAdapter*& Adapter) {
  TacCtrlAdapter* adapter = std::exchange(Adapter, nullptr);
  if (!adapter) return;
  if (adapter->FAdapting == 0) {
    adapter->Free();
    return;
  }
  adapter->FReleased = true;
  adapter->Provider = nullptr;
}

}  // namespace skin
