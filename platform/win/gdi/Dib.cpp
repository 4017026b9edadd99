// Bitmaps: device bitmaps (32-bit colour and monochrome), DIB sections in
// every uncompressed format, and the conversions between them.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/win/gdi/GdiInternal.h"
#include "platform/win/kernel/PixelPool.h"

namespace win {
namespace gdi {

namespace {

int MaskShift(DWORD m) {
  int s = 0;
  // Without this a zero mask would keep the loop running for ever.
  if (!m) return 0;
  while (!(m & 1)) m >>= 1, ++s;
  return s;
}

// Scales a masked field to 0..255, rounding down. With mask 0x7C00 and v 0x4000 the shift is 10,
// max is 31 and the field 16, giving 16 * 255 / 31 = 131.
unsigned MaskTo8(DWORD v, DWORD mask) {
  if (!mask) return 0;
  const int s = MaskShift(mask);
  const DWORD max = mask >> s;
  return unsigned(((v & mask) >> s) * 255u / max);
}

// The way back from MaskTo8, rounded to nearest by the 127, so that a 5-bit field survives the
// round trip: 131 gives (131 * 31 + 127) / 255 = 16, shifted back into place.
DWORD From8(unsigned c, DWORD mask) {
  if (!mask) return 0;
  const int s = MaskShift(mask);
  const DWORD max = mask >> s;
  return ((DWORD(c) * max + 127) / 255) << s;
}

// Keeps sizes within int: even one row of 2^28 pixels at 32 bits is 2^30 bytes.
constexpr size_t kMaxPixels = size_t(1) << 28;

}  // namespace

bool DibFormat::Parse(const BITMAPINFO* bmi, DibFormat& f, bool needColors) {
  if (!bmi) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  // The lowest LONG is refused because the negation below could not represent its height.
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min())
    return false;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
    return false;
  // From here on f is overwritten, so a false return for too many pixels leaves it partly filled.
  f = DibFormat{};
  f.Width = h.biWidth;
  f.Height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (size_t(f.Width) * size_t(f.Height) > kMaxPixels) return false;
  f.TopDown = h.biHeight < 0;
  f.Bpp = bpp;
  // Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, 12 bytes.
  f.Stride = int(((int64_t(f.Width) * bpp + 31) / 32) * 4);
  const uint8_t* after = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    f.BitFields = true;
    // Version 4 and 5 headers carry the masks inside; the plain header is
    // followed by them.
    const uint8_t* m = h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(bmi) + 40 : after;
    std::memcpy(f.Masks, m, sizeof f.Masks);
    if (h.biSize < 52) after += 12;
  } else if (bpp == 16) {
    f.Masks[0] = 0x7C00, f.Masks[1] = 0x03E0, f.Masks[2] = 0x001F;
  } else if (bpp == 32) {
    f.Masks[0] = 0xFF0000, f.Masks[1] = 0xFF00, f.Masks[2] = 0xFF;
  }
  if (bpp <= 8 && needColors) {
    // Zero means a full table, and a larger count is cut to what the depth can index: 200 at 4
    // bits becomes 16. A shorter table stays short, and ReadRow shows indices beyond it as black.
    size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t(1) << bpp) : size_t(1) << bpp;
    f.Colors.resize(n);
    for (size_t i = 0; i < n; ++i) {
      RGBQUAD q;
      std::memcpy(&q, after + i * 4, 4);
      f.Colors[i] = (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
    }
  }
  return true;
}

// Unpacks n pixels from column x0 into one 0x00RRGGBB word each, whatever the depth. The caller
// keeps x0 and n inside the row; nothing here checks them.
void DibFormat::ReadRow(const uint8_t* row, int x0, int n, uint32_t* out) const {
  auto color = [&](unsigned i) { return i < Colors.size() ? Colors[i] : 0u; };
  switch (Bpp) {
    case 1:
      for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
        out[i] = color((row[x >> 3] >> (7 - (x & 7))) & 1);
      }
      break;
    case 4:
      for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        // An even column is the high half of its byte, an odd one the low half.
        out[i] = color((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
      }
      break;
    case 8:
      for (int i = 0; i < n; ++i) out[i] = color(row[x0 + i]);
      break;
    case 16:
      for (int i = 0; i < n; ++i) {
        const uint8_t* p = row + size_t(x0 + i) * 2;
        const DWORD v = DWORD(p[0]) | (DWORD(p[1]) << 8);
        out[i] = (MaskTo8(v, Masks[0]) << 16) | (MaskTo8(v, Masks[1]) << 8) | MaskTo8(v, Masks[2]);
      }
      break;
    case 24:
      for (int i = 0; i < n; ++i) {
        const uint8_t* p = row + size_t(x0 + i) * 3;
        out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
      break;
    default:
      if (!BitFields) {
        // Plain 32-bit pixels are copied whole, so the top byte comes along as stored and need not
        // be zero.
        std::memcpy(out, row + size_t(x0) * 4, size_t(n) * 4);
      } else {
        for (int i = 0; i < n; ++i) {
          DWORD v;
          std::memcpy(&v, row + size_t(x0 + i) * 4, 4);
          out[i] = (MaskTo8(v, Masks[0]) << 16) | (MaskTo8(v, Masks[1]) << 8) | MaskTo8(v, Masks[2]);
        }
      }
  }
}

// Linear search by squared RGB distance. The first of equally near entries wins, an exact match
// ends the search, and an empty table gives 0.
uint32_t DibFormat::NearestIndex(uint32_t rgb) const {
  uint32_t best = 0;
  int bestDist = std::numeric_limits<int>::max();
  for (size_t i = 0; i < Colors.size(); ++i) {
    const uint32_t c = Colors[i];
    const int dr = int((c >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
    const int dg = int((c >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
    const int db = int(c & 0xFF) - int(rgb & 0xFF);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = uint32_t(i);
      if (d == 0) break;
    }
  }
  return best;
}

// The reverse of ReadRow: packs 0x00RRGGBB words into the row from column x0, changing only those
// n pixels. Depths up to 8 bits take the nearest table entry, so colours may be lost.
void DibFormat::WriteRow(uint8_t* row, int x0, int n, const uint32_t* in) const {
  switch (Bpp) {
    case 1:
    case 4:
    case 8: {
      // Remembers the last match so a run of one colour searches the table once. The start value
      // has its top byte set, which a masked colour never has, so the first pixel is always looked
      // up.
      uint32_t lastRgb = 0xFFFFFFFF, lastIdx = 0;
      for (int i = 0; i < n; ++i) {
        const uint32_t rgb = in[i] & 0xFFFFFF;
        if (rgb != lastRgb) lastRgb = rgb, lastIdx = NearestIndex(rgb);
        const int x = x0 + i;
        if (Bpp == 8) {
          row[x] = uint8_t(lastIdx);
        } else if (Bpp == 4) {
          uint8_t& b = row[x >> 1];
          // Two pixels share the byte; the other half is kept, so a span may start or end in
          // mid-byte.
          b = (x & 1) ? uint8_t((b & 0xF0) | lastIdx) : uint8_t((b & 0x0F) | (lastIdx << 4));
        } else {
          uint8_t& b = row[x >> 3];
          const uint8_t bit = uint8_t(0x80 >> (x & 7));
          // Only the pixel's own bit changes; its seven neighbours in the byte stay.
          b = lastIdx ? uint8_t(b | bit) : uint8_t(b & ~bit);
        }
      }
      break;
    }
    case 16:
      for (int i = 0; i < n; ++i) {
        const uint32_t c = in[i];
        // Bits outside the three masks are written as zero, such as the top bit of the default
        // 5-5-5 layout.
        const DWORD v = From8((c >> 16) & 0xFF, Masks[0]) | From8((c >> 8) & 0xFF, Masks[1]) | From8(c & 0xFF, Masks[2]);
        uint8_t* p = row + size_t(x0 + i) * 2;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
      }
      break;
    case 24:
      for (int i = 0; i < n; ++i) {
        uint8_t* p = row + size_t(x0 + i) * 3;
        p[0] = uint8_t(in[i]);
        p[1] = uint8_t(in[i] >> 8);
        p[2] = uint8_t(in[i] >> 16);
      }
      break;
    default:
      if (!BitFields) {
        std::memcpy(row + size_t(x0) * 4, in, size_t(n) * 4);
      } else {
        for (int i = 0; i < n; ++i) {
          const uint32_t c = in[i];
          const DWORD v = From8((c >> 16) & 0xFF, Masks[0]) | From8((c >> 8) & 0xFF, Masks[1]) | From8(c & 0xFF, Masks[2]);
          std::memcpy(row + size_t(x0 + i) * 4, &v, 4);
        }
      }
  }
}

// ---- bitmap objects ----------------------------------------------------------------

BitmapObj::~BitmapObj() {
  // Device bitmaps hold their pixels in Pixels, DIB sections in Storage; both buffers go back to
  // the pixel pool. Raw points into Storage and is dead from here on.
  win::GivePixelWordsBack(Pixels);
  win::GivePixelBytesBack(Storage);
}

// A one-bit DIB section counts as monochrome only if its table is exactly black, then white; with
// other colours it is an ordinary two-colour image.
bool BitmapObj::Mono() const {
  if (!IsDib) return Bpp == 1;
  return Bpp == 1 && Colors.size() == 2 && Colors[0] == 0 && Colors[1] == 0xFFFFFF;
}

// Takes y from the top of the image. A bottom-up section stores its last row first, so with Height
// 10 row 0 lies at stored row 9.
uint32_t* BitmapObj::Row(int y) {
  if (!IsDib) return Pixels.data() + size_t(y) * size_t(Width);
  return reinterpret_cast<uint32_t*>(Raw + size_t(TopDown ? y : Height - 1 - y) * size_t(RawStride));
}

// The step from Row(y) to Row(y + 1) in 32-bit words, negative for bottom-up sections. The
// division is exact because a DIB stride is a multiple of 4.
ptrdiff_t BitmapObj::Pitch() const {
  if (!IsDib) return Width;
  return TopDown ? RawStride / 4 : -RawStride / 4;
}

namespace {

// Rebuilds the pixel format from the object's current fields, so a table changed by
// SetDIBColorTable counts from the next call. It copies the colour table, which is why the callers
// below build it once and then loop over rows.
DibFormat FormatOf(const BitmapObj* bm) {
  DibFormat f;
  f.Width = bm->Width;
  f.Height = bm->Height;
  f.Bpp = bm->Bpp;
  f.TopDown = bm->TopDown;
  f.BitFields = bm->BitFields;
  std::memcpy(f.Masks, bm->Masks, sizeof f.Masks);
  f.Stride = bm->RawStride;
  f.Colors = bm->Colors;
  return f;
}

}  // namespace

// Rows y0 up to but not including y1 go to out without padding, Width words each. The range must
// lie inside the bitmap; it is not checked.
void BitmapObj::ReadRows(int y0, int y1, uint32_t* out) const {
  if (!IsDib) {
    std::copy(Pixels.begin() + ptrdiff_t(y0) * Width, Pixels.begin() + ptrdiff_t(y1) * Width, out);
    return;
  }
  const DibFormat f = FormatOf(this);
  for (int y = y0; y < y1; ++y) f.ReadRow(f.RowOf(Raw, y), 0, Width, out + size_t(y - y0) * Width);
}

// Stores device pixels just as given, even in a monochrome bitmap; SetDIBits therefore passes them
// through MonoPixel first.
void BitmapObj::WriteRows(int y0, int y1, const uint32_t* in) {
  if (!IsDib) {
    std::copy(in, in + size_t(y1 - y0) * Width, Pixels.begin() + ptrdiff_t(y0) * Width);
    return;
  }
  const DibFormat f = FormatOf(this);
  for (int y = y0; y < y1; ++y)
    f.WriteRow(const_cast<uint8_t*>(f.RowOf(Raw, y)), 0, Width, in + size_t(y - y0) * Width);
}

// Reads columns x0 up to but not including x1 of one row, with the same unchecked bounds as
// ReadRows.
void BitmapObj::ReadSpan(int y, int x0, int x1, uint32_t* out) const {
  if (!IsDib) {
    std::copy(Pixels.begin() + ptrdiff_t(y) * Width + x0, Pixels.begin() + ptrdiff_t(y) * Width + x1, out);
    return;
  }
  const DibFormat f = FormatOf(this);
  f.ReadRow(f.RowOf(Raw, y), x0, x1 - x0, out);
}

// Pixels outside the span keep their values even where they share a byte with it, since WriteRow
// merges at the edges.
void BitmapObj::WriteSpan(int y, int x0, int x1, const uint32_t* in) {
  if (!IsDib) {
    std::copy(in, in + (x1 - x0), Pixels.begin() + ptrdiff_t(y) * Width + x0);
    return;
  }
  const DibFormat f = FormatOf(this);
  f.WriteRow(const_cast<uint8_t*>(f.RowOf(Raw, y)), x0, x1 - x0, in);
}

// Each call copies the colour table through FormatOf, so it suits single lookups rather than pixel
// loops.
uint32_t BitmapObj::NearestIndex(uint32_t rgb) const { return FormatOf(this).NearestIndex(rgb); }

// One shared 1x1 monochrome bitmap, made and registered on first use. Its Stock flag makes
// SetBitmapBits and SetDIBits refuse to draw into it.
BitmapObj* DefaultBitmap() {
  static BitmapObj* bm = [] {
    auto* b = new BitmapObj;
    b->Width = b->Height = 1;
    b->Bpp = 1;
    b->Pixels.assign(1, 0);
    b->Stock = true;
    Register(b);
    return b;
  }();
  return bm;
}

// The size chooses the answer: a DIB section with room for a DIBSECTION gives the full record,
// anything else a BITMAP, cut to size if need be. A null buffer returns the bytes needed for that
// same choice.
int GetBitmapInfo(BitmapObj* bm, int size, void* buffer) {
  BITMAP b;
  b.bmWidth = bm->Width;
  b.bmHeight = bm->Height;
  b.bmBitsPixel = WORD(bm->Bpp);
  b.bmPlanes = 1;
  // Device rows are reported with 16-bit padding, DIB rows with their real stride: 17 monochrome
  // pixels give (17 + 15) / 16 = 2 words, 4 bytes. This is the layout GetBitmapBits hands out, not
  // that of Pixels.
  b.bmWidthBytes = bm->IsDib ? bm->RawStride : ((bm->Width * bm->Bpp + 15) / 16) * 2;
  b.bmBits = bm->IsDib ? bm->Raw : nullptr;
  if (bm->IsDib && size >= int(sizeof(DIBSECTION))) {
    if (!buffer) return int(sizeof(DIBSECTION));
    DIBSECTION ds;
    ds.dsBm = b;
    ds.dsBmih.biWidth = bm->Width;
    // A negative height is how the header says top-down, as DibFormat::Parse reads it.
    ds.dsBmih.biHeight = bm->TopDown ? -bm->Height : bm->Height;
    ds.dsBmih.biBitCount = WORD(bm->Bpp);
    ds.dsBmih.biCompression = bm->BitFields ? BI_BITFIELDS : BI_RGB;
    ds.dsBmih.biSizeImage = DWORD(bm->RawStride * bm->Height);
    ds.dsBmih.biClrUsed = DWORD(bm->Colors.size());
    std::memcpy(ds.dsBitfields, bm->Masks, sizeof ds.dsBitfields);
    std::memcpy(buffer, &ds, sizeof ds);
    return int(sizeof ds);
  }
  if (!buffer) return int(sizeof b);
  const int n = std::min(size, int(sizeof b));
  if (n <= 0) return 0;
  std::memcpy(buffer, &b, size_t(n));
  return n;
}

}  // namespace gdi

using namespace gdi;

namespace {

BitmapObj* ToBitmap(HBITMAP h) { return As<BitmapObj>(h, OBJ_BITMAP); }

HBITMAP NewBitmap(BitmapObj* bm) {
  Register(bm);
  // The handle is the address of the GdiObject part, so the conversion to the base must come
  // before the reinterpret_cast.
  return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bm));
}

// Uses one 32-bit word per pixel even when mono, where Bpp is 1. The size must have passed SizeOk,
// and the result has no handle until NewBitmap registers it.
BitmapObj* MakeDevice(int width, int height, bool mono) {
  auto* bm = new BitmapObj;
  bm->Width = width;
  bm->Height = height;
  bm->Bpp = mono ? 1 : 32;
  bm->Pixels = win::TakePixelWords(size_t(width) * size_t(height), 0);
  return bm;
}

bool SizeOk(int width, int height) {
  // The sign tests come first, as a negative size cast to size_t would become huge.
  return width > 0 && height > 0 && size_t(width) * size_t(height) <= kMaxPixels;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // An empty size yields the shared stock bitmap rather than a failure, so two such calls return
  // the same handle.
  if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(Handle(DefaultBitmap()));
  if (!SizeOk(width, height) || planes != 1) return nullptr;
  // Any depth other than 1 becomes a 32-bit bitmap.
  const bool mono = bitsPerPixel == 1;
  BitmapObj* bm = MakeDevice(width, height, mono);
  // SetBitmapBits works on a handle, so the bitmap is registered before it is filled.
  if (bits) SetBitmapBits(NewBitmap(bm), DWORD(((width * bitsPerPixel + 15) / 16) * 2 * height), bits);
  else NewBitmap(bm);
  return reinterpret_cast<HBITMAP>(Handle(bm));
}

HBITMAP CreateBitmapIndirect(const BITMAP* b) {
  if (!b) return nullptr;
  // The bmWidthBytes field is not consulted; rows are taken to be padded to 16 bits.
  return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DC* dc = ToDC(hdc);
  // The DC is checked before the size, so a bad DC fails even for an empty bitmap.
  if (!dc) return nullptr;
  if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(Handle(DefaultBitmap()));
  if (!SizeOk(width, height)) return nullptr;
  return NewBitmap(MakeDevice(width, height, dc->MonoTarget()));
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size) {
  BitmapObj* bm = ToBitmap(bitmap);
  if (!bm || !size) return FALSE;
  *size = bm->Dimension;
  return TRUE;
}

// The dimension is only a note kept for the caller; it changes neither Width nor Height nor the
// pixels.
BOOL SetBitmapDimensionEx(HBITMAP bitmap, int width, int height, SIZE* old) {
  BitmapObj* bm = ToBitmap(bitmap);
  if (!bm) return FALSE;
  if (old) *old = bm->Dimension;
  bm->Dimension = SIZE{width, height};
  return TRUE;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  BitmapObj* bm = ToBitmap(bitmap);
  if (!bm || bm->IsDib) return 0;
  const int stride = ((bm->Width * bm->Bpp + 15) / 16) * 2;
  const LONG total = LONG(stride * bm->Height);
  if (!bits) return total;
  // Only whole rows are copied: with a stride of 4 and a size of 10, two rows go out and the
  // result is 8.
  const int rows = std::min(bm->Height, int(size / stride));
  auto* out = static_cast<uint8_t*>(bits);
  for (int y = 0; y < rows; ++y) {
    const uint32_t* src = bm->Row(y);
    uint8_t* dst = out + size_t(y) * stride;
    if (bm->Bpp == 1) {
      // The loop below only sets bits, so the row has to start at zero; this also clears the
      // padding.
      std::memset(dst, 0, size_t(stride));
      for (int x = 0; x < bm->Width; ++x)
        if (src[x] & 0xFFFFFF) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else {
      std::memcpy(dst, src, size_t(bm->Width) * 4);
    }
  }
  return LONG(rows * stride);
}

// Takes the packed layout GetBitmapBits produces. Whole rows are filled from the top and rows
// beyond the data stay as they were. DIB sections and the stock bitmap are refused with 0.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  BitmapObj* bm = ToBitmap(bitmap);
  if (!bm || bm->IsDib || !bits || bm->Stock) return 0;
  const int stride = ((bm->Width * bm->Bpp + 15) / 16) * 2;
  const int rows = std::min(bm->Height, int(size / DWORD(stride)));
  auto* in = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < rows; ++y) {
    uint32_t* dst = bm->Row(y);
    const uint8_t* src = in + size_t(y) * stride;
    if (bm->Bpp == 1) {
      // Each bit widens to a full word, white for 1 and black for 0.
      for (int x = 0; x < bm->Width; ++x) dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFFu : 0u;
    } else {
      std::memcpy(dst, src, size_t(bm->Width) * 4);
    }
  }
  return LONG(rows * stride);
}

namespace {

// A DIB section's object without its bits, or null for a header it refuses.
BitmapObj* NewDibObject(const BITMAPINFO* bmi, UINT usage, DibFormat& f) {
  if (usage != DIB_RGB_COLORS || !DibFormat::Parse(bmi, f)) return nullptr;
  auto* bm = new BitmapObj;
  bm->IsDib = true;
  bm->Width = f.Width;
  bm->Height = f.Height;
  bm->Bpp = f.Bpp;
  bm->TopDown = f.TopDown;
  // Masks that merely spell out the plain 32-bit layout drop the flag, so rows are copied whole
  // instead of being converted pixel by pixel, and GetBitmapInfo reports BI_RGB.
  bm->BitFields = f.BitFields && !(f.Bpp == 32 && f.Masks[0] == 0xFF0000 && f.Masks[1] == 0xFF00 &&
                                   f.Masks[2] == 0xFF);
  std::memcpy(bm->Masks, f.Masks, sizeof bm->Masks);
  bm->Colors = f.Colors;
  bm->RawStride = f.Stride;
  return bm;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared first, so the caller sees null on every failing path.
  if (bits) *bits = nullptr;
  DibFormat f;
  BitmapObj* bm = NewDibObject(bmi, usage, f);
  if (!bm) return nullptr;
  try {
    bm->Storage = win::TakePixelBytes(f.ImageSize(), 0);
  } catch (const std::bad_alloc&) {
    // Not registered yet, so a plain delete is enough.
    delete bm;
    return nullptr;
  }
  // Raw has to be taken after Storage has its final buffer, since replacing that would leave it
  // dangling.
  bm->Raw = bm->Storage.data();
  if (bits) *bits = bm->Raw;
  return NewBitmap(bm);
}

HBITMAP CreateDIBSectionOver(const BITMAPINFO* bmi, std::vector<uint8_t>& pixels, void** bits) {
  if (bits) *bits = nullptr;
  DibFormat f;
  BitmapObj* bm = NewDibObject(bmi, DIB_RGB_COLORS, f);
  if (!bm) return nullptr;
  // The buffer must match the format's image size to the byte; on refusal the caller's vector is
  // untouched.
  if (pixels.size() != f.ImageSize()) {
    delete bm;
    return nullptr;
  }
  // Takes over the caller's buffer without copying and leaves the caller the empty vector. The
  // pixel addresses stay the same, but the bitmap now owns them.
  bm->Storage.swap(pixels);
  bm->Raw = bm->Storage.data();
  if (bits) *bits = bm->Raw;
  return NewBitmap(bm);
}

namespace {

// The colour table GetDIBits reports for an indexed request.
std::vector<uint32_t> TableFor(const BitmapObj* bm, int bpp) {
  // A section of the requested depth reports its own colours, so its indices keep their meaning.
  if (bm->IsDib && bm->Bpp == bpp && !bm->Colors.empty()) return bm->Colors;
  std::vector<uint32_t> t;
  if (bpp == 1) return {0x000000, 0xFFFFFF};
  if (bpp == 4) {
    // The sixteen VGA colours.
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  }
  // 8 bits: a 6x6x6 colour cube and a grey ramp.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
  // The cube fills 216 entries and these 40 greys complete 256, running from 0 to 39 * 255 / 39 =
  // 255.
  for (int i = 0; i < 40; ++i) {
    const uint32_t v = uint32_t(i * 255 / 39);
    t.push_back(v << 16 | v << 8 | v);
  }
  return t;
}

// Writes Width words to out. Rows of a direct bitmap already are 32-bit words and are just copied;
// others are converted by ReadRows.
void ReadImageRow(BitmapObj* bm, int y, uint32_t* out) {
  if (bm->Direct()) std::memcpy(out, bm->Row(y), size_t(bm->Width) * 4);
  else bm->ReadRows(y, y + 1, out);
}

}  // namespace

// With null bits it only describes the image; otherwise it converts scan lines into the caller's
// format and returns how many it wrote. The DC must be valid but plays no further part.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi, UINT usage) {
  BitmapObj* bm = ToBitmap(bitmap);
  if (!ToDC(hdc) || !bm || !bmi || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < 40) return 0;
  if (!bits) {
    // A zero depth asks for the bitmap's own format. With any other, the caller's header stays and
    // only the image size is worked out from it.
    if (h.biBitCount == 0) {
      h.biWidth = bm->Width;
      h.biHeight = bm->Height;
      h.biPlanes = 1;
      h.biBitCount = WORD(bm->Bpp);
      h.biCompression = bm->BitFields ? BI_BITFIELDS : BI_RGB;
    }
    const int stride = ((h.biWidth * h.biBitCount + 31) / 32) * 4;
    h.biSizeImage = DWORD(stride * (h.biHeight < 0 ? -h.biHeight : h.biHeight));
    return bm->Height;
  }
  // Fill the colour table before parsing, so the request's table is ours.
  if (h.biBitCount <= 8 && h.biBitCount > 0) {
    const std::vector<uint32_t> table = TableFor(bm, h.biBitCount);
    // A zero count makes Parse read the full table written here. The caller must leave room for it
    // after the header: 256 entries of 4 bytes at 8 bits.
    h.biClrUsed = 0;
    const size_t n = size_t(1) << h.biBitCount;
    auto* q = reinterpret_cast<uint8_t*>(bmi) + h.biSize;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t c = i < table.size() ? table[i] : 0;
      RGBQUAD rq;
      rq.rgbRed = uint8_t(c >> 16);
      rq.rgbGreen = uint8_t(c >> 8);
      rq.rgbBlue = uint8_t(c);
      std::memcpy(q + i * 4, &rq, 4);
    }
  }
  DibFormat f;
  // The width must agree, but the heights may differ; the loop stops at the smaller one.
  if (!DibFormat::Parse(bmi, f) || f.Width != bm->Width) return 0;
  const int H = bm->Height;
  std::vector<uint32_t> row(size_t(bm->Width));
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    const int scan = int(start + i);
    if (scan >= H || scan >= f.Height) break;
    // Scan lines count from the bottom of a bottom-up buffer.
    const int y = f.TopDown ? scan : H - 1 - scan;
    ReadImageRow(bm, y, row.data());
    // Indexed by i, not scan: the buffer begins with line start.
    auto* dst = static_cast<uint8_t*>(bits) + size_t(i) * size_t(f.Stride);
    // WriteRow leaves padding and unused bits alone, so they are zeroed beforehand.
    std::memset(dst, 0, size_t(f.Stride));
    f.WriteRow(dst, 0, bm->Width, row.data());
    ++copied;
  }
  return copied;
}

// Converts scan lines from the caller's format into the bitmap and returns how many were stored.
// The DC is ignored, and the stock bitmap is refused.
int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  BitmapObj* bm = ToBitmap(bitmap);
  DibFormat f;
  if (!bm || bm->Stock || !bits || usage != DIB_RGB_COLORS || !DibFormat::Parse(bmi, f)) return 0;
  const int H = bm->Height;
  const int w = std::min(bm->Width, f.Width);
  std::vector<uint32_t> row(size_t(bm->Width));
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    const int scan = int(start + i);
    if (scan >= H || scan >= f.Height) break;
    // In a bottom-up image scan 0 is the lowest row: with H = 100 it lands in row 99.
    const int y = f.TopDown ? scan : H - 1 - scan;
    // The old row is read first because the source may be narrower; columns from w on are then
    // written back with their former colours.
    ReadImageRow(bm, y, row.data());
    f.ReadRow(static_cast<const uint8_t*>(bits) + size_t(i) * size_t(f.Stride), 0, w, row.data());
    if (bm->Mono())
      for (int x = 0; x < w; ++x) row[size_t(x)] = MonoPixel(row[size_t(x)]);
    if (bm->Direct()) std::memcpy(bm->Row(y), row.data(), size_t(bm->Width) * 4);
    else bm->WriteRows(y, y + 1, row.data());
    ++copied;
  }
  return copied;
}

// Reads from the DIB section selected into the DC and returns the entries copied, fewer than count
// when the table ends sooner. Sections deeper than 8 bits have no table and give 0.
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  DC* dc = ToDC(hdc);
  if (!dc || !dc->S.Bitmap || !dc->S.Bitmap->IsDib || !colors) return 0;
  const auto& t = dc->S.Bitmap->Colors;
  UINT n = 0;
  for (; n < count && start + n < t.size(); ++n) {
    const uint32_t c = t[start + n];
    colors[n].rgbRed = uint8_t(c >> 16);
    colors[n].rgbGreen = uint8_t(c >> 8);
    colors[n].rgbBlue = uint8_t(c);
    colors[n].rgbReserved = 0;
  }
  return n;
}

// Replaces existing entries only; the table never grows. The stored indices stay, so pixels using
// a changed entry take its new colour, and Mono may answer differently afterwards.
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  DC* dc = ToDC(hdc);
  if (!dc || !dc->S.Bitmap || !dc->S.Bitmap->IsDib || !colors) return 0;
  auto& t = dc->S.Bitmap->Colors;
  UINT n = 0;
  for (; n < count && start + n < t.size(); ++n)
    t[start + n] = (uint32_t(colors[n].rgbRed) << 16) | (uint32_t(colors[n].rgbGreen) << 8) | colors[n].rgbBlue;
  return n;
}

}  // namespace win
