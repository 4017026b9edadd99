/*
 * Finds published properties, methods and fields by name at run time and reads or writes them
 * through untyped buffers. Tables are checked when a class registers them; lookups then walk from
 * the object's class up through its parents, so registration has to come first. The overloads
 * taking a name resolve it and hand over to the ones taking an entry, which check the kind, and
 * for writes the setter, before calling the entry's thunk. That kind check is what keeps the
 * buffer's C++ type in step with the type the thunk casts to. Text forms of enumerations and sets
 * are converted to Int64 and take the ordinal path.
 */
#include "platform/rtl/TypInfo.h"

#include <charconv>

#include "platform/rtl/Variant.h"

namespace rtl {

namespace detail {

// Folds only a..z to upper case by subtracting 32, so 'b' (98) becomes 'B' (66). Other bytes must
// match exactly, and the locale plays no part.
bool SameName(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Raised by SetOrdProp for an enumeration value out of range, and by the setter thunks for an
// object of the wrong class or a method of another signature.
void RaiseInvalidPropertyValue() { throw EPropertyConvertError("Invalid property value"); }

void RaiseInterfaceNotSupported() { throw EIntfCastError("Interface not supported"); }

// value must not be null, since its class name goes into the message; FieldSetThunk calls this
// only for a non-null object.
void RaiseFieldClassMismatch(TObject* value, const TClassInfo& fieldClass) {
  throw EInvalidCast("Cannot put a " + value->ClassName() + " into a field of class " + fieldClass.ClassName());
}

}  // namespace detail

using detail::SameName;

namespace {

[[noreturn]] void UnknownProperty(std::string_view name) {
  throw EPropertyError("Property " + std::string(name) + " does not exist");
}

// Names the property's type, or the property itself when the type has no name, as with method and
// interface types and sets without a type information hook.
[[noreturn]] void WrongKind(const TPropInfo* prop) {
  const TTypeInfo* type = prop->PropType();
  throw EPropertyConvertError(std::string("Invalid property type: ") +
                              (type->Name && *type->Name ? type->Name : prop->Name));
}

// A null instance is reported like an unknown property, because GetPropInfo returns null for both.
const TPropInfo* Require(const TObject* instance, std::string_view name) {
  const TPropInfo* prop = GetPropInfo(instance, name);
  if (!prop) UnknownProperty(name);
  return prop;
}

// Must run before Get or Set is called: the thunk casts its void pointer according to the kind, so
// a buffer of another type would be misread or overwritten.
void CheckKind(const TPropInfo* prop, TTypeKinds kinds) {
  if (!kinds.Contains(prop->Kind)) WrongKind(prop);
}

void CheckWritable(const TPropInfo* prop) {
  if (!prop->Set) throw EPropertyError("Property " + std::string(prop->Name) + " is read-only");
}

[[noreturn]] void InvalidElement(std::string_view name) {
  throw EPropertyConvertError("Invalid property element: " + std::string(name));
}

// The whole text must be one decimal number: "12x" stops before the end and fails, as do an empty
// text, a leading space or plus sign, and a number beyond Int64. Use value only when the result is
// true, since "12x" still stores 12.
bool ParseInt64(std::string_view text, Int64& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// The result is a view into the caller's characters and lives only as long as they do.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// ------------------------------------------------------------ type names

std::string GetEnumName(const TTypeInfo* info, Int64 value) {
  if (info->Kind == tkEnumeration && info->Names) {
    // The range check guards the array access below. Names starts at MinValue, so with MinValue 1
    // the value 3 is found at index 2.
    if (value < info->MinValue || value > info->MaxValue) return {};
    return info->Names[value - info->MinValue];
  }
  return std::to_string(value);
}

Int64 GetEnumValue(const TTypeInfo* info, std::string_view name) {
  if (info->Kind == tkEnumeration && info->Names) {
    for (Int64 v = info->MinValue; v <= info->MaxValue; ++v)
      if (SameName(info->Names[v - info->MinValue], name)) return v;
    return -1;
  }
  // Types without names take a number as text. Here -1 can be either a failure or the number
  // itself, which is why SetEnumProp parses such types on its own.
  Int64 value = 0;
  return ParseInt64(name, value) ? value : -1;
}

// Bit n stands for the element with ordinal value n, and elements appear in ascending order. With
// elements a, b, c numbered from 0, the value 5 (bits 0 and 2) gives "a,c"; an empty set gives ""
// or "[]".
std::string SetToString(const TTypeInfo* setInfo, UInt64 value, bool brackets) {
  const TTypeInfo* comp = setInfo->CompType();
  std::string result;
  for (int bit = 0; bit < 64; ++bit) {
    if (!((value >> bit) & 1)) continue;
    if (!result.empty()) result += ',';
    result += GetEnumName(comp, bit);
  }
  return brackets ? "[" + result + "]" : result;
}

// The reverse of SetToString: with elements a, b, c numbered from 0, "[a, c]" sets bits 0 and 2
// and gives 5. Order and repeated names make no difference, because bits are combined with or.
// Empty text and "[]" give 0.
UInt64 StringToSet(const TTypeInfo* setInfo, std::string_view text) {
  const TTypeInfo* comp = setInfo->CompType();
  // Outer spaces go first, so that the brackets stand at the very ends when they are tested.
  text = TrimSpaces(text);
  if (!text.empty() && text.front() == '[') text.remove_prefix(1);
  if (!text.empty() && text.back() == ']') text.remove_suffix(1);
  UInt64 result = 0;
  // Text left blank after a comma ends the loop, so "a," reads like "a". An empty item between two
  // commas names no element and raises.
  while (!TrimSpaces(text).empty()) {
    const size_t comma = text.find(',');
    // Without a comma, find returns npos and substr takes all the remaining text; the loop then
    // ends at the break below.
    const std::string_view item = TrimSpaces(text.substr(0, comma));
    const Int64 v = GetEnumValue(comp, item);
    // Catches the -1 of an unknown name and also keeps the shift below within the 64 bits of the
    // result.
    if (v < 0 || v > 63) InvalidElement(item);
    result |= UInt64(1) << v;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return result;
}

// ------------------------------------------------------------ registering

namespace {

[[noreturn]] void BadTable(const TClassInfo& cls, const char* entry, const std::string& why) {
  throw EPropertyError(std::string(cls.ClassName()) + "." + entry + ": " + why);
}

// Shared by the three tables, whose entry types all have Name and DeclaringClass. Each name is
// compared with the ones before it, ignoring case as lookups do; a second entry of the same name
// could never be found, since lookups stop at the first.
template <class Entry>
void CheckEntries(const TClassInfo& cls, const Entry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Entry& e = entries[i];
    if (!e.Name || !*e.Name) BadTable(cls, "?", "entry without a name");
    // The thunks cast the instance to the declaring class, so that class must be cls or one of its
    // ancestors for the cast to hold.
    if (!cls.InheritsFrom(&e.DeclaringClass()))
      BadTable(cls, e.Name, std::string("belongs to ") + e.DeclaringClass().ClassName());
    for (size_t j = 0; j < i; ++j)
      if (SameName(entries[j].Name, e.Name)) BadTable(cls, e.Name, "listed twice");
  }
}

}  // namespace

// All checks come before SetProperties, so a table that raises is never set on the class.
void RegisterProperties(TClassInfo& cls, const TPropInfo* props, size_t count) {
  CheckEntries(cls, props, count);
  // Prop derives both kinds from the same C++ type, but WithType can swap in another type
  // information. Kind selects the buffer while PropType supplies names and ranges, so the two must
  // agree.
  for (size_t i = 0; i < count; ++i)
    if (props[i].PropType()->Kind != props[i].Kind) BadTable(cls, props[i].Name, "type of another kind");
  cls.SetProperties(props, count);
}

void RegisterMethods(TClassInfo& cls, const TMethodEntry* methods, size_t count) {
  CheckEntries(cls, methods, count);
  cls.SetMethods(methods, count);
}

void RegisterFields(TClassInfo& cls, const TFieldEntry* fields, size_t count) {
  CheckEntries(cls, fields, count);
  cls.SetFields(fields, count);
}

// ------------------------------------------------------------ lookups

const TPropInfo* GetPropInfo(const TClassInfo* cls, std::string_view name) {
  // Starts at the class itself, so a property published again hides its ancestor's entry. The
  // pointer returned leads into the class's table.
  for (const TClassInfo* c = cls; c; c = c->ClassParent())
    for (size_t i = 0; i < c->PropertyCount(); ++i)
      if (SameName(c->Properties()[i].Name, name)) return &c->Properties()[i];
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name) {
  return instance ? GetPropInfo(instance->ClassType(), name) : nullptr;
}

// Goes from the root class down, letting a later entry take the slot of an earlier one of the same
// name. If the parent lists A and B and the class lists A again and C, the result is the class's
// A, then B, then C.
std::vector<const TPropInfo*> GetPropList(const TClassInfo* cls, TTypeKinds kinds) {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = cls; c; c = c->ClassParent()) chain.push_back(c);
  std::vector<const TPropInfo*> all;
  // The chain was collected from the class upwards, so it is walked backwards to put ancestors
  // first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TClassInfo* c = *it;
    for (size_t i = 0; i < c->PropertyCount(); ++i) {
      const TPropInfo* p = &c->Properties()[i];
      bool replaced = false;
      for (const TPropInfo*& q : all)
        if (SameName(q->Name, p->Name)) {
          q = p;
          replaced = true;
          break;
        }
      if (!replaced) all.push_back(p);
    }
  }
  // Kinds are filtered only after merging. Filtering earlier could let an ancestor's entry through
  // although the class replaced it with one of another kind.
  std::vector<const TPropInfo*> result;
  for (const TPropInfo* p : all)
    if (kinds.Contains(p->Kind)) result.push_back(p);
  return result;
}

// Unlike GetPropInfo, this needs a non-null instance.
std::vector<const TPropInfo*> GetPropList(const TObject* instance, TTypeKinds kinds) {
  return GetPropList(instance->ClassType(), kinds);
}

bool IsPublishedProp(const TClassInfo* cls, std::string_view name) { return GetPropInfo(cls, name) != nullptr; }

bool IsPublishedProp(const TObject* instance, std::string_view name) {
  return GetPropInfo(instance, name) != nullptr;
}

TTypeKind PropType(const TObject* instance, std::string_view name) { return Require(instance, name)->Kind; }

// ------------------------------------------------------------ ordinals

Int64 GetOrdProp(TObject* instance, const TPropInfo* prop) {
  CheckKind(prop, tkOrdinals);
  Int64 value = 0;
  prop->Get(instance, &value);
  return value;
}

Int64 GetOrdProp(TObject* instance, std::string_view name) { return GetOrdProp(instance, Require(instance, name)); }

void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value) {
  CheckKind(prop, tkOrdinals);
  CheckWritable(prop);
  // Only enumerations are checked against their bounds here; a set's value is a bit mask, for
  // which MinValue and MaxValue have no meaning.
  if (prop->Kind == tkEnumeration) {
    const TTypeInfo* type = prop->PropType();
    if (value < type->MinValue || value > type->MaxValue) detail::RaiseInvalidPropertyValue();
  }
  prop->Set(instance, &value);
}

void SetOrdProp(TObject* instance, std::string_view name, Int64 value) {
  SetOrdProp(instance, Require(instance, name), value);
}

std::string GetEnumProp(TObject* instance, const TPropInfo* prop) {
  // Sets are ordinals too, but their number is a mask of elements rather than one value with a
  // name.
  CheckKind(prop, tkOrdinals - TTypeKinds{tkSet});
  return GetEnumName(prop->PropType(), GetOrdProp(instance, prop));
}

std::string GetEnumProp(TObject* instance, std::string_view name) {
  return GetEnumProp(instance, Require(instance, name));
}

void SetEnumProp(TObject* instance, const TPropInfo* prop, std::string_view value) {
  CheckKind(prop, tkOrdinals - TTypeKinds{tkSet});
  Int64 v = -1;
  // Integer and char properties are parsed directly, so that -1 can be told from a failure; for an
  // enumeration, a negative result means that the name is unknown.
  const bool known = prop->Kind == tkEnumeration ? (v = GetEnumValue(prop->PropType(), value)) >= 0
                                                 : ParseInt64(value, v);
  if (!known) InvalidElement(value);
  SetOrdProp(instance, prop, v);
}

void SetEnumProp(TObject* instance, std::string_view name, std::string_view value) {
  SetEnumProp(instance, Require(instance, name), value);
}

std::string GetSetProp(TObject* instance, const TPropInfo* prop, bool brackets) {
  CheckKind(prop, {tkSet});
  return SetToString(prop->PropType(), UInt64(GetOrdProp(instance, prop)), brackets);
}

std::string GetSetProp(TObject* instance, std::string_view name, bool brackets) {
  return GetSetProp(instance, Require(instance, name), brackets);
}

void SetSetProp(TObject* instance, const TPropInfo* prop, std::string_view value) {
  CheckKind(prop, {tkSet});
  // The cast to Int64 keeps all 64 bits, including bit 63, and FromOrdinal casts back before the
  // set is rebuilt.
  SetOrdProp(instance, prop, Int64(StringToSet(prop->PropType(), value)));
}

void SetSetProp(TObject* instance, std::string_view name, std::string_view value) {
  SetSetProp(instance, Require(instance, name), value);
}

// ------------------------------------------------------------ other kinds

namespace {

// T must be exactly the type in which values of this kind travel, as listed in the header, because
// the thunk writes through an untyped pointer. The value is initialized first since the thunk
// assigns to an existing object, such as a std::string.
template <class T>
T GetValue(TObject* instance, const TPropInfo* prop, TTypeKind kind) {
  CheckKind(prop, {kind});
  T value{};
  prop->Get(instance, &value);
  return value;
}

// T is deduced from the argument, so callers must pass the kind's travelling type itself: TObject*
// for a class, not a pointer to a descendant. Checks on the value, such as an object's class, are
// left to the setter thunk.
template <class T>
void SetValue(TObject* instance, const TPropInfo* prop, TTypeKind kind, const T& value) {
  CheckKind(prop, {kind});
  CheckWritable(prop);
  prop->Set(instance, &value);
}

}  // namespace

std::string GetStrProp(TObject* instance, const TPropInfo* prop) {
  return GetValue<std::string>(instance, prop, tkString);
}
std::string GetStrProp(TObject* instance, std::string_view name) {
  return GetStrProp(instance, Require(instance, name));
}
void SetStrProp(TObject* instance, const TPropInfo* prop, const std::string& value) {
  SetValue(instance, prop, tkString, value);
}
void SetStrProp(TObject* instance, std::string_view name, const std::string& value) {
  SetStrProp(instance, Require(instance, name), value);
}

Extended GetFloatProp(TObject* instance, const TPropInfo* prop) { return GetValue<Extended>(instance, prop, tkFloat); }
Extended GetFloatProp(TObject* instance, std::string_view name) {
  return GetFloatProp(instance, Require(instance, name));
}
void SetFloatProp(TObject* instance, const TPropInfo* prop, Extended value) {
  SetValue(instance, prop, tkFloat, value);
}
void SetFloatProp(TObject* instance, std::string_view name, Extended value) {
  SetFloatProp(instance, Require(instance, name), value);
}

// A null result can mean an empty property or an object that fails minClass; leave minClass null
// to tell whether anything is set.
TObject* GetObjectProp(TObject* instance, const TPropInfo* prop, TClass minClass) {
  TObject* value = GetValue<TObject*>(instance, prop, tkClass);
  if (value && minClass && !value->InheritsFrom(minClass)) return nullptr;
  return value;
}
TObject* GetObjectProp(TObject* instance, std::string_view name, TClass minClass) {
  return GetObjectProp(instance, Require(instance, name), minClass);
}
// SetThunk compares the object with the property's class before calling the setter, so a mismatch
// raises with the property unchanged. Null passes and clears it.
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value) {
  SetValue(instance, prop, tkClass, value);
}
void SetObjectProp(TObject* instance, std::string_view name, TObject* value) {
  SetObjectProp(instance, Require(instance, name), value);
}
// Gives the declared class of the property, not that of the object it currently holds, and so
// needs no instance. The kind check matters because ClassType is filled in only for class types.
TClass GetObjectPropClass(const TPropInfo* prop) {
  CheckKind(prop, {tkClass});
  return &prop->PropType()->ClassType();
}

TRawMethod GetMethodProp(TObject* instance, const TPropInfo* prop) {
  return GetValue<TRawMethod>(instance, prop, tkMethod);
}
TRawMethod GetMethodProp(TObject* instance, std::string_view name) {
  return GetMethodProp(instance, Require(instance, name));
}
// SetThunk converts the raw method to the property's signature; a non-empty method that comes out
// empty did not fit and raises. An empty one is passed on and clears the event.
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TRawMethod& value) {
  SetValue(instance, prop, tkMethod, value);
}
void SetMethodProp(TObject* instance, std::string_view name, const TRawMethod& value) {
  SetMethodProp(instance, Require(instance, name), value);
}

IPtr<IInterface> GetInterfaceProp(TObject* instance, const TPropInfo* prop) {
  return GetValue<IPtr<IInterface>>(instance, prop, tkInterface);
}
IPtr<IInterface> GetInterfaceProp(TObject* instance, std::string_view name) {
  return GetInterfaceProp(instance, Require(instance, name));
}
// SetThunk asks the object for the property's own interface type and passes that on; an empty
// value skips the query.
void SetInterfaceProp(TObject* instance, const TPropInfo* prop, const IPtr<IInterface>& value) {
  SetValue(instance, prop, tkInterface, value);
}
void SetInterfaceProp(TObject* instance, std::string_view name, const IPtr<IInterface>& value) {
  SetInterfaceProp(instance, Require(instance, name), value);
}

Variant GetVariantProp(TObject* instance, const TPropInfo* prop) { return GetValue<Variant>(instance, prop, tkVariant); }
Variant GetVariantProp(TObject* instance, std::string_view name) {
  return GetVariantProp(instance, Require(instance, name));
}
void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value) {
  SetValue(instance, prop, tkVariant, value);
}
void SetVariantProp(TObject* instance, std::string_view name, const Variant& value) {
  SetVariantProp(instance, Require(instance, name), value);
}

// A stored function takes precedence over the fixed StoredValue and is asked anew on each call, so
// the answer can change with the object's state.
bool IsStoredProp(TObject* instance, const TPropInfo* prop) {
  return prop->StoredFn ? prop->StoredFn(instance) : prop->StoredValue;
}
bool IsStoredProp(TObject* instance, std::string_view name) {
  return IsStoredProp(instance, Require(instance, name));
}

// Reads the current value through the getter, so any side effects of the getter occur here too.
// Kinds not listed count as not default.
bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop) {
  switch (prop->Kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64:
      // Without a declared default even 0 is not default. With a default of 75, only a current
      // value of 75 gives true.
      return prop->HasDefault && GetOrdProp(instance, prop) == prop->Default;
    case tkFloat:
      return GetFloatProp(instance, prop) == 0;
    case tkString:
      return GetStrProp(instance, prop).empty();
    case tkClass:
      // Passes no minClass, so an object of whatever class counts as a value.
      return GetObjectProp(instance, prop) == nullptr;
    case tkMethod:
      return !GetMethodProp(instance, prop);
    case tkInterface:
      return !GetInterfaceProp(instance, prop);
    case tkVariant:
      return GetVariantProp(instance, prop).IsEmpty();
    default:
      return false;
  }
}

// ------------------------------------------------------------ methods, fields

const TMethodEntry* FindMethodEntry(const TClassInfo* cls, std::string_view name) {
  // The nearest class wins, so a method published again in a descendant is found before the
  // ancestor's entry of the same name.
  for (const TClassInfo* c = cls; c; c = c->ClassParent())
    for (size_t i = 0; i < c->MethodCount(); ++i)
      if (SameName(c->Methods()[i].Name, name)) return &c->Methods()[i];
  return nullptr;
}

TRawMethod MethodAddress(TObject* instance, std::string_view name) {
  if (!instance) return {};
  const TMethodEntry* entry = FindMethodEntry(instance->ClassType(), name);
  return entry ? entry->Bind(instance) : TRawMethod{};
}

// The reverse of MethodAddress. A method value carries no name, so each published entry is bound
// to the same object and compared with it, from the object's class upwards; the first match
// supplies the name. A method that is not published gives "".
std::string MethodName(const TRawMethod& method) {
  // Data must be tested first, since its class is where the search starts.
  if (!method.Data || !method) return {};
  for (const TClassInfo* c = method.Data->ClassType(); c; c = c->ClassParent())
    for (size_t i = 0; i < c->MethodCount(); ++i)
      if (c->Methods()[i].Bind(method.Data) == method) return c->Methods()[i].Name;
  return {};
}

const TFieldEntry* FindFieldEntry(const TClassInfo* cls, std::string_view name) {
  for (const TClassInfo* c = cls; c; c = c->ClassParent())
    for (size_t i = 0; i < c->FieldCount(); ++i)
      if (SameName(c->Fields()[i].Name, name)) return &c->Fields()[i];
  return nullptr;
}

// Matches the class name of the field's type, not the name of the field: for a field btnTile of
// type TButton, "TButton" finds the class and "btnTile" does not. Only classes used by some
// published field in the chain can be found.
TClass GetFieldClass(const TClassInfo* cls, std::string_view className) {
  for (const TClassInfo* c = cls; c; c = c->ClassParent())
    for (size_t i = 0; i < c->FieldCount(); ++i) {
      const TClassInfo& fieldClass = c->Fields()[i].FieldClass();
      if (SameName(fieldClass.ClassName(), className)) return &fieldClass;
    }
  return nullptr;
}

// A null instance and an unknown name both give false. The entry's Set checks the class before
// writing, so the field keeps its old value when it raises; a null value clears the field.
bool SetPublishedField(TObject* instance, std::string_view name, TObject* value) {
  const TFieldEntry* entry = instance ? FindFieldEntry(instance->ClassType(), name) : nullptr;
  if (!entry) return false;
  entry->Set(instance, value);
  return true;
}

// Null can mean no instance, no such field, or a field that is currently empty; FindFieldEntry
// tells the last two apart.
TObject* GetPublishedField(TObject* instance, std::string_view name) {
  const TFieldEntry* entry = instance ? FindFieldEntry(instance->ClassType(), name) : nullptr;
  return entry ? entry->Get(instance) : nullptr;
}

}  // namespace rtl
