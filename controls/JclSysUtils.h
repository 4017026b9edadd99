// Named shared-memory blocks kept in a process-wide list with reference
// counts, the critical section used as a lock through reference counting,
// and small system helpers.
#pragma once

#include <cstddef>
#include <string>

#include "controls/JclBase.h"
#include "controls/JclSynch.h"
#include "platform/rtl/Interfaces.h"
#include "platform/win/kernel/Modules.h"

namespace controls {

RTL_DECLARE_EXCEPTION(ESharedMemError, EJclError);

// A critical section entered by taking a reference and left by dropping
// it, so that a variable holding a reference holds the lock until it is
// cleared:
//   rtl::IPtr<rtl::IInterface> lock(section);  // entered
//   ...                                         // left when lock goes
// Its reference counting never frees it; it is freed with Free().
class TJclIntfCriticalSection : public rtl::TObject, public virtual rtl::IInterface {
  RTL_DECLARE_CLASS(TJclIntfCriticalSection, rtl::TObject)
 public:
  TJclIntfCriticalSection() { win::InitializeCriticalSection(&FSection); }
  // Answers IInterface (taking a reference, so entering); E_NOINTERFACE
  // otherwise.
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override;
  // Enters; answers 0.
  rtl::Integer AddRef() override;
  // Leaves; answers 0.
  rtl::Integer Release() override;

 protected:
  ~TJclIntfCriticalSection() override { win::DeleteCriticalSection(&FSection); }

 private:
  win::CRITICAL_SECTION FSection;
};

// Opens the block Name (created zero-filled with Size bytes when it does
// not exist) and maps it with the given access into P. Returns 0 when the
// block was created now, ERROR_ALREADY_EXISTS (183) when it existed, in this
// process's list (names compared ignoring case) or in the system. Size 0 for
// a new block raises ESharedMemError; a failed system call EJclWin32Error,
// as does asking a listed block for more bytes than its view maps or for
// writing into a view mapped only for reading (ERROR_ACCESS_DENIED).
win::DWORD OpenSharedBlock(void*& p, const std::string& name, win::DWORD size, win::DWORD access);
// Drops one reference to the block mapped at P: the last unmaps it. False
// (P unchanged) when no listed block has that address; null P is true.
bool CloseSharedBlock(void*& p);
// The second entry point of the same operation.
bool SharedCloseMapping(void*& p);
// The number of blocks in the list, for tests.
std::size_t SharedBlockCount();

// Fills Count bytes with 0 when Count > 0.
void ZeroBuffer(void* buffer, std::ptrdiff_t count) noexcept;

// Frees a loaded library when the handle is not null and clears it.
void UnloadLibraryHandle(win::HMODULE& module);
// The file name of a loaded module (null: the program), at most 260
// characters.
std::string ModuleFileName(win::HMODULE module);

// The runtime's current format settings, as the validating edit reads them.
rtl::Byte CurrencyDecimalsSetting();
std::string CurrencyStringSetting();
char DecimalSeparatorSetting();
rtl::Byte NegCurrFormatSetting();
rtl::Word TwoDigitYearCenturyWindowSetting();

void InitializeJclSysUtils();
void FinalizeJclSysUtils();

}  // namespace controls
