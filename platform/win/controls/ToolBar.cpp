// The tool bar.
#include "platform/win/controls/ToolBar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/controls/Button.h"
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

constexpr int kSeparatorWidth = 8;
constexpr int kArrowWidth = 14;   // a drop-down button's arrow part
constexpr int kDividerHeight = 2; // the etched line above the buttons

// One button as the bar keeps it, filled from a TBBUTTON by MakeButton and turned back into one by
// Describe. Buttons are held by value in a vector, so an insert or erase may move them, and a
// reference to one must not be kept across either.
struct TButton {
  int Image = 0;
  int Command = 0;
  BYTE State = TBSTATE_ENABLED;
  BYTE Style = 0;
  DWORD_PTR Data = 0;
  // Kept so that Describe can hand back the caller's own value; drawing and measuring use Text
  // instead.
  INT_PTR StringArg = 0;  // as given: an index into the strings or a text
  // A copy made when the button is created or its text is set, so later additions to Strings leave
  // it alone.
  std::string Text;
  // Zero or less means the cell width is used, plus the arrow part where there is one.
  int Width = 0;          // set by TB_SETBUTTONINFO, else laid out
  // In client coordinates, and current just after Layout; empty while the button is hidden.
  RECT Rect{};
};

// The state of one bar, created on WM_NCCREATE and freed on WM_NCDESTROY. A notification may let
// the parent destroy the bar and this with it, so after sending one the code checks the result
// before it touches the data again.
struct TToolData {
  std::vector<TButton> Buttons;
  std::vector<std::string> Strings;
  HIMAGELIST Images = nullptr, HotImages = nullptr, DisabledImages = nullptr;
  HFONT Font = nullptr;
  SIZE ButtonSize{24, 22};  // as TB_SETBUTTONSIZE asks, at least the image and padding
  SIZE BitmapSize{16, 15};
  SIZE Padding{7, 6};
  int Indent = 0;
  DWORD ExStyle = 0;
  int MaxTextRows = 1;
  // Counted by Layout, so run Layout before reading it.
  int Rows = 1;
  // Index of the button under the mouse or set by TB_SETHOTITEM, -1 for none; inserting and
  // deleting buttons shift it.
  int Hot = -1;
  // Index of the button the mouse went down on, -1 for none; while it is set the bar is in a press
  // and hot tracking rests.
  int Pressed = -1;
  // Whether the mouse is still over the pressed button: it decides both the sunken look and
  // whether letting go counts as a click.
  bool PressedInside = false;
  // Keeps OnMouseMove from asking again on every move; WM_MOUSELEAVE clears it, since one request
  // yields one message.
  bool Tracking = false;    // asked for WM_MOUSELEAVE
  // Set while AlignToParent resizes the bar: the resize sends WM_SIZE, which calls AlignToParent
  // again, and this ends the recursion.
  bool Aligning = false;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
// Guards both the -1 that stands for no button and indexes gone stale because the parent removed
// buttons during a notification.
bool Valid(TToolData* d, int i) { return i >= 0 && i < int(d->Buttons.size()); }
bool IsSeparator(const TButton& b) { return b.Style & BTNS_SEP; }
bool Hidden(const TButton& b) { return b.State & TBSTATE_HIDDEN; }
bool Enabled(const TButton& b) { return b.State & TBSTATE_ENABLED; }

// Looks in two passes so that a real button wins over a separator with the same command. With a
// separator of id 0 at index 1 and a button of id 0 at index 4 the answer is 4; the separator is
// found only when no button has the id.
int IndexOfCommand(TToolData* d, int id) {
  for (size_t i = 0; i < d->Buttons.size(); ++i)
    if (d->Buttons[i].Command == id && !IsSeparator(d->Buttons[i])) return int(i);
  for (size_t i = 0; i < d->Buttons.size(); ++i)
    if (d->Buttons[i].Command == id) return int(i);
  return -1;
}

// The image list decides the size once there is one; BitmapSize serves until then, or if the list
// cannot tell.
SIZE ImageSize(TToolData* d) {
  int cx = 0, cy = 0;
  if (d->Images && ImageList_GetIconSize(d->Images, &cx, &cy)) return SIZE{cx, cy};
  return d->BitmapSize;
}

// Measures on a temporary memory DC, so it works outside painting. The old font goes back in
// before the DC is deleted.
int TextWidth(TToolData* d, const std::string& s) {
  if (s.empty()) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(d->Font));
  const int w = TextExtent(dc, StripPrefix(s)).cx;
  SelectObject(dc, old);
  DeleteDC(dc);
  return w;
}

// One button with text is enough to make room for text in every cell, which keeps the row even; a
// MaxTextRows of 0 turns the labels off for the whole bar.
bool ShowsText(TToolData* d) {
  if (d->MaxTextRows == 0) return false;
  for (const TButton& b : d->Buttons)
    if (!b.Text.empty()) return true;
  return false;
}

// BTNS_WHOLEDROPDOWN has an arrow whatever the extended style says, while BTNS_DROPDOWN needs
// TBSTYLE_EX_DRAWDDARROWS.
bool HasArrowPart(TToolData* d, const TButton& b) {
  return (b.Style & BTNS_WHOLEDROPDOWN) || ((b.Style & BTNS_DROPDOWN) && (d->ExStyle & TBSTYLE_EX_DRAWDDARROWS));
}

// The size every button takes (drop-down arrows and separators aside).
SIZE CellSize(HWND h, TToolData* d) {
  // With the default sizes, no image list and no text, 16 + 7 by 15 + 6 gives 23 by 21, which
  // ButtonSize then raises to 24 by 22.
  const SIZE img = ImageSize(d);
  const bool text = ShowsText(d);
  const int th = text ? FontLineHeight(d->Font) : 0;
  int maxText = 0;
  for (const TButton& b : d->Buttons) maxText = std::max(maxText, TextWidth(d, b.Text));
  SIZE s;
  // In list style the text stands beside the image, so widths add up and the taller one sets the
  // height; otherwise it stands below, and heights add up. A 40 pixel label next to a 16 pixel
  // image takes 16 + 7 + 44 = 67 across, but below it max(16, 44) + 7 = 51.
  if (StyleOf(h) & TBSTYLE_LIST) {
    s.cx = img.cx + d->Padding.cx + (text ? maxText + 4 : 0);
    s.cy = std::max(int(img.cy), th) + d->Padding.cy;
  } else {
    s.cx = std::max(int(img.cx), maxText + (text ? 4 : 0)) + d->Padding.cx;
    s.cy = img.cy + d->Padding.cy + (text ? th + 2 : 0);
  }
  // ButtonSize is a lower bound: a cell grows past it for its content but does not shrink below
  // it.
  s.cx = std::max(s.cx, d->ButtonSize.cx);
  s.cy = std::max(s.cy, d->ButtonSize.cy);
  return s;
}

int TopMargin(HWND h) { return (StyleOf(h) & CCS_NODIVIDER) ? 0 : kDividerHeight; }

// Places the buttons from left to right and counts the rows. Everything that reads a Rect or Rows
// depends on this having run since the last change to the buttons, sizes, fonts or styles.
void Layout(HWND h, TToolData* d) {
  RECT c;
  GetClientRect(h, &c);
  const SIZE cell = CellSize(h, d);
  const bool wrap = StyleOf(h) & TBSTYLE_WRAPABLE;
  int x = d->Indent, y = TopMargin(h);
  d->Rows = 1;
  for (TButton& b : d->Buttons) {
    if (Hidden(b)) {
      // An empty rectangle and no step of x: a hidden button leaves no gap, and its wrap flag is
      // passed over too.
      b.Rect = RECT{};
      continue;
    }
    // A separator uses its Image field as its width, since it has no picture; 0 or less falls back
    // to 8 pixels.
    int w = IsSeparator(b) ? (b.Image > 0 ? b.Image : kSeparatorWidth) : b.Width > 0 ? b.Width : cell.cx;
    // An explicit Width already covers the arrow, so it is added to the cell width only: 24 + 14 =
    // 38.
    if (!IsSeparator(b) && HasArrowPart(d, b) && b.Width <= 0) w += kArrowWidth;
    // The test against the indent keeps at least one button on each row, so a button wider than
    // the bar does not open an empty row before itself. In a client area 60 wide with cells of 24,
    // the third button would end at 72 and goes to the next row at x = 0. Separators do not start
    // a row this way; they may run past the edge.
    if (wrap && x > d->Indent && x + w > c.right && !IsSeparator(b)) {
      x = d->Indent;
      y += cell.cy;
      ++d->Rows;
    }
    b.Rect = RECT{x, y, x + w, y + cell.cy};
    x += w;
    // The button's own wrap flag breaks the row after it, with or without TBSTYLE_WRAPABLE.
    if (b.State & TBSTATE_WRAP) {
      x = d->Indent;
      y += cell.cy;
      ++d->Rows;
    }
  }
}

// Layout comes first because it sets Rows. One row of 22 with the divider gives 2 + 22 + 2 = 26.
int BarHeight(HWND h, TToolData* d) {
  Layout(h, d);
  return TopMargin(h) + d->Rows * CellSize(h, d).cy + 2;
}

// Across the top of the parent, as tall as its rows of buttons.
void AlignToParent(HWND h, TToolData* d) {
  const DWORD style = StyleOf(h);
  if (d->Aligning) return;
  HWND parent = GetParent(h);
  if (!parent) return;
  d->Aligning = true;
  const int height = BarHeight(h, d);
  if (!(style & (CCS_NORESIZE | CCS_NOPARENTALIGN))) {
    RECT pc;
    GetClientRect(parent, &pc);
    // CCS_BOTTOM is made of several bits, one of them shared with CCS_TOP, so the whole value is
    // compared.
    const bool bottom = (style & CCS_BOTTOM) == CCS_BOTTOM;
    SetWindowPos(h, nullptr, 0, bottom ? pc.bottom - height : 0, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (!(style & CCS_NORESIZE)) {
    RECT r;
    GetWindowRect(h, &r);
    SetWindowPos(h, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Whoever hears of the bar's new size may destroy it.
  if (!Alive(h)) return;
  // The width may be new, and buttons that wrap depend on it.
  Layout(h, d);
  d->Aligning = false;
}

// For changes that can move buttons; those that alter just a button's look call InvalidateRect
// without a new layout.
void Changed(HWND h, TToolData* d) {
  Layout(h, d);
  InvalidateRect(h, nullptr, TRUE);
}

// The rightmost 14 pixels of the button, or an empty rectangle without an arrow. A button from 0
// to 38 has its arrow from 24 to 38.
RECT ArrowPart(TToolData* d, const TButton& b) {
  if (!HasArrowPart(d, b)) return RECT{};
  return RECT{b.Rect.right - kArrowWidth, b.Rect.top, b.Rect.right, b.Rect.bottom};
}

// ---- painting ----

// The classic disabled look: the image's dark shape in the highlight
// colour, a pixel down and right, under it in the shadow colour.
void DrawEmbossed(HIMAGELIST list, int index, HDC dc, int x, int y) {
  IMAGEINFO info;
  if (!ImageList_GetImageInfo(list, index, &info)) return;
  // rcImage is this image's place within the list's shared bitmap, so the loops below read from
  // its corner on.
  const int w = info.rcImage.right - info.rcImage.left, hgt = info.rcImage.bottom - info.rcImage.top;
  HDC img = CreateCompatibleDC(dc), mask = CreateCompatibleDC(dc);
  HGDIOBJ oldImg = SelectObject(img, info.hbmImage);
  HGDIOBJ oldMask = info.hbmMask ? SelectObject(mask, info.hbmMask) : nullptr;
  // The shape is read completely first, because it is drawn twice and the bitmaps can be let go
  // before that.
  std::vector<bool> shape(size_t(w) * hgt);
  for (int j = 0; j < hgt; ++j)
    for (int i = 0; i < w; ++i) {
      const int sx = info.rcImage.left + i, sy = info.rcImage.top + j;
      // Black in the mask marks pixels that belong to the image; without a mask the whole
      // rectangle counts.
      const bool opaque = !info.hbmMask || GetPixel(mask, sx, sy) == RGB(0, 0, 0);
      const COLORREF c = GetPixel(img, sx, sy);
      // Weighted brightness from 0 to 255. Light pixels drop out of the shape: mid grey 128 is
      // kept, while 192 and white are not.
      const int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      shape[size_t(j) * w + i] = opaque && lum < 192;
    }
  if (oldMask) SelectObject(mask, oldMask);
  SelectObject(img, oldImg);
  DeleteDC(mask);
  DeleteDC(img);
  // The shifted highlight goes first, so that the shadow covers it where they overlap and the
  // light shows just along the lower right edges.
  for (int pass = 0; pass < 2; ++pass) {
    const COLORREF colour = GetSysColor(pass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    for (int j = 0; j < hgt; ++j)
      for (int i = 0; i < w; ++i)
        if (shape[size_t(j) * w + i]) SetPixel(dc, x + i + (pass == 0 ? 1 : 0), y + j + (pass == 0 ? 1 : 0), colour);
  }
}

// Collects the look in custom-draw flags, which both the parent and DrawButtonFace get. A button
// is selected either by its own pressed flag or by a mouse press that is still over it.
UINT ItemState(TToolData* d, int i) {
  const TButton& b = d->Buttons[size_t(i)];
  UINT s = 0;
  if ((b.State & TBSTATE_PRESSED) || (i == d->Pressed && d->PressedInside)) s |= CDIS_SELECTED;
  if (b.State & TBSTATE_CHECKED) s |= CDIS_CHECKED;
  if (!Enabled(b)) s |= CDIS_DISABLED;
  if (i == d->Hot) s |= CDIS_HOT;
  if (b.State & TBSTATE_INDETERMINATE) s |= CDIS_INDETERMINATE;
  if (b.State & TBSTATE_MARKED) s |= CDIS_MARKED;
  return s;
}

void DrawButtonFace(HWND h, HDC dc, TToolData* d, int i, UINT state, LRESULT flags) {
  const TButton& b = d->Buttons[size_t(i)];
  const bool flat = StyleOf(h) & TBSTYLE_FLAT;
  // A checked button looks sunken just like a pressed one; the lighter fill below tells them
  // apart.
  const bool down = state & (CDIS_SELECTED | CDIS_CHECKED);
  RECT face = b.Rect;
  const RECT arrow = ArrowPart(d, b);
  // With a separate arrow the face ends where the arrow begins and each gets its own edge; a whole
  // drop-down has one edge around both.
  const bool separateArrow = (b.Style & BTNS_DROPDOWN) && (d->ExStyle & TBSTYLE_EX_DRAWDDARROWS) && !(b.Style & BTNS_WHOLEDROPDOWN);
  if (separateArrow) face.right = arrow.left;
  if ((state & CDIS_CHECKED) && !(state & CDIS_SELECTED) && !(flags & TBCDRF_NOBACKGROUND)) {
    RECT inner = face;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, GetSysColorBrush(COLOR_3DLIGHT));
  }
  // Flat buttons have no edge at rest: they rise when hot and enabled, and sink when down. Other
  // buttons are raised unless down.
  if (!(flags & TBCDRF_NOEDGES)) {
    RECT e = face;
    if (down) DrawEdge(dc, &e, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!flat) DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    else if ((state & CDIS_HOT) && Enabled(b)) DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
    if (separateArrow && (!flat || (state & CDIS_HOT) || down)) {
      RECT a = arrow;
      DrawEdge(dc, &a, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
    }
  }
  // Image and text of an enabled button shift by a pixel when it is down, which makes it seem to
  // move.
  const int offset = down && !(flags & TBCDRF_NOOFFSET) ? 1 : 0;
  const bool enabled = Enabled(b);
  const SIZE img = ImageSize(d);
  const bool list = StyleOf(h) & TBSTYLE_LIST;
  const bool text = ShowsText(d) && !b.Text.empty();
  const int th = FontLineHeight(d->Font);
  RECT content = face;
  // A whole drop-down keeps its face over the arrow, but its image and text must still stay clear
  // of it.
  if (HasArrowPart(d, b)) content.right = arrow.left;
  int ix, iy;
  if (list) {
    ix = content.left + d->Padding.cx / 2;
    iy = content.top + (content.bottom - content.top - img.cy) / 2;
  } else {
    // Centred in what is left: in a 24 by 22 cell without text, a 16 by 15 image lands 4 from the
    // left and 3 from the top.
    ix = content.left + (content.right - content.left - img.cx) / 2;
    iy = content.top + (content.bottom - content.top - img.cy - (text ? th + 2 : 0)) / 2;
  }
  HIMAGELIST list2 = (state & CDIS_HOT) && d->HotImages ? d->HotImages : d->Images;
  // The range check lets negative or too large image numbers stand for no image.
  if (b.Image >= 0 && list2 && b.Image < ImageList_GetImageCount(list2)) {
    // Disabled buttons use the disabled list if there is one, else the embossed shape, else a
    // half-blended image when the parent turned the etched effect off.
    if (enabled) ImageList_Draw(list2, b.Image, dc, ix + offset, iy + offset, ILD_TRANSPARENT);
    else if (d->DisabledImages) ImageList_Draw(d->DisabledImages, b.Image, dc, ix, iy, ILD_TRANSPARENT);
    else if (!(flags & TBCDRF_NOETCHEDEFFECT)) DrawEmbossed(d->Images, b.Image, dc, ix, iy);
    else ImageList_Draw(d->Images, b.Image, dc, ix, iy, ILD_TRANSPARENT | ILD_BLEND50);
  }
  if (text) {
    RECT tr = list ? RECT{ix + img.cx + 4, content.top, content.right - 2, content.bottom}
                   : RECT{content.left + 2, iy + img.cy + 2, content.right - 2, content.bottom - 2};
    OffsetRect(&tr, offset, offset);
    const UINT fmt = DT_SINGLELINE | DT_END_ELLIPSIS | (list ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_TOP) |
                     ((b.Style & BTNS_NOPREFIX) ? DT_NOPREFIX : 0);
    // A light copy a pixel down and right goes under the shadow-coloured text, matching the
    // embossed image.
    if (!enabled) {
      RECT sh = RectOffset(tr, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawText(dc, b.Text.c_str(), int(b.Text.size()), &sh, fmt);
    }
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    DrawText(dc, b.Text.c_str(), int(b.Text.size()), &tr, fmt);
  }
  if (HasArrowPart(d, b)) {
    // A separate arrow stays put while the button next to it is down; one that is part of the face
    // moves with it.
    const bool arrowDown = separateArrow ? false : down;
    DrawArrow(dc, RectOffset(arrow, arrowDown ? 1 : 0, arrowDown ? 1 : 0), adDown, 5,
              GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
}

// Without the flat style a separator is merely a gap. In flat style the line is centred: one 8
// wide from 24 to 32 gets it at x = 27 to 29.
void DrawSeparator(HWND h, HDC dc, const TButton& b) {
  if (!(StyleOf(h) & TBSTYLE_FLAT)) return;
  const int x = (b.Rect.left + b.Rect.right) / 2 - 1;
  RECT line{x, b.Rect.top + 2, x + 2, b.Rect.bottom - 2};
  DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
}

NMTBCUSTOMDRAW CustomDrawRecord(HDC dc, RECT rc) {
  NMTBCUSTOMDRAW cd;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.clrText = GetSysColor(COLOR_BTNTEXT);
  cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
  cd.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
  cd.clrMark = GetSysColor(COLOR_HIGHLIGHT);
  cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
  cd.nStringBkMode = TRANSPARENT;
  cd.nHLStringBkMode = OPAQUE;
  cd.rcText = rc;
  return cd;
}

void Paint(HWND h, HDC dc, TToolData* d) {
  // The rectangles must be current before anything is drawn or passed to the parent.
  Layout(h, d);
  RECT c;
  GetClientRect(h, &c);
  NMTBCUSTOMDRAW bar = CustomDrawRecord(dc, c);
  // The parent may destroy the bar from any stage of its custom drawing.
  LRESULT erase = 0;
  if ((StyleOf(h) & TBSTYLE_CUSTOMERASE) && !SendCustomDraw(h, bar.nmcd, CDDS_PREERASE, &erase)) return;
  // erase stays 0 if the parent was not asked, so the background is then filled here.
  if (!(erase & CDRF_SKIPDEFAULT)) FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  if (!(StyleOf(h) & CCS_NODIVIDER)) {
    RECT line{0, 0, c.right, kDividerHeight};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  }
  LRESULT barFlags = 0;
  // The answer to this stage also decides whether the parent hears of each button and of the end
  // of painting.
  if (!SendCustomDraw(h, bar.nmcd, CDDS_PREPAINT, &barFlags) || (barFlags & CDRF_SKIPDEFAULT)) return;
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(d->Font));
  SetBkMode(dc, TRANSPARENT);
  bool alive = true;
  // alive is tested before the button count, since d is gone once the parent has destroyed the
  // bar.
  for (int i = 0; alive && i < int(d->Buttons.size()); ++i) {
    const TButton& b = d->Buttons[size_t(i)];
    if (Hidden(b)) continue;
    if (IsSeparator(b)) {
      DrawSeparator(h, dc, b);
      continue;
    }
    const UINT state = ItemState(d, i);
    LRESULT flags = 0;
    NMTBCUSTOMDRAW item = CustomDrawRecord(dc, b.Rect);
    if (barFlags & CDRF_NOTIFYITEMDRAW) {
      item.nmcd.dwItemSpec = DWORD_PTR(b.Command);
      item.nmcd.uItemState = state;
      item.nmcd.lItemlParam = LPARAM(b.Data);
      alive = SendCustomDraw(h, item.nmcd, CDDS_ITEMPREPAINT, &flags);
      // The parent may have removed buttons meanwhile. From here on b may no longer be good, so
      // DrawButtonFace looks the button up again by its index.
      if (!alive || !Valid(d, i)) break;
    }
    if (!(flags & CDRF_SKIPDEFAULT)) DrawButtonFace(h, dc, d, i, state, flags);
    if (flags & CDRF_NOTIFYPOSTPAINT) alive = SendCustomDraw(h, item.nmcd, CDDS_ITEMPOSTPAINT, &flags);
  }
  // Reached after an early end of the loop as well, so the caller's DC gets its font and
  // background mode back.
  RestoreDC(dc, saved);
  if (alive && (barFlags & CDRF_NOTIFYPOSTPAINT)) (void)SendCustomDraw(h, bar.nmcd, CDDS_POSTPAINT, &barFlags);
}

// ---- input ----

int ButtonAt(TToolData* d, POINT p) {
  for (size_t i = 0; i < d->Buttons.size(); ++i)
    if (!Hidden(d->Buttons[i]) && RectHas(d->Buttons[i].Rect, p)) return int(i);
  return -1;
}

// The parent may refuse a new hot button, and destroy the bar: false when
// it is gone (see Alive).
[[nodiscard]] bool SetHot(HWND h, TToolData* d, int i, DWORD reason) {
  if (i == d->Hot) return true;
  NMTBHOTITEM nm;
  // Commands, not indexes, go to the parent, with 0 for no button.
  nm.idOld = Valid(d, d->Hot) ? d->Buttons[size_t(d->Hot)].Command : 0;
  nm.idNew = Valid(d, i) ? d->Buttons[size_t(i)].Command : 0;
  nm.dwFlags = reason | (i < 0 ? HICF_LEAVING : 0);
  LRESULT refused = 0;
  if (!SendNotify(h, TBN_HOTITEMCHANGE, &nm.hdr, &refused)) return false;
  // A refusal leaves the old hot button in place and still returns true, since the bar exists.
  if (refused) return true;
  // Checked again because the parent may have removed buttons while it was asked.
  d->Hot = Valid(d, i) ? i : -1;
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

TBBUTTON Describe(const TButton& b) {
  TBBUTTON t;
  t.iBitmap = b.Image;
  t.idCommand = b.Command;
  t.fsState = b.State;
  t.fsStyle = b.Style;
  t.dwData = b.Data;
  t.iString = b.StringArg;
  return t;
}

// Tells the parent to open its menu; false means the bar is gone, as with SetHot. The record is
// filled before sending, so it holds copies and not references into Buttons.
[[nodiscard]] bool DropDown(HWND h, TToolData* d, int i, LRESULT* answer) {
  NMTOOLBARA nm;
  nm.iItem = d->Buttons[size_t(i)].Command;
  nm.tbButton = Describe(d->Buttons[size_t(i)]);
  nm.rcButton = d->Buttons[size_t(i)].Rect;
  return SendNotify(h, TBN_DROPDOWN, &nm.hdr, answer);
}

void OnButtonDown(HWND h, TToolData* d, POINT p) {
  const int i = ButtonAt(d, p);
  if (i < 0) return;
  // Good only until UpdateWindow below: from there the parent may change the buttons, so the code
  // goes back to the index.
  TButton& b = d->Buttons[size_t(i)];
  if (IsSeparator(b) || !Enabled(b)) return;
  // Without arrows drawn apart, a click anywhere on a BTNS_DROPDOWN button drops the menu.
  const bool whole = (b.Style & BTNS_WHOLEDROPDOWN) ||
                     ((b.Style & BTNS_DROPDOWN) && !(d->ExStyle & TBSTYLE_EX_DRAWDDARROWS));
  const bool onArrow = HasArrowPart(d, b) && RectHas(ArrowPart(d, b), p);
  if ((b.Style & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) && (whole || onArrow)) {
    // Shown pressed while the parent drops its menu down.
    b.State |= TBSTATE_PRESSED;
    InvalidateRect(h, nullptr, FALSE);
    // Painting asks the parent to draw, which may destroy the bar.
    UpdateWindow(h);
    LRESULT r = 0;
    // The order matters: Alive must pass before Valid reads d. The last Valid covers buttons
    // removed while the menu was open.
    if (!Alive(h) || !Valid(d, i) || !DropDown(h, d, i, &r) || !Valid(d, i)) return;
    d->Buttons[size_t(i)].State &= ~TBSTATE_PRESSED;
    InvalidateRect(h, nullptr, FALSE);
    // Unless the parent asks for it to be treated as a press, the click ends here and no command
    // follows.
    if (r != TBDDRET_TREATPRESSED) return;
  }
  d->Pressed = i;
  d->PressedInside = true;
  // With the capture, the button release reaches the bar even when the mouse has left it.
  SetCapture(h);
  InvalidateRect(h, nullptr, FALSE);
}

// A click that came up on its button: check buttons toggle (a group's
// checked button stays), then the parent hears the command.
void Clicked(HWND h, TToolData* d, int i) {
  TButton& b = d->Buttons[size_t(i)];
  const int id = b.Command;
  // BTNS_CHECKGROUP combines the check and group bits, so the whole value is compared; a button
  // with the check bit alone goes to the branch below and toggles.
  if ((b.Style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
    if (!(b.State & TBSTATE_CHECKED)) {
      // The group: the check buttons around it with the group style.
      int lo = i, hi = i;
      while (lo > 0 && (d->Buttons[size_t(lo - 1)].Style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) --lo;
      while (hi + 1 < int(d->Buttons.size()) && (d->Buttons[size_t(hi + 1)].Style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) ++hi;
      // With group buttons at 2 to 4 and 2 checked, a click on 4 finds lo = 2 and hi = 4, clears
      // all three and then checks 4. A button of another style ends the group.
      for (int k = lo; k <= hi; ++k) d->Buttons[size_t(k)].State &= ~TBSTATE_CHECKED;
      b.State |= TBSTATE_CHECKED;
    }
  } else if (b.Style & BTNS_CHECK) {
    b.State ^= TBSTATE_CHECKED;
  }
  InvalidateRect(h, nullptr, FALSE);
  (void)SendToParent(h, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(h));
}

// Ends a press in each of its ways: release, cancel, lost capture, or deletion of the button.
// Without a press it does nothing, so repeated calls do no harm.
void EndPress(HWND h, TToolData* d, bool cancelled) {
  if (d->Pressed < 0) return;
  const int i = d->Pressed;
  const bool inside = d->PressedInside;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so comes back here
  // with cancelled set. That inner call then finds no press, and the click goes on from the saved
  // values.
  d->Pressed = -1;
  d->PressedInside = false;
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, FALSE);
  // Comes last because the parent may destroy the bar when it hears the command.
  if (inside && !cancelled && Valid(d, i)) Clicked(h, d, i);
}

void OnMouseMove(HWND h, TToolData* d, POINT p) {
  const int i = ButtonAt(d, p);
  // During a press only the pressed button responds, sinking and rising as the mouse crosses its
  // edge; it stays the pressed one outside.
  if (d->Pressed >= 0) {
    const bool inside = i == d->Pressed;
    if (inside != d->PressedInside) {
      d->PressedInside = inside;
      InvalidateRect(h, nullptr, FALSE);
    }
    return;
  }
  // Hot buttons follow the mouse in flat style only.
  if (!(StyleOf(h) & TBSTYLE_FLAT)) return;
  const bool hotCapable = i >= 0 && !IsSeparator(d->Buttons[size_t(i)]) && Enabled(d->Buttons[size_t(i)]);
  // On false the bar's data is gone, so Tracking must not be touched.
  if (!SetHot(h, d, hotCapable ? i : -1, HICF_MOUSE)) return;
  if (!d->Tracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = h;
    d->Tracking = TrackMouseEvent(&tme) != 0;
  }
}

// ---- buttons ----

TButton MakeButton(TToolData* d, const TBBUTTON& t) {
  TButton b;
  b.Image = t.iBitmap;
  b.Command = t.idCommand;
  b.State = t.fsState;
  b.Style = t.fsStyle;
  b.Data = t.dwData;
  b.StringArg = t.iString;
  // iString holds either an index into the strings, below 0x10000, or a pointer to a text; -1
  // means none. An index past the end leaves the text empty.
  if (t.iString >= 0 && t.iString < 0x10000) {
    if (size_t(t.iString) < d->Strings.size()) b.Text = d->Strings[size_t(t.iString)];
  } else if (t.iString != -1) {
    b.Text = reinterpret_cast<const char*>(t.iString);
  }
  return b;
}

LRESULT OnInsert(HWND h, TToolData* d, int at, const TBBUTTON* buttons, int count) {
  if (!buttons || count <= 0) return FALSE;
  // Negative positions append, and too large ones are cut to the end: with 3 buttons, -1 and 10
  // both become 3.
  at = at < 0 ? int(d->Buttons.size()) : std::min(at, int(d->Buttons.size()));
  for (int k = 0; k < count; ++k) d->Buttons.insert(d->Buttons.begin() + at + k, MakeButton(d, buttons[k]));
  // Keeps the same button hot: with 2 hot, inserting one at 1 makes it 3. No hot button, -1, stays
  // so because at is not negative.
  if (d->Hot >= at) d->Hot += count;
  Changed(h, d);
  return TRUE;
}

LRESULT OnDelete(HWND h, TToolData* d, WPARAM index) {
  const int i = int(index);
  if (!Valid(d, i)) return FALSE;
  NMTOOLBARA nm;
  nm.iItem = d->Buttons[size_t(i)].Command;
  nm.tbButton = Describe(d->Buttons[size_t(i)]);
  // The parent hears of it while the button still exists. It may delete buttons itself or destroy
  // the bar, hence both checks before the erase.
  if (!SendNotify(h, TBN_DELETINGBUTTON, &nm.hdr) || !Valid(d, i)) return FALSE;
  d->Buttons.erase(d->Buttons.begin() + i);
  if (d->Hot == i) d->Hot = -1;
  else if (d->Hot > i) --d->Hot;
  // The press is cancelled, so no command is sent for whichever button has moved into this index.
  if (d->Pressed == i) EndPress(h, d, true);
  Changed(h, d);
  return TRUE;
}

LRESULT OnAddStrings(TToolData* d, LPARAM lParam) {
  if (!lParam) return -1;
  // The answer is the index of the first new string, for use in iString. Adding "Cut" and "Copy"
  // to an empty list returns 0, and the next call returns 2.
  const int first = int(d->Strings.size());
  // Several strings, each ended by a zero, the list by another.
  for (const char* s = reinterpret_cast<const char*>(lParam); *s; s += std::strlen(s) + 1) d->Strings.push_back(s);
  return first;
}

// Messages that change one state bit of the button with a command.
LRESULT OnStateMessage(HWND h, TToolData* d, UINT msg, WPARAM id, LPARAM lParam) {
  const int i = IndexOfCommand(d, int(id));
  if (i < 0) return msg == TB_GETSTATE ? -1 : FALSE;
  BYTE& s = d->Buttons[size_t(i)].State;
  // Hiding or showing moves the buttons after it and needs a new layout; the other bits need just
  // a repaint.
  auto set = [&](BYTE bit, bool on) {
    s = on ? BYTE(s | bit) : BYTE(s & ~bit);
    if (bit == TBSTATE_HIDDEN) Changed(h, d);
    else InvalidateRect(h, nullptr, FALSE);
    return TRUE;
  };
  const bool on = LOWORD(uintptr_t(lParam)) != 0;
  switch (msg) {
    case TB_ENABLEBUTTON: return set(TBSTATE_ENABLED, on);
    case TB_CHECKBUTTON: return set(TBSTATE_CHECKED, on);
    case TB_PRESSBUTTON: return set(TBSTATE_PRESSED, on);
    case TB_HIDEBUTTON: return set(TBSTATE_HIDDEN, on);
    case TB_INDETERMINATE: return set(TBSTATE_INDETERMINATE, on);
    case TB_MARKBUTTON: return set(TBSTATE_MARKED, on);
    case TB_ISBUTTONENABLED: return (s & TBSTATE_ENABLED) != 0;
    case TB_ISBUTTONCHECKED: return (s & TBSTATE_CHECKED) != 0;
    case TB_ISBUTTONPRESSED: return (s & TBSTATE_PRESSED) != 0;
    case TB_ISBUTTONHIDDEN: return (s & TBSTATE_HIDDEN) != 0;
    case TB_ISBUTTONINDETERMINATE: return (s & TBSTATE_INDETERMINATE) != 0;
    case TB_ISBUTTONHIGHLIGHTED: return (s & TBSTATE_MARKED) != 0;
    case TB_GETSTATE: return s;
    case TB_SETSTATE: {
      // XOR leaves the bits that differ, so a new layout is made only if the hidden or wrap bit
      // really changes.
      const bool layout = (s ^ BYTE(lParam)) & (TBSTATE_HIDDEN | TBSTATE_WRAP);
      s = BYTE(lParam);
      if (layout) Changed(h, d);
      else InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    default: return FALSE;
  }
}

LRESULT OnButtonInfo(HWND h, TToolData* d, UINT msg, WPARAM which, LPARAM lParam) {
  auto* info = reinterpret_cast<TBBUTTONINFOA*>(lParam);
  if (!info) return -1;
  // The mask decides whether which is an index or a command; a command not found gives -1, which
  // Valid turns away.
  const int i = (info->dwMask & TBIF_BYINDEX) ? int(which) : IndexOfCommand(d, int(which));
  if (!Valid(d, i)) return -1;
  TButton& b = d->Buttons[size_t(i)];
  if (msg == TB_GETBUTTONINFOA) {
    if (info->dwMask & TBIF_COMMAND) info->idCommand = b.Command;
    if (info->dwMask & TBIF_IMAGE) info->iImage = b.Image;
    if (info->dwMask & TBIF_STATE) info->fsState = b.State;
    if (info->dwMask & TBIF_STYLE) info->fsStyle = b.Style;
    if (info->dwMask & TBIF_LPARAM) info->lParam = b.Data;
    // Reports the width as last laid out, arrow included, and not the Width field, which may be 0.
    if (info->dwMask & TBIF_SIZE) info->cx = WORD(b.Rect.right - b.Rect.left);
    if (info->dwMask & TBIF_TEXT) CopyText(b.Text, info->pszText, info->cchText);
    return i;
  }
  if (info->dwMask & TBIF_COMMAND) b.Command = info->idCommand;
  if (info->dwMask & TBIF_IMAGE) b.Image = info->iImage;
  if (info->dwMask & TBIF_STATE) b.State = info->fsState;
  if (info->dwMask & TBIF_STYLE) b.Style = info->fsStyle;
  if (info->dwMask & TBIF_LPARAM) b.Data = info->lParam;
  // Fixes the button's width; 0 gives it back to the layout.
  if (info->dwMask & TBIF_SIZE) b.Width = info->cx;
  if (info->dwMask & TBIF_TEXT) b.Text = TextOf(info->pszText);
  Changed(h, d);
  return TRUE;
}

LRESULT OnButtonMessage(HWND h, TToolData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TB_ADDBUTTONSA: return OnInsert(h, d, -1, reinterpret_cast<const TBBUTTON*>(lParam), int(wParam));
    case TB_INSERTBUTTONA: return OnInsert(h, d, int(wParam), reinterpret_cast<const TBBUTTON*>(lParam), 1);
    case TB_DELETEBUTTON: return OnDelete(h, d, wParam);
    case TB_GETBUTTON: {
      auto* t = reinterpret_cast<TBBUTTON*>(lParam);
      if (!t || !Valid(d, int(wParam))) return FALSE;
      *t = Describe(d->Buttons[size_t(int(wParam))]);
      return TRUE;
    }
    case TB_BUTTONCOUNT: return LRESULT(d->Buttons.size());
    case TB_COMMANDTOINDEX: return IndexOfCommand(d, int(wParam));
    case TB_GETITEMRECT:
    case TB_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      const int i = msg == TB_GETITEMRECT ? int(wParam) : IndexOfCommand(d, int(wParam));
      if (!r || !Valid(d, i) || Hidden(d->Buttons[size_t(i)])) return FALSE;
      // Laid out afresh so that the answer reflects the bar's present size.
      Layout(h, d);
      *r = d->Buttons[size_t(i)].Rect;
      return TRUE;
    }
    case TB_GETBUTTONTEXTA: {
      const int i = IndexOfCommand(d, int(wParam));
      if (i < 0) return -1;
      const std::string& text = d->Buttons[size_t(i)].Text;
      // Without a buffer, the length; a caller learns it first.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return LRESULT(text.size());
    }
    case TB_SETCMDID:
      if (!Valid(d, int(wParam))) return FALSE;
      d->Buttons[size_t(int(wParam))].Command = int(lParam);
      return TRUE;
    case TB_CHANGEBITMAP: {
      const int i = IndexOfCommand(d, int(wParam));
      if (i < 0) return FALSE;
      d->Buttons[size_t(i)].Image = int(lParam);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case TB_GETBITMAP: {
      const int i = IndexOfCommand(d, int(wParam));
      return i < 0 ? -1 : d->Buttons[size_t(i)].Image;
    }
    case TB_MOVEBUTTON: {
      const int from = int(wParam), to = int(lParam);
      if (!Valid(d, from) || !Valid(d, to)) return FALSE;
      // Copied before the erase destroys it. The target counts in the list without the button:
      // moving index 0 to 2 in A B C D leaves B C D and then gives B C A D, so the button ends at
      // the index asked for.
      TButton b = d->Buttons[size_t(from)];
      d->Buttons.erase(d->Buttons.begin() + from);
      d->Buttons.insert(d->Buttons.begin() + to, b);
      Changed(h, d);
      return TRUE;
    }
    case TB_HITTEST: {
      const auto* p = reinterpret_cast<const POINT*>(lParam);
      if (!p) return -1;
      Layout(h, d);
      const int i = ButtonAt(d, *p);
      // Separators and the space past the buttons answer negative numbers.
      if (i >= 0) return IsSeparator(d->Buttons[size_t(i)]) ? -(i + 1) : i;
      // One past the last button, made negative: with 3 buttons a miss answers -4, while a
      // separator at index 1 answers -2.
      return -(int(d->Buttons.size()) + 1);
    }
    case TB_GETBUTTONINFOA:
    case TB_SETBUTTONINFOA: return OnButtonInfo(h, d, msg, wParam, lParam);
    default: return 0;
  }
}

LRESULT OnBarMessage(HWND h, TToolData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_ADDSTRINGA: return OnAddStrings(d, lParam);
    case TB_SETBUTTONSIZE:
      // The low word is the width and the high word the height, as in the bitmap size and padding
      // messages.
      d->ButtonSize = SIZE{LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))};
      Changed(h, d);
      return TRUE;
    case TB_GETBUTTONSIZE: {
      // Gives the size in effect, which may be larger than the one set.
      const SIZE s = CellSize(h, d);
      return LRESULT(MAKELONG(WORD(s.cx), WORD(s.cy)));
    }
    case TB_SETBITMAPSIZE:
      d->BitmapSize = SIZE{LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))};
      Changed(h, d);
      return TRUE;
    case TB_AUTOSIZE: AlignToParent(h, d); return 0;
    case TB_GETROWS: Layout(h, d); return d->Rows;
    case TB_SETINDENT: d->Indent = std::clamp(int(wParam), -0x7FFF, 0x7FFF); Changed(h, d); return TRUE;
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
      // The reference lets one piece of code swap whichever list is meant. The old handle is
      // returned and not destroyed, so it is up to the caller.
      HIMAGELIST& slot = msg == TB_SETIMAGELIST ? d->Images : msg == TB_SETHOTIMAGELIST ? d->HotImages : d->DisabledImages;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      Changed(h, d);
      return LRESULT(old);
    }
    case TB_GETIMAGELIST: return LRESULT(d->Images);
    case TB_GETHOTIMAGELIST: return LRESULT(d->HotImages);
    case TB_GETDISABLEDIMAGELIST: return LRESULT(d->DisabledImages);
    case TB_SETSTYLE: SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR(lParam)); Changed(h, d); return 0;
    case TB_GETSTYLE: return LRESULT(StyleOf(h));
    case TB_SETEXTENDEDSTYLE: {
      const DWORD old = d->ExStyle;
      d->ExStyle = DWORD(lParam);
      Changed(h, d);
      return old;
    }
    case TB_GETEXTENDEDSTYLE: return d->ExStyle;
    case TB_SETMAXTEXTROWS: d->MaxTextRows = std::clamp(int(wParam), 0, 0x7FFF); Changed(h, d); return TRUE;
    case TB_GETHOTITEM: return d->Hot;
    case TB_SETHOTITEM: {
      // Read first, since d may be gone after SetHot.
      const int old = d->Hot;
      (void)SetHot(h, d, Valid(d, int(wParam)) ? int(wParam) : -1, 0);
      return old;
    }
    case TB_GETPADDING: return LRESULT(MAKELONG(WORD(d->Padding.cx), WORD(d->Padding.cy)));
    case TB_SETPADDING: {
      const LRESULT old = MAKELONG(WORD(d->Padding.cx), WORD(d->Padding.cy));
      d->Padding = SIZE{LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))};
      Changed(h, d);
      return old;
    }
    case TB_GETMAXSIZE: {
      auto* s = reinterpret_cast<SIZE*>(lParam);
      if (!s) return FALSE;
      Layout(h, d);
      // The far right and bottom edges over all buttons; hidden ones have empty rectangles and add
      // nothing.
      s->cx = s->cy = 0;
      for (const TButton& b : d->Buttons) {
        s->cx = std::max(s->cx, b.Rect.right);
        s->cy = std::max(s->cy, b.Rect.bottom);
      }
      return TRUE;
    }
    default: return 0;
  }
}

// Must name the same messages as the switch in OnButtonMessage: one left out here would go on to
// OnBarMessage and be answered with 0.
bool IsButtonMessage(UINT msg) {
  switch (msg) {
    case TB_ADDBUTTONSA: case TB_INSERTBUTTONA: case TB_DELETEBUTTON: case TB_GETBUTTON: case TB_BUTTONCOUNT:
    case TB_COMMANDTOINDEX: case TB_GETITEMRECT: case TB_GETRECT: case TB_GETBUTTONTEXTA: case TB_SETCMDID:
    case TB_CHANGEBITMAP: case TB_GETBITMAP: case TB_MOVEBUTTON: case TB_HITTEST: case TB_GETBUTTONINFOA:
    case TB_SETBUTTONINFOA: return true;
    default: return false;
  }
}

// Relies on the message numbers from TB_ENABLEBUTTON to TB_ISBUTTONHIGHLIGHTED standing in one
// run; TB_SETSTATE and TB_GETSTATE are named on their own.
bool IsStateMessage(UINT msg) { return (msg >= TB_ENABLEBUTTON && msg <= TB_ISBUTTONHIGHLIGHTED) || msg == TB_SETSTATE || msg == TB_GETSTATE; }

void FontChanged(HWND h, TToolData* d, bool) { Changed(h, d); }

// The window procedure: painting and font messages are taken first, then mouse and window
// messages, then the bar's own messages by group.
LRESULT ToolProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TToolData* d = ControlData<TToolData>(h);
  // Messages before WM_NCCREATE find no data yet, and those after WM_NCDESTROY none any more; they
  // get the default handling.
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    CreateControlData<TToolData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint, &FontChanged)) return *r;
  // Means a position for the mouse messages only; the others read lParam in their own way.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CREATE: AlignToParent(h, d); return 0;
    case WM_NCDESTROY:
      FreeControlData<TToolData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SIZE:
      AlignToParent(h, d);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(h, d, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(h, d, at); return 0;
    case WM_MOUSELEAVE:
      d->Tracking = false;
      // During a press the hot button is left as it is.
      if (d->Pressed < 0) (void)SetHot(h, d, -1, HICF_MOUSE);
      return 0;
    case WM_LBUTTONUP: EndPress(h, d, false); return 0;
    case WM_CANCELMODE: EndPress(h, d, true); return 0;
    case WM_CAPTURECHANGED:
      // lParam names the window that gets the capture; the press is lost only if that is another
      // one.
      if (reinterpret_cast<HWND>(lParam) != h) EndPress(h, d, true);
      return 0;
    case WM_RBUTTONUP: {
      LRESULT handled = 0;
      // Stops if the bar is gone or the parent dealt with the click; otherwise the default
      // handling goes on to ask for a context menu.
      if (!SendSimpleNotify(h, NM_RCLICK, &handled) || handled) return 0;
      break;
    }
    default:
      // The two narrower groups come before the range test below, which may cover their numbers
      // too and would send them to OnBarMessage.
      if (IsStateMessage(msg)) return OnStateMessage(h, d, msg, wParam, lParam);
      if (IsButtonMessage(msg)) return OnButtonMessage(h, d, msg, wParam, lParam);
      if (msg > WM_USER && msg <= WM_USER + 100) return OnBarMessage(h, d, msg, wParam, lParam);
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterToolBarClass() {
  // CS_DBLCLKS turns the second of two quick presses into WM_LBUTTONDBLCLK, which ToolProc treats
  // as a further press, so rapid clicking loses no commands.
  RegisterControlClass(TOOLBARCLASSNAMEA, &ToolProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
