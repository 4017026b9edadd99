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
      {"Imaging", InitializeImaging, FinalizeImaging},
  };
  return units;
}

}  // namespace imaging
