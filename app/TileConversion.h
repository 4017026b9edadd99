// Level-0 tiles made from their raw files: a JPG tile encoded, a PNG tile
// read back and saved, a RAW tile kept as it is. The raw file of a JPG or
// PNG tile is the run's temporary and goes once read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/TilingRun.h"
#include "platform/rtl/FileUtils.h"

namespace app {

class TOutputFolder;
struct TTileJob;

class TTileConverter {
 public:
  // The run's Output and Options, as they are when a tile is converted.
  TTileConverter(const TOutputFolder& Output, const TRunOptions& Options) : FOutput(Output), FOptions(Options) {}
  TTileConverter(const TTileConverter&) = delete;
  TTileConverter& operator=(const TTileConverter&) = delete;

  // Encodes BaseName + ".raw" (TileW x TileH pixels R, G, B) as a JPEG file
  // BaseName + ".jpg" when the run's format is JPG, or as a PNG file
  // BaseName + ".png" when it is PNG, then deletes the raw file (only while
  // it is Raw, when that is known); RAW runs keep their raw tiles.
  void ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH,
                      const rtl::TFileIdentity& Raw = rtl::TFileIdentity());
  // Encodes Job on the calling thread with the run's quality (EncodeTile).
  void EncodeTile(const TTileJob& Job);
  // Lets the memory of the last tile read back go.
  void ReleaseBuffer() { std::vector<uint8_t>().swap(FRawTile); }

 private:
  void WritePngTile(const std::string& BaseName, Integer TileW, Integer TileH, size_t Got);

  const TOutputFolder& FOutput;
  const TRunOptions& FOptions;
  std::vector<uint8_t> FRawTile;  // a raw tile read back for conversion
};

}  // namespace app
