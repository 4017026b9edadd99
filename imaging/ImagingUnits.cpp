#include "imaging/ImagingUnits.h"

#include "imaging/Imaging.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

const std::vector<rtl::TUnitEntry>& ImagingUnits() {
  static const std::vector<rtl::TUnitEntry> units = {
      {"ImagingUtility", InitializeImagingUtility, FinalizeImagingUtility},
      {"ImagingFormats", InitializeImagingFormats, FinalizeImagingFormats},
      {"Imaging", InitializeImaging, FinalizeImaging},
  };
  return units;
}

}  // namespace imaging
