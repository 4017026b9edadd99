// Published properties, methods and fields: the constant tables a class
// registers on its class information, and the by-name access that form
// streaming and the libraries use.
//
// A class's unit lists its published properties in declaration order, one
// line each, and registers the table from its Initialize function:
//
//   constexpr rtl::TPropInfo kButtonProps[] = {
//       rtl::Prop<&TButton::Caption, &TButton::SetCaption>("Caption"),
//       rtl::Prop<&TButton::Width, &TButton::SetWidth>("Width", 75),    // default 75
//       rtl::Prop<&TButton::Align, &TButton::SetAlign>("Align", alNone),
//       rtl::Prop<&TButton::Font, &TButton::SetFont>("Font").StoredIf<&TButton::IsFontStored>(),
//       rtl::Prop<&TButton::OnClick, &TButton::SetOnClick>("OnClick"),
//   };
//   void InitializeButtons() { rtl::RegisterProperties(TButton::StaticClass(), kButtonProps); }
//
// Getters are member functions without arguments (or data members); setters
// are member functions with one argument (or data members); a property
// without a setter is read-only. The table holds only the class's own
// properties (and those it publishes again, for instance with another
// default); lookups continue in the parent's table.
//
// Property types and how their values travel through the untyped access:
//   tkInteger, tkChar, tkEnumeration, tkSet, tkInt64   Int64 (sets: their low 64 bits)
//   tkFloat       Extended         tkString      std::string
//   tkClass       TObject*         tkMethod      TRawMethod
//   tkInterface   IPtr<IInterface> tkVariant     Variant
// bool is the enumeration Boolean (False, True). An enumeration names its
// values with a function found next to it (argument-dependent lookup):
//   const rtl::TTypeInfo* TypeInfoOf(TAlign);            // in the header
//   const rtl::TTypeInfo* TypeInfoOf(TAlign) {           // in the .cpp
//     static constexpr const char* kNames[] = {"alNone", "alTop", ...};
//     static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TAlign", kNames);
//     return &kInfo;
//   }
// The same hook gives any other type (a set, an integer type such as
// TColor) a type information of its own.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Object.h"

namespace rtl {

class Variant;

enum TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkVariant,
  tkInterface,
  tkInt64
};
using TTypeKinds = Set<TTypeKind>;

inline constexpr TTypeKinds tkAny{tkInteger, tkChar,   tkEnumeration, tkFloat,     tkString, tkSet,
                                  tkClass,   tkMethod, tkVariant,     tkInterface, tkInt64};
// The kinds whose values travel as Int64.
inline constexpr TTypeKinds tkOrdinals{tkInteger, tkChar, tkEnumeration, tkSet, tkInt64};

enum TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord, otUQWord };
enum TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

using TClassRef = TClassInfo& (*)() noexcept;

// Type information: one constant per type.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  const char* Name = "";
  TOrdType OrdType = otSLong;  // integer, char, enumeration, Int64
  Int64 MinValue = 0;          // integer, char, enumeration, Int64
  Int64 MaxValue = 0;
  const char* const* Names = nullptr;               // enumeration: names of MinValue..MaxValue
  const TTypeInfo* (*CompType)() = nullptr;         // set: its element type
  TFloatType FloatType = ftDouble;                  // float
  TClassRef ClassType = nullptr;                    // class
  const void* Signature = nullptr;                  // method: SignatureId of its call signature
  const TGUID* Guid = nullptr;                      // interface
};

// An enumeration of names[0..N-1].
template <size_t N>
constexpr TTypeInfo MakeEnumType(const char* name, const char* const (&names)[N]) {
  TTypeInfo t;
  t.Kind = tkEnumeration;
  t.Name = name;
  t.OrdType = N <= 256 ? otUByte : N <= 65536 ? otUWord : otULong;
  t.MaxValue = Int64(N) - 1;
  t.Names = names;
  return t;
}

// An integer type with a name of its own (TColor, TCursor, ...).
constexpr TTypeInfo MakeIntegerType(const char* name, TOrdType ordType, Int64 minValue, Int64 maxValue) {
  TTypeInfo t;
  t.Kind = tkInteger;
  t.Name = name;
  t.OrdType = ordType;
  t.MinValue = minValue;
  t.MaxValue = maxValue;
  return t;
}

// A set over an enumeration E, with a name of its own.
template <class E>
constexpr TTypeInfo MakeSetType(const char* name);

// The name of an ordinal value: an enumeration's name ("" when out of
// range), the number for integer types.
std::string GetEnumName(const TTypeInfo* info, Int64 value);
// The value of a name (case-insensitive), -1 when it names none.
Int64 GetEnumValue(const TTypeInfo* info, std::string_view name);
// "a,b" (with brackets "[a,b]") for the elements present in a set.
std::string SetToString(const TTypeInfo* setInfo, UInt64 value, bool brackets = false);
// Parses "a,b" or "[a, b]"; raises EPropertyConvertError
// "Invalid property element: <name>" for a name that is no element.
UInt64 StringToSet(const TTypeInfo* setInfo, std::string_view text);

using TPropGetFn = void (*)(TObject* instance, void* value);
using TPropSetFn = void (*)(TObject* instance, const void* value);
using TStoredFn = bool (*)(TObject* instance);

struct TPropInfo {
  const char* Name = "";
  const TTypeInfo* (*PropTypeFn)() = nullptr;
  TTypeKind Kind = tkUnknown;
  TClassRef DeclaringClass = nullptr;  // the class the getter belongs to
  TPropGetFn Get = nullptr;
  TPropSetFn Set = nullptr;            // null: read-only
  TStoredFn StoredFn = nullptr;        // null: StoredValue
  bool StoredValue = true;
  bool HasDefault = false;             // false: always written (ordinals)
  Int64 Default = 0;                   // ordinal kinds

  const TTypeInfo* PropType() const { return PropTypeFn(); }
  bool IsWritable() const noexcept { return Set != nullptr; }

  // "stored False".
  constexpr TPropInfo NotStored() const {
    TPropInfo p = *this;
    p.StoredFn = nullptr;
    p.StoredValue = false;
    return p;
  }
  // "stored IsFooStored": a bool member function without arguments (or a
  // bool data member) of the class.
  template <auto Fn>
  constexpr TPropInfo StoredIf() const;
  // Another type information of the same kind (a named integer type).
  constexpr TPropInfo WithType(const TTypeInfo* (*type)()) const {
    TPropInfo p = *this;
    p.PropTypeFn = type;
    return p;
  }
};

// A published method of a form class, found by name when event properties
// are read and named again when they are written.
struct TMethodEntry {
  const char* Name = "";
  TRawMethod (*Bind)(TObject* instance) = nullptr;
  TClassRef DeclaringClass = nullptr;
};

// A published component field of a form class (btnTile), set when the
// component named like it is created, renamed or freed.
struct TFieldEntry {
  const char* Name = "";
  TClassRef FieldClass = nullptr;
  TObject* (*Get)(TObject* instance) = nullptr;
  // Raises EInvalidCast when value is not of the field's class.
  void (*Set)(TObject* instance, TObject* value) = nullptr;
  TClassRef DeclaringClass = nullptr;
};

// ---------------------------------------------------------------- building

namespace detail {

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<Set<E>> : std::true_type {
  using Element = E;
};

template <class T>
struct IsMethod : std::false_type {};
template <class Sig>
struct IsMethod<TMethodOf<Sig>> : std::true_type {
  using Signature = Sig;
};

template <class T>
struct IsIPtr : std::false_type {};
template <class I>
struct IsIPtr<IPtr<I>> : std::true_type {
  using Interface = I;
};

template <class T>
concept HasTypeInfoHook = requires(T v) {
  { TypeInfoOf(v) } -> std::convertible_to<const TTypeInfo*>;
};

template <class T>
constexpr TTypeKind KindOf() {
  if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T>) {
    return tkEnumeration;
  } else if constexpr (std::is_same_v<T, char>) {
    return tkChar;
  } else if constexpr (std::is_integral_v<T>) {
    return sizeof(T) > 4 ? tkInt64 : tkInteger;
  } else if constexpr (IsSet<T>::value) {
    return tkSet;
  } else if constexpr (std::is_floating_point_v<T>) {
    return tkFloat;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return tkString;
  } else if constexpr (std::is_pointer_v<T>) {
    static_assert(std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>,
                  "object properties hold TObject descendants");
    return tkClass;
  } else if constexpr (IsMethod<T>::value) {
    return tkMethod;
  } else if constexpr (IsIPtr<T>::value) {
    return tkInterface;
  } else if constexpr (std::is_same_v<T, Variant>) {
    return tkVariant;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a published property");
    return tkUnknown;
  }
}

template <class T>
constexpr TOrdType OrdTypeOf() {
  if constexpr (sizeof(T) == 1) return std::is_signed_v<T> ? otSByte : otUByte;
  else if constexpr (sizeof(T) == 2) return std::is_signed_v<T> ? otSWord : otUWord;
  else if constexpr (sizeof(T) == 4) return std::is_signed_v<T> ? otSLong : otULong;
  else return std::is_signed_v<T> ? otSQWord : otUQWord;
}

template <class T>
constexpr const char* IntegerTypeName() {
  constexpr TOrdType ot = OrdTypeOf<T>();
  constexpr const char* names[] = {"ShortInt", "Byte", "SmallInt", "Word", "Integer", "Cardinal", "Int64", "UInt64"};
  return names[ot];
}

inline constexpr const char* kBooleanNames[] = {"False", "True"};

// The type information of T (see the header comment).
template <class T>
const TTypeInfo* TypeInfoFor() {
  if constexpr (HasTypeInfoHook<T>) {
    return TypeInfoOf(T{});
  } else if constexpr (std::is_same_v<T, bool>) {
    static constexpr TTypeInfo info = MakeEnumType("Boolean", kBooleanNames);
    return &info;
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(HasTypeInfoHook<T>, "declare TypeInfoOf(E) next to the enumeration E");
    return nullptr;
  } else if constexpr (std::is_same_v<T, char>) {
    static constexpr TTypeInfo info = [] {
      TTypeInfo t = MakeIntegerType("Char", otUByte, 0, 255);
      t.Kind = tkChar;
      return t;
    }();
    return &info;
  } else if constexpr (std::is_integral_v<T>) {
    static constexpr TTypeInfo info = [] {
      TTypeInfo t = MakeIntegerType(IntegerTypeName<T>(), OrdTypeOf<T>(), Int64(std::numeric_limits<T>::min()),
                                    Int64(std::numeric_limits<T>::max()));
      t.Kind = KindOf<T>();
      return t;
    }();
    return &info;
  } else if constexpr (IsSet<T>::value) {
    static constexpr TTypeInfo info = MakeSetType<typename IsSet<T>::Element>("");
    return &info;
  } else if constexpr (std::is_floating_point_v<T>) {
    static constexpr TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = tkFloat;
      if constexpr (std::is_same_v<T, float>) {
        t.Name = "Single";
        t.FloatType = ftSingle;
      } else if constexpr (std::is_same_v<T, double>) {
        t.Name = "Double";
        t.FloatType = ftDouble;
      } else {
        t.Name = "Extended";
        t.FloatType = ftExtended;
      }
      return t;
    }();
    return &info;
  } else if constexpr (std::is_same_v<T, std::string>) {
    static constexpr TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = tkString;
      t.Name = "string";
      return t;
    }();
    return &info;
  } else if constexpr (std::is_pointer_v<T>) {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    static const TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = tkClass;
      t.Name = C::StaticClass().ClassName();
      t.ClassType = &C::StaticClass;
      return t;
    }();
    return &info;
  } else if constexpr (IsMethod<T>::value) {
    static constexpr TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = tkMethod;
      t.Signature = SignatureId<typename IsMethod<T>::Signature>();
      return t;
    }();
    return &info;
  } else if constexpr (IsIPtr<T>::value) {
    using I = typename IsIPtr<T>::Interface;
    static constexpr TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = tkInterface;
      t.Guid = &I::IID;
      return t;
    }();
    return &info;
  } else {
    static constexpr TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = KindOf<T>();
      t.Name = "Variant";
      return t;
    }();
    return &info;
  }
}

// What a getter or setter member pointer reads or writes.
template <class M>
struct Accessor;
template <class C, class R>
struct Accessor<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
  static constexpr bool IsGetter = true, IsSetter = false, IsField = false;
};
template <class C, class R>
struct Accessor<R (C::*)() const noexcept> : Accessor<R (C::*)() const> {};
template <class C, class R>
struct Accessor<R (C::*)()> : Accessor<R (C::*)() const> {};
template <class C, class R>
struct Accessor<R (C::*)() noexcept> : Accessor<R (C::*)() const> {};
template <class C, class A>
struct Accessor<void (C::*)(A)> {
  using Class = C;
  using Value = std::remove_cvref_t<A>;
  static constexpr bool IsGetter = false, IsSetter = true, IsField = false;
};
template <class C, class A>
struct Accessor<void (C::*)(A) noexcept> : Accessor<void (C::*)(A)> {};
template <class C, class T>
  requires(!std::is_function_v<T>)
struct Accessor<T C::*> {
  using Class = C;
  using Value = std::remove_cv_t<T>;
  static constexpr bool IsGetter = true, IsSetter = true, IsField = true;
};

template <auto G>
decltype(auto) Read(TObject* instance) {
  using A = Accessor<decltype(G)>;
  static_assert(A::IsGetter, "a getter is a member function without arguments or a data member");
  auto* self = static_cast<typename A::Class*>(instance);
  if constexpr (A::IsField) return (self->*G);
  else return (self->*G)();
}

template <auto S, class V>
void Write(TObject* instance, V&& value) {
  using A = Accessor<decltype(S)>;
  static_assert(A::IsSetter, "a setter is a member function with one argument or a data member");
  auto* self = static_cast<typename A::Class*>(instance);
  if constexpr (A::IsField) self->*S = std::forward<V>(value);
  else (self->*S)(std::forward<V>(value));
}

template <class T>
constexpr Int64 ToOrdinal(const T& v) {
  if constexpr (IsSet<T>::value) return Int64(v.Bits());
  // A char is a character code 0..255, as its type says, whatever the
  // sign of the machine's char.
  else if constexpr (std::is_same_v<T, char>) return Int64(static_cast<unsigned char>(v));
  else return Int64(v);
}

template <class T>
constexpr T FromOrdinal(Int64 v) {
  if constexpr (IsSet<T>::value) return T::FromBits(UInt64(v));
  else if constexpr (std::is_same_v<T, bool>) return v != 0;
  else return static_cast<T>(v);
}

[[noreturn]] void RaiseInvalidPropertyValue();
[[noreturn]] void RaiseInterfaceNotSupported();

template <auto G>
void GetThunk(TObject* instance, void* out) {
  using V = typename Accessor<decltype(G)>::Value;
  constexpr TTypeKind kind = KindOf<V>();
  if constexpr (kind == tkFloat) {
    *static_cast<Extended*>(out) = Extended(Read<G>(instance));
  } else if constexpr (tkOrdinals.Contains(kind)) {
    *static_cast<Int64*>(out) = ToOrdinal<V>(Read<G>(instance));
  } else if constexpr (kind == tkString) {
    *static_cast<std::string*>(out) = Read<G>(instance);
  } else if constexpr (kind == tkClass) {
    *static_cast<TObject**>(out) = const_cast<std::remove_cv_t<std::remove_pointer_t<V>>*>(Read<G>(instance));
  } else if constexpr (kind == tkMethod) {
    *static_cast<TRawMethod*>(out) = Read<G>(instance).Raw();
  } else if constexpr (kind == tkInterface) {
    *static_cast<IPtr<IInterface>*>(out) = Read<G>(instance);
  } else {
    *static_cast<V*>(out) = Read<G>(instance);
  }
}

template <auto S>
void SetThunk(TObject* instance, const void* in) {
  using V = typename Accessor<decltype(S)>::Value;
  constexpr TTypeKind kind = KindOf<V>();
  if constexpr (kind == tkFloat) {
    Write<S>(instance, V(*static_cast<const Extended*>(in)));
  } else if constexpr (tkOrdinals.Contains(kind)) {
    Write<S>(instance, FromOrdinal<V>(*static_cast<const Int64*>(in)));
  } else if constexpr (kind == tkString) {
    Write<S>(instance, *static_cast<const std::string*>(in));
  } else if constexpr (kind == tkClass) {
    using C = std::remove_cv_t<std::remove_pointer_t<V>>;
    TObject* value = *static_cast<TObject* const*>(in);
    if (value && !value->InheritsFrom(&C::StaticClass())) RaiseInvalidPropertyValue();
    Write<S>(instance, static_cast<V>(static_cast<C*>(value)));
  } else if constexpr (kind == tkMethod) {
    const TRawMethod& raw = *static_cast<const TRawMethod*>(in);
    V method = V::FromRaw(raw);
    if (raw && !method) RaiseInvalidPropertyValue();
    Write<S>(instance, method);
  } else if constexpr (kind == tkInterface) {
    const IPtr<IInterface>& value = *static_cast<const IPtr<IInterface>*>(in);
    V typed;
    if (value && !Supports(value, typed)) RaiseInterfaceNotSupported();
    Write<S>(instance, typed);
  } else {
    Write<S>(instance, *static_cast<const V*>(in));
  }
}

template <auto Fn>
bool StoredThunk(TObject* instance) {
  return bool(Read<Fn>(instance));
}

template <class M>
struct MethodTraits;
template <class C, class R, class... Args>
struct MethodTraits<R (C::*)(Args...)> {
  using Class = C;
  using Signature = R(Args...);
};

template <auto M>
TRawMethod BindThunk(TObject* instance) {
  using T = MethodTraits<decltype(M)>;
  return TMethodOf<typename T::Signature>(static_cast<typename T::Class*>(instance), M).Raw();
}

template <auto F>
TObject* FieldGetThunk(TObject* instance) {
  return Read<F>(instance);
}

void RaiseFieldClassMismatch(TObject* value, const TClassInfo& fieldClass);

template <auto F>
void FieldSetThunk(TObject* instance, TObject* value) {
  using V = typename Accessor<decltype(F)>::Value;
  using C = std::remove_pointer_t<V>;
  if (value && !value->InheritsFrom(&C::StaticClass())) RaiseFieldClassMismatch(value, C::StaticClass());
  Write<F>(instance, static_cast<C*>(value));
}

}  // namespace detail

template <class E>
constexpr TTypeInfo MakeSetType(const char* name) {
  TTypeInfo t;
  t.Kind = tkSet;
  t.Name = name;
  t.CompType = &detail::TypeInfoFor<E>;
  return t;
}

// The type information of a property type: rtl::TypeInfo<TAlign>().
template <class T>
const TTypeInfo* TypeInfo() {
  return detail::TypeInfoFor<T>();
}

// One published property: getter, optional setter (nullptr: read-only).
template <auto Getter, auto Setter = nullptr>
constexpr TPropInfo Prop(const char* name) {
  using G = detail::Accessor<decltype(Getter)>;
  using V = typename G::Value;
  TPropInfo p;
  p.Name = name;
  p.PropTypeFn = &detail::TypeInfoFor<V>;
  p.Kind = detail::KindOf<V>();
  p.DeclaringClass = &G::Class::StaticClass;
  p.Get = &detail::GetThunk<Getter>;
  if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
    static_assert(std::is_same_v<typename detail::Accessor<decltype(Setter)>::Value, V>,
                  "getter and setter must agree on the property's type");
    p.Set = &detail::SetThunk<Setter>;
  }
  return p;
}

// A published ordinal property with a default: a value equal to it is not
// written.
template <auto Getter, auto Setter = nullptr, class D>
constexpr TPropInfo Prop(const char* name, D defaultValue) {
  using V = typename detail::Accessor<decltype(Getter)>::Value;
  static_assert(tkOrdinals.Contains(detail::KindOf<V>()), "only ordinal properties have defaults");
  TPropInfo p = Prop<Getter, Setter>(name);
  p.HasDefault = true;
  p.Default = detail::ToOrdinal<V>(V(defaultValue));
  return p;
}

template <auto Fn>
constexpr TPropInfo TPropInfo::StoredIf() const {
  TPropInfo p = *this;
  p.StoredFn = &detail::StoredThunk<Fn>;
  return p;
}

// One published method: rtl::Method<&TForm1::btnTileClick>("btnTileClick").
template <auto M>
constexpr TMethodEntry Method(const char* name) {
  using T = detail::MethodTraits<decltype(M)>;
  return {name, &detail::BindThunk<M>, &T::Class::StaticClass};
}

// One published component field: rtl::Field<&TForm1::btnTile>("btnTile").
template <auto F>
constexpr TFieldEntry Field(const char* name) {
  using A = detail::Accessor<decltype(F)>;
  using V = typename A::Value;
  static_assert(A::IsField && std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>,
                "a published field is a data member pointing to a TObject descendant");
  return {name, &std::remove_pointer_t<V>::StaticClass, &detail::FieldGetThunk<F>, &detail::FieldSetThunk<F>,
          &A::Class::StaticClass};
}

// ------------------------------------------------------------ registering

// Checks the table (every entry belongs to cls or an ancestor, names are
// unique, types match their kinds) and sets it; raises EPropertyError.
void RegisterProperties(TClassInfo& cls, const TPropInfo* props, size_t count);
template <size_t N>
void RegisterProperties(TClassInfo& cls, const TPropInfo (&props)[N]) {
  RegisterProperties(cls, props, N);
}
void RegisterMethods(TClassInfo& cls, const TMethodEntry* methods, size_t count);
template <size_t N>
void RegisterMethods(TClassInfo& cls, const TMethodEntry (&methods)[N]) {
  RegisterMethods(cls, methods, N);
}
void RegisterFields(TClassInfo& cls, const TFieldEntry* fields, size_t count);
template <size_t N>
void RegisterFields(TClassInfo& cls, const TFieldEntry (&fields)[N]) {
  RegisterFields(cls, fields, N);
}

// ------------------------------------------------------ access by name
// Names compare without regard to case. The functions taking a name raise
// EPropertyError "Property <name> does not exist" when the class has no
// such property; every accessor raises EPropertyConvertError "Invalid
// property type: <type>" for a property of another kind, and writers raise
// EPropertyError "Property <name> is read-only" for a property without a
// setter.

const TPropInfo* GetPropInfo(const TClassInfo* cls, std::string_view name);
const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name);
// The properties of kinds in declaration order, ancestors' first; a
// property published again keeps its ancestor's place.
std::vector<const TPropInfo*> GetPropList(const TClassInfo* cls, TTypeKinds kinds = tkAny);
std::vector<const TPropInfo*> GetPropList(const TObject* instance, TTypeKinds kinds = tkAny);

bool IsPublishedProp(const TClassInfo* cls, std::string_view name);
bool IsPublishedProp(const TObject* instance, std::string_view name);
inline bool HasPublishedProp(const TObject* instance, std::string_view name) {
  return IsPublishedProp(instance, name);
}
TTypeKind PropType(const TObject* instance, std::string_view name);
inline bool PropIsType(const TObject* instance, std::string_view name, TTypeKind kind) {
  return PropType(instance, name) == kind;
}

// Ordinal kinds: integer, char, enumeration, set (low 64 bits), Int64.
// Writing an enumeration checks its range.
Int64 GetOrdProp(TObject* instance, const TPropInfo* prop);
Int64 GetOrdProp(TObject* instance, std::string_view name);
void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value);
void SetOrdProp(TObject* instance, std::string_view name, Int64 value);
inline Int64 GetInt64Prop(TObject* instance, const TPropInfo* prop) { return GetOrdProp(instance, prop); }
inline Int64 GetInt64Prop(TObject* instance, std::string_view name) { return GetOrdProp(instance, name); }
inline void SetInt64Prop(TObject* instance, const TPropInfo* prop, Int64 value) { SetOrdProp(instance, prop, value); }
inline void SetInt64Prop(TObject* instance, std::string_view name, Int64 value) { SetOrdProp(instance, name, value); }

// Enumerations by value name; raises EPropertyConvertError "Invalid
// property element: <value>" for a name the type does not have.
std::string GetEnumProp(TObject* instance, const TPropInfo* prop);
std::string GetEnumProp(TObject* instance, std::string_view name);
void SetEnumProp(TObject* instance, const TPropInfo* prop, std::string_view value);
void SetEnumProp(TObject* instance, std::string_view name, std::string_view value);

// Sets as text: "a,b" ("[a,b]" with brackets).
std::string GetSetProp(TObject* instance, const TPropInfo* prop, bool brackets = false);
std::string GetSetProp(TObject* instance, std::string_view name, bool brackets = false);
void SetSetProp(TObject* instance, const TPropInfo* prop, std::string_view value);
void SetSetProp(TObject* instance, std::string_view name, std::string_view value);

std::string GetStrProp(TObject* instance, const TPropInfo* prop);
std::string GetStrProp(TObject* instance, std::string_view name);
void SetStrProp(TObject* instance, const TPropInfo* prop, const std::string& value);
void SetStrProp(TObject* instance, std::string_view name, const std::string& value);

Extended GetFloatProp(TObject* instance, const TPropInfo* prop);
Extended GetFloatProp(TObject* instance, std::string_view name);
void SetFloatProp(TObject* instance, const TPropInfo* prop, Extended value);
void SetFloatProp(TObject* instance, std::string_view name, Extended value);

// With minClass, an object not of that class reads as nullptr. Writing an
// object not of the property's class raises EPropertyConvertError
// "Invalid property value".
TObject* GetObjectProp(TObject* instance, const TPropInfo* prop, TClass minClass = nullptr);
TObject* GetObjectProp(TObject* instance, std::string_view name, TClass minClass = nullptr);
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value);
void SetObjectProp(TObject* instance, std::string_view name, TObject* value);
TClass GetObjectPropClass(const TPropInfo* prop);

// Writing a method of another signature raises EPropertyConvertError
// "Invalid property value".
TRawMethod GetMethodProp(TObject* instance, const TPropInfo* prop);
TRawMethod GetMethodProp(TObject* instance, std::string_view name);
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TRawMethod& value);
void SetMethodProp(TObject* instance, std::string_view name, const TRawMethod& value);

// Writing an interface the property's type is not supported by raises
// EIntfCastError "Interface not supported".
IPtr<IInterface> GetInterfaceProp(TObject* instance, const TPropInfo* prop);
IPtr<IInterface> GetInterfaceProp(TObject* instance, std::string_view name);
void SetInterfaceProp(TObject* instance, const TPropInfo* prop, const IPtr<IInterface>& value);
void SetInterfaceProp(TObject* instance, std::string_view name, const IPtr<IInterface>& value);

// (Include platform/rtl/Variant.h to call these.)
Variant GetVariantProp(TObject* instance, const TPropInfo* prop);
Variant GetVariantProp(TObject* instance, std::string_view name);
void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value);
void SetVariantProp(TObject* instance, std::string_view name, const Variant& value);

bool IsStoredProp(TObject* instance, const TPropInfo* prop);
bool IsStoredProp(TObject* instance, std::string_view name);
// Whether the value equals what a reader starts from: an ordinal equal to
// its default, an empty string, zero, no object, no method, no interface,
// an empty variant. Ordinals without a default are never default.
bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop);

// ------------------------------------------------ methods and fields

const TMethodEntry* FindMethodEntry(const TClassInfo* cls, std::string_view name);
// The published method of that name bound to instance; empty when none.
TRawMethod MethodAddress(TObject* instance, std::string_view name);
// The name of a published method of method.Data's class; "" when none.
std::string MethodName(const TRawMethod& method);

const TFieldEntry* FindFieldEntry(const TClassInfo* cls, std::string_view name);
// The class of a published field of cls (or an ancestor) by class name, as
// a form reader finds the classes of its components; nullptr when none.
TClass GetFieldClass(const TClassInfo* cls, std::string_view className);
// Sets the published field of that name; false when there is none. Raises
// EInvalidCast when value is not of the field's class.
bool SetPublishedField(TObject* instance, std::string_view name, TObject* value);
TObject* GetPublishedField(TObject* instance, std::string_view name);

namespace detail {
// ASCII comparison without regard to case, as identifiers compare.
bool SameName(std::string_view a, std::string_view b) noexcept;
}  // namespace detail

}  // namespace rtl
