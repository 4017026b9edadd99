// The pyramid described before any tile is written: how many coarser levels
// there are, how many tiles each level has, and the folders and names of
// the tiles of every layout. Folder names end in "/".
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysTypes.h"

namespace app {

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
// level, row by row, 256 to a "TileGroup<n>" folder under Base. The folder
// is created when missing.
std::string ZoomifyTileFolder(const TLevelTable& Table, const std::string& Base,
                              rtl::Integer Level, rtl::Cardinal XPlus1, rtl::Cardinal YPlus1);

// Base + the level number, created when missing.
std::string DeepZoomLevelFolder(const std::string& Base, rtl::Integer Level);

// Tile paths without extension (x, y 0-based within the level).
// PanoJS: Base is the output folder + "img/" + the input's name + "_".
std::string PanoJsTileBase(const std::string& Base, rtl::Integer Level, rtl::Integer X,
                           rtl::Integer Y);
// Zoomify: Base is the output folder + "img/"; creates the group folder.
std::string ZoomifyTileBase(const TLevelTable& Table, const std::string& Base, rtl::Integer Level,
                            rtl::Integer X, rtl::Integer Y);
// Deep Zoom: Base is the tile root ".../img_files/"; creates the level folder.
std::string DeepZoomTileBase(const std::string& Base, rtl::Integer Level, rtl::Integer X,
                             rtl::Integer Y);

// What an earlier Split left under a tile root, found by the names only a
// Split gives its tiles (in any format a run writes: ".jpg", ".png",
// ".raw"): listed, then removed before a new Split writes there, with the
// tile folders that then stand empty. Nothing else in those folders is
// touched. The folders are read one entry at a time, so a folder of
// hundreds of thousands of files keeps its caller live: Step runs after
// each entry looked at while listing (a tile or not) and after each tile
// removed; when it answers false, the listing or the removal stops there
// and returns false.
using TSweepStep = std::function<bool()>;

class TEarlierTiles {
 public:
  // PanoJS and None: Base is the output folder + "img/" + the input's name
  // + "_"; every level of that name.
  bool ListPanoJs(const std::string& Base, const TSweepStep& Step);
  // Zoomify: the tile groups under Root, the output folder + "img/".
  bool ListZoomify(const std::string& Root, const TSweepStep& Step);
  // Deep Zoom: the level folders under Root, the tile root ".../img_files/".
  bool ListDeepZoom(const std::string& Root, const TSweepStep& Step);
  // The tiles listed so far.
  rtl::Int64 Count() const { return FCount; }
  // Removes the tiles listed, in the order found.
  bool Remove(const TSweepStep& Step);

 private:
  struct TFolder {
    std::string Path;   // ends in "/"
    std::string Names;  // each name followed by a NUL
    bool RemoveWhenEmpty = false;
  };
  template <class TAccept>
  bool ListFolder(const std::string& Folder, TAccept Accept, bool RemoveWhenEmpty, const TSweepStep& Step);

  std::vector<TFolder> FFolders;
  rtl::Int64 FCount = 0;
};

// Creates the folder when it does not exist yet (its parent must exist).
// Raises EInOutError with the system's reason when it cannot.
void EnsureFolder(const std::string& Folder);

}  // namespace app
