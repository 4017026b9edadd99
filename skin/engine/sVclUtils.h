// The form-change unit: the program's own icons, the list of forms with a
// skin provider, and the routines that tell every form of a skin change.
#pragma once

#include <vector>

#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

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
};

// The provider of a form (its answer to command 4), nil when it has none.
TacProviderLink* FormProvider(gui::TCustomForm* Form);

// The skin-change animation of the animations unit, set by it; nil: none.
extern void (*AnimateSkinChange)(gui::TCustomForm* Form, rtl::Integer Time, uint8_t Value, rtl::Integer Mode);
// The window of an entry of the manager's hooked-dialog list, set by the
// window layer; nil: the list is not told.
extern win::HWND (*HookedDialogWindow)(void* Entry);
// Set while forms are frozen for a skin change or animated: skinned
// windows hold back their painting. The same flag as AnimationRunning.
bool& AnimationFlag();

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
