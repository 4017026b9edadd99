#include "controls/JvSupportUtils.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/win/Locale.h"

namespace controls {

std::string ValueToBase(int digits, int base, uint64_t value) {
  char buffer[65];  // 64 binary digits at most
  char* p = buffer + sizeof buffer;
  if (value == 0) {
    *--p = '0';
  } else if (base >= 2) {
    for (; value != 0; value /= uint64_t(base)) {
      const int d = int(value % uint64_t(base));
      *--p = char(d <= 9 ? '0' + d : d + 55);
    }
  }
  const size_t length = size_t(buffer + sizeof buffer - p);
  const size_t padding = digits > int(length) ? size_t(digits) - length : 0;
  std::string result(padding + length, '0');
  std::copy(p, buffer + sizeof buffer, result.begin() + std::ptrdiff_t(padding));
  return result;
}

int64_t BaseToValue(const std::string& text, int base) {
  std::string upper = text;
  win::CharUpperBuffA(upper.data(), win::DWORD(upper.size()));
  uint64_t result = 0, weight = 1;  // wraps as the original's integer arithmetic does
  for (size_t i = upper.size(); i-- > 0;) {
    const int code = static_cast<unsigned char>(upper[i]);
    const int digit = code <= 64 ? code - 48 : code - 55;
    result += uint64_t(int64_t(digit)) * weight;
    weight *= uint64_t(base);
  }
  return int64_t(result);
}

int MakeYear4Digit(int year, int pivot) {
  if (pivot < 0) throw rtl::Exception("JvSupportUtils.MakeYear4Digit: Pivot < 0");
  if (year == 100) year = 0;
  if (pivot == 100) pivot = 0;
  if (pivot < 100) pivot += 1900;
  if (year < 0 || year > 99) return year;
  int result = year + pivot / 100 * 100;
  if (result < pivot) result += 100;
  return result;
}

}  // namespace controls
