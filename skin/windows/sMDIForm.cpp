#include "skin/windows/sMDIForm.h"

#include <algorithm>

#include "platform/framework/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acMDIWnd.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TsMDIForm)

namespace skin {

using rtl::Int64;
using rtl::Integer;

TsMDIForm::TsMDIForm(TsSkinProvider* Provider) : FProvider(Provider) {
  if (Provider && Provider->HostForm) {
    FForm = Provider->HostForm;
    FForm->HandleNeeded();
  }
}

void TsMDIForm::Destruct() {
  FreeClientAdapter();
  inherited::Destruct();
}

void TsMDIForm::ConnectClient() {
  if (!FForm || FForm->ComponentState().Contains(rtl::csDesigning) || FClientAdapter) return;
  UpdateClientAdapter();
}

void TsMDIForm::UpdateClientAdapter() {
  FreeClientAdapter();
  if (!FProvider || !FForm || !FProvider->SkinData()->Skinned() || !FForm->ClientHandle()) return;
  TsSkinManager* manager = FProvider->SkinData()->SkinManager();
  FClientAdapter = rtl::Create<TacMDIWnd>(FForm->ClientHandle(), true, "CHECKBOX", manager, nullptr);
  FClientAdapter->ParentForm = FForm;
  FClientAdapter->FormCommonData = FProvider->SkinData();
  FClientAdapter->FormProvider = FProvider;
}

void TsMDIForm::FreeClientAdapter() {
  if (!FClientAdapter) return;
  TacScrollWnd* adapter = FClientAdapter;
  FClientAdapter = nullptr;
  // An adapter in the middle of a message outlives this call: what it goes
  // on with must not reach the provider, its data or the form, which may go
  // next (a child's handler freeing the provider while the client tiles).
  if (auto* client = dynamic_cast<TacMDIWnd*>(adapter)) {
    client->FormProvider = nullptr;
    client->FormCommonData = nullptr;
    client->ParentForm = nullptr;
  }
  // The client's own bars and frame come back with the procedure.
  UnhookScrollAdapter(adapter->WndHandle, true, true, adapter);
}

void TsMDIForm::RefreshMenuLine() {
  if (FProvider) FProvider->InvalidateMenuLine();
}

// ---------------------------------------------------------------- control border

void PaintControlBorder(win::HDC DC, const win::RECT& R, Integer Width, win::RECT& Client, Integer State,
                        TsCommonData* Data) {
  // A rectangle out of reach paints nothing: its sizes and the offsets
  // added to it stay within int.
  if (!Data || OutOfReach(R)) return;
  TsSkinManager* manager = Data->SkinManager();
  gui::TControl* control = Data->OwnerControl;
  const Integer color = Data->GetStateColor(State);
  TBgRequest request;
  if (control && control->Parent()) {
    request.X = control->Left();
    request.Y = control->Top();
    GetControlBackground(request, control->Parent(), 0);
  }
  const Integer rw = R.right - R.left, rh = R.bottom - R.top;
  // No border is less than nothing or more than the whole rectangle.
  Width = std::clamp<Integer>(Width, 0, std::max<Integer>({rw, rh, 0}));
  if (manager && manager->IsValidMaskIndex(Data->BorderIndex)) {
    const TsMaskData& mask = manager->ma[size_t(Data->BorderIndex)];
    if (manager->IsValidSectionIndex(Data->SectionIndex))
      State = std::max<Integer>(std::min<Integer>(State, manager->gd[size_t(Data->SectionIndex)].States - 1), 0);
    Data->InitCacheBitmap();
    gui::TBitmap* cache = Data->CacheBitmap;
    // Without a control (a form's image, shadows around it) the cache is
    // only made large enough for R.
    const Integer cw = control ? control->Width() : std::max<Integer>(R.right, cache->Width());
    const Integer ch = control ? control->Height() : std::max<Integer>(R.bottom, cache->Height());
    if (cache->Width() != cw || cache->Height() != ch) cache->SetSize(cw, ch);
    const Integer bl = mask.BorderLeft, bt = mask.BorderTop, br = mask.BorderRight, bb = mask.BorderBottom;
    if (mask.DrawMode == 1) {
      if (request.Kind == 2 && request.Bmp) {
        const Integer x = (control ? control->Left() : 0) + request.X + R.left;
        const Integer y = (control ? control->Top() : 0) + request.Y + R.top;
        CopyBitmapRect(cache, R, request.Bmp, x, y);
      } else {
        FillBitmapFrame(cache, R, bl, bt, br, bb, color);
      }
    }
    TParentBgInfo bg;
    BgRequestToInfo(request, bg);
    // The answer's offsets lead to the parent's image; the control's place
    // in it and R's in the control name the parent under R, as for the
    // frame copied above.
    const Int64 left = control ? control->Left() : 0, top = control ? control->Top() : 0;
    PaintSkinMask(cache, R, 0, ShiftedBgInfo(bg, left + R.left, top + R.top), mask, State, true);
    // R less the mask's border, never inverted nor beyond R.
    const auto Deflate = [&R](Integer L, Integer T, Integer Rt, Integer B) {
      win::RECT c{R.left + L, R.top + T, R.right - Rt, R.bottom - B};
      c.left = std::min(c.left, R.right);
      c.top = std::min(c.top, R.bottom);
      c.right = std::max(c.right, c.left);
      c.bottom = std::max(c.bottom, c.top);
      return c;
    };
    Client = Deflate(bl, bt, br, bb);
    if (Width != 0) {
      const Integer left = std::max<Integer>(std::min<Integer>(Width, rw - br) - bl, 0);
      const Integer top = std::max<Integer>(std::min<Integer>(Width, rh - bb) - bt, 0);
      const Integer right = std::max<Integer>(std::min<Integer>(Width, rw - bl) - br, 0);
      const Integer bottom = std::max<Integer>(std::min<Integer>(Width, rh - bt) - bb, 0);
      FillBitmapFrame(cache, Client, left, top, right, bottom, color);
      Client = Deflate(Width, Width, Width, Width);
      const win::HDC src = cache->Canvas()->Handle();
      if (DC != src) {
        // Strips that meet cover the whole rectangle.
        if (2 * Width >= rw || 2 * Width >= rh)
          win::BitBlt(DC, R.left, R.top, rw, rh, src, R.left, R.top, win::SRCCOPY);
        else
          CopyFrameStrips(DC, R.left, R.top, rw, rh, src, R.left, R.top, Width);
      }
    }
    return;
  }
  if (Width != 0) FillFrameOnDC(DC, R, Width, Width, Width, Width, color);
}

}  // namespace skin
