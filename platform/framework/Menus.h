// Menus: TMenuItem trees over the window manager's menus, TPopupMenu
// (shown at a point, or by a control's context menu through the
// framework's menu hooks) and TMainMenu (a form's menu bar), owner-drawn
// items, shortcuts and their text. Items stream as children of their menu
// or parent item in form descriptions.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Exceptions.h"

namespace gui {

class TCustomImageList;
class TMenu;

class EMenuError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// A shortcut: the virtual key in the low byte with scShift, scCtrl and
// scAlt.
using TShortCut = win::WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(win::WORD Key, TShiftState Shift);
// "Ctrl+Shift+A", "F4", "Del"; empty for none.
std::string ShortCutToText(TShortCut ShortCut);
// The reverse of ShortCutToText, without regard to case; 0 when unknown.
TShortCut TextToShortCut(const std::string& Text);

enum TMenuBreak : uint8_t { mbNone, mbBreak, mbBarBreak };
const rtl::TTypeInfo* TypeInfoOf(TMenuBreak);
// How a popup menu would open; kept for its owner-drawing code, which
// asks for none.
enum TMenuAnimations : uint8_t { maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone };
using TMenuAnimation = rtl::Set<TMenuAnimations>;
const rtl::TTypeInfo* TypeInfoOf(TMenuAnimations);
const rtl::TTypeInfo* TypeInfoOf(TMenuAnimation);

// Owner-drawn items: the size (preset to the item's own) and the drawing.
using TMenuMeasureItemEvent = rtl::TMethod<TObject*, TCanvas*, Integer&, Integer&>;
using TMenuDrawItemEvent = rtl::TMethod<TObject*, TCanvas*, TRect, bool>;
using TAdvancedMenuDrawItemEvent = rtl::TMethod<TObject*, TCanvas*, TRect, TOwnerDrawState>;

class TMenuItem : public TComponent {
  RTL_DECLARE_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* AOwner);

  // "-" makes a separator; "&" marks the mnemonic.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Checked() const { return FChecked; }
  // Checking a radio item clears the others of its group.
  void SetChecked(bool Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  rtl::Byte GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(rtl::Byte Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  // The item's own glyph, made when first asked for.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  // The images of the item's sub-items, instead of the menu's.
  TCustomImageList* SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TCustomImageList* Value);
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }
  TMenuMeasureItemEvent OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(const TMenuMeasureItemEvent& Value) { FOnMeasureItem = Value; }
  TMenuDrawItemEvent OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TMenuDrawItemEvent& Value) { FOnDrawItem = Value; }
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem() const { return FOnAdvancedDrawItem; }
  void SetOnAdvancedDrawItem(const TAdvancedMenuDrawItemEvent& Value) { FOnAdvancedDrawItem = Value; }
  bool IsLine() const { return FCaption == "-"; }

  // --- the tree ---
  Integer Count() const { return Integer(FItems.size()); }
  TMenuItem* Items(Integer Index) const;
  TMenuItem* Parent() const { return FParent; }
  void Add(TMenuItem* Item);
  void Insert(Integer Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  // Removes and frees.
  void Delete(Integer Index);
  void Clear();
  Integer IndexOf(TMenuItem* Item) const;
  Integer MenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }
  // The item with this caption (mnemonic markers ignored), or null.
  TMenuItem* Find(const std::string& ACaption) const;

  // The command id the window manager reports for this item.
  win::UINT Command() const { return FCommand; }
  // The item's sub-menu, built on first use; null for an item without
  // sub-items.
  win::HMENU Handle();
  TMenu* GetParentMenu() const;
  virtual void Click();
  // The items changed in a way their owner-drawing code knows of: the
  // window manager's menu is built again (a change of size needs that).
  void MenuChanged(bool Rebuild);
  // For a menu's root item: the top items as its window manager's menu
  // shows them, those of a menu merged into it among its own (see
  // TMenu::Merge); hidden items left out.
  std::vector<TMenuItem*> MergedItems() const;
  // The root item of the menu merged into this one, and the one this one is
  // merged into; null when none.
  TMenuItem* Merged() const { return FMerged; }
  TMenuItem* MergedWith() const { return FMergedWith; }

  // Owner drawing: the item's own size, then OnMeasureItem's say.
  virtual void MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height);
  // OnAdvancedDrawItem, else OnDrawItem, else the item draws itself as the
  // window manager would; a top-level item is one of a menu bar.
  virtual void AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel);

  // Streaming: an item's parent is its parent item, or the menu for a
  // top-level item.
  bool HasParent() override { return true; }
  TComponent* GetParentComponent() override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

 protected:
  void Destruct() override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  friend class TMenu;

  void Changed();
  void Refill();
  win::HMENU SubMenu();
  void AppendTo(win::HMENU Menu);
  void BitmapChanged(TObject* Sender);

  std::string FCaption, FHint;
  bool FEnabled = true, FVisible = true, FChecked = false, FRadioItem = false, FDefault = false;
  rtl::Byte FGroupIndex = 0;
  TMenuBreak FBreak = mbNone;
  TShortCut FShortCut = 0;
  Integer FImageIndex = -1;
  TNotifyEvent FOnClick;
  TMenuMeasureItemEvent FOnMeasureItem;
  TMenuDrawItemEvent FOnDrawItem;
  TAdvancedMenuDrawItemEvent FOnAdvancedDrawItem;
  TBitmap* FBitmap = nullptr;
  TCustomImageList* FSubMenuImages = nullptr;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // for the root item
  TMenuItem* FMerged = nullptr;      // root items only
  TMenuItem* FMergedWith = nullptr;  // root items only
  win::UINT FCommand = 0;
  win::HMENU FHandle = nullptr;
};

class TMenu : public TComponent {
  RTL_DECLARE_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* AOwner) : TComponent(AOwner) {}
  // The root item: its sub-items are the menu's.
  TMenuItem* Items() const { return FItems; }
  win::HMENU Handle() { return FItems->Handle(); }
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  // Right to left: a bidirectional mode other than left to right, under a
  // Middle-East system locale (rtl::SysLocale).
  bool IsRightToLeft() const;
  // The item of a command id, any item of the tree.
  TMenuItem* FindItem(win::UINT Command) const;
  // Clicks the item of the command; false when there is none.
  bool DispatchCommand(win::UINT Command);
  // Clicks the item whose sub-menu is about to open; false for none.
  bool DispatchPopup(win::HMENU Menu);
  // Clicks the enabled, visible item whose shortcut the key is.
  bool IsShortCut(TWMKey& Message);
  // The window messages of the menu's window about the menu: WM_COMMAND
  // from a menu, WM_INITMENUPOPUP, and WM_MEASUREITEM and WM_DRAWITEM of
  // owner-drawn items. True when handled.
  bool DispatchMenuMessage(TMessage& Message);
  // Shows the top items of another menu among this one's, ordered by
  // GroupIndex: a merged item replaces this menu's items of its group
  // (hidden while merged) and goes after the last item whose group is not
  // above its own. One menu at a time is merged; merging null, or Unmerge
  // of the merged menu, shows this menu's own items again.
  void Merge(TMenu* Menu);
  void Unmerge(TMenu* Menu);

  void GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;
  // The items changed (the built menus were refilled).
  virtual void MenuChanged() {}
  // The window manager's menu as built now, without building it.
  win::HMENU BuiltHandle() const { return FItems->FHandle; }
  friend class TMenuItem;

 private:
  TMenuItem* FItems = nullptr;
  bool FOwnerDraw = false;
  TCustomImageList* FImages = nullptr;
  TBiDiMode FBiDiMode = bdLeftToRight;
};

enum TPopupAlignment : uint8_t { paLeft, paRight, paCenter };
const rtl::TTypeInfo* TypeInfoOf(TPopupAlignment);

class TPopupMenu : public TMenu {
  RTL_DECLARE_CLASS(TPopupMenu, TMenu)
 public:
  explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  TNotifyEvent OnPopup() const { return FOnPopup; }
  void SetOnPopup(const TNotifyEvent& Value) { FOnPopup = Value; }
  TMenuAnimation MenuAnimation() const { return FMenuAnimation; }
  void SetMenuAnimation(TMenuAnimation Value) { FMenuAnimation = Value; }
  // The hidden window that owns the menu while it is shown.
  win::HWND WindowHandle();
  // Shows the menu at the screen point; returns once it is closed, after
  // the chosen item's OnClick.
  virtual void Popup(Integer X, Integer Y);

 protected:
  void Destruct() override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void WndProc(TMessage& Message);
  TPopupAlignment FAlignment = paLeft;
  bool FAutoPopup = true;
  TComponent* FPopupComponent = nullptr;
  TNotifyEvent FOnPopup;
  TMenuAnimation FMenuAnimation;
  win::HWND FWindow = nullptr;
};

// A form's menu bar: the form hands it its window, whose menu it keeps
// up to date (no bar while it has no items).
class TMainMenu : public TMenu {
  RTL_DECLARE_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  win::HWND WindowHandle() const { return FWindowHandle; }
  void SetWindowHandle(win::HWND Value);
  // A form's menu that goes into the main form's menu bar while the form is
  // active, the form showing no bar of its own.
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool Value);

 protected:
  void Destruct() override;
  void MenuChanged() override;

 private:
  void UpdateWindowMenu();
  win::HWND FWindowHandle = nullptr;
  bool FAutoMerge = false;
};

void InitializeMenus();
void FinalizeMenus();

}  // namespace gui
