// The GDI implementation's own records: regions as banded rectangle lists,
// the objects behind the handles, device contexts and pixel access. Only the
// GDI units include this header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Surface.h"

namespace win::gdi {

// ---- regions ------------------------------------------------------------------
// Y-X banded: rectangles sorted by top, then left; the rectangles of a band
// share top and bottom, never touch or overlap, and two vertically adjacent
// bands never hold the same spans. So each pixel set has exactly one form,
// and equality is a comparison of the lists.
class Region {
 public:
  Region() = default;
  explicit Region(const RECT& rc) { SetRect(rc); }

  void SetRect(const RECT& rc);
  void Clear() { FRects.clear(); }
  bool Empty() const { return FRects.empty(); }
  const std::vector<RECT>& Rects() const { return FRects; }
  RECT Bounds() const;
  int Complexity() const {
    return FRects.empty() ? NULLREGION : FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
  }
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& rc) const;
  // Moves every rectangle; false, and nothing moved, when an edge would
  // pass the limits of int.
  bool Offset(int dx, int dy);
  bool operator==(const Region& o) const { return FRects == o.FRects; }

  // dst = a op b (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF); dst may be a or b.
  static void Combine(Region& dst, const Region& a, const Region& b, int op);
  void Intersect(const RECT& rc);

  class Builder;

  // The union of any rectangles.
  static Region FromRects(std::vector<RECT> rects);
  // Only rows [yLo, yHi) are made when given (drawing passes its target's
  // rows: a shape far larger than the surface has rows nobody sees).
  static Region Ellipse(int l, int t, int r, int b, int yLo = INT32_MIN, int yHi = INT32_MAX);
  static Region RoundRect(int l, int t, int r, int b, int w, int h, int yLo = INT32_MIN, int yHi = INT32_MAX);
  // Points in any coordinates; pixel centres decide what is inside. Only
  // rows [yLo, yHi) are scanned (drawing passes its target's rows).
  static constexpr int kFar = 1 << 24;
  static Region Polygon(const POINT* pts, const int* counts, int polys, int mode, int yLo = -kFar, int yHi = kFar);
  // The polygon as the system's polygon calls fill it: pixel (x, y) is
  // inside when the point (x, y) is, crossings on the left and top edges
  // counting in and those on the right and bottom ones out (so a triangle
  // from (0, 0) to (10, 0) to (0, 10) fills ten pixels on its first row).
  static Region SystemPolygon(const POINT* pts, const int* counts, int polys, int mode, int yLo = -kFar,
                              int yHi = kFar);

 private:
  static Region Scan(const POINT* pts, const int* counts, int polys, int mode, int yLo, int yHi, double sample);
  std::vector<RECT> FRects;
};

// Builds a region from rows of spans [x0, x1), added top to bottom: flat
// x0,x1 pairs sorted by x0; touching or overlapping spans are merged.
class Region::Builder {
 public:
  void AddRow(int y0, int y1, std::vector<int>& spans);
  Region Take() { return std::move(FOut); }

 private:
  Region FOut;
  size_t FLastBand = 0;
  bool FHaveBand = false;
};

// ---- objects ------------------------------------------------------------------
struct DC;

struct GdiObject {
  explicit GdiObject(DWORD type) : Type(type) {}
  virtual ~GdiObject() = default;
  DWORD Type;
  bool Stock = false;    // never deleted
  bool Deleted = false;  // DeleteObject called while still selected
  int Uses = 0;          // selections in DCs, current and saved
};

// Handles are the object addresses; every handle handed out is registered so
// a stale or foreign handle is refused instead of followed.
void Register(GdiObject* obj);
GdiObject* Lookup(const void* handle, DWORD type = 0);
void AddUse(GdiObject* obj);
void ReleaseUse(GdiObject* obj);

template <class T>
T* As(const void* handle, DWORD type) {
  return static_cast<T*>(Lookup(handle, type));
}

struct RegionObj : GdiObject {
  RegionObj() : GdiObject(OBJ_REGION) {}
  Region Rgn;
};

class Target;

struct BitmapObj : GdiObject {
  BitmapObj() : GdiObject(OBJ_BITMAP) {}
  int Width = 0, Height = 0;
  int Bpp = 32;           // 1 for monochrome bitmaps
  bool IsDib = false;     // a DIB section: Raw holds the caller-visible bits
  bool TopDown = true;    // DIB sections only
  bool BitFields = false; // 16 or 32 bits with masks
  DWORD Masks[3] = {0, 0, 0};
  // Device bitmaps (and 32-bit BI_RGB DIB sections, through Raw) are kept as
  // 0x00RRGGBB words, monochrome ones as 0x000000 and 0xFFFFFF only.
  std::vector<uint32_t> Pixels;
  uint8_t* Raw = nullptr;         // DIB section bits: Storage's
  std::vector<uint8_t> Storage;   // made, or handed over by CreateDIBSectionOver
  int RawStride = 0;              // bytes, DWORD aligned
  std::vector<uint32_t> Colors;   // colour table of 1/4/8-bit DIBs, 0x00RRGGBB
  DC* SelectedIn = nullptr;
  SIZE Dimension;
  // The lock whose scratch copy holds converted pixels of this bitmap not
  // yet written back (see Target); null when none does.
  const Target* Holder = nullptr;
  ~BitmapObj() override;

  bool Mono() const;
  // 32-bit pixel access without conversion: device bitmaps and 32-bit BI_RGB
  // DIB sections. Row y of the image at Row(y).
  bool Direct() const { return !IsDib || (Bpp == 32 && !BitFields); }
  uint32_t* Row(int y);
  ptrdiff_t Pitch() const;  // in pixels between image rows, may be negative
  // Converts rows [y0,y1) to and from 0x00RRGGBB words (non-direct DIBs).
  void ReadRows(int y0, int y1, uint32_t* out) const;
  void WriteRows(int y0, int y1, const uint32_t* in);
  // The same for the pixels [x0,x1) of row y (out and in hold just those).
  void ReadSpan(int y, int x0, int x1, uint32_t* out) const;
  void WriteSpan(int y, int x0, int x1, const uint32_t* in);
  uint32_t NearestIndex(uint32_t rgb) const;
};

// The layout of DIB pixels, from a BITMAPINFO or a DIB section.
struct DibFormat {
  int Width = 0, Height = 0;  // Height positive
  int Bpp = 0;
  bool TopDown = false;
  bool BitFields = false;
  DWORD Masks[3] = {0, 0, 0};  // red, green, blue
  int Stride = 0;              // bytes
  std::vector<uint32_t> Colors;  // 0x00RRGGBB
  // Parses a header; false for what is not a supported uncompressed DIB.
  // bmiSize bounds what may be read (0: trust the header's counts).
  static bool Parse(const BITMAPINFO* bmi, DibFormat& out, bool needColors = true);
  size_t ImageSize() const { return size_t(Stride) * size_t(Height); }
  // Image row y (0 = top) within a buffer holding all rows.
  const uint8_t* RowOf(const void* bits, int y) const {
    return static_cast<const uint8_t*>(bits) + size_t(TopDown ? y : Height - 1 - y) * size_t(Stride);
  }
  void ReadRow(const uint8_t* row, int x0, int n, uint32_t* out) const;
  void WriteRow(uint8_t* row, int x0, int n, const uint32_t* in) const;
  uint32_t NearestIndex(uint32_t rgb) const;
};

struct BrushObj : GdiObject {
  BrushObj() : GdiObject(OBJ_BRUSH) {}
  UINT Style = BS_SOLID;
  COLORREF Color = 0;
  int Hatch = 0;
  int SysColor = -1;  // system colour brushes follow SetSysColors
  bool DCBrush = false;
  // Pattern brushes: a copy of the bitmap as 0x00RRGGBB (or 0/1 for mono).
  int PatW = 0, PatH = 0;
  bool PatMono = false;
  std::vector<uint32_t> Pattern;
};

struct PenObj : GdiObject {
  PenObj() : GdiObject(OBJ_PEN) {}
  UINT Style = 0;  // PS_* including end-cap and join bits
  int Width = 1;
  COLORREF Color = 0;
  bool DCPen = false;
  bool Extended = false;  // made by ExtCreatePen
  std::vector<DWORD> UserStyle;
};

// A path being recorded or ended: figures of points in device coordinates,
// curves already flattened.
struct PathRecord {
  struct Figure {
    std::vector<double> Pts;  // x, y pairs
    bool Closed = false;
  };
  bool Recording = true;
  std::vector<Figure> Figures;
  Figure& Current() {
    if (Figures.empty() || Figures.back().Closed) Figures.emplace_back();
    return Figures.back();
  }
};

// ---- device contexts ------------------------------------------------------------
struct DCState {
  POINT WindowOrg, ViewportOrg, BrushOrg, CurPos;
  BrushObj* Brush = nullptr;
  PenObj* Pen = nullptr;
  GdiObject* Font = nullptr;
  GdiObject* Palette = nullptr;
  BitmapObj* Bitmap = nullptr;  // memory DCs
  COLORREF TextColor = 0x000000, BkColor = 0xFFFFFF;
  COLORREF DCBrushColor = 0xFFFFFF, DCPenColor = 0x000000;
  int BkMode = OPAQUE, Rop2 = R2_COPYPEN, StretchMode = BLACKONWHITE, PolyFillMode = ALTERNATE;
  int MapMode = MM_TEXT, GraphicsMode = GM_COMPATIBLE, ArcDirection = AD_COUNTERCLOCKWISE;
  UINT TextAlign = 0;
  int CharExtra = 0, BreakExtra = 0, BreakCount = 0;
  bool HasClip = false;
  Region Clip;  // device coordinates
};

struct DC : GdiObject {
  DC() : GdiObject(OBJ_DC) {}
  ~DC() override;
  bool Memory = false;
  TSurface* Surface = nullptr;  // window and screen DCs
  POINT DeviceOrigin;           // on the surface
  bool HasVisible = false;
  Region Visible;               // device coordinates
  DCState S;
  std::vector<DCState> Saved;
  std::unique_ptr<PathRecord> Path;
  // The clip on the surface: visible region, clip region and surface bounds.
  bool ClipDirty = true;
  std::vector<RECT> ClipRects;
  RECT ClipBounds;

  const std::vector<RECT>& SurfaceClip();
  void Invalidate() { ClipDirty = true; }
  // Moved in 64 bits and kept within int: an origin or a coordinate at the
  // ends of int stays far instead of wrapping.
  static int Moved(int v, int64_t d) {
    const int64_t m = int64_t(v) + d;
    return m < INT32_MIN ? INT32_MIN : m > INT32_MAX ? INT32_MAX : int(m);
  }
  POINT ToDevice(int x, int y) const {
    const int64_t dx = int64_t(S.ViewportOrg.x) - S.WindowOrg.x, dy = int64_t(S.ViewportOrg.y) - S.WindowOrg.y;
    return POINT{Moved(x, dx), Moved(y, dy)};
  }
  RECT ToDevice(const RECT& r) const {
    const int64_t dx = int64_t(S.ViewportOrg.x) - S.WindowOrg.x, dy = int64_t(S.ViewportOrg.y) - S.WindowOrg.y;
    return RECT{Moved(r.left, dx), Moved(r.top, dy), Moved(r.right, dx), Moved(r.bottom, dy)};
  }
  int Width() const;
  int Height() const;
  bool MonoTarget() const { return Memory && S.Bitmap && S.Bitmap->Mono(); }
  // The device rows that can be drawn on, for scanning shapes.
  int DeviceTop() const { return -DeviceOrigin.y; }
  int DeviceBottom() const { return Height() - DeviceOrigin.y; }
};

DC* ToDC(HDC hdc);
template <class T>
HGDIOBJ Handle(T* obj) {
  return static_cast<HGDIOBJ>(static_cast<GdiObject*>(obj));
}
// Stock objects defined by the font and bitmap units.
GdiObject* StockFont(int index);
BitmapObj* DefaultBitmap();
// GetObject for each kind.
int GetBitmapInfo(BitmapObj* bm, int size, void* buffer);
int GetFontInfo(GdiObject* font, int size, void* buffer);
int GetPenInfo(PenObj* pen, int size, void* buffer);
int GetPaletteInfo(GdiObject* palette, int size, void* buffer);
GdiObject* DefaultPalette();

// Pixel access to what a DC draws on, as 0x00RRGGBB words in surface
// coordinates. Bitmaps without direct access are converted where drawing
// first reaches them (a row, or the span of a row a fill covers), and what
// was converted is written back when the lock ends: drawing on a part of a
// large bitmap costs that part. Their scratch copy covers only a window
// around what was reached, widened as drawing reaches further; row pointers
// of a converted bitmap are good until the next call for another row.
// Several locks of one converted bitmap may be alive at once (a drawing
// call that draws through another, a blit within one bitmap): the pixels
// drawn are in one lock's copy at a time. A lock that starts converting
// first has the lock holding them write them back and forget them, so it
// reads what was drawn, and the other converts again what it reaches next.
class Target {
 public:
  explicit Target(DC* dc, bool write = true);
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  bool Valid() const { return FBits != nullptr || FConvert != nullptr; }
  uint32_t* Row(int y) const { return Span(y, 0, FW); }
  // Row y, of which the pixels [x0,x1) are valid.
  uint32_t* Span(int y, int x0, int x1) const {
    if (FConvert) {
      if (y < FY0 || y >= FY1 || x0 < FX0 || x1 > FX1) Cover(x0, y, x1, y + 1);
      const auto& loaded = FLoaded[size_t(y - FY0)];
      if (x0 < loaded.first || x1 > loaded.second) Load(y, x0, x1);
    }
    return FBits + y * FPitch;
  }
  // Row y, of which the pixels [x0,x1) are to be overwritten whole: they
  // are not converted first (what lies between them and the row's
  // converted part still is).
  uint32_t* SpanToOverwrite(int y, int x0, int x1) const {
    if (FConvert) {
      if (y < FY0 || y >= FY1 || x0 < FX0 || x1 > FX1) Cover(x0, y, x1, y + 1);
      Claim(y, x0, x1);
    }
    return FBits + y * FPitch;
  }
  // Drawing is about to reach pixels in r (within the bitmap): a converted
  // bitmap's scratch window takes it in at once rather than row by row.
  void Reserve(const RECT& r) const {
    if (FConvert && (r.left < FX0 || r.right > FX1 || r.top < FY0 || r.bottom > FY1))
      Cover(int(r.left), int(r.top), int(r.right), int(r.bottom));
  }
  // Whether two locks reach the same pixels: drawing through one changes
  // what the other reads.
  bool SamePixels(const Target& Other) const {
    if (FConvert || Other.FConvert) return FConvert == Other.FConvert;
    return FBits == Other.FBits;
  }
  int Width() const { return FW; }
  int Height() const { return FH; }
  bool Mono() const { return FMono; }
  POINT Origin() const { return FOrigin; }  // device (0,0) on the surface

 private:
  void Cover(int x0, int y0, int x1, int y1) const;
  void Load(int y, int x0, int x1) const;
  void Claim(int y, int x0, int x1) const;
  // Makes this lock the one holding the bitmap's drawn pixels.
  void Hold() const {
    if (FConvert->Holder != this) TakeOver();
  }
  void TakeOver() const;
  // Writes back what this lock converted and forgets it.
  void Release() const;
  BitmapObj* FConvert = nullptr;
  // A converted bitmap's scratch pixels: the window [FX0,FX1) x [FY0,FY1),
  // row by row; FBits + y * FPitch + x is pixel (x,y) in it.
  mutable std::unique_ptr<uint32_t[]> FTemp;
  mutable int FX0 = 0, FX1 = 0, FY0 = 0, FY1 = 0;
  // The converted pixels of each window row, [first, second).
  mutable std::vector<std::pair<int, int>> FLoaded;
  bool FWrite;
  mutable uint32_t* FBits = nullptr;
  mutable ptrdiff_t FPitch = 0;
  int FW = 0, FH = 0;
  bool FMono = false;
  POINT FOrigin;
};

inline uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColorRef(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
// A colour drawn on a monochrome target: white when nearer white.
inline uint32_t MonoPixel(uint32_t p) {
  const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 12800 ? 0xFFFFFFu : 0u;
}
// Resolves system colours (0x80000000 | index is not used by GDI; brushes
// carry their index) and the palette-relative flags, which a true-colour
// device ignores.
inline COLORREF Rgb(COLORREF c) { return c & 0x00FFFFFF; }

// The eight-by-eight (or bitmap-sized) pattern of a brush as realised for a
// DC: pixels in the target's form.
struct Pattern {
  bool Null = true;
  bool Solid = false;
  uint32_t Color = 0;
  int W = 0, H = 0;
  int OrgX = 0, OrgY = 0;        // surface position of pattern pixel (0,0)
  std::vector<uint32_t> Pixels;
  std::vector<uint8_t> Skip;     // hatch background in transparent mode
  uint32_t At(int x, int y) const {
    if (Solid) return Color;
    int px = (x - OrgX) % W, py = (y - OrgY) % H;
    if (px < 0) px += W;
    if (py < 0) py += H;
    return Pixels[size_t(py) * W + px];
  }
};
Pattern RealizeBrush(DC* dc, BrushObj* brush, bool monoTarget, POINT surfaceOrigin);

// Applies a binary raster operation (R2_*) of a pen colour to a pixel.
inline uint32_t Rop2(int rop, uint32_t pen, uint32_t dst) {
  switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(dst | pen) & 0xFFFFFF;
    case R2_MASKNOTPEN: return dst & ~pen & 0xFFFFFF;
    case R2_NOTCOPYPEN: return ~pen & 0xFFFFFF;
    case R2_MASKPENNOT: return pen & ~dst & 0xFFFFFF;
    case R2_NOT: return ~dst & 0xFFFFFF;
    case R2_XORPEN: return (dst ^ pen) & 0xFFFFFF;
    case R2_NOTMASKPEN: return ~(dst & pen) & 0xFFFFFF;
    case R2_MASKPEN: return dst & pen;
    case R2_NOTXORPEN: return ~(dst ^ pen) & 0xFFFFFF;
    case R2_NOP: return dst;
    case R2_MERGENOTPEN: return (dst | ~pen) & 0xFFFFFF;
    case R2_MERGEPEN: return dst | pen;
    case R2_WHITE: return 0xFFFFFF;
    case R2_MERGEPENNOT: return (pen | ~dst) & 0xFFFFFF;
    default: return pen;  // R2_COPYPEN
  }
}

// A ternary raster operation (the boolean function in bits 16..23 of a ROP
// code) on pattern, source and destination words.
inline uint32_t Rop3(unsigned code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code & 0xFF) {
    case 0x00: return 0;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x33: return ~s;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
  }
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

// Fills spans of a region given in device coordinates, clipped, with a
// pattern and a ternary raster operation (PATCOPY for plain filling).
void FillDeviceRegion(DC* dc, const Region& rgn, const Pattern& pat, DWORD rop);
void FillDeviceRect(DC* dc, const RECT& rc, const Pattern& pat, DWORD rop);
// Sets pixels of a region with a pen colour and a binary raster operation.
void PenDeviceRegion(DC* dc, const Region& rgn, COLORREF color, int rop2);
// The colour of a brush for solid fills (system and DC brushes resolved).
COLORREF BrushColor(DC* dc, const BrushObj* brush);
// Calls fn(row pointer, x0, x1, y) for each clipped span of a rectangle given
// in surface coordinates. With overwrite, fn sets every pixel of each span
// without reading it, so a converted bitmap's pixels there are not read.
template <class Fn>
void ForClippedSpans(DC* dc, const Target& t, RECT r, Fn fn, bool overwrite = false) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, t.Width());
  r.bottom = std::min<LONG>(r.bottom, t.Height());
  if (r.left >= r.right || r.top >= r.bottom) return;
  const std::vector<RECT>& clip = dc->SurfaceClip();
  const RECT& b = dc->ClipBounds;
  const RECT reach{std::max(r.left, b.left), std::max(r.top, b.top), std::min(r.right, b.right),
                   std::min(r.bottom, b.bottom)};
  if (reach.left >= reach.right || reach.top >= reach.bottom) return;
  t.Reserve(reach);
  for (const RECT& c : clip) {
    if (c.top >= r.bottom) break;
    const LONG x0 = std::max(c.left, r.left), x1 = std::min(c.right, r.right);
    const LONG y0 = std::max(c.top, r.top), y1 = std::min(c.bottom, r.bottom);
    if (x0 >= x1 || y0 >= y1) continue;
    for (LONG y = y0; y < y1; ++y)
      fn(overwrite ? t.SpanToOverwrite(y, int(x0), int(x1)) : t.Span(y, int(x0), int(x1)), int(x0), int(x1), int(y));
  }
}
// Whether a surface pixel lies inside the DC's clip.
bool InClip(DC* dc, int x, int y);

}  // namespace win::gdi
