#include "platform/win/kernel/PixelPool.h"

#include <gtest/gtest.h>

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#define POOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_TEST_ASAN 1
#endif
#endif
#ifdef POOL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Sizes no window of any test has, and each test its own, so what a test
// hands back is all the pool holds of them whichever tests ran before it.
constexpr size_t kWords = 640 * 331;
constexpr size_t kOtherWords = 640 * 333;

// Under AddressSanitizer a buffer handed back goes out again only once its
// quarantine has passed: until then, buffers of its size are fresh ones.
#ifdef POOL_TEST_ASAN
constexpr bool kSameMemory = false;
#else
constexpr bool kSameMemory = true;
#endif

// The same buffer handed out again (under AddressSanitizer, a fresh one).
void ExpectReused(const void* given, const void* kept) {
  if (kSameMemory) EXPECT_EQ(given, kept);
  else EXPECT_NE(given, kept);
}

// A buffer handed back is no one's: a stale pointer into it, at either end,
// is reported.
void ExpectHidden(const void* first, const void* last) {
#ifdef POOL_TEST_ASAN
  EXPECT_TRUE(__asan_address_is_poisoned(first));
  EXPECT_TRUE(__asan_address_is_poisoned(last));
#else
  (void)first;
  (void)last;
#endif
}

template <class T>
bool AllAre(const std::vector<T>& v, T value) {
  return std::all_of(v.begin(), v.end(), [&](T x) { return x == value; });
}

TEST(PixelPool, AKeptBufferComesBackOldestFirstFilledAsAsked) {
  std::vector<uint32_t> first = win::TakePixelWords(kWords, 0xFF000000u);
  ASSERT_EQ(first.size(), kWords);
  EXPECT_TRUE(AllAre(first, 0xFF000000u));
  std::fill(first.begin(), first.end(), 0x12345678u);
  const uint32_t* firstData = first.data();
  std::vector<uint32_t> second = win::TakePixelWords(kWords, 0);
  const uint32_t* secondData = second.data();
  std::vector<uint32_t> other = win::TakePixelWords(kOtherWords, 0);
  const uint32_t* otherData = other.data();

  win::GivePixelWordsBack(first);
  win::GivePixelWordsBack(other);
  win::GivePixelWordsBack(second);
  EXPECT_TRUE(first.empty());
  EXPECT_TRUE(second.empty());
  ExpectHidden(firstData, firstData + kWords - 1);

  // The oldest of the size asked for, whatever was handed back later, and
  // never the old pixels.
  std::vector<uint32_t> again = win::TakePixelWords(kWords, 7);
  ExpectReused(again.data(), firstData);
  EXPECT_TRUE(AllAre(again, 7u));
  std::vector<uint32_t> next = win::TakePixelWords(kWords, 9);
  ExpectReused(next.data(), secondData);
  std::vector<uint32_t> otherAgain = win::TakePixelWords(kOtherWords, 0);
  ExpectReused(otherAgain.data(), otherData);
  EXPECT_EQ(otherAgain.size(), kOtherWords);

  // Small buffers are the allocator's business: handed back, they are freed.
  std::vector<uint32_t> small = win::TakePixelWords(100, 1);
  EXPECT_EQ(small.size(), 100u);
  win::GivePixelWordsBack(small);
  EXPECT_TRUE(small.empty());
  EXPECT_TRUE(win::TakePixelWords(0, 5).empty());
}

// Bitmaps' bytes share the pool: kept hidden, they come back filled as asked,
// and words are never served for bytes.
TEST(PixelPool, KeptBytesComeBackFilledAndOnlyAsBytes) {
  constexpr size_t kWords = 640 * 341, kBytes = 4 * kWords;
  std::vector<uint8_t> bytes = win::TakePixelBytes(kBytes, 0);
  ASSERT_EQ(bytes.size(), kBytes);
  std::fill(bytes.begin(), bytes.end(), uint8_t(0xAB));
  const uint8_t* data = bytes.data();
  std::vector<uint32_t> words = win::TakePixelWords(kWords, 1);
  win::GivePixelWordsBack(words);
  win::GivePixelBytesBack(bytes);
  EXPECT_TRUE(bytes.empty());
  ExpectHidden(data, data + kBytes - 1);
  std::vector<uint8_t> again = win::TakePixelBytes(kBytes, 0);
  ExpectReused(again.data(), data);
  EXPECT_TRUE(AllAre(again, uint8_t(0)));
  std::vector<uint32_t> wordsAgain = win::TakePixelWords(kWords, 2);
  EXPECT_NE(static_cast<const void*>(wordsAgain.data()), static_cast<const void*>(data));
  EXPECT_TRUE(AllAre(wordsAgain, 2u));
}

// A stale pointer into a buffer handed back is reported under the
// sanitizers even once buffers of its size are handed out again.
TEST(PixelPool, AStalePointerIsReportedAfterItsSizeIsHandedOutAgain) {
  constexpr size_t kWords = 640 * 335;
  std::vector<uint32_t> given = win::TakePixelWords(kWords, 1);
  const uint32_t* stale = given.data();
  win::GivePixelWordsBack(given);
  std::vector<std::vector<uint32_t>> later;
  for (int i = 0; i < 3; ++i) later.push_back(win::TakePixelWords(kWords, 2));
  ExpectHidden(stale, stale + kWords - 1);
  for (const auto& v : later) EXPECT_TRUE(AllAre(v, 2u));
  for (auto& v : later) win::GivePixelWordsBack(v);
}

// Once as much as the quarantine holds has been handed back after it, a kept
// buffer is reused, in either build.
TEST(PixelPool, AKeptBufferGoesOutAgainOnceItsQuarantineHasPassed) {
  constexpr size_t kOwnWords = 640 * 337, kLaterWords = 1024 * 1024;
  std::vector<uint32_t> kept = win::TakePixelWords(kOwnWords, 1);
  const uint32_t* keptData = kept.data();
  win::GivePixelWordsBack(kept);
  std::vector<std::vector<uint32_t>> later;
  for (size_t given = 0; given < win::PixelPoolQuarantine(); given += kLaterWords * sizeof(uint32_t))
    later.push_back(win::TakePixelWords(kLaterWords, 0));
  ExpectHidden(keptData, keptData + kOwnWords - 1);
  for (auto& v : later) win::GivePixelWordsBack(v);
  std::vector<uint32_t> again = win::TakePixelWords(kOwnWords, 3);
  EXPECT_EQ(again.data(), keptData);
  EXPECT_TRUE(AllAre(again, 3u));
}

}  // namespace
