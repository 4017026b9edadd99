#include "editors/EditorsUnits.h"

#include "editors/cxDataStorage.h"
#include "editors/cxLabel.h"
#include "editors/cxRadioGroup.h"

namespace editors {

const std::vector<rtl::TUnitEntry>& EditorsUnits() {
  static const std::vector<rtl::TUnitEntry> units = {
      {"cxDataStorage", InitializecxDataStorage, FinalizecxDataStorage},
      {"cxLabel", InitializecxLabel, nullptr},
      {"cxRadioGroup", InitializecxRadioGroup, nullptr},
  };
  return units;
}

}  // namespace editors
