// The Targa codec: colour-mapped, true-colour and gray images, raw or
// run-length encoded, bottom-up or top-down; the second version's
// extension area and footer are recognised and skipped. Saved top-down,
// run-length encoded when option 13 is set.
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class TTargaFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TTargaFileFormat, TImageFileFormat)
 public:
  explicit TTargaFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  // Option 13: save run-length encoded when not 0.
  Integer UseRLE() const { return FUseRLE; }
  void SetUseRLE(Integer Value) { FUseRLE = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;

  Integer FUseRLE = 0;
};

// Unit start-up: registers the format.
void InitializeImagingTarga();
void FinalizeImagingTarga();

}  // namespace imaging
