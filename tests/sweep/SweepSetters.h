// The sweep's hand-written part: the public setters of a size, count,
// index, step or colour that no property table publishes, each with the
// boundary values of its type, and what an object needs before its
// properties mean anything (a skin manager's skin).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Object.h"

namespace gui {
class TForm;
}

namespace sweep {

// The type of a setter's argument, which gives its boundary values.
enum class TArg { Int32, Int64, Byte, Word, Cardinal, Double };

struct TSetter {
  const char* Class;  // the class (and its descendants) that has it
  const char* Name;
  TArg Arg;
  void (*Set)(rtl::TObject* Object, rtl::Int64 Value);
  // What it holds after, as SetterValueText gives it; nullptr for a setter
  // that is an action (an advance), not a value.
  std::string (*Get)(rtl::TObject* Object) = nullptr;
};

const std::vector<TSetter>& Setters();

// The text of a value of a setter, as its type keeps it.
std::string SetterValueText(const TSetter& Setter, rtl::Int64 Value);

// 0, -1, 1, 2, the type's largest and smallest, by name ("max", "min").
std::vector<std::pair<std::string, rtl::Int64>> SetterValues(const TSetter& Setter);

// The default skin of the sources, loaded into a skin manager.
void LoadDefaultSkin(rtl::TObject* Manager);

// Readies a new object of a class that needs it on the stage's form.
void PrepareObject(rtl::TObject* Object, gui::TForm* Form);

// Gives a new object the content that its painting goes through (a
// caption, text, items, a position in its range, a glyph), by published
// property name, in it and in its properties object; what it refuses it
// goes without. The values of the sweep are set over this.
void PopulateObject(rtl::TObject* Object);

}  // namespace sweep
