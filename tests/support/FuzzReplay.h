// Replays a fuzz target's seed corpus (tests/fuzz/<corpus>) through its entry
// point in the normal build, so every seed, and every finding added to a
// corpus, stays a regression test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace testsupport {

inline void ReplayFuzzCorpus(const char* corpus, int (*target)(const uint8_t*, size_t)) {
  const std::filesystem::path dir = std::filesystem::path(TESSELOR_SOURCE_DIR) / "tests/fuzz" / corpus;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(target(bytes.data(), bytes.size()), 0);
    ++files;
  }
  EXPECT_GT(files, 0) << "empty corpus " << dir;
}

}  // namespace testsupport
