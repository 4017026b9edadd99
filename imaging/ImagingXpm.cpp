/*
 * Loads and saves X pixmaps, pictures written as the text of a C array of strings. Loading takes
 * the quoted strings out of the text, reads the counts from the first, maps each pixel code to a
 * colour from the next ones and looks up the rows code by code. Saving goes the other way:
 * TSimpleBucketList gathers the distinct colours, its enumeration order numbers them, and each
 * number becomes a code. The format becomes available once InitializeImagingXpm has registered its
 * class.
 */
#include "imaging/ImagingXpm.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

RTL_IMPLEMENT_CLASS(imaging::TSimpleBucketList)
RTL_IMPLEMENT_CLASS(imaging::TXPMFileFormat)

namespace imaging {

namespace {

// The digits of the pixel codes, all different. It has neither a double quote nor a backslash, as
// either would break the C strings the codes are written into.
constexpr char CodeAlphabet[] =
    " .XoO+@#$%&*=-;:>,<1234567890qwertyuipasdfghjklzxcvbnmMNBVCZASDFGHJKLPIUYTREWQ!~^/()_`'][{}|";
constexpr Integer AlphabetSize = 92;
static_assert(sizeof(CodeAlphabet) - 1 == AlphabetSize);
// Longer data is cut to this many characters by the bucket list. Codes stay well below it: five
// characters already number 92^5 = 6590815232 colours, more than an Integer can count.
constexpr size_t MaxDataLength = 8;

struct TNamedColor {
  const char* Name;
  Cardinal Color;
};
// Names are in lower case because ParseColor lowers the value before comparing. Colours are ARGB,
// with alpha in the top byte.
constexpr TNamedColor NamedColors[] = {
    {"transparent", 0x00000000}, {"none", 0x00000000},    {"black", 0xFF000000},
    {"blue", 0xFF0000FF},        {"green", 0xFF008000},   {"dkgreen", 0xFF008000},
    {"cyan", 0xFF00FFFF},        {"aqua", 0xFF00FFFF},    {"red", 0xFFFF0000},
    {"magenta", 0xFFFF00FF},     {"fuchsia", 0xFFFF00FF}, {"yellow", 0xFFFFFF00},
    {"white", 0xFFFFFFFF},       {"gray", 0xFFC0C0C0},    {"silver", 0xFFC0C0C0},
    {"dkblue", 0xFF000080},      {"navy", 0xFF000080},    {"dkcyan", 0xFF008080},
    {"teal", 0xFF008080},        {"dkred", 0xFF800000},   {"maroon", 0xFF800000},
    {"dkmagenta", 0xFF800080},   {"purple", 0xFF800080},  {"dkyellow", 0xFF808000},
    {"olive", 0xFF808000},       {"lime", 0xFF00FF00},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Runs of blanks count as one separator, and leading or trailing ones yield no empty words.
std::vector<std::string> SplitBlanks(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// A colour value of a colour line: "#" and hexadecimal digits (opaque), or
// a name; names outside the table are transparent black.
Cardinal ParseColor(const std::string& value) {
  if (!value.empty() && value[0] == '#') {
    const std::string digits = value.substr(1);
    // #RGB, #RRRGGGBBB and #RRRRGGGGBBBB (written for deep pictures) give
    // each channel in a third of the digits, scaled to 8 bits and rounded
    // as netpbm reads them.
    const size_t per = digits.size() % 3 == 0 ? digits.size() / 3 : 0;
    // Six digits (per = 2) are left to the plain number below, being 8 bits a channel already. For
    // "#F80" max is 15: F gives (15 * 255 + 7) / 15 = 255 and 8 gives (8 * 255 + 7) / 15 = 136, so
    // the result is 0xFFFF8800.
    if (per == 1 || per == 3 || per == 4) {
      const Int64 max = (Int64(1) << (4 * per)) - 1;
      Cardinal color = 0xFF000000u;
      for (size_t c = 0; c < 3; ++c) {
        const Int64 channel = rtl::StrToInt64("$" + digits.substr(c * per, per));
        color |= Cardinal((channel * 255 + max / 2) / max) << (16 - 8 * c);
      }
      return color;
    }
    const Int64 number = rtl::StrToInt64("$" + digits);
    // Beyond 32 bits the cast below would silently drop the upper digits.
    if (number < 0 || number > 0xFFFFFFFFLL)
      throw rtl::EConvertError(rtl::Format("'%s' is not a valid integer value", {digits}));
    // Alpha is forced to 255, whatever an eight-digit value holds in its top byte.
    return Cardinal(number) | 0xFF000000u;
  }
  const std::string name = rtl::LowerCase(value);
  for (const TNamedColor& c : NamedColors)
    if (name == c.Name) return c.Color;
  return 0;
}

// The quoted strings of the text, one a line (lines end at CR LF, LF or
// CR), comments and code around them dropped, and where in the text each
// one's closing quote ends.
std::vector<std::string> QuotedLines(const std::string& text, std::vector<size_t>& ends) {
  std::vector<std::string> lines;
  for (const std::string_view line : rtl::TextLines(text)) {
    const size_t first = line.find('"');
    if (first == std::string_view::npos) continue;
    const size_t last = line.rfind('"');
    // From the first quote to the last, so a line with several strings comes out as one. A lone
    // quote gives an empty string.
    lines.emplace_back(line.substr(first + 1, last > first ? last - first - 1 : 0));
    // Each line is a view into text, so the pointer difference is its offset there. The entry has
    // the same index as its string in lines.
    ends.push_back(size_t(line.data() - text.data()) + last + 1);
  }
  return lines;
}

// Just after the "};" that closes the array after From, and after its line
// end; the end of the text when there is none.
size_t EndOfArray(const std::string& text, size_t From) {
  // From must lie past the last row's closing quote, since "}" is also a code character and may
  // occur inside a row.
  size_t pos = text.find('}', From);
  if (pos == std::string::npos) return text.size();
  pos = text.find_first_not_of(" \t", pos + 1);
  if (pos == std::string::npos || text[pos] != ';') return text.size();
  ++pos;
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return pos;
}

// Zero and negative numbers are refused along with words that are not numbers.
bool ParseCount(const std::string& word, Integer& value) { return rtl::TryStrToInt(word, value) && value > 0; }

}  // namespace

// ---------------------------------------------------------------------------
// TSimpleBucketList

TSimpleBucketList::TSimpleBucketList() : FBuckets(size_t(BucketCount)) {}

Integer TSimpleBucketList::BucketOf(Cardinal Key) noexcept {
  // The weighted sum is at most 255 * 190 = 48450, so it cannot overflow before the remainder is
  // taken.
  const Cardinal a = Key >> 24, r = (Key >> 16) & 0xFF, g = (Key >> 8) & 0xFF, b = Key & 0xFF;
  return Integer((a + 11 * b + 59 * r + 119 * g) % Cardinal(BucketCount));
}

Boolean TSimpleBucketList::Find(Cardinal Key, Integer& Bucket, Integer& Index) const {
  Bucket = BucketOf(Key);
  const auto& items = FBuckets[size_t(Bucket)];
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Key == Key) {
      Index = Integer(i);
      return true;
    }
  // The bucket is still set for a missing key: Add uses it to know where to insert.
  Index = -1;
  return false;
}

Boolean TSimpleBucketList::Exists(Cardinal Key) const {
  Integer bucket, index;
  return Find(Key, bucket, index);
}

void TSimpleBucketList::Add(Cardinal Key, const std::string& Data) {
  Integer bucket, index;
  // A key already present keeps its data and is not counted again, which is what makes the list a
  // count of distinct colours.
  if (Find(Key, bucket, index)) return;
  FBuckets[size_t(bucket)].push_back({Key, Data.substr(0, MaxDataLength)});
  ++FItemCount;
}

void TSimpleBucketList::SetData(Cardinal Key, const std::string& Data) {
  Integer bucket, index;
  // Replaces the data in place and ignores an unknown key, so it may be called during an
  // enumeration without disturbing the cursor.
  if (Find(Key, bucket, index)) FBuckets[size_t(bucket)][size_t(index)].Data = Data.substr(0, MaxDataLength);
}

std::string TSimpleBucketList::GetData(Cardinal Key) const {
  Integer bucket, index;
  return Find(Key, bucket, index) ? FBuckets[size_t(bucket)][size_t(index)].Data : std::string();
}

Boolean TSimpleBucketList::EnumNext(Cardinal& Key, std::string& Data) {
  // Without this test the search below would circle the empty buckets for ever.
  if (FItemCount == 0) return false;
  for (;;) {
    // The cursor wraps round to the first bucket instead of reporting an end, so a caller must
    // stop by itself after as many calls as there are items.
    if (FABucket >= BucketCount) {
      FABucket = 0;
      FAIndex = 0;
    }
    const auto& items = FBuckets[size_t(FABucket)];
    if (size_t(FAIndex) < items.size()) {
      Key = items[size_t(FAIndex)].Key;
      Data = items[size_t(FAIndex)].Data;
      ++FAIndex;
      return true;
    }
    ++FABucket;
    FAIndex = 0;
  }
}

// ---------------------------------------------------------------------------
// TXPMFileFormat

void TXPMFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "X Window Pixmap";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifA8R8G8B8};
  SetMasks("*.xpm");
}

Boolean TXPMFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  // Exactly the nine characters of the signature, with no terminating zero.
  char id[9];
  return PeekBytes(GetCurrentIO(), Handle, id, 9) == 9 && std::memcmp(id, "/* XPM */", 9) == 0;
}

void TXPMFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo&) {
  ChangeImageFormat(Image, ifA8R8G8B8);
}

Boolean TXPMFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Images.assign(1, TImageData{});
  TImageData& image = Images[0];
  // Releases the image if a later step raises; dismissed only once the picture is complete.
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  // Taken before the read, since the final seek is counted from here.
  const Integer start = io.Tell(Handle);
  std::string text(size_t(BytesLeft(io, Handle)), '\0');
  ReadExactly(io, Handle, text.data(), Int64(text.size()));
  std::vector<size_t> lineEnds;
  const std::vector<std::string> lines = QuotedLines(text, lineEnds);

  const std::vector<std::string> values = lines.empty() ? std::vector<std::string>() : SplitBlanks(lines[0]);
  Integer width, height, colors, cpp = 0;
  const bool counts = values.size() >= 4 && ParseCount(values[0], width) && ParseCount(values[1], height) &&
                      ParseCount(values[2], colors);
  // A picture of one colour may name it with no characters at all (netpbm
  // writes it so).
  if (!counts || !(ParseCount(values[3], cpp) || (colors == 1 && values[3] == "0"))) {
    FreeImagesInArray(Images);
    return false;
  }
  // Every colour line and every row must be there, each row with all its
  // codes, before anything is made.
  const size_t firstRow = 1 + size_t(colors);
  if (lines.size() < firstRow + size_t(height)) RaiseDataEnds();
  const size_t rowLength = size_t(width) * size_t(cpp);
  for (size_t y = 0; y < size_t(height); ++y)
    if (lines[firstRow + y].size() < rowLength) RaiseDataEnds();

  std::unordered_map<std::string, Cardinal> codes;
  for (size_t i = 1; i < firstRow; ++i) {
    const std::string& line = lines[i];
    // Cut off by position before the rest is split, because a code may itself contain blanks.
    const std::string code = line.substr(0, std::min(line.size(), size_t(cpp)));
    const std::vector<std::string> words = SplitBlanks(line.substr(code.size()));
    // Only the first key and value pair counts, whatever its key; a line without one gives
    // transparent black. When a code is repeated, its first colour stays.
    codes.emplace(code, words.size() >= 2 ? ParseColor(words[1]) : 0);
  }

  CreateImageOrRaise(width, height, ifA8R8G8B8, image);
  Cardinal* dst = static_cast<Cardinal*>(image.Bits);
  std::string code(size_t(cpp), ' ');
  for (size_t y = 0; y < size_t(height); ++y) {
    const char* row = lines[firstRow + y].data();
    for (Integer x = 0; x < width; ++x, row += cpp) {
      // The length check above keeps this inside the row. With no characters per pixel the code is
      // empty and finds the single colour.
      code.assign(row, size_t(cpp));
      const auto found = codes.find(code);
      *dst++ = found != codes.end() ? found->second : 0;
    }
  }
  // The input is left after the array, where whatever follows it begins.
  io.Seek(Handle, start + Integer(EndOfArray(text, lineEnds[firstRow + size_t(height) - 1])), smFromBeginning);
  freeOnFailure.Dismiss();
  return true;
}

Boolean TXPMFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                    Integer Index) {
  TSavableImage copy;
  if (!MakeSavable(Images[size_t(Index)], copy.Image, copy.MustFree)) return false;
  TImageData& image = copy.Image;

  const size_t pixels = size_t(image.Width) * size_t(image.Height);
  const Cardinal* bits = static_cast<const Cardinal*>(image.Bits);
  auto table = rtl::CreateOwned<TSimpleBucketList>();
  // Only the keys matter in this pass; the codes need the final count of colours first.
  for (size_t i = 0; i < pixels; ++i) table->Add(bits[i], std::string());

  const Integer colors = table->Count();
  Integer cpp = 1;
  // 92 colours fit one character, 93 need two and 8465 need three. The capacity is 64-bit because
  // its last step can pass the 32-bit range.
  for (Int64 capacity = AlphabetSize; capacity < colors; capacity *= AlphabetSize) ++cpp;

  // Codes in enumeration order, least significant character first.
  std::unordered_map<Cardinal, std::string> codeOf;
  std::vector<Cardinal> order;
  order.reserve(size_t(colors));
  Cardinal key;
  std::string data;
  for (Integer k = 0; k < colors && table->EnumNext(key, data); ++k) {
    std::string code;
    // With two characters, colour 92 becomes " ." (digits 0, then 1) and colour 94 becomes "X."
    // (2, then 1).
    for (Integer i = 0, n = k; i < cpp; ++i, n /= AlphabetSize) code += CodeAlphabet[n % AlphabetSize];
    table->SetData(key, code);
    codeOf.emplace(key, code);
    // The hash map has no useful order, so this keeps the colour lines in the order of their
    // codes.
    order.push_back(key);
  }

  const std::string eol = "\r\n";
  std::string out;
  out.reserve(pixels * size_t(cpp) + size_t(image.Height) * 4 + size_t(colors) * 24 + 256);
  out += "/* XPM */" + eol;
  out += "static char *graphic[] = {" + eol;
  out += "/* width height num_colors chars_per_pixel */" + eol;
  out += rtl::Format("\"%d %d %d %d\", ", {image.Width, image.Height, colors, cpp}) + eol;
  out += "/* colors */" + eol;
  for (Cardinal color : order) {
    const std::string& code = codeOf[color];
    // Alpha is reduced to one bit: 0x80FF0000 is written as #ff0000, 0x7FFF0000 as None. Colours
    // that differ only in alpha still have a line and a code each.
    if (color & 0x80000000u) {
      static constexpr char Digits[] = "0123456789abcdef";
      std::string rgb;
      // Starts at bit 20, so six digits come out and alpha is left behind.
      for (Integer shift = 20; shift >= 0; shift -= 4) rgb += Digits[(color >> shift) & 0xF];
      out += "\"" + code + " c #" + rgb + "\",";
    } else
      out += "\"" + code + " c None\",";
    out += eol;
  }
  out += "/* pixels */" + eol;
  for (Integer y = 0; y < image.Height; ++y) {
    out += '"';
    const Cardinal* row = bits + size_t(y) * size_t(image.Width);
    // Every pixel went through the table, so the lookup finds a code and adds none.
    for (Integer x = 0; x < image.Width; ++x) out += codeOf[row[x]];
    out += y + 1 < image.Height ? "\"," : "\"";
    out += eol;
  }
  out += "};" + eol;

  TOutputWriter writer(GetCurrentIO(), Handle);
  writer.Write(out);
  // The text must be out before success is reported.
  writer.Flush();
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingXpm() { RegisterFileFormatClass(&TXPMFileFormat::StaticClass()); }
void FinalizeImagingXpm() {}

}  // namespace imaging
