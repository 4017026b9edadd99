/*
 * Turns 32-bit pixels into a PNG held in memory and saves it to disk. EncodePng appends the IHDR,
 * IDAT and IEND chunks in the order the format requires, and PutChunk frames each with its length
 * and checksum. WritePngFile opens its output only after the whole image is encoded, and reports
 * failure as false.
 */
#include "platform/display/headless/PngWriter.h"

#include <zlib.h>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/FileUtils.h"

namespace win::display {

namespace {

// PNG integers are big-endian whatever the host: 800 (0x320) goes out as 00 00 03 20.
void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  PutBE32(out, uint32_t(size));
  // Taken after the length, because the CRC covers the type and data but not the length field.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
  PutBE32(out, uint32_t(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint32_t* bgra, int width, int height, bool keepAlpha) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, uint32_t(width));
  PutBE32(header, uint32_t(height));
  header.push_back(8);  // bit depth
  header.push_back(6);  // colour type RGBA
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering (each row uses filter 0)
  header.push_back(0);  // no interlace
  PutChunk(out, "IHDR", header.data(), header.size());

  // One extra byte per row holds the filter type, so a width of 2 gives 9 bytes.
  const size_t rowBytes = size_t(width) * 4 + 1;
  std::vector<uint8_t> raw(rowBytes * size_t(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = raw.data() + rowBytes * size_t(y);
    row[0] = 0;
    const uint32_t* src = bgra + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = src[x];
      // Shifts, not byte copies, reorder the channels: 0xFF102030 becomes 10 20 30 FF.
      row[1 + x * 4] = uint8_t(p >> 16);
      row[2 + x * 4] = uint8_t(p >> 8);
      row[3 + x * 4] = uint8_t(p);
      row[4 + x * 4] = keepAlpha ? uint8_t(p >> 24) : 255;
    }
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // packedSize goes in as the buffer's capacity and comes back as the compressed length, so IDAT
  // takes it and not packed.size().
  compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED);
  PutChunk(out, "IDAT", packed.data(), packedSize);
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

bool WritePngFile(const std::string& path, const uint32_t* bgra, int width, int height,
                  bool keepAlpha) {
  const std::vector<uint8_t> data = EncodePng(bgra, width, height, keepAlpha);
  // The path is the system's; written anew, so a failed write keeps the
  // file that was there.
  std::string name;
  // The size limit keeps the casts to rtl::Integer below from overflowing.
  if (data.size() > size_t(INT32_MAX) || !rtl::SystemToAnsiFileName(path, name)) return false;
  try {
    rtl::TFileSave save(name);
    // A short write leaves before Commit.
    if (rtl::FileWrite(save.Handle(), data.data(), rtl::Integer(data.size())) != rtl::Integer(data.size()))
      return false;
    save.Commit();
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

}  // namespace win::display
