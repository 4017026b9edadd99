// The BMP codec: Windows and OS/2 bitmaps of 1, 4, 8, 16, 24 and 32 bits a
// pixel, uncompressed, run-length encoded or with bit-field masks; saved as
// Windows bitmaps in the library's own formats, 8-bit images run-length
// encoded by default.
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class TBitmapFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TBitmapFileFormat, TImageFileFormat)
 public:
  explicit TBitmapFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  // Option 12: 8-bit images are saved run-length encoded when not 0.
  Integer UseRLE() const { return FUseRLE; }
  void SetUseRLE(Integer Value) { FUseRLE = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;

  Integer FUseRLE = 1;
};

// Unit start-up: registers the format (the first of all).
void InitializeImagingBitmap();
void FinalizeImagingBitmap();

}  // namespace imaging
