// The API fuzz target of the editors: the input as a program over a world
// of editors, their properties, repositories and style controllers (see
// ../api-foundation/ApiWorld.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/fuzz/api-foundation/ApiWorld.h"

namespace fuzz::api {

const std::vector<TEntry>& EditorsVocabulary();
int ApiEditors(const uint8_t* Data, size_t Size);

}  // namespace fuzz::api
