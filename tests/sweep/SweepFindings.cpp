// The faults the sweep found, one row each: the class that shows it, the
// property path or setter and the value, and what went wrong. Open rows are
// known faults that other work mends; the sweep leaves their values out
// until then.
#include "tests/sweep/Sweep.h"

namespace sweep {

const std::vector<TFinding>& Findings() {
  static const std::vector<TFinding> findings = {
      // Sizes and positions at the type's extremes: a control kept any
      // number, so a gradient as large as the control ran out of memory out
      // of WM_SIZE, painting went on for hours and sums of position and
      // size overflowed. Controls and windows now keep to what a window can
      // take.
      {"TJvXPButton", TMode::Plain, "Width", "max", "out of memory raised out of WM_SIZE (a gradient as wide as 2^31 pixels)",
       false},
      {"TJvXPProgressBar", TMode::Plain, "Constraints.MinHeight", "max",
       "out of memory raised out of every paint and step", false},
      {"TJvXPButton", TMode::Plain, "Constraints.MinHeight", "max", "painting never ended", false},
      // A status bar's size grip is as large as the bar is tall, and was
      // drawn line by line from regions of every pixel: a bar as tall as
      // its form took the cube of its height to paint.
      {"TJvStatusBar", TMode::Plain, "Height", "max", "painting the size grip never ended", false},
      // The largest negative font height was negated into itself.
      {"TcxLabel", TMode::Plain, "Style.Font.Height", "min", "out of memory raised out of every paint", false},
      {"TListBox", TMode::Skinned, "Font.Height", "min", "painting never ended", false},
      // A title icon larger than the caption was drawn off the caption's
      // image.
      {"TsSkinProvider", TMode::Plain, "TitleIcon.Width", "max", "out of memory raised out of every paint", false},
      {"TsSkinProvider", TMode::Plain, "TitleIcon.Height", "max", "out of memory raised out of every paint", false},
      // A focused edit that is freed loses the focus after its caret object
      // is gone.
      {"TJvCustomEdit", TMode::Plain, "(as made)", "", "freeing the edit once it had the focus read the freed caret",
       false},
      // A tab control's scroller was as large as its tabs are tall, not
      // bounded by the control: tabs of the largest height made a scroller
      // bitmap of 4 GB. A tab larger than its whole control is drawn on the
      // part it covers (a font at its extremes made every tab's face
      // bitmap tens of megabytes, per tab and paint).
      {"TTabControl", TMode::Skinned, "TabHeight", "max", "out of memory raised out of every paint", false},
      {"TTabControl", TMode::Skinned, "Font.Size", "max", "every paint made a face bitmap as large as the tab", false},
      // Skin glyphs and masks drawn on a bitmap 0 pixels wide read its rows.
      {"TBitBtn", TMode::Skinned, "Width", "0", "\"Scan line index out of range\" raised out of every paint", false},
      {"TSpeedButton", TMode::Skinned, "Width", "0", "\"Scan line index out of range\" raised out of streaming",
       false},
      {"TTabControl", TMode::Skinned, "Width", "0", "\"Scan line index out of range\" raised out of painting the scroller", false},
      // After a drag the editors' current drag object still pointed to the
      // freed one, which the next paint read (every drag of every editor).
      {"TcxControl", TMode::Plain, "Name", "''",
       "after a drag the editors' current drag object still points to the freed one, which the next paint reads",
       false, "drag"},
      // Setting a property that makes a skinned window anew (Ctl3D,
      // BorderStyle, Style...) recreates it inside its adapter's message;
      // the adapter list freed the unhooked adapter there, and the message
      // went on in the freed adapter (the sanitizer shows it).
      {"TEdit", TMode::Skinned, "Ctl3D", "False",
       "the skinned edit's adapter is freed while it handles a message and read after (use after free)", false},
      {"TToolBar", TMode::Skinned, "EdgeBorders", "[]",
       "the skinned tool bar's adapter is freed while it handles a message and read after (use after free)", false},
      // Values that did not come back as set (the comparison after the set
      // and after streaming). A character code above 127 was read through
      // the published-property access as a negative number.
      {"TJvValidateEdit", TMode::Plain, "PasswordChar", "#255", "the character #255 read back as #-1", false},
      // A font size whose height overflowed an Integer turned its sign.
      {"TJvXPButton", TMode::Plain, "Font.Size", "max", "the largest size read back as -1073741825", false},
      // The radio group's index read from a stream waits for Loaded; a
      // synchronisation of its buttons while loading replaced it with -1.
      {"TcxRadioGroup", TMode::Plain, "ItemIndex", "1", "the copy read back from a stream held -1", false},
      // Showing a value now leaves Visible as set: the streamed copy of a
      // hidden label, painted before it had a window, drew with the font of
      // a view never calculated.
      {"TcxLabel", TMode::Plain, "Visible", "False",
       "painting the hidden copy raised \"Cannot assign a nil to a TFont\" out of the stream step", false},
  };
  return findings;
}

void PrintTo(const TFinding& Finding, std::ostream* Out) {
  *Out << (Finding.Mode == TMode::Skinned ? "Skinned_" : "") << Finding.Class << " " << Finding.Path << "="
       << Finding.Value << ": " << Finding.Fault;
}

}  // namespace sweep
