// Entry points of the API fuzz targets of the skin engine and the skinned
// windows, shared by the libFuzzer programs and by the test that replays
// their corpora. The runtime's, framework's and skin engine's units must be
// started (fuzz::StartSkinUnits in the fuzzer, the test environment in the
// test program).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Starts the runtime's, the framework's and the whole skin library's units
// once (the fuzzers; the test program starts its own).
void StartApiUnits();

// The input as a program over a small world: skin managers, a form with
// hostile windowed and graphic children carrying skin state, bitmaps; the
// vocabulary is the engine's routines (the manager and its settings,
// loading and changes, colours, section and mask painting, timers, the
// message utilities). Invariants checked after the program: no freed
// child is left in a parent's list, and the graphic children painted
// twice give the same pixels.
int ApiSkin(const uint8_t* data, size_t size);

// The same over skinned forms: a form with its skin provider and title
// buttons, framework controls of every kind adapted, an MDI parent with
// children and a window menu, skinned menus, a foreign window with skinned
// scroll bars, and the mouse, keys and messages of the headless display.
// Invariants: every live window has at most one adapter and it is its
// own; a freed control is gone from its parent's list.
int ApiSkinnedWindows(const uint8_t* data, size_t size);

}  // namespace fuzz
