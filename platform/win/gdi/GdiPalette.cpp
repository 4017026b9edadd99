// Logical palettes: kept for the callers that hand them around; the
// 32-bit raster draws every colour as it is.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win/gdi/GdiInternal.h"

namespace win {
namespace gdi {

// A GDI object of type OBJ_PAL that owns its colours. A palette index is a position in Entries,
// whose length is set when the palette is built and stays the same afterwards.
struct PaletteObj : GdiObject {
  PaletteObj() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> Entries;
};

GdiObject* DefaultPalette() {
  // The initialiser runs once, on the first call, even when several threads arrive together.
  static GdiObject* pal = [] {
    auto* p = new PaletteObj;
    // The twenty static colours.
    const uint32_t colours[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                  0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                  0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Each value is 0xRRGGBB, so 0xA6CAF0 gives red 0xA6, green 0xCA and blue 0xF0.
    for (uint32_t c : colours) p->Entries.push_back(PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0});
    // SetPaletteEntries refuses a palette with this flag, which keeps the shared colours fixed.
    p->Stock = true;
    Register(p);
    return p;
  }();
  return pal;
}

// Gives the number of entries as a WORD, not the entries themselves; a null buffer asks for the
// size needed. The cast is unchecked, so obj must already be known to be a palette.
int GetPaletteInfo(GdiObject* obj, int size, void* buffer) {
  const WORD n = WORD(static_cast<PaletteObj*>(obj)->Entries.size());
  if (!buffer) return int(sizeof n);
  if (size < int(sizeof n)) return 0;
  std::memcpy(buffer, &n, sizeof n);
  return int(sizeof n);
}

}  // namespace gdi

using namespace gdi;

namespace {
PaletteObj* ToPal(HPALETTE h) { return As<PaletteObj>(h, OBJ_PAL); }
HPALETTE NewPal(PaletteObj* p) {
  Register(p);
  return reinterpret_cast<HPALETTE>(Handle(p));
}
}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return nullptr;
  auto* p = new PaletteObj;
  p->Entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return NewPal(p);
}

HPALETTE CreateHalftonePalette(HDC) {
  auto* p = new PaletteObj;
  // A 6x6x6 colour cube in steps of 51, so the last step reaches 255. Colour (r, g, b) lands at
  // index r * 36 + g * 6 + b.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p->Entries.push_back(PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0});
  return NewPal(p);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
  DC* dc = ToDC(hdc);
  PaletteObj* p = ToPal(pal);
  if (!dc || !p) return nullptr;
  GdiObject* old = dc->S.Palette ? dc->S.Palette : DefaultPalette();
  // Taking the new use before releasing the old one keeps the count above zero when the same
  // palette is selected again.
  AddUse(p);
  ReleaseUse(dc->S.Palette);
  dc->S.Palette = p;
  return reinterpret_cast<HPALETTE>(Handle(old));
}

UINT RealizePalette(HDC hdc) { return ToDC(hdc) ? 0 : UINT(GDI_ERROR); }

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteObj* p = ToPal(pal);
  if (!p) return 0;
  if (!entries) return UINT(p->Entries.size());
  UINT n = 0;
  // Stops at the end of the palette: start 18 and count 5 on 20 entries copies 2.
  for (; n < count && start + n < p->Entries.size(); ++n) entries[n] = p->Entries[start + n];
  return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries) {
  PaletteObj* p = ToPal(pal);
  if (!p || p->Stock || !entries) return 0;
  UINT n = 0;
  for (; n < count && start + n < p->Entries.size(); ++n) p->Entries[start + n] = entries[n];
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color) {
  PaletteObj* p = ToPal(pal);
  if (!p || p->Entries.empty()) return CLR_INVALID;
  UINT best = 0;
  // Larger than any real distance (at most 3 * 255 * 255 = 195075), so entry 0 is accepted first;
  // the strict comparison below then keeps the lowest index among equals.
  int bestDist = 1 << 30;
  for (size_t i = 0; i < p->Entries.size(); ++i) {
    const PALETTEENTRY& e = p->Entries[i];
    const int dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) bestDist = d, best = UINT(i);
  }
  return best;
}

}  // namespace win
