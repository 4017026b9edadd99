// Registration of the standard window classes and the helpers they share.
#include "platform/win/user/StdControls.h"

#include <memory>
#include <vector>

#include "platform/win/user/Cursors.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/gdi/SysColors.h"

namespace win {

// Hands out the same cached handle on each call, so a caller must not delete it.
HFONT DefaultControlFont() {
  // "MS Sans Serif" 8 pt, the classic dialog font, made once for the process.
  static HFONT font = [] {
    LOGFONTA lf;
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char face[] = "MS Sans Serif";
    // sizeof face counts the closing zero, so 14 bytes are copied: 13 letters and spaces, then the
    // terminator.
    for (size_t i = 0; i < sizeof face; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
  }();
  return font;
}

namespace detail {

void RegisterSystemClasses() {
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEditClass();
  RegisterListBoxClass();
  RegisterComboBoxClasses();
  RegisterScrollBarClass();
  RegisterStatusBarClass();
  RegisterTooltipsClass();
  RegisterMenuClass();
  RegisterDialogClass();
  RegisterCommonControlClasses();
}

void RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, int background) {
  WNDCLASSEXA wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = int(sizeof(void*));
  wc.hCursor = LoadCursorA(nullptr, cursor);
  // A class background is given as a system colour index plus one, which keeps index 0 apart from
  // "no brush"; a negative background leaves the brush null.
  wc.hbrBackground = background >= 0 ? reinterpret_cast<HBRUSH>(uintptr_t(background + 1)) : nullptr;
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

int ControlId(HWND h) { return int(GetWindowLongPtrA(h, GWLP_ID)); }

// A child reports to its parent, while a window without WS_CHILD reports to its owner, which may
// be null.
HWND NotifyTarget(HWND h) {
  if (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) return GetParent(h);
  return GetWindow(h, GW_OWNER);
}

namespace {
int gAskingProcedures = 0;
std::vector<std::unique_ptr<TAskingState>> gReleasedWhileAsking;
}  // namespace

TAskingProcedure::TAskingProcedure() { ++gAskingProcedures; }

TAskingProcedure::~TAskingProcedure() {
  // Procedures nest, so only the one that brings the count back to zero frees the parked states;
  // they go when released leaves scope.
  if (--gAskingProcedures > 0) return;
  // Freeing runs no window code, yet the list is taken first.
  const auto released = std::move(gReleasedWhileAsking);
  gReleasedWhileAsking.clear();
}

// Takes ownership of s. A state whose Asking count is above zero while a procedure runs is parked
// until the outermost one ends; otherwise it is deleted at once, and null does nothing.
void ReleaseAskingState(TAskingState* s) {
  if (s && s->Asking > 0 && gAskingProcedures > 0)
    gReleasedWhileAsking.emplace_back(s);
  else
    delete s;
}

// Answers whether h outlived the message, not what the receiver said; that goes to *answer, which
// is 0 when there is nobody to tell.
bool SendToParent(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* answer, HWND teller) {
  const HWND target = NotifyTarget(teller ? teller : h);
  const LRESULT r = target ? SendMessageA(target, msg, wParam, lParam) : 0;
  if (answer) *answer = r;
  return Alive(h);
}

bool NotifyParent(HWND h, WORD code) {
  return SendToParent(h, WM_COMMAND, MAKEWPARAM(WORD(ControlId(h)), code), LPARAM(h));
}

bool ControlColorBrush(HWND h, HDC dc, UINT ctlColorMsg, HBRUSH* brush) {
  HWND target = NotifyTarget(h);
  LRESULT r = 0;
  if (!SendToParent(h, ctlColorMsg, WPARAM(dc), LPARAM(h), &r)) return false;
  *brush = reinterpret_cast<HBRUSH>(r);
  if (!*brush) *brush = reinterpret_cast<HBRUSH>(DefWindowProcA(target ? target : h, ctlColorMsg, WPARAM(dc), LPARAM(h)));
  return true;
}

bool ParentDrawsItem(HWND h, DRAWITEMSTRUCT& dis, HWND teller) {
  // The parent may select fonts or set colours in the DC; the saved state undoes that before the
  // caller draws on.
  const int saved = SaveDC(dis.hDC);
  const bool alive = SendToParent(h, WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis), nullptr, teller);
  RestoreDC(dis.hDC, saved);
  return alive;
}

int FontLineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(font));
  TEXTMETRICA tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight;
}

SIZE TextExtent(HDC dc, const std::string& text) {
  SIZE s;
  GetTextExtentPoint32(dc, text.data(), int(text.size()), &s);
  // Empty text takes the font's height, so cy is still a usable line height.
  if (text.empty()) {
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    s.cy = tm.tmHeight;
  }
  return s;
}

// "&Save" becomes "Save", "A&&B" becomes "A&B", and a lone '&' at the end is dropped.
std::string StripPrefix(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

// Answers the upper-case letter after the first single '&', or 0: "A&&B &copy" skips the pair and
// gives 'C'.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    char c = text[i + 1];
    CharUpperBuffA(&c, 1);
    return c;
  }
  return 0;
}

char FoldCase(char c) {
  CharLowerBuffA(&c, 1);
  return c;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  // Checked first so that the loop can index text by prefix positions; an empty prefix matches.
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

}  // namespace detail
}  // namespace win
