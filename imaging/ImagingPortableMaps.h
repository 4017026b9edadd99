// The portable map codecs: PBM (loading only), PGM, PPM, PAM and PFM, one
// reader and one writer for the five, each format its own class.
#pragma once

#include "imaging/Imaging.h"
#include "platform/rtl/SysUtils.h"

namespace imaging {

// What a portable map header says.
struct TPortableMapInfo {
  Integer Width = 0;
  Integer Height = 0;
  Integer Depth = 0;      // samples a pixel
  Integer MaxVal = 0;
  Integer BitCount = 0;   // bits a sample: 1, 8, 16, 32 or 96 (three floats)
  Integer TupleType = 0;  // index into the tuple names, 0 invalid
  Boolean Binary = false;
  Boolean HasPAMHeader = false;
  Boolean IsBigEndian = false;
};

// The PAM tuple types by index.
enum TTupleType : Integer {
  ttInvalid = 0,
  ttBlackAndWhite = 1,
  ttGrayScale = 2,
  ttRGB = 3,
  ttBlackAndWhiteAlpha = 4,
  ttGrayScaleAlpha = 5,
  ttRGBAlpha = 6,
  ttGrayScaleFP = 7,
  ttRGBFP = 8,
};

class TPortableMapFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TPortableMapFileFormat, TImageFileFormat)
 public:
  explicit TPortableMapFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;

  // Text or binary samples when saving PGM (option 50) and PPM (option 51).
  Integer SaveBinary() const { return FSaveBinary; }
  void SetSaveBinary(Integer Value) { FSaveBinary = Value; }

 protected:
  void DescribeFormat() override;
  // Writes Image (already savable) under Magic ('2', '3', '5', '6', '7',
  // 'F' or 'f').
  void SaveMap(TImagingHandle Handle, const TImageData& Image, char Magic);
  Boolean WriteWithMagic(TImagingHandle Handle, const TDynImageDataArray& Images, Integer Index,
                         char TextMagic, char BinaryMagic, Integer OptionId);

  char FIdNumbers[2] = {0, 0};  // the text and the binary magic character
  Integer FSaveBinary = 1;
  rtl::TFormatSettings FUSFmt;
};

class TPBMFileFormat : public TPortableMapFileFormat {
  RTL_DECLARE_CLASS(TPBMFileFormat, TPortableMapFileFormat)
 public:
  using TPortableMapFileFormat::TPortableMapFileFormat;

 protected:
  void DescribeFormat() override;
};

class TPGMFileFormat : public TPortableMapFileFormat {
  RTL_DECLARE_CLASS(TPGMFileFormat, TPortableMapFileFormat)
 public:
  using TPortableMapFileFormat::TPortableMapFileFormat;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
};

class TPPMFileFormat : public TPortableMapFileFormat {
  RTL_DECLARE_CLASS(TPPMFileFormat, TPortableMapFileFormat)
 public:
  using TPortableMapFileFormat::TPortableMapFileFormat;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
};

class TPAMFileFormat : public TPortableMapFileFormat {
  RTL_DECLARE_CLASS(TPAMFileFormat, TPortableMapFileFormat)
 public:
  using TPortableMapFileFormat::TPortableMapFileFormat;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
};

class TPFMFileFormat : public TPortableMapFileFormat {
  RTL_DECLARE_CLASS(TPFMFileFormat, TPortableMapFileFormat)
 public:
  using TPortableMapFileFormat::TPortableMapFileFormat;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
};

// Unit start-up: registers the five formats.
void InitializeImagingPortableMaps();
void FinalizeImagingPortableMaps();

}  // namespace imaging
