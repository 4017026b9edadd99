/*
 * Keeps a button's hover and press state and paints the whole face from it. Dispatch and the mouse
 * methods update FMouseOver and FPressed and repaint; Paint turns these into a bevel, a background
 * and a one-pixel shift through the JvgUtils helpers. Inherited calls can run handlers that free
 * the button, so the mouse methods, Dispatch, Click and Notification ask a TObjectWatch before
 * they touch it again. SetEnabled also passes its value to the linked control, and Click passes
 * ModalResult to the enclosing form.
 */
#include "controls/JvgSpeedButton.h"

#include "controls/JvgUtils.h"
#include "platform/win/user/Window.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"

RTL_IMPLEMENT_CLASS(controls::TJvgSpeedButton)

namespace controls {

// Both colours are fixed here as plain RGB, so a later change of the system's button colour does
// not reach them. A face channel of 200 gives 230 for Color and then 240 for FActiveColor, which
// is derived from it.
void TJvgSpeedButton::Construct() {
  inherited::Construct();
  SetParentColor(false);
  SetColor(BrightenColor(gui::clBtnFace, 30));
  FActiveColor = BrightenColor(Color(), 10);
  FFrame = true;
}

void TJvgSpeedButton::SetFaceColor(gui::TColor Value) {
  if (Value == Color()) return;
  SetColor(Value);
  Invalidate();
}

void TJvgSpeedButton::SetControl(gui::TControl* Value) {
  if (Value == FControl) return;
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = Value;
  if (FControl) FControl->FreeNotification(this);
}

void TJvgSpeedButton::SetCaptionLabel(gui::TLabel* Value) {
  if (Value == FCaptionLabel) return;
  if (FCaptionLabel) FCaptionLabel->RemoveFreeNotification(this);
  FCaptionLabel = Value;
  if (FCaptionLabel) FCaptionLabel->FreeNotification(this);
  Invalidate();
}

void TJvgSpeedButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // Tested separately because one label may serve as both links, and both must then be cleared.
  if (AComponent == FControl) FControl = nullptr;
  if (AComponent == FCaptionLabel) FCaptionLabel = nullptr;
}

void TJvgSpeedButton::SetFrame(bool Value) {
  if (Value == FFrame) return;
  FFrame = Value;
  Invalidate();
}

void TJvgSpeedButton::SetFrameColor(gui::TColor Value) {
  if (Value == FFrameColor) return;
  FFrameColor = Value;
  Invalidate();
}

void TJvgSpeedButton::SetDefaultStyle(bool Value) {
  if (Value == FDefaultStyle) return;
  FDefaultStyle = Value;
  Invalidate();
}

// With buttons A and B linked to each other, A sets itself and calls B, B sets itself and calls A,
// and A returns on FFollowing.
void TJvgSpeedButton::SetEnabled(bool Value) {
  inherited::SetEnabled(Value);
  // Control may be this button or lead back to it (it is stored, so a form
  // can hold the cycle): a call that comes round again ends here.
  if (!FControl || FFollowing) return;
  const rtl::TObjectWatch alive(this);
  FFollowing = true;
  // Runs on an exception too; otherwise FFollowing would stay set and block later forwarding.
  rtl::TFinally done([&] {
    if (alive.Alive()) FFollowing = false;
  });
  FControl->SetEnabled(Value);
}

void TJvgSpeedButton::Dispatch(rtl::TMessage& Message) {
  const bool enter = Message.Msg == win::CM_MOUSEENTER, leave = Message.Msg == win::CM_MOUSELEAVE;
  // The enter and leave handlers may free the button.
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message);
  // A press cancelled without a release, or the button disabled under it,
  // leaves the button up.
  const bool cancelled = Message.Msg == win::WM_CANCELMODE || (Message.Msg == win::CM_ENABLEDCHANGED && !Enabled());
  if (alive.Alive() && cancelled && FPressed) {
    FPressed = false;
    Repaint();
  }
  if (!alive.Alive() || (!enter && !leave) || ComponentState().Contains(rtl::csDesigning)) return;
  FMouseOver = enter;
  // Hover shows only in the bevel of a pressed button or where the two colours differ; otherwise
  // the repaint is spared.
  if (FPressed || Color() != FActiveColor) Repaint();
}

void TJvgSpeedButton::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch alive(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!alive.Alive()) return;
  FPressed = true;
  Repaint();
}

void TJvgSpeedButton::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  FPressed = false;  // before the click, whose handler may show a dialog
  const rtl::TObjectWatch alive(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (alive.Alive()) Repaint();
}

// The handler runs first, so a ModalResult it sets is the one used; 0 leaves the form alone. The
// search climbs from the button to the nearest form, and without one nothing happens.
void TJvgSpeedButton::Click() {
  const rtl::TObjectWatch alive(this);
  inherited::Click();
  if (!alive.Alive() || FModalResult == 0) return;
  for (gui::TControl* c = this; c; c = c->Parent())
    if (auto* form = dynamic_cast<gui::TCustomForm*>(c)) {
      form->SetModalResult(FModalResult);
      return;
    }
}

void TJvgSpeedButton::Paint() {
  if (ComponentState().Contains(rtl::csDestroying)) return;
  if (FDefaultStyle) {
    inherited::Paint();
    return;
  }
  gui::TCanvas* canvas = Canvas();
  const win::HDC dc = canvas->Handle();
  if (ScreenColorDepth() < 16) SetColor(gui::TColor(win::GetNearestColor(dc, gui::ColorToRGB(Color()))));

  gui::TRect r = ClientRect();
  // A press looks sunk only while the mouse is over the button, whereas Down() sinks it
  // regardless. A flat button that is not pressed then loses its bevel in either case.
  TJvgBevel bevel = Down() || (FPressed && FMouseOver) ? bvgLowered : bvgRaised;
  if (Flat() && !FPressed) bevel = bvgNone;
  // DrawBevelBox counts the right and bottom edges as part of the box, hence the further step of
  // one below. A framed 100 by 30 client area gives 1, 1, 98, 28, leaving columns 0 and 99 and
  // rows 0 and 29 to the frame.
  if (FFrame) r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  r.right -= 1;
  r.bottom -= 1;
  // Disabled, it takes no mouse: never hot (the mouse may still be over it).
  DrawBevelBox(dc, r, bevel, FMouseOver && Enabled() ? FActiveColor : Color());

  win::SetBkMode(dc, Transparent() ? win::TRANSPARENT : win::OPAQUE);
  canvas->Font()->Assign(Font());
  if (!Enabled()) canvas->Font()->SetColor(gui::clGrayText);
  const Integer p = FPressed ? 1 : 0;
  gui::TBitmap* glyph = Glyph();
  // The caption is centred in the space beside the glyph's width: from left 1, a 16-pixel glyph
  // moves the text area to 17, or 18 while pressed.
  r.left += glyph->Empty() ? 0 : glyph->Width();
  r = {r.left + p, r.top + p, r.right + p, r.bottom + p};
  const std::string caption = Caption();
  if (!caption.empty()) {
    canvas->Brush()->SetStyle(gui::bsClear);
    canvas->TextRect(r, r.left, r.top, "");
    win::DrawTextA(canvas->Handle(), caption.c_str(), Integer(caption.size()), &r,
                   win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER);
  }

  if (FFrame) {
    canvas->Brush()->SetColor(FFrameColor);
    const gui::TRect all = ClientRect();
    canvas->FrameRect(all);
  }
  if (!glyph->Empty()) {
    // Needs the font assigned above, or the width would be measured in another one. Width 100,
    // glyph 16, caption 40 and spacing 4 give x = 22 - 1 - 4 = 17, or 18 while pressed.
    const Integer captionWidth = caption.empty() ? 0 : canvas->TextWidth(caption);
    // A spacing beyond any window is taken at a window's range.
    const Integer x = (Width() - glyph->Width() - captionWidth) / 2 + p - 1 - win::ClampWindowPosition(Spacing());
    const Integer y = (Height() - glyph->Height()) / 2 + 1 + p;
    DrawKeyedBitmap(canvas->Handle(), glyph, ClientRect(), x, y, BitmapCornerColor(glyph));
  }
}

namespace {
using B = TJvgSpeedButton;
// The values given for Frame, FrameColor, DefaultStyle and ModalResult match the fields' initial
// values in the header; change both together.
constexpr rtl::TPropInfo kJvgSpeedButtonProps[] = {
    rtl::Prop<&B::FaceColor, &B::SetFaceColor>("Color").WithType(&gui::TColorType),
    rtl::Prop<&B::ActiveColor, &B::SetActiveColor>("ActiveColor").WithType(&gui::TColorType),
    rtl::Prop<&B::Control, &B::SetControl>("Control"),
    rtl::Prop<&B::CaptionLabel, &B::SetCaptionLabel>("CaptionLabel"),
    rtl::Prop<&B::Frame, &B::SetFrame>("Frame", true),
    rtl::Prop<&B::FrameColor, &B::SetFrameColor>("FrameColor", 0).WithType(&gui::TColorType),
    rtl::Prop<&B::DefaultStyle, &B::SetDefaultStyle>("DefaultStyle", false),
    rtl::Prop<&B::ModalResult, &B::SetModalResult>("ModalResult", 0),
    rtl::Prop<&B::AboutJvLib, &B::SetAboutJvLib>("AboutJvLib").NotStored(),
};
}  // namespace

void InitializeJvgSpeedButton() {
  rtl::RegisterProperties(TJvgSpeedButton::StaticClass(), kJvgSpeedButtonProps);
  rtl::RegisterClass(&TJvgSpeedButton::StaticClass());
}

void FinalizeJvgSpeedButton() { rtl::UnRegisterClass(&TJvgSpeedButton::StaticClass()); }

}  // namespace controls
