#pragma once
// Large pixel buffers (window surfaces, the display's copies of them) are
// made and dropped with every window. Fresh pages for each cost a fault per
// page and, returned, an unmapping; a few recently dropped buffers of each
// size are kept for the next window of that size instead.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace win {

// A buffer of `count` words, each `fill`: a kept one of that size when there
// is one, else a new one.
std::vector<uint32_t> TakePixelWords(size_t count, uint32_t fill);
// Hands a buffer back for reuse (small ones are simply freed). Leaves it empty.
void GivePixelWordsBack(std::vector<uint32_t>& words);

}  // namespace win
