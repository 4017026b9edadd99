/*
 * Paints an editor's buttons from its view info and maintains the list of button view infos that
 * the painting reads. DrawButtons walks the list by index; DrawButton clips the button, offers it
 * to OnCustomDrawButton and, if that declines, goes through DrawButtonFrame to PaintButtonBorder.
 * Handlers run in the middle of painting and may free the view info, so the code after such a call
 * checks an object watch first or touches no member.
 */
#include "editors/cxEdit.h"

#include "editors/cxEditUtils.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxEditButtonViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditViewInfo)

const rtl::TTypeInfo* TypeInfoOf(TcxEditBorderStyle) {
  // The names stand in ordinal order: ebs3D is 4 and takes the fifth entry.
  static constexpr const char* kNames[] = {"ebsNone", "ebsSingle",    "ebsThick",   "ebsFlat",
                                           "ebs3D",   "ebsUltraFlat", "ebsOffice11"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditBorderStyle", kNames);
  return &kInfo;
}

void TcxEditButtonViewInfo::Assign(rtl::TPersistent* Source) {
  // The cast gives null for a null Source as well as for another class, and both go to the
  // inherited method. Caption, kind, glyph, index and width keep the target's values.
  auto* source = dynamic_cast<TcxEditButtonViewInfo*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  Bounds = source->Bounds;
  Data.BackgroundColor = source->Data.BackgroundColor;
  Data.State = source->Data.State;
  Data.Style = source->Data.Style;
  Data.ThemeState = source->Data.ThemeState;
}

// ---------------------------------------------------------------- view info

void TcxCustomEditViewInfo::Destruct() {
  // The vector holds raw pointers, so its own destruction would not free the button view infos.
  SetButtonCount(0);
  inherited::Destruct();
}

void TcxCustomEditViewInfo::SetButtonCount(rtl::Integer Count) {
  Count = std::max(Count, 0);
  while (ButtonCount() > Count) {
    // Freeing from the end leaves each remaining button's Index equal to its position.
    ButtonsInfo.back()->Free();
    ButtonsInfo.pop_back();
  }
  while (ButtonCount() < Count) {
    ButtonsInfo.push_back(CreateButtonViewInfo());
    // The new button is already counted here: growing from 2 to 4 gives the indexes 2 and 3.
    ButtonsInfo.back()->Index = ButtonCount() - 1;
  }
}

void TcxCustomEditViewInfo::DrawBackground(TcxCanvas* ACanvas) { DrawEditFrame(ACanvas, this, true, 0); }

bool TcxCustomEditViewInfo::DoCustomDraw(TcxCanvas* ACanvas) {
  bool handled = false;
  if (IsInplace && OnCustomDraw) OnCustomDraw(this, ACanvas, handled);
  return handled;
}

// The custom-draw handlers may change the buttons (the view info is laid
// out again) or free the view info: each button is looked up afresh, and
// nothing is touched after the view info is gone.
void TcxCustomEditViewInfo::DrawButtons(TcxCanvas* ACanvas) {
  // A handler that causes this view info to be painted again would re-enter here; the nested call
  // draws nothing.
  if (FPaintingButtons) return;
  if (auto* edit = dynamic_cast<TcxCustomEdit*>(Edit); edit && edit->DrawsButtonsItself(ACanvas->Handle())) return;
  const rtl::TObjectWatch self(this);
  FPaintingButtons = true;
  // Runs on exceptions too, and must not write the flag into a freed view info.
  rtl::TFinally done([&] {
    if (self.Alive()) FPaintingButtons = false;
  });
  // Alive comes first because ButtonCount reads a member. The count is read again on each pass, so
  // a list shortened by a handler ends the loop early.
  for (rtl::Integer i = 0; self.Alive() && i < ButtonCount(); ++i) DrawButton(ACanvas, i);
}

// A button sticking out of the border rectangle is clipped to its
// visible part.
void TcxCustomEditViewInfo::DrawButton(TcxCanvas* ACanvas, rtl::Integer AIndex) {
  TcxEditButtonViewInfo* button = ButtonInfo(AIndex);
  if (!button) return;
  // Set before the visibility test, so a button with no visible part still gets the current fill
  // colour.
  button->Data.BackgroundColor = FillColor;
  if (cxRectIsEmpty(button->VisibleBounds)) return;
  const TRect& b = button->Bounds;
  const bool clip = b.left < InnerRect.left || b.top < InnerRect.top || b.right > InnerRect.right ||
                    b.bottom > InnerRect.bottom;
  const win::HDC dc = ACanvas->Handle();
  const int saved = clip ? win::SaveDC(dc) : 0;
  // Covers the early return after the handler too. It uses only locals, so it works when the view
  // info is gone.
  rtl::TFinally restore([&] {
    if (clip) win::RestoreDC(dc, saved);
  });
  if (clip) ACanvas->IntersectWithClip(button->VisibleBounds);
  bool handled = false;
  if (OnCustomDrawButton) {
    const rtl::TObjectWatch self(this);
    OnCustomDrawButton(this, ACanvas, handled, AIndex);
    // A different pointer or null means the handler had the buttons rebuilt, so this one is no
    // longer drawn.
    if (!self.Alive() || ButtonInfo(AIndex) != button) return;
  }
  if (!handled) DrawButtonFrame(ACanvas, AIndex);
}

// A simple button drawn without the theme looks flat while pressed or hot.
void TcxCustomEditViewInfo::DrawButtonFrame(TcxCanvas* ACanvas, rtl::Integer AIndex) {
  TcxEditButtonViewInfo* button = ButtonInfo(AIndex);
  if (!button) return;
  // Changing a copy leaves the stored style as laid out.
  TcxEditButtonStyle style = button->Data.Style;
  if (button->Data.ThemeState == 0 && style == btsSimple &&
      (button->Data.State == ebsPressed || button->Data.State == ebsHot))
    style = btsFlat;
  PaintButtonBorder(ACanvas, AIndex, button->Bounds, style);
}

void TcxCustomEditViewInfo::PaintButtonBorder(TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& ARect,
                                              TcxEditButtonStyle AStyle) {
  DrawEditButtonFrame(ACanvas, this, AIndex, ARect, AStyle);
}

void TcxCustomEditViewInfo::DrawButtonContent(TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& ARect,
                                              const TRect& AContentRect, TColor AGlyphColor, TColor ABkColor) {
  DrawEditButtonContent(ACanvas, this, AIndex, ARect, AContentRect, AGlyphColor, ABkColor);
}

// Office11 buttons with gradient buttons take a vertical gradient over the
// border's height in their state's colours.
void TcxCustomEditViewInfo::DrawButtonBackground(TcxCanvas* ACanvas, rtl::Integer AIndex, TColor AColor,
                                                 const TRect& ARect) {
  bool handled = false;
  if (OnCustomDrawButtonBackground) {
    const rtl::TObjectWatch self(this);
    OnCustomDrawButtonBackground(this, ACanvas, handled, AIndex, ARect);
    if (!self.Alive()) return;
  }
  // The button is looked up after the handler, which may have removed it.
  if (handled || !ButtonInfo(AIndex)) return;
  const TcxEditButtonViewInfoData& data = ButtonInfo(AIndex)->Data;
  if (data.Style != btsOffice11 || !data.Gradient || data.Transparent || data.State == ebsDisabled) {
    FillRectWithColor(ACanvas, ARect, AColor);
    return;
  }
  // The gradient spans InnerRect's height rather than ARect's, so a smaller ARect shows its slice
  // of the same gradient.
  TRect g{ARect.left, InnerRect.top, ARect.right, InnerRect.bottom};
  TColor from = Office11GradientLight, to = Office11GradientDark;
  if (data.State == ebsPressed) {
    from = Office11PressedColor1;
    to = Office11PressedColor2;
  } else if (data.State == ebsHot) {
    from = Office11HotColor1;
    to = Office11HotColor2;
  } else {
    // With InnerRect from 2 to 22, a normal button's gradient runs from 3 to 21, while a hot or
    // pressed one uses the full height.
    g.top += 1;
    g.bottom -= 1;
  }
  // The clip set below would otherwise stay in force for later drawing on this canvas.
  const int saved = win::SaveDC(ACanvas->Handle());
  rtl::TFinally restore([&] { win::RestoreDC(ACanvas->Handle(), saved); });
  ACanvas->IntersectWithClip(ARect);
  FillGradientRect(ACanvas->Handle(), g, from, to, false);
}

}  // namespace editors
