/*
 * Shared drawing helpers for skinned child windows. They invalidate corner images after a resize,
 * fade a disabled control's cached face, provoke an erase, and keep the default manager's active
 * control in step with the cursor. Each works on its arguments alone, except the tracking, which
 * reads and changes DefaultManager.
 */
#include "skin/windows/acAdapterPainting.h"

#include <utility>

#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sSkinManager.h"

namespace skin {

void InvalidateCornerImages(win::HWND Wnd, TsSkinManager* Manager, rtl::Integer SectionIndex, const win::RECT& Last,
                            bool Erase) {
  if (!Manager || !Manager->IsValidSectionIndex(SectionIndex)) return;
  const TsGeneralData& section = Manager->gd[size_t(SectionIndex)];
  for (const auto& [index, top] : {std::pair{section.ImgTopRight, true}, std::pair{section.ImgBottomRight, false}}) {
    if (!Manager->IsValidMaskIndex(index)) continue;
    const TsMaskData& image = Manager->ma[size_t(index)];
    const rtl::Integer w = MaskFrameWidth(image), h = MaskFrameHeight(image);
    // With Last 200 by 100 and a 10 by 8 image this gives {190, 0, 200, 8} at the top and {190,
    // 92, 200, 100} at the bottom.
    const win::RECT r = top ? win::RECT{Last.right - w, 0, Last.right, h}
                            : win::RECT{Last.right - w, Last.bottom - h, Last.right, Last.bottom};
    win::InvalidateRect(Wnd, &r, Erase ? win::TRUE : win::FALSE);
  }
}

void FadeDisabledFace(gui::TBitmap* Cache, const TParentBgInfo& Background, const win::POINT& Origin,
                      const win::SIZE& Size) {
  if (!Cache || Size.cx <= 0 || Size.cy <= 0) return;
  if (Background.Bmp) {
    const rtl::Integer x = Origin.x + Background.X, y = Origin.y + Background.Y;
    // The source rectangle names its last pixel, not the one after it: x 8 with a width of 20 ends
    // at 27.
    BlendRectKeyed(Cache, 0, 0, Background.Bmp, {x, y, x + Size.cx - 1, y + Size.cy - 1}, 0.4, gui::clFuchsia);
  } else {
    TintBitmap(Cache, Background.Color, 0.4);
  }
}

void PaintDuringErase(win::HWND Wnd) {
  win::InvalidateRect(Wnd, nullptr, win::TRUE);
  win::PAINTSTRUCT ps{};
  win::BeginPaint(Wnd, &ps);
  win::EndPaint(Wnd, &ps);
}

void TrackActiveControl(win::HWND Wnd) {
  if (!DefaultManager) return;
  win::POINT p{};
  win::GetCursorPos(&p);
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  if (win::PtInRect(&r, p)) {
    // Set only on a change, so repeated calls with the cursor inside do not activate the window
    // again.
    if (DefaultManager->ActiveControl != Wnd) DefaultManager->SetActiveControl(Wnd);
  } else if (DefaultManager->ActiveControl == Wnd) {
    DefaultManager->SetActiveControl(nullptr);
  }
}

}  // namespace skin
