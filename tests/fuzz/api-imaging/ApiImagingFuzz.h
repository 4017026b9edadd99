// The imaging library's API fuzz target (see ApiImagingFuzz.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

void StartApiImagingUnits();
int ApiImaging(const uint8_t* data, size_t size);
// The names of the vocabulary's entries, in the order the input picks them.
std::vector<std::string> ApiImagingVocabulary();

}  // namespace fuzz
