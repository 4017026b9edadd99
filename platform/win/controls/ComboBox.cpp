// The "ComboBox" class. Items live in the list window (a "ComboLBox"), so
// the CB_* item messages are the list's LB_* messages.
#include "platform/win/controls/ComboBox.h"

#include <algorithm>

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Input.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

// Builds a combo box out of a list window and, unless it is a plain drop-down list, an edit whose
// procedure is replaced to catch the box's keys first. One TComboData per box ties the parts
// together; the list owns the items and the selection, and the box copies the chosen text into its
// edit or its own window text. Each message goes through five handlers in turn until one answers.
// Opening records the selection, and closing compares against it to commit or to put it back. The
// parent may destroy the box in any notification, so helpers answer whether it still exists, and
// after a false answer their TComboData must not be touched.
constexpr int kListId = 1000;
constexpr int kEditId = 1001;

// Created at WM_NCCREATE and freed at WM_NCDESTROY. The window handles in it stay null until
// Create has made the parts.
struct TComboData {
  HWND Edit = nullptr;
  HWND List = nullptr;
  WNDPROC EditProc = nullptr;  // the edit's own procedure, under ours
  HFONT Font = nullptr;
  // Height of the field's content alone; FieldHeight adds the space around it.
  int FieldItemHeight = 0;
  int DropHeight = 0;          // the height asked for: the whole window of a simple combo
  // A lower limit for the open list's width. At 0 the list is as wide as the box.
  int DroppedWidth = 0;
  // Rows to show when the height asked for leaves too little room for a list; it also sets the
  // step of the page keys.
  int MinVisible = 8;
  bool Dropped = false;
  // The selection to return to on cancel, and the one that an accepted choice is compared with.
  int SelAtDrop = -1;
  // The box, its edit and its list count as one here, so moves of the focus among them leave it
  // set.
  bool Focused = false;
  bool ExtendedUI = false;
  // Set while the box itself writes to the edit, so the resulting EN_CHANGE and EN_UPDATE are not
  // passed on as typing.
  bool SettingText = false;
  std::string Search;
  DWORD SearchTime = 0;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
// The kind is a number in the low two bits, to be compared with == and not tested as flags.
DWORD TypeOf(HWND h) { return StyleOf(h) & 3; }
bool OwnerDraw(HWND h) { return (StyleOf(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn box without CBS_HASSTRINGS keeps only data for its items, so code that needs item
// text asks this first.
bool HasStrings(HWND h) { return !OwnerDraw(h) || (StyleOf(h) & CBS_HASSTRINGS); }

// A content height of 15 gives a field, and so a closed box, 21 pixels high.
int FieldHeight(const TComboData* c) { return c->FieldItemHeight + 6; }

int CurSel(const TComboData* c) { return int(SendMessageA(c->List, LB_GETCURSEL, 0, 0)); }
int Count(const TComboData* c) { return int(SendMessageA(c->List, LB_GETCOUNT, 0, 0)); }

// An index the list rejects, such as -1 for no selection, gives an empty string. The buffer has
// one byte more than the text for the terminator, cut off again before returning.
std::string ItemText(const TComboData* c, int i) {
  const LRESULT len = SendMessageA(c->List, LB_GETTEXTLEN, WPARAM(i), 0);
  if (len < 0) return std::string();
  std::string s(size_t(len) + 1, '\0');
  SendMessageA(c->List, LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
  s.resize(size_t(len));
  return s;
}

RECT ButtonRect(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  // The button sits inside the 2-pixel border: a client width of 100 and a scroll bar width of 16
  // give 82 to 98. The clamp keeps a very narrow box's button from starting left of the border.
  return RECT{std::max<LONG>(2, r.right - 2 - GetSystemMetrics(SM_CXVSCROLL)), 2, r.right - 2, r.bottom - 2};
}

RECT FieldRect(HWND h, const TComboData* c) {
  RECT r;
  GetClientRect(h, &r);
  // A simple box has no button, so its field is a strip across the top with the list below it.
  if (TypeOf(h) == CBS_SIMPLE) return RECT{0, 0, r.right, FieldHeight(c)};
  return RECT{2, 2, ButtonRect(h).left, r.bottom - 2};
}

// Places the parts inside the box. A drop-down's list is a popup and is left alone here, since
// ShowDrop positions it each time it opens.
void Layout(HWND h, TComboData* c) {
  RECT r;
  GetClientRect(h, &r);
  const RECT field = FieldRect(h, c);
  if (c->Edit) {
    const int inset = TypeOf(h) == CBS_SIMPLE ? 3 : 1;
    // The inset comes off both sides: a field 100 wide with inset 3 leaves an edit 94 wide. The
    // limits at 0 keep a tiny box from asking for a negative size.
    MoveWindow(c->Edit, field.left + inset, field.top + inset, std::max<int>(0, field.right - field.left - 2 * inset),
               std::max<int>(0, field.bottom - field.top - 2 * inset), TRUE);
  }
  if (TypeOf(h) == CBS_SIMPLE && c->List)
    MoveWindow(c->List, 0, field.bottom, r.right, std::max<int>(0, r.bottom - field.bottom), TRUE);
  InvalidateRect(h, nullptr, TRUE);
}

// What sends answers whether the combo box is still there: its parent may
// destroy it from any notification (see Alive).
[[nodiscard]] bool MeasureField(HWND h, TComboData* c) {
  const int text = FontLineHeight(c->Font) + 2;
  if (!OwnerDraw(h)) {
    c->FieldItemHeight = text;
    return true;
  }
  MEASUREITEMSTRUCT mis;
  mis.CtlType = ODT_COMBOBOX;
  mis.CtlID = UINT(ControlId(h));
  // An item of -1 asks about the field and not about a row of the list.
  mis.itemID = UINT(-1);
  mis.itemHeight = UINT(text);
  // The parent may change itemHeight, which starts at the text height. On false the box is gone
  // and c with it.
  if (!SendToParent(h, WM_MEASUREITEM, WPARAM(mis.CtlID), LPARAM(&mis))) return false;
  c->FieldItemHeight = int(std::max<UINT>(1, mis.itemHeight));
  return true;
}

// Drop-down styles are as tall as their field; the height asked for is the
// list's.
// The new size reaches the parent, which may destroy the box there: the
// answer is whether it is still there.
[[nodiscard]] bool FitHeight(HWND h, TComboData* c) {
  if (TypeOf(h) == CBS_SIMPLE) return true;
  RECT w;
  GetWindowRect(h, &w);
  // Asking for exactly FieldHeight matters: WM_WINDOWPOSCHANGING takes any other height as a new
  // drop height, so this call leaves DropHeight as it was.
  if (w.bottom - w.top != FieldHeight(c))
    SetWindowPos(h, nullptr, 0, 0, w.right - w.left, FieldHeight(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return Alive(h);
}

void SetEditText(HWND h, TComboData* c, const std::string& text) {
  c->SettingText = true;
  SetWindowTextA(c->Edit, text.c_str());
  c->SettingText = false;
  // Selects the whole text when the user is in the edit, so the next key typed replaces it.
  if (GetFocus() == c->Edit) SendMessageA(c->Edit, EM_SETSEL, 0, -1);
  (void)h;
}

// Shows the chosen item: in the edit, or in the field of a drop-down list.
void UpdateText(HWND h, TComboData* c) {
  const int sel = CurSel(c);
  if (c->Edit) {
    // With nothing selected the edit keeps what the user typed.
    if (sel >= 0 && HasStrings(h)) SetEditText(h, c, ItemText(c, sel));
  } else {
    // Goes straight to DefWindowProcA because the box's own WM_SETTEXT handler searches the list
    // and calls UpdateText again, which would never end.
    DefWindowProcA(h, WM_SETTEXT, 0, LPARAM(sel >= 0 && HasStrings(h) ? ItemText(c, sel).c_str() : ""));
  }
  InvalidateRect(h, nullptr, FALSE);
}

// Chooses an item on behalf of the user. The index may lie outside the list and is clamped: with 5
// items, 7 becomes 4. An index that ends up on the current item does nothing, so holding Down on
// the last row sends no further notifications.
[[nodiscard]] bool SelectItem(HWND h, TComboData* c, int i, bool notify) {
  const int count = Count(c);
  if (count == 0) return true;
  i = std::clamp(i, 0, count - 1);
  if (i == CurSel(c)) return true;
  SendMessageA(c->List, LB_SETCURSEL, WPARAM(i), 0);
  UpdateText(h, c);
  if (c->Dropped) c->SelAtDrop = i;  // keys commit what they choose
  return !notify || NotifyParent(h, CBN_SELCHANGE);
}

[[nodiscard]] bool ShowDrop(HWND h, TComboData* c) {
  if (c->Dropped || TypeOf(h) == CBS_SIMPLE || !IsWindowEnabled(h)) return true;
  // Sent before anything is counted or measured, so items the parent adds in response are
  // included.
  if (!NotifyParent(h, CBN_DROPDOWN)) return false;
  if (c->Edit) {
    const std::string text = GetWindowTextString(c->Edit);
    // An edit's text picks the first item that begins with it. Without a match the selection stays
    // as it was.
    const LRESULT i = text.empty() ? LB_ERR : SendMessageA(c->List, LB_FINDSTRING, WPARAM(-1), LPARAM(text.c_str()));
    if (i >= 0) SendMessageA(c->List, LB_SETCURSEL, WPARAM(i), 0);
  }
  // Taken after the match above, so that match does not count as a change when the list closes.
  c->SelAtDrop = CurSel(c);
  RECT wr;
  GetWindowRect(h, &wr);
  const int count = Count(c);
  int height = 0;
  const bool variable = (StyleOf(h) & CBS_OWNERDRAWVARIABLE) != 0;
  int visible = c->MinVisible;
  const int itemHeight = int(SendMessageA(c->List, LB_GETITEMHEIGHT, 0, 0));
  // With DropHeight 121, a field of 21 and rows of 13, 121 > 34, so (121 - 21 - 2) / 13 = 7 rows
  // fit. The divisor is kept at 1 or more for a list that reports a height of 0.
  if (c->DropHeight > FieldHeight(c) + itemHeight) visible = (c->DropHeight - FieldHeight(c) - 2) / std::max(1, itemHeight);
  // No more rows than items, but at least one, so an empty list still opens with a visible row.
  visible = std::max(1, std::min(visible, std::max(1, count)));
  // Variable rows are measured one by one; otherwise each row counts the same. Three rows of 13
  // come to 39, and 41 with the border.
  for (int i = 0; i < visible; ++i)
    height += variable && i < count ? int(SendMessageA(c->List, LB_GETITEMHEIGHT, WPARAM(i), 0)) : itemHeight;
  height += 2;  // the border
  const int width = std::max<int>(wr.right - wr.left, c->DroppedWidth);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  int y = wr.bottom;
  // The list opens upwards only if it would pass the bottom of the work area and has full room
  // above; if it fits neither way it stays below.
  if (y + height > work.bottom && wr.top - height >= work.top) y = wr.top - height;
  c->Dropped = true;
  ComboListReset(c->List);
  // Shown without activation, so the keyboard focus stays with the box or its edit.
  SetWindowPos(c->List, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  const int sel = CurSel(c);
  // The same selection is set again now that the list has its final size, so that the chosen row
  // can be scrolled into view.
  if (sel >= 0) SendMessageA(c->List, LB_SETCURSEL, WPARAM(sel), 0);
  // The list holds the mouse while open, so that it also gets clicks made outside it.
  SetCapture(c->List);
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

[[nodiscard]] bool CloseDrop(HWND h, TComboData* c, bool accept) {
  if (!c->Dropped) return true;
  // Cleared first: hiding the list or releasing the mouse can lead back here, and the second call
  // must return at once.
  c->Dropped = false;
  ShowWindow(c->List, SW_HIDE);
  if (GetCapture() == c->List) ReleaseCapture();
  int sel = CurSel(c);
  if (!accept) {
    // Cancelling puts the earlier selection back into the list. The text needs no update, as
    // choosing in the open list alone did not change it.
    if (sel != c->SelAtDrop) SendMessageA(c->List, LB_SETCURSEL, WPARAM(c->SelAtDrop), 0);
    sel = c->SelAtDrop;
  }
  // The parent hears first how the list ended and then that it closed. Either message may destroy
  // the box, which ends the work here.
  if (!NotifyParent(h, accept ? CBN_SELENDOK : CBN_SELENDCANCEL) || !NotifyParent(h, CBN_CLOSEUP)) return false;
  InvalidateRect(h, nullptr, FALSE);
  // If the list opened on item 2 and now stands at 4, accepting shows item 4 and sends
  // CBN_SELCHANGE. Key choices have already moved SelAtDrop along, so they are not reported twice.
  if (accept && sel != c->SelAtDrop) {
    UpdateText(h, c);
    return NotifyParent(h, CBN_SELCHANGE);
  }
  // The selection is the one from opening, but the edit may hold only its beginning: with "ap"
  // typed and "apple" matched on opening, accepting completes the text without a CBN_SELCHANGE.
  if (accept && c->Edit && sel >= 0 && HasStrings(h) && GetWindowTextString(c->Edit) != ItemText(c, sel))
    UpdateText(h, c);
  return true;
}

// Closing this way accepts the current choice, so F4 and a click on the button commit rather than
// cancel.
[[nodiscard]] bool ToggleDrop(HWND h, TComboData* c) { return c->Dropped ? CloseDrop(h, c, true) : ShowDrop(h, c); }

// Answers whether the key was used, not whether the box survived. After true the caller must stop
// without touching c, since the parent may have destroyed the box.
bool OnKey(HWND h, TComboData* c, WPARAM vk) {
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  // This is -1 with nothing selected, in which case the arrow and page keys start at item 0
  // whichever way they point.
  const int sel = CurSel(c);
  switch (vk) {
    case VK_F4:
      (void)ToggleDrop(h, c);
      return true;
    case VK_UP:
    case VK_DOWN:
      if (alt) {
        (void)ToggleDrop(h, c);
        return true;
      }
      // In the extended interface a plain Down opens a closed list instead of moving the
      // selection.
      if (c->ExtendedUI && vk == VK_DOWN && !c->Dropped) {
        (void)ShowDrop(h, c);
        return true;
      }
      (void)SelectItem(h, c, sel < 0 ? 0 : sel + (vk == VK_UP ? -1 : 1), true);
      return true;
    case VK_PRIOR:
    case VK_NEXT: {
      // A page is one row less than MinVisible, 7 for the default of 8, so one row carries over.
      const int page = std::max(1, c->MinVisible - 1);
      (void)SelectItem(h, c, sel < 0 ? 0 : sel + (vk == VK_PRIOR ? -page : page), true);
      return true;
    }
    case VK_HOME:
    case VK_END:
      // In a closed box with an edit these keys are left to the edit, where they move the caret.
      if (c->Edit && !c->Dropped) return false;
      (void)SelectItem(h, c, vk == VK_HOME ? 0 : Count(c) - 1, true);
      return true;
    case VK_RETURN:
      // With the list closed, Enter and, below, Escape are not used here and go on to normal
      // handling.
      if (!c->Dropped) return false;
      (void)CloseDrop(h, c, true);
      return true;
    case VK_ESCAPE:
      if (!c->Dropped) return false;
      (void)CloseDrop(h, c, false);
      return true;
    default:
      return false;
  }
}

void TypeAhead(HWND h, TComboData* c, char ch) {
  if (!HasStrings(h)) return;
  const DWORD now = GetTickCount();
  // A pause longer than twice the double-click time starts a new word. The unsigned subtraction
  // stays right when the tick count wraps round to 0.
  if (now - c->SearchTime > 2 * GetDoubleClickTime()) c->Search.clear();
  c->SearchTime = now;
  c->Search += ch;
  int start = CurSel(c);
  // LB_FINDSTRING starts after the index given, so a longer prefix steps back by one to let the
  // current item match again. With "Bat" at 0 selected by "b", typing "be" searches from -1 and
  // finds "Bean" at 1.
  if (c->Search.size() > 1 && start >= 0) --start;
  LRESULT i = SendMessageA(c->List, LB_FINDSTRING, WPARAM(start), LPARAM(c->Search.c_str()));
  // If the longer prefix finds nothing, the last letter starts a new search after the current
  // item. Typing "b" twice thus goes from "Bat" to "Bean".
  if (i < 0 && c->Search.size() > 1) {
    c->Search = std::string(1, ch);
    i = SendMessageA(c->List, LB_FINDSTRING, WPARAM(CurSel(c)), LPARAM(c->Search.c_str()));
  }
  if (i >= 0) (void)SelectItem(h, c, int(i), true);
}

// Reports the focus once: both the edit and the list can announce it, and after the first time
// Focused stops the rest.
[[nodiscard]] bool GotFocus(HWND h, TComboData* c) {
  if (c->Focused) return true;
  c->Focused = true;
  InvalidateRect(h, nullptr, FALSE);
  return NotifyParent(h, CBN_SETFOCUS);
}

[[nodiscard]] bool LostFocus(HWND h, TComboData* c, HWND next) {
  // Moving between the box and its own parts is not a loss of focus.
  if (next && (next == h || next == c->Edit || next == c->List)) return true;
  if (!c->Focused) return true;
  c->Focused = false;
  // Leaving the box cancels an open list, and its closing messages reach the parent before
  // CBN_KILLFOCUS does.
  if (!CloseDrop(h, c, false)) return false;
  InvalidateRect(h, nullptr, FALSE);
  return NotifyParent(h, CBN_KILLFOCUS);
}

// The keys the box takes, on itself or in its edit: the list's moves, and
// Alt+Up or Alt+Down opening or closing the list.
bool BoxKey(HWND h, TComboData* c, UINT msg, WPARAM wParam) {
  if (msg == WM_KEYDOWN) return OnKey(h, c, wParam);
  // With Alt held the arrows arrive as WM_SYSKEYDOWN. Other system keys are left alone.
  if (msg != WM_SYSKEYDOWN || (wParam != VK_UP && wParam != VK_DOWN)) return false;
  (void)ToggleDrop(h, c);
  return true;
}

// Stands in front of the edit's own procedure, so the box sees keys first and passes on what it
// does not use.
LRESULT ComboEditProc(HWND e, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetParent(e);
  TComboData* c = h ? ControlData<TComboData>(h) : nullptr;
  // Without the box's data, or before the old procedure has been stored, there is nothing to
  // forward to.
  if (!c || !c->EditProc) return DefWindowProcA(e, msg, wParam, lParam);
  // The key may have destroyed the box and this edit with it, so nothing is touched after it.
  if (BoxKey(h, c, msg, wParam)) return 0;
  switch (msg) {
    case WM_CHAR:
      if (wParam == '\r' || wParam == 0x1B) return 0;
      break;
    case WM_GETDLGCODE: {
      LRESULT r = CallWindowProcA(c->EditProc, e, msg, wParam, lParam);
      // While the list is open the edit asks for all keys; otherwise a dialog would take Enter and
      // Escape for its own buttons.
      if (c->Dropped) r |= DLGC_WANTALLKEYS;
      return r;
    }
    default:
      break;
  }
  return CallWindowProcA(c->EditProc, e, msg, wParam, lParam);
}

// Its parents hear of its parts being made.
void Create(HWND h, TComboData* c, const CREATESTRUCTA* cs) {
  const DWORD style = DWORD(cs->style);
  // Saved before FitHeight shrinks the window to its field, or the room asked for the list would
  // be lost.
  c->DropHeight = cs->cy;
  if (!MeasureField(h, c)) return;
  // The list keeps exactly the height it is given instead of rounding down to whole rows, so the
  // heights worked out in ShowDrop and Layout hold.
  DWORD listStyle = LBS_COMBOBOX | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
  if (style & CBS_SORT) listStyle |= LBS_SORT;
  if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
  void* param = h;
  HWND list = nullptr;
  // A box made disabled has its parts disabled, as one disabled later.
  const DWORD disabled = style & WS_DISABLED;
  // A simple box's list is a visible child inside it. The others get a hidden popup owned by the
  // box, which can reach beyond the parent's edges.
  if ((style & 3) == CBS_SIMPLE) {
    list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_COMBOLBOX, "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | listStyle | disabled,
                           0, 0, 0, 0, h, reinterpret_cast<HMENU>(intptr_t(kListId)), nullptr, param);
  } else {
    list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WC_COMBOLBOX, "", WS_POPUP | WS_BORDER | listStyle, 0, 0,
                           0, 0, h, nullptr, nullptr, param);
  }
  // Checked before the handle is stored, since c is freed along with the box.
  if (!Alive(h)) return;
  c->List = list;
  if ((style & 3) != CBS_DROPDOWNLIST) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | disabled;
    if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
    const HWND edit = CreateWindowExA(0, WC_EDIT, "", editStyle, 0, 0, 0, 0, h,
                                      reinterpret_cast<HMENU>(intptr_t(kEditId)), nullptr, nullptr);
    if (!Alive(h)) return;
    c->Edit = edit;
    // The edit's handle is stored only now, so OnCommand does not take messages sent during its
    // creation for the user's.
    c->EditProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(c->Edit, GWLP_WNDPROC, LONG_PTR(&ComboEditProc)));
  }
  if (FitHeight(h, c)) Layout(h, c);
}

void Paint(HWND h, HDC dc, TComboData* c) {
  RECT r;
  GetClientRect(h, &r);
  const int saved = SaveDC(dc);
  const bool enabled = IsWindowEnabled(h) != 0;
  HBRUSH brush = nullptr;
  // The restore is needed on this path too, but h and c are not used again.
  if (!ControlColorBrush(h, dc, WM_CTLCOLOREDIT, &brush)) {
    RestoreDC(dc, saved);
    return;
  }
  // Read after the colour request, so it holds whatever text colour the parent set in the DC.
  const COLORREF textColor = GetTextColor(dc);
  // A simple box paints only its field; the edit and the list are child windows and draw
  // themselves.
  if (TypeOf(h) == CBS_SIMPLE) {
    const RECT field = FieldRect(h, c);
    FillRect(dc, &field, brush);
    RECT edge = field;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    RestoreDC(dc, saved);
    return;
  }
  FillRect(dc, &r, brush);
  RECT edge = r;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  RECT button = ButtonRect(h);
  DrawFrameControl(dc, &button, DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (c->Dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
  if (c->Edit) {
    RestoreDC(dc, saved);
    return;
  }
  RECT field = FieldRect(h, c);
  field.left += 1, field.top += 1, field.right -= 1, field.bottom -= 1;
  // The highlight shows only while the box is closed; in an open one the list shows the selection.
  const bool focusLook = c->Focused && !c->Dropped;
  const int sel = CurSel(c);
  SelectObject(dc, ControlFont(c->Font));
  if (OwnerDraw(h)) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = UINT(ControlId(h));
    // With no selection this is -1 as an unsigned value, and the item data below is not asked for.
    dis.itemID = UINT(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (focusLook ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = field;
    if (sel >= 0) dis.itemData = ULONG_PTR(SendMessageA(c->List, LB_GETITEMDATA, WPARAM(sel), 0));
    (void)ParentDrawsItem(h, dis);
    RestoreDC(dc, saved);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  if (focusLook) {
    FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    // A disabled box uses the system grey whatever colour the parent chose.
    SetTextColor(dc, enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
  }
  if (sel >= 0) {
    const std::string text = ItemText(c, sel);
    RECT tr = field;
    tr.left += 2;
    DrawText(dc, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (focusLook) DrawFocusRect(dc, &field);
  RestoreDC(dc, saved);
}

LRESULT OnCommand(HWND h, TComboData* c, WPARAM wParam, LPARAM lParam) {
  const HWND from = reinterpret_cast<HWND>(lParam);
  const WORD code = HIWORD(wParam);
  if (from && from == c->Edit) {
    switch (code) {
      case EN_SETFOCUS:
        // Entering the edit selects its text, but only if the box survived CBN_SETFOCUS.
        if (GotFocus(h, c)) SendMessageA(c->Edit, EM_SETSEL, 0, -1);
        break;
      // The notification does not say where the focus went, so GetFocus is asked, letting
      // LostFocus recognise the box's own parts.
      case EN_KILLFOCUS:
        (void)LostFocus(h, c, GetFocus());
        break;
      case EN_CHANGE:
        // The box's own writes to the edit are not typing and go no further.
        if (c->SettingText) break;
        // While the list is open its selection follows the typed beginning; the edit's text is
        // left as typed and SelAtDrop does not move, so accepting later counts as a change.
        if (c->Dropped) {
          const std::string text = GetWindowTextString(c->Edit);
          const LRESULT i = SendMessageA(c->List, LB_FINDSTRING, WPARAM(-1), LPARAM(text.c_str()));
          if (i >= 0) SendMessageA(c->List, LB_SETCURSEL, WPARAM(i), 0);
        }
        (void)NotifyParent(h, CBN_EDITCHANGE);
        break;
      case EN_UPDATE:
        if (!c->SettingText) (void)NotifyParent(h, CBN_EDITUPDATE);
        break;
      default:
        break;
    }
    return 0;
  }
  if (from && from == c->List) {
    if (code == LBN_SELCHANGE) {
      UpdateText(h, c);
      (void)NotifyParent(h, CBN_SELCHANGE);
    } else if (code == LBN_DBLCLK) {
      (void)NotifyParent(h, CBN_DBLCLK);
    } else if (code == LBN_SETFOCUS) {
      (void)GotFocus(h, c);
    } else if (code == LBN_KILLFOCUS) {
      (void)LostFocus(h, c, GetFocus());
    }
  }
  return 0;
}

void FontChanged(HWND h, TComboData* c, bool redraw) {
  const LPARAM again = MAKELPARAM(redraw ? TRUE : FALSE, 0);
  if (c->Edit) SendMessageA(c->Edit, WM_SETFONT, WPARAM(c->Font), again);
  if (c->List) SendMessageA(c->List, WM_SETFONT, WPARAM(c->Font), again);
  // An owner-drawn field keeps the height its parent gave; only text fields are measured again for
  // the new font.
  if (!OwnerDraw(h) && !MeasureField(h, c)) return;
  if (FitHeight(h, c)) Layout(h, c);
}

// The window coming and going, its size, children, text and colours.
std::optional<LRESULT> WindowMessage(HWND h, TComboData* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      Create(h, c, reinterpret_cast<const CREATESTRUCTA*>(lParam));
      return 0;
    case WM_DESTROY:
      // A popup list is not a child of the box, so it is destroyed here. A simple box's list is a
      // child and goes with the box.
      if (c->List && !(GetWindowLongPtrA(c->List, GWL_STYLE) & WS_CHILD)) {
        c->Dropped = false;
        DestroyWindow(c->List);
      }
      c->List = nullptr;
      break;
    case WM_NCDESTROY:
      FreeControlData<TComboData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // A new height from outside is taken as the room for the list, while the box keeps its
      // field's height: asking for 200 with a field of 21 stores 200 and leaves the window at 21.
      if (wp && TypeOf(h) != CBS_SIMPLE && !(wp->flags & SWP_NOSIZE) && wp->cy != FieldHeight(c)) {
        c->DropHeight = wp->cy;
        wp->cy = FieldHeight(c);
      }
      break;
    }
    case WM_SIZE:
      Layout(h, c);
      break;
    case WM_ENABLE:
      // A part that had the focus loses it, which the parent hears of.
      if (c->Edit && (EnableWindow(c->Edit, BOOL(wParam)), !Alive(h))) return 0;
      if (c->List && TypeOf(h) == CBS_SIMPLE && (EnableWindow(c->List, BOOL(wParam)), !Alive(h))) return 0;
      // Disabling closes an open list as a cancel.
      if (!wParam && !CloseDrop(h, c, false)) return 0;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_SETREDRAW:
      if (c->List) SendMessageA(c->List, WM_SETREDRAW, wParam, 0);
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->Dropped ? DLGC_WANTALLKEYS : 0);
    case WM_COMMAND:
      return OnCommand(h, c, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      // The parts ask the box for their colours, and it passes the question on to the window that
      // receives its notifications.
      if (HWND target = NotifyTarget(h)) return SendMessageA(target, msg, wParam, lParam);
      break;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (c->Edit) {
        SetEditText(h, c, text ? text : "");
        // The box's own window text is set along with the edit's.
        DefWindowProcA(h, msg, wParam, lParam);
        return TRUE;
      }
      // Without an edit, setting the text means choosing the item that matches it whole. Empty
      // text or no match clears the selection and answers CB_ERR.
      const LRESULT i = (text && *text && HasStrings(h))
                            ? SendMessageA(c->List, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text))
                            : LB_ERR;
      SendMessageA(c->List, LB_SETCURSEL, WPARAM(i), 0);
      UpdateText(h, c);
      return i >= 0 ? TRUE : CB_ERR;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (c->Edit) return SendMessageA(c->Edit, msg, wParam, lParam);
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Focus, the keyboard and the mouse.
std::optional<LRESULT> InputMessage(HWND h, TComboData* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFOCUS:
      // The edit takes the focus over, and its EN_SETFOCUS then brings the news to GotFocus.
      if (c->Edit)
        SetFocus(c->Edit);
      else
        (void)GotFocus(h, c);
      return 0;
    case WM_KILLFOCUS:
      // With an edit the focus only passes through the box, and a real loss is reported by
      // EN_KILLFOCUS.
      if (!c->Edit) (void)LostFocus(h, c, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (BoxKey(h, c, msg, wParam)) return 0;
      break;
    case WM_CHAR:
      if (!c->Edit && wParam >= ' ' && wParam <= 0xFF) TypeAhead(h, c, char(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (TypeOf(h) == CBS_SIMPLE) return 0;
      HWND target = c->Edit ? c->Edit : h;
      if (GetFocus() != target) SetFocus(target);
      // Moving the focus tells other windows, any of which may destroy the box.
      if (!Alive(h)) return 0;
      // Without an edit the whole box opens the list; with one only the button does, and a click
      // elsewhere just moves the focus.
      if (!c->Edit || RectHas(ButtonRect(h), p)) (void)ToggleDrop(h, c);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!c->Dropped && TypeOf(h) != CBS_SIMPLE) {
        // The high word is signed: 0xFF88 is -120, a turn towards the user, which goes to the next
        // item. The selection moves one item however large the turn.
        const int delta = int(int16_t(HIWORD(wParam)));
        const int sel = CurSel(c);
        (void)SelectItem(h, c, sel < 0 ? 0 : sel + (delta > 0 ? -1 : 1), true);
      }
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// The list: its items, their data and the selection, passed on to the list window.
std::optional<LRESULT> ListMessage(HWND h, TComboData* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_ADDSTRING: return SendMessageA(c->List, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return SendMessageA(c->List, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      // Compared before the deletion, which changes the list's selection and indexes.
      const bool wasSel = int(intptr_t(wParam)) == CurSel(c);
      // The parent hears of an owner-drawn item going.
      const LRESULT r = SendMessageA(c->List, LB_DELETESTRING, wParam, lParam);
      // Only a box without an edit refreshes its text; an edit keeps what it shows.
      if (wasSel && Alive(h) && !c->Edit) UpdateText(h, c);
      return r;
    }
    case CB_GETCOUNT: return Count(c);
    case CB_GETCURSEL: return CurSel(c);
    case CB_GETLBTEXT: return SendMessageA(c->List, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessageA(c->List, LB_GETTEXTLEN, wParam, lParam);
    case CB_RESETCONTENT:
      SendMessageA(c->List, LB_RESETCONTENT, 0, 0);
      if (!Alive(h)) return CB_OKAY;
      if (c->Edit) SetEditText(h, c, std::string());
      else UpdateText(h, c);
      return CB_OKAY;
    case CB_FINDSTRING: return SendMessageA(c->List, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessageA(c->List, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return SendMessageA(c->List, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return SendMessageA(c->List, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return SendMessageA(c->List, LB_GETTOPINDEX, wParam, lParam);
    case CB_SETTOPINDEX: return SendMessageA(c->List, LB_SETTOPINDEX, wParam, lParam);
    case CB_GETHORIZONTALEXTENT: return SendMessageA(c->List, LB_GETHORIZONTALEXTENT, wParam, lParam);
    case CB_SETHORIZONTALEXTENT: return SendMessageA(c->List, LB_SETHORIZONTALEXTENT, wParam, lParam);
    case CB_INITSTORAGE: return SendMessageA(c->List, LB_INITSTORAGE, wParam, lParam);
    case CB_GETLOCALE: return SendMessageA(c->List, LB_GETLOCALE, wParam, lParam);
    case CB_SETLOCALE: return SendMessageA(c->List, LB_SETLOCALE, wParam, lParam);
    case CB_SETCURSEL: {
      const int i = int(intptr_t(wParam));
      const LRESULT r = SendMessageA(c->List, LB_SETCURSEL, wParam, 0);
      if (c->Edit) {
        // Clearing the selection must empty the edit here, because UpdateText leaves the edit
        // alone when nothing is selected.
        if (i < 0) SetEditText(h, c, std::string());
        else UpdateText(h, c);
      } else {
        UpdateText(h, c);
      }
      // A selection set by the program while the list is open becomes the new starting point, so
      // closing does not report it as the user's change.
      if (c->Dropped) c->SelAtDrop = CurSel(c);
      return r >= 0 ? r : CB_ERR;
    }
    case CB_SELECTSTRING: {
      // The search starts after the item in wParam. A hit goes through the CB_SETCURSEL case, so
      // text and SelAtDrop are kept in step; a miss changes nothing.
      const LRESULT i = SendMessageA(c->List, LB_FINDSTRING, wParam, lParam);
      if (i < 0) return CB_ERR;
      return ListMessage(h, c, CB_SETCURSEL, WPARAM(i), 0);
    }
    default:
      break;
  }
  return std::nullopt;
}

// The drop-down list: showing it, its size and how it opens.
std::optional<LRESULT> DropMessage(HWND h, TComboData* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_SHOWDROPDOWN:
      (void)(wParam ? ShowDrop(h, c) : CloseDrop(h, c, true));
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->Dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r;
      GetWindowRect(c->Dropped ? c->List : h, &r);
      // For a closed box the rectangle covers the field and the room asked for the list: a top of
      // 50 and a DropHeight of 121 give a bottom of 171.
      if (!c->Dropped) r.bottom = r.top + std::max(c->DropHeight, FieldHeight(c));
      *reinterpret_cast<RECT*>(lParam) = r;
      return CB_OKAY;
    }
    case CB_SETEXTENDEDUI:
      c->ExtendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return c->ExtendedUI;
    case CB_SETDROPPEDWIDTH:
      c->DroppedWidth = std::clamp(int(wParam), 0, 0x7FFF);
      return c->DroppedWidth;
    case CB_GETDROPPEDWIDTH: {
      RECT r;
      GetWindowRect(h, &r);
      // The width the list would really get, as in ShowDrop: never narrower than the box.
      return std::max<LRESULT>(r.right - r.left, c->DroppedWidth);
    }
    case CB_SETMINVISIBLE:
      if (int(intptr_t(wParam)) <= 0) return FALSE;
      c->MinVisible = std::min(int(wParam), 0x7FFF);
      return TRUE;
    case CB_GETMINVISIBLE:
      return c->MinVisible;
    default:
      break;
  }
  return std::nullopt;
}

// The field: item heights, the edit's text limit and selection, and the parts of the box.
std::optional<LRESULT> FieldMessage(HWND h, TComboData* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_SETITEMHEIGHT:
      // An index of -1 means the field and any other value goes to the list. A field height
      // outside 1 to 255 is refused and changes nothing.
      if (int(intptr_t(wParam)) == -1) {
        const int height = int(lParam);
        if (height <= 0 || height > 255) return CB_ERR;
        c->FieldItemHeight = height;
        if (FitHeight(h, c)) Layout(h, c);
        return CB_OKAY;
      }
      return SendMessageA(c->List, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if (int(intptr_t(wParam)) == -1) return c->FieldItemHeight;
      return SendMessageA(c->List, LB_GETITEMHEIGHT, wParam, 0);
    case CB_LIMITTEXT:
      if (!c->Edit) return CB_ERR;
      SendMessageA(c->Edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!c->Edit) return CB_ERR;
      return SendMessageA(c->Edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!c->Edit) return CB_ERR;
      // Start and end are packed in the low and high words and widened with their sign, so an end
      // of 0xFFFF becomes -1, which means up to the end of the text.
      SendMessageA(c->Edit, EM_SETSEL, WPARAM(intptr_t(int16_t(LOWORD(uintptr_t(lParam))))),
                   LPARAM(int16_t(HIWORD(uintptr_t(lParam)))));
      return TRUE;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
      if (!info) return FALSE;
      info->rcItem = FieldRect(h, c);
      info->rcButton = TypeOf(h) == CBS_SIMPLE ? RECT{} : ButtonRect(h);
      info->stateButton = TypeOf(h) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE
                                                   : (c->Dropped ? STATE_SYSTEM_COMBO_PRESSED : 0);
      info->hwndCombo = h;
      // Without an edit the box itself is reported as the item window.
      info->hwndItem = c->Edit ? c->Edit : h;
      info->hwndList = c->List;
      return TRUE;
    }
    default:
      break;
  }
  return std::nullopt;
}

LRESULT ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TComboData* c = ControlData<TComboData>(h);
  // WM_NCCREATE is the first message that gets data. Those before it, and those after WM_NCDESTROY
  // has freed it, take the default path.
  if (!c) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    c = CreateControlData<TComboData>(h);
    // The scroll bar belongs to the list; left on the combo box it would
    // take a strip beside the button that nothing paints.
    const DWORD style = StyleOf(h);
    if (style & (WS_VSCROLL | WS_HSCROLL)) SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR(style & ~(WS_VSCROLL | WS_HSCROLL)));
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, c, &Paint, &FontChanged)) return *r;
  // An empty answer passes the message on; the first value ends the loop. That end matters when a
  // handler has freed c, as WM_NCDESTROY does, since no later handler may see it.
  for (auto handler : {&WindowMessage, &InputMessage, &ListMessage, &DropMessage, &FieldMessage})
    if (const auto r = handler(h, c, msg, wParam, lParam)) return *r;
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {

void RegisterComboBoxClasses() {
  RegisterControlClass(WC_COMBOBOX, &ComboProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, -1);
}

// Lets code that holds only the window close the list. It does nothing if the handle is null or
// the list is already closed, so a second call is harmless.
void ComboListDone(HWND combo, bool accept, POINT) {
  TComboData* c = combo ? ControlData<TComboData>(combo) : nullptr;
  if (!c || !c->Dropped) return;
  (void)CloseDrop(combo, c, accept);
}

}  // namespace detail

// A null info comes back as FALSE from the message's handler.
BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
  return BOOL(SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, LPARAM(info)));
}

}  // namespace win
