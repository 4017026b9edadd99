// Painting the non-client area: the classic frame of each border kind, the
// caption with its buttons, the menu bar and the scroll bars.
#include <algorithm>

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MenusInternal.h"
#include "platform/win/user/Painting.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

// Draws nothing for an empty or inverted rectangle, so callers can pass computed strips that may
// have collapsed to no width or height.
void Fill(HDC dc, int l, int t, int r, int b, int color) {
  if (l >= r || t >= b) return;
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, GetSysColorBrush(color));
}

// The four strips overlap at the corners, which does no harm because they share one colour. With
// an outer rectangle of 100 by 50 and width 4, the bottom strip covers rows 46 to 49 and the right
// one columns 96 to 99.
void FrameBand(HDC dc, RECT outer, int width, int color) {
  Fill(dc, outer.left, outer.top, outer.right, outer.top + width, color);
  Fill(dc, outer.left, outer.bottom - width, outer.right, outer.bottom, color);
  Fill(dc, outer.left, outer.top, outer.left + width, outer.bottom, color);
  Fill(dc, outer.right - width, outer.top, outer.right, outer.bottom, color);
}

RECT Inset(RECT r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// A button whose action is already in effect offers the way back: a minimised window shows the
// restore glyph in place of minimise, and a maximised one in place of maximise.
UINT CaptionGlyph(const TWnd* w, LRESULT hit) {
  switch (hit) {
    case HTMINBUTTON: return (w->Style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
    case HTMAXBUTTON: return (w->Style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
    case HTHELP: return DFCS_CAPTIONHELP;
    default: return DFCS_CAPTIONCLOSE;
  }
}

// Each of the two fonts is made from the system metrics on first use and kept in a static for
// later calls, so callers must not delete the handle they get.
HFONT CaptionFont(bool small) {
  static HFONT normal = nullptr, smallFont = nullptr;
  HFONT& f = small ? smallFont : normal;
  if (!f) {
    NONCLIENTMETRICSA ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    f = CreateFontIndirect(small ? &ncm.lfSmCaptionFont : &ncm.lfCaptionFont);
  }
  return f;
}

void PaintCaptionText(const TWnd* w, HDC dc, RECT area, bool active, bool small) {
  if (w->Text.empty() || RectEmpty(area)) return;
  // The DC goes on to paint the menu and scroll bars, so the font, background mode and text colour
  // are put back afterwards. The font is cached and must not stay selected in a DC that is about
  // to be released.
  HGDIOBJ oldFont = SelectObject(dc, CaptionFont(small));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawText(dc, w->Text.c_str(), int(w->Text.size()), &area,
           DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

}  // namespace

namespace detail {

void DrawRaisedBox(HDC dc, RECT r, bool pressed) {
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void DrawCaptionButton(TWnd* w, HDC dc, LRESULT hit, bool pressed) {
  RECT b = CaptionButtonRect(w, hit);
  // An empty rectangle means the window has no such button, so nothing is drawn. A button that is
  // present but has no style bit behind it is drawn greyed by the tests below.
  if (RectEmpty(b)) return;
  UINT state = CaptionGlyph(w, hit) | (pressed ? DFCS_PUSHED : 0);
  if (hit == HTCLOSE && (w->Class->Style & CS_NOCLOSE)) state |= DFCS_INACTIVE;
  if (hit == HTMAXBUTTON && !(w->Style & WS_MAXIMIZEBOX)) state |= DFCS_INACTIVE;
  if (hit == HTMINBUTTON && !(w->Style & WS_MINIMIZEBOX)) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &b, DFC_CAPTION, state);
}

// Paints from the outside in, with (0,0) at the window's top-left corner. After each layer r
// shrinks to what is left, so border, caption, menu and client edges must keep this order.
void PaintNonClient(TWnd* w, HDC dc) {
  const int width = w->Window.right - w->Window.left, height = w->Window.bottom - w->Window.top;
  const TFrameMetrics fm = FrameMetricsOf(w, width);
  RECT r{0, 0, width, height};
  const bool active = w->NcActive;
  if (fm.Border > 0) {
    if ((w->Style & WS_THICKFRAME) || (w->Style & WS_DLGFRAME) || (w->ExStyle & WS_EX_DLGMODALFRAME)) {
      RECT edge = r;
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
      // The raised edge takes the outer two pixels and a flat band fills the rest. A border of 4
      // gets a band 2 wide, starting 2 pixels in.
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
    // The caption height includes one separator row at the bottom. A height of 19 gives 18 rows of
    // gradient, then the single row filled in the button face colour.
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
    int textRight = cap.right - 2;
    for (LRESULT code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP}) {
      const RECT b = CaptionButtonRect(w, code);
      if (RectEmpty(b)) continue;
      DrawCaptionButton(w, dc, code, false);
      // Taking the minimum leaves the text ending 2 pixels short of the leftmost button present,
      // whatever order the codes are visited in.
      textRight = std::min<int>(textRight, b.left - 2);
    }
    const RECT sys = CaptionButtonRect(w, HTSYSMENU);
    if (!RectEmpty(sys)) {
      // The window's own small icon wins, then the class's small one, then the window's big icon
      // and the class's. Whichever is found is scaled to the small icon size.
      HICON icon = w->IconSmall ? w->IconSmall : w->Class->IconSm ? w->Class->IconSm : w->IconBig ? w->IconBig : w->Class->Icon;
      const int size = GetSystemMetrics(SM_CXSMICON);
      if (icon)
        DrawIconEx(dc, sys.left + (sys.right - sys.left - size) / 2, sys.top + (sys.bottom - sys.top - size) / 2, icon,
                   size, size, 0, nullptr, DI_NORMAL);
    }
    const RECT text{RectEmpty(sys) ? cap.left + 2 : sys.right, cap.top, textRight, cap.bottom};
    PaintCaptionText(w, dc, text, active, fm.SmallCaption);
    r.top += fm.Caption;
  }
  if (fm.Menu) {
    PaintMenuBar(w->Handle, dc);
    r.top += fm.Menu;
  }
  // BF_ADJUST shrinks r past the edge just drawn, so a window with both styles gets the static
  // edge inside the client edge.
  if (w->ExStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w->ExStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  PaintScrollBar(w, SB_VERT, dc);
  PaintScrollBar(w, SB_HORZ, dc);
  const RECT v = ScrollBarRect(w, SB_VERT), h = ScrollBarRect(w, SB_HORZ);
  // Where both bars are present, the square at their meeting corner belongs to neither, so it is
  // filled here.
  if (!RectEmpty(v) && !RectEmpty(h)) Fill(dc, v.left, h.top, v.right, h.bottom, COLOR_BTNFACE);
}

void DefaultNcPaint(TWnd* w, HRGN region) {
  if (!IsVisibleChain(w) || (w->Style & WS_MINIMIZE)) return;
  // The region of WM_NCPAINT is in screen coordinates; 1 means all.
  HRGN local = nullptr;
  if (uintptr_t(region) > 1) {
    local = CreateRectRgn(0, 0, 0, 0);
    // The caller's region is copied before it is moved to window coordinates. For a window at
    // (100,50), a region starting at (110,60) starts at (10,10) afterwards.
    CombineRgn(local, region, nullptr, RGN_COPY);
    const RECT wr = ScreenWindowRect(w);
    OffsetRgn(local, -wr.left, -wr.top);
  }
  HDC dc = GetDCEx(w->Handle, local, DCX_WINDOW | (local ? DCX_INTERSECTRGN : 0));
  // The DC keeps a copy of the clip region, so this one can go before painting starts.
  if (local) DeleteObject(local);
  if (!dc) return;
  PaintNonClient(w, dc);
  ReleaseDC(w->Handle, dc);
}

}  // namespace detail

}  // namespace win
