// The PCX codec (loading only): 1-, 2-, 4- and 8-bit indexed images,
// packed or in bit planes, and 24- and 32-bit images in colour planes, raw
// or run-length coded, with the trailing 256-colour palette.
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class TPCXFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TPCXFileFormat, TImageFileFormat)
 public:
  explicit TPCXFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;

 protected:
  void DescribeFormat() override;
};

// Unit start-up: registers the format.
void InitializeImagingPcx();
void FinalizeImagingPcx();

}  // namespace imaging
