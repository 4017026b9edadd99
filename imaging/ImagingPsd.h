// The Photoshop codecs: the merged image of a PSD or PSB (large document)
// file is read, layers, masks and resources are skipped; saving writes the
// merged image and, on request, the same pixels as one layer. The PSB codec
// is the PSD codec with 64-bit section lengths and 32-bit row lengths.
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class TPSDFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TPSDFileFormat, TImageFileFormat)
 public:
  explicit TPSDFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  // Option 70 (the PSB codec's, which registers later): saves the pixels
  // also as one layer when not 0.
  Integer SaveAsLayer() const { return FSaveAsLayer; }
  void SetSaveAsLayer(Integer Value) { FSaveAsLayer = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;

  Integer FSaveAsLayer = 1;
  Boolean FLarge = false;  // the PSB layout
};

class TPSBFileFormat : public TPSDFileFormat {
  RTL_DECLARE_CLASS(TPSBFileFormat, TPSDFileFormat)
 public:
  explicit TPSBFileFormat(TMetadata* AMetadata = nullptr) : TPSDFileFormat(AMetadata) {}

 protected:
  void DescribeFormat() override;
};

// PackBits run-length coding of one row. Decoding stops when either the
// input or the OutCount bytes of output are used up; the result is the
// number of bytes written.
size_t PackBitsDecode(const Byte* In, size_t InCount, Byte* Out, size_t OutCount);
void PackBitsEncode(const Byte* In, size_t Count, std::vector<Byte>& Out);

void InitializeImagingPsd();
void FinalizeImagingPsd();

}  // namespace imaging
