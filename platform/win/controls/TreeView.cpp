// The tree view. The visible items (those whose ancestors are all
// expanded) form rows; the view scrolls by rows down and by pixels across.
#include "platform/win/controls/TreeView.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

// Keeps a tree of items, shows the expanded part as scrollable rows and reports the user's actions
// to the parent. TTreeData owns the nodes through Root; a node's address is also its item handle,
// looked up in Live before it is used. Changes to items or expansion end in Changed, which drops
// the cached rows, refits the scroll bars and repaints. Notifications and requests for text or
// children let the parent add or delete items or destroy the window, so code that calls out copies
// what it needs first and checks Alive and Live afterwards. Functions marked nodiscard return
// false when they must stop, in most cases because the tree is gone.
constexpr int kDefaultIndent = 19;
constexpr int kButtonSize = 9;
constexpr int kLabelPad = 2;
constexpr int kHScrollStep = 10;

// Kids owns the subtree and Parent points back without owning. Top-level items have the hidden
// Root as parent, and Root's own Parent is null; tests such as p->Parent use that to tell Root
// from an item.
struct TNode {
  std::string Text;
  // Set when the text was given as LPSTR_TEXTCALLBACKA: the parent is asked each time and its
  // answer is not stored.
  bool TextCallback = false;
  int Image = 0, SelImage = 0;
  LPARAM Param = 0;
  UINT State = 0;
  int Children = 0;  // cChildren as given: 1 shows a button without children
  TNode* Parent = nullptr;
  std::vector<std::unique_ptr<TNode>> Kids;
};

struct TTreeData : TAskingState {
  TNode Root;
  // The items now in the tree, without Root. Looking up an address here does not dereference it,
  // so a stale handle can be tested.
  std::unordered_set<TNode*> Live;
  TNode* Selected = nullptr;
  TNode* DropHilite = nullptr;
  int Top = 0;        // first row shown
  int ScrollX = 0;
  int Indent = kDefaultIndent;
  int ItemHeight = 0; // 0: from the font and images
  HFONT Font = nullptr;
  HIMAGELIST Images = nullptr, StateImages = nullptr;
  COLORREF Back = CLR_DEFAULT, Text = CLR_DEFAULT, Line = CLR_DEFAULT;
  // The cached result of Flatten, good while RowsValid is set. Whoever changes children or
  // expansion must clear the flag.
  std::vector<TNode*> Rows;
  bool RowsValid = false;
  // DrawItem compares this before and after asking the parent, to notice that the items changed
  // under it.
  unsigned Changes = 0;  // items or rows changed

  // Guards UpdateScroll against itself: asking for texts or showing a bar can lead back to it, for
  // instance through WM_SIZE.
  bool UpdatingBars = false;
  std::string Search;
  DWORD SearchTime = 0;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }

HTREEITEM Handle(TNode* n) { return reinterpret_cast<HTREEITEM>(n); }

TNode* NodeOf(TTreeData* d, HTREEITEM item) {
  auto* n = reinterpret_cast<TNode*>(item);
  return d->Live.count(n) ? n : nullptr;
}

bool Expanded(const TNode* n) { return n->State & TVIS_EXPANDED; }

// Top-level items are level 0 and their children level 1; the walk stops at Root, which is not
// counted.
int Level(const TNode* n) {
  int level = 0;
  for (const TNode* p = n->Parent; p && p->Parent; p = p->Parent) ++level;
  return level;
}

// Texts and children the parent keeps itself are asked for in the middle of
// layout and painting. The parent may add or delete items from there, or
// destroy the tree: a caller holding an item checks it is still there
// (Live) before touching it again, and the tree's state outlives its window
// until the message that asked is done (TAskingState).
bool Live(TTreeData* d, TNode* n) { return n && d->Live.count(n) != 0; }

std::string TextOfNode(HWND h, TTreeData* d, TNode* n) {
  if (!n->TextCallback) return n->Text;
  char buf[260] = {};
  NMTVDISPINFOA nm;
  nm.item.mask = TVIF_TEXT;
  nm.item.hItem = Handle(n);
  nm.item.pszText = buf;
  nm.item.cchTextMax = sizeof buf;
  nm.item.lParam = n->Param;
  const TAskingParent asking(d);
  (void)SendNotify(h, TVN_GETDISPINFOA, &nm.hdr);
  // The parent may have filled the buffer or put its own pointer in pszText, so the text is copied
  // from whichever is there now. The item may be gone by this point and is not touched.
  return nm.item.pszText ? std::string(nm.item.pszText) : std::string();
}

// Answers without asking when there are real children or a positive count; the parent is asked
// only for I_CHILDRENCALLBACK. The caller must check the item again afterwards.
bool HasButton(HWND h, TTreeData* d, TNode* n) {
  if (!n->Kids.empty() || n->Children > 0) return true;
  if (n->Children != I_CHILDRENCALLBACK) return false;
  NMTVDISPINFOA nm;
  nm.item.mask = TVIF_CHILDREN;
  nm.item.hItem = Handle(n);
  nm.item.lParam = n->Param;
  const TAskingParent asking(d);
  (void)SendNotify(h, TVN_GETDISPINFOA, &nm.hdr);
  return nm.item.cChildren != 0;
}

// ---- rows ----

void Flatten(TNode* n, std::vector<TNode*>& out) {
  // Depth first, each item before its children, leaving out what lies under a collapsed item. This
  // order is the order of rows on screen.
  for (auto& k : n->Kids) {
    out.push_back(k.get());
    if (Expanded(k.get())) Flatten(k.get(), out);
  }
}

// The reference shows the cache itself, which a later rebuild overwrites. Loops that call the
// parent take a copy instead.
const std::vector<TNode*>& Rows(TTreeData* d) {
  if (!d->RowsValid) {
    d->Rows.clear();
    Flatten(&d->Root, d->Rows);
    d->RowsValid = true;
  }
  return d->Rows;
}

// Gives -1 for null and for an item hidden under a collapsed ancestor. The search is linear in the
// number of rows.
int RowOf(TTreeData* d, TNode* n) {
  const auto& rows = Rows(d);
  auto it = std::find(rows.begin(), rows.end(), n);
  return it == rows.end() ? -1 : int(it - rows.begin());
}

int RowHeight(TTreeData* d) {
  if (d->ItemHeight > 0) return d->ItemHeight;
  int cy = 0, cx = 0;
  if (d->Images) ImageList_GetIconSize(d->Images, &cx, &cy);
  // Without a height set by TVM_SETITEMHEIGHT, a row takes the taller of the text line plus 3
  // pixels and the image.
  return std::max(FontLineHeight(d->Font) + 3, cy);
}

int EffectiveRowHeight(HWND h, TTreeData* d) {
  int rh = RowHeight(d);
  // Without TVS_NONEVENHEIGHT an odd height is rounded up: 19 becomes 20.
  if (!(StyleOf(h) & TVS_NONEVENHEIGHT) && (rh & 1)) ++rh;
  return rh;
}

RECT Client(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  return c;
}

// Partly shown rows do not count: 100 pixels hold 6 rows of 16. At least 1, so paging and
// scrolling still work in a window shorter than a row.
int FullRows(HWND h, TTreeData* d) { return std::max(1, int(Client(h).bottom / EffectiveRowHeight(h, d))); }

// Where an item's content starts across the row (its image, or label).
int ContentLeft(HWND h, TTreeData* d, TNode* n) {
  const bool atRoot = StyleOf(h) & (TVS_LINESATROOT);
  // At level 2 with lines at the root, an indent of 19 and 10 pixels scrolled, this is 3 * 19 - 10
  // = 47.
  return (Level(n) + (atRoot ? 1 : 0)) * d->Indent - d->ScrollX;
}

int ImageWidth(TTreeData* d) {
  int cx = 0, cy = 0;
  if (d->Images) ImageList_GetIconSize(d->Images, &cx, &cy);
  return d->Images ? cx + 3 : 0;
}

int TextWidth(TTreeData* d, const std::string& s, bool bold) {
  // A memory DC, since widths are also needed outside painting, when there is no paint DC at hand.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = ControlFont(d->Font);
  HFONT boldFont = nullptr;
  if (bold) {
    LOGFONTA lf;
    GetObject(font, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    boldFont = CreateFontIndirect(&lf);
  }
  HGDIOBJ old = SelectObject(dc, boldFont ? boldFont : font);
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32(dc, s.data(), int(s.size()), &sz);
  // The old font goes back in first: a font must not be deleted while it is selected.
  SelectObject(dc, old);
  if (boldFont) DeleteObject(boldFont);
  DeleteDC(dc);
  return sz.cx;
}

RECT RowRect(HWND h, TTreeData* d, int row) {
  const int rh = EffectiveRowHeight(h, d);
  const int y = (row - d->Top) * rh;
  return RECT{0, y, Client(h).right, y + rh};
}

// The item's label's width from its left edge: its text asked last.
int LabelWidth(HWND h, TTreeData* d, TNode* n) {
  // Read before the text is asked for, because the parent may delete the item while answering.
  const bool bold = n->State & TVIS_BOLD;
  return TextWidth(d, TextOfNode(h, d, n), bold) + 2 * kLabelPad;
}

RECT LabelRect(HWND h, TTreeData* d, TNode* n) {
  const int row = RowOf(d, n);
  // A hidden item has no row and gets an empty rectangle.
  if (row < 0) return RECT{};
  const RECT r = RowRect(h, d, row);
  const int x = ContentLeft(h, d, n) + ImageWidth(d);
  return RECT{x, r.top, x + LabelWidth(h, d, n), r.bottom};
}

// ---- scrolling ----

// The widest row's right edge, its texts asked of the parent where it keeps
// them: the items it leaves are measured, as they are when asked.
int ContentWidth(HWND h, TTreeData* d) {
  int width = 0;
  // A copy, because asking for a text below may rebuild the cached rows.
  const std::vector<TNode*> rows = Rows(d);
  for (TNode* n : rows) {
    if (!Live(d, n)) continue;
    // Adds ScrollX back to cancel what ContentLeft takes off, so the width does not depend on how
    // far the view is scrolled.
    const int left = ContentLeft(h, d, n) + d->ScrollX + ImageWidth(d);
    width = std::max(width, left + LabelWidth(h, d, n));
  }
  return width;
}

void UpdateScroll(HWND h, TTreeData* d) {
  if (d->UpdatingBars) return;
  d->UpdatingBars = true;
  // Two passes, since a bar that appears or goes changes the client area, and with it the full
  // rows and the range of the other bar.
  for (int pass = 0; pass < 2; ++pass) {
    const int width = ContentWidth(h, d);
    const RECT c = Client(h);
    // Fetched after ContentWidth, during which the parent may have changed the items.
    const auto& rows = Rows(d);
    const int shown = FullRows(h, d);
    // With 20 rows and 6 shown Top goes no further than 14, and after deletions it is pulled back
    // to a row that exists.
    d->Top = std::clamp(d->Top, 0, std::max(0, int(rows.size()) - shown));
    d->ScrollX = std::clamp(d->ScrollX, 0, std::max(0, width - int(c.right)));
    if (StyleOf(h) & TVS_NOSCROLL) continue;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range includes its last value, so 20 rows run from 0 to 19.
    si.nMax = std::max(0, int(rows.size()) - 1);
    si.nPage = UINT(shown);
    si.nPos = d->Top;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    if (!(StyleOf(h) & TVS_NOHSCROLL)) {
      si.nMax = std::max(0, width - 1);
      si.nPage = UINT(c.right);
      si.nPos = d->ScrollX;
      SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
  }
  d->UpdatingBars = false;
}

void Changed(HWND h, TTreeData* d) {
  // Must come before UpdateScroll, which would otherwise measure the old rows.
  d->RowsValid = false;
  ++d->Changes;
  UpdateScroll(h, d);
  InvalidateRect(h, nullptr, TRUE);
}

void EnsureVisible(HWND h, TTreeData* d, TNode* n, bool expandParents) {
  if (!n) return;
  if (expandParents)
    for (TNode* p = n->Parent; p && p->Parent; p = p->Parent)
      if (!Expanded(p)) {
        // Opens the ancestors without telling the parent. The rows are marked stale at once,
        // because RowOf below needs the new ones.
        p->State |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        d->RowsValid = false;
      }
  const int row = RowOf(d, n);
  if (row < 0) return;
  const int shown = FullRows(h, d);
  // Scrolls no further than needed: an item above the view becomes its first row. With 6 rows
  // shown from 0, row 10 sets Top to 5, which makes it the last full row.
  if (row < d->Top) d->Top = row;
  else if (row >= d->Top + shown) d->Top = row - shown + 1;
  Changed(h, d);
}

void OnScroll(HWND h, TTreeData* d, int bar, WORD code, int thumb) {
  // A reference to the position itself. The cases may push it out of range, as SB_BOTTOM does on
  // purpose; UpdateScroll then clamps it.
  int& pos = bar == SB_VERT ? d->Top : d->ScrollX;
  const int line = bar == SB_VERT ? 1 : kHScrollStep;
  const int page = bar == SB_VERT ? FullRows(h, d) : int(Client(h).right);
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = 1 << 30; break;
    default: return;
  }
  UpdateScroll(h, d);
  InvalidateRect(h, nullptr, TRUE);
}

// ---- notifications ----

TVITEMA Describe(TNode* n) {
  TVITEMA it;
  // Null is allowed, for a notification that has no old or no new item.
  if (!n) return it;
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  it.hItem = Handle(n);
  it.state = n->State;
  it.lParam = n->Param;
  return it;
}

// These answer whether the tree is still there: the parent may destroy it
// from any notification (see Alive). The parent's answer in *answer.
[[nodiscard]] bool NotifyTree(HWND h, UINT code, UINT action, TNode* oldItem, TNode* newItem,
                              LRESULT* answer = nullptr) {
  NMTREEVIEWA nm;
  nm.action = action;
  nm.itemOld = Describe(oldItem);
  nm.itemNew = Describe(newItem);
  return SendNotify(h, code, &nm.hdr, answer);
}

// A new selection the parent agrees to; *moved says whether it moved.
[[nodiscard]] bool Select(HWND h, TTreeData* d, TNode* n, UINT action, bool* moved = nullptr) {
  if (moved) *moved = false;
  TNode* old = d->Selected;
  // Choosing the selected item again scrolls it into view but sends no notification.
  if (n == old) {
    EnsureVisible(h, d, n, true);
    return true;
  }
  LRESULT refused = 0;
  if (!NotifyTree(h, TVN_SELCHANGING, action, old, n, &refused)) return false;
  // Refused by a nonzero answer, or the item was deleted meanwhile. The tree is still there, so
  // this returns true, and a caller that needs to know looks at *moved.
  if (refused || (n && !d->Live.count(n))) return true;
  // The old item may have been deleted while the parent was asked, so its state is touched only if
  // it lives.
  if (old && d->Live.count(old)) old->State &= ~TVIS_SELECTED;
  d->Selected = n;
  if (n) n->State |= TVIS_SELECTED;
  if (moved) *moved = true;
  EnsureVisible(h, d, n, true);
  InvalidateRect(h, nullptr, TRUE);
  return NotifyTree(h, TVN_SELCHANGED, action, old && d->Live.count(old) ? old : nullptr, n);
}

// Looks at strict ancestors: an item does not contain itself, which is why DeleteNode tests the
// selection separately.
bool Contains(TNode* ancestor, TNode* n) {
  for (TNode* p = n ? n->Parent : nullptr; p; p = p->Parent)
    if (p == ancestor) return true;
  return false;
}

// Expands or collapses; the user's requests always ask the parent, a
// program's only the first time an item opens.
[[nodiscard]] bool Expand(HWND h, TTreeData* d, TNode* n, WPARAM code, bool byUser) {
  if (!n) return true;
  // The low two bits hold the action; flags such as TVE_COLLAPSERESET lie above them.
  const WPARAM op = code & 3;
  const bool open = op == TVE_TOGGLE ? !Expanded(n) : op == TVE_EXPAND;
  if (open == Expanded(n) && !(code & TVE_COLLAPSERESET)) return true;
  // An item without children can still open if it claims to have some: the parent then gets
  // TVN_ITEMEXPANDING and may insert them in time for this opening.
  if (open && n->Kids.empty()) {
    const bool button = HasButton(h, d, n);
    if (!Alive(h)) return false;
    if (!button || !Live(d, n)) return true;
  }
  // TVIS_EXPANDEDONCE records the first opening, so a program's later calls stay silent until
  // TVE_COLLAPSERESET clears the bit.
  const bool notify = byUser || (open && !(n->State & TVIS_EXPANDEDONCE));
  const UINT action = open ? UINT(TVE_EXPAND) : UINT(TVE_COLLAPSE);
  LRESULT refused = 0;
  if (notify && !NotifyTree(h, TVN_ITEMEXPANDING, action, nullptr, n, &refused)) return false;
  if (refused || !d->Live.count(n)) return true;
  if (open) n->State |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else n->State &= ~TVIS_EXPANDED;
  // Cleared before Select below, which works with rows and must not find the ones from before the
  // collapse.
  d->RowsValid = false;
  // A selection hidden by the collapse moves up to the item collapsed.
  if (!open && Contains(n, d->Selected) && !Select(h, d, n, TVC_UNKNOWN)) return false;
  Changed(h, d);
  // The closing notice goes out only if the opening one did and the item still lives.
  return !notify || !d->Live.count(n) || NotifyTree(h, TVN_ITEMEXPANDED, action, nullptr, n);
}

// ---- painting ----

COLORREF LineColour(TTreeData* d) { return d->Line == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : d->Line; }

void DrawButton(HDC dc, int cx, int cy, bool expanded) {
  // An odd size puts a true middle pixel at cx: for cx = 50 the box covers 46 to 54 and the minus
  // 48 to 52. A collapsed item gets the upright bar too, which makes a plus.
  RECT box{cx - kButtonSize / 2, cy - kButtonSize / 2, cx - kButtonSize / 2 + kButtonSize, cy - kButtonSize / 2 + kButtonSize};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  RECT minus{box.left + 2, cy, box.right - 2, cy + 1};
  FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (!expanded) {
    RECT bar{cx, box.top + 2, cx + 1, box.bottom - 2};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

bool HasNextSibling(const TNode* n) {
  if (!n->Parent) return false;
  const auto& kids = n->Parent->Kids;
  return !kids.empty() && kids.back().get() != n;
}

// Its button last: asked whether the item has children, the parent may
// change the items.
void DrawLinesAndButton(HWND h, HDC dc, TTreeData* d, TNode* n, const RECT& row) {
  const DWORD style = StyleOf(h);
  const bool atRoot = style & TVS_LINESATROOT;
  const int level = Level(n);
  const int mid = (row.top + row.bottom) / 2;
  // Lines and button stand half an indent left of the content, in the column that belongs to the
  // item's own level.
  const int cx = ContentLeft(h, d, n) - d->Indent / 2;
  // Top-level items have room for lines and a button only with TVS_LINESATROOT.
  const bool drawn = level > 0 || atRoot;
  if ((style & TVS_HASLINES) && drawn) {
    const COLORREF c = LineColour(d);
    DottedHLine(dc, cx, ContentLeft(h, d, n), mid, c);
    // The very first top-level item has nothing above it, so its vertical line starts at the
    // middle; a last sibling's line ends there.
    const bool first = n->Parent->Kids.front().get() == n && !n->Parent->Parent;
    DottedVLine(dc, cx, first ? mid : row.top, HasNextSibling(n) ? row.bottom : mid + 1, c);
    // The lines of ancestors that have more children below pass through.
    int x = cx - d->Indent;
    for (TNode* p = n->Parent; p && p->Parent && (Level(p) > 0 || atRoot); p = p->Parent, x -= d->Indent)
      if (HasNextSibling(p)) DottedVLine(dc, x, row.top, row.bottom, c);
  }
  // Read before HasButton, which may ask the parent and lose the item.
  const bool expanded = Expanded(n);
  if ((style & TVS_HASBUTTONS) && drawn && HasButton(h, d, n)) DrawButton(dc, cx, mid, expanded);
}

// The item drawn as it is when its drawing starts; false when the parent,
// asked for its text or children, changed the items or destroyed the tree:
// the paint the change asked for draws them.
[[nodiscard]] bool DrawItem(HWND h, HDC dc, TTreeData* d, TNode* n, const RECT& row) {
  const unsigned changes = d->Changes;
  // Alive is tested first. Run after each step that may have called the parent, before the item or
  // the rows are used again.
  const auto same = [&] { return Alive(h) && d->Changes == changes && Live(d, n); };
  DrawLinesAndButton(h, dc, d, n, row);
  if (!same()) return false;
  const int x = ContentLeft(h, d, n);
  // Copied here, so the rest of the drawing uses one consistent state.
  const UINT state = n->State;
  const bool isSelected = n == d->Selected;
  const bool selected = isSelected || (state & TVIS_DROPHILITED);
  if (d->Images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(d->Images, &cx, &cy);
    ImageList_Draw(d->Images, isSelected ? n->SelImage : n->Image, dc, x, row.top + (row.bottom - row.top - cy) / 2,
                   ILD_TRANSPARENT);
  }
  RECT label = LabelRect(h, d, n);
  if (!same()) return false;
  if (StyleOf(h) & TVS_FULLROWSELECT) label.right = row.right;
  const bool focused = GetFocus() == h;
  // A drop target is highlighted in any case; the selection needs the focus or TVS_SHOWSELALWAYS,
  // and without the focus it is drawn in the button colour.
  const bool showSel = selected && (focused || (StyleOf(h) & TVS_SHOWSELALWAYS) || (state & TVIS_DROPHILITED));
  if (showSel) {
    const bool strong = focused || (state & TVIS_DROPHILITED);
    FillRect(dc, &label, GetSysColorBrush(strong ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(strong ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
  } else {
    SetTextColor(dc, ResolveColor(d->Text, COLOR_WINDOWTEXT));
  }
  // Asked for once more, because LabelRect used the text for its width and did not hand it back.
  // The parent may therefore be asked several times per row.
  const std::string text = TextOfNode(h, d, n);
  if (!same()) return false;
  HFONT bold = nullptr;
  if (state & TVIS_BOLD) {
    LOGFONTA lf;
    GetObject(ControlFont(d->Font), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    bold = CreateFontIndirect(&lf);
  }
  HGDIOBJ old = bold ? SelectObject(dc, bold) : nullptr;
  RECT tr{label.left + kLabelPad, label.top, label.right, label.bottom};
  DrawText(dc, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (bold) {
    SelectObject(dc, old);
    DeleteObject(bold);
  }
  if (isSelected && focused) DrawFocusRect(dc, &label);
  return true;
}

void Paint(HWND h, HDC dc, TTreeData* d) {
  const RECT c = Client(h);
  HBRUSH back = CreateSolidBrush(ResolveColor(d->Back, COLOR_WINDOW));
  FillRect(dc, &c, back);
  DeleteObject(back);
  // The saved state brings back the caller's font, text colour and background mode at the end.
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(d->Font));
  SetBkMode(dc, TRANSPARENT);
  // A copy, since DrawItem may call the parent. Once the items have changed the copy no longer
  // matches them, so the loop stops instead of skipping a row.
  const auto rows = Rows(d);
  for (int r = d->Top; r < int(rows.size()); ++r) {
    const RECT row = RowRect(h, d, r);
    if (row.top >= c.bottom || !Live(d, rows[size_t(r)]) || !DrawItem(h, dc, d, rows[size_t(r)], row)) break;
  }
  RestoreDC(dc, saved);
}

// ---- hit testing ----

TNode* HitTest(HWND h, TTreeData* d, POINT p, UINT* flags) {
  const RECT c = Client(h);
  *flags = 0;
  // Flags for points outside can combine, such as above and to the left; no item is looked up
  // then.
  if (p.y < 0) *flags |= TVHT_ABOVE;
  if (p.y >= c.bottom) *flags |= TVHT_BELOW;
  if (p.x < 0) *flags |= TVHT_TOLEFT;
  if (p.x >= c.right) *flags |= TVHT_TORIGHT;
  if (*flags) return nullptr;
  const auto& rows = Rows(d);
  // Here p.y is not negative. With Top 3 and rows of 16 pixels, y = 35 falls in row 5.
  const int row = d->Top + p.y / EffectiveRowHeight(h, d);
  if (row >= int(rows.size())) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  // Asked for the item's text or children, the parent may take it away:
  // then the point is on nothing.
  TNode* n = rows[size_t(row)];
  // Taken before the calls that may ask the parent, after which the item may not be there to
  // measure.
  const int left = ContentLeft(h, d, n);
  const int cx = left - d->Indent / 2;
  const bool drawn = Level(n) > 0 || (StyleOf(h) & TVS_LINESATROOT);
  if (p.x < left) {
    *flags = (drawn && (StyleOf(h) & TVS_HASBUTTONS) && std::abs(p.x - cx) <= kButtonSize / 2 + 1 && HasButton(h, d, n))
                 ? TVHT_ONITEMBUTTON
                 : TVHT_ONITEMINDENT;
  } else if (p.x < left + ImageWidth(d)) {
    *flags = TVHT_ONITEMICON;
  } else if (p.x < left + ImageWidth(d) + LabelWidth(h, d, n)) {
    *flags = TVHT_ONITEMLABEL;
  } else {
    *flags = TVHT_ONITEMRIGHT;
  }
  if (Live(d, n)) return n;
  *flags = TVHT_NOWHERE;
  return nullptr;
}

// ---- input ----

void OnButtonDown(HWND h, TTreeData* d, POINT p, bool dbl) {
  // Whoever hears of the focus moving may destroy the tree.
  if (GetFocus() != h && (SetFocus(h), !Alive(h))) return;
  UINT flags;
  TNode* n = HitTest(h, d, p, &flags);
  // The hit test itself may have asked the parent, hence the second check that the window is
  // there.
  if (!n || !Alive(h)) return;
  // A click on the button toggles the item without selecting it.
  if (flags & TVHT_ONITEMBUTTON) {
    (void)Expand(h, d, n, TVE_TOGGLE, true);
    return;
  }
  const bool onItem = (flags & TVHT_ONITEM) || ((StyleOf(h) & TVS_FULLROWSELECT) && (flags & TVHT_ONITEMRIGHT));
  if (!onItem || !Select(h, d, n, TVC_BYMOUSE) || !dbl) return;
  LRESULT handled = 0;
  // A double click toggles the item unless the parent answers NM_DBLCLK with a nonzero value or
  // deletes the item.
  if (SendSimpleNotify(h, NM_DBLCLK, &handled) && !handled && d->Live.count(n)) (void)Expand(h, d, n, TVE_TOGGLE, true);
}

// The children as they are now: the parent may add or delete items while
// it hears of one.
std::vector<TNode*> KidsOf(TNode* n) {
  // The list holds plain addresses, so a caller that notifies between them checks each in Live
  // before using it.
  std::vector<TNode*> kids;
  for (auto& k : n->Kids) kids.push_back(k.get());
  return kids;
}

[[nodiscard]] bool ExpandAll(HWND h, TTreeData* d, TNode* n) {
  if (!Expand(h, d, n, TVE_EXPAND, true)) return false;
  // Listed after Expand, because the parent may fill in the children while it hears of the
  // opening.
  for (TNode* k : KidsOf(n))
    if (d->Live.count(k) && !ExpandAll(h, d, k)) return false;
  return true;
}

// Finds the next visible item after the selection starting with what was typed.
void TypeAhead(HWND h, TTreeData* d, char c) {
  const DWORD now = GetTickCount();
  // A pause of more than a second starts a new search. The unsigned difference stays right when
  // the tick count wraps round.
  if (now - d->SearchTime > 1000) d->Search.clear();
  d->SearchTime = now;
  // Typing one letter again keeps the search at that letter, so each press goes on to the next
  // item that starts with it.
  const bool repeat = d->Search.size() == 1 && FoldCase(d->Search[0]) == FoldCase(c);
  if (!repeat) d->Search += c;
  const auto rows = Rows(d);
  if (rows.empty()) return;
  const int start = std::max(0, RowOf(d, d->Selected));
  const std::string search = d->Search;
  for (size_t k = 0; k < rows.size(); ++k) {
    // A one-letter search starts after the selection and wraps round to it last. A longer one
    // starts at the selection itself, so typing "ab" may stay on the item that "a" found.
    const size_t i = (size_t(start) + k + (repeat || search.size() == 1 ? 1 : 0)) % rows.size();
    if (!Live(d, rows[i])) continue;
    const std::string text = TextOfNode(h, d, rows[i]);
    if (!Alive(h)) return;
    if (Live(d, rows[i]) && StartsWithNoCase(text, search)) {
      (void)Select(h, d, rows[i], TVC_BYKEYBOARD);
      return;
    }
  }
}

void OnKeyDown(HWND h, TTreeData* d, WPARAM vk, LPARAM flags) {
  NMTVKEYDOWN nm;
  nm.wVKey = WORD(vk);
  nm.flags = UINT(flags);
  // The parent hears of the key first, and the rows are read only afterwards, since it may change
  // them.
  if (!SendNotify(h, TVN_KEYDOWN, &nm.hdr)) return;
  const auto rows = Rows(d);
  if (rows.empty()) return;
  TNode* sel = d->Selected;
  const int row = sel ? RowOf(d, sel) : -1;
  // The clamp lets the cases pass rows beyond either end: with nothing selected, row is -1 and
  // Down picks row 0.
  auto selectRow = [&](int r) { (void)Select(h, d, rows[size_t(std::clamp(r, 0, int(rows.size()) - 1))], TVC_BYKEYBOARD); };
  switch (vk) {
    case VK_UP: selectRow(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: selectRow(row + 1); break;
    case VK_HOME: selectRow(0); break;
    case VK_END: selectRow(int(rows.size()) - 1); break;
    // One row less than a full page, so one row of the old view stays in sight.
    case VK_PRIOR: selectRow(row - (FullRows(h, d) - 1)); break;
    case VK_NEXT: selectRow(row + (FullRows(h, d) - 1)); break;
    case VK_LEFT:
      if (!sel) break;
      // Left first closes an open item and moves to its parent once it is closed. Top-level items
      // stay put, because Root cannot be selected.
      if (Expanded(sel)) (void)Expand(h, d, sel, TVE_COLLAPSE, true);
      else if (sel->Parent && sel->Parent->Parent) (void)Select(h, d, sel->Parent, TVC_BYKEYBOARD);
      break;
    case VK_BACK:
      if (sel && sel->Parent && sel->Parent->Parent) (void)Select(h, d, sel->Parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT: {
      if (!sel) break;
      const bool button = HasButton(h, d, sel);
      if (!button || !Alive(h) || !Live(d, sel)) break;
      // Right first opens the item and moves to its first child once it is open.
      if (!Expanded(sel)) (void)Expand(h, d, sel, TVE_EXPAND, true);
      else if (!sel->Kids.empty()) (void)Select(h, d, sel->Kids.front().get(), TVC_BYKEYBOARD);
      break;
    }
    case VK_ADD:
      if (sel) (void)Expand(h, d, sel, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (sel) (void)Expand(h, d, sel, TVE_COLLAPSE, true);
      break;
    case VK_MULTIPLY:
      if (sel) (void)ExpandAll(h, d, sel);
      break;
    case VK_RETURN: (void)SendSimpleNotify(h, NM_RETURN); break;
    default: break;
  }
}

// ---- items ----

void ApplyItem(TNode* n, const TVITEMA& it) {
  if (it.mask & TVIF_TEXT) {
    n->TextCallback = it.pszText == LPSTR_TEXTCALLBACKA;
    n->Text = TextOf(it.pszText);
  }
  if (it.mask & TVIF_IMAGE) n->Image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) n->SelImage = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) n->Param = it.lParam;
  if (it.mask & TVIF_CHILDREN) n->Children = it.cChildren;
  if (it.mask & TVIF_STATE) {
    // Selection and expansion follow their own paths.
    const UINT mask = it.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
    // Bits outside the mask keep their value. With the selected and expanded bits taken out,
    // inserting an item with TVIS_EXPANDED does not open it; OnSetItem handles that bit itself.
    n->State = (n->State & ~mask) | (it.state & mask);
  }
}

int CompareText(const std::string& a, const std::string& b) {
  // CompareStringA answers 1, 2 or 3 for less, equal or greater, so taking off CSTR_EQUAL gives a
  // sign in the manner of strcmp.
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) - CSTR_EQUAL;
}

LRESULT OnInsert(HWND h, TTreeData* d, LPARAM lParam) {
  const auto* ins = reinterpret_cast<const TVINSERTSTRUCTA*>(lParam);
  if (!ins) return 0;
  TNode* parent = (!ins->hParent || ins->hParent == TVI_ROOT) ? &d->Root : NodeOf(d, ins->hParent);
  // A parent handle that is not in the tree makes the insert fail instead of falling back to the
  // root.
  if (!parent) return 0;
  auto node = std::make_unique<TNode>();
  ApplyItem(node.get(), ins->item);
  node->Parent = parent;
  TNode* raw = node.get();
  auto& kids = parent->Kids;
  size_t at = kids.size();
  if (ins->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (ins->hInsertAfter == TVI_SORT) {
    // Goes after items with an equal text, so equals keep the order they came in. Only stored
    // texts are compared; the parent is not asked.
    at = 0;
    while (at < kids.size() && CompareText(kids[at]->Text, raw->Text) <= 0) ++at;
  } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
    // An unknown handle, or an item under another parent, leaves the new item at the end.
    TNode* after = NodeOf(d, ins->hInsertAfter);
    for (size_t i = 0; after && i < kids.size(); ++i)
      if (kids[i].get() == after) at = i + 1;
  }
  kids.insert(kids.begin() + std::ptrdiff_t(at), std::move(node));
  // Must be in Live before Changed runs, because measuring the rows skips items that are not.
  d->Live.insert(raw);
  Changed(h, d);
  return LRESULT(Handle(raw));
}

// Unregisters a whole subtree but frees nothing; the caller then erases the nodes. Selected is not
// cleared here, so it must have been moved away before.
void Forget(TTreeData* d, TNode* n) {
  for (auto& k : n->Kids) Forget(d, k.get());
  d->Live.erase(n);
  if (d->DropHilite == n) d->DropHilite = nullptr;
  d->RowsValid = false;
  ++d->Changes;
}

[[nodiscard]] bool NotifyDeleted(HWND h, TTreeData* d, TNode* n) {
  // Sent while the nodes still exist, the item before its children, so the parent can still use
  // the handle it is given.
  if (!NotifyTree(h, TVN_DELETEITEM, 0, n, nullptr)) return false;
  for (TNode* k : KidsOf(n))
    if (d->Live.count(k) && !NotifyDeleted(h, d, k)) return false;
  return true;
}

// False when the item stays: the tree is gone, or the item went already.
bool DeleteNode(HWND h, TTreeData* d, TNode* n) {
  if (Contains(n, d->Selected) || d->Selected == n) {
    // The selection moves to a neighbour that stays.
    TNode* next = nullptr;
    // The following sibling, else the one before, else the parent. Of A, B and C, deleting B
    // selects C, deleting C selects B; an only child passes the selection to its parent.
    auto& kids = n->Parent->Kids;
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == n) next = i + 1 < kids.size() ? kids[i + 1].get() : i > 0 ? kids[i - 1].get() : nullptr;
    if (!next && n->Parent != &d->Root) next = n->Parent;
    bool moved = false;
    if (!Select(h, d, next, TVC_UNKNOWN, &moved)) return false;
    // The parent refused the move or there was a snag on the way, but the item is going, so the
    // selection is dropped without its consent.
    if (!moved) {
      if (d->Selected && d->Live.count(d->Selected)) d->Selected->State &= ~TVIS_SELECTED;
      d->Selected = nullptr;
    }
  }
  // Tested on both sides of the notices: the parent may delete this same item while it hears of
  // the selection or of the deletion.
  if (!d->Live.count(n) || !NotifyDeleted(h, d, n) || !d->Live.count(n)) return false;
  // Runs before the erase below, which frees the node and everything under it.
  Forget(d, n);
  auto& kids = n->Parent->Kids;
  kids.erase(std::remove_if(kids.begin(), kids.end(), [n](const std::unique_ptr<TNode>& k) { return k.get() == n; }),
             kids.end());
  return true;
}

LRESULT OnDelete(HWND h, TTreeData* d, LPARAM lParam) {
  auto item = reinterpret_cast<HTREEITEM>(lParam);
  // Null counts as TVI_ROOT and empties the tree from the last top-level item backwards, with the
  // usual notices for each.
  if (!item || item == TVI_ROOT) {
    while (!d->Root.Kids.empty())
      if (!DeleteNode(h, d, d->Root.Kids.back().get())) break;
    if (!Alive(h)) return FALSE;
    d->Top = d->ScrollX = 0;
    Changed(h, d);
    return TRUE;
  }
  TNode* n = NodeOf(d, item);
  if (!n || !DeleteNode(h, d, n)) return FALSE;
  Changed(h, d);
  return TRUE;
}

// The item as it is when asked; its text last, which the parent answering
// may change the items for.
LRESULT OnGetItem(HWND h, TTreeData* d, LPARAM lParam) {
  auto* it = reinterpret_cast<TVITEMA*>(lParam);
  TNode* n = it ? NodeOf(d, it->hItem) : nullptr;
  if (!n) return FALSE;
  if (it->mask & TVIF_IMAGE) it->iImage = n->Image;
  if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->SelImage;
  if (it->mask & TVIF_PARAM) it->lParam = n->Param;
  if (it->mask & TVIF_STATE) it->state = n->State & it->stateMask;
  // Real children answer 1, whatever count the program gave; otherwise the value comes back as it
  // was stored.
  if (it->mask & TVIF_CHILDREN) it->cChildren = n->Kids.empty() ? n->Children : 1;
  if (it->mask & TVIF_TEXT) CopyText(TextOfNode(h, d, n), it->pszText, it->cchTextMax);
  return TRUE;
}

LRESULT OnSetItem(HWND h, TTreeData* d, LPARAM lParam) {
  const auto* it = reinterpret_cast<const TVITEMA*>(lParam);
  TNode* n = it ? NodeOf(d, it->hItem) : nullptr;
  if (!n) return FALSE;
  ApplyItem(n, *it);
  // Opens or closes the item with no notification and without setting TVIS_EXPANDEDONCE.
  if ((it->mask & TVIF_STATE) && (it->stateMask & TVIS_EXPANDED)) {
    if (it->state & TVIS_EXPANDED) n->State |= TVIS_EXPANDED;
    else n->State &= ~TVIS_EXPANDED;
  }
  Changed(h, d);
  return TRUE;
}

TNode* Sibling(TNode* n, int step) {
  if (!n || !n->Parent) return nullptr;
  auto& kids = n->Parent->Kids;
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i].get() == n) {
      const ptrdiff_t j = ptrdiff_t(i) + step;
      return j >= 0 && j < ptrdiff_t(kids.size()) ? kids[size_t(j)].get() : nullptr;
    }
  return nullptr;
}

LRESULT OnGetNext(HWND h, TTreeData* d, WPARAM code, LPARAM lParam) {
  TNode* n = NodeOf(d, reinterpret_cast<HTREEITEM>(lParam));
  const auto& rows = Rows(d);
  TNode* out = nullptr;
  switch (code) {
    case TVGN_ROOT: out = d->Root.Kids.empty() ? nullptr : d->Root.Kids.front().get(); break;
    case TVGN_NEXT: out = Sibling(n, 1); break;
    case TVGN_PREVIOUS: out = Sibling(n, -1); break;
    // Root stays hidden from programs: a top-level item answers null for its parent.
    case TVGN_PARENT: out = n && n->Parent != &d->Root ? n->Parent : nullptr; break;
    case TVGN_CHILD: {
      // Null or TVI_ROOT means the top level, but a handle no longer in the tree finds nothing.
      TNode* p = n ? n : ((!lParam || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT) ? &d->Root : nullptr);
      out = p && !p->Kids.empty() ? p->Kids.front().get() : nullptr;
      break;
    }
    case TVGN_FIRSTVISIBLE: out = d->Top < int(rows.size()) ? rows[size_t(d->Top)] : nullptr; break;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      // "Visible" here means having a row, even one scrolled out of view; a hidden item has no
      // neighbours.
      const int r = RowOf(d, n);
      const int j = r + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      out = r >= 0 && j >= 0 && j < int(rows.size()) ? rows[size_t(j)] : nullptr;
      break;
    }
    case TVGN_LASTVISIBLE: out = rows.empty() ? nullptr : rows.back(); break;
    case TVGN_DROPHILITE: out = d->DropHilite; break;
    case TVGN_CARET: out = d->Selected; break;
    default: break;
  }
  (void)h;
  return LRESULT(Handle(out));
}

LRESULT OnSelectItem(HWND h, TTreeData* d, WPARAM code, LPARAM lParam) {
  auto item = reinterpret_cast<HTREEITEM>(lParam);
  TNode* n = NodeOf(d, item);
  // An unknown handle fails, while null is valid and clears the selection or the drop target.
  if (item && !n) return FALSE;
  switch (code) {
    case TVGN_CARET: (void)Select(h, d, n, TVC_UNKNOWN); return TRUE;
    case TVGN_DROPHILITE:
      if (d->DropHilite) d->DropHilite->State &= ~TVIS_DROPHILITED;
      d->DropHilite = n;
      if (n) n->State |= TVIS_DROPHILITED;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      if (n) {
        EnsureVisible(h, d, n, true);
        // EnsureVisible has opened the ancestors, so the row exists. Changed then clamps Top, so
        // an item near the end may stay below the first row.
        d->Top = RowOf(d, n);
        Changed(h, d);
      }
      return TRUE;
    default: return FALSE;
  }
}

// Root is not in Live, yet its children can be sorted too.
bool Exists(TTreeData* d, TNode* n) { return n == &d->Root || d->Live.count(n); }

// The comparison (the caller's, or the texts the parent keeps) may destroy
// the tree or add or delete items: the children are sorted aside, and take
// the order while the tree is there and they are the ones sorted.
[[nodiscard]] bool SortKids(HWND h, TTreeData* d, TNode* n, bool recurse,
                            const std::function<bool(TNode*, TNode*)>& less) {
  std::vector<TNode*> order = KidsOf(n);
  bool alive = true;
  // A stable sort keeps equal items in their old order. Once the tree is gone, the comparison
  // answers false without calling out, so the sort runs to its end.
  std::stable_sort(order.begin(), order.end(), [&](TNode* a, TNode* b) {
    if (!alive || !Exists(d, a) || !Exists(d, b)) return false;
    const bool before = less(a, b);
    alive = Alive(h);
    return before;
  });
  if (!alive) return false;
  if (!Exists(d, n)) return true;
  std::unordered_map<TNode*, size_t> at;
  for (size_t i = 0; i < n->Kids.size(); ++i) at[n->Kids[i].get()] = i;
  // If children came or went during the comparisons, this level keeps its present order.
  const bool same = at.size() == order.size() &&
                    std::all_of(order.begin(), order.end(), [&](TNode* k) { return at.count(k) != 0; });
  if (same) {
    std::vector<std::unique_ptr<TNode>> sorted;
    // The owning pointers move over by their old index, so nodes keep their addresses and handles
    // stay valid.
    for (TNode* k : order) sorted.push_back(std::move(n->Kids[at[k]]));
    n->Kids = std::move(sorted);
  }
  if (recurse)
    for (TNode* k : KidsOf(n))
      if (Exists(d, k) && !SortKids(h, d, k, true, less)) return false;
  return true;
}

LRESULT OnSort(HWND h, TTreeData* d, UINT msg, WPARAM recurse, LPARAM lParam) {
  if (msg == TVM_SORTCHILDREN) {
    TNode* n = (!lParam || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT) ? &d->Root : NodeOf(d, reinterpret_cast<HTREEITEM>(lParam));
    if (!n) return FALSE;
    // Asked for the first text, the parent may take the second item away.
    if (!SortKids(h, d, n, recurse != 0, [h, d](TNode* a, TNode* b) {
          // Held as a copy, since asking for the second text may change or delete the first item.
          const std::string first = TextOfNode(h, d, a);
          return Alive(h) && Exists(d, b) && CompareText(first, TextOfNode(h, d, b)) < 0;
        }))
      return FALSE;
  } else {
    const auto* cb = reinterpret_cast<const TVSORTCB*>(lParam);
    if (!cb || !cb->lpfnCompare) return FALSE;
    TNode* n = (!cb->hParent || cb->hParent == TVI_ROOT) ? &d->Root : NodeOf(d, cb->hParent);
    if (!n) return FALSE;
    // The record is the caller's: what it holds is read once.
    const PFNTVCOMPARE compare = cb->lpfnCompare;
    const LPARAM param = cb->lParam;
    if (!SortKids(h, d, n, recurse != 0,
                  [compare, param](TNode* a, TNode* b) { return compare(a->Param, b->Param, param) < 0; }))
      return FALSE;
  }
  Changed(h, d);
  return TRUE;
}

LRESULT OnGetItemRect(HWND h, TTreeData* d, WPARAM textOnly, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return FALSE;
  // The item comes in the rectangle's first bytes.
  HTREEITEM item;
  // Copied bytewise rather than read through a cast pointer, as a RECT is not an HTREEITEM.
  std::memcpy(&item, r, sizeof item);
  TNode* n = NodeOf(d, item);
  const int row = n ? RowOf(d, n) : -1;
  if (row < 0) return FALSE;
  *r = textOnly ? LabelRect(h, d, n) : RowRect(h, d, row);
  return TRUE;
}

LRESULT OnColour(HWND h, TTreeData* d, UINT msg, LPARAM lParam) {
  COLORREF* slot = (msg == TVM_SETBKCOLOR || msg == TVM_GETBKCOLOR)       ? &d->Back
                   : (msg == TVM_SETTEXTCOLOR || msg == TVM_GETTEXTCOLOR) ? &d->Text
                                                                          : &d->Line;
  const COLORREF old = *slot;
  // Programs see an unset colour as -1, while the tree keeps CLR_DEFAULT; setting -1 goes back to
  // the default.
  if (msg == TVM_GETBKCOLOR || msg == TVM_GETTEXTCOLOR || msg == TVM_GETLINECOLOR) return LRESULT(old == CLR_DEFAULT ? COLORREF(-1) : old);
  *slot = COLORREF(lParam) == COLORREF(-1) ? CLR_DEFAULT : COLORREF(lParam);
  InvalidateRect(h, nullptr, TRUE);
  return LRESULT(old == CLR_DEFAULT ? COLORREF(-1) : old);
}

LRESULT OnTreeMessage(HWND h, TTreeData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TVM_INSERTITEMA: return OnInsert(h, d, lParam);
    case TVM_DELETEITEM: return OnDelete(h, d, lParam);
    case TVM_EXPAND: {
      TNode* n = NodeOf(d, reinterpret_cast<HTREEITEM>(lParam));
      if (!n) return FALSE;
      if (wParam & TVE_COLLAPSERESET) {
        // Collapsing comes first, so that a selection among the children moves up to this item
        // before they are freed.
        if (!Expand(h, d, n, TVE_COLLAPSE, false) || !d->Live.count(n)) return TRUE;
        for (auto& k : n->Kids) Forget(d, k.get());
        n->Kids.clear();
        // Makes the next opening count as the first again, so the parent is asked and can fill in
        // the children anew.
        n->State &= ~TVIS_EXPANDEDONCE;
        Changed(h, d);
        return TRUE;
      }
      (void)Expand(h, d, n, wParam, false);
      return TRUE;
    }
    case TVM_GETITEMRECT: return OnGetItemRect(h, d, wParam, lParam);
    case TVM_GETCOUNT: return LRESULT(d->Live.size());
    case TVM_GETINDENT: return d->Indent;
    case TVM_SETINDENT:
      // At least room for a button; at most a window's width, so sums of
      // indents over the levels stay in range.
      d->Indent = std::clamp(int(wParam), kButtonSize + 2, MaxWindowExtent);
      Changed(h, d);
      return 0;
    case TVM_GETIMAGELIST: return LRESULT(wParam == TVSIL_STATE ? d->StateImages : d->Images);
    case TVM_SETIMAGELIST: {
      HIMAGELIST& slot = wParam == TVSIL_STATE ? d->StateImages : d->Images;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      // The image size enters the row height and the text position, so the whole layout is
      // refitted.
      Changed(h, d);
      return LRESULT(old);
    }
    case TVM_GETNEXTITEM: return OnGetNext(h, d, wParam, lParam);
    case TVM_SELECTITEM: return OnSelectItem(h, d, wParam, lParam);
    case TVM_GETITEMA: return OnGetItem(h, d, lParam);
    case TVM_SETITEMA: return OnSetItem(h, d, lParam);
    case TVM_GETVISIBLECOUNT: return FullRows(h, d);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = Handle(HitTest(h, d, info->pt, &info->flags));
      return LRESULT(info->hItem);
    }
    case TVM_ENSUREVISIBLE: EnsureVisible(h, d, NodeOf(d, reinterpret_cast<HTREEITEM>(lParam)), true); return TRUE;
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: return OnSort(h, d, msg, wParam, lParam);
    case TVM_SETITEMHEIGHT: {
      const int old = EffectiveRowHeight(h, d);
      // Both -1 and 0 go back to the height worked out from font and images.
      d->ItemHeight = int(wParam) == -1 ? 0 : std::clamp(int(wParam), 0, 0x7FFF);
      Changed(h, d);
      return old;
    }
    case TVM_GETITEMHEIGHT: return EffectiveRowHeight(h, d);
    case TVM_SETBKCOLOR:
    case TVM_GETBKCOLOR:
    case TVM_SETTEXTCOLOR:
    case TVM_GETTEXTCOLOR:
    case TVM_SETLINECOLOR:
    case TVM_GETLINECOLOR: return OnColour(h, d, msg, lParam);
    case TVM_GETITEMSTATE: {
      TNode* n = NodeOf(d, reinterpret_cast<HTREEITEM>(wParam));
      return n ? LRESULT(n->State & UINT(lParam)) : 0;
    }
    default: return 0;
  }
}

void FontChanged(HWND h, TTreeData* d, bool) { Changed(h, d); }

LRESULT TreeProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TTreeData* d = ControlData<TTreeData>(h);
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    CreateControlData<TTreeData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  // A named object lasts until the procedure returns; an unnamed one would end on this line.
  const TAskingProcedure procedure;
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint, &FontChanged)) return *r;
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_NCDESTROY:
      ReleaseAskingState<TTreeData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_DESTROY:
      // The deletion notices go out while the window still exists. The nodes are not erased here,
      // so the parent can still read them.
      for (TNode* k : KidsOf(&d->Root))
        if (d->Live.count(k) && !NotifyDeleted(h, d, k)) break;
      return 0;
    case WM_SIZE:
    case WM_STYLECHANGED: Changed(h, d); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      (void)SendSimpleNotify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    // WANTCHARS lets type-ahead receive letters inside a dialog, which would otherwise take them
    // for its own shortcuts.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: OnButtonDown(h, d, at, false); return 0;
    case WM_LBUTTONDBLCLK: OnButtonDown(h, d, at, true); return 0;
    case WM_LBUTTONUP: (void)SendSimpleNotify(h, NM_CLICK); return 0;
    case WM_RBUTTONUP: (void)SendSimpleNotify(h, NM_RCLICK); return 0;
    case WM_KEYDOWN: OnKeyDown(h, d, wParam, lParam); return 0;
    case WM_CHAR:
      // Leaves out the space and control characters such as Backspace and Enter, which also arrive
      // as WM_CHAR.
      if (wParam > ' ') TypeAhead(h, d, char(wParam));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(h, d, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), int(int16_t(HIWORD(wParam))));
      return 0;
    case WM_MOUSEWHEEL: {
      const int notches = int(int16_t(HIWORD(wParam))) / WHEEL_DELTA;
      // Three rows a notch: a turn of 240 is two notches, so six single lines. Less than one full
      // notch scrolls nothing.
      for (int k = 0; k < std::abs(notches) * 3; ++k) OnScroll(h, d, SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    }
    case TVM_EDITLABELA:
    case TVM_GETEDITCONTROL:
    case TVM_ENDEDITLABELNOW: return 0;
    default:
      if (msg >= TV_FIRST && msg < TV_FIRST + 0x100) return OnTreeMessage(h, d, msg, wParam, lParam);
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterTreeViewClass() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, on which opening an item by double click rests.
  RegisterControlClass(WC_TREEVIEWA, &TreeProc, CS_DBLCLKS, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
