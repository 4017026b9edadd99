/*
 * Checks mutexes, named shared memory blocks, the critical section held through an interface
 * reference, and small system helpers. Kernel objects are visible to other processes, so their
 * names carry the process id to keep parallel runs apart. Shared blocks live in a list common to
 * the process, where opens of one name are counted and need as many closes. Tests of failing calls
 * preset the output pointer to a non-null value, so that a null afterwards proves the call cleared
 * it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <atomic>
#include <chrono>
#include <thread>

#include "controls/JclBase.h"
#include "controls/JclSynch.h"
#include "controls/JclSysUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/SharedMemory.h"

using namespace controls;

namespace {

TEST(JclMutex, WaitOutcomesAndExistence) {
  const std::string name = "JclMutexTest." + std::to_string(win::GetCurrentProcessId());
  // The first object owns the mutex from its creation, and the second opens the same one by name.
  TJclMutex* first = rtl::Create<TJclMutex>(nullptr, true, name);
  TJclMutex* second = rtl::Create<TJclMutex>(nullptr, false, name);
  EXPECT_FALSE(first->ObjectExisted());
  EXPECT_TRUE(second->ObjectExisted());
  EXPECT_EQ(second->ObjectName(), name);

  TWaitOutcome other = WaitError;
  // A mutex belongs to a thread, and its owner could take it again at once, so the wait has to run
  // on another thread. The join also makes it valid to read the result here.
  std::thread([&] { other = second->WaitSignal(0); }).join();
  EXPECT_EQ(other, WaitTimeout);
  EXPECT_TRUE(first->ReleaseOwnership());
  std::thread([&] { other = second->WaitSignal(0); }).join();  // the thread ends holding it
  EXPECT_EQ(other, WaitSignaled);
  // An abandoned mutex still passes to the waiter, which is why a release follows.
  EXPECT_EQ(first->WaitSignal(1000), WaitAbandoned);
  first->ReleaseOwnership();
  first->Free();
  second->Free();
}

TEST(JclMutex, CreationFailureCarriesTheSystemText) {
  try {
    rtl::Create<TJclMutex>(nullptr, false, "no\\such\\namespace");
    FAIL() << "no exception";
  } catch (const EJclMutexError& e) {
    // The system's text and error code come first, and the text of the failed operation follows on
    // a second line.
    EXPECT_EQ(e.Message, "Win32 error: The specified path is invalid (161)\r\nFailed to create mutex");
    EXPECT_EQ(e.LastError(), 161u);
    EXPECT_STREQ(e.ClassName(), "EJclMutexError");
  }
}

TEST(SharedBlocks, CountedOpensOfOneBlock) {
  const std::string name = "JclShm." + std::to_string(win::GetCurrentProcessId());
  // Blocks opened elsewhere in the process may already be listed, so counts are compared with this
  // starting value.
  const size_t before = SharedBlockCount();
  void* p1 = nullptr;
  void* p2 = nullptr;
  void* p3 = nullptr;
  EXPECT_EQ(OpenSharedBlock(p1, name, 16, win::FILE_MAP_ALL_ACCESS), 0u);
  ASSERT_NE(p1, nullptr);
  std::memcpy(p1, "sixteen bytes!!", 16);
  // 183 is ERROR_ALREADY_EXISTS; here it reports success with a block that was there before, not a
  // failure.
  EXPECT_EQ(OpenSharedBlock(p2, name, 16, win::FILE_MAP_ALL_ACCESS), 183u);
  EXPECT_EQ(p2, p1);
  // Letter case does not matter within the list.
  std::string upper = name;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(OpenSharedBlock(p3, upper, 16, win::FILE_MAP_ALL_ACCESS), 183u);
  EXPECT_EQ(p3, p1);
  EXPECT_EQ(SharedBlockCount(), before + 1);

  // Three opens need three closes, and either closing function takes back one of them. The
  // contents stay readable through p1 until the last.
  EXPECT_TRUE(CloseSharedBlock(p3));
  EXPECT_EQ(p3, nullptr);
  EXPECT_TRUE(SharedCloseMapping(p2));
  EXPECT_STREQ(static_cast<const char*>(p1), "sixteen bytes!!");  // still mapped
  // Closing clears the variable it is given, so the old address is kept here to try it once more.
  void* stale = p1;
  EXPECT_TRUE(CloseSharedBlock(p1));
  EXPECT_EQ(SharedBlockCount(), before);
  EXPECT_FALSE(CloseSharedBlock(stale));  // gone from the list
  EXPECT_NE(stale, nullptr);
  void* none = nullptr;
  EXPECT_TRUE(CloseSharedBlock(none));
}

TEST(SharedBlocks, SizeZeroOpensOnlyWhatExists) {
  const std::string name = "JclShmZero." + std::to_string(win::GetCurrentProcessId());
  void* p = reinterpret_cast<void*>(1);
  try {
    OpenSharedBlock(p, name, 0, win::FILE_MAP_ALL_ACCESS);
    FAIL() << "no exception";
  } catch (const ESharedMemError& e) {
    EXPECT_EQ(e.Message, "The MMF named \"" + name + "\" cannot be created empty");
  }
  EXPECT_EQ(p, nullptr);

  // Made by someone else in the system: size 0 opens it.
  win::HANDLE h = win::CreateFileMappingA(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0, 32, name.c_str());
  ASSERT_NE(h, nullptr);
  // The block exists already, so no size is needed to create it, and the answer is 183 rather than
  // 0.
  EXPECT_EQ(OpenSharedBlock(p, name, 0, win::FILE_MAP_ALL_ACCESS), 183u);
  EXPECT_NE(p, nullptr);
  EXPECT_TRUE(CloseSharedBlock(p));
  win::CloseHandle(h);
}

// A listed view is handed out only as large and as writable as it was
// mapped: a bigger or writing open is refused as the system refuses such a
// view of a block mapped elsewhere.
TEST(SharedBlocks, AListedViewIsNotHandedOutLargerOrWritable) {
  const std::string name = "JclShmSize." + std::to_string(win::GetCurrentProcessId());
  void* small = nullptr;
  ASSERT_EQ(OpenSharedBlock(small, name, 16, win::FILE_MAP_ALL_ACCESS), 0u);
  void* reading = nullptr;
  const std::string other = name + ".r";
  win::HANDLE h = win::CreateFileMappingA(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0, 64, other.c_str());
  ASSERT_EQ(OpenSharedBlock(reading, other, 64, win::FILE_MAP_READ), 183u);
  // The first two ask to read more bytes than were mapped (16 and 64). The last two ask for
  // writing on a view mapped for reading, one of them with size 0.
  const std::pair<std::string, win::DWORD> refused[] = {
      {name, 1u << 20}, {other, 128}, {other, 0}, {other, 64}};
  for (const auto& [block, size] : refused) {
    void* p = reinterpret_cast<void*>(1);
    const win::DWORD access = block == other && size != 128 ? win::FILE_MAP_ALL_ACCESS : win::FILE_MAP_READ;
    try {
      OpenSharedBlock(p, block, size, access);
      ADD_FAILURE() << block << " " << size << ": handed out";
    } catch (const EJclWin32Error& e) {
      EXPECT_EQ(e.LastError(), win::ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(p, nullptr);
  }
  void* same = nullptr;
  // Fewer bytes and reading alone are within what the first open mapped, so the same address is
  // handed out and counted again.
  EXPECT_EQ(OpenSharedBlock(same, name, 8, win::FILE_MAP_READ), 183u);
  EXPECT_EQ(same, small);
  EXPECT_TRUE(CloseSharedBlock(same));
  EXPECT_TRUE(CloseSharedBlock(small));
  EXPECT_TRUE(CloseSharedBlock(reading));
  win::CloseHandle(h);
}

TEST(SharedBlocks, ZeroBufferFillsOnlyPositiveCounts) {
  char buf[4] = {'a', 'b', 'c', 'd'};
  // A negative count turned into an unsigned size would be enormous, so it must fill nothing.
  ZeroBuffer(buf, -1);
  ZeroBuffer(buf, 0);
  EXPECT_EQ(buf[0], 'a');
  ZeroBuffer(buf, 3);
  // The explicit length is needed because the expected text contains zero bytes.
  EXPECT_EQ(std::string(buf, 4), std::string("\0\0\0d", 4));
}

TEST(JclIntfCriticalSection, AReferenceHoldsTheLock) {
  TJclIntfCriticalSection* section = rtl::Create<TJclIntfCriticalSection>();
  std::atomic<bool> entered{false};
  std::thread other;
  {
    // Taking a reference enters the section and dropping it leaves, so the lock lasts as long as
    // this block.
    rtl::IPtr<rtl::IInterface> held(section);
    other = std::thread([&] {
      rtl::IPtr<rtl::IInterface> mine(section);
      entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
  }
  // The join has to wait until the reference above is gone; inside that block both threads would
  // wait for each other.
  other.join();
  EXPECT_TRUE(entered);

  void* obj = nullptr;
  EXPECT_EQ(section->QueryInterface(rtl::IInterface::IID, &obj), rtl::S_OK);
  EXPECT_EQ(obj, static_cast<rtl::IInterface*>(section));
  EXPECT_EQ(static_cast<rtl::IInterface*>(obj)->Release(), 0);  // leaves what the query entered
  EXPECT_EQ(section->QueryInterface(rtl::TGUID::Parse("{8E6579C3-D683-4562-AFAB-D23C8526E386}"), &obj),
            rtl::E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  // The object outlives its references, which do no more than enter and leave, so it is freed
  // explicitly.
  section->Free();
}

TEST(JclSysUtils, LibrariesModulesAndLocaleSettings) {
  win::HMODULE module = win::LoadLibraryA("msimg32.dll");
  ASSERT_NE(module, nullptr);
  UnloadLibraryHandle(module);
  EXPECT_EQ(module, nullptr);
  UnloadLibraryHandle(module);  // nothing to do

  char exe[4096];
  // readlink writes no terminating zero, so the length it returns marks the end of the path.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  EXPECT_EQ(ModuleFileName(nullptr), std::string(exe, size_t(n)).substr(0, 260));
  EXPECT_EQ(ModuleFileName(win::GetModuleHandleA("kernel32.dll")), "kernel32.dll");

  EXPECT_EQ(CurrencyDecimalsSetting(), 2);
  EXPECT_EQ(CurrencyStringSetting(), "$");
  EXPECT_EQ(DecimalSeparatorSetting(), '.');
  EXPECT_EQ(TwoDigitYearCenturyWindowSetting(), 50);
  // The getters read these settings at each call, so changes show at once; the reset below keeps
  // them from reaching other tests.
  rtl::FormatSettings.DecimalSeparator = ',';
  rtl::FormatSettings.CurrencyString = "EUR";
  rtl::FormatSettings.NegCurrFormat = 8;
  EXPECT_EQ(DecimalSeparatorSetting(), ',');
  EXPECT_EQ(CurrencyStringSetting(), "EUR");
  EXPECT_EQ(NegCurrFormatSetting(), 8);
  rtl::ResetFormatSettings();
}

}  // namespace
