#include "platform/framework/Graphics.h"

#include <algorithm>
#include <cstring>
#include <new>

RTL_IMPLEMENT_CLASS(gui::TGraphic)
RTL_IMPLEMENT_CLASS(gui::TBitmap)

namespace gui {

Integer PixelFormatBits(TPixelFormat Format) noexcept {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

namespace {

size_t StrideOf(Integer width, TPixelFormat format) {
  return (size_t(width) * size_t(PixelFormatBits(format)) + 31) / 32 * 4;
}

// Copies the overlapping rows from one layout into another, converting
// between 24 and 32 bits a pixel where the formats differ.
void CopyPixels(const uint8_t* src, size_t srcStride, Integer srcBits, uint8_t* dst,
                size_t dstStride, Integer dstBits, Integer width, Integer rows) {
  for (Integer y = 0; y < rows; ++y) {
    const uint8_t* s = src + size_t(y) * srcStride;
    uint8_t* d = dst + size_t(y) * dstStride;
    if (srcBits == dstBits) {
      std::memcpy(d, s, (size_t(width) * size_t(srcBits) + 7) / 8);
    } else if (srcBits == 24) {
      for (Integer x = 0; x < width; ++x, s += 3, d += 4) std::memcpy(d, s, 3);
    } else {
      for (Integer x = 0; x < width; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
  }
}

}  // namespace

void TBitmap::Reshape(Integer NewWidth, Integer NewHeight, TPixelFormat NewFormat) {
  NewWidth = std::max(NewWidth, 0);
  NewHeight = std::max(NewHeight, 0);
  if (NewWidth == FWidth && NewHeight == FHeight && NewFormat == FPixelFormat) return;
  const size_t stride = StrideOf(NewWidth, NewFormat);
  std::vector<uint8_t> pixels;
  try {
    pixels.assign(stride * size_t(NewHeight), 0);
  } catch (const std::bad_alloc&) {
    throw rtl::EOutOfMemory("Out of memory");
  }
  const Integer oldBits = PixelFormatBits(FPixelFormat), newBits = PixelFormatBits(NewFormat);
  const bool keeps = oldBits == newBits || ((oldBits == 24 || oldBits == 32) &&
                                            (newBits == 24 || newBits == 32));
  if (keeps && !FPixels.empty())
    CopyPixels(FPixels.data(), FStride, oldBits, pixels.data(), stride, newBits,
               std::min(FWidth, NewWidth), std::min(FHeight, NewHeight));
  FPixels.swap(pixels);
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

uint8_t* TBitmap::ScanLine(Integer Row) {
  return const_cast<uint8_t*>(static_cast<const TBitmap*>(this)->ScanLine(Row));
}

const uint8_t* TBitmap::ScanLine(Integer Row) const {
  if (Row < 0 || Row >= FHeight || FPixels.empty())
    throw EInvalidGraphicOperation("Scan line index out of range");
  return FPixels.data() + size_t(Row) * FStride;
}

void TBitmap::Assign(rtl::TPersistent* Source) {
  if (Source && Source->Is<TBitmap>()) {
    const auto* src = static_cast<const TBitmap*>(Source);
    if (src == this) return;
    FPixels = src->FPixels;
    FWidth = src->FWidth;
    FHeight = src->FHeight;
    FPixelFormat = src->FPixelFormat;
    FStride = src->FStride;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

}  // namespace gui
