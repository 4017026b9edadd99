// The packed-skin reader on the build's packed default skin, on the
// smallest packed skin written out byte by byte, and on damaged files,
// which raise before anything their sizes ask for is allocated.
#include "skin/engine/acSkinPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/Scope.h"
#include "support/Deflate.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/ZLibStreams.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TacSkinConvertor;

// Writes the least significant byte first. The cast to unsigned makes negative values come out as
// their two's complement bits, so Le32(-1) gives four FF bytes, which the damaged cases below rely
// on.
std::string Le32(int32_t V) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint32_t(V) >> (8 * i));
  return s;
}

using testsupport::Deflated;

// The second number is the length of the unpacked Data. The length of the deflated stream is not
// stored, so the next entry can be found only by inflating this one to its end.
std::string Entry(const std::string& Name, const std::string& Data) {
  return Le32(int32_t(Name.size())) + Name + Le32(int32_t(Data.size())) + Deflated(Data);
}

// The count lies at offset 4, right after the magic; one of the damaged cases overwrites it there.
std::string Packed(const std::vector<std::string>& Entries) {
  std::string out = "ASzf" + Le32(int32_t(Entries.size()));
  for (const std::string& e : Entries) out += e;
  return out;
}

// Reads the bytes; the reader (nil when it was freed) stays with the caller.
TacSkinConvertor* Read(const std::string& Bytes) {
  auto* reader = rtl::Create<TacSkinConvertor>();
  auto* source = rtl::Create<rtl::TMemoryStream>();
  reader->Source = source;
  // Nothing rewinds the stream after this write, so the reader has to go to the start of the bytes
  // by itself.
  source->WriteBuffer(Bytes.data(), rtl::NativeInt(Bytes.size()));
  try {
    skin::ReadPackedSkinStream(reader);
  } catch (...) {
    // A wrong magic has already set the pointer to nil. After a failure that leaves it set, the
    // reader must be freed here, because the caller never receives it.
    rtl::FreeObj(reader);
    throw;
  }
  return reader;
}

std::string Contents(rtl::TMemoryStream* Stream) {
  return std::string(static_cast<const char*>(Stream->Memory()), size_t(Stream->Size()));
}

TEST(PackedSkin, TheBuildsDefaultSkin) {
  TacSkinConvertor* reader = nullptr;
  skin::LoadPackedSkinFile(skintest::PackedDefault(), reader, true);
  // The load creates the reader through the nil pointer passed to it; from here on the test owns
  // it.
  rtl::TOwnedPtr<TacSkinConvertor> owned(reader);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Source, nullptr);
  const std::string folder = skintest::SkinsFolder() + "Default/";
  EXPECT_EQ(Contents(reader->Options), testsupport::ReadFileBytes(folder + "Options.dat"));
  // Every picture of the folder, in name order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".BMP") || name.ends_with(".PNG")) names.push_back(name);
  }
  // Directory iteration has no fixed order, while the items are compared index by index below.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(reader->ItemCount, rtl::Integer(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    const skin::TacImageItem& item = reader->Items[i];
    EXPECT_EQ(item.Name, names[i]);
    EXPECT_EQ(item.IsBitmap, names[i].ends_with(".BMP"));
    EXPECT_EQ(Contents(item.Data.get()), testsupport::ReadFileBytes(folder + names[i]));
  }
  const auto master = std::find(names.begin(), names.end(), "MASTER.BMP");
  ASSERT_NE(master, names.end());
  // The lookup ignores letter case but needs the extension, and it returns the address of the
  // element in Items, not a copy.
  EXPECT_EQ(reader->FindItem("master.bmp"), &reader->Items[size_t(master - names.begin())]);
  EXPECT_EQ(reader->FindItem("MASTER"), nullptr);
  // A missing file leaves the reader as it was.
  skin::LoadPackedSkinFile(folder + "none.asz", reader, true);
  EXPECT_EQ(reader->ItemCount, rtl::Integer(names.size()));
}

TEST(PackedSkin, SmallestFileAndEntryNames) {
  // One entry "Options.dat" of 28 bytes, its zlib stream at level 9.
  using namespace std::string_literals;
  // The s suffix keeps the embedded zero bytes; a plain literal would end at the first one. The
  // parts add up to 4 + 4 + 4 + 11 + 4 = 27 bytes before the 36 bytes of the zlib stream, 63 in
  // all.
  const std::string smallest =
      "ASzf\x01\0\0\0\x0b\0\0\0Options.dat\x1c\0\0\0"s +
      "\x78\xda\x8b\x76\xf7\xf1\x77\x72\xf4\xf1\xf4\x73\xf3\x8f\xe5\xe5\x0a\x73\x0d\x0a\xf6\xf4\xf7\xb3\x35\xd7\x33"
      "\x36\xe0\xe5\x02\x00\x6e\xfd\x06\xef"s;
  ASSERT_EQ(smallest.size(), 63u);
  rtl::TOwnedPtr<TacSkinConvertor> one(Read(smallest));
  // The description goes to Options and is not counted as an item, so a skin without pictures has
  // none.
  EXPECT_EQ(one->ItemCount, 0);
  EXPECT_TRUE(one->Items.empty());
  EXPECT_EQ(Contents(one->Options), "[GLOBALINFO]\r\nVERSION=7.30\r\n");

  // The description in any letter case; bitmaps by their extension in any
  // letter case; streams back to back, empty ones among them.
  rtl::TOwnedPtr<TacSkinConvertor> many(Read(Packed({Entry("a.Bmp", "bitmap"), Entry("OPTIONS.DAT", "[X]"),
                                                      Entry("b.png", std::string(100000, 'p')),
                                                      Entry("c.BMP", ""), Entry("", "x")})));
  EXPECT_EQ(Contents(many->Options), "[X]");
  // Five entries give four items: the description stood second, so "b.png" moves up to index 1.
  ASSERT_EQ(many->ItemCount, 4);
  EXPECT_TRUE(many->Items[0].IsBitmap);
  EXPECT_FALSE(many->Items[1].IsBitmap);
  EXPECT_EQ(Contents(many->Items[1].Data.get()), std::string(100000, 'p'));
  EXPECT_TRUE(many->Items[2].IsBitmap);
  EXPECT_EQ(Contents(many->Items[2].Data.get()), "");
  // This entry follows an empty one, whose zlib stream still takes up bytes. Its content comes out
  // right only if the reader consumed exactly that stream.
  EXPECT_EQ(Contents(many->Items[3].Data.get()), "x");
}

TEST(PackedSkin, DamagedFilesRaise) {
  const std::string options = Entry("Options.dat", "[X]");
  // Ten bytes unpacked: the cases below claim 9, 10, 11 and 1000000 for this stream.
  const std::string deflated = Deflated("0123456789");
  // Length is written as given, whatever Rest holds, so a case can lie about its name.
  const auto named = [](int32_t Length, const std::string& Rest) { return Le32(Length) + Rest; };
  // The two oversized entries test different limits. Deflate expands at most about 1032 to 1, so
  // 1000000 is impossible for the short stream. The 3000000 filler bytes could in theory yield
  // more than 0x7FFFFFFF, so only a fixed cap refuses that size. In the corrupt case the zlib
  // header is valid, but the first FF selects the reserved block type.
  const struct Case {
    const char* What;
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {"magic", "ASzg" + Le32(0), "Loaded data is not a packed DezarEvad file"},
      {"short magic", "ASz", "Loaded data is not a packed DezarEvad file"},
      {"count cut off", std::string("ASzf\x01", 5), "Stream read error"},
      {"negative count", "ASzf" + Le32(-1), "The packed skin is damaged: its number of entries is negative"},
      {"more entries than there are", Packed({options}).replace(4, 4, Le32(2)), "Stream read error"},
      {"negative name length", "ASzf" + Le32(1) + named(-1, ""), "The packed skin is damaged: the name of an entry runs past its end"},
      {"name past the end", "ASzf" + Le32(1) + named(1000000000, "abc"), "The packed skin is damaged: the name of an entry runs past its end"},
      {"negative size", "ASzf" + Le32(1) + named(1, "a") + Le32(-5) + deflated, "The packed skin is damaged: \"a\" gives a size it cannot have"},
      {"size above the cap", "ASzf" + Le32(1) + named(1, "a") + Le32(0x7FFFFFFF) + std::string(3000000, 'z'), "The packed skin is damaged: \"a\" gives a size it cannot have"},
      {"size no stream inflates to", "ASzf" + Le32(1) + named(1, "a") + Le32(1000000) + deflated, "The packed skin is damaged: \"a\" gives a size it cannot have"},
      {"stream shorter than its size", "ASzf" + Le32(1) + named(1, "a") + Le32(11) + deflated, "The packed skin is damaged: \"a\" does not unpack to the size it gives"},
      {"stream longer than its size", "ASzf" + Le32(1) + named(1, "a") + Le32(9) + deflated, "The packed skin is damaged: \"a\" does not unpack to the size it gives"},
      {"stream cut off", "ASzf" + Le32(1) + named(1, "a") + Le32(10) + deflated.substr(0, 8), "Compressed data ends early"},
      {"stream corrupt", "ASzf" + Le32(1) + named(1, "a") + Le32(10) + "\x78\x9c\xff\xff\xff\xff\xff\xff", "invalid block type"},
      {"no description", Packed({Entry("a.bmp", "x")}), "The packed skin is damaged: it holds no description (\"Options.dat\")"},
      {"two descriptions", Packed({options, Entry("options.DAT", "[Y]")}), "The packed skin is damaged: it holds two descriptions (\"Options.dat\")"},
  };
  for (const Case& c : cases) {
    // Stays in place when nothing is raised, so a damaged file that loads fails the comparison
    // below.
    std::string message = "nothing";
    try {
      rtl::TOwnedPtr<TacSkinConvertor> reader(Read(c.Bytes));
    } catch (const rtl::Exception& e) {
      message = e.Message;
    }
    EXPECT_EQ(message, c.Message) << c.What;
  }
}

TEST(PackedSkin, WrongMagicFreesTheReader) {
  // Uses a plain pointer instead of Read, since the test has to see what the call does to the
  // caller's variable.
  auto* reader = rtl::Create<TacSkinConvertor>();
  auto* source = rtl::Create<rtl::TStringStream>("ASzgxxxx");
  reader->Source = source;
  EXPECT_THROW(skin::ReadPackedSkinStream(reader), rtl::Exception);
  EXPECT_EQ(reader, nullptr);
  // No reader is left alone; a reader without bytes holds no packed skin.
  skin::ReadPackedSkinStream(reader);
  EXPECT_EQ(reader, nullptr);
  reader = rtl::Create<TacSkinConvertor>();
  // Source was never set here; the call raises and frees the reader just as it does for a wrong
  // magic.
  EXPECT_THROW(skin::ReadPackedSkinStream(reader), rtl::Exception);
  EXPECT_EQ(reader, nullptr);
}

}  // namespace
