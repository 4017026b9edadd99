#include "ArchiveFuzz.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "controls/JvZlibMultiple.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "archive fuzz: %s\n", what.c_str());
  std::abort();
}

// The scratch folder of the process: "out", the target, and "outside"
// beside it, which must keep the user's file alone, as it was; removed at
// exit.
struct TScratch {
  fs::path Root, Out, Outside;
  TScratch() {
    std::string pattern = (fs::temp_directory_path() / "archive-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("no scratch folder");
    Root = pattern;
    Out = Root / "out";
    Outside = Root / "outside";
    fs::create_directory(Outside);
  }
  ~TScratch() {
    std::error_code ignored;
    fs::remove_all(Root, ignored);
  }
  // A fresh target holding a link out of it, a dangling link, and a
  // second name of the user's file under a name the seeds unpack.
  void Reset() {
    fs::remove_all(Out);
    fs::create_directory(Out);
    fs::create_directory_symlink("../outside", Out / "link");
    fs::create_symlink("../outside/nothing.js", Out / "dangling.js");
    fs::remove(Outside / UsersFile);
    std::FILE* file = std::fopen((Outside / UsersFile).c_str(), "wb");
    if (!file || std::fwrite(UsersText, 1, sizeof UsersText - 1, file) != sizeof UsersText - 1) Fail("no user's file");
    std::fclose(file);
    fs::create_hard_link(Outside / UsersFile, Out / "b.js");
  }
  static constexpr const char* UsersFile = "notes.js";
  static constexpr char UsersText[] = "the user's notes";
};

TScratch& Scratch() {
  static TScratch scratch;
  return scratch;
}

void CheckNothingEscaped(const TScratch& s) {
  // A file unpacked over a second name of the user's file is a new file.
  for (const auto& e : fs::directory_iterator(s.Outside))
    if (e.path().filename() != TScratch::UsersFile) Fail("something was written beside the target folder");
  std::FILE* file = std::fopen((s.Outside / TScratch::UsersFile).c_str(), "rb");
  char users[64] = {};
  const size_t got = file ? std::fread(users, 1, sizeof users, file) : 0;
  if (file) std::fclose(file);
  if (std::string(users, got) != TScratch::UsersText) Fail("the user's file was written through a second name");
  for (const auto& e : fs::directory_iterator(s.Root))
    if (e.path() != s.Out && e.path() != s.Outside) Fail("a stray entry beside the target: " + e.path().string());
  for (auto it = fs::recursive_directory_iterator(s.Out); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    if (p == s.Out / "link" || p == s.Out / "dangling.js") {
      if (!it->is_symlink()) Fail("a link of the target was replaced: " + p.string());
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink() || !(it->is_regular_file() || it->is_directory()))
      Fail("the reader made something other than a file or a folder: " + p.string());
  }
}

}  // namespace

int ExtractArchive(const uint8_t* data, size_t size) {
  TScratch& scratch = Scratch();
  scratch.Reset();
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  if (size > 0) stream->WriteBuffer(data, rtl::Integer(size));
  stream->SetPosition(0);
  auto reader = rtl::CreateOwned<controls::TJvZlibMultiple>(nullptr);
  try {
    reader->ExtractArchiveStream(stream.get(), scratch.Out.string(), true, true);
  } catch (const rtl::Exception&) {
    // A damaged or unsafe archive: refused with the library's error.
  }
  CheckNothingEscaped(scratch);
  return 0;
}

}  // namespace fuzz
