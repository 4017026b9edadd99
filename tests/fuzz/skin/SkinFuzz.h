// Fuzz entry point of the skin engine's PNG picture class, shared by the
// libFuzzer target and by the test that replays its seed corpus. The
// runtime's, framework's and skin engine's units must be started
// (StartSkinUnits in the fuzzer, the test environment in the test program).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Starts the runtime's, the framework's and the skin engine's units once.
void StartSkinUnits();

// Any bytes given to TPNGGraphic::LoadFromStream: only the library's
// errors may come out, and what loads is read back pixel by pixel and
// drawn, at its size and scaled, onto a 32-bit bitmap.
int LoadSkinPng(const uint8_t* data, size_t size);

}  // namespace fuzz
