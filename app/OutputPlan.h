// Where a Split writes, worked out before it writes anything: the level-0
// grid of its tiles, the levels above it, the output folder, the tiles'
// names, and what stands in the way of any of them.
#pragma once

#include <string>

#include "app/TileLevels.h"
#include "app/TilingRun.h"

namespace app {

class TOutputFolder;

// The level-0 grid of a run: one tile side on both axes, the tile columns
// and rows, the sizes of the last ones, and the coarser levels to come.
struct TTileGrid {
  Cardinal Side = 0;
  Integer Cols = 0;
  Integer Rows = 0;
  Integer RestW = 0;  // width of the last column when not Side, else 0
  Integer RestH = 0;
  Integer Levels = 0;
  // The size of 1-based column C and row R.
  Integer TileW(Integer C) const { return C == Cols && RestW != 0 ? RestW : Integer(Side); }
  Integer TileH(Integer R) const { return R == Rows && RestH != 0 ? RestH : Integer(Side); }
};

// Naming is the layout whose tile names the run writes: PanoJS for PanoJS
// and None, which is told from PanoJS only once level 0 is done.
struct TOutputPlan {
  TTileLayout Naming = tlPanoJs;
  TTileGrid Grid;
  TLevelTable Table{};
  // The output folder, ending in "/".
  std::string Folder;
  // The layout's tile root in the output folder and the prefix of the
  // level-0 tile names.
  std::string Prefix;

  // The path without extension of level-0 tile X, Y (0-based); Zoomify and
  // Deep Zoom make its folder in Output when missing.
  std::string TileBase(const TOutputFolder& Output, Integer X, Integer Y) const;
  // "<output>/img/<name>_00000_" -> "<output>/img/<name>_": the PanoJS
  // tiles of every level.
  std::string PanoJsBase() const;
  // Why the run cannot write where it writes, before it reads the tile
  // folders ("" when nothing is in the way): a link on the way to the tile
  // root, the descriptors or what the layout's archive (in ArchiveFolder)
  // unpacks, or at one of their names, or anything but a plain file at a
  // file's name. Chosen is the layout selected now. Those in the tile
  // folders are met as they are read.
  std::string InTheWay(const TOutputFolder& Output, const std::string& ArchiveFolder, TTileLayout Chosen) const;
};

// The plan of a run of Naming over an image of Width x Height pixels in
// tiles of TileSize, into the folder the host names (the input's unless
// chosen).
TOutputPlan PlanOutput(ITilingHost& Host, TTileLayout Naming, Cardinal Width, Cardinal Height, Integer TileSize);

}  // namespace app
