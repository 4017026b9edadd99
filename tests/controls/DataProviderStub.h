// A data provider over one top list for the data-provider tests and the
// controls' API fuzz target (header only):
//
//   auto provider = IPtr<TDataProviderStub>(rtl::Create<TDataProviderStub>());
//   provider->Top = <its top list>;  provider->Contexts = <a context list, or none>;
//   provider->Wanted = <the consumer extensions it asks for>;
//
// It tells its listeners of every change, each listener registered when
// the change began and still registered when its turn comes (one told
// before may have gone), and stops if one frees it. Changes records every
// announcement. Consumers are not counted (their owners free them, maybe
// inside an access): the stack keeps plain pointers, and a consumer the
// caller names Gone is answered as none and noted in AskedForGone.
#pragma once

#include <algorithm>
#include <vector>

#include "controls/JvDataProvider.h"
#include "platform/rtl/Object.h"

namespace testsupport {

class TDataProviderStub : public rtl::TInterfacedObject, public controls::IJvDataProvider {
 public:
  template <class T>
  using IPtr = rtl::IPtr<T>;
  using TReason = controls::TJvProviderChangeReason;
  struct TChange {
    bool Before;
    TReason Reason;
  };

  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<controls::IJvDataProvider>(this, IID, Obj)) return rtl::S_OK;
    if ((IID == controls::IJvDataItems::IID || IID == controls::IJvDataIDLookup::IID) && Top)
      return Top->QueryInterface(IID, Obj);
    if (IID == controls::IJvDataContextList::IID && Contexts) return Contexts->QueryInterface(IID, Obj);
    return rtl::TInterfacedObject::QueryInterface(IID, Obj);
  }
  void AddChangeListener(controls::IJvDataChangeListener* L) override { Listeners.emplace_back(L); }
  void RemoveChangeListener(controls::IJvDataChangeListener* L) override {
    const auto at = std::find_if(Listeners.begin(), Listeners.end(), [L](const auto& x) { return x.Get() == L; });
    if (at != Listeners.end()) Listeners.erase(at);
  }
  IPtr<controls::IJvDataItems> TopItems() override { return Top; }
  // A listener may free the source (delete the item): those after it are
  // handed none.
  void BeforeChange(TReason R, rtl::IInterface* Source) override {
    Changes.push_back({true, R});
    const controls::TJvAnnouncedSource source(Source);
    Tell([&](controls::IJvDataChangeListener* l) { l->ChangePending(this, R, source.Get()); });
  }
  void AfterChange(TReason R, rtl::IInterface* Source) override {
    Changes.push_back({false, R});
    const controls::TJvAnnouncedSource source(Source);
    Tell([&](controls::IJvDataChangeListener* l) { l->ChangeApplied(this, R, source.Get()); });
  }
  controls::TClassArray ExtensionClasses() override { return Wanted; }
  void PushConsumer(controls::IJvDataConsumer* C) override { Consumers.push_back(C); }
  IPtr<controls::IJvDataConsumer> CurrentConsumer() override {
    if (Consumers.empty()) return nullptr;
    if (Gone && Consumers.back() == Gone) {
      AskedForGone = true;
      return nullptr;
    }
    return IPtr<controls::IJvDataConsumer>(Consumers.back());
  }
  void PopConsumer() override {
    if (!Consumers.empty()) Consumers.pop_back();
  }
  void PushContext(controls::IJvDataContext* C) override { ContextStack.emplace_back(C); }
  IPtr<controls::IJvDataContext> CurrentContext() override {
    return ContextStack.empty() ? nullptr : ContextStack.back();
  }
  void PopContext() override {
    if (!ContextStack.empty()) ContextStack.pop_back();
  }

  IPtr<controls::IJvDataItems> Top;
  IPtr<controls::IJvDataContextList> Contexts;
  std::vector<IPtr<controls::IJvDataChangeListener>> Listeners;
  std::vector<controls::IJvDataConsumer*> Consumers;
  std::vector<IPtr<controls::IJvDataContext>> ContextStack;
  std::vector<TChange> Changes;
  controls::TClassArray Wanted;
  // A consumer the caller has freed, and whether it was asked for after.
  controls::IJvDataConsumer* Gone = nullptr;
  bool AskedForGone = false;

 private:
  template <class F>
  void Tell(F f) {
    const rtl::TObjectWatch alive(this);
    std::vector<controls::IJvDataChangeListener*> now;
    for (const auto& l : Listeners) now.push_back(l.Get());
    for (controls::IJvDataChangeListener* l : now) {
      if (!alive.Alive()) return;
      if (std::any_of(Listeners.begin(), Listeners.end(), [l](const auto& x) { return x.Get() == l; })) f(l);
    }
  }
};

}  // namespace testsupport
