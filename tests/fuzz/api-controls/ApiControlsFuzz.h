// The extended controls' API fuzz target (see ApiControlsFuzz.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

void StartApiControlsUnits();
int ApiControls(const uint8_t* data, size_t size);
// The names of the vocabulary's entries, in the order the input picks them.
std::vector<std::string> ApiControlsVocabulary();

}  // namespace fuzz
