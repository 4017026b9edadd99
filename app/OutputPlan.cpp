#include "app/OutputPlan.h"

#include <algorithm>
#include <vector>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/ViewerFiles.h"
#include "platform/rtl/SysUtils.h"

namespace app {

namespace {

// Where Deep Zoom tiles go in the output folder.
constexpr const char* DeepZoomRoot = "ClientBin/GeneratedImages/dzc_output_images/img_files/";

TTileGrid PlanGrid(TTileLayout Naming, Cardinal Width, Cardinal Height, Integer TileSize, TLevelTable& Table) {
  TTileGrid grid;
  // One tile side on both axes: an image smaller than the tile size gets
  // tiles as large as its larger side, so every descriptor names real tiles.
  grid.Side = std::min<Cardinal>(Cardinal(TileSize), std::max(Width, Height));
  grid.Cols = Integer((Width + grid.Side - 1) / grid.Side);
  grid.Rows = Integer((Height + grid.Side - 1) / grid.Side);
  grid.RestW = Integer(Width % grid.Side);
  grid.RestH = Integer(Height % grid.Side);
  grid.Levels = Naming == tlDeepZoom ? DeepZoomLevelCount(Width, Height) : CountLevels(Width, Height, grid.Side);
  FillLevelTable(Table, grid.Levels, Width, Height, grid.Side);
  return grid;
}

// The output folder: the input's unless chosen.
std::string ChooseOutputFolder(ITilingHost& Host) {
  std::string folder = Host.OutputFolder();
  if (folder.empty()) folder = rtl::ExtractFilePath(Host.InputPath());
  if (folder.empty()) folder = "./";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// The layout's tile root in the output folder and the prefix of the tile
// names.
std::string NameTiles(ITilingHost& Host, TTileLayout Naming, const std::string& Folder) {
  if (Naming == tlDeepZoom) return Folder + DeepZoomRoot;
  std::string prefix = Folder + "img/";
  if (Naming == tlPanoJs) {
    const std::string name = Host.InputName();
    prefix += name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "_00000_";
  }
  return prefix;
}

}  // namespace

TOutputPlan PlanOutput(ITilingHost& Host, TTileLayout Naming, Cardinal Width, Cardinal Height, Integer TileSize) {
  TOutputPlan plan;
  plan.Naming = Naming;
  plan.Grid = PlanGrid(Naming, Width, Height, TileSize, plan.Table);
  plan.Folder = ChooseOutputFolder(Host);
  plan.Prefix = NameTiles(Host, Naming, plan.Folder);
  return plan;
}

std::string TOutputPlan::TileBase(const TOutputFolder& Output, Integer X, Integer Y) const {
  switch (Naming) {
    case tlOpenZoom: return ZoomifyTileBase(Output, Table, Prefix, Grid.Levels, X, Y);
    case tlDeepZoom: return DeepZoomTileBase(Output, Prefix, Grid.Levels, X, Y);
    default: return Prefix + PadNumber5(X) + "_" + PadNumber5(Y);
  }
}

std::string TOutputPlan::PanoJsBase() const { return Prefix.substr(0, Prefix.size() - 6); }

std::string TOutputPlan::InTheWay(const TOutputFolder& Output, const std::string& ArchiveFolder,
                                  TTileLayout Chosen) const {
  std::vector<std::string> files;
  const char* archive = nullptr;
  switch (Naming) {
    case tlOpenZoom:
      files.push_back(ImagePropertiesPath(Prefix));
      archive = "openzoom.z";
      break;
    case tlDeepZoom:
      files.push_back(DeepZoomImageXmlPath(Prefix));
      files.push_back(DeepZoomCollectionXmlPath(Prefix));
      archive = "deepzoom.z";
      break;
    default:
      // PanoJS is told from None only once level 0 is done: the page is
      // looked at if PanoJS is chosen now.
      if (Chosen == tlPanoJs) archive = "panojs.z";
      break;
  }
  if (archive)
    for (const std::string& file : ViewerArchiveFiles(ArchiveFolder + archive, Folder)) files.push_back(file);
  const std::string link = Output.LinkOnTheWay(Prefix);
  if (!link.empty()) return LinkInTheWayText(link);
  // The folders the tiles go in, and those on their way: a file, a FIFO or
  // a device at one of their names is refused now, before anything of an
  // earlier run is removed, saying what it is.
  const std::string root = Naming == tlOpenZoom || Naming == tlDeepZoom ? Prefix : rtl::ExtractFilePath(Prefix);
  std::string why = Output.FolderInTheWay(root);
  if (!why.empty()) return why;
  if (Naming == tlOpenZoom) {
    const Int64 groups = (CountTableTiles(Table, Grid.Levels) + 255) / 256;
    for (Int64 group = 0; group < groups && why.empty(); ++group)
      why = Output.FolderInTheWay(root + "TileGroup" + std::to_string(group));
  } else if (Naming == tlDeepZoom) {
    for (Integer level = 0; level <= Grid.Levels && why.empty(); ++level)
      why = Output.FolderInTheWay(root + std::to_string(level));
  }
  if (!why.empty()) return why;
  for (const std::string& file : files) {
    std::string why = Output.InTheWay(file);
    if (!why.empty()) return why;
  }
  return std::string();
}

}  // namespace app
