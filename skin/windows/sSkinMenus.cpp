/*
 * Measures and draws the items of popup menus and menu bars in the skin. Attaching a menu makes it
 * owner-drawn and gives its items the draw and measure events. A popup's items are painted over
 * one image of the whole window, made by PrepareMenuWindow and kept in MenuWindowInfos; bar items
 * are painted over the provider's menu line image. Each item is put together on its own bitmap and
 * then copied to the canvas. Handlers of the program may free items, or the manager with these
 * menus, so watches are checked after such calls.
 */
#include "skin/windows/sSkinMenus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/windows/acPopupWnd.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TsSkinableMenus)

namespace skin {

using rtl::Integer;
using TBitmapPtr = rtl::TOwnedPtr<gui::TBitmap>;

TsMenuItemType MenuItemKind = smNormal;
gui::TFont* GlobalMenuFont = nullptr;
bool SkinnedPopupShowing = false;
// One record for each prepared menu window, found by the menu's first item or by the window. The
// records own their images, which ClearMenuWindowInfos frees.
std::vector<TMenuWndInfo> MenuWindowInfos;

namespace {

// The extra line of the last decision.
struct TExtraLine {
  std::string Section;
  std::string Caption;
  TBitmapPtr Glyph;
  bool Visible = false;
};
// The answer given last, whichever menu it was for. PrepareMenuWindow therefore asks again for its
// own menu before it paints.
TExtraLine LastExtraLine;
// Set while the program is asked about the extra line. A menu measured by the program's handler
// meanwhile does not ask again and uses the answer as it stands.
bool DecidingExtraLine = false;
Integer LastIconLineWidth = 0;
Integer LastGlyphWidth = 0;

// The system menu's commands. DrawNormalItem compares them with the Tag of a "SysMenu" item to
// choose the symbol it draws.
constexpr win::UINT SC_MINIMIZE_ = 0xF020, SC_MAXIMIZE_ = 0xF030, SC_CLOSE_ = 0xF060, SC_RESTORE_ = 0xF120;
// The state the form's menu line passes when it paints into its image.
const gui::TOwnerDrawState kFormImageState{gui::odNoAccel, gui::odReserved1};

gui::TFont* MenuFont() { return GlobalMenuFont ? GlobalMenuFont : gui::Screen->MenuFont(); }

gui::TCustomForm* OwnerFormOf(rtl::TComponent* C) {
  // The walk starts at the owner, so a form passed in does not find itself. Null means that no
  // owner up the chain is a form.
  for (rtl::TComponent* o = C ? C->Owner() : nullptr; o; o = o->Owner())
    if (auto* form = dynamic_cast<gui::TCustomForm*>(o)) return form;
  return nullptr;
}

// The window the menu belongs to: a main menu's form, a popup menu's own.
win::HWND MenuOwnerWindow(gui::TMenu* Menu) {
  if (auto* main = dynamic_cast<gui::TMainMenu*>(Menu)) return main->WindowHandle();
  if (auto* popup = dynamic_cast<gui::TPopupMenu*>(Menu)) return popup->WindowHandle();
  return nullptr;
}

// A menu without a window counts as having no extended styles and is drawn from left to right.
win::LONG ExStyleOf(win::HWND Wnd) { return Wnd ? win::GetWindowLongA(Wnd, win::GWL_EXSTYLE) : 0; }

// The item's position among its siblings counting columns: true when no
// item up to and including it starts a new column. A hidden item is no
// part of the window, its break neither (as the menu's size has it).
bool InFirstColumn(gui::TMenuItem* Item) {
  gui::TMenuItem* parent = Item->Parent();
  if (!parent) return true;
  for (Integer i = 0; i < parent->Count(); ++i) {
    gui::TMenuItem* it = parent->Items(i);
    // Hidden siblings are passed over, but Item itself is not, so the walk still ends at its place
    // when it is hidden.
    if (!it->Visible() && it != Item) continue;
    // Tested before the match, so the item that opens the second column is already outside the
    // first. With items A, B and C and a break on B, A gives true, B and C false.
    if (it->Break() != gui::mbNone) return false;
    if (it == Item) return true;
  }
  return true;
}

// Gives the first visible sibling, or the last one when Last is set: with 5 items the walk then
// looks at index 4, 3 and so on. An item without a parent stands for itself, and null means that
// no sibling is visible.
gui::TMenuItem* FirstVisibleSibling(gui::TMenuItem* Item, bool Last) {
  gui::TMenuItem* parent = Item->Parent();
  if (!parent) return Item;
  const Integer n = parent->Count();
  for (Integer k = 0; k < n; ++k) {
    gui::TMenuItem* it = parent->Items(Last ? n - 1 - k : k);
    if (it->Visible()) return it;
  }
  return nullptr;
}

// Hidden items are passed over. Null means that Item is the last visible one or has no parent;
// DrawNormalItem takes that as the end of the last column.
gui::TMenuItem* NextSibling(gui::TMenuItem* Item) {
  gui::TMenuItem* parent = Item->Parent();
  if (!parent) return nullptr;
  const Integer i = parent->IndexOf(Item);
  for (Integer k = i + 1; k < parent->Count(); ++k)
    if (parent->Items(k)->Visible()) return parent->Items(k);
  return nullptr;
}

// The images set for the parent's submenu go before those of the whole menu.
gui::TCustomImageList* ItemImages(gui::TMenuItem* Item) {
  if (Item->Parent() && Item->Parent()->SubMenuImages()) return Item->Parent()->SubMenuImages();
  gui::TMenu* menu = Item->GetParentMenu();
  return menu ? menu->Images() : nullptr;
}

// An index outside the list counts as no image: with 10 images both -1 and 10 fail.
bool HasImage(gui::TMenuItem* Item) {
  gui::TCustomImageList* images = ItemImages(Item);
  return images && Item->ImageIndex() >= 0 && Item->ImageIndex() < images->Count();
}

bool HasBitmap(gui::TMenuItem* Item) { return !Item->Bitmap()->Empty(); }

// Sizes of zero or less and a missing source copy nothing. Callers rely on this and pass
// differences unchecked, such as the room left under a column, which is negative when the column
// reaches past the image's end.
void CopyImage(gui::TCanvas* Dst, Integer X, Integer Y, Integer W, Integer H, gui::TBitmap* Src, Integer SX,
               Integer SY) {
  if (W <= 0 || H <= 0 || !Src) return;
  win::BitBlt(Dst->Handle(), X, Y, W, H, Src->Canvas()->Handle(), SX, SY, win::SRCCOPY);
}

Integer Section(TsSkinManager* Manager, const char* Name) { return Manager->GetSectionIndex(Name); }

// The extra-line decision for the menu whose first item this is. The
// program's handler may free that item (and so any item of its menu).
void DecideExtraLine(TsSkinManager* Manager, gui::TMenuItem* FirstItem) {
  if (DecidingExtraLine) return;
  DecidingExtraLine = true;
  // Clears the flag on each way out, the early return below included; left set, it would stop all
  // later decisions.
  rtl::TFinally done([] { DecidingExtraLine = false; });
  LastExtraLine.Glyph.reset();
  // A menu whose first item has this name gets no extra line, and the program is not asked.
  if (FirstItem && FirstItem->Name() == "SkinSelectItem") {
    LastExtraLine.Visible = false;
    LastExtraLine.Section.clear();
    LastExtraLine.Caption.clear();
    return;
  }
  LastExtraLine.Section = "EXTRALINE";
  LastExtraLine.Caption = "Use OnGetExtraLineData event";
  LastExtraLine.Visible = true;
  gui::TBitmap* glyph = nullptr;
  // The handler gets the section, caption and visibility by reference and writes straight into
  // LastExtraLine. That is why a nested decision must not reset them while it runs.
  if (Manager && Manager->OnGetMenuExtraLineData())
    Manager->OnGetMenuExtraLineData()(FirstItem, LastExtraLine.Section, LastExtraLine.Caption, glyph,
                                      LastExtraLine.Visible);
  // The bitmap the handler hands over is owned from here on. It is freed when the line is hidden,
  // decided anew or already painted into a menu's image.
  LastExtraLine.Glyph.reset(glyph);
  // The caption is written with TextOut, which would show an ampersand as it is instead of
  // underlining the letter after it.
  LastExtraLine.Caption = RemoveChar(LastExtraLine.Caption, '&');
  if (!LastExtraLine.Visible) LastExtraLine.Glyph.reset();
}

// The system menus of skinned forms and dialogs are named "SysMenu".
bool IsSysMenuItem(gui::TMenuItem* Item) {
  gui::TMenu* menu = Item->GetParentMenu();
  return menu && menu->Name() == "SysMenu";
}

// The first item stands for its whole menu: records are filed under it, so all items of one menu
// lead to the same record. Unlike in FirstVisibleSibling, a hidden first item counts.
gui::TMenuItem* FirstItemOf(gui::TMenuItem* Item) {
  gui::TMenuItem* parent = Item ? Item->Parent() : nullptr;
  return parent && parent->Count() > 0 ? parent->Items(0) : Item;
}

}  // namespace

// ------------------------------------------------------------ item kinds

TsMenuItemType MenuItemTypeOf(const std::string& Caption) {
  // "-" is a divider, "-Recent-" a caption and "-Recent" a normal item. The single dash has to be
  // tested first, because it also begins and ends with a dash.
  if (Caption == "-") return smDivider;
  if (Caption.size() > 1 && Caption.front() == '-' && Caption.back() == '-') return smCaption;
  return smNormal;
}

// The room kept for a glyph, whether the item shows one or not: an item without an image index
// still gets the image list's size, so its text lines up with its neighbours'. With neither a
// bitmap nor a list the room is 16 by 16.
win::SIZE MenuItemGlyphSize(gui::TMenuItem* Item) {
  if (HasBitmap(Item)) return {Item->Bitmap()->Width(), Item->Bitmap()->Height()};
  if (Item->Parent() && Item->Parent()->SubMenuImages())
    return {Item->Parent()->SubMenuImages()->Width(), Item->Parent()->SubMenuImages()->Height()};
  gui::TMenu* menu = Item->GetParentMenu();
  if (menu && menu->Images()) return {menu->Images()->Width(), menu->Images()->Height()};
  return {16, 16};
}

TsSkinableMenus* SkinableMenusOf(TsSkinManager* Manager) {
  return Manager ? dynamic_cast<TsSkinableMenus*>(Manager->SkinableMenus) : nullptr;
}

// ------------------------------------------------------------ life cycle

void TsSkinableMenus::Construct() {
  inherited::Construct();
  FCaptionFont = rtl::Create<gui::TFont>();
}

void TsSkinableMenus::Destruct() {
  // Items can outlive this object, and an event still bound to it would then call into freed
  // memory. The watch is asked before an item is read, and just the events that point here are
  // cleared, so the program's own handlers stay.
  for (auto& [item, watch] : FHanded) {
    if (!watch.Alive()) continue;
    if (item->OnMeasureItem().Data() == this) item->SetOnMeasureItem({});
    if (item->OnAdvancedDrawItem().Data() == this) item->SetOnAdvancedDrawItem({});
  }
  FHanded.clear();
  rtl::FreeAndNil(FCaptionFont);
  inherited::Destruct();
}

void TsSkinableMenus::Handed(gui::TMenuItem* Item) {
  // Items freed meanwhile are dropped now and then, so the list stays as
  // long as the live ones.
  if (FHanded.size() >= 256)
    std::erase_if(FHanded, [](const auto& entry) { return !entry.second.Alive(); });
  // A new item may lie at the address of a freed one. Assigning renews the watch in that case,
  // where a plain insert would keep the dead one and Destruct would pass the item over.
  FHanded.insert_or_assign(Item, rtl::TObjectWatch(Item));
}

// The settings are copied into the font owned here; null changes nothing.
void TsSkinableMenus::SetCaptionFont(gui::TFont* Value) {
  if (Value) FCaptionFont->Assign(Value);
}

// True only with a manager and its skin data present, so the drawing methods that begin with this
// test use Manager without checking it again.
bool TsSkinableMenus::Skinned() const {
  return Manager && Manager->Active() && Manager->SkinData && Manager->SkinData->Active;
}

// ------------------------------------------------------------ attaching

win::UINT TsSkinableMenus::AlignmentFlag() const {
  // DT_LEFT is 0 and adds no bit, so in DrawMenuBarItem a left-aligned text stays centred by the
  // DT_CENTER already among its flags.
  switch (FAlignment) {
    case gui::taRightJustify: return win::DT_RIGHT;
    case gui::taCenter: return win::DT_CENTER;
    default: return win::DT_LEFT;
  }
}

void TsSkinableMenus::UpdateActive() { SetActive(Manager && Manager->SkinData && Manager->SkinData->Active); }

// A snapshot with a watch for each component. Handlers run during the walk may free or add
// components, which would shift the indexes of a walk over the live list.
std::vector<std::pair<rtl::TComponent*, rtl::TObjectWatch>> OwnedComponents(rtl::TComponent* Owner) {
  std::vector<std::pair<rtl::TComponent*, rtl::TObjectWatch>> owned;
  owned.reserve(size_t(Owner->ComponentCount()));
  for (Integer i = 0; i < Owner->ComponentCount(); ++i)
    owned.emplace_back(Owner->Components(i), rtl::TObjectWatch(Owner->Components(i)));
  return owned;
}

void TsSkinableMenus::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  // At design time, or without an application, the new state is recorded but no menu is touched.
  if (!Manager || Manager->ComponentState().Contains(rtl::csDesigning) || !gui::Application) return;
  // With skinned popups switched off the walk still runs, but with a false flag, which takes the
  // events off.
  const bool flag = Value && Manager->SkinnedPopups();
  const rtl::TObjectWatch alive(this), application(gui::Application);
  for (const auto& [component, watch] : OwnedComponents(gui::Application)) {
    if (!alive.Alive() || !application.Alive()) return;
    // An earlier handler may have freed the component or given it another owner. The watch comes
    // first, because asking a freed component for its owner would read dead memory.
    if (watch.Alive() && component->Owner() == gui::Application) AttachComponent(component, flag);
  }
}

// A menu made owner-drawn, or not, hears of its change (its OnChange, its
// form's bar laid out and painted): the program's handlers there may free
// the menu, its items, the component walked or the skin with these menus.
void TsSkinableMenus::AttachComponent(rtl::TComponent* C, bool Flag) {
  const rtl::TObjectWatch alive(this), walked(C);
  if (auto* main = dynamic_cast<gui::TMainMenu*>(C)) {
    AttachMainMenu(main, Flag);
    if (!alive.Alive() || !walked.Alive()) return;
    // AttachMainMenu serves the items on the bar itself; their submenus, drawn as popups, are
    // reached here.
    for (Integer i = 0; i < main->Items()->Count(); ++i) AttachItems(main->Items()->Items(i), Flag);
  } else if (auto* popup = dynamic_cast<gui::TPopupMenu*>(C)) {
    AttachToMenu(popup, Flag);
    if (!alive.Alive() || !walked.Alive()) return;
  } else if (auto* item = dynamic_cast<gui::TMenuItem*>(C)) {
    // An item can be met as a component of its own. Those of a main menu are left to the main
    // menu's branch above.
    if (!dynamic_cast<gui::TMainMenu*>(item->GetParentMenu())) AttachItems(item, Flag);
  }
  // A form is neither a menu nor an item: its menus are reached by going down through the
  // components it owns.
  for (const auto& [component, watch] : OwnedComponents(C)) {
    if (!alive.Alive() || !walked.Alive()) return;
    if (watch.Alive() && component->Owner() == C) AttachComponent(component, Flag);
  }
}

void TsSkinableMenus::AttachToMenu(gui::TPopupMenu* Menu, bool Flag) {
  if (!Menu) return;
  RememberPopup(Menu);
  const bool on = Flag && Manager && Manager->SkinnedPopups();
  const rtl::TObjectWatch alive(this), menuAlive(Menu);
  Menu->SetOwnerDraw(on);
  if (!alive.Alive() || !menuAlive.Alive()) return;
  gui::TMenuAnimation animation = Menu->MenuAnimation();
  if (Flag)
    animation.Include(gui::maNone);
  else
    animation.Exclude(gui::maNone);
  Menu->SetMenuAnimation(animation);
  AttachItems(Menu->Items(), Flag);
}

void TsSkinableMenus::AttachItems(gui::TMenuItem* Item, bool Flag) {
  if (!Item) return;
  const gui::TAdvancedMenuDrawItemEvent draw(this, &TsSkinableMenus::DrawMenuItem);
  const gui::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::MeasureItem);
  for (Integer i = 0; i < Item->Count(); ++i) {
    gui::TMenuItem* sub = Item->Items(i);
    if (Flag) {
      // Serves the children of Item at all depths, but not Item itself. Top items of a main menu
      // are passed over, as they need the bar's pair of events from AttachMainMenu.
      if (!IsMainMenuTopItem(sub)) {
        // An event that is already set is kept, so an item with a handler of the program goes on
        // using it. Taking off is as careful: an event is cleared just when it equals the one set
        // here.
        if (!sub->OnAdvancedDrawItem()) sub->SetOnAdvancedDrawItem(draw);
        if (!sub->OnMeasureItem()) sub->SetOnMeasureItem(measure);
        Handed(sub);
      }
    } else {
      if (sub->OnAdvancedDrawItem() == draw) sub->SetOnAdvancedDrawItem({});
      if (sub->OnMeasureItem() == measure) sub->SetOnMeasureItem({});
    }
    AttachItems(sub, Flag);
  }
}

void TsSkinableMenus::AttachMainMenu(gui::TMainMenu* Menu, bool Flag) {
  if (!Menu) return;
  const gui::TAdvancedMenuDrawItemEvent draw(this, &TsSkinableMenus::DrawMenuBarItem);
  const gui::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::MeasureMenuBarItem);
  for (Integer i = 0; i < Menu->Items()->Count(); ++i) {
    gui::TMenuItem* item = Menu->Items()->Items(i);
    if (Flag && Skinned()) {
      // This return also skips SetOwnerDraw below, so the menu keeps the drawing mode it had.
      if (!Manager->SkinnedPopups()) return;
      // Set even over an event that is already there, unlike for popup items in AttachItems.
      item->SetOnAdvancedDrawItem(draw);
      item->SetOnMeasureItem(measure);
      Handed(item);
    } else if (!Flag) {
      if (item->OnAdvancedDrawItem() == draw) item->SetOnAdvancedDrawItem({});
      if (item->OnMeasureItem() == measure) item->SetOnMeasureItem({});
    }
  }
  // Comes last because the handlers it sets off may free the menu, which is not touched
  // afterwards. A menu already being destroyed keeps its mode.
  if (!Menu->ComponentState().Contains(rtl::csDestroying)) Menu->SetOwnerDraw(Flag);
}

// Serves a single item without its submenu, yet switches the owner drawing of the whole menu it is
// in. Bar items and popup items have different event pairs, so the item's place decides which pair
// is set or cleared.
void TsSkinableMenus::AttachMenuItem(gui::TMenuItem* Item, bool Flag) {
  if (!Item) return;
  const rtl::TObjectWatch alive(this), itemAlive(Item);
  if (gui::TMenu* menu = Item->GetParentMenu()) menu->SetOwnerDraw(Flag);
  if (!alive.Alive() || !itemAlive.Alive()) return;
  if (IsMainMenuTopItem(Item)) {
    const gui::TAdvancedMenuDrawItemEvent draw(this, &TsSkinableMenus::DrawMenuBarItem);
    const gui::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::MeasureMenuBarItem);
    if (Flag) {
      Item->SetOnAdvancedDrawItem(draw);
      Item->SetOnMeasureItem(measure);
      Handed(Item);
    } else {
      if (Item->OnAdvancedDrawItem() == draw) Item->SetOnAdvancedDrawItem({});
      if (Item->OnMeasureItem() == measure) Item->SetOnMeasureItem({});
    }
    return;
  }
  const gui::TAdvancedMenuDrawItemEvent draw(this, &TsSkinableMenus::DrawMenuItem);
  const gui::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::MeasureItem);
  if (Flag) {
    if (Manager && Manager->SkinnedPopups()) {
      if (!Item->OnAdvancedDrawItem()) Item->SetOnAdvancedDrawItem(draw);
      if (!Item->OnMeasureItem()) Item->SetOnMeasureItem(measure);
      Handed(Item);
    }
  } else {
    if (Item->OnAdvancedDrawItem() == draw) Item->SetOnAdvancedDrawItem({});
    if (Item->OnMeasureItem() == measure) Item->SetOnMeasureItem({});
  }
}

// The items on the bar are direct children of the main menu's root item. An item deeper down has
// the same main menu but another parent, and is drawn as a popup item.
bool TsSkinableMenus::IsMainMenuTopItem(gui::TMenuItem* Item) {
  gui::TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
  return menu && dynamic_cast<gui::TMainMenu*>(menu) && Item->Parent() == menu->Items();
}

// ------------------------------------------------------------ measuring

void TsSkinableMenus::SetMenuFont(gui::TCanvas* ACanvas, gui::TMenuItem* Item) {
  ACanvas->Font()->Assign(MenuFont());
  // Only the character set comes from the owning form, so that captions show in the same script as
  // the form's texts; the rest stays the menu font's.
  if (gui::TCustomForm* form = OwnerFormOf(Item->GetParentMenu())) ACanvas->Font()->SetCharset(form->Font()->Charset());
  // Measuring and drawing both set the font here. A default item measured without bold would get
  // less room than its drawn text takes.
  if (Item->Default()) ACanvas->Font()->SetStyle(ACanvas->Font()->Style() + gui::TFontStyles{gui::fsBold});
}

Integer TsSkinableMenus::ItemHeight(gui::TCanvas* ACanvas, gui::TMenuItem* Item) {
  const TsMenuItemType kind = MenuItemTypeOf(Item->Caption());
  if (kind == smDivider) return 2;
  // With a text 13 high, 1.25 * 13 = 16.25 rounds to 16; beside a 16-pixel glyph and with a margin
  // of 2 above and below, the item is 20 high. A caption leaves the glyph out, and a divider is 2
  // high whatever the font.
  const Integer h = Integer(std::nearbyint(1.25 * ACanvas->TextHeight("W")));
  if (kind == smCaption) return h + 2 * FMargin;
  return std::max<Integer>(h, MenuItemGlyphSize(Item).cy) + 2 * FMargin;
}

void TsSkinableMenus::MeasureItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, Integer& Width, Integer& Height) {
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!item || item->ComponentState().Contains(rtl::csDestroying)) return;
  SkinnedPopupShowing = true;
  TMenuWndInfo info;
  bool extraVisible = false;
  // A width of 0 only looks the record up and prepares nothing. A menu measured before its window
  // was prepared has no record, and the program's answer decides about the extra line instead.
  if (FindMenuWindowInfo(item, 0, info, nullptr, 0)) {
    extraVisible = info.ExtraLineVisible;
  } else {
    // The program's extra-line answer may free the item, or the manager
    // and these menus with it.
    const rtl::TObjectWatch itemAlive(item), menusAlive(this);
    if (!DecidingExtraLine && !(Manager && Manager->ComponentState().Contains(rtl::csDesigning)))
      DecideExtraLine(Manager, FirstItemOf(item));
    if (!itemAlive.Alive() || !menusAlive.Alive()) return;
    extraVisible = LastExtraLine.Visible;
  }
  SetMenuFont(ACanvas, item);
  const TsMenuItemType kind = MenuItemTypeOf(item->Caption());
  MenuItemKind = kind;
  std::string text;
  // The caption keeps its dashes and gets two more: "-Recent-" is measured as "--Recent--", though
  // the dashes are not drawn, which leaves room at both sides.
  if (kind == smCaption)
    text = "-" + item->Caption() + "-";
  else if (kind == smNormal)
    text = item->Caption() + (item->ShortCut() ? gui::ShortCutToText(item->ShortCut()) : std::string());
  win::RECT r{0, 0, 0, 0};
  if (!text.empty())
    win::DrawTextA(ACanvas->Handle(), text.c_str(), int(text.size()), &r,
                   win::DT_CALCRECT | win::DT_SINGLELINE | win::DT_EXPANDTABS | win::DT_NOCLIP);
  const win::SIZE glyph = MenuItemGlyphSize(item);
  // A 16-pixel glyph, 60 pixels of text, a margin of 2 and a spacing of 8 give 32 + 60 + 6 + 8 =
  // 106. Caption and shortcut were measured as one string, so the gap between them has to come
  // from these additions.
  Width = 2 * glyph.cx + (r.right - r.left) + 3 * FMargin + FSpacing;
  const bool useExtra = Manager && Manager->MenuSupport()->UseExtraLine();
  // The extra line runs along the window's left edge, so only items of the first column make room
  // for it.
  if (useExtra && extraVisible && InFirstColumn(item)) Width += Manager->MenuSupport()->ExtraLineWidth();
  Height = ItemHeight(ACanvas, item);
}

win::SIZE TsSkinableMenus::MenuSize(gui::TMenuItem* Parent) {
  win::SIZE size{0, 0};
  if (!Parent) return size;
  // The canvas is needed just for fonts and text sizes, so a bitmap of one pixel is enough.
  TBitmapPtr work(CreateBitmap32(1, 1));
  gui::TCanvas* canvas = work->Canvas();
  Integer columnHeight = 0, columnWidth = 0, columns = 0;
  const auto endColumn = [&] {
    size.cy = std::max(size.cy, columnHeight);
    // Each column gets 12 pixels beyond its widest item, and each one after the first 4 more for
    // the gap before it: two columns of 100 come to 112 + 116 = 228. The height is that of the
    // tallest column.
    size.cx += columnWidth + 12 + (columns > 0 ? 4 : 0);
    ++columns;
    columnHeight = columnWidth = 0;
  };
  bool any = false;
  // Measuring asks the program, which may free the items or these menus.
  const rtl::TObjectWatch menusAlive(this), parentAlive(Parent);
  for (Integer i = 0; i < Parent->Count(); ++i) {
    gui::TMenuItem* item = Parent->Items(i);
    if (!item->Visible()) continue;
    // A break on the first visible item ends nothing, as no column is open yet; without the test
    // an empty column would be counted.
    if (any && item->Break() != gui::mbNone) endColumn();
    any = true;
    Integer w = 0, h = 0;
    MeasureItem(item, canvas, w, h);
    // Parent's items are read again on the next turn, so the loop stops with the size so far.
    // DrawMenuItem looks at its own watches before it uses that size.
    if (!menusAlive.Alive() || !parentAlive.Alive()) return size;
    columnHeight += h;
    columnWidth = std::max(columnWidth, w);
  }
  if (any) endColumn();
  return size;
}

// ------------------------------------------------------------ window images

Integer TsSkinableMenus::IconLineWidth() { return LastIconLineWidth; }

// Gives 0 when extra lines are switched off or this menu has none, so callers can add the result
// without asking.
Integer TsSkinableMenus::ExtraLineWidth(const TMenuWndInfo& Info) {
  return Manager && Manager->MenuSupport()->UseExtraLine() && Info.ExtraLineVisible
             ? Manager->MenuSupport()->ExtraLineWidth()
             : 0;
}

Integer TsSkinableMenus::GetSkinBorderWidth() {
  // A stored width of 0 or more wins; a negative one means that the skin is asked. A border mask
  // without a width of its own counts as 3, and no manager or no mask as 0.
  if (SkinBorderWidthCache >= 0) return SkinBorderWidthCache;
  if (!Manager) return 0;
  const Integer mask = Manager->FindMaskIndex("MAINMENU", "BORDERSMASK");
  if (!Manager->IsValidMaskIndex(mask)) return 0;
  const Integer w = Manager->ma[size_t(mask)].BorderWidth;
  return w > 0 ? w : 3;
}

bool TsSkinableMenus::BorderFlag() { return Skinned() && Manager->IsValidSectionIndex(Section(Manager, "MAINMENU")); }

// Looks a menu up by its first item or, when Item is null, by its window. With an item and a width
// above 0 a missing record is prepared and looked up again. Info gets a copy of the record, so
// changes to it do not reach the list.
bool TsSkinableMenus::FindMenuWindowInfo(gui::TMenuItem* Item, Integer Width, TMenuWndInfo& Info, win::HWND Wnd,
                                         Integer Height) {
  Info = TMenuWndInfo{};
  const auto find = [&]() -> bool {
    for (const TMenuWndInfo& rec : MenuWindowInfos) {
      const bool match = Item ? rec.FirstItem == FirstItemOf(Item) : (Wnd && rec.Wnd == Wnd);
      if (match) {
        Info = rec;
        return true;
      }
    }
    return false;
  };
  if (find()) return true;
  if (Item && Width > 0) {
    const rtl::TObjectWatch itemAlive(Item);
    PrepareMenuWindow(Item, Width, Wnd, Height);
    // The second search reads Item to find its first item, so an item freed while the menu was
    // prepared ends it here.
    return itemAlive.Alive() && find();
  }
  return false;
}

void TsSkinableMenus::PrepareMenuWindow(gui::TMenuItem* Item, Integer Width, win::HWND Wnd, Integer Height) {
  gui::TMenuItem* first = FirstItemOf(Item);
  const rtl::TObjectWatch itemAlive(Item), firstAlive(first), menusAlive(this);
  DecideExtraLine(Manager, first);
  // A menu whose first item went with the question gets no image, nor
  // one whose answer freed the manager and these menus with it.
  if (!itemAlive.Alive() || !firstAlive.Alive() || !menusAlive.Alive()) return;
  TBitmapPtr image(CreateBitmap32(std::max<Integer>(Width, 1), std::max<Integer>(Height, 1)));
  image->Canvas()->Lock();
  rtl::TFinally unlock([&] { image->Canvas()->Unlock(); });
  const win::SIZE glyph = MenuItemGlyphSize(Item);
  LastGlyphWidth = glyph.cx;
  // With a margin of 2, a 16-pixel glyph and a spacing of 8 the line is 26 wide, one margin short
  // of the 28 pixels where DrawNormalItem begins the caption.
  const Integer iconLineWidth = FMargin + glyph.cx + FSpacing;
  LastIconLineWidth = iconLineWidth;
  const Integer main = Manager ? Section(Manager, "MAINMENU") : -1;
  const bool useExtra = Manager && Manager->MenuSupport()->UseExtraLine();
  const Integer extraWidth = useExtra && LastExtraLine.Visible ? Manager->MenuSupport()->ExtraLineWidth() : 0;
  if (Manager && Manager->IsValidSectionIndex(main)) {
    const Integer w = image->Width(), h = image->Height();
    const Integer sbw = GetSkinBorderWidth();
    TParentBgInfo none;
    // The image is painted from the bottom up: background, icon line, border, extra line. The
    // later steps are given the image as the ground beneath them, so the background has to be
    // there first.
    PaintSectionBackground(main, "MAINMENU", none, 0, {0, 0, w, h}, {0, 0}, image.get(), Manager);
    TParentBgInfo under;
    MakeParentBgInfo(image.get(), 0, 0, under);
    // The icon line under the glyphs, left out for right-aligned menus.
    gui::TMenu* menu = Item->GetParentMenu();
    const bool right = (ExStyleOf(MenuOwnerWindow(menu)) & win::WS_EX_RIGHT) != 0;
    const Integer icoLine = Section(Manager, Manager->MenuSupport()->IcoLineSkin().c_str());
    // An image no taller than its two borders has no room for the line: a height of 1 with borders
    // of 3 would ask for a bitmap of -5.
    if (!right && Manager->IsValidSectionIndex(icoLine) && h - 2 * sbw > 0) {
      TBitmapPtr line(CreateBitmap32(iconLineWidth, h - 2 * sbw));
      PaintSectionItem(icoLine, Manager->MenuSupport()->IcoLineSkin(), under, 0, 0,
                       {0, 0, line->Width(), line->Height()}, {extraWidth + sbw, sbw}, line.get(), Manager);
      CopyImage(image->Canvas(), extraWidth + sbw, sbw, line->Width(), line->Height(), line.get(), 0, 0);
    }
    const Integer border = Manager->GetMaskIndex(main, "MAINMENU", "BORDERSMASK");
    if (Manager->IsValidMaskIndex(border))
      PaintSkinMask(image.get(), {0, 0, w, h}, 0, under, Manager->ma[size_t(border)], 0, true);
    // The extra line along the left edge, its caption turned upward.
    const Integer extra = extraWidth > 0 ? Manager->GetSectionIndex(LastExtraLine.Section) : -1;
    if (Manager->IsValidSectionIndex(extra) && h - 2 * sbw > 0) {
      TBitmapPtr line(CreateBitmap32(extraWidth, h - 2 * sbw));
      PaintSectionItem(extra, LastExtraLine.Section, under, 0, 0, {0, 0, line->Width(), line->Height()},
                       {sbw, sbw}, line.get(), Manager);
      // The caption starts 12 pixels above the lower end. A glyph stands there instead when there
      // is one, and the caption begins 8 pixels above it: a 32-pixel glyph makes the offset 32 +
      // 20 = 52.
      Integer bottomOffset = 12;
      if (LastExtraLine.Glyph && !LastExtraLine.Glyph->Empty()) {
        gui::TBitmap* g = LastExtraLine.Glyph.get();
        line->Canvas()->Draw((line->Width() - g->Width()) / 2, line->Height() - 12 - g->Height(), g);
        bottomOffset = g->Height() + 20;
      }
      if (!LastExtraLine.Caption.empty()) {
        gui::TFont* source = Manager->MenuSupport()->ExtraLineFont();
        win::LOGFONTA lf{};
        // A negative height asks for the height of the characters without the leading above them.
        // A size of 9 points at 96 dots per inch gives -12.
        lf.lfHeight = -gui::MulDiv(source->Size(), win::GetDeviceCaps(line->Canvas()->Handle(), win::LOGPIXELSY), 72);
        // Counted in tenths of a degree, counter-clockwise. A turn of -270 degrees is the same as
        // one of 90, so the text runs upward from its starting point.
        lf.lfEscapement = -2700;
        lf.lfOrientation = -2700;
        lf.lfWeight = 400;
        lf.lfItalic = source->Style().Contains(gui::fsItalic);
        lf.lfUnderline = source->Style().Contains(gui::fsUnderline);
        lf.lfStrikeOut = source->Style().Contains(gui::fsStrikeOut);
        lf.lfCharSet = win::BYTE(source->Charset());
        const std::string face = source->Name();
        // A name too long for the field is cut and still ends in a zero.
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
        win::HFONT font = win::CreateFontIndirectA(&lf);
        win::HDC dc = line->Canvas()->Handle();
        win::HGDIOBJ old = win::SelectObject(dc, font);
        win::SIZE size{};
        win::GetTextExtentPoint32A(dc, LastExtraLine.Caption.c_str(), int(LastExtraLine.Caption.size()), &size);
        const TsGeneralData& sec = Manager->gd[size_t(extra)];
        win::SetTextColor(dc, win::COLORREF(gui::ColorToRGB(gui::TColor(sec.FontColor[0]))));
        win::SetBkMode(dc, win::TRANSPARENT);
        win::SetTextAlign(dc, win::TA_BASELINE);
        // The extent is measured as if the text lay flat. Its height, size.cy, runs across the
        // turned line and centres it there, while y is where the first letter starts.
        win::TextOutA(dc, (extraWidth - size.cy) / 2, line->Height() - bottomOffset, LastExtraLine.Caption.c_str(),
                      int(LastExtraLine.Caption.size()));
        win::SetTextAlign(dc, 0);
        // The old font goes back first, because a font must not be deleted while it is selected
        // into a device context.
        win::SelectObject(dc, old);
        win::DeleteObject(font);
      }
      CopyImage(image->Canvas(), sbw, sbw, line->Width(), line->Height(), line.get(), 0, 0);
    }
    // The corner rectangles are kept for this menu alone. SetMenuWindowRegion cuts them out of the
    // window, so those of an earlier menu have to go.
    RegionRects.clear();
    const Integer exact = Manager->FindMaskIndex("MAINMENU", "BORDERSMASK");
    if (Manager->IsValidMaskIndex(exact)) {
      const TsMaskData& mask = Manager->ma[size_t(exact)];
      AddMaskCornerRects(RegionRects, w, mask, 0, false);
      AddMaskCornerRects(RegionRects, w, mask, h - MaskBorderBottom(mask), true);
    }
    // A menu prepared without a window gets its region later, from DrawMenuItem or
    // CutMenuWindowRegion, once the window is known.
    if (Wnd) SetMenuWindowRegion(Wnd, image.get());
  }
  // The glyph is part of the image by now. The visibility is kept, as the record below still takes
  // it.
  LastExtraLine.Glyph.reset();
  // Unlocked by hand because release() below empties the pointer the guard would use. From there
  // on the record owns the image.
  image->Canvas()->Unlock();
  unlock.Dismiss();
  MenuWindowInfos.push_back(TMenuWndInfo{first, image.release(), Wnd, LastExtraLine.Visible, iconLineWidth});
}

void TsSkinableMenus::SetMenuWindowRegion(win::HWND Wnd, gui::TBitmap* Image) {
  // The messages and the region change below can run window procedures that lead back here; the
  // flag ends such a nested call at once.
  if (FSettingRegion || !IsNTFamily || !Image || !Wnd) return;
  FSettingRegion = true;
  rtl::TFinally done([this] { FSettingRegion = false; });
  rtl::TMessage ask{SkinCommandMessage, SkinCommandWParam(scSetUpdating), 0, 0};
  if (!win::SendMessageA(Wnd, ask.Msg, ask.WParam, 0))
    win::SendMessageA(Wnd, SkinCommandMessage, SkinCommandWParam(scMenuRegionSet), 0);
  win::HRGN region = win::CreateRectRgn(0, 0, Image->Width(), Image->Height());
  const auto cut = [&](const win::RECT& r) {
    win::HRGN part = win::CreateRectRgn(r.left, r.top, r.right, r.bottom);
    win::CombineRgn(region, region, part, win::RGN_DIFF);
    win::DeleteObject(part);
  };
  // Without corner rectangles just the top left pixel is cut out of the region.
  if (RegionRects.empty())
    cut({0, 0, 1, 1});
  else
    for (const win::RECT& r : RegionRects) cut(r);
  // After a successful call the system owns the region, so it is not deleted here, unlike the
  // parts cut from it.
  win::SetWindowRgn(Wnd, region, win::TRUE);
}

void TsSkinableMenus::CutMenuWindowRegion(win::HWND Wnd, gui::TMenuItem* Item) {
  TMenuWndInfo info;
  if (!FindMenuWindowInfo(Item, 0, info, Wnd, 0) || !info.Bmp) return;
  // Info is a copy, so the window has to be stored in the list's own record, which is recognized
  // by its image.
  for (TMenuWndInfo& rec : MenuWindowInfos)
    if (rec.Bmp == info.Bmp) rec.Wnd = Wnd;
  SetMenuWindowRegion(Wnd, info.Bmp);
}

void TsSkinableMenus::DropSkinImages() {
  TsSkinableMenusBase::DropSkinImages();
  // Images painted from the old skin must not be shown again; drawing an item prepares a new one.
  // Section indexes may differ in another skin, so the adapters still in place look theirs up
  // anew.
  ClearMenuWindowInfos();
  for (TacMnuWnd* adapter : MenuAdapters)
    if (!adapter->Unhooked && adapter->CommonData) {
      adapter->CommonData->UpdateIndexes();
      adapter->CommonData->BgChanged = true;
    }
}

// A copy of a record still holds the pointer to its image after this, so such a copy must not be
// used for painting any more.
void ClearMenuWindowInfos() {
  for (TMenuWndInfo& info : MenuWindowInfos) rtl::FreeObj(info.Bmp);
  MenuWindowInfos.clear();
}

// ------------------------------------------------------------ drawing

void TsSkinableMenus::PaintBorderStrips(gui::TMenuItem* Item, const win::RECT& ARect, const TMenuWndInfo& Info,
                                        win::HWND Wnd, bool FirstColumn) {
  if (!Wnd || !Info.Bmp) return;
  // Items are drawn in the client area, but the frame lies outside it and is reached only through
  // the window's own device context. The guard gives that back on each way out.
  win::HDC dc = win::GetWindowDC(Wnd);
  if (!dc) return;
  rtl::TFinally release([&] { win::ReleaseDC(Wnd, dc); });
  gui::TBitmap* image = Info.Bmp;
  const Integer w = image->Width(), h = image->Height(), bw = FBorderWidth;
  const win::HDC src = image->Canvas()->Handle();
  // The frame is put together as the items are drawn: the first visible item brings the top strip,
  // the last one the bottom strip, and each item the stretch of the side edges beside it.
  if (FirstVisibleSibling(Item, false) == Item) win::BitBlt(dc, 0, 0, w, bw, src, 0, 0, win::SRCCOPY);
  if (FirstVisibleSibling(Item, true) == Item) win::BitBlt(dc, 0, h - bw, w, bw, src, 0, h - bw, win::SRCCOPY);
  // Turns the item's client position into a window position. With a border of 3 an item at 20 has
  // its side strips at 23, in the window and in the image alike.
  const Integer top = ARect.top + bw, height = ARect.bottom - ARect.top;
  // The left strip takes in the extra line too, and is never narrower than the skin's own border.
  const Integer left = (FirstColumn ? ExtraLineWidth(Info) : 0) + std::max(GetSkinBorderWidth(), bw);
  win::BitBlt(dc, 0, top, left, height, src, 0, top, win::SRCCOPY);
  win::BitBlt(dc, w - bw, top, bw, height, src, w - bw, top, win::SRCCOPY);
}

// Finds or prepares the window's image, paints the frame beside the item, then the item by its
// kind, and lets the item's OnDrawItem draw on top. Steps that can run the program's handlers,
// such as the mouse-leave message and the preparation, are followed by alive().
void TsSkinableMenus::DrawMenuItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, win::RECT ARect,
                                   gui::TOwnerDrawState State) {
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!item || !Skinned()) return;
  // A caller's rectangle out of reach paints nothing: its size and the
  // offsets added to it stay within int.
  if (OutOfReach(ARect)) return;
  SkinnedPopupShowing = true;
  // The program's answers (the extra line while the menu is measured and
  // its window prepared, the item event) may free the item.
  // Freeing the manager frees these menus too.
  const rtl::TObjectWatch itemAlive(item), menusAlive(this);
  const auto alive = [&] { return itemAlive.Alive() && menusAlive.Alive(); };
  gui::TMenu* menu = item->GetParentMenu();
  const win::LONG ex = ExStyleOf(MenuOwnerWindow(menu));
  const bool right = (ex & win::WS_EX_RIGHT) != 0, rtlReading = (ex & win::WS_EX_RTLREADING) != 0;
  const bool firstColumn = InFirstColumn(item);
  // A control the library keeps hot is left now the menu has the mouse,
  // with the hints given back first. Its handlers may free the item or
  // these menus.
  if (Manager->ActiveControl) {
    RestoreHints();
    const win::HWND hot = Manager->ActiveControl;
    // Cleared before the message goes out, so that an item drawn by one of its handlers does not
    // send it again.
    Manager->ActiveControl = nullptr;
    if (win::IsWindow(hot)) win::SendMessageA(hot, win::WM_MOUSELEAVE, 0, 0);
    if (!alive()) return;
  }
  win::HWND wnd = win::WindowFromDC(ACanvas->Handle());
  Integer w = 0, h = 0;
  if (wnd) {
    win::RECT r{};
    win::GetWindowRect(wnd, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
  } else {
    // A canvas that draws on a bitmap has no window. The size is then measured from the items,
    // with the border added on both sides, and stands in for the window's.
    const win::SIZE size = MenuSize(item->Parent());
    if (!alive()) return;
    w = size.cx + 2 * FBorderWidth;
    h = size.cy + 2 * FBorderWidth;
  }
  // The popup window gets its adapter here when the dialog and popup-menu
  // hook did not give it one at its creation: it paints the frame and
  // frees the images when the popups close.
  if (wnd && !GetAdapterOfWindow(wnd)) {
    char name[16] = {};
    win::GetClassNameA(wnd, name, sizeof name);
    // "#32768" is the system's class for popup menu windows. The test keeps the popup adapter off
    // other windows an item may be drawn on.
    if (std::strcmp(name, "#32768") == 0) AttachPopupMenuWindow(wnd);
  }
  TMenuWndInfo info;
  FindMenuWindowInfo(item, w, info, wnd, h);
  if (!alive()) return;
  if (info.Bmp && wnd && !info.Wnd) {
    // Measured before its window showed: the record learns its window now.
    for (TMenuWndInfo& rec : MenuWindowInfos)
      if (rec.Bmp == info.Bmp) rec.Wnd = info.Wnd = wnd;
    if (BorderFlag()) SetMenuWindowRegion(wnd, info.Bmp);
  }
  if (wnd && info.Bmp) PaintBorderStrips(item, ARect, info, wnd, firstColumn);
  MenuItemKind = MenuItemTypeOf(item->Caption());
  // The library's item event may free the item: itemAlive watches it.
  switch (MenuItemKind) {
    case smDivider:
      DrawDivider(item, ACanvas, ARect, info);
      break;
    case smCaption:
      DrawCaptionItem(item, ACanvas, ARect, info);
      break;
    default:
      DrawNormalItem(item, ACanvas, ARect, State, info, wnd, right, rtlReading, firstColumn);
  }
  // Comes after the skin's painting and is the last step, so the item is not read again if this
  // handler frees it.
  if (alive() && item->OnDrawItem())
    item->OnDrawItem()(item, ACanvas, ARect, State.Contains(gui::odSelected));
}

void TsSkinableMenus::DrawNormalItem(gui::TMenuItem* Item, gui::TCanvas* ACanvas, const win::RECT& ARect,
                                     gui::TOwnerDrawState State, const TMenuWndInfo& Info, win::HWND /*Wnd*/,
                                     bool Right, bool RtlReading, bool FirstColumn) {
  gui::TBitmap* image = Info.Bmp;
  const Integer extra = FirstColumn ? ExtraLineWidth(Info) : 0;
  // Column edges: what lies under the column's last item and left of a
  // new column shows the window's image.
  if (image) {
    // The image covers the whole window, while ARect counts from the client area, 3 pixels further
    // in. So 3 is added to positions in the image and 6 taken off its height: 200 rows of image
    // leave 194 for the items.
    const Integer bottom = image->Height() - 6;
    gui::TMenuItem* next = NextSibling(Item);
    if ((next && next->Break() != gui::mbNone) || (!next && ARect.bottom < bottom))
      CopyImage(ACanvas, ARect.left, ARect.bottom, ARect.right - ARect.left, bottom - ARect.bottom, image,
                ARect.left + 3, ARect.bottom + 3);
    if (Item->Break() != gui::mbNone && ARect.left >= 4)
      CopyImage(ACanvas, ARect.left - 4, 0, 4, bottom, image, ARect.left - 4 + 3, 3);
  }
  const Integer width = std::max<Integer>(0, ARect.right - ARect.left - extra);
  const Integer height = ARect.bottom - ARect.top;
  if (width <= 0 || height <= 0) return;
  TBitmapPtr bmp(CreateBitmap32(width, height));
  // The item's place in the window's image. An item at 0, 40 beside an extra line of 20 lies at
  // 23, 43.
  const win::POINT place{ARect.left + extra + 3, ARect.top + 3};
  if (image) CopyImage(bmp->Canvas(), 0, 0, width, height, image, place.x, place.y);
  const bool enabled = Item->Enabled();
  const bool selected = State.Contains(gui::odSelected);
  const bool hot = enabled && (selected || State.Contains(gui::odHotLight));
  const Integer section = Section(Manager, "MENUITEM");
  TParentBgInfo under;
  // Without a window image the item's own bitmap serves as the ground, and the place in it is then
  // 0, 0.
  if (image)
    MakeParentBgInfo(image, 0, 0, under);
  else
    MakeParentBgInfo(bmp.get(), 0, 0, under);
  if (Manager->IsValidSectionIndex(section))
    PaintSectionItem(section, "MENUITEM", under, 0, hot ? 1 : 0, {0, 0, width, height},
                     image ? place : win::POINT{0, 0}, bmp.get(), Manager);
  // Made after the item's background is painted, so glyphs blend with the highlight under them and
  // not with the plain menu.
  TParentBgInfo self;
  MakeParentBgInfo(bmp.get(), 0, 0, self);
  // The check glyph of a checked item without a glyph of its own.
  const bool glyphOwn = HasBitmap(Item) || HasImage(Item);
  if (Item->Checked() && !glyphOwn) {
    const Integer globalInfo = Manager->CommonIndexes.GlobalInfo;
    Integer mask = Manager->GetMaskIndex(globalInfo, "GLOBALINFO", Item->RadioItem() ? "RADIOCHECKED" : "CHECK");
    // A skin without a "CHECK" mask shows "BOXCHECKED" instead. A radio item has no such
    // substitute and goes without a mark.
    if (!Item->RadioItem() && !Manager->IsValidMaskIndex(mask))
      mask = Manager->GetMaskIndex(globalInfo, "GLOBALINFO", "BOXCHECKED");
    if (Manager->IsValidMaskIndex(mask)) {
      const TsMaskData& m = Manager->ma[size_t(mask)];
      const Integer gw = MaskFrameWidth(m), gh = MaskFrameHeight(m);
      const Integer x = Right ? width - 2 - gw + FMargin : FMargin;
      DrawMaskGlyph(bmp.get(), {x, (height - gh) / 2}, selected && enabled ? 1 : 0, 1, m, self);
    }
  }
  const win::SIZE glyph = MenuItemGlyphSize(Item);
  const Integer d = (height - glyph.cy) / 2;
  if (glyphOwn) {
    // The space above the glyph is used at its left as well: a 16-pixel glyph in an item 22 high
    // stands 3 pixels from the top and 3 from the left.
    Integer x = d;
    if (Right) x = HasBitmap(Item) ? width - d - glyph.cx - extra : width - d - glyph.cx;
    // A checked item with a glyph of its own shows a button frame one pixel around the glyph
    // instead of a check mark. The frame is painted first, so the glyph lies on top of it.
    if (Item->Checked()) {
      const Integer frame = Section(Manager, "SPEEDBUTTON_SMALL");
      if (Manager->IsValidSectionIndex(frame)) {
        const win::RECT r{x - 1, d - 1, x + glyph.cx + 1, d + glyph.cy + 1};
        PaintSectionItem(frame, "SPEEDBUTTON_SMALL", self, 0, 2, r, {r.left, r.top}, bmp.get(), Manager);
      }
    }
    if (HasImage(Item)) {
      win::SIZE size{};
      DrawImageListGlyph(ItemImages(Item), bmp.get(), x, d, Item->ImageIndex(), 0, clNoTint, 0, 1, false, size);
    } else if (Item->Bitmap()->PixelFormat() == gui::pf32bit) {
      gui::TBitmap* g = Item->Bitmap();
      BlendRectBySourceAlpha({x, d, x + g->Width(), d + g->Height()}, {0, 0, g->Width(), g->Height()}, bmp.get(), g,
                             self, false);
    } else {
      bmp->Canvas()->Draw(x, d, Item->Bitmap());
    }
  } else if (IsSysMenuItem(Item)) {
    // The Webdings font has the window button symbols at these characters: 0 for minimize, 1 for
    // maximize, 2 for restore and r for close. A command that is none of the four gets no symbol.
    const char* symbol = nullptr;
    switch (win::UINT(Item->Tag())) {
      case SC_MINIMIZE_: symbol = "0"; break;
      case SC_MAXIMIZE_: symbol = "1"; break;
      case SC_CLOSE_: symbol = "r"; break;
      case SC_RESTORE_: symbol = "2"; break;
      default: break;
    }
    if (symbol) {
      gui::TCanvas* c = bmp->Canvas();
      c->Font()->SetName("Webdings");
      c->Font()->SetSize(10);
      c->Font()->SetStyle({});
      const Integer th = c->TextHeight(symbol);
      win::RECT r = Right ? win::RECT{0, 0, width - 4, height} : win::RECT{4, 0, 14 + th, height};
      DrawSkinText(c, symbol, true, r,
                   win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOCLIP | (Right ? win::DT_RIGHT : win::DT_CENTER),
                   section, hot ? 1 : 0, Manager);
    }
  }
  gui::TCanvas* c = bmp->Canvas();
  // Set again at this point because the symbol above may have left the canvas with the Webdings
  // font.
  SetMenuFont(c, Item);
  win::RECT text{0, 0, width, height};
  // The caption begins beyond the glyph's column, whether a glyph was drawn or not: 16 + 4 + 8 =
  // 28 pixels with a 16-pixel glyph, a margin of 2 and a spacing of 8. In a right-to-left menu the
  // room is taken off the right end.
  const Integer indent = glyph.cx + 2 * FMargin + FSpacing;
  if (Right)
    text.right -= indent + extra;
  else
    text.left += indent;
  std::string caption = Item->Caption();
  win::UINT flags = win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOCLIP;
  // A leading backspace asks for a right-aligned caption. The character itself is dropped, and the
  // added spaces hold the text off the edge.
  if (!caption.empty() && caption[0] == '\b') {
    caption = caption.substr(1) + "      ";
    flags |= win::DT_RIGHT;
  } else {
    flags |= AlignmentFlag();
  }
  if (Right) flags |= win::DT_RIGHT;
  if (State.Contains(gui::odNoAccel)) flags |= win::DT_HIDEPREFIX;
  if (RtlReading) flags |= win::DT_RTLREADING;
  DrawSkinText(c, caption, true, text, flags, section, hot ? 1 : 0, Manager);
  if (Item->ShortCut()) {
    const std::string shortcut = gui::ShortCutToText(Item->ShortCut());
    const Integer tw = c->TextWidth(shortcut);
    // The shortcut ends 8 pixels before the right edge. In an item 150 wide without an extra line,
    // a shortcut of 40 pixels reaches from 102 to 142.
    win::RECT r{Right ? 6 : width - tw - 8, 0, width - 8, height};
    win::OffsetRect(&r, -extra, 0);
    DrawSkinText(c, shortcut, true, r, win::DT_SINGLELINE | win::DT_VCENTER, section, hot ? 1 : 0, Manager);
  }
  // The event may free the item: what is drawn still shows, nothing more
  // of the item is read.
  const rtl::TObjectWatch itemAlive(Item), alive(this);
  if (FOnDrawItem) FOnDrawItem(Item, c, {0, 0, width, height}, State, smNormal);
  // These menus gone (with their manager), the window's image may be too.
  if (!alive.Alive()) return;
  // A disabled item is faded with the part of the window's image that lies beneath it. This
  // follows the event, so what the program drew fades as well.
  if (!enabled && image)
    BlendRectKeyed(bmp.get(), 0, 0, image, {place.x, place.y, place.x + width - 1, place.y + height - 1}, 0.4,
                   gui::clFuchsia);
  CopyImage(ACanvas, extra + ARect.left, ARect.top, width, height, bmp.get(), 0, 0);
  // The extra line's strip lies left of the items and belongs to none of them, so the first
  // visible item paints it from the image.
  if (itemAlive.Alive() && image && extra > 0 && FirstVisibleSibling(Item, false) == Item)
    CopyImage(ACanvas, 0, 0, extra, image->Height() - 6, image, 3, 3);
}

void TsSkinableMenus::DrawDivider(gui::TMenuItem* Item, gui::TCanvas* ACanvas, const win::RECT& ARect,
                                  const TMenuWndInfo& Info) {
  const Integer extra = InFirstColumn(Item) ? ExtraLineWidth(Info) : 0;
  const Integer w = ARect.right - ARect.left, h = ARect.bottom - ARect.top;
  if (w <= 0 || h <= 0) return;
  Integer left = extra + FMargin + FSpacing;
  // The menu's own icon line: another menu prepared since has its own.
  const Integer iconLine = Info.Bmp ? Info.IconLineWidth : FMargin + MenuItemGlyphSize(Item).cx + FSpacing;
  // The line starts 2 pixels beyond the icon line. With an icon line of 26, a margin of 2, a
  // spacing of 8 and no extra line, a divider 150 wide runs from 28 to 138.
  left = std::max(left, extra + iconLine + 2);
  const Integer right = w - (extra + 2 * FMargin + FSpacing);
  TBitmapPtr bmp(CreateBitmap32(w, h));
  if (Info.Bmp) CopyImage(bmp->Canvas(), 0, 0, w, h, Info.Bmp, ARect.left + 3, ARect.top + 3);
  const Integer mask = Manager->FindMaskIndex("DIVIDERV", "BORDERSMASK");
  if (Manager->IsValidMaskIndex(mask)) {
    TParentBgInfo self;
    MakeParentBgInfo(bmp.get(), left, 0, self);
    PaintSkinMask(bmp.get(), {left, 0, right, h}, 0, self, Manager->ma[size_t(mask)], 0, true);
  } else if (right > left) {
    Integer color = Manager->SkinData ? Integer(Manager->SkinData->BorderColor) : gui::clFuchsia;
    // Fuchsia stands for a skin without a border colour, or for no skin data at all; the system's
    // shadow colour is used then.
    if (color == gui::clFuchsia) color = Integer(gui::ColorToRGB(gui::clBtnShadow));
    FillColorRect(bmp.get(), {left, 0, right, 1}, color);
  }
  CopyImage(ACanvas, ARect.left, ARect.top, w, h, bmp.get(), 0, 0);
}

void TsSkinableMenus::DrawCaptionItem(gui::TMenuItem* Item, gui::TCanvas* ACanvas, const win::RECT& ARect,
                                      const TMenuWndInfo& Info) {
  const Integer extra = InFirstColumn(Item) ? ExtraLineWidth(Info) : 0;
  const Integer w = ARect.right - ARect.left, h = ARect.bottom - ARect.top;
  if (w <= 0 || h <= 0) return;
  TBitmapPtr bmp(CreateBitmap32(w, h));
  if (Info.Bmp) CopyImage(bmp->Canvas(), 0, 0, w, h, Info.Bmp, ARect.left + 3, ARect.top + 3);
  const Integer toolbar = Section(Manager, "TOOLBAR");
  if (Manager->IsValidSectionIndex(toolbar)) {
    TParentBgInfo self;
    MakeParentBgInfo(bmp.get(), 0, 0, self);
    PaintSectionItem(toolbar, "TOOLBAR", self, 0, 0, {extra + 1, 1, w - 1, h - 1}, {extra + 1, 1}, bmp.get(),
                     Manager);
  }
  // Takes the first word between dashes, so "-Recent-" is shown as "Recent".
  const std::string text = ExtractNthWord(1, Item->Caption(), CharSetOf("-"));
  gui::TCanvas* c = bmp->Canvas();
  c->Font()->Assign(FCaptionFont);
  // The section index below is asked of the same manager that draws the text, because an index
  // found in one manager need not fit another's sections.
  TsSkinManager* colours = DefaultManager ? DefaultManager : Manager;
  DrawSkinText(c, text, true, {extra, 0, w, h},
               win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_HIDEPREFIX,
               colours->GetSectionIndex("TOOLBAR"), 0, colours);
  if (FOnDrawItem) {
    const rtl::TObjectWatch alive(this);
    FOnDrawItem(Item, c, {0, 0, w, h}, {}, smCaption);
    if (!alive.Alive()) return;
  }
  CopyImage(ACanvas, ARect.left, ARect.top, w, h, bmp.get(), 0, 0);
}

// ------------------------------------------------------------ menu bar

void TsSkinableMenus::MeasureMenuBarItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, Integer& Width,
                                         Integer& Height) {
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!item) return;
  Height = win::GetSystemMetrics(win::SM_CYMENU) - 1;
  ACanvas->Font()->Assign(MenuFont());
  // The system gives an owner-drawn bar item a menu character's room on
  // either side; the window manager here gives it what it asks for, so the
  // room is asked for here.
  win::TEXTMETRICA tm{};
  win::GetTextMetrics(ACanvas->Handle(), &tm);
  // The ampersand is left out as it is not drawn. A caption 22 pixels wide in a font with
  // characters 6 wide on average asks for 34, and a 16-pixel image raises that to 56. The 6 added
  // to a glyph is 3 pixels on each side of it, as DrawMenuBarItem lays it out.
  Width = ACanvas->TextWidth(RemoveChar(item->Caption(), '&')) + 2 * Integer(tm.tmAveCharWidth);
  gui::TMenu* menu = item->GetParentMenu();
  if (menu && menu->Images() && item->ImageIndex() >= 0 && item->ImageIndex() < menu->Images()->Count())
    Width += menu->Images()->Width() + 6;
  else if (HasBitmap(item))
    Width += item->Bitmap()->Width() + 6;
}

void TsSkinableMenus::DrawMenuBarItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, win::RECT ARect,
                                      gui::TOwnerDrawState State) {
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!item || !Skinned()) return;
  // As a popup item's: a rectangle out of reach paints nothing.
  if (OutOfReach(ARect)) return;
  auto* menu = dynamic_cast<gui::TMainMenu*>(item->GetParentMenu());
  TsSkinProvider* provider = nullptr;
  if (menu && menu->WindowHandle()) {
    // The form's window answers: its handlers may free the item, its menu
    // or these menus (with their manager).
    const rtl::TObjectWatch alive(this), itemAlive(item), menuAlive(menu);
    provider = dynamic_cast<TsSkinProvider*>(reinterpret_cast<TacProviderLink*>(
        win::SendMessageA(menu->WindowHandle(), SkinCommandMessage, SkinCommandWParam(scGetProvider), 0)));
    if (!alive.Alive() || !itemAlive.Alive() || !menuAlive.Alive()) return;
  }
  // When the menu's window names no provider, or there is no such window, the MDI parent's
  // provider serves.
  if (!provider && MDIParentProvider) provider = MDIParentProvider;
  if (!provider || !provider->SkinData() || !provider->SkinData()->CacheBitmap || !provider->MenuLineImage) return;
  gui::TBitmap* line = provider->MenuLineImage;
  const Integer w = ARect.right - ARect.left, h = ARect.bottom - ARect.top;
  if (w <= 0 || h <= 0) return;
  // The item's place in the menu line's image: the line starts where the
  // form's image shows it (the same place in window coordinates when the
  // canvas is another).
  const Integer lines = provider->MenuLineCount(), itemHeight = provider->MenuItemHeight();
  const Integer originX = provider->OffsetX() - provider->HostForm->BorderWidth();
  // With OffsetY at 45, one line of 19 and no border, the menu line starts at 45 - 20 = 25, so an
  // item at 25 lies at row 0 of the line's image.
  const Integer originY = provider->OffsetY() - (lines * itemHeight + provider->HostForm->BorderWidth() + 1);
  const win::POINT place{ARect.left - originX, ARect.top - originY};
  TBitmapPtr bmp(CreateBitmap32(w, h));
  CopyImage(bmp->Canvas(), 0, 0, w, h, line, place.x, place.y);
  const bool hot = item->Enabled() && (State.Contains(gui::odSelected) || State.Contains(gui::odHotLight));
  TParentBgInfo under;
  MakeParentBgInfo(line, 0, 0, under);
  const Integer section = Section(Manager, "MENUITEM");
  if (Manager->IsValidSectionIndex(section))
    PaintSectionItem(section, "MENUITEM", under, 0, hot ? 1 : 0, {0, 0, w, h}, place, bmp.get(), Manager);
  // A right-to-left menu has its glyph at the right.
  const bool rightToLeft = menu && menu->IsRightToLeft();
  // The glyph stands 3 pixels from the edge it belongs to: in a right-to-left item 80 wide, a
  // 16-pixel glyph starts at 61.
  const auto GlyphLeft = [&](Integer Width) { return rightToLeft ? w - 3 - Width : 3; };
  Integer glyphArea = 0;
  gui::TCustomImageList* images = menu ? menu->Images() : nullptr;
  if (images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count()) {
    win::SIZE size{};
    DrawImageListGlyph(images, bmp.get(), GlyphLeft(images->Width()), (h - images->Height()) / 2, item->ImageIndex(),
                       0, clNoTint, 0, 1, false, size);
    glyphArea = images->Width() + 6;
  } else if (HasBitmap(item)) {
    bmp->Canvas()->Draw(GlyphLeft(item->Bitmap()->Width()), (h - item->Bitmap()->Height()) / 2, item->Bitmap());
    glyphArea = item->Bitmap()->Width() + 6;
  }
  gui::TCanvas* c = bmp->Canvas();
  SetMenuFont(c, item);
  win::RECT text{FMargin, 0, w - FMargin, h};
  if (rightToLeft)
    text.right -= glyphArea;
  else
    text.left += glyphArea;
  win::UINT flags =
      win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_EXPANDTABS | win::DT_NOCLIP | AlignmentFlag();
  // The form passes exactly kFormImageState when it paints its menu line into its image, and the
  // odNoAccel in it does not hide the underlines. In other states it does.
  if (State.Contains(gui::odNoAccel) && !(State == kFormImageState)) flags |= win::DT_HIDEPREFIX;
  if (provider->HostForm && provider->HostForm->HandleAllocated() &&
      (ExStyleOf(provider->HostForm->Handle()) & win::WS_EX_RTLREADING))
    flags |= win::DT_RTLREADING;
  const Integer menuLine = Section(Manager, "MENULINE");
  // A skin with a "MENULINE" section takes the text's colours from there, while the highlight
  // stays that of "MENUITEM".
  const Integer textSection = Manager->IsValidSectionIndex(menuLine) ? menuLine : section;
  if (provider->ExtBorder) {
    // Over a border window the text keeps its alpha and gets its contour.
    c->Brush()->SetStyle(gui::bsClear);
    WriteSkinText(bmp.get(), item->Caption(), true, text, flags, textSection, hot, Manager);
  } else {
    DrawSkinText(c, item->Caption(), true, text, flags, textSection, hot ? 1 : 0, Manager);
  }
  const bool enabled = item->Enabled();
  // The event may free the item: it is not read afterwards. Freeing the
  // provider (whose menu line is read, and on whose image the caller's
  // canvas may draw) or these menus ends the drawing.
  if (FOnDrawItem) {
    const rtl::TObjectWatch alive(this), providerAlive(provider);
    FOnDrawItem(item, c, {0, 0, w, h}, State, smTopLine);
    if (!alive.Alive() || !providerAlive.Alive()) return;
  }
  // Fading comes after the event, so a disabled item's own drawing by the program is faded too.
  if (!enabled) BlendBitmapAt(bmp.get(), line, 102, {place.x, place.y, place.x + w, place.y + h}, {0, 0});
  CopyImage(ACanvas, ARect.left, ARect.top, w, h, bmp.get(), 0, 0);
}

// ------------------------------------------------------------ MDI

bool IsMDIChildMaximizedWithIcon(gui::TCustomForm* Form) {
  // A null Form asks about the MDI parent itself, and a form other than that parent gives false.
  // True needs a maximized active child that has a system menu and an icon that is not empty.
  TsSkinProvider* provider = MDIParentProvider;
  if (!provider || !provider->HostForm) return false;
  gui::TCustomForm* parent = provider->HostForm;
  if (Form && Form != parent) return false;
  if (parent->FormStyle() != gui::fsMDIForm) return false;
  gui::TCustomForm* child = parent->ActiveMDIChild();
  if (!child) return false;
  // The window knows whether it is maximized: the form's own record of it
  // is lost when its window is made again (a border icon changed).
  const bool maximized =
      child->HandleAllocated() ? win::IsZoomed(child->Handle()) != 0 : child->WindowState() == gui::wsMaximized;
  return maximized && child->BorderIcons().Contains(gui::biSystemMenu) && child->Icon() && !child->Icon()->Empty();
}

// ------------------------------------------------------------ the unit

namespace {

using SM = TsSkinableMenus;
// The numbers are the declared defaults: a border of 3, a margin of 2 and a spacing of 8. The
// fields get their starting values elsewhere, so the two have to be changed together.
constexpr rtl::TPropInfo kSkinableMenusProps[] = {
    rtl::Prop<&SM::Alignment, &SM::SetAlignment>("Alignment", gui::taLeftJustify),
    rtl::Prop<&SM::BevelWidth, &SM::SetBevelWidth>("BevelWidth", 0),
    rtl::Prop<&SM::BorderWidth, &SM::SetBorderWidth>("BorderWidth", 3),
    rtl::Prop<&SM::CaptionFont, &SM::SetCaptionFont>("CaptionFont"),
    rtl::Prop<&SM::SkinBorderWidth, &SM::SetSkinBorderWidth>("SkinBorderWidth"),
    rtl::Prop<&SM::Margin, &SM::SetMargin>("Margin", 2),
    rtl::Prop<&SM::Spacing, &SM::SetSpacing>("Spacing", 8),
    rtl::Prop<&SM::OnDrawItem, &SM::SetOnDrawItem>("OnDrawItem"),
};

TsSkinableMenusBase* MakeMenus(TsSkinManager* Manager) {
  TsSkinableMenus* menus = rtl::Create<TsSkinableMenus>();
  // Set only after Create has returned, so Construct cannot count on a manager.
  menus->Manager = Manager;
  return menus;
}

}  // namespace

void InitializesSkinMenus() {
  rtl::RegisterProperties(TsSkinableMenus::StaticClass(), kSkinableMenusProps);
  // Skin managers get their menus through this pointer, which lets the engine work without
  // including this header.
  MakeSkinableMenus = MakeMenus;
}

void FinalizesSkinMenus() {
  // The factory goes first, so no new menus come from here during the clean-up. The adapters go
  // before the images they paint from, and the empty extra line at the end frees a glyph that is
  // still held.
  MakeSkinableMenus = nullptr;
  FreeMenuAdapters();
  ClearMenuWindowInfos();
  LastExtraLine = TExtraLine{};
}

}  // namespace skin
