// zlib streams (header, deflate data, checksum) made by zlib itself, for
// the tests of the readers that take them.
#pragma once

#include <zlib.h>

#include <string>

namespace testsupport {

inline std::string Deflated(const std::string& Data, int Level = 9) {
  uLongf size = compressBound(uLong(Data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
            uLong(Data.size()), Level);
  out.resize(size);
  return out;
}

}  // namespace testsupport
