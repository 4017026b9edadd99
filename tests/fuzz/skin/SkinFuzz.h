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

// Any bytes as a packed skin: read, and when they read, loaded as a skin
// stored in a form and its sections painted. Only the library's errors may
// come out.
int LoadPackedSkin(const uint8_t* data, size_t size);

// Any bytes as a skin description ("Options.dat") beside the default
// skin's pictures: loaded with the hue and saturation the first byte
// chooses, and every section painted in two states over a parent image.
// Only the library's errors may come out; message forms are answered.
int LoadSkinDescription(const uint8_t* data, size_t size);

}  // namespace fuzz
