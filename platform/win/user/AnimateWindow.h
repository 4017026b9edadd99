// Showing and hiding a top-level window with an animation. Only the blend
// is animated here: a window shown with AW_BLEND fades in over the time
// asked for, on the display's clock, while the message loop runs (the call
// returns at once; a window hidden or destroyed meanwhile ends it). Every
// other kind of animation, and hiding, takes effect at once. On a display
// without a compositing manager (X11 under Xvfb) the steps of a fade show
// opaque: the window is simply there.
#pragma once

#include "platform/win/kernel/WinTypes.h"

namespace win {

constexpr DWORD AW_HOR_POSITIVE = 0x00000001;
constexpr DWORD AW_HOR_NEGATIVE = 0x00000002;
constexpr DWORD AW_VER_POSITIVE = 0x00000004;
constexpr DWORD AW_VER_NEGATIVE = 0x00000008;
constexpr DWORD AW_CENTER = 0x00000010;
constexpr DWORD AW_HIDE = 0x00010000;
constexpr DWORD AW_ACTIVATE = 0x00020000;
constexpr DWORD AW_SLIDE = 0x00040000;
constexpr DWORD AW_BLEND = 0x00080000;

// FALSE when the window does not exist, is already shown (or hidden, with
// AW_HIDE), or is a child window asked to blend.
BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags);

}  // namespace win
