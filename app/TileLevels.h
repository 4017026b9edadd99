// The pyramid described before any tile is written: how many coarser levels
// there are, how many tiles each level has, and the folders and names of
// the tiles of every layout. Folder names end in "/".
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/SysTypes.h"

namespace app {

class TOutputFolder;

struct TLevelInfo {
  rtl::Cardinal Tiles = 0;  // Cols x Rows
  rtl::Cardinal Cols = 0;
  rtl::Cardinal Rows = 0;
};

// Indexed by level, 0 being the coarsest; a side of 1000000 pixels has at
// most 20 coarser levels, so 21 entries.
constexpr int MaxLevelEntries = 21;
using TLevelTable = std::array<TLevelInfo, MaxLevelEntries>;

// How often the larger side can be halved (remainder dropped) while it
// exceeds Limit. With Limit 0 that is the bit length of the larger side.
rtl::Integer CountLevels(rtl::Cardinal Width, rtl::Cardinal Height, rtl::Cardinal Limit);

// The Deep Zoom level count: ceil(log2(larger side)), the convention every
// Deep Zoom viewer applies to a descriptor's size; a 1x1 image has only
// level 0.
rtl::Integer DeepZoomLevelCount(rtl::Cardinal Width, rtl::Cardinal Height);

// Entry F (Levels down to 0) describes the image halved Levels - F times:
// ceil(W' / TileSize) x ceil(H' / TileSize) tiles. Raises ERangeError when
// Levels does not fit the table or TileSize is 0.
void FillLevelTable(TLevelTable& Table, rtl::Integer Levels, rtl::Cardinal Width,
                    rtl::Cardinal Height, rtl::Cardinal TileSize);

// The tiles of entries 0..Levels together.
rtl::Int64 CountTableTiles(const TLevelTable& Table, rtl::Integer Levels);

// Zoomify tiles are numbered through the whole pyramid from the coarsest
// level, row by row, 256 to a "TileGroup<n>" folder under Base (in Output).
// The folder is created when missing.
std::string ZoomifyTileFolder(const TOutputFolder& Output, const TLevelTable& Table, const std::string& Base,
                              rtl::Integer Level, rtl::Cardinal XPlus1, rtl::Cardinal YPlus1);

// Base + the level number, created when missing.
std::string DeepZoomLevelFolder(const TOutputFolder& Output, const std::string& Base, rtl::Integer Level);

// Tile paths without extension (x, y 0-based within the level).
// PanoJS: Base is the output folder + "img/" + the input's name + "_".
std::string PanoJsTileBase(const std::string& Base, rtl::Integer Level, rtl::Integer X,
                           rtl::Integer Y);
// Zoomify: Base is the output folder + "img/"; creates the group folder.
std::string ZoomifyTileBase(const TOutputFolder& Output, const TLevelTable& Table, const std::string& Base,
                            rtl::Integer Level, rtl::Integer X, rtl::Integer Y);
// Deep Zoom: Base is the tile root ".../img_files/"; creates the level folder.
std::string DeepZoomTileBase(const TOutputFolder& Output, const std::string& Base, rtl::Integer Level,
                             rtl::Integer X, rtl::Integer Y);

// What an earlier Split left under a tile root, found by the names only a
// Split gives its tiles (in any format a run writes: ".jpg", ".png",
// ".raw"): counted, then removed before a new Split writes there, with the
// tile folders that then stand empty. Nothing else in those folders is
// touched. Neither pass holds a list: each reads the folders as it goes,
// from the output folder's descriptor down (no link is entered), and the
// removal unlinks each tile as it meets it, by its name in its folder's
// descriptor, so millions of tiles take no memory and the removal costs
// what removing the same files with `rm -rf` does, and one more reading of
// the folders.
// Step runs after each entry looked at (a tile or not) in either pass; when
// it answers false, the pass stops there and returns false.
using TSweepStep = std::function<bool()>;

enum TEarlierKind : rtl::Byte {
  ekPanoJs,    // Root: the output folder + "img/" + the input's name + "_"; every level of that name
  ekZoomify,   // Root: the output folder + "img/"; the tile groups in it
  ekDeepZoom,  // Root: the tile root ".../img_files/"; the level folders in it
};

class TEarlierTiles {
 public:
  TEarlierTiles(const TOutputFolder& Output, TEarlierKind Kind, const std::string& Root);
  // Counts the tiles there. A link met where a tile or a tile folder would
  // be ends the count (false) and is named by Link(); the removal never
  // enters one nor takes it away.
  bool Count(const TSweepStep& Step);
  const std::string& Link() const { return FLink; }
  rtl::Int64 Counted() const { return FCounted; }
  // Removes them, and the tile folders they leave empty. A folder on the
  // way (from the output folder down to a tile folder) that another process
  // moved or replaced since the removal opened it ends the removal there:
  // nothing more is removed (false), and Moved() says which folder.
  bool Remove(const TSweepStep& Step);
  rtl::Int64 Removed() const { return FRemoved; }
  const std::string& Moved() const { return FMoved; }

 private:
  class TFolder;
  struct TWay;
  bool Sweep(bool Removing, const TSweepStep& Step);
  bool SweepTiles(TFolder& Folder, const std::string& Name, const TWay& Way, bool Removing, const TSweepStep& Step);
  bool StillInPlace(const TWay& Way);
  bool NoteLink(const std::string& Folder, const char* Name);
  bool IsTile(std::string_view Name) const;

  const TOutputFolder& FOutput;
  TEarlierKind FKind;
  std::string FFolder;  // the program's name of the folder read first
  std::string FPrefix;  // PanoJS: the system's bytes of the input's name + "_"
  bool FValid = true;   // false for a name no file can have
  rtl::Int64 FCounted = 0;
  rtl::Int64 FRemoved = 0;
  std::string FLink;  // the program's name of the link the count met
  std::string FMoved;  // why the removal stopped short, when a folder moved
};

// Creates the folder in Output, and the folders on its way, where they do
// not exist yet. Raises EInOutError with the system's reason when it
// cannot, and when a link stands there or on the way.
void EnsureFolder(const TOutputFolder& Output, const std::string& Folder);

}  // namespace app
