/*
 * Keeps a list of named shared memory blocks, so that opening a name again returns the view
 * already mapped and the last close unmaps it. Opening, closing and counting walk the list under
 * one lock, which is made on first use and held through an interface reference: taking the
 * reference enters a critical section, dropping it leaves. Start-up clears the shutdown flag, and
 * finalization sets it and frees the lock. A few small helpers stand apart from the list.
 */
#include "controls/JclSysUtils.h"

#include <atomic>
#include <cstring>

#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/kernel/SharedMemory.h"

RTL_IMPLEMENT_CLASS(controls::TJclIntfCriticalSection)

namespace controls {

namespace {

// Owns one view and its mapping handle. Opening finds an item by BlockName, closing by
// ViewAddress.
struct TMMFHandleListItem {
  TMMFHandleListItem* NextItem;
  void* ViewAddress;
  win::HANDLE MappingHandle;
  std::string BlockName;
  win::DWORD RefCount;
  win::DWORD Size;    // bytes mapped; 0: the whole block, as the system had it
  bool Writable;      // mapped for writing (or as a private copy)
};

bool AccessWrites(win::DWORD access) { return (access & (win::FILE_MAP_WRITE | win::FILE_MAP_COPY)) != 0; }

TMMFHandleListItem* SharedBlocks = nullptr;
std::atomic<TJclIntfCriticalSection*> SharedBlocksLock{nullptr};
std::atomic<bool> SharedBlocksShutDown{false};

// A reference to the list lock, held while the list is used; after
// shutdown it locks nothing.
rtl::IPtr<rtl::IInterface> SharedBlocksAccess() {
  if (SharedBlocksShutDown) return nullptr;
  TJclIntfCriticalSection* lock = SharedBlocksLock.load();
  if (!lock) {
    TJclIntfCriticalSection* made = rtl::Create<TJclIntfCriticalSection>();
    // If the exchange fails, it loads the installed pointer into lock, so both threads go on with
    // the same object.
    if (SharedBlocksLock.compare_exchange_strong(lock, made)) {
      lock = made;
    } else {
      made->Free();  // another thread installed its lock first
    }
  }
  return rtl::IPtr<rtl::IInterface>(lock);
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && rtl::AnsiUpperCase(a) == rtl::AnsiUpperCase(b);
}

}  // namespace

// Returns 0 for a newly created block and ERROR_ALREADY_EXISTS for one found in the list or the
// system. When it throws, p stays null.
win::DWORD OpenSharedBlock(void*& p, const std::string& name, win::DWORD size, win::DWORD access) {
  p = nullptr;
  const rtl::IPtr<rtl::IInterface> guard = SharedBlocksAccess();
  for (TMMFHandleListItem* item = SharedBlocks; item; item = item->NextItem) {
    if (SameTextIgnoringCase(item->BlockName, name)) {
      // The view in the list is all there is of it here: asked for more
      // bytes than it maps, or for writing into a view mapped only for
      // reading, it is refused as the system refuses such a view.
      if ((item->Size != 0 && size > item->Size) || (AccessWrites(access) && !item->Writable))
        throw EJclWin32Error(win::ERROR_ACCESS_DENIED, "");
      // With 4096 bytes mapped, a request for 8192 was refused above, while 1024 or 0 shares the
      // view.
      ++item->RefCount;
      p = item->ViewAddress;
      return win::ERROR_ALREADY_EXISTS;
    }
  }
  win::DWORD result = win::ERROR_ALREADY_EXISTS;
  // Opening comes first because size 0 is valid only for a block that already exists.
  win::HANDLE handle = win::OpenFileMappingA(access, win::FALSE, name.c_str());
  if (!handle) {
    if (size == 0) throw ESharedMemError("The MMF named \"" + name + "\" cannot be created empty");
    handle = win::CreateFileMappingA(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0, size, name.c_str());
    // Another process may create the name after the failed open. The call then returns a handle to
    // that block and reports it only through the last error, so this is read at once.
    if (win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
      result = win::ERROR_ALREADY_EXISTS;
    } else if (!handle) {
      throw EJclWin32Error("");
    } else {
      result = 0;
    }
  }
  void* view = win::MapViewOfFile(handle, access, 0, 0, size);
  if (!view) {
    // Saved first, since CloseHandle may change the last error.
    const win::DWORD error = win::GetLastError();
    win::CloseHandle(handle);
    throw EJclWin32Error(error, "");
  }
  p = view;
  SharedBlocks = new TMMFHandleListItem{SharedBlocks, view, handle, name, 1, size, AccessWrites(access)};
  return result;
}

// Null counts as closed. An address not in the list returns false and leaves p unchanged.
bool CloseSharedBlock(void*& p) {
  if (!p) return true;
  const rtl::IPtr<rtl::IInterface> guard = SharedBlocksAccess();
  // Walking the links rather than the items lets the head and later items be unlinked the same
  // way.
  for (TMMFHandleListItem** link = &SharedBlocks; *link; link = &(*link)->NextItem) {
    TMMFHandleListItem* item = *link;
    if (item->ViewAddress != p) continue;
    // A block opened twice has count 2: the first close lowers it to 1, the second unmaps it.
    if (item->RefCount < 2) {
      win::UnmapViewOfFile(item->ViewAddress);
      win::CloseHandle(item->MappingHandle);
      *link = item->NextItem;
      delete item;
    } else {
      --item->RefCount;
    }
    p = nullptr;
    return true;
  }
  return false;
}

bool SharedCloseMapping(void*& p) { return CloseSharedBlock(p); }

std::size_t SharedBlockCount() {
  const rtl::IPtr<rtl::IInterface> guard = SharedBlocksAccess();
  std::size_t n = 0;
  for (TMMFHandleListItem* item = SharedBlocks; item; item = item->NextItem) ++n;
  return n;
}

void ZeroBuffer(void* buffer, std::ptrdiff_t count) noexcept {
  // A negative count would become a huge size_t, so it is skipped.
  if (count > 0) std::memset(buffer, 0, size_t(count));
}

rtl::HRESULT TJclIntfCriticalSection::QueryInterface(const rtl::TGUID& iid, void** obj) {
  if (rtl::GetInterfaces<rtl::IInterface>(this, iid, obj)) return rtl::S_OK;
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

// Enters the section instead of counting, so references never free the object; its owner must call
// Free.
rtl::Integer TJclIntfCriticalSection::AddRef() {
  win::EnterCriticalSection(&FSection);
  return 0;
}

// Must run on the thread that called AddRef, as a critical section belongs to the thread that
// entered it.
rtl::Integer TJclIntfCriticalSection::Release() {
  win::LeaveCriticalSection(&FSection);
  return 0;
}

void UnloadLibraryHandle(win::HMODULE& module) {
  if (!module) return;
  win::FreeLibrary(module);
  module = nullptr;
}

std::string ModuleFileName(win::HMODULE module) {
  char buffer[261];
  const win::DWORD n = win::GetModuleFileNameA(module, buffer, sizeof buffer);
  return std::string(buffer, n);
}

rtl::Byte CurrencyDecimalsSetting() { return rtl::FormatSettings.CurrencyDecimals; }
std::string CurrencyStringSetting() { return rtl::FormatSettings.CurrencyString; }
char DecimalSeparatorSetting() { return rtl::FormatSettings.DecimalSeparator; }
rtl::Byte NegCurrFormatSetting() { return rtl::FormatSettings.NegCurrFormat; }
rtl::Word TwoDigitYearCenturyWindowSetting() { return rtl::FormatSettings.TwoDigitYearCenturyWindow; }

void InitializeJclSysUtils() {
  SharedBlocksShutDown = false;
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclSysUtils);
}

void FinalizeJclSysUtils() {
  UnregisterModuleRevisions(ModuleInstance());
  // Set before the lock is removed, so that later calls do not create a new one.
  SharedBlocksShutDown = true;
  if (TJclIntfCriticalSection* lock = SharedBlocksLock.exchange(nullptr)) lock->Free();
}

}  // namespace controls
