// The DirectDraw Surface codec: single textures, mipmap chains, cube maps
// and volume textures in plain RGB, gray, float and block-compressed
// formats, including files with the DX10 extension header. One image per
// surface: a cube map face by face (each with its levels), a volume level
// by level (each with its slices).
#pragma once

#include "imaging/Imaging.h"

namespace imaging {

class TDDSFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TDDSFileFormat, TImageFileFormat)
 public:
  explicit TDDSFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  // Set by the last load (options 14 to 17).
  Boolean LoadedCubeMap() const { return FLoadedCubeMap != 0; }
  Boolean LoadedVolume() const { return FLoadedVolume != 0; }
  Integer LoadedMipMapCount() const { return FLoadedMipMapCount; }
  Integer LoadedDepth() const { return FLoadedDepth; }
  // What the next save writes (options 18 to 21).
  void SetSaveCubeMap(Boolean Value) { FSaveCubeMap = Value; }
  void SetSaveVolume(Boolean Value) { FSaveVolume = Value; }
  void SetSaveMipMapCount(Integer Value) { FSaveMipMapCount = Value; }
  void SetSaveDepth(Integer Value) { FSaveDepth = Value; }

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
  void ValidateOptions() override;

  Integer FLoadedCubeMap = 0;
  Integer FLoadedVolume = 0;
  Integer FLoadedMipMapCount = 1;
  Integer FLoadedDepth = 1;
  Integer FSaveCubeMap = 0;
  Integer FSaveVolume = 0;
  Integer FSaveMipMapCount = 1;
  Integer FSaveDepth = 1;
};

// Metadata the loader writes: the DX10 header's format number and array
// size, and the number of mip levels when there are 2 or more.
constexpr const char* SMetaDdsDxgiFormat = "DdsDxgiFormat";
constexpr const char* SMetaDdsArraySize = "DdsArraySize";
constexpr const char* SMetaDdsMipMapCount = "DdsMipMapCount";

// Unit start-up: registers the format.
void InitializeImagingDds();
void FinalizeImagingDds();

}  // namespace imaging
