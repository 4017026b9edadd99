// The viewer beside the tiles: the layout's pages and scripts are unpacked
// from an archive in the program's folder, and the image's size and tiling
// go into the layout's descriptor files or into the unpacked PanoJS page.
// Every file is written as 8-bit text lines ending in CR LF.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysTypes.h"

namespace rtl {
class TStrings;
}

namespace app {

class TOutputFolder;

// The namespace of the published Deep Zoom 2009 schema.
extern const char* const DeepZoomNamespace;

// A file in the output folder as a Split wrote it, or found it unchanged:
// its identity as written or compared, and the bytes it was compared with.
struct TViewerFile {
  std::string Path;
  rtl::TFileIdentity Identity;
  std::optional<std::string> Bytes;
};

// What one viewer step writes, so that a step that fails leaves none of it:
// a page without its scripts or descriptors shows no image, and one that
// is there invites the user to open it.
class TViewerFiles {
 public:
  // A file the step wrote (or wrote again: the last one counts).
  void Note(const std::string& Path, const rtl::TFileIdentity& Identity);
  // The identity noted for Path, nullptr when none is.
  const rtl::TFileIdentity* Noted(const std::string& Path) const;
  // A folder the step made.
  void NoteFolder(const std::string& Folder) { FFolders.push_back(Folder); }
  // Removes the files noted only as the very files written (see
  // TOutputFolder::RemoveIfUnchanged), then the folders made, deepest first
  // (one that holds anything else stays). Returns where files changed
  // meanwhile were left, when they could not be put back.
  std::vector<std::string> Remove(const TOutputFolder& Output) noexcept;

 private:
  std::vector<TViewerFile> FFiles;
  std::vector<std::string> FFolders;
};

// Unpacks the archive into the output folder, replacing existing files
// (new files: no other name of one changes) and keeping stored
// sub-folders, each file in its folder as Output holds it. Raises when the
// archive is missing or cannot be read, for a link where it would write,
// and for a folder on an entry's way moved or replaced since the run
// opened it (as TOutputFolder::CheckHeldFolders). Each file unpacked and
// each folder made for one is noted in Written, when given.
void ExtractViewerFiles(const std::string& ArchivePath, const TOutputFolder& Output,
                        TViewerFiles* Written = nullptr);

// The files the archive unpacks into TargetDir (their paths), found
// without writing or looking at anything there; those read before an
// archive that is missing or cannot be read ends.
std::vector<std::string> ViewerArchiveFiles(const std::string& ArchivePath, const std::string& TargetDir);

// The bytes of each file the archive holds, by its name relative to the
// folder it unpacks into; those read before an archive that is missing or
// cannot be read ends.
std::vector<std::pair<std::string, std::string>> ViewerArchiveContents(const std::string& ArchivePath);

// Those of the files of an archive's Contents (ViewerArchiveContents) that
// stand in the output folder as the archive holds them, byte for byte, each
// with the identity of the file compared and its bytes: what a Split
// unpacked and nobody changed since. A file of another size is not read.
// Files behind a link are none of them.
std::vector<TViewerFile> UnchangedViewerFiles(const std::vector<std::pair<std::string, std::string>>& Contents,
                                              const TOutputFolder& Output);

// Removes each of Files only as the very file compared, unchanged (see
// TOutputFolder::RemoveIfUnchanged), then the folders below the output
// folder they lay in that stand empty then, deepest first. Nothing is
// removed through a link. Returns where files changed meanwhile were left,
// when they could not be put back.
std::vector<std::string> RemoveViewerFiles(const std::vector<TViewerFile>& Files, const TOutputFolder& Output) noexcept;

// Index of the first line containing Tag, -1 when none does.
rtl::Integer FindMarkerLine(const std::string& Tag, rtl::TStrings* Lines);

// Patches the output folder's "PanoJS.html": the first line holding
// "@1@@@" becomes the viewer call, the first holding "@2@@@" the heading.
// Prefix is the level-0 tile prefix (folder, then the input's name N, then
// "_00000_"). A page without lines is left alone; a page without markers
// is saved unchanged. The page read must be the one Written noted, when
// given (the one the step unpacked), and the page saved is noted there.
void PatchPanoJsHtml(const TOutputFolder& Output, const std::string& Prefix, rtl::Integer Width,
                     rtl::Integer Height, rtl::Word TileSize, TViewerFiles* Written = nullptr);
// The same on the bytes of a page: false for a page without lines.
bool PatchedPanoJsPage(const std::string& Page, const std::string& Prefix, rtl::Integer Width,
                       rtl::Integer Height, rtl::Word TileSize, std::string& Patched);

// Where the descriptors of a layout lie, for its tile root Prefix.
std::string ImagePropertiesPath(const std::string& Prefix);
std::string DeepZoomImageXmlPath(const std::string& Prefix);
std::string DeepZoomCollectionXmlPath(const std::string& Prefix);

// Prefix + "ImageProperties.xml" (OpenZoom/Zoomify).
void WriteImageProperties(const TOutputFolder& Output, rtl::Integer Width, rtl::Integer Height,
                          rtl::Int64 NumTiles, rtl::Word TileSize, const std::string& Prefix,
                          TViewerFiles* Written = nullptr);
// "img.xml" in the parent of the Deep Zoom tile root Prefix.
void WriteDeepZoomImageXml(const TOutputFolder& Output, rtl::Integer Width, rtl::Integer Height,
                           const std::string& Prefix, TViewerFiles* Written = nullptr);
// "dzc_output.xml" two folders above the Deep Zoom tile root Prefix.
void WriteDeepZoomCollectionXml(const TOutputFolder& Output, rtl::Integer Width, rtl::Integer Height,
                                rtl::Word TileSize, const std::string& Prefix, TViewerFiles* Written = nullptr);

// Text safe inside a single-quoted JavaScript string of an HTML page, and
// inside HTML element content; both read back as the original text.
std::string EscapeJsString(const std::string& Text);
std::string EscapeHtml(const std::string& Text);

}  // namespace app
