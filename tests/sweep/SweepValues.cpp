/*
 * Turns property values into texts that can be compared by content, and decides which text a
 * property is expected to give and which exceptions count as a refusal. ValueText reads one
 * property by its kind and hands objects to ObjectText, which goes through PropertiesText into the
 * objects they hold. Full asks for the text that also suits a streamed copy: it spells out
 * collection items and drops differences that streaming does not keep. For the expected side,
 * NormalisingRow picks a row of the table and HoldsOfRow works out its text, so the table has to
 * spell values exactly as the text functions do.
 */
#include "tests/sweep/SweepValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "controls/JvDataProvider.h"
#include "editors/cxEdit.h"
#include "imaging/ImagingTypes.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

namespace sweep {

namespace {

using rtl::Int64;
using rtl::TObject;
using rtl::TPropInfo;

// Bounds the recursion, which would otherwise not end on objects that hold each other. ValueText
// starts at depth 0 and each object property adds 1, so up to four levels of braces are written;
// at depth 3 an object property shows only as "...".
constexpr int kMaxDepth = 3;

// Declared ahead because PropertiesText and ObjectText call each other.
std::string ObjectText(TObject* Owner, const TPropInfo* Prop, TObject* Value, bool Full, int Depth);

// The published properties of an object that is no link, in table order.
std::string PropertiesText(TObject* Obj, bool Full, int Depth) {
  // The opening brace counts as one character, so a size above 1 below means that a property has
  // been written and a comma is due.
  std::string text = "{";
  for (const TPropInfo* p : rtl::GetPropList(Obj)) {
    // An event has no content to compare; ValueText would give an empty text for it.
    if (p->Kind == rtl::tkMethod) continue;
    if (text.size() > 1) text += ", ";
    text += p->Name;
    text += '=';
    // The property is not even read here, so two objects that differ only below this depth give
    // the same text.
    if (p->Kind == rtl::tkClass && Depth >= kMaxDepth) {
      text += "...";
      continue;
    }
    // A getter that raises does not spoil the whole text: the exception's class stands in for the
    // value, as in "{Width=5, Value=(raised EConvertError)}". Its message is left out, so two
    // failures of the same class compare equal.
    try {
      text += p->Kind == rtl::tkClass ? ObjectText(Obj, p, rtl::GetObjectProp(Obj, p), Full, Depth + 1)
                                      : ValueText(Obj, p, Full);
    } catch (const rtl::Exception& e) {
      text += std::string("(raised ") + e.ClassName() + ")";
    }
  }
  return text + "}";
}

// In full, an empty graphic is only empty: it streams as no data, whatever
// its width or height.
std::string GraphicText(gui::TGraphic* Graphic, bool Full) {
  // Only the class and size are compared, so two pictures of the same class and size with
  // different pixels give the same text, such as "TBitmap 32x16".
  const std::string name = Graphic->ClassType()->ClassName();
  if (Full && Graphic->Empty()) return name + " empty";
  return name + " " + std::to_string(Graphic->Width()) + "x" + std::to_string(Graphic->Height());
}

// Tells a reference to some other component from an object that is part of its owner. A link is
// written by name only; following it would draw a whole other component, and whatever that one
// links to, into the text.
bool IsLinkProp(TObject* Owner, const TPropInfo* Prop, TObject* Value) {
  // The class the property is declared with decides here, not the class of its value, so fonts,
  // lists and pictures leave at once as parts.
  if (!rtl::GetObjectPropClass(Prop)->InheritsFrom(&rtl::TComponent::StaticClass())) return false;
  auto* component = dynamic_cast<rtl::TComponent*>(Value);
  // With nothing assigned, the declared component type alone makes it a link.
  if (!component) return true;
  // A subcomponent belongs to the object that publishes it, whoever its Owner is. Without that
  // style, a component is a part only if the object publishing it is also its Owner.
  if (component->ComponentStyle().Contains(rtl::csSubComponent)) return false;
  return component->Owner() != Owner;
}

// The order of the tests matters: nil first, as the rest read the value, then links, so that a
// linked component is never written out by content, then the classes with a text of their own, and
// last everything else by its published properties.
std::string ObjectText(TObject* Owner, const TPropInfo* Prop, TObject* Value, bool Full, int Depth) {
  if (!Value) return "nil";
  if (IsLinkProp(Owner, Prop, Value)) {
    // The cast relies on the two tests above: the value is not nil and its property is declared as
    // a component.
    auto* component = static_cast<rtl::TComponent*>(Value);
    // The rows for TsCommonData's SkinManager expect "unnamed TsSkinManager" word for word, so
    // this wording cannot change without them.
    return component->Name().empty() ? std::string("unnamed ") + component->ClassType()->ClassName()
                                     : component->Name();
  }
  // Compared by lines alone, in their order; objects attached to the lines do not show.
  if (auto* strings = dynamic_cast<rtl::TStrings*>(Value)) {
    std::vector<std::string> lines;
    for (rtl::Integer i = 0; i < strings->Count(); ++i) lines.push_back(strings->Strings(i));
    return LinesText(lines);
  }
  if (auto* collection = dynamic_cast<rtl::TCollection*>(Value)) {
    // Without Full, two collections of the same count compare equal. In full each item follows
    // with its properties, as in "1 item {...}", at the collection's own depth, so a collection
    // uses up no extra level.
    std::string text = ItemsText(collection->Count());
    if (Full)
      for (rtl::Integer i = 0; i < collection->Count(); ++i) text += " " + PropertiesText(collection->Items(i), Full, Depth);
    return text;
  }
  // The picture's wrapper shows as a prefix, so a picture holding a 32 x 16 bitmap gives "picture
  // TBitmap 32x16", while a bare bitmap gives "TBitmap 32x16".
  if (auto* picture = dynamic_cast<gui::TPicture*>(Value))
    return picture->Graphic() ? "picture " + GraphicText(picture->Graphic(), Full) : "picture empty";
  if (auto* graphic = dynamic_cast<gui::TGraphic*>(Value)) return GraphicText(graphic, Full);
  return PropertiesText(Value, Full, Depth);
}

}  // namespace

// What is left of a value once it is stored in the type's own width; what does not fit wraps
// round. 255 in a signed byte gives -1, and -1 in an unsigned word gives 65535. Types outside the
// six listed keep the value whole.
Int64 Kept(const rtl::TTypeInfo* Type, Int64 Value) {
  switch (Type->OrdType) {
    case rtl::otSByte: return int8_t(Value);
    case rtl::otUByte: return uint8_t(Value);
    case rtl::otSWord: return int16_t(Value);
    case rtl::otUWord: return uint16_t(Value);
    case rtl::otSLong: return int32_t(Value);
    case rtl::otULong: return uint32_t(Value);
    default: return Value;
  }
}

// Characters are written by code, as "#255", so that unprintable ones can be told apart; sets are
// written by their elements in brackets.
std::string OrdinalText(const rtl::TTypeInfo* Type, Int64 Value) {
  switch (Type->Kind) {
    case rtl::tkEnumeration: {
      // A value outside the enumeration has no name and falls back to its number, so it still has
      // a text that can be compared.
      const std::string name = rtl::GetEnumName(Type, Value);
      return name.empty() ? std::to_string(Value) : name;
    }
    case rtl::tkSet: return rtl::SetToString(Type, rtl::UInt64(Value), true);
    case rtl::tkChar: return "#" + std::to_string(Value);
    default: return std::to_string(Value);
  }
}

// 21 significant digits tell any two values of an 80-bit long double apart, and so any two
// doubles. They also show 64-bit integers whole: the AsFloat rows rely on 2^63 coming out as
// "9223372036854775808" and not with an exponent. The longest result, with sign, point and
// exponent, is well within the 64 characters.
std::string FloatText(long double Value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", Value);
  return text;
}

// The quotes make an empty string visible as '' and keep the string 'nil' apart from an object
// that is nil.
std::string StringText(const std::string& Value) { return "'" + Value + "'"; }

// An empty list gives "()" and a list of one empty line "('')", so the two do not compare equal.
std::string LinesText(const std::vector<std::string>& Lines) {
  std::string text = "(";
  for (const std::string& line : Lines) text += (text.size() > 1 ? ", " : "") + StringText(line);
  return text + ")";
}

std::string ItemsText(int Count) { return std::to_string(Count) + (Count == 1 ? " item" : " items"); }

// Has to match what GraphicText writes for a TBitmap when it gives the size; neither function
// checks the other.
std::string BitmapText(int Width, int Height) {
  return "TBitmap " + std::to_string(Width) + "x" + std::to_string(Height);
}

// The type is part of the text, so Integer 0 and Boolean False differ; rows of the table expect
// texts such as "Integer 0" and "Boolean True". In full the integer types share one name, so 1
// kept in a byte and 1 kept in 32 bits are both "integer 1". Booleans are left out of that, or
// True would read as an integer.
std::string VariantText(const rtl::Variant& Value, bool Full) {
  // In full, an integer is an integer of any size: streaming writes the
  // smallest that holds it.
  std::string text = Full && rtl::VarIsOrdinal(Value) && Value.VarType() != rtl::varBoolean
                         ? std::string("integer")
                         : rtl::VarTypeAsText(Value.VarType());
  if (Value.IsEmpty() || Value.IsNull()) return text;
  // A variant that has no string form is shown by its type alone.
  try {
    return text + " " + Value.AsString();
  } catch (const rtl::Exception&) {
    return text;
  }
}

// Reads the property with the accessor of its kind. An object starts at depth 0 here;
// PropertiesText calls ObjectText directly for nested objects, as going through this function
// would reset the depth and undo its limit.
std::string ValueText(TObject* Owner, const TPropInfo* Prop, bool Full) {
  switch (Prop->Kind) {
    case rtl::tkInteger:
    case rtl::tkInt64:
    case rtl::tkChar:
    case rtl::tkEnumeration:
    case rtl::tkSet: return OrdinalText(Prop->PropType(), rtl::GetOrdProp(Owner, Prop));
    case rtl::tkFloat: return FloatText(rtl::GetFloatProp(Owner, Prop));
    case rtl::tkString: return StringText(rtl::GetStrProp(Owner, Prop));
    case rtl::tkVariant: return VariantText(rtl::GetVariantProp(Owner, Prop), Full);
    // Only whether something is assigned is compared, so two different interfaces give the same
    // text.
    case rtl::tkInterface: return rtl::GetInterfaceProp(Owner, Prop) ? "assigned" : "nil";
    case rtl::tkClass: return ObjectText(Owner, Prop, rtl::GetObjectProp(Owner, Prop), Full, 0);
    default: return "";
  }
}

// Finds the row that excuses a property from holding exactly what was set; nullptr means there is
// none. The whole path is looked up from the swept class first, then the last name alone from the
// class that owns the property. The result points into the static table and stays valid.
const TNormalising* NormalisingRow(rtl::TClass Root, const std::string& Path, rtl::TClass OwnerClass,
                                   const std::string& Value, bool Skinned) {
  // For a path without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole path is
  // taken: "Style.Font.Height" gives "Height", and "Width" stays "Width".
  const std::string property = Path.substr(Path.rfind('.') + 1);
  const auto find = [&](rtl::TClass From, const std::string& Name) -> const TNormalising* {
    // Classes are walked from the object's own up to its ancestors, so a row for a nearer class
    // wins over an inherited one wherever they stand in the table. Within one class the first
    // matching row wins.
    for (rtl::TClass c = From; c; c = c->ClassParent())
      for (const TNormalising& row : NormalisingProperties()) {
        // "=TName": that class only, not its descendants.
        const bool exact = row.Class[0] == '=';
        // A row without a Property or Value matches any, and a row marked Skinned is passed over
        // for plain targets. For an "=" row the sign is skipped in the comparison and the class
        // has to be the one the walk began with.
        if ((!row.Property || Name == row.Property) && (!row.Value || Value == row.Value) &&
            (!row.Skinned || Skinned) && std::string_view(c->ClassName()) == row.Class + (exact ? 1 : 0) &&
            (!exact || c == From))
          return &row;
      }
    return nullptr;
  };
  // This is how rows such as "Font.Color" of TCustomEdit or "Properties.EditViewMode" are found:
  // they hold for that path of that control and not for every font or properties object.
  if (const TNormalising* row = Path != property ? find(Root, Path) : nullptr) return row;
  return find(OwnerClass, property);
}

// Gives the text expected after Set was written: the same text when the row names none, its upper
// case for kUpper, Set clamped for a "within" row, and otherwise the row's own text. Markers such
// as kBefore come back unchanged, so the caller has to deal with them before comparing.
std::string HoldsOfRow(const TNormalising& Row, const std::string& Set) {
  if (!Row.Holds) return Set;
  if (IsMarker(Row.Holds, kUpper)) {
    std::string upper = Set;
    // The cast matters for characters above 127: toupper is undefined for a negative char.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }
  long long low = 0, high = 0;
  // Only a text that gives both numbers counts as a range; anything else is a literal, such as
  // "13" or "''".
  if (std::sscanf(Row.Holds, "within %lld..%lld", &low, &high) != 2) return Row.Holds;
  // With "within 0..32767", "2147483647" becomes "32767", "-1" becomes "0" and "2" stays. Set has
  // to be a whole number that fits 64 bits, or stoll throws, so a range suits integer properties
  // only, and its low end may not exceed its high end.
  return std::to_string(std::clamp(std::stoll(Set), low, high));
}

const char* LibraryName(TLibrary Library) {
  switch (Library) {
    case TLibrary::Framework: return "the framework";
    case TLibrary::Controls: return "the extended controls";
    case TLibrary::Editors: return "the editors";
    case TLibrary::Imaging: return "the imaging library";
    case TLibrary::Skin: return "the skin";
  }
  return "";
}

namespace {

// Descendants of E count as well; the pointer form of the cast gives nullptr on a mismatch instead
// of throwing.
template <class E>
bool Is(const rtl::Exception& X) {
  return dynamic_cast<const E*>(&X) != nullptr;
}

}  // namespace

// What a setter may refuse a value with. Everywhere, the framework's
// refusals of an argument: a conversion (an object assigned nil, a value
// of another class, a variant that is no number), a range, a component
// name that is no identifier, a picture that cannot be read. Besides, the
// libraries' own refusals where they say a setter refuses: the editors'
// edit error (a repository item of another kind, a circular popup, a mask
// that does not compile) and the scroll bar's out-of-range operation; the
// data consumer's errors of the extended controls (a context without a
// provider); the imaging library's error.
bool SoundRefusal(TLibrary Library, const rtl::Exception& E) {
  // Accepted whatever the library, before its own classes are looked at.
  if (Is<rtl::EConvertError>(E) || Is<rtl::EPropertyConvertError>(E) || Is<rtl::ERangeError>(E) ||
      Is<rtl::EComponentError>(E) || Is<rtl::EVariantTypeCastError>(E) || Is<rtl::EVariantOverflowError>(E) ||
      Is<gui::EInvalidGraphic>(E))
    return true;
  // A library's own errors count only for that library: EInvalidOperation is sound out of an
  // editor but not out of an extended control. Whatever is not named here is no refusal and gives
  // false.
  switch (Library) {
    case TLibrary::Framework:
    case TLibrary::Skin: return false;
    case TLibrary::Editors: return Is<editors::EcxEditError>(E) || Is<rtl::EInvalidOperation>(E);
    case TLibrary::Controls: return Is<controls::EJvLibDataProvider>(E);
    case TLibrary::Imaging: return Is<imaging::EImagingError>(E);
  }
  return false;
}

// Each row gives the class, the property, the value's name, what the property holds after the set,
// what the copy read back from a stream holds, the reason, and whether it is for skinned targets
// only. A nullptr property or value stands for any, and a nullptr for what it holds means the
// value as set.
const std::vector<TNormalising>& NormalisingProperties() {
  // "The sweep's sizes": controls and windows keep positions and sizes
  // within what a window takes (a finding of this sweep: sums of position
  // and size overflowed).
  constexpr const char* kWindowRange = "kept within what a window takes (the sweep's earlier finding)";
  // Rows with this reason name the creation value as the copy's text, such as 'True' for
  // DisplayChecked, so they have to follow any change of that default.
  constexpr const char* kNoEmptyText =
      "the framework's writer writes no empty text (an empty string is the default of every string), so the copy "
      "gets the creation value";
  // The same goes here: the copy's text is the creation value of each property, Null for
  // DefaultValue but Boolean True for ValueChecked.
  constexpr const char* kNoUnassigned =
      "the framework's writer writes no unassigned variant, so the copy gets the creation value";
  // Rows of one class and property that name a value have to stand before the row for any value,
  // as the first match wins: SelStart's "-1", "max" and "min" come before its general row. Some
  // numbers depend on other code, such as -1..2 for the radio group, from the three items
  // PopulateObject adds. TFont's limit is the last size that fits: 1610612735 x 96 / 72 is just
  // under 2147483647, while one more gives 2147483648.
  static const std::vector<TNormalising> rows = {
      // ------------------------------------------------------ framework
      {"TControl", "Left", nullptr, "within -32767..32767", nullptr, kWindowRange},
      {"TControl", "Top", nullptr, "within -32767..32767", nullptr, kWindowRange},
      {"TControl", "Width", nullptr, "within 0..32767", nullptr, kWindowRange},
      {"TControl", "Height", nullptr, "within 0..32767", nullptr, kWindowRange},
      {"TWinControl", "BorderWidth", nullptr, "within 0..32767", nullptr, kWindowRange},
      {"TCustomPanel", "BevelWidth", nullptr, "within 1..2147483647", nullptr,
       "a bevel is at least 1 pixel wide (the framework's bevel width type)"},
      {"TPageControl", "ActivePage", "other", kBefore, nullptr, "a sheet of another page control (here of none) is not made active"},
      {"TSpeedButton", "Margin", nullptr, "within -1..32767", nullptr, "-1 centres the glyph; the rest kept within a window's range"},
      {"TSpeedButton", "Spacing", nullptr, "within -32767..32767", nullptr, kWindowRange},
      {"TBitBtn", "Margin", nullptr, "within -1..32767", nullptr, "-1 centres the glyph; the rest kept within a window's range"},
      {"TBitBtn", "Spacing", nullptr, "within -32767..32767", nullptr, kWindowRange},
      {"TWinControl", "TabOrder", nullptr, "within 0..1", nullptr,
       "kept within the parent's tab list, which holds the stage's two windowed controls"},
      {"TFont", "Name", "''", kBefore, nullptr, "an empty name is ignored"},
      {"TFont", "Size", nullptr, "within -1610612735..1610612735", nullptr,
       "kept to the sizes whose height (size x 96 / 72 pixels) an Integer holds"},
      {"TCustomEdit", "MaxLength", nullptr, "within 0..2147483647", nullptr, "a negative limit is kept at 0, no limit"},
      {"TCustomComboBox", "MaxLength", nullptr, "within 0..2147483647", nullptr, "a negative limit is kept at 0, no limit"},
      {"TCustomComboBox", "ItemHeight", nullptr, "13", nullptr,
       "a combo box that does not draw its items reads the list's item height, the font's"},
      {"TCustomComboBox", "ItemIndex", "max", "-1", nullptr, "an index past the items selects none"},
      {"TCustomComboBox", "ItemIndex", "min", "-1", nullptr, "a negative index selects none"},
      {"TCustomComboBox", "Text", nullptr, nullptr, kNotKept,
       "the item index (1, of the populated items) is written too and applied once the copy is loaded: the text "
       "becomes its item's"},
      {"TSpeedButton", "NumGlyphs", "max", "4", nullptr, "the framework's glyph count is 1 to 4: more is 4"},
      {"TSpeedButton", "NumGlyphs", "0", kBefore, nullptr, "the framework's glyph count is 1 to 4: less is ignored"},
      {"TSpeedButton", "NumGlyphs", "-1", kBefore, nullptr, "the framework's glyph count is 1 to 4: less is ignored"},
      {"TSpeedButton", "NumGlyphs", "min", kBefore, nullptr, "the framework's glyph count is 1 to 4: less is ignored"},
      {"TBitBtn", "NumGlyphs", nullptr, "within 1..4", nullptr, "the framework's glyph count is 1 to 4"},
      {"TSpeedButton", "Down", "True", kBefore, nullptr, "a button outside a group (GroupIndex 0) is never down"},
      {"TCustomTreeView", "Indent", nullptr, "within 11..32767", nullptr,
       "the tree window keeps an indent at least as wide as its buttons and 2 pixels, and at most a window's width, "
       "so the indents of its levels add up within range (the message sweep's finding)"},
      {"TStatusBar", "Left", nullptr, "0", nullptr, "aligned to the bottom of its form (alBottom at creation)"},
      {"TStatusBar", "Top", nullptr, kStable, nullptr, "aligned to the bottom of its form (alBottom at creation)"},
      {"TStatusBar", "Width", nullptr, kStable, nullptr, "aligned to the bottom of its form (alBottom at creation)"},
      {"TToolBar", "Left", nullptr, "0", nullptr, "aligned to the top of its form (alTop at creation)"},
      {"TToolBar", "Top", nullptr, "0", nullptr, "aligned to the top of its form (alTop at creation)"},
      {"TToolBar", "Width", nullptr, kStable, nullptr, "aligned to the top of its form (alTop at creation)"},
      {"TCustomEdit", "Height", nullptr, kStable, kNotKept,
       "AutoSize (True): the skin's font changes make the edit, or its copy, as tall as its font", true},
      {"TCustomComboBox", "Height", nullptr, kStable, nullptr,
       "a combo box that does not draw its items is as tall as its font makes its edit"},
      {"TCustomListBox", "ItemHeight", nullptr, "13", nullptr,
       "a list box that does not draw its items reads the list's item height, the font's"},
      {"TCustomTabControl", "TabIndex", "-1", kBefore, nullptr, "the tab window refuses an index that names no tab"},
      {"TCustomTabControl", "TabIndex", "max", kBefore, nullptr, "the tab window refuses an index that names no tab"},
      {"TCustomTabControl", "TabIndex", "min", kBefore, nullptr, "the tab window refuses an index that names no tab"},
      {"TBitmap", "Width", nullptr, "within 0..2147483647", nullptr, "a negative size is an empty bitmap"},
      {"TBitmap", "Height", nullptr, "within 0..2147483647", nullptr, "a negative size is an empty bitmap"},

      // ------------------------------------------------------ editors
      {"TcxComponent", "FakeComponentLink1", "other freed", kUnread, nullptr,
       "a field written directly, without a free notification: it keeps the freed component"},
      {"TcxComponent", "FakeComponentLink2", "other freed", kUnread, nullptr,
       "a field written directly, without a free notification: it keeps the freed component"},
      {"TcxComponent", "FakeComponentLink3", "other freed", kUnread, nullptr,
       "a field written directly, without a free notification: it keeps the freed component"},
      {"TcxContainer", "FakeStyleController", nullptr, kBefore, nullptr,
       "writing is ignored; reading gives the normal style's controller"},
      {"TcxStyleController", "FakeStyleController", nullptr, kBefore, nullptr,
       "writing is ignored; reading gives the normal style's controller"},
      {"TcxControl", "PopupMenu", "other", "nil", nullptr,
       "a component that is neither a popup menu nor the suite's popup-menu interface is stored as nil"},
      {"TcxRadioButton", "PopupMenu", "other", "nil", nullptr,
       "a component that is neither a popup menu nor the suite's popup-menu interface is stored as nil"},
      {"TcxCustomRadioGroup", "ItemIndex", nullptr, "within -1..2", nullptr,
       "clamped to -1 to the number of buttons - 1 (3 populated items)"},
      {"TcxCustomButtonGroup", "Cursor", nullptr, nullptr, kUnwatched,
       "the group's cursor change only passes the cursor to its buttons: the stored cursor is not updated, and the "
       "next mouse move over the group sets it back"},
      {"TcxCustomTextEdit", "ImeMode", nullptr, nullptr, "imDontCare",
       "the editor takes the IME mode of its properties whenever they change, as they do when it is loaded"},
      {"TcxCustomTextEdit", "ImeName", nullptr, nullptr, "''",
       "the editor takes the IME name of its properties whenever they change, as they do when it is loaded"},
      {"TcxCustomGroupBox", "TabStop", "True", nullptr, "False",
       "the container's default is True, which is not written, and the group box is created with False"},
      {"TcxCustomButtonGroup", "TabStop", "True", nullptr, nullptr, "a button group is created with True"},
      {"TcxScrollBar", "Position", nullptr, "within 0..100", nullptr, "clamped to Min..Max"},
      {"TcxRadioGroupProperties", "Columns", nullptr, "within 1..2147483647", nullptr, "a value below 1 becomes 1"},
      {"TcxCustomRadioGroupProperties", "DefaultValue", "Unassigned", nullptr, "Null", kNoUnassigned},
      {"TcxButtonGroupItem", "Value", "Unassigned", nullptr, "Null", kNoUnassigned},
      {"TcxCustomComboBoxProperties", "DropDownRows", "-1", kBefore, nullptr, "a value below 1 is ignored"},
      {"TcxCustomComboBoxProperties", "DropDownRows", "0", kBefore, nullptr, "a value below 1 is ignored"},
      {"TcxCustomComboBoxProperties", "DropDownRows", "min", kBefore, nullptr, "a value below 1 is ignored"},
      {"TcxComboBoxProperties", "DropDownWidth", nullptr, "within 0..2147483647", nullptr,
       "it is the popup width: negative becomes 0"},
      {"=TcxCustomComboBox", "ItemIndex", nullptr, "-1", nullptr, "the custom class publishes no items: none to select"},
      {"TcxCustomComboBox", "ItemIndex", "max", "-1", nullptr, "an index past the items selects none"},
      {"TcxCustomComboBox", "ItemIndex", "min", "-1", nullptr, "a negative index selects none"},
      {"TcxCustomCheckBoxProperties", "DisplayChecked", "''", nullptr, "'True'", kNoEmptyText},
      {"TcxCustomCheckBoxProperties", "DisplayUnchecked", "''", nullptr, "'False'", kNoEmptyText},
      {"TcxCustomCheckBoxProperties", "ValueChecked", "Null", kBefore, nullptr, "Null is refused (kept as before)"},
      {"TcxCustomCheckBoxProperties", "ValueUnchecked", "Null", kBefore, nullptr, "Null is refused (kept as before)"},
      {"TcxCustomCheckBoxProperties", "ValueChecked", "Unassigned", nullptr, "Boolean True", kNoUnassigned},
      {"TcxCustomCheckBoxProperties", "ValueUnchecked", "Unassigned", nullptr, "Boolean False", kNoUnassigned},
      {"TcxCustomCheckBoxProperties", "ValueGrayed", "Unassigned", nullptr, "Null", kNoUnassigned},
      {"TcxCustomTextEdit", "Properties.EditViewMode", "-1", kBefore, nullptr, "no view mode (0 to 3): ignored"},
      {"TcxCustomTextEdit", "Properties.EditViewMode", "max", kBefore, nullptr, "no view mode (0 to 3): ignored"},
      {"TcxCustomTextEdit", "Properties.EditViewMode", "min", kBefore, nullptr, "no view mode (0 to 3): ignored"},
      // The setters put the text "&Ab" (3 characters) first.
      {"TcxCustomTextEdit", "SelStart", "-1", "0", kUnwatched,
       "the edit window's selection: -1 removes the selection (the caret stays at 0)"},
      {"TcxCustomTextEdit", "SelStart", "max", "3", kUnwatched,
       "the edit window's selection: a start past the text is its end"},
      {"TcxCustomTextEdit", "SelStart", "min", "3", kUnwatched,
       "the edit window's selection: other negative starts are taken unsigned, past the text: its end"},
      {"TcxCustomTextEdit", "SelStart", nullptr, nullptr, kUnwatched,
       "AutoSelect (True) selects the whole text when the editor takes the focus again"},
      {"TcxCustomTextEdit", "SelLength", "-1", "3", kUnwatched,
       "the edit window's selection: the end is taken unsigned, past the text: its end"},
      {"TcxCustomTextEdit", "SelLength", "max", "3", kUnwatched,
       "the edit window's selection: an end past the text is its end"},
      {"TcxCustomTextEdit", "SelLength", "min", "3", kUnwatched,
       "the edit window's selection: the end is taken unsigned, past the text: its end"},
      {"TcxCustomTextEdit", "SelLength", nullptr, nullptr, kUnwatched,
       "AutoSelect (True) selects the whole text when the editor takes the focus again"},
      {"TcxCustomEdit", "Height", nullptr, kStable, nullptr, "AutoSize (True): the editor is as tall as its content"},
      {"TcxCustomGroupBox", "Height", nullptr, "within 0..32767", nullptr, kWindowRange},
      {"TcxCustomLabel", "Width", nullptr, kStable, nullptr, "AutoSize (True): the label is as wide as its caption"},
      {"TcxCustomTextEditProperties", "MaxLength", nullptr, "within 0..2147483647", nullptr,
       "the length limit is never negative"},
      {"TcxCustomPopupEditProperties", "PopupHeight", nullptr, "within 100..2147483647", nullptr,
       "raised to PopupMinHeight (100 at creation)"},
      {"TcxCustomPopupEditProperties", "PopupWidth", "-1", "0", nullptr, "negative becomes 0"},
      {"TcxCustomPopupEditProperties", "PopupWidth", "min", "0", nullptr, "negative becomes 0"},
      {"TcxCustomPopupEditProperties", "PopupWidth", "1", "100", nullptr,
       "a positive width is raised to PopupMinWidth (100 at creation)"},
      {"TcxCustomPopupEditProperties", "PopupWidth", "2", "100", nullptr,
       "a positive width is raised to PopupMinWidth (100 at creation)"},
      {"TcxCustomPopupEditProperties", "PopupMinHeight", nullptr, "within 0..2147483647", nullptr, "negative becomes 0"},
      {"TcxCustomPopupEditProperties", "PopupMinWidth", nullptr, "within 0..2147483647", nullptr, "negative becomes 0"},

      // ------------------------------------------------------ extended controls
      {"TJvCustomComboBox", "DropDownWidth", nullptr, "within 0..2147483647", nullptr, "negative becomes 0"},
      {"TJvSpeedButton", "NumGlyphs", "max", "5", nullptr, "above 5 is 5"},
      {"TJvSpeedButton", "NumGlyphs", "0", kBefore, nullptr, "0 is ignored"},
      {"TJvSpeedButton", "NumGlyphs", "-1", kBefore, nullptr, "out of its range (1 to 5): ignored"},
      {"TJvSpeedButton", "NumGlyphs", "min", kBefore, nullptr, "out of its range (1 to 5): ignored"},
      {"TJvSpeedButton", "Margin", "min", kBefore, nullptr, "a margin below -1 is ignored"},
      {"TJvSpeedButton", "Down", "True", kBefore, nullptr, "latched only with a GroupIndex other than 0 (0 at creation)"},
      {"TJvBaseProgressBar", "Step", nullptr, "within 1..2147483647", nullptr, "0 or less becomes 1"},
      {"TJvBaseProgressBar", "Max", nullptr, "within 0..2147483647", nullptr, "raised to Min (0)"},
      {"TJvBaseProgressBar", "Min", nullptr, "within -2147483648..100", nullptr, "lowered to Max (100)"},
      {"TJvBaseProgressBar", "Position", nullptr, "within 0..100", nullptr, "clamped into Min..Max"},
      {"TJvCustomValidateEdit", "CheckChars", nullptr, kBefore, nullptr,
       "taken only for the formats dfCheckChars, dfNonCheckChars and dfNone, not the creation's dfInteger"},
      {"TJvCustomValidateEdit", "DecimalPlaces", nullptr, kBefore, nullptr,
       "taken only for the float and currency formats, not the creation's dfInteger"},
      {"TJvCustomValidateEdit", "EditText", "'&'", "''", nullptr,
       "committing filters the text by the format's characters (dfInteger: digits)"},
      {"TJvCustomValidateEdit", "EditText", "long", "''", nullptr,
       "committing filters the text by the format's characters (dfInteger: digits)"},
      {"TJvCustomValidateEdit", "Text", nullptr, "'0'", nullptr,
       "writing commits the text filtered by the format's characters; dfInteger shows an empty text as 0"},
      {"TJvCustomValidateEdit", "Value", "Null", "Integer 0", nullptr,
       "dfInteger reads a 32-bit integer from the committed text, 0 for an empty one"},
      {"TJvCustomValidateEdit", "Value", "Unassigned", "Integer 0", nullptr,
       "dfInteger reads a 32-bit integer from the committed text, 0 for an empty one"},
      {"TJvCustomValidateEdit", "AsFloat", "max", "9223372036854775808", nullptr,
       "dfInteger commits a float truncated to a 64-bit integer"},
      {"TJvCustomValidateEdit", "AsFloat", "min", "-9223372036854775808", nullptr,
       "dfInteger commits a float truncated to a 64-bit integer"},
      {"TJvBrowseForFolderDialog", "Options", nullptr, kStable, nullptr,
       "the setter's option rules add and remove options that go together"},
      {"TxpPanel", "Caption", "''", nullptr, "'xpPanel'", kNoEmptyText},
      {"TxpPanel", "Title", "''", nullptr, "'xpPanelTitle'", kNoEmptyText},

      // ------------------------------------------------------ skin
      {"TsSkinManager", "IsDefault", "False", "True", "False",
       "False only records whether it is still the default, which it is; the copy is not, since the original is"},
      {"TsSkinManager", "IsDefault", "True", nullptr, "False",
       "True, the default, is not written; the copy is not the default, since the original is"},
      {"TsSkinManager", "SkinInfo", nullptr, kBefore, nullptr, "writing is ignored; reading gives the skin's version"},
      {"TsSkinManager", "Version", nullptr, kBefore, nullptr, "writing is ignored; reading gives \"7.31\""},
      {"TsSkinManager", "SkinDirectory", "''", nullptr, "'c:\\Skins'", "empty becomes \"c:\\Skins\" once loaded"},
      {"TacMenuSupport", "IcoLineSkin", "''", nullptr, "'ICOLINE'", "empty becomes \"ICOLINE\" once loaded"},
      {"ThirdPartyList", nullptr, "''", nullptr, kNotKept, "an empty list gets its default class names once loaded"},
      {"TsCommonData", "SkinManager", "nil", "unnamed TsSkinManager", nullptr,
       "reading gives the default manager (the stage's) when the control has none of its own"},
      {"TsCommonData", "SkinManager", "other freed", "unnamed TsSkinManager", nullptr,
       "reading gives the default manager (the stage's) when the control has none of its own"},
      {"TsCommonData", "SkinSection", "''", "'UNKNOWN'", nullptr, "an empty section is \"UNKNOWN\""},
      {"TsCommonData", "SkinSection", nullptr, kUpper, nullptr, "a section name is kept in upper case"},
      {"TsTitleButton", "Name", "''", nullptr, "'TsTitleButton'", kNoEmptyText},
  };
  // The skin's adapters of edits, combo boxes and lists give their control
  // the skin section's colour and font colour whenever they apply their
  // colours (unless CustomColor, CustomFont).
  static const std::vector<TNormalising> all = [] {
    // The generated rows are appended to a copy, so a hand-written row for the same class and
    // property would still be found first. The lambda needs no capture because rows is static, and
    // rows is complete by the time this runs, as it is initialised just above.
    std::vector<TNormalising> with = rows;
    // Five classes by four properties make 20 rows, all for skinned targets only. The names are
    // string literals, so the pointers kept in the rows outlive the loops.
    for (const char* c : {"TCustomEdit", "TCustomComboBox", "TCustomListBox", "TCustomListView", "TCustomTreeView"})
      for (const char* p : {"Color", "ParentColor", "Font.Color", "ParentFont"})
        with.push_back({c, p, nullptr, nullptr, kUnwatched,
                        "the skin gives the control its section's colours whenever it applies them", true});
    return with;
  }();
  // The extended table, not rows, is what NormalisingRow has to search; otherwise the skin's
  // colour rows would never apply.
  return all;
}

}  // namespace sweep
