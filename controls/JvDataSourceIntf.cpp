/*
 * Binds a control to an outside data source by turning numbered notifications into virtual calls
 * on a connector. Attaching, detaching and layout changes end by default in DCN_RECORDCHANGED,
 * which shows the field's value, while DCN_UPDATEDATA stores the control's value in the source.
 * The field connector looks its field up by name again at each of those changes before the control
 * hears of them. A shared lock count keeps a show, store or edit call from setting off another
 * show. Source and control code may free the connector, so many methods watch for that before
 * touching a member again.
 */
#include "controls/JvDataSourceIntf.h"

#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(controls::TJvDataConnector)
RTL_IMPLEMENT_CLASS(controls::TJvDataConnectorField)
RTL_IMPLEMENT_CLASS(controls::TJvFieldDataConnector)

namespace controls {

namespace {
// Gives null both for no source and for a source without the handler interface, so callers need
// one test only.
rtl::IPtr<IJvDataSourceConnectorHandler> HandlerOf(const rtl::IPtr<IJvDataSource>& Source) {
  rtl::IPtr<IJvDataSourceConnectorHandler> handler;
  if (Source) rtl::Supports(Source, handler);
  return handler;
}
}  // namespace

// The old source is let go before the new one is bound. An exception from the control during
// detaching is held back until the end, so the new source is still attached before the caller sees
// it.
void TJvDataConnector::SetDataSource(const rtl::IPtr<IJvDataSource>& Value) {
  if (Value == FDataSource) return;
  bool detachFailed = false;
  std::exception_ptr failure;
  const rtl::TObjectWatch alive(this);
  if (FDataSource) {
    if (auto handler = HandlerOf(FDataSource)) handler->RemoveConnector(this);
    FDataSource.Reset();
    try {
      FDetaching = true;
      // Runs on a throw too; a flag left set would let DCN_RECORDCHANGED through on an unattached
      // connector.
      rtl::TFinally detached([this, alive = rtl::TObjectWatch(this)] {
        if (alive.Alive()) FDetaching = false;
      });
      SourceDetached();
    } catch (...) {
      detachFailed = true;
      failure = std::current_exception();
    }
    // The control told may have freed itself with its connector.
    if (!alive.Alive()) {
      if (detachFailed) std::rethrow_exception(failure);
      return;
    }
  }
  FDataSource = Value;
  if (auto handler = HandlerOf(FDataSource)) {
    handler->AddConnector(this);
    SourceAttached();
  } else {
    FDataSource.Reset();
  }
  if (detachFailed) std::rethrow_exception(failure);
}

void TJvDataConnector::SourceAttached() {
  FModified = false;
  FActive = true;
  NotifyConnector(DCN_ACTIVECHANGED);
}

// The notification goes out while FActive is still true; the flags are cleared only afterwards.
void TJvDataConnector::SourceDetached() {
  const rtl::TObjectWatch alive(this);
  NotifyConnector(DCN_ACTIVECHANGED);
  if (!alive.Alive()) return;
  FActive = false;
  FModified = false;
}

void TJvDataConnector::NotifyConnector(rtl::Cardinal Id) {
  rtl::TMessage message{Id, 0, 0, 0};
  Dispatch(message);
}

void TJvDataConnector::Dispatch(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case DCN_ACTIVECHANGED:
      if (!Locked()) {
        const rtl::TObjectWatch alive(this);
        // Called without the lock, because the default ActivityChanged sends DCN_RECORDCHANGED,
        // which a held lock would suppress. Attaching thus runs 100, then 101, then ShowFieldValue
        // under the lock.
        ActivityChanged();
        if (alive.Alive()) FModified = false;
      }
      return;
    case DCN_RECORDCHANGED:
      // Without a source there is no value to show: a field name set, a
      // connector assigned or a form read leaves the control as it is.
      if (!Locked() && (FDataSource || FDetaching)) {
        if (UnderLock([this] { ShowFieldValue(); })) FModified = false;
      }
      return;
    case DCN_UPDATEDATA:
      if (FActive) {
        if (UnderLock([this] { StoreControlValue(); })) FModified = false;
      }
      return;
    case DCN_LAYOUTCHANGED:
      if (!Locked()) {
        const rtl::TObjectWatch alive(this);
        FieldsChanged();
        if (alive.Alive()) FModified = false;
      }
      return;
    default:
      inherited::Dispatch(Message);
  }
}

// FActive alone is not enough, since SetActive can set it without a source.
bool TJvDataConnector::EditAllowed() { return FActive && FDataSource; }

void TJvDataConnector::ReloadFromSource() {
  if (!FDataSource || !FDataSource->IsConnected() || !FActive) return;
  const rtl::TObjectWatch alive(this);
  {
    // While the value is shown the connector counts as inactive, so the text change this causes is
    // not taken for a user's edit by NoteModified.
    FActive = false;
    rtl::TFinally reactivated([this, &alive] {
      if (alive.Alive()) FActive = true;
    });
    NotifyConnector(DCN_RECORDCHANGED);
  }
  if (alive.Alive()) FModified = false;
}

// The lock test filters out changes made by showing or storing a value. FModified is set last, so
// an exception from BeginEdit does not mark the connector modified.
void TJvDataConnector::NoteModified() {
  if (!FActive || Locked()) return;
  // The source's answer may free the control, and this connector with it.
  const rtl::TObjectWatch alive(this);
  BeginSourceEdit();
  if (alive.Alive()) FModified = true;
}

void TJvDataConnector::BeginSourceEdit() {
  // Locked, so that a record notification sent from within BeginEdit cannot overwrite the text
  // just typed with the field's old value.
  if (EditAllowed() && !Locked()) UnderLock([this] { FDataSource->BeginEdit(); });
}

void TJvDataConnector::WriteBackPending() {
  if (!FDataSource || !FDataSource->IsConnected() || !FModified || !FActive) return;
  // If storing throws, FModified stays set and the edit remains pending.
  if (UnderLock([this] { StoreControlValue(); })) FModified = false;
}

void TJvDataConnector::Assign(rtl::TPersistent* Source) {
  if (auto* other = dynamic_cast<TJvDataConnector*>(Source)) {
    SetDataSource(other->FDataSource);
    return;
  }
  inherited::Assign(Source);
}

void TJvDataConnector::Destruct() {
  if (auto handler = HandlerOf(FDataSource)) handler->RemoveConnector(this);
  FDataSource.Reset();
  inherited::Destruct();
}

// True means only that this object survived, not that a field was found: a null or unconnected
// source also gives true, with FField null.
bool TJvDataConnectorField::Resolve(IJvDataSource* Source) {
  const rtl::TObjectWatch alive(this);
  const rtl::IPtr<IJvDataSource> source = Source;
  FSource = source;
  FField = nullptr;
  if (!source) return true;
  // Copied because IsConnected may free this object, and FName with it.
  const std::string name = FName;
  const bool connected = source->IsConnected();
  if (!alive.Alive()) return false;
  void* field = connected ? source->FieldByName(name) : nullptr;
  if (!alive.Alive()) return false;
  FField = field;
  return true;
}

void TJvDataConnectorField::Rename(const std::string& Value) {
  if (Value == FName) return;
  FName = Value;
  Resolve(FSource.Get());
}

bool TJvDataConnectorField::Valid(rtl::IPtr<IJvDataSource>& Source, void*& Field) {
  // A missing field is looked up again at each access, so a source that connects later is picked
  // up without a notification.
  if (FSource && !FField && !Resolve(FSource.Get())) return false;
  Source = FSource;
  Field = FField;
  return Source && Field;
}

bool TJvDataConnectorField::IsValid() {
  rtl::IPtr<IJvDataSource> source;
  void* field;
  return Valid(source, field);
}

bool TJvDataConnectorField::CanModify() {
  rtl::IPtr<IJvDataSource> source;
  void* field;
  // Valid may fail without setting field, so field is read only after it returns true.
  return Valid(source, field) && source->FieldCanModify(field);
}
bool TJvDataConnectorField::IsNull() {
  rtl::IPtr<IJvDataSource> source;
  void* field;
  // An unresolved field counts as null, in line with Value giving Null and Text an empty string.
  return !Valid(source, field) || source->FieldIsNull(field);
}
rtl::Variant TJvDataConnectorField::Value() {
  rtl::IPtr<IJvDataSource> source;
  void* field;
  return Valid(source, field) ? source->GetFieldValue(field) : rtl::Null();
}
void TJvDataConnectorField::SetValue(const rtl::Variant& Value) {
  rtl::IPtr<IJvDataSource> source;
  void* field;
  if (Valid(source, field)) source->SetFieldValue(field, Value);
}
std::string TJvDataConnectorField::Text() {
  rtl::IPtr<IJvDataSource> source;
  void* field;
  return Valid(source, field) ? source->GetFieldText(field) : std::string();
}
void TJvDataConnectorField::SetText(const std::string& Value) {
  rtl::IPtr<IJvDataSource> source;
  void* field;
  if (Valid(source, field)) source->SetFieldText(field, Value);
}

void TJvFieldDataConnector::Construct() {
  inherited::Construct();
  FField = rtl::Create<TJvDataConnectorField>();
}

void TJvFieldDataConnector::Destruct() {
  // The base goes first: it calls RemoveConnector, during which the source may still reach FField.
  inherited::Destruct();
  rtl::FreeAndNil(FField);
}

void TJvFieldDataConnector::SetDataField(const std::string& Value) {
  const rtl::TObjectWatch alive(this);
  FField->Rename(Value);
  if (alive.Alive()) NotifyConnector(DCN_RECORDCHANGED);
}

bool TJvFieldDataConnector::ResolveField() {
  const rtl::TObjectWatch alive(this);
  return FField->Resolve(FDataSource.Get()) && alive.Alive();
}

void TJvFieldDataConnector::SourceAttached() {
  if (ResolveField()) inherited::SourceAttached();
}
void TJvFieldDataConnector::SourceDetached() {
  // FDataSource is already null here, so resolving drops the field's own reference to the old
  // source before the control is told.
  if (ResolveField()) inherited::SourceDetached();
}
void TJvFieldDataConnector::ActivityChanged() {
  if (ResolveField()) inherited::ActivityChanged();
}
void TJvFieldDataConnector::FieldsChanged() {
  if (ResolveField()) inherited::FieldsChanged();
}

bool TJvFieldDataConnector::EditAllowed() { return inherited::EditAllowed() && FField->CanModify(); }

void TJvFieldDataConnector::Assign(rtl::TPersistent* Source) {
  // Attaching the source runs control code that may free either connector, so both are watched
  // before the field name is copied.
  const rtl::TObjectWatch alive(this), otherAlive(Source);
  inherited::Assign(Source);
  if (!alive.Alive() || !otherAlive.Alive()) return;
  if (auto* other = dynamic_cast<TJvFieldDataConnector*>(Source)) SetDataField(other->DataField());
}

namespace {
constexpr rtl::TPropInfo kConnectorProps[] = {
    rtl::Prop<&TJvDataConnector::DataSource, &TJvDataConnector::SetDataSource>("DataSource"),
};
constexpr rtl::TPropInfo kFieldConnectorProps[] = {
    rtl::Prop<&TJvFieldDataConnector::DataField, &TJvFieldDataConnector::SetDataField>("DataField"),
};
}  // namespace

void InitializeJvDataSourceIntf() {
  rtl::RegisterProperties(TJvDataConnector::StaticClass(), kConnectorProps);
  rtl::RegisterProperties(TJvFieldDataConnector::StaticClass(), kFieldConnectorProps);
}

void FinalizeJvDataSourceIntf() {}

}  // namespace controls
