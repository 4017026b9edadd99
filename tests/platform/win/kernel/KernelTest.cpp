// Error codes at the kernel boundary and the shell's allocator.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/dialogs/ShellMemory.h"

using namespace win;

namespace {

// Each row sets errno, converts it, then reads the stored code back through GetLastError and the
// rtl functions, so translation, storage and message text must agree. ENOSPC and EDQUOT share
// ERROR_DISK_FULL, so the original errno cannot be recovered from the code.
TEST(LastError, PosixFailuresBecomeSystemCodesWithTheirTexts) {
  struct Case {
    int Errno;
    DWORD Code;
    const char* Text;
  };
  const Case cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
      {EACCES, ERROR_ACCESS_DENIED, "Access is denied"},
      {ENOSPC, ERROR_DISK_FULL, "There is not enough space on the disk"},
      {EDQUOT, ERROR_DISK_FULL, "There is not enough space on the disk"},
      {EFBIG, ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved"},
      {EIO, ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error"},
      {ELOOP, ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system"},
      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long"},
  };
  for (const Case& c : cases) {
    // Set directly before the conversion, because a library call in between could overwrite errno.
    errno = c.Errno;
    EXPECT_EQ(SetLastErrorFromErrno(), c.Code) << c.Errno;
    EXPECT_EQ(GetLastError(), c.Code);
    EXPECT_EQ(rtl::GetLastOSError(), rtl::Integer(c.Code));
    EXPECT_EQ(rtl::SysErrorMessage(rtl::GetLastOSError()), c.Text);
  }
}

TEST(ShellAllocator, KnowsItsOwnBlocks) {
  IMalloc* malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), rtl::S_OK);
  ASSERT_NE(malloc, nullptr);
  EXPECT_EQ(SHGetMalloc(nullptr), E_INVALIDARG);

  // GetSize must report the size asked for, 100 and later 5000, not a rounded-up one.
  void* block = malloc->Alloc(100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(malloc->DidAlloc(block), 1);
  EXPECT_EQ(malloc->GetSize(block), 100u);
  // Realloc may move the block, so its result replaces the old pointer.
  block = malloc->Realloc(block, 5000);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(malloc->GetSize(block), 5000u);
  void* task = CoTaskMemAlloc(8);
  EXPECT_EQ(malloc->DidAlloc(task), 1);  // one allocator under both names
  CoTaskMemFree(task);
  EXPECT_EQ(malloc->DidAlloc(task), 0);

  // Memory from the C library answers 0 and the largest SIZE_T. Free must ignore it, or std::free
  // below would release it twice.
  void* foreign = std::malloc(4);
  EXPECT_EQ(malloc->DidAlloc(foreign), 0);
  EXPECT_EQ(malloc->GetSize(foreign), SIZE_T(-1));
  malloc->Free(foreign);  // not ours: left alone
  std::free(foreign);
  // Null has an answer of its own, neither 1 (ours) nor 0 (foreign).
  EXPECT_EQ(malloc->DidAlloc(nullptr), -1);

  malloc->Free(block);
  EXPECT_EQ(malloc->DidAlloc(block), 0);
  void* queried = nullptr;
  EXPECT_EQ(malloc->QueryInterface(IMalloc::IID, &queried), rtl::S_OK);
  EXPECT_EQ(queried, malloc);
  // One release for the reference from SHGetMalloc, one for that from QueryInterface.
  malloc->Release();
  malloc->Release();
}

// Capture starts before the first write. The null call adds nothing, and no line end is appended
// after "and more".
TEST(DebugLog, TextGoesToStandardErrorAsItIs) {
  testing::internal::CaptureStderr();
  win::OutputDebugStringA("one line\n");
  win::OutputDebugStringA(nullptr);
  win::OutputDebugStringA("and more");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "one line\nand more");
}

}  // namespace
