#include "PagesFuzz.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/EarlierOutput.h"
#include "app/OutputFiles.h"
#include "app/ViewerFiles.h"

namespace fuzz {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "pages fuzz: %s\n", what.c_str());
  std::abort();
}

// What a PanoJS Split unpacks beside its page, by the names below the output
// folder its archive gives them.
const char* const ViewerFiles[] = {
    "viewer/tesselor-viewer.js",        "viewer/tesselor-viewer.css",
    "openseadragon/openseadragon.min.js", "openseadragon/LICENSE.txt",
    "openseadragon/images/home_rest.png", "openseadragon/images/zoomin_rest.png",
};
constexpr const char* SplitPage = "PanoJS.html";
// More records than this are passed over: a folder of a few pages shows it.
constexpr size_t MaxRecords = 8;

enum TKind { kFile, kLink, kFifo, kFolder };

struct TEntry {
  TKind Kind = kFile;
  std::string Bytes;
};

// The entries the bytes describe, by their system names; a later record
// of a name takes its place.
std::map<std::string, TEntry> ReadEntries(std::string_view in) {
  std::map<std::string, TEntry> entries;
  for (size_t records = 0; records < MaxRecords && !in.empty(); ++records) {
    const size_t split = in.find("\n\f\n");
    std::string_view record = in.substr(0, split);
    in = split == std::string_view::npos ? std::string_view() : in.substr(split + 3);
    const size_t eol = record.find('\n');
    std::string name(record.substr(0, eol));
    TEntry entry;
    entry.Bytes = eol == std::string_view::npos ? std::string() : std::string(record.substr(eol + 1));
    if (!name.empty() && (name[0] == '>' || name[0] == '|' || name[0] == '+')) {
      entry.Kind = name[0] == '>' ? kLink : name[0] == '|' ? kFifo : kFolder;
      name.erase(0, 1);
    }
    for (char& c : name)
      if (c == '/' || c == '\0') c = '_';
    if (name.size() > 255) name.resize(255);
    if (name.empty() || name == "." || name == ".." || name == SplitPage) continue;
    entries[name] = std::move(entry);
  }
  return entries;
}

bool EndsWith(const std::string& s, const char* end) {
  const size_t n = std::strlen(end);
  return s.size() > n && s.compare(s.size() - n, n, end) == 0;
}

// A page by its name: what a browser opens as HTML.
bool IsPageName(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return EndsWith(name, ".html") || EndsWith(name, ".htm") || EndsWith(name, ".xhtml");
}

// Whether Page names the viewer file Rel, or the folder it lies in.
bool Names(const std::string& Page, const std::string& Rel) {
  const size_t slash = Rel.find('/');
  return Page.find(Rel) != std::string::npos ||
         (slash != std::string::npos && Page.find(Rel.substr(0, slash + 1)) != std::string::npos);
}

void Make(const std::filesystem::path& Folder, const std::string& Name, const TEntry& Entry) {
  const std::string path = (Folder / Name).string();
  switch (Entry.Kind) {
    case kLink: {
      std::string target = Entry.Bytes.substr(0, 200);
      std::replace(target.begin(), target.end(), '\0', '_');
      if (target.empty()) target = SplitPage;
      if (::symlink(target.c_str(), path.c_str()) != 0) Fail("cannot make the link " + Name);
      break;
    }
    case kFifo:
      if (::mkfifo(path.c_str(), 0600) != 0) Fail("cannot make the FIFO " + Name);
      break;
    case kFolder:
      if (::mkdir(path.c_str(), 0700) != 0) Fail("cannot make the folder " + Name);
      break;
    case kFile: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 || ::write(fd, Entry.Bytes.data(), Entry.Bytes.size()) != ssize_t(Entry.Bytes.size()))
        Fail("cannot write " + Name);
      ::close(fd);
      break;
    }
  }
}

// A scratch output folder for one input, removed with what it holds.
struct TScratch {
  std::filesystem::path Folder;
  TScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pages-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("no scratch folder");
    Folder = pattern;
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
};

}  // namespace

int PagesUsingViewerFiles(const uint8_t* data, size_t size) {
  const std::map<std::string, TEntry> entries =
      ReadEntries(std::string_view(reinterpret_cast<const char*>(data), size));
  TScratch scratch;
  // The Split's page names every viewer file: it is not looked at.
  Make(scratch.Folder, SplitPage, TEntry{kFile, "<script src=\"viewer/tesselor-viewer.js\"></script>"});
  for (const auto& [name, entry] : entries) Make(scratch.Folder, name, entry);

  // What must stay: a file any other page names, every file when a page is
  // a link (it may lead to anything), none for a FIFO or a folder.
  bool linked = false;
  std::vector<std::string> pages;
  for (const auto& [name, entry] : entries) {
    if (!IsPageName(name)) continue;
    if (entry.Kind == kLink) linked = true;
    if (entry.Kind == kFile) pages.push_back(entry.Bytes);
  }

  app::TOutputFolder output;
  const std::string folder = scratch.Folder.string() + "/";
  if (!output.Open(folder)) Fail("cannot open the scratch folder");
  std::vector<app::TViewerFile> files;
  for (const char* rel : ViewerFiles) files.push_back(app::TViewerFile{folder + rel, {}, std::nullopt});
  app::KeepFilesOtherPagesUse(output, files, folder + SplitPage);

  for (const char* rel : ViewerFiles) {
    const bool kept = linked || std::any_of(pages.begin(), pages.end(), [&](const std::string& page) {
                        return Names(page, rel);
                      });
    const bool listed = std::any_of(files.begin(), files.end(),
                                    [&](const app::TViewerFile& f) { return f.Path == folder + rel; });
    if (kept && listed) Fail(std::string("\"") + rel + "\" is named by another page but would be removed");
    if (!kept && !listed) Fail(std::string("\"") + rel + "\" is named by no other page but would stay");
  }
  return 0;
}

}  // namespace fuzz
