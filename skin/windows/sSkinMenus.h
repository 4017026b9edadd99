// Skinned menus: popup menus, the drop-downs of main menus and the system
// menus of skinned forms are switched to owner drawing and their items
// measured and drawn from the skin ("MENUITEM" on the window's image,
// check glyphs from "GLOBALINFO", dividers, caption items on "TOOLBAR");
// the items of a form's menu bar are drawn into the form's menu line.
// Each popup-menu window gets one background image ("MAINMENU" with its
// border, an icon line under the glyphs and an optional extra line with a
// turned caption) from which the items' backgrounds, the window's border
// strips and its region are taken. The skin manager owns one
// TsSkinableMenus; the popup-menu window adapter (acPopupWnd) paints the
// window frames and frees the images when the popups close.
#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/framework/Menus.h"
#include "skin/engine/acMenuSupport.h"
#include "skin/engine/sMaskPainting.h"

namespace skin {

class TsSkinManager;

enum TsMenuItemType : uint8_t { smCaption, smDivider, smNormal, smTopLine };

// Called after the skin has drawn an item, on the item's image.
using TsMenuManagerDrawItemEvent =
    rtl::TMethod<rtl::TObject*, gui::TCanvas*, win::RECT, gui::TOwnerDrawState, TsMenuItemType>;

// One prepared popup-menu window: its menu's first item, its background
// image (owned by the list), its window (nil when not found) and whether
// it shows the extra line.
struct TMenuWndInfo {
  gui::TMenuItem* FirstItem = nullptr;
  gui::TBitmap* Bmp = nullptr;
  win::HWND Wnd = nullptr;
  bool ExtraLineVisible = false;
  // The width of the line under the glyphs, from this menu's own glyphs.
  rtl::Integer IconLineWidth = 0;
};

// The kind of an item by its caption: "-" a divider, "-word-" a caption
// item, anything else a normal item.
TsMenuItemType MenuItemTypeOf(const std::string& Caption);
// The glyph size of an item: its Bitmap's, else its parent's
// SubMenuImages', else its menu's Images', else 16 x 16.
win::SIZE MenuItemGlyphSize(gui::TMenuItem* Item);

class TsSkinableMenus : public TsSkinableMenusBase {
  RTL_DECLARE_CLASS(TsSkinableMenus, TsSkinableMenusBase)
 public:
  TsSkinableMenus() = default;

  void UpdateActive() override;
  bool Active() const { return FActive; }
  // Attaches to (or detaches from) every menu of the application.
  void SetActive(bool Value);
  void AttachToMenu(gui::TPopupMenu* Menu, bool Flag) override;
  void AttachItems(gui::TMenuItem* Item, bool Flag);
  void AttachMainMenu(gui::TMainMenu* Menu, bool Flag);
  void AttachMenuItem(gui::TMenuItem* Item, bool Flag);
  static bool IsMainMenuTopItem(gui::TMenuItem* Item);

  // The framework's item events.
  void MeasureItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, rtl::Integer& Width, rtl::Integer& Height);
  void DrawMenuItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, win::RECT ARect, gui::TOwnerDrawState State);
  void MeasureMenuBarItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, rtl::Integer& Width, rtl::Integer& Height);
  void DrawMenuBarItem(rtl::TObject* Sender, gui::TCanvas* ACanvas, win::RECT ARect, gui::TOwnerDrawState State);

  // The height of an item on a canvas with the menu font.
  rtl::Integer ItemHeight(gui::TCanvas* ACanvas, gui::TMenuItem* Item);
  // The size of the popup window's client area showing the item's
  // sub-items: the tallest column by the sum of the columns' widest items
  // + 12, with 4 pixels between columns.
  win::SIZE MenuSize(gui::TMenuItem* Parent);

  // The window images (records are copied out; all nil when none). With
  // an item, the record of its menu, prepared first when missing and a
  // width is given; without, the record of the window.
  bool FindMenuWindowInfo(gui::TMenuItem* Item, rtl::Integer Width, TMenuWndInfo& Info, win::HWND Wnd,
                          rtl::Integer Height);
  void PrepareMenuWindow(gui::TMenuItem* Item, rtl::Integer Width, win::HWND Wnd, rtl::Integer Height);
  void SetMenuWindowRegion(win::HWND Wnd, gui::TBitmap* Image);
  // The record found learns its window.
  void CutMenuWindowRegion(win::HWND Wnd, gui::TMenuItem* Item) override;
  // The popups' images and the popup adapters' cached faces go; popups
  // still open draw theirs anew.
  void DropSkinImages() override;
  rtl::Integer GetSkinBorderWidth();
  rtl::Integer ExtraLineWidth(const TMenuWndInfo& Info);
  // Margin + glyph width + Spacing of the last prepared menu.
  static rtl::Integer IconLineWidth();
  // Whether the window frames come from the images (the skin has
  // "MAINMENU").
  bool BorderFlag();

  // ---- published
  // The layout's lengths are pixels within 0..kMaxMenuLength: the items'
  // sizes are sums of them, and a longer one lays out nothing that shows.
  static constexpr rtl::Integer kMaxMenuLength = 1000;
  static rtl::Integer MenuLength(rtl::Integer Value) { return std::clamp<rtl::Integer>(Value, 0, kMaxMenuLength); }
  rtl::Integer Margin() const { return FMargin; }
  void SetMargin(rtl::Integer Value) { FMargin = MenuLength(Value); }
  gui::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(gui::TAlignment Value) { FAlignment = Value; }
  // DT_LEFT, DT_RIGHT or DT_CENTER, as Alignment says.
  win::UINT AlignmentFlag() const;
  rtl::Integer BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(rtl::Integer Value) { FBevelWidth = MenuLength(Value); }
  rtl::Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(rtl::Integer Value) { FBorderWidth = MenuLength(Value); }
  gui::TFont* CaptionFont() const { return FCaptionFont; }
  void SetCaptionFont(gui::TFont* Value);
  rtl::Integer SkinBorderWidth() const { return SkinBorderWidthCache; }
  // -1: read from the skin when next asked.
  void SetSkinBorderWidth(rtl::Integer Value) { SkinBorderWidthCache = Value < 0 ? -1 : MenuLength(Value); }
  rtl::Integer Spacing() const { return FSpacing; }
  void SetSpacing(rtl::Integer Value) { FSpacing = MenuLength(Value); }
  const TsMenuManagerDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TsMenuManagerDrawItemEvent& Value) { FOnDrawItem = Value; }

  TsSkinManager* Manager = nullptr;
  TAOR RegionRects;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void AttachComponent(rtl::TComponent* Component, bool Flag);
  void DrawDivider(gui::TMenuItem* Item, gui::TCanvas* ACanvas, const win::RECT& ARect, const TMenuWndInfo& Info);
  void DrawCaptionItem(gui::TMenuItem* Item, gui::TCanvas* ACanvas, const win::RECT& ARect,
                       const TMenuWndInfo& Info);
  void DrawNormalItem(gui::TMenuItem* Item, gui::TCanvas* ACanvas, const win::RECT& ARect,
                      gui::TOwnerDrawState State, const TMenuWndInfo& Info, win::HWND Wnd, bool Right,
                      bool RtlReading, bool FirstColumn);
  void PaintBorderStrips(gui::TMenuItem* Item, const win::RECT& ARect, const TMenuWndInfo& Info, win::HWND Wnd,
                         bool FirstColumn);
  void SetMenuFont(gui::TCanvas* ACanvas, gui::TMenuItem* Item);
  bool Skinned() const;
  // The items given this object's handlers: it takes them back from those
  // still live when it goes (an item measured or drawn later would call it).
  void Handed(gui::TMenuItem* Item);

  rtl::Integer FMargin = 2;
  gui::TAlignment FAlignment = gui::taLeftJustify;
  rtl::Integer FBevelWidth = 0;
  rtl::Integer FBorderWidth = 3;
  gui::TFont* FCaptionFont = nullptr;
  rtl::Integer FSpacing = 8;
  TsMenuManagerDrawItemEvent FOnDrawItem;
  bool FActive = false;
  bool FSettingRegion = false;
  std::unordered_map<gui::TMenuItem*, rtl::TObjectWatch> FHanded;
};

// The skinned menus of a manager (nil for none).
TsSkinableMenus* SkinableMenusOf(TsSkinManager* Manager);

// The components a component owns as a walk over them begins: a handler
// run for one may free it or another, and the walk still visits each of
// the others that is still there and still that owner's (Owner() checked),
// none twice.
std::vector<std::pair<rtl::TComponent*, rtl::TObjectWatch>> OwnedComponents(rtl::TComponent* Owner);

// ---- the unit's globals

// The kind of the item being measured or drawn.
extern TsMenuItemType MenuItemKind;
// Used instead of the screen's menu font when set; none by default.
extern gui::TFont* GlobalMenuFont;
// Set while a skinned popup menu shows; the popup-menu window adapter
// paints only then.
extern bool SkinnedPopupShowing;
// The prepared popup-menu windows.
extern std::vector<TMenuWndInfo> MenuWindowInfos;
// Frees every record's image and empties the list.
void ClearMenuWindowInfos();

// True when the MDI parent form's provider exists and its active child is
// maximized with a system menu and an icon.
bool IsMDIChildMaximizedWithIcon(gui::TCustomForm* Form);

void InitializesSkinMenus();
void FinalizesSkinMenus();

}  // namespace skin
