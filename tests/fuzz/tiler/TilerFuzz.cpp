/*
 * Turns fuzzer bytes into small TIFF, KRO and RAW files and checks how the app's image source
 * treats them. The first input byte picks the format; the bytes after it become a plan or header,
 * which may lie about sizes and places, and then the pixels. The file is written to a scratch
 * folder and taken through IdentifyInput, OpenInFile, ReadLine and CloseInFile in that order.
 * Beside the reader runs an independent reckoning of which lines the file holds, so a wrong
 * refusal, a wrong acceptance, a silent failure or a wrong byte ends the process. BuildTiff
 * supplies both the TIFF bytes and the facts that reckoning needs.
 */
#include "TilerFuzz.h"

#include <stdlib.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "app/MondrelManager.h"
#include "app/TiffHooks.h"

namespace fuzz {

namespace {

// Aborts instead of returning an error, so the fuzzer records the input as a crash; unlike assert,
// it also works in builds with NDEBUG.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "tiler fuzz: %s\n", what);
  std::abort();
}

// ------------------------------------------------------------ the writer

void Put16(std::string& s, uint64_t v, bool big) {
  // The cast keeps the low eight bits of the shifted value, so higher bits of v are dropped.
  // 0x0102 becomes 01 02 when big and 02 01 when not.
  for (int i = 0; i < 2; ++i) s += char(v >> (big ? 8 * (1 - i) : 8 * i));
}
void Put32(std::string& s, uint64_t v, bool big) {
  for (int i = 0; i < 4; ++i) s += char(v >> (big ? 8 * (3 - i) : 8 * i));
}
void Put64(std::string& s, uint64_t v, bool big) {
  for (int i = 0; i < 8; ++i) s += char(v >> (big ? 8 * (7 - i) : 8 * i));
}

// PackBits, each row on its own as the format asks: runs of three or more
// equal bytes repeated, the rest literal.
void PackBitsRow(std::string& out, const uint8_t* row, size_t n) {
  size_t i = 0;
  while (i < n) {
    // 128 is the longest run one PackBits header byte can express; a longer one goes on in the
    // next turn of the loop.
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      // A run of 3 is written as 254 and one of 128 as 129, so the header byte 128, which PackBits
      // readers skip, does not arise.
      out += char(257 - run);
      out += char(row[i]);
      i += run;
      continue;
    }
    size_t lit = 0;
    while (i + lit < n && lit < 128) {
      // Stops the literal where three equal bytes begin, leaving them to the run branch. It cannot
      // stop at lit 0, because three equal bytes there would have made run at least 3; so lit is
      // at least 1 and lit - 1 below stays within 0 to 127.
      if (i + lit + 2 < n && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]) break;
      ++lit;
    }
    out += char(lit - 1);
    out.append(reinterpret_cast<const char*>(row + i), lit);
    i += lit;
  }
}

// LZW as TIFF has it (codes high bit first), each byte a code of its own:
// a clear code every 200 codes keeps the table, and so the code width, at
// nine bits.
std::string Lzw(const uint8_t* data, size_t n) {
  std::string out;
  // Holds the bits not yet written, count of them, in its low end. At most 7 wait between codes,
  // so adding nine stays far inside 32 bits.
  uint32_t bits = 0;
  int count = 0;
  const auto put = [&](uint32_t code) {
    // The clear code 256 puts out 0x80 and leaves one 0 bit; a data byte 0x41 then makes ten bits,
    // puts out 0x10 and leaves the two bits 01.
    bits = bits << 9 | code;
    count += 9;
    while (count >= 8) {
      out += char(bits >> (count - 8));
      count -= 8;
    }
    bits &= (1u << count) - 1;
  };
  put(256);
  for (size_t i = 0; i < n; ++i) {
    // A decoder adds one table entry for each code after the first that follows a clear, from 258
    // on. 200 codes fill it up to 456, short of the 511 at which the codes would widen to ten
    // bits.
    if (i != 0 && i % 200 == 0) put(256);
    put(data[i]);
  }
  put(257);
  // The last bits move to the top of their byte, with zeros below them, as codes are read from the
  // high bit down.
  if (count) out += char(bits << (8 - count));
  return out;
}

uint8_t Reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1 << i)) r |= uint8_t(0x80 >> i);
  return r;
}

// One directory entry before it is laid out. Values are kept in 64 bits whatever the Type and are
// narrowed when written, so the same list serves SHORT, LONG and LONG8.
struct TEntry {
  uint16_t Tag, Type;
  std::vector<uint64_t> Values;
};

size_t TypeSize(uint16_t type) { return type == 3 ? 2 : type == 4 ? 4 : 8; }

}  // namespace

// Works in three steps: compress the strips, settle a layout in which the offsets fit their type,
// then write the bytes. The result keeps the true place and size of the strips beside what the
// directory says of them, which is what RunTiff judges the reader by.
TBuiltTiff BuildTiff(const TTiffPlan& Plan) {
  TBuiltTiff built;
  const bool big = Plan.BigEndian;
  const uint32_t spp = Plan.Rgba ? 4 : 3;
  // A plan with a zero side is built as one pixel, so there is at least one strip and the
  // divisions by line and h are sound. RunTiff raises a zero height in the same way.
  const uint32_t w = std::max<uint32_t>(Plan.Width, 1), h = std::max<uint32_t>(Plan.Height, 1);
  const size_t line = size_t(w) * spp;
  built.Picture.resize(line * h);
  // Without pixels from the plan, the pattern adds 13 more at the start of a row, so that
  // neighbouring rows differ. With three bytes to a line, the first bytes of rows 0 and 1 are 3
  // and 37.
  for (size_t i = 0; i < built.Picture.size(); ++i)
    built.Picture[i] = Plan.Pixels.empty() ? uint8_t(i * 7 + i / line * 13 + 3) : Plan.Pixels[i % Plan.Pixels.size()];

  // Strips as a reader counts them: RowsPerStrip 2^32 - 1, or more than the
  // height, or no such field, is one strip.
  const uint32_t rps = Plan.HasRowsPerStrip ? Plan.RowsPerStrip : UINT32_MAX;
  // Ten rows with RowsPerStrip 4 make 3 strips of 4, 4 and 2 rows. A field of 0 is laid out as one
  // strip too, which keeps the next division from dividing by zero.
  built.RowsPerStrip = rps == 0 || rps >= h ? h : rps;
  built.Strips = (h + built.RowsPerStrip - 1) / built.RowsPerStrip;
  const uint32_t strips = built.Strips;

  std::vector<std::string> data(strips);
  for (uint32_t s = 0; s < strips; ++s) {
    const uint32_t rows = std::min(built.RowsPerStrip, h - s * built.RowsPerStrip);
    const uint8_t* first = built.Picture.data() + size_t(s) * built.RowsPerStrip * line;
    if (Plan.Compression == 32773) {
      for (uint32_t r = 0; r < rows; ++r) PackBitsRow(data[s], first + r * line, line);
    } else if (Plan.Compression == 5) {
      data[s] = Lzw(first, rows * line);
    } else {
      data[s].assign(reinterpret_cast<const char*>(first), rows * line);
    }
    // Bits stored lowest first are turned back by the reader.
    if (Plan.FillOrder == 2)
      for (char& c : data[s]) c = char(Reversed(uint8_t(c)));
  }

  std::vector<uint32_t> order(strips);
  for (uint32_t s = 0; s < strips; ++s) order[s] = s;
  if (Plan.StripOrder != 0) {
    uint32_t x = Plan.StripOrder;
    // Shuffles from the end down, with StripOrder as the seed, so the same input gives the same
    // file again. The shift drops the low bits of the generator, which repeat after short periods.
    for (uint32_t s = strips; s > 1; --s) {
      x = x * 1103515245u + 12345u;
      std::swap(order[s - 1], order[(x >> 8) % s]);
    }
  }

  const size_t header = Plan.BigTiff ? 16 : 8;
  const size_t inlineSize = Plan.BigTiff ? 8 : 4;
  // One strip with an extra of -1 gives an empty array, not a wrapped size.
  const auto entryCount = [&](int extra) { return size_t(std::max<int64_t>(0, int64_t(strips) + extra)); };
  const size_t offsetEntries = entryCount(Plan.OffsetsExtra);
  const size_t countEntries = entryCount(Plan.ByteCountsExtra);

  // Laid out twice when a SHORT array turns out to need LONG.
  uint16_t offsetsType = Plan.OffsetsType, countsType = Plan.ByteCountsType;
  // LONG8 belongs to BigTIFF, so a classic file gets LONG in its place.
  if (!Plan.BigTiff && offsetsType == 16) offsetsType = 4;
  if (!Plan.BigTiff && countsType == 16) countsType = 4;
  // A pass starts over when an array had to be widened, since the wider array moves what follows
  // it. Each of the two types can widen once, so the third pass at the latest runs through to the
  // return.
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<TEntry> entries;
    const auto add = [&](uint16_t tag, uint16_t type, std::vector<uint64_t> values) {
      entries.push_back({tag, type, std::move(values)});
    };
    // Entries are added in ascending tag order, as TIFF asks; a new one must go in at its place.
    add(256, 4, {w});
    add(257, 4, {h});
    add(258, 3, std::vector<uint64_t>(spp, 8));
    add(259, 3, {Plan.Compression});
    add(262, 3, {2});
    if (Plan.FillOrder) add(266, 3, {Plan.FillOrder});
    // Zeros hold the place of the offsets: the layout needs the number and type of the values,
    // while the values themselves depend on the layout.
    add(273, offsetsType, std::vector<uint64_t>(offsetEntries));
    if (Plan.HasOrientation) add(274, 3, {Plan.Orientation});
    add(277, 3, {spp});
    if (Plan.HasRowsPerStrip) add(278, 4, {Plan.RowsPerStrip});
    if (Plan.HasByteCounts) add(279, countsType, std::vector<uint64_t>(countEntries));
    add(284, 3, {1});
    if (Plan.Rgba) add(338, 3, {2});

    // Sizes: the directory, the values that do not fit in their entries,
    // the strips.
    size_t directory = (Plan.BigTiff ? 8 : 2) + entries.size() * (Plan.BigTiff ? 20 : 12) + (Plan.BigTiff ? 8 : 4);
    size_t outside = 0;
    for (const TEntry& e : entries) {
      const size_t bytes = e.Values.size() * TypeSize(e.Type);
      // Must round as the writing of more does below, or the strips would not lie at their
      // recorded offsets. Three SHORT values take 6 bytes: outside in a classic file, inside the
      // entry in BigTIFF.
      if (bytes > inlineSize) outside += bytes + (bytes & 1);
    }
    size_t stripsSize = 0;
    for (const std::string& d : data) stripsSize += d.size() + Plan.Padding;
    const uint64_t dirAt = Plan.DirectoryLast ? header + stripsSize : header;
    uint64_t at = Plan.DirectoryLast ? header : header + directory + outside;
    built.TrueOffsets.assign(strips, 0);
    built.TrueBytes.assign(strips, 0);
    // Walks the strips as they lie in the file but records them by strip number. The writing loop
    // must use the same order and padding.
    for (uint32_t s : order) {
      built.TrueOffsets[s] = at;
      built.TrueBytes[s] = data[s].size();
      at += data[s].size() + Plan.Padding;
    }
    const uint64_t fileSize = header + directory + outside + stripsSize;

    // The directory's values, true or lying; truncated to their type.
    const auto mask = [](uint16_t type) {
      return type == 3 ? uint64_t(0xFFFF) : type == 4 ? uint64_t(0xFFFFFFFF) : UINT64_MAX;
    };
    // Long enough for all strips even when the directory will list fewer, so a lie can be stored
    // at its strip without a bounds check; both are cut to the directory's length afterwards.
    std::vector<uint64_t> offsets(std::max<size_t>(offsetEntries, strips)), counts(std::max<size_t>(countEntries, strips));
    for (uint32_t s = 0; s < strips; ++s) {
      offsets[s] = built.TrueOffsets[s];
      counts[s] = built.TrueBytes[s];
    }
    // An entry past the strips: a strip's place, or past the file.
    for (size_t s = strips; s < offsets.size(); ++s) offsets[s] = fileSize + 7;
    for (size_t s = strips; s < counts.size(); ++s) counts[s] = 12345;
    // Set afresh in each pass, so nothing carries over from a layout that was given up.
    built.Lying = Plan.CutAt < fileSize;
    for (const TLie& lie : Plan.Lies) {
      if (strips == 0) break;
      const uint32_t s = lie.Strip % strips;
      // Lies start from the truth, not from an earlier lie; when two hit the same entry, the later
      // one stands.
      const uint64_t truth = lie.ByteCount ? built.TrueBytes[s] : built.TrueOffsets[s];
      uint64_t v = truth;
      switch (lie.Mode) {
        // The sum is modulo 2^64, so a Delta of -3 takes 3 off the true value.
        case lmShift: v = truth + uint64_t(lie.Delta); break;
        case lmOtherStrip: {
          // With 5 strips, strip 4 and Delta 3 give strip 2. A Delta that is a multiple of the
          // strip count gives the strip itself, and so the truth.
          const uint32_t t = uint32_t((uint64_t(s) + uint64_t(lie.Delta)) % strips);
          v = lie.ByteCount ? built.TrueBytes[t] : built.TrueOffsets[t];
          break;
        }
        case lmPastEnd: v = fileSize + uint64_t(lie.Delta); break;
        case lmZero: v = 0; break;
        case lmNear2p32: v = 0xFFFFFFFFull - uint64_t(lie.Delta); break;
        case lm2p63: v = (uint64_t(1) << 63) + uint64_t(lie.Delta); break;
        case lmNear2p64: v = UINT64_MAX - uint64_t(lie.Delta); break;
        case lmValue: v = uint64_t(lie.Delta); break;
      }
      (lie.ByteCount ? counts : offsets)[s] = v;
    }
    offsets.resize(offsetEntries);
    counts.resize(countEntries);
    bool fits = true;
    for (uint64_t v : offsets) fits = fits && (v & mask(offsetsType)) == v;
    // 70000 cut to 16 bits would be 4464, so the array becomes LONG. A lie too large for SHORT
    // widens it as well.
    if (!fits && offsetsType == 3) {
      offsetsType = 4;
      continue;
    }
    fits = true;
    for (uint64_t v : counts) fits = fits && (v & mask(countsType)) == v;
    if (!fits && countsType == 3 && Plan.HasByteCounts) {
      countsType = 4;
      continue;
    }
    // What still does not fit loses its high bits: 2^63 + 5 stored as LONG becomes 5.
    for (uint64_t& v : offsets) v &= mask(offsetsType);
    for (uint64_t& v : counts) v &= mask(countsType);
    // Judged on the values as stored, so a lie that happens to equal the truth leaves the file
    // honest. Entries the directory lacks are not counted here; RunTiff looks for those itself.
    for (uint32_t s = 0; s < strips && s < offsets.size(); ++s) built.Lying |= offsets[s] != built.TrueOffsets[s];
    for (uint32_t s = 0; s < strips && s < counts.size() && Plan.HasByteCounts; ++s)
      built.Lying |= counts[s] != built.TrueBytes[s];
    built.Offsets = offsets;
    built.ByteCounts = Plan.HasByteCounts ? counts : std::vector<uint64_t>();
    // The placeholders give way to lists of the same length and type, so the sizes worked out
    // above still hold.
    for (TEntry& e : entries) {
      if (e.Tag == 273) e.Values = offsets;
      if (e.Tag == 279) e.Values = counts;
    }

    // Header, directory and its outside values, strips.
    std::string& f = built.Bytes;
    f.assign(big ? "MM" : "II");
    if (Plan.BigTiff) {
      Put16(f, 43, big);
      Put16(f, 8, big);
      Put16(f, 0, big);
      Put64(f, dirAt, big);
    } else {
      Put16(f, 42, big);
      Put32(f, dirAt, big);
    }
    // dir takes the entries and more the values that do not fit in them. An entry points to moreAt
    // plus the length of more so far, so more has to follow the directory directly.
    std::string dir, more;
    const uint64_t moreAt = dirAt + directory;
    if (Plan.BigTiff) Put64(dir, entries.size(), big);
    else Put16(dir, entries.size(), big);
    for (const TEntry& e : entries) {
      Put16(dir, e.Tag, big);
      Put16(dir, e.Type, big);
      if (Plan.BigTiff) Put64(dir, e.Values.size(), big);
      else Put32(dir, e.Values.size(), big);
      std::string values;
      for (uint64_t v : e.Values) {
        if (e.Type == 3) Put16(values, v, big);
        else if (e.Type == 4) Put32(values, v, big);
        else Put64(values, v, big);
      }
      if (values.size() <= inlineSize) {
        // Short values stand at the start of the field in both byte orders, zeros after them: a
        // big-endian SHORT 1 is 00 01 00 00.
        values.resize(inlineSize, '\0');
        dir += values;
      } else {
        if (Plan.BigTiff) Put64(dir, moreAt + more.size(), big);
        else Put32(dir, moreAt + more.size(), big);
        more += values;
        if (more.size() & 1) more += '\0';
      }
    }
    // A link of 0 says that no further directory follows.
    if (Plan.BigTiff) Put64(dir, 0, big);
    else Put32(dir, 0, big);
    std::string stripBytes;
    for (uint32_t s : order) {
      stripBytes += data[s];
      stripBytes.append(Plan.Padding, '\0');
    }
    if (Plan.DirectoryLast) f += stripBytes + dir + more;
    else f += dir + more + stripBytes;
    // The cut comes last, so the offsets still speak of the whole file and may point past its end.
    if (Plan.CutAt < f.size()) f.resize(size_t(Plan.CutAt));
    return built;
  }
  // Not reached, as the third pass returns; it gives the function a value on its closing path.
  return built;
}

namespace {

// ------------------------------------------------------------ the inputs

// The fuzzer's bytes, taken in order; zeros once they run out.
class TBytes {
 public:
  // Keeps the pointer without copying, so the data must outlive the object.
  TBytes(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  uint8_t Next() { return FAt < FSize ? FData[FAt++] : 0; }
  // The first byte taken is the highest: 00 00 01 00 gives 256.
  uint32_t Next32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Next();
    return v;
  }
  // Copies what is left without moving on, so it belongs after the last Next. Once the bytes have
  // run out it is empty, and the builders fall back to their patterns.
  std::vector<uint8_t> Rest() { return std::vector<uint8_t>(FData + std::min(FAt, FSize), FData + FSize); }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

// A line this wide (RGB) is read without the read-ahead buffer.
constexpr uint32_t WideWidth = 87382;

// Remainders and small tables turn any bytes into a usable plan. The order of the reads gives the
// bytes their meaning: a read put in between changes what the saved inputs after it stand for.
TTiffPlan TiffPlanFrom(TBytes& in) {
  TTiffPlan p;
  const uint8_t flags = in.Next();
  p.BigTiff = flags & 1;
  p.BigEndian = flags & 2;
  p.Rgba = flags & 4;
  const uint16_t compressions[] = {1, 32773, 5, 1};
  // Stored data is listed twice, so half of the flag values choose it.
  p.Compression = compressions[(flags >> 3) & 3];
  p.FillOrder = flags & 0x20 ? (flags & 0x40 ? 2 : 1) : 0;
  p.DirectoryLast = flags & 0x80;
  // A wide picture only where it matters, stored, and only a few rows of
  // it: a few megabytes an input would slow the run tenfold.
  const uint8_t width = in.Next(), height = in.Next();
  const bool wide = width == 255 && p.Compression == 1;
  p.Width = wide ? WideWidth : 1 + width % 24;
  p.Height = wide ? 1 + height % 3 : 1 + height % 24;
  const uint8_t rows = in.Next();
  p.HasRowsPerStrip = rows != 0;
  // 0 leaves the field out, 1 writes 0, 2 writes 2^32 - 1, and the rest give 1 up to three more
  // than the height, so some strips claim more rows than the picture has.
  p.RowsPerStrip = rows == 1 ? 0 : rows == 2 ? UINT32_MAX : 1 + (rows - 3) % (p.Height + 3);
  const uint8_t orientation = in.Next();
  const uint16_t orientations[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 65535};
  p.HasOrientation = orientation != 0;
  // Byte 1 gives orientation 0, 2 gives 1 and 11 gives 65535, then the list repeats; byte 0 leaves
  // the field out.
  p.Orientation = orientations[(orientation + 10) % 11];
  p.StripOrder = in.Next();
  const uint8_t arrays = in.Next();
  const int extra[] = {0, -1, 1, 0};
  p.OffsetsExtra = extra[arrays & 3];
  p.ByteCountsExtra = extra[(arrays >> 2) & 3];
  // The value 3 drops the byte counts altogether, while for the offsets the same value means the
  // right number of entries.
  p.HasByteCounts = ((arrays >> 2) & 3) != 3;
  const uint16_t types[] = {4, 3, 16, 4};
  p.OffsetsType = types[(arrays >> 4) & 3];
  p.ByteCountsType = types[(arrays >> 6) & 3];
  const uint8_t layout = in.Next();
  p.Padding = layout & 0x0F;
  const uint8_t cut = in.Next();
  const uint8_t lies = in.Next() % 5;
  for (uint8_t i = 0; i < lies; ++i) {
    TLie lie;
    lie.Strip = in.Next();
    const uint8_t how = in.Next();
    lie.ByteCount = how & 1;
    lie.Mode = TLieMode((how >> 1) % 8);
    lie.Delta = int8_t(in.Next());
    // These modes count up from a strip or away from a limit, so the byte is taken as 0 to 255: -1
    // becomes 255. A negative Delta would step over the limit to its other side.
    if (lie.Mode == lmOtherStrip || lie.Mode == lmNear2p32 || lie.Mode == lmNear2p64 || lie.Mode == lm2p63)
      lie.Delta = uint8_t(lie.Delta);
    p.Lies.push_back(lie);
  }
  p.Pixels = in.Rest();
  // The cut as a share of the file, known once it is laid out.
  if (cut >= 0xC0) p.CutAt = uint64_t(cut - 0xC0);  // 64ths, scaled below
  return p;
}

// Takes the place of the window: it keeps the messages so the checks can look for them, and
// answers the question for a RAW size with the one the input chose.
struct THost : app::ISourceHost {
  std::vector<std::string> Messages;
  app::TRawSize RawSize;
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  bool QueryRawSize(int, int, int64_t, app::TRawSize& Size) override {
    Size = RawSize;
    return true;
  }
};

// One folder a process, for its one input file at a time; gone at exit.
std::string ScratchFolder() {
  static std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tiler-fuzz-XXXXXX";
    // mkdtemp writes the chosen name into the string itself, so pattern holds the real folder
    // afterwards.
    Check(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
    return pattern + "/";
  }();
  // Registered after folder has been built, so at exit the handler runs before the string is
  // destroyed. rmdir takes an empty folder, which is why TScratchFile removes its file first.
  static const bool removedAtExit = [] {
    std::atexit([] { ::rmdir(folder.c_str()); });
    return true;
  }();
  (void)removedAtExit;
  return folder;
}

// The input as a file with the extension that chooses its reader; removed
// when the input is done.
class TScratchFile {
 public:
  // The stream closes when the constructor ends, so the file is complete before a reader opens it.
  TScratchFile(const char* name, const std::string& bytes) : Path(ScratchFolder() + name) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    Check(bool(out), "cannot write the scratch file");
  }
  ~TScratchFile() { std::remove(Path.c_str()); }
  // A copy would remove the same file a second time, perhaps while the other is still in use.
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  const std::string Path;
};

// A refusal when the file is chosen says why: in a message, and in the
// text the window puts in its status.
void CheckRefusal(const app::TMondrel& source, const THost& host) {
  Check(!host.Messages.empty(), "a file refused when chosen shows no message");
  Check(!source.Refusal.empty(), "a file refused when chosen leaves no reason for the status");
}

// A short count is a failure even without a pending error; a negative one turns into a large
// unsigned number and does not match either.
bool LineRead(app::TMondrel& source, uint32_t j) {
  const app::Integer n = source.ReadLine(app::Integer(j));
  return !source.IOErrorPending() && app::Cardinal(n) == source.Info.LineSize;
}

// Swaps whole pixels from both ends inward, so the channels keep their order: A B C becomes C B A.
// The line must hold at least one pixel, or pixels - 1 would wrap.
void MirrorInto(std::vector<uint8_t>& line, size_t pixel) {
  const size_t pixels = line.size() / pixel;
  for (size_t a = 0, b = pixels - 1; a < b; ++a, --b)
    std::swap_ranges(line.begin() + a * pixel, line.begin() + (a + 1) * pixel, line.begin() + b * pixel);
}

int RunTiff(TTiffPlan plan) {
  // The cut, in 64ths of the whole file.
  if (plan.CutAt != UINT64_MAX) {
    // CutAt still holds 0 to 63 here, so the file is first built uncut to learn its size. A CutAt
    // of 32 with 1000 bytes becomes 500.
    TTiffPlan whole = plan;
    whole.CutAt = UINT64_MAX;
    plan.CutAt = BuildTiff(whole).Bytes.size() * plan.CutAt / 64;
  }
  const TBuiltTiff built = BuildTiff(plan);
  const TScratchFile file("in.tif", built.Bytes);
  const std::string& path = file.Path;
  const uint64_t fileSize = built.Bytes.size();
  const uint32_t strips = built.Strips, rps = built.RowsPerStrip;

  THost host;
  app::TMondrel source;
  const bool valid = app::IdentifyInput(source, host, path, 0, 0);
  uint16_t orientation = plan.HasOrientation ? plan.Orientation : 1;
  if (orientation < 1 || orientation > 8) orientation = 1;  // libtiff ignores the field
  const bool arraysShort = built.Offsets.size() < strips || (plan.HasByteCounts && built.ByteCounts.size() < strips);
  // An honest file leaves the reader no ground for failing. Missing byte counts are allowed for a
  // lone strip, whose size libtiff can work out; RowsPerStrip 0 is not held against a reader that
  // refuses it.
  const bool honest = !built.Lying && !arraysShort && !(plan.HasRowsPerStrip && plan.RowsPerStrip == 0) &&
                      (plan.HasByteCounts || strips == 1);
  if (!valid) {
    CheckRefusal(source, host);
    // Orientations 5 to 8 swap rows and columns, and a refusal is right for them even when the
    // file is sound.
    Check(!honest || orientation > 4, "a sound file is refused when chosen");
    return 0;
  }
  Check(host.Messages.empty() && source.Refusal.empty(), "a file accepted shows a message");
  Check(!arraysShort, "a strip array shorter than the strips is not refused when chosen");
  Check(orientation <= 4, "a turned orientation is not refused when chosen");

  // What libtiff makes of the byte counts (it works out a lone strip's
  // itself when the field is missing or looks wrong).
  std::vector<uint64_t> counts(strips);
  {
    // The c in the mode keeps libtiff from chopping a large stored strip into smaller ones, so its
    // strip numbers match those of the directory.
    TIFF* tif = TIFFOpen(path.c_str(), "rmcO");
    Check(tif != nullptr, "libtiff cannot open a file accepted");
    for (uint32_t s = 0; s < strips; ++s) {
      int error = 0;
      counts[s] = TIFFGetStrileByteCountWithErr(tif, s, &error);
      if (error) counts[s] = 0;
    }
    TIFFClose(tif);
  }

  // Emptied first, so a text found after a failure comes from the opening or reading and not from
  // IdentifyInput.
  source.LastError.clear();
  if (!source.OpenInFile(host, path)) {
    Check(!source.LastError.empty(), "a file not opened does not say why");
    Check(!honest, "a sound file is not opened");
    return 0;
  }
  const uint32_t spp = plan.Rgba ? 4 : 3;
  const size_t line = size_t(built.Picture.size() / std::max<uint32_t>(plan.Height, 1));
  const uint32_t h = std::max<uint32_t>(plan.Height, 1);
  // 3 and 4 store the bottom row first, 2 and 3 the right-hand pixel first; 3 is both.
  const bool bottomUp = orientation == 3 || orientation == 4, mirrored = orientation == 2 || orientation == 3;
  std::vector<uint8_t> expected(line);
  // libtiff takes LZW data that starts 0x00 0x01 (or 0x00 and any odd byte)
  // for the old, bit-reversed codes, and from then on decodes every strip
  // of the file with that decoder: after such a strip, true data is no
  // longer read as it is.
  bool oldLzwCodes = false;
  uint32_t lastStrip = UINT32_MAX;
  for (uint32_t j = 0; j < h; ++j) {
    const uint32_t r = bottomUp ? h - 1 - j : j;
    const uint32_t s = r / rps, k = r % rps;
    const uint64_t at = uint64_t(k) * line;
    const uint64_t offset = built.Offsets[s], count = counts[s];
    // The start of the data is looked at once on entering a strip. Testing offset against fileSize
    // before subtracting keeps the difference from wrapping, here and in the tests below.
    if (plan.Compression == 5 && s != lastStrip && count >= 2 && offset <= fileSize &&
        fileSize - offset >= count) {
      uint8_t first = uint8_t(built.Bytes[offset]), second = uint8_t(built.Bytes[offset + 1]);
      if (plan.FillOrder == 2) {
        first = Reversed(first);
        second = Reversed(second);
      }
      oldLzwCodes = oldLzwCodes || (first == 0 && (second & 1));
    }
    lastStrip = s;
    bool mustRead = false;  // the file holds the line: it must be read
    bool mayRead = false;   // a line handed over is checked against Expected
    bool known = false;
    if (plan.Compression == 1) {
      // A stored line is the bytes at its place, when both strip and file hold them.
      mustRead = mayRead = known = count >= at + line && offset <= fileSize && fileSize - offset >= at + line;
      if (known) {
        std::memcpy(expected.data(), built.Bytes.data() + offset + at, line);
        if (plan.FillOrder == 2)
          for (uint8_t& b : expected) b = Reversed(b);
      }
    } else {
      // A compressed strip is read whole, so it must lie in the file; where
      // it is some strip's true data, its rows are that strip's. Other data
      // decodes to what it may.
      const bool inFile = offset <= fileSize && fileSize - offset >= count;
      // t equal to strips means that no strip's true data starts at this offset. A count larger
      // than the true one still matches, as the data ends before the surplus.
      uint32_t t = strips;
      for (uint32_t u = 0; u < strips && inFile; ++u)
        if (offset == built.TrueOffsets[u] && count >= built.TrueBytes[u]) t = u;
      // The last strip may be shorter: with 10 rows, 4 to a strip, strip 2 has 2, so its rows 2
      // and 3 have no known content.
      const uint32_t rowsOfT = t < strips ? std::min(rps, h - t * rps) : 0;
      known = k < rowsOfT && !oldLzwCodes;
      // Data borrowed from another strip may be refused, but if it is handed over it must be that
      // strip's rows.
      mustRead = known && t == s;
      mayRead = inFile;
      if (known) std::memcpy(expected.data(), built.Picture.data() + (size_t(t) * rps + k) * line, line);
    }
    const bool read = LineRead(source, j);
    if (!read) {
      Check(!source.LastError.empty(), "a line not read does not say why");
      Check(!mustRead, "a line the file holds is not read");
      Check(!honest, "a sound file does not read whole");
      // The first unread line ends the test; the checks above have shown that the failure was
      // explained and allowed.
      break;
    }
    Check(mayRead, "a line handed over that the file does not hold");
    if (!known) continue;
    // expected is in the file's order up to here, while the reader hands lines over left to right.
    if (mirrored) MirrorInto(expected, spp);
    Check(std::memcmp(source.LineBuffer(), expected.data(), line) == 0,
          "a line handed over is not the bytes the file places at its row");
  }
  source.CloseInFile();
  return 0;
}

// KRO: a header that may lie about anything, then pixels, cut anywhere.
int RunKro(TBytes& in) {
  const uint8_t form = in.Next();
  uint32_t w, h;
  // Large sides come from these few forms; the others give 0 to 39, zero included, so that most
  // files are small enough to be read whole.
  if (form >= 0xF0) {
    w = in.Next32();
    h = in.Next32();
  } else {
    w = in.Next() % 40;
    h = in.Next() % 40;
  }
  const uint8_t bitsByte = in.Next(), channelsByte = in.Next(), versionByte = in.Next();
  const uint32_t bits = bitsByte < 0xE0 ? 8 : bitsByte < 0xF0 ? 16 : bitsByte;
  const uint32_t channels = channelsByte < 0xF0 ? 4 : channelsByte & 0x0F;
  const char version = versionByte < 0xF0 ? 1 : char(versionByte & 0x0F);
  // A form ending in 0x0F spoils the magic; 0xFF does so together with full 32-bit sides.
  const bool magic = (form & 0x0F) != 0x0F;
  const uint8_t cut = in.Next();
  std::string file = magic ? "KRO" : "KRP";
  file += version;
  // Four big-endian fields after the four bytes of magic and version make a header of 20 bytes,
  // the start of the pixels in the checks below.
  for (uint32_t v : {w, h, bits, channels})
    for (int i = 3; i >= 0; --i) file += char(v >> (8 * i));
  const std::vector<uint8_t> rest = in.Rest();
  const size_t line = size_t(w) * 4;
  // Writes at most 64 rows and 256 KiB whatever the header promises. line is capped before the
  // multiplication, which keeps the product small.
  const size_t want = std::min<size_t>(size_t(std::min<uint32_t>(h, 64)) * std::min<size_t>(line, 1 << 18), 1 << 18);
  for (size_t i = 0; i < want; ++i) file += rest.empty() ? char(i * 31 + 5) : char(rest[i % rest.size()]);
  // May cut into the header too: 0xC0 leaves an empty file, 0xE0 half of it.
  if (cut >= 0xC0) file.resize(file.size() * (cut - 0xC0) / 64);

  const TScratchFile scratch("in.kro", file);
  const std::string& path = scratch.Path;
  THost host;
  app::TMondrel source;
  const bool valid = app::IdentifyInput(source, host, path, 0, 0);
  // Missing pixels are no ground for refusal: a header in order is accepted, and the gap shows
  // when the lines are read.
  const bool sound = file.size() >= 20 && magic && version == 1 && bits == 8 && channels == 4 && w != 0 &&
                     h != 0 && w <= app::MaxImageSide && h <= app::MaxImageSide;
  Check(valid == sound, "a KRO header is judged wrongly");
  if (!valid) {
    CheckRefusal(source, host);
    return 0;
  }
  source.LastError.clear();
  Check(source.OpenInFile(host, path), "a KRO accepted is not opened");
  for (uint32_t j = 0; j < h; ++j) {
    const bool inFile = 20 + (uint64_t(j) + 1) * line <= file.size();
    if (!LineRead(source, j)) {
      Check(!inFile, "a KRO line the file holds is not read");
      Check(!source.LastError.empty(), "a KRO line not read does not say why");
      break;
    }
    Check(inFile, "a KRO line handed over that the file does not hold");
    Check(std::memcmp(source.LineBuffer(), file.data() + 20 + j * line, line) == 0,
          "a KRO line is not the file's bytes");
  }
  source.CloseInFile();
  return 0;
}

// RAW: a size from the dialog that may not match the file's.
int RunRaw(TBytes& in) {
  THost host;
  host.RawSize.Width = in.Next() % 40;
  host.RawSize.Height = in.Next() % 40;
  host.RawSize.EightBit = in.Next() < 0xF0;
  const uint8_t sizeByte = in.Next();
  const std::vector<uint8_t> rest = in.Rest();
  // Three channels of one or two bytes. The second kind is built as well, to see that it is
  // refused.
  const size_t pixel = host.RawSize.EightBit ? 3 : 6, line = host.RawSize.Width * pixel;
  std::string file;
  const size_t whole = line * host.RawSize.Height;
  // The file is exact, up to 15 bytes too long, or a share in 64ths. For 4 by 2 pixels whole is
  // 24, and 0xE0 leaves 12: the first line and nothing of the second.
  const size_t size = sizeByte < 0x80 ? whole : sizeByte < 0xC0 ? whole + sizeByte % 16 : whole * (sizeByte - 0xC0) / 64;
  for (size_t i = 0; i < size; ++i) file += rest.empty() ? char(i * 29 + 1) : char(rest[i % rest.size()]);
  const TScratchFile scratch("in.raw", file);
  const std::string& path = scratch.Path;
  app::TMondrel source;
  const bool valid = app::IdentifyInput(source, host, path, 0, 0);
  // The length of the file plays no part: a short one is accepted and fails at the first line it
  // does not hold.
  const bool sound = host.RawSize.Width != 0 && host.RawSize.Height != 0 && host.RawSize.EightBit;
  Check(valid == sound, "a RAW size is judged wrongly");
  if (!valid) {
    CheckRefusal(source, host);
    return 0;
  }
  source.LastError.clear();
  Check(source.OpenInFile(host, path), "a RAW accepted is not opened");
  for (uint32_t j = 0; j < host.RawSize.Height; ++j) {
    const bool inFile = (uint64_t(j) + 1) * line <= file.size();
    if (!LineRead(source, j)) {
      Check(!inFile, "a RAW line the file holds is not read");
      Check(!source.LastError.empty(), "a RAW line not read does not say why");
      break;
    }
    Check(inFile, "a RAW line handed over that the file does not hold");
    Check(std::memcmp(source.LineBuffer(), file.data() + j * line, line) == 0, "a RAW line is not the file's bytes");
  }
  source.CloseInFile();
  return 0;
}

}  // namespace

void StartTilerUnits() { app::InitializeTiffHooks(); }

int TilerInput(const uint8_t* data, size_t size) {
  TBytes in(data, size);
  // Two of the four values lead to TIFF, the format with the most to vary. This byte is used up,
  // so the builders start at the second one.
  switch (in.Next() & 3) {
    case 2: return RunKro(in);
    case 3: return RunRaw(in);
    default: return RunTiff(TiffPlanFrom(in));
  }
}

}  // namespace fuzz
