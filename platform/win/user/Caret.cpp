/*
 * Keeps one caret in a single record and draws it by inverting its rectangle in the owner window.
 * Inverting twice restores the pixels, so drawing and erasing are the same step, and Drawn records
 * which of the two comes next. Each change erases first, then alters the record, then redraws if
 * the hide count is zero and the window is visible.
 */
#include "platform/win/user/Caret.h"

#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

namespace win {

namespace {

struct TCaret {
  HWND Hwnd = nullptr;
  int Width = 0;
  int Height = 0;
  POINT Pos;
  int HideCount = 1;  // a new caret is hidden
  bool Drawn = false;
  UINT BlinkTime = 530;
} gCaret;

void Toggle() {
  if (!IsWindow(gCaret.Hwnd)) {
    gCaret.Drawn = false;
    return;
  }
  HDC dc = GetDC(gCaret.Hwnd);
  if (!dc) return;
  PatBlt(dc, gCaret.Pos.x, gCaret.Pos.y, gCaret.Width, gCaret.Height, DSTINVERT);
  ReleaseDC(gCaret.Hwnd, dc);
  gCaret.Drawn = !gCaret.Drawn;
}

void Erase() {
  if (gCaret.Drawn) Toggle();
}

void DrawIfShown() {
  if (gCaret.Hwnd && gCaret.HideCount == 0 && !gCaret.Drawn && IsWindowVisible(gCaret.Hwnd)) Toggle();
}

}  // namespace

// Destroying the old caret first erases it while its own window, place and size are still
// recorded. The new one starts hidden at 0,0 and needs one ShowCaret.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  DestroyCaret();
  if (uintptr_t(bitmap) > 1) {
    BITMAP bm;
    if (GetObject(bitmap, sizeof bm, &bm)) {
      width = bm.bmWidth;
      height = bm.bmHeight;
    }
  }
  gCaret.Hwnd = hwnd;
  gCaret.Width = width > 0 ? width : 1;
  gCaret.Height = height > 0 ? height : 1;
  gCaret.Pos = {0, 0};
  gCaret.HideCount = 1;
  gCaret.Drawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!gCaret.Hwnd) return FALSE;
  Erase();
  gCaret.Hwnd = nullptr;
  gCaret.Drawn = false;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!gCaret.Hwnd || (hwnd && hwnd != gCaret.Hwnd)) return FALSE;
  // The count stops at 0, so extra calls are not saved up: after two shows, one hide still hides.
  if (gCaret.HideCount > 0) --gCaret.HideCount;
  DrawIfShown();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!gCaret.Hwnd || (hwnd && hwnd != gCaret.Hwnd)) return FALSE;
  Erase();
  ++gCaret.HideCount;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!gCaret.Hwnd) return FALSE;
  if (gCaret.Pos.x == x && gCaret.Pos.y == y) return TRUE;
  const bool was = gCaret.Drawn;
  // Must precede the move, because Toggle inverts at the recorded position.
  Erase();
  gCaret.Pos = {x, y};
  if (was || gCaret.HideCount == 0) DrawIfShown();
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!point) return FALSE;
  *point = gCaret.Hwnd ? gCaret.Pos : POINT{0, 0};
  return TRUE;
}

UINT GetCaretBlinkTime() { return gCaret.BlinkTime; }

BOOL SetCaretBlinkTime(UINT ms) {
  gCaret.BlinkTime = ms;
  return TRUE;
}

}  // namespace win
