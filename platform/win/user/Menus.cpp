// Menus and the pop-up menu loop.
#include "platform/win/user/Menus.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/user/Input.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/MenusInternal.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

using TItem = TMenuItemRec;
using TMenu = TMenuRec;

// The table owns the menu records, and an HMENU is a key into it, not a pointer. A stale handle
// therefore fails the lookup in MenuOf instead of reaching freed memory. Because each record sits
// behind a unique_ptr, its address stays put when the table grows, so a TMenu* holds until that
// menu is destroyed.
struct TMenus {
  std::unordered_map<uintptr_t, std::unique_ptr<TMenu>> Table;
  uintptr_t Next = 0x20010;
};

// Allocated once and not deleted, so menu calls made from static destructors at exit still find
// the table.
TMenus& Menus() {
  static TMenus* m = new TMenus();
  return *m;
}

// Handles go up by 4 (0x20010, then 0x20014) and are not handed out again after DestroyMenu, so an
// old handle does not come to name a newer menu.
HMENU NewMenu(bool popup) {
  TMenus& m = Menus();
  const uintptr_t h = m.Next;
  m.Next += 4;
  auto menu = std::make_unique<TMenu>();
  menu->Popup = popup;
  m.Table[h] = std::move(menu);
  return reinterpret_cast<HMENU>(h);
}

// Finds an item by position or by command id, searching sub-menus for ids
// as the system does.
TItem* Find(HMENU h, UINT item, bool byPosition, HMENU* owner = nullptr, int* index = nullptr) {
  // The result points into the Items vector: any insert or erase on that menu invalidates it.
  // `owner` and `index` are written only on success, so callers preset them with what they want to
  // keep when nothing matches.
  TMenu* m = MenuOf(h);
  if (!m) return nullptr;
  if (byPosition) {
    if (item >= m->Items.size()) return nullptr;
    if (owner) *owner = h;
    if (index) *index = int(item);
    return &m->Items[item];
  }
  // Depth first: the sub-menu is searched before the item that opens it, and before later items.
  // With id 5 both inside the first item's sub-menu and on the second item, the one in the
  // sub-menu wins. Separators can be reached by position only, not by id.
  for (size_t i = 0; i < m->Items.size(); ++i) {
    TItem& it = m->Items[i];
    if (it.Sub) {
      if (TItem* found = Find(it.Sub, item, false, owner, index)) return found;
      // An item with a sub-menu answers to its handle, or to an id given it.
      if (UINT_PTR(it.Sub) == item || (it.Id != 0 && it.Id == item)) {
        if (owner) *owner = h;
        if (index) *index = int(i);
        return &it;
      }
    } else if (it.Id == item && !(it.Type & MFT_SEPARATOR)) {
      if (owner) *owner = h;
      if (index) *index = int(i);
      return &it;
    }
  }
  return nullptr;
}

// Splits the MF_ flags into type and state. What `text` means depends on the flags: the owner's
// data for an owner-drawn item (tested first), a bitmap handle for a bitmap item, otherwise a
// string that is copied. For a separator it is ignored.
TItem FromFlags(UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  TItem it;
  it.Type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  it.State = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // Disabled is stored as grayed too, so such an item is drawn gray and Choose refuses it.
  if (it.State & MF_DISABLED) it.State |= MF_GRAYED;
  if (flags & MF_POPUP) {
    it.Sub = reinterpret_cast<HMENU>(idOrSub);
    // Whatever is attached as a sub-menu counts as a pop-up from then on, even if it came from
    // CreateMenu. A handle that names no menu is kept but has nothing to mark.
    if (TMenu* sub = MenuOf(it.Sub)) sub->Popup = true;
  } else {
    it.Id = UINT(idOrSub);
  }
  if (flags & MF_OWNERDRAW)
    it.Data = ULONG_PTR(reinterpret_cast<uintptr_t>(text));
  else if (flags & MF_BITMAP)
    it.Bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  else if (text && !(flags & MF_SEPARATOR))
    it.Text = text;
  return it;
}

// Grayed items count as selectable: the highlight stops on them, and Choose and OpenSub are what
// refuse them. Separators alone are skipped by the keyboard.
bool Selectable(const TItem& it) { return !(it.Type & MFT_SEPARATOR); }

// The item at a position, or null: a menu's owner may change it while it
// shows (WM_INITMENUPOPUP), so positions are checked when used.
TItem* ItemAt(HMENU menu, int i) {
  // An index of -1, which stands for no selection, yields null here, so callers can pass Sel or
  // BarSel unchecked.
  TMenu* m = MenuOf(menu);
  return m && i >= 0 && i < int(m->Items.size()) ? &m->Items[size_t(i)] : nullptr;
}

// Tells only that a handle is set, not that the sub-menu still exists; OpenLevel checks that.
bool HasSub(HMENU menu, int i) {
  const TItem* it = ItemAt(menu, i);
  return it && it->Sub;
}
bool Enabled(const TItem& it) { return !(it.State & MFS_GRAYED); }

// --- the loop --------------------------------------------------------------------

struct TLevel {
  HMENU Menu = nullptr;
  HWND Wnd = nullptr;
  // Position of the highlighted item, -1 for none. The menu may shrink under it, so it is looked
  // up through ItemAt when used.
  int Sel = -1;
  // One rectangle per item as of the last Measure. The menu's item count can differ from it later,
  // so code that indexes both checks both sizes.
  std::vector<RECT> Rects;  // client coordinates
  // Width of the left margin for check marks; the same width is kept free on the right for
  // sub-menu arrows.
  int CheckWidth = 0;
  int TextWidth = 0;
};

// State of one run of the menu loop, living on the stack of Track or TrackMenuBar. Levels.front()
// is the outermost pop-up and Levels.back() the deepest, which is the one the keyboard acts on.
struct TTracking {
  HWND Owner = nullptr;
  UINT Flags = 0;
  std::vector<std::unique_ptr<TLevel>> Levels;
  // Setting this ends the loop at its next check; the windows are closed by RunLoop afterwards,
  // not by the code that sets it.
  bool Done = false;
  // Kept apart from ChosenId because 0 is a possible item id.
  bool Chosen = false;
  UINT ChosenId = 0;
  HFONT Font = nullptr;
  TTracking* Outer = nullptr;
  // Tracking a window's menu bar: the bar's menu and its selected item;
  // the levels are the drop-down of that item and its sub-menus.
  HMENU Bar = nullptr;
  // Position of the highlighted bar item, -1 for none. Unlike a level's Sel it is mirrored in the
  // items' MFS_HILITE state, which the bar's drawing reads, so change it through SelectBar.
  int BarSel = -1;
  bool ByMouse = false;  // the bar was entered by a click: hovering opens drop-downs
  // Tracking a window menu: its choice is a WM_SYSCOMMAND; opened by a
  // click on the caption icon, a second click there soon after closes.
  bool System = false;
  // In screen coordinates, as OnMouse compares it with a screen point.
  RECT Icon{};
  // Message time of the event that opened the menu, the starting point for the double-click test
  // in OnMouse.
  LONG StartTime = 0;
};

// The innermost tracking, or null when no menu is up. Menu windows carry no state of their own:
// their window procedure finds its level by walking from here through Outer.
TTracking* gTracking = nullptr;

// Names the tracking in gTracking while it runs: a handler that raises
// through the loop leaves the global naming the tracking around it, not
// one that is gone.
struct TTrackingScope {
  explicit TTrackingScope(TTracking& T) : Tracking(T) {
    T.Outer = gTracking;
    gTracking = &T;
  }
  ~TTrackingScope() {
    // Track and TrackMenuBar step gTracking back themselves before their last notifications; the
    // test then makes this a no-op.
    if (gTracking == &Tracking) gTracking = Tracking.Outer;
  }
  TTrackingScope(const TTrackingScope&) = delete;
  TTrackingScope& operator=(const TTrackingScope&) = delete;
  TTracking& Tracking;
};

// The message is sent, not posted: the owner's handler runs before this returns and may change or
// destroy menus and windows. Look items up again after calling it. The owner is checked on each
// call because an earlier handler may have destroyed it.
void Notify(TTracking* t, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!(t->Flags & TPM_NONOTIFY) && IsWindow(t->Owner)) SendMessageA(t->Owner, msg, wParam, lParam);
}

// Sizes the items of a level: owner-drawn items ask the owner.
SIZE Measure(TTracking* t, TLevel* lv) {
  TMenu* m = MenuOf(lv->Menu);
  // Sized to the items before anything is measured, so that an early return leaves empty
  // rectangles rather than stale ones.
  lv->Rects.assign(m ? m->Items.size() : 0, RECT{});
  if (!m) return SIZE{60, 10};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, t->Font);
  TEXTMETRICA tm;
  GetTextMetrics(dc, &tm);
  // The row must hold both the font and the check mark. With a text height of 13 and a check mark
  // of 13 it is max(17, 15) = 17.
  const int itemHeight = std::max<int>(tm.tmHeight + 4, GetSystemMetrics(SM_CYMENUCHECK) + 2);
  const int check = GetSystemMetrics(SM_CXMENUCHECK) + 6;
  lv->CheckWidth = check;
  // Covers the items from First up to but not including Last. Width gathers owner-drawn and bitmap
  // items only; text is measured for the menu as a whole.
  struct TColumn {
    size_t First = 0, Last = 0;
    int Width = 0;
  };
  std::vector<TColumn> columns(1);
  std::vector<int> heights(m->Items.size());
  int maxText = 0, maxAccel = 0;
  for (size_t i = 0; i < m->Items.size(); ++i) {
    TItem& it = m->Items[i];
    // A break on the very first item is ignored, as it would leave an empty column before it.
    if (i > 0 && (it.Type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
      columns.back().Last = i;
      columns.push_back(TColumn{i, 0, 0});
    }
    int w = 0, h = itemHeight;
    // An owner-drawn separator too is the owner's to measure.
    if ((it.Type & MFT_SEPARATOR) && !(it.Type & MFT_OWNERDRAW)) {
      // A separator adds height but no width.
      h = 8;
    } else if (it.Type & MFT_OWNERDRAW) {
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_MENU;
      mis.itemID = it.Id;
      mis.itemHeight = UINT(itemHeight);
      mis.itemData = it.Data;
      if (IsWindow(t->Owner)) SendMessageA(t->Owner, WM_MEASUREITEM, 0, LPARAM(&mis));
      // The owner may have destroyed the menu or changed its items: what was
      // measured no longer names them, so the level is left unmeasured.
      if (MenuOf(lv->Menu) != m || m->Items.size() != heights.size()) {
        const TMenu* now = MenuOf(lv->Menu);
        lv->Rects.assign(now ? now->Items.size() : 0, RECT{});
        // This early exit has to undo the font selection and delete the DC itself, just as the
        // normal end does.
        SelectObject(dc, oldFont);
        DeleteDC(dc);
        return SIZE{60, 10};
      }
      w = int(mis.itemWidth);
      h = int(mis.itemHeight);
      // The owner reports the width of its content; the margin for the check mark is added on top.
      columns.back().Width = std::max(columns.back().Width, w + check);
    } else if (it.Type & MFT_BITMAP) {
      BITMAP bm;
      if (it.Bitmap && GetObject(it.Bitmap, sizeof bm, &bm)) {
        w = bm.bmWidth;
        h = std::max<int>(h, bm.bmHeight);
      }
      columns.back().Width = std::max(columns.back().Width, w + check);
    } else {
      // A tab splits the text into a label and an accelerator. They are measured apart because the
      // labels line up on the left and the accelerators on the right.
      const size_t tab = it.Text.find('\t');
      const std::string label = StripPrefix(it.Text.substr(0, tab));
      maxText = std::max<int>(maxText, TextExtent(dc, label).cx);
      if (tab != std::string::npos) maxAccel = std::max<int>(maxAccel, TextExtent(dc, it.Text.substr(tab + 1)).cx);
    }
    heights[i] = h;
  }
  // The other columns were closed when the next one began; the last one ends with the items.
  columns.back().Last = m->Items.size();
  // The widest label and the widest accelerator may belong to different items. With 80 and 40 the
  // text takes 80 + 40 + 16 = 136; without any accelerator it takes 80.
  lv->TextWidth = maxText + (maxAccel ? maxAccel + 16 : 0);
  // With a margin of 19 and text of 136 this gives 19 + 136 + 19 = 174, the least width of every
  // column. An owner-drawn or bitmap item can widen its own column beyond that.
  const int textColumn = check + lv->TextWidth + check;  // the right margin holds sub-menu arrows
  int x = 0, totalHeight = 0;
  // Columns go left to right, each starting again at y = 0. The menu is as wide as their sum and
  // as high as the tallest.
  for (TColumn& c : columns) {
    const int width = std::max(c.Width, textColumn);
    int y = 0;
    for (size_t i = c.First; i < c.Last; ++i) {
      lv->Rects[i] = RECT{x, y, x + width, y + heights[i]};
      y += heights[i];
    }
    totalHeight = std::max(totalHeight, y);
    x += width;
  }
  // Every column as tall as the tallest, so separators of columns line up.
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  // The minimum keeps a menu without items from getting a client area of zero height.
  return SIZE{std::max(x, 20), std::max(totalHeight, 4)};
}

// The arrow of an item with a sub-menu, in the item's text colour, in the
// right margin.
void DrawSubMenuArrow(TLevel* lv, HDC dc, const RECT& r, COLORREF text) {
  const int side = GetSystemMetrics(SM_CXMENUCHECK);
  // Centres the arrow in the right margin: with a margin of 19 and an arrow of 13 it starts 19 - 3
  // = 16 pixels left of the item's right edge.
  RECT arrow{r.right - lv->CheckWidth + (lv->CheckWidth - side) / 2, r.top + (r.bottom - r.top - side) / 2, 0, 0};
  arrow.right = arrow.left + side;
  arrow.bottom = arrow.top + side;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, mask);
  RECT cell{0, 0, side, side};
  DrawFrameControl(mem, &cell, DFC_MENU, DFCS_MENUARROW);
  // A one-bit source takes the target's text colour for its 0 bits and the background colour for
  // its 1 bits. Black and white are needed here for the raster operation to see a pure mask: black
  // lets the brush through, white keeps what is there. The DC is left with these colours.
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(text);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  BitBlt(dc, arrow.left, arrow.top, side, side, mem, 0, 0, 0x00B8074A);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  // The mask has to be deselected before it is deleted, since GDI does not delete a bitmap that is
  // selected into a DC.
  SelectObject(mem, old);
  DeleteObject(mask);
  DeleteDC(mem);
}

void DrawItem(TTracking* t, TLevel* lv, HDC dc, int i) {
  TMenu* m = MenuOf(lv->Menu);
  // Both sizes are checked, because the menu may have gained or lost items since it was measured.
  if (!m || i < 0 || i >= int(m->Items.size()) || size_t(i) >= lv->Rects.size()) return;
  // A copy: the owner told to draw may destroy the menu.
  const TItem it = m->Items[size_t(i)];
  RECT r = lv->Rects[size_t(i)];
  // The mouse can put Sel on a separator; this keeps it from being painted as highlighted.
  const bool selected = i == lv->Sel && Selectable(it);
  if (it.Type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = it.Id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (Enabled(it) ? 0 : ODS_GRAYED | ODS_DISABLED) |
                    ((it.State & MFS_CHECKED) ? ODS_CHECKED : 0) | ((it.State & MFS_DEFAULT) ? ODS_DEFAULT : 0);
    dis.hwndItem = reinterpret_cast<HWND>(lv->Menu);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = it.Data;
    // Restoring to this saved state undoes whatever the owner selected or set in the DC, including
    // any SaveDC it left unmatched.
    const int saved = SaveDC(dc);
    if (IsWindow(t->Owner)) SendMessageA(t->Owner, WM_DRAWITEM, 0, LPARAM(&dis));
    RestoreDC(dc, saved);
    // As the system does, the arrow of a sub-menu is drawn over what the
    // owner drew.
    if (it.Sub) DrawSubMenuArrow(lv, dc, r, GetSysColor(Enabled(it) ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    return;
  }
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (it.Type & MFT_SEPARATOR) {
    // A strip two pixels high in the middle of the row: for a row from 0 to 8 it runs from 3 to 5.
    RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  // Gray wins over the highlight colour, so a selected but disabled item still reads as disabled.
  const COLORREF text = GetSysColor(!Enabled(it) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  SetTextColor(dc, text);
  if (it.State & MFS_CHECKED) {
    RECT box{r.left, r.top, r.left + lv->CheckWidth, r.bottom};
    HDC mem = CreateCompatibleDC(dc);
    const int side = GetSystemMetrics(SM_CXMENUCHECK);
    HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mem, mask);
    RECT cell{0, 0, side, side};
    DrawFrameControl(mem, &cell, DFC_MENU, (it.Type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    // The glyph is black on white: paint the text colour through it.
    const int x = box.left + (box.right - box.left - side) / 2, y = box.top + (box.bottom - box.top - side) / 2;
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(text);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    BitBlt(dc, x, y, side, side, mem, 0, 0, 0x00B8074A);  // PSDPxax: brush where the mask is black
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SelectObject(mem, old);
    DeleteObject(mask);
    DeleteDC(mem);
    // The blit above needed black text; the label below needs the item's colour again.
    SetTextColor(dc, text);
  }
  // Leaves both margins out, so neither label nor accelerator runs into the check mark or the
  // arrow.
  RECT tr{r.left + lv->CheckWidth, r.top, r.right - lv->CheckWidth, r.bottom};
  if (it.Type & MFT_BITMAP) {
    BITMAP bm;
    if (it.Bitmap && GetObject(it.Bitmap, sizeof bm, &bm)) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, it.Bitmap);
      BitBlt(dc, tr.left, tr.top + (tr.bottom - tr.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  } else {
    const size_t tab = it.Text.find('\t');
    const std::string label = it.Text.substr(0, tab);
    DrawText(dc, label.c_str(), int(label.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (tab != std::string::npos) {
      const std::string accel = it.Text.substr(tab + 1);
      // Drawn into the same rectangle as the label, but to the right. DT_NOPREFIX makes an
      // ampersand in the accelerator show as itself instead of underlining the next character.
      DrawText(dc, accel.c_str(), int(accel.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
  }
  if (it.Sub) DrawSubMenuArrow(lv, dc, r, text);
}

// Searches the outer trackings as well, because their menu windows stay on the screen and must
// paint while a nested menu runs. A window finds no level while it is being created or destroyed,
// as Wnd is not set then.
TLevel* LevelOfWindow(HWND h) {
  for (TTracking* t = gTracking; t; t = t->Outer)
    for (auto& lv : t->Levels)
      if (lv->Wnd == h) return lv.get();
  return nullptr;
}

TTracking* TrackingOfWindow(HWND h) {
  for (TTracking* t = gTracking; t; t = t->Outer)
    for (auto& lv : t->Levels)
      if (lv->Wnd == h) return t;
  return nullptr;
}

// The background is filled before the lookup, so a window without a level still paints as a blank
// menu.
void PaintLevel(HWND h, HDC dc) {
  TLevel* lv = LevelOfWindow(h);
  TTracking* t = TrackingOfWindow(h);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
  if (!lv || !t) return;
  const int saved = SaveDC(dc);
  SelectObject(dc, t->Font);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < int(lv->Rects.size()); ++i) DrawItem(t, lv, dc, i);
  RestoreDC(dc, saved);
}

LRESULT MenuWindowProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      // Clicking a menu must not take the activation away from the owner's window.
      return MA_NOACTIVATE;
    case WM_ERASEBKGND: {
      RECT c;
      GetClientRect(h, &c);
      FillRect(reinterpret_cast<HDC>(wParam), &c, GetSysColorBrush(COLOR_MENU));
      // Nonzero tells the system that the background is done.
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintLevel(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintLevel(h, reinterpret_cast<HDC>(wParam));
      return 0;
    case MN_GETHMENU: {
      TLevel* lv = LevelOfWindow(h);
      return lv ? LRESULT(lv->Menu) : 0;
    }
    case WM_GETFONT: {
      TTracking* t = TrackingOfWindow(h);
      return t ? LRESULT(t->Font) : 0;
    }
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

// Out-of-range indices, -1 included, are ignored, so Select can pass the old and the new selection
// alike. No erase is asked for, since PaintLevel fills the background itself.
void RedrawItem(TLevel* lv, int i) {
  if (i < 0 || i >= int(lv->Rects.size()) || !IsWindow(lv->Wnd)) return;
  InvalidateRect(lv->Wnd, &lv->Rects[size_t(i)], FALSE);
}

// Moves the highlight of one level and reports it to the owner. Selecting the same item again does
// nothing, so repeated mouse moves over it send no further WM_MENUSELECT. An index of -1 clears
// the highlight without a message.
void Select(TTracking* t, size_t level, int i) {
  TLevel* lv = t->Levels[level].get();
  if (lv->Sel == i) return;
  RedrawItem(lv, lv->Sel);
  lv->Sel = i;
  RedrawItem(lv, i);
  TMenu* m = MenuOf(lv->Menu);
  if (m && i >= 0 && i < int(m->Items.size())) {
    const TItem& it = m->Items[size_t(i)];
    UINT flags = it.Type | (it.State & ~MFS_HILITE) | MF_HILITE | (it.Sub ? MF_POPUP : 0) | (t->System ? MF_SYSMENU : 0);
    // WM_MENUSELECT names an item with a sub-menu by its position and a command by its id. The
    // third item, if it opens a sub-menu, is reported as 2 together with MF_POPUP.
    const WORD id = it.Sub ? WORD(i) : WORD(it.Id);
    Notify(t, WM_MENUSELECT, MAKEWPARAM(id, WORD(flags)), LPARAM(lv->Menu));
  }
}

// Closes the levels from `level` inwards, deepest first, so a sub-menu goes before its parent. 0
// closes all; a level beyond the deepest does nothing.
void CloseFrom(TTracking* t, size_t level) {
  while (t->Levels.size() > level) {
    TLevel* lv = t->Levels.back().get();
    HWND w = lv->Wnd;
    HMENU menu = lv->Menu;
    // Cleared before the window is destroyed, so messages arriving during its destruction no
    // longer find this level.
    lv->Wnd = nullptr;
    if (IsWindow(w)) DestroyWindow(w);
    Notify(t, WM_UNINITMENUPOPUP, WPARAM(menu), 0);
    t->Levels.pop_back();
  }
}

// Shows a level at a screen point, kept on the screen; `exclude` is the
// item it comes from, which it should not cover.
bool OpenLevel(TTracking* t, HMENU menu, POINT at, UINT flags, const RECT* exclude) {
  if (!MenuOf(menu)) return false;
  // The position of the item this menu opens from: the bar's selected item for a drop-down, the
  // deepest level's selection for a sub-menu, 0 for a menu opened on its own.
  const int from = t->Levels.empty() ? (t->Bar ? t->BarSel : 0) : t->Levels.back()->Sel;
  const bool systemMenu = t->System && t->Levels.empty();
  // Must come before Measure: owners fill or update the menu in this handler, and the window is
  // sized from what they leave.
  Notify(t, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(WORD(from), systemMenu ? TRUE : FALSE));
  if (t->Bar && t->Levels.empty()) {
    // The owner may have refilled the bar as the drop-down opens.
    TItem* selected = ItemAt(t->Bar, t->BarSel);
    if (selected && !(selected->State & MFS_HILITE)) {
      selected->State |= MFS_HILITE;
      RedrawMenuBar(t->Owner);
    }
  }
  auto lv = std::make_unique<TLevel>();
  lv->Menu = menu;
  const SIZE size = Measure(t, lv.get());
  RECT frame{0, 0, size.cx, size.cy};
  const DWORD style = WS_POPUP;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_DLGMODALFRAME;
  // Grows the measured client size to the full window size, frame included; alignment and screen
  // limits below work on the full size.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // A caller's point far off the screen is brought near it first: the
  // sums below stay within int (the window is put on the screen anyway).
  constexpr int kFar = 1 << 29;
  int x = std::clamp<int>(at.x, -kFar, kFar), y = std::clamp<int>(at.y, -kFar, kFar);
  // With a width of 200 and x = 500, centring starts the menu at 400 and right alignment at 300.
  if (flags & TPM_CENTERALIGN) x -= w / 2;
  else if (flags & TPM_RIGHTALIGN) x -= w;
  if (flags & TPM_VCENTERALIGN) y -= h / 2;
  else if (flags & TPM_BOTTOMALIGN) y -= h;
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  const bool fromBar = t->Bar && t->Levels.empty();
  // Past the right edge, a sub-menu flips to the left side of its parent item, while others slide
  // left until they fit. On a screen 1000 wide, a sub-menu 200 wide whose parent item starts at
  // 700 goes to 500; a drop-down goes to 800.
  if (x + w > screenW) x = exclude && !fromBar ? exclude->left - w : screenW - w;
  // A sub-menu that would run off the bottom is moved up until it ends level with its parent item:
  // an item bottom of 700 and a height of 200 give y = 500.
  if (y + h > screenH) {
    // A drop-down that does not fit below its bar item opens above it.
    if (exclude) y = std::max<int>(0, fromBar ? exclude->top - h : exclude->bottom - h);
    else y = screenH - h;
  }
  // Done last, so that a menu larger than the screen keeps its top left corner visible.
  x = std::max(0, x);
  y = std::max(0, y);
  // Stays valid after the move below, since only the unique_ptr moves and not the level it owns.
  TLevel* raw = lv.get();
  t->Levels.push_back(std::move(lv));
  raw->Wnd = CreateWindowExA(exStyle, WC_MENU, "", style, x, y, w, h, t->Owner, nullptr, nullptr, nullptr);
  if (!raw->Wnd) {
    t->Levels.pop_back();
    return false;
  }
  // Shown without activation, so the owner's window stays the active one while the menu is up.
  SetWindowPos(raw->Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return true;
}

// May land on a grayed item. In a menu of nothing but separators, nothing is selected.
void SelectFirst(TTracking* t, size_t level) {
  TMenu* m = MenuOf(t->Levels[level]->Menu);
  for (size_t k = 0; m && k < m->Items.size(); ++k)
    if (Selectable(m->Items[k])) {
      Select(t, level, int(k));
      return;
    }
}

void OpenSub(TTracking* t, size_t level, bool selectFirst) {
  TLevel* lv = t->Levels[level].get();
  const TItem* found = ItemAt(lv->Menu, lv->Sel);
  if (!found || size_t(lv->Sel) >= lv->Rects.size()) return;
  // A copy, because CloseFrom and OpenLevel send messages in which the owner may change the items.
  const TItem it = *found;
  if (!it.Sub || !Enabled(it)) return;
  // That sub-menu is already open: leaving it alone avoids closing and reopening it on each mouse
  // move.
  if (t->Levels.size() > level + 1 && t->Levels[level + 1]->Menu == it.Sub) return;
  // Closes a sub-menu opened from another item of this level. `lv` stays valid, as this level
  // itself is kept.
  CloseFrom(t, level + 1);
  RECT r = lv->Rects[size_t(lv->Sel)];
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ClientToScreen(lv->Wnd, &tl);
  ClientToScreen(lv->Wnd, &br);
  // Passed on as the rectangle to keep clear, so OpenLevel can flip the sub-menu to the other side
  // of the item.
  const RECT screenItem{tl.x, tl.y, br.x, br.y};
  if (OpenLevel(t, it.Sub, POINT{br.x, tl.y - 3}, 0, &screenItem) && selectFirst) SelectFirst(t, level + 1);
}

// Only records the choice and ends the loop; the command is posted by Track or TrackMenuBar once
// the menus are closed. On a grayed item or a separator nothing happens and the menu stays open.
void Choose(TTracking* t, const TItem& it) {
  if (!Enabled(it) || !Selectable(it)) return;
  t->Chosen = true;
  t->ChosenId = it.Id;
  t->Done = true;
}

// --- the menu bar while it is tracked -----------------------------------------------

TMenu* BarMenu(TTracking* t) { return t->Bar ? MenuOf(t->Bar) : nullptr; }

// The bar's item rectangles in screen coordinates.
std::vector<RECT> BarRects(TTracking* t) {
  // The rectangles come relative to the window's top left corner, not to its client area, so the
  // window's position is all that has to be added.
  std::vector<RECT> rects = MenuBarItemRects(t->Owner);
  RECT wr;
  GetWindowRect(t->Owner, &wr);
  for (RECT& r : rects) OffsetRect(&r, wr.left, wr.top);
  return rects;
}

// The bar item under a screen point, -1 for none; `onBar` tells whether
// the point is on the bar at all.
int BarHitTest(TTracking* t, POINT screen, bool* onBar) {
  *onBar = false;
  if (!t->Bar) return -1;
  RECT bar = MenuBarRect(t->Owner);
  RECT wr;
  GetWindowRect(t->Owner, &wr);
  OffsetRect(&bar, wr.left, wr.top);
  if (!RectHas(bar, screen)) return -1;
  *onBar = true;
  const std::vector<RECT> rects = BarRects(t);
  for (size_t i = 0; i < rects.size(); ++i)
    if (RectHas(rects[i], screen)) return int(i);
  return -1;
}

// The highlight is cleared on all items first, so at most one bar item carries it even if the
// owner set it on others. An index out of range selects nothing, which is how TrackMenuBar clears
// the bar at the end.
void SelectBar(TTracking* t, int i) {
  TMenu* m = BarMenu(t);
  if (!m || t->BarSel == i) return;
  for (TItem& it : m->Items) it.State &= ~MFS_HILITE;
  t->BarSel = i >= 0 && i < int(m->Items.size()) ? i : -1;
  if (t->BarSel >= 0) {
    TItem& it = m->Items[size_t(t->BarSel)];
    it.State |= MFS_HILITE;
    const UINT flags = it.Type | (it.State & ~MFS_HILITE) | MF_HILITE | (it.Sub ? MF_POPUP : 0);
    RedrawMenuBar(t->Owner);
    Notify(t, WM_MENUSELECT, MAKEWPARAM(it.Sub ? WORD(t->BarSel) : WORD(it.Id), WORD(flags)), LPARAM(t->Bar));
  } else {
    RedrawMenuBar(t->Owner);
  }
}

// Opens the drop-down of the selected bar item below it.
void OpenBarItem(TTracking* t, bool selectFirst) {
  const TItem* found = ItemAt(t->Bar, t->BarSel);
  if (!found) return;
  const TItem it = *found;
  if (!t->Levels.empty() && t->Levels.front()->Menu == it.Sub) return;
  // Comes before the test for a sub-menu, so moving to a grayed item or one without a drop-down
  // still closes the previous drop-down.
  CloseFrom(t, 0);
  if (!it.Sub || !Enabled(it)) return;
  const std::vector<RECT> rects = BarRects(t);
  // The owner may have changed the bar, so the rectangles can be fewer than the selected position
  // needs.
  if (size_t(t->BarSel) >= rects.size()) return;
  const RECT r = rects[size_t(t->BarSel)];
  if (OpenLevel(t, it.Sub, POINT{r.left, r.bottom}, TPM_LEFTALIGN, &r) && selectFirst) SelectFirst(t, 0);
}

// Moves along the bar, opening the new item's drop-down when one was open.
void StepBar(TTracking* t, int step) {
  TMenu* m = BarMenu(t);
  if (!m || m->Items.empty()) return;
  // Noted now, because CloseFrom below empties Levels.
  const bool open = !t->Levels.empty();
  const int n = int(m->Items.size());
  int i = t->BarSel;
  for (int k = 0; k < n; ++k) {
    // Adding n keeps the sum from going negative: with 4 items, one step left from 0 gives (0 - 1
    // + 4) % 4 = 3. Without a selection the search starts at item 0 in either direction. The loop
    // tries at most n items, so a bar of separators cannot hold it.
    i = i < 0 ? 0 : (i + step + n) % n;
    if (Selectable(m->Items[size_t(i)])) break;
  }
  CloseFrom(t, 0);
  SelectBar(t, i);
  if (open) OpenBarItem(t, true);
}

// The bar item whose mnemonic was typed: its drop-down opens, or an item
// without one is chosen. Others ask the owner (WM_MENUCHAR).
void BarMnemonic(TTracking* t, char ch) {
  TMenu* m = BarMenu(t);
  if (!m) return;
  char key = ch;
  CharUpperBuffA(&key, 1);
  int found = -1;
  // The first match wins; unlike in a pop-up, repeated mnemonics on a bar are not cycled through.
  for (size_t i = 0; i < m->Items.size() && found < 0; ++i)
    if (Selectable(m->Items[i]) && MnemonicOf(m->Items[i].Text) == key) found = int(i);
  if (found < 0) {
    const LRESULT r = IsWindow(t->Owner) ? SendMessageA(t->Owner, WM_MENUCHAR, MAKEWPARAM(BYTE(ch), 0), LPARAM(t->Bar)) : 0;
    // The owner's answer holds the action in the high word and an item position in the low word.
    // Execute and select are treated alike here; after close or any other action `found` stays -1
    // and the bar's selection is left as it was.
    const WORD action = HIWORD(uintptr_t(r));
    if (action == MNC_CLOSE) t->Done = true;
    if ((action == MNC_EXECUTE || action == MNC_SELECT) && LOWORD(uintptr_t(r)) < m->Items.size()) found = LOWORD(uintptr_t(r));
    if (found < 0) return;
  }
  SelectBar(t, found);
  const TItem& it = m->Items[size_t(found)];
  if (it.Sub) OpenBarItem(t, true);
  else Choose(t, it);
}

// The level and item under a screen point, if any.
bool HitTest(TTracking* t, POINT screen, size_t* level, int* item) {
  // Goes from the deepest level outwards, because a sub-menu can overlap its parent and lies on
  // top of it. A point on a menu's frame still counts as a hit, with item -1, so a click there
  // does not close the menu.
  for (size_t k = t->Levels.size(); k-- > 0;) {
    TLevel* lv = t->Levels[k].get();
    RECT wr;
    GetWindowRect(lv->Wnd, &wr);
    if (!RectHas(wr, screen)) continue;
    *level = k;
    POINT p = screen;
    ScreenToClient(lv->Wnd, &p);
    *item = -1;
    for (size_t i = 0; i < lv->Rects.size(); ++i)
      if (RectHas(lv->Rects[i], p)) *item = int(i);
    return true;
  }
  return false;
}

void MoveSelection(TTracking* t, int step) {
  // Needs at least one open level; OnKey sends keys elsewhere when there is none.
  const size_t level = t->Levels.size() - 1;
  TLevel* lv = t->Levels[level].get();
  TMenu* m = MenuOf(lv->Menu);
  if (!m || m->Items.empty()) return;
  const int n = int(m->Items.size());
  int i = lv->Sel;
  for (int k = 0; k < n; ++k) {
    // With 5 items, one step up from 0 gives (0 - 1 + 5) % 5 = 4. Without a selection, Down starts
    // at the first item and Up at the last.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (Selectable(m->Items[size_t(i)])) {
      Select(t, level, i);
      return;
    }
  }
}

// Handles a typed character in the deepest level. A single match is carried out at once, several
// matches only move the highlight, and with no match the owner is asked.
void Mnemonic(TTracking* t, char ch) {
  if (t->Levels.empty()) {
    BarMnemonic(t, ch);
    return;
  }
  const size_t level = t->Levels.size() - 1;
  TLevel* lv = t->Levels[level].get();
  TMenu* m = MenuOf(lv->Menu);
  if (!m) return;
  char key = ch;
  CharUpperBuffA(&key, 1);
  std::vector<int> matches;
  for (size_t i = 0; i < m->Items.size(); ++i)
    if (Selectable(m->Items[i]) && MnemonicOf(m->Items[i].Text) == key) matches.push_back(int(i));
  if (matches.size() == 1) {
    Select(t, level, matches[0]);
    const TItem& it = m->Items[size_t(matches[0])];
    if (it.Sub)
      OpenSub(t, level, true);
    else
      Choose(t, it);
    return;
  }
  if (matches.size() > 1) {
    // The matches are in ascending order, so this finds the next one after the selection and wraps
    // at the end: for matches 1, 4, 6, a selection of 4 moves to 6, and 6 moves to 1. With no
    // selection (-1) it is 1.
    auto next = std::upper_bound(matches.begin(), matches.end(), lv->Sel);
    Select(t, level, next == matches.end() ? matches[0] : *next);
    return;
  }
  // MF_POPUP in the high word tells the owner that a pop-up asks; BarMnemonic sends 0 there.
  const LRESULT r = IsWindow(t->Owner) ? SendMessageA(t->Owner, WM_MENUCHAR, MAKEWPARAM(BYTE(ch), MF_POPUP), LPARAM(lv->Menu)) : 0;
  switch (HIWORD(uintptr_t(r))) {
    case MNC_CLOSE: t->Done = true; break;
    case MNC_SELECT: Select(t, level, LOWORD(uintptr_t(r))); break;
    case MNC_EXECUTE:
      if (LOWORD(uintptr_t(r)) < m->Items.size()) {
        Select(t, level, LOWORD(uintptr_t(r)));
        if (m->Items[LOWORD(uintptr_t(r))].Sub) OpenSub(t, level, true);
        else Choose(t, m->Items[LOWORD(uintptr_t(r))]);
      }
      break;
    default: break;
  }
}

// Keys while the bar is selected and no drop-down is open.
void OnBarKey(TTracking* t, WPARAM vk) {
  TMenu* m = BarMenu(t);
  switch (vk) {
    case VK_LEFT: StepBar(t, -1); break;
    case VK_RIGHT: StepBar(t, 1); break;
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
      // Up, Down and Return all open the drop-down of the selected item; an item without one
      // reacts to Return only.
      if (m && t->BarSel >= 0 && t->BarSel < int(m->Items.size())) {
        const TItem& it = m->Items[size_t(t->BarSel)];
        if (it.Sub) OpenBarItem(t, true);
        else if (vk == VK_RETURN) Choose(t, it);
      }
      break;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
      t->Done = true;
      break;
    default:
      break;
  }
}

void OnKey(TTracking* t, WPARAM vk) {
  if (t->Levels.empty()) {
    OnBarKey(t, vk);
    return;
  }
  const size_t level = t->Levels.size() - 1;
  TLevel* lv = t->Levels[level].get();
  const bool selectedHasSub = HasSub(lv->Menu, lv->Sel);
  switch (vk) {
    case VK_UP: MoveSelection(t, -1); break;
    case VK_DOWN: MoveSelection(t, 1); break;
    case VK_RIGHT:
      // Past the last sub-menu, Right goes on to the next bar item.
      if (t->Bar && !selectedHasSub) StepBar(t, 1);
      else OpenSub(t, level, true);
      break;
    // Closes the deepest sub-menu, which returns to its parent. From a bar's drop-down it moves to
    // the previous bar item; in the first level of a plain pop-up it does nothing.
    case VK_LEFT:
      if (level > 0) CloseFrom(t, level);
      else if (t->Bar) StepBar(t, -1);
      break;
    case VK_ESCAPE:
      // From a bar's drop-down, Escape goes back to the bar itself.
      if (level > 0 || t->Bar) CloseFrom(t, level);
      else t->Done = true;
      break;
    case VK_RETURN:
      if (const TItem* it = ItemAt(lv->Menu, lv->Sel)) {
        if (it->Sub) OpenSub(t, level, true);
        else Choose(t, *it);
      } else {
        // Return without a selection closes the menu with nothing chosen.
        t->Done = true;
      }
      break;
    case VK_MENU:
    case VK_F10:
      t->Done = true;
      break;
    default:
      break;
  }
}

// A click outside every level closes the menu and goes on to the window
// under the pointer, as if the menu had not been there.
void PassOnClick(const MSG& m, POINT screen) {
  HWND target = WindowFromPoint(screen);
  if (!target) return;
  // The target says which part of it was hit, which decides between a client and a non-client
  // message; the two differ in message number, coordinates and wParam.
  const LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(WORD(screen.x), WORD(screen.y)));
  if (hit == HTCLIENT) {
    POINT p = screen;
    ScreenToClient(target, &p);
    // Posted rather than sent: Done is already set, so the menu loop ends before the message is
    // fetched, and the target handles it with the menu gone.
    PostMessageA(target, m.message, m.wParam, MAKELPARAM(WORD(p.x), WORD(p.y)));
  } else {
    // The button messages have the same order in both ranges, so a shift maps one to the other:
    // WM_RBUTTONDOWN is 0x204 - 0x201 + 0xA1 = 0xA4, WM_NCRBUTTONDOWN. Non-client messages take
    // the hit code in wParam and screen coordinates.
    PostMessageA(target, m.message - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN, WPARAM(hit),
                 MAKELPARAM(WORD(screen.x), WORD(screen.y)));
  }
}

// The mouse over the bar: moving switches the open drop-down, pressing
// opens one (or closes the one of the item pressed), releasing over an
// item without a drop-down chooses it.
void OnBarMouse(TTracking* t, const MSG& m, int item) {
  TMenu* bar = BarMenu(t);
  if (!bar) return;
  const bool open = !t->Levels.empty();
  switch (m.message) {
    case WM_MOUSEMOVE:
      // Off the items (-1) the current selection and its drop-down stay as they are.
      if (item >= 0 && item != t->BarSel) {
        CloseFrom(t, 0);
        SelectBar(t, item);
        if (open || t->ByMouse) OpenBarItem(t, false);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (item < 0) {
        t->Done = true;
      } else if (item == t->BarSel && open) {
        t->Done = true;
      } else {
        // From now on hovering over another item opens its drop-down, even when none is open at
        // that moment.
        t->ByMouse = true;
        CloseFrom(t, 0);
        SelectBar(t, item);
        OpenBarItem(t, false);
      }
      break;
    case WM_LBUTTONUP:
      if (const TItem* it = item == t->BarSel ? ItemAt(t->Bar, item) : nullptr) {
        if (!it->Sub) Choose(t, *it);
      }
      break;
    default:
      break;
  }
}

void OnMouse(TTracking* t, const MSG& m) {
  POINT screen{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  // With the mouse captured, one window gets the messages for all levels and the bar, with
  // coordinates relative to itself. Screen coordinates make them comparable with each level.
  if (m.hwnd) ClientToScreen(m.hwnd, &screen);
  size_t level = 0;
  int item = -1;
  const bool over = HitTest(t, screen, &level, &item);
  const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK;
  if (!over && t->System && press && RectHas(t->Icon, screen)) {
    // The caption icon again: a double click closes the window, a slower
    // click just closes the menu.
    if (UINT(m.time - t->StartTime) <= GetDoubleClickTime()) {
      TMenu* menu = t->Levels.empty() ? nullptr : MenuOf(t->Levels.front()->Menu);
      for (size_t i = 0; menu && i < menu->Items.size(); ++i)
        if (menu->Items[i].Id == SC_CLOSE) Choose(t, menu->Items[i]);
    }
    t->Done = true;
    return;
  }
  // Levels are tested first, so a drop-down that covers part of the bar gets the mouse there. On
  // the bar itself OnBarMouse takes over completely, and right clicks do nothing.
  if (!over && t->Bar) {
    bool onBar = false;
    const int barItem = BarHitTest(t, screen, &onBar);
    if (onBar) {
      OnBarMouse(t, m, barItem);
      return;
    }
  }
  const bool rightOk = (t->Flags & TPM_RIGHTBUTTON) != 0;
  switch (m.message) {
    case WM_MOUSEMOVE:
      if (over) {
        // In the call below, returning to the item whose sub-menu is open keeps that sub-menu
        // (level + 1) and closes only what was opened from it (level + 2 on). With levels 0, 1 and
        // 2 open and the pointer on the selected item of level 0, only level 2 closes.
        if (item >= 0) {
          // Moving to another item closes the sub-menus opened from this level.
          CloseFrom(t, t->Levels[level]->Sel == item ? level + 2 : level + 1);
          Select(t, level, item);
          if (HasSub(t->Levels[level]->Menu, item)) OpenSub(t, level, false);
        }
      } else if (!t->Levels.empty()) {
        // Once the pointer leaves the menus the deepest highlight goes, unless its item has a
        // sub-menu.
        TLevel* deepest = t->Levels.back().get();
        if (deepest->Sel >= 0 && !HasSub(deepest->Menu, deepest->Sel)) Select(t, t->Levels.size() - 1, -1);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      if (!over) {
        t->Done = true;
        // A double click is handed on as a plain press, since to the window below it is the first
        // click.
        const UINT down = m.message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : m.message == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN : m.message;
        MSG copy = m;
        copy.message = down;
        PassOnClick(copy, screen);
      } else if (item >= 0) {
        Select(t, level, item);
        if (HasSub(t->Levels[level]->Menu, item)) OpenSub(t, level, false);
      }
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // Right releases choose an item only if the caller asked for it with TPM_RIGHTBUTTON;
      // otherwise they are ignored.
      if (m.message == WM_RBUTTONUP && !rightOk) break;
      if (const TItem* it = over ? ItemAt(t->Levels[level]->Menu, item) : nullptr) {
        if (!it->Sub) Choose(t, *it);
      }
      break;
    default:
      break;
  }
}

// The menu loop: mouse and keys go to the menu until it is done; other
// messages are dispatched as usual. `capture` holds the mouse meanwhile.
// A WM_QUIT ends the loop and is posted again.
void RunLoop(TTracking& t, HWND capture) {
  SetCapture(capture);
  bool quit = false;
  int quitCode = 0;
  // A bar can be tracked with no drop-down open, so there the owner's window decides whether to go
  // on. A pop-up menu lasts as long as its first window.
  auto running = [&] {
    if (t.Done) return false;
    if (t.Bar) return IsWindow(t.Owner) != FALSE;
    return !t.Levels.empty() && IsWindow(t.Levels.front()->Wnd);
  };
  while (running()) {
    MSG m;
    // Looks without removing, so an empty queue is noticed before GetMessageA blocks, and the
    // owner gets its WM_ENTERIDLE.
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (IsWindow(t.Owner) && !(t.Flags & TPM_NONOTIFY))
        SendMessageA(t.Owner, WM_ENTERIDLE, MSGF_MENU, LPARAM(t.Levels.empty() ? nullptr : t.Levels.back()->Wnd));
      // The idle handler may have ended the menu; waiting for another message would leave it on
      // the screen until one came.
      if (t.Done) break;
    }
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      quit = true;
      quitCode = int(m.wParam);
      break;
    }
    // A handler may have taken or released the capture. Without it, clicks outside the menu would
    // no longer arrive here to close it.
    if (GetCapture() != capture && IsWindow(capture)) SetCapture(capture);
    // The wheel is left out and dispatched as usual; its coordinates are relative to the screen,
    // while OnMouse expects client ones.
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL) {
      OnMouse(&t, m);
      continue;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      // Alt held down since it opened the menu repeats: that is no new press.
      if ((m.wParam == VK_MENU || m.wParam == VK_F10) && (m.lParam & KF_REPEAT_BIT)) continue;
      OnKey(&t, m.wParam);
      // Turns letter keys into the WM_CHAR or WM_SYSCHAR from which mnemonics are matched.
      TranslateMessage(&m);
      continue;
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      // Leaves out the space and the control characters produced by Return, Escape and Tab.
      if (m.wParam > ' ') Mnemonic(&t, char(m.wParam));
      continue;
    }
    // Dropped, because the focus window did not see the matching key press either.
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) continue;
    DispatchMessageA(&m);
  }
  CloseFrom(&t, 0);
  // The capture is given up only if it is still the menu's or its window is gone with the menus; a
  // capture set by another live window is left alone.
  if (GetCapture() == capture || !IsWindow(GetCapture())) ReleaseCapture();
  // Posted last, so that the program's own message loop receives the quit after the menus are
  // closed.
  if (quit) PostQuitMessage(quitCode);
}

// Runs a pop-up menu to its end. Without TPM_RETURNCMD the result is TRUE even if the user
// cancels, and the command arrives by message; with it the result is the chosen id, or 0, and no
// command is posted. A non-null `systemIcon` is what makes it a window menu.
BOOL Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, const RECT* systemIcon = nullptr) {
  if (!MenuOf(menu) || !IsWindow(owner)) return FALSE;
  // A second menu while one is tracked needs TPM_RECURSE; it then runs inside the first one's
  // loop.
  if (gTracking && !(flags & TPM_RECURSE)) return FALSE;
  TTracking t;
  t.Owner = owner;
  t.Flags = flags;
  t.Font = MenuFont();
  t.System = systemIcon != nullptr;
  if (systemIcon) t.Icon = *systemIcon;
  t.StartTime = GetMessageTime();
  const TTrackingScope scope(t);
  Notify(&t, WM_ENTERMENULOOP, t.System ? FALSE : TRUE, 0);
  Notify(&t, WM_INITMENU, WPARAM(menu), 0);
  if (!OpenLevel(&t, menu, POINT{x, y}, flags, exclude)) {
    // The owner has been told that the loop began, so it must be told of its end on this path too.
    gTracking = t.Outer;
    Notify(&t, WM_EXITMENULOOP, TRUE, 0);
    return FALSE;
  }
  RunLoop(t, t.Levels.front()->Wnd);
  // Stepped back before the last notifications, so a handler that opens another menu is not
  // refused because of this one.
  gTracking = t.Outer;
  // Flags of 0xFFFF with a null menu tell the owner that the menu has closed, so it can clear its
  // status text.
  Notify(&t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Notify(&t, WM_EXITMENULOOP, t.System ? FALSE : TRUE, 0);
  if (flags & TPM_RETURNCMD) return t.Chosen ? BOOL(t.ChosenId) : 0;
  if (t.Chosen && IsWindow(owner)) {
    if (t.System) PostMessageA(owner, WM_SYSCOMMAND, t.ChosenId, MAKELPARAM(WORD(x), WORD(y)));
    else PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(t.ChosenId), 0), 0);
  }
  return TRUE;
}

// --- the window menu ------------------------------------------------------------------

std::unordered_map<uintptr_t, HMENU>& SystemMenus() {
  // Window menus by window handle. GetSystemMenu fills the table and drops the entries of windows
  // that no longer exist.
  static auto* table = new std::unordered_map<uintptr_t, HMENU>();
  return *table;
}

// The window menu's items for a window's styles: the sizing commands only
// for a window with a minimize or maximize box.
HMENU MakeSystemMenu(DWORD style) {
  HMENU m = CreatePopupMenu();
  // A window with neither box gets just Move, a separator and Close.
  const bool minMax = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  if (minMax) AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
  if (minMax) {
    AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  }
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  SetMenuDefaultItem(m, SC_CLOSE, FALSE);
  return m;
}

// Commands that cannot apply to the window as it is now are grayed; Close
// keeps what the program gave it unless the class has no close.
void UpdateSystemMenu(HWND hwnd, HMENU m) {
  const DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
  const bool minimized = (style & WS_MINIMIZE) != 0, maximized = (style & WS_MAXIMIZE) != 0;
  // An id that is not in the menu makes EnableMenuItem fail without any change, so commands left
  // out by MakeSystemMenu or removed by the program need no test here.
  auto enable = [&](UINT id, bool on) { EnableMenuItem(m, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  enable(SC_RESTORE, minimized || maximized);
  enable(SC_MOVE, !maximized);
  enable(SC_SIZE, (style & WS_THICKFRAME) && !minimized && !maximized);
  enable(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !minimized);
  enable(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !maximized);
  if (GetClassLongA(hwnd, GCL_STYLE) & CS_NOCLOSE) enable(SC_CLOSE, false);
}

// The item a bar tracking starts on, or -1 when there is nothing to do.
int BarStartItem(TTracking* t, WPARAM command, LPARAM lParam) {
  TMenu* m = BarMenu(t);
  if (!m) return -1;
  // The low four bits of a system command's wParam are used by the system itself and have to be
  // masked off before comparing.
  if ((command & 0xFFF0) == SC_MOUSEMENU) {
    bool onBar = false;
    return BarHitTest(t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &onBar);
  }
  for (size_t i = 0; i < m->Items.size(); ++i)
    if (Selectable(m->Items[i])) return int(i);
  return -1;
}

}  // namespace

namespace detail {

// The deepest menu window still alive; while a bar is tracked with no drop-down open, the owner.
// Null when no menu is up.
HWND MenuLoopWindow() {
  if (!gTracking) return nullptr;
  for (auto it = gTracking->Levels.rbegin(); it != gTracking->Levels.rend(); ++it)
    if (IsWindow((*it)->Wnd)) return (*it)->Wnd;
  return IsWindow(gTracking->Owner) ? gTracking->Owner : nullptr;
}
// The pointer is good until the menu is destroyed. Since message handlers can do that, look the
// handle up again after sending one. A null handle is not in the table and gives null.
TMenuRec* MenuOf(HMENU h) {
  auto it = Menus().Table.find(uintptr_t(h));
  return it == Menus().Table.end() ? nullptr : it->second.get();
}

// Clearing Valid makes the bar's Layout measure again. Raising Version lets a Layout that is under
// way see that its owner changed the menu while measuring, so it does not cache the outdated
// result. State changes need neither, as they do not affect an item's size.
void MenuChanged(HMENU h) {
  if (TMenuRec* m = MenuOf(h)) {
    m->Bar.Valid = false;
    ++m->Version;
  }
}

// Created on first use and shared from then on; callers select it but must not delete it. A later
// change of the system's menu font is not picked up.
HFONT MenuFont() {
  static HFONT font = [] {
    NONCLIENTMETRICSA ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    return CreateFontIndirect(&ncm.lfMenuFont);
  }();
  return font;
}

void TrackSystemMenu(HWND owner, POINT at, const RECT* icon) {
  HMENU m = GetSystemMenu(owner, FALSE);
  if (!m || gTracking) return;
  // Done before the menu is tracked, so the grayed items match the window's state at this moment.
  UpdateSystemMenu(owner, m);
  const RECT none{};
  // The address of an empty rectangle is passed when there is no icon, because Track takes a null
  // one to mean an ordinary pop-up.
  Track(m, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON, at.x, at.y, owner, nullptr, icon ? icon : &none);
}

void TrackMenuBar(HWND owner, WPARAM command, LPARAM lParam) {
  const HMENU bar = GetMenu(owner);
  if (!MenuOf(bar) || gTracking) return;
  const bool byMouse = (command & 0xFFF0) == SC_MOUSEMENU;
  // For a mouse command lParam holds the screen point; for a keyboard one it holds the typed
  // character, or 0 when the bar is merely activated.
  const char typed = byMouse ? 0 : char(lParam);
  TTracking t;
  t.Owner = owner;
  t.Font = MenuFont();
  t.Bar = bar;
  t.ByMouse = byMouse;
  const int start = typed ? -1 : BarStartItem(&t, command, lParam);
  // Returns before any notification is sent, so the owner does not see a loop begin that has
  // nothing to show.
  if (!typed && start < 0) return;
  const TTrackingScope scope(t);
  Notify(&t, WM_ENTERMENULOOP, FALSE, 0);
  Notify(&t, WM_INITMENU, WPARAM(bar), 0);
  if (typed) {
    BarMnemonic(&t, typed);
    if (t.BarSel < 0) t.Done = true;  // no item has that mnemonic
  } else {
    SelectBar(&t, start);
    // From the keyboard the first item is only highlighted, and its drop-down waits for a key.
    if (byMouse) OpenBarItem(&t, false);
  }
  // The mnemonic may already have chosen an item, and then there is nothing to loop for. The owner
  // holds the capture, since the bar is part of its window and there may be no menu window.
  if (!t.Done) RunLoop(t, owner);
  // Does nothing after RunLoop, which closes the levels itself; it is needed when the loop was
  // skipped.
  CloseFrom(&t, 0);
  SelectBar(&t, -1);
  gTracking = t.Outer;
  Notify(&t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Notify(&t, WM_EXITMENULOOP, FALSE, 0);
  if (t.Chosen && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(t.ChosenId), 0), 0);
}

// Must run before the first menu opens, since OpenLevel creates its windows from this class.
// CS_DBLCLKS is what makes them receive the double-click messages that OnMouse handles.
void RegisterMenuClass() {
  WNDCLASSEXA wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &MenuWindowProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_MENU;
  RegisterClassExA(&wc);
}
}  // namespace detail

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return MenuOf(menu) != nullptr; }

// Destroys the sub-menus too, so a program must not destroy them separately or share one between
// menus it frees apart. The record is erased before the recursion, so a menu reached again through
// its own sub-menus is simply not found.
BOOL DestroyMenu(HMENU menu) {
  TMenu* m = MenuOf(menu);
  if (!m) return FALSE;
  std::vector<HMENU> subs;
  for (const TItem& it : m->Items)
    if (it.Sub) subs.push_back(it.Sub);
  Menus().Table.erase(uintptr_t(menu));
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item) {
  TMenu* m = MenuOf(menu);
  if (!m) return FALSE;
  // The end is the default: it holds for position -1, for a position past the last item and for a
  // command id that is not found.
  size_t at = m->Items.size();
  if (flags & MF_BYPOSITION) {
    if (position != UINT(-1)) at = std::min<size_t>(position, m->Items.size());
  } else {
    HMENU owner = nullptr;
    int index = -1;
    if (Find(menu, position, false, &owner, &index)) {
      // The id lies in a sub-menu, so the new item goes there, in front of the one found.
      if (owner != menu) return InsertMenuA(owner, UINT(index), flags | MF_BYPOSITION, idOrSub, item);
      at = size_t(index);
    }
  }
  m->Items.insert(m->Items.begin() + long(at), FromFlags(flags, idOrSub, item));
  MenuChanged(menu);
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR item) {
  return InsertMenuA(menu, UINT(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idOrSub, item);
}

// The item is rebuilt from the flags, so earlier state such as a check mark is lost unless the
// flags repeat it.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item) {
  HMENU owner = nullptr;
  TItem* it = Find(menu, position, (flags & MF_BYPOSITION) != 0, &owner);
  if (!it) return FALSE;
  // The old sub-menu goes with the item when a plain item takes its place.
  if (it->Sub && !(flags & MF_POPUP) && it->Sub != reinterpret_cast<HMENU>(idOrSub)) DestroyMenu(it->Sub);
  *it = FromFlags(flags, idOrSub, item);
  MenuChanged(owner);
  return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  TMenu* m = MenuOf(menu);
  if (!m || !info) return FALSE;
  HMENU target = menu;
  size_t at = m->Items.size();
  if (byPosition) {
    if (item != UINT(-1)) at = std::min<size_t>(item, m->Items.size());
  } else {
    int index = -1;
    if (Find(menu, item, false, &target, &index)) at = size_t(index);
    else target = menu;
  }
  TMenu* owner = MenuOf(target);
  // A blank item is inserted first and then filled by SetMenuItemInfoA. It is addressed by
  // position there, because it has no id yet.
  owner->Items.insert(owner->Items.begin() + long(at), TItem());
  return SetMenuItemInfoA(target, UINT(at), TRUE, info);
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  HMENU owner = nullptr;
  TItem* it = info ? Find(menu, item, byPosition != 0, &owner) : nullptr;
  if (!it) return FALSE;
  MenuChanged(owner);
  // With MIIM_TYPE, fType decides how dwTypeData is read: as a bitmap handle, as a string, or not
  // at all for separators and owner-drawn items. MIIM_FTYPE and MIIM_STRING set the two
  // separately.
  if (info->fMask & MIIM_TYPE) {
    it->Type = info->fType;
    if (info->fType & MFT_BITMAP) it->Bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
    else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) it->Text = info->dwTypeData ? info->dwTypeData : "";
  }
  if (info->fMask & MIIM_FTYPE) it->Type = info->fType;
  if (info->fMask & MIIM_STRING) it->Text = info->dwTypeData ? info->dwTypeData : "";
  if (info->fMask & MIIM_STATE) it->State = info->fState;
  if (info->fMask & MIIM_ID) it->Id = info->wID;
  if (info->fMask & MIIM_SUBMENU) {
    it->Sub = info->hSubMenu;
    if (TMenu* sub = MenuOf(it->Sub)) sub->Popup = true;
  }
  if (info->fMask & MIIM_CHECKMARKS) {
    it->Checked = info->hbmpChecked;
    it->Unchecked = info->hbmpUnchecked;
  }
  if (info->fMask & MIIM_DATA) it->Data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP) it->Bitmap = info->hbmpItem;
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info) {
  const TItem* it = info ? Find(menu, item, byPosition != 0) : nullptr;
  if (!it) return FALSE;
  // Copies at most cch - 1 characters and a terminator, then sets cch to the full length, so a
  // caller can ask again with a buffer of that length plus one. For "Options" and a cch of 4 it
  // gives "Opt" and 7.
  auto copyText = [&] {
    if (info->dwTypeData && info->cch > 0) {
      const size_t n = std::min<size_t>(info->cch - 1, it->Text.size());
      std::memcpy(info->dwTypeData, it->Text.data(), n);
      info->dwTypeData[n] = 0;
    }
    info->cch = UINT(it->Text.size());
  };
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->Type;
  if (info->fMask & MIIM_TYPE) {
    if (it->Type & MFT_BITMAP) info->dwTypeData = reinterpret_cast<LPSTR>(it->Bitmap);
    else if (!(it->Type & (MFT_SEPARATOR | MFT_OWNERDRAW))) copyText();
  }
  if (info->fMask & MIIM_STRING) copyText();
  if (info->fMask & MIIM_STATE) info->fState = it->State;
  if (info->fMask & MIIM_ID) info->wID = it->Id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it->Sub;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it->Checked;
    info->hbmpUnchecked = it->Unchecked;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = it->Data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it->Bitmap;
  return TRUE;
}

// Only detaches: a sub-menu of the item stays alive and can be used again, whereas DeleteMenu
// destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  int index = -1;
  if (!Find(menu, position, (flags & MF_BYPOSITION) != 0, &owner, &index)) return FALSE;
  TMenu* m = MenuOf(owner);
  m->Items.erase(m->Items.begin() + index);
  MenuChanged(owner);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  TItem* it = Find(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!it) return FALSE;
  // Read before RemoveMenu, which erases the item `it` points to.
  HMENU sub = it->Sub;
  RemoveMenu(menu, position, flags);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  TMenu* m = MenuOf(menu);
  return m ? int(m->Items.size()) : -1;
}

// -1 for a bad position and for an item with a sub-menu, which is known by its handle rather than
// an id.
UINT GetMenuItemID(HMENU menu, int position) {
  TMenu* m = MenuOf(menu);
  if (!m || position < 0 || position >= int(m->Items.size())) return UINT(-1);
  const TItem& it = m->Items[size_t(position)];
  return it.Sub ? UINT(-1) : it.Id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  TMenu* m = MenuOf(menu);
  if (!m || position < 0 || position >= int(m->Items.size())) return nullptr;
  return m->Items[size_t(position)].Sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const TItem* it = Find(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!it) return UINT(-1);
  UINT state = it->Type | it->State;
  if (it->Sub) {
    TMenu* sub = MenuOf(it->Sub);
    // For a sub-menu the bits above the low byte carry its item count: 5 items and no other flags
    // give 0x500 | 0x10 = 0x510. A sub-menu that no longer exists counts as 0.
    state = (UINT(sub ? sub->Items.size() : 0) << 8) | (state & 0xFF) | MF_POPUP;
  }
  return state;
}

// Without a buffer the full length is returned, otherwise the number of characters copied, which
// is less when the text was cut. The text comes raw, with its ampersands and the tab before the
// accelerator.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  const TItem* it = Find(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!it) return 0;
  if (!buffer || size <= 0) return int(it->Text.size());
  const size_t n = std::min<size_t>(size_t(size - 1), it->Text.size());
  std::memcpy(buffer, it->Text.data(), n);
  buffer[n] = 0;
  return int(n);
}

// Returns the earlier grayed state, or -1 when there is no such item, so 0 means it was enabled. A
// visible bar is not redrawn.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  TItem* it = Find(menu, item, (enable & MF_BYPOSITION) != 0);
  if (!it) return -1;
  const UINT old = it->State & MFS_GRAYED;
  it->State = (it->State & ~MFS_GRAYED) | (enable & (MF_GRAYED | MF_DISABLED));
  if (it->State & MF_DISABLED) it->State |= MF_GRAYED;
  return BOOL(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  TItem* it = Find(menu, item, (check & MF_BYPOSITION) != 0);
  if (!it) return DWORD(-1);
  const DWORD old = it->State & MF_CHECKED;
  it->State = (it->State & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool found = false;
  if (flags & MF_BYPOSITION) {
    TMenu* m = MenuOf(menu);
    if (!m) return FALSE;
    // Clears the mark of the whole range and sets it on one item; positions beyond the last item
    // are ignored.
    for (UINT i = first; i <= last && i < m->Items.size(); ++i) {
      TItem& it = m->Items[i];
      it.State = (it.State & ~MF_CHECKED) | (i == check ? MF_CHECKED : 0);
      if (i == check) {
        // Makes DrawItem show a bullet instead of a check mark. The flag stays on items unchecked
        // later, where it has no visible effect.
        it.Type |= MFT_RADIOCHECK;
        found = true;
      }
    }
    return found;
  }
  for (UINT id = first; id <= last; ++id) {
    TItem* it = Find(menu, id, false);
    // Ids in the range need not all exist; gaps are passed over.
    if (!it) continue;
    it->State = (it->State & ~MF_CHECKED) | (id == check ? MF_CHECKED : 0);
    if (id == check) {
      it->Type |= MFT_RADIOCHECK;
      found = true;
    }
  }
  return found;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  TMenu* m = MenuOf(menu);
  if (!m) return FALSE;
  // Cleared first, so a menu has at most one default item. If the new one is then not found, the
  // menu is left without any.
  for (TItem& it : m->Items) it.State &= ~MFS_DEFAULT;
  if (item == UINT(-1)) return TRUE;
  HMENU owner = nullptr;
  TItem* it = Find(menu, item, byPosition != 0, &owner);
  // Find also looks into sub-menus, but the default has to be an item of this very menu.
  if (!it || owner != menu) return FALSE;
  it->State |= MFS_DEFAULT;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
  TMenu* m = MenuOf(menu);
  if (!m) return UINT(-1);
  for (size_t i = 0; i < m->Items.size(); ++i)
    if (m->Items[i].State & MFS_DEFAULT) return byPosition ? UINT(i) : m->Items[i].Id;
  return UINT(-1);
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT hilite) {
  TItem* it = Find(menu, item, (hilite & MF_BYPOSITION) != 0);
  if (!it) return FALSE;
  it->State = (it->State & ~MF_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

LONG GetMenuCheckMarkDimensions() {
  return LONG(MAKELONG(WORD(GetSystemMetrics(SM_CXMENUCHECK)), WORD(GetSystemMetrics(SM_CYMENUCHECK))));
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return Track(menu, flags, x, y, owner, nullptr);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  return Track(menu, flags, x, y, owner, params ? &params->rcExclude : nullptr);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  auto& table = SystemMenus();
  // Sweeps out the menus of destroyed windows on each call, so the table does not keep growing and
  // a reused window handle is less likely to meet an old menu.
  for (auto it = table.begin(); it != table.end();) {
    if (IsWindow(reinterpret_cast<HWND>(it->first))) {
      ++it;
    } else {
      DestroyMenu(it->second);
      it = table.erase(it);
    }
  }
  if (!IsWindow(hwnd)) return nullptr;
  auto found = table.find(uintptr_t(hwnd));
  // Reverting only discards the changed menu; the next call builds a fresh one from the window's
  // styles.
  if (revert) {
    if (found != table.end()) {
      DestroyMenu(found->second);
      table.erase(found);
    }
    return nullptr;
  }
  // The program may have destroyed the menu it was given; in that case a new one is made.
  if (found != table.end() && IsMenu(found->second)) return found->second;
  const DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
  if (!(style & WS_SYSMENU)) return nullptr;
  const HMENU m = MakeSystemMenu(style);
  table[uintptr_t(hwnd)] = m;
  return m;
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  constexpr UINT kEditSelectAll = 0x00B1;  // EM_SETSEL, which selects all from this item
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  // The one menu that can be loaded is number 1 of user32, the context menu of edit controls; any
  // other request fails with an error code.
  if (!instance || instance != user32 || !IS_INTRESOURCE(name) || uintptr_t(name) != 1) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HMENU edit = CreatePopupMenu();
  // The ids are message numbers, so the chosen id can be sent to the edit control as it is.
  AppendMenuA(edit, MF_STRING, WM_UNDO, "&Undo");
  AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(edit, MF_STRING, WM_CUT, "Cu&t");
  AppendMenuA(edit, MF_STRING, WM_COPY, "&Copy");
  AppendMenuA(edit, MF_STRING, WM_PASTE, "&Paste");
  AppendMenuA(edit, MF_STRING, WM_CLEAR, "&Delete");
  AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(edit, MF_STRING, kEditSelectAll, "Select &All");
  // The pop-up is wrapped in an outer menu, as in a menu resource: callers get it with GetSubMenu
  // at position 0 and free both by destroying the outer one.
  HMENU menu = CreateMenu();
  AppendMenuA(menu, MF_POPUP, UINT_PTR(edit), "");
  return menu;
}

BOOL EndMenu() {
  if (!gTracking) return FALSE;
  gTracking->Done = true;
  // The loop may be blocked waiting for a message; an empty one wakes it to notice Done. Only the
  // innermost tracking is ended.
  if (!gTracking->Levels.empty()) PostMessageA(gTracking->Levels.front()->Wnd, WM_NULL, 0, 0);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect) {
  if (!rect) return FALSE;
  // The menu is the window's bar, whose item rectangles are relative to the window and are moved
  // to screen coordinates.
  if (hwnd && menu && GetMenu(hwnd) == menu) {
    const std::vector<RECT> rects = MenuBarItemRects(hwnd);
    if (item >= rects.size()) return FALSE;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    *rect = RectOffset(rects[item], wr.left, wr.top);
    return TRUE;
  }
  // Any other menu has rectangles only while it is shown, so the open levels are searched, the
  // innermost tracking first. A menu not on the screen gives FALSE.
  for (TTracking* t = gTracking; t; t = t->Outer)
    for (auto& lv : t->Levels)
      if (lv->Menu == menu && item < lv->Rects.size()) {
        RECT r = lv->Rects[item];
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ClientToScreen(lv->Wnd, &tl);
        ClientToScreen(lv->Wnd, &br);
        *rect = RECT{tl.x, tl.y, br.x, br.y};
        return TRUE;
      }
  return FALSE;
}

}  // namespace win
