#include "editors/foundation/cxLookAndFeels.h"

#include <algorithm>
#include <vector>

#include "editors/foundation/cxEndSteps.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxSystemPaletteChangedNotifier)
RTL_IMPLEMENT_CLASS(editors::TcxLookAndFeel)
RTL_IMPLEMENT_CLASS(editors::TcxLookAndFeelController)

const rtl::TTypeInfo* TypeInfoOf(TcxLookAndFeelKind) {
  static constexpr const char* kNames[] = {"lfFlat", "lfStandard", "lfUltraFlat", "lfOffice11"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxLookAndFeelKind", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxLookAndFeelValue) {
  static constexpr const char* kNames[] = {"lfvKind", "lfvNativeStyle"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxLookAndFeelValue", kNames);
  return &kInfo;
}

// One hidden window for the whole process hears WM_SYSCOLORCHANGE and tells
// the notifiers; the first notifier makes it and the last one frees it.
class TcxSystemPaletteChangedListener : public rtl::TObject {
 public:
  std::vector<TcxSystemPaletteChangedNotifier*> Primary, Others;

  void Add(TcxSystemPaletteChangedNotifier* N) { (N->IsPrimary() ? Primary : Others).push_back(N); }
  void Remove(TcxSystemPaletteChangedNotifier* N) {
    std::erase(Primary, N);
    std::erase(Others, N);
  }

 protected:
  void Construct() override {
    rtl::TObject::Construct();
    AddOffice11ColorsUser();
    FWindow = gui::AllocateHWnd(win::TWndMethod(this, &TcxSystemPaletteChangedListener::WndProc));
  }
  void Destruct() override {
    gui::DeallocateHWnd(FWindow);
    RemoveOffice11ColorsUser();
    rtl::TObject::Destruct();
  }

 private:
  // Every message goes on to the default procedure, also when telling the
  // notifiers fails.
  void WndProc(rtl::TMessage& Message) {
    // The window's handle, not this listener: the last notifier's handler
    // may free both.
    const win::HWND window = FWindow;
    rtl::TFinally pass(
        [&] { Message.Result = win::DefWindowProcA(window, Message.Msg, Message.WParam, Message.LParam); });
    if (Message.Msg == win::WM_SYSCOLORCHANGE) DoChange();
  }
  // The colour set first, then the primary notifiers and then the others,
  // each list from its last member to its first. A notifier's handler may
  // free notifiers (even the last, and this listener with it): each one
  // listed when the change came is told once, while it is still listed.
  void DoChange() {
    UpdateOffice11Colors();
    const rtl::TObjectWatch alive(this);
    for (auto* list : {&Primary, &Others}) {
      const std::vector<TcxSystemPaletteChangedNotifier*> listed = *list;
      for (size_t i = listed.size(); i-- > 0;) {
        if (!alive.Alive()) return;
        if (std::find(list->begin(), list->end(), listed[i]) != list->end()) listed[i]->DoChanged();
      }
    }
  }

  win::HWND FWindow = nullptr;
};

namespace {
TcxSystemPaletteChangedListener* gListener = nullptr;
int gListenerUsers = 0;

TcxSystemPaletteChangedListener* AcquirePaletteListener() {
  if (gListenerUsers++ == 0) gListener = rtl::Create<TcxSystemPaletteChangedListener>();
  return gListener;
}

void ReleasePaletteListener() {
  if (--gListenerUsers == 0) rtl::FreeAndNil(gListener);
}
}  // namespace

bool PaletteListenerExists() { return gListener != nullptr; }

void TcxSystemPaletteChangedNotifier::Construct() {
  inherited::Construct();
  AcquirePaletteListener()->Add(this);
}

void TcxSystemPaletteChangedNotifier::Destruct() {
  gListener->Remove(this);
  ReleasePaletteListener();
  inherited::Destruct();
}

void TcxSystemPaletteChangedNotifier::DoChanged() {
  if (OnChanged) OnChanged(this);
}

// ------------------------------------------------------------ look and feel

namespace {
TcxLookAndFeel* gRootLookAndFeel = nullptr;
// The controllers among the root's listeners.
int gControllerCount = 0;

bool IsController(IcxLookAndFeelListener* L) { return L->GetListener()->Is<TcxLookAndFeelController>(); }

// The painter class of each kind.
TcxCustomLookAndFeelPainterClass KindPainter(TcxLookAndFeelKind Kind) {
  switch (Kind) {
    case lfFlat: return cxPainterClass<TcxFlatLookAndFeelPainter>();
    case lfStandard: return cxPainterClass<TcxStandardLookAndFeelPainter>();
    case lfOffice11: return cxPainterClass<TcxOffice11LookAndFeelPainter>();
    case lfUltraFlat: break;
  }
  return cxPainterClass<TcxUltraFlatLookAndFeelPainter>();
}
}  // namespace

TcxLookAndFeel* GetRootLookAndFeel() { return gRootLookAndFeel; }

rtl::HRESULT TcxLookAndFeel::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxLookAndFeelListener>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxLookAndFeel::Construct() {
  inherited::Construct();
  FPaletteNotifier = rtl::Create<TcxSystemPaletteChangedNotifier>(false);
  FPaletteNotifier->OnChanged = rtl::TNotifyEvent(this, &TcxLookAndFeel::PaletteChanged);
  if (gRootLookAndFeel) {
    gRootLookAndFeel->AddChangeListener(this);
    FKind = EffectiveKind();
    FNativeStyle = EffectiveNativeStyle();
  }
}

void TcxLookAndFeel::Destruct() {
  ClearObjectLinks(this);
  rtl::FreeAndNil(FPaletteNotifier);
  // Each dependent moves to the root; one freed meanwhile by another's
  // handler has left the list and is not told. A dependent whose handler
  // raises stops neither the others nor this end.
  TcxEndSteps end;
  FDestroying = true;
  for (IcxLookAndFeelListener* listener : std::vector<IcxLookAndFeelListener*>(FChangeListeners))
    if (IsChangeListener(listener)) end([&] { listener->MasterDestroying(this); });
  FDestroying = false;
  FChangeListeners.clear();
  if (TcxLookAndFeel* master = Master()) master->RemoveChangeListener(this);
  if (FIsRootLookAndFeel) {
    gRootLookAndFeel = nullptr;
    FIsRootLookAndFeel = false;
  }
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxLookAndFeel::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxLookAndFeel*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  SaveState();
  FOwnKind = source->FOwnKind;
  FOwnNativeStyle = source->FOwnNativeStyle;
  FAssignedValues = source->FAssignedValues;
  // A new master tells the listeners at once, and their handlers may free
  // this look and feel.
  const rtl::TObjectWatch alive(this);
  SetMaster(source->FMaster);
  if (alive.Alive()) CheckChanged();
}

TcxLookAndFeelKind TcxLookAndFeel::InheritedKind() const {
  if (FIsRootLookAndFeel) return lfUltraFlat;
  if (TcxLookAndFeel* master = Master()) return master->FKind;
  return lfUltraFlat;
}

bool TcxLookAndFeel::InheritedNativeStyle() const {
  if (FIsRootLookAndFeel) return false;
  if (TcxLookAndFeel* master = Master()) return master->FNativeStyle;
  return false;
}

TcxLookAndFeelKind TcxLookAndFeel::EffectiveKind() const {
  return FAssignedValues.Contains(lfvKind) ? FOwnKind : InheritedKind();
}

bool TcxLookAndFeel::EffectiveNativeStyle() const {
  return FAssignedValues.Contains(lfvNativeStyle) ? FOwnNativeStyle : InheritedNativeStyle();
}

void TcxLookAndFeel::Changed(TcxLookAndFeelValues ChangedValues) {
  if (ChangedValues.Empty() || FDestroying) return;
  FKind = EffectiveKind();
  FNativeStyle = EffectiveNativeStyle();
  // A dependent's handler may free another dependent, or this look and
  // feel: each is told while it listens, and only while this one lives.
  const rtl::TObjectWatch alive(this);
  for (IcxLookAndFeelListener* listener : std::vector<IcxLookAndFeelListener*>(FChangeListeners)) {
    if (!IsChangeListener(listener)) continue;
    listener->MasterChanged(this, ChangedValues);
    if (!alive.Alive()) return;
  }
  if (OnChanged) OnChanged(this, ChangedValues);
}

void TcxLookAndFeel::SaveState() {
  FSavedKind = FKind;
  FSavedNativeStyle = FNativeStyle;
}

void TcxLookAndFeel::CheckChanged() {
  TcxLookAndFeelValues changed;
  if (EffectiveKind() != FSavedKind) changed.Include(lfvKind);
  if (EffectiveNativeStyle() != FSavedNativeStyle) changed.Include(lfvNativeStyle);
  Changed(changed);
}

void TcxLookAndFeel::SetKind(TcxLookAndFeelKind Value) {
  const TcxLookAndFeelKind old = FKind;
  FAssignedValues.Include(lfvKind);
  FOwnKind = Value;
  if (EffectiveKind() != old) Changed({lfvKind});
}

void TcxLookAndFeel::SetNativeStyle(bool Value) {
  const bool old = FNativeStyle;
  FAssignedValues.Include(lfvNativeStyle);
  FOwnNativeStyle = Value;
  if (EffectiveNativeStyle() != old) Changed({lfvNativeStyle});
}

void TcxLookAndFeel::SetAssignedValues(TcxLookAndFeelValues Value) {
  if (FAssignedValues == Value) return;
  SaveState();
  FAssignedValues = Value;
  CheckChanged();
}

TcxLookAndFeel* TcxLookAndFeel::Master() const {
  if (FIsRootLookAndFeel) return nullptr;
  return FMaster ? FMaster : gRootLookAndFeel;
}

void TcxLookAndFeel::SetMaster(TcxLookAndFeel* AMaster) {
  if (FIsRootLookAndFeel || AMaster == Master()) return;
  // A master whose chain leads back here would make a ring that passes
  // every change around for ever.
  for (TcxLookAndFeel* m = AMaster; m; m = m->Master())
    if (m == this) return;
  SaveState();
  if (TcxLookAndFeel* old = Master()) old->RemoveChangeListener(this);
  FMaster = AMaster;
  if (TcxLookAndFeel* master = Master()) master->AddChangeListener(this);
  CheckChanged();
}

void TcxLookAndFeel::MasterChanged(TcxLookAndFeel*, TcxLookAndFeelValues ChangedValues) {
  TcxLookAndFeelValues inherited = ChangedValues * TcxLookAndFeelValues{lfvKind, lfvNativeStyle};
  inherited -= FAssignedValues;
  Changed(inherited);
}

void TcxLookAndFeel::MasterDestroying(TcxLookAndFeel*) { SetMaster(nullptr); }

void TcxLookAndFeel::SystemPaletteChanged() { Changed({lfvNativeStyle}); }

void TcxLookAndFeel::PaletteChanged(rtl::TObject*) { SystemPaletteChanged(); }

void TcxLookAndFeel::AddChangeListener(IcxLookAndFeelListener* Listener) {
  if (!Listener) return;
  const bool controller = IsController(Listener);
  if (controller && !FIsRootLookAndFeel) return;
  if (std::find(FChangeListeners.begin(), FChangeListeners.end(), Listener) != FChangeListeners.end()) return;
  FChangeListeners.push_back(Listener);
  if (controller) ++gControllerCount;
}

void TcxLookAndFeel::RemoveChangeListener(IcxLookAndFeelListener* Listener) {
  if (!Listener) return;
  const auto it = std::find(FChangeListeners.begin(), FChangeListeners.end(), Listener);
  if (it == FChangeListeners.end()) return;
  FChangeListeners.erase(it);
  // Without controllers the root is back at its defaults.
  if (IsController(Listener) && FIsRootLookAndFeel && --gControllerCount == 0) Reset();
}

bool TcxLookAndFeel::IsChangeListener(IcxLookAndFeelListener* Listener) const {
  return std::find(FChangeListeners.begin(), FChangeListeners.end(), Listener) != FChangeListeners.end();
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::SelectPainter(TdxThemeClass ThemeClass) const {
  if (FNativeStyle && IsThemeClassUsable(ThemeClass)) return cxPainterClass<TcxWinXPLookAndFeelPainter>();
  return KindPainter(FKind);
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::SelectPainterForClasses(TdxThemeClasses ThemeClasses) const {
  if (FNativeStyle && ThemesUsable(ThemeClasses)) return cxPainterClass<TcxWinXPLookAndFeelPainter>();
  return KindPainter(FKind);
}

// -------------------------------------------------------------- controller

rtl::HRESULT TcxLookAndFeelController::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxLookAndFeelListener>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxLookAndFeelController::Construct() {
  inherited::Construct();
  if (gRootLookAndFeel) gRootLookAndFeel->AddChangeListener(this);
}

void TcxLookAndFeelController::Destruct() {
  // The last controller gone puts the root back at its defaults, which
  // its listeners hear of (and may raise at).
  TcxEndSteps end;
  if (gRootLookAndFeel) end([this] { gRootLookAndFeel->RemoveChangeListener(this); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

TcxLookAndFeelKind TcxLookAndFeelController::Kind() const {
  return gRootLookAndFeel ? gRootLookAndFeel->Kind() : lfUltraFlat;
}

void TcxLookAndFeelController::SetKind(TcxLookAndFeelKind Value) {
  if (gRootLookAndFeel) gRootLookAndFeel->SetKind(Value);
}

bool TcxLookAndFeelController::NativeStyle() const {
  return gRootLookAndFeel ? gRootLookAndFeel->NativeStyle() : false;
}

void TcxLookAndFeelController::SetNativeStyle(bool Value) {
  if (gRootLookAndFeel) gRootLookAndFeel->SetNativeStyle(Value);
}

// The form's designer would hear of it; at run time no form has one.
void TcxLookAndFeelController::MasterDestroying(TcxLookAndFeel*) {}

// ------------------------------------------------------------ unit start-up

namespace {
constexpr rtl::TPropInfo kLookAndFeelProps[] = {
    rtl::Prop<&TcxLookAndFeel::AssignedValues, &TcxLookAndFeel::SetAssignedValues>("AssignedValues").NotStored(),
    rtl::Prop<&TcxLookAndFeel::Kind, &TcxLookAndFeel::SetKind>("Kind").StoredIf<&TcxLookAndFeel::IsKindStored>(),
    rtl::Prop<&TcxLookAndFeel::NativeStyle, &TcxLookAndFeel::SetNativeStyle>("NativeStyle")
        .StoredIf<&TcxLookAndFeel::IsNativeStyleStored>(),
};
constexpr rtl::TPropInfo kLookAndFeelControllerProps[] = {
    rtl::Prop<&TcxLookAndFeelController::Kind, &TcxLookAndFeelController::SetKind>("Kind", lfUltraFlat),
    rtl::Prop<&TcxLookAndFeelController::NativeStyle, &TcxLookAndFeelController::SetNativeStyle>("NativeStyle",
                                                                                              false),
};
}  // namespace

void InitializecxLookAndFeels() {
  rtl::RegisterProperties(TcxLookAndFeel::StaticClass(), kLookAndFeelProps);
  rtl::RegisterProperties(TcxLookAndFeelController::StaticClass(), kLookAndFeelControllerProps);
  rtl::RegisterClass(&TcxLookAndFeelController::StaticClass());
  rtl::GroupDescendentsWith(&TcxLookAndFeelController::StaticClass(), &gui::TForm::StaticClass());
  gRootLookAndFeel = rtl::Create<TcxLookAndFeel>(nullptr);
  gRootLookAndFeel->FIsRootLookAndFeel = true;
}

// Its listeners move to no master.
void FinalizecxLookAndFeels() { rtl::FreeAndNil(gRootLookAndFeel); }

}  // namespace editors
