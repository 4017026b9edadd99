#include "imaging/ImagingUnits.h"

#include "imaging/Imaging.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

const std::vector<rtl::TUnitEntry>& ImagingUnits() {
  static const std::vector<rtl::TUnitEntry> units = {
      {"ImagingUtility", InitializeImagingUtility, FinalizeImagingUtility},
      {"ImagingFormats", InitializeImagingFormats, FinalizeImagingFormats},
      {"ImagingIO", InitializeImagingIO, FinalizeImagingIO},
      // The codecs' units go here: each registers its format and options
      // before the core starts.
      {"Imaging", InitializeImaging, FinalizeImaging},
  };
  return units;
}

}  // namespace imaging
