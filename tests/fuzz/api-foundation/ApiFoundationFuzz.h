// The API fuzz target of the control foundation: the input as a program
// over a world of the foundation's objects (see ApiWorld.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ApiWorld.h"

namespace fuzz::api {

const std::vector<TEntry>& FoundationVocabulary();
int ApiFoundation(const uint8_t* Data, size_t Size);
// The target's theme library, registered before the units start.
void RegisterThemeLibrary();

}  // namespace fuzz::api
