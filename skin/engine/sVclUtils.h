// The form-change unit: the program's own icons, the list of forms with a
// skin provider, and the routines that tell every form of a skin change.
#pragma once

#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Scope.h"
#include "platform/win/kernel/WinTypes.h"
#include "platform/win/user/SystemMetrics.h"

namespace gui {
class TCustomForm;
class TForm;
class TIcon;
}  // namespace gui

namespace skin {

class TsSkinManager;

// What the skin change asks of a form's skin provider, which a form hands
// out as its answer to skin command 4. Providers live in the window layer.
class TacProviderLink {
 public:
  virtual ~TacProviderLink() = default;
  virtual TsSkinManager* ProviderManager() = 0;
  // Set while a skin change or animation covers the form.
  virtual void SetInAnimation(bool Value) = 0;
  // Whether the provider paints the non-client area.
  virtual bool DrawsNonClientArea() = 0;
  // The form shown with its window's own show command while the framework
  // holds it hidden.
  virtual bool ShownBehindFramework() const { return false; }
  // The extended-border window, when the provider has one.
  virtual win::HWND BorderWindow() { return nullptr; }
  // Snapshot of the form's image for the skin-changing animation, shown on
  // the border window while the form is frozen.
  virtual void PrepareCover() {}
  virtual void ShowCover() {}
  // Recomputes the frame and the window region after a change.
  virtual void UpdateFrame() {}
  virtual void RepaintBorderWindow() {}
  // Form-state bit 0x1000: a skin change is in progress.
  virtual void SetChanging(bool) {}
  // The main form minimized and restored through the application (the
  // manager's main-window hook). StartMinimizing starts the minimize
  // animation; StartRestoring grows the image back from the taskbar and
  // answers false when there is none to grow.
  virtual void StartMinimizing() {}
  virtual bool StartRestoring() { return false; }
  // A form minimized without animation shows no border window.
  virtual void ReleaseBorderWindow() {}
  // A form hidden with its image kept (form-state bit 0x200): the bit is
  // cleared and the border made ready to show again; false when it was not
  // set.
  virtual bool ClearHiddenImage() { return false; }
  // The restored form shown at once, where no animation grows it back.
  virtual void ShowRestored() {}
  // Hides the form with the hide animation while the application ends
  // (the animation runs to its end before this returns).
  virtual void AnimateHideNow() {}
  // The entry through which a form hands its provider a value
  // (NotifySkinProvider); a provider needs none of them.
  virtual void Notified(rtl::Integer) {}
};

// The provider of a form (its answer to command 4), nil when it has none.
TacProviderLink* FormProvider(gui::TCustomForm* Form);

// The skin-change animation of the animations unit, set by it; nil: none.
extern void (*SkinChangeAnimation)(gui::TCustomForm* Form, rtl::Integer Time, uint8_t Value, rtl::Integer Mode);
// The window of an entry of the manager's hooked-dialog list, set by the
// window layer; nil: the list is not told.
extern win::HWND (*HookedDialogWindow)(void* Entry);
// Set while forms are frozen for a skin change or animated: skinned
// windows hold back their painting. The same flag as AnimationRunning.
bool& AnimationFlag();

// Runs Call with the system's minimize and restore animation switched off,
// putting the setting back however Call ends.
template <class F>
void WithoutSystemAnimation(F&& Call) {
  win::ANIMATIONINFO info{};
  info.cbSize = sizeof info;
  const bool got = win::SystemParametersInfoA(win::SPI_GETANIMATION, sizeof info, &info, 0) != 0;
  const int old = info.iMinAnimate;
  if (got && old) {
    info.iMinAnimate = 0;
    win::SystemParametersInfoA(win::SPI_SETANIMATION, sizeof info, &info, 0);
  }
  rtl::TFinally restore([&] {
    if (got && old) {
      info.iMinAnimate = old;
      win::SystemParametersInfoA(win::SPI_SETANIMATION, sizeof info, &info, 0);
    }
  });
  Call();
}

// The program file's small and large icons, taken at start-up; nil when it
// has none.
extern gui::TIcon* AppIconSmall;
extern gui::TIcon* AppIconLarge;

// The forms with a skin provider, which adds and removes its form.
extern std::vector<gui::TForm*> SkinnedForms;
void RegisterSkinnedForm(gui::TForm* Form);
void UnregisterSkinnedForm(gui::TForm* Form);

// A skin change across the forms: freezing, telling and releasing them.
void PrepareSkinChangingAnimation(TsSkinManager* Manager);
void FreezeFormsForSkinChange(TsSkinManager* Manager);
void ReleaseFormsAfterSkinChange(TsSkinManager* Manager, bool Animate);
void BroadcastToAllForms(rtl::TMessage& Message);
void BroadcastToProviderForms(rtl::TMessage& Message);

void InitializesVclUtils();
void FinalizesVclUtils();

}  // namespace skin
