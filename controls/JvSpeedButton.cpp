#include "controls/JvSpeedButton.h"

#include <algorithm>

#include "controls/JvButtonGlyph.h"
#include "controls/JvSupportUtils.h"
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

RTL_IMPLEMENT_CLASS(controls::TJvHotTrackOptions)
RTL_IMPLEMENT_CLASS(controls::TJvSpeedButton)
RTL_IMPLEMENT_CLASS(controls::TJvSpeedButtonActionLink)

namespace controls {

// ------------------------------------------------------------ hot-track options

template <class T>
void TJvHotTrackOptions::Change(T& Field, T Value, const char* Name) {
  if (Field == Value) return;
  DoChanging();
  DoPropertyChanging(Name);
  Field = Value;
  DoPropertyChanged(Name);
  DoChanged();
}

void TJvHotTrackOptions::SetEnabled(bool Value) { Change(FEnabled, Value, "Enabled"); }
void TJvHotTrackOptions::SetColor(gui::TColor Value) { Change(FColor, Value, "Color"); }
void TJvHotTrackOptions::SetFrameVisible(bool Value) { Change(FFrameVisible, Value, "FrameVisible"); }
void TJvHotTrackOptions::SetFrameColor(gui::TColor Value) { Change(FFrameColor, Value, "FrameColor"); }

void TJvHotTrackOptions::Assign(rtl::TPersistent* Source) {
  auto* other = dynamic_cast<TJvHotTrackOptions*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  rtl::TFinally updated([this] { EndUpdate(); });
  SetEnabled(other->Enabled());
  SetColor(other->Color());
  SetFrameVisible(other->FrameVisible());
  SetFrameColor(other->FrameColor());
}

// ------------------------------------------------------------ frame

namespace {

gui::TColor Shift(gui::TColor Color, Integer Delta) {
  const win::COLORREF c = gui::ColorToRGB(Color);
  auto ch = [Delta](win::COLORREF v) { return win::COLORREF(std::clamp<Integer>(Integer(v) + Delta, 0, 255)); };
  return gui::TColor(ch(c & 0xFF) | ch((c >> 8) & 0xFF) << 8 | ch((c >> 16) & 0xFF) << 16);
}

// One 3-D step: top and left in TopLeft, bottom and right in BottomRight.
void Frame3D(gui::TCanvas* Canvas, gui::TRect& R, gui::TColor TopLeft, gui::TColor BottomRight) {
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetColor(TopLeft);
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

// ------------------------------------------------------------ the button

void TJvSpeedButton::Construct() {
  inherited::Construct();
  SetBounds(0, 0, 25, 25);
  SetControlStyle(gui::TControlStyle{gui::csCaptureMouse, gui::csOpaque, gui::csDoubleClicks, gui::csReplicatable});
  FGlyph = rtl::Create<gui::TBitmap>();
  FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TJvSpeedButton::TextChangedThunk));
  FHotTrackGlyph = rtl::Create<gui::TBitmap>();
  FHotTrackFont = rtl::Create<gui::TFont>();
  FHotTrackOptions = rtl::Create<TJvHotTrackOptions>(this);
  SetParentColor(false);
  SetColor(gui::clBtnFace);
  SetShowHint(true);
  SetParentShowHint(false);
  FollowFont();
}

void TJvSpeedButton::Destruct() {
  rtl::FreeAndNil(FHotTrackOptions);
  rtl::FreeAndNil(FGlyph);
  rtl::FreeAndNil(FHotTrackGlyph);
  rtl::FreeAndNil(FRepeatTimer);
  rtl::FreeAndNil(FHotTrackFont);
  inherited::Destruct();
}

void TJvSpeedButton::TextChangedThunk(rtl::TObject*) { Invalidate(); }

void TJvSpeedButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

void TJvSpeedButton::SetDropDownMenu(gui::TPopupMenu* Value) {
  if (Value == FDropDownMenu) return;
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = Value;
  if (FDropDownMenu) FDropDownMenu->FreeNotification(this);
  if (FMarkDropDown) Invalidate();
}

gui::TPoint TJvSpeedButton::DropDownMenuOrigin() {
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

bool TJvSpeedButton::PopupDropDownMenu(gui::TPoint Origin, bool Manual) {
  if (ComponentState().Contains(rtl::csDesigning) || !FDropDownMenu) return false;
  if (!Manual && !FDropDownMenu->AutoPopup()) return false;
  if (gui::TCustomForm* form = gui::GetParentForm(this)) form->SendCancelMode(nullptr);
  FDropDownMenu->SetPopupComponent(this);
  const gui::TPoint at = ClientToScreen(Origin);
  FDropDownMenu->Popup(at.x, at.y);
  return true;
}

void TJvSpeedButton::ActionChange(rtl::TObject* Sender, bool CheckDefaults) {
  inherited::ActionChange(Sender, CheckDefaults);
  auto* action = dynamic_cast<gui::TCustomAction*>(Sender);
  if (!action) return;
  if (CheckDefaults || FGroupIndex == 0) SetGroupIndex(action->GroupIndex());
  gui::TCustomImageList* images = action->ActionList() ? action->ActionList()->Images() : nullptr;
  if (FGlyph->Empty() && images && action->ImageIndex() >= 0 && action->ImageIndex() < images->Count())
    GlyphFromImageList(images, action->ImageIndex());
}

void TJvSpeedButton::GlyphFromImageList(gui::TCustomImageList* Images, Integer Index) {
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->SetSize(Images->Width(), Images->Height());
  glyph->Canvas()->Brush()->SetStyle(gui::bsSolid);
  glyph->Canvas()->Brush()->SetColor(gui::clFuchsia);
  glyph->Canvas()->FillRect(gui::Rect(0, 0, glyph->Width(), glyph->Height()));
  Images->Draw(glyph->Canvas(), 0, 0, Index, true);
  glyph->SetTransparentColor(gui::clFuchsia);
  SetGlyph(glyph.get());
}

// ------------------------------------------------------------ action link

TJvSpeedButton* TJvSpeedButtonActionLink::Button() const { return dynamic_cast<TJvSpeedButton*>(FClient); }

bool TJvSpeedButtonActionLink::IsCheckedLinked() {
  TJvSpeedButton* button = Button();
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  return inherited::IsCheckedLinked() && button && action && button->GroupIndex() != 0 && button->AllowAllUp() &&
         action->Checked() == button->Down();
}

bool TJvSpeedButtonActionLink::IsGroupIndexLinked() {
  TJvSpeedButton* button = Button();
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  return button && action && button->GroupIndex() == action->GroupIndex();
}

void TJvSpeedButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) Button()->SetDown(Value);
}

void TJvSpeedButtonActionLink::SetGroupIndex(Integer Value) {
  if (IsGroupIndexLinked()) Button()->SetGroupIndex(Value);
}

void TJvSpeedButton::SetGlyph(gui::TBitmap* Value) {
  FGlyph->Assign(Value);
  Invalidate();
}

void TJvSpeedButton::SetHotTrackGlyph(gui::TBitmap* Value) {
  FHotTrackGlyph->Assign(Value);
  Invalidate();
}

void TJvSpeedButton::SetHotTrackFont(gui::TFont* Value) {
  if (Value && Value != FHotTrackFont) FHotTrackFont->Assign(Value);
}

void TJvSpeedButton::SetHotTrackOptions(TJvHotTrackOptions* Value) {
  if (Value && Value != FHotTrackOptions) FHotTrackOptions->Assign(Value);
}

void TJvSpeedButton::SetHotTrackFontOptions(TJvTrackFontOptions Value) {
  if (Value == FHotTrackFontOptions) return;
  FHotTrackFontOptions = Value;
  FollowFont();
}

// The hot-track font takes what Font has and the options do not keep.
void TJvSpeedButton::FollowFont() {
  if (!FHotTrackFontOptions.Contains(hoFollowFont)) return;
  const gui::TColor color = FHotTrackFont->Color();
  const gui::TFontStyles style = FHotTrackFont->Style();
  FHotTrackFont->Assign(Font());
  if (FHotTrackFontOptions.Contains(hoPreserveColor)) FHotTrackFont->SetColor(color);
  if (FHotTrackFontOptions.Contains(hoPreserveStyle)) FHotTrackFont->SetStyle(style);
}

void TJvSpeedButton::SetMargin(Integer Value) {
  if (Value < -1) return;
  Store(FMargin, Value);
}

void TJvSpeedButton::SetNumGlyphs(Integer Value) {
  if (Value <= 0) return;
  Store(FNumGlyphs, std::min(Value, 5));
}

void TJvSpeedButton::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  FAllowAllUp = Value;
  NotifyGroup();
}

void TJvSpeedButton::SetGroupIndex(Integer Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  NotifyGroup();
}

void TJvSpeedButton::SetAllowTimer(bool Value) {
  FAllowTimer = Value;
  if (!Value) rtl::FreeAndNil(FRepeatTimer);
}

void TJvSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown || (FDown && !FAllowAllUp)) return;
  FDown = Value;
  if (Value) {
    if (FState == sbsUp) Invalidate();
    FState = sbsExclusive;
  } else {
    FState = sbsUp;
  }
  Invalidate();
  if (Value) NotifyGroup();
}

void TJvSpeedButton::NotifyGroup() {
  if (FGroupIndex == 0 || !Parent()) return;
  rtl::TMessage msg{CM_JVBUTTONPRESSED, win::WPARAM(FGroupIndex), win::LPARAM(this), 0};
  Parent()->Broadcast(msg);
}

void TJvSpeedButton::Dispatch(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case CM_JVBUTTONPRESSED: {
      // The button of the group that went down; anything else is no news.
      auto* sender = dynamic_cast<TJvSpeedButton*>(reinterpret_cast<rtl::TObject*>(Message.LParam));
      if (!sender || Message.WParam != win::WPARAM(FGroupIndex) || !Parent() || !Parent()->HandleAllocated() ||
          sender == this)
        return;
      if (sender->Down() && FDown) {
        FDown = false;
        FState = sbsUp;
        Invalidate();
      }
      FAllowAllUp = sender->AllowAllUp();
      return;
    }
    case win::WM_LBUTTONDBLCLK:
      if (FMenuTracking) return;
      inherited::Dispatch(Message);
      if (FDown) DblClick();
      return;
    default:
      inherited::Dispatch(Message);
  }
}

void TJvSpeedButton::Loaded() {
  inherited::Loaded();
  Invalidate();
}

void TJvSpeedButton::Click() {
  if (gui::TCustomForm* form = gui::GetParentForm(this)) form->SetModalResult(FModalResult);
  inherited::Click();
}

bool TJvSpeedButton::AcceptsDialogChar(rtl::Word Key, gui::TShiftState Shift) {
  if (gui::IsAccel(Key, Caption()) && Enabled() && Shift.Contains(gui::ssAlt)) {
    Click();
    return true;
  }
  inherited::AcceptsDialogChar(Key, Shift);
  return false;
}

void TJvSpeedButton::EnabledChanged() {
  inherited::EnabledChanged();
  Invalidate();
}

void TJvSpeedButton::FontChanged() {
  inherited::FontChanged();
  FollowFont();
  Invalidate();
}

void TJvSpeedButton::TextChanged() {
  inherited::TextChanged();
  Invalidate();
}

bool TJvSpeedButton::NeedsHotRepaint() {
  return FHotTrack || (FFlat && Enabled() && DragMode() != gui::dmAutomatic && !gui::GetCaptureControl());
}

void TJvSpeedButton::MouseEnter(gui::TControl* Control) {
  if (ComponentState().Contains(rtl::csDesigning) || MouseOver() || !Enabled()) return;
  const bool repaint = NeedsHotRepaint();
  inherited::MouseEnter(Control);
  if (repaint) Invalidate();
}

void TJvSpeedButton::MouseLeave(gui::TControl* Control) {
  if (!MouseOver() || !Enabled()) return;
  const bool repaint = FHotTrack || FFlat;
  inherited::MouseLeave(Control);
  if (repaint) Invalidate();
}

void TJvSpeedButton::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  if (FMenuTracking) return;
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != gui::mbLeft || !Enabled()) return;
  if (!FDown) {
    FState = sbsDown;
    Invalidate();
  }
  FDragging = true;
  {
    FMenuTracking = true;
    rtl::TFinally tracked([this] { FMenuTracking = false; });
    // The press ends when the menu closes; menu tracking still set, it
    // clicks nothing.
    if (PopupDropDownMenu(DropDownMenuOrigin(), false)) FinishPress(Button, X, Y);
    DropPressOnButton();
  }
  if (FAllowTimer) {
    if (!FRepeatTimer) FRepeatTimer = rtl::Create<gui::TTimer>(nullptr);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(FInitPause);
    FRepeatTimer->SetOnTimer(rtl::TNotifyEvent(this, &TJvSpeedButton::RepeatTimerTick));
    FRepeatTimer->SetEnabled(true);
  }
}

void TJvSpeedButton::DropPressOnButton() {
  win::MSG next;
  if (!win::PeekMessageA(&next, nullptr, 0, 0, win::PM_NOREMOVE)) return;
  if (next.message != win::WM_LBUTTONDOWN && next.message != win::WM_LBUTTONDBLCLK) return;
  const gui::TPoint p = ScreenToClient({next.pt.x, next.pt.y});
  if (Inside(p.x, p.y)) RemovePendingMessage(next.hwnd, next.message);
}

void TJvSpeedButton::RepeatTimerTick(rtl::TObject*) {
  FRepeatTimer->SetInterval(FRepeatInterval);
  if (FState == sbsDown && MouseCapture()) {
    try {
      Click();
    } catch (...) {
      FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

void TJvSpeedButton::MouseMove(gui::TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  const TJvSpeedButtonState state = FDown ? sbsExclusive : Inside(X, Y) ? sbsDown : sbsUp;
  if (state != FState) {
    FState = state;
    Invalidate();
  }
}

void TJvSpeedButton::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  FinishPress(Button, X, Y);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TJvSpeedButton::FinishPress(gui::TMouseButton Button, Integer X, Integer Y) {
  if (!FDragging || Button != gui::mbLeft) return;
  FDragging = false;
  const bool inside = Inside(X, Y);
  if (FGroupIndex == 0) {
    FState = sbsUp;
    Invalidate();
  } else if (inside) {
    SetDown(!FDown);
    if (FDown) Invalidate();
  } else if (FDown) {
    FState = sbsExclusive;
    Invalidate();
  }
  if (inside && !FMenuTracking) Click();
}

void TJvSpeedButton::Paint() {
  if (!Enabled()) {
    FState = sbsDisabled;
    FDragging = false;
  } else if (FState == sbsDisabled) {
    FState = FDown && FGroupIndex != 0 ? sbsExclusive : sbsUp;
  }
  const bool designing = ComponentState().Contains(rtl::csDesigning);
  const TJvSpeedButtonState drawState = FFlat && !MouseOver() && !designing ? sbsInactive : FState;
  gui::TCanvas* canvas = Canvas();
  gui::TRect r{0, 0, Width(), Height()};
  // Transparent: what the parent painted beneath stays.
  if (!FTransparent) {
    canvas->Brush()->SetStyle(gui::bsSolid);
    canvas->Brush()->SetColor(FFlat && Parent() ? Parent()->Color() : Color());
    canvas->FillRect(r);
  }
  const bool pressed = FState == sbsDown || FState == sbsExclusive;
  if (!(drawState == sbsInactive && FState != sbsExclusive)) r = DrawSpeedButtonFrame(canvas, r, pressed, FFlat, FStyle, Color());
  else if (FFlat) r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (FState == sbsExclusive && !FTransparent && (!FFlat || drawState == sbsInactive)) {
    // The latched face: every other pixel in the highlight colour.
    const gui::TRect fill{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    for (Integer y = fill.top; y < fill.bottom; ++y)
      for (Integer x = fill.left; x < fill.right; ++x)
        canvas->SetPixels(x, y, (x + y) % 2 == 0 ? gui::clBtnHighlight : Color());
  }
  const gui::TPoint offset = pressed ? gui::TPoint{1, 1} : gui::TPoint{0, 0};
  const TJvSpeedButtonState glyphState = FState == sbsDisabled || !FGrayedInactive ? FState : drawState;
  canvas->Font()->Assign(Font());
  if (FHotTrack && (MouseOver() || FDragging || (FHotTrackOptions->Enabled() && FDown))) {
    canvas->Font()->Assign(FHotTrackFont);
    if (FHotTrackOptions->Enabled()) {
      if (FHotTrackOptions->FrameVisible()) {
        canvas->Brush()->SetStyle(gui::bsClear);
        canvas->Pen()->SetColor(FHotTrackOptions->FrameColor());
        canvas->Rectangle(gui::Rect(0, 0, Width(), Height()));
      } else {
        canvas->Brush()->SetStyle(gui::bsSolid);
        canvas->Brush()->SetColor(FDown ? gui::clWindow : FHotTrackOptions->Color());
        canvas->FillRect(gui::Rect(1, FFlat ? 1 : 2, Width() - 1, Height() - (FFlat ? 1 : 2)));
      }
    }
  }
  PaintGlyphAndCaption(canvas, r, offset, glyphState, FMarkDropDown && FDropDownMenu);
}

// Glyph and caption laid out inside Rect: centred, or Margin from the edge
// on the layout's side, Spacing apart; the glyph cell of the state when
// the strip has one, keyed on its bottom-left pixel. The drop arrow takes
// room beside the glyph, or beside the caption when the glyph is on the
// left or there is none.
void TJvSpeedButton::PaintGlyphAndCaption(gui::TCanvas* Canvas, gui::TRect Rect, gui::TPoint Offset,
                                          TJvSpeedButtonState GlyphState, bool ShowArrow) {
  gui::TBitmap* glyph = FHotTrack && (MouseOver() || FDragging) && !FHotTrackGlyph->Empty() ? FHotTrackGlyph : FGlyph;
  const Integer cells = std::max(1, FNumGlyphs);
  const Integer gw = glyph->Empty() ? 0 : glyph->Width() / cells;
  const Integer gh = glyph->Empty() ? 0 : glyph->Height();
  const std::string caption = Caption();
  const win::SIZE text = caption.empty() ? win::SIZE{0, 0} : Canvas->TextExtent(caption);
  const bool arrowByGlyph = ShowArrow && gw > 0 && gh > 0 && FLayout != gui::blGlyphLeft;
  const Integer lw = gw + (arrowByGlyph ? 6 : 0);                               // the glyph's room
  const Integer tw = text.cx + (ShowArrow && !arrowByGlyph ? 9 : 0);             // the caption's room
  // Margin and spacing beyond any window are taken at a window's range.
  const Integer spacing = caption.empty() || gw == 0 ? 0 : win::ClampWindowPosition(FSpacing);
  const Integer w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  const bool vertical = FLayout == gui::blGlyphTop || FLayout == gui::blGlyphBottom;
  const Integer total = vertical ? gh + spacing + text.cy : lw + spacing + tw;
  const Integer extent = vertical ? h : w;
  const Integer margin = FMargin == -1 ? extent / 2 - total / 2 : win::ClampWindowPosition(FMargin);
  gui::TPoint g{}, t{};
  if (vertical) {
    g.x = Rect.left + (w - lw) / 2;
    t.x = Rect.left + (w - tw) / 2;
    if (FLayout == gui::blGlyphTop) {
      g.y = Rect.top + margin;
      t.y = g.y + gh + spacing;
    } else {
      g.y = Rect.bottom - margin - gh;
      t.y = g.y - spacing - text.cy;
    }
  } else {
    g.y = Rect.top + (h - gh) / 2;
    t.y = Rect.top + (h - text.cy) / 2;
    if (FLayout == gui::blGlyphLeft) {
      g.x = Rect.left + margin;
      t.x = g.x + lw + spacing;
    } else {
      g.x = Rect.right - margin - lw;
      t.x = g.x - spacing - tw;
    }
  }
  g = {g.x + Offset.x, g.y + Offset.y};
  t = {t.x + Offset.x, t.y + Offset.y};
  if (gw > 0) {
    Integer cell = 0;
    if (GlyphState < cells && GlyphState != sbsDown) cell = GlyphState;
    else if (GlyphState == sbsDown && cells >= 3) cell = 2;
    const gui::TColor key = glyph->Canvas()->Pixels(0, gh - 1);
    win::TransparentBlt(Canvas->Handle(), g.x, g.y, gw, gh, glyph->Canvas()->Handle(), cell * gw, 0, gw, gh,
                        gui::ColorToRGB(key));
    FLastGlyphOrigin = g;
  }
  if (!caption.empty()) {
    Canvas->Brush()->SetStyle(gui::bsClear);
    if (GlyphState == sbsDisabled) Canvas->Font()->SetColor(gui::clGrayText);
    Canvas->TextOut(t.x, t.y, caption);
  }
  if (!ShowArrow) return;
  const uint8_t arrowState = GlyphState == sbsDisabled ? kGlyphDisabled : 0;
  if (arrowByGlyph)
    TJvxButtonGlyph::DrawDropArrow(Canvas, g.x + gw + 1, g.y + gh / 2, arrowState);
  else if (!caption.empty())
    TJvxButtonGlyph::DrawDropArrow(Canvas, t.x + text.cx + 3, t.y + text.cy / 2, arrowState);
  else
    TJvxButtonGlyph::DrawDropArrow(Canvas, (Rect.left + Rect.right - 7) / 2 + Offset.x, t.y + text.cy / 2,
                                   arrowState);
}

const rtl::TTypeInfo* TypeInfoOf(TJvTrackFontOption) {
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
constexpr rtl::TPropInfo kHotTrackProps[] = {
    rtl::Prop<&H::Enabled, &H::SetEnabled>("Enabled", false),
    rtl::Prop<&H::Color, &H::SetColor>("Color", 0x00D2BDB6).WithType(&gui::TColorType),
    rtl::Prop<&H::FrameVisible, &H::SetFrameVisible>("FrameVisible", false),
    rtl::Prop<&H::FrameColor, &H::SetFrameColor>("FrameColor", 0x006A240A).WithType(&gui::TColorType),
};

using B = TJvSpeedButton;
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
    rtl::Prop<&B::NumGlyphs, &B::SetNumGlyphs>("NumGlyphs", 1),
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

void InitializeJvSpeedButton() {
  rtl::RegisterProperties(TJvHotTrackOptions::StaticClass(), kHotTrackProps);
  rtl::RegisterProperties(TJvSpeedButton::StaticClass(), kSpeedButtonProps);
  rtl::RegisterClass(&TJvSpeedButton::StaticClass());
}

void FinalizeJvSpeedButton() { rtl::UnRegisterClass(&TJvSpeedButton::StaticClass()); }

}  // namespace controls
