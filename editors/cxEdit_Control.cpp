// The edit control: its value and modification flags, validation and
// posting, batched change events, the refresh from a view data of its
// properties' class, automatic sizing, repository items, streaming of its
// size, and what the properties ask of an editor.
#include <algorithm>

#include "editors/cxEdit.h"
#include "editors/foundation/cxEndSteps.h"
#include "editors/cxEditUtils.h"
#include "editors/cxVariants.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Beep.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"
#include "platform/framework/Menus.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Window.h"

namespace editors {

// Keeps one edit value in step with what the editor shows, its modification flags, the change
// events and the painted view. Typing in the inner edit raises the flags and OnChange.
// ValidateEdit later turns the shown text into the value, and PostEditValue hands that to the data
// binding or, in place, to OnPostEditValue. Changes of the own or a repository item's properties
// arrive at PropertiesChanged and end in RefreshAtCursor, which recalculates the view info,
// repaints and places the inner control. Handlers may free the editor on these paths, so methods
// watch it with TObjectWatch and stop once it is gone.
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditData)
RTL_IMPLEMENT_CLASS(editors::TcxEditDataBinding)
RTL_IMPLEMENT_CLASS(editors::TcxCustomEdit)

namespace {

const char* const kRepositoryItemNotAcceptable = "The repository item is not acceptable";

}  // namespace

// ----------------------------------------------------------------- edit data

void TcxCustomEditData::Construct() {
  inherited::Construct();
  // Made without an owner, so Destruct has to free it. With the edit added as a sender, its
  // freeing is reported to EditFreed.
  FNotificator = rtl::Create<TcxFreeNotificator>(nullptr);
  FNotificator->OnComponentFreed = rtl::TMethod<rtl::TComponent*>(this, &TcxCustomEditData::EditFreed);
  if (FEdit) {
    FNotificator->AddSender(FEdit);
    FEdit->EditDataCleared();
  }
}

void TcxCustomEditData::Destruct() {
  // The edit is told while this object is still whole, before the notificator and the base part
  // go.
  if (FEdit) FEdit->EditDataFreed(this);
  rtl::FreeAndNil(FNotificator);
  inherited::Destruct();
}

// -------------------------------------------------------------- data binding

void TcxEditDataBinding::Construct() {
  inherited::Construct();
  FProvider = CreateDefaultValuesProvider();
}

void TcxEditDataBinding::Destruct() {
  rtl::FreeAndNil(FProvider);
  inherited::Destruct();
}

TcxCustomEditDefaultValuesProvider* TcxEditDataBinding::CreateDefaultValuesProvider() {
  return rtl::Create<TcxCustomEditDefaultValuesProvider>(this);
}

void TcxEditDataBinding::Reapply() {
  TcxEditRepositoryItem* item = FEdit->RepositoryItem();
  // With no item the own properties announce the change themselves. An item's properties do it
  // inside an update batch closed with EndUpdate(false), and this editor is then refreshed by the
  // direct call at the end.
  if (!item) {
    FEdit->ActiveProperties()->Changed();
    return;
  }
  TcxCustomEditProperties* props = item->Properties();
  props->BeginUpdate();
  {
    // Closes the batch even when Changed raises; otherwise the item's properties would stay in
    // update.
    rtl::TFinally done([&] { props->EndUpdate(false); });
    props->Changed();
  }
  FEdit->PropertiesChanged(props);
}

void TcxEditDataBinding::GetDisplayValue(rtl::Variant& V) {
  std::string text;
  FEdit->GetDisplayText(text);
  V = rtl::Variant(text);
}

bool TcxEditDataBinding::IsModified() { return FEdit->ModifiedAfterEnter(); }

void TcxEditDataBinding::ReadStoredValue(rtl::Variant& V) { FEdit->GetEditValue(V); }

void TcxEditDataBinding::Reset() { FEdit->Reset(); }

void TcxEditDataBinding::SetDisplayText(const std::string& AText) { FEdit->SetDisplayValue(rtl::Variant(AText)); }

bool TcxEditDataBinding::CanPostEditValue() {
  // At run time the answer is no while the editor holds a change made since it was entered; at
  // design time that flag does not matter.
  return FEdit->ComponentState().Contains(rtl::csDesigning) || !FEdit->ModifiedAfterEnter();
}

void TcxEditDataBinding::UpdateDisplayValue() { FEdit->SynchronizeDisplayValue(); }

// ------------------------------------------------------------- construction

rtl::HRESULT TcxCustomEdit::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  // The observer interface is tried first; any other request falls through to the base class,
  // whose result is returned as it is.
  if (rtl::GetInterfaces<IcxEditRepositoryItemObserver>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxCustomEdit::Construct() {
  inherited::Construct();
  // Runs as Construct is left, even by an exception. The flag makes the first SetParent with a
  // real parent bring properties and display up to date, which is too early to do here.
  rtl::TFinally created([&] { FNeedsPropertiesSync = true; });
  Initialize();
  if (HandleAllocated()) RefreshAtCursor(false);
}

void TcxCustomEdit::Initialize() {
  FChangeEventsCatcher = {};
  // The properties come first: the view data below is made from them, and ActiveProperties returns
  // them as long as there is no repository item.
  FProperties = GetPropertiesClass()->Make(this);
  {
    // This view data lives only to compute the content parameters. They are kept, and
    // CreateViewData hands them to each view data of an in-place editor.
    TcxCustomEditViewData* data = FProperties->CreateViewData(Style(), FIsInplace);
    rtl::TFinally freed([&] { data->Free(); });
    data->InitEditContentParams(FContentParams);
  }
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csCaptureMouse, gui::csSetCaption});
  SetTabStop(true);
  CreateInnerEdit(FInnerEdit);
  if (FInnerEdit) {
    InitializeInnerEdit();
    SetFramedControl(FInnerEdit->GetControl());
  }
  // Every part of the editor may be painted as a copy.
  std::function<void(gui::TControl*)> replicatable = [&](gui::TControl* c) {
    // Descends through the child controls present at this moment, so it has to run after the inner
    // edit was created. Controls added later do not get the flag from here.
    c->SetControlStyle(c->ControlStyle() + gui::TControlStyle{gui::csReplicatable});
    if (auto* w = dynamic_cast<gui::TWinControl*>(c))
      for (rtl::Integer i = 0; i < w->ControlCount(); ++i) replicatable(w->Controls(i));
  };
  replicatable(this);
  FDataBinding = GetDataBindingClass()(this);
  // Automatic sizing starts on for a standalone editor and off in place, where ApplyAutoSize also
  // refuses to change it.
  FAutoSize = !FIsInplace;
  // -1 stands for no captured button; 0 would be the first one.
  FCapturedButton = -1;
  FEditValue = rtl::Null();
  BindOwnProperties(true);
  if (FIsInplace) {
    // An in-place editor asks for all keys and the arrows. Tab is added only for an editor without
    // an inner edit class.
    TcxWantedKeys keys = WantedKeys() + TcxWantedKeys{wkAllKeys, wkArrows};
    if (!HasInnerEditClass()) keys += TcxWantedKeys{wkTab};
    SetWantedKeys(keys);
  }
  // The timer has no owner and starts disabled; its interval is the system's double-click time.
  // Destruct frees it.
  FDblClickTimer = rtl::Create<TcxTimer>(nullptr);
  FDblClickTimer->SetEnabled(false);
  FDblClickTimer->SetInterval(rtl::Cardinal(GetDoubleClickInterval()));
  FDblClickTimer->SetOnTimer(rtl::TNotifyEvent(this, &TcxCustomEdit::DblClickTimerHandler));
  // Needs the data binding made above. An in-place editor leaves the provider of its properties
  // alone.
  if (!FIsInplace) FProperties->SetDefaultValuesProvider(FDataBinding->ProviderInterface());
  ViewInfo()->Edit = this;
}

void TcxCustomEdit::Destruct() {
  // What it frees may run handlers that raise: the rest of the end runs
  // all the same.
  TcxEndSteps end;
  end([this] { rtl::FreeAndNil(FDblClickTimer); });
  // The item may outlive the editor; left in its listener list, the editor would be called after
  // its end.
  if (FRepositoryItem) FRepositoryItem->RemoveListener(this);
  UnsubclassInnerEdit();
  // From here on every test of FInnerEdit fails, so handlers run by the steps below no longer
  // reach the inner edit through it.
  FInnerEdit = nullptr;
  if (FProperties) {
    // The handler is taken off first, so changes raised while the provider is removed or the
    // properties are freed no longer call back. The provider is detached before the data binding
    // that supplies it is freed.
    end([this] { BindOwnProperties(false); });
    if (!FIsInplace) end([this] { FProperties->SetDefaultValuesProvider(nullptr); });
  }
  end([this] { rtl::FreeAndNil(FDataBinding); });
  FSavedFlags.clear();
  end([this] { rtl::FreeAndNil(FProperties); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxCustomEdit::BindOwnProperties(bool ABind) {
  FProperties->OnPropertiesChanged =
      ABind ? rtl::TNotifyEvent(this, &TcxCustomEdit::OwnPropertiesChanged) : rtl::TNotifyEvent();
}

bool TcxCustomEdit::IsLoadingOrDestroying() {
  return ComponentState().Contains(rtl::csLoading) || ComponentState().Contains(rtl::csDestroying) ||
         IsDestroying();
}

TcxCustomEditProperties* TcxCustomEdit::ActiveProperties() {
  // An item's properties can serve several editors, so each call points their default values
  // provider at this editor's binding. The getter therefore has a side effect: the provider they
  // hold is that of the editor that asked last.
  if (!FRepositoryItem) return FProperties;
  TcxCustomEditProperties* props = FRepositoryItem->Properties();
  props->SetDefaultValuesProvider(FDataBinding->ProviderInterface());
  return props;
}

// -------------------------------------------------------------- inner edit

void TcxCustomEdit::CreateInnerEdit(IcxCustomInnerEdit*& AInnerEdit) {
  AInnerEdit = nullptr;
  if (!HasInnerEditClass()) return;
  rtl::TComponent* edit = MakeInnerEdit();
  if (!edit) return;
  // Remembered before the interfaces are queried, so Notification and GetChildren recognise the
  // component even if it answers neither of them.
  FInnerEditObject = edit;
  void* obj = nullptr;
  // The helper interface is preferred, and the object it returns serves as the inner edit. The
  // reference taken by QueryInterface is given back at once, so the pointer kept is not counted.
  if (edit->QueryInterface(IcxInnerEditHelper::IID, &obj) == rtl::S_OK && obj) {
    auto* helper = static_cast<IcxInnerEditHelper*>(obj);
    AInnerEdit = helper->GetHelper();
    helper->Release();
    return;
  }
  if (edit->QueryInterface(IcxCustomInnerEdit::IID, &obj) == rtl::S_OK && obj) {
    AInnerEdit = static_cast<IcxCustomInnerEdit*>(obj);
    AInnerEdit->Release();  // the editor owns the component
  }
}

void TcxCustomEdit::ForgetInnerEdit() {
  // All three references go together. Code that tests FInnerEdit, such as PropertiesChanged or
  // UpdateInnerControlBounds, then goes on without an inner control.
  FInnerEditObject = nullptr;
  FInnerEdit = nullptr;
  SetFramedControl(nullptr);
}

void TcxCustomEdit::InitializeInnerEdit() {
  FInnerEdit->SetEditor(this);
  FInnerEdit->SetOnChange(rtl::TNotifyEvent(this, &TcxCustomEdit::InnerEditChanged));
  FInnerEdit->GetControl()->SetParentShowHint(false);
}

void TcxCustomEdit::InnerEditChanged(rtl::TObject*) {
  // With the focus the change counts as the user's: it raises both flags and asks for a new
  // validation. Without it only the data binding is told. OnChange is fired in both cases.
  if (Focused()) SetModifiedAfterEnter(true);
  else FDataBinding->DataChanged();
  FireChange();
}

void TcxCustomEdit::UpdateInnerControlBounds() {
  if (!FInnerEdit) return;
  gui::TWinControl* control = FInnerEdit->GetControl();
  control->SetBoundsRect(ViewInfo()->ClientArea);
  // A copy, because AlignControls takes the rectangle by reference and may shrink it, while the
  // view info's client area has to stay as calculated.
  TRect r = ViewInfo()->ClientArea;
  AlignControls(nullptr, r);
}

void TcxCustomEdit::FocusInnerControl() {
  if (FInnerEdit) FInnerEdit->SafeSetFocus();
}

// --------------------------------------------------------------- properties

void TcxCustomEdit::PropertiesChanged(rtl::TObject*) {
  // Text accepted under the old properties may fail under the new ones, so the next ValidateEdit
  // has to check again.
  FValidated = false;
  if (!IsDestroying() && !ComponentState().Contains(rtl::csDestroying) && FInnerEdit)
    FInnerEdit->SetReadOnly(IsReadOnly());
  // An editor that has become read-only gives up the change begun since entry. Only that flag is
  // lowered; FModified keeps its value.
  if (FModifiedAfterEnter && IsReadOnly()) SetModifiedAfterEnter(false);
  // Transparency is only switched on here; opaque properties leave the editor's own setting as it
  // is.
  if (ActiveProperties()->Transparent()) SetTransparent(true);
  RefreshAtCursor(false);
}

void TcxCustomEdit::PropertiesChanged(TcxEditRepositoryItem* AItem) {
  // Nothing is lost by ignoring the item while loading, because Loaded calls PropertiesChanged
  // itself at the end.
  if (IsLoadingOrDestroying()) return;
  PropertiesChanged(AItem->Properties());
}

void TcxCustomEdit::SetTransparent(bool Value) {
  // An unchanged value returns early, which spares a full recalculation and repaint.
  if (FTransparent == Value) return;
  FTransparent = Value;
  const rtl::TObjectWatch self(this);
  RefreshAtCursor(false);
  if (self.Alive() && HandleAllocated()) Invalidate();
}

// Read-only follows from the properties, or from a binding whose provider has no data to edit.
bool TcxCustomEdit::IsReadOnly() { return ActiveProperties()->ReadOnly() || !FDataBinding->HasProviderData(); }

bool TcxCustomEdit::CanAcceptRepositoryItem(TcxEditRepositoryItem* AItem) {
  // The class of the properties the item holds, which the editor will cast
  // to, not what the item's class answers now.
  return !AItem || (AItem->Properties() && AItem->Properties()->PropertiesClass()->InheritsFrom(GetPropertiesClass()));
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* Value) {
  if (Value == FRepositoryItem) return;
  // Checked before anything is changed, so a refused item leaves the old one assigned with its
  // listener and free notification intact.
  if (!CanAcceptRepositoryItem(Value)) {
    std::string text;
    SetLocalizedResString(kRepositoryItemNotAcceptable, text);
    throw EcxEditError(text);
  }
  RepositoryItemAssigning();
  if (FRepositoryItem) {
    // The listener and the free notification are separate registrations; both must go, or the old
    // item would still reach an editor that no longer uses it.
    FRepositoryItem->RemoveListener(this);
    FRepositoryItem->RemoveFreeNotification(this);
  }
  FRepositoryItem = Value;
  if (Value) {
    Value->AddListener(this);
    Value->FreeNotification(this);
    // The own properties step back: they lose the provider here and their change handler below, so
    // later changes to them no longer refresh the editor.
    FProperties->SetDefaultValuesProvider(nullptr);
    PropertiesChanged(Value->Properties());
    BindOwnProperties(false);
  } else if (!IsLoadingOrDestroying()) {
    // FRepositoryItem is already null, so ActiveProperties returns the own properties again. They
    // get handler and provider back before the refresh that reads them. While loading this is
    // skipped, and Loaded binds them.
    BindOwnProperties(true);
    FProperties->SetDefaultValuesProvider(FDataBinding->ProviderInterface());
    PropertiesChanged(FProperties);
  }
  RepositoryItemAssigned();
}

void TcxCustomEdit::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // The inner edit freed by a program: the editor goes on without one.
  if (AComponent == FInnerEditObject) ForgetInnerEdit();
  // Going through the setter, instead of just clearing the pointer, gives the own properties their
  // handler and provider back and refreshes the view.
  if (AComponent == FRepositoryItem) SetRepositoryItem(nullptr);
}

// ------------------------------------------------------------------ value

void TcxCustomEdit::GetCurrentEditValue(rtl::Variant& AValue) {
  // Only text typed with the focus and not yet validated is newer than the stored value. If 5 is
  // stored and the user has typed 12, the text is asked while validation is pending; afterwards
  // the stored value answers again.
  if (Focused() && !FValidated && FModifiedAfterEnter)
    GetEditValueWhileFocused(AValue);
  else
    GetEditValue(AValue);
}

bool TcxCustomEdit::IsEditValueAssigned() { return !EditValue().IsNull(); }

void TcxCustomEdit::SetEditValue(const rtl::Variant& AValue) {
  // DoEditing holds this lock while OnEditing runs, so a value assigned by that handler is ignored
  // and cannot start the same question again.
  if (FEditValueLockCount > 0) return;
  const rtl::TObjectWatch self(this);
  // While the lock is held SetModifiedAndClick and Click fire nothing, so assigning a value is not
  // reported as a click.
  LockClick(true);
  rtl::TFinally unlock([&] {
    if (self.Alive()) LockClick(false);
  });
  if (FIsUserEditing && !DoEditing()) return;
  InternalSetEditValue(AValue);
}

void TcxCustomEdit::ChangeEditValue(const rtl::Variant& AValue) {
  // Differs from SetEditValue only in taking no click lock: a click raised while the value is
  // being applied goes through.
  if (FEditValueLockCount > 0) return;
  if (FIsUserEditing && !DoEditing()) return;
  InternalSetEditValue(AValue);
}

void TcxCustomEdit::InternalSetEditValue(const rtl::Variant& AValue) {
  if (FIsUserEditing && !DoEditing()) return;
  TcxCustomEditProperties* props = ActiveProperties();
  // Has to be worked out before FEditValue is overwritten. The types count as well, so the integer
  // 5 and the string "5" are different values. For properties that do not compare values the
  // result is false, and FireChange then sends OnEditValueChanged.
  const bool changed =
      props->ComparesEditValues() && (AValue.VarType() != FEditValue.VarType() || !VariantsEqual(AValue, FEditValue));
  FEditValue = AValue;
  // Showing the value may fire the change events, whose handlers may free
  // the editor.
  const rtl::TObjectWatch self(this);
  SynchronizeDisplayValue();
  if (!self.Alive()) return;
  // A value set while the user is editing marks the editor modified. One set by the program is a
  // fresh starting point and clears both flags.
  if (FIsUserEditing)
    SetModifiedAfterEnter(true);
  else
    SetModified(false);
  if (changed) FireValueChangeEvents(props);
}

// OnEditValueChanged, then OnChange unless the family fires it apart.
void TcxCustomEdit::FireValueChangeEvents(TcxCustomEditProperties* AProperties) {
  const rtl::TObjectWatch self(this);
  FireEditValueChanged();
  if (self.Alive() && !AProperties->IsChangeEventSeparate()) FireChange();
}

void TcxCustomEdit::ApplyValidatedDisplayValue(const rtl::Variant& AValue) {
  const rtl::TObjectWatch self(this);
  // Applying the value may pass through setters that raise or clear the flags. Restoring the pair
  // keeps validation from counting as an edit or wiping one out.
  PushModifiedFlags();
  rtl::TFinally pop([&] {
    if (self.Alive()) PopModifiedFlags();
  });
  ApplyDisplayValue(AValue);
}

void TcxCustomEdit::PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue,
                                        bool AEditFocused) {
  ActiveProperties()->PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
}

void TcxCustomEdit::SetModified(bool Value) {
  // Clearing FModified clears FModifiedAfterEnter too, while setting it leaves the other alone.
  // Together with SetModifiedAfterEnter this keeps a rule: modified after entry implies modified.
  FModified = Value;
  if (!Value) FModifiedAfterEnter = false;
}

void TcxCustomEdit::SetModifiedAfterEnter(bool Value) {
  // Raising the flag also raises FModified and withdraws the validation, since the text has moved
  // on. Lowering it touches neither.
  FModifiedAfterEnter = Value;
  if (Value) {
    FValidated = false;
    FModified = true;
  }
}

// A stack, because saves can nest, as when a change handler runs during validation. Each push
// needs its own pop.
void TcxCustomEdit::PushModifiedFlags() { FSavedFlags.emplace_back(FModified, FModifiedAfterEnter); }

void TcxCustomEdit::PopModifiedFlags() {
  // Destruct empties the stack, so a pop arriving after that has nothing to restore.
  if (FSavedFlags.empty()) return;
  FModified = FSavedFlags.back().first;
  FModifiedAfterEnter = FSavedFlags.back().second;
  FSavedFlags.pop_back();
}

// Properties that show a separate display text without the focus give way to the edit text as soon
// as the editor has it.
bool TcxCustomEdit::ShowsEditText() { return !ActiveProperties()->ShowsDisplayTextUnfocused() || Focused(); }

void TcxCustomEdit::SetModifiedAndClick() {
  SetModifiedAfterEnter(true);
  if (FClickLockCount == 0) Click();
}

// ---------------------------------------------------------------- editing

bool TcxCustomEdit::CanModify() {
  TcxCustomEditProperties* props = ActiveProperties();
  // The order decides. In place only IsEditingAllowed counts; standalone, an explicitly assigned
  // ReadOnly overrules the provider; otherwise the provider has to allow both modifying and
  // starting to edit.
  if (FIsInplace) return props->IsEditingAllowed();
  if (props->AssignedValues()->ReadOnly()) return !props->ReadOnly();
  IcxEditDefaultValuesProvider* provider = FDataBinding->ProviderInterface();
  return provider->CanModifyDefault() && provider->CanStartEditing();
}

// OnEditing may free the editor: the change is then refused, and nothing
// of the editor touched.
bool TcxCustomEdit::DoEditing() {
  bool result = CanStartEdit();
  // Permission is asked once per change: when the binding already reports the editor as modified,
  // OnEditing is not fired again.
  if (!result || FDataBinding->IsEditorModified()) return result;
  {
    FModifyCheck = true;
    rtl::TFinally done([&] { FModifyCheck = false; });
    result = CanModify();
  }
  const rtl::TObjectWatch self(this);
  // Held until the method returns, so neither SetEditValue nor ChangeEditValue can replace the
  // value while the handler decides.
  ++FEditValueLockCount;
  rtl::TFinally unlock([&] {
    if (self.Alive()) --FEditValueLockCount;
  });
  if (result && OnEditing) OnEditing(this, result);
  if (!self.Alive()) return false;
  // The data binding is asked last and only for a standalone editor, so a refusal by the
  // properties or the handler spares it the question.
  if (!FIsInplace && result) result = FDataBinding->CanModifyData();
  return result;
}

bool TcxCustomEdit::CanKeyDownModifyEdit(rtl::Word Key, gui::TShiftState Shift) {
  // The order matters because DoEditing may fire OnEditing: a key that edits nothing, or one in an
  // editor already modified, passes without it.
  return FDataBinding->IsEditorModified() || !IsEditingKey(Key, Shift) || DoEditing();
}

bool TcxCustomEdit::CanKeyPressModifyEdit(char& Key) {
  // A refused key is set to 0, which is also what the result reports. The beep marks a character
  // that is not valid here; a refused edit stays silent.
  if (IsTextChar(Key) && !IsValidChar(Key)) {
    Key = 0;
    rtl::Beep();
  } else if (!FDataBinding->IsEditorModified() && IsEditingChar(Key) && !DoEditing()) {
    Key = 0;
  }
  return Key != 0;
}

bool TcxCustomEdit::IsValidChar(char Key) {
  IcxEditDefaultValuesProvider* provider = ActiveProperties()->DefaultValuesProvider();
  // Without a provider each character passes. A set-text handler also lifts the provider's test,
  // since it can interpret text the provider would not accept.
  return !provider || provider->AcceptsChar(Key) || provider->HasSetTextHandler();
}

// --------------------------------------------------------- change events

bool TcxCustomEdit::HasChangeHandler(bool AEditValueChanged) {
  const auto has = [&](TcxCustomEditProperties* p) {
    return p && (AEditValueChanged ? bool(p->OnEditValueChanged) : bool(p->OnChange));
  };
  // A handler on either the own properties or the item's is enough.
  return has(FProperties) || (FRepositoryItem && has(FRepositoryItem->Properties()));
}

// The change handlers may free the editor: nothing of it is touched after
// one that did.
void TcxCustomEdit::FireChange() {
  if (IsLoadingOrDestroying()) return;
  if (HasChangeHandler(false)) {
    if (FChangeEventsCatcher.LockCount > 0)
      FChangeEventsCatcher.ChangePending = true;
    else if (!CallChangeHandler(false))
      return;
  }
  TcxCustomEditProperties* props = ActiveProperties();
  // Reached even when OnChange has no handler. Properties that do not compare values have no other
  // trigger for OnEditValueChanged here, so it goes along with each change. Those that compare get
  // it from InternalSetEditValue.
  if (!props->IsChangeEventSeparate() && !props->ComparesEditValues()) FireEditValueChanged();
}

void TcxCustomEdit::FireEditValueChanged() {
  if (IsLoadingOrDestroying() || !HasChangeHandler(true)) return;
  if (FChangeEventsCatcher.LockCount > 0)
    FChangeEventsCatcher.EditValueChangedPending = true;
  else
    CallChangeHandler(true);
}

// In place the handler sees the editor modified. False when the editor is
// gone after it.
bool TcxCustomEdit::CallChangeHandler(bool AEditValueChanged) {
  const rtl::TObjectWatch self(this);
  const auto call = [&] {
    if (AEditValueChanged)
      DoEditValueChanged();
    else
      DoChange();
  };
  // A standalone editor already shows its real flags to the handler, so nothing has to be saved or
  // restored.
  if (!FIsInplace) {
    call();
    return self.Alive();
  }
  PushModifiedFlags();
  rtl::TFinally pop([&] {
    if (self.Alive()) PopModifiedFlags();
  });
  FModified = FModifiedAfterEnter = true;
  call();
  return self.Alive();
}

void TcxCustomEdit::LockChangeEvents(bool ALock, bool AInvokeChangedEvents) {
  TcxEditChangeEventsCatcher& c = FChangeEventsCatcher;
  if (ALock) {
    // Only the outermost lock resets the marks, so an inner one cannot lose a change already
    // noted. With two nested locks and three changes between them, the second unlock fires
    // OnChange once.
    if (c.LockCount == 0) c.ChangePending = c.EditValueChangedPending = false;
    ++c.LockCount;
    return;
  }
  // An unlock without a lock is ignored, which keeps the count from going negative.
  if (c.LockCount <= 0) return;
  // When the caller wants no events the marks simply stay, and the next outermost lock resets
  // them.
  if (--c.LockCount > 0 || !AInvokeChangedEvents || IsLoadingOrDestroying()) return;
  const rtl::TObjectWatch self(this);
  if (c.ChangePending && HasChangeHandler(false)) {
    // Cleared before the call, so the mark is down while the handler runs.
    c.ChangePending = false;
    DoChange();
    if (!self.Alive()) return;
  }
  if (c.EditValueChangedPending && HasChangeHandler(true)) {
    c.EditValueChangedPending = false;
    DoEditValueChanged();
  }
}

void TcxCustomEdit::DoChange() { FirePropertiesEvent(&TcxCustomEditProperties::OnChange); }

void TcxCustomEdit::DoEditValueChanged() { FirePropertiesEvent(&TcxCustomEditProperties::OnEditValueChanged); }

void TcxCustomEdit::LockClick(bool ALock) {
  // The count never goes below zero, so a surplus unlock cannot cancel a later lock.
  if (ALock)
    ++FClickLockCount;
  else if (FClickLockCount > 0)
    --FClickLockCount;
}

void TcxCustomEdit::Click() {
  if (ComponentState().Contains(rtl::csDestroying) || FClickLockCount > 0) return;
  if (ComponentState().Contains(rtl::csLoading) && !CanClickWhileLoading()) return;
  inherited::Click();
}

// ---------------------------------------------------------- validation

// OnValidate, the change events of the value applied, and the message
// loop an error runs may free the editor: what follows touches it only
// while it lives, and a freed editor has nothing valid to post.
bool TcxCustomEdit::ValidateEdit(bool ARaiseOnError) {
  // Text untouched since entry, or already checked, is valid without running any handler again.
  if (!FModifiedAfterEnter || FValidated) return true;
  std::string text;
  GetDisplayText(text);
  // Starts as the shown text, and ValidateDisplayValue may replace it. After an error it is the
  // text to show; otherwise it is what gets applied.
  rtl::Variant value(text);
  std::string errorText;
  bool error = false;
  const rtl::TObjectWatch self(this);
  TcxCustomEditProperties* props = ActiveProperties();
  if (props->CanValidate()) props->ValidateDisplayValue(value, errorText, error, this);
  if (!self.Alive()) return false;
  if (error) {
    const auto afterError = [&] {
      if (!self.Alive()) return;
      std::string current;
      GetDisplayText(current);
      // The text is rewritten only if validation changed it. Setting the same text again would
      // disturb the display and could fire change events.
      if (rtl::VarToStr(value) == current) return;
      SetDisplayValue(value);
      if (self.Alive() && Visible()) {
        SelectAll();
        // Without a visible inner edit the editor draws the text itself, so its draw value has to
        // be brought up to date.
        if (!IsInnerEditVisible()) UpdateDrawValue();
      }
    };
    if (ARaiseOnError) {
      try {
        HandleValidationError(errorText);
      } catch (...) {
        // Pending messages, such as those from the focus change, are handled before the text is
        // corrected, and only then does the error go on to the caller.
        if (gui::Application) gui::Application->ProcessMessages();
        afterError();
        throw;
      }
      // Reached when HandleValidationError did not throw, which is the case for an empty error
      // text. The result is false all the same.
      if (gui::Application) gui::Application->ProcessMessages();
    }
    afterError();
    return false;
  }
  // If the user's edit is refused here, the text is not applied and FValidated stays false, yet
  // the result is true: the text itself raised no error.
  const bool editing = !FIsUserEditing || DoEditing();
  if (!self.Alive()) return false;
  if (editing) {
    ApplyValidatedDisplayValue(value);
    if (!self.Alive()) return false;
    // Without the focus there is no editing session left to belong to, so the flag of a standalone
    // editor is lowered.
    if (!FIsInplace && !Focused()) SetModifiedAfterEnter(false);
    FValidated = true;
  }
  return true;
}

void TcxCustomEdit::HandleValidationError(const std::string& AErrorText) {
  if (!CanFocus()) {
    // An editor that cannot take the focus offers no way to correct the text. Marking it validated
    // keeps the same error from being raised at each later check.
    FValidated = true;
  } else {
    // The focus fires OnEnter, which may free the editor.
    const rtl::TObjectWatch self(this);
    if (Visible() && !Focused()) {
      FIsFocusing = true;
      rtl::TFinally done([&] {
        if (self.Alive()) FIsFocusing = false;
      });
      if (FInnerEdit)
        FInnerEdit->SafeSetFocus();
      else
        SetFocus();
    }
    if (!self.Alive()) return;
    SelectAll();
  }
  if (ActiveProperties()->BeepOnError()) rtl::Beep();
  // An empty text means no exception. PostEditValue relies on that: it calls this for focus,
  // selection and beep, then passes its own error on.
  if (!AErrorText.empty()) throw EcxEditValidationError(AErrorText);
}

bool TcxCustomEdit::NeedsPost() { return !IsDesigning() && FDataBinding->IsEditorModified(); }

void TcxCustomEdit::PostEditValue(bool AValidate) {
  const rtl::TObjectWatch self(this);
  if (AValidate) {
    // With the user flag down, ValidateEdit does not ask DoEditing for permission. The saved state
    // returns on every way out, including an error.
    const bool saved = FIsUserEditing;
    FIsUserEditing = false;
    rtl::TFinally restore([&] {
      if (self.Alive()) FIsUserEditing = saved;
    });
    if (!ValidateEdit(true)) return;
  }
  try {
    BeginPosting();
    // Runs before the catch block below, so posting has already ended when the error is handled.
    rtl::TFinally ended([&] {
      if (self.Alive()) EndPosting();
    });
    if (FIsInplace) {
      // In place the host fetches the value in this event; afterwards the editor counts as
      // unmodified.
      if (OnPostEditValue) OnPostEditValue(this);
      if (self.Alive()) SetModified(false);
    } else {
      FDataBinding->WriteStoredValue(EditValue());
    }
  } catch (...) {
    // In place, or once the editor is gone, the failure ends here. A standalone editor is focused
    // and selected again before the error travels on.
    if (!self.Alive() || FIsInplace) return;
    HandleValidationError({});
    throw;
  }
}

bool TcxCustomEdit::Deactivate() {
  // Lowered before the validation, so applying the text does not ask OnEditing.
  FIsUserEditing = false;
  const rtl::TObjectWatch self(this);
  const bool result = ValidateEdit(true);
  if (!self.Alive()) return false;
  if (result) {
    SynchronizeDisplayValue();
    // Set after the display is rebuilt: if that changes the inner edit while it has the focus,
    // InnerEditChanged takes the validated mark away.
    FValidated = true;
  }
  return result;
}

// --------------------------------------------------------------- refresh

// The calculation runs the view data's handlers, which may free the
// editor: nothing of it is touched after one that did.
void TcxCustomEdit::RefreshAtCursor(bool AIsMouseEvent) {
  // The calculation and the sizing after it can lead back here, for instance through SetBounds and
  // RequestAlign. FRefreshing stops that recursion.
  if (!HandleAllocated() || IsDestroying() || FRefreshing) return;
  const rtl::TObjectWatch self(this);
  FRefreshing = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FRefreshing = false;
  });
  TPoint p;
  GetCursorPosition(p);
  RefreshViewState(ScreenToClient(p), 0, GetCurrentShiftState(), AIsMouseEvent);
}

// The caller owns the result and has to free it.
TcxCustomEditViewData* TcxCustomEdit::CreateViewData() {
  TcxCustomEditViewData* data = ActiveProperties()->CreateViewData(
      static_cast<TcxCustomEditStyle*>(ActiveStyle()), FIsInplace, false);
  if (FIsInplace) data->ContentParams = FContentParams;
  const bool noInnerYet = HasInnerEditClass() && !FInnerEdit;
  // The view data gets no edit while the promised inner edit does not exist yet or the editor is
  // being destroyed, so it cannot reach into a half-built object.
  data->Edit = noInnerYet || IsDestroying() ? nullptr : this;
  data->WindowHandle = HandleAllocated() ? Handle() : nullptr;
  InitializeViewData(data);
  return data;
}

void TcxCustomEdit::InitializeViewData(TcxCustomEditViewData* AViewData) {
  AViewData->Enabled = Enabled();
  AViewData->Focused = Focused();
  // A hidden scroll bar takes no room, so it counts as 0 like a missing one.
  AViewData->HScrollBarHeight = HScrollBar() && HScrollBar()->Visible() ? HScrollBar()->Height() : 0;
  AViewData->VScrollBarWidth = VScrollBar() && VScrollBar()->Visible() ? VScrollBar()->Width() : 0;
  AViewData->IsDesigning = IsDesigning();
  AViewData->CapturedButton = FCapturedButton;
  AViewData->EditHasCapture = HandleAllocated() && win::GetCapture() == Handle();
}

bool TcxCustomEdit::CalculateEditViewInfo(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift,
                                          bool AIsMouseEvent) {
  const rtl::TObjectWatch self(this);
  TcxCustomEditViewData* data = CreateViewData();
  // The data is watched too, since a handler that frees the editor may take the data with it;
  // freeing it again would be a double free.
  const rtl::TObjectWatch dataAlive(data);
  rtl::TFinally freed([&] {
    if (dataAlive.Alive()) data->Free();
  });
  data->Calculate(cxCanvas(), TRect{0, 0, Width(), Height()}, P, Button, Shift, ViewInfo(), AIsMouseEvent);
  return self.Alive();
}

bool TcxCustomEdit::RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift,
                                     bool AIsMouseEvent) {
  if (!HandleAllocated() || IsCreating() || ControlState().Contains(gui::csDestroyingHandle) ||
      ComponentState().Contains(rtl::csDestroying) || IsDestroying())
    return false;
  // Once another window has the capture, the release will not arrive here. Without this reset the
  // button would stay captured.
  if (FCapturedButton != -1 && win::GetCapture() != Handle()) FCapturedButton = -1;
  TcxCustomEditViewInfo* copy = nullptr;
  if (AIsMouseEvent) {
    // The state before the mouse event is copied, so RepaintEx can compare old and new, and the
    // button events can be derived from the difference.
    copy = static_cast<TcxCustomEditViewInfo*>(ActiveProperties()->PropertiesClass()->GetViewInfoClass()());
    copy->Assign(ViewInfo());
  }
  rtl::TFinally freed([&] {
    if (copy) copy->Free();
  });
  if (!CalculateEditViewInfo(P, Button, Shift, AIsMouseEvent)) return false;
  TRect inner{0, 0, 0, 0};
  if (FInnerEdit && IsInnerEditVisible()) inner = FInnerEdit->GetControl()->BoundsRect();
  const bool invalidated = ViewInfo()->RepaintEx(this, inner, copy);
  // A mouse move that changed nothing visible ends here, before any measuring or placing. Other
  // refreshes go on regardless, since the size may still need adjusting.
  if (copy && !invalidated) return false;
  const rtl::TObjectWatch self(this);
  PlaceInnerControl();
  if (!self.Alive()) return false;
  if (HandleAllocated()) {
    FRegionUpdate = true;
    rtl::TFinally done([&] { FRegionUpdate = false; });
    UpdateWindowShape();
  }
  // Comes last because it fires button events, whose handlers may free the editor; only the local
  // copy is used after it.
  if (copy) UpdateButtonStateChanges(copy, Button != 0);
  return true;
}

rtl::Integer TcxCustomEdit::ButtonAt(const TPoint& P) {
  // Searched from the last button to the first, so where bounds overlap the later button wins.
  for (rtl::Integer i = ViewInfo()->ButtonCount() - 1; i >= 0; --i)
    if (win::PtInRect(&ViewInfo()->ButtonsInfo[size_t(i)]->Bounds, P)) return i;
  return -1;
}

// A disabled default button is none: the key clicks only what the mouse
// could click.
bool TcxCustomEdit::HasDefaultButton() {
  for (TcxEditButtonViewInfo* b : ViewInfo()->ButtonsInfo)
    if (b->Data.Default && b->Data.State != ebsDisabled) return true;
  return false;
}

void TcxCustomEdit::ClickDefaultButton() {
  for (TcxEditButtonViewInfo* b : ViewInfo()->ButtonsInfo)
    if (b->Data.Default && b->Data.State != ebsDisabled) {
      // Index is passed rather than the position in ButtonsInfo. The return follows at once, so
      // the list is not walked on after a handler that may have changed it.
      DoButtonClick(b->Index);
      return;
    }
}

void TcxCustomEdit::DoButtonClick(rtl::Integer AButtonIndex) {
  FirePropertiesEvent(&TcxCustomEditProperties::OnEditButtonClick, AButtonIndex);
}

// A press shows as the pressed index appearing; a release over the same
// button clicks it.
void TcxCustomEdit::UpdateButtonStateChanges(TcxCustomEditViewInfo* AOldViewInfo, bool) {
  const rtl::Integer oldPressed = AOldViewInfo->PressedButton, newPressed = ViewInfo()->PressedButton;
  const rtl::Integer oldHot = AOldViewInfo->HotButton, newHot = ViewInfo()->HotButton;
  // Events come only from a difference between the two states; moving within the same button fires
  // nothing.
  if (oldPressed == newPressed && oldHot == newHot) return;
  if (oldPressed != -1 && oldPressed != newPressed) {
    // The list may have become shorter since the press. If position 2 was pressed and only two
    // buttons remain, 2 > 2 fails and the old position serves as the index.
    const rtl::Integer index = ViewInfo()->ButtonCount() > oldPressed
                                   ? ViewInfo()->ButtonsInfo[size_t(oldPressed)]->Index
                                   : oldPressed;
    DoButtonUp(index);
    // Old pressed 1, now none, with the mouse still over 1: up and click. With the mouse elsewhere
    // the hot index differs, so only the up is sent.
    if (newHot == oldPressed) DoButtonClick(index);
  } else if (newPressed != -1 && oldPressed == -1) {
    DoButtonDown(ViewInfo()->ButtonsInfo[size_t(newPressed)]->Index);
  }
}

void TcxCustomEdit::Paint() {
  // A copy painted for another record must show the stored value, not what this editor displays at
  // the moment.
  if (FDataBinding->ProviderInterface()->HasDataStore() && ControlState().Contains(gui::csPaintCopy))
    PaintFromStoredValue();
  else
    ViewInfo()->Paint(cxCanvas());
}

void TcxCustomEdit::PaintFromStoredValue() {
  ClipCanvasToShape();
  // A separate view info takes the stored value, so the live one keeps its state.
  auto* viewInfo = static_cast<TcxCustomEditViewInfo*>(ActiveProperties()->PropertiesClass()->GetViewInfoClass()());
  rtl::TFinally freeInfo([&] { viewInfo->Free(); });
  viewInfo->Edit = this;
  TcxCustomEditViewData* data = CreateViewData();
  rtl::TFinally freeData([&] { data->Free(); });
  rtl::Variant stored;
  FDataBinding->ReadStoredValue(stored);
  data->PrepareDrawValue(cxCanvas(), stored, viewInfo);
  const rtl::TObjectWatch self(this);
  // The point (-1, -1) lies outside the editor, so no button appears hot in the copy.
  data->Calculate(cxCanvas(), TRect{0, 0, Width(), Height()}, TPoint{-1, -1}, 0, {}, viewInfo, false);
  if (!self.Alive()) return;
  viewInfo->Paint(cxCanvas());
  // Takes the painted area out of the clip region, so later drawing on this canvas cannot cover
  // the copy.
  win::ExcludeClipRect(cxCanvas()->Handle(), 0, 0, Width(), gui::TControl::Height());
}

// ------------------------------------------------------- container parts

void TcxCustomEdit::BorderExtents(TRect& R) {
  TcxCustomEditViewInfo* vi = ViewInfo();
  R = vi->BorderExtent;
}

TcxContainerStyleClass TcxCustomEdit::StyleClass() { return GetPropertiesClass()->StyleClassOf(); }

TcxContainerViewInfoClass TcxCustomEdit::ViewInfoClass() { return GetPropertiesClass()->GetViewInfoClass(); }

TcxContainerStyleValues TcxCustomEdit::HiddenStyleValues() {
  return {svButtonStyle, svButtonTransparency, svPopupBorderStyle, svGradientButtons};
}

bool TcxCustomEdit::IsNativeStyle() {
  TcxCustomEditViewData* data = ActiveProperties()->CreateViewData(Style(), FIsInplace);
  rtl::TFinally freed([&] { data->Free(); });
  return data->IsNativeStyle(Style()->LookAndFeel());
}

bool TcxCustomEdit::IsFocusedWithin() {
  if (Focused()) return true;
  gui::TCustomForm* form = gui::GetParentForm(this);
  if (!form) return false;
  // The form's active control may be the inner one; the editor counts as focused then as well.
  return form->ActiveControl() == this || (FInnerEdit && form->ActiveControl() == FInnerEdit->GetControl());
}

bool TcxCustomEdit::IsClickKey(rtl::Word Key, gui::TShiftState Shift) {
  return HasDefaultButton() && gui::ShortCut(Key, Shift) == ActiveProperties()->ButtonClickKey();
}

bool TcxCustomEdit::IsClearOrClickKey(rtl::Word Key, gui::TShiftState Shift) {
  const gui::TShortCut s = gui::ShortCut(Key, Shift);
  return s == ActiveProperties()->ClearKey() || (HasDefaultButton() && s == ActiveProperties()->ButtonClickKey());
}

bool TcxCustomEdit::IsMouseWheelAllowed(gui::TShiftState Shift) {
  return !FIsInplace || ActiveProperties()->AllowMouseWheel() || Shift.Contains(gui::ssCtrl);
}

bool TcxCustomEdit::ContainsWindow(win::HWND AWnd) { return IsWindowInsideControl(this, AWnd); }

// ------------------------------------------------------------ auto size

bool TcxCustomEdit::CanAutoSize() { return !FIsInplace && FAutoSize; }

bool TcxCustomEdit::CanAutoWidth() { return ActiveProperties()->ButtonsMode() == 2; }

void TcxCustomEdit::GetEditSizeProperties(TcxEditSizeProperties& AProps) {
  AProps.Height = -1;
  AProps.MaxLineCount = 1;
  AProps.Width = Width();
}

win::SIZE TcxCustomEdit::CalculateEditSize() {
  TcxEditSizeProperties props;
  GetEditSizeProperties(props);
  TcxCustomEditViewData* data = CreateViewData();
  rtl::TFinally freed([&] { data->Free(); });
  win::SIZE size{0, 0};
  // Measures on the screen canvas, so the result does not depend on the editor's own canvas.
  data->GetEditSize(GetScreenCanvas(), EditValue(), props, size, this);
  return size;
}

void TcxCustomEdit::PlaceInnerControl() {
  if (CanAutoSize()) {
    const rtl::TObjectWatch self(this);
    const win::SIZE size = CalculateEditSize();
    if (!self.Alive()) return;
    rtl::Integer w = Width(), h = Height();
    const gui::TAlign align = Align();
    // Height follows the content only where the alignment does not dictate it. If a 200 by 40
    // editor aligned to the top measures 120 by 21, it becomes 200 by 21; aligned left it stays 40
    // high and, with automatic width, becomes 120 wide.
    if (align != gui::alLeft && align != gui::alRight && align != gui::alClient && align != gui::alCustom) h = size.cy;
    if (CanAutoWidth() && align != gui::alTop && align != gui::alBottom && align != gui::alClient &&
        align != gui::alCustom)
      w = size.cx;
    // Set only on a real difference; otherwise each refresh would resize the control and start
    // another one.
    if (w != Width() || h != gui::TControl::Height()) SetBounds(Left(), Top(), w, h);
  }
  if (FInnerEdit) UpdateInnerControlBounds();
}

bool TcxCustomEdit::CanResize(rtl::Integer& NewWidth, rtl::Integer& NewHeight) {
  const bool result = inherited::CanResize(NewWidth, NewHeight);
  // Applies the rule of PlaceInnerControl to the proposed size, so a resize from outside cannot
  // override the measured one. It is skipped while loading and before there is a window.
  if (result && CanAutoSize() && !ComponentState().Contains(rtl::csLoading) && HandleAllocated()) {
    const rtl::TObjectWatch self(this);
    const win::SIZE size = CalculateEditSize();
    if (!self.Alive()) return false;
    const gui::TAlign align = Align();
    if (align != gui::alLeft && align != gui::alRight && align != gui::alClient && align != gui::alCustom)
      NewHeight = size.cy;
    if (CanAutoWidth() && align != gui::alTop && align != gui::alBottom && align != gui::alClient &&
        align != gui::alCustom)
      NewWidth = size.cx;
  }
  return result;
}

void TcxCustomEdit::CheckHandle() {
  // Creating the window may ask for the height, which leads back here; the flag ends that loop.
  if (FCheckingHandle || HandleAllocated() || !HasParentWithHandle(this)) return;
  FCheckingHandle = true;
  rtl::TFinally done([&] { FCheckingHandle = false; });
  HandleNeeded();
}

rtl::Integer TcxCustomEdit::Height() {
  // The automatic height is set by a refresh, which needs a window, so the window is made before
  // the height is read. Code that must not trigger this calls gui::TControl::Height directly.
  CheckHandle();
  return gui::TControl::Height();
}

void TcxCustomEdit::ApplyAutoSize(bool Value) {
  if (FAutoSize == Value || FIsInplace) return;
  FAutoSize = Value;
  // Switching automatic sizing off leaves the size as it stands.
  if (!Value) return;
  CheckHandle();
  const rtl::TObjectWatch self(this);
  PlaceInnerControl();
  if (self.Alive()) RefreshAtCursor(false);
}

void TcxCustomEdit::RequestAlign() {
  inherited::RequestAlign();
  RefreshAtCursor(false);
}

// -------------------------------------------------------------- streaming

void TcxCustomEdit::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* ancestor = dynamic_cast<TcxCustomEdit*>(Filer->Ancestor());
  const bool autoSize = CanAutoSize(), autoWidth = autoSize && CanAutoWidth();
  const bool heightDiffers = !ancestor || ancestor->gui::TControl::Height() != gui::TControl::Height();
  const bool widthDiffers = !ancestor || ancestor->Width() != Width();
  // A measured dimension is not written, since it is worked out again after loading; one equal to
  // the ancestor's is left out too. With automatic height but not width, only a differing width is
  // stored.
  Filer->DefineProperty("Height", [this](rtl::TReader* r) { ReadHeight(r); },
                        [this](rtl::TWriter* w) { WriteHeight(w); }, !autoSize && heightDiffers);
  Filer->DefineProperty("Width", [this](rtl::TReader* r) { ReadWidth(r); },
                        [this](rtl::TWriter* w) { WriteWidth(w); }, !autoWidth && widthDiffers);
}

void TcxCustomEdit::ReadHeight(rtl::TReader* Reader) { SetHeight(Reader->ReadInteger()); }
void TcxCustomEdit::ReadWidth(rtl::TReader* Reader) { SetWidth(Reader->ReadInteger()); }
void TcxCustomEdit::WriteHeight(rtl::TWriter* Writer) { Writer->WriteInteger(gui::TControl::Height()); }
void TcxCustomEdit::WriteWidth(rtl::TWriter* Writer) { Writer->WriteInteger(Width()); }

void TcxCustomEdit::ReadState(rtl::TReader* Reader) {
  // Properties being read change one by one; unbound, they do not refresh the editor each time.
  // Loaded binds them again when no repository item is assigned.
  BindOwnProperties(false);
  inherited::ReadState(Reader);
}

void TcxCustomEdit::Loaded() {
  inherited::Loaded();
  LockChangeEvents(true);
  // Unlocking without invoking drops the noted events, so showing the loaded state is not reported
  // to handlers as a change.
  rtl::TFinally unlockEvents([&] { LockChangeEvents(false, false); });
  LockClick(true);
  rtl::TFinally unlockClick([&] { LockClick(false); });
  FDataBinding->UpdateNotConnectedDisplay();
  RefreshAtCursor(false);
  if (!FRepositoryItem) BindOwnProperties(true);
  PropertiesChanged(ActiveProperties());
  ViewInfo()->ShadowShown = false;
  ContainerStyleChanged(Style());
}

void TcxCustomEdit::SetName(const std::string& NewName) {
  inherited::SetName(NewName);
  FDataBinding->UpdateNotConnectedDisplay();
}

void TcxCustomEdit::SetParent(gui::TWinControl* AParent) {
  if (AParent && FNeedsPropertiesSync) {
    // Lowered before the work, so a handler that sets the parent again does not repeat it.
    FNeedsPropertiesSync = false;
    // The value shown may fire the change events.
    const rtl::TObjectWatch self(this);
    PropertiesChanged(FProperties);
    if (self.Alive()) FDataBinding->UpdateDisplayValue();
    if (!self.Alive()) return;
  }
  inherited::SetParent(AParent);
}

void TcxCustomEdit::CreateHandle() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateHandle();
  if (!alive.Alive()) return;
  // A window created while the editor already has the focus must pass it on to the inner control,
  // where typing goes.
  if (FInnerEdit && Focused()) FInnerEdit->SafeSetFocus();
}

// An editor being freed may still be offered an action (its going moves
// the focus, whose handlers may run one): its binding is gone then. The
// base's handlers may free it.
bool TcxCustomEdit::ExecuteAction(gui::TBasicAction* Action) {
  const rtl::TObjectWatch alive(this);
  if (inherited::ExecuteAction(Action)) return true;
  return alive.Alive() && BindingExecutesAction(Action);
}

bool TcxCustomEdit::UpdateAction(gui::TBasicAction* Action) {
  const rtl::TObjectWatch alive(this);
  if (inherited::UpdateAction(Action)) return true;
  return alive.Alive() && BindingUpdatesAction(Action);
}

bool TcxCustomEdit::BindingExecutesAction(gui::TBasicAction* Action) {
  return FDataBinding && FDataBinding->ExecuteAction(Action);
}

bool TcxCustomEdit::BindingUpdatesAction(gui::TBasicAction* Action) {
  return FDataBinding && FDataBinding->UpdateAction(Action);
}

// The inner control is a part of the editor, never streamed on its own.
void TcxCustomEdit::GetChildren(const rtl::TGetChildProc& Proc, rtl::TComponent* Root) {
  for (rtl::Integer i = 0; i < ControlCount(); ++i) {
    gui::TControl* c = Controls(i);
    if (c->Owner() == Root && c != FInnerEditObject) Proc(c);
  }
}

void TcxCustomEdit::GetTabOrderList(std::vector<gui::TWinControl*>& List) {
  inherited::GetTabOrderList(List);
  // In place the parent is taken out of the list, so tabbing does not stop at the container around
  // the editor as well.
  if (FIsInplace && Visible() && Parent()) std::erase(List, Parent());
}

// ------------------------------------------------------------ published

namespace {

// Height and Width are marked as not stored because DefineProperties writes them under its own
// conditions; stored here too, they would be written even when measured.
constexpr rtl::TPropInfo kEditProps[] = {
    rtl::Prop<&TcxCustomEdit::Height, &TcxCustomEdit::SetHeight>("Height").NotStored(),
    rtl::Prop<&TcxCustomEdit::Width, &TcxCustomEdit::SetWidth>("Width").NotStored(),
    rtl::Prop<&TcxCustomEdit::PropertiesEvents, &TcxCustomEdit::PropertiesEvents>("PropertiesEvents"),
    rtl::Prop<&TcxCustomEdit::RepositoryItem, &TcxCustomEdit::SetRepositoryItem>("RepositoryItem"),
    rtl::Prop<&TcxCustomEdit::OnFocusChanged, &TcxCustomEdit::SetOnFocusChanged>("OnFocusChanged"),
};

}  // namespace

void RegisterEditControlProperties() { rtl::RegisterProperties(TcxCustomEdit::StaticClass(), kEditProps); }

}  // namespace editors

// ------------------------------------------------ what properties ask of it

namespace editors::detail {

bool IsEditControl(rtl::TPersistent* AObject) { return dynamic_cast<TcxCustomEdit*>(AObject) != nullptr; }
// These functions accept a null edit and answer with null or an empty value. This one gives the
// own properties even when a repository item is active; EditActiveProperties gives those in
// effect.
TcxCustomEditProperties* EditOwnProperties(TcxCustomEdit* AEdit) { return AEdit ? AEdit->Properties() : nullptr; }
TcxCustomEditProperties* EditRepositoryProperties(TcxCustomEdit* AEdit) {
  return AEdit && AEdit->RepositoryItem() ? AEdit->RepositoryItem()->Properties() : nullptr;
}
rtl::TObject* EditAsObject(TcxCustomEdit* AEdit) { return AEdit; }
rtl::Variant EditDisplayText(TcxCustomEdit* AEdit) {
  std::string text;
  if (AEdit) AEdit->GetDisplayText(text);
  return rtl::Variant(text);
}
TcxCustomEditProperties* EditActiveProperties(TcxCustomEdit* AEdit) {
  return AEdit ? AEdit->ActiveProperties() : nullptr;
}
rtl::Variant EditValue(TcxCustomEdit* AEdit) { return AEdit ? AEdit->EditValue() : rtl::Variant(); }

}  // namespace editors::detail

namespace editors {

// ------------------------------------------------------- background area

bool TcxCustomEditViewInfo::DoCustomDrawAt(TcxCanvas* ACanvas, const TPoint& AOffset) {
  // The handler may free the canvas (a view info's own cache): its device
  // context is given back its origin as it was taken.
  const win::HDC dc = ACanvas->Handle();
  win::POINT saved{0, 0};
  // Shifting the window origin by (10, 5) makes the point (10, 5) land where (0, 0) was, so the
  // handler can draw in the view's coordinates on a canvas that covers only a part.
  win::OffsetWindowOrgEx(dc, AOffset.x, AOffset.y, &saved);
  rtl::TFinally restore([&] { win::SetWindowOrgEx(dc, saved.x, saved.y, nullptr); });
  return DoCustomDraw(ACanvas);
}

rtl::Integer TcxCustomEditViewInfo::GetBackgroundPaintingStyle() {
  auto* edit = dynamic_cast<TcxCustomEdit*>(Edit);
  const bool transparent = Transparent || (edit && edit->IsTransparent());
  if (IsInplace) {
    // In place a custom draw handler takes precedence over transparency.
    if (OnCustomDraw) return 0;
    return transparent ? 2 : 3;
  }
  // Tested before plain transparency, so an editor that is both takes the parent's background. The
  // results are the cases of DrawEditBackgroundArea.
  if (edit && edit->IsParentBackgroundUsed()) return 5;
  if (transparent) return 4;
  return UseTheme ? 3 : 1;
}

bool TcxCustomEditViewInfo::IsBackgroundTransparent() {
  const rtl::Integer style = GetBackgroundPaintingStyle();
  // Only the frame (1) and the plain fill (3) cover the area with the editor's own colours. A
  // custom draw handler (0) may leave parts unpainted, so it counts as transparent.
  return style != 1 && style != 3;
}

void TcxCustomEditViewInfo::DrawEditBackgroundArea(TcxCanvas* ACanvas, const TRect& ARect, const TRect& AContentRect,
                                                   bool ADrawContent) {
  const win::HDC dc = ACanvas->Handle();
  // The clip changes made below must not outlast the call; restoring the saved state undoes them
  // on every way out.
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  // With the content rectangle cut out of the clip, the background is painted only around it and
  // whatever is already drawn inside stays.
  if (!ADrawContent)
    win::ExcludeClipRect(dc, AContentRect.left, AContentRect.top, AContentRect.right, AContentRect.bottom);
  switch (GetBackgroundPaintingStyle()) {
    case 0:
      ACanvas->IntersectWithClip(ARect);
      DoCustomDraw(ACanvas);
      break;
    case 1: DrawEditFrame(ACanvas, this, true, 0); break;
    case 2: break;
    case 3: FillRectWithColor(ACanvas, ARect, FillColor); break;
    case 4:
      if (Edit) PaintParentInto(Edit, ACanvas, ARect, true);
      break;
    case 5:
      if (Edit) DrawParentBackground(Edit, ACanvas, ARect);
      break;
  }
}

}  // namespace editors
