#include "platform/rtl/Component.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/FilerFormat.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(rtl::TComponent)

namespace rtl {

namespace {

bool IsValidIdent(std::string_view s) {
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (s.empty() || !alpha(s[0])) return false;
  return std::all_of(s.begin() + 1, s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

template <class E>
void Put(Set<E>& set, E item, bool present) {
  if (present)
    set.Include(item);
  else
    set.Exclude(item);
}

[[noreturn]] void DuplicateName(const std::string& name) {
  throw EComponentError("A component named " + name + " already exists");
}

// A component may take a name only if the owner's published field of that
// name (if any) can hold it; checked before anything changes.
void CheckReference(TComponent* owner, TComponent* component, const std::string& name) {
  if (!owner || name.empty()) return;
  const TFieldEntry* field = FindFieldEntry(owner->ClassType(), name);
  if (field && !component->InheritsFrom(&field->FieldClass()))
    throw EComponentError("Component " + name + " of class " + component->ClassName() +
                          " does not fit the field of class " + field->FieldClass().ClassName());
}

constexpr TPropInfo kComponentProps[] = {
    Prop<&TComponent::Name, &TComponent::SetName>("Name").NotStored(),
    Prop<&TComponent::Tag, &TComponent::SetTag>("Tag", 0),
};

}  // namespace

void InitializeClasses() { RegisterProperties(TComponent::StaticClass(), kComponentProps); }

// ------------------------------------------------------------ life cycle

void TComponent::Construct() {
  inherited::Construct();
  FComponentStyle = {csInheritable};
  if (FCreateOwner) FCreateOwner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
  if (!FComponentState.Contains(csDestroying)) Destroying();
  inherited::BeforeDestruction();
}

namespace {
// The components whose Destruct is running on this thread: an owner freed
// by a handler during one of them takes it off its list without freeing it
// a second time. A chain of records on the stack: nothing for the thread's
// end to destroy, so components freed after it (the application's, at the
// process's exit) find it whole.
struct TInDestruct {
  const TComponent* Component;
  TInDestruct* Next;
};
thread_local TInDestruct* gInDestruct = nullptr;
bool InDestruct(const TComponent* C) {
  for (const TInDestruct* d = gInDestruct; d; d = d->Next)
    if (d->Component == C) return true;
  return false;
}
}  // namespace

void TComponent::Destruct() {
  TInDestruct record{this, gInDestruct};
  gInDestruct = &record;
  TFinally done([&record] {
    for (TInDestruct** d = &gInDestruct; *d; d = &(*d)->Next)
      if (*d == &record) {
        *d = record.Next;
        break;
      }
  });
  Destroying();
  // A component told of the end may raise. The object is deleted all the
  // same (Lifecycle::Destroy), so every link to it is undone first and the
  // first error goes on afterwards: no owner, sibling or owned component
  // keeps a pointer to freed memory.
  TEndSteps step;
  // Each one forgets us before it hears of it, so a handler may free it.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    other->RemoveNotification(this);
    step([&] { other->Notification(this, opRemove); });
  }
  // Each owned component leaves the list before it is freed.
  while (!FComponents.empty()) step([&] { DestroyComponents(); });
  if (FOwner) step([&] { FOwner->RemoveComponent(this); });
  // References still waiting for a root must not outlive what they set.
  if (FComponentState.Contains(csFixups)) detail::ForgetFixupsOf(this);
  inherited::Destruct();
  step.Finish();
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    // Siblings that asked to hear of it are told through RemoveComponent.
    // Freed even when a sibling told of its removal raises; one whose
    // Destruct is running already (a handler it called freed this owner)
    // is only taken off the list, and so is one a handler told of its
    // removal freed meanwhile (the component itself, or a sibling).
    const TObjectWatch alive(instance);
    TFinally free([instance, &alive] {
      if (alive.Alive() && !InDestruct(instance)) instance->Free();
    });
    if (instance->FComponentState.Contains(csFreeNotification) ||
        (FComponentState.Contains(csDesigning) && FComponentState.Contains(csInline)))
      RemoveComponent(instance);
    else
      Remove(instance);
  }
}

// ------------------------------------------------------------ ownership

TComponent* TComponent::Components(Integer Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[size_t(Index)];
}

Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : Integer(it - list.begin());
}

void TComponent::SetComponentIndex(Integer Value) {
  const Integer current = ComponentIndex();
  if (current < 0) return;
  auto& list = FOwner->FComponents;
  Value = std::clamp(Value, 0, Integer(list.size()) - 1);
  if (Value == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + Value, this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent) return;
  // A component whose end is under way takes no new owner: the owner would
  // list it after it is freed.
  if (InDestruct(AComponent)) return;
  // An owner among what the component owns would close a ring of owners,
  // in which freeing one frees it again.
  for (const TComponent* o = this; o; o = o->FOwner)
    if (o == AComponent) throw EComponentError("A component cannot be owned by itself or by a component it owns");
  AComponent->ValidateContainer(this);
  // One name once per owner, also for a named component that moves here.
  if (!AComponent->FName.empty()) {
    TComponent* same = FindComponent(AComponent->FName);
    if (same && same != AComponent) DuplicateName(AComponent->FName);
  }
  CheckReference(this, AComponent, AComponent->FName);
  // A component has one owner: moving it takes it from the old one, whose
  // handlers may free it or this owner, or move it elsewhere (that move
  // stands).
  if (AComponent->FOwner) {
    const TObjectWatch self(this), moved(AComponent);
    AComponent->FOwner->RemoveComponent(AComponent);
    if (!self.Alive() || !moved.Alive() || AComponent->FOwner) return;
  }
  ValidateRename(AComponent, "", AComponent->FName);
  Insert(AComponent);
  AComponent->SetReference(true);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  ValidateRename(AComponent, AComponent->FName, "");
  // Off the list even when a component told of it raises: one that is
  // being freed must not stay listed. A handler told of it may free this
  // owner, whose end took it off already, or free the component (its end
  // took it off) or move it to another owner, which lists it now.
  const TObjectWatch self(this), removed(AComponent);
  TFinally remove([&] {
    if (!self.Alive() || !removed.Alive() || AComponent->FOwner != this) return;
    AComponent->SetReference(false);
    Remove(AComponent);
  });
  Notification(AComponent, opRemove);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  if (AComponent->FOwner == this) AComponent->FOwner = nullptr;
}

void TComponent::ValidateContainer(TComponent* AComponent) { AComponent->ValidateInsert(this); }

void TComponent::ValidateInsert(TComponent*) {}

TPersistent* TComponent::GetOwner() { return FOwner; }

TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (detail::SameName(c->FName, AName)) return c;
  return nullptr;
}

// ------------------------------------------------------------ names

void TComponent::SetName(const std::string& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  CheckReference(FOwner, this, NewName);
  SetReference(false);
  ChangeName(NewName);
  SetReference(true);
}

void TComponent::ChangeName(const std::string& NewName) { FName = NewName; }

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
  if (AComponent && !detail::SameName(CurName, NewName) && AComponent->FOwner == this && FindComponent(NewName))
    DuplicateName(NewName);
}

void TComponent::SetReference(bool Enable) {
  if (!FOwner || FName.empty()) return;
  SetPublishedField(FOwner, FName, Enable ? this : nullptr);
}

std::string TComponent::GetNamePath() { return FName; }

// ------------------------------------------------------------ notifications

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // From the last to the first; a component may leave the list meanwhile,
  // and one told may free this owner (the walk ends there; an override
  // asks a watch of its own before it goes on). One told that a component
  // leaves may free that component: the rest heard of it as it left its
  // owner or those that asked to hear of its end, and must not be handed
  // the freed one again.
  const TObjectWatch self(this), told(AComponent);
  for (size_t i = FComponents.size(); i-- > 0;) {
    FComponents[i]->Notification(AComponent, Operation);
    if (!self.Alive() || (AComponent && !told.Alive())) return;
    if (i > FComponents.size()) i = FComponents.size();
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

// ------------------------------------------------------------ state

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::Updating() { FComponentState.Include(csUpdating); }

void TComponent::Updated() { FComponentState.Exclude(csUpdating); }

void TComponent::SetSubComponent(bool IsSubComponent) {
  Put(FComponentStyle, csSubComponent, IsSubComponent);
}

void TComponent::SetAncestor(bool Value) {
  Put(FComponentState, csAncestor, Value);
  for (TComponent* c : FComponents) c->SetAncestor(Value);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  Put(FComponentState, csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::SetInline(bool Value) {
  Put(FComponentState, csInline, Value);
}

void TComponent::SetDesignInstance(bool Value) {
  Put(FComponentState, csDesignInstance, Value);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

TComponent* TComponent::GetChildOwner() { return nullptr; }

TComponent* TComponent::GetChildParent() { return this; }

TComponent* TComponent::GetParentComponent() { return nullptr; }

bool TComponent::HasParent() { return false; }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, Integer) {}

// ------------------------------------------------------------ interfaces

HRESULT TComponent::QueryInterface(const TGUID& iid, void** obj) {
  if (GetInterfaces<IInterface>(this, iid, obj)) return S_OK;
  *obj = nullptr;
  return E_NOINTERFACE;
}

Integer TComponent::AddRef() { return -1; }

Integer TComponent::Release() { return -1; }

}  // namespace rtl
