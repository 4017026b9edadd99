// The GIF codec: GIF87a and GIF89a files with all their frames, composed
// into full animation images on request, with the frame delays and the loop
// count as metadata; saved as GIF89a with one local colour table a frame.
// It has its own LZW decoder and encoder.
#pragma once

#include <string>
#include <vector>

#include "imaging/Imaging.h"

namespace imaging {

class TGIFFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TGIFFileFormat, TImageFileFormat)
 public:
  explicit TGIFFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  // Frames are composed into screen-size A8R8G8B8 images when set; else each
  // frame keeps its own size and Index8.
  Integer LoadAnimated() const { return FLoadAnimated; }
  void SetLoadAnimated(Integer Value) { FLoadAnimated = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;

  Integer FLoadAnimated = 1;
};

// The LZW coding of GIF image data, for the codec and its tests.
namespace gif {

// The row after Row in interlaced order; Pass (0..3) moves on with it.
Integer NextInterlacedRow(Integer Row, Integer Height, Integer& Pass);
// Decodes a code-size byte followed by data sub-blocks into Width x Height
// one-byte pixels. Raises EImagingError for a bad code size, a code past the
// next free one or an over-long chain; data that ends early ends the frame.
void DecodeGifLzw(const Byte* Data, size_t Size, Byte* Pixels, Boolean Interlaced, Integer Width,
                  Integer Height);
// The code-size byte, the sub-blocks and their terminator for Width x
// Height one-byte pixels of BitsPerPixel significant bits.
std::vector<Byte> EncodeGifLzw(const Byte* Pixels, Boolean Interlaced, Integer BitsPerPixel,
                               Integer Height, Integer Width);

}  // namespace gif

// Unit start-up: registers the format (after the network graphics).
void InitializeImagingGif();
void FinalizeImagingGif();

}  // namespace imaging
