// The show, hide and skin-change animations of skinned forms. None moves
// the real window: the form's image is painted into a 32-bit bitmap and
// shown in a borderless, layered, non-activating window over it, whose
// constant alpha (and, for atAero, the image's scale) changes every 12 ms.
// Show and skin-change animations run inside the caller; a hide animation
// runs on a threaded timer, so the form disappears at once while its image
// fades. Without layered windows a skin change cross-fades a copy of the
// screen in a plain control (TOutputWindow).
#pragma once

#include <cstdint>

#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "skin/engine/acThdTimer.h"
#include "skin/engine/sSkinSettings.h"

namespace skin {

class TsSkinProvider;
class TacDialogWnd;

// The steps of a show animation: alpha rising to the final value by a fixed
// step, the image growing (atAero) from three quarters of its size.
struct TacShowStepper {
  TacShowStepper(rtl::Integer Width, rtl::Integer Height, rtl::Integer Steps, double FinalAlpha, double AlphaStep,
                 TacAnimType Mode);
  // The next frame of Image into Work; the constant alpha to show it with.
  uint8_t Frame(gui::TBitmap* Image, gui::TBitmap* Work);
  void Advance();
  double A = 0, P = 0, V = 255;
  double Dx = 0, Dy = 0, L = 0, T = 0, R = 0, B = 0;
  TacAnimType Mode = atFading;
};

// The fading of a window's image after the window is gone.
class TacHideTimer : public TacThreadedTimer {
  RTL_DECLARE_CLASS(TacHideTimer, TacThreadedTimer)
 public:
  explicit TacHideTimer(rtl::TComponent* AOwner) : TacThreadedTimer(AOwner) {}
  void Prepare();
  // One frame; past the last, the window and images are freed and the
  // timer pauses.
  void Step(rtl::TObject* Sender = nullptr);
  void NextFrame();
  void Advance();
  void FreeAnimation();

  gui::TForm* AnimWindow = nullptr;  // owned
  rtl::Integer Width = 0, Height = 0;
  uint8_t BlendAlpha = 255;  // the current constant alpha
  double Dx = 0, Dy = 0, L = 0, T = 0, R = 0, B = 0;
  rtl::Integer StartAlpha = 255;
  rtl::Integer StepIndex = 0;
  rtl::Integer StepCount = 0;
  TacAnimType Mode = atFading;
  double CurrentAlpha = 0;
  double AlphaStep = 0;
  gui::TBitmap* SrcImage = nullptr;   // owned
  gui::TBitmap* WorkImage = nullptr;  // owned

 protected:
  void Destruct() override;
};

// A plain control that paints nothing of its own: the cover of the skin
// change without layered windows.
class TOutputWindow : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TOutputWindow, gui::TCustomControl)
 public:
  explicit TOutputWindow(rtl::TComponent* AOwner);

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(gui::TCreateParams& Params) override;
  void WndProc(rtl::TMessage& Message) override;
};

// The running hide animation's timer (nil until the first), the skin
// change's cover window and the screen copy under it.
extern TacHideTimer* HideTimer;
extern gui::TWinControl* CoverWindow;
extern gui::TBitmap* ScreenCopy;

void AnimateFormShow(TsSkinProvider* Provider, rtl::Integer Time, uint8_t FinalAlpha, TacAnimType Mode);
void AnimateFormHide(TsSkinProvider* Provider);
// The skin-change animation of one form (what SkinChangeAnimation of the
// skin-change routine points at once the unit has started).
void AnimateSkinChange(gui::TCustomForm* Form, rtl::Integer Time, uint8_t FinalAlpha, rtl::Integer Mode);
// Takes the window and the image over, whatever happens.
void StartHideAnimation(gui::TForm* AnimWindow, gui::TBitmap* Image, rtl::Integer Time, TacAnimType Mode,
                        rtl::Integer StartAlpha);
// A form or control with its children into Bmp at (X, Y).
void PaintFormToBitmap(gui::TBitmap* Bmp, gui::TControl* Control, rtl::Integer X, TsSkinProvider* Provider,
                       rtl::Integer Y);
void ShowScreenCover(gui::TControl* Control);
void MoveAfterSibling(gui::TControl* Control, gui::TControl* Sibling);
// The show and hide animations of a skinned dialog (DialogShow and
// DialogHide): the same frames as a form's, but the alpha rises by
// FinalAlpha / (Time div 12 + 1), so it reaches it on the last frame.
void AnimateDialogShow(TacDialogWnd* Dialog, rtl::Integer Time, uint8_t FinalAlpha, TacAnimType Mode);
void AnimateDialogHide(TacDialogWnd* Dialog);
// Puts the dialog's client area as it is now into Bmp, at the client's
// place in the dialog's image: copied from the window (FromScreen) or
// printed from its child windows.
void CopyDialogImage(TacDialogWnd* Dialog, gui::TBitmap* Bmp, bool FromScreen);
// A borderless, layered, non-activating window for an animation's frames.
gui::TForm* CreateAnimForm(bool Owned);
// Waits Ms milliseconds, handling the thread's messages meanwhile.
void AnimationPause(rtl::Integer Ms);

void InitializesAnimations();
void FinalizesAnimations();

}  // namespace skin
