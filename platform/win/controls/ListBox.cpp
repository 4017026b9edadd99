// The "ListBox" class, and the "ComboLBox" drop-down list of combo boxes,
// which is the same list in a pop-up window that reports to its combo box.
#include "platform/win/controls/ListBox.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/user/Input.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

// One stored row. Data is the caller's own value, and in lists without strings it is the whole
// item. Selected counts only in multiple-selection lists; a single selection lives in
// TListData::CurSel.
struct TItem {
  std::string Text;
  ULONG_PTR Data = 0;
  bool Selected = false;
  int Height = 0;  // owner-drawn items of varying height
};

// The state of one list window, made at WM_NCCREATE and freed at WM_NCDESTROY. Caret, Anchor and
// CurSel are item indexes, with -1 for none, so code that inserts or removes items has to move
// them along.
struct TListData {
  std::vector<TItem> Items;
  int VirtualCount = 0;  // LBS_NODATA: items without storage
  int Top = 0;
  int Caret = -1;        // the item with the focus rectangle
  int Anchor = -1;       // where extended selections start
  int CurSel = -1;       // single selection
  int ItemHeight = 0;
  HFONT Font = nullptr;
  bool Focused = false;
  // Set while a press in the list goes on. Losing the capture or the focus clears it, so a later
  // mouse move or release does nothing.
  bool Tracking = false;
  // False after WM_SETREDRAW with 0: Invalidate then does nothing until drawing is turned on
  // again.
  bool Redraw = true;
  int HorzExtent = 0;
  int HorzPos = 0;
  std::vector<int> TabStops;
  // The letters typed so far, which TypeAhead matches as a prefix and drops after a pause.
  std::string Search;
  DWORD SearchTime = 0;
  HWND Combo = nullptr;  // ComboLBox: the combo box it belongs to
  bool ComboHot = false;  // the pointer went over the drop-down list
  // Set while the drop-down list's own scroll bar is worked, so that the capture moving then does
  // not close the list.
  bool ScrollTracking = false;
  bool WantVert = false;  // the style asked for the bars, which come and go
  bool WantHorz = false;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }

bool NoData(HWND h) { return (StyleOf(h) & LBS_NODATA) != 0; }
bool OwnerDraw(HWND h) { return (StyleOf(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list that draws its own items has strings whether or not LBS_HASSTRINGS is set. An owner-drawn
// one needs the style; without it the item is only its Data.
bool HasStrings(HWND h) { return !OwnerDraw(h) || (StyleOf(h) & LBS_HASSTRINGS); }
// Lists without stored items are left out, since there is no TItem to keep a height in.
bool Variable(HWND h) { return (StyleOf(h) & LBS_OWNERDRAWVARIABLE) != 0 && !NoData(h); }
bool MultiSel(HWND h) { return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Extended(HWND h) { return (StyleOf(h) & LBS_EXTENDEDSEL) != 0; }

// The limit for item indexes in both kinds of list. With LBS_NODATA, Items stays empty, so check
// NoData before indexing it even when Valid says yes.
int Count(HWND h, const TListData* l) { return NoData(h) ? l->VirtualCount : int(l->Items.size()); }
bool Valid(HWND h, const TListData* l, int i) { return i >= 0 && i < Count(h, l); }

// A multiple-selection list with LBS_NODATA has nowhere to keep the flags, so the answer there is
// false.
bool IsSelected(HWND h, const TListData* l, int i) {
  if (!Valid(h, l, i)) return false;
  if (!MultiSel(h)) return i == l->CurSel;
  return !NoData(h) && l->Items[size_t(i)].Selected;
}

// At least 1, so loops that add up heights move on with each item. An index that is not valid gets
// the common height, which lets callers measure a row of an empty list.
int HeightOf(HWND h, const TListData* l, int i) {
  if (Variable(h) && Valid(h, l, i)) return std::max(1, l->Items[size_t(i)].Height);
  return std::max(1, l->ItemHeight);
}

RECT ClientRect(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r;
}

// Items that fit completely from the top one on (at least one).
int VisibleCount(HWND h, const TListData* l, int from) {
  const int height = ClientRect(h).bottom;
  int y = 0, n = 0;
  // With a client height of 50 and items of 16, y runs 16, 32, 48 and stops at 64, so three items
  // fit.
  for (int i = from; i < Count(h, l); ++i) {
    y += HeightOf(h, l, i);
    if (y > height) break;
    ++n;
  }
  // One is the least even for an empty list or an item taller than the window, so that paging by
  // this count still moves.
  return std::max(1, n);
}

// The highest top index that still fills the window.
int MaxTop(HWND h, const TListData* l) {
  const int height = ClientRect(h).bottom;
  int y = 0;
  int i = Count(h, l) - 1;
  // Adds heights from the last item upwards. With ten items of 16 in a height of 50, items 9, 8
  // and 7 fit and item 6 does not, so the answer is 7.
  for (; i >= 0; --i) {
    y += HeightOf(h, l, i);
    if (y > height) return i + 1;
  }
  return 0;
}

// Places an item relative to the top one, in client coordinates. An item above it gets a negative
// y: with Top 3 and heights of 16, item 1 starts at -32. The row is as wide as the window or the
// horizontal extent, whichever is more, and moves left by HorzPos.
RECT ItemRect(HWND h, const TListData* l, int i) {
  RECT c = ClientRect(h);
  int y = 0;
  if (i >= l->Top) {
    for (int k = l->Top; k < i; ++k) y += HeightOf(h, l, k);
  } else {
    for (int k = i; k < l->Top; ++k) y -= HeightOf(h, l, k);
  }
  const int width = std::max<int>(c.right, l->HorzExtent);
  return RECT{-l->HorzPos, y, -l->HorzPos + width, y + HeightOf(h, l, i)};
}

// Gives -1 above the window and below the last item. With heights of 16, y 20 is the item after
// Top. The x position plays no part, and y is not checked against the window's bottom; callers do
// that.
int ItemAtY(HWND h, const TListData* l, int y) {
  if (y < 0) return -1;
  int top = 0;
  for (int i = l->Top; i < Count(h, l); ++i) {
    top += HeightOf(h, l, i);
    if (y < top) return i;
  }
  return -1;
}

void Invalidate(HWND h, TListData* l) {
  if (l->Redraw) InvalidateRect(h, nullptr, TRUE);
}

// A bar shown or hidden sizes the window again, and the parent told of that
// may destroy it (its OnResize frees the control): false then, and the
// caller touches the list's state no more.
bool UpdateScrollBars(HWND h, TListData* l) {
  const DWORD style = StyleOf(h);
  // The wish noted at creation decides here, since hiding a bar takes its bit out of the window's
  // style.
  if (l->WantVert) {
    const int count = Count(h, l);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    // The range ends at the last index and the page is the number of visible items. Ten items with
    // three visible give 0 to 9 with a page of 3, so the thumb stops at 7, the same limit MaxTop
    // finds.
    si.nMax = std::max(0, count - 1);
    // The bar goes (or greys) when every item fits.
    si.nPage = UINT(count <= VisibleCount(h, l, 0) ? std::max(1, count) : VisibleCount(h, l, l->Top));
    si.nPos = l->Top;
    SetScrollInfo(h, SB_VERT, &si, l->Redraw);
    if (!Alive(h)) return false;
  }
  if (l->WantHorz) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    // An extent of 300 in a window 200 wide gives a range to 299 and a page of 200, so the last
    // position is 100, as the clamp in OnScroll has it. With no extent the page covers the range
    // and there is nothing to scroll.
    si.nMax = std::max(0, l->HorzExtent - 1);
    si.nPage = UINT(std::max<LONG>(1, ClientRect(h).right));
    si.nPos = l->HorzPos;
    SetScrollInfo(h, SB_HORZ, &si, l->Redraw);
    if (!Alive(h)) return false;
  }
  return true;
}

void SetTop(HWND h, TListData* l, int top) {
  // Callers may ask for a top beyond either end and rely on this clamp, as SB_BOTTOM does by
  // passing the item count.
  top = std::clamp(top, 0, std::max(0, MaxTop(h, l)));
  if (top == l->Top) return;
  l->Top = top;
  if (UpdateScrollBars(h, l)) Invalidate(h, l);
}

// Scrolls no further than needed: an item above the window becomes the top one, an item below
// becomes the last that fits, and an item in full view moves nothing.
void ShowItem(HWND h, TListData* l, int i) {
  if (!Valid(h, l, i)) return;
  if (i < l->Top) {
    SetTop(h, l, i);
  } else {
    const int visible = VisibleCount(h, l, l->Top);
    if (i >= l->Top + visible) {
      // The item becomes the last one that fits.
      const int height = ClientRect(h).bottom;
      // Steps back while the item before still fits. For item 9, heights of 16 and a window of 50,
      // y goes 16, 32, 48 and top ends at 7.
      int top = i, y = HeightOf(h, l, i);
      while (top > 0 && y + HeightOf(h, l, top - 1) <= height) y += HeightOf(h, l, --top);
      SetTop(h, l, top);
    }
  }
}

// The pop-up list of a drop-down combo box, rather than a simple combo
// box's list.
bool DropList(HWND h, const TListData* l) { return l->Combo && !(StyleOf(h) & WS_CHILD); }

// What the list sends answers whether it is still there (see Alive).
[[nodiscard]] bool Notify(HWND h, TListData* l, WORD code) {
  // A drop-down list sends no LBN codes. A simple combo box's list and a plain list send them if
  // they have LBS_NOTIFY.
  if (DropList(h, l) || !(StyleOf(h) & LBS_NOTIFY)) return true;
  return NotifyParent(h, code);
}

// The window whose parent hears of the list's items: a combo box's, or the
// list's own.
HWND Teller(HWND h, const TListData* l) { return l->Combo ? l->Combo : h; }

void SetCaret(HWND h, TListData* l, int i) {
  // Comes before the comparison, so that setting the same caret again still brings it back into
  // view.
  ShowItem(h, l, i);
  if (l->Caret == i) return;
  l->Caret = i;
  Invalidate(h, l);
}

// Selects item i and clears the others. Passing -1 clears the whole selection, which MoveTo uses
// before it selects a new range.
void SelectOnly(HWND h, TListData* l, int i) {
  if (MultiSel(h)) {
    for (size_t k = 0; k < l->Items.size(); ++k) l->Items[k].Selected = int(k) == i;
  } else {
    l->CurSel = Valid(h, l, i) ? i : -1;
  }
  Invalidate(h, l);
}

// Sets or clears the flag on both ends and the items between, leaving the rest as they were. The
// ends come in either order and are cut to the list: 5 and 2 in a list of four items become 2 to
// 3.
void SelectRange(HWND h, TListData* l, int a, int b, bool select) {
  if (NoData(h)) return;
  if (a > b) std::swap(a, b);
  a = std::max(0, a);
  b = std::min(Count(h, l) - 1, b);
  for (int k = a; k <= b; ++k) l->Items[size_t(k)].Selected = select;
  Invalidate(h, l);
}

// Asks the parent, by WM_MEASUREITEM, how high an item is. The present common height is offered
// first and stays if the parent leaves it alone. False means the list was destroyed while the
// parent answered, and l must not be used.
[[nodiscard]] bool RequestMeasure(HWND h, TListData* l, int i) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = l->Combo ? ODT_COMBOBOX : ODT_LISTBOX;
  mis.CtlID = UINT(ControlId(Teller(h, l)));
  mis.itemID = UINT(i);
  mis.itemHeight = UINT(std::max(1, l->ItemHeight));
  // The request made at WM_CREATE names item 0 before there is one, so the data is filled in only
  // for a stored item.
  if (Valid(h, l, i) && !NoData(h)) mis.itemData = l->Items[size_t(i)].Data;
  if (!SendToParent(h, WM_MEASUREITEM, WPARAM(mis.CtlID), LPARAM(&mis), nullptr, Teller(h, l))) return false;
  // Lists of one height keep the answer as the common height, whatever index was asked about.
  // Otherwise it belongs to the item, whose index is checked again because the parent may have
  // removed it meanwhile.
  if (i < 0 || !Variable(h)) {
    l->ItemHeight = int(std::max<UINT>(1, mis.itemHeight));
  } else if (Valid(h, l, i)) {
    l->Items[size_t(i)].Height = int(std::max<UINT>(1, mis.itemHeight));
  }
  return true;
}

// The order of two items in *order; false when the list is gone after the
// parent compared them.
[[nodiscard]] bool CompareItems(HWND h, TListData* l, const TItem& a, const TItem& b, int* order) {
  // CompareStringA answers 1, 2 or 3 for less, equal or greater, so taking away 2 gives -1, 0 or
  // 1.
  if (HasStrings(h)) {
    *order = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.Text.data(), int(a.Text.size()), b.Text.data(),
                            int(b.Text.size())) - 2;
    return true;
  }
  COMPAREITEMSTRUCT cis;
  cis.CtlType = l->Combo ? ODT_COMBOBOX : ODT_LISTBOX;
  cis.CtlID = UINT(ControlId(Teller(h, l)));
  cis.hwndItem = Teller(h, l);
  // The item being added has no index yet, so the parent has to compare by the item data.
  cis.itemID1 = UINT(-1);
  cis.itemData1 = a.Data;
  cis.itemData2 = b.Data;
  LRESULT r = 0;
  const bool alive = SendToParent(h, WM_COMPAREITEM, WPARAM(cis.CtlID), LPARAM(&cis), &r, Teller(h, l));
  *order = int(r);
  return alive;
}

// Adds an item and returns its index, or LB_ERR. A string is copied into the item, so the caller
// may free its own; a null one becomes an empty text. Without strings lParam itself is kept as the
// data.
LRESULT InsertItem(HWND h, TListData* l, int index, LPARAM lParam, bool sorted) {
  if (NoData(h)) return LB_ERR;
  TItem item;
  if (HasStrings(h)) {
    const char* s = reinterpret_cast<const char*>(lParam);
    item.Text = s ? s : "";
  } else {
    item.Data = ULONG_PTR(lParam);
  }
  const int count = Count(h, l);
  if (sorted) {
    // The parent compares, and may add or take away items meanwhile.
    index = -1;
    // Looks for the first item that sorts after the new one. Equal items therefore keep the order
    // they came in: a second "b" added to "a", "b", "c" gets index 2.
    for (int i = 0, order = 0; index < 0 && i < Count(h, l); ++i) {
      if (!CompareItems(h, l, item, l->Items[size_t(i)], &order)) return LB_ERR;
      if (order < 0) index = i;
    }
    // No item sorting later means the end of the list. The second test is for a list that grew
    // shorter while the parent compared.
    if (index < 0 || index > Count(h, l)) index = Count(h, l);
  } else if (index < 0 || index > count) {
    // Only -1 asks for the end. With three items, index 3 also appends, while 4 or -2 fails.
    if (index != -1) return LB_ERR;
    index = count;
  }
  l->Items.insert(l->Items.begin() + index, std::move(item));
  // The selection, caret and anchor stay on their items: a selection at 2 becomes 3 when something
  // goes in at 1. A value of -1 is below any index and stays. This comes before the parent is
  // asked for a height, so its handler finds the indexes right.
  if (!MultiSel(h) && l->CurSel >= index) ++l->CurSel;
  if (l->Caret >= index) ++l->Caret;
  if (l->Anchor >= index) ++l->Anchor;
  // The item went in even if the parent destroyed the list while measuring, so its index is still
  // the answer, but l is left alone from here.
  if (Variable(h) && !RequestMeasure(h, l, index)) return index;
  if (UpdateScrollBars(h, l)) Invalidate(h, l);
  return index;
}

// Tells the parent of an owner-drawn list that an item goes, so it can free what the data points
// to. It must run while the item is still stored, since it reads the data from there.
[[nodiscard]] bool NotifyDelete(HWND h, TListData* l, int i) {
  if (!OwnerDraw(h) || NoData(h)) return true;
  DELETEITEMSTRUCT dis;
  dis.CtlType = l->Combo ? ODT_COMBOBOX : ODT_LISTBOX;
  dis.CtlID = UINT(ControlId(Teller(h, l)));
  dis.itemID = UINT(i);
  dis.hwndItem = h;
  dis.itemData = l->Items[size_t(i)].Data;
  return SendToParent(h, WM_DELETEITEM, WPARAM(dis.CtlID), LPARAM(&dis), nullptr, Teller(h, l));
}

LRESULT DeleteItem(HWND h, TListData* l, int i) {
  if (NoData(h) || !Valid(h, l, i)) return LB_ERR;
  // The parent hears first and may change the list while it does, so the index is checked again
  // before the erase.
  if (!NotifyDelete(h, l, i) || !Valid(h, l, i)) return LB_ERR;
  l->Items.erase(l->Items.begin() + i);
  // Deleting item 2 turns an index of 2 into -1 and 5 into 4, while 1 stays.
  auto shift = [&](int& v) {
    if (v == i) v = -1;
    else if (v > i) --v;
  };
  if (!MultiSel(h)) shift(l->CurSel);
  shift(l->Caret);
  shift(l->Anchor);
  // With fewer items the old top could leave empty room under the last one.
  l->Top = std::clamp(l->Top, 0, std::max(0, MaxTop(h, l)));
  if (!UpdateScrollBars(h, l)) return LB_ERR;
  Invalidate(h, l);
  // The answer is the number of items left.
  return Count(h, l);
}

void ResetContent(HWND h, TListData* l) {
  // Each item is reported while all of them are still stored. If the parent destroys the list
  // meanwhile, nothing more is touched. The size is read anew each time, as a handler may change
  // the list.
  for (int i = 0; i < int(l->Items.size()); ++i)
    if (!NotifyDelete(h, l, i)) return;
  l->Items.clear();
  l->VirtualCount = 0;
  l->Top = 0;
  l->Caret = l->Anchor = l->CurSel = -1;
  l->HorzPos = 0;
  if (UpdateScrollBars(h, l)) Invalidate(h, l);
}

// Case-insensitive search from the item after `start`, wrapping; -1 from
// the first item.
int Find(HWND h, TListData* l, int start, const std::string& text, bool exact) {
  const int count = Count(h, l);
  if (count == 0 || NoData(h)) return int(LB_ERR);
  // A start outside the list counts as -1, so the search begins at item 0.
  if (start < -1 || start >= count) start = -1;
  // With four items and a start of 2 the order is 3, 0, 1, 2: the start item itself comes last, so
  // a lone match is found again.
  for (int step = 1; step <= count; ++step) {
    const int i = (start + step) % count;
    const TItem& item = l->Items[size_t(i)];
    if (!HasStrings(h)) {
      if (item.Data == ULONG_PTR(reinterpret_cast<uintptr_t>(text.data()))) return i;
      continue;
    }
    if (exact ? EqualsNoCase(item.Text, text) : StartsWithNoCase(item.Text, text)) return i;
  }
  return int(LB_ERR);
}

// Draws one row, or has the parent draw it when the list is owner-drawn. False means that the
// window was destroyed by that, and the caller must stop using the list's state.
[[nodiscard]] bool PaintItem(HWND h, HDC dc, TListData* l, int i, const RECT& r) {
  const bool selected = IsSelected(h, l, i);
  // A combo box's list shows its current item by the highlight alone.
  const bool focus = l->Focused && i == l->Caret && !l->Combo;
  if (OwnerDraw(h)) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = l->Combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = UINT(ControlId(Teller(h, l)));
    dis.itemID = UINT(i);
    // A change of caret or selection invalidates the whole window, so items are asked for in full
    // and not for a change of focus or selection only.
    dis.itemAction = ODA_DRAWENTIRE;
    if (selected) dis.itemState |= ODS_SELECTED;
    if (focus) dis.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(h)) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    if (!NoData(h)) dis.itemData = l->Items[size_t(i)].Data;
    return ParentDrawsItem(h, dis, Teller(h, l));
  }
  const std::string& text = l->Items[size_t(i)].Text;
  // Put back after the text, so that the highlight or grey colour does not carry over to the next
  // row.
  const COLORREF oldText = GetTextColor(dc);
  // Selection goes before the disabled look: a selected item in a disabled list still gets the
  // highlight colours.
  if (selected) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!IsWindowEnabled(h)) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  if (StyleOf(h) & LBS_USETABSTOPS) {
    // Tab positions count from the same x as the text, so columns move along with horizontal
    // scrolling. With no stops set, TabbedTextOut uses its default spacing.
    TabbedTextOut(dc, r.left + 2, r.top, text.data(), int(text.size()), int(l->TabStops.size()),
                  l->TabStops.empty() ? nullptr : l->TabStops.data(), r.left + 2);
  } else {
    TextOut(dc, r.left + 2, r.top, text.data(), int(text.size()));
  }
  SetTextColor(dc, oldText);
  if (focus) DrawFocusRect(dc, &r);
  return true;
}

// A combo box's list asks its combo box for its colours (naming itself),
// and the combo box asks its own parent.
[[nodiscard]] bool ComboListBrush(HWND h, HWND combo, HDC dc, HBRUSH* brush) {
  *brush = reinterpret_cast<HBRUSH>(SendMessageA(combo, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(h)));
  // The message may have destroyed the list, so this is tested before the default brush is asked
  // for.
  if (!Alive(h)) return false;
  if (!*brush) *brush = reinterpret_cast<HBRUSH>(DefWindowProcA(combo, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(h)));
  return true;
}

void Paint(HWND h, HDC dc, TListData* l) {
  const RECT c = ClientRect(h);
  // Font, background mode and colours are changed below. Every way out restores them, the early
  // ones too, because the device context may outlive the list.
  const int saved = SaveDC(dc);
  HBRUSH brush = nullptr;
  const bool alive = l->Combo ? ComboListBrush(h, l->Combo, dc, &brush) : ControlColorBrush(h, dc, WM_CTLCOLORLISTBOX, &brush);
  if (!alive) {
    RestoreDC(dc, saved);
    return;
  }
  FillRect(dc, &c, brush);
  SelectObject(dc, ControlFont(l->Font));
  SetBkMode(dc, TRANSPARENT);
  int y = 0;
  // Starts at the top item and stops once a row reaches the window's bottom, so the cost depends
  // on the visible rows and not on the length of the list.
  for (int i = l->Top; i < Count(h, l) && y < c.bottom; ++i) {
    const RECT r = ItemRect(h, l, i);
    if (!PaintItem(h, dc, l, i, r)) {
      RestoreDC(dc, saved);
      return;
    }
    y = r.bottom;
  }
  // An empty list with the focus still shows where the focus is.
  if (Count(h, l) == 0 && l->Focused && !l->Combo) {
    // There is no item 0 here, so HeightOf gives the common height.
    RECT r{0, 0, c.right, HeightOf(h, l, 0)};
    DrawFocusRect(dc, &r);
  }
  RestoreDC(dc, saved);
}

// Moves the caret as a key or the mouse asks, selecting as the style says.
[[nodiscard]] bool MoveTo(HWND h, TListData* l, int i, bool shift, bool ctrl) {
  if (Count(h, l) == 0) return true;
  // Callers may pass an index past either end: in a list of ten, 12 becomes 9 and -3 becomes 0.
  i = std::clamp(i, 0, Count(h, l) - 1);
  const DWORD style = StyleOf(h);
  // The caret still moves, so the list can be scrolled by keys, but nothing is selected and the
  // parent is not told.
  if (style & LBS_NOSEL) {
    SetCaret(h, l, i);
    return true;
  }
  if (Extended(h)) {
    // The anchor stays while the other end moves. With the anchor at 3, going to 6 and then to 5
    // selects 3 to 6 and then 3 to 5, as the old range is cleared first. With Ctrl held as well,
    // earlier selections are kept.
    if (shift) {
      if (l->Anchor < 0) l->Anchor = i;
      if (!ctrl) SelectOnly(h, l, -1);
      SelectRange(h, l, l->Anchor, i, true);
    } else if (!ctrl) {
      SelectOnly(h, l, i);
      l->Anchor = i;
    }
    // With Ctrl alone neither branch above ran, so only the caret moves.
    SetCaret(h, l, i);
    return Notify(h, l, LBN_SELCHANGE);
  }
  // In a plain multiple-selection list moving does not select; Space or a click flips the item.
  if (MultiSel(h)) {
    SetCaret(h, l, i);
    return true;
  }
  // Has to be read before SelectOnly overwrites CurSel. The parent hears only of a real change,
  // and hears last, since it may destroy the list.
  const bool changed = l->CurSel != i;
  SelectOnly(h, l, i);
  SetCaret(h, l, i);
  l->Anchor = i;
  return !changed || Notify(h, l, LBN_SELCHANGE);
}

void TypeAhead(HWND h, TListData* l, char ch) {
  const DWORD now = GetTickCount();
  // The unsigned subtraction gives the right time passed even when the tick counter wraps round to
  // 0.
  if (now - l->SearchTime > 2 * GetDoubleClickTime()) l->Search.clear();
  l->SearchTime = now;
  l->Search += ch;
  // A new first letter moves on from the current item; a longer prefix may
  // still match the current one.
  int start = l->Caret;
  // Find begins after its start, so one step back lets the current item be tested first. With the
  // caret at 4 and "ab" typed, the start is 3 and item 4 comes first.
  if (l->Search.size() > 1 && start >= 0) --start;
  int found = Find(h, l, start, l->Search, false);
  if (found < 0 && l->Search.size() > 1) {
    // Typing the same letter again steps through the items with it.
    bool same = true;
    // Compared without case, so "aA" counts as the same letter twice.
    for (char c : l->Search) same = same && FoldCase(c) == FoldCase(ch);
    if (same) {
      // Cut back to one letter, so that the next press of it goes through the same steps and
      // reaches the next item.
      l->Search = std::string(1, ch);
      found = Find(h, l, l->Caret, l->Search, false);
    }
  }
  // Moves as an arrow key without Shift or Ctrl would, so the parent is told as for any other
  // selection.
  if (found >= 0) (void)MoveTo(h, l, found, false, false);
}

// True means that the key is dealt with, or that the list may be gone. On false the caller goes on
// with the same state and the default handling.
bool OnKeyDown(HWND h, TListData* l, WPARAM vk) {
  // The parent sees the key first. An answer of -2 means it did everything, 0 or more names the
  // item to move to, and -1 leaves the key to the code below.
  if (StyleOf(h) & LBS_WANTKEYBOARDINPUT) {
    LRESULT r = 0;
    if (!SendToParent(h, WM_VKEYTOITEM, MAKEWPARAM(WORD(vk), WORD(l->Caret)), LPARAM(h), &r)) return true;
    if (r == -2) return true;
    if (r >= 0) {
      (void)MoveTo(h, l, int(r), false, false);
      return true;
    }
  }
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const int caret = std::max(0, l->Caret);
  // One less than the visible items, so a row of the old page stays in view: with three visible, a
  // page moves by two.
  const int page = std::max(1, VisibleCount(h, l, l->Top) - 1);
  switch (vk) {
    // Without a caret the first arrow key lands on item 0 rather than going past it. MoveTo cuts a
    // step beyond either end.
    case VK_UP: case VK_LEFT: (void)MoveTo(h, l, l->Caret < 0 ? 0 : caret - 1, shift, ctrl); return true;
    case VK_DOWN: case VK_RIGHT: (void)MoveTo(h, l, l->Caret < 0 ? 0 : caret + 1, shift, ctrl); return true;
    case VK_PRIOR: (void)MoveTo(h, l, caret - page, shift, ctrl); return true;
    case VK_NEXT: (void)MoveTo(h, l, caret + page, shift, ctrl); return true;
    case VK_HOME: (void)MoveTo(h, l, 0, shift, ctrl); return true;
    case VK_END: (void)MoveTo(h, l, Count(h, l) - 1, shift, ctrl); return true;
    case VK_SPACE:
      if (MultiSel(h) && Valid(h, l, l->Caret) && !NoData(h)) {
        TItem& item = l->Items[size_t(l->Caret)];
        // Space flips the item in a multiple-selection list, and in an extended one with Ctrl. In
        // an extended list without Ctrl it selects this item, and SelectOnly then clears the
        // others.
        item.Selected = Extended(h) && !ctrl ? true : !item.Selected;
        if (Extended(h) && !ctrl) SelectOnly(h, l, l->Caret);
        l->Anchor = l->Caret;
        Invalidate(h, l);
        (void)Notify(h, l, LBN_SELCHANGE);
        return true;
      }
      // In a single-selection list Space is no command; its WM_CHAR goes to OnChar, which takes it
      // as a letter to search for.
      return false;
    default: return false;
  }
}

void OnChar(HWND h, TListData* l, WPARAM ch) {
  // Control characters such as Backspace and Enter are no search letters, and Search holds single
  // bytes.
  if (ch < ' ' || ch > 0xFF) return;
  if ((StyleOf(h) & LBS_WANTKEYBOARDINPUT) && !HasStrings(h)) {
    LRESULT r = 0;
    // The answer counts only if the list still exists, so that is tested first. A negative one
    // means no move.
    if (SendToParent(h, WM_CHARTOITEM, MAKEWPARAM(WORD(ch), WORD(l->Caret)), LPARAM(h), &r) && r >= 0)
      (void)MoveTo(h, l, int(r), false, false);
    return;
  }
  if (!HasStrings(h)) return;
  // The key press has already changed the selection in OnKeyDown, so the character must not start
  // a search too.
  if (MultiSel(h) && ch == ' ') return;
  TypeAhead(h, l, char(ch));
}

// Selects by mouse: down is true for a press and false for a drag. False is returned when the
// parent destroyed the list on hearing of it.
[[nodiscard]] bool MouseSelect(HWND h, TListData* l, int i, WPARAM keys, bool down) {
  if (!Valid(h, l, i)) return true;
  const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  if (StyleOf(h) & LBS_NOSEL) {
    SetCaret(h, l, i);
    return true;
  }
  if (Extended(h)) {
    // A click with Ctrl flips this one item, leaves the others, and makes it the start of the next
    // Shift range.
    if (down && ctrl && !shift) {
      l->Items[size_t(i)].Selected = !l->Items[size_t(i)].Selected;
      l->Anchor = i;
      SetCaret(h, l, i);
      Invalidate(h, l);
      return Notify(h, l, LBN_SELCHANGE);
    }
    // A drag counts as Shift held, so it stretches the range from the anchor that the press set.
    return MoveTo(h, l, i, shift || !down, ctrl);
  }
  if (MultiSel(h)) {
    // Only the press flips the item; otherwise each move of the mouse would flip it back.
    if (!down) return true;
    l->Items[size_t(i)].Selected = !l->Items[size_t(i)].Selected;
    Invalidate(h, l);
    SetCaret(h, l, i);
    return Notify(h, l, LBN_SELCHANGE);
  }
  return MoveTo(h, l, i, false, false);
}

void OnScroll(HWND h, TListData* l, bool vertical, WORD code, int thumb) {
  if (vertical) {
    // One row of the old page stays in view, as with the page keys.
    const int page = std::max(1, VisibleCount(h, l, l->Top) - 1);
    switch (code) {
      case SB_LINEUP: SetTop(h, l, l->Top - 1); break;
      case SB_LINEDOWN: SetTop(h, l, l->Top + 1); break;
      case SB_PAGEUP: SetTop(h, l, l->Top - page); break;
      case SB_PAGEDOWN: SetTop(h, l, l->Top + page); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: SetTop(h, l, thumb); break;
      case SB_TOP: SetTop(h, l, 0); break;
      case SB_BOTTOM: SetTop(h, l, Count(h, l)); break;
      default: break;
    }
    return;
  }
  const int width = ClientRect(h).right;
  int pos = l->HorzPos;
  switch (code) {
    case SB_LINELEFT: pos -= 8; break;
    case SB_LINERIGHT: pos += 8; break;
    case SB_PAGELEFT: pos -= width; break;
    case SB_PAGERIGHT: pos += width; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = l->HorzExtent; break;
    default: break;
  }
  // An extent of 300 in a width of 200 allows 0 to 100. A window at least as wide as the extent
  // stays at 0.
  pos = std::clamp(pos, 0, std::max(0, l->HorzExtent - width));
  if (pos != l->HorzPos) {
    l->HorzPos = pos;
    if (UpdateScrollBars(h, l)) Invalidate(h, l);
  }
}

// The thumb's position: the window's own bar keeps it whole (beyond 16
// bits); a scroll bar control working the list (lParam) sends it in
// wParam.
int ThumbPos(HWND h, int bar, WORD code, int fallback, LPARAM control) {
  if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION) return fallback;
  if (control) return fallback;
  // The window's bar is asked because wParam carries only 16 bits: position 70000 would arrive
  // there as 4464.
  SCROLLINFO si;
  si.fMask = SIF_TRACKPOS | SIF_POS;
  if (!GetScrollInfo(h, bar, &si)) return fallback;
  // During a drag the position under the pointer counts; after it, the one the bar settled on.
  return code == SB_THUMBTRACK ? si.nTrackPos : si.nPos;
}

// Handles a press for the drop-down list. The list holds the capture, so presses outside its
// client area come here too, with p still in its client coordinates.
void ComboListMouseDown(HWND h, TListData* l, POINT p) {
  const RECT c = ClientRect(h);
  if (!RectHas(c, p)) {
    // The list's own scroll bar still works while it holds the capture.
    POINT screen = p;
    ClientToScreen(h, &screen);
    const LRESULT hit = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(screen.x), WORD(screen.y)));
    if (hit == HTVSCROLL || hit == HTHSCROLL) {
      // Must be set before the bar takes over the mouse: WM_CAPTURECHANGED would otherwise tell
      // the combo box that the list is done.
      l->ScrollTracking = true;
      DefWindowProcA(h, WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(WORD(screen.x), WORD(screen.y)));
      if (!Alive(h)) return;
      l->ScrollTracking = false;
      // Working the bar can leave the list without the capture. It takes it back, or it would not
      // hear of the next press outside.
      if (IsWindowVisible(h) && GetCapture() != h) SetCapture(h);
      return;
    }
    // A press anywhere else ends the drop-down without accepting an item.
    ComboListDone(l->Combo, false, p);
    return;
  }
  l->Tracking = true;
  const int i = ItemAtY(h, l, p.y);
  if (Valid(h, l, i)) (void)MoveTo(h, l, i, false, false);
}

void FontChanged(HWND h, TListData* l, bool redraw) {
  // An owner-drawn list keeps the height its parent gave; only a list that draws its own text
  // follows the font.
  if (!OwnerDraw(h)) l->ItemHeight = FontLineHeight(l->Font);
  UpdateScrollBars(h, l);
  if (redraw) InvalidateRect(h, nullptr, TRUE);
}

// The window coming and going, redrawing, sizing and enabling.
std::optional<LRESULT> WindowMessage(HWND h, TListData* l, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // A list of fixed height is measured once, here. With varying heights InsertItem asks for
      // each item.
      if ((StyleOf(h) & LBS_OWNERDRAWFIXED) && !RequestMeasure(h, l, 0)) return 0;
      UpdateScrollBars(h, l);
      return 0;
    case WM_NCDESTROY:
      // Owner-drawn items still in the list are reported as deleted while their data exists. The
      // state is freed next, so nothing after that may use l.
      ResetContent(h, l);
      FreeControlData<TListData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SETREDRAW:
      l->Redraw = wParam != 0;
      // Changes made while drawing was off invalidated nothing, so the whole window is redrawn
      // once to make up for them.
      if (l->Redraw) {
        UpdateScrollBars(h, l);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE:
      // A taller window holds more, so the top may have to go down. Ten items of 16 allow a top of
      // 7 at a height of 50, but only 4 at 100.
      l->Top = std::clamp(l->Top, 0, std::max(0, MaxTop(h, l)));
      if (UpdateScrollBars(h, l)) Invalidate(h, l);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog box to leave the arrow keys and characters to the list instead of using
      // them to move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
      break;
  }
  return std::nullopt;
}

// Focus and the keyboard.
std::optional<LRESULT> FocusAndKeyMessage(HWND h, TListData* l, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_SETFOCUS:
      l->Focused = true;
      // The focus needs a row to stand on: the selected item, or else the first. This moves the
      // caret only and selects nothing.
      if (l->Caret < 0 && Count(h, l) > 0) l->Caret = MultiSel(h) ? 0 : std::max(0, l->CurSel);
      Invalidate(h, l);
      (void)Notify(h, l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l->Focused = false;
      // A press ends with the focus (a modal window opened over it), and
      // lets go of the mouse: its release would find nothing to end. The
      // drop-down list of a combo box never has the focus; its box closes it.
      if (std::exchange(l->Tracking, false) && !DropList(h, l) && GetCapture() == h) {
        ReleaseCapture();
        if (!Alive(h)) return 0;
      }
      Invalidate(h, l);
      (void)Notify(h, l, LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(h, l, wParam)) return 0;
      break;
    case WM_CHAR:
      OnChar(h, l, wParam);
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// The mouse, and the scroll bars it works.
std::optional<LRESULT> MouseMessage(HWND h, TListData* l, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (DropList(h, l)) {
        ComboListMouseDown(h, l, p);
        return 0;
      }
      // The press holds the mouse before anyone hears of the focus moving or
      // of the selection: a window a handler opens takes the mouse or the
      // focus and so ends the press, which must not take the mouse back once
      // that window closed. Whoever hears may also destroy (or recreate) the
      // list.
      l->Tracking = true;
      SetCapture(h);
      // Setting the focus sends messages that may destroy the list, so Alive is asked right after,
      // and only if the focus had to move.
      if (GetFocus() != h && (SetFocus(h), !Alive(h))) return 0;
      if (!l->Tracking || GetCapture() != h) {
        // Taken while the focus moved: the press never began.
        l->Tracking = false;
        if (GetCapture() == h) ReleaseCapture();
        return 0;
      }
      const int i = ItemAtY(h, l, p.y);
      (void)MouseSelect(h, l, i, wParam, true);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      // The class has CS_DBLCLKS, so the second of two quick presses comes as a double click. The
      // drop-down list treats it as a plain press.
      if (DropList(h, l)) return MouseMessage(h, l, WM_LBUTTONDOWN, wParam, lParam);
      const int i = ItemAtY(h, l, GET_Y_LPARAM(lParam));
      // The item is selected first and LBN_DBLCLK follows, unless the list was destroyed by the
      // first notice.
      if (Valid(h, l, i) && MouseSelect(h, l, i, wParam, true)) (void)Notify(h, l, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const RECT c = ClientRect(h);
      if (DropList(h, l)) {
        // The drop-down list follows the pointer while it is over it.
        if (RectHas(c, p)) {
          // Lets a release over the list accept an item even when the button went down elsewhere,
          // as in a drag from the combo box into its list.
          l->ComboHot = true;
          const int i = ItemAtY(h, l, p.y);
          // Moves within the current item are skipped, so the list is not redrawn for each of
          // them.
          if (Valid(h, l, i) && i != l->CurSel) (void)MoveTo(h, l, i, false, false);
        }
        return 0;
      }
      if (!l->Tracking || GetCapture() != h) return 0;
      int i = ItemAtY(h, l, p.y);
      // A drag past an edge picks the first item out of view, and showing it scrolls the list.
      // With Top 4 and three items visible, that is 3 above and 7 below, within the list's ends.
      if (p.y < 0) i = std::max(0, l->Top - 1);
      else if (p.y >= c.bottom) i = std::min(Count(h, l) - 1, l->Top + VisibleCount(h, l, l->Top));
      if (Valid(h, l, i) && i != l->Caret && !(MultiSel(h) && !Extended(h)))
        (void)MouseSelect(h, l, i, wParam | MK_SHIFT, false);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (DropList(h, l)) {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The release must be over the list and follow a press or a pass of the pointer there. The
        // release of the click that opened the list thus does not choose an item.
        const bool accept = RectHas(ClientRect(h), p) && (l->Tracking || l->ComboHot);
        l->Tracking = false;
        // Its combo box closes it, and may be destroyed from what it sends.
        if (accept) ComboListDone(l->Combo, true, p);
        return 0;
      }
      if (l->Tracking) {
        // Cleared before the capture goes, since ReleaseCapture sends WM_CAPTURECHANGED back to
        // this window.
        l->Tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      l->Tracking = false;
      // A drop-down list that loses the mouse to another window is finished without a choice. Its
      // own scroll bar is the exception.
      if (DropList(h, l) && !l->ScrollTracking && reinterpret_cast<HWND>(lParam) != h) ComboListDone(l->Combo, false, POINT{-1, -1});
      return 0;
    case WM_MOUSEWHEEL: {
      // The high word is signed. One notch towards the user is -120 and moves the top by three
      // items down; the whole-number division makes less than a full notch no move.
      const int delta = int(int16_t(HIWORD(wParam)));
      SetTop(h, l, l->Top - delta / WHEEL_DELTA * 3);
      return 0;
    }
    case WM_VSCROLL:
      OnScroll(h, l, true, LOWORD(wParam), ThumbPos(h, SB_VERT, LOWORD(wParam), HIWORD(wParam), lParam));
      return 0;
    case WM_HSCROLL:
      OnScroll(h, l, false, LOWORD(wParam), ThumbPos(h, SB_HORZ, LOWORD(wParam), HIWORD(wParam), lParam));
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// The items: adding, removing, their text and data, finding them.
std::optional<LRESULT> ItemMessage(HWND h, TListData* l, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_ADDSTRING:
      // LBS_SORT counts only for this message; LB_INSERTSTRING puts the item exactly where it is
      // told.
      return InsertItem(h, l, -1, lParam, (StyleOf(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return InsertItem(h, l, int(intptr_t(wParam)), lParam, false);
    case LB_DELETESTRING:
      return DeleteItem(h, l, int(intptr_t(wParam)));
    case LB_RESETCONTENT:
      ResetContent(h, l);
      return 0;
    case LB_GETCOUNT:
      return Count(h, l);
    case LB_SETCOUNT:
      if (!NoData(h)) return LB_ERR;
      l->VirtualCount = std::max(0, int(intptr_t(wParam)));
      // Indexes beyond the new count would point at nothing, so they become -1.
      if (l->CurSel >= l->VirtualCount) l->CurSel = -1;
      if (l->Caret >= l->VirtualCount) l->Caret = -1;
      l->Top = std::clamp(l->Top, 0, std::max(0, MaxTop(h, l)));
      if (UpdateScrollBars(h, l)) Invalidate(h, l);
      return 0;
    case LB_GETTEXT: {
      const int i = int(intptr_t(wParam));
      if (!Valid(h, l, i) || NoData(h) || !lParam) return LB_ERR;
      const TItem& item = l->Items[size_t(i)];
      if (!HasStrings(h)) {
        std::memcpy(reinterpret_cast<void*>(lParam), &item.Data, sizeof item.Data);
        return LRESULT(sizeof item.Data);
      }
      // Copies the closing zero too, while the answer leaves it out. No buffer size comes with the
      // message, so the caller needs room for LB_GETTEXTLEN plus one.
      std::memcpy(reinterpret_cast<char*>(lParam), item.Text.c_str(), item.Text.size() + 1);
      return LRESULT(item.Text.size());
    }
    case LB_GETTEXTLEN: {
      const int i = int(intptr_t(wParam));
      if (!Valid(h, l, i) || NoData(h)) return LB_ERR;
      return HasStrings(h) ? LRESULT(l->Items[size_t(i)].Text.size()) : LRESULT(sizeof(ULONG_PTR));
    }
    case LB_GETITEMDATA: {
      const int i = int(intptr_t(wParam));
      if (!Valid(h, l, i) || NoData(h)) return LB_ERR;
      return LRESULT(l->Items[size_t(i)].Data);
    }
    case LB_SETITEMDATA: {
      const int i = int(intptr_t(wParam));
      if (!Valid(h, l, i) || NoData(h)) return LB_ERR;
      l->Items[size_t(i)].Data = ULONG_PTR(lParam);
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      std::string text;
      if (HasStrings(h)) text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      else text = std::string(reinterpret_cast<const char*>(lParam), 0);
      if (!HasStrings(h)) {
        // Items without strings are found by their data.
        const int count = Count(h, l);
        int start = int(intptr_t(wParam));
        if (start < -1 || start >= count) start = -1;
        for (int step = 1; step <= count; ++step) {
          // The same ring order as in Find: the item after the start first, the start itself last.
          const int i = (start + step) % count;
          if (l->Items[size_t(i)].Data == ULONG_PTR(lParam)) return i;
        }
        return LB_ERR;
      }
      return Find(h, l, int(intptr_t(wParam)), text, msg == LB_FINDSTRINGEXACT);
    }
    case LB_INITSTORAGE:
      // Only a hint: a caller's count beyond any real list reserves no more
      // than a large one, and a negative count nothing.
      if (int(wParam) < 0) return LB_ERRSPACE;
      // At most 65,536 places are added to the present size: asking for a million on an empty list
      // reserves 65,536. The item count does not change.
      if (!NoData(h)) l->Items.reserve(l->Items.size() + std::min<size_t>(size_t(int(wParam)), size_t(1) << 16));
      return LRESULT(l->Items.capacity());
    case LB_GETLOCALE:
      return LOCALE_USER_DEFAULT;
    case LB_SETLOCALE:
      return LOCALE_USER_DEFAULT;
    default:
      break;
  }
  return std::nullopt;
}

// The selection, the caret and the anchor.
std::optional<LRESULT> SelectionMessage(HWND h, TListData* l, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_GETCURSEL:
      // With several items selected there is no single one to name, so the caret stands in.
      if (MultiSel(h)) return l->Caret;
      return l->CurSel;
    case LB_SETCURSEL: {
      if (MultiSel(h)) return LB_ERR;
      const int i = int(intptr_t(wParam));
      // An index outside the list, such as -1, clears the selection and gets LB_ERR as its answer.
      // No LBN_SELCHANGE is sent, since the program made the change itself.
      l->CurSel = Valid(h, l, i) ? i : -1;
      if (Valid(h, l, i)) {
        l->Caret = l->Anchor = i;
        ShowItem(h, l, i);
      }
      Invalidate(h, l);
      return Valid(h, l, i) ? i : LB_ERR;
    }
    case LB_GETSEL: {
      const int i = int(intptr_t(wParam));
      if (!Valid(h, l, i)) return LB_ERR;
      return IsSelected(h, l, i) ? 1 : 0;
    }
    case LB_SETSEL: {
      if (!MultiSel(h) || NoData(h)) return LB_ERR;
      const int i = int(lParam);
      // Here the index is in lParam and the new state in wParam; -1 means every item.
      if (i == -1) {
        for (TItem& item : l->Items) item.Selected = wParam != 0;
      } else if (Valid(h, l, i)) {
        l->Items[size_t(i)].Selected = wParam != 0;
        l->Caret = i;
      } else {
        return LB_ERR;
      }
      Invalidate(h, l);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!MultiSel(h)) return LB_ERR;
      return LRESULT(std::count_if(l->Items.begin(), l->Items.end(), [](const TItem& i) { return i.Selected; }));
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(h)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // Stops at the number of entries the caller's array holds, so the answer may be lower than
      // LB_GETSELCOUNT.
      for (int i = 0; i < int(l->Items.size()) && n < int(wParam); ++i)
        if (l->Items[size_t(i)].Selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE:
      if (!MultiSel(h)) return LB_ERR;
      // Both ends share lParam, 16 bits each, so items above 65535 need LB_SELITEMRANGEEX.
      SelectRange(h, l, LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)), wParam != 0);
      return 0;
    case LB_SELITEMRANGEEX: {
      if (!MultiSel(h)) return LB_ERR;
      const int a = int(intptr_t(wParam)), b = int(lParam);
      // The order of the ends tells what to do: 2 and 5 select items 2 to 5, while 5 and 2 clear
      // them.
      if (a <= b) SelectRange(h, l, a, b, true);
      else SelectRange(h, l, b, a, false);
      return 0;
    }
    case LB_SELECTSTRING: {
      if (!HasStrings(h) || !lParam) return LB_ERR;
      const int i = Find(h, l, int(intptr_t(wParam)), reinterpret_cast<const char*>(lParam), false);
      if (i < 0) return LB_ERR;
      if (MultiSel(h)) {
        // Other selected items stay selected.
        l->Items[size_t(i)].Selected = true;
        SetCaret(h, l, i);
      } else {
        // Sent as a message so that the caret, the anchor and the scrolling follow just as for a
        // program's own LB_SETCURSEL.
        SendMessageA(h, LB_SETCURSEL, WPARAM(i), 0);
      }
      return i;
    }
    case LB_GETCARETINDEX:
      return l->Caret;
    case LB_SETCARETINDEX:
      if (!Valid(h, l, int(intptr_t(wParam)))) return LB_ERR;
      SetCaret(h, l, int(intptr_t(wParam)));
      return 0;
    case LB_GETANCHORINDEX:
      return l->Anchor;
    case LB_SETANCHORINDEX:
      if (!Valid(h, l, int(intptr_t(wParam)))) return LB_ERR;
      l->Anchor = int(intptr_t(wParam));
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// Where the items stand: the top item, their rectangles and heights, tab stops and
// the horizontal extent.
std::optional<LRESULT> LayoutMessage(HWND h, TListData* l, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_GETTOPINDEX:
      return l->Top;
    case LB_SETTOPINDEX:
      if (!Valid(h, l, int(intptr_t(wParam))) && Count(h, l) > 0) return LB_ERR;
      // SetTop cuts the index to the last full page, so the top may end up lower than asked.
      SetTop(h, l, int(intptr_t(wParam)));
      return 0;
    case LB_GETITEMRECT: {
      const int i = int(intptr_t(wParam));
      // An empty list still answers for item 0, giving the place where a first item would stand.
      if (!lParam || (!Valid(h, l, i) && !(i == 0 && Count(h, l) == 0))) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(h, l, i);
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const RECT c = ClientRect(h);
      int i = ItemAtY(h, l, p.y);
      const bool outside = !RectHas(c, p) || i < 0;
      if (i < 0) i = Count(h, l) > 0 ? std::min(Count(h, l) - 1, l->Top + VisibleCount(h, l, l->Top) - 1) : 0;
      // The low word is the item, and the high word is 1 when the point is outside the window or
      // on no item.
      return LRESULT(MAKELONG(WORD(i), outside ? 1 : 0));
    }
    case LB_GETITEMHEIGHT: {
      const int i = int(intptr_t(wParam));
      return Variable(h) ? (Valid(h, l, i) ? HeightOf(h, l, i) : LB_ERR) : l->ItemHeight;
    }
    case LB_SETITEMHEIGHT: {
      const int height = LOWORD(uintptr_t(lParam));
      // Heights from 1 to 255 are taken; others change nothing.
      if (height <= 0 || height > 255) return LB_ERR;
      const int i = int(intptr_t(wParam));
      if (Variable(h)) {
        if (!Valid(h, l, i)) return LB_ERR;
        l->Items[size_t(i)].Height = height;
      } else {
        l->ItemHeight = height;
      }
      if (UpdateScrollBars(h, l)) Invalidate(h, l);
      return 0;
    }
    case LB_SETTABSTOPS: {
      l->TabStops.clear();
      const auto* stops = reinterpret_cast<const int*>(lParam);
      // Tab stops come in dialog units: a quarter of the average character.
      const int unit = std::max(1, FontLineHeight(l->Font) / 2);
      // Half the line height stands for the average character width. A line height of 16 gives a
      // unit of 8, so a stop at 20 lies at 20 * 8 / 4 = 40 pixels. A null array leaves no stops,
      // and the default spacing applies.
      for (WPARAM i = 0; stops && i < wParam; ++i) l->TabStops.push_back(stops[i] * unit / 4);
      Invalidate(h, l);
      return TRUE;
    }
    case LB_GETHORIZONTALEXTENT:
      return l->HorzExtent;
    case LB_SETHORIZONTALEXTENT:
      l->HorzExtent = std::max(0, int(wParam));
      if (UpdateScrollBars(h, l)) Invalidate(h, l);
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// The window procedure of both classes. State is made at WM_NCCREATE; messages before that, or
// after WM_NCDESTROY has freed it, go to the default handling.
LRESULT ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TListData* l = ControlData<TListData>(h);
  if (!l) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    l = CreateControlData<TListData>(h);
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // The wish for scroll bars is taken from the creation style, before any bar can be hidden.
    l->WantVert = (DWORD(cs->style) & WS_VSCROLL) != 0;
    l->WantHorz = (DWORD(cs->style) & WS_HSCROLL) != 0;
    // A combo box's list gets its owner's handle as the creation parameter. Combo then decides who
    // hears of items and how the list reacts to the mouse.
    if (DWORD(cs->style) & LBS_COMBOBOX) l->Combo = reinterpret_cast<HWND>(cs->lpCreateParams);
    l->Font = l->Combo ? reinterpret_cast<HFONT>(SendMessageA(l->Combo, WM_GETFONT, 0, 0)) : nullptr;
    // Set before WM_CREATE, where RequestMeasure offers it to the parent as the starting height.
    l->ItemHeight = FontLineHeight(l->Font);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, l, &Paint, &FontChanged)) return *r;
  // The first handler with an answer ends the search. A handler after which the list may be gone
  // must therefore answer, since nullopt hands the same l to the next one.
  for (auto handler :
       {&WindowMessage, &FocusAndKeyMessage, &MouseMessage, &ItemMessage, &SelectionMessage, &LayoutMessage})
    if (const auto r = handler(h, l, msg, wParam, lParam)) return *r;
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {

void RegisterListBoxClass() {
  // CS_DBLCLKS makes the system send WM_LBUTTONDBLCLK, which LBN_DBLCLK depends on. The pop-up
  // class below adds CS_SAVEBITS, as it covers other windows for a short time only.
  RegisterControlClass(WC_LISTBOX, &ListProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
  RegisterControlClass(WC_COMBOLBOX, &ListProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, -1);
}

// Forgets the press and the pointer's pass from an earlier use of the drop-down, which would
// otherwise let a stray release accept an item.
void ComboListReset(HWND list) {
  if (TListData* l = ControlData<TListData>(list)) {
    l->Tracking = false;
    l->ComboHot = false;
  }
}

}  // namespace detail

}  // namespace win
