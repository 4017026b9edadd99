// The JPEG codec: baseline and progressive JPEG/JFIF files through libjpeg,
// loaded as Gray8, R8G8B8 or (CMYK files) A8R8G8B8, saved from Gray8 and
// R8G8B8 with a quality and a progressive option.
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class TJpegFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TJpegFileFormat, TImageFileFormat)
 public:
  explicit TJpegFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  // The table reads and writes go through (the calling thread's JPEG
  // table); ReadImages and WriteImages bind the current one first. A codec
  // that embeds JPEG data binds a table of its own instead.
  virtual void BindJpegIO(const TIOCallbacks& IO);
  // Called with the size the stream's header announces, before anything
  // of that size is allocated; raise to refuse the stream. Accepts any.
  virtual void CheckStreamSize(Cardinal Width, Cardinal Height);

  // Option 10, 1..100 (others save as 90); option 11, progressive when not 0.
  Integer Quality() const { return FQuality; }
  void SetQuality(Integer Value) { FQuality = Value; }
  Integer Progressive() const { return FProgressive; }
  void SetProgressive(Integer Value) { FProgressive = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
  void ValidateOptions() override;

  Integer FQuality = 90;
  Integer FProgressive = 0;
};

// Unit start-up: registers the format (after BMP).
void InitializeImagingJpeg();
void FinalizeImagingJpeg();

}  // namespace imaging
