// Bit-block transfers: BitBlt and StretchBlt with every ternary raster
// operation and stretch mode, masks, key colours, alpha blending, gradients
// and DIBs drawn to a device.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/win/gdi/GdiInternal.h"

namespace win {

using namespace gdi;

namespace {

// A raster operation code is a truth table of eight bits, indexed by pattern (4), source (2) and
// destination (1). Shifting by two lines up entries that differ only in the source bit; if any
// pair differs, the source matters. 0xCC gives 0x33 against 0, so it reads the source; 0xF0 gives
// 0x30 twice, so it does not.
bool UsesSource(unsigned code) { return ((code >> 2) & 0x33) != (code & 0x33); }
// The same test for the pattern bit, comparing the high four entries with the low four: 0xF0
// differs (F against 0), 0xCC does not.
bool UsesPattern(unsigned code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// Source pixels in surface coordinates of the source DC, converted for the
// destination (monochrome to colour and back).
class Source {
 public:
  Source(DC* src, DC* dst, const Target& dstTarget) : FLock(src, false) {
    if (!FLock.Valid()) return;
    FW = FLock.Width();
    FH = FLock.Height();
    const bool srcMono = FLock.Mono(), dstMono = dstTarget.Mono();
    if (srcMono && !dstMono) {
      // The two colours come from the destination DC: zero pixels take its text colour, all others
      // its background colour.
      FMode = 1;
      FFore = ToPixel(Rgb(dst->S.TextColor));
      FBack = ToPixel(Rgb(dst->S.BkColor));
    } else if (!srcMono && dstMono) {
      // Here the source DC decides: pixels equal to its background colour become white, all others
      // black.
      FMode = 2;
      FKey = ToPixel(Rgb(src->S.BkColor));
    }
    // Drawing on the same pixels: read from a copy.
    FSame = dstTarget.Valid() && dstTarget.SamePixels(FLock);
  }
  bool Valid() const { return FLock.Valid(); }
  int Width() const { return FW; }
  int Height() const { return FH; }
  bool Plain() const { return FMode == 0; }
  // Copies the rectangle that will be read when source and destination
  // share pixels.
  void Snapshot(const RECT& r) {
    // Callers must pass a rectangle already clipped to the source surface, since the rows are
    // copied without a range check. It has to run before the first destination pixel is written.
    if (!FSame) return;
    const int w = std::max(0, int(r.right - r.left)), h = std::max(0, int(r.bottom - r.top));
    FCopy.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      std::memcpy(FCopy.data() + size_t(y) * w, FLock.Row(r.top + y) + r.left, size_t(w) * 4);
    // The base is shifted back so that Row and At keep taking surface coordinates. With r.left 10,
    // r.top 5 and w 20 the shift is 110, and Row(5)[10] lands on element 0 of the copy. Only
    // coordinates inside r may be read afterwards.
    FBase = FCopy.data() - (r.top * ptrdiff_t(w) + r.left);
    FPitch = w;
  }
  // Rows of the source (of the snapshot once there is one).
  const uint32_t* Row(int y) const { return FBase ? FBase + y * FPitch : FLock.Row(y); }
  // Tests ignore the top byte, so two pixels that differ only in alpha count as the same colour.
  uint32_t Convert(uint32_t p) const {
    switch (FMode) {
      case 1: return (p & 0xFFFFFF) ? FBack : FFore;
      case 2: return (p & 0xFFFFFF) == FKey ? 0xFFFFFFu : 0u;
      default: return p;
    }
  }
  // Has no range check: x and y must come from an Axis entry that is not -1.
  uint32_t At(int x, int y) const { return Convert(Row(y)[x]); }

 private:
  Target FLock;
  // Stays null until a snapshot is taken; Row uses it to choose between copy and surface.
  const uint32_t* FBase = nullptr;
  ptrdiff_t FPitch = 0;
  int FW = 0, FH = 0;
  // 0 passes pixels through, 1 turns monochrome into colour, 2 turns colour into monochrome.
  int FMode = 0;
  uint32_t FFore = 0, FBack = 0, FKey = 0;
  bool FSame = false;
  std::vector<uint32_t> FCopy;
};

// Source ranges of each destination column or row, in source surface
// coordinates; -1 where the source lies outside its surface. An unscaled,
// unmirrored axis (every BitBlt) is worked out as asked, without tables:
// blits are many and mostly small, and the tables were most of their cost.
// A scaled axis has tables for the columns or rows [First, First + size)
// that lie on the destination surface only: a destination far larger than
// its surface asked for tables of gigabytes.
struct Axis {
  // For each destination index, the half-open source range [Lo, Hi) it covers and the single
  // source pixel nearest its centre.
  std::vector<int> LoOf, HiOf, NearOf;
  size_t First = 0;
  // Set when there are more source than destination pixels, the only case in which one destination
  // pixel covers several source ones.
  bool Shrinks = false;
  bool Identity = false;
  // Used by an identity axis alone: index i reads Start + i, valid below Limit. With Start -3,
  // index 2 gives -1 and index 3 gives 0.
  int Start = 0, Limit = 0;
  int Near(size_t i) const {
    if (!Identity) return Table(NearOf, i);
    const int s = Start + int(i);
    return s >= 0 && s < Limit ? s : -1;
  }
  int Lo(size_t i) const { return Identity ? Near(i) : Table(LoOf, i); }
  // The end is exclusive, so an identity axis yields ranges of exactly one pixel and Sample takes
  // its short path.
  int Hi(size_t i) const {
    if (!Identity) return Table(HiOf, i);
    const int s = Near(i);
    return s < 0 ? -1 : s + 1;
  }

 private:
  int Table(const std::vector<int>& t, size_t i) const {
    // An index outside the table reads as -1, the same answer as a pixel outside the source.
    return i >= First && i - First < t.size() ? t[i - First] : -1;
  }
};

// n destination columns or rows over m source ones from srcStart; tables
// for [first, last) of them (within [0, n)).
Axis MapAxis(int n, int srcStart, int m, bool mirror, int srcLimit, int first, int last) {
  Axis a;
  a.Shrinks = m > n;
  // A mirrored axis needs tables even at equal size, because its source index runs backwards.
  if (m == n && !mirror) {
    a.Identity = true;
    a.Start = srcStart;
    a.Limit = srcLimit;
    return a;
  }
  // Callers pass surface edges as destination indices, which may be negative or beyond n. Clamping
  // last against first keeps the table size from going negative. For n 1000 starting at surface
  // column -50 on a surface 100 wide, the range is [50, 150).
  first = std::clamp(first, 0, n);
  last = std::clamp(last, first, n);
  a.First = size_t(first);
  a.LoOf.resize(size_t(last - first));
  a.HiOf.resize(size_t(last - first));
  a.NearOf.resize(size_t(last - first));
  for (int i = first; i < last; ++i) {
    const int j = mirror ? n - 1 - i : i;
    // Scales the centre of pixel j, (j + 0.5) * m / n, in whole numbers. For n 2 and m 5 the
    // results are 1 and 3. The 64-bit product keeps large sizes from overflowing.
    const int nearest = int((int64_t(2 * j + 1) * m) / (2 * int64_t(n)));
    // Neighbouring ranges meet without gaps: n 2 and m 5 give [0, 2) and [2, 5).
    int lo = int(int64_t(j) * m / n), hi = int(int64_t(j + 1) * m / n);
    // When enlarging, the range can come out empty (n 4, m 2, j 0 gives [0, 0)), so it is widened
    // to one pixel.
    if (hi <= lo) hi = lo + 1;
    lo += srcStart;
    hi += srcStart;
    const int near = srcStart + nearest;
    lo = std::max(lo, 0);
    hi = std::min(hi, srcLimit);
    // The nearest pixel decides: if it is off the surface all three entries become -1, even where
    // part of the range overlaps. An entry that is not -1 therefore has a range of at least one
    // pixel.
    const bool inside = near >= 0 && near < srcLimit && lo < hi;
    a.LoOf[size_t(i - first)] = inside ? lo : -1;
    a.HiOf[size_t(i - first)] = inside ? hi : -1;
    a.NearOf[size_t(i - first)] = inside ? near : -1;
  }
  return a;
}

// The caller must have checked that Near is not -1 on both axes; HALFTONE relies on this for a
// pixel count above zero.
uint32_t Sample(const Source& src, const Axis& ax, const Axis& ay, size_t i, size_t j, int mode) {
  const int x0 = ax.Lo(i), x1 = ax.Hi(i), y0 = ay.Lo(j), y1 = ay.Hi(j);
  if ((x1 - x0 == 1 && y1 - y0 == 1) || mode == COLORONCOLOR) return src.At(ax.Near(i), ay.Near(j));
  if (mode == HALFTONE) {
    uint32_t sa = 0, sr = 0, sg = 0, sb = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = src.At(x, y);
        sa += p >> 24;
        sr += (p >> 16) & 0xFF;
        sg += (p >> 8) & 0xFF;
        sb += p & 0xFF;
        ++n;
      }
    // Adding half the count rounds the average to nearest: three values summing to 32 give (32 +
    // 1) / 3 = 11, where plain division gives 10.
    const uint32_t h = n / 2;
    return ((sa + h) / n) << 24 | ((sr + h) / n) << 16 | ((sg + h) / n) << 8 | ((sb + h) / n);
  }
  // BLACKONWHITE keeps black pixels (AND); WHITEONBLACK keeps white (OR).
  uint32_t acc = mode == BLACKONWHITE ? 0xFFFFFFFFu : 0u;
  // The starting value leaves the first pixel unchanged: all ones for AND, zero for OR.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) acc = mode == BLACKONWHITE ? acc & src.At(x, y) : acc | src.At(x, y);
  return acc;
}

// Surface coordinates lie within +-2^30, so that an edge, and the
// distance between two, holds in int. A box or point a caller gives near
// the limits of int lies off every surface: false, and nothing is drawn.
constexpr int64_t kSurfaceReach = int64_t(1) << 30;

// Logical to surface coordinates by origins alone, with no scaling: x 10, window origin 4,
// viewport origin 100 and device origin 20 give 126. The sum is done in 64 bits so that it cannot
// wrap before the range test. P is left alone on failure.
bool SurfacePoint(DC* dc, int x, int y, POINT& P) {
  const int64_t px = int64_t(x) - dc->S.WindowOrg.x + dc->S.ViewportOrg.x + dc->DeviceOrigin.x;
  const int64_t py = int64_t(y) - dc->S.WindowOrg.y + dc->S.ViewportOrg.y + dc->DeviceOrigin.y;
  if (std::max(std::abs(px), std::abs(py)) > kSurfaceReach) return false;
  P = POINT{int(px), int(py)};
  return true;
}

// Converts two opposite corners and sorts them, so a negative width or height still gives an
// ordered rectangle: x 10 with w -4 and zero origins covers 6 to 10. The flip itself is lost here;
// StretchBlt recovers it from the signs.
bool SurfaceRect(DC* dc, int x, int y, int w, int h, RECT& R) {
  POINT a, b;
  if (!SurfacePoint(dc, x, y, a) || std::max(std::abs(int64_t(w)), std::abs(int64_t(h))) > kSurfaceReach ||
      !SurfacePoint(dc, int(std::clamp<int64_t>(int64_t(x) + w, INT32_MIN, INT32_MAX)),
                    int(std::clamp<int64_t>(int64_t(y) + h, INT32_MIN, INT32_MAX)), b))
    return false;
  R = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

// The general transfer: destination rectangle (surface coordinates) with
// the source mapped per axis.
BOOL Transfer(DC* dst, const RECT& dr, DC* src, const POINT& srcOrg, int ws, int hs, bool mirrorX,
              bool mirrorY, DWORD rop, int stretchMode) {
  // Bits 16 to 23 of the operation hold the truth table; the rest is not needed for drawing here.
  const unsigned code = (rop >> 16) & 0xFF;
  Target t(dst);
  if (!t.Valid()) return FALSE;
  const int wd = dr.right - dr.left, hd = dr.bottom - dr.top;
  if (wd <= 0 || hd <= 0) return TRUE;
  Pattern pat;
  if (UsesPattern(code)) pat = RealizeBrush(dst, dst->S.Brush, t.Mono(), dst->DeviceOrigin);
  // Pixels written to a monochrome target have their top byte cleared.
  const uint32_t keep = t.Mono() ? 0xFFFFFFu : 0xFFFFFFFFu;
  // Without a source term this is a plain fill, and a source that was passed is ignored. A code
  // that needs a source but has none fails.
  if (!UsesSource(code) || !src) {
    if (UsesSource(code)) return FALSE;
    // FillDeviceRect gets the rectangle without the device origin, which dr already includes, so
    // it is subtracted again.
    const POINT o = dst->DeviceOrigin;
    FillDeviceRect(dst, RECT{dr.left - o.x, dr.top - o.y, dr.right - o.x, dr.bottom - o.y}, pat, rop);
    return TRUE;
  }
  Source s(src, dst, t);
  if (!s.Valid()) return FALSE;
  // Only the columns and rows on the destination surface are ever drawn.
  const Axis ax = MapAxis(wd, srcOrg.x, ws, mirrorX, s.Width(), -dr.left, t.Width() - dr.left);
  // Destination index j lies on surface row dr.top + j, so -dr.top and t.Height() - dr.top are the
  // indices of the surface's own edges.
  const Axis ay = MapAxis(hd, srcOrg.y, hs, mirrorY, s.Height(), -dr.top, t.Height() - dr.top);
  const bool identity = wd == ws && hd == hs && !mirrorX && !mirrorY;
  {
    // The source area read, for the snapshot.
    RECT need{srcOrg.x, srcOrg.y, srcOrg.x + ws, srcOrg.y + hs};
    RECT bounds{0, 0, s.Width(), s.Height()};
    // Snapshot needs this clipping, as the requested source area may reach past the surface.
    IntersectRect(&need, &need, &bounds);
    s.Snapshot(need);
  }
  // If neither axis shrinks, each pixel has one source pixel and nothing needs combining, so the
  // stretch mode is dropped.
  const int mode = (ax.Shrinks || ay.Shrinks) ? stretchMode : COLORONCOLOR;
  ForClippedSpans(dst, t, dr, [&](uint32_t* row, int x0, int x1, int y) {
    const size_t j = size_t(y - dr.top);
    // Destination rows and columns without a source pixel keep what they had.
    if (ay.Near(j) < 0) return;
    if (identity && code == 0xCC && s.Plain()) {
      // Plain copy: clip the span to the source columns that exist.
      int a = x0, b = x1;
      while (a < b && ax.Near(size_t(a - dr.left)) < 0) ++a;
      while (b > a && ax.Near(size_t(b - 1 - dr.left)) < 0) --b;
      // On an identity axis neighbouring columns read neighbouring source pixels, so after
      // trimming both ends one copy covers the span. When both DCs share pixels, the snapshot
      // keeps the ranges from overlapping.
      if (a < b) std::memcpy(row + a, s.Row(ay.Near(j)) + ax.Near(size_t(a - dr.left)), size_t(b - a) * 4);
      return;
    }
    for (int x = x0; x < x1; ++x) {
      const size_t i = size_t(x - dr.left);
      if (ax.Near(i) < 0) continue;
      const uint32_t sp = Sample(s, ax, ay, i, j, mode);
      uint32_t p = 0;
      if (!pat.Null) {
        // A set Skip cell leaves the destination pixel untouched, whatever the source holds.
        if (!pat.Skip.empty()) {
          // The remainder of a negative number is negative in C++, so pixels left of or above the
          // brush origin need the correction: -3 with a width of 8 becomes 5.
          int px = (x - pat.OrgX) % pat.W, py = (y - pat.OrgY) % pat.H;
          if (px < 0) px += pat.W;
          if (py < 0) py += pat.H;
          if (pat.Skip[size_t(py) * pat.W + px]) continue;
        }
        p = pat.At(x, y);
      }
      row[x] = (code == 0xCC ? sp : Rop3(code, p, sp, row[x])) & keep;
    }
  });
  return TRUE;
}

}  // namespace

// The source size is taken from the destination rectangle, so both axes are identity ones. A null
// hsrc is accepted for operations without a source, but a handle that is not a DC fails.
BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xSrc, int ySrc, DWORD rop) {
  DC* dst = ToDC(hdst);
  if (!dst) return FALSE;
  DC* src = hsrc ? ToDC(hsrc) : nullptr;
  if (hsrc && !src) return FALSE;
  RECT dr;
  POINT so{};
  // Coordinates out of reach count as success with nothing drawn.
  if (!SurfaceRect(dst, x, y, w, h, dr) || (src && !SurfacePoint(src, xSrc, ySrc, so))) return TRUE;
  const int ws = dr.right - dr.left, hs = dr.bottom - dr.top;
  return Transfer(dst, dr, src, so, ws, hs, false, false, rop, COLORONCOLOR);
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop) {
  DC* dst = ToDC(hdst);
  if (!dst) return FALSE;
  DC* src = hsrc ? ToDC(hsrc) : nullptr;
  if (hsrc && !src) return FALSE;
  RECT dr, sr;
  POINT so{};
  if (!SurfaceRect(dst, x, y, w, h, dr) || (src && !SurfaceRect(src, xSrc, ySrc, wSrc, hSrc, sr))) return TRUE;
  if (src) so = POINT{sr.left, sr.top};
  // Flips on both sides cancel out: w -10 with wSrc -10 copies straight, while w -10 with wSrc 10
  // mirrors.
  const bool mirrorX = (w < 0) != (wSrc < 0), mirrorY = (h < 0) != (hSrc < 0);
  // An empty source rectangle fails when there is a source DC. Without one the size is irrelevant,
  // and a pattern or destination operation still runs.
  if (wSrc == 0 || hSrc == 0) return src ? FALSE : Transfer(dst, dr, nullptr, so, 0, 0, false, false, rop, COLORONCOLOR);
  return Transfer(dst, dr, src, so, std::abs(wSrc), std::abs(hSrc), mirrorX, mirrorY, rop, dst->S.StretchMode);
}

// Runs the background operation, keeps its result, restores the old pixels, runs the foreground
// operation, then puts the background result back wherever the mask is not set.
BOOL MaskBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xSrc, int ySrc, HBITMAP mask, int xMask,
             int yMask, DWORD rop4) {
  if (!mask) return BitBlt(hdst, x, y, w, h, hsrc, xSrc, ySrc, rop4 & 0x00FFFFFF);
  DC* dst = ToDC(hdst);
  BitmapObj* m = As<BitmapObj>(mask, OBJ_BITMAP);
  if (!dst || !m || !m->Mono()) return FALSE;
  // Both operations run on the original pixels; the mask picks per pixel.
  RECT dr;
  if (!SurfaceRect(dst, x, y, w, h, dr)) return TRUE;
  // Only the part of the rectangle on the surface is kept aside: a
  // rectangle far larger than its surface asked for buffers of gigabytes.
  RECT vr{};
  {
    // The inner scope ends this Target before the copies and blits below open their own.
    Target t(dst, false);
    if (!t.Valid()) return FALSE;
    const RECT surface{0, 0, t.Width(), t.Height()};
    if (!IntersectRect(&vr, &dr, &surface)) return TRUE;
  }
  const int wd = vr.right - vr.left, hd = vr.bottom - vr.top;
  std::vector<uint32_t> before(size_t(wd) * hd, 0), backResult(size_t(wd) * hd, 0);
  // Copies the destination rectangle out of (toSurface false) or into the surface.
  auto copy = [&](std::vector<uint32_t>& buf, bool toSurface) {
    Target t(dst, toSurface);
    if (!t.Valid()) return false;
    for (int yy = 0; yy < hd; ++yy)
      for (int xx = 0; xx < wd; ++xx) {
        const int sx = vr.left + xx, sy = vr.top + yy;
        if (sx < 0 || sy < 0 || sx >= t.Width() || sy >= t.Height()) continue;
        uint32_t& px = t.Row(sy)[sx];
        if (toSurface) px = buf[size_t(yy) * wd + xx];
        else buf[size_t(yy) * wd + xx] = px;
      }
    return true;
  };
  if (!copy(before, false)) return FALSE;
  // Moves the top byte of rop4 into the place of an ordinary code. 0xAACC0020 gives 0x00AA0020 for
  // the background, which keeps the destination, and 0x00CC0020, a source copy, for the
  // foreground.
  const DWORD back = ((rop4 >> 8) & 0x00FF0000) | (rop4 & 0xFFFF);
  if (!BitBlt(hdst, x, y, w, h, hsrc, xSrc, ySrc, back)) return FALSE;
  copy(backResult, false);
  // Without this restore the foreground operation would work on the background's output.
  copy(before, true);
  if (!BitBlt(hdst, x, y, w, h, hsrc, xSrc, ySrc, rop4 & 0x00FFFFFF)) return FALSE;
  std::vector<uint32_t> maskBits(size_t(m->Width) * m->Height);
  m->ReadRows(0, m->Height, maskBits.data());
  Target t(dst);
  for (int yy = 0; yy < hd; ++yy)
    for (int xx = 0; xx < wd; ++xx) {
      const int sx = vr.left + xx, sy = vr.top + yy;
      if (sx < 0 || sy < 0 || sx >= t.Width() || sy >= t.Height()) continue;
      // Counted from the full rectangle, not the visible part, so the mask stays aligned when the
      // left or top is cut off: with dr.left -5, surface column 0 reads mask column xMask + 5.
      const int64_t mx = int64_t(xMask) + (sx - dr.left), my = int64_t(yMask) + (sy - dr.top);
      // Positions outside the mask bitmap count as background.
      const bool fore = mx >= 0 && my >= 0 && mx < m->Width && my < m->Height && (maskBits[size_t(my) * m->Width + mx] & 0xFFFFFF);
      if (!fore) t.Row(sy)[sx] = backResult[size_t(yy) * wd + xx];
    }
  return TRUE;
}

BOOL TransparentBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xSrc, int ySrc, int wSrc, int hSrc,
                    UINT transparent) {
  DC* dst = ToDC(hdst);
  DC* src = ToDC(hsrc);
  // Unlike StretchBlt, this takes only positive sizes, so there is no mirroring.
  if (!dst || !src || w <= 0 || h <= 0 || wSrc <= 0 || hSrc <= 0) return FALSE;
  Target t(dst);
  if (!t.Valid()) return FALSE;
  Source s(src, dst, t);
  if (!s.Valid()) return FALSE;
  RECT dr, sr;
  if (!SurfaceRect(dst, x, y, w, h, dr) || !SurfaceRect(src, xSrc, ySrc, wSrc, hSrc, sr)) return TRUE;
  const Axis ax = MapAxis(w, sr.left, wSrc, false, s.Width(), -dr.left, t.Width() - dr.left);
  const Axis ay = MapAxis(h, sr.top, hSrc, false, s.Height(), -dr.top, t.Height() - dr.top);
  RECT need = sr, bounds{0, 0, s.Width(), s.Height()};
  IntersectRect(&need, &need, &bounds);
  s.Snapshot(need);
  const uint32_t key = ToPixel(Rgb(transparent));
  ForClippedSpans(dst, t, dr, [&](uint32_t* row, int x0, int x1, int yy) {
    const int sy = ay.Near(size_t(yy - dr.top));
    if (sy < 0) return;
    for (int xx = x0; xx < x1; ++xx) {
      const int sx = ax.Near(size_t(xx - dr.left));
      if (sx < 0) continue;
      const uint32_t raw = s.Row(sy)[sx];
      // The key is compared with the raw source pixel, before any monochrome conversion and
      // without the top byte. Taking the nearest pixel alone avoids mixing key-coloured pixels
      // into their neighbours.
      if ((raw & 0xFFFFFF) == key) continue;
      row[xx] = s.Convert(raw);
    }
  });
  return TRUE;
}

BOOL AlphaBlend(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xSrc, int ySrc, int wSrc, int hSrc,
                BLENDFUNCTION blend) {
  DC* dst = ToDC(hdst);
  DC* src = ToDC(hsrc);
  if (!dst || !src || w < 0 || h < 0 || wSrc < 0 || hSrc < 0 || blend.BlendOp != AC_SRC_OVER) return FALSE;
  if (w == 0 || h == 0) return TRUE;
  Target t(dst);
  if (!t.Valid()) return FALSE;
  Source s(src, dst, t);
  if (!s.Valid()) return FALSE;
  RECT dr, sr;
  if (!SurfaceRect(dst, x, y, w, h, dr) || !SurfaceRect(src, xSrc, ySrc, wSrc, hSrc, sr)) return TRUE;
  // The source rectangle must lie inside its surface.
  if (sr.left < 0 || sr.top < 0 || sr.right > s.Width() || sr.bottom > s.Height()) return FALSE;
  const Axis ax = MapAxis(w, sr.left, wSrc, false, s.Width(), -dr.left, t.Width() - dr.left);
  const Axis ay = MapAxis(h, sr.top, hSrc, false, s.Height(), -dr.top, t.Height() - dr.top);
  // The check above proved sr to be inside the surface, so it needs no clipping.
  s.Snapshot(sr);
  const uint32_t k = blend.SourceConstantAlpha;
  const bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
  // Divides by 255 rounding to nearest: 382 gives 1, 383 gives 2.
  auto div255 = [](uint32_t v) { return (v + 127) / 255; };
  ForClippedSpans(dst, t, dr, [&](uint32_t* row, int x0, int x1, int yy) {
    const int sy = ay.Near(size_t(yy - dr.top));
    for (int xx = x0; xx < x1; ++xx) {
      const uint32_t sp = s.At(ax.Near(size_t(xx - dr.left)), sy), dp = row[xx];
      // Without per-pixel alpha the constant alone sets the weight.
      const uint32_t sa = perPixel ? div255((sp >> 24) * k) : k;  // effective source alpha
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (sp >> shift) & 0xFF, dc = (dp >> shift) & 0xFF;
        // The alpha channel of a non-alpha source counts as opaque.
        const uint32_t scv = (!perPixel && shift == 24) ? 255 : sc;
        // The source colour is scaled by k but not by its own alpha, so per-pixel sources must
        // hold premultiplied colours. With k 128 and no per-pixel alpha, source 200 over
        // destination 100 gives 100 + 50 = 150.
        uint32_t v = div255(scv * k) + div255(dc * (255 - sa));
        // A sum above 255 would spill into the next channel, for instance when a colour exceeds
        // its pixel's alpha.
        out |= std::min<uint32_t>(v, 255) << shift;
      }
      row[xx] = out;
    }
  });
  return TRUE;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG count, const void* mesh, ULONG meshCount, ULONG mode) {
  DC* dc = ToDC(hdc);
  if (!dc || !v || !mesh || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
  Target t(dc);
  if (!t.Valid()) return FALSE;
  const POINT o = dc->DeviceOrigin;
  auto pos = [&](const TRIVERTEX& p) {
    POINT d = dc->ToDevice(p.x, p.y);
    return POINT{d.x + o.x, d.y + o.y};
  };
  auto pack = [](double r, double g, double b, double a) {
    // Vertex colours have 16 bits per channel and the upper eight are kept: 0x8000 becomes 128.
    // The clamp catches interpolated values that stray outside the range.
    auto c = [](double x) { return uint32_t(std::clamp(int(x) >> 8, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
  };
  if (mode != GRADIENT_FILL_TRIANGLE) {
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < meshCount; ++m) {
      // A bad index stops the call at once; rectangles before it have already been drawn.
      if (rects[m].UpperLeft >= count || rects[m].LowerRight >= count) return FALSE;
      TRIVERTEX a = v[rects[m].UpperLeft], b = v[rects[m].LowerRight];
      POINT pa = pos(a), pb = pos(b);
      // Orders the corners left to right. The colours follow only if the gradient runs along this
      // axis; the next line does the same for the vertical one.
      if (pa.x > pb.x) std::swap(pa.x, pb.x), (mode == GRADIENT_FILL_RECT_H ? std::swap(a, b) : void());
      if (pa.y > pb.y) std::swap(pa.y, pb.y), (mode == GRADIENT_FILL_RECT_V ? std::swap(a, b) : void());
      const bool horiz = mode == GRADIENT_FILL_RECT_H;
      const int span = horiz ? pb.x - pa.x : pb.y - pa.y;
      // An empty span is skipped, which also prevents a division by zero below.
      if (span <= 0) continue;
      ForClippedSpans(dc, t, RECT{pa.x, pa.y, pb.x, pb.y}, [&](uint32_t* row, int x0, int x1, int y) {
        for (int x = x0; x < x1; ++x) {
          // The fraction starts at 0 and stops one step short of 1: a span of 4 gives 0, 0.25, 0.5
          // and 0.75.
          const double f = double(horiz ? x - pa.x : y - pa.y) / span;
          row[x] = pack(a.Red + (b.Red - a.Red) * f, a.Green + (b.Green - a.Green) * f,
                        a.Blue + (b.Blue - a.Blue) * f, a.Alpha + (b.Alpha - a.Alpha) * f);
        }
      });
    }
    return TRUE;
  }
  const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
  for (ULONG m = 0; m < meshCount; ++m) {
    const ULONG i1 = tris[m].Vertex1, i2 = tris[m].Vertex2, i3 = tris[m].Vertex3;
    if (i1 >= count || i2 >= count || i3 >= count) return FALSE;
    const TRIVERTEX &a = v[i1], &b = v[i2], &c = v[i3];
    const POINT pa = pos(a), pb = pos(b), pc = pos(c);
    // In doubles: corners at the ends of the integer range would overflow.
    const double bx = double(pb.x) - pa.x, by = double(pb.y) - pa.y, cx = double(pc.x) - pa.x,
                 cy = double(pc.y) - pa.y;
    // Twice the signed area of the triangle. Zero means the corners lie on one line; a negative
    // value is fine, since its sign cancels in the divisions.
    const double det = bx * cy - cx * by;
    if (det == 0) continue;
    POINT tri[3] = {pa, pb, pc};
    int three = 3;
    Region area = Region::Polygon(tri, &three, 1, ALTERNATE, 0, t.Height());
    for (const RECT& rr : area.Rects())
      ForClippedSpans(dc, t, rr, [&](uint32_t* row, int x0, int x1, int y) {
        for (int x = x0; x < x1; ++x) {
          // Measured at the pixel's centre, relative to corner a.
          const double px = x + 0.5 - pa.x, py = y + 0.5 - pa.y;
          // The weights of the three corners add up to 1. For corners (0,0), (4,0) and (0,4), det
          // is 16 and the first pixel gets wb 0.125, wc 0.125 and wa 0.75.
          const double wb = (px * cy - py * cx) / det;
          const double wc = (py * bx - px * by) / det;
          const double wa = 1 - wb - wc;
          row[x] = pack(a.Red * wa + b.Red * wb + c.Red * wc, a.Green * wa + b.Green * wb + c.Green * wc,
                        a.Blue * wa + b.Blue * wb + c.Blue * wc, a.Alpha * wa + b.Alpha * wb + c.Alpha * wc);
        }
      });
  }
  return TRUE;
}

// ---- DIBs to a device ------------------------------------------------------------------

namespace {

// A memory DC holding a copy of DIB bits, for drawing them.
struct DibSource {
  HDC DC = nullptr;
  HBITMAP Bitmap = nullptr;
  // What the DC held before; it is selected back before the DC goes away.
  HGDIOBJ Old = nullptr;
  DibFormat Format;
  bool Make(const void* bits, const BITMAPINFO* bmi, UINT usage) {
    // Palette-index colour tables are refused. Format is filled in here, before its size is used
    // for the copy.
    if (!bits || usage != DIB_RGB_COLORS || !DibFormat::Parse(bmi, Format)) return false;
    void* raw = nullptr;
    Bitmap = CreateDIBSection(nullptr, bmi, usage, &raw, nullptr, 0);
    if (!Bitmap) return false;
    // The caller's buffer must hold the whole image, whichever part of it is drawn later.
    std::memcpy(raw, bits, Format.ImageSize());
    DC = CreateCompatibleDC(nullptr);
    Old = SelectObject(DC, Bitmap);
    return true;
  }
  // The bitmap must leave the DC before it can be deleted, hence this order. The null tests let it
  // clean up after a Make that stopped halfway.
  ~DibSource() {
    if (DC) {
      SelectObject(DC, Old);
      DeleteDC(DC);
    }
    if (Bitmap) DeleteObject(Bitmap);
  }
};

}  // namespace

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  DibSource s;
  if (!ToDC(hdc) || !s.Make(bits, bmi, usage)) return 0;
  // A bottom-up DIB's source y counts from its bottom row.
  const int y = s.Format.TopDown ? ySrc : s.Format.Height - ySrc - srcHeight;
  // y is now counted from the top: a bottom-up image 100 high with ySrc 10 and srcHeight 20 starts
  // at row 70.
  if (!StretchBlt(hdc, xDest, yDest, destWidth, destHeight, s.DC, xSrc, y, srcWidth, srcHeight, rop)) return 0;
  // The result is the number of source lines, with 0 for failure.
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  DibFormat f;
  if (!ToDC(hdc) || !bits || !DibFormat::Parse(bmi, f)) return 0;
  if (startScan != 0 || lines < UINT(f.Height)) {
    // Bands of scan lines: only whole images are drawn.
    if (startScan != 0 || lines == 0) return 0;
  }
  DibSource s;
  if (!s.Make(bits, bmi, usage)) return 0;
  // The same flip as in StretchDIBits, with h as the source height because nothing is scaled.
  const int y = f.TopDown ? ySrc : f.Height - ySrc - int(h);
  if (!BitBlt(hdc, xDest, yDest, int(w), int(h), s.DC, xSrc, y, SRCCOPY)) return 0;
  return int(lines);
}

}  // namespace win
