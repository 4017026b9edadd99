// The skin demo's form of common controls: a page control whose pages hold
// a list view in report view and a tree view, a track bar and an up-down
// control, skinned by their adapters.
#pragma once

namespace skin {
class TsSkinManager;
}

namespace skindemo {

// Shows the form and writes, one per line,
//
//   CONTROLS <left> <top> <width> <height>   the form's window
//   PART <name> <left> <top> <width> <height>
//
// for the parts "header" (the list's column header), "body" (the page
// control's first page), "tab1" (the second tab), "track" and "spin", all
// on the screen. Choosing a page writes "PAGE <caption>". The form and the
// adapters it made go with the application.
void ShowControlsDemo(skin::TsSkinManager* Manager);

}  // namespace skindemo
