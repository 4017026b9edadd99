// Rectangle and point helpers of the window manager's drawing services, with
// their documented semantics: right and bottom are exclusive, and a
// rectangle with no width or no height is empty.
#pragma once

#include "platform/win/kernel/WinTypes.h"

namespace win {

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL OffsetRect(LPRECT rc, int dx, int dy);
BOOL InflateRect(LPRECT rc, int dx, int dy);
BOOL IsRectEmpty(const RECT* rc);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rc, POINT pt);
// Empties dst and answers FALSE when the two do not overlap.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle holding both; empty inputs are ignored.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// a minus b where that is a rectangle; a itself otherwise. FALSE when the
// result is empty.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);

// The box at (x, y) of extent (w, h), its far edges kept within int: a
// corner or extent a caller gives near the ends of int reaches that end
// instead of wrapping to the other.
RECT BoxAt(int x, int y, int w, int h);

}  // namespace win
