// Fuzz entry points of the mask engine, shared by the libFuzzer targets and
// by the test that replays their seed corpus in the normal build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Any bytes as a pattern: compiled, and when it compiles, matched against
// a fixed probe text.
int RegExprCompile(const uint8_t* data, size_t size);

// First byte: options (bit 0 case-insensitive, bit 1 automatic literals);
// then a pattern up to the first 0x00 byte; the rest is typed one byte at a
// time, where 0x08 steps back, 0x7F restarts and 0x1A takes the rest as
// AcceptedText.
int RegExprMatch(const uint8_t* data, size_t size);

}  // namespace fuzz
