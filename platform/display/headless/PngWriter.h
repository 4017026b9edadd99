// A minimal PNG writer for screenshots: 8-bit RGBA, no filtering, one
// zlib stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win::display {

// BGRA pixels, rows top-down, width * height of them. When keepAlpha is
// false the image is written opaque.
std::vector<uint8_t> EncodePng(const uint32_t* bgra, int width, int height, bool keepAlpha);
bool WritePngFile(const std::string& path, const uint32_t* bgra, int width, int height,
                  bool keepAlpha);

}  // namespace win::display
