// The up-down control.
#include "platform/win/controls/UpDown.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

// Keeps a position within a range and steps it by mouse, arrow keys or messages, while a buddy
// window may show it as text. UpDownProc looks up the control's TUpDownData and passes messages
// on; presses, timer ticks and arrow keys meet in Step, which takes over the buddy's number, asks
// the parent, stores the new position, writes it to the buddy and tells the parent. Such calls may
// destroy the control and its data. Step, ShowInBuddy and AlignToBuddy therefore report whether it
// still exists, and after false the data must not be touched.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: OnButtonDown starts the timer with the long delay, and OnTimer sets it again with
// the short one, so a quick click steps just once.
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;
// The property on the buddy that holds the procedure it had before the
// up-down took its arrow keys.
constexpr const char* kBuddyProcProp = "UpDownBuddyProc";
// Holds the up-down's window handle. BuddyProc tests it with IsWindow before use, as the buddy can
// outlive the control.
constexpr const char* kBuddyOwnerProp = "UpDownBuddyOwner";

enum THalf { hNone, hFirst, hSecond };  // first: up or left

// Created at WM_NCCREATE and freed at WM_NCDESTROY. Lower may be greater than Upper, as in the
// defaults; code that needs an ordered range takes the min and max of the two.
struct TUpDownData {
  // The documented default range runs from 100 down to 0.
  int Lower = 100, Upper = 0;
  int Pos = 0;
  int Base = 10;
  HWND Buddy = nullptr;
  // The last entry whose nSec has passed wins, so entries should rise in nSec. With these defaults
  // a press of 3 seconds steps by 5.
  std::vector<UDACCEL> Accel{{0, 1}, {2, 5}, {5, 20}};
  THalf Pressed = hNone;
  bool Inside = false;  // the pressed half is under the mouse
  // Tick count of the last mouse press, from which Increment works out how long the arrow has been
  // held.
  DWORD PressTime = 0;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
bool Horizontal(HWND h) { return (StyleOf(h) & UDS_HORZ) != 0; }

// The halves overlap by a pixel when the size is odd.
RECT HalfRect(HWND h, THalf half) {
  RECT c;
  GetClientRect(h, &c);
  // With a width of 17 the left half is 0 to 9 and the right half 8 to 17, so column 8 belongs to
  // both.
  if (Horizontal(h))
    return half == hFirst ? RECT{0, 0, (c.right + 1) / 2, c.bottom} : RECT{c.right / 2, 0, c.right, c.bottom};
  return half == hFirst ? RECT{0, 0, c.right, (c.bottom + 1) / 2} : RECT{0, c.bottom / 2, c.right, c.bottom};
}

// Unlike the rectangles from HalfRect, the halves tested here don't overlap: with a width of 17, x
// = 8 counts as the second half. Points outside the client area give hNone, which lets OnMouseMove
// notice that the mouse has left.
THalf HalfAt(HWND h, POINT p) {
  RECT c;
  GetClientRect(h, &c);
  if (!RectHas(c, p)) return hNone;
  if (Horizontal(h)) return p.x < c.right / 2 ? hFirst : hSecond;
  return p.y < c.bottom / 2 ? hFirst : hSecond;
}

std::string PositionText(HWND h, TUpDownData* d) {
  char buf[32];
  if (d->Base == 16) {
    // Just the low 16 bits are shown, so -1 reads 0xFFFF.
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(d->Pos) & 0xFFFF);
    return buf;
  }
  // The sign is left off until the end so that the grouping loop counts digits alone.
  std::string digits = std::to_string(std::abs(d->Pos));
  if (!(StyleOf(h) & UDS_NOTHOUSANDS)) {
    char sep[4] = ",";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, sizeof sep);
    // Works from the right, so an insertion doesn't shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), sep);
  }
  return d->Pos < 0 ? "-" + digits : digits;
}

// The buddy's text as a number (separators allowed); false when it is none.
bool ReadBuddy(TUpDownData* d, int& value) {
  if (!d->Buddy || !IsWindow(d->Buddy)) return false;
  std::string text;
  for (char c : GetWindowTextString(d->Buddy))
    if (c != ',' && c != ' ' && c != '.') text += c;
  if (text.empty()) return false;
  char* end = nullptr;
  // In base 16 strtol also takes the 0x prefix that PositionText writes.
  const long v = d->Base == 16 ? std::strtol(text.c_str(), &end, 16) : std::strtol(text.c_str(), &end, 10);
  // Text left over after the number makes the whole text invalid, so "12a" is refused instead of
  // read as 12. The output value is then left unset.
  if (!end || *end) return false;
  value = int(v);
  return true;
}

// std::clamp needs its bounds in order, and Lower may be the greater one.
int Clamp(TUpDownData* d, int v) {
  return std::clamp(v, std::min(d->Lower, d->Upper), std::max(d->Lower, d->Upper));
}

// The buddy tells its parent of its new text, which may destroy the
// up-down: false when it is gone (see Alive).
[[nodiscard]] bool ShowInBuddy(HWND h, TUpDownData* d) {
  // With nothing to show, the answer is still true: it tells whether the control exists, not
  // whether text was written.
  if (!(StyleOf(h) & UDS_SETBUDDYINT) || !d->Buddy || !IsWindow(d->Buddy)) return true;
  SetWindowTextA(d->Buddy, PositionText(h, d).c_str());
  return Alive(h);
}

// The position the buddy shows, taken over before a step.
void SyncFromBuddy(HWND h, TUpDownData* d) {
  int v;
  // Text that isn't a number leaves Pos alone; a number outside the range is pulled to the nearest
  // end.
  if ((StyleOf(h) & UDS_SETBUDDYINT) && ReadBuddy(d, v)) d->Pos = Clamp(d, v);
}

int Increment(TUpDownData* d) {
  // The unsigned difference stays right when the tick count wraps round to zero during a press.
  const DWORD held = (GetTickCount() - d->PressTime) / 1000;
  UINT inc = 1;
  for (const UDACCEL& a : d->Accel)
    if (held >= a.nSec) inc = a.nInc;
  return int(inc);
}

// Which way a half or key steps: up and right toward the upper end.
bool StepsUp(HWND h, THalf half) { return Horizontal(h) ? half == hSecond : half == hFirst; }

// One step toward the upper end (`up`) or the lower one, as the parent
// allows; false when the parent destroyed the control meanwhile.
[[nodiscard]] bool Step(HWND h, TUpDownData* d, bool up, int inc) {
  // Must come first, so that a number typed into the buddy is the one stepped from.
  SyncFromBuddy(h, d);
  int delta = up ? inc : -inc;
  // "Up" means toward Upper, so with Lower 100 and Upper 0 an up step by 1 takes 50 to 49.
  if (d->Lower > d->Upper) delta = -delta;
  const int lo = std::min(d->Lower, d->Upper), hi = std::max(d->Lower, d->Upper);
  int target = d->Pos + delta;
  // Wrapping happens only from the very end. In a range of 0 to 100, a step of 5 from 98 stops at
  // 100, and the next one goes to 0 with UDS_WRAP or stays at 100 without it.
  if (target > hi) target = (StyleOf(h) & UDS_WRAP) && d->Pos == hi ? lo : hi;
  if (target < lo) target = (StyleOf(h) & UDS_WRAP) && d->Pos == lo ? hi : lo;
  // At an end without wrapping nothing changes, so the parent isn't asked or told.
  if (target == d->Pos) return true;
  NMUPDOWN nm;
  nm.iPos = d->Pos;
  // The change after limiting and wrapping, not the raw increment: 2 for a step of 5 from 98 to
  // 100.
  nm.iDelta = target - d->Pos;
  LRESULT refused = 0;
  // False here means the control went away during the notification, and d with it; a refusal comes
  // back separately in `refused`.
  if (!SendNotify(h, UDN_DELTAPOS, &nm.hdr, &refused)) return false;
  if (refused) return true;
  d->Pos = target;
  if (!ShowInBuddy(h, d)) return false;
  // The message has room for 16 bits of the position: 70000 arrives as 4464. A parent with a
  // larger range has to ask with UDM_GETPOS32.
  return SendToParent(h, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(d->Pos)),
                      LPARAM(h));
}

// The parent may destroy the control while handling this, and that outcome is dropped, so callers
// must not read the control's data afterwards.
void EndScroll(HWND h) {
  (void)SendToParent(h, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(h));
}

void Paint(HWND h, HDC dc, TUpDownData* d) {
  const bool enabled = IsWindowEnabled(h);
  const bool horz = Horizontal(h);
  // The second half is drawn last and covers the pixel both halves share when the size is odd.
  for (THalf half : {hFirst, hSecond}) {
    RECT r = HalfRect(h, half);
    UINT state = horz ? (half == hFirst ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT)
                      : (half == hFirst ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
    if (d->Pressed == half && d->Inside) state |= DFCS_PUSHED;
    if (!enabled) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &r, DFC_SCROLL, state);
  }
}

// Places the control at the buddy's side, taking its room from the buddy;
// whoever hears of either's new size may destroy the control.
[[nodiscard]] bool AlignToBuddy(HWND h, TUpDownData* d) {
  const DWORD style = StyleOf(h);
  // True here too means only that the control still exists; without an alignment style or a living
  // buddy nothing is moved.
  if (!(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !d->Buddy || !IsWindow(d->Buddy)) return true;
  // Both windows are placed in one parent's coordinates, so a buddy with another parent is left
  // where it is.
  if (GetParent(d->Buddy) != GetParent(h)) return true;
  RECT b, mine;
  GetWindowRect(d->Buddy, &b);
  GetWindowRect(h, &mine);
  HWND parent = GetParent(h);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  int width = mine.right - mine.left;
  // A control created without a width gets that of a vertical scroll bar.
  if (width <= 0) width = GetSystemMetrics(SM_CXVSCROLL);
  const int height = b.bottom - b.top;
  if (style & UDS_ALIGNRIGHT) {
    // For a buddy from x = 10 to 110 and a width of 17, the buddy shrinks to 83 and the control
    // takes 93 to 110. From this call on only local values are used, since d may be freed while
    // the buddy handles its new size.
    SetWindowPos(d->Buddy, nullptr, 0, 0, b.right - b.left - width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, b.right - width, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(d->Buddy, nullptr, b.left + width, b.top, b.right - b.left - width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, b.left, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return Alive(h);
}

// The buddy's procedure while the up-down takes its arrow keys.
LRESULT BuddyProc(HWND b, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both properties are read up front, because WM_NCDESTROY below removes them and prev is still
  // needed for the final call.
  auto prev = reinterpret_cast<WNDPROC>(GetPropA(b, kBuddyProcProp));
  HWND updown = reinterpret_cast<HWND>(GetPropA(b, kBuddyOwnerProp));
  if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && updown && IsWindow(updown) &&
      IsWindowEnabled(updown)) {
    if (TUpDownData* d = ControlData<TUpDownData>(updown)) {
      (void)Step(updown, d, wParam == VK_UP, 1);
      // The key is swallowed, so the buddy's own procedure doesn't also move its caret. Nothing of
      // the up-down is used after Step, which may have destroyed it.
      return 0;
    }
  }
  if (msg == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN) && updown && IsWindow(updown)) EndScroll(updown);
  // Adds to the buddy's own answer instead of replacing it, so the other keys it wants still reach
  // it.
  if (msg == WM_GETDLGCODE) return (prev ? CallWindowProcA(prev, b, msg, wParam, lParam) : 0) | DLGC_WANTARROWS;
  if (msg == WM_NCDESTROY) {
    RemovePropA(b, kBuddyProcProp);
    RemovePropA(b, kBuddyOwnerProp);
    if (prev) SetWindowLongPtrA(b, GWLP_WNDPROC, LONG_PTR(prev));
  }
  return prev ? CallWindowProcA(prev, b, msg, wParam, lParam) : DefWindowProcA(b, msg, wParam, lParam);
}

// Clears d->Buddy first, whatever becomes of the window properties. A buddy without a stored
// procedure was not subclassed and needs no restoring.
void ReleaseBuddy(TUpDownData* d) {
  HWND b = d->Buddy;
  d->Buddy = nullptr;
  if (!b || !IsWindow(b) || !GetPropA(b, kBuddyProcProp)) return;
  // Only when nobody subclassed the buddy after us is its procedure put back.
  auto prev = reinterpret_cast<WNDPROC>(GetPropA(b, kBuddyProcProp));
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(b, GWLP_WNDPROC)) == &BuddyProc) {
    SetWindowLongPtrA(b, GWLP_WNDPROC, LONG_PTR(prev));
    RemovePropA(b, kBuddyProcProp);
  }
  // If another subclass keeps BuddyProc in the chain, the procedure property stays and this one
  // goes: BuddyProc then finds no up-down and simply forwards to the stored procedure.
  RemovePropA(b, kBuddyOwnerProp);
}

// Returns the former buddy. A null or dead window detaches the old one and leaves the control
// without any.
HWND SetBuddy(HWND h, TUpDownData* d, HWND buddy) {
  HWND old = d->Buddy;
  ReleaseBuddy(d);
  if (!buddy || !IsWindow(buddy)) return old;
  d->Buddy = buddy;
  // A stored procedure means BuddyProc is still in the window's chain. Storing the current one
  // over it could make BuddyProc forward to a procedure that calls it again, without end.
  if ((StyleOf(h) & UDS_ARROWKEYS) && !GetPropA(buddy, kBuddyProcProp)) {
    SetPropA(buddy, kBuddyProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrA(buddy, GWLP_WNDPROC)));
    SetWindowLongPtrA(buddy, GWLP_WNDPROC, LONG_PTR(&BuddyProc));
  }
  SetPropA(buddy, kBuddyOwnerProp, h);
  // Text is written only if the control survived the alignment; `old` is a local copy, so it can
  // be returned either way.
  if (AlignToBuddy(h, d)) (void)ShowInBuddy(h, d);
  return old;
}

// ---- message handlers ----

void OnButtonDown(HWND h, TUpDownData* d, POINT p) {
  const THalf half = HalfAt(h, p);
  if (half == hNone || !IsWindowEnabled(h)) return;
  SetCapture(h);
  d->Pressed = half;
  d->Inside = true;
  // Set before the first Step, though that one has a fixed increment of 1; the timer steps measure
  // from here.
  d->PressTime = GetTickCount();
  InvalidateRect(h, nullptr, FALSE);
  // No timer is set on a control destroyed by its own step. If the press merely ended during Step,
  // the timer still starts, and OnTimer stops it at the first tick.
  if (Step(h, d, StepsUp(h, half), 1)) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
}

// Leaving the pressed half only pauses the repeat: the timer runs on, and coming back resumes the
// steps with the hold time still counting.
void OnMouseMove(HWND h, TUpDownData* d, POINT p) {
  if (d->Pressed == hNone) return;
  const bool inside = HalfAt(h, p) == d->Pressed;
  if (inside != d->Inside) {
    d->Inside = inside;
    InvalidateRect(h, nullptr, FALSE);
  }
}

void StopPress(HWND h, TUpDownData* d) {
  if (d->Pressed == hNone) return;
  KillTimer(h, kRepeatTimer);
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so comes back here; the test
  // at the top then ends the second call, and the parent gets one SB_ENDSCROLL.
  d->Pressed = hNone;
  d->Inside = false;
  InvalidateRect(h, nullptr, FALSE);
  if (GetCapture() == h) ReleaseCapture();
  EndScroll(h);
}

void OnTimer(HWND h, TUpDownData* d) {
  if (d->Pressed == hNone) {
    KillTimer(h, kRepeatTimer);
    return;
  }
  // Setting the same timer id replaces the first delay. It is done before Step, after which the
  // control may be gone.
  SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
  if (d->Inside) (void)Step(h, d, StepsUp(h, d->Pressed), Increment(d));
}

LRESULT OnKeyDown(HWND h, TUpDownData* d, WPARAM vk) {
  if (!(StyleOf(h) & UDS_ARROWKEYS)) return 0;
  const bool horz = Horizontal(h);
  if ((!horz && (vk == VK_UP || vk == VK_DOWN)) || (horz && (vk == VK_LEFT || vk == VK_RIGHT)))
    (void)Step(h, d, vk == VK_UP || vk == VK_RIGHT, 1);
  return 0;
}

LRESULT OnSetAccel(TUpDownData* d, WPARAM count, LPARAM table) {
  // Refusing an empty table keeps Accel from ever being empty.
  if (count == 0 || !table) return FALSE;
  const auto* a = reinterpret_cast<const UDACCEL*>(table);
  d->Accel.assign(a, a + count);
  return TRUE;
}

LRESULT OnGetAccel(TUpDownData* d, WPARAM count, LPARAM table) {
  auto* a = reinterpret_cast<UDACCEL*>(table);
  for (size_t i = 0; a && i < count && i < d->Accel.size(); ++i) a[i] = d->Accel[i];
  // Returns the full number of entries, even if fewer were copied, so a caller can pass a null
  // table to learn the size it needs.
  return LRESULT(d->Accel.size());
}

// UDM_GETPOS and UDM_GETPOS32: the buddy's number when it shows one.
int CurrentPos(HWND h, TUpDownData* d, bool& error) {
  error = false;
  if (StyleOf(h) & UDS_SETBUDDYINT) {
    int v;
    if (ReadBuddy(d, v)) d->Pos = Clamp(d, v);
    else error = d->Buddy != nullptr;
  }
  return d->Pos;
}

void OnCreate(HWND h, TUpDownData* d) {
  if (!(StyleOf(h) & UDS_AUTOBUDDY)) return;
  // The window before it in the z-order, as the dialog editor lays them out.
  if (HWND prev = GetWindow(h, GW_HWNDPREV)) SetBuddy(h, d, prev);
}

LRESULT UpDownProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TUpDownData* d = ControlData<TUpDownData>(h);
  // Messages that come before WM_NCCREATE, or after the data is freed, get the default handling.
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    CreateControlData<TUpDownData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint)) return *r;
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CREATE: OnCreate(h, d); return 0;
    case WM_NCDESTROY:
      // Must come before the data is freed, as the buddy is known only from it.
      ReleaseBuddy(d);
      FreeControlData<TUpDownData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_ENABLE:
      if (!wParam) StopPress(h, d);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(h, d, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(h, d, at); return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // A capture change that names the control itself as the new owner is no loss, so the press
      // goes on.
      if (msg != WM_CAPTURECHANGED || reinterpret_cast<HWND>(lParam) != h) StopPress(h, d);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer) OnTimer(h, d);
      return 0;
    case WM_KEYDOWN: return OnKeyDown(h, d, wParam);
    case WM_KEYUP:
      if (StyleOf(h) & UDS_ARROWKEYS) EndScroll(h);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case UDM_SETRANGE:
      // The low word is Upper and the high word Lower. Going through int16_t keeps the sign:
      // 0xFFFB becomes -5, not 65531.
      d->Upper = int(int16_t(LOWORD(uintptr_t(lParam))));
      d->Lower = int(int16_t(HIWORD(uintptr_t(lParam))));
      d->Pos = Clamp(d, d->Pos);
      return 0;
    case UDM_GETRANGE: return LRESULT(MAKELONG(WORD(d->Upper), WORD(d->Lower)));
    case UDM_SETRANGE32:
      d->Lower = int(wParam);
      d->Upper = int(lParam);
      d->Pos = Clamp(d, d->Pos);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = d->Lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = d->Upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = d->Pos;
      d->Pos = Clamp(d, msg == UDM_SETPOS ? int(int16_t(LOWORD(uintptr_t(lParam)))) : int(lParam));
      (void)ShowInBuddy(h, d);
      // Uses the saved value rather than d, which ShowInBuddy may have left dangling. UDM_SETPOS
      // returns 16 bits without a sign, so -1 comes back as 65535.
      return msg == UDM_SETPOS ? LRESULT(WORD(old)) : LRESULT(old);
    }
    case UDM_GETPOS: {
      bool error;
      const int pos = CurrentPos(h, d, error);
      // The low word is the position and the high word is 1 when the buddy's text could not be
      // read.
      return LRESULT(MAKELONG(WORD(pos), error ? 1 : 0));
    }
    case UDM_GETPOS32: {
      bool error;
      const int pos = CurrentPos(h, d, error);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
      return pos;
    }
    case UDM_SETBUDDY: return LRESULT(SetBuddy(h, d, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return LRESULT(d->Buddy);
    case UDM_SETACCEL: return OnSetAccel(d, wParam, lParam);
    case UDM_GETACCEL: return OnGetAccel(d, wParam, lParam);
    case UDM_SETBASE: {
      // Other bases are refused with 0, which can't be mistaken for a former base.
      if (wParam != 10 && wParam != 16) return 0;
      const int old = d->Base;
      d->Base = int(wParam);
      (void)ShowInBuddy(h, d);
      return old;
    }
    case UDM_GETBASE: return d->Base;
    default: break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterUpDownClass() {
  RegisterControlClass(UPDOWN_CLASSA, &UpDownProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
