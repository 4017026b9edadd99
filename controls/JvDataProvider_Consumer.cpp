// The data consumer, its extension base, the item selection and the view
// list.
#include "controls/JvDataProvider.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"

// Ties a component to a data provider and keeps a selection and a flat list of rows in step with
// it. The provider's announcements enter the consumer through ChangePending and ChangeApplied,
// which pass them to the attached extensions; changes made by extensions go back through
// FinishChange and BroadcastViewChange. The view list stores only IDs, levels and flags, and finds
// the items again through the provider when asked. Handlers, extensions and visibility answers may
// free the objects at work, so the code watches them and stops once one is gone. A view being
// walked puts off reloads until the outermost walk ends.
RTL_IMPLEMENT_CLASS(controls::TJvDataConsumer)
RTL_IMPLEMENT_CLASS(controls::TJvDataConsumerAggregatedObject)
RTL_IMPLEMENT_CLASS(controls::TJvDataConsumerItemSelect)
RTL_IMPLEMENT_CLASS(controls::TJvCustomDataConsumerViewList)
RTL_IMPLEMENT_CLASS(controls::TJvDataConsumerViewList)

namespace controls {

using rtl::TGUID;

namespace {
// Gives nil for an extension of another kind, so callers test the result before they use it.
TJvDataConsumerAggregatedObject* ConsumerExtension(TExtensibleInterfacedPersistent* Owner, Integer Index) {
  return dynamic_cast<TJvDataConsumerAggregatedObject*>(Owner->Extension(Index));
}

// A walk of an owner's consumer extensions in list order that the calls
// made on the way may change: a call may detach extensions (itself among
// them) or attach others. Each extension attached when its turn comes is
// taken once, none is passed over because the list moved under the walk,
// and the walk ends when the owner is freed.
class TExtensionWalk {
 public:
  explicit TExtensionWalk(TExtensibleInterfacedPersistent* Owner) : FOwner(Owner), FOwnerAlive(Owner) {}
  TExtensionWalk(const TExtensionWalk&) = delete;
  TExtensionWalk& operator=(const TExtensionWalk&) = delete;

  // The first extension not taken yet; nil when there is none.
  TJvDataConsumerAggregatedObject* Next() {
    // Has to come first: FOwner is a plain pointer, and the call made for the last extension may
    // have freed it.
    if (!FOwnerAlive.Alive()) return nullptr;
    // The search starts at 0 on each call instead of keeping an index. With extensions A, B, C, if
    // A detaches itself during its call, B moves to index 0 and is still found; a kept index of 1
    // would pass it over.
    for (Integer i = 0; i < FOwner->ExtensionCount(); ++i)
      if (TJvDataConsumerAggregatedObject* ext = ConsumerExtension(FOwner, i); ext && !Taken(ext)) {
        // Recorded before it is handed out, so an extension that stays attached is not returned a
        // second time.
        FTaken.emplace_back(ext, rtl::TObjectWatch(ext));
        return ext;
      }
    return nullptr;
  }

 private:
  // A watch that ended marks an extension gone, whose address a new one
  // may have taken.
  bool Taken(const rtl::TObject* Ext) const {
    return std::any_of(FTaken.begin(), FTaken.end(), [&](const auto& t) { return t.first == Ext && t.second.Alive(); });
  }

  TExtensibleInterfacedPersistent* FOwner;
  rtl::TObjectWatch FOwnerAlive;
  // The address is only compared, never followed; the watch beside it tells whether the address
  // still stands for the extension that was taken.
  std::vector<std::pair<const rtl::TObject*, rtl::TObjectWatch>> FTaken;
};

// Calls f on every consumer extension in list order (see TExtensionWalk).
template <class F>
void ForEachExtension(TExtensibleInterfacedPersistent* Owner, F f) {
  TExtensionWalk walk(Owner);
  while (TJvDataConsumerAggregatedObject* ext = walk.Next()) f(ext);
}

// A nil source, or one that is no item, gives nil; callers take that as nothing to do.
IPtr<IJvDataItem> ItemOf(rtl::IInterface* Source) {
  IPtr<IJvDataItem> item;
  if (Source) rtl::Supports(Source, item);
  return item;
}

// Brackets provider access of a consumer; leaves also on failure. It
// leaves the provider it entered, which it holds: the work inside may free
// the consumer (through its callbacks) or give it another provider.
class TAccess {
 public:
  // The provider is held before BeginAccess runs. If BeginAccess throws, the destructor does not
  // run, so a context that was not entered is not left either.
  explicit TAccess(TJvDataConsumer* Consumer) : FProvider(Consumer->Provider()) { Consumer->BeginAccess(); }
  ~TAccess() noexcept(false) {
    // More exceptions in flight than at construction means this scope is being unwound. A second
    // exception leaving the destructor would then end the program, so it is swallowed; on a normal
    // exit it goes on to the caller.
    if (std::uncaught_exceptions() > FExceptions) {
      try {
        LeaveConsumerContext(FProvider.Get());
      } catch (...) {
      }
    } else {
      LeaveConsumerContext(FProvider.Get());
    }
  }
  TAccess(const TAccess&) = delete;
  TAccess& operator=(const TAccess&) = delete;

 private:
  IPtr<IJvDataProvider> FProvider;
  // The count at construction, not zero, is the measure: an access opened by clean-up code during
  // an unwinding still reports its own failures.
  int FExceptions = std::uncaught_exceptions();
};
}  // namespace

// ------------------------------------------------------------------ consumer

TJvDataConsumer::TJvDataConsumer(rtl::TComponent* AOwner, std::vector<Integer> Attributes) : FOwner(AOwner) {
  // Repeated attributes are dropped and the first place is kept: {3, 1, 3} is stored as {3, 1}.
  for (Integer a : Attributes)
    if (std::find(FAttributes.begin(), FAttributes.end(), a) == FAttributes.end()) FAttributes.push_back(a);
}

// The handlers are cleared first, so that giving up the provider calls none of them on a consumer
// that is going away. AssignProvider then takes it off the provider's listeners, and the servers
// are dropped only after they could be told of the change.
void TJvDataConsumer::BeforeDestruction() {
  BeforeConsumerChange = nullptr;
  AfterConsumerChange = nullptr;
  BeforeProviderChange = nullptr;
  AfterProviderChange = nullptr;
  AfterCreateExtension = nullptr;
  BeforeCreateExtension = nullptr;
  AssignProvider(nullptr);
  FServers.clear();
  inherited::BeforeDestruction();
}

bool TJvDataConsumer::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataConsumer, IJvDataChangeListener, IJvDataConsumerSource,
                            IJvDataConsumerLinkNotify>(this, IID, Obj) ||
         inherited::OwnInterface(IID, Obj);
}

bool TJvDataConsumer::HasAttribute(Integer Attribute) {
  return std::find(FAttributes.rbegin(), FAttributes.rend(), Attribute) != FAttributes.rend();
}

void TJvDataConsumer::StartChange(TJvConsumerChangeReason Reason) {
  if (BeforeConsumerChange) BeforeConsumerChange(this, Reason);
}

void TJvDataConsumer::FinishChange(TJvConsumerChangeReason Reason) {
  // Repaints before the handler runs, since the handler may free this consumer and FOwner could
  // not be read after it.
  if (auto* control = dynamic_cast<gui::TControl*>(FOwner)) control->Invalidate();
  if (AfterConsumerChange) AfterConsumerChange(this, Reason);
}

void TJvDataConsumer::BeginAccess() {
  EnterConsumerContext(FProvider.Get(), static_cast<IJvDataConsumer*>(this), FContext.Get());
}

void TJvDataConsumer::EndAccess() { LeaveConsumerContext(FProvider.Get()); }

// The item, and each announcement's source, is handed on as the calls
// before left it (TJvAnnouncedSource): any of them may delete it.
void TJvDataConsumer::ReportSelection(IJvDataItem* Item) {
  const rtl::TObjectWatch alive(this), there(Item ? Item->Implementor() : nullptr);
  ForEachExtension(this,
                   [&](TJvDataConsumerAggregatedObject* ext) { ext->SelectionReported(there.Alive() ? Item : nullptr); });
  if (!alive.Alive() || !there.Alive()) return;
  // Execution comes last, after the extensions have heard of the selection, and only if both the
  // consumer and the item outlived those calls. An item without IJvDataItemExecute is just
  // reported.
  IPtr<IJvDataItemExecute> execute;
  if (rtl::Supports(Item, execute)) execute->Execute(FOwner);
}

void TJvDataConsumer::ChangePending(IJvDataProvider* Provider, TJvProviderChangeReason Reason,
                                    rtl::IInterface* Source) {
  // Each callback and extension may free the consumer (with its owner).
  const rtl::TObjectWatch alive(this);
  // Set up before the first handler runs. The handler gets the raw Source, as nothing could have
  // deleted it yet; the extensions get what source still holds.
  const TJvAnnouncedSource source(Source);
  if (BeforeProviderChange) BeforeProviderChange(Provider, Reason, Source);
  if (!alive.Alive()) return;
  ForEachExtension(this, [&](TJvDataConsumerAggregatedObject* ext) {
    ext->ProviderNoteChanging(Provider, Reason, source.Get());
  });
  // The provider is let go only after the extensions have heard the announcement, so they can
  // still reach it while they handle it.
  if (alive.Alive() && Reason == prcProviderDestroying) AssignProvider(nullptr);
}

void TJvDataConsumer::ChangeApplied(IJvDataProvider* Provider, TJvProviderChangeReason Reason,
                                    rtl::IInterface* Source) {
  const rtl::TObjectWatch alive(this);
  const TJvAnnouncedSource source(Source);
  if (AfterProviderChange) AfterProviderChange(Provider, Reason, Source);
  if (!alive.Alive()) return;
  ForEachExtension(this, [&](TJvDataConsumerAggregatedObject* ext) {
    ext->ProviderNoteChanged(Provider, Reason, source.Get());
  });
  if (!alive.Alive()) return;
  // A rebuild of the views goes through BroadcastViewChange, which ends in FinishChange(crcView)
  // itself; calling FinishChange here as well would announce the one change twice.
  if (Reason == prcViewsRebuild) BroadcastViewChange(nullptr);
  else FinishChange(crcData);
}

void TJvDataConsumer::LinkedItemChanged(IJvDataConsumerServer* Server, IJvDataItem* Item) {
  const rtl::TObjectWatch there(Item ? Item->Implementor() : nullptr);
  ForEachExtension(this, [&](TJvDataConsumerAggregatedObject* ext) {
    ext->LinkedItemChanged(Server, there.Alive() ? Item : nullptr);
  });
}

void TJvDataConsumer::ServerAttached(IJvDataConsumerServer* Server) {
  if (Server) FServers.emplace_back(Server);
}

void TJvDataConsumer::ServerDetached(IJvDataConsumerServer* Server) {
  // Takes out one entry only, and an unknown server changes nothing.
  for (size_t i = 0; i < FServers.size(); ++i)
    if (FServers[i].Get() == Server) {
      FServers.erase(FServers.begin() + std::ptrdiff_t(i));
      return;
    }
}

bool TJvDataConsumer::ExtensionSwitchAllowed() {
  // While a fixup or a context name is pending, extensions hold values read from a stream that are
  // not applied yet, so they are not told of a switch.
  return ExtensionCount() > 0 && !FFixupPending && !FHasPendingContext;
}

bool TJvDataConsumer::IsOwnerLoading() { return FOwner && FOwner->ComponentState().Contains(rtl::csLoading); }

bool TJvDataConsumer::NeedExtensionFixups() {
  // There are two separate grounds. The consumer's own pending flag counts only once the owner has
  // finished loading, while an extension marked as streamed without a provider counts at any time.
  if (FFixupPending && !IsOwnerLoading()) return true;
  for (Integer i = 0; i < ExtensionCount(); ++i)
    if (TJvDataConsumerAggregatedObject* ext = ConsumerExtension(this, i))
      if (ext->StreamedWithoutProvider()) return true;
  return false;
}

// A context name waits as long as the owner is loading; after that AssignProvider may use it as
// soon as there is a provider.
bool TJvDataConsumer::NeedContextFixup() { return FHasPendingContext && !IsOwnerLoading(); }

bool TJvDataConsumer::IsLoading() { return NeedExtensionFixups() || NeedContextFixup(); }

// The callbacks, extensions and servers told on the way may free the
// consumer (with the control that owns it): nothing of it is touched after
// one that did.
void TJvDataConsumer::AssignProvider(IJvDataProvider* Value) {
  if (Value == FProvider.Get()) return;
  const rtl::TObjectWatch alive(this);
  StartChange(crcProvider);
  if (!alive.Alive()) return;
  if (FProvider) FProvider->RemoveChangeListener(static_cast<IJvDataChangeListener*>(this));
  // FProvider is still the old provider here, so an extension can finish its work with it before
  // the switch. The listener is already off, so this consumer no longer hears that provider's
  // announcements.
  if (ExtensionSwitchAllowed())
    ForEachExtension(this, [](TJvDataConsumerAggregatedObject* ext) { ext->ProviderSwitching(); });
  if (!alive.Alive()) return;
  FProvider = Value;
  if (FProvider) FProvider->AddChangeListener(static_cast<IJvDataChangeListener*>(this));
  // A name read for the context waits for a provider, and is taken once:
  // one the provider does not know is reported after the provider is set
  // up with its first context, rather than failing this and every later
  // assignment (the consumer's freeing among them) half way.
  bool contextSet = false;
  std::exception_ptr contextFailure;
  // FHasPendingContext stays set while SetContext runs. ContextSwitched therefore skips its check
  // of which extensions survive, and those that wait for their fixup are not detached.
  if (FProvider && NeedContextFixup()) {
    const std::string name = FPendingContextName;
    try {
      SetContext(name);
      contextSet = true;
    } catch (...) {
      contextFailure = std::current_exception();
    }
    if (!alive.Alive()) return;
    FHasPendingContext = false;
    FPendingContextName.clear();
  }
  if (!contextSet) {
    IPtr<IJvDataContextList> contexts;
    if (FProvider && rtl::Supports(FProvider, contexts) && contexts->ContextCount() > 0)
      SetContextRef(contexts->ContextAt(0).Get());
    else
      SetContextRef(nullptr);
  }
  if (!alive.Alive()) return;
  // Comes after the context is chosen, because UpdateExtensions asks the provider for its
  // extension classes inside that context.
  ProviderSwitched();
  if (!alive.Alive()) return;
  if (!IsLoading()) {
    // A server told may detach itself or another: each one attached when
    // the telling began, and still attached, is told once.
    const std::vector<IPtr<IJvDataConsumerServer>> servers = FServers;
    for (const IPtr<IJvDataConsumerServer>& server : servers) {
      if (!alive.Alive()) break;
      if (std::any_of(FServers.begin(), FServers.end(), [&](const auto& s) { return s.Get() == server.Get(); }))
        server->ClientProviderChanged(static_cast<IJvDataConsumerLinkNotify*>(this));
    }
  }
  if (!alive.Alive()) return;
  // The fixups need the new provider, its context and the extensions created for it, so they run
  // after ProviderSwitched. The flag is cleared only when all of them have run; an exception
  // leaves it set.
  if (NeedExtensionFixups()) {
    ForEachExtension(this, [](TJvDataConsumerAggregatedObject* ext) { ext->ApplyFixup(); });
    if (!alive.Alive()) return;
    FFixupPending = false;
  }
  BroadcastViewChange(nullptr);
  if (alive.Alive()) FinishChange(crcProvider);
  // Thrown last, so the caller learns of the unknown context name while the consumer is already
  // complete with its provider, first context and extensions.
  if (contextFailure) std::rethrow_exception(contextFailure);
}

void TJvDataConsumer::ProviderSwitched() {
  const rtl::TObjectWatch alive(this);
  // With a fixup or context name pending, no extension is told or detached; they wait as they are.
  // Otherwise an extension stays if it was set up before there was a provider or says it survives,
  // and the rest are detached before UpdateExtensions adds what the new provider wants.
  if (!FFixupPending && !FHasPendingContext) {
    TExtensionWalk walk(this);
    while (TJvDataConsumerAggregatedObject* ext = walk.Next()) {
      if (ext->StreamedWithoutProvider() || ext->SurvivesProviderSwitch()) ext->ProviderSwitched();
      else DetachExtension(ext);
    }
  }
  if (alive.Alive()) UpdateExtensions();
}

void TJvDataConsumer::ContextSwitched() {
  const rtl::TObjectWatch alive(this);
  // Follows the same rule as ProviderSwitched, but asks whether the extension survives a change of
  // context; a provider may want other extensions in another context.
  if (!FFixupPending && !FHasPendingContext) {
    TExtensionWalk walk(this);
    while (TJvDataConsumerAggregatedObject* ext = walk.Next()) {
      if (ext->StreamedWithoutProvider() || ext->SurvivesContextSwitch()) ext->ContextSwitched();
      else DetachExtension(ext);
    }
  }
  if (alive.Alive()) UpdateExtensions();
}

void TJvDataConsumer::UpdateExtensions() {
  // Without a provider the extensions are cleared, including those that ProviderSwitched has just
  // kept.
  if (!FProvider) {
    ClearExtensions();
    return;
  }
  TClassArray classes;
  {
    // The access covers only the question for the classes and is closed before any extension is
    // made, so the creation handlers do not run inside it.
    TAccess access(this);
    classes = FProvider->ExtensionClasses();
  }
  const rtl::TObjectWatch alive(this);
  for (rtl::TClass cls : classes) {
    // Only classes not yet present are created, so calling this again after each switch adds no
    // second extension of a class.
    if (ExtensionIndexOfClass(cls) < 0) CreateExtensionOf(cls, false);
    if (!alive.Alive()) return;
  }
  // Attribute 3 asks for a view list. It is added only if neither the provider's classes nor an
  // earlier call supplied one, and it goes through ExtensionCreated so that its rows are loaded.
  if (HasAttribute(3) && !FindExtension<TJvDataConsumerViewList>())
    CreateExtensionOf(&TJvDataConsumerViewList::StaticClass(), true);
}

void TJvDataConsumer::CreateExtensionOf(rtl::TClass AClass, bool IsViewList) {
  const rtl::TObjectWatch alive(this);
  if (BeforeCreateExtension) BeforeCreateExtension(this, AClass);
  if (!alive.Alive() || !AClass) return;
  TAggregatedPersistentEx* made = CreateExtension(AClass, this);
  if (!alive.Alive()) {
    made->Free();  // attached to nothing: the consumer went while it was made
    return;
  }
  // Gives nil if the class made is not a consumer extension; the after-create handler is then
  // called with nil.
  auto* ext = dynamic_cast<TJvDataConsumerAggregatedObject*>(made);
  if (IsViewList) ExtensionCreated(ext);
  else if (AfterCreateExtension) AfterCreateExtension(this, ext);
}

void TJvDataConsumer::ExtensionCreated(TJvDataConsumerAggregatedObject* Extension) {
  const rtl::TObjectWatch alive(this);
  if (AfterCreateExtension) AfterCreateExtension(this, Extension);
  if (!alive.Alive()) return;
  // Loads after the handler has run, so that whatever the handler set on the view already applies
  // to these rows.
  if (auto* view = dynamic_cast<TJvCustomDataConsumerViewList*>(Extension)) view->Reload();
}

void TJvDataConsumer::SetContextRef(IJvDataContext* Value) {
  if (Value == FContext.Get()) return;
  // A context must lead back, through its list, to the provider in use. Nil needs no such check
  // and stands for no context.
  if (Value) {
    IPtr<IJvDataContextList> owner = Value->OwnerContexts();
    IPtr<IJvDataProvider> provider = owner ? owner->ListProvider() : nullptr;
    if (provider.Get() != FProvider.Get())
      throw EJvLibDataConsumer("The specified context is not part of the same provider");
  }
  const rtl::TObjectWatch alive(this);
  StartChange(crcContext);
  if (!alive.Alive()) return;
  // FContext still holds the old context during these calls, as FProvider holds the old provider
  // in AssignProvider.
  if (ExtensionSwitchAllowed())
    ForEachExtension(this, [](TJvDataConsumerAggregatedObject* ext) { ext->ContextSwitching(); });
  if (!alive.Alive()) return;
  FContext = Value;
  ContextSwitched();
  if (alive.Alive()) FinishChange(crcContext);
}

std::string TJvDataConsumer::Context() const { return FContext ? FContext->ReadName() : std::string(); }

void TJvDataConsumer::SetContext(const std::string& Value) {
  // Compared before the provider is looked at, so setting the name already in force, or an empty
  // one when there is no context, does not throw even without a provider.
  if (Value == Context()) return;
  if (!FProvider) {
    // While the owner loads, the context may be read before the provider. The name is kept and
    // applied later by AssignProvider or OwnerLoaded; outside loading the same call is an error.
    if (IsOwnerLoading()) {
      FPendingContextName = Value;
      FHasPendingContext = true;
      return;
    }
    throw EJvLibDataConsumer("You must specify a provider before setting the context");
  }
  if (Value.empty()) {
    SetContextRef(nullptr);
    return;
  }
  IPtr<IJvDataContextList> contexts;
  if (!rtl::Supports(FProvider, contexts)) throw EJvLibDataConsumer("Provider does not support contexts");
  IPtr<IJvDataContext> context = contexts->ResolveContext(Value);
  if (!context) throw EJvLibDataConsumer("Provider has no context named \"" + Value + "\"");
  SetContextRef(context.Get());
}

bool TJvDataConsumer::IsContextStored() {
  IPtr<IJvDataContextList> contexts;
  if (!FProvider || !rtl::Supports(FProvider, contexts) || contexts->ContextCount() == 0) return false;
  // AssignProvider picks the first context by itself, so only another choice needs storing. With
  // contexts A and B, A is not stored, while B or no context is.
  return contexts->ContextAt(0).Get() != FContext.Get();
}

void TJvDataConsumer::OwnerLoaded() {
  const rtl::TObjectWatch alive(this);
  // The context goes first, because the fixups look up their items inside it. The pending flag is
  // cleared after SetContext, which keeps ContextSwitched from detaching extensions that still
  // wait for their fixup.
  if (FHasPendingContext) {
    const std::string name = FPendingContextName;
    SetContext(name);
    if (!alive.Alive()) return;
    FHasPendingContext = false;
    FPendingContextName.clear();
  }
  if (FFixupPending) {
    ForEachExtension(this, [](TJvDataConsumerAggregatedObject* ext) { ext->ApplyFixup(); });
    if (alive.Alive()) FFixupPending = false;
  }
}

void TJvDataConsumer::BroadcastViewChange(TJvDataConsumerAggregatedObject* Extension) {
  const rtl::TObjectWatch alive(this);
  // The consumer announces the view change even if an extension throws on the way, unless it was
  // itself freed.
  rtl::TFinally finished([&] {
    if (alive.Alive()) FinishChange(crcView);
  });
  ForEachExtension(this, [&](TJvDataConsumerAggregatedObject* ext) {
    // The extension that caused the change is left out, or it would answer its own report. With
    // nil, every extension reached by the walk is told.
    if (ext != Extension) ext->OtherViewChanged(Extension);
  });
}

// ----------------------------------------------------------- extension base

TJvDataConsumer* TJvDataConsumerAggregatedObject::ConsumerImpl() const {
  return dynamic_cast<TJvDataConsumer*>(Owner());
}

void TJvDataConsumerAggregatedObject::ExtensionChanged(TJvConsumerChangeReason Reason) {
  TJvDataConsumer* consumer = ConsumerImpl();
  // A change made without a provider marks the extension, and ProviderSwitched then keeps it when
  // a provider arrives. With a provider present the mark is taken off.
  FStreamedWithoutProvider = !consumer->Provider();
  consumer->FinishChange(Reason);
}

void TJvDataConsumerAggregatedObject::ReportViewChange() { ConsumerImpl()->BroadcastViewChange(this); }

void TJvDataConsumerAggregatedObject::RequestFixup() {
  // Two marks are set: the consumer's flag makes OwnerLoaded or AssignProvider call ApplyFixup,
  // and the extension's own mark protects it from being detached at the next switch.
  ConsumerImpl()->SetFixupPending();
  FStreamedWithoutProvider = true;
}

IPtr<IJvDataItems> TJvDataConsumerAggregatedObject::ViewRootItems() {
  TJvDataConsumer* consumer = ConsumerImpl();
  IPtr<IJvDataConsumerSelection> selection;
  // A selected item makes its sub-list the root of the view. If it has no sub-list the result is
  // nil and the view stays empty; the provider's own list is used only when nothing is selected.
  if (rtl::Supports(static_cast<IJvDataConsumer*>(consumer), selection))
    if (IPtr<IJvDataItem> selected = selection->SelectedItem()) {
      IPtr<IJvDataItems> sub;
      rtl::Supports(selected, sub);
      return sub;
    }
  IPtr<IJvDataItems> items;
  if (IPtr<IJvDataProvider> provider = consumer->Provider()) rtl::Supports(provider, items);
  return items;
}

// ------------------------------------------------------------ item selection

bool TJvDataConsumerItemSelect::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataConsumerSelection>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

void TJvDataConsumerItemSelect::SelectItem(IJvDataItem* Item) {
  // Selecting the same item again ends here and reports nothing, which also keeps handlers that
  // set the selection back from going round in a circle.
  if (Item == FItem.Get()) return;
  FItem.Set(Item);
  ReportViewChange();
}

std::string TJvDataConsumerItemSelect::Item() {
  IJvDataItem* item = FItem.Get();
  return item ? item->ReadID() : std::string();
}

void TJvDataConsumerItemSelect::SetItem(const std::string& Value) {
  // Compares IDs, so nothing is looked up for the item already selected; an empty value against no
  // selection ends here too.
  if (Value == Item()) return;
  if (Value.empty()) {
    SelectItem(nullptr);
    return;
  }
  TJvDataConsumer* consumer = ConsumerImpl();
  if (!consumer->Provider()) {
    rtl::TComponent* owner = consumer->OwnerComponent();
    // During loading the item's ID may be read before there is a provider. It is kept as text, and
    // RequestFixup arranges for ApplyFixup to select it later.
    if (owner && owner->ComponentState().Contains(rtl::csLoading)) {
      FPendingItem = Value;
      RequestFixup();
      return;
    }
    throw EJvLibDataConsumer("You must specify a provider before setting the item");
  }
  // The lookup has to run inside this consumer's context, as the provider may answer with other
  // items in another one.
  TAccess access(consumer);
  IPtr<IJvDataIDLookup> lookup;
  if (!rtl::Supports(consumer->Provider(), lookup)) throw rtl::EIntfCastError("Interface not supported");
  // Selecting it runs handlers, which may delete it.
  const TJvDataItemRef found = lookup->FindID(Value, true);
  if (!found) throw EJvLibDataConsumer("Item not found in the selected context");
  SelectItem(found.Get());
}

void TJvDataConsumerItemSelect::ApplyFixup() {
  // The ID is taken out before it is used, so a name that cannot be found fails once and is not
  // tried again at the next fixup.
  const std::string pending = FPendingItem;
  FPendingItem.clear();
  SetItem(pending);
}

void TJvDataConsumerItemSelect::ProviderNoteChanging(IJvDataProvider*, TJvProviderChangeReason Reason,
                                                     rtl::IInterface* Source) {
  if (Reason != prcItemDeleted || !FItem.Get()) return;
  TJvDataItemRef item = ItemOf(Source);
  if (!item) return;
  TAccess access(ConsumerImpl());
  // Deleting an item takes its descendants with it, so the selection is dropped both for the item
  // itself and for an ancestor. It is done before the deletion, while the chain of parents can
  // still be followed.
  if (item.Get() == FItem.Get() || item->IsAncestorOf(FItem.Get(), false)) FItem.Reset();
}

// A clear says nothing of each item it deletes, and an item that a sub-list
// someone holds keeps alive loses its place with its ancestor (so does one
// whose deletion was announced after a listener had freed it): a selection
// that no longer leads up to the provider's top list is dropped.
void TJvDataConsumerItemSelect::ProviderNoteChanged(IJvDataProvider* Provider, TJvProviderChangeReason Reason,
                                                    rtl::IInterface*) {
  if ((Reason != prcItemsUpdated && Reason != prcItemDeleted) || !FItem.Get() || !Provider) return;
  IPtr<IJvDataItems> top = Provider->TopItems();
  IPtr<IJvDataItem> item = FItem.Held();
  // Lists nest without a cycle; the bound only keeps a broken one finite.
  for (int depth = 0; item && depth < 4096; ++depth) {
    IPtr<IJvDataItems> list = item->OwnerList();
    if (!list) break;
    IPtr<IJvDataItem> parent = list->ParentItem();
    if (!parent) {
      // Implementors are compared and not interface pointers, as one object may be reached through
      // different ones. Arriving here means the chain up from the selection is whole, so it is
      // kept.
      if (top && list->Implementor() == top->Implementor()) return;
      break;
    }
    item = parent;
  }
  item.Reset();
  FItem.Reset();
}

// ------------------------------------------------------------------ view list

bool TJvCustomDataConsumerViewList::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataConsumerView>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// A view made while the consumer already has a provider shows its rows at once; otherwise the rows
// come with a later Reload.
void TJvCustomDataConsumerViewList::Construct() {
  inherited::Construct();
  if (TJvDataConsumer* consumer = ConsumerImpl())
    if (consumer->Provider()) Reload();
}

void TJvCustomDataConsumerViewList::SetLevelIndent(Integer Value) {
  if (Value == FLevelIndent) return;
  FLevelIndent = Value;
  ExtensionChanged(crcSettings);
}

// DeleteRow(0) takes the first row with everything below it, so this runs about once for each
// top-level row. It ends only because DeleteRow removes at least one row for a valid index.
void TJvCustomDataConsumerViewList::ClearRows() {
  while (RowCount() > 0) DeleteRow(0);
}

TJvCustomDataConsumerViewList::TViewWatch::TViewWatch(TJvCustomDataConsumerViewList* View)
    : FView(View), FConsumer(View->ConsumerImpl()), FHasConsumer(View->ConsumerImpl() != nullptr) {}

TJvCustomDataConsumerViewList::TWalk::TWalk(TJvCustomDataConsumerViewList* View)
    : FView(View), FAlive(View), FExceptions(std::uncaught_exceptions()) {
  // Walks nest, so this is a count and not a flag; only the walk that brings it back to 0 may
  // reload.
  ++FView->FWalking;
}

TJvCustomDataConsumerViewList::TWalk::~TWalk() noexcept(false) {
  // The order of the tests matters: FWalking may be touched only while the view lives, and it must
  // be lowered before the other tests can return. A reload follows only at the end of the
  // outermost walk, if rows went stale and the consumer still exists.
  if (!FAlive.ViewAlive() || --FView->FWalking > 0 || !FView->FStale || !FAlive.Alive()) return;
  // No reload runs while an exception unwinds this scope; FStale stays set for a later walk to act
  // on.
  if (std::uncaught_exceptions() > FExceptions) return;
  FView->Reload();
}

void TJvCustomDataConsumerViewList::Reload() {
  // Asked for inside a walk of the rows (by an answer or a handler the
  // walk called), a load would move the rows under it: the walk loads
  // them again once it is done, as for a change announced meanwhile.
  if (Walking()) {
    FStale = true;
    return;
  }
  // A provider whose answers change its items on every load is loaded a
  // few times, never without end.
  constexpr int kMostLoads = 16;
  const TViewWatch alive(this);
  for (int load = 0; load < kMostLoads; ++load) {
    // Cleared before each pass, so that after the pass it tells only whether something asked for a
    // reload during it.
    FStale = false;
    // Counted by hand and not with TWalk, whose end would call Reload again for a stale view
    // instead of letting this loop decide.
    ++FWalking;
    rtl::TFinally walked([&] {
      if (alive.ViewAlive()) --FWalking;
    });
    ClearRows();
    TJvDataConsumer* consumer = ConsumerImpl();
    if (consumer->Provider()) {
      TAccess access(consumer);
      Integer pos = 0;
      if (IPtr<IJvDataItems> root = ViewRootItems()) InsertList(pos, root.Get(), InitialExpandDepth());
    }
    if (!alive.Alive() || !FStale) break;
  }
  if (!alive.Alive()) return;
  // If each of the 16 passes left the rows stale, those of the last pass stay, and the mark is
  // dropped so that the next walk does not start it all over.
  FStale = false;
  ReportViewChange();
}

bool TJvCustomDataConsumerViewList::TakesRow(IJvDataItem* Item) {
  if (!Item) return false;
  // False means hidden, nil or that the view is gone. A caller that goes on after a false answer
  // must check its own watch to tell these apart.
  const TViewWatch alive(this);
  // An item freed by the answer is answered hidden.
  const bool hidden = ItemVisibility(Item) == kVisibilityHidden;
  return alive.Alive() && !hidden;
}

void TJvCustomDataConsumerViewList::RevealItem(IJvDataItem* Item) {
  const TViewWatch alive(this);
  if (!TakesRow(Item) || RowOfItem(Item) >= 0) return;
  IPtr<IJvDataItems> list = Item->OwnerList();
  TJvDataItemRef parent = list ? list->ParentItem() : nullptr;
  if (!parent) return;
  // Works from the outside in: the parent gets its row first, then that row is expanded to show
  // Item. With A over B over C and only A shown, revealing C first expands A to show B, and then B
  // to show C.
  RevealItem(parent.Get());
  if (!alive.Alive() || !parent) return;
  const Integer row = RowOfItem(parent.Get());
  if (row < 0) return;
  // An expanded parent should already show Item, yet no row was found for it above; rows and
  // provider no longer agree.
  if (RowExpanded(row)) throw EJvLibDataConsumer("ViewList out of sync");
  ToggleExpanded(row);
}

std::vector<Cardinal> TJvCustomDataConsumerViewList::TreeLines(Integer Row) {
  if (Row < 0 || Row >= RowCount()) return {};
  const Integer level = RowLevel(Row);
  // One bit for each level above the row, 32 to a word. A row at level 33 needs (33 + 31) / 32 = 2
  // words, and a top-level row gets an empty vector.
  std::vector<Cardinal> bits(size_t((level + 31) / 32), 0);
  Integer row = Row;
  for (Integer d = level - 1; d >= 0; --d) {
    row = ParentRow(row);
    if (row < 0) break;
    // Bit d says that the ancestor at level d has a later sibling, so its line goes on past this
    // row. The ancestor at level 32 lands in word 1, bit 0. The row's own siblings are not
    // covered.
    if (NextSiblingRow(row) >= 0) bits[size_t(d / 32)] |= Cardinal(1) << (d % 32);
  }
  return bits;
}

void TJvCustomDataConsumerViewList::ProviderNoteChanging(IJvDataProvider*, TJvProviderChangeReason Reason,
                                                         rtl::IInterface* Source) {
  if (Reason != prcItemDeleted) return;
  // Must be tested before the TWalk below, which raises the same count. A walk under way holds row
  // numbers that a deletion would shift, so the change is only noted.
  if (Walking()) {
    FStale = true;
    return;
  }
  // Declared before the access, so it is destroyed after it: a reload that was put off starts once
  // the access has been left.
  const TWalk walk(this);
  TJvDataItemRef item = ItemOf(Source);
  if (!item) return;
  TAccess access(ConsumerImpl());
  const Integer row = RowOfItem(item.Get());
  if (row >= 0) {
    DeleteRow(row);
    ReportViewChange();
  }
}

void TJvCustomDataConsumerViewList::ProviderNoteChanged(IJvDataProvider*, TJvProviderChangeReason Reason,
                                                        rtl::IInterface* Source) {
  if (Reason != prcItemAdded && Reason != prcItemsUpdated) return;
  if (Walking()) {
    FStale = true;
    return;
  }
  const TWalk walk(this);
  if (Reason == prcItemsUpdated) {
    // A clear deletes its items without a word for each: the rows of items
    // gone go (from the last, so a row's children go before it).
    TAccess access(ConsumerImpl());
    const TViewWatch alive(this);
    bool changed = false;
    // The count is tested again for each row, because looking up an item may call code that
    // changes the rows.
    for (Integer row = RowCount() - 1; alive.Alive() && row >= 0; --row)
      if (row < RowCount() && !TJvDataItemRef(RowItem(row))) {
        DeleteRow(row);
        changed = true;
      }
    if (changed && alive.Alive()) ReportViewChange();
    return;
  }
  TJvDataItemRef item = ItemOf(Source);
  if (!item) return;
  TAccess access(ConsumerImpl());
  // Each visibility answer may free the item, its parent or this view.
  const TViewWatch alive(this);
  IPtr<IJvDataItems> list = item->OwnerList();
  TJvDataItemRef parent = list ? list->ParentItem() : nullptr;
  if (!parent) {
    // An item without a parent goes to the end of the top level.
    AddChildRow(-1, item.Get());
    if (alive.Alive()) ReportViewChange();
    return;
  }
  Integer row = RowOfItem(parent.Get());
  // The parent has no row, so it lies under a collapsed or unshown ancestor. Only a view that
  // reveals new items opens the way to it; otherwise nothing on screen changes.
  if (row < 0 && RevealNewItems()) {
    RevealItem(parent.Get());
    if (!alive.Alive() || !parent || !item) return;
    row = RowOfItem(parent.Get());
  }
  if (row < 0) return;
  if (RowExpanded(row)) {
    AddChildRow(row, item.Get());
    if (alive.Alive()) ReportViewChange();
  } else if (RevealNewItems()) {
    // ToggleExpanded ignores a row without the children flag, and a parent that has just got its
    // first child still carries its old flags. Expanding then reads the whole list, so the new
    // item needs no separate insert.
    if (!RowHasChildren(row)) SetRowFlags(row, vlfHasList | vlfHasChildren, vlfHasList | vlfHasChildren);
    ToggleExpanded(row);
  }
}

Cardinal TJvDataConsumerViewList::RowFlags(Integer Row) const {
  // A row out of range has no flags, so RowExpanded and RowHasChildren answer false for it without
  // a check of their own.
  return ValidRow(Row) ? FViewItems[size_t(Row)].Flags : 0;
}

Integer TJvDataConsumerViewList::RowLevel(Integer Row) {
  // The level shares the Flags word with the state bits. An invalid row gives -1, which is below
  // every real level.
  return ValidRow(Row) ? Integer(FViewItems[size_t(Row)].Flags & vlfLevelMask) : -1;
}

bool TJvDataConsumerViewList::RowExpanded(Integer Row) { return (RowFlags(Row) & vlfExpanded) != 0; }

bool TJvDataConsumerViewList::RowHasChildren(Integer Row) { return (RowFlags(Row) & vlfHasChildren) != 0; }

void TJvDataConsumerViewList::SetRowFlags(Integer Row, Cardinal Value, Cardinal Mask) {
  if (!ValidRow(Row)) return;
  Cardinal& flags = FViewItems[size_t(Row)].Flags;
  // Bits outside Mask keep their value, and those inside are set or cleared. Value vlfHasList with
  // Mask vlfHasList | vlfHasChildren sets the first and clears the second.
  flags = (flags & ~Mask) | (Value & Mask);
}

void TJvDataConsumerViewList::RemoveRows(Integer From, Integer Count) {
  // Only the count is checked; the caller must see to it that From and From + Count lie within the
  // rows.
  if (Count <= 0) return;
  FViewItems.erase(FViewItems.begin() + From, FViewItems.begin() + From + Count);
}

Cardinal TJvDataConsumerViewList::ItemFlags(IJvDataItem* Item, IPtr<IJvDataItems>* SubList) {
  Cardinal flags = 0;
  IPtr<IJvDataItems> sub;
  if (rtl::Supports(Item, sub)) {
    flags |= vlfHasList;
    // An empty sub-list gives vlfHasList alone: the item can hold children but has none to expand.
    if (sub->ItemCount() > 0) flags |= vlfHasChildren;
  }
  if (SubList) *SubList = sub;
  return flags;
}

void TJvDataConsumerViewList::InsertList(Integer& Pos, IJvDataItems* List, Integer Depth) {
  const TViewWatch alive(this);
  const Integer count = List->ItemCount();
  // Makes room for the whole list at once with blank rows. Unused ones stay together right behind
  // the rows already filled, starting at Pos, which the removal at the end relies on.
  FViewItems.insert(FViewItems.begin() + Pos, size_t(count), TViewListItem{});
  Cardinal level = 0;
  // The row before Pos is taken as the parent, so Pos must be 0 or directly follow the parent's
  // row. A parent at level 2 puts these rows at level 3.
  if (Pos > 0) {
    level = (FViewItems[size_t(Pos - 1)].Flags & vlfLevelMask) + 1;
    FViewItems[size_t(Pos - 1)].Flags |= vlfExpanded;
  }
  // The visibility answers may change the list (an item may delete itself
  // or others): its count is read again for each item, an item gone while
  // asked takes no row, and the rows no item took are removed at the end.
  Integer shown = 0;
  for (Integer i = 0; i < count && i < List->ItemCount(); ++i) {
    const TJvDataItemRef item = List->ItemAt(i);
    const bool takes = TakesRow(item.Get());
    if (!alive.Alive()) return;
    if (!takes) continue;
    ++shown;
    IPtr<IJvDataItems> sub;
    const Cardinal flags = level | ItemFlags(item.Get(), &sub);
    FViewItems[size_t(Pos)] = {item->ReadID(), flags};
    // Depth counts the further levels to open: 0 stops here, 1 opens one more. A negative value
    // does not reach 0 on the way down and opens the whole branch.
    if ((flags & vlfHasChildren) && Depth != 0) {
      Integer childPos = Pos + 1;
      InsertList(childPos, sub.Get(), Depth - 1);
      if (!alive.Alive()) return;
      // The inner call leaves childPos just past the last descendant. If Pos is 4 and two
      // descendants were added, childPos is 7, Pos becomes 6, and the step below moves it to 7 for
      // the next sibling.
      Pos = childPos - 1;
    }
    ++Pos;
  }
  // With a list of 3 items starting at Pos 1 and one of them hidden, shown is 2, Pos has reached 3
  // and the one blank row there is removed.
  RemoveRows(Pos, count - shown);
}

void TJvDataConsumerViewList::InsertRow(Integer Pos, Integer ParentRow, IJvDataItem* Item) {
  if (!TakesRow(Item)) return;
  const Cardinal level = ParentRow < 0 ? 0 : Cardinal(RowLevel(ParentRow) + 1);
  const Cardinal flags = level | ItemFlags(Item, nullptr);
  // A position outside the list is moved to its nearest end instead of failing.
  Pos = std::clamp(Pos, 0, RowCount());
  FViewItems.insert(FViewItems.begin() + Pos, TViewListItem{Item->ReadID(), flags});
  // ParentRow still names the parent only if the new row went in after it; a row inserted at or
  // before it would have shifted it.
  if (ParentRow >= 0 && ParentRow < Pos)
    FViewItems[size_t(ParentRow)].Flags |= vlfExpanded | vlfHasList | vlfHasChildren;
}

void TJvDataConsumerViewList::AddChildRow(Integer ParentRow, IJvDataItem* Item) {
  const TViewWatch alive(this);
  const rtl::TObjectWatch there(Item ? Item->Implementor() : nullptr);
  if (!TakesRow(Item)) return;
  if (ParentRow < 0) {
    InsertRow(RowCount(), -1, Item);
    return;
  }
  if (!ValidRow(ParentRow)) return;
  // A collapsed parent is expanded first. This loads its children from the provider, usually the
  // new item among them, and runs handlers, hence the checks that follow.
  if (!RowExpanded(ParentRow)) {
    if (!RowHasChildren(ParentRow)) SetRowFlags(ParentRow, vlfHasList | vlfHasChildren, vlfHasList | vlfHasChildren);
    ToggleExpanded(ParentRow);
    if (!alive.Alive() || !there.Alive() || !ValidRow(ParentRow)) return;
  }
  // Keeps an item that the expansion has already brought in, or that was there before, from
  // getting a second row.
  if (RowOfItem(Item) >= 0) return;
  const Integer level = RowLevel(ParentRow);
  // Skips the parent's whole branch. With the parent at row 2, level 1, and levels 2, 3, 2, 1 in
  // rows 3 to 6, pos stops at 6 and the item becomes the last child.
  Integer pos = ParentRow + 1;
  while (pos < RowCount() && RowLevel(pos) > level) ++pos;
  InsertRow(pos, ParentRow, Item);
}

void TJvDataConsumerViewList::AddItemBelow(Integer ParentRow, IJvDataItem* Item, Integer Depth) {
  if (!TakesRow(Item)) return;
  if (ParentRow >= 0 && !ValidRow(ParentRow)) return;
  // Expanding the collapsed parent reads its list from the provider and so covers the item;
  // inserting it as well would show it twice. Depth is not used in this case.
  if (ParentRow >= 0 && RowHasChildren(ParentRow) && !RowExpanded(ParentRow)) {
    ToggleExpanded(ParentRow);
    return;
  }
  Integer pos = RowCount();
  Cardinal level = 0;
  if (ParentRow >= 0) {
    level = Cardinal(RowLevel(ParentRow) + 1);
    pos = ParentRow + 1;
    while (pos < RowCount() && RowLevel(pos) >= Integer(level)) ++pos;
  }
  IPtr<IJvDataItems> sub;
  const Cardinal flags = level | ItemFlags(Item, &sub);
  FViewItems.insert(FViewItems.begin() + pos, TViewListItem{Item->ReadID(), flags});
  // The new row lies after the parent, so ParentRow is still the right index after the insert.
  if (ParentRow >= 0) FViewItems[size_t(ParentRow)].Flags |= vlfExpanded | vlfHasList | vlfHasChildren;
  if (Depth != 0 && (flags & vlfHasChildren)) {
    Integer childPos = pos + 1;
    InsertList(childPos, sub.Get(), Depth - 1);
  }
}

void TJvDataConsumerViewList::CollapseRow(Integer Row) {
  if (!RowExpanded(Row) || !RowHasChildren(Row)) return;
  // A branch is the unbroken run of deeper levels after its row, so it can be cut out in one
  // piece. The children flag stays and lets the row be expanded again, but which rows further down
  // were open is forgotten.
  const Integer level = RowLevel(Row);
  Integer end = Row + 1;
  while (end < RowCount() && RowLevel(end) > level) ++end;
  RemoveRows(Row + 1, end - Row - 1);
  FViewItems[size_t(Row)].Flags &= ~vlfExpanded;
}

void TJvDataConsumerViewList::DeleteRow(Integer Row) {
  if (!ValidRow(Row)) return;
  // After this the row stands alone, so removing one row takes the item with all its shown
  // descendants.
  CollapseRow(Row);
  const Integer level = RowLevel(Row);
  // Only a first child has its parent in the row directly above, one level up. If no row of the
  // same level follows once it is removed, it was the only child and the parent loses its flags.
  // With levels 0, 1, 0, deleting row 1 clears them on row 0; with 0, 1, 1 they stay.
  const bool firstChild = Row > 0 && level == RowLevel(Row - 1) + 1;
  RemoveRows(Row, 1);
  if (firstChild && (Row >= RowCount() || RowLevel(Row) != level))
    FViewItems[size_t(Row - 1)].Flags &= ~(vlfHasChildren | vlfExpanded);
}

void TJvDataConsumerViewList::ToggleExpanded(Integer Row) {
  if (!RowHasChildren(Row)) return;
  // Visibility answers called while the rows are filled in may ask for a reload; this walk holds
  // it back until the new rows are complete and reported.
  const TWalk walk(this);
  if (RowExpanded(Row)) {
    CollapseRow(Row);
  } else {
    TJvDataItemRef item = RowItem(Row);
    IPtr<IJvDataItems> sub;
    if (item && rtl::Supports(item.Get(), sub)) {
      const TViewWatch alive(this);
      Integer pos = Row + 1;
      // Depth 0 opens the direct children only.
      InsertList(pos, sub.Get(), 0);
      if (!alive.Alive()) return;
    }
  }
  ReportViewChange();
}

Integer TJvDataConsumerViewList::RowOfID(const std::string& ID) {
  // Searches from the end, so of several rows with the same ID the last one is found.
  for (Integer i = RowCount() - 1; i >= 0; --i)
    if (rtl::detail::SameName(FViewItems[size_t(i)].ID, ID)) return i;
  return -1;
}

// Goes by ID and not by object, since rows keep no items: two items with equal IDs would lead to
// the same row.
Integer TJvDataConsumerViewList::RowOfItem(IJvDataItem* Item) { return Item ? RowOfID(Item->ReadID()) : -1; }

Integer TJvDataConsumerViewList::ChildPosOfID(const std::string& ID) {
  const Integer row = RowOfID(ID);
  // Covers two cases: -1 for an ID without a row, and row 0, which is at position 0 anyway.
  if (row <= 0) return row;
  const Integer level = RowLevel(row);
  Integer pos = 0;
  // Counts siblings above until a shallower row ends the branch. With levels 0, 1, 2, 1, row 3
  // skips row 2, counts row 1 and stops at row 0, giving 1. Hidden items have no row and are not
  // counted.
  for (Integer r = row - 1; r >= 0 && RowLevel(r) >= level; --r)
    if (RowLevel(r) == level) ++pos;
  return pos;
}

Integer TJvDataConsumerViewList::ChildPosOfItem(IJvDataItem* Item) { return Item ? ChildPosOfID(Item->ReadID()) : -1; }

IPtr<IJvDataItem> TJvDataConsumerViewList::RowItem(Integer Row) {
  if (!ValidRow(Row)) return nullptr;
  const Integer parentRow = ParentRow(Row);
  IPtr<IJvDataItems> list;
  if (parentRow >= 0) {
    // Finds the item by going up to the top row and back down, looking up each ID in its parent's
    // list. If any item on that path is gone the result is nil, which ProviderNoteChanged uses to
    // find rows to remove.
    TJvDataItemRef parent = RowItem(parentRow);
    if (parent) rtl::Supports(parent.Get(), list);
  } else {
    list = ViewRootItems();
  }
  IPtr<IJvDataIDLookup> lookup;
  if (!list || !rtl::Supports(list, lookup)) return nullptr;
  return lookup->FindID(FViewItems[size_t(Row)].ID, false);
}

Integer TJvDataConsumerViewList::ParentRow(Integer Row) {
  if (!ValidRow(Row)) return -1;
  const Integer level = RowLevel(Row);
  // The nearest row above with a lower level is the parent, as rows stand in tree order with each
  // branch right below its own row.
  for (Integer r = Row - 1; r >= 0; --r)
    if (RowLevel(r) < level) return r;
  return -1;
}

IPtr<IJvDataItem> TJvDataConsumerViewList::ParentRowItem(Integer Row) {
  const Integer row = ParentRow(Row);
  return row < 0 ? nullptr : RowItem(row);
}

Integer TJvDataConsumerViewList::NextSiblingRow(Integer Row) {
  if (!ValidRow(Row)) return -1;
  const Integer level = RowLevel(Row);
  Integer r = Row + 1;
  while (r < RowCount() && RowLevel(r) > level) ++r;
  // The row after the branch is a sibling only if it has the same level; a lower one belongs to an
  // ancestor's list, and then there is none.
  return r < RowCount() && RowLevel(r) == level ? r : -1;
}

IPtr<IJvDataItem> TJvDataConsumerViewList::NextSiblingItem(Integer Row) {
  const Integer row = NextSiblingRow(Row);
  return row < 0 ? nullptr : RowItem(row);
}

Integer TJvDataConsumerViewList::ChildRowOfRow(Integer ParentRow, Integer Index) {
  if (ParentRow < -1 || ParentRow >= RowCount()) return -1;
  // For -1, the top level, this is row 0; for others it is the row just below the parent, where a
  // first child has to stand.
  Integer row = ParentRow + 1;
  // Only a row directly beneath its parent is a child; a collapsed parent
  // or a count past its children answers -1.
  if (!ValidRow(row) || RowLevel(row) != (ParentRow < 0 ? 0 : RowLevel(ParentRow) + 1)) return -1;
  // Steps from sibling to sibling and stops at -1 when they run out. With levels 0, 1, 2, 1, index
  // 1 under row 0 goes from row 1 to row 3.
  for (Integer i = 0; i < Index && row >= 0; ++i) row = NextSiblingRow(row);
  return row;
}

IPtr<IJvDataItem> TJvDataConsumerViewList::ChildItemOfRow(Integer ParentRow, Integer Index) {
  const Integer row = ChildRowOfRow(ParentRow, Index);
  return row < 0 ? nullptr : RowItem(row);
}

Integer TJvDataConsumerViewList::ChildRow(IJvDataItem* ParentItem, Integer Index) {
  const Integer parentRow = ParentItem ? RowOfItem(ParentItem) : -1;
  // A parent that is not shown must end here: passed on, its -1 would be read as the top level and
  // give a row that is not its child.
  if (ParentItem && parentRow < 0) return -1;
  return ChildRowOfRow(parentRow, Index);
}

IPtr<IJvDataItem> TJvDataConsumerViewList::ChildItem(IJvDataItem* ParentItem, Integer Index) {
  const Integer row = ChildRow(ParentItem, Index);
  return row < 0 ? nullptr : RowItem(row);
}

}  // namespace controls
