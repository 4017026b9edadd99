// Device contexts and the GDI object table: creation, selection, saving and
// restoring, origins, state and clipping.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/win/gdi/GdiInternal.h"
#include "platform/win/gdi/SysColors.h"

namespace win {
namespace gdi {
namespace {

// Keeps GDI objects behind checked handles and holds the drawing state of device contexts. A
// handle is the object's address, and Lookup accepts it just while it is in the table. Objects
// count the DC states, current or saved, that refer to them, so a deleted object lives on until
// that count reaches zero. Clip regions are kept in device units and cached as surface rectangles,
// which SurfaceClip rebuilds when ClipDirty is set. Target gives drawing code 32-bit pixels,
// converting other bitmap formats through a scratch window that is written back on release.
std::mutex gTableLock;
std::unordered_set<const GdiObject*>& Table() {
  static auto* table = new std::unordered_set<const GdiObject*>;
  return *table;
}

void Free(GdiObject* obj) {
  {
    std::lock_guard<std::mutex> lock(gTableLock);
    Table().erase(obj);
  }
  delete obj;
}

}  // namespace

void Register(GdiObject* obj) {
  std::lock_guard<std::mutex> lock(gTableLock);
  Table().insert(obj);
}

}  // namespace gdi

DWORD GetGuiResources(HANDLE, DWORD flags) {
  if (flags != GR_GDIOBJECTS) return 0;
  std::lock_guard<std::mutex> lock(gdi::gTableLock);
  return DWORD(gdi::Table().size());
}

namespace gdi {

// Type 0 accepts an object of any type. OBJ_DC also finds a memory DC and OBJ_PEN an extended pen,
// but OBJ_MEMDC does not find a plain DC.
GdiObject* Lookup(const void* handle, DWORD type) {
  if (!handle) return nullptr;
  auto* obj = static_cast<const GdiObject*>(handle);
  {
    std::lock_guard<std::mutex> lock(gTableLock);
    // The address is compared with the table before anything is read through it, so a handle to
    // freed memory is turned down without touching that memory.
    if (!Table().count(obj)) return nullptr;
  }
  if (obj->Deleted) return nullptr;
  if (type && obj->Type != type && !(type == OBJ_DC && obj->Type == OBJ_MEMDC) &&
      !(type == OBJ_PEN && obj->Type == OBJ_EXTPEN))
    return nullptr;
  return const_cast<GdiObject*>(obj);
}

void AddUse(GdiObject* obj) {
  if (obj) ++obj->Uses;
}

// Drops one use. At zero a bitmap may be selected into another DC, and an object deleted while in
// use is freed, so the caller must not touch the pointer afterwards unless it holds another use.
void ReleaseUse(GdiObject* obj) {
  if (!obj) return;
  if (--obj->Uses > 0) return;
  obj->Uses = 0;
  if (obj->Type == OBJ_BITMAP) static_cast<BitmapObj*>(obj)->SelectedIn = nullptr;
  if (obj->Deleted && !obj->Stock) Free(obj);
}

namespace {

// Counts one use for each object the state refers to; AddUse passes over null slots. A copied
// state needs this call and a dropped one ReleaseUses, or objects are freed too early or not at
// all.
void AddUses(DCState& st) {
  for (GdiObject* o : {static_cast<GdiObject*>(st.Brush), static_cast<GdiObject*>(st.Pen), st.Font,
                       st.Palette, static_cast<GdiObject*>(st.Bitmap)})
    AddUse(o);
}

void ReleaseUses(DCState& st) {
  for (GdiObject* o : {static_cast<GdiObject*>(st.Brush), static_cast<GdiObject*>(st.Pen), st.Font,
                       st.Palette, static_cast<GdiObject*>(st.Bitmap)})
    ReleaseUse(o);
}

template <class T>
T* StockObj(int index) {
  return static_cast<T*>(Lookup(GetStockObject(index)));
}

// Memory has to be set before this call, since it decides whether the DC starts with the default
// bitmap.
void InitState(DC* dc) {
  dc->S.Brush = StockObj<BrushObj>(WHITE_BRUSH);
  dc->S.Pen = StockObj<PenObj>(BLACK_PEN);
  dc->S.Font = StockFont(SYSTEM_FONT);
  if (dc->Memory) dc->S.Bitmap = DefaultBitmap();
  AddUses(dc->S);
}

}  // namespace

DC::~DC() = default;

DC* ToDC(HDC hdc) { return static_cast<DC*>(Lookup(hdc, OBJ_DC)); }

int DC::Width() const {
  if (Surface) return Surface->Width;
  return S.Bitmap ? S.Bitmap->Width : 0;
}

int DC::Height() const {
  if (Surface) return Surface->Height;
  return S.Bitmap ? S.Bitmap->Height : 0;
}

// The surface rectangle is first expressed in device units, cut there by the visible and clip
// regions, and then moved to surface pixels. With an 800 x 600 surface and an origin of (100, 50)
// it starts as (-100, -50, 700, 550); a clip of (0, 0, 50, 50) ends as (100, 50, 150, 100).
const std::vector<RECT>& DC::SurfaceClip() {
  if (!ClipDirty) return ClipRects;
  ClipDirty = false;
  Region r(RECT{-DeviceOrigin.x, -DeviceOrigin.y, Width() - DeviceOrigin.x, Height() - DeviceOrigin.y});
  // The flag, not the content of the region, says whether there is a limit: an empty region with
  // its flag set hides everything.
  if (HasVisible) Region::Combine(r, r, Visible, RGN_AND);
  if (S.HasClip) Region::Combine(r, r, S.Clip, RGN_AND);
  r.Offset(DeviceOrigin.x, DeviceOrigin.y);
  ClipRects = r.Rects();
  ClipBounds = r.Bounds();
  return ClipRects;
}

// A surface or a bitmap in the direct layout is used in place; another bitmap is remembered in
// FConvert and converted span by span later. A null DC or a bitmap without area sets up no pixels.
Target::Target(DC* dc, bool write) : FWrite(write) {
  if (!dc) return;
  FOrigin = dc->DeviceOrigin;
  if (dc->Surface) {
    TSurface* s = dc->Surface;
    if (write) ++s->Writes;
    FBits = s->Bits;
    FPitch = s->Stride / 4;
    FW = s->Width;
    FH = s->Height;
    return;
  }
  BitmapObj* bm = dc->S.Bitmap;
  if (!bm || bm->Width <= 0 || bm->Height <= 0) return;
  FW = bm->Width;
  FH = bm->Height;
  FMono = bm->Mono();
  if (bm->Direct()) {
    FBits = bm->Row(0);
    FPitch = bm->Pitch();
    return;
  }
  FConvert = bm;
}

// Widens the scratch window to hold [x0,x1) x [y0,y1). A side that has to
// move moves by at least the window's extent that way, so drawing that walks
// across the bitmap row by row copies the window a few times, not each row.
void Target::Cover(int x0, int y0, int x1, int y1) const {
  int nx0 = x0, nx1 = x1, ny0 = y0, ny1 = y1;
  if (FY0 < FY1) {
    // In a bitmap 1000 wide, a window [0,100) asked for x1 = 101 grows to max(101, 100 + 100) =
    // 200, and a window [400,500) asked for x0 = 399 grows to min(399, 400 - 100) = 300. With no
    // window yet, the requested box is taken as it is.
    const long long w = FX1 - FX0, h = FY1 - FY0;
    nx0 = x0 < FX0 ? int(std::max<long long>(0, std::min<long long>(x0, FX0 - w))) : FX0;
    nx1 = x1 > FX1 ? int(std::min<long long>(FW, std::max<long long>(x1, FX1 + w))) : FX1;
    ny0 = y0 < FY0 ? int(std::max<long long>(0, std::min<long long>(y0, FY0 - h))) : FY0;
    ny1 = y1 > FY1 ? int(std::min<long long>(FH, std::max<long long>(y1, FY1 + h))) : FY1;
  }
  const ptrdiff_t pitch = nx1 - nx0;
  std::unique_ptr<uint32_t[]> temp(new uint32_t[size_t(pitch) * size_t(ny1 - ny0)]);
  std::vector<std::pair<int, int>> loaded(size_t(ny1 - ny0), {0, 0});
  // Shifted back by the window's corner, so bits + y * pitch + x works with bitmap coordinates.
  // For a window starting at (300, 20) with pitch 200 the shift is 20 * 200 + 300 = 4300.
  uint32_t* const bits = temp.get() - (ny0 * pitch + nx0);
  for (int r = FY0; r < FY1; ++r) {
    const auto [lo, hi] = FLoaded[size_t(r - FY0)];
    if (lo >= hi) continue;
    // Copies the converted span, which may hold drawing not yet written to the bitmap; the rest of
    // the row is uninitialised memory.
    std::memcpy(bits + r * pitch + lo, FBits + r * FPitch + lo, size_t(hi - lo) * 4);
    loaded[size_t(r - ny0)] = {lo, hi};
  }
  FTemp = std::move(temp);
  FLoaded = std::move(loaded);
  FBits = bits;
  FPitch = pitch;
  FX0 = nx0;
  FX1 = nx1;
  FY0 = ny0;
  FY1 = ny1;
}

// Widens the converted part of row y to the smallest span holding it and
// [x0,x1).
void Target::Load(int y, int x0, int x1) const {
  Hold();
  uint32_t* row = FBits + ptrdiff_t(y) * FPitch;
  auto& [lo, hi] = FLoaded[size_t(y - FY0)];
  if (lo >= hi) {
    FConvert->ReadSpan(y, x0, x1, row + x0);
    lo = x0;
    hi = x1;
    return;
  }
  if (x0 < lo) {
    // Reads up to lo even if the request ends earlier, because one pair describes one unbroken
    // span. Pixels already in the span are not read again, as that would undo drawing not yet
    // written back.
    FConvert->ReadSpan(y, x0, lo, row + x0);
    lo = x0;
  }
  if (x1 > hi) {
    FConvert->ReadSpan(y, hi, x1, row + hi);
    hi = x1;
  }
}

// Marks [x0,x1) of row y converted without reading it (its caller
// overwrites it); a gap between it and the converted part is read.
void Target::Claim(int y, int x0, int x1) const {
  Hold();
  uint32_t* row = FBits + ptrdiff_t(y) * FPitch;
  auto& [lo, hi] = FLoaded[size_t(y - FY0)];
  if (lo >= hi) {
    lo = x0;
    hi = x1;
    return;
  }
  if (x0 < lo) {
    // With [10,20) converted and [0,5) claimed, the gap [5,10) is read and the span becomes
    // [0,20). Left unread, the gap would reach the bitmap as meaningless pixels when Release
    // writes the span.
    if (x1 < lo) FConvert->ReadSpan(y, x1, lo, row + x1);
    lo = x0;
  }
  if (x1 > hi) {
    if (x0 > hi) FConvert->ReadSpan(y, hi, x0, row + hi);
    hi = x1;
  }
}

// The previous holder writes its pixels back first, so this target reads current ones and two
// scratch copies do not overwrite each other's work.
void Target::TakeOver() const {
  if (const Target* other = FConvert->Holder) other->Release();
  FConvert->Holder = this;
}

// Writes converted spans back if the target was opened for writing, then marks the rows
// unconverted. The window's memory stays, but it must be read again, since another target may
// change the bitmap meanwhile.
void Target::Release() const {
  for (int y = FY0; y < FY1; ++y) {
    auto& [lo, hi] = FLoaded[size_t(y - FY0)];
    if (FWrite && lo < hi) FConvert->WriteSpan(y, lo, hi, FBits + ptrdiff_t(y) * FPitch + lo);
    lo = hi = 0;
  }
}

Target::~Target() {
  // A target that lost the bitmap was already released by TakeOver. Writing again here could cover
  // newer pixels.
  if (!FConvert || FConvert->Holder != this) return;
  Release();
  FConvert->Holder = nullptr;
}

}  // namespace gdi

using namespace gdi;

// ---- the window manager's entry -----------------------------------------------

HDC CreateSurfaceDC(TSurface* surface, POINT deviceOrigin, HRGN visibleRegion) {
  if (!surface) return nullptr;
  auto* dc = new DC;
  dc->Surface = surface;
  dc->DeviceOrigin = deviceOrigin;
  if (RegionObj* v = As<RegionObj>(visibleRegion, OBJ_REGION)) {
    dc->HasVisible = true;
    dc->Visible = v->Rgn;
  }
  InitState(dc);
  Register(dc);
  return reinterpret_cast<HDC>(static_cast<GdiObject*>(dc));
}

// Moves a surface DC, and switches its surface if one is given; null keeps the present one.
// Passing no visible region lifts the former limit. The clip region in S is relative to the
// origin, so it moves along unchanged.
BOOL SetSurfaceDCOrigin(HDC hdc, POINT deviceOrigin, HRGN visibleRegion, TSurface* surface) {
  DC* dc = ToDC(hdc);
  if (!dc || !dc->Surface) return FALSE;
  if (surface) dc->Surface = surface;
  dc->DeviceOrigin = deviceOrigin;
  dc->HasVisible = false;
  dc->Visible.Clear();
  if (RegionObj* v = As<RegionObj>(visibleRegion, OBJ_REGION)) {
    dc->HasVisible = true;
    dc->Visible = v->Rgn;
  }
  dc->Invalidate();
  return TRUE;
}

void DeleteSurfaceDC(HDC hdc) { DeleteDC(hdc); }

// ---- DCs ------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
  auto* dc = new DC;
  dc->Type = OBJ_MEMDC;
  dc->Memory = true;
  InitState(dc);
  Register(dc);
  return reinterpret_cast<HDC>(static_cast<GdiObject*>(dc));
}

// Takes the handle out of the table, then gives back the uses held by the current state and by the
// saved ones. Leaving out the saved states would keep objects deleted while in use alive for good.
BOOL DeleteDC(HDC hdc) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  {
    std::lock_guard<std::mutex> lock(gTableLock);
    Table().erase(dc);
  }
  ReleaseUses(dc->S);
  for (DCState& st : dc->Saved) ReleaseUses(st);
  delete dc;
  return TRUE;
}

int SaveDC(HDC hdc) {
  DC* dc = ToDC(hdc);
  if (!dc) return 0;
  dc->Saved.push_back(dc->S);
  AddUses(dc->Saved.back());
  return int(dc->Saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  // A positive number names a level counted from 1, a negative one counts back from the newest.
  // With three saved states, -1 gives 3 + 1 - 1 = 3 and -3 gives 1, while -4 gives 0 and is
  // refused.
  const int level = saved > 0 ? saved : int(dc->Saved.size()) + 1 + saved;
  if (saved == 0 || level < 1 || level > int(dc->Saved.size())) return FALSE;
  ReleaseUses(dc->S);
  // The restored state brings its uses along, so they are neither added nor released. The level
  // itself and those above it go away: restoring level 2 of 4 leaves one saved state.
  dc->S = std::move(dc->Saved[size_t(level - 1)]);
  for (size_t i = size_t(level); i < dc->Saved.size(); ++i) ReleaseUses(dc->Saved[i]);
  dc->Saved.resize(size_t(level - 1));
  if (dc->S.Bitmap) dc->S.Bitmap->SelectedIn = dc;
  dc->Invalidate();
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DC* dc = ToDC(hdc);
  GdiObject* obj = Lookup(h);
  if (!dc || !obj) return nullptr;
  auto swap = [&](auto*& slot) -> HGDIOBJ {
    using T = std::remove_reference_t<decltype(*slot)>;
    GdiObject* old = slot;
    slot = static_cast<T*>(obj);
    // The new object is counted before the old one is released. When both are the same, the count
    // goes from 1 to 2 and back; the other order would reach zero and clear SelectedIn on a bitmap
    // still selected.
    AddUse(obj);
    ReleaseUse(old);
    return old;
  };
  switch (obj->Type) {
    case OBJ_BRUSH: return swap(dc->S.Brush);
    case OBJ_PEN:
    case OBJ_EXTPEN: return swap(dc->S.Pen);
    case OBJ_FONT: return swap(dc->S.Font);
    case OBJ_BITMAP: {
      auto* bm = static_cast<BitmapObj*>(obj);
      if (!dc->Memory) return nullptr;
      // A bitmap belongs to one DC at a time, though selecting it there again is allowed. Stock
      // bitmaps are exempt and record no owner.
      if (!bm->Stock && bm->SelectedIn && bm->SelectedIn != dc) return nullptr;
      if (!bm->Stock) bm->SelectedIn = dc;
      // The bitmap gives a memory DC its size, so the cached clip no longer holds.
      dc->Invalidate();
      return swap(dc->S.Bitmap);
    }
    case OBJ_REGION: {
      const int result = SelectClipRgn(hdc, reinterpret_cast<HRGN>(h));
      return reinterpret_cast<HGDIOBJ>(intptr_t(result));
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DC* dc = ToDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BRUSH: return Handle(dc->S.Brush);
    case OBJ_PEN:
    case OBJ_EXTPEN: return Handle(dc->S.Pen);
    case OBJ_FONT: return Handle(dc->S.Font);
    case OBJ_PAL: return Handle(dc->S.Palette);
    case OBJ_BITMAP: return dc->Memory ? Handle(dc->S.Bitmap) : nullptr;
    default: return nullptr;
  }
}

// The handle stops working at once, but the object's memory stays while a current or saved state
// uses it. DCs are refused, because DeleteDC has to release what their states use.
BOOL DeleteObject(HGDIOBJ h) {
  GdiObject* obj = Lookup(h);
  if (!obj) return FALSE;
  if (obj->Type == OBJ_DC || obj->Type == OBJ_MEMDC) return FALSE;
  if (obj->Stock) return TRUE;
  if (obj->Uses > 0) {
    // Still selected: freed when the last DC lets go of it.
    obj->Deleted = true;
    return TRUE;
  }
  Free(obj);
  return TRUE;
}

HGDIOBJ GetStockObject(int index) {
  static GdiObject* stock[20] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    auto brush = [](COLORREF c, UINT style = BS_SOLID) {
      auto* b = new BrushObj;
      b->Style = style;
      b->Color = c;
      return b;
    };
    auto pen = [](COLORREF c, UINT style = 0) {
      auto* p = new PenObj;
      p->Style = style;
      p->Color = c;
      return p;
    };
    stock[WHITE_BRUSH] = brush(0xFFFFFF);
    stock[LTGRAY_BRUSH] = brush(0xC0C0C0);
    stock[GRAY_BRUSH] = brush(0x808080);
    stock[DKGRAY_BRUSH] = brush(0x404040);
    stock[BLACK_BRUSH] = brush(0x000000);
    stock[NULL_BRUSH] = brush(0, BS_NULL);
    stock[WHITE_PEN] = pen(0xFFFFFF);
    stock[BLACK_PEN] = pen(0x000000);
    stock[NULL_PEN] = pen(0, 5 /* PS_NULL */);
    auto* dcBrush = brush(0xFFFFFF);
    dcBrush->DCBrush = true;
    stock[DC_BRUSH] = dcBrush;
    auto* dcPen = pen(0);
    dcPen->DCPen = true;
    stock[DC_PEN] = dcPen;
    for (GdiObject* o : stock)
      if (o) {
        o->Stock = true;
        Register(o);
      }
  });
  if (index < 0 || index >= 20) return nullptr;
  // Tested before the fonts because its number, 15, lies within their range of 10 to 17.
  if (index == DEFAULT_PALETTE) return DefaultPalette();
  if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT) return StockFont(index);
  return stock[index];
}

DWORD GetObjectType(HGDIOBJ h) {
  GdiObject* obj = Lookup(h);
  return obj ? obj->Type : 0;
}

// For a brush, a null buffer asks for the size needed, a short buffer gets the leading bytes, and
// a size of zero or less copies nothing.
int GetObject(HGDIOBJ h, int size, LPVOID buffer) {
  GdiObject* obj = Lookup(h);
  if (!obj) return 0;
  switch (obj->Type) {
    case OBJ_BITMAP: return GetBitmapInfo(static_cast<BitmapObj*>(obj), size, buffer);
    case OBJ_FONT: return GetFontInfo(obj, size, buffer);
    case OBJ_PAL: return GetPaletteInfo(obj, size, buffer);
    case OBJ_PEN:
    case OBJ_EXTPEN: return GetPenInfo(static_cast<PenObj*>(obj), size, buffer);
    case OBJ_BRUSH: {
      auto* b = static_cast<BrushObj*>(obj);
      LOGBRUSH lb;
      lb.lbStyle = b->Style;
      lb.lbColor = b->SysColor >= 0 ? GetSysColor(b->SysColor) : b->Color;
      lb.lbHatch = ULONG_PTR(b->Hatch);
      if (!buffer) return int(sizeof lb);
      const int n = std::min(size, int(sizeof lb));
      if (n <= 0) return 0;
      std::memcpy(buffer, &lb, size_t(n));
      return n;
    }
    default: return 0;
  }
}

int GetDeviceCaps(HDC hdc, int index) {
  DC* dc = ToDC(hdc);
  if (!dc) return 0;
  const bool mono = dc->Memory && dc->S.Bitmap && dc->S.Bitmap->Mono();
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return dc->Width();
    case VERTRES: return dc->Height();
    // At 96 pixels per inch a pixel is 25.4 / 96 mm, or 254 / 960 in whole numbers: 1920 pixels
    // give 508 mm.
    case HORZSIZE: return dc->Width() * 254 / 960;
    case VERTSIZE: return dc->Height() * 254 / 960;
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

// ---- state ---------------------------------------------------------------------------

#define DC_PROPERTY(Setter, Getter, Type, Field, Fail)  \
  Type Setter(HDC hdc, Type value) {                   \
    DC* dc = ToDC(hdc);                                \
    if (!dc) return Fail;                              \
    Type old = dc->S.Field;                            \
    dc->S.Field = value;                               \
    return old;                                        \
  }                                                    \
  Type Getter(HDC hdc) {                               \
    DC* dc = ToDC(hdc);                                \
    return dc ? dc->S.Field : Fail;                    \
  }

// Setters return the former value so that a caller can put it back. These store the value
// unchecked, while the DC_MODE setters below refuse a number outside their range, returning 0 and
// leaving the field as it was.
DC_PROPERTY(SetTextColor, GetTextColor, COLORREF, TextColor, CLR_INVALID)
DC_PROPERTY(SetBkColor, GetBkColor, COLORREF, BkColor, CLR_INVALID)
DC_PROPERTY(SetDCBrushColor, GetDCBrushColor, COLORREF, DCBrushColor, CLR_INVALID)
DC_PROPERTY(SetDCPenColor, GetDCPenColor, COLORREF, DCPenColor, CLR_INVALID)
DC_PROPERTY(SetMapMode, GetMapMode, int, MapMode, 0)
#undef DC_PROPERTY

#define DC_MODE(Setter, Getter, Field, Lo, Hi)        \
  int Setter(HDC hdc, int value) {                   \
    DC* dc = ToDC(hdc);                              \
    if (!dc || value < Lo || value > Hi) return 0;   \
    int old = dc->S.Field;                           \
    dc->S.Field = value;                             \
    return old;                                      \
  }                                                  \
  int Getter(HDC hdc) {                              \
    DC* dc = ToDC(hdc);                              \
    return dc ? dc->S.Field : 0;                     \
  }

DC_MODE(SetBkMode, GetBkMode, BkMode, TRANSPARENT, OPAQUE)
DC_MODE(SetROP2, GetROP2, Rop2, R2_BLACK, R2_WHITE)
DC_MODE(SetStretchBltMode, GetStretchBltMode, StretchMode, BLACKONWHITE, HALFTONE)
DC_MODE(SetPolyFillMode, GetPolyFillMode, PolyFillMode, ALTERNATE, WINDING)
DC_MODE(SetGraphicsMode, GetGraphicsMode, GraphicsMode, GM_COMPATIBLE, GM_ADVANCED)
#undef DC_MODE

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  DC* dc = ToDC(hdc);
  if (!dc) return CLR_INVALID;
  if (dc->Memory && dc->S.Bitmap && dc->S.Bitmap->Mono()) return ToColorRef(MonoPixel(ToPixel(color)));
  return Rgb(color);
}

// ---- origins -----------------------------------------------------------------------------

namespace {

// The field argument picks the point in the state, and the old value is handed out before the
// change. The cached clip does not depend on these origins, so no Invalidate is needed.
BOOL SetOrigin(HDC hdc, POINT DCState::*field, int x, int y, bool offset, LPPOINT old) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->S.*field;
  if (old) *old = p;
  if (offset) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return TRUE;
}

BOOL GetOrigin(HDC hdc, POINT DCState::*field, LPPOINT pt) {
  DC* dc = ToDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->S.*field;
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrigin(hdc, &DCState::WindowOrg, x, y, false, old);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt) { return GetOrigin(hdc, &DCState::WindowOrg, pt); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetOrigin(hdc, &DCState::WindowOrg, dx, dy, true, old);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrigin(hdc, &DCState::ViewportOrg, x, y, false, old);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) { return GetOrigin(hdc, &DCState::ViewportOrg, pt); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetOrigin(hdc, &DCState::ViewportOrg, dx, dy, true, old);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrigin(hdc, &DCState::BrushOrg, x, y, false, old);
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT pt) { return GetOrigin(hdc, &DCState::BrushOrg, pt); }

BOOL GetDCOrgEx(HDC hdc, LPPOINT pt) {
  DC* dc = ToDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->DeviceOrigin;
  return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
  DC* dc = ToDC(hdc);
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i].x, points[i].y);
  return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
  DC* dc = ToDC(hdc);
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    // With a window origin of 10 and a viewport origin of 3, device 0 becomes logical 7.
    // DeviceOrigin is left out because device units already start from it.
    points[i].x += dc->S.WindowOrg.x - dc->S.ViewportOrg.x;
    points[i].y += dc->S.WindowOrg.y - dc->S.ViewportOrg.y;
  }
  return TRUE;
}

// ---- clipping --------------------------------------------------------------------------

namespace {

// What the clip region starts from when there is none: the whole device.
Region DeviceBounds(DC* dc) {
  return Region(RECT{-dc->DeviceOrigin.x, -dc->DeviceOrigin.y, dc->Width() - dc->DeviceOrigin.x,
                     dc->Height() - dc->DeviceOrigin.y});
}

// Judges the rectangles left after the surface bounds and the visible region have cut the clip. A
// clip of two rectangles counts as SIMPLEREGION when one of them lies off the surface.
int ClipComplexity(DC* dc) {
  const auto& rects = dc->SurfaceClip();
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  DC* dc = ToDC(hdc);
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  RegionObj* r = As<RegionObj>(rgn, OBJ_REGION);
  if (!r) {
    if (mode != RGN_COPY) return ERROR;
    dc->S.HasClip = false;
    dc->S.Clip.Clear();
  } else if (mode == RGN_COPY) {
    dc->S.HasClip = true;
    dc->S.Clip = r->Rgn;
  } else {
    // With no clip set, the whole device stands in for it, so that RGN_DIFF, for example, has an
    // area to cut from.
    Region cur = dc->S.HasClip ? dc->S.Clip : DeviceBounds(dc);
    Region::Combine(dc->S.Clip, cur, r->Rgn, mode);
    dc->S.HasClip = true;
  }
  dc->Invalidate();
  return ClipComplexity(dc);
}

// Gives the clip set on the DC, without the visible region or surface bounds. A result of 0 means
// no clip is set and rgn is left as it was.
int GetClipRgn(HDC hdc, HRGN rgn) {
  DC* dc = ToDC(hdc);
  RegionObj* r = As<RegionObj>(rgn, OBJ_REGION);
  if (!dc || !r) return -1;
  if (!dc->S.HasClip) return 0;
  r->Rgn = dc->S.Clip;
  return 1;
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = ToDC(hdc);
  if (!dc) return ERROR;
  Region cut(dc->ToDevice(RECT{left, top, right, bottom}));
  Region cur = dc->S.HasClip ? dc->S.Clip : DeviceBounds(dc);
  Region::Combine(dc->S.Clip, cur, cut, RGN_DIFF);
  dc->S.HasClip = true;
  dc->Invalidate();
  return ClipComplexity(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = ToDC(hdc);
  if (!dc) return ERROR;
  Region keep(dc->ToDevice(RECT{left, top, right, bottom}));
  // With no clip yet, the rectangle alone becomes the clip; the device bounds are not needed here,
  // since SurfaceClip applies them.
  if (dc->S.HasClip) Region::Combine(dc->S.Clip, dc->S.Clip, keep, RGN_AND);
  else dc->S.Clip = keep;
  dc->S.HasClip = true;
  dc->Invalidate();
  return ClipComplexity(dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC* dc = ToDC(hdc);
  if (!dc) return ERROR;
  if (dc->S.HasClip) {
    dc->S.Clip.Offset(dx, dy);
    dc->Invalidate();
  }
  return ClipComplexity(dc);
}

int GetClipBox(HDC hdc, LPRECT rc) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc) return ERROR;
  const int kind = ClipComplexity(dc);
  if (kind == NULLREGION) {
    *rc = RECT{};
    return kind;
  }
  RECT b = dc->ClipBounds;
  // ClipBounds is in surface pixels, and dx and dy lead back to logical units. With a device
  // origin of 100, a viewport origin of 5 and a window origin of 20, dx is 85, so surface x 100
  // becomes logical 15.
  const int dx = dc->DeviceOrigin.x + dc->S.ViewportOrg.x - dc->S.WindowOrg.x;
  const int dy = dc->DeviceOrigin.y + dc->S.ViewportOrg.y - dc->S.WindowOrg.y;
  *rc = RECT{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
  return kind;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  POINT p = dc->ToDevice(x, y);
  p.x += dc->DeviceOrigin.x;
  p.y += dc->DeviceOrigin.y;
  for (const RECT& r : dc->SurfaceClip())
    if (PtInRect(&r, p)) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc) return FALSE;
  RECT d = dc->ToDevice(*rc);
  OffsetRect(&d, dc->DeviceOrigin.x, dc->DeviceOrigin.y);
  // The corners are put in order because IntersectRect takes a reversed rectangle as empty. A
  // rectangle without area is reported as not visible.
  RECT n{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
         std::max(d.top, d.bottom)};
  RECT x;
  for (const RECT& r : dc->SurfaceClip())
    if (IntersectRect(&x, &r, &n)) return TRUE;
  return FALSE;
}

}  // namespace win
