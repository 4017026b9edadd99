// The property sweep: every class the libraries register is made on a
// form of the headless display, each of its published properties (and of
// the persistent objects it holds: fonts, pictures, string lists,
// collections, properties objects) and each public setter of a size,
// count, index or step in the hand-written table is set to boundary
// values, and after each value the object is shown, painted, resized to
// 0 x 0 and 1 x 1, dragged (dropped on itself, on another control,
// cancelled with Escape) and streamed out and back in.
//
// After the set, the property holds the value set, compared by content (a
// set by its elements, a font by its properties, a string list by its
// lines, a picture by its graphic's class and size), or what its row of
// the table of normalising properties (SweepValues.h) says; every step
// after it leaves it so, and the copy streamed out and back in holds it.
//
// A value refused with an argument's exception of the library's list
// (SoundRefusal) is sound; any other exception out of a setter (a list
// index, a heap fault), a value that does not come back, a crash, a hang
// (the watchdog), a sanitizer report, or an exception out of a paint, a
// message or a step is a finding, reported with its class, property, value
// and step.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {
class TPersistent;
}

namespace sweep {

// Plain: the class on an ordinary form. Skinned: on a form skinned with the
// default skin, the control's class named in its adapter kind's list, so
// the skin's window adapter takes it.
enum class TMode { Plain, Skinned };

struct TTarget {
  rtl::TClass Class = nullptr;
  TMode Mode = TMode::Plain;
  // The adapter kind of a skinned target.
  int AdapterKind = -1;
  // "TJvXPButton", "Skinned_TButton": the test's name.
  std::string Name() const;
};

void PrintTo(const TTarget& Target, std::ostream* Out);

// Starts the units of the runtime, the framework and every library once
// (the first call), and finalizes them (at the end of the program).
void StartUnits();
void FinishUnits();

// The classes the libraries registered (found by comparing the registry
// before and after their units started) that can be made, and the window
// classes the skin's adapters take, each once per mode.
std::vector<TTarget> Targets();

// Every class the framework and the libraries registered that can be
// made, each once, plain.
std::vector<TTarget> AllClassTargets();

// The persistent objects Obj holds as parts of itself through its
// published properties, to the sweep's depth (fonts, pictures, string
// lists, collections and their first item, properties objects), each once
// with its path; Obj itself first, with the path "". An empty collection
// gets an item, as the sweep's paths do.
std::vector<std::pair<std::string, rtl::TPersistent*>> PartsOf(rtl::TObject* Obj);

// The target of a registered class by name (a skinned one gets its
// adapter kind).
TTarget TargetOf(const char* ClassName, TMode Mode);

// What one sweep covered.
struct TFigures {
  int Properties = 0;  // property paths and setters swept
  int Values = 0;      // values set
  int Refused = 0;     // values refused with the library's exception
  int Skipped = 0;     // values left out for a known fault still open
  bool DragsLeftOut = false;  // for a known fault still open
};

// Sweeps every property path and setter of the target.
TFigures SweepTarget(const TTarget& Target);

// Sweeps one value of one property path ("Properties.Glyph",
// "setter:BlockSize"), by the value's name ("0", "max", "bitmap 0x16").
// Fails when the path or the value does not exist.
void SweepOne(const TTarget& Target, const std::string& Path, const std::string& Value);

// A fault the sweep found: a row of its table. Rows of faults that other
// work mends are Open: their own test is disabled, and the sweep leaves
// out their value (or with a Step, that step of every case of the class,
// when the fault spoils every case after it).
struct TFinding {
  const char* Class;  // the class that shows it (and its descendants)
  TMode Mode;
  const char* Path;
  const char* Value;
  const char* Fault;
  bool Open;  // a known fault mended elsewhere, not yet here
  const char* Step = nullptr;  // "drag": every drag of the class
};
const std::vector<TFinding>& Findings();
void PrintTo(const TFinding& Finding, std::ostream* Out);

}  // namespace sweep
