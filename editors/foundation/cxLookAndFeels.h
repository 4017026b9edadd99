// Look and feel: the four kinds every painter and control switches on; the
// look-and-feel settings (Kind and NativeStyle, each local or taken from a
// master, in chains that end at one process-wide root) with the painter
// class they choose; the controller component that sets the root; and the
// process-wide service that turns the system's colour-change message into
// notifications, so that cached colours, glyphs and patterns are rebuilt
// and controls repaint.
#pragma once

#include <vector>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/dxThemeManager.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Object.h"

namespace rtl {
struct TTypeInfo;
}

namespace editors {

enum TcxLookAndFeelKind : uint8_t { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
const rtl::TTypeInfo* TypeInfoOf(TcxLookAndFeelKind);

// Called when the system colours change. Primary notifiers (the painters'
// shared resources) are told before the others.
class TcxSystemPaletteChangedNotifier : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxSystemPaletteChangedNotifier, rtl::TObject)
 public:
  explicit TcxSystemPaletteChangedNotifier(bool AIsPrimary = false) : FIsPrimary(AIsPrimary) {}
  bool IsPrimary() const { return FIsPrimary; }
  rtl::TNotifyEvent OnChanged;

 protected:
  void Construct() override;
  void Destruct() override;
  friend class TcxSystemPaletteChangedListener;
  virtual void DoChanged();

 private:
  bool FIsPrimary;
};

// Whether the shared listener window exists (it does while any notifier
// does).
bool PaletteListenerExists();

// ------------------------------------------------------------ look and feel

class TcxCustomLookAndFeelPainter;
using TcxCustomLookAndFeelPainterClass = const TcxCustomLookAndFeelPainter*;

enum TcxLookAndFeelValue : uint8_t { lfvKind, lfvNativeStyle };
using TcxLookAndFeelValues = rtl::Set<TcxLookAndFeelValue>;
const rtl::TTypeInfo* TypeInfoOf(TcxLookAndFeelValue);

class TcxLookAndFeel;

// Hears of its master's changes and of its end.
class IcxLookAndFeelListener : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{205538BF-F19E-4285-B11F-B182D9635881}");
  virtual rtl::TObject* GetListener() = 0;
  virtual void MasterChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) = 0;
  virtual void MasterDestroying(TcxLookAndFeel* Sender) = 0;
};

// What a control that holds a look and feel answers.
class IcxLookAndFeelHost : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{6065B58B-C557-4464-A67D-64183FD13F25}");
  virtual TcxLookAndFeel* GetLookAndFeel() = 0;
};

using TcxLookAndFeelChangedEvent = rtl::TMethod<TcxLookAndFeel*, TcxLookAndFeelValues>;

// Kind and NativeStyle, each assigned here or taken from the master (the
// root when none is set). A change travels to the listeners and then to
// OnChanged; only what is assigned is streamed.
class TcxLookAndFeel : public TcxInterfacedPersistent, public IcxLookAndFeelListener {
  RTL_DECLARE_CLASS(TcxLookAndFeel, TcxInterfacedPersistent)
 public:
  explicit TcxLookAndFeel(rtl::TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;

  // Another look and feel's own values, assigned values and master.
  void Assign(rtl::TPersistent* Source) override;

  TcxLookAndFeelValues AssignedValues() const { return FAssignedValues; }
  void SetAssignedValues(TcxLookAndFeelValues Value);
  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value);
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value);
  bool IsKindStored() const { return FAssignedValues.Contains(lfvKind); }
  bool IsNativeStyleStored() const { return FAssignedValues.Contains(lfvNativeStyle); }

  // Nil for the root; else the master set, or the root.
  TcxLookAndFeel* Master() const;
  void SetMaster(TcxLookAndFeel* AMaster);
  void Reset() { SetAssignedValues({}); }

  // The painter that draws a control of one theme class, or of all of a
  // set (the empty set asks only whether themes are on): the themed
  // painter under NativeStyle when the theme allows, else the Kind's.
  TcxCustomLookAndFeelPainterClass SelectPainter(TdxThemeClass ThemeClass) const;
  TcxCustomLookAndFeelPainterClass SelectPainterForClasses(TdxThemeClasses ThemeClasses) const;
  TcxCustomLookAndFeelPainterClass PainterClass() const { return SelectPainterForClasses({}); }

  void AddChangeListener(IcxLookAndFeelListener* Listener);
  void RemoveChangeListener(IcxLookAndFeelListener* Listener);
  bool IsChangeListener(IcxLookAndFeelListener* Listener) const;

  TcxLookAndFeelChangedEvent OnChanged;

  // IcxLookAndFeelListener
  rtl::TObject* GetListener() override { return this; }
  void MasterChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) override;
  void MasterDestroying(TcxLookAndFeel* Sender) override;

 protected:
  void Construct() override;
  void Destruct() override;
  virtual TcxLookAndFeelKind EffectiveKind() const;
  virtual bool EffectiveNativeStyle() const;
  virtual void SystemPaletteChanged();
  void Changed(TcxLookAndFeelValues ChangedValues);

 private:
  friend void InitializecxLookAndFeels();
  TcxLookAndFeelKind InheritedKind() const;
  bool InheritedNativeStyle() const;
  void SaveState();
  void CheckChanged();
  void PaletteChanged(rtl::TObject* Sender);

  TcxLookAndFeelValues FAssignedValues;
  std::vector<IcxLookAndFeelListener*> FChangeListeners;
  TcxLookAndFeelKind FKind = lfUltraFlat;  // effective
  bool FNativeStyle = false;               // effective
  TcxLookAndFeelKind FOwnKind = lfUltraFlat;
  bool FOwnNativeStyle = false;
  bool FDestroying = false;
  bool FIsRootLookAndFeel = false;
  TcxLookAndFeel* FMaster = nullptr;
  TcxLookAndFeelKind FSavedKind = lfUltraFlat;
  bool FSavedNativeStyle = false;
  TcxSystemPaletteChangedNotifier* FPaletteNotifier = nullptr;
};

// Sets the root look and feel from a form.
class TcxLookAndFeelController : public rtl::TComponent, public IcxLookAndFeelListener {
  RTL_DECLARE_CLASS(TcxLookAndFeelController, rtl::TComponent)
 public:
  explicit TcxLookAndFeelController(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;

  TcxLookAndFeelKind Kind() const;
  void SetKind(TcxLookAndFeelKind Value);
  bool NativeStyle() const;
  void SetNativeStyle(bool Value);

  // IcxLookAndFeelListener
  rtl::TObject* GetListener() override { return this; }
  void MasterChanged(TcxLookAndFeel*, TcxLookAndFeelValues) override {}
  void MasterDestroying(TcxLookAndFeel* Sender) override;

 protected:
  void Construct() override;
  void Destruct() override;
};

// The process-wide root; nil before start-up and after shutdown.
TcxLookAndFeel* GetRootLookAndFeel();

void InitializecxLookAndFeels();
void FinalizecxLookAndFeels();

}  // namespace editors
