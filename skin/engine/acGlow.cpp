/*
 * Creates, places and frees the halo windows and hands out their list indices. InitializesGlow
 * fills the blend settings and the seam; a show request through the seam then runs from
 * ShowFromSeam to ShowGlowEffect, which finds the mask, appends a TacGlowEffect to GlowEffects and
 * calls its Show. Show sizes a form from the mask's borders, draws the image, cuts it and hands it
 * to the layered window. Hiding empties one slot and clearing empties the whole list; both free
 * through Destruct, which gives up the form.
 */
#include "skin/engine/acGlow.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"

RTL_IMPLEMENT_CLASS(skin::TacGlowEffect)

namespace skin {

using namespace win;
using rtl::Integer;

TacGlowEffects GlowEffects;
BLENDFUNCTION GlowBlend;

namespace {

// Set while the unit shuts down: no message loop is left to release forms.
bool gFinalizing = false;

}  // namespace

// The rows are zeroed before the mask is painted, so pixels the mask leaves alone stay fully
// transparent. MaskIndex must be valid here; Show tests it first.
gui::TBitmap* TacGlowEffect::BuildImage(Integer Width, Integer Height) {
  auto bmp = rtl::CreateOwned<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf32bit);
  bmp->SetSize(Width, Height);
  for (Integer y = 0; y < Height; ++y) std::fill_n(reinterpret_cast<uint32_t*>(bmp->ScanLine(y)), Width, 0u);
  PaintSkinMask(bmp.get(), RECT{0, 0, Width, Height}, 0, TParentBgInfo(), SkinManager->ma[size_t(MaskIndex)], 0,
                false);
  return bmp.release();
}

void TacGlowEffect::Show(const RECT& R, const RECT& RVisible, HWND Wnd) {
  if (FWnd || !SkinManager || !SkinManager->IsValidMaskIndex(MaskIndex)) return;
  const Integer wl = SkinManager->MaskBorderLeft(MaskIndex), wt = SkinManager->MaskBorderTop(MaskIndex);
  const Integer wr = SkinManager->MaskBorderRight(MaskIndex), wb = SkinManager->MaskBorderBottom(MaskIndex);
  const Integer rw = R.right - R.left, rh = R.bottom - R.top;
  const Integer vw = RVisible.right - RVisible.left, vh = RVisible.bottom - RVisible.top;
  // The halo reaches border minus Margin beyond each edge: for R 100 wide, borders of 10 and a
  // Margin of 2, w is 100 + 10 + 10 - 4 = 116, which is 8 pixels more on either side.
  Integer w = rw + wl + wr - 2 * Margin, h = rh + wt + wb - 2 * Margin;
  if (w <= 0 || h <= 0) return;

  FWnd = rtl::Create<gui::TForm>(nullptr, gui::CreateNew);
  FWnd->SetBorderStyle(gui::bsNone);
  FWnd->SetTag(-98);
  FWnd->SetControlStyle(FWnd->ControlStyle() - gui::TControlStyle{gui::csCaptureMouse});
  FOldWndProc = FWnd->WindowProc();
  // The previous handler is kept because WndProc forwards to it and Destruct puts it back.
  FWnd->SetWindowProc(TWndMethod(this, &TacGlowEffect::WndProc));

  rtl::TOwnedPtr<gui::TBitmap> image(BuildImage(w, h));

  // Cut to the visible part, keeping the halo on its visible sides.
  Integer cutL = 0, cutT = 0;
  if (vw != rw || vh != rh) {
    // A visible part that starts at the element's own edge keeps the halo there. With a border of
    // 10, a Margin of 2 and RVisible.left 20, cutL is 28, the image column lying over the
    // element's column 20.
    cutL = RVisible.left != 0 ? wl + RVisible.left - Margin : 0;
    cutT = RVisible.top != 0 ? wt + RVisible.top - Margin : 0;
    // When both sides are cut, exactly vw columns remain; when only the right is cut, the left
    // halo of wl - Margin columns stays in front of them.
    const Integer cutR = RVisible.right == rw ? 0 : cutL != 0 ? w - cutL - vw : rw + wr - vw - Margin;
    const Integer cutB = RVisible.bottom == rh ? 0 : cutT != 0 ? h - cutT - vh : rh + wb - vh - Margin;
    // The image is cut inside itself whatever the rectangles say.
    cutL = std::clamp<Integer>(cutL, 0, w);
    cutT = std::clamp<Integer>(cutT, 0, h);
    w -= cutL + std::max<Integer>(cutR, 0);
    h -= cutT + std::max<Integer>(cutB, 0);
    if (w <= 0 || h <= 0) return;
    if (cutL != 0 || cutT != 0) {
      auto cut = rtl::CreateOwned<gui::TBitmap>();
      cut->SetPixelFormat(gui::pf32bit);
      cut->SetSize(w, h);
      for (Integer y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(image->ScanLine(cutT + y)) + cutL, w,
                    reinterpret_cast<uint32_t*>(cut->ScanLine(y)));
      image = std::move(cut);
    }
  }

  FWnd->SetBounds(FWnd->Left(), FWnd->Top(), w, h);
  const HWND glow = FWnd->Handle();
  if (Wnd && (GetWindowLongA(Wnd, GWL_EXSTYLE) & LONG(WS_EX_TOPMOST)) != 0) {
    FWnd->SetFormStyle(gui::fsStayOnTop);
    SetWindowPos(glow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else if (Wnd) {
    // Inserting the glow behind the window just above Wnd puts it directly over Wnd and still
    // below whatever covers Wnd.
    const HWND before = GetWindow(Wnd, GW_HWNDPREV);
    SetWindowPos(glow, before ? before : Wnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The layered style has to be set before UpdateLayeredWindow can give the window its image.
  SetWindowLongA(glow, GWL_EXSTYLE,
                 GetWindowLongA(glow, GWL_EXSTYLE) |
                     LONG(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT));
  // The cut moves the origin along with the image: with cutL 28 in the example above, the left
  // edge is R.left + 28 + 2 - 10, the element's visible column 20.
  SetWindowPos(glow, nullptr, R.left + cutL + Margin - wl, R.top + cutT + Margin - wt, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOZORDER);

  const HDC screen = GetDC(nullptr);
  rtl::TFinally releaseScreen([screen] { ReleaseDC(nullptr, screen); });
  SIZE size{w, h};
  POINT origin{0, 0};
  if (UpdateLayeredWindowProc)
    UpdateLayeredWindowProc(glow, screen, nullptr, &size, image->Canvas()->Handle(), &origin, 0, &GlowBlend,
                            ULW_ALPHA);
  ShowWindow(glow, SW_SHOWNOACTIVATE);
}

void TacGlowEffect::WndProc(rtl::TMessage& Message) {
  // Clicks go to whatever lies below.
  if (Message.Msg == WM_NCHITTEST) {
    Message.Result = HTTRANSPARENT;
    return;
  }
  FOldWndProc(Message);
}

void TacGlowEffect::Destruct() {
  if (FWnd) {
    // A released form can outlive this object, so its handler must stop pointing here before
    // either way of freeing it.
    FWnd->SetWindowProc(FOldWndProc);
    const bool now = gFinalizing || !SkinManager ||
                     SkinManager->ComponentState().Contains(rtl::csDestroying);
    if (now)
      FWnd->Free();
    else
      FWnd->ReleaseForm();
    FWnd = nullptr;
  }
  inherited::Destruct();
}

Integer ShowGlowEffect(const RECT& R, const RECT& RVisible, const std::string& Section, TsSkinManager* Manager,
                       HWND Wnd, Integer, Integer Margin, const std::string& PropertyName) {
  if (!LayeredWindowsAvailable()) return -1;
  auto glow = rtl::CreateOwned<TacGlowEffect>();
  glow->SkinManager = Manager ? Manager : DefaultManager;
  const Integer mask = glow->SkinManager ? glow->SkinManager->FindMaskIndex(Section, PropertyName + "0") : -1;
  if (mask < 0) return -1;
  glow->Margin = Margin;
  glow->MaskIndex = mask;
  // The list owns the glow from here on, and its position becomes the id.
  GlowEffects.push_back(glow.release());
  GlowEffects.back()->Show(R, RVisible, Wnd);
  return Integer(GlowEffects.size()) - 1;
}

namespace {

void HideGlowById(Integer& Id) {
  if (Id < 0 || size_t(Id) >= GlowEffects.size()) return;
  TacGlowEffect* glow = GlowEffects[size_t(Id)];
  // The slot is emptied, not erased, because erasing would shift the ids of later glows.
  GlowEffects[size_t(Id)] = nullptr;
  rtl::FreeObj(glow);
}

// The per-control state passes the visible part in screen coordinates.
Integer ShowFromSeam(const RECT& R, const RECT& Visible, const std::string& Section, TsSkinManager* Manager,
                     HWND Parent, uint8_t Opacity, Integer Margin, const std::string& MaskName) {
  RECT visible = Visible;
  // Show expects coordinates relative to R: with R.left 200, a visible left of 220 becomes 20.
  OffsetRect(&visible, -R.left, -R.top);
  return ShowGlowEffect(R, visible, Section, Manager, Parent, Opacity, Margin, MaskName);
}

}  // namespace

void ClearGlowEffects() {
  TacGlowEffects glows;
  // The list is emptied before the glows are freed, so it never holds a freed pointer, and new ids
  // start at 0 again.
  glows.swap(GlowEffects);
  for (TacGlowEffect* glow : glows) rtl::FreeObj(glow);
}

void InitializesGlow() {
  GlowBlend.BlendOp = AC_SRC_OVER;
  GlowBlend.BlendFlags = 0;
  GlowBlend.SourceConstantAlpha = 255;
  GlowBlend.AlphaFormat = AC_SRC_ALPHA;
  GlowSeam.Show = ShowFromSeam;
  GlowSeam.Hide = HideGlowById;
  GlowSeam.HideAll = ClearGlowEffects;
}

void FinalizesGlow() {
  // The seam is reset first so that no new glow arrives through it; the flag must be set before
  // clearing, since Destruct reads it to free forms at once.
  GlowSeam = TGlowSeam();
  gFinalizing = true;
  ClearGlowEffects();
  gFinalizing = false;
}

}  // namespace skin
