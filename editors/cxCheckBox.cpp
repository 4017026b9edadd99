/*
 * Measures and paints the box of a check editor in one of three ways, tried in the same order for
 * both jobs: the user's glyph strip, the native theme, then frames and ticks drawn in the classic
 * styles. Because CalcEditCheckSize and PaintEditCheck share that order, the space laid out fits
 * what is painted. The UltraFlat and Office11 styles stamp their tick from one shared mask.
 * InitializecxCheckBox builds it from the system's check box bitmap and FinalizecxCheckBox frees
 * it, so painting in those styles must happen between the two calls.
 */
#include "editors/cxCheckBox.h"

#include <algorithm>

#include "editors/cxEditUtils.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/UxTheme.h"

namespace editors {

using rtl::Integer;

namespace {

// Black where the tick is, white elsewhere. Owned here; null before start-up and after shut-down,
// and CheckTickMask lends it without giving up ownership.
gui::TBitmap* gCheckTickMask = nullptr;

// The raster operation yields the brush where the source bit is 0 and the destination where it is
// 1, so black mask pixels take the brush colour and white ones leave the face untouched.
constexpr win::DWORD kBrushWhereSourceBlack = 0x00B8074A;  // PSDPxax

// The count is tested first and must be positive, which also protects the divisions by it in the
// size and paint code.
bool UsesUserGlyph(gui::TBitmap* AGlyph, Integer AGlyphCount) { return AGlyphCount > 0 && IsGlyphUsable(AGlyph); }

// The cell of the strip drawn at ACheckRect. The strip rectangle may lie
// partly or wholly outside the bitmap (an index past the strip, a cell
// lower than the check); only what lies inside is copied, the rest stays
// the glyph's transparent colour, so nothing outside the bitmap is read.
void PaintUserGlyph(TcxCanvas* ACanvas, const TRect& ACheckRect, Integer AIndex, gui::TBitmap* AGlyph,
                    Integer AGlyphCount, TColor ABackgroundColor, bool AEnabled) {
  const Integer w = ACheckRect.right - ACheckRect.left, h = ACheckRect.bottom - ACheckRect.top;
  if (w <= 0 || h <= 0) return;
  // Whole pixels only: a strip 80 wide with 6 cells has cells of 13, and its last 2 columns go
  // unused.
  const Integer cellWidth = AGlyph->Width() / AGlyphCount;
  // Centred vertically, so the top can be negative: a strip 13 high in a check 15 high gives (13 -
  // 15) / 2 = -1, rows -1 to 14.
  const TRect source{AIndex * cellWidth, (AGlyph->Height() - h) / 2, AIndex * cellWidth + w,
                     (AGlyph->Height() - h) / 2 + h};
  auto cell = rtl::CreateOwned<gui::TBitmap>();
  // Assigning first takes over the glyph's format and transparency settings; the resize and the
  // fill then clear away the copied picture.
  cell->Assign(AGlyph);
  cell->SetSize(w, h);
  cell->Canvas()->Brush()->SetColor(AGlyph->TransparentColor());
  cell->Canvas()->FillRect({0, 0, w, h});
  // Clamped to the bitmap. In the 13-in-15 case rows 0 to 13 are left and land one row down in the
  // cell, so its first and last rows stay transparent.
  const TRect part{std::max<Integer>(source.left, 0), std::max<Integer>(source.top, 0),
                   std::min<Integer>(source.right, AGlyph->Width()), std::min<Integer>(source.bottom, AGlyph->Height())};
  // An index past the strip ends up here as an empty rectangle: cell 6 of a strip 78 wide starts
  // at 78, and the right edge is clamped to 78 too.
  if (!cxRectIsEmpty(part))
    cell->Canvas()->CopyRect({part.left - source.left, part.top - source.top, part.right - source.left,
                              part.bottom - source.top},
                             AGlyph->Canvas(), part);
  DrawTransparentGlyph(ACanvas, ACheckRect.left, ACheckRect.top, cell.get(), AEnabled,
                       TColor(gui::ColorToRGB(ABackgroundColor)));
}

// The hot colour, the system's shadow, or for a resting Office11 check the
// button text.
TColor UltraFlatFrameColor(bool AOffice11, TcxCheckPaintState APaintState, bool AIsDesigning, bool AIsFocused) {
  // At design time every check except a disabled one is shown highlighted. Focus alone highlights
  // only a check in the normal state.
  if (APaintState == cpsHot || APaintState == cpsPressed || (AIsDesigning && APaintState != cpsDisabled) ||
      (APaintState == cpsNormal && AIsFocused))
    return HighlightFrameColor(AOffice11);
  if (AOffice11 && APaintState == cpsNormal) return gui::clBtnText;
  return gui::clBtnShadow;
}

void PaintFrame(TcxCanvas* ACanvas, TRect R, TcxEditBorderStyle AStyle, TcxCheckPaintState APaintState,
                TColor ABorderColor, bool AIsDesigning, bool AIsFocused) {
  switch (AStyle) {
    case ebsNone: break;
    case ebsSingle: ACanvas->FrameSides(R, ABorderColor); break;
    case ebsThick: ACanvas->FrameSides(R, ABorderColor, 2); break;
    // The bevel is one pixel thick; the ring in the button face colour fills the second, so the
    // frame still reaches the interior.
    case ebsFlat:
      ACanvas->DrawBorderSides(R, gui::clBtnShadow, gui::clBtnHighlight);
      ACanvas->FrameSides(cxRectDeflate(R, 1), gui::clBtnFace);
      break;
    case ebs3D:
      ACanvas->DrawBorderSides(R, gui::clBtnShadow, gui::clBtnHighlight);
      ACanvas->DrawBorderSides(cxRectDeflate(R, 1), gui::cl3DDkShadow, gui::cl3DLight);
      break;
    case ebsUltraFlat:
    case ebsOffice11:
      ACanvas->FrameSides(R, UltraFlatFrameColor(AStyle == ebsOffice11, APaintState, AIsDesigning, AIsFocused));
      break;
  }
}

// The DrawFrameControl state of a check in the classic styles.
win::UINT FrameControlState(TcxCheckBoxState ACheckState, TcxCheckPaintState APaintState,
                            TcxCheckBoxNullValueShowingStyle ANullStyle) {
  const bool tickShown = ACheckState == cbsChecked || (ACheckState == cbsGrayed && ANullStyle == nssGrayedChecked);
  // Returns early, so a disabled check gets none of the bits worked out below. Pushed together
  // with the three-state kind gives the grey face, with or without a tick.
  if (APaintState == cpsDisabled)
    return win::DFCS_BUTTON3STATE | win::DFCS_PUSHED | (tickShown ? win::DFCS_CHECKED : win::DFCS_INACTIVE);
  win::UINT state = 0;
  if (ACheckState == cbsChecked) state = win::DFCS_CHECKED;
  // A grayed check meant to look unchecked does not get this far from PaintEditCheck, which has
  // already turned it into an unchecked one.
  if (ACheckState == cbsGrayed)
    state = win::DFCS_BUTTON3STATE | (ANullStyle == nssInactive        ? win::DFCS_INACTIVE
                                      : ANullStyle == nssGrayedChecked ? win::DFCS_CHECKED
                                                                       : 0);
  if (APaintState == cpsPressed) state |= win::DFCS_PUSHED;
  return state;
}

// Paints inside AInterior only, the caller's clip put back afterwards.
template <class F>
void WithinClip(TcxCanvas* ACanvas, const TRect& AInterior, F Paint) {
  // The restore is armed before the clip is narrowed, so the old clip comes back even if Paint
  // throws.
  TcxRegion* saved = ACanvas->CopyClipRegion();
  rtl::TFinally restore([&] { ACanvas->ApplyClipRegion(saved); });
  ACanvas->IntersectWithClip(AInterior);
  Paint();
}

void PaintTick(TcxCanvas* ACanvas, const TRect& AInterior, TcxCheckBoxState ACheckState,
               TcxCheckPaintState APaintState, TcxEditBorderStyle AStyle, TcxCheckBoxNullValueShowingStyle ANullStyle) {
  if (AStyle != ebsUltraFlat && AStyle != ebsOffice11) {
    WithinClip(ACanvas, AInterior, [&] {
      // DrawFrameControl draws its own two-pixel border. Growing the interior by 2 pushes that
      // border outside the clip: a 13-pixel check has a 9-pixel interior, and the control is drawn
      // at 13 again with just its middle showing.
      TRect r = cxRectDeflate(AInterior, -2);
      // DFCS_BUTTONCHECK is zero, so the three-state bit from FrameControlState still decides the
      // kind of box.
      win::UINT state = win::DFCS_BUTTONCHECK | FrameControlState(ACheckState, APaintState, ANullStyle);
      if (AStyle != ebs3D) state |= win::DFCS_FLAT;
      win::DrawFrameControl(ACanvas->Handle(), &r, win::DFC_BUTTON, state);
    });
    return;
  }
  const bool office11 = AStyle == ebsOffice11;
  TColor face = gui::clWindow;
  // Disabled is tested before hot and pressed, and an inactive grayed check keeps the button face
  // even under the mouse.
  if (APaintState == cpsDisabled || (ACheckState == cbsGrayed && ANullStyle == nssInactive))
    face = gui::clBtnFace;
  else if (APaintState == cpsHot || APaintState == cpsPressed)
    face = HotButtonFaceColor(APaintState == cpsPressed, office11);
  ACanvas->SetBrushColor(face);
  ACanvas->FillArea(AInterior);
  if (ACheckState == cbsUnchecked || (ACheckState == cbsGrayed && ANullStyle != nssGrayedChecked)) return;
  // Only an enabled, checked box gets the text colour; a grayed or disabled tick is drawn in
  // shadow.
  const TColor tick = ACheckState == cbsChecked && APaintState != cpsDisabled ? gui::clBtnText : gui::clBtnShadow;
  gui::TBitmap* mask = CheckTickMask();
  WithinClip(ACanvas, AInterior, [&] {
    // The blit takes its colour from the brush selected in the canvas, so the brush must be set
    // first.
    ACanvas->SetBrushColor(tick);
    // The mask covers a whole system box, border included, hence the shift of 2 up and left from
    // the interior; the clip cuts off what sticks out.
    win::BitBlt(ACanvas->Handle(), AInterior.left - 2, AInterior.top - 2, mask->Width(), mask->Height(),
                mask->Canvas()->Handle(), 0, 0, kBrushWhereSourceBlack);
  });
}

}  // namespace

// A strip holds a group of 2 or 3 check states, then optionally the same group pressed. With 4
// cells and no grayed state the group is 2, so check value 1 when pressed gives 1 + 2 = 3. Hot and
// disabled do not move the index.
Integer CheckGlyphIndex(TcxCheckBoxState ACheckState, TcxCheckPaintState APaintState, bool ASupportsGrayed,
                        Integer AGlyphCount) {
  const Integer group = (ASupportsGrayed || AGlyphCount % 3 == 0 || AGlyphCount % 2 == 1) ? 3 : 2;
  Integer index = Integer(ACheckState);
  if (APaintState == cpsPressed) index += group;
  // Without pressed cells the index falls back to the resting one: 2 cells, value 1 pressed, gives
  // 3, then 3 % 2 = 1. An index still inside the first group is left alone even if the strip is
  // shorter.
  if (index >= AGlyphCount && index > group - 1) index %= group;
  return index;
}

win::SIZE CalcEditCheckSize(gui::TBitmap* AGlyph, Integer AGlyphCount, bool ANativeStyle) {
  if (UsesUserGlyph(AGlyph, AGlyphCount)) return {AGlyph->Width() / AGlyphCount, AGlyph->Height()};
  if (NativeThemeUsable(ANativeStyle, tcButton)) return cxPainterClass<TcxWinXPLookAndFeelPainter>()->CheckBoxSize();
  return CheckBoxSizeOfSystem();
}

// The width of the band left around the frame: a one-pixel container border leaves 1, a two-pixel
// border 0. The cast requires both style enums to number their styles alike.
Integer CheckBorderWidth(TcxEditBorderStyle AStyle) {
  return 2 - GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(AStyle));
}

void PaintEditCheck(TcxCanvas* ACanvas, const TRect& ACheckRect, TcxCheckBoxState ACheckState,
                    TcxCheckPaintState APaintState, gui::TBitmap* AGlyph, Integer AGlyphCount,
                    TcxEditBorderStyle ACheckBorderStyle, bool ANativeStyle, TColor ABorderColor,
                    TColor ABackgroundColor, bool ADrawBackground, bool AIsDesigning, bool AIsFocused,
                    bool ASupportsGrayed, TcxCheckBoxNullValueShowingStyle ANullStyle) {
  if (!ADrawBackground) ABackgroundColor = gui::clNone;
  // Done ahead of the three ways of painting, so glyph, theme and classic drawing all see an
  // unchecked box.
  if (ACheckState == cbsGrayed && ANullStyle == nssUnchecked) ACheckState = cbsUnchecked;
  if (UsesUserGlyph(AGlyph, AGlyphCount)) {
    PaintUserGlyph(ACanvas, ACheckRect, CheckGlyphIndex(ACheckState, APaintState, ASupportsGrayed, AGlyphCount),
                   AGlyph, AGlyphCount, ABackgroundColor, APaintState != cpsDisabled);
    return;
  }
  if (NativeThemeUsable(ANativeStyle, tcButton)) {
    win::RECT r = ACheckRect;
    // The theme numbers its states from 1, four to a check state: check value 1 with paint value 2
    // gives 1 * 4 + 2 + 1 = 7, checked and pressed. Reordering either enum would select the wrong
    // picture.
    DrawThemeBackground(AcquireThemeHandle(tcButton), ACanvas->Handle(), win::BP_CHECKBOX,
                        Integer(ACheckState) * 4 + Integer(APaintState) + 1, &r);
    return;
  }
  const Integer w = CheckBorderWidth(ACheckBorderStyle);
  // Without background drawing the band keeps whatever is already on the canvas.
  if (ADrawBackground && w > 0) ACanvas->FrameSides(ACheckRect, ABackgroundColor, w);
  PaintFrame(ACanvas, cxRectDeflate(ACheckRect, w), ACheckBorderStyle, APaintState, ABorderColor, AIsDesigning,
             AIsFocused);
  // Every style's frame ends 2 pixels inside the check, so the interior is
  // the check less 2 whatever the band: the system's 13-pixel tick then
  // falls where it does in the system's own check box.
  PaintTick(ACanvas, cxRectDeflate(ACheckRect, 2), ACheckState, APaintState, ACheckBorderStyle, ANullStyle);
}

gui::TBitmap* CheckTickMask() { return gCheckTickMask; }

// The editor's classes and registrations (cxCheckBox_Control.cpp).
void InitializecxCheckBoxControl();
void FinalizecxCheckBoxControl();

void InitializecxCheckBox() {
  InitializecxCheckBoxControl();
  const win::SIZE size = CheckBoxSizeOfSystem();
  gCheckTickMask = rtl::Create<gui::TBitmap>();
  gCheckTickMask->SetSize(size.cx, size.cy);
  // The null instance asks for one of the system's own bitmaps, a sheet of check box cells.
  win::HBITMAP sheet = win::LoadBitmapA(nullptr, win::MAKEINTRESOURCE(win::OBM_CHECKBOXES));
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  win::HGDIOBJ old = win::SelectObject(dc, sheet);
  // The first cell is the empty box, the second the ticked one: what
  // differs between them is the tick.
  gui::TCanvas* canvas = gCheckTickMask->Canvas();
  // Compares the two cells pixel by pixel: with cells 13 wide, column 4 is held against column 17.
  // Equal pixels are border or face and become white.
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      canvas->SetPixels(x, y, win::GetPixel(dc, x, y) == win::GetPixel(dc, x + size.cx, y) ? gui::clWhite
                                                                                              : gui::clBlack);
  // A bitmap cannot be deleted while selected into a device context, so the old object goes back
  // before the sheet is released.
  win::SelectObject(dc, old);
  win::DeleteDC(dc);
  win::DeleteObject(sheet);
}

// The editor's classes are finalized while the mask still exists; afterwards the pointer is null
// again.
void FinalizecxCheckBox() {
  FinalizecxCheckBoxControl();
  rtl::FreeAndNil(gCheckTickMask);
}

}  // namespace editors
