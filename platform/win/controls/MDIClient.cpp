// The multiple-document client and the frame's and children's default
// handling.
#include "platform/win/controls/MDIClient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"

namespace win {
namespace {

using namespace detail;

// Used when the creator passes no CLIENTCREATESTRUCT or leaves idFirstChild at zero.
constexpr UINT kDefaultFirstChild = 0xFF00;
// Keeps each label's number to one digit, &1 to &9. ClearList looks for exactly this many ids, so
// RefreshList must not list more than that.
constexpr int kMaxListed = 9;     // children named in the window menu
constexpr int kScrollStep = 8;
constexpr int kButtonBitmap = 16;  // the menu bar's button images

// The state of one client window, made at WM_NCCREATE and freed at WM_NCDESTROY. A pointer to it
// dies with the client, so after a call that can run a child's code the client has to be checked,
// or the data fetched again, before the pointer is used.
struct TMDIData {
  HWND Frame = nullptr;
  HMENU WindowMenu = nullptr;
  UINT FirstChild = kDefaultFirstChild;
  // A child's index here plus FirstChild is both its window id and its command in the window menu.
  // Forget renumbers the ids after a removal to keep this true.
  std::vector<HWND> Children;  // in the order of their ids
  // Null when no child is active. Forget clears it before a destroyed child leaves, so it does not
  // outlast its entry in Children.
  HWND Active = nullptr;
  // The maximized child's items in the frame's menu bar.
  HWND ButtonsFor = nullptr;
  // The menu the items were really put into. The frame may have been given another since, so
  // removal works on this one and not on GetMenu(Frame).
  HMENU ButtonsMenu = nullptr;
  // The menu items only refer to these bitmaps. They belong to this struct, and RemoveButtons
  // deletes them.
  HBITMAP SysBitmap = nullptr, MinBitmap = nullptr, RestoreBitmap = nullptr, CloseBitmap = nullptr;
  // Set while an MM_CALCSCROLL is in the queue, so further requests post nothing.
  bool ScrollPending = false;
  bool Arranging = false;
  int Cascade = 0;              // where the next default placement goes
};

// Returns null for a window of another class, since both default procedures can be handed a window
// that is no MDI client, whose control data must not be read as TMDIData. The buffer holds the
// nine letters of the class name; a longer name is cut short but still differs.
TMDIData* DataOf(HWND client) {
  char cls[16] = {};
  if (!client || !GetClassNameA(client, cls, sizeof cls) || !EqualsNoCase(cls, MDICLIENT_CLASSA)) return nullptr;
  return ControlData<TMDIData>(client);
}

bool IsChildOf(TMDIData* d, HWND h) { return std::find(d->Children.begin(), d->Children.end(), h) != d->Children.end(); }

std::string Title(HWND h) { return GetWindowTextString(h); }

// ---- the window menu ----

// Takes the children's items (and the separator before them) out of the
// window menu; a menu its owner filled again has none left.
void ClearList(TMDIData* d) {
  if (!d->WindowMenu || !IsMenu(d->WindowMenu)) return;
  int first = -1;
  // Runs from the end so that a deletion does not shift the positions still to be visited. After
  // the loop, first is the lowest position deleted, or -1 if there was none.
  for (int i = GetMenuItemCount(d->WindowMenu) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(d->WindowMenu, i);
    // A separator has id 0 and a submenu reports UINT(-1), so both normally fall outside the range
    // and stay.
    if (id < d->FirstChild || id >= d->FirstChild + kMaxListed) continue;
    DeleteMenu(d->WindowMenu, UINT(i), MF_BYPOSITION);
    first = i;
  }
  const int last = GetMenuItemCount(d->WindowMenu) - 1;
  // The separator goes only if it stood right before the first deleted item and now ends the menu.
  // With two items, a separator and two children, positions 4 and 3 are deleted, first is 3 and
  // last is 2, so position 2 is removed. Items the owner added after the list keep the separator
  // in place.
  if (first > 0 && first - 1 == last && (GetMenuState(d->WindowMenu, UINT(last), MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(d->WindowMenu, UINT(last), MF_BYPOSITION);
}

// The window menu ends with a separator and the children by number, the
// active one checked.
void RefreshList(TMDIData* d) {
  // Clearing comes before the test for children, so that when the last child goes its item and the
  // separator go too.
  ClearList(d);
  if (!d->WindowMenu || !IsMenu(d->WindowMenu) || d->Children.empty()) return;
  AppendMenuA(d->WindowMenu, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < d->Children.size() && int(i) < kMaxListed; ++i) {
    // The number is the index plus one, while the command id uses the index itself: the third
    // child reads 3 and sends FirstChild + 2.
    const std::string label = "&" + std::to_string(i + 1) + " " + Title(d->Children[i]);
    AppendMenuA(d->WindowMenu, MF_STRING | (d->Children[i] == d->Active ? MF_CHECKED : 0),
                d->FirstChild + UINT(i), label.c_str());
  }
}

// ---- the maximized child's items in the menu bar ----

HBITMAP FaceBitmap(int w, int h) {
  // Made from the screen's DC because a fresh memory DC holds a one-bit bitmap, and a bitmap
  // compatible with that would be monochrome. The caller owns the result.
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  return bmp;
}

HBITMAP CaptionButtonBitmap(UINT kind) {
  HBITMAP bmp = FaceBitmap(kButtonBitmap, kButtonBitmap - 2);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT r{0, 0, kButtonBitmap, kButtonBitmap - 2};
  DrawFrameControl(mem, &r, DFC_CAPTION, kind);
  // A bitmap must be out of the DC before the menu can draw it or DeleteObject can free it.
  SelectObject(mem, old);
  DeleteDC(mem);
  return bmp;
}

HBITMAP IconBitmap(HWND child) {
  // Looks for a small icon the window answers with, then the class's small icon, then its large
  // one, which DrawIconEx scales down. An icon found this way is not owned here and is not
  // destroyed.
  HICON icon = reinterpret_cast<HICON>(SendMessageA(child, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrA(child, GCLP_HICONSM));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrA(child, GCLP_HICON));
  HBITMAP bmp = FaceBitmap(kButtonBitmap, kButtonBitmap);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT r{0, 0, kButtonBitmap, kButtonBitmap};
  FillRect(mem, &r, GetSysColorBrush(COLOR_MENU));
  if (icon) {
    DrawIconEx(mem, 0, 0, icon, kButtonBitmap, kButtonBitmap, 0, nullptr, DI_NORMAL);
  } else {
    // Without an icon of its own: a small window.
    RECT win{1, 2, kButtonBitmap - 1, kButtonBitmap - 2};
    FillRect(mem, &win, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&win, -1, -1);
    FillRect(mem, &win, GetSysColorBrush(COLOR_WINDOW));
    RECT caption{win.left, win.top, win.right, win.top + 3};
    FillRect(mem, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return bmp;
}

// Undoes UpdateButtons. It does nothing when no child has items in the bar, so callers may use it
// freely before a change of menu.
void RemoveButtons(TMDIData* d) {
  if (!d->ButtonsFor) return;
  HMENU menu = d->ButtonsMenu;
  if (menu && IsMenu(menu)) {
    // The child's window menu stays the child's: only taken out.
    if (GetMenuItemCount(menu) > 0 && IsWindow(d->ButtonsFor) &&
        GetSubMenu(menu, 0) == GetSystemMenu(d->ButtonsFor, FALSE))
      RemoveMenu(menu, 0, MF_BYPOSITION);
    // By-command lookup in Win32 also goes into submenus, and the child's window menu carries the
    // same commands. It therefore has to leave the bar first, or its own entries could be deleted
    // instead.
    for (UINT cmd : {UINT(SC_MINIMIZE), UINT(SC_RESTORE), UINT(SC_CLOSE)}) DeleteMenu(menu, cmd, MF_BYCOMMAND);
    if (IsWindow(d->Frame)) DrawMenuBar(d->Frame);
  }
  // Deleted after the items that show them are gone from the menu.
  for (HBITMAP* b : {&d->SysBitmap, &d->MinBitmap, &d->RestoreBitmap, &d->CloseBitmap}) {
    if (*b) DeleteObject(*b);
    *b = nullptr;
  }
  d->ButtonsFor = nullptr;
  d->ButtonsMenu = nullptr;
}

// A maximized active child shows its window menu at the bar's start and
// its buttons at the bar's right end.
void UpdateButtons(TMDIData* d) {
  // Only a maximized active child gets items. In every other case child is null and the items of
  // an earlier one are taken out below.
  HWND child = d->Active && IsZoomed(d->Active) ? d->Active : nullptr;
  HMENU menu = d->Frame ? GetMenu(d->Frame) : nullptr;
  // Nothing to do while the same child's items sit in the same menu. A caller that wants fresh
  // images, as WM_MDIREFRESHMENU does, must call RemoveButtons first.
  if (child == d->ButtonsFor && menu == d->ButtonsMenu) return;
  RemoveButtons(d);
  if (!child || !menu || !IsMenu(menu)) return;
  HMENU sys = GetSystemMenu(child, FALSE);
  d->SysBitmap = IconBitmap(child);
  d->MinBitmap = CaptionButtonBitmap(DFCS_CAPTIONMIN);
  d->RestoreBitmap = CaptionButtonBitmap(DFCS_CAPTIONRESTORE);
  d->CloseBitmap = CaptionButtonBitmap(DFCS_CAPTIONCLOSE);
  // With MF_POPUP the id parameter carries the submenu's handle. RemoveButtons expects this entry
  // at position 0.
  if (sys) InsertMenuA(menu, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, UINT_PTR(sys), reinterpret_cast<LPCSTR>(d->SysBitmap));
  // MF_RIGHTJUSTIFY moves this item and those after it to the right end, so the other two need no
  // flag.
  AppendMenuA(menu, MF_BITMAP | MF_RIGHTJUSTIFY, SC_MINIMIZE, reinterpret_cast<LPCSTR>(d->MinBitmap));
  AppendMenuA(menu, MF_BITMAP, SC_RESTORE, reinterpret_cast<LPCSTR>(d->RestoreBitmap));
  AppendMenuA(menu, MF_BITMAP, SC_CLOSE, reinterpret_cast<LPCSTR>(d->CloseBitmap));
  d->ButtonsFor = child;
  d->ButtonsMenu = menu;
  DrawMenuBar(d->Frame);
}

// ---- scrolling ----

void RequestScroll(HWND client, TMDIData* d) {
  if (d->ScrollPending) return;
  d->ScrollPending = true;
  PostMessageA(client, MM_CALCSCROLL, 0, 0);
}

// The bars span the children and the client together; none while a child
// is maximized. Whether they are needed is judged on the whole area, so
// children that fit once the bars are gone do not keep them.
void CalcScroll(HWND client, TMDIData* d) {
  // Cleared before the work, because changing the bars can resize the client and ask for another
  // calculation, which must then be posted.
  d->ScrollPending = false;
  RECT c;
  GetClientRect(client, &c);
  const DWORD style = DWORD(GetWindowLongPtrA(client, GWL_STYLE));
  const int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
  // Adds back the room taken by bars now showing, which gives the area as it would be without
  // them.
  if (style & WS_VSCROLL) c.right += cxv;
  if (style & WS_HSCROLL) c.bottom += cyh;
  // Starts empty, and UnionRect ignores an empty rectangle, so the first visible child sets the
  // bounds. Hidden and minimized children do not count.
  RECT kids{0, 0, 0, 0};
  const bool maximized = d->Active && IsZoomed(d->Active);
  if (!maximized)
    for (HWND ch : d->Children) {
      if (!IsWindowVisible(ch) || IsIconic(ch)) continue;
      RECT r;
      GetWindowRect(ch, &r);
      MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
      UnionRect(&kids, &kids, &r);
    }
  const bool any = !IsRectEmpty(&kids);
  bool h = any && (kids.left < c.left || kids.right > c.right);
  bool v = any && (kids.top < c.top || kids.bottom > c.bottom);
  // One bar takes room the other direction may then need.
  if (h && !v) v = kids.bottom > c.bottom - cyh;
  // Runs for a vertical bar found on its own account. In a 400 by 300 area with bars 17 wide and a
  // child reaching to 390 and 320, the height needs a bar; that leaves 383, less than 390, so the
  // width needs one too.
  if (v && !h) h = kids.right > c.right - cxv;
  if (h) c.bottom -= cyh;
  if (v) c.right -= cxv;
  RECT all = c;
  if (any) UnionRect(&all, &all, &kids);
  // Positions are relative to the present view, so the current place is 0 and a child left of or
  // above the client gives a negative minimum. A child reaching to 450 in a width of 400 gives the
  // range 0 to 449 with page 400. Where everything fits, the page covers the range and
  // SetScrollInfo hides the bar.
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = all.left;
  si.nMax = all.right - 1;
  si.nPage = UINT(c.right - c.left);
  si.nPos = 0;
  SetScrollInfo(client, SB_HORZ, &si, TRUE);
  si.nMin = all.top;
  si.nMax = all.bottom - 1;
  si.nPage = UINT(c.bottom - c.top);
  SetScrollInfo(client, SB_VERT, &si, TRUE);
}

void OnScroll(HWND client, TMDIData* d, int bar, WORD code, int thumb) {
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(client, bar, &si)) return;
  int pos = si.nPos;
  switch (code) {
    // The horizontal codes have the same values as the vertical ones, so these cases serve both
    // bars.
    case SB_LINEUP: pos -= kScrollStep; break;
    case SB_LINEDOWN: pos += kScrollStep; break;
    case SB_PAGEUP: pos -= int(si.nPage); break;
    case SB_PAGEDOWN: pos += int(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    // Works the range out anew from where the children now stand, which makes the present view
    // position 0 again.
    case SB_ENDSCROLL: CalcScroll(client, d); return;
    default: return;
  }
  // The furthest position shows the last page: range 0 to 449 with page 400 stops at 50. The inner
  // max keeps the upper bound from falling below the lower, which std::clamp requires.
  pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - int(si.nPage) + 1));
  const int delta = pos - si.nPos;
  if (!delta) return;
  // The children move the other way.
  ScrollWindowEx(client, bar == SB_HORZ ? -delta : 0, bar == SB_VERT ? -delta : 0, nullptr, nullptr, nullptr, nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  // Only the position is written back; range and page stay until the next CalcScroll.
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(client, bar, &si, TRUE);
}

// ---- activation ----

// A child told of its activation, moved or shown may close its frame, and
// the client with it: what tells the children answers whether the client is
// still there (see Alive).
[[nodiscard]] bool Activate(HWND client, TMDIData* d, HWND child) {
  // A window that is not in Children is ignored, and that counts as success because the client was
  // not touched.
  if (child && !IsChildOf(d, child)) return true;
  // Already active: no messages are sent. The focus is brought into the child only if the frame is
  // the active window and the focus is elsewhere, so a focused control inside the child keeps it.
  if (child == d->Active) {
    if (child && GetActiveWindow() == d->Frame && !IsChild(child, GetFocus())) SetFocus(child);
    return Alive(client);
  }
  HWND old = d->Active;
  // Read before anything changes, since the old child may be restored or destroyed on the way.
  const bool wasMaximized = old && IsWindow(old) && IsZoomed(old);
  // Set before any message goes out. SetFocus below makes DefMDIChildProcA compare the child with
  // Active, and a stale value would start the same activation again.
  d->Active = child;
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    if (!Alive(client)) return false;
    // Both children get the same pair, the one losing and the one gaining activation, and tell
    // their part by comparing the handles with their own.
    SendMessageA(old, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
    if (!Alive(client)) return false;
  }
  if (child && IsWindow(child)) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Maximized windows stay maximized as the active one changes.
    if (wasMaximized && !IsZoomed(child)) {
      // The new child is maximized before the old one is restored, so the client does not show
      // both at normal size in between.
      ShowWindow(child, SW_SHOWMAXIMIZED);
      if (old && IsWindow(old)) ShowWindow(old, SW_SHOWNOACTIVATE);
    }
    if (!Alive(client)) return false;
    SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
    if (!Alive(client)) return false;
    // Focused first, so the child can hand the keyboard on to one of its
    // controls as it hears it is active.
    if (GetActiveWindow() == d->Frame && (SetFocus(child), !Alive(client))) return false;
    SendMessageA(child, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
    if (!Alive(client)) return false;
  }
  RefreshList(d);
  UpdateButtons(d);
  RequestScroll(client, d);
  return true;
}

// The child below in the stacking order, or above with `previous`.
HWND Neighbour(HWND client, TMDIData* d, HWND from, bool previous) {
  std::vector<HWND> order;
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsChildOf(d, h) && IsWindowVisible(h)) order.push_back(h);
  // With fewer than two visible children there is nowhere to go.
  if (order.size() < 2) return nullptr;
  auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end()) return order.front();
  // Going back takes the bottom child, the reverse of a forward step, which sinks the current one.
  // From A, B, C a step forward gives B, C, A, and a step back from there raises A again.
  if (previous) return order.back();
  return *(it + 1 == order.end() ? order.begin() : it + 1);
}

// Called from the child's WM_DESTROY, so it covers each way a child can be destroyed. The window
// still exists here, but must leave the list, the ids and the menus.
void Forget(HWND client, TMDIData* d, HWND child) {
  if (!IsChildOf(d, child)) return;
  const bool wasActive = child == d->Active;
  const bool wasMaximized = wasActive && IsZoomed(child);
  // Must happen while the child is still a window: RemoveButtons compares its system menu with the
  // bar's first entry to know what to take out.
  if (d->ButtonsFor == child) RemoveButtons(d);
  d->Children.erase(std::find(d->Children.begin(), d->Children.end(), child));
  // Children keep ids that follow each other.
  for (size_t i = 0; i < d->Children.size(); ++i) SetWindowLongPtrA(d->Children[i], GWLP_ID, LONG_PTR(d->FirstChild + i));
  if (wasActive) {
    // Cleared so that Activate sends the dying child no messages. The topmost visible child left
    // takes its place; with none, Active stays null.
    d->Active = nullptr;
    HWND next = nullptr;
    for (HWND h = GetWindow(client, GW_CHILD); h && !next; h = GetWindow(h, GW_HWNDNEXT))
      if (h != child && IsChildOf(d, h) && IsWindowVisible(h)) next = h;
    if (next) {
      // Activate cannot carry the maximized state over here, because it sees no old child, so it
      // is passed on explicitly.
      if (wasMaximized && (ShowWindow(next, SW_SHOWMAXIMIZED), !Alive(client))) return;
      if (!Activate(client, d, next)) return;
    }
  }
  RefreshList(d);
  UpdateButtons(d);
  RequestScroll(client, d);
}

// ---- arranging ----

std::vector<HWND> Arrangeable(HWND client, TMDIData* d, bool iconic) {
  // Holds visible children, either the minimized ones or the others. The result is a copy of
  // handles, so it stays usable while moving the windows changes their order.
  std::vector<HWND> out;
  // Bottom of the stacking order first, so the active one ends on top.
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsChildOf(d, h) && IsWindowVisible(h) && bool(IsIconic(h)) == iconic) out.insert(out.begin(), h);
  return out;
}

int IconRowHeight(HWND client, TMDIData* d) {
  return Arrangeable(client, d, true).empty() ? 0 : GetSystemMetrics(SM_CYMINIMIZED);
}

[[nodiscard]] bool ArrangeIcons(HWND client, TMDIData* d) {
  RECT c;
  GetClientRect(client, &c);
  const int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
  // At least one per row, which also avoids a remainder by zero when the client is narrower than
  // one icon.
  const int perRow = std::max(1, int(c.right / w));
  int i = 0;
  for (HWND ch : Arrangeable(client, d, true)) {
    // Rows fill from the left and grow upwards from the bottom edge. With three per row, index 4
    // lands in the second column of the second row from below.
    SetWindowPos(ch, nullptr, (i % perRow) * w, c.bottom - (i / perRow + 1) * h, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    ++i;
  }
  return Alive(client);
}

[[nodiscard]] bool RestoreMaximized(HWND client, TMDIData* d) {
  // Leaves the maximized state without activating. The WM_SIZE this causes takes the child's items
  // out of the menu bar.
  if (d->Active && IsZoomed(d->Active)) ShowWindow(d->Active, SW_SHOWNOACTIVATE);
  return Alive(client);
}

void Tile(HWND client, TMDIData* d, WPARAM how) {
  if (!RestoreMaximized(client, d)) return;
  std::vector<HWND> wins = Arrangeable(client, d, false);
  if (how & MDITILE_SKIPDISABLED)
    wins.erase(std::remove_if(wins.begin(), wins.end(), [](HWND h) { return !IsWindowEnabled(h); }), wins.end());
  if (wins.empty()) return;
  std::reverse(wins.begin(), wins.end());  // the active one first
  RECT c;
  GetClientRect(client, &c);
  // Keeps the height of one row of minimized children free at the bottom, if there are any.
  c.bottom -= IconRowHeight(client, d);
  const int n = int(wins.size());
  // Up to three side by side (or one above the other), then a grid.
  const int across = n <= 3 ? ((how & MDITILE_HORIZONTAL) ? 1 : n) : int(std::ceil(std::sqrt(double(n))));
  const int down = (n + across - 1) / across;
  for (int i = 0; i < n; ++i) {
    // MDITILE_HORIZONTAL fills column by column, otherwise row by row. Of five windows in a 3 by 2
    // grid, index 3 goes to column 1, row 1 in the first case and to column 0, row 1 in the
    // second.
    const int col = (how & MDITILE_HORIZONTAL) ? i / down : i % across;
    const int row = (how & MDITILE_HORIZONTAL) ? i % down : i / across;
    const int cols = (how & MDITILE_HORIZONTAL) ? (n + down - 1) / down : across;
    const int rows = (how & MDITILE_HORIZONTAL) ? down : (n + across - 1) / across;
    // Each edge is computed from the whole width, so neighbours share it and rounding leaves no
    // gaps: 100 in three columns splits at 33 and 66.
    const int x0 = c.right * col / cols, x1 = c.right * (col + 1) / cols;
    const int y0 = c.bottom * row / rows, y1 = c.bottom * (row + 1) / rows;
    SetWindowPos(wins[size_t(i)], nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The loop uses only copied handles; d is touched again only once the client is known to be
  // there.
  if (Alive(client)) RequestScroll(client, d);
}

int CascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

void Cascade(HWND client, TMDIData* d, WPARAM how) {
  if (!RestoreMaximized(client, d)) return;
  std::vector<HWND> wins = Arrangeable(client, d, false);
  if (how & MDITILE_SKIPDISABLED)
    wins.erase(std::remove_if(wins.begin(), wins.end(), [](HWND h) { return !IsWindowEnabled(h); }), wins.end());
  RECT c;
  GetClientRect(client, &c);
  c.bottom -= IconRowHeight(client, d);
  const int step = CascadeStep(), n = int(wins.size());
  // Windows are as large as the steps allow but at least two thirds of the client. With width 900,
  // step 27 and four windows, 900 - 81 = 819 is used, and the last one ends exactly at the right
  // edge.
  const int w = std::max(int(c.right) * 2 / 3, int(c.right) - step * (n - 1));
  const int h = std::max(int(c.bottom) * 2 / 3, int(c.bottom) - step * (n - 1));
  for (int i = 0; i < n; ++i) {
    // Starts again at the corner when the next step would pass the bottom. With height 600,
    // windows 400 high and step 27 there are 200 / 27 + 1 = 8 places, the last at 189.
    const int k = i % std::max(1, (int(c.bottom) - h) / step + 1);
    // Raising each in turn, from the bottom one up, keeps their order and leaves the topmost last.
    SetWindowPos(wins[size_t(i)], HWND_TOP, k * step, k * step, w, h, SWP_NOACTIVATE);
  }
  if (Alive(client)) RequestScroll(client, d);
}

// ---- creation ----

LRESULT CreateChild(HWND client, TMDIData* d, const MDICREATESTRUCTA* cs) {
  if (!cs) return 0;
  RECT c;
  GetClientRect(client, &c);
  DWORD style = cs->style | WS_CHILD | WS_CLIPSIBLINGS;
  if (!(GetWindowLongPtrA(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
    style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  const bool visible = style & WS_VISIBLE;
  int x = cs->x, y = cs->y, w = cs->cx, h = cs->cy;
  // Default places follow each other down and across.
  if (x == CW_USEDEFAULT) {
    const int step = CascadeStep();
    // Goes back to the corner before a window of the default height would reach past the bottom.
    // With height 400 and step 27 the places are 0, 27 and 54; for the next, 4 * 27 + 300 = 408 is
    // too much.
    if ((d->Cascade + 1) * step + c.bottom * 3 / 4 > c.bottom) d->Cascade = 0;
    x = y = d->Cascade++ * step;
  }
  // A default width sets the height as well, whatever cy holds, just as a default x sets y.
  if (w == CW_USEDEFAULT) {
    w = c.right * 3 / 4;
    h = c.bottom * 3 / 4;
  }
  const UINT id = d->FirstChild + UINT(d->Children.size());
  // Created hidden and not maximized, because it is not in Children yet and an activation caused
  // by showing it would be ignored. The MDICREATESTRUCT travels as lpCreateParams, where the child
  // finds it at WM_NCCREATE.
  HWND child = CreateWindowExA(WS_EX_MDICHILD, cs->szClass, cs->szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE), x, y,
                               w, h, client, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr,
                               const_cast<MDICREATESTRUCTA*>(cs));
  if (!Alive(client) || !child) return LRESULT(child);
  d->Children.push_back(child);
  // A new child also opens maximized when the active one is.
  const bool maximize = (style & WS_MAXIMIZE) || (d->Active && IsZoomed(d->Active));
  if ((visible || maximize) && (ShowWindow(child, maximize ? SW_SHOWMAXIMIZED : SW_SHOW), !Alive(client)))
    return LRESULT(child);
  // Showing the child may already have made it active, and then Activate returns early; the list
  // is refreshed in either case.
  if (Activate(client, d, child)) RefreshList(d);
  return LRESULT(child);
}

// ---- messages ----

LRESULT OnMDIMessage(HWND client, TMDIData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND target = reinterpret_cast<HWND>(wParam);
  switch (msg) {
    case WM_MDICREATE: return CreateChild(client, d, reinterpret_cast<const MDICREATESTRUCTA*>(lParam));
    case WM_MDIDESTROY:
      if (IsChildOf(d, target)) DestroyWindow(target);
      return 0;
    case WM_MDIACTIVATE:
      if (IsChildOf(d, target)) {
        // A minimized child is restored first, so the activation reaches a window that can take
        // the focus.
        if (IsIconic(target) && (ShowWindow(target, SW_SHOWNOACTIVATE), !Alive(client))) return 0;
        (void)Activate(client, d, target);
      }
      return 0;
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = d->Active && IsZoomed(d->Active);
      return LRESULT(d->Active);
    case WM_MDINEXT: {
      HWND from = target ? target : d->Active;
      if (HWND next = Neighbour(client, d, from, lParam != 0)) {
        // Sinking the current child makes repeated steps visit every visible child instead of
        // swapping the top two. Neighbour was asked beforehand, while the order was still
        // unchanged.
        if (!lParam && from) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (Alive(client)) (void)Activate(client, d, next);
      }
      return 0;
    }
    case WM_MDIMAXIMIZE:
      if (IsChildOf(d, target) && Activate(client, d, target)) ShowWindow(target, SW_SHOWMAXIMIZED);
      return 0;
    case WM_MDIRESTORE:
      if (IsChildOf(d, target)) ShowWindow(target, SW_RESTORE);
      return 0;
    case WM_MDITILE: Tile(client, d, wParam); return TRUE;
    case WM_MDICASCADE: Cascade(client, d, wParam); return TRUE;
    case WM_MDIICONARRANGE: (void)ArrangeIcons(client, d); return 0;
    case WM_MDISETMENU: {
      HMENU oldFrame = GetMenu(d->Frame);
      // The items must leave the old menus before WindowMenu and the frame's menu are replaced. A
      // null wParam or lParam keeps the menu in question.
      ClearList(d);
      RemoveButtons(d);
      if (wParam) SetMenu(d->Frame, reinterpret_cast<HMENU>(wParam));
      if (lParam) d->WindowMenu = reinterpret_cast<HMENU>(lParam);
      RefreshList(d);
      UpdateButtons(d);
      return LRESULT(oldFrame);
    }
    case WM_MDIREFRESHMENU:
      RefreshList(d);
      // Forces new images: UpdateButtons alone would return early for the same child and menu.
      RemoveButtons(d);
      UpdateButtons(d);
      return LRESULT(GetMenu(d->Frame));
    default: return 0;
  }
}

LRESULT ClientProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMDIData* d = ControlData<TMDIData>(h);
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, and these arrive
  // without data.
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    d = CreateControlData<TMDIData>(h);
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    d->Frame = cs->hwndParent;
    if (const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
      d->WindowMenu = reinterpret_cast<HMENU>(ccs->hWindowMenu);
      if (ccs->idFirstChild) d->FirstChild = ccs->idFirstChild;
    }
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  switch (msg) {
    // A parent gets WM_DESTROY before its children do, so the maximized child is still a window
    // and its system menu can be recognized and taken out of the frame's bar.
    case WM_DESTROY:
      ClearList(d);
      RemoveButtons(d);
      break;
    case WM_NCDESTROY:
      FreeControlData<TMDIData>(h);
      // Returns at once, as d is gone.
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SETFOCUS:
      if (d->Active && IsWindow(d->Active) && !IsIconic(d->Active)) SetFocus(d->Active);
      return 0;
    case WM_SIZE:
      // Showing the child maximized again makes it take the client's new size.
      if (d->Active && IsZoomed(d->Active) && (ShowWindow(d->Active, SW_SHOWMAXIMIZED), !Alive(h))) return 0;
      if (ArrangeIcons(h, d)) RequestScroll(h, d);
      return 0;
    case MM_CALCSCROLL: CalcScroll(h, d); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The thumb position is read as a signed 16-bit number because the range can begin below
      // zero.
      OnScroll(h, d, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam), int(int16_t(HIWORD(wParam))));
      return 0;
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
    case WM_MDIGETACTIVE:
    case WM_MDINEXT:
    case WM_MDIMAXIMIZE:
    case WM_MDIRESTORE:
    case WM_MDITILE:
    case WM_MDICASCADE:
    case WM_MDIICONARRANGE:
    case WM_MDISETMENU:
    case WM_MDIREFRESHMENU: return OnMDIMessage(h, d, msg, wParam, lParam);
    default: break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterMDIClientClass() {
  RegisterControlClass(MDICLIENT_CLASSA, &ClientProc, 0, IDC_ARROW, COLOR_APPWORKSPACE);
}
}  // namespace detail

// ---- the frame ----

LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMDIData* d = DataOf(client);
  if (!d) return DefWindowProcA(frame, msg, wParam, lParam);
  switch (msg) {
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      // Accepts the id of any child, also one beyond the nine listed. With the default first id,
      // 0xFF02 activates Children[2].
      if (id >= d->FirstChild && id < d->FirstChild + d->Children.size()) {
        SendMessageA(client, WM_MDIACTIVATE, WPARAM(d->Children[id - d->FirstChild]), 0);
        return 0;
      }
      // The maximized child's buttons and window menu in the bar.
      const bool sys = id == SC_MINIMIZE || id == SC_MAXIMIZE || id == SC_RESTORE || id == SC_CLOSE ||
                       id == SC_MOVE || id == SC_SIZE || id == SC_NEXTWINDOW;
      // Items in a menu bar send WM_COMMAND, while the child expects WM_SYSCOMMAND, so the command
      // is passed on in that form. Without a maximized child these ids get the default handling.
      if (sys && d->Active && IsZoomed(d->Active)) {
        SendMessageA(d->Active, WM_SYSCOMMAND, id, lParam);
        return 0;
      }
      break;
    }
    case WM_INITMENUPOPUP:
      // The maximized child's window menu, as its state allows.
      if (d->Active && reinterpret_cast<HMENU>(wParam) == GetSystemMenu(d->Active, FALSE)) {
        HMENU m = reinterpret_cast<HMENU>(wParam);
        EnableMenuItem(m, SC_RESTORE, MF_BYCOMMAND | MF_ENABLED);
        // Moving, sizing and maximizing make no sense while maximized. The return keeps the
        // default handling from the message.
        for (UINT cmd : {UINT(SC_MOVE), UINT(SC_SIZE), UINT(SC_MAXIMIZE)}) EnableMenuItem(m, cmd, MF_BYCOMMAND | MF_GRAYED);
        return 0;
      }
      break;
    case WM_SIZE: {
      RECT c;
      GetClientRect(frame, &c);
      MoveWindow(client, 0, 0, c.right, c.bottom, TRUE);
      break;
    }
    // The client hands the focus on to the active child in turn.
    case WM_SETFOCUS: SetFocus(client); return 0;
    case WM_NCACTIVATE:
      // The active child's caption follows the frame's when the user changes to another
      // application and back.
      if (d->Active && IsWindow(d->Active)) SendMessageA(d->Active, WM_NCACTIVATE, wParam, lParam);
      break;
    default: break;
  }
  return DefWindowProcA(frame, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  TMDIData* d = DataOf(client);
  if (!d || !d->Active || !IsWindowEnabled(d->Active)) return FALSE;
  // GetKeyState is negative while a key is down: Ctrl has to be held and Alt must not be.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  WPARAM cmd = 0;
  if (msg->wParam == VK_F4) cmd = SC_CLOSE;
  else if (msg->wParam == VK_F6) cmd = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
  if (!cmd) return FALSE;
  // The command may destroy the child and the client with it, so nothing of theirs is used
  // afterwards.
  SendMessageA(d->Active, WM_SYSCOMMAND, cmd, 0);
  return TRUE;
}

// ---- the children ----

namespace {

// A minimized child is a short caption: its title, and restore, maximize
// and close buttons.
RECT IconicButton(HWND child, int index) {
  RECT w;
  GetWindowRect(child, &w);
  // Gives a place relative to the window's corner, with index 0 leftmost. For a window of 160 by
  // 24, size is 18 and the buttons span 97 to 117, 117 to 137 and 137 to 157. PaintIconic and
  // IconicCommand both use it, so what is drawn is what is hit.
  const int size = w.bottom - w.top - 6;
  const int right = w.right - w.left - 3 - (2 - index) * (size + 2);
  return RECT{right - size - 2, 3, right, 3 + size};
}

void PaintIconic(HWND child, bool active) {
  HDC dc = GetWindowDC(child);
  if (!dc) return;
  RECT w;
  GetWindowRect(child, &w);
  RECT r{0, 0, w.right - w.left, w.bottom - w.top};
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  InflateRect(&r, -1, -1);
  FillRect(dc, &r, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  // Restoring this state takes the font out of the DC, which has to happen before the font is
  // deleted.
  const int saved = SaveDC(dc);
  NONCLIENTMETRICSA ncm;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  HFONT font = CreateFontIndirect(&ncm.lfCaptionFont);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  const std::string title = GetWindowTextString(child);
  RECT text{r.left + 2, r.top, IconicButton(child, 0).left - 2, r.bottom};
  DrawText(dc, title.c_str(), int(title.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  const UINT kinds[] = {DFCS_CAPTIONRESTORE, DFCS_CAPTIONMAX, DFCS_CAPTIONCLOSE};
  for (int i = 0; i < 3; ++i) {
    RECT b = IconicButton(child, i);
    DrawFrameControl(dc, &b, DFC_CAPTION, kinds[i]);
  }
  RestoreDC(dc, saved);
  DeleteObject(font);
  ReleaseDC(child, dc);
}

// The command of the minimized caption's button under a screen point.
WPARAM IconicCommand(HWND child, LPARAM at) {
  RECT w;
  GetWindowRect(child, &w);
  const POINT p{GET_X_LPARAM(at) - w.left, GET_Y_LPARAM(at) - w.top};
  // Must stay in the same order as the button kinds in PaintIconic.
  const WPARAM commands[] = {SC_RESTORE, SC_MAXIMIZE, SC_CLOSE};
  for (int i = 0; i < 3; ++i)
    if (RectHas(IconicButton(child, i), p)) return commands[i];
  return 0;
}

}  // namespace

LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = GetParent(child);
  TMDIData* d = DataOf(client);
  // Without an MDI client as parent the child is an ordinary window.
  if (!d) return DefWindowProcA(child, msg, wParam, lParam);
  switch (msg) {
    case WM_MOUSEACTIVATE:
    case WM_CHILDACTIVATE:
      if (d->Active != child) SendMessageA(client, WM_MDIACTIVATE, WPARAM(child), 0);
      return msg == WM_MOUSEACTIVATE ? DefWindowProcA(child, msg, wParam, lParam) : 0;
    case WM_SETFOCUS:
      if (d->Active != child) SendMessageA(client, WM_MDIACTIVATE, WPARAM(child), 0);
      break;
    // The client destroys the child, whose WM_DESTROY then leads to Forget. A child procedure that
    // keeps WM_CLOSE to itself stays open.
    case WM_CLOSE: SendMessageA(client, WM_MDIDESTROY, WPARAM(child), 0); return 0;
    case WM_DESTROY: Forget(client, d, child); break;
    case WM_SETTEXT: {
      // The default handling stores the new text first, since RefreshList reads the title back
      // from the window.
      const LRESULT r = DefWindowProcA(child, msg, wParam, lParam);
      RefreshList(d);
      return r;
    }
    case WM_GETMINMAXINFO: {
      // Maximized, the child's client area fills the MDI client; its frame
      // and caption lie outside it.
      DefWindowProcA(child, msg, wParam, lParam);
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!mmi) return 0;
      RECT r;
      GetClientRect(client, &r);
      // Grows the client's area by the child's frame and caption. If 800 by 600 becomes -4, -23 to
      // 804, 604, the child is placed at -4, -23 with a size of 808 by 627, and its own client
      // area covers the MDI client exactly.
      AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrA(child, GWL_STYLE)) & ~(WS_MAXIMIZE | WS_MINIMIZE), FALSE,
                         DWORD(GetWindowLongPtrA(child, GWL_EXSTYLE)));
      mmi->ptMaxPosition = POINT{r.left, r.top};
      mmi->ptMaxSize = POINT{r.right - r.left, r.bottom - r.top};
      // Raised where needed, or the tracking limit could cut the maximized size down.
      mmi->ptMaxTrackSize = POINT{std::max(mmi->ptMaxTrackSize.x, mmi->ptMaxSize.x),
                                  std::max(mmi->ptMaxTrackSize.y, mmi->ptMaxSize.y)};
      return 0;
    }
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing.
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessageA(client, WM_MDINEXT, WPARAM(child), (wParam & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        case SC_MAXIMIZE:
        case SC_RESTORE:
        case SC_MINIMIZE:
          // The child becomes active first; the default handling then changes its size.
          if (d->Active != child) SendMessageA(client, WM_MDIACTIVATE, WPARAM(child), 0);
          break;
        default: break;
      }
      break;
    case WM_SIZE: {
      const LRESULT r = DefWindowProcA(child, msg, wParam, lParam);
      // The default handling can run code that closes the frame, so the data is looked up again
      // instead of trusting the old pointer.
      if (!(d = DataOf(client))) return r;
      // Posted, so the icons are arranged after the minimizing is done.
      if (wParam == SIZE_MINIMIZED && !d->Arranging) PostMessageA(client, WM_MDIICONARRANGE, 0, 0);
      if (wParam == SIZE_RESTORED || wParam == SIZE_MINIMIZED) {
        // A restored window leaves the others restored too.
        if (d->Active == child) UpdateButtons(d);
      }
      // A child maximized is the active one; the children hear of it, and
      // may close the frame with the client.
      if (wParam == SIZE_MAXIMIZED) {
        if (d->Active != child) SendMessageA(client, WM_MDIACTIVATE, WPARAM(child), 0);
        if (!(d = DataOf(client))) return r;
        // Needed when the child was active already, since no activation then updates the menu bar.
        UpdateButtons(d);
      }
      RequestScroll(client, d);
      return r;
    }
    // The default handling must still follow, as it is what sends WM_SIZE and WM_MOVE.
    case WM_WINDOWPOSCHANGED: RequestScroll(client, d); break;
    case WM_NCPAINT:
      if (!IsIconic(child)) break;
      PaintIconic(child, d->Active == child);
      return 0;
    case WM_NCACTIVATE:
      if (!IsIconic(child)) break;
      // Takes the state from wParam, not from Active, because the active child is also drawn
      // inactive while the frame is.
      PaintIconic(child, wParam != 0);
      return TRUE;
    case WM_NCLBUTTONDOWN:
      if (IsIconic(child)) {
        if (d->Active != child) SendMessageA(client, WM_MDIACTIVATE, WPARAM(child), 0);
        // A click beside the buttons goes on to the default handling.
        if (const WPARAM cmd = IconicCommand(child, lParam)) {
          SendMessageA(child, WM_SYSCOMMAND, cmd, lParam);
          return 0;
        }
      }
      break;
    default: break;
  }
  return DefWindowProcA(child, msg, wParam, lParam);
}

}  // namespace win
