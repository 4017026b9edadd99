// The coarser levels of the viewer layouts: each level is made from the
// finer level's tiles on disk, every two by two block of tiles joined into
// one image, halved with the run's filter and saved as one tile. Levels are
// never held in memory; one merge holds at most four tiles and the mosaic.
#pragma once

#include <string>

#include "app/TilingRun.h"

namespace imaging {
struct TImageData;
}

namespace app {

// Saves Image as the tile Path in Output, a new file in the format its
// extension names. Raises EWriteError naming the tile when it cannot be
// encoded or written whole; nothing of it stays then.
void SaveTile(const TOutputFolder& Output, const std::string& Path, const imaging::TImageData& Image);

class TPyramidBuilder : public ILevelBuilder {
 public:
  TPyramidBuilder();
  ~TPyramidBuilder();
  TPyramidBuilder(const TPyramidBuilder&) = delete;
  TPyramidBuilder& operator=(const TPyramidBuilder&) = delete;

  // PanoJS numbers its levels from the full resolution (0) up; Zoomify and
  // Deep Zoom from the coarsest (0). The coarser tiles are saved with the
  // run's JPEG quality.
  bool BuildLevels(ITilingHost& Host, const TRunOptions& Options, const TPyramid& Pyramid,
                   Int64& Written) override;

  // Joins the tiles TL, TR, BL and BR in Output (one not named counts as
  // 0 x 0) into one 24-bit image, halves it (each side at least 1) with
  // Filter and saves it as Out in the format its extension names. False
  // when no tile was named; raises when a tile named is missing or cannot
  // be read, or the new one cannot be saved, and std::invalid_argument when
  // the tiles named do not fill the quad from its top left. Each level built, the folders
  // held are checked (TOutputFolder::CheckHeldFolders).
  static bool MergeQuad(const TOutputFolder& Output, const std::string& TL, const std::string& TR,
                        const std::string& BL, const std::string& BR, const std::string& Out,
                        imaging::TStretchFilter Filter);

  // How many threads merge the tiles of one row pair: 1 merges on the
  // calling thread; the default is the machine's hardware threads. Results,
  // progress and status texts do not depend on it.
  void SetThreadCount(Integer Count) { FThreadCount = Count < 1 ? 1 : Count; }
  Integer ThreadCount() const { return FThreadCount; }

 private:
  class TMergeWorkers;

  Integer FThreadCount;
};

}  // namespace app
