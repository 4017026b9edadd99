// The archive reader against archives written by an independent writer
// (archive_writer.py, on Python's zlib). The archives are written once for
// the whole suite; each test unpacks into a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/JclCompression.h"
#include "controls/JvZlibMultiple.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/TypInfo.h"
#include "support/ExternalTool.h"
#include "support/FreeOnEvent.h"

using namespace controls;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// Records what the reader reports.
class TEventLog : public rtl::TObject {
  RTL_DECLARE_CLASS(TEventLog, rtl::TObject)
 public:
  std::vector<std::string> Before;
  std::vector<std::pair<std::string, rtl::Cardinal>> After;
  rtl::Int64 LastPosition = 0, LastTotal = 0;
  int Completed = 0;
  bool Write = true;

  void Decompressing(rtl::TObject*, const std::string& name, bool& writeFile) {
    Before.push_back(name);
    writeFile = Write;
  }
  void Decompressed(rtl::TObject*, const std::string& name, rtl::Cardinal size) { After.emplace_back(name, size); }
  void Progress(rtl::TObject*, rtl::Int64 position, rtl::Int64 total) {
    LastPosition = position;
    LastTotal = total;
  }
  void Done(rtl::TObject*) { ++Completed; }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TEventLog)

namespace {

struct TUnsafeCase {
  std::string Dir, Name;
  const char* Error;
};
const char* const kOutside = "would be written outside the target folder";
const char* const kInvalid = "has an invalid file name";
// "link" is a link out of the target folder, "dangling.js" one to a file
// that does not exist there.
const TUnsafeCase kUnsafe[] = {
    {"..\\outside", "x.js", kOutside},
    {"../outside", "x.js", kOutside},
    {"js\\..\\..\\outside", "x.js", kOutside},
    {"\\tmp", "x.js", kOutside},
    {"/tmp", "x.js", kOutside},
    {"C:\\windows", "x.js", kOutside},
    {"link", "x.js", kOutside},
    {"link\\deeper", "x.js", kOutside},
    {"", "dangling.js", kOutside},
    {"", "..", kInvalid},
    {"", "..\\outside\\x.js", kInvalid},
    {"js", "a/b.js", kInvalid},
    {"", "", kInvalid},
    {"js", "a\tb.js", kInvalid},
};

const char* const kDamage[] = {"flip:1", "cutdata:1", "oversize:1", "truncate:3", "dict:1"};

class ZlibMultipleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rtl::InitializeClasses();
    InitializeJvZlibMultiple();
    tmp = new testsupport::ScratchFolder;
    fs::create_directories(*tmp / "src");
    Source("page.html", "<html>\r\n@1@@@\r\n@2@@@\r\n</html>\r\n");
    Source("a.js", "x=1;\n");
    Source("b.js", std::string(5000, 'b'));
    std::mt19937 random(7);
    std::string big(300 * 1024, '\0');
    for (char& c : big) c = char(random());
    Source("big.bin", big);

    const std::string a = *tmp / "src/a.js", b = *tmp / "src/b.js";
    std::string list;
    auto archive = [&](const std::string& name, const std::string& mutations,
                       const std::vector<std::string>& entries) {
      list += "> " + *tmp / name + (mutations.empty() ? "" : " " + mutations) + "\n";
      for (const std::string& e : entries) list += e + "\n";
    };
    // A viewer archive: a page at the top, scripts in a folder and in a
    // sub-folder stored with '\', a large file.
    archive("standard.z", "",
            {"|PanoJS.html|" + *tmp / "src/page.html", "js|a.js|" + a, "js\\lib|b.js|" + b,
             "img|big.bin|" + *tmp / "src/big.bin"});
    // An empty file as zlib's stream of no bytes, one with no Data at all
    // (size 0 must not swallow the rest of the archive), and bytes after a
    // stream, which are ignored.
    archive("empties.z", "empty:1 trailing:3", {"|zero.txt|-", "|none.txt|" + a, "js|a.js|" + a, "|tail.js|" + b});
    for (const char* damage : kDamage)
      archive(std::string("damaged-") + damage + ".z", damage,
              {"|first.js|" + a, "|second.bin|" + *tmp / "src/big.bin"});
    archive("single.z", "", {"|first.js|" + a});
    for (size_t i = 0; i < std::size(kUnsafe); ++i)
      archive("unsafe" + std::to_string(i) + ".z", "",
              {"|first.js|" + a, kUnsafe[i].Dir + "|" + kUnsafe[i].Name + "|" + a});
    archive("dots.z", "", {".\\js\\\\lib\\|c.js|" + a});
    WriteFileBytes(*tmp / "list", list);
    written = testsupport::RunTool(
        "python3", "python3", std::string(TESSELOR_SOURCE_DIR) + "/tests/controls/archive_writer.py " + *tmp / "list");
  }
  static void TearDownTestSuite() {
    delete tmp;
    tmp = nullptr;
  }

  static void Source(const std::string& name, const std::string& bytes) {
    WriteFileBytes(*tmp / ("src/" + name), bytes);
    sources[name] = bytes;
  }

  void SetUp() override {
    ASSERT_TRUE(written);
    log = rtl::Create<TEventLog>();
    reader = rtl::Create<TJvZlibMultiple>(nullptr);
    reader->SetOnDecompressingFile(TFileBeforeWriteEvent(log, &TEventLog::Decompressing));
    reader->SetOnDecompressedFile(TFileAfterWriteEvent(log, &TEventLog::Decompressed));
    reader->SetOnProgress(TProgressEvent(log, &TEventLog::Progress));
    reader->SetOnCompletedAction(rtl::TNotifyEvent(log, &TEventLog::Done));
    out = *tmp / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    if (reader) reader->Free();
    if (log) log->Free();
  }

  std::string Extract(const std::string& archive, bool overwrite = true, bool keepPaths = true) {
    try {
      reader->ExtractArchive(*tmp / archive, out, overwrite, keepPaths);
      return "";
    } catch (const rtl::Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message;
    }
  }

  static inline testsupport::ScratchFolder* tmp = nullptr;
  static inline std::map<std::string, std::string> sources;
  static inline bool written = false;
  std::string out;
  TEventLog* log = nullptr;
  TJvZlibMultiple* reader = nullptr;
};

TEST_F(ZlibMultipleTest, UnpacksFilesAndFoldersIdentically) {
  ASSERT_EQ(Extract("standard.z"), "");
  EXPECT_EQ(ReadFileBytes(out + "/PanoJS.html"), sources["page.html"]);
  EXPECT_EQ(ReadFileBytes(out + "/js/a.js"), sources["a.js"]);
  EXPECT_EQ(ReadFileBytes(out + "/js/lib/b.js"), sources["b.js"]);
  EXPECT_EQ(ReadFileBytes(out + "/img/big.bin"), sources["big.bin"]);
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(out), fs::recursive_directory_iterator()), 7);

  const std::vector<std::pair<std::string, rtl::Cardinal>> expected = {
      {out + "/PanoJS.html", rtl::Cardinal(sources["page.html"].size())},
      {out + "/js/a.js", 5},
      {out + "/js/lib/b.js", 5000},
      {out + "/img/big.bin", 300 * 1024}};
  EXPECT_EQ(log->After, expected);
  EXPECT_EQ(log->Before.size(), 4u);
  EXPECT_EQ(log->LastPosition, 300 * 1024);
  EXPECT_EQ(log->LastTotal, 300 * 1024);
  EXPECT_EQ(log->Completed, 1);
}

TEST_F(ZlibMultipleTest, WithoutPathsFilesLandAtTheTopAndFoldersAreStillMade) {
  ASSERT_EQ(Extract("standard.z", true, false), "");
  EXPECT_EQ(ReadFileBytes(out + "/a.js"), sources["a.js"]);
  EXPECT_EQ(ReadFileBytes(out + "/b.js"), sources["b.js"]);
  EXPECT_EQ(ReadFileBytes(out + "/big.bin"), sources["big.bin"]);
  EXPECT_TRUE(fs::is_directory(out + "/js/lib"));
  EXPECT_TRUE(fs::is_directory(out + "/img"));
  EXPECT_FALSE(fs::exists(out + "/js/a.js"));
}

TEST_F(ZlibMultipleTest, ExistingFilesAreKeptWithoutOverwrite) {
  fs::create_directories(out + "/js");
  WriteFileBytes(out + "/js/a.js", "mine");
  ASSERT_EQ(Extract("standard.z", false, true), "");
  EXPECT_EQ(ReadFileBytes(out + "/js/a.js"), "mine");
  EXPECT_EQ(log->After.size(), 3u);
  for (const std::string& name : log->Before) EXPECT_NE(name, out + "/js/a.js");
  EXPECT_EQ(ReadFileBytes(out + "/js/lib/b.js"), sources["b.js"]);
}

TEST_F(ZlibMultipleTest, AHandlerCanSkipWritingAndStillHearsTheSize) {
  log->Write = false;
  ASSERT_EQ(Extract("standard.z"), "");
  EXPECT_FALSE(fs::exists(out + "/img/big.bin"));
  EXPECT_FALSE(fs::exists(out + "/PanoJS.html"));
  ASSERT_EQ(log->After.size(), 4u);
  EXPECT_EQ(log->After[3].second, 300u * 1024);
  EXPECT_EQ(log->LastPosition, 0);  // nothing written, no progress
}

TEST_F(ZlibMultipleTest, EmptyEntriesAndEmptyArchives) {
  ASSERT_EQ(Extract("empties.z"), "");
  EXPECT_TRUE(fs::exists(out + "/zero.txt"));
  EXPECT_EQ(fs::file_size(out + "/zero.txt"), 0u);
  EXPECT_TRUE(fs::exists(out + "/none.txt"));
  EXPECT_EQ(fs::file_size(out + "/none.txt"), 0u);
  EXPECT_EQ(ReadFileBytes(out + "/js/a.js"), sources["a.js"]);
  EXPECT_EQ(ReadFileBytes(out + "/tail.js"), sources["b.js"]);

  WriteFileBytes(out + ".z", "");
  log->After.clear();
  ASSERT_EQ(Extract(fs::path(out).filename().string() + ".z"), "");
  EXPECT_TRUE(log->After.empty());
  EXPECT_EQ(log->Completed, 2);
}

TEST_F(ZlibMultipleTest, DamagedArchivesRaiseAndKeepWhatWasUnpacked) {
  // Data that do not inflate are named with the file they were to be; that
  // file does not stay half unpacked.
  const std::string second = "Cannot unpack \"" + out + "/second.bin\": ";
  const std::string errors[] = {
      "EJclCompressionError: " + second + "zlib returned: data error",
      "EJclCompressionError: " + second + "Compressed data is truncated",
      "EJclCompressionError: The archive is truncated",
      "EJclCompressionError: The archive is truncated",  // inside the last Data
      // A stream that asks for a preset dictionary cannot be inflated: it
      // fails instead of being retried for ever.
      "EJclCompressionError: " + second + "zlib returned: need dictionary",
  };
  // An earlier file of the name stays as it was, and nothing else is left.
  for (size_t i = 0; i < std::size(kDamage); ++i) {
    SCOPED_TRACE(kDamage[i]);
    fs::remove_all(out);
    fs::create_directories(out);
    WriteFileBytes(out + "/second.bin", "earlier");
    EXPECT_EQ(Extract(std::string("damaged-") + kDamage[i] + ".z"), errors[i]);
    EXPECT_EQ(ReadFileBytes(out + "/first.js"), sources["a.js"]);
    EXPECT_EQ(ReadFileBytes(out + "/second.bin"), "earlier");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
  }
  // An archive that ends inside an entry's header.
  const std::string whole = ReadFileBytes(*tmp / "single.z");
  for (size_t cut : {1, 5, 12}) {
    WriteFileBytes(*tmp / "cut.z", whole.substr(0, cut));
    EXPECT_EQ(Extract("cut.z"), "EJclCompressionError: The archive is truncated") << cut;
  }
  EXPECT_EQ(log->Completed, 0);
}

// A disk with 100000 bytes free.
std::atomic<rtl::Integer> gFree{0};
rtl::Integer TakeFromDisk(rtl::THandle, rtl::Integer Count) {
  rtl::Integer free = gFree.load();
  while (!gFree.compare_exchange_weak(free, std::max<rtl::Integer>(free - Count, 0))) {
  }
  return std::min(free, Count);
}

// A disk that fills while a file is unpacked: the file is named with the
// system's reason, does not stay cut short, and an earlier one stays.
TEST_F(ZlibMultipleTest, AFileTheDiskHasNoRoomForIsNamedAndRemoved) {
  fs::create_directories(out + "/img");
  WriteFileBytes(out + "/img/big.bin", "earlier");
  gFree = 100000;
  rtl::SetFileWriteHook(TakeFromDisk);
  const std::string error = Extract("standard.z");
  rtl::SetFileWriteHook(nullptr);
  const std::string named = "EWriteError: Cannot write file \"" + out + "/img/big.bin\". ";
  EXPECT_EQ(error, named + "There is not enough space on the disk");
  EXPECT_EQ(ReadFileBytes(out + "/img/big.bin"), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(out + "/img"), fs::directory_iterator()), 1);
  EXPECT_EQ(log->Completed, 0);
}

// A close that reports a failed write (as NFS may, for data it could not
// store) fails the extraction naming the file, and the file does not stay:
// the reader had let go of it before the close.
bool CloseFails(rtl::THandle) { return false; }

TEST_F(ZlibMultipleTest, AFileWhoseCloseFailsIsNamedAndRemoved) {
  rtl::SetFileCloseHook(CloseFails);
  const std::string error = Extract("standard.z");
  rtl::SetFileCloseHook(nullptr);
  EXPECT_EQ(error.rfind("EWriteError: Cannot write file \"" + out + "/", 0), 0u) << error;
  EXPECT_NE(error.find("I/O"), std::string::npos) << error;
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(out))
    if (!e.is_directory()) left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
  EXPECT_EQ(log->Completed, 0);
}

TEST_F(ZlibMultipleTest, EntriesOutsideTheTargetFolderAreRefused) {
  const std::string outside = *tmp / "outside";
  fs::create_directories(outside);
  fs::create_directories(out);
  fs::create_symlink(outside, out + "/link");
  fs::create_symlink(outside + "/gone.js", out + "/dangling.js");
  for (size_t i = 0; i < std::size(kUnsafe); ++i) {
    SCOPED_TRACE(kUnsafe[i].Dir + "|" + kUnsafe[i].Name);
    const std::string error = Extract("unsafe" + std::to_string(i) + ".z");
    EXPECT_NE(error.find("EJclCompressionError: Archive entry"), std::string::npos) << error;
    EXPECT_NE(error.find(kUnsafe[i].Error), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(*tmp / "x.js"));
    EXPECT_EQ(ReadFileBytes(out + "/first.js"), sources["a.js"]);
  }
  // "." parts and doubled separators stay inside and are harmless.
  EXPECT_EQ(Extract("dots.z"), "");
  EXPECT_EQ(ReadFileBytes(out + "/js/lib/c.js"), sources["a.js"]);
}

// A file is unpacked as a new file: another name of the file it replaces
// keeps its bytes. Below the target folder no link is followed, not even
// one that leads back inside: the entry is refused and the link stays.
TEST_F(ZlibMultipleTest, FilesAreNewAndNoLinkBelowTheTargetIsFollowed) {
  fs::create_directories(out + "/js");
  WriteFileBytes(*tmp / "notes", "the user's notes");
  fs::create_hard_link(*tmp / "notes", out + "/js/a.js");
  ASSERT_EQ(Extract("standard.z"), "");
  EXPECT_EQ(ReadFileBytes(*tmp / "notes"), "the user's notes");
  EXPECT_EQ(ReadFileBytes(out + "/js/a.js"), sources["a.js"]);

  fs::remove_all(out + "/img");
  fs::create_directory_symlink(out + "/js", out + "/img");
  const std::string error = Extract("standard.z");
  EXPECT_NE(error.find("Archive entry \"img\\big.bin\" would be written outside the target folder"), std::string::npos)
      << error;
  EXPECT_TRUE(fs::is_symlink(out + "/img"));
  EXPECT_FALSE(fs::exists(out + "/js/big.bin"));
}

TEST_F(ZlibMultipleTest, WithoutForcedFoldersAMissingFolderFails) {
  fs::create_directories(out);
  reader->SetForceDirectoriesFlag(false);
  const std::string error = Extract("standard.z");
  EXPECT_NE(error.find("EFCreateError"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(out + "/js"));
  EXPECT_TRUE(fs::exists(out + "/PanoJS.html"));
}

// A handler that frees the reader ends the extraction there, as a stop
// does: nothing of the reader is read again, and what was unpacked stays.
using TFreeingLog = testsupport::TFreeOnEvent<TJvZlibMultiple>;

TEST_F(ZlibMultipleTest, AReaderFreedByItsOwnHandlerEndsTheExtraction) {
  struct TCase {
    const char* Name;
    void (*Arm)(TJvZlibMultiple*, TFreeingLog&);
    bool FirstFileWhole;
  };
  const TCase cases[] = {
      {"before a file", [](TJvZlibMultiple* r, TFreeingLog& f) {
         r->SetOnDecompressingFile(f.Handler<TFileBeforeWriteEvent>()); }, false},
      {"on progress", [](TJvZlibMultiple* r, TFreeingLog& f) {
         r->SetOnProgress(f.Handler<TProgressEvent>()); }, true},  // its one chunk written
      {"after a file", [](TJvZlibMultiple* r, TFreeingLog& f) {
         r->SetOnDecompressedFile(f.Handler<TFileAfterWriteEvent>()); }, true},
      {"when done", [](TJvZlibMultiple* r, TFreeingLog& f) {
         r->SetOnCompletedAction(f.Handler<rtl::TNotifyEvent>()); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(out);
    auto* r = rtl::Create<TJvZlibMultiple>(nullptr);
    TFreeingLog freeing(r);
    c.Arm(r, freeing);
    EXPECT_NO_THROW(r->ExtractArchive(*tmp / "standard.z", out, true, true));
    EXPECT_EQ(freeing.Freed(), 1);
    EXPECT_EQ(fs::exists(out + "/PanoJS.html") && ReadFileBytes(out + "/PanoJS.html") == sources["page.html"],
              c.FirstFileWhole);
  }
}

TEST_F(ZlibMultipleTest, PublishedPropertiesAndDefaults) {
  std::vector<std::string> names;
  for (const rtl::TPropInfo* p : rtl::GetPropList(&TJvZlibMultiple::StaticClass())) names.push_back(p->Name);
  const std::vector<std::string> expected = {"Name", "Tag", "StorePaths", "IgnoreExclusive", "CompressionLevel",
                                             "ForceDirectoriesFlag", "OnDecompressingFile", "OnDecompressedFile",
                                             "OnProgress", "OnCompressingFile", "OnCompressedFile",
                                             "OnCompletedAction"};
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(reader->StorePaths());
  EXPECT_FALSE(reader->IgnoreExclusive());
  EXPECT_EQ(reader->CompressionLevel(), -1);
  EXPECT_TRUE(reader->ForceDirectoriesFlag());
}

}  // namespace
