/*
 * Serves task memory from the C heap through one process-wide IMalloc object and records the
 * address and size of each live block in a table. SHGetMalloc and the CoTaskMem functions reach
 * the same object, so a block taken through one may go back through the other. The table, guarded
 * by one lock, is what tells the allocator's own blocks from foreign pointers.
 */
#include "platform/win/dialogs/ShellMemory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace win {

namespace {

class TTaskAllocator final : public IMalloc {
 public:
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (rtl::GetInterfaces<IMalloc, rtl::IInterface>(this, iid, obj)) return rtl::S_OK;
    *obj = nullptr;
    return rtl::E_NOINTERFACE;
  }
  // Never freed: counting only tells callers' references apart.
  rtl::Integer AddRef() override { return 1; }
  rtl::Integer Release() override { return 1; }

  void* Alloc(SIZE_T size) override {
    // A zero-byte request still takes one byte, so null can only mean failure; the table keeps the
    // size asked for, 0.
    void* block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> guard(FLock);
    try {
      FBlocks[block] = size;
    } catch (...) {
      // A block missing from the table could not be freed later, as Free ignores unknown pointers,
      // so it goes back at once.
      std::free(block);
      return nullptr;
    }
    return block;
  }

  void* Realloc(void* block, SIZE_T size) override {
    if (!block) return Alloc(size);
    if (size == 0) {
      Free(block);
      return nullptr;
    }
    // Locked only here: Alloc and Free above take FLock themselves, and one thread must not lock a
    // std::mutex twice.
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FBlocks.find(block);
    if (it == FBlocks.end()) return nullptr;
    void* grown = std::realloc(block, size);
    if (!grown) return nullptr;
    FBlocks.erase(it);
    FBlocks[grown] = size;
    return grown;
  }

  void Free(void* block) override {
    if (!block) return;
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FBlocks.find(block);
    if (it == FBlocks.end()) return;  // not ours: freeing it would corrupt the heap
    FBlocks.erase(it);
    std::free(block);
  }

  SIZE_T GetSize(void* block) override {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FBlocks.find(block);
    return it == FBlocks.end() ? SIZE_T(-1) : it->second;
  }

  int DidAlloc(void* block) override {
    if (!block) return -1;
    std::lock_guard<std::mutex> guard(FLock);
    return FBlocks.count(block) ? 1 : 0;
  }

  void HeapMinimize() override {}

 private:
  std::mutex FLock;
  std::unordered_map<void*, SIZE_T> FBlocks;
};

TTaskAllocator& Allocator() {
  static auto* allocator = new TTaskAllocator;  // outlives static destructors
  return *allocator;
}

}  // namespace

HRESULT SHGetMalloc(IMalloc** malloc) {
  if (!malloc) return E_INVALIDARG;
  *malloc = &Allocator();
  (*malloc)->AddRef();
  return rtl::S_OK;
}

LPVOID CoTaskMemAlloc(SIZE_T size) { return Allocator().Alloc(size); }
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size) { return Allocator().Realloc(block, size); }
void CoTaskMemFree(LPVOID block) { Allocator().Free(block); }

}  // namespace win
