// The context menu every extended edit shows when it has no menu of its
// own: one menu per process, made on the first request with the system's
// edit captions, and prepared for the edit that asks each time.
#pragma once

namespace gui {
class TPopupMenu;
class TWinControl;
}  // namespace gui

namespace controls {

// The shared menu, now serving Edit: Undo, Cut, Copy, Paste, Delete and
// Select All enabled as the edit's clipboard commands, selection,
// read-only style and text allow (without a window the items keep their
// states). The menu belongs to the module.
gui::TPopupMenu* FixedDefaultEditPopUp(gui::TWinControl* Edit);

void InitializeJvFixedEditPopUp();
void FinalizeJvFixedEditPopUp();

}  // namespace controls
