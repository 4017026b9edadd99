// The caret: one per thread, owned by a window. It is drawn by inverting its
// rectangle while shown (HideCaret and ShowCaret nest), and does not blink,
// so what the display shows is repeatable.
#pragma once

#include "platform/win/kernel/WinTypes.h"

namespace win {

// bitmap: nullptr for a solid caret, (HBITMAP)1 for a grey one (drawn solid
// here), or a bitmap whose size gives the caret's.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

}  // namespace win
