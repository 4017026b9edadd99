// Menus over the window manager's menus. The window manager's menus are
// built from the item tree when first needed and refilled in place on any
// change, so their handles stay valid while they show.
#include "platform/framework/Menus.h"

#include <algorithm>
#include <utility>
#include <cctype>

#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

namespace gui {

RTL_IMPLEMENT_CLASS(TMenuItem)
RTL_IMPLEMENT_CLASS(TMenu)
RTL_IMPLEMENT_CLASS(TPopupMenu)
RTL_IMPLEMENT_CLASS(TMainMenu)

namespace {

// One counter serves the items of all menus, so items in merged menus draw their ids from the same
// sequence.
win::UINT gNextCommand = 0;

win::UINT NewCommand() {
  // Ids run from 1 to 61439 and then start again at 1. 0 is never handed out, which
  // TPopupMenu::Popup relies on, since 0 there means that nothing was chosen.
  gNextCommand = gNextCommand % 0xEFFF + 1;  // below the system's SC_ range
  return gNextCommand;
}

struct TKeyName {
  win::WORD Key;
  const char* Name;
};
constexpr TKeyName kKeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"}, {0x21, "PgUp"},
    {0x22, "PgDn"}, {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"}, {0x26, "Up"},    {0x27, "Right"},
    {0x28, "Down"}, {0x2D, "Ins"},   {0x2E, "Del"}};

// Gives the display name of a virtual key, or an empty string for a key without one, which callers
// take as not usable in a shortcut text.
std::string KeyName(win::WORD key) {
  for (const TKeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  // For digits and capital letters the virtual key code equals the ASCII code.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  // F1 to F24: 0x7B - 0x6F is 12, so the name is "F12".
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x6F);
  return std::string();
}

// The caption without its mnemonic markers ("&&" stays one "&").
std::string StripHotkey(const std::string& s) {
  // "Save &As" becomes "Save As" and "A && B" becomes "A & B". An '&' at the very end marks
  // nothing and is kept.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

std::string Upper(std::string s) {
  // The cast matters for bytes above 0x7F: toupper is undefined for negative values other than
  // EOF.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TShortCut ShortCut(win::WORD Key, TShiftState Shift) {
  // The low byte holds the key and the modifier flags are added to it, so a wider key code cannot
  // be stored. 0 stands for no shortcut.
  if (Key & 0xFF00) return 0;
  TShortCut s = Key;
  if (Shift.Contains(ssShift)) s |= scShift;
  if (Shift.Contains(ssCtrl)) s |= scCtrl;
  if (Shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

// The modifiers come out in a fixed order, so text read as "Ctrl+Shift+S" is written back as
// "Shift+Ctrl+S".
std::string ShortCutToText(TShortCut ShortCut) {
  const std::string name = KeyName(ShortCut & 0xFF);
  if (name.empty()) return std::string();
  std::string out;
  if (ShortCut & scShift) out += "Shift+";
  if (ShortCut & scCtrl) out += "Ctrl+";
  if (ShortCut & scAlt) out += "Alt+";
  return out + name;
}

// Accepts the modifiers in any order and any letter case. The key is found by trying KeyName on
// every code, which keeps the two directions in step: "ctrl+f5" leaves "F5", matched at 0x74. An
// unknown key gives 0, even after valid modifiers.
TShortCut TextToShortCut(const std::string& Text) {
  std::string rest = Upper(Text);
  TShortCut mods = 0;
  for (;;) {
    if (rest.rfind("SHIFT+", 0) == 0) mods |= scShift, rest.erase(0, 6);
    else if (rest.rfind("CTRL+", 0) == 0) mods |= scCtrl, rest.erase(0, 5);
    else if (rest.rfind("ALT+", 0) == 0) mods |= scAlt, rest.erase(0, 4);
    else break;
  }
  for (win::WORD key = 1; key < 0x100; ++key) {
    const std::string name = KeyName(key);
    if (!name.empty() && Upper(name) == rest) return TShortCut(key | mods);
  }
  return 0;
}

// ================================================================== TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NewCommand()) {}

void TMenuItem::Destruct() {
  // Out of its owner's and its parent's lists before anyone hears of its
  // going: the menu's window is told of every change, and a handler there
  // that frees the owner or the parent would free this item a second time
  // from their lists.
  if (TComponent* owner = Owner()) owner->RemoveComponent(this);
  TMenuItem* const parent = std::exchange(FParent, nullptr);
  const rtl::TObjectWatch parentAlive(parent);
  if (parent) std::erase(parent->FItems, this);
  // This item is the root of a menu merged into another one. The target is refilled while the
  // sub-items still exist, so it lets go of their sub-menus before they are freed.
  if (FMergedWith) {
    TMenuItem* target = FMergedWith;
    target->FMerged = nullptr;
    FMergedWith = nullptr;
    target->Changed();
  }
  if (FMerged) {
    // Out of this menu before it goes: its sub-menus are the other menu's.
    FMerged->FMergedWith = nullptr;
    FMerged = nullptr;
    if (FHandle) Refill();
  }
  // Refilling the parent takes this item's sub-menu out of the parent's menu before the handle is
  // destroyed below.
  if (parentAlive.Alive()) parent->Changed();
  while (!FItems.empty()) FItems.back()->Free();
  // By now the sub-items are gone, and each has destroyed its own menu handle.
  if (FHandle) win::DestroyMenu(FHandle);
  FHandle = nullptr;
  rtl::FreeAndNil(FBitmap);
  TComponent::Destruct();
}

void TMenuItem::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  TComponent::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // SetSubMenuImages asked the list for this notice; without it the pointer would outlive the
  // list.
  if (Operation == rtl::opRemove && AComponent == FSubMenuImages) FSubMenuImages = nullptr;
}

// Created on first request, so merely reading the property makes a bitmap. Its change event leads
// back to Changed, which refills the built menus.
TBitmap* TMenuItem::Bitmap() {
  if (!FBitmap) {
    FBitmap = rtl::Create<TBitmap>();
    FBitmap->SetOnChange(rtl::TNotifyEvent(this, &TMenuItem::BitmapChanged));
  }
  return FBitmap;
}

void TMenuItem::SetBitmap(TBitmap* Value) { Bitmap()->Assign(Value); }

void TMenuItem::BitmapChanged(TObject*) { Changed(); }

void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
  FSubMenuImages = Value;
  if (Value) Value->FreeNotification(this);
  Changed();
}

void TMenuItem::MenuChanged(bool Rebuild) {
  if (Rebuild) Changed();
}

TMenuItem* TMenuItem::Items(Integer Index) const {
  // Throws rather than returning null, and Delete relies on that for its own range check.
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// The checks come before the first change, so a refused insert leaves both items as they were. An
// Index equal to Count() appends. Once inserted, the item is freed together with this one,
// whichever component owns it.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  // An item above this one (or this one) as its sub-item would make a ring
  // that every walk up to the menu goes round for ever.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == Item) throw EMenuError("A menu item cannot hold itself or an item above it");
  if (Index < 0 || Index > Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  Changed();
}

// Detaches the item without freeing it; an item that is not a direct sub-item is ignored.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
  Changed();
}

// Free is enough, because the item's Destruct takes it out of this list.
void TMenuItem::Delete(Integer Index) { Items(Index)->Free(); }

// Frees from the last item backwards. The loop ends because each item's Destruct erases it from
// FItems.
void TMenuItem::Clear() {
  // Each item's going is told to the menu's window, whose handler may free
  // this item too.
  const rtl::TObjectWatch alive(this);
  while (alive.Alive() && !FItems.empty()) FItems.back()->Free();
}

Integer TMenuItem::IndexOf(TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

// Compares without mnemonic markers and letter case, so "exit" finds "E&xit". Looks at direct
// sub-items and gives the first match, or null.
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  const std::string wanted = Upper(StripHotkey(ACaption));
  for (TMenuItem* i : FItems)
    if (Upper(StripHotkey(i->FCaption)) == wanted) return i;
  return nullptr;
}

// Of the items in a tree just the root carries FMenu, so a detached tree gives null. An item of a
// merged menu gives the menu it belongs to, not the one it is shown in.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return root->FMenu;
}

// A change refills the built menus in place, keeping their handles: a menu
// being shown (an item's OnClick often changes its sub-items as they open)
// and a window's menu bar go on showing the same menus.
void TMenuItem::Changed() {
  TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  // Refilled before the window is told, so its handlers see the new entries. A root without a
  // handle needs nothing, as Handle() will build it from the current items.
  if (root->FHandle) root->Refill();
  // The menu's window hears of the change: its handlers may free the items.
  const rtl::TObjectWatch alive(root);
  if (root->FMenu) root->FMenu->MenuChanged();
  if (!alive.Alive()) return;
  // The items also show in the menu this one is merged into, so that menu is refilled and told as
  // well.
  if (TMenuItem* target = root->FMergedWith) {
    if (target->FHandle) target->Refill();
    if (target->FMenu) target->FMenu->MenuChanged();
  }
}

// Gives the visible items in display order, with a merged menu's items worked in by group index. A
// merged item replaces all own items of its group. With File 0, Edit 1 and Window 5 here and a
// second Edit 1 and Tools 3 merged, the result is File, the merged Edit, Tools, Window. FMerged is
// set on root items alone, so a sub-item simply gives its visible sub-items.
std::vector<TMenuItem*> TMenuItem::MergedItems() const {
  std::vector<TMenuItem*> merged, out;
  if (FMerged)
    for (TMenuItem* m : FMerged->FItems)
      if (m->FVisible) merged.push_back(m);
  for (TMenuItem* i : FItems) {
    if (!i->FVisible) continue;
    const bool replaced =
        std::any_of(merged.begin(), merged.end(), [&](TMenuItem* m) { return m->FGroupIndex == i->FGroupIndex; });
    if (!replaced) out.push_back(i);
  }
  for (TMenuItem* m : merged) {
    size_t at = 0;
    // Runs to the end instead of stopping early: the place is after the last item with an equal or
    // lower index, so merged items of one group keep their order.
    for (size_t k = 0; k < out.size(); ++k)
      if (out[k]->FGroupIndex <= m->FGroupIndex) at = k + 1;
    out.insert(out.begin() + std::ptrdiff_t(at), m);
  }
  return out;
}

// RemoveMenu detaches a sub-menu without destroying it, where DeleteMenu would destroy it too.
// This is what keeps the handles of the sub-items usable across a refill.
void TMenuItem::Refill() {
  while (win::GetMenuItemCount(FHandle) > 0) win::RemoveMenu(FHandle, 0, win::MF_BYPOSITION);
  for (TMenuItem* i : MergedItems()) i->AppendTo(FHandle);
}

win::HMENU TMenuItem::Handle() {
  if (FHandle) return FHandle;
  // An item without sub-items has no menu of its own, but a root gets one even when empty.
  if (FItems.empty() && FParent) return nullptr;
  // The root of a TMainMenu becomes a menu bar; every other menu is a popup.
  const bool bar = !FParent && FMenu && FMenu->InheritsFrom(&TMainMenu::StaticClass());
  // Stored before the refill, because Refill fills FHandle.
  FHandle = bar ? win::CreateMenu() : win::CreatePopupMenu();
  Refill();
  return FHandle;
}

// While the parent is refilled: the sub-menu of an item with sub-items,
// refilled too; an item that lost its sub-items loses its sub-menu.
win::HMENU TMenuItem::SubMenu() {
  if (FItems.empty()) {
    if (FHandle) win::DestroyMenu(FHandle);  // no longer in the parent, which was emptied
    FHandle = nullptr;
    return nullptr;
  }
  // The refill goes down the tree this way, from Refill through AppendTo to SubMenu and back to
  // Refill, so one change at the root renews every visible level. A sub-menu not built yet is
  // filled by Handle().
  if (FHandle) Refill();
  return Handle();
}

// Every item, one with a sub-menu too, carries its command id, by which
// owner-draw messages find it.
void TMenuItem::AppendTo(win::HMENU Menu) {
  win::MENUITEMINFOA info;
  info.fMask = win::MIIM_FTYPE | win::MIIM_STATE | win::MIIM_ID | win::MIIM_STRING | win::MIIM_SUBMENU;
  info.fType = IsLine() ? win::MFT_SEPARATOR : win::MFT_STRING;
  if (FRadioItem) info.fType |= win::MFT_RADIOCHECK;
  if (FBreak == mbBreak) info.fType |= win::MFT_MENUBREAK;
  if (FBreak == mbBarBreak) info.fType |= win::MFT_MENUBARBREAK;
  // Owner draw is asked of the item's own menu, so a merged item follows its original menu's
  // setting, not that of the menu showing it.
  TMenu* menu = GetParentMenu();
  if (menu && menu->OwnerDraw()) info.fType |= win::MFT_OWNERDRAW;
  if (!FEnabled) info.fState |= win::MFS_GRAYED;
  if (FChecked) info.fState |= win::MFS_CHECKED;
  if (FDefault) info.fState |= win::MFS_DEFAULT;
  info.wID = FCommand;
  info.hSubMenu = SubMenu();
  // A local copy, since dwTypeData wants a writable pointer; it has to live until InsertMenuItemA
  // returns.
  std::string text = FCaption;
  // The tab makes the window manager set the shortcut in a column of its own.
  if (FShortCut) text += "\t" + ShortCutToText(FShortCut);
  info.dwTypeData = text.data();
  // Position -1 appends, so the entries keep the order of MergedItems().
  win::InsertMenuItemA(Menu, win::UINT(-1), win::TRUE, &info);
}

void TMenuItem::SetCaption(const std::string& Value) {
  // Setting the same value stops here, as in the setters below, because Changed refills the built
  // menus and tells the window.
  if (FCaption == Value) return;
  FCaption = Value;
  Changed();
}
void TMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Changed();
}
void TMenuItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}
void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Checking a radio item unchecks the others of its group under the same parent. Their fields are
  // written directly, so the menu is refilled once, after all marks are right. Unchecking one
  // leaves the group without a mark.
  if (Value && FRadioItem && FParent)
    for (TMenuItem* i : FParent->FItems)
      if (i != this && i->FRadioItem && i->FGroupIndex == FGroupIndex) i->FChecked = false;
  Changed();
}
void TMenuItem::SetRadioItem(bool Value) {
  if (FRadioItem == Value) return;
  FRadioItem = Value;
  Changed();
}
void TMenuItem::SetGroupIndex(rtl::Byte Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  Changed();
}
void TMenuItem::SetDefault(bool Value) {
  if (FDefault == Value) return;
  // A menu has one default item, so the siblings lose the mark first; this item is among them and
  // gets its own value just after.
  if (Value && FParent)
    for (TMenuItem* i : FParent->FItems) i->FDefault = false;
  FDefault = Value;
  Changed();
}
void TMenuItem::SetBreak(TMenuBreak Value) {
  if (FBreak == Value) return;
  FBreak = Value;
  Changed();
}
void TMenuItem::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  FShortCut = Value;
  Changed();
}
void TMenuItem::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed();
}

// A disabled item ignores the click, however it arrived: from the menu, a shortcut or an opening
// sub-menu.
void TMenuItem::Click() {
  if (FEnabled && FOnClick) FOnClick(this);
}

namespace {

// True for an item directly under the root of a main menu: it has a parent, and that parent has
// none.
bool IsBarItem(const TMenuItem* item) {
  const TMenuItem* parent = item->Parent();
  TMenu* menu = item->GetParentMenu();
  return parent && !parent->Parent() && menu && menu->InheritsFrom(&TMainMenu::StaticClass());
}

constexpr Integer kBarItemPadding = 7;  // as the window manager pads bar items

// The room for a check mark: AdvancedDrawItem keeps it free on both sides of the text and uses it
// as the side of the square mark.
Integer CheckColumn() { return win::GetSystemMetrics(win::SM_CXMENUCHECK) + 6; }

}  // namespace

// Works out the default size first and then hands it to OnMeasureItem by reference, so a handler
// can adjust it or replace it.
void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
  if (IsBarItem(this)) {
    Width = ACanvas->TextWidth(StripHotkey(FCaption)) + 2 * kBarItemPadding;
    Height = win::GetSystemMetrics(win::SM_CYMENU) - 1;
  } else if (IsLine()) {
    // A separator asks for no width, so it does not widen the menu.
    Width = 0;
    Height = 8;
  } else {
    Width = ACanvas->TextWidth(StripHotkey(FCaption));
    // 16 pixels keep caption and shortcut apart, since AdvancedDrawItem draws both in one
    // rectangle, left and right aligned.
    if (FShortCut) Width += 16 + ACanvas->TextWidth(ShortCutToText(FShortCut));
    Height = std::max<Integer>(ACanvas->TextHeight("W") + 4, win::GetSystemMetrics(win::SM_CYMENUCHECK) + 2);
  }
  if (FOnMeasureItem) FOnMeasureItem(this, ACanvas, Width, Height);
}

// OnAdvancedDrawItem goes before OnDrawItem, and either one replaces the built-in drawing
// altogether.
void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel) {
  if (FOnAdvancedDrawItem) {
    FOnAdvancedDrawItem(this, ACanvas, ARect, State);
    return;
  }
  if (FOnDrawItem) {
    FOnDrawItem(this, ACanvas, ARect, State.Contains(odSelected));
    return;
  }
  // Without handlers the item looks as the window manager draws it.
  const bool selected = State.Contains(odSelected) && !IsLine();
  ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
  ACanvas->FillRect(ARect);
  const win::HDC dc = ACanvas->Handle();
  if (IsLine()) {
    // A strip 2 pixels high around the middle: with the 8 pixels from MeasureItem and a top of 0,
    // it runs from 3 to 5.
    win::RECT line{ARect.left + 1, (ARect.top + ARect.bottom) / 2 - 1, ARect.right - 1, (ARect.top + ARect.bottom) / 2 + 1};
    win::DrawEdge(dc, &line, win::EDGE_ETCHED, win::BF_TOP);
    return;
  }
  const bool grayed = State.Contains(odGrayed) || State.Contains(odDisabled);
  // Grey wins over the highlight colour, so a disabled item still reads as disabled while
  // selected.
  ACanvas->Font()->SetColor(grayed ? clGrayText : selected ? clHighlightText : clMenuText);
  ACanvas->Brush()->SetStyle(bsClear);
  win::RECT r = ARect;
  // Bar items get a centred caption and nothing else, neither check mark nor shortcut.
  if (TopLevel) {
    win::DrawText(ACanvas->Handle(), FCaption.c_str(), -1, &r, win::DT_SINGLELINE | win::DT_CENTER | win::DT_VCENTER);
    return;
  }
  if (FChecked) {
    // Centres a square in the height of the item: with a column of 19 and a height of 23 it starts
    // 2 pixels down.
    win::RECT box{r.left, r.top + (r.bottom - r.top - CheckColumn()) / 2, r.left + CheckColumn(), 0};
    box.bottom = box.top + CheckColumn();
    win::DrawFrameControl(dc, &box, win::DFC_MENU, FRadioItem ? win::DFCS_MENUBULLET : win::DFCS_MENUCHECK);
  }
  r.left += CheckColumn();
  r.right -= CheckColumn();
  win::DrawText(ACanvas->Handle(), FCaption.c_str(), -1, &r, win::DT_SINGLELINE | win::DT_LEFT | win::DT_VCENTER);
  if (FShortCut) {
    const std::string keys = ShortCutToText(FShortCut);
    win::DrawText(ACanvas->Handle(), keys.c_str(), -1, &r, win::DT_SINGLELINE | win::DT_RIGHT | win::DT_VCENTER | win::DT_NOPREFIX);
  }
}

// --- streaming

TComponent* TMenuItem::GetParentComponent() {
  // A first-level item names the menu as its parent, not the root item, which the menu creates
  // itself. SetParentComponent makes the same step in reverse.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  // The removal is told to the menu's window, whose handler may free this item.
  const rtl::TObjectWatch alive(this);
  if (FParent) FParent->Remove(this);
  if (!alive.Alive()) return;
  // A Value that is neither a menu nor an item, null included, leaves this item detached.
  if (auto* menu = dynamic_cast<TMenu*>(Value)) menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(Value)) item->Add(this);
}

void TMenuItem::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) {
  for (TMenuItem* i : FItems)
    if (i->Owner() == Root) Proc(i);
}

void TMenuItem::SetChildOrder(TComponent* Child, Integer Order) {
  auto* item = dynamic_cast<TMenuItem*>(Child);
  // Order is checked against the full count; after the erase it is at most the size of the
  // shortened list, so inserting there stays in range.
  if (!item || item->FParent != this || Order < 0 || Order >= Count()) return;
  FItems.erase(std::find(FItems.begin(), FItems.end(), item));
  FItems.insert(FItems.begin() + Order, item);
  Changed();
}

// ================================================================== TMenu

void TMenu::Construct() {
  TComponent::Construct();
  // The root item stands for the menu itself and is not shown. Its FMenu link is how Changed and
  // GetParentMenu get from an item to the menu.
  FItems = rtl::Create<TMenuItem>(this);
  FItems->FMenu = this;
}

void TMenu::Destruct() {
  // The root takes itself out of this component's list in its Destruct, so the base class does not
  // free it again.
  rtl::FreeAndNil(FItems);
  TComponent::Destruct();
}

namespace {

// Searches depth first below item; item itself is not compared.
TMenuItem* FindIn(TMenuItem* item, win::UINT command) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    if (c->Command() == command) return c;
    if (TMenuItem* found = FindIn(c, command)) return found;
  }
  return nullptr;
}

TMenuItem* FindShortCut(TMenuItem* item, TShortCut key) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    // Skips the whole branch, so a shortcut inside a hidden or disabled sub-menu does not fire.
    if (!c->Visible() || !c->Enabled()) continue;
    // An item with sub-items is not a target itself, but its sub-items are searched.
    if (c->ShortCut() == key && c->Count() == 0) return c;
    if (TMenuItem* found = FindShortCut(c, key)) return found;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindItem(win::UINT Command) const {
  // The own items come first, then those of the merged menu, whose commands also arrive at this
  // menu's window.
  TMenuItem* found = FindIn(FItems, Command);
  return found || !FItems->FMerged ? found : FindIn(FItems->FMerged, Command);
}

// Shows Menu's items within this menu until another merge. Null or this menu itself ends the
// present merge. FMerged and FMergedWith are a pair pointing at each other and have to change
// together, or a later change or destruction would follow a stale link.
void TMenu::Merge(TMenu* Menu) {
  TMenuItem* root = Menu && Menu != this ? Menu->FItems : nullptr;
  if (FItems->FMerged == root) return;
  if (FItems->FMerged) FItems->FMerged->FMergedWith = nullptr;
  if (root && root->FMergedWith) {
    // Shown in one menu at a time: it leaves the one it was merged into,
    // whose window hears of it and may free either menu.
    TMenuItem* previous = root->FMergedWith;
    previous->FMerged = nullptr;
    root->FMergedWith = nullptr;
    const rtl::TObjectWatch alive(this), rootAlive(root);
    previous->Changed();
    if (!alive.Alive()) return;
    if (!rootAlive.Alive()) root = nullptr;
  }
  FItems->FMerged = root;
  if (root) root->FMergedWith = FItems;
  FItems->Changed();
}

void TMenu::Unmerge(TMenu* Menu) {
  // Does nothing when a different menu is merged at the moment.
  if (Menu && FItems->FMerged == Menu->FItems) Merge(nullptr);
}

// True means that the id belongs to this menu; a disabled item is found too, though its handler
// does not run.
bool TMenu::DispatchCommand(win::UINT Command) {
  TMenuItem* item = FindItem(Command);
  if (!item) return false;
  item->Click();
  return true;
}

namespace {

TMenuItem* FindPopup(TMenuItem* item, win::HMENU menu) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    // The count is tested first, as Handle() builds a menu that does not exist yet and gives null
    // for an item without sub-items.
    if (c->Count() > 0 && c->Handle() == menu) return c;
    if (TMenuItem* found = FindPopup(c, menu)) return found;
  }
  return nullptr;
}

// A canvas over an owner-draw DC, in the screen's menu font.
class TMenuCanvas {
 public:
  explicit TMenuCanvas(win::HDC DC) : FCanvas(rtl::Create<TCanvas>()) {
    FCanvas->SetHandle(DC);
    if (Screen) FCanvas->SetFont(Screen->MenuFont());
  }
  // The DC belongs to whoever passed it in, so it is detached before the canvas is freed.
  ~TMenuCanvas() {
    FCanvas->SetHandle(nullptr);
    FCanvas->Free();
  }
  TCanvas* operator->() const { return FCanvas; }
  TCanvas* Get() const { return FCanvas; }

 private:
  TCanvas* FCanvas;
};

}  // namespace

// The click comes as the sub-menu is about to open, which lets OnClick fill or change its items in
// time; Changed keeps the handle the window manager is opening.
bool TMenu::DispatchPopup(win::HMENU Menu) {
  TMenuItem* item = FindPopup(FItems, Menu);
  if (!item && FItems->FMerged) item = FindPopup(FItems->FMerged, Menu);
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::IsRightToLeft() const { return rtl::SysLocale.MiddleEast && FBiDiMode != bdLeftToRight; }

void TMenu::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  // The owner-draw flag sits on every built entry, so the menus have to be filled again.
  FItems->Changed();
}

// Goes past the root item, so the first-level items appear as the menu's own children.
void TMenu::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

void TMenu::SetImages(TCustomImageList* Value) {
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  FItems->Changed();
}

void TMenu::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  TComponent::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && AComponent == FImages) FImages = nullptr;
}

// True means the message is dealt with; on false the caller goes on with its default handling.
// Both TPopupMenu's window and other callers can pass messages through it.
bool TMenu::DispatchMenuMessage(TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_COMMAND:
      // From a menu: no control, notification code 0.
      return Message.LParam == 0 && win::HIWORD(Message.WParam) == 0 && DispatchCommand(win::LOWORD(Message.WParam));
    case win::WM_INITMENUPOPUP:
      return DispatchPopup(reinterpret_cast<win::HMENU>(Message.WParam));
    case win::WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<win::MEASUREITEMSTRUCT*>(Message.LParam);
      TMenuItem* item = mis && mis->CtlType == win::ODT_MENU ? FindItem(mis->itemID) : nullptr;
      if (!item) return false;
      win::HDC dc = win::CreateCompatibleDC(nullptr);
      {
        // The inner block makes the canvas let go of the memory DC before DeleteDC destroys it.
        // The DC serves just to measure text.
        TMenuCanvas canvas(dc);
        Integer width = Integer(mis->itemWidth), height = Integer(mis->itemHeight);
        item->MeasureItem(canvas.Get(), width, height);
        // The fields are unsigned, so a negative size from a handler would become a huge one.
        mis->itemWidth = win::UINT(std::max<Integer>(0, width));
        mis->itemHeight = win::UINT(std::max<Integer>(0, height));
      }
      win::DeleteDC(dc);
      Message.Result = 1;
      return true;
    }
    case win::WM_DRAWITEM: {
      auto* dis = reinterpret_cast<win::DRAWITEMSTRUCT*>(Message.LParam);
      TMenuItem* item = dis && dis->CtlType == win::ODT_MENU ? FindItem(dis->itemID) : nullptr;
      if (!item) return false;
      // First-level items of a merged menu count as bar items too, provided this menu is a main
      // menu.
      const bool topLevel = (item->Parent() == FItems || (FItems->FMerged && item->Parent() == FItems->FMerged)) &&
                            InheritsFrom(&TMainMenu::StaticClass());
      TMenuCanvas canvas(dis->hDC);
      item->AdvancedDrawItem(canvas.Get(), dis->rcItem, OwnerDrawStateOf(dis->itemState), topLevel);
      Message.Result = 1;
      return true;
    }
    default:
      return false;
  }
}

bool TMenu::IsShortCut(TWMKey& Message) {
  const TShortCut key = ShortCut(Message.CharCode(), KeyDataToShiftState(Message.KeyData()));
  // Without this test a key that gives 0 would match the first item that has no shortcut, as that
  // is stored as 0 too.
  if (!key) return false;
  TMenuItem* item = FindShortCut(FItems, key);
  if (!item) return false;
  item->Click();
  return true;
}

// ================================================================== TPopupMenu

void TPopupMenu::Destruct() {
  // The window goes before the items, so no message reaches WndProc while they are being freed.
  if (FWindow) DeallocateHWnd(FWindow);
  FWindow = nullptr;
  TMenu::Destruct();
}

void TPopupMenu::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  TMenu::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::WndProc(TMessage& Message) {
  try {
    // An exception from a handler is reported here and goes no further, so it does not pass
    // through the window manager's calling code.
    if (DispatchMenuMessage(Message)) return;
  } catch (...) {
    if (Application) Application->HandleException(this);
    return;
  }
  Message.Result = win::DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

win::HWND TPopupMenu::WindowHandle() {
  // Made at the first popup and kept until Destruct; it receives the messages that the open menu
  // sends.
  if (!FWindow) FWindow = AllocateHWnd(win::TWndMethod(this, &TPopupMenu::WndProc));
  return FWindow;
}

void TPopupMenu::Popup(Integer X, Integer Y) {
  // Indexed by FAlignment, so the order has to stay that of TPopupAlignment: left, right, centre.
  static constexpr win::UINT kAlign[] = {win::TPM_LEFTALIGN, win::TPM_RIGHTALIGN, win::TPM_CENTERALIGN};
  // OnPopup, and whatever runs while the menu is open, may free the menu.
  const rtl::TObjectWatch alive(this);
  if (FOnPopup) FOnPopup(this);
  // Counted after OnPopup, because that handler may be what fills the menu.
  if (!alive.Alive() || Items()->Count() == 0) return;
  // With TPM_RETURNCMD the choice comes back as the result instead of a WM_COMMAND message, so its
  // handler runs after the menu has closed. 0 means that nothing was chosen.
  const win::UINT command = win::UINT(win::TrackPopupMenu(
      Handle(), kAlign[FAlignment] | win::TPM_RIGHTBUTTON | win::TPM_RETURNCMD, X, Y, 0, WindowHandle(), nullptr));
  if (command && alive.Alive()) DispatchCommand(command);
}

// ================================================================== TMainMenu

void TMainMenu::SetWindowHandle(win::HWND Value) {
  // Setting a window's menu works its frame out again: a handler there may
  // free this menu.
  const rtl::TObjectWatch alive(this);
  // The old window loses its menu just when it still shows this one; a menu set there since then
  // is left alone.
  if (FWindowHandle && FWindowHandle != Value && win::IsWindow(FWindowHandle) &&
      win::GetMenu(FWindowHandle) == BuiltHandle())
    win::SetMenu(FWindowHandle, nullptr);
  if (!alive.Alive()) return;
  FWindowHandle = Value;
  UpdateWindowMenu();
}

// A menu without items shows no bar, nor one merged into another form's.
void TMainMenu::UpdateWindowMenu() {
  if (!FWindowHandle || !win::IsWindow(FWindowHandle)) return;
  auto* form = dynamic_cast<TCustomForm*>(FindControl(FWindowHandle));
  // A form that has this as its menu decides for itself; for any other window a single visible
  // item, own or merged, is enough for a bar.
  const bool bar = form && form->Menu() == this ? form->ShowsMenuBar() : !Items()->MergedItems().empty();
  win::SetMenu(FWindowHandle, bar ? Handle() : nullptr);
}

void TMainMenu::SetAutoMerge(bool Value) {
  if (FAutoMerge == Value) return;
  FAutoMerge = Value;
  UpdateWindowMenu();
}

void TMainMenu::MenuChanged() {
  // Without a window there is nobody to tell, and a menu being destroyed must not be put back on
  // its window.
  if (!FWindowHandle || ComponentState().Contains(rtl::csDestroying)) return;
  // Setting the window's menu works its frame out again: a handler there may
  // free this menu.
  const rtl::TObjectWatch alive(this);
  UpdateWindowMenu();
  // Sent after the window's menu has been set, so a handler of this message finds the new state in
  // place.
  if (alive.Alive() && win::IsWindow(FWindowHandle)) win::SendMessageA(FWindowHandle, win::CM_MENUCHANGED, 0, 0);
}

void TMainMenu::Destruct() {
  if (FWindowHandle && win::IsWindow(FWindowHandle) && win::GetMenu(FWindowHandle) == BuiltHandle())
    win::SetMenu(FWindowHandle, nullptr);
  // Cleared before the items are freed: each of them reports a change, and MenuChanged then stops
  // at its first test.
  FWindowHandle = nullptr;
  TMenu::Destruct();
}

// ================================================================== start-up

const rtl::TTypeInfo* TypeInfoOf(TMenuBreak) {
  // The names stand in the order of the enum's values, which has to hold for the other name lists
  // below as well.
  static constexpr const char* kNames[] = {"mbNone", "mbBreak", "mbBarBreak"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TMenuBreak", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TMenuAnimations) {
  static constexpr const char* kNames[] = {"maLeftToRight", "maRightToLeft", "maTopToBottom", "maBottomToTop",
                                           "maNone"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TMenuAnimations", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TMenuAnimation) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TMenuAnimations>("TMenuAnimation");
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TPopupAlignment) {
  static constexpr const char* kNames[] = {"paLeft", "paRight", "paCenter"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TPopupAlignment", kNames);
  return &kInfo;
}

namespace {

// Each entry pairs a getter with its setter, so a value set by name goes through the same setter
// as one set in code.
constexpr rtl::TPropInfo kMenuItemProps[] = {
    rtl::Prop<&TMenuItem::Bitmap, &TMenuItem::SetBitmap>("Bitmap"),
    rtl::Prop<&TMenuItem::Break, &TMenuItem::SetBreak>("Break", mbNone),
    rtl::Prop<&TMenuItem::Caption, &TMenuItem::SetCaption>("Caption"),
    rtl::Prop<&TMenuItem::Checked, &TMenuItem::SetChecked>("Checked", false),
    rtl::Prop<&TMenuItem::Default, &TMenuItem::SetDefault>("Default", false),
    rtl::Prop<&TMenuItem::Enabled, &TMenuItem::SetEnabled>("Enabled", true),
    rtl::Prop<&TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex>("GroupIndex", 0),
    rtl::Prop<&TMenuItem::Hint, &TMenuItem::SetHint>("Hint"),
    rtl::Prop<&TMenuItem::ImageIndex, &TMenuItem::SetImageIndex>("ImageIndex", -1),
    rtl::Prop<&TMenuItem::RadioItem, &TMenuItem::SetRadioItem>("RadioItem", false),
    rtl::Prop<&TMenuItem::ShortCut, &TMenuItem::SetShortCut>("ShortCut", 0),
    rtl::Prop<&TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages>("SubMenuImages"),
    rtl::Prop<&TMenuItem::Visible, &TMenuItem::SetVisible>("Visible", true),
    rtl::Prop<&TMenuItem::OnClick, &TMenuItem::SetOnClick>("OnClick"),
    rtl::Prop<&TMenuItem::OnDrawItem, &TMenuItem::SetOnDrawItem>("OnDrawItem"),
    rtl::Prop<&TMenuItem::OnAdvancedDrawItem, &TMenuItem::SetOnAdvancedDrawItem>("OnAdvancedDrawItem"),
    rtl::Prop<&TMenuItem::OnMeasureItem, &TMenuItem::SetOnMeasureItem>("OnMeasureItem"),
};

constexpr rtl::TPropInfo kMenuProps[] = {
    rtl::Prop<&TMenu::BiDiMode, &TMenu::SetBiDiMode>("BiDiMode", bdLeftToRight),
    rtl::Prop<&TMenu::Images, &TMenu::SetImages>("Images"),
    rtl::Prop<&TMenu::OwnerDraw, &TMenu::SetOwnerDraw>("OwnerDraw", false),
};

constexpr rtl::TPropInfo kMainMenuProps[] = {
    rtl::Prop<&TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge>("AutoMerge", false),
};

constexpr rtl::TPropInfo kPopupMenuProps[] = {
    rtl::Prop<&TPopupMenu::Alignment, &TPopupMenu::SetAlignment>("Alignment", paLeft),
    rtl::Prop<&TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup>("AutoPopup", true),
    rtl::Prop<&TPopupMenu::MenuAnimation, &TPopupMenu::SetMenuAnimation>("MenuAnimation", TMenuAnimation{}),
    rtl::Prop<&TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup>("OnPopup"),
};

// The component is set before the menu opens, so OnPopup can already ask which control it is for.
// False means that no menu was tried.
bool PopupForControl(TControl* Control, TPopupMenu* Menu, TPoint ScreenPos) {
  if (!Menu || !Menu->AutoPopup()) return false;
  Menu->SetPopupComponent(Control);
  Menu->Popup(ScreenPos.x, ScreenPos.y);
  return true;
}

bool PopupShortCut(TPopupMenu* Menu, TWMKey& Message) { return Menu && Menu->IsShortCut(Message); }

}  // namespace

void InitializeMenus() {
  rtl::RegisterProperties(TMenuItem::StaticClass(), kMenuItemProps);
  rtl::RegisterProperties(TMenu::StaticClass(), kMenuProps);
  rtl::RegisterProperties(TPopupMenu::StaticClass(), kPopupMenuProps);
  rtl::RegisterProperties(TMainMenu::StaticClass(), kMainMenuProps);
  rtl::RegisterClasses({&TMenuItem::StaticClass(), &TPopupMenu::StaticClass(), &TMainMenu::StaticClass()});
  // The hooks let controls open popup menus and test shortcuts through function pointers instead
  // of calling this code directly.
  MenuHooks().Popup = &PopupForControl;
  MenuHooks().IsShortCut = &PopupShortCut;
}

void FinalizeMenus() {
  // Clears a hook just when it still holds the function installed here, so one set by other code
  // stays.
  if (MenuHooks().Popup == &PopupForControl) MenuHooks().Popup = nullptr;
  if (MenuHooks().IsShortCut == &PopupShortCut) MenuHooks().IsShortCut = nullptr;
}

}  // namespace gui
