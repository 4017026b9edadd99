// The status bar.
#include "platform/win/controls/StatusBar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"

namespace win {
namespace {

using namespace detail;

// Keeps a row of text parts along an edge of the parent window. StatusProc holds them in a
// TStatusData from WM_NCCREATE to WM_NCDESTROY; setters change it and invalidate, and Paint asks
// PartRect for each place and DrawPart for the content. Simple mode shows one separate text
// instead and leaves the parts as they were. WM_CREATE and WM_SIZE lead to AlignToParent, which
// moves the bar itself. Owner-drawn parts call the parent in the middle of painting, so the bar or
// its parts may change or vanish there.
constexpr int kBorderV = 2;   // above and below the parts
constexpr int kGap = 2;       // between parts

struct TPart {
  std::string Text;
  WPARAM Flags = 0;       // SBT_*
  LPARAM Data = 0;        // owner-drawn parts: the value given
  // An edge in client coordinates, not a width; -1 reaches to the right end.
  int Right = -1;
  HICON Icon = nullptr;
  std::string Tip;
};

struct TStatusData {
  // Never empty: it starts with one part and SB_SETPARTS refuses a count below one, so code may
  // use part 0 without a check.
  std::vector<TPart> Parts = std::vector<TPart>(1);
  TPart Simple;
  bool IsSimple = false;
  HFONT Font = nullptr;
  COLORREF Back = CLR_DEFAULT;
  int MinHeight = 0;
  // Set while AlignToParent moves the bar, because that move sends WM_SIZE, which calls
  // AlignToParent again.
  bool Aligning = false;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }

// A font line of 16 gives 16 + 4 + 5 = 25, unless the minimum height is larger.
int Height(TStatusData* s) { return std::max(s->MinHeight, FontLineHeight(s->Font) + 2 * kBorderV + 5); }

int GripSize(HWND h) {
  if (!(StyleOf(h) & SBARS_SIZEGRIP)) return 0;
  HWND top = GetAncestor(h, GA_ROOT);
  // A maximized window cannot be sized by its corner, so the grip goes away. Zero stands for no
  // grip, and callers test for it.
  if (top && IsZoomed(top)) return 0;
  RECT c;
  GetClientRect(h, &c);
  // The grip is as wide as the bar is high.
  return c.bottom - c.top;
}

RECT PartRect(HWND h, TStatusData* s, int i) {
  RECT c;
  GetClientRect(h, &c);
  if (s->IsSimple || i == int(SB_SIMPLEID)) return RECT{0, kBorderV, c.right - GripSize(h), c.bottom};
  // A part starts one gap after the previous edge. Edges 100, 200 and -1 in a client 300 wide give
  // 0 to 100, 102 to 200 and 202 to 300. The index must name an existing part.
  const int left = i == 0 ? 0 : std::max(0, int(s->Parts[size_t(i - 1)].Right == -1 ? c.right : s->Parts[size_t(i - 1)].Right) + kGap);
  int right = s->Parts[size_t(i)].Right;
  if (right < 0 || right > c.right) right = c.right;
  // Only a part reaching to the end makes room for the grip: with a grip of 25 the last part above
  // ends at 275. A part with a fixed edge keeps it.
  if (right > c.right - GripSize(h) && s->Parts[size_t(i)].Right < 0) right = c.right - GripSize(h);
  // Parts beyond the end become empty instead of inverted: in a client 90 wide the second part
  // above runs from 102 to 102.
  return RECT{left, kBorderV, std::max(left, right), c.bottom};
}

// False when the bar is gone after its parent drew a part (see Alive).
[[nodiscard]] bool DrawPart(HWND h, HDC dc, const TPart& p, RECT r, int index) {
  if (!(p.Flags & SBT_NOBORDERS)) {
    RECT e = r;
    DrawEdge(dc, &e, (p.Flags & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  }
  RECT inner{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
  if (p.Flags & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlID = UINT(ControlId(h));
    dis.itemID = UINT(index);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = inner;
    dis.itemData = ULONG_PTR(p.Data);
    return ParentDrawsItem(h, dis);
  }
  if (p.Icon) {
    const int side = GetSystemMetrics(SM_CXSMICON);
    DrawIconEx(dc, inner.left, (inner.top + inner.bottom - side) / 2, p.Icon, side, side, 0, nullptr, DI_NORMAL);
    // The text starts after the icon, since all pieces share what is left of this rectangle.
    inner.left += side + 2;
  }
  // Tabs split the text into left, centred and right-aligned pieces.
  std::string pieces[3];
  if (p.Flags & SBT_NOTABPARSING) {
    pieces[0] = p.Text;
  } else {
    int slot = 0;
    for (char ch : p.Text) {
      // Only the first two tabs separate. "A\tB\tC\tD" gives "A", "B" and "C\tD", the last still
      // holding its tab.
      if (ch == '\t' && slot < 2) ++slot;
      else pieces[slot] += ch;
    }
  }
  const UINT base = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                    ((p.Flags & SBT_RTLREADING) ? DT_RTLREADING : 0);
  const UINT aligns[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int k = 0; k < 3; ++k)
    if (!pieces[k].empty()) DrawText(dc, pieces[k].c_str(), int(pieces[k].size()), &inner, base | aligns[k]);
  return true;
}

void Paint(HWND h, HDC dc, TStatusData* s) {
  RECT c;
  GetClientRect(h, &c);
  const int saved = SaveDC(dc);
  HBRUSH back = s->Back == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->Back);
  FillRect(dc, &c, back);
  // Only the brush created here is deleted; the system colour brush is shared and must stay.
  if (s->Back != CLR_DEFAULT) DeleteObject(back);
  SelectObject(dc, ControlFont(s->Font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  bool alive = true;
  if (s->IsSimple) {
    TPart simple = s->Simple;
    // Set on the copy, so the flags stored with the simple text stay as the sender gave them.
    simple.Flags |= SBT_NOBORDERS;
    alive = DrawPart(h, dc, simple, PartRect(h, s, int(SB_SIMPLEID)), int(SB_SIMPLEID));
  } else {
    // A part is drawn from a copy: the parent drawing one may change them.
    for (size_t i = 0; alive && i < s->Parts.size(); ++i) {
      const TPart part = s->Parts[i];
      alive = DrawPart(h, dc, part, PartRect(h, s, int(i)), int(i));
    }
  }
  // With the window gone its data is gone too, so only the DC may still be used.
  if (!alive) {
    RestoreDC(dc, saved);
    return;
  }
  if (const int grip = GripSize(h)) {
    RECT g{c.right - grip, c.bottom - grip, c.right, c.bottom};
    DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
  RestoreDC(dc, saved);
}

void AlignToParent(HWND h, TStatusData* s) {
  const DWORD style = StyleOf(h);
  if ((style & (CCS_NOPARENTALIGN | CCS_NORESIZE)) || s->Aligning) return;
  HWND parent = GetParent(h);
  if (!parent) return;
  RECT pc;
  GetClientRect(parent, &pc);
  const int height = Height(s);
  s->Aligning = true;
  // CCS_BOTTOM serves as the mask here. Only an exact CCS_TOP puts the bar at the top; no position
  // style at all means the bottom. In a client 400 high, a bar of 25 then sits at 375.
  const bool top = (style & CCS_BOTTOM) == CCS_TOP;
  SetWindowPos(h, nullptr, 0, top ? 0 : pc.bottom - height, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  s->Aligning = false;
}

// The index is the low byte alone, since SB_SETTEXTA packs style flags above it. Gives null for a
// part that does not exist. The pointer holds only until the parts are resized.
TPart* PartOf(TStatusData* s, WPARAM index) {
  if ((index & 0xFF) == SB_SIMPLEID) return &s->Simple;
  return (index & 0xFF) < s->Parts.size() ? &s->Parts[index & 0xFF] : nullptr;
}

void FontChanged(HWND h, TStatusData*, bool redraw) {
  if (redraw) InvalidateRect(h, nullptr, FALSE);
}

LRESULT StatusProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TStatusData* s = ControlData<TStatusData>(h);
  if (!s) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    s = CreateControlData<TStatusData>(h);
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // The name may be a resource number instead of a pointer, which must not be read as text.
    if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->Parts[0].Text = cs->lpszName;
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  // A DC that comes with WM_PAINT is painted into.
  if (msg == WM_PAINT && wParam) {
    Paint(h, reinterpret_cast<HDC>(wParam), s);
    return 0;
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, s, &Paint, &FontChanged)) return *r;
  switch (msg) {
    case WM_CREATE:
      AlignToParent(h, s);
      return 0;
    case WM_NCDESTROY:
      FreeControlData<TStatusData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SIZE:
      AlignToParent(h, s);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_NCHITTEST: {
      // Over the grip, the parent window is sized.
      const int grip = GripSize(h);
      if (grip) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Hit tests come in screen coordinates, while the grip is measured in the client area.
        ScreenToClient(h, &p);
        RECT c;
        GetClientRect(h, &c);
        if (p.x >= c.right - grip && p.y >= c.bottom - grip) return HTBOTTOMRIGHT;
      }
      break;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == WPARAM(HTBOTTOMRIGHT)) {
        HWND top = GetAncestor(h, GA_ROOT);
        // Sent on to the top-level window, because the default handling would size the bar itself.
        // The point is already in screen coordinates.
        if (top) SendMessageA(top, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, lParam);
        return 0;
      }
      break;
    case WM_SETTEXT:
      DefWindowProcA(h, msg, wParam, lParam);
      s->Parts[0].Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case SB_SETTEXTA: {
      TPart* p = PartOf(s, wParam);
      if (!p) return FALSE;
      // A wParam of 0x0201 means part 1 with SBT_POPOUT. The flags are replaced whole, so a style
      // not repeated is lost.
      p->Flags = wParam & ~WPARAM(0xFF);
      // For an owner-drawn part the value is kept as given and never read as a string; the parent
      // gets it back as itemData.
      if (p->Flags & SBT_OWNERDRAW) p->Data = lParam;
      else p->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      TPart* p = PartOf(s, wParam);
      if (!p) return 0;
      if (msg == SB_GETTEXTA && (p->Flags & SBT_OWNERDRAW)) return p->Data;
      if (msg == SB_GETTEXTA && lParam) std::memcpy(reinterpret_cast<char*>(lParam), p->Text.c_str(), p->Text.size() + 1);
      // Length in the low word, flags in the high one: five characters with SBT_POPOUT give
      // 0x02000005.
      return LRESULT(MAKELONG(WORD(p->Text.size()), WORD(p->Flags >> 8 << 8)));
    }
    case SB_SETPARTS: {
      const int n = int(wParam);
      // Checked before anything changes, so a refused call leaves the old parts in place.
      if (n <= 0 || n > 256 || !lParam) return FALSE;
      const auto* edges = reinterpret_cast<const int*>(lParam);
      // Parts that remain keep their text, icon and flags; new ones start blank.
      s->Parts.resize(size_t(n));
      for (int i = 0; i < n; ++i) s->Parts[size_t(i)].Right = edges[i];
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* edges = reinterpret_cast<int*>(lParam);
      const int n = int(s->Parts.size());
      // Writes no more edges than the sender has room for, yet the full count is returned. A null
      // array just asks for the count.
      for (int i = 0; edges && i < n && i < int(wParam); ++i) edges[i] = s->Parts[size_t(i)].Right;
      return n;
    }
    case SB_GETBORDERS: {
      auto* b = reinterpret_cast<int*>(lParam);
      if (!b) return FALSE;
      b[0] = 0;
      b[1] = kBorderV;
      b[2] = kGap;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      // Clamped before the borders are added, so the sum cannot overflow; 20 becomes 24. The bar
      // takes the new height at its next alignment.
      s->MinHeight = std::clamp(int(wParam), 0, 0x7FFF) + 2 * kBorderV;
      return 0;
    case SB_SIMPLE:
      s->IsSimple = wParam != 0;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case SB_ISSIMPLE:
      return s->IsSimple;
    case SB_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // In simple mode the index is ignored and the whole text area is given.
      if (!r || (!s->IsSimple && wParam >= s->Parts.size())) return FALSE;
      *r = PartRect(h, s, s->IsSimple ? int(SB_SIMPLEID) : int(wParam));
      return TRUE;
    }
    case SB_SETICON: {
      TPart* p = PartOf(s, wParam == WPARAM(-1) ? SB_SIMPLEID : wParam);
      if (!p) return FALSE;
      p->Icon = reinterpret_cast<HICON>(lParam);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case SB_GETICON: {
      TPart* p = PartOf(s, wParam == WPARAM(-1) ? SB_SIMPLEID : wParam);
      return p ? LRESULT(p->Icon) : 0;
    }
    case SB_SETTIPTEXTA:
      if (TPart* p = PartOf(s, wParam)) p->Tip = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return 0;
    case SB_GETTIPTEXTA: {
      TPart* p = PartOf(s, LOWORD(wParam));
      auto* out = reinterpret_cast<char*>(lParam);
      const size_t room = HIWORD(wParam);
      if (p && out && room) {
        // One byte is kept for the terminator: with room for 8, a tip of 12 characters is cut to
        // 7.
        const size_t n = std::min(room - 1, p->Tip.size());
        std::memcpy(out, p->Tip.data(), n);
        out[n] = 0;
      }
      return 0;
    }
    case SB_SETBKCOLOR: {
      const COLORREF old = s->Back;
      s->Back = COLORREF(lParam);
      InvalidateRect(h, nullptr, FALSE);
      return LRESULT(old);
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterStatusBarClass() {
  // A new width moves the grip and the parts that reach the end, so any change of size redraws the
  // whole bar.
  RegisterControlClass(STATUSCLASSNAME, &StatusProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
