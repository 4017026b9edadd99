// The framework's JPEG picture class over libjpeg. A bitmap assigned to it is
// compressed when it is saved: libjpeg's defaults (JFIF, YCbCr 4:2:0,
// standard Huffman tables) with jpeg_set_quality(CompressionQuality, TRUE),
// so the file equals what `cjpeg -quality q -baseline` makes of the pixels.
#pragma once

#include <memory>
#include <string>

#include "platform/framework/Graphics.h"

namespace gui {

using TJPEGQualityRange = uint8_t;  // 1..100

class TJPEGImage : public TGraphic {
  RTL_DECLARE_CLASS(TJPEGImage, TGraphic)
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  // Takes a copy of a TBitmap (24 or 32 bits a pixel) or of another
  // TJPEGImage's picture.
  void Assign(rtl::TPersistent* Source) override;

  TJPEGQualityRange CompressionQuality() const { return FQuality; }
  // Values are kept within 1..100.
  void SetCompressionQuality(int Value);

  // Writes the picture as a baseline JPEG file. Raises EFCreateError when
  // the file cannot be created, EInvalidGraphic when the picture is empty
  // and EJPEG when libjpeg fails; a failed save leaves no file behind.
  void SaveToFile(const std::string& FileName);

  // A JPEG picture's size follows its pixels.
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;

 protected:
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  bool GetEmpty() const override;

 private:
  struct TBitmapFree {
    void operator()(TBitmap* b) const { b->Free(); }
  };
  std::unique_ptr<TBitmap, TBitmapFree> FBitmap;
  TJPEGQualityRange FQuality = 90;
};

RTL_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

}  // namespace gui
