// Shared declarations of the extended controls: the base of option objects
// a control owns and streams inside itself, its variant with change
// notification and update counting, the library's exception class, shared
// enumerations and the colour-name tables.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Method.h"

namespace controls {

class EJvLibException : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EJvLibException"; }
};

// An option object of a control: a sub-component owned by its control when
// the owner is a component, answering the owner object it was made for.
class TJvPersistent : public rtl::TComponent {
  RTL_DECLARE_CLASS(TJvPersistent, rtl::TComponent)
 public:
  explicit TJvPersistent(rtl::TPersistent* AOwner);
  rtl::TPersistent* OwnerObject() const noexcept { return FOwnerObject; }
  // The owner's name path, a full stop and the own one, when the owner is a
  // sub-component or has an owner itself and its path is not empty.
  std::string GetNamePath() override;

 protected:
  void Construct() override;
  rtl::TPersistent* GetOwner() override { return FOwnerObject; }

 private:
  rtl::TPersistent* FOwnerObject;
};

using TJvPropertyChangeEvent = rtl::TMethod<rtl::TObject*, const std::string&>;

// An option object that reports changes, once per BeginUpdate/EndUpdate
// bracket.
class TJvPersistentProperty : public TJvPersistent {
  RTL_DECLARE_CLASS(TJvPersistentProperty, TJvPersistent)
 public:
  using TJvPersistent::TJvPersistent;

  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const noexcept { return FUpdateCount; }

  rtl::TNotifyEvent OnChanging;
  rtl::TNotifyEvent OnChanged;
  TJvPropertyChangeEvent OnPropertyChanging;
  TJvPropertyChangeEvent OnPropertyChanged;

  // Public so that the owning control's setters can report.
  virtual void DoChanged();
  virtual void DoChanging();
  virtual void DoPropertyChanged(const std::string& name);
  virtual void DoPropertyChanging(const std::string& name);

 protected:
  virtual void UpdateStateChanged(bool updating);

 private:
  int FUpdateCount = 0;
  bool FTellingChanging = false;  // BeginUpdate is calling OnChanging
};

enum TJvClipboardCommand : uint8_t { caCopy, caCut, caPaste, caClear, caUndo };
using TJvClipboardCommands = rtl::Set<TJvClipboardCommand>;

enum TJvTrackFontOption : uint8_t {
  hoFollowFont,
  hoPreserveCharSet,
  hoPreserveColor,
  hoPreserveHeight,
  hoPreserveName,
  hoPreservePitch,
  hoPreserveStyle
};
using TJvTrackFontOptions = rtl::Set<TJvTrackFontOption>;

struct TDefColorItem {
  uint32_t Value;  // a colour value
  std::string Constant;
  std::string Description;
};

// Filled at start-up, released at shutdown: 20 standard colours, the 40 of
// the palette and the 30 system colours.
extern std::vector<TDefColorItem> ColorValues;
extern std::vector<TDefColorItem> StandardColorValues;
extern std::vector<TDefColorItem> SysColorValues;

void InitializeJvTypes();
void FinalizeJvTypes();

}  // namespace controls
