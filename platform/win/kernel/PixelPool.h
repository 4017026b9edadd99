#pragma once
// Large pixel buffers (window surfaces, the display's copies of them,
// bitmaps and DIB sections) are made and dropped with every window and
// picture. Fresh pages for each cost a fault per page and, returned, an
// unmapping; a few recently dropped buffers of each size are kept for the
// next one of that size instead.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace win {

// A buffer of `count` words, each `fill`: a kept one of that size when there
// is one, else a new one.
std::vector<uint32_t> TakePixelWords(size_t count, uint32_t fill);
// Hands a buffer back for reuse (small ones are simply freed). Leaves it empty.
void GivePixelWordsBack(std::vector<uint32_t>& words);

// The same for buffers of bytes (bitmaps' rows, DIB sections' bits); kept
// bytes and kept words share one pool and one limit.
std::vector<uint8_t> TakePixelBytes(size_t count, uint8_t fill);
void GivePixelBytesBack(std::vector<uint8_t>& bytes);

// How much must be handed back after a buffer before the pool hands it out
// again: 0, but for a build under AddressSanitizer.
size_t PixelPoolQuarantine();

}  // namespace win
