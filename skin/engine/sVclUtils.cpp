#include "skin/engine/sVclUtils.h"

#include <algorithm>
#include <memory>

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Scope.h"
#include "platform/win/dialogs/Shell.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"

namespace skin {

using rtl::Integer;

gui::TIcon* AppIconSmall = nullptr;
gui::TIcon* AppIconLarge = nullptr;
std::vector<gui::TForm*> SkinnedForms;
void (*SkinChangeAnimation)(gui::TCustomForm* Form, Integer Time, uint8_t Value, Integer Mode) = nullptr;
win::HWND (*HookedDialogWindow)(void* Entry) = nullptr;

bool& AnimationFlag() { return AnimationRunning; }

void RegisterSkinnedForm(gui::TForm* Form) { SkinnedForms.push_back(Form); }

void UnregisterSkinnedForm(gui::TForm* Form) {
  for (size_t i = 0; i < SkinnedForms.size(); ++i) {
    if (SkinnedForms[i] != Form) continue;
    SkinnedForms[i] = SkinnedForms.back();
    SkinnedForms.back() = nullptr;
    if (!SkinnedForms.back()) SkinnedForms.pop_back();
  }
}

TacProviderLink* FormProvider(gui::TCustomForm* Form) {
  if (!Form || !Form->HandleAllocated()) return nullptr;
  return reinterpret_cast<TacProviderLink*>(SendSkinCommand(Form->Handle(), scGetProvider, 0));
}

namespace {

bool ApplicationMinimized() {
  gui::TCustomForm* main = gui::Application ? gui::Application->MainForm() : nullptr;
  return main && main->HandleAllocated() && win::IsIconic(main->Handle());
}

// A registered form that takes part in a skin change of the manager, with
// its provider.
TacProviderLink* EligibleProvider(gui::TForm* Form, TsSkinManager* Manager) {
  if (!Form || !Form->HandleAllocated() || win::IsIconic(Form->Handle())) return nullptr;
  if (Form->FormStyle() == gui::fsMDIChild || Form->Parent()) return nullptr;
  const rtl::TObjectWatch alive(Form);
  TacProviderLink* provider = FormProvider(Form);
  if (!alive.Alive() || !provider || provider->ProviderManager() != Manager) return nullptr;
  // A form shown with its window's own show command is on the screen too.
  return Form->Visible() || provider->ShownBehindFramework() ? provider : nullptr;
}

bool SkinChangingActive(TsSkinManager* Manager) {
  return Manager->AnimEffects() && Manager->AnimEffects()->SkinChanging()->Active();
}

void SetAnimationFlagFor(TsSkinManager* Manager) {
  if (Manager->IsDefault() && SkinChangingActive(Manager)) AnimationRunning = true;
}

bool IsRegistered(const gui::TForm* Form) {
  return std::find(SkinnedForms.begin(), SkinnedForms.end(), Form) != SkinnedForms.end();
}

// A form of the list while a walk over the list runs: receivers may free
// forms or register and unregister them, so an entry is visited, and kept
// on with, only while it is alive and still registered.
class TRegisteredForm {
 public:
  explicit TRegisteredForm(gui::TForm* AForm) : Form(AForm), FAlive(AForm) {}
  bool Still() const { return FAlive.Alive() && IsRegistered(Form); }
  gui::TForm* const Form;

 private:
  rtl::TObjectWatch FAlive;
};

// The forms of the list as they stand when the walk starts, each watched.
std::vector<std::unique_ptr<TRegisteredForm>> RegisteredForms() {
  std::vector<std::unique_ptr<TRegisteredForm>> forms;
  forms.reserve(SkinnedForms.size());
  for (gui::TForm* form : SkinnedForms) forms.push_back(std::make_unique<TRegisteredForm>(form));
  return forms;
}

}  // namespace

void PrepareSkinChangingAnimation(TsSkinManager* Manager) {
  if (!Manager || ApplicationMinimized()) return;
  if (Manager->ComponentState() * rtl::TComponentState{rtl::csDesigning, rtl::csLoading, rtl::csReading} !=
      rtl::TComponentState{})
    return;
  SetAnimationFlagFor(Manager);
  for (const auto& entry : RegisteredForms()) {
    if (!entry->Still()) continue;
    TacProviderLink* provider = EligibleProvider(entry->Form, Manager);
    if (!provider || !entry->Still()) continue;
    if (provider->BorderWindow()) {
      provider->SetChanging(true);
      provider->PrepareCover();
      if (!entry->Still()) continue;
    }
    provider->SetInAnimation(true);
  }
}

void FreezeFormsForSkinChange(TsSkinManager* Manager) {
  if (!Manager || ApplicationMinimized()) return;
  SetAnimationFlagFor(Manager);
  for (const auto& entry : RegisteredForms()) {
    if (!entry->Still()) continue;
    TacProviderLink* provider = EligibleProvider(entry->Form, Manager);
    if (!provider || !entry->Still()) continue;
    const win::HWND wnd = entry->Form->Handle();
    provider->SetInAnimation(true);
    if (provider->BorderWindow()) provider->ShowCover();
    win::SendMessageA(wnd, win::WM_SETREDRAW, 0, 0);
  }
}

void ReleaseFormsAfterSkinChange(TsSkinManager* Manager, bool Animate) {
  if (!Manager || ApplicationMinimized()) return;
  // While the flag was up the forms' refresh left the repainting to the
  // animation: without one it is done here.
  const bool repaintLeft = AnimationRunning;
  if (Manager->IsDefault()) AnimationRunning = false;
  for (const auto& entry : RegisteredForms())
    if (entry->Still() && EligibleProvider(entry->Form, Manager) && entry->Still())
      win::SendMessageA(entry->Form->Handle(), win::WM_SETREDRAW, 1, 0);
  for (const auto& entry : RegisteredForms()) {
    if (!entry->Still()) continue;
    gui::TForm* form = entry->Form;
    TacProviderLink* provider = EligibleProvider(form, Manager);
    if (!provider || !entry->Still()) continue;
    const win::HWND wnd = form->Handle();
    if (!Animate) {
      // The provider leaves its animation state too, or a form frozen for a
      // change without animation would stay frozen.
      provider->SetChanging(false);
      if (!entry->Still()) continue;
      provider->SetInAnimation(false);
      win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
      if (repaintLeft) {
        // The whole form in the new skin, an MDI parent's client included.
        win::RedrawWindow(wnd, nullptr, nullptr,
                          win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_ERASE |
                              win::RDW_INVALIDATE);
        if (entry->Still()) provider->RepaintBorderWindow();
      }
      continue;
    }
    // Animating, showing, framing and painting run the form's own code,
    // which may free it: the entry is asked again after each of them.
    if (SkinChangingActive(Manager) && SkinChangeAnimation) {
      const TacSkinChanging* changing = Manager->AnimEffects()->SkinChanging();
      if (provider->DrawsNonClientArea())
        SkinChangeAnimation(form, changing->Time(), form->AlphaBlend() ? form->AlphaBlendValue() : 255,
                          Integer(changing->Mode()));
      else
        SkinChangeAnimation(form, 0, 255, 0);
      if (!entry->Still()) continue;
    }
    provider->SetChanging(false);
    if (!entry->Still()) continue;
    if (provider->BorderWindow() && form->WindowState() == gui::wsMaximized) {
      const win::HWND active = win::GetActiveWindow();
      const auto style = win::GetWindowLongA(wnd, win::GWL_STYLE);
      win::SetWindowLongA(wnd, win::GWL_STYLE, style & ~win::LONG(win::WS_VISIBLE));
      win::ShowWindow(wnd, win::SW_SHOWMAXIMIZED);
      win::SetWindowLongA(wnd, win::GWL_STYLE, style);
      if (active) win::SetActiveWindow(active);
      if (!entry->Still()) continue;
    }
    provider->SetInAnimation(false);
    if (provider->DrawsNonClientArea()) {
      provider->UpdateFrame();
      if (!entry->Still()) continue;
      win::RedrawWindow(wnd, nullptr, nullptr,
                        win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE);
      if (entry->Still()) provider->RepaintBorderWindow();
    } else {
      win::RedrawWindow(wnd, nullptr, nullptr,
                        win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_ERASE |
                            win::RDW_INVALIDATE);
    }
  }
}

namespace {

// The form, its controls and its MDI client window; the form may be freed
// by any of them, and then the rest is left out.
void SendToForm(gui::TCustomForm* Form, rtl::TMessage& Message) {
  const rtl::TObjectWatch alive(Form);
  Message.Result = win::SendMessageA(Form->Handle(), Message.Msg, Message.WParam, Message.LParam);
  if (!alive.Alive()) return;
  BroadcastToChildControls(Form, Message);
  if (!alive.Alive()) return;
  if (Form->FormStyle() == gui::fsMDIForm && Form->ClientHandle())
    win::SendMessageA(Form->ClientHandle(), Message.Msg, Message.WParam, Message.LParam);
}

bool Busy(const rtl::TComponent* Component) {
  return Component->ComponentState() * rtl::TComponentState{rtl::csDestroying, rtl::csLoading} !=
         rtl::TComponentState{};
}

}  // namespace

void BroadcastToAllForms(rtl::TMessage& Message) {
  if (gui::Application)
    // Last created first; receivers may free components, so the index is
    // checked against the count at every step.
    for (Integer i = gui::Application->ComponentCount() - 1; i >= 0; --i) {
      if (i >= gui::Application->ComponentCount()) continue;
      auto* form = dynamic_cast<gui::TCustomForm*>(gui::Application->Components(i));
      if (!form || form->FormStyle() == gui::fsMDIChild || Busy(form) || !form->HandleAllocated()) continue;
      const rtl::TObjectWatch alive(form);
      if (WindowAnswersSkinCommand(form->Handle(), scIsSkinned) || !alive.Alive()) continue;
      SendToForm(form, Message);
    }
  BroadcastToProviderForms(Message);
}

void BroadcastToProviderForms(rtl::TMessage& Message) {
  for (const auto& entry : RegisteredForms()) {
    gui::TForm* form = entry->Form;
    if (form && entry->Still() && !form->ComponentState().Contains(rtl::csDestroying) && form->HandleAllocated())
      SendToForm(form, Message);
  }
  // A receiver may remove the skin, which frees the list.
  if (HookedDialogWindow)
    for (Integer i = 0; HookedWindows && i < HookedWindows->Count(); ++i)
      if (win::HWND wnd = HookedDialogWindow(HookedWindows->Items(i)); wnd && win::IsWindowVisible(wnd))
        win::SendMessageA(wnd, Message.Msg, Message.WParam, Message.LParam);
}

void InitializesVclUtils() {
  const std::string program = gui::Application ? gui::Application->ExeName() : "";
  // Started again without a shutdown, the icons asked for anew replace
  // the earlier ones, which are freed with their handles.
  rtl::TOwnedPtr<gui::TIcon> small(GetFileIcon(program, win::SHGFI_SMALLICON));
  rtl::TOwnedPtr<gui::TIcon> large(GetFileIcon(program, win::SHGFI_LARGEICON));
  rtl::FreeObj(AppIconSmall);
  rtl::FreeObj(AppIconLarge);
  AppIconSmall = small.release();
  AppIconLarge = large.release();
}

void FinalizesVclUtils() {
  // Freeing an icon releases its handle.
  rtl::FreeAndNil(AppIconSmall);
  rtl::FreeAndNil(AppIconLarge);
  SkinnedForms.clear();
}

}  // namespace skin
