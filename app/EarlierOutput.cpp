#include "app/EarlierOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/OutputPlan.h"
#include "app/TileLevels.h"
#include "app/ViewerFiles.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

namespace app {

namespace {

// A step of many quick items (the earlier output's files) shows its status,
// pumps the window's messages and tests Stop at most this often, by the
// host's clock.
constexpr Int64 StepReportMs = 100;
// Pages are small; one larger than this is not read, and keeps them all.
constexpr size_t PageLimit = size_t(16) << 20;

// A page by its name: what a browser opens as HTML.
bool IsPageName(std::string Name) {
  Name = rtl::LowerCase(Name);
  const auto endsWith = [&](const char* ext) {
    const size_t n = std::strlen(ext);
    return Name.size() > n && Name.compare(Name.size() - n, n, ext) == 0;
  };
  return endsWith(".html") || endsWith(".htm") || endsWith(".xhtml");
}

// The bytes of the plain file Name (the system's, as Folder lists it) in
// Folder, never through a link nor waiting on a FIFO; false when it cannot
// be read whole or holds more than PageLimit bytes.
bool ReadListedPage(int Folder, const char* Name, std::string& Bytes) {
  const THeldFile file(::openat(Folder, Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!file || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > PageLimit)
    return false;
  return ReadSized(file.Get(), size_t(st.st_size), Bytes);
}

}  // namespace

TEarlierOutput::TEarlierOutput(ITilingHost& Host, const TOutputFolder& Output, const std::string& ArchiveFolder,
                               const TOutputPlan& Plan, Cardinal Width, Cardinal Height, TRunNotes& Notes)
    : FHost(Host),
      FOutput(Output),
      FArchiveFolder(ArchiveFolder),
      FPlan(Plan),
      FWidth(Width),
      FHeight(Height),
      FNotes(Notes) {}

// What an earlier Split of this layout left in this place goes first, and
// nothing else: merges would take its tiles beyond the new grid for
// neighbours, viewers would find its levels and descriptors, and a file
// truncated in place has its old blocks flushed before the new ones. It is
// a step of the run like the others: its tiles are counted, then removed
// (a folder may hold millions), its status tells how far it is from the
// first moment, the window stays live and Stop ends the run there (while
// counting, nothing is removed; after, what is not yet removed stays). The
// window hears of it at most every StepReportMs, not per file, so the step
// goes at the disk's speed. Stopped, or refused for a link met on the way.
TEarlierOutput::TResult TEarlierOutput::Remove() {
  const TTileLayout Naming = FPlan.Naming;
  const bool pyramid = Naming == tlOpenZoom || Naming == tlDeepZoom;
  TEarlierTiles earlier(FOutput, Naming == tlOpenZoom ? ekZoomify : Naming == tlDeepZoom ? ekDeepZoom : ekPanoJs,
                        pyramid ? FPlan.Prefix : FPlan.PanoJsBase());
  std::string totalText;
  Int64 shownAt = 0, shownCount = -1;
  const auto show = [&](bool removing) {
    shownAt = FHost.Milliseconds();
    shownCount = removing ? earlier.Removed() : earlier.Counted();
    FStatus.assign(removing ? TilingText::Removing : TilingText::Looking);
    FStatus += ": ";
    FStatus += FormatThousands(shownCount);
    if (removing) {
      FStatus += '/';
      FStatus += totalText;
    } else {
      FStatus += " files";
    }
    SetStatus(FStatus);
    FHost.ProcessMessages();
    return !FHost.StopRequested();
  };
  const auto paced = [&](bool removing) -> TSweepStep {
    return [&, removing] { return FHost.Milliseconds() - shownAt < StepReportMs || show(removing); };
  };
  // A pass's last count, unless the window shows it already (it then
  // pumped its messages less than StepReportMs ago).
  const auto showLast = [&](bool removing) {
    return (removing ? earlier.Removed() : earlier.Counted()) == shownCount || show(removing);
  };
  // Nothing is touched while counting; a link met where a tile or tile
  // folder would be refuses the run.
  FLink.clear();
  if (!show(false) || !earlier.Count(paced(false))) {
    FLink = earlier.Link();
    return FLink.empty() ? erStopped : erLink;
  }
  if (!showLast(false)) return erStopped;
  MakeTileRoot();
  if (earlier.Counted() == 0) return erDone;
  totalText = FormatThousands(earlier.Counted()) + " files";
  const bool removed = show(true) && earlier.Remove(paced(true)) && showLast(true);
  // A folder moved or replaced while its tiles went keeps the rest, and the
  // run ends naming it; so does one the run holds (the tile root's way),
  // which the removal's folders may not be.
  std::string moved = earlier.Moved();
  if (moved.empty() && removed) {
    try {
      FOutput.CheckHeldFolders();
    } catch (const rtl::EInOutError& e) {
      moved = e.what();
    }
  }
  // The folders the removal took away are no longer the run's to write in.
  FOutput.ForgetFolders();
  // The pages over those tiles go once they began to go (the run can write
  // there); when none could, they stay over them as long as the run does
  // not complete.
  if (earlier.Removed() > 0)
    RemovePagesOver(Naming);
  else
    FPagesPending = true, FPendingNaming = Naming;
  if (!moved.empty()) throw rtl::EInOutError(moved);
  return removed ? erDone : erStopped;
}

void TEarlierOutput::RemovePendingPages() {
  if (!FPagesPending) return;
  FPagesPending = false;
  RemovePagesOver(FPendingNaming);
}

// A page in the output folder over the tiles this run removes goes with
// them, with its descriptors and the files no other page there uses: no
// page is left over tiles that are not the ones it shows (PanoJS and None
// name their tiles alike, so a None run takes the PanoJS page of the same
// input; a run stopped while removing would leave a page over half a
// pyramid). It goes once the tiles begin to go, so a run that cannot
// write there keeps it. A run of the page's own layout writes it again
// once it completes. Only what a Split wrote goes, byte for byte as a
// Split writes it: the PanoJS page of this input, the other pages and the
// viewer's files as their archive holds them (a file of another size is
// not even read). Each goes only as the very file compared, unchanged:
// moved aside to a name of the Split's own, checked there and removed, or
// put back.
void TEarlierOutput::RemovePagesOver(TTileLayout Naming) {
  struct TPage {
    TTileLayout Layout;
    const char* Name;
    const char* File;
    const char* Archive;
  };
  static constexpr TPage Pages[] = {{tlPanoJs, "PanoJS", "PanoJS.html", "panojs.z"},
                                    {tlOpenZoom, "OpenZoom", "OpenZoom.html", "openzoom.z"},
                                    {tlDeepZoom, "Deep Zoom", "DeepZoom.html", "deepzoom.z"}};
  // None runs name their tiles as PanoJS does.
  const TTileLayout layout = Naming == tlNone ? tlPanoJs : Naming;
  const TPage& page = *std::find_if(std::begin(Pages), std::end(Pages), [&](const TPage& p) { return p.Layout == layout; });
  const std::string pagePath = FPlan.Folder + page.File;
  const auto contents = ViewerArchiveContents(FArchiveFolder + page.Archive);
  const auto stored = std::find_if(contents.begin(), contents.end(), [&](const auto& c) { return c.first == page.File; });
  // The pages a Split writes there: the PanoJS page of this input at each
  // tile size it offers, the others as stored.
  std::vector<std::string> candidates;
  if (stored != contents.end()) {
    if (page.Layout == tlPanoJs)
      candidates = PanoJsPagesOfThisInput(stored->second);
    else
      candidates.push_back(stored->second);
  }
  std::vector<size_t> sizes;
  for (const std::string& candidate : candidates) sizes.push_back(candidate.size());
  std::string bytes;
  rtl::TFileIdentity pageFile;
  if (!candidates.empty() && FOutput.ReadFileOfSize(pagePath, sizes, bytes, &pageFile) &&
      std::find(candidates.begin(), candidates.end(), bytes) != candidates.end()) {
    std::vector<TViewerFile> files = UnchangedViewerFiles(contents, FOutput);
    SetStatus(std::string("Removing the ") + page.Name + " page over these tiles, and its files");
    files.erase(std::remove_if(files.begin(), files.end(), [&](const TViewerFile& f) { return f.Path == pagePath; }),
                files.end());
    for (const TPage& other : Pages) {
      rtl::TFileIdentity there;
      if (&other == &page || !FOutput.Identity(FPlan.Folder + other.File, there) || there.IsFolder()) continue;
      const std::vector<std::string> used = ViewerArchiveFiles(FArchiveFolder + other.Archive, FPlan.Folder);
      files.erase(std::remove_if(files.begin(), files.end(),
                                 [&](const TViewerFile& f) { return std::find(used.begin(), used.end(), f.Path) != used.end(); }),
                  files.end());
    }
    KeepFilesOtherPagesUse(FOutput, files, pagePath);
    // The page first: its files go only with it.
    std::string aside;
    const rtl::TRemoveResult removed = FOutput.RemoveIfUnchanged(pagePath, pageFile, &bytes, &aside);
    if (removed == rtl::rrLeftAside) FNotes.KeptAside.push_back(aside);
    // Another user's page in a sticky folder, a folder this user may not
    // write: it stays over tiles it no longer shows, and the run says so.
    if (removed == rtl::rrRefused)
      FNotes.PageKept = std::string(page.Name) + " page over these tiles could not be removed: " +
                  WithoutFullStop(rtl::SysErrorMessage(rtl::GetLastOSError()));
    if (removed == rtl::rrRemoved) {
      const std::vector<std::string> left = RemoveViewerFiles(files, FOutput);
      FNotes.KeptAside.insert(FNotes.KeptAside.end(), left.begin(), left.end());
      FNotes.RemovedPage = page.Name;
      FNotes.RemovedPageLayout = page.Layout;
    }
  }
  switch (Naming) {
    case tlOpenZoom:
      FOutput.DeleteFile(ImagePropertiesPath(FPlan.Prefix));
      break;
    case tlDeepZoom:
      FOutput.DeleteFile(DeepZoomImageXmlPath(FPlan.Prefix));
      FOutput.DeleteFile(DeepZoomCollectionXmlPath(FPlan.Prefix));
      break;
    default:
      break;
  }
}

// What a PanoJS Split of this input writes from the archive's page
// Template, at each of the tile sizes it offers.
std::vector<std::string> TEarlierOutput::PanoJsPagesOfThisInput(const std::string& Template) const {
  std::vector<std::string> pages;
  const Cardinal width = FWidth, height = FHeight;
  for (const Integer size : {128, 256, 512, 1024}) {
    const Cardinal side = std::min<Cardinal>(Cardinal(size), std::max(width, height));
    std::string patched;
    if (PatchedPanoJsPage(Template, FPlan.Prefix, Integer(width), Integer(height), rtl::Word(side), patched))
      pages.push_back(std::move(patched));
  }
  return pages;
}

// The tile root's folders, made where missing.
void TEarlierOutput::MakeTileRoot() {
  const std::string& prefix = FPlan.Prefix;
  for (size_t slash = prefix.find('/', FPlan.Folder.size()); slash != std::string::npos;
       slash = prefix.find('/', slash + 1))
    EnsureFolder(FOutput, prefix.substr(0, slash));
}

// The viewer files any other page in the output folder may use stay. The
// pages are found by the names the folder lists, the system's bytes, and
// read by them: a page whose name has no place in the program's code page
// (a Cyrillic name, bytes that are no UTF-8) is a page all the same.
void KeepFilesOtherPagesUse(const TOutputFolder& Output, std::vector<TViewerFile>& Files,
                            const std::string& PagePath) {
  if (Files.empty()) return;
  const int listed = ::openat(Output.Handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!folder) {
    if (listed >= 0) ::close(listed);
    Files.clear();
    return;
  }
  rtl::TFinally close([&] { ::closedir(folder); });
  // The page that goes, by the name the folder lists it under.
  std::string own;
  if (rtl::ExtractFilePath(PagePath) != Output.Path() ||
      !rtl::AnsiToSystemFileName(rtl::ExtractFileName(PagePath), own))
    own.clear();
  while (const dirent* entry = ::readdir(folder)) {
    if (Files.empty()) return;
    const char* name = entry->d_name;
    if (!IsPageName(name) || name == own) continue;
    struct stat st;
    if (::fstatat(listed, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode)) continue;  // a FIFO, a device: no page
    std::string page;
    if (S_ISLNK(st.st_mode) || !ReadListedPage(listed, name, page)) {
      Files.clear();
      return;
    }
    Files.erase(std::remove_if(Files.begin(), Files.end(),
                               [&](const TViewerFile& f) {
                                 const std::string rel = f.Path.substr(Output.Path().size());
                                 const size_t slash = rel.find('/');
                                 return page.find(rel) != std::string::npos ||
                                        (slash != std::string::npos &&
                                         page.find(rel.substr(0, slash + 1)) != std::string::npos);
                               }),
                Files.end());
  }
}

}  // namespace app
