// The viewer beside the tiles: the layout's pages and scripts are unpacked
// from an archive in the program's folder, and the image's size and tiling
// go into the layout's descriptor files or into the unpacked PanoJS page.
// Every file is written as 8-bit text lines ending in CR LF.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/SysTypes.h"

namespace rtl {
class TStrings;
}

namespace app {

// The namespace of the published Deep Zoom 2009 schema.
extern const char* const DeepZoomNamespace;

// What one viewer step writes, so that a step that fails leaves none of it:
// a page without its scripts or descriptors shows no image, and one that
// is there invites the user to open it.
class TViewerFiles {
 public:
  // A file about to be written (or replaced).
  void Note(const std::string& Path) { FFiles.push_back(Path); }
  // A folder the step made.
  void NoteFolder(const std::string& Folder) { FFolders.push_back(Folder); }
  // Removes the files noted, then the folders made, deepest first (one
  // that holds anything else stays).
  void Remove() noexcept;

 private:
  std::vector<std::string> FFiles;
  std::vector<std::string> FFolders;
};

// Unpacks the archive into TargetDir, replacing existing files and keeping
// stored sub-folders. Raises when the archive is missing or cannot be read.
// Each file unpacked and each folder made for one is noted in Written,
// when given, before it is written.
void ExtractViewerFiles(const std::string& ArchivePath, const std::string& TargetDir,
                        TViewerFiles* Written = nullptr);

// The files the archive unpacks into TargetDir (their paths), found
// without writing or looking at anything there; those read before an
// archive that is missing or cannot be read ends.
std::vector<std::string> ViewerArchiveFiles(const std::string& ArchivePath, const std::string& TargetDir);

// Those of the files the archive unpacks into TargetDir that stand there
// as the archive holds them, byte for byte: what a Split unpacked and
// nobody changed since. Files reached through a link are none of them.
std::vector<std::string> UnchangedViewerFiles(const std::string& ArchivePath, const std::string& TargetDir);

// Removes Files, then the folders below TargetDir they lay in that stand
// empty then, deepest first. A file that is a link, or lies below one, is
// left.
void RemoveViewerFiles(const std::vector<std::string>& Files, const std::string& TargetDir) noexcept;

// Index of the first line containing Tag, -1 when none does.
rtl::Integer FindMarkerLine(const std::string& Tag, rtl::TStrings* Lines);

// Patches OutDir + "PanoJS.html": the first line holding "@1@@@" becomes the
// viewer call, the first holding "@2@@@" the heading. Prefix is the level-0
// tile prefix (folder, then the input's name N, then "_00000_"). A page
// without lines is left alone; a page without markers is saved unchanged.
void PatchPanoJsHtml(const std::string& OutDir, const std::string& Prefix, rtl::Integer Width,
                     rtl::Integer Height, rtl::Word TileSize);

// Whether OutDir + "PanoJS.html" shows the tiles of Prefix (as for
// PatchPanoJsHtml): its viewer call names that prefix.
bool PanoJsPageShows(const std::string& OutDir, const std::string& Prefix);

// Where the descriptors of a layout lie, for its tile root Prefix.
std::string ImagePropertiesPath(const std::string& Prefix);
std::string DeepZoomImageXmlPath(const std::string& Prefix);
std::string DeepZoomCollectionXmlPath(const std::string& Prefix);

// Prefix + "ImageProperties.xml" (OpenZoom/Zoomify).
void WriteImageProperties(rtl::Integer Width, rtl::Integer Height, rtl::Int64 NumTiles,
                          rtl::Word TileSize, const std::string& Prefix);
// "img.xml" in the parent of the Deep Zoom tile root Prefix.
void WriteDeepZoomImageXml(rtl::Integer Width, rtl::Integer Height, const std::string& Prefix);
// "dzc_output.xml" two folders above the Deep Zoom tile root Prefix.
void WriteDeepZoomCollectionXml(rtl::Integer Width, rtl::Integer Height, rtl::Word TileSize,
                                const std::string& Prefix);

// Text safe inside a single-quoted JavaScript string of an HTML page, and
// inside HTML element content; both read back as the original text.
std::string EscapeJsString(const std::string& Text);
std::string EscapeHtml(const std::string& Text);

}  // namespace app
