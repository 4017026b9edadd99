// Fuzz entry point of the variants' tagged stream form, shared by the
// libFuzzer target and by the test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Any bytes as a stream: read as a variant; what reads is written again and
// must read back to the same bytes.
int VariantStream(const uint8_t* data, size_t size);

}  // namespace fuzz
