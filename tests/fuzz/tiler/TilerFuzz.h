// Fuzz entry point of the tiler's input reader, shared by the libFuzzer
// target and by the test that replays its corpus; and the small TIFF
// writer it builds its inputs with, which the reader's tests use for
// hand-made files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Installs the program's quiet libtiff handlers (nothing printed).
void StartTilerUnits();

// The fuzzer's bytes as a TIFF, KRO or RAW input (the first byte chooses),
// written to a scratch file, identified, opened and read a line at a time
// as a run reads it. Every line handed over must be exactly the bytes the
// file places at that row, and lie wholly inside the file; a file read
// as it claims must read whole; a file refused must say why. Anything else
// aborts.
int TilerInput(const uint8_t* data, size_t size);

// A value the writer puts into a strip's offset or byte count instead of
// the true one.
enum TLieMode : uint8_t {
  lmShift,       // the true value plus Delta
  lmOtherStrip,  // the true value of strip (this one + Delta) mod the strips
  lmPastEnd,     // the file's size plus Delta
  lmZero,
  lmNear2p32,    // 2^32 - 1 - Delta
  lm2p63,        // 2^63 + Delta
  lmNear2p64,    // 2^64 - 1 - Delta
  lmValue,       // Delta itself
};

struct TLie {
  uint32_t Strip = 0;
  bool ByteCount = false;  // else the offset
  TLieMode Mode = lmShift;
  int64_t Delta = 0;
};

// A chunky 8-bit RGB or RGBA TIFF in strips.
struct TTiffPlan {
  bool BigTiff = false;
  bool BigEndian = false;
  bool Rgba = false;
  uint16_t Compression = 1;  // 1 stored, 32773 PackBits, 5 LZW
  uint16_t FillOrder = 0;    // 0: no field
  uint32_t Width = 2, Height = 2;
  bool HasRowsPerStrip = true;
  uint32_t RowsPerStrip = 1;
  bool HasOrientation = false;
  uint16_t Orientation = 1;
  bool DirectoryLast = false;  // the directory after the strips
  uint32_t StripOrder = 0;     // 0 in order; else a seed for another order
  uint8_t Padding = 0;         // bytes between strips
  int OffsetsExtra = 0;        // entries beyond (or, negative, short of) one a strip
  int ByteCountsExtra = 0;
  bool HasByteCounts = true;
  uint16_t OffsetsType = 4;  // 3 SHORT (when every value fits), 4 LONG, 16 LONG8 (BigTIFF)
  uint16_t ByteCountsType = 4;
  std::vector<TLie> Lies;
  uint64_t CutAt = UINT64_MAX;  // the file ends there
  // The picture, rows top to bottom as stored; repeated to fill the image
  // (a pattern when empty).
  std::vector<uint8_t> Pixels;
};

struct TBuiltTiff {
  std::string Bytes;
  uint32_t Strips = 0;        // as a reader counts them
  uint32_t RowsPerStrip = 0;  // in effect (the height for one strip)
  std::vector<uint8_t> Picture;  // Width x Height pixels, stored order
  std::vector<uint64_t> TrueOffsets, TrueBytes;   // where each strip's data is
  std::vector<uint64_t> Offsets, ByteCounts;      // what the directory says (its entries)
  bool Lying = false;  // a value other than the true one, or the file cut
};

TBuiltTiff BuildTiff(const TTiffPlan& Plan);

}  // namespace fuzz
