// What the sweep compares after a value: a property's value as text, by
// content (a set by its elements, a font by its properties, a string list
// by its lines, a picture by its graphic's class and size), the properties
// that keep another value than the one set (each with why), and the
// exceptions a setter may refuse a value with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/TypInfo.h"

namespace rtl {
class Variant;
}

namespace sweep {

// The libraries a class belongs to, for the exceptions its setters may
// raise.
enum class TLibrary { Framework, Controls, Editors, Imaging, Skin };

// The value of a published property as text. Full: collections with their
// items' properties, objects with every property of theirs; otherwise a
// collection is its number of items (what the sweep sets of it).
std::string ValueText(rtl::TObject* Owner, const rtl::TPropInfo* Prop, bool Full);

// The texts ValueText gives for values the sweep sets.
std::string OrdinalText(const rtl::TTypeInfo* Type, rtl::Int64 Value);
std::string FloatText(long double Value);
std::string StringText(const std::string& Value);
std::string LinesText(const std::vector<std::string>& Lines);
std::string ItemsText(int Count);
std::string BitmapText(int Width, int Height);
std::string VariantText(const rtl::Variant& Value, bool Full = false);
// A value as a property of that type keeps it (an unsigned byte keeps -1
// as 255).
rtl::Int64 Kept(const rtl::TTypeInfo* Type, rtl::Int64 Value);

// A property that keeps another value than the one set, or does not keep
// it through the steps and streaming: its class (the class of the object
// that holds it, or, for a path such as "Font.Color", of the object the
// path starts from; descendants too), its name or that path (nullptr: every
// property of the class), the value's
// name as the sweep names it (nullptr: every value), and:
// - Holds, what it holds after the set: nullptr (the value set), a value's
//   text, "within A..B" (the number set, kept within A and B), kUpper (the
//   text set in upper case), kBefore (what it held before: the value is
//   ignored), kStable (what it holds cannot be said in a row) or kUnread
//   (nothing is read: it keeps a freed component);
// - Later, what becomes of it: nullptr (the steps keep it and the copy
//   streamed out and back in holds it), a value's text (the steps keep it;
//   the copy holds that), kNotKept (the steps keep it; the copy is not
//   compared) or kUnwatched (neither is compared: something of the steps
//   sets it again);
// - Why;
// - Skinned: only on a skinned form.
struct TNormalising {
  const char* Class;
  const char* Property;
  const char* Value;
  const char* Holds;
  const char* Later;
  const char* Why;
  bool Skinned = false;
};
inline constexpr char kBefore[] = "(as before)";
inline constexpr char kStable[] = "(stable)";
inline constexpr char kUnread[] = "(not read)";
inline constexpr char kUpper[] = "(upper case)";
inline constexpr char kNotKept[] = "(not kept through streaming)";
inline constexpr char kUnwatched[] = "(not watched)";
// Whether a row's text is that marker, by content (a sanitizer build does
// not merge equal literals, so their addresses differ).
inline bool IsMarker(const char* Text, const char* Marker) { return Text && std::string_view(Text) == Marker; }

const std::vector<TNormalising>& NormalisingProperties();

// What a row says the property holds after a value whose text is Set.
std::string HoldsOfRow(const TNormalising& Row, const std::string& Set);

// The row of a property and a value, nullptr for none: then the property
// holds the value set, through the steps and streaming. The most derived
// class's row counts.
const TNormalising* NormalisingRow(rtl::TClass Root, const std::string& Path, rtl::TClass OwnerClass,
                                   const std::string& Value, bool Skinned);

// Whether a setter of that library may refuse a value with this exception:
// an argument's exception of the library's list. Anything else out of a
// setter (a list index, a heap fault, an access violation) is a fault.
bool SoundRefusal(TLibrary Library, const rtl::Exception& E);
const char* LibraryName(TLibrary Library);

}  // namespace sweep
