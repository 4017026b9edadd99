/*
 * Lists the framework's units as one fixed table, pairing each unit's name with its start-up
 * function and, where it has one, its shut-down function.
 */
#include "platform/framework/FrameworkUnits.h"

#include "platform/framework/ActnList.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Jpeg.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/framework/Threads.h"

namespace gui {

const std::vector<rtl::TUnitEntry>& FrameworkUnits() {
  // Built on the first call and kept for the life of the program, so callers share one vector and
  // may hold the reference. Rows run in start order: move one only if nothing it starts with
  // depends on a row that would then come later. A null third field means the unit has no
  // shut-down function.
  static const std::vector<rtl::TUnitEntry> units = {
      {"Graphics", InitializeGraphics, nullptr},
      {"Jpeg", InitializeJpeg, nullptr},
      {"Controls", InitializeControls, FinalizeControls},
      {"ImgList", InitializeImgList, nullptr},
      {"ActnList", InitializeActnList, nullptr},
      {"Forms", InitializeForms, FinalizeForms},
      {"StdCtrls", InitializeStdCtrls, nullptr},
      {"ExtCtrls", InitializeExtCtrls, nullptr},
      {"ComCtrls", InitializeComCtrls, nullptr},
      {"Menus", InitializeMenus, FinalizeMenus},
      {"Dialogs", InitializeDialogs, FinalizeDialogs},
      {"Buttons", InitializeButtons, FinalizeButtons},
      {"Threads", InitializeThreads, FinalizeThreads},
  };
  return units;
}

}  // namespace gui
