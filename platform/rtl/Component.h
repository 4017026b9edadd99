// TComponent: a persistent object with an owner, a name and the components
// it owns. An owner frees its components when it is freed; components are
// told of each other's insertion and removal (Notification), and any two
// components can ask to be told when the other is freed (FreeNotification).
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Persistent.h"

namespace rtl {

enum TOperation : uint8_t { opInsert, opRemove };

enum TComponentStateItem : uint8_t {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = Set<TComponentStateItem>;

enum TComponentStyleItem : uint8_t { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = Set<TComponentStyleItem>;

class TComponent;
class TReader;
class TWriter;
using TComponentClass = const TClassInfo*;
using TGetChildProc = TMethod<TComponent*>;

// Components answer IInterface without counting references: their lifetime
// is their owner's business. Descendants add their own interfaces by
// overriding QueryInterface.
class TComponent : public TPersistent, public virtual IInterface {
  RTL_DECLARE_CLASS(TComponent, TPersistent)
 public:
  // The owner takes the component in Construct(), so its notifications
  // reach the most derived classes of both.
  explicit TComponent(TComponent* AOwner) : FCreateOwner(AOwner) {}

  TComponent* Owner() const noexcept { return FOwner; }
  Integer ComponentCount() const noexcept { return Integer(FComponents.size()); }
  // Raises EListError "List index out of bounds (<index>)".
  TComponent* Components(Integer Index) const;
  // The position in the owner's list; -1 without an owner.
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer Value);
  TComponentState ComponentState() const noexcept { return FComponentState; }
  TComponentStyle ComponentStyle() const noexcept { return FComponentStyle; }

  const std::string& Name() const noexcept { return FName; }
  // Raises EComponentError "'<name>' is not a valid component name" or
  // "A component named <name> already exists" (names compare without
  // regard to case among the owner's components).
  virtual void SetName(const std::string& NewName);
  NativeInt Tag() const noexcept { return FTag; }
  void SetTag(NativeInt Value) noexcept { FTag = Value; }

  // The component of that name among those this component owns.
  TComponent* FindComponent(std::string_view AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last first.
  void DestroyComponents();
  // Marks this component and everything it owns as being destroyed.
  void Destroying();

  // AComponent is told (Notification opRemove) when this component is
  // freed, and the other way round; components of one owner hear of each
  // other through the owner anyway.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // A sub-component is streamed as part of the component that holds it.
  void SetSubComponent(bool IsSubComponent);

  std::string GetNamePath() override;
  void BeforeDestruction() override;

  // Overridable operations. In C++ they are public where other classes of
  // the framework call them (the framework's protected reaches its unit).
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called once the component and its owned components are read.
  virtual void Loaded();
  // Reads the component's properties and children (Reader->ReadData); the
  // writer's counterpart writes them (Writer->WriteData).
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  virtual void Updating();
  virtual void Updated();
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  virtual TComponent* GetParentComponent();
  virtual bool HasParent();
  virtual void SetParentComponent(TComponent* Value);
  virtual void SetChildOrder(TComponent* Child, Integer Order);
  virtual void SetAncestor(bool Value);
  virtual void SetDesigning(bool Value, bool SetChildren = true);
  virtual void SetInline(bool Value);
  virtual void SetDesignInstance(bool Value);

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  Integer AddRef() override;
  Integer Release() override;

 protected:
  void Construct() override;
  void Destruct() override;
  TPersistent* GetOwner() override;
  virtual void ChangeName(const std::string& NewName);
  // Lets AComponent refuse to be inserted into this component.
  virtual void ValidateContainer(TComponent* AComponent);
  virtual void ValidateInsert(TComponent* AComponent);

  TComponentState FComponentState;
  TComponentStyle FComponentStyle;

 private:
  friend class TFiler;
  friend class TReader;
  friend class TWriter;

  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  // Points the owner's published field of our name at us (or clears it).
  void SetReference(bool Enable);

  TComponent* FCreateOwner;
  TComponent* FOwner = nullptr;
  std::string FName;
  NativeInt FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// The published properties of the runtime's own classes (Name, Tag); run
// by the runtime's unit start-up, and safe to run more than once.
void InitializeClasses();

}  // namespace rtl
