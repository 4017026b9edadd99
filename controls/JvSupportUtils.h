// Number helpers of the extended controls: digits in any base and the
// four-digit year of a two-digit one.
#pragma once

#include <cstdint>
#include <string>

namespace controls {

// "0" for 0; otherwise the digits of Value in Base, most significant first,
// digits above 9 as "A" upward; padded on the left with "0" to Digits.
std::string ValueToBase(int digits, int base, uint64_t value);
// Sums digit * Base^position over the upper-cased text, a digit being the
// character code - 48 up to code 64 and - 55 above; nothing is validated.
int64_t BaseToValue(const std::string& text, int base);
// Maps a year below 100 into the hundred years starting at the pivot
// (a pivot below 100 counts from 1900); raises rtl::Exception
// "JvSupportUtils.MakeYear4Digit: Pivot < 0" for a negative pivot.
int MakeYear4Digit(int year, int pivot);

}  // namespace controls
