// The coarser levels of the viewer layouts: each level is made from the
// finer level's tiles on disk, every two by two block of tiles joined into
// one image, halved with the run's filter and saved as one tile. Levels are
// never held in memory; one merge holds at most four tiles and the mosaic.
#pragma once

#include <memory>
#include <string>

#include "app/TilingEngine.h"

namespace app {

class TPyramidBuilder : public ILevelBuilder {
 public:
  TPyramidBuilder();
  ~TPyramidBuilder();
  TPyramidBuilder(const TPyramidBuilder&) = delete;
  TPyramidBuilder& operator=(const TPyramidBuilder&) = delete;

  bool BuildLevels(TTilingEngine& Engine, TTileLayout Layout, const std::string& Base,
                   Integer Cols, Integer Levels, Integer Rows) override;

  // Cols and Rows are those of the full-resolution level. PanoJS numbers
  // its levels from the full resolution (0) up, Base being the output
  // folder + "img/" + the input's name + "_"; Zoomify and Deep Zoom number
  // them from the coarsest (0), Base being their tile root. False when the
  // run was stopped.
  bool BuildPanoJsLevels(TTilingEngine& Engine, const std::string& Base, Integer Cols,
                         Integer Levels, Integer Rows);
  bool BuildZoomifyLevels(TTilingEngine& Engine, const std::string& Base, Integer Cols,
                          Integer Levels, Integer Rows);
  bool BuildDeepZoomLevels(TTilingEngine& Engine, const std::string& Base, Integer Cols,
                           Integer Levels, Integer Rows);

  // Joins the tiles TL, TR, BL and BR (a missing or unreadable one counts
  // as 0 x 0) into one 24-bit image, halves it (each side at least 1) with
  // Filter (0 Nearest, 1 Bilinear, 2 Bicubic, 3 Lanczos) and saves it as
  // Out in the format its extension names. Nothing is saved when no tile
  // could be read.
  static void MergeQuad(const std::string& TL, const std::string& TR, const std::string& BL,
                        const std::string& BR, const std::string& Out, Integer Filter);

  // How many threads merge the tiles of one row pair: 1 merges on the
  // calling thread; the default is the machine's hardware threads. Results,
  // progress and status texts do not depend on it.
  void SetThreadCount(Integer Count) { FThreadCount = Count < 1 ? 1 : Count; }
  Integer ThreadCount() const { return FThreadCount; }

 private:
  class TMergeWorkers;
  enum TNaming { nmPanoJs, nmZoomify, nmDeepZoom };

  bool Build(TTilingEngine& Engine, TNaming Naming, const std::string& Base, Integer Cols,
             Integer Levels, Integer Rows);

  Integer FThreadCount;
};

}  // namespace app
