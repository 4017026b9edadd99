// Saves write their file anew: the old file is replaced only by a complete
// new one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/win/ChildProcess.h"
#include "support/ExternalTool.h"

namespace {

using namespace rtl;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// The file holds Bytes (a mismatch shows its size and start only).
void ExpectBytes(const std::string& Path, const std::string& Bytes) {
  const std::string now = ReadFileBytes(Path);
  EXPECT_TRUE(now == Bytes) << Path << " holds " << now.size() << " bytes: " << now.substr(0, 40);
}

std::string Listing(const std::string& Folder) {
  std::string names;
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(Folder)) all.push_back(e.path().filename().string());
  std::sort(all.begin(), all.end());
  for (const std::string& n : all) names += n + " ";
  return names;
}

// A disk with 5000 bytes free.
std::atomic<Integer> gFree{0};
Integer FillingDisk(THandle, Integer Count) {
  Integer free = gFree.load();
  while (!gFree.compare_exchange_weak(free, std::max<Integer>(free - Count, 0))) {
  }
  return std::min(free, Count);
}
// A file system that tells of a lost write when the file is closed.
bool LosingClose(THandle) { return false; }

// Each saver writes Text (or raises part way through, for the last).
struct Saver {
  const char* Name;
  std::function<void(const std::string& Path, const std::string& Text)> Save;
};
const Saver kSavers[] = {
    {"string list",
     [](const std::string& path, const std::string& text) {
       auto list = CreateOwned<TStringList>();
       list->SetText(text);
       list->SaveToFile(path);
     }},
    {"memory stream",
     [](const std::string& path, const std::string& text) {
       auto stream = CreateOwned<TMemoryStream>();
       stream->WriteBuffer(text.data(), NativeInt(text.size()));
       stream->SaveToFile(path);
     }},
    {"component resource",
     [](const std::string& path, const std::string& text) {
       auto component = CreateOwned<TComponent>(nullptr);
       component->SetName(text.size() > 100 ? "Big" : "Small");
       WriteComponentResFile(path, component.get());
     }},
};

// A save that fails leaves the old file as it was, and nothing beside it:
// a disk that fills part way (in a small save, while the last bytes are
// written; in a large one, long before), a close that tells of a lost write,
// and a writer that raises after writing part of the file.
TEST(FileSave, AFailedSaveKeepsTheOldFileWhole) {
  const testsupport::ScratchFolder dir;
  const std::string path = dir / "kept.txt", old = "the old contents\r\n";
  const std::string large(300000, 'x');
  struct Failure {
    const char* Name;
    TFileWriteHook Write;
    TFileCloseHook Close;
  } failures[] = {{"full disk", FillingDisk, nullptr}, {"lost write", nullptr, LosingClose}};
  for (const Saver& saver : kSavers)
    for (const Failure& failure : failures)
      for (const std::string* text : {&old, &large}) {
        SCOPED_TRACE(std::string(saver.Name) + ", " + failure.Name + ", " + std::to_string(text->size()));
        WriteFileBytes(path, old);
        gFree = 5;
        SetFileWriteHook(failure.Write);
        SetFileCloseHook(failure.Close);
        EXPECT_THROW(saver.Save(path, *text + "new"), Exception);
        SetFileWriteHook(nullptr);
        SetFileCloseHook(nullptr);
        ExpectBytes(path, old);
        EXPECT_EQ(Listing(dir.Path()), "kept.txt ");
      }

  WriteFileBytes(path, old);
  EXPECT_THROW(SaveFileWith(path,
                            [&](TStream* stream) {
                              stream->WriteBuffer(large.data(), NativeInt(large.size()));
                              throw EInOutError("stopped");
                            }),
               EInOutError);
  ExpectBytes(path, old);
  EXPECT_EQ(Listing(dir.Path()), "kept.txt ");
}

// Run as another user: saves the file named by the argument, which that
// user may write in a folder where it may make nothing. 0: the save was
// refused as a create; 1: it was done; 2: it failed another way.
int SaveAsAnotherUser(const std::string& path) {
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
  try {
    auto list = CreateOwned<TStringList>();
    list->SetText("new");
    list->SaveToFile(path);
    return 1;
  } catch (const EFCreateError&) {
    return 0;
  } catch (...) {
    return 2;
  }
}
const bool kSaveAsAnotherUser = testing_child::RegisterJob("save-as-another-user", SaveAsAnotherUser);

// A save where no new file can be made is refused before it touches the
// old one, though the old one may be written.
TEST(FileSave, ASaveInAFolderThatTakesNoNewFileKeepsTheOldOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const testsupport::ScratchFolder dir;
  const std::string path = dir / "open.txt";
  WriteFileBytes(path, "old");
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  EXPECT_EQ(testing_child::RunJob("save-as-another-user", path), 0);
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(Listing(dir.Path()), "open.txt ");
}

// A save that succeeds replaces the file its name leads to as writing it
// in place would: the file keeps its mode, a link stays a link to the file
// that gets the data, a device is written, never replaced; only the name
// saved to changes, so another hard link keeps the old bytes. A save to a
// file this process holds open denying writes is refused, as an open for
// writing is.
TEST(FileSave, ASaveKeepsModeLinksAndOtherNames) {
  const testsupport::ScratchFolder dir;
  struct stat st {};
  for (const Saver& saver : kSavers) {
    SCOPED_TRACE(saver.Name);
    const std::string real = dir / "real.txt", link = dir / "link.txt", other = dir / "other.txt";
    WriteFileBytes(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(::link(real.c_str(), other.c_str()), 0);
    ASSERT_EQ(::symlink("real.txt", link.c_str()), 0);
    saver.Save(link, "new");
    const std::string saved = ReadFileBytes(real);
    EXPECT_NE(saved, "old");
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(other), "old");

    auto reader = CreateOwned<TFileStream>(real, Word(fmOpenRead | fmShareDenyWrite));
    EXPECT_THROW(saver.Save(real, "refused"), EFCreateError);
    reader.reset();
    EXPECT_EQ(ReadFileBytes(real), saved);

    const std::string device = dir / "null.txt";
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    saver.Save(device, "new");
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A name as long as a folder entry may be, which leaves no room for
    // another beside it.
    const std::string longest = dir / std::string(NAME_MAX, 'n');
    saver.Save(longest, "new");
    EXPECT_EQ(ReadFileBytes(longest), saved);
    EXPECT_EQ(Listing(dir.Path()), "link.txt " + std::string(NAME_MAX, 'n') + " null.txt other.txt real.txt ");
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(e.path());
  }
}

}  // namespace
