#include "app/ViewerFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// A page read back without knowing its size reads no more than this; the
// PanoJS page is a few kilobytes.
constexpr size_t MaxPageBytes = size_t(1) << 20;

// Lines saved with CR LF ends, written whole or not at all, as a new file.
void SaveLines(const TOutputFolder& Output, const std::string& path, rtl::TStrings* lines, TViewerFiles* Written) {
  const std::string text = lines->Text();
  rtl::TFileIdentity made;
  Output.WriteWholeFile(path, text.data(), text.size(), &made);
  if (Written) Written->Note(path, made);
}

// The descriptor writers' lines.
void SaveLines(const TOutputFolder& Output, const std::string& path, std::initializer_list<std::string> lines,
               TViewerFiles* Written) {
  const auto text = rtl::CreateOwned<rtl::TStringList>();
  for (const std::string& line : lines) text->Add(line);
  SaveLines(Output, path, text.get(), Written);
}

// "a/b/c/" -> "a/b/"
std::string ParentFolder(const std::string& folder) {
  std::string path = folder;
  while (!path.empty() && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Makes the folders of the entries as they come, through the output
// folder's descriptors, and notes them with the files (when it notes
// them), which the reader would otherwise make unseen; the reader writes
// each file in its folder as held there, so folders and files go where
// the run's other writes go and where its checks look. A link where an
// entry goes refuses it before the reader writes anything of it; a folder
// on the way moved or replaced refuses it before anything is made in it.
class TUnpackLog : public rtl::TObject {
  RTL_DECLARE_CLASS(TUnpackLog, rtl::TObject)
 public:
  TUnpackLog(TViewerFiles* Written, const TOutputFolder& Output) : FWritten(Written), FOutput(Output) {}

  void Decompressing(rtl::TObject*, const std::string& Target, bool&) {
    const std::string link = FOutput.LinkOnTheWay(Target);
    if (!link.empty()) RaiseLinkInTheWay(link);
    // The folders on the way, from the top: those missing are made here.
    const std::string& root = FOutput.Path();
    for (size_t slash = Target.find('/', root.size()); slash != std::string::npos;
         slash = Target.find('/', slash + 1)) {
      const std::string folder = Target.substr(0, slash);
      rtl::TFileIdentity there;
      if (FOutput.Identity(folder, there)) continue;
      // Never made in a folder that is no longer where the run opened it.
      FOutput.CheckHeldFolders(false);
      EnsureFolder(FOutput, folder);
      if (FWritten) FWritten->NoteFolder(folder);
    }
  }
  // The entry's folder as held, checked to be where the run opened it.
  rtl::THandle EntryFolder(const std::string& Dir) const {
    THeldFile folder = FOutput.HeldFolder(FOutput.Path() + Dir);
    const int error = errno;
    FOutput.CheckHeldFolders(false);
    errno = error;
    return folder.Release();
  }
  // The file the reader wrote, as it wrote it: never what another process
  // has put at its name since.
  void Decompressed(rtl::TObject* Sender, const std::string& Target, rtl::Cardinal) {
    const auto* reader = dynamic_cast<controls::TJvZlibMultiple*>(Sender);
    if (FWritten && reader && reader->LastFileWritten().Known()) FWritten->Note(Target, reader->LastFileWritten());
  }

 private:
  TViewerFiles* FWritten;
  const TOutputFolder& FOutput;
};

RTL_IMPLEMENT_CLASS_NAMED(TUnpackLog, "TUnpackLog")

}  // namespace

void TViewerFiles::Note(const std::string& Path, const rtl::TFileIdentity& Identity) {
  for (TViewerFile& file : FFiles)
    if (file.Path == Path) {
      file.Identity = Identity;
      return;
    }
  FFiles.push_back({Path, Identity, std::nullopt});
}

const rtl::TFileIdentity* TViewerFiles::Noted(const std::string& Path) const {
  for (const TViewerFile& file : FFiles)
    if (file.Path == Path) return &file.Identity;
  return nullptr;
}

std::vector<std::string> TViewerFiles::Remove(const TOutputFolder& Output) noexcept {
  std::vector<std::string> aside;
  for (auto file = FFiles.rbegin(); file != FFiles.rend(); ++file) {
    try {
      std::string kept;
      if (Output.RemoveIfUnchanged(file->Path, file->Identity, nullptr, &kept) == rtl::rrLeftAside)
        aside.push_back(kept);
    } catch (const std::exception&) {
    }
  }
  for (auto folder = FFolders.rbegin(); folder != FFolders.rend(); ++folder) {
    try {
      Output.RemoveFolder(*folder);
    } catch (const std::exception&) {
    }
  }
  FFiles.clear();
  FFolders.clear();
  return aside;
}

void ExtractViewerFiles(const std::string& ArchivePath, const TOutputFolder& Output, TViewerFiles* Written) {
  const auto reader = rtl::CreateOwned<controls::TJvZlibMultiple>(nullptr);
  const auto log = rtl::CreateOwned<TUnpackLog>(Written, Output);
  reader->SetForceDirectoriesFlag(false);
  reader->SetOnDecompressingFile(controls::TFileBeforeWriteEvent(log.get(), &TUnpackLog::Decompressing));
  reader->SetOnDecompressedFile(controls::TFileAfterWriteEvent(log.get(), &TUnpackLog::Decompressed));
  reader->SetEntryFolder([&log](const std::string& Dir) { return log->EntryFolder(Dir); });
  reader->ExtractArchiveInto(ArchivePath, Output.Handle(), Output.Path(), true, true);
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

std::vector<std::pair<std::string, std::string>> ViewerArchiveContents(const std::string& ArchivePath) {
  std::vector<std::pair<std::string, std::string>> contents;
  // Unpacked where nobody else looks, then read.
  const TScratchFolder scratch;
  TOutputFolder folder;
  if (scratch.Path().empty() || !folder.Open(scratch.Path())) return contents;
  try {
    ExtractViewerFiles(ArchivePath, folder);
  } catch (const std::exception&) {
  }
  for (const std::string& entry : ArchiveEntries(ArchivePath, scratch.Path())) {
    std::string bytes;
    if (folder.ReadWholeFile(scratch.Path() + entry, bytes)) contents.emplace_back(entry, std::move(bytes));
  }
  return contents;
}

std::vector<TViewerFile> UnchangedViewerFiles(const std::vector<std::pair<std::string, std::string>>& Contents,
                                              const TOutputFolder& Output) {
  std::vector<TViewerFile> unchanged;
  for (const auto& [entry, bytes] : Contents) {
    TViewerFile file{Output.Path() + entry, {}, bytes};
    std::string mine;
    if (Output.ReadFileOfSize(file.Path, {bytes.size()}, mine, &file.Identity) && mine == bytes)
      unchanged.push_back(std::move(file));
  }
  return unchanged;
}

std::vector<std::string> RemoveViewerFiles(const std::vector<TViewerFile>& Files, const TOutputFolder& Output) noexcept {
  std::vector<std::string> folders, aside;
  const std::string root = rtl::ExcludeTrailingPathDelimiter(Output.Path());
  for (const TViewerFile& file : Files) {
    try {
      std::string kept;
      const rtl::TRemoveResult removed =
          Output.RemoveIfUnchanged(file.Path, file.Identity, file.Bytes ? &*file.Bytes : nullptr, &kept);
      if (removed == rtl::rrLeftAside) aside.push_back(kept);
      if (removed != rtl::rrRemoved) continue;
    } catch (const std::exception&) {
      continue;
    }
    for (std::string folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(file.Path));
         folder.size() > root.size() && folder.compare(0, root.size(), root) == 0;
         folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(folder)))
      folders.push_back(folder);
  }
  // Deepest first; one that holds anything else stays.
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) {
    try {
      Output.RemoveFolder(folder);
    } catch (const std::exception&) {
    }
  }
  return aside;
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

bool PatchedPanoJsPage(const std::string& Page, const std::string& Prefix, rtl::Integer Width,
                       rtl::Integer Height, rtl::Word TileSize, std::string& Patched) {
  const auto text = rtl::CreateOwned<rtl::TStringList>();
  rtl::TStrings* lines = text.get();
  lines->SetText(Page);
  if (lines->Count() == 0) return false;
  const std::string n = PanoJsName(Prefix);
  const rtl::Integer viewer = FindMarkerLine("@1@@@", lines);
  if (viewer >= 0)
    lines->SetStrings(viewer, PanoJsViewerCall(n) + std::to_string(Width) + ", " + std::to_string(Height) +
                                  ", " + std::to_string(TileSize) + " );");
  const rtl::Integer heading = FindMarkerLine("@2@@@", lines);
  if (heading >= 0) lines->SetStrings(heading, "  <h1>" + EscapeHtml(n) + "</h1>");
  Patched = lines->Text();
  return true;
}

void PatchPanoJsHtml(const TOutputFolder& Output, const std::string& Prefix, rtl::Integer Width,
                     rtl::Integer Height, rtl::Word TileSize, TViewerFiles* Written) {
  const std::string page = Output.Path() + "PanoJS.html";
  std::string bytes, patched;
  // The page the step unpacked, and no other: a file put in its place may
  // be anything, of any size.
  const rtl::TFileIdentity* unpacked = Written ? Written->Noted(page) : nullptr;
  rtl::TFileIdentity read;
  const bool got = unpacked ? Output.ReadFileOfSize(page, {size_t(unpacked->Size)}, bytes, &read)
                            : Output.ReadWholeFile(page, bytes, &read, MaxPageBytes);
  if (!got) throw rtl::EFOpenError("Cannot open file \"" + page + "\". " + SystemErrorText(errno));
  if (unpacked && !read.Unchanged(*unpacked))
    throw rtl::EFOpenError("Cannot open file \"" + page + "\". Another file has taken its name");
  if (!PatchedPanoJsPage(bytes, Prefix, Width, Height, TileSize, patched)) return;
  rtl::TFileIdentity made;
  Output.WriteWholeFile(page, patched.data(), patched.size(), &made);
  if (Written) Written->Note(page, made);
}

std::string ImagePropertiesPath(const std::string& Prefix) { return Prefix + "ImageProperties.xml"; }

std::string DeepZoomImageXmlPath(const std::string& Prefix) { return ParentFolder(Prefix) + "img.xml"; }

std::string DeepZoomCollectionXmlPath(const std::string& Prefix) {
  return ParentFolder(ParentFolder(Prefix)) + "dzc_output.xml";
}

void WriteImageProperties(const TOutputFolder& Output, rtl::Integer Width, rtl::Integer Height,
                          rtl::Int64 NumTiles, rtl::Word TileSize, const std::string& Prefix,
                          TViewerFiles* Written) {
  SaveLines(Output, ImagePropertiesPath(Prefix),
            {"<IMAGE_PROPERTIES WIDTH=\"" + std::to_string(Width) + "\" HEIGHT=\"" +
             std::to_string(Height) + "\" NUMTILES=\"" + std::to_string(NumTiles) +
             "\" NUMIMAGES=\"1\" VERSION=\"1.8\" TILESIZE=\"" + std::to_string(TileSize) +
             "\" />"},
            Written);
}

void WriteDeepZoomImageXml(const TOutputFolder& Output, rtl::Integer Width, rtl::Integer Height,
                           const std::string& Prefix, TViewerFiles* Written) {
  SaveLines(Output, DeepZoomImageXmlPath(Prefix),
            {std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><Image TileSize=\"256\" "
                         "Overlap=\"0\" Format=\"jpg\" ServerFormat=\"Default\" xmlns=\"") +
             DeepZoomNamespace + "\"><Size Width=\"" + std::to_string(Width) + "\" Height=\"" +
             std::to_string(Height) + "\" /></Image>"},
            Written);
}

void WriteDeepZoomCollectionXml(const TOutputFolder& Output, rtl::Integer Width, rtl::Integer Height,
                                rtl::Word TileSize, const std::string& Prefix, TViewerFiles* Written) {
  SaveLines(Output, DeepZoomCollectionXmlPath(Prefix),
            {"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
             "<Collection MaxLevel=\"8\" TileSize=\"" + std::to_string(TileSize) +
                 "\" Format=\"jpg\" NextItemId=\"1\" ServerFormat=\"Default\" xmlns=\"" +
                 DeepZoomNamespace + "\">",
             "  <Items>",
             "    <I Id=\"0\" N=\"0\" Source=\"dzc_output_images/img.xml\">",
             "      <Size Width=\"" + std::to_string(Width) + "\" Height=\"" +
                 std::to_string(Height) + "\" />",
             "      <Viewport Width=\"1\" X=\"-0\" Y=\"-0\" />", "    </I>", "  </Items>",
             "</Collection>"},
            Written);
}

}  // namespace app
