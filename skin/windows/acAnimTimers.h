// The animations of skinned windows that run on timers: a hot title button
// fading in on a small click-through layered window of its own (so the form
// image is not repainted on every step), a form fading to the manager's
// blend value while it is dragged, and a form shrinking toward the taskbar
// as it is minimized and growing back as it is restored.
#pragma once

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/kernel/WinTypes.h"
#include "platform/win/user/SystemMetrics.h"
#include "skin/engine/acThdTimer.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/sTitleButtons.h"

namespace skin {

class TsCommonData;
class TsSkinProvider;
// The layered border window of a form or dialog with extended borders.
class TacBorderForm;

// What owns an animated title button: a form's provider, or a dialog given
// by its window and skin state.
struct TacButtonOwner {
  TsSkinProvider* Provider = nullptr;
  win::HWND Wnd = nullptr;
  TsCommonData* SkinData = nullptr;
  TacBorderForm* BorderForm = nullptr;
};

// The fade of one title button: the button's look for its state, drawn once
// into a small bitmap, shown over the caption with a rising (or falling)
// window alpha, 12 ms a step. After a fade-in it stays and checks every
// step whether the cursor has left the button; then the owner is sent
// WM_MOUSELEAVE, which makes the button normal again and fades it out.
class TacSBAnimation : public gui::TTimer {
  RTL_DECLARE_CLASS(TacSBAnimation, gui::TTimer)
 public:
  explicit TacSBAnimation(rtl::TComponent* AOwner) : gui::TTimer(AOwner) {}

  void SetState(rtl::Integer Value, bool FadingIn);
  // Shows the button's look with the given constant alpha.
  void Show(rtl::Integer Alpha);
  void PrepareImage();
  void CreateLayeredForm();
  void GetBounds(win::RECT& R);
  rtl::Integer GlowMargin();
  // Frees the window and the image (nothing shows).
  void FreeWindowAndImage();
  rtl::Integer AlphaStep() const { return StepCount > 0 ? 255 / StepCount : 0; }

  TacBorderForm* BorderForm = nullptr;
  TsCommonData* SkinData = nullptr;
  TsSkinProvider* Provider = nullptr;
  win::HWND Wnd = nullptr;
  TacTitleButtonData* Button = nullptr;
  rtl::Integer Step = 0;
  rtl::Integer State = 0;  // 0 normal, 1 hot, 2 pressed, -1 finished
  bool FadingIn = false;
  rtl::Integer StepCount = 0;  // -1 once a fade-in has completed
  gui::TForm* LayeredForm = nullptr;
  gui::TBitmap* Image = nullptr;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void DoTimer(rtl::TObject* Sender);
  void CheckMouse();
  // The layered form shows only what is put on it: it paints nothing.
  void LayeredFormProc(rtl::TMessage& Message);
  win::TWndMethod FPrevProc;
};

// Starts the animation of a button, or turns the running one toward the
// new state. Nothing without an owner window.
void AnimateTitleButton(TacTitleButtonData& Button, rtl::Integer State, rtl::Integer Steps, const TacButtonOwner& Owner,
                        bool FadingIn);

// A form (or dialog) fading to the manager's blend value while it moves.
class TacMoveTimer : public TacThreadedTimer {
  RTL_DECLARE_CLASS(TacMoveTimer, TacThreadedTimer)
 public:
  explicit TacMoveTimer(rtl::TComponent* AOwner) : TacThreadedTimer(AOwner) {}
  void DoTick() override;

  uint8_t TargetBlend = 255;
  uint8_t CurrentBlend = 255;
  uint8_t BlendStep = 0;
  TsSkinProvider* Provider = nullptr;  // nil for a dialog
  TacBorderForm* BorderForm = nullptr;
  win::HWND Wnd = nullptr;
};

// The blend step of a move: all at once for times below 13 ms, else over
// Time div 12 steps (nearest, ties to even).
uint8_t MoveBlendStep(uint8_t Target, rtl::Integer Time);

// A form's image shrinking toward the taskbar (its button, or the edge in
// line with the form) while it fades out, and growing back on restore.
class TacMinTimer : public TacThreadedTimer {
  RTL_DECLARE_CLASS(TacMinTimer, TacThreadedTimer)
 public:
  explicit TacMinTimer(rtl::TComponent* AOwner) : TacThreadedTimer(AOwner) {}
  // Set up for the owner's form (again, when a minimize restarts it).
  void Init();
  void ComputeTarget();
  void TaskbarTarget(win::RECT& R);
  // The taskbar read again (it moved): the target, and an image standing on
  // the taskbar moved there.
  void RereadTaskbar();
  void DoTick() override;

  win::RECT FromRect{};
  win::RECT ToRect{};
  double CurLeft = 0, CurTop = 0, CurRight = 0, CurBottom = 0;
  double DeltaX = 0, DeltaY = 0;
  rtl::Integer FromCentreX = 0, ToCentreX = 0, FromCentreY = 0, ToCentreY = 0;
  double DeltaW = 0, DeltaH = 0;
  uint8_t StartAlpha = 255, AlphaFrom = 255, AlphaTo = 0, CurrentAlpha = 255;
  double BlendStep = 0;
  // The cover form the timer owns and shows the frames on; nil while the
  // frames go to the border window (see AnimationForm).
  gui::TForm* AnimForm = nullptr;
  rtl::Integer TaskbarSide = 0;    // 1 left, 2 top, 4 right, 8 bottom
  TsSkinProvider* Provider = nullptr;
  TacBorderForm* BorderForm = nullptr;
  win::HWND Wnd = nullptr;
  gui::TBitmap* SavedImage = nullptr;
  gui::TBitmap* FrameImage = nullptr;
  bool Restoring = false;
  rtl::Integer StepCount = 1;
  // How many frames were shown (counted for the tests' sake).
  rtl::Integer FramesShown = 0;

  // The window the frames go to: the border window of a form with extended
  // borders (asked of the provider each time, so a border form freed
  // meanwhile is never used), else the cover form.
  gui::TForm* AnimationForm();
  // A window to show the frames on: the cover, or a border form (whose
  // window is made again for the restore).
  bool HasImageWindow();
  // Minimized, with an image to grow back from the taskbar.
  bool HoldsTaskbarImage() { return Restoring && HasImageWindow(); }

  // The threaded timer's owned construction, then Init and an empty saved
  // image.
  void InitOwned(rtl::TComponent* AOwner, bool AutoTick) override;

 protected:
  void Destruct() override;

 private:
  void DrawFrame();
  void EndRestore();
  void EndMinimize();
  bool FInitDone = false;
};

// The step count of the minimize animation for its time.
inline rtl::Integer MinimizeStepCount(rtl::Integer Time) { return Time / 15 > 1 ? Time / 15 : 1; }

// The taskbar's button of the application. Not built: finding it means
// opening the shell's process with all rights and placing executable memory
// in it, so the search finds nothing and the animation aims at the
// taskbar's edge.
bool FindTaskbarButtonRect(win::RECT& R);

}  // namespace skin
