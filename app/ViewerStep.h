// The viewer step of a completed Split: the layout's viewer files unpacked
// from its archive and its descriptors written beside the tiles. A step
// that fails leaves none of what it wrote.
#pragma once

#include <string>

#include "app/TilingRun.h"

namespace app {

class TOutputFolder;

// What the step needs of the run.
struct TViewerStepRun {
  TTileLayout Naming = tlNone;  // the layout whose viewer goes beside the tiles
  std::string Prefix;           // the tile root and prefix (TOutputPlan::Prefix)
  Integer Width = 0;            // the image's size
  Integer Height = 0;
  Integer TileSize = 0;
  Int64 NumTiles = 0;  // the tiles of the pyramid, for the descriptor that counts them
};

// Writes the viewer of Run in Output from the archives in ArchiveFolder, the
// hourglass shown while an archive is unpacked. A viewer file that cannot be
// unpacked or written raises, and what the step wrote goes with it (where
// files changed meanwhile were left goes to Notes); the tiles stay.
void RunViewerStep(ITilingHost& Host, const TOutputFolder& Output, const std::string& ArchiveFolder,
                   const TViewerStepRun& Run, TRunNotes& Notes);

}  // namespace app
