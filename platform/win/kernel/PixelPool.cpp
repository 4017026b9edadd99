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
constexpr size_t kSmallestKept = 128 * 1024;  // bytes
#ifdef PIXEL_POOL_ASAN
// Under AddressSanitizer the pool is a quarantine of its own: a buffer handed
// back stays hidden until this much has been handed back after it, so a
// stale pointer into it is reported even while buffers of its size go out
// again (fresh ones, meanwhile); after that it is reused as it is without the
// sanitizers. Fresh memory for every buffer taken again cost the sanitized
// tests a third of their time, in page faults mostly.
constexpr size_t kQuarantined = 64 * 1024 * 1024;  // bytes
constexpr size_t kMostKept = kQuarantined + 64 * 1024 * 1024;  // bytes
#else
constexpr size_t kQuarantined = 0;
// What is kept in all: a few windows' worth.
constexpr size_t kMostKept = 64 * 1024 * 1024;  // bytes
#endif

// One kept buffer: words or bytes (the other is empty).
struct TKept {
  std::vector<uint32_t> Words;
  std::vector<uint8_t> Bytes;
  size_t Size = 0;  // bytes
};

std::vector<uint32_t>& Of(TKept& k, uint32_t*) { return k.Words; }
std::vector<uint8_t>& Of(TKept& k, uint8_t*) { return k.Bytes; }

struct TPool {
  std::mutex Lock;
  std::vector<TKept> Kept;  // oldest first
  size_t KeptSize = 0;      // bytes
};

TPool& Pool() {
  static TPool* pool = new TPool;  // outlives every static that hands buffers back
  return *pool;
}

// A kept buffer is no one's: a read or write through an old pointer to it is
// reported as the use after free it is.
template <class T>
void Hide(std::vector<T>& v) {
#ifdef PIXEL_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(T));
#else
  (void)v;
#endif
}
template <class T>
void Show(std::vector<T>& v) {
#ifdef PIXEL_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(T));
#else
  (void)v;
#endif
}

template <class T>
std::vector<T> Take(size_t count, T fill) {
  if (count >= kSmallestKept / sizeof(T)) {
    TPool& pool = Pool();
    std::vector<T> found;
    {
      std::lock_guard<std::mutex> guard(pool.Lock);
      // The oldest of that size: a buffer kept longest has had the longest
      // for a stale pointer to it to show up as the use after free it is.
      // `newer`: what was handed back after the one looked at.
      size_t newer = pool.KeptSize;
      for (size_t i = 0; i < pool.Kept.size(); ++i) {
        newer -= pool.Kept[i].Size;
        if (newer < kQuarantined) break;
        std::vector<T>& v = Of(pool.Kept[i], static_cast<T*>(nullptr));
        if (v.size() == count) {
          found.swap(v);
          pool.KeptSize -= pool.Kept[i].Size;
          pool.Kept.erase(pool.Kept.begin() + std::ptrdiff_t(i));
          break;
        }
      }
    }
    if (!found.empty()) {
      Show(found);
      std::fill(found.begin(), found.end(), fill);
      return found;
    }
  }
  return std::vector<T>(count, fill);
}

template <class T>
void GiveBack(std::vector<T>& given) {
  std::vector<T> v;
  v.swap(given);
  const size_t size = v.size() * sizeof(T);
  if (size < kSmallestKept || size > kMostKept) return;
  std::vector<TKept> dropped;  // freed outside the lock
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  Hide(v);
  TKept k;
  k.Size = size;
  Of(k, static_cast<T*>(nullptr)).swap(v);
  pool.Kept.push_back(std::move(k));
  pool.KeptSize += size;
  while (pool.KeptSize > kMostKept) {
    TKept& oldest = pool.Kept.front();
    pool.KeptSize -= oldest.Size;
    Show(oldest.Words);
    Show(oldest.Bytes);
    dropped.push_back(std::move(oldest));
    pool.Kept.erase(pool.Kept.begin());
  }
}

}  // namespace

std::vector<uint32_t> TakePixelWords(size_t count, uint32_t fill) { return Take<uint32_t>(count, fill); }
void GivePixelWordsBack(std::vector<uint32_t>& words) { GiveBack(words); }

std::vector<uint8_t> TakePixelBytes(size_t count, uint8_t fill) { return Take<uint8_t>(count, fill); }
void GivePixelBytesBack(std::vector<uint8_t>& bytes) { GiveBack(bytes); }

size_t PixelPoolQuarantine() { return kQuarantined; }

}  // namespace win
