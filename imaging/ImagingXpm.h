// The XPM codec: X PixMap images, C source text in which every colour is
// named by a short code of printable characters; held as A8R8G8B8.
#pragma once

#include <string>
#include <vector>

#include "imaging/Imaging.h"

namespace imaging {

// A small hash table from 32-bit colours to codes of at most 8 characters:
// 257 buckets, enumerated bucket by bucket.
class TSimpleBucketList : public rtl::TObject {
  RTL_DECLARE_CLASS(TSimpleBucketList, rtl::TObject)
 public:
  static constexpr Integer BucketCount = 257;

  TSimpleBucketList();

  // The bucket and the item index of Key.
  Boolean Find(Cardinal Key, Integer& Bucket, Integer& Index) const;
  Boolean Exists(Cardinal Key) const;
  // Nothing when Key is there already; Data is cut to 8 characters.
  void Add(Cardinal Key, const std::string& Data);
  void SetData(Cardinal Key, const std::string& Data);
  // "" when Key is not there.
  std::string GetData(Cardinal Key) const;
  // The next item in bucket order, wrapping to the first bucket after the
  // last; false when the list is empty.
  Boolean EnumNext(Cardinal& Key, std::string& Data);
  Integer Count() const noexcept { return FItemCount; }

  // Bucket of a key: (A + 11 B + 59 R + 119 G) mod 257.
  static Integer BucketOf(Cardinal Key) noexcept;

 private:
  struct TBucketItem {
    Cardinal Key;
    std::string Data;
  };
  std::vector<std::vector<TBucketItem>> FBuckets;
  Integer FItemCount = 0;
  Integer FABucket = 0;  // enumeration cursor
  Integer FAIndex = 0;
};

class TXPMFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TXPMFileFormat, TImageFileFormat)
 public:
  explicit TXPMFileFormat(TMetadata* AMetadata = nullptr) : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
};

// Unit start-up: registers the format.
void InitializeImagingXpm();
void FinalizeImagingXpm();

}  // namespace imaging
