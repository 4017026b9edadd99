// Packed skins: a whole skin, its "Options.dat" description and its image
// files, in one file (".asz"), or as the data of a skin stored in a form.
// The file is "ASzf", the number of entries, then per entry the length of
// its name, the name, its unpacked size and a zlib stream of that many
// bytes, every integer 32-bit little-endian; the next entry starts right
// after the stream. The reader keeps the description as a stream and every
// other entry as a named item with its bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

namespace skin {

// An image file of a packed skin.
struct TacImageItem {
  std::string Name;  // as stored
  bool IsBitmap = false;  // the name ends in ".bmp" in any letter case
  rtl::TOwnedPtr<rtl::TMemoryStream> Data;
};
using TacImageItems = std::vector<TacImageItem>;

class TacSkinConvertor : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacSkinConvertor, rtl::TPersistent)
 public:
  // The number of items read.
  rtl::Integer ItemCount = 0;
  TacImageItems Items;
  // The unpacked description (owned).
  rtl::TMemoryStream* Options = nullptr;
  // The packed bytes being read (owned while set).
  rtl::TStream* Source = nullptr;

  // Frees the items' data, the description and the source.
  void Clear();
  // The item whose name equals Name without regard to letter case; nil
  // when there is none.
  TacImageItem* FindItem(const std::string& Name);

 protected:
  void Destruct() override;
};

// Nothing when the file does not exist. Otherwise empties Convertor (or
// makes one), reads the whole file into a new memory stream as its Source
// and reads that; with DropSource the source is freed afterwards.
void LoadPackedSkinFile(const std::string& FileName, TacSkinConvertor*& Convertor, bool DropSource);
// Reads Convertor's Source from its start (nothing without a reader).
// Data that is no packed skin, or no source, frees the reader, sets
// Convertor to nil and raises rtl::Exception
// "Loaded data is not a packed DezarEvad file". A damaged packed skin
// raises too, before anything its sizes ask for is allocated: names and
// sizes that do not fit in the bytes left, a size above 256 MiB, zlib data
// that is corrupt or inflates to another size than the entry says, and a
// description missing or given twice.
void ReadPackedSkinStream(TacSkinConvertor*& Convertor);

}  // namespace skin
