// Painting the non-client area: the classic frame of each border kind, the
// caption with its buttons, the menu bar's place and the scroll bars.
#include "platform/win/Gdi.h"
#include "platform/win/Painting.h"
#include "platform/win/SysColors.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

// Right and bottom are exclusive. An empty or inverted rectangle draws nothing, so callers can
// pass computed bounds without checking them first.
void Fill(HDC dc, int l, int t, int r, int b, int color) {
  if (l >= r || t >= b) return;
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, GetSysColorBrush(color));
}

// A two-pixel edge: outer top-left, inner top-left, inner bottom-right,
// outer bottom-right colours.
void Edge(HDC dc, RECT r, int outerTL, int innerTL, int innerBR, int outerBR) {
  // The top and left lines stop one pixel short, which leaves the top-right and bottom-left corner
  // pixels to the bottom-right colour. The inner ring follows the same rule after r shrinks by
  // one.
  Fill(dc, r.left, r.top, r.right - 1, r.top + 1, outerTL);
  Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, outerTL);
  Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, outerBR);
  Fill(dc, r.right - 1, r.top, r.right, r.bottom, outerBR);
  r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  Fill(dc, r.left, r.top, r.right - 1, r.top + 1, innerTL);
  Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, innerTL);
  Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, innerBR);
  Fill(dc, r.right - 1, r.top, r.right, r.bottom, innerBR);
}

// Paints a ring of the given width just inside outer. The four strips overlap at the corners,
// which does no harm because they share one colour.
void FrameBand(HDC dc, RECT outer, int width, int color) {
  Fill(dc, outer.left, outer.top, outer.right, outer.top + width, color);
  Fill(dc, outer.left, outer.bottom - width, outer.right, outer.bottom, color);
  Fill(dc, outer.left, outer.top, outer.left + width, outer.bottom, color);
  Fill(dc, outer.right - width, outer.top, outer.right, outer.bottom, color);
}

RECT Inset(RECT r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// Draws the symbol of one caption button from small filled rectangles placed around the centre of
// box. The hit-test code picks the symbol; any other code draws nothing. The button face must
// already be painted, since only the strokes are drawn here.
void DrawCaptionGlyph(HDC dc, const RECT& box, LRESULT hit, bool maximized, bool pressed) {
  // A pressed symbol moves one pixel right and down; ox serves for both axes.
  const int ox = pressed ? 1 : 0;
  const int cx = (box.left + box.right) / 2 + ox, cy = (box.top + box.bottom) / 2 + ox;
  switch (hit) {
    case HTCLOSE:
      // Two diagonals, each two pixels wide, over seven rows. At i = -3 they cover columns cx-4 to
      // cx-3 and cx+2 to cx+3; at i = 0 both cover cx-1 to cx, where they cross.
      for (int i = -3; i <= 3; ++i) {
        Fill(dc, cx + i - 1, cy + i, cx + i + 1, cy + i + 1, COLOR_BTNTEXT);
        Fill(dc, cx - i - 1, cy + i, cx - i + 1, cy + i + 1, COLOR_BTNTEXT);
      }
      break;
    case HTMINBUTTON:
      Fill(dc, cx - 4, cy + 2, cx + 2, cy + 4, COLOR_BTNTEXT);
      break;
    case HTMAXBUTTON:
      if (maximized) {
        // Two overlapping window outlines: the first two fills give the visible top and right side
        // of the rear one, the other four the complete front one.
        Fill(dc, cx - 2, cy - 5, cx + 4, cy - 3, COLOR_BTNTEXT);
        Fill(dc, cx + 3, cy - 5, cx + 4, cy, COLOR_BTNTEXT);
        Fill(dc, cx - 5, cy - 2, cx + 1, cy, COLOR_BTNTEXT);
        Fill(dc, cx - 5, cy - 2, cx - 4, cy + 3, COLOR_BTNTEXT);
        Fill(dc, cx - 5, cy + 3, cx + 1, cy + 4, COLOR_BTNTEXT);
        Fill(dc, cx, cy - 2, cx + 1, cy + 4, COLOR_BTNTEXT);
      } else {
        // One outline nine pixels square, from cx-5 to cx+3 and cy-5 to cy+3, with a top bar two
        // pixels thick.
        Fill(dc, cx - 5, cy - 5, cx + 4, cy - 3, COLOR_BTNTEXT);
        Fill(dc, cx - 5, cy - 5, cx - 4, cy + 4, COLOR_BTNTEXT);
        Fill(dc, cx + 3, cy - 5, cx + 4, cy + 4, COLOR_BTNTEXT);
        Fill(dc, cx - 5, cy + 3, cx + 4, cy + 4, COLOR_BTNTEXT);
      }
      break;
    case HTHELP:
      Fill(dc, cx - 2, cy - 4, cx + 2, cy - 3, COLOR_BTNTEXT);
      Fill(dc, cx + 1, cy - 3, cx + 3, cy - 1, COLOR_BTNTEXT);
      Fill(dc, cx - 1, cy - 1, cx + 1, cy + 1, COLOR_BTNTEXT);
      Fill(dc, cx - 1, cy + 2, cx + 1, cy + 4, COLOR_BTNTEXT);
      break;
    default:
      break;
  }
}

}  // namespace

namespace detail {

// Fills the whole box, edge and face, so a glyph has to be drawn after it. Pressed puts the dark
// colours at the top left and the light ones at the bottom right, which makes the box look sunken.
void DrawRaisedBox(HDC dc, RECT r, bool pressed) {
  if (pressed)
    Edge(dc, r, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT);
  else
    Edge(dc, r, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW);
  const RECT inner = Inset(r, 2);
  Fill(dc, inner.left, inner.top, inner.right, inner.bottom, COLOR_BTNFACE);
}

// Builds a triangle from one-pixel slices, slice i being 2i+1 pixels long and the tip coming
// first. Direction 0 points up, 1 down, 2 left and any other value right. In a 16 by 16 box at the
// origin, size is 4 and the centre 8,8, so the up arrow runs from row 6, one pixel wide, to row 9,
// seven pixels wide.
void DrawArrowGlyph(HDC dc, const RECT& box, int direction, bool enabled) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  // At least one slice, so even a tiny box shows a dot.
  const int size = std::max(1, std::min(w, h) / 4);
  const int cx = box.left + w / 2, cy = box.top + h / 2;
  const int color = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  for (int i = 0; i < size; ++i) {
    switch (direction) {
      case 0: Fill(dc, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1, color); break;
      case 1: Fill(dc, cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1, color); break;
      case 2: Fill(dc, cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1, color); break;
      default: Fill(dc, cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1, color); break;
    }
  }
}

// Paints from the outside in, in window coordinates with 0,0 at the window's top-left corner.
// After the border, caption, menu and client edge, r is cut down to what remains, so the order of
// these steps decides where each part lands.
void PaintNonClient(TWnd* w, HDC dc) {
  const int width = w->Window.right - w->Window.left, height = w->Window.bottom - w->Window.top;
  const TFrameMetrics fm = FrameMetricsFor(w->Style, w->ExStyle, w->Menu != nullptr);
  RECT r{0, 0, width, height};
  const bool active = w->NcActive;
  if (fm.Border > 0) {
    if ((w->Style & WS_THICKFRAME) || (w->Style & WS_DLGFRAME) || (w->ExStyle & WS_EX_DLGMODALFRAME)) {
      Edge(dc, r, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW);
      // The edge has used the outer two pixels; the band fills the rest of the border. With a
      // border of 4 it is 2 pixels wide, and only a sizing frame colours it by activation.
      if (fm.Border > 2)
        FrameBand(dc, Inset(r, 2), fm.Border - 2,
                  (w->Style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                             : COLOR_BTNFACE);
    } else {
      FrameBand(dc, r, fm.Border, COLOR_WINDOWFRAME);
    }
    r = Inset(r, fm.Border);
  }
  if (fm.Caption) {
    // The gradient leaves out the caption's last row, which is filled below with the button face
    // colour. A caption height of 19 gives 18 gradient rows and one separating row.
    const RECT cap{r.left, r.top, r.right, r.top + fm.Caption - 1};
    const COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    const COLORREF c2 = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    TRIVERTEX v[2];
    v[0].x = cap.left;
    v[0].y = cap.top;
    // Gradient vertices take 16-bit channels, so each 8-bit value moves to the high byte: 0xFF
    // becomes 0xFF00.
    v[0].Red = COLOR16(GetRValue(c1) << 8);
    v[0].Green = COLOR16(GetGValue(c1) << 8);
    v[0].Blue = COLOR16(GetBValue(c1) << 8);
    v[1].x = cap.right;
    v[1].y = cap.bottom;
    v[1].Red = COLOR16(GetRValue(c2) << 8);
    v[1].Green = COLOR16(GetGValue(c2) << 8);
    v[1].Blue = COLOR16(GetBValue(c2) << 8);
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    Fill(dc, cap.left, cap.bottom, cap.right, cap.bottom + 1, COLOR_BTNFACE);
    for (LRESULT code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP}) {
      const RECT b = CaptionButtonRect(w, code);
      // An empty rectangle marks a button that is not to be drawn.
      if (RectEmpty(b)) continue;
      DrawRaisedBox(dc, b, false);
      DrawCaptionGlyph(dc, b, code, (w->Style & WS_MAXIMIZE) != 0, false);
    }
    r.top += fm.Caption;
  }
  if (fm.Menu) {
    // Lays down only the menu bar's background and reserves its height.
    Fill(dc, r.left, r.top, r.right, r.top + fm.Menu, COLOR_MENU);
    r.top += fm.Menu;
  }
  if (w->ExStyle & WS_EX_CLIENTEDGE) {
    // Shadow colours at the top left make the client area look sunken. Shrinking r afterwards puts
    // a static edge, if the window has both styles, inside this one.
    Edge(dc, r, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT);
    r = Inset(r, 2);
  }
  if (w->ExStyle & WS_EX_STATICEDGE) {
    Fill(dc, r.left, r.top, r.right - 1, r.top + 1, COLOR_BTNSHADOW);
    Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, COLOR_BTNSHADOW);
    Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, COLOR_BTNHIGHLIGHT);
    Fill(dc, r.right - 1, r.top, r.right, r.bottom, COLOR_BTNHIGHLIGHT);
  }
  // The scroll bars take their places from the window rather than from r, so r needs no further
  // shrinking after the static edge.
  PaintScrollBar(w, SB_VERT, dc);
  PaintScrollBar(w, SB_HORZ, dc);
  const RECT v = ScrollBarRect(w, SB_VERT), h = ScrollBarRect(w, SB_HORZ);
  // With both bars present, the square where they meet belongs to neither. It takes its columns
  // from the vertical bar and its rows from the horizontal one.
  if (!RectEmpty(v) && !RectEmpty(h)) Fill(dc, v.left, h.top, v.right, h.bottom, COLOR_BTNFACE);
}

void DefaultNcPaint(TWnd* w, HRGN region) {
  if (!IsVisibleChain(w) || (w->Style & WS_MINIMIZE)) return;
  // The region of WM_NCPAINT is in screen coordinates; 1 means all.
  HRGN local = nullptr;
  // Works on a copy, so the caller's region keeps its screen coordinates. For a window at 100,50,
  // a region starting at 110,60 is moved to 10,10. Null and 1 both leave local null, and the whole
  // window is painted.
  if (uintptr_t(region) > 1) {
    local = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(local, region, nullptr, RGN_COPY);
    const RECT wr = ScreenWindowRect(w);
    OffsetRgn(local, -wr.left, -wr.top);
  }
  HDC dc = GetDCEx(w->Handle, local, DCX_WINDOW | (local ? DCX_INTERSECTRGN : 0));
  if (local) DeleteObject(local);
  if (!dc) return;
  PaintNonClient(w, dc);
  ReleaseDC(w->Handle, dc);
}

}  // namespace detail

}  // namespace win
