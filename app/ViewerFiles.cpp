#include "app/ViewerFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/TileLevels.h"
#include "controls/JvZlibMultiple.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"

namespace app {

const char* const DeepZoomNamespace = "http://schemas.microsoft.com/deepzoom/2009";

namespace {

// Lines saved with CR LF ends, written whole or not at all.
void SaveLines(const std::string& path, rtl::TStrings* lines) {
  const std::string text = lines->Text();
  WriteWholeFile(path, text.data(), text.size());
}

// The descriptor writers' lines.
void SaveLines(const std::string& path, std::initializer_list<std::string> lines) {
  const auto text = rtl::CreateOwned<rtl::TStringList>();
  for (const std::string& line : lines) text->Add(line);
  SaveLines(path, text.get());
}

// The bytes of a file, read without following a link.
bool ReadPlainFile(const std::string& Path, std::string& Bytes) {
  const int fd = ::open(SystemFileName(Path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  Bytes.clear();
  char chunk[65536];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) Bytes.append(chunk, size_t(n));
  ::close(fd);
  return n == 0;
}

// "a/b/c/" -> "a/b/"
std::string ParentFolder(const std::string& folder) {
  std::string path = folder;
  while (!path.empty() && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Makes the folders of the entries as they come and notes them with the
// files, which the reader would otherwise make unseen.
class TUnpackLog : public rtl::TObject {
  RTL_DECLARE_CLASS(TUnpackLog, rtl::TObject)
 public:
  TUnpackLog(TViewerFiles& Written, const std::string& TargetDir)
      : FWritten(Written), FTargetDir(rtl::IncludeTrailingPathDelimiter(TargetDir)) {}

  void Decompressing(rtl::TObject*, const std::string& Target, bool&) {
    // Nothing is written through a link in the folder, even one that
    // leads back into it.
    const std::string link = LinkBelow(FTargetDir, Target);
    if (!link.empty()) RaiseLinkInTheWay(link);
    std::vector<std::string> missing;
    for (std::string folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(Target));
         !folder.empty() && !rtl::DirectoryExists(folder);
         folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(folder)))
      missing.push_back(folder);
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
      EnsureFolder(*folder);
      FWritten.NoteFolder(*folder);
    }
    FWritten.Note(Target);
  }

 private:
  TViewerFiles& FWritten;
  const std::string FTargetDir;
};

RTL_IMPLEMENT_CLASS_NAMED(TUnpackLog, "TUnpackLog")

}  // namespace

void TViewerFiles::Remove() noexcept {
  for (auto file = FFiles.rbegin(); file != FFiles.rend(); ++file) rtl::DeleteFile(*file);
  for (auto folder = FFolders.rbegin(); folder != FFolders.rend(); ++folder) rtl::RemoveDir(*folder);
  FFiles.clear();
  FFolders.clear();
}

void ExtractViewerFiles(const std::string& ArchivePath, const std::string& TargetDir, TViewerFiles* Written) {
  const auto reader = rtl::CreateOwned<controls::TJvZlibMultiple>(nullptr);
  rtl::TOwnedPtr<TUnpackLog> log;
  if (Written) {
    log.reset(rtl::Create<TUnpackLog>(*Written, TargetDir));
    reader->SetForceDirectoriesFlag(false);
    reader->SetOnDecompressingFile(
        controls::TFileBeforeWriteEvent(log.get(), &TUnpackLog::Decompressing));
  }
  reader->ExtractArchive(ArchivePath, TargetDir, true, true);
}

namespace {

// Notes the targets of an archive's entries and writes none.
class TEntryList : public rtl::TObject {
  RTL_DECLARE_CLASS(TEntryList, rtl::TObject)
 public:
  void Decompressing(rtl::TObject*, const std::string& Target, bool& Write) {
    Files.push_back(Target);
    Write = false;
  }
  std::vector<std::string> Files;
};

RTL_IMPLEMENT_CLASS_NAMED(TEntryList, "TEntryList")

}  // namespace

namespace {

// A folder of the process's own for an archive's files, away from the
// output folder (where links could send them anywhere), gone with it.
class TScratchFolder {
 public:
  TScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    FSystem = std::string(tmp && *tmp ? tmp : "/tmp") + "/tesselor-viewer-XXXXXX";
    if (!::mkdtemp(FSystem.data()) || !rtl::SystemToAnsiFileName(FSystem + "/", FPath)) FPath.clear();
  }
  ~TScratchFolder() {
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FSystem, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  // The program's name, ending in "/"; "" when none could be made.
  const std::string& Path() const { return FPath; }

 private:
  std::string FSystem;
  std::string FPath;
};

// The archive's files relative to the folder it unpacks into, listed
// against a folder of nothing but them.
std::vector<std::string> ArchiveEntries(const std::string& ArchivePath, const std::string& Folder) {
  const auto reader = rtl::CreateOwned<controls::TJvZlibMultiple>(nullptr);
  const auto list = rtl::CreateOwned<TEntryList>();
  reader->SetForceDirectoriesFlag(false);
  reader->SetOnDecompressingFile(controls::TFileBeforeWriteEvent(list.get(), &TEntryList::Decompressing));
  try {
    reader->ExtractArchive(ArchivePath, Folder, true, true);
  } catch (const std::exception&) {
  }
  for (std::string& file : list->Files) file.erase(0, Folder.size());
  return std::move(list->Files);
}

}  // namespace

std::vector<std::string> ViewerArchiveFiles(const std::string& ArchivePath, const std::string& TargetDir) {
  const TScratchFolder scratch;
  if (scratch.Path().empty()) return {};
  std::vector<std::string> files = ArchiveEntries(ArchivePath, scratch.Path());
  const std::string root = rtl::IncludeTrailingPathDelimiter(TargetDir);
  for (std::string& file : files) file.insert(0, root);
  return files;
}

std::vector<std::string> UnchangedViewerFiles(const std::string& ArchivePath, const std::string& TargetDir) {
  std::vector<std::string> unchanged;
  // The archive's files unpacked where nobody else looks, then compared.
  const TScratchFolder scratch;
  if (scratch.Path().empty()) return unchanged;
  try {
    ExtractViewerFiles(ArchivePath, scratch.Path());
  } catch (const std::exception&) {
    return unchanged;
  }
  const std::string root = rtl::IncludeTrailingPathDelimiter(TargetDir);
  for (const std::string& entry : ArchiveEntries(ArchivePath, scratch.Path())) {
    const std::string file = root + entry;
    if (!IsPlainFile(file) || !LinkBelow(root, file).empty()) continue;
    std::string mine, theirs;
    if (ReadPlainFile(file, mine) && ReadPlainFile(scratch.Path() + entry, theirs) && mine == theirs)
      unchanged.push_back(file);
  }
  return unchanged;
}

void RemoveViewerFiles(const std::vector<std::string>& Files, const std::string& TargetDir) noexcept {
  std::vector<std::string> folders;
  const std::string root = rtl::ExcludeTrailingPathDelimiter(TargetDir);
  for (const std::string& file : Files) {
    // Never a link, nor anything through one.
    if (!LinkBelow(root + "/", file).empty()) continue;
    rtl::DeleteFile(file);
    for (std::string folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(file));
         folder.size() > root.size() && folder.compare(0, root.size(), root) == 0;
         folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(folder)))
      folders.push_back(folder);
  }
  // Deepest first; one that holds anything else stays.
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) rtl::RemoveDir(folder);
}

rtl::Integer FindMarkerLine(const std::string& Tag, rtl::TStrings* Lines) {
  for (rtl::Integer i = 0; i < Lines->Count(); ++i)
    if (Lines->Strings(i).find(Tag) != std::string::npos) return i;
  return -1;
}

std::string EscapeJsString(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c == '\\' || c == '\'' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else if (c == 0xE2 && i + 2 < Text.size() && static_cast<unsigned char>(Text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(Text[i + 2]) & 0xFE) == 0xA8) {
      // U+2028 and U+2029 end a line inside older script engines' strings.
      out += static_cast<unsigned char>(Text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string EscapeHtml(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Prefix's file part is N + "_00000_": drop the "_00000" before the last
// character, leaving N + "_", and that last character, leaving N.
std::string PanoJsName(const std::string& Prefix) {
  std::string name = rtl::ExtractFileName(Prefix);
  if (name.size() >= 7) name.erase(name.size() - 7, 6);
  return name.empty() ? name : name.substr(0, name.size() - 1);
}

// The viewer line up to the image's size: it names the tiles it shows.
std::string PanoJsViewerCall(const std::string& Name) {
  return "  createViewer( viewer1, 'viewer1', 'img', '" + EscapeJsString(Name) + "_', ";
}

}  // namespace

bool PanoJsPageShows(const std::string& OutDir, const std::string& Prefix) {
  const auto text = rtl::CreateOwned<rtl::TStringList>();
  try {
    text->LoadFromFile(OutDir + "PanoJS.html");
  } catch (const rtl::Exception&) {
    return false;
  }
  const std::string call = PanoJsViewerCall(PanoJsName(Prefix));
  for (rtl::Integer i = 0; i < text->Count(); ++i)
    if (text->Strings(i).rfind(call, 0) == 0) return true;
  return false;
}

void PatchPanoJsHtml(const std::string& OutDir, const std::string& Prefix, rtl::Integer Width,
                     rtl::Integer Height, rtl::Word TileSize) {
  const std::string page = OutDir + "PanoJS.html";
  const auto text = rtl::CreateOwned<rtl::TStringList>();
  rtl::TStrings* lines = text.get();
  lines->LoadFromFile(page);
  if (lines->Count() == 0) return;
  const std::string n = PanoJsName(Prefix);
  const rtl::Integer viewer = FindMarkerLine("@1@@@", lines);
  if (viewer >= 0)
    lines->SetStrings(viewer, PanoJsViewerCall(n) + std::to_string(Width) + ", " + std::to_string(Height) +
                                  ", " + std::to_string(TileSize) + " );");
  const rtl::Integer heading = FindMarkerLine("@2@@@", lines);
  if (heading >= 0) lines->SetStrings(heading, "  <h1>" + EscapeHtml(n) + "</h1>");
  SaveLines(page, lines);
}

std::string ImagePropertiesPath(const std::string& Prefix) { return Prefix + "ImageProperties.xml"; }

std::string DeepZoomImageXmlPath(const std::string& Prefix) { return ParentFolder(Prefix) + "img.xml"; }

std::string DeepZoomCollectionXmlPath(const std::string& Prefix) {
  return ParentFolder(ParentFolder(Prefix)) + "dzc_output.xml";
}

void WriteImageProperties(rtl::Integer Width, rtl::Integer Height, rtl::Int64 NumTiles,
                          rtl::Word TileSize, const std::string& Prefix) {
  SaveLines(ImagePropertiesPath(Prefix),
            {"<IMAGE_PROPERTIES WIDTH=\"" + std::to_string(Width) + "\" HEIGHT=\"" +
             std::to_string(Height) + "\" NUMTILES=\"" + std::to_string(NumTiles) +
             "\" NUMIMAGES=\"1\" VERSION=\"1.8\" TILESIZE=\"" + std::to_string(TileSize) +
             "\" />"});
}

void WriteDeepZoomImageXml(rtl::Integer Width, rtl::Integer Height, const std::string& Prefix) {
  SaveLines(DeepZoomImageXmlPath(Prefix),
            {std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><Image TileSize=\"256\" "
                         "Overlap=\"0\" Format=\"jpg\" ServerFormat=\"Default\" xmlns=\"") +
             DeepZoomNamespace + "\"><Size Width=\"" + std::to_string(Width) + "\" Height=\"" +
             std::to_string(Height) + "\" /></Image>"});
}

void WriteDeepZoomCollectionXml(rtl::Integer Width, rtl::Integer Height, rtl::Word TileSize,
                                const std::string& Prefix) {
  SaveLines(DeepZoomCollectionXmlPath(Prefix),
            {"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
             "<Collection MaxLevel=\"8\" TileSize=\"" + std::to_string(TileSize) +
                 "\" Format=\"jpg\" NextItemId=\"1\" ServerFormat=\"Default\" xmlns=\"" +
                 DeepZoomNamespace + "\">",
             "  <Items>",
             "    <I Id=\"0\" N=\"0\" Source=\"dzc_output_images/img.xml\">",
             "      <Size Width=\"" + std::to_string(Width) + "\" Height=\"" +
                 std::to_string(Height) + "\" />",
             "      <Viewport Width=\"1\" X=\"-0\" Y=\"-0\" />", "    </I>", "  </Items>",
             "</Collection>"});
}

}  // namespace app
