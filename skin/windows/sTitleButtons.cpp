/*
 * Keeps the state of the user's own caption buttons, shows their hints and registers their
 * published properties. A setter that alters a button's look stores the value, drops hot or
 * pressed state where needed, then goes through its collection to the provider to repaint the
 * frame. A button whose collection has no provider just keeps its values. The provider's
 * HotHitCode and the TitleButtonPressed flag are shared state, cleared here when the button they
 * refer to is disabled or hidden.
 */
#include "skin/windows/sTitleButtons.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/AnimateWindow.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TsTitleButton)
RTL_IMPLEMENT_CLASS(skin::TsTitleButtons)

namespace skin {

using rtl::Integer;

// The hint window is created with the application as its owner, so it would outlive the button if
// it were not freed here.
TsTitleButton::~TsTitleButton() {
  HideTitleButtonHint(this);
  rtl::FreeAndNil(Data.Animation);
  rtl::FreeAndNil(FGlyph);
}

gui::TBitmap* TsTitleButton::Glyph() const {
  // Created on first use, so even reading the property allocates a bitmap. The change handler is
  // attached at once, so later edits made directly on the bitmap also reach GlyphChanged.
  if (!FGlyph) {
    FGlyph = rtl::Create<gui::TBitmap>();
    FGlyph->SetOnChange(rtl::TNotifyEvent(const_cast<TsTitleButton*>(this), &TsTitleButton::GlyphChanged));
  }
  return FGlyph;
}

void TsTitleButton::GlyphChanged(rtl::TObject*) {
  rtl::FreeAndNil(Data.Animation);
  // The glyph's size sets the button's width, so the caption is laid out
  // and painted again (the places are also where clicks are taken).
  if (FVisible) RepaintCaption();
}

void TsTitleButton::RepaintCaption() {
  auto* buttons = dynamic_cast<TsTitleButtons*>(Collection());
  if (buttons && buttons->Provider()) {
    // Set before RepaintFrame so that the repaint already finds the background marked as changed.
    buttons->Provider()->SkinData()->BgChanged = true;
    buttons->Provider()->RepaintFrame();
  }
}

void TsTitleButton::SetUseSkinData(bool Value) {
  if (Value == FUseSkinData) return;
  FUseSkinData = Value;
  if (FVisible) RepaintCaption();
}

void TsTitleButton::Assign(rtl::TPersistent* Source) {
  auto* other = dynamic_cast<TsTitleButton*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  FEnabled = other->FEnabled;
  // Calling Glyph() on the source creates an empty bitmap there if it had none.
  Glyph()->Assign(other->Glyph());
  FHint = other->FHint;
  FName = other->FName;
  FUseSkinData = other->FUseSkinData;
  FOnMouseDown = other->FOnMouseDown;
  FOnMouseUp = other->FOnMouseUp;
  if (FVisible) RepaintCaption();
}

void TsTitleButton::SetName(const std::string& Value) {
  if (Value != FName) FName = Value;
}

void TsTitleButton::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (!Value) LetGo();
  // A disabled button is drawn with the inactive look.
  if (FVisible) RepaintCaption();
}

void TsTitleButton::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (!Value) {
    LetGo();
    // Shown again, it fades in as a fresh button does.
    rtl::FreeAndNil(Data.Animation);
  }
  // Not guarded by FVisible as in the other setters: hiding a button must repaint too, to remove
  // its image and close the gap.
  RepaintCaption();
}

void TsTitleButton::LetGo() {
  auto* buttons = dynamic_cast<TsTitleButtons*>(Collection());
  TsSkinProvider* provider = buttons ? buttons->Provider() : nullptr;
  // Hit codes are UserButtonHitCode plus the index, so the button at index 2 matches 1002. If
  // another button is the hot one, its state stays untouched and only this button's hint goes.
  if (provider && provider->HotHitCode == UserButtonHitCode + Index()) {
    // Has to run before HotHitCode is cleared, since it is passed that code.
    provider->LetGoOfButton(provider->HotHitCode, true);
    provider->HotHitCode = 0;
    TitleButtonPressed = false;
  }
  HideTitleButtonHint(this);
}

void TsTitleButton::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TsTitleButton::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TsTitleButtons::Destruct() {
  // Cleared first, so that an item reaching for its provider during the inherited teardown gets
  // null and skips the repaint.
  FProvider = nullptr;
  inherited::Destruct();
}

rtl::TPersistent* TsTitleButtons::GetOwner() { return FProvider; }

// ---------------------------------------------------------------- hints

void ShowTitleButtonHint(TsTitleButton* Button) {
  // Frees an earlier hint, so a button never has two; an empty hint text therefore just hides the
  // old one.
  HideTitleButtonHint(Button);
  if (Button->Hint().empty() || !gui::Application) return;
  auto* hint = rtl::Create<gui::THintWindow>(gui::Application);
  Button->HintWnd = hint;
  hint->SetVisible(false);
  hint->SetColor(gui::clInfoBk);
  gui::TRect r = hint->CalcHintRect(800, Button->Hint(), nullptr);
  win::POINT cursor{};
  win::GetCursorPos(&cursor);
  const Integer w = r.right - r.left, h = r.bottom - r.top + 4;
  Integer x = cursor.x + 8, y = cursor.y + 16;
  // Kept inside the work area of the form's monitor.
  auto* buttons = dynamic_cast<TsTitleButtons*>(Button->Collection());
  if (buttons && buttons->Provider() && buttons->Provider()->HostForm) {
    const win::RECT area = MonitorWorkArea(buttons->Provider()->HostForm);
    // With a right edge of 1920, a width of 200 and the cursor at 1800, x starts at 1808 and is
    // pulled back to 1720.
    if (x + w > area.right) x = area.right - w;
    // Flipped above the cursor instead of pushed up, which could put the hint under the pointer.
    if (y + h > area.bottom) y = cursor.y - h - 2;
  }
  hint->SetCaption(Button->Hint());
  hint->SetBoundsRect(gui::TRect{x, y, x + w, y + h});
  win::HWND wnd = hint->Handle();
  if (gui::Application->Handle()) win::SetWindowLongPtrA(wnd, win::GWL_HWNDPARENT, win::LONG_PTR(gui::Application->Handle()));
  // Raises the hint without activating it, so the form keeps the focus.
  win::SetWindowPos(wnd, win::HWND_TOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
  // Both start as FALSE, so a failed query leads to the plain show below.
  win::BOOL animate = win::FALSE, fade = win::FALSE;
  win::SystemParametersInfoA(win::SPI_GETTOOLTIPANIMATION, 0, &animate, 0);
  win::SystemParametersInfoA(win::SPI_GETTOOLTIPFADE, 0, &fade, 0);
  if (Button->Hint().size() < 100 && animate && fade)
    win::AnimateWindow(wnd, 200, win::AW_BLEND);
  else
    win::ShowWindow(wnd, win::SW_SHOWNOACTIVATE);
  win::InvalidateRect(wnd, nullptr, win::TRUE);
}

void HideTitleButtonHint(TsTitleButton* Button) { rtl::FreeAndNil(Button->HintWnd); }

// ---------------------------------------------------------------- start-up

namespace {

using B = TsTitleButton;
// The defaults given here repeat the field initialisers in the class; change them together.
constexpr rtl::TPropInfo kTitleButtonProps[] = {
    rtl::Prop<&B::Enabled, &B::SetEnabled>("Enabled", true),
    rtl::Prop<&B::Glyph, &B::SetGlyph>("Glyph"),
    rtl::Prop<&B::Hint, &B::SetHint>("Hint"),
    rtl::Prop<&B::Name, &B::SetName>("Name"),
    rtl::Prop<&B::UseSkinData, &B::SetUseSkinData>("UseSkinData", true),
    rtl::Prop<&B::Visible, &B::SetVisible>("Visible", true),
    rtl::Prop<&B::OnMouseDown, &B::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&B::OnMouseUp, &B::SetOnMouseUp>("OnMouseUp"),
};

}  // namespace

void InitializesTitleButtons() { rtl::RegisterProperties(TsTitleButton::StaticClass(), kTitleButtonProps); }

}  // namespace skin
