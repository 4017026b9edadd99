// The small base classes and registries the component suite stands on: a
// persistent object that knows its owner, the base of the suite's
// non-visual components, a registry of classes with descriptions, a list of
// class pairs kept in inheritance order, weak links that tell a handler
// whether its object was destroyed meanwhile, a free-notification relay
// and references that forget what is freed, and a few text and geometry
// routines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Interfaces.h"
#include "platform/win/kernel/WinTypes.h"

namespace rtl {
class TList;
}

namespace editors {

// A value worked out in 64 bits from a caller's coordinates or sizes (any
// int each), held within int: saturates rather than wraps.
inline rtl::Integer cxHeldInInt(int64_t V) { return rtl::Integer(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }

// A persistent object that reports the owner it was made with (and does
// not free it), none once a program has freed that owner.
class TcxInterfacedPersistent : public rtl::TInterfacedPersistent {
  RTL_DECLARE_CLASS(TcxInterfacedPersistent, rtl::TInterfacedPersistent)
 public:
  explicit TcxInterfacedPersistent(rtl::TPersistent* AOwner) : FOwner(AOwner), FOwnerAlive(AOwner) {}

 protected:
  rtl::TPersistent* GetOwner() override { return FOwnerAlive.Alive() ? FOwner : nullptr; }

 private:
  rtl::TPersistent* FOwner;
  rtl::TObjectWatch FOwnerAlive;
};

// Any persistent's owner, through its owner query.
rtl::TPersistent* GetPersistentOwner(rtl::TPersistent* APersistent);

// The base of the suite's non-visual components. Its three fake links tell
// design tools which components it uses; at run time they stay nil.
class TcxComponent : public rtl::TComponent {
  RTL_DECLARE_CLASS(TcxComponent, rtl::TComponent)
 public:
  explicit TcxComponent(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  void BeforeDestruction() override;

  rtl::TComponent* FakeComponentLink1 = nullptr;
  rtl::TComponent* FakeComponentLink2 = nullptr;
  rtl::TComponent* FakeComponentLink3 = nullptr;

 protected:
  void Destruct() override;
  void Loaded() override;
  virtual void CollectFakeLinks(rtl::TList* AList);

 private:
  static constexpr int FakeLinkCount = 3;
  void RefreshFakeLinks();
};

// Classes with descriptions ("name" or "name|more"; only the name counts
// for showing and sorting). The editors keep their edit-properties classes
// in one.
class TcxRegisteredClasses : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxRegisteredClasses, rtl::TObject)
 public:
  explicit TcxRegisteredClasses(bool ARegisterClasses = false) : FRegisterClasses(ARegisterClasses) {}

  void Register(rtl::TClass AClass, const std::string& ADescription);
  void Unregister(rtl::TClass AClass);
  void Clear() { FItems.clear(); }
  rtl::Integer IndexOfClass(rtl::TClass AClass) const;
  // The description's name part (before the first "|").
  std::string GetDescription(rtl::Integer Index) const;

  rtl::Integer Count() const { return rtl::Integer(FItems.size()); }
  rtl::TClass Items(rtl::Integer Index) const { return FItems.at(size_t(Index)).Class; }
  const std::string& Descriptions(rtl::Integer Index) const { return FItems.at(size_t(Index)).Description; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);

 protected:
  // Compares two items by the name parts of their descriptions, without
  // regard to case.
  virtual rtl::Integer CompareItems(rtl::Integer Index1, rtl::Integer Index2);
  virtual void Sort();

 private:
  struct TItem {
    std::string Description;
    rtl::TClass Class;
  };
  std::vector<TItem> FItems;
  bool FRegisterClasses;
  bool FSorted = false;
};

std::string GetDescriptionText(const std::string& ADescription);

class TcxRegisteredClassListItemData : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxRegisteredClassListItemData, rtl::TObject)
 public:
  rtl::TClass SourceClass = nullptr;
  rtl::TClass MappedClass = nullptr;
};

// Pairs of classes kept so that a class always stands after its ancestors:
// a lookup scanning from the end meets the most specific registration
// first.
class TcxRegisteredClassList : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxRegisteredClassList, rtl::TObject)
 public:
  TcxRegisteredClassList() = default;

  // Scanning from the end: true with the index of the first item whose
  // source class is AClass or one of its ancestors. Otherwise false, with
  // Index at the first item whose source class descends from AClass (-1
  // when none does).
  virtual bool Find(rtl::TClass AClass, rtl::Integer& Index);
  virtual void Register(rtl::TClass ASourceClass, rtl::TClass AMappedClass);
  virtual void Unregister(rtl::TClass ASourceClass, rtl::TClass AMappedClass);
  void Clear();

  rtl::Integer Count() const { return rtl::Integer(FItems.size()); }
  TcxRegisteredClassListItemData* Items(rtl::Integer Index) const { return FItems.at(size_t(Index)); }

 protected:
  void Destruct() override;

 private:
  std::vector<TcxRegisteredClassListItemData*> FItems;
};

// A weak link to an object: LinkedObject turns nil when the object is
// destroyed (its destructor calls ClearObjectLinks).
class TcxObjectLink : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxObjectLink, rtl::TObject)
 public:
  rtl::TObject* LinkedObject = nullptr;
};

// A handler that may destroy its own object links it first, tests the
// link's LinkedObject afterwards and releases the link. (Code that only
// asks whether an object outlived a call takes an rtl::TObjectWatch.)
TcxObjectLink* CreateObjectLink(rtl::TObject* AObject);
void ReleaseObjectLink(TcxObjectLink* ALink);
void ClearObjectLinks(rtl::TObject* AObject);

// Tells its owner, through OnComponentFreed, when a component it listens
// to is freed.
class TcxFreeNotificator : public rtl::TComponent {
  RTL_DECLARE_CLASS(TcxFreeNotificator, rtl::TComponent)
 public:
  explicit TcxFreeNotificator(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  void AddSender(rtl::TComponent* AComponent);
  void RemoveSender(rtl::TComponent* AComponent);
  rtl::TMethod<rtl::TComponent*> OnComponentFreed;

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
};

// Points a component's reference Field at Value, and has Owner told when
// Value is freed (Owner's Notification then clears Field) instead of the
// one held before. One link serves every field of Owner that holds the
// same component: the old one's link goes only when none of StillHeld
// (Owner's other such fields) holds it.
template <class T, class... Held>
void ReplaceFreeNotified(rtl::TComponent* Owner, T*& Field, T* Value, const Held*... StillHeld) {
  if (Value == Field) return;
  T* old = Field;
  Field = Value;
  if (old && ((static_cast<const rtl::TComponent*>(old) != static_cast<const rtl::TComponent*>(StillHeld)) && ...))
    old->RemoveFreeNotification(Owner);
  if (Value) Value->FreeNotification(Owner);
}

// Assigns a just-loaded resource string to Dest. Every message text of the
// suite goes through here, so a localizer has one place to step in.
void SetLocalizedResString(const std::string& S, std::string& Dest);

// The resource string S as SetLocalizedResString leaves it.
std::string cxGetResourceString(const std::string& S);

// The byte length of the first character of S in the system code page.
rtl::Integer GetCharByteLength(const std::string& S);
// S cut to its first Count characters, a double-byte character counting
// as one and never split.
std::string CopyCharacters(const std::string& S, rtl::Integer Count);
// The system locale is a far-east (double-byte) one.
bool IsFarEastLocale();

void MakePoint(rtl::Integer X, rtl::Integer Y, win::POINT& P);

// The floor of (A + B) / 2: a midpoint that rounds down for negative sums
// too.
rtl::Integer HalfSumFloor(rtl::Integer A, rtl::Integer B);

void InitializecxClasses();

}  // namespace editors
