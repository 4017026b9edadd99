// The picture base class and the device-independent bitmap.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/framework/Graphics.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/PixelPool.h"
#include "platform/win/kernel/Resources.h"

// Holds a bitmap's pixels in one of two places, a byte vector or the memory of a GDI DIB section,
// and moves them between the two as handles come and go. Handle or the canvas makes the section
// through HandleNeeded, and FreeGdiHandle deletes it with or without copying the pixels back. Size
// and format changes meet in Reshape, while files, resources and form data meet in LoadDib. Both
// build the new pixels completely before they touch the old ones. Changed comes last in these
// paths, since it drops the cached mask and tells the listener.
RTL_IMPLEMENT_CLASS(gui::TGraphic)
RTL_IMPLEMENT_CLASS(gui::TBitmap)
RTL_IMPLEMENT_CLASS(gui::TBitmapCanvas)

namespace gui {

Integer PixelFormatBits(TPixelFormat Format) noexcept {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    // pfDevice, pf32bit and pfCustom all land here, which is why Reshape can copy bytes between
    // them.
    default: return 32;
  }
}

// The unnamed parameter only selects the overload. The names must stand in the order of the enum,
// because MakeEnumType is given no values to pair them with.
const rtl::TTypeInfo* TypeInfoOf(TPixelFormat) {
  static constexpr const char* kNames[] = {"pfDevice", "pf1bit",  "pf4bit",  "pf8bit", "pf15bit",
                                           "pf16bit",  "pf24bit", "pf32bit", "pfCustom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TPixelFormat", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TTransparentMode) {
  static constexpr const char* kNames[] = {"tmAuto", "tmFixed"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTransparentMode", kNames);
  return &kInfo;
}

// ------------------------------------------------------------------ TGraphic

void TGraphic::SetModified(bool Value) {
  // Setting the flag goes through Changed, so OnChange fires even when the picture was already
  // marked modified; clearing it is silent.
  if (Value) Changed();
  else FModified = false;
}

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

void TGraphic::Changed() {
  FModified = true;
  if (FOnChange) FOnChange(this);
}

void TGraphic::Progress(rtl::TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                        const TRect& R, const std::string& Msg) {
  if (FOnProgress) FOnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

// Compares what WriteData produces, so format and colour table count as well as the visible
// picture. For TBitmap, equal pixels in pf24bit and pf32bit differ, while pfDevice and pf32bit can
// match because both are saved with 32 bits. Two empty pictures of one class are equal without
// being written, whatever their formats.
bool TGraphic::Equals(TGraphic* Graphic) {
  if (!Graphic || Graphic->ClassType() != ClassType()) return false;
  if (Empty() || Graphic->Empty()) return Empty() && Graphic->Empty();
  auto a = rtl::CreateOwned<rtl::TMemoryStream>();
  auto b = rtl::CreateOwned<rtl::TMemoryStream>();
  WriteData(a.get());
  Graphic->WriteData(b.get());
  return a->Size() == b->Size() && std::memcmp(a->Memory(), b->Memory(), size_t(a->Size())) == 0;
}

void TGraphic::LoadFromFile(const std::string& FileName) {
  rtl::WithFileStream(FileName, rtl::Word(rtl::fmOpenRead | rtl::fmShareDenyWrite),
                      [this](rtl::TFileStream* stream) { LoadFromStream(stream); });
}

void TGraphic::SaveToFile(const std::string& FileName) {
  rtl::SaveFileWith(FileName, [this](rtl::TStream* stream) { SaveToStream(stream); });
}

void TGraphic::ReadData(rtl::TStream* Stream) { LoadFromStream(Stream); }
void TGraphic::WriteData(rtl::TStream* Stream) { SaveToStream(Stream); }

// ------------------------------------------------------------------- TBitmap

namespace {

// Rounds the row's bits up to whole 32-bit units and gives bytes. Five pixels of pf24bit are 120
// bits: (120 + 31) / 32 = 4 units, so 16 bytes for 15 bytes of colour. The sum needs a width that
// isn't negative; Reshape clamps it and LoadDib rejects it beforehand.
size_t StrideOf(Integer width, TPixelFormat format) {
  return (size_t(width) * size_t(PixelFormatBits(format)) + 31) / 32 * 4;
}

bool Indexed(TPixelFormat f) { return f == pf1bit || f == pf4bit || f == pf8bit; }

// The colour table a new indexed bitmap starts with: black and white, the
// sixteen classic colours, or a 6x6x6 cube followed by a grey ramp.
std::vector<uint32_t> DefaultColors(TPixelFormat f) {
  if (f == pf1bit) return {0x000000, 0xFFFFFF};
  if (f == pf4bit)
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
            0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (f == pf8bit) {
    std::vector<uint32_t> c;
    // The cube takes indexes 0 to 215, with r, g, b at r * 36 + g * 6 + b and levels 51 apart (0,
    // 51 ... 255). The 40 greys after it fill the table to exactly 256 entries.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) c.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
    for (int i = 0; i < 40; ++i) {
      const uint32_t v = uint32_t(i * 255 / 39);
      c.push_back(v << 16 | v << 8 | v);
    }
    return c;
  }
  return {};
}

// Gives 0x00RRGGBB for every format and checks neither x nor the row, which is the caller's part.
// An index beyond a shortened colour table reads as black instead of running past the vector.
uint32_t ReadPixel(const uint8_t* row, Integer x, TPixelFormat f, const std::vector<uint32_t>& colors) {
  auto color = [&](unsigned i) { return i < colors.size() ? colors[i] : 0u; };
  switch (f) {
    // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted by 7 - 2 = 5. In pf4bit the
    // even pixel is likewise the high half of the byte.
    case pf1bit: return color((row[x >> 3] >> (7 - (x & 7))) & 1);
    case pf4bit: return color((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case pf8bit: return color(row[x]);
    case pf15bit: {
      const unsigned w = row[x * 2] | (row[x * 2 + 1] << 8);
      const unsigned r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
      // Widens 5 bits to 8 with rounding, so both ends are reached: 0 stays 0, 31 gives (31 * 255
      // + 15) / 31 = 255, and 16 gives 132. A plain shift by 3 would leave white at 248.
      return ((r * 255 + 15) / 31) << 16 | ((g * 255 + 15) / 31) << 8 | ((b * 255 + 15) / 31);
    }
    case pf16bit: {
      const unsigned w = row[x * 2] | (row[x * 2 + 1] << 8);
      const unsigned r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
      return ((r * 255 + 15) / 31) << 16 | ((g * 255 + 31) / 63) << 8 | ((b * 255 + 15) / 31);
    }
    case pf24bit: return uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
    default: return uint32_t(row[x * 4 + 2]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4];
  }
}

// Least squared distance over the three channels. On a tie the lower index wins, an exact match
// ends the search early, and an empty table gives 0. The cost is one pass over the table per pixel
// written.
unsigned NearestIndex(uint32_t rgb, const std::vector<uint32_t>& colors) {
  unsigned best = 0;
  long bestDist = -1;
  const int r = int(rgb >> 16 & 255), g = int(rgb >> 8 & 255), b = int(rgb & 255);
  for (size_t i = 0; i < colors.size(); ++i) {
    const int dr = r - int(colors[i] >> 16 & 255), dg = g - int(colors[i] >> 8 & 255), db = b - int(colors[i] & 255);
    const long d = long(dr) * dr + long(dg) * dg + long(db) * db;
    if (bestDist < 0 || d < bestDist) bestDist = d, best = unsigned(i);
    if (d == 0) break;
  }
  return best;
}

// The counterpart of ReadPixel. For the 1-bit and 4-bit formats it changes only the pixel's own
// bits and keeps its neighbours in the shared byte, so pixels can be written in any order.
void WritePixel(uint8_t* row, Integer x, TPixelFormat f, const std::vector<uint32_t>& colors, uint32_t rgb) {
  const unsigned r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
  switch (f) {
    case pf1bit: {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      // Any index other than 0 sets the bit; the table has at most two entries in pf1bit, so the
      // index is 0 or 1.
      if (NearestIndex(rgb, colors)) row[x >> 3] |= bit;
      else row[x >> 3] &= uint8_t(~bit);
      break;
    }
    case pf4bit: {
      const unsigned i = NearestIndex(rgb, colors);
      uint8_t& byte = row[x >> 1];
      byte = (x & 1) ? uint8_t((byte & 0xF0) | i) : uint8_t((byte & 0x0F) | (i << 4));
      break;
    }
    case pf8bit: row[x] = uint8_t(NearestIndex(rgb, colors)); break;
    case pf15bit: {
      // The top bit is unused (X1R5G5B5, not alpha); the fourth byte of
      // pf32bit is never written either.
      const unsigned w = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
      row[x * 2] = uint8_t(w), row[x * 2 + 1] = uint8_t(w >> 8);
      break;
    }
    case pf16bit: {
      const unsigned w = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
      row[x * 2] = uint8_t(w), row[x * 2 + 1] = uint8_t(w >> 8);
      break;
    }
    case pf24bit: row[x * 3] = uint8_t(b), row[x * 3 + 1] = uint8_t(g), row[x * 3 + 2] = uint8_t(r); break;
    default: row[x * 4] = uint8_t(b), row[x * 4 + 1] = uint8_t(g), row[x * 4 + 2] = uint8_t(r); break;
  }
}

// Zeroed pixel bytes; large ones are a dropped bitmap's when there is one.
std::vector<uint8_t> Allocate(size_t bytes) {
  try {
    // The rest of the code relies on the zeros: row padding, newly gained area and the alpha byte
    // that WritePixel leaves alone all keep this value.
    return win::TakePixelBytes(bytes, 0);
  } catch (const std::bad_alloc&) {
    throw rtl::EOutOfMemory("Out of memory");
  }
}

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}
void Put16(std::string& s, uint16_t v) {
  s += char(v);
  s += char(v >> 8);
}

// The header of a DIB section of the bitmap's layout, with room for the
// colour table or masks.
struct TDibHeader {
  alignas(win::BITMAPINFO) uint8_t Bytes[sizeof(win::BITMAPINFOHEADER) + 256 * 4];
  win::BITMAPINFO* Info() { return reinterpret_cast<win::BITMAPINFO*>(Bytes); }
};

void MakeDibHeader(TDibHeader& h, Integer w, Integer height, TPixelFormat f, const std::vector<uint32_t>& colors) {
  std::memset(h.Bytes, 0, sizeof h.Bytes);
  win::BITMAPINFOHEADER bih;
  bih.biWidth = w;
  // A negative height makes the DIB top-down, matching the row order that ScanLine and Reshape
  // assume. With a positive one GDI would see the picture upside down.
  bih.biHeight = -height;
  bih.biBitCount = win::WORD(PixelFormatBits(f));
  // A 16-bit DIB with BI_RGB means 5-5-5, so pf15bit needs no masks, while pf16bit must state its
  // 5-6-5 layout in the three masks placed where a colour table would start.
  bih.biCompression = f == pf16bit ? win::BI_BITFIELDS : win::BI_RGB;
  bih.biClrUsed = Indexed(f) ? win::DWORD(colors.size()) : 0;
  std::memcpy(h.Bytes, &bih, sizeof bih);
  uint8_t* after = h.Bytes + sizeof bih;
  if (f == pf16bit) {
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(after, masks, sizeof masks);
  } else {
    for (size_t i = 0; i < colors.size() && i < 256; ++i) {
      // The entry is stored blue first, the reverse of how 0x00RRGGBB reads: 0xFF8000 becomes the
      // bytes 00, 80, FF, 0.
      const win::RGBQUAD q{uint8_t(colors[i]), uint8_t(colors[i] >> 8), uint8_t(colors[i] >> 16), 0};
      std::memcpy(after + i * 4, &q, 4);
    }
  }
}

}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() { win::GivePixelBytesBack(FPixels); }

// The canvas goes first, because its memory DC has the bitmap selected and GDI doesn't delete a
// bitmap that is still selected into a DC. The mask and palette are never selected by this code
// and can follow in any order.
void TBitmap::Destruct() {
  if (FCanvas) {
    FCanvas->FreeContext();
    rtl::FreeAndNil(FCanvas);
  }
  FreeGdiHandle(false);
  if (FMaskHandle) win::DeleteObject(FMaskHandle);
  FMaskHandle = nullptr;
  if (FPalette) win::DeleteObject(FPalette);
  FPalette = nullptr;
  inherited::Destruct();
}

void TBitmap::FreeContext() {
  if (FCanvas) FCanvas->FreeContext();
}

// The canvas lets go of the section before it is deleted. When the pixels are kept, the vector is
// allocated before the deletion, so a failed allocation leaves the handle and its pixels in place.
// With KeepPixels false the picture is lost, and the caller must supply new pixels or zero the
// size.
void TBitmap::FreeGdiHandle(bool KeepPixels) {
  if (!FHandle) return;
  FreeContext();
  if (KeepPixels) {
    FPixels = Allocate(FStride * size_t(FHeight));
    std::memcpy(FPixels.data(), FDibBits, FPixels.size());
  }
  win::DeleteObject(FHandle);
  FHandle = nullptr;
  FDibBits = nullptr;
}

// The mask is derived from the pixels and the transparent colour, so it is thrown away here and
// made again by MaskHandle. Bytes written through ScanLine don't lead here by themselves;
// SetModified(true) does.
void TBitmap::Changed() {
  if (FMaskHandle) win::DeleteObject(FMaskHandle);
  FMaskHandle = nullptr;
  inherited::Changed();
}

// The one path for size and format changes. Negative sizes count as 0, and the part common to old
// and new size keeps its place at the top left. The allocation comes before any member changes, so
// running out of memory leaves the bitmap as it was.
void TBitmap::Reshape(Integer NewWidth, Integer NewHeight, TPixelFormat NewFormat) {
  NewWidth = std::max(NewWidth, 0);
  NewHeight = std::max(NewHeight, 0);
  if (NewWidth == FWidth && NewHeight == FHeight && NewFormat == FPixelFormat) return;
  // The limit is 2^28 pixels, whatever the format: 16384 x 16384 is just accepted.
  if (size_t(NewWidth) * size_t(NewHeight) > (size_t(1) << 28)) throw rtl::EOutOfMemory("Out of memory");
  const size_t stride = StrideOf(NewWidth, NewFormat);
  std::vector<uint8_t> pixels = Allocate(stride * size_t(NewHeight));
  std::vector<uint32_t> colors = FColors;
  // The colour table survives a change of size but not a change of format; the conversion below
  // matches colours against this new default table.
  if (NewFormat != FPixelFormat) colors = Indexed(NewFormat) ? DefaultColors(NewFormat) : std::vector<uint32_t>{};
  const Integer oldBits = PixelFormatBits(FPixelFormat), newBits = PixelFormatBits(NewFormat);
  const Integer w = std::min(FWidth, NewWidth), h = std::min(FHeight, NewHeight);
  const uint8_t* old = Bits();
  if (old && w > 0 && h > 0) {
    // Equal depth alone isn't enough: pf15bit and pf16bit both take 16 bits but place their
    // channels differently, so they go through ReadPixel and WritePixel. Indexed formats are
    // copied only when the format stays the same.
    const bool bytewise = (NewFormat == FPixelFormat) || (oldBits == newBits && !Indexed(NewFormat) &&
                                                          FPixelFormat != pf15bit && NewFormat != pf15bit &&
                                                          FPixelFormat != pf16bit && NewFormat != pf16bit);
    for (Integer y = 0; y < h; ++y) {
      const uint8_t* s = old + size_t(y) * FStride;
      uint8_t* d = pixels.data() + size_t(y) * stride;
      if (bytewise) {
        // Rounded up to whole bytes, so a partly used last byte comes along: 10 pixels of 1 bit
        // are (10 + 7) / 8 = 2 bytes.
        std::memcpy(d, s, (size_t(w) * size_t(newBits) + 7) / 8);
      } else if (oldBits == 24 && newBits == 32) {
        for (Integer x = 0; x < w; ++x) std::memcpy(d + x * 4, s + x * 3, 3);
      } else if (oldBits == 32 && newBits == 24) {
        for (Integer x = 0; x < w; ++x) std::memcpy(d + x * 3, s + x * 4, 3);
      } else {
        for (Integer x = 0; x < w; ++x) WritePixel(d, x, NewFormat, colors, ReadPixel(s, x, FPixelFormat, FColors));
      }
    }
  }
  // A canvas taken while the bitmap had no pixels holds a DC without it.
  FreeContext();
  // Only now may the old storage go, since old pointed into the section while the rows were
  // copied.
  FreeGdiHandle(false);
  FPixels.swap(pixels);
  win::GivePixelBytesBack(pixels);
  FColors.swap(colors);
  if (FPalette) win::DeleteObject(FPalette);
  FPalette = nullptr;
  FWidth = NewWidth;
  FHeight = NewHeight;
  FPixelFormat = NewFormat;
  FStride = stride;
  Changed();
}

void TBitmap::SetWidth(Integer Value) { Reshape(Value, FHeight, FPixelFormat); }
void TBitmap::SetHeight(Integer Value) { Reshape(FWidth, Value, FPixelFormat); }
void TBitmap::SetSize(Integer AWidth, Integer AHeight) { Reshape(AWidth, AHeight, FPixelFormat); }
void TBitmap::SetPixelFormat(TPixelFormat Value) { Reshape(FWidth, FHeight, Value); }

bool TBitmap::Monochrome() const {
  return FPixelFormat == pf1bit && FColors.size() == 2 && FColors[0] == 0 && FColors[1] == 0xFFFFFF;
}

// A pf1bit bitmap keeps its bits and only has its two colours replaced, so index 1 turns white
// whatever it was before. Other formats are converted, each pixel going to the nearer of black and
// white.
void TBitmap::SetMonochrome(bool Value) {
  if (Value == Monochrome()) return;
  if (Value) {
    if (FPixelFormat == pf1bit) {
      SetColors({0x000000, 0xFFFFFF});
    } else {
      SetPixelFormat(pf1bit);
    }
  } else {
    SetPixelFormat(pfDevice);
  }
}

// Changes what the indexes mean, not the indexes: the pixels stay and the picture is recoloured.
// Direct formats ignore the call, and a table too long for the format is cut, for example 20
// entries to 16 in pf4bit.
void TBitmap::SetColors(const std::vector<uint32_t>& Value) {
  if (!Indexed(FPixelFormat)) return;
  FColors = Value;
  FColors.resize(std::min<size_t>(FColors.size(), size_t(1) << PixelFormatBits(FPixelFormat)));
  if (FHandle) {
    // The DIB section keeps its colour table: make it again.
    FreeGdiHandle(true);
  }
  if (FPalette) win::DeleteObject(FPalette);
  FPalette = nullptr;
  Changed();
}

// Made once and cached; the places that replace the colour table delete it, so a handle obtained
// earlier doesn't outlive such a change. The entries are in red, green, blue order.
win::HPALETTE TBitmap::Palette() {
  if (!FPalette && Indexed(FPixelFormat) && !FColors.empty()) {
    std::vector<uint8_t> buf(sizeof(win::LOGPALETTE) + FColors.size() * sizeof(win::PALETTEENTRY));
    auto* lp = reinterpret_cast<win::LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = win::WORD(FColors.size());
    for (size_t i = 0; i < FColors.size(); ++i)
      lp->palPalEntry[i] = {uint8_t(FColors[i] >> 16), uint8_t(FColors[i] >> 8), uint8_t(FColors[i]), 0};
    FPalette = win::CreatePalette(lp);
  }
  return FPalette;
}

// The bitmap takes Value over: its entries are copied and the handle is deleted, so the caller
// must not use it afterwards. A null handle changes nothing.
void TBitmap::SetPalette(win::HPALETTE Value) {
  if (!Value) return;
  win::PALETTEENTRY entries[256];
  const win::UINT n = win::GetPaletteEntries(Value, 0, 256, entries);
  std::vector<uint32_t> colors;
  for (win::UINT i = 0; i < n; ++i)
    colors.push_back(uint32_t(entries[i].peRed) << 16 | uint32_t(entries[i].peGreen) << 8 | entries[i].peBlue);
  // SetColors ignores direct formats, so an indexed one is chosen first, the smallest that holds
  // the entries: 2 fit pf1bit, 16 fit pf4bit, 17 need pf8bit.
  if (!Indexed(FPixelFormat)) SetPixelFormat(n <= 2 ? pf1bit : n <= 16 ? pf4bit : pf8bit);
  SetColors(colors);
  win::DeleteObject(Value);
}

uint8_t* TBitmap::ScanLine(Integer Row) {
  return const_cast<uint8_t*>(static_cast<const TBitmap*>(this)->ScanLine(Row));
}

const uint8_t* TBitmap::ScanLine(Integer Row) const {
  if (Row < 0 || Row >= FHeight || FWidth == 0) throw EInvalidGraphicOperation("Scan line index out of range");
  // The pointer lasts only as long as the current storage. Making or freeing the GDI handle,
  // resizing or changing the format moves the pixels, so fetch it again after any of these.
  return Bits() + size_t(Row) * FStride;
}

uint32_t TBitmap::PixelRGB(Integer X, Integer Y) const {
  if (X < 0 || X >= FWidth) throw EInvalidGraphicOperation("Scan line index out of range");
  return ReadPixel(ScanLine(Y), X, FPixelFormat, FColors);
}

win::HBITMAP TBitmap::Handle() {
  // A bitmap is selected into one DC at a time: whoever asks for the handle
  // may select it, so the canvas lets go of it (and takes it again when it
  // next draws).
  FreeContext();
  return HandleNeeded();
}

// Used by the bitmap's canvas, which needs the section without the release that Handle performs. A
// bitmap without area has no section, and the result is then null.
win::HBITMAP TBitmap::HandleNeeded() {
  if (!FHandle && FWidth > 0 && FHeight > 0) {
    TDibHeader h;
    MakeDibHeader(h, FWidth, FHeight, FPixelFormat, FColors);
    void* bits = nullptr;
    // The section takes the pixels over: a large bitmap is never held twice.
    win::HBITMAP dib = win::CreateDIBSectionOver(h.Info(), FPixels, &bits);
    if (!dib) {
      // The fallback when the section can't be made over the existing bytes: an ordinary section
      // with the pixels copied in, which needs memory for both for a moment.
      dib = win::CreateDIBSection(nullptr, h.Info(), win::DIB_RGB_COLORS, &bits, nullptr, 0);
      if (!dib || !bits) throw rtl::EOutOfMemory("Out of system resources");
      std::memcpy(bits, FPixels.data(), std::min(FPixels.size(), FStride * size_t(FHeight)));
    }
    FHandle = dib;
    FDibBits = static_cast<uint8_t*>(bits);
    win::GivePixelBytesBack(FPixels);
  }
  return FHandle;
}

void TBitmap::SetHandle(win::HBITMAP Value) {
  // Without this test the bitmap would delete its own section and then try to read from it.
  if (Value == FHandle) return;
  if (!Value) {
    FreeGdiHandle(false);
    Reshape(0, 0, FPixelFormat);
    return;
  }
  win::BITMAP bm;
  // Checked before anything is given up: if Value isn't a bitmap, this one stays unchanged and
  // Value remains the caller's.
  if (win::GetObject(Value, sizeof bm, &bm) == 0) throw EInvalidGraphic("Bitmap image is not valid");
  // Depths other than 1 and 24 become pfDevice, and GetDIBits converts them to 32 bits; an 8-bit
  // bitmap thus loses its indexes but keeps its colours.
  const TPixelFormat format = bm.bmBitsPixel == 1 ? pf1bit : bm.bmBitsPixel == 24 ? pf24bit : pfDevice;
  FreeGdiHandle(false);
  win::GivePixelBytesBack(FPixels);
  // The size is zero while the new pixels are allocated, so a failure there leaves an empty
  // bitmap, not a size without pixels behind it.
  FWidth = FHeight = 0;
  FPixelFormat = format;
  FColors = DefaultColors(format);
  FStride = StrideOf(bm.bmWidth, format);
  FPixels = Allocate(FStride * size_t(bm.bmHeight));
  FWidth = bm.bmWidth;
  FHeight = bm.bmHeight;
  TDibHeader h;
  MakeDibHeader(h, FWidth, FHeight, format, FColors);
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  win::GetDIBits(dc, Value, 0, win::UINT(FHeight), FPixels.data(), h.Info(), win::DIB_RGB_COLORS);
  win::DeleteDC(dc);
  win::DeleteObject(Value);
  if (FPalette) win::DeleteObject(FPalette);
  FPalette = nullptr;
  Changed();
}

// Makes the section if there is none, then parts with it. The copy is finished before FHandle is
// cleared, so a failed allocation leaves the bitmap still owning the handle. An empty bitmap gives
// null.
win::HBITMAP TBitmap::ReleaseHandle() {
  Handle();
  win::HBITMAP h = FHandle;
  if (!h) return nullptr;
  FreeContext();
  FPixels = Allocate(FStride * size_t(FHeight));
  std::memcpy(FPixels.data(), FDibBits, FPixels.size());
  FHandle = nullptr;
  FDibBits = nullptr;
  return h;
}

void TBitmap::Dormant() { FreeGdiHandle(true); }

win::HBITMAP TBitmap::MaskHandle() {
  if (!FMaskHandle && !Empty()) {
    const uint32_t key = uint32_t(ColorToRGB(TransparentColor() & 0xFFFFFF));
    // A COLORREF has red in the low byte while ReadPixel has it in the high one, so the outer
    // bytes are swapped: red 0x0000FF becomes 0xFF0000.
    const uint32_t keyRgb = (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF);
    // CreateBitmap expects rows padded to 2 bytes, not to the 4 of a DIB: 10 pixels take 2 bytes
    // here, where StrideOf would give 4.
    const size_t stride = (size_t(FWidth) + 15) / 16 * 2;
    std::vector<uint8_t> bits(stride * size_t(FHeight), 0);
    for (Integer y = 0; y < FHeight; ++y) {
      const uint8_t* row = ScanLine(y);
      for (Integer x = 0; x < FWidth; ++x)
        if (ReadPixel(row, x, FPixelFormat, FColors) == keyRgb) bits[size_t(y) * stride + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    FMaskHandle = win::CreateBitmap(FWidth, FHeight, 1, 1, bits.data());
  }
  return FMaskHandle;
}

TBitmapCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = rtl::Create<TBitmapCanvas>(this);
  return FCanvas;
}

// An empty bitmap has no corner pixel and answers clDefault, and a monochrome one answers white
// without looking at its pixels. Otherwise the bytes are swapped into TColor order: a corner of
// 0xFF8000 gives 0x020080FF. Callers mask off the top byte before comparing.
TColor TBitmap::TransparentColor() const {
  if (FTransparentColor == clDefault) {
    if (Empty()) return clDefault;
    if (Monochrome()) return clWhite | 0x02000000;
    const uint32_t rgb = PixelRGB(0, FHeight - 1);
    return TColor(((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)) | 0x02000000);
  }
  return TColor(ColorToRGB(FTransparentColor) | 0x02000000);
}

// Keeps mode and colour in step: clDefault goes with tmAuto, any other colour with tmFixed.
// Transparent is a separate switch and isn't touched.
void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  if (Value == clDefault) FTransparentMode = tmAuto;
  else FTransparentMode = tmFixed;
  FTransparentColor = Value;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Choosing tmFixed freezes the colour in force at this moment, so later changes to the
  // bottom-left pixel no longer affect it. SetTransparentColor sets the mode itself.
  if (Value == tmAuto) SetTransparentColor(clDefault);
  else SetTransparentColor(TransparentColor() & 0xFFFFFF);
}

void TBitmap::Assign(rtl::TPersistent* Source) {
  if (!Source || Source->Is<TBitmap>()) {
    auto* src = static_cast<TBitmap*>(Source);
    // Assigning a bitmap to itself must stop here, before its own pixels are freed.
    if (src == this) return;
    FreeContext();
    FreeGdiHandle(false);
    if (FPalette) win::DeleteObject(FPalette);
    FPalette = nullptr;
    if (src) {
      const size_t bytes = src->FStride * size_t(src->FHeight);
      std::vector<uint8_t> copy = Allocate(bytes);
      // Copies from whichever storage the source uses, leaving its handle and canvas alone. The
      // two bitmaps share nothing afterwards.
      if (bytes) std::memcpy(copy.data(), src->Bits(), bytes);
      FPixels.swap(copy);
      win::GivePixelBytesBack(copy);
      FWidth = src->FWidth;
      FHeight = src->FHeight;
      FPixelFormat = src->FPixelFormat;
      FStride = src->FStride;
      FColors = src->FColors;
      FTransparentColor = src->FTransparentColor;
      FTransparentMode = src->FTransparentMode;
      inherited::SetTransparent(src->Transparent());
    } else {
      win::GivePixelBytesBack(FPixels);
      // A null source empties the bitmap but keeps its pixel format, colour table and transparency
      // settings.
      FWidth = FHeight = 0;
      FStride = 0;
    }
    Changed();
    return;
  }
  if (Source->Is<TGraphic>()) {
    auto* g = static_cast<TGraphic*>(Source);
    FreeGdiHandle(false);
    win::GivePixelBytesBack(FPixels);
    // With the size at zero, Reshape starts from blank pixels and doesn't convert the old picture.
    FWidth = FHeight = 0;
    FStride = 0;
    Reshape(g->Width(), g->Height(), pfDevice);
    if (!Empty()) {
      // The new pixels are all zero, which is black. White is laid down first so that the parts a
      // graphic such as an icon leaves undrawn don't show as black.
      Canvas()->Brush()->SetColor(clWhite);
      Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
      Canvas()->Draw(0, 0, g);
    }
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  if (Empty()) return;
  win::HDC dst = ACanvas->Handle();
  // Goes through the canvas, not Handle, so the memory DC stays ready for the next drawing. The
  // first call makes both the section and the DC.
  win::HDC src = Canvas()->Handle();
  if (Transparent()) {
    const win::COLORREF key = ColorToRGB(TransparentColor() & 0xFFFFFF);
    // The key must be a plain colour, hence the mask. CopyMode applies only to the opaque branch.
    win::TransparentBlt(dst, R.left, R.top, R.right - R.left, R.bottom - R.top, src, 0, 0, FWidth, FHeight, key);
  } else {
    win::StretchBlt(dst, R.left, R.top, R.right - R.left, R.bottom - R.top, src, 0, 0, FWidth, FHeight,
                    win::DWORD(ACanvas->CopyMode()));
  }
}

// ---------------------------------------------------------------- BMP files

void TBitmap::LoadDib(const uint8_t* Data, size_t Size, size_t PixelOffset) {
  if (Size < 12) InvalidBitmap();
  const uint32_t hs = Le32(Data);
  Integer w, h;
  unsigned bpp;
  uint32_t compression = win::BI_RGB, clrUsed = 0;
  size_t entry = 4;
  // The 12-byte header is the oldest form: 16-bit sizes and colour entries of 3 bytes, not 4.
  if (hs == 12) {
    w = Le16(Data + 4);
    h = int16_t(Le16(Data + 6));
    bpp = Le16(Data + 10);
    entry = 3;
  } else {
    if (hs < 40 || hs > Size) InvalidBitmap();
    w = Integer(Le32(Data + 4));
    h = Integer(Le32(Data + 8));
    bpp = Le16(Data + 14);
    compression = Le32(Data + 16);
    clrUsed = Le32(Data + 32);
  }
  // The smallest Integer is refused because it can't be negated for the top-down case below.
  if (w <= 0 || h == 0 || h == Integer(0x80000000u)) InvalidBitmap();
  const bool topDown = h < 0;
  if (topDown) h = -h;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) InvalidBitmap();
  if (compression != win::BI_RGB && !(compression == win::BI_BITFIELDS && (bpp == 16 || bpp == 32)))
    InvalidBitmap();
  if (size_t(w) * size_t(h) > (size_t(1) << 28)) InvalidBitmap();
  size_t pos = hs;
  uint32_t masks[3] = {0, 0, 0};
  if (compression == win::BI_BITFIELDS) {
    // The masks lie at offset 40 in both cases. Only with a header shorter than 52 bytes do they
    // come after it, and then they push the colour table or pixels 12 bytes further.
    const uint8_t* m = Data + 40;
    if (hs < 52) {
      if (pos + 12 > Size) InvalidBitmap();
      pos += 12;
    }
    masks[0] = Le32(m), masks[1] = Le32(m + 4), masks[2] = Le32(m + 8);
  } else if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  std::vector<uint32_t> colors;
  if (bpp <= 8) {
    // A count of 0 means a full table, and larger claims are cut: 300 entries for 8 bits become
    // 256.
    size_t n = clrUsed ? std::min<size_t>(clrUsed, size_t(1) << bpp) : size_t(1) << bpp;
    if (pos + n * entry > Size) InvalidBitmap();
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* q = Data + pos + i * entry;
      colors.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
    pos += n * entry;
  }
  if (PixelOffset) pos = PixelOffset;
  const size_t srcStride = (size_t(w) * bpp + 31) / 32 * 4;
  // The order matters: once pos is known not to pass Size, the subtraction can't wrap round to a
  // huge number.
  if (pos > Size || srcStride * size_t(h) > Size - pos) InvalidBitmap();

  TPixelFormat format;
  bool convert = false;
  switch (bpp) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 16:
      if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x1F) format = pf15bit;
      else if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x1F) format = pf16bit;
      else format = pf24bit, convert = true;
      break;
    case 24: format = pf24bit; break;
    default:
      format = pf32bit;
      convert = !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
      break;
  }
  const size_t stride = StrideOf(w, format);
  std::vector<uint8_t> pixels = Allocate(stride * size_t(h));
  // Shifts the field down to bit 0 and scales it to 0..255, cutting the fraction: mask 0x7C00
  // gives a shift of 10 and a maximum of 31, so a field of 16 becomes 131. The test for a zero
  // mask also keeps the search for its lowest bit from running on without end.
  auto channel = [](uint32_t v, uint32_t mask) -> uint32_t {
    if (!mask) return 0;
    int s = 0;
    while (!((mask >> s) & 1)) ++s;
    const uint32_t max = mask >> s;
    return ((v & mask) >> s) * 255 / max;
  };
  for (Integer y = 0; y < h; ++y) {
    // Bottom-up files store the last row first: with h = 3, row 0 is read from stored row 2.
    const uint8_t* s = Data + pos + size_t(topDown ? y : h - 1 - y) * srcStride;
    uint8_t* d = pixels.data() + size_t(y) * stride;
    if (!convert) {
      std::memcpy(d, s, std::min(stride, srcStride));
      continue;
    }
    for (Integer x = 0; x < w; ++x) {
      const uint32_t v = bpp == 16 ? Le16(s + x * 2) : Le32(s + x * 4);
      const uint32_t rgb = channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
      WritePixel(d, x, format, colors, rgb);
    }
  }
  FreeGdiHandle(false);
  if (FPalette) win::DeleteObject(FPalette);
  FPalette = nullptr;
  FPixels.swap(pixels);
  win::GivePixelBytesBack(pixels);
  FColors.swap(colors);
  FWidth = w;
  FHeight = h;
  FPixelFormat = format;
  FStride = stride;
  Changed();
}

void TBitmap::LoadFromStream(rtl::TStream* Stream) {
  uint8_t fh[14];
  if (Stream->Read(fh, 14) != 14 || fh[0] != 'B' || fh[1] != 'M') InvalidBitmap();
  const uint32_t fileSize = Le32(fh + 2), offBits = Le32(fh + 10);
  const rtl::Int64 left = Stream->Size() - Stream->Position();
  rtl::Int64 want = left;
  // The size in the file header is believed only if it covers the smallest DIB header and fits the
  // stream. Then just that much is read and whatever follows the bitmap stays in the stream;
  // otherwise everything left is taken.
  if (fileSize >= 14 + 12 && rtl::Int64(fileSize) - 14 <= left) want = rtl::Int64(fileSize) - 14;
  if (want <= 0) InvalidBitmap();
  std::vector<uint8_t> data(static_cast<size_t>(want));
  Stream->ReadBuffer(data.data(), rtl::NativeInt(want));
  // The file counts from its own start, LoadDib from behind the 14-byte file header: 54 becomes
  // 40.
  const size_t pixelOffset = offBits > 14 ? offBits - 14 : 0;
  LoadDib(data.data(), data.size(), pixelOffset);
}

void TBitmap::SaveToStream(rtl::TStream* Stream) {
  const TPixelFormat f = FPixelFormat == pfDevice || FPixelFormat == pfCustom ? pf32bit : FPixelFormat;
  const Integer bits = PixelFormatBits(f);
  const size_t colors = Indexed(f) ? FColors.size() : 0;
  const size_t extra = f == pf16bit ? 12 : colors * 4;
  const size_t image = FStride * size_t(FHeight);
  // 54 for pf24bit, 66 for pf16bit with its masks, 1078 for pf8bit with 256 colours.
  const uint32_t off = uint32_t(14 + 40 + extra);
  std::string out;
  out.reserve(off + image);
  out += "BM";
  Put32(out, uint32_t(off + image));
  Put32(out, 0);
  Put32(out, off);
  Put32(out, 40);
  Put32(out, uint32_t(FWidth));
  Put32(out, uint32_t(FHeight));
  Put16(out, 1);
  Put16(out, uint16_t(bits));
  Put32(out, f == pf16bit ? win::BI_BITFIELDS : win::BI_RGB);
  Put32(out, uint32_t(image));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, uint32_t(colors));
  Put32(out, 0);
  if (f == pf16bit) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (size_t i = 0; i < colors; ++i) {
    out += char(FColors[i]);
    out += char(FColors[i] >> 8);
    out += char(FColors[i] >> 16);
    out += char(0);
  }
  // The height was written as positive, so the bottom row goes first. Rows are already padded to 4
  // bytes as BMP requires and are appended unchanged.
  for (Integer y = FHeight - 1; y >= 0; --y) out.append(reinterpret_cast<const char*>(ScanLine(y)), FStride);
  Stream->WriteBuffer(out.data(), rtl::NativeInt(out.size()));
}

void TBitmap::LoadFromResourceName(win::HINSTANCE Instance, const std::string& ResName) {
  win::HRSRC res = win::FindResourceA(Instance, ResName.c_str(), win::RT_BITMAP);
  if (!res) throw rtl::EResNotFound("Resource " + ResName + " not found");
  win::HGLOBAL data = win::LoadResource(Instance, res);
  LoadDib(static_cast<const uint8_t*>(win::LockResource(data)), win::SizeofResource(Instance, res), 0);
}

void TBitmap::LoadFromResourceID(win::HINSTANCE Instance, Integer ResID) {
  // Only the low 16 bits of ResID name the resource.
  win::HRSRC res = win::FindResourceA(Instance, win::MAKEINTRESOURCE(win::WORD(ResID)), win::RT_BITMAP);
  if (!res) throw rtl::EResNotFound("Resource " + std::to_string(ResID) + " not found");
  win::HGLOBAL data = win::LoadResource(Instance, res);
  LoadDib(static_cast<const uint8_t*>(win::LockResource(data)), win::SizeofResource(Instance, res), 0);
}

void TBitmap::ReadData(rtl::TStream* Stream) {
  uint8_t len[4];
  Stream->ReadBuffer(len, 4);
  const uint32_t size = Le32(len);
  if (size == 0) {
    Assign(nullptr);
    return;
  }
  // The length comes from the stream, so it is compared with what is left before anything is
  // buffered. The private copy also keeps the loader from reading into the data that follows, and
  // leaves Stream just behind this picture.
  if (rtl::Int64(size) > Stream->Size() - Stream->Position()) InvalidBitmap();
  auto part = rtl::CreateOwned<rtl::TMemoryStream>();
  part->CopyFrom(Stream, size);
  part->SetPosition(0);
  // Form data is a bitmap file whatever the picture class reads from
  // files (a PNG class stores bitmap data under its name).
  TBitmap::LoadFromStream(part.get());
}

void TBitmap::WriteData(rtl::TStream* Stream) {
  // Collected in memory first, because the length must precede the data. An empty bitmap writes
  // length 0 and nothing more, which ReadData turns back into an empty one.
  auto part = rtl::CreateOwned<rtl::TMemoryStream>();
  if (!Empty()) SaveToStream(part.get());
  std::string len;
  Put32(len, uint32_t(part->Size()));
  Stream->WriteBuffer(len.data(), 4);
  if (part->Size()) Stream->WriteBuffer(part->Memory(), rtl::NativeInt(part->Size()));
}

// ------------------------------------------------------------ TBitmapCanvas

void TBitmapCanvas::CreateHandle() {
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  if (FBitmap) {
    win::HBITMAP h = FBitmap->HandleNeeded();
    // The bitmap that came with the DC is remembered so that FreeContext can put it back. Without
    // pixels there is nothing to select, and the DC keeps its own.
    if (h) FOldBitmap = static_cast<win::HBITMAP>(win::SelectObject(dc, h));
  }
  SetHandle(dc);
}

void TBitmapCanvas::FreeContext() {
  if (!HandleAllocated()) return;
  Lock();
  win::HDC dc = Handle();
  // The canvas forgets the DC before it is taken apart, so it can't draw on a deleted one.
  // Selecting the old bitmap back then frees the section for deletion or for another DC.
  SetHandle(nullptr);
  if (FOldBitmap) win::SelectObject(dc, FOldBitmap);
  FOldBitmap = nullptr;
  win::DeleteDC(dc);
  Unlock();
}

void TBitmapCanvas::Destruct() {
  FreeContext();
  inherited::Destruct();
}

}  // namespace gui
