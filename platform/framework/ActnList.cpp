/*
 * Carries a user command between an action object and the controls and handlers that share it. A
 * property setter in the action first offers the new value to its links, which pass it to clients
 * still in step with the old value; then it stores the value and announces the change. Execution
 * runs the other way, from link to action, then through the action list, the application, the
 * action's own handler and the application's dispatch until one handles it. Links and actions
 * point at each other, as do actions and lists, and paired methods keep both sides in step.
 * Handlers may free objects midway, hence the object watches.
 */
#include "platform/framework/ActnList.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(gui::TBasicAction)
RTL_IMPLEMENT_CLASS(gui::TBasicActionLink)
RTL_IMPLEMENT_CLASS(gui::TContainedAction)
RTL_IMPLEMENT_CLASS(gui::TCustomAction)
RTL_IMPLEMENT_CLASS(gui::TAction)
RTL_IMPLEMENT_CLASS(gui::TCustomHintAction)
RTL_IMPLEMENT_CLASS(gui::THintAction)
RTL_IMPLEMENT_CLASS(gui::TCustomActionList)
RTL_IMPLEMENT_CLASS(gui::TActionList)
RTL_IMPLEMENT_CLASS(gui::TActionLink)
RTL_IMPLEMENT_CLASS(gui::TControlActionLink)
RTL_IMPLEMENT_CLASS(gui::TWinControlActionLink)

namespace gui {

namespace {
// Tells each link of the action in turn. A link's client may free links or
// the action itself: a freed link hears nothing, and the telling stops with
// the action (false then).
template <class F>
bool TellLinks(TBasicAction* a, F f) {
  const rtl::TObjectWatch alive(a);
  // The walk uses a copy of the client list, since a handler may register or unregister links and
  // so change FClients. A link added meanwhile is not told in this round.
  std::vector<std::pair<TBasicActionLink*, rtl::TObjectWatch>> links;
  for (TBasicActionLink* l : a->Clients()) links.emplace_back(l, rtl::TObjectWatch(l));
  for (auto& [l, there] : links) {
    // The action is checked before the link, because false tells a property setter to return at
    // once without touching the freed action's fields.
    if (!alive.Alive()) return false;
    if (there.Alive()) f(l);
  }
  return alive.Alive();
}
}  // namespace

// -------------------------------------------------------------- TBasicAction

void TBasicAction::Destruct() {
  // The links outlive the action: they just forget it.
  while (!FClients.empty()) FClients.back()->SetAction(nullptr);
  // FClients is empty by now: each SetAction(nullptr) unregisters its link, which is also what
  // ends the loop.
  inherited::Destruct();
}

bool TBasicAction::Execute() {
  // False means that no handler is set. TContainedAction::Execute relies on this to go on to the
  // application's dispatch.
  if (!FOnExecute) return false;
  FOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  FOnUpdate(this);
  return true;
}

void TBasicAction::SetOnExecute(const TNotifyEvent& Value) {
  if (FOnExecute == Value) return;
  // The links are told while FOnExecute still holds the old handler, because a control's link
  // replaces OnClick only if it equals the action's current OnExecute. Were the new one stored
  // first, the comparison would fail and the control would keep the old handler.
  for (TBasicActionLink* l : FClients) l->SetOnExecute(Value);
  FOnExecute = Value;
  Change();
}

void TBasicAction::Change() {
  const rtl::TObjectWatch alive(this);  // OnChange may free the action
  if (FOnChange) FOnChange(this);
  if (alive.Alive()) TellLinks(this, [](TBasicActionLink* l) { l->Change(); });
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  // A link is entered once however often it registers, so a change reaches it once.
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Value), FClients.end());
}

// ---------------------------------------------------------- TBasicActionLink

void TBasicActionLink::Destruct() {
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = nullptr;
  inherited::Destruct();
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  // Leaving the old action before joining the new one keeps FAction and the actions' client lists
  // in agreement. A null Value just detaches the link.
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = Value;
  if (Value) Value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!FAction) return false;
  // The action's OnExecute may free the control and this link with it, or
  // the action.
  TBasicAction* action = FAction;
  // The component is set on the action for the length of this call. The cleanup holds the action
  // and its watch by value, since the link itself may be gone when it runs, and it clears the
  // component only if the action survived.
  action->SetActionComponent(AComponent);
  rtl::TFinally executed([action, alive = rtl::TObjectWatch(action)] {
    if (alive.Alive()) action->SetActionComponent(nullptr);
  });
  return action->Execute();
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change() {
  if (FOnChange) FOnChange(FAction);
}

// ---------------------------------------------------------- TContainedAction

void TContainedAction::Destruct() {
  SetActionList(nullptr);
  inherited::Destruct();
}

void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (FActionList == Value) return;
  // FActionList is not written here: RemoveAction clears it and AddAction sets it, each together
  // with the list's own entry. Removal must come first, as AddAction does not detach the action
  // from another list.
  if (FActionList) FActionList->RemoveAction(this);
  if (Value) Value->AddAction(this);
}

Integer TContainedAction::Index() const {
  // Without a list the index is -1, and SetIndex does nothing.
  if (!FActionList) return -1;
  auto& a = FActionList->FActions;
  return Integer(std::find(a.begin(), a.end(), this) - a.begin());
}

void TContainedAction::SetIndex(Integer Value) {
  if (!FActionList) return;
  auto& a = FActionList->FActions;
  a.erase(std::find(a.begin(), a.end(), this));
  // The upper limit is the size after the removal. With A, B, C, giving A index 9 leaves two
  // entries, clamps to 2 and yields B, C, A; a negative index puts the action first.
  a.insert(a.begin() + std::clamp<long>(Value, 0, long(a.size())), this);
}

TComponent* TContainedAction::GetParentComponent() { return FActionList; }

void TContainedAction::SetParentComponent(TComponent* Value) {
  // A parent that is not an action list, null included, leaves the action where it is.
  if (auto* list = dynamic_cast<TCustomActionList*>(Value)) SetActionList(list);
}

// Each handler asked may free the action, which then counts as handled.
bool TContainedAction::Execute() {
  const rtl::TObjectWatch alive(this);
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  if (!alive.Alive() || (Application && Application->ExecuteAction(this))) return true;
  // The action's own OnExecute comes after the list and the application, so either can take over
  // the command. Having a handler counts as handled, so the dispatch below is reached only when
  // none is set.
  if (!alive.Alive() || inherited::Execute()) return true;
  return Application && Application->DispatchAction(true, this);
}

bool TContainedAction::Update() {
  const rtl::TObjectWatch alive(this);
  // The order is that of Execute, but with the update handlers; the flag given to DispatchAction
  // is false here and true there.
  if (FActionList && FActionList->UpdateAction(this)) return true;
  if (!alive.Alive() || (Application && Application->UpdateAction(this))) return true;
  if (!alive.Alive() || inherited::Update()) return true;
  return Application && Application->DispatchAction(false, this);
}

// ------------------------------------------------------------- TCustomAction

void TCustomAction::Assign(rtl::TPersistent* Source) {
  if (auto* a = dynamic_cast<TCustomAction*>(Source)) {
    // Copying through the setters lets this action's links and OnChange hear of each value that
    // differs. The list it belongs to and its Category are not copied.
    SetAutoCheck(a->FAutoCheck);
    SetCaption(a->FCaption);
    SetChecked(a->FChecked);
    SetEnabled(a->FEnabled);
    SetGroupIndex(a->FGroupIndex);
    SetHelpContext(a->FHelpContext);
    SetHint(a->FHint);
    SetImageIndex(a->FImageIndex);
    SetShortCut(a->FShortCut);
    SetVisible(a->FVisible);
    SetOnExecute(a->OnExecute());
    SetOnUpdate(a->OnUpdate());
    return;
  }
  inherited::Assign(Source);
}

bool TCustomAction::Execute() {
  const rtl::TObjectWatch alive(this);  // OnUpdate may free the action
  // OnUpdate runs first because it may change Enabled, which the next line tests.
  Update();
  if (!alive.Alive() || !FEnabled) return false;
  // In a group, a checked action stays checked when executed again, like a radio button: with
  // GroupIndex 1 and Checked true nothing toggles. With GroupIndex 0 each execution flips the
  // state.
  if (FAutoCheck && !(FChecked && FGroupIndex > 0)) SetChecked(!FChecked);
  return inherited::Execute();
}

namespace {
// The action's properties go to its clients through their action links;
// false when a client's handler freed the action meanwhile.
template <class F>
bool ForLinks(TBasicAction* a, F f) {
  return TellLinks(a, [&](TBasicActionLink* l) {
    if (auto* link = dynamic_cast<TActionLink*>(l)) f(link);
  });
}
}  // namespace

void TCustomAction::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  // The order matters in all these setters: links first, field second, Change last. A control's
  // link compares its client with the action's current value, so FCaption must still be the old
  // one here. Going from "Open" to "Load", a button showing "Open" follows, while one captioned
  // "Browse" keeps its text.
  if (!ForLinks(this, [&](TActionLink* l) { l->SetCaption(Value); })) return;
  FCaption = Value;
  Change();
}

void TCustomAction::SetChecked(bool Value) {
  if (FChecked == Value) return;
  if (!ForLinks(this, [&](TActionLink* l) { l->SetChecked(Value); })) return;
  // The new state is stored before the others are unchecked, so their handlers already see this
  // action as checked.
  FChecked = Value;
  // One checked action per group of the same list (whose clients' handlers
  // may free this one).
  const rtl::TObjectWatch alive(this);
  if (Value && FGroupIndex > 0 && ActionList()) {
    // The list and its count are read anew on each round, since a handler may move or remove
    // actions. The nested call passes false and so never starts a group walk of its own: checking
    // B in group 1 unchecks A, and the recursion ends there.
    for (Integer i = 0; alive.Alive() && ActionList() && i < ActionList()->ActionCount(); ++i) {
      auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
      if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
    }
  }
  // Change comes after the group walk, so listeners are told once the others have been unchecked.
  if (alive.Alive()) Change();
}

void TCustomAction::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  // A control that was disabled separately differs from an enabled action and is skipped when the
  // action is disabled. Both are then false, so the next enabling finds them equal and enables the
  // control too.
  if (!ForLinks(this, [&](TActionLink* l) { l->SetEnabled(Value); })) return;
  FEnabled = Value;
  Change();
}

void TCustomAction::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  if (!ForLinks(this, [&](TActionLink* l) { l->SetGroupIndex(Value); })) return;
  FGroupIndex = Value;
  Change();
}

void TCustomAction::SetHelpContext(Integer Value) {
  if (FHelpContext == Value) return;
  if (!ForLinks(this, [&](TActionLink* l) { l->SetHelpContext(Value); })) return;
  FHelpContext = Value;
  Change();
}

void TCustomAction::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  if (!ForLinks(this, [&](TActionLink* l) { l->SetHint(Value); })) return;
  FHint = Value;
  Change();
}

void TCustomAction::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  if (!ForLinks(this, [&](TActionLink* l) { l->SetImageIndex(Value); })) return;
  FImageIndex = Value;
  Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  if (!ForLinks(this, [&](TActionLink* l) { l->SetShortCut(Value); })) return;
  FShortCut = Value;
  Change();
}

void TCustomAction::SetVisible(bool Value) {
  if (FVisible == Value) return;
  if (!ForLinks(this, [&](TActionLink* l) { l->SetVisible(Value); })) return;
  FVisible = Value;
  Change();
}

// --------------------------------------------------------- TCustomActionList

void TCustomActionList::Destruct() {
  while (!FActions.empty()) FActions.back()->Free();
  // Each freed action takes itself off the list in its own Destruct, which is what ends the loop.
  // Actions on the list are freed whoever owns them.
  inherited::Destruct();
}

TContainedAction* TCustomActionList::Actions(Integer Index) const {
  // Valid indexes run from 0 to ActionCount() - 1; others, such as any index into an empty list,
  // throw.
  if (Index < 0 || Index >= ActionCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FActions[size_t(Index)];
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
  FImages = Value;
  // Asking for notice of the image list's end lets Notification clear FImages before the pointer
  // dangles.
  if (Value) Value->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  // Compared, not read: a component told of it above may have freed it.
  for (TContainedAction* a : FActions)
    if (a == AComponent) {
      // The removal erases from the vector being walked, so the loop must stop right after it. An
      // action is on the list at most once, so nothing is missed.
      RemoveAction(a);
      break;
    }
}

void TCustomActionList::AddAction(TContainedAction* Action) {
  if (std::find(FActions.begin(), FActions.end(), Action) != FActions.end()) return;
  FActions.push_back(Action);
  Action->FActionList = this;
  // The list asks to be told when the action goes, so that Notification can drop the entry.
  Action->FreeNotification(this);
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
  auto it = std::find(FActions.begin(), FActions.end(), Action);
  if (it == FActions.end()) return;
  FActions.erase(it);
  // The action is only detached, not freed; one that is not on this list is left untouched above.
  Action->FActionList = nullptr;
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  // Without a handler, or with one that leaves the flag alone, the result is false and the
  // action's search goes on to the application.
  bool handled = false;
  if (FOnExecute) FOnExecute(Action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (FOnUpdate) FOnUpdate(Action, handled);
  return handled;
}

void TCustomActionList::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) {
  // Actions owned by a component other than Root are passed over. Proc must not add or remove
  // actions, as the loop walks FActions itself.
  for (TContainedAction* a : FActions)
    if (a->Owner() == Root) Proc(a);
}

void TCustomActionList::SetChildOrder(TComponent* Component, Integer Order) {
  if (auto* a = dynamic_cast<TContainedAction*>(Component))
    if (a->ActionList() == this) a->SetIndex(Order);
}

// -------------------------------------------------------------- TActionLink

namespace {
// Null comes back for a missing action as well as for one of another kind, so one test covers
// both.
TCustomAction* CustomAction(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }
}  // namespace

// At this level a property is linked whenever the action is a TCustomAction and so has it. Control
// links narrow this by also comparing the client's value.
bool TActionLink::IsCaptionLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsCheckedLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsHelpContextLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsShortCutLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction(FAction) != nullptr; }

// --------------------------------------------------------- TControlActionLink

bool TControlActionLink::IsCaptionLinked() {
  auto* a = CustomAction(FAction);
  // The inherited test must come first: it proves that the action is a TCustomAction, so a is not
  // null when its caption is read. The same holds for the tests below.
  return inherited::IsCaptionLinked() && FClient && FClient->Caption() == a->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  auto* a = CustomAction(FAction);
  return inherited::IsEnabledLinked() && FClient && FClient->Enabled() == a->Enabled();
}
bool TControlActionLink::IsHelpContextLinked() {
  auto* a = CustomAction(FAction);
  return inherited::IsHelpContextLinked() && FClient && FClient->HelpContext() == a->HelpContext();
}
bool TControlActionLink::IsHintLinked() {
  auto* a = CustomAction(FAction);
  return inherited::IsHintLinked() && FClient && FClient->Hint() == a->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  auto* a = CustomAction(FAction);
  return inherited::IsVisibleLinked() && FClient && FClient->Visible() == a->Visible();
}
bool TControlActionLink::IsOnExecuteLinked() {
  // Handlers exist on every TBasicAction, so FAction is tested directly and no cast is needed.
  return inherited::IsOnExecuteLinked() && FAction && FClient && FClient->OnClick() == FAction->OnExecute();
}
void TControlActionLink::SetCaption(const std::string& Value) {
  // The test also guarantees a client. It runs before the action stores the new value, so it asks
  // whether the control still follows the old one.
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHelpContext(Integer Value) {
  if (IsHelpContextLinked()) FClient->SetHelpContext(Value);
}
void TControlActionLink::SetHint(const std::string& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked()) FClient->SetOnClick(Value);
}

// ------------------------------------------------------ TWinControlActionLink

void TWinControlActionLink::SetClient(TObject* Value) {
  inherited::SetClient(Value);
  // FWinClient is null when the client is not a TWinControl.
  FWinClient = dynamic_cast<TWinControl*>(Value);
}

// ------------------------------------------------------------- TControl part

bool TControl::ExecuteAction(TBasicAction* Action) {
  // False means that the action does not apply to this control, and nothing has been done. The
  // action itself decides this and then does the work on the target.
  if (!Action->HandlesTarget(this)) return false;
  Action->ExecuteTarget(this);
  return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
  if (!Action->HandlesTarget(this)) return false;
  Action->UpdateTarget(this);
  return true;
}

// ---------------------------------------------------------- unit start-up

namespace {

// Values set through this table go through the setters, so links hear of them just as when code
// sets them.
constexpr rtl::TPropInfo kCustomActionProps[] = {
    rtl::Prop<&TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck>("AutoCheck", false),
    rtl::Prop<&TCustomAction::Caption, &TCustomAction::SetCaption>("Caption"),
    rtl::Prop<&TContainedAction::Category, &TContainedAction::SetCategory>("Category"),
    rtl::Prop<&TCustomAction::Checked, &TCustomAction::SetChecked>("Checked", false),
    rtl::Prop<&TCustomAction::Enabled, &TCustomAction::SetEnabled>("Enabled", true),
    rtl::Prop<&TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex>("GroupIndex", 0),
    rtl::Prop<&TCustomAction::HelpContext, &TCustomAction::SetHelpContext>("HelpContext", 0),
    rtl::Prop<&TCustomAction::Hint, &TCustomAction::SetHint>("Hint"),
    rtl::Prop<&TCustomAction::ImageIndex, &TCustomAction::SetImageIndex>("ImageIndex", -1),
    rtl::Prop<&TCustomAction::ShortCut, &TCustomAction::SetShortCut>("ShortCut", 0),
    rtl::Prop<&TCustomAction::Visible, &TCustomAction::SetVisible>("Visible", true),
    rtl::Prop<&TBasicAction::OnExecute, &TBasicAction::SetOnExecute>("OnExecute"),
    rtl::Prop<&TBasicAction::OnUpdate, &TBasicAction::SetOnUpdate>("OnUpdate"),
};

constexpr rtl::TPropInfo kActionListProps[] = {
    rtl::Prop<&TCustomActionList::Images, &TCustomActionList::SetImages>("Images"),
    rtl::Prop<&TCustomActionList::OnExecute, &TCustomActionList::SetOnExecute>("OnExecute"),
    rtl::Prop<&TCustomActionList::OnUpdate, &TCustomActionList::SetOnUpdate>("OnUpdate"),
};

}  // namespace

void InitializeActnList() {
  // The tables are tied to TAction and TActionList, though the accessors they list belong to the
  // base classes. THintAction is registered as a class but is given no table here.
  rtl::RegisterProperties(TAction::StaticClass(), kCustomActionProps);
  rtl::RegisterProperties(TActionList::StaticClass(), kActionListProps);
  rtl::RegisterClasses({&TAction::StaticClass(), &TActionList::StaticClass(), &THintAction::StaticClass()});
}

}  // namespace gui
