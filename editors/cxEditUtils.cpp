/*
 * Paints the parts of an editor around its text, namely the frame, the fill and the buttons, and
 * supplies the button measuring, painter choice and flag conversion that go with them.
 * DrawEditFrame paints border and background, then has the view info draw the buttons on top.
 * DrawEditButtonFrame paints a button's edges, shrinking its rectangle as it goes, and hands the
 * remainder on as the place for the content; DrawEditButtonContent fills that place and draws the
 * arrow, dots, glyph or caption. Both read ThemeState from the button's Data, which
 * UpdateButtonThemeState sets beforehand: nonzero selects themed painting. Handlers called on the
 * way may free the view info, so it is watched across those calls.
 */
#include "editors/cxEditUtils.h"

#include <algorithm>
#include <cstdint>

#include "editors/cxEditPaintUtils.h"
#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/SystemMetrics.h"

namespace editors {

using rtl::Integer;

namespace {

// The DrawText flag of each text-output field value or flag that has one.
struct TFlagPair {
  // Mask cuts out a whole field and Value is what that field must equal, so a multi-bit value is
  // not mistaken for one it contains: tfJustify is 3, and 3 & 7 is not 2, so it does not become
  // DT_RIGHT.
  TcxTextOutFlags Mask, Value;
  rtl::Cardinal DrawText;
};
constexpr TFlagPair kFlagPairs[] = {
    {0x30, tfCenterVert, win::DT_VCENTER},         {0x07, tfRight, win::DT_RIGHT},
    {tfSingleLine, tfSingleLine, win::DT_SINGLELINE}, {tfWordBreak, tfWordBreak, win::DT_WORDBREAK},
    {tfExpandTabs, tfExpandTabs, win::DT_EXPANDTABS}, {tfCalcRect, tfCalcRect, win::DT_CALCRECT},
};

// Copies the glyph without its transparent colour; the brush fills under
// it unless it is clear.
void BrushCopy(gui::TCanvas* ACanvas, Integer X, Integer Y, gui::TBitmap* AGlyph) {
  const TRect r{X, Y, X + AGlyph->Width(), Y + AGlyph->Height()};
  // With a clear brush the pixels already on the canvas stay and show through the glyph's
  // transparent parts, which is what a caller with its own background relies on.
  if (ACanvas->Brush()->Style() != gui::bsClear) ACanvas->FillRect(r);
  // Dropping the high byte leaves a plain RGB value, the form in which TransparentBlt compares
  // pixels with the key.
  const win::COLORREF key = gui::ColorToRGB(AGlyph->TransparentColor() & 0xFFFFFF);
  win::TransparentBlt(ACanvas->Handle(), X, Y, AGlyph->Width(), AGlyph->Height(), AGlyph->Canvas()->Handle(), 0, 0,
                      AGlyph->Width(), AGlyph->Height(), key);
}

void DrawGlyphEnabled(gui::TCanvas* ACanvas, Integer X, Integer Y, gui::TBitmap* AGlyph, TColor ABkColor,
                      gui::TBitmap* ABackground) {
  // The brush changed here belongs to whichever canvas receives the glyph, the background bitmap's
  // or the target's, and its style is put back on every way out.
  gui::TBrush* brush = ABackground ? ABackground->Canvas()->Brush() : ACanvas->Brush();
  const gui::TBrushStyle style = brush->Style();
  rtl::TFinally restore([&] { brush->SetStyle(style); });
  if (ABackground || ABkColor == gui::clNone)
    brush->SetStyle(gui::bsClear);
  else
    brush->SetColor(ABkColor);
  if (ABackground) {
    // The glyph goes to the bitmap's own corner and the finished bitmap goes to X, Y in one step,
    // so the background and the glyph appear together. The caller's bitmap holds the glyph
    // afterwards.
    BrushCopy(ABackground->Canvas(), 0, 0, AGlyph);
    ACanvas->Draw(X, Y, ABackground);
  } else {
    BrushCopy(ACanvas, X, Y, AGlyph);
  }
}

// Greyed through an image list, as the framework draws disabled images.
void DrawGlyphDisabled(gui::TCanvas* ACanvas, Integer X, Integer Y, gui::TBitmap* AGlyph, TColor ABkColor,
                       gui::TBitmap* ABackground) {
  auto images = rtl::CreateOwned<gui::TImageList>(nullptr);
  images->SetWidth(AGlyph->Width());
  images->SetHeight(AGlyph->Height());
  // The list's image size has to match the glyph before it is added; the mask is made from the
  // transparent colour, so those pixels are left out when image 0 is drawn.
  images->AddMasked(AGlyph, AGlyph->TransparentColor());
  if (!ABackground && ABkColor != gui::clNone) {
    // The colour and the greyed glyph are put together in a temporary bitmap of the glyph's size,
    // so the canvas receives them in a single copy.
    auto bitmap = rtl::CreateOwned<gui::TBitmap>();
    bitmap->SetSize(AGlyph->Width(), AGlyph->Height());
    FillRectWithBrush(bitmap->Canvas()->Handle(), {0, 0, AGlyph->Width(), AGlyph->Height()}, GetSolidBrush(ABkColor));
    images->Draw(bitmap->Canvas(), 0, 0, 0, false);
    ACanvas->Draw(X, Y, bitmap.get());
  } else if (ABackground) {
    images->Draw(ABackground->Canvas(), 0, 0, 0, false);
    ACanvas->Draw(X, Y, ABackground);
  } else {
    images->Draw(ACanvas, X, Y, 0, false);
  }
}

bool IsPressedOrHot(TcxEditButtonState State) { return State == ebsPressed || State == ebsHot; }

// The glyph a button view info was laid out with, while a button of the
// properties still has it: one freed since (its button deleted, or its
// glyph taken away, while the properties held the change back) is not
// drawn.
gui::TBitmap* LiveGlyph(const TcxCustomEditViewInfo* VI, const TcxEditButtonViewInfo* B) {
  if (!B->Glyph || !VI->EditProperties) return B->Glyph;
  TcxEditButtons* buttons = VI->EditProperties->Buttons();
  // Only the pointers are compared. A glyph that was freed is not read here, and the search ends
  // without a match for it.
  for (rtl::Integer i = 0; i < buttons->Count(); ++i)
    if (buttons->Items(i)->HasGlyph() && buttons->Items(i)->Glyph() == B->Glyph) return B->Glyph;
  return nullptr;
}

TdxThemeClass ButtonThemeClass(const TcxEditButtonViewInfoData& Data) {
  return Data.ComboBoxStyle ? tcComboBox : tcButton;
}

// 4 disabled, 1 normal, 3 pressed, 2 hot, for push buttons and the combo
// box's drop-down alike.
Integer ThemeStateOf(TcxEditButtonState State) {
  // Indexed by the state itself, so the order must follow the enumeration: disabled, normal,
  // pressed, hot. No entry is 0, because ThemeState 0 marks a button drawn without a theme.
  static constexpr Integer kStates[] = {4, 1, 3, 2};
  return kStates[State];
}

// The result starts as R, so a theme call that writes nothing leaves the caller with the whole
// rectangle instead of an unset one.
TRect ThemeContentRect(TdxThemeClass AClass, win::HDC DC, Integer AState, const TRect& R) {
  TRect content = R;
  GetThemeBackgroundContentRect(AcquireThemeHandle(AClass), DC, 1, AState, &R, &content);
  return content;
}

// The plain frame: the border by line style, the shadow before it.
void DrawPlainFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* VI, bool AFillBackground, win::HBRUSH ABrush) {
  VI->DrawBorder(ACanvas);
  // An in-place editor paints its whole control rectangle, or just the ring round the inner one
  // when it has a border extent and no fill was asked for. A standalone editor fills the inner
  // rectangle, and only on request. A transparent one gets its border alone.
  if (VI->IsInplace && !VI->Transparent) {
    if (AFillBackground)
      FillRectWithBrush(ACanvas->Handle(), VI->ControlRect, ABrush);
    else if (VI->HasInplaceBorderExtent)
      FillRectExceptInner(ACanvas, VI->ControlRect, VI->InnerRect, ABrush);
  } else if (!VI->IsInplace && AFillBackground && !VI->Transparent) {
    FillRectWithBrush(ACanvas->Handle(), VI->InnerRect, ABrush);
  }
}

void DrawThemedFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* VI, bool AFillBackground, Integer ANativeFrameKind,
                     win::HBRUSH ABrush) {
  if (VI->IsInplace || VI->LineStyle == cbsNone) {
    if (!VI->Transparent) FillRectWithBrush(ACanvas->Handle(), VI->ControlRect, ABrush);
    return;
  }
  const TRect whole = VI->ControlRect;
  TRect r;
  // r is the part the theme must not paint over, and also the part filled afterwards. For kind 1,
  // a control {0, 0, 100, 20} whose client area ends at 82 gives {3, 3, 81, 17}: three pixels in,
  // with the right side taken from the client area.
  switch (ANativeFrameKind) {
    case 0: r = ThemeContentRect(tcEdit, ACanvas->Handle(), VI->ThemeState, whole); break;
    case 1:
      r = cxRectDeflate(whole, 3);
      r.right = VI->ClientArea.right - 1;
      break;
    default: r = VI->ClientArea; break;
  }
  {
    const int saved = win::SaveDC(ACanvas->Handle());
    rtl::TFinally restore([&] { win::RestoreDC(ACanvas->Handle(), saved); });
    // Cutting r out of the clip leaves the theme just the edge to paint, so the interior is not
    // painted twice. Restoring the saved DC brings the clip back before the fill, which would
    // otherwise have no effect inside r.
    ACanvas->ExcludeFromClip(r);
    DrawThemeBackground(AcquireThemeHandle(tcEdit), ACanvas->Handle(), 1, VI->ThemeState, &whole);
  }
  if (VI->Transparent) return;
  // Without a fill, the gap between the edge and the inner rectangle still needs the editor's
  // colour, except for kind 2, where nothing more is painted.
  if (!AFillBackground && ANativeFrameKind != 2) {
    FillRectExceptInner(ACanvas, r, VI->InnerRect, ABrush);
  } else if (AFillBackground) {
    FillRectWithBrush(ACanvas->Handle(), r, ABrush);
  }
}

}  // namespace

// -------------------------------------------------------------- the frame

void DrawEditFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, bool AFillBackground,
                   Integer ANativeFrameKind) {
  // The first button decides for all of them. When its themed background is partly transparent,
  // the editor's background has to be painted beneath the buttons too, so they are not cut out.
  const bool excludeButtons =
      AViewInfo->ButtonCount() > 0 && !AViewInfo->ButtonsInfo[0]->Data.BackgroundPartiallyTransparent;
  const win::HDC dc = ACanvas->Handle();
  const int saved = excludeButtons ? win::SaveDC(dc) : 0;
  // OnCustomDraw may free the view info.
  const rtl::TObjectWatch alive(AViewInfo);
  {
    // Works from the saved dc and not from the view info, since it also runs on the early return
    // where the view info is gone. It has to run before DrawButtons, whose buttons would otherwise
    // still be clipped away.
    rtl::TFinally restore([&] {
      if (excludeButtons) win::RestoreDC(dc, saved);
    });
    if (excludeButtons)
      for (TcxEditButtonViewInfo* button : AViewInfo->ButtonsInfo) ACanvas->ExcludeFromClip(button->VisibleBounds);
    const bool drawn = AViewInfo->DoCustomDraw(ACanvas);
    if (!alive.Alive()) return;
    // Asked after the custom draw, whose painting may have had the cache
    // evict (delete) a brush asked before it.
    const win::HBRUSH brush = GetSolidBrush(AViewInfo->FillColor);
    // A custom draw that reports true replaces the frame and the fill, but the buttons are still
    // drawn below.
    if (!drawn) {
      if (AViewInfo->UseTheme)
        DrawThemedFrame(ACanvas, AViewInfo, AFillBackground, ANativeFrameKind, brush);
      else
        DrawPlainFrame(ACanvas, AViewInfo, AFillBackground, brush);
    }
  }
  AViewInfo->DrawButtons(ACanvas);
}

// ------------------------------------------------------------------ fills

void FillRectWithColor(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  FillRectWithBrush(ACanvas->Handle(), R, GetSolidBrush(AColor));
}

// Windows leaves the right and bottom edges of the rectangle unpainted, so a one-pixel line is
// passed as left to left + 1.
void FillRectWithBrush(win::HDC DC, const TRect& R, win::HBRUSH ABrush) { win::FillRect(DC, &R, ABrush); }

void FillRectExceptInner(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, win::HBRUSH ABrush) {
  if (cxRectIsEmpty(AOuter) || AOuter == AInner) return;
  // Cutting one rectangle out of another leaves at most four bands, one for each side.
  TRect bands[4];
  for (Integer i = 0, n = GetRectBandsExcept(AOuter, AInner, bands); i < n; ++i)
    FillRectWithBrush(ACanvas->Handle(), bands[i], ABrush);
}

// ------------------------------------------------------------------ lines

void DrawRectSides(TcxCanvas* ACanvas, TRect& R, TcxBorders ASides, TColor AColor) {
  // The bands come from this copy and not from the shrinking R, so each line keeps its full length
  // and meets the others in the corners. R comes back as what is left inside: {0, 0, 10, 10} with
  // the left and top sides painted becomes {1, 1, 10, 10}.
  const TRect r = R;
  if (ASides.Contains(bLeft)) {
    FillRectWithColor(ACanvas, {r.left, r.top, r.left + 1, r.bottom}, AColor);
    ++R.left;
  }
  if (ASides.Contains(bRight)) {
    FillRectWithColor(ACanvas, {r.right - 1, r.top, r.right, r.bottom}, AColor);
    --R.right;
  }
  if (ASides.Contains(bTop)) {
    FillRectWithColor(ACanvas, {r.left, r.top, r.right, r.top + 1}, AColor);
    ++R.top;
  }
  if (ASides.Contains(bBottom)) {
    FillRectWithColor(ACanvas, {r.left, r.bottom - 1, r.right, r.bottom}, AColor);
    --R.bottom;
  }
}

void DrawAxisPolyline(TcxCanvas* ACanvas, const TPoint* APoints, Integer ALastIndex, bool AWithBrush,
                      TColor AColor) {
  // ALastIndex is the index of the last point, not a count: 0 means a single point, and a negative
  // value draws nothing.
  if (!APoints || ALastIndex < 0) return;
  const TPoint last = APoints[ALastIndex];
  if (!AWithBrush) {
    ACanvas->Pen()->SetColor(AColor);
    ACanvas->Polyline(APoints, ALastIndex);
    // A GDI polyline stops short of its end point, so the last pixel is set separately.
    ACanvas->SetPixel(last.x, last.y, AColor);
    return;
  }
  // Each segment is filled as the rectangle spanning both its ends, whichever way it runs: (5, 2)
  // to (1, 2) fills {1, 2, 6, 3}. A slanted segment would fill its whole bounding box, so the
  // points must run along the axes.
  for (Integer i = 0; i < ALastIndex; ++i) {
    const TPoint p = APoints[i], q = APoints[i + 1];
    FillRectWithColor(ACanvas, {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x) + 1, std::max(p.y, q.y) + 1},
                      AColor);
  }
  // For a single point the loop above does nothing, and this pixel is the whole drawing.
  FillRectWithColor(ACanvas, {last.x, last.y, last.x + 1, last.y + 1}, AColor);
}

// ----------------------------------------------------------------- glyphs

bool IsGlyphUsable(gui::TBitmap* AGlyph) {
  return AGlyph && !AGlyph->Empty() && AGlyph->Width() >= 1 && AGlyph->Height() >= 1;
}

// When ABackground is given, the glyph is painted into it, the result is copied to X, Y, and
// ABkColor is ignored. Without it, clNone keeps what the canvas already shows behind the glyph,
// and another colour fills the glyph's rectangle first.
void DrawTransparentGlyph(gui::TCanvas* ACanvas, Integer X, Integer Y, gui::TBitmap* AGlyph, bool AEnabled,
                          TColor ABkColor, gui::TBitmap* ABackground) {
  if (!ACanvas || !IsGlyphUsable(AGlyph)) return;
  if (AEnabled)
    DrawGlyphEnabled(ACanvas, X, Y, AGlyph, ABkColor, ABackground);
  else
    DrawGlyphDisabled(ACanvas, X, Y, AGlyph, ABkColor, ABackground);
}

void DrawTransparentGlyph(TcxCanvas* ACanvas, Integer X, Integer Y, gui::TBitmap* AGlyph, bool AEnabled,
                          TColor ABkColor, gui::TBitmap* ABackground) {
  DrawTransparentGlyph(ACanvas->Canvas(), X, Y, AGlyph, AEnabled, ABkColor, ABackground);
}

// An odd spare pixel ends up on the right or below, as the division drops the remainder. A 10 by 3
// size in {0, 0, 17, 17} lands at 3, 7, and at 4, 8 when shifted. The shift is left out in a
// direction where the content already reaches the edge, so that pressing does not push it outside.
void CenterSizeInRect(const TRect& R, const win::SIZE& ASize, Integer& X, Integer& Y, bool AShiftWhenPressed) {
  X = R.left + (R.right - R.left - ASize.cx) / 2;
  Y = R.top + (R.bottom - R.top - ASize.cy) / 2;
  if (!AShiftWhenPressed) return;
  if (X + ASize.cx < R.right) ++X;
  if (Y + ASize.cy < R.bottom) ++Y;
}

// ----------------------------------------------------------------- others

TcxCustomLookAndFeelPainterClass PainterForKind(bool ANativeStyle, TcxLookAndFeelKind AKind) {
  // A native style without usable themes falls through to the painter of the given kind, so
  // callers get a painter either way.
  if (ANativeStyle && ThemesUsable()) return cxPainterClass<TcxWinXPLookAndFeelPainter>();
  switch (AKind) {
    case lfFlat: return cxPainterClass<TcxFlatLookAndFeelPainter>();
    case lfStandard: return cxPainterClass<TcxStandardLookAndFeelPainter>();
    case lfOffice11: return cxPainterClass<TcxOffice11LookAndFeelPainter>();
    default: return cxPainterClass<TcxUltraFlatLookAndFeelPainter>();
  }
}

bool EditHasShadow(TcxCustomEditViewData* AViewData) {
  if (!AViewData || !AViewData->Style() || !AViewData->Style()->Shadow()) return false;
  // A natively themed editor has no shadow, even when its style asks for one.
  return !AViewData->IsNativeStyle(AViewData->Style()->LookAndFeel());
}

rtl::Integer InplaceButtonHeightCorrection(TcxCustomEditProperties* AProperties, bool AIsInPlaceMode) {
  return AIsInPlaceMode && AProperties && AProperties->Buttons()->Count() > 0 ? 1 : 0;
}

TColor HighlightFrameColor(bool AOffice11) { return AOffice11 ? Office11SelectedBorderColor : gui::clHighlight; }

TColor HotButtonFaceColor(bool APressed, bool AOffice11) {
  const TcxCustomLookAndFeelPainterClass painter = AOffice11 ? cxPainterClass<TcxOffice11LookAndFeelPainter>()
                                                             : cxPainterClass<TcxUltraFlatLookAndFeelPainter>();
  return painter->ButtonFaceColor(APressed ? pbsPressed : pbsHot);
}

void SetCanvasFontIndirect(TcxCanvas* ACanvas, const win::LOGFONTA& ALogFont) {
  // This function owns the handle it creates and deletes it at the end, so the caller has nothing
  // to free.
  win::HFONT font = win::CreateFontIndirect(&ALogFont);
  ACanvas->Font()->SetHandle(font);
  win::DeleteObject(font);
}

void GetCanvasLogFont(TcxCanvas* ACanvas, win::LOGFONTA& ALogFont) {
  win::GetObject(ACanvas->Font()->Handle(), sizeof(win::LOGFONTA), &ALogFont);
}

// Each table row is compared on its own field: tfCenterVert, tfRight and tfSingleLine together,
// 0x212, match three rows and give DT_VCENTER, DT_RIGHT and DT_SINGLELINE.
rtl::Cardinal TextOutFlagsToDrawTextFlags(TcxTextOutFlags AFlags) {
  rtl::Cardinal result = 0;
  for (const TFlagPair& p : kFlagPairs)
    if ((AFlags & p.Mask) == p.Value) result |= p.DrawText;
  return result;
}

TcxTextOutFlags DrawTextFlagsToTextOutFlags(rtl::Cardinal AFlags) {
  TcxTextOutFlags result = 0;
  for (const TFlagPair& p : kFlagPairs)
    if (AFlags & p.DrawText) result |= p.Value;
  return result;
}

// ------------------------------------------------------------ edit buttons

void UpdateButtonThemeState(TcxEditButtonViewInfo* AButton) {
  TcxEditButtonViewInfoData& data = AButton->Data;
  win::HTHEME theme = data.NativeStyle ? AcquireThemeHandle(ButtonThemeClass(data)) : nullptr;
  data.ThemePart = theme ? 1 : 0;
  if (!theme) {
    data.BackgroundPartiallyTransparent = false;
    // Zero is the sign the drawing code tests for painting without a theme, so it must be cleared
    // whenever no theme handle is to be had.
    data.ThemeState = 0;
    return;
  }
  data.BackgroundPartiallyTransparent = IsThemeBackgroundPartiallyTransparent(theme, 1, data.ThemeState);
  data.ThemeState = ThemeStateOf(data.State);
}

Integer EditButtonWidth(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton) {
  TcxEditButtonViewInfoData& data = AButton->Data;
  // Native style can be switched off here but not on, and the result is kept in the button's data,
  // so later steps see the same choice as the measuring.
  if (data.NativeStyle) data.NativeStyle = NativeThemeUsable(true, ButtonThemeClass(data));
  Integer margins = 4;
  if (data.NativeStyle) {
    // The theme is asked about a sample rectangle of 100 by 100, and what its content area lacks
    // is the margin: content from 3 to 97 gives 100 - 94 = 6.
    const TRect hundred{0, 0, 100, 100};
    const TRect content = ThemeContentRect(ButtonThemeClass(data), ACanvas->Handle(), 1, hundred);
    margins = 100 - (content.right - content.left);
  }
  // A width set on the button wins over its content, but it is not allowed below the margins,
  // which would leave the content a negative width.
  if (AButton->Width > 0) return std::max(AButton->Width, margins);
  if (data.Kind == bkGlyph && IsGlyphUsable(AButton->Glyph)) return AButton->Glyph->Width() + margins;
  // A caption of 30 pixels with margins of 4 needs 4 + 30 + 3 = 37. Arrows, dots and a glyph
  // button without a usable glyph count as 0 here and get the system scroll bar size, which is
  // also the least width for a caption.
  const Integer text = data.Kind == bkText ? margins + ACanvas->TextWidth(data.VisibleCaption) + 3 : 0;
  return std::max(text, win::GetSystemMetrics(win::SM_CYHSCROLL));
}

Integer EditButtonVerticalMargins(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo) {
  if (AViewInfo->ButtonCount() == 0) return 0;
  // The first button stands for all of them; its style gives a fixed sum of top and bottom margins
  // when it is not themed.
  const TcxEditButtonViewInfoData& data = AViewInfo->ButtonsInfo[0]->Data;
  if (!data.NativeStyle) {
    switch (data.Style) {
      case btsDefault: return 0;
      case bts3D: return 4;
      default: return 2;
    }
  }
  const TRect hundred{0, 0, 100, 100};
  const TRect content = ThemeContentRect(tcButton, ACanvas->Handle(), 1, hundred);
  // The space above the content plus the space below it: content from 3 to 97 gives 3 + 3 = 6.
  return content.top + (100 - content.bottom);
}

void DrawThreeDots(TcxCanvas* ACanvas, Integer X, Integer Y, TColor AColor, Integer ASize) {
  // Each dot's edges held at the limits of int (a caller's place and size
  // may be any values).
  for (Integer i = 0; i < 3; ++i) {
    // Dots are ASize wide with two pixels between them: from X = 10 with size 1 they start at 10,
    // 13 and 16. The step is computed in 64 bits, so a large ASize cannot overflow before the edge
    // is limited.
    const Integer x = cxMovedEdge(X, i * (int64_t(ASize) + 2));
    FillRectWithColor(ACanvas, {x, Y, cxMovedEdge(x, ASize), cxMovedEdge(Y, ASize)}, AColor);
  }
}

namespace {

// The face of a 3D, flat or simple button.
TColor PlainFace(const TcxEditButtonViewInfoData& Data) {
  return Data.Transparent ? Data.BackgroundColor : gui::clBtnFace;
}

TColor HotFlatFace(const TcxEditButtonViewInfoData& Data) {
  // Indexed by state in the order disabled, normal, pressed, hot. The last two are dark, which is
  // why DrawEditButtonFrame switches the content colour for them.
  static constexpr TColor kFaces[] = {gui::clBtnFace, gui::clBtnFace, gui::clBtnText, gui::clBtnShadow};
  return Data.Transparent ? Data.BackgroundColor : kFaces[Data.State];
}

TColor UltraFlatFace(const TcxEditButtonViewInfoData& Data, bool AOffice11) {
  if (Data.Transparent) return Data.BackgroundColor;
  switch (Data.State) {
    case ebsDisabled: return gui::clBtnFace;
    case ebsNormal: return AOffice11 ? Office11FaceColor : gui::clBtnFace;
    default: return HotButtonFaceColor(Data.State == ebsPressed, AOffice11);
  }
}

// The ultra-flat and Office11 frames: a frame round a resting button; a
// pressed or hot one lights the sides that do not meet the editor's edge.
void UltraFlatFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* VI, const TcxEditButtonViewInfoData& Data,
                    bool AOffice11, TRect& R, TRect& Content) {
  const TColor highlight = HighlightFrameColor(AOffice11);
  const bool active = IsPressedOrHot(Data.State);
  // This branch takes a resting button, and also an active one in an in-place editor without the
  // external border flag. The one-pixel border is taken off even when a transparent editor leaves
  // it unpainted, so the content does not move between states. {0, 0, 17, 20} gives content {1, 1,
  // 16, 19} and face {2, 1, 15, 19}.
  if (!active || (Data.InPlace && !(VI->PaintFlags & cxEditPaintExternalBorder))) {
    if (active)
      ACanvas->FrameSides(R, highlight);
    else if (!VI->Transparent)
      ACanvas->FrameSides(R, Data.BackgroundColor);
    R = cxRectDeflate(R, 1);
    Content = R;
    R.left += 1;
    R.right -= 1;
    return;
  }
  // From here R becomes the face and Content the place for the arrow or caption. A side on the
  // editor's edge takes a pixel from R but gets no line, and Content keeps that pixel. A rightmost
  // button {80, 0, 97, 20} with editor to its left gets a line at 80, then Content {81, 0, 97, 20}
  // and, after the final deflation, face {82, 1, 95, 19}.
  Content = R;
  if (Data.LeftAlignment) {
    if (Data.Leftmost) {
      ++R.left;
    } else {
      DrawRectSides(ACanvas, R, {bLeft}, highlight);
      ++Content.left;
    }
    if (R.right == VI->InnerRect.right) {
      --R.right;
    } else {
      DrawRectSides(ACanvas, R, {bRight}, highlight);
      --Content.right;
    }
  } else {
    if (Data.Rightmost) {
      --R.right;
    } else {
      DrawRectSides(ACanvas, R, {bRight}, highlight);
      --Content.right;
    }
    if (R.left == VI->InnerRect.left) {
      ++R.left;
    } else {
      DrawRectSides(ACanvas, R, {bLeft}, highlight);
      ++Content.left;
    }
  }
  R = cxRectDeflate(R, 1);
}

}  // namespace

void DrawEditButtonFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, Integer AButtonIndex,
                         const TRect& ARect, TcxEditButtonStyle AStyle) {
  TcxEditButtonViewInfo* button = AViewInfo ? AViewInfo->ButtonInfo(AButtonIndex) : nullptr;
  if (!button) return;
  const TcxEditButtonViewInfoData& data = button->Data;
  // The themed path uses the button's own bounds and pays no heed to ARect or AStyle.
  if (data.ThemeState != 0) {
    if (data.ComboBoxStyle) {
      // The theme's drop-down button includes its arrow, so no content is drawn over it.
      DrawThemeBackground(AcquireThemeHandle(tcComboBox), ACanvas->Handle(), 1, data.ThemeState, &button->Bounds);
      return;
    }
    DrawThemeBackground(AcquireThemeHandle(tcButton), ACanvas->Handle(), 1, data.ThemeState, &button->Bounds);
    const TRect content = ThemeContentRect(tcButton, ACanvas->Handle(), data.ThemeState, button->Bounds);
    // The background colour passed as 0 has no effect, as DrawEditButtonContent paints no plain
    // background for a themed button.
    AViewInfo->DrawButtonContent(ACanvas, AButtonIndex, content, content, gui::clBtnText, 0);
    return;
  }
  TRect r = ARect;
  TRect content;
  TColor face = PlainFace(data), text = gui::clBtnText;
  const bool pressed = data.State == ebsPressed;
  switch (AStyle) {
    case bts3D:
      // Pressed or not, the frame takes two pixels on each side, so {0, 0, 17, 20} leaves {2, 2,
      // 15, 18} and the content keeps its place between the two looks.
      if (pressed) {
        ACanvas->FrameSides(r, gui::clBtnShadow);
        r = cxRectDeflate(r, 1);
        ACanvas->FrameSides(r, face);
      } else {
        ACanvas->DrawBorderSides(r, gui::cl3DLight, gui::cl3DDkShadow);
        r = cxRectDeflate(r, 1);
        ACanvas->DrawBorderSides(r, gui::clBtnHighlight, gui::clBtnShadow);
      }
      r = cxRectDeflate(r, 1);
      break;
    case btsFlat:
      // The face-coloured line on the left is painted before the bevel and the one on the right
      // after it, inside it. {0, 0, 17, 20} ends as {2, 1, 15, 19}. Pressing swaps the two bevel
      // colours, so the button looks sunken.
      DrawRectSides(ACanvas, r, {bLeft}, face);
      ACanvas->DrawBorderSides(r, pressed ? gui::clBtnShadow : gui::clBtnHighlight,
                               pressed ? gui::clBtnHighlight : gui::clBtnShadow);
      r = cxRectDeflate(r, 1);
      DrawRectSides(ACanvas, r, {bRight}, face);
      break;
    case btsSimple:
      if (!AViewInfo->Transparent) ACanvas->FrameSides(r, data.BackgroundColor);
      r = cxRectDeflate(r, 1);
      DrawRectSides(ACanvas, r, {bLeft, bRight}, face);
      break;
    case btsHotFlat: {
      face = HotFlatFace(data);
      const bool rightSide = !data.LeftAlignment;
      // The innermost button of its group, leftmost on the right side or rightmost on the left,
      // gets a full frame. The others leave out the side towards it and paint that line in the
      // face colour, so neighbours share one dark line instead of showing two. Both ways take one
      // pixel from every side.
      if ((rightSide && data.Leftmost) || (!rightSide && data.Rightmost)) {
        ACanvas->FrameSides(r, gui::clBtnShadow);
        r = cxRectDeflate(r, 1);
      } else {
        DrawRectSides(ACanvas, r, rightSide ? TcxBorders{bTop, bRight, bBottom} : TcxBorders{bLeft, bTop, bBottom},
                      gui::clBtnShadow);
        DrawRectSides(ACanvas, r, rightSide ? TcxBorders{bLeft} : TcxBorders{bRight}, face);
      }
      DrawRectSides(ACanvas, r, {bLeft, bRight}, face);
      // The pressed and hot faces are dark, so the content turns to the window colour. A
      // transparent hot button has no dark face and uses the shadow colour instead.
      if (IsPressedOrHot(data.State))
        text = data.Transparent && data.State == ebsHot ? gui::clBtnShadow : gui::clWindow;
      break;
    }
    case btsUltraFlat:
    case btsOffice11: {
      const bool office11 = AStyle == btsOffice11;
      face = UltraFlatFace(data, office11);
      // The frame and the face leave pixels of the button between them
      // (the editor's frame painting left the button out): they take the
      // editor's colour, not whatever the window showed there before.
      if (!AViewInfo->Transparent) FillRectWithColor(ACanvas, r, data.BackgroundColor);
      UltraFlatFrame(ACanvas, AViewInfo, data, office11, r, content);
      AViewInfo->DrawButtonContent(ACanvas, AButtonIndex, r, content, text, face);
      return;
    }
    // Any other style, btsDefault among them, draws neither frame nor content, so callers must
    // have settled on a concrete style.
    default: return;
  }
  AViewInfo->DrawButtonContent(ACanvas, AButtonIndex, r, r, text, face);
}

namespace {

// The down arrow centred on the whole button; an odd remainder goes right,
// or left while pressed, and pressing moves the arrow down (and right when
// even).
void DrawDownArrow(TcxCanvas* ACanvas, const TcxEditButtonViewInfo* B, const TRect& AContentRect, TColor AColor) {
  const TcxEditButtonViewInfoData& data = B->Data;
  const bool pressed = data.State == ebsPressed;
  TRect r = AContentRect;
  // A button may lie anywhere in int (held at its limits): the difference
  // of the sizes is worked out in 64 bits, and the sides held at int's.
  const auto held = [](rtl::Int64 V) { return Integer(std::clamp<rtl::Int64>(V, INT32_MIN, INT32_MAX)); };
  // Grows a span by D in total. For D = 5 the resting button moves Low by 3 and High by 2, the
  // pressed one Low by 2 and High by 3, which places the pressed span one pixel further right.
  const auto widen = [&](Integer& Low, Integer& High, rtl::Int64 D) {
    const rtl::Int64 half = D / 2;
    if (D % 2 == 0) {
      Low = held(Low - half);
      High = held(High + half);
    } else if (pressed) {
      Low = held(Low - half);
      High = held(High + D - half);
    } else {
      Low = held(Low - (D - half));
      High = held(High + half);
    }
  };
  const auto extent = [](Integer Low, Integer High) { return rtl::Int64(High) - Low; };
  const rtl::Int64 dx = extent(B->Bounds.left, B->Bounds.right) - extent(AContentRect.left, AContentRect.right);
  widen(r.left, r.right, dx);
  // With an odd difference the widening has already moved the pressed arrow to the right, so the
  // extra pixel is added for an even one alone. Either way pressing moves it one pixel across.
  if (pressed) win::OffsetRect(&r, dx % 2 == 0 ? 1 : 0, 1);
  if (data.InPlace)
    widen(r.top, r.bottom, extent(B->Bounds.top, B->Bounds.bottom) - extent(AContentRect.top, AContentRect.bottom));
  const TcxCustomLookAndFeelPainterClass painter = cxPainterClass<TcxStandardLookAndFeelPainter>();
  if (data.State == ebsDisabled) {
    // The light copy, one pixel right and down, must come first: the dark arrow then covers most
    // of it and leaves an engraved edge.
    TRect shifted = r;
    win::OffsetRect(&shifted, 1, 1);
    painter->FillArrow(ACanvas, shifted, padDown, gui::clBtnHighlight);
    painter->FillArrow(ACanvas, r, padDown, gui::clBtnShadow);
  } else {
    painter->FillArrow(ACanvas, r, padDown, AColor);
  }
}

void DrawEllipsisDots(TcxCanvas* ACanvas, const TcxEditButtonViewInfoData& Data, const TRect& AContentRect,
                      TColor AColor) {
  // The three dots and their gaps take 3 * s + 4 pixels, which is 10 for dots of 2 and 7 for dots
  // of 1, so the larger dots are used only when the content is at least 12 wide.
  const Integer s = AContentRect.right - AContentRect.left > 11 ? 2 : 1;
  Integer x, y;
  CenterSizeInRect(AContentRect, {3 * s + 4, s}, x, y, Data.State == ebsPressed);
  if (Data.State == ebsDisabled) {
    DrawThreeDots(ACanvas, x + 1, y + 1, gui::clBtnHighlight, s);
    DrawThreeDots(ACanvas, x, y, gui::clBtnShadow, s);
  } else {
    DrawThreeDots(ACanvas, x, y, AColor, s);
  }
}

// The glyph over the button's own background: the theme's, or the view
// info's in a bitmap of the button's size.
void DrawButtonGlyph(TcxCanvas* ACanvas, TcxCustomEditViewInfo* VI, Integer AIndex, const TRect& R,
                     const TRect& AContentRect, TColor ABkColor) {
  const TcxEditButtonViewInfo* button = VI->ButtonsInfo[size_t(AIndex)];
  const TcxEditButtonViewInfoData& data = button->Data;
  gui::TBitmap* glyph = LiveGlyph(VI, button);
  if (!IsGlyphUsable(glyph)) return;
  // Limiting the size to the content makes a glyph that is too large start at the content's top
  // left corner and lose its right and bottom, instead of spilling out on both sides.
  const win::SIZE size{std::min(glyph->Width(), AContentRect.right - AContentRect.left),
                       std::min(glyph->Height(), AContentRect.bottom - AContentRect.top)};
  Integer x, y;
  CenterSizeInRect(AContentRect, size, x, y, data.State == ebsPressed);
  const Integer visibleRight = std::min(x + glyph->Width(), AContentRect.right),
                visibleBottom = std::min(y + glyph->Height(), AContentRect.bottom);
  // True when the content area has no width or height left, where a bitmap would have no pixels to
  // hold.
  if (visibleRight <= x || visibleBottom <= y) return;
  const bool enabled = data.State != ebsDisabled;
  auto bitmap = rtl::CreateOwned<gui::TBitmap>();
  if (data.ThemeState != 0) {
    bitmap->SetSize(visibleRight - x, visibleBottom - y);
    TRect under = button->Bounds;
    // The whole button's background is drawn shifted, so that the piece under the glyph falls on
    // the bitmap's corner: bounds starting at 100 with the glyph at 104 start at -4. The bitmap's
    // size cuts off the rest.
    win::OffsetRect(&under, -x, -y);
    DrawThemeBackground(AcquireThemeHandle(tcButton), bitmap->Canvas()->Handle(), 1, data.ThemeState, &under);
    DrawTransparentGlyph(ACanvas, x, y, glyph, enabled, gui::clNone, bitmap.get());
    return;
  }
  bitmap->SetSize(R.right - R.left, R.bottom - R.top);
  auto canvas = rtl::CreateOwned<TcxCanvas>(bitmap->Canvas());
  // Moving the origin lets the background handler and the glyph drawing use the editor's
  // coordinates while painting into a bitmap that starts at 0, 0.
  win::SetWindowOrgEx(canvas->Handle(), R.left, R.top, nullptr);
  // The background's handler may free the view info or lay it out again.
  const rtl::TObjectWatch alive(VI);
  VI->DrawButtonBackground(canvas.get(), AIndex, ABkColor, R);
  // After a new layout, button, data and the glyph may refer to things that are gone, so nothing
  // is copied to the screen.
  if (!alive.Alive() || VI->ButtonInfo(AIndex) != button) return;
  canvas->IntersectWithClip({x, y, visibleRight, visibleBottom});
  DrawTransparentGlyph(canvas.get(), x, y, glyph, enabled);
  // The origin goes back so that the bitmap's canvas starts at its own corner again when the
  // bitmap is copied.
  win::SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr);
  ACanvas->DrawGraphic(R.left, R.top, bitmap.get());
}

void DrawButtonCaption(TcxCanvas* ACanvas, TcxCustomEditViewInfo* VI, const TcxEditButtonViewInfoData& Data,
                       const TRect& AContentRect, TColor AGlyphColor) {
  constexpr TcxDrawTextFlags kFlags =
      dtfAlignHCenter | dtfAlignVCenter | dtfSingleLine | dtfShowPrefix | dtfEndEllipsis;  // 0xA64
  // A clear brush keeps the text from painting a box over the button's face. It is set to solid at
  // the end, whatever style it had before.
  ACanvas->Brush()->SetStyle(gui::bsClear);
  if (VI->Font) ACanvas->SetFont(VI->Font);
  // clDefault means the button has no colour of its own and takes the editor's. A pressed or hot
  // button in the hot-flat style overrides both with the colour chosen to stand out from its dark
  // face.
  TColor color = Data.TextColor == gui::clDefault ? VI->TextColor : Data.TextColor;
  if (Data.Style == btsHotFlat && IsPressedOrHot(Data.State)) color = AGlyphColor;
  TRect r{AContentRect.left + 1, AContentRect.top, AContentRect.right - 1, AContentRect.bottom};
  if (!Data.InPlace) r = {r.left, r.top + 1, r.right, r.bottom - 1};
  // The light copy is drawn first and the shadow-coloured text over it, so this colour replaces
  // the one chosen above.
  if (Data.State == ebsDisabled) {
    TRect shifted = r;
    win::OffsetRect(&shifted, 1, 1);
    ACanvas->Font()->SetColor(gui::clBtnHighlight);
    ACanvas->DrawTextInRect(Data.Caption, shifted, kFlags);
    color = gui::clBtnShadow;
  } else if (Data.State == ebsPressed) {
    win::OffsetRect(&r, 1, 1);
  }
  ACanvas->Font()->SetColor(color);
  ACanvas->DrawTextInRect(Data.Caption, r, kFlags);
  ACanvas->Brush()->SetStyle(gui::bsSolid);
}

}  // namespace

void DrawEditButtonContent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, Integer AButtonIndex,
                           const TRect& ARect, const TRect& AContentRect, TColor AGlyphColor, TColor ABkColor) {
  TcxEditButtonViewInfo* button = AViewInfo ? AViewInfo->ButtonInfo(AButtonIndex) : nullptr;
  if (!button || cxRectIsEmpty(ARect)) return;
  const TcxEditButtonViewInfoData& data = button->Data;
  const bool glyph = data.Kind == bkGlyph && IsGlyphUsable(LiveGlyph(AViewInfo, button));
  // A themed button already has its background from the frame, and DrawButtonGlyph paints the
  // background into its own bitmap, so both skip this step. A glyph button without a usable glyph
  // comes through here and shows just its background.
  if (data.ThemeState == 0 && !glyph) {
    // Its handler may free the view info or lay it out again.
    const rtl::TObjectWatch alive(AViewInfo);
    AViewInfo->DrawButtonBackground(ACanvas, AButtonIndex, ABkColor, ARect);
    // data refers into the button, so the switch below may be reached only while the view info
    // lives and still holds this same button at the index.
    if (!alive.Alive() || AViewInfo->ButtonInfo(AButtonIndex) != button) return;
  }
  switch (data.Kind) {
    case bkDown: DrawDownArrow(ACanvas, button, AContentRect, AGlyphColor); break;
    case bkEllipsis: DrawEllipsisDots(ACanvas, data, AContentRect, AGlyphColor); break;
    case bkGlyph:
      if (glyph) DrawButtonGlyph(ACanvas, AViewInfo, AButtonIndex, ARect, AContentRect, ABkColor);
      break;
    case bkText: DrawButtonCaption(ACanvas, AViewInfo, data, AContentRect, AGlyphColor); break;
  }
}

}  // namespace editors
