// Tooltips.
#include "platform/win/controls/Tooltips.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

// Runs a tip window that watches mouse messages for a list of tools and shows a tool's text once
// the pointer has rested on it. Messages reach Relay through TTM_RELAYEVENT, sent by a caller or
// by RelayProc, which is hooked into the windows of tools added with TTF_SUBCLASS. Relay picks the
// current tool and starts the show timer; the timer calls Show, which fetches the text, sizes the
// window and starts the hide timer. The state lives in one TTipData per tip window. Owners are
// notified along the way and may destroy the tip, so helpers return false once that data must no
// longer be touched.
constexpr UINT_PTR kShowTimer = 1, kHideTimer = 2;
constexpr char kRelayProp[] = "TooltipsRelay";
constexpr char kRelayProcProp[] = "TooltipsRelayProc";

// Text is the tip's own copy, so the caller's string need not outlive the call that passed it. The
// pointer left in Info.lpszText serves only to recognise LPSTR_TEXTCALLBACKA.
struct TTool {
  TOOLINFOA Info;
  std::string Text;
};

struct TTipData {
  std::vector<TTool> Tools;
  bool Active = true;
  // An index into Tools, so removing an earlier tool has to shift it; see OnDelTool.
  int Current = -1;   // the tool under the pointer
  bool Shown = false;
  UINT Initial = 500, AutoPop = 5000, Reshow = 100;
  int MaxWidth = -1;
  HFONT Font = nullptr;
  // What Paint draws. It is kept apart from the tools' texts because a callback owner supplies its
  // text only when asked.
  std::string ShownText;
  bool Tracking = false;
  POINT TrackPos;
};

// A tool is identified by its window and id together; flags, rectangle and text play no part in a
// lookup.
bool SameTool(const TOOLINFOA& a, const TOOLINFOA& b) { return a.hwnd == b.hwnd && a.uId == b.uId; }

int FindTool(TTipData* t, const TOOLINFOA* ti) {
  for (size_t i = 0; i < t->Tools.size(); ++i)
    if (SameTool(t->Tools[i].Info, *ti)) return int(i);
  return -1;
}

HWND ToolWindow(const TOOLINFOA& ti) {
  return (ti.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti.uId) : ti.hwnd;
}

// A tool that is a whole window matches on the handle alone. Otherwise the rectangle is in client
// coordinates of the owner, so the screen point is converted back before the test.
bool ToolHas(const TOOLINFOA& ti, HWND under, POINT screen) {
  if (ti.uFlags & TTF_IDISHWND) return under == reinterpret_cast<HWND>(ti.uId);
  if (under != ti.hwnd) return false;
  POINT p = screen;
  ScreenToClient(ti.hwnd, &p);
  return RectHas(ti.rect, p);
}

// WM_NOTIFY to the window that owns a tool. Its owner may destroy the tip,
// or change its tools, from any notification: false when the tip is gone
// (see Alive).
[[nodiscard]] bool TellTool(HWND tip, const TOOLINFOA& tool, NMHDR* n) {
  if (tool.hwnd) SendMessageA(tool.hwnd, WM_NOTIFY, WPARAM(tool.uId), LPARAM(n));
  return Alive(tip);
}

// A tool's text in *text, asking its owner for one it keeps itself.
[[nodiscard]] bool TextOf(HWND tip, const TTool& tool, std::string* text) {
  // Text the tip holds itself needs no message to the owner, so the tip cannot go away on this
  // path.
  if (tool.Info.lpszText != LPSTR_TEXTCALLBACKA) {
    *text = tool.Text;
    return true;
  }
  NMTTDISPINFOA info;
  info.hdr.hwndFrom = tip;
  info.hdr.idFrom = tool.Info.uId;
  info.hdr.code = TTN_GETDISPINFOA;
  info.uFlags = tool.Info.uFlags;
  info.lParam = tool.Info.lParam;
  // The answer lives in the local record, so *text is filled even when the owner destroyed the
  // tip. The caller must still check the result before using the tip's data.
  const bool alive = TellTool(tip, tool.Info, &info.hdr);
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(info.lpszText))
    *text = info.lpszText;
  else
    *text = info.szText;
  return alive;
}

// Show measures and Paint draws with these same flags; if they differed, the text would not fit
// the window sized for it. A positive MaxWidth wraps at words, while the default of -1 keeps a
// single line.
UINT Format(HWND h, TTipData* t) {
  UINT f = DT_LEFT | DT_EXPANDTABS;
  if (GetWindowLongPtrA(h, GWL_STYLE) & TTS_NOPREFIX) f |= DT_NOPREFIX;
  f |= t->MaxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
  return f;
}

[[nodiscard]] bool Hide(HWND h, TTipData* t) {
  KillTimer(h, kHideTimer);
  if (!t->Shown) return true;
  // Cleared before the owner is told, so a hide requested from inside TTN_POP returns early
  // instead of notifying again.
  t->Shown = false;
  ShowWindow(h, SW_HIDE);
  if (t->Current < 0 || t->Current >= int(t->Tools.size())) return true;
  NMHDR n;
  n.hwndFrom = h;
  n.idFrom = t->Tools[size_t(t->Current)].Info.uId;
  n.code = TTN_POP;
  return TellTool(h, t->Tools[size_t(t->Current)].Info, &n);
}

[[nodiscard]] bool Show(HWND h, TTipData* t, POINT at) {
  if (t->Current < 0 || t->Current >= int(t->Tools.size())) return true;
  // A copy: the owner may change the tools while it answers.
  const TTool tool = t->Tools[size_t(t->Current)];
  std::string text;
  if (!TextOf(h, tool, &text)) return false;
  t->ShownText = text;
  if (t->ShownText.empty()) return true;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, ControlFont(t->Font));
  // With no maximum width, 10000 is just ample room for one line; DT_CALCRECT then shrinks the
  // rectangle to the text.
  RECT r{0, 0, t->MaxWidth > 0 ? t->MaxWidth : 10000, 0};
  DrawText(dc, t->ShownText.c_str(), int(t->ShownText.size()), &r, Format(h, t) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // Leaves 4 pixels at each side and 2 above and below, matching the inset in Paint. Text
  // measuring 60 by 13 gives a window of 68 by 17, and TTF_CENTERTIP would move that 34 pixels
  // left.
  const int w = r.right + 8, ht = r.bottom + 4;
  if (tool.Info.uFlags & TTF_CENTERTIP) at.x -= w / 2;
  SetWindowPos(h, HWND_TOPMOST, at.x, at.y, w, ht, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  t->Shown = true;
  InvalidateRect(h, nullptr, TRUE);
  NMHDR n;
  n.hwndFrom = h;
  n.idFrom = tool.Info.uId;
  n.code = TTN_SHOW;
  if (!TellTool(h, tool.Info, &n)) return false;
  // A tracked tip stays until its owner deactivates it, so only tips started by the pointer get
  // the hide timer.
  if (!t->Tracking) SetTimer(h, kHideTimer, t->AutoPop, nullptr);
  return true;
}

// Ends what the pointer started: a pending show and a shown tip.
[[nodiscard]] bool Pop(HWND h, TTipData* t) {
  KillTimer(h, kShowTimer);
  return Hide(h, t);
}

void Relay(HWND h, TTipData* t, const MSG* m) {
  if (!m || !t->Active || t->Tracking) return;
  switch (m->message) {
    case WM_MOUSEMOVE: {
      POINT screen{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      ClientToScreen(m->hwnd, &screen);
      int found = -1;
      // The loop does not stop at a match, so where tools overlap the one added last wins. Tools
      // with TTF_TRACK are left to TTM_TRACKACTIVATE.
      for (size_t i = 0; i < t->Tools.size(); ++i)
        if (!(t->Tools[i].Info.uFlags & TTF_TRACK) && ToolHas(t->Tools[i].Info, m->hwnd, screen)) found = int(i);
      if (found != t->Current) {
        // Read before Hide clears it: moving straight from a shown tip to another tool uses the
        // shorter Reshow delay, by default 100 instead of 500.
        const bool wasShown = t->Shown;
        // Runs while Current still names the old tool, because Hide sends TTN_POP to that tool's
        // owner.
        if (!Hide(h, t)) return;
        // The owner may have removed tools while hearing TTN_POP, so the index found earlier can
        // now be past the end.
        if (found >= int(t->Tools.size())) found = -1;
        t->Current = found;
        KillTimer(h, kShowTimer);
        if (found >= 0) SetTimer(h, kShowTimer, wasShown ? t->Reshow : t->Initial, nullptr);
      }
      if (found >= 0) {
        // A leave request is used up once WM_MOUSELEAVE is delivered, so it is renewed on each
        // move over a tool.
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m->hwnd;
        TrackMouseEvent(&tme);
      }
      break;
    }
    case WM_MOUSELEAVE:
      // Current is reset only if the tip survived, since otherwise t has been freed.
      if (Pop(h, t)) t->Current = -1;
      break;
    // Current is kept, so after a click the tip does not come back while the pointer stays on the
    // same tool; it has to leave or reach another tool first.
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
      (void)Pop(h, t);
      break;
    default:
      break;
  }
}

LRESULT RelayProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both properties are read before relaying, because an owner may delete the tool in response and
  // Unsubclass then removes them. The message can still go on to the former procedure.
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(w, kRelayProcProp));
  HWND tip = reinterpret_cast<HWND>(GetPropA(w, kRelayProp));
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE) {
    if (tip && IsWindow(tip)) {
      MSG m;
      m.hwnd = w;
      m.message = msg;
      m.wParam = wParam;
      m.lParam = lParam;
      SendMessageA(tip, TTM_RELAYEVENT, 0, LPARAM(&m));
      // The tip's notifications may have destroyed the window.
      if (!IsWindow(w)) return 0;
    }
  }
  // The window's last message: the properties are removed here, and the former procedure is put
  // back only if no one else has subclassed on top. The message is still passed on below.
  if (msg == WM_NCDESTROY) {
    RemovePropA(w, kRelayProp);
    RemovePropA(w, kRelayProcProp);
    if (previous && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)) == &RelayProc)
      SetWindowLongPtrA(w, GWLP_WNDPROC, LONG_PTR(previous));
  }
  return previous ? CallWindowProcA(previous, w, msg, wParam, lParam) : DefWindowProcA(w, msg, wParam, lParam);
}

void Subclass(HWND tip, HWND w) {
  // A window carries at most one relay. A second hook would store RelayProc as its own former
  // procedure and recurse without end.
  if (!w || GetPropA(w, kRelayProp)) return;
  // Both properties are set before the procedure is swapped, so RelayProc finds them from its
  // first message.
  SetPropA(w, kRelayProp, tip);
  SetPropA(w, kRelayProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrA(w, GWLP_WNDPROC)));
  SetWindowLongPtrA(w, GWLP_WNDPROC, LONG_PTR(&RelayProc));
}

void Unsubclass(HWND w) {
  if (!w || !GetPropA(w, kRelayProp)) return;
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(w, kRelayProcProp));
  // Only while ours is on top; otherwise the relay stays, harmlessly.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)) == &RelayProc) {
    SetWindowLongPtrA(w, GWLP_WNDPROC, LONG_PTR(previous));
    RemovePropA(w, kRelayProp);
    RemovePropA(w, kRelayProcProp);
  }
}

void SetToolText(TTool& tool, const TOOLINFOA* ti) {
  tool.Info.lpszText = ti->lpszText;
  if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(ti->lpszText)) tool.Text = ti->lpszText;
  else tool.Text.clear();
}

void Paint(HWND h, HDC dc, TTipData* t) {
  RECT r;
  GetClientRect(h, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(t->Font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  RECT text{r.left + 4, r.top + 2, r.right - 4, r.bottom - 2};
  DrawText(dc, t->ShownText.c_str(), int(t->ShownText.size()), &text, Format(h, t));
  RestoreDC(dc, saved);
}

// The tool a message's TOOLINFOA names, -1 for none.
int ToolOf(TTipData* t, LPARAM lParam) {
  const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
  return ti ? FindTool(t, ti) : -1;
}

// Before the data exists: tooltips are always pop-ups that float over
// everything, whatever style they were created with.
void OnNcCreate(HWND h) {
  CreateControlData<TTipData>(h);
  const LONG_PTR frame = LONG_PTR(WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_SYSMENU);
  // Show passes the text size plus padding as the whole window size, which holds only because the
  // frame styles are removed here.
  SetWindowLongPtrA(h, GWL_STYLE, (GetWindowLongPtrA(h, GWL_STYLE) & ~frame) | LONG_PTR(WS_POPUP));
  SetWindowLongPtrA(h, GWL_EXSTYLE,
                    (GetWindowLongPtrA(h, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)) |
                        WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
}

void OnNcDestroy(HWND h, TTipData* t) {
  // The hooks come off first, since the list of tools is freed with the data.
  for (TTool& tool : t->Tools)
    if (tool.Info.uFlags & TTF_SUBCLASS) Unsubclass(ToolWindow(tool.Info));
  FreeControlData<TTipData>(h);
}

void OnTimer(HWND h, TTipData* t, WPARAM id) {
  if (id == kShowTimer) {
    // Timers repeat until killed, and this one should fire once per rest of the pointer.
    KillTimer(h, kShowTimer);
    POINT p;
    GetCursorPos(&p);
    (void)Show(h, t, POINT{p.x, p.y + 20});
  } else if (id == kHideTimer) {
    (void)Hide(h, t);
  }
}

void OnActivate(HWND h, TTipData* t, WPARAM active) {
  t->Active = active != 0;
  if (!t->Active) (void)Pop(h, t);
}

void OnSetDelayTime(TTipData* t, WPARAM which, LPARAM lParam) {
  // Only the low word counts, read as signed, so 40000 becomes -25536 and selects the default like
  // any negative value.
  const int v = int(int16_t(LOWORD(uintptr_t(lParam))));
  switch (which) {
    case TTDT_INITIAL: t->Initial = v < 0 ? 500 : UINT(v); break;
    case TTDT_AUTOPOP: t->AutoPop = v < 0 ? 5000 : UINT(v); break;
    case TTDT_RESHOW: t->Reshow = v < 0 ? 100 : UINT(v); break;
    default:
      // Derives all three delays from one value: 200 gives Initial 200, AutoPop 2000 and Reshow
      // 40.
      t->Initial = v < 0 ? 500 : UINT(v);
      t->AutoPop = t->Initial * 10;
      t->Reshow = t->Initial / 5;
      break;
  }
}

LRESULT OnGetDelayTime(TTipData* t, WPARAM which) {
  return which == TTDT_AUTOPOP ? t->AutoPop : which == TTDT_RESHOW ? t->Reshow : t->Initial;
}

LRESULT OnAddTool(HWND h, TTipData* t, LPARAM lParam) {
  const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
  // A tool already in the list is refused, which keeps FindTool's answer unique.
  if (!ti || FindTool(t, ti) >= 0) return FALSE;
  TTool tool;
  tool.Info = *ti;
  SetToolText(tool, ti);
  t->Tools.push_back(tool);
  if (ti->uFlags & TTF_SUBCLASS) Subclass(h, ToolWindow(*ti));
  return TRUE;
}

void OnDelTool(HWND h, TTipData* t, LPARAM lParam) {
  int i = ToolOf(t, lParam);
  if (i < 0) return;
  if (i == t->Current) {
    if (!Hide(h, t)) return;
    // Its owner heard the tip go, and may have changed the tools.
    t->Current = -1;
    // Looked up again because the index may have moved while the owner was notified; the tool may
    // even be gone already.
    if ((i = ToolOf(t, lParam)) < 0) return;
  } else if (i < t->Current) {
    // Keeps Current on the same tool: with Current 2, erasing tool 0 moves that tool to index 1.
    --t->Current;
  }
  if (t->Tools[size_t(i)].Info.uFlags & TTF_SUBCLASS) Unsubclass(ToolWindow(t->Tools[size_t(i)].Info));
  t->Tools.erase(t->Tools.begin() + i);
}

void OnNewToolRect(TTipData* t, LPARAM lParam) {
  const int i = ToolOf(t, lParam);
  if (i >= 0) t->Tools[size_t(i)].Info.rect = reinterpret_cast<const TOOLINFOA*>(lParam)->rect;
}

LRESULT OnGetToolInfo(TTipData* t, LPARAM lParam) {
  auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
  const int i = ToolOf(t, lParam);
  if (i < 0) return FALSE;
  const TTool& tool = t->Tools[size_t(i)];
  // The caller's buffer pointer is saved because copying the record overwrites it. The text is
  // copied without a length limit, so the buffer must hold all of it and the terminator.
  const LPSTR buffer = ti->lpszText;
  *ti = tool.Info;
  ti->lpszText = buffer;
  if (buffer && tool.Info.lpszText != LPSTR_TEXTCALLBACKA)
    std::memcpy(buffer, tool.Text.c_str(), tool.Text.size() + 1);
  return TRUE;
}

// TTM_SETTOOLINFOA takes the whole record, TTM_UPDATETIPTEXTA its text.
void OnSetToolInfo(HWND h, TTipData* t, UINT msg, LPARAM lParam) {
  const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
  const int i = ToolOf(t, lParam);
  if (i < 0) return;
  TTool& tool = t->Tools[size_t(i)];
  if (msg == TTM_SETTOOLINFOA) tool.Info = *ti;
  SetToolText(tool, ti);
  // A tip already on screen takes the new text at once but keeps its current size and place.
  if (i == t->Current && t->Shown) {
    std::string text;
    if (!TextOf(h, tool, &text)) return;
    t->ShownText = text;
    InvalidateRect(h, nullptr, TRUE);
  }
}

LRESULT OnGetText(HWND h, TTipData* t, WPARAM room, LPARAM lParam) {
  auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
  const int i = ToolOf(t, lParam);
  if (i < 0 || !ti->lpszText) return 0;
  std::string text;
  (void)TextOf(h, t->Tools[size_t(i)], &text);  // the caller's buffer is all it writes after
  // A room of 0 means no stated limit, and replacing it here also keeps size - 1 from wrapping.
  // With room 5 and an 8-character text, 4 characters and the terminator are written and 4 is
  // returned.
  const size_t size = room ? size_t(room) : text.size() + 1;
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(ti->lpszText, text.data(), n);
  ti->lpszText[n] = 0;
  return LRESULT(n);
}

LRESULT OnSetMaxTipWidth(TTipData* t, LPARAM width) {
  const int old = t->MaxWidth;
  t->MaxWidth = int(width);
  return old;
}

void OnPopup(HWND h, TTipData* t) {
  POINT p;
  GetCursorPos(&p);
  if (t->Current >= 0) (void)Show(h, t, POINT{p.x, p.y + 20});
}

void OnTrackActivate(HWND h, TTipData* t, WPARAM activate, LPARAM lParam) {
  if (!activate) {
    t->Tracking = false;
    (void)Hide(h, t);
    return;
  }
  const int i = ToolOf(t, lParam);
  if (i < 0) return;
  // Set before Show so that no hide timer is started; while it is set, Relay also ignores the
  // mouse.
  t->Tracking = true;
  t->Current = i;
  (void)Show(h, t, t->TrackPos);
}

void OnTrackPosition(HWND h, TTipData* t, LPARAM lParam) {
  // Stored even when nothing is tracked, as TTM_TRACKACTIVATE shows the tip at the last position
  // given. The coordinates are signed, so screens left of or above the primary one work.
  t->TrackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (t->Tracking && t->Shown)
    SetWindowPos(h, nullptr, t->TrackPos.x, t->TrackPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TTipData* t = ControlData<TTipData>(h);
  // Until WM_NCCREATE has made the data, and again after WM_NCDESTROY has freed it, messages get
  // default handling only.
  if (!t) {
    if (msg == WM_NCCREATE) OnNcCreate(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, t, &Paint)) return *r;
  switch (msg) {
    case WM_NCDESTROY:
      OnNcDestroy(h, t);
      return DefWindowProcA(h, msg, wParam, lParam);
    // Lets the mouse through to the tool beneath; if the tip took the mouse itself, the tool would
    // get a leave message and the tip would hide.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_TIMER: OnTimer(h, t, wParam); return 0;
    case TTM_ACTIVATE: OnActivate(h, t, wParam); return 0;
    case TTM_SETDELAYTIME: OnSetDelayTime(t, wParam, lParam); return 0;
    case TTM_GETDELAYTIME: return OnGetDelayTime(t, wParam);
    case TTM_ADDTOOLA: return OnAddTool(h, t, lParam);
    case TTM_DELTOOLA: OnDelTool(h, t, lParam); return 0;
    case TTM_NEWTOOLRECTA: OnNewToolRect(t, lParam); return 0;
    case TTM_GETTOOLINFOA: return OnGetToolInfo(t, lParam);
    case TTM_SETTOOLINFOA:
    case TTM_UPDATETIPTEXTA: OnSetToolInfo(h, t, msg, lParam); return 0;
    case TTM_GETTEXTA: return OnGetText(h, t, wParam, lParam);
    case TTM_GETTOOLCOUNT: return LRESULT(t->Tools.size());
    case TTM_RELAYEVENT: Relay(h, t, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_SETMAXTIPWIDTH: return OnSetMaxTipWidth(t, lParam);
    // The result can be dropped here and in the handlers that end with such a call, because
    // nothing touches t afterwards.
    case TTM_POP: (void)Pop(h, t); return 0;
    case TTM_POPUP: OnPopup(h, t); return 0;
    case TTM_UPDATE: InvalidateRect(h, nullptr, TRUE); return 0;
    case TTM_TRACKACTIVATE: OnTrackActivate(h, t, wParam, lParam); return 0;
    case TTM_TRACKPOSITION: OnTrackPosition(h, t, lParam); return 0;
    default: break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterTooltipsClass() {
  // CS_SAVEBITS suits a small window shown briefly: the system can restore what it covered without
  // repainting the windows below.
  RegisterControlClass(TOOLTIPS_CLASS, &TipProc, CS_SAVEBITS | CS_DBLCLKS, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
