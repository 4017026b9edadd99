// Fuzz entry points of object streaming, shared by the libFuzzer targets and
// by the test that replays their seed corpora.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Any bytes as a binary object stream: read into a sample form (only the
// runtime's exceptions may come out), and converted to text, which must
// convert back to a stream giving the same text.
int ObjectStream(const uint8_t* data, size_t size);

// Any bytes as the text form: what converts must give the same binary again
// after a trip through the text written from it.
int ObjectText(const uint8_t* data, size_t size);

}  // namespace fuzz
