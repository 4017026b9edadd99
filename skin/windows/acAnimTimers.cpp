/*
 * Timer-driven window effects drawn on layered windows: fading title buttons, blending a window
 * while it moves, and shrinking a form to the taskbar or growing it back. AnimateTitleButton
 * creates or redirects a button's animation, whose ticks then raise or lower the overlay's alpha.
 * The minimize timer takes its geometry from Init, and each tick moves one rectangle and one alpha
 * value forwards or, while Restoring, backwards, until EndMinimize or EndRestore hands the screen
 * back to the real window. Where a border form exists its window carries the image, otherwise a
 * cover form does.
 */
#include "skin/windows/acAnimTimers.h"

#include <algorithm>
#include <cmath>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TacSBAnimation)
RTL_IMPLEMENT_CLASS(skin::TacMoveTimer)
RTL_IMPLEMENT_CLASS(skin::TacMinTimer)

namespace skin {

using rtl::Integer;

namespace {

win::LONG ExStyleOf(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_EXSTYLE); }

Integer Width(const win::RECT& R) { return R.right - R.left; }
Integer Height(const win::RECT& R) { return R.bottom - R.top; }

bool IsGlowButton(Integer Code) {
  return Code == win::HTMINBUTTON || Code == win::HTMAXBUTTON || Code == win::HTCLOSE;
}

// The GLOBALINFO glow image of a button image, -1 when the skin has none.
Integer GlowImageIndex(TsSkinManager* Manager, Integer ImageIndex) {
  if (!Manager->IsValidMaskIndex(ImageIndex)) return -1;
  return Manager->FindMaskIndex("GLOBALINFO", Manager->ma[size_t(ImageIndex)].PropertyName + "GLOW0");
}

// Where the owner's window is on the screen (its border window's place with
// extended borders).
void OwnerScreenRect(win::HWND Wnd, TacBorderForm* BorderForm, win::RECT& R) {
  if (BorderForm && BorderForm->AForm) win::GetWindowRect(BorderForm->AForm->Handle(), &R);
  else win::GetWindowRect(Wnd, &R);
}

}  // namespace

// ---------------------------------------------------------------- title-button fades

void TacSBAnimation::Construct() {
  inherited::Construct();
  SetEnabled(false);
  SetOnTimer(rtl::TNotifyEvent(this, &TacSBAnimation::DoTimer));
}

// The button's back pointer is cleared only while it still names this object, so an animation that
// has since taken its place stays attached.
void TacSBAnimation::Destruct() {
  SetEnabled(false);
  FreeWindowAndImage();
  if (Button && Button->Animation == this) Button->Animation = nullptr;
  Button = nullptr;
  inherited::Destruct();
}

void TacSBAnimation::FreeWindowAndImage() {
  rtl::FreeAndNil(LayeredForm);
  rtl::FreeAndNil(Image);
}

// Starts a fade. A nonzero state shows its first step at once and leaves Step at 2 for the next
// tick; state 2 first drops the window and image of the earlier state. With a StepCount of 1 or
// less the timer stays off and no tick follows.
void TacSBAnimation::SetState(Integer Value, bool AFadingIn) {
  if (Value == State) return;
  State = Value;
  if (Value != 0) {
    if (Value == 2) FreeWindowAndImage();
    Step = 1;
    FadingIn = AFadingIn;
    Show(std::min<Integer>(AlphaStep(), 255));
    Step = 2;
  } else {
    FadingIn = false;
    Step -= 1;
    Show(std::min<Integer>(AlphaStep(), 255));
  }
  SetEnabled(StepCount > 1);
}

// With a StepCount of 5, SetState has shown step 1, three ticks show steps 2 to 4, and the next
// shows full alpha. A fade-out counts Step down to 0, and the tick after that frees the window.
// The object itself stays attached to the button for AnimateTitleButton to use again.
void TacSBAnimation::DoTimer(rtl::TObject*) {
  if (!Button) {
    SetEnabled(false);
    return;
  }
  if (FadingIn) {
    if (Step < StepCount) {
      Show(std::min<Integer>(AlphaStep() * Step, 255));
      ++Step;
      return;
    }
    // The value -1 marks the fade-in as complete: the full image is drawn once, and later ticks
    // only look for the mouse.
    if (StepCount != -1) {
      StepCount = -1;
      Show(255);
    }
    CheckMouse();
    return;
  }
  if (Step > 0) {
    Show(std::max<Integer>(0, std::min<Integer>(AlphaStep() * Step, 255)));
    --Step;
    return;
  }
  State = -1;
  SetEnabled(false);
  FreeWindowAndImage();
}

void TacSBAnimation::CheckMouse() {
  win::POINT cursor{};
  win::GetCursorPos(&cursor);
  win::RECT owner{};
  OwnerScreenRect(Wnd, BorderForm, owner);
  // Button rectangles are relative to the owner window's top-left corner, so the cursor is brought
  // into the same coordinates.
  const win::POINT p{cursor.x - owner.left, cursor.y - owner.top};
  if (win::PtInRect(&Button->Rect, p)) return;
  // Stopped before the message goes out: a handler that starts the fade-out through
  // AnimateTitleButton turns the timer on again, and stopping it afterwards would undo that.
  SetEnabled(false);
  win::SendMessageA(Wnd, win::WM_MOUSELEAVE, 0, 0);
}

// Nonzero only for state 1 with glowing allowed, so in other states the overlay covers just the
// button.
Integer TacSBAnimation::GlowMargin() {
  TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
  if (!manager || !manager->Effects()->AllowGlowing() || State != 1 || !manager->SkinData) return 0;
  switch (Button->HitCode) {
    case win::HTMINBUTTON: return manager->SkinData->BIMinGlowMargin;
    case win::HTMAXBUTTON: return manager->SkinData->BIMaxGlowMargin;
    case win::HTCLOSE: return manager->SkinData->BICloseGlowMargin;
    default: return 0;
  }
}

void TacSBAnimation::GetBounds(win::RECT& R) {
  win::RECT owner{};
  OwnerScreenRect(Wnd, BorderForm, owner);
  R = Button->Rect;
  win::OffsetRect(&R, owner.left, owner.top);
  // A margin other than 0 also proves that SkinData and its manager exist, which the lines below
  // rely on.
  const Integer margin = GlowMargin();
  if (margin == 0) return;
  TsSkinManager* manager = SkinData->SkinManager();
  const Integer glow = GlowImageIndex(manager, Button->ImageIndex);
  if (!manager->IsValidMaskIndex(glow)) return;
  const win::RECT& g = manager->ma[size_t(glow)].R;
  // The glow image sets the size, the margin only the offset. A button at 400, 210 on the screen
  // with a margin of 6 and a 40 by 30 glow gives {394, 204, 434, 234}.
  R.left -= margin;
  R.top -= margin;
  R.right = R.left + Width(g);
  R.bottom = R.top + Height(g);
}

// Draws the overlay's picture for the current state at the size GetBounds gives. The bitmap is
// kept between calls while the size stays the same. Without a manager or a button, or with an
// empty rectangle, the earlier image is left as it was.
void TacSBAnimation::PrepareImage() {
  TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
  if (!manager || !Button) return;
  win::RECT bounds{};
  GetBounds(bounds);
  const Integer w = Width(bounds), h = Height(bounds);
  if (w <= 0 || h <= 0) return;
  Integer glow = -1;
  if (manager->Effects()->AllowGlowing() && State == 1 && IsGlowButton(Button->HitCode))
    glow = GlowImageIndex(manager, Button->ImageIndex);
  if (Image && (Image->Width() != w || Image->Height() != h)) rtl::FreeAndNil(Image);
  if (!Image) Image = CreateBitmap32(w, h);
  const win::HDC dc = Image->Canvas()->Handle();
  if (manager->IsValidMaskIndex(glow)) {
    // The glow image as it is, its own alpha kept.
    const TsMaskData& mask = manager->ma[size_t(glow)];
    gui::TBitmap* source = mask.Bmp ? mask.Bmp.get() : manager->MasterBitmap;
    if (source) win::BitBlt(dc, 0, 0, w, h, source->Canvas()->Handle(), mask.R.left, mask.R.top, win::SRCCOPY);
    return;
  }
  win::PatBlt(dc, 0, 0, w, h, win::BLACKNESS);
  if (Provider) {
    // The provider draws the button as its frame would, over the clean
    // caption under it, user glyph included.
    Provider->DrawTitleButton(Button->HitCode, State, Image, 0, 0);
  } else {
    // Without a provider the caption under the button comes from the cache bitmap, and the glyph
    // is drawn over that copy.
    gui::TBitmap* form = SkinData->CacheBitmap;
    const win::RECT& r = Button->Rect;
    if (form) win::BitBlt(dc, 0, 0, w, h, form->Canvas()->Handle(), r.left, r.top, win::SRCCOPY);
    if (manager->IsValidMaskIndex(Button->ImageIndex)) {
      TParentBgInfo bg;
      MakeParentBgInfo(Image, 0, 0, bg);
      DrawMaskGlyph(Image, win::POINT{0, 0}, State, 1, manager->ma[size_t(Button->ImageIndex)], bg);
    }
  }
  // Drawn over the opaque caption: opaque everywhere.
  SetRectAlpha(Image, win::RECT{0, 0, w, h}, 255, false);
}

void TacSBAnimation::CreateLayeredForm() {
  auto* form = rtl::Create<gui::TForm>(nullptr, gui::CreateNew);
  form->SetTag(-98);
  form->SetVisible(false);
  form->SetBorderStyle(gui::bsNone);
  const win::HWND wnd = form->Handle();
  // WS_EX_NOACTIVATE keeps the overlay from taking activation. WS_EX_TRANSPARENT, once Show adds
  // the layered style, lets mouse input through to the window below; otherwise the overlay would
  // catch the clicks meant for the button.
  win::LONG ex = ExStyleOf(wnd) | win::WS_EX_NOACTIVATE | win::WS_EX_TOOLWINDOW | win::WS_EX_TRANSPARENT;
  if (BorderForm && BorderForm->Provider && BorderForm->Provider->HostForm->FormStyle() == gui::fsStayOnTop)
    ex |= win::WS_EX_TOPMOST;
  win::SetWindowLongA(wnd, win::GWL_EXSTYLE, ex);
  // The form's own procedure is kept before it is replaced, because LayeredFormProc passes on to
  // it whatever it does not answer itself.
  FPrevProc = form->WindowProc();
  form->SetWindowProc(win::TWndMethod(this, &TacSBAnimation::LayeredFormProc));
  LayeredForm = form;
}

// The picture reaches the window as a layered image, so erasing and painting draw nothing here.
// The BeginPaint and EndPaint pair is still needed to validate the window, or WM_PAINT would keep
// coming.
void TacSBAnimation::LayeredFormProc(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case win::WM_PAINT: {
      win::PAINTSTRUCT ps;
      win::BeginPaint(LayeredForm->Handle(), &ps);
      win::EndPaint(LayeredForm->Handle(), &ps);
      Message.Result = 0;
      return;
    }
    default:
      FPrevProc(Message);
  }
}

void TacSBAnimation::Show(Integer Alpha) {
  // State 0 keeps the image drawn last, so what fades away is the earlier look and not the normal
  // button.
  if (!Image || State != 0) PrepareImage();
  if (!LayeredForm) CreateLayeredForm();
  if (!Image || !LayeredForm || !Wnd) return;
  win::RECT r{};
  GetBounds(r);
  // A kept glow image can be larger than the plain button rectangle that state 0 yields. The
  // rectangle is then widened around its centre: 28 pixels against an image of 40 gives 6 more on
  // each side.
  if (Width(r) != Image->Width()) win::InflateRect(&r, (Image->Width() - Width(r)) / 2, (Image->Height() - Height(r)) / 2);
  const win::HWND wnd = LayeredForm->Handle();
  win::HWND after = win::HWND_TOPMOST;
  win::UINT flags = win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER | win::SWP_NOREDRAW;
  // For an owner that is not topmost the overlay goes directly above it, by being inserted after
  // the window that precedes the owner. If that window is the overlay itself the order is already
  // right; if there is none, the overlay goes to the top.
  if (!(ExStyleOf(Wnd) & win::WS_EX_TOPMOST)) {
    after = win::GetWindow(Wnd, win::GW_HWNDPREV);
    if (after == wnd) flags |= win::SWP_NOZORDER;
    else if (!after) after = win::HWND_TOP;
  }
  win::SetWindowPos(wnd, after, r.left, r.top, Image->Width(), Image->Height(), flags);
  // The layered style has to be set before the image is handed over, since Windows accepts such an
  // image only for a layered window.
  win::SetWindowLongA(wnd, win::GWL_EXSTYLE,
                      ExStyleOf(wnd) | win::WS_EX_NOACTIVATE | win::WS_EX_LAYERED | win::WS_EX_TRANSPARENT);
  const win::POINT at{r.left, r.top};
  UpdateLayeredFromBitmap(wnd, Image, Alpha, &at);
  win::ShowWindow(wnd, win::SW_SHOWNOACTIVATE);
}

// A button has at most one animation, found through Button.Animation. A running one is redirected
// from its present Step, so a reversed fade continues from the alpha it had reached. The button
// data must outlive the animation or be detached from it, as the animation keeps its address.
void AnimateTitleButton(TacTitleButtonData& Button, Integer State, Integer Steps, const TacButtonOwner& Owner,
                        bool FadingIn) {
  if (TacSBAnimation* running = Button.Animation) {
    // A fade-out leaves State alone, so its ticks go on drawing the look that is fading.
    if (FadingIn) running->State = State;
    running->StepCount = Steps;
    running->FadingIn = FadingIn;
    if (State == 2) {
      // State 2 appears at full alpha without a fade; with Step at the end, a fading-in tick goes
      // straight to its final branch.
      running->Step = Steps;
      running->FreeWindowAndImage();
      running->Show(255);
    }
    running->SetEnabled(true);
    return;
  }
  // A button that is not animated shows its normal look in the frame.
  if (State == 0) return;
  rtl::TComponent* owner = Owner.Provider ? static_cast<rtl::TComponent*>(Owner.Provider) : gui::Application;
  const win::HWND wnd =
      Owner.Provider ? (Owner.Provider->HostForm && Owner.Provider->HostForm->HandleAllocated()
                            ? Owner.Provider->HostForm->Handle()
                            : nullptr)
                     : Owner.Wnd;
  if (!wnd) return;
  auto* animation = rtl::Create<TacSBAnimation>(owner);
  animation->SetEnabled(false);
  animation->Provider = Owner.Provider;
  animation->Wnd = wnd;
  animation->SkinData = Owner.Provider ? Owner.Provider->SkinData() : Owner.SkinData;
  // The button lies on the border window when there is one (its border
  // form stops the animations before it goes).
  animation->BorderForm = Owner.Provider ? Owner.Provider->ExtBorder : Owner.BorderForm;
  animation->Button = &Button;
  Button.Animation = animation;
  // StepCount has to be in place before SetState, which decides by it whether the timer runs.
  animation->StepCount = Steps;
  animation->SetInterval(12);
  animation->SetState(State, true);
}

// ---------------------------------------------------------------- blend while moving

uint8_t MoveBlendStep(uint8_t Target, Integer Time) {
  const Integer span = 255 - Target;
  if (Time < 13) return uint8_t(span);
  return uint8_t(std::clamp<long>(std::lrint(double(span) / double(Time / 12)), 0, 255));
}

// The present blend is applied before it is lowered, so the first tick shows the starting value.
// From 255 to 155 with a step of 30 the ticks show 255, 225, 195, 165 and 155. The timer is not
// stopped here and goes on applying the target.
void TacMoveTimer::DoTick() {
  if (!Wnd) return;
  // A form's border form is asked of its provider: it may have gone.
  TacBorderForm* border = Provider ? Provider->ExtBorder : BorderForm;
  if (border && border->AForm && border->CommonData && border->CommonData->CacheBitmap) {
    UpdateLayeredFromBitmap(border->AForm->Handle(), border->CommonData->CacheBitmap, CurrentBlend, nullptr);
  } else {
    const win::LONG ex = ExStyleOf(Wnd);
    if (!(ex & win::WS_EX_LAYERED)) win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED);
    if (SetLayeredWindowAttributesProc) SetLayeredWindowAttributesProc(Wnd, 0, CurrentBlend, win::LWA_ALPHA);
  }
  // Computed as Integer so that a step larger than the remaining value cannot wrap around in
  // uint8_t before the clamp.
  if (TargetBlend < CurrentBlend) CurrentBlend = uint8_t(std::max<Integer>(Integer(CurrentBlend) - BlendStep, TargetBlend));
}

// ---------------------------------------------------------------- minimize and restore

bool FindTaskbarButtonRect(win::RECT& R) {
  R = win::RECT{};
  return false;
}

void TacMinTimer::InitOwned(rtl::TComponent* AOwner, bool AutoTick) {
  inherited::InitOwned(AOwner, AutoTick);
  Init();
  if (!SavedImage) SavedImage = rtl::Create<gui::TBitmap>();
}

// The border form is asked of the provider anew at each call, as it may have been created or freed
// since Init. With a border form its window is the answer, even if that is null.
gui::TForm* TacMinTimer::AnimationForm() {
  if (Provider) BorderForm = Provider->ExtBorder;
  if (BorderForm) return BorderForm->AForm;
  return AnimForm;
}

bool TacMinTimer::HasImageWindow() {
  if (Provider) BorderForm = Provider->ExtBorder;
  return BorderForm || AnimForm;
}

void TacMinTimer::Destruct() {
  // The cover form is the timer's; the border window is its border form's.
  rtl::FreeAndNil(AnimForm);
  rtl::FreeAndNil(SavedImage);
  rtl::FreeAndNil(FrameImage);
  inherited::Destruct();
}

// Prepares a run and may be called again between runs. The alpha reached so far selects the
// geometry: at 0 while restoring, the image waits at the target; at full alpha, the window's
// present place is measured; in between, the rectangle stays where it was.
void TacMinTimer::Init() {
  SetInterval(15);
  Provider = dynamic_cast<TsSkinProvider*>(OwnerObject());
  gui::TCustomForm* form = Provider ? Provider->HostForm : nullptr;
  BorderForm = Provider ? Provider->ExtBorder : nullptr;
  AlphaFrom = form && form->AlphaBlend() ? form->AlphaBlendValue() : 255;
  TsSkinManager* manager = Provider ? Provider->SkinData()->SkinManager() : nullptr;
  StepCount = MinimizeStepCount(manager ? manager->AnimEffects()->Minimizing()->Time() : 0);
  StartAlpha = AlphaFrom;
  // Done once: a later call must keep CurrentAlpha, because the branches below read from it how
  // far the image has got.
  if (!FInitDone) {
    FInitDone = true;
    Wnd = form && form->HandleAllocated() ? form->Handle() : nullptr;
    CurrentAlpha = AlphaFrom;
  }
  if (CurrentAlpha == 0 && Restoring) {
    CurLeft = ToRect.left;
    CurTop = ToRect.top;
    CurRight = ToRect.right;
    CurBottom = ToRect.bottom;
  } else if (CurrentAlpha >= AlphaFrom && Wnd) {
    if (BorderForm && BorderForm->AForm) win::GetWindowRect(BorderForm->AForm->Handle(), &FromRect);
    else win::GetWindowRect(Wnd, &FromRect);
    FromCentreX = (FromRect.left + FromRect.right) / 2;
    FromCentreY = (FromRect.top + FromRect.bottom) / 2;
    ComputeTarget();
    CurLeft = FromRect.left;
    CurTop = FromRect.top;
    CurRight = FromRect.right;
    CurBottom = FromRect.bottom;
  }
  // One step fewer than StepCount takes alpha all the way. From 255 to 0 with 6 steps each tick
  // takes 51, so the fifth reaches 0.
  BlendStep = double(AlphaFrom - AlphaTo) / double(std::max<Integer>(1, StepCount - 1));
  // The frame bitmap has the full window size; DrawFrame centres the smaller images in it.
  if (!FrameImage) FrameImage = CreateBitmap32(Width(FromRect), Height(FromRect));
  else FrameImage->SetSize(Width(FromRect), Height(FromRect));
  rtl::FreeAndNil(AnimForm);
  if (!BorderForm && Wnd) {
    AnimForm = CreateCoverForm(Wnd);
    win::SetWindowRgn(AnimForm->Handle(), nullptr, win::FALSE);
  }
}

// Needs FromRect, its centre and a nonzero StepCount. DeltaX moves the centre and DeltaW draws
// each side in. A window from 100 to 500 going to the point 900 in 10 steps has DeltaX 60 and
// DeltaW 20: the left edge gains 80 per step and the right edge 40, and both meet at 900.
void TacMinTimer::ComputeTarget() {
  TaskbarTarget(ToRect);
  ToCentreX = (ToRect.left + ToRect.right) / 2;
  ToCentreY = (ToRect.top + ToRect.bottom) / 2;
  DeltaX = double(ToCentreX - FromCentreX) / StepCount;
  DeltaY = double(ToCentreY - FromCentreY) / StepCount;
  DeltaW = double(Width(FromRect) - Width(ToRect)) / (2.0 * StepCount);
  DeltaH = double(Height(FromRect) - Height(ToRect)) / (2.0 * StepCount);
  AlphaTo = 0;
}

void TacMinTimer::RereadTaskbar() {
  if (StepCount <= 0) return;
  ComputeTarget();
  // Only a fully minimized image jumps to the new target; one under way keeps its place and takes
  // up the new deltas from there.
  if (CurrentAlpha == 0) {
    CurLeft = ToRect.left;
    CurTop = ToRect.top;
    CurRight = ToRect.right;
    CurBottom = ToRect.bottom;
  }
}

// Yields a point, as an empty rectangle, on the taskbar's inner edge, level with the window's
// centre. Without a taskbar it is 0, 0.
void TacMinTimer::TaskbarTarget(win::RECT& R) {
  R = win::RECT{};
  const win::HWND taskbar = FindTaskbarWindow();
  if (!taskbar) return;
  // With desktop composition the button search is skipped; without, it
  // finds nothing (see FindTaskbarButtonRect).
  if (!DwmCompositionEnabled() && FindTaskbarButtonRect(R) && !win::IsRectEmpty(&R)) return;
  win::RECT r{};
  win::GetWindowRect(taskbar, &r);
  // The sides are 1 left, 2 top, 4 right and 8 bottom. A taskbar at {0, 1040, 1920, 1080} has a
  // nonzero top and a left of 0, so it counts as bottom; a window centred at x 700 then shrinks to
  // 700, 1040.
  if (r.top != 0) TaskbarSide = r.left >= -4 && r.left <= 0 ? 8 : 4;
  else if (r.left == 0) TaskbarSide = Width(r) > Height(r) ? 2 : 1;
  else TaskbarSide = 4;
  win::POINT p{};
  switch (TaskbarSide) {
    case 1: p = win::POINT{r.right, int(FromCentreY)}; break;
    case 4: p = win::POINT{r.left, int(FromCentreY)}; break;
    case 2: p = win::POINT{int(FromCentreX), r.bottom}; break;
    default: p = win::POINT{int(FromCentreX), r.top}; break;
  }
  R = win::RECT{p.x, p.y, p.x, p.y};
}

void TacMinTimer::DrawFrame() {
  gui::TForm* anim = AnimationForm();
  if (!FrameImage || !SavedImage || !anim) return;
  const Integer w = std::max<Integer>(Integer(std::lrint(CurRight - CurLeft)), 0);
  const Integer h = std::max<Integer>(Integer(std::lrint(CurBottom - CurTop)), 0);
  const Integer fw = FrameImage->Width(), fh = FrameImage->Height();
  // The layered window keeps its size while the picture in it shrinks. A width of 200 in a 400
  // frame is drawn at x 100; with the centre at 600 the window's left is 400, so the picture
  // starts at 500.
  win::StretchBlt(FrameImage->Canvas()->Handle(), (fw - w) / 2, (fh - h) / 2, w, h, SavedImage->Canvas()->Handle(), 0,
                  0, SavedImage->Width(), SavedImage->Height(), win::SRCCOPY);
  const win::POINT at{int(std::lrint((CurLeft + CurRight) / 2 - fw / 2.0)),
                      int(std::lrint((CurTop + CurBottom) / 2 - fh / 2.0))};
  const win::HWND wnd = anim->Handle();
  UpdateLayeredFromBitmap(wnd, FrameImage, CurrentAlpha, &at);
  win::SetWindowPos(wnd, FindTaskbarWindow(), 0, 0, 0, 0, 0x65B);
  ++FramesShown;
}

void TacMinTimer::DoTick() {
  // A tick that arrives while another is still at work, for instance from messages handled during
  // the final repaint, is dropped.
  if (Busy()) return;
  SetBusy(true);
  // The restore's end repaints the form, whose OnPaint may free it with its
  // provider and this timer.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally done([this, &alive] {
    if (alive.Alive()) SetBusy(false);
  });
  // The provider's flags override the direction, so a run can turn round midway and continue from
  // its present rectangle and alpha.
  if (Provider) {
    if (Restoring && (Provider->StateFlags & sfMinimizing)) Restoring = false;
    else if (!Restoring && (Provider->StateFlags & sfRestoring)) Restoring = true;
  }
  gui::TForm* anim = AnimationForm();
  if (!anim || !anim->HandleAllocated()) {
    SetEnabled(false);
    return;
  }
  // The border window is the animation's meanwhile: no update repaints it.
  if (BorderForm) BorderForm->Showing = true;
  // The same deltas as for minimizing, taken off instead of added, lead the rectangle back along
  // its path.
  if (Restoring) {
    CurLeft -= DeltaX + DeltaW;
    CurRight -= DeltaX - DeltaW;
    CurTop -= DeltaY + DeltaH;
    CurBottom -= DeltaY - DeltaH;
    CurrentAlpha = uint8_t(std::min<long>(255, std::lrint(CurrentAlpha + BlendStep)));
    // The last step is not drawn here: EndRestore places the full image at FromRect, which also
    // makes up for the movement alpha finished ahead of.
    if (CurrentAlpha < AlphaFrom) {
      SetRectAlpha(FrameImage, win::RECT{0, 0, FrameImage->Width(), FrameImage->Height()}, 0, false);
      win::PatBlt(FrameImage->Canvas()->Handle(), 0, 0, FrameImage->Width(), FrameImage->Height(), win::BLACKNESS);
      DrawFrame();
    } else {
      EndRestore();
    }
    return;
  }
  // The frame is cleared first, because each picture is smaller than the one before and the old
  // edges would remain around it.
  win::PatBlt(FrameImage->Canvas()->Handle(), 0, 0, FrameImage->Width(), FrameImage->Height(), win::BLACKNESS);
  SetRectAlpha(FrameImage, win::RECT{0, 0, FrameImage->Width(), FrameImage->Height()}, 0, false);
  CurLeft += DeltaX + DeltaW;
  CurRight += DeltaX - DeltaW;
  CurTop += DeltaY + DeltaH;
  CurBottom += DeltaY - DeltaH;
  CurrentAlpha = uint8_t(std::max<long>(0, std::lrint(CurrentAlpha - BlendStep)));
  if (CurrentAlpha != 0) DrawFrame();
  else EndMinimize();
}

// Swaps the image for the real window without a gap. The full image is placed first, the form is
// shown and repainted, and only then does the cover go. DoTick has already checked that the
// animation form exists.
void TacMinTimer::EndRestore() {
  SetEnabled(false);
  const win::HWND anim = AnimationForm()->Handle();
  const win::POINT at{FromRect.left, FromRect.top};
  if (SavedImage && !SavedImage->Empty()) UpdateLayeredFromBitmap(anim, SavedImage, StartAlpha, &at);
  // Showing and repainting the form run its OnPaint, which may free the
  // form with its provider, border and this timer: nothing more then.
  const rtl::TObjectWatch alive(this);
  if (Wnd && win::IsWindow(Wnd)) {
    WithoutSystemAnimation([&] { win::ShowWindow(Wnd, win::IsZoomed(Wnd) ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNOACTIVATE); });
    if (!alive.Alive()) return;
    win::SetWindowPos(anim, win::HWND_TOP, 0, 0, 0, 0, 0x61B);
    gui::TCustomForm* form = Provider ? Provider->HostForm : nullptr;
    // An alpha-blended form gets its own alpha back; any other loses the layered style.
    if (form && form->AlphaBlend())
      win::SetLayeredWindowAttributes(Wnd, 0, form->AlphaBlendValue(), win::LWA_ALPHA);
    else
      win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ExStyleOf(Wnd) & ~win::LONG(win::WS_EX_LAYERED));
  }
  // Cleared before the redraw below, which paints at once, so handlers run by it find the restore
  // finished.
  if (Provider) {
    Provider->ShowAnimationPending = false;
    Provider->StateFlags &= ~sfRestoring;
  }
  if (BorderForm) BorderForm->Showing = false;
  Restoring = false;
  if (Wnd && win::IsWindow(Wnd)) {
    win::SetWindowRgn(Wnd, nullptr, win::FALSE);
    if (Provider) Provider->RegionOutdated = true;
    win::RedrawWindow(Wnd, nullptr, nullptr,
                      win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE);
    if (!alive.Alive()) return;
  }
  if (BorderForm) {
    // The border window shows the form's frame again, behind it.
    if (!BorderForm->UpdateBorder(true, 255) || !alive.Alive()) return;
  } else {
    // The cover first goes behind the form, so that freeing it uncovers nothing.
    if (Wnd && win::IsWindow(Wnd)) win::SetWindowPos(anim, Wnd, 0, 0, 0, 0, 0x61B);
    rtl::FreeAndNil(AnimForm);
  }
  if (Wnd && win::IsWindow(Wnd)) win::SetFocus(Wnd);
}

// The border window is destroyed, while a cover form is only hidden and stays available.
void TacMinTimer::EndMinimize() {
  SetEnabled(false);
  if (Provider) {
    Provider->SetHotButton(0, true);
    Provider->StateFlags &= ~sfMinimizing;
  }
  if (Wnd && win::IsWindow(Wnd))
    win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ExStyleOf(Wnd) & ~win::LONG(win::WS_EX_LAYERED));
  if (BorderForm) {
    BorderForm->DestroyBorderWindow();
    BorderForm->Showing = false;
  } else if (AnimForm) {
    win::ShowWindow(AnimForm->Handle(), win::SW_HIDE);
  }
  // The next run goes the other way: with CurrentAlpha at 0, Init now takes its start from the
  // target rectangle.
  Restoring = true;
}

}  // namespace skin
