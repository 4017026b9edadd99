// The JPEG 2000 codec: JP2 files and raw code streams through OpenJPEG,
// which works on whole buffers: the rest of the input is read into memory
// before decoding, and the finished file is written in one piece.
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class TJpeg2000FileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TJpeg2000FileFormat, TImageFileFormat)
 public:
  explicit TJpeg2000FileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  // Option 55: lossy quality 1..100 (others save as 80).
  Integer Quality() const { return FQuality; }
  void SetQuality(Integer Value) { FQuality = Value; }
  // Option 56: save a raw code stream instead of a JP2 file when not 0.
  Integer CodeStreamOnly() const { return FCodeStreamOnly; }
  void SetCodeStreamOnly(Integer Value) { FCodeStreamOnly = Value; }
  // Option 57: save losslessly when not 0.
  Integer LosslessCompression() const { return FLosslessCompression; }
  void SetLosslessCompression(Integer Value) { FLosslessCompression = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
  void ValidateOptions() override;

  Integer FQuality = 80;
  Integer FCodeStreamOnly = 0;
  Integer FLosslessCompression = 0;
};

void InitializeImagingJpeg2000();
void FinalizeImagingJpeg2000();

}  // namespace imaging
