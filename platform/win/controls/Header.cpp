// The header control.
#include "platform/win/controls/Header.h"

#include <algorithm>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"

namespace win {
namespace {

using namespace detail;

// Runs a row of resizable column headings: HeaderProc looks up the THeaderData kept with the
// window and hands it to the handlers for painting, mouse, items and order. Items are addressed by
// index, while Order lists those indices from left to right, so inserting, deleting and moving
// must keep Order a permutation of 0 to n-1. A mouse press starts either a divider drag or a
// button press, moves update it, and EndMouse finishes both. Since a notification can run parent
// code that changes the items or destroys the window, indices are checked again afterwards, and
// the data is left alone once the window is gone.
constexpr int kDividerZone = 4;  // pixels either side of a divider that take it
constexpr int kTextMargin = 6;

// Fmt mixes the alignment with flags that say which parts are drawn, so an Image or Bitmap that is
// set stays unseen without its HDF flag. Nothing here deletes Bitmap; it remains the caller's to
// free.
struct THeaderItem {
  std::string Text;
  int Width = 50;
  int Fmt = HDF_LEFT | HDF_STRING;
  LPARAM Param = 0;
  int Image = -1;
  HBITMAP Bitmap = nullptr;
};

struct THeaderData {
  std::vector<THeaderItem> Items;
  std::vector<int> Order;  // item index at each position
  HFONT Font = nullptr;
  HIMAGELIST Images = nullptr;
  int Pressed = -1;        // item pressed like a button
  bool PressedInside = false;
  int Tracking = -1;       // item whose divider is dragged
  // The dragged width is worked out from the values at the start of the drag, not from the last
  // step, so clamping at zero leaves no error behind when the mouse comes back.
  int TrackStartX = 0, TrackStartWidth = 0, TrackWidth = 0;
  // This must match what is on screen, -1 meaning no line, because the line is erased by inverting
  // the same pixels again.
  int TrackLine = -1;      // x of the track line shown without full drag
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
bool Valid(THeaderData* d, int i) { return i >= 0 && i < int(d->Items.size()); }

// The inverse of Order: with Order {2, 0, 1}, item 0 is at position 1. An index that is not in
// Order gives -1.
int PositionOf(THeaderData* d, int index) {
  for (size_t p = 0; p < d->Order.size(); ++p)
    if (d->Order[p] == index) return int(p);
  return -1;
}

// Adds up widths in display order until it meets the item. With Order {1, 0} and widths 50 for
// item 0 and 30 for item 1, item 0 spans x 30 to 80. Negative widths count as zero, and an index
// not in Order gives an empty rectangle.
RECT ItemRect(HWND h, THeaderData* d, int index) {
  RECT c;
  GetClientRect(h, &c);
  int x = 0;
  for (int i : d->Order) {
    const int w = std::max(0, d->Items[size_t(i)].Width);
    if (i == index) return RECT{x, 0, x + w, c.bottom};
    x += w;
  }
  return RECT{};
}

int TotalWidth(THeaderData* d) {
  int x = 0;
  for (const THeaderItem& it : d->Items) x += std::max(0, it.Width);
  return x;
}

// Returns an item index, not a position, or -1 with flags telling where the point lies. Outside
// the client area two flags can be set together, such as above and to the left.
int HitTest(HWND h, THeaderData* d, POINT p, UINT* flags) {
  RECT c;
  GetClientRect(h, &c);
  *flags = 0;
  if (p.y < 0) *flags |= HHT_ABOVE;
  if (p.y >= c.bottom) *flags |= HHT_BELOW;
  if (p.x < 0) *flags |= HHT_TOLEFT;
  if (p.x >= c.right) *flags |= HHT_TORIGHT;
  if (*flags) return -1;
  // Dividers first, the rightmost taking the point, so a column dragged to
  // nothing can be opened again.
  for (int pos = int(d->Order.size()) - 1; pos >= 0; --pos) {
    const int i = d->Order[size_t(pos)];
    const RECT r = ItemRect(h, d, i);
    // A column dragged to nothing is taken only right of its divider.
    const bool closed = d->Items[size_t(i)].Width <= 0;
    // An open column from 0 to 50 is taken by its divider at x 46 to 53. If a closed column
    // follows at 50, it is tested first and takes 50 to 53, which leaves 46 to 49 to the open one.
    if (p.x >= r.right - (closed ? 0 : kDividerZone) && p.x < r.right + kDividerZone) {
      *flags = closed ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
      return i;
    }
  }
  for (int i : d->Order)
    if (RectHas(ItemRect(h, d, i), p)) {
      *flags = HHT_ONHEADER;
      return i;
    }
  *flags = HHT_NOWHERE;
  return -1;
}

// ---- notifications ----

// These answer whether the header is still there, the parent's answer in
// *answer: it may destroy the header from any notification (see Alive).
[[nodiscard]] bool NotifyItem(HWND h, UINT code, int index, HDITEMA* item, LRESULT* answer = nullptr) {
  NMHEADERA nm;
  nm.iItem = index;
  nm.iButton = 0;
  nm.pitem = item;
  // The header is the first member of the structure, so the parent can cast the NMHDR pointer back
  // to the whole NMHEADERA.
  return SendNotify(h, code, &nm.hdr, answer);
}

// The item lives on the stack for the length of the call, and a width the parent writes into it is
// not read back; the parent's say is its answer alone.
[[nodiscard]] bool NotifyWidth(HWND h, UINT code, int index, int width, LRESULT* answer = nullptr) {
  HDITEMA it;
  it.mask = HDI_WIDTH;
  it.cxy = width;
  return NotifyItem(h, code, index, &it, answer);
}

// A width the parent agrees to, applied.
[[nodiscard]] bool ChangeWidth(HWND h, THeaderData* d, int index, int width) {
  width = std::max(0, width);
  // True means that the header still exists, not that the width changed. An unchanged width sends
  // no notification, so a drag already applied live is not reported again when it ends.
  if (!Valid(d, index) || d->Items[size_t(index)].Width == width) return true;
  LRESULT refused = 0;
  if (!NotifyWidth(h, HDN_ITEMCHANGING, index, width, &refused)) return false;
  // The parent may have deleted items while it was being asked, so the index is checked a second
  // time before it is used.
  if (refused || !Valid(d, index)) return true;
  d->Items[size_t(index)].Width = width;
  InvalidateRect(h, nullptr, TRUE);
  return NotifyWidth(h, HDN_ITEMCHANGED, index, width);
}

// ---- painting ----

[[nodiscard]] bool DrawItem(HWND h, HDC dc, THeaderData* d, int index, RECT r) {
  const THeaderItem& it = d->Items[size_t(index)];
  const bool pressed = index == d->Pressed && d->PressedInside;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = r;
  if (pressed) DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  else DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT);
  if (it.Fmt & HDF_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_HEADER;
    dis.CtlID = UINT(ControlId(h));
    dis.itemID = UINT(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = pressed ? ODS_SELECTED : 0;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = ULONG_PTR(it.Param);
    // The parent's code runs here and may change Items, so the reference to the item must not be
    // used after this call.
    return ParentDrawsItem(h, dis);
  }
  RECT content{r.left + kTextMargin, r.top + 1, r.right - kTextMargin, r.bottom - 1};
  if (pressed) OffsetRect(&content, 1, 1);
  // With a margin of 6 on both sides, a column 12 pixels wide or less has no room for content and
  // shows just its face and edge.
  if (content.right <= content.left) return true;
  const int saved = SaveDC(dc);
  // Keeps images and text off the edge. The RestoreDC at the end lifts the clip again; without it
  // the next column would be drawn inside this one's clip.
  IntersectClipRect(dc, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  int cx = 0, cy = 0;
  if ((it.Fmt & HDF_IMAGE) && d->Images && it.Image >= 0 && ImageList_GetIconSize(d->Images, &cx, &cy)) {
    ImageList_Draw(d->Images, it.Image, dc, content.left, (content.top + content.bottom - cy) / 2, ILD_TRANSPARENT);
    // Each part drawn takes its room from the content rectangle, so the order of these steps sets
    // the layout: a 16 pixel icon moves what follows 19 pixels to the right.
    content.left += cx + kTextMargin / 2;
  }
  BITMAP bm;
  if ((it.Fmt & HDF_BITMAP) && it.Bitmap && GetObject(it.Bitmap, sizeof bm, &bm)) {
    const int bx = (it.Fmt & HDF_BITMAP_ON_RIGHT) ? content.right - bm.bmWidth : content.left;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, it.Bitmap);
    BitBlt(dc, bx, (content.top + content.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that is deleted, as GDI lets a bitmap be
    // selected into one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    if (it.Fmt & HDF_BITMAP_ON_RIGHT) content.right -= bm.bmWidth + kTextMargin / 2;
    else content.left += bm.bmWidth + kTextMargin / 2;
  }
  const bool sorted = it.Fmt & (HDF_SORTUP | HDF_SORTDOWN);
  // Room for the arrow is taken before the text is laid out, so that a long text ends in an
  // ellipsis instead of running under the arrow.
  if (sorted) content.right -= 12;
  const UINT align = (it.Fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                     : (it.Fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT tr = content;
  DrawText(dc, it.Text.c_str(), int(it.Text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align);
  if (sorted) {
    RECT calc = content;
    DrawText(dc, it.Text.c_str(), int(it.Text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
    // The arrow follows left-aligned text but stays in the reserved room. In a column from 0 to
    // 100 without images, content ends at 82: text 40 wide ends at 46 and puts the arrow at 49 to
    // 58, while text too long puts it at 85 to 94. Centred and right-aligned text has the arrow at
    // the right end.
    const int textRight = align == DT_LEFT ? std::min(content.right, calc.right) : content.right;
    const RECT ar{textRight + 3, content.top, textRight + 12, content.bottom};
    DrawArrow(dc, ar, (it.Fmt & HDF_SORTUP) ? adUp : adDown, 7, GetSysColor(COLOR_BTNSHADOW));
  }
  RestoreDC(dc, saved);
  return true;
}

void Paint(HWND h, HDC dc, THeaderData* d) {
  RECT c;
  GetClientRect(h, &c);
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(d->Font));
  int x = 0;
  // In the order it had: the parent drawing an item may change it.
  const std::vector<int> order = d->Order;
  for (int i : order) {
    // The copied order can name items that the parent has deleted while drawing an earlier one.
    if (!Valid(d, i)) continue;
    const RECT r = ItemRect(h, d, i);
    // False means the header was destroyed while the parent drew, so painting stops without
    // another look at the data.
    if (r.right > r.left && !DrawItem(h, dc, d, i, r)) {
      RestoreDC(dc, saved);
      return;
    }
    x = r.right;
  }
  // Past the last column: an empty raised face.
  if (x < c.right) {
    RECT rest{x, 0, c.right, c.bottom};
    FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  RestoreDC(dc, saved);
  // The columns have just been painted over the track line. It is inverted back in, or the next
  // ShowTrackLine would leave a stray line where it means to erase one.
  if (d->TrackLine >= 0) PatBlt(dc, d->TrackLine, 0, 1, c.bottom, DSTINVERT);
}

// ---- tracking ----

void ShowTrackLine(HWND h, THeaderData* d, int x) {
  HDC dc = GetDC(h);
  RECT c;
  GetClientRect(h, &c);
  // Inverting the same pixels twice restores them, so this removes the old line without a repaint.
  // An x of -1 erases and draws nothing new.
  if (d->TrackLine >= 0) PatBlt(dc, d->TrackLine, 0, 1, c.bottom, DSTINVERT);
  d->TrackLine = x;
  if (x >= 0) PatBlt(dc, x, 0, 1, c.bottom, DSTINVERT);
  ReleaseDC(h, dc);
}

// Handles both single and double clicks. A double click is just reported to the parent and starts
// neither a drag nor a press.
void OnButtonDown(HWND h, THeaderData* d, POINT p, bool dbl) {
  UINT flags;
  const int i = HitTest(h, d, p, &flags);
  if (i < 0) return;
  if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
    if (dbl) {
      (void)NotifyItem(h, HDN_DIVIDERDBLCLICK, i, nullptr);
      return;
    }
    // The drag holds the mouse before the parent hears it begin: a window
    // the parent opens then takes the mouse and so ends the drag, which must
    // not begin once that window closed.
    SetCapture(h);
    LRESULT refused = 0;
    if (!NotifyWidth(h, HDN_BEGINTRACK, i, d->Items[size_t(i)].Width, &refused)) return;
    // Lost capture means that the drag was ended while the parent was being told. Capture is
    // released only if the header still holds it, so that it is not taken from another window.
    if (refused || !Valid(d, i) || GetCapture() != h) {
      if (GetCapture() == h) ReleaseCapture();
      return;
    }
    d->Tracking = i;
    d->TrackStartX = p.x;
    d->TrackStartWidth = d->TrackWidth = d->Items[size_t(i)].Width;
    if (!(StyleOf(h) & HDS_FULLDRAG)) ShowTrackLine(h, d, ItemRect(h, d, i).right);
    return;
  }
  if (dbl) {
    (void)NotifyItem(h, HDN_ITEMDBLCLICK, i, nullptr);
    return;
  }
  // Without HDS_BUTTONS no press is recorded, and so EndMouse sends no HDN_ITEMCLICK either.
  if (!(StyleOf(h) & HDS_BUTTONS)) return;
  d->Pressed = i;
  d->PressedInside = true;
  SetCapture(h);
  InvalidateRect(h, nullptr, FALSE);
}

void OnMouseMove(HWND h, THeaderData* d, POINT p) {
  if (d->Tracking >= 0) {
    // Pressing at x 48 on a column 50 wide and moving to x 68 gives 50 + 68 - 48 = 70. Moving far
    // to the left stops at 0.
    const int width = std::max(0, d->TrackStartWidth + p.x - d->TrackStartX);
    if (width == d->TrackWidth) return;
    d->TrackWidth = width;
    LRESULT refused = 0;
    if (!NotifyWidth(h, HDN_TRACK, d->Tracking, width, &refused) || refused) return;
    // If the drag ended during the notification, Tracking is -1 here; both branches check the
    // index and then do nothing.
    if (StyleOf(h) & HDS_FULLDRAG) (void)ChangeWidth(h, d, d->Tracking, width);
    else if (Valid(d, d->Tracking)) ShowTrackLine(h, d, ItemRect(h, d, d->Tracking).left + width);
    return;
  }
  if (d->Pressed >= 0) {
    // The button springs up when the mouse leaves the pressed item and goes down again when it
    // returns; the state at release decides whether it counts as a click.
    const bool inside = RectHas(ItemRect(h, d, d->Pressed), p);
    if (inside != d->PressedInside) {
      d->PressedInside = inside;
      InvalidateRect(h, nullptr, FALSE);
    }
  }
}

void EndMouse(HWND h, THeaderData* d, bool cancelled) {
  if (d->Tracking >= 0) {
    const int i = d->Tracking, width = d->TrackWidth;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, which calls
    // this function again, and that inner call must find nothing left to end.
    d->Tracking = -1;
    if (d->TrackLine >= 0) ShowTrackLine(h, d, -1);
    if (GetCapture() == h) ReleaseCapture();
    // The parent hears of the end of the drag even when it was cancelled, but the final width is
    // applied only when it was not.
    if (NotifyWidth(h, HDN_ENDTRACK, i, width) && !cancelled) (void)ChangeWidth(h, d, i, width);
    return;
  }
  if (d->Pressed >= 0) {
    const int i = d->Pressed;
    const bool inside = d->PressedInside;
    // Cleared before ReleaseCapture for the same reason as Tracking above; the click is then sent
    // from the saved copies.
    d->Pressed = -1;
    d->PressedInside = false;
    if (GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
    if (inside && !cancelled) (void)NotifyItem(h, HDN_ITEMCLICK, i, nullptr);
  }
}

// ---- items ----

void ApplyItem(THeaderItem& t, const HDITEMA& it) {
  // Copies just the fields named in the mask. HDI_ORDER is not handled here, because the position
  // is kept in Order and not in the item; the callers see to it.
  if (it.mask & HDI_WIDTH) t.Width = it.cxy;
  if (it.mask & HDI_TEXT) t.Text = TextOf(it.pszText);
  if (it.mask & HDI_FORMAT) t.Fmt = it.fmt;
  if (it.mask & HDI_LPARAM) t.Param = it.lParam;
  if (it.mask & HDI_IMAGE) t.Image = it.iImage;
  if (it.mask & HDI_BITMAP) t.Bitmap = it.hbm;
}

void MoveToPosition(THeaderData* d, int index, int pos) {
  // The index must be in Order. It is removed before the position is clamped, so pos is the final
  // place: moving item 0 to position 2 in {0, 1, 2} gives {1, 2, 0}, and so does position 9.
  d->Order.erase(std::find(d->Order.begin(), d->Order.end(), index));
  pos = std::clamp(pos, 0, int(d->Order.size()));
  d->Order.insert(d->Order.begin() + pos, index);
}

// An index past the end appends, a negative one fails with -1. The later items move up by one, so
// their numbers in Order are raised before the new one goes in: with Order {2, 0, 1}, inserting at
// 1 gives {3, 0, 2} and then {3, 1, 0, 2}.
LRESULT OnInsert(HWND h, THeaderData* d, WPARAM where, LPARAM lParam) {
  const auto* it = reinterpret_cast<const HDITEMA*>(lParam);
  if (!it || int(where) < 0) return -1;
  const int i = std::min(int(where), int(d->Items.size()));
  THeaderItem t;
  ApplyItem(t, *it);
  d->Items.insert(d->Items.begin() + i, t);
  for (int& o : d->Order)
    if (o >= i) ++o;
  const int pos = (it->mask & HDI_ORDER) ? it->iOrder : i;
  d->Order.insert(d->Order.begin() + std::clamp(pos, 0, int(d->Order.size())), i);
  InvalidateRect(h, nullptr, TRUE);
  return i;
}

// Closes the gap in the numbering after removing the item: deleting item 0 from Order {2, 0, 1}
// leaves {2, 1}, which becomes {1, 0}.
LRESULT OnDelete(HWND h, THeaderData* d, WPARAM index) {
  const int i = int(index);
  if (!Valid(d, i)) return FALSE;
  d->Items.erase(d->Items.begin() + i);
  d->Order.erase(std::find(d->Order.begin(), d->Order.end(), i));
  for (int& o : d->Order)
    if (o > i) --o;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// The mask says which fields the caller wants; the others are left as they were. Text goes into
// the caller's own buffer, with cchTextMax passed as its size.
LRESULT OnGetItem(THeaderData* d, WPARAM index, LPARAM lParam) {
  auto* it = reinterpret_cast<HDITEMA*>(lParam);
  if (!it || !Valid(d, int(index))) return FALSE;
  const THeaderItem& t = d->Items[index];
  if (it->mask & HDI_WIDTH) it->cxy = t.Width;
  if (it->mask & HDI_TEXT) CopyText(t.Text, it->pszText, it->cchTextMax);
  if (it->mask & HDI_FORMAT) it->fmt = t.Fmt;
  if (it->mask & HDI_LPARAM) it->lParam = t.Param;
  if (it->mask & HDI_IMAGE) it->iImage = t.Image;
  if (it->mask & HDI_BITMAP) it->hbm = t.Bitmap;
  if (it->mask & HDI_ORDER) it->iOrder = PositionOf(d, int(index));
  return TRUE;
}

LRESULT OnSetItem(HWND h, THeaderData* d, WPARAM index, LPARAM lParam) {
  const auto* it = reinterpret_cast<const HDITEMA*>(lParam);
  if (!it || !Valid(d, int(index))) return FALSE;
  // The parent is shown a copy, so whatever it writes there does not reach the item; the caller's
  // own values are applied below.
  HDITEMA copy = *it;
  LRESULT refused = 0;
  // Fails alike when the header is gone, the parent refuses or the item was deleted meanwhile. The
  // first test must come first, since the data cannot be read once the window is destroyed.
  if (!NotifyItem(h, HDN_ITEMCHANGING, int(index), &copy, &refused) || refused || !Valid(d, int(index))) return FALSE;
  ApplyItem(d->Items[index], *it);
  if (it->mask & HDI_ORDER) MoveToPosition(d, int(index), it->iOrder);
  InvalidateRect(h, nullptr, TRUE);
  (void)NotifyItem(h, HDN_ITEMCHANGED, int(index), &copy);
  return TRUE;
}

// Works out where the header should go without moving it. For a rectangle 300 by 200 at the origin
// and a font line of 16, the header gets 300 by 20 and the rectangle's top becomes 20, leaving the
// caller the area below. A hidden header takes no height.
LRESULT OnLayout(HWND h, THeaderData* d, LPARAM lParam) {
  auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
  if (!layout || !layout->prc || !layout->pwpos) return FALSE;
  const int height = (StyleOf(h) & HDS_HIDDEN) ? 0 : FontLineHeight(d->Font) + 4;
  RECT& r = *layout->prc;
  layout->pwpos->hwnd = h;
  layout->pwpos->hwndInsertAfter = nullptr;
  layout->pwpos->x = r.left;
  layout->pwpos->y = r.top;
  layout->pwpos->cx = r.right - r.left;
  layout->pwpos->cy = height;
  layout->pwpos->flags = SWP_NOZORDER;
  r.top += height;
  return TRUE;
}

LRESULT OnOrderMessage(HWND h, THeaderData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // A position out of range is returned unchanged instead of as an error.
    case HDM_ORDERTOINDEX: return wParam < d->Order.size() ? d->Order[wParam] : LRESULT(wParam);
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // wParam is the number of ints the caller's array can hold; one too small is refused before
      // anything is written.
      if (!out || wParam < d->Order.size()) return FALSE;
      std::copy(d->Order.begin(), d->Order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || wParam != d->Order.size()) return FALSE;
      std::vector<int> order(in, in + wParam), sorted = order;
      // Sorted, a valid order must read 0, 1, 2 and so on. This rejects duplicates and bad
      // indices, such as {0, 0, 2}, before the old order is replaced; the rest of the code relies
      // on each item appearing once.
      std::sort(sorted.begin(), sorted.end());
      for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != int(i)) return FALSE;
      d->Order = order;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    default: return 0;
  }
}

void FontChanged(HWND h, THeaderData*, bool redraw) {
  if (redraw) InvalidateRect(h, nullptr, TRUE);
}

LRESULT HeaderProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  THeaderData* d = ControlData<THeaderData>(h);
  // Messages can arrive before WM_NCCREATE has made the data and after WM_NCDESTROY has freed it;
  // these get the default handling.
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    CreateControlData<THeaderData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint, &FontChanged)) return *r;
  // Has meaning just for the mouse cases that use it; other messages carry something else in
  // lParam.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_NCDESTROY:
      // The data is gone after this line, so d must not be used again.
      FreeControlData<THeaderData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(h, &p);
      UINT flags;
      // The comma runs HitTest first, which fills in flags before they are tested. Outside the
      // client area HitTest is skipped and flags is not read.
      if (LOWORD(uintptr_t(lParam)) == HTCLIENT && (HitTest(h, d, p, &flags), flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN: OnButtonDown(h, d, at, false); return 0;
    case WM_LBUTTONDBLCLK: OnButtonDown(h, d, at, true); return 0;
    case WM_MOUSEMOVE: OnMouseMove(h, d, at); return 0;
    case WM_LBUTTONUP: EndMouse(h, d, false); return 0;
    case WM_CANCELMODE: EndMouse(h, d, true); return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture. When that is the header itself nothing was lost,
      // and the drag or press goes on.
      if (reinterpret_cast<HWND>(lParam) != h) EndMouse(h, d, true);
      return 0;
    case WM_RBUTTONUP: {
      LRESULT handled = 0;
      // Stops if the header is gone or the parent handled the click. Otherwise the default
      // procedure gets the message and turns it into WM_CONTEXTMENU.
      if (!SendSimpleNotify(h, NM_RCLICK, &handled) || handled) return 0;
      break;
    }
    case HDM_GETITEMCOUNT: return LRESULT(d->Items.size());
    case HDM_INSERTITEMA: return OnInsert(h, d, wParam, lParam);
    case HDM_DELETEITEM: return OnDelete(h, d, wParam);
    case HDM_GETITEMA: return OnGetItem(d, wParam, lParam);
    case HDM_SETITEMA: return OnSetItem(h, d, wParam, lParam);
    case HDM_LAYOUT: return OnLayout(h, d, lParam);
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = HitTest(h, d, info->pt, &info->flags);
      return info->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !Valid(d, int(wParam))) return FALSE;
      *r = ItemRect(h, d, int(wParam));
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = d->Images;
      d->Images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(h, nullptr, TRUE);
      // The previous list goes back to the caller and is not destroyed here.
      return LRESULT(old);
    }
    case HDM_GETIMAGELIST: return LRESULT(d->Images);
    case HDM_ORDERTOINDEX:
    case HDM_GETORDERARRAY:
    case HDM_SETORDERARRAY: return OnOrderMessage(h, d, msg, wParam, lParam);
    default: break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterHeaderClass() {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK. The two redraw styles repaint it
  // all on a size change, which the face past the last column needs.
  RegisterControlClass(WC_HEADERA, &HeaderProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, -1);
}
// The width of a header's columns side by side, for the list view.
int HeaderTotalWidth(HWND header) {
  THeaderData* d = ControlData<THeaderData>(header);
  // A window without header data, such as one already destroyed, counts as having no width.
  return d ? TotalWidth(d) : 0;
}
}  // namespace detail

}  // namespace win
