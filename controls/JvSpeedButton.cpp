/*
 * Turns mouse, menu, timer and group messages into one button state and paints it, either with
 * frames drawn here or through the theme services. A press runs from MouseDown through MouseMove
 * to FinishPress, which MouseUp calls and which also ends a press whose drop-down menu has closed.
 * FState holds the look of the moment, while FDown holds the latched state that the buttons of a
 * group settle by a broadcast through their parent. Event handlers may free the button, so many
 * methods watch the object and test that it still lives before they go on.
 */
#include "controls/JvSpeedButton.h"

#include <algorithm>

#include "controls/JvButtonGlyph.h"
#include "controls/JvLibUtils.h"
#include "controls/JvSupportUtils.h"
#include "controls/JvThemes.h"
#include "platform/win/user/Window.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/UxTheme.h"

RTL_IMPLEMENT_CLASS(controls::TJvHotTrackOptions)
RTL_IMPLEMENT_CLASS(controls::TJvCustomSpeedButton)
RTL_IMPLEMENT_CLASS(controls::TJvSpeedButton)
RTL_IMPLEMENT_CLASS(controls::TJvSpeedButtonActionLink)

namespace controls {

// ------------------------------------------------------------ hot-track options

template <class T>
void TJvHotTrackOptions::Change(T& Field, T Value, const char* Name) {
  // An equal value ends here, so handlers hear of real changes only. Otherwise DoChanging and
  // DoPropertyChanging run while Field still holds the old value, and DoPropertyChanged and
  // DoChanged run once it holds the new one.
  if (Field == Value) return;
  // Each handler may free the options (their button with them).
  const rtl::TObjectWatch alive(this);
  DoChanging();
  // Field is a reference into this object, so once a handler has freed the options even the plain
  // assignment below would write to released memory.
  if (!alive.Alive()) return;
  DoPropertyChanging(Name);
  if (!alive.Alive()) return;
  Field = Value;
  DoPropertyChanged(Name);
  if (alive.Alive()) DoChanged();
}

// The strings reach the property handlers and are the same names that kHotTrackProps registers;
// rename them together.
void TJvHotTrackOptions::SetEnabled(bool Value) { Change(FEnabled, Value, "Enabled"); }
void TJvHotTrackOptions::SetColor(gui::TColor Value) { Change(FColor, Value, "Color"); }
void TJvHotTrackOptions::SetFrameVisible(bool Value) { Change(FFrameVisible, Value, "FrameVisible"); }
void TJvHotTrackOptions::SetFrameColor(gui::TColor Value) { Change(FFrameColor, Value, "FrameColor"); }

// Copies four values as one update, and each setter still skips a value that is already equal. A
// null source, or one of another type, fails the cast and goes to the inherited Assign.
void TJvHotTrackOptions::Assign(rtl::TPersistent* Source) {
  auto* other = dynamic_cast<TJvHotTrackOptions*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  // Read first: a handler told below may free the source, or these options.
  const bool enabled = other->Enabled(), frameVisible = other->FrameVisible();
  const gui::TColor color = other->Color(), frameColor = other->FrameColor();
  const rtl::TObjectWatch alive(this);
  BeginUpdate();
  if (!alive.Alive()) return;
  // Declared only after BeginUpdate has returned to a living object, so the two calls stay paired.
  // It also ends the update when a handler throws.
  rtl::TFinally updated([&] {
    if (alive.Alive()) EndUpdate();
  });
  SetEnabled(enabled);
  if (alive.Alive()) SetColor(color);
  if (alive.Alive()) SetFrameVisible(frameVisible);
  if (alive.Alive()) SetFrameColor(frameColor);
}

// ------------------------------------------------------------ frame

namespace {

// Lightens or darkens a colour by Delta per channel. System colours are resolved first, since
// their raw values are indexes and not channels. Each channel is clamped on its own, so nothing
// carries into its neighbour: with Delta 64 a channel of 240 becomes 255 and not 304, and with -64
// it becomes 176.
gui::TColor Shift(gui::TColor Color, Integer Delta) {
  const win::COLORREF c = gui::ColorToRGB(Color);
  auto ch = [Delta](win::COLORREF v) { return win::COLORREF(std::clamp<Integer>(Integer(v) + Delta, 0, 255)); };
  return gui::TColor(ch(c & 0xFF) | ch((c >> 8) & 0xFF) << 8 | ch((c >> 16) & 0xFF) << 16);
}

// One 3-D step: top and left in TopLeft, bottom and right in BottomRight.
void Frame3D(gui::TCanvas* Canvas, gui::TRect& R, gui::TColor TopLeft, gui::TColor BottomRight) {
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetColor(TopLeft);
  // LineTo leaves out its end pixel, which decides the corners. For R = {0, 0, 25, 25} the first
  // colour runs from (0, 24) up to (0, 0) and right to (23, 0). The second takes (24, 0) down to
  // (24, 24) and back left to (0, 24), which is why its last LineTo aims at -1. R then shrinks to
  // {1, 1, 24, 24}, ready for the next step.
  Canvas->MoveTo(R.left, R.bottom - 1);
  Canvas->LineTo(R.left, R.top);
  Canvas->LineTo(R.right - 1, R.top);
  Canvas->Pen()->SetColor(BottomRight);
  Canvas->MoveTo(R.right - 1, R.top);
  Canvas->LineTo(R.right - 1, R.bottom - 1);
  Canvas->LineTo(R.left - 1, R.bottom - 1);
  R = {R.left + 1, R.top + 1, R.right - 1, R.bottom - 1};
}

}  // namespace

// Draws the edge and returns the rectangle left for the content, one pixel further in than the
// last step. A raised 25 by 25 button that is not flat takes two steps in either style and returns
// {3, 3, 22, 22}; a flat one takes one step and returns {2, 2, 23, 23}.
gui::TRect DrawSpeedButtonFrame(gui::TCanvas* Canvas, gui::TRect R, bool Pressed, bool Flat, gui::TButtonStyle Style,
                                gui::TColor Color) {
  const gui::TColor light = Shift(Color, 64), dark = Shift(Color, -64);
  const bool newLook = Style != gui::bsWin31;
  if (Pressed) {
    if (newLook && !Flat) {
      Frame3D(Canvas, R, gui::clWindowFrame, light);
      Frame3D(Canvas, R, dark, Color);
    } else if (newLook) {
      Frame3D(Canvas, R, dark, light);
    } else if (Flat) {
      Frame3D(Canvas, R, gui::clWindowFrame, light);
    } else {
      Frame3D(Canvas, R, gui::clWindowFrame, gui::clWindowFrame);
      // This shadow runs along the left and top only and does not shrink R, so the content
      // rectangle here is 2 pixels in from the edge, against 3 for the same button when raised.
      Canvas->Pen()->SetColor(gui::clBtnShadow);
      Canvas->MoveTo(R.left, R.bottom - 1);
      Canvas->LineTo(R.left, R.top);
      Canvas->LineTo(R.right, R.top);
    }
  } else {
    if (newLook && Flat) {
      Frame3D(Canvas, R, light, dark);
    } else if (newLook) {
      Frame3D(Canvas, R, light, gui::clWindowFrame);
      Frame3D(Canvas, R, Color, dark);
    } else if (Flat) {
      Frame3D(Canvas, R, light, gui::clWindowFrame);
    } else {
      Frame3D(Canvas, R, gui::clWindowFrame, gui::clWindowFrame);
      Frame3D(Canvas, R, light, dark);
    }
  }
  return {R.left + 1, R.top + 1, R.right - 1, R.bottom - 1};
}

// ------------------------------------------------------------ the down pattern

namespace {

// The one cached pattern with the two colours it was made from; a null Bitmap means there is none
// yet.
struct TDownPattern {
  gui::TBitmap* Bitmap = nullptr;
  gui::TColor Color1 = 0, Color2 = 0;
};
TDownPattern gDownPattern;

}  // namespace

// Hands out a bitmap that stays owned by the cache. A call with other colours frees the previous
// one, so a caller must not delete the result or keep it on a brush after drawing. Two buttons of
// different colours that paint in turn rebuild it each time.
gui::TBitmap* DownPatternBrush(gui::TColor Color1, gui::TColor Color2) {
  if (gDownPattern.Bitmap && gDownPattern.Color1 == Color1 && gDownPattern.Color2 == Color2)
    return gDownPattern.Bitmap;
  // The pointer is cleared before the new pattern is made: if making it throws, the next call
  // finds no bitmap and tries again instead of returning a freed one.
  rtl::FreeAndNil(gDownPattern.Bitmap);
  gDownPattern.Bitmap = MakeCheckerBitmap(Color1, Color2);
  gDownPattern.Color1 = Color1;
  gDownPattern.Color2 = Color2;
  return gDownPattern.Bitmap;
}

// ------------------------------------------------------------ the button

void TJvCustomSpeedButton::Construct() {
  inherited::Construct();
  SetBounds(0, 0, 25, 25);
  SetControlStyle(gui::TControlStyle{gui::csCaptureMouse, gui::csOpaque, gui::csDoubleClicks, gui::csReplicatable});
  FGlyph = rtl::Create<TJvxButtonGlyph>();
  FGlyph->SetGrayNewStyle(true);
  // The change event is tied on after the glyph's first setting, so setting it up cannot ask a
  // half-built button to repaint.
  FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TJvCustomSpeedButton::GlyphChanged));
  FHotTrackGlyph = rtl::Create<TJvxButtonGlyph>();
  FHotTrackGlyph->SetOnChange(rtl::TNotifyEvent(this, &TJvCustomSpeedButton::GlyphChanged));
  FHotTrackFont = rtl::Create<gui::TFont>();
  // The options get the button as their owner argument, yet the button holds the pointer itself
  // and frees them in Destruct.
  FHotTrackOptions = rtl::Create<TJvHotTrackOptions>(this);
  SetParentColor(false);
  SetColor(gui::clBtnFace);
  SetShowHint(true);
  SetParentShowHint(false);
  // Comes last because it derives the hot-track font from the button's own font, and FHotTrackFont
  // must exist by then.
  FollowFont();
}

// The parts go before the inherited teardown. The timer is created without an owner, so it would
// leak if it were not freed here; FreeAndNil accepts a timer that was never made.
void TJvCustomSpeedButton::Destruct() {
  rtl::FreeAndNil(FHotTrackOptions);
  rtl::FreeAndNil(FGlyph);
  rtl::FreeAndNil(FHotTrackGlyph);
  rtl::FreeAndNil(FRepeatTimer);
  rtl::FreeAndNil(FHotTrackFont);
  inherited::Destruct();
}

void TJvCustomSpeedButton::GlyphChanged(rtl::TObject*) { Repaint(); }

rtl::HRESULT TJvCustomSpeedButton::QueryInterface(const rtl::TGUID& iid, void** obj) {
  if (rtl::GetInterfaces<IJvHotTrackSettings>(this, iid, obj)) return rtl::S_OK;
  return inherited::QueryInterface(iid, obj);
}

// Copies the hot-track settings of another control. Null and the button's own interface are
// ignored; the cast is needed because the interface part of the object can lie at another address
// than the object itself.
void TJvCustomSpeedButton::AssignHotTrack(IJvHotTrackSettings* Other) {
  if (!Other || Other == static_cast<IJvHotTrackSettings*>(this)) return;
  SetHotTrack(Other->GetHotTrack());
  SetHotTrackFont(Other->GetHotTrackFont());
  // Follows the font on purpose: when the options differ, their setter runs FollowFont, which then
  // works on the font just copied.
  SetHotTrackFontOptions(Other->GetHotTrackFontOptions());
  SetHotTrackOptions(Other->GetHotTrackOptions());
}

void TJvCustomSpeedButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

void TJvCustomSpeedButton::SetDropDownMenu(gui::TPopupMenu* Value) {
  if (Value == FDropDownMenu) return;
  // The free notification is what lets Notification clear FDropDownMenu when the menu is destroyed
  // first; without it the pointer would dangle. The old menu is released from it before the new
  // one is stored, so its later end no longer concerns this button.
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = Value;
  if (FDropDownMenu) FDropDownMenu->FreeNotification(this);
  // The arrow is drawn only when FMarkDropDown is set and a menu is there, so without the mark the
  // look does not change.
  if (FMarkDropDown) Repaint();
}

// Gives the menu's anchor in client coordinates. For a 25 by 25 button and dmpBottom that is (-1,
// 25) for a left-aligned menu, (26, 25) for a right-aligned one and (12, 25) for a centred one. In
// the other position they are (25, -1) and (-1, -1), while a centred menu still opens below.
gui::TPoint TJvCustomSpeedButton::DropDownMenuOrigin() {
  if (!FDropDownMenu) return {0, 0};
  const gui::TPopupAlignment align = FDropDownMenu->Alignment();
  if (FMenuPosition == dmpBottom) {
    const Integer x = align == gui::paLeft ? -1 : align == gui::paRight ? Width() + 1 : Width() / 2;
    return {x, Height()};
  }
  if (align == gui::paLeft) return {Width(), -1};
  if (align == gui::paRight) return {-1, -1};
  return {Width() / 2, Height()};
}

// Returns true only after a menu has been shown. Manual skips the menu's AutoPopup setting, but
// not the design-time test. A command of the menu may free the button, so a caller must check that
// it still lives before touching it.
bool TJvCustomSpeedButton::PopupDropDownMenu(gui::TPoint Origin, bool Manual) {
  if (ComponentState().Contains(rtl::csDesigning) || !FDropDownMenu) return false;
  if (!Manual && !FDropDownMenu->AutoPopup()) return false;
  if (gui::TCustomForm* form = gui::GetParentForm(this)) form->SendCancelMode(nullptr);
  FDropDownMenu->SetPopupComponent(this);
  const gui::TPoint at = ClientToScreen(Origin);
  FDropDownMenu->Popup(at.x, at.y);
  return true;
}

// ------------------------------------------------------------ action link

TJvCustomSpeedButton* TJvSpeedButtonActionLink::Button() const { return dynamic_cast<TJvCustomSpeedButton*>(FClient); }

// The link holds while button and action agree. The button must be in a group and allow all up,
// since otherwise SetDown could refuse the value. If the action is checked and the button is up,
// they have parted, and SetChecked leaves the button alone.
bool TJvSpeedButtonActionLink::IsCheckedLinked() {
  TJvCustomSpeedButton* button = Button();
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  return inherited::IsCheckedLinked() && button && action && button->GroupIndex() != 0 && button->AllowAllUp() &&
         action->Checked() == button->Down();
}

// Equal indexes count as linked. A button moved to group 3 while its action stays at 1 keeps its 3
// when the action changes.
bool TJvSpeedButtonActionLink::IsGroupIndexLinked() {
  TJvCustomSpeedButton* button = Button();
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  return button && action && button->GroupIndex() == action->GroupIndex();
}

void TJvSpeedButtonActionLink::SetChecked(bool Value) {
  // A true answer also proves that Button() is not null, so the result can be used without another
  // test.
  if (IsCheckedLinked()) Button()->SetDown(Value);
}

void TJvSpeedButtonActionLink::SetGroupIndex(Integer Value) {
  if (IsGroupIndexLinked()) Button()->SetGroupIndex(Value);
}

// ------------------------------------------------------------ properties

gui::TAlignment TJvCustomSpeedButton::Alignment() const { return FGlyph->Alignment(); }
void TJvCustomSpeedButton::SetAlignment(gui::TAlignment Value) {
  if (Value == FGlyph->Alignment()) return;
  FGlyph->SetAlignment(Value);
  Repaint();
}

bool TJvCustomSpeedButton::WordWrap() const { return FGlyph->WordWrap(); }
void TJvCustomSpeedButton::SetWordWrap(bool Value) {
  if (Value == FGlyph->WordWrap()) return;
  FGlyph->SetWordWrap(Value);
  Repaint();
}

bool TJvCustomSpeedButton::GrayNewStyle() const { return FGlyph->GrayNewStyle(); }
void TJvCustomSpeedButton::SetGrayNewStyle(bool Value) {
  if (Value == FGlyph->GrayNewStyle()) return;
  FGlyph->SetGrayNewStyle(Value);
  Repaint();
}

gui::TBitmap* TJvCustomSpeedButton::Glyph() const { return FGlyph->GlyphBitmap(); }
// No repaint here: the glyph's change event, which Construct ties to GlyphChanged, takes care of
// it.
void TJvCustomSpeedButton::SetGlyph(gui::TBitmap* Value) { FGlyph->SetGlyphBitmap(Value); }

gui::TBitmap* TJvCustomSpeedButton::HotTrackGlyph() const { return FHotTrackGlyph->GlyphBitmap(); }
void TJvCustomSpeedButton::SetHotTrackGlyph(gui::TBitmap* Value) { FHotTrackGlyph->SetGlyphBitmap(Value); }

Integer TJvCustomSpeedButton::NumGlyphs() const { return FGlyph->NumGlyphs(); }
// The count is stored only when it differs from what the bitmap's shape implies. A 64 by 16 bitmap
// implies 4 images. One of 96 by 16 would give 6, above the limit of 5, so it counts as 1, as do
// an empty bitmap and a width that is no multiple of the height.
bool TJvCustomSpeedButton::IsNumGlyphsStored() const {
  const gui::TBitmap* glyph = FGlyph->GlyphBitmap();
  const Integer w = glyph->Width(), h = glyph->Height();
  Integer implied = 1;
  if (h > 0 && w > 0 && w % h == 0) implied = w / h > 5 ? 1 : w / h;
  return FGlyph->NumGlyphs() != implied;
}

void TJvCustomSpeedButton::SetNumGlyphs(Integer Value) {
  // Zero and negative counts are ignored, while counts that are too high are cut: 8 becomes 5.
  if (Value <= 0) return;
  Value = std::min(Value, 5);
  if (Value == FGlyph->NumGlyphs()) return;
  FGlyph->SetNumGlyphs(Value);
  Repaint();
}

void TJvCustomSpeedButton::SetHotTrackFont(gui::TFont* Value) {
  // The settings go into the button's own font object. The pointer is not kept, so the caller
  // still owns Value.
  if (Value && Value != FHotTrackFont) FHotTrackFont->Assign(Value);
}

void TJvCustomSpeedButton::SetHotTrackOptions(TJvHotTrackOptions* Value) {
  if (Value && Value != FHotTrackOptions) FHotTrackOptions->Assign(Value);
}

void TJvCustomSpeedButton::SetHotTrackFontOptions(TJvTrackFontOptions Value) {
  if (Value == FHotTrackFontOptions) return;
  FHotTrackFontOptions = Value;
  FollowFont();
}

void TJvCustomSpeedButton::FollowFont() { FollowTrackFont(FHotTrackFont, Font(), FHotTrackFontOptions); }

void TJvCustomSpeedButton::SetMargin(Integer Value) {
  // -1 is the lowest margin accepted; anything below it leaves the old one in place.
  if (Value < -1) return;
  Store(FMargin, Value);
}

void TJvCustomSpeedButton::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  FAllowAllUp = Value;
  // The other buttons of the group take over the new value in ButtonPressed, so the whole group
  // follows one rule.
  NotifyGroup();
}

void TJvCustomSpeedButton::SetGroupIndex(Integer Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // The broadcast goes out under the new index. If this button is down, one that is down in the
  // group it joins comes up.
  NotifyGroup();
}

void TJvCustomSpeedButton::SetAllowTimer(bool Value) {
  FAllowTimer = Value;
  // Turning the timer off frees it instead of stopping it; MouseDown makes a new one when it is
  // next needed.
  if (!Value) rtl::FreeAndNil(FRepeatTimer);
}

void TJvCustomSpeedButton::SetDown(bool Value) {
  // A button outside a group cannot latch, so a request for down is turned into up. The next test
  // also keeps a down button down while the group does not allow all up; such a button is released
  // by ButtonPressed when another one goes down.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown || (FDown && !FAllowAllUp)) return;
  FDown = Value;
  if (Value) {
    if (FState == sbsUp) Repaint();
    FState = sbsExclusive;
  } else {
    FState = sbsUp;
  }
  Repaint();
  // Only going down concerns the others. A button that comes up leaves its neighbours as they are.
  if (Value) NotifyGroup();
}

// ------------------------------------------------------------ groups

void TJvCustomSpeedButton::NotifyGroup() {
  // Tells the parent's controls which group changed (WParam) and who changed it (LParam). Without
  // a parent there are no neighbours to tell. The message comes back to this button too, and
  // ButtonPressed skips it there.
  if (FGroupIndex == 0 || !Parent()) return;
  rtl::TMessage msg{CM_JVBUTTONPRESSED, win::WPARAM(FGroupIndex), win::LPARAM(this), 0};
  Parent()->Broadcast(msg);
}

// The sender comes from the message: it is taken only when it is another
// speed button beside this one, so a stray or forged pointer is never read.
void TJvCustomSpeedButton::ButtonPressed(rtl::TMessage& Message) {
  if (Message.WParam != win::WPARAM(FGroupIndex) || !Parent() || !Parent()->HandleAllocated()) return;
  TJvCustomSpeedButton* sender = nullptr;
  for (Integer i = 0; i < Parent()->ControlCount() && !sender; ++i)
    if (win::LPARAM(Parent()->Controls(i)) == Message.LParam)
      sender = dynamic_cast<TJvCustomSpeedButton*>(Parent()->Controls(i));
  if (!sender || sender == this) return;
  // The fields are set directly, because SetDown(false) would refuse while all up is not allowed.
  // With A and B in group 1 and A down, a click on B sets B's FDown and broadcasts 1; A finds the
  // sender down and itself down, and comes up.
  if (sender->Down() && FDown) {
    FDown = false;
    FState = sbsUp;
    Repaint();
  }
  // Written to the field and not through SetAllowAllUp, which would broadcast again from inside
  // the broadcast.
  FAllowAllUp = sender->AllowAllUp();
}

// ------------------------------------------------------------ messages

void TJvCustomSpeedButton::Dispatch(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case CM_JVBUTTONPRESSED: ButtonPressed(Message); return;
    case win::WM_PAINT: WMPaint(Message); return;
    case win::WM_LBUTTONDBLCLK: {
      // While a press is opening its menu, FMenuTracking is set and a second click is dropped, as
      // MouseDown does with a first one.
      if (FMenuTracking) return;
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (alive.Alive() && FDown) DblClick();
      return;
    }
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONUP: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      // Handlers or a pop-up menu may have run in between while the pointer moved on, so the hot
      // state is read again from where the cursor is now.
      if (alive.Alive()) RefreshMouseOver();
      return;
    }
    case win::WM_CANCELMODE: {
      // A press cancelled without a release: the button comes up (a down
      // one of a group stays down) and stops repeating.
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (!alive.Alive() || !FDragging) return;
      // With FDragging cleared, a button release that still arrives finds no press in FinishPress
      // and clicks nothing.
      FDragging = false;
      FState = FDown ? sbsExclusive : sbsUp;
      if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
      Repaint();
      return;
    }
    case win::CM_SYSCOLORCHANGE:
      // The state images were made from the old colours.
      FGlyph->ReleaseStateImages();
      FHotTrackGlyph->ReleaseStateImages();
      inherited::Dispatch(Message);
      Repaint();
      return;
    default: inherited::Dispatch(Message);
  }
}

// Paints through an off-screen bitmap of the button's size; a message
// without a device context paints nothing.
void TJvCustomSpeedButton::WMPaint(rtl::TMessage& Message) {
  // The parent paints its controls into the copy of its background, this
  // one among them: that copy is what lies beneath the button.
  if (FCopyingParent) return;
  if (!FDoubleBuffered) {
    inherited::Dispatch(Message);
    return;
  }
  // WParam carries the device context to paint on.
  const win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
  if (!dc || Width() <= 0 || Height() <= 0) return;
  const win::HDC memory = win::CreateCompatibleDC(dc);
  const win::HBITMAP bitmap = win::CreateCompatibleBitmap(dc, Width(), Height());
  const win::HGDIOBJ old = win::SelectObject(memory, bitmap);
  rtl::TFinally freed([&] {
    // A bitmap cannot be deleted while a device context holds it, so the old one is selected back
    // first.
    win::SelectObject(memory, old);
    win::DeleteObject(bitmap);
    win::DeleteDC(memory);
  });
  {
    const int saved = win::SaveDC(dc);
    rtl::TFinally restored([&] { win::RestoreDC(dc, saved); });
    // The inherited handling gets the memory context in place of the real one, so Paint and all it
    // draws land in the bitmap.
    rtl::TMessage paint{win::WM_PAINT, win::WPARAM(memory), 0, 0};
    inherited::Dispatch(paint);
  }
  // Copies the finished picture in one go, which avoids flicker. It must stay in this scope, as
  // the bitmap is deleted when the function ends.
  win::BitBlt(dc, 0, 0, Width(), Height(), memory, 0, 0, win::SRCCOPY);
}

void TJvCustomSpeedButton::CopyParentBackground(gui::TCanvas* Canvas) {
  FCopyingParent = true;
  // The flag must also fall when the parent's painting throws; left set, it would make WMPaint
  // return at once from then on.
  rtl::TFinally copied([this] { FCopyingParent = false; });
  PaintParentBackground(this, Canvas);
}

void TJvCustomSpeedButton::Repaint() {
  if (RepaintByInvalidate(this)) Invalidate();
  else inherited::Repaint();
}

// Prepares the image of a button at rest: disabled comes before flat, and flat before plain up. It
// runs after loading and whenever Enabled changes, as both can alter the choice.
void TJvCustomSpeedButton::BuildRestingGlyph() {
  FGlyph->BuildStateImage(!Enabled() ? kGlyphDisabled : FFlat ? kGlyphInactive : kGlyphUp);
}

void TJvCustomSpeedButton::Loaded() {
  inherited::Loaded();
  BuildRestingGlyph();
  Repaint();
}

void TJvCustomSpeedButton::Click() {
  const rtl::TObjectWatch alive(this);
  // The modal result is set before the inherited Click, so an OnClick handler has the last word
  // and can still change it.
  if (gui::TCustomForm* form = gui::GetParentForm(this)) form->SetModalResult(FModalResult);
  if (alive.Alive()) inherited::Click();
}

bool TJvCustomSpeedButton::AcceptsDialogChar(rtl::Word Key, gui::TShiftState Shift) {
  if (gui::IsAccel(Key, Caption()) && Enabled() && Shift.Contains(gui::ssAlt)) {
    Click();
    return true;
  }
  inherited::AcceptsDialogChar(Key, Shift);
  return false;
}

void TJvCustomSpeedButton::EnabledChanged() {
  const rtl::TObjectWatch alive(this);
  inherited::EnabledChanged();
  if (!alive.Alive()) return;
  BuildRestingGlyph();
  // RefreshMouseOver counts a disabled button as not under the cursor, so a hot one gets its leave
  // here, and one enabled beneath a resting cursor gets its enter. The repaint follows in either
  // case, since the hot state may not have changed.
  RefreshMouseOver();
  if (alive.Alive()) Repaint();
}

void TJvCustomSpeedButton::VisibleChanged() {
  const rtl::TObjectWatch alive(this);
  inherited::VisibleChanged();
  // A button shown beneath a resting cursor becomes hot without waiting for a mouse move.
  if (alive.Alive() && Visible()) RefreshMouseOver();
}

void TJvCustomSpeedButton::FontChanged() {
  const rtl::TObjectWatch alive(this);
  inherited::FontChanged();
  if (!alive.Alive()) return;
  // The hot-track font is derived from the button's font, so it must follow before the repaint
  // uses it.
  FollowFont();
  Repaint();
}

void TJvCustomSpeedButton::TextChanged() {
  const rtl::TObjectWatch alive(this);
  inherited::TextChanged();
  if (alive.Alive()) Repaint();
}

// ------------------------------------------------------------ hot tracking

bool TJvCustomSpeedButton::NeedsHotRepaint(bool Leaving) {
  // Entering asks whether a drag could start by itself from this button, leaving asks whether one
  // is under way.
  const bool notDragged = Leaving ? !TControl::Dragging() : DragMode() != gui::dmAutomatic;
  // Themes or hot tracking alone are enough for a repaint. Without them only an enabled flat
  // button changes its look, and only while no control holds the mouse: passing over it with
  // another button held down draws nothing. A running drag suppresses all of it.
  return (CurrentThemeServices()->ThemesEnabled() || FHotTrack ||
          (FFlat && Enabled() && notDragged && !gui::GetCaptureControl())) &&
         !gui::DragActive();
}

void TJvCustomSpeedButton::MouseEnter(gui::TControl* Control) {
  if (ComponentState().Contains(rtl::csDesigning) || MouseOver() || !Enabled()) return;
  // Decided before the inherited call, whose handlers may start a drag or take the mouse capture
  // and so change the answer.
  const bool repaint = NeedsHotRepaint(false);
  const rtl::TObjectWatch alive(this);
  inherited::MouseEnter(Control);
  if (alive.Alive() && repaint) Repaint();
}

void TJvCustomSpeedButton::MouseLeave(gui::TControl* Control) {
  // A disabled button leaves too: it was hot when it was disabled, and a
  // hot look would outlive the disable (and the enter go without its leave).
  if (!MouseOver()) return;
  const bool repaint = NeedsHotRepaint(true);
  const rtl::TObjectWatch alive(this);
  inherited::MouseLeave(Control);
  if (alive.Alive() && repaint) Repaint();
}

// Compares the cursor's real position with the recorded hot state and sends the enter or leave
// that is missing. It counts as over only when the button is enabled, is the control beneath the
// cursor and the active window belongs to this thread. When both agree nothing is sent, so enter
// and leave do not double up.
void TJvCustomSpeedButton::RefreshMouseOver() {
  const gui::TPoint cursor = gui::Mouse->CursorPos();
  const bool over = Enabled() && gui::FindDragTarget(cursor, true) == this && ThreadOwnsActiveWindow();
  if (over == MouseOver()) return;
  Perform(over ? win::CM_MOUSEENTER : win::CM_MOUSELEAVE, 0, 0);
}

// ------------------------------------------------------------ the mouse

void TJvCustomSpeedButton::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  if (FMenuTracking) return;
  const rtl::TObjectWatch alive(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!alive.Alive()) return;
  // A press can arrive without an enter before it; the button is then marked hot here, so that it
  // is drawn hot while pressed.
  if (!MouseOver() && Enabled()) {
    SetMouseOver(true);
    Repaint();
  }
  if (Button != gui::mbLeft || !Enabled()) return;
  // A latched button keeps its look during the press; its state changes, if at all, on release.
  if (!FDown) {
    FState = sbsDown;
    Repaint();
  }
  FDragging = true;
  // Set even when there is no menu. Until the block ends it blocks nested presses, and it keeps
  // FinishPress from clicking.
  FMenuTracking = true;
  {
    rtl::TFinally tracked([this, &alive] {
      if (alive.Alive()) FMenuTracking = false;
    });
    // The press ends when the menu closes; menu tracking still set, it
    // clicks nothing. A command of the menu may have freed the button.
    if (PopupDropDownMenu(DropDownMenuOrigin(), false) && alive.Alive()) FinishPress(Button, X, Y);
    if (!alive.Alive()) return;
    DropPressOnButton();
  }
  if (FAllowTimer) {
    if (!FRepeatTimer) FRepeatTimer = rtl::Create<gui::TTimer>(nullptr);
    // Stopped before it is set up again, so each press waits the full first pause. With the
    // registered defaults of 500 and 100, clicks come about 500, 600 and 700 ms after the press,
    // because RepeatTimerTick switches to the shorter interval.
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(FInitPause);
    FRepeatTimer->SetOnTimer(rtl::TNotifyEvent(this, &TJvCustomSpeedButton::RepeatTimerTick));
    FRepeatTimer->SetEnabled(true);
  }
}

// A press on the button that closes its menu may still wait in the queue and would open the menu
// again at once. The next message is only looked at first, so that anything but a left press on
// this button stays queued. Its point is in screen coordinates and has to be converted before the
// test.
void TJvCustomSpeedButton::DropPressOnButton() {
  win::MSG next;
  if (!win::PeekMessageA(&next, nullptr, 0, 0, win::PM_NOREMOVE)) return;
  if (next.message != win::WM_LBUTTONDOWN && next.message != win::WM_LBUTTONDBLCLK) return;
  const gui::TPoint p = ScreenToClient({next.pt.x, next.pt.y});
  if (Inside(p.x, p.y)) RemovePendingMessage(next.hwnd, next.message);
}

void TJvCustomSpeedButton::RepeatTimerTick(rtl::TObject*) {
  FRepeatTimer->SetInterval(FRepeatInterval);
  // The timer keeps running while the pointer is held off the button, but MouseMove has set FState
  // to sbsUp, so these ticks click nothing. Sliding back on resumes the repeat.
  if (FState != sbsDown || !MouseCapture()) return;
  const rtl::TObjectWatch alive(this);
  try {
    Click();
  } catch (...) {
    // A click that throws stops the timer; otherwise the same error could come up again at each
    // interval.
    if (alive.Alive() && FRepeatTimer) FRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TJvCustomSpeedButton::MouseMove(gui::TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch alive(this);
  inherited::MouseMove(Shift, X, Y);
  if (!alive.Alive() || !FDragging) return;
  // Follows the pointer while the button is held: off the button it looks up, back on it looks
  // pressed. A latched button stays latched wherever the pointer goes.
  const TJvSpeedButtonState state = FDown ? sbsExclusive : Inside(X, Y) ? sbsDown : sbsUp;
  if (state != FState) {
    FState = state;
    Repaint();
  }
}

void TJvCustomSpeedButton::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch alive(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (alive.Alive()) FinishPress(Button, X, Y);
  // The click may have freed the button, and its timer with it.
  if (alive.Alive() && FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// Ends a press once; a call without a running press, or for another mouse button, does nothing.
// Being inside is worked out before any handler runs, since a handler could move or resize the
// button.
void TJvCustomSpeedButton::FinishPress(gui::TMouseButton Button, Integer X, Integer Y) {
  if (!FDragging || Button != gui::mbLeft) return;
  FDragging = false;
  const bool inside = Inside(X, Y);
  const rtl::TObjectWatch alive(this);
  if (FGroupIndex == 0) {
    FState = sbsUp;
    MouseLeave(this);
    if (alive.Alive()) Perform(win::CM_MOUSELEAVE, 0, 0);
    if (alive.Alive()) Repaint();
  } else if (inside) {
    // When the group does not allow all up, SetDown refuses to release a button that is down: it
    // stays latched, yet Click below still runs.
    SetDown(!FDown);
    if (FDown) Repaint();
  } else if (FDown) {
    FState = sbsExclusive;
    Repaint();
  }
  // MouseDown calls this with FMenuTracking set once the menu has closed, so a press that opened a
  // menu ends without a click.
  if (alive.Alive() && inside && !FMenuTracking) Click();
  // The hot state was taken away above for a button without a group. If the cursor is still over
  // it, this sends a fresh enter.
  if (alive.Alive()) RefreshMouseOver();
}

// ------------------------------------------------------------ painting

void TJvCustomSpeedButton::Paint() {
  // Painting brings FState in line with Enabled. Disabling drops a running press, and enabling
  // again restores the latched look only for a button that is down and in a group.
  if (!Enabled()) {
    FState = sbsDisabled;
    FDragging = false;
  } else if (FState == sbsDisabled) {
    FState = FDown && FGroupIndex != 0 ? sbsExclusive : sbsUp;
  }
  const bool designing = ComponentState().Contains(rtl::csDesigning);
  // The state to draw can differ from FState: a flat button that is not hot is drawn as inactive,
  // except in the designer, where its frame stays visible.
  const TJvSpeedButtonState drawState = FFlat && !MouseOver() && !designing ? sbsInactive : FState;
  if (CurrentThemeServices()->ThemesEnabled()) PaintThemed(Canvas(), drawState);
  else PaintClassic(Canvas(), drawState);
}

void TJvCustomSpeedButton::PaintClassic(gui::TCanvas* canvas, TJvSpeedButtonState drawState) {
  gui::TRect r{0, 0, Width(), Height()};
  if (FTransparent) {
    CopyParentBackground(canvas);
  } else {
    canvas->Brush()->SetStyle(gui::bsSolid);
    canvas->Brush()->SetColor(FFlat && Parent() ? Parent()->Color() : Color());
    canvas->FillRect(r);
  }
  const bool pressed = FState == sbsDown || FState == sbsExclusive;
  // An inactive flat button gets no frame unless it is latched. It is inset by 2 pixels instead,
  // the same as a flat frame returns, so glyph and caption do not jump when the frame appears.
  if (!(drawState == sbsInactive && FState != sbsExclusive)) r = DrawSpeedButtonFrame(canvas, r, pressed, FFlat, FStyle, Color());
  else if (FFlat) r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (FState == sbsExclusive && !FTransparent && (!FFlat || drawState == sbsInactive)) {
    // The latched face: every other pixel in the highlight colour.
    canvas->Brush()->SetBitmap(DownPatternBrush(Color(), gui::clBtnHighlight));
    // The frame returned a rectangle one pixel inside its inner edge; growing it by one fills
    // right up to the frame.
    canvas->FillRect(gui::TRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
    // The pattern belongs to the shared cache and may be freed by the next request for other
    // colours, so the canvas must not keep it.
    canvas->Brush()->SetBitmap(nullptr);
  }
  const gui::TPoint offset = pressed ? gui::TPoint{1, 1} : gui::TPoint{0, 0};
  // With FGrayedInactive set, the glyph follows the drawn state and can look inactive; without it,
  // or when disabled, it follows the real one.
  const TJvSpeedButtonState glyphState = FState == sbsDisabled || !FGrayedInactive ? FState : drawState;
  // A latched button keeps its hot-track colours after the pointer has left, but only when the
  // options are enabled. Otherwise the plain font is used.
  if (FHotTrack && (MouseOver() || FDragging || (FHotTrackOptions->Enabled() && FDown))) {
    canvas->Font()->Assign(FHotTrackFont);
    if (FHotTrackOptions->Enabled()) {
      if (FDown) {
        canvas->Brush()->SetBitmap(DownPatternBrush(FHotTrackOptions->Color(), gui::clWindow));
      } else {
        canvas->Brush()->SetStyle(gui::bsSolid);
        canvas->Brush()->SetColor(FHotTrackOptions->Color());
      }
      if (FHotTrackOptions->FrameVisible()) {
        const gui::TColor pen = canvas->Pen()->Color();
        canvas->Pen()->SetColor(FHotTrackOptions->FrameColor());
        // Rectangle fills with the brush set above as well as drawing the border, so this branch
        // needs no FillRect. The pen colour is put back for whatever draws next.
        canvas->Rectangle(gui::Rect(0, 0, Width(), Height()));
        canvas->Pen()->SetColor(pen);
      } else {
        const Integer dy = FFlat ? 1 : 2;
        canvas->FillRect(gui::Rect(1, dy, Width() - 1, Height() - dy));
      }
      if (FDown) canvas->Brush()->SetBitmap(nullptr);
    }
  } else {
    canvas->Font()->Assign(Font());
  }
  PaintGlyphAndCaption(canvas, r, offset, glyphState, FMarkDropDown && FDropDownMenu);
}

void TJvCustomSpeedButton::PaintThemed(gui::TCanvas* canvas, TJvSpeedButtonState drawState) {
  TThemeServices* themes = CurrentThemeServices();
  const win::HDC dc = canvas->Handle();
  // The theme may leave parts of the rectangle uncovered, so something has to be drawn beneath it
  // first: a copy of the parent for a transparent button, an erased background otherwise.
  if (FTransparent) CopyParentBackground(canvas);
  else if (FDoubleBuffered) EraseParentBackground(this, dc, {0, 0});
  else EraseParentBackgroundAtPosition(this, dc);
  const bool hot = MouseOver() || FDragging;
  canvas->Font()->Assign(FHotTrack && hot ? FHotTrackFont : Font());
  const bool pressed = FState == sbsDown || FState == sbsExclusive;
  TThemedElementDetails details;
  // A flat button borrows the theme's tool-bar look, others that of a push button.
  details.Element = FFlat ? teToolBar : teButton;
  details.Part = FFlat ? win::TP_BUTTON : win::BP_PUSHBUTTON;
  // The tool-bar button's states number as the push button's.
  details.State = !Enabled() ? win::PBS_DISABLED : pressed ? win::PBS_PRESSED : hot ? win::PBS_HOT : win::PBS_NORMAL;
  gui::TRect r{0, 0, Width(), Height()};
  themes->DrawElement(dc, details, r);
  const gui::TRect bounds = r;
  ThemedContentRect(themes, dc, details, r, bounds);
  const gui::TPoint offset = pressed && FFlat ? gui::TPoint{1, 0} : gui::TPoint{0, 0};
  const TJvSpeedButtonState glyphState = FState == sbsDisabled || !FGrayedInactive ? FState : drawState;
  PaintGlyphAndCaption(canvas, r, offset, glyphState, FMarkDropDown && FDropDownMenu);
}

// ------------------------------------------------------------ TJvSpeedButton

void TJvSpeedButton::ActionChange(rtl::TObject* Sender, bool CheckDefaults) {
  inherited::ActionChange(Sender, CheckDefaults);
  auto* action = dynamic_cast<gui::TCustomAction*>(Sender);
  if (!action) return;
  if (CheckDefaults || GroupIndex() == 0) SetGroupIndex(action->GroupIndex());
  gui::TCustomImageList* images = action->ActionList() ? action->ActionList()->Images() : nullptr;
  // The action's image only fills a gap: a glyph that is already set stays. An image index of -1,
  // or one past the end of the list, is passed over.
  if (Glyph()->Empty() && images && action->ImageIndex() >= 0 && action->ImageIndex() < images->Count())
    GlyphFromImageList(images, action->ImageIndex());
}

void TJvSpeedButton::GlyphFromImageList(gui::TCustomImageList* Images, Integer Index) {
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->SetSize(Images->Width(), Images->Height());
  // The whole bitmap is filled with fuchsia before the image is drawn, and that colour is then
  // declared transparent, so whatever the image leaves uncovered shows the button beneath. Fuchsia
  // pixels of the image itself vanish too.
  glyph->Canvas()->Brush()->SetStyle(gui::bsSolid);
  glyph->Canvas()->Brush()->SetColor(gui::clFuchsia);
  glyph->Canvas()->FillRect(gui::Rect(0, 0, glyph->Width(), glyph->Height()));
  Images->Draw(glyph->Canvas(), 0, 0, Index, true);
  glyph->SetTransparentColor(gui::clFuchsia);
  SetGlyph(glyph.get());
}

// The hot-track glyph, while hot and when there is one, takes the main
// glyph's settings and draws; otherwise the main glyph draws.
void TJvSpeedButton::PaintGlyphAndCaption(gui::TCanvas* Canvas, gui::TRect Rect, gui::TPoint Offset,
                                          TJvSpeedButtonState GlyphState, bool ShowArrow) {
  TJvxButtonGlyph* glyph = FGlyph;
  if ((MouseOver() || DraggingPress()) && HotTrack() && !FHotTrackGlyph->GlyphBitmap()->Empty()) {
    // The setters below can raise the change event, and GlyphChanged would then ask for a repaint
    // in the middle of painting. The event is taken off for the time being and put back even if a
    // setter throws.
    const rtl::TNotifyEvent change = FHotTrackGlyph->OnChange();
    FHotTrackGlyph->SetOnChange(nullptr);
    rtl::TFinally restored([&] { FHotTrackGlyph->SetOnChange(change); });
    FHotTrackGlyph->SetAlignment(FGlyph->Alignment());
    FHotTrackGlyph->SetGrayNewStyle(FGlyph->GrayNewStyle());
    FHotTrackGlyph->SetNumGlyphs(FGlyph->NumGlyphs());
    FHotTrackGlyph->SetWordWrap(FGlyph->WordWrap());
    glyph = FHotTrackGlyph;
  }
  // Indexed by the alignment's ordinal, which runs left, right, centre, so the order of the
  // entries must not change.
  static constexpr win::UINT kAlignFlags[] = {win::DT_LEFT, win::DT_RIGHT, win::DT_CENTER};
  const win::UINT flags = win::UINT(DrawTextBiDiModeFlags(Integer(kAlignFlags[FGlyph->Alignment()])));
  glyph->DrawGlyphAndCaption(Canvas, Rect, Offset, Caption(), uint8_t(Layout()), Margin(), Spacing(), ShowArrow,
                             uint8_t(GlyphState), flags);
}

const rtl::TTypeInfo* TypeInfoOf(TJvTrackFontOption) {
  // Each name stands at the ordinal of its enumerator, so a change to the enum has to be made here
  // at the same place. The table is static, which keeps the returned pointer valid after the call.
  static constexpr const char* kNames[] = {"hoFollowFont",    "hoPreserveCharSet", "hoPreserveColor", "hoPreserveHeight",
                                           "hoPreserveName",  "hoPreservePitch",   "hoPreserveStyle"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvTrackFontOption", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TJvTrackFontOptions) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TJvTrackFontOption>("TJvTrackFontOptions");
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TJvDropDownMenuPos) {
  static constexpr const char* kNames[] = {"dmpBottom", "dmpRight"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvDropDownMenuPos", kNames);
  return &kInfo;
}

namespace {
using H = TJvHotTrackOptions;
// The value after each name is the declared default. It must agree with what a new object starts
// with, or a stored form and a fresh object would differ.
constexpr rtl::TPropInfo kHotTrackProps[] = {
    rtl::Prop<&H::Enabled, &H::SetEnabled>("Enabled", false),
    rtl::Prop<&H::Color, &H::SetColor>("Color", 0x00D2BDB6).WithType(&gui::TColorType),
    rtl::Prop<&H::FrameVisible, &H::SetFrameVisible>("FrameVisible", false),
    rtl::Prop<&H::FrameColor, &H::SetFrameColor>("FrameColor", 0x006A240A).WithType(&gui::TColorType),
};

using B = TJvSpeedButton;
// Here too the defaults mirror a new button: Construct sets the colour to clBtnFace, ShowHint to
// true and ParentShowHint to false, as listed. Where StoredIf is given, the named method decides
// whether the property is stored, as IsNumGlyphsStored does for NumGlyphs.
constexpr rtl::TPropInfo kSpeedButtonProps[] = {
    rtl::Prop<&B::Action, &B::SetAction>("Action"),
    rtl::Prop<&B::Align, &B::SetAlign>("Align", gui::alNone),
    rtl::Prop<&B::Alignment, &B::SetAlignment>("Alignment", gui::taCenter),
    rtl::Prop<&B::AllowAllUp, &B::SetAllowAllUp>("AllowAllUp", false),
    rtl::Prop<&B::AllowTimer, &B::SetAllowTimer>("AllowTimer", false),
    rtl::Prop<&B::Anchors, &B::SetAnchors>("Anchors").StoredIf<&B::IsAnchorsStored>(),
    rtl::Prop<&B::BiDiMode, &B::SetBiDiMode>("BiDiMode").StoredIf<&B::IsBiDiModeStored>(),
    rtl::Prop<&B::Caption, &B::SetCaption>("Caption"),
    rtl::Prop<&B::Color, &B::SetColor>("Color", gui::clBtnFace).WithType(&gui::TColorType),
    rtl::Prop<&B::Constraints, &B::SetConstraints>("Constraints"),
    rtl::Prop<&B::DoubleBuffered, &B::SetDoubleBuffered>("DoubleBuffered", true),
    rtl::Prop<&B::Down, &B::SetDown>("Down", false),
    rtl::Prop<&B::DragCursor, &B::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&B::DragKind, &B::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&B::DragMode, &B::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&B::DropDownMenu, &B::SetDropDownMenu>("DropDownMenu"),
    rtl::Prop<&B::Enabled, &B::SetEnabled>("Enabled", true).StoredIf<&B::IsEnabledStored>(),
    rtl::Prop<&B::Flat, &B::SetFlat>("Flat", false),
    rtl::Prop<&B::Font, &B::SetFont>("Font").StoredIf<&B::IsFontStored>(),
    rtl::Prop<&B::Glyph, &B::SetGlyph>("Glyph"),
    rtl::Prop<&B::GrayedInactive, &B::SetGrayedInactive>("GrayedInactive", true),
    rtl::Prop<&B::GrayNewStyle, &B::SetGrayNewStyle>("GrayNewStyle", true),
    rtl::Prop<&B::GroupIndex, &B::SetGroupIndex>("GroupIndex", 0),
    rtl::Prop<&B::HintColor, &B::SetHintColor>("HintColor", gui::clDefault).WithType(&gui::TColorType),
    rtl::Prop<&B::HotTrack, &B::SetHotTrack>("HotTrack", false),
    rtl::Prop<&B::HotTrackFont, &B::SetHotTrackFont>("HotTrackFont"),
    rtl::Prop<&B::HotTrackFontOptions, &B::SetHotTrackFontOptions>("HotTrackFontOptions",
                                                                    TJvTrackFontOptions{hoFollowFont, hoPreserveColor,
                                                                                        hoPreserveStyle}),
    rtl::Prop<&B::HotTrackOptions, &B::SetHotTrackOptions>("HotTrackOptions"),
    rtl::Prop<&B::HotTrackGlyph, &B::SetHotTrackGlyph>("HotTrackGlyph"),
    rtl::Prop<&B::InitPause, &B::SetInitPause>("InitPause", 500),
    rtl::Prop<&B::Layout, &B::SetLayout>("Layout", gui::blGlyphTop),
    rtl::Prop<&B::Margin, &B::SetMargin>("Margin", -1),
    rtl::Prop<&B::MarkDropDown, &B::SetMarkDropDown>("MarkDropDown", true),
    rtl::Prop<&B::MenuPosition, &B::SetMenuPosition>("MenuPosition", dmpBottom),
    rtl::Prop<&B::ModalResult, &B::SetModalResult>("ModalResult", 0),
    rtl::Prop<&B::NumGlyphs, &B::SetNumGlyphs>("NumGlyphs").StoredIf<&B::IsNumGlyphsStored>(),
    rtl::Prop<&B::ParentBiDiMode, &B::SetParentBiDiMode>("ParentBiDiMode", true),
    rtl::Prop<&B::ParentFont, &B::SetParentFont>("ParentFont", true),
    rtl::Prop<&B::ParentShowHint, &B::SetParentShowHint>("ParentShowHint", false),
    rtl::Prop<&B::RepeatInterval, &B::SetRepeatInterval>("RepeatInterval", 100),
    rtl::Prop<&B::ShowHint, &B::SetShowHint>("ShowHint", true).StoredIf<&B::IsShowHintStored>(),
    rtl::Prop<&B::Spacing, &B::SetSpacing>("Spacing", 1),
    rtl::Prop<&B::Style, &B::SetStyle>("Style", gui::bsAutoDetect),
    rtl::Prop<&B::Transparent, &B::SetTransparent>("Transparent", false),
    rtl::Prop<&B::Visible, &B::SetVisible>("Visible", true).StoredIf<&B::IsVisibleStored>(),
    rtl::Prop<&B::WordWrap, &B::SetWordWrap>("WordWrap", false),
    rtl::Prop<&B::OnClick, &B::SetOnClick>("OnClick").StoredIf<&B::IsOnClickStored>(),
    rtl::Prop<&B::OnDblClick, &B::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&B::OnDragDrop, &B::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&B::OnDragOver, &B::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&B::OnEndDock, &B::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&B::OnEndDrag, &B::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&B::OnMouseDown, &B::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&B::OnMouseEnter, &B::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&B::OnMouseLeave, &B::SetOnMouseLeave>("OnMouseLeave"),
    rtl::Prop<&B::OnMouseMove, &B::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&B::OnMouseUp, &B::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&B::OnParentColorChange, &B::SetOnParentColorChange>("OnParentColorChange"),
    rtl::Prop<&B::OnStartDock, &B::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&B::OnStartDrag, &B::SetOnStartDrag>("OnStartDrag"),
};
}  // namespace

// Both classes get their property tables, but only the button is registered by class; its options
// object is made by the button itself in Construct.
void InitializeJvSpeedButton() {
  rtl::RegisterProperties(TJvHotTrackOptions::StaticClass(), kHotTrackProps);
  rtl::RegisterProperties(TJvSpeedButton::StaticClass(), kSpeedButtonProps);
  rtl::RegisterClass(&TJvSpeedButton::StaticClass());
}

// Should run after the last button has painted, since a later call to DownPatternBrush would make
// a new bitmap that nothing here frees.
void FinalizeJvSpeedButton() {
  rtl::UnRegisterClass(&TJvSpeedButton::StaticClass());
  rtl::FreeAndNil(gDownPattern.Bitmap);
}

}  // namespace controls
