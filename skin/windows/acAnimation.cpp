#include "skin/windows/acAnimation.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acGlow.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acProvider.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TacHideTimer)
RTL_IMPLEMENT_CLASS(skin::TOutputWindow)

namespace skin {

using rtl::Integer;

TacHideTimer* HideTimer = nullptr;
gui::TWinControl* CoverWindow = nullptr;
gui::TBitmap* ScreenCopy = nullptr;

namespace {

constexpr win::UINT kAnimSwp = win::SWP_NOSENDCHANGING | win::SWP_NOOWNERZORDER | win::SWP_NOCOPYBITS |
                               win::SWP_NOACTIVATE | win::SWP_NOREDRAW;

win::LONG ExStyleOf(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_EXSTYLE); }

// A layered update of Bmp in the window with the constant alpha, where the
// window is.
void ShowLayered(win::HWND Wnd, gui::TBitmap* Bmp, Integer Alpha) {
  const win::LONG ex = ExStyleOf(Wnd);
  if ((ex & (win::WS_EX_LAYERED | win::WS_EX_NOACTIVATE)) != (win::WS_EX_LAYERED | win::WS_EX_NOACTIVATE))
    win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED | win::WS_EX_NOACTIVATE);
  UpdateLayeredFromBitmap(Wnd, Bmp, Alpha, nullptr);
}

// The window that precedes Wnd, for a window to go right above it.
win::HWND InsertAbove(win::HWND Wnd) {
  if (ExStyleOf(Wnd) & win::WS_EX_TOPMOST) return win::HWND_TOPMOST;
  const win::HWND prev = win::GetWindow(Wnd, win::GW_HWNDPREV);
  return prev ? prev : win::HWND_TOP;
}

// The animation windows paint nothing themselves: they show only what the
// layered updates put on them.
class TAnimForm : public gui::TForm {
 public:
  TAnimForm(rtl::TComponent* AOwner) : gui::TForm(AOwner, gui::CreateNew) {}

 protected:
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == win::WM_ERASEBKGND) {
      Message.Result = 1;
      return;
    }
    if (Message.Msg == win::WM_PAINT) {
      win::PAINTSTRUCT ps;
      win::BeginPaint(Handle(), &ps);
      win::EndPaint(Handle(), &ps);
      return;
    }
    gui::TForm::WndProc(Message);
  }
};

}  // namespace

void AnimationPause(Integer Ms) {
  // Bounded by the clock, not by a timer's message: one pause inside
  // another (a frame's message starting another animation) ends at its own
  // time, and a window that keeps needing paint, whose WM_PAINT comes before
  // any timer, cannot hold the pause for ever.
  (void)ServeMessagesFor(win::DWORD(std::max<Integer>(Ms, 1)));
}

gui::TForm* CreateAnimForm(bool Owned) {
  auto* form = rtl::Create<TAnimForm>(Owned ? gui::Application : nullptr);
  form->SetTag(-98);
  form->SetBorderStyle(gui::bsNone);
  const win::HWND wnd = form->Handle();
  win::LONG ex = ExStyleOf(wnd) | win::WS_EX_NOACTIVATE;
  if (Owned) ex |= win::WS_EX_TOOLWINDOW;
  win::SetWindowLongA(wnd, win::GWL_EXSTYLE, ex);
  return form;
}

// ---------------------------------------------------------------- the show stepper

TacShowStepper::TacShowStepper(Integer Width, Integer Height, Integer Steps, double FinalAlpha, double AlphaStep,
                               TacAnimType AMode)
    : P(AlphaStep), V(FinalAlpha), Mode(AMode) {
  if (Mode == atAero && Steps > 0) {
    Dx = double(Width) / (8.0 * Steps);
    Dy = double(Height) / (8.0 * Steps);
    L = Width / 8.0;
    T = Height / 8.0;
    R = Width - Width / 8.0;
    B = Height - Height / 8.0;
  }
}

uint8_t TacShowStepper::Frame(gui::TBitmap* Image, gui::TBitmap* Work) {
  A = std::min(V, A + P);
  const win::HDC dst = Work->Canvas()->Handle(), src = Image->Canvas()->Handle();
  if (Mode == atFading) {
    if (L == 0) {
      win::BitBlt(dst, 0, 0, Image->Width(), Image->Height(), src, 0, 0, win::SRCCOPY);
      L = 1;
    }
  } else if (L >= 0 && T >= 0) {
    win::SetStretchBltMode(dst, win::COLORONCOLOR);
    win::StretchBlt(dst, int(std::lrint(L)), int(std::lrint(T)), int(std::lrint(R - L)), int(std::lrint(B - T)), src,
                    0, 0, Image->Width(), Image->Height(), win::SRCCOPY);
  } else {
    win::BitBlt(dst, 0, 0, Image->Width(), Image->Height(), src, 0, 0, win::SRCCOPY);
  }
  return uint8_t(std::lrint(A));
}

void TacShowStepper::Advance() {
  if (Mode != atAero) return;
  L -= Dx;
  T -= Dy;
  R += Dx;
  B += Dy;
}

// Shows Image at At in the animation window, right above After, and runs
// the show stepper over it: Time div 12 + 1 frames 12 ms apart, the alpha
// rising by FinalAlpha / (Time div 12), or / (Time div 12 + 1) for a
// dialog. Below 12 ms the image shows at FinalAlpha at once. EachFrame,
// when given, runs after each frame with its alpha. False when Owner went
// meanwhile.
bool PlayShowAnimation(win::HWND AnimWnd, win::HWND After, const win::POINT& At, gui::TBitmap* Image, Integer Time,
                       uint8_t FinalAlpha, bool Dialog, TacAnimType Mode, win::HWND Owner,
                       const std::function<void(uint8_t)>& EachFrame = nullptr) {
  const Integer n = Time / 12;
  const Integer w = Image->Width(), h = Image->Height();
  win::SetWindowPos(AnimWnd, nullptr, At.x, At.y, w, h, win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOREDRAW);
  rtl::TOwnedPtr<gui::TBitmap> work(CreateBitmap32(w, h));
  SetRectAlpha(work.get(), win::RECT{0, 0, w, h}, 0, false);
  // A time below one step (a caller's negative one too) shows no frames.
  const bool none = n <= 0;
  ShowLayered(AnimWnd, none ? Image : work.get(), none ? FinalAlpha : 0);
  win::ShowWindow(AnimWnd, win::SW_SHOWNOACTIVATE);
  win::SetWindowPos(AnimWnd, After, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | kAnimSwp);
  if (none) return true;
  TacShowStepper stepper(w, h, n, FinalAlpha, double(FinalAlpha) / double(Dialog ? n + 1 : n), Mode);
  for (Integer k = 0; k <= n; ++k) {
    const uint8_t alpha = stepper.Frame(Image, work.get());
    ShowLayered(AnimWnd, work.get(), alpha);
    if (EachFrame) EachFrame(alpha);
    stepper.Advance();
    AnimationPause(12);
    if (!win::IsWindow(Owner)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- painting a form into a bitmap

namespace {

// A hidden child shows what lies behind it: its area of the parent's
// background image, or the parent's colour, at (X, Y).
void PaintHiddenControl(win::HDC DC, gui::TControl* Control, Integer X, Integer Y) {
  // Read first: the parent's answer may free the control.
  const Integer w = Control->Width(), h = Control->Height(), left = Control->Left(), top = Control->Top();
  TBgRequest request;
  GetControlBackground(request, Control->Parent(), 0);
  if (request.Kind == 2 && request.Bmp) {
    win::BitBlt(DC, X, Y, w, h, request.Bmp->Canvas()->Handle(), left + request.X, top + request.Y, win::SRCCOPY);
    return;
  }
  const win::HBRUSH brush = win::CreateSolidBrush(win::COLORREF(gui::ColorToRGB(gui::TColor(request.Color))));
  const win::RECT r{int(X), int(Y), int(X + w), int(Y + h)};
  win::FillRect(DC, &r, brush);
  win::DeleteObject(brush);
}

}  // namespace

void PaintFormToBitmap(gui::TBitmap* Bmp, gui::TControl* Control, Integer X, TsSkinProvider* Provider, Integer Y) {
  if (!Bmp || !Control) return;
  const win::HDC dc = Bmp->Canvas()->Handle();
  if (!Provider && Control->Parent() && !Control->Visible()) {
    PaintHiddenControl(dc, Control, X, Y);
    return;
  }
  // A form with a border window paints its whole image, shadow and all,
  // beyond the form's own rectangle: its window's corner lies at Base.
  TacBorderForm* border = Provider ? Provider->ExtBorder : nullptr;
  const win::POINT base = border ? border->OwnerOffset() : win::POINT{0, 0};
  if (!border) win::IntersectClipRect(dc, 0, 0, Control->Width(), Control->Height());
  auto* windowed = dynamic_cast<gui::TWinControl*>(Control);
  if (!windowed) {
    // Its handlers may free it.
    const rtl::TObjectWatch alive(Control);
    SendSkinCommandToControl(Control, scPrinting, win::LPARAM(dc));
    if (!alive.Alive()) return;
    rtl::TMessage print{win::WM_PRINT, win::WPARAM(dc), 0, 0};
    Control->Dispatch(print);
    if (alive.Alive()) SendSkinCommandToControl(Control, scPrinting, 0);
    return;
  }
  if (!windowed->HandleAllocated()) return;
  const win::HWND wnd = windowed->Handle();
  auto* form = dynamic_cast<gui::TCustomForm*>(Control);
  const auto Child = [&](gui::TControl* C) {
    const int saved = win::SaveDC(dc);
    rtl::TFinally restore([dc, saved] { win::RestoreDC(dc, saved); });
    win::POINT o{};
    if (!(dynamic_cast<gui::TCustomForm*>(C) && !C->Parent())) {
      // Children sit at their client position (plus the frame of a form
      // painted with its non-client area).
      win::POINT at{0, 0};
      win::RECT wr{};
      win::GetWindowRect(wnd, &wr);
      if (auto* w = dynamic_cast<gui::TWinControl*>(C); w && w->HandleAllocated()) {
        win::RECT cr{};
        win::GetWindowRect(w->Handle(), &cr);
        at = win::POINT{cr.left - wr.left, cr.top - wr.top};
      } else {
        at = win::POINT{C->Left(), C->Top()};
        win::ClientToScreen(wnd, &at);
        at.x -= wr.left;
        at.y -= wr.top;
      }
      win::OffsetViewportOrgEx(dc, base.x + at.x, base.y + at.y, &o);
    }
    PaintFormToBitmap(Bmp, C, C->Left(), nullptr, C->Top());
  };
  // Printing runs the control's handlers, which may free it, or the
  // provider alone.
  const rtl::TObjectWatch alive(windowed), providerAlive(Provider);
  if (form && form->FormStyle() == gui::fsMDIForm) {
    for (Integer i = 0; alive.Alive() && i < form->MDIChildCount(); ++i) Child(form->MDIChildren(i));
  }
  if (!alive.Alive()) return;
  if (win::SendMessageA(wnd, SkinCommandMessage, SkinCommandWParam(scIsSkinned), 0) == 1) {
    win::SendMessageA(wnd, SkinCommandMessage, SkinCommandWParam(scPrinting), win::LPARAM(dc));
    win::SendMessageA(wnd, win::WM_PRINT, win::WPARAM(dc), win::PRF_NONCLIENT | win::PRF_CLIENT | win::PRF_ERASEBKGND);
    win::SendMessageA(wnd, SkinCommandMessage, SkinCommandWParam(scPrinting), 0);
  } else {
    win::SendMessageA(wnd, win::WM_PRINT, win::WPARAM(dc), win::PRF_NONCLIENT | win::PRF_CLIENT | win::PRF_ERASEBKGND);
  }
  if (!alive.Alive()) return;
  const TChildWalk children(windowed);
  for (Integer i = 0; children.ControlAlive() && i < children.Count(); ++i) {
    gui::TControl* c = children.At(i);
    auto* w = dynamic_cast<gui::TWinControl*>(c);
    if (w && w->Visible() && w->HandleAllocated() && win::IsWindowVisible(w->Handle())) Child(c);
  }
  if (border && providerAlive.Alive() && children.ControlAlive()) {
    // The client is opaque; the shadow keeps its own alpha.
    const Integer left = Provider->OffsetX(), top = Provider->OffsetY();
    SetRectAlpha(Bmp,
                 win::RECT{int(left), int(top), int(left + GetClientWidth(wnd)),
                           int(std::min<Integer>(top + GetClientHeight(wnd), Bmp->Height() - 1))},
                 255, false);
  }
}

// ---------------------------------------------------------------- showing a form

void AnimateFormShow(TsSkinProvider* Provider, Integer Time, uint8_t FinalAlpha, TacAnimType Mode) {
  if (!Provider || !Provider->SkinData() || !Provider->HostForm || !Provider->HostForm->HandleAllocated()) return;
  gui::TCustomForm* form = Provider->HostForm;
  const win::HWND wnd = form->Handle();
  AnimationRunning = true;
  rtl::TFinally running([] { AnimationRunning = false; });
  // With extended borders the border window is the animation window: it
  // shows the whole image, held (no update repaints it) until the end.
  TacBorderForm* border = Provider->ExtBorder;
  rtl::TOwnedPtr<gui::TForm> anim;
  if (border) {
    if (!border->AForm) border->CreateBorderWindow();
    win::SetWindowRgn(border->AForm->Handle(), nullptr, win::FALSE);
  }
  // OnPaint or a menu item's drawing may free the form: nothing to show then.
  // They may also turn extended borders off, freeing the border alone: a
  // window of the animation's own shows the form then.
  const rtl::TObjectWatch borderAlive(border);
  if (!Provider->PaintFormCache()) return;
  if (!borderAlive.Alive()) border = nullptr;
  gui::TBitmap* cache = Provider->SkinData()->CacheBitmap;
  if (!cache || cache->Width() == 0) return;
  rtl::TOwnedPtr<gui::TBitmap> image(CreateBitmap32(cache->Width(), cache->Height()));
  const rtl::TObjectWatch formAlive(form);
  PaintFormToBitmap(image.get(), form, 0, Provider, 0);
  if (!formAlive.Alive()) return;
  if (!borderAlive.Alive()) border = nullptr;
  if (!border) anim.reset(CreateAnimForm(true));
  gui::TForm* animForm = border ? border->AForm : anim.get();
  if (!border) SetRectAlpha(image.get(), win::RECT{0, 0, image->Width(), image->Height()}, 255, false);
  if (border) border->Showing = true;
  // A form destroyed during the frames takes its provider and border form
  // with it: they are asked for only while its window lives.
  rtl::TFinally release([border, Provider, wnd, &borderAlive] {
    if (border && borderAlive.Alive() && win::IsWindow(wnd) && Provider->ExtBorder == border) border->Showing = false;
  });
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  if (border) {
    const win::POINT offset = border->OwnerOffset();
    win::OffsetRect(&r, -offset.x, -offset.y);
  }
  const win::HWND animWnd = animForm->Handle();
  // The frames serve messages, and placed and painted the form runs its
  // handlers: either may free the provider, with the form or alone. The end
  // is told only to a provider still there.
  const rtl::TObjectWatch providerAlive(Provider);
  if (!PlayShowAnimation(animWnd, InsertAbove(wnd), win::POINT{r.left, r.top}, image.get(), Time, FinalAlpha, false,
                         Mode, wnd))
    return;
  const win::POINT at{r.left, r.top};
  UpdateLayeredFromBitmap(animWnd, image.get(), FinalAlpha, &at);
  if (providerAlive.Alive()) Provider->ChangingSkin = false;
  if (form->AlphaBlend()) form->SetAlphaBlendValue(FinalAlpha);
  win::SetWindowPos(wnd, animWnd, 0, 0, 0, 0,
                    win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_NOREDRAW |
                        win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
  win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
  AnimationRunning = false;
  win::RedrawWindow(wnd, nullptr, nullptr,
                    win::RDW_FRAME | win::RDW_ERASENOW | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_ERASE |
                        win::RDW_INVALIDATE);
  image.reset();
  if (DwmCompositionEnabled()) AnimationPause(12);
  win::SetWindowPos(animWnd, wnd, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | kAnimSwp);
  if (border && borderAlive.Alive() && providerAlive.Alive() && Provider->ExtBorder == border && border->AForm) {
    border->Showing = false;
    win::SetWindowRgn(animWnd, border->MakeRegion(), win::FALSE);
  }
  anim.reset();
  if (providerAlive.Alive() && Provider->OnAfterAnimation()) Provider->OnAfterAnimation()(aeShowing);
}

// ---------------------------------------------------------------- hiding

void TacHideTimer::Destruct() {
  inherited::Destruct();
  FreeAnimation();
  if (HideTimer == this) HideTimer = nullptr;
}

void TacHideTimer::FreeAnimation() {
  rtl::FreeAndNil(SrcImage);
  rtl::FreeAndNil(WorkImage);
  rtl::FreeAndNil(AnimWindow);
}

void TacHideTimer::Prepare() {
  CurrentAlpha = StartAlpha;
  AlphaStep = double(StartAlpha) / StepCount;
  Dx = Dy = L = T = R = B = 0;
  if (Mode == atAero) {
    Dx = -double(Width) / (8.0 * StepCount);
    Dy = -double(Height) / (8.0 * StepCount);
    R = Width;
    B = Height;
  }
}

void TacHideTimer::NextFrame() {
  CurrentAlpha = std::max(0.0, CurrentAlpha - AlphaStep);
  BlendAlpha = uint8_t(std::lrint(CurrentAlpha));
  const win::HDC dst = WorkImage->Canvas()->Handle(), src = SrcImage->Canvas()->Handle();
  if (Mode == atFading) {
    if (L == 0) {
      win::BitBlt(dst, 0, 0, Width, Height, src, 0, 0, win::SRCCOPY);
      L = 1;
    }
  } else if (L >= 0 && T >= 0) {
    win::PatBlt(dst, 0, 0, Width, Height, win::BLACKNESS);
    SetRectAlpha(WorkImage, win::RECT{0, 0, Width, Height}, 0, false);
    win::SetStretchBltMode(dst, win::COLORONCOLOR);
    win::StretchBlt(dst, int(std::lrint(L)), int(std::lrint(T)), int(std::lrint(R - L)), int(std::lrint(B - T)), src,
                    0, 0, Width, Height, win::SRCCOPY);
  } else {
    win::BitBlt(dst, 0, 0, Width, Height, src, 0, 0, win::SRCCOPY);
  }
}

void TacHideTimer::Advance() {
  if (Mode != atAero) return;
  L -= Dx;
  T -= Dy;
  R += Dx;
  B += Dy;
}

void TacHideTimer::Step(rtl::TObject*) {
  if (StepIndex > StepCount || !AnimWindow || !WorkImage || !SrcImage) {
    SetInterval(65535);
    SetOnTimer(rtl::TNotifyEvent());
    FreeAnimation();
    return;
  }
  NextFrame();
  ShowLayered(AnimWindow->Handle(), WorkImage, BlendAlpha);
  Advance();
  ++StepIndex;
}

void StartHideAnimation(gui::TForm* AnimWindow, gui::TBitmap* Image, Integer Time, TacAnimType Mode,
                        Integer StartAlpha) {
  rtl::TOwnedPtr<gui::TForm> window(AnimWindow);
  rtl::TOwnedPtr<gui::TBitmap> image(Image);
  // A hide animation under way ends at once; what it held and is handed
  // again is the caller's, taken over below, not freed here.
  if (HideTimer && HideTimer->AnimWindow) {
    if (HideTimer->AnimWindow == AnimWindow) HideTimer->AnimWindow = nullptr;
    if (HideTimer->SrcImage == Image) HideTimer->SrcImage = nullptr;
    if (HideTimer->WorkImage == Image) HideTimer->WorkImage = nullptr;
    HideTimer->SetOnTimer(rtl::TNotifyEvent());
    HideTimer->FreeAnimation();
  }
  const Integer n = Time / 12;
  if (n <= 0 || !window || !image || image->Width() == 0 || !gui::Application) return;
  if (!HideTimer) HideTimer = TacThreadedTimer::CreateOwned<TacHideTimer>(gui::Application, false);
  TacHideTimer* timer = HideTimer;
  timer->SetEnabled(false);
  timer->StepIndex = 0;
  rtl::FreeAndNil(timer->SrcImage);
  rtl::FreeAndNil(timer->WorkImage);
  timer->SrcImage = image.release();
  timer->StartAlpha = StartAlpha;
  timer->AnimWindow = window.release();
  timer->Mode = Mode;
  timer->SetInterval(12);
  timer->StepCount = n;
  timer->Width = timer->SrcImage->Width();
  timer->Height = timer->SrcImage->Height();
  timer->BlendAlpha = uint8_t(StartAlpha);
  const win::HWND wnd = timer->AnimWindow->Handle();
  ShowLayered(wnd, timer->SrcImage, StartAlpha);
  win::ShowWindow(wnd, win::SW_SHOWNOACTIVATE);
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  win::SetWindowPos(wnd, win::HWND_TOPMOST, r.left, r.top, timer->Width, timer->Height,
                    win::SWP_NOOWNERZORDER | win::SWP_NOCOPYBITS | win::SWP_NOACTIVATE | win::SWP_NOREDRAW);
  timer->WorkImage = CreateBitmap32(timer->Width, timer->Height);
  SetRectAlpha(timer->WorkImage, win::RECT{0, 0, timer->Width, timer->Height}, 0, false);
  timer->Prepare();
  if (gui::Application->Terminated()) {
    // Run to its end before the application goes.
    while (timer->AnimWindow && timer->StepIndex <= timer->StepCount) {
      timer->Step();
      AnimationPause(12);
    }
    timer->Step();
    return;
  }
  timer->SetOnTimer(rtl::TNotifyEvent(timer, &TacHideTimer::Step));
  timer->StepIndex = 0;
  timer->Step();
  timer->SetEnabled(true);
}

void AnimateFormHide(TsSkinProvider* Provider) {
  ClearGlowEffects();
  if (!Provider || !Provider->HostForm || IsMDIChild(Provider->HostForm) || !Provider->SkinData()) return;
  gui::TBitmap* cache = Provider->SkinData()->CacheBitmap;
  if (!cache || cache->Width() == 0 || !Provider->HostForm->HandleAllocated()) return;
  TsSkinManager* manager = Provider->SkinData()->SkinManager();
  if (!manager) return;
  AnimationRunning = true;
  rtl::TFinally running([] { AnimationRunning = false; });
  // A form being destroyed is not painted again: its image is the one it
  // had (its controls may be gone already).
  const bool dying = Provider->ComponentState().Contains(rtl::csDestroying) ||
                     Provider->HostForm->ComponentState().Contains(rtl::csDestroying);
  // The painting may free the form and its provider, or the manager:
  // nothing fades then. The picture is the whole form, its controls too, as
  // it showed.
  const rtl::TObjectWatch managerAlive(manager);
  if (!(Provider->StateFlags & sfHideImage) && !dying &&
      (!Provider->PaintFormCache() || !CopyFormImage(Provider->SkinData()->CacheBitmap, Provider)))
    return;
  if (!managerAlive.Alive()) return;
  cache = Provider->SkinData()->CacheBitmap;
  if (!cache || cache->Width() == 0) return;
  TacBorderForm* border = Provider->ExtBorder;
  gui::TForm* window = nullptr;
  if (border) {
    // The border window fades, the whole image with its shadow (no hole
    // over the client); it is the hide timer's from here on and outlives
    // the form.
    if (!border->AForm) {
      border->CreateBorderWindow();
      win::RECT r{};
      win::GetWindowRect(Provider->HostForm->Handle(), &r);
      border->AForm->SetBounds(r.left - border->LeftOffset(), r.top - border->TopHeightDelta(), cache->Width(),
                               cache->Height());
    }
    const uint32_t flags = Provider->StateFlags;
    Provider->StateFlags |= sfHideImage;
    win::HRGN whole = border->MakeRegion();
    Provider->StateFlags = flags;
    window = border->DetachWindow();
    border->Showing = false;
    win::SetWindowRgn(window->Handle(), whole, win::FALSE);
    rtl::FreeAndNil(Provider->HideCover);
  } else {
    window = Provider->HideCover;
    Provider->HideCover = nullptr;
    if (!window) window = CreateCoverForm(Provider->HostForm->Handle());
  }
  gui::TBitmap* image = CreateBitmap32(cache->Width(), cache->Height());
  win::BitBlt(image->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
  if (!border) SetRectAlpha(image, win::RECT{0, 0, image->Width(), image->Height()}, 255, false);
  TacFormHide* hide = manager->AnimEffects()->FormHide();
  StartHideAnimation(window, image, hide->Time(), hide->Mode(), 255);
  if (border && Provider->ExtBorder == border) {
    if (gui::Application->Terminated()) {
      Provider->ExtBorder = nullptr;
      border->Free();
    } else {
      border->DestroyBorderWindow();
    }
  }
}

// ---------------------------------------------------------------- dialogs

void CopyDialogImage(TacDialogWnd* Dialog, gui::TBitmap* Bmp, bool FromScreen) {
  if (!Dialog || !Bmp || Bmp->Width() == 0 || !win::IsWindow(Dialog->WndHandle)) return;
  const win::HWND wnd = Dialog->WndHandle;
  const Integer x = Dialog->OffsetX(), y = Dialog->OffsetY();
  win::RECT client{};
  win::GetClientRect(wnd, &client);
  const win::RECT area{x, y, x + client.right, y + client.bottom};
  gui::TCanvas* canvas = Bmp->Canvas();
  canvas->Lock();
  rtl::TFinally unlock([canvas] { canvas->Unlock(); });
  const win::HDC dc = canvas->Handle();
  if (FromScreen) {
    win::RECT inWindow{};
    GetClientRectInWindow(wnd, inWindow);
    win::HDC source = win::GetWindowDC(wnd);
    win::BitBlt(dc, x, y, client.right, client.bottom, source, inWindow.left, inWindow.top, win::SRCCOPY);
    win::ReleaseDC(wnd, source);
    SetRectAlpha(Bmp, area, 255, false);
    return;
  }
  {
    const int saved = win::SaveDC(dc);
    rtl::TFinally restore([dc, saved] { win::RestoreDC(dc, saved); });
    win::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    win::SetWindowOrgEx(dc, -x, -y, nullptr);
    TacProvider::PrintChildWindows(wnd, dc);
  }
  SetRectAlpha(Bmp, Dialog->HasBorderForm() ? area : win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, 255, false);
}

void AnimateDialogShow(TacDialogWnd* Dialog, Integer Time, uint8_t FinalAlpha, TacAnimType Mode) {
  if (!Dialog || !Dialog->CommonData || !Dialog->CommonData->SkinManager() || !win::IsWindow(Dialog->WndHandle))
    return;
  const win::HWND wnd = Dialog->WndHandle;
  AnimationRunning = true;
  rtl::TFinally running([] { AnimationRunning = false; });
  Dialog->PaintCache();
  gui::TBitmap* cache = Dialog->CommonData->CacheBitmap;
  if (!cache || cache->Width() == 0) return;
  rtl::TOwnedPtr<gui::TBitmap> image(CreateBitmap32(cache->Width(), cache->Height()));
  win::BitBlt(image->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
  CopyDialogImage(Dialog, image.get(), false);
  // With extended borders the border window is the animation window: it
  // shows the whole picture, shadow included, and stays.
  TacBorderForm* border = Dialog->BorderForm;
  rtl::TOwnedPtr<gui::TForm> anim;
  if (border) {
    border->CreateBorderWindow();
    border->Showing = true;
  } else {
    anim.reset(CreateAnimForm(true));
  }
  rtl::TFinally released([border] {
    if (border) border->Showing = false;
  });
  const win::HWND animWnd = border ? border->AForm->Handle() : anim->Handle();
  win::SetWindowRgn(animWnd, nullptr, win::FALSE);
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  const win::POINT origin = Dialog->ImageOrigin();
  const win::POINT at{r.left - origin.x, r.top - origin.y};
  if (!PlayShowAnimation(animWnd, InsertAbove(wnd), at, image.get(), Time, FinalAlpha, true, Mode, wnd)) return;
  UpdateLayeredFromBitmap(animWnd, image.get(), FinalAlpha, &at);
  win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
  AnimationRunning = false;
  win::RedrawWindow(wnd, nullptr, nullptr,
                    win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | (border ? 0 : win::RDW_ERASE) |
                        win::RDW_INVALIDATE);
  if (border) Dialog->UpdateRegion(false);
  win::SetWindowPos(animWnd, wnd, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | kAnimSwp);
  if (border) win::SetWindowRgn(animWnd, border->MakeRegion(), win::FALSE);
}

void AnimateDialogHide(TacDialogWnd* Dialog) {
  if (!Dialog || !Dialog->CommonData || !Dialog->CommonData->SkinManager()) return;
  TsSkinManager* manager = Dialog->CommonData->SkinManager();
  AnimationRunning = true;
  rtl::TFinally running([] { AnimationRunning = false; });
  ClearGlowEffects();
  gui::TBitmap* cache = Dialog->CommonData->CacheBitmap;
  // The cover (or border window) made when the dialog was closed by a
  // button holds its last look; otherwise its children are printed into
  // the image now.
  TacBorderForm* border = Dialog->BorderForm;
  const bool copied = Dialog->CoverForm != nullptr || (border && border->Showing);
  gui::TForm* window = Dialog->CoverForm;
  Dialog->CoverForm = nullptr;
  if (!cache || cache->Width() == 0 || !win::IsWindow(Dialog->WndHandle)) {
    rtl::FreeObj(window);
    return;
  }
  if (border) {
    // The border window fades, whole: it is the animation's now.
    rtl::FreeObj(window);
    window = border->DetachWindow();
    border->Showing = false;
    if (window) win::SetWindowRgn(window->Handle(), nullptr, win::FALSE);
  }
  if (!window) window = CreateCoverForm(Dialog->WndHandle);
  gui::TBitmap* image = CreateBitmap32(cache->Width(), cache->Height());
  win::BitBlt(image->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
  // Printing the children runs their code, which may free the manager:
  // nothing fades then.
  const rtl::TObjectWatch managerAlive(manager);
  if (!copied) CopyDialogImage(Dialog, image, false);
  if (!managerAlive.Alive()) {
    rtl::FreeObj(image);
    rtl::FreeObj(window);
    return;
  }
  if (!Dialog->HasBorderForm()) SetRectAlpha(image, win::RECT{0, 0, image->Width(), image->Height()}, 255, false);
  TacFormHide* hide = manager->AnimEffects()->DialogHide();
  StartHideAnimation(window, image, hide->Time(), hide->Mode(), 255);
}

// ---------------------------------------------------------------- the skin change

TOutputWindow::TOutputWindow(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}

void TOutputWindow::Construct() {
  inherited::Construct();
  SetCaption("acOutputWindow");
  SetVisible(false);
  SetColor(gui::clFuchsia);
  SetTag(-98);
}

void TOutputWindow::Destruct() {
  if (CoverWindow == this) CoverWindow = nullptr;
  inherited::Destruct();
}

void TOutputWindow::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (Parent() || ParentWindow()) return;
  Params.Style = win::WS_POPUP;
  if (auto* owner = dynamic_cast<gui::TWinControl*>(Owner());
      owner && owner->HandleAllocated() && (ExStyleOf(owner->Handle()) & win::WS_EX_TOPMOST))
    Params.ExStyle |= win::WS_EX_TOPMOST;
  if (gui::Application) Params.WndParent = gui::Application->Handle();
}

void TOutputWindow::WndProc(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case win::WM_NCPAINT:
      Message.Result = 0;
      return;
    default:
      inherited::WndProc(Message);
  }
}

void MoveAfterSibling(gui::TControl* Control, gui::TControl* Sibling) {
  auto* control = dynamic_cast<gui::TWinControl*>(Control);
  auto* sibling = dynamic_cast<gui::TWinControl*>(Sibling);
  if (!control || !sibling || !control->HandleAllocated() || !sibling->HandleAllocated()) return;
  // Right above the sibling: painted over it.
  win::SetWindowPos(control->Handle(), InsertAbove(sibling->Handle()), 0, 0, 0, 0,
                    win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

void ShowScreenCover(gui::TControl* Control) {
  auto* form = dynamic_cast<gui::TWinControl*>(Control);
  if (!form || !form->HandleAllocated()) return;
  win::RECT r{};
  win::GetWindowRect(form->Handle(), &r);
  const Integer w = r.right - r.left, h = r.bottom - r.top;
  if (!ScreenCopy) ScreenCopy = CreateBitmap32(w, h);
  else ScreenCopy->SetSize(w, h);
  // What the screen shows there: the form's own picture (the screen DC of
  // this platform holds only what is drawn over all windows).
  const win::HWND wnd = form->Handle();
  win::HDC source = win::GetWindowDC(wnd);
  win::BitBlt(ScreenCopy->Canvas()->Handle(), 0, 0, w, h, source, 0, 0, win::SRCCOPY);
  win::ReleaseDC(wnd, source);
  if (!CoverWindow) CoverWindow = rtl::Create<TOutputWindow>(form);
  if (form->Parent()) {
    CoverWindow->SetParent(form->Parent());
    CoverWindow->SetBoundsRect(form->BoundsRect());
    MoveAfterSibling(CoverWindow, form);
    win::ShowWindow(CoverWindow->Handle(), win::SW_SHOWNA);
  } else {
    CoverWindow->SetBounds(r.left, r.top, w, h);
    win::SetWindowPos(CoverWindow->Handle(), nullptr, 0, 0, 0, 0,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOMOVE | win::SWP_NOSIZE |
                          win::SWP_NOZORDER);
  }
}

namespace {

// The skin change of a form with extended borders: a new border window
// fades the new look in over the form while the old one, left as it was,
// fades its old picture out once the new one is nearly there.
void AnimateBorderSkinChange(gui::TCustomForm* Form, TsSkinProvider* Provider, Integer Time, uint8_t FinalAlpha,
                             TacAnimType Mode) {
  const win::HWND wnd = Form->Handle();
  TacBorderForm* border = Provider->ExtBorder;
  gui::TBitmap* cache = Provider->SkinData()->CacheBitmap;
  // The old look: the picture taken before the change, or the image as it
  // stands.
  rtl::TOwnedPtr<gui::TBitmap> old(Provider->SkinChangeImage);
  Provider->SkinChangeImage = nullptr;
  if (!old && cache && cache->Width() > 0) {
    old.reset(CreateBitmap32(cache->Width(), cache->Height()));
    win::BitBlt(old->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
  }
  // The painting may free the form, its provider and border (the border
  // alone too: the form's handlers may turn extended borders off).
  const rtl::TObjectWatch borderAlive(border);
  if (!Provider->PaintFormCache() || !borderAlive.Alive()) return;
  cache = Provider->SkinData()->CacheBitmap;
  if (!cache || cache->Width() == 0) return;
  const Integer w = cache->Width(), h = cache->Height();
  rtl::TOwnedPtr<gui::TBitmap> image(CreateBitmap32(w, h));
  // Printing may free the form, its provider and border too.
  const rtl::TObjectWatch formAlive(Form);
  PaintFormToBitmap(image.get(), Form, 0, Provider, 0);
  if (!formAlive.Alive() || !borderAlive.Alive()) return;
  // The old window, the animation's from here on; the new one the border
  // form's, held until the end.
  rtl::TOwnedPtr<gui::TForm> oldWindow(border->AForm ? border->DetachWindow() : nullptr);
  border->CreateBorderWindow();
  border->Showing = true;
  rtl::TFinally release([&borderAlive, border, Provider, wnd] {
    if (borderAlive.Alive() && win::IsWindow(wnd) && Provider->ExtBorder == border) border->Showing = false;
  });
  const win::HWND animWnd = border->AForm->Handle();
  const win::POINT offset = border->OwnerOffset();
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  win::OffsetRect(&r, -offset.x, -offset.y);
  // The old picture stays whole until the new one passes V - 85.
  const auto fadeOld = [&](uint8_t Alpha) {
    if (oldWindow && old)
      UpdateLayeredFromBitmap(oldWindow->Handle(), old.get(),
                              std::clamp<Integer>(3 * (Integer(FinalAlpha) - Integer(Alpha)), 0, 255), nullptr);
  };
  if (!PlayShowAnimation(animWnd, InsertAbove(wnd), win::POINT{r.left, r.top}, image.get(), Time, FinalAlpha, false,
                         Mode, wnd, fadeOld))
    return;
  AnimationRunning = false;
  // The frames served messages, and redrawing runs the form's handlers:
  // either may have freed the form with its provider and border.
  if (!formAlive.Alive()) return;
  if (Form->AlphaBlend()) Form->SetAlphaBlendValue(FinalAlpha);
  win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
  win::RedrawWindow(wnd, nullptr, nullptr,
                    win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE);
  if (!formAlive.Alive() || !borderAlive.Alive() || Provider->ExtBorder != border || !border->AForm) return;
  border->Showing = false;
  win::SetWindowRgn(animWnd, border->MakeRegion(), win::FALSE);
  win::SetWindowPos(animWnd, wnd, r.left, r.top, 0, 0, win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
  border->UpdateBorder(true, 255);
}

}  // namespace

void AnimateSkinChange(gui::TCustomForm* Form, Integer Time, uint8_t FinalAlpha, Integer Mode) {
  if (!Form || !Form->HandleAllocated()) return;
  const win::HWND wnd = Form->Handle();
  const Integer n = std::max<Integer>(Time / 12, 0);
  auto* provider = dynamic_cast<TsSkinProvider*>(FormProvider(Form));
  // The form's painting may free the provider alone.
  const rtl::TObjectWatch providerAlive(provider);
  AnimationRunning = true;
  rtl::TFinally running([] { AnimationRunning = false; });
  // Printing the form, the frames' pauses and redrawing run its handlers,
  // which may free it with its provider.
  const rtl::TObjectWatch formAlive(Form);
  const auto Redraw = [wnd] {
    win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
    win::RedrawWindow(wnd, nullptr, nullptr,
                      win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE);
  };
  if (LayeredWindowsAvailable() && provider && provider->ExtBorder && provider->SkinData()) {
    AnimateBorderSkinChange(Form, provider, Time, FinalAlpha, TacAnimType(Mode));
    return;
  }
  if (LayeredWindowsAvailable()) {
    gui::TBitmap* cache = provider && provider->SkinData() ? provider->SkinData()->CacheBitmap : nullptr;
    // The painting may free the form with its provider.
    if (provider && !provider->PaintFormCache()) return;
    cache = provider && provider->SkinData() ? provider->SkinData()->CacheBitmap : nullptr;
    const Integer w = cache && cache->Width() > 0 ? cache->Width() : Form->Width();
    const Integer h = cache && cache->Width() > 0 ? cache->Height() : Form->Height();
    rtl::TOwnedPtr<gui::TBitmap> image(CreateBitmap32(w, h));
    PaintFormToBitmap(image.get(), Form, 0, provider, 0);
    if (!formAlive.Alive()) return;
    SetRectAlpha(image.get(), win::RECT{0, 0, w, h}, 255, false);
    {
      rtl::TOwnedPtr<gui::TForm> anim(CreateAnimForm(false));
      const win::HWND animWnd = anim->Handle();
      win::RECT r{};
      win::GetWindowRect(wnd, &r);
      win::SetWindowPos(animWnd, InsertAbove(wnd), r.left, r.top, w, h, kAnimSwp & ~win::SWP_NOREDRAW);
      rtl::TOwnedPtr<gui::TBitmap> work(CreateBitmap32(w, h));
      SetRectAlpha(work.get(), win::RECT{0, 0, w, h}, 0, false);
      ShowLayered(animWnd, n == 0 ? image.get() : work.get(), n == 0 ? FinalAlpha : 0);
      win::ShowWindow(animWnd, win::SW_SHOWNOACTIVATE);
      if (n > 0) {
        TacShowStepper stepper(w, h, n, FinalAlpha, double(FinalAlpha) / n, TacAnimType(Mode));
        for (Integer k = 0; k <= n; ++k) {
          ShowLayered(animWnd, work.get(), stepper.Frame(image.get(), work.get()));
          stepper.Advance();
          AnimationPause(12);
          if (!win::IsWindow(wnd)) return;
        }
      }
      AnimationRunning = false;
      if (!formAlive.Alive()) return;
      if (Form->AlphaBlend()) Form->SetAlphaBlendValue(FinalAlpha);
      Redraw();
    }
    return;
  }
  // Without layered windows: the screen as it was cross-fades into the new
  // look in a plain cover window.
  if (!CoverWindow) ShowScreenCover(Form);
  if (!CoverWindow || !ScreenCopy) return;
  rtl::TFinally freeCover([] {
    rtl::FreeAndNil(CoverWindow);
    rtl::FreeAndNil(ScreenCopy);
  });
  const Integer w = ScreenCopy->Width(), h = ScreenCopy->Height();
  // A skin change started by a message served meanwhile (painting, the
  // pauses) shares cover and screen copy and frees them as it ends, and a
  // new cover shown sizes the copy anew: this one ends there.
  gui::TWinControl* const coverControl = CoverWindow;
  gui::TBitmap* const screenCopy = ScreenCopy;
  const rtl::TObjectWatch coverAlive(coverControl), copyAlive(screenCopy);
  const auto coverHeld = [&] {
    return coverAlive.Alive() && copyAlive.Alive() && CoverWindow == coverControl && ScreenCopy == screenCopy &&
           screenCopy->Width() == w && screenCopy->Height() == h;
  };
  rtl::TOwnedPtr<gui::TBitmap> image(CreateBitmap32(w, h));
  PaintFormToBitmap(image.get(), Form, 0, provider, 0);
  if (!formAlive.Alive() || !coverHeld()) return;
  rtl::TOwnedPtr<gui::TBitmap> work(CreateBitmap32(w, h));
  if (provider && providerAlive.Alive()) {
    provider->BuildRegionRects();
    win::SetWindowRgn(CoverWindow->Handle(), provider->MakeRegion(0, 0), win::FALSE);
  }
  const win::HWND cover = CoverWindow->Handle();
  // Each frame through a device context of its own, so it reaches the
  // screen before the pause.
  const auto Put = [cover, w, h](gui::TBitmap* Bmp) {
    win::HDC dc = win::GetWindowDC(cover);
    win::BitBlt(dc, 0, 0, w, h, Bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    win::ReleaseDC(cover, dc);
    win::GdiFlushToDisplay();
  };
  if (n > 0) {
    for (Integer k = 0; k <= n; ++k) {
      const Integer d = std::max<Integer>(255 - k * (255 / n), 0);
      for (Integer y = 0; y < h; ++y) {
        const auto* oldRow = static_cast<const uint8_t*>(ScreenCopy->ScanLine(y));
        const auto* newRow = static_cast<const uint8_t*>(image->ScanLine(y));
        auto* out = static_cast<uint8_t*>(work->ScanLine(y));
        for (Integer i = 0; i < w * 4; ++i)
          out[i] = uint8_t((d * (Integer(oldRow[i]) - Integer(newRow[i])) + Integer(newRow[i]) * 256) >> 8);
      }
      Put(work.get());
      AnimationPause(12);
      if (!win::IsWindow(wnd) || !coverHeld()) return;
    }
  }
  Put(image.get());
  AnimationRunning = false;
  if (formAlive.Alive() && Form->Visible()) {
    Redraw();
    if (!(ExStyleOf(wnd) & win::WS_EX_LAYERED))
      win::SetWindowPos(cover, nullptr, 0, 0, 0, 0,
                        win::SWP_HIDEWINDOW | win::SWP_NOACTIVATE | win::SWP_NOREDRAW | win::SWP_NOZORDER |
                            win::SWP_NOMOVE | win::SWP_NOSIZE);
  }
}

// ---------------------------------------------------------------- the unit

void InitializesAnimations() { SkinChangeAnimation = AnimateSkinChange; }

void FinalizesAnimations() {
  if (SkinChangeAnimation == AnimateSkinChange) SkinChangeAnimation = nullptr;
  rtl::FreeAndNil(HideTimer);
  rtl::FreeAndNil(CoverWindow);
  rtl::FreeAndNil(ScreenCopy);
}

}  // namespace skin
