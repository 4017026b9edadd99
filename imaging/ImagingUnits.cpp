/*
 * Pairs the name of each unit with its start-up and shut-down routines in one table that callers
 * get by reference. Nothing is run here: the table only holds the functions, and an entry's
 * position is its place in the start-up order. The utility, format and I/O units come first, then
 * the codecs and the canvases, then the core, and last the picture classes.
 */
#include "imaging/ImagingUnits.h"

#include "imaging/Imaging.h"
#include "imaging/ImagingBitmap.h"
#include "imaging/ImagingCanvases.h"
#include "imaging/ImagingComponents.h"
#include "imaging/ImagingDds.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingGif.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingJpeg.h"
#include "imaging/ImagingJpeg2000.h"
#include "imaging/ImagingNetworkGraphics.h"
#include "imaging/ImagingPcx.h"
#include "imaging/ImagingPortableMaps.h"
#include "imaging/ImagingPsd.h"
#include "imaging/ImagingRadiance.h"
#include "imaging/ImagingTarga.h"
#include "imaging/ImagingTiff.h"
#include "imaging/ImagingXpm.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

const std::vector<rtl::TUnitEntry>& ImagingUnits() {
  // Built on the first call, so a caller that runs while other files' statics are still being set
  // up gets a full table too. A new codec belongs between ImagingIO and Imaging; its place among
  // the codecs also settles where its format lands in the registry.
  static const std::vector<rtl::TUnitEntry> units = {
      {"ImagingUtility", InitializeImagingUtility, FinalizeImagingUtility},
      {"ImagingFormats", InitializeImagingFormats, FinalizeImagingFormats},
      {"ImagingIO", InitializeImagingIO, FinalizeImagingIO},
      // The codecs: each registers its format and options before the core
      // starts, in the registry's order.
      {"ImagingBitmap", InitializeImagingBitmap, FinalizeImagingBitmap},
      {"ImagingJpeg", InitializeImagingJpeg, FinalizeImagingJpeg},
      {"ImagingNetworkGraphics", InitializeImagingNetworkGraphics,
       FinalizeImagingNetworkGraphics},
      {"ImagingGif", InitializeImagingGif, FinalizeImagingGif},
      {"ImagingDds", InitializeImagingDds, FinalizeImagingDds},
      {"ImagingTarga", InitializeImagingTarga, FinalizeImagingTarga},
      {"ImagingPortableMaps", InitializeImagingPortableMaps, FinalizeImagingPortableMaps},
      {"ImagingRadiance", InitializeImagingRadiance, FinalizeImagingRadiance},
      // After the GIF codec: option 56 is then JPEG 2000's CodeStreamOnly.
      {"ImagingJpeg2000", InitializeImagingJpeg2000, FinalizeImagingJpeg2000},
      {"ImagingTiff", InitializeImagingTiff, FinalizeImagingTiff},
      {"ImagingPsd", InitializeImagingPsd, FinalizeImagingPsd},
      {"ImagingPcx", InitializeImagingPcx, FinalizeImagingPcx},
      {"ImagingXpm", InitializeImagingXpm, FinalizeImagingXpm},
      {"ImagingCanvases", InitializeImagingCanvases, FinalizeImagingCanvases},
      {"Imaging", InitializeImaging, FinalizeImaging},
      // The picture classes, under the extensions of every format above.
      {"ImagingComponents", InitializeImagingComponents, FinalizeImagingComponents},
  };
  // The same vector on each call, so a reference to it may be kept.
  return units;
}

}  // namespace imaging
