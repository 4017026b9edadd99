#include "platform/rtl/FileUtils.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "support/ExternalTool.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"

namespace {

using namespace rtl;
using TempDir = testsupport::ScratchFolder;

TEST(FileNames, PartsOfNames) {
  struct Case {
    const char* Name;
    const char* Path;
    const char* Dir;
    const char* File;
    const char* Ext;
  };
  const Case cases[] = {
      {"a/b/c.txt", "a/b/", "a/b", "c.txt", ".txt"},
      {"/c.tar.gz", "/", "/", "c.tar.gz", ".gz"},
      {"c", "", "", "c", ""},
      {"a.d/c", "a.d/", "a.d", "c", ""},
      {"a/b/", "a/b/", "a/b", "", ""},
      {"a//b", "a//", "a//", "b", ""},
      {"dir/.hidden", "dir/", "dir", ".hidden", ".hidden"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path) << c.Name;
    EXPECT_EQ(ExtractFileDir(c.Name), c.Dir) << c.Name;
    EXPECT_EQ(ExtractFileName(c.Name), c.File) << c.Name;
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext) << c.Name;
  }
  EXPECT_EQ(ChangeFileExt("a/b.c/d.tif", ".jpg"), "a/b.c/d.jpg");
  EXPECT_EQ(ChangeFileExt("a/b.c/d", ".jpg"), "a/b.c/d.jpg");
  EXPECT_EQ(ChangeFileExt("d.tif", ""), "d");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a"), "a");
  EXPECT_TRUE(IsPathDelimiter("a/b", 2));
  EXPECT_FALSE(IsPathDelimiter("a/b", 4));
}

TEST(FileNames, ExpandFileName) {
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  EXPECT_EQ(ExpandFileName("/a//b/"), "/a/b/");
  EXPECT_EQ(ExpandFileName("/../x"), "/x");
  EXPECT_EQ(ExpandFileName("/a/.."), "/");
  EXPECT_EQ(ExpandFileName(""), "");
  const std::string cwd = GetCurrentDir();
  EXPECT_EQ(ExpandFileName("x/y.txt"), cwd + "/x/y.txt");
  EXPECT_EQ(ExpandFileName("."), cwd);
}

TEST(FileSystem, FoldersAndFiles) {
  TempDir tmp;
  const std::string deep = tmp / "one/two/three";
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep + "/"));  // already there
  EXPECT_FALSE(FileExists(deep));             // a folder is not a file
  EXPECT_THROW(ForceDirectories(""), EInOutError);

  const std::string file = tmp / "one/f.txt";
  testsupport::WriteFileBytes(file, "x");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(ForceDirectories(file + "/sub"));  // a file stands in the way

  EXPECT_TRUE(CreateDir(tmp / "made"));
  EXPECT_FALSE(CreateDir(tmp / "made"));
  EXPECT_TRUE(RemoveDir(tmp / "made"));
  EXPECT_FALSE(DeleteFile(tmp / "one"));  // folders are not deleted as files
  EXPECT_TRUE(DirectoryExists(tmp / "one"));

  // A rename never replaces another file.
  testsupport::WriteFileBytes(tmp / "g.txt", "g");
  EXPECT_FALSE(RenameFile(file, tmp / "g.txt"));
  EXPECT_EQ(GetLastOSError(), 183);  // ERROR_ALREADY_EXISTS
  EXPECT_EQ(testsupport::ReadFileBytes(tmp / "g.txt"), "g");
  EXPECT_TRUE(RenameFile(file, tmp / "h.txt"));
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(testsupport::ReadFileBytes(tmp / "h.txt"), "x");
  EXPECT_TRUE(DeleteFile(tmp / "h.txt"));
  EXPECT_FALSE(DeleteFile(tmp / "h.txt"));
}

TEST(FileSystem, NamesCrossTheKernelAsUtf8) {
  TempDir tmp;
  const std::string name = tmp / "caf\xE9 \x80.txt";  // é and € in the code page
  ASSERT_TRUE(ForceDirectories(tmp / "\xC4rger"));
  THandle h = FileCreate(name);
  ASSERT_GE(h, 0);
  FileClose(h);
  EXPECT_TRUE(std::filesystem::exists(tmp.Path() + "caf\xC3\xA9 \xE2\x82\xAC.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.Path() + "\xC3\x84rger"));
  EXPECT_TRUE(FileExists(name));
  // An embedded NUL would name another file: it names none.
  EXPECT_FALSE(FileExists(std::string(name) + std::string("\0x", 2)));
  EXPECT_EQ(FileOpen(tmp / std::string("a\0b", 3), fmOpenRead), -1);
  EXPECT_EQ(GetLastOSError(), 2);  // ERROR_FILE_NOT_FOUND
}

TEST(FileSystem, FindFirstListsInNameOrder) {
  TempDir tmp;
  const TDateTime written = Now();
  for (const char* n : {"b.jpg", "A.JPG", "c.png", "noext", ".hidden.jpg"}) testsupport::WriteFileBytes(tmp / n, "12345");
  testsupport::WriteFileBytes(tmp.Path() + "\xE6\x97\xA5.jpg", "x");  // not in the code page
  ASSERT_TRUE(CreateDir(tmp / "sub.jpg"));

  auto list = [&](const std::string& mask, Integer attr) {
    std::vector<std::string> names;
    TSearchRec sr;
    for (Integer r = FindFirst(tmp / mask, attr, sr); r == 0; r = FindNext(sr)) names.push_back(sr.Name);
    FindClose(sr);
    return names;
  };
  EXPECT_EQ(list("*.jpg", 0), (std::vector<std::string>{"A.JPG", "b.jpg"}));
  EXPECT_EQ(list("*.jpg", faDirectory), (std::vector<std::string>{"A.JPG", "b.jpg", "sub.jpg"}));
  EXPECT_EQ(list("*.jpg", faHidden), (std::vector<std::string>{".hidden.jpg", "A.JPG", "b.jpg"}));
  EXPECT_EQ(list("*.*", 0), (std::vector<std::string>{"A.JPG", "b.jpg", "c.png", "noext"}));
  EXPECT_EQ(list("?.p*", 0), (std::vector<std::string>{"c.png"}));
  EXPECT_EQ(list("*", faDirectory),
            (std::vector<std::string>{".", "..", "A.JPG", "b.jpg", "c.png", "noext", "sub.jpg"}));

  TSearchRec sr;
  ASSERT_EQ(FindFirst(tmp / "c.png", faAnyFile, sr), 0);
  EXPECT_EQ(sr.Size, 5);
  EXPECT_EQ(sr.Attr & faDirectory, 0);
  TDateTime age;
  ASSERT_TRUE(FileAge(tmp / "c.png", age));
  EXPECT_NEAR(FileDateToDateTime(sr.Time), age, 2.5 / SecsPerDay);
  EXPECT_EQ(FileAge(tmp / "c.png"), sr.Time);
  // Between the clock before the write and after the listing, give or take
  // the file system's coarser clock.
  EXPECT_GE(age, written - 1.0 / SecsPerDay);
  EXPECT_LE(age, Now() + 1.0 / SecsPerDay);
  EXPECT_EQ(FindNext(sr), 18);  // ERROR_NO_MORE_FILES
  FindClose(sr);
  EXPECT_EQ(FindFirst(tmp / "*.gif", faAnyFile, sr), 2);      // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(FindFirst(tmp / "missing/*", faAnyFile, sr), 3);  // ERROR_PATH_NOT_FOUND
  EXPECT_EQ(FileAge(tmp / "missing"), -1);
}

TEST(FileSystem, CurrentFolder) {
  TempDir tmp;
  const std::string old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(tmp.Path()));
  EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()),
            IncludeTrailingPathDelimiter(std::filesystem::canonical(tmp.Path()).string()));
  EXPECT_FALSE(SetCurrentDir(tmp / "missing"));
  ASSERT_TRUE(SetCurrentDir(old));
}

}  // namespace

namespace {

// A disk with 10 bytes free, shared by every file.
std::atomic<Integer> gFree{10};
Integer TakeFromDisk(THandle, Integer Count) {
  Integer free = gFree.load();
  while (!gFree.compare_exchange_weak(free, std::max<Integer>(free - Count, 0))) {
  }
  return std::min(free, Count);
}

// The write hook stands in for a disk that fills: FileWrite stores what
// fits, then fails with the disk-full error until the hook is gone.
TEST(FileSystem, AWriteHookFillsTheDisk) {
  TempDir dir;
  SetFileWriteHook(TakeFromDisk);
  const THandle h = FileCreate(dir / "a");
  ASSERT_GE(h, 0);
  EXPECT_EQ(FileWrite(h, "123456", 6), 6);
  errno = 0;
  EXPECT_EQ(FileWrite(h, "789abc", 6), 4);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(GetLastOSError(), Integer(win::ERROR_DISK_FULL));
  EXPECT_EQ(FileWrite(h, "d", 1), -1);
  FileClose(h);
  SetFileWriteHook(nullptr);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "a"), "123456789a");
  const THandle again = FileCreate(dir / "b");
  EXPECT_EQ(FileWrite(again, "123456", 6), 6);
  FileClose(again);
}

// Below a folder held open, a link is never followed, wherever it is and
// wherever it leads: a folder's walk stops at it (ELOOP, naming how far it
// got), and a file's create, open or removal leaves it. A file made is a
// new one: another name of the old file keeps its bytes. A FIFO is never
// waited on, and a removal with the file it expects leaves any other.
TEST(FileSystem, BelowAFolderHeldOpenNoLinkIsFollowed) {
  TempDir dir, elsewhere;
  std::filesystem::create_directories(dir / "a/b");
  std::filesystem::create_directory_symlink(elsewhere.Path(), dir / "a/link");
  std::filesystem::create_symlink(elsewhere / "file", dir / "a/b/file-link");
  testsupport::WriteFileBytes(elsewhere / "file", "elsewhere");
  testsupport::WriteFileBytes(elsewhere / "notes", "the user's notes");
  std::filesystem::create_hard_link(elsewhere / "notes", dir / "a/b/notes");
  ASSERT_EQ(::mkfifo((dir / "a/fifo").c_str(), 0666), 0);
  const THandle root = FolderOpen(dir.Path());
  ASSERT_GE(root, 0);

  size_t failed = 0;
  errno = 0;
  EXPECT_EQ(FolderOpenAt(root, "a/link/deeper", true, &failed), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(failed, 6u);  // "a/link"
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "deeper"));
  EXPECT_EQ(FolderOpenAt(root, "a/../a"), -1);
  const THandle made = FolderOpenAt(root, "a/new/newer", true);
  ASSERT_GE(made, 0);
  FileClose(made);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/new/newer"));

  const THandle b = FolderOpenAt(root, "a/b");
  ASSERT_GE(b, 0);
  const THandle a = FolderOpenAt(root, "a");
  ASSERT_GE(a, 0);
  struct Refusal {
    THandle Folder;
    const char* Name;
    int Create, Open;  // errno of each
  };
  const Refusal refusals[] = {{b, "file-link", ELOOP, ELOOP}, {a, "b", EISDIR, EISDIR}, {a, "fifo", EEXIST, EINVAL}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.Name);
    errno = 0;
    EXPECT_EQ(FileCreateAt(r.Folder, r.Name), -1);
    EXPECT_EQ(errno, r.Create);
    errno = 0;
    EXPECT_EQ(FileOpenAt(r.Folder, r.Name, fmOpenRead), -1);
    EXPECT_EQ(errno, r.Open);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(elsewhere / "file"), "elsewhere");

  const THandle fresh = FileCreateAt(b, "notes");
  ASSERT_GE(fresh, 0);
  EXPECT_EQ(FileWrite(fresh, "new", 3), 3);
  TFileIdentity made2, there;
  ASSERT_TRUE(FileIdentityOf(fresh, made2));
  FileClose(fresh);
  EXPECT_EQ(testsupport::ReadFileBytes(elsewhere / "notes"), "the user's notes");
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "a/b/notes"), "new");
  ASSERT_TRUE(FileIdentityAt(b, "notes", there));
  EXPECT_TRUE(there.SameFile(made2) && there.IsFile() && there.Links == 1);

  // Removed only while the name is the file expected; a link goes as a
  // link, its target stays.
  TFileIdentity other;
  ASSERT_TRUE(FileIdentityAt(b, "file-link", other));
  EXPECT_TRUE(other.IsLink());
  EXPECT_FALSE(DeleteFileAt(b, "notes", &other));
  EXPECT_TRUE(std::filesystem::exists(dir / "a/b/notes"));
  EXPECT_TRUE(DeleteFileAt(b, "notes", &made2));
  EXPECT_TRUE(DeleteFileAt(b, "file-link"));
  EXPECT_EQ(testsupport::ReadFileBytes(elsewhere / "file"), "elsewhere");
  EXPECT_FALSE(RemoveDirAt(a, "link"));
  EXPECT_TRUE(std::filesystem::is_directory(elsewhere.Path()));
  for (const THandle h : {root, a, b}) FileClose(h);
}

// A file is removed only as the very file compared: its name, size, time
// and bytes. One whose bytes changed with its size and time kept (written
// in place, then given its old time back) goes back under its name; the
// aside name is never left behind.
TEST(FileSystem, AFileIsRemovedOnlyAsTheVeryFileCompared) {
  TempDir dir;
  const THandle folder = FolderOpen(dir.Path());
  ASSERT_GE(folder, 0);
  const std::string bytes = "<html>a page</html>";
  struct Case {
    const char* Name;
    std::function<void(const std::string&)> Change;  // after the compare
    TRemoveResult Result;
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, rrRemoved},
      {"written in place, its time given back",
       [](const std::string& path) {
         struct stat st;
         ASSERT_EQ(::stat(path.c_str(), &st), 0);
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "<HTML>", 6, 0), 6);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::futimens(fd, times), 0);
         ::close(fd);
       },
       rrKept},
      {"replaced by a larger file",
       [](const std::string& path) {
         testsupport::WriteFileBytes(path + ".new", "<html>a page</html>!");
         std::filesystem::rename(path + ".new", path);
       },
       rrKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::WriteFileBytes(dir / "page.html", bytes);
    TFileIdentity compared;
    ASSERT_TRUE(FileIdentityAt(folder, "page.html", compared));
    c.Change(dir / "page.html");
    const std::string changed = testsupport::ReadFileBytes(dir / "page.html");
    std::string aside;
    EXPECT_EQ(RemoveFileIfUnchanged(folder, "page.html", compared, &bytes, &aside), c.Result);
    EXPECT_EQ(std::filesystem::exists(dir / "page.html"), c.Result != rrRemoved);
    if (c.Result != rrRemoved) EXPECT_EQ(testsupport::ReadFileBytes(dir / "page.html"), changed);
    if (!aside.empty()) EXPECT_FALSE(std::filesystem::exists(dir / aside)) << aside;
    std::filesystem::remove(dir / "page.html");
  }
  FileClose(folder);
}

}  // namespace
