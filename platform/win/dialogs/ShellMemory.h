// The shell's task allocator: the memory the shell hands out (item
// identifier lists of the folder browser, say) comes from it and goes back
// to it. One allocator serves the process; it knows its own blocks.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/win/kernel/Kernel.h"

namespace win {

class IMalloc : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{00000002-0000-0000-C000-000000000046}");
  // Null when the memory cannot be had.
  virtual void* Alloc(SIZE_T size) = 0;
  // Null (the block kept) when it cannot grow; Block null allocates, size 0
  // frees.
  virtual void* Realloc(void* block, SIZE_T size) = 0;
  // Null is ignored, and so is a block of another allocator.
  virtual void Free(void* block) = 0;
  // The block's size; (SIZE_T)-1 for a block of another allocator.
  virtual SIZE_T GetSize(void* block) = 0;
  // 1 for a block of this allocator, 0 for any other, -1 for null.
  virtual int DidAlloc(void* block) = 0;
  virtual void HeapMinimize() = 0;
};

using HRESULT = rtl::HRESULT;
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);

// The shell's allocator, counted; it lives as long as the process.
// E_INVALIDARG for a null Malloc.
HRESULT SHGetMalloc(IMalloc** malloc);

// The same allocator as plain functions.
LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);

}  // namespace win
