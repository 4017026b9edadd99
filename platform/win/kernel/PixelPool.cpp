#include "PixelPool.h"

#include <algorithm>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define PIXEL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXEL_POOL_ASAN 1
#endif
#endif
#ifdef PIXEL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace win {
namespace {

// Buffers under this size come from the allocator's own recycled memory.
constexpr size_t kSmallestKept = 32 * 1024;  // words: 128 KiB
// What is kept in all: a few windows' worth.
constexpr size_t kMostKeptWords = 16 * 1024 * 1024;  // 64 MiB

struct TPool {
  std::mutex Lock;
  std::vector<std::vector<uint32_t>> Kept;  // oldest first
  size_t KeptWords = 0;
};

TPool& Pool() {
  static TPool* pool = new TPool;  // outlives every static that hands buffers back
  return *pool;
}

// A kept buffer is no one's: a read or write through an old pointer to it is
// reported as the use after free it is.
void Hide(std::vector<uint32_t>& v) {
#ifdef PIXEL_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(uint32_t));
#else
  (void)v;
#endif
}
void Show(std::vector<uint32_t>& v) {
#ifdef PIXEL_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(uint32_t));
#else
  (void)v;
#endif
}

}  // namespace

std::vector<uint32_t> TakePixelWords(size_t count, uint32_t fill) {
  if (count >= kSmallestKept) {
    TPool& pool = Pool();
    std::vector<uint32_t> found;
    {
      std::lock_guard<std::mutex> guard(pool.Lock);
      // The oldest of that size: a buffer kept longest has had the longest
      // for a stale pointer to it to show up as the use after free it is.
      for (size_t i = 0; i < pool.Kept.size(); ++i)
        if (pool.Kept[i].size() == count) {
          found.swap(pool.Kept[i]);
          pool.Kept.erase(pool.Kept.begin() + std::ptrdiff_t(i));
          pool.KeptWords -= count;
          break;
        }
    }
    if (!found.empty()) {
      Show(found);
      std::fill(found.begin(), found.end(), fill);
      return found;
    }
  }
  return std::vector<uint32_t>(count, fill);
}

void GivePixelWordsBack(std::vector<uint32_t>& words) {
  std::vector<uint32_t> v;
  v.swap(words);
  if (v.size() < kSmallestKept || v.size() > kMostKeptWords) return;
  std::vector<std::vector<uint32_t>> dropped;  // freed outside the lock
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  pool.KeptWords += v.size();
  Hide(v);
  pool.Kept.push_back(std::move(v));
  while (pool.KeptWords > kMostKeptWords) {
    pool.KeptWords -= pool.Kept.front().size();
    Show(pool.Kept.front());
    dropped.push_back(std::move(pool.Kept.front()));
    pool.Kept.erase(pool.Kept.begin());
  }
}

}  // namespace win
