// The TIFF codec: every page of a TIFF file as one image through libtiff,
// over the library's current I/O table. Pages whose samples map onto a data
// format load in it; any other page loads as A8R8G8B8 through libtiff's
// RGBA reader. Saving writes one page per image, one strip a page, and can
// append pages to an existing file.
#pragma once

#include <string>

#include "imaging/Imaging.h"

namespace imaging {

class TTiffFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TTiffFileFormat, TImageFileFormat)
 public:
  explicit TTiffFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;
  // Only an appending save works on the target in place; any other save
  // makes a new file, so a shorter TIFF never keeps an older file's tail.
  TOpenMode SaveOpenMode() const override;

  // Option 65: index into the compression table (0 none, 1 LZW, 2 PackBits,
  // 3 Deflate, 4 JPEG, 5 CCITT Group 4); others save as LZW.
  Integer Compression() const { return FCompression; }
  void SetCompression(Integer Value) { FCompression = Value; }
  // Option 66: the quality of JPEG-compressed pages.
  Integer JpegQuality() const { return FJpegQuality; }
  void SetJpegQuality(Integer Value) { FJpegQuality = Value; }
  // Option 67: saving adds pages to an existing file when not 0.
  Integer AppendMode() const { return FAppendMode; }
  void SetAppendMode(Integer Value) { FAppendMode = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;

  Integer FCompression = 1;
  Integer FJpegQuality = 90;
  Integer FAppendMode = 0;
};

// The last error libtiff reported to the codec on this thread ("module:
// message"), "None" before the first.
std::string LastTiffError();

void InitializeImagingTiff();
void FinalizeImagingTiff();

}  // namespace imaging
