// The dialog manager: "#32770" windows, the default dialog procedure and
// keyboard navigation.
#include "platform/win/controls/DialogManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/win/controls/Button.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Input.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/controls/Static.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"

namespace win {

namespace {

using namespace detail;

// Runs dialogs as windows that keep a heap-allocated state in their extra bytes, just past the
// words a caller uses. A message goes to the caller's dialog procedure first and to the default
// handling when that answers zero. Creation makes the frame, then the children, then sends
// WM_INITDIALOG and shows the window; the modal form adds a message loop that runs until EndDialog
// marks the state. IsDialogMessageA turns keys into focus moves, clicks and WM_COMMAND. The state
// lives from WM_NCCREATE to WM_NCDESTROY, so after sending messages check that the window still
// exists before touching it.
constexpr int kStateOffset = DWLP_USER + int(sizeof(void*));

// Ended and Result are how EndDialog talks to the modal loop, which reads them after each message.
// The state belongs to the window and is freed in WM_NCDESTROY.
struct TDialogState {
  HFONT Font = nullptr;
  // Zero stands for no default button; Enter then falls back to IDOK.
  int DefId = 0;
  bool Ended = false;
  INT_PTR Result = 0;
  // May name a control that has since been destroyed, hidden or disabled, so RestoreFocus checks
  // it before use.
  HWND SavedFocus = nullptr;
  bool Modal = false;
  // Set while this dialog itself holds its owner disabled, and cleared on re-enabling so that it
  // happens once.
  HWND DisabledOwner = nullptr;
};

TDialogState* StateOf(HWND h) { return reinterpret_cast<TDialogState*>(GetWindowLongPtrA(h, kStateOffset)); }

bool IsDialog(HWND h) {
  char name[16];
  return h && GetClassNameA(h, name, sizeof name) && EqualsNoCase(name, WC_DIALOG);
}

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
DWORD ExStyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_EXSTYLE)); }

// Passing the key and message lets a control answer differently for each key. No window gives 0,
// which claims no keys and leaves them to the dialog.
LRESULT DlgCode(HWND h, WPARAM key = 0, MSG* msg = nullptr) {
  return h ? SendMessageA(h, WM_GETDLGCODE, key, LPARAM(msg)) : 0;
}

bool IsPushButton(HWND h) { return (DlgCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// The dialog's controls in tab order: z-order of its children, descending
// into control parents (WS_EX_CONTROLPARENT) that can take part.
void CollectControls(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // A container that is hidden, disabled or childless is listed as a single entry, and its
    // children, if it has them, stay out of the tab order.
    if ((ExStyleOf(c) & WS_EX_CONTROLPARENT) && IsWindowVisible(c) && IsWindowEnabled(c) && GetWindow(c, GW_CHILD))
      CollectControls(c, out);
    else
      out.push_back(c);
  }
}

bool CanTakeFocus(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

void DlgSetFocus(HWND control) {
  SetFocus(control);
  // Focus handlers may have moved the focus on, so the text is selected just when the focus really
  // landed here.
  if (GetFocus() == control && (DlgCode(control) & DLGC_HASSETSEL)) SendMessageA(control, EM_SETSEL, 0, -1);
}

HWND ButtonWithId(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  return (b && IsPushButton(b)) ? b : nullptr;
}

// The control's own code tells which look it has now, so a button already in the wanted look gets
// no message, and neither does a control that isn't a push button.
void SetDefaultLook(HWND button, bool isDefault) {
  if (!button) return;
  const LRESULT code = DlgCode(button);
  if (isDefault && (code & DLGC_UNDEFPUSHBUTTON))
    SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  else if (!isDefault && (code & DLGC_DEFPUSHBUTTON))
    SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

// The default look follows the focus onto push buttons, and returns to the
// dialog's default button when the focus goes elsewhere.
void MoveDefaultLook(HWND dialog, HWND newDefault) {
  // Other buttons lose the look before the new one gains it, so two never show it at once. A null
  // newDefault simply clears it.
  std::vector<HWND> controls;
  CollectControls(dialog, controls);
  for (HWND c : controls)
    if (c != newDefault && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) SetDefaultLook(c, false);
  SetDefaultLook(newDefault, true);
}

// The first match in tab order wins, and hidden or disabled controls are passed over. The typed
// character is upper-cased for the comparison with MnemonicOf. True means the key is used up, even
// when a label has no control to pass the focus to.
bool SelectMnemonic(HWND dialog, char ch) {
  char key = ch;
  CharUpperBuffA(&key, 1);
  std::vector<HWND> controls;
  CollectControls(dialog, controls);
  for (HWND c : controls) {
    if (!CanTakeFocus(c)) continue;
    const LRESULT code = DlgCode(c);
    char name[16];
    GetClassNameA(c, name, sizeof name);
    // With SS_NOPREFIX an ampersand is ordinary text, so it marks no mnemonic.
    if (EqualsNoCase(name, WC_STATIC) && (StyleOf(c) & SS_NOPREFIX)) continue;
    if (MnemonicOf(GetWindowTextString(c)) != key) continue;
    if (code & DLGC_STATIC) {
      // A label gives the focus to the control after it.
      if (HWND n = GetNextDlgTabItem(dialog, c, FALSE)) DlgSetFocus(n);
      return true;
    }
    if (code & DLGC_BUTTON) {
      // Check boxes and radio buttons take the focus before the click; a push button is clicked
      // without a focus change here.
      if (!IsPushButton(c)) DlgSetFocus(c);
      SendMessageA(c, BM_CLICK, 0, 0);
      return true;
    }
    DlgSetFocus(c);
    return true;
  }
  return false;
}

// A focused, enabled push button wins over the dialog's default button. If the default id has no
// control, the command is still sent with a null control handle, so a dialog without an OK button
// can react to Enter.
void PressEnter(HWND dialog, HWND focus, LRESULT code) {
  int id = 0;
  HWND target = nullptr;
  if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
    target = focus;
    id = GetDlgCtrlID(focus);
  } else {
    const LRESULT d = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    // DC_HASDEFID in the high word tells a real answer from none: a default id of 5 comes back as
    // 5 in the low word with that mark above it.
    id = HIWORD(uintptr_t(d)) == DC_HASDEFID ? LOWORD(uintptr_t(d)) : IDOK;
    target = GetDlgItem(dialog, id);
    // A disabled default button swallows the key.
    if (target && !IsWindowEnabled(target)) return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(target));
}

// The command goes out even when no IDCANCEL control exists; a disabled one blocks it.
void PressEscape(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
}

// Falls back to the first tab stop when the remembered control can no longer take the focus.
void RestoreFocus(HWND h, TDialogState* s) {
  HWND target = s->SavedFocus;
  if (!target || !IsWindow(target) || !IsChild(h, target) || !CanTakeFocus(target))
    target = GetNextDlgTabItem(h, nullptr, FALSE);
  if (target) DlgSetFocus(target);
}

LRESULT DefaultDialogHandling(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TDialogState* s = StateOf(h);
  switch (msg) {
    case WM_NCCREATE:
      // The dialog procedure is installed after the window is made, so the creation messages come
      // straight here and the state is ready before the first child exists.
      if (!s) {
        s = new TDialogState();
        SetWindowLongPtrA(h, kStateOffset, LONG_PTR(s));
      }
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_NCDESTROY:
      delete s;
      // Clearing the slot makes later lookups see null rather than the freed state.
      SetWindowLongPtrA(h, kStateOffset, 0);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Sent to the dialog itself, so its procedure can supply the brush; a null answer means the
      // button face colour.
      HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(h, WM_CTLCOLORDLG, wParam, LPARAM(h)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case WM_ACTIVATE:
      if (!s) break;
      // Losing activation records the focused control, and gaining it puts the focus back there.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(h, focus)) s->SavedFocus = focus;
      } else {
        RestoreFocus(h, s);
      }
      return 0;
    case WM_SETFOCUS:
      if (s) RestoreFocus(h, s);
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // Posted, not sent, so the command is handled after WM_CLOSE has returned.
      PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
      return 0;
    }
    case DM_GETDEFID:
      if (!s || !s->DefId) return 0;
      return LRESULT(MAKELONG(WORD(s->DefId), DC_HASDEFID));
    case DM_SETDEFID: {
      if (!s) return FALSE;
      const int old = s->DefId;
      s->DefId = int(wParam);
      HWND focus = GetFocus();
      // While a push button has the focus it keeps the default look.
      if (!(focus && IsChild(h, focus) && IsPushButton(focus))) {
        if (old != s->DefId) SetDefaultLook(ButtonWithId(h, old), false);
        SetDefaultLook(ButtonWithId(h, s->DefId), true);
      }
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero lParam makes wParam a window handle; otherwise wParam is a direction, nonzero
      // for the previous tab stop.
      HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(h, GetFocus(), wParam != 0);
      if (!target) return 0;
      // Remembered too, so a dialog not yet shown gets it when it shows.
      if (s) s->SavedFocus = target;
      DlgSetFocus(target);
      return 0;
    }
    case WM_GETFONT:
      return s ? LRESULT(s->Font) : 0;
    case WM_SETFONT:
      if (s) s->Font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_COMMAND:
    case WM_INITDIALOG:
      return 0;
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// In an area from 0 to 800, a width of 300 starts at 250, while a width of 1000 starts at -100;
// the caller pulls such an overhang back.
RECT CenteredIn(const RECT& outer, int w, int h) {
  const int x = outer.left + (outer.right - outer.left - w) / 2;
  const int y = outer.top + (outer.bottom - outer.top - h) / 2;
  return RECT{x, y, x + w, y + h};
}

}  // namespace

namespace detail {

// A push button gaining the focus takes the default look; any other focus change returns it to the
// button named by DefId. DefId itself stays as it is, so the dialog remembers its real default.
void NoteDialogFocus(HWND dialog, HWND newFocus) {
  if (!IsDialog(dialog)) return;
  if (newFocus && IsPushButton(newFocus)) {
    MoveDefaultLook(dialog, newFocus);
  } else if (TDialogState* s = StateOf(dialog)) {
    MoveDefaultLook(dialog, ButtonWithId(dialog, s->DefId));
  }
}

void RegisterDialogClass() {
  WNDCLASSEXA wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &DefDlgProcA;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_DIALOG;
  RegisterClassExA(&wc);
}

}  // namespace detail

LRESULT DefDlgProcA(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(h, DWLP_DLGPROC));
  if (proc) {
    // Reset before each call, so a procedure that answers TRUE without setting a result yields 0
    // and not a value left from an earlier message.
    SetWindowLongPtrA(h, DWLP_MSGRESULT, 0);
    const INT_PTR r = proc(h, msg, wParam, lParam);
    // The procedure may have destroyed the dialog, and then its window words and state must not be
    // read.
    if (!IsWindow(h)) return r;
    if (r) {
      switch (msg) {
        // For these messages the procedure's return value is itself the answer, such as a brush or
        // a comparison result; for others it just says "handled" and the answer is in
        // DWLP_MSGRESULT.
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_INITDIALOG:
          return r;
        default:
          return GetWindowLongPtrA(h, DWLP_MSGRESULT);
      }
    }
  }
  return DefaultDialogHandling(h, msg, wParam, lParam);
}

// The window is made hidden whatever the template says and is shown last, after children, font and
// WM_INITDIALOG are in place. Returns null when creation fails or when the dialog is destroyed
// along the way.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const TDialogTemplate& t, HWND owner, DLGPROC proc,
                                LPARAM param) {
  DWORD style = t.Style;
  if (!(style & WS_CHILD)) style |= WS_POPUP;
  DWORD exStyle = t.ExStyle | WS_EX_CONTROLPARENT;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // The template's place and sizes are the caller's: taken within the
  // platform's window limits first, so no sum below overflows.
  RECT r{0, 0, ClampWindowSize(t.ClientWidth), ClampWindowSize(t.ClientHeight)};
  // The frame grows the rectangle outwards, so left and top can turn negative and the size is
  // taken as a difference: a 200 pixel client with 3 pixel borders runs from -3 to 203, which
  // makes 206.
  AdjustWindowRectEx(&r, style & ~WS_VISIBLE, FALSE, exStyle);
  const int w = ClampWindowSize(r.right - r.left), ht = ClampWindowSize(r.bottom - r.top);
  const int x = ClampWindowPosition(t.X), y = ClampWindowPosition(t.Y);
  RECT place{x, y, x + w, y + ht};
  if ((style & DS_CENTER) && !(style & WS_CHILD)) {
    RECT outer;
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Without an owner that is visible and not minimized, the work area serves as the place to
    // centre in.
    if (!top || !IsWindowVisible(top) || IsIconic(top) || !GetWindowRect(top, &outer))
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &outer, 0);
    place = CenteredIn(outer, w, ht);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Left and top are corrected, right and bottom are not, so an oversized dialog keeps its upper
    // left corner in the work area.
    if (place.left < work.left) place = RectOffset(place, work.left - place.left, 0);
    if (place.top < work.top) place = RectOffset(place, 0, work.top - place.top);
  }
  HWND h = CreateWindowExA(exStyle, WC_DIALOG, t.Caption.c_str(), style & ~WS_VISIBLE, place.left, place.top, w,
                           ht, owner, nullptr, instance, nullptr);
  if (!h) return nullptr;
  TDialogState* s = StateOf(h);
  // Must be set before the loop, which hands this font to each child.
  s->Font = t.Font ? t.Font : DefaultControlFont();
  SetWindowLongPtrA(h, DWLP_DLGPROC, LONG_PTR(proc));
  for (const TDialogItem& item : t.Items) {
    const RECT b{ClampWindowPosition(item.Bounds.left), ClampWindowPosition(item.Bounds.top),
                 ClampWindowPosition(item.Bounds.right), ClampWindowPosition(item.Bounds.bottom)};
    HWND c = CreateWindowExA(item.ExStyle, item.ClassName.c_str(), item.Text.c_str(),
                             item.Style | WS_CHILD | WS_VISIBLE, b.left, b.top, b.right - b.left, b.bottom - b.top,
                             h, reinterpret_cast<HMENU>(intptr_t(item.Id)), instance, nullptr);
    // Creating a child can run code that destroys the dialog, so this test comes before the state
    // or the window is used again.
    if (!IsWindow(h)) return nullptr;
    if (!c) {
      // With DS_NOFAILCREATE a child that can't be made is left out; without it the whole dialog
      // is given up.
      if (style & DS_NOFAILCREATE) continue;
      DestroyWindow(h);
      return nullptr;
    }
    SendMessageA(c, WM_SETFONT, WPARAM(s->Font), FALSE);
    // The dialog hears of each child made (an owner-drawn one asks it to
    // measure), and may be destroyed meanwhile.
    if (!IsWindow(h)) return nullptr;
    // The first default push button in template order becomes the dialog's default; later ones
    // don't replace it.
    if (!s->DefId && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) s->DefId = item.Id;
  }
  HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
  const LRESULT focusIt = SendMessageA(h, WM_INITDIALOG, WPARAM(first), param);
  if (!IsWindow(h)) return nullptr;
  // A WM_NEXTDLGCTL sent during WM_INITDIALOG has already stored its target, and that choice wins
  // over the first tab stop.
  if (focusIt && first && !s->SavedFocus) s->SavedFocus = first;
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

// Returns -1 when the dialog can't be created, the EndDialog result when it was ended, and
// IDCANCEL when it was destroyed directly or the program is quitting.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const TDialogTemplate& t, HWND owner, DLGPROC proc,
                                LPARAM param) {
  TDialogTemplate hidden = t;
  // Kept hidden so that the owner is disabled before the dialog appears.
  hidden.Style &= ~WS_VISIBLE;
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  HWND h = CreateDialogIndirectParamA(instance, hidden, top ? top : owner, proc, param);
  if (!h) return -1;
  TDialogState* s = StateOf(h);
  s->Modal = true;
  // An owner already disabled, for instance by an outer modal dialog, isn't recorded, so ending
  // this one through EndDialog leaves it disabled.
  if (top && IsWindowEnabled(top)) {
    EnableWindow(top, FALSE);
    s->DisabledOwner = top;
  }
  bool quit = false;
  int quitCode = 0;
  // The procedure may call EndDialog as early as WM_INITDIALOG; such a dialog is never shown and
  // the loop below doesn't run.
  if (!s->Ended) ShowWindow(h, SW_SHOWNORMAL);
  // IsWindow comes first because the state is gone once the window is destroyed.
  while (IsWindow(h) && !StateOf(h)->Ended) {
    MSG m;
    // Zero means WM_QUIT, now taken off the queue. Its code is kept and posted again at the end so
    // that the outer message loop also stops.
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      quit = true;
      quitCode = int(m.wParam);
      break;
    }
    if (!IsDialogMessageA(h, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  INT_PTR result = IDCANCEL;
  if (IsWindow(h)) {
    s = StateOf(h);
    if (s->Ended) result = s->Result;
    // EndDialog has usually done this already; it is still needed when the dialog ended before the
    // loop or when the loop stopped on WM_QUIT.
    if (s->DisabledOwner) {
      EnableWindow(s->DisabledOwner, TRUE);
      s->DisabledOwner = nullptr;
    }
    // The owner is enabled and activated before the dialog goes, so that activation doesn't pass
    // to some other window.
    if (top && GetActiveWindow() == h) SetActiveWindow(top);
    DestroyWindow(h);
  } else if (top) {
    EnableWindow(top, TRUE);
  }
  if (quit) PostQuitMessage(quitCode);
  return result;
}

// Doesn't destroy the window: a modal dialog's loop does that once it sees Ended. For a modeless
// dialog just the result and the mark are stored, and the window stays visible.
BOOL EndDialog(HWND h, INT_PTR result) {
  TDialogState* s = IsDialog(h) ? StateOf(h) : nullptr;
  if (!s) return FALSE;
  s->Ended = true;
  s->Result = result;
  if (s->Modal) {
    if (s->DisabledOwner) {
      // Enabled before the dialog is hidden, since a disabled window can't take over the
      // activation.
      EnableWindow(s->DisabledOwner, TRUE);
      s->DisabledOwner = nullptr;
    }
    ShowWindow(h, SW_HIDE);
    // Wakes the dialog's loop if it waits.
    PostMessageA(h, WM_NULL, 0, 0);
  }
  return TRUE;
}

// TRUE means the message is finished, including its translation and dispatch, so the caller must
// not dispatch it again. FALSE means it belongs to neither the dialog nor its children.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND focus = GetFocus();
  // Focus outside the dialog counts as none, so Tab then starts from the first or last tab stop.
  if (focus && focus != dialog && !IsChild(dialog, focus)) focus = nullptr;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (msg->message) {
    case WM_KEYDOWN: {
      const LRESULT code = DlgCode(focus, msg->wParam, msg);
      if (code & DLGC_WANTALLKEYS) break;
      switch (msg->wParam) {
        case VK_TAB: {
          // Leaves the inner switch; the key then reaches the dispatch at the end and goes to the
          // control that asked for it.
          if (code & DLGC_WANTTAB) break;
          if (HWND n = GetNextDlgTabItem(dialog, focus, shift)) DlgSetFocus(n);
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND n = focus ? GetNextDlgGroupItem(dialog, focus, back) : nullptr;
          if (n && n != focus) {
            DlgSetFocus(n);
            // Moving onto a radio button with an arrow key also clicks it, so the choice follows
            // the focus.
            if ((DlgCode(n) & DLGC_RADIOBUTTON)) SendMessageA(n, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN:
          PressEnter(dialog, focus, code);
          return TRUE;
        case VK_ESCAPE:
          PressEscape(dialog);
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      const LRESULT code = DlgCode(focus, msg->wParam, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
      // These characters stop here unless the control asked for characters, so they don't reach it
      // as text.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      // A plain letter works as a mnemonic when the focused control takes no characters; with Alt,
      // below, it is tried without asking the control.
      if (msg->wParam > ' ' && SelectMnemonic(dialog, char(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (SelectMnemonic(dialog, char(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

// Searches direct children and doesn't descend into containers as CollectControls does. With
// duplicate ids the first in z-order is found.
HWND GetDlgItem(HWND dialog, int id) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (int(GetWindowLongPtrA(c, GWLP_ID)) == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND control) { return control ? int(GetWindowLongPtrA(control, GWLP_ID)) : 0; }

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // A missing control leaves the caller an empty string, not stale buffer contents.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextA(c, buffer, size));
}

// The same bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295" when not.
// Both extremes fit the 16 bytes.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", int(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

// Spaces around the number are accepted, other trailing text is not: " 42 " gives 42, while "12x"
// and an empty field give 0. As 0 is also a valid value, *translated is what tells failure apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  const std::string text = GetWindowTextString(c);
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || errno) return 0;
  while (*end == ' ') ++end;
  if (*end) return 0;
  // Parsing in 64 bits lets both 32-bit ranges be checked afterwards; "-1" passes as signed and
  // fails as unsigned.
  if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) return 0;
  if (translated) *translated = TRUE;
  return UINT(v);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  CollectControls(dialog, all);
  std::vector<HWND> stops;
  for (HWND c : all)
    if ((StyleOf(c) & WS_TABSTOP) && CanTakeFocus(c)) stops.push_back(c);
  if (stops.empty()) return nullptr;
  // Where the control stands in the full order, so a control without a
  // tab stop still finds its neighbours.
  auto pos = std::find(all.begin(), all.end(), control);
  if (!control || pos == all.end()) return previous ? stops.back() : stops.front();
  const size_t index = size_t(pos - all.begin());
  const size_t n = all.size();
  for (size_t step = 1; step <= n; ++step) {
    // Adding n keeps the unsigned index from going below zero: of 4 controls, one step back from 0
    // gives (0 + 4 - 1) % 4 = 3. The last step returns to the control itself.
    const size_t i = previous ? (index + n - step) % n : (index + step) % n;
    HWND c = all[i];
    if ((StyleOf(c) & WS_TABSTOP) && CanTakeFocus(c)) return c;
  }
  return control;
}

// A group runs from the nearest WS_GROUP sibling at or before the control up to the next one. With
// the style on siblings 1 and 4, control 2 has the group 1 to 3, and going forward from 3 wraps to
// 1. When no other member can take the focus, the control itself comes back, which
// IsDialogMessageA treats as no move.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!control) return nullptr;
  HWND parent = GetParent(control);
  if (!parent || (parent != dialog && !IsChild(dialog, parent))) return nullptr;
  std::vector<HWND> siblings;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
  auto pos = std::find(siblings.begin(), siblings.end(), control);
  if (pos == siblings.end()) return nullptr;
  size_t first = size_t(pos - siblings.begin());
  while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
  size_t last = size_t(pos - siblings.begin()) + 1;
  while (last < siblings.size() && !(StyleOf(siblings[last]) & WS_GROUP)) ++last;
  const size_t n = last - first;
  const size_t index = size_t(pos - siblings.begin()) - first;
  for (size_t step = 1; step < n; ++step) {
    const size_t i = first + (previous ? (index + n - step) % n : (index + step) % n);
    if (CanTakeFocus(siblings[i])) return siblings[i];
  }
  return control;
}

}  // namespace win
