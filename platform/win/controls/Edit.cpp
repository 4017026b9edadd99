// The "Edit" class, single line.
#include "platform/win/controls/Edit.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "platform/win/user/Caret.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"

namespace win {
namespace {

using namespace detail;

// Implements a one-line text box as a window class: EditProc keeps a TEditData per window and
// offers each message to a chain of handlers until one answers. Edits funnel through
// ReplaceSelection, SetText or Undo into Changed, which drops the cached character positions,
// updates the window text, scrolls, repaints and notifies the parent. Caret moves take the shorter
// path through SetSelection and Refresh. Because a notification may destroy the window, the bool
// helpers return false once the edit is gone, and the data must not be touched after that.
constexpr int kDefaultLimit = 30000;
// Used when EM_LIMITTEXT passes 0, and as the ceiling for larger requests.
constexpr int kMaxLimit = 0x7FFFFFFE;

// State of one edit window, made at WM_NCCREATE and freed at WM_NCDESTROY. Anchor and Caret stay
// within 0 to the text length, because they index Offsets, which has one entry more than the text
// has characters.
struct TEditData {
  std::string Text;
  // May be greater than Caret when the selection was extended leftwards; SelLow and SelHigh give
  // the ordered ends.
  int Anchor = 0;   // the fixed end of the selection
  int Caret = 0;    // the moving end, where the caret is
  int Scroll = 0;   // pixels of text scrolled out at the left
  int Limit = kDefaultLimit;
  bool Modified = false;
  // One level of undo: the text and selection before the last change;
  // undoing swaps them, so a second undo redoes.
  bool HasUndo = false;
  std::string UndoText;
  int UndoAnchor = 0;
  int UndoCaret = 0;
  // True while typed characters follow each other directly, so that a whole run shares one undo
  // step. Moving the selection, deleting, pasting or undoing ends the run.
  bool LastWasTyping = false;
  // Zero shows the text itself; any other value is drawn in place of every character and blocks
  // copying and cutting.
  char Password = 0;
  HFONT Font = nullptr;
  int LeftMargin = 1;
  int RightMargin = 1;
  bool HasCustomRect = false;
  RECT CustomRect;
  bool Focused = false;
  // True from a mouse press until its release, loss of capture or loss of focus; mouse moves
  // extend the selection only meanwhile.
  bool Selecting = false;
  // x of each character boundary of the shown text, from 0.
  std::vector<int> Offsets;
  // Must be cleared whenever the text, the font or the password character changes, or drawing and
  // hit testing use old positions.
  bool OffsetsValid = false;
  int LineHeight = 0;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
bool ReadOnly(HWND h) { return (StyleOf(h) & ES_READONLY) != 0; }
int SelLow(const TEditData* e) { return std::min(e->Anchor, e->Caret); }
int SelHigh(const TEditData* e) { return std::max(e->Anchor, e->Caret); }
int Length(const TEditData* e) { return int(e->Text.size()); }

// The mask has one character per byte of text, so an index into the shown string is also an index
// into Text.
std::string Shown(const TEditData* e) {
  return e->Password ? std::string(e->Text.size(), e->Password) : e->Text;
}

// Fills Offsets and LineHeight from the current font, and does nothing while the cache is valid.
// Empty text still gets the single entry 0, so Offsets.back() and the caret lookup work without a
// special case.
void Measure(HWND h, TEditData* e) {
  if (e->OffsetsValid) return;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, ControlFont(e->Font));
  TEXTMETRICA tm;
  GetTextMetrics(dc, &tm);
  e->LineHeight = tm.tmHeight;
  const std::string shown = Shown(e);
  e->Offsets.assign(shown.size() + 1, 0);
  if (!shown.empty()) {
    std::vector<INT> dx(shown.size());
    SIZE size;
    // The call fills dx with running widths, each measured from the start of the string, so dx[i]
    // is the right edge of character i and the boundary with index i + 1. INT_MAX means that no
    // character is left out for lack of space.
    GetTextExtentExPoint(dc, shown.data(), int(shown.size()), INT_MAX, nullptr, dx.data(), &size);
    for (size_t i = 0; i < shown.size(); ++i) e->Offsets[i + 1] = dx[i];
  }
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  e->OffsetsValid = true;
}

int TextWidth(HWND h, TEditData* e) {
  Measure(h, e);
  return e->Offsets.back();
}

// The formatting rectangle: where the text line sits inside the client area.
RECT FormatRect(HWND h, TEditData* e) {
  // Measured first because the rectangle's height comes from LineHeight.
  Measure(h, e);
  if (e->HasCustomRect) return e->CustomRect;
  RECT c;
  GetClientRect(h, &c);
  RECT r = c;
  r.left += e->LeftMargin;
  r.right -= e->RightMargin;
  // The line moves down a pixel only if one is left below it too: with a line height of 16, a
  // client height of 20 gives top 1 and bottom 17, while a height of 17 keeps top 0.
  if (c.bottom - c.top >= e->LineHeight + 2) r.top += 1;
  r.bottom = std::min<LONG>(c.bottom, r.top + e->LineHeight);
  // Margins wider than the window would give a negative width; the rectangle becomes empty
  // instead.
  if (r.right < r.left) r.right = r.left;
  return r;
}

// Client x of the text's first character.
int TextOrigin(HWND h, TEditData* e) {
  const RECT fr = FormatRect(h, e);
  const int width = fr.right - fr.left;
  const int tw = TextWidth(h, e);
  const DWORD align = StyleOf(h) & (ES_CENTER | ES_RIGHT);
  // Centre and right alignment apply only while the text is narrower than the rectangle; longer
  // text falls back to left alignment with scrolling.
  if (tw < width && align == ES_CENTER) return fr.left + (width - tw) / 2;
  // The spare pixel leaves room for the one-pixel caret after the last character.
  if (tw < width && align == ES_RIGHT) return fr.right - tw - 1;
  return fr.left - e->Scroll;
}

// Turns a client x into the nearest character boundary. With boundaries at 0, 8 and 16, an x 11
// pixels into the text gives 1 and one 12 pixels in gives 2, since a tie goes right. Positions
// outside the text give its start or end.
int CharFromX(HWND h, TEditData* e, int x) {
  // TextOrigin also measures the text, so Offsets is current by the time it is read below.
  const int rel = x - TextOrigin(h, e);
  const auto& off = e->Offsets;
  if (rel <= 0) return 0;
  for (size_t i = 1; i < off.size(); ++i)
    if (rel < off[i]) return (rel - off[i - 1] < off[i] - rel) ? int(i - 1) : int(i);
  return Length(e);
}

// What sends answers whether the edit is still there: its parent may
// destroy it from any notification (see Alive).
[[nodiscard]] bool ScrollCaretIntoView(HWND h, TEditData* e) {
  const RECT fr = FormatRect(h, e);
  const int width = std::max<int>(1, fr.right - fr.left);
  const int tw = TextWidth(h, e);
  const int cx = e->Offsets[size_t(e->Caret)];
  const int old = e->Scroll;
  if (tw < width) {
    e->Scroll = 0;
  } else {
    // Jumps a quarter of the width further than needed, so the text does not scroll again at each
    // step. With width 100 and Scroll 76, a caret at 40 sets Scroll to 15 and stands 25 pixels
    // from the left edge.
    if (cx < e->Scroll) e->Scroll = std::max(0, cx - width / 4);
    // The extra 1 is the caret's own width. With width 100 and Scroll 0, a caret at 150 gives 151
    // - 100 + 25 = 76, so it stands 74 pixels in.
    if (cx + 1 > e->Scroll + width) e->Scroll = cx + 1 - width + width / 4;
    // Stops the quarter-width jump from scrolling past the end of the text, with one pixel kept
    // for the caret there.
    e->Scroll = std::clamp(e->Scroll, 0, std::max(0, tw + 1 - width));
  }
  if (old == e->Scroll) return true;
  InvalidateRect(h, nullptr, FALSE);
  return NotifyParent(h, EN_HSCROLL);
}

void PlaceCaret(HWND h, TEditData* e) {
  // The caret belongs to whichever window has the focus, so an unfocused edit must not move it.
  if (!e->Focused) return;
  const RECT fr = FormatRect(h, e);
  SetCaretPos(TextOrigin(h, e) + e->Offsets[size_t(e->Caret)], fr.top);
}

// Scrolling comes first because the caret's x depends on Scroll. It can also notify the parent, so
// a false result ends the work before the window is used again.
[[nodiscard]] bool Refresh(HWND h, TEditData* e) {
  if (!ScrollCaretIntoView(h, e)) return false;
  InvalidateRect(h, nullptr, FALSE);
  PlaceCaret(h, e);
  return true;
}

// Clamps both ends to the text and stores them. An unchanged selection returns early, without a
// repaint and without ending a typing run.
[[nodiscard]] bool SetSelection(HWND h, TEditData* e, int anchor, int caret) {
  const int len = Length(e);
  anchor = std::clamp(anchor, 0, len);
  caret = std::clamp(caret, 0, len);
  if (anchor == e->Anchor && caret == e->Caret) return true;
  e->Anchor = anchor;
  e->Caret = caret;
  e->LastWasTyping = false;
  return Refresh(h, e);
}

// Keeps the window manager's copy of the text in step, for anyone who reads
// it without asking the control.
void SyncWindowText(HWND h, TEditData* e) { DefWindowProcA(h, WM_SETTEXT, 0, LPARAM(e->Text.c_str())); }

// The common end of every text change. Anchor and Caret must already fit the new text, since
// Refresh measures it and looks up the caret. The chain stops at the first notification that
// destroys the edit.
[[nodiscard]] bool Changed(HWND h, TEditData* e) {
  e->OffsetsValid = false;
  SyncWindowText(h, e);
  return Refresh(h, e) && NotifyParent(h, EN_UPDATE) && NotifyParent(h, EN_CHANGE);
}

void SaveUndo(TEditData* e) {
  e->HasUndo = true;
  e->UndoText = e->Text;
  e->UndoAnchor = e->Anchor;
  e->UndoCaret = e->Caret;
}

// Works on its own copy, so callers can pass clipboard or message text directly. Text from
// WM_SETTEXT does not pass through here.
std::string ApplyCase(HWND h, std::string s) {
  const DWORD style = StyleOf(h);
  if (style & ES_UPPERCASE) CharUpperBuffA(s.data(), DWORD(s.size()));
  else if (style & ES_LOWERCASE) CharLowerBuffA(s.data(), DWORD(s.size()));
  return s;
}

// Replaces the selection; the limit cuts what does not fit.
[[nodiscard]] bool ReplaceSelection(HWND h, TEditData* e, std::string text, bool typing, bool undoable) {
  const int lo = SelLow(e), hi = SelHigh(e);
  // The selected characters count as free because they are about to go. With a limit of 10, a
  // length of 9 and 3 selected, the room is 10 - (9 - 3) = 4, so 6 pasted characters are cut to 4.
  const int room = e->Limit - (Length(e) - (hi - lo));
  if (int(text.size()) > room) {
    if (!NotifyParent(h, EN_MAXTEXT)) return false;
    // With no room at all the edit is dropped whole, and the selection stays as it was.
    if (room <= 0 && !text.empty()) return true;
    text.resize(size_t(std::max(0, room)));
  }
  if (text.empty() && lo == hi) return true;
  // Typing saves the old state only at the start of a run, so after typing "abc" one undo removes
  // all three letters. Other undoable changes save each time.
  if (undoable && (!typing || !e->LastWasTyping || !e->HasUndo)) SaveUndo(e);
  e->Text = e->Text.substr(0, size_t(lo)) + text + e->Text.substr(size_t(hi));
  e->Anchor = e->Caret = lo + int(text.size());
  e->LastWasTyping = typing;
  e->Modified = true;
  return Changed(h, e);
}

// Selects the range and replaces it with nothing. As the selection is set before the undo state is
// saved, undoing brings the characters back selected.
[[nodiscard]] bool DeleteRange(HWND h, TEditData* e, int lo, int hi) {
  if (lo >= hi) return true;
  e->Anchor = lo;
  e->Caret = hi;
  return ReplaceSelection(h, e, std::string(), false, true);
}

bool IsWordChar(char c) { return c != ' ' && c != '\t'; }

// Skips blanks and then the word before them: in "one two", position 7 goes to 4, and 4 goes to 0.
int WordLeft(const TEditData* e, int pos) {
  while (pos > 0 && !IsWordChar(e->Text[size_t(pos - 1)])) --pos;
  while (pos > 0 && IsWordChar(e->Text[size_t(pos - 1)])) --pos;
  return pos;
}

// Skips the rest of the word and then the blanks after it, so it lands on the start of the next
// word: in "one two", position 0 goes to 4.
int WordRight(const TEditData* e, int pos) {
  const int len = Length(e);
  while (pos < len && IsWordChar(e->Text[size_t(pos)])) ++pos;
  while (pos < len && !IsWordChar(e->Text[size_t(pos)])) ++pos;
  return pos;
}

// Selects the run of like characters around pos, either a word or a stretch of blanks. In "ab cd",
// position 1 selects 0 to 2 and position 2 selects just the space. A position past the end uses
// the last character.
[[nodiscard]] bool SelectWordAt(HWND h, TEditData* e, int pos) {
  const int len = Length(e);
  if (len == 0) return true;
  if (pos >= len) pos = len - 1;
  const bool word = IsWordChar(e->Text[size_t(pos)]);
  int lo = pos, hi = pos;
  while (lo > 0 && IsWordChar(e->Text[size_t(lo - 1)]) == word) --lo;
  while (hi < len && IsWordChar(e->Text[size_t(hi)]) == word) ++hi;
  return SetSelection(h, e, lo, hi);
}

// The high bit of GetKeyState says that the key is down; the low bit is only its toggle state.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void Copy(HWND h, TEditData* e) {
  // Masked text is never put on the clipboard, and an empty selection leaves the clipboard's
  // content alone.
  if (e->Password || SelLow(e) == SelHigh(e)) return;
  SetClipboardText(e->Text.substr(size_t(SelLow(e)), size_t(SelHigh(e) - SelLow(e))));
  (void)h;
}

[[nodiscard]] bool Paste(HWND h, TEditData* e) {
  if (ReadOnly(h)) return true;
  std::string text = GetClipboardText();
  // One line only: what follows a line break is not pasted.
  const size_t eol = text.find_first_of("\r\n");
  if (eol != std::string::npos) text.resize(eol);
  return ReplaceSelection(h, e, ApplyCase(h, text), false, true);
}

// Swaps the current state with the saved one, so HasUndo stays set and the next call restores what
// this one took away.
[[nodiscard]] bool Undo(HWND h, TEditData* e) {
  if (ReadOnly(h) || !e->HasUndo) return true;
  std::swap(e->Text, e->UndoText);
  std::swap(e->Anchor, e->UndoAnchor);
  std::swap(e->Caret, e->UndoCaret);
  e->Anchor = std::clamp(e->Anchor, 0, Length(e));
  e->Caret = std::clamp(e->Caret, 0, Length(e));
  e->LastWasTyping = false;
  e->Modified = true;
  return Changed(h, e);
}

[[nodiscard]] bool MoveCaret(HWND h, TEditData* e, int to, bool extend) {
  // Extending keeps the anchor where it is; otherwise both ends meet at the new position.
  return SetSelection(h, e, extend ? e->Anchor : to, to);
}

// Returns true for keys it consumes, even if nothing changed; the rest go on to default handling.
// The edit may be gone after any of these calls, so no branch touches e afterwards.
bool OnKeyDown(HWND h, TEditData* e, WPARAM vk) {
  const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
  switch (vk) {
    case VK_LEFT:
      // A plain Left with a selection only collapses it to its left end: with 2 to 5 selected the
      // caret goes to 2, not one character before it.
      if (!shift && SelLow(e) != SelHigh(e) && !ctrl)
        (void)MoveCaret(h, e, SelLow(e), false);
      else
        (void)MoveCaret(h, e, ctrl ? WordLeft(e, e->Caret) : std::max(0, e->Caret - 1), shift);
      return true;
    case VK_RIGHT:
      if (!shift && SelLow(e) != SelHigh(e) && !ctrl)
        (void)MoveCaret(h, e, SelHigh(e), false);
      else
        (void)MoveCaret(h, e, ctrl ? WordRight(e, e->Caret) : std::min(Length(e), e->Caret + 1), shift);
      return true;
    case VK_HOME:
      (void)MoveCaret(h, e, 0, shift);
      return true;
    case VK_END:
      (void)MoveCaret(h, e, Length(e), shift);
      return true;
    case VK_DELETE:
      if (shift) {
        // Sent as a message so that the read-only and password checks of WM_CUT apply.
        SendMessageA(h, WM_CUT, 0, 0);
      } else if (!ReadOnly(h)) {
        if (SelLow(e) != SelHigh(e))
          (void)DeleteRange(h, e, SelLow(e), SelHigh(e));
        else
          (void)DeleteRange(h, e, e->Caret, ctrl ? WordRight(e, e->Caret) : std::min(Length(e), e->Caret + 1));
      }
      return true;
    case VK_INSERT:
      if (shift)
        SendMessageA(h, WM_PASTE, 0, 0);
      else if (ctrl)
        SendMessageA(h, WM_COPY, 0, 0);
      return true;
    default:
      return false;
  }
}

// Handles the characters made from key presses. Control codes run commands, and printable ones
// replace the selection as part of a typing run.
void OnChar(HWND h, TEditData* e, WPARAM ch) {
  switch (ch) {
    case 0x01: (void)SetSelection(h, e, 0, Length(e)); return;       // Ctrl+A
    case 0x03: SendMessageA(h, WM_COPY, 0, 0); return;         // Ctrl+C
    case 0x16: SendMessageA(h, WM_PASTE, 0, 0); return;        // Ctrl+V
    case 0x18: SendMessageA(h, WM_CUT, 0, 0); return;          // Ctrl+X
    case 0x1A: SendMessageA(h, WM_UNDO, 0, 0); return;         // Ctrl+Z
    case 0x08:                                                 // Backspace
      if (ReadOnly(h)) return;
      if (SelLow(e) != SelHigh(e))
        (void)DeleteRange(h, e, SelLow(e), SelHigh(e));
      else if (e->Caret > 0)
        (void)DeleteRange(h, e, e->Caret - 1, e->Caret);
      return;
    case 0x7F:                                                 // Ctrl+Backspace
      if (!ReadOnly(h) && SelLow(e) == SelHigh(e)) (void)DeleteRange(h, e, WordLeft(e, e->Caret), e->Caret);
      return;
    default: break;
  }
  // Drops the remaining control codes, such as Tab, Enter and Escape, and values that do not fit
  // the single-byte text.
  if (ch < 0x20 || ch > 0xFF || ReadOnly(h)) return;
  const char c = char(ch);
  // Checks typed characters only; pasted text and EM_REPLACESEL do not come through here.
  if ((StyleOf(h) & ES_NUMBER) && (c < '0' || c > '9')) return;
  (void)ReplaceSelection(h, e, ApplyCase(h, std::string(1, c)), true, true);
}

void Paint(HWND h, HDC dc, TEditData* e) {
  const bool enabled = IsWindowEnabled(h) != 0;
  RECT client;
  GetClientRect(h, &client);
  // The saved state is restored on both ways out, which undoes the font, clipping and colours set
  // in between.
  const int saved = SaveDC(dc);
  HBRUSH brush = nullptr;
  // Disabled and read-only edits ask for their colours as a static control does, so the parent can
  // tell them from editable ones.
  if (!ControlColorBrush(h, dc, (!enabled || ReadOnly(h)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, &brush)) {
    RestoreDC(dc, saved);
    return;
  }
  FillRect(dc, &client, brush);
  SelectObject(dc, ControlFont(e->Font));
  const RECT fr = FormatRect(h, e);
  // Keeps scrolled text out of the side margins; vertically the whole client area stays open.
  IntersectClipRect(dc, fr.left, client.top, fr.right, client.bottom);
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const std::string shown = Shown(e);
  const int x0 = TextOrigin(h, e);
  TextOut(dc, x0, fr.top, shown.data(), int(shown.size()));
  const int lo = SelLow(e), hi = SelHigh(e);
  // The selection is painted over the finished line: its background is filled and its characters
  // are drawn again in the highlight colour. Without focus it shows only with ES_NOHIDESEL.
  if (lo != hi && (e->Focused || (StyleOf(h) & ES_NOHIDESEL))) {
    RECT sel{x0 + e->Offsets[size_t(lo)], fr.top, x0 + e->Offsets[size_t(hi)], fr.top + e->LineHeight};
    FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOut(dc, sel.left, fr.top, shown.data() + lo, hi - lo);
  }
  RestoreDC(dc, saved);
}

// Replaces the whole text, with null taken as empty, and starts afresh: caret at 0, unmodified,
// nothing to undo. The limit is not applied, so ReplaceSelection has to cope with text already
// longer than it.
[[nodiscard]] bool SetText(HWND h, TEditData* e, const char* text) {
  e->Text = text ? text : "";
  e->Anchor = e->Caret = 0;
  e->Scroll = 0;
  e->Modified = false;
  e->HasUndo = false;
  e->LastWasTyping = false;
  return Changed(h, e);
}

void FontChanged(HWND h, TEditData* e, bool) {
  e->OffsetsValid = false;
  if (e->Focused) {
    Measure(h, e);
    // A caret's height is fixed when it is created, so a new line height needs a new caret. It
    // starts hidden and has to be shown again.
    CreateCaret(h, nullptr, 1, e->LineHeight);
    ShowCaret(h);
  }
  (void)Refresh(h, e);
}

// The window going, its text set, sized and enabled.
std::optional<LRESULT> WindowMessage(HWND h, TEditData* e, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCDESTROY:
      if (e->Focused) DestroyCaret();
      // Nothing may use e after this; the default procedure gets only the window handle.
      FreeControlData<TEditData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SETTEXT:
      (void)SetText(h, e, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_SIZE:
      // The edit was destroyed by the scroll notification, so the message ends here instead of
      // going on to the default procedure.
      if (!ScrollCaretIntoView(h, e)) return 0;
      InvalidateRect(h, nullptr, FALSE);
      PlaceCaret(h, e);
      break;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      // Claims characters and arrow keys from dialog navigation but leaves Tab, Enter and Escape
      // to the dialog. DLGC_HASSETSEL says that the control understands EM_SETSEL.
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    default:
      break;
  }
  return std::nullopt;
}

// Focus and the keyboard.
std::optional<LRESULT> FocusAndKeyMessage(HWND h, TEditData* e, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_SETFOCUS:
      // Set before PlaceCaret, which does nothing for an unfocused edit. Measure must likewise run
      // before CreateCaret, which needs LineHeight.
      e->Focused = true;
      Measure(h, e);
      CreateCaret(h, nullptr, 1, e->LineHeight);
      PlaceCaret(h, e);
      ShowCaret(h);
      InvalidateRect(h, nullptr, FALSE);
      (void)NotifyParent(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->Focused = false;
      // A selection with the mouse ends with the focus, and lets go of the
      // mouse: its release would find nothing to end.
      if (std::exchange(e->Selecting, false) && GetCapture() == h) ReleaseCapture();
      DestroyCaret();
      InvalidateRect(h, nullptr, FALSE);
      (void)NotifyParent(h, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(h, e, wParam)) return 0;
      break;
    case WM_CHAR:
      OnChar(h, e, wParam);
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// Selecting with the mouse.
std::optional<LRESULT> MouseMessage(HWND h, TEditData* e, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      // Changing the focus runs other windows' code, which may destroy this edit or move the focus
      // on; either way the click must not start a selection.
      if (!Alive(h) || GetFocus() != h) return 0;
      const int pos = CharFromX(h, e, GET_X_LPARAM(lParam));
      // With Shift held the old anchor stays, so the click extends the selection. Dragging starts
      // only after the edit is known to have survived.
      if (!MoveCaret(h, e, pos, (wParam & MK_SHIFT) != 0)) return 0;
      e->Selecting = true;
      // Capture keeps the moves and the release coming when the pointer leaves the window.
      SetCapture(h);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      (void)SelectWordAt(h, e, CharFromX(h, e, GET_X_LPARAM(lParam)));
      return 0;
    case WM_MOUSEMOVE:
      if (e->Selecting && GetCapture() == h) (void)MoveCaret(h, e, CharFromX(h, e, GET_X_LPARAM(lParam)), true);
      return 0;
    case WM_LBUTTONUP:
      if (e->Selecting) {
        // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED back to this
        // window.
        e->Selecting = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      e->Selecting = false;
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// The clipboard commands and undo.
std::optional<LRESULT> ClipboardMessage(HWND h, TEditData* e, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_CUT:
      // A password edit refuses the whole cut, since Copy would do nothing and the text would be
      // deleted without reaching the clipboard.
      if (ReadOnly(h) || e->Password) return 0;
      Copy(h, e);
      (void)DeleteRange(h, e, SelLow(e), SelHigh(e));
      return 0;
    case WM_COPY:
      Copy(h, e);
      return 0;
    case WM_PASTE:
      (void)Paste(h, e);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(h)) (void)DeleteRange(h, e, SelLow(e), SelHigh(e));
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      (void)Undo(h, e);
      return TRUE;
    case EM_CANUNDO:
      return e->HasUndo;
    case EM_EMPTYUNDOBUFFER:
      e->HasUndo = false;
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

// The text as one line: the selection and replacing it, the modified flag,
// the limit and where the characters stand.
std::optional<LRESULT> TextMessage(HWND h, TEditData* e, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case EM_GETSEL: {
      const int lo = SelLow(e), hi = SelHigh(e);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(lo);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(hi);
      // The packed result has 16 bits for each end, so longer positions answer -1; the pointers
      // receive the full values.
      return (lo > 0xFFFF || hi > 0xFFFF) ? -1 : LRESULT(MAKELONG(WORD(lo), WORD(hi)));
    }
    case EM_SETSEL: {
      int start = int(intptr_t(wParam)), end = int(lParam);
      // A start of -1 removes the selection and leaves the caret in place.
      if (start == -1) {
        (void)SetSelection(h, e, e->Caret, e->Caret);
        return 0;
      }
      const int len = Length(e);
      // A negative end means the end of the text, so 0 and -1 select everything. Start becomes the
      // anchor and end the caret, so 5 and 2 select backwards with the caret at 2.
      if (end < 0 || end > len) end = len;
      if (start < 0 || start > len) start = len;
      (void)SetSelection(h, e, start, end);
      return 0;
    }
    case EM_REPLACESEL:
      if (lParam) (void)ReplaceSelection(h, e, ApplyCase(h, reinterpret_cast<const char*>(lParam)), false, wParam != 0);
      return 0;
    case EM_SCROLLCARET:
      (void)ScrollCaretIntoView(h, e);
      return TRUE;
    case EM_GETMODIFY:
      return e->Modified;
    case EM_SETMODIFY:
      e->Modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return 1;
    case EM_LINEINDEX:
      return (int(intptr_t(wParam)) <= 0) ? 0 : -1;
    case EM_LINELENGTH:
      return Length(e);
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE:
      return 0;
    case EM_GETLINE: {
      if (!lParam) return 0;
      auto* buffer = reinterpret_cast<char*>(lParam);
      // The caller puts the buffer's size in its first WORD, which must be read before the copy
      // overwrites it. No terminating null is written, so the caller has to use the returned
      // count.
      const size_t room = *reinterpret_cast<const WORD*>(buffer);
      const size_t n = std::min(room, e->Text.size());
      e->Text.copy(buffer, n);
      return LRESULT(n);
    }
    case EM_LIMITTEXT:
      // The minimum is taken before narrowing to int, so a huge value cannot turn negative. Text
      // already over the new limit is not cut.
      e->Limit = wParam ? int(std::min<WPARAM>(wParam, kMaxLimit)) : kMaxLimit;
      return 0;
    case EM_GETLIMITTEXT:
      return e->Limit;
    case EM_POSFROMCHAR: {
      const int i = int(intptr_t(wParam));
      // An index equal to the length is valid and gives the position just after the last
      // character.
      if (i < 0 || i > Length(e)) return -1;
      const RECT fr = FormatRect(h, e);
      return LRESULT(MAKELONG(WORD(TextOrigin(h, e) + e->Offsets[size_t(i)]), WORD(fr.top)));
    }
    case EM_CHARFROMPOS:
      return LRESULT(MAKELONG(WORD(CharFromX(h, e, GET_X_LPARAM(lParam))), 0));
    default:
      break;
  }
  return std::nullopt;
}

// The format rectangle, the margins, the password character and read-only.
std::optional<LRESULT> AppearanceMessage(HWND h, TEditData* e, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(h, e);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) {
        e->HasCustomRect = true;
        e->CustomRect = *reinterpret_cast<const RECT*>(lParam);
      } else {
        e->HasCustomRect = false;
      }
      (void)Refresh(h, e);
      return 0;
    case EM_SETPASSWORDCHAR: {
      e->Password = char(wParam);
      const DWORD style = StyleOf(h);
      // The style bit follows the password character, so code that reads the style sees the same
      // state.
      SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR(e->Password ? style | ES_PASSWORD : style & ~ES_PASSWORD));
      e->OffsetsValid = false;
      (void)Refresh(h, e);
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return LRESULT(BYTE(e->Password));
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(h);
      SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      // Repainted because Paint asks for its colours with a different message when the edit is
      // read-only.
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case EM_SETMARGINS: {
      const int fontMargin = 2;
      // Only the margins flagged in wParam change: the left comes from the low word of lParam and
      // the right from the high word. EC_USEFONTINFO in a word selects the fixed 2 pixels.
      if (wParam & EC_LEFTMARGIN) e->LeftMargin = LOWORD(uintptr_t(lParam)) == EC_USEFONTINFO ? fontMargin : LOWORD(uintptr_t(lParam));
      if (wParam & EC_RIGHTMARGIN) e->RightMargin = HIWORD(uintptr_t(lParam)) == EC_USEFONTINFO ? fontMargin : HIWORD(uintptr_t(lParam));
      (void)Refresh(h, e);
      return 0;
    }
    case EM_GETMARGINS:
      return LRESULT(MAKELONG(WORD(e->LeftMargin), WORD(e->RightMargin)));
    default:
      break;
  }
  return std::nullopt;
}

LRESULT EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TEditData* e = ControlData<TEditData>(h);
  if (!e) {
    // Messages that arrive before WM_NCCREATE or after the data is freed have no state to work on,
    // so they get default handling.
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    e = CreateControlData<TEditData>(h);
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (DWORD(cs->style) & ES_PASSWORD) e->Password = '*';
    // The initial text is stored directly, without notifying the parent. The name may be a
    // resource number instead of a pointer, and then it must not be read as a string.
    if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->Text = cs->lpszName;
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, e, &Paint, &FontChanged)) return *r;
  // An empty result passes the message to the next handler with the same e, so a handler that may
  // have lost the edit must return a value.
  for (auto handler :
       {&WindowMessage, &FocusAndKeyMessage, &MouseMessage, &ClipboardMessage, &TextMessage, &AppearanceMessage})
    if (const auto r = handler(h, e, msg, wParam, lParam)) return *r;
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterEditClass() {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and double-clicking would not
  // select a word.
  RegisterControlClass(WC_EDIT, &EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, -1);
}
}  // namespace detail

}  // namespace win
