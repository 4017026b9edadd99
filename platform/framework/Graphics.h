// The framework's graphics classes: the picture base TGraphic and the
// device-independent bitmap TBitmap with its pixel formats and scan-line
// access. Canvases, handles and palettes come with the window layer.
#pragma once

#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"

namespace gui {

using rtl::Integer;

class EInvalidGraphic : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EInvalidGraphic"; }
};
class EInvalidGraphicOperation : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EInvalidGraphicOperation"; }
};

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// Bits a pixel of the format takes in memory (pfDevice is the 32-bit
// display's format, pfCustom counts as 32).
Integer PixelFormatBits(TPixelFormat Format) noexcept;

class TGraphic : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TGraphic, rtl::TPersistent)
 public:
  Integer Width() const { return GetWidth(); }
  Integer Height() const { return GetHeight(); }
  bool Empty() const { return GetEmpty(); }
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

 protected:
  virtual Integer GetWidth() const = 0;
  virtual Integer GetHeight() const = 0;
  virtual bool GetEmpty() const = 0;
  // Called whenever the picture changes.
  virtual void Changed() { FModified = true; }

 private:
  bool FModified = false;
};

// Pixels are kept top-down, each row padded to a multiple of 4 bytes, in the
// layout of a Windows DIB: pf24bit rows are B, G, R per pixel, pf32bit
// B, G, R, A. A new or enlarged bitmap is all zeros.
class TBitmap : public TGraphic {
  RTL_DECLARE_CLASS(TBitmap, TGraphic)
 public:
  TBitmap() = default;

  void Assign(rtl::TPersistent* Source) override;

  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  void SetSize(Integer AWidth, Integer AHeight);

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Keeps the picture between pf24bit and pf32bit (alpha 0 when widened);
  // any other change of format starts from zeros.
  void SetPixelFormat(TPixelFormat Value);

  // The first byte of a row, 0 being the top one. Raises
  // EInvalidGraphicOperation "Scan line index out of range" otherwise.
  uint8_t* ScanLine(Integer Row);
  const uint8_t* ScanLine(Integer Row) const;
  // Bytes from one row to the next.
  size_t RowStride() const noexcept { return FStride; }

 protected:
  Integer GetWidth() const override { return FWidth; }
  Integer GetHeight() const override { return FHeight; }
  bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }

 private:
  void Reshape(Integer NewWidth, Integer NewHeight, TPixelFormat NewFormat);

  Integer FWidth = 0;
  Integer FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  size_t FStride = 0;
  std::vector<uint8_t> FPixels;
};

}  // namespace gui
