/*
 * Implements Windows-style file mappings on POSIX descriptors and mmap. Creating or opening a
 * mapping wraps a descriptor, from an anonymous memory file or a named segment, in a kernel object
 * reached through a handle. Mapping a view looks that object up, checks the range and access,
 * calls mmap and records the result under its base address. Unmapping finds that record again,
 * because munmap needs a length that the caller does not pass. The table of views is shared by the
 * threads of the process and guarded by one lock.
 */
#include "platform/win/kernel/SharedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/win/kernel/KernelObjects.h"

namespace win {

namespace {

using kernel::TKernelObject;
using kernel::TNamedSegment;

constexpr uint64_t kAllocationGranularity = 65536;

class TMapping final : public TKernelObject {
 public:
  // An unnamed mapping: an anonymous memory file of this process.
  TMapping(int fd, size_t size, bool writable) : FFd(fd), FSize(size), FWritable(writable) {}
  TMapping(std::shared_ptr<TNamedSegment> segment, bool writable)
      : FSegment(std::move(segment)), FFd(FSegment->Fd()), FSize(FSegment->Size()), FWritable(writable) {}
  ~TMapping() override {
    // Only an unnamed mapping closes its descriptor here; a named one merely borrows the number
    // from its segment.
    if (!FSegment) close(FFd);
  }
  int Fd() const { return FFd; }
  size_t Size() const { return FSize; }
  bool Writable() const { return FWritable; }

 private:
  // Must stay declared before FFd and FSize: members are initialised in this order, and the named
  // constructor reads both values through FSegment after moving the argument into it.
  std::shared_ptr<TNamedSegment> FSegment;
  int FFd;
  size_t FSize;
  bool FWritable;
};

// Open views keep their mapping alive, as the system's do.
struct TView {
  size_t Length;
  std::shared_ptr<TMapping> Mapping;
};

// Neither the lock nor the table is ever deleted, so views can still be unmapped while static
// objects are being destroyed.
std::mutex& ViewsLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::map<const void*, TView>& Views() {
  static auto* views = new std::map<const void*, TView>;
  return *views;
}

// FILE_MAP_ALL_ACCESS includes the write right.
bool WantsWrite(DWORD access) { return (access & FILE_MAP_WRITE) != 0; }

HANDLE OpenNamedMapping(LPCSTR name, size_t size, bool create, bool writable) {
  bool created = false;
  auto segment = TNamedSegment::Open("mapping", name, size, create, nullptr, created);
  if (!segment) return nullptr;
  HANDLE h = kernel::NewHandle(std::make_shared<TMapping>(std::move(segment), writable));
  // Set last, so that nothing done while making the handle can overwrite it. An existing name is
  // reported only to a caller that asked to create; one that asked to open expects it.
  SetLastError(created || !create ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return h;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, const SECURITY_ATTRIBUTES*, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const uint64_t size = (uint64_t(maximumSizeHigh) << 32) | maximumSizeLow;
  // Only the low byte holds the page protection, so 0x08000004 counts as PAGE_READWRITE. A
  // PAGE_WRITECOPY mapping is not writable: its views may be read-only or private copies, never
  // shared and writable.
  const bool writable = (protect & 0xFF) == PAGE_READWRITE;
  if ((protect & 0xFF) != PAGE_READONLY && (protect & 0xFF) != PAGE_READWRITE &&
      (protect & 0xFF) != PAGE_WRITECOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    if (name && *name) return OpenNamedMapping(name, size_t(size), true, writable);
    if (size == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const int fd = memfd_create("mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(size)) != 0) {
      SetLastErrorFromErrno();
      // The descriptor is closed only after the error is stored, since close may change errno.
      if (fd >= 0) close(fd);
      return nullptr;
    }
    HANDLE h = kernel::NewHandle(std::make_shared<TMapping>(fd, size_t(size), writable));
    SetLastError(ERROR_SUCCESS);
    return h;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return OpenNamedMapping(name, 0, false, WantsWrite(desiredAccess));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto mapping = kernel::ObjectOf<TMapping>(handle);
  if (!mapping) return nullptr;
  const uint64_t offset = (uint64_t(offsetHigh) << 32) | offsetLow;
  if (offset % kAllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // An exact comparison, not a bit test: FILE_MAP_ALL_ACCESS also contains the FILE_MAP_COPY bit
  // but must give a shared view.
  const bool copy = desiredAccess == FILE_MAP_COPY;
  const bool write = !copy && WantsWrite(desiredAccess);
  // The offset is compared first, so the subtraction below cannot wrap around, and comparing with
  // the remainder avoids an overflow in offset + bytes. An offset equal to the size with bytes 0
  // is refused because the view would be empty.
  if (offset > mapping->Size() || (bytes == 0 && offset == mapping->Size()) ||
      (bytes != 0 && bytes > mapping->Size() - offset) || (write && !mapping->Writable())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // With a size of 100000, offset 65536 and bytes 0, the view is 34464 bytes long.
  const size_t length = bytes ? bytes : mapping->Size() - size_t(offset);
  // A private copy is mapped writable even over a read-only mapping, as its writes never reach the
  // shared memory.
  const int prot = (write || copy) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* p = mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, mapping->Fd(), off_t(offset));
  if (p == MAP_FAILED) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  try {
    std::lock_guard<std::mutex> guard(ViewsLock());
    Views()[p] = TView{length, std::move(mapping)};
  } catch (const std::bad_alloc&) {
    // A view that could not be recorded could never be unmapped by its address, so it is undone
    // here.
    munmap(p, length);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return p;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  std::shared_ptr<TMapping> mapping;  // released outside the lock
  {
    std::lock_guard<std::mutex> guard(ViewsLock());
    auto it = Views().find(baseAddress);
    if (it == Views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    // Done while the lock is held: once unmapped, the address may be given to another thread's new
    // view, which must not be recorded before this entry is erased.
    munmap(const_cast<void*>(baseAddress), it->second.Length);
    mapping = std::move(it->second.Mapping);
    Views().erase(it);
  }
  return TRUE;
}

}  // namespace win
