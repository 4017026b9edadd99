// Glows: a soft halo around a control or a title button under the mouse,
// shown in a borderless layered window around the element that neither
// takes the mouse nor the focus. The halo is the skin's mask named by a
// property followed by "0". Callers keep only a glow's index in the global
// list (its id, -1 for none).
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/ObjectInstance.h"

namespace gui {
class TBitmap;
class TForm;
}  // namespace gui

namespace skin {

class TsSkinManager;

class TacGlowEffect : public rtl::TObject {
  RTL_DECLARE_CLASS(TacGlowEffect, rtl::TObject)
 public:
  // Shows the halo around R (screen coordinates) cut to its visible part
  // RVisible (in R's coordinates), beside the element's window Wnd.
  // Nothing when a window exists already.
  void Show(const win::RECT& R, const win::RECT& RVisible, win::HWND Wnd);
  gui::TForm* Wnd() const { return FWnd; }

  TsSkinManager* SkinManager = nullptr;
  rtl::Integer MaskIndex = -1;
  // Pixels by which the halo is pulled in on every side.
  rtl::Integer Margin = 0;

 protected:
  void Destruct() override;
  // A 32-bit image of Width x Height, transparent black, with the mask
  // drawn over it in state 0. The caller frees it.
  virtual gui::TBitmap* BuildImage(rtl::Integer Width, rtl::Integer Height);

 private:
  void WndProc(rtl::TMessage& Message);

  gui::TForm* FWnd = nullptr;
  win::TWndMethod FOldWndProc;
};

using TacGlowEffects = std::vector<TacGlowEffect*>;
// A freed glow leaves a nil slot: ids stay valid until the list is cleared.
extern TacGlowEffects GlowEffects;
// How glow windows are blended, set at start-up: source over, per-pixel
// alpha, constant alpha 255.
extern win::BLENDFUNCTION GlowBlend;

// The new glow's id, or -1 without layered windows or without the mask
// PropertyName + "0" in Section (exact names). Manager nil: the default
// manager. Alpha is not used.
rtl::Integer ShowGlowEffect(const win::RECT& R, const win::RECT& RVisible, const std::string& Section,
                            TsSkinManager* Manager, win::HWND Wnd, rtl::Integer Alpha, rtl::Integer Margin,
                            const std::string& PropertyName);
// HideGlowEffect (sCommonData.h) frees the glow with an id (others are
// ignored) through the seam this unit fills at start-up.
void ClearGlowEffects();

void InitializesGlow();
void FinalizesGlow();

}  // namespace skin
