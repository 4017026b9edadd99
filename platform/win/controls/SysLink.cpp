// The link control.
#include "platform/win/controls/SysLink.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"

namespace win {
namespace {

using namespace detail;

// A piece of the text: plain (Link -1) or part of the link of that index.
struct TRun {
  std::string Text;
  int Link = -1;
};

struct TLink {
  std::string Id;
  std::string Url;
  std::vector<RECT> Rects;  // where its words stand, as laid out last
};

struct TLinkData {
  HFONT Font = nullptr;
  HFONT LinkFont = nullptr;  // the font underlined, made for each font set
  std::vector<TRun> Runs;
  std::vector<TLink> Links;
  int Focus = -1;    // the link with the keyboard focus
  int Pressed = -1;  // the link the left button went down on
  // The client width Rects were measured for; -1 forces LayOut to measure again, so whatever
  // changes text, fonts or links must reset it.
  int LaidOutWidth = -1;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }

// Compares only the tag's own characters, ignoring case, so "<a" also matches the start of
// "<abbr"; Parse checks the character that follows.
bool TagAt(const std::string& s, size_t i, const char* tag) {
  const size_t n = std::char_traits<char>::length(tag);
  return i + n <= s.size() && EqualsNoCase(s.substr(i, n), tag);
}

// Reads the attributes of an opening tag from i (just after "<a") up to its
// '>'; answers the position after it, or npos when the tag never closes.
size_t ReadAttributes(const std::string& s, size_t i, TLink& link) {
  // Each round skips blanks, then takes one name and its optional value. It moves on by at least
  // one character, since a round that does not return starts on a name character or on '='.
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) return std::string::npos;
    if (s[i] == '>') return i + 1;
    const size_t nameStart = i;
    while (i < s.size() && s[i] != '=' && s[i] != '>' && s[i] != ' ') ++i;
    const std::string name = s.substr(nameStart, i - nameStart);
    std::string value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        const char quote = s[i++];
        const size_t end = s.find(quote, i);
        // An unclosed quote makes the whole tag unreadable, and Parse then keeps it as text.
        if (end == std::string::npos) return std::string::npos;
        value = s.substr(i, end - i);
        i = end + 1;
      } else {
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '>') ++i;
        value = s.substr(start, i - start);
      }
    }
    // Other attributes are read past and dropped; when one is repeated, the last value stands.
    if (EqualsNoCase(name, "href")) link.Url = value;
    if (EqualsNoCase(name, "id")) link.Id = value;
  }
}

// Splits the markup into plain runs and links; a tag that is not one (or an
// opening tag never closed by '>') stays text.
void Parse(TLinkData* d, const std::string& markup) {
  d->Runs.clear();
  d->Links.clear();
  // Both index the old Links, which are gone.
  d->Focus = d->Pressed = -1;
  d->LaidOutWidth = -1;
  int current = -1;
  auto add = [&](char c) {
    // Neighbouring characters of the same link share a run: "See <a>this</a>." gives "See " with
    // -1, "this" with 0 and "." with -1.
    if (d->Runs.empty() || d->Runs.back().Link != current) d->Runs.push_back({{}, current});
    d->Runs.back().Text += c;
  };
  for (size_t i = 0; i < markup.size();) {
    // Only outside a link, so a second "<a" inside one stays text. The character after "<a" must
    // be '>' or a blank.
    if (current < 0 && TagAt(markup, i, "<a") && i + 2 < markup.size() &&
        (markup[i + 2] == '>' || markup[i + 2] == ' ' || markup[i + 2] == '\t')) {
      TLink link;
      // Read into a local link, so a tag that never closes leaves Links untouched and its '<'
      // falls through to add.
      const size_t after = ReadAttributes(markup, i + 2, link);
      if (after != std::string::npos) {
        d->Links.push_back(link);
        current = int(d->Links.size()) - 1;
        i = after;
        continue;
      }
    }
    // A link whose closing tag is missing runs to the end of the text.
    if (current >= 0 && TagAt(markup, i, "</a>")) {
      current = -1;
      i += 4;
      continue;
    }
    add(markup[i++]);
  }
}

HFONT UnderlinedOf(HFONT font) {
  LOGFONTA lf{};
  GetObjectA(ControlFont(font), sizeof(lf), &lf);
  lf.lfUnderline = TRUE;
  return CreateFontIndirectA(&lf);
}

void SetFonts(TLinkData* d, HFONT font) {
  // Only the underlined font belongs to the control; the font it was given is not deleted here.
  if (d->LinkFont) DeleteObject(d->LinkFont);
  d->Font = font;
  d->LinkFont = UnderlinedOf(font);
  d->LaidOutWidth = -1;
}

// A word or a run of spaces, or a line break, of one run.
struct TPiece {
  std::string Text;
  int Link;
  bool Break;
};

std::vector<TPiece> Pieces(const TLinkData* d) {
  std::vector<TPiece> out;
  for (const TRun& r : d->Runs) {
    size_t i = 0;
    auto lineEnd = [&](size_t k) { return r.Text[k] == '\n' || r.Text[k] == '\r'; };
    // Cuts "go on\r\nnow" into "go", a space, "on", a break and "now". Only ' ' counts as space,
    // so a tab is part of a word.
    while (i < r.Text.size()) {
      // CR LF, LF and CR each break the line once.
      if (lineEnd(i)) {
        out.push_back({{}, r.Link, true});
        i += r.Text[i] == '\r' && i + 1 < r.Text.size() && r.Text[i + 1] == '\n' ? 2 : 1;
        continue;
      }
      const bool space = r.Text[i] == ' ';
      size_t j = i;
      while (j < r.Text.size() && !lineEnd(j) && (r.Text[j] == ' ') == space) ++j;
      out.push_back({r.Text.substr(i, j - i), r.Link, false});
      i = j;
    }
  }
  return out;
}

// Places the words from the top left, a line further down when the next
// word would pass the right edge; calls Place for each with its rectangle.
template <class F>
void Layout(HWND h, HDC dc, TLinkData* d, F&& Place) {
  RECT client;
  GetClientRect(h, &client);
  const int lineHeight = FontLineHeight(ControlFont(d->Font));
  int x = 0, y = 0;
  for (const TPiece& p : Pieces(d)) {
    if (p.Break) {
      x = 0;
      y += lineHeight;
      continue;
    }
    // Measured in the font it will be drawn in. The last font stays selected, so callers restore
    // the DC's own afterwards.
    SelectObject(dc, p.Link >= 0 ? d->LinkFont : ControlFont(d->Font));
    const int width = TextExtent(dc, p.Text).cx;
    const bool space = p.Text[0] == ' ';
    // At x 80 a word 30 wide passes a right edge of 100 and starts the next line. A word at x 0
    // stays there however wide it is, or an empty line would come before it. Spaces do not wrap.
    if (!space && x > 0 && x + width > client.right) {
      x = 0;
      y += lineHeight;
    }
    if (space && x == 0) continue;  // no line starts with spaces
    Place(p, RECT{x, y, x + width, y + lineHeight});
    x += width;
  }
}

// Runs Layout without drawing and keeps the rectangles of link pieces for hit testing and the
// focus frame.
void LayOut(HWND h, TLinkData* d) {
  RECT client;
  GetClientRect(h, &client);
  if (d->LaidOutWidth == client.right) return;
  d->LaidOutWidth = client.right;
  for (TLink& l : d->Links) l.Rects.clear();
  HDC dc = GetDC(h);
  const HGDIOBJ old = SelectObject(dc, ControlFont(d->Font));
  Layout(h, dc, d, [d](const TPiece& p, const RECT& r) {
    if (p.Link >= 0) d->Links[size_t(p.Link)].Rects.push_back(r);
  });
  // Puts back the former font, so the link font is not left selected where SetFonts may later
  // delete it.
  SelectObject(dc, old);
  ReleaseDC(h, dc);
}

// Answers -1 when p is on no link. LayOut runs first, so the rectangles fit the current width and
// text.
int LinkAt(HWND h, TLinkData* d, POINT p) {
  LayOut(h, d);
  for (size_t i = 0; i < d->Links.size(); ++i)
    for (const RECT& r : d->Links[i].Rects)
      if (RectHas(r, p)) return int(i);
  return -1;
}

void Paint(HWND h, HDC dc, TLinkData* d) {
  RECT client;
  GetClientRect(h, &client);
  const int saved = SaveDC(dc);
  HBRUSH background = nullptr;
  // The parent is asked for the brush and may destroy the control while answering; then d must not
  // be touched, and only the DC is put back.
  if (!ControlColorBrush(h, dc, WM_CTLCOLORSTATIC, &background)) {
    RestoreDC(dc, saved);
    return;
  }
  if (!(StyleOf(h) & LWS_TRANSPARENT)) FillRect(dc, &client, background);
  const bool enabled = IsWindowEnabled(h) != 0;
  // Read after the parent was asked, so a text colour it set in the DC is the one used.
  const COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  const COLORREF link = enabled ? GetSysColor(COLOR_HOTLIGHT) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(dc, TRANSPARENT);
  Layout(h, dc, d, [&](const TPiece& p, const RECT& r) {
    SelectObject(dc, p.Link >= 0 ? d->LinkFont : ControlFont(d->Font));
    SetTextColor(dc, p.Link >= 0 ? link : text);
    TextOutA(dc, r.left, r.top, p.Text.c_str(), int(p.Text.size()));
  });
  if (GetFocus() == h && d->Focus >= 0) {
    // Painting places the words afresh and does not fill Rects, so they are brought up to date
    // before the frames are drawn.
    LayOut(h, d);
    for (const RECT& r : d->Links[size_t(d->Focus)].Rects) DrawFocusRect(dc, &r);
  }
  RestoreDC(dc, saved);
}

void CopyWide(WCHAR* into, int size, const std::string& text) {
  // One place is held back for the closing zero. A failed conversion answers 0 and leaves an empty
  // string.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), into, size - 1);
  into[std::max(0, n)] = 0;
}

// index must name an existing link, as it is used unchecked.
void NotifyLink(HWND h, TLinkData* d, UINT code, int index) {
  NMLINK n{};
  n.item.mask = LIF_ITEMINDEX | LIF_STATE | LIF_ITEMID | LIF_URL;
  n.item.iLink = index;
  n.item.state = LIS_ENABLED | (index == d->Focus ? LIS_FOCUSED : 0);
  n.item.stateMask = LIS_ENABLED | LIS_FOCUSED | LIS_VISITED;
  CopyWide(n.item.szID, MAX_LINKID_TEXT, d->Links[size_t(index)].Id);
  CopyWide(n.item.szUrl, L_MAX_URL_LENGTH, d->Links[size_t(index)].Url);
  (void)SendNotify(h, code, &n.hdr);  // the last thing either path does
}

void SetLinkFocus(HWND h, TLinkData* d, int index) {
  if (index == d->Focus) return;
  d->Focus = index;
  InvalidateRect(h, nullptr, TRUE);
}

// Tab moves within the control while there is a link that way.
bool TabStaysInside(const TLinkData* d, bool back) {
  // With three links, forward from 1 gives 2 and stays inside; from 2 it gives 3 and Tab leaves.
  // With no focused link the answer is false.
  const int next = d->Focus + (back ? -1 : 1);
  return d->Focus >= 0 && next >= 0 && next < int(d->Links.size());
}

LRESULT SysLinkProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TLinkData* d = ControlData<TLinkData>(h);
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    d = CreateControlData<TLinkData>(h);
    SetFonts(d, nullptr);
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    Parse(d, cs && cs->lpszName ? cs->lpszName : "");
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  // Taken before the shared handler, because the underlined font has to be remade along with the
  // plain one.
  if (msg == WM_SETFONT) {
    SetFonts(d, reinterpret_cast<HFONT>(wParam));
    if (LOWORD(uintptr_t(lParam))) InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint)) return *r;
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_NCDESTROY:
      if (d->LinkFont) DeleteObject(d->LinkFont);
      FreeControlData<TLinkData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      Parse(d, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_SIZE:
    case WM_ENABLE:
      d->LaidOutWidth = -1;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETCURSOR: {
      POINT p;
      // WM_SETCURSOR carries no position, so the pointer is asked for and turned into client
      // coordinates.
      GetCursorPos(&p);
      ScreenToClient(h, &p);
      if (LOWORD(uintptr_t(lParam)) == HTCLIENT && LinkAt(h, d, p) >= 0) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return TRUE;
      }
      return DefWindowProcA(h, msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
      // Set before SetFocus, whose WM_SETFOCUS would otherwise move the focus to the first or last
      // link.
      d->Pressed = LinkAt(h, d, at);
      if (d->Pressed >= 0) {
        // The release counts only over the same link, wherever it happens.
        SetCapture(h);
        SetLinkFocus(h, d, d->Pressed);
        SetFocus(h);
      }
      return 0;
    case WM_LBUTTONUP: {
      // Taken and cleared before ReleaseCapture, whose WM_CAPTURECHANGED would wipe it.
      const int pressed = d->Pressed;
      d->Pressed = -1;
      if (GetCapture() == h) ReleaseCapture();
      if (pressed >= 0 && LinkAt(h, d, at) == pressed) NotifyLink(h, d, NM_CLICK, pressed);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != h) d->Pressed = -1;
      return 0;
    case WM_SETFOCUS:
      // Entered by the keyboard: at the first link, or the last going back.
      if (d->Pressed < 0 && !d->Links.empty())
        SetLinkFocus(h, d, GetKeyState(VK_SHIFT) < 0 ? int(d->Links.size()) - 1 : 0);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: {
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      if (m && m->message == WM_KEYDOWN) {
        // Claims Tab only while another link lies that way; otherwise the dialog moves the focus
        // on to the next control.
        if (m->wParam == VK_TAB && TabStaysInside(d, GetKeyState(VK_SHIFT) < 0)) return DLGC_WANTTAB;
        if (m->wParam == VK_RETURN && d->Focus >= 0 && !(StyleOf(h) & LWS_IGNORERETURN)) return DLGC_WANTMESSAGE;
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        const bool back = GetKeyState(VK_SHIFT) < 0;
        if (TabStaysInside(d, back)) SetLinkFocus(h, d, d->Focus + (back ? -1 : 1));
      } else if (wParam == VK_RETURN && d->Focus >= 0 && !(StyleOf(h) & LWS_IGNORERETURN)) {
        NotifyLink(h, d, NM_RETURN, d->Focus);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
// No class brush: Paint fills the background itself, unless LWS_TRANSPARENT is set.
void RegisterSysLinkClass() { RegisterControlClass(WC_LINKA, &SysLinkProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW, -1); }
}  // namespace detail

}  // namespace win
