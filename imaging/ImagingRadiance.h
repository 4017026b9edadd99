// The Radiance HDR codec: RGBE high-dynamic-range images with flat or
// run-length coded scanlines, held as R32G32B32F.
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class THdrFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(THdrFileFormat, TImageFileFormat)
 public:
  explicit THdrFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
};

// One pixel: three mantissas and a shared exponent, R, G, B, E in the file.
struct TRgbe {
  Byte R, G, B, E;
};

// RGBE to floats and back (mantissa / 256 x 2^(E - 128); the largest
// component gets a mantissa from 128 to 255).
void RgbeToFloat(TRgbe Pixel, Single& R, Single& G, Single& B);
TRgbe FloatToRgbe(Single R, Single G, Single B);

// Unit start-up: registers the format.
void InitializeImagingRadiance();
void FinalizeImagingRadiance();

}  // namespace imaging
