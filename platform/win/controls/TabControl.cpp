// The tab control. Tabs are laid out along the side they sit on; drawing
// works in a tab's own frame (along it, and away from the body) so one
// routine draws tabs on all four sides.
#include "platform/win/controls/TabControl.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"

namespace win {
namespace {

using namespace detail;

constexpr int kStripMargin = 2;  // room for the selected tab to grow into
constexpr int kBodyInset = 4;    // from the window's edge to the display area
constexpr int kButtonGap = 3;    // between buttons and between rows of buttons
constexpr int kImageGap = 3;     // between an image and its label
constexpr int kScrollerId = 1;

enum TSide { sTop, sBottom, sLeft, sRight };
enum TKind { kTabs, kButtons, kFlatButtons };

struct TTab {
  std::string Text;
  int Image = -1;
  LPARAM Param = 0;
  // Kept and handed back through TCITEMA; drawing does not look at it.
  DWORD State = 0;
  // Laid out:
  int Row = 0;        // in order of the items
  int Pos = 0;        // along the side, from the strip's start
  int Length = 0;
  RECT Rect{};        // client coordinates
};

struct TTabData {
  std::vector<TTab> Tabs;
  int Sel = -1;
  int Focus = -1;
  HIMAGELIST Images = nullptr;
  HFONT Font = nullptr;
  int PadX = 6, PadY = 3;
  // Set by TCM_SETITEMSIZE; 0 means the size comes from the contents. The width also needs
  // TCS_FIXEDWIDTH to count.
  int FixedWidth = 0, FixedHeight = 0;
  int MinWidth = 0;
  int First = 0;       // first tab shown in an overflowing single row
  int MaxFirst = 0;
  int Rows = 1;
  bool Overflow = false;
  // Exists while a single row overflows; UpdateScroller makes, moves and destroys it.
  HWND Scroller = nullptr;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }

// TCS_BOTTOM and TCS_RIGHT are the same bit in Windows, so TCS_VERTICAL has to be tested first.
TSide SideOf(DWORD s) {
  if (s & TCS_VERTICAL) return (s & TCS_RIGHT) ? sRight : sLeft;
  return (s & TCS_BOTTOM) ? sBottom : sTop;
}
// TCS_FLATBUTTONS counts only together with TCS_BUTTONS; alone it leaves plain tabs.
TKind KindOf(DWORD s) { return (s & TCS_FLATBUTTONS) && (s & TCS_BUTTONS) ? kFlatButtons : (s & TCS_BUTTONS) ? kButtons : kTabs; }
bool IsVertical(TSide side) { return side == sLeft || side == sRight; }
bool MultiLine(DWORD s) { return (s & TCS_MULTILINE) || (s & TCS_VERTICAL); }

SIZE ImageSize(TTabData* d) {
  int cx = 0, cy = 0;
  if (d->Images) ImageList_GetIconSize(d->Images, &cx, &cy);
  return SIZE{cx, cy};
}

// With a 13 pixel font line, 16 pixel images and PadY 3 this gives 16 + 6 = 22.
int RowHeight(TTabData* d) {
  if (d->FixedHeight > 0) return d->FixedHeight;
  return std::max(FontLineHeight(d->Font), int(ImageSize(d).cy)) + 2 * d->PadY;
}

// Measured without the '&' marks, which take no room in the drawn label.
int TextWidth(TTabData* d, const std::string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(d->Font));
  const int w = text.empty() ? 0 : int(TextExtent(dc, StripPrefix(text)).cx);
  SelectObject(dc, old);
  DeleteDC(dc);
  return w;
}

// Text 40 wide, PadX 6 and a 16 wide image give 40 + 12 + 16 + 3 = 71. MinWidth raises only such
// natural lengths, not a fixed one.
int TabLength(HWND h, TTabData* d, const TTab& t) {
  if ((StyleOf(h) & TCS_FIXEDWIDTH) && d->FixedWidth > 0) return d->FixedWidth;
  int w = TextWidth(d, t.Text) + 2 * d->PadX;
  if (d->Images && t.Image >= 0) w += ImageSize(d).cx + kImageGap;
  return std::max(w, d->MinWidth);
}

// Room for two arrows as wide as the scroller is high: at a row height of 22, 2 * 19 = 38.
int ScrollerWidth(TTabData* d) { return 2 * (RowHeight(d) - 3); }

// Lays the tabs out: their rows, their places along the side, and the
// rectangles they take; rows of tabs turn so the selected one's row lies
// next to the body.
void Layout(HWND h, TTabData* d) {
  RECT c;
  GetClientRect(h, &c);
  const DWORD style = StyleOf(h);
  const TSide side = SideOf(style);
  const TKind kind = KindOf(style);
  const bool vert = IsVertical(side);
  const int length = vert ? c.bottom : c.right;
  const int th = RowHeight(d);
  const int gap = kind == kTabs ? 0 : kButtonGap;
  const int start = kind == kTabs ? kStripMargin : 0;
  const int end = kind == kTabs ? length - kStripMargin : length;
  const bool multi = MultiLine(style);
  int pos = start, row = 0;
  for (TTab& t : d->Tabs) {
    t.Length = TabLength(h, d, t);
    // On a side 200 long, start is 2 and end 198: tabs of 80 take 2 and 82, and the third, ending
    // at 242, opens row 1. The pos > start test keeps a tab longer than the side from leaving an
    // empty row before it.
    if (multi && pos > start && pos + t.Length > end) {
      ++row;
      pos = start;
    }
    t.Row = row;
    t.Pos = pos;
    pos += t.Length + gap;
  }
  d->Rows = row + 1;
  // Rows of tabs fill the side unless told to stay ragged.
  if (multi && kind == kTabs && d->Rows > 1 && !(style & TCS_RAGGEDRIGHT)) {
    for (int r = 0; r < d->Rows; ++r) {
      std::vector<TTab*> items;
      for (TTab& t : d->Tabs)
        if (t.Row == r) items.push_back(&t);
      if (items.empty()) continue;
      // Two tabs of 80 ending at 162 leave 36 before 198. Each grows by 18 and the second also
      // moves by 18, so they span 2 to 100 and 100 to 198.
      const int spare = end - (items.back()->Pos + items.back()->Length);
      if (spare <= 0) continue;
      int shift = 0;
      for (size_t i = 0; i < items.size(); ++i) {
        // The last tab takes the remainder of the division, so the row ends exactly at end.
        const int more = spare / int(items.size()) + (i + 1 == items.size() ? spare % int(items.size()) : 0);
        items[i]->Pos += shift;
        items[i]->Length += more;
        shift += more;
      }
    }
  }
  // A single row longer than the side scrolls under an up-down at its end.
  d->Overflow = !multi && !d->Tabs.empty() && pos - gap > end;
  d->MaxFirst = 0;
  if (d->Overflow) {
    const int room = end - ScrollerWidth(d);
    int tail = 0;
    d->MaxFirst = int(d->Tabs.size()) - 1;
    // Walks back from the last tab while the tail still fits beside the scroller. With start 2,
    // end 198, a scroller of 38 and five tabs of 60, the room is 158: two tabs take 120, a third
    // makes 180, so MaxFirst is 3. When even the last tab does not fit, MaxFirst stays on it.
    for (int i = int(d->Tabs.size()) - 1; i >= 0; --i) {
      tail += d->Tabs[size_t(i)].Length + gap;
      if (tail - gap > room - start) break;
      d->MaxFirst = i;
    }
  }
  // Tabs may have gone or the side grown since First was set; without overflow MaxFirst is 0 and
  // the row returns to its start.
  d->First = std::clamp(d->First, 0, d->MaxFirst);
  const int shift = d->Overflow ? d->Tabs[size_t(d->First)].Pos - start : 0;
  // Tab rows are counted round from this one: of three rows with row 1 selected, row 1 gets
  // distance 0, row 2 gets 1 and row 0 gets 2. Button rows keep their order.
  const int selRow = d->Sel >= 0 && d->Sel < int(d->Tabs.size()) ? d->Tabs[size_t(d->Sel)].Row : 0;
  for (TTab& t : d->Tabs) {
    t.Pos -= shift;
    // Distance of the tab's row from the body.
    const int dr = kind == kTabs ? (t.Row - selRow + d->Rows) % d->Rows : d->Rows - 1 - t.Row;
    const int step = kind == kTabs ? th : th + kButtonGap;
    int across;
    switch (side) {
      case sTop: across = (kind == kTabs ? kStripMargin : 0) + (d->Rows - 1 - dr) * step; break;
      case sBottom: across = c.bottom - (kind == kTabs ? kStripMargin : 0) - (dr + 1) * step + (step - th); break;
      case sLeft: across = (kind == kTabs ? kStripMargin : 0) + (d->Rows - 1 - dr) * step; break;
      default: across = c.right - (kind == kTabs ? kStripMargin : 0) - (dr + 1) * step + (step - th); break;
    }
    if (kind != kTabs && side == sBottom) across = c.bottom - (dr + 1) * step + kButtonGap;
    if (kind != kTabs && side == sRight) across = c.right - (dr + 1) * step + kButtonGap;
    t.Rect = vert ? RECT{across, t.Pos, across + th, t.Pos + t.Length} : RECT{t.Pos, across, t.Pos + t.Length, across + th};
  }
}

// The strip's thickness on its side: rows of tabs, or of buttons.
int StripThickness(HWND h, TTabData* d) {
  if (d->Tabs.empty()) return 0;
  const int th = RowHeight(d);
  // Relies on the Rows that Layout last counted, so Layout has to come first. Two rows of 22 make
  // 46 as tabs and 50 as buttons.
  return KindOf(StyleOf(h)) == kTabs ? kStripMargin + d->Rows * th : d->Rows * (th + kButtonGap);
}

// The body of a window rectangle: what the tabs leave of it.
RECT BodyOf(HWND h, TTabData* d, RECT r) {
  const int strip = StripThickness(h, d);
  switch (SideOf(StyleOf(h))) {
    case sTop: r.top += strip; break;
    case sBottom: r.bottom -= strip; break;
    case sLeft: r.left += strip; break;
    case sRight: r.right -= strip; break;
  }
  return r;
}

RECT DisplayOf(HWND h, TTabData* d, RECT r) {
  r = BodyOf(h, d, r);
  if (KindOf(StyleOf(h)) == kTabs) InflateRect(&r, -kBodyInset, -kBodyInset);
  return r;
}

bool Valid(TTabData* d, int i) { return i >= 0 && i < int(d->Tabs.size()); }

// The control's parents hear of its scroller coming and going, and may
// destroy the control: false when it is gone (see Alive).
[[nodiscard]] bool UpdateScroller(HWND h, TTabData* d) {
  Layout(h, d);
  if (!d->Overflow) {
    // The member is cleared before DestroyWindow, so a message that comes in meanwhile finds no
    // dying window there.
    if (const HWND scroller = std::exchange(d->Scroller, nullptr)) {
      DestroyWindow(scroller);
      return Alive(h);
    }
    return true;
  }
  RECT c;
  GetClientRect(h, &c);
  const int th = RowHeight(d);
  // Within the control: tabs taller than it would make a scroller larger
  // than any window.
  const int w = std::clamp(ScrollerWidth(d), 0, int(c.right)), sh = std::clamp(th - 3, 0, int(c.bottom));
  // Overflow is set only when there are tabs, so the first one exists.
  const RECT row = d->Tabs[0].Rect;
  const int y = row.top + (th - sh) / 2;
  if (!d->Scroller) {
    const HWND made = CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_HORZ, c.right - w, y, w, sh,
                                      h, reinterpret_cast<HMENU>(intptr_t(kScrollerId)), nullptr, nullptr);
    // d is written only once the control is known to be there, for its data goes with it.
    if (!Alive(h)) return false;
    d->Scroller = made;
  } else {
    SetWindowPos(d->Scroller, nullptr, c.right - w, y, w, sh, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Positions 0 to MaxFirst are tab indexes, not pixels; WM_HSCROLL brings them back as First.
  SendMessageA(d->Scroller, UDM_SETRANGE32, 0, d->MaxFirst);
  SendMessageA(d->Scroller, UDM_SETPOS32, 0, d->First);
  return true;
}

// Scrolls an overflowing row so the tab shows whole.
[[nodiscard]] bool EnsureVisible(HWND h, TTabData* d, int i) {
  // True means the control is still there, not that the tab is shown, so an invalid index also
  // answers true.
  if (!Valid(d, i)) return true;
  Layout(h, d);
  if (!d->Overflow) return true;
  if (i < d->First) {
    d->First = i;
  } else {
    RECT c;
    GetClientRect(h, &c);
    const int limit = c.right - ScrollerWidth(d);
    // Moves on one tab at a time, laying out again for fresh rectangles, until the tab ends before
    // the scroller. It goes no further than the tab itself, so one wider than the room shows from
    // its beginning.
    while (d->First < std::min(i, d->MaxFirst) && d->Tabs[size_t(i)].Rect.right > limit) {
      ++d->First;
      Layout(h, d);
    }
  }
  return UpdateScroller(h, d);
}

// The control may be gone on return, so callers use only their own locals afterwards.
void Changed(HWND h, TTabData* d) {
  if (UpdateScroller(h, d)) InvalidateRect(h, nullptr, TRUE);
}

// ---- painting ----

// A rectangle of a tab given along it (u) and away from the body (v).
RECT TabPart(TSide side, const RECT& r, int u0, int u1, int v0, int v1) {
  // For a bottom tab {0,100,60,122}, v from 0 to 1 gives top 121 and bottom 122, so v grows upward
  // there.
  switch (side) {
    case sTop: return RECT{r.left + u0, r.top + v0, r.left + u1, r.top + v1};
    case sBottom: return RECT{r.left + u0, r.bottom - v1, r.left + u1, r.bottom - v0};
    case sLeft: return RECT{r.left + v0, r.top + u0, r.left + v1, r.top + u1};
    default: return RECT{r.right - v1, r.top + u0, r.right - v0, r.top + u1};
  }
}

void DrawTabEdges(HDC dc, TSide side, const RECT& r) {
  const bool vert = IsVertical(side);
  const int len = vert ? r.bottom - r.top : r.right - r.left;
  const int depth = vert ? r.right - r.left : r.bottom - r.top;
  auto line = [&](int u0, int u1, int v0, int v1, int colour) {
    const RECT part = TabPart(side, r, u0, u1, v0, v1);
    FillRect(dc, &part, GetSysColorBrush(colour));
  };
  // The light comes from the top left, so the outer edge of bottom and right tabs is dark.
  const bool lightOuter = side == sTop || side == sLeft;
  line(1, len - 1, 1, depth, COLOR_BTNFACE);
  line(0, 1, 2, depth, COLOR_BTNHIGHLIGHT);
  line(1, 2, 1, 2, lightOuter ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
  // The outer line leaves out two pixels at each end, which rounds the corners; no line is drawn
  // at v = depth, so the tab stays open towards the body.
  line(2, len - 2, 0, 1, lightOuter ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
  if (!lightOuter) line(2, len - 2, 1, 2, COLOR_BTNSHADOW);
  line(len - 2, len - 1, 1, depth, COLOR_BTNSHADOW);
  line(len - 1, len, 2, depth, COLOR_3DDKSHADOW);
}

// A font turned to run along an upright tab.
HFONT TurnedFont(HFONT font, TSide side) {
  LOGFONTA lf;
  GetObject(ControlFont(font), sizeof lf, &lf);
  // In tenths of a degree counterclockwise: 900 reads upward, 2700 downward. The caller deletes
  // the font.
  lf.lfEscapement = lf.lfOrientation = side == sLeft ? 900 : 2700;
  return CreateFontIndirect(&lf);
}

void DrawLabel(HWND h, HDC dc, TTabData* d, int i, RECT r, bool selected) {
  const TTab& t = d->Tabs[size_t(i)];
  const TSide side = SideOf(StyleOf(h));
  const SIZE img = ImageSize(d);
  const bool hasImage = d->Images && t.Image >= 0;
  const std::string text = StripPrefix(t.Text);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // A selected button looks pressed in, so its label moves with it.
  if (selected && KindOf(StyleOf(h)) != kTabs) OffsetRect(&r, 1, 1);
  if (!IsVertical(side)) {
    const int tw = TextWidth(d, t.Text);
    // Image and label are centred as one: 100 wide, with a label of 40 and an image of 16, leaves
    // (100 - 40 - 19) / 2 = 20 in front.
    int x = r.left + (r.right - r.left - tw - (hasImage ? img.cx + kImageGap : 0)) / 2;
    if (hasImage) {
      ImageList_Draw(d->Images, t.Image, dc, x, r.top + (r.bottom - r.top - img.cy) / 2, ILD_TRANSPARENT);
      x += img.cx + kImageGap;
    }
    RECT tr{x, r.top, r.right, r.bottom};
    // DrawText is given the '&' marks and underlines the mnemonic; the TextOut calls for upright
    // tabs would print them, so they get the stripped text.
    DrawText(dc, t.Text.c_str(), int(t.Text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    return;
  }
  // Upright tabs: the label turned, read upward on the left and downward
  // on the right, its image before it.
  HFONT turned = TurnedFont(d->Font, side);
  HGDIOBJ old = SelectObject(dc, turned);
  const int tw = TextWidth(d, t.Text), th = FontLineHeight(d->Font);
  // The image is not turned, so along an upright tab it takes its height.
  const int total = tw + (hasImage ? img.cy + kImageGap : 0);
  const int across = r.left + (r.right - r.left - th) / 2;
  if (side == sLeft) {
    // Starts at the lower end and counts upward: a tab from 0 to 100 with total 60 starts at 80
    // and ends at 20.
    int y = r.bottom - (r.bottom - r.top - total) / 2;
    if (hasImage) {
      ImageList_Draw(d->Images, t.Image, dc, r.left + (r.right - r.left - img.cx) / 2, y - img.cy, ILD_TRANSPARENT);
      y -= img.cy + kImageGap;
    }
    TextOut(dc, across, y, text.c_str(), int(text.size()));
  } else {
    int y = r.top + (r.bottom - r.top - total) / 2;
    if (hasImage) {
      ImageList_Draw(d->Images, t.Image, dc, r.left + (r.right - r.left - img.cx) / 2, y, ILD_TRANSPARENT);
      y += img.cy + kImageGap;
    }
    // Turned to read downward, the letters hang to the left of their origin, which is therefore
    // the right edge of the line.
    TextOut(dc, across + th, y, text.c_str(), int(text.size()));
  }
  // A font still selected into a DC must not be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(turned);
}

[[nodiscard]] bool DrawOwnerTab(HWND h, HDC dc, TTabData* d, int i, RECT r, bool selected) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_TAB;
  dis.CtlID = UINT(ControlId(h));
  dis.itemID = UINT(i);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = selected ? ODS_SELECTED : 0;
  if (selected && GetFocus() == h) dis.itemState |= ODS_FOCUS;
  dis.hwndItem = h;
  dis.hDC = dc;
  dis.rcItem = r;
  dis.itemData = ULONG_PTR(d->Tabs[size_t(i)].Param);
  return ParentDrawsItem(h, dis);
}

// The selected tab stands out from its row and opens into the body, over
// the body's outer line (and its dark inner line on the bottom and right).
RECT SelectedRect(TSide side, RECT r) {
  // A top tab {2,2,62,24} becomes {0,0,64,25}: it uses up kStripMargin on the outside and reaches
  // one pixel into the body.
  InflateRect(&r, 2, 2);
  if (side == sTop) r.bottom -= 1;
  if (side == sLeft) r.right -= 1;
  return r;
}

// False when the control is gone after its parent drew the tab.
[[nodiscard]] bool DrawTab(HWND h, HDC dc, TTabData* d, int i) {
  const DWORD style = StyleOf(h);
  const TSide side = SideOf(style);
  const TKind kind = KindOf(style);
  const bool selected = i == d->Sel;
  RECT r = d->Tabs[size_t(i)].Rect;
  if (kind == kTabs) {
    if (selected) r = SelectedRect(side, r);
    DrawTabEdges(dc, side, r);
  } else if (kind == kButtons) {
    RECT e = r;
    FillRect(dc, &e, GetSysColorBrush(selected ? COLOR_3DLIGHT : COLOR_BTNFACE));
    DrawEdge(dc, &e, selected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  } else {
    RECT e = r;
    if (selected) DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    // Flat buttons are parted by etched lines.
    if (i + 1 < int(d->Tabs.size()) && d->Tabs[size_t(i + 1)].Row == d->Tabs[size_t(i)].Row) {
      // The line lies in the kButtonGap before the next button, one to three pixels past this one.
      RECT sep = IsVertical(side) ? RECT{r.left + 3, r.bottom + 1, r.right - 3, r.bottom + 3}
                                  : RECT{r.right + 1, r.top + 3, r.right + 3, r.bottom - 3};
      DrawEdge(dc, &sep, EDGE_ETCHED, IsVertical(side) ? BF_TOP : BF_LEFT);
    }
  }
  RECT inner = r;
  InflateRect(&inner, -2, -2);
  if (style & TCS_OWNERDRAWFIXED) {
    // The parent's drawing may have destroyed the control; leave before d or h is used again.
    if (!DrawOwnerTab(h, dc, d, i, inner, selected)) return false;
  } else {
    DrawLabel(h, dc, d, i, inner, selected);
  }
  if (selected && GetFocus() == h && !(style & TCS_FOCUSNEVER)) {
    RECT f = inner;
    InflateRect(&f, -1, -1);
    DrawFocusRect(dc, &f);
  }
  return true;
}

void Paint(HWND h, HDC dc, TTabData* d) {
  Layout(h, d);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(d->Font));
  const DWORD style = StyleOf(h);
  if (KindOf(style) == kTabs) {
    RECT body = BodyOf(h, d, c);
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  // The rows farthest from the body first, so nearer rows overlap them;
  // the selected tab last.
  bool alive = true;
  for (int dr = d->Rows - 1; alive && dr >= 0; --dr)
    for (int i = 0; alive && i < int(d->Tabs.size()); ++i) {
      // Worked out again for each tab, so a selection that an owner-drawing parent changed
      // meanwhile is taken into account.
      const int selRow = Valid(d, d->Sel) ? d->Tabs[size_t(d->Sel)].Row : 0;
      const int rowDist = KindOf(style) == kTabs ? (d->Tabs[size_t(i)].Row - selRow + d->Rows) % d->Rows
                                                 : d->Rows - 1 - d->Tabs[size_t(i)].Row;
      if (rowDist == dr && i != d->Sel) alive = DrawTab(h, dc, d, i);
    }
  if (alive && Valid(d, d->Sel)) (void)DrawTab(h, dc, d, d->Sel);
  // Uses only the DC, so it runs even when the control is gone.
  RestoreDC(dc, saved);
}

// ---- selection ----

// A choice the user made: the parent may refuse it, and may destroy the
// control from either notification. Answers whether the control is still
// there, and in *chosen whether the tab was chosen.
[[nodiscard]] bool SelectByUser(HWND h, TTabData* d, int i, bool* chosen = nullptr) {
  if (chosen) *chosen = false;
  if (!Valid(d, i) || i == d->Sel) return true;
  LRESULT refused = 0;
  if (!SendSimpleNotify(h, TCN_SELCHANGING, &refused)) return false;
  // The parent may have deleted tabs while deciding, so the index is checked again.
  if (refused || !Valid(d, i)) return true;
  d->Sel = d->Focus = i;
  if (chosen) *chosen = true;
  if (!EnsureVisible(h, d, i)) return false;
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, when Sel is already new, so a parent that asks for the selection gets the chosen
  // tab.
  return SendSimpleNotify(h, TCN_SELCHANGE);
}

int HitTest(HWND h, TTabData* d, POINT p, UINT* flags) {
  Layout(h, d);
  if (flags) *flags = TCHT_NOWHERE;
  RECT c;
  GetClientRect(h, &c);
  if (d->Scroller) {
    RECT sr;
    GetWindowRect(d->Scroller, &sr);
    // GetWindowRect answers in screen coordinates; the two corners are mapped as two points. The
    // scroller covers tabs beneath it, which must not be hit.
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&sr), 2);
    if (RectHas(sr, p)) return -1;
  }
  for (int i = 0; i < int(d->Tabs.size()); ++i) {
    RECT r = d->Tabs[size_t(i)].Rect;
    if (i == d->Sel && KindOf(StyleOf(h)) == kTabs) r = SelectedRect(SideOf(StyleOf(h)), r);
    // Tabs scrolled out of the client area do not count, though their rectangles still exist.
    if (RectHas(r, p) && RectHas(c, p)) {
      if (flags) *flags = TCHT_ONITEM;
      return i;
    }
  }
  return -1;
}

void OnButtonDown(HWND h, TTabData* d, POINT p) {
  const int i = HitTest(h, d, p, nullptr);
  if (i < 0) return;
  // Whoever hears of the focus moving may destroy the control.
  if (!(StyleOf(h) & TCS_FOCUSNEVER) && GetFocus() != h && (SetFocus(h), !Alive(h))) return;
  (void)SelectByUser(h, d, i);
}

void OnKeyDown(HWND h, TTabData* d, WPARAM vk, LPARAM flags) {
  NMTCKEYDOWN nm;
  nm.wVKey = WORD(vk);
  nm.flags = UINT(flags);
  // Tested in this order because d may be gone once the parent has heard the key.
  if (!SendNotify(h, TCN_KEYDOWN, &nm.hdr) || d->Tabs.empty()) return;
  const int last = int(d->Tabs.size()) - 1;
  // With nothing selected the arrows count from tab 0, so Right picks tab 1 if there is one.
  const int from = Valid(d, d->Sel) ? d->Sel : 0;
  switch (vk) {
    case VK_LEFT:
    // Clamped at the ends: on the first tab it asks for tab 0 again, which SelectByUser ignores.
    case VK_UP: (void)SelectByUser(h, d, std::max(0, from - 1)); break;
    case VK_RIGHT:
    case VK_DOWN: (void)SelectByUser(h, d, std::min(last, from + 1)); break;
    case VK_HOME: (void)SelectByUser(h, d, 0); break;
    case VK_END: (void)SelectByUser(h, d, last); break;
    default: break;
  }
}

// ---- items ----

void ApplyItem(TTab& t, const TCITEMA& it) {
  if (it.mask & TCIF_TEXT) t.Text = TextOf(it.pszText);
  if (it.mask & TCIF_IMAGE) t.Image = it.iImage;
  if (it.mask & TCIF_PARAM) t.Param = it.lParam;
  // Only bits in the mask change: state 5 with mask 3 and new bits 2 gives 4 | 2 = 6.
  if (it.mask & TCIF_STATE) t.State = (t.State & ~it.dwStateMask) | (it.dwState & it.dwStateMask);
}

LRESULT OnInsert(HWND h, TTabData* d, WPARAM index, LPARAM lParam) {
  const auto* it = reinterpret_cast<const TCITEMA*>(lParam);
  if (!it || int(index) < 0) return -1;
  const int i = std::min(int(index), int(d->Tabs.size()));
  TTab t;
  ApplyItem(t, *it);
  d->Tabs.insert(d->Tabs.begin() + i, t);
  // With no selection, tab 0 becomes selected, which need not be the new one. Otherwise a tab
  // inserted at or before the selection moves its index up, so the same tab stays selected. No
  // selection notification is sent.
  if (d->Sel < 0) d->Sel = d->Focus = 0;
  else if (i <= d->Sel) ++d->Sel, d->Focus = d->Sel;
  Changed(h, d);
  return i;
}

LRESULT OnDelete(HWND h, TTabData* d, WPARAM index) {
  const int i = int(index);
  if (!Valid(d, i)) return FALSE;
  d->Tabs.erase(d->Tabs.begin() + i);
  // Deleting the selected tab leaves none selected; deleting one before it moves the index down
  // with its tab.
  if (i == d->Sel) d->Sel = -1;
  else if (i < d->Sel) --d->Sel;
  d->Focus = d->Sel;
  Changed(h, d);
  return TRUE;
}

LRESULT OnGetItem(TTabData* d, WPARAM index, LPARAM lParam) {
  auto* it = reinterpret_cast<TCITEMA*>(lParam);
  if (!it || !Valid(d, int(index))) return FALSE;
  const TTab& t = d->Tabs[index];
  if (it->mask & TCIF_TEXT) CopyText(t.Text, it->pszText, it->cchTextMax);
  if (it->mask & TCIF_IMAGE) it->iImage = t.Image;
  if (it->mask & TCIF_PARAM) it->lParam = t.Param;
  if (it->mask & TCIF_STATE) it->dwState = t.State & it->dwStateMask;
  return TRUE;
}

LRESULT OnAdjustRect(HWND h, TTabData* d, WPARAM larger, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return 0;
  Layout(h, d);
  if (!larger) {
    *r = DisplayOf(h, d, *r);
    return 0;
  }
  // The window a display area needs: the inset back, and the strip.
  if (KindOf(StyleOf(h)) == kTabs) InflateRect(r, kBodyInset, kBodyInset);
  // Undoes DisplayOf: with tabs on top and one row of 22, {0,0,100,100} grows by 4 all round and
  // then 24 upward, giving {-4,-28,104,104}.
  const int strip = StripThickness(h, d);
  switch (SideOf(StyleOf(h))) {
    case sTop: r->top -= strip; break;
    case sBottom: r->bottom += strip; break;
    case sLeft: r->left -= strip; break;
    case sRight: r->right += strip; break;
  }
  return 0;
}

// Selects without sending the selection notifications, unlike SelectByUser, and answers the former
// index, or -1 for an invalid one.
LRESULT OnSetCurSel(HWND h, TTabData* d, WPARAM index) {
  const int i = int(index);
  if (!Valid(d, i)) return -1;
  const int old = d->Sel;
  d->Sel = d->Focus = i;
  if (EnsureVisible(h, d, i)) InvalidateRect(h, nullptr, TRUE);
  return old;
}

LRESULT OnRemoveImage(HWND h, TTabData* d, WPARAM index) {
  if (d->Images) ImageList_Remove(d->Images, int(index));
  for (TTab& t : d->Tabs) {
    // Removing image 2 leaves tabs that used it without one, and tabs with image 3 now use 2, as
    // the list closes up.
    if (t.Image == int(index)) t.Image = -1;
    else if (t.Image > int(index)) --t.Image;
  }
  Changed(h, d);
  return 0;
}

LRESULT OnItemMessage(HWND h, TTabData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TCM_INSERTITEMA: return OnInsert(h, d, wParam, lParam);
    case TCM_DELETEITEM: return OnDelete(h, d, wParam);
    case TCM_DELETEALLITEMS:
      d->Tabs.clear();
      d->Sel = d->Focus = -1;
      d->First = 0;
      Changed(h, d);
      return TRUE;
    case TCM_GETITEMA: return OnGetItem(d, wParam, lParam);
    case TCM_SETITEMA: {
      const auto* it = reinterpret_cast<const TCITEMA*>(lParam);
      if (!it || !Valid(d, int(wParam))) return FALSE;
      ApplyItem(d->Tabs[size_t(int(wParam))], *it);
      Changed(h, d);
      return TRUE;
    }
    case TCM_GETITEMCOUNT: return LRESULT(d->Tabs.size());
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !Valid(d, int(wParam))) return FALSE;
      Layout(h, d);
      *r = d->Tabs[size_t(int(wParam))].Rect;
      return TRUE;
    }
    default: return 0;
  }
}

void FontChanged(HWND h, TTabData* d, bool redraw) {
  if (UpdateScroller(h, d) && redraw) InvalidateRect(h, nullptr, TRUE);
}

LRESULT TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TTabData* d = ControlData<TTabData>(h);
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    CreateControlData<TTabData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint, &FontChanged)) return *r;
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlData<TTabData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SIZE:
    case WM_STYLECHANGED: Changed(h, d); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(h, d, at); return 0;
    case WM_LBUTTONUP:
      if (HitTest(h, d, at, nullptr) >= 0) (void)SendSimpleNotify(h, NM_CLICK);
      return 0;
    case WM_RBUTTONUP: {
      LRESULT handled = 0;
      // Goes on to the default handling, which raises WM_CONTEXTMENU, only when the parent left
      // the click alone.
      if (!SendSimpleNotify(h, NM_RCLICK, &handled) || handled) return 0;
      break;
    }
    case WM_KEYDOWN: OnKeyDown(h, d, wParam, lParam); return 0;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == d->Scroller && LOWORD(wParam) == SB_THUMBPOSITION) {
        // The scroller's position is the index of the first tab; Layout clamps it.
        d->First = int(int16_t(HIWORD(wParam)));
        Layout(h, d);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case TCM_INSERTITEMA:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case TCM_GETITEMA:
    case TCM_SETITEMA:
    case TCM_GETITEMCOUNT:
    case TCM_GETITEMRECT: return OnItemMessage(h, d, msg, wParam, lParam);
    case TCM_GETCURSEL: return d->Sel;
    case TCM_SETCURSEL: return OnSetCurSel(h, d, wParam);
    case TCM_GETCURFOCUS: return d->Focus;
    case TCM_SETCURFOCUS: {
      bool chosen = false;
      // A refused choice still moves the focus, leaving Sel alone. d is read only after
      // SelectByUser says the control is there.
      if (SelectByUser(h, d, int(wParam), &chosen) && !chosen && Valid(d, int(wParam))) d->Focus = int(wParam);
      return 0;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      return info ? HitTest(h, d, info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT: return OnAdjustRect(h, d, wParam, lParam);
    // Rows is 1 even without tabs, hence the separate zero.
    case TCM_GETROWCOUNT: Layout(h, d); return d->Tabs.empty() ? 0 : d->Rows;
    case TCM_GETIMAGELIST: return LRESULT(d->Images);
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = d->Images;
      d->Images = reinterpret_cast<HIMAGELIST>(lParam);
      Changed(h, d);
      // The former list goes back to the caller; the control does not destroy it.
      return LRESULT(old);
    }
    case TCM_REMOVEIMAGE: return OnRemoveImage(h, d, wParam);
    case TCM_SETITEMSIZE: {
      Layout(h, d);
      // Taken before the new sizes are stored, as TCM_SETITEMSIZE answers the former ones.
      const LRESULT old = MAKELONG(WORD(d->Tabs.empty() ? d->FixedWidth : d->Tabs[0].Length), WORD(RowHeight(d)));
      d->FixedWidth = LOWORD(uintptr_t(lParam));
      d->FixedHeight = HIWORD(uintptr_t(lParam));
      Changed(h, d);
      return old;
    }
    case TCM_SETPADDING:
      d->PadX = LOWORD(uintptr_t(lParam));
      d->PadY = HIWORD(uintptr_t(lParam));
      Changed(h, d);
      return 0;
    case TCM_SETMINTABWIDTH: {
      const int old = d->MinWidth;
      d->MinWidth = std::clamp(int(lParam), 0, 0x7FFF);
      Changed(h, d);
      return old;
    }
    default: break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterTabControlClass() {
  // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which TabProc treats like a
  // press.
  RegisterControlClass(WC_TABCONTROLA, &TabProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, COLOR_BTNFACE);
}
}  // namespace detail

}  // namespace win
