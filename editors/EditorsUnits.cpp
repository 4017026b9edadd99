/*
 * Supplies the ordered table from which the editor library's units are started and stopped. An
 * entry couples a name with a start-up and a shut-down function, and either may be null where a
 * unit has no work on that side. Position matters: theme, painter and look-and-feel units stand
 * before the controls, and cxEdit stands before the text, mask and drop-down editors.
 */
#include "editors/EditorsUnits.h"

#include "editors/cxCheckBox.h"
#include "editors/cxDataStorage.h"
#include "editors/cxDateUtils.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxEdit.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxFormats.h"
#include "editors/cxGroupBox.h"
#include "editors/cxLabel.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxTextEdit.h"
#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/cxScrollBar.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"

namespace editors {

// Declared by hand, so a change to the function's parameters is noticed at link time and not while
// compiling this list.
void RegisterEditorsResources();

const std::vector<rtl::TUnitEntry>& EditorsUnits() {
  // Built on the first call, which spares callers any dependence on the initialization order of
  // globals. Put a new unit after those whose start-up work it relies on.
  static const std::vector<rtl::TUnitEntry> units = {
      {"EditorsResources", RegisterEditorsResources, nullptr},
      {"cxClasses", InitializecxClasses, nullptr},
      {"dxUxTheme", InitializedxUxTheme, FinalizedxUxTheme},
      {"dxThemeManager", InitializedxThemeManager, FinalizedxThemeManager},
      {"cxLookAndFeelPainters", InitializecxLookAndFeelPainters, FinalizecxLookAndFeelPainters},
      {"cxLookAndFeels", InitializecxLookAndFeels, FinalizecxLookAndFeels},
      {"cxScrollBar", InitializecxScrollBar, nullptr},
      {"cxControls", InitializecxControls, FinalizecxControls},
      {"cxContainer", InitializecxContainer, FinalizecxContainer},
      {"cxDataStorage", InitializecxDataStorage, FinalizecxDataStorage},
      {"cxEditPaintUtils", InitializecxEditPaintUtils, FinalizecxEditPaintUtils},
      {"cxFormats", nullptr, FinalizecxFormats},
      {"cxDateUtils", nullptr, FinalizecxDateUtils},
      {"cxEdit", InitializecxEdit, FinalizecxEdit},
      {"cxTextEdit", InitializecxTextEdit, FinalizecxTextEdit},
      {"cxMaskEdit", InitializecxMaskEdit, FinalizecxMaskEdit},
      {"cxDropDownEdit", InitializecxDropDownEdit, FinalizecxDropDownEdit},
      {"cxLabel", InitializecxLabel, FinalizecxLabel},
      {"cxCheckBox", InitializecxCheckBox, FinalizecxCheckBox},
      {"cxGroupBox", InitializecxGroupBox, nullptr},
      {"cxRadioGroup", InitializecxRadioGroup, FinalizecxRadioGroup},
  };
  // The reference stays valid until the program's statics are destroyed.
  return units;
}

}  // namespace editors
