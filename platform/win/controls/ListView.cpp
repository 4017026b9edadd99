// The list view. Items lie in view coordinates (the content scrolled by
// the scroll bars): a grid of cells in the icon views, columns of rows in
// the list view, rows under the header in the report.
#include "platform/win/controls/ListView.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/controls/Header.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"

namespace win {
namespace {

using namespace detail;

// Runs a list control in report, list, icon and small-icon views from one window procedure, which
// looks up the window's TListData and hands each message to a handler. Changes that affect layout
// usually end in Refresh, which clamps the scroll position, sets the bars, moves the header and
// asks for a repaint. Painting and hit testing use the same rectangles: Bounds places an item, and
// the icon, label and selection rectangles are cut from it. Notifications run the parent's code in
// the middle of this work. The functions marked nodiscard answer false once the window is gone,
// and the caller must then stop.
constexpr int kHeaderId = 0;
constexpr int kLabelMargin = 2;   // around labels
constexpr int kCellMargin = 6;    // text in the report's other columns
constexpr int kHScrollStep = 10;

// One report column. Its place in Columns matches its index in the header control, while SubItem
// says which of an item's texts it shows, so the two numbers may differ. Column 0 shows the item's
// own text whatever its SubItem says.
struct TColumn {
  std::string Text;
  int Fmt = LVCFMT_LEFT;
  int Width = 60;
  int SubItem = 0;
  int Image = -1;
};

struct TItem {
  // Taken from NextId on insertion and kept when the item moves, so OnSortItems can find the item
  // again after indexes have shifted.
  unsigned Id = 0;               // which item it is, while the list sorts
  std::string Text;
  // When set, Text is not used for display: ItemText asks the parent with LVN_GETDISPINFOA each
  // time the text is needed.
  bool TextCallback = false;
  int Image = 0;
  LPARAM Param = 0;
  // LVIS_ bits. Selection and focus live here and not as indexes in the list's data, so they move
  // along with the item on insert, delete and sort.
  UINT State = 0;
  int Indent = 0;
  std::vector<std::string> Sub;  // by sub-item number (0 unused)
  bool HasPos = false;
  POINT Pos{};                   // icon views, once placed by hand
};

// The state of one list window. Top and Origin share the scrolling between them: the report uses
// Top for rows and Origin.x for pixels, the list view uses Top for columns, and the icon views use
// both parts of Origin. UpdateScroll sets the parts a view does not use to 0.
struct TListData : TAskingState {
  std::vector<TColumn> Columns;
  std::vector<TItem> Items;
  HWND Header = nullptr;
  HFONT Font = nullptr;
  HIMAGELIST Large = nullptr, Small = nullptr, State = nullptr;
  COLORREF Back, Text, TextBack = CLR_NONE;
  int Top = 0;          // report and list: first row (list: first column)
  POINT Origin{};       // icon views: scroll offset; report: x only
  int Anchor = -1;      // where Shift selections start
  // 0 means that CellSize works the width out from the longest label; LVM_SETCOLUMNWIDTH in the
  // list view sets it.
  int ListColumnWidth = 0;
  DWORD ExStyle = 0;
  UINT CallbackMask = 0;
  unsigned NextId = 1;
  // True while UpdateScroll runs, so that a WM_SIZE caused by a bar appearing or going does not
  // start it again.
  bool UpdatingBars = false;
  TListData() : Back(GetSysColor(COLOR_WINDOW)), Text(GetSysColor(COLOR_WINDOWTEXT)) {}
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
DWORD ViewOf(HWND h) { return StyleOf(h) & LVS_TYPEMASK; }
bool IconView(DWORD view) { return view == LVS_ICON || view == LVS_SMALLICON; }
// The bounds check to repeat after each call that may reach the parent, since an index that was
// good before may lie past the end after it.
bool Valid(TListData* d, int i) { return i >= 0 && i < int(d->Items.size()); }
int Count(TListData* d) { return int(d->Items.size()); }

// The image size of a list, or a square of the fallback size when there is no list or it gives no
// size. Callers choose the fallback: 0 where a missing list should take no room, 16 or the system
// icon size where a usual size is wanted.
SIZE IconSize(HIMAGELIST list, int fallback) {
  int cx = 0, cy = 0;
  if (list && ImageList_GetIconSize(list, &cx, &cy)) return SIZE{cx, cy};
  return SIZE{fallback, fallback};
}

int LineHeight(TListData* d) { return FontLineHeight(d->Font); }

// Measures on a memory DC made for the call, so it works outside painting. The old font is
// selected back before the DC is deleted, because a font still selected into a DC cannot be
// deleted by its owner.
int TextWidth(TListData* d, const std::string& s) {
  if (s.empty()) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(d->Font));
  SIZE sz;
  GetTextExtentPoint32(dc, s.data(), int(s.size()), &sz);
  SelectObject(dc, old);
  DeleteDC(dc);
  return sz.cx;
}

// An item's text ("" for no item), asking the parent for texts it keeps
// itself. Layout and painting ask it in the middle of their work, and the
// parent may change the items from there or destroy the list: after it an
// index may name another item or none, so what a caller holds of an item
// it reads again, through Valid; the list's state outlives its window until
// the message that asked is done (TAskingState).
std::string ItemText(HWND h, TListData* d, int i, int sub) {
  // An item that has gone since the caller picked its index gives an empty text here, so loops
  // that ask for texts need no check of their own before the call.
  if (!Valid(d, i)) return std::string();
  const TItem& it = d->Items[size_t(i)];
  // Sub-item texts come from the item's own store and do not ask the parent. A sub-item that was
  // not set has no slot, or an empty one, and reads as "".
  if (sub > 0) return size_t(sub) < it.Sub.size() ? it.Sub[size_t(sub)] : std::string();
  if (!it.TextCallback) return it.Text;
  // Zeroed, so that a parent which leaves the request unanswered yields an empty text.
  char buf[260] = {};
  NMLVDISPINFOA nm;
  nm.item.mask = LVIF_TEXT;
  nm.item.iItem = i;
  nm.item.iSubItem = sub;
  nm.item.pszText = buf;
  nm.item.cchTextMax = sizeof buf;
  nm.item.lParam = it.Param;
  const TAskingParent asking(d);
  (void)SendNotify(h, LVN_GETDISPINFOA, &nm.hdr);
  // Read through pszText and not from buf, because a parent may answer by pointing pszText at a
  // string of its own. The copy is made at once, and the item reference above is not used after
  // the notification, which may have moved the items.
  return nm.item.pszText ? std::string(nm.item.pszText) : std::string();
}

// ---- geometry ----

int RowHeight(TListData* d) { return std::max(LineHeight(d) + 3, int(IconSize(d->Small, 0).cy) + 1); }

// Room the header takes from the top of the client area. It is 0 while there is no header or
// PlaceHeader has hidden it, so report rows then start at the top edge.
int HeaderHeight(TListData* d) {
  if (!d->Header || !(GetWindowLongPtrA(d->Header, GWL_STYLE) & WS_VISIBLE)) return 0;
  RECT r;
  GetWindowRect(d->Header, &r);
  return r.bottom - r.top;
}

RECT ClientArea(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  return c;
}

// Asks for the text of each item, so the parent's code may run in here. Count is read again on
// each pass because the items may shrink meanwhile.
int MaxLabelWidth(HWND h, TListData* d) {
  int w = 0;
  for (int i = 0; i < Count(d); ++i) w = std::max(w, TextWidth(d, ItemText(h, d, i, 0)));
  return w;
}

// The size of one grid cell, or of one row in the list and report. For icons of 32 with a line of
// 13 the height is 32 + 4 + 26 + 8 = 70, room for two lines of label. In the small views an icon
// of 16 and a widest label of 50 give a width of 18 + 50 + 8 + 4 = 80. Without a set list width
// this measures the labels, so it may call the parent.
SIZE CellSize(HWND h, TListData* d) {
  const DWORD view = ViewOf(h);
  if (view == LVS_ICON) {
    const SIZE icon = IconSize(d->Large, GetSystemMetrics(SM_CXICON));
    return SIZE{std::max(int(GetSystemMetrics(SM_CXICONSPACING)), int(icon.cx) + 8),
                icon.cy + 4 + 2 * LineHeight(d) + 8};
  }
  const int icon = d->Small ? IconSize(d->Small, 16).cx + kLabelMargin : 0;
  if (view == LVS_LIST && d->ListColumnWidth > 0) return SIZE{d->ListColumnWidth, RowHeight(d)};
  return SIZE{icon + MaxLabelWidth(h, d) + 4 * kLabelMargin + 4, RowHeight(d)};
}

// Cells side by side across the window, at least 1 so that a window narrower than a cell still
// gives a layout and CellOrigin has a divisor.
int PerRow(HWND h, TListData* d) { return std::max(1, int(ClientArea(h).right / CellSize(h, d).cx)); }
int RowsPerColumn(HWND h, TListData* d) {
  return std::max(1, int(ClientArea(h).bottom / RowHeight(d)));
}
// Whole rows below the header; a row cut off at the bottom does not count. With 200 pixels of
// client height, a header of 20 and rows of 17 this is 180 / 17 = 10. At least 1, so paging and
// scrolling still move in a tiny window.
int FullRowsShown(HWND h, TListData* d) {
  return std::max(1, int((ClientArea(h).bottom - HeaderHeight(d)) / RowHeight(d)));
}

int ReportWidth(TListData* d) {
  return d->Header ? HeaderTotalWidth(d->Header) : 0;
}

// Where an item's cell starts, in view coordinates.
POINT CellOrigin(HWND h, TListData* d, int i) {
  // Icon views fill rows from left to right: with 4 cells in a row, item 9 lies in column 1 of row
  // 2. The list view fills columns from the top: with 10 rows, item 23 lies in column 2 at row 3.
  const DWORD view = ViewOf(h);
  if (IconView(view)) {
    // A place set by hand wins over the grid. The other items keep the cell their index gives
    // them, so no gap closes when one is moved away.
    if (Valid(d, i) && d->Items[size_t(i)].HasPos) return d->Items[size_t(i)].Pos;
    const SIZE cell = CellSize(h, d);
    const int per = PerRow(h, d);
    return POINT{(i % per) * cell.cx, (i / per) * cell.cy};
  }
  if (view == LVS_LIST) {
    const int rows = RowsPerColumn(h, d);
    return POINT{(i / rows) * CellSize(h, d).cx, (i % rows) * RowHeight(d)};
  }
  return POINT{0, i * RowHeight(d)};
}

// The item's whole rectangle in client coordinates.
RECT Bounds(HWND h, TListData* d, int i) {
  const DWORD view = ViewOf(h);
  const POINT o = CellOrigin(h, d, i);
  if (view == LVS_REPORT) {
    // Top is taken off as whole rows. With a header of 20, rows of 17 and Top 3, item 5 starts at
    // 20 + 2 * 17 = 54. Items above Top come out over or behind the header, which is why painting
    // clips there and hit testing turns away points on it.
    const int y = HeaderHeight(d) + (i - d->Top) * RowHeight(d);
    return RECT{-d->Origin.x, y, ReportWidth(d) - d->Origin.x, y + RowHeight(d)};
  }
  const SIZE cell = CellSize(h, d);
  if (view == LVS_LIST) {
    // In the list view Top counts columns, so the scroll offset is that many cell widths.
    const int x = o.x - d->Top * cell.cx;
    return RECT{x, o.y, x + cell.cx, o.y + cell.cy};
  }
  return RECT{o.x - d->Origin.x, o.y - d->Origin.y, o.x - d->Origin.x + cell.cx, o.y - d->Origin.y + cell.cy};
}

// The report's column left edges by column index, in client coordinates.
RECT ColumnRect(TListData* d, int column, const RECT& row) {
  RECT r{};
  // The header knows where its columns lie, also after they were reordered. Its rectangles are in
  // its own coordinates, and PlaceHeader puts its window at -Origin.x, so the same shift turns
  // them into the list's. With no header the rectangle has no width.
  if (d->Header) SendMessageA(d->Header, HDM_GETITEMRECT, WPARAM(column), LPARAM(&r));
  return RECT{r.left - d->Origin.x, row.top, r.right - d->Origin.x, row.bottom};
}

RECT IconRect(HWND h, TListData* d, int i) {
  const RECT b = Bounds(h, d, i);
  const DWORD view = ViewOf(h);
  if (view == LVS_ICON) {
    const SIZE icon = IconSize(d->Large, GetSystemMetrics(SM_CXICON));
    // Centred across the cell: in a cell 80 wide, a 32 pixel icon starts 24 from the left.
    const int x = b.left + (b.right - b.left - icon.cx) / 2;
    return RECT{x, b.top + 2, x + icon.cx, b.top + 2 + icon.cy};
  }
  RECT cell = b;
  if (view == LVS_REPORT && !d->Columns.empty()) cell = ColumnRect(d, 0, b);
  // Indent counts image widths, so an indent of 2 with images of 16 moves the icon and the label
  // after it by 32. It applies in the report alone.
  const int indent = view == LVS_REPORT && Valid(d, i) ? d->Items[size_t(i)].Indent * IconSize(d->Small, 16).cx : 0;
  // Without small images the icon is a strip of no width at the indent. LabelRect starts at its
  // right edge, so the label then begins there.
  if (!d->Small) return RECT{cell.left + indent, b.top, cell.left + indent, b.bottom};
  const SIZE icon = IconSize(d->Small, 16);
  const int y = b.top + (b.bottom - b.top - icon.cy) / 2;
  return RECT{cell.left + indent + kLabelMargin, y, cell.left + indent + kLabelMargin + icon.cx, y + icon.cy};
}

// Where the label may go. In the icon view it is the cell below the image; in the report it runs
// to the end of the first column, and std::max keeps its width from going negative when the column
// is narrower than the icon. The small views fit it to the text, which may ask the parent.
RECT LabelRect(HWND h, TListData* d, int i) {
  const RECT b = Bounds(h, d, i), icon = IconRect(h, d, i);
  const DWORD view = ViewOf(h);
  if (view == LVS_ICON) return RECT{b.left + kLabelMargin, icon.bottom + 2, b.right - kLabelMargin, b.bottom - 2};
  if (view == LVS_REPORT) {
    const RECT cell = d->Columns.empty() ? b : ColumnRect(d, 0, b);
    return RECT{icon.right, b.top, std::max(icon.right, cell.right), b.bottom};
  }
  const int w = TextWidth(d, ItemText(h, d, i, 0)) + 2 * kLabelMargin + 2;
  return RECT{icon.right, b.top, std::min(int(b.right), int(icon.right) + w), b.bottom};
}

// What is highlighted and can be clicked in a row: from the icon's right edge to the end of the
// last column with LVS_EX_FULLROWSELECT, otherwise the label alone.
RECT RowSelectRect(HWND h, TListData* d, int i) {
  if (ViewOf(h) == LVS_REPORT && (d->ExStyle & LVS_EX_FULLROWSELECT)) {
    RECT b = Bounds(h, d, i);
    b.left = IconRect(h, d, i).right;
    return b;
  }
  return LabelRect(h, d, i);
}

// The content's size in view coordinates, for the scroll bars.
SIZE ContentSize(HWND h, TListData* d) {
  // Takes the farthest right and bottom cell edge over all items instead of multiplying out the
  // grid, because items placed by hand may lie outside it. An empty list gives 0 by 0.
  SIZE s{0, 0};
  for (int i = 0; i < Count(d); ++i) {
    const POINT o = CellOrigin(h, d, i);
    const SIZE cell = CellSize(h, d);
    s.cx = std::max(s.cx, LONG(o.x + cell.cx));
    s.cy = std::max(s.cy, LONG(o.y + cell.cy));
  }
  return s;
}

// The item at a client point, or -1. The flags tell outside, icon, label or nowhere, and a point
// outside may carry two of them, such as above and to the left. Items are tried in index order, so
// the lower index wins where they overlap. Label rectangles may ask the parent for texts, so
// callers that go on need to check that the window is still there.
int HitTest(HWND h, TListData* d, POINT p, UINT* flags) {
  const RECT c = ClientArea(h);
  *flags = 0;
  if (p.y < 0) *flags |= LVHT_ABOVE;
  if (p.y >= c.bottom) *flags |= LVHT_BELOW;
  if (p.x < 0) *flags |= LVHT_TOLEFT;
  if (p.x >= c.right) *flags |= LVHT_TORIGHT;
  if (*flags) return -1;
  // Rows scrolled past the top have rectangles that reach under the header, so without this test a
  // point on the header could hit one of them.
  if (ViewOf(h) == LVS_REPORT && p.y < HeaderHeight(d)) {
    *flags = LVHT_NOWHERE;
    return -1;
  }
  for (int i = 0; i < Count(d); ++i) {
    if (RectHas(IconRect(h, d, i), p)) {
      *flags = LVHT_ONITEMICON;
      return i;
    }
    if (RectHas(ViewOf(h) == LVS_REPORT ? RowSelectRect(h, d, i) : LabelRect(h, d, i), p)) {
      *flags = LVHT_ONITEMLABEL;
      return i;
    }
  }
  *flags = LVHT_NOWHERE;
  return -1;
}

// ---- scrolling ----

void PlaceHeader(HWND h, TListData* d) {
  if (!d->Header) return;
  const bool show = ViewOf(h) == LVS_REPORT && !(StyleOf(h) & LVS_NOCOLUMNHEADER);
  if (!show) {
    ShowWindow(d->Header, SW_HIDE);
    return;
  }
  RECT c = ClientArea(h);
  c.left -= d->Origin.x;
  WINDOWPOS wp;
  HDLAYOUT layout{&c, &wp};
  SendMessageA(d->Header, HDM_LAYOUT, 0, LPARAM(&layout));
  SetWindowPos(d->Header, nullptr, wp.x, wp.y, std::max(wp.cx, ReportWidth(d) + 100), wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The maximum is inclusive and a scroll bar stops at max - page + 1. With 50 rows and 10 shown,
// callers pass 49 and 10, and the last position is 40, the same limit UpdateScroll sets on Top.
// Empty content passes -1, which becomes 0.
void SetBar(HWND h, int bar, int max, int page, int pos) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, max);
  si.nPage = UINT(std::max(0, page));
  si.nPos = pos;
  SetScrollInfo(h, bar, &si, TRUE);
}

// Keeps the scroll position within the content and the bars in step.
void UpdateScroll(HWND h, TListData* d) {
  // Showing or hiding a bar resizes the client area, and the WM_SIZE for that leads back here. The
  // outer call is already measuring again in its second pass.
  if (d->UpdatingBars) return;
  d->UpdatingBars = true;
  // Twice: a bar that comes or goes changes the room for the other.
  for (int pass = 0; pass < 2; ++pass) {
    const RECT c = ClientArea(h);
    const DWORD view = ViewOf(h);
    // With LVS_NOSCROLL the position is still clamped and the view can still be scrolled by
    // message or key; the bars alone are left as they are.
    const bool noScroll = StyleOf(h) & LVS_NOSCROLL;
    if (view == LVS_REPORT) {
      const int shown = FullRowsShown(h, d);
      // The last position still fills the window: 50 items with 10 shown allow 0 to 40. When
      // deletions leave fewer items than fit, the upper limit is 0 and the view returns to the
      // top.
      d->Top = std::clamp(d->Top, 0, std::max(0, Count(d) - shown));
      d->Origin.x = std::clamp(int(d->Origin.x), 0, std::max(0, ReportWidth(d) - int(c.right)));
      d->Origin.y = 0;
      if (!noScroll) {
        SetBar(h, SB_VERT, Count(d) - 1, shown, d->Top);
        SetBar(h, SB_HORZ, ReportWidth(d) - 1, c.right, d->Origin.x);
      }
    } else if (view == LVS_LIST) {
      const int rows = RowsPerColumn(h, d), cw = CellSize(h, d).cx;
      // Rounded up, so a column that is partly filled counts: 23 items in columns of 10 give (23 +
      // 9) / 10 = 3.
      const int columns = (Count(d) + rows - 1) / rows, shown = std::max(1, int(c.right / std::max(1, cw)));
      d->Top = std::clamp(d->Top, 0, std::max(0, columns - shown));
      d->Origin = {};
      if (!noScroll) {
        // An empty range takes the vertical bar away, since the list view scrolls sideways by
        // columns.
        SetBar(h, SB_VERT, 0, 0, 0);
        SetBar(h, SB_HORZ, columns - 1, shown, d->Top);
      }
    } else {
      const SIZE content = ContentSize(h, d);
      d->Top = 0;
      d->Origin.x = std::clamp(int(d->Origin.x), 0, std::max(0, int(content.cx - c.right)));
      d->Origin.y = std::clamp(int(d->Origin.y), 0, std::max(0, int(content.cy - c.bottom)));
      if (!noScroll) {
        SetBar(h, SB_VERT, content.cy - 1, c.bottom, d->Origin.y);
        SetBar(h, SB_HORZ, content.cx - 1, c.right, d->Origin.x);
      }
    }
  }
  // After the clamping, because the header is placed by Origin.x.
  PlaceHeader(h, d);
  d->UpdatingBars = false;
}

// The usual last step after a change to items, columns, fonts or scroll position. Callers may
// leave Top and Origin out of range, as the clamping happens here before the repaint is asked for.
void Refresh(HWND h, TListData* d) {
  UpdateScroll(h, d);
  InvalidateRect(h, nullptr, TRUE);
}

// Moves the view by pixels (report: whole rows down, pixels across).
void ScrollBy(HWND h, TListData* d, int dx, int dy) {
  // A caller's scroll past any window's range is taken at that range; the
  // view is then kept within its content.
  dx = ClampWindowPosition(dx);
  dy = ClampWindowPosition(dy);
  const DWORD view = ViewOf(h);
  if (view == LVS_REPORT) {
    // Whole rows, with the division cutting towards zero: at a row height of 17, a dy of 40 moves
    // 2 rows, -40 moves back 2, and 10 moves none.
    d->Top += dy / RowHeight(d);
    d->Origin.x += dx;
  } else if (view == LVS_LIST) {
    // The list view takes dx alone, turned into whole columns.
    d->Top += dx / std::max(1, int(CellSize(h, d).cx));
  } else {
    d->Origin.x += dx;
    d->Origin.y += dy;
  }
  Refresh(h, d);
}

// Scrolls by the least that brings the item into view. In the report with 10 rows shown from Top
// 0, item 12 sets Top to 12 - 10 + 1 = 3, so it becomes the last whole row. partialOk accepts the
// row just below the whole ones, which may be cut off by the window's edge.
void EnsureVisible(HWND h, TListData* d, int i, bool partialOk) {
  if (!Valid(d, i)) return;
  const RECT c = ClientArea(h);
  const DWORD view = ViewOf(h);
  if (view == LVS_REPORT) {
    const int shown = FullRowsShown(h, d);
    if (i < d->Top) d->Top = i;
    else if (i >= d->Top + shown && !(partialOk && i == d->Top + shown)) d->Top = i - shown + 1;
  } else if (view == LVS_LIST) {
    const int rows = RowsPerColumn(h, d), col = i / rows;
    const int shown = std::max(1, int(c.right / std::max(1, int(CellSize(h, d).cx))));
    if (col < d->Top) d->Top = col;
    else if (col >= d->Top + shown) d->Top = col - shown + 1;
  } else {
    const RECT b = Bounds(h, d, i);
    // Bounds are in client coordinates, so a negative top is the distance to scroll back, and the
    // part below the window is the distance to scroll on.
    if (b.top < 0) d->Origin.y += b.top;
    else if (b.bottom > c.bottom) d->Origin.y += b.bottom - c.bottom;
    if (b.left < 0) d->Origin.x += b.left;
    else if (b.right > c.right) d->Origin.x += b.right - c.right;
  }
  Refresh(h, d);
}

void OnScroll(HWND h, TListData* d, int bar, WORD code, int thumb) {
  const DWORD view = ViewOf(h);
  const RECT c = ClientArea(h);
  // True where the bar moves Top, in rows or columns, and not a pixel offset.
  const bool rows = (view == LVS_REPORT && bar == SB_VERT) || (view == LVS_LIST && bar == SB_HORZ);
  // A reference, so the switch below changes the chosen scroll field in place whichever unit it
  // counts in. The value may leave its range there, and Refresh brings it back.
  int& pos = rows ? d->Top : (bar == SB_VERT ? d->Origin.y : d->Origin.x);
  const int line = rows ? 1 : bar == SB_VERT && view != LVS_REPORT ? RowHeight(d) : kHScrollStep;
  const int page = rows ? (view == LVS_REPORT ? FullRowsShown(h, d) : std::max(1, int(c.right / std::max(1, int(CellSize(h, d).cx)))))
                        : (bar == SB_VERT ? c.bottom : c.right);
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    // Far past any content; the clamp in UpdateScroll turns it into the last position.
    case SB_BOTTOM: pos = 1 << 30; break;
    default: return;
  }
  Refresh(h, d);
}

// ---- state changes ----

NMLISTVIEW StateNote(TListData* d, int i, UINT newState, UINT oldState) {
  NMLISTVIEW nm;
  nm.iItem = i;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = LVIF_STATE;
  // An item that has gone by the time the note is made gives an lParam of 0.
  nm.lParam = Valid(d, i) ? d->Items[size_t(i)].Param : 0;
  return nm;
}

// Sets state bits the parent agrees to. These answer whether the list is
// still there: a parent may destroy it from any change's notification.
[[nodiscard]] bool SetState(HWND h, TListData* d, int i, UINT state, UINT mask) {
  // An item that is not there, or a change that alters no bit, answers true, as the result says
  // whether the window lives and not whether the state changed. Unchanged items also send no
  // notification, so the loops below can pass over the whole list quietly.
  if (!Valid(d, i)) return true;
  const UINT old = d->Items[size_t(i)].State;
  // Bits outside the mask stay as they were. With selected and focused both set, a state of 0
  // under the mask LVIS_SELECTED leaves focused.
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  NMLISTVIEW nm = StateNote(d, i, now, old);
  LRESULT refused = 0;
  if (!SendNotify(h, LVN_ITEMCHANGING, &nm.hdr, &refused)) return false;
  // Checked again because the parent may have removed items while it was asked. Any answer but 0
  // refuses the change and leaves the item as it was.
  if (refused || !Valid(d, i)) return true;
  d->Items[size_t(i)].State = now;
  InvalidateRect(h, nullptr, TRUE);
  nm = StateNote(d, i, now, old);
  return SendNotify(h, LVN_ITEMCHANGED, &nm.hdr);
}

// Found by scanning the state bits, so there is no focus index to correct when items are inserted,
// deleted or sorted. It is -1 when no item has the focus.
int FocusedItem(TListData* d) {
  for (int i = 0; i < Count(d); ++i)
    if (d->Items[size_t(i)].State & LVIS_FOCUSED) return i;
  return -1;
}

// Takes the focus from the old item before giving it to the new one, which keeps one focused item
// at a time. A negative index takes it away without giving it on.
[[nodiscard]] bool SetFocusItem(HWND h, TListData* d, int i) {
  const int old = FocusedItem(d);
  if (old == i) return true;
  if (old >= 0 && !SetState(h, d, old, 0, LVIS_FOCUSED)) return false;
  return i < 0 || SetState(h, d, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

// The same state for every item.
[[nodiscard]] bool SetAllStates(HWND h, TListData* d, UINT state, UINT mask) {
  // Count is read on each pass because the parent may delete items from the notifications of
  // earlier ones.
  for (int i = 0; i < Count(d); ++i)
    if (!SetState(h, d, i, state, mask)) return false;
  return true;
}

// Deselects the others first, then selects the one to keep; with a negative index nothing stays
// selected. An item already selected is not deselected in between, so the parent hears of real
// changes alone.
[[nodiscard]] bool SelectOnly(HWND h, TListData* d, int keep) {
  for (int i = 0; i < Count(d); ++i)
    if (i != keep && !SetState(h, d, i, 0, LVIS_SELECTED)) return false;
  return keep < 0 || SetState(h, d, keep, LVIS_SELECTED, LVIS_SELECTED);
}

// The two ends may come in either order and both are included. Items outside the range lose their
// selection, so a range that shrinks lets go of the items it leaves.
[[nodiscard]] bool SelectRange(HWND h, TListData* d, int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  for (int i = 0; i < Count(d); ++i)
    if (!SetState(h, d, i, i >= lo && i <= hi ? LVIS_SELECTED : 0, LVIS_SELECTED)) return false;
  return true;
}

// A choice of an item by mouse or key, with the modifiers held.
[[nodiscard]] bool Choose(HWND h, TListData* d, int i, bool shift, bool ctrl, bool toggle) {
  const bool single = StyleOf(h) & LVS_SINGLESEL;
  // A choice of empty space clears the selection, but with Ctrl held it leaves everything as it
  // is.
  if (i < 0) return ctrl || SelectOnly(h, d, -1);
  // In a single-selection list Shift and Ctrl change nothing: the item becomes the one selected.
  if (single || (!shift && !ctrl)) {
    if (!SelectOnly(h, d, i)) return false;
    d->Anchor = i;
  } else if (shift) {
    // The anchor is not moved here, so further Shift choices turn around the same item: with
    // anchor 2, choosing 5 selects 2 to 5, and then choosing 0 selects 0 to 2. Without an anchor
    // the item alone is selected.
    if (!SelectRange(h, d, d->Anchor >= 0 ? d->Anchor : i, i)) return false;
  } else if (toggle && Valid(d, i)) {
    if (!SetState(h, d, i, (d->Items[size_t(i)].State & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED))
      return false;
    d->Anchor = i;
  }
  if (!SetFocusItem(h, d, i)) return false;
  EnsureVisible(h, d, i, false);
  return true;
}

[[nodiscard]] bool NotifyActivate(HWND h, TListData* d, UINT code, int i, POINT p) {
  NMITEMACTIVATE nm;
  nm.iItem = i;
  nm.ptAction = p;
  if (Valid(d, i)) nm.lParam = d->Items[size_t(i)].Param;
  // A negative key state has its high bit set, which means the key is down.
  if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= 0x0004;   // LVKF_SHIFT
  if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= 0x0002; // LVKF_CONTROL
  return SendNotify(h, code, &nm.hdr);
}

// ---- painting ----

UINT AlignOf(int fmt) {
  const int j = fmt & LVCFMT_JUSTIFYMASK;
  return j == LVCFMT_RIGHT ? DT_RIGHT : j == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
}

// Fills behind a label and leaves the matching text colour set in the DC; the callers draw with it
// afterwards. A selection in a window without the focus is drawn in button colours with
// LVS_SHOWSELALWAYS, and otherwise looks like an item that is not selected.
void DrawLabelBack(HWND h, HDC dc, TListData* d, UINT state, const RECT& r) {
  const bool focused = GetFocus() == h;
  if ((state & LVIS_SELECTED) && (focused || (StyleOf(h) & LVS_SHOWSELALWAYS))) {
    // System colour brushes belong to the system and are not deleted, unlike the solid brush made
    // below.
    FillRect(dc, &r, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    return;
  }
  if (d->TextBack != CLR_NONE && d->TextBack != CLR_DEFAULT) {
    HBRUSH b = CreateSolidBrush(d->TextBack);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  SetTextColor(dc, d->Text);
}

void DrawImage(HIMAGELIST list, int image, HDC dc, RECT r, bool selected) {
  if (!list || image < 0) return;
  ImageList_Draw(list, image, dc, r.left, r.top, selected ? ILD_TRANSPARENT | ILD_BLEND50 : ILD_TRANSPARENT);
}

// The item drawn as it is when its drawing starts: asked for its texts, the
// parent may change the items or destroy the list (false then).
[[nodiscard]] bool DrawReportItem(HWND h, HDC dc, TListData* d, int i) {
  // State and image are copied before the first text is asked for, because the parent's answer may
  // move or remove the items and a reference would then dangle.
  const UINT state = d->Items[size_t(i)].State;
  const int image = d->Items[size_t(i)].Image;
  const RECT b = Bounds(h, d, i);
  const bool selected = state & LVIS_SELECTED;
  const RECT icon = IconRect(h, d, i);
  DrawImage(d->Small, image, dc, icon, selected && GetFocus() == h);
  const RECT sel = RowSelectRect(h, d, i);
  DrawLabelBack(h, dc, d, state, sel);
  // The colour DrawLabelBack chose, kept because the loop switches between it and the plain text
  // colour for cells outside the selection.
  const COLORREF selectedText = GetTextColor(dc);
  for (size_t c = 0; c < d->Columns.size(); ++c) {
    RECT cell = ColumnRect(d, int(c), b);
    // The first cell begins after the icon and its indent. A column too narrow for that, or of no
    // width, is skipped before its text is asked for.
    if (c == 0) cell.left = icon.right;
    if (cell.right <= cell.left) continue;
    const bool inSelection = c == 0 || (d->ExStyle & LVS_EX_FULLROWSELECT);
    SetTextColor(dc, inSelection ? selectedText : d->Text);
    RECT text{cell.left + (c == 0 ? kLabelMargin : kCellMargin), cell.top, cell.right - kCellMargin, cell.bottom};
    const UINT align = AlignOf(d->Columns[c].Fmt);
    const std::string s = ItemText(h, d, i, c == 0 ? 0 : d->Columns[c].SubItem);
    if (!Alive(h)) return false;
    DrawText(dc, s.c_str(), int(s.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
  }
  if ((state & LVIS_FOCUSED) && GetFocus() == h) DrawFocusRect(dc, &sel);
  return true;
}

// Draws an item of the icon, small-icon or list view. The text is fetched before anything of the
// label is painted, so a list destroyed by the question stops with false after the image alone.
[[nodiscard]] bool DrawIconItem(HWND h, HDC dc, TListData* d, int i) {
  const UINT state = d->Items[size_t(i)].State;
  const int image = d->Items[size_t(i)].Image;
  const DWORD view = ViewOf(h);
  const bool selected = state & LVIS_SELECTED;
  DrawImage(view == LVS_ICON ? d->Large : d->Small, image, dc, IconRect(h, d, i), selected && GetFocus() == h);
  RECT label = LabelRect(h, d, i);
  const std::string s = ItemText(h, d, i, 0);
  if (!Alive(h)) return false;
  if (view == LVS_ICON) {
    // The label's own width, centred, up to two lines.
    RECT calc{0, 0, label.right - label.left, 0};
    DrawText(dc, s.c_str(), int(s.size()), &calc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_EDITCONTROL);
    // The box hugs the wrapped text. In a label area 71 wide, text 40 wide gives a box of 40 + 4 =
    // 44, placed (71 - 44) / 2 = 13 from the left. The height is held to two lines plus 2, so
    // longer labels are cut off and do not run into the cell below.
    const int w = std::min(int(calc.right) + 2 * kLabelMargin, int(label.right - label.left));
    const int hgt = std::min(int(calc.bottom) + 2, 2 * LineHeight(d) + 2);
    label = RECT{label.left + (label.right - label.left - w) / 2, label.top, 0, label.top + hgt};
    label.right = label.left + w;
  }
  DrawLabelBack(h, dc, d, state, label);
  RECT text{label.left + kLabelMargin, label.top, label.right - kLabelMargin, label.bottom};
  const UINT fmt = view == LVS_ICON ? DT_WORDBREAK | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EDITCONTROL
                                    : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  DrawText(dc, s.c_str(), int(s.size()), &text, fmt);
  if ((state & LVIS_FOCUSED) && GetFocus() == h) DrawFocusRect(dc, &label);
  return true;
}

void DrawGridLines(HWND h, HDC dc, TListData* d) {
  const RECT c = ClientArea(h);
  const int top = HeaderHeight(d), rh = RowHeight(d);
  HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
  // Starts on the last pixel line of the first row: under a header of 20 with rows of 17 the lines
  // fall at 36, 53 and so on. They go on below the last item to the bottom of the window.
  for (int y = top + rh - 1; y < c.bottom; y += rh) {
    RECT line{0, y, std::min(int(c.right), ReportWidth(d) - d->Origin.x), y + 1};
    FillRect(dc, &line, brush);
  }
  for (size_t col = 0; col < d->Columns.size(); ++col) {
    const RECT r = ColumnRect(d, int(col), RECT{0, top, 0, c.bottom});
    RECT line{r.right - 1, top, r.right, c.bottom};
    FillRect(dc, &line, brush);
  }
}

void Paint(HWND h, HDC dc, TListData* d) {
  const RECT c = ClientArea(h);
  // With CLR_NONE the list fills no background of its own.
  if (d->Back != CLR_NONE) {
    HBRUSH b = CreateSolidBrush(d->Back);
    FillRect(dc, &c, b);
    DeleteObject(b);
  }
  // Font, clip region, colours and background mode are put back by the RestoreDC at the end, which
  // also runs when the loop stops early.
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(d->Font));
  SetBkMode(dc, TRANSPARENT);
  const DWORD view = ViewOf(h);
  if (view == LVS_REPORT) {
    // Keeps partly scrolled rows from painting over the header. The grid is drawn next, before the
    // items, so a selection covers the lines under it.
    IntersectClipRect(dc, 0, HeaderHeight(d), c.right, c.bottom);
    if (d->ExStyle & LVS_EX_GRIDLINES) DrawGridLines(h, dc, d);
  }
  // An item whose texts changed the items is drawn again by the paint the
  // change asked for.
  for (int i = 0; i < Count(d); ++i) {
    const RECT b = Bounds(h, d, i);
    // Working out Bounds can itself ask the parent for texts, since cell widths may depend on the
    // labels. The index is checked again after it for the same reason.
    if (!Alive(h)) break;
    if (!Valid(d, i) || b.bottom <= 0 || b.top >= c.bottom || b.right <= 0 || b.left >= c.right) continue;
    if (!(view == LVS_REPORT ? DrawReportItem(h, dc, d, i) : DrawIconItem(h, dc, d, i))) break;
  }
  RestoreDC(dc, saved);
}

// ---- the header ----

void AddHeaderColumn(TListData* d, int index) {
  const TColumn& c = d->Columns[size_t(index)];
  HDITEMA it;
  it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
  it.pszText = const_cast<char*>(c.Text.c_str());
  it.cxy = c.Width;
  it.fmt = HDF_STRING | (c.Fmt & LVCFMT_JUSTIFYMASK);
  it.lParam = c.SubItem;
  SendMessageA(d->Header, HDM_INSERTITEMA, WPARAM(index), LPARAM(&it));
}

// The report's header, made when a report first shows (its parents hear
// of it: false when the list is gone after that).
[[nodiscard]] bool EnsureHeader(HWND h, TListData* d) {
  if (d->Header || ViewOf(h) != LVS_REPORT) return true;
  DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  if (!(StyleOf(h) & LVS_NOSORTHEADER)) style |= HDS_BUTTONS;
  const HWND header = CreateWindowExA(0, WC_HEADERA, "", style, 0, 0, 0, 0, h,
                                      reinterpret_cast<HMENU>(intptr_t(kHeaderId)), nullptr, nullptr);
  // Tested before the new handle is stored. When creation failed, the list goes on without a
  // header, and the code that uses it tests for null.
  if (!Alive(h)) return false;
  d->Header = header;
  if (!d->Header) return true;
  SendMessageA(d->Header, WM_SETFONT, WPARAM(d->Font), FALSE);
  // Columns may have been added in another view, before there was a header; they are handed over
  // now, in order.
  for (size_t i = 0; i < d->Columns.size(); ++i) AddHeaderColumn(d, int(i));
  return true;
}

// The width that fits the widest text of a column plus its margins. A widest text of 50 gives 50 +
// 20 + 4 + 6 = 80 in column 0 with images of 16, and 50 + 12 = 62 in the others. It may ask the
// parent for texts, so the caller checks the window afterwards.
int AutoWidth(HWND h, TListData* d, int column, bool useHeader) {
  const int sub = d->Columns[size_t(column)].SubItem;
  int w = 0;
  for (int i = 0; i < Count(d); ++i) w = std::max(w, TextWidth(d, ItemText(h, d, i, column == 0 ? 0 : sub)));
  w += column == 0 ? (d->Small ? IconSize(d->Small, 16).cx + 2 * kLabelMargin : 0) + 2 * kLabelMargin + kCellMargin
                   : 2 * kCellMargin;
  // The parent asked for the texts may have taken the column away.
  if (useHeader && column < int(d->Columns.size())) {
    w = std::max(w, TextWidth(d, d->Columns[size_t(column)].Text) + 4 * kCellMargin);
    // The last column reaches the right edge.
    if (column + 1 == int(d->Columns.size())) {
      int left = 0;
      for (int c = 0; c < column; ++c) left += d->Columns[size_t(c)].Width;
      // Fills what the columns before it leave: in a client area of 300 with 200 used, the last
      // column gets at least 100.
      w = std::max(w, int(ClientArea(h).right) - left);
    }
  }
  return w;
}

// The header tells the list's parent of the change, which may destroy the
// list: false when it is gone.
[[nodiscard]] bool SetColumnWidth(HWND h, TListData* d, int column, int width) {
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    width = AutoWidth(h, d, column, width == LVSCW_AUTOSIZE_USEHEADER);
    if (!Alive(h)) return false;
    if (column >= int(d->Columns.size())) return true;
  }
  // Stored before the header is told: the header's change notification comes back through
  // OnHeaderNotify, which writes the same width again.
  d->Columns[size_t(column)].Width = std::max(0, width);
  if (d->Header) {
    HDITEMA it;
    it.mask = HDI_WIDTH;
    it.cxy = d->Columns[size_t(column)].Width;
    SendMessageA(d->Header, HDM_SETITEMA, WPARAM(column), LPARAM(&it));
    if (!Alive(h)) return false;
  }
  Refresh(h, d);
  return true;
}

// What the header says goes on to the list view's parent; a column that
// changed is laid out again, and a click on one is LVN_COLUMNCLICK.
LRESULT OnHeaderNotify(HWND h, TListData* d, NMHDR* nm) {
  auto* hn = reinterpret_cast<NMHEADERA*>(nm);
  // Follows a width changed in the header, for instance by dragging a divider, so that Columns and
  // the header agree. The index is checked against Columns before it is used.
  if (nm->code == HDN_ITEMCHANGED && hn->pitem && (hn->pitem->mask & HDI_WIDTH) && hn->iItem >= 0 &&
      hn->iItem < int(d->Columns.size())) {
    d->Columns[size_t(hn->iItem)].Width = hn->pitem->cxy;
    Refresh(h, d);
  }
  // A double click on a divider fits the column to its texts. When that ends with the list gone,
  // nothing more may be sent.
  if (nm->code == HDN_DIVIDERDBLCLICK && hn->iItem >= 0 && hn->iItem < int(d->Columns.size()) &&
      !SetColumnWidth(h, d, hn->iItem, LVSCW_AUTOSIZE))
    return 0;
  if (nm->code == HDN_ITEMCLICK) {
    NMLISTVIEW lv;
    lv.iItem = -1;
    lv.iSubItem = hn->iItem;
    if (!SendNotify(h, LVN_COLUMNCLICK, &lv.hdr)) return 0;
  }
  // The parent's answer goes back to the header, which lets the parent refuse what the header asks
  // leave for, such as the start of a drag.
  LRESULT r = 0;
  (void)SendToParent(h, WM_NOTIFY, nm->idFrom, LPARAM(nm), &r);
  return r;
}

// ---- items ----

void SortInsertIndex(HWND h, TListData* d, int& index, const std::string& text) {
  const DWORD style = StyleOf(h);
  if (!(style & (LVS_SORTASCENDING | LVS_SORTDESCENDING))) return;
  const bool up = style & LVS_SORTASCENDING;
  index = 0;
  while (index < Count(d)) {
    const int cmp = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), -1,
                                   d->Items[size_t(index)].Text.c_str(), -1);
    if (up ? cmp == CSTR_LESS_THAN : cmp == CSTR_GREATER_THAN) break;
    ++index;
  }
}

// Copies the fields named in the mask and leaves the others. Insertion takes the state along
// directly; a change to an existing item passes false, because its state has to go through
// SetState for the parent to be asked.
void ApplyItem(TItem& t, const LVITEMA& it, bool withState) {
  if (it.mask & LVIF_TEXT) {
    t.TextCallback = it.pszText == LPSTR_TEXTCALLBACKA;
    t.Text = TextOf(it.pszText);
  }
  if (it.mask & LVIF_IMAGE) t.Image = it.iImage;
  if (it.mask & LVIF_PARAM) t.Param = it.lParam;
  if (it.mask & LVIF_INDENT) t.Indent = it.iIndent;
  if (withState && (it.mask & LVIF_STATE)) t.State = (t.State & ~it.stateMask) | (it.state & it.stateMask);
}

LRESULT OnInsertItem(HWND h, TListData* d, LPARAM lParam) {
  const auto* it = reinterpret_cast<const LVITEMA*>(lParam);
  if (!it || it->iSubItem != 0 || it->iItem < 0) return -1;
  TItem t;
  ApplyItem(t, *it, true);
  t.Id = d->NextId++;
  // An index past the end appends.
  int i = std::min(it->iItem, Count(d));
  SortInsertIndex(h, d, i, t.Text);
  d->Items.insert(d->Items.begin() + i, t);
  // The anchor stays with its item: an insertion at 2 moves an anchor of 5 to 6.
  if (d->Anchor >= i) ++d->Anchor;
  NMLISTVIEW nm;
  nm.iItem = i;
  nm.lParam = t.Param;
  // Sent once the item is in place, so the parent can already read it. The item's index is
  // returned even when the parent destroyed the list, but the layout is then not touched.
  if (SendNotify(h, LVN_INSERTITEM, &nm.hdr)) Refresh(h, d);
  return i;
}

// Called while the item still exists, so the parent can read it and release what its Param refers
// to. The index must be valid.
[[nodiscard]] bool NotifyDelete(HWND h, TListData* d, int i) {
  NMLISTVIEW nm;
  nm.iItem = i;
  nm.lParam = d->Items[size_t(i)].Param;
  return SendNotify(h, LVN_DELETEITEM, &nm.hdr);
}

LRESULT OnDeleteItem(HWND h, TListData* d, WPARAM index) {
  const int i = int(index);
  if (!Valid(d, i)) return FALSE;
  // Checked a second time because the parent may have deleted items itself while it heard of this
  // one.
  if (!NotifyDelete(h, d, i) || !Valid(d, i)) return FALSE;
  d->Items.erase(d->Items.begin() + i);
  // An anchor on the deleted item is dropped; one further down moves up with its item, so deleting
  // 2 turns an anchor of 5 into 4.
  if (d->Anchor == i) d->Anchor = -1;
  else if (d->Anchor > i) --d->Anchor;
  Refresh(h, d);
  return TRUE;
}

LRESULT OnDeleteAll(HWND h, TListData* d) {
  NMLISTVIEW nm;
  nm.iItem = -1;
  // A parent answering TRUE wants no LVN_DELETEITEM for each.
  LRESULT quiet = 0;
  if (!SendNotify(h, LVN_DELETEALLITEMS, &nm.hdr, &quiet)) return FALSE;
  // The items are all still in place during these notifications and are cleared together
  // afterwards, so the indexes reported match what the parent can read.
  for (int i = 0; !quiet && i < Count(d); ++i)
    if (!NotifyDelete(h, d, i)) return FALSE;
  d->Items.clear();
  d->Anchor = -1;
  d->Top = 0;
  d->Origin = {};
  Refresh(h, d);
  return TRUE;
}

// The item as it is when asked; its text last, which the parent answering
// may change the items for.
LRESULT OnGetItem(HWND h, TListData* d, LPARAM lParam) {
  auto* it = reinterpret_cast<LVITEMA*>(lParam);
  if (!it || !Valid(d, it->iItem)) return FALSE;
  // A sub-item has nothing but text here, so for one the other fields of the caller's record stay
  // as they were.
  if (it->iSubItem == 0) {
    const TItem& t = d->Items[size_t(it->iItem)];
    if (it->mask & LVIF_IMAGE) it->iImage = t.Image;
    if (it->mask & LVIF_PARAM) it->lParam = t.Param;
    if (it->mask & LVIF_STATE) it->state = t.State & it->stateMask;
    if (it->mask & LVIF_INDENT) it->iIndent = t.Indent;
  }
  if (it->mask & LVIF_TEXT) CopyText(ItemText(h, d, it->iItem, it->iSubItem), it->pszText, it->cchTextMax);
  return TRUE;
}

LRESULT OnSetItem(HWND h, TListData* d, LPARAM lParam) {
  const auto* it = reinterpret_cast<const LVITEMA*>(lParam);
  if (!it || !Valid(d, it->iItem)) return FALSE;
  TItem& t = d->Items[size_t(it->iItem)];
  if (it->iSubItem > 0) {
    if (!(it->mask & LVIF_TEXT)) return FALSE;
    // Grown on demand: setting sub-item 2 of an item without any makes 3 slots, of which slot 0
    // stays unused.
    if (t.Sub.size() <= size_t(it->iSubItem)) t.Sub.resize(size_t(it->iSubItem) + 1);
    t.Sub[size_t(it->iSubItem)] = TextOf(it->pszText);
  } else {
    ApplyItem(t, *it, false);
    // The state goes last, as its notifications may move the items, and the reference t is not
    // used after this. When the list is gone the answer is still TRUE, but Refresh is skipped.
    if ((it->mask & LVIF_STATE) && !SetState(h, d, it->iItem, it->state, it->stateMask)) return TRUE;
  }
  Refresh(h, d);
  return TRUE;
}

LRESULT OnSetItemState(HWND h, TListData* d, WPARAM index, LPARAM lParam) {
  const auto* it = reinterpret_cast<const LVITEMA*>(lParam);
  if (!it) return FALSE;
  // An index of -1 applies the change to the whole list.
  if (int(index) == -1) {
    (void)SetAllStates(h, d, it->state, it->stateMask);
    return TRUE;
  }
  if (!Valid(d, int(index))) return FALSE;
  // One focused item at a time.
  if ((it->stateMask & LVIS_FOCUSED) && (it->state & LVIS_FOCUSED) && !SetFocusItem(h, d, int(index))) return TRUE;
  (void)SetState(h, d, int(index), it->state, it->stateMask);
  return TRUE;
}

LRESULT OnColumn(HWND h, TListData* d, UINT msg, WPARAM index, LPARAM lParam) {
  auto* col = reinterpret_cast<LVCOLUMNA*>(lParam);
  const int i = int(index);
  switch (msg) {
    case LVM_INSERTCOLUMNA: {
      if (!col || i < 0) return -1;
      TColumn c;
      // A new column shows the sub-item of its own index unless the caller names one. An index
      // past the end is cut to it: 5 with two columns present becomes 2.
      c.SubItem = std::min(i, int(d->Columns.size()));
      if (col->mask & LVCF_TEXT) c.Text = TextOf(col->pszText);
      if (col->mask & LVCF_FMT) c.Fmt = col->fmt;
      if (col->mask & LVCF_WIDTH) c.Width = col->cx;
      if (col->mask & LVCF_SUBITEM) c.SubItem = col->iSubItem;
      if (col->mask & LVCF_IMAGE) c.Image = col->iImage;
      const int at = std::min(i, int(d->Columns.size()));
      d->Columns.insert(d->Columns.begin() + at, c);
      if (d->Header) AddHeaderColumn(d, at);
      Refresh(h, d);
      return at;
    }
    case LVM_DELETECOLUMN:
      if (i < 0 || i >= int(d->Columns.size())) return FALSE;
      d->Columns.erase(d->Columns.begin() + i);
      if (d->Header) SendMessageA(d->Header, HDM_DELETEITEM, index, 0);
      Refresh(h, d);
      return TRUE;
    case LVM_GETCOLUMNA: {
      if (!col || i < 0 || i >= int(d->Columns.size())) return FALSE;
      const TColumn& c = d->Columns[size_t(i)];
      if (col->mask & LVCF_TEXT) CopyText(c.Text, col->pszText, col->cchTextMax);
      if (col->mask & LVCF_FMT) col->fmt = c.Fmt;
      if (col->mask & LVCF_WIDTH) col->cx = c.Width;
      if (col->mask & LVCF_SUBITEM) col->iSubItem = c.SubItem;
      if (col->mask & LVCF_IMAGE) col->iImage = c.Image;
      if (col->mask & LVCF_ORDER) {
        HDITEMA hi;
        hi.mask = HDI_ORDER;
        // The order on screen is known to the header alone; without one the columns stand in index
        // order.
        col->iOrder = d->Header && SendMessageA(d->Header, HDM_GETITEMA, index, LPARAM(&hi)) ? hi.iOrder : i;
      }
      return TRUE;
    }
    case LVM_SETCOLUMNA: {
      if (!col || i < 0 || i >= int(d->Columns.size())) return FALSE;
      TColumn& c = d->Columns[size_t(i)];
      if (col->mask & LVCF_TEXT) c.Text = TextOf(col->pszText);
      if (col->mask & LVCF_FMT) c.Fmt = col->fmt;
      if (col->mask & LVCF_SUBITEM) c.SubItem = col->iSubItem;
      if (col->mask & LVCF_IMAGE) c.Image = col->iImage;
      if (d->Header) {
        HDITEMA hi;
        hi.mask = HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
        hi.pszText = const_cast<char*>(c.Text.c_str());
        hi.fmt = HDF_STRING | (c.Fmt & LVCFMT_JUSTIFYMASK);
        hi.lParam = c.SubItem;
        SendMessageA(d->Header, HDM_SETITEMA, index, LPARAM(&hi));
        // The header's notification may have led the parent to destroy the list, so neither it nor
        // its columns may be touched after that.
        if (!Alive(h)) return TRUE;
      }
      if (col->mask & LVCF_WIDTH) (void)SetColumnWidth(h, d, i, col->cx);
      else Refresh(h, d);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      // The list view has one width for all its columns, so the index does not matter.
      if (ViewOf(h) == LVS_LIST) return CellSize(h, d).cx;
      return i >= 0 && i < int(d->Columns.size()) ? d->Columns[size_t(i)].Width : 0;
    case LVM_SETCOLUMNWIDTH: {
      // Taken as a signed 16-bit value so that the automatic codes survive: a low word of 0xFFFF
      // becomes -1, which is LVSCW_AUTOSIZE.
      const int width = int(int16_t(LOWORD(uintptr_t(lParam))));
      if (ViewOf(h) == LVS_LIST) {
        d->ListColumnWidth = width < 0 ? 0 : width;
        Refresh(h, d);
        return TRUE;
      }
      if (i < 0 || i >= int(d->Columns.size())) return FALSE;
      (void)SetColumnWidth(h, d, i, width);
      return TRUE;
    }
    default: return 0;
  }
}

// ---- finding items ----

int NextInDirection(HWND h, TListData* d, int i, UINT vkOrFlag) {
  const int n = Count(d);
  if (n == 0) return -1;
  const DWORD view = ViewOf(h);
  int step = 1;
  bool vertical = vkOrFlag == VK_UP || vkOrFlag == VK_DOWN || vkOrFlag == LVNI_ABOVE || vkOrFlag == LVNI_BELOW;
  const bool back = vkOrFlag == VK_UP || vkOrFlag == VK_LEFT || vkOrFlag == LVNI_ABOVE || vkOrFlag == LVNI_TOLEFT;
  if (view == LVS_LIST) step = vertical ? 1 : RowsPerColumn(h, d);
  else if (IconView(view)) step = vertical ? PerRow(h, d) : 1;
  else if (!vertical) return i;  // the report scrolls across instead
  const int j = i + (back ? -step : step);
  return j < 0 || j >= n ? i : j;
}

LRESULT OnGetNextItem(HWND h, TListData* d, WPARAM start, LPARAM flags) {
  const UINT f = UINT(flags);
  const UINT geometric = f & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
  // The caller's start: -1 (or less) is before the first item.
  const int64_t from = std::max<int64_t>(int(start), -1);
  if (geometric) {
    if (from < 0 || from >= Count(d)) return -1;
    const int j = NextInDirection(h, d, int(from), geometric);
    // No neighbour in that direction is reported as -1, while the keyboard code takes the same
    // result as staying put.
    return j == int(from) ? -1 : j;
  }
  for (int64_t i = from + 1; i < Count(d); ++i) {
    const UINT s = d->Items[size_t(i)].State;
    if ((f & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
    if ((f & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

LRESULT OnFindItem(HWND h, TListData* d, WPARAM start, LPARAM lParam) {
  const auto* fi = reinterpret_cast<const LVFINDINFOA*>(lParam);
  if (!fi || Count(d) == 0) return -1;
  // The record is the caller's, and the items may change while the parent
  // gives their texts: the search goes on over the items as they are.
  const UINT flags = fi->flags;
  const LPARAM param = fi->lParam;
  const std::string want = fi->psz ? fi->psz : "";
  if (!(flags & LVFI_PARAM) && !fi->psz) return -1;
  const int n = Count(d);
  // The search begins after the start item: -1 begins at 0. With 10 items, a start of 7 and
  // LVFI_WRAP it visits 8, 9, then 0 to 7, so the start item comes last and none is tried twice.
  const int64_t first = std::max<int64_t>(int(start), -1) + 1;
  for (int k = 0; k < n; ++k) {
    const int64_t i = first + k;
    if (i >= n && !(flags & LVFI_WRAP)) break;
    const int j = int(i % n);
    // The count n is from the beginning of the search; a parent that deleted items since may have
    // left j past the end.
    if (!Valid(d, j)) break;
    if (flags & LVFI_PARAM) {
      if (d->Items[size_t(j)].Param == param) return j;
      continue;
    }
    const std::string text = ItemText(h, d, j, 0);
    if (!Alive(h)) return -1;
    if ((flags & LVFI_PARTIAL) ? StartsWithNoCase(text, want) : EqualsNoCase(text, want)) return j;
  }
  return -1;
}

// The caller's comparison may destroy the list or add, remove or change
// items: the items are sorted aside, by what they held when the sort began,
// and the items as they are now take that order while the list is there and
// holds the same ones.
LRESULT OnSortItems(HWND h, TListData* d, WPARAM lParamSort, LPARAM compare) {
  auto fn = reinterpret_cast<PFNLVCOMPARE>(compare);
  if (!fn) return FALSE;
  // What the comparison needs, copied out of the items, so the sort reads nothing that the
  // caller's function could change under it.
  struct TKey {
    unsigned Id;
    LPARAM Param;
  };
  std::vector<TKey> order;
  for (const TItem& t : d->Items) order.push_back({t.Id, t.Param});
  bool alive = true;
  std::stable_sort(order.begin(), order.end(), [&](const TKey& a, const TKey& b) {
    // Once the window is gone the caller's function is not called again; the sort runs out on this
    // answer and its result is thrown away below.
    if (!alive) return false;
    const int sign = fn(a.Param, b.Param, LPARAM(lParamSort));
    alive = Alive(h);
    return sign < 0;
  });
  if (!alive || order.size() != d->Items.size()) return FALSE;
  std::unordered_map<unsigned, size_t> at;
  for (size_t i = 0; i < d->Items.size(); ++i) at[d->Items[i].Id] = i;
  // Equal counts and each id found mean the same set of items. This is settled before the first
  // item is moved out, since giving up halfway would leave emptied items in the list.
  for (const TKey& k : order)
    if (!at.count(k.Id)) return FALSE;
  std::vector<TItem> sorted;
  for (const TKey& k : order) sorted.push_back(std::move(d->Items[at[k.Id]]));
  d->Items = std::move(sorted);
  Refresh(h, d);
  return TRUE;
}

LRESULT OnGetItemRect(HWND h, TListData* d, WPARAM index, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r || !Valid(d, int(index))) return FALSE;
  // The record serves both ways: its left field says which part is wanted, and is then overwritten
  // by the answer. A code not named here gives the whole item.
  switch (r->left) {
    case LVIR_ICON: *r = IconRect(h, d, int(index)); break;
    case LVIR_LABEL: *r = LabelRect(h, d, int(index)); break;
    case LVIR_SELECTBOUNDS: {
      RECT a = IconRect(h, d, int(index)), b = RowSelectRect(h, d, int(index));
      UnionRect(r, &a, &b);
      break;
    }
    default: *r = Bounds(h, d, int(index)); break;
  }
  return TRUE;
}

LRESULT OnGetSubItemRect(HWND h, TListData* d, WPARAM index, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r || !Valid(d, int(index)) || ViewOf(h) != LVS_REPORT) return FALSE;
  const int column = r->top;
  if (column < 0 || column >= int(d->Columns.size())) return FALSE;
  // Passed on with the record untouched, so the part asked for in r->left still counts for the
  // first column. The other columns give their whole cell.
  if (column == 0) return OnGetItemRect(h, d, index, lParam);
  *r = ColumnRect(d, column, Bounds(h, d, int(index)));
  return TRUE;
}

LRESULT OnSubItemHitTest(HWND h, TListData* d, LPARAM lParam) {
  auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
  if (!info) return -1;
  info->iItem = HitTest(h, d, info->pt, &info->flags);
  info->iSubItem = 0;
  // HitTest misses the cells of the other columns unless the full row is selectable, so they are
  // looked for here, row by row and then column by column.
  if (ViewOf(h) == LVS_REPORT && info->flags == LVHT_NOWHERE) {
    for (int i = 0; i < Count(d); ++i) {
      const RECT b = Bounds(h, d, i);
      if (info->pt.y < b.top || info->pt.y >= b.bottom) continue;
      for (size_t c = 0; c < d->Columns.size(); ++c)
        if (RectHas(ColumnRect(d, int(c), b), info->pt)) {
          info->iItem = i;
          info->iSubItem = int(c);
          info->flags = LVHT_ONITEMLABEL;
          return i;
        }
    }
  } else if (ViewOf(h) == LVS_REPORT && info->iItem >= 0) {
    const RECT b = Bounds(h, d, info->iItem);
    // The item is known already, from its icon, its label or the full row; the column under the
    // point is what remains to be found.
    for (size_t c = 0; c < d->Columns.size(); ++c)
      if (RectHas(ColumnRect(d, int(c), b), info->pt)) info->iSubItem = int(c);
  }
  return info->iItem;
}

// ---- input ----

void OnButtonDown(HWND h, TListData* d, POINT p, bool right, bool dbl) {
  // Whoever hears of the focus moving may destroy the list.
  if (GetFocus() != h && (SetFocus(h), !Alive(h))) return;
  UINT flags;
  const int i = HitTest(h, d, p, &flags);
  // Hit testing may have asked the parent for texts, which can end the list.
  if (!Alive(h)) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // A right press on a selected item leaves the selection as it is, so a menu can act on several
  // items. Elsewhere a right press chooses like a plain click, as Shift and Ctrl are masked out
  // for it.
  if (!(right && Valid(d, i) && (d->Items[size_t(i)].State & LVIS_SELECTED)) &&
      !Choose(h, d, i, shift && !right, ctrl && !right, true))
    return;
  if (dbl && NotifyActivate(h, d, right ? NM_RDBLCLK : NM_DBLCLK, i, p) && !right && i >= 0)
    (void)NotifyActivate(h, d, LVN_ITEMACTIVATE, i, p);
}

// Tells the parent of the key first, and reads the count and the focus after that, since the
// parent may change both. Arrow and paging keys work out a target index that is chosen at the end;
// the other keys act at once and return.
void OnKeyDown(HWND h, TListData* d, WPARAM vk, LPARAM flags) {
  NMLVKEYDOWN nm;
  nm.wVKey = WORD(vk);
  nm.flags = UINT(flags);
  if (!SendNotify(h, LVN_KEYDOWN, &nm.hdr)) return;
  const int n = Count(d);
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const int focus = FocusedItem(d);
  const int from = focus >= 0 ? focus : 0;
  int to = -1;
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
      if (ViewOf(h) == LVS_REPORT && (vk == VK_LEFT || vk == VK_RIGHT)) {
        ScrollBy(h, d, vk == VK_LEFT ? -kHScrollStep : kHScrollStep, 0);
        return;
      }
      // With no focused item the first arrow key goes to item 0 instead of moving on from it.
      to = focus < 0 ? 0 : NextInDirection(h, d, from, UINT(vk));
      break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR:
    case VK_NEXT: {
      const int page = ViewOf(h) == LVS_REPORT ? FullRowsShown(h, d) : RowsPerColumn(h, d);
      // A page moves one row less than is shown, so one row stays in sight: with 10 rows, Page
      // Down from 3 goes to 12. The upper limit is held at 0 so that the clamp has a proper range
      // in an empty list.
      to = std::clamp(from + (vk == VK_NEXT ? page - 1 : 1 - page), 0, std::max(0, n - 1));
      break;
    }
    case VK_SPACE:
      if (focus >= 0) (void)Choose(h, d, focus, shift, ctrl, true);
      return;
    case VK_RETURN:
      if (SendSimpleNotify(h, NM_RETURN) && focus >= 0) (void)NotifyActivate(h, d, LVN_ITEMACTIVATE, focus, POINT{});
      return;
    default: return;
  }
  // An empty list ends here, also for End, which gave -1.
  if (n == 0 || to < 0) return;
  if (ctrl && !shift) {
    // Ctrl moves the focus without choosing.
    if (SetFocusItem(h, d, to)) EnsureVisible(h, d, to, false);
    return;
  }
  (void)Choose(h, d, to, shift, false, false);
}

// ---- the view ----

void ViewChanged(HWND h, TListData* d) {
  d->Top = 0;
  d->Origin = {};
  if (EnsureHeader(h, d)) Refresh(h, d);
}

LRESULT OnSetView(HWND h, TListData* d, WPARAM view) {
  // Indexed by the LV_VIEW_ value, so the order matters: icon 0, details 1, small icon 2, list 3.
  // WPARAM is unsigned, so the upper bound below is the one check needed.
  static const DWORD kStyles[] = {LVS_ICON, LVS_REPORT, LVS_SMALLICON, LVS_LIST};
  if (view > LV_VIEW_LIST) return -1;
  SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR((StyleOf(h) & ~LVS_TYPEMASK) | kStyles[view]));
  ViewChanged(h, d);
  return 1;
}

LRESULT OnGetView(HWND h) {
  switch (ViewOf(h)) {
    case LVS_REPORT: return LV_VIEW_DETAILS;
    case LVS_SMALLICON: return LV_VIEW_SMALLICON;
    case LVS_LIST: return LV_VIEW_LIST;
    default: return LV_VIEW_ICON;
  }
}

// The get and set messages of a colour share one slot, and the label background is what remains
// after the first two. A colour is stored as given, including CLR_NONE, which DrawLabelBack and
// Paint take as no fill.
LRESULT OnColorMessage(HWND h, TListData* d, UINT msg, LPARAM lParam) {
  COLORREF* slot = msg == LVM_SETBKCOLOR || msg == LVM_GETBKCOLOR       ? &d->Back
                   : msg == LVM_SETTEXTCOLOR || msg == LVM_GETTEXTCOLOR ? &d->Text
                                                                        : &d->TextBack;
  if (msg == LVM_GETBKCOLOR || msg == LVM_GETTEXTCOLOR || msg == LVM_GETTEXTBKCOLOR) return LRESULT(*slot);
  *slot = COLORREF(lParam);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnImageList(HWND h, TListData* d, UINT msg, WPARAM which, LPARAM list) {
  HIMAGELIST* slot = which == LVSIL_SMALL ? &d->Small : which == LVSIL_STATE ? &d->State : &d->Large;
  if (msg == LVM_GETIMAGELIST) return LRESULT(*slot);
  // The previous list goes back to the caller and is not destroyed here. The layout is redone
  // because cell and row sizes depend on the images.
  HIMAGELIST old = *slot;
  *slot = reinterpret_cast<HIMAGELIST>(list);
  Refresh(h, d);
  return LRESULT(old);
}

LRESULT OnQuery(HWND h, TListData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // In the list view Top counts columns, so with 10 rows in each, a Top of 2 means item 20. The
    // icon views have no first row and answer 0.
    case LVM_GETTOPINDEX: return ViewOf(h) == LVS_REPORT ? d->Top : ViewOf(h) == LVS_LIST ? d->Top * RowsPerColumn(h, d) : 0;
    case LVM_GETCOUNTPERPAGE: {
      const RECT c = ClientArea(h);
      if (ViewOf(h) == LVS_REPORT) return FullRowsShown(h, d);
      if (ViewOf(h) == LVS_LIST)
        return RowsPerColumn(h, d) * std::max(1, int(c.right / std::max(1, int(CellSize(h, d).cx))));
      return Count(d);
    }
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(lParam);
      if (!p || !IconView(ViewOf(h))) return FALSE;
      *p = d->Origin;
      return TRUE;
    }
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !IconView(ViewOf(h))) return FALSE;
      const SIZE s = ContentSize(h, d);
      *r = RECT{-d->Origin.x, -d->Origin.y, s.cx - d->Origin.x, s.cy - d->Origin.y};
      return TRUE;
    }
    case LVM_GETITEMSPACING: {
      const SIZE cell = CellSize(h, d);
      return LRESULT(MAKELONG(WORD(cell.cx), WORD(cell.cy)));
    }
    case LVM_GETSTRINGWIDTHA: return lParam ? TextWidth(d, reinterpret_cast<const char*>(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(d->Items.begin(), d->Items.end(), [](const TItem& t) { return t.State & LVIS_SELECTED; });
    case LVM_GETITEMSTATE: return Valid(d, int(wParam)) ? LRESULT(d->Items[size_t(int(wParam))].State & UINT(lParam)) : 0;
    case LVM_GETITEMPOSITION: {
      auto* p = reinterpret_cast<POINT*>(lParam);
      if (!p || !Valid(d, int(wParam))) return FALSE;
      const RECT b = Bounds(h, d, int(wParam));
      *p = POINT{b.left, b.top};
      return TRUE;
    }
    case LVM_SETITEMPOSITION: {
      if (!Valid(d, int(wParam)) || !IconView(ViewOf(h))) return FALSE;
      TItem& t = d->Items[size_t(int(wParam))];
      t.HasPos = true;
      // The caller's position is relative to the window, so the scroll offset is added to get view
      // coordinates, the reverse of what Bounds does: (40, 30) with Origin (0, 100) is stored as
      // (40, 130). The place holds until LVM_ARRANGE clears it.
      t.Pos = POINT{GET_X_LPARAM(lParam) + d->Origin.x, GET_Y_LPARAM(lParam) + d->Origin.y};
      Refresh(h, d);
      return TRUE;
    }
    default: return 0;
  }
}

LRESULT OnItemMessage(HWND h, TListData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LVM_INSERTITEMA: return OnInsertItem(h, d, lParam);
    case LVM_DELETEITEM: return OnDeleteItem(h, d, wParam);
    case LVM_DELETEALLITEMS: return OnDeleteAll(h, d);
    case LVM_GETITEMA: return OnGetItem(h, d, lParam);
    case LVM_SETITEMA: return OnSetItem(h, d, lParam);
    case LVM_GETITEMCOUNT: return Count(d);
    case LVM_SETITEMSTATE: return OnSetItemState(h, d, wParam, lParam);
    case LVM_GETITEMTEXTA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it || !Valid(d, int(wParam))) return 0;
      const std::string s = ItemText(h, d, int(wParam), it->iSubItem);
      CopyText(s, it->pszText, it->cchTextMax);
      // The length that fits with room for the ending null: a text of 10 with cchTextMax 5 answers
      // 4, and a size of 0 answers 0.
      return LRESULT(std::min(s.size(), size_t(std::max(0, it->cchTextMax - 1))));
    }
    case LVM_SETITEMTEXTA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it) return FALSE;
      // Works on a copy so that the caller's record stays as it was. With the mask cut to
      // LVIF_TEXT, other fields that may hold leftovers are ignored.
      LVITEMA copy = *it;
      copy.iItem = int(wParam);
      copy.mask = LVIF_TEXT;
      return OnSetItem(h, d, LPARAM(&copy));
    }
    case LVM_GETNEXTITEM: return OnGetNextItem(h, d, wParam, lParam);
    case LVM_FINDITEMA: return OnFindItem(h, d, wParam, lParam);
    case LVM_SORTITEMS: return OnSortItems(h, d, wParam, lParam);
    case LVM_GETITEMRECT: return OnGetItemRect(h, d, wParam, lParam);
    case LVM_GETSUBITEMRECT: return OnGetSubItemRect(h, d, wParam, lParam);
    case LVM_HITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = HitTest(h, d, info->pt, &info->flags);
      return info->iItem;
    }
    case LVM_SUBITEMHITTEST: return OnSubItemHitTest(h, d, lParam);
    case LVM_ENSUREVISIBLE: EnsureVisible(h, d, int(wParam), lParam != 0); return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_ARRANGE:
      // Forgets the places set by hand, so the items fall back to the grid cells of their indexes.
      for (TItem& t : d->Items) t.HasPos = false;
      Refresh(h, d);
      return TRUE;
    default: return 0;
  }
}

// The header takes the same font.
void FontChanged(HWND h, TListData* d, bool redraw) {
  if (d->Header) SendMessageA(d->Header, WM_SETFONT, WPARAM(d->Font), redraw);
  // Row heights and label widths come from the font, so the scroll range and header place are
  // worked out again.
  Refresh(h, d);
}

LRESULT ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TListData* d = ControlData<TListData>(h);
  if (!d) {
    // Some messages, such as WM_GETMINMAXINFO, reach a window before WM_NCCREATE. They get the
    // default handling, as there is no data yet.
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    CreateControlData<TListData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  const TAskingProcedure procedure;
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint, &FontChanged)) return *r;
  // Split as signed values, because positions left of or above the window are negative while the
  // mouse is captured and on a second screen. It has a meaning for the mouse messages alone.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CREATE: ViewChanged(h, d); return 0;
    case WM_NCDESTROY:
      ReleaseAskingState<TListData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SIZE: UpdateScroll(h, d); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_STYLECHANGED:
      if (wParam == WPARAM(GWL_STYLE)) ViewChanged(h, d);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      (void)SendSimpleNotify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    // Tells a dialog to leave the arrow keys to the list instead of moving the focus between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: OnButtonDown(h, d, at, false, false); return 0;
    case WM_LBUTTONDBLCLK: OnButtonDown(h, d, at, false, true); return 0;
    case WM_RBUTTONDOWN: OnButtonDown(h, d, at, true, false); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      UINT flags;
      (void)NotifyActivate(h, d, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, HitTest(h, d, at, &flags), at);
      return 0;
    }
    case WM_KEYDOWN: OnKeyDown(h, d, wParam, lParam); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(h, d, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), int(int16_t(HIWORD(wParam))));
      return 0;
    case WM_MOUSEWHEEL: {
      // Three lines for each whole notch, upwards when positive: a delta of 240 is 2 notches and 6
      // line-ups. The list view has no vertical scrolling, so there the wheel moves it sideways.
      const int notches = int(int16_t(HIWORD(wParam))) / WHEEL_DELTA;
      for (int k = 0; k < std::abs(notches) * 3; ++k)
        OnScroll(h, d, ViewOf(h) == LVS_LIST ? SB_HORZ : SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    }
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // Notifications from other child windows go on to the default procedure.
      if (nm && d->Header && nm->hwndFrom == d->Header) return OnHeaderNotify(h, d, nm);
      break;
    }
    case LVM_GETBKCOLOR:
    case LVM_SETBKCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR:
    case LVM_SETTEXTBKCOLOR: return OnColorMessage(h, d, msg, lParam);
    case LVM_GETIMAGELIST:
    case LVM_SETIMAGELIST: return OnImageList(h, d, msg, wParam, lParam);
    case LVM_INSERTCOLUMNA:
    case LVM_DELETECOLUMN:
    case LVM_GETCOLUMNA:
    case LVM_SETCOLUMNA:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH: return OnColumn(h, d, msg, wParam, lParam);
    case LVM_GETHEADER: return LRESULT(d->Header);
    case LVM_SCROLL: ScrollBy(h, d, int(wParam), int(lParam)); return TRUE;
    case LVM_SETVIEW: return OnSetView(h, d, wParam);
    case LVM_GETVIEW: return OnGetView(h);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = d->ExStyle;
      // A mask of 0 stands for all bits, so the new style replaces the old one. Otherwise the bits
      // in the mask alone change: LVS_EX_FULLROWSELECT as both mask and value sets that bit and
      // keeps the rest.
      const DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
      d->ExStyle = (d->ExStyle & ~mask) | (DWORD(lParam) & mask);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return d->ExStyle;
    case LVM_GETCALLBACKMASK: return d->CallbackMask;
    case LVM_SETCALLBACKMASK: d->CallbackMask = UINT(wParam); return TRUE;
    case LVM_GETSELECTIONMARK: return d->Anchor;
    case LVM_SETSELECTIONMARK: {
      const int old = d->Anchor;
      // Taken without a range check. SelectRange compares item indexes with the anchor and does
      // not index by it, so a value past the end selects up to the last item.
      d->Anchor = int(lParam);
      return old;
    }
    case LVM_SETITEMCOUNT: return TRUE;
    case LVM_EDITLABELA:
    case LVM_GETEDITCONTROL: return 0;
    case LVM_GETCOLUMNORDERARRAY:
    case LVM_SETCOLUMNORDERARRAY: {
      if (!d->Header) return FALSE;
      const LRESULT r = SendMessageA(d->Header, msg == LVM_GETCOLUMNORDERARRAY ? HDM_GETORDERARRAY : HDM_SETORDERARRAY,
                                     wParam, lParam);
      if (msg == LVM_SETCOLUMNORDERARRAY) InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_GETORIGIN:
    case LVM_GETVIEWRECT:
    case LVM_GETITEMSPACING:
    case LVM_GETSTRINGWIDTHA:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETITEMSTATE:
    case LVM_GETITEMPOSITION:
    case LVM_SETITEMPOSITION: return OnQuery(h, d, msg, wParam, lParam);
    default:
      // Must come after the cases above, which take their messages out of this range first. A list
      // view message that OnItemMessage does not know answers 0 and does not reach the default
      // procedure.
      if (msg >= LVM_FIRST && msg < LVM_FIRST + 0x100) return OnItemMessage(h, d, msg, wParam, lParam);
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterListViewClass() {
  // Without CS_DBLCLKS Windows would send a second button press instead of WM_LBUTTONDBLCLK, and
  // items would not be activated by double clicks.
  RegisterControlClass(WC_LISTVIEWA, &ListProc, CS_DBLCLKS, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
