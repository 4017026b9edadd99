// The sweep of state after hiding: each control the sequence sweep puts on
// a skinned form (every control the libraries register, and the framework
// controls under the form's adapter kinds), each standard child a skinned
// dialog maps to an adapter, and every title button of a skinned form, made
// hot (the mouse over it long enough for its hint) or pressed (the mouse
// button down on it, then moved off it or held over it; Space held with the
// focus on it; the button down on it and a popup menu or a modal dialog
// opened, which takes the mouse), then hidden, disabled, unskinned, its
// drawing switched off or its host hidden while so; the press ends away
// from it and what was switched off is switched on again.
//
// Afterwards no hint window shows, nothing holds the mouse, and the screen,
// while it does not show and once it shows again, is what the same steps
// give when the thing stops showing only after the press ended and the
// mouse left it (the press ended as presses end, no other window taking the
// mouse): no hot, pressed or tracked state, hint, fade or glow is left
// behind, so it shows as a fresh one would.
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
// "end" of a control; "close", "maximize", "minimize", "help", "user" of
// the title buttons.
std::vector<std::string> PointsOf(const TTarget& Target);
// How the target is made hot or pressed before it stops showing: the mouse
// over it (hot); the button down on it and the mouse off it with the button
// still down (pressed); the button held down over it (held); Space held
// with the focus on it (Space, a target that takes the focus); the button
// down on it and a popup menu (under a popup menu) or a modal dialog (under
// a modal dialog) opened, which takes the mouse while it stops showing.
enum TPress { prHot, prPressed, prHeld, prSpace, prMenu, prModal, PressCount };

const char* PressName(TPress Press);

// The ways the target stops showing that the sweep takes, and the presses
// it takes with each way at the point.
std::vector<TWay> WaysOf(const TTarget& Target);
std::vector<TPress> PressesOf(const TTarget& Target, const std::string& Point, TWay Way);

struct TFigures {
  int Cases = 0;    // point x press x way
  int Skipped = 0;  // rows of Exclusions
};

// Every point with every way and press; a finding is a failure of the
// running test.
TFigures SweepTarget(const TTarget& Target);
// One case: the point, the press and the way; false when the press does not
// apply to the target as made (Space on a target that takes no focus).
bool SweepCase(const TTarget& Target, const std::string& Point, TPress Press, TWay Way);
// "Form_TButton middle pressed hidden", "Form_TButton middle under a popup
// menu unskinned".
std::string CaseLabel(const TTarget& Target, const std::string& Point, TPress Press, TWay Way);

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
  TPress Press;
  TWay Way;
  const char* Fault;
};
const std::vector<TFinding>& Findings();
void PrintTo(const TFinding& Finding, std::ostream* Out);

}  // namespace hidesweep
