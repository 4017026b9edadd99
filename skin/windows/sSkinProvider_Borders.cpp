// The provider's side of the extended borders: when a form has a border
// window, how the border follows the form, and where a maximized form
// with one lies.
#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"

namespace skin {

using rtl::Integer;

bool TsSkinProvider::UpdateExtBorders(bool On) {
  const bool wanted = On && HostForm && HostForm->BorderStyle() != gui::bsNone && HasNonClientArea() &&
                      FDrawNonClientArea && !HostForm->Parent() && HostForm->FormStyle() != gui::fsMDIChild &&
                      FAllowExtBorders && HostForm->HandleAllocated();
  if (wanted) {
    if (ExtBorder) return true;
    ExtBorder = rtl::Create<TacBorderForm>(this);
    ExtBorder->CommonData = FSkinData;
    FSkinData->BgChanged = true;
    RegionOutdated = true;
    return ExtBorder->UpdateBorder(true, 255);
  }
  if (!ExtBorder) return true;
  // Taken away before it is freed: the windows that show again as it goes
  // are painted without it.
  TacBorderForm* border = ExtBorder;
  ExtBorder = nullptr;
  // The form draws its own frame again, in an image of its own size; the
  // region cut for the border window goes, or the frame could not even be
  // repainted.
  FSkinData->BgChanged = true;
  RegionOutdated = true;
  RemoveRegion(false);
  border->Free();
  return true;
}

void TsSkinProvider::BorderFollowsForm(const win::WINDOWPOS* Pos) {
  if (!ExtBorder || !Pos || !HostForm->HandleAllocated()) return;
  const win::HWND wnd = HostForm->Handle();
  if (Pos->flags & win::SWP_HIDEWINDOW) {
    // Hidden with the form (freed while the owner is invisible).
    ExtBorder->UpdateBorder(false, 255);
    return;
  }
  if (win::IsIconic(wnd)) {
    // A minimized form shows no frame; the minimize animation, when it
    // runs, holds the border window itself.
    if (!(StateFlags & sfMinimizing)) ExtBorder->DestroyBorderWindow();
    return;
  }
  if (!win::IsWindowVisible(wnd) || (StateFlags & sfMoveBlend)) return;
  if (Pos->flags & (win::SWP_NOREDRAW | win::SWP_FRAMECHANGED)) return;
  if ((Pos->flags & win::SWP_NOSIZE) && (Pos->flags & win::SWP_NOMOVE) && !(Pos->flags & win::SWP_SHOWWINDOW)) {
    // Only the z-order changed: the border goes right behind the form again.
    if (ExtBorder->AForm && win::IsWindowVisible(ExtBorder->AForm->Handle()))
      win::SetWindowPos(ExtBorder->AForm->Handle(), wnd, 0, 0, 0, 0,
                        win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE |
                            win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
    else
      ExtBorder->UpdateBorder(false, 255);
    return;
  }
  ExtBorder->UpdateBorder(!ExtBorder->AForm || !win::IsWindowVisible(ExtBorder->AForm->Handle()), 255);
}

// ---------------------------------------------------------------- the skin change

win::HWND TsSkinProvider::BorderWindow() {
  return ExtBorder && ExtBorder->AForm ? ExtBorder->AForm->Handle() : nullptr;
}

void TsSkinProvider::SetChanging(bool Value) {
  if (Value) {
    StateFlags |= sfSkinChangeCover;
    return;
  }
  const bool covered = StateFlags & sfSkinChangeCover;
  StateFlags &= ~sfSkinChangeCover;
  // A picture no animation took is of no later change.
  rtl::FreeAndNil(SkinChangeImage);
  if (!covered || !ExtBorder || !ExtBorder->AForm) return;
  // The cover goes: the border window shows the form, in its new look,
  // with its hole over the client again.
  FSkinData->BgChanged = true;
  const bool changing = ChangingSkin;
  ChangingSkin = false;
  // Its painting may free the form with this provider.
  if (!ExtBorder->UpdateBorder(true, 255)) return;
  ChangingSkin = changing;
  if (ExtBorder && ExtBorder->AForm) win::SetWindowRgn(ExtBorder->AForm->Handle(), ExtBorder->MakeRegion(), win::FALSE);
}

void TsSkinProvider::PrepareCover() {
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!image || image->Width() == 0) return;
  // The old look, client and all, before the new skin is read.
  if (!SkinChangeImage) SkinChangeImage = CreateBitmap32(image->Width(), image->Height());
  CopyFormImage(SkinChangeImage, this);
}

void TsSkinProvider::ShowCover() {
  if (!SkinChangeImage || !ExtBorder || !ExtBorder->AForm) return;
  const win::HWND border = ExtBorder->AForm->Handle();
  UpdateLayeredFromBitmap(border, SkinChangeImage, HostForm->AlphaBlend() ? HostForm->AlphaBlendValue() : 255, nullptr);
  // Whole while it covers the change (the form is frozen meanwhile).
  win::SetWindowRgn(border, ExtBorder->MakeRegion(), win::FALSE);
}

void TsSkinProvider::RepaintBorderWindow() {
  if (!ExtBorder) return;
  FSkinData->BgChanged = true;
  ExtBorder->UpdateBorder(true, 255);
}

void TsSkinProvider::GetMinMaxInfo(rtl::TMessage& Message) {
  if (!PassOn(Message)) return;
  auto* info = reinterpret_cast<win::MINMAXINFO*>(Message.LParam);
  if (!info || !FDrawNonClientArea || HostForm->BorderStyle() == gui::bsNone ||
      HostForm->FormStyle() == gui::fsMDIChild || HostForm->Parent() || !HostForm->HandleAllocated())
    return;
  const win::HWND wnd = HostForm->Handle();
  const win::RECT work = MonitorWorkArea(HostForm);
  const Integer f = SystemFrameWidth();
  Integer t = 0;
  if (ExtBorder && (win::GetWindowLongA(wnd, win::GWL_STYLE) & win::WS_CAPTION) == win::WS_CAPTION) {
    TsSkinManager* manager = FSkinData->SkinManager();
    Integer title = 0;
    if (manager && manager->SkinData)
      title = manager->SkinData->MaxTitleHeight ? manager->SkinData->MaxTitleHeight : manager->SkinData->TitleHeight;
    SystemTitleHeight = win::IsZoomed(wnd) && title < FormCaptionHeight(HostForm) + 4;
    t = MaximizedTitleShift();
  }
  info->ptMaxPosition = win::POINT{int(-f), int(-f - t)};
  info->ptMaxSize = win::POINT{int(work.right - work.left + 2 * f), int(work.bottom - work.top + 2 * f + t)};
  Message.Result = 0;
}

}  // namespace skin
