/*
 * Unpacks a skin file held in one stream into a convertor's description and items. After a
 * four-byte magic and a count come the entries, each a name length, a name, an unpacked size and a
 * zlib stream, read strictly in that order because nothing gives their offsets. The entry
 * "Options.dat" becomes Options and the others go to Items. Lengths and sizes are checked before
 * memory is taken for them.
 */
#include "skin/engine/acSkinPack.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZLibStreams.h"

RTL_IMPLEMENT_CLASS(skin::TacSkinConvertor)

namespace skin {

using rtl::Int64;
using rtl::Integer;

namespace {

constexpr char kMagic[4] = {'A', 'S', 'z', 'f'};
constexpr Integer kMaxItemSize = Integer(1) << 28;
// No zlib stream inflates to more than this many times its length.
constexpr Int64 kMaxInflateRatio = 1032;

[[noreturn]] void Damaged(const std::string& What) { throw rtl::Exception("The packed skin is damaged: " + What); }

// Puts the number together from its lowest byte up, whatever the machine's byte order: 10 27 00 00
// is 10000.
Integer ReadInt32(rtl::TStream* Stream) {
  uint8_t b[4];
  Stream->ReadBuffer(b, 4);
  return Integer(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

Int64 BytesLeft(rtl::TStream* Stream) { return Stream->Size() - Stream->Position(); }

// Inflates exactly Size bytes from the source's position, which then
// stands right after the zlib stream.
rtl::TOwnedPtr<rtl::TMemoryStream> Inflate(rtl::TStream* Source, Integer Size, const std::string& Name) {
  auto data = rtl::CreateOwned<rtl::TMemoryStream>();
  data->SetSize(Size);
  auto inflating = rtl::CreateOwned<rtl::TDecompressionStream>(Source);
  Integer done = 0;
  // Read may give less than was asked for. The bytes go straight into the stream's memory, so its
  // position stays at the start.
  while (done < Size) {
    const Integer got = inflating->Read(static_cast<char*>(data->Memory()) + done, Size - done);
    if (got == 0) break;
    done += got;
  }
  char extra;
  if (done != Size || inflating->Read(&extra, 1) != 0)
    Damaged("\"" + Name + "\" does not unpack to the size it gives");
  return data;
}

}  // namespace

void TacSkinConvertor::Clear() {
  while (!Items.empty()) Items.pop_back();
  ItemCount = 0;
  rtl::FreeAndNil(Options);
  rtl::FreeAndNil(Source);
}

// Names match regardless of case and the first match wins. The pointer leads into Items, so it
// does not outlive Clear.
TacImageItem* TacSkinConvertor::FindItem(const std::string& Name) {
  for (TacImageItem& item : Items)
    if (rtl::SameText(item.Name, Name)) return &item;
  return nullptr;
}

void TacSkinConvertor::Destruct() {
  Clear();
  inherited::Destruct();
}

// A missing file is passed over in silence and leaves Convertor as it was.
void LoadPackedSkinFile(const std::string& FileName, TacSkinConvertor*& Convertor, bool DropSource) {
  if (!rtl::FileExists(FileName)) return;
  if (Convertor)
    Convertor->Clear();
  else
    Convertor = rtl::Create<TacSkinConvertor>();
  auto* source = rtl::Create<rtl::TMemoryStream>();
  // Handed over before loading, so that the convertor already owns the stream if LoadFromFile
  // raises.
  Convertor->Source = source;
  source->LoadFromFile(FileName);
  ReadPackedSkinStream(Convertor);
  if (DropSource && Convertor) rtl::FreeAndNil(Convertor->Source);
}

void ReadPackedSkinStream(TacSkinConvertor*& Convertor) {
  if (!Convertor) return;
  // A reader without a source has no bytes: as little a packed skin as
  // bytes too few for the magic.
  rtl::TStream* source = Convertor->Source;
  if (source) source->SetPosition(0);
  char magic[4] = {};
  if (!source || source->Read(magic, 4) != 4 || std::string_view(magic, 4) != std::string_view(kMagic, 4)) {
    // Without the magic the caller's pointer is freed and set to null; damage found later keeps
    // the convertor with the entries read so far.
    rtl::FreeAndNil(Convertor);
    throw rtl::Exception("Loaded data is not a packed DezarEvad file");
  }
  const Integer count = ReadInt32(source);
  if (count < 0) Damaged("its number of entries is negative");
  for (Integer i = 0; i < count; ++i) {
    const Integer nameLength = ReadInt32(source);
    if (nameLength < 0 || nameLength > BytesLeft(source)) Damaged("the name of an entry runs past its end");
    std::string name(size_t(nameLength), '\0');
    source->ReadBuffer(name.data(), nameLength);
    const Integer size = ReadInt32(source);
    // With 10 bytes left, a size above 10320 is refused. The 64-bit product cannot wrap.
    if (size < 0 || size > kMaxItemSize || size > BytesLeft(source) * kMaxInflateRatio)
      Damaged("\"" + name + "\" gives a size it cannot have");
    auto data = Inflate(source, size, name);
    if (rtl::SameText(name, "Options.dat")) {
      // Checked before the assignment, which would otherwise lose the first description.
      if (Convertor->Options) Damaged("it holds two descriptions (\"Options.dat\")");
      Convertor->Options = data.release();
    } else {
      Convertor->Items.push_back(
          TacImageItem{name, rtl::UpperCase(rtl::ExtractFileExt(name)) == ".BMP", std::move(data)});
      Convertor->ItemCount = Integer(Convertor->Items.size());
    }
  }
  if (!Convertor->Options) Damaged("it holds no description (\"Options.dat\")");
}

}  // namespace skin
