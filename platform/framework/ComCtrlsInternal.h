// The parts of the common controls' unit, for its source files only: each
// registers its classes' published properties from InitializeComCtrls.
#pragma once

namespace gui::detail {

void InitializeComCtrlsTabs();
void InitializeComCtrlsRanges();
void InitializeComCtrlsListView();
void InitializeComCtrlsTreeView();
void InitializeComCtrlsToolBar();

}  // namespace gui::detail
