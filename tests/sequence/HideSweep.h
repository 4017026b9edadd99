// The sweep of state after hiding: each control the sequence sweep puts on
// a skinned form (every control the libraries register, and the framework
// controls under the form's adapter kinds), each standard child a skinned
// dialog maps to an adapter, and the title buttons of a skinned form, made
// hot (the mouse over it long enough for its hint), pressed and tracked
// (the left button held on it), then hidden, disabled, unskinned, its
// drawing switched off or its host hidden while the button is still down;
// the button is let go away from it and what was switched off is switched
// on again.
//
// Afterwards no hint window shows, nothing holds the mouse, and the screen
// is what the same steps give when the thing stops showing only after the
// press ended and the mouse left it: no hot, pressed or tracked state,
// hint, fade or glow is left behind, so it shows as a fresh one would.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/sequence/Sequence.h"

namespace hidesweep {

// A control or a dialog's standard child (Case), or the title buttons of a
// skinned form.
enum TPart { ptControl, ptTitleButtons };

// How the thing stops showing: itself hidden (a title button made
// invisible), disabled, the skin turned off, the form's non-client drawing
// switched off, its form (or dialog) hidden.
enum TWay { wayHidden, wayDisabled, wayUnskinned, wayDrawingOff, wayHostHidden, WayCount };

const char* WayName(TWay Way);

struct TTarget {
  TPart Part = ptControl;
  sequence::TTarget Case;  // for a control or a dialog's child
  // "Form_TJvXPButton", "Dialog_up_down", "Form_title_buttons".
  std::string Name() const;
};

void PrintTo(const TTarget& Target, std::ostream* Out);

std::vector<TTarget> Targets();

// Where the mouse makes the target hot and presses it: "middle", "start",
// "end" of a control; "close", "user" of the title buttons.
std::vector<std::string> PointsOf(const TTarget& Target);
// The ways the target stops showing that the sweep takes.
std::vector<TWay> WaysOf(const TTarget& Target);

struct TFigures {
  int Cases = 0;    // point x hot or pressed x way
  int Skipped = 0;  // rows of Exclusions
};

// Every point with every way; a finding is a failure of the running test.
TFigures SweepTarget(const TTarget& Target);
// One case: the point, only hot or pressed too, and the way.
void SweepCase(const TTarget& Target, const std::string& Point, bool Pressed, TWay Way);
// "Form_TButton middle pressed hidden".
std::string CaseLabel(const TTarget& Target, const std::string& Point, bool Pressed, TWay Way);

// Cases the sweep leaves out, and why.
struct TExclusion {
  const char* Cases;  // a pattern of case labels (CaseLabel), '*' for any text
  const char* Why;
};
const std::vector<TExclusion>& Exclusions();

// A fault the sweep found, and the case that shows it again.
struct TFinding {
  const char* Target;
  const char* Point;
  bool Pressed;
  TWay Way;
  const char* Fault;
};
const std::vector<TFinding>& Findings();
void PrintTo(const TFinding& Finding, std::ostream* Out);

}  // namespace hidesweep
