// Brushes and filling: solid, hatched and pattern brushes, rectangles and
// regions filled or framed, pattern blocks and single pixels.
#include <algorithm>
#include <climits>

#include "platform/win/gdi/GdiInternal.h"
#include "platform/win/gdi/SysColors.h"

namespace win {
namespace gdi {

namespace {

// Eight rows of eight bits, the leftmost pixel in the high bit.
constexpr uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top left to bottom right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

}  // namespace

// A system colour index wins over the DC brush flag, and that over the stored colour. Both are
// looked up on each call, so a brush made earlier picks up the colour in force when it is used.
// Without a DC, the DC brush counts as white, which is also the default of DCState::DCBrushColor.
COLORREF BrushColor(DC* dc, const BrushObj* brush) {
  if (brush->SysColor >= 0) return GetSysColor(brush->SysColor);
  if (brush->DCBrush) return dc ? Rgb(dc->S.DCBrushColor) : 0xFFFFFF;
  return Rgb(brush->Color);
}

// Resolves a brush against the DC's current colours, background mode and brush origin. A null
// brush or BS_NULL gives the default Pattern, whose Null flag is set, before dc is touched; any
// other style needs a valid dc.
Pattern RealizeBrush(DC* dc, BrushObj* brush, bool mono, POINT surfaceOrigin) {
  Pattern p;
  if (!brush || brush->Style == BS_NULL) return p;
  p.Null = false;
  auto conv = [mono](uint32_t px) { return mono ? MonoPixel(px) : px; };
  // The pattern is anchored to the surface and not to the shape being filled, so neighbouring
  // fills with the same origin join without a seam.
  p.OrgX = surfaceOrigin.x + dc->S.BrushOrg.x;
  p.OrgY = surfaceOrigin.y + dc->S.BrushOrg.y;
  if (brush->Style == BS_HATCHED) {
    p.W = p.H = 8;
    p.Pixels.resize(64);
    const uint32_t fg = conv(ToPixel(BrushColor(dc, brush)));
    const uint32_t bg = conv(ToPixel(Rgb(dc->S.BkColor)));
    const bool opaque = dc->S.BkMode == OPAQUE;
    // Skip is filled only in transparent mode. An empty Skip tells FillDeviceRect that every pixel
    // is drawn.
    if (!opaque) p.Skip.assign(64, 0);
    const int h = std::clamp(brush->Hatch, 0, 5);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The high bit is the leftmost pixel: x = 0 tests bit 7 and x = 7 tests bit 0. Row 0 of
        // the forward diagonal, 0x80, therefore sets only x = 0.
        const bool on = (kHatch[h][y] >> (7 - x)) & 1;
        p.Pixels[size_t(y * 8 + x)] = on ? fg : bg;
        if (!opaque && !on) p.Skip[size_t(y * 8 + x)] = 1;
      }
    return p;
  }
  if (brush->Style == BS_PATTERN || brush->Style == BS_DIBPATTERN || brush->Style == BS_DIBPATTERNPT) {
    p.W = brush->PatW;
    p.H = brush->PatH;
    // FillDeviceRect takes remainders by W and H, so a pattern without a size must leave here as
    // Null.
    if (p.W <= 0 || p.H <= 0) {
      p.Null = true;
      return p;
    }
    p.Pixels.resize(brush->Pattern.size());
    const uint32_t fg = conv(ToPixel(Rgb(dc->S.TextColor))), bg = conv(ToPixel(Rgb(dc->S.BkColor)));
    // In a monochrome pattern 0 takes the DC's text colour and 1 its background colour, so one
    // brush can look different on two DCs. Colour patterns keep their own pixels.
    for (size_t i = 0; i < p.Pixels.size(); ++i)
      p.Pixels[i] = brush->PatMono ? (brush->Pattern[i] ? bg : fg) : conv(brush->Pattern[i]);
    return p;
  }
  p.Solid = true;
  p.Color = conv(ToPixel(BrushColor(dc, brush)));
  return p;
}

// Takes surface coordinates; right and bottom edges are outside. The search relies on rectangles
// in band order, with bottoms that never decrease. With bands 0 to 10 and 10 to 20, y = 10 skips
// the first, because its bottom is not above 10, and tests the second. An empty clip contains
// nothing.
bool InClip(DC* dc, int x, int y) {
  const auto& rects = dc->SurfaceClip();
  if (rects.size() == 1) {
    const RECT& r = rects[0];
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }
  auto it = std::partition_point(rects.begin(), rects.end(), [y](const RECT& r) { return r.bottom <= y; });
  for (; it != rects.end() && it->top <= y; ++it)
    if (x >= it->left && x < it->right) return true;
  return false;
}

void FillDeviceRect(DC* dc, const RECT& rc, const Pattern& pat, DWORD rop) {
  // Without a pattern only the operations that ignore it may go on: 0x55 inverts, 0x00 clears and
  // 0xFF sets all bits.
  if (pat.Null && ((rop >> 16) & 0xFF) != 0x55 && ((rop >> 16) & 0xFF) != 0x00 &&
      ((rop >> 16) & 0xFF) != 0xFF)
    return;
  Target t(dc);
  if (!t.Valid()) return;
  const POINT o = t.Origin();
  // Offset in wide arithmetic and clipped below: a rectangle reaching the
  // type's extremes may lie past the surface.
  const auto at = [](int v, int d) { return int(std::clamp<long long>((long long)v + d, INT_MIN, INT_MAX)); };
  const RECT r{at(rc.left, o.x), at(rc.top, o.y), at(rc.right, o.x), at(rc.bottom, o.y)};
  const unsigned code = (rop >> 16) & 0xFF;
  // Inverting or setting all bits also sets the top byte. Monochrome pixels must stay exactly
  // 0x000000 or 0xFFFFFF, so it is masked off there: ~0x000000 is stored as 0xFFFFFF.
  const uint32_t keep = t.Mono() ? 0xFFFFFFu : 0xFFFFFFFFu;
  // A solid copy never reads the destination, so it can ask for overwriting, which spares
  // converted bitmaps the reading of those pixels. Patterns may leave pixels out through Skip and
  // must not take this path.
  if (pat.Solid && code == 0xF0) {
    ForClippedSpans(dc, t, r, [&](uint32_t* row, int x0, int x1, int) { std::fill(row + x0, row + x1, pat.Color); },
                    true);
    return;
  }
  ForClippedSpans(dc, t, r, [&](uint32_t* row, int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) {
      uint32_t p = 0;
      if (!pat.Null) {
        if (pat.Solid) {
          p = pat.Color;
        } else {
          // The remainder has the sign of the dividend, so positions left of or above the origin
          // are moved up by one period: with OrgX 0 and W 8, x = -3 gives -3 and then pattern
          // column 5.
          int px = (x - pat.OrgX) % pat.W, py = (y - pat.OrgY) % pat.H;
          if (px < 0) px += pat.W;
          if (py < 0) py += pat.H;
          const size_t i = size_t(py) * pat.W + px;
          if (!pat.Skip.empty() && pat.Skip[i]) continue;
          p = pat.Pixels[i];
        }
      }
      row[x] = Rop3(code, p, 0, row[x]) & keep;
    }
  });
}

// The rectangles of a region never overlap, so an inverting operation reaches each pixel once.
void FillDeviceRegion(DC* dc, const Region& rgn, const Pattern& pat, DWORD rop) {
  for (const RECT& r : rgn.Rects()) FillDeviceRect(dc, r, pat, rop);
}

void PenDeviceRegion(DC* dc, const Region& rgn, COLORREF color, int rop2) {
  Target t(dc);
  if (!t.Valid()) return;
  const POINT o = t.Origin();
  uint32_t pen = ToPixel(Rgb(color));
  if (t.Mono()) pen = MonoPixel(pen);
  for (const RECT& rc : rgn.Rects()) {
    const RECT r{rc.left + o.x, rc.top + o.y, rc.right + o.x, rc.bottom + o.y};
    if (rop2 == R2_COPYPEN) {
      ForClippedSpans(dc, t, r, [&](uint32_t* row, int x0, int x1, int) { std::fill(row + x0, row + x1, pen); }, true);
      continue;
    }
    ForClippedSpans(dc, t, r, [&](uint32_t* row, int x0, int x1, int) {
      // Some operations, such as R2_NOP and R2_MERGEPEN, return destination bits unmasked;
      // clearing the top byte first keeps the result within 24 bits.
      for (int x = x0; x < x1; ++x) row[x] = Rop2(rop2, pen, row[x] & 0xFFFFFF);
    });
  }
}

}  // namespace gdi

using namespace gdi;

namespace {

HBRUSH NewBrush(BrushObj* b) {
  Register(b);
  // The handle is the address of the GdiObject base, the same pointer that was registered, so the
  // cast to the base must stay.
  return reinterpret_cast<HBRUSH>(static_cast<GdiObject*>(b));
}

BrushObj* ToBrush(HBRUSH h) { return As<BrushObj>(h, OBJ_BRUSH); }

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new BrushObj;
  b->Color = Rgb(color);
  return NewBrush(b);
}

HBRUSH CreateHatchBrush(int style, COLORREF color) {
  // The accepted styles 0 to 5 are also the row numbers of kHatch.
  if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return nullptr;
  auto* b = new BrushObj;
  b->Style = BS_HATCHED;
  b->Hatch = style;
  b->Color = Rgb(color);
  return NewBrush(b);
}

// The pixels are copied, so the brush no longer depends on the bitmap once it is made.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  BitmapObj* bm = As<BitmapObj>(bitmap, OBJ_BITMAP);
  if (!bm || bm->Width <= 0 || bm->Height <= 0) return nullptr;
  auto* b = new BrushObj;
  b->Style = BS_PATTERN;
  b->PatW = bm->Width;
  b->PatH = bm->Height;
  // A DIB section counts as a colour pattern even at one bit per pixel and so keeps its own
  // colours instead of the DC's text and background colours.
  b->PatMono = !bm->IsDib && bm->Mono();
  b->Pattern.resize(size_t(bm->Width) * bm->Height);
  if (bm->Direct()) {
    for (int y = 0; y < bm->Height; ++y)
      std::copy_n(bm->Row(y), bm->Width, b->Pattern.begin() + ptrdiff_t(y) * bm->Width);
  } else {
    bm->ReadRows(0, bm->Height, b->Pattern.data());
  }
  // Brings the copy into the form RealizeBrush expects: 0 or 1 for monochrome, otherwise a colour
  // with a clear top byte.
  for (uint32_t& p : b->Pattern) p = b->PatMono ? (p & 0xFFFFFF ? 1u : 0u) : (p & 0xFFFFFF);
  return NewBrush(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This is the shared stock brush, not a new object as for the other styles.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

// As an example of the shorthand, a brush value of 6 selects system colour 5. An empty rectangle
// draws nothing but still returns 1.
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc) return 0;
  // The documented shorthand: a system colour index plus one.
  BrushObj* b = uintptr_t(brush) >= 1 && uintptr_t(brush) <= uintptr_t(SYS_COLOR_COUNT)
                    ? ToBrush(GetSysColorBrush(int(uintptr_t(brush)) - 1))
                    : ToBrush(brush);
  if (!b) return 0;
  const Pattern pat = RealizeBrush(dc, b, dc->MonoTarget(), dc->DeviceOrigin);
  FillDeviceRect(dc, dc->ToDevice(*rc), pat, 0xF00021 /* PATCOPY */);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  DC* dc = ToDC(hdc);
  BrushObj* b = ToBrush(brush);
  if (!dc || !rc || !b) return 0;
  const RECT d = dc->ToDevice(*rc);
  if (d.right <= d.left || d.bottom <= d.top) return 1;
  const Pattern pat = RealizeBrush(dc, b, dc->MonoTarget(), dc->DeviceOrigin);
  // The border lies inside the rectangle: for (0, 0, 10, 5) it is rows 0 and 4 and columns 0 and
  // 9. Taking the union keeps corners, and edges that coincide in a one-pixel rectangle, from
  // being drawn twice.
  Region frame = Region::FromRects({RECT{d.left, d.top, d.right, d.top + 1},
                                    RECT{d.left, d.bottom - 1, d.right, d.bottom},
                                    RECT{d.left, d.top, d.left + 1, d.bottom},
                                    RECT{d.right - 1, d.top, d.right, d.bottom}});
  FillDeviceRegion(dc, frame, pat, 0xF00021);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc) return FALSE;
  // The default Pattern is Null, which FillDeviceRect lets through for code 0x55.
  FillDeviceRect(dc, dc->ToDevice(*rc), Pattern{}, 0x550009 /* DSTINVERT */);
  return TRUE;
}

namespace {

// A region handle's pixels in the DC's device coordinates: regions given
// to the fill calls are in logical coordinates.
bool LogicalRegion(DC* dc, HRGN rgn, Region& out) {
  RegionObj* r = As<RegionObj>(rgn, OBJ_REGION);
  if (!r) return false;
  // The copy is moved, so the caller's region object keeps its logical coordinates.
  out = r->Rgn;
  out.Offset(dc->S.ViewportOrg.x - dc->S.WindowOrg.x, dc->S.ViewportOrg.y - dc->S.WindowOrg.y);
  return true;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  DC* dc = ToDC(hdc);
  BrushObj* b = ToBrush(brush);
  Region r;
  // The DC is tested first because LogicalRegion reads its origins.
  if (!dc || !b || !LogicalRegion(dc, rgn, r)) return FALSE;
  FillDeviceRegion(dc, r, RealizeBrush(dc, b, dc->MonoTarget(), dc->DeviceOrigin), 0xF00021);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  return FillRgn(hdc, rgn, reinterpret_cast<HBRUSH>(Handle(dc->S.Brush)));
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  DC* dc = ToDC(hdc);
  Region r;
  if (!dc || !LogicalRegion(dc, rgn, r)) return FALSE;
  FillDeviceRegion(dc, r, Pattern{}, 0x550009);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
  DC* dc = ToDC(hdc);
  BrushObj* b = ToBrush(brush);
  Region r;
  if (!dc || !b || !LogicalRegion(dc, rgn, r) || width < 0 || height < 0) return FALSE;
  // The frame is the region less the region shrunk by the widths: the
  // intersection of the region shifted each way.
  Region inner = r;
  // For a square from 0 to 10 and a width of 1, the shifts give 1 to 11 and -1 to 9, which leaves
  // 1 to 9 across. If the widths use up the whole region, inner is empty and everything is
  // painted; if both are 0, inner equals the region and nothing is.
  for (const POINT d : {POINT{width, 0}, POINT{-width, 0}, POINT{0, height}, POINT{0, -height}}) {
    Region moved = r;
    moved.Offset(d.x, d.y);
    Region::Combine(inner, inner, moved, RGN_AND);
  }
  Region frame;
  Region::Combine(frame, r, inner, RGN_DIFF);
  FillDeviceRegion(dc, frame, RealizeBrush(dc, b, dc->MonoTarget(), dc->DeviceOrigin), 0xF00021);
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC* dc = ToDC(hdc);
  if (!dc) return CLR_INVALID;
  Target t(dc);
  if (!t.Valid()) return CLR_INVALID;
  POINT p = dc->ToDevice(x, y);
  p.x += t.Origin().x;
  p.y += t.Origin().y;
  // The surface bounds are tested before the row is fetched, since Row needs a valid y.
  if (p.x < 0 || p.y < 0 || p.x >= t.Width() || p.y >= t.Height() || !InClip(dc, p.x, p.y))
    return CLR_INVALID;
  uint32_t px = ToPixel(Rgb(color));
  if (t.Mono()) px = MonoPixel(px);
  t.Row(p.y)[p.x] = px;
  // Returns the colour as drawn: on a monochrome target that is black or white, whatever was asked
  // for.
  return ToColorRef(px);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  // A colour from ToColorRef has a clear top byte, so it can't be mistaken for CLR_INVALID.
  return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DC* dc = ToDC(hdc);
  if (!dc) return CLR_INVALID;
  // The lock is opened for reading only.
  Target t(dc, false);
  if (!t.Valid()) return CLR_INVALID;
  POINT p = dc->ToDevice(x, y);
  p.x += t.Origin().x;
  p.y += t.Origin().y;
  if (p.x < 0 || p.y < 0 || p.x >= t.Width() || p.y >= t.Height() || !InClip(dc, p.x, p.y))
    return CLR_INVALID;
  return ToColorRef(t.Row(p.y)[p.x] & 0xFFFFFF);
}

}  // namespace win

namespace win {

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  using namespace gdi;
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  // Bit 1 of an index into the code stands for the source, so the code ignores the source when its
  // bit pairs match two places apart. 0xF0 gives 0x30 on both sides and passes; 0xCC gives 0x33
  // against 0 and is refused.
  const unsigned code = (rop >> 16) & 0xFF;
  // Operations that read a source are not pattern operations.
  if (((code >> 2) & 0x33) != (code & 0x33)) return FALSE;
  const Pattern pat = RealizeBrush(dc, dc->S.Brush, dc->MonoTarget(), dc->DeviceOrigin);
  RECT r = dc->ToDevice(BoxAt(x, y, w, h));
  // ForClippedSpans takes left >= right as empty, so a box with reversed edges has to be put in
  // order first.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  FillDeviceRect(dc, r, pat, rop);
  return TRUE;
}

}  // namespace win
