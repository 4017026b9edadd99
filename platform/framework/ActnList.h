// Actions: a command with its caption, state and handler, linked to the
// controls that carry it out (through action links), gathered in action
// lists; and the hint action the application sends when its hint changes.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/Controls.h"

namespace gui {

// The classes below hold and pass these by pointer, so a forward declaration is enough.
// TCustomImageList is not defined by this header, and code that calls into it needs its full
// definition as well.
class TBasicActionLink;
class TCustomActionList;
class TCustomImageList;

using TShortCut = Word;
using TImageIndex = Integer;

// Root of the actions. The links registered with it are kept as plain pointers in FClients, so a
// link has to be unregistered before it is destroyed, or the action is left with a dangling entry.
class TBasicAction : public TComponent {
  RTL_DECLARE_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

  // Runs OnExecute; without one, offers the action to the application and
  // the active form's controls. True when somebody carried it out.
  virtual bool Execute();
  // Runs OnUpdate (or offers the action as Execute does).
  virtual bool Update();
  // The base refuses every target, and the two methods after it do nothing. A derived action that
  // works on a target by itself overrides HandlesTarget to accept it, together with ExecuteTarget
  // and UpdateTarget to act on it.
  virtual bool HandlesTarget(TObject* Target) { (void)Target; return false; }
  virtual void ExecuteTarget(TObject* Target) { (void)Target; }
  virtual void UpdateTarget(TObject* Target) { (void)Target; }

  TComponent* ActionComponent() const { return FActionComponent; }
  // Stores the bare pointer. It neither takes ownership of the component nor calls Change.
  void SetActionComponent(TComponent* Value) { FActionComponent = Value; }
  TNotifyEvent OnExecute() const { return FOnExecute; }
  void SetOnExecute(const TNotifyEvent& Value);
  TNotifyEvent OnUpdate() const { return FOnUpdate; }
  // Only stores the handler: no Change is called, so the links do not hear that the update handler
  // was replaced.
  void SetOnUpdate(const TNotifyEvent& Value) { FOnUpdate = Value; }

  void RegisterChanges(TBasicActionLink* Value);
  void UnRegisterChanges(TBasicActionLink* Value);
  // Hands out the vector itself, not a copy. A loop over it must not register or unregister links
  // on the way, since either can invalidate its iterators.
  const std::vector<TBasicActionLink*>& Clients() const { return FClients; }

 protected:
  void Destruct() override;
  virtual void Change();

 private:
  TComponent* FActionComponent = nullptr;
  TNotifyEvent FOnExecute, FOnUpdate, FOnChange;
  std::vector<TBasicActionLink*> FClients;
};

// The generic half of a link: it knows its action but no client. FAction is null until SetAction
// binds one, so code that reads through it must allow for an unbound link.
class TBasicActionLink : public TObject {
  RTL_DECLARE_CLASS(TBasicActionLink, TObject)
 public:
  TBasicActionLink() = default;
  TBasicAction* Action() const { return FAction; }
  virtual void SetAction(TBasicAction* Value);
  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  // The base answers true while its SetOnExecute drops the handler, as there is no client here to
  // give it to. A link whose client has a handler of its own overrides both, as TControlActionLink
  // does.
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const TNotifyEvent& Value) { (void)Value; }
  // Called by the action when it changed.
  virtual void Change();

 protected:
  void Destruct() override;
  TBasicAction* FAction = nullptr;

 private:
  TNotifyEvent FOnChange;
};

// An action that can belong to an action list. The list doubles as its parent component: HasParent
// is true exactly while FActionList is set.
class TContainedAction : public TBasicAction {
  RTL_DECLARE_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  const std::string& Category() const { return FCategory; }
  // The category is plain text on the action, and changing it notifies neither the list nor the
  // links.
  void SetCategory(const std::string& Value) { FCategory = Value; }
  Integer Index() const;
  void SetIndex(Integer Value);

  bool Execute() override;
  bool Update() override;
  bool HasParent() override { return FActionList != nullptr; }
  TComponent* GetParentComponent() override;
  void SetParentComponent(TComponent* Value) override;

 protected:
  void Destruct() override;

 private:
  // Friendship runs both ways between action and list, because membership is recorded twice: in
  // FActionList here and in the list's FActions. Code that changes one side has to change the
  // other in the same step.
  friend class TCustomActionList;
  TCustomActionList* FActionList = nullptr;
  std::string FCategory;
};

class TCustomAction : public TContainedAction {
  RTL_DECLARE_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;
  bool Execute() override;

  bool AutoCheck() const { return FAutoCheck; }
  // Stores the flag without calling Change, so linked clients are not told; SetDisableIfNoHandler
  // works the same way.
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

 private:
  std::string FCaption, FHint;
  // A new action starts enabled, visible and unchecked, with DisableIfNoHandler on. A subclass
  // that wants another default sets it in its constructor, as TCustomHintAction does.
  bool FAutoCheck = false, FChecked = false, FDisableIfNoHandler = true, FEnabled = true, FVisible = true;
  Integer FGroupIndex = 0, FHelpContext = 0;
  // Starts at -1 rather than 0, because 0 is a usable index, that of the first image.
  TImageIndex FImageIndex = -1;
  TShortCut FShortCut = 0;
};

class TAction : public TCustomAction {
  RTL_DECLARE_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// The action the application sends when its hint changes; a status bar
// with AutoHint shows Hint.
class TCustomHintAction : public TCustomAction {
  RTL_DECLARE_CLASS(TCustomHintAction, TCustomAction)
 public:
  // Turns off the default that TCustomAction sets to true, so that a missing OnExecute handler
  // does not count against a hint action.
  explicit TCustomHintAction(TComponent* AOwner) : TCustomAction(AOwner) { SetDisableIfNoHandler(false); }
};
class THintAction : public TCustomHintAction {
  RTL_DECLARE_CLASS(THintAction, TCustomHintAction)
 public:
  explicit THintAction(TComponent* AOwner) : TCustomHintAction(AOwner) {}
};

using TActionEvent = rtl::TMethod<TBasicAction*, bool&>;

// Keeps its actions in FActions, whose order gives the positions that Actions takes as Index. The
// list's own OnExecute and OnUpdate receive the action and a bool by reference, through which a
// handler reports whether it took the action.
class TCustomActionList : public TComponent {
  RTL_DECLARE_CLASS(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
  Integer ActionCount() const { return Integer(FActions.size()); }
  TContainedAction* Actions(Integer Index) const;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TActionEvent OnExecute() const { return FOnExecute; }
  void SetOnExecute(const TActionEvent& Value) { FOnExecute = Value; }
  TActionEvent OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(const TActionEvent& Value) { FOnUpdate = Value; }

  // The list's own handlers for its actions; true when one took it.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  void AddAction(TContainedAction* Action);
  void RemoveAction(TContainedAction* Action);
  void GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Component, Integer Order) override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

 protected:
  void Destruct() override;

 private:
  friend class TContainedAction;
  std::vector<TContainedAction*> FActions;
  // A plain pointer to a separate component, null while no image list is set.
  TCustomImageList* FImages = nullptr;
  TActionEvent FOnExecute, FOnUpdate;
};

class TActionList : public TCustomActionList {
  RTL_DECLARE_CLASS(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// The link between an action and the thing it drives: it copies the
// action's properties to its client while they agree with the action's.
class TActionLink : public TBasicActionLink {
  RTL_DECLARE_CLASS(TActionLink, TBasicActionLink)
 public:
  // Each of these queries pairs with a setter of the same property below. A derived link overrides
  // both for a property its client has: the query tells whether client and action still agree, the
  // setter passes a new value on.
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsGroupIndexLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();
  // The setters ignore their value here, so a link may leave out properties its client lacks.
  // AutoCheck is the one among them without a query of its own.
  virtual void SetAutoCheck(bool Value) { (void)Value; }
  virtual void SetCaption(const std::string& Value) { (void)Value; }
  virtual void SetChecked(bool Value) { (void)Value; }
  virtual void SetEnabled(bool Value) { (void)Value; }
  virtual void SetGroupIndex(Integer Value) { (void)Value; }
  virtual void SetHelpContext(Integer Value) { (void)Value; }
  virtual void SetHint(const std::string& Value) { (void)Value; }
  virtual void SetImageIndex(Integer Value) { (void)Value; }
  virtual void SetShortCut(TShortCut Value) { (void)Value; }
  virtual void SetVisible(bool Value) { (void)Value; }
};

// Ties an action to a control. It overrides the queries and setters for caption, enabled state,
// help context, hint, visibility and handler; the checked state, group index, image index and
// shortcut keep the behaviour of TActionLink.
class TControlActionLink : public TActionLink {
  RTL_DECLARE_CLASS(TControlActionLink, TActionLink)
 public:
  TControl* Client() const { return FClient; }
  // An object that is not a TControl turns into a null FClient through the dynamic_cast instead of
  // a wrong pointer, so FClient may be null even after a call with a live object.
  virtual void SetClient(TObject* Value) { FClient = dynamic_cast<TControl*>(Value); }
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetCaption(const std::string& Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(Integer Value) override;
  void SetHint(const std::string& Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

 protected:
  TControl* FClient = nullptr;
};

// The link of a windowed control, the base of the links of windowed
// controls of their own (a check box ties its Checked through one).
class TWinControlActionLink : public TControlActionLink {
  RTL_DECLARE_CLASS(TWinControlActionLink, TControlActionLink)
 public:
  // Hides the inherited Client, which is not virtual: through a TControlActionLink pointer the
  // call returns FClient, through this type FWinClient. The two have to name the same control, so
  // SetClient is overridden to deal with both.
  TWinControl* Client() const { return FWinClient; }
  void SetClient(TObject* Value) override;

 protected:
  TWinControl* FWinClient = nullptr;
};

void InitializeActnList();

}  // namespace gui
