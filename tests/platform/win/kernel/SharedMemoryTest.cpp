/*
 * Tests file mappings backed by the paging file, named and unnamed. In the shared test the parent
 * writes text into a named mapping, a child job opens it by name, checks the text and answers 64
 * bytes further on, and the parent reads the answer through the view it already had. Whether a
 * name still exists is asked of the system with shm_open, past the layer under test. The remaining
 * tests plant a leftover object under a name, run through refused requests with their error codes,
 * and check that copy-on-write views stay private.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/win/ChildProcess.h"
#include "platform/win/kernel/KernelObjects.h"
#include "platform/win/kernel/SharedMemory.h"

using namespace win;

namespace {

// The process id keeps two test processes running at once from sharing a name. A child has another
// id, so it must be handed the finished name and not build its own.
std::string UniqueName(const char* stem) {
  return std::string("ShmTest.") + stem + "." + std::to_string(GetCurrentProcessId());
}

// Opens without O_CREAT, so asking never makes the object. Any failure of shm_open counts as
// absent.
bool ExistsInSystem(const std::string& name) {
  const std::string shm = kernel::SharedMemoryName("mapping", name);
  const int fd = shm_open(shm.c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Child job: check the parent's text at offset 0, answer at offset 64.
int ReadAndAnswer(const std::string& name) {
  HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
  // Each failing step returns its own number, so a parent that expected 0 can tell them apart: 2
  // for no mapping, 3 for no view, 4 for the wrong text.
  if (!h) return 2;
  char* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view) return 3;
  if (std::strcmp(view, "from parent") != 0) return 4;
  // With its terminator the answer takes 11 bytes, offsets 64 to 74: inside the 100 of the mapping
  // and clear of the parent's 12 bytes at the start.
  std::strcpy(view + 64, "from child");
  UnmapViewOfFile(view);
  CloseHandle(h);
  return 0;
}
// The constant exists for its initialiser, which registers the job before the tests run.
const bool kJobs = testing_child::RegisterJob("read-and-answer", ReadAndAnswer);

TEST(FileMapping, NamedMappingIsSharedAndGoesWithItsLastUser) {
  const std::string name = UniqueName("shared");
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, name.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The closing 0 asks for everything from the offset to the end of the mapping.
  char* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(view[i], 0);  // created zero-filled
  std::strcpy(view, "from parent");

  // The same name in this process, with its "Local\" prefix, and with a
  // size of 0: the existing mapping with its own size.
  HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, ("Local\\" + name).c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  char* second = static_cast<char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "from parent");

  // The parent has to keep the mapping in use during this call: the child opens it by name, and
  // the name goes with the last user.
  EXPECT_EQ(testing_child::RunJob("read-and-answer", name), 0);
  EXPECT_STREQ(view + 64, "from child");

  // Views keep the mapping alive after its handles are closed.
  CloseHandle(h);
  CloseHandle(again);
  EXPECT_TRUE(ExistsInSystem(name));
  EXPECT_STREQ(second, "from parent");
  EXPECT_TRUE(UnmapViewOfFile(view));
  // This view is the last user, so unmapping it also removes the name from the system.
  EXPECT_TRUE(UnmapViewOfFile(second));
  EXPECT_FALSE(ExistsInSystem(name));
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileMapping, ABlockNoLiveProcessHoldsIsNeverTrusted) {
  // As a process that died would leave it: the object exists, holds data,
  // and nobody holds it.
  const std::string name = UniqueName("stale");
  // Translates the name as the mapping layer does, so the object planted below is the one the
  // later calls come upon.
  const std::string shm = kernel::SharedMemoryName("mapping", name);
  const int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 16), 0);
  // 15 characters and the terminator fill the 16 bytes exactly.
  ASSERT_EQ(write(fd, "stale address!!", 16), 16);
  close(fd);

  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The 8 bytes asked for would fit in the 16 stale ones, so only the zeros read below and the
  // missing ERROR_ALREADY_EXISTS show that the old object was not taken over.
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, name.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // made anew
  const char* view = static_cast<const char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(view[i], 0);
  UnmapViewOfFile(view);
  CloseHandle(h);
  EXPECT_FALSE(ExistsInSystem(name));
}

TEST(FileMapping, RefusedRequests) {
  const std::string name = UniqueName("refused");
  struct Case {
    const char* what;
    std::function<HANDLE()> create;
    DWORD error;
  };
  // Size 0 is refused here because no mapping of that name exists yet; for an existing one it is
  // accepted, as the shared test shows. A backslash may end the "Local\" prefix but not stand
  // within the name.
  const Case cases[] = {
      {"new mapping of size 0", [&] { return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, name.c_str()); },
       ERROR_INVALID_PARAMETER},
      {"unnamed of size 0", [&] { return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"backslash in the name", [&] { return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "a\\b"); },
       ERROR_BAD_PATHNAME},
      {"name too long",
       [] { return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, std::string(300, 'x').c_str()); },
       ERROR_FILENAME_EXCED_RANGE},
      {"not the paging file", [&] { return CreateFileMappingA(nullptr, nullptr, PAGE_READWRITE, 0, 8, nullptr); },
       ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    // Cleared so that the error of the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(c.create(), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }

  // The size is above 65536 so that a second valid view offset exists.
  HANDLE ro = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 70000, nullptr);
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // 4096 is no multiple of 65536, the granularity that view offsets must keep to.
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_READ, 0, 4096, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  // One byte more than the mapping holds.
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_READ, 0, 0, 70001), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  void* tail = MapViewOfFile(ro, FILE_MAP_READ, 0, 65536, 0);  // the last 4464 bytes
  EXPECT_NE(tail, nullptr);
  // A view is unmapped by its exact base address. The refused call leaves it mapped, which is why
  // the next one succeeds.
  EXPECT_FALSE(UnmapViewOfFile(static_cast<char*>(tail) + 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_TRUE(UnmapViewOfFile(tail));
  CloseHandle(ro);
}

TEST(FileMapping, CopyOnWriteViewsArePrivate) {
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  char* shared = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
  char* copy = static_cast<char*>(MapViewOfFile(h, FILE_MAP_COPY, 0, 0, 0));
  ASSERT_TRUE(shared && copy);
  // This write has to come before the one to the copy: a private page follows the shared one only
  // until it is first written to.
  shared[0] = 'a';
  EXPECT_EQ(copy[0], 'a');
  copy[0] = 'b';
  EXPECT_EQ(shared[0], 'a');
  UnmapViewOfFile(shared);
  UnmapViewOfFile(copy);
  CloseHandle(h);
}

}  // namespace
