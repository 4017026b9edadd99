/*
 * Turns display events into window messages and keeps the focus, activation, capture, key and
 * tracking state they depend on. TakeInputMessage draws events until one yields a message: pointer
 * events go to the capture window or the window hit, keys to the focus or a fallback. gAsyncState
 * moves on as events are drawn, while gKeyState waits until NoteKeyMessage is given the message.
 * Sent messages run handlers that may destroy windows or move the focus, so much of the code looks
 * handles up again or tests Destroyed after a send.
 */
#include "platform/win/user/Input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/display/Display.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Beep.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/MenusInternal.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

// GUI-thread state of input.
HWND gActive = nullptr;
HWND gFocus = nullptr;
HWND gCapture = nullptr;
bool gAppActive = false;
bool gSwapButtons = false;

// In both tables bit 0x80 means the key is down, and bit 0x01 is a toggle that flips on each fresh
// press.
BYTE gKeyState[256] = {};    // as of the messages retrieved
BYTE gAsyncState[256] = {};  // as input arrives

// Whether the window is, or lies in, a document window of a
// multiple-document frame.
bool InMDIChild(const TWnd* w) {
  for (; w && w->IsChild(); w = w->Parent)
    if (w->ExStyle & WS_EX_MDICHILD) return true;
  return false;
}

// The last press that could begin a double click. Valid is cleared once a double click is made of
// it, so a third quick press starts a new pair.
struct TLastClick {
  HWND Hwnd = nullptr;
  UINT Message = 0;
  DWORD Time = 0;
  POINT Pt;
  bool Valid = false;
} gLastClick;

// The single tracking request in force, filled by TrackMouseEvent; a null Hwnd means there is
// none. HoverStart and HoverPt restart whenever the pointer strays too far from HoverPt.
struct TTracking {
  HWND Hwnd = nullptr;
  DWORD Flags = 0;       // TME_LEAVE / TME_HOVER / TME_NONCLIENT
  DWORD HoverTime = 400;
  uint64_t HoverStart = 0;
  POINT HoverPt;
} gTrack;

// Where the pointer was last seen, to tell leaving.
HWND gUnderHwnd = nullptr;
bool gUnderClient = false;

uint64_t Now() { return display::Current().NowMs(); }

bool Down(const BYTE* state, int vk) { return (state[vk & 0xFF] & 0x80) != 0; }

// Builds the MK_ flags from either key table: gAsyncState for new mouse messages, gKeyState for a
// posted hover.
WPARAM MouseKeys(const BYTE* state) {
  WPARAM k = 0;
  if (Down(state, VK_LBUTTON)) k |= MK_LBUTTON;
  if (Down(state, VK_RBUTTON)) k |= MK_RBUTTON;
  if (Down(state, VK_MBUTTON)) k |= MK_MBUTTON;
  if (Down(state, VK_SHIFT)) k |= MK_SHIFT;
  if (Down(state, VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// A repeated press of a key already down leaves the toggle alone. From 0x00, press, release,
// press, release gives 0x81, 0x01, 0x80, 0x00.
void SetKey(BYTE* state, int vk, bool down) {
  if (down) {
    if (!(state[vk] & 0x80)) state[vk] ^= 0x01;  // toggles on each press
    state[vk] |= 0x80;
  } else {
    state[vk] &= BYTE(~0x80);
  }
}

// The generic Shift/Control/Alt keys follow their left and right keys.
void SetKeyWithGeneric(BYTE* state, int vk, bool down) {
  SetKey(state, vk, down);
  auto generic = [&](int g, int l, int r) {
    if (vk == l || vk == r) {
      // The generic key stays down while either side is held: releasing left Shift with right
      // Shift still down leaves VK_SHIFT down.
      const bool any = Down(state, l) || Down(state, r);
      SetKey(state, g, any);
    } else if (vk == g) {
      // An event that names only the generic key is booked on the left key as well.
      SetKey(state, l, down);
    }
  };
  generic(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  generic(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  generic(VK_MENU, VK_LMENU, VK_RMENU);
}

// Swapping happens here, before the key tables and messages are touched, so everything after it
// sees the logical button.
int ButtonVk(display::TMouseButton b) {
  switch (b) {
    case display::mbLeft: return gSwapButtons ? VK_RBUTTON : VK_LBUTTON;
    case display::mbRight: return gSwapButtons ? VK_LBUTTON : VK_RBUTTON;
    case display::mbMiddle: return VK_MBUTTON;
    case display::mbX1: return VK_XBUTTON1;
    default: return VK_XBUTTON2;
  }
}

UINT ButtonDownMsg(int vk) {
  return vk == VK_LBUTTON ? WM_LBUTTONDOWN : vk == VK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}

// Client message -> non-client message.
UINT ToNonClient(UINT msg) { return msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE; }

uint8_t ScanCodeOf(uint8_t vk) { return uint8_t(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)); }

// Windows-1252 for a code point; '?' where it has none.
BYTE CodePage1252(uint32_t cp) {
  char c = '?';
  return rtl::CodePointToAnsiChar(char32_t(cp), c) ? BYTE(c) : BYTE('?');
}

// As the system does, the focus has moved by the time the window losing it
// hears of it: GetFocus answers the new window during WM_KILLFOCUS.
void SetFocusRaw(TWnd* w) {
  TWnd* old = FromHandle(gFocus);
  // If gFocus holds a handle that no longer finds a window, old is null although gFocus isn't.
  // Clearing the focus must then go on, to reset gFocus.
  if (old == w && (w || !gFocus)) return;
  // A window already marked destroyed can't take the focus; the old one still loses it, to nobody.
  const HWND newHandle = (w && !w->Destroyed) ? w->Handle : nullptr;
  const HWND oldHandle = old ? old->Handle : nullptr;
  gFocus = newHandle;
  if (old) {
    Send(old, WM_KILLFOCUS, WPARAM(newHandle), 0);
    // A handler that moved the focus itself wins.
    if (gFocus != newHandle) return;
  }
  if (w && !w->Destroyed) Send(w, WM_SETFOCUS, WPARAM(oldHandle), 0);
}

void BroadcastActivateApp(bool active) {
  const DWORD thread = CurrentThread();
  // The handles are collected first, because a WM_ACTIVATEAPP handler may create or destroy
  // windows and so change the list being walked.
  std::vector<HWND> tops;
  for (TWnd* t : TopLevels())
    if (t->ThreadId == thread) tops.push_back(t->Handle);
  for (HWND h : tops) Send(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, active ? LPARAM(0) : LPARAM(0));
}

// Records what the pointer is over and ends a leave request once the pointer is over another
// window, or has crossed between the client and non-client parts of the same one.
void UpdateUnder(TWnd* under, bool client) {
  const HWND h = under ? under->Handle : nullptr;
  if (gTrack.Hwnd && (gTrack.Flags & TME_LEAVE)) {
    const bool wantClient = !(gTrack.Flags & TME_NONCLIENT);
    if (h != gTrack.Hwnd || client != wantClient) {
      // Posted rather than sent, so no handler runs in the middle of building a mouse message. The
      // whole request then goes, a pending hover included.
      PostInternal(gTrack.Hwnd, wantClient ? WM_MOUSELEAVE : WM_NCMOUSELEAVE, 0, 0);
      gTrack = TTracking();
    }
  }
  gUnderHwnd = h;
  gUnderClient = client;
}

void UpdateHover(POINT pt) {
  if (!gTrack.Hwnd || !(gTrack.Flags & TME_HOVER)) return;
  // The pointer may drift half the double-click size either way from HoverPt. Going further moves
  // HoverPt and starts the wait again.
  const int hw = GetSystemMetrics(SM_CXDOUBLECLK) / 2, hh = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (std::abs(pt.x - gTrack.HoverPt.x) > hw || std::abs(pt.y - gTrack.HoverPt.y) > hh) {
    gTrack.HoverPt = pt;
    gTrack.HoverStart = Now();
  }
}

// Builds the message for a pointer event; false if it is dropped.
bool MouseMessage(const display::TInputEvent& e, MSG& msg) {
  const POINT pt = e.Pos;
  int vk = 0;
  if (e.Kind == display::TInputKind::MouseDown || e.Kind == display::TInputKind::MouseUp) {
    vk = ButtonVk(e.Button);
    // Done before any test that can drop the event, so the asynchronous state follows the button
    // even when no window gets a message.
    SetKey(gAsyncState, vk, e.Kind == display::TInputKind::MouseDown);
  }

  if (e.Kind == display::TInputKind::MouseWheel) {
    // The wheel goes to the focus window, or else the active one, not to the window under the
    // pointer, and its position stays in screen coordinates.
    TWnd* target = FromHandle(gFocus);
    if (!target) target = FromHandle(gActive);
    if (!target) return false;
    msg.hwnd = target->Handle;
    msg.message = WM_MOUSEWHEEL;
    // The delta's low 16 bits go in the high word and keep the sign: -120 is stored as 0xFF88.
    msg.wParam = MAKEWPARAM(WORD(MouseKeys(gAsyncState)), WORD(int16_t(e.WheelDelta)));
    msg.lParam = MAKELPARAM(WORD(pt.x), WORD(pt.y));
    return true;
  }

  UINT clientMsg = WM_MOUSEMOVE;
  if (e.Kind == display::TInputKind::MouseDown) clientMsg = ButtonDownMsg(vk);
  // Each button's up message follows its down message by one: WM_LBUTTONDOWN is 0x0201 and
  // WM_LBUTTONUP is 0x0202.
  if (e.Kind == display::TInputKind::MouseUp) clientMsg = ButtonDownMsg(vk) + 1;

  TWnd* target = nullptr;
  // Stays HTCLIENT under capture, where the window hit is looked up separately in h2, so captured
  // input is treated as client input.
  LRESULT hit = HTCLIENT;
  TWnd* capture = FromHandle(gCapture);
  if (capture) {
    target = capture;
    // The capture window gets the message, but a tracked window must still learn that the pointer
    // left it, so the real window under the pointer is looked up.
    if (gTrack.Hwnd) {
      LRESULT h2 = HTNOWHERE;
      TWnd* under = HitTestPoint(pt, &h2);
      UpdateUnder(under, h2 == HTCLIENT);
    }
  } else {
    target = HitTestPoint(pt, &hit);
    UpdateUnder(target, hit == HTCLIENT);
  }
  UpdateHover(pt);
  if (!target) return false;
  const HWND hwnd = target->Handle;

  if (!capture && clientMsg != WM_LBUTTONUP && clientMsg != WM_RBUTTONUP && clientMsg != WM_MBUTTONUP) {
    // Moves and presses without capture let the window choose its cursor first. The handler may
    // destroy the window, so the handle is looked up again before target is used.
    Send(target, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(WORD(int16_t(hit)), WORD(clientMsg)));
    target = FromHandle(hwnd);
    if (!target) return false;
  }
  // Without capture, a window that is disabled, or has a disabled window above it in its chain,
  // gets no mouse input; capture skips that test.
  if (hit == HTERROR || (!capture && !IsEnabledChain(target))) return false;

  // A press in an inactive window activates it first, unless it says no;
  // so does one in a document window of a multiple-document frame, which
  // its client activates.
  if (e.Kind == display::TInputKind::MouseDown && !capture) {
    TWnd* top = TopLevelOf(target);
    // Compared before WM_MOUSEACTIVATE is sent, so the decision to activate rests on the state at
    // the time of the press.
    const bool inactive = top && FromHandle(gActive) != top;
    if (top && (inactive || InMDIChild(target)) && top->ThreadId == CurrentThread()) {
      const LRESULT ma = Send(target, WM_MOUSEACTIVATE, WPARAM(top->Handle),
                              MAKELPARAM(WORD(int16_t(hit)), WORD(clientMsg)));
      if (FromHandle(hwnd) == nullptr) return false;
      // An answer of 0 counts as MA_ACTIVATE. A document window inside a frame that is already
      // active is asked too, but the frame isn't activated again.
      if (inactive && (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) &&
          !(top->ExStyle & WS_EX_NOACTIVATE) && !top->Destroyed)
        Activate(top, true);
      // The two "eat" answers drop the press itself, whether or not the window was activated just
      // before.
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
      target = FromHandle(hwnd);
      if (!target) return false;
    }
  }

  const bool client = capture || hit == HTCLIENT;
  UINT m = client ? clientMsg : ToNonClient(clientMsg);
  if (e.Kind == display::TInputKind::MouseDown) {
    // Client presses become double clicks only for classes with CS_DBLCLKS; non-client presses
    // need no class style.
    const bool wantsDouble = !client || (target->Class->Style & CS_DBLCLKS);
    const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // The second press must match in window, message, time and place. As the message is compared,
    // a left press followed by a right press never pairs, nor does a client press with a caption
    // press.
    if (gLastClick.Valid && gLastClick.Hwnd == hwnd && gLastClick.Message == m &&
        e.Time - gLastClick.Time <= GetDoubleClickTime() && std::abs(pt.x - gLastClick.Pt.x) <= dx &&
        std::abs(pt.y - gLastClick.Pt.y) <= dy && wantsDouble) {
      m += 2;  // WM_xBUTTONDBLCLK follows WM_xBUTTONDOWN by two
      gLastClick.Valid = false;
    } else {
      gLastClick.Valid = true;
      gLastClick.Hwnd = hwnd;
      gLastClick.Message = m;
      gLastClick.Time = e.Time;
      gLastClick.Pt = pt;
    }
  }
  msg.hwnd = hwnd;
  msg.message = m;
  if (client) {
    const POINT o = ClientOrigin(target);
    msg.wParam = MouseKeys(gAsyncState);
    // Client coordinates may be negative under capture. With the pointer at x 100 and the client
    // origin at 105, the low word holds -5 as 0xFFFB, so readers must sign-extend it.
    msg.lParam = MAKELPARAM(WORD(pt.x - o.x), WORD(pt.y - o.y));
  } else {
    // Non-client messages carry the hit-test code instead of the key flags, and screen
    // coordinates.
    msg.wParam = WPARAM(hit);
    msg.lParam = MAKELPARAM(WORD(pt.x), WORD(pt.y));
  }
  return true;
}

// The characters a backend's keyboard layout made of recent key presses,
// for TranslateMessage; a few suffice, as a retrieved key is translated soon.
struct TLayoutChar {
  // Vk, LParam and Time together identify the key message a character belongs to; LayoutCharOf
  // compares all three.
  WPARAM Vk = 0;
  LPARAM LParam = 0;
  DWORD Time = 0;
  BYTE Char = 0;
  bool Valid = false;
};
// A ring: gLayoutNext is the slot written next, so the seventeenth entry overwrites the first.
TLayoutChar gLayoutChars[16];
size_t gLayoutNext = 0;

bool KeyMessage(const display::TInputEvent& e, MSG& msg) {
  const bool down = e.Kind == display::TInputKind::KeyDown;
  const int vk = e.VirtualKey;
  // Read before the table is updated, since afterwards a first press and an auto-repeat look the
  // same.
  const bool wasDown = Down(gAsyncState, vk);
  SetKeyWithGeneric(gAsyncState, vk, down);
  TWnd* focus = FromHandle(gFocus);
  // Keys go to the focus window, then the active one; the two fallbacks below serve loops that run
  // with neither.
  TWnd* target = focus ? focus : FromHandle(gActive);
  // No window has the focus or is active: a menu or move loop (which holds
  // the mouse) still takes the keys that end it.
  if (!target) target = FromHandle(MenuLoopWindow());
  if (!target) target = FromHandle(gCapture);
  if (!target) return false;
  const bool alt = Down(gAsyncState, VK_MENU);
  const bool ctrl = Down(gAsyncState, VK_CONTROL);
  // Decides between the WM_SYSKEY and WM_KEY messages. Ctrl+Alt together count as ordinary input.
  // VK_MENU is tested by itself because its release has already cleared alt, and with no focus
  // window every key is a system key.
  const bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && !ctrl) || !focus;
  msg.hwnd = target->Handle;
  msg.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  msg.wParam = WPARAM(vk);
  // Repeat count 1 in the low word and the scan code from bit 16 up. For 'A', scan code 30 (0x1E)
  // gives 0x001E0001 before the flags.
  LPARAM lp = 1 | (LPARAM(e.ScanCode ? e.ScanCode : ScanCodeOf(uint8_t(vk))) << 16);
  if (e.Extended) lp |= KF_EXTENDED_BIT;
  if (alt) lp |= KF_ALTDOWN_BIT;
  // On a press this bit tells of auto-repeat; a release always sets it, since the key was down
  // before.
  if (down ? wasDown : true) lp |= KF_REPEAT_BIT;
  if (!down) lp |= KF_UP_BIT;
  // Cut to 32 bits and sign-extended, so where LPARAM has 64 bits a set bit 31 fills the upper
  // half.
  msg.lParam = LPARAM(int32_t(uint32_t(lp)));
  if (down && e.LayoutChar) {
    // A layout character of 0 is stored too: it records that the layout gives this key no
    // character, which differs from having no record.
    gLayoutChars[gLayoutNext] = {msg.wParam, msg.lParam, msg.time, e.Char ? CodePage1252(e.Char) : BYTE(0), true};
    gLayoutNext = (gLayoutNext + 1) % std::size(gLayoutChars);
  }
  if (HasHook(WH_CBT)) {
    // Nothing: keys skipped by hooks are reported by retrieval (WH_KEYBOARD).
  }
  return true;
}

}  // namespace

// ---- detail ----------------------------------------------------------------------------------
namespace detail {

// Draws events until one becomes a message, and returns false once the display has no more. Close
// and activation requests are carried out on the way and produce no message, so window procedures
// can run inside this call.
bool TakeInputMessage(MSG& msg) {
  display::TDisplay& d = display::Current();
  display::TInputEvent e;
  while (d.NextEvent(e)) {
    msg = MSG();
    // Must be set before KeyMessage runs, which stores msg.time with the layout character.
    msg.time = e.Time;
    msg.pt = e.Pos;
    switch (e.Kind) {
      case display::TInputKind::MouseMove:
      case display::TInputKind::MouseDown:
      case display::TInputKind::MouseUp:
      case display::TInputKind::MouseWheel:
        if (MouseMessage(e, msg)) return true;
        break;
      case display::TInputKind::KeyDown:
      case display::TInputKind::KeyUp:
        if (KeyMessage(e, msg)) return true;
        break;
      // A character that comes without a key press skips translation and becomes WM_CHAR directly,
      // for the focus window or else the active one.
      case display::TInputKind::Char: {
        TWnd* target = FromHandle(gFocus);
        if (!target) target = FromHandle(gActive);
        if (!target) break;
        msg.hwnd = target->Handle;
        msg.message = WM_CHAR;
        msg.wParam = CodePage1252(e.Char);
        msg.lParam = 1;
        return true;
      }
      case display::TInputKind::CloseRequest: {
        // Sent, so the hooks that watch sent messages see it.
        TWnd* w = FromHandle(reinterpret_cast<HWND>(e.Surface));
        if (w) Send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      }
      case display::TInputKind::Deactivate:
        Activate(nullptr, false);
        break;
      case display::TInputKind::Activate: {
        // A window manager gave a window the keyboard.
        TWnd* w = FromHandle(reinterpret_cast<HWND>(e.Surface));
        if (w && IsEnabledChain(w)) Activate(w, false);
        break;
      }
    }
  }
  return false;
}

// Returns the character recorded for this key message, 0 if the layout gave it none, or -1 if
// nothing was recorded.
int LayoutCharOf(const MSG& msg) {
  for (size_t i = 0; i < std::size(gLayoutChars); ++i) {
    // Goes from the newest entry back: with gLayoutNext at 3 it visits 2, 1, 0, 15 and so on.
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero.
    const TLayoutChar& c = gLayoutChars[(gLayoutNext + std::size(gLayoutChars) - 1 - i) % std::size(gLayoutChars)];
    if (c.Valid && c.Vk == msg.wParam && c.LParam == msg.lParam && c.Time == msg.time) return c.Char;
  }
  return -1;
}

// Brings gKeyState up to the given message, so GetKeyState answers as of that message even if
// later events have already changed gAsyncState.
void NoteKeyMessage(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      SetKeyWithGeneric(gKeyState, int(msg.wParam & 0xFF), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      SetKeyWithGeneric(gKeyState, int(msg.wParam & 0xFF), false);
      break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
      SetKey(gKeyState, VK_LBUTTON, true);
      break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP:
      SetKey(gKeyState, VK_LBUTTON, false);
      break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
      SetKey(gKeyState, VK_RBUTTON, true);
      break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP:
      SetKey(gKeyState, VK_RBUTTON, false);
      break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      SetKey(gKeyState, VK_MBUTTON, true);
      break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP:
      SetKey(gKeyState, VK_MBUTTON, false);
      break;
    case WM_MOUSEMOVE:
      // A move carries the buttons as they are: a button released where no
      // window of the thread heard it is up from the next move on.
      SetKey(gKeyState, VK_LBUTTON, (msg.wParam & MK_LBUTTON) != 0);
      SetKey(gKeyState, VK_RBUTTON, (msg.wParam & MK_RBUTTON) != 0);
      SetKey(gKeyState, VK_MBUTTON, (msg.wParam & MK_MBUTTON) != 0);
      break;
    default:
      break;
  }
}

// Makes the top-level window of w active, or none if w is null. The old window is told first,
// while gActive still names it; then come gActive, the z-order, WM_ACTIVATEAPP if the application
// was inactive, and the new window's messages. False means it was refused, or w was destroyed on
// the way.
bool Activate(TWnd* w, bool byMouse, bool bringToTop) {
  if (w) w = TopLevelOf(w);
  // A child-style window moved to the desktop (a drop-down that leaves the
  // focus where it is) is never activated, as the system does.
  if (w && (w->Style & WS_CHILD)) return false;
  TWnd* old = FromHandle(gActive);
  // Already active counts as success and sends nothing. A gActive that finds no window doesn't
  // count as "none active", so it still gets cleared.
  if (w == old && (w || !gActive)) return true;
  const HWND newHandle = w ? w->Handle : nullptr;
  if (w && HasHook(WH_CBT)) {
    CBTACTIVATESTRUCT cas;
    cas.fMouse = byMouse ? TRUE : FALSE;
    cas.hWndActive = old ? old->Handle : nullptr;
    // A nonzero answer from the hook forbids the activation; no window has been told anything yet.
    if (CallHooks(WH_CBT, HCBT_ACTIVATE, WPARAM(newHandle), LPARAM(&cas)) != 0) return false;
    if (w->Destroyed) return false;
  }
  const HWND oldHandle = old ? old->Handle : nullptr;
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    // The WM_NCACTIVATE handler may have destroyed the old window, so this is tested before
    // WM_ACTIVATE.
    if (!old->Destroyed)
      Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->Style & WS_MINIMIZE) ? 1 : 0), LPARAM(newHandle));
  }
  if (w && w->Destroyed) return false;
  gActive = newHandle;
  if (!w) {
    if (gAppActive) {
      // Cleared before the broadcast, so a handler that activates a window again finds the
      // application inactive and sends the matching WM_ACTIVATEAPP.
      gAppActive = false;
      BroadcastActivateApp(false);
    }
    SetFocusRaw(nullptr);
    display::Current().FocusSurface(0);
    return true;
  }
  if (bringToTop) {
    // SWP_NOACTIVATE keeps the z-order change from asking for activation again from inside this
    // one.
    SetWindowPos(newHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (w->Destroyed) return false;
  }
  if (!gAppActive) {
    gAppActive = true;
    BroadcastActivateApp(true);
    if (w->Destroyed) return false;
  }
  Send(w, WM_NCACTIVATE, TRUE, 0);
  if (w->Destroyed) return false;
  Send(w, WM_ACTIVATE, MAKEWPARAM(byMouse ? WA_CLICKACTIVE : WA_ACTIVE, (w->Style & WS_MINIMIZE) ? 1 : 0),
       LPARAM(oldHandle));
  if (w->Destroyed) return false;
  display::Current().FocusSurface(uintptr_t(newHandle));
  // Focus left behind in another window goes.
  TWnd* focus = FromHandle(gFocus);
  if (focus && TopLevelOf(focus) != w) SetFocusRaw(nullptr);
  return true;
}

TWnd* ActiveWindow() { return FromHandle(gActive); }
TWnd* FocusWindow() { return FromHandle(gFocus); }
TWnd* CaptureWindow() { return FromHandle(gCapture); }

namespace {
// A window lies within itself; a null inner gives false, so callers may pass a lookup that found
// nothing.
bool Within(TWnd* inner, TWnd* outer) {
  for (; inner; inner = inner->Parent)
    if (inner == outer) return true;
  return false;
}
}  // namespace

// Takes capture, focus and tracking away from w and the windows inside it. The focus moves here
// only when w is a true child; a top-level window's focus is left to activation or to
// WindowDestroying.
void WindowHiding(TWnd* w) {
  if (Within(FromHandle(gCapture), w)) ReleaseCapture();
  TWnd* focus = FromHandle(gFocus);
  if (focus && Within(focus, w) && w->IsChild() && !IsTopLevel(w)) {
    TWnd* parent = w->Parent;
    // The desktop never takes the focus, so a child directly on it leaves the focus empty.
    SetFocusRaw(parent && parent != Desktop() ? parent : nullptr);
  }
  if (gTrack.Hwnd) {
    TWnd* t = FromHandle(gTrack.Hwnd);
    if (t && Within(t, w)) gTrack = TTracking();
  }
}

void WindowDestroying(TWnd* w) {
  // Runs first, to release the capture and tracking; the focus test after it covers what hiding
  // leaves alone, such as the focus inside a top-level window.
  WindowHiding(w);
  TWnd* focus = FromHandle(gFocus);
  if (focus && Within(focus, w)) {
    TWnd* parent = w->Parent;
    SetFocusRaw(w->IsChild() && parent && parent != Desktop() ? parent : nullptr);
  }
  // Passes false for bringToTop, so the successor becomes active without moving in the z-order. If
  // there is no successor, null deactivates the application.
  if (FromHandle(gActive) == w) Activate(NextToActivate(w), false, false);
  if (gLastClick.Hwnd == w->Handle) gLastClick.Valid = false;
  if (gUnderHwnd == w->Handle) gUnderHwnd = nullptr;
}

// Chooses the window to activate when leaving goes: its owner if that is visible, enabled and not
// minimized, otherwise the first suitable window below it on the same thread, or null.
TWnd* NextToActivate(TWnd* leaving) {
  TWnd* owner = leaving->Owner;
  if (owner && IsVisibleChain(owner) && IsEnabledChain(owner) && !(owner->Style & WS_MINIMIZE)) return owner;
  // The windows below it, as the system has it: never a topmost popup above
  // it (an open drop-down list, a hint), which would then keep the focus of
  // the window that opened it.
  const std::vector<TWnd*>& tops = TopLevels();
  auto below = std::find(tops.begin(), tops.end(), leaving);
  // A window that isn't in the list has no place to start below, so the search then takes the
  // whole list.
  below = below == tops.end() ? tops.begin() : below + 1;
  for (auto it = below; it != tops.end(); ++it) {
    TWnd* t = *it;
    if ((t->Style & WS_VISIBLE) && !(t->Style & (WS_DISABLED | WS_MINIMIZE | WS_CHILD)) &&
        !(t->ExStyle & WS_EX_NOACTIVATE) && t->ThreadId == leaving->ThreadId)
      return t;
  }
  return nullptr;
}

uint64_t NextTrackingDeadline() {
  if (gTrack.Hwnd && (gTrack.Flags & TME_HOVER)) return gTrack.HoverStart + gTrack.HoverTime;
  // The largest value stands for no deadline, so taking the minimum with other deadlines works
  // unchanged.
  return ~uint64_t(0);
}

// Posts the hover message once now has reached the deadline that NextTrackingDeadline reports;
// before that it does nothing.
void CheckTracking(uint64_t now) {
  if (!gTrack.Hwnd || !(gTrack.Flags & TME_HOVER)) return;
  if (now < gTrack.HoverStart + gTrack.HoverTime) return;
  TWnd* w = FromHandle(gTrack.Hwnd);
  if (!w) {
    gTrack = TTracking();
    return;
  }
  const bool nc = (gTrack.Flags & TME_NONCLIENT) != 0;
  POINT pt = gTrack.HoverPt;
  if (nc) {
    // As with other non-client messages, wParam holds the hit-test code and the position is in
    // screen coordinates.
    PostInternal(w->Handle, WM_NCMOUSEHOVER, WPARAM(DefaultHitTest(w, pt)), MAKELPARAM(WORD(pt.x), WORD(pt.y)));
  } else {
    const POINT o = ClientOrigin(w);
    PostInternal(w->Handle, WM_MOUSEHOVER, MouseKeys(gKeyState), MAKELPARAM(WORD(pt.x - o.x), WORD(pt.y - o.y)));
  }
  gTrack.Flags &= ~TME_HOVER;  // one hover per request
  // A leave request made together with the hover stays in force; without one nothing is left to
  // track.
  if (!(gTrack.Flags & TME_LEAVE)) gTrack = TTracking();
}

}  // namespace detail

// ---- focus, activation, capture ------------------------------------------------------------------
HWND GetFocus() { return FocusWindow() ? gFocus : nullptr; }

// Returns the window that had the focus before. Null can mean that there was none, or that the
// change was refused, so the result alone doesn't tell success.
HWND SetFocus(HWND hwnd) {
  TWnd* old = FocusWindow();
  const HWND oldHandle = old ? old->Handle : nullptr;
  if (!hwnd) {
    SetFocusRaw(nullptr);
    return oldHandle;
  }
  TWnd* w = FromHandle(hwnd);
  if (!w || w->ThreadId != CurrentThread()) return nullptr;
  if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, WPARAM(hwnd), LPARAM(oldHandle)) != 0) return nullptr;
  if (w->Destroyed) return nullptr;
  TWnd* top = TopLevelOf(w);
  // The top-level window is activated before the focus moves, because Activate clears a focus that
  // lies in another top-level window.
  if (top != ActiveWindow()) {
    if (!Activate(top, false)) return nullptr;
    if (w->Destroyed) return nullptr;
  }
  SetFocusRaw(w);
  return oldHandle;
}

HWND GetActiveWindow() { return ActiveWindow() ? gActive : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  TWnd* old = ActiveWindow();
  const HWND oldHandle = old ? old->Handle : nullptr;
  TWnd* w = hwnd ? FromHandle(hwnd) : nullptr;
  // A null handle is a valid request to deactivate; a handle that finds no window is refused.
  if (hwnd && !w) return nullptr;
  if (!Activate(w, false)) return nullptr;
  return oldHandle;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  return Activate(w, false) ? TRUE : FALSE;
}

HWND GetCapture() { return CaptureWindow() ? gCapture : nullptr; }

// An unknown handle changes nothing and returns the present holder. Otherwise gCapture is set
// before the old holder hears WM_CAPTURECHANGED, so its handler already sees the new one.
HWND SetCapture(HWND hwnd) {
  TWnd* old = CaptureWindow();
  const HWND oldHandle = old ? old->Handle : nullptr;
  TWnd* w = FromHandle(hwnd);
  if (!w) return oldHandle;
  gCapture = hwnd;
  TWnd* top = TopLevelOf(w);
  // The display captures by surface, so it is given the top-level window that has one, or 0.
  display::Current().SetCaptureSurface(top && top->Surface ? uintptr_t(top->Handle) : 0);
  if (old && old != w) Send(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
  return oldHandle;
}

BOOL ReleaseCapture() {
  TWnd* old = CaptureWindow();
  // Cleared before the message is sent: a handler that calls ReleaseCapture again finds no holder,
  // so no second message follows.
  gCapture = nullptr;
  display::Current().SetCaptureSurface(0);
  if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// ---- keyboard state ----------------------------------------------------------------------------------
SHORT GetKeyState(int vk) {
  const BYTE s = gKeyState[vk & 0xFF];
  // A key that is down gives a negative value and the low bit carries the toggle: state 0x81
  // returns 0xFF81 and 0x01 returns 1.
  return SHORT(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

// Reports the down bit alone; the toggle isn't passed on.
SHORT GetAsyncKeyState(int vk) {
  return (gAsyncState[vk & 0xFF] & 0x80) ? SHORT(0x8000) : SHORT(0);
}

BOOL GetKeyboardState(BYTE* state256) {
  if (!state256) return FALSE;
  std::memcpy(state256, gKeyState, 256);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256) {
  if (!state256) return FALSE;
  std::memcpy(gKeyState, state256, 256);
  return TRUE;
}

namespace {

// An entry of kScans, searched from the front in both directions, so order matters where a code
// repeats: scan code 42 gives VK_SHIFT because VK_LSHIFT stands later.
struct TScan {
  uint8_t Vk;
  uint8_t Scan;
};

// Scan codes of the US keyboard (set 1).
constexpr TScan kScans[] = {
    {VK_ESCAPE, 1}, {'1', 2}, {'2', 3}, {'3', 4}, {'4', 5}, {'5', 6}, {'6', 7}, {'7', 8}, {'8', 9},
    {'9', 10}, {'0', 11}, {VK_OEM_MINUS, 12}, {VK_OEM_PLUS, 13}, {VK_BACK, 14}, {VK_TAB, 15},
    {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20}, {'Y', 21}, {'U', 22}, {'I', 23},
    {'O', 24}, {'P', 25}, {VK_OEM_4, 26}, {VK_OEM_6, 27}, {VK_RETURN, 28}, {VK_CONTROL, 29},
    {'A', 30}, {'S', 31}, {'D', 32}, {'F', 33}, {'G', 34}, {'H', 35}, {'J', 36}, {'K', 37},
    {'L', 38}, {VK_OEM_1, 39}, {VK_OEM_7, 40}, {VK_OEM_3, 41}, {VK_SHIFT, 42}, {VK_OEM_5, 43},
    {'Z', 44}, {'X', 45}, {'C', 46}, {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50},
    {VK_OEM_COMMA, 51}, {VK_OEM_PERIOD, 52}, {VK_OEM_2, 53}, {VK_RSHIFT, 54}, {VK_MULTIPLY, 55},
    {VK_MENU, 56}, {VK_SPACE, 57}, {VK_CAPITAL, 58}, {VK_F1, 59}, {VK_F2, 60}, {VK_F3, 61},
    {VK_F4, 62}, {VK_F5, 63}, {VK_F6, 64}, {VK_F7, 65}, {VK_F8, 66}, {VK_F9, 67}, {VK_F10, 68},
    {VK_NUMLOCK, 69}, {VK_SCROLL, 70}, {VK_HOME, 71}, {VK_UP, 72}, {VK_PRIOR, 73},
    {VK_SUBTRACT, 74}, {VK_LEFT, 75}, {VK_CLEAR, 76}, {VK_RIGHT, 77}, {VK_ADD, 78}, {VK_END, 79},
    {VK_DOWN, 80}, {VK_NEXT, 81}, {VK_INSERT, 82}, {VK_DELETE, 83}, {VK_F11, 87}, {VK_F12, 88},
    {VK_LSHIFT, 42}, {VK_LCONTROL, 29}, {VK_RCONTROL, 29}, {VK_LMENU, 56}, {VK_RMENU, 56},
};

// A key with its characters without and with Shift. CharOf reads the pair from key to character,
// VkKeyScanA from character to key.
struct TPunct {
  uint8_t Vk;
  char Plain;
  char Shifted;
};

constexpr TPunct kPunct[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},     {VK_SPACE, ' ', ' '},
};

// Indexed by the digit, starting with 0: '1' with Shift is '!' and '0' is ')'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The character of a key on the US layout; 0 for none.
int CharOf(UINT vk, bool shift, bool caps, bool ctrl, bool alt, bool numLock) {
  if (ctrl && alt) return 0;
  if (ctrl) {
    // Ctrl with a letter gives its position in the alphabet: Ctrl+A is 1 and Ctrl+Z is 26,
    // whatever Shift and Caps Lock say.
    if (vk >= 'A' && vk <= 'Z') return int(vk - 'A' + 1);
    if (vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 127;
    if (vk == VK_SPACE) return ' ';
    if (vk == VK_ESCAPE) return 27;
    if (vk == VK_CANCEL) return 3;
    return 0;
  }
  // Shift and Caps Lock cancel each other: either one alone gives a capital, both together a small
  // letter.
  if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? int(vk) : int(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : int(vk);
  // Without Num Lock these keys count as having no character.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return numLock ? int('0' + (vk - VK_NUMPAD0)) : 0;
  switch (vk) {
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return numLock ? '.' : 0;
    case VK_DIVIDE: return '/';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    default: break;
  }
  for (const TPunct& p : kPunct)
    if (p.Vk == vk) return shift ? p.Shifted : p.Plain;
  return 0;
}

}  // namespace

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC:
      for (const TScan& s : kScans)
        if (s.Vk == code) return s.Scan;
      return 0;
    case MAPVK_VSC_TO_VK:
      for (const TScan& s : kScans)
        if (s.Scan == code) return s.Vk;
      return 0;
    case MAPVK_VK_TO_CHAR: {
      const int c = CharOf(code, false, false, false, false, true);
      // CharOf is called without Shift and would give 'a' for the A key; letters are returned as
      // capitals instead, which equal their key codes.
      return (code >= 'A' && code <= 'Z') ? code : UINT(c);
    }
    default: return 0;
  }
}

// Returns the key code in the low byte and the modifiers in the high byte, 1 for Shift and 2 for
// Ctrl: 'a' gives 0x41, 'A' 0x141 and '!' 0x131. -1 means no key makes the character.
SHORT VkKeyScanA(CHAR ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return SHORT(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return SHORT(0x100 | c);
  if (c >= '0' && c <= '9') return SHORT(c);
  for (int i = 0; i < 10; ++i)
    if (kShiftedDigits[i] == ch) return SHORT(0x100 | ('0' + i));
  for (const TPunct& p : kPunct) {
    // The plain character is tested first, so a space, which is the same in both columns, needs no
    // Shift.
    if (p.Plain == ch) return SHORT(p.Vk);
    if (p.Shifted == ch) return SHORT(0x100 | p.Vk);
  }
  if (c == '\r') return VK_RETURN;
  if (c == '\t') return VK_TAB;
  if (c == 8) return VK_BACK;
  if (c == 27) return VK_ESCAPE;
  // Control characters map back to Ctrl and a letter: 1 gives 0x241, Ctrl+A.
  if (c >= 1 && c <= 26) return SHORT(0x200 | (c - 1 + 'A'));
  return -1;
}

int ToAscii(UINT vk, UINT, const BYTE* state, WORD* chars, UINT) {
  if (!state || !chars) return 0;
  // Shift, Ctrl and Alt count by their down bit, Caps Lock by its toggle bit, since it acts after
  // it has been released.
  const int c = CharOf(vk, Down(state, VK_SHIFT), (state[VK_CAPITAL] & 1) != 0, Down(state, VK_CONTROL),
                       Down(state, VK_MENU), true);
  if (!c) return 0;
  *chars = WORD(c);
  return 1;
}

// ---- mouse tracking --------------------------------------------------------------------------------------
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
  // A query comes before the window lookup, as the caller fills in no window; with no request in
  // force it reports zero flags.
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = gTrack.Hwnd ? gTrack.Flags : 0;
    track->hwndTrack = gTrack.Hwnd;
    track->dwHoverTime = gTrack.HoverTime;
    return TRUE;
  }
  TWnd* w = FromHandle(track->hwndTrack);
  if (!w) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    if (gTrack.Hwnd == track->hwndTrack) {
      // Cancels just the kinds named: cancelling the hover leaves a leave request in force, and
      // the request is dropped when neither remains.
      gTrack.Flags &= ~(track->dwFlags & (TME_LEAVE | TME_HOVER));
      if (!(gTrack.Flags & (TME_LEAVE | TME_HOVER))) gTrack = TTracking();
    }
    return TRUE;
  }
  const bool nc = (track->dwFlags & TME_NONCLIENT) != 0;
  // Asked for a window the pointer is not over: the leave comes at once.
  const POINT pt = display::Current().CursorPos();
  LRESULT hit = HTNOWHERE;
  TWnd* under = HitTestPoint(pt, &hit);
  // The pointer must be over the window itself, not a child of it, and in the part asked for:
  // client, or non-client with TME_NONCLIENT.
  const bool over = under == w && ((hit == HTCLIENT) != nc);
  if (!over) {
    if (track->dwFlags & TME_LEAVE) PostInternal(w->Handle, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    // Nothing is stored in this case, so a hover request is lost and an earlier request stays as
    // it was.
    return TRUE;
  }
  if (gTrack.Hwnd != track->hwndTrack) gTrack = TTracking();
  gTrack.Hwnd = track->hwndTrack;
  // A second request for the same window adds to the first: asking for hover after leave keeps
  // both, while the client or non-client choice follows the newer call.
  gTrack.Flags = (gTrack.Flags & ~TME_NONCLIENT) | (track->dwFlags & (TME_LEAVE | TME_HOVER | TME_NONCLIENT));
  if (track->dwFlags & TME_HOVER) {
    // Remains the fallback if the system parameter call doesn't write a value.
    UINT hover = 400;
    SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
    gTrack.HoverTime = track->dwHoverTime == HOVER_DEFAULT ? hover : track->dwHoverTime;
    gTrack.HoverStart = Now();
    gTrack.HoverPt = pt;
  }
  gUnderHwnd = w->Handle;
  gUnderClient = !nc;
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = display::Current().CursorPos();
  return TRUE;
}

BOOL MessageBeep(UINT) {
  display::Current().Bell();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  display::Current().SetCursorPos({x, y});
  return TRUE;
}

BOOL SwapMouseButton(BOOL swap) {
  const BOOL old = gSwapButtons ? TRUE : FALSE;
  gSwapButtons = swap != FALSE;
  return old;
}

// Runs its own message loop until the pointer leaves the drag rectangle, which gives TRUE, or
// until the left button is released, Escape is pressed or the capture is lost, which give FALSE.
BOOL DragDetect(HWND hwnd, POINT pt) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  const POINT o = ClientOrigin(w);
  const int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
  // pt is in client coordinates, but the moves are compared by m.pt in screen coordinates, so the
  // origin is added. With x 100 on screen and a drag width of 4, left is 96 and right 105, as a
  // RECT's right edge lies just outside it.
  const RECT drag{pt.x + o.x - dx, pt.y + o.y - dy, pt.x + o.x + dx + 1, pt.y + o.y + dy + 1};
  SetCapture(hwnd);
  BOOL result = FALSE;
  for (;;) {
    MSG m;
    // Mouse messages are taken before keys, and both are removed without being dispatched. Other
    // posted messages aren't asked for here.
    if (!PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
      if (!PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        // Tested before waiting, since once the capture is gone the release that should end the
        // loop may go to another window.
        if (GetCapture() != hwnd) break;
        WaitMessage();
        continue;
      }
      if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
      continue;
    }
    if (m.message == WM_LBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE) {
      POINT s = m.pt;
      if (!RectHas(drag, s)) {
        result = TRUE;
        break;
      }
    }
  }
  // Released only if still held, so a capture that another window took in the meantime survives.
  if (GetCapture() == hwnd) ReleaseCapture();
  return result;
}

}  // namespace win

// The runtime's Beep lies below the display; it sounds here.
void rtl::Beep() { win::MessageBeep(win::MB_SIMPLEBEEP); }
