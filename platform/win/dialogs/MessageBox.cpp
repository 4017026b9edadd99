// MessageBox.
#include "platform/win/dialogs/MessageBox.h"

#include <algorithm>
#include <vector>

#include "platform/win/controls/Button.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/controls/Static.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/user/SystemMetrics.h"

namespace win {
namespace {

using namespace detail;

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kIconId = 20;

// Id serves both as the button's control ID and as the box's answer, since BoxProc ends the dialog
// with it.
struct TButtonSpec {
  int Id;
  const char* Caption;
};

// Buttons come back in display order, left to right, and the default-button flag indexes into this
// order. An unlisted type value falls back to a lone OK, so the result has at least one entry,
// which BoxProc relies on when it picks the default.
std::vector<TButtonSpec> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}};
    default: return {{IDOK, "OK"}};
  }
}

LPCSTR IconFor(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

struct TBoxState {
  UINT Type = 0;
  std::vector<TButtonSpec> Buttons;
  LPCSTR Icon = nullptr;
};

bool HasButton(const TBoxState* s, int id) {
  return std::any_of(s->Buttons.begin(), s->Buttons.end(), [id](const TButtonSpec& b) { return b.Id == id; });
}

// The box's state arrives through lParam of WM_INITDIALOG and is kept in DWLP_USER for later
// messages. It lives on MessageBoxA's stack, which outlasts the modal dialog.
INT_PTR BoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<TBoxState*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(h, DWLP_USER, lParam);
      s = reinterpret_cast<TBoxState*>(lParam);
      if (s->Icon)
        SendDlgItemMessageA(h, kIconId, STM_SETICON, WPARAM(LoadIconA(nullptr, s->Icon)), 0);
      // The flag's third hex digit is a zero-based button index, clamped to the last button:
      // MB_DEFBUTTON3 (0x200) gives 2, which on a Yes/No box becomes 1, the No button.
      const int def = std::min<int>(int((s->Type & MB_DEFMASK) >> 8), int(s->Buttons.size()) - 1);
      const int defId = s->Buttons[size_t(def)].Id;
      SendMessageA(h, DM_SETDEFID, WPARAM(defId), 0);
      SendMessageA(h, WM_NEXTDLGCTL, WPARAM(GetDlgItem(h, defId)), TRUE);
      // FALSE tells the dialog manager that the focus has already been set; TRUE would let it move
      // the focus to the first tab stop instead of the default button.
      return FALSE;
    }
    case WM_COMMAND: {
      // Commands that come before WM_INITDIALOG has stored the state are left unhandled.
      if (!s) return FALSE;
      int id = LOWORD(wParam);
      if (id == IDHELP) {
        // Help goes to the owner, which may show something; the box stays.
        if (HWND owner = GetWindow(h, GW_OWNER)) SendMessageA(owner, WM_COMMAND, MAKEWPARAM(IDHELP, 0), LPARAM(h));
        return TRUE;
      }
      // Escape and the close box mean Cancel, or OK when that is all there is.
      if (id == IDCANCEL && !HasButton(s, IDCANCEL)) {
        if (s->Buttons.size() == 1 && s->Buttons[0].Id == IDOK) id = IDOK;
        else return TRUE;
      }
      // An ID without a button in this box is swallowed, so stray commands cannot become the
      // answer.
      if (HasButton(s, id)) EndDialog(h, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// Lays out the box from the measured text, runs it as a modal dialog with BoxProc and returns the
// chosen button's ID, or 0 when the dialog could not be run.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  TBoxState state;
  state.Type = type;
  state.Buttons = ButtonsFor(type);
  if (type & MB_HELP) state.Buttons.push_back({IDHELP, "Help"});
  state.Icon = IconFor(type);
  const std::string message = text ? text : "";

  // Measure the text in the dialog font, wrapping at about 60% of the screen.
  HFONT font = DefaultControlFont();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const int maxWidth = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 3 / 5);
  RECT tr{0, 0, maxWidth, 0};
  // The flags must agree with the static control's style below: DT_NOPREFIX pairs with
  // SS_NOPREFIX, so an '&' in the message is measured and shown as an ordinary character.
  DrawText(dc, message.c_str(), int(message.size()), &tr,
           DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | ((type & MB_RIGHT) ? DT_RIGHT : 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  const int iconSide = state.Icon ? GetSystemMetrics(SM_CXICON) : 0;
  const int textLeft = kMargin + (iconSide ? iconSide + kMargin : 0);
  // The row is as tall as the taller of text and icon, so the buttons clear both.
  const int textHeight = std::max<int>(tr.bottom, iconSide ? iconSide : 0);
  const int buttonsWidth = int(state.Buttons.size()) * kButtonWidth + (int(state.Buttons.size()) - 1) * kButtonGap;
  // Three buttons take 3 * 75 + 2 * 6 = 237, so such a box is at least 261 wide however short its
  // text.
  const int width = std::max(textLeft + int(tr.right) + kMargin, buttonsWidth + 2 * kMargin);
  const int buttonsTop = kMargin + textHeight + kMargin + 4;

  TDialogTemplate t;
  t.Caption = caption ? caption : "Error";
  t.Style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
  // Without a way to cancel, the box has no close box either.
  if (HasButton(&state, IDCANCEL) || (state.Buttons.size() == 1 && state.Buttons[0].Id == IDOK))
    t.Style |= WS_SYSMENU;
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) t.ExStyle |= WS_EX_TOPMOST;
  t.ClientWidth = width;
  t.ClientHeight = buttonsTop + kButtonHeight + kMargin;
  t.Font = font;
  if (state.Icon) t.Items.push_back({WC_STATIC, "", kIconId, SS_ICON, 0, {kMargin, kMargin, kMargin + iconSide, kMargin + iconSide}});
  // Centres text shorter than the icon: 13 high beside a 32 high icon starts at 12 + 19 / 2 = 21.
  // Taller text starts at the margin.
  const int textTop = kMargin + (textHeight - int(tr.bottom)) / 2;
  t.Items.push_back({WC_STATIC, message, kMessageBoxTextId, SS_NOPREFIX | ((type & MB_RIGHT) ? SS_RIGHT : SS_LEFT), 0,
                     {textLeft, textTop, textLeft + int(tr.right) + 1, textTop + int(tr.bottom)}});
  int x = (width - buttonsWidth) / 2;
  bool first = true;
  for (const TButtonSpec& b : state.Buttons) {
    // Only the first button opens a group, so the whole row forms one group for the arrow keys.
    t.Items.push_back({WC_BUTTON, b.Caption, b.Id, BS_PUSHBUTTON | WS_TABSTOP | (first ? WS_GROUP : 0), 0,
                       {x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight}});
    x += kButtonWidth + kButtonGap;
    first = false;
  }

  // Without an owner, a task-modal box holds back the thread's other windows.
  std::vector<HWND> disabled;
  if (!owner && (type & MB_TASKMODAL)) {
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) {
      // Only windows that are enabled now are recorded, so one the program had already disabled
      // stays disabled after the box closes. This runs before the dialog exists, which keeps the
      // box itself out of the list.
      if (IsWindowVisible(w) && IsWindowEnabled(w)) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
      }
      return TRUE;
    }, LPARAM(&disabled));
    for (HWND w : disabled) EnableWindow(w, FALSE);
  }
  const INT_PTR r = DialogBoxIndirectParamA(nullptr, t, owner, &BoxProc, LPARAM(&state));
  // A window may have been destroyed while the box was up, hence the check before enabling it
  // again.
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  return int(r < 0 ? 0 : r);
}

}  // namespace win
