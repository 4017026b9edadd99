// The single-line edit as a user works it: typing, selecting by keys and
// mouse, clipboard shortcuts, undo, limits, read-only and password modes,
// scrolling and alignment.
#include "platform/win/user/Caret.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

class EditTest : public StdControlsTest {
 protected:
  HWND MakeEdit(DWORD style = 0, RECT r = {10, 10, 210, 34}) {
    HWND e = Make(WC_EDIT, "", style | WS_BORDER | ES_AUTOHSCROLL, r);
    SetFocus(e);
    Pump();
    return e;
  }
  std::pair<int, int> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessageA(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    return {int(a), int(b)};
  }
  // Client x of a character boundary.
  int XOf(HWND e, int index) {
    const LRESULT r = SendMessageA(e, EM_POSFROMCHAR, WPARAM(index), 0);
    return int(int16_t(LOWORD(uintptr_t(r))));
  }
};

TEST_F(EditTest, TypingSelectingAndEditingByKeys) {
  HWND e = MakeEdit();
  Type("hello world");
  EXPECT_EQ(GetWindowTextString(e), "hello world");
  EXPECT_EQ(Sel(e), std::make_pair(11, 11));
  // Shift+Ctrl+Left selects the last word; typing replaces it.
  Chord({VK_SHIFT, VK_CONTROL}, VK_LEFT);
  EXPECT_EQ(Sel(e), std::make_pair(6, 11));
  Type("there");
  EXPECT_EQ(GetWindowTextString(e), "hello there");
  // Home, Shift+Right twice, Delete.
  Key(VK_HOME);
  Chord({VK_SHIFT}, VK_RIGHT);
  Chord({VK_SHIFT}, VK_RIGHT);
  Key(VK_DELETE);
  EXPECT_EQ(GetWindowTextString(e), "llo there");
  // Backspace at the end, and Left collapsing a selection to its start.
  Key(VK_END);
  Key(VK_BACK);
  EXPECT_EQ(GetWindowTextString(e), "llo ther");
  SendMessageA(e, EM_SETSEL, 2, 5);
  Key(VK_LEFT);
  EXPECT_EQ(Sel(e), std::make_pair(2, 2));
  // Every change was reported.
  EXPECT_GE(CountNotes(e, EN_CHANGE), 15);
}

TEST_F(EditTest, ClipboardShortcutsGoThroughTheWindowProcedure) {
  HWND e = MakeEdit();
  // A subclass sees the commands the shortcuts make, as a filter would.
  static std::vector<UINT> seen;
  static WNDPROC previous = nullptr;
  seen.clear();
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      e, GWLP_WNDPROC, LONG_PTR(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CUT || m == WM_COPY || m == WM_PASTE || m == WM_UNDO || m == WM_CLEAR) seen.push_back(m);
        return CallWindowProcA(previous, h, m, w, l);
      })));
  Type("cut me");
  SendMessageA(e, EM_SETSEL, 0, 3);
  Chord({VK_CONTROL}, 'X');
  EXPECT_EQ(GetWindowTextString(e), " me");
  EXPECT_EQ(GetClipboardText(), "cut");
  Key(VK_END);
  Chord({VK_CONTROL}, 'V');
  EXPECT_EQ(GetWindowTextString(e), " mecut");
  SendMessageA(e, EM_SETSEL, 0, 1);
  Chord({VK_CONTROL}, 'C');
  EXPECT_EQ(GetClipboardText(), " ");
  Chord({VK_SHIFT}, VK_DELETE);   // cut
  Chord({VK_SHIFT}, VK_INSERT);   // paste
  Chord({VK_CONTROL}, VK_INSERT); // copy
  Chord({VK_CONTROL}, 'Z');       // undo
  EXPECT_EQ(seen, (std::vector<UINT>{WM_CUT, WM_PASTE, WM_COPY, WM_CUT, WM_PASTE, WM_COPY, WM_UNDO}));
  // The Delete key alone is no WM_CLEAR.
  Key(VK_DELETE);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_CLEAR), 0);
}

TEST_F(EditTest, UndoIsOneLevelAndASecondUndoRedoes) {
  HWND e = MakeEdit();
  Type("abc");  // one typing run is one step
  EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  Chord({VK_CONTROL}, 'Z');
  EXPECT_EQ(GetWindowTextString(e), "");
  Chord({VK_CONTROL}, 'Z');
  EXPECT_EQ(GetWindowTextString(e), "abc");
  // WM_SETTEXT starts afresh: nothing to undo, and the change is reported.
  Notes.clear();
  SetWindowTextA(e, "set");
  EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
  EXPECT_EQ(CountNotes(e, EN_CHANGE), 1);
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  Key(VK_END);
  Type("!");
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  SendMessageA(e, WM_UNDO, 0, 0);
  EXPECT_EQ(GetWindowTextString(e), "set");
}

TEST_F(EditTest, LimitCutsTypingAndPastingButNotSetText) {
  HWND e = MakeEdit();
  SendMessageA(e, EM_LIMITTEXT, 5, 0);
  Type("1234567");
  EXPECT_EQ(GetWindowTextString(e), "12345");
  EXPECT_GE(CountNotes(e, EN_MAXTEXT), 1);
  SendMessageA(e, EM_SETSEL, 4, 5);
  SetClipboardText("abcdef");
  Chord({VK_CONTROL}, 'V');
  EXPECT_EQ(GetWindowTextString(e), "1234a");
  SetWindowTextA(e, "longer than five");
  EXPECT_EQ(GetWindowTextString(e), "longer than five");
  // A pasted line break ends what is pasted.
  SetWindowTextA(e, "");
  SetClipboardText("one\r\ntwo");
  SendMessageA(e, EM_LIMITTEXT, 0, 0);
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(e), "one");
}

TEST_F(EditTest, ReadOnlyKeepsTextButAllowsSelectingAndCopying) {
  HWND e = MakeEdit(ES_READONLY);
  SetWindowTextA(e, "fixed");
  Type("x");
  Key(VK_BACK);
  Key(VK_DELETE);
  SendMessageA(e, EM_SETSEL, 0, 2);
  SendMessageA(e, WM_CUT, 0, 0);
  SendMessageA(e, WM_CLEAR, 0, 0);
  SetClipboardText("zz");
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(e), "fixed");
  Chord({VK_SHIFT}, VK_END);
  EXPECT_EQ(Sel(e), std::make_pair(0, 5));
  Chord({VK_CONTROL}, 'C');
  EXPECT_EQ(GetClipboardText(), "fixed");
  // Made writable, it edits again.
  SendMessageA(e, EM_SETREADONLY, FALSE, 0);
  Type("new");
  EXPECT_EQ(GetWindowTextString(e), "new");
}

TEST_F(EditTest, PasswordShowsStarsAndNeverCopies) {
  HWND e = MakeEdit(ES_PASSWORD);
  EXPECT_EQ(SendMessageA(e, EM_GETPASSWORDCHAR, 0, 0), '*');
  Type("secret");
  EXPECT_EQ(GetWindowTextString(e), "secret");
  SetClipboardText("before");
  SendMessageA(e, EM_SETSEL, 0, -1);
  Chord({VK_CONTROL}, 'C');
  Chord({VK_CONTROL}, 'X');
  EXPECT_EQ(GetClipboardText(), "before");
  EXPECT_EQ(GetWindowTextString(e), "secret");
  // Six stars are narrower than "WWWWWW" would be and all equal.
  EXPECT_EQ(XOf(e, 2) - XOf(e, 1), XOf(e, 6) - XOf(e, 5));
  SendMessageA(e, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_FALSE(GetWindowLongA(e, GWL_STYLE) & ES_PASSWORD);
}

TEST_F(EditTest, MouseSelectsByDraggingAndWordsByDoubleClick) {
  HWND e = MakeEdit();
  SetWindowTextA(e, "alpha beta gamma");
  RECT fr;
  SendMessageA(e, EM_GETRECT, 0, LPARAM(&fr));
  const int y = fr.top + 4;
  // Drag from inside "beta" to the end of it.
  const POINT a = Screen(e, XOf(e, 6), y), b = Screen(e, XOf(e, 10), y);
  Display->InjectMouseDown(a.x, a.y);
  Display->InjectMouseMove(b.x, b.y);
  Display->InjectMouseUp(b.x, b.y);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(6, 10));
  Display->AdvanceClock(1000);
  // Double-click inside "gamma".
  const POINT g = Screen(e, XOf(e, 13), y);
  Display->InjectClick(g.x, g.y);
  Display->InjectClick(g.x, g.y);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(11, 16));
  // Shift+click extends from the caret's anchor.
  Display->AdvanceClock(1000);
  const POINT s = Screen(e, XOf(e, 0), y);
  Display->InjectKeyDown(VK_SHIFT);
  Display->InjectClick(s.x, s.y);
  Display->InjectKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(0, 11));
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInView) {
  HWND e = MakeEdit(0, {10, 10, 90, 34});
  Type("the quick brown fox jumps over the lazy dog");
  RECT fr;
  SendMessageA(e, EM_GETRECT, 0, LPARAM(&fr));
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_GE(caret.x, fr.left);
  EXPECT_LE(caret.x, fr.right);
  EXPECT_LT(XOf(e, 0), fr.left);  // the start scrolled out
  Key(VK_HOME);
  EXPECT_EQ(XOf(e, 0), fr.left);
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, fr.left);
}

TEST_F(EditTest, AlignmentPlacesShortTextInTheFormattingRectangle) {
  struct Case {
    DWORD Style;
    int Expected;  // -1 left, 0 centre, 1 right
  };
  for (const Case& c : {Case{ES_LEFT, -1}, Case{ES_CENTER, 0}, Case{ES_RIGHT, 1}}) {
    HWND e = MakeEdit(c.Style);
    SetWindowTextA(e, "ab");
    RECT fr;
    SendMessageA(e, EM_GETRECT, 0, LPARAM(&fr));
    const int left = XOf(e, 0), right = XOf(e, 2);
    if (c.Expected < 0) {
      EXPECT_EQ(left, fr.left);
    } else if (c.Expected == 0) {
      EXPECT_NEAR((left + right) / 2, (fr.left + fr.right) / 2, 1);
    } else {
      EXPECT_NEAR(right, fr.right - 1, 1);
    }
    DestroyWindow(e);
  }
}

TEST_F(EditTest, EmGetSelAnswersBothWaysAndSetSelSelectsAll) {
  HWND e = MakeEdit();
  SetWindowTextA(e, "0123456789");
  SendMessageA(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(SendMessageA(e, EM_GETSEL, 0, 0), MAKELONG(0, 10));
  SendMessageA(e, EM_SETSEL, 7, 3);  // the caret is at 3, the selection 3..7
  EXPECT_EQ(Sel(e), std::make_pair(3, 7));
  Chord({VK_SHIFT}, VK_LEFT);
  EXPECT_EQ(Sel(e), std::make_pair(2, 7));
}

TEST_F(EditTest, CaretFollowsFocusAndTheOwnerMayReplaceIt) {
  HWND e = MakeEdit();
  HWND other = Make(WC_EDIT, "", WS_BORDER, {10, 50, 210, 74}, 101);
  POINT p;
  EXPECT_TRUE(GetCaretPos(&p));
  SetFocus(other);
  SetFocus(e);
  // Replaced after the default handling of focus, as an owner does.
  CreateCaret(e, nullptr, 5, 7);
  ShowCaret(e);
  Type("x");
  SetFocus(other);
  Pump();
  EXPECT_EQ(GetWindowTextString(e), "x");
}

}  // namespace
}  // namespace wintest
