// The check box's glyph: the image index in a user glyph strip, the glyph
// size, and PaintEditCheck, which draws one check glyph in every edit
// border style, natively themed, or from a user strip. CheckTickMask holds
// the system's tick as black pixels on white; the ultra-flat and Office11
// styles blit it in the tick colour.
#pragma once

#include "editors/cxEdit.h"
#include "editors/foundation/cxGraphics.h"

namespace editors {

enum TcxCheckBoxState : uint8_t { cbsUnchecked, cbsChecked, cbsGrayed };
// How the grayed state is drawn.
enum TcxCheckBoxNullValueShowingStyle : uint8_t { nssUnchecked, nssInactive, nssGrayedChecked };
// The interaction state of the glyph.
enum TcxCheckPaintState : uint8_t { cpsNormal, cpsHot, cpsPressed, cpsDisabled };

// The image of a state in a strip of AGlyphCount images: unchecked,
// checked, grayed, then the same pressed (groups of two without grayed).
rtl::Integer CheckGlyphIndex(TcxCheckBoxState ACheckState, TcxCheckPaintState APaintState, bool ASupportsGrayed,
                             rtl::Integer AGlyphCount);
// A user glyph's cell, else the themed or the system check-box size.
win::SIZE CalcEditCheckSize(gui::TBitmap* AGlyph, rtl::Integer AGlyphCount, bool ANativeStyle);
// The width of the band kept round the frame of a check in that style (the
// frames of every style end 2 pixels in).
rtl::Integer CheckBorderWidth(TcxEditBorderStyle AStyle);

void PaintEditCheck(TcxCanvas* ACanvas, const TRect& ACheckRect, TcxCheckBoxState ACheckState,
                    TcxCheckPaintState APaintState, gui::TBitmap* AGlyph, rtl::Integer AGlyphCount,
                    TcxEditBorderStyle ACheckBorderStyle, bool ANativeStyle, TColor ABorderColor,
                    TColor ABackgroundColor, bool ADrawBackground, bool AIsDesigning, bool AIsFocused,
                    bool ASupportsGrayed, TcxCheckBoxNullValueShowingStyle ANullStyle);

// The tick mask, of the system check-box size; made at start-up.
gui::TBitmap* CheckTickMask();

void InitializecxCheckBox();
void FinalizecxCheckBox();

}  // namespace editors
