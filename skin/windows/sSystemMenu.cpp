/*
 * Builds the system menu that a skinned form shows in place of the window's own, and carries its
 * commands back to that window. Generate reads the window's menu into items whose Tag holds the
 * command, and the click handlers send or post that Tag as WM_SYSCOMMAND. The Visible and Enabled
 * questions read the form's border, icons and state afresh, and UpdateItems applies their answers,
 * so it has to run again after a state change. Handlers run by a command may free the form with
 * its provider, hence the watches around such calls. A separate step puts a list of skins at the
 * top.
 */
#include "skin/windows/sSystemMenu.h"

#include <string>

#include "platform/framework/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TsCustomSysMenu)
RTL_IMPLEMENT_CLASS(skin::TsSystemMenu)

namespace skin {

using rtl::Integer;

namespace {

// Being noreturn, it lets the bool functions that call it have no return statement.
[[noreturn]] void Abstract() { throw rtl::Exception("Abstract Error"); }

// A library caption, or its text when the resource is missing.
std::string Caption(TacCaption Which, const char* Default) {
  return SkinCaptions[Which].empty() ? std::string(Default) : SkinCaptions[Which];
}

// The text of a command in the window menu, split at its tab into caption
// and shortcut text; false when the menu has none.
bool CommandText(win::HMENU Menu, win::UINT Item, win::UINT Flags, std::string& Caption, std::string& ShortCut) {
  char text[256] = {};
  // Zero means a failed call or an empty text alike, so a command without text counts as absent
  // and the caller's default is used.
  if (win::GetMenuStringA(Menu, Item, text, 255, Flags) <= 0) return false;
  const std::string s(text);
  // "Close\tAlt+F4" has its tab at 5 and gives "Close" and "Alt+F4". Without a tab, substr up to
  // npos takes the whole text and the shortcut is emptied.
  const size_t tab = s.find('\t');
  Caption = s.substr(0, tab);
  ShortCut = tab == std::string::npos ? std::string() : s.substr(tab + 1);
  return true;
}

// The handle is asked for only once it exists; a form without a window counts as not minimized.
bool Iconic(gui::TCustomForm* Form) { return Form->HandleAllocated() && win::IsIconic(Form->Handle()); }
bool StandardBorder(gui::TCustomForm* Form) {
  return Form->BorderStyle() == gui::bsSingle || Form->BorderStyle() == gui::bsSizeable;
}

}  // namespace

// A descendant has to answer these six itself: reaching one of them here throws.
bool TsCustomSysMenu::VisibleClose() { Abstract(); }
bool TsCustomSysMenu::VisibleMax() { Abstract(); }
bool TsCustomSysMenu::VisibleMin() { Abstract(); }
bool TsCustomSysMenu::EnabledMax() { Abstract(); }
bool TsCustomSysMenu::EnabledMin() { Abstract(); }
bool TsCustomSysMenu::EnabledRestore() { Abstract(); }

// An owner that is not a TsSkinProvider leaves Provider and Form null; the questions then answer
// false and Generate makes no items.
TsSystemMenu::TsSystemMenu(rtl::TComponent* AOwner) : TsCustomSysMenu(AOwner) {
  Provider = dynamic_cast<TsSkinProvider*>(AOwner);
  Form = Provider ? Provider->HostForm : nullptr;
}

// If the form has no window yet, Generate leaves the six item pointers null, and the next
// UpdateItems tries again.
void TsSystemMenu::Construct() {
  inherited::Construct();
  SetName("SysMenu");
  Generate();
}

// ---------------------------------------------------------------- the questions

bool TsSystemMenu::VisibleClose() { return Provider && Provider->HasSysMenuStyle; }

bool TsSystemMenu::VisibleMax() {
  if (!VisibleClose() || !Form) return false;
  // A minimized form or an MDI child shows the item whatever its border icons; EnabledMax then
  // decides whether it is greyed. An MDI child without biMaximize thus shows Maximize disabled.
  if (Iconic(Form) || IsMDIChild(Form)) return true;
  return StandardBorder(Form) && Form->BorderIcons().Contains(gui::biMaximize);
}

bool TsSystemMenu::VisibleMin() {
  if (!VisibleClose() || !Form) return false;
  if (Iconic(Form) || IsMDIChild(Form)) return true;
  return StandardBorder(Form) && Form->BorderIcons().Contains(gui::biMinimize);
}

bool TsSystemMenu::EnabledMax() {
  if (!Form || !Form->BorderIcons().Contains(gui::biMaximize)) return false;
  // An MDI child keeps Maximize enabled even while maximized; another form needs a standard border
  // and must not be maximized already.
  return IsMDIChild(Form) || (Form->WindowState() != gui::wsMaximized && StandardBorder(Form));
}

bool TsSystemMenu::EnabledMin() { return Form && Form->BorderIcons().Contains(gui::biMinimize) && !Iconic(Form); }

bool TsSystemMenu::EnabledRestore() {
  if (!Form) return false;
  // A maximized form needs biMaximize to be restorable, while a minimized one can be restored
  // without it.
  return (Form->BorderIcons().Contains(gui::biMaximize) && Form->WindowState() != gui::wsNormal) ||
         Form->WindowState() == gui::wsMinimized;
}

bool TsSystemMenu::VisibleRestore() {
  if (!VisibleClose()) return false;
  const auto b = Form->BorderStyle();
  return IsMDIChild(Form) || (b != gui::bsNone && b != gui::bsDialog && b != gui::bsToolWindow && b != gui::bsSizeToolWin);
}

// Unlike Restore, Size is also shown for bsSizeToolWin, a border that can be dragged. A bsSingle
// form shows it too, but EnabledSize greys it.
bool TsSystemMenu::VisibleSize() {
  if (!Form) return false;
  const auto b = Form->BorderStyle();
  return IsMDIChild(Form) || (b != gui::bsNone && b != gui::bsDialog && b != gui::bsToolWindow);
}

bool TsSystemMenu::EnabledMove() { return Form && Form->WindowState() != gui::wsMaximized; }

bool TsSystemMenu::EnabledSize() { return Form && Form->BorderStyle() != gui::bsSingle && !Iconic(Form); }

// ---------------------------------------------------------------- the items

void TsSystemMenu::Generate() {
  Items()->Clear();
  // Clear has taken the old items away, so the pointers are reset before the early returns below,
  // which would otherwise leave them stale.
  RestoreItem = MoveItem = SizeItem = MinimizeItem = MaximizeItem = CloseItem = nullptr;
  ExtraItemCount = 0;
  if (!Form || !Form->HandleAllocated()) return;
  // FALSE asks for the window's current menu, with whatever the program added; TRUE would reset it
  // to the default. The handle stays the window's and is not destroyed here.
  win::HMENU menu = win::GetSystemMenu(Form->Handle(), win::FALSE);
  if (!menu) return;
  // The Tag must stay the command, since SendCommand sends it as it is. Only the caption is taken
  // over; a shortcut found in the text is dropped here.
  const auto Make = [&](const char* Name, win::UINT Command, const std::string& Default,
                        void (TsSystemMenu::*Click)(rtl::TObject*)) {
    auto* item = rtl::Create<gui::TMenuItem>(this);
    std::string caption, shortcut;
    item->SetCaption(CommandText(menu, Command, win::MF_BYCOMMAND, caption, shortcut) ? caption : Default);
    item->SetName(Name);
    item->SetTag(Integer(Command));
    item->SetOnClick(rtl::TNotifyEvent(this, Click));
    Items()->Add(item);
    return item;
  };
  const auto Separator = [&] {
    auto* line = rtl::Create<gui::TMenuItem>(this);
    line->SetCaption("-");
    Items()->Add(line);
  };
  RestoreItem = Make("acIR", win::SC_RESTORE, Caption(capRestore, "Restore"), &TsSystemMenu::RestoreClick);
  MoveItem = Make("acIM", win::SC_MOVE, Caption(capMove, "Move"), &TsSystemMenu::SendClick);
  SizeItem = Make("acIS", win::SC_SIZE, Caption(capSize, "Size"), &TsSystemMenu::SendClick);
  MinimizeItem = Make("acIN", win::SC_MINIMIZE, Caption(capMinimize, "Minimize"), &TsSystemMenu::MinimizeClick);
  MaximizeItem = Make("acIX", win::SC_MAXIMIZE, Caption(capMaximize, "Maximize"), &TsSystemMenu::MaximizeClick);
  Separator();
  const int count = win::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Signed: an entry without its own command (a sub-menu) reads as -1
    // and is listed when it has text.
    const auto id = int32_t(win::GetMenuItemID(menu, i));
    // The system's own commands start at SC_SIZE (0xF000) and have their items made by name, so
    // only lower ids are the program's. A separator reads as id 0, passes this test and falls out
    // at the next one for having no text.
    if (id >= int32_t(win::SC_SIZE)) continue;
    std::string caption, shortcut;
    if (!CommandText(menu, win::UINT(i), win::MF_BYPOSITION, caption, shortcut) || caption.empty()) continue;
    auto* item = rtl::Create<gui::TMenuItem>(this);
    item->SetCaption(caption);
    item->SetTag(id);
    if (!shortcut.empty()) item->SetShortCut(gui::TextToShortCut(shortcut));
    item->SetOnClick(rtl::TNotifyEvent(this, &TsSystemMenu::ExtraClick));
    Items()->Add(item);
    ++ExtraItemCount;
  }
  // Without extra entries the separator above already stands before Close, and a second would
  // double it.
  if (ExtraItemCount > 0) Separator();
  CloseItem = Make("acIC", win::SC_CLOSE, Caption(capClose, "Close"), &TsSystemMenu::SendClick);
  std::string caption, shortcut;
  // Close is the one standard item given its shortcut, read again because Make keeps only the
  // caption.
  if (CommandText(menu, win::SC_CLOSE, win::MF_BYCOMMAND, caption, shortcut) && !shortcut.empty())
    CloseItem->SetShortCut(gui::TextToShortCut(shortcut));
}

void TsSystemMenu::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // A pointer nulled here makes UpdateItems find the set incomplete and generate the whole menu
  // anew instead of using a freed item.
  for (gui::TMenuItem** item : {&RestoreItem, &MoveItem, &SizeItem, &MinimizeItem, &MaximizeItem, &CloseItem})
    if (*item == AComponent) *item = nullptr;
}

void TsSystemMenu::UpdateItems(bool Rebuild) {
  // An item a handler freed (one may clear the menu) is made again with
  // the others.
  const bool whole = RestoreItem && MoveItem && SizeItem && MinimizeItem && MaximizeItem && CloseItem;
  if (Rebuild || !whole) Generate();
  // Generate makes nothing while the form has no window or no system menu, so the items are
  // checked again.
  if (!RestoreItem || !MoveItem || !SizeItem || !MinimizeItem || !MaximizeItem || !CloseItem || !Form) return;
  RestoreItem->SetVisible(VisibleRestore());
  RestoreItem->SetEnabled(EnabledRestore());
  MoveItem->SetVisible(true);
  MoveItem->SetEnabled(EnabledMove());
  SizeItem->SetVisible(VisibleSize());
  SizeItem->SetEnabled(EnabledSize());
  MinimizeItem->SetVisible(VisibleMin());
  MinimizeItem->SetEnabled(EnabledMin());
  MaximizeItem->SetVisible(VisibleMax());
  MaximizeItem->SetEnabled(EnabledMax());
  // Visibility rests on the provider's HasSysMenuStyle, not on the window's style, because the
  // provider takes WS_SYSMENU off the window while it draws the frame itself.
  CloseItem->SetVisible(VisibleClose());
  CloseItem->SetEnabled(true);
}

// Returns false only when the command freed the provider, which owns this menu; the caller must
// then touch no member. With nothing to send it returns true.
bool TsSystemMenu::SendCommand(rtl::TObject* Sender) {
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!item || !Form || !Form->HandleAllocated() || !Provider) return true;
  const rtl::TObjectWatch alive(Provider);
  // Sent, not posted, so the window has handled the command on return and the callers' UpdateItems
  // reads the new state.
  win::SendMessageA(Form->Handle(), win::WM_SYSCOMMAND, win::WPARAM(item->Tag()), 0);
  return alive.Alive();
}

// The result can be ignored, as nothing is touched after the command.
void TsSystemMenu::SendClick(rtl::TObject* Sender) { SendCommand(Sender); }

void TsSystemMenu::RestoreClick(rtl::TObject* Sender) {
  if (SendCommand(Sender)) UpdateItems(false);
}

void TsSystemMenu::MaximizeClick(rtl::TObject* Sender) {
  if (SendCommand(Sender)) UpdateItems(false);
}

void TsSystemMenu::MinimizeClick(rtl::TObject* Sender) {
  // The flag has to cover the whole send, and is put back only if the provider outlived it.
  if (Provider) Provider->NoAnimation = true;
  if (!SendCommand(Sender) || !Provider) return;
  Provider->NoAnimation = false;
  if (Provider->SkinnedSysMenu) Provider->SkinnedSysMenu->UpdateItems(false);
}

void TsSystemMenu::ExtraClick(rtl::TObject* Sender) {
  // Commands a program added to the window menu are posted, as the system
  // does with its own menu.
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  // The cast through uint32_t keeps a negative Tag from being sign-extended in a 64-bit WPARAM: -1
  // goes out as 0xFFFFFFFF.
  if (item && Form && Form->HandleAllocated())
    win::PostMessageA(Form->Handle(), win::WM_SYSCOMMAND, win::WPARAM(uint32_t(item->Tag())), 0);
}

// ---------------------------------------------------------------- skin selection

void TsSystemMenu::MakeSkinItems() {
  // These entries go in above the generated ones. Generate clears them with the rest, so they have
  // to be made again after a rebuild.
  TsSkinManager* manager = Provider ? Provider->SkinData()->SkinManager() : nullptr;
  if (!manager) return;
  rtl::TOwnedPtr<rtl::TStringList> names(rtl::Create<rtl::TStringList>());
  std::string first;
  manager->GetSkinNames(names.get(), stAllSkins, first);
  if (names->Count() == 0) return;
  auto* root = rtl::Create<gui::TMenuItem>(this);
  root->SetCaption(Caption(capAvailableSkins, "Available skins"));
  root->SetName("SkinSelectItem");
  Items()->Insert(0, root);
  auto* line = rtl::Create<gui::TMenuItem>(this);
  line->SetCaption("-");
  Items()->Insert(1, line);
  for (Integer i = 0; i < names->Count(); ++i) {
    auto* item = rtl::Create<gui::TMenuItem>(this);
    item->SetCaption(names->Strings(i));
    item->SetName("SkinSelectItem" + std::to_string(i));
    item->SetRadioItem(true);
    item->SetChecked(names->Strings(i) == manager->SkinName());
    // Starts a new column every 20 names: 45 names break at 20 and 40, giving columns of 20, 20
    // and 5.
    if (i > 0 && i % 20 == 0) item->SetBreak(gui::mbBreak);
    item->SetOnClick(rtl::TNotifyEvent(this, &TsSystemMenu::SkinSelectClick));
    root->Add(item);
  }
}

void TsSystemMenu::SkinSelectClick(rtl::TObject* Sender) {
  TsSkinManager* manager = Provider ? Provider->SkinData()->SkinManager() : nullptr;
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!manager || !item) return;
  std::string name;
  for (char c : item->Caption())
    if (c != '&') name += c;
  const std::string mark = Caption(capInternal, "(internal)");
  const size_t internal = name.find(mark);
  // Text after the mark is cut and the mark itself kept: in "Blue (internal) x" the mark is found
  // at 5 and is 10 long, so erasing from 15 leaves "Blue (internal)".
  if (internal != std::string::npos) name.erase(internal + mark.size());
  manager->SetSkinName(name);
}

}  // namespace skin
