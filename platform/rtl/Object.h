// The root class and its class information, and the construction and
// destruction protocol every object of the libraries follows.
//
// The libraries' constructors and destructors call virtual operations and
// expect the most derived override, which C++ constructors and destructors
// never reach. So an object is made by rtl::Create<T>(args...):
//   1. the C++ constructor (members, and the part of the original constructor
//      that calls no overridable operation);
//   2. the protected virtual Construct(): the rest of the constructor's body;
//      an override calls inherited::Construct() first, so virtual calls made
//      there reach the most derived class;
//   3. the virtual AfterConstruction().
// It is freed by Free() (or FreeAndNil):
//   0. the virtual CheckFree(), which may refuse (it raises) and leaves the
//      object as it was, the watches on it too;
//   1. its watches end, and the virtual BeforeDestruction() runs;
//   2. the protected virtual Destruct(): the destructor's work that needs
//      derived overrides; an override does its own work first and calls
//      inherited::Destruct() last;
//   3. delete: C++ destructors release only their own members.
// Any handler or notification may free the object that fired it; code that
// goes on with an object after such a call takes a TObjectWatch on it first
// and asks the watch afterwards (see TObjectWatch below).
// If Construct() or AfterConstruction() throws, Destruct() runs and the
// object is deleted before the exception goes on, as a failed constructor
// destroys its half-made object.
// A handler run while the object is made may free it (its owner or its
// collection, freed there, frees what it holds): Free then destroys it as
// usual (BeforeDestruction, Destruct, its watches ended) but leaves its
// memory to Create, which skips what is left of the making, deletes it and
// raises EInvalidOperation instead of handing back a freed object.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/rtl/SysTypes.h"

namespace rtl {

class TObject;
class TObjectWatch;
class TComponent;
class TCollection;
class TCollectionItem;
struct TPropInfo;
struct TMethodEntry;
struct TFieldEntry;

// A window or framework message as the message handlers see it.
struct TMessage {
  Cardinal Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// Class information: one instance per class, reached through
// T::StaticClass() or obj->ClassType(). A class reference of the libraries
// (TGraphicClass, TComponentClass, ...) is a const TClassInfo*.
class TClassInfo {
 public:
  using TFactory = TObject* (*)(TComponent* owner);
  // Collection items are made with their collection instead.
  using TItemFactory = TObject* (*)(TCollection* collection);

  constexpr TClassInfo(const char* name, const TClassInfo* parent, TFactory factory,
                       TItemFactory itemFactory = nullptr) noexcept
      : FName(name), FParent(parent), FFactory(factory), FItemFactory(itemFactory) {}
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const char* ClassName() const noexcept { return FName; }
  const TClassInfo* ClassParent() const noexcept { return FParent; }
  bool InheritsFrom(const TClassInfo* other) const noexcept {
    for (const TClassInfo* c = this; c; c = c->FParent)
      if (c == other) return true;
    return false;
  }
  // Makes an instance through rtl::Create; nullptr for abstract classes.
  TFactory Factory() const noexcept { return FFactory; }
  TObject* NewInstance(TComponent* owner = nullptr) const;
  // Makes a collection item of this class in collection; nullptr for
  // classes that are not (concrete) collection items.
  TItemFactory ItemFactory() const noexcept { return FItemFactory; }

  // Published members, registered by the class's unit Initialize function:
  // properties in declaration order (the parent's come first, through the
  // parent's own table), and for forms the method and field tables that
  // streaming binds by name.
  const TPropInfo* Properties() const noexcept { return FProps; }
  size_t PropertyCount() const noexcept { return FPropCount; }
  void SetProperties(const TPropInfo* props, size_t count) noexcept {
    FProps = props;
    FPropCount = count;
  }
  const TMethodEntry* Methods() const noexcept { return FMethods; }
  size_t MethodCount() const noexcept { return FMethodCount; }
  void SetMethods(const TMethodEntry* methods, size_t count) noexcept {
    FMethods = methods;
    FMethodCount = count;
  }
  const TFieldEntry* Fields() const noexcept { return FFields; }
  size_t FieldCount() const noexcept { return FFieldCount; }
  void SetFields(const TFieldEntry* fields, size_t count) noexcept {
    FFields = fields;
    FFieldCount = count;
  }

 private:
  const char* FName;
  const TClassInfo* FParent;
  TFactory FFactory;
  TItemFactory FItemFactory;
  const TPropInfo* FProps = nullptr;
  size_t FPropCount = 0;
  const TMethodEntry* FMethods = nullptr;
  size_t FMethodCount = 0;
  const TFieldEntry* FFields = nullptr;
  size_t FFieldCount = 0;
};

using TClass = const TClassInfo*;

namespace detail {
struct Lifecycle;
void EndWatches(const TObject* obj) noexcept;
}

class TObject {
 public:
  using inherited = void;

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClassInfo& StaticClass() noexcept;
  virtual const TClassInfo* ClassType() const noexcept { return &StaticClass(); }
  std::string ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(const TClassInfo* cls) const noexcept { return ClassType()->InheritsFrom(cls); }
  // The framework's "is": obj->Is<TFoo>().
  template <class T>
  bool Is() const noexcept {
    return InheritsFrom(&T::StaticClass());
  }

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Frees the object (see the protocol above). Use FreeAndNil or
  // rtl::FreeObj for pointers that may be null.
  void Free();

  // Message dispatch: classes that handle messages override Dispatch with a
  // switch over Message.Msg and pass what they do not handle to
  // inherited::Dispatch; TObject's ends in DefaultHandler.
  virtual void Dispatch(TMessage& message) { DefaultHandler(message); }
  virtual void DefaultHandler(TMessage& message) { (void)message; }

 protected:
  virtual ~TObject() = default;
  virtual void Construct() {}
  virtual void Destruct() {}
  // Raises when the object may not be freed now (an interfaced object still
  // referenced). Free asks it before anything of the freeing begins, so a
  // refused Free leaves the object whole and still watched.
  virtual void CheckFree() {}

 private:
  friend struct detail::Lifecycle;
  friend class TObjectWatch;
  friend void detail::EndWatches(const TObject*) noexcept;
  // Tells the watches on this object that it is gone; nothing to do, and
  // one load, while nobody watches it.
  void EndWatches() const noexcept {
    if (FWatches.load(std::memory_order_acquire)) detail::EndWatches(this);
  }
  // The watches taken on this object and not yet ended (see TObjectWatch).
  mutable std::atomic<TObjectWatch*> FWatches{nullptr};
  // Set once Free has begun: a handler its freeing runs may free it again
  // (its owner, freed meanwhile, frees what it owns), and that second Free
  // must leave it to the first.
  bool FFreeing = false;
  // Set by Create while Construct and AfterConstruction run.
  bool FMaking = false;
  // Set when Free destroyed it while it was made: Create deletes it.
  bool FFreedWhileMade = false;
};

// Tells whether an object still exists after a call that may have freed it:
//
//   const rtl::TObjectWatch alive(this);
//   if (FOnClick) FOnClick(this);
//   if (!alive.Alive()) return;  // the handler freed us: touch nothing more
//
// Free ends every watch taken before it began; a watch taken while the
// object is being destroyed ends when its memory goes. A watch of nil is
// never alive. Watches cost nothing to objects nobody watches, and may be
// taken, asked and freed on any thread: the imaging library's workers free
// objects too.
class TObjectWatch {
 public:
  TObjectWatch() noexcept = default;
  explicit TObjectWatch(const TObject* Object) noexcept { Watch(Object); }
  TObjectWatch(const TObjectWatch& Other) noexcept { Watch(Other.FObject.load(std::memory_order_acquire)); }
  TObjectWatch& operator=(const TObjectWatch& Other) noexcept {
    if (this != &Other) {
      Unwatch();
      Watch(Other.FObject.load(std::memory_order_acquire));
    }
    return *this;
  }
  ~TObjectWatch() { Unwatch(); }

  bool Alive() const noexcept { return FObject.load(std::memory_order_acquire) != nullptr; }

 private:
  friend void detail::EndWatches(const TObject*) noexcept;
  void Watch(const TObject* Object) noexcept;
  void Unwatch() noexcept;

  std::atomic<const TObject*> FObject{nullptr};
  // The object's other watches: a list its Free walks.
  TObjectWatch* FPrev = nullptr;
  TObjectWatch* FNext = nullptr;
};

namespace detail {
struct Lifecycle {
  static void Construct(TObject* obj) {
    obj->FMaking = true;
    obj->Construct();
  }
  static void AfterConstruction(TObject* obj) {
    if (!obj->FFreedWhileMade) obj->AfterConstruction();
  }
  // The making returned: an object freed meanwhile is deleted now.
  static void Made(TObject* obj) {
    obj->FMaking = false;
    if (obj->FFreedWhileMade) DeleteAndRaise(obj);
  }
  [[noreturn]] static void DeleteAndRaise(TObject* obj);
  // The making raised: the object is destroyed, unless it was already.
  static void Unmade(TObject* obj) {
    obj->FMaking = false;
    if (obj->FFreedWhileMade) Delete(obj);
    else Destroy(obj);
  }
  // The object is deleted even when Destruct() throws (a file stream whose
  // last buffered write fails, say): the error goes on, the memory does not
  // leak.
  static void Destroy(TObject* obj) {
    try {
      obj->Destruct();
    } catch (...) {
      Delete(obj);
      throw;
    }
    Delete(obj);
  }
  // Ends the watches taken while it was being destroyed, and deletes it;
  // while it is made, Create does that when the making returns.
  static void Delete(TObject* obj) noexcept {
    obj->EndWatches();
    if (obj->FMaking) obj->FFreedWhileMade = true;
    else delete obj;
  }
};
}  // namespace detail

template <class T, class... Args>
T* Create(Args&&... args) {
  static_assert(std::is_base_of_v<TObject, T>, "rtl::Create makes TObject descendants");
  T* obj = new T(std::forward<Args>(args)...);
  TObject* base = obj;
  try {
    detail::Lifecycle::Construct(base);
    detail::Lifecycle::AfterConstruction(base);
  } catch (...) {
    detail::Lifecycle::Unmade(base);
    throw;
  }
  detail::Lifecycle::Made(base);
  return obj;
}

// Frees an object that may be null.
inline void FreeObj(TObject* obj) {
  if (obj) obj->Free();
}

// Sets the pointer to null first, then frees what it pointed to.
template <class T>
void FreeAndNil(T*& obj) {
  T* tmp = obj;
  obj = nullptr;
  if (tmp) static_cast<TObject*>(tmp)->Free();
}

// The factory a class's information gets: components are made with their
// owner, other classes with no arguments; abstract classes have none.
template <class T>
constexpr TClassInfo::TFactory DefaultFactory() noexcept {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<T, TComponent*>) {
    return [](TComponent* owner) -> TObject* { return Create<T>(owner); };
  } else if constexpr (std::is_default_constructible_v<T>) {
    return [](TComponent*) -> TObject* { return Create<T>(); };
  } else {
    return nullptr;
  }
}

// Collection items (constructible from their collection) get an item
// factory; other classes none.
template <class T>
constexpr TClassInfo::TItemFactory DefaultItemFactory() noexcept {
  if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TCollectionItem, T> &&
                std::is_constructible_v<T, TCollection*>) {
    return [](TCollection* collection) -> TObject* { return Create<T>(collection); };
  } else {
    return nullptr;
  }
}

}  // namespace rtl

// In the class body of every TObject descendant:
//   class TFoo : public TBar { RTL_DECLARE_CLASS(TFoo, TBar) ... };
// and once in its .cpp file:
//   RTL_IMPLEMENT_CLASS(TFoo)
#define RTL_DECLARE_CLASS(Name, Base)                               \
 public:                                                            \
  using inherited = Base;                                           \
  static ::rtl::TClassInfo& StaticClass() noexcept;                 \
  const ::rtl::TClassInfo* ClassType() const noexcept override {    \
    return &StaticClass();                                          \
  }                                                                 \
                                                                    \
 private:

// The class information of a class declared with RTL_DECLARE_CLASS. Use
// the qualified name outside its namespace: RTL_IMPLEMENT_CLASS(gui::TForm).
#define RTL_IMPLEMENT_CLASS(Name) RTL_IMPLEMENT_CLASS_NAMED(Name, #Name)

#define RTL_IMPLEMENT_CLASS_NAMED(Name, NameText)                                    \
  ::rtl::TClassInfo& Name::StaticClass() noexcept {                                  \
    static ::rtl::TClassInfo info(::rtl::detail::BareName(NameText),                 \
                                  &Name::inherited::StaticClass(),                   \
                                  ::rtl::DefaultFactory<Name>(),                     \
                                  ::rtl::DefaultItemFactory<Name>());                \
    return info;                                                                     \
  }

namespace rtl::detail {
// "gui::TForm" -> "TForm": class names never carry the namespace.
constexpr const char* BareName(const char* qualified) noexcept {
  const char* last = qualified;
  for (const char* p = qualified; *p; ++p)
    if (*p == ':') last = p + 1;
  return last;
}
}  // namespace rtl::detail
