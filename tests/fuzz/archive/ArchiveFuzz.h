// Fuzz entry point of the multi-file archive reader, shared by the
// libFuzzer target and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The fuzzer's bytes as a viewer archive, unpacked into a scratch target
// folder that holds a link out of it and a dangling link. Only the
// library's errors may come out; nothing may be written outside the target
// folder, and the folder may hold only what the reader makes (folders and
// files) besides the two links. Anything else aborts.
int ExtractArchive(const uint8_t* data, size_t size);

}  // namespace fuzz
