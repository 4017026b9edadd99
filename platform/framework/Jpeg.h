// The framework's JPEG picture class over libjpeg. A bitmap assigned to it is
// compressed when it is saved: libjpeg's defaults (JFIF, YCbCr 4:2:0,
// standard Huffman tables) with jpeg_set_quality(CompressionQuality, TRUE),
// so the file equals what `cjpeg -quality q -baseline` makes of the pixels.
// A picture loaded from JPEG data keeps that data and saves it unchanged.
#pragma once

#include <string>

#include "platform/framework/Graphics.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"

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
  // The decoded pixels (24 bits) as a bitmap.
  TBitmap* Bitmap() const { return FBitmap.get(); }

  TJPEGQualityRange CompressionQuality() const { return FQuality; }
  // Values are kept within 1..100.
  void SetCompressionQuality(int Value);

  // Writes the picture as a baseline JPEG file. Raises EFCreateError when
  // the file cannot be created, EInvalidGraphic when the picture is empty
  // and EJPEG when libjpeg fails; a failed save leaves no file behind.
  void SaveToFile(const std::string& FileName) override;
  // Decodes JPEG data (baseline or progressive, colour or grey) from the
  // stream's position to its end; raises EJPEG for data libjpeg refuses.
  void LoadFromStream(rtl::TStream* Stream) override;
  // The JPEG data: as loaded, or the pixels compressed.
  void SaveToStream(rtl::TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& R) override;

  // A JPEG picture's size follows its pixels.
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;

 protected:
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  bool GetEmpty() const override;
  void AssignTo(rtl::TPersistent* Dest) override;

 private:
  rtl::TOwnedPtr<TBitmap> FBitmap;
  std::string FData;  // the JPEG data, when known
  TJPEGQualityRange FQuality = 90;
};

RTL_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

// How the bytes of one pixel lie in the rows given to WriteJpegFile.
enum TJpegPixelLayout : uint8_t { jplRGB, jplBGR, jplBGRX };

// The encoder behind TJPEGImage, for callers that hold pixels in rows of
// their own: writes a baseline JPEG file (libjpeg's defaults plus
// jpeg_set_quality(Quality, TRUE)). Row y starts at Pixels + y * Stride;
// rows from AvailableRows on are black. Raises as TJPEGImage::SaveToFile.
void WriteJpegFile(const std::string& FileName, const uint8_t* Pixels, size_t Stride,
                   Integer Width, Integer Height, Integer AvailableRows, TJpegPixelLayout Layout,
                   Integer Quality);
// The same into the file File, open for writing (FileName names it in
// messages). A failure raises as above and leaves the file to the caller,
// who made it and removes it.
void WriteJpegTo(rtl::THandle File, const std::string& FileName, const uint8_t* Pixels, size_t Stride,
                 Integer Width, Integer Height, Integer AvailableRows, TJpegPixelLayout Layout,
                 Integer Quality);

// Registers the JPEG picture class with TPicture (".jpg", ".jpeg").
void InitializeJpeg();
}  // namespace gui
