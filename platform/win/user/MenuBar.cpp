// The menu bar of a window with a menu: its items laid out in rows in the
// non-client area below the caption, and drawn there (owner-drawn items by
// their owner through WM_MEASUREITEM and WM_DRAWITEM).
#include <algorithm>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MenusInternal.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

namespace win::detail {

namespace {

// Room left and right of an item's text.
constexpr int kItemPadding = 7;

int RowHeight() { return GetSystemMetrics(SM_CYMENU) - 1; }

int ItemWidth(HWND owner, HDC dc, const TMenuItemRec& it) {
  if (it.Type & MFT_OWNERDRAW) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = it.Id;
    mis.itemWidth = 0;
    mis.itemHeight = UINT(RowHeight());
    mis.itemData = it.Data;
    if (IsWindow(owner)) SendMessageA(owner, WM_MEASUREITEM, 0, LPARAM(&mis));
    return int(std::min<UINT>(mis.itemWidth, 0x7FFF));
  }
  if (it.Type & MFT_SEPARATOR) return 0;
  if (it.Type & MFT_BITMAP) {
    BITMAP bm;
    if (it.Bitmap && GetObject(it.Bitmap, sizeof bm, &bm)) return bm.bmWidth + 2 * kItemPadding;
    return 2 * kItemPadding;
  }
  const std::string label = StripPrefix(it.Text.substr(0, it.Text.find('\t')));
  return TextExtent(dc, label).cx + 2 * kItemPadding;
}

// Lays the bar out for a width: items go left to right and wrap to a new
// row when they do not fit (an item wider than the bar gets a row of its
// own); a menu break starts a new row too; a right-justified item and those
// after it in its row go to the row's right end.
TMenuBarLayout Layout(HWND owner, HMENU menu, int barWidth) {
  TMenuRec* m = MenuOf(menu);
  if (!m) return TMenuBarLayout{};
  if (m->Bar.Valid && m->Bar.Owner == owner && m->Bar.Width == barWidth) return m->Bar;
  const std::vector<TMenuItemRec> items = m->Items;  // the owner may change the menu while measuring
  const unsigned version = m->Version;
  std::vector<int> widths;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, MenuFont());
  for (const TMenuItemRec& it : items) widths.push_back(ItemWidth(owner, dc, it));
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  const int h = RowHeight();
  TMenuBarLayout out;
  out.Owner = owner;
  out.Width = barWidth;
  int x = 0, row = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const int w = widths[i];
    const bool brk = (items[i].Type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) != 0;
    if (x > 0 && (brk || x + w > barWidth)) {
      x = 0;
      ++row;
    }
    out.Rects.push_back(RECT{x, row * h, x + w, row * h + h});
    x += w;
  }
  // From the first right-justified item on, its row ends at the bar's end.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!(items[i].Type & MFT_RIGHTJUSTIFY)) continue;
    size_t last = i;
    while (last + 1 < items.size() && out.Rects[last + 1].top == out.Rects[i].top) ++last;
    const int shift = barWidth - int(out.Rects[last].right);
    if (shift > 0)
      for (size_t k = i; k <= last; ++k) OffsetRect(&out.Rects[k], shift, 0);
    break;
  }
  out.Height = (row + 1) * h + 1;
  m = MenuOf(menu);
  if (m && m->Version == version) {
    out.Valid = true;
    m->Bar = out;
  }
  return out;
}

// The bar's place: inside the frame, below the caption, above any client
// edge.
RECT BarArea(HWND owner) {
  const DWORD style = DWORD(GetWindowLongA(owner, GWL_STYLE));
  const DWORD exStyle = DWORD(GetWindowLongA(owner, GWL_EXSTYLE)) & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  RECT wr;
  GetWindowRect(owner, &wr);
  const int border = -frame.left, top = -frame.top;
  return RECT{border, top, std::max(border, int(wr.right - wr.left) - border), top};
}

// GetMenu answers nothing for child windows.
HMENU BarOf(HWND owner) {
  const HMENU menu = GetMenu(owner);
  return MenuOf(menu) ? menu : nullptr;
}

void DrawBarItem(HWND owner, HDC dc, HMENU menu, const TMenuItemRec& it, RECT r) {
  const bool hilite = (it.State & MFS_HILITE) != 0;
  const bool grayed = (it.State & MFS_GRAYED) != 0;
  if (it.Type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = it.Id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (hilite ? ODS_SELECTED : 0) | (grayed ? ODS_GRAYED | ODS_DISABLED : 0) |
                    ((it.State & MFS_CHECKED) ? ODS_CHECKED : 0) | ((it.State & MFS_DEFAULT) ? ODS_DEFAULT : 0);
    dis.hwndItem = reinterpret_cast<HWND>(menu);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = it.Data;
    const int saved = SaveDC(dc);
    if (IsWindow(owner)) SendMessageA(owner, WM_DRAWITEM, 0, LPARAM(&dis));
    RestoreDC(dc, saved);
    return;
  }
  if (it.Type & MFT_SEPARATOR) return;
  if (hilite) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  if (it.Type & MFT_BITMAP) {
    BITMAP bm;
    if (!it.Bitmap || !GetObject(it.Bitmap, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, it.Bitmap);
    BitBlt(dc, r.left + kItemPadding, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0,
           SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  const std::string label = it.Text.substr(0, it.Text.find('\t'));
  DrawText(dc, label.c_str(), int(label.size()), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

}  // namespace

int MenuBarHeight(HWND owner, HMENU menu, int barWidth) {
  if (!MenuOf(menu)) return 0;
  return Layout(owner, menu, std::max(0, barWidth)).Height;
}

RECT MenuBarRect(HWND owner) {
  const HMENU menu = BarOf(owner);
  if (!menu) return RECT{};
  RECT r = BarArea(owner);
  r.bottom = r.top + MenuBarHeight(owner, menu, r.right - r.left);
  return r;
}

std::vector<RECT> MenuBarItemRects(HWND owner) {
  const HMENU menu = BarOf(owner);
  if (!menu) return {};
  const RECT area = BarArea(owner);
  std::vector<RECT> rects = Layout(owner, menu, area.right - area.left).Rects;
  for (RECT& r : rects) OffsetRect(&r, area.left, area.top);
  return rects;
}

void PaintMenuBar(HWND owner, HDC dc) {
  const HMENU menu = BarOf(owner);
  if (!menu) return;
  const RECT bar = MenuBarRect(owner);
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  const std::vector<RECT> rects = MenuBarItemRects(owner);
  TMenuRec* m = MenuOf(menu);
  if (!m) return;
  const std::vector<TMenuItemRec> items = m->Items;
  const int saved = SaveDC(dc);
  SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i) DrawBarItem(owner, dc, menu, items[i], rects[i]);
  RestoreDC(dc, saved);
}

void RedrawMenuBar(HWND owner) {
  const HMENU menu = BarOf(owner);
  TMenuRec* m = menu ? MenuOf(menu) : nullptr;
  if (!IsWindowVisible(owner) || !m) return;
  HDC dc = GetWindowDC(owner);
  if (!dc) return;
  // As the system does while it tracks the bar, only the items are drawn
  // again, not the bar around them: an owner-drawn item is its owner's
  // alone, so a window that paints its own frame keeps its bar's look.
  const std::vector<RECT> rects = MenuBarItemRects(owner);
  const std::vector<TMenuItemRec> items = m->Items;
  const int saved = SaveDC(dc);
  SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    if (!(items[i].Type & MFT_OWNERDRAW)) FillRect(dc, &rects[i], GetSysColorBrush(COLOR_MENU));
    DrawBarItem(owner, dc, menu, items[i], rects[i]);
  }
  RestoreDC(dc, saved);
  ReleaseDC(owner, dc);
}

}  // namespace win::detail
