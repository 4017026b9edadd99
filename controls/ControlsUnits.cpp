/*
 * Builds the table that ties the name of each listed Jcl, Jv, compression and panel unit to its
 * initialize and finalize functions. The headers supply the declarations, and ControlsUnitList
 * puts the function pairs into one vector for its caller. Nothing is initialized or finalized
 * here: the functions are named but not called, so running them, and when, is left to whoever
 * takes the list. The code keeps no state of its own.
 */
#include "controls/ControlsUnits.h"

#include "controls/JclAnsiStrings.h"
#include "controls/JclBase.h"
#include "controls/JclCompression.h"
#include "controls/JclFileUtils.h"
#include "controls/JclGraphUtils.h"
#include "controls/JclGraphics.h"
#include "controls/JclShell.h"
#include "controls/JclStreams.h"
#include "controls/JclStrings.h"
#include "controls/JclSynch.h"
#include "controls/JclSysInfo.h"
#include "controls/JclSysUtils.h"
#include "controls/JclUnicode.h"
#include "controls/JclUnitVersioning.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JvBrowseFolder.h"
#include "controls/JvButtonGlyph.h"
#include "controls/JvCaret.h"
#include "controls/JvExComCtrls.h"
#include "controls/JvExControls.h"
#include "controls/JvFixedEditPopUp.h"
#include "controls/JvLibUtils.h"
#include "controls/JvProgressBar.h"
#include "controls/JvStatusBar.h"
#include "controls/JvXPButtons.h"
#include "controls/JvXPCore.h"
#include "controls/JvXPProgressBar.h"
#include "controls/JvThemes.h"
#include "controls/JvCombobox.h"
#include "controls/JvDataProvider.h"
#include "controls/JvDataSourceIntf.h"
#include "controls/JvSpeedButton.h"
#include "controls/JvTypes.h"
#include "controls/JvValidateEdit.h"
#include "controls/JvgSpeedButton.h"
#include "controls/JvZlibMultiple.h"
#include "controls/XPGraphUtil.h"
#include "controls/xpPanel.h"

namespace controls {

// Returns a new vector by value on each call, so a caller may reorder or trim its copy without
// changing what the next call gives. Calling it twice yields the same rows twice, and nothing here
// records whether a unit has already been initialized; a caller that joins or repeats lists has to
// keep track of that itself.
std::vector<rtl::TUnitEntry> ControlsUnitList() {
  // Row order is part of the result, since the vector keeps it and an entry has no other field
  // here that tells its place. It follows neither the alphabet nor the includes: bzip2, zlibh and
  // sevenzip stand just before JclCompression, and JvTypes heads the Jv rows. Add a unit at a
  // chosen place, not simply at the end. The text name is not checked against the two functions
  // beside it, so a row copied from a neighbour must be changed in all three places. A row needs
  // no include of the same name, as with JclMath or Snmp, but its functions must be declared by
  // some included header; removing an include can therefore break rows with other names.
  return {
      {"JclUnitVersioning", InitializeJclUnitVersioning, FinalizeJclUnitVersioning},
      {"JclResources", InitializeJclResources, FinalizeJclResources},
      {"JclBase", InitializeJclBase, FinalizeJclBase},
      {"JclWin32", InitializeJclWin32, FinalizeJclWin32},
      {"JclStringConversions", InitializeJclStringConversions, FinalizeJclStringConversions},
      {"JclDateTime", InitializeJclDateTime, FinalizeJclDateTime},
      {"Jcl8087", InitializeJcl8087, FinalizeJcl8087},
      {"JclMath", InitializeJclMath, FinalizeJclMath},
      {"JclCharsets", InitializeJclCharsets, FinalizeJclCharsets},
      {"JclStreams", InitializeJclStreams, FinalizeJclStreams},
      {"JclLogic", InitializeJclLogic, FinalizeJclLogic},
      {"JclAnsiStrings", InitializeJclAnsiStrings, FinalizeJclAnsiStrings},
      {"JclRegistry", InitializeJclRegistry, FinalizeJclRegistry},
      {"JclSecurity", InitializeJclSecurity, FinalizeJclSecurity},
      {"JclShell", InitializeJclShell, FinalizeJclShell},
      {"JclFileUtils", InitializeJclFileUtils, FinalizeJclFileUtils},
      {"JclIniFiles", InitializeJclIniFiles, FinalizeJclIniFiles},
      {"Snmp", InitializeSnmp, FinalizeSnmp},
      {"JclSysInfo", InitializeJclSysInfo, FinalizeJclSysInfo},
      {"JclUnicode", InitializeJclUnicode, FinalizeJclUnicode},
      {"JclWideStrings", InitializeJclWideStrings, FinalizeJclWideStrings},
      {"JclStrings", InitializeJclStrings, FinalizeJclStrings},
      {"JclSynch", InitializeJclSynch, FinalizeJclSynch},
      {"JclConsole", InitializeJclConsole, FinalizeJclConsole},
      {"JclSysUtils", InitializeJclSysUtils, FinalizeJclSysUtils},
      {"JclMime", InitializeJclMime, FinalizeJclMime},
      {"JclRTTI", InitializeJclRTTI, FinalizeJclRTTI},
      {"JclVclResources", InitializeJclVclResources, FinalizeJclVclResources},
      {"JclGraphUtils", InitializeJclGraphUtils, FinalizeJclGraphUtils},
      {"JclGraphics", InitializeJclGraphics, FinalizeJclGraphics},
      {"bzip2", Initializebzip2, Finalizebzip2},
      {"zlibh", Initializezlibh, Finalizezlibh},
      {"sevenzip", Initializesevenzip, Finalizesevenzip},
      {"JclCompression", InitializeJclCompression, FinalizeJclCompression},
      {"JvTypes", InitializeJvTypes, FinalizeJvTypes},
      {"JvThemes", InitializeJvThemes, FinalizeJvThemes},
      {"JvExControls", InitializeJvExControls, FinalizeJvExControls},
      {"JvExComCtrls", InitializeJvExComCtrls, FinalizeJvExComCtrls},
      {"JvLibUtils", InitializeJvLibUtils, FinalizeJvLibUtils},
      {"JvButtonGlyph", InitializeJvButtonGlyph, FinalizeJvButtonGlyph},
      {"JvCaret", InitializeJvCaret, FinalizeJvCaret},
      {"JvProgressBar", InitializeJvProgressBar, FinalizeJvProgressBar},
      {"JvXPProgressBar", InitializeJvXPProgressBar, FinalizeJvXPProgressBar},
      {"JvXPCore", InitializeJvXPCore, FinalizeJvXPCore},
      {"JvXPButtons", InitializeJvXPButtons, FinalizeJvXPButtons},
      {"JvStatusBar", InitializeJvStatusBar, FinalizeJvStatusBar},
      {"XPGraphUtil", InitializeXPGraphUtil, FinalizeXPGraphUtil},
      {"xpPanel", InitializexpPanel, FinalizexpPanel},
      {"JvDataProvider", InitializeJvDataProvider, FinalizeJvDataProvider},
      {"JvgSpeedButton", InitializeJvgSpeedButton, FinalizeJvgSpeedButton},
      {"JvDataSourceIntf", InitializeJvDataSourceIntf, FinalizeJvDataSourceIntf},
      {"JvFixedEditPopUp", InitializeJvFixedEditPopUp, FinalizeJvFixedEditPopUp},
      {"JvValidateEdit", InitializeJvValidateEdit, FinalizeJvValidateEdit},
      {"JvSpeedButton", InitializeJvSpeedButton, FinalizeJvSpeedButton},
      {"JvCombobox", InitializeJvCombobox, FinalizeJvCombobox},
      {"JvBrowseFolder", InitializeJvBrowseFolder, FinalizeJvBrowseFolder},
      {"JvZlibMultiple", InitializeJvZlibMultiple, FinalizeJvZlibMultiple},
  };
}

}  // namespace controls
