/*
 * Does integer arithmetic on caller-owned rectangles and keeps no state between calls. Null
 * pointers are answered with a result rather than dereferenced, and the functions that combine two
 * rectangles rest on IsRectEmpty to decide what counts as area. They finish reading their inputs
 * before writing dst, so dst may be one of the inputs.
 */
#include "platform/win/gdi/GdiRect.h"

#include <algorithm>
#include <cstdint>

namespace win {

RECT BoxAt(int x, int y, int w, int h) {
  // The sums are made in 64 bits and then clamped: x = 2147483600 with w = 100 gives a right edge
  // of 2147483647. A negative extent puts the far edge before the near one, which IsRectEmpty
  // reports as empty.
  const auto edge = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return RECT{x, y, edge(int64_t(x) + w), edge(int64_t(y) + h)};
}

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rc) {
  if (!rc) return FALSE;
  *rc = RECT{};
  return TRUE;
}

BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

// A move that would take an edge past the limits of int fails and leaves
// the rectangle where it was, as OffsetRgn does.
BOOL OffsetRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // All four edges are checked before the first is changed, so a failure cannot leave a half-moved
  // rectangle.
  if (!fits(int64_t(rc->left) + dx) || !fits(int64_t(rc->right) + dx) || !fits(int64_t(rc->top) + dy) ||
      !fits(int64_t(rc->bottom) + dy))
    return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}

BOOL InflateRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  // Negative amounts shrink, and the edges may cross: 0..10 inflated by -6 becomes 6..4, which
  // counts as empty.
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rc) {
  return !rc || rc->right <= rc->left || rc->bottom <= rc->top;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && *a == *b;
}

BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Rectangles that merely touch do not overlap: 0..10 and 10..20 give left 10 and right 10, which
  // is empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *dst = RECT{};
    return FALSE;
  }
  // An empty input must not take part in the min and max, or its position would stretch the
  // result.
  if (ea) {
    *dst = *b;
  } else if (eb) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a;
  RECT cut;
  if (IntersectRect(&cut, a, b)) {
    const bool fullWidth = cut.left <= a->left && cut.right >= a->right;
    const bool fullHeight = cut.top <= a->top && cut.bottom >= a->bottom;
    if (fullWidth && fullHeight) {
      *dst = RECT{};
      return FALSE;
    }
    // What remains is a rectangle only if the cut spans one direction and reaches an edge in the
    // other. Taking rows 0..4 from 0..10 leaves 4..10; taking 3..6 would leave two pieces, so r
    // stays equal to a.
    if (fullWidth) {
      if (cut.top <= a->top) r.top = cut.bottom;
      else if (cut.bottom >= a->bottom) r.bottom = cut.top;
    } else if (fullHeight) {
      if (cut.left <= a->left) r.left = cut.right;
      else if (cut.right >= a->right) r.right = cut.left;
    }
  }
  *dst = r;
  return !IsRectEmpty(&r);
}

}  // namespace win
