// Data connectors: bind an edit to one field of an outside data source.
// Nothing in this program offers a source, so connectors stay unattached;
// the contract is what the edits call and what a source must offer.
#pragma once

#include <string>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Variant.h"

namespace controls {

using rtl::Integer;

class IJvDataSource : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{6F0ECE0E-0B77-4EC1-8E62-1C5ADE76D6B9}");
  virtual void BeginEdit() = 0;
  virtual bool IsConnected() = 0;
  virtual void* FieldByName(const std::string& Name) = 0;
  virtual bool FieldIsNull(void* Field) = 0;
  virtual bool FieldCanModify(void* Field) = 0;
  virtual rtl::Variant GetFieldValue(void* Field) = 0;
  virtual void SetFieldValue(void* Field, const rtl::Variant& Value) = 0;
  virtual std::string GetFieldText(void* Field) = 0;
  virtual void SetFieldText(void* Field, const std::string& Value) = 0;
};

class TJvDataConnector;

// The optional second interface of a source, through which it hears of the
// connectors bound to it; a source without it is refused.
class IJvDataSourceConnectorHandler : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{CCAB936A-6CB4-4047-95C8-7EBFC5DC4B9F}");
  virtual void AddConnector(TJvDataConnector* Connector) = 0;
  virtual void RemoveConnector(TJvDataConnector* Connector) = 0;
};

// Notifications a connector dispatches to itself.
inline constexpr rtl::Cardinal DCN_ACTIVECHANGED = 100, DCN_RECORDCHANGED = 101, DCN_UPDATEDATA = 102,
                               DCN_LAYOUTCHANGED = 103;

class TJvDataConnector : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TJvDataConnector, rtl::TPersistent)
 public:
  TJvDataConnector() = default;

  rtl::IPtr<IJvDataSource> DataSource() const { return FDataSource; }
  void SetDataSource(const rtl::IPtr<IJvDataSource>& Value);
  bool Active() const noexcept { return FActive; }
  void SetActive(bool Value) noexcept { FActive = Value; }
  bool Modified() const noexcept { return FModified; }
  bool Locked() const noexcept { return FLockCount > 0; }

  void ReloadFromSource();
  void NoteModified();
  void BeginSourceEdit();
  void WriteBackPending();
  virtual bool EditAllowed();
  void Assign(rtl::TPersistent* Source) override;
  void Dispatch(rtl::TMessage& Message) override;

 protected:
  void Destruct() override;
  virtual void SourceAttached();
  virtual void SourceDetached();
  virtual void ActivityChanged() { NotifyConnector(DCN_RECORDCHANGED); }
  virtual void ShowFieldValue() {}
  virtual void StoreControlValue() {}
  virtual void FieldsChanged() { NotifyConnector(DCN_RECORDCHANGED); }
  void NotifyConnector(rtl::Cardinal Id);
  // Runs Work locked; false when the work freed the connector (showing a
  // value fires the control's OnChange, and its handler may free the
  // control with its connector): touch nothing of it then.
  template <class F>
  bool UnderLock(F Work) {
    const rtl::TObjectWatch alive(this);
    ++FLockCount;
    rtl::TFinally unlocked([this, &alive] {
      if (alive.Alive()) --FLockCount;
    });
    Work();
    return alive.Alive();
  }

  rtl::IPtr<IJvDataSource> FDataSource;
  Integer FLockCount = 0;
  bool FModified = false;
  bool FActive = false;
  // Set while a source is let go, so the control shows it has none; an
  // unattached connector otherwise leaves what its control shows alone.
  bool FDetaching = false;
};

// A field of a data source, by name. Every answer of the source may free
// the field (with its connector and control): each routine holds the source
// itself and touches the field no more once it is gone; Resolve answers
// whether the field is still there.
class TJvDataConnectorField : public rtl::TObject {
  RTL_DECLARE_CLASS(TJvDataConnectorField, rtl::TObject)
 public:
  bool Resolve(IJvDataSource* Source);
  const std::string& Name() const noexcept { return FName; }
  void Rename(const std::string& Value);
  bool IsValid();
  bool CanModify();
  bool IsNull();
  rtl::Variant Value();
  void SetValue(const rtl::Variant& Value);
  std::string Text();
  void SetText(const std::string& Value);

 private:
  // The source and the field resolved, held by the caller; false when there
  // is none (or the field went while it was resolved).
  bool Valid(rtl::IPtr<IJvDataSource>& Source, void*& Field);
  rtl::IPtr<IJvDataSource> FSource;
  std::string FName;
  void* FField = nullptr;
};

class TJvFieldDataConnector : public TJvDataConnector {
  RTL_DECLARE_CLASS(TJvFieldDataConnector, TJvDataConnector)
 public:
  TJvFieldDataConnector() = default;
  const std::string& DataField() const { return FField->Name(); }
  void SetDataField(const std::string& Value);
  TJvDataConnectorField* Field() const noexcept { return FField; }
  bool EditAllowed() override;
  void Assign(rtl::TPersistent* Source) override;

 protected:
  void Construct() override;
  void Destruct() override;
  // Whether the connector is still there afterwards.
  virtual bool ResolveField();
  void SourceAttached() override;
  void SourceDetached() override;
  void ActivityChanged() override;
  void FieldsChanged() override;

 private:
  TJvDataConnectorField* FField = nullptr;
};

void InitializeJvDataSourceIntf();
void FinalizeJvDataSourceIntf();

}  // namespace controls
